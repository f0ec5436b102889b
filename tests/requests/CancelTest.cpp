// Cancellation (冲销) of a charged request at the doctor's desk: the refusal for items
// executed elsewhere, the question, the cancellation request, the offered copy and the
// withdrawal from the visit summary.
#include "RequestFixture.h"
#include "common/WsParams.h"
#include "login/ProgramSettings.h"
#include "login/LoginIni.h"
#include "outside/CardReading.h"
#include "outside/OutsideLibrary.h"
#include "requests/OtherItems.h"
#include "requests/RequestCancel.h"
#include "support/BuildFolders.h"

#include <QFile>

namespace canceltest {

using namespace reqtest;

// Covers the way back from a charged document: cancelling an item request, the card the patient
// must present, and, with the second fixture below, cancelling a prescription. A cancellation
// leaves the original row in place and adds a row with a negative quantity or amount, plus a
// positive copy if the doctor wants one; withdrawing it removes both again. Answers to the
// questions are queued before the call, in the order the boxes appear, and the outcome is read
// from the committed rows and from freshly loaded lists.
class CancelTest : public RequestDb {
protected:
    // The columns are selected in the order of CancelLine's members, because the braces fill them
    // by position; a change to one side needs the same change to the other. An unknown number
    // gives a line with default values.
    CancelLine lineOf(const QString& no)
    {
        auto q = db.exec({"select YJDJH0, ZLXMJC, ZXSL00, YJKSBH, XMZT00 from YJ_YW0000 where YJDJH0 = ?", {no}});
        CancelLine l;
        if (q.next())
            l = {q.text(0), q.text(1), q.text(2), q.text(3), q.text(4)};
        return l;
    }
    // Loads the items anew on each call, so it shows what the database holds now. Each entry is
    // the number and the state, such as 0000004001:0.
    QString openList()
    {
        OtherItems items(db, WsParams);
        items.Load(visit());
        QStringList numbers;
        for (int r = 0; r < items.open().rowCount(); ++r)
            numbers << items.text(r, "YJDJH0") + ':' + items.text(r, "XMZT00");
        return numbers.join(u',');
    }
    QString closedList()
    {
        OtherItems items(db, WsParams);
        items.Load(visit());
        QStringList numbers;
        for (int r = 0; r < items.closed().rowCount(); ++r)
            numbers << items.closedText(r, "YJDJH0");
        return numbers.join(u',');
    }
    RequestProcs procs;
};

TEST_F(CancelTest, ACancellationWithACopyLeavesTheCopyOpen)
{
    // State 2 puts the request in the closed list, as the check below confirms before the
    // cancellation starts.
    request("0000004001", 96006, "2");
    admin().exec("update YJ_YW0000 set ZJE000 = 30, SFDJH0 = 7 where YJDJH0 = '0000004001'");
    // The detail row must turn up again under the copy's number, so the copy is checked for its
    // content and not just for its heading.
    admin().exec("insert into YJ_YWMX00 (YJDJH0, ZLXMID, XMMC00) values ('0000004001', 96061, '清创')");
    EXPECT_EQ(closedList(), "0000004001");
    boxes.answer(IMessageBoxes::Yes);  // 确实要冲销
    boxes.answer(IMessageBoxes::Yes);  // 是否复制
    ASSERT_TRUE(CancelOtherItemRequest(db, procs, lineOf("0000004001"), Doctor, Clinic));
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "确实要冲销\"清创缝合\"诊疗单吗?");
    // The question defaults to No, so a stray Enter does not cancel a charged request.
    EXPECT_EQ(shown[0].defaultAnswer, IMessageBoxes::No);
    EXPECT_EQ(shown[1].text, "是否复制该医技项目?");
    EXPECT_FALSE(db.inTransaction());
    // The copy and the cancellation both point to the original through CXDJH0; the sign of SL0000
    // tells them apart, positive for the copy and negative for the cancellation.
    const QString copy = committed("select YJDJH0 from YJ_YW0000 where CXDJH0 = '0000004001' and SL0000 > 0");
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_EQ(committed("select XMZT00 || '/' || ZJE000 || '/' || SL0000 from YJ_YW0000 where YJDJH0 = ?", {copy}),
              "0/30.00/1.00")
        << "state 0, priced again";
    EXPECT_EQ(committed("select string_agg(XMMC00, ',') from YJ_YWMX00 where YJDJH0 = ?", {copy}), "清创");
    // The cancellation row has state 0 as well, yet the list must show only the copy.
    EXPECT_EQ(openList(), copy + ":0") << "the copy is shown as an open request";
    EXPECT_EQ(closedList(), QString()) << "the cancelled request is not shown";
    EXPECT_EQ(committed("select count(*) from YJ_YW0000 where CXDJH0 = '0000004001' and SL0000 < 0 and XMZT00 = '0'"),
              "1")
        << "the cancellation request waits for the charging desk";

