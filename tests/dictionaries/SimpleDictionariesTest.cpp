// The simple code dictionaries, driven as a user drives them: Add, typing into the grid,
// the lists of a cell, Save, Modify, Delete, Cancel and the grid's keys; the rows they
// leave in the database and the boxes they show.
#include "support/TestText.h"
#include "DictionaryFixture.h"
#include "dictionaries/SimpleDictionaries.h"
#include "support/FindWidget.h"
#include "support/TestDatabase.h"

#include <QLabel>
#include <QStatusBar>

namespace {

// Drives the code dictionary windows against a real database: rows are given, a window is opened,
// toolbar buttons and grid cells are worked, and then the boxes, the window and the tables are
// compared. FOperMode ties the steps together: 0 is browsing, 1 adding and 2 modifying, and a save
// returns it to 0 or keeps it depending on how it ended. An answer or an onShow action has to be
// set before the click that raises the box. Many tests end by checking that the shared connection
// has no transaction left open, after refused saves as well as successful ones.
class SimpleDictionariesTest : public DictionaryFixture {};

TEST_F(SimpleDictionariesTest, ADrugUsageIsStoredWithWhatWasChosenAndItsSearchCodes)
{
    given(QStringLiteral("insert into BQ_YFLB00 (YFLBID, YFLBMC) values (1, '口服类'), (2, '注射类')"));
    auto* w = open<TfrmYS_YPYF>();
    EXPECT_EQ(s(w->windowTitle()), "药品用法设置");
    EXPECT_EQ(s(w->SBPanel[0]->text()), "记录数:0");
    EXPECT_EQ(s(w->SBPanel[1]->text()), "浏览");
    EXPECT_FALSE(Find<QToolButton>(w, "TBtnSave")->isEnabled());
    EXPECT_FALSE(Find<QToolButton>(w, "TBtnHelp")->isVisible());

    click(Find<QToolButton>(w, "TBtnAdd"));
    EXPECT_EQ(w->FOperMode, 1);
    EXPECT_EQ(s(w->SBPanel[1]->text()), "增加");
    EXPECT_EQ(s(w->SBPanel[2]->text()), "CTRL+DEL键，删除当前记录！");
    EXPECT_FALSE(Find<QToolButton>(w, "TBtnExit")->isEnabled());
    typeCell(FindOnly<DictGrid>(w), 0, 0, QStringLiteral("舌下含服"));
    EXPECT_EQ(s(w->Model()->text(0, "PYSM00")), "sxhf") << "the codes follow the typed name";
    EXPECT_EQ(w->CurrentColumn(), 1) << "Enter goes on to the next column";
    pickCell(FindOnly<DictGrid>(w), 0, 4, QStringLiteral("注射类"));
    pickCell(FindOnly<DictGrid>(w), 0, 3, QStringLiteral("允许"));
    typeCell(FindOnly<DictGrid>(w), 0, 8, QStringLiteral("0730"), false);
    click(Find<QToolButton>(w, "TBtnSave"));
    // This empties the list of boxes without judging it, so the test makes no statement about what
    // the save may show.
    boxes.take();
    EXPECT_EQ(w->FOperMode, 0);
    EXPECT_EQ(s(w->SBPanel[0]->text()), "记录数:1");

    DbResult r = db.exec(QStringLiteral("select * from BM_YPYF00"));
    ASSERT_TRUE(r.next());
    // The key is trimmed before the comparison, so blanks that pad the column do not matter.
    EXPECT_EQ(s(r.text("YFID00").trimmed()), "1") << "the key is the sequence's plain digits";
    EXPECT_EQ(s(r.text("YPYFMC")), "舌下含服");
    EXPECT_EQ(s(r.text("PYSM00")), "sxhf");
    // This code is checked for being filled, not for its exact letters.
    EXPECT_FALSE(r.text("WBSM00").isEmpty());
    // The cell was picked by the name 注射类, but what is stored is that category's key, 2.
    EXPECT_EQ(s(r.text("YFLBID")), "2");
    EXPECT_EQ(s(r.text("YXTZBZ")), "0");
    EXPECT_EQ(s(r.text("YPYFBZ")), "1");
    EXPECT_EQ(s(r.text("TYBZ00")), "1");
    // The four digits typed as 0730 are stored with a colon.
    EXPECT_EQ(s(r.text("MRQSSJ")), "07:30");
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(SimpleDictionariesTest, TheDefaultStartTimeIsCheckedBeforeTheSave)
{
    given(QStringLiteral("insert into BQ_YFLB00 (YFLBID, YFLBMC) values (1, '口服类')"));
    // The cases sit on the edges of a valid time: hour 24 and minute 60 are refused, and so is an
    // hour without minutes. An empty entry is allowed, since the time is optional.
    const struct {
        const char* typed;
        bool refused;
        const char* stored;
    } cases[] = {{"2400", true, ""}, {"1260", true, ""}, {"0800", false, "08:00"}, {"", false, ""}, {"08", true, ""}};
    // Numbers the names and also tracks the stored rows: within a case, n - 1 rows are expected
    // from earlier cases. 2400 and 1260 each raise n to 1 and put it back to 0, 0800 and the empty
    // entry store rows 1 and 2, and 08 runs with n at 3 and expects a count of 2.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        auto* w = open<TfrmYS_YPYF>();
        click(Find<QToolButton>(w, "TBtnAdd"));
        // The accepted cases leave rows behind, so the new row's number grows from case to case
        // and is read from the window instead of being fixed.
        typeCell(FindOnly<DictGrid>(w), w->CurrentRow(), 0, QStringLiteral("用法%1").arg(++n));
        pickCell(FindOnly<DictGrid>(w), w->CurrentRow(), 4, QStringLiteral("口服类"));
        typeCell(FindOnly<DictGrid>(w), w->CurrentRow(), 8, QString::fromLatin1(c.typed), false);
        click(Find<QToolButton>(w, "TBtnSave"));
        if (c.refused) {
            boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("默认起始时间格式不正确,正确格式如\"08:00\"!"));
            EXPECT_EQ(w->FOperMode, 1);
            EXPECT_EQ(w->CurrentColumn(), 8);
            EXPECT_EQ(count(QStringLiteral("BM_YPYF00 where YPYFMC like '用法%'")), n - 1);
            click(Find<QToolButton>(w, "TBtnCancel"));
            // Cancel put the table back as read: the refused row is gone.
            --n;
        } else {
            EXPECT_EQ(boxes.pending(), 0u);
            // coalesce makes a null time compare as an empty string, so the empty case passes
            // whichever of the two was stored.
            EXPECT_EQ(s(cell(QStringLiteral("select coalesce(MRQSSJ, '') from BM_YPYF00 where YPYFMC=?"),
                             {QStringLiteral("用法%1").arg(n)})),
                      c.stored);
        }
        // Every case opens its own window, and the old one is removed before the next one opens.
        delete w;
    }
}

