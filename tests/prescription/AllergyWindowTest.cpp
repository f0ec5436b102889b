// "过敏及病生理处理" driven as the doctor does: the six states ticked and saved, allergy rows
// added through the code lookup, refusals of the grid's save, the copy of an earlier visit's
// records, and what the next visit and the reviews read afterwards.
#include "common/VisitContext.h"
#include "login/Session.h"
#include "prescription/AllergyRecords.h"
#include "prescription/TfrmZS_GMJBSLQK.h"
#include "support/DataModuleSuite.h"
#include "support/FindWidget.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestLogin.h"
#include "widgets/InputEditBDE.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Gives each test the same committed start: two doctors, four catalogue codes, and a patient
// (520001) whose earlier visit 610001 holds a valid allergen, a state and a revoked allergen. The
// current visit, 610002, starts without rows. A test sets the visit number first, then opens a
// window on the shared db and visit, and drives it through the helpers. Results are read back from
// three sides: the widgets, the table rows and the flags that a save leaves in the visit.
class AllergyWindow : public DataModuleSuite {
protected:
    void SetUp() override
    {
        DataModuleSuite::SetUp();
        // The rows are committed below and by the window's saves, so what an earlier test left has
        // to go before the fixed numbers are inserted again.
        db.exec("delete from BM_BRGMXX");
        db.exec("delete from BM_GMZD00");
        db.exec("delete from BM_YGBM00 where YGBH00 in (3101, 3102)");
        db.exec("insert into BM_YGBM00 (YGBH00, ZWXM00, BMBH00) values (3101, '赵敏', 101), (3102, '钱红', 101)");
        db.exec("insert into BM_GMZD00 (JLFL00, DM0000, MC0000, PYSM00) values ('2', 'G01', '青霉素', 'qms'), "
                "('2', 'G02', '头孢类', 'tbl'), ('2', 'G03', '花粉', 'hf'), ('0', 'S01', '哮喘', 'xc')");
        // An earlier visit (610001) of the patient with an allergen, a state and a revoked row.
        db.exec("insert into BM_BRGMXX (ID0000, BRID00, GHID00, MZBZ00, JLFL00, DM0000, MC0000, LRRQ00, LRSJ00, "
                "CZY000, SFYX00) values (9001, 520001, 610001, '0', '2', 'G02', '头孢类', '20240101', '08:00:00', "
                "3102, 'Y'), (9002, 520001, 610001, '0', '4', '001', '孕妇', '20240101', '08:00:00', 3102, 'Y'), "
                "(9003, 520001, 610001, '0', '2', 'G03', '花粉', '20240101', '08:00:00', 3102, 'N')");
        // Ends the seeding's own work, so that the later checks for an open transaction speak of
        // the window alone.
        db.commit();
        LogInDoctor(3101, QStringLiteral("赵敏"));
        ClearCurGhxx(visit.CurGhxx);
        ClearBrxx(visit.CurBrxx);
        visit.CurBrxx.BRID00 = DbId(520001);
        visit.CurGhxx.GHID00 = DbId(610002);
        // With the flags empty at the start, each digit of flags() that turns 1 comes from a save
        // or a load in the test.
        visit.CurTSBSL = {};
    }

