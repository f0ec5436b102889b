// The order-template windows driven as a doctor uses them: categories in the tree, a
// template with a drug line chosen through its look-up, the save, the delete.
#include "TemplateFixture.h"
#include "support/FindWidget.h"
#include "support/GridCells.h"
#include "support/ShownWindows.h"
#include "support/TestDatabase.h"
#include "support/TestText.h"
#include "login/Session.h"
#include "templates/TfrmYs_Yzmbwh.h"
#include "widgets/DictGrid.h"
#include "widgets/InputControls.h"
#include "widgets/InputEditBDE.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Common base of the tests below. Each test prepares rows with given(), opens one window and works
// it through focus, keys and buttons. It then checks three sides: the widgets, the window's own
// state such as FState, and the stored rows through cell() and count(). Message boxes are
// collected in boxes, so an answer has to be queued before the click that raises the question.
class TemplateWindow : public TemplateFixture {
protected:
    template <typename W>
    W* open()
    {
        // The window is handed to the fixture's window member, which is why a test can close it
        // with delete window.data() and call open() again to see what a fresh opening reads from
        // the database.
        return showWindow<W>(window, 1100, 700);
    }
    static void click(QAbstractButton* b) { clickEnabled(b); }
    // A key on a line grid's cell; a look-up it opens is answered with its first row.
    void keyAndChoose(OrderTemplateWindow* w, DictGrid* grid, int row, const char* field, char key,
                      TInputEditBDE* lookup)
    {
        // Only two grids are told apart: whatever is not DBGridXymx is taken to show the item
        // model. The herbal table is a QTableWidget and cannot be passed here, so its test repeats
        // the look-up steps by hand. The casts give both branches of the conditional one common
        // type.
        auto* m = grid == Find<DictGrid>(w, "DBGridXymx") ? static_cast<CachedRowsModel*>(w->WesternModel())
                                        : static_cast<CachedRowsModel*>(w->ItemModel());
        grid->setFocus();
        // The column is looked up by field name, so the tests do not depend on the order of the
        // grid's columns.
        grid->GoTo(row, m->columnOf(QString::fromLatin1(field)));
        QTest::keyClick(grid, key);
        QCoreApplication::processEvents();
        // A failed ASSERT returns from this helper and not from the calling test, which runs on to
        // its own checks. The streamed field name tells which of several calls failed.
        ASSERT_TRUE(lookup->isVisible()) << field;
        TfrmdisplayinputBDE* hint = lookup->hintWindow();
        ASSERT_GT(hint->rowCount(), 0) << field;
        hint->chooseRow(0);
        // The queue is drained after the choice, so that work the choice posted is done before the
        // look-up is expected to be closed and before the caller reads the filled cells.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_FALSE(lookup->isVisible());
    }
    // Types into a cell through its real editor, so the value takes the way a doctor's input
    // takes, including whatever the model works out from it. The column is a model column,
    // normally got from columnOf().
    static void typeCell(DictGrid* grid, int row, int column, const QString& text)
    {
        QLineEdit* edit = openCellEditor<QLineEdit>(grid, row, column, QStringLiteral("CellEditor"));
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        // The old content is selected so that the typed text replaces it. Typing 3 into a cell
        // showing 4.1667 must give 3, not the two run together.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
};

TEST_F(TemplateWindow, OpeningCreatesTheRootOnceAndListsItsTemplates)
{
    // The first pass finds no root and has to create it; the second must find the one already
    // stored. The expectations are the same for both, so creating a root and reading one have to
    // leave the window in the same state.
    for (int i = 0; i < 2; ++i) {
        auto* w = open<TfrmYs_Gryzmbwh>();
        EXPECT_EQ(w->windowTitle().toStdString(), "个人医嘱模板维护");
        ASSERT_EQ(Find<QTreeWidget>(w, "TrVwYzMblb")->topLevelItemCount(), 1);
        EXPECT_EQ(Find<QTreeWidget>(w, "TrVwYzMblb")->topLevelItem(0)->text(0).toStdString(), "张明医嘱模板");
        EXPECT_EQ(Find<QLineEdit>(w, "EdtYzlbmc")->text().toStdString(), "张明医嘱模板");
        EXPECT_EQ(w->FState.toStdString(), "CANCEL");
        EXPECT_FALSE(Find<QWidget>(w, "PnlYzmb")->isVisible());
        EXPECT_FALSE(Find<QToolButton>(w, "TBtnSave")->isEnabled());
        // Closing the window makes the next pass build its tree from the database and not from
        // what the first window still held.
        delete window.data();
    }
    // One row after two openings proves that the second did not insert again. No box may be
    // waiting either: the root is created without telling the doctor.
    EXPECT_EQ(count("select count(*) from XT_YZMBLB where SYMBYS=1001 and MBGS00='0' and MBLBBH='00'"), 1);
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(TemplateWindow, ACategoryIsAddedWithEnterAndADeepTreeStopsAtSevenLevels)
{
    auto* w = open<TfrmYs_Gryzmbwh>();
    // The focus decides what the buttons work on. From the tree, Add starts a category; from the
    // list DBGridEhYzmb the same button starts a template, as the next test shows.
    Find<QTreeWidget>(w, "TrVwYzMblb")->setFocus();
    click(Find<QToolButton>(w, "TBtnAdd"));
    EXPECT_EQ(w->FState.toStdString(), "ADD");
    EXPECT_FALSE(Find<QTreeWidget>(w, "TrVwYzMblb")->isEnabled());
    ASSERT_TRUE(Find<QLineEdit>(w, "EdtYzlbmc")->hasFocus());
    typeText(Find<QLineEdit>(w, "EdtYzlbmc"), QStringLiteral("呼吸科"));
    // Return in the name field saves the category, without the Save button.
    QTest::keyClick(Find<QLineEdit>(w, "EdtYzlbmc"), Qt::Key_Return);
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("模板类别\"呼吸科\"增加成功!"));
    // A category's code is its parent's code followed by two digits: the first child of 00 becomes
    // 0001.
    EXPECT_EQ(cell("select MBLBMC from XT_YZMBLB where MBLBBH='0001' and SYMBYS=1001"), "呼吸科");
    EXPECT_EQ(w->FState.toStdString(), "SAVE");
    ASSERT_NE(Find<QTreeWidget>(w, "TrVwYzMblb")->currentItem(), nullptr);
    EXPECT_EQ(Find<QTreeWidget>(w, "TrVwYzMblb")->currentItem()->text(0).toStdString(), "呼吸科");
    EXPECT_EQ(w->CategoryCodes.join(u' ').toStdString(), "00 0001");

    // Five more levels below it make seven; the seventh gets no children.
    for (int level = 3; level <= 7; ++level) {
        // No item is selected between the rounds. The category just saved is the current one, so
        // each new one goes a level below it, and the fifth round fills level 7.
        Find<QTreeWidget>(w, "TrVwYzMblb")->setFocus();
        click(Find<QToolButton>(w, "TBtnAdd"));
        typeText(Find<QLineEdit>(w, "EdtYzlbmc"), QStringLiteral("第%1级").arg(level));
        QTest::keyClick(Find<QLineEdit>(w, "EdtYzlbmc"), Qt::Key_Return);
        // The success message is taken away in each round; left in place, it would be found by the
        // expectOne() for the depth warning further down.
        boxes.take();
    }
    // The root, 呼吸科 and the five levels added by the loop make seven rows.
    EXPECT_EQ(count("select count(*) from XT_YZMBLB where SYMBYS=1001"), 7);
    Find<QTreeWidget>(w, "TrVwYzMblb")->setFocus();
    // The handler is called directly instead of clicking, so the depth check is reached whatever
    // the button's enabled state. The state stays SAVE afterwards, which shows that no add was
    // begun.
    w->TBtnAddClick();
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("医嘱模板类别深度最多为7级，不能增加！"));
    EXPECT_EQ(w->FState.toStdString(), "SAVE");
}

