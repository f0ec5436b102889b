// The doctor's cancel request "门诊退号申请" driven as the doctor drives it: the seen
// registrations of the doctor by registration number, record number, card or dates, the
// database's verdict, the voids of the unbilled orders and the registration put back.
#include "QueueFixture.h"
#include "core_ui/WindowRegistry.h"
#include "registration/RegistrationWindows.h"
#include "registration/TfrmYS_THSQ.h"
#include "support/FindWidget.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace queuetest;

// Each test starts with empty order and prescription tables, the windows registered by name and a
// visible MDI area. The tests write and read rows through admin() and work the window through its
// object names, so they compare what the doctor does with what the tables hold.
class CancelRequestTest : public QueueDb {
protected:
    void SetUp() override
    {
        QueueDb::SetUp();
        // The request asks about open orders and prescriptions of the registration, so a leftover
        // row under a number used here would raise a question the test has not scripted. Table
        // names cannot be bound, hence the concatenation of fixed literals.
        for (const char* t : {"YF_MZCFMX", "YF_MZCF00", "YJ_YW0000"})
            admin().exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        RegisterRegistrationWindows();
        area = std::make_unique<QMdiArea>();
        area->resize(1400, 800);
        area->show();
    }
    void TearDown() override
    {
        // The area owns the windows opened in it; they have to go while the database set up by
        // QueueDb is still there.
        area.reset();
        QueueDb::TearDown();
    }
    // state goes to THBZ00, where these tests use 2 for seen, 1 for not seen yet and 0 for
    // cancelled. daysAgo counts back from today: 3 is passed to ymd as -3. patient must lie above
    // 400000, as name and record number come from the difference: 400001 gives 病人1 and 0000000001.
    void addRegistration(const QString& no, const QString& state, int doctor, qint64 patient, int daysAgo = 0)
    {
        const qint64 id = admin().scalar("SELECT nextval('SQ_SF_BRXXB0_GHID00')").toLongLong();
        admin().exec({"INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, LBBH00, THBZ00, GHRQ00, GHSJ00, GHLB00, GHLBMC, "
                     "GHKS00, JZKS00, JZYS00, JZYSXM, GHY000, GHYXM0, XM0000, XB0000, CSRQ00, BRBLH0) VALUES "
                     "(?, ?, ?, '0', ?, ?, '08:00:00', 1, '普通门诊', ?, ?, ?, '张医生', ?, '挂号员', ?, '男', "
                     "'19800101', ?)",
                     {id, no, patient, state, ymd(-daysAgo, admin()), Clinic, Clinic, doctor, DrWang,
                      QStringLiteral("病人") + QString::number(patient - 400000),
                      QString::number(patient - 400000).rightJustified(10, u'0')}});
    }
    // NULL comes back as a null QString, which compares equal to an empty one. Trimming keeps a
    // check against a literal such as "2" independent of blanks that pad the column.
    QString column(const char* sql)
    {
        const QVariant v = admin().scalar(QString::fromUtf8(sql));
        return v.isNull() ? QString() : v.toString().trimmed();
    }
    TfrmYS_THSQ* open()
    {
        auto* w = qobject_cast<TfrmYS_THSQ*>(OpenMdiWindow(area.get(), QStringLiteral("frmYS_THSQ")));
        QCoreApplication::processEvents();
        return w;
    }
    static QStringList listed(const TfrmYS_THSQ* w)
    {
        QStringList n;
        for (const auto& r : w->Rows())
            n << r.value("GHH000");
        return n;
    }

    std::unique_ptr<QMdiArea> area;
};

