// The pricing panel under the work list: shown only to users who may price requests, the
// lines of the current request or of its group typed and saved.
#include "MedTechFixture.h"
#include "core/DataModule.h"
#include "medtech/PriceLineGrid.h"
#include "medtech/TfrmYJ_Xmzx.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestMainFrame.h"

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
        w = std::make_unique<TfrmYJ_Xmzx>();
        w->resize(1100, 700);
        w->show();
        QCoreApplication::processEvents();
        w->UMEdtZYHGHH->setText(QStringLiteral("97200"));
        QTest::keyClick(w->UMEdtZYHGHH, Qt::Key_Return);
        return w.get();
    }
    void TearDown() override
    {
        w.reset();
        MedTechDb::TearDown();
    }
    void typeAmount(int row, const QString& amount)
    {
        TPriceLineGrid* g = w->DBGridYwjj;
        g->setFocus();
        g->setCurrentCell(row, 2);
        QTest::keyClick(g, Qt::Key_F2);
        auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(line, nullptr) << "the amount cannot be typed";
        line->selectAll();
        QTest::keyClicks(line, amount);
        QTest::keyClick(line, Qt::Key_Return);
    }

    TestMainFrame frame;
    std::unique_ptr<TfrmYJ_Xmzx> w;
    ScriptedMessageBoxes boxes;
};

TEST_F(WorkListPricing, PanelOnlyForUsersWhoMayPrice)
{
    request("0000970002", 97002, "0", 1, 0);
    open(false);
    EXPECT_FALSE(w->PanelYwjj->isVisible());
    EXPECT_EQ(w->DBGridYwjj->rowCount(), 0);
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
    ASSERT_TRUE(w->PanelYwjj->isVisible());
    ASSERT_EQ(w->DBGridYwjj->rowCount(), 2);
    w->BtnYwjjSave->click();
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("估价金额不能为空"));
    // An amount equal to the upper limit is accepted.
    typeAmount(1, QStringLiteral("50"));
    w->BtnYwjjSave->click();
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("保存完毕!"));
    EXPECT_EQ(committed("SELECT string_agg(YJDJH0 || ':' || XMZT00 || ':' || ZJE000, ',' ORDER BY YJDJH0) FROM YJ_YW0000"),
              QStringLiteral("0000970002:1:8.00,0000970003:1:50.00"));
    EXPECT_EQ(w->CurrentRow().YJDJH0, QStringLiteral("0000970002"));
    EXPECT_EQ(w->CurrentRow().XMZT00, QStringLiteral("1"));

    // Cancel drops what was typed.
    typeAmount(1, QStringLiteral("30"));
    w->BtnYwjjExit->click();
    EXPECT_EQ(w->DBGridYwjj->item(1, 2)->text(), QStringLiteral("50"));
    EXPECT_FALSE(frmDB->DBHis.inTransaction());
}

}  // namespace
