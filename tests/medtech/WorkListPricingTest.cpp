// The pricing panel under the work list: shown only to users who may price requests, the
// lines of the current request or of its group typed and saved.
#include "MedTechFixture.h"
#include "db/DataModule.h"
#include "medtech/PriceLineGrid.h"
#include "medtech/TfrmYJ_Xmzx.h"
#include "support/FindWidget.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestMainFrame.h"
#include "widgets/InputEditBDE.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

class WorkListPricing : public MedTechDb {
protected:
    TfrmYJ_Xmzx* open(bool mayPrice)
    {
        if (mayPrice)
            frame.enabledCommands << QStringLiteral("YS_P_YJSQDJJ");
        w = std::make_unique<TfrmYJ_Xmzx>(db);
        w->resize(1100, 700);
        w->show();
        QCoreApplication::processEvents();
        Find<QLineEdit>(w.get(), "UMEdtZYHGHH")->setText(QStringLiteral("97200"));
        QTest::keyClick(Find<QLineEdit>(w.get(), "UMEdtZYHGHH"), Qt::Key_Return);
        return w.get();
    }
    void TearDown() override
    {
        w.reset();
        // The insurance of the lookup test is the patient's for that test only.
        admin().exec("UPDATE BM_BRXXB0 SET FBBH00 = '1', YBLB00 = NULL, YBBRLB = NULL WHERE BRID00 = 97100");
        admin().exec("DELETE FROM BM_YBSFDY WHERE SFXMID = 97903");
        MedTechDb::TearDown();
    }
    void typeAmount(int row, const QString& amount)
    {
        PriceLineGrid* g = Find<PriceLineGrid>(w.get(), "DBGridYwjj");
        g->setFocus();
        g->setCurrentCell(row, 2);
        QTest::keyClick(g, Qt::Key_F2);
        auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(line, nullptr) << "the amount cannot be typed";
        line->selectAll();
        QTest::keyClicks(line, amount);
        QTest::keyClick(line, Qt::Key_Return);
    }

