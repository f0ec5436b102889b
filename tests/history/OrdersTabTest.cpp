// The orders tab of the one-patient history: 引用(&I), by which the doctor ticks earlier
// orders and copies them into the visit the encounter window has open, and the report
// actions of its popup; and the result query windows over the same requests. Each test
// adds a patient of its own (陈五, an earlier visit with a prescription and a request, and
// today's visit waiting for the doctor) and takes every row of him away again.
#include "HistoryWindowFixture.h"
#include "login/ProgramSettings.h"
#include "support/FindWidget.h"
#include "core_ui/OutsideLinks.h"
#include "core_ui/ModalDialogs.h"
#include "core_ui/WindowRegistry.h"
#include "common/WsParams.h"
#include "widgets/InputControls.h"
#include "history/ResultQueryWindows.h"
#include "history/HistoryOptometryTab.h"
#include "history/HistoryOrdersTab.h"
#include "widgets/ResultWindows.h"
#include "widgets/GridFilter.h"
#include "requests/LisFakeFolder.h"
#include "login/Session.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScopeGuard>

#include <QMdiArea>
#include <QStyle>
#include <QStyleOptionViewItem>

using namespace historytest;

namespace {

// Keys of the rows this file adds for itself. The SQL below repeats some of them as text, for
// example '0000710005' for the patient and '730001' for the earlier visit, so a changed constant
// needs its literals changed too. Clean-up deletes by these values, which is why no other fixture
// row may use them.
constexpr qint64 Chen = 710005;
constexpr qint64 EarlierVisit = 730001;
constexpr qint64 TodaysVisit = 730002;
// The pharmacy both stock rows and both copies of the earlier prescription belong to. TearDown
// deletes all stock of this number, so it must stay a pharmacy of these tests alone.
constexpr int Pharmacy = 7310;

// Gives one patient two visits, an earlier one with orders and today's still waiting, and opens
// the history window over them. The rows are written and checked through admin(), while the
// windows work on db, so a check through admin() sees only what the window has committed. The
// other fixtures of this file derive from it and add their rows after its SetUp and remove them
// before its TearDown.
class ImportTest : public HistoryWindowTest {
protected:
    // Heads go in before their details, and the visits before the orders that name them. The base
    // SetUp runs first, and a derived fixture must call this one before it updates or reports on
    // the request made here.
    void SetUp() override
    {
        HistoryWindowTest::SetUp();
        DbSession& a = admin();
        // Five days back is a distance several tests lean on: it lies inside the query window's
        // seven days and the result window's thirty, but outside a start date three days back and
        // a reversal limit of three days.
        const QString before = ymd(-5, a);
        // FBBH00 '1' makes the patient one who is not insured: the special disease test relies on
        // getting no dialog with it, and then changes it to '3' to get one.
        a.exec({"INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00) VALUES "
               "(?, '0000710005', '陈五', '男', '19750505', '1')",
               {Chen}});
        // The earlier visit has THBZ00 '2', a time seen and doctor 7002; today's has '1', no time
        // seen and doctor 7001. An import has to turn that '1' into '2', which visitState() reads,
        // and the different doctors show whether a copied order takes today's doctor or keeps the
        // old one.
        a.exec({"INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, LBBH00, THBZ00, GHRQ00, GHSJ00, GHLB00, GHLBMC, GHKS00, "
               "JZKS00, JZYS00, JZYSXM, JZRQ00, JZSJ00, XM0000, XB0000, CSRQ00, SFCZ00) VALUES "
               "(?, '730001', ?, '0', '2', ?, '08:00:00', 1, '普通门诊', 701, 701, 7002, '李二', ?, '08:30:00', '陈五', "
               "'男', '19750505', '0'), "
               "(?, '730002', ?, '0', '1', ?, '08:00:00', 1, '普通门诊', 701, 701, 7001, '张一', NULL, NULL, '陈五', "
               "'男', '19750505', '0')",
               {EarlierVisit, Chen, before, before, TodaysVisit, Chen, today()}});
        // Two drugs: 7301 still kept by the pharmacy, its price now 1 a tablet (24 a box of
        // 24), its dose unit now half of the one the old line was written in; 7302 stopped.
        a.exec("INSERT INTO BM_YD0000 (YPNM00, YPMC00, YPGG00, JLDW00, MZKFDW, NSBL00, K2J000, M2J000, F2J000, LSJ000) "
               "VALUES (7301, '卡托普利片', '25mg*24片', 'mg', '片', 1, 24, 1, 0.5, 24), "
               "(7302, '停用药片', '10mg', 'mg', NULL, 1, 10, 1, 1, 10)");
        // Both drugs have 100 in stock, so quantity decides nothing: 7302 is out by its ZTBZ00 '1'
        // alone. Other tests turn these flags round, setting ZTBZ00 to '0' to bring 7302 in, or
        // PDXH00 to '0' to keep 7301 out.
        a.exec({"INSERT INTO YF_YPKCXX (YFBMBH, YPNM00, SJKCSL, PDXH00, ZTBZ00) VALUES (?, 7301, 100, '1', '0'), "
               "(?, 7302, 100, '1', '1')",
               {Pharmacy, Pharmacy}});
        // The doctor's lines hold the ids of usage and frequency, the pharmacy's lines their
        // names. The odd endings of these names make sure that a name found in the pharmacy copy
        // was looked up from these two rows.
        a.exec("INSERT INTO BM_YPYF00 (YFID00, YPYFMC, PYSM00, WBSM00) VALUES ('731', '口服七三', 'KF', 'KF')");
        a.exec("INSERT INTO BM_PC0000 (PCID00, PCMC00) VALUES ('731BID', '每日两次七三')");
        // The total agrees with the lines that follow: 6 tablets at 0.8 are 4.8, 10 at 0.3 are
        // 3.0, together 7.8. The reversal test expects the same amount back with its sign turned,
        // so the prices below can't change without this figure.
        a.exec({"INSERT INTO YS_CFXXB0 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, YSGZH0, SSKS00, GHKS00, "
               "YPDLBH, CFZT00, CZY000, SRRQ00, SRSJ00, CFZJE0) VALUES "
               "('0000000000730001', ?, ?, '730001', ?, '陈五', '男', 7002, 701, 701, '0', '1', 7002, ?, '08:40:00', 7.8)",
               {Pharmacy, EarlierVisit, Chen, before}});
        // The prices are the old ones, 0.8 and 0.3, on purpose different from what the drug rows
        // give today, 24/24 = 1 for drug 7301. A copy that carried the old price along would total
        // 4.80 for that line instead of 6.00.
        a.exec("INSERT INTO YS_CFMX00 (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, YFID00, PCID00, CSL000, JLDW00, "
               "YPZSL0, CFDW00, F2J000, ZB0000) VALUES "
               "(7300011, '0000000000730001', 7301, '卡托普利片', '25mg*24片', 0.8, '731', '731BID', 2, 'mg', 6, '片', 1, "
               "'1'), "
               "(7300012, '0000000000730001', 7302, '停用药片', '10mg', 0.3, '731', '731BID', 1, 'mg', 10, '片', 1, '2')");
        // The pharmacy's copy bears the same number as the doctor's, which is how the two are
        // joined. CFZT00 '1' makes the prescription a charged one, so it can be reversed but not
        // voided until a test sets this state to '0'.
        a.exec({"INSERT INTO YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, CSRQ00, YSGZH0, YSXM00, "
               "SSKS00, GHKS00, YPDLBH, CFZT00, SRRQ00, CFZJE0) VALUES "
               "('0000000000730001', ?, ?, '730001', ?, '陈五', '男', '19750505', 7002, '李二', 701, 701, '0', '1', ?, "
               "7.8)",
               {Pharmacy, EarlierVisit, Chen, before}});
        // The pharmacy's lines share CFID00 with the doctor's lines. There are two of them, and
        // the reversal test expects two lines again in the reversing prescription.
        a.exec("INSERT INTO YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, LSDJ00, YPYFMC, CSL000, YPZSL0, CFDW00) "
               "VALUES (7300011, '0000000000730001', 7301, '卡托普利片', '25mg*24片', 0.8, '口服七三', 2, 6, '片'), "
               "(7300012, '0000000000730001', 7302, '停用药片', '10mg', 0.3, '口服七三', 1, 10, '片')");
        // A treatment request with one detail, whose item is charged 25.
        a.exec("INSERT INTO BM_ZLZD00 (ZLXMID, ZLXMJC, ZLXMMC, LBBH00) VALUES (7320, '心电图七三', '心电图七三', '3')");
        // The charge of 25 hangs on the item through the link row that follows. Item 7320 is named
        // both by the request and by its one detail, so a newly priced copy finds the link twice
        // and comes to 50, although the old request below says 25.
        a.exec("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, SFJE00) VALUES (7321, '心电图费七三', 25)");
        a.exec("INSERT INTO XT_ZLSFGX (ZLXMID, SFXMID, SL0000, SFCS00, MZZYBZ) VALUES (7320, 7321, 1, 1, '2')");
        // XMZT00 '2' is a charged request. BBID00 is left out, so it counts as an examination; the
        // laboratory tests fill it with '01' to make the same row a lab request.
        a.exec({"INSERT INTO YJ_YW0000 (YJDJH0, BRID00, ZYGHID, ZYHGHH, MZZYBZ, ZLXMID, ZLXMJC, SL0000, YJKSBH, KDYS00, "
               "KDYSXM, KDKSBH, KDRQ00, KDSJ00, XMZT00, ZJE000, BWMC00, ZDMC00) VALUES "
               "('0000730001', ?, ?, '730001', '0', 7320, '心电图七三', 1, 701, 7002, '李二', 701, ?, '08:45:00', '2', 25, "
               "'胸部', '高血压')",
               {Chen, EarlierVisit, before}});
        // The detail carries the item of its head, 7320, and so brings the second charge of 25 in
        // the copy's price. Its text and remark are compared after the import.
        a.exec("INSERT INTO YJ_YWMX00 (ID0000, YJDJH0, ZLXMID, XMMC00, BZ0000) VALUES "
               "(7300001, '0000730001', 7320, '十二导联', '静息')");

        // The encounter window's visit: 陈五 registered today.
        encounter.CurGhxx.GHID00 = DbId(TodaysVisit);
        // The visit number is the text the copied prescription must bear in GHH000, next to the
        // key set above.
        encounter.CurGhxx.GHH000 = QStringLiteral("730002");
        encounter.CurGhxx.GHLBMC = u("普通门诊");
        // The import is refused with a message of its own when this is false; the refusal test
        // switches it off after the window is open.
        encounter.CurGhxx.RegistrationValid = true;
        // The import compares this patient with the one the history was opened for. The window
        // asks for it through a function, so a later change here is seen by a window that is
        // already open.
        encounter.CurBrxx.BRID00 = DbId(Chen);
        encounter.CurBrxx.BRBLH0 = QStringLiteral("0000710005");
        encounter.State.EmpHomeDeptNo = QStringLiteral("701");
    }

