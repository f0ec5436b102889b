// The desk registration as the doctor meets it: a card patient without a registration is
// registered in the registration window and the registration, its queue entry and the
// visit exist afterwards; a refusal of the registration routine leaves nothing behind.
#include "VisitFixture.h"
#include "encounter/DeskRegistration.h"
#include "registration/TfrmYS_YXGH.h"
#include "registration/TfrmYs_gh.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace {

class DeskRegistrationTest : public VisitFixture {
protected:
    void SetUp() override
    {
        VisitFixture::SetUp();
        RegisterWindowClass(QStringLiteral("TfrmYs_gh"), [](QWidget* p) -> QWidget* { return new TfrmYs_gh(p); });
        RegisterWindowClass(QStringLiteral("TfrmYS_YXGH"), [](QWidget* p) -> QWidget* { return new TfrmYS_YXGH(p); });
        WsParams.MZYS_GHZJBC = 'Y';
        WsParams.DefaultGhlbBh = 1;  // the workstation's usual category
    }
    void TearDown() override
    {
        VisitFixture::TearDown();
        commit(QStringLiteral("delete from SF_HZBR00 where BRID00=7100001"));
        commit(QStringLiteral("delete from SF_BRXXB0 where BRID00=7100001"));
        commit(QStringLiteral("update BM_GHLBB0 set SFYX00='Y' where LBBH00=1"));
        commit(QStringLiteral("delete from YJ_YW0000 where BRID00=7100001"));
    }
    int registrations(qint64 patient)
    {
        return journal.scalar(QStringLiteral("select count(*) from SF_BRXXB0 where BRID00=?"), {patient}).toInt();
    }
    int queueEntries(qint64 patient)
    {
        return journal.scalar(QStringLiteral("select count(*) from SF_HZBR00 where BRID00=?"), {patient}).toInt();
    }
    // The registration window answered as the doctor does: the fee line is read, then
    // "确定(&Q)" (after what the test does meanwhile).
    void confirmRegistration(QString* feeLine, std::function<void()> meanwhile = {})
    {
        SetModalHandler([feeLine, meanwhile](QWidget* dialog) {
            auto* gh = qobject_cast<TfrmYs_gh*>(dialog);
            EXPECT_NE(gh, nullptr) << ModalDialogName(dialog).toStdString();
            if (!gh)
                return int(QDialog::Rejected);
            gh->show();  // fills the window as it shows
            if (feeLine)
                *feeLine = gh->Label3->text();
            EXPECT_EQ(gh->CmbGHLB->currentText(), QStringLiteral("普通门诊"));
            if (meanwhile)
                meanwhile();
            QTest::mouseClick(gh->BtnConfirm, Qt::LeftButton);
            return gh->result();
        });
    }
};