    // Withdrawn from the summary's line of the cancellation request.
    SummaryLine s;
    // The line is filled by hand as the summary would show it: CFLSH0 holds the number of the
    // cancellation row and cxcfh0 that of the charged original.
    s.CFLSH0 = committed("select YJDJH0 from YJ_YW0000 where CXDJH0 = '0000004001' and SL0000 < 0");
    // 2 stands for an item request here; the prescription test below uses 1, and
    // WithdrawRequestCancellation takes a different path and shows a different closing text.
    s.CFBZ00 = "2";
    s.CFMC00 = "清创缝合";
    s.cxcfh0 = "0000004001";
    s.zt0000 = "0";
    s.KDYS00 = "6001";
    EXPECT_TRUE(WithdrawalOffered(s, Doctor));
    // The line carries doctor 6001 in KDYS00, so the withdrawal is offered to that doctor and not
    // to a colleague.
    EXPECT_FALSE(WithdrawalOffered(s, OtherDoctor));
    boxes.answer(IMessageBoxes::Yes);
    EXPECT_TRUE(WithdrawRequestCancellation(db, procs, s, Doctor, Clinic, "门诊病人就诊"));
    const auto withdrawn = boxes.take();
    ASSERT_EQ(withdrawn.size(), 2u);
    EXPECT_EQ(withdrawn[0].text, "是否真的要撤销“清创缝合”的冲消申请");
    EXPECT_EQ(withdrawn[0].caption, "撤销冲销申请确认");
    EXPECT_EQ(withdrawn[1].text, "撤销冲销成功！");
    EXPECT_EQ(closedList(), "0000004001") << "the charged request is back";
    EXPECT_EQ(openList(), QString()) << "and its copy gone";
}

TEST_F(CancelTest, RefusalsAndAnswers)
{
    request("0000004011", 96001, "3");
    // The request is executed and belongs to department 6202. Called for the doctor's own clinic
    // it is refused without a question; called for 6202 it goes on to the question.
    admin().exec("update YJ_YW0000 set ZXSL00 = 1, YJKSBH = 6202 where YJDJH0 = '0000004011'");
    EXPECT_FALSE(CancelOtherItemRequest(db, procs, lineOf("0000004011"), Doctor, Clinic));
    boxes.expectOne(IMessageBoxes::Information, "项目已经执行,只能由执行科室提出冲销申请!");
    boxes.answer(IMessageBoxes::No);
    EXPECT_FALSE(CancelOtherItemRequest(db, procs, lineOf("0000004011"), Doctor, 6202))
        << "executed by the doctor's own department: asked, and declined";
    EXPECT_EQ(boxes.take().size(), 1u);

    request("0000004012", 96001, "2");
    boxes.answer(IMessageBoxes::No);
    EXPECT_FALSE(CancelOtherItemRequest(db, procs, lineOf("0000004012"), Doctor, Clinic));
    boxes.take();
    // Counted over the whole table, so it covers the refused request and both declined ones.
    EXPECT_EQ(committed("select count(*) from YJ_YW0000 where CXDJH0 is not null"), "0");

    // With this parameter off the second question disappears, so one queued answer is enough and
    // the cancellation stands alone without a copy.
    WsParams.MZYS_CXSFTSFZ = false;
    boxes.answer(IMessageBoxes::Yes);
    EXPECT_TRUE(CancelOtherItemRequest(db, procs, lineOf("0000004012"), Doctor, Clinic));
    EXPECT_EQ(boxes.take().size(), 1u) << "no copy is offered";
    EXPECT_EQ(committed("select count(*) from YJ_YW0000 where CXDJH0 = '0000004012'"), "1");

    // The question is still asked for a request that was already cancelled; the refusal comes only
    // after the doctor's Yes, which is why two boxes are expected.
    boxes.answer(IMessageBoxes::Yes);
    EXPECT_FALSE(CancelOtherItemRequest(db, procs, lineOf("0000004012"), Doctor, Clinic));
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].caption, "冲销时出错,该医技项目已被冲销过");
    EXPECT_TRUE(shown[1].text.contains("已经冲销过")) << shown[1].text.toStdString();
    // The failed attempt must not leave its transaction open behind the error box.
    EXPECT_FALSE(db.inTransaction());
}