    // Closes the windows of one case so the next can open fresh ones. Closing only posts the
    // deletion of a window, and outside an event loop nothing would carry it out, hence the
    // explicit delivery of the deferred deletes. A second call finds m_area null and merely clears
    // the registry, so tests may call it in a loop and TearDown once more.
    void closeArea()
    {
        if (m_area) {
            m_area->closeAllSubWindows();
            delete m_area;
            m_area = nullptr;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        ClearWindowRegistry();
    }

    // The windows go before the rows they show, and the base fixture is taken down last, since
    // admin() is needed until then. Orders are deleted by patient or visit and not by number,
    // because the imports create numbers no test knows beforehand.
    void TearDown() override
    {
        closeArea();
        DbSession& a = admin();
        // Only the failed pricing test creates this trigger. Dropping it here and not in the test
        // removes it even when an assertion ends that test early; left in place, it would make the
        // pricing in later tests fail.
        a.exec("DROP TRIGGER IF EXISTS import_test_fail ON YJ_YWJJ00");
        // The pricing rows and details find their requests through a subquery on the heads. The
        // heads must therefore go last, or the subquery would be empty and the rows below them
        // would stay.
        a.exec({"DELETE FROM YJ_YWJJ00 WHERE YJDJH0 IN (SELECT YJDJH0 FROM YJ_YW0000 WHERE BRID00 = ?)", {Chen}});
        a.exec({"DELETE FROM YJ_YWMX00 WHERE YJDJH0 IN (SELECT YJDJH0 FROM YJ_YW0000 WHERE BRID00 = ?)", {Chen}});
        a.exec({"DELETE FROM YJ_YW0000 WHERE BRID00 = ?", {Chen}});
        // Same order for both copies of a prescription: lines first, by way of the heads, then the
        // heads. This takes the reversing prescriptions as well, as they carry the same patient.
        a.exec({"DELETE FROM YF_MZCFMX WHERE CFLSH0 IN (SELECT CFLSH0 FROM YF_MZCF00 WHERE BRID00 = ?)", {Chen}});
        a.exec({"DELETE FROM YF_MZCF00 WHERE BRID00 = ?", {Chen}});
        a.exec({"DELETE FROM YS_CFMX00 WHERE CFLSH0 IN (SELECT CFLSH0 FROM YS_CFXXB0 WHERE BRID00 = ?)", {Chen}});
        a.exec({"DELETE FROM YS_CFXXB0 WHERE BRID00 = ?", {Chen}});
        // Diagnoses are removed by visit. They come both from the herbal test's own insert on the
        // earlier visit and from the import, which copies one to today's visit.
        a.exec({"DELETE FROM YS_BRZDXX WHERE GHID00 IN (?, ?)", {EarlierVisit, TodaysVisit}});
        a.exec({"DELETE FROM YS_YGCFB0 WHERE BRID00 = ?", {Chen}});
        a.exec({"DELETE FROM SF_BRXXB0 WHERE BRID00 = ?", {Chen}});
        a.exec({"DELETE FROM BM_BRXXB0 WHERE BRID00 = ?", {Chen}});
        a.exec("DELETE FROM XT_ZLSFGX WHERE ZLXMID = 7320");
        a.exec("DELETE FROM BM_YYSFXM WHERE SFXMID = 7321");
        a.exec("DELETE FROM BM_ZLZD00 WHERE ZLXMID = 7320");
        a.exec({"DELETE FROM YF_YPKCXX WHERE YFBMBH = ?", {Pharmacy}});
        a.exec("DELETE FROM BM_YD0000 WHERE YPNM00 IN (7301, 7302)");
        a.exec("DELETE FROM BM_YPYF00 WHERE YFID00 = '731'");
        a.exec("DELETE FROM BM_PC0000 WHERE PCID00 = '731BID'");
        HistoryWindowTest::TearDown();
    }

    // The history window as the encounter window's history button opens it.
    TfrmYS_Bscx_gr* openHistory(bool withEncounter = true)
    {
        // The registry is emptied before the classes are registered again, so each opening starts
        // from the same registrations whatever the case before it had registered.
        ClearWindowRegistry();
        RegisterHistoryWindows();
        m_area = new QMdiArea;
        m_area->resize(1100, 700);
        m_area->show();
        // In Qt a widget gets the keyboard focus only in the active window, and several tests put
        // the focus on a grid before they trigger an action of its popup.
        QApplication::setActiveWindow(m_area);
        // The function given to OpenMdiWindow hands the new window its encounter. The cast gives a
        // null pointer if the registered class is another one, which the callers check before they
        // go on.
        return qobject_cast<TfrmYS_Bscx_gr*>(
            OpenMdiWindow(m_area, QStringLiteral("frmYs_Bscx_gr"), [this, withEncounter](QWidget* window) {
                auto* history = dynamic_cast<IEncounterPatientWindow*>(window);
                // A function is handed over, not a value: the patient is read from the fixture
                // whenever the window asks. The refusal test depends on this when it moves the
                // encounter on to another patient behind an open history.
                history->SetEncounterPatient([this] { return encounter.CurBrxx.BRID00; });
                // Without this second function the window knows the patient but no open visit to
                // copy into. That is the state in which the import button does nothing and shows
                // no message.
                if (withEncounter)
                    history->SetEncounterVisit([this]() -> const VisitContext* { return &encounter; });
            }));
    }

    // The history on the earlier visit's orders tab.
    TfrmYS_Bscx_gr* openOnEarlierOrders(bool withEncounter = true)
    {
        // The path most tests share: open, step from today's visit in row 0 to the earlier one in
        // row 1, and turn to the orders tab. It uses EXPECT throughout because the fatal ASSERT
        // macros of GoogleTest can't be used in a function that returns a value.
        auto* w = openHistory(withEncounter);
        EXPECT_NE(w, nullptr);
        EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEhGH"), "GHH000"), (QStringList{"730002", "730001"}));
        EXPECT_FALSE(Find<QPushButton>(w, "BtnImport")->isEnabled()) << "引用 waits for the orders tab";
        // The list is newest first, so "previous" leads down to the earlier visit, the one that
        // has orders.
        click(Find<QPushButton>(w, "TBtnPrev"));
        // The import button becomes usable only with this tab in front; the two checks around the
        // switch hold it to that.
        Find<QTabWidget>(w, "PgConCF")->setCurrentWidget(Find<HistoryOrdersTab>(w, "tsJZHZ"));
        EXPECT_TRUE(Find<QPushButton>(w, "BtnImport")->isEnabled());
        return w;
    }

    // Ticks the order of a number as the doctor does: a click on the box of its row.
    static void tick(HistoryWindow* w, const QString& number)
    {
        // The grid is looked up inside the orders tab, because grids of the window's other parts
        // are found by their own names in the same way.
        TDBGridEh* g = Find<TDBGridEh>(Find<HistoryOrdersTab>(w, "tsJZHZ"), "DBGridEhCfzl");
        const int row = rowOf(g, "CFLSH0", number);
        // An ASSERT in a helper leaves only the helper: the test goes on after a missing row, but
        // is marked as failed.
        ASSERT_GE(row, 0) << number.toStdString();
        const QModelIndex i = g->model()->index(row, fieldColumn(g, "YYBZ00"));
        // The place of the check box is asked of the grid's style instead of being guessed, so the
        // click lands on the box whatever style runs the tests. The option must describe the cell
        // as it is painted, with its rectangle, before the style is asked.
        QStyleOptionViewItem opt;
        opt.initFrom(g->viewport());
        opt.rect = g->visualRect(i);
        // Without this feature the style treats the cell as one that has no box, and the rectangle
        // it returns would be no target for the click.
        opt.features |= QStyleOptionViewItem::HasCheckIndicator;
        opt.checkState = Qt::Unchecked;
        const QRect box = g->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, g);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
        // Proves that the click hit the box. Had it missed, the import would run with nothing
        // ticked, and a test expecting no orders could pass for the wrong reason.
        ASSERT_EQ(s(tickOf(g, row)), "Y") << "the click ticks the row";
    }
    // Finds a column by the field name the header keeps under UserRole, ignoring case, and returns
    // the model's column, not the place on screen. The result is -1 when the grid has no such
    // field, which the department test uses to show that the tick column is absent.
    static int fieldColumn(QTableView* grid, const char* field)
    {
        const QAbstractItemModel* m = grid->model();
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal, Qt::UserRole).toString().compare(QLatin1String(field),
                                                                                  Qt::CaseInsensitive) == 0)
                return c;
        return -1;
    }
    // The tick as the list's data holds it, "Y" or "N". In the unchanged list row 0 is the
    // prescription and row 1 the request.
    static QString tickOf(TDBGridEh* g, int row) { return GridRowValue(g, row, QStringLiteral("YYBZ00")).toString(); }

    // Read on the admin connection, so "2" means that the visit was marked seen and that the mark
    // was committed.
    QString visitState() { return admin().scalar({"SELECT THBZ00 FROM SF_BRXXB0 WHERE GHID00 = ?", {TodaysVisit}}).toString(); }
    // Adds the doctor's prescriptions and the requests of today's visit, which has none at the
    // start. The pharmacy's copies are not counted; a test that wants to know they are gone too
    // must look at YF_MZCF00 itself.
    int ordersOfToday()
    {
        return admin().scalar({"SELECT (SELECT count(*) FROM YS_CFXXB0 WHERE GHID00 = ?) + "
                              "(SELECT count(*) FROM YJ_YW0000 WHERE ZYGHID = ?)",
                              {TodaysVisit, TodaysVisit}})
            .toInt();
    }

    // The open window holds functions that refer to this object, so it has to outlive the window.
    // TearDown sees to that by closing the area before the fixture's members are destroyed.
    VisitContext encounter;

private:
    // Owned here between openHistory() and closeArea(), null otherwise.
    QMdiArea* m_area = nullptr;
};

// Follows one import through all the tables it writes: the doctor's copy, the pharmacy's copy, the
// new request with its detail and pricing rows, and the visit. The rows of today's visit are the
// ones looked for, as the new numbers are not known. The second drug shows that a line can be left
// out while its prescription is still copied.
TEST_F(ImportTest, TheTickedPrescriptionAndRequestBecomeOrdersOfTheOpenVisitAtTodaysPrices)
{
    auto* w = openOnEarlierOrders();
    TDBGridEh* g = Find<TDBGridEh>(Find<HistoryOrdersTab>(w, "tsJZHZ"), "DBGridEhCfzl");
    EXPECT_EQ(column(g, "CFLSH0"), (QStringList{"0000000000730001", "0000730001"}));
    EXPECT_EQ(s(titles(g).first()), " ");
    // The prescription's lines show under the list.
    EXPECT_EQ(column(Find<TDBGridEh>(Find<HistoryOrdersTab>(w, "tsJZHZ"), "DBGridEhCfmx"), "YPMCGG"),
              (QStringList{u("卡托普利片[25mg*24片]"), u("停用药片[10mg]")}));
    tick(w, QStringLiteral("0000000000730001"));
    tick(w, QStringLiteral("0000730001"));
    click(Find<QPushButton>(w, "BtnImport"));
    boxes.expectOne(IMessageBoxes::Information, u("历史处方、诊疗项目引用成功"));

    // From here on everything is read on the admin connection, so rows the window wrote but had
    // not committed would be missed and the checks would fail.
    DbSession& a = admin();
    // The doctor copy: today's doctor and departments, the stocked line only, its total at
    // today's price (6 tablets at 1); the dose brought into today's unit (2 mg of the old
    // factor 1 are 4 of today's 0.5), the unit the drug's outpatient unit.
    DbResult head = a.exec({"SELECT CFLSH0, YFBMBH, GHH000, YSGZH0, SSKS00, GHKS00, CFZT00, CFZJE0, CZY000 FROM YS_CFXXB0 "
                           "WHERE GHID00 = ?",
                           {TodaysVisit}});
    ASSERT_TRUE(head.next());
    const QString no = head.text("CFLSH0");
    // The number must be a new one: the old prescription and its copy stand side by side
    // afterwards.
    EXPECT_NE(s(no), "0000000000730001");
    EXPECT_EQ(head.value("YFBMBH").toInt(), Pharmacy);
    EXPECT_EQ(s(head.text("GHH000").trimmed()), "730002");
    EXPECT_EQ(head.value("YSGZH0").toInt(), DrZhang);
    EXPECT_EQ(head.value("CZY000").toInt(), DrZhang);
    EXPECT_EQ(head.value("SSKS00").toInt(), Cardio);
    EXPECT_EQ(s(head.text("CFZT00")), "0");
    // Only the kept line counts: 6 tablets at 24/24 = 1 make 6.00. With the stopped drug's 10
    // tablets at 10/10 = 1 it would have been 16.00.
    EXPECT_EQ(s(head.text("CFZJE0")), "6.00");
    EXPECT_FALSE(head.next()) << "one prescription";
    DbResult line = a.exec({"SELECT YPNM00, LSDJ00, CSL000, JLDW00, YPZSL0, YFID00, PCID00, ZB0000 FROM YS_CFMX00 "
                           "WHERE CFLSH0 = ?",
                           {no}});
    ASSERT_TRUE(line.next());
    EXPECT_EQ(line.value("YPNM00").toInt(), 7301);
    // Today's price of 24 a box divided by its 24 tablets, not the 0.8 of the old line.
    EXPECT_EQ(s(line.text("LSDJ00")), "1.0000");
    EXPECT_EQ(s(line.text("CSL000")), "4.0000");
    EXPECT_EQ(s(line.text("JLDW00").trimmed()), "片");
    EXPECT_EQ(s(line.text("PCID00")), "731BID");
    EXPECT_EQ(s(line.text("ZB0000")), "1") << "the line keeps its group";
    EXPECT_FALSE(line.next()) << "the stopped drug is left out";
    // The pharmacy copy totals the lines it holds at today's prices, as the doctor copy
    // does (not the old 7.80 of the dropped drug's prescription): a later cancellation
    // gives back what was charged. Its line names the usage and the frequency.
    EXPECT_EQ(s(a.scalar({"SELECT CFZJE0 || '/' || YSXM00 || '/' || CFZT00 FROM YF_MZCF00 WHERE CFLSH0 = ?", {no}})
                    .toString()),
              "6.00/张一/0");
    // The lines of the pharmacy's copy have to add up to the total in its head, or a partial
    // return would not agree with what was charged.
    EXPECT_EQ(s(a.scalar({"SELECT sum(ZFJE00)::text FROM YF_MZCFMX WHERE CFLSH0 = ?", {no}}).toString()), "6.00");
    EXPECT_EQ(s(a.scalar({"SELECT YPYFMC || '/' || PCMC00 || '/' || CXBZ00 || '/' || LSDJ00 || '/' || CSL000 || '/' || "
                         "ZB0000 FROM YF_MZCFMX "
                         "WHERE CFLSH0 = ?",
                         {no}})
                    .toString()),
              "口服七三/每日两次七三/Z/1.0000/4.0000/1") << "the pharmacy's dose and group from the new line";
    // The request: a new number, today's doctor, requested ("0"), its detail, priced anew.
    DbResult req = a.exec({"SELECT YJDJH0, KDYS00, KDKSBH, YSSZKS, XMZT00, ZJE000, BWMC00, ZYHGHH FROM YJ_YW0000 "
                          "WHERE ZYGHID = ?",
                          {TodaysVisit}});
    ASSERT_TRUE(req.next());
    const QString reqNo = req.text("YJDJH0");
    // Request numbers are ten characters long, prescription numbers sixteen; a later test tells
    // the two kinds of order apart by that length.
    EXPECT_EQ(reqNo.size(), 10);
    EXPECT_NE(s(reqNo), "0000730001");
    EXPECT_EQ(req.value("KDYS00").toInt(), DrZhang);
    EXPECT_EQ(s(req.text("XMZT00")), "0");
    EXPECT_EQ(s(req.text("ZJE000")), "50.00") << "the item's link and its detail's, 25 each";
    EXPECT_EQ(s(req.text("BWMC00")), "胸部");
    EXPECT_EQ(s(a.scalar({"SELECT XMMC00 || '/' || BZ0000 FROM YJ_YWMX00 WHERE YJDJH0 = ?", {reqNo}}).toString()),
              "十二导联/静息");
    // One pricing row for the item of the head and one for the item of the detail, 25 each, which
    // is where the 50.00 above comes from.
    EXPECT_EQ(a.scalar({"SELECT count(*) FROM YJ_YWJJ00 WHERE YJDJH0 = ?", {reqNo}}).toInt(), 2);
    // The visit is marked seen; the ticks are gone from the list; nothing is left open.
    EXPECT_EQ(s(visitState()), "2");
    // Only a successful import clears the ticks. After a refused or failed one they stay, so the
    // doctor can try again without choosing anew.
    EXPECT_EQ(s(tickOf(g, 0)), "N");
    EXPECT_EQ(s(tickOf(g, 1)), "N");
    // The window's own connection must have ended its transaction. The admin connection can't show
    // this, so db is asked directly.
    EXPECT_FALSE(db.inTransaction());
}