TEST_F(TemplateWindow, ATemplateWithADrugLineIsSavedAndDeleted)
{
    // The id is drawn from the table's sequence, so a row inserted later through the same sequence
    // cannot receive the same one.
    given("insert into XT_YZMBLB (MBLBID, MBLBBH, SYMBYS, SYMBKS, MBGS00, MBLBMC) values "
          "(nextval('sq_xt_yzmblb_mblbid'), '00', 1001, 0, '0', '张明医嘱模板')");
    auto* w = open<TfrmYs_Gryzmbwh>();
    // With the focus on the list, Add opens the template panel instead of starting a category.
    Find<QTableView>(w, "DBGridEhYzmb")->setFocus();
    click(Find<QToolButton>(w, "TBtnAdd"));
    EXPECT_EQ(w->FState.toStdString(), "ADD");
    EXPECT_TRUE(Find<QWidget>(w, "PnlYzmb")->isVisible());
    ASSERT_TRUE(Find<QLineEdit>(w, "EdtMbmc")->hasFocus());
    // The name is typed rather than set, because the two initials fields checked next are filled
    // in response to it.
    typeText(Find<QLineEdit>(w, "EdtMbmc"), QStringLiteral("感冒"));
    EXPECT_FALSE(Find<QLineEdit>(w, "EdtPysm")->text().isEmpty()) << "the initials come from the database";
    EXPECT_FALSE(Find<QLineEdit>(w, "EdtWbsm")->text().isEmpty());

    // The western page: the drug, its frequency and the course.
    Find<QTabWidget>(w, "PageControl1")->setCurrentWidget(Find<QWidget>(w, "TabXcy"));
    Find<DictGrid>(w, "DBGridXymx")->setFocus();
    QTest::keyClick(Find<DictGrid>(w, "DBGridXymx"), Qt::Key_Return);  // a first line
    ASSERT_EQ(w->WesternModel()->rowCount(), 1);
    // The key opens the drug look-up on the name cell, and its first row is taken. The choice
    // fills more than the name: the dose of 2 checked below was not typed by the test.
    keyAndChoose(w, Find<DictGrid>(w, "DBGridXymx"), 0, "YPMC00", 'a', Find<TInputEditBDE>(w, "InpEdtXcy"));
    TemplateLinesModel* m = w->WesternModel();
    EXPECT_EQ(m->text(0, "YPMC00").toStdString(), "阿莫西林胶囊");
    EXPECT_EQ(m->text(0, "JL0000").trimmed().toStdString(), "2") << "the usual dose";
    keyAndChoose(w, Find<DictGrid>(w, "DBGridXymx"), 0, "PCMC00", 't', Find<TInputEditBDE>(w, "InpEdtPc"));
    EXPECT_EQ(m->text(0, "PCMC00").toStdString(), "tid");
    // The course is the last value the total needs. 2 capsules, 3 times a day for 5 days are 30;
    // at 24 to a box that is 1.25, and the total is rounded up to whole boxes.
    typeCell(Find<DictGrid>(w, "DBGridXymx"), 0, m->columnOf("YYSJ00"), "5");
    EXPECT_EQ(m->text(0, "MZDWSL").toStdString(), "2") << "2*3*5/24 is 1.25: two boxes";
    keyAndChoose(w, Find<DictGrid>(w, "DBGridXymx"), 0, "YPYFMC", 'k', Find<TInputEditBDE>(w, "InpEdtYf"));
    EXPECT_EQ(m->text(0, "YPYFMC").toStdString(), "口服");

    click(Find<QToolButton>(w, "TBtnSave"));
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(w->FState.toStdString(), "SAVE");
    const QString id = cell("select MBID00 from XT_YZMB00 where MBMC00='感冒'");
    // The id is bound into the queries that follow, so the test stops here if no template was
    // stored.
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(cell("select YXBZ00 from XT_YZMB00 where MBID00=?", {id}), "1");
    // YPZSL0 is the quantity of the two whole boxes, 2 * 24 = 48, not the 30 capsules of the
    // course. The closing 1/0 is the group number and the place inside it; 0 marks a line of its
    // own. Casting to float8 keeps trailing zeros of a numeric column out of the text. A null in
    // one of the columns would make the whole text null, so the comparison also proves that each
    // is filled.
    EXPECT_EQ(cell("select YPNM00||' '||YPLB00||' '||JL0000::float8||' '||YPZSL0::float8||' '||ZLDW00||' '||PCID00||' '||"
                   "YFID00||' '||ZBBH00||'/'||ZNXH00 from XT_YPMBMX where MBID00=?",
                   {id}),
              QStringLiteral("97001 0 2 48 盒 97t 97k 1/0"));
    EXPECT_EQ(w->FTemplateId, id) << "the saved template is the list's current row";
    // The list's content mark follows from the lines: 西 for a template with a western line, 草 for
    // the purely herbal one in the next test.
    EXPECT_EQ(w->ListValue(w->CurrentListRow(), "MBNRBZ").toStdString(), "西");
    EXPECT_FALSE(Find<QWidget>(w, "PnlYzmb")->isVisible());

    // Deleting it from the list.
    Find<QTableView>(w, "DBGridEhYzmb")->setFocus();
    // The question is raised inside the click, so its answer must already be waiting. The success
    // message after it needs none, but take() returns both, in the order shown.
    boxes.answer(IMessageBoxes::Yes);
    click(Find<QToolButton>(w, "TBtnDelete"));
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text.toStdString(), "您确定要删除该医嘱模板吗？");
    EXPECT_EQ(shown[1].text.toStdString(), "医嘱模板删除成功!");
    EXPECT_EQ(count("select count(*) from XT_YZMB00"), 0);
    EXPECT_EQ(count("select count(*) from XT_YPMBMX"), 0) << "its lines go with it";
}

