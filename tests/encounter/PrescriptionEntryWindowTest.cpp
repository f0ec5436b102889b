// The checks of the western page as a doctor meets them in the encounter window offscreen:
// Enter on a finished line, the over-limit reason picker, a dose above the drug's maximum
// with its password confirmation and reason, the ID number of an abortion-control drug and
// the doctor's antibiotic level at the save.
#include "PrescriptionWindowFixture.h"
#include "common/PageTag.h"
#include "login/Credentials.h"
#include "login/Session.h"
#include "prescription/NoticeWindows.h"
#include "prescription/OverDoseWindows.h"
#include "prescription/PatientDataWindows.h"
#include "support/FindWidget.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>

namespace {

// These tests work the western sheet with keys and clicks, then compare three things: the grid,
// the message boxes and the rows in the database. Handlers for modal dialogs are queued before the
// action that opens them, because that action does not return until the dialog closes. The journal
// member writes the test's own rows, which are removed again by key.
class PrescriptionEntryWindowTest : public PrescriptionWindowFixture {
protected:
    // The own rows are deleted before they are inserted, so leftovers of a run that broke off do
    // not collide with the new ones.
    void SetUp() override
    {
        PrescriptionWindowFixture::SetUp();
        cleanOwnRows();
        // MZFYDW is NULL for this drug, which leaves the unit of the total empty on the line and
        // lets the first test meet the missing-unit check.
        journal.exec(QStringLiteral(
            "insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, YPGG00, LBBH00, JLDW00, MZFYDW, KCDW00, NSBL00, ZDXL00, "
            "CFJB00, M2J000, K2J000, LSJ000, PYSM00) values "
            "(7106, 'T06', '无单位片', '1g*10片', '0', 'g', NULL, '盒', 1, 5, 0, 1, 10, 10, 'wdwp')"));
        journal.exec(QStringLiteral("insert into YF_YPKCXX (YFBMBH, YPNM00, SJKCSL) values (401, 7106, 100)"));
        // DJLTS0 separates the two uses of the reasons: 81 and 82 carry '1' and fill the over-dose
        // window, 83 carries '2' and is found by the over-limit picker.
        journal.exec(QStringLiteral(
            "insert into BM_YPYFSM (YFSMID, YFSMMC, PYSM00, WBSM00, DJLTS0) values "
            "('81', '病情需要', 'bqxy', 'bqxy', '1'), ('82', '已与病人说明', 'yybrsm', 'yybrsm', '1'), "
            "('83', '慢性病长期用药', 'mxbcqyy', 'mxbcqyy', '2')"));
        // The doctor who confirms an over-dose with the login password.
        journal.exec({QStringLiteral("insert into BM_YGBM00 (YGBH00, XKH000, ZWXM00, CZBZ00, YHKL00) values "
                                    "(1091, 'YS1091', '周医生', '1', ?)"),
                     {GetPasswordHash(1091, QStringLiteral("1234"))}});
        // The row for '8' is inserted only if there is none, and the flag remembers this so that
        // TearDown never removes a row that was there before.
        m_ownProgramRow = journal.scalar(QStringLiteral("select count(*) from XT_YYXT00 where XTDM00='8'")).toInt() == 0;
        if (m_ownProgramRow)
            journal.exec(QStringLiteral("insert into XT_YYXT00 (XTDM00, DLFS00, MMXSF0) values ('8', '0', '1')"));
        WsParams.YS_ZJCFSCFMRWZ = RxEntryColumn::Drug;
        WsParams.YS_CFXXB0_DCFXE = 500;
        SessionContext& login = LogInDoctor();
        // This card number belongs to the staff row inserted above, so the confirmation window
        // checks the password against the hash of "1234" stored there.
        login.CurCardNo = QStringLiteral("YS1091");
        login.LoginMode = QStringLiteral("0");
    }
    // The base class finishes first and the rows of this suite go afterwards, the reverse of the
    // order in SetUp.
    void TearDown() override
    {
        PrescriptionWindowFixture::TearDown();
        cleanOwnRows();
        if (m_ownProgramRow)
            journal.exec(QStringLiteral("delete from XT_YYXT00 where XTDM00='8'"));
    }
    // Used by both SetUp and TearDown. It also removes the drug catalogue entry that only the ID
    // number test inserts, so that test needs no cleanup of its own, even when it fails half way.
    void cleanOwnRows()
    {
        for (const char* sql : {"delete from YF_YPKCXX where YPNM00=7106", "delete from BM_YD0000 where YPNM00=7106",
                                "delete from BM_YPYFSM where YFSMID in ('81','82','83')",
                                "delete from BM_YGBM00 where YGBH00=1091",
                                "delete from BM_TYZD00 where ZDMC00='人流控制药品目录'"})
            journal.exec(QString::fromUtf8(sql));
    }

