// The registration transfer as the doctor meets it: "转挂号(&V)" opens the transfer window;
// a registration kept by the doctor opens again at once, one moved away leaves the window
// empty with the registration row and its queue entry under the new department and doctor.
#include "VisitFixture.h"
#include "login/ProgramSettings.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "encounter/RegistrationTransfer.h"
#include "registration/RegistrationSessions.h"
#include "registration/TfrmYS_GHZK.h"
#include "support/FindWidget.h"
#include "support/TestText.h"
#include "support/BuildFolders.h"
#include "login/LoginIni.h"
#include "outside/CardReading.h"
#include "outside/OutsideLibrary.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QInputMethodEvent>
#include <QPushButton>
#include <QScopeGuard>

namespace {

// Chinese text arrives as the input method's commit, as it does from a pinyin keyboard.
void typeByImeInto(QWidget* edit, const QString& text)
{
    if (text.isEmpty())
        return;
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(edit, &e);
}

class RegistrationTransferTest : public VisitFixture {
protected:
    void SetUp() override
    {
        VisitFixture::SetUp();
        RegisterWindowClass(QStringLiteral("TfrmYS_GHZK"),
                            [](QWidget* p) -> QWidget* { return new TfrmYS_GHZK(WorkingSession(), p); });
        commit(QStringLiteral("update BM_BMBM00 set BMXZ00='1' where BMBH00 in (101, 102)"));
        commit(QStringLiteral("delete from BM_YGBM00 where YGBH00=7100901"));
        commit(QStringLiteral("insert into BM_YGBM00 (YGBH00, XKH000, ZWXM00, BMBH00, YGXZ00, CZBZ00) values"
                              " (7100901, '7100901', '周医生', 102, '1', '1')"));
        registerToday(1, 7100001);
    }
    void TearDown() override
    {
        VisitFixture::TearDown();
        commit(QStringLiteral("delete from BM_YGBM00 where YGBH00=7100901"));
    }