TEST_F(TemplateWindow, ASaveWithoutInitialsOrHerbalUsageIsRefusedAndKeepsTheInput)
{
    // A department's root carries SYMBYS 0, SYMBKS 101 and MBGS00 '1', where a doctor's own
    // carries 1001, 0 and '0'.
    given("insert into XT_YZMBLB (MBLBID, MBLBBH, SYMBYS, SYMBKS, MBGS00, MBLBMC) values "
          "(nextval('sq_xt_yzmblb_mblbid'), '01', 0, 101, '1', '内科医嘱模板')");
    auto* w = open<TfrmYs_Ksyzmbwh>();
    EXPECT_EQ(w->windowTitle().toStdString(), "科室医嘱模板维护");
    Find<QTableView>(w, "DBGridEhYzmb")->setFocus();
    click(Find<QToolButton>(w, "TBtnAdd"));
    EXPECT_EQ(w->WesternModel()->rowCount(), 1) << "the department window starts a western line";
    EXPECT_EQ(w->ItemModel()->rowCount(), 1) << "and an item line";
    typeText(Find<QLineEdit>(w, "EdtMbmc"), QStringLiteral("咳嗽"));
    // Typing the name has filled both initials, so clearing this one leaves exactly one missing
    // value, and the warning and the focus must point to it.
    Find<QLineEdit>(w, "EdtWbsm")->clear();
    click(Find<QToolButton>(w, "TBtnSave"));
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("五笔首码必须填写！"));
    EXPECT_TRUE(Find<QLineEdit>(w, "EdtWbsm")->hasFocus());
    EXPECT_EQ(w->FState.toStdString(), "ADD");
    Find<QLineEdit>(w, "EdtWbsm")->setText(QStringLiteral("kk"));

    // A herbal drug without the prescription's usage.
    Find<QTabWidget>(w, "PageControl1")->setCurrentWidget(Find<QWidget>(w, "TabCy"));
    // Index -1 leaves the combo box without a choice, whatever the window preselected, so that the
    // usage is certain to be missing.
    Find<TExpandComboBox>(w, "ECmbZjyf")->setCurrentIndex(-1);
    Find<QTableWidget>(w, "TsGridCymx")->setFocus();
    // The herbal grid places its drugs side by side, five columns apart: one name in column 0, the
    // next in column 5, with the quantity two columns after the name, here in 7. Starting in the
    // second slot also covers a save whose first slot is empty.
    Find<QTableWidget>(w, "TsGridCymx")->setCurrentCell(0, 5);
    QTest::keyClick(Find<QTableWidget>(w, "TsGridCymx"), '9');
    QCoreApplication::processEvents();
    ASSERT_TRUE(Find<TInputEditBDE>(w, "InpEdtCy")->isVisible());
    TfrmdisplayinputBDE* hint = Find<TInputEditBDE>(w, "InpEdtCy")->hintWindow();
    ASSERT_GT(hint->rowCount(), 0);
    hint->chooseRow(0);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(Find<QTableWidget>(w, "TsGridCymx")->item(0, 5)->text().toStdString(), "甘草");
    EXPECT_EQ(Find<QTableWidget>(w, "TsGridCymx")->currentColumn(), 7) << "on to the quantity";
    Find<QTableWidget>(w, "TsGridCymx")->item(0, 7)->setText(QStringLiteral("10"));
    click(Find<QToolButton>(w, "TBtnSave"));
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("请输入中药的用法!"));
    // The refusal comes without a template row being left behind, so the later successful save is
    // the first to store anything.
    EXPECT_EQ(count("select count(*) from XT_YZMB00"), 0);
    EXPECT_EQ(w->FState.toStdString(), "ADD");

    // Supplying the one missing value is enough; the name, the initials and the drug are still
    // there from the refused attempts.
    Find<TExpandComboBox>(w, "ECmbZjyf")->selectValue(QStringLiteral("97j"));
    click(Find<QToolButton>(w, "TBtnSave"));
    EXPECT_EQ(boxes.pending(), 0u);
    // The line holds the drug, the kind '1' for herbal, the quantity 10 set above, the dose count
    // 3 and the usage. The test never enters the dose count; it comes from the window.
    EXPECT_EQ(cell("select YPNM00||' '||YPLB00||' '||JL0000::float8||' '||TS0000||' '||YFID00 from XT_YPMBMX "
                   "where YPLB00='1'"),
              "97002 1 10 3 97j");
    EXPECT_EQ(count("select count(*) from XT_YPMBMX where YPLB00='0'"), 0) << "the empty western line is no line";
    EXPECT_EQ(w->ListValue(w->CurrentListRow(), "MBNRBZ").toStdString(), "草");
}

// A save the database refuses says why in the window's words and leaves the template being
// added, with what was typed; saved again once the database takes it, it is one template.
// A quote in the name is a character like any other.
TEST_F(TemplateWindow, ASaveTheDatabaseRefusesKeepsTheTemplateInItsAddState)
{
    given("insert into XT_YZMBLB (MBLBID, MBLBBH, SYMBYS, SYMBKS, MBGS00, MBLBMC) values "
          "(nextval('sq_xt_yzmblb_mblbid'), '00', 1001, 0, '0', '张明医嘱模板')");
    // Each case is one way the database can refuse. raise is the PL/pgSQL statement the trigger
    // will run, and text the exact message expected. A missing value is reported in a fixed
    // sentence; another error shows the database's own message with a hint appended.
    const struct {
        const char* name;
        const char* raise;
        const char* text;
    } cases[] = {
        {"a missing value", "RAISE not_null_violation USING MESSAGE = 'test'",
         "模板名称、五笔首码、拼音首码、有效标志不能为空！"},
        {"any other refusal", "RAISE EXCEPTION '模板被拒绝'", "模板被拒绝\r\n 可能是模版名称太长"},
    };
    auto* w = open<TfrmYs_Gryzmbwh>();
    Find<QTableView>(w, "DBGridEhYzmb")->setFocus();
    click(Find<QToolButton>(w, "TBtnAdd"));
    ASSERT_EQ(w->FState.toStdString(), "ADD");
    typeText(Find<QLineEdit>(w, "EdtMbmc"), QStringLiteral("O'Neil 感冒"));
    // The cases share one window and one pending template. The second save therefore works on what
    // the first refusal left, which is what the kept ADD state has to allow.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        given(QStringLiteral("create function test_refuse_template() returns trigger language plpgsql as $$ begin ") +
              QString::fromUtf8(c.raise) + QStringLiteral("; end $$"));
        // The trigger fires before the insert of the template row itself, so the save fails at
        // that row. It exists just around one click; the preparation and the checks run without
        // it.
        given("create trigger test_refuse_template before insert on XT_YZMB00 for each row "
              "execute function test_refuse_template()");
        click(Find<QToolButton>(w, "TBtnSave"));
        // The trigger goes before the function: PostgreSQL does not drop a function that a trigger
        // still depends on.
        given("drop trigger test_refuse_template on XT_YZMB00");
        given("drop function test_refuse_template()");
        const auto shown = boxes.take();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(s(shown[0].text), c.text);
        EXPECT_EQ(w->FState.toStdString(), "ADD");
        EXPECT_EQ(s(Find<QLineEdit>(w, "EdtMbmc")->text()), "O'Neil 感冒");
        // Counted after each refusal, so a failed save that leaves a row behind is found in its
        // own case.
        EXPECT_EQ(count("select count(*) from XT_YZMB00"), 0);
    }
    // The third save meets no trigger. Exactly one stored template then shows that the refused
    // attempts were not kept and stored along with it.
    click(Find<QToolButton>(w, "TBtnSave"));
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(w->FState.toStdString(), "SAVE");
    EXPECT_EQ(count("select count(*) from XT_YZMB00"), 1);
    EXPECT_EQ(s(cell("select MBMC00 from XT_YZMB00")), "O'Neil 感冒");
}

