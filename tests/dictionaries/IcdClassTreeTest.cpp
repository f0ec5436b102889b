// The hospital's ICD classification tree: how the rows are placed, which code a new node
// gets, and the maintenance window driven as a user drives it (a node added and stored,
// the tree held still while a node is open, a node of the hospital's own given its codes,
// a code listed twice refused, a node deleted with its codes).
#include "support/TestText.h"
#include "support/FindWidget.h"
#include "DictionaryFixture.h"
#include "support/TestDatabase.h"
#include "dictionaries/IcdClassTree.h"
#include "dictionaries/TfrmYS_ICDBMFLWH.h"
#include "widgets/CachedRowsModel.h"
#include "widgets/InputEditBDE.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// Only the code matters for placing a row, so the id and caption simply repeat it.
IcdClassRow classRow(const char* code)
{
    IcdClassRow r;
    r.code = QString::fromLatin1(code);
    r.id = r.code;
    r.caption = r.code;
    r.ownFlag = QStringLiteral("0");
    return r;
}

// Each row's parent code and segment, in row order.
QString placed(std::initializer_list<const char*> codes)
{
    // The codes are passed on in the order given, and each case lists them in ascending order, so
    // that a parent comes before its descendants.
    QList<IcdClassRow> rows;
    for (const char* c : codes)
        rows.append(classRow(c));
    QStringList out;
    // An empty ParentCode means the node hangs at the top, written here as "root". "001/002"
    // therefore stands for the code 001002 under the node 001.
    for (const IcdClassNode& n : BuildIcdClassNodes(rows))
        out << (n.record.ParentCode.isEmpty() ? QStringLiteral("root") : n.record.ParentCode) + u'/' + n.record.Segment;
    return out.join(u' ');
}

// The segment is what remains of a code once the parent's code is cut from its front: 001001001
// under 001001 leaves 001. The nearest ancestor wins, so that row does not hang under 001 with the
// segment 001001.
TEST(IcdClassTreeRules, RowsHangUnderTheNearestNodeWhoseCodeBeginsTheirs)
{
    EXPECT_EQ(s(placed({"001", "001001", "001002", "002"})), "root/001 001/001 001/002 root/002");
    EXPECT_EQ(s(placed({"001", "001001", "001001001", "001002", "002001"})),
              "root/001 001/001 001001/001 001/002 root/002001")
        << "a row whose parent is gone hangs under the root with its whole code";
    // After going down to 002001001, the code 003 begins with none of the open branch's codes, so
    // placing has to climb all the way back to the root.
    EXPECT_EQ(s(placed({"001", "002", "002001", "002001001", "003"})), "root/001 root/002 002/001 002001/001 root/003");
}

