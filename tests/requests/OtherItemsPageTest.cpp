// The other-items page as the doctor uses it: shown on a visit, a new line entered by keys
// and lookups, saved in one unit of work, a closed line cancelled, lines deleted and
// priced, over a frame that records what the page asks of the window.
#include "RequestFixture.h"
#include "common/WsParams.h"
#include "common/EncounterPage.h"
#include "common/EncounterState.h"
#include "common/VisitContext.h"
#include "db/Parameter.h"
#include "db/UnitOfWork.h"
#include "outside/CardReading.h"
#include "requests/ExamCataloguePage.h"
#include "requests/ExamPage.h"
#include "requests/LabCataloguePage.h"
#include "requests/LabPage.h"
#include "requests/OtherItemsPage.h"
#include "requests/OwnDeptExecution.h"
#include "requests/PricingWindows.h"
#include "support/PageTestFrame.h"
#include "support/FindWidget.h"
#include "widgets/DataGrids.h"
#include "widgets/InputEditBDE.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <map>

namespace otheritemspagetest {

using namespace reqtest;

// Fixture for the page without the real visit window: a PageTestFrame takes the window's place and
// records captions, button states and modes, while message boxes and dialogs get the answers a
// test queues beforehand. A typical test writes requests, shows the page, drives it by keys or
// direct calls, then compares what the grids show with what committed() reads from the database.
class OtherItemsPageTest : public RequestDb {
protected:
    void SetUp() override
    {
        // The base goes first because it prepares the database the page reads. The visit is then
        // filled in before the page is created and attached, so the page finds a registration,
        // doctor and patient as soon as it is shown.
        RequestDb::SetUp();
        frame.visit.CurGhxx.GHH000 = "96200";
        frame.visit.CurGhxx.GHID00 = DbId(Visit);
        frame.visit.CurGhxx.GHLBMC = "普通";
        frame.visit.CurGhxx.JZYS00 = "6001";
        frame.visit.CurBrxx.BRID00 = DbId(Patient);
        frame.visit.CurBrxx.BRXM00 = "陈明";
        frame.visit.CurBrxx.BRXB00 = "男";
        frame.visit.CurBrxx.FBBH00 = "1";
        page = std::make_unique<OtherItemsPage>();
        page->Attach(&frame);
        page->ApplySettings(EncounterPageSettings{});
        page->resize(1000, 600);
        page->show();
    }
    void TearDown() override
    {
        // The page is destroyed here, ahead of the base's teardown. Left to the unique_ptr, it
        // would live until the fixture itself is destroyed, which is after RequestDb::TearDown()
        // has run.
        page.reset();
        RequestDb::TearDown();
    }
    // Fetched from the page at each use, so a test holds no reference across a ShowPage() or a
    // save that reads the rows again.
    CachedRowsModel& model() { return page->Items().open(); }
    // Gives the column by field name. The tests compare it directly with the grid's current
    // column, so it relies on the open grid showing the model's columns under the same indexes.
    int col(const char* f) { return model().columnOf(QString::fromLatin1(f)); }
    // The item chosen in the item lookup as the hint list hands it over.
    void chooseItem(int item)
    {
        // The order of the selected fields matters: the lookup receives them as a plain list of
        // strings, so each value is known only by its position. Adding or moving a field here
        // means changing the loop's count of 15 and whatever reads the list.
        auto q = db.exec({"select ZLXMJC, ZLXMID, DW0000, ZLXMBH, PYSM00, WBSM00, BZ0000, SFJE00, ZFBL00, YBLBMC, BH0000, "
                         "NBLBMC, NBZFBL, LBBH00, JCLBID from VW_BQ_FBFYYZ where ZLXMID = ?",
                         {item}});
        // A failed ASSERT leaves only this helper, not the test that called it. With an unknown
        // item the lookup is therefore left without a choice and the caller's next checks fail
        // too.
        ASSERT_TRUE(q.next());
        QStringList values;
        for (int c = 0; c < 15; ++c)
            values << q.text(c);
        // The values must be in place before Return is sent, because the key press is what makes
        // the page take over the chosen item.
        Find<TInputEditBDE>(page.get(), "IptEdtZLXMMC")->SelectedValues = values;
        QTest::keyClick(Find<TInputEditBDE>(page.get(), "IptEdtZLXMMC"), Qt::Key_Return);
    }
    // The page's parts of the visit's one save, run as the save runs them.
    bool save()
    {
        // The same registration, patient and doctor as SetUp() gives the frame, repeated because
        // the save takes its values from here and not from the frame. The two sets have to be kept
        // alike.
        SaveVisitValues sv;
        sv.GHID00 = DbId(Visit);
        sv.GHH000 = "96200";
        sv.BRID00 = DbId(Patient);
        sv.BRXM00 = "陈明";
        sv.FBBH00 = "1";
        sv.doctorId = "6001";
        sv.deptId = "6101";
        sv.empName = "张医生";
        sv.activeTag = PageTag::Other;
        sv.windowCaption = "门诊病人就诊";
        SaveRun run(db, sv);
        // The parts are chosen once, and the same list serves the checks, the writing and both
        // later steps. A part that declines in TakesPart() is thus left out of the whole save.
        std::vector<IVisitSavePart*> parts;
        for (IVisitSavePart* p : page->SaveParts())
            if (p->TakesPart(run))
                parts.push_back(p);
        // Every check passes before the unit of work is opened. The first refusal returns false
        // with nothing written and no transaction begun, and the parts after it are not asked.
        for (IVisitSavePart* p : parts)
            if (!p->CheckBeforeSave(run))
                return false;
        // All parts write into one unit of work with a single commit at the end. When a part
        // throws SaveStopped, the unit of work is destroyed without a commit before the handler
        // shows the message, so no message box waits inside an open transaction.
        try {
            UnitOfWork work(db);
            for (IVisitSavePart* p : parts)
                p->Write(work, run);
            work.commit();
        } catch (const SaveStopped& e) {
            e.stop().show();
            return false;
        }
        // Reached only after a successful commit, so anything a part does here can no longer undo
        // the save.
        for (IVisitSavePart* p : parts)
            p->AfterCommit(run);
        // The edit flag is cleared between the two rounds, so AfterVisitShown() already finds the
        // page out of its add mode.
        frame.visit.EditFlagOther = 0;
        for (IVisitSavePart* p : parts)
            p->AfterVisitShown(run);
        return true;
    }

