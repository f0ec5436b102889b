// The admission request and the empty-bed query, driven as the outpatient doctor drives
// them: the patient named by record number, registration number or card, the ward and a
// free bed chosen, the diagnosis picked, confirmed, changed and deleted.
#include "RequestFixture.h"
#include "support/FindWidget.h"
#include "common/WsParams.h"
#include "db/Parameter.h"
#include "core_ui/WindowRegistry.h"
#include "dept_requests/AdmissionRequests.h"
#include "dept_requests/DeptRequestsWindows.h"
#include "dept_requests/RequestGrids.h"
#include "dept_requests/TfrmYS_BQCWCX.h"
#include "dept_requests/TfrmYS_ZYSQ.h"
#include "outside/CardReading.h"
#include "support/ScriptedMessageBoxes.h"
#include "widgets/InputControls.h"
#include "widgets/InputEditBDE.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace reqtest;

namespace {

constexpr int HeartWard = 901;    // 心内病区: beds of 内科
constexpr int SurgeryWard = 902;  // 外科病区: beds of 外科
// The patient numbers from here on are repeated as literals in the inserts of SetUpTestSuite and
// in several queries; change them together.
constexpr qint64 Outpatient = 7001;  // 王门诊: registered today
constexpr qint64 InHospital = 7002;  // 李在院
constexpr qint64 Unregistered = 7003;
constexpr qint64 CardHolder = 7004;  // card, registered by the doctor (LBBH00 1)
constexpr qint64 DeskCardHolder = 7005;  // card, registered at the desk (LBBH00 0)

// Fixture for the admission windows. Wards, beds, patients, registrations and cards are inserted
// once for the suite, while requests and rule switches are reset for each test. The tests press
// keys and buttons in the open window, queue the answers to its message boxes beforehand, and then
// compare both the screen and the rows in YS_BRZYSQ.
class AdmissionRequests : public RequestWindowsDb {
protected:
    static void SetUpTestSuite()
    {
        RequestWindowsDb::SetUpTestSuite();
        DbSession& a = admin();
        // Ward 901 stands for the whole batch: if it is there, none of the inserts below run, so a
        // database that has been used before gets no duplicates. A row added below therefore
        // doesn't reach a database that already has the ward.
        if (a.scalar("SELECT count(*) FROM BM_BMBM00 WHERE BMBH00 = 901").toInt() > 0)
            return;
        // Ward 903 differs from the others in FLAG00 '0' and is the one the ward box must leave
        // out.
        a.exec("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BMXZ00, FLAG00) VALUES (901, '心内病区', '9', '1'), "
               "(902, '外科病区', '9', '1'), (903, '停用病区', '9', '0')");
        // Bed 02 has CWXZ00 '1', which makes it the extra bed that a parameter can hide; bed 03
        // has CWZT00 '1', so it is taken and not listed as free.
        a.exec("INSERT INTO BQ_CWXX00 (BQH000, CH0000, KSH000, CWDJMC, CWSF00, ZYYSXM, ZZYSXM, ZRYSXM, ZRHSXM, "
               "CWXZ00, CWZT00) VALUES "
               "(901, '01', 101, '一等', '30', '赵住院', '钱主治', '孙主任', '周护士', '0', '0'), "
               "(901, '02', 101, '加床', '15', '赵住院', '钱主治', '孙主任', '周护士', '1', '0'), "
               "(901, '03', 101, '一等', '30', '赵住院', '钱主治', '孙主任', '周护士', '0', '1'), "
               "(902, '11', 102, '二等', '20', '吴住院', '郑主治', '王主任', '冯护士', '0', '0')");
        a.exec("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, ZYZT00) VALUES (7001, 'ZY001', '王门诊', '0'), "
               "(7002, 'ZY002', '李在院', '1'), (7003, 'ZY003', '陈无号', '0'), (7004, 'ZY004', '刘持卡', '0'), "
               "(7005, 'ZY005', '杨窗口', '0')");
        // The registration date comes from the database clock at insert time, so the registrations
        // count as today's. Patient 7003 gets no row, which is what makes him the one without a
        // registration.
        a.exec("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, LBBH00, THBZ00, GHRQ00, GHSJ00, GHKS00, GHYXTS) "
               "SELECT v.id, v.no, v.brid, v.lb, '1', to_char(localtimestamp, 'YYYYMMDD'), '08:00:00', 101, 1 "
               "FROM (VALUES (97001, '970001', 7001, '1'), (97004, '970004', 7004, '1'), (97005, '970005', 7005, '0')) "
               "v(id, no, brid, lb)");
        // Patients 7004 and 7005 both hold a card; what separates them in the card rule is LBBH00
        // of their registrations above.
        a.exec("INSERT INTO IC_YHXX00 (ICKH00, KMH000, KLDH00, BRID00, ZT0000) VALUES ('C7004', '7004', 'CK', 7004, "
               "'1'), ('C7005', '7005', 'CK', 7005, '1')");
        a.exec("INSERT INTO XT_ICD900 (ICD900, JBMC00, PYSM00, WBSM00, SFYX00) VALUES ('I10.X01', '原发性高血压', "
               "'yfxgxy', 'drxyy', '1') ON CONFLICT DO NOTHING");
    }
    void SetUp() override
    {
        RequestWindowsDb::SetUp();
        // The requests of an earlier test stay in the table, and one left over would raise the
        // questions about a shared bed or a repeated request.
        admin().exec("DELETE FROM YS_BRZYSQ");
        // WsParams is global, so each test starts from the same values: card rule on, the other
        // switch off.
        WsParams.YS_ZYSQSFXYDK = true;
        WsParams.YS_ZYSQZDSFBT = false;
    }
    void TearDown() override
    {
        closeWindows();
        // The pattern covers the parameters the tests set with the prefix YS_ZYSQ; the
        // registration rule is named separately because its name starts differently.
        admin().exec("DELETE FROM XT_XTCS00 WHERE NAME00 LIKE 'YS_ZYSQ%' OR NAME00 = 'YS_MYGHHSFRYSQ'");
        // Deleting the rows is not enough: the parameter object and the cached settings hold
        // values read earlier, so both are reset too.
        SysParameter.reset();
        LoadCachedSettings(nullptr);
        WsParams.YS_ZYSQSFXYDK = true;
        WsParams.YS_ZYSQZDSFBT = false;
        RequestWindowsDb::TearDown();
    }
    void setParameter(const char* name, const char* value)
    {
        // Delete and insert together replace the value, whether or not the parameter was there
        // before.
        admin().exec({"DELETE FROM XT_XTCS00 WHERE NAME00 = ?", {QString::fromLatin1(name)}});
        admin().exec({"INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES (?, ?, '999')",
                     {QString::fromLatin1(name), QString::fromLatin1(value)}});
        // Built after the row is written, then used to reload the cached settings. A window or
        // rule that reads its settings after this call sees the new value.
        SysParameter = std::make_unique<Tparameter>(admin(), QStringLiteral("8"));
        LoadCachedSettings(SysParameter.get());
    }
    TfrmYS_ZYSQ* openRequests()
    {
        return RequestWindowsDb::open<TfrmYS_ZYSQ>(QStringLiteral("frmYS_ZYSQ"));
    }
    // Puts a request that is not yet received (JSBZ00 '0') into the table behind the window's
    // back, for ward 901 and department 101. The diagnosis has no code, and an empty bed is stored
    // as NULL, not as an empty string.
    void pending(qint64 patient, int doctor, const QString& bed, const QString& id)
    {
        admin().exec({"INSERT INTO YS_BRZYSQ (ZYSQID, BRID00, SQKS00, YSGZH0, SQRQ00, SQSJ00, JSBZ00, BQH000, KSH000, "
                     "CH0000, ZDMC00) VALUES (?, ?, 101, ?, to_char(localtimestamp, 'YYYYMMDD'), '07:00:00', '0', 901, "
                     "101, ?, '胸痛')",
                     {id, patient, doctor, bed.isEmpty() ? QVariant() : QVariant(bed)}});
    }
    // Sends the key to whatever widget has the focus, so a test also proves that the focus moved
    // where the doctor expects it. Some widget must have the focus when this is called.
    static void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), k, m);
        QCoreApplication::processEvents();
    }
    static void type(const QString& text)
    {
        QTest::keyClicks(QApplication::focusWidget(), text);
        QCoreApplication::processEvents();
    }
    // Picks the first row the lookup edit finds for Typed, as the user does.
    static void pick(TInputEditBDE* edit, const QString& typed)
    {
        edit->setFocus();
        // The first character goes to the edit and opens its hint window; the rest goes to the
        // search box there. For "I10" the edit gets "I" and the search box "10". The text must not
        // be empty and must start with a Latin-1 character.
        QTest::keyClick(edit, typed.at(0).toLatin1());
        QCoreApplication::processEvents();
        TfrmdisplayinputBDE* hint = edit->hintWindow();
        // A failed ASSERT only leaves this helper, not the test, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(hint->isVisible()) << qPrintable(typed);
        QTest::keyClicks(hint->SearchEdit(), typed.mid(1));
        ASSERT_GE(hint->rowCount(), 1) << qPrintable(typed);
        QTest::keyClick(hint->SearchEdit(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // Starts a request and names the patient by record number, ending in the ward box.
    void startFor(TfrmYS_ZYSQ* w, const QString& recordNo)
    {
        QTest::mouseClick(Find<QToolButton>(w, "tbApply"), Qt::LeftButton);
        // The typing below goes to the focused widget, so this first makes sure that the apply
        // button has moved the focus to the record number.
        ASSERT_EQ(QApplication::focusWidget(), Find<QLineEdit>(w, "edtRecordNo"));
        type(recordNo);
        // Return has the patient checked. If he is accepted the focus moves on to the ward box; if
        // he is refused a warning appears, so callers must be ready for either.
        key(Qt::Key_Return);
    }
    QString row(const QString& fields, const QString& where = QStringLiteral("true"))
    {
        // concat_ws leaves out NULL columns together with their separator. A column that may be
        // NULL needs a coalesce in Fields, or the values after it move up one place.
        return committed("SELECT concat_ws('|', " + fields + ") FROM YS_BRZYSQ WHERE " + where);
    }

    // Answers are queued before the click that raises the question, because the box is answered
    // while the click is still being handled. They are used up in the order they were queued.
    ScriptedMessageBoxes boxes;
};

TEST_F(AdmissionRequests, TheDoctorRequestsAWardBedAndAPickedDiagnosisByKeysAlone)
{
    auto* w = openRequests();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(s(Find<QLabel>(w, "lblMode")->text()), "浏览");
    EXPECT_EQ(s(Find<QLabel>(w, "lblCount")->text()), "记录数:0");
    EXPECT_TRUE(Find<QLineEdit>(w, "edtRecordNo")->isReadOnly());
    EXPECT_FALSE(Find<TExpandComboBox>(w, "cbWard")->isEnabled());

    startFor(w, "ZY001");
    EXPECT_EQ(s(Find<QLabel>(w, "lblMode")->text()), "申请");
    ASSERT_EQ(QApplication::focusWidget(), Find<TExpandComboBox>(w, "cbWard"));
    // Wards of the hospital only; a closed ward is not offered.
    EXPECT_EQ(Find<TExpandComboBox>(w, "cbWard")->count(), 2);
    // Space leaves the first entry chosen. If it also opened the list, that popup is closed so
    // that the following Return reaches the box itself.
    key(Qt::Key_Space);
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    EXPECT_EQ(s(Find<TExpandComboBox>(w, "cbWard")->currentText()), "901  心内病区");
    key(Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), Find<TExpandComboBox>(w, "cbDepartment"));
    key(Qt::Key_Space);
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    EXPECT_EQ(s(Find<TExpandComboBox>(w, "cbDepartment")->currentText()), "101  内科");
    key(Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), Find<TInputEditBDE>(w, "edtBed"));
    ASSERT_NO_FATAL_FAILURE(pick(Find<TInputEditBDE>(w, "edtBed"), "01"));
    ASSERT_NO_FATAL_FAILURE(pick(Find<TInputEditBDE>(w, "edtDiagnosis"), "I10"));
    EXPECT_EQ(s(Find<TInputEditBDE>(w, "edtDiagnosis")->text()), "原发性高血压");
    QTest::mouseClick(Find<QToolButton>(w, "tbConfirm"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.pending(), 0u);

    // The row must hold the numbers behind what was shown: doctor 1001 as the requester, ward 901,
    // department 101, and the code I10.X01 that came with the picked diagnosis.
    EXPECT_EQ(s(row("BRID00, SQKS00, YSGZH0, JSBZ00, BQH000, KSH000, CH0000, ZDMC00, ZDM000")),
              "7001|101|1001|0|901|101|01|原发性高血压|I10.X01");
    EXPECT_EQ(s(row("SQRQ00")), s(today()));
    EXPECT_EQ(s(Find<QLabel>(w, "lblMode")->text()), "浏览");
    EXPECT_EQ(s(Find<QLabel>(w, "lblCount")->text()), "记录数:1");
    auto* m = w->List();
    // The ward's name, the bed's class and the nurse are not columns of the request's insert; the
    // list has to bring them in from the ward and bed tables.
    EXPECT_EQ(s(m->text(0, "BRXM00") + "|" + m->text(0, "BQMC00") + "|" + m->text(0, "CWDJMC") + "|" +
                m->text(0, "ZRHSXM")),
              "王门诊|心内病区|一等|周护士");
    // data() gives the display text, so the stored '0' must appear as words in the grid.
    EXPECT_EQ(s(m->index(0, m->columnOf("JSBZ00")).data().toString()), "未接收");
}

// One call of CheckAdmissionPatient: the patient, the two rules in force, how he was named, and
// the expected warning. With an empty warning the returned patient number is compared too.
struct PatientCase {
    const char* name;
    qint64 patient;
    const char* registrationRule;  // YS_MYGHHSFRYSQ
    bool cardRule;                 // YS_ZYSQSFXYDK
    bool applying;
    bool byCard;
    const char* warning;           // empty: accepted
};

TEST_F(AdmissionRequests, WhoMayBeRequestedFollowsTheStayTheRegistrationAndTheCardRules)
{
    // Cases differ in one condition at a time. The missing registration is refused under "N" and
    // accepted under "Y". The card warning needs all of these together: the rule on, a new
    // request, a typed number and LBBH00 '1'. Patient 7004 is refused once and passes when the
    // card is read, the rule is off or a request is being modified; 7005 passes although he has a
    // card.
    const PatientCase cases[] = {
        {"registered outpatient", Outpatient, "N", true, true, false, ""},
        {"in hospital", InHospital, "Y", false, true, false, "该病人是在院病人，不需要申请！"},
        {"without registration", Unregistered, "N", false, true, false, "该病人没有有效挂号,无法申请！"},
        {"without registration, rule off", Unregistered, "Y", false, true, false, ""},
        {"card holder typed", CardHolder, "N", true, true, false, "持卡病人，请选择读卡操作！"},
        {"card holder read from the card", CardHolder, "N", true, true, true, ""},
        {"card holder typed, rule off", CardHolder, "N", false, true, false, ""},
        {"card holder typed while modifying", CardHolder, "N", true, false, false, ""},
        {"card holder registered at the desk", DeskCardHolder, "N", true, true, false, ""},
    };
    for (const PatientCase& c : cases) {
        setParameter("YS_MYGHHSFRYSQ", c.registrationRule);
        // Set after setParameter, which reloads the cached settings, so that this value is the one
        // in force when AdmissionRules::Current() is read below.
        WsParams.YS_ZYSQSFXYDK = c.cardRule;
        const QString recordNo = committed("SELECT BRBLH0 FROM BM_BRXXB0 WHERE BRID00 = ?", {c.patient});
        const AdmissionPatient p = CheckAdmissionPatient(frmDB->DBHis, recordNo, c.applying, c.byCard,
                                                          AdmissionRules::Current(), &PatientHasCard);
        EXPECT_EQ(s(p.Warning), c.warning) << c.name;
        if (p.ok()) {
            EXPECT_EQ(p.PatientId, c.patient) << c.name;
        }
    }
    // An unknown record number is refused before any card is looked up, so no card check has to be
    // supplied.
    EXPECT_EQ(s(CheckAdmissionPatient(frmDB->DBHis, "NOSUCH", true, false, AdmissionRules::Current(), nullptr).Warning),
              "该病历号病人不存在！");
}

TEST_F(AdmissionRequests, ARefusedPatientIsClearedAndACardHolderTypedInEndsTheRequest)
{
    auto* w = openRequests();
    startFor(w, "ZY002");
    boxes.expectOne(IMessageBoxes::Warning, "该病人是在院病人，不需要申请！");
    EXPECT_EQ(s(Find<QLineEdit>(w, "edtRecordNo")->text()), "");
    EXPECT_EQ(QApplication::focusWidget(), Find<QLineEdit>(w, "edtRecordNo"));
    // This refusal only empties the field: the request goes on and the focus stays, so the next
    // number can be typed at once, as the following lines do.
    EXPECT_EQ(w->CurrentMode(), TfrmYS_ZYSQ::Applying);

    type("ZY004");
    key(Qt::Key_Return);
    boxes.expectOne(IMessageBoxes::Warning, "持卡病人，请选择读卡操作！");
    // The card warning goes further than the one before and ends the request, since the doctor has
    // to start again with the card.
    EXPECT_EQ(w->CurrentMode(), TfrmYS_ZYSQ::Browse);

    // Read from the card, the same patient goes through and the focus waits in the ward box.
    w->SetCardReader([](QString& id) {
        // The reader hands over the patient number 7004, not the record number; the window has to
        // find ZY004 itself.
        id = QString::number(CardHolder);
        return true;
    });
    QTest::mouseClick(Find<QToolButton>(w, "tbReadCard"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(s(Find<QLineEdit>(w, "edtRecordNo")->text()), "ZY004");
    // Reading the card started a new request by itself: the window was back in browsing and the
    // apply button was not pressed again.
    EXPECT_EQ(w->CurrentMode(), TfrmYS_ZYSQ::Applying);
    EXPECT_EQ(QApplication::focusWidget(), Find<TExpandComboBox>(w, "cbWard"));

    // A registration number names the patient too; an unknown one is refused and cleared.
    QTest::mouseClick(Find<QToolButton>(w, "tbCancel"), Qt::LeftButton);
    // An empty record number is used only to bring the window into applying before the
    // registration number is tried.
    startFor(w, "");
    Find<QLineEdit>(w, "edtRegistrationNo")->setFocus();
    type("999999");
    key(Qt::Key_Return);
    boxes.expectOne(IMessageBoxes::Warning, "该挂号不存在或已失效！");
    EXPECT_EQ(s(Find<QLineEdit>(w, "edtRegistrationNo")->text()), "");
    type("970001");
    key(Qt::Key_Return);
    EXPECT_EQ(boxes.pending(), 0u);
    // Registration 970001 belongs to patient 7001, so his record number is filled in from it.
    EXPECT_EQ(s(Find<QLineEdit>(w, "edtRecordNo")->text()), "ZY001");
}

TEST_F(AdmissionRequests, ConfirmingChecksTheFieldsAndAsksBeforeReplacingOrSharingABed)
{
    // Each of these two rows causes one question later: the first is the patient's own earlier
    // request, without a bed, and the second is another patient's request for bed 01.
    pending(Outpatient, 1002, "", "900001");
    pending(Unregistered, 1002, "01", "900002");
    setParameter("YS_ZYSQKSBNWK", "Y");
    auto* w = openRequests();
    QTest::mouseClick(Find<QToolButton>(w, "tbApply"), Qt::LeftButton);
    // The checks stop at the first missing field, so each press of confirm shows one box: first
    // the record number, then the ward, then the department.
    QTest::mouseClick(Find<QToolButton>(w, "tbConfirm"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, "病历号不能为空！");
    Find<QLineEdit>(w, "edtRecordNo")->setFocus();
    // No Return follows: the next message is already about the ward, so confirming has to accept a
    // number that was typed and not yet checked.
    type("ZY001");
    QTest::mouseClick(Find<QToolButton>(w, "tbConfirm"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, "病区不能为空！");
    Find<TExpandComboBox>(w, "cbWard")->setCurrentIndex(0);
    QTest::mouseClick(Find<QToolButton>(w, "tbConfirm"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, "科室不能为空！");
    Find<TExpandComboBox>(w, "cbDepartment")->setFocus();
    QCoreApplication::processEvents();
    Find<TExpandComboBox>(w, "cbDepartment")->setCurrentIndex(0);
    ASSERT_NO_FATAL_FAILURE(pick(Find<TInputEditBDE>(w, "edtBed"), "01"));
    Find<TInputEditBDE>(w, "edtDiagnosis")->setFocus();
    Find<TInputEditBDE>(w, "edtDiagnosis")->setText(QStringLiteral("胸闷待查"));  // as an input method leaves it

    // Bed 01 is already asked for: No goes back to the bed and writes nothing.
    boxes.answer(IMessageBoxes::No);
    QTest::mouseClick(Find<QToolButton>(w, "tbConfirm"), Qt::LeftButton);
    auto asked = boxes.expectOne(IMessageBoxes::Question, "该空床已被他人申请，是否继续?");
    EXPECT_EQ(s(asked.caption), "询问");
    // Still the two rows inserted at the start.
    EXPECT_EQ(count("SELECT count(*) FROM YS_BRZYSQ"), 2);

    // The patient's own pending request: No writes nothing, Yes leaves only the new one.
    boxes.answer(IMessageBoxes::Yes);
    // The bed is asked about first and the patient's earlier request second, so the Yes lets the
    // first question pass and the No stops at the second.
    boxes.answer(IMessageBoxes::No);
    QTest::mouseClick(Find<QToolButton>(w, "tbConfirm"), Qt::LeftButton);
    auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u);
    // The question names the doctor and department of the earlier request, here doctor 1002, and
    // not those of the doctor now confirming.
    EXPECT_EQ(s(shown[1].text), "病人 王门诊 已经有 李芳 医生的 内科 住院申请记录，请问是否覆盖重新申请？");
    EXPECT_EQ(s(shown[1].caption), "提示");
    EXPECT_EQ(s(row("ZYSQID", "BRID00 = 7001")), "900001");
    EXPECT_EQ(w->CurrentMode(), TfrmYS_ZYSQ::Applying);

    boxes.answer(IMessageBoxes::Yes);
    boxes.answer(IMessageBoxes::Yes);
    QTest::mouseClick(Find<QToolButton>(w, "tbConfirm"), Qt::LeftButton);
    EXPECT_EQ(boxes.take().size(), 2u);
    // The earlier request 900001 was replaced, not joined by a second one.
    EXPECT_EQ(count("SELECT count(*) FROM YS_BRZYSQ WHERE BRID00 = 7001"), 1);
    // Typed without a pick: the diagnosis is kept without a code.
    EXPECT_EQ(s(row("YSGZH0, CH0000, ZDMC00, coalesce(ZDM000, '-')", "BRID00 = 7001")), "1001|01|胸闷待查|-");
    // Sharing a bed doesn't touch the other patient's request; only the patient's own is replaced.
    EXPECT_EQ(s(row("ZYSQID", "BRID00 = 7003")), "900002");
}

TEST_F(AdmissionRequests, OnlyRequestsTheWardHasNotReceivedAreChangedOrDeleted)
{
    // Written out in full because pending() stores no diagnosis code, and this test checks that
    // the code survives a change.
    admin().exec("INSERT INTO YS_BRZYSQ (ZYSQID, BRID00, SQKS00, YSGZH0, SQRQ00, SQSJ00, JSBZ00, BQH000, KSH000, "
                 "CH0000, ZDMC00, ZDM000) VALUES ('900010', 7001, 101, 1001, to_char(localtimestamp, 'YYYYMMDD'), "
                 "'07:00:00', '0', 901, 101, '01', '原发性高血压', 'I10.X01')");
    pending(Unregistered, 1002, "", "900011");  // another doctor's: not listed
    auto* w = openRequests();
    EXPECT_EQ(s(Find<QLabel>(w, "lblCount")->text()), "记录数:1");
    QTest::mouseClick(Find<QToolButton>(w, "tbModify"), Qt::LeftButton);
    EXPECT_EQ(w->CurrentMode(), TfrmYS_ZYSQ::Modifying);
    EXPECT_EQ(s(Find<QLineEdit>(w, "edtRecordNo")->text()), "ZY001");
    EXPECT_EQ(s(Find<TExpandComboBox>(w, "cbDepartment")->currentText()), "101  内科");
    EXPECT_EQ(s(Find<TInputEditBDE>(w, "edtBed")->text()), "01");
    // The bed is the request's own: modifying does not ask about it. The unchanged
    // diagnosis keeps its code; the bed is given up.
    Find<TInputEditBDE>(w, "edtBed")->setFocus();
    Find<TInputEditBDE>(w, "edtBed")->clear();
    // Clicking a tool button doesn't move the focus, so it is taken out of the bed box by hand
    // before confirming.
    Find<QLineEdit>(w, "edtRecordNo")->setFocus();
    QTest::mouseClick(Find<QToolButton>(w, "tbConfirm"), Qt::LeftButton);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(s(row("coalesce(CH0000, '-'), ZDMC00, ZDM000, JSBZ00", "ZYSQID = '900010'")), "-|原发性高血压|I10.X01|0");

    // The ward receives it while the doctor has it open: his change and his deletion are refused.
    QTest::mouseClick(Find<QToolButton>(w, "tbModify"), Qt::LeftButton);
    admin().exec("UPDATE YS_BRZYSQ SET JSBZ00 = '1' WHERE ZYSQID = '900010'");
    // Index 1 is the other open ward. The change must reach the database, so that its refusal can
    // be seen in BQH000 staying 901.
    Find<TExpandComboBox>(w, "cbWard")->setCurrentIndex(1);
    QTest::mouseClick(Find<QToolButton>(w, "tbConfirm"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, "更改出错!");
    // After a refused change the window stays in modifying and the doctor's input is kept.
    EXPECT_EQ(w->CurrentMode(), TfrmYS_ZYSQ::Modifying);
    EXPECT_EQ(s(row("BQH000, JSBZ00", "ZYSQID = '900010'")), "901|1");

    // Cancelling raises no question here, so this Yes is still waiting for the deletion question:
    // take() below returns two boxes, of which that question is the first.
    boxes.answer(IMessageBoxes::Yes);
    QTest::mouseClick(Find<QToolButton>(w, "tbCancel"), Qt::LeftButton);
    // The request is opened again and refreshed so that the list shows it as not received, then
    // received behind the list. The deletion therefore has to look at the database and not at the
    // list.
    admin().exec("UPDATE YS_BRZYSQ SET JSBZ00 = '0' WHERE ZYSQID = '900010'");
    QTest::mouseClick(Find<QToolButton>(w, "tbRefresh"), Qt::LeftButton);
    admin().exec("UPDATE YS_BRZYSQ SET JSBZ00 = '1' WHERE ZYSQID = '900010'");
    QTest::mouseClick(Find<QToolButton>(w, "tbDelete"), Qt::LeftButton);
    auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(s(shown[0].text), "真的要删除吗?");
    EXPECT_EQ(s(shown[1].text), "删除出错!");
    EXPECT_EQ(count("SELECT count(*) FROM YS_BRZYSQ WHERE ZYSQID = '900010'"), 1);
    // The row still exists, but the list was reloaded after the refusal and leaves out requests
    // the ward has received.
    EXPECT_EQ(s(Find<QLabel>(w, "lblCount")->text()), "记录数:0");
}

TEST_F(AdmissionRequests, LeavingWhileApplyingAsksAndNoKeepsTheWindowOpen)
{
    auto* w = openRequests();
    QTest::mouseClick(Find<QToolButton>(w, "tbApply"), Qt::LeftButton);
    boxes.answer(IMessageBoxes::No);
    // close() returns false when the window refuses the close event, which is how the No answer
    // shows.
    EXPECT_FALSE(w->close());
    boxes.expectOne(IMessageBoxes::Question, "还未保存,您真的要退出吗？");
    EXPECT_TRUE(w->isVisible());
}

TEST_F(AdmissionRequests, TheEmptyBedQueryListsFreeBedsByWardAndLeavesExtraBedsOutWhereTheHospitalSays)
{
    auto* beds = qobject_cast<TfrmYS_BQCWCX*>(OpenMdiWindow(area, QStringLiteral("frmYS_BQCWCX")));
    ASSERT_NE(beds, nullptr);
    QCoreApplication::processEvents();
    // Reads the grid as "ward/bed" for each row in its shown order, so the comparisons below check
    // the order as well as the content.
    auto shownBeds = [beds] {
        QStringList out;
        for (int r = 0; r < beds->Beds()->rowCount(); ++r)
            out << beds->Beds()->text(r, "BQMC00") + "/" + beds->Beds()->text(r, "CH0000");
        return out.join(' ');
    };
    // Ordered by ward name; the taken bed 03 is not free.
    EXPECT_EQ(s(shownBeds()), "外科病区/11 心内病区/01 心内病区/02");
    // The entry is found by its ward number in Values, not by position. Choosing it runs the query
    // again without the query button.
    Find<TExpandComboBox>(beds, "cbWard")->setCurrentIndex(Find<TExpandComboBox>(beds, "cbWard")->Values.indexOf("901"));
    QCoreApplication::processEvents();
    EXPECT_EQ(s(shownBeds()), "心内病区/01 心内病区/02");

    setParameter("YS_ZYSQSSFKYXZJCCW", "N");
    // A changed parameter has no such effect on an open window: the query has to be run again. Bed
    // 02, the one with CWXZ00 '1', then disappears.
    QTest::mouseClick(Find<QToolButton>(beds, "tbQuery"), Qt::LeftButton);
    EXPECT_EQ(s(shownBeds()), "心内病区/01");
    beds->close();

    // The admission request opens further ones, each its own window.
    auto* w = openRequests();
    int opened = 0;
    // Counts the calls instead of opening windows. OpenMdiWindow would give back the one already
    // open, so two clicks must reach the opener twice.
    w->SetBedQueryOpener([&opened](QWidget*) { ++opened; });
    QTest::mouseClick(Find<QToolButton>(w, "tbBeds"), Qt::LeftButton);
    QTest::mouseClick(Find<QToolButton>(w, "tbBeds"), Qt::LeftButton);
    EXPECT_EQ(opened, 2);
}

}  // namespace