TEST_F(TemplateWindow, ACategoryHoldingTemplatesIsNotDeleted)
{
    // Under the root, 常用 (id 2) will hold a template while 空 (id 3) stays empty, so one tree
    // serves the refusal, the protected root and the allowed delete.
    given("insert into XT_YZMBLB (MBLBID, MBLBBH, SYMBYS, SYMBKS, MBGS00, MBLBMC) values "
          "(1, '00', 1001, 0, '0', '张明医嘱模板'), (2, '0001', 1001, 0, '0', '常用'), (3, '0002', 1001, 0, '0', '空')");
    given("insert into XT_YZMB00 (MBID00, MBLBID, MBMC00, PYSM00, WBSM00, YXBZ00) values (1, 2, '感冒', 'gm', 'gm', '0')");
    auto* w = open<TfrmYs_Gryzmbwh>();
    QTreeWidgetItem* root = Find<QTreeWidget>(w, "TrVwYzMblb")->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 2);
    Find<QTreeWidget>(w, "TrVwYzMblb")->setFocus();
    Find<QTreeWidget>(w, "TrVwYzMblb")->setCurrentItem(root->child(0));
    EXPECT_EQ(w->ListRowCount(), 1);
    // The template was stored with YXBZ00 '0', which the combo box must show as 无效.
    EXPECT_EQ(Find<TExpandComboBox>(w, "ECmbYxbz")->currentText().toStdString(), "无效");
    // No answer is queued: a category holding templates is refused with a warning alone, before
    // any question is asked.
    click(Find<QToolButton>(w, "TBtnDelete"));
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("该医嘱模板类别已经定义了模板，不能删除"));
    // The root holds no template of its own in these rows, so it is refused for being the top
    // level and not for its content.
    Find<QTreeWidget>(w, "TrVwYzMblb")->setCurrentItem(root);
    click(Find<QToolButton>(w, "TBtnDelete"));
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("选中药品模板顶级类别，不能删除"));

    Find<QTreeWidget>(w, "TrVwYzMblb")->setCurrentItem(root->child(1));
    boxes.answer(IMessageBoxes::Yes);
    click(Find<QToolButton>(w, "TBtnDelete"));
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, QStringLiteral("您确定要删除医嘱模板类别\"空\"以及子模板类别和相关的模板？"));
    EXPECT_EQ(shown[1].text, QStringLiteral("模板类别\"空\"删除成功!"));
    EXPECT_EQ(w->CategoryCodes.join(u' ').toStdString(), "00 0001") << "the codes stay parallel to the tree";
    EXPECT_EQ(count("select count(*) from XT_YZMBLB where MBLBBH='0002'"), 0);
}

TEST_F(TemplateWindow, DeletingACategoryNamesTheSubCategoriesAndTemplatesThatGoWithIt)
{
    // The codes make the tree: 000101 and 000102 lie below 0001, while 0002 stands beside it and
    // must survive the delete.
    given("insert into XT_YZMBLB (MBLBID, MBLBBH, SYMBYS, SYMBKS, MBGS00, MBLBMC) values "
          "(1, '00', 1001, 0, '0', '张明医嘱模板'), (2, '0001', 1001, 0, '0', '呼吸'), "
          "(3, '000101', 1001, 0, '0', '感冒'), (4, '000102', 1001, 0, '0', '咳嗽'), "
          "(5, '0002', 1001, 0, '0', '消化')");
    // MBLBID points to a category's id, not to its code. Two templates belong to id 3 and one to
    // id 4, both below 呼吸; the fourth belongs to 消化.
    given("insert into XT_YZMB00 (MBID00, MBLBID, MBMC00, PYSM00, WBSM00, YXBZ00) values "
          "(1, 3, '风寒感冒', 'fhgm', 'mpdj', '1'), (2, 3, '风热感冒', 'frgm', 'mrdj', '1'), "
          "(3, 4, '干咳', 'gk', 'fk', '1'), (4, 5, '胃炎', 'wy', 'lo', '1')");
    auto* w = open<TfrmYs_Gryzmbwh>();
    QTreeWidgetItem* root = Find<QTreeWidget>(w, "TrVwYzMblb")->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 2);
    QTreeWidgetItem* breathing = root->child(0);
    ASSERT_EQ(breathing->text(0).toStdString(), "呼吸");
    Find<QTreeWidget>(w, "TrVwYzMblb")->setFocus();
    Find<QTreeWidget>(w, "TrVwYzMblb")->setCurrentItem(breathing);
    // This matters for the delete: templates in the category itself would refuse it outright,
    // whereas those in its sub-categories are counted in the question.
    EXPECT_EQ(w->ListRowCount(), 0) << "the category itself holds no template";
    const QString question = QStringLiteral("您确定要删除医嘱模板类别\"呼吸\"以及子模板类别和相关的模板？\n"
                                            "将一并删除2个子模板类别及其中的3个模板。");
    // No is tried first on the same data, so the second click must ask the same question with the
    // same numbers: 2 sub-categories and 2 + 1 = 3 templates.
    boxes.answer(IMessageBoxes::No);
    click(Find<QToolButton>(w, "TBtnDelete"));
    EXPECT_EQ(boxes.expectOne(IMessageBoxes::Question, question).caption, w->windowTitle());
    EXPECT_EQ(count("select count(*) from XT_YZMB00"), 4) << "No keeps everything";

    boxes.answer(IMessageBoxes::Yes);
    click(Find<QToolButton>(w, "TBtnDelete"));
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, question);
    EXPECT_EQ(shown[1].text, QStringLiteral("模板类别\"呼吸\"删除成功!"));
    // 0001 is gone with 000101 and 000102. The gap is not closed: 0002 keeps its code.
    EXPECT_EQ(cell("select string_agg(MBLBBH, ' ' order by MBLBBH) from XT_YZMBLB"), "00 0002");
    // Just one name may remain, so the aggregate needs no order; a further template left behind
    // would show up as a second name.
    EXPECT_EQ(cell("select string_agg(MBMC00, ' ') from XT_YZMB00"), "胃炎");
}

TEST_F(TemplateWindow, ATemplateAddedBelowWhileTheDeleteIsAskedIsNamedInAFreshQuestion)
{
    given("insert into XT_YZMBLB (MBLBID, MBLBBH, SYMBYS, SYMBKS, MBGS00, MBLBMC) values "
          "(1, '00', 1001, 0, '0', '张明医嘱模板'), (2, '0001', 1001, 0, '0', '呼吸'), "
          "(3, '000101', 1001, 0, '0', '感冒'), (5, '0002', 1001, 0, '0', '消化')");
    given("insert into XT_YZMB00 (MBID00, MBLBID, MBMC00, PYSM00, WBSM00, YXBZ00) values "
          "(1, 3, '风寒感冒', 'fhgm', 'mpdj', '1')");
    auto* w = open<TfrmYs_Gryzmbwh>();
    QTreeWidgetItem* breathing = Find<QTreeWidget>(w, "TrVwYzMblb")->topLevelItem(0)->child(0);
    Find<QTreeWidget>(w, "TrVwYzMblb")->setFocus();
    Find<QTreeWidget>(w, "TrVwYzMblb")->setCurrentItem(breathing);
    // While the first question is on the screen the doctor's own copy on another
    // workstation adds a template below, and then one to the category itself.
    TestSession other(QStringLiteral("other_desk"), true);
    // Counts the boxes as they appear, so that each insert happens at a fixed moment: after the
    // window has counted for its question and before the answer is given.
    int shown = 0;
    // The first insert goes into the sub-category (id 3) and changes the number named, from 1
    // template to 2. The second goes into the category itself (id 2), where a template forbids the
    // delete. So the first Yes leads to a new question and the second Yes to the refusal.
    boxes.onShow([&] {
        if (++shown == 1)
            other.exec("insert into XT_YZMB00 (MBID00, MBLBID, MBMC00, PYSM00, WBSM00, YXBZ00) values "
                       "(2, 3, '风热感冒', 'frgm', 'mrdj', '1')");
        else if (shown == 2)
            other.exec("insert into XT_YZMB00 (MBID00, MBLBID, MBMC00, PYSM00, WBSM00, YXBZ00) values "
                       "(3, 2, '咳嗽', 'ks', 'kk', '1')");
    });
    // Two answers for two questions; the third box is a warning and takes none.
    boxes.answer(IMessageBoxes::Yes);
    boxes.answer(IMessageBoxes::Yes);
    click(Find<QToolButton>(w, "TBtnDelete"));
    const auto asked = boxes.take();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].text, QStringLiteral("您确定要删除医嘱模板类别\"呼吸\"以及子模板类别和相关的模板？\n"
                                            "将一并删除1个子模板类别及其中的1个模板。"));
    EXPECT_EQ(asked[1].text, QStringLiteral("您确定要删除医嘱模板类别\"呼吸\"以及子模板类别和相关的模板？\n"
                                            "将一并删除1个子模板类别及其中的2个模板。"))
        << "asked again with what goes now";
    EXPECT_EQ(asked[2].text, QStringLiteral("该医嘱模板类别已经定义了模板，不能删除"));
    // All three templates are still there, including the one that stood in both questions: a
    // delete stopped this late must not have removed a part.
    EXPECT_EQ(cell("select string_agg(MBMC00, ' ' order by MBID00) from XT_YZMB00"), "风寒感冒 风热感冒 咳嗽")
        << "nothing went unnamed";
    EXPECT_EQ(count("select count(*) from XT_YZMBLB"), 4);
}