// A herbal prescription among the ticked orders: where the hospital's rules ask, the doctor
// is asked whether the TCM syndromes and diagnoses of that time come along. Yes copies the
// herbal prescription and the chosen visit's TCM diagnoses (not its western ones); No
// leaves the herbal prescription out and copies the other orders.
TEST_F(ImportTest, AHerbalPrescriptionAsksWhetherItsTcmDiagnosesComeAlong)
{
    // Both copies of the earlier prescription are made herbal, YPDLBH '2', and the visit gets one
    // diagnosis of each kind. The rule function is replaced for the length of the test by one that
    // asks, and the same import is then run twice, once for each answer.
    DbSession& a = admin();
    a.exec("UPDATE YS_CFXXB0 SET YPDLBH = '2' WHERE CFLSH0 = '0000000000730001'");
    a.exec("UPDATE YF_MZCF00 SET YPDLBH = '2' WHERE CFLSH0 = '0000000000730001'");
    // The fixed rows of the suite take their ids by hand: the sequence goes past them.
    a.exec("SELECT setval('SQ_YS_BRZDXX_ZDXXID', greatest((SELECT coalesce(max(ZDXXID), 0) FROM YS_BRZDXX)::bigint, "
           "(SELECT last_value FROM SQ_YS_BRZDXX_ZDXXID)) + 1)");
    // SFXYZD tells the two apart: '0' is the TCM diagnosis, '1' the western one. Both belong to
    // the earlier visit, so the answer Yes has something to copy and something to leave behind.
    a.exec({"INSERT INTO YS_BRZDXX (ZDXXID, GHID00, GHH000, ZZDBZ0, ICD900, ZDMC00, JZYS00, SFXYZD, ZDRQ00, ZDSJ00) "
           "VALUES (nextval('SQ_YS_BRZDXX_ZDXXID'), ?, '730001', '1', 'BNG010', '胸痹', 7002, '0', ?, '08:50:00'), "
           "(nextval('SQ_YS_BRZDXX_ZDXXID'), ?, '730001', '1', 'I10', '高血压', 7002, '1', ?, '08:50:00')",
           {EarlierVisit, ymd(-5, a), EarlierVisit, ymd(-5, a)}});
    // PostgreSQL gives the function back as a complete CREATE OR REPLACE statement, so the stored
    // text can be executed as it is to undo the replacement below.
    const QString delivered = a.scalar("SELECT pg_get_functiondef('SP_YS_XZCFTSXZ'::regproc)").toString();
    // With no definition in hand the function must not be replaced, since nothing could put it
    // back for the tests that follow.
    ASSERT_FALSE(delivered.isEmpty());
    // Runs at every way out of the test, an ASSERT included. The text is captured by value, so the
    // guard doesn't depend on the local variable.
    const auto restore = qScopeGuard([&a, delivered] { a.exec(delivered); });
    a.exec("CREATE OR REPLACE FUNCTION SP_YS_XZCFTSXZ(V_BRID00 numeric, V_GHID00 numeric, V_ZYCFBZ varchar, "
           "V_YSGZH0 numeric, OUT V_RETURN varchar, OUT V_MESSAGE varchar) LANGUAGE plpgsql STABLE AS $$ BEGIN "
           "V_RETURN := CASE WHEN V_ZYCFBZ = 'Y' THEN 'ASK:YS_ZYCFKJSBXTXZYZHZD' ELSE 'Y' END; "
           "V_MESSAGE := '中药处方须有中医证型'; END $$");
    // Runs a query with one placeholder, filled with today's visit, and returns its single value
    // as text.
    const auto todays = [&a](const char* what) {
        return a.scalar({QString::fromLatin1(what), {TodaysVisit}}).toString();
    };
    const struct {
        const char* name;
        bool yes;
        const char* prescriptions;  // herbal prescriptions of today's visit
        const char* diagnoses;      // today's diagnoses
    } cases[] = {{"yes: the herbal prescription and the TCM diagnosis", true, "1", "胸痹"},
                 {"no: the herbal prescription left out, no diagnosis", false, "0", ""}};
    // Each case opens the window anew after the orders and diagnoses of the case before are gone.
    // The visit's seen mark is not put back between them, and no check here reads it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the previous case copied, details before heads. In the first round there is
        // nothing to delete.
        a.exec({"DELETE FROM YJ_YWJJ00 WHERE YJDJH0 IN (SELECT YJDJH0 FROM YJ_YW0000 WHERE ZYGHID = ?)", {TodaysVisit}});
        a.exec({"DELETE FROM YJ_YWMX00 WHERE YJDJH0 IN (SELECT YJDJH0 FROM YJ_YW0000 WHERE ZYGHID = ?)", {TodaysVisit}});
        a.exec({"DELETE FROM YJ_YW0000 WHERE ZYGHID = ?", {TodaysVisit}});
        a.exec({"DELETE FROM YF_MZCFMX WHERE CFLSH0 IN (SELECT CFLSH0 FROM YF_MZCF00 WHERE GHID00 = ?)", {TodaysVisit}});
        a.exec({"DELETE FROM YF_MZCF00 WHERE GHID00 = ?", {TodaysVisit}});
        a.exec({"DELETE FROM YS_CFMX00 WHERE CFLSH0 IN (SELECT CFLSH0 FROM YS_CFXXB0 WHERE GHID00 = ?)", {TodaysVisit}});
        a.exec({"DELETE FROM YS_CFXXB0 WHERE GHID00 = ?", {TodaysVisit}});
        a.exec({"DELETE FROM YS_BRZDXX WHERE GHID00 = ?", {TodaysVisit}});
        auto* w = openOnEarlierOrders();
        tick(w, QStringLiteral("0000000000730001"));
        tick(w, QStringLiteral("0000730001"));
        // The answer is laid ready before the click, because the question is asked and answered
        // while the click is still being handled.
        boxes.answer(c.yes ? IMessageBoxes::Yes : IMessageBoxes::No);
        click(Find<QPushButton>(w, "BtnImport"));
        const auto shown = boxes.take();
        // At least one box, the question; a success message may follow, and this test doesn't
        // judge it. The ASSERT keeps the next line from reading an empty list.
        ASSERT_GE(shown.size(), 1u);
        EXPECT_EQ(s(shown[0].text), s(u("中药处方须有中医证型\r\n是否引用上次开具该处方时的中医证型及诊断信息")));
        EXPECT_EQ(s(todays("SELECT count(*)::text FROM YS_CFXXB0 WHERE GHID00 = ? AND YPDLBH = '2'")), c.prescriptions);
        // The request is copied under both answers: No drops the herbal prescription alone and
        // does not cancel the import.
        EXPECT_EQ(s(todays("SELECT count(*)::text FROM YJ_YW0000 WHERE ZYGHID = ?")), "1") << "the request either way";
        // Without any diagnosis string_agg gives null, and coalesce turns that into the empty text
        // the No case expects. With Yes the list must name the TCM diagnosis and nothing of the
        // western one.
        EXPECT_EQ(s(todays("SELECT coalesce(string_agg(trim(ZDMC00), ',' ORDER BY ZDXXID), '') FROM YS_BRZDXX "
                           "WHERE GHID00 = ?")),
                  c.diagnoses);
        EXPECT_FALSE(db.inTransaction());
        closeArea();
    }
}

// The checks before anything is written: each refusal shows its message, writes nothing
// and leaves the ticks.
TEST_F(ImportTest, ARefusedImportWritesNothing)
{
    // Each case changes the encounter in one way only, so its message can come from no other
    // check. The case without a message opens the window without the visit function; its kind of 0
    // is not looked at.
    struct Case {
        const char* name;
        std::function<void(VisitContext&)> arrange;
        bool withEncounter;
        const char* number;  // the order ticked
        int kind;
        const char* message;  // null: refused without a message
    } cases[] = {
        {"the encounter took another patient", [](VisitContext& v) { v.CurBrxx.BRID00 = DbId(710001); }, true,
         "0000000000730001", IMessageBoxes::Information,
         "当前就诊病人和本病史病人不是同一个病人,不能引用历史处方或诊疗项目"},
        {"not registered", [](VisitContext& v) { v.CurGhxx.RegistrationValid = false; }, true, "0000000000730001",
         IMessageBoxes::Information, "当前病人未挂号,不能引用历史处方或诊疗项目"},
        {"no encounter window", [](VisitContext&) {}, false, "0000000000730001", 0, nullptr},
    };
    // The order of steps matters: the window is opened for the right patient first and the
    // encounter changed afterwards. Changed earlier, the history would simply open on the other
    // patient and there would be nothing to refuse.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy of the whole context, put back at the end of the round, so a change to the
        // patient or the registration doesn't reach the next case.
        VisitContext kept = encounter;
        auto* w = openOnEarlierOrders(c.withEncounter);
        // The encounter window goes on to another patient or visit while the history is open.
        c.arrange(encounter);
        tick(w, QString::fromLatin1(c.number));
        click(Find<QPushButton>(w, "BtnImport"));
        if (c.message)
            boxes.expectOne(c.kind, u(c.message));
        EXPECT_EQ(boxes.pending(), 0u);
        EXPECT_EQ(ordersOfToday(), 0);
        EXPECT_EQ(s(visitState()), "1");
        // Every case ticks the prescription, which is row 0.
        EXPECT_EQ(s(tickOf(Find<TDBGridEh>(Find<HistoryOrdersTab>(w, "tsJZHZ"), "DBGridEhCfzl"), 0)), "Y") << "the tick stays";
        encounter = kept;
        closeArea();
    }
}

// A line keeps the unit it was written in and is priced today in that unit: a box of a
// drug of 71.20 a box of twelve tablets comes in at 71.20, not at a tablet's price; the
// prescription and its pharmacy copy total what the lines charge.
TEST_F(ImportTest, ALineWrittenInBoxesIsPricedByTheBox)
{
    // Two lines in different units under one prescription. Drug 7301 is written by the box, 1 box
    // at 71.2; drug 7302 by the tablet, 3 tablets at 10/10 = 1. Together that is 74.20, which both
    // copies must show.
    DbSession& a = admin();
    // Twelve tablets a box at 71.2: priced by the tablet the line would come to about 5.93, so a
    // mix-up of the units can't go unnoticed.
    a.exec("UPDATE BM_YD0000 SET K2J000 = 12, M2J000 = 1, LSJ000 = 71.2 WHERE YPNM00 = 7301");
    // ZHL000 says how many small units the written unit holds, 12 for this box. The old price of
    // 65 differs from today's, so a price merely carried over shows up too.
    a.exec("UPDATE YS_CFMX00 SET CFDW00 = '盒', ZHL000 = 12, YPZSL0 = 1, LSDJ00 = 65 WHERE CFID00 = 7300011");
    a.exec("UPDATE YS_CFMX00 SET ZHL000 = 1, YPZSL0 = 3, LSDJ00 = 5 WHERE CFID00 = 7300012");
    // Takes the stop off drug 7302. Otherwise its line would be left out, and the prescription
    // would have no line in the smaller unit to compare with.
    a.exec("UPDATE YF_YPKCXX SET ZTBZ00 = '0' WHERE YPNM00 = 7302");
    auto* w = openOnEarlierOrders();
    tick(w, QStringLiteral("0000000000730001"));
    click(Find<QPushButton>(w, "BtnImport"));
    boxes.expectOne(IMessageBoxes::Information, u("历史处方、诊疗项目引用成功"));
    const QString no = a.scalar({"SELECT CFLSH0 FROM YS_CFXXB0 WHERE GHID00 = ?", {TodaysVisit}}).toString();
    EXPECT_EQ(s(a.scalar({"SELECT string_agg(YPNM00 || ':' || CFDW00 || ':' || YPZSL0 || ':' || LSDJ00 || ':' || ZHL000, "
                         "',' ORDER BY YPNM00) FROM YS_CFMX00 WHERE CFLSH0 = ?",
                         {no}})
                    .toString()),
              "7301:盒:1.000:71.2000:12.0000,7302:片:3.000:1.0000:1.0000")
        << "the box at a box's price; the tablet at 10 a box of 10";
    EXPECT_EQ(s(a.scalar({"SELECT a.CFZJE0 || '/' || b.CFZJE0 FROM YS_CFXXB0 a JOIN YF_MZCF00 b ON b.CFLSH0 = a.CFLSH0 "
                         "WHERE a.CFLSH0 = ?",
                         {no}})
                    .toString()),
              "74.20/74.20");
}

// A ticked lab request becomes a new lab request of the visit through the lab request
// procedure, with its item, details, specimen and diagnosis, priced; with the laboratory's
// interface off nothing is sent.
TEST_F(ImportTest, ALabRequestBecomesANewLabRequestOfTheVisit)
{
    // The specimen code turns the examination of the fixture into a lab request, which the list
    // shows as kind "4" beside the prescription's "0". The change is made before the window reads
    // its list.
    admin().exec("UPDATE YJ_YW0000 SET BBID00 = '01' WHERE YJDJH0 = '0000730001'");
    auto* w = openOnEarlierOrders();
    EXPECT_EQ(column(Find<TDBGridEh>(Find<HistoryOrdersTab>(w, "tsJZHZ"), "DBGridEhCfzl"), "CFLB00"), (QStringList{"0", "4"}));
    tick(w, QStringLiteral("0000730001"));
    click(Find<QPushButton>(w, "BtnImport"));
    boxes.expectOne(IMessageBoxes::Information, u("历史处方、诊疗项目引用成功"));
    DbSession& a = admin();
    DbResult req = a.exec({"SELECT YJDJH0, YJFZH0, KDYS00, KDKSBH, XMZT00, BBID00, ZDMC00, ZJE000, MZZYBZ "
                          "FROM YJ_YW0000 WHERE ZYGHID = ?",
                          {TodaysVisit}});
    ASSERT_TRUE(req.next());
    const QString no = req.text("YJDJH0").trimmed();
    EXPECT_NE(s(no), "0000730001");
    // The group number equals the request's own number, read as a number: '0000740000' and 740000
    // would be equal here.
    EXPECT_EQ(req.value("YJFZH0").toLongLong(), no.toLongLong()) << "the head of a group of its own";
    EXPECT_EQ(req.value("KDYS00").toInt(), DrZhang);
    EXPECT_EQ(req.value("KDKSBH").toInt(), Cardio);
    EXPECT_EQ(s(req.text("XMZT00")), "0");
    EXPECT_EQ(s(req.text("BBID00").trimmed()), "01");
    EXPECT_EQ(s(req.text("ZDMC00")), "高血压");
    // Two charges of 25, as for an examination: one for the item and one for the detail that names
    // the same item.
    EXPECT_EQ(s(req.text("ZJE000")), "50.00") << "priced as the lab page prices it";
    EXPECT_FALSE(req.next()) << "one request";
    EXPECT_EQ(a.scalar({"SELECT count(*) FROM YJ_YWMX00 WHERE YJDJH0 = ?", {no}}).toInt(), 1);
    // The window still stands on the earlier visit, so its list holds the old prescription and the
    // old request. The new request belongs to today's visit and must not appear here.
    EXPECT_EQ(column(Find<TDBGridEh>(Find<HistoryOrdersTab>(w, "tsJZHZ"), "DBGridEhCfzl"), "CFLSH0").size(), 2) << "the earlier visit's list as it was";
    EXPECT_EQ(s(visitState()), "2");
    EXPECT_FALSE(db.inTransaction());
}