TEST_F(SimpleDictionariesTest, ASecondDrugUsageOfTheSameNameIsRefusedAndTheWindowBrowses)
{
    given(QStringLiteral("insert into BQ_YFLB00 (YFLBID, YFLBMC) values (1, '口服类')"));
    given(QStringLiteral("insert into BM_YPYF00 (YFID00, YPYFMC, PYSM00, WBSM00, YFLBID) values ('1', '口服', 'kf', 'kf', 1)"));
    // The next key handed out is 2, which is free. The new row can then clash with the given one
    // by its name alone, not by its key.
    db.exec(QStringLiteral("select setval('SQ_BM_YPYF00_YFID00', 1)"));
    db.commit();
    auto* w = open<TfrmYS_YPYF>();
    click(Find<QToolButton>(w, "TBtnAdd"));
    typeCell(FindOnly<DictGrid>(w), 1, 0, QStringLiteral("口服"));
    pickCell(FindOnly<DictGrid>(w), 1, 4, QStringLiteral("口服类"));
    click(Find<QToolButton>(w, "TBtnSave"));
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, -1);
    EXPECT_EQ(s(shown[0].text), "药品用法名称必须唯一，不能重复！");
    EXPECT_EQ(s(shown[0].caption), "药品用法设置");
    // Here the refusal ends the adding and drops the row. A taken key in the usage-note window
    // instead keeps the mode at 1, as ARefusedRowIsDroppedAndTheNextSaveStoresTheRest shows.
    EXPECT_EQ(w->FOperMode, 0) << "back to browse";
    EXPECT_EQ(w->Model()->rowCount(), 1) << "without the new row";
    EXPECT_EQ(count(QStringLiteral("BM_YPYF00")), 1);
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(SimpleDictionariesTest, TypingASkinTestNameMakesItValidAndTheNoneRowNeverShows)
{
    // Row '1' starts with YXBZ00 at '0', so the '1' found after the save can only come from
    // editing its name. Row '00' is the none row that must stay hidden and must survive.
    given(QStringLiteral("insert into BM_PS0000 (PSID00, PSMC00, PYSM00, WBSM00, YXBZ00) values "
                         "('00', '无', 'w', 'f', '1'), ('1', '旧皮试', 'jps', 'hhi', '0'), ('2', '免试', 'ms', 'qy', '1')"));
    auto* w = open<TfrmYS_PS>();
    ASSERT_EQ(w->Model()->rowCount(), 2) << "the none row stays out of the grid";
    EXPECT_EQ(s(w->Model()->text(0, "PSMC00")), "旧皮试");
    FindOnly<DictGrid>(w)->GoTo(0, 0);
    click(Find<QToolButton>(w, "TBtnEdit"));
    EXPECT_EQ(s(w->SBPanel[1]->text()), "修改");
    typeCell(FindOnly<DictGrid>(w), 0, 0, QStringLiteral("青霉素皮试"));
    click(Find<QToolButton>(w, "TBtnSave"));
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(s(cell(QStringLiteral("select YXBZ00 from BM_PS0000 where PSID00='1'"))), "1");
    EXPECT_EQ(s(cell(QStringLiteral("select PSMC00 from BM_PS0000 where PSID00='1'"))), "青霉素皮试");
    EXPECT_EQ(w->CurrentRow(), 0) << "the modified row stays current after the refresh";

    // Delete asks and stores at once; No keeps the row.
    FindOnly<DictGrid>(w)->GoTo(1, 0);
    boxes.answer(IMessageBoxes::No);
    click(Find<QToolButton>(w, "TBtnDelete"));
    EXPECT_EQ(boxes.expectOne(IMessageBoxes::Question, QStringLiteral("真的要删除吗?")).caption.toStdString(), "询问");
    // All three rows are still there; the count includes the hidden none row, which the grid
    // leaves out.
    EXPECT_EQ(count(QStringLiteral("BM_PS0000")), 3);
    boxes.answer(IMessageBoxes::Yes);
    click(Find<QToolButton>(w, "TBtnDelete"));
    boxes.take();
    // What remains is the none row and the renamed row '1', while the grid lists just the latter.
    EXPECT_EQ(count(QStringLiteral("BM_PS0000")), 2);
    EXPECT_EQ(s(cell(QStringLiteral("select PSMC00 from BM_PS0000 where PSID00='00'"))), "无");
    EXPECT_EQ(w->Model()->rowCount(), 1);
    EXPECT_EQ(s(w->SBPanel[0]->text()), "记录数:1");
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(SimpleDictionariesTest, ARefusedRowIsDroppedAndTheNextSaveStoresTheRest)
{
    given(QStringLiteral("insert into BM_YPYFSM (YFSMID, YFSMMC, PYSM00, WBSM00) values "
                         "('00', '无', 'w', 'f'), ('1', '饭前', 'fq', 'qu'), ('2', '饭后', 'fh', 'qr')"));
    // The sequence hands out a key that is taken: the new row is refused.
    given(QStringLiteral("select setval('SQ_BM_YPYFSM_YFSMID', 1)"));
    auto* w = open<TfrmYS_YPYFSM>();
    click(Find<QToolButton>(w, "TBtnAdd"));
    // The none row '00' is not listed, so the two visible rows are 0 and 1 and the new one is row
    // 2.
    typeCell(FindOnly<DictGrid>(w), 2, 0, QStringLiteral("睡前"));
    // A valid change to an existing row goes into the same save as the refused one. It must be
    // rolled back with it, yet stay in the grid for the next attempt.
    typeCell(FindOnly<DictGrid>(w), 0, 0, QStringLiteral("饭前半小时"));
    click(Find<QToolButton>(w, "TBtnSave"));
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("含有重复记录,自动删除后保存!"));
    EXPECT_EQ(w->FOperMode, 1) << "the failed save keeps its mode";
    EXPECT_EQ(s(cell(QStringLiteral("select YFSMMC from BM_YPYFSM where YFSMID='1'"))), "饭前") << "rolled back";
    EXPECT_EQ(w->Model()->rowCount(), 2) << "the refused row left the grid";
    // The second save is made without typing anything again: the change to row 0 is still pending
    // and is now stored.
    click(Find<QToolButton>(w, "TBtnSave"));
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(w->FOperMode, 0);
    EXPECT_EQ(s(cell(QStringLiteral("select YFSMMC from BM_YPYFSM where YFSMID='1'"))), "饭前半小时");
    // The three are the given rows; 睡前 was never stored.
    EXPECT_EQ(count(QStringLiteral("BM_YPYFSM")), 3);
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(SimpleDictionariesTest, AChangeOrDeletionOfARowAnotherWorkstationRemovedIsNotReportedAsDone)
{
    const QString gone = QStringLiteral("该记录已被其他工作站修改或删除，请刷新后重新保存！");
    given(QStringLiteral("insert into BM_YPYFSM (YFSMID, YFSMMC, PYSM00, WBSM00) values "
                         "('1', '饭前', 'fq', 'qu'), ('2', '饭后', 'fh', 'qr')"));
    // A second session stands for the other workstation, so its deletions happen outside the
    // window's own connection.
    TestSession other(QStringLiteral("other_desk"), true);
    auto* w = open<TfrmYS_YPYFSM>();
    ASSERT_EQ(w->Model()->rowCount(), 2);

    // The other workstation deletes the row while this one edits it.
    click(Find<QToolButton>(w, "TBtnEdit"));
    typeCell(FindOnly<DictGrid>(w), 0, 0, QStringLiteral("饭前半小时"));
    typeCell(FindOnly<DictGrid>(w), 1, 0, QStringLiteral("饭后一小时"));
    // The deletion has to come after the window has read and edited the row. The save then finds
    // no row '1' to change, and that must count as a failure, not as a change of nothing.
    other.exec("delete from BM_YPYFSM where YFSMID='1'");
    click(Find<QToolButton>(w, "TBtnSave"));
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(s(shown[0].text), s(gone));
    EXPECT_EQ(w->FOperMode, 2) << "still editing: nothing was stored";
    EXPECT_EQ(s(w->Model()->text(1, "YFSMMC")), "饭后一小时") << "the typed text stays";
    // The change to row '2' would have succeeded alone; its old name shows that one missing row
    // undoes the whole save.
    EXPECT_EQ(s(cell(QStringLiteral("select YFSMMC from BM_YPYFSM where YFSMID='2'"))), "饭后") << "rolled back whole";
    click(Find<QToolButton>(w, "TBtnCancel"));
    click(Find<QToolButton>(w, "TBtnRefresh"));

    // The other workstation deletes the row while this one asks whether to delete it.
    ASSERT_EQ(w->Model()->rowCount(), 1);
    // The action runs while the question is on screen, after the row to delete was chosen and
    // before the deletion is carried out.
    boxes.onShow([&] { other.exec("delete from BM_YPYFSM where YFSMID='2'"); });
    boxes.answer(IMessageBoxes::Yes);
    click(Find<QToolButton>(w, "TBtnDelete"));
    const auto deleted = boxes.take();
    // The first box is the question and the second reports that the row is gone.
    ASSERT_EQ(deleted.size(), 2u);
    EXPECT_EQ(s(deleted[1].text), s(gone));
    EXPECT_EQ(count(QStringLiteral("BM_YPYFSM")), 0);
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(SimpleDictionariesTest, ABlankRequiredColumnStopsTheSave)
{
    auto* w = open<TfrmYS_ZDMS>();
    click(Find<QToolButton>(w, "TBtnAdd"));
    // A name of no letters has no search codes.
    typeCell(FindOnly<DictGrid>(w), 0, 0, QStringLiteral("+++"));
    click(Find<QToolButton>(w, "TBtnSave"));
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("拼音首码不能为空!"));
    // Column 1 holds the blank search code, so the cursor is put where the user has to type.
    EXPECT_EQ(w->CurrentColumn(), 1);
    EXPECT_EQ(w->FOperMode, 1);
    EXPECT_EQ(count(QStringLiteral("BM_ZDMS00")), 0);
    // Save right after Add stores nothing: the untouched row is no change.
    click(Find<QToolButton>(w, "TBtnCancel"));
    click(Find<QToolButton>(w, "TBtnAdd"));
    // The same columns are blank as in a fresh row, but the check for required columns raises no
    // box, because nothing was typed.
    click(Find<QToolButton>(w, "TBtnSave"));
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(w->FOperMode, 0);
    EXPECT_EQ(count(QStringLiteral("BM_ZDMS00")), 0);
}

TEST_F(SimpleDictionariesTest, EditingAHandlingTextsNameMakesTheCurrentDoctorItsOwner)
{
    // Both visible texts belong to doctor 1002 of department 102, so a changed owner can be told
    // from an untouched one.
    given(QStringLiteral("insert into YS_ZDCL00 (ZDCLID, ZDCLMC, PYSM00, WBSM00, YSGZH0, SSKS00, ZDCLNR) values "
                         "('0000000000', '无', 'w', 'f', null, null, null), "
                         "('1', '扭伤', 'ns', 'rw', 1002, 102, '冷敷'), ('2', '感冒', 'gm', 'dj', 1002, 102, '多饮水')"));
    auto* w = open<TfrmYS_ZDCLWH>();
    ASSERT_EQ(w->Model()->rowCount(), 2);
    EXPECT_EQ(s(w->editYSXM->text()), "张明");
    click(Find<QToolButton>(w, "TBtnEdit"));
    typeCell(FindOnly<DictGrid>(w), 0, 0, QStringLiteral("踝关节扭伤"));
    click(Find<QToolButton>(w, "TBtnSave"));
    EXPECT_EQ(boxes.pending(), 0u);
    // Joining with || gives null as soon as one part is null, so this also proves that both doctor
    // and department were filled in.
    EXPECT_EQ(s(cell(QStringLiteral("select YSGZH0 || '/' || SSKS00 from YS_ZDCL00 where ZDCLID='1'"))), "1001/101");
    EXPECT_EQ(s(cell(QStringLiteral("select YSGZH0 || '/' || SSKS00 from YS_ZDCL00 where ZDCLID='2'"))), "1002/102")
        << "a text whose name was not touched keeps its owner";
}

TEST_F(SimpleDictionariesTest, TheGridsKeysAddRowsAndCancelRestoresTheTable)
{
    given(QStringLiteral("insert into BM_ZDMS00 (ZDMSH0, ZDMSMC, PYSM00, WBSM00) values ('1', '待查', 'dc', 'ts')"));
    auto* w = open<TfrmYS_ZDMS>();
    DictGrid* g = FindOnly<DictGrid>(w);
    // Down in the last row appends a row, in browse mode too; passing through leaves it.
    g->GoTo(0, 0);
    key(g, Qt::Key_Down);
    EXPECT_EQ(w->Model()->rowCount(), 2);
    key(g, Qt::Key_Up);
    EXPECT_EQ(w->Model()->rowCount(), 1) << "an untouched new row disappears when the cursor leaves it";
    key(g, Qt::Key_Insert);
    EXPECT_EQ(w->Model()->rowCount(), 1) << "Insert adds nothing";

    click(Find<QToolButton>(w, "TBtnEdit"));
    typeCell(FindOnly<DictGrid>(w), 0, 0, QStringLiteral("疑似"));
    // Enter from the last column appends a new row.
    g->GoTo(0, 2);
    key(g, Qt::Key_Return);
    EXPECT_EQ(w->Model()->rowCount(), 2);
    EXPECT_EQ(w->CurrentRow(), 1);
    typeCell(FindOnly<DictGrid>(w), 1, 0, QStringLiteral("复诊"));
    // Ctrl+Del takes the current row out.
    g->GoTo(0, 0);
    // Row 0 is the given row, already renamed. Afterwards the grid holds just the new 复诊, so
    // Cancel has a deletion, a change and an added row to undo.
    key(g, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(w->Model()->rowCount(), 1);

    // Closing with unsaved changes asks; No keeps the window.
    boxes.answer(IMessageBoxes::No);
    // close returns false because the answer No keeps the window open with its changes.
    EXPECT_FALSE(w->close());
    EXPECT_EQ(boxes.expectOne(IMessageBoxes::Question, QStringLiteral("还未保存,您真的要退出吗？")).caption.toStdString(),
              "询问");
    click(Find<QToolButton>(w, "TBtnCancel"));
    ASSERT_EQ(w->Model()->rowCount(), 1);
    EXPECT_EQ(s(w->Model()->text(0, "ZDMSMC")), "待查") << "as last read";
    EXPECT_EQ(s(w->Model()->text(0, "PYSM00")), "dc");
    EXPECT_FALSE(w->Model()->hasPendingChanges());
    // Save was never clicked in this test, so Ctrl+Del took the row out of the grid but not out of
    // the table.
    EXPECT_EQ(count(QStringLiteral("BM_ZDMS00")), 1);
    // In browse mode the window closes without a question.
    EXPECT_TRUE(w->close());
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(SimpleDictionariesTest, NumberKeysAreListedInNumericOrder)
{
    // Sorted as text, '10' would come before '2' and '9'. By number the order is 2, 9, 10, and
    // 'x', which is no number, goes last. The rows are given in a different order, so the order of
    // insertion cannot pass by chance.
    given(QStringLiteral("insert into BM_YPYFSM (YFSMID, YFSMMC, PYSM00, WBSM00) values "
                         "('10', '十', 's', 'f'), ('9', '九', 'j', 'v'), ('2', '二', 'e', 'f'), ('x', '其他', 'qt', 'aw')"));
    auto* w = open<TfrmYS_YPYFSM>();
    QStringList names;
    for (int r = 0; r < w->Model()->rowCount(); ++r)
        names << w->Model()->text(r, "YFSMMC");
    EXPECT_EQ(names, (QStringList{QStringLiteral("二"), QStringLiteral("九"), QStringLiteral("十"), QStringLiteral("其他")}));
}

}  // namespace