TEST(IcdClassTreeRules, TheNextChildCodeFollowsTheLargestShortestDescendant)
{
    // The code is that of the parent, empty for the root. In these cases an empty largest code
    // always goes with a count of 0, which means that the parent has no children yet.
    struct Case {
        const char* code;
        const char* largest;
        int count;
        const char* next;
    };
    // Without children the result is the parent's code followed by 001, as in 009001. Otherwise
    // the largest code is raised by one as a number with its leading zeros kept: 009003 gives
    // 009004, 001999 gives 002000, and 999 grows by a digit to 1000. A code that is not all
    // digits, such as 0a1, gives an empty string.
    for (const Case c : {Case{"", "", 0, "001"}, Case{"009", "", 0, "009001"}, Case{"009", "009003", 3, "009004"},
                         Case{"001", "001999", 999, "002000"}, Case{"", "999", 999, "1000"},
                         Case{"0a1", "", 0, ""}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(NextIcdChildCode(QLatin1String(c.code), QLatin1String(c.largest), c.count), QLatin1String(c.next));
    }
}

// Gives each test a tree of four nodes: 009 with the children 009001 and 009002, and 011 with
// none. Only 009002 is the hospital's own node (ZDYBZ0 '1') and has a listed code. The tests
// compare fixed codes, ids and row counts with this stock, so a change to it reaches into their
// expected values.
class IcdClassTreeTest : public DictionaryFixture {
protected:
    void SetUp() override
    {
        DictionaryFixture::SetUp();
        db.exec(QStringLiteral("delete from BM_ICDMX0"));
        db.exec(QStringLiteral("delete from BM_ICD000"));
        // The next id drawn is 100, clear of the ids 1 to 4 given by hand. The test that adds a
        // node expects exactly this id in the stored row.
        db.exec(QStringLiteral("select setval('SQ_BM_ICD000_ID0000', 100, false)"));
        // BH0000 holds the whole code including the parent's part. Rows 2 and 4 share the range
        // I10-I15 on purpose or not at no cost: nodes are told apart by BH0000, never by their
        // range.
        db.exec(QStringLiteral("insert into BM_ICD000 (ID0000, ICD000, JBLBSM, PYSM00, BH0000, ZDYBZ0) values "
                               "(1, 'I00-I99', '循环系统疾病', 'xhxtjb', '009', '0'), "
                               "(2, 'I10-I15', '高血压性疾病', 'gxyxjb', '009001', '0'), "
                               "(3, 'K00-K93', '消化系统疾病', 'xhxtjb', '011', '0'), "
                               "(4, 'I10-I15', '本院高血压', 'bygxy', '009002', '1')"));
        db.exec(QStringLiteral("insert into BM_ICDMX0 (BH0000, ICD000) values ('009002', 'I10.X00')"));
        // These are the two codes the lookup must find by their initials. I10.X00 may already be
        // in the table, as TearDown removes only I15.000, so a conflict is passed over.
        db.exec(QStringLiteral("insert into XT_ICD900 (ICD900, JBMC00, PYSM00, WBSM00, SFYX00) values "
                               "('I10.X00', '原发性高血压', 'yfxgxy', 'drng', '1'), "
                               "('I15.000', '肾血管性高血压', 'sxgxgxy', 'jtty', '1') on conflict do nothing"));
        db.commit();
    }
    void TearDown() override
    {
        for (const char* t : {"BM_ICDMX0", "BM_ICD000"})
            db.exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        db.exec(QStringLiteral("delete from XT_ICD900 where ICD900='I15.000'"));
        db.commit();
        DictionaryFixture::TearDown();
    }
    // Walks the whole tree, at every depth, and gives nullptr if the code is absent. Nodes with an
    // empty Id have no stored row and are passed over, even if their code matches. The tests look
    // a node up again after a refresh instead of keeping the old pointer.
    QTreeWidgetItem* nodeOf(TfrmYS_ICDBMFLWH* w, const QString& code)
    {
        for (QTreeWidgetItemIterator it(Find<QTreeWidget>(w, "fcTreeViewICD")); *it; ++it)
            if (w->NodeCode(*it) == code && !w->NodeRecord(*it).Id.isEmpty())
                return *it;
        return nullptr;
    }
};

// Follows one node through its life: offered a code, held open against a change of selection,
// refused while incomplete, stored, edited and finally reloaded. Each stage builds on the state
// the one before it left, so the order cannot be changed.
TEST_F(IcdClassTreeTest, ANodeAddedUnderTheSelectedOneTakesTheNextCodeAndIsStored)
{
    auto* w = open<TfrmYS_ICDBMFLWH>();
    auto* tree = Find<QTreeWidget>(w, "fcTreeViewICD");
    auto* description = Find<QLineEdit>(w, "EditJBLBMS");
    auto* start = Find<QLineEdit>(w, "EditICDStart");
    auto* end = Find<QLineEdit>(w, "EditICDEnd");
    auto* segment = Find<QLineEdit>(w, "EditBH1");
    auto* pinyin = Find<QLineEdit>(w, "EditPYSM");
    EXPECT_EQ(s(w->windowTitle()), "国际疾病标准分类码维护");
    QTreeWidgetItem* circulation = nodeOf(w, QStringLiteral("009"));
    ASSERT_NE(circulation, nullptr);
    EXPECT_EQ(circulation->childCount(), 2);
    EXPECT_EQ(s(circulation->child(0)->text(0)), "I10-I15 高血压性疾病");
    tree->setCurrentItem(circulation);
    EXPECT_EQ(s(description->text()), "循环系统疾病");

    click(Find<QToolButton>(w, "BtnAdd"));
    EXPECT_EQ(w->FState, QStringLiteral("ADD"));
    EXPECT_EQ(s(Find<QLineEdit>(w, "EditBH")->text()), "009");
    // The children of 009 are 009001 and 009002, so the next code is 009003. The parent's part 009
    // is shown in EditBH and only the node's own part here.
    EXPECT_EQ(s(segment->text()), "003");
    // The tree stays on the new node until it is stored or dropped.
    tree->setCurrentItem(nodeOf(w, QStringLiteral("011")));
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("请先保存数据，或取消!"));
    // The attempt to select 011 is undone along with the warning: the new, unsaved node is current
    // again.
    EXPECT_EQ(s(tree->currentItem()->text(0)), "新增节点");

    // Save refuses a node without its range.
    click(Find<QToolButton>(w, "BtnSave"));
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("ICD的【开始段】和【结束段】不能为空!"));
    // From here on the form is filled by keyboard alone, with Return finishing each field.
    typeText(start, QStringLiteral("I20"));
    QTest::keyClick(start, Qt::Key_Return);
    typeText(end, QStringLiteral("I25"));
    QTest::keyClick(end, Qt::Key_Return);
    typeText(description, QStringLiteral("缺血性心脏病"));
    QTest::keyClick(description, Qt::Key_Return);
    EXPECT_EQ(s(pinyin->text()), "qxxxzb") << "Enter on the description gives its pinyin";
    QTest::keyClick(pinyin, Qt::Key_Return);
    QTest::keyClick(segment, Qt::Key_Return);
    // Return on the check box, the last field, stores the node; no click on Save is needed for the
    // message that follows.
    QTest::keyClick(Find<QCheckBox>(w, "CheckBoxZDYBZ0"), Qt::Key_Return);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("保存成功!"));
    EXPECT_EQ(w->FState, QStringLiteral("BROWSE"));
    // The two range fields are stored as one value, I20-I25, and the row is found under the joined
    // code 009 + 003.
    EXPECT_EQ(s(cell(QStringLiteral("select ID0000 || '|' || ICD000 || '|' || JBLBSM || '|' || PYSM00 || '|' || ZDYBZ0 "
                                    "from BM_ICD000 where BH0000='009003'"))),
              "100|I20-I25|缺血性心脏病|qxxxzb|0");
    // The node's caption takes on the stored range and description at once, before any refresh.
    EXPECT_EQ(s(tree->currentItem()->text(0)), "I20-I25 缺血性心脏病");

    // Edited again without a refresh, the stored code keeps its parent's part once.
    click(Find<QToolButton>(w, "BtnEdit"));
    // Selecting the old text makes the typing replace it instead of adding to it.
    description->selectAll();
    typeText(description, QStringLiteral("缺血性心脏病类"));
    click(Find<QToolButton>(w, "BtnSave"));
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("保存成功!"));
    // The row is sought by its id, so a code with the parent's part doubled, such as 009009003,
    // would show up here instead of giving no row.
    EXPECT_EQ(s(cell(QStringLiteral("select BH0000 || '|' || JBLBSM from BM_ICD000 where ID0000=100"))), "009003|缺血性心脏病类");
    EXPECT_FALSE(db.inTransaction());

    // Refresh shows the node where the view puts it.
    click(Find<QToolButton>(w, "BtnRefresh"));
    // The node is looked up afresh, since the refresh loads the tree again.
    QTreeWidgetItem* stored = nodeOf(w, QStringLiteral("009003"));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(w->NodeCode(stored->parent()), QStringLiteral("009"));
    EXPECT_EQ(s(stored->text(0)), "I20-I25 缺血性心脏病类");
}