    void open() { openSheet(PageTag::Western); }

    // True only while the row for '8' is one this fixture inserted.
    bool m_ownProgramRow = false;
};

TEST_F(PrescriptionEntryWindowTest, EnterOnAFinishedLineRefusesAMissingCellAndATotalUnderOneCent)
{
    open();
    click(C::TBtnAdd);
    writeLine(0, "wdwp", "1", "5");
    EXPECT_EQ(cell(0, "CFDW00"), "") << "the dictionary gives the drug no unit";
    // Enter on the total, column 9, runs the check of the whole line. The missing unit moves the
    // selection to column 10 and holds back the next line.
    enterAt(0, 9);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("药品总量单位不能为空!"));
    EXPECT_EQ(western->Lines().rowCount(), 1) << "no next line";
    EXPECT_EQ(column(), 10) << "the empty cell is selected";

    // Another drug on the line, and a total typed as 0.
    pick(0, 1, QStringLiteral("amx"), Find<TInputEditBDE>(western, "IptEdtXyyp"));
    ASSERT_EQ(s(cell(0, "YPMC00")), "阿莫西林胶囊");
    // Typing the cell is enough to run the check here; no separate Enter is sent. The zero is
    // refused and the selection stays on column 9 for another try.
    typeCell(0, 9, QStringLiteral("0"));
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("该药品总用量不正确！"));
    EXPECT_EQ(western->Lines().rowCount(), 1);
    EXPECT_EQ(column(), 9);

    typeCell(0, 9, QStringLiteral("24"));
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(western->Lines().rowCount(), 2) << "a sane line starts the next one";
    // The new line starts in the drug column, the one SetUp chose through YS_ZJCFSCFMRWZ.
    EXPECT_EQ(column(), 1);
}