    // The open requests' grid and the closed ones'.
    QAbstractItemView* openGrid() { return Find<QAbstractItemView>(page.get(), "DBgEHYW"); }
    QAbstractItemView* closedGrid() { return Find<QAbstractItemView>(page.get(), "DbgEHYZXXM"); }

    // Declared before the page, which keeps a pointer to it: members are destroyed in reverse
    // order, so the frame outlives the page even if TearDown() is not reached.
    PageTestFrame frame{db, PageTag::Other};
    std::unique_ptr<OtherItemsPage> page;
};

// One request in state "0" and one in state "2" show how the page splits the visit: the first goes
// to the open list, the second to the closed one. The number shown, and the one kept in
// CurOperYwdh, is the open request's.
TEST_F(OtherItemsPageTest, ShowingThePageLoadsTheVisitAndSetsTheButtons)
{
    request("0000005001", 96001, "0");
    request("0000005002", 96004, "2");
    page->ShowPage();
    EXPECT_EQ(frame.captions[EncounterCommand::TBtnPrev], "上一单(&F)");
    EXPECT_EQ(frame.captions[EncounterCommand::TBtnLast], "下一单(&N)");
    EXPECT_EQ(model().rowCount(), 1);
    EXPECT_EQ(closedGrid()->model()->rowCount(), 1);
    EXPECT_EQ(Find<QLineEdit>(page.get(), "EditYJDJH")->text(), "0000005001");
    EXPECT_EQ(frame.visit.CurOperYwdh.OtherYJDJH0, "0000005001");
    EXPECT_TRUE(frame.CommandEnabled(EncounterCommand::TBtnAdd));
    EXPECT_TRUE(frame.CommandEnabled(EncounterCommand::TBtnEdit));
    EXPECT_FALSE(frame.CommandEnabled(EncounterCommand::TBtnSave));
    EXPECT_FALSE(frame.CommandEnabled(EncounterCommand::TBtnCXCF));
    EXPECT_TRUE(frame.readOnlyCalls.contains("6:1"));
    EXPECT_FALSE(db.inTransaction()) << "reading the page opens no transaction";
}

// Follows one line from the first key to the commit. The flag goes from 2 while adding to 0 after
// the save, and the row ends as Unchanged because it was read back and carries no pending edit.
TEST_F(OtherItemsPageTest, ANewLineIsEnteredByKeysAndSavedInOneCommit)
{
    page->ShowPage();
    page->NewDocument();
    EXPECT_EQ(frame.visit.EditFlagOther, 2);
    EXPECT_EQ(frame.modes.value(0), OperMode::Add);
    ASSERT_EQ(model().rowCount(), 1);
    EXPECT_EQ(Find<QLineEdit>(page.get(), "EditYJDJH")->text().size(), 10) << "the new request's number is shown at once";
    EXPECT_EQ(openGrid()->currentIndex().column(), col("ZLXMJC"));
    // The cursor already stands in the item column, as the check above shows, so a plain letter
    // sent to the grid is enough to open the lookup.
    QTest::keyClick(openGrid(), Qt::Key_Q);
    EXPECT_TRUE(Find<TInputEditBDE>(page.get(), "IptEdtZLXMMC")->isVisible()) << "a letter opens the item lookup over the cell";
    chooseItem(96006);
    EXPECT_FALSE(Find<TInputEditBDE>(page.get(), "IptEdtZLXMMC")->isVisible());
    EXPECT_EQ(model().text(0, "ZLXMJC"), "清创缝合");
    EXPECT_EQ(model().text(0, "BMMC"), "治疗室");

    // The quantity takes digits only; Enter goes from it to the diagnosis.
    openGrid()->setCurrentIndex(model().index(0, col("SL0000")));
    // The letter must leave the quantity at the "1" the line already has; it neither clears the
    // cell nor opens a lookup as it does in the item column.
    QTest::keyClick(openGrid(), Qt::Key_A);
    EXPECT_EQ(model().text(0, "SL0000"), "1");
    QTest::keyClick(openGrid(), Qt::Key_Return);
    EXPECT_EQ(openGrid()->currentIndex().column(), col("ZDMC00"));

    ASSERT_TRUE(save());
    EXPECT_FALSE(db.inTransaction());
    // The stored line reads item, state and total in one string: state 0 is a request not yet
    // priced, and 30.00 is the item's amount at quantity 1.
    EXPECT_EQ(committed("select ZLXMJC || ':' || XMZT00 || ':' || ZJE000 from YJ_YW0000"), "清创缝合:0:30.00");
    EXPECT_EQ(committed("select string_agg(XMMC00, ',') from YJ_YWMX00"), "清创");
    EXPECT_EQ(frame.visit.EditFlagOther, 0);
    EXPECT_EQ(model().rowCount(), 1) << "the page read again";
    EXPECT_EQ(model().state(0), CachedRowsModel::Unchanged);
}

// After the save the page is read again and shows the number stored for the line the
// doctor was on: the second of two new lines keeps the number it showed while it was
// typed; an empty line the save leaves out gives way to the request that was written.
TEST_F(OtherItemsPageTest, TheNumberShownAfterTheSaveIsTheOneStoredForTheLineTheDoctorWasOn)
{
    struct Case {
        const char* name;
        bool secondItem;
        const char* shownItem;
    };
    const Case cases[] = {
        {"on the second of two lines", true, "静脉注射"},
        {"on an empty line the save leaves out", false, "清创缝合"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page->ShowPage();
        page->NewDocument();
        QTest::keyClick(openGrid(), Qt::Key_Q);
        chooseItem(96006);
        // The second NewDocument() moves the doctor to row 1. In the second case that row stays
        // empty, so the save writes row 0 alone and its number has to replace the one on display.
        page->NewDocument();
        if (c.secondItem) {
            QTest::keyClick(openGrid(), Qt::Key_J);
            chooseItem(96001);
        }
        auto* number = Find<QLineEdit>(page.get(), "EditYJDJH");
        // Taken before the save, because the reread afterwards overwrites the field.
        const QString whileTyped = number->text();
        ASSERT_EQ(model().rowCount(), 2);
        EXPECT_EQ(whileTyped, model().text(1, "YJDJH0"));
        EXPECT_EQ(openGrid()->currentIndex().row(), 1) << "the doctor is on the second line";
        ASSERT_TRUE(save());
        // Looked up by item name, which picks the right request only because the tables hold
        // nothing but this case's lines.
        EXPECT_EQ(number->text(), committed("select YJDJH0 from YJ_YW0000 where ZLXMJC=?", {QString::fromUtf8(c.shownItem)}));
        // The comparison is limited to the first case: in the second, the number seen while typing
        // belonged to the empty line and was not stored.
        if (c.secondItem) {
            EXPECT_EQ(number->text(), whileTyped) << "the number shown while the line was typed is the one stored";
        }
        EXPECT_EQ(frame.visit.CurOperYwdh.OtherYJDJH0, number->text());
        // Empties the tables for the next case, price and detail lines first and the requests
        // last. Without it the next ShowPage() would bring back the saved requests and the check
        // for exactly two rows would fail.
        for (const char* table : {"YJ_YWJJ00", "YJ_YWMX00", "YJ_YW0000"})
            admin().exec(QStringLiteral("delete from ") + QString::fromLatin1(table));
    }
}

// The request list's popup carries "个人常用字典" and "科室常用字典": the one clicked narrows
// the item picker to the doctor's own (or his department's) common items and is ticked
// at the next popup; clicked again it gives every item back.
TEST_F(OtherItemsPageTest, ThePopupsCommonDictionariesNarrowTheItemPicker)
{
    // One common item for each owner, chosen so that the filters can be told apart: 96001 belongs
    // to doctor 6001 under flag '0', 96004 to department 6101 under flag '1'.
    admin().exec("INSERT INTO xt_cyzlxm (BH0000, YSCYBZ, ZLXMID) VALUES (6001, '0', 96001), (6101, '1', 96004)");
    Find<TInputEditBDE>(page.get(), "IptEdtZLXMMC")->InputFieldIndex = svBM;
    page->WindowActivated();
    // The popup as a right click on the list opens it: its common-dictionary items.
    auto popup = [this](const QString& caption) -> QAction* {
        // The event is built by hand and sent to the viewport, where a scroll area receives its
        // context menu events. The menu is closed straight away, as its actions can still be read
        // and triggered when it is hidden.
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), openGrid()->viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(openGrid()->viewport(), &click);
        Find<QMenu>(page.get(), "PMenuYj")->close();
        for (QAction* a : Find<QMenu>(page.get(), "PMenuYj")->actions())
            if (a->text() == caption)
                return a;
        return nullptr;
    };
    // Asks the picker for two letter groups, which the callers join with "|". The doctor's item
    // answers only to "ZL" and the department's only to "J", so under each filter one side of the
    // bar must be empty.
    auto hints = [this](const char* letters) { return PickerHints(db, Find<TInputEditBDE>(page.get(), "IptEdtZLXMMC"), QString::fromLatin1(letters), -1); };
    QAction* personal = popup(QStringLiteral("个人常用字典"));
    ASSERT_NE(personal, nullptr);
    EXPECT_FALSE(personal->isChecked());
    // The unfiltered answer is recorded first, to be compared after the filter is switched off
    // again. The later check against "|" makes sure that two empty answers cannot pass as equal.
    const std::string every = hints("J") + "|" + hints("ZL");
    personal->trigger();
    // The choice is kept in one process-wide setting: '2' for the doctor's items, '1' for the
    // department's, '0' for no filter. One value for both is why choosing the department's list
    // also unticks the personal one.
    EXPECT_EQ(WsParams.YS_JCCYZD, '2');
    EXPECT_EQ(hints("J") + "|" + hints("ZL"), "|静脉注射/") << "only the doctor's own item";
    EXPECT_TRUE(popup(QStringLiteral("个人常用字典"))->isChecked());
    popup(QStringLiteral("科室常用字典"))->trigger();
    EXPECT_EQ(WsParams.YS_JCCYZD, '1');
    EXPECT_EQ(hints("J") + "|" + hints("ZL"), "胸部正位片/|") << "only the department's";
    EXPECT_FALSE(popup(QStringLiteral("个人常用字典"))->isChecked());
    popup(QStringLiteral("科室常用字典"))->trigger();
    EXPECT_EQ(WsParams.YS_JCCYZD, '0');
    EXPECT_EQ(hints("J") + "|" + hints("ZL"), every);
    EXPECT_NE(every, "|") << "every item back";
    admin().exec("DELETE FROM xt_cyzlxm WHERE BH0000 IN (6001, 6101)");
}

TEST_F(OtherItemsPageTest, AnEmptyLineIsNotSavedAndAMissingDepartmentIsNamed)
{
    page->ShowPage();
    page->NewDocument();
    QTest::keyClick(openGrid(), Qt::Key_J);
    chooseItem(96001);
    page->NewDocument();
    EXPECT_EQ(model().rowCount(), 2);
    // The department came with the chosen item, so it has to be blanked in the model to provoke
    // the refusal. Row 0 is used because row 1 is the empty line that the save drops.
    model().setValue(0, "BMMC", QString());
    EXPECT_FALSE(save());
    // The warning is the only box. The cursor lands in the department column so the doctor can
    // fill it in at once, and the table count stays 0 because the check fails before any writing.
    boxes.expectOne(IMessageBoxes::Warning, "医技科室不能为空!");
    EXPECT_EQ(model().rowCount(), 1) << "the empty last line is dropped";
    EXPECT_EQ(openGrid()->currentIndex().column(), col("BMMC"));
    EXPECT_EQ(committed("select count(*) from YJ_YW0000"), "0");
}

TEST_F(OtherItemsPageTest, AChargedRequestIsCancelledFromTheClosedList)
{
    request("0000005101", 96001, "2");
    page->ShowPage();
    closedGrid()->setFocus();
    // Qt delivers a real focus change only in an active window, which a test run may not have. The
    // event is therefore sent by hand, since the page enables the cancel button when the closed
    // list gains focus.
    QFocusEvent focusIn(QEvent::FocusIn);
    QApplication::sendEvent(closedGrid(), &focusIn);
    closedGrid()->setCurrentIndex(closedGrid()->model()->index(0, 0));
    EXPECT_TRUE(frame.CommandEnabled(EncounterCommand::TBtnCXCF)) << "the closed list enables 冲销";
    // Answers are used up in the order they are queued: Yes to the cancelling question, No to the
    // offer of a copy. Both must be queued before the call, which shows the boxes itself.
    boxes.answer(IMessageBoxes::Yes);
    boxes.answer(IMessageBoxes::No);  // no copy
    page->CancelChargedDocument();
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "确实要冲销\"静脉注射\"诊疗单吗?");
    // The check looks for the one row that names the cancelled request in CXDJH0, not for the
    // request's own number. The closed list being empty then shows that the page was read again.
    EXPECT_EQ(committed("select count(*) from YJ_YW0000 where CXDJH0 = '0000005101'"), "1");
    EXPECT_EQ(closedGrid()->model()->rowCount(), 0) << "the page shows the database's state";
}