// A code names one node: another user stores the next code under the same parent while
// this one is being added; the save is refused in the system's words, nothing of it is
// stored, and the node stays in the adding state to take another code.
TEST_F(IcdClassTreeTest, ACodeTakenMeanwhileIsRefusedAndNothingMerges)
{
    auto* w = open<TfrmYS_ICDBMFLWH>();
    auto* segment = Find<QLineEdit>(w, "EditBH1");
    Find<QTreeWidget>(w, "fcTreeViewICD")->setCurrentItem(nodeOf(w, QStringLiteral("009")));
    click(Find<QToolButton>(w, "BtnAdd"));
    ASSERT_EQ(s(segment->text()), "003");
    TestSession other(QStringLiteral("icd_other_user"), true);
    // The other user's row arrives after 003 was offered and before the save, so the code this
    // window holds is out of date by the time it is stored.
    other.exec("insert into BM_ICD000 (ID0000, ICD000, JBLBSM, BH0000, ZDYBZ0) values "
               "(50, 'I30-I52', '其他类型的心脏病', '009003', '0')");
    typeText(Find<QLineEdit>(w, "EditICDStart"), QStringLiteral("I20"));
    typeText(Find<QLineEdit>(w, "EditICDEnd"), QStringLiteral("I25"));
    typeText(Find<QLineEdit>(w, "EditJBLBMS"), QStringLiteral("缺血性心脏病"));
    click(Find<QToolButton>(w, "BtnSave"));
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(s(shown[0].text), "层次编号\"009003\"已经存在,请重新输入!");
    // string_agg joins the names of all rows with this code, so a second row or an overwritten
    // name would both change the result.
    EXPECT_EQ(s(cell(QStringLiteral("select string_agg(JBLBSM, ',') from BM_ICD000 where BH0000='009003'"))),
              "其他类型的心脏病");
    EXPECT_EQ(w->FState, QStringLiteral("ADD"));
    EXPECT_FALSE(db.inTransaction());
    // Only the node's own part is replaced; with the parent's 009 it makes 009004. The range and
    // description typed before the refusal are still in the form and are stored with it.
    segment->setText(QStringLiteral("004"));
    click(Find<QToolButton>(w, "BtnSave"));
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("保存成功!"));
    EXPECT_EQ(s(cell(QStringLiteral("select JBLBSM from BM_ICD000 where BH0000='009004'"))), "缺血性心脏病");
}