TEST_F(PrescriptionEntryWindowTest, ALongDurationUnderSWantsItsReasonBeforeTheLineIsDone)
{
    // The rule asks for a reason above 7 days, and the line below is written for 8, the first
    // number of days that needs one.
    WsParams.YS_XZCXSJ = WesternDurationRule::ReasonOver7;
    open();
    click(C::TBtnAdd);
    writeLine(0, "amx", "0.5", "8");
    // The line is otherwise complete, so the missing reason alone sends the selection to column 18
    // and keeps the second line from appearing.
    enterAt(0, 9);
    EXPECT_EQ(boxes.pending(), 0u) << "no word, only the place";
    EXPECT_EQ(column(), 18);
    EXPECT_EQ(western->Lines().rowCount(), 1);

    // A blank opens the over-limit reasons; the code chooses one.
    DictGrid* grid = Find<DictGrid>(western, "DBgEhXYCF");
    QTest::keyClick(grid, Qt::Key_Space);
    // The pending events are handled first, so that the picker has had its chance to appear before
    // its visibility is checked.
    QCoreApplication::processEvents();
    ASSERT_TRUE(Find<TInputEditBDE>(western, "IptEdtXYCQLY")->isVisible());
    TfrmdisplayinputBDE* hint = Find<TInputEditBDE>(western, "IptEdtXYCQLY")->hintWindow();
    // Typing the code narrows the list to a single row, which Return then takes. The row count is
    // asserted first because Return on a longer list might choose another reason.
    QTest::keyClicks(hint->SearchEdit(), QStringLiteral("83"));
    QCoreApplication::processEvents();
    ASSERT_EQ(hint->rowCount(), 1);
    QTest::keyClick(hint->SearchEdit(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(s(cell(0, "CQLY00")), "慢性病长期用药");
    EXPECT_EQ(column(), 18);
    // The same Enter that was held back before now completes the line, because the reason is
    // filled in.
    enterAt(0, 18);
    EXPECT_EQ(western->Lines().rowCount(), 2);
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(PrescriptionEntryWindowTest, AnOverDoseIsConfirmedWithTheLoginPasswordAndItsReasonIsStored)
{
    // Under this setting an excessive dose is not simply refused: it needs first the password and
    // then a reason, and failing at either one empties the dose.
    WsParams.YS_CDJLSFTCZF = YesNoM::M;
    open();
    click(C::TBtnAdd);
    pick(0, 1, QStringLiteral("amx"), Find<TInputEditBDE>(western, "IptEdtXyyp"));
    pick(0, 5, QStringLiteral("kf"), Find<TInputEditBDE>(western, "IptEdtXyyf"));
    pick(0, 6, QStringLiteral("mrsc"), Find<TInputEditBDE>(western, "IptEdtXypc"));
    // The days are entered before the dose, so the dose is the last value missing when the limit
    // check runs.
    typeCell(0, 7, QStringLiteral("5"));

    // A wrong password: told, tried again; cancelled, the dose is taken back.
    dialogs.expect(QStringLiteral("TfrmYS_CDJLQR"), [this](QWidget* d) {
        auto* frm = static_cast<TfrmYS_CDJLQR*>(d);
        EXPECT_EQ(s(frm->windowTitle()), "超大剂量确认");
        EXPECT_EQ(s(Find<QLineEdit>(frm, "edtUser")->text()), "YS1091") << "the logged-in doctor";
        EXPECT_FALSE(Find<QLineEdit>(frm, "edtUser")->isEnabled());
        EXPECT_EQ(Find<QLineEdit>(frm, "edtPasswd")->echoMode(), QLineEdit::Password);
        QTest::keyClicks(Find<QLineEdit>(frm, "edtPasswd"), QStringLiteral("4321"));
        QTest::mouseClick(Find<QPushButton>(frm, "btnOK"), Qt::LeftButton);
        // A result of 0 means the dialog has not been closed: the wrong password is reported and
        // the window waits for another one. The exit button then ends it without confirmation.
        EXPECT_EQ(frm->result(), 0) << "still open";
        QTest::mouseClick(Find<QPushButton>(frm, "btnExit"), Qt::LeftButton);
        return frm->result();
    });
    // The dose of 2 is above the drug's maximum of 1. The notice, the password window and the
    // error all happen inside this call.
    typeCell(0, 3, QStringLiteral("2"));
    {
        const auto shown = boxes.take();
        // Two boxes are expected in this order: the notice about the limit, then the complaint
        // about the password.
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(s(shown[0].text), "该药品每次剂量超过最大限量：1");
        EXPECT_EQ(shown[1].kind, IMessageBoxes::Error);
        EXPECT_EQ(s(shown[1].text), "密码错误!");
    }
    EXPECT_EQ(cell(0, "CSL000"), "");
    EXPECT_EQ(cell(0, "YPZSL0"), "") << "the total of the dose taken back goes too";
    // The refused dose also took the total with it, so the save stops at the total and writes no
    // header. The flag keeps the value 2 of a new prescription.
    click(C::TBtnSave);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("该药品总用量不正确"));
    EXPECT_EQ(one("select count(*) from YS_CFXXB0 where GHID00=?", {SaveGhid}), "0") << "nothing is saved";
    EXPECT_EQ(visit().EditFlagWestern, 2);

    // The right password, then the reason: it joins the instruction and is stored.
    dialogs.expect(QStringLiteral("TfrmYS_CDJLQR"), [](QWidget* d) {
        auto* frm = static_cast<TfrmYS_CDJLQR*>(d);
        QTest::keyClicks(Find<QLineEdit>(frm, "edtPasswd"), QStringLiteral("1234"));
        QTest::keyClick(Find<QLineEdit>(frm, "edtPasswd"), Qt::Key_Return);
        // The first Return only moves the focus to the button; a second one, sent to the button,
        // confirms. The result is checked in between to tell the two steps apart.
        EXPECT_EQ(frm->focusWidget(), Find<QPushButton>(frm, "btnOK")) << "Enter goes on to the button";
        EXPECT_EQ(frm->result(), 0) << "and does not press it";
        QTest::keyClick(Find<QPushButton>(frm, "btnOK"), Qt::Key_Return);
        return frm->result();
    });
    dialogs.expect(QStringLiteral("TFrmYS_CDJLYY"), [](QWidget* d) {
        auto* frm = static_cast<TFrmYS_CDJLYY*>(d);
        EXPECT_EQ(s(frm->windowTitle()), "超大剂量原因");
        // The list offers 81 and 82 but not 83, so index 1 is the reason expected in the cell
        // below.
        EXPECT_EQ(Find<QComboBox>(frm, "EComboTSBZ")->count(), 2) << "the over-dose reasons only";
        Find<QComboBox>(frm, "EComboTSBZ")->setCurrentIndex(1);
        QTest::mouseClick(Find<QPushButton>(frm, "BitBtn1"), Qt::LeftButton);
        return frm->result();
    });
    typeCell(0, 3, QStringLiteral("2"));
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("该药品每次剂量超过最大限量：1"));
    EXPECT_EQ(cell(0, "CSL000"), "2");
    EXPECT_EQ(s(cell(0, "YYZF00")), "已与病人说明");
    // Once confirmed, the dose stays and the total is worked out again, where the refused attempt
    // had left both cells empty.
    EXPECT_EQ(cell(0, "YPZSL0"), "120");
    click(C::TBtnSave);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(visit().EditFlagWestern, 0);
    // The cast to float8 drops trailing zeros, so the stored dose reads as "2" whatever scale the
    // column has.
    EXPECT_EQ(s(one("select CSL000::float8||'/'||YYZF00 from YS_CFMX00 m join YS_CFXXB0 h on h.CFLSH0=m.CFLSH0 "
                    "where h.GHID00=?",
                    {SaveGhid})),
              "2/已与病人说明");
    // The reason must reach the pharmacy's copy of the line as well as the doctor's.
    EXPECT_EQ(s(one("select YFSMMC from YF_MZCFMX m join YF_MZCF00 h on h.CFLSH0=m.CFLSH0 where h.GHID00=?",
                    {SaveGhid})),
              "已与病人说明");

    // Cancel in the reason window takes the dose back as well.
    click(C::TBtnEdit);
    // The stored prescription is reopened for a dose of 3. This time the password is right and
    // only the reason window is cancelled, which is enough to empty the dose.
    dialogs.expect(QStringLiteral("TfrmYS_CDJLQR"), [](QWidget* d) {
        auto* frm = static_cast<TfrmYS_CDJLQR*>(d);
        QTest::keyClicks(Find<QLineEdit>(frm, "edtPasswd"), QStringLiteral("1234"));
        QTest::mouseClick(Find<QPushButton>(frm, "btnOK"), Qt::LeftButton);
        return frm->result();
    });
    dialogs.expect(QStringLiteral("TFrmYS_CDJLYY"), [](QWidget* d) {
        auto* frm = static_cast<TFrmYS_CDJLYY*>(d);
        QTest::mouseClick(Find<QPushButton>(frm, "BitBtCanel"), Qt::LeftButton);
        return frm->result();
    });
    typeCell(0, 3, QStringLiteral("3"));
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("该药品每次剂量超过最大限量：1"));
    EXPECT_EQ(cell(0, "CSL000"), "");
}