// With the laboratory's interface on, the new lab request reaches it only after the
// import is committed: a laboratory that refuses it leaves the request the visit's (shown,
// to be sent again from the lab page); a department without a laboratory number stops the
// import before anything is written or sent.
TEST_F(ImportTest, TheLaboratoryHearsOfTheNewLabRequestAfterTheCommit)
{
    // Runs the same import against three behaviours: a laboratory that accepts, one that refuses
    // the item, and a department that has no laboratory number. It compares the boxes, the calls
    // the laboratory received and the committed rows. The first box serves as the moment at which
    // the rows are counted.
    DbSession& a = admin();
    a.exec("UPDATE YJ_YW0000 SET BBID00 = '01' WHERE YJDJH0 = '0000730001'");
    // The item needs a laboratory code and kind '4' before it can be sent. The code appears again
    // in the expected call that enters the item.
    a.exec("UPDATE BM_ZLZD00 SET JKBH01 = 'ECG', LBBH00 = '4' WHERE ZLXMID = 7320");
    // Puts the item and the department back whichever case ends the test. The department's number
    // is changed inside the loop, but one guard out here is enough, as only the last value
    // matters.
    auto restore = qScopeGuard([&a] {
        a.exec("UPDATE BM_ZLZD00 SET JKBH01 = NULL, LBBH00 = '3' WHERE ZLXMID = 7320");
        a.exec({"UPDATE BM_BMBM00 SET JKBH01 = NULL WHERE BMBH00 = ?", {Cardio}});
    });
    // Requests and calls vary independently: the refused case keeps its request although the calls
    // stop before "Save", and the case without a department number has neither. The kinds list the
    // boxes in the order shown.
    struct Case {
        const char* name;
        const char* deptCode;
        QStringList fixture;
        int requests;                 // the visit's lab requests afterwards
        QStringList operations;       // the laboratory's calls, from FindRecord on
        QList<int> kinds;             // the boxes shown
    } cases[] = {
        {"sent after the commit", "XN01", {}, 1,
         {"FindRecord", "AddLab", "TryToInPut|ECG|ECG", "Save"}, {IMessageBoxes::Information}},
        {"refused by the laboratory", "XN01", {"TryToInPut@ECG=0"}, 1,
         {"FindRecord", "AddLab", "TryToInPut|ECG|ECG"},
         {IMessageBoxes::Information, IMessageBoxes::Plain, IMessageBoxes::Question}},
        {"no laboratory number of the department", " ", {}, 0, {}, {IMessageBoxes::Plain}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A single blank stands for a department without a number, so the test also holds that
        // blanks count as missing.
        a.exec({"UPDATE BM_BMBM00 SET JKBH01 = ? WHERE BMBH00 = ?", {QString::fromLatin1(c.deptCode), Cardio}});
        // A new folder for each case, so calls and prepared refusals of one case don't reach the
        // next. The fixture entry "TryToInPut@ECG=0" makes the laboratory refuse just this item.
        LisFakeFolder lis;
        lis.connect(dir.path(), c.fixture);
        Program().LisConnected = true;
        WsParams.XT_GZYJJYXTJK = LabInterface::First;
        // What the laboratory hears, the import's rows already committed (read by another connection).
        int committedAtSend = -1;
        // The value -1 means that no box has been shown yet. It differs from every expected count,
        // so a run without any box fails the check below.
        auto* w = openOnEarlierOrders();
        tick(w, QStringLiteral("0000730001"));
        if (!c.fixture.isEmpty())
            boxes.answer(IMessageBoxes::No);  // not sent again now: it stays for later
        // Counts the visit's requests when the first box appears and keeps that figure, as later
        // boxes find it already set. It reads on the admin connection: 1 therefore means the
        // commit came before the message, and in the case without a number 0 means that nothing
        // was written.
        boxes.onShow([&] {
            if (committedAtSend < 0)
                committedAtSend = a.scalar({"SELECT count(*) FROM YJ_YW0000 WHERE ZYGHID = ?", {TodaysVisit}}).toInt();
        });
        click(Find<QPushButton>(w, "BtnImport"));
        // The callback refers to variables of this round, so it is taken off before they go out of
        // scope.
        boxes.onShow({});
        QList<int> kinds;
        for (const auto& b : boxes.take())
            kinds << b.kind;
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(committedAtSend, c.requests) << "the first box comes after the commit (or with nothing written)";
        // Cuts each logged call down to what the cases compare. Initialisation and field settings
        // are left out; the item entry keeps its name and two codes, the other calls only their
        // name, so a call logged as "AddLab|730001|..." becomes "AddLab".
        QStringList ops;
        for (const QString& op : lis.operations())
            if (!op.startsWith(QStringLiteral("InitDLL")) && !op.startsWith(QStringLiteral("SetField")))
                ops << op.section(u'|', 0, op.startsWith(QStringLiteral("TryToInPut")) ? 2 : 0);
        EXPECT_EQ(ops, c.operations);
        EXPECT_EQ(a.scalar({"SELECT count(*) FROM YJ_YW0000 WHERE ZYGHID = ?", {TodaysVisit}}).toInt(), c.requests);
        // A refusal by the laboratory doesn't take back the seen mark, since the import was
        // already committed. Only the import stopped beforehand leaves the visit waiting.
        EXPECT_EQ(s(visitState()), c.requests ? "2" : "1");
        EXPECT_FALSE(db.inTransaction());
        closeArea();
        // Brings today's visit back to its first state for the next case: no orders, and '1' as
        // its mark. Without that the count and the mark of the last case would still hold the
        // results of this one.
        a.exec({"DELETE FROM YJ_YWJJ00 WHERE YJDJH0 IN (SELECT YJDJH0 FROM YJ_YW0000 WHERE ZYGHID = ?)", {TodaysVisit}});
        a.exec({"DELETE FROM YJ_YWMX00 WHERE YJDJH0 IN (SELECT YJDJH0 FROM YJ_YW0000 WHERE ZYGHID = ?)", {TodaysVisit}});
        a.exec({"DELETE FROM YJ_YW0000 WHERE ZYGHID = ?", {TodaysVisit}});
        a.exec({"UPDATE SF_BRXXB0 SET THBZ00 = '1' WHERE GHID00 = ?", {TodaysVisit}});
        Program().LisConnected = false;
    }
}

// An import with no order ticked passes the same checks and still writes the visit's mark; what is
// missing is the success message, which depends on something having been copied.
TEST_F(ImportTest, NothingTickedStillMarksTheVisitSeenWithoutAMessage)
{
    auto* w = openOnEarlierOrders();
    click(Find<QPushButton>(w, "BtnImport"));
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(ordersOfToday(), 0);
    EXPECT_EQ(s(visitState()), "2");
    EXPECT_FALSE(db.inTransaction());
}

// With 7301 switched off here and 7302 stopped by the fixture, no line of the ticked prescription
// remains. The prescription's head must then not be written either, and the visit is still marked
// as seen.
TEST_F(ImportTest, APrescriptionWithoutAnyDrugStillKeptIsLeftOutSilently)
{
    admin().exec({"UPDATE YF_YPKCXX SET PDXH00 = '0' WHERE YFBMBH = ? AND YPNM00 = 7301", {Pharmacy}});
    auto* w = openOnEarlierOrders();
    tick(w, QStringLiteral("0000000000730001"));
    click(Find<QPushButton>(w, "BtnImport"));
    EXPECT_EQ(boxes.pending(), 0u) << "nothing copied: no success message";
    EXPECT_EQ(ordersOfToday(), 0);
    EXPECT_EQ(s(visitState()), "2");
}

// A failure in the middle takes back what the import had written before it: the
// prescription copied first goes with the request whose pricing failed.
TEST_F(ImportTest, AFailedPricingUndoesTheWholeImport)
{
    // The failure is made inside the database, by a trigger on the pricing rows. These are written
    // for the request only, so the prescription has been written by the time it strikes.
    DbSession& a = admin();
    a.exec("CREATE OR REPLACE FUNCTION import_test_fail() RETURNS trigger LANGUAGE plpgsql AS "
           "$$ BEGIN RAISE EXCEPTION '计价项目已停用'; END; $$");
    // BEFORE INSERT for every row: the first pricing row raises the error. TearDown drops the
    // trigger.
    a.exec("CREATE TRIGGER import_test_fail BEFORE INSERT ON YJ_YWJJ00 FOR EACH ROW EXECUTE FUNCTION import_test_fail()");
    auto* w = openOnEarlierOrders();
    tick(w, QStringLiteral("0000000000730001"));
    tick(w, QStringLiteral("0000730001"));
    click(Find<QPushButton>(w, "BtnImport"));
    const auto shown = boxes.take();
    // Exactly one box: the failure must not be followed by the success message. The database's own
    // text has to be in it, so the doctor learns the cause.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(s(shown[0].caption), "复制的医技单计价时发生错误！");
    EXPECT_TRUE(shown[0].text.contains(u("计价项目已停用"))) << s(shown[0].text);
    EXPECT_EQ(ordersOfToday(), 0);
    // The helper above counts only the doctor's prescriptions and the requests, so the pharmacy's
    // copy is looked up separately.
    EXPECT_EQ(a.scalar({"SELECT count(*) FROM YF_MZCF00 WHERE GHID00 = ?", {TodaysVisit}}).toInt(), 0);
    EXPECT_EQ(s(visitState()), "1");
    EXPECT_EQ(s(tickOf(Find<TDBGridEh>(Find<HistoryOrdersTab>(w, "tsJZHZ"), "DBGridEhCfzl"), 0)), "Y") << "the ticks stay";
    EXPECT_FALSE(db.inTransaction());
}

}  // namespace

namespace {

// The report actions of the orders tab, on the request of 周一's visit 720001, reported by
// the exam system for these tests.
class OrdersReportTest : public ImportTest {
protected:
    // Runs after the base SetUp because it changes the request made there: state '4' is a reported
    // one, and the report row supplies the findings, the conclusion and the full text as RTF.
    void SetUp() override
    {
        ImportTest::SetUp();
        admin().exec("UPDATE YJ_YW0000 SET XMZT00 = '4' WHERE YJDJH0 = '0000730001'");
        admin().exec({"INSERT INTO YJ_YWJCBG (YJDJH0, JCSJ00, ZDJG00, JGBG00) VALUES ('0000730001', '窦性心律', '正常心电图', ?)",
                     {rtf(u("心率七十二次每分"))}});
    }
    // The modal handler is taken off first, since it may refer to variables of the finished test.
    // The report row is removed here, as the base fixture doesn't know of it.
    void TearDown() override
    {
        SetModalHandler({});
        admin().exec("DELETE FROM YJ_YWJCBG WHERE YJDJH0 = '0000730001'");
        ImportTest::TearDown();
    }
    // A right click on the request's row, as the doctor opens the popup.
    static void popupOnRequest(HistoryWindow* w)
    {
        TDBGridEh* g = Find<TDBGridEh>(Find<HistoryOrdersTab>(w, "tsJZHZ"), "DBGridEhCfzl");
        // The row is made current before the menu is asked for, because the popup decides by the
        // current order.
        clickRow(g, rowOf(g, "CFLSH0", QStringLiteral("0000730001")));
        g->setFocus();
        const QRect r = g->visualRect(g->model()->index(GridCurrentRow(g), 2));
        // Carries the position twice, inside the viewport and on the screen: the first picks the
        // cell, the second places the menu. sendEvent() delivers it at once, so the menu's items
        // are ready when this helper returns.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, r.center(), g->viewport()->mapToGlobal(r.center()));
        QApplication::sendEvent(g->viewport(), &menu);
    }
};

// Opens the two windows that show the stored report, one after the other, and reads their contents
// from inside the modal handler, the only time they exist for the test. A window of another class
// is rejected and leaves the list short, so the comparison fails.
TEST_F(OrdersReportTest, TheTextReportOfAReportedRequestOpensInItsWindow)
{
    auto* w = openOnEarlierOrders();
    popupOnRequest(w);
    HistoryOrdersTab* tab = Find<HistoryOrdersTab>(w, "tsJZHZ");
    EXPECT_TRUE(Find<QAction>(tab, "MyTwbg")->isVisible());
    EXPECT_TRUE(Find<QAction>(tab, "MyTxll")->isVisible());
    EXPECT_TRUE(Find<QAction>(tab, "Mywzbg")->isVisible());
    EXPECT_TRUE(Find<QAction>(tab, "NCkjcjg")->isVisible()) << "a reported exam";
    // The popup is closed and its actions are triggered directly, so no open menu holds the focus
    // meanwhile.
    Find<QMenu>(tab, "PopupMenu1")->close();

    QStringList shown;
    SetModalHandler([&shown](QWidget* dialog) {
        auto* report = qobject_cast<TFrmYs_wzbg*>(dialog);
        // Collected in one list with the window title first; the comparison then covers the order
        // of the fields along with their texts.
        if (!report)
            return int(QDialog::Rejected);
        shown << report->windowTitle() << report->mmo_jcsj->toPlainText() << report->mmo_zdjg->toPlainText()
              << report->DBREdtjgbg->toPlainText().trimmed() << report->btnclose->text();
        return int(QDialog::Accepted);
    });
    Find<TDBGridEh>(tab, "DBGridEhCfzl")->setFocus();
    Find<QAction>(tab, "Mywzbg")->trigger();
    EXPECT_EQ(shown, (QStringList{u("文字报告"), u("窦性心律"), u("正常心电图"), u("心率七十二次每分"), u("关闭&C)")}));

    // 查看检查结果: the stored report alone.
    shown.clear();
    SetModalHandler([&shown](QWidget* dialog) {
        if (auto* report = qobject_cast<TfrmYs_JCBG*>(dialog))
            shown << report->windowTitle() << report->RichEdit1->toPlainText().trimmed();
        return int(QDialog::Accepted);
    });
    Find<QAction>(tab, "NCkjcjg")->trigger();
    EXPECT_EQ(shown, (QStringList{u("检查结果报告单"), u("心率七十二次每分")}));
    EXPECT_EQ(boxes.pending(), 0u);
}

// Takes away the report and leaves the addresses unset, then asks for each kind of report. Each
// must answer with its own warning, and the counter shows that no modal window was opened at any
// point.
TEST_F(OrdersReportTest, MissingReportsAndAddressesAreToldAndNothingOpens)
{
    admin().exec("DELETE FROM YJ_YWJCBG WHERE YJDJH0 = '0000730001'");
    auto* w = openOnEarlierOrders();
    int windows = 0;
    SetModalHandler([&windows](QWidget*) {
        ++windows;
        return int(QDialog::Accepted);
    });
    HistoryOrdersTab* tab = Find<HistoryOrdersTab>(w, "tsJZHZ");
    popupOnRequest(w);
    Find<QMenu>(tab, "PopupMenu1")->close();
    Find<TDBGridEh>(tab, "DBGridEhCfzl")->setFocus();
    Find<QAction>(tab, "Mywzbg")->trigger();
    boxes.expectOne(IMessageBoxes::Warning, u("该项目还没有文字报告"));
    Find<QAction>(tab, "MyTwbg")->trigger();
    boxes.expectOne(IMessageBoxes::Warning, u("还未在数据库中配置图文报告的网址！"));
    // Only the report's address is set now. The image viewer must go on asking for its own, and so
    // must not fall back on this one.
    WsParams.YS_PACSTWBGWZ = QStringLiteral("http://pacs/report");
    Find<QAction>(tab, "MyTxll")->trigger();
    // Each kind needs its own address.
    boxes.expectOne(IMessageBoxes::Warning, u("还未在数据库中配置图象浏览的网址！"));
    EXPECT_EQ(windows, 0);
}

// Two reasons for hiding the same four actions: first the state of the request, '1' and so unpaid,
// then the kind of the order, a prescription. The second part calls the popup's handler directly,
// which sets the visibility without opening a menu.
TEST_F(OrdersReportTest, APrescriptionOrAnUnchargedRequestOffersNoReport)
{
    admin().exec("UPDATE YJ_YW0000 SET XMZT00 = '1' WHERE YJDJH0 = '0000730001'");
    auto* w = openOnEarlierOrders();
    HistoryOrdersTab* tab = Find<HistoryOrdersTab>(w, "tsJZHZ");
    // The actions are looked up afresh at each call and only read, so one list serves both checks.
    const auto reports = [tab] {
        return QList<QAction*>{Find<QAction>(tab, "MyTwbg"), Find<QAction>(tab, "MyTxll"), Find<QAction>(tab, "Mywzbg"), Find<QAction>(tab, "NCkjcjg")};
    };
    popupOnRequest(w);
    for (QAction* a : reports())
        EXPECT_FALSE(a->isVisible()) << a->objectName().toStdString();
    EXPECT_TRUE(Find<QAction>(tab, "Nzf")->isVisible()) << "an unpaid request may be voided";
    Find<QMenu>(tab, "PopupMenu1")->close();
    clickRow(Find<TDBGridEh>(tab, "DBGridEhCfzl"), rowOf(Find<TDBGridEh>(tab, "DBGridEhCfzl"), "CFLSH0", QStringLiteral("0000000000730001")));
    tab->PopupMenu1Popup();
    for (QAction* a : reports())
        EXPECT_FALSE(a->isVisible()) << "a prescription: " << a->objectName().toStdString();
}

// The doctor's after-the-fact actions on an order, for every doctor's orders in this window.
TEST_F(ImportTest, AnUnpaidRequestIsVoidedAndAChargedOneAskedToBeReversed)
{
    // Leads one request through its whole life: unpaid and voided, set back to charged, reversed,
    // and the reversal withdrawn. Void and reversal exclude each other in the popup. Each question
    // is first answered No to show that nothing is written, then Yes.
    admin().exec("UPDATE YJ_YW0000 SET XMZT00 = '1' WHERE YJDJH0 = '0000730001'");
    auto* w = openOnEarlierOrders();
    HistoryOrdersTab* tab = Find<HistoryOrdersTab>(w, "tsJZHZ");
    clickRow(Find<TDBGridEh>(tab, "DBGridEhCfzl"), rowOf(Find<TDBGridEh>(tab, "DBGridEhCfzl"), "CFLSH0", QStringLiteral("0000730001")));
    // Called in place of a right click: it works out which actions fit the current row and sets
    // their visibility, which the checks then read.
    tab->PopupMenu1Popup();
    ASSERT_TRUE(Find<QAction>(tab, "Nzf")->isVisible());
    EXPECT_FALSE(Find<QAction>(tab, "NCxsq")->isVisible());
    Find<QAction>(tab, "Nzf")->trigger();
    // State '6' is a voided request. The void is done without a question, as no answer was laid
    // ready for one.
    EXPECT_EQ(s(admin().scalar("SELECT XMZT00 FROM YJ_YW0000 WHERE YJDJH0 = '0000730001'").toString()), "6");
    EXPECT_FALSE(db.inTransaction());

    // A charged request: 冲消申请, asked first; No changes nothing, Yes records the reversal.
    admin().exec("UPDATE YJ_YW0000 SET XMZT00 = '2' WHERE YJDJH0 = '0000730001'");
    // Going to the other visit and back makes the window read the orders again, because the state
    // was changed on another connection and the list still shows the old one.
    click(Find<QPushButton>(w, "TBtnLast"));
    click(Find<QPushButton>(w, "TBtnPrev"));
    clickRow(Find<TDBGridEh>(tab, "DBGridEhCfzl"), rowOf(Find<TDBGridEh>(tab, "DBGridEhCfzl"), "CFLSH0", QStringLiteral("0000730001")));
    tab->PopupMenu1Popup();
    ASSERT_TRUE(Find<QAction>(tab, "NCxsq")->isVisible());
    EXPECT_FALSE(Find<QAction>(tab, "Nzf")->isVisible());
    boxes.answer(IMessageBoxes::No);
    Find<QAction>(tab, "NCxsq")->trigger();
    // The box is taken out of the queue and returned, which lets its caption be compared in the
    // same step.
    EXPECT_EQ(s(boxes.expectOne(IMessageBoxes::Question, u("是否真的要对医技单“心电图七三”进行冲消申请")).caption),
              "冲销申请确认");
    EXPECT_EQ(admin().scalar("SELECT count(*) FROM YJ_YW0000 WHERE CXDJH0 = '0000730001'").toInt(), 0);
    // The row is chosen again before the second attempt, so the action has a current order
    // whatever the refused one did to the list.
    clickRow(Find<TDBGridEh>(tab, "DBGridEhCfzl"), rowOf(Find<TDBGridEh>(tab, "DBGridEhCfzl"), "CFLSH0", QStringLiteral("0000730001")));
    boxes.answer(IMessageBoxes::Yes);
    Find<QAction>(tab, "NCxsq")->trigger();
    boxes.expectOne(IMessageBoxes::Question, u("是否真的要对医技单“心电图七三”进行冲消申请"));
    // The reversal is a request of its own with a negative quantity that points to the original
    // through CXDJH0; the original row stays.
    EXPECT_EQ(admin().scalar("SELECT count(*) FROM YJ_YW0000 WHERE CXDJH0 = '0000730001' AND SL0000 < 0").toInt(), 1);
    EXPECT_FALSE(db.inTransaction());
    // The list shows the reversal; the reversed request offers nothing more.
    const int reversed = rowOf(Find<TDBGridEh>(tab, "DBGridEhCfzl"), "CFLSH0", QStringLiteral("0000730001"));
    ASSERT_GE(reversed, 0);
    // The list names the reversal at the original order, and by this entry the popup withdraws
    // both actions from it.
    EXPECT_FALSE(GridRowValue(Find<TDBGridEh>(tab, "DBGridEhCfzl"), reversed, QStringLiteral("CXCFH0")).toString().trimmed().isEmpty());
    clickRow(Find<TDBGridEh>(tab, "DBGridEhCfzl"), reversed);
    tab->PopupMenu1Popup();
    EXPECT_FALSE(Find<QAction>(tab, "NCxsq")->isVisible());
    EXPECT_FALSE(Find<QAction>(tab, "Nzf")->isVisible());

    // The withdrawal of the reversal, asked first and committed at once.
    boxes.answer(IMessageBoxes::No);
    Find<QAction>(tab, "NCxcxsq")->trigger();
    boxes.expectOne(IMessageBoxes::Question, u("是否真的要撤销医技单“心电图七三”的冲消申请"));
    // After No the reversal must still be there; after Yes its row is gone and not merely marked.
    EXPECT_EQ(admin().scalar("SELECT count(*) FROM YJ_YW0000 WHERE CXDJH0 = '0000730001'").toInt(), 1);
    boxes.answer(IMessageBoxes::Yes);
    Find<QAction>(tab, "NCxcxsq")->trigger();
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u) << "the question, then the information";
    EXPECT_EQ(s(shown[1].text), "成功撤销“心电图七三”的冲消申请!");
    EXPECT_EQ(admin().scalar("SELECT count(*) FROM YJ_YW0000 WHERE CXDJH0 = '0000730001'").toInt(), 0);
    EXPECT_FALSE(db.inTransaction());
}

