// "收费项目查询", "医保收费项目查询" and "科室可执行项目查询": the category tree, which items
// and coverage rows the filters let through, and the items a department executes with the
// charge items of one, as the statements give them and as the user drives the windows.
#include "db/DataModule.h"
#include "login/Session.h"
#include "core_ui/WindowRegistry.h"
#include "reports/ItemQueries.h"
#include "reports/PriceListWindows.h"
#include "reports/ReportsWindows.h"
#include "reports/StatGrid.h"
#include "support/NavigatorClicks.h"
#include "ReportWindowSuite.h"
#include "support/AdminRowsSuite.h"
#include "support/FindWidget.h"
#include "support/ScriptedDialogs.h"
#include "support/TestDatabase.h"
#include "support/TestLogin.h"
#include "support/QtPrinters.h"
#include "support/TestText.h"
#include "widgets/CodeTree.h"
#include "widgets/DataGrids.h"
#include "widgets/InputControls.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Charge categories T01 > T0101 > T010101, T02, and T0301 whose parent T03 is missing;
// items CT甲 (T010101001, 100), X光 (T0101002, 40), B超乙 (T02001, 50), 停类 (a category of
// another code rule). Fee classes 测医保 (T3) and 测公费 (T5), 自费 (1) never shown; insurance
// classes 测职工 (3/T1), 测居民 (3/T2), 测公费类 (T5/T1). The drug 测阿司匹林 is covered
// for 测医保 测职工 at 10%, 测居民 at 100%, 测公费 at 0% and for 自费; CT甲 for 测医保 测职工 at 20%.
// Treatment item 测CT (98001) executed by 151 is CT甲 at a package price of 80 and B超乙;
// 测检 (98002) is executed by 153.
class PriceListDb : public AdminRowsSuite {
protected:
    // Seeds the rows that the tests below count on exactly. It runs once per suite over the admin
    // session, while the tests read through db, so what is inserted here has to be visible to
    // another session.
    static void SetUpTestSuite()
    {
        AdminRowsSuite::SetUpTestSuite();
        DbSession& a = openAdmin(QStringLiteral("price_list_admin"));
        // Item 96001 stands for the whole set: when it is found, nothing below runs. Most of the
        // inserts have no conflict clause, so a second pass would insert the same ids again.
        if (a.scalar("SELECT count(*) FROM BM_YYSFXM WHERE SFXMID = 96001").toInt() > 0)
            return;
        // Departments 151 and 153 may already be there. An existing row is left as it is, and the
        // teardown does not delete these two.
        a.exec("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BMXZ00) VALUES (151, '放射科', '4'), (153, '检验科', '4') "
               "ON CONFLICT DO NOTHING");
        // The code carries the tree: a category's code is a prefix of the codes below it, as T01,
        // T0101, T010101, T010101001. FLAG00 is '0' on the categories and '1' on the items. The
        // blanks around 含胶片 are deliberate, since a test expects them trimmed.
        a.exec("INSERT INTO BM_YYSFXM (SFXMID, BH0000, XMMC00, FLAG00, BMGZID, DW0000, SFJE00, PYSM00, BZ0000) VALUES "
               "(96001, 'T01', '测类一', '0', 1, NULL, NULL, NULL, NULL), "
               "(96002, 'T0101', '测类一一', '0', 1, NULL, NULL, NULL, NULL), "
               "(96003, 'T010101', '测类深', '0', 1, NULL, NULL, NULL, NULL), "
               "(96004, 'T02', '测类二', '0', 1, NULL, NULL, NULL, NULL), "
               "(96005, 'T0301', '孤类', '0', 1, NULL, NULL, NULL, NULL), "
               "(96006, 'T04', '停类', '0', 2, NULL, NULL, NULL, NULL), "
               "(96011, 'T010101001', 'CT甲', '1', 1, '次', 100, 'ctj', '  含胶片  '), "
               "(96012, 'T02001', 'B超乙', '1', 1, '次', 50, 'bcy', NULL), "
               "(96013, 'T0101002', 'X光', '1', 1, '次', 40, 'xg', NULL)");
        // Set for CT甲 alone, so that the detail window has one row with these texts and one row
        // without them.
        a.exec("UPDATE BM_YYSFXM SET XMNH00 = '平扫', CWNR00 = '造影剂' WHERE SFXMID = 96011");
        a.exec("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES ('1', '自费'), ('T3', '测医保'), ('T5', '测公费') "
               "ON CONFLICT DO NOTHING");
        // The class code T1 appears under three fee classes. A filter that compared the code
        // without the fee class would mix their rows, which one of the coverage cases looks for.
        a.exec("INSERT INTO IC_YBBRLB (FBBH00, YBLB00, YBMC00, YBZXLB) VALUES ('T3', 'T1', '测职工', 'T1'), "
               "('T3', 'T2', '测居民', 'T2'), ('T5', 'T1', '测公费类', 'T1'), ('1', 'T1', '测自费类', 'T1')");
        a.exec("INSERT INTO BM_YD0000 (YPNM00, YPBM00, YPMC00, YPGG00, PYSM00) VALUES "
               "(97001, 'T97001', '测阿司匹林', '0.1g', 'csspl')");
        // ZFBL00 is a fraction: 0.1 is the 10% row and 1 the wholly self-paid one. The row for fee
        // class '1' is there to be filtered out.
        a.exec("INSERT INTO BM_YBSFDY (SFXMID, SFYP00, FBBH00, YBZXLB, YBXMBH, XMJE00, ZFBL00) VALUES "
               "(97001, 'Y', 'T3', 'T1', 'YB01', 5, 0.1), (97001, 'Y', 'T3', 'T2', 'YB01', 5, 1), "
               "(97001, 'Y', 'T5', 'T1', 'YB01', 5, 0), (97001, 'Y', '1', 'T1', 'YB01', 5, 1), "
               "(96011, 'N', 'T3', 'T1', 'YB02', 100, 0.2)");
        // The remark is keyed by class, fee class and coverage number, so it belongs to the drug's
        // YB01 row for T3/T1 and not to CT甲, whose number is YB02.
        a.exec("INSERT INTO BM_YBSFXM (YBZXLB, FBBH00, XMBH00, BZ0000) VALUES ('T1', 'T3', 'YB01', '限二级以上医院')");
        a.exec("INSERT INTO BM_ZLZD00 (ZLXMID, ZLXMJC, ZLXMBH, DW0000, SFJE00) VALUES (98001, '测CT', 'Z98001', '次', 0), "
               "(98002, '测检', 'Z98002', '次', 20)");
        // A NULL package price leaves B超乙 at its own 50, while CT甲 goes from 100 to 80 in the
        // detail list.
        a.exec("INSERT INTO XT_ZLSFGX (ZLXMID, SFXMID, MZZYBZ, TCJE00) VALUES (98001, 96011, '2', 80), "
               "(98001, 96012, '2', NULL)");
        a.exec("INSERT INTO XT_KSZXXM (ZLXMID, ZXKSBH) VALUES (98001, 151), (98002, 153)");
    }
    // Removes the links before the rows they point to, so the order matters if tables refer to
    // each other. Fee class '1' and the departments stay, because the setup may have found them
    // already present.
    static void TearDownTestSuite()
    {
        DbSession& a = admin();
        a.exec("DELETE FROM XT_KSZXXM WHERE ZLXMID IN (98001, 98002)");
        a.exec("DELETE FROM XT_ZLSFGX WHERE ZLXMID IN (98001, 98002)");
        a.exec("DELETE FROM BM_ZLZD00 WHERE ZLXMID IN (98001, 98002)");
        a.exec("DELETE FROM BM_YBSFXM WHERE YBZXLB = 'T1'");
        a.exec("DELETE FROM BM_YBSFDY WHERE SFXMID IN (97001, 96011)");
        a.exec("DELETE FROM BM_YD0000 WHERE YPNM00 = 97001");
        // The first condition also takes the T1 rows of fee classes T5 and '1'. The T2 row goes by
        // either column.
        a.exec("DELETE FROM IC_YBBRLB WHERE YBZXLB = 'T1' OR YBLB00 IN ('T1', 'T2')");
        a.exec("DELETE FROM BM_BRFBB0 WHERE FBBH00 IN ('T3', 'T5')");
        a.exec("DELETE FROM BM_YYSFXM WHERE SFXMID BETWEEN 96001 AND 96013");
        AdminRowsSuite::TearDownTestSuite();
    }
    // Runs the statement on the test's own session and gives one string per row, in the order of
    // the statement. With a second field the two values are joined by a slash, as in "测CT/150.00".
    QStringList rows(const SqlStatement& st, const char* a, const char* b = nullptr)
    {
        return reporttest::FieldRows(db, st, a, b);
    }
};