TEST_F(PrescriptionEntryWindowTest, AnAbortionControlDrugAsksTheIdNumberAndStoresIt)
{
    // The entry points to the drug through DJ0000, here 7101, and is written before the sheet is
    // opened.
    journal.exec(QStringLiteral(
        "insert into BM_TYZD00 (ZDMC00, BH0000, MC0000, DJ0000) values ('人流控制药品目录', '1', '阿莫西林', 7101)"));
    open();
    click(C::TBtnAdd);
    writeLine(0, "amx", "0.5", "5");

    // Left without a number: the save is refused and nothing is written.
    dialogs.expect(QStringLiteral("TFrmYS_BRSFZSR"), [](QWidget* d) {
        auto* frm = static_cast<TFrmYS_BRSFZSR*>(d);
        EXPECT_EQ(s(frm->windowTitle()), "病人身份证信息");
        EXPECT_EQ(s(Find<QLineEdit>(frm, "EditBRXM")->text()), "王小明");
        EXPECT_TRUE(Find<QLineEdit>(frm, "EditBRXM")->isReadOnly());
        // A number is already filled in, yet leaving through the exit button counts as having
        // given none.
        EXPECT_EQ(s(Find<QLineEdit>(frm, "EditBRZJBH")->text()), "110101198001010011");
        QTest::mouseClick(Find<QPushButton>(frm, "BtnExit"), Qt::LeftButton);
        return frm->result();
    });
    click(C::TBtnSave);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("特殊人流药品没有输入身份证，不能保存！"));
    EXPECT_EQ(one("select count(*) from YS_CFXXB0 where GHID00=?", {SaveGhid}), "0");
    // After the refusal the sheet is still a new, unsaved prescription with its line intact, so
    // the doctor can simply save again.
    EXPECT_EQ(visit().EditFlagWestern, 2);
    EXPECT_EQ(western->Lines().rowCount(), 1);

    // A number of 16 characters is refused in the window; one with blanks is taken without them.
    dialogs.expect(QStringLiteral("TFrmYS_BRSFZSR"), [this](QWidget* d) {
        auto* frm = static_cast<TFrmYS_BRSFZSR*>(d);
        Find<QLineEdit>(frm, "EditBRZJBH")->clear();
        QTest::keyClicks(Find<QLineEdit>(frm, "EditBRZJBH"), QStringLiteral("1101011990030700"));
        QTest::mouseClick(Find<QPushButton>(frm, "BtnOK"), Qt::LeftButton);
        // The box is checked inside the handler because the window is still open at this point.
        // The test goes on to correct the number in the same window.
        boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("请输入正确的身份证号!"));
        EXPECT_EQ(frm->result(), 0) << "the window stays";
        Find<QLineEdit>(frm, "EditBRZJBH")->clear();
        // The text has two blanks; without them 6, 8 and 4 characters make the 18 that are stored.
        QTest::keyClicks(Find<QLineEdit>(frm, "EditBRZJBH"), QStringLiteral("110101 19900307 002X"));
        QTest::keyClick(Find<QLineEdit>(frm, "EditBRZJBH"), Qt::Key_Return);
        QTest::keyClick(Find<QPushButton>(frm, "BtnOK"), Qt::Key_Return);
        return frm->result();
    });
    click(C::TBtnSave);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(visit().EditFlagWestern, 0);
    // The accepted number goes to three places: the patient's record, the prescription header and
    // the patient data the open visit holds in memory.
    EXPECT_EQ(s(one("select BRZJBH from BM_BRXXB0 where BRID00=?", {SavePatient})), "11010119900307002X");
    EXPECT_EQ(s(one("select BRZJBH from YS_CFXXB0 where GHID00=?", {SaveGhid})), "11010119900307002X");
    EXPECT_EQ(s(visit().CurBrxx.BRZJBH), "11010119900307002X") << "the visit's patient shows it";
}