// A lab request the laboratory holds goes the lab pages' way from the history's popup: 作废
// takes its tests off the laboratory's record first, 冲消申请 its group's record, 撤销冲消申请
// puts the group back; a laboratory that refuses keeps the request as it was.
TEST_F(ImportTest, TheHistorysRemovalsOfALabRequestAskTheLaboratoryFirst)
{
    // Does the three removals with the laboratory connected. It refuses at first, by the prepared
    // answers for DelRTest and DelRecord, and agrees later, so the database can be compared before
    // and after its consent.
    DbSession& a = admin();
    a.exec("UPDATE BM_ZLZD00 SET JKBH01 = 'ECG', LBBH00 = '4' WHERE ZLXMID = 7320");
    // The group number 730001 is the name under which the laboratory knows the request; it must
    // agree with the Recipeid entered below, or the removals would look for another record.
    a.exec("UPDATE YJ_YW0000 SET XMZT00 = '1', YJFZH0 = 730001, BBID00 = '01' WHERE YJDJH0 = '0000730001'");
    auto restore = qScopeGuard([&a] {
        a.exec("UPDATE BM_ZLZD00 SET JKBH01 = NULL, LBBH00 = '3' WHERE ZLXMID = 7320");
        a.exec("DELETE FROM YJ_YWMX00 WHERE YJDJH0 = '0000730001'");
        Program().LisConnected = false;
    });
    LisFakeFolder lis;
    // Both deleting calls answer 0, a refusal: the first is used by the void, the second by the
    // reversal.
    lis.connect(dir.path(), {"DelRTest=0", "DelRecord=0"});
    Program().LisConnected = true;
    WsParams.XT_GZYJJYXTJK = LabInterface::First;
    auto* w = openOnEarlierOrders();
    HistoryOrdersTab* tab = Find<HistoryOrdersTab>(w, "tsJZHZ");
    // Makes the request the current order again and recomputes the popup. The list may have been
    // read anew since the last action, so the row is looked up by number each time.
    const auto current = [&] {
        clickRow(Find<TDBGridEh>(tab, "DBGridEhCfzl"),
                 rowOf(Find<TDBGridEh>(tab, "DBGridEhCfzl"), "CFLSH0", QStringLiteral("0000730001")));
        tab->PopupMenu1Popup();
    };
    const auto state = [&a] { return s(a.scalar("SELECT XMZT00 FROM YJ_YW0000 WHERE YJDJH0 = '0000730001'").toString()); };
    a.exec("INSERT INTO YJ_YWMX00 (YJDJH0, ZLXMID, XMMC00) VALUES ('0000730001', 7320, '心电图七三')");
    // The laboratory holds the request's group (the visit's number is its Id).
    const QString id = a.scalar("SELECT trim(ZYHGHH) FROM YJ_YW0000 WHERE YJDJH0 = '0000730001'").toString();
    // Gives the laboratory the record the window will try to delete, with the same calls the
    // program uses. Recipeid and Id must be set before AddLab, as they name the record being
    // added.
    ILisObjects& held = ConnectedLisObjects();
    held.SetField(QStringLiteral("Recipeid"), QStringLiteral("T"), QStringLiteral("730001"));
    held.SetField(QStringLiteral("Id"), QStringLiteral("T"), id);
    ASSERT_TRUE(held.AddLab());
    ASSERT_TRUE(held.TryToInPut(QStringLiteral("ECG"), QStringLiteral("ECG")));
    // Forgets the calls made for the preparation, so those counted below are the window's own.
    lis.clear();

    // 作废 refused by the laboratory: the request stays.
    current();
    ASSERT_TRUE(Find<QAction>(tab, "Nzf")->isVisible());
    Find<QAction>(tab, "Nzf")->trigger();
    boxes.expectOne(IMessageBoxes::Warning, u("检验系统删除检验单时(DelRTest)发生错误！"));
    // The laboratory is asked before the database is changed: after its refusal the request is
    // still unpaid and not voided, and the log shows that the call was really made.
    EXPECT_EQ(state(), "1");
    EXPECT_TRUE(lis.operations().contains(QStringLiteral("DelRTest|ECG"))) << s(lis.operations().join(u' '));

    // Charged: 冲消申请 refused by the laboratory records nothing; agreed, it is recorded.
    a.exec("UPDATE YJ_YW0000 SET XMZT00 = '2' WHERE YJDJH0 = '0000730001'");
    // Leaves the visit and comes back so that the list is read again with the charged state.
    click(Find<QPushButton>(w, "TBtnLast"));
    click(Find<QPushButton>(w, "TBtnPrev"));
    current();
    ASSERT_TRUE(Find<QAction>(tab, "NCxsq")->isVisible());
    boxes.answer(IMessageBoxes::Yes);
    Find<QAction>(tab, "NCxsq")->trigger();
    auto shown = boxes.take();
    // The doctor's question and then the laboratory's refusal; the reversal was confirmed, yet no
    // row was written.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(s(shown[1].text), "删除检验单时检验接口发生错误!");
    EXPECT_EQ(a.scalar("SELECT count(*) FROM YJ_YW0000 WHERE CXDJH0 = '0000730001'").toInt(), 0);
    lis.clear();
    // Removes the prepared refusals: from here on the laboratory agrees.
    lis.setFixture({});
    current();
    boxes.answer(IMessageBoxes::Yes);
    Find<QAction>(tab, "NCxsq")->trigger();
    boxes.expectOne(IMessageBoxes::Question, u("是否真的要对医技单“心电图七三”进行冲消申请"));
    EXPECT_EQ(a.scalar("SELECT count(*) FROM YJ_YW0000 WHERE CXDJH0 = '0000730001' AND SL0000 < 0").toInt(), 1);
    // One deletion for the group named by its number. More than one would mean that the request
    // was taken out twice, none that the database was changed without telling the laboratory.
    EXPECT_EQ(lis.operations().filter(QStringLiteral("DelRecord|730001|")).size(), 1) << s(lis.operations().join(u' '));

    // 撤销冲消申请: withdrawn, and the group sent to the laboratory again after the commit.
    lis.clear();
    const int reversed = rowOf(Find<TDBGridEh>(tab, "DBGridEhCfzl"), "CFLSH0", QStringLiteral("0000730001"));
    ASSERT_GE(reversed, 0);
    clickRow(Find<TDBGridEh>(tab, "DBGridEhCfzl"), reversed);
    tab->PopupMenu1Popup();
    boxes.answer(IMessageBoxes::Yes);
    Find<QAction>(tab, "NCxcxsq")->trigger();
    shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u) << "the question, then the information";
    EXPECT_EQ(s(shown[1].text), "成功撤销“心电图七三”的冲消申请!");
    EXPECT_EQ(a.scalar("SELECT count(*) FROM YJ_YW0000 WHERE CXDJH0 = '0000730001'").toInt(), 0);
    // The group back at the laboratory, told after the withdrawal's commit.
    EXPECT_EQ(lis.operations().filter(QStringLiteral("AddLab|730001|")).size(), 1) << s(lis.operations().join(u' '));
    // Adding the record is not enough; it must also have been saved, once, under the same group
    // number.
    EXPECT_EQ(lis.operations().filter(QStringLiteral("Save|730001/")).size(), 1) << s(lis.operations().join(u' '));
    // No entry of the group may remain in one of these states, so nothing is left to be sent again
    // later.
    EXPECT_EQ(a.scalar("SELECT count(*) FROM YS_JYXTFS WHERE ZT0000 IN ('0','2','P') AND YJFZH0 = '730001'").toInt(), 0);
    EXPECT_FALSE(db.inTransaction());
}