TEST_F(PriceListDb, ItemsUnderACategoryCode)
{
    // The category itself is listed with what is under it, in plain text order of the codes:
    // T0101002 comes before T010101 because its seventh character is 0 against 1.
    EXPECT_EQ(rows(ChargeItemsStatement("T0101"), "BH0000"),
              (QStringList{"T0101", "T0101002", "T010101", "T010101001"}));
    EXPECT_EQ(rows(ChargeItemsStatement("T02"), "XMMC00"), (QStringList{u("测类二"), u("B超乙")}));
    // No seeded code begins with Z, yet seeded rows are expected. Membership is checked instead of
    // the full list, since the table may hold rows of other suites.
    const QStringList all = rows(ChargeItemsStatement("Z"), "BH0000");
    for (const char* code : {"T01", "T02001", "T04", "T0301"})
        EXPECT_TRUE(all.contains(QLatin1String(code))) << "Z lists every item: " << code;
    // As a LIKE wildcard the underscore would match one character, and "T01_" would then find
    // T0101 and what is below it.
    EXPECT_EQ(rows(ChargeItemsStatement("T01_"), "BH0000"), QStringList{}) << "_ in a code is a plain character";
    EXPECT_EQ(rows(ChargeItemsStatement("T010101001"), "BZ0000"), (QStringList{u("含胶片")}));
    // The pattern keeps to this suite's codes. T04 is absent because its BMGZID is 2, and the T0
    // items are absent because this statement gives categories.
    EXPECT_EQ(rows(ChargeCategoryStatement(), "BH0000").filter(QRegularExpression("^T0")),
              (QStringList{"T01", "T0101", "T010101", "T02", "T0301"}))
        << "only categories of the hospital's code rule";
}