TEST_F(PrescriptionEntryWindowTest, AnAntibioticAboveTheDoctorsLevelIsRefusedAtTheSave)
{
    // The drug is given antibiotic level '2'. The first save passes with the doctor's level as it
    // is, the second is refused once that level is '1'.
    journal.exec(QStringLiteral("update BM_YD0000 set KSSJB0='2', CFJB00=0 where YPNM00=7104"));
    open();
    click(C::TBtnAdd);
    writeLine(0, "zyfsx", "0.5", "5");
    click(C::TBtnSave);
    ASSERT_EQ(visit().EditFlagWestern, 0) << "written while the doctor held the right";
    // The number is noted now, so the stored line can be looked up after the later save has been
    // refused.
    const QString number = Find<QLineEdit>(western, "EditXYCFH")->text().trimmed();

    // The hospital lowered the doctor's antibiotic level since.
    window->State().FPrescriberLevels.KSSJB0 = QStringLiteral("1");
    click(C::TBtnEdit);
    // The flag is 1 for changing a stored prescription, where the tests above saw 2 for a new one.
    ASSERT_EQ(visit().EditFlagWestern, 1);
    typeCell(0, 7, QStringLiteral("3"));
    click(C::TBtnSave);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("抗生素权限不足：[左氧氟沙星片]!"));
    EXPECT_EQ(visit().EditFlagWestern, 1) << "the page stays in edit";
    EXPECT_EQ(cell(0, "YYSJ00"), "3") << "with what the doctor typed";
    // The grid holds 3 while the table still holds 5, so the refusal comes before the stored line
    // is touched.
    EXPECT_EQ(one("select YYSJ00 from YS_CFMX00 where CFLSH0=?", {number}), "5") << "the stored line is unchanged";
}