// The card check of every 冲销: a patient whose valid card is a chip card presents it,
// unless the card was last read as a magnetic card or the registration is of class "0".
// The reader is the fake library, scripted card by card.
TEST_F(CancelTest, APatientWithAChipCardMustPresentIt)
{
    // The reader takes its answers from this file, which is written anew for each case.
    const QString script = dir.filePath(QStringLiteral("ick.txt"));
    qputenv("MZYS_FAKE_ICK", QFile::encodeName(script));
    qputenv("MZYS_FAKE_LOG", QFile::encodeName(dir.filePath(QStringLiteral("calls.log"))));
    const QString library = OutsideLibraryPath(QStringLiteral("ICK_DLL.dll"));
    QFile::remove(library);
    ASSERT_TRUE(QFile::copy(FakesFolder() + QStringLiteral("/fake_ICK_DLL.so"), library));
    // Run before each case and once more at the end, so that no card row or registration class
    // passes from one case to the next or to another test.
    const auto clearCards = [this] {
        admin().exec("delete from IC_YHXX00 where BRID00 = 96100 or ICKH00 = '1100001096199'");
        admin().exec("update SF_BRXXB0 set LBBH00 = '1' where GHID00 = 96200");
    };
    clearCards();
    admin().exec("delete from IC_KLDM00 where KLDH00 in ('SLE4442', 'CK')");
    admin().exec("insert into IC_KLDM00 (KLDH00, KLLB00, KHQZBH, KLWBMC, SYBZ00) values ('SLE4442', '0', '', "
                 "'院内IC卡', 1), ('CK', '0', '', '磁卡', 5)");
    Login().HospitalID = QStringLiteral("100001");  // the hospital part of a valid card number
    // Reset as a whole first, so fields that are not assigned below have their default values and
    // nothing remains from an earlier test.
    Program().IckSettings = {};
    Program().IckSettings.COM = QStringLiteral("1;");
    Program().IckSettings.ICKJ = QStringLiteral("MW-RD-QV;");
    Program().IckSettings.BRKL = QStringLiteral("SLE4442;");
    Program().IckSettings.YGKL = Program().IckSettings.YBKL = QStringLiteral("SLE4442");
    Program().IckSettings.COMIN = Program().IckSettings.AUTOC = Program().IckSettings.AUTOO = Program().IckSettings.CWXSFS = QStringLiteral("0");
    Program().IckSettings.CWXSSJ = QStringLiteral("2");
    BuildCardSettings();
    const auto writeScript = [&](const QString& line) {
        // Truncate keeps one line in the script, so the reader cannot answer with the line of the
        // case before.
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(line.toUtf8() + "\n");
    };

    struct Case {
        const char* name;
        const char* card;      // the patient's valid card type, or none
        CardSource cardRead;   // how the card that opened the visit was read
        const char* lbbh00;    // the registration's class
        const char* read;      // what the reader answers
        bool presented;
        QStringList shown;
    };
    // A script line holds the entry, the result, the card number and the card's inner number. 0
    // with 1100001096100 and 9100001096100 matches the patient's row in IC_YHXX00; result 30 comes
    // back in the error text. An empty script goes with the cases that must pass without a read.
    const Case cases[] = {
        {"no card", nullptr, CardSource::None, "1", "", true, {}},
        {"a magnetic card needs no read", "CK", CardSource::None, "1", "", true, {}},
        {"the own chip card is read", "SLE4442", CardSource::None, "1", "ICK_DKH|0|1100001096100|9100001096100", true, {}},
        {"another patient's card", "SLE4442", CardSource::None, "1", "ICK_DKH|0|1100001096199|9100001096199", false,
         {"此卡不是该病人的卡", "无卡不能冲销！"}},
        {"no card at the reader", "SLE4442", CardSource::None, "1", "ICK_DKH|30|-|-", false,
         {"读卡错误30:MW-RD-QV:SLE4442:30", "无卡不能冲销！"}},
        {"a visit opened from a magnetic card", "SLE4442", CardSource::Magnetic, "1", "", true, {}},
        {"a visit opened from a chip card", "SLE4442", CardSource::Chip, "1", "ICK_DKH|30|-|-", false,
         {"读卡错误30:MW-RD-QV:SLE4442:30", "无卡不能冲销！"}},
        {"a registration of class 0", "SLE4442", CardSource::None, "0", "", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearCards();
        // Without a card type the patient gets no row at all, which is the case of a patient who
        // has no card to present.
        if (c.card)
            admin().exec({"insert into IC_YHXX00 (ICKH00, ICKNBH, KMH000, KLDH00, BRID00, ZT0000) values ('1100001096100', "
                         "'9100001096100', 'F96100', ?, 96100, '1')",
                         {QString::fromLatin1(c.card)}});
        // This second card exists in every case and belongs to no patient. The case with the other
        // card therefore reads a registered number and is refused for its owner, not for being
        // unknown.
        admin().exec("insert into IC_YHXX00 (ICKH00, ICKNBH, KMH000, KLDH00, YGBH00, BRID00, ZT0000) values "
                     "('1100001096199', '9100001096199', 'F96199', 'SLE4442', NULL, NULL, '1')");
        admin().exec({"update SF_BRXXB0 set LBBH00 = ? where GHID00 = 96200", {QString::fromLatin1(c.lbbh00)}});
        writeScript(QString::fromLatin1(c.read));
        RequestVisit v = visit();
        v.cardRead = c.cardRead;
        // The text handed in is the closing refusal: when the check fails, a box with the reader's
        // or the owner's problem comes first and this one second.
        EXPECT_EQ(CardPresentedForCancel(db, v, QStringLiteral("无卡不能冲销！")), c.presented);
        QStringList shown;
        for (const auto& box : boxes.take())
            shown << box.text;
        // Compared as one joined standard string, so a failure prints readable Chinese text and
        // shows missing, extra and swapped boxes alike.
        EXPECT_EQ(shown.join(u'|').toStdString(), c.shown.join(u'|').toStdString());
    }
    clearCards();
    admin().exec("delete from IC_KLDM00 where KLDH00 in ('SLE4442', 'CK')");
    qunsetenv("MZYS_FAKE_ICK");
    qunsetenv("MZYS_FAKE_LOG");
}

}  // namespace canceltest

