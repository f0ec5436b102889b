// The department's pricing window driven as its operator drives it: a request chosen, its
// lines priced at once, amounts typed into the line grid, lines removed with Delete, the
// save with its checks, the return as doubtful and the deletion of a request.
#include "MedTechFixture.h"
#include "db/DataModule.h"
#include "medtech/PriceLineGrid.h"
#include "medtech/TfrmYJ_Xmjj.h"
#include "medtech/TfrmYj_Xmjj_Add.h"
#include "support/FindWidget.h"
#include "support/ScriptedDialogs.h"

#include <QApplication>
#include "support/ScriptedMessageBoxes.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {

// Works the pricing window through its real widgets: a visit is listed, its requests appear in one
// grid and the price lines of the current request or its group in another. The helpers listed()
// and lines() turn the two grids into string lists, so a test can compare a whole grid at once.
// Amounts go in through the cell editor, and a save, return or deletion is checked by its message
// box, by the grids and by the committed rows. Tests must store requests, groups and ready-made
// lines before list(), because listing is what brings them up and prices a request that has no
// lines yet.
class PricingWindow : public MedTechDb {
protected:
    void SetUp() override
    {
        MedTechDb::SetUp();
        w = new TfrmYJ_Xmjj(db);
        w->resize(1100, 600);
        w->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The window is a plain pointer owned by this fixture; it has to go before the base class
        // takes its own set-up down.
        delete w;
        MedTechDb::TearDown();
    }
    void list()
    {
        Find<QLineEdit>(w, "UMEdtZYHGHH")->setText(QStringLiteral("97200"));
        QTest::keyClick(Find<QLineEdit>(w, "UMEdtZYHGHH"), Qt::Key_Return);
    }
    QStringList listed() const
    {
        // Column 0 holds the request number. The model is fetched anew on each call, so the result
        // follows a reload after saving or deleting.
        QStringList out;
        for (int r = 0; r < Find<QTableView>(w, "DBGridEhYw")->model()->rowCount(); ++r)
            out << Find<QTableView>(w, "DBGridEhYw")->model()->index(r, 0).data().toString();
        return out;
    }
    QStringList lines() const
    {
        // Each line reads name=amount, from columns 1 and 2. An amount not yet entered leaves
        // nothing after the sign, as in "特殊换药材料=".
        QStringList out;
        for (int r = 0; r < Find<PriceLineGrid>(w, "DBGridEhYwmx")->rowCount(); ++r)
            out << Find<PriceLineGrid>(w, "DBGridEhYwmx")->item(r, 1)->text() + QLatin1Char('=') + Find<PriceLineGrid>(w, "DBGridEhYwmx")->item(r, 2)->text();
        return out;
    }
    // Types an amount into a line's amount cell as the user does: the cell's editor opens
    // with F2, the text is typed and Enter ends it.
    void typeAmount(int row, const QString& amount)
    {
        Find<PriceLineGrid>(w, "DBGridEhYwmx")->setFocus();
        Find<PriceLineGrid>(w, "DBGridEhYwmx")->setCurrentCell(row, 2);
        QTest::keyClick(Find<PriceLineGrid>(w, "DBGridEhYwmx"), Qt::Key_F2);
        QWidget* editor = QApplication::focusWidget();
        // If F2 opens no editor, the focus stays on the grid, which is how a locked cell shows
        // itself. A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_NE(editor, Find<PriceLineGrid>(w, "DBGridEhYwmx")) << "the cell cannot be edited";
        auto* line = qobject_cast<QLineEdit*>(editor);
        ASSERT_NE(line, nullptr);
        // Typing has to replace the old amount: without the selection, 0.5 could be added to the
        // 60 already in the cell.
        line->selectAll();
        QTest::keyClicks(line, amount);
        QTest::keyClick(line, Qt::Key_Return);
    }

    TfrmYJ_Xmjj* w = nullptr;
    ScriptedMessageBoxes boxes;
};