TEST_F(OtherItemsPageTest, DeleteAndPriceFromThePage)
{
    request("0000005201", 96002, "0");
    {
        // request() alone leaves no price lines for the pricing window to show, so the procedure
        // creates them first. This is committed in a unit of work of its own before the page reads
        // anything.
        RequestProcs procs;
        UnitOfWork work(db);
        procs.SP_YJ_YWJJ00.setParam("PYJDJH0", "0000005201");
        procs.SP_YJ_YWJJ00.setParam("PCXJJ00", 1);
        procs.SP_YJ_YWJJ00.ExecProc(db);
        work.commit();
    }
    page->ShowPage();
    // Double-click with forms off prices the line.
    dialogs.expect("TfrmYs_XmjjSingle", [&](QWidget* w) {
        auto* pricing = static_cast<TfrmYs_XmjjSingle*>(w);
        EXPECT_EQ(pricing->windowTitle(), "诊疗申请单\"换药\"定价");
        PriceLines& lines = pricing->Lines();
        for (int r = 0; r < lines.lineCount(); ++r)
            if (lines.text(r, "SFXMID") == "97003")
                lines.model().setValue(r, "JJJE00", 12);
        Find<QPushButton>(pricing, "TBtnSave")->click();
        boxes.expectOne(IMessageBoxes::Information, "保存完毕!");
        return pricing->result();
    });
    openGrid()->setCurrentIndex(model().index(0, 0));
    page->DBgEHYWDblClick();
    EXPECT_EQ(committed("select XMZT00 || ':' || ZJE000 from YJ_YW0000"), "1:20.00");
    EXPECT_EQ(model().text(0, "XMZT00"), "1") << "the grid read again on the request";

    boxes.answer(IMessageBoxes::Yes);
    page->DeleteCurrent();
    boxes.expectOne(IMessageBoxes::Question, "真的要删除吗?");
    // Two counts joined as text: "00" means no request and no price line is left. The price lines
    // must go with the request, since they were written to a table of their own.
    EXPECT_EQ(committed("select count(*) from YJ_YW0000") + committed("select count(*) from YJ_YWJJ00"), "00");
    EXPECT_EQ(model().rowCount(), 0);
}