    // The switch left at its default gives the class list without the DT library; YesNoM::M gives
    // the one with it. The window works on the fixture's visit itself, which is how its save
    // reaches flags().
    std::unique_ptr<TfrmZS_GMJBSLQK> open(YesNoM reviewSwitch = {})
    {
        auto w = std::make_unique<TfrmZS_GMJBSLQK>(nullptr, db, visit, reviewSwitch);
        w->show();
        QCoreApplication::processEvents();
        return w;
    }
    // A failed ASSERT leaves only this helper: the failure is recorded, but the calling test goes
    // on with its next line. The same holds for pickCode.
    static void click(QPushButton* b)
    {
        ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // Picks a code in the current row by its initials through the lookup, as the doctor does.
    static void pickCode(TfrmZS_GMJBSLQK* w, int row, const QString& initials)
    {
        Find<QTableWidget>(w, "DBGridEh1")->setFocus();
        Find<QTableWidget>(w, "DBGridEh1")->setCurrentCell(row, TfrmZS_GMJBSLQK::ColCode);
        const char first = initials.at(0).toLatin1();
        // The first letter is typed into the grid, which opens the lookup, and the rest into the
        // lookup's search field: for "qms" the grid gets "q" and the search "ms". Return then
        // takes the lookup's choice into the row.
        QTest::keyPress(Find<QTableWidget>(w, "DBGridEh1"), first);
        // The press may have moved the focus to the lookup, so the release goes to whichever
        // widget holds it now.
        QTest::keyRelease(QApplication::focusWidget(), first);
        QCoreApplication::processEvents();
        TfrmdisplayinputBDE* hint = Find<TInputEditBDE>(w, "InpEdt")->hintWindow();
        ASSERT_TRUE(hint->isVisible());
        QTest::keyClicks(hint->SearchEdit(), initials.mid(1));
        ASSERT_GE(hint->rowCount(), 1);
        QTest::keyClick(hint->SearchEdit(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Each row reads class|code|name|valid|operator|mark, in the order of ID0000. The mark is "x"
    // when XGR000 is filled: a state's row gets it only when revoked, a row saved from the grid
    // already at its first save. The visit is fixed at 610002, so tests that move to another visit
    // need another query.
    QStringList visitRows()
    {
        QStringList out;
        auto q = db.exec("select JLFL00, trim(DM0000), trim(MC0000), SFYX00, CZY000, XGR000 is not null from BM_BRGMXX "
                         "where GHID00 = 610002 order by ID0000");
        while (q.next())
            out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                       .arg(q.text(0), q.text(1), q.text(2), q.text(3), q.text(4), q.value(5).toBool() ? "x" : "-");
        return out;
    }
    // The digits stand for pregnant, lactating, liver and kidney, in that order: "1010" is
    // pregnant with an impaired liver.
    QString flags() const
    {
        QString f;
        for (bool b : {visit.CurTSBSL.Pregnant, visit.CurTSBSL.Lactating, visit.CurTSBSL.LiverImpaired,
                       visit.CurTSBSL.KidneyImpaired})
            f += b ? u'1' : u'0';
        return f;
    }

    // The encounter's visit the window is opened for.
    VisitContext visit;
    ScriptedMessageBoxes boxes;
};

// Three saves on one visit show that a state's row is never switched back to valid: revoking keeps
// it as "N", and ticking the state again adds a row beside it.
TEST_F(AllergyWindow, StatesAreSavedRevokedAndSetTheVisitFlags)
{
    auto w = open();
    EXPECT_EQ(w->windowTitle(), "过敏及病生理处理");
    EXPECT_FALSE(Find<QCheckBox>(w.get(), "ChkState4")->isEnabled()) << "browse mode";
    click(Find<QPushButton>(w.get(), "BtnModify"));
    Find<QCheckBox>(w.get(), "ChkState4")->setChecked(true);  // 肝功能严重不全 alone
    click(Find<QPushButton>(w.get(), "BtnSave"));
    EXPECT_EQ(flags(), "0010");
    EXPECT_EQ(visitRows(), QStringList({"4|004|肝功能严重不全|Y|3101|-"}));
    EXPECT_EQ(w->EditMode(), 0);
    EXPECT_FALSE(db.inTransaction());

    // Unticking revokes the row, ticking again writes a new valid one.
    click(Find<QPushButton>(w.get(), "BtnModify"));
    Find<QCheckBox>(w.get(), "ChkState4")->setChecked(false);
    click(Find<QPushButton>(w.get(), "BtnSave"));
    EXPECT_EQ(flags(), "0000");
    click(Find<QPushButton>(w.get(), "BtnModify"));
    Find<QCheckBox>(w.get(), "ChkState4")->setChecked(true);
    Find<QCheckBox>(w.get(), "ChkState1")->setChecked(true);
    click(Find<QPushButton>(w.get(), "BtnSave"));
    EXPECT_EQ(flags(), "1010");
    // State 4 was ticked before state 1, yet 001 comes first: the new rows follow the order of the
    // states, not of the ticks. The first 004 row stays revoked and marked.
    EXPECT_EQ(visitRows(), QStringList({"4|004|肝功能严重不全|N|3101|x", "4|001|孕妇|Y|3101|-",
                                        "4|004|肝功能严重不全|Y|3101|-"}));
    // A new window reads the states back; so does the visit's load.
    auto again = open();
    EXPECT_TRUE(Find<QCheckBox>(again.get(), "ChkState1")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(again.get(), "ChkState4")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(again.get(), "ChkState3")->isChecked());
    // Cleared so that the load alone has to bring "1010" back from the table.
    visit.CurTSBSL = {};
    LoadPhysiologicalStates(visit.CurTSBSL, visit.CurBrxx.BRID00, DbId(610002));
    EXPECT_EQ(flags(), "1010");
}

// Follows one allergen from the lookup through the save to the reviews' query, then into visit
// 610003 by the copy.
TEST_F(AllergyWindow, AnAllergyTypedInIsThereOnTheNextVisitAndForTheReviews)
{
    auto w = open();
    click(Find<QPushButton>(w.get(), "BtnAdd"));
    ASSERT_EQ(Find<QTableWidget>(w.get(), "DBGridEh1")->rowCount(), 1);
    auto* cls = qobject_cast<QComboBox*>(Find<QTableWidget>(w.get(), "DBGridEh1")->cellWidget(0, TfrmZS_GMJBSLQK::ColClass));
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->currentText(), "过敏成份") << "a new row's class without the DT library";
    pickCode(w.get(), 0, "qms");
    EXPECT_EQ(Find<QTableWidget>(w.get(), "DBGridEh1")->item(0, TfrmZS_GMJBSLQK::ColName)->text(), "青霉素");
    EXPECT_EQ(Find<QTableWidget>(w.get(), "DBGridEh1")->item(0, TfrmZS_GMJBSLQK::ColCode)->text(), "G01");
    click(Find<QPushButton>(w.get(), "BtnSave"));
    EXPECT_EQ(visitRows(), QStringList({"2|G01|青霉素|Y|3101|x"}));
    EXPECT_EQ(Find<QTableWidget>(w.get(), "DBGridEh1")->item(0, TfrmZS_GMJBSLQK::ColOperator)->text(), "赵敏");
    // G01 is of class 2, which both the "123" asked here and the "2" asked below take in.
    EXPECT_EQ(AllergyRecords::VisitAllergies(db, DbId(610002), "123"), QStringList({"青霉素"}));

    // The next visit copies it with "提取" and keeps it with its save.
    visit.CurGhxx.GHID00 = DbId(610003);
    auto next = open();
    EXPECT_EQ(Find<QTableWidget>(next.get(), "DBGridEh1")->rowCount(), 0);
    click(Find<QPushButton>(next.get(), "BtnAdd"));
    click(Find<QPushButton>(next.get(), "BtnCopy"));
    // Only one visit is copied from: G02 of the older visit 610001 stays out, so the count is 1
    // and not 2.
    ASSERT_EQ(Find<QTableWidget>(next.get(), "DBGridEh1")->rowCount(), 1) << "the newest earlier visit is 610002, whose allergen comes along";
    EXPECT_EQ(Find<QTableWidget>(next.get(), "DBGridEh1")->item(0, TfrmZS_GMJBSLQK::ColName)->text(), "青霉素");
    click(Find<QPushButton>(next.get(), "BtnCopy"));
    boxes.expectOne(IMessageBoxes::Warning, "已经提取过了,不能再提取！");
    EXPECT_FALSE(db.inTransaction()) << "the copy waits for the save, without open work";
    click(Find<QPushButton>(next.get(), "BtnSave"));
    EXPECT_EQ(AllergyRecords::VisitAllergies(db, DbId(610003), "2"), QStringList({"青霉素"}));
}

// The source visit is chosen by the date of its records, not by its number: 610004 is the higher
// number, but its row is of 20240201, and 610002 with 20240301 wins.
TEST_F(AllergyWindow, CopyTakesOnlyValidRecordsNotYetHeldAndCancelDropsThem)
{
    db.exec("insert into BM_BRGMXX (ID0000, BRID00, GHID00, MZBZ00, JLFL00, DM0000, MC0000, LRRQ00, LRSJ00, CZY000, "
            "SFYX00) values (9010, 520001, 610002, '0', '2', 'G02', '头孢类', '20240301', '09:00:00', 3101, 'Y')");
    db.exec("insert into BM_BRGMXX (ID0000, BRID00, GHID00, MZBZ00, JLFL00, DM0000, MC0000, LRRQ00, LRSJ00, CZY000, "
            "SFYX00) values (9011, 520001, 610004, '0', '0', 'S01', '哮喘', '20240201', '09:00:00', 3101, 'Y')");
    db.commit();
    visit.CurGhxx.GHID00 = DbId(610005);
    auto w = open();
    click(Find<QPushButton>(w.get(), "BtnAdd"));
    click(Find<QPushButton>(w.get(), "BtnCopy"));
    // The newest other visit is 610002 (2024.03.01): its one allergen; states and revoked
    // rows are never copied.
    ASSERT_EQ(Find<QTableWidget>(w.get(), "DBGridEh1")->rowCount(), 1);
    EXPECT_EQ(Find<QTableWidget>(w.get(), "DBGridEh1")->item(0, TfrmZS_GMJBSLQK::ColCode)->text(), "G02");
    click(Find<QPushButton>(w.get(), "BtnCancel"));
    EXPECT_EQ(Find<QTableWidget>(w.get(), "DBGridEh1")->rowCount(), 0);
    // The copied row lived only in the grid, so cancelling leaves nothing of visit 610005 in the
    // table.
    EXPECT_EQ(db.scalar("select count(*) from BM_BRGMXX where GHID00 = 610005").toInt(), 0);

    // A code already held in the visit is not copied twice.
    visit.CurGhxx.GHID00 = DbId(610004);
    auto held = open();
    click(Find<QPushButton>(held.get(), "BtnAdd"));
    click(Find<QPushButton>(held.get(), "BtnCopy"));
    // The visit's own S01 is loaded as row 0 and the copied G02 is appended as row 1.
    ASSERT_EQ(Find<QTableWidget>(held.get(), "DBGridEh1")->rowCount(), 2);
    EXPECT_EQ(Find<QTableWidget>(held.get(), "DBGridEh1")->item(1, TfrmZS_GMJBSLQK::ColCode)->text(), "G02");
}

// Takes the grid through a refused save, its correction, a revocation and a deletion, comparing
// the table's rows after each.
TEST_F(AllergyWindow, TheGridsSaveRefusesRepeatsAndEmptyNamesAndRevokesUnticked)
{
    auto w = open();
    click(Find<QPushButton>(w.get(), "BtnAdd"));
    pickCode(w.get(), 0, "qms");
    // Enter past the last writable column appends a row of class "0".
    Find<QTableWidget>(w.get(), "DBGridEh1")->setFocus();
    Find<QTableWidget>(w.get(), "DBGridEh1")->setCurrentCell(0, TfrmZS_GMJBSLQK::ColValid);
    QTest::keyClick(Find<QTableWidget>(w.get(), "DBGridEh1"), Qt::Key_Return);
    ASSERT_EQ(Find<QTableWidget>(w.get(), "DBGridEh1")->rowCount(), 2);
    EXPECT_EQ(w->Records().Rows()[1].JLFL00, "0");
    auto* cls = qobject_cast<QComboBox*>(Find<QTableWidget>(w.get(), "DBGridEh1")->cellWidget(1, TfrmZS_GMJBSLQK::ColClass));
    // The row appended by Enter has class "0", while the code with the initials "qms" is in class
    // "2", so the class is set before the lookup. The combo box keeps the class code as item data.
    cls->setCurrentIndex(cls->findData("2"));
    pickCode(w.get(), 1, "qms");
    // A third row left empty at the end is dropped by the save.
    Find<QTableWidget>(w.get(), "DBGridEh1")->setCurrentCell(1, TfrmZS_GMJBSLQK::ColValid);
    QTest::keyClick(Find<QTableWidget>(w.get(), "DBGridEh1"), Qt::Key_Return);
    ASSERT_EQ(Find<QTableWidget>(w.get(), "DBGridEh1")->rowCount(), 3);
    click(Find<QPushButton>(w.get(), "BtnSave"));
    boxes.expectOne(IMessageBoxes::Warning, "记录\"青霉素\"重复！");
    // The refusal puts the cursor on the second of the two equal rows and stays in edit mode, so
    // the repeat can be corrected without pressing "BtnModify" again.
    EXPECT_EQ(Find<QTableWidget>(w.get(), "DBGridEh1")->currentRow(), 1);
    EXPECT_EQ(visitRows(), QStringList()) << "nothing of the grid is written";
    EXPECT_EQ(w->EditMode(), 1);

    // The repeat changed to another allergen saves; set to "否" it is kept revoked and leaves
    // the grid.
    pickCode(w.get(), 1, "tbl");
    click(Find<QPushButton>(w.get(), "BtnSave"));
    EXPECT_EQ(visitRows(), QStringList({"2|G01|青霉素|Y|3101|x", "2|G02|头孢类|Y|3101|x"}));
    click(Find<QPushButton>(w.get(), "BtnModify"));
    Find<QTableWidget>(w.get(), "DBGridEh1")->item(1, TfrmZS_GMJBSLQK::ColValid)->setCheckState(Qt::Unchecked);
    click(Find<QPushButton>(w.get(), "BtnSave"));
    // The grid shows one row while the table keeps two: a revoked allergen is hidden, not removed.
    EXPECT_EQ(Find<QTableWidget>(w.get(), "DBGridEh1")->rowCount(), 1);
    EXPECT_EQ(visitRows(), QStringList({"2|G01|青霉素|Y|3101|x", "2|G02|头孢类|N|3101|x"}));

    // "删除" removes the row from the table at once, in browse mode too.
    Find<QTableWidget>(w.get(), "DBGridEh1")->setCurrentCell(0, TfrmZS_GMJBSLQK::ColName);
    // Unlike unticking, this leaves no "N" row behind: G01 is gone from the table without a save.
    // The current cell set just before decides which row goes.
    click(Find<QPushButton>(w.get(), "BtnDelete"));
    EXPECT_EQ(visitRows(), QStringList({"2|G02|头孢类|N|3101|x"}));
    EXPECT_FALSE(db.inTransaction());
}

// With the switch at M a new row starts with the first of three classes, where the default switch
// starts it with "过敏成份".
TEST_F(AllergyWindow, TheDtLibraryOffersTheThreeAllergyClasses)
{
    auto w = open(YesNoM::M);
    click(Find<QPushButton>(w.get(), "BtnAdd"));
    auto* cls = qobject_cast<QComboBox*>(Find<QTableWidget>(w.get(), "DBGridEh1")->cellWidget(0, TfrmZS_GMJBSLQK::ColClass));
    ASSERT_NE(cls, nullptr);
    QStringList items;
    for (int i = 0; i < cls->count(); ++i)
        items << cls->itemText(i);
    EXPECT_EQ(items, QStringList({"过敏分类", "过敏成份", "过敏药品"}));
    EXPECT_EQ(cls->currentText(), "过敏分类");
}

}  // namespace