TEST_F(TemplateWindow, ItemLinesAreReorderedAndAHerbalSlotIsEmptiedAlone)
{
    // One template gets lines of all three kinds: a western drug, two items and two herbal drugs.
    // Changing one kind can then be checked against the others.
    given("insert into XT_YZMBLB (MBLBID, MBLBBH, SYMBYS, SYMBKS, MBGS00, MBLBMC) values "
          "(1, '00', 1001, 0, '0', '张明医嘱模板')");
    given("insert into XT_YZMB00 (MBID00, MBLBID, MBMC00, PYSM00, WBSM00, YXBZ00) values (7, 1, '咳嗽', 'ks', 'kk', '1')");
    given("insert into XT_YPMBMX (MBID00, YPLB00, YPNM00, YPMC00, JL0000, ZB0000, ZBBH00, ZNXH00) values "
          "(7, '0', 97001, '阿莫西林胶囊', 2, '0', 1, 0)");
    given("insert into XT_ZLMBMX (MXID00, MBID00, CLBZ00, ZLXMJC, XSXH00) values "
          "(501, 7, '1', '血常规', 1), (502, 7, '1', '胸片', 2)");
    // Both herbal lines carry the same usage and dose count, which belong to the whole
    // prescription, while XMYFMC is the single drug's own and is filled for 甘草 alone.
    given("insert into XT_YPMBMX (MBID00, YPLB00, YPNM00, YPMC00, JL0000, YFID00, TS0000, XMYFMC) values "
          "(7, '1', 97002, '甘草', 10, '97j', 5, '先煎'), (7, '1', 97001, '阿莫西林胶囊', 3, '97j', 5, null)");
    auto* w = open<TfrmYs_Gryzmbwh>();
    EXPECT_EQ(w->FTemplateId.toStdString(), "7");
    EXPECT_EQ(Find<QTabWidget>(w, "PageControl1")->currentWidget(), Find<QWidget>(w, "TabXcy"));
    EXPECT_EQ(Find<TUserMaskEdit>(w, "EdtTs")->text().toStdString(), "5") << "the dose count of the first herbal line";
    EXPECT_EQ(Find<QTableWidget>(w, "TsGridCymx")->item(0, 0)->text().toStdString(), "甘草");
    EXPECT_EQ(Find<QTableWidget>(w, "TsGridCymx")->item(0, 4)->text().toStdString(), "先煎");
    EXPECT_EQ(Find<QTableWidget>(w, "TsGridCymx")->item(0, 5)->text().toStdString(), "阿莫西林胶囊");

    // Leaving the tree lets the lines be ordered; the second item goes up.
    Find<QTreeWidget>(w, "TrVwYzMblb")->setFocus();
    Find<QTabWidget>(w, "PageControl1")->setCurrentWidget(Find<QWidget>(w, "TabZl"));
    Find<DictGrid>(w, "DBGridZlmx")->setFocus();
    // Row 1 is 胸片, stored with XSXH00 2. Moving it up has to exchange the stored order with 血常规,
    // and not just the rows on screen.
    Find<DictGrid>(w, "DBGridZlmx")->GoTo(1, 1);
    click(Find<QToolButton>(w, "TBtnUp"));
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("药品升序成功!"));
    EXPECT_EQ(cell("select string_agg(ZLXMJC, ' ' order by XSXH00) from XT_ZLMBMX where MBID00=7"), "胸片 血常规");
    EXPECT_EQ(w->ItemModel()->text(0, "ZLXMJC").toStdString(), "胸片") << "shown again in the new order";

    // Editing: the slot under the cursor's usage column is emptied, the other stays.
    click(Find<QToolButton>(w, "TBtnEdit"));
    EXPECT_EQ(w->FState.toStdString(), "EDIT");
    Find<QTabWidget>(w, "PageControl1")->setCurrentWidget(Find<QWidget>(w, "TabCy"));
    Find<QTableWidget>(w, "TsGridCymx")->setFocus();
    // Column 4 is the last column of the first slot, next to the second drug's name in column 5.
    // The delete must find the slot from the column and empty 0 to 4, not what lies beside them.
    Find<QTableWidget>(w, "TsGridCymx")->setCurrentCell(0, 4);
    click(Find<QToolButton>(w, "TBtnDelete"));
    // While editing, a slot is emptied without a question, because nothing is stored until the
    // save and Cancel is still open to the doctor.
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_TRUE(Find<QTableWidget>(w, "TsGridCymx")->item(0, 0)->text().isEmpty());
    EXPECT_EQ(Find<QTableWidget>(w, "TsGridCymx")->item(0, 5)->text().toStdString(), "阿莫西林胶囊");
    EXPECT_EQ(count("select count(*) from XT_YPMBMX where MBID00=7 and YPLB00='1'"), 2) << "nothing stored yet";
    click(Find<QToolButton>(w, "TBtnSave"));
    EXPECT_EQ(boxes.pending(), 0u);
    // The save writes the herbal slots as they now stand: 97002 is gone and 97001 remains.
    EXPECT_EQ(cell("select string_agg(YPNM00::text, ' ') from XT_YPMBMX where MBID00=7 and YPLB00='1'"), "97001");
    EXPECT_EQ(count("select count(*) from XT_YPMBMX where MBID00=7 and YPLB00='0'"), 1) << "the western line kept";
    EXPECT_EQ(count("select count(*) from XT_ZLMBMX where MBID00=7"), 2);

    // Not editing, a western line is deleted at once, after the question.
    Find<QTabWidget>(w, "PageControl1")->setCurrentWidget(Find<QWidget>(w, "TabXcy"));
    Find<DictGrid>(w, "DBGridXymx")->setFocus();
    Find<DictGrid>(w, "DBGridXymx")->GoTo(0, 1);
    // After the save the window is out of editing, so the same button now removes the stored row
    // itself and asks first.
    boxes.answer(IMessageBoxes::Yes);
    click(Find<QToolButton>(w, "TBtnDelete"));
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text.toStdString(), "您确定要删除该药品吗？");
    EXPECT_EQ(shown[1].text.toStdString(), "删除成功!");
    EXPECT_EQ(count("select count(*) from XT_YPMBMX where MBID00=7 and YPLB00='0'"), 0);
    EXPECT_EQ(w->WesternModel()->rowCount(), 0);
}