TEST_F(OtherItemsPageTest, DetailItemsOfALineBeingEnteredAndTheWindowCancelled)
{
    page->ShowPage();
    page->NewDocument();
    QTest::keyClick(openGrid(), Qt::Key_Q);
    // The line is only in the grid at this point. Detail items hang on a stored request, which is
    // why the page needs the saveVisit callback set next.
    chooseItem(96006);
    // The page is saved first; the detail items of the saved request are then maintained.
    page->saveVisit = [this] { return save(); };
    QString number;
    dialogs.expect("TfrmYJ_Ywmx", [&](QWidget* w) {
        number = committed("select YJDJH0 from YJ_YW0000");
        // "11" is one detail item and one price line, not eleven. Reading them inside the window
        // proves that the save had been committed before the window opened.
        EXPECT_EQ(committed("select count(*) from YJ_YWMX00") + committed("select count(*) from YJ_YWJJ00"), "11")
            << "the line is saved with its fixed detail item and price line";
        // The window is handed back its untouched result, which the page takes as cancelled. That
        // makes the page remove the request the save had just stored, as the three zero counts
        // below confirm.
        return int(static_cast<TfrmYJ_Ywmx*>(w)->result());
    });
    page->DetailItemsClick();
    EXPECT_FALSE(number.isEmpty());
    EXPECT_EQ(committed("select count(*) from YJ_YW0000") + committed("select count(*) from YJ_YWMX00") +
                  committed("select count(*) from YJ_YWJJ00"),
              "000")
        << "the window cancelled: the new line goes with its detail items and price lines";
    EXPECT_FALSE(db.inTransaction());
}

// ---- execution of the login department's own requests ----------------------------------