// A node being added exists only in the tree until it is saved, so dropping it must leave both the
// parent's child count and the table's four rows unchanged.
TEST_F(IcdClassTreeTest, CancelWhileAddingDropsTheNewNodeAndReturnsToItsParent)
{
    auto* w = open<TfrmYS_ICDBMFLWH>();
    auto* tree = Find<QTreeWidget>(w, "fcTreeViewICD");
    tree->setCurrentItem(nodeOf(w, QStringLiteral("011")));
    click(Find<QToolButton>(w, "BtnAdd"));
    // 011 has no children, so numbering starts at 001.
    EXPECT_EQ(s(Find<QLineEdit>(w, "EditBH1")->text()), "001");
    click(Find<QToolButton>(w, "BtnCancel"));
    EXPECT_EQ(w->FState, QStringLiteral("BROWSE"));
    EXPECT_EQ(w->NodeCode(tree->currentItem()), QStringLiteral("011"));
    EXPECT_EQ(tree->currentItem()->childCount(), 0);
    EXPECT_EQ(count(QStringLiteral("BM_ICD000")), 4);
}

// Goes through the code list of an own node: what it shows, how a range node differs, a refused
// and an accepted code, and the deletion of the node with its list.
TEST_F(IcdClassTreeTest, AnOwnNodeListsItsCodesAndRefusesACodeTwice)
{
    auto* w = open<TfrmYS_ICDBMFLWH>();
    auto* tree = Find<QTreeWidget>(w, "fcTreeViewICD");
    auto* codes = Find<DictGrid>(w, "DBGridEh1");
    tree->setCurrentItem(nodeOf(w, QStringLiteral("009002")));
    EXPECT_TRUE(Find<QCheckBox>(w, "CheckBoxZDYBZ0")->isChecked());
    EXPECT_TRUE(Find<QGroupBox>(w, "GroupICD")->isEnabled());
    ASSERT_EQ(w->Codes()->rowCount(), 1);
    // BM_ICDMX0 was given only the node and the code; the disease name shown here belongs to the
    // code's row in XT_ICD900.
    EXPECT_EQ(s(w->Codes()->text(0, "JBMC00")), "原发性高血压");

    // A range node lists none and its panel stays closed.
    tree->setCurrentItem(nodeOf(w, QStringLiteral("009001")));
    EXPECT_EQ(w->Codes()->rowCount(), 0);
    EXPECT_FALSE(Find<QGroupBox>(w, "GroupICD")->isEnabled());
    tree->setCurrentItem(nodeOf(w, QStringLiteral("009002")));

    // The same code again, then a new one: the save refuses the pair and keeps nothing.
    struct Step {
        const char* initials;
        bool stored;
    };
    // "yfx" finds I10.X00, which the node already lists, and "sxg" finds I15.000, which is new.
    // The refused step comes first and ends with a refresh, so the second starts again from the
    // one stored code.
    for (const Step step : {Step{"yfx", false}, Step{"sxg", true}}) {
        SCOPED_TRACE(step.initials);
        click(Find<QToolButton>(w, "BtnAdd_ICD"));
        // The index of the row just added. Choosing a code fills this row and adds no further one,
        // which the row count after the choice confirms.
        const int row = w->Codes()->rowCount() - 1;
        codes->setFocus();
        // As with the drugs, the first letter is pressed on the grid and released on the widget
        // that has the focus by then, which is the lookup's.
        QTest::keyPress(codes, step.initials[0]);
        QTest::keyRelease(QApplication::focusWidget(), step.initials[0]);
        QCoreApplication::processEvents();
        TfrmdisplayinputBDE* hint = Find<TInputEditBDE>(w, "InpEdtXyzd")->hintWindow();
        ASSERT_TRUE(hint->isVisible());
        // Adding 1 to the pointer skips the letter already typed on the grid: "yfx" leaves "fx".
        QTest::keyClicks(hint->SearchEdit(), QString::fromLatin1(step.initials + 1));
        ASSERT_GE(hint->rowCount(), 1);
        QTest::keyClick(hint->SearchEdit(), Qt::Key_Return);
        QCoreApplication::processEvents();
        ASSERT_EQ(w->Codes()->rowCount(), row + 1);
        click(Find<QToolButton>(w, "BtnSave_ICD"));
        if (step.stored) {
            boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("保存成功！"));
            EXPECT_FALSE(Find<QToolButton>(w, "BtnSave_ICD")->isEnabled());
        } else {
            const auto shown = boxes.take();
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].kind, int(IMessageBoxes::Warning));
            EXPECT_TRUE(Find<QToolButton>(w, "BtnSave_ICD")->isEnabled()) << "the rows stay to be mended";
            // The refused duplicate is still in the list; the refresh throws it away, so that the
            // next step does not try to save it again.
            click(Find<QToolButton>(w, "BthRefresh_ICD"));
        }
        EXPECT_FALSE(db.inTransaction());
    }
    // Sorting inside string_agg keeps the comparison independent of the order in which the rows
    // are read.
    EXPECT_EQ(s(cell(QStringLiteral("select string_agg(ICD000, ',' order by ICD000) from BM_ICDMX0 where BH0000='009002'"))),
              "I10.X00,I15.000");

    // Deleting the node takes its codes with it.
    boxes.answer(IMessageBoxes::Yes);
    tree->setFocus();
    click(Find<QToolButton>(w, "BtnDelete"));
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("确定删除节点？"));
    EXPECT_EQ(nodeOf(w, QStringLiteral("009002")), nullptr);
    // Both codes of the node are gone, and of the four nodes only the deleted one is missing.
    EXPECT_EQ(count(QStringLiteral("BM_ICDMX0")), 0);
    EXPECT_EQ(count(QStringLiteral("BM_ICD000")), 3);
}

}  // namespace