    // The treatment 换药 (97002) is charged by its fixed standard fee 换药费 (97901, national
    // code 120200001, materials "F02"); the add-on 夜间加收 (97903, code 1202) belongs to
    // it, the add-on 夜间急诊加收 (97904, code 3300) to another standard item; the material
    // 特殊换药材料 (97902, code F02) goes with it.
    void chargeItems()
    {
        admin().exec("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, BH0000, PYSM00, SFJE00, SFXX00, SFSX00, JSXM00, GJBM00) "
                     "VALUES (97903, '夜间加收', 'F03', 'yjjs', 5, NULL, NULL, '1', '1202'), "
                     "(97904, '夜间急诊加收', 'F04', 'yjjzjs', 7, NULL, NULL, '1', '3300') ON CONFLICT DO NOTHING");
        admin().exec("UPDATE BM_YYSFXM SET LSCL00 = 'F02,F09' WHERE SFXMID = 97901");
    }
    // Request 0000970002 (换药, quantity 2) with its fixed standard line of 2 × 8.
    void dressingRequest()
    {
        request("0000970002", 97002, "0", 2, 16);
        admin().exec("INSERT INTO YJ_YWJJ00 (YJDJH0, SFXMID, MXID00, SL0000, SFCS00, JJJE00, ZFJE00, GDBZ00, GJBM00, "
                     "SFLB00) VALUES ('0000970002', 97901, 0, 2, 1, 8, 16, 'Y', '120200001', '0')");
    }
    // Types the key into the current cell and picks the only row the lookup's hint window
    // finds for the further text.
    void pick(TInputEditBDE* lookup, Qt::Key key, const QString& more, int rowsFound = 1)
    {
        QTest::keyClick(Find<PriceLineGrid>(w.get(), "DBGridYwjj"), key);
        ASSERT_TRUE(lookup->isVisible()) << "the lookup did not open";
        QCoreApplication::processEvents();
        TfrmdisplayinputBDE* hint = lookup->hintWindow();
        ASSERT_TRUE(hint->isVisible());
        QTest::keyClicks(hint->SearchEdit(), more);
        ASSERT_EQ(hint->rowCount(), rowsFound);
        QTest::keyClick(hint->SearchEdit(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    QString cell(int row, int column) { return Find<PriceLineGrid>(w.get(), "DBGridYwjj")->item(row, column)->text(); }

    TestMainFrame frame;
    std::unique_ptr<TfrmYJ_Xmzx> w;
    ScriptedMessageBoxes boxes;
};

TEST_F(WorkListPricing, PanelOnlyForUsersWhoMayPrice)
{
    request("0000970002", 97002, "0", 1, 0);
    open(false);
    EXPECT_FALSE(Find<QWidget>(w.get(), "PanelYwjj")->isVisible());
    EXPECT_EQ(Find<PriceLineGrid>(w.get(), "DBGridYwjj")->rowCount(), 0);
}

TEST_F(WorkListPricing, GroupLinesAreSavedAndEveryRequestOfTheGroupIsPriced)
{
    request("0000970002", 97002, "0", 1, 0);
    request("0000970003", 97002, "0", 1, 0);
    admin().exec("UPDATE YJ_YW0000 SET YJFZH0 = 970002 WHERE YJDJH0 IN ('0000970002', '0000970003')");
    admin().exec("INSERT INTO YJ_YWJJ00 (YJDJH0, YJFZH0, SFXMID, SL0000, SFCS00, JJJE00, SFXX00, SFSX00, GDBZ00) VALUES "
                 "('0000970002', 970002, 97901, 1, 1, 8, NULL, NULL, 'Y'), "
                 "('0000970003', 970002, 97902, 1, 1, NULL, 1, 50, 'N')");
    open(true);
    ASSERT_TRUE(Find<QWidget>(w.get(), "PanelYwjj")->isVisible());
    ASSERT_EQ(Find<PriceLineGrid>(w.get(), "DBGridYwjj")->rowCount(), 2);
    Find<QToolButton>(w.get(), "BtnSave")->click();
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("估价金额不能为空"));
    // An amount equal to the upper limit is accepted.
    typeAmount(1, QStringLiteral("50"));
    Find<QToolButton>(w.get(), "BtnSave")->click();
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("保存完毕!"));
    EXPECT_EQ(committed("SELECT string_agg(YJDJH0 || ':' || XMZT00 || ':' || ZJE000, ',' ORDER BY YJDJH0) FROM YJ_YW0000"),
              QStringLiteral("0000970002:1:8.00,0000970003:1:50.00"));
    EXPECT_EQ(w->CurrentRow().YJDJH0, QStringLiteral("0000970002"));
    EXPECT_EQ(w->CurrentRow().XMZT00, QStringLiteral("1"));

    // Cancel drops what was typed.
    typeAmount(1, QStringLiteral("30"));
    Find<QToolButton>(w.get(), "BtnExit")->click();
    EXPECT_EQ(Find<PriceLineGrid>(w.get(), "DBGridYwjj")->item(1, 2)->text(), QStringLiteral("50"));
    EXPECT_FALSE(frmDB->DBHis.inTransaction());
}

TEST_F(WorkListPricing, AnAddOnPickedInANewLineIsSavedOnceAndTheTotalFollows)
{
    chargeItems();
    dressingRequest();
    open(true);
    PriceLineGrid* g = Find<PriceLineGrid>(w.get(), "DBGridYwjj");
    ASSERT_EQ(g->rowCount(), 1);
    g->setFocus();
    // The fixed line's charge item stays: typing on it opens nothing.
    g->setCurrentCell(0, 1);
    QTest::keyClick(g, Qt::Key_Y);
    EXPECT_FALSE(g->InpEdtSfxm->isVisible());
    // Enter past the last editable cell of the last line appends a line.
    g->setCurrentCell(0, 3);
    QTest::keyClick(g, Qt::Key_Return);
    ASSERT_EQ(g->rowCount(), 2);
    EXPECT_EQ(g->currentRow(), 1);
    EXPECT_EQ(g->currentColumn(), 1);
    EXPECT_EQ(cell(1, 3), QStringLiteral("1"));
    // "yj" finds both night add-ons in the dictionary; only the one of this standard
    // line's national code is offered.
    pick(g->InpEdtSfxm, Qt::Key_Y, QStringLiteral("j"));
    EXPECT_FALSE(g->InpEdtSfxm->isVisible());
    EXPECT_EQ(cell(1, 1), QStringLiteral("夜间加收"));
    EXPECT_EQ(cell(1, 2), QStringLiteral("5"));
    EXPECT_EQ(cell(1, 4), QStringLiteral("2"));
    EXPECT_EQ(cell(1, 8), QStringLiteral("加收"));
    // The add-on carries the code of the standard line it belongs to.
    EXPECT_EQ(cell(1, 7), QStringLiteral("120200001"));
    EXPECT_EQ(g->currentColumn(), 2);

    Find<QToolButton>(w.get(), "BtnSave")->click();
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("保存完毕!"));
    const char* lines = "SELECT string_agg(SFXMID || ':' || SL0000 || ':' || JJJE00::numeric(8,2) || ':' || ZFJE00 || ':' || "
                        "GDBZ00 || ':' || FJFYBZ || ':' || MXID00 || ':' || GJBM00 || ':' || SFLB00, ',' ORDER BY SFXMID) "
                        "FROM YJ_YWJJ00 WHERE YJDJH0 = '0000970002'";
    EXPECT_EQ(committed(lines), QStringLiteral("97901:2.00:8.00:16.00:Y:N:0:120200001:0,"
                                               "97903:2.00:5.00:10.00:N:N:-1:120200001:1"));
    EXPECT_EQ(committed("SELECT XMZT00 || ':' || ZJE000 FROM YJ_YW0000 WHERE YJDJH0 = '0000970002'"),
              QStringLiteral("1:26.00"));
    // Saving again writes no second line and leaves the total.
    ASSERT_EQ(g->rowCount(), 2);
    Find<QToolButton>(w.get(), "BtnSave")->click();
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("保存完毕!"));
    EXPECT_EQ(committed("SELECT count(*) || ':' || (SELECT ZJE000 FROM YJ_YW0000 WHERE YJDJH0 = '0000970002') "
                        "FROM YJ_YWJJ00 WHERE YJDJH0 = '0000970002'"),
              QStringLiteral("2:26.00"));
    // The added line may go again; the total follows.
    g->setFocus();
    g->setCurrentCell(1, 1);
    QTest::keyClick(g, Qt::Key_Delete);
    Find<QToolButton>(w.get(), "BtnSave")->click();
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("保存完毕!"));
    EXPECT_EQ(committed("SELECT count(*) || ':' || (SELECT ZJE000 FROM YJ_YW0000 WHERE YJDJH0 = '0000970002') "
                        "FROM YJ_YWJJ00 WHERE YJDJH0 = '0000970002'"),
              QStringLiteral("1:16.00"));
    EXPECT_FALSE(frmDB->DBHis.inTransaction());
}

