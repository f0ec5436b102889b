// The request editor opened from the work list with "修改(&M)" and driven as the
// department's operator drives it: detail items ticked and their quantities typed, the
// item chosen through its lookup, the checks of the save, the rows written.
#include "MedTechFixture.h"
#include "db/DataModule.h"
#include "medtech/TfrmYJ_XmEdit.h"
#include "medtech/TfrmYJ_Xmzx.h"
#include "support/FindWidget.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedMessageBoxes.h"
#include "widgets/InputEditBDE.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Runs the request editor through the real work-list window on the test database, from seeded
// request to committed rows. A test seeds its requests, calls list() to load them, and queues a
// handler in dialogs before it clicks TBtnEdit. The checks inside the editor sit in that handler,
// because they need the dialog while it is still open. What follows the click then checks the
// message box and, through committed(), the stored rows.
class RequestEdit : public MedTechDb {
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the window below is built on its db.
        MedTechDb::SetUp();
        w = new TfrmYJ_Xmzx(db);
        w->resize(1100, 600);
        w->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The window goes before the base fixture, the reverse of SetUp, so it is never left
        // standing on a fixture already torn down.
        delete w;
        MedTechDb::TearDown();
    }
    void list()
    {
        // setText replaces the whole number, so nothing from an earlier search stays in the field.
        // The Return key then starts the search.
        Find<QLineEdit>(w, "UMEdtZYHGHH")->setText(QStringLiteral("97200"));
        QTest::keyClick(Find<QLineEdit>(w, "UMEdtZYHGHH"), Qt::Key_Return);
    }
    // Takes the first top-level item whose column 0 equals the name exactly. A missing name is
    // recorded as a failure, and the test goes on with a null result.
    static QTreeWidgetItem* detailNamed(TfrmYJ_XmEdit* d, const QString& name)
    {
        for (int i = 0; i < Find<QTreeWidget>(d, "LstVwMxxm")->topLevelItemCount(); ++i)
            if (Find<QTreeWidget>(d, "LstVwMxxm")->topLevelItem(i)->text(0) == name)
                return Find<QTreeWidget>(d, "LstVwMxxm")->topLevelItem(i);
        ADD_FAILURE() << "no detail " << name.toStdString();
        return nullptr;
    }
    static void retype(QLineEdit* e, const QString& text)
    {
        // The old text is removed by a real Delete key press on a full selection, so the field's
        // own key handling sees the change. An empty text therefore means "clear the field" and
        // inserts nothing.
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        // Chinese text comes through the input method, not as key presses.
        if (!text.isEmpty())
            e->insert(text);
    }

    // Created in SetUp and deleted in TearDown. The scripted boxes and dialogs are members, so
    // they are destroyed after TearDown and outlive the window.
    TfrmYJ_Xmzx* w = nullptr;
    ScriptedMessageBoxes boxes;
    ScriptedDialogs dialogs;
};

TEST_F(RequestEdit, ChargedRequestIsNotEdited)
{
    // State "2" is the refused one; the tests below open the editor with "1" and "0". No dialog
    // handler is queued here, because the warning comes in place of the editor.
    request("0000970001", 97001, "2");
    list();
    Find<QToolButton>(w, "TBtnEdit")->click();
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("不是新开的项目，不能修改"));
}