// Of the five rows 800001 and 800002 meet both conditions, doctor and seen state; each other row
// fails exactly one. The filters are tried in turn on one window, so the later steps also show
// which field wins over what was typed earlier.
TEST_F(CancelRequestTest, TheListHoldsOnlyTheDoctorsSeenRegistrationsByEachFilter)
{
    addRegistration("800001", "2", DrZhang, 400001);
    addRegistration("800002", "2", DrZhang, 400002, 3);
    addRegistration("800003", "1", DrZhang, 400001);  // not seen yet
    addRegistration("800004", "2", DrLi, 400001);     // another doctor's
    addRegistration("800005", "0", DrZhang, 400001);  // cancelled

    TfrmYS_THSQ* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QString("门诊退号申请"));
    EXPECT_TRUE(Find<QCheckBox>(w, "chkGHH")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(w, "chkBLH")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(w, "chkDate")->isChecked());

    // Nothing typed, no date box: every seen registration of the doctor.
    QTest::mouseClick(Find<QPushButton>(w, "btnQuery"), Qt::LeftButton);
    EXPECT_EQ(listed(w), (QStringList{"800002", "800001"}));
    EXPECT_EQ(Find<QStatusBar>(w, "statusBar")->currentMessage(), QString("记录数:2"));
    EXPECT_EQ(Find<QTableWidget>(w, "grid")->item(1, 4)->text(), QString("内科"));

    Find<QCheckBox>(w, "chkDate")->setChecked(true);
    QTest::mouseClick(Find<QPushButton>(w, "btnQuery"), Qt::LeftButton);
    // The test sets no dates: the range the window starts with has to keep today's registration
    // and leave out the one of three days ago.
    EXPECT_EQ(listed(w), QStringList{"800001"});

    // The registration number rules over the card and the record number.
    Find<QCheckBox>(w, "chkDate")->setChecked(false);
    Find<QLineEdit>(w, "edtKH")->setText("1100001400001");
    // 800004 was seen by another doctor. The empty list shows that the number does not lift the
    // doctor condition and that the query does not fall back on the card typed above.
    Find<QLineEdit>(w, "edtGHH")->setText("800004");
    QTest::mouseClick(Find<QPushButton>(w, "btnQuery"), Qt::LeftButton);
    EXPECT_TRUE(w->Rows().empty());
    EXPECT_EQ(Find<QStatusBar>(w, "statusBar")->currentMessage(), QString("记录数:0"));
    Find<QLineEdit>(w, "edtGHH")->setText("800002");
    Find<QLineEdit>(w, "edtGHH")->setFocus();
    QTest::keyClick(Find<QLineEdit>(w, "edtGHH"), Qt::Key_Return);
    EXPECT_EQ(listed(w), QStringList{"800002"});

    // The boxes exclude each other; the record number then narrows.
    Find<QCheckBox>(w, "chkBLH")->setChecked(true);
    EXPECT_FALSE(Find<QCheckBox>(w, "chkGHH")->isChecked());
    // 800002 was typed here before the field was hidden. The next query lists 800001, so the
    // number takes no part once its box is off.
    EXPECT_TRUE(Find<QLineEdit>(w, "edtGHH")->isHidden());
    Find<QLineEdit>(w, "edtBLH")->setText("0000000001");
    QTest::mouseClick(Find<QPushButton>(w, "btnQuery"), Qt::LeftButton);
    EXPECT_EQ(listed(w), QStringList{"800001"});

    // A card read lists its patient's.
    w->SetCardReader([](QString& face, QString& patient) {
        face = "400002";
        patient = "400002";
        return true;
    });
    QTest::mouseClick(Find<QPushButton>(w, "btnReadCard"), Qt::LeftButton);
    EXPECT_EQ(Find<QLineEdit>(w, "edtKH")->text(), QString("400002"));
    // Record number 0000000001, typed just before, belongs to patient 400001. Listing patient
    // 400002's registration shows that it does not narrow a card read.
    EXPECT_EQ(listed(w), QStringList{"800002"});
}

