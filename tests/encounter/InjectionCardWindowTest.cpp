// The injection card (注射证, F4) of the western sheet: the lines whose usage brings a
// treatment item, their execution counts changed while the prescription is written and
// saved with it; the refusals when there is nothing to change or nothing is being written.
#include "EncounterWindowFixture.h"
#include "common/PageTag.h"
#include "EncounterWindowParts.h"
#include "SaveFixture.h"
#include "encounter/DocumentCommands.h"
#include "encounter/EncounterWindows.h"
#include "prescription/InjectionCard.h"
#include "prescription/WesternPage.h"
#include "support/GridCells.h"
#include "support/TestLogin.h"
#include "widgets/DictGrid.h"
#include "widgets/InputEditBDE.h"
#include "support/FindWidget.h"

#include <QApplication>
#include <functional>
#include <QAbstractButton>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>

namespace {

using C = EncounterCommand;

// Presses the keys and buttons a doctor would use in the encounter window and checks what the
// injection card shows, refuses and stores. SetUp plants a treatment item and a rule for it, open
// brings up the western sheet, and pick and typeCell fill a prescription line cell by cell. A
// handler for a dialog is queued with dialogs.expect before the step that opens it, and it plays
// the user while the dialog is up. Afterwards dialogs.pending tells whether the handler was used,
// and the journal session what was saved.
class InjectionCardWindowTest : public EncounterWindowFixture {
protected:
    void SetUp() override
    {
        EncounterWindowFixture::SetUp();
        InsertSaveVisitRows(journal);
        // Rows left by a run that was broken off would clash with the inserts below, so they are
        // removed first.
        clean();
        journal.exec("insert into BM_ZLZD00 (ZLXMID, ZLXMJC, DW0000) values (9501, '口服药物指导', '次')");
        // This rule leads to item 9501: with it in place, the line written with the usage kf is
        // expected on the card under 口服药物指导.
        journal.exec("insert into MZ_DCXMGZ (ID0000, CSLY00, LYXMID, XMLB00, DCXMID, CJFS00, SL0000) values "
                     "(9501, '0', '1', 1, 9501, '1', 1)");
        WsParams.YS_ZJCFSCFMRWZ = RxEntryColumn::Drug;
        WsParams.YS_CFXXB0_DCFXE = 500;
        LogInDoctor();
    }
    // The base fixture is torn down while the rows still exist; only then are they deleted, the
    // suite's own before the shared visit rows.
    void TearDown() override
    {
        EncounterWindowFixture::TearDown();
        clean();
        CleanSaveVisitRows(journal);
    }
    // Called before and after each test. Nothing here inserts into YJ_YWMX00 or YJ_YW0000; they
    // are cleared by item number so that no request for item 9501 is carried from one test to the
    // next.
    void clean()
    {
        journal.exec("delete from MZ_DCXMGZ where ID0000 = 9501");
        journal.exec("delete from YJ_YWMX00 where ZLXMID = 9501");
        journal.exec("delete from YJ_YW0000 where ZLXMID = 9501");
        journal.exec("delete from BM_ZLZD00 where ZLXMID = 9501");
    }
    void open()
    {
        openVisitWindow(saveVisit(),
                        [](EncounterWindowState& st) { st.FPrescriberLevels.CFJB00 = QStringLiteral("2"); });
        // The cast gives null when the page behind the tag is of another class. pick and typeCell
        // work through western, so open has to run before either of them.
        western = dynamic_cast<WesternPrescriptionPage*>(PartsOf(window).Pages().Page(PageTag::Western));
        ASSERT_NE(western, nullptr);
        showSheet(PageTag::Western);
    }
    // Splits the letters between two widgets: for "amx" the grid gets "a", which must bring up the
    // look-up, and the look-up's list gets "mx". Return then takes the current row of that list.
    void pick(int row, int column, const QString& letters, TInputEditBDE* lookup)
    {
        DictGrid* grid = Find<DictGrid>(western, "DBgEhXYCF");
        grid->setFocus();
        grid->GoTo(row, column);
        QTest::keyClick(grid, letters[0].toLatin1());
        QCoreApplication::processEvents();
        ASSERT_TRUE(lookup->isVisible());
        TfrmdisplayinputBDE* hint = lookup->hintWindow();
        QTest::keyClicks(hint->SearchEdit(), letters.mid(1));
        QCoreApplication::processEvents();
        // With an empty list Return would choose nothing and the cell would stay blank, so the
        // helper stops here and shows what was searched for.
        ASSERT_GT(hint->rowCount(), 0) << "no rows for " << s(hint->SearchEdit()->text());
        QTest::keyClick(hint->SearchEdit(), Qt::Key_Return);
        // Anything the choice has queued is delivered before the helper returns; the next step
        // goes to another cell and relies on this one being filled.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    // Selecting the old text first makes the typed text replace it, so a cell can be corrected as
    // well as filled.
    void typeCell(int row, int column, const QString& text)
    {
        QLineEdit* edit = openCellEditor<QLineEdit>(Find<DictGrid>(western, "DBgEhXYCF"), row, column, QStringLiteral("CellEditor"));
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // The count answered in the input box after a double click on the card's first row.
    void changeCount(TfrmZSZ* card, const QString& answer)
    {
        // Queued before the double click because the input box is answered inside that call. It is
        // accepted even for a bad answer, which leaves the refusal to the card itself.
        dialogs.expect("InputZXSL", [answer](QWidget* d) {
            auto* box = qobject_cast<QInputDialog*>(d);
            EXPECT_EQ(box->windowTitle(), "数量修改");
            EXPECT_EQ(box->labelText(), "请输入执行数量：");
            box->setTextValue(answer);
            return int(QDialog::Accepted);
        });
        // The handler is called directly, without a mouse event, so the row has to be made current
        // by hand. Column 2 is not the count's column (4): the change goes by row.
        Find<QTableWidget>(card, "gridZSZ")->setCurrentCell(0, 2);
        card->gridZSZDblClick();
    }

    DbSession& journal = module.Journal;
    // Points into the window that open created and is null before that; the fixture does not own
    // it.
    WesternPrescriptionPage* western = nullptr;
};

// Opens the card three times: with nothing written, with a line being written, and after the save.
// The middle card changes the count from 15 to 10 and saves, which ends the writing, and that is
// why the third one refuses the same button.
TEST_F(InjectionCardWindowTest, TheCountsChangedOnTheCardAreSavedWithThePrescription)
{
    open();
    // Nothing written yet: an empty card, nothing to change.
    dialogs.expect("TfrmZSZ", [this](QWidget* d) {
        auto* card = qobject_cast<TfrmZSZ*>(d);
        EXPECT_EQ(card->windowTitle(), "注射证");
        EXPECT_EQ(Find<QTableWidget>(card, "gridZSZ")->rowCount(), 0);
        QTest::mouseClick(Find<QPushButton>(card, "btnEdit"), Qt::LeftButton);
        boxes.expectOne(IMessageBoxes::Warning, "没有可修改的项目");
        return int(QDialog::Rejected);
    });
    western->actZSZExecute();

    // A step that fails ends the test: the steps after it would work on a line never written.
    ASSERT_NO_FATAL_FAILURE(click(C::TBtnAdd));
    // The columns used here are 1 for the drug, 3 for the dose, 5 for the usage, 6 for the
    // frequency and 7 for the days.
    ASSERT_NO_FATAL_FAILURE(pick(0, 1, QStringLiteral("amx"), Find<TInputEditBDE>(western, "IptEdtXyyp")));
    ASSERT_NO_FATAL_FAILURE(typeCell(0, 3, QStringLiteral("0.5")));
    ASSERT_NO_FATAL_FAILURE(pick(0, 5, QStringLiteral("kf"), Find<TInputEditBDE>(western, "IptEdtXyyf")));
    ASSERT_NO_FATAL_FAILURE(pick(0, 6, QStringLiteral("mrsc"), Find<TInputEditBDE>(western, "IptEdtXypc")));
    ASSERT_NO_FATAL_FAILURE(typeCell(0, 7, QStringLiteral("5")));
    // Three times a day for 5 days gives 3 x 5 = 15 executions, worked out on the line before any
    // card is opened.
    ASSERT_EQ(western->Lines().text(0, QStringLiteral("ZXCS00")).trimmed(), "15");

    dialogs.expect("TfrmZSZ", [this](QWidget* d) {
        auto* card = qobject_cast<TfrmZSZ*>(d);
        EXPECT_EQ(Find<QTableWidget>(card, "gridZSZ")->rowCount(), 1);
        // An ASSERT cannot be used in a handler that returns int, so the check above only records
        // the failure and this test leaves before item(0, c) is read from a missing row.
        if (Find<QTableWidget>(card, "gridZSZ")->rowCount() != 1)
            return int(QDialog::Rejected);  // no row to read or change
        QStringList row;
        for (int c = 0; c < 6; ++c)
            row << Find<QTableWidget>(card, "gridZSZ")->item(0, c)->text();
        EXPECT_EQ(row.join(u'|'), "阿莫西林胶囊|0.25g*24粒|口服药物指导|每日三次|15|内科");
        EXPECT_FALSE(Find<QPushButton>(card, "btnSave")->isEnabled());
        QTest::mouseClick(Find<QPushButton>(card, "btnEdit"), Qt::LeftButton);
        EXPECT_TRUE(Find<QPushButton>(card, "btnSave")->isEnabled());
        EXPECT_FALSE(Find<QPushButton>(card, "btnRefresh")->isEnabled());
        // An answer that is no number is refused and the old count stays; the card remains in its
        // editing state, so the next answer, 10, is taken.
        changeCount(card, QStringLiteral("x"));
        boxes.expectOne(IMessageBoxes::Warning, "输入的执行数量有误");
        EXPECT_EQ(Find<QTableWidget>(card, "gridZSZ")->item(0, 4)->text(), "15");
        changeCount(card, QStringLiteral("10"));
        EXPECT_EQ(Find<QTableWidget>(card, "gridZSZ")->item(0, 4)->text(), "10");
        QTest::mouseClick(Find<QPushButton>(card, "btnSave"), Qt::LeftButton);
        EXPECT_FALSE(Find<QPushButton>(card, "btnSave")->isEnabled());
        // The card closes as rejected and the new count must still be stored: btnSave did the
        // saving, not the dialog's result.
        return int(QDialog::Rejected);
    });
    // The doctor presses F4 in the grid, the window in front.
    QApplication::setActiveWindow(window.data());
    Find<DictGrid>(western, "DBgEhXYCF")->setFocus();
    QTest::keyClick(Find<DictGrid>(western, "DBgEhXYCF"), Qt::Key_F4);
    // Nothing pending means the key did open the card and the handler above ran.
    EXPECT_EQ(dialogs.pending(), 0u);
    EXPECT_EQ(visit().EditFlagWestern, 0) << "the card's save saved the prescription";
    // The count is read from the stored line, found through its prescription's visit, so it proves
    // more than the text in the card's grid.
    EXPECT_EQ(journal
                  .scalar({"select ZXCS00 from YS_CFMX00 m join YS_CFXXB0 h on h.CFLSH0 = m.CFLSH0 where h.GHID00 = ?",
                          {SaveGhid}})
                  .toString()
                  .trimmed(),
              "10");
    EXPECT_FALSE(his.inTransaction());

    // The saved prescription's card cannot be changed while it is not being written.
    dialogs.expect("TfrmZSZ", [this](QWidget* d) {
        auto* card = qobject_cast<TfrmZSZ*>(d);
        EXPECT_EQ(Find<QTableWidget>(card, "gridZSZ")->rowCount(), 1);
        if (Find<QTableWidget>(card, "gridZSZ")->rowCount() != 1)
            return int(QDialog::Rejected);
        // The edit button can still be pressed here; the refusal comes as a message.
        QTest::mouseClick(Find<QPushButton>(card, "btnEdit"), Qt::LeftButton);
        boxes.expectOne(IMessageBoxes::Warning, "处方处于非编辑状态，不能修改！");
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(Find<QPushButton>(western, "btnZSZ"), Qt::LeftButton);
    EXPECT_EQ(dialogs.pending(), 0u);
}

// F4 is the window's: it opens the injection card wherever the focus stands in the
// encounter window (the card-number edit after the 西成药 tab was clicked, the record
// page in front), not only inside the western sheet.
TEST_F(InjectionCardWindowTest, F4OpensTheCardFromAnywhereInTheWindow)
{
    open();
    window->activateWindow();
    QApplication::setActiveWindow(window.data());
    auto* record = PartsOf(window).Pages().Page(PageTag::Record);
    ASSERT_NE(record, nullptr);
    // The widget is fetched by a function when its case runs, not when the table is built.
    struct Case {
        const char* where;
        std::function<QWidget*()> focus;
    } cases[] = {
        {"the card number, the western sheet in front", [this] { return static_cast<QWidget*>(Find<QLineEdit>(window, "EdtKh")); }},
        {"the registration number", [this] { return static_cast<QWidget*>(Find<QLineEdit>(window, "EditGHH")); }},
        {"the western grid", [this] { return static_cast<QWidget*>(Find<DictGrid>(western, "DBgEhXYCF")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // Counts the cards opened by a single key press; a key handled by both the sheet and the
        // window would not pass as one opening.
        int opened = 0;
        dialogs.expect("TfrmZSZ", [&opened](QWidget*) {
            ++opened;
            return int(QDialog::Rejected);
        });
        // The window in front again, as after the card closed on the screen.
        QApplication::setActiveWindow(window.data());
        QWidget* at = c.focus();
        // Qt gives no focus to a disabled widget, so it is enabled first.
        at->setEnabled(true);
        at->setFocus();
        QCoreApplication::processEvents();
        // If the focus had not moved, the key would go to another widget and the case would prove
        // nothing about this one.
        ASSERT_EQ(QApplication::focusWidget(), at);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : at, Qt::Key_F4);
        QCoreApplication::processEvents();
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(dialogs.pending(), 0u);
    }
}

}  // namespace
