// The summary sheet 汇 总(&7) offscreen: the visit's prescriptions and requests with their
// totals and the registration fee, the lines of the row chosen, the amount a card patient
// still has to pay in, and the deletion of a prescription from the list (refused for
// another doctor's and for a charged one, all its rows in one unit of work, every row kept
// when a step in the middle fails).
#include "EncounterWindowFixture.h"
#include "common/PageTag.h"
#include "EncounterWindowParts.h"
#include "SaveFixture.h"
#include "encounter/EncounterWindows.h"
#include "prescription/PrescriptionPageSet.h"
#include "encounter/SummaryPage.h"
#include "encounter/VisitSummary.h"
#include "common/WsParams.h"
#include "support/FindWidget.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

namespace {

using C = EncounterCommand;

// Seeds three prescriptions and two requests for one registration, opens the encounter window on
// that visit and drives the summary sheet with mouse clicks. SetUp writes the rows, a test adjusts
// parameters or amounts, open() builds the window and shows the sheet, and the helpers then click
// rows or read grids and totals back as plain strings. Database checks go through journal, so they
// look at the stored rows and not at what the page displays.
class VisitSummaryTest : public EncounterWindowFixture {
protected:
    void SetUp() override
    {
        EncounterWindowFixture::SetUp();
        // Rows left behind by an interrupted run would collide with the fixed numbers inserted
        // below, so they are deleted first. The deletes match nothing on a fresh database, which
        // is no error.
        cleanRows();
        InsertSaveVisitRows(journal);
        auto x = [this](const char* sql) { journal.exec(QString::fromUtf8(sql)); };
        // Fixes the fee at 5 so that the grand totals can be worked out: 91.7 + 34 + 5 = 130.7
        // with the full set of rows.
        x("update SF_BRXXB0 set GHJE00 = 5 where GHID00 = 7400001");
        // 7400801 the doctor's own uncharged western prescription with a derived request,
        // 7400802 another doctor's herbal one, 7400803 a charged one; one lab request.
        x("insert into YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, YSGZH0, YSXM00, GHKS00, YPDLBH, ZYTS00, "
          "CFZT00, CFZJE0, SRRQ00, SRSJ00) values "
          "('7400801', 401, 7400001, '740001', 7400001, 1001, '张明', 101, '0', 1, '0', 71.2, '20240315', '09:00:00'), "
          "('7400802', 401, 7400001, '740001', 7400001, 1002, '李华', 101, '2', 3, '0', 12.5, '20240315', '09:10:00'), "
          "('7400803', 401, 7400001, '740001', 7400001, 1001, '张明', 101, '0', 1, '1', 8, '20240315', '09:20:00')");
        // Two lines for 7400801 and none for the other two prescriptions. CFID00 7400811 and
        // 7400812 are used again in YS_CFMX00 below, so the two tables hold the same lines.
        x("insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00) values (7400811, '7400801', 7101), (7400812, '7400801', 7102)");
        // These headers carry no amount: the sums the sheet shows can come only from CFZJE0 in
        // YF_MZCF00. A prescription needs its row in both tables for the deletion counts of
        // rowsOf801() to hold.
        x("insert into YS_CFXXB0 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, YSGZH0, YPDLBH) values "
          "('7400801', 401, 7400001, '740001', 7400001, 1001, '0'), "
          "('7400802', 401, 7400001, '740001', 7400001, 1002, '2'), "
          "('7400803', 401, 7400001, '740001', 7400001, 1001, '0')");
        // The drug names, sizes, quantities and 饭后 exist only in these rows, so the texts expected
        // in the detail grid stem from here. The second line has a null YYZF00 and must show as an
        // empty cell.
        x("insert into YS_CFMX00 (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, YFID00, ZB0000, YPZSL0, CFDW00, YYZF00) values "
          "(7400811, '7400801', 7101, '阿莫西林胶囊', '0.25g*24粒', '1', '1', 30, '粒', '饭后'), "
          "(7400812, '7400801', 7102, '布洛芬缓释胶囊', '0.3g*20粒', '1', '1', 15, '粒', null)");
        // YZCFID ties 7400822 to prescription 7400801, which is why it goes when that prescription
        // is deleted. 7400821 has no such tie and stays. Their ZJE000 of 30 and 4 make the request
        // total of 34.
        x("insert into YJ_YW0000 (YJDJH0, ZYGHID, ZYHGHH, BRID00, MZZYBZ, ZLXMJC, SL0000, ZJE000, XMZT00, KDYS00, "
          "YZCFID, BBID00) values "
          "('7400821', 7400001, '740001', 7400001, '0', '血常规', 1, 30, '0', 1001, null, '1'), "
          "('7400822', 7400001, '740001', 7400001, '0', '皮试', 1, 4, '0', 1001, '7400801', null)");
        // Only 7400822 gets a detail item, so the test can compare it with 7400821, where the
        // sheet has to fall back to the request's own ZLXMJC and SL0000.
        x("insert into YJ_YWMX00 (YJDJH0, ZLXMID, XMMC00, SL0000) values ('7400822', 1, '青霉素皮试', 1)");
    }
    // The base goes first, then this class's rows, then the visit rows they refer to, the reverse
    // of how SetUp inserted them. journal is still used after the base TearDown, so that call must
    // leave the session open.
    void TearDown() override
    {
        EncounterWindowFixture::TearDown();
        cleanRows();
        CleanSaveVisitRows(journal);
    }
    // Deletes by fixed number, so other rows of these tables stay. Detail tables come before their
    // header tables, and the visit's own row in SF_BRXXB0 is not touched, which lets a test empty
    // the sheet and keep the fee.
    void cleanRows()
    {
        for (const char* sql : {"delete from YJ_YWMX00 where YJDJH0 in ('7400821', '7400822')",
                                "delete from YJ_YW0000 where YJDJH0 in ('7400821', '7400822')",
                                "delete from YF_MZCFMX where CFLSH0 in ('7400801', '7400802', '7400803')",
                                "delete from YF_MZCF00 where CFLSH0 in ('7400801', '7400802', '7400803')",
                                "delete from YS_CFMX00 where CFLSH0 in ('7400801', '7400802', '7400803')",
                                "delete from YS_CFXXB0 where CFLSH0 in ('7400801', '7400802', '7400803')"})
            journal.exec(QString::fromLatin1(sql));
    }

