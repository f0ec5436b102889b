// "国家级中医重点专科优势病种门诊日志": the logged-in doctor's visits of his department in a
// range, the two check-list cells edited in place, saved into the visits or discarded,
// and the print on its layout file, over visits of its own (removed after each test).
#include "StatWindowSuite.h"
#include "core/ProgramFolder.h"
#include "support/FindWidget.h"
#include "support/BuildFolders.h"
#include "print/TFrm_Tpl_Preview.h"
#include "print/TPrintPreview.h"
#include "reports/TcmLogWindow.h"
#include "core_ui/ModalDialogs.h"
#include "support/ScriptedDialogs.h"
#include "widgets/DataGrids.h"
#include "widgets/GridFilter.h"

#include <QDateEdit>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace wltest;

namespace {

// Runs before the insert as well as after each test, so rows left by an aborted run cannot collide
// with the new ones. Ids 921 to 929 stay clear of the fixture's visits 1 to 7.
void removeLogRows(DbSession& a)
{
    // Diagnoses go by their own id, not by the visit's: one added here for another visit needs a
    // ZDXXID within 921 to 929 as well, or it outlives the test.
    a.exec("DELETE FROM YS_BRZDXX WHERE ZDXXID BETWEEN 921 AND 929");
    a.exec("DELETE FROM SF_BRXXB0 WHERE GHID00 BETWEEN 921 AND 929");
}

// Visits of 2026-06-01 in 内科: L921 08:00 张明's, codes "0, 1" and "3", with 感冒;
// L922 09:00 张明's without codes; L923 李芳's; L924 张明's of 06-02.
void addLogRows(DbSession& a)
{
    removeLogRows(a);
    // Doctor 1001 and department 101 are the login the fixture makes, so 923 (doctor 1002) and 924
    // (the next day) are the rows a query of 06-01 must leave out. The space in '0, 1' is
    // deliberate: it must be read like "0,1".
    a.exec("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, THBZ00, GHRQ00, GHSJ00, JZKS00, JZYS00, XM0000, SFCZ00, "
           "ZDFF00, ZLFA00) VALUES "
           "(921, '921', 1, '2', '20260601', '08:00:00', 101, 1001, '王一', '0', '0, 1', '3'), "
           "(922, '922', 2, '2', '20260601', '09:00:00', 101, 1001, '赵二', '1', NULL, NULL), "
           "(923, '923', 2, '2', '20260601', '09:30:00', 101, 1002, '赵二', '0', '0', '0'), "
           "(924, '924', 1, '2', '20260602', '10:00:00', 101, 1001, '王一', '0', NULL, NULL)");
    a.exec("INSERT INTO YS_BRZDXX (ZDXXID, GHID00, GHH000, ZZDBZ0, ZDMC00) VALUES (921, 921, '921', '1', '感冒')");
}

class TcmLog : public StatWindowSuite {
protected:
    // The rows have to be stored before the query button is clicked, as the grid is filled by that
    // click. A failed ASSERT here keeps the test body from running, so the tests may use w
    // unchecked.
    void SetUp() override
    {
        StatWindowSuite::SetUp();
        addLogRows(admin());
        w = open<TFrmYS_ZYMZRZ>("FrmYS_ZYMZRZ");
        ASSERT_TRUE(w);
        // The same day at both ends makes a range of one day, its bounds included.
        Find<QDateEdit>(w, "DTPBegin")->setDate(QDate(2026, 6, 1));
        Find<QDateEdit>(w, "DTPEnd")->setDate(QDate(2026, 6, 1));
        QTest::mouseClick(Find<QPushButton>(w, "TBtnQuery"), Qt::LeftButton);
    }
    // Runs after a failed assertion too, so the visits never reach the next test, whose counts
    // they would change.
    void TearDown() override
    {
        removeLogRows(admin());
        StatWindowSuite::TearDown();
    }
    // Finds a column by its field, ignoring case, so the tests do not depend on the column order.
    // Gives -1 when no column has the field, which is no valid column for the index its callers
    // build.
    int col(const char* field)
    {
        TDBGridEh* grid = Find<TDBGridEh>(w, "DBGridEh1");
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (GridFieldName(grid, c).compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
                return c;
        return -1;
    }
    // Sets the focus and the current cell, since the key sent afterwards opens the editor of the
    // current cell.
    void goTo(int row, const char* field)
    {
        TDBGridEh* grid = Find<TDBGridEh>(w, "DBGridEh1");
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(row, col(field)));
    }
    // What a row holds now, its edits included.
    QString cell(int row, const char* field) { return Find<TDBGridEh>(w, "DBGridEh1")->model()->index(row, col(field)).data().toString(); }
    // Joins the positions of the ticked items in list order, for example "0,1" for the first two.
    // The positions can be compared with the stored codes because item n stands for code n.
    static QString checked(const QListWidget* l)
    {
        QStringList on;
        for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->checkState() == Qt::Checked)
                on << QString::number(i);
        return on.join(u',');
    }
    // Flips an item from whatever state it has, so the outcome depends on what the editor ticked
    // when it opened.
    static void toggle(QListWidget* l, int i)
    {
        l->item(i)->setCheckState(l->item(i)->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
    // Reads the table instead of the grid, to tell a saved value from an edited one. NULL comes
    // back as the empty text, so the two cannot be told apart here. The column name is joined into
    // the statement because a name cannot be a bound parameter.
    QString stored(int ghid, const char* column)
    {
        return admin()
            .scalar({QStringLiteral("SELECT COALESCE(") + QLatin1String(column) + QStringLiteral(", '') FROM SF_BRXXB0 WHERE GHID00 = ?"),
                    {ghid}})
            .toString();
    }
    // The helpers find their widgets through this pointer, so a test that closes the window must
    // set it again before using them.
    TFrmYS_ZYMZRZ* w = nullptr;
};

TEST_F(TcmLog, TheDoctorsVisitsOfTheDayWithTheirCodesAsNames)
{
    const QStringList got = shown(Find<TDBGridEh>(w, "DBGridEh1"));
    // The header line and the visits 921 and 922.
    ASSERT_EQ(got.size(), 3) << s(got.join(u'\n'));
    EXPECT_EQ(s(got.at(0)), s(u("时间|患者姓名|诊别|诊断|诊断方法|治疗情况|地址|电话|医师签字")));
    // Codes "0, 1" read as 症状 and 检查, code "3" as 其他; the names are joined by one backslash,
    // doubled here by the C++ escape.
    EXPECT_EQ(s(got.at(1)), s(u("08:00:00|王一|初诊|感冒|症状\\检查|其他|||")));
    EXPECT_EQ(s(got.at(2)), s(u("09:00:00|赵二|复诊||||||")));
    // The footer counts rows, not diagnoses: it shows 2 although 922 has none. Its label stands
    // under the name column.
    EXPECT_EQ(s(Find<TDBGridEh>(w, "DBGridEh1")->FooterText(col("ZDMC00"))), "2");
    EXPECT_EQ(s(Find<TDBGridEh>(w, "DBGridEh1")->FooterText(col("XM0000"))), s(u("记录数：")));
}

TEST_F(TcmLog, CellsAreEditedInPlaceSavedIntoTheVisitsAndDiscardedByCancel)
{
    goTo(0, "XM0000");
    QTest::keyClick(Find<TDBGridEh>(w, "DBGridEh1"), Qt::Key_Space);
    EXPECT_FALSE(Find<QListWidget>(w, "ChLBZDFF")->isVisible() || Find<QListWidget>(w, "ChLBZLFA")->isVisible()) << "a read-only column opens no editor";

    goTo(0, "ZDFFMC");
    QTest::keyClick(Find<TDBGridEh>(w, "DBGridEh1"), Qt::Key_Space);
    ASSERT_TRUE(Find<QListWidget>(w, "ChLBZDFF")->isVisible());
    EXPECT_EQ(s(checked(Find<QListWidget>(w, "ChLBZDFF"))), "0,1") << "\"0, 1\" checks both";
    // Unticking 0 of "0,1" leaves 1, so the name shrinks to 检查 and the code to "1".
    toggle(Find<QListWidget>(w, "ChLBZDFF"), 0);
    QTest::keyClick(Find<QListWidget>(w, "ChLBZDFF"), Qt::Key_Return);
    EXPECT_FALSE(Find<QListWidget>(w, "ChLBZDFF")->isVisible());
    EXPECT_EQ(s(cell(0, "ZDFFMC")), s(u("检查")));
    EXPECT_EQ(s(cell(0, "ZDFF00")), "1");
    EXPECT_EQ(Find<TDBGridEh>(w, "DBGridEh1")->currentIndex().column(), col("ZLFAMC")) << "on to the plans of the row";

    QTest::keyClick(Find<TDBGridEh>(w, "DBGridEh1"), Qt::Key_Space);
    ASSERT_TRUE(Find<QListWidget>(w, "ChLBZLFA")->isVisible());
    EXPECT_EQ(s(checked(Find<QListWidget>(w, "ChLBZLFA"))), "3");
    // Item 3 is ticked already and is left out of the loop; flipping the other four ticks all
    // five.
    for (int i : {0, 1, 2, 4})
        toggle(Find<QListWidget>(w, "ChLBZLFA"), i);
    QTest::keyClick(Find<QListWidget>(w, "ChLBZLFA"), Qt::Key_Return);
    EXPECT_EQ(s(cell(0, "ZLFAMC")), s(u("饮片\\成药\\院内制剂\\其他\\未按方案执行")));
    EXPECT_EQ(s(cell(0, "ZLFA00")), "0,1,2,3,4");
    EXPECT_EQ(Find<TDBGridEh>(w, "DBGridEh1")->currentIndex().row(), 1);
    EXPECT_EQ(Find<TDBGridEh>(w, "DBGridEh1")->currentIndex().column(), col("ZDFFMC")) << "on to the next row's methods";
    EXPECT_EQ(s(stored(921, "ZDFF00")), "0, 1") << "nothing is written before the save";

    // Cancel drops the edits of both cells, which the second round relies on: the editors open
    // again with "0, 1" and "3".
    QTest::mouseClick(Find<QPushButton>(w, "ToolButton6"), Qt::LeftButton);
    EXPECT_EQ(s(cell(0, "ZDFFMC")), s(u("症状\\检查"))) << "cancel reads the visits again";

    goTo(0, "ZDFFMC");
    QTest::keyClick(Find<TDBGridEh>(w, "DBGridEh1"), Qt::Key_Space);
    // Both ticks came back with the cancel, so flipping 0 and 1 leaves no method checked.
    toggle(Find<QListWidget>(w, "ChLBZDFF"), 0);
    toggle(Find<QListWidget>(w, "ChLBZDFF"), 1);
    QTest::keyClick(Find<QListWidget>(w, "ChLBZDFF"), Qt::Key_Return);
    QTest::keyClick(Find<TDBGridEh>(w, "DBGridEh1"), Qt::Key_Space);
    for (int i : {0, 1, 2, 4})
        toggle(Find<QListWidget>(w, "ChLBZLFA"), i);
    QTest::keyClick(Find<QListWidget>(w, "ChLBZLFA"), Qt::Key_Return);
    QTest::mouseClick(Find<QPushButton>(w, "ToolButton4"), Qt::LeftButton);
    EXPECT_EQ(s(stored(921, "ZDFF00")), "") << "no method checked saves the empty value";
    EXPECT_EQ(s(stored(921, "ZLFA00")), "0,1,2,3,4") << "nine characters, within the column";
    // 922 was never edited; its NULL reads as the empty text.
    EXPECT_EQ(s(stored(922, "ZDFF00")), "");
    EXPECT_EQ(s(stored(923, "ZDFF00")), "0") << "李芳's visit is not his";
    EXPECT_EQ(s(cell(0, "ZLFAMC")), s(u("饮片\\成药\\院内制剂\\其他\\未按方案执行")));
    EXPECT_EQ(s(cell(0, "ZDFFMC")), "");
    // The save must not leave its transaction open on the session the reports share.
    EXPECT_FALSE(StatSession().inTransaction());
}

TEST_F(TcmLog, ThePrintTakesTheLayoutFileOrSaysItIsMissing)
{
    const QString file = ProgramFile(TFrmYS_ZYMZRZ::LayoutFileName());
    // Missing is the state the first half needs, and QFile::copy below would refuse to overwrite a
    // file already there.
    QFile::remove(file);
    QTest::mouseClick(Find<QPushButton>(w, "TBtnCharge"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Information, u("”国家级中医重点专科优势病种门诊日志“模板文件不存在，请和管理员联系！"));

    ASSERT_TRUE(QFile::copy(SourceFolder() + "/resources/layouts/" + TFrmYS_ZYMZRZ::LayoutFileName(), file));
    QTemporaryDir out;
    const QString pdf = out.filePath("log.pdf");
    // Sends the print to a file instead of a printer. The setting outlives this test, so it is
    // reset below.
    SetTemplatePdfOutput(pdf);
    {
        ScriptedDialogs dialogs;
        // The expectation is set before the click, because the click does not return until the
        // preview has closed.
        dialogs.expect(QStringLiteral("TFrm_Tpl_Preview"), [](QWidget* d) {
            auto* p = qobject_cast<TFrm_Tpl_Preview*>(d);
            EXPECT_TRUE(p && p->Print());
            return 0;
        });
        QTest::mouseClick(Find<QPushButton>(w, "TBtnCharge"), Qt::LeftButton);
    }
    // Setting and layout file are put back before the assertions that follow, as a failing ASSERT
    // leaves the test at once.
    SetTemplatePdfOutput({});
    QFile::remove(file);
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess text;
    // The "-" sends the text to standard output. The pdftotext program must be installed; without
    // it the wait fails and so does the test.
    text.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString page = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(page.contains(u("日期：20260601---20260601"))) << page.toStdString();
    EXPECT_TRUE(page.contains(u("感冒")) && page.contains(u("赵二"))) << page.toStdString();
}

}  // namespace

namespace {

// 选项 keeps the doctor's choice of columns: the window opened again, and the list read
// again, show them so.
TEST_F(TcmLog, TheChosenColumnsAreKeptForTheNextTime)
{
    admin().exec("DELETE FROM XT_ZDYLXS WHERE CTMC00 = 'FrmYS_ZYMZRZ'");
    // The guard removes the stored choice even when an ASSERT returns early; otherwise later
    // windows would open without the column.
    auto undo = qScopeGuard([this] { admin().exec("DELETE FROM XT_ZDYLXS WHERE CTMC00 = 'FrmYS_ZYMZRZ'"); });
    // Stands in for the user in the column dialog: selects 电话 alone, deselecting the rest, and
    // moves it out of the shown columns.
    SetModalHandler([this](QWidget*) {
        QListWidget* chosen = Find<TDBgridEhAgent>(w, "GridAgent")->chosenList();
        for (int i = 0; i < chosen->count(); ++i)
            chosen->item(i)->setSelected(chosen->item(i)->text() == u("电话"));
        Find<TDBgridEhAgent>(w, "GridAgent")->MoveLeft();
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(Find<QPushButton>(w, "ToolButton3"), Qt::LeftButton);
    SetModalHandler({});
    EXPECT_TRUE(Find<TDBGridEh>(w, "DBGridEh1")->isColumnHidden(col("BRLXDH")));
    QTest::mouseClick(Find<QPushButton>(w, "TBtnQuery"), Qt::LeftButton);
    EXPECT_TRUE(Find<TDBGridEh>(w, "DBGridEh1")->isColumnHidden(col("BRLXDH"))) << "a new query keeps the choice";
    w->close();
    // Deferred deletions wait for an event loop, which a test body does not run. Flushing them
    // removes the closed window, so the one opened next has to read the stored choice.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w = open<TFrmYS_ZYMZRZ>("FrmYS_ZYMZRZ");
    ASSERT_TRUE(w);
    EXPECT_TRUE(Find<TDBGridEh>(w, "DBGridEh1")->isColumnHidden(col("BRLXDH"))) << "the window opened again";
    // A column that was not moved stays, so the choice hides 电话 and not the whole grid.
    EXPECT_FALSE(Find<TDBGridEh>(w, "DBGridEh1")->isColumnHidden(col("XM0000")));
}

}  // namespace