namespace canceltest {

using namespace reqtest;

// Sets up one prescription, CF01, in the doctor's tables and again in the pharmacy's, 2 units at
// 12.5 making 25 in both. The charging state stands in the pharmacy's heading, and that is where
// the tests look for the cancellation.
class PrescriptionCancelTest : public RequestDb {
protected:
    void SetUp() override
    {
        RequestDb::SetUp();
        for (const char* t : {"YF_MZCFMX", "YF_MZCF00", "YF_CFDL00", "YS_CFMX00", "YS_CFXXB0"})
            admin().exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        admin().exec("insert into YS_CFXXB0 (CFLSH0, GHID00, GHH000, BRID00, YSGZH0, YPDLBH, CFZJE0) values "
                     "('CF01', 96200, '96200', 96100, 6001, '0', 25)");
        admin().exec("insert into YS_CFMX00 (CFID00, CFLSH0, YPNM00, YPMC00, YPZSL0, LSDJ00) values "
                     "(99101, 'CF01', 1, '阿莫西林', 2, 12.5)");
        // CFZT00 1 is charged but not yet dispensed, the state in which a prescription may be
        // cancelled. The refusals below change it to 0 and 2.
        admin().exec("insert into YF_MZCF00 (CFLSH0, GHID00, GHH000, BRID00, YSGZH0, YPDLBH, CFZT00, CFZJE0) values "
                     "('CF01', 96200, '96200', 96100, 6001, '0', '1', 25)");
        admin().exec("insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPZSL0, LSDJ00) values "
                     "(99101, 'CF01', 1, '阿莫西林', 2, 12.5)");
        v = visit();
    }
    // Lists trimmed number, state and amount, for example CF01:1:25.00. Sorting by amount puts a
    // cancellation with its negative amount in front of the original and the copy.
    QString rows()
    {
        return committed("select string_agg(trim(CFLSH0) || ':' || CFZT00 || ':' || CFZJE0, ',' order by CFZJE0, CFLSH0) "
                         "from YF_MZCF00");
    }
    RequestProcs procs;
    RequestVisit v;
};

TEST_F(PrescriptionCancelTest, AChargedPrescriptionIsCancelledWithItsDerivedRequestsAndACopy)
{
    // Three requests are tied to the prescription through YZCFID, one for each outcome: charged in
    // state 2, uncharged in state 0, and executed in state 3. Each must be treated differently by
    // the same cancellation.
    request("0000006001", 96001, "2");
    admin().exec("update YJ_YW0000 set YZCFID = 'CF01' where YJDJH0 = '0000006001'");
    request("0000006002", 96001, "0");
    admin().exec("update YJ_YW0000 set YZCFID = 'CF01' where YJDJH0 = '0000006002'");
    request("0000006003", 96001, "3");
    admin().exec("update YJ_YW0000 set YZCFID = 'CF01', ZXSL00 = 1 where YJDJH0 = '0000006003'");
    boxes.answer(IMessageBoxes::Yes);  // 确实要冲销该处方吗?
    boxes.answer(IMessageBoxes::Yes);  // 是否复制该处方?
    ASSERT_TRUE(CancelPrescriptionDocument(db, procs, "CF01", PageTag::Western, v, "门诊病人就诊"));
    EXPECT_EQ(boxes.take().size(), 2u);
    EXPECT_FALSE(db.inTransaction());
    const QString all = rows();
    // The first row is the cancellation at -25.00, and its new number starts with zeros, unlike
    // CF01.
    EXPECT_TRUE(all.startsWith("0000000000000")) << all.toStdString();
    EXPECT_TRUE(all.contains(":0:-25.00,")) << "the cancellation request waits for the refund";
    EXPECT_TRUE(all.contains("CF01:1:25.00")) << "the cancelled prescription keeps its state";
    EXPECT_EQ(committed("select count(*) from YF_MZCF00 where BCCFH0 = 'CF01' and CFZJE0 > 0 and CFZT00 = '0'"), "1")
        << "the copy";
    // One row more than before: of the cancellation and the copy, only one is entered in the
    // doctor's table, while the pharmacy's table holds both.
    EXPECT_EQ(committed("select count(*) from YS_CFXXB0"), "2");
    EXPECT_EQ(committed("select count(*) from YJ_YW0000 where CXDJH0 = '0000006001'"), "2")
        << "the charged derived request cancelled and copied";
    EXPECT_EQ(committed("select count(*) from YJ_YW0000 where CXDJH0 = '0000006002'"), "0")
        << "an uncharged one is not cancelled";
    EXPECT_EQ(committed("select string_agg(SL0000::text, ',') from YJ_YW0000 where CXDJH0 = '0000006003'"), "-1.00")
        << "one executed by another department is cancelled without a copy";

    // Withdrawn from the summary's line of the cancellation request.
    SummaryLine s;
    // The negative amount picks out the cancellation, since the original and the copy both stand
    // at 25.
    s.CFLSH0 = committed("select CFLSH0 from YF_MZCF00 where CFZJE0 < 0");
    s.CFBZ00 = "1";
    s.CFMC00 = "西药处方";
    boxes.answer(IMessageBoxes::Yes);
    EXPECT_TRUE(WithdrawRequestCancellation(db, procs, s, Doctor, Clinic, "门诊病人就诊"));
    EXPECT_EQ(boxes.take().back().text, "撤销处方冲销申请成功！");
    // Only the original is left, still charged, so the withdrawal has removed the copy together
    // with the cancellation.
    EXPECT_EQ(rows(), "CF01:1:25.00");
    EXPECT_EQ(committed("select count(*) from YS_CFXXB0"), "1");
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(PrescriptionCancelTest, Refusals)
{
    struct Case {
        const char* name;
        std::function<void()> prepare;
        QString message;
    };
    // Each case changes the cancellable prescription in just enough places to meet one refusal.
    // The last three also set YS_SFTHHCCX, because the pharmacy's progress matters only under
    // certain values of it.
    const Case cases[] = {
        {"another doctor's prescription", [this] { admin().exec("update YF_MZCF00 set YSGZH0 = 6002"); },
         "为该病人接诊或会诊时,无权冲销非本医师处方!"},
        {"not charged", [this] { admin().exec("update YF_MZCF00 set CFZT00 = '0'"); },
         "该处方不是收过费且未发药状态无法作冲销操作！"},
        {"dispensed", [this] { admin().exec("update YF_MZCF00 set CFZT00 = '2'"); },
         "该处方不是收过费且未发药状态无法作冲销操作！"},
        {"printed by the pharmacy and not returned",
         [this] {
             WsParams.YS_SFTHHCCX = "Y";
             admin().exec("insert into YF_CFDL00 (CFLSH0, DYRQ00, THBZ00) values ('CF01', '20240101', '0')");
         },
         "该处方未由药房退回，无法作冲销操作！"},
        {"a herbal prescription the pharmacy has begun",
         [this] {
             WsParams.YS_SFTHHCCX = "M";
             admin().exec("update YF_MZCF00 set YPDLBH = '2'");
             admin().exec("insert into YF_CFDL00 (CFLSH0, ZT0000) values ('CF01', '1')");
         },
         "该中药处方已经打印，无法作冲销操作！"},
        {"a herbal prescription with decoction doses",
         [this] {
             // No row is added to YF_CFDL00 here: with the value T the three doses in ZYDJS0 are
             // enough for the refusal.
             WsParams.YS_SFTHHCCX = "T";
             admin().exec("update YF_MZCF00 set YPDLBH = '2', ZYDJS0 = 3");
         },
         "该中药处方已经打印，无法作冲销操作！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts back what the cases change before the next one prepares its own state, so a refusal
        // cannot come from a condition left by the case before.
        admin().exec("update YF_MZCF00 set YSGZH0 = 6001, CFZT00 = '1', YPDLBH = '0', ZYDJS0 = 0");
        admin().exec("delete from YF_CFDL00");
        WsParams.YS_SFTHHCCX = "N";
        c.prepare();
        // No answer is queued, because each of these refusals has to come before the doctor is
        // asked whether to cancel.
        EXPECT_FALSE(CancelPrescriptionDocument(db, procs, "CF01", PageTag::Western, v, "门诊病人就诊"));
        boxes.expectOne(IMessageBoxes::Warning, c.message);
        // The left side lists the whole table and the right side only CF01. They are equal only as
        // long as no cancellation or copy has been added beside it.
        EXPECT_EQ(rows(), committed("select string_agg(trim(CFLSH0) || ':' || CFZT00 || ':' || CFZJE0, ',') "
                                    "from YF_MZCF00 where CFLSH0 = 'CF01'"))
            << "nothing recorded";
    }
}

}  // namespace canceltest