TEST_F(PriceListDb, CoverageByFeeClassAndInsuranceClass)
{
    struct Case {
        const char* name;
        bool drugs;
        // Both are the names the user sees in the combo boxes, not codes such as T3 or T1.
        const char *fee, *cls;
        QStringList expected;  // fee class name / class name
    };
    const Case cases[] = {
        {"one fee class and class", true, "测医保", "测职工", {"测医保/测职工"}},
        {"no class: every class of the fee class", true, "测医保", "", {"测医保/测居民", "测医保/测职工"}},
        {"neither: every fee class but 自费", true, "", "", {"测医保/测居民", "测医保/测职工", "测公费/测公费类"}},
        {"a class of one fee class does not bring another's rows of the same code", true, "", "测公费类",
         {"测公费/测公费类"}},
        {"charge items", false, "", "", {"测医保/测职工"}},
    };
    for (const Case& c : cases) {
        QStringList got = rows(InsuranceItemsStatement(c.drugs, u(c.fee), u(c.cls)), "FBMC00", "YBMC00");
        got.removeIf([](const QString& r) { return !r.startsWith(u("测")); });  // other suites' rows
        // Both lists are sorted because QString order need not be the database's order. Duplicates
        // survive the sorting, so a join that multiplied rows would still fail the comparison.
        got.sort();
        QStringList expected;
        for (const QString& e : c.expected)
            expected << e;
        expected.sort();
        EXPECT_EQ(got, expected) << c.name;
    }
    // Executed directly, because rows() gives at most two fields and only as text, while here
    // several columns of the first row are read.
    DbResult r = db.exec({InsuranceItemsStatement(true, u("测医保"), u("测职工")).sql,
                         InsuranceItemsStatement(true, u("测医保"), u("测职工")).values});
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.text("XMMC00"), u("测阿司匹林"));
    EXPECT_EQ(r.text("YPGG00"), "0.1g");
    EXPECT_EQ(r.value("ZFBL00").toDouble(), 0.1);
    EXPECT_EQ(r.text("BZ0000"), u("限二级以上医院"));
    // Not sorted here: the order comes from the statement, and the class box of the window relies
    // on it when it selects its first entry.
    EXPECT_EQ(rows(InsuranceClassesStatement(u("测医保")), "YBMC00"), (QStringList{u("测居民"), u("测职工")}));
    EXPECT_EQ(rows(InsuranceClassesStatement(u("自费")), "YBMC00"), QStringList{}) << "自费 has no classes here";
}