TEST_F(TemplateWindow, ATotalLeftAsItWasKeepsItsExactQuantityThroughASave)
{
    given("insert into XT_YZMBLB (MBLBID, MBLBBH, SYMBYS, SYMBKS, MBGS00, MBLBMC) values "
          "(1, '00', 1001, 0, '0', '张明医嘱模板')");
    given("insert into XT_YZMB00 (MBID00, MBLBID, MBMC00, PYSM00, WBSM00, YXBZ00) values (7, 1, '咳嗽', 'ks', 'kk', '1')");
    // 100 capsules are 4.1667 boxes of 24 on screen.
    given("insert into XT_YPMBMX (MXID00, MBID00, YPLB00, YPNM00, YPMC00, JL0000, YPZSL0, ZLDW00, ZB0000, ZBBH00, "
          "ZNXH00) values (801, 7, '0', 97001, '阿莫西林胶囊', 2, 100, '盒', '0', 1, 0), "
          "(802, 7, '0', 97001, '阿莫西林胶囊', 2, 100, '盒', '0', 2, 0)");
    auto* w = open<TfrmYs_Gryzmbwh>();
    ASSERT_EQ(w->FTemplateId.toStdString(), "7");
    TemplateLinesModel* m = w->WesternModel();
    ASSERT_EQ(m->rowCount(), 2);
    // 100 / 24 is shown rounded to four places. Calculated back from the screen, 4.1667 * 24 would
    // be 100.0008, so a save that trusted the shown total would change the stored quantity.
    EXPECT_EQ(m->text(0, "MZDWSL").trimmed().toStdString(), "4.1667");
    click(Find<QToolButton>(w, "TBtnEdit"));
    Find<QTabWidget>(w, "PageControl1")->setCurrentWidget(Find<QWidget>(w, "TabXcy"));
    // The first line gets a note only; the second a new total.
    typeCell(Find<DictGrid>(w, "DBGridXymx"), 0, m->columnOf("YYZF00"), "pc");
    typeCell(Find<DictGrid>(w, "DBGridXymx"), 1, m->columnOf("MZDWSL"), "3");
    click(Find<QToolButton>(w, "TBtnSave"));
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(cell("select YPZSL0::float8 || ' ' || YYZF00 from XT_YPMBMX where MXID00=801"), "100 pc");
    EXPECT_EQ(cell("select YPZSL0::float8 from XT_YPMBMX where MXID00=802"), "72") << "3 boxes of 24";
}

TEST_F(TemplateWindow, TheHospitalWideWindowKeepsATreePerBranchAndMovesRenamesAndCancels)
{
    // Set before the window opens, because the window makes its root while opening and names it
    // after the hospital.
    Login().HospitalShortName = QStringLiteral("演示医院");
    given("insert into XT_YYXX00 (YYID00, YYQC00, YYJC00, FLAG00) values ('1', '第一医院', '一院', '1') "
          "on conflict (YYID00) do nothing");
    auto* w = open<TfrmYs_Qyyzmbwh>();
    // The two entries are 全院通用, which is chosen at the start, and the one branch.
    ASSERT_EQ(Find<TExpandComboBox>(w, "EcombSYYY")->count(), 2);
    EXPECT_EQ(Find<TExpandComboBox>(w, "EcombSYYY")->currentText().toStdString(), "全院通用");
    ASSERT_EQ(Find<QTreeWidget>(w, "TrVwYzMblb")->topLevelItemCount(), 1);
    EXPECT_EQ(Find<QTreeWidget>(w, "TrVwYzMblb")->topLevelItem(0)->text(0).toStdString(), "演示医院医嘱模板");

    // The branch of the login department gets a root of its own.
    Find<TExpandComboBox>(w, "EcombSYYY")->setCurrentIndex(1);
    // setCurrentIndex() does not emit activated(), which Qt reserves for a choice by the user, so
    // the signal is sent by hand.
    emit Find<TExpandComboBox>(w, "EcombSYYY")->activated(1);
    // Still one root: the branch's tree takes the place of the hospital-wide one and is not added
    // beside it.
    ASSERT_EQ(Find<QTreeWidget>(w, "TrVwYzMblb")->topLevelItemCount(), 1);
    EXPECT_EQ(Find<QTreeWidget>(w, "TrVwYzMblb")->topLevelItem(0)->text(0).toStdString(), "一院医嘱模板");
    EXPECT_EQ(cell("select MBLBBH||'/'||trim(FYID00) from XT_YZMBLB where MBLBMC='一院医嘱模板'"), "Y1/1");

    // Two categories under it, kept with the branch chosen.
    for (const QString& name : {QStringLiteral("内科"), QStringLiteral("外科")}) {
        Find<QTreeWidget>(w, "TrVwYzMblb")->setFocus();
        // The root is selected again in each round because a saved category becomes the current
        // one. Without this, 外科 would go below 内科, as Y10101 instead of Y102.
        Find<QTreeWidget>(w, "TrVwYzMblb")->setCurrentItem(Find<QTreeWidget>(w, "TrVwYzMblb")->topLevelItem(0));
        click(Find<QToolButton>(w, "TBtnAdd"));
        typeText(Find<QLineEdit>(w, "EdtYzlbmc"), name);
        click(Find<QToolButton>(w, "TBtnSave"));
        boxes.take();
    }
    EXPECT_EQ(cell("select string_agg(MBLBBH||'/'||trim(FYID00), ' ' order by MBLBBH) from XT_YZMBLB "
                   "where MBLBBH like 'Y1%'"),
              "Y1/1 Y101/1 Y102/1");

    // An added node given up leaves the tree as it was.
    QTreeWidgetItem* root = Find<QTreeWidget>(w, "TrVwYzMblb")->topLevelItem(0);
    Find<QTreeWidget>(w, "TrVwYzMblb")->setFocus();
    Find<QTreeWidget>(w, "TrVwYzMblb")->setCurrentItem(root->child(0));
    click(Find<QToolButton>(w, "TBtnAdd"));
    // The new node stands in the tree as soon as Add is pressed, before anything is stored; Cancel
    // therefore has to take it out again.
    EXPECT_EQ(root->child(0)->childCount(), 1);
    click(Find<QToolButton>(w, "TBtnCancel"));
    EXPECT_EQ(root->child(0)->childCount(), 0);
    EXPECT_EQ(w->FState.toStdString(), "CANCEL");
    EXPECT_TRUE(Find<QTreeWidget>(w, "TrVwYzMblb")->isEnabled());

    // Renaming the second one.
    Find<QTreeWidget>(w, "TrVwYzMblb")->setFocus();
    Find<QTreeWidget>(w, "TrVwYzMblb")->setCurrentItem(root->child(1));
    click(Find<QToolButton>(w, "TBtnEdit"));
    // The field is emptied first so that the new name stands alone and is not typed onto the old
    // one.
    Find<QLineEdit>(w, "EdtYzlbmc")->clear();
    typeText(Find<QLineEdit>(w, "EdtYzlbmc"), QStringLiteral("儿科"));
    QTest::keyClick(Find<QLineEdit>(w, "EdtYzlbmc"), Qt::Key_Return);
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("模板类别\"儿科\"修改成功!"));
    EXPECT_EQ(cell("select MBLBMC from XT_YZMBLB where MBLBBH='Y102'"), "儿科");

    // Dropping 内科 on 儿科 moves it there.
    root = Find<QTreeWidget>(w, "TrVwYzMblb")->topLevelItem(0);
    Find<QTreeWidget>(w, "TrVwYzMblb")->setCurrentItem(root->child(0));
    // The drop handler is called with the dragged item and its target, without a simulated mouse
    // drag. 内科 was Y101 and becomes the first child of Y102, so its code changes to Y10201, while
    // 儿科 keeps Y102 although Y101 is now free.
    w->TrVwYzMblbDragDrop(root->child(0), root->child(1));
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("模板类别\"内科\"移动成功!"));
    EXPECT_EQ(cell("select string_agg(MBLBBH||'='||MBLBMC, ' ' order by MBLBBH) from XT_YZMBLB where MBLBBH like 'Y1%'"),
              "Y1=一院医嘱模板 Y102=儿科 Y10201=内科");
    // The root is fetched again after the move, since an item pointer taken earlier may not
    // outlive a rebuilt tree.
    root = Find<QTreeWidget>(w, "TrVwYzMblb")->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 1);
    EXPECT_EQ(root->child(0)->child(0)->text(0).toStdString(), "内科");
    EXPECT_EQ(w->CategoryCodes.join(u' ').toStdString(), "Y1 Y102 Y10201");
    EXPECT_EQ(boxes.pending(), 0u);

    // A template of this branch offers the items of the branch and of every branch.
    given("insert into BM_ZLZD00 (ZLXMID, ZLXMJC, ZLXMBH, PYSM00, WBSM00, LBBZ00, DW0000, FYID00) values "
          "(97801, 'x血常规', '97801', 'xxcg', 'x', '1', '次', '1'), (97802, 'x胸片', '97802', 'xxp', 'x', '1', '次', '0'), "
          "(97803, 'x心电图', '97803', 'xxdt', 'x', '1', '次', '5')");
    Find<QTableView>(w, "DBGridEhYzmb")->setFocus();
    click(Find<QToolButton>(w, "TBtnAdd"));
    Find<QTabWidget>(w, "PageControl1")->setCurrentWidget(Find<QWidget>(w, "TabZl"));
    Find<DictGrid>(w, "DBGridZlmx")->setFocus();
    // Row 0 is used without pressing Return first, unlike on the western page of the doctor's own
    // window.
    Find<DictGrid>(w, "DBGridZlmx")->GoTo(0, w->ItemModel()->columnOf("ZLXMJC"));
    QTest::keyClick(Find<DictGrid>(w, "DBGridZlmx"), 'x');
    QCoreApplication::processEvents();
    ASSERT_TRUE(Find<TInputEditBDE>(w, "InpEdtZl")->isVisible());
    TfrmdisplayinputBDE* hint = Find<TInputEditBDE>(w, "InpEdtZl")->hintWindow();
    QStringList offered;
    for (int r = 0; r < hint->rowCount(); ++r)
        offered << hint->cellText(r, 0);
    // Sorted so that the order of the look-up's rows does not matter. 胸 precedes 血 by character
    // code, hence x胸片 first. The item of branch 5 must be missing, although its initials also
    // begin with x.
    offered.sort();
    EXPECT_EQ(offered.join(u' ').toStdString(), "x胸片 x血常规");
    hint->chooseRow(0);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // Row 0 may be either of the two offered items, so the id is checked just for being filled;
    // the unit 次 is the same for both.
    EXPECT_FALSE(w->ItemModel()->text(0, "ZLXMID").isEmpty());
    EXPECT_EQ(w->ItemModel()->text(0, "DW0000").toStdString(), "次");
    click(Find<QToolButton>(w, "TBtnCancel"));
}