// Money reads alike before and after the save, to the fen: the other-items line shows its
// 总金额 as "30.00" when the item is chosen and at quantity 2 as the amount that is stored
// and shown again after the save (where the database hands it back as a number), its
// footer the same. Every request page shows a stored amount of 20 as "20.00".
TEST_F(OtherItemsPageTest, MoneyReadsToTheFenBeforeAndAfterTheSave)
{
    // Finds the amount column by its heading, as the pages order their columns differently. The
    // values are sorted as text, so the expected lists do not depend on the order of the rows.
    auto amounts = [](QAbstractItemView* grid) {
        const QAbstractItemModel* m = grid->model();
        int column = -1;
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == QStringLiteral("总金额"))
                column = c;
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, column).data().toString();
        out.sort();
        return out.join(u',').toStdString();
    };
    auto* open = Find<TDBGridEh>(page.get(), "DBgEHYW");
    page->ShowPage();
    page->NewDocument();
    QTest::keyClick(open, Qt::Key_Q);
    chooseItem(96006);
    EXPECT_EQ(amounts(open), "30.00") << "the chosen item";
    // The edit goes through setData(), the call an item view's editor uses, so the total is
    // recalculated as it is for typed input: 30.00 at quantity 1 becomes 60.00 at quantity 2.
    ASSERT_TRUE(model().setData(model().index(0, col("SL0000")), QStringLiteral("2")));
    EXPECT_EQ(amounts(open), "60.00") << "at quantity 2";
    EXPECT_EQ(open->FooterText(col("ZJE000")).toStdString(), "60.00");
    ASSERT_TRUE(save());
    EXPECT_EQ(committed("select ZJE000 from YJ_YW0000"), "60.00");
    EXPECT_EQ(amounts(open), "60.00") << "read back after the save";
    EXPECT_EQ(open->FooterText(col("ZJE000")).toStdString(), "60.00");

    // A stored amount of 20 on every request page (the exam page lists every request but
    // the lab's).
    request("0000005091", 96004, "0", 1, Visit, Doctor, Radiology);
    request("0000005092", 96005, "0", 1, Visit, Doctor, Laboratory);
    request("0000005093", 96001, "2");
    // Touches only the three numbers beginning with 000000509, so the line saved above keeps its
    // 60.00. It also gives them the visit's registration number and their item's name, so that
    // they resemble requests entered on a page.
    admin().exec("UPDATE YJ_YW0000 SET ZJE000 = 20, ZYHGHH = '96200', ZLXMJC = (select ZLXMJC from BM_ZLZD00 z "
                 "where z.ZLXMID = YJ_YW0000.ZLXMID) WHERE YJDJH0 LIKE '000000509%'");
    page->ShowPage();
    ExamPage exam;
    LabPage lab;
    LabCataloguePage labLN;
    ExamCataloguePage examLN;
    // Each page appears twice in a case, once through the interface used to attach and show it and
    // once as the widget in which its grid is looked up.
    struct Case {
        PageTag tag;
        IEncounterPage* shown;
        QWidget* widget;
        const char* grid;
        const char* amounts;
    };
    const Case cases[] = {
        {PageTag::Other, page.get(), page.get(), "DBgEHYW", "20.00,60.00"},
        {PageTag::Other, page.get(), page.get(), "DbgEHYZXXM", "20.00"},
        {PageTag::Exam, &exam, &exam, "DBGridEhJcxm", "20.00,20.00,60.00"},
        {PageTag::Lab, &lab, &lab, "DBGridEhJyxm", "20.00"},
        {PageTag::LabLN, &labLN, &labLN, "DBGridEhJyxmLN", "20.00"},
        {PageTag::ExamLN, &examLN, &examLN, "DBGridEhJCYW_LN", "20.00"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.grid);
        // The tag is switched before the page is attached and shown, so the frame answers for the
        // right page. The other-items page is skipped below because SetUp() has already attached
        // it.
        frame.tag = k.tag;
        if (k.shown != page.get()) {
            k.shown->Attach(&frame);
            k.widget->show();
        }
        k.shown->ShowPage();
        EXPECT_EQ(amounts(Find<QAbstractItemView>(k.widget, k.grid)), k.amounts);
    }
    EXPECT_FALSE(db.inTransaction());
}

// Adds what execution needs: a logged-in doctor, a counter for the balance refresh the page
// requests, and readers for state, deposit and charges. The patient's deposit starts at 200.00,
// and the amounts in these tests are worked out from that.
class OwnExecutionTest : public OtherItemsPageTest {
protected:
    void SetUp() override
    {
        OtherItemsPageTest::SetUp();
        Login().LoginUserCode = QStringLiteral("6001");
        page->refreshBalance = [this] { ++balanceRefreshes; };
    }
    int balanceRefreshes = 0;
    // A request of the visit that the clinic (the login department) executes itself.
    void own(const QString& no, int item, const QString& state, double amount, int dept = Clinic)
    {
        // The amount is written straight to the row after the request is created, so a test can
        // set a charge that has nothing to do with the item's price, such as 0 or 150.
        request(no, item, state, 1, Visit, Doctor, dept);
        admin().exec({"update YJ_YW0000 set ZJE000 = ? where YJDJH0 = ?", {amount, no}});
    }
    QString state(const QString& no) { return committed("select XMZT00 from YJ_YW0000 where YJDJH0 = ?", {no}); }
    QString deposit() { return committed("select KYJE00 from SF_BRZHXX where BRID00 = 96100"); }
    // Counts the whole table, not just this patient's rows, so it also notices a charge booked to
    // the wrong patient.
    QString charges() { return committed("select count(*) from SF_BRFY00"); }
    QStringList texts()
    {
        QStringList out;
        // take() empties the record, so each call returns only the boxes shown since the one
        // before. Call it once per step and compare the whole list.
        for (const auto& box : boxes.take())
            out << box.text;
        return out;
    }
    int openRow(const QString& no)
    {
        // Searches by request number, since the tests should not rely on the row order after a
        // reread. The result is -1 when the request is not in the open list, which callers check
        // before using it.
        for (int r = 0; r < model().rowCount(); ++r)
            if (model().text(r, "YJDJH0") == no)
                return r;
        return -1;
    }
    OwnExecContext context()
    {
        OwnExecContext c{visit(), QStringLiteral("6001"), QStringLiteral("门诊病人就诊"), WsParams};
        return c;
    }
};

