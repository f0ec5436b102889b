// "药物综合查询" and "病人信息查询": which stock rows and which patients the filters let
// through, as the statements give them and as the user drives the windows.
#include "common/WsParams.h"
#include "db/DataModule.h"
#include "login/Session.h"
#include "core_ui/WindowRegistry.h"
#include "reports/DrugPatientQueries.h"
#include "reports/ReportsWindows.h"
#include "reports/StatGrid.h"
#include "reports/TfrmYS_BRXXCX.h"
#include "reports/TfrmYS_YWZHCX.h"
#include "support/NavigatorClicks.h"
#include "ReportWindowSuite.h"
#include "support/AdminRowsSuite.h"
#include "support/TestDatabase.h"
#include "support/TestLogin.h"
#include "support/TestText.h"
#include "widgets/DataGrids.h"
#include "widgets/InputControls.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Chinese text arrives as the input method's commit, as from a pinyin keyboard.
void typeChinese(QWidget* edit, const QString& text)
{
    // sendEvent delivers the commit before it returns, so whatever the edit does on a text change
    // has already happened when the caller goes on. It does not take over the event, which may
    // therefore live on the stack. The text goes in at the cursor, so a box that already holds
    // text must be cleared first.
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(edit, &e);
}

// Pharmacies 西药房 (201, "2") and 中药房 (202, "3"); 撤销房 (203) cancelled.
// Drugs: 70001 阿莫西林 (western, 抗生素, 片剂, 10 to the box, 12.5 a box), 70002 黄芪 (herbal,
// 补益药, 饮片), 70003 坏比率 (western, ratio 0).
// Stock: 201 has 70001 25 and 70003 5; 202 has 70001 0 and 70002 0; 203 has 70001 30.
// Patients: 601 测甲 P601 自费 with an account (100, of it 80 to spend, 20 insurance);
// 602 测乙 born "00000000"; 603 测丙 numbered "0"; 604 测%丁 医保; 605 测戊 自费 with no birth
// date. Fee category 停用 is not offered.
class DrugPatientDb : public AdminRowsSuite {
protected:
    static void SetUpTestSuite()
    {
        AdminRowsSuite::SetUpTestSuite();
        DbSession& a = openAdmin(QStringLiteral("drug_patient_admin"));
        // Patient 601 marks the rows as already laid down. Most of the inserts below have no
        // conflict clause, so a second pass over the same database, for instance for another suite
        // built on this fixture, would repeat the rows or fail on their keys.
        if (a.scalar("SELECT count(*) FROM BM_BRXXB0 WHERE BRID00 = 601").toInt() > 0)
            return;
        a.exec("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BMXZ00, FLAG00, CZBZ00) VALUES (201, '西药房', '2', '1', '0'), "
               "(202, '中药房', '3', '1', '0'), (203, '撤销房', '2', '1', '2')");
        a.exec("INSERT INTO BM_YPLB00 (LBBH00, LBMC00) VALUES ('0', '西药'), ('2', '中草药') ON CONFLICT DO NOTHING");
        a.exec("INSERT INTO BM_YPYL00 (YLBH00, YLMC00, LBBH00) VALUES ('T01', '抗生素', '0'), ('T21', '补益药', '2')");
        a.exec("INSERT INTO BM_YPJX00 (JXBH00, JXMC00, LBBH00) VALUES ('T01', '片剂', '0'), ('T21', '饮片', '2')");
        a.exec("INSERT INTO BM_YD0000 (YPNM00, YPBM00, YPMC00, LBBH00, YLBH00, JXBH00, KCDW00, K2J000, LSJ000) VALUES "
               "(70001, 'Y1', '阿莫西林', '0', 'T01', 'T01', '盒', 10, 12.5), "
               "(70002, 'Y2', '黄芪', '2', 'T21', 'T21', 'kg', 1000, 80), "
               "(70003, 'Y3', '坏比率', '0', 'T01', 'T01', '盒', 0, 3)");
        // Drug 70001 has different numbers in its two quantity columns in 201, 25 and 20, so a
        // test that expects 25, or 2.5 boxes, also shows which column was read.
        a.exec("INSERT INTO YF_YPKCXX (YFBMBH, YPNM00, SJKCSL, YKKCSL) VALUES (201, 70001, 25, 20), (201, 70003, 5, 5), "
               "(202, 70001, 0, 0), (202, 70002, 0, 0), (203, 70001, 30, 30)");
        a.exec("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES ('1', '自费'), ('3', '医保') ON CONFLICT DO NOTHING");
        a.exec("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00, SFYX00) VALUES ('T9', '停用', 'N')");
        a.exec("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, BRMZ00, FBBH00) VALUES "
               "(601, 'P601', '测甲', '男', '19800101', '汉族', '1'), (602, 'P602', '测乙', '女', '00000000', '汉族', '1'), "
               "(603, '0', '测丙', '男', '19900101', '汉族', '1'), (604, 'P604', '测%丁', '女', '19700101', '回族', '3'), "
               "(605, 'P605', '测戊', '男', NULL, '汉族', '1')");
        a.exec("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, KYJE00, YBZHYE) VALUES (601, 1, 100, 80, 20)");
    }
    QStringList rows(const SqlStatement& st, const char* a, const char* b = nullptr)
    {
        return reporttest::FieldRows(db, st, a, b);
    }
};