TEST_F(TemplateWindow, SeveralSelectedTemplatesAreDeletedWithOneQuestion)
{
    given("insert into XT_YZMBLB (MBLBID, MBLBBH, SYMBYS, SYMBKS, MBGS00, MBLBMC) values "
          "(1, '00', 1001, 0, '0', '张明医嘱模板')");
    given("insert into XT_YZMB00 (MBID00, MBLBID, MBMC00, PYSM00, WBSM00, YXBZ00) values "
          "(11, 1, '甲', 'j', 'j', '1'), (12, 1, '乙', 'y', 'y', '1'), (13, 1, '丙', 'b', 'b', '1'), "
          "(14, 1, '丁', 'd', 'd', '1')");
    auto* w = open<TfrmYs_Gryzmbwh>();
    ASSERT_EQ(w->ListRowCount(), 4);
    Find<QTableView>(w, "DBGridEhYzmb")->setFocus();
    Find<QTableView>(w, "DBGridEhYzmb")->selectRow(0);
    // Shift+Down twice extends the selection from row 0 to rows 0, 1 and 2, leaving the fourth
    // template out.
    QTest::keyClick(Find<QTableView>(w, "DBGridEhYzmb")->viewport(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(Find<QTableView>(w, "DBGridEhYzmb")->viewport(), Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_EQ(Find<QTableView>(w, "DBGridEhYzmb")->selectionModel()->selectedRows().size(), 3);
    // One answer for three templates: a question for each of them would find no further answer and
    // raise the number of boxes above two.
    boxes.answer(IMessageBoxes::Yes);
    click(Find<QToolButton>(w, "TBtnDelete"));
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text.toStdString(), "您确定要一次删除多个医嘱模板吗？");
    EXPECT_EQ(shown[1].text.toStdString(), "医嘱删除成功!");
    EXPECT_EQ(count("select count(*) from XT_YZMB00"), 1);
    EXPECT_EQ(w->ListRowCount(), 1);
}

// What the category side tells when the database refuses: a root that cannot be made (the
// window still opens, without a tree), a code that is not unique at an add or a rename
// (the detail box, the edit kept for another try), a missing value (nothing more than the
// refusal itself, the edit kept).
TEST_F(TemplateWindow, CategoryRefusalsAreToldAndTheEditIsKeptForAnotherTry)
{
    // Makes the database refuse the given operation on categories until allow() is called. The
    // names are fixed, so each refuse() needs its allow() before the next one; a second create
    // would fail on the existing function.
    auto refuse = [this](const char* when, const char* raise) {
        given(QStringLiteral("create function test_refuse_category() returns trigger language plpgsql as $$ begin ") +
              QString::fromUtf8(raise) + QStringLiteral("; end $$"));
        given(QStringLiteral("create trigger test_refuse_category before %1 on XT_YZMBLB for each row "
                             "execute function test_refuse_category()")
                  .arg(QString::fromLatin1(when)));
    };
    auto allow = [this] {
        given("drop trigger test_refuse_category on XT_YZMBLB");
        given("drop function test_refuse_category()");
    };
    // The root refused: told, and the window opens with an empty tree.
    refuse("insert", "RAISE EXCEPTION 'no root'");
    auto* first = open<TfrmYs_Gryzmbwh>();
    // Lifted at once, because opening the second window below has to create the root that was
    // refused here.
    allow();
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("生成根类别时发生错误！"));
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(Find<QTreeWidget>(first, "TrVwYzMblb")->topLevelItemCount(), 0);
    EXPECT_EQ(count("select count(*) from XT_YZMBLB"), 0);
    delete window.data();

    // The next opening tries again and succeeds, so a refused root does not have to be repaired by
    // hand.
    auto* w = open<TfrmYs_Gryzmbwh>();
    ASSERT_EQ(Find<QTreeWidget>(w, "TrVwYzMblb")->topLevelItemCount(), 1);
    auto* tree = Find<QTreeWidget>(w, "TrVwYzMblb");
    auto* name = Find<QLineEdit>(w, "EdtYzlbmc");
    // The cases run against one pending add. detail tells whether a box with the database's own
    // message must follow or no box at all.
    const struct {
        const char* what;
        const char* when;
        const char* raise;
        bool detail;  // the unique-code box follows
    } cases[] = {
        {"a code not unique", "insert", "RAISE unique_violation USING MESSAGE = 'duplicate code'", true},
        {"a missing value", "insert", "RAISE not_null_violation USING MESSAGE = 'missing value'", false},
    };
    tree->setFocus();
    click(Find<QToolButton>(w, "TBtnAdd"));
    typeText(name, QStringLiteral("呼吸科"));
    // Add is not pressed again inside the loop: each Return retries the name that the refusal
    // before it left in the field.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        refuse(c.when, c.raise);
        QTest::keyClick(name, Qt::Key_Return);
        allow();
        const auto shown = boxes.take();
        if (c.detail) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].kind, -1) << "the detail box";
            EXPECT_EQ(s(shown[0].caption), "个人医嘱模板维护");
            EXPECT_EQ(s(shown[0].text), "模板类别编号必须唯一，不能重复！");
            // The caption and text are the window's own words; the database's message is found in
            // the details.
            EXPECT_TRUE(shown[0].details.contains(QStringLiteral("duplicate code"))) << s(shown[0].details);
        } else {
            EXPECT_TRUE(shown.empty()) << "nothing further for a missing value";
        }
        EXPECT_EQ(w->FState.toStdString(), "ADD");
        EXPECT_EQ(s(name->text()), "呼吸科");
        // Just the root is stored, so neither refused add left a row.
        EXPECT_EQ(count("select count(*) from XT_YZMBLB"), 1);
    }
    QTest::keyClick(name, Qt::Key_Return);
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("模板类别\"呼吸科\"增加成功!"));
    tree->setFocus();
    // Back to the root, since the category just added is current; without this 消化科 would become
    // 000101 instead of 0002.
    tree->setCurrentItem(tree->topLevelItem(0));
    click(Find<QToolButton>(w, "TBtnAdd"));
    typeText(name, QStringLiteral("消化科"));
    QTest::keyClick(name, Qt::Key_Return);
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("模板类别\"消化科\"增加成功!"));
    ASSERT_EQ(s(cell("select string_agg(MBLBBH||'='||MBLBMC, ' ' order by MBLBBH) from XT_YZMBLB")),
              "00=张明医嘱模板 0001=呼吸科 0002=消化科");

    // A rename to a code that is not unique: told the same way, the rename kept.
    QTreeWidgetItem* root = tree->topLevelItem(0);
    tree->setFocus();
    tree->setCurrentItem(root->child(0));
    click(Find<QToolButton>(w, "TBtnEdit"));
    name->clear();
    typeText(name, QStringLiteral("呼吸内科"));
    // The refusal is now set on update, because a rename changes the existing row instead of
    // inserting one.
    refuse("update", "RAISE unique_violation USING MESSAGE = 'duplicate code'");
    QTest::keyClick(name, Qt::Key_Return);
    allow();
    const auto renamed = boxes.take();
    ASSERT_EQ(renamed.size(), 1u);
    EXPECT_EQ(s(renamed[0].text), "模板类别编号必须唯一，不能重复！");
    EXPECT_EQ(w->FState.toStdString(), "EDIT");
    // The old name is still stored while the new one waits in the field; the window is in EDIT,
    // and Cancel then gives the rename up without a box.
    EXPECT_EQ(s(cell("select MBLBMC from XT_YZMBLB where MBLBBH='0001'")), "呼吸科");
    click(Find<QToolButton>(w, "TBtnCancel"));
    EXPECT_EQ(boxes.pending(), 0u);
}