// Which rows a single or multiple choice refuses, and with which text.
TEST_F(OwnExecutionTest, TheChecksOfAChosenRow)
{
    struct Case {
        const char* name;
        const char* state;
        const char* dept;
        const char* amount;
        const char* lbbh00;
        OwnExecGrid grid;
        bool amountRule;
        const char* single;
        const char* several;
    };
    // An empty text means the row is accepted. State "1" passes on the exam page only for class
    // "1", and on the closed list not even then; the amount rule refuses 0 on the open list but
    // not on the exam page. With several rows chosen, the text starts with the item's name so the
    // doctor knows which one is meant.
    const Case cases[] = {
        {"charged and own", "2", "6101", "5", "1", OwnExecGrid::OtherClosed, false, "", ""},
        {"priced on the closed list", "1", "6101", "5", "1", OwnExecGrid::OtherClosed, false,
         "不是已收费的诊疗申请单，不能执行", "换药不是已收费的诊疗申请单，不能执行"},
        {"priced on the exam page, class 1", "1", "6101", "5", "1", OwnExecGrid::Exam, false, "", ""},
        {"priced on the exam page, class 0", "1", "6101", "5", "0", OwnExecGrid::Exam, false,
         "不是已收费的诊疗申请单，不能执行", "换药不是已收费的诊疗申请单，不能执行"},
        {"another department", "2", "6202", "5", "1", OwnExecGrid::Exam, false, "不是本科室执行的诊疗申请单",
         "换药不是本科室执行的诊疗申请单"},
        {"amount 0 with the rule", "2", "6101", "0", "1", OwnExecGrid::OtherOpen, true, "不能执行金额为0的诊疗申请单",
         "换药的金额为0不能执行"},
        {"amount 0 without the rule", "2", "6101", "0", "1", OwnExecGrid::OtherOpen, false, "", ""},
        {"amount 0 on the exam page", "2", "6101", "0", "1", OwnExecGrid::Exam, true, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before context() is called, because the context is built from these settings.
        WsParams.YS_JCSSZLDBCHSFZDTCGJCK = c.amountRule ? QStringLiteral("Y") : QStringLiteral("N");
        OwnExecContext ctx = context();
        ctx.visit.LBBH00 = QString::fromLatin1(c.lbbh00);
        const OwnExecRow row{"0000006001", c.state, c.dept, QStringLiteral("换药"), "1", c.amount};
        EXPECT_EQ(OwnExecRefusal(row, c.grid, ctx, false), QString::fromUtf8(c.single));
        EXPECT_EQ(OwnExecRefusal(row, c.grid, ctx, true), QString::fromUtf8(c.several));
    }
}

// The execution's rules read the requests settings handed in its context, not the
// process's: the amount rule refuses a row of amount 0 where the handed settings say so.
TEST_F(OwnExecutionTest, TheChecksFollowTheSettingsTheyAreHanded)
{
    const OwnExecRow row{"0000006001", "2", "6101", QStringLiteral("换药"), "1", "0"};
    for (const bool handedRule : {true, false}) {
        SCOPED_TRACE(handedRule ? "the handed settings hold the amount rule" : "the process's do");
        // The two sets hold opposite values in each pass, so a check that read the process's
        // settings by mistake would give the wrong answer both times.
        RequestsParams handed = WsParams;
        handed.YS_JCSSZLDBCHSFZDTCGJCK = handedRule ? QStringLiteral("Y") : QStringLiteral("N");
        WsParams.YS_JCSSZLDBCHSFZDTCGJCK = handedRule ? QStringLiteral("N") : QStringLiteral("Y");
        const OwnExecContext base = context();
        OwnExecContext ctx{base.visit, base.userCode, base.caption, handed};
        ctx.visit.LBBH00 = QStringLiteral("1");
        EXPECT_EQ(OwnExecRefusal(row, OwnExecGrid::OtherOpen, ctx, false),
                  handedRule ? QStringLiteral("不能执行金额为0的诊疗申请单") : QString());
        ctx.visit.deptId = 6101;
        // The whole-page walk uses this test instead of a refusal text: with the rule on, a row of
        // amount 0 is passed over silently, so the expected value is the reverse of the rule.
        EXPECT_EQ(OwnExecTakesRow(row, ctx), !handedRule);
    }
    // The last pass leaves the process-wide rule on "Y", which would reach whatever runs next in
    // this process.
    WsParams.YS_JCSSZLDBCHSFZDTCGJCK = QStringLiteral("N");
}

TEST_F(OwnExecutionTest, AChargedRequestOfTheClosedListIsExecutedAfterTheQuestion)
{
    own("0000006101", 96001, "2", 5);
    page->ShowPage();
    ASSERT_EQ(closedGrid()->model()->rowCount(), 1);
    closedGrid()->setCurrentIndex(closedGrid()->model()->index(0, 0));

    boxes.answer(IMessageBoxes::No);
    page->MYwzxClick();
    EXPECT_EQ(texts(), QStringList{"是否执行项目:静脉注射?"});
    EXPECT_EQ(state("0000006101"), "2") << "No executes nothing";
    EXPECT_EQ(balanceRefreshes, 0);

    boxes.answer(IMessageBoxes::Yes);
    page->MYwzxClick();
    EXPECT_EQ(texts(), (QStringList{"是否执行项目:静脉注射?", "执行完毕"}));
    EXPECT_EQ(state("0000006101"), "3");
    EXPECT_EQ(committed("select count(*) from YJ_YWZXJL where YJDJH0 = '0000006101'"), "1");
    EXPECT_EQ(charges(), "0") << "a charged request is not charged again";
    EXPECT_EQ(balanceRefreshes, 1);
    // An executed request stays in the closed list with state "3", and the cursor is still on it
    // after the reread.
    EXPECT_EQ(page->Items().closedText(closedGrid()->currentIndex().row(), "XMZT00"), "3")
        << "the list read again on the request";
    EXPECT_FALSE(db.inTransaction());
}

// The open list's "执行诊疗申请" is offered only on a line the login department carries
// out that may be executed from here: priced, under a registration of class "1".
TEST_F(OwnExecutionTest, TheOpenListOffersTheExecutionOnlyForTheClinicsOwnPricedLineOfAClassOneVisit)
{
    own("0000006401", 96001, "1", 5);             // the clinic's, priced
    own("0000006402", 96002, "1", 8, Treatment);  // another department's
    own("0000006403", 96001, "0", 5);             // the clinic's, not priced
    struct Case {
        const char* no;
        const char* registrationClass;
        bool offered;
    } cases[] = {{"0000006401", "1", true},
                 {"0000006401", "0", false},
                 {"0000006402", "1", false},
                 {"0000006403", "1", false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.no) + " class " + k.registrationClass);
        // Set before ShowPage(), so the page is shown under the class being tested. The same
        // request 6401 is offered the execution under class "1" and refused it under class "0".
        frame.visit.CurGhxx.LBBH00 = QString::fromLatin1(k.registrationClass);
        page->ShowPage();
        const int row = openRow(QString::fromLatin1(k.no));
        ASSERT_GE(row, 0);
        openGrid()->setCurrentIndex(model().index(row, 0));
        // The click point is the same for every case, so it is the current row set just above that
        // decides what the menu offers.
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), openGrid()->viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(openGrid()->viewport(), &click);
        Find<QMenu>(page.get(), "PMenuYj")->close();
        int offered = 0;
        // Counts the entries instead of stopping at the first, so an entry added twice by repeated
        // popups would fail as well.
        for (QAction* a : Find<QMenu>(page.get(), "PMenuYj")->actions())
            offered += a->text() == QStringLiteral("执行诊疗申请") ? 1 : 0;
        EXPECT_EQ(offered, k.offered ? 1 : 0);
    }
    EXPECT_EQ(boxes.pending(), 0u);
}