TEST_F(PricingWindow, RequestWithoutLinesIsPricedAtOnceAndSavedWithinItsLimits)
{
    // Item 97002 is linked to two charge items: 97901 with the price 8, and 97902 with no price
    // but limits of 1 to 50. Listing therefore yields one filled line and one left blank.
    request("0000970002", 97002, "0", 1, 0);
    list();
    ASSERT_EQ(listed(), (QStringList{"0000970002"}));
    ASSERT_EQ(lines(), (QStringList{"换药费=8", "特殊换药材料="}));
    // The dictionary's price locks the amount.
    EXPECT_FALSE(Find<PriceLineGrid>(w, "DBGridEhYwmx")->item(0, 2)->flags() & Qt::ItemIsEditable);

    // Each refused save is followed by a correction in the same window: blank, then 60 above 50,
    // then 0.5 below 1. The request must still be in state 0 after all three.
    Find<QToolButton>(w, "TBtnSave")->click();
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("估价金额不能为空"));
    typeAmount(1, QStringLiteral("60"));
    Find<QToolButton>(w, "TBtnSave")->click();
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("估价金额超过了上限"));
    typeAmount(1, QStringLiteral("0.5"));
    Find<QToolButton>(w, "TBtnSave")->click();
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("估价金额低于下限"));
    EXPECT_EQ(committed("SELECT XMZT00 FROM YJ_YW0000 WHERE YJDJH0 = '0000970002'"), QStringLiteral("0"));

    // The upper limit itself is allowed. The total becomes 8 + 50 = 58.00 and the request moves to
    // state 1, yet its lines stay on view.
    typeAmount(1, QStringLiteral("50"));
    Find<QToolButton>(w, "TBtnSave")->click();
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("保存完毕!"));
    EXPECT_EQ(committed("SELECT XMZT00 || '/' || ZJE000 FROM YJ_YW0000 WHERE YJDJH0 = '0000970002'"),
              QStringLiteral("1/58.00"));
    EXPECT_EQ(lines(), (QStringList{"换药费=8", "特殊换药材料=50"}));
    EXPECT_FALSE(frmDB->DBHis.inTransaction());
}

TEST_F(PricingWindow, FixedLineStaysAndOtherLinesGoWithDelete)
{
    request("0000970002", 97002, "0", 1, 0);
    list();
    ASSERT_EQ(lines().size(), 2);
    Find<PriceLineGrid>(w, "DBGridEhYwmx")->setFocus();
    // Column 1 is the name, so Delete reaches the grid as a key for the line and not for an amount
    // being edited.
    Find<PriceLineGrid>(w, "DBGridEhYwmx")->setCurrentCell(0, 1);
    QTest::keyClick(Find<PriceLineGrid>(w, "DBGridEhYwmx"), Qt::Key_Delete);
    EXPECT_EQ(lines().size(), 2) << "换药费 is fixed";
    Find<PriceLineGrid>(w, "DBGridEhYwmx")->setCurrentCell(1, 1);
    QTest::keyClick(Find<PriceLineGrid>(w, "DBGridEhYwmx"), Qt::Key_Delete);
    EXPECT_EQ(lines(), (QStringList{"换药费=8"}));
    // The blank line would have blocked this save. With it removed, the remaining 8 is the whole
    // total and only 97901 is stored.
    Find<QToolButton>(w, "TBtnSave")->click();
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("保存完毕!"));
    EXPECT_EQ(committed("SELECT string_agg(SFXMID::text, ',') FROM YJ_YWJJ00 WHERE YJDJH0 = '0000970002'"),
              QStringLiteral("97901"));
    EXPECT_EQ(committed("SELECT ZJE000 FROM YJ_YW0000 WHERE YJDJH0 = '0000970002'"), QStringLiteral("8.00"));
}

TEST_F(PricingWindow, GroupIsPricedAndReturnedAsOne)
{
    request("0000970002", 97002, "0", 1, 0);
    request("0000970003", 97002, "0", 1, 0);
    // The shared YJFZH0 makes the two requests one group. Each gets a single line of its own, and
    // the window shows both lines together whichever request is current.
    admin().exec("UPDATE YJ_YW0000 SET YJFZH0 = 970002 WHERE YJDJH0 IN ('0000970002', '0000970003')");
    admin().exec("INSERT INTO YJ_YWJJ00 (YJDJH0, YJFZH0, SFXMID, SL0000, SFCS00, JJJE00, SFXX00, SFSX00, GDBZ00) VALUES "
                 "('0000970002', 970002, 97901, 1, 1, 8, NULL, NULL, 'Y'), "
                 "('0000970003', 970002, 97902, 1, 1, 20, 1, 50, 'N')");
    list();
    EXPECT_EQ(lines(), (QStringList{"换药费=8", "特殊换药材料=20"}));
    Find<QToolButton>(w, "TBtnSave")->click();
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("保存完毕!"));
    // Though priced on one screen, the amounts go back to the request that owns each line: 8 to
    // the first and 20 to the second, not 28 to either.
    EXPECT_EQ(committed("SELECT string_agg(YJDJH0 || ':' || XMZT00 || ':' || ZJE000, ',' ORDER BY YJDJH0) FROM YJ_YW0000"),
              QStringLiteral("0000970002:1:8.00,0000970003:1:20.00"));

    boxes.answer(IMessageBoxes::Yes);
    Find<QToolButton>(w, "TBtnBack")->click();
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, QStringLiteral("您是否要疑退项目:换药？"));
    EXPECT_EQ(shown[1].text, QStringLiteral("疑退完成"));
    // Only the current request changes to state 5 and leaves the list, but the lines of the whole
    // group are dropped. The second request's 20 is lost with them, which is why its amount comes
    // up blank below.
    EXPECT_EQ(committed("SELECT XMZT00 FROM YJ_YW0000 WHERE YJDJH0 = '0000970002'"), QStringLiteral("5"));
    EXPECT_EQ(committed("SELECT count(*) FROM YJ_YWJJ00 WHERE YJDJH0 = '0000970002'"), QStringLiteral("0"));
    // The group's other request, now without lines, is priced again as it comes up.
    EXPECT_EQ(listed(), (QStringList{"0000970003"}));
    EXPECT_EQ(lines(), (QStringList{"换药费=8", "特殊换药材料="}));
}