// 升序 and 降序 on the western page move a line of its own or a group's head with the whole
// group past the neighbouring group, and a member only inside its group, never above its
// head; the moved line stays the current one, so the doctor can click again.
TEST_F(TemplateWindow, WesternLinesMoveByGroupsAndAMemberStaysBelowItsHead)
{
    given("insert into XT_YZMBLB (MBLBID, MBLBBH, SYMBYS, SYMBKS, MBGS00, MBLBMC) values "
          "(1, '00', 1001, 0, '0', '张明医嘱模板')");
    given("insert into XT_YZMB00 (MBID00, MBLBID, MBMC00, PYSM00, WBSM00, YXBZ00) values (7, 1, '咳嗽', 'ks', 'kk', '1')");
    // 甲 is a line of its own: ZB0000 '0', group 1, place 0. The three 乙 lines form group 2 with
    // places 1 to 3, the head being place 1. They all use the same drug id, so the lines are told
    // apart by name.
    given("insert into XT_YPMBMX (MBID00, YPLB00, YPNM00, YPMC00, JL0000, ZB0000, ZBBH00, ZNXH00) values "
          "(7, '0', 97001, '甲', 2, '0', 1, 0), (7, '0', 97001, '乙头', 2, '1', 2, 1), "
          "(7, '0', 97001, '乙二', 2, '1', 2, 2), (7, '0', 97001, '乙三', 2, '1', 2, 3)");
    auto* w = open<TfrmYs_Gryzmbwh>();
    ASSERT_EQ(w->FTemplateId.toStdString(), "7");
    auto* grid = Find<DictGrid>(w, "DBGridXymx");
    // Reads the names in the order the model shows them. stored() below reads them in the order of
    // the group and place columns, so a move that changed just one side would be noticed.
    auto shown = [w] {
        QStringList names;
        for (int r = 0; r < w->WesternModel()->rowCount(); ++r)
            names << w->WesternModel()->text(r, "YPMC00").trimmed();
        return s(names.join(u' '));
    };
    auto stored = [this] {
        return s(cell("select string_agg(YPMC00, ' ' order by ZBBH00, ZNXH00) from XT_YPMBMX where MBID00=7"));
    };
    auto current = [&] { return s(w->WesternModel()->text(grid->currentIndex().row(), "YPMC00").trimmed()); };
    // Leaving the tree lets the lines be ordered.
    Find<QTreeWidget>(w, "TrVwYzMblb")->setFocus();
    Find<QTabWidget>(w, "PageControl1")->setCurrentWidget(Find<QWidget>(w, "TabXcy"));
    grid->setFocus();
    ASSERT_EQ(shown(), "甲 乙头 乙二 乙三");

    // The steps build on one another: each starts from the order the previous one left, so they
    // cannot be rearranged. In the first, the head 乙头 lifts three lines over 甲; in the last, 甲
    // passes those three lines with one click.
    const struct {
        const char* what;
        const char* line;  // the line the doctor puts the cursor on; empty: the current one
        bool up;
        const char* order;
    } steps[] = {
        {"the head takes its group up", "乙头", true, "乙头 乙二 乙三 甲"},
        {"a member moves inside its group", "乙三", true, "乙头 乙三 乙二 甲"},
        {"but never above its head", "", true, "乙头 乙三 乙二 甲"},
        {"down again inside the group", "", false, "乙头 乙二 乙三 甲"},
        {"the last line stays last", "甲", false, "乙头 乙二 乙三 甲"},
        {"a line of its own passes the whole group", "", true, "甲 乙头 乙二 乙三"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // An empty name leaves the cursor where the last move put it, as when the doctor clicks
        // again. These steps depend on the moved line having stayed current.
        if (*step.line) {
            // The row is searched by name because earlier steps have moved the lines; -1 means it
            // was not found and stops the test before GoTo().
            int row = -1;
            for (int r = 0; r < w->WesternModel()->rowCount(); ++r)
                if (w->WesternModel()->text(r, "YPMC00").trimmed() == QString::fromUtf8(step.line))
                    row = r;
            ASSERT_GE(row, 0);
            grid->GoTo(row, 1);
        }
        // The name is remembered and not the row number, since the line is expected to change its
        // row.
        const std::string before = current();
        click(Find<QToolButton>(w, step.up ? "TBtnUp" : "TBtnDown"));
        // The same message comes when the line has nowhere to go, as with the member just below
        // its head, so the order has to be checked separately.
        boxes.expectOne(IMessageBoxes::Information,
                        step.up ? QStringLiteral("药品升序成功!") : QStringLiteral("药品降序成功"));
        EXPECT_EQ(stored(), step.order);
        EXPECT_EQ(shown(), step.order) << "shown again in the stored order";
        EXPECT_EQ(current(), before) << "the moved line stays current";
    }
    // Reading the rows back may not reveal an unfinished transaction, since a connection sees its
    // own uncommitted changes; so this is checked by itself.
    EXPECT_FALSE(db.inTransaction()) << "the move is committed";
}

}  // namespace
