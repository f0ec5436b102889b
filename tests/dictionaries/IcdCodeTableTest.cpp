// The upkeep of the ICD code table XT_ICD900, driven as a user drives it: the blocks of the
// tree list their codes, Modify makes the grid writable, Save writes the held changes in
// one unit of work (a delivered row cannot be deleted: the whole save fails), and the
// lookup finds a code's block.
#include "support/TestText.h"
#include "DictionaryFixture.h"
#include "support/FindWidget.h"
#include "dictionaries/TfrmYS_ICDBM.h"
#include "dictionaries/TfrmYS_ICDBMFL.h"
#include "record/TfrmICDBM.h"
#include "widgets/InputEditBDE.h"

#include <QTableView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// Replaces the classification and the code table with a small stock of two range blocks, one class
// without a range and five codes. Codes with XTBZ00 '1' are delivered, those with '0' are the
// hospital's own. The window tests act on one block and then check the grid through listed() and
// the table through stored() or a count.
class IcdCodeTableTest : public DictionaryFixture {
protected:
    void SetUp() override
    {
        DictionaryFixture::SetUp();
        db.exec(QStringLiteral("delete from BM_ICDMX0"));
        db.exec(QStringLiteral("delete from BM_ICD000"));
        // The code table is emptied as well, because the tests count the whole of it and the exact
        // rows of a block.
        db.exec(QStringLiteral("delete from XT_ICD900"));
        // The third row has no range, so there are no categories it could list; the window's tree
        // is expected to leave it out.
        db.exec(QStringLiteral("insert into BM_ICD000 (ID0000, ICD000, JBLBSM, BH0000, ZDYBZ0) values "
                               "(1, 'I10-I15', '高血压性疾病', '009001', '0'), (2, 'K20-K31', '食管、胃和十二指肠疾病', '011001', '0'), "
                               "(3, NULL, '本院分类', '023', '1')"));
        // I15.001 is there for the upper bound of I10-I15: it begins with the end category but is
        // longer than it.
        db.exec(QStringLiteral("insert into XT_ICD900 (ICD900, JBMC00, PYSM00, WBSM00, SFCRB0, SFYX00, PXH000, XTBZ00) values "
                               "('I10.X00', '原发性高血压', 'yfxgxy', 'drng', '0', '1', null, '1'), "
                               "('I15', '继发性高血压', 'jfxgxy', 'xwyg', '0', '1', null, '0'), "
                               "('I15.001', '肾性高血压', 'sxgxy', 'jvyg', '0', '1', null, '0'), "
                               "('K29.700', '胃炎', 'wy', 'lo', '0', '1', null, '1'), "
                               "('K29.701', '慢性胃炎', 'mxwy', 'nglo', '0', '1', null, '0')"));
        db.commit();
    }
    void TearDown() override
    {
        // The other tests of this program bring the codes they need.
        for (const char* t : {"BM_ICDMX0", "BM_ICD000", "XT_ICD900"})
            db.exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        db.commit();
        DictionaryFixture::TearDown();
    }
    // Reads the codes in grid order. Trimming takes off any padding blanks, so the lists can be
    // compared with plain codes.
    QStringList listed(TfrmYS_ICDBM* w)
    {
        QStringList codes;
        for (int r = 0; r < w->Model()->rowCount(); ++r)
            codes << w->Model()->text(r, QStringLiteral("ICD900")).trimmed();
        return codes;
    }
    // Looking at the top level is enough because this window's tree is flat. The caption is the
    // range followed by the name, hence the comparison of its beginning only; without a match the
    // result is nullptr.
    QTreeWidgetItem* node(TfrmYS_ICDBM* w, const QString& start)
    {
        auto* tree = Find<QTreeWidget>(w, "fcTreeViewICD");
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->text(0).startsWith(start))
                return tree->topLevelItem(i);
        return nullptr;
    }
    // In SQL, joining a null to a text makes the whole result null, so the two flags are turned
    // into '-' when they are empty. A row reads name|SFCRB0|XTBZ00.
    QString stored(const QString& code)
    {
        return cell(QStringLiteral("select JBMC00 || '|' || coalesce(SFCRB0, '-') || '|' || coalesce(XTBZ00, '-') "
                                   "from XT_ICD900 where ICD900=?"),
                    {code});
    }
};