TEST_F(PriceListDb, TheDepartmentsItemsAndTheChargeItemsOfOne)
{
    // 150.00 is the 100 of CT甲 plus the 50 of B超乙, not the treatment item's own price of 0. With
    // the package price of 80 the sum would be 130. 测检 is missing because department 153 executes
    // it.
    EXPECT_EQ(rows(DeptItemsStatement(151), "ZLXMJC", "SFJE00"), (QStringList{u("测CT/150.00")}));
    EXPECT_EQ(rows(DeptItemChargesStatement(98001), "XMMC00", "SFJE00"), (QStringList{u("B超乙/50.0000"), u("CT甲/80.0000")}))
        << "the package price replaces the item's";
}

class PriceListWindowsTest : public reporttest::ReportWindowsOver<PriceListDb> {
protected:
    // Logs in after the base has prepared the windows. Department 151 is the one whose items the
    // window "科室可执行项目查询" is expected to list, so another number here would empty its grid.
    void SetUp() override
    {
        ReportWindowsOver::SetUp();
        LogInDoctor(1001, QStringLiteral("张明"), 151, QStringLiteral("放射科"));
    }
    // Searches all levels, folded branches included, and gives the first node with exactly this
    // text. Null means there is none, which the tests also use to show that a category was left
    // out.
    static QTreeWidgetItem* node(QTreeWidget* tree, const char* text)
    {
        const auto found = tree->findItems(u(text), Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
};

TEST_F(PriceListWindowsTest, ChargeItemsUnderTheTreeClickedOn)
{
    // The cast gives null both when no window was opened and when the name opened one of another
    // class, so the assertion covers both.
    auto* w = qobject_cast<Tfrmyj_yysfxmcx*>(OpenMdiWindow(area, QStringLiteral("frmyj_yysfxmcx")));
    ASSERT_NE(w, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->windowTitle(), u("收费项目查询"));
    QTreeWidgetItem* deep = node(Find<QTreeWidget>(w, "TrVwZlxmlb"), "测类深");
    ASSERT_NE(deep, nullptr);
    // The chain follows the prefixes: T010101 hangs under T0101 and that under T01. Each parent is
    // needed before its text can be read.
    ASSERT_NE(deep->parent(), nullptr);
    EXPECT_EQ(deep->parent()->text(0), u("测类一一"));
    EXPECT_EQ(deep->parent()->parent()->text(0), u("测类一"));
    ASSERT_NE(node(Find<QTreeWidget>(w, "TrVwZlxmlb"), "孤类"), nullptr);
    EXPECT_EQ(node(Find<QTreeWidget>(w, "TrVwZlxmlb"), "孤类")->parent(), nullptr) << "a missing parent makes a top node";
    EXPECT_EQ(node(Find<QTreeWidget>(w, "TrVwZlxmlb"), "测类二")->parent(), nullptr);
    EXPECT_EQ(node(Find<QTreeWidget>(w, "TrVwZlxmlb"), "停类"), nullptr);

    // A click on a node lists what is under its code.
    Find<QTreeWidget>(w, "TrVwZlxmlb")->setFocus();
    QTreeWidgetItem* mid = node(Find<QTreeWidget>(w, "TrVwZlxmlb"), "测类一一");
    // Scrolling to an item also unfolds its parents. Inside a folded branch the item would have no
    // rectangle and the click below would miss it.
    Find<QTreeWidget>(w, "TrVwZlxmlb")->scrollToItem(mid);
    QTreeWidget* tree = Find<QTreeWidget>(w, "TrVwZlxmlb");
    // Item views take mouse events on the viewport, and visualItemRect is in the viewport's
    // coordinates.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(mid).center());
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEh1"), "项目名称"), (QStringList{u("测类一一"), u("X光"), u("测类深"), u("CT甲")}));
    // Row 3 is CT甲, the last of the four names checked above, with its own price of 100.
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEh1"), "单价").value(3).toDouble(), 100.0);
    // The arrow key moves to the next node shown (the deeper one is folded) and lists its items.
    QTest::keyClick(Find<QTreeWidget>(w, "TrVwZlxmlb"), Qt::Key_Down);
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEh1"), "项目名称"), (QStringList{u("测类二"), u("B超乙")}));
}

TEST_F(PriceListWindowsTest, CoverageAsTheUserChoosesTheClasses)
{
    auto* w = qobject_cast<TfrmYS_YBSFXM*>(OpenMdiWindow(area, QStringLiteral("frmYS_YBSFXM")));
    ASSERT_NE(w, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->windowTitle(), u("医保收费项目查询"));
    EXPECT_TRUE(Find<QRadioButton>(w, "RBtnYP")->isChecked());
    EXPECT_EQ(Find<TExpandComboBox>(w, "cmbFB")->findText(u("自费")), -1) << "fee class 1 is never offered";
    ASSERT_GE(Find<TExpandComboBox>(w, "cmbFB")->findText(u("测医保")), 0);

    // Choosing the fee class refills the classes and selects the first.
    Find<TExpandComboBox>(w, "cmbFB")->setFocus();
    TExpandComboBox* feeClass = Find<TExpandComboBox>(w, "cmbFB");
    feeClass->setCurrentIndex(feeClass->findText(u("测医保")));
    // The two classes seeded for T3. 测居民 comes first, as InsuranceClassesStatement orders them.
    EXPECT_EQ(Find<TExpandComboBox>(w, "cmbYBLB")->count(), 2);
    EXPECT_EQ(Find<TExpandComboBox>(w, "cmbYBLB")->currentText(), u("测居民"));
    QTest::keyClick(Find<TExpandComboBox>(w, "cmbFB")->lineEdit(), Qt::Key_Return);
    TExpandComboBox* insuranceClass = Find<TExpandComboBox>(w, "cmbYBLB");
    // An editable combo box and its line edit share the focus, so either of them counts as the
    // class box having it.
    EXPECT_TRUE(insuranceClass->hasFocus() || insuranceClass->lineEdit()->hasFocus());
    QTest::mouseClick(Find<QPushButton>(w, "TBtnCX"), Qt::LeftButton);
    EXPECT_EQ(column(Find<TDBGridEh>(w, "dbgrideh1"), "收费名称"), (QStringList{u("测阿司匹林")}));
    EXPECT_EQ(column(Find<TDBGridEh>(w, "dbgrideh1"), "医保类别"), (QStringList{u("测居民")}));
    const QModelIndex first = Find<TDBGridEh>(w, "dbgrideh1")->model()->index(0, 0);
    // The row of 测居民 has a ZFBL00 of 1. The comparison with 测职工 at 0.1 follows below.
    EXPECT_EQ(first.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red)) << "wholly self-paid";

    // An empty class: every class of the fee class.
    Find<TExpandComboBox>(w, "cmbYBLB")->setCurrentIndex(-1);
    Find<TExpandComboBox>(w, "cmbYBLB")->setEditText(QString());
    QTest::mouseClick(Find<QPushButton>(w, "TBtnCX"), Qt::LeftButton);
    // The grid puts 测职工 before 测居民, the reverse of the class box. Row 0 is therefore the 10% row,
    // which the colour check below needs.
    EXPECT_EQ(column(Find<TDBGridEh>(w, "dbgrideh1"), "医保类别"), (QStringList{u("测职工"), u("测居民")}));
    EXPECT_FALSE(Find<TDBGridEh>(w, "dbgrideh1")->model()->index(0, 0).data(Qt::ForegroundRole).value<QColor>() == QColor(Qt::red))
        << "10% self-paid is not red";

    // Tab at the last cell of the last row returns to the first column of that row.
    Find<TDBGridEh>(w, "dbgrideh1")->setFocus();
    const QAbstractItemModel* m = Find<TDBGridEh>(w, "dbgrideh1")->model();
    int last = -1, firstShown = -1;
    // Walks the columns as they stand on screen and skips the hidden ones. logicalIndex turns each
    // position into the model's column number, which index() takes, so moved or hidden columns do
    // not mislead the Tab checks.
    for (int v = 0; v < m->columnCount(); ++v) {
        const int c = Find<TDBGridEh>(w, "dbgrideh1")->horizontalHeader()->logicalIndex(v);
        if (Find<TDBGridEh>(w, "dbgrideh1")->isColumnHidden(c))
            continue;
        if (firstShown < 0)
            firstShown = c;
        last = c;
    }
    Find<TDBGridEh>(w, "dbgrideh1")->setCurrentIndex(m->index(1, last));
    QTest::keyClick(Find<TDBGridEh>(w, "dbgrideh1"), Qt::Key_Tab);
    EXPECT_EQ(Find<TDBGridEh>(w, "dbgrideh1")->currentIndex().row(), 1);
    EXPECT_EQ(Find<TDBGridEh>(w, "dbgrideh1")->currentIndex().column(), firstShown);
    // The contrast to the check above: from the last cell of row 0 there is a next row, so Tab
    // goes down to row 1.
    Find<TDBGridEh>(w, "dbgrideh1")->setCurrentIndex(m->index(0, last));
    QTest::keyClick(Find<TDBGridEh>(w, "dbgrideh1"), Qt::Key_Tab);
    EXPECT_EQ(Find<TDBGridEh>(w, "dbgrideh1")->currentIndex().row(), 1);
    EXPECT_EQ(NavigatorLandings(w, Find<TDBGridEh>(w, "dbgrideh1")), (QList<int>{1, 0, 0, 1})) << "the record navigator";

    // Charge items.
    QTest::mouseClick(Find<QRadioButton>(w, "RBtnXM"), Qt::LeftButton);
    // The fee class chosen earlier would still narrow the query, so both boxes are emptied before
    // the search for charge items.
    Find<TExpandComboBox>(w, "cmbFB")->setCurrentIndex(-1);
    Find<TExpandComboBox>(w, "cmbFB")->setEditText(QString());
    Find<TExpandComboBox>(w, "cmbYBLB")->setEditText(QString());
    QTest::mouseClick(Find<QPushButton>(w, "TBtnCX"), Qt::LeftButton);
    EXPECT_EQ(column(Find<TDBGridEh>(w, "dbgrideh1"), "收费名称"), (QStringList{u("CT甲")}));
    // For a charge item the specification column shows its unit DW0000, here 次.
    EXPECT_EQ(column(Find<TDBGridEh>(w, "dbgrideh1"), "规格"), (QStringList{u("次")}));
}

TEST_F(PriceListWindowsTest, TheDepartmentsItemsAndTheirChargeItems)
{
    auto* w = qobject_cast<TfrmYS_KSKZX0*>(OpenMdiWindow(area, QStringLiteral("frmYS_KSKZX0")));
    ASSERT_NE(w, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEh1"), "诊疗项目简称"), (QStringList{u("测CT")})) << "read at show, the department's only";
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEh1"), "价格").value(0).toDouble(), 150.0);
    ScriptedDialogs dialogs;
    // Registered before the double click, because the detail dialog is answered while it is open.
    // The checks inside the function run at that moment.
    dialogs.expect(QStringLiteral("TfrmYS_KSKZX0_MX"), [](QWidget* d) {
        auto* p = qobject_cast<TfrmYS_KSKZX0_MX*>(d);
        EXPECT_EQ(column(Find<TDBGridEh>(p, "DBGridEh1"), "名称"), (QStringList{u("B超乙"), u("CT甲")}));
        // Row 1 is CT甲 at the package price of 80, although the list behind the dialog counted it
        // at 100 within the 150.
        EXPECT_EQ(column(Find<TDBGridEh>(p, "DBGridEh1"), "价格").value(1).toDouble(), 80.0);
        EXPECT_EQ(column(Find<TDBGridEh>(p, "DBGridEh1"), "内涵"), (QStringList{"", u("平扫")}));
        EXPECT_EQ(column(Find<TDBGridEh>(p, "DBGridEh1"), "除外内容").value(1), u("造影剂"));
        return 0;
    });
    TDBGridEh* items = Find<TDBGridEh>(w, "DBGridEh1");
    // Takes the column shown first instead of model column 0, which may be hidden and would then
    // have no rectangle to click on.
    const QModelIndex cell = items->model()->index(0, items->horizontalHeader()->logicalIndex(0));
    items->setCurrentIndex(cell);
    QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->visualRect(cell).center());
    QTest::mouseDClick(items->viewport(), Qt::LeftButton, {}, items->visualRect(cell).center());
    // Comparing the whole list also shows that the single click opened nothing and the double
    // click opened one dialog.
    EXPECT_EQ(dialogs.shown(), QStringList{QStringLiteral("TfrmYS_KSKZX0_MX")});
}

}  // namespace