// 作废 decides by the order's state as it is when the void runs, not as the list showed
// it: the cashier charges the prescription (or the request) from another workstation after
// the list was read; the void refuses with the pages' text and both copies stay charged. An
// order still unpaid is voided in both copies.
TEST_F(ImportTest, AVoidRefusesAnOrderChargedSinceTheListWasRead)
{
    // Builds the gap between reading and acting: the list and the popup are made while the order
    // is unpaid, then the charge is written on the admin connection, then the action runs. Two
    // cases leave the charge out and show that the same steps do void an unpaid order.
    DbSession& a = admin();
    struct Case {
        const char* name;
        const char* number;
        const char* chargedBy;  // what the cashier's workstation does after the list was read; null: nothing
        const char* message;    // null: voided
        const char* states;     // pharmacy/doctor copy, or the request's state, afterwards
    } cases[] = {
        {"a prescription charged meanwhile", "0000000000730001",
         "UPDATE YF_MZCF00 SET CFZT00 = '1', DJH000 = 9 WHERE CFLSH0 = '0000000000730001'",
         "对不起！该处方已发药或已收费，你无法进行删除操作！", "1/0"},
        {"a request charged meanwhile", "0000730001", "UPDATE YJ_YW0000 SET XMZT00 = '2' WHERE YJDJH0 = '0000730001'",
         "诊疗单\"心电图七三\"已经收过费，不能删除！", "2"},
        {"an unpaid prescription", "0000000000730001", nullptr, nullptr, "3/2"},
        {"an unpaid request", "0000730001", nullptr, nullptr, "6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All three states are set back at the start of every round, as the earlier cases have
        // charged or voided these orders.
        a.exec("UPDATE YF_MZCF00 SET CFZT00 = '0', DJH000 = 0 WHERE CFLSH0 = '0000000000730001'");
        a.exec("UPDATE YS_CFXXB0 SET CFZT00 = '0' WHERE CFLSH0 = '0000000000730001'");
        a.exec("UPDATE YJ_YW0000 SET XMZT00 = '1' WHERE YJDJH0 = '0000730001'");
        auto* w = openOnEarlierOrders();
        HistoryOrdersTab* tab = Find<HistoryOrdersTab>(w, "tsJZHZ");
        clickRow(Find<TDBGridEh>(tab, "DBGridEhCfzl"), rowOf(Find<TDBGridEh>(tab, "DBGridEhCfzl"), "CFLSH0", QString::fromLatin1(c.number)));
        tab->PopupMenu1Popup();
        // The action must still be offered here. If the popup already knew of the charge, the
        // refusal inside the void would not be tested at all.
        ASSERT_TRUE(Find<QAction>(tab, "Nzf")->isVisible()) << "the list shows the order unpaid";
        if (c.chargedBy)
            a.exec(QString::fromUtf8(c.chargedBy));
        Find<QAction>(tab, "Nzf")->trigger();
        if (c.message)
            boxes.expectOne(IMessageBoxes::Warning, u(c.message));
        EXPECT_EQ(boxes.pending(), 0u);
        // Sixteen characters are a prescription, ten a request. For a prescription the states of
        // both copies are joined, pharmacy first: "1/0" is charged at the pharmacy with the
        // doctor's copy untouched, "3/2" is voided in both.
        const bool prescription = QString::fromLatin1(c.number).size() == 16;
        const QString states =
            prescription ? a.scalar("SELECT b.CFZT00 || '/' || a.CFZT00 FROM YS_CFXXB0 a JOIN YF_MZCF00 b ON "
                                    "b.CFLSH0 = a.CFLSH0 WHERE a.CFLSH0 = '0000000000730001'")
                               .toString()
                         : a.scalar("SELECT XMZT00 FROM YJ_YW0000 WHERE YJDJH0 = '0000730001'").toString();
        EXPECT_EQ(s(states), c.states);
        EXPECT_FALSE(db.inTransaction());
        closeArea();
    }
}

// The fixture's prescription is already charged, so the reversal is offered at once. It must
// produce a prescription of its own with the negative total, -(4.8 + 3.0) = -7.80, linked to the
// original through BCCFH0, and with both lines, the stopped drug's included.
TEST_F(ImportTest, AChargedPrescriptionIsAskedToBeReversedWithAllItsLines)
{
    auto* w = openOnEarlierOrders();
    HistoryOrdersTab* tab = Find<HistoryOrdersTab>(w, "tsJZHZ");
    clickRow(Find<TDBGridEh>(tab, "DBGridEhCfzl"), rowOf(Find<TDBGridEh>(tab, "DBGridEhCfzl"), "CFLSH0", QStringLiteral("0000000000730001")));
    tab->PopupMenu1Popup();
    ASSERT_TRUE(Find<QAction>(tab, "NCxsq")->isVisible()) << "charged, another doctor's: offered in the patient's history";
    boxes.answer(IMessageBoxes::Yes);
    Find<QAction>(tab, "NCxsq")->trigger();
    boxes.expectOne(IMessageBoxes::Question, u("是否真的要对处方“西药处方”等进行申请冲消"));
    DbResult r = admin().exec("SELECT CFLSH0, CFZJE0 FROM YF_MZCF00 WHERE BCCFH0 = '0000000000730001'");
    ASSERT_TRUE(r.next());
    EXPECT_EQ(s(r.text("CFZJE0")), "-7.80");
    EXPECT_EQ(admin().scalar({"SELECT count(*) FROM YF_MZCFMX WHERE CFLSH0 = ?", {r.text("CFLSH0")}}).toInt(), 2);
    EXPECT_FALSE(db.inTransaction());

    // With YS_brcx "Y" the write-off is not offered here.
    WsParams.YS_brcx = true;
    // The reversal just made is removed first. An order already reversed offers no second one, so
    // the missing action would otherwise prove nothing about the parameter.
    admin().exec({"DELETE FROM YF_MZCFMX WHERE CFLSH0 = ?", {r.text("CFLSH0")}});
    admin().exec("DELETE FROM YF_MZCF00 WHERE BCCFH0 = '0000000000730001'");
    // Two clicks leave the box as it was, but make the tab read its list again, so it no longer
    // shows the deleted reversal.
    Find<QCheckBox>(Find<HistoryOrdersTab>(w, "tsJZHZ"), "CheckBox1")->click();
    Find<QCheckBox>(Find<HistoryOrdersTab>(w, "tsJZHZ"), "CheckBox1")->click();
    clickRow(Find<TDBGridEh>(tab, "DBGridEhCfzl"), rowOf(Find<TDBGridEh>(tab, "DBGridEhCfzl"), "CFLSH0", QStringLiteral("0000000000730001")));
    tab->PopupMenu1Popup();
    EXPECT_FALSE(Find<QAction>(tab, "NCxsq")->isVisible());
}

}  // namespace

namespace {

// The result query windows over 陈五's requests.
class ResultQueryTest : public ImportTest {
protected:
    // The window goes before the rows and the connection it uses. The pointer is a QPointer: if
    // the window was already destroyed it is null, and deleting null does nothing.
    void TearDown() override
    {
        delete m_window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        admin().exec("DELETE FROM BM_ZLZD00 WHERE ZLXMID = 7330");
        ImportTest::TearDown();
    }
    // Creates a query window of the wanted class on the tested connection and remembers it for
    // TearDown. It waits until the window is exposed, so that clicks sent afterwards meet a window
    // that is really on the screen.
    template <typename W> W* show()
    {
        auto* w = new W(db);
        m_window = w;
        w->resize(1000, 650);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        return w;
    }
    // Finds a class by part of its text, since the entries may hold more than the bare name. The
    // result is -1 if there is none; the test asserts both classes before it selects one by this
    // index.
    static int classIndex(TFrm_JYJCBGCX* w, const char* name)
    {
        return Find<QComboBox>(w, "TCMB_XMFL")->findText(u(name), Qt::MatchContains);
    }

private:
    // Only the window shown last is remembered, so a test should call show() once.
    QPointer<QWidget> m_window;
};

// Narrows one list step by step: no patient, the patient, the wrong class, the right class, a
// later start date. The request was ordered five days ago, so it is inside the seven days offered
// at first and outside a start three days back.
TEST_F(ResultQueryTest, TheReportQueryListsThePatientsRequestsOfTheChosenClass)
{
    // An item of kind '4' beside the fixture's item of kind '3': the test expects a class for
    // laboratory work and one for examinations in the box.
    admin().exec("INSERT INTO BM_ZLZD00 (ZLXMID, ZLXMJC, LBBH00) VALUES (7330, '血糖七三', '4')");
    auto* w = show<TFrm_JYJCBGCX>();
    EXPECT_EQ(s(w->windowTitle()), "检验检查报告查询");
    EXPECT_EQ(s(Find<QComboBox>(w, "TCMB_XMFL")->itemText(0)), "全部");
    ASSERT_GE(classIndex(w, "检查"), 0);
    ASSERT_GE(classIndex(w, "检验"), 0);
    click(Find<QPushButton>(w, "btnFetchData"));
    // The query must not be opened without a patient; an open but empty one would fail here as
    // well.
    EXPECT_FALSE(w->QueryCfzl.Active()) << "no patient, no list";

    w->LoadPatient(QString::number(Chen));
    EXPECT_EQ(s(Find<QLineEdit>(w, "Edtxm")->text()), "陈五");
    EXPECT_EQ(s(Find<QLineEdit>(w, "Edtxb")->text()), "男");
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEhCfzl"), "CFLSH0"), (QStringList{"0000730001"})) << "requests only, of the last 7 days";
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEhCfmx"), "YPMCGG"), (QStringList{u("十二导联")}));
    EXPECT_TRUE(Find<QPushButton>(w, "btnTwbg")->isEnabled()) << "a charged request";
    EXPECT_TRUE(Find<QPushButton>(w, "btnWzbg")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(w, "btnJybg")->isEnabled()) << "no lab request";

    Find<QComboBox>(w, "TCMB_XMFL")->setCurrentIndex(classIndex(w, "检验"));
    click(Find<QPushButton>(w, "btnFetchData"));
    EXPECT_TRUE(column(Find<TDBGridEh>(w, "DBGridEhCfzl"), "CFLSH0").isEmpty());
    Find<QComboBox>(w, "TCMB_XMFL")->setCurrentIndex(classIndex(w, "检查"));
    click(Find<QPushButton>(w, "btnFetchData"));
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEhCfzl"), "CFLSH0"), (QStringList{"0000730001"}));

    // Only the start date moves; the class stays the one that listed the request a moment before,
    // so the date alone empties the list.
    Find<QDateEdit>(w, "dtmpckr_KSRQ")->setDate(todayDate().addDays(-3));
    click(Find<QPushButton>(w, "btnFetchData"));
    EXPECT_TRUE(column(Find<TDBGridEh>(w, "DBGridEhCfzl"), "CFLSH0").isEmpty()) << "ordered five days ago";

    w->LoadPatient(QStringLiteral("799999"));
    boxes.expectOne(IMessageBoxes::Warning, u("无此病人信息！"));
}

// The same button is pressed twice, before and after the report row is written. The second press
// finds the report without the list being read again, so the report is looked up at the moment of
// the click.
TEST_F(ResultQueryTest, TheTextReportOfTheQueryWindowsRowOpensOrIsMissing)
{
    auto* w = show<TFrm_JYJCBGCX>();
    w->LoadPatient(QString::number(Chen));
    click(Find<QPushButton>(w, "btnWzbg"));
    boxes.expectOne(IMessageBoxes::Warning, u("该项目还没有文字报告"));
    admin().exec("INSERT INTO YJ_YWJCBG (YJDJH0, JCSJ00, ZDJG00) VALUES ('0000730001', '窦性心律', '正常心电图')");
    QString conclusion;
    SetModalHandler([&conclusion](QWidget* dialog) {
        if (auto* report = qobject_cast<TFrmYs_wzbg*>(dialog))
            conclusion = report->mmo_zdjg->toPlainText();
        return int(QDialog::Accepted);
    });
    click(Find<QPushButton>(w, "btnWzbg"));
    EXPECT_EQ(s(conclusion), "正常心电图");
    SetModalHandler({});
    // The base clean-up doesn't touch this table, so the test deletes its own report row after it
    // has taken off the handler that refers to a local variable.
    admin().exec("DELETE FROM YJ_YWJCBG WHERE YJDJH0 = '0000730001'");
}

// Searches by the visit's number instead of the patient. The window starts on laboratory results,
// where the examination must not show, and finds it under the second type. At the end a reversal
// is added, and then neither the original nor the reversing row is listed.
TEST_F(ResultQueryTest, TheImageAndLabResultWindowListsChargedUnreversedRequestsByNumber)
{
    auto* w = show<TfrmYS_JYPACSCX>();
    EXPECT_EQ(s(w->windowTitle()), "影像与检验结果查看");
    EXPECT_EQ(s(Find<QComboBox>(w, "cbbLX")->currentText()), "检验");
    EXPECT_TRUE(Find<QRadioButton>(w, "rbMZ")->isChecked());
    EXPECT_EQ(Find<QDateEdit>(w, "dtpKsrq")->date(), todayDate().addDays(-30));
    Find<QLineEdit>(w, "EdtHm")->setFocus();
    type(Find<QLineEdit>(w, "EdtHm"), QStringLiteral("730001"));
    click(Find<QPushButton>(w, "btnQuery"));
    EXPECT_TRUE(column(Find<TDBGridEh>(w, "DBGridEh1"), "YJDJH0").isEmpty()) << "no lab request";
    Find<QComboBox>(w, "cbbLX")->setCurrentIndex(1);
    // A list of the old type under a newly chosen one would mislead, so the window has to close it
    // and wait for the next query.
    EXPECT_FALSE(w->QueryYJ.Active()) << "a change of type closes the list";
    click(Find<QPushButton>(w, "btnQuery"));
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEh1"), "YJDJH0"), (QStringList{"0000730001"}));
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEh1"), "XMZTMC"), (QStringList{u("已收费")}));
    EXPECT_EQ(titles(Find<TDBGridEh>(w, "DBGridEh1")), (QStringList{u("病人姓名"), u("性别"), u("住院号/挂号号"), u("开单日期"),
                                                  u("开单时间"), u("项目名称"), u("项目状态")}));
    Find<TDBGridEh>(w, "DBGridEh1")->setFocus();
    w->PMenuYjPopup();
    EXPECT_TRUE(Find<QAction>(w, "MyTwbg")->isVisible());
    EXPECT_TRUE(Find<QAction>(w, "MYwzbg")->isVisible());
    EXPECT_FALSE(Find<QAction>(w, "MyLis")->isVisible()) << "an exam";

    // A reversed request and one of no quantity are never listed.
    admin().exec({"INSERT INTO YJ_YW0000 (YJDJH0, BRID00, ZYGHID, ZYHGHH, MZZYBZ, ZLXMID, SL0000, KDRQ00, XMZT00, CXDJH0) "
                 "VALUES ('0000730009', ?, ?, '730001', '0', 7320, -1, ?, '2', '0000730001'), "
                 "('0000730008', ?, ?, '730001', '0', 7320, 0, ?, '3', NULL)",
                 {Chen, EarlierVisit, today(), Chen, EarlierVisit, today()}});
    // Three requests now match the number and none is shown: the original because 0000730009
    // reverses it, that one for its quantity of -1, and 0000730008 for its quantity of 0. The
    // added rows carry the patient and are removed with his other requests.
    click(Find<QPushButton>(w, "btnQuery"));
    EXPECT_TRUE(column(Find<TDBGridEh>(w, "DBGridEh1"), "YJDJH0").isEmpty());
    EXPECT_EQ(boxes.pending(), 0u);
}

}  // namespace