// Shows the whole table first, then one block, and checks that the edit fields follow the grid's
// cursor.
TEST_F(IcdCodeTableTest, ABlockListsTheCodesBetweenItsBoundCategories)
{
    auto* w = open<TfrmYS_ICDBM>();
    auto* tree = Find<QTreeWidget>(w, "fcTreeViewICD");
    auto* name = Find<QLineEdit>(w, "Edit2");
    EXPECT_EQ(s(w->windowTitle()), "国际疾病标准分类码ICD-10");
    EXPECT_EQ(listed(w).size(), 5) << "the whole table after Show";
    // Three classes are stored, but 023 has no range and gets no node.
    ASSERT_EQ(tree->topLevelItemCount(), 2) << "the range blocks only, flat";
    EXPECT_EQ(s(tree->topLevelItem(0)->text(0)), "I10-I15 高血压性疾病");
    EXPECT_FALSE(Find<QToolButton>(w, "ToolButton3")->isEnabled());

    tree->setCurrentItem(node(w, QStringLiteral("I10-I15")));
    // The end category itself belongs to the block; a longer code past it sorts above it.
    EXPECT_EQ(listed(w), (QStringList{QStringLiteral("I10.X00"), QStringLiteral("I15")}));
    // Selecting a block puts the cursor on its first code, and the fields show that row without a
    // click in the grid.
    EXPECT_EQ(s(Find<QLineEdit>(w, "Edit1")->text()), "I10.X00");
    EXPECT_EQ(s(name->text()), "原发性高血压");
    Find<DictGrid>(w, "DBGridEh1")->GoTo(1, 0);
    EXPECT_EQ(s(name->text()), "继发性高血压");
}

// Makes one change of each kind, an altered row, a deleted one and a new one, and stores them with
// a single save. The altered row gets a new code, so its update has to find the stored row by the
// old code K29.700.
TEST_F(IcdCodeTableTest, SaveWritesChangesNewRowsAndDeletionsKeyedByTheCodeAsRead)
{
    auto* w = open<TfrmYS_ICDBM>();
    auto* grid = Find<DictGrid>(w, "DBGridEh1");
    Find<QTreeWidget>(w, "fcTreeViewICD")->setCurrentItem(node(w, QStringLiteral("K20-K31")));
    ASSERT_EQ(listed(w), (QStringList{QStringLiteral("K29.700"), QStringLiteral("K29.701")}));
    click(Find<QToolButton>(w, "ToolButton2"));
    EXPECT_EQ(w->FState, QStringLiteral("Edit"));
    // The delivered row is renamed and re-coded; its system flag stays.
    typeCell(grid, 0, 0, QStringLiteral("K29.799"), false);
    typeCell(grid, 0, 2, QStringLiteral("急性胃炎"), false);
    // The grade is picked as a word and stored as a digit; the check below finds 乙级 as 2.
    pickCell(grid, 0, 6, QStringLiteral("乙级"));
    // The hospital's own row is removed.
    grid->GoTo(1, 0);
    key(grid, Qt::Key_Delete, Qt::ControlModifier);
    // A new row below the last.
    grid->GoTo(0, 0);
    // After the deletion row 0 is also the last row, and Down on the last row opens a new one. The
    // two rows counted next are the altered one and the new one.
    key(grid, Qt::Key_Down);
    ASSERT_EQ(w->Model()->rowCount(), 2);
    typeCell(grid, 1, 0, QStringLiteral("K30.X00"), false);
    typeCell(grid, 1, 2, QStringLiteral("功能性消化不良"), false);
    click(Find<QToolButton>(w, "ToolButton3"));
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(w->FState, QStringLiteral("browse"));
    EXPECT_FALSE(w->Model()->editable());
    // The name and grade are the new ones, while the final 1 is the XTBZ00 the row had under its
    // old code.
    EXPECT_EQ(s(stored(QStringLiteral("K29.799"))), "急性胃炎|2|1");
    // K29.700 is gone because it was given another code, K29.701 because it was deleted.
    EXPECT_EQ(cell(QStringLiteral("select count(*) from XT_ICD900 where ICD900 in ('K29.700', 'K29.701')")), QStringLiteral("0"));
    // No grade was picked for the new row, so it is stored as null and read as '-'. The final 0
    // makes it one of the hospital's own rows.
    EXPECT_EQ(s(stored(QStringLiteral("K30.X00"))), "功能性消化不良|-|0");
    EXPECT_FALSE(db.inTransaction());
}