TEST_F(DeskRegistrationTest, ACardPatientWithoutRegistrationIsRegisteredAtTheDesk)
{
    TfrmYS_CFLR& w = openWindow({0, 1});
    QString feeLine;
    confirmRegistration(&feeLine);
    boxes.answer(IMessageBoxes::Yes);
    w.Chooser().OpenReadCardPatient(QStringLiteral("7100001"), QStringLiteral("710001"));

    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("病人未挂号，是否要为病人挂号？"));
    EXPECT_EQ(feeLine, QStringLiteral("挂号费用:5元，其中现金支付:5元"));
    EXPECT_EQ(registrations(7100001), 1);
    EXPECT_EQ(queueEntries(7100001), 1);
    const QString ghh = visit().CurGhxx.GHH000.trimmed();
    ASSERT_FALSE(ghh.isEmpty());
    auto row = journal.exec(QStringLiteral("select GHID00, THBZ00, GHLB00, JZYS00 from SF_BRXXB0 where BRID00=7100001"));
    ASSERT_TRUE(row.next());
    EXPECT_EQ(visit().CurGhxx.GHID00.toDb().toLongLong(), row.value(0).toLongLong()) << "the visit is the real one";
    EXPECT_EQ(row.text(1).trimmed(), "2") << "registered by the doctor: seen at once";
    EXPECT_EQ(row.value(2).toInt(), 1);
    EXPECT_EQ(row.value(3).toInt(), 1001);
    EXPECT_EQ(journal.scalar(QStringLiteral("select HZZT00 from SF_HZBR00 where BRID00=7100001")).toString(), "1")
        << "the queue entry is being seen";
    EXPECT_EQ(w.EditGHH->text().trimmed(), ghh);
    EXPECT_TRUE(visit().CurGhxx.FeeCollected);
    EXPECT_TRUE(visit().State.ReservedGhh.isEmpty());
    EXPECT_TRUE(visit().State.ReservedGhid.isNone());
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(DeskRegistrationTest, AProvisionalRegistrationIsWrittenByTheSaveAndThePageGoesToItsVisit)
{
    WsParams.MZYS_GHZJBC = 'N';
    TfrmYS_CFLR& w = openWindow({0, 1});
    confirmRegistration(nullptr);
    boxes.answer(IMessageBoxes::Yes);
    w.Chooser().OpenReadCardPatient(QStringLiteral("7100001"), QStringLiteral("710001"));
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("病人未挂号，是否要为病人挂号？"));
    ASSERT_EQ(registrations(7100001), 0) << "provisional until the visit's save";
    const DbId reserved = visit().CurGhxx.GHID00;
    ASSERT_FALSE(reserved.isNone());

    // The doctor writes on the western page and saves.
    w.ShowSheet(PageTag::Western);
    *visit().EditFlagOfTag(PageTag::Western) = 1;
    w.SetCommandEnabled(EncounterCommand::TBtnSave, true);
    QTest::mouseClick(w.Button(EncounterCommand::TBtnSave), Qt::LeftButton);

    ASSERT_EQ(registrations(7100001), 1);
    const qint64 real = journal.scalar(QStringLiteral("select GHID00 from SF_BRXXB0 where BRID00=7100001")).toLongLong();
    ASSERT_TRUE(log.contains(QStringLiteral("1.Write"))) << log.join(u' ').toStdString();
    EXPECT_EQ(page(PageTag::Western)->writtenFor.toDb().toLongLong(), real)
        << "written for the registration's visit, not the reserved id " << reserved.toDb().toLongLong();
    EXPECT_EQ(visit().CurGhxx.GHID00.toDb().toLongLong(), real);
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(DeskRegistrationTest, TheDepartmentsUnexecutedItemsAreHintedAndTheRegistrationGoesOn)
{
    // Ordered and not done: a blood test (charged) and a stool test (only requested) of this
    // department; a test of another department, one already executed and one reversed are
    // not named.
    commit(QStringLiteral("insert into YJ_YW0000 (YJDJH0, BRID00, ZLXMJC, KDKSBH, XMZT00, KDRQ00, CXDJH0) values"
                          " ('T000000001', 7100001, '血常规', 101, '2', '20260101', null),"
                          " ('T000000002', 7100001, '胸部正位片', 102, '2', '20260101', null),"
                          " ('T000000003', 7100001, '尿常规', 101, '3', '20260101', null),"
                          " ('T000000004', 7100001, '肝功能', 101, '2', '20260101', null),"
                          " ('T000000005', 7100001, '肝功能', 101, '0', '20260101', 'T000000004'),"
                          " ('T000000006', 7100001, '大便常规', 101, '0', '20260102', null)"));
    TfrmYS_CFLR& w = openWindow({0, 1});
    confirmRegistration(nullptr);
    boxes.answer(IMessageBoxes::Yes);
    w.Chooser().OpenReadCardPatient(QStringLiteral("7100001"), QStringLiteral("710001"));

    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].kind, IMessageBoxes::Warning);
    EXPECT_EQ(shown[1].text, QStringLiteral("该病人有本科室已开单未执行的项目：血常规、大便常规"));
    EXPECT_EQ(registrations(7100001), 1) << "the hint does not stop the registration";
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(DeskRegistrationTest, ARefusalOfTheRegistrationRoutineRollsEverythingBack)
{
    TfrmYS_CFLR& w = openWindow({0, 1});
    // The patient is admitted to hospital while the doctor registers him.
    confirmRegistration(nullptr, [this] { commit(QStringLiteral("update BM_BRXXB0 set ZYZT00='1' where BRID00=7100001")); });
    boxes.answer(IMessageBoxes::Yes);
    w.Chooser().OpenReadCardPatient(QStringLiteral("7100001"), QStringLiteral("710001"));

    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, QStringLiteral("病人未挂号，是否要为病人挂号？"));
    EXPECT_EQ(shown[1].kind, -1) << "the detail box, after the rollback";
    EXPECT_EQ(shown[1].caption, QStringLiteral("保存出错"));
    EXPECT_EQ(shown[1].text, QStringLiteral("挂号保存出错！该病人为住院病人，不能在门诊挂号！"));
    EXPECT_EQ(registrations(7100001), 0);
    EXPECT_EQ(queueEntries(7100001), 0);
    EXPECT_TRUE(visit().CurGhxx.GHH000.trimmed().isEmpty()) << "no registration shown that does not exist";
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(DeskRegistrationTest, TheValidRegistrationPickerCopiesTheChosenRow)
{
    registerToday(1, 7100001, 101, 1001, 1, QStringLiteral("0"), 5);
    registerToday(2, 7100001, 101, 1001, 2, QStringLiteral("0"), 15);
    TfrmYS_CFLR& w = openWindow({0, 1});
    TfrmYS_YXGH picker(&w);
    picker.SetVisit(visit());
    visit().CurGhxx.FeeTotal = Money::fromYuan(99);
    picker.SetQueryYXGH(QStringLiteral("select * from VW_YS_YXGH00_YS where BRID00=? order by ghh000 desc"), {7100001});
    ASSERT_EQ(picker.DBG_YXGH->rowCount(), 2);
    EXPECT_EQ(picker.DBG_YXGH->item(0, 4)->text(), QStringLiteral("81002")) << "newest number first";
    picker.DBG_YXGH->setCurrentCell(1, 0);
    QTest::keyClick(picker.DBG_YXGH, Qt::Key_Return);
    EXPECT_EQ(picker.result(), int(QDialog::Accepted));
    EXPECT_EQ(visit().CurGhxx.GHH000.trimmed(), QStringLiteral("81001"));
    EXPECT_EQ(visit().CurGhxx.GHID00.toDb().toLongLong(), 8100001);
    EXPECT_EQ(visit().CurGhxx.FeeTotal, Money::fromYuan(99)) << "Enter leaves the fee as it was";

    picker.DBG_YXGH->setCurrentCell(0, 0);
    picker.DBG_YXGHDblClick();
    EXPECT_EQ(visit().CurGhxx.GHH000.trimmed(), QStringLiteral("81002"));
    EXPECT_EQ(visit().CurGhxx.FeeTotal, Money::fromYuan(15)) << "a double click takes the row's fee";
}

}  // namespace