    // Builds the window, puts doctor, registration and patient straight into its state, and only
    // then clicks the tab, because the sheet fills itself from that state when it is shown.
    // Parameters a test depends on are set before this call. What open() sets itself, such as
    // CardKind '0', has to be changed after it.
    void open(qint64 ghid = SaveGhid)
    {
        openWindow({}, false);
        AddPrescriptionPages(*window);
        AddSummaryPage(*window);
        EncounterWindowState& st = window->State();
        // Equals YSGZH0 of 7400801 and 7400803, which makes those two the doctor's own; 7400802
        // belongs to 1002.
        st.FDoctorId = QStringLiteral("1001");
        st.FDeptId = QStringLiteral("101");
        window->show();
        visit().CurGhxx.GHH000 = QString::fromLatin1(SaveGhh);
        visit().CurGhxx.GHID00 = DbId(ghid);
        window->Visit().CurGhxx.CardKind = '0';
        visit().CurGhxx.FeeCollected = true;
        visit().CurBrxx.BRID00 = DbId(SavePatient);
        visit().CurBrxx.BRXM00 = QStringLiteral("王小明");
        summary = dynamic_cast<VisitSummaryPage*>(PartsOf(window).Pages().Page(PageTag::Summary));
        ASSERT_NE(summary, nullptr);
        // The doctor clicks the sheet's tab.
        QTabBar* bar = Find<QTabWidget>(window, "PgConCF")->tabBar();
        // The tab is found by the page's index and not by a fixed position, so adding or moving
        // pages does not break the click. The window must already be shown for the tab to have a
        // usable rectangle.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(Find<QTabWidget>(window, "PgConCF")->indexOf(summary)).center());
        QCoreApplication::processEvents();
        ASSERT_EQ(PartsOf(window).Pages().ActiveTag(), PageTag::Summary);
    }
    // Prescription sum, request sum and grand total, as in "91.7/34/130.7". Three blank fields
    // give "//", which keeps "nothing shown" apart from "0/0/0".
    std::string totals()
    {
        return s(Find<QLineEdit>(summary, "EditCFJE")->text() + u'/' + Find<QLineEdit>(summary, "EditXMJE")->text() + u'/' + Find<QLineEdit>(summary, "EditZJE")->text());
    }
    // A cell without an item counts as an empty string and still takes its place, so two rows with
    // text only in the first give "饭后 " with a trailing space.
    std::string column(QTableWidget* grid, int col)
    {
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r)
            out << (grid->item(r, col) ? grid->item(r, col)->text() : QString());
        return s(out.join(u' '));
    }
    // visualRect() is in viewport coordinates, so the click goes to the viewport and not to the
    // table itself. Call it with a listed row; the events are processed so that the detail grids
    // have followed before the caller reads them.
    void chooseRow(int row)
    {
        QTableWidget* g = Find<QTableWidget>(summary, "DBGridEhCfzl");
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(row, 0)).center());
        QCoreApplication::processEvents();
    }
    // A click on a disabled button would do nothing and look like a silent refusal, hence the
    // check first. Any answer to a question must be queued in boxes beforehand, since the question
    // comes up during the click.
    void pressDelete()
    {
        QAbstractButton* b = window->Button(C::TBtnDel);
        ASSERT_TRUE(b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // Looks the number up in column 0 at the time of the call, so it stays right after a deletion
    // has moved the rows. Gives -1 when the number is not listed.
    int rowOf(const char* number)
    {
        for (int r = 0; r < Find<QTableWidget>(summary, "DBGridEhCfzl")->rowCount(); ++r)
            if (Find<QTableWidget>(summary, "DBGridEhCfzl")->item(r, 0)->text() == QString::fromLatin1(number))
                return r;
        return -1;
    }
    // The first value as trimmed text, so padding of fixed-width columns does not matter in
    // comparisons; a null reads as an empty string.
    QString one(const QString& sql) { return journal.scalar(sql).toString().trimmed(); }
    // Counts in fixed order: YF_MZCFMX, YF_MZCF00, YS_CFMX00, YS_CFXXB0, then request 7400822 and
    // its detail item. Untouched this is "2,1,2,1,1,1"; fully deleted it is six zeros.
    std::string rowsOf801()
    {
        QStringList counts;
        for (const char* t : {"YF_MZCFMX", "YF_MZCF00", "YS_CFMX00", "YS_CFXXB0"})
            counts << one(QStringLiteral("select count(*) from %1 where CFLSH0 = '7400801'").arg(QString::fromLatin1(t)));
        counts << one(QStringLiteral("select count(*) from YJ_YW0000 where YJDJH0 = '7400822'"));
        counts << one(QStringLiteral("select count(*) from YJ_YWMX00 where YJDJH0 = '7400822'"));
        return s(counts.join(u','));
    }

    DbSession& journal = module.Journal;
    // Not owned here. Null until open() has found the page, so the helpers that read the sheet
    // need open() first.
    VisitSummaryPage* summary = nullptr;
};

TEST_F(VisitSummaryTest, TheVisitsDocumentsAreTotalledWithTheRegistrationFeeAndTheChosenRowShowsItsLines)
{
    open();
    EXPECT_EQ(s(window->SheetCaption(PageTag::Summary)), "汇 总(&7)");
    // Prescriptions first (by class and number), then the requests.
    EXPECT_EQ(column(Find<QTableWidget>(summary, "DBGridEhCfzl"), 0), "7400801 7400803 7400802 7400821 7400822");
    EXPECT_EQ(column(Find<QTableWidget>(summary, "DBGridEhCfzl"), 2), "西药处方 西药处方 中药处方 血常规 皮试");
    // The column changes its meaning with the row: the herbal prescription shows its ZYTS00 of 3
    // with 剂, and the requests show their quantity with two decimals.
    EXPECT_EQ(column(Find<QTableWidget>(summary, "DBGridEhCfzl"), 3), "1 1 3剂 1.00 1.00");
    EXPECT_EQ(totals(), "91.7/34/130.7") << "71.2+8+12.5, 30+4, with the fee of 5";

    // The first row's drugs under the list.
    EXPECT_EQ(Find<QTabWidget>(summary, "PgDetail")->currentWidget(), Find<QWidget>(summary, "TsCfmx"));
    EXPECT_EQ(column(Find<QTableWidget>(summary, "DBGridEhCfmx"), 1), "阿莫西林胶囊[0.25g*24粒] 布洛芬缓释胶囊[0.3g*20粒]");
    // 口服 is in none of the inserted line rows, which hold just codes there, so the sheet has to
    // resolve it.
    EXPECT_EQ(column(Find<QTableWidget>(summary, "DBGridEhCfmx"), 2), "口服 口服");
    EXPECT_EQ(column(Find<QTableWidget>(summary, "DBGridEhCfmx"), 3), "30粒 15粒");
    EXPECT_EQ(column(Find<QTableWidget>(summary, "DBGridEhCfmx"), 5), "饭后 ");

    // A request: its detail items; one without detail items: its own item.
    chooseRow(rowOf("7400822"));
    EXPECT_EQ(Find<QTabWidget>(summary, "PgDetail")->currentWidget(), Find<QWidget>(summary, "TsZlmx"));
    EXPECT_EQ(column(Find<QTableWidget>(summary, "DBGridEhZlmx"), 0), "青霉素皮试");
    chooseRow(rowOf("7400821"));
    EXPECT_EQ(column(Find<QTableWidget>(summary, "DBGridEhZlmx"), 0) + '/' + column(Find<QTableWidget>(summary, "DBGridEhZlmx"), 1), "血常规/1");
    chooseRow(rowOf("7400802"));
    EXPECT_EQ(Find<QTabWidget>(summary, "PgDetail")->currentWidget(), Find<QWidget>(summary, "TsCfmx"));
    // 7400802 has no rows in YS_CFMX00. The empty grid shows that the lines of the prescription
    // chosen earlier do not linger, and the tab check before it that the detail side switches back
    // from the request items.
    EXPECT_EQ(Find<QTableWidget>(summary, "DBGridEhCfmx")->rowCount(), 0);
}

TEST_F(VisitSummaryTest, AVisitWithoutDocumentsShowsTheFeeAndNoVisitShowsNothing)
{
    journal.exec(QStringLiteral("update SF_BRXXB0 set GHJE00 = 12.5 where GHID00 = 7400001"));
    cleanRows();
    open();
    EXPECT_EQ(Find<QTableWidget>(summary, "DBGridEhCfzl")->rowCount(), 0);
    EXPECT_EQ(totals(), "0/0/12.5");

    // GHID00 stays set, so it is the missing registration number alone that blanks the sheet.
    // Changing the state refreshes nothing by itself; the show handler has to run again.
    visit().CurGhxx.GHH000.clear();
    summary->tsJZHZShow();
    EXPECT_EQ(totals(), "//");

    // A cash registration ("0", "-1", empty) has no fee to add; a registration row has its own.
    struct Case {
        const char* id;
        const char* fee;
    };
    // The padded id finds the same registration as the bare one, giving the 12.5 set above. "x" is
    // no number and yields 0 like the cash ids, without an error.
    for (const Case& c : {Case{"0", "0"}, Case{"-1", "0"}, Case{"", "0"}, Case{" 7400001 ", "12.5"}, Case{"x", "0"}})
        EXPECT_EQ(s(VisitSummary::AmountText(VisitSummary::GetRegistrationFee(db, QString::fromLatin1(c.id)))), c.fee)
            << c.id;
}

TEST_F(VisitSummaryTest, ACardPatientShortOfMoneySeesWhatToPayIn)
{
    WsParams.MZYS_CFLR_TSBJJE = true;
    open();
    window->Visit().CurGhxx.CardKind = '1';
    visit().CurBrxx.KYJE00 = Money::fromYuan(50);
    visit().State.FVisitUnpaid = Money::parseOr0(QStringLiteral("83.2"));
    summary->tsJZHZShow();
    EXPECT_FALSE(Find<QLineEdit>(summary, "Editbjje")->isHidden());
    EXPECT_FALSE(Find<QLabel>(summary, "Label4")->isHidden());
    // 83.2 unpaid less 50 on the card leaves 33.2 to pay in.
    EXPECT_EQ(s(Find<QLineEdit>(summary, "Editbjje")->text()), "33.2");

    visit().State.FDetailMaintenanceActive = true;
    summary->tsJZHZShow();
    EXPECT_EQ(s(Find<QLineEdit>(summary, "Editbjje")->text()), "0") << "while the request details are maintained";
    visit().State.FDetailMaintenanceActive = false;

    // A patient named without a card leaves the pair as it was.
    window->Visit().CurGhxx.CardKind = '0';
    // 500 covers the 83.2 and would hide the pair for a card patient. It stays visible because
    // CardKind '0' skips the whole step, as the same amounts with '1' show below.
    visit().CurBrxx.KYJE00 = Money::fromYuan(500);
    summary->tsJZHZShow();
    EXPECT_FALSE(Find<QLineEdit>(summary, "Editbjje")->isHidden());

    // Enough money: hidden.
    window->Visit().CurGhxx.CardKind = '1';
    summary->tsJZHZShow();
    EXPECT_TRUE(Find<QLineEdit>(summary, "Editbjje")->isHidden());
    EXPECT_TRUE(Find<QLabel>(summary, "Label4")->isHidden());
}

TEST_F(VisitSummaryTest, DeletingAPrescriptionFromTheSummary)
{
    open();
    // Another doctor's.
    chooseRow(rowOf("7400802"));
    pressDelete();
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("为该病人接诊或会诊时,无权删除非本医师处方!"));
    // A charged one.
    chooseRow(rowOf("7400803"));
    pressDelete();
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("对不起！该处方已发药或已收费，你无法进行删除操作！"));
    // A request row is not deleted here, and nothing is asked.
    chooseRow(rowOf("7400821"));
    pressDelete();
    // Neither a refusal nor a question may appear for a request row.
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(one(QStringLiteral("select count(*) from YJ_YW0000 where YJDJH0 = '7400821'")), "1");

    // The own uncharged one: No keeps it (and No is the default).
    chooseRow(rowOf("7400801"));
    boxes.answer(IMessageBoxes::No);
    pressDelete();
    auto asked = boxes.take();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(s(asked[0].text), "删除当前处方，真的吗?");
    EXPECT_EQ(asked[0].defaultAnswer, IMessageBoxes::No);
    EXPECT_EQ(rowsOf801(), "2,1,2,1,1,1");

    // Yes: every row of it and its uncharged derived request, the list and totals again.
    journal.exec(QStringLiteral("update YJ_YW0000 set ZLDCCF = '7400801' where YJDJH0 = '7400821'"));
    boxes.answer(IMessageBoxes::Yes);
    pressDelete();
    boxes.take();
    EXPECT_EQ(rowsOf801(), "0,0,0,0,0,0");
    EXPECT_EQ(one(QStringLiteral("select coalesce(ZLDCCF, '') from YJ_YW0000 where YJDJH0 = '7400821'")), "");
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(column(Find<QTableWidget>(summary, "DBGridEhCfzl"), 0), "7400803 7400802 7400821");
    // What is left is 8 + 12.5 = 20.5 and 30, and with the fee of 5 that makes 55.5.
    EXPECT_EQ(totals(), "20.5/30/55.5");
}