// Only the hospital's own rows (XTBZ00 "0") can be deleted; a delivered row fails the whole
// save, which keeps the held changes for another try.
TEST_F(IcdCodeTableTest, ADeliveredRowCannotBeDeleted)
{
    struct Case {
        const char* code;
        bool deleted;
    };
    // I15 has XTBZ00 '0' and can go; I10.X00 has '1' and cannot. Each pass opens its own window
    // and ends by putting the rows back for the next one.
    for (const Case c : {Case{"I15", true}, Case{"I10.X00", false}}) {
        SCOPED_TRACE(c.code);
        auto* w = open<TfrmYS_ICDBM>();
        Find<QTreeWidget>(w, "fcTreeViewICD")->setCurrentItem(node(w, QStringLiteral("I10-I15")));
        click(Find<QToolButton>(w, "ToolButton2"));
        // Another change travels in the same save.
        const int other = listed(w).indexOf(QLatin1String(c.code)) == 0 ? 1 : 0;
        typeCell(Find<DictGrid>(w, "DBGridEh1"), other, 2, QStringLiteral("改名"), false);
        Find<DictGrid>(w, "DBGridEh1")->GoTo(listed(w).indexOf(QLatin1String(c.code)), 0);
        key(Find<DictGrid>(w, "DBGridEh1"), Qt::Key_Delete, Qt::ControlModifier);
        click(Find<QToolButton>(w, "ToolButton3"));
        if (c.deleted) {
            EXPECT_EQ(boxes.pending(), 0u);
            EXPECT_EQ(w->FState, QStringLiteral("browse"));
        } else {
            boxes.expectDetail(QStringLiteral("Update failed"));
            EXPECT_EQ(w->FState, QStringLiteral("Edit")) << "the held changes stay";
            // The block had two rows; the deleted one stays out of the grid even though the table
            // still holds it.
            EXPECT_EQ(w->Model()->rowCount(), 1);
        }
        EXPECT_EQ(cell(QStringLiteral("select count(*) from XT_ICD900 where ICD900=?"), {QLatin1String(c.code)}),
                  c.deleted ? QStringLiteral("0") : QStringLiteral("1"));
        // The rename stands or falls with the deletion: stored once when the save succeeds, not at
        // all when it fails.
        EXPECT_EQ(cell(QStringLiteral("select count(*) from XT_ICD900 where JBMC00='改名'")),
                  c.deleted ? QStringLiteral("1") : QStringLiteral("0"));
        EXPECT_FALSE(db.inTransaction());
        // This pass's window goes before the rows are restored, and the changes it may still hold
        // go with it.
        delete window.data();
        // The first pass leaves I10.X00 renamed and I15 deleted, so the name is set back and the
        // row inserted again. Statements that find nothing to mend change nothing.
        db.exec(QStringLiteral("update XT_ICD900 set JBMC00='原发性高血压' where ICD900='I10.X00'"));
        db.exec(QStringLiteral("update XT_ICD900 set JBMC00='继发性高血压' where ICD900='I15'"));
        given(QStringLiteral("insert into XT_ICD900 (ICD900, JBMC00, PYSM00, WBSM00, SFCRB0, SFYX00, XTBZ00) values "
                             "('I15', '继发性高血压', 'jfxgxy', 'xwyg', '0', '1', '0') on conflict do nothing"));
    }
}

TEST_F(IcdCodeTableTest, ACodeChosenInTheLookupIsShownInItsBlock)
{
    auto* w = open<TfrmYS_ICDBM>();
    auto* tree = Find<QTreeWidget>(w, "fcTreeViewICD");
    auto* lookup = Find<TInputEditBDE>(w, "InputEditBDE1");
    // Starting in the other block makes sure that the lookup itself has to change the selected
    // node.
    tree->setCurrentItem(node(w, QStringLiteral("I10-I15")));
    lookup->setFocus();
    QTest::keyClick(lookup, 'm');
    QCoreApplication::processEvents();
    TfrmdisplayinputBDE* hint = lookup->hintWindow();
    ASSERT_TRUE(hint->isVisible());
    QTest::keyClicks(hint->SearchEdit(), QStringLiteral("xw"));
    // The letters make up "mxw", and only 慢性胃炎 has initials beginning so; 胃炎 has "wy".
    ASSERT_EQ(hint->rowCount(), 1);
    QTest::keyClick(hint->SearchEdit(), Qt::Key_Return);
    QCoreApplication::processEvents();
    // Seven characters cover the range K20-K31 in front of the block's name.
    EXPECT_EQ(s(tree->currentItem()->text(0)).substr(0, 7), "K20-K31");
    EXPECT_EQ(listed(w), (QStringList{QStringLiteral("K29.700"), QStringLiteral("K29.701")}));
    // The cursor stands on the chosen code, not on the block's first one, K29.700.
    EXPECT_EQ(s(Find<QLineEdit>(w, "Edit1")->text()), "K29.701");
    EXPECT_TRUE(lookup->text().isEmpty());
}