namespace {

// The optometry tab: a contact-lens prescription of today's visit and a frame-glasses
// prescription of the earlier one.
class OptometryTabTest : public ImportTest {
protected:
    // Puts one prescription of each kind on the two visits, so stepping between the visits must
    // also change the page. Both carry the patient's key, by which the base TearDown deletes them.
    void SetUp() override
    {
        ImportTest::SetUp();
        // CFLX00 '0' marks frame glasses. The three direction codes are chosen to differ, '3', '2'
        // and '1', so every pattern of far and near ticks occurs once; '斜' is a direction the
        // selection box doesn't have.
        admin().exec(
            {"INSERT INTO YS_YGCFB0 (YGLSH0, GHID00, GHH000, BRID00, BRXM00, XB0000, YSXM00, KDRQ00, CFLX00, ZYQJ00, "
            "YYQJ00, ZYZX00, ZYSLFX, YYSLFX, SYSLFX, ZYDX00, YYDX00, ZDY000, SYTJ00, BZ0000, GXCD00) VALUES "
            "(7301, ?, '730001', ?, '陈五', '男', '李二', ?, '0', '-2.00', '-1.75', '90', '3', '2', '1', '上', '斜', '右', "
            "'62', '看远用', '2mm')",
            {EarlierVisit, Chen, ymd(-5, admin())}});
        // CFLX00 '1' marks contact lenses. The left design is one the box knows and the right one
        // is not, so both outcomes are seen in one row.
        admin().exec({"INSERT INTO YS_YGCFB0 (YGLSH0, GHID00, GHH000, BRID00, BRXM00, XB0000, YSXM00, KDRQ00, CFLX00, "
                     "ZYLX00, YYLX00, ZYSJ00, YYSJ00, ZYZJ01, ZYQLBJ, YYSL00, BZ0000) VALUES "
                     "(7302, ?, '730002', ?, '陈五', '男', '张一', ?, '1', '硬', 'O-K镜', 'BOXO', '自由曲面', '10.6', "
                     "'8.4', '1.0', '夜戴')",
                     {TodaysVisit, Chen, today()}});
    }
    static QStringList numbers(HistoryWindow* w) { return column(Find<TDBGridEh>(Find<HistoryOptometryTab>(w, "TYGCF"), "DBGridEh1"), "YGLSH0"); }
};

// The parameter is left at its default here. Besides hiding the tab, the window must not open the
// query behind it.
TEST_F(OptometryTabTest, TheTabIsAbsentWhileOptometryIsOff)
{
    auto* w = openHistory();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(tabShown(Find<QTabWidget>(w, "PgConCF"), Find<HistoryOptometryTab>(w, "TYGCF")));
    EXPECT_FALSE(Find<HistoryOptometryTab>(w, "TYGCF")->QueryYGCFCX.Active()) << "the list is never read";
}

// Visits both pages by stepping from today's visit to the earlier one, then lists all visits, then
// clears the pages. Values the boxes don't know give index -1, so an unknown text is not replaced
// by some other entry.
TEST_F(OptometryTabTest, ADoctorSeesTheChosenVisitsPrescriptionOnItsPage)
{
    // Set before the window is opened, since the tabs are arranged while it opens.
    WsParams.YS_SFQYSGXT = true;
    auto* w = openHistory();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(tabShown(Find<QTabWidget>(w, "PgConCF"), Find<HistoryOptometryTab>(w, "TYGCF")));
    HistoryOptometryTab* t = Find<HistoryOptometryTab>(w, "TYGCF");
    EXPECT_EQ(s(Find<QTabWidget>(w, "PgConCF")->tabText(Find<QTabWidget>(w, "PgConCF")->indexOf(t))), "验光处方(&3)");
    // Today's visit: its contact lenses; a design the box does not know leaves it empty.
    EXPECT_EQ(numbers(w), (QStringList{"7302"}));
    EXPECT_EQ(Find<QTabWidget>(t, "YGCF_GJJ")->currentWidget(), Find<QWidget>(t, "TsContact"));
    EXPECT_EQ(s(t->combo("EcmbZYLX")->currentText()), "硬");
    EXPECT_EQ(s(t->combo("EcmbYYLX")->currentText()), "O-K镜");
    EXPECT_EQ(s(t->combo("EcmbZYSJ")->currentText()), "BOXO");
    EXPECT_EQ(t->combo("EcmbYYSJ")->currentIndex(), -1);
    EXPECT_EQ(s(t->edit("EditZYZJ00")->text()), "10.6");
    EXPECT_EQ(s(t->edit("EditYYSL")->text()), "1.0");
    EXPECT_EQ(s(t->edit("EditBZ1")->text()), "夜戴");

    // The earlier visit: frame glasses, the far and near ticks by their codes.
    click(Find<QPushButton>(w, "TBtnPrev"));
    EXPECT_EQ(numbers(w), (QStringList{"7301"}));
    EXPECT_EQ(Find<QTabWidget>(t, "YGCF_GJJ")->currentWidget(), Find<QWidget>(t, "TsFrame"));
    EXPECT_EQ(s(t->edit("EditZYQJ")->text()), "-2.00");
    EXPECT_EQ(s(t->edit("EditZYZX")->text()), "90");
    EXPECT_EQ(s(t->edit("EditSYYSTJ")->text()), "62");
    EXPECT_EQ(s(t->edit("EditGXCD")->text()), "2mm") << "the hidden panel";
    EXPECT_EQ(s(t->combo("EcmbZYDX")->currentText()), "上");
    EXPECT_EQ(t->combo("EcmbYYDX")->currentIndex(), -1) << "a direction not among the items";
    EXPECT_EQ(s(t->combo("EcmbZDY")->currentText()), "右");
    // Worked out from the codes stored by SetUp: '3' ticks far and near, '2' neither, '1' far
    // alone. The boxes are named in pairs, the far one first.
    struct Tick {
        const char* name;
        bool on;
    } ticks[] = {{"ChBTJZYY", true},  {"ChBTJZYJ", true},  {"ChBTJYYY", false},
                 {"ChBTJYYJ", false}, {"ChBSYTJY", true},  {"ChBSYTJJ", false}};
    for (const Tick& k : ticks)
        EXPECT_EQ(t->tick(QLatin1String(k.name))->isChecked(), k.on) << k.name;

    // All the patient's visits while 显示此人历次诊疗信息 is ticked, newest first.
    Find<QCheckBox>(Find<HistoryOrdersTab>(w, "tsJZHZ"), "CheckBox1")->setChecked(true);
    // The tick box belongs to the orders tab but governs this list as well. Moving to another
    // visit has the list read again, now for all visits of the patient.
    click(Find<QPushButton>(w, "TBtnLast"));
    EXPECT_EQ(numbers(w), (QStringList{"7302", "7301"}));

    // A row without a number clears both pages and ticks every far and near box.
    t->ShowOptometryPrescription(QString());
    EXPECT_TRUE(t->edit("EditZYQJ")->text().isEmpty());
    EXPECT_TRUE(t->edit("EditBZ1")->text().isEmpty());
    // The boxes go back to an entry and not to empty: the one that had index -1 for the unknown
    // direction now shows '上'.
    EXPECT_EQ(s(t->combo("EcmbYYDX")->currentText()), "上");
    for (const Tick& k : ticks)
        EXPECT_TRUE(t->tick(QLatin1String(k.name))->isChecked()) << k.name;
}

// The login alone makes the difference: the same window on the same patient loses its other three
// tabs, and the list holds the prescriptions of both visits from the start, without the tick box
// being used.
TEST_F(OptometryTabTest, OptometryStaffSeeOnlyThisTabWithEveryPrescription)
{
    WsParams.YS_SFQYSGXT = true;
    // Like the parameter, it must be set before the window opens, because the tabs shown depend on
    // it.
    Login().ViewOnlyDoctor = true;
    auto* w = openHistory();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(tabShown(Find<QTabWidget>(w, "PgConCF"), Find<QWidget>(w, "TSGhxx")));
    EXPECT_FALSE(tabShown(Find<QTabWidget>(w, "PgConCF"), Find<VisitRecordTab>(w, "tsJBXX")));
    EXPECT_FALSE(tabShown(Find<QTabWidget>(w, "PgConCF"), Find<HistoryOrdersTab>(w, "tsJZHZ")));
    EXPECT_TRUE(tabShown(Find<QTabWidget>(w, "PgConCF"), Find<HistoryOptometryTab>(w, "TYGCF")));
    EXPECT_EQ(numbers(w), (QStringList{"7302", "7301"}));
}

}  // namespace