// "打印处方" of the list's popup: only on the doctor's own western prescription, and only
// where the desk prints prescriptions ("7") (what it prints: PrescriptionPrintTest).
TEST_F(VisitSummaryTest, ThePopupPrintsTheDoctorsOwnWesternPrescription)
{
    open();
    QAction* print = Find<QMenu>(summary, "PMenuYj")->findChild<QAction*>(QStringLiteral("MYdycf"));
    ASSERT_NE(print, nullptr);
    auto offered = [&](const char* number) {
        chooseRow(rowOf(number));
        QTableWidget* g = Find<QTableWidget>(summary, "DBGridEhCfzl");
        // The signal is emitted directly, so the handler has set the action's visibility by the
        // next line. The menu is closed again so that it does not catch the next row click;
        // isVisible() reads the action's own property and still holds then.
        emit g->customContextMenuRequested(g->visualRect(g->model()->index(rowOf(number), 0)).center());
        Find<QMenu>(summary, "PMenuYj")->close();
        return print->isVisible();
    };
    WsParams.YS_MZCFSFTD = PrescriptionPrinting::AtOnce;
    EXPECT_TRUE(offered("7400801"));
    EXPECT_FALSE(offered("7400802")) << "another doctor's herbal prescription";
    EXPECT_FALSE(offered("7400821")) << "a request";
    // Changed while the window is open: the parameter is looked at each time the popup is
    // requested, not once at the start.
    WsParams.YS_MZCFSFTD = static_cast<PrescriptionPrinting>('1');
    EXPECT_FALSE(offered("7400801")) << "the desk does not print prescriptions";
}