TEST_F(RequestEdit, DetailItemsAreRewrittenAndAnEmptyQuantityCountsOne)
{
    // One request with two detail lines, 97051 and 97052. The first will lose its quantity and the
    // second its tick, so a single save covers both rules.
    request("0000970005", 97005, "1", 1, 11);
    detail("0000970005", 97051, "白细胞计数");
    detail("0000970005", 97052, "红细胞计数");
    list();
    dialogs.expect(QStringLiteral("frmYJ_XmEdit"), [&](QWidget* dlg) {
        auto* d = static_cast<TfrmYJ_XmEdit*>(dlg);
        EXPECT_EQ(Find<QLineEdit>(d, "Edtxm")->text(), QStringLiteral("刘洋"));
        EXPECT_EQ(Find<TInputEditBDE>(d, "InpEdtSqxm")->text(), QStringLiteral("血常规"));
        EXPECT_EQ(Find<TInputEditBDE>(d, "InpEdtYS")->text(), QStringLiteral("张医生"));
        QTreeWidgetItem* white = detailNamed(d, QStringLiteral("白细胞计数"));
        QTreeWidgetItem* red = detailNamed(d, QStringLiteral("红细胞计数"));
        EXPECT_EQ(white->checkState(0), Qt::Checked);
        EXPECT_EQ(red->text(1), QStringLiteral("1"));
        // Unticking is how a detail line is dropped: 97052 must be gone from YJ_YWMX00 after the
        // save.
        red->setCheckState(0, Qt::Unchecked);
        // Edit1 holds the quantity of the current detail item, so the item has to be made current
        // before the quantity is retyped.
        Find<QTreeWidget>(d, "LstVwMxxm")->setCurrentItem(white);
        EXPECT_TRUE(Find<QLineEdit>(d, "Edit1")->isEnabled());
        retype(Find<QLineEdit>(d, "Edit1"), QString());
        retype(Find<QLineEdit>(d, "EdtBz"), QStringLiteral("空腹"));
        Find<QCheckBox>(d, "ChkBoxJz")->click();
        Find<QPushButton>(d, "BtnSave")->click();
        return d->result();
    });
    Find<QToolButton>(w, "TBtnEdit")->click();
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("项目修改成功！"));
    // One row is left, so string_agg needs no ordering. The emptied quantity of 97051 was stored
    // as 1.00.
    EXPECT_EQ(committed("SELECT string_agg(ZLXMID || ':' || SL0000 || ':' || XMMC00, ',') FROM YJ_YWMX00 "
                        "WHERE YJDJH0 = '0000970005'"),
              QStringLiteral("97051:1.00:白细胞计数"));
    // In SQL a NULL operand makes the whole || result NULL, so this comparison also fails if one
    // of the three columns was left unset.
    EXPECT_EQ(committed("SELECT BZ0000 || '/' || JZBZ00 || '/' || LRXM00 FROM YJ_YW0000 WHERE YJDJH0 = '0000970005'"),
              QStringLiteral("空腹/Y/王护士"));
    EXPECT_FALSE(frmDB->DBHis.inTransaction());
}

TEST_F(RequestEdit, ItemChosenThroughItsLookupWithoutDetailsSavesItselfWithTheQuantity)
{
    // The request starts as item 97001 with count 1. The handler turns it into 97002 with count 3,
    // so both header values must change.
    request("0000970001", 97001, "0", 1, 5);
    list();
    dialogs.expect(QStringLiteral("frmYJ_XmEdit"), [&](QWidget* dlg) {
        auto* d = static_cast<TfrmYJ_XmEdit*>(dlg);
        // Clearing the item also empties the detail list, so no lines of the old item can reach
        // the save.
        retype(Find<TInputEditBDE>(d, "InpEdtSqxm"), QString());
        EXPECT_EQ(Find<QTreeWidget>(d, "LstVwMxxm")->topLevelItemCount(), 0);
        // The first letter goes into the field and opens the hint window, and the second goes into
        // that window's own search edit. After "h" and "y" one row is left, which Return takes
        // over.
        QTest::keyClicks(Find<TInputEditBDE>(d, "InpEdtSqxm"), QStringLiteral("h"));
        QCoreApplication::processEvents();
        TfrmdisplayinputBDE* hint = Find<TInputEditBDE>(d, "InpEdtSqxm")->hintWindow();
        EXPECT_TRUE(hint->isVisible());
        QTest::keyClicks(hint->SearchEdit(), QStringLiteral("y"));
        EXPECT_EQ(hint->rowCount(), 1);
        QTest::keyClick(hint->SearchEdit(), Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(Find<TInputEditBDE>(d, "InpEdtSqxm")->text(), QStringLiteral("换药"));
        retype(Find<QLineEdit>(d, "UMEdtSL"), QStringLiteral("3"));
        // The chosen item has no details of its own, so it stands as its own single line in the
        // list.
        EXPECT_EQ(Find<QTreeWidget>(d, "LstVwMxxm")->topLevelItemCount(), 1);
        // Without a doctor nothing is written.
        retype(Find<TInputEditBDE>(d, "InpEdtYS"), QString());
        // The refused save leaves the editor open. The doctor is filled in and the same dialog
        // saved again, with the item and quantity typed before still in place.
        Find<QPushButton>(d, "BtnSave")->click();
        boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("开单医生必须填写"));
        retype(Find<TInputEditBDE>(d, "InpEdtYS"), QStringLiteral("张医生"));
        Find<QPushButton>(d, "BtnSave")->click();
        return d->result();
    });
    Find<QToolButton>(w, "TBtnEdit")->click();
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("项目修改成功！"));
    // The typed 3 goes to the request itself. The detail line checked next repeats the item with
    // 1.00, so the quantity is not copied down to it.
    EXPECT_EQ(committed("SELECT ZLXMID || '/' || ZLXMJC || '/' || SL0000 FROM YJ_YW0000 WHERE YJDJH0 = '0000970001'"),
              QStringLiteral("97002/换药/3.00"));
    EXPECT_EQ(committed("SELECT string_agg(ZLXMID || ':' || SL0000, ',') FROM YJ_YWMX00 WHERE YJDJH0 = '0000970001'"),
              QStringLiteral("97002:1.00"));
}

}  // namespace