TEST_F(PrescriptionEntryWindowTest, TheObservationBedsOpenFromTheMenuOfTheSheets)
{
    // The whole table is emptied so that the row count in the window depends on these two beds
    // alone.
    journal.exec(QStringLiteral("delete from BM_LGCW00"));
    journal.exec(QStringLiteral("insert into BM_LGCW00 (BQH000, CH0000, CWZT00) values (101, '01', '0'), (101, '02', '1')"));
    open();
    // The command must hang on the tab bar itself, since that is where the user opens the menu of
    // the sheets.
    ASSERT_TRUE(Find<QTabWidget>(window, "PgConCF")->tabBar()->actions().contains(Find<QAction>(window, "N33")));
    EXPECT_EQ(s(Find<QAction>(window, "N33")->text()), "留观床位情况");
    dialogs.expect(QStringLiteral("TFrmYS_LGCWQK"), [](QWidget* d) {
        auto* frm = static_cast<TFrmYS_LGCWQK*>(d);
        EXPECT_EQ(s(frm->windowTitle()), "留观床位情况");
        // Of the two beds only '01', with state '0', is listed; '02' has state '1' and is left
        // out. The first column shows the name behind 101, not the number.
        EXPECT_EQ(Find<QTableWidget>(frm, "DBGridEh1")->rowCount(), 1) << "the empty beds";
        EXPECT_EQ(s(Find<QTableWidget>(frm, "DBGridEh1")->item(0, 0)->text() + u'/' + Find<QTableWidget>(frm, "DBGridEh1")->item(0, 1)->text()), "内科/01");
        return int(QDialog::Rejected);
    });
    Find<QAction>(window, "N33")->trigger();
    EXPECT_EQ(dialogs.pending(), 0u);
    // This table is not covered by cleanOwnRows, so the test empties it itself.
    journal.exec(QStringLiteral("delete from BM_LGCW00"));
}

}  // namespace