TEST_F(VisitSummaryTest, AFailureInTheMiddleOfTheDeletionLeavesEveryRowInPlace)
{
    open();
    TestSession admin(QStringLiteral("summary_delete_admin"), true);
    admin.exec("CREATE FUNCTION test_refuse_summary_delete() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
               "RAISE EXCEPTION '处方被锁定'; END $$");
    // The trigger fires on the prescription header in YS_CFXXB0, a step that comes after other
    // rows are already deleted, so passing requires a real rollback.
    admin.exec("CREATE TRIGGER test_refuse_summary_delete BEFORE DELETE ON YS_CFXXB0 FOR EACH ROW "
               "EXECUTE FUNCTION test_refuse_summary_delete()");
    chooseRow(rowOf("7400801"));
    boxes.answer(IMessageBoxes::Yes);
    pressDelete();
    // Dropped before the checks, since a failed ASSERT would leave the test with the trigger still
    // in place. The trigger goes before the function it depends on. DROP TRIGGER needs an
    // exclusive table lock and would wait if the deletion had left its transaction open.
    admin.exec("DROP TRIGGER test_refuse_summary_delete ON YS_CFXXB0");
    admin.exec("DROP FUNCTION test_refuse_summary_delete()");
    const auto shown = boxes.take();
    // The first box is the question answered with Yes, the second the error.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(s(shown[1].text), "处方删除出错！");
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(rowsOf801(), "2,1,2,1,1,1") << "the lines and the pharmacy copy went before the header refused";
    EXPECT_EQ(rowOf("7400801"), 0) << "still listed";
}

}  // namespace