TEST_F(DrugPatientDb, StockRowsByTheChosenCodes)
{
    const QString none;  // null: no condition
    struct Case {
        const char* name;
        // The four values stand in the order pharmacy, drug class, pharmacological class, dosage
        // form. A null one sets no condition, while an empty one is a condition that no row meets.
        YwzhcxFilter filter;
        QStringList expected;  // drug/pharmacy
    };
    // The statement itself keeps the cancelled pharmacy 203 and stocks of 0 in the result:
    // 70001/203 and 70001/202 come out when no pharmacy is given. Leaving 203 out is up to the
    // window's list.
    const Case cases[] = {
        {"every pharmacy", {none, none, none, none}, {"70001/201", "70001/202", "70001/203", "70002/202", "70003/201"}},
        {"one pharmacy", {QStringLiteral("201"), none, none, none}, {"70001/201", "70003/201"}},
        {"herbal class", {none, QStringLiteral("2"), none, none}, {"70002/202"}},
        {"pharmacological class", {none, none, QStringLiteral("T01"), none}, {"70001/201", "70001/202", "70001/203", "70003/201"}},
        {"a class of another drug class gives nothing", {none, QStringLiteral("2"), QStringLiteral("T01"), none}, {}},
        {"dosage form with pharmacy", {QStringLiteral("202"), none, none, QStringLiteral("T21")}, {"70002/202"}},
        {"a typed text naming no entry gives nothing", {QStringLiteral(""), none, none, none}, {}},
    };
    for (const Case& c : cases) {
        QStringList got = rows(YwzhcxStatement(c.filter), "YPNM00", "YFBMBH");
        // Stock of drugs from outside this fixture is dropped before comparing. The drug number
        // comes first in the joined text, so its beginning is enough to tell.
        got.removeIf([](const QString& r) { return !r.startsWith(QLatin1String("7000")); });
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST_F(DrugPatientDb, StockInStockUnitsAndARatioOfZeroDoesNotFailTheQuery)
{
    DbResult r = db.exec({YwzhcxStatement({QStringLiteral("201"), {}, {}, {}}).sql,
                         YwzhcxStatement({QStringLiteral("201"), {}, {}, {}}).values});
    ASSERT_TRUE(r.next());
    // 25 in the pharmacy's unit with 10 to the box makes 25 / 10 = 2.5 boxes; kcsl keeps the
    // undivided 25.
    EXPECT_EQ(r.value(QStringLiteral("SJKCSL")).toDouble(), 2.5);
    EXPECT_EQ(r.value(QStringLiteral("kcsl")).toDouble(), 25.0);
    EXPECT_EQ(r.text(QStringLiteral("BMMC00")).trimmed(), u("西药房"));
    // The second row is 70003, whose ratio is 0. PostgreSQL raises an error on a division by zero
    // and the whole query would give no rows, so this row being there at all is half of the check.
    ASSERT_TRUE(r.next());
    EXPECT_TRUE(r.value(QStringLiteral("SJKCSL")).isNull()) << "ratio 0: no stock in stock units";
    // Only a known quantity of exactly 0 is reported as out of stock: 0.001 still counts as stock,
    // and a null quantity says nothing either way.
    EXPECT_EQ(StockStateText(QVariant(0.0)), u("没有库存"));
    EXPECT_EQ(StockStateText(QVariant(0.001)), QString());
    EXPECT_EQ(StockStateText(QVariant()), QString());
}

TEST_F(DrugPatientDb, FilterCodeOfAListText)
{
    const QStringList names{u("西药房"), u("中药房")}, codes{QStringLiteral("201"), QStringLiteral("202")};
    EXPECT_TRUE(YwzhcxFilterCode(QStringLiteral("  "), names, codes).isNull());
    EXPECT_EQ(YwzhcxFilterCode(u("中药房"), names, codes), QStringLiteral("202"));
    const QString unknown = YwzhcxFilterCode(u("中药"), names, codes);
    // QString compares null and empty as equal, so the two have to be told apart with isNull. Were
    // an unknown name to give null, the statement would drop the condition and list every
    // pharmacy.
    EXPECT_FALSE(unknown.isNull());
    EXPECT_TRUE(unknown.isEmpty());
}

TEST_F(DrugPatientDb, PatientsByRecordNumberNameAndFeeCategory)
{
    struct Case {
        const char* name;
        const char *recordNo, *patient, *fee;
        QStringList expected;
    };
    // For 测% the only name that may match is 测%丁. Taken as a wildcard, the % would also let
    // through 测甲 and 测戊, and P601 and P605 would appear in the result.
    const Case cases[] = {
        {"names beginning 测: born 00000000 and numbered 0 never show", "", "测", "", {"P601", "P604", "P605"}},
        {"a record number whole", "P601", "", "", {"P601"}},
        {"a record number's beginning is not enough", "P60", "", "", {}},
        {"a hidden patient stays hidden by number", "P602", "", "", {}},
        {"% typed is a plain character", "", "测%", "", {"P604"}},
        {"fee category by its beginning", "", "测", "医", {"P604"}},
        {"all three", "P605", "测戊", "自费", {"P605"}},
    };
    for (const Case& c : cases) {
        QStringList got = rows(BrxxcxStatement(u(c.recordNo), u(c.patient), u(c.fee)), "BRBLH0");
        EXPECT_EQ(got, c.expected) << c.name;
    }
    // Without a filter patients from elsewhere may be listed too, so the test asks for single
    // record numbers instead of comparing the whole list.
    QStringList all = rows(BrxxcxStatement({}, {}, {}), "BRBLH0");
    for (const char* shown : {"P601", "P604", "P605"})
        EXPECT_TRUE(all.contains(QLatin1String(shown))) << shown;
    for (const char* hidden : {"P602", "0"})
        EXPECT_FALSE(all.contains(QLatin1String(hidden))) << hidden;
}

class DrugPatientWindows : public reporttest::ReportWindowsOver<DrugPatientDb> {
protected:
    void SetUp() override
    {
        ReportWindowsOver::SetUp();
        LogInDoctor(1001, QStringLiteral("张明"), 101, QStringLiteral("内科"));
    }
    void TearDown() override
    {
        // The parameter is global to the process. It is put back here because TearDown also runs
        // after a test that stopped at a failed ASSERT, and the test of the hidden quantity counts
        // on it being false.
        WsParams.YS_YWZHCXXSKC = false;
        ReportWindowsOver::TearDown();
    }
    static QStringList items(const QComboBox* box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
};

TEST_F(DrugPatientWindows, TheDrugOverviewByPharmacyAndClass)
{
    WsParams.YS_YWZHCXXSKC = true;
    auto* w = qobject_cast<TfrmYS_YWZHCX*>(OpenMdiWindow(area, QStringLiteral("frmYS_YWZHCX")));
    ASSERT_NE(w, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->windowTitle(), u("药物综合查询"));
    EXPECT_TRUE(items(w->cmbYF).contains(u("西药房")));
    EXPECT_FALSE(items(w->cmbYF).contains(u("撤销房"))) << "cancelled pharmacies are not offered";
    EXPECT_EQ(w->cmbYF->currentText(), QString()) << "nothing chosen at first";
    EXPECT_TRUE(w->cmbYF->hasFocus());

    // Pharmacy chosen by typing its name, Enter moves on to the class.
    typeChinese(w->cmbYF->lineEdit(), u("西药房"));
    QTest::keyClick(w->cmbYF->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(w->cmbLB->hasFocus() || w->cmbLB->lineEdit()->hasFocus());
    QTest::mouseClick(w->TBtnCX, Qt::LeftButton);
    EXPECT_EQ(column(w->dbgrideh1, "药品名称"), (QStringList{u("阿莫西林"), u("坏比率")}));
    // The quantity shown is the undivided one, 25 and not 2.5, and the drug with ratio 0 shows its
    // 5 as well.
    EXPECT_EQ(column(w->dbgrideh1, "库存数量"), (QStringList{QStringLiteral("25"), QStringLiteral("5")}));
    const auto* model = qobject_cast<StatColumnsModel*>(w->dbgrideh1->model());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(w->dbgrideh1->columnFooter(model->columnOf(QStringLiteral("YPMC00"))).value, QStringLiteral("2"))
        << "the name's footer counts the rows";
    EXPECT_EQ(NavigatorLandings(w, w->dbgrideh1), (QList<int>{1, 0, 0, 1})) << "the record navigator";

    // 中药房: both its stocks are empty.
    w->cmbYF->lineEdit()->clear();
    typeChinese(w->cmbYF->lineEdit(), u("中药房"));
    QTest::mouseClick(w->TBtnCX, Qt::LeftButton);
    EXPECT_EQ(column(w->dbgrideh1, "库存状态"), (QStringList{u("没有库存"), u("没有库存")}));

    // A pharmacological class of another drug class: nothing.
    w->cmbLB->setCurrentIndex(w->cmbLB->findText(u("中草药")));
    // 中药房 is still in the pharmacy box, so three conditions apply together. Its 70002 is 中草药 but
    // belongs to 补益药, and its 70001 is 抗生素 but western, so no row is left. With either list choice
    // missing one row would remain.
    w->cmbYL->setCurrentIndex(w->cmbYL->findText(u("抗生素")));
    QTest::mouseClick(w->TBtnCX, Qt::LeftButton);
    EXPECT_EQ(w->dbgrideh1->model()->rowCount(), 0);

    // A text naming no pharmacy: nothing rather than every pharmacy.
    w->cmbLB->lineEdit()->clear();
    // Both class boxes are emptied first: left as they were, they would give an empty grid on
    // their own, and the check below would say nothing about the pharmacy text.
    w->cmbYL->lineEdit()->clear();
    w->cmbYF->lineEdit()->clear();
    typeChinese(w->cmbYF->lineEdit(), u("西药"));
    QTest::mouseClick(w->TBtnCX, Qt::LeftButton);
    EXPECT_EQ(w->dbgrideh1->model()->rowCount(), 0);
}

TEST_F(DrugPatientWindows, TheStockQuantityIsHiddenUnlessTheParameterSaysY)
{
    auto* w = qobject_cast<TfrmYS_YWZHCX*>(OpenMdiWindow(area, QStringLiteral("frmYS_YWZHCX")));
    ASSERT_NE(w, nullptr);
    QCoreApplication::processEvents();
    typeChinese(w->cmbYF->lineEdit(), u("西药房"));
    QTest::mouseClick(w->TBtnCX, Qt::LeftButton);
    EXPECT_EQ(column(w->dbgrideh1, "药品名称").size(), 2);
    // The two names above show that the query found rows, so an empty list here means a column
    // that is not shown and not an empty result.
    EXPECT_TRUE(column(w->dbgrideh1, "库存数量").isEmpty());
}

TEST_F(DrugPatientWindows, PatientsFoundAsTheUserTypes)
{
    auto* w = qobject_cast<TfrmYS_BRXXCX*>(OpenMdiWindow(area, QStringLiteral("frmYS_BRXXCX")));
    ASSERT_NE(w, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->windowTitle(), u("病人信息查询"));
    EXPECT_TRUE(items(w->cmbFB).contains(u("医保")));
    EXPECT_FALSE(items(w->cmbFB).contains(u("停用"))) << "categories no longer valid are not offered";
    EXPECT_TRUE(w->EditBLH->hasFocus());

    // Enter moves on to the name; leaving the name queries.
    QTest::keyClick(w->EditBLH, Qt::Key_Return);
    EXPECT_TRUE(w->EditBRXM->hasFocus());
    typeChinese(w->EditBRXM, u("测"));
    QTest::keyClick(w->EditBRXM, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(column(w->dbgrideh1, "病历号"), (QStringList{"P601", "P604", "P605"}));
    EXPECT_EQ(w->SB[0]->text(), u("记录数:3"));
    // Row 0 is P601, the only one of these patients with an account. value(0) gives an empty text
    // when the column is missing, so the check would then fail with 0 instead of crashing.
    EXPECT_EQ(column(w->dbgrideh1, "帐户余额").value(0).toDouble(), 100.0);
    EXPECT_EQ(column(w->dbgrideh1, "现金余额").value(0).toDouble(), 80.0);
    EXPECT_EQ(column(w->dbgrideh1, "转帐余额").value(0).toDouble(), 20.0);
    EXPECT_EQ(NavigatorLandings(w, w->dbgrideh1), (QList<int>{2, 1, 0, 1})) << "the record navigator";

    // Each character typed into the fee category queries again.
    typeChinese(w->cmbFB->lineEdit(), u("医"));
    EXPECT_EQ(column(w->dbgrideh1, "病历号"), (QStringList{"P604"}));
    EXPECT_EQ(w->SB[0]->text(), u("记录数:1"));
    // (the list completes "医" to "医保" with the rest selected)
    QTest::keyClick(w->cmbFB->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    // Everything is selected before the Backspace because the key alone would take away just the
    // completed part and leave 医 as a filter.
    QTest::keyClick(w->cmbFB->lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(w->cmbFB->currentText(), QString());
    EXPECT_EQ(column(w->dbgrideh1, "病历号").size(), 3);

    // A record number is matched whole.
    w->EditBLH->setText(QStringLiteral("P60"));
    QTest::mouseClick(w->TBtnCX, Qt::LeftButton);
    // The name is still filled in, so 0 shows that P60 is not read as the beginning of P601, P604
    // or P605, each of which the name alone would find.
    EXPECT_EQ(w->SB[0]->text(), u("记录数:0"));
    w->EditBLH->setText(QStringLiteral("P605"));
    QTest::mouseClick(w->TBtnCX, Qt::LeftButton);
    EXPECT_EQ(column(w->dbgrideh1, "病人姓名"), (QStringList{u("测戊")}));
}

}  // namespace
