// 另存为 of the order-template windows: the selected templates copied into a category the
// doctor picks in one tree of every scope the doctor may keep.
#include "TemplateFixture.h"
#include "support/FindWidget.h"
#include "support/ShownWindows.h"
#include "support/TestMainFrame.h"
#include "login/Session.h"
#include "core_ui/ModalDialogs.h"
#include "templates/TfrmYs_SaveAsYzmbAll.h"
#include "templates/TfrmYs_Yzmbwh.h"
#include "widgets/DictGrid.h"

#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

namespace {

// Each test opens the template window, clicks TBtnSaveAs and works the dialog from inside the
// handler given to SetModalHandler. The handler runs during that click, so the database and the
// shown counter can be checked on the next line.
class TemplateCopy : public TemplateFixture {
protected:
    void SetUp() override
    {
        TemplateFixture::SetUp();
        // This name becomes the front of the hospital-wide root: 人民医院 gives 人民医院医嘱模板 in the test
        // with both rights.
        Login().HospitalShortName = QStringLiteral("人民医院");
        // A child's code starts with its parent's, so '0001' hangs under the root '00'. Both
        // belong to doctor 1001 at scope '0'.
        given("insert into XT_YZMBLB (MBLBID, MBLBBH, SYMBYS, SYMBKS, MBGS00, MBLBMC) values "
              "(9001, '00', 1001, 0, '0', '张明医嘱模板'), (9002, '0001', 1001, 0, '0', '常用')");
        // The three differ on purpose: 11 is valid with a remark, 12 is not valid and 13 is valid,
        // both without a remark. Only 11 gets detail lines below, so copies with and without lines
        // are both covered.
        given("insert into XT_YZMB00 (MBID00, MBLBID, MBMC00, PYSM00, WBSM00, YXBZ00, BZ0000) values "
              "(11, 9001, '感冒', 'gm', 'gm', '1', '三天'), (12, 9001, '咳嗽', 'ks', 'ks', '0', null), "
              "(13, 9001, '发热', 'fr', 'fr', '1', null)");
        given("insert into XT_YPMBMX (MBID00, YPLB00, YPNM00, YPMC00, JL0000, YFID00, PCID00, YYSJ00, YYSJDW, "
              "YPZSL0, ZLDW00, ZBBH00, ZNXH00) values (11, '0', 97001, '阿莫西林胶囊', 0.5, '97k', '97t', 3, '天', "
              "4.5, '粒', 1, 1), (11, '1', 97002, '甘草', 10, '97j', null, null, null, null, 'g', 1, 1)");
        given("insert into XT_ZLMBMX (MBID00, CLBZ00, ZLXMID, ZLXMJC, MCSL00, DW0000, XSXH00) values "
              "(11, '1', 97801, '雾化吸入', 1, '次', 1)");
    }
    void TearDown() override
    {
        // The handlers capture locals of the test body by reference, and those are gone by now, so
        // the handler is dropped before anything else is torn down.
        SetModalHandler({});
        main.reset();
        TemplateFixture::TearDown();
    }
    // The main window whose commands carry the department and hospital-wide rights.
    void mainWindowWithRights(bool department, bool hospital)
    {
        main = std::make_unique<TestMainFrame>();
        // A command is inserted only for a right that is on; with both false this loop adds
        // nothing.
        for (auto [name, on] : {std::pair{"YS_S_KSCFMBWH", department}, std::pair{"YS_S_QYCFMBWH", hospital}})
            if (on)
                main->enabledCommands.insert(QString::fromLatin1(name));
        main->window.show();
    }
    // Selects the first row and extends the selection with Shift+Down rows - 1 times, so 3 means
    // two key presses. At least one row is always selected, and the list must hold as many as
    // asked for.
    TfrmYs_Gryzmbwh* openWithRows(int rows)
    {
        auto* w = showWindow<TfrmYs_Gryzmbwh>(window, 1100, 700);
        Find<QTableView>(w, "DBGridEhYzmb")->setFocus();
        Find<QTableView>(w, "DBGridEhYzmb")->selectRow(0);
        for (int i = 1; i < rows; ++i)
            QTest::keyClick(Find<QTableView>(w, "DBGridEhYzmb")->viewport(), Qt::Key_Down, Qt::ShiftModifier);
        return w;
    }
    // Takes the roots only, in tree order; child categories are left out.
    static QStringList topTexts(QTreeWidget* tree)
    {
        QStringList texts;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            texts << tree->topLevelItem(i)->text(0);
        return texts;
    }
    // Searches all levels for the exact text and gives the first match, or null when there is
    // none.
    static QTreeWidgetItem* node(QTreeWidget* tree, const QString& text)
    {
        const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    static void clickNode(QTreeWidget* tree, QTreeWidgetItem* item)
    {
        // The click position is taken from the item's rectangle in the viewport, so the item has
        // to be scrolled into view first or the click would miss it.
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    }
    // A copy made into the category: its name, valid flag, remark and its lines' texts.
    QString copyOf(const QString& name, int category)
    {
        // The seeded ids are excluded so that a copy made beside its source is the row found. The
        // coalesce calls matter because one null would turn the whole joined string null; an empty
        // part shows as nothing between two slashes. Drug lines are ordered by YPLB00 to keep the
        // text stable.
        return cell("select a.MBMC00||'/'||a.YXBZ00||'/'||coalesce(a.BZ0000,'')||'/'||a.CZY000||'/'||"
                    "(select count(*) from XT_YPMBMX m where m.MBID00=a.MBID00)||'/'||"
                    "(select coalesce(string_agg(m.YPMC00||':'||m.JL0000::text, ',' order by m.YPLB00),'') "
                    "   from XT_YPMBMX m where m.MBID00=a.MBID00)||'/'||"
                    "(select coalesce(string_agg(z.ZLXMJC, ','),'') from XT_ZLMBMX z where z.MBID00=a.MBID00) "
                    "from XT_YZMB00 a where a.MBLBID=? and a.MBMC00=? and a.MBID00 not in (11,12,13)",
                    {category, name});
    }

    // Empty until mainWindowWithRights is called, which each test does before opening the template
    // window.
    std::unique_ptr<TestMainFrame> main;
};

TEST_F(TemplateCopy, ThreeSelectedTemplatesAreCopiedIntoTheChosenPersonalCategory)
{
    mainWindowWithRights(false, false);
    auto* w = openWithRows(3);
    // Stops here if the key presses did not select three rows, since the later counts depend on
    // it.
    ASSERT_EQ(Find<QTableView>(w, "DBGridEhYzmb")->selectionModel()->selectedRows().size(), 3);
    int shown = 0;
    SetModalHandler([&](QWidget* dw) {
        auto* d = qobject_cast<TfrmYs_SaveAsYzmbAll*>(dw);
        // Any other dialog is rejected without being counted, so the check on shown reveals it.
        if (!d)
            return int(QDialog::Rejected);
        ++shown;
        EXPECT_EQ(d->windowTitle().toStdString(), "处方另存为模板");
        EXPECT_EQ(Find<QPushButton>(d, "BtnSave")->text().toStdString(), "保存(&S)");
        EXPECT_EQ(Find<QPushButton>(d, "TBtnExit")->text().toStdString(), "退  出(&X)");
        // Without the rights only the doctor's own tree, its root chosen.
        EXPECT_EQ(topTexts(Find<QTreeWidget>(d, "TrVwYzMblb")).join(u'|').toStdString(), "张明医嘱模板");
        EXPECT_EQ(d->TargetCode().toStdString(), "00");
        QTreeWidgetItem* target = node(Find<QTreeWidget>(d, "TrVwYzMblb"), QStringLiteral("常用"));
        // The fatal ASSERT macros cannot be used in a lambda that returns a value, so the check is
        // followed by an explicit return before the null item is used.
        EXPECT_NE(target, nullptr);
        if (!target)
            return int(QDialog::Rejected);
        clickNode(Find<QTreeWidget>(d, "TrVwYzMblb"), target);
        EXPECT_EQ(d->TargetCode().toStdString(), "0001");
        QTest::mouseClick(Find<QPushButton>(d, "BtnSave"), Qt::LeftButton);
        return d->result();
    });
    QTest::mouseClick(Find<QToolButton>(w, "TBtnSaveAs"), Qt::LeftButton);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(count("select count(*) from XT_YZMB00 where MBLBID=9002"), 3);
    EXPECT_EQ(copyOf(QStringLiteral("感冒"), 9002).toStdString(), "感冒/1/三天/1001/2/阿莫西林胶囊:0.5000,甘草:10.0000/雾化吸入");
    // The flag 0 is carried over, so a template that is not valid can still be copied. The null
    // remark, the zero line count and the two empty line lists give 咳嗽/0//1001/0//.
    EXPECT_EQ(copyOf(QStringLiteral("咳嗽"), 9002).toStdString(), "咳嗽/0//1001/0//");
    // The sources stay as they were; no scope the doctor may not keep got a root.
    EXPECT_EQ(count("select count(*) from XT_YZMB00 where MBLBID=9001"), 3);
    EXPECT_EQ(count("select count(*) from XT_YPMBMX where MBID00=11"), 2);
    EXPECT_EQ(count("select count(*) from XT_YZMBLB where MBGS00<>'0'"), 0);
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(TemplateCopy, WithBothRightsEveryScopeIsOfferedAndACopyGoesToABranchTree)
{
    // A branch tree has scope '2' like the hospital-wide one, with neither doctor nor department,
    // and is told apart here by FYID00 and its own codes.
    given("insert into XT_YZMBLB (MBLBID, MBLBBH, SYMBYS, SYMBKS, MBGS00, MBLBMC, FYID00) values "
          "(9005, 'Y1', 0, 0, '2', '分院医嘱模板', '1     '), (9006, 'Y101', 0, 0, '2', '分院常用', '1     ')");
    mainWindowWithRights(true, true);
    auto* w = openWithRows(1);
    int shown = 0;
    SetModalHandler([&](QWidget* dw) {
        auto* d = qobject_cast<TfrmYs_SaveAsYzmbAll*>(dw);
        if (!d)
            return int(QDialog::Rejected);
        ++shown;
        EXPECT_EQ(topTexts(Find<QTreeWidget>(d, "TrVwYzMblb")).join(u'|').toStdString(),
                  "张明医嘱模板|内科医嘱模板|人民医院医嘱模板|分院医嘱模板");
        // The codes follow the tree from top to bottom, each root before its children.
        EXPECT_EQ(d->CategoryCodes.join(u' ').toStdString(), "00 0001 01 02 Y1 Y101");
        QTreeWidgetItem* target = node(Find<QTreeWidget>(d, "TrVwYzMblb"), QStringLiteral("分院常用"));
        EXPECT_NE(target, nullptr);
        if (!target)
            return int(QDialog::Rejected);
        clickNode(Find<QTreeWidget>(d, "TrVwYzMblb"), target);
        QTest::mouseClick(Find<QPushButton>(d, "BtnSave"), Qt::LeftButton);
        return d->result();
    });
    QTest::mouseClick(Find<QToolButton>(w, "TBtnSaveAs"), Qt::LeftButton);
    EXPECT_EQ(shown, 1);
    // Roots '01' and '02' are not among the rows this test seeds; they have to exist once the
    // dialog has been offered with both rights.
    EXPECT_EQ(count("select count(*) from XT_YZMBLB where MBLBBH='01' and SYMBKS=101 and MBGS00='1' "
                    "and MBLBMC='内科医嘱模板'"), 1);
    EXPECT_EQ(count("select count(*) from XT_YZMBLB where MBLBBH='02' and SYMBYS=0 and SYMBKS=0 and MBGS00='2' "
                    "and MBLBMC='人民医院医嘱模板'"), 1);
    // One selected row means the first by name, 发热, which has no remark and no lines.
    EXPECT_EQ(copyOf(QStringLiteral("发热"), 9006).toStdString(), "发热/1//1001/0//");
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(TemplateCopy, ACopyIntoItsOwnCategoryMakesASecondTemplate)
{
    mainWindowWithRights(false, false);
    openWithRows(1);
    SetModalHandler([&](QWidget* dw) {
        auto* d = qobject_cast<TfrmYs_SaveAsYzmbAll*>(dw);
        if (!d)
            return int(QDialog::Rejected);
        QTest::mouseClick(Find<QPushButton>(d, "BtnSave"), Qt::LeftButton);  // into the root, chosen at show
        return d->result();
    });
    // The window is reached through the fixture's member, which openWithRows filled.
    QTest::mouseClick(Find<QToolButton>(window.data(), "TBtnSaveAs"), Qt::LeftButton);
    // The list is ordered by name: the first row is 发热.
    EXPECT_EQ(count("select count(*) from XT_YZMB00 where MBLBID=9001 and MBMC00='发热'"), 2);
    EXPECT_EQ(copyOf(QStringLiteral("发热"), 9001).toStdString(), "发热/1//1001/0//");
}

TEST_F(TemplateCopy, AFailedCopyKeepsNoneAndTheDialogOpenAndExitCopiesNothing)
{
    mainWindowWithRights(false, false);
    // The rows are selected before the delete, so the window still passes on a template that no
    // longer exists.
    auto* w = openWithRows(3);
    // Another workstation deletes the second of them meanwhile.
    given("delete from XT_YZMB00 where MBID00=12");
    int shown = 0;
    SetModalHandler([&](QWidget* dw) {
        auto* d = qobject_cast<TfrmYs_SaveAsYzmbAll*>(dw);
        if (!d)
            return int(QDialog::Rejected);
        ++shown;
        clickNode(Find<QTreeWidget>(d, "TrVwYzMblb"), node(Find<QTreeWidget>(d, "TrVwYzMblb"), QStringLiteral("常用")));
        QTest::mouseClick(Find<QPushButton>(d, "BtnSave"), Qt::LeftButton);
        const auto seen = boxes.take();
        EXPECT_EQ(seen.size(), 1u);
        // Guards the index: without a box the size check fails and the test goes on.
        if (!seen.empty()) {
            EXPECT_EQ(seen[0].caption.toStdString(), "处方另存为模板");
            EXPECT_EQ(seen[0].text.toStdString(), "要复制的医嘱模板不存在，请刷新后再试！");
        }
        EXPECT_TRUE(d->isVisible());
        // Two of the three sources still exist, yet neither is copied: the save is all or nothing.
        EXPECT_EQ(count("select count(*) from XT_YZMB00 where MBLBID=9002"), 0);
        QTest::mouseClick(Find<QPushButton>(d, "TBtnExit"), Qt::LeftButton);
        return d->result();
    });
    QTest::mouseClick(Find<QToolButton>(w, "TBtnSaveAs"), Qt::LeftButton);
    EXPECT_EQ(shown, 1);
    // Three seeded less the one deleted, so leaving through TBtnExit added nothing.
    EXPECT_EQ(count("select count(*) from XT_YZMB00"), 2);

    // Nothing selected: no dialog.
    Find<QTableView>(w, "DBGridEhYzmb")->clearSelection();
    QTest::mouseClick(Find<QToolButton>(w, "TBtnSaveAs"), Qt::LeftButton);
    // The handler is still installed and would have raised the counter if a dialog had opened.
    EXPECT_EQ(shown, 1);
}

}  // namespace