TEST_F(WorkListPricing, AMaterialTakesAValidNationalCodeAndAnUnnamedLineIsDropped)
{
    chargeItems();
    dressingRequest();
    // A material line whose own code is no national code of this request.
    admin().exec("INSERT INTO YJ_YWJJ00 (YJDJH0, SFXMID, MXID00, SL0000, SFCS00, JJJE00, ZFJE00, GDBZ00, GJBM00, SFLB00) "
                 "VALUES ('0000970002', 97902, -1, 2, 1, 3, 6, 'N', '3101', '2')");
    open(true);
    PriceLineGrid* g = Find<PriceLineGrid>(w.get(), "DBGridYwjj");
    ASSERT_EQ(g->rowCount(), 2);
    g->setFocus();
    // The standard line's code cannot be chosen.
    g->setCurrentCell(0, 7);
    QTest::keyClick(g, Qt::Key_1);
    EXPECT_FALSE(g->InpEdtGJBM->isVisible());
    // The material's code is chosen among the standard lines' codes it goes with.
    g->setCurrentCell(1, 7);
    pick(g->InpEdtGJBM, Qt::Key_1, QString());
    EXPECT_FALSE(g->InpEdtGJBM->isVisible());
    EXPECT_EQ(cell(1, 7), QStringLiteral("120200001"));
    EXPECT_EQ(g->currentColumn(), 8);
    // A new line left without a charge item disappears at save.
    g->setCurrentCell(1, 7);
    QTest::keyClick(g, Qt::Key_Return);
    ASSERT_EQ(g->rowCount(), 3);
    Find<QToolButton>(w.get(), "BtnSave")->click();
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("保存完毕!"));
    EXPECT_EQ(committed("SELECT string_agg(SFXMID || ':' || GJBM00, ',' ORDER BY SFXMID) FROM YJ_YWJJ00 "
                        "WHERE YJDJH0 = '0000970002'"),
              QStringLiteral("97901:120200001,97902:120200001"));
    EXPECT_EQ(committed("SELECT ZJE000 FROM YJ_YW0000 WHERE YJDJH0 = '0000970002'"), QStringLiteral("22.00"));
}

