// "传染病维护" offscreen against the test database: names typed into the grid get their
// code from the sequence and their initials from the database, are checked and written
// together by 保存, and the other buttons behave as the user meets them.
#include "CardFixture.h"
#include "support/FindWidget.h"
#include "db/DataModule.h"
#include "public_health/DiseaseNameRules.h"
#include "public_health/TfrmYS_CRBWH.h"
#include "support/GridCells.h"
#include "support/UserTyping.h"
#include "widgets/CachedRowsModel.h"
#include "widgets/DictGrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>

namespace {

// Types disease names into the grid of the dictionary window and follows them from the cell editor
// through the window's cached rows to BM_JBMCZD. Two helpers read the same three columns in the
// same format, row() from the cached rows and stored() from the table, so a test can show what is
// still unsaved. The window's edit state runs through the tests: 0 is browsing, 1 adding and 2
// editing. Changes made in states 1 and 2 reach the table with the save.
class DiseaseNameDictionaryTest : public CardFixture {
protected:
    // The window is put back to browsing before it is deleted, the state in which it closes
    // without asking. BM_JBMCZD is emptied here because CardFixture does not cover it.
    void TearDown() override
    {
        if (window)
            window->SetEditState(0);
        delete window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        given(u("DELETE FROM BM_JBMCZD"));
        CardFixture::TearDown();
    }
    TfrmYS_CRBWH& open()
    {
        window = new TfrmYS_CRBWH(db);
        window->resize(800, 400);
        window->show();
        QApplication::setActiveWindow(window);
        return *window;
    }
    // Types into the name cell, column 1, through its real editor. PostEditor hands the text over
    // to the row; until then it exists in the editor alone. A failed ASSERT leaves this helper but
    // not the calling test, which carries on with the failure recorded.
    void typeName(int row, const QString& text)
    {
        QLineEdit* edit = openCellEditor<QLineEdit>(Find<DictGrid>(window, "DBGridEh1"), row, 1, QStringLiteral("CellEditor"));
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        typeAsUser(edit, text);
        Find<DictGrid>(window, "DBGridEh1")->PostEditor();
    }
    // Ordered by code, so the rows come in the order the codes were given. A column without a
    // value reads as empty text, as in "霍乱//".
    QStringList stored()
    {
        QStringList out;
        DbResult q = db.exec(u("select JBMC00, PYSM00, WBSM00 from BM_JBMCZD order by BH0000"));
        while (q.next())
            out << q.text(0) + u("/") + q.text(1) + u("/") + q.text(2);
        return out;
    }
    QString row(int r)
    {
        CachedRowsModel* m = Find<CachedRowsModel>(window, "QueryCR");
        return m->text(r, u("JBMC00")) + u("/") + m->text(r, u("PYSM00")) + u("/") + m->text(r, u("WBSM00"));
    }
    QPointer<TfrmYS_CRBWH> window;
};

// The answer is the earliest name that occurs again, not the first repeat completed: in a, b, b, a
// the second b comes before the second a, yet a is returned. Names differing in case are
// different, and an empty list gives an empty text.
TEST_F(DiseaseNameDictionaryTest, FirstDuplicateNameComparesExactly)
{
    const struct {
        QStringList names;
        const char* twice;
    } cases[] = {{{u("霍乱"), u("鼠疫"), u("霍乱")}, "霍乱"},
                 {{u("abc"), u("ABC")}, ""},
                 {{u("a"), u("b"), u("b"), u("a")}, "a"},
                 {{}, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(s(FirstDuplicateName(c.names)), c.twice) << s(c.names.join(u(",")));
}

TEST_F(DiseaseNameDictionaryTest, AddedNamesGetCodeAndInitialsAndAreSavedTogether)
{
    auto& w = open();
    EXPECT_EQ(s(Find<QLabel>(&w, "SB0")->text()), "记录数:0");
    EXPECT_EQ(s(Find<QLabel>(&w, "SB1")->text()), "浏览");
    EXPECT_FALSE(Find<QToolButton>(&w, "TBtnSave")->isEnabled());

    Find<QToolButton>(&w, "TBtnAdd")->click();
    EXPECT_EQ(w.EditState(), 1);
    EXPECT_EQ(s(Find<QLabel>(&w, "SB2")->text()), "CTRL+DEL键，删除当前记录！");
    // The code comes from a sequence whose position depends on what ran before, so the first is
    // only required to be positive and later ones are compared with it.
    const qint64 first = Find<CachedRowsModel>(&w, "QueryCR")->value(0, u("BH0000")).toLongLong();
    EXPECT_GT(first, 0);
    typeName(0, u("霍乱"));
    EXPECT_EQ(s(row(0)), "霍乱/hl/ft") << "the initials come from the database";
    // Enter on the last column appends a row with the next code; a name with a quote is
    // only a value.
    Find<DictGrid>(&w, "DBGridEh1")->GoTo(0, 3);
    QTest::keyClick(Find<DictGrid>(&w, "DBGridEh1"), Qt::Key_Return);
    ASSERT_EQ(Find<CachedRowsModel>(&w, "QueryCR")->rowCount(), 2);
    EXPECT_EQ(Find<CachedRowsModel>(&w, "QueryCR")->value(1, u("BH0000")).toLongLong(), first + 1);
    // The cursor is back in the name column, ready for the next name.
    EXPECT_EQ(Find<DictGrid>(&w, "DBGridEh1")->currentIndex().column(), 1);
    typeName(1, u("O'Hara热"));
    // Enter again appends the empty row that the save drops.
    Find<DictGrid>(&w, "DBGridEh1")->GoTo(1, 3);
    QTest::keyClick(Find<DictGrid>(&w, "DBGridEh1"), Qt::Key_Return);
    ASSERT_EQ(Find<CachedRowsModel>(&w, "QueryCR")->rowCount(), 3);

    Find<QToolButton>(&w, "TBtnSave")->click();
    EXPECT_EQ(w.EditState(), 0);
    ASSERT_EQ(stored().size(), 2);
    EXPECT_TRUE(stored().at(0).startsWith(u("霍乱/hl/")));
    // The initials drop the quote and are in lower case: O'Hara热 gives ohara, then r for 热.
    EXPECT_TRUE(stored().at(1).startsWith(u("O'Hara热/oharar/")));
    EXPECT_EQ(s(Find<QLabel>(&w, "SB0")->text()), "记录数:2");
    // stored() reads over the window's own session and would show uncommitted rows as well, so
    // this check is what proves the commit.
    EXPECT_FALSE(db.inTransaction());

    // The code of the dropped row is not used again.
    Find<QToolButton>(&w, "TBtnAdd")->click();
    // The saved rows took first and first + 1, the dropped one first + 2, so the new row gets
    // first + 3.
    EXPECT_EQ(Find<CachedRowsModel>(&w, "QueryCR")->value(2, u("BH0000")).toLongLong(), first + 3);
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(DiseaseNameDictionaryTest, DuplicatesAndBlankNamesAreRefusedOrIgnored)
{
    // The fixed codes put 鼠疫 in row 0 and 霍乱 in row 1, on which the row numbers below rely.
    given(u("INSERT INTO BM_JBMCZD (BH0000, JBMC00, PYSM00, WBSM00) VALUES (1, '鼠疫', 'sy', 'vg'), (2, '霍乱', 'hl', 'fT')"));
    auto& w = open();
    ASSERT_EQ(Find<CachedRowsModel>(&w, "QueryCR")->rowCount(), 2);
    Find<DictGrid>(&w, "DBGridEh1")->GoTo(1, 1);
    Find<QToolButton>(&w, "TBtnEdit")->click();
    EXPECT_EQ(w.EditState(), 2);
    // Clearing a name has no effect.
    typeName(1, u("  "));
    EXPECT_EQ(s(Find<CachedRowsModel>(&w, "QueryCR")->text(1, u("JBMC00"))), "霍乱");
    typeName(1, u("鼠疫"));
    Find<QToolButton>(&w, "TBtnSave")->click();
    boxes.expectOne(IMessageBoxes::Warning, u("鼠疫\"重复输入!"));
    EXPECT_EQ(Find<DictGrid>(&w, "DBGridEh1")->currentIndex().row(), 0) << "the first of the two";
    EXPECT_EQ(w.EditState(), 2);
    // The duplicate is found before anything is written: the table is unchanged, and the window
    // stays in editing so that the name can be corrected.
    EXPECT_EQ(stored(), (QStringList{u("鼠疫/sy/vg"), u("霍乱/hl/fT")}));

    // 取消 gives the stored rows back.
    Find<QToolButton>(&w, "TBtnCancel")->click();
    EXPECT_EQ(w.EditState(), 0);
    EXPECT_EQ(s(Find<CachedRowsModel>(&w, "QueryCR")->text(1, u("JBMC00"))), "霍乱");

    // Ctrl+Del removes a row; the save deletes it.
    Find<QToolButton>(&w, "TBtnEdit")->click();
    Find<DictGrid>(&w, "DBGridEh1")->GoTo(0, 0);
    // Removes the row from the cached rows; the table loses it with the save that follows.
    QTest::keyClick(Find<DictGrid>(&w, "DBGridEh1"), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Find<CachedRowsModel>(&w, "QueryCR")->rowCount(), 1);
    Find<QToolButton>(&w, "TBtnSave")->click();
    EXPECT_EQ(stored(), QStringList{u("霍乱/hl/fT")});
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(DiseaseNameDictionaryTest, DeleteAsksAndClosingWhileEditingAsks)
{
    given(u("INSERT INTO BM_JBMCZD (BH0000, JBMC00) VALUES (1, '鼠疫'), (2, '霍乱')"));
    auto& w = open();
    Find<DictGrid>(&w, "DBGridEh1")->GoTo(0, 0);
    // The answer is queued before the click, because the question comes up while the click is
    // being handled.
    boxes.answer(IMessageBoxes::No);
    Find<QToolButton>(&w, "TBtnDelete")->click();
    boxes.expectOne(IMessageBoxes::Question, u("真的要删除吗?"));
    EXPECT_EQ(stored().size(), 2);
    boxes.answer(IMessageBoxes::Yes);
    Find<QToolButton>(&w, "TBtnDelete")->click();
    boxes.expectOne(IMessageBoxes::Question, u("真的要删除吗?"));
    // Unlike Ctrl+Del, the button deletes from the table at once, without a save.
    EXPECT_EQ(stored(), QStringList{u("霍乱//")});
    EXPECT_EQ(Find<CachedRowsModel>(&w, "QueryCR")->rowCount(), 1);

    Find<QToolButton>(&w, "TBtnAdd")->click();
    boxes.answer(IMessageBoxes::No);
    // close() returns false when the window refuses to close, here because the answer was No.
    EXPECT_FALSE(w.close());
    boxes.expectOne(IMessageBoxes::Question, u("还未保存,您真的要退出吗？"));
    Find<QToolButton>(&w, "TBtnCancel")->click();
    EXPECT_TRUE(w.close()) << "browsing closes without a question";
    EXPECT_EQ(boxes.pending(), 0u);
}

}  // namespace