// The classification browser searches and lists like the ICD picker but chooses nothing:
// Enter leaves it open and unchanged, Esc closes it.
TEST_F(IcdCodeTableTest, TheBrowserListsAndSearchesButChoosesNothing)
{
    // The parameters are set before the window opens, so that it starts with a search by code that
    // matches from the beginning.
    WsParams.YS_ZDCYZD = '0';
    WsParams.FZSRF0 = QStringLiteral("编码");
    WsParams.IPTDRT = LookupMatch::FromStart;
    auto* w = open<TfrmYS_ICDBMFL>();
    auto* b = Find<TfrmICDBM>(w, "frmICDBM");
    EXPECT_FALSE(Find<QToolButton>(b, "BtnConform")->isVisible());
    QTreeWidgetItem* block = nullptr;
    // The iterator visits nodes at every depth, so the block is found whether or not it is nested
    // under another node.
    for (QTreeWidgetItemIterator it(Find<QTreeWidget>(b, "fcTreeViewICD")); *it; ++it)
        if ((*it)->text(0).startsWith(QStringLiteral("K20-K31")))
            block = *it;
    ASSERT_NE(block, nullptr);
    // The click below goes to a position in the viewport, so the node must be scrolled into view
    // first.
    Find<QTreeWidget>(b, "fcTreeViewICD")->scrollToItem(block);
    QTest::mouseClick(Find<QTreeWidget>(b, "fcTreeViewICD")->viewport(), Qt::LeftButton, {}, Find<QTreeWidget>(b, "fcTreeViewICD")->visualItemRect(block).center());
    ASSERT_EQ(Find<QTableView>(b, "DBGridEhICD")->model()->rowCount(), 2);
    EXPECT_EQ(s(Find<QTableView>(b, "DBGridEhICD")->model()->index(1, 1).data().toString()), "慢性胃炎");

    Find<QLineEdit>(b, "IedtFind")->setFocus();
    Find<QLineEdit>(b, "IedtFind")->selectAll();
    typeText(Find<QLineEdit>(b, "IedtFind"), QStringLiteral("I1"));
    // I10.X00, I15 and I15.001 match. The search covers the whole table and is not limited to the
    // block K20-K31 selected before.
    ASSERT_EQ(Find<QTableView>(b, "DBGridEhICD")->model()->rowCount(), 3) << "the codes beginning with I1";
    QTest::keyClick(Find<QLineEdit>(b, "IedtFind"), Qt::Key_Return);
    QTest::mouseDClick(Find<QTableView>(b, "DBGridEhICD")->viewport(), Qt::LeftButton, {},
                       Find<QTableView>(b, "DBGridEhICD")->visualRect(Find<QTableView>(b, "DBGridEhICD")->model()->index(0, 0)).center());
    EXPECT_TRUE(w->isVisible()) << "Enter and a double click leave the window open";
    EXPECT_TRUE(b->isVisible());
    EXPECT_EQ(Find<QTableView>(b, "DBGridEhICD")->model()->rowCount(), 3);
    // A QPointer becomes null when its object is deleted, so the check after Esc does not touch a
    // window that is already gone.
    QPointer<QWidget> alive(w);
    QTest::keyClick(Find<QLineEdit>(b, "IedtFind"), Qt::Key_Escape);
    // Deletions requested with deleteLater are not carried out by an ordinary processEvents call
    // here, so they are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Hidden and deleted both count as closed.
    EXPECT_TRUE(alive.isNull() || !alive->isVisible()) << "Esc closes the window";
}

}  // namespace
