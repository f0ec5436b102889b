// The department's history window and what every window of the family shares: finding a
// patient, the visit list and the other visits, the visit buttons, the date pickers, the
// fee filters and the grid print.
#include "print/TfrmPrintGrid.h"
#include "HistoryWindowFixture.h"
#include "support/FindWidget.h"
#include "print/GridReport.h"
#include "widgets/InputControls.h"
#include "widgets/GridFilter.h"

#include <QListWidget>

#include <QLabel>

using namespace historytest;

namespace {

// Drives the department's window through its widgets and checks what it then shows. A number
// entered or the query button fills the visit list, the row under the cursor loads its patient,
// and the patient brings the list of his other visits. Tests about a parameter set WsParams before
// they call dept(), so the window opens under it. Messages are read from the scripted boxes, and
// dialogs are answered by a modal handler that has to be in place before the click that opens
// them.
class DeptWindowTest : public HistoryWindowTest {
protected:
    // The scope is set in the hook that open() runs between construction and show(), so the window
    // is never on the screen without one.
    TfrmYS_Bscx* dept()
    {
        return open<TfrmYS_Bscx>([](TfrmYS_Bscx* w) { w->SetQueryMode(QString::fromUtf8(kScopeDepartment)); });
    }
};

TEST_F(DeptWindowTest, OpensOnTheSearchTabWithNoPatientAndNoList)
{
    TfrmYS_Bscx* w = dept();
    EXPECT_EQ(Find<QTabWidget>(w, "PgConCF")->currentWidget(), Find<QWidget>(w, "TSGhxx"));
    // A patient number of -1 stands for no patient loaded.
    EXPECT_EQ(s(w->HistoryPatient.BRID00.toString()), "-1");
    // An inactive query means that none was run, which the row count below cannot tell apart from
    // a query that found nothing.
    EXPECT_FALSE(w->QueryGh.Active());
    EXPECT_EQ(Find<TDBGridEh>(w, "DBGridEhGH")->model()->rowCount(), 0);
    EXPECT_TRUE(Find<QCheckBox>(w, "ChkGhh")->isChecked());
    EXPECT_TRUE(Find<QLineEdit>(w, "EditGHH")->isVisible());
    EXPECT_FALSE(Find<QLineEdit>(w, "EditBLH")->isVisible());
    EXPECT_FALSE(Find<QPushButton>(w, "TBtnPrev")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(w, "TBtnLast")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(w, "BtnImport")->isVisible());
    EXPECT_TRUE(Find<QCheckBox>(w, "ChkDqys")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(w, "ChkDqys")->isEnabled()) << "MZYS_BSCX_XZBYS is Y by default";
    EXPECT_FALSE(Find<QLabel>(w, "Label14")->isVisible()) << "no hospital selector without YS_SFFYCXTJ";
    EXPECT_FALSE(Find<QWidget>(w, "PnlFB")->isVisible());
    EXPECT_FALSE(Find<QCheckBox>(w, "chkGLMFH")->isVisible());
    // The registration dates open ticked, which is why a first query lists today's visits; the
    // second pair of pickers opens unticked.
    EXPECT_TRUE(Find<CheckedDatePicker>(w, "DtpQsrq")->checked());
    EXPECT_FALSE(Find<CheckedDatePicker>(w, "DtpFrom")->checked());
    // The object name is also the key under which the chosen columns are stored in XT_ZDYLXS, so
    // renaming the window would lose the saved choices.
    EXPECT_EQ(s(w->objectName()), "frmYS_Bscx");
}

TEST_F(DeptWindowTest, ARegistrationNumberListsThatPatientsVisitsAndAllHisOtherVisits)
{
    TfrmYS_Bscx* w = dept();
    enter(Find<QLineEdit>(w, "EditGHH"), QStringLiteral("720001"));
    EXPECT_EQ(s(w->HistoryPatient.BRID00.toString()), "710001");
    EXPECT_TRUE(plainOf(Find<QTextEdit>(w, "EditBRXX")).startsWith(u("姓名:周一 性别:男")));
    EXPECT_TRUE(plainOf(Find<QTextEdit>(w, "EditBRXX")).contains(u("联系地址：西街2号")));
    // Finding the patient by one number fills the box of the other as well, even though that box
    // is hidden at this moment.
    EXPECT_EQ(s(Find<QLineEdit>(w, "EditBLH")->text()), "0000710001");
    EXPECT_EQ(s(Find<QLineEdit>(w, "EditGHH")->text()), "720001") << "the search box keeps the number";
    // The patient has three visits, but the date condition still stands at today and leaves one.
    // The other-visits list below ignores dates and scope and shows the three.
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEhGH"), "GHH000"), QStringList{"720001"});
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEhHisGh"), "GHH000"), (QStringList{"720005", "720002", "720001"}));
    EXPECT_TRUE(Find<QPushButton>(w, "TBtnPrev")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(w, "TBtnLast")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(w, "BtnPrint1")->isEnabled());
    // The footer under the name counts the listed rows, and the one under the date carries the
    // label of the total.
    EXPECT_EQ(s(footer(Find<TDBGridEh>(w, "DBGridEhGH"), "XM0000")), "1");
    EXPECT_EQ(s(footer(Find<TDBGridEh>(w, "DBGridEhGH"), "JZRQSJ")), "合计");
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEhGH"), "THBZ00"), QStringList{"已诊"});
    // Just the first three titles are compared, so columns further right can change without
    // touching this test.
    EXPECT_EQ(titles(Find<TDBGridEh>(w, "DBGridEhGH")).mid(0, 3), (QStringList{u("接诊日期"), u("病人姓名"), u("联系人")}));
    // No message box was left over, so the search went through without a warning.
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(DeptWindowTest, AnUnknownNumberWarnsAndLeavesNoPatient)
{
    TfrmYS_Bscx* w = dept();
    enter(Find<QLineEdit>(w, "EditGHH"), QStringLiteral("729999"));
    // Checked after Enter has returned: the scripted boxes have answered the warning by then.
    boxes.expectOne(IMessageBoxes::Warning, u("该挂号号不存在！"));
    EXPECT_EQ(s(w->HistoryPatient.BRID00.toString()), "-1");
    EXPECT_FALSE(w->QueryGh.Active());
    // The rejected number stays selected, so the next one typed replaces it.
    EXPECT_EQ(s(Find<QLineEdit>(w, "EditGHH")->selectedText()), "729999");

    // The two boxes exclude each other, and the tick also decides which number edit is visible.
    QTest::mouseClick(Find<QCheckBox>(w, "ChkBLH"), Qt::LeftButton);
    EXPECT_TRUE(Find<QCheckBox>(w, "ChkBLH")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(w, "ChkGhh")->isChecked());
    EXPECT_TRUE(Find<QLineEdit>(w, "EditBLH")->isVisible());
    EXPECT_FALSE(Find<QLineEdit>(w, "EditGHH")->isVisible());
    // The look-up by record number finds nobody for 0, so the window treats it like an unknown
    // number and runs no query.
    enter(Find<QLineEdit>(w, "EditBLH"), QStringLiteral("0"));
    boxes.expectOne(IMessageBoxes::Warning, u("该病历号病人不存在！"));
    EXPECT_FALSE(w->QueryGh.Active());
}

TEST_F(DeptWindowTest, ARecordNumberFindsItsPatientAndATypedOneIsDroppedWhenLeft)
{
    TfrmYS_Bscx* w = dept();
    // The record number edit is hidden until its box is ticked, so this click has to come before
    // anything is typed there.
    QTest::mouseClick(Find<QCheckBox>(w, "ChkBLH"), Qt::LeftButton);
    enter(Find<QLineEdit>(w, "EditBLH"), QStringLiteral("0000710002"));
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEhGH"), "GHH000"), QStringList{"720003"});
    EXPECT_TRUE(plainOf(Find<QTextEdit>(w, "EditBRXX")).contains(u("医保:职工医保")));

    // A number typed and left with the mouse gives way to the patient's own.
    Find<QLineEdit>(w, "EditBLH")->setFocus();
    // Typed without Enter, so no search runs. Moving the focus to another edit is what puts the
    // patient's own number back.
    QTest::keyClicks(Find<QLineEdit>(w, "EditBLH"), QStringLiteral("99"));
    Find<QLineEdit>(w, "Edit1")->setFocus();
    EXPECT_EQ(s(Find<QLineEdit>(w, "EditBLH")->text()), "0000710002");
}

TEST_F(DeptWindowTest, TheQueryButtonWithNothingTypedListsTheDepartmentsVisitsOfToday)
{
    TfrmYS_Bscx* w = dept();
    click(Find<QPushButton>(w, "BitBtn1"));
    // Both visits are of today and of this department; 720004 is of today as well but lies outside
    // the scope.
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEhGH"), "GHH000"), (QStringList{"720001", "720003"}));
    // The first row is loaded: its patient and his other visits.
    EXPECT_EQ(s(w->HistoryPatient.BRID00.toString()), "710001");
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEhHisGh"), "GHH000"), (QStringList{"720005", "720002", "720001"}));

    // Enter in the name box with no registration number only moves to that box.
    enter(Find<QLineEdit>(w, "Edit1"), u("吴二"));
    // Enter in this box does not search; the name takes effect with the click on the query button
    // that follows.
    EXPECT_EQ(w->focusWidget(), Find<QLineEdit>(w, "EditGHH"));
    click(Find<QPushButton>(w, "BitBtn1"));
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEhGH"), "GHH000"), QStringList{"720003"});

    // Without the date condition the department's every visit.
    Find<QLineEdit>(w, "Edit1")->clear();
    // One picker of the pair is unticked here, and the check on the other shows that it follows.
    Find<CheckedDatePicker>(w, "DtpQsrq")->setChecked(false);
    EXPECT_FALSE(Find<CheckedDatePicker>(w, "DtpJsrq")->checked()) << "the pair ticks together";
    click(Find<QPushButton>(w, "BitBtn1"));
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEhGH"), "GHH000"), (QStringList{"720001", "720002", "720003", "720005", "720006"}));
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(DeptWindowTest, TheVisitButtonsWalkTheListAndStopAtItsEnds)
{
    TfrmYS_Bscx* w = dept();
    // Today's list has two rows; without the dates there are five, enough to walk through.
    Find<CheckedDatePicker>(w, "DtpQsrq")->setChecked(false);
    click(Find<QPushButton>(w, "BitBtn1"));
    ASSERT_EQ(Find<TDBGridEh>(w, "DBGridEhGH")->model()->rowCount(), 5);
    EXPECT_EQ(GridCurrentRow(Find<TDBGridEh>(w, "DBGridEhGH")), 0);
    // The button is still enabled on the first row after a query. It is the click that finds no
    // row before this one and switches it off.
    click(Find<QPushButton>(w, "TBtnPrev"));
    EXPECT_FALSE(Find<QPushButton>(w, "TBtnPrev")->isEnabled()) << "at the start";
    EXPECT_TRUE(Find<QPushButton>(w, "TBtnLast")->isEnabled());
    // Four steps lead from row 0 to row 4. click() asserts that the button is enabled each time,
    // so it may go off after the fourth step but not sooner.
    for (int i = 0; i < 4; ++i)
        click(Find<QPushButton>(w, "TBtnLast"));
    EXPECT_EQ(GridCurrentRow(Find<TDBGridEh>(w, "DBGridEhGH")), 4);
    EXPECT_FALSE(Find<QPushButton>(w, "TBtnLast")->isEnabled()) << "at the end";
    EXPECT_EQ(s(w->HistoryPatient.BRID00.toString()), "710003") << "each move loads the row's patient";
    // One step back is row 3, visit 720005, which belongs to 710001 again. Leaving the end also
    // has to switch the other button back on.
    click(Find<QPushButton>(w, "TBtnPrev"));
    EXPECT_TRUE(Find<QPushButton>(w, "TBtnLast")->isEnabled());
    EXPECT_EQ(s(w->HistoryPatient.BRID00.toString()), "710001");
}

TEST_F(DeptWindowTest, TheDatePickersReachBackAWeekUnlessTheParameterLetsThemGoFurther)
{
    const QDate t = todayDate();
    {
        // The braces keep the two windows apart. TearDown deletes just the window opened last, so
        // this one is closed before the parameter changes.
        TfrmYS_Bscx* w = dept();
        EXPECT_EQ(Find<CheckedDatePicker>(w, "DtpQsrq")->minDate(), t.addDays(-7));
        EXPECT_EQ(Find<CheckedDatePicker>(w, "DtpQsrq")->maxDate(), t);
        // The end picker cannot go before the start date, which is today when the window opens, so
        // its range is a single day at first.
        EXPECT_EQ(Find<CheckedDatePicker>(w, "DtpJsrq")->minDate(), t);
        EXPECT_EQ(Find<CheckedDatePicker>(w, "DtpJsrq")->maxDate(), t);
        EXPECT_EQ(Find<CheckedDatePicker>(w, "DtpFrom")->minDate(), t.addDays(-7));
        // Leaving the start picker makes its date the earliest of the end picker.
        Find<CheckedDatePicker>(w, "DtpQsrq")->setDate(t.addDays(-3));
        // The picker is made of several widgets and the focus goes to the date edit inside it.
        // Setting the date and then leaving that edit is what a user does; the end picker is
        // checked after the focus has moved on.
        Find<QDateEdit>(Find<CheckedDatePicker>(w, "DtpQsrq"), "Edit")->setFocus();
        Find<QLineEdit>(w, "Edit1")->setFocus();
        EXPECT_EQ(Find<CheckedDatePicker>(w, "DtpJsrq")->minDate(), t.addDays(-3));
        Find<CheckedDatePicker>(w, "DtpFrom")->setChecked(true);
        EXPECT_TRUE(Find<CheckedDatePicker>(w, "DtpEnD")->checked());
        w->close();
    }
    WsParams.MZYS_BSCX_XZTS = false;
    TfrmYS_Bscx* w = dept();
    // A loose bound is enough: more than a year back shows that the limit of seven days is gone,
    // without fixing a new earliest date. The latest date remains today.
    EXPECT_LT(Find<CheckedDatePicker>(w, "DtpQsrq")->minDate(), t.addDays(-365));
    EXPECT_EQ(Find<CheckedDatePicker>(w, "DtpQsrq")->maxDate(), t);
}

TEST_F(DeptWindowTest, FeeAndInsuranceClassesFilterWhenTheParameterShowsThem)
{
    // Set before the window opens, so that the panel with the two class boxes is there from the
    // start.
    WsParams.YS_BSCXTJZJFBYBLB = true;
    TfrmYS_Bscx* w = dept();
    ASSERT_TRUE(Find<QWidget>(w, "PnlFB")->isVisible());
    EXPECT_EQ(Find<TExpandComboBox>(w, "edBRFBMC1")->count(), 3);
    EXPECT_EQ(s(Find<TExpandComboBox>(w, "edBRFBMC")->currentText()), "全部");
    Find<TExpandComboBox>(w, "edBRFBMC1")->setCurrentIndex(2);
    // Qt emits activated when the user picks an entry, not when the index is set by code, so the
    // test sends it by hand. The insurance box is checked below for the classes of the chosen fee
    // class.
    emit Find<TExpandComboBox>(w, "edBRFBMC1")->activated(2);
    EXPECT_EQ(s(Find<TExpandComboBox>(w, "edBRFBMC1")->currentValue()), "3");
    EXPECT_EQ(Find<TExpandComboBox>(w, "edBRFBMC")->count(), 3) << "全部 and the two classes of 医保";
    EXPECT_EQ(s(Find<TExpandComboBox>(w, "edBRFBMC")->currentText()), "全部");
    click(Find<QPushButton>(w, "BitBtn1"));
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEhGH"), "GHH000"), QStringList{"720003"});
    // Needs no signal: the query takes the current entry when the button is clicked. 720003 is
    // listed under the fee class but drops out under this insurance class, so the list becomes
    // empty.
    Find<TExpandComboBox>(w, "edBRFBMC")->setCurrentIndex(2);  // 居民医保
    click(Find<QPushButton>(w, "BitBtn1"));
    EXPECT_EQ(Find<TDBGridEh>(w, "DBGridEhGH")->model()->rowCount(), 0);
    // The buttons were usable after the query before this one, so an empty result has to switch
    // them off again.
    EXPECT_FALSE(Find<QPushButton>(w, "BtnPrint1")->isEnabled()) << "an empty list prints nothing";
    EXPECT_FALSE(Find<QPushButton>(w, "TBtnPrev")->isEnabled());
}

TEST_F(DeptWindowTest, TheFreeNumberBoxLeavesOutTheParametersClasses)
{
    WsParams.YS_BRCXGLGHLB = QStringLiteral("99");
    TfrmYS_Bscx* w = dept();
    // The box is shown when the parameter names classes, and it starts ticked, so the very first
    // query already leaves visits out.
    ASSERT_TRUE(Find<QCheckBox>(w, "chkGLMFH")->isVisible());
    EXPECT_TRUE(Find<QCheckBox>(w, "chkGLMFH")->isChecked());
    click(Find<QPushButton>(w, "BitBtn1"));
    // Today's list without the box would be 720001 and 720003, as the end of this test shows.
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEhGH"), "GHH000"), QStringList{"720001"});
    // The list is compared after a new query, since the condition is part of the statement.
    Find<QCheckBox>(w, "chkGLMFH")->setChecked(false);
    click(Find<QPushButton>(w, "BitBtn1"));
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEhGH"), "GHH000"), (QStringList{"720001", "720003"}));
}

TEST_F(DeptWindowTest, TheClerksColumnGoesWithItsParameter)
{
    {
        // The first window, under the default, shows the column in both grids. Without this half
        // the test would also pass if the column had been dropped altogether.
        TfrmYS_Bscx* w = dept();
        click(Find<QPushButton>(w, "BitBtn1"));
        EXPECT_TRUE(titles(Find<TDBGridEh>(w, "DBGridEhGH")).contains(u("挂号员")));
        EXPECT_TRUE(titles(Find<TDBGridEh>(w, "DBGridEhHisGh")).contains(u("挂号员")));
        w->close();
    }
    // Changed while no window of this test is in use; the new value is checked on a window opened
    // afterwards.
    WsParams.YS_BSCXSFXSGHY = false;
    TfrmYS_Bscx* w = dept();
    click(Find<QPushButton>(w, "BitBtn1"));
    EXPECT_FALSE(titles(Find<TDBGridEh>(w, "DBGridEhGH")).contains(u("挂号员")));
    EXPECT_FALSE(titles(Find<TDBGridEh>(w, "DBGridEhHisGh")).contains(u("挂号员")));
}

TEST_F(DeptWindowTest, TheQueryButtonIsHiddenWhenOnlyNumbersAndCardsMayFindAPatient)
{
    WsParams.YS_DKHCNCXBS = true;
    TfrmYS_Bscx* w = dept();
    EXPECT_FALSE(Find<QPushButton>(w, "BitBtn1")->isVisible());
    // Hiding the button does not stop the search by number: Enter runs the query by itself.
    enter(Find<QLineEdit>(w, "EditGHH"), QStringLiteral("720003"));
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEhGH"), "GHH000"), QStringList{"720003"});
}

TEST_F(DeptWindowTest, TheGridPrintHasTheHospitalsTitleAndTheMaker)
{
    TfrmYS_Bscx* w = dept();
    click(Find<QPushButton>(w, "BitBtn1"));
    QStringList shown;
    TGridData printed;
    // Stands in for the user while a dialog would be open. The data is copied out here because the
    // dialog may be gone once the click returns; 0 is the value of QDialog::Rejected.
    SetModalHandler([&](QWidget* d) {
        shown << ModalDialogName(d);
        if (auto* grid = qobject_cast<TfrmPrintGrid*>(d))
            printed = grid->Data();
        return 0;
    });
    click(Find<QPushButton>(w, "btnTPrint"));
    EXPECT_EQ(shown, QStringList{QStringLiteral("TfrmPrintGrid")});
    EXPECT_EQ(s(printed.Title), "第一人民医院门诊病人病史查询");
    EXPECT_EQ(s(printed.SubTitle), "  ");
    EXPECT_EQ(s(printed.Footer),
              s(u("制表人:张一               制表时间:") + todayDate().toString(QStringLiteral("yyyy-MM-dd"))));
    // The report points to the grid on the screen and does not carry rows of its own. The cast
    // gives both sides the same pointer type for the comparison.
    EXPECT_EQ(printed.Grid.data(), static_cast<QWidget*>(Find<TDBGridEh>(w, "DBGridEhGH")));
}

TEST_F(DeptWindowTest, ADoubleClickFiltersTheListedRowsAndRefreshShowsThemAll)
{
    TfrmYS_Bscx* w = dept();
    Find<CheckedDatePicker>(w, "DtpQsrq")->setChecked(false);
    click(Find<QPushButton>(w, "BitBtn1"));
    ASSERT_EQ(column(Find<TDBGridEh>(w, "DBGridEhGH"), "GHH000"), (QStringList{"720001", "720002", "720003", "720005", "720006"}));
    // The condition on the name column: the rows of 郑三 only.
    TDBGridEh* g = Find<TDBGridEh>(w, "DBGridEhGH");
    // The column is found by its field name in the header's UserRole, since its position depends
    // on the column layout. If the field is missing, name stays -1 and the assertion below ends
    // the test.
    int name = -1;
    for (int c = 0; c < g->model()->columnCount(); ++c)
        if (g->model()->headerData(c, Qt::Horizontal, Qt::UserRole).toString().compare(QStringLiteral("XM0000"), Qt::CaseInsensitive) == 0)
            name = c;
    ASSERT_GE(name, 0);
    QStringList asked;
    SetModalHandler([&](QWidget* d) {
        asked << ModalDialogName(d);
        auto* f = qobject_cast<TFrmLookFor_GridEh*>(d);
        if (!f)
            return 0;
        // The dialog is handed over without being shown, so its show step is called by hand before
        // the condition is typed and confirmed.
        f->FormShow();
        Find<QLineEdit>(f, "EdtString")->setText(u("郑三"));
        f->BtnOKClick();
        return int(QDialog::Accepted);
    });
    // Row 4 is the last of the five, visit 720006, whose patient is 郑三. The cell lies in the name
    // column because the column clicked is the one the condition is set on.
    const QRect cell = g->visualRect(g->model()->index(4, name));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    // The handler refers to a local variable of this test, so it is taken out as soon as the
    // dialog has been answered.
    SetModalHandler({});
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(column(g, "GHH000"), (QStringList{"720006"}));
    // The footer follows the filter: it counts the one row shown and not the five that were read.
    EXPECT_EQ(s(footer(g, "XM0000")), "1");

    click(Find<QPushButton>(w, "btnRefresh"));
    EXPECT_EQ(column(g, "GHH000").size(), 5);
    // A new query starts without conditions, and a visit row still loads its patient.
    Find<QLineEdit>(w, "Edit1")->clear();
    click(Find<QPushButton>(w, "BitBtn1"));
    // Row 2 is 720003, so its patient must be 710002. If the rows and the query behind them got
    // out of step after filtering, another patient would appear here.
    SetGridCurrentRow(g, 2);
    EXPECT_EQ(s(w->HistoryPatient.BRID00.toString()), "710002");
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(DeptWindowTest, TheOptionButtonKeepsTheChosenColumnsForTheNextWindow)
{
    // Saved columns outlive the window, so a choice left in the table would change the starting
    // titles. The same delete at the end keeps this choice from later tests.
    admin().exec("DELETE FROM XT_ZDYLXS WHERE CTMC00 = 'frmYS_Bscx'");
    TfrmYS_Bscx* w = dept();
    click(Find<QPushButton>(w, "BitBtn1"));
    ASSERT_TRUE(titles(Find<TDBGridEh>(w, "DBGridEhGH")).contains(u("联系人")));
    SetModalHandler([&](QWidget*) {
        QListWidget* chosen = Find<TDBgridEhAgent>(w, "GridAgent")->chosenList();

        // Setting the selection on each entry, true or false, also clears one that was there
        // before, so that MoveLeft takes away this one column.
        for (int i = 0; i < chosen->count(); ++i)
            chosen->item(i)->setSelected(chosen->item(i)->text() == u("联系人"));
        Find<TDBgridEhAgent>(w, "GridAgent")->MoveLeft();
        return int(QDialog::Accepted);
    });
    click(Find<QPushButton>(w, "btnOption"));
    SetModalHandler({});
    EXPECT_FALSE(titles(Find<TDBGridEh>(w, "DBGridEhGH")).contains(u("联系人")));
    // The choice is stored per window, grid and employee, so the count asks for the three
    // together.
    EXPECT_GT(admin().scalar({"SELECT count(*) FROM XT_ZDYLXS WHERE CTMC00 = 'frmYS_Bscx' AND DBGRIN = 'DBGridEhGH' "
                             "AND YGBH00 = ?", {DrZhang}}).toInt(), 0);
    // A query keeps the choice; the next window of the employee opens with it.
    click(Find<QPushButton>(w, "BitBtn1"));
    EXPECT_FALSE(titles(Find<TDBGridEh>(w, "DBGridEhGH")).contains(u("联系人")));
    // Deleted at once so that the next window must get its columns from the database. The fixture
    // holds the window in a QPointer, which turns null here, so TearDown does not delete it twice.
    delete w;
    TfrmYS_Bscx* next = dept();
    click(Find<QPushButton>(next, "BitBtn1"));
    EXPECT_FALSE(titles(Find<TDBGridEh>(next, "DBGridEhGH")).contains(u("联系人")));
    // Another column is still there, so the saved layout removed the chosen one and did not empty
    // the grid.
    EXPECT_TRUE(titles(Find<TDBGridEh>(next, "DBGridEhGH")).contains(u("病人姓名")));
    admin().exec("DELETE FROM XT_ZDYLXS WHERE CTMC00 = 'frmYS_Bscx'");
}

TEST_F(DeptWindowTest, ExitClosesTheWindow)
{
    TfrmYS_Bscx* w = dept();
    click(Find<QPushButton>(w, "BitBtn1"));
    // A QPointer becomes null when its object is destroyed, which a plain pointer could not show.
    QPointer<TfrmYS_Bscx> guard(w);
    click(Find<QPushButton>(w, "TBtnExit"));
    // The window may be freed by a deferred delete, which waits for the event loop. No loop runs
    // here, so the pending deletes are carried out explicitly before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull()) << "the window frees itself";
}

}  // namespace