// The registration carries an unbilled order R11, a charged one R12 and a prescription C11. An
// accepted request moves R11 from 0 to 6, C11 from 4 to 3 and the registration from 2 to 1, while
// R12 stays at 2. The request is declined first, to show that a No leaves everything as it was.
TEST_F(CancelRequestTest, ARequestVoidsTheUnbilledOrdersAndPutsTheRegistrationBack)
{
    addRegistration("800011", "2", DrZhang, 400001);
    admin().exec("INSERT INTO YJ_YW0000 (YJDJH0, ZYHGHH, MZZYBZ, ZLXMID, SL0000, XMZT00) VALUES "
                 "('R11', '800011', '0', 5, 1, '0'), ('R12', '800011', '0', 6, 1, '2')");
    admin().exec("INSERT INTO YF_MZCF00 (CFLSH0, YFBMBH, GHH000, CFZT00, CFZJE0) VALUES ('C11', 1, '800011', '4', 3)");
    TfrmYS_THSQ* w = open();
    Find<QLineEdit>(w, "edtGHH")->setText("800011");
    QTest::mouseClick(Find<QPushButton>(w, "btnQuery"), Qt::LeftButton);
    ASSERT_EQ(listed(w), QStringList{"800011"});

    // No to the first question: nothing is written, the prescription neither.
    boxes.answer(IMessageBoxes::No);
    // One answer is enough: the No about the orders ends the request before the prescriptions are
    // asked about.
    QTest::mouseClick(Find<QPushButton>(w, "btnRequest"), Qt::LeftButton);
    EXPECT_EQ(boxes.expectOne(IMessageBoxes::Question, "该挂号含有未记帐的医技单，是否作废？").caption, "作废确认");
    EXPECT_EQ(column("SELECT XMZT00 FROM YJ_YW0000 WHERE YJDJH0 = 'R11'"), "0");
    EXPECT_EQ(column("SELECT CFZT00 FROM YF_MZCF00 WHERE CFLSH0 = 'C11'"), "4");
    EXPECT_EQ(column("SELECT THBZ00 FROM SF_BRXXB0 WHERE trim(GHH000) = '800011'"), "2");

    boxes.answer(IMessageBoxes::Yes);
    boxes.answer(IMessageBoxes::Yes);
    QTest::mouseClick(Find<QPushButton>(w, "btnRequest"), Qt::LeftButton);
    auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1].text, "该挂号含有未记帐的处方单，是否作废？");
    EXPECT_EQ(shown[2].text, "退号申请成功！");
    EXPECT_EQ(column("SELECT XMZT00 FROM YJ_YW0000 WHERE YJDJH0 = 'R11'"), "6");
    EXPECT_EQ(column("SELECT XMZT00 FROM YJ_YW0000 WHERE YJDJH0 = 'R12'"), "2");  // charged: left alone
    EXPECT_EQ(column("SELECT CFZT00 FROM YF_MZCF00 WHERE CFLSH0 = 'C11'"), "3");
    EXPECT_EQ(column("SELECT THBZ00 FROM SF_BRXXB0 WHERE trim(GHH000) = '800011'"), "1");
    EXPECT_FALSE(db.inTransaction());
    // The requested registration leaves the list.
    EXPECT_TRUE(w->Rows().empty());

    // Nothing chosen: told, nothing asked.
    QTest::mouseClick(Find<QPushButton>(w, "btnRequest"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, "没找到挂号！");
}