TEST_F(WorkListPricing, SavedCodeRepairGivesAnUnlistedMaterialTheStandardCode)
{
    chargeItems();
    dressingRequest();
    admin().exec("INSERT INTO YJ_YWJJ00 (YJDJH0, SFXMID, MXID00, SL0000, SFCS00, JJJE00, ZFJE00, GDBZ00, GJBM00, SFLB00) "
                 "VALUES ('0000970002', 97902, -1, 2, 1, 3, 6, 'N', '3101', '2')");
    open(true);
    Find<QToolButton>(w.get(), "BtnSave")->click();
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("保存完毕!"));
    EXPECT_EQ(committed("SELECT GJBM00 FROM YJ_YWJJ00 WHERE SFXMID = 97902"), QStringLiteral("120200001"));
}

TEST_F(WorkListPricing, LinesOfARequestChargedMeanwhileAreNotSaved)
{
    chargeItems();
    dressingRequest();
    open(true);
    PriceLineGrid* g = Find<PriceLineGrid>(w.get(), "DBGridYwjj");
    g->setFocus();
    g->setCurrentCell(0, 3);
    QTest::keyClick(g, Qt::Key_Return);
    pick(g->InpEdtSfxm, Qt::Key_Y, QStringLiteral("j"));
    ASSERT_EQ(cell(1, 1), QStringLiteral("夜间加收"));
    // The charging desk takes the request while the line is being added.
    admin().exec("UPDATE YJ_YW0000 SET XMZT00 = '2', SFDJH0 = 1 WHERE YJDJH0 = '0000970002'");
    Find<QToolButton>(w.get(), "BtnSave")->click();
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE((shown[0].text + shown[0].details).contains(QStringLiteral("已经收过费或作废"))) << shown[0].text.toStdString();
    EXPECT_EQ(committed("SELECT count(*) || ':' || (SELECT XMZT00 || ':' || ZJE000 FROM YJ_YW0000 WHERE YJDJH0 = "
                        "'0000970002') FROM YJ_YWJJ00 WHERE YJDJH0 = '0000970002'"),
              QStringLiteral("1:2:16.00"));
    EXPECT_FALSE(frmDB->DBHis.inTransaction());
    // The unsaved line stays on screen.
    EXPECT_EQ(g->rowCount(), 2);
}

TEST_F(WorkListPricing, TheChargeItemLookupFollowsThePatientsInsurance)
{
    chargeItems();
    dressingRequest();
    admin().exec("INSERT INTO IC_YBBRLB (FBBH00, YBLB00, YBMC00, YBZXLB) VALUES ('3', '1', '职工', '01') "
                 "ON CONFLICT DO NOTHING");
    admin().exec("INSERT INTO BM_YBSFDY (SFYP00, SFXMID, YBZXLB, YBBRLB, FBBH00, YBLB00, ZFBL00) VALUES "
                 "('N', 97903, '01', 'A', '3', '5', 0.2)");
    admin().exec("UPDATE BM_BRXXB0 SET FBBH00 = '3', YBLB00 = '1', YBBRLB = 'A' WHERE BRID00 = 97100");
    open(true);
    PriceLineGrid* g = Find<PriceLineGrid>(w.get(), "DBGridYwjj");
    g->setFocus();
    g->setCurrentCell(0, 3);
    QTest::keyClick(g, Qt::Key_Return);
    pick(g->InpEdtSfxm, Qt::Key_Y, QStringLiteral("j"));
    EXPECT_EQ(cell(1, 1), QStringLiteral("夜间加收"));
    EXPECT_EQ(cell(1, 5), QStringLiteral("0.2"));
}

}  // namespace