namespace {

// "检查结果报告查看" over 陈五's request, reported for these tests.
class ReportViewTest : public ImportTest {
protected:
    // Makes the request a reported one with its report text and gives the patient a card. The
    // first test finds him by the number of his visit, the second by this card.
    void SetUp() override
    {
        ImportTest::SetUp();
        admin().exec("UPDATE YJ_YW0000 SET XMZT00 = '4' WHERE YJDJH0 = '0000730001'");
        admin().exec({"INSERT INTO YJ_YWJCBG (YJDJH0, JCSJ00, ZDJG00, JGBG00) VALUES ('0000730001', '窦性心律', '正常心电图', ?)",
                     {rtf(u("心率七十二次每分"))}});
        admin().exec({"INSERT INTO IC_YHXX00 (ICKH00, BRID00, ZT0000) VALUES ('C730005', ?, '1')", {Chen}});
    }
    // The two replacements are taken off first, as they refer to a list that lived in the test.
    // After that the window goes, then the rows made here, then those of the base.
    void TearDown() override
    {
        SetWebAddressOpener({});
        SetOutsideProgramStarter({});
        delete m_window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        admin().exec("DELETE FROM IC_YHXX00 WHERE ICKH00 = 'C730005'");
        admin().exec("DELETE FROM YJ_YWJCBG WHERE YJDJH0 = '0000730001'");
        ImportTest::TearDown();
    }
    // Creates the window only when the test asks for it, because its mode is taken from a
    // parameter that the card test sets beforehand.
    TFrmYS_JCJGCK* show()
    {
        auto* w = new TFrmYS_JCJGCK(db);
        m_window = w;
        w->resize(1000, 600);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        return w;
    }

private:
    QPointer<QWidget> m_window;
};

// Without the card parameter the window searches by registration number. The second number has the
// same patient but no reported request, so both the list and the report beside it must empty and
// not keep what the first search had shown.
TEST_F(ReportViewTest, ARegistrationNumberListsItsReportedRequestsWithTheReportBeside)
{
    auto* w = show();
    EXPECT_EQ(s(w->windowTitle()), "检查结果报告查看");
    EXPECT_FALSE(Find<QPushButton>(w, "ToolButton1")->isVisible());
    EXPECT_EQ(s(Find<QPushButton>(w, "Btnsearch")->text()), "查询(&S)");
    enter(Find<QLineEdit>(w, "UMEdtZYHGHH"), QStringLiteral("730001"));
    EXPECT_EQ(s(Find<QLineEdit>(w, "EdtXm")->text()), "陈五");
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEh1"), "YJDJH0"), (QStringList{"0000730001"}));
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEh1"), "MZZYBZ"), (QStringList{u("门")}));
    EXPECT_EQ(s(Find<QTextEdit>(w, "DBREdtJGBG")->toPlainText().trimmed()), "心率七十二次每分");
    EXPECT_TRUE(Find<QTextEdit>(w, "DBREdtJGBG")->isReadOnly());
    enter(Find<QLineEdit>(w, "UMEdtZYHGHH"), QStringLiteral("730002"));
    EXPECT_TRUE(column(Find<TDBGridEh>(w, "DBGridEh1"), "YJDJH0").isEmpty()) << "today's visit has no reported request";
    EXPECT_TRUE(Find<QTextEdit>(w, "DBREdtJGBG")->toPlainText().isEmpty());
}

// Both ways out of the program are replaced by functions that write down what they are given, so
// nothing is really opened. The order of the collected entries shows which button did what: the
// lab page first, then the viewer.
TEST_F(ReportViewTest, TheCardModeOpensTheLabPageAndTheViewerProgramForTheCard)
{
    // This value switches the window to its card mode and must be in place before the window is
    // created; the label and the buttons are checked first to prove that it was.
    WsParams.YK_YYGXH = QStringLiteral("13");
    QStringList opened;
    SetWebAddressOpener([&opened](const QUrl& url) {
        opened << url.toString();
        return true;
    });
    // Joins the program and its arguments with bars, so the comparison shows where one argument
    // ends and the next begins.
    SetOutsideProgramStarter([&opened](const QString& program, const QStringList& arguments) {
        opened << program + QLatin1Char('|') + arguments.join(QLatin1Char('|'));
        return true;
    });
    auto* w = show();
    EXPECT_EQ(s(Find<QLabel>(w, "Label7")->text()), "卡 号:");
    EXPECT_EQ(s(Find<QPushButton>(w, "Btnsearch")->text()), "检验报告");
    EXPECT_TRUE(Find<QPushButton>(w, "ToolButton1")->isVisible());
    enter(Find<QLineEdit>(w, "UMEdtZYHGHH"), QStringLiteral("C730005"));
    EXPECT_EQ(s(Find<QLineEdit>(w, "EdtXm")->text()), "陈五");
    click(Find<QPushButton>(w, "Btnsearch"));
    EXPECT_TRUE(opened.isEmpty()) << "no LIS address, no page";
    // The card number is appended to the address in single quotes, while the viewer's command gets
    // it bare at the end of its last argument.
    WsParams.YS_LISBGWZ = QStringLiteral("http://lis/report?card=");
    click(Find<QPushButton>(w, "Btnsearch"));
    WsParams.PACSEXELJ = QStringLiteral("/opt/pacs/view --card=");
    click(Find<QPushButton>(w, "ToolButton1"));
    EXPECT_EQ(opened, (QStringList{QStringLiteral("http://lis/report?card='C730005'"),
                                   QStringLiteral("/opt/pacs/view|--card=C730005")}));
    // A number with blanks or quotes would add arguments of its own: the viewer is not started.
    opened.clear();
    Find<QLineEdit>(w, "UMEdtZYHGHH")->setText(QStringLiteral("C730005 --delete-all"));
    // The number is put straight into the edit, without Enter, so the window must examine it at
    // the moment the viewer is asked for.
    click(Find<QPushButton>(w, "ToolButton1"));
    Find<QLineEdit>(w, "UMEdtZYHGHH")->setText(QStringLiteral("C73'0005"));
    click(Find<QPushButton>(w, "ToolButton1"));
    // Both attempts, the one with a blank and the one with a quote, have to leave the list empty.
    EXPECT_TRUE(opened.isEmpty()) << s(opened.join(u' '));
}

// The department's history shows the chosen visit's orders with a total and no ticks; only
// the ordering doctor gets actions, and the hospital-wide limits of the popup follow.
// The visit grid shares the orders tab's popup: 退号申请 shows on a visit of the asking
// doctor that he has seen, nowhere else; in the one-patient history 刷新(&R) there shows
// every visit again after a filter of the visit grid.
TEST_F(ImportTest, TheVisitGridsPopupOffersTheCancelRequestAndItsRefreshClearsTheVisitFilter)
{
    auto* w = openHistory();
    ASSERT_NE(w, nullptr);
    TDBGridEh* g = Find<TDBGridEh>(w, "DBGridEhGH");
    ASSERT_EQ(column(g, "GHH000"), (QStringList{"730002", "730001"}));
    QMenu* menu = Find<QMenu>(Find<HistoryOrdersTab>(w, "tsJZHZ"), "PopupMenu1");
    // Gives the texts of the items a right click on a row would offer. The row is made current
    // first, then the event is delivered at once, the visible actions are read and the menu is
    // hidden for the next call.
    const auto rightClick = [&](int row) {
        clickRow(g, row);
        const QRect r = g->visualRect(g->model()->index(row, 1));
        QContextMenuEvent e(QContextMenuEvent::Mouse, r.center(), g->viewport()->mapToGlobal(r.center()));
        QApplication::sendEvent(g->viewport(), &e);
        QStringList items;
        for (QAction* a : menu->actions())
            if (a->isVisible())
                items << a->text();
        menu->hide();
        return items;
    };
    EXPECT_EQ(rightClick(0), QStringList{u("刷新(&R)")}) << "张一's own visit, not seen yet";
    EXPECT_EQ(rightClick(1), QStringList{u("刷新(&R)")}) << "李二's visit";
    // The login is changed while the window stays open, so the popup has to ask who the doctor is
    // each time it is shown.
    Login().CurEmpNo = 7002;
    // Puts the login back when the test ends, also after a failed ASSERT.
    const auto back = qScopeGuard([] { Login().CurEmpNo = DrZhang; });
    EXPECT_EQ(rightClick(1), (QStringList{u("退号申请"), u("刷新(&R)")})) << "李二 saw him";
    EXPECT_EQ(rightClick(0), QStringList{u("刷新(&R)")});

    // A filter of the visit grid, then 刷新 of its popup: every visit again.
    dialogs.expect(QStringLiteral("FrmLookFor_GridEh"), [](QWidget* d) {
        // Plays the user in the search dialog: it fills in the number and confirms. For a dialog
        // of another class it returns 0, and the filter that follows would then not be set.
        auto* f = qobject_cast<TFrmLookFor_GridEh*>(d);
        if (!f)
            return 0;
        f->FormShow();
        Find<QLineEdit>(f, "EdtString")->setText(QStringLiteral("730001"));
        f->BtnOKClick();
        return int(QDialog::Accepted);
    });
    // The filter works on the column of the current cell, so the cell is placed in the number's
    // column first.
    g->setCurrentIndex(g->model()->index(1, fieldColumn(g, "GHH000")));
    Find<TDbGridEhFilter>(w, "GridFilter")->FilterCurrentColumn();
    ASSERT_EQ(column(g, "GHH000"), QStringList{"730001"});
    // The filtered list has a single row, and it is the earlier visit: the item for its doctor
    // must follow the visit to row 0.
    ASSERT_EQ(rightClick(0), (QStringList{u("退号申请"), u("刷新(&R)")}));
    Find<QAction>(menu, "MnuRefresh")->trigger();
    EXPECT_EQ(column(g, "GHH000"), (QStringList{"730002", "730001"}));
    Find<QAction>(menu, "NThsq")->trigger();
    EXPECT_EQ(boxes.pending(), 0u) << "退号申请 has no action of its own";
    EXPECT_FALSE(db.inTransaction());
}

// Shows the orders of a visit in the department's window and looks at the popup as two doctors,
// 7001, who ordered nothing here, and 7002, who ordered both. It then runs two actions, saving as
// a template and voiding. The grid's rows are the prescription in row 0 and the request in row 1.
TEST_F(ImportTest, TheDepartmentHistoryOffersTheOrderActionsOnlyToTheOrderingDoctor)
{
    TfrmYS_Bscx* w = deptOnRecordTab(QStringLiteral("730001"));
    ASSERT_GE(rowOf(Find<TDBGridEh>(w, "DBGridEhGH"), "GHH000", u("730001")), 0);
    Find<QTabWidget>(w, "PgConCF")->setCurrentWidget(Find<HistoryOrdersTab>(w, "tsJZHZ"));
    clickRow(Find<TDBGridEh>(w, "DBGridEhGH"), rowOf(Find<TDBGridEh>(w, "DBGridEhGH"), "GHH000", u("730001")));
    HistoryOrdersTab* tab = Find<HistoryOrdersTab>(w, "tsJZHZ");
    TDBGridEh* g = Find<TDBGridEh>(tab, "DBGridEhCfzl");
    EXPECT_EQ(column(g, "CFLSH0"), (QStringList{u("0000000000730001"), u("0000730001")})) << "prescriptions first";
    EXPECT_EQ(fieldColumn(g, "YYBZ00"), -1) << "no tick column outside the patient's history";
    EXPECT_FALSE(Find<QCheckBox>(tab, "CheckBox1")->isVisible());
    // The total under the list adds both orders, 7.8 for the prescription and 25 for the request.
    EXPECT_EQ(s(footer(g, "CFZJE0")), "32.8");
    EXPECT_EQ(column(Find<TDBGridEh>(tab, "DBGridEhCfmx"), "YPMCGG").size(), 2) << "the first row's lines";
    EXPECT_FALSE(Find<QPushButton>(w, "BtnImport")->isVisible());

    // 张一 did not order them: nothing offered.
    clickRow(g, 1);
    g->setFocus();
    tab->PopupMenu1Popup();
    for (QAction* a : Find<QMenu>(tab, "PopupMenu1")->actions())
        EXPECT_FALSE(a->isVisible()) << s(a->text());

    // As 李二, who ordered both: the charged request may be reversed (no days limit set)
    // and shows its reports; the charged prescription may be reversed and its special
    // disease changed.
    Login().CurEmpNo = 7002;
    // The guard goes in right after the change, so no ASSERT further down can leave doctor 7002
    // logged in.
    const auto back = qScopeGuard([] { Login().CurEmpNo = DrZhang; });
    tab->PopupMenu1Popup();
    EXPECT_TRUE(Find<QAction>(tab, "NCxsq")->isVisible());
    EXPECT_TRUE(Find<QAction>(tab, "MyTwbg")->isVisible());
    EXPECT_FALSE(Find<QAction>(tab, "Nzf")->isVisible());
    EXPECT_FALSE(Find<QAction>(tab, "N1")->isVisible()) << "requests only in the patient's history";
    // The popup reads the limit each time it is asked, so it is changed here without opening the
    // window again.
    WsParams.YS_BSCXJMXMCXYXTS = QStringLiteral("3");
    tab->PopupMenu1Popup();
    EXPECT_FALSE(Find<QAction>(tab, "NCxsq")->isVisible()) << "ordered five days ago, beyond the limit of three";
    // Takes the limit off again before the prescription is looked at; it was ordered on the same
    // day as the request.
    WsParams.YS_BSCXJMXMCXYXTS = QStringLiteral("0");
    clickRow(g, 0);
    tab->PopupMenu1Popup();
    EXPECT_TRUE(Find<QAction>(tab, "NCxsq")->isVisible());
    EXPECT_TRUE(Find<QAction>(tab, "N1")->isVisible());
    EXPECT_FALSE(Find<QAction>(tab, "Nzf")->isVisible());
    // The charged prescription may be saved as an order template: the save-as window
    // opens on it.
    ASSERT_TRUE(Find<QAction>(tab, "NCFSaveAsMB")->isVisible());
    EXPECT_FALSE(Find<QAction>(tab, "MnuRefresh")->isVisible()) << "the one-patient window's item only";
    QString savedKind;
    // The dialog is cancelled at once, so no template is saved. Its title is kept only as a sign
    // that it was opened.
    dialogs.expect(QStringLiteral("frmYs_SaveAsYzmb"), [&savedKind](QWidget* d) {
        savedKind = d->windowTitle();
        return int(QDialog::Rejected);
    });
    Find<QAction>(tab, "NCFSaveAsMB")->trigger();
    EXPECT_FALSE(savedKind.isEmpty()) << "the save-as window ran";

    // An unpaid prescription is voided without a question; the list is read again.
    admin().exec("UPDATE YF_MZCF00 SET CFZT00 = '0' WHERE CFLSH0 = '0000000000730001'");
    // The state was changed on the admin connection, so the tab has to drop its orders and read
    // them again; the popup would otherwise still take the prescription for a charged one.
    tab->CloseOrders();
    w->tsJZHZShow();
    clickRow(g, 0);
    tab->PopupMenu1Popup();
    ASSERT_TRUE(Find<QAction>(tab, "Nzf")->isVisible());
    Find<QAction>(tab, "Nzf")->trigger();
    // The void gives the two copies different codes, '3' at the pharmacy and '2' at the doctor,
    // and the list shows them as one word.
    EXPECT_EQ(s(admin().scalar("SELECT CFZT00 FROM YF_MZCF00 WHERE CFLSH0 = '0000000000730001'").toString()), "3");
    EXPECT_EQ(s(admin().scalar("SELECT CFZT00 FROM YS_CFXXB0 WHERE CFLSH0 = '0000000000730001'").toString()), "2");
    EXPECT_EQ(s(GridRowValue(g, 0, QStringLiteral("CFZT00")).toString()), "已作废");
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(boxes.pending(), 0u);
}

// 修改特殊病种 of an insurance patient's prescription: the dialog shows the prescription's
// disease and 修改 stores the chosen one on both copies; a patient who is not insured gets
// no dialog.
TEST_F(ImportTest, TheSpecialDiseaseOfAnInsurancePatientsPrescriptionIsChanged)
{
    // Two diseases are needed, the one the prescription has and the one it gets. They are removed
    // by a guard, as the base clean-up doesn't know this table.
    admin().exec("INSERT INTO BM_TSBZB0 (YBZXLB, BH0000, MC0000) VALUES ('1', 'T731', '高血压七三'), "
                 "('1', 'T732', '糖尿病七三')");
    const auto cleanup = qScopeGuard([this] { admin().exec("DELETE FROM BM_TSBZB0 WHERE BH0000 IN ('T731', 'T732')"); });
    // Only the doctor's copy gets the old disease. The change must then reach the pharmacy's copy
    // as well, which had none, so finding T732 there proves that it was written and not just kept.
    admin().exec("UPDATE YS_CFXXB0 SET TSBZBH = 'T731' WHERE CFLSH0 = '0000000000730001'");
    TfrmYS_Bscx* w = deptOnRecordTab(QStringLiteral("730001"));
    Find<QTabWidget>(w, "PgConCF")->setCurrentWidget(Find<HistoryOrdersTab>(w, "tsJZHZ"));
    clickRow(Find<TDBGridEh>(w, "DBGridEhGH"), rowOf(Find<TDBGridEh>(w, "DBGridEhGH"), "GHH000", u("730001")));
    HistoryOrdersTab* tab = Find<HistoryOrdersTab>(w, "tsJZHZ");
    ASSERT_EQ(s(GridRowValue(Find<TDBGridEh>(tab, "DBGridEhCfzl"), 0, QStringLiteral("CFLSH0")).toString()), "0000000000730001");
    clickRow(Find<TDBGridEh>(tab, "DBGridEhCfzl"), 0);

    int dialogs = 0;
    SetModalHandler([&dialogs](QWidget*) { ++dialogs; return 0; });
    // The action is triggered directly, past the popup, so the refusal for a patient without
    // insurance must lie in the action itself.
    Find<QAction>(tab, "N1")->trigger();
    EXPECT_EQ(dialogs, 0) << "陈五 is not insured";

    // The window stays open while the patient becomes an insured one. The next attempt opens the
    // dialog, so this is looked up when the action runs.
    admin().exec({"UPDATE BM_BRXXB0 SET FBBH00 = '3' WHERE BRID00 = ?", {Chen}});
    QString shownDisease;
    // Acts as the doctor in the dialog: it notes the disease shown, picks the other by its code
    // and returns 1 to confirm. If the box isn't found it returns 0, and the checks after it fail.
    SetModalHandler([&](QWidget* d) {
        ++dialogs;
        auto* box = d->findChild<TExpandComboBox*>(u("EComboBYBTSBZ"));
        EXPECT_NE(box, nullptr);
        if (!box)
            return 0;
        shownDisease = box->currentText();
        box->selectValue(u("T732"));
        return 1;
    });
    Find<QAction>(tab, "N1")->trigger();
    SetModalHandler({});
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(s(shownDisease), "高血压七三");
    EXPECT_EQ(s(admin().scalar("SELECT TSBZBH FROM YS_CFXXB0 WHERE CFLSH0 = '0000000000730001'").toString()), "T732");
    EXPECT_EQ(s(admin().scalar("SELECT TSBZBH FROM YF_MZCF00 WHERE CFLSH0 = '0000000000730001'").toString()), "T732");
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(boxes.pending(), 0u);
}

}  // namespace

namespace {

// "病人住院信息查询": the card's patient's stays, newest first, the requests of the chosen
// stay, a reported request's report page in the web-page window; a card without a patient
// is refused.
TEST_F(ImportTest, TheInpatientQueryListsTheStaysAndOpensAReportedRequestsPage)
{
    // Sets up two stays and one reported request on the later stay, then goes from the card to the
    // stays, from a stay to its requests, and from a request to its page. The web-page window is
    // replaced by an empty dialog, so only the address handed to it is tested.
    DbSession& a = admin();
    // The second stay has no discharge date and the later admission, so it must come first in the
    // list.
    a.exec({"INSERT INTO ZY_BRXXB0 (ZYID00, BRID00, ZYH000, RYRQ00, CYRQ00, XM0000) VALUES "
           "(740001, ?, 'Z001', '20250101', '20250110', '陈五'), (740002, ?, 'Z002', '20250601', NULL, '陈五')",
           {Chen, Chen}});
    // The request is tied to the stay through ZYGHID and marked as an inpatient one by MZZYBZ '1'.
    // The requests the fixture made belong to outpatient visits and must not show up here.
    a.exec({"INSERT INTO YJ_YW0000 (YJDJH0, BRID00, ZYGHID, MZZYBZ, ZLXMID, ZLXMJC, SL0000, KDYSXM, KDRQ00, XMZT00) "
           "VALUES ('0000740001', ?, 740002, '1', 7320, '心电图七三', 1, '李二', '20250602', '4')",
           {Chen}});
    a.exec("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('YS_PACSTWBGWZ', 'http://pacs/report?no=', '8')");
    // The stays and the parameter are unknown to the base clean-up. The parameter matters most:
    // left behind, it would give later tests an address where they expect none.
    auto undo = qScopeGuard([&a] {
        a.exec("DELETE FROM YJ_YW0000 WHERE YJDJH0 = '0000740001'");
        a.exec("DELETE FROM ZY_BRXXB0 WHERE ZYID00 IN (740001, 740002)");
        a.exec("DELETE FROM XT_XTCS00 WHERE NAME00 = 'YS_PACSTWBGWZ'");
    });
    ClearWindowRegistry();
    RegisterHistoryWindows();
    QString pageUrl;
    // Registered after the history windows, under the class name the program asks for. The object
    // name must be the one the expected dialog is found by.
    RegisterWindowClass(QStringLiteral("TFrmYS_OSZJYY"), [](QWidget* parent) -> QWidget* {
        auto* d = new QDialog(parent);
        d->setObjectName(QStringLiteral("FrmYS_OSZJYY"));
        return d;
    });
    dialogs.expect(QStringLiteral("FrmYS_OSZJYY"), [&pageUrl](QWidget* d) {
        pageUrl = d->property("PageUrl").toString();
        return int(QDialog::Rejected);
    });
    QMdiArea area;
    area.resize(1000, 600);
    area.show();
    auto* w = qobject_cast<TFrmYS_BRZYXXCX*>(OpenMdiWindow(&area, QStringLiteral("FrmYS_BRZYXXCX")));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(s(w->windowTitle()), "病人住院信息查询");

    // A patient key of 0 is what a card without a patient gives. It must be refused with a
    // message, and the window must stay usable for the next card.
    w->LoadPatient(QStringLiteral("0"));
    boxes.expectOne(IMessageBoxes::Warning, u("无效卡"));
    w->LoadPatient(QString::number(Chen));
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEhZyjl"), "ZYH000"), (QStringList{"Z002", "Z001"})) << "the newest stay first";
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEhJcmx"), "ZLXMJC"), QStringList{u("心电图七三")});
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEhJcmx"), "XMZT00"), QStringList{u("已报告")});
    // The place found among the titles is a place on screen. The model counts its own columns, so
    // the header translates it before the cell is addressed; the two differ as soon as a column is
    // moved.
    const int reportColumn = titles(Find<TDBGridEh>(w, "DBGridEhJcmx")).indexOf(u("文字报告"));
    ASSERT_GE(reportColumn, 0);
    const QModelIndex cell = Find<TDBGridEh>(w, "DBGridEhJcmx")->model()->index(0, Find<TDBGridEh>(w, "DBGridEhJcmx")->horizontalHeader()->logicalIndex(reportColumn));
    QTest::mouseClick(Find<TDBGridEh>(w, "DBGridEhJcmx")->viewport(), Qt::LeftButton, {}, Find<TDBGridEh>(w, "DBGridEhJcmx")->visualRect(cell).center());
    // The page's address is the parameter with the request number put at its end.
    EXPECT_EQ(s(pageUrl), "http://pacs/report?no=0000740001");
    // Moving to the earlier stay must read the requests again; the list of the later stay would
    // otherwise remain beside it.
    SetGridCurrentRow(Find<TDBGridEh>(w, "DBGridEhZyjl"), 1);
    EXPECT_TRUE(column(Find<TDBGridEh>(w, "DBGridEhJcmx"), "ZLXMJC").isEmpty()) << "the earlier stay ordered nothing";
    EXPECT_EQ(boxes.pending(), 0u);
    // This test opens its window in an area of its own, which closeArea() doesn't know, so it
    // closes the window and clears the registry itself before the area goes out of scope.
    area.closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ClearWindowRegistry();
}

}  // namespace