    // The transfer window answered as the doctor does: the department and the doctor typed
    // (empty: no choice), Enter after each, then the button.
    void answerTransfer(const QString& dept, const QString& doctor, bool confirm = true,
                        const QString& visitId = QStringLiteral("8100001"))
    {
        SetModalHandler([=](QWidget* dialog) {
            auto* z = qobject_cast<TfrmYS_GHZK*>(dialog);
            EXPECT_NE(z, nullptr) << ModalDialogName(dialog).toStdString();
            if (!z)
                return int(QDialog::Rejected);
            z->show();
            EXPECT_EQ(z->windowTitle(), QStringLiteral("门诊挂号转科"));
            EXPECT_GE(z->EditZKKS->findText(QStringLiteral("外科")), 1) << "the clinics are listed";
            EXPECT_GE(z->EditZKYS->findText(QStringLiteral("周医生")), 1) << "the doctors are listed";
            EXPECT_EQ(z->EditGHID->text(), visitId);
            z->EditZKKS->setFocus();
            typeByImeInto(z->EditZKKS->lineEdit(), dept);
            QTest::keyClick(z->EditZKKS->lineEdit(), Qt::Key_Return);
            EXPECT_TRUE(z->focusWidget() == z->EditZKYS || z->focusWidget() == z->EditZKYS->lineEdit()) << "Enter goes on to the doctor";
            typeByImeInto(z->EditZKYS->lineEdit(), doctor);
            QTest::keyClick(z->EditZKYS->lineEdit(), Qt::Key_Return);
            QTest::mouseClick(confirm ? z->TBtnQD : z->TBtnExit, Qt::LeftButton);
            return z->result();
        });
    }
    TfrmYS_CFLR& openPatient()
    {
        TfrmYS_CFLR& w = openWindow({PageTag::Record, PageTag::Western});
        typeAndEnter(Find<QLineEdit>(&w, "EditGHH"), QStringLiteral("81001"));
        EXPECT_TRUE(visit().IsVisitOpen());
        EXPECT_EQ(queueState(1), "1");
        return w;
    }
    void clickTransfer(TfrmYS_CFLR& w)
    {
        QAbstractButton* b = w.Button(EncounterCommand::TBtnGHZK);
        b->setVisible(true);
        ASSERT_TRUE(b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
    }
    QStringList registrationRow()
    {
        auto r = journal.exec(QStringLiteral("select SFZGH0, JZKS00, GHKS00, JZYS00, coalesce(JZYSXM, '') from SF_BRXXB0"
                                             " where GHID00=8100001"));
        QStringList out;
        if (r.next())
            for (int i = 0; i < 5; ++i)
                out << r.text(i).trimmed();
        return out;
    }
    QStringList queueRow()
    {
        auto r = journal.exec(QStringLiteral("select HZZT00, JZKS00, coalesce(JZKSMC, ''), GHYS00, coalesce(GHYSXM, '')"
                                             " from SF_HZBR00 where GHID00=8100001"));
        QStringList out;
        if (r.next())
            for (int i = 0; i < 5; ++i)
                out << r.text(i).trimmed();
        return out;
    }
};

TEST_F(RegistrationTransferTest, ATransferKeptByTheDoctorReopensTheVisit)
{
    TfrmYS_CFLR& w = openPatient();
    answerTransfer(QString(), QString());
    clickTransfer(w);

    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(registrationRow(), (QStringList{"1", "101", "101", "1001", "张明"}));
    EXPECT_EQ(queueRow(), (QStringList{"1", "101", "内科", "1001", "张明"})) << "back to waiting, then being seen again";
    EXPECT_TRUE(visit().IsVisitOpen());
    EXPECT_EQ(visit().CurGhxx.GHH000.trimmed(), QStringLiteral("81001"));
    EXPECT_EQ(Find<QLineEdit>(&w, "EditGHH")->text().trimmed(), QStringLiteral("81001"));
    EXPECT_EQ(Find<QLineEdit>(&w, "EditBLH")->text().trimmed(), QStringLiteral("R7100001"));
    EXPECT_TRUE(visit().State.FTransferGhh.isEmpty());
    EXPECT_FALSE(db.inTransaction());
}

// The card field names the card the patient on screen was opened with. A card number left
// there (another patient's, or typed and not used) is emptied when a patient is opened by
// registration number, so a transfer kept by the doctor opens that registration again and
// not the card.
TEST_F(RegistrationTransferTest, ACardNumberLeftInTheCardFieldIsNotTheTransferredPatients)
{
    TfrmYS_CFLR& w = openWindow({PageTag::Record, PageTag::Western});
    auto* card = Find<QLineEdit>(&w, "EdtKh");
    card->setFocus();
    QTest::keyClicks(card, QStringLiteral("000012"));
    typeAndEnter(Find<QLineEdit>(&w, "EditGHH"), QStringLiteral("81001"));
    ASSERT_TRUE(visit().IsVisitOpen());
    EXPECT_EQ(s(card->text()), "") << "no card of another patient beside this one";
    answerTransfer(QString(), QString());
    clickTransfer(w);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_TRUE(visit().IsVisitOpen());
    EXPECT_EQ(s(visit().CurGhxx.GHH000.trimmed()), "81001");
    EXPECT_EQ(s(Find<QLineEdit>(&w, "EditGHH")->text().trimmed()), "81001");
}

// A visit opened by the patient's chip card: the card field shows the card's face number,
// which is no number the magnetic card path can read. A transfer kept by the doctor opens
// the registration again by its number, never by that face number.
TEST_F(RegistrationTransferTest, AChipCardPatientsTransferKeptByTheDoctorOpensHisRegistrationAgain)
{
    const QString script = folder.filePath(QStringLiteral("ick.txt"));
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("*ICK_DKH|0|1100001710003|9100001710003\n");
    f.close();
    qputenv("MZYS_FAKE_ICK", QFile::encodeName(script));
    auto unset = qScopeGuard([] {
        ResetCardGlobals();
        qunsetenv("MZYS_FAKE_ICK");
    });
    ASSERT_TRUE(QFile::copy(FakesFolder() + QStringLiteral("/fake_ICK_DLL.so"),
                            OutsideLibraryPath(QStringLiteral("ICK_DLL.dll"))));
    Login().HospitalID = QStringLiteral("100001");
    Program().IckSettings = {};
    Program().IckSettings.COM = QStringLiteral("1;");
    Program().IckSettings.ICKJ = QStringLiteral("MW-RD-QV;");
    Program().IckSettings.BRKL = QStringLiteral("SLE4442;");
    Program().IckSettings.COMIN = Program().IckSettings.AUTOC = Program().IckSettings.AUTOO = Program().IckSettings.CWXSFS = QStringLiteral("0");
    BuildCardSettings();
    WsParams.YS_GHSFTSYXGH = QStringLiteral("N");
    registerToday(3, 7100003, 101, 1001, 1, QStringLiteral("1"));

    TfrmYS_CFLR& w = openWindow({PageTag::Record, PageTag::Western});
    QTest::mouseClick(w.Button(EncounterCommand::TBtnReadICK), Qt::LeftButton);
    ASSERT_EQ(s(visit().CurGhxx.GHID00.toString()), "8100003");
    ASSERT_EQ(s(Find<QLineEdit>(&w, "EdtKh")->text()), "710003") << "the card's face number";
    answerTransfer(QString(), QString(), true, QStringLiteral("8100003"));
    clickTransfer(w);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_TRUE(visit().IsVisitOpen());
    EXPECT_EQ(s(visit().CurGhxx.GHH000.trimmed()), "81003");
    EXPECT_EQ(s(Find<QLineEdit>(&w, "EditGHH")->text().trimmed()), "81003");
}

TEST_F(RegistrationTransferTest, ATransferToAnotherDepartmentMovesTheQueueEntryAndEmptiesTheWindow)
{
    TfrmYS_CFLR& w = openPatient();
    answerTransfer(QStringLiteral("外科"), QStringLiteral("周医生"));
    clickTransfer(w);

    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(registrationRow(), (QStringList{"1", "102", "102", "7100901", "周医生"}));
    EXPECT_EQ(queueRow(), (QStringList{"0", "102", "外科", "7100901", "周医生"})) << "waiting for the other doctor";
    EXPECT_FALSE(visit().IsVisitOpen());
    EXPECT_TRUE(Find<QLineEdit>(&w, "EditBRXX")->text().isEmpty());
    EXPECT_TRUE(visit().State.FTransferGhh.isEmpty());
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(RegistrationTransferTest, LeavingTheWindowMovesNothing)
{
    TfrmYS_CFLR& w = openPatient();
    answerTransfer(QStringLiteral("外科"), QStringLiteral("周医生"), false);
    clickTransfer(w);

    EXPECT_EQ(registrationRow(), (QStringList{"0", "101", "101", "1001", "张明"}));
    EXPECT_EQ(queueRow(), (QStringList{"1", "101", "", "0", ""})) << "as it was";
    EXPECT_TRUE(visit().IsVisitOpen()) << "the visit stays open";
    EXPECT_TRUE(visit().State.FTransferGhh.isEmpty());
}

// The confirm's rules without the window: the department pool, a finished queue entry and
// the refusals of an emergency registration.
TEST_F(RegistrationTransferTest, TheConfirmMovesWhatItShouldAndRefusesWithoutWriting)
{
    TransferredRegistration reg;
    reg.GHID00 = QStringLiteral("8100001");
    reg.BRID00 = QStringLiteral("7100001");
    reg.GHH000 = QStringLiteral("81001");
    reg.GHLBMC = QStringLiteral("普通门诊");

    // A department without a doctor: the registration goes to the department's pool, the
    // queue entry names the doctor at the desk.
    TransferOutcome out = TransferRegistration(journal, WsParams, reg, {102, QStringLiteral("外科"), 0, {}}, false);
    EXPECT_TRUE(out.done);
    EXPECT_FALSE(out.keepsDoctor);
    EXPECT_EQ(registrationRow(), (QStringList{"1", "102", "102", "0", ""}));
    EXPECT_EQ(queueRow(), (QStringList{"0", "102", "外科", "1001", "张明"}));

    // A finished queue entry is left alone.
    commit(QStringLiteral("update SF_HZBR00 set HZZT00='3' where GHID00=8100001"));
    out = TransferRegistration(journal, WsParams, reg, {101, QStringLiteral("内科"), 7100901, QStringLiteral("周医生")}, false);
    EXPECT_TRUE(out.done);
    EXPECT_EQ(registrationRow(), (QStringList{"1", "101", "101", "7100901", "周医生"}));
    EXPECT_EQ(queueRow(), (QStringList{"3", "102", "外科", "1001", "张明"}));

    // Emergency registrations under the parameter: the doctor must hold the department,
    // and the doctor at the desk may not take one into another department.
    struct Case {
        TransferTarget target;
        bool holds;
        QString refusal;
        bool keeps;
    };
    const Case cases[] = {
        {{102, QStringLiteral("外科"), 7100901, QStringLiteral("周医生")}, false, QStringLiteral("该医生没有该部门权限!"), false},
        {{102, QStringLiteral("外科"), 0, {}}, true, QStringLiteral("医生登陆科室与转挂号科室不一致,请重新登陆后再转挂号!"), false},
        {{}, true, QString(), true},
    };
    WsParams.YS_JZZGHSFZYXZYS = true;
    reg.GHLBMC = QStringLiteral("急诊");
    for (const Case& c : cases) {
        commit(QStringLiteral("delete from XT_YHBM00 where YGBH00 in (1001, 7100901)"));
        if (c.holds)
            commit(QStringLiteral("insert into XT_YHBM00 (XTDM00, YGBH00, BMBH00) values ('8', 1001, 101), ('8', 1001, 102)"));
        commit(QStringLiteral("update SF_BRXXB0 set SFZGH0='0', JZKS00=101, GHKS00=101 where GHID00=8100001"));
        out = TransferRegistration(journal, WsParams, reg, c.target, false);
        EXPECT_EQ(out.refusal, c.refusal);
        EXPECT_EQ(out.done, c.refusal.isEmpty());
        EXPECT_EQ(out.keepsDoctor, c.keeps);
        EXPECT_EQ(registrationRow().value(0), c.refusal.isEmpty() ? "1" : "0") << "a refusal writes nothing";
    }
    commit(QStringLiteral("delete from XT_YHBM00 where YGBH00 in (1001, 7100901)"));
}

TEST_F(RegistrationTransferTest, UnderTheScheduleOnlyADoctorOnDutyWithQuotaLeftTakesTheRegistration)
{
    WsParams.YS_HSZYGH = true;
    TransferredRegistration reg;
    reg.GHID00 = QStringLiteral("8100001");
    reg.GHH000 = QStringLiteral("81001");
    reg.GHLBMC = QStringLiteral("普通门诊");
    const TransferTarget target{102, QStringLiteral("外科"), 7100901, QStringLiteral("周医生")};
    // Rows of today: the whole day; quota full, stopped, another day; full but extras allowed.
    struct Case {
        QString from, to, day, stopped, extra;
        int limit, taken;
        bool moves;
    };
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    const Case cases[] = {
        {"00:00:00", "23:59:59", today, "0", "0", 20, 3, true},
        {"00:00:00", "23:59:59", today, "0", "0", 20, 20, false},
        {"00:00:00", "23:59:59", today, "1", "0", 20, 3, false},
        {"00:00:00", "23:59:59", "20000101", "0", "0", 20, 3, false},
        {"00:00:00", "23:59:59", today, "0", "1", 20, 20, true},
    };
    for (const Case& c : cases) {
        commit(QStringLiteral("delete from SF_YSGHHB where GHHBID=7100901"));
        commit(QStringLiteral("insert into SF_YSGHHB (GHHBID, GHKSBH, GHYSBH, GHMZSJ, GHQSSJ, GHJSSJ, GHXHS0, GHYGHS,"
                              " TZBZ00, SFZJGH) values (7100901, 102, 7100901, ?, ?, ?, ?, ?, ?, ?)"),
               {c.day, c.from, c.to, c.limit, c.taken, c.stopped, c.extra});
        commit(QStringLiteral("update SF_BRXXB0 set SFZGH0='0', JZKS00=101, GHKS00=101 where GHID00=8100001"));
        const TransferOutcome out = TransferRegistration(journal, WsParams, reg, target, false);
        EXPECT_EQ(out.done, c.moves) << c.day.toStdString() << " " << c.taken;
        EXPECT_EQ(out.refusal, c.moves ? QString() : QStringLiteral("该医生这个时间不就诊!"));
        EXPECT_EQ(registrationRow().value(1), c.moves ? "102" : "101");
    }
    commit(QStringLiteral("delete from SF_YSGHHB where GHHBID=7100901"));
}

// With numbered slots (YS_HSGHXZHZXH "Y") the registration takes the target schedule's
// next number after the last one taken, for the patient and in its queue entry; a schedule
// whose last number is taken refuses with "该医生排班序号已满！!" and moves nothing.
TEST_F(RegistrationTransferTest, TheTargetScheduleGivesItsNextFreeNumber)
{
    WsParams.YS_HSZYGH = true;
    WsParams.YS_HSGHXZHZXH = true;
    const auto cleanup = qScopeGuard([this] {
        commit(QStringLiteral("delete from YS_HBHZXH where GHHBID=7100901"));
        commit(QStringLiteral("delete from SF_YSGHHB where GHHBID=7100901"));
    });
    commit(QStringLiteral("insert into SF_YSGHHB (GHHBID, GHKSBH, GHYSBH, GHMZSJ, GHQSSJ, GHJSSJ, GHXHS0, GHYGHS,"
                          " TZBZ00, SFZJGH) values (7100901, 102, 7100901, to_char(localtimestamp,'YYYYMMDD'),"
                          " '00:00:00', '23:59:59', 20, 1, '0', '0')"));
    commit(QStringLiteral("insert into YS_HBHZXH (GHHBID, HZXH00, BRID00, BRXM00, YYBZ00) values"
                          " (7100901, 1, 7100002, '李四', '1'), (7100901, 2, null, null, '1'),"
                          " (7100901, 3, null, null, '1')"));
    TransferredRegistration reg;
    reg.GHID00 = QStringLiteral("8100001");
    reg.BRID00 = QStringLiteral("7100001");
    reg.BRXM00 = QStringLiteral("张三");
    reg.GHH000 = QStringLiteral("81001");
    reg.GHLBMC = QStringLiteral("普通门诊");
    const TransferTarget target{102, QStringLiteral("外科"), 7100901, QStringLiteral("周医生")};
    const TransferOutcome moved = TransferRegistration(db, WsParams, reg, target, false);
    EXPECT_TRUE(moved.done);
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(journal.scalar(QStringLiteral("select HZXH00 from SF_HZBR00 where GHID00=8100001")).toInt(), 2);
    EXPECT_EQ(journal.scalar(QStringLiteral("select BRID00 from YS_HBHZXH where GHHBID=7100901 and HZXH00=2"))
                  .toLongLong(),
              7100001);

    // The last number taken: the schedule is full, however many lie free below it.
    commit(QStringLiteral("update YS_HBHZXH set BRID00=null, BRXM00=null where GHHBID=7100901 and HZXH00=2"));
    commit(QStringLiteral("update YS_HBHZXH set BRID00=7100004, BRXM00='赵六' where GHHBID=7100901 and HZXH00=3"));
    commit(QStringLiteral("update SF_BRXXB0 set SFZGH0='0', JZKS00=101, GHKS00=101 where GHID00=8100001"));
    const TransferOutcome full = TransferRegistration(db, WsParams, reg, target, false);
    EXPECT_FALSE(full.done);
    EXPECT_EQ(full.refusal, QStringLiteral("该医生排班序号已满！!"));
    EXPECT_FALSE(db.inTransaction()) << "nothing held while the refusal is shown";
    EXPECT_EQ(registrationRow().value(1), "101") << "the registration stays";
    EXPECT_EQ(journal.scalar(QStringLiteral("select count(*) from YS_HBHZXH where GHHBID=7100901 and BRID00=7100001"))
                  .toInt(),
              0);
}

// Under the schedule rule the transfer window writes the pre-registration category once,
// when the installation has none.
// The transfer's checks read the registration settings they are handed, not the
// process's: with the schedule rule (YS_HSZYGH) on only in the handed settings a doctor
// without a schedule row is refused; on only in the process's, the registration moves.
TEST_F(RegistrationTransferTest, TheTransferFollowsTheSettingsItIsHanded)
{
    TransferredRegistration reg;
    reg.GHID00 = QStringLiteral("8100001");
    reg.GHH000 = QStringLiteral("81001");
    reg.GHLBMC = QStringLiteral("普通门诊");
    const TransferTarget target{102, QStringLiteral("外科"), 7100901, QStringLiteral("周医生")};
    commit(QStringLiteral("delete from SF_YSGHHB where GHHBID=7100901"));
    for (const bool handedSchedule : {true, false}) {
        SCOPED_TRACE(handedSchedule ? "the handed settings follow the schedule" : "the process's do");
        RegistrationParams handed = WsParams;
        handed.YS_HSZYGH = handedSchedule;
        WsParams.YS_HSZYGH = !handedSchedule;
        commit(QStringLiteral("update SF_BRXXB0 set SFZGH0='0', JZKS00=101, GHKS00=101 where GHID00=8100001"));
        const TransferOutcome out = TransferRegistration(journal, handed, reg, target, false);
        EXPECT_EQ(out.done, !handedSchedule);
        EXPECT_EQ(out.refusal, handedSchedule ? QStringLiteral("该医生这个时间不就诊!") : QString());
        EXPECT_EQ(registrationRow().value(1), handedSchedule ? "101" : "102");
    }
    WsParams.YS_HSZYGH = false;
}

TEST_F(RegistrationTransferTest, TheWindowWritesThePreRegistrationCategoryOnce)
{
    WsParams.YS_HSZYGH = true;
    commit(QStringLiteral("delete from BM_GHLBB0 where LBBH00=-99999"));
    const auto cleanup = qScopeGuard([this] { commit(QStringLiteral("delete from BM_GHLBB0 where LBBH00=-99999")); });
    for (int shown = 0; shown < 2; ++shown) {
        TfrmYS_GHZK window(his);
        window.show();
        EXPECT_EQ(journal.scalar(QStringLiteral("select count(*)||':'||min(LBMC00)||':'||min(GHDJ00) from BM_GHLBB0 "
                                                "where LBBH00=-99999"))
                      .toString(),
                  QStringLiteral("1:预挂号:-1"));
        EXPECT_FALSE(db.inTransaction());
    }
}

}  // namespace