TEST_F(PricingWindow, OnlyRequestsEnteredHereAreDeleted)
{
    // request() marks rows with YJLRBZ "Y"; the update sets the first to "N", so that it counts as
    // coming from another department. It is the current row after listing and is refused without a
    // question.
    request("0000970001", 97001, "0");
    request("0000970002", 97002, "0");
    admin().exec("UPDATE YJ_YW0000 SET YJLRBZ = 'N' WHERE YJDJH0 = '0000970001'");
    list();
    Find<QToolButton>(w, "ToolButton8")->click();
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("该项目由其他科室申请,不能删除!"));
    Find<QTableView>(w, "DBGridEhYw")->setCurrentIndex(Find<QTableView>(w, "DBGridEhYw")->model()->index(1, 0));
    boxes.answer(IMessageBoxes::Yes);
    Find<QToolButton>(w, "ToolButton8")->click();
    const auto shown = boxes.take();
    // The first box is the question answered with Yes, the second the report. The request's price
    // lines must go with it, or they would be left without an owner.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, QStringLiteral("删除项目完成"));
    EXPECT_EQ(committed("SELECT string_agg(YJDJH0, ',') FROM YJ_YW0000"), QStringLiteral("0000970001"));
    EXPECT_EQ(committed("SELECT count(*) FROM YJ_YWJJ00 WHERE YJDJH0 = '0000970002'"), QStringLiteral("0"));
}

}  // namespace

namespace {

// Adds scripted dialogs to the pricing fixture, for the window's way of adding charge items that a
// request lacks; window, helpers and message boxes are inherited.
class AddChargeItems : public PricingWindow {
protected:
    ScriptedDialogs dialogs;
};

TEST_F(AddChargeItems, MissingLinkedItemIsAddedThenNothingIsLeft)
{
    request("0000970002", 97002, "0", 1, 0);
    // One stored line is enough to keep the window from pricing the request itself, so 97902 stays
    // missing and can be offered.
    admin().exec("INSERT INTO YJ_YWJJ00 (YJDJH0, SFXMID, SL0000, SFCS00, JJJE00, GDBZ00) VALUES "
                 "('0000970002', 97901, 1, 1, 8, 'Y')");
    list();
    ASSERT_EQ(lines(), (QStringList{"换药费=8"}));
    // The script is registered before the handler runs, since the dialog opens inside it. Only the
    // missing item may be offered; its result is read after BitBtn1 and handed back as the
    // dialog's outcome.
    dialogs.expect(QStringLiteral("frmYj_Xmjj_Add"), [&](QWidget* dlg) {
        auto* d = static_cast<TfrmYj_Xmjj_Add*>(dlg);
        EXPECT_EQ(Find<QTableWidget>(d, "DbgridSfxm")->rowCount(), 1);
        EXPECT_EQ(Find<QTableWidget>(d, "DbgridSfxm")->item(0, 0)->text(), QStringLiteral("特殊换药材料"));
        EXPECT_EQ(Find<QTableWidget>(d, "DbgridSfxm")->item(0, 4)->text(), QStringLiteral("1"));
        Find<QPushButton>(d, "BitBtn1")->click();
        return d->result();
    });
    w->ToolButton4Click();
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("添加完毕"));
    // The new line is stored without an amount, shown here as "-", because 97902 has no dictionary
    // price; the operator still has to enter one.
    EXPECT_EQ(committed("SELECT SL0000 || '/' || MXID00 || '/' || COALESCE(JJJE00::text, '-') FROM YJ_YWJJ00 "
                        "WHERE SFXMID = 97902"),
              QStringLiteral("1.00/-1/-"));
    EXPECT_EQ(lines(), (QStringList{"换药费=8", "特殊换药材料="}));

    // Both linked items are present now, so the second call ends in a message and needs no further
    // dialog script.
    w->ToolButton4Click();
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("没有可添加的收费项目!"));
}

TEST_F(AddChargeItems, GroupWithAChargedRequestTakesNoAdditions)
{
    request("0000970002", 97002, "0", 1, 0);
    // This member is already in state 2 and is not listed, yet it blocks the addition: the check
    // covers the whole group, not just the visible rows.
    request("0000970003", 97002, "2", 1, 8);
    admin().exec("UPDATE YJ_YW0000 SET YJFZH0 = 970002 WHERE YJDJH0 IN ('0000970002', '0000970003')");
    list();
    ASSERT_EQ(listed(), (QStringList{"0000970002"}));
    w->ToolButton4Click();
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("同组中存在不能估价的项目,不能添加!"));
}

}  // namespace