TEST_F(CancelRequestTest, TheDatabaseRefusesTheRequestForAnotherPatientsCard)
{
    addRegistration("800021", "2", DrZhang, 400001);
    addRegistration("800022", "2", DrZhang, 400002);
    TfrmYS_THSQ* w = open();
    // The card read names patient 2; a registration of patient 1 found by its number
    // then is not the card's.
    w->SetCardReader([](QString& face, QString& patient) {
        face = "400002";
        patient = "400002";
        return true;
    });
    QTest::mouseClick(Find<QPushButton>(w, "btnReadCard"), Qt::LeftButton);
    Find<QLineEdit>(w, "edtGHH")->setText("800021");
    QTest::mouseClick(Find<QPushButton>(w, "btnQuery"), Qt::LeftButton);
    // The query by number finds the registration in spite of the other patient's card, so the
    // mismatch is caught at the request and not by the list.
    ASSERT_EQ(listed(w), QStringList{"800021"});
    QTest::mouseClick(Find<QPushButton>(w, "btnRequest"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, "该挂号不是此卡病人的挂号，不能申请退号！");
    EXPECT_EQ(column("SELECT THBZ00 FROM SF_BRXXB0 WHERE trim(GHH000) = '800021'"), "2");

    // Without a card the registration's own patient is judged: a request made by a
    // second window meanwhile leaves this one refused.
    TfrmYS_THSQ* other = open();
    EXPECT_EQ(other, w);  // one instance: the same window comes forward
    // The patient of the last card read stays set until it is cleared; left in place, it could
    // bring the card refusal again instead of the one tested next.
    w->CancelRequestPatientId.clear();
    // The window is not queried again, so its list dates from before this change; the refusal has
    // to come from the stored state.
    admin().exec("UPDATE SF_BRXXB0 SET THBZ00 = '1' WHERE trim(GHH000) = '800021'");
    QTest::mouseClick(Find<QPushButton>(w, "btnRequest"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, "该挂号不是已就诊的挂号，不能申请退号！");
}

// A check made before the question is not enough, since the open box leaves time for others. Each
// case changes the registration at that moment and expects the Yes to be refused, with the order
// and the state left as they were.
TEST_F(CancelRequestTest, ARegistrationTakenOverOrCancelledWhileTheDoctorIsAskedIsLeftAlone)
{
    // state is what THBZ00 must hold at the end: 2 after the change of doctor, 0 after the
    // cancellation. A request that went through would have set 1.
    const struct {
        const char* no;
        const char* meanwhile;
        const char* refusal;
        const char* state;
    } cases[] = {
        {"800031", "UPDATE SF_BRXXB0 SET JZYS00 = 2002 WHERE trim(GHH000) = '800031'",
         "该挂号已由其他医生接诊，不能申请退号！", "2"},
        {"800032", "UPDATE SF_BRXXB0 SET THBZ00 = '0' WHERE trim(GHH000) = '800032'",
         "该挂号不是已就诊的挂号，不能申请退号！", "0"},
    };
    TfrmYS_THSQ* w = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal);
        addRegistration(QString::fromLatin1(c.no), "2", DrZhang, 400001);
        // Without an unbilled order there would be no question, and so no moment at which the
        // change below could slip in.
        admin().exec({"INSERT INTO YJ_YW0000 (YJDJH0, ZYHGHH, MZZYBZ, ZLXMID, SL0000, XMZT00) VALUES (?, ?, '0', 5, 1, "
                     "'0')",
                     {QStringLiteral("R") + QString::fromLatin1(c.no), QString::fromLatin1(c.no)}});
        Find<QLineEdit>(w, "edtGHH")->setText(QString::fromLatin1(c.no));
        QTest::mouseClick(Find<QPushButton>(w, "btnQuery"), Qt::LeftButton);
        ASSERT_EQ(listed(w), QStringList{QString::fromLatin1(c.no)});
        // While the doctor reads the question, another workstation changes the registration.
        const QString meanwhile = QString::fromUtf8(c.meanwhile);
        boxes.onShow([this, meanwhile] { admin().exec(meanwhile); });
        boxes.answer(IMessageBoxes::Yes);
        QTest::mouseClick(Find<QPushButton>(w, "btnRequest"), Qt::LeftButton);
        boxes.onShow({});
        const auto shown = boxes.take();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[1].text, QString::fromUtf8(c.refusal));
        EXPECT_EQ(admin().scalar({"SELECT XMZT00 FROM YJ_YW0000 WHERE ZYHGHH = ?", {QString::fromLatin1(c.no)}})
                      .toString(),
                  QString("0"))
            << "nothing voided";
        EXPECT_EQ(admin().scalar({"SELECT THBZ00 FROM SF_BRXXB0 WHERE trim(GHH000) = ?", {QString::fromLatin1(c.no)}})
                      .toString(),
                  QString::fromLatin1(c.state));
        EXPECT_FALSE(db.inTransaction());
    }
}

// The database's verdict finds the registration by its number with blanks around it, as
// the desk's own lookups do, and no other registration by a number that only begins alike.
TEST_F(CancelRequestTest, TheVerdictFindsTheRegistrationByItsNumberWithBlanksAroundIt)
{
    addRegistration("800001", "2", DrZhang, 400001);
    addRegistration("8000011", "1", DrZhang, 400002);
    const struct {
        const char* number;
        const char* verdict;
    } cases[] = {
        {"800001", ""},
        {"  800001  ", ""},
        {"8000011 ", "该挂号不是已就诊的挂号，不能申请退号！"},
        {"80000", "没找到挂号！"},
        {"", "没找到挂号！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        // An empty verdict allows the request; toString turns NULL into empty text as well. The
        // first argument stays NULL, so the cases differ in the number alone. "8000011 " has to be
        // judged by its own state 1 and not by that of 800001, and 80000, a mere beginning of both
        // numbers, has to find nothing.
        EXPECT_EQ(admin().scalar({"SELECT SF_YS_GHRHSQ(NULL, ?)", {QString::fromUtf8(c.number)}}).toString(),
                  QString::fromUtf8(c.verdict));
    }
}

}  // namespace