// A priced request of a class-1 registration is charged to the deposit as it is executed;
// running the same execution again (a second click on a list not yet read again) is
// refused by the procedure and charges nothing twice.
TEST_F(OwnExecutionTest, ARepeatedExecutionNeverChargesTwice)
{
    frame.visit.CurGhxx.LBBH00 = "1";
    own("0000006201", 96002, "1", 8);
    page->ShowPage();
    const int row = openRow("0000006201");
    ASSERT_GE(row, 0);
    openGrid()->setCurrentIndex(model().index(row, 0));
    // A copy of the row as it stood before the execution, still with state "1". It plays the part
    // of a list that has not been read again, as the page's own list will have been after the
    // first click.
    const OwnExecRow stale{"0000006201", "1", "6101", "换药", "1", "8"};

    boxes.answer(IMessageBoxes::Yes);
    page->MYjZxClick();
    EXPECT_EQ(texts(), (QStringList{"是否执行项目:换药?", "执行完毕"}));
    EXPECT_EQ(state("0000006201"), "3");
    // 200.00 less the 8 of this request. The same figure and the single charge are checked again
    // after the repeats, so a second deduction would show as 184.00.
    EXPECT_EQ(deposit(), "192.00");
    EXPECT_EQ(charges(), "1");

    boxes.answer(IMessageBoxes::Yes);
    const OwnExecOutcome again =
        ExecuteChosenRequests(db, context(), {stale}, OwnExecGrid::OtherOpen);
    EXPECT_TRUE(again.stopped);
    EXPECT_EQ(again.executed, 0);
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].caption, "门诊病人就诊");
    EXPECT_TRUE(shown[1].text.contains("不能再执行")) << shown[1].text.toStdString();
    // Calls the step below the walk directly: there the procedure's refusal arrives as an
    // exception, which ExecuteChosenRequests() turns into a message box and a stopped outcome.
    EXPECT_THROW(ExecuteOwnDeptRequest(db, stale, context()), DbError);
    EXPECT_EQ(deposit(), "192.00");
    EXPECT_EQ(charges(), "1");
    EXPECT_EQ(committed("select count(*) from YJ_YWZXJL where YJDJH0 = '0000006201'"), "1");
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(OwnExecutionTest, SeveralSelectedRowsAreCheckedAndAskedOneByOne)
{
    frame.visit.CurGhxx.LBBH00 = "1";
    own("0000006301", 96001, "1", 5);
    own("0000006302", 96002, "1", 8, Treatment);
    own("0000006303", 96006, "1", 30);
    page->ShowPage();
    openGrid()->selectAll();
    // Two answers serve three rows, because the row of the other department is refused by a
    // message without being asked about.
    boxes.answer(IMessageBoxes::Yes);
    boxes.answer(IMessageBoxes::No);
    page->MYjZxClick();
    EXPECT_EQ(texts(), (QStringList{"是否执行项目:静脉注射?", "换药不是本科室执行的诊疗申请单",
                                    "是否执行项目:清创缝合?", "执行完毕"}));
    // Only 6301 is executed, hence "311" and a deposit of 200.00 - 5 = 195.00. A refused or
    // declined row does not end the walk, and the closing message and balance refresh come once
    // for the whole selection.
    EXPECT_EQ(state("0000006301") + state("0000006302") + state("0000006303"), "311");
    EXPECT_EQ(deposit(), "195.00");
    EXPECT_EQ(balanceRefreshes, 1);
    EXPECT_EQ(closedGrid()->model()->rowCount(), 1) << "both grids read again";
}

// "执行本科室项目" takes every open row below "3" that the clinic executes, skips the
// others and the amount-0 rows under the rule, and stops at a failure with what was
// executed before it kept.
TEST_F(OwnExecutionTest, TheWholePageExecutesTheOwnRowsAndStopsAtAFailure)
{
    page->ShowPage();
    page->ExecuteOwnDepartmentItems();
    EXPECT_TRUE(texts().isEmpty()) << "switched off (YS_BCWZLXMSFZX N): nothing asked";

    WsParams.YS_BCWZLXMSFZX = true;
    WsParams.YS_JCSSZLDBCHSFZDTCGJCK = QStringLiteral("Y");
    // In order: 6401 is executed and leaves 195; 6402 belongs to another department; 6403 is
    // beyond state "3"; 6404 has amount 0; 6405 is executed and leaves 45; 6406 asks for 100 and
    // fails.
    own("0000006401", 96001, "0", 5);
    own("0000006402", 96002, "0", 8, Treatment);
    own("0000006403", 96003, "5", 10);
    own("0000006404", 96006, "1", 0);
    own("0000006405", 96002, "1", 150);
    own("0000006406", 96006, "0", 100);
    page->ShowPage();
    boxes.answer(IMessageBoxes::No);
    page->ExecuteOwnDepartmentItems();
    EXPECT_EQ(texts(), QStringList{"是否执行本科室项目?"});
    EXPECT_EQ(deposit(), "200.00");

    boxes.answer(IMessageBoxes::Yes);
    page->ExecuteOwnDepartmentItems();
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "是否执行本科室项目?");
    EXPECT_TRUE(shown[1].text.contains("预交金不足")) << shown[1].text.toStdString();
    // The states in order of number: 3, 0, 5, 1, 3, 0. Each execution commits separately, so the
    // failure of 6406 does not give back the 155 already taken.
    EXPECT_EQ(state("0000006401") + state("0000006402") + state("0000006403") + state("0000006404") +
                  state("0000006405") + state("0000006406"),
              "305130")
        << "the request before the failure keeps its execution; the others are untouched";
    EXPECT_EQ(deposit(), "45.00");
    EXPECT_EQ(balanceRefreshes, 0) << "a stopped walk has no closing steps";
    EXPECT_FALSE(db.inTransaction());

    // With 40 against the remaining 45 the last request can now be paid, leaving 5.00. The page is
    // shown again so that its row carries the new amount.
    admin().exec("update YJ_YW0000 set ZJE000 = 40 where YJDJH0 = '0000006406'");
    page->ShowPage();
    boxes.answer(IMessageBoxes::Yes);
    page->ExecuteOwnDepartmentItems();
    EXPECT_EQ(texts(), (QStringList{"是否执行本科室项目?", "执行完毕"}));
    EXPECT_EQ(state("0000006406"), "3");
    EXPECT_EQ(deposit(), "5.00");
    EXPECT_EQ(balanceRefreshes, 1);
}

// A saved request that the login department executes is offered for execution after the
// commit; the execution commits on its own, after the save.
TEST_F(OwnExecutionTest, ASaveOfAnOwnRequestOffersItsExecution)
{
    WsParams.YS_BCWZLXMSFZX = true;
    page->ShowPage();
    page->NewDocument();
    QTest::keyClick(openGrid(), Qt::Key_M);
    chooseItem(96003);
    ASSERT_EQ(model().text(0, "BMMC"), "内科") << "the item is executed by the ordering department";
    // The one question to answer comes from the execution, after the save has committed. The total
    // of 10.00 is then taken from the deposit, 200.00 to 190.00.
    boxes.answer(IMessageBoxes::Yes);
    ASSERT_TRUE(save());
    EXPECT_TRUE(texts().contains("执行完毕"));
    EXPECT_EQ(committed("select XMZT00 || ':' || ZJE000 from YJ_YW0000"), "3:10.00");
    EXPECT_EQ(deposit(), "190.00");
    EXPECT_FALSE(db.inTransaction());
}

// The patient holds a chip card and no reader answers: only with "YS_XMZXSFDK" "Y" is the
// card asked for, and a visit opened from a magnetic card needs none.
TEST_F(OwnExecutionTest, TheCardIsAskedForOnlyWithTheParameter)
{
    // Rows left under the same keys are removed first, so the inserts below start clean and the
    // patient holds exactly the one card created here.
    admin().exec("delete from IC_YHXX00 where BRID00 = 96100");
    admin().exec("delete from IC_KLDM00 where KLDH00 = 'SLE4442'");
    admin().exec("insert into IC_KLDM00 (KLDH00, KLLB00, KHQZBH, KLWBMC, SYBZ00) values ('SLE4442', '0', '', '院内IC卡', 1)");
    admin().exec("insert into IC_YHXX00 (ICKH00, ICKNBH, KMH000, KLDH00, BRID00, ZT0000) values ('1100001096100', "
                 "'9100001096100', 'F96100', 'SLE4442', 96100, '1')");
    admin().exec("delete from XT_XTCS00 where NAME00 = 'YS_XMZXSFDK'");
    SysParameter = std::make_unique<Tparameter>(db, "8");
    LoadCachedSettings(SysParameter.get());
    EXPECT_TRUE(OwnExecCardPresented(db, context()));
    EXPECT_TRUE(texts().isEmpty()) << "no parameter: no card asked for";

    admin().exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00) values ('YS_XMZXSFDK', 'Y', '999')");
    // After a change in the parameter table, the parameters are built anew and the cached settings
    // loaded again; otherwise the check could still go by the values read before the insert.
    SysParameter = std::make_unique<Tparameter>(db, "8");
    LoadCachedSettings(SysParameter.get());
    OwnExecContext magnetic = context();
    magnetic.visit.cardRead = CardSource::Magnetic;
    EXPECT_TRUE(OwnExecCardPresented(db, magnetic));
    EXPECT_TRUE(texts().isEmpty()) << "a visit opened from a magnetic card needs no card";

    frame.visit.CardRead = CardSource::None;
    own("0000006501", 96001, "2", 5);
    page->ShowPage();
    closedGrid()->setCurrentIndex(closedGrid()->model()->index(0, 0));
    page->MYwzxClick();
    const QStringList shown = texts();
    ASSERT_FALSE(shown.isEmpty());
    // The card is demanded before the execution question, so that question must be absent from the
    // boxes and the request stays in state "2".
    EXPECT_EQ(shown.last(), "无卡不能执行！");
    EXPECT_FALSE(shown.contains("是否执行项目:静脉注射?"));
    EXPECT_EQ(state("0000006501"), "2");

    admin().exec("delete from XT_XTCS00 where NAME00 = 'YS_XMZXSFDK'");
    admin().exec("delete from IC_YHXX00 where BRID00 = 96100");
    admin().exec("delete from IC_KLDM00 where KLDH00 = 'SLE4442'");
}

}  // namespace otheritemspagetest

