// The prescription record search: the doctor's own "病人病历检索" and the hospital's
// "全院病历检索", searched as the doctor types the filters, with the lines of the chosen
// prescription. The tests add three prescriptions of 周一's visits and take them away.
#include "HistoryWindowFixture.h"
#include "support/NavigatorClicks.h"
#include "support/FindWidget.h"
#include "history/TfrmYS_JSBL.h"

#include <QDateEdit>

using namespace historytest;

namespace {

// Runs the two prescription search windows against the database and compares what their grids,
// footers and message boxes show with known rows. SetUp adds three prescriptions to the base
// fixture's visits: 01 and 02 by doctor 7001 today, 03 by doctor 7002 two days ago; TearDown
// removes them by key. A test opens a window, sets filters in widgets found by object name, starts
// the search and reads the prescription list through numbers(), which also fixes the expected
// order. The lines grid is read after the list's cursor has moved, because it shows the current
// prescription only.
class PrescriptionSearchTest : public HistoryWindowTest {
protected:
    void SetUp() override
    {
        HistoryWindowTest::SetUp();
        DbSession& a = admin();
        // Two usages with different names, so that a test can tell which column of a prescription
        // line supplied the usage shown.
        a.exec("INSERT INTO BM_YPYF00 (YFID00, YPYFMC, PYSM00, WBSM00) VALUES ('741', '口服七四', 'KF', 'KF'), "
               "('742', '先煎七四', 'XJ', 'XJ')");
        // The cycle length 1 and its unit 天 come back in the lines grid as "*1天".
        a.exec("INSERT INTO BM_PC0000 (PCID00, PCMC00, ZQCD00, ZQDW00) VALUES ('741TID', '每日三次七四', 1, '天')");
        // 周一's visit of today (张一, hypertension, onset three days ago) has a western and a
        // herbal prescription; his visit of two days ago (李二) a western one.
        a.exec({"INSERT INTO YS_CFXXB0 (CFLSH0, GHID00, GHH000, BRID00, BRXM00, YSGZH0, SSKS00, YPDLBH, CFXZ00, ZYTS00, "
               "SRRQ00, SRSJ00) VALUES "
               "('0000000000740001', 720001, '720001', 710001, '周一', 7001, 701, '0', '0', 1, ?, '08:40:00'), "
               "('0000000000740002', 720001, '720001', 710001, '周一', 7001, 701, '2', '0', 7, ?, '08:45:00'), "
               "('0000000000740003', 720002, '720002', 710001, '周一', 7002, 701, '0', '2', 1, ?, '10:20:00')",
               {today(), today(), ymd(-2, a)}});
        // The first line has only usage 741 and the second has 741 as well as decoction method
        // 742, so showing 先煎七四 for the second proves that ZJYFID was used. Prescription 03 has no
        // lines.
        a.exec("INSERT INTO YS_CFMX00 (CFID00, CFLSH0, YPMC00, YPGG00, YFID00, ZJYFID, PCID00, CSL000, JLDW00, YYSJ00, "
               "LSDJ00, YPZSL0, CFDW00) VALUES "
               "(7400011, '0000000000740001', '硝苯地平片', '10mg', '741', NULL, '741TID', 10, 'mg', 3, 0.5, 9, '片'), "
               "(7400021, '0000000000740002', '黄芪', '饮片', '741', '742', NULL, 15, 'g', NULL, 0.1, 105, 'g')");
    }
    void TearDown() override
    {
        DbSession& a = admin();
        // The prefix covers the numbers ending in 740001 to 740003. Lines go before their
        // prescriptions, and the code rows they name go last.
        a.exec("DELETE FROM YS_CFMX00 WHERE CFLSH0 LIKE '00000000007400%'");
        a.exec("DELETE FROM YS_CFXXB0 WHERE CFLSH0 LIKE '00000000007400%'");
        a.exec("DELETE FROM BM_YPYF00 WHERE YFID00 IN ('741', '742')");
        a.exec("DELETE FROM BM_PC0000 WHERE PCID00 = '741TID'");
        HistoryWindowTest::TearDown();
    }
    // Cuts each number to its last two digits, 0000000000740002 becoming "02", in the order of the
    // grid's rows. A comparison therefore checks the sorting as well as the selection.
    static QStringList numbers(TfrmYS_JSBL* w)
    {
        QStringList out;
        for (const QString& n : column(Find<TDBGridEh>(w, "DbgEHBRCF"), "CFLSH0"))
            out << n.right(2);
        return out;
    }
};

TEST_F(PrescriptionSearchTest, TheDoctorFindsHisOwnPrescriptionsOfTheDaysAndSeesTheirLines)
{
    auto* w = open<TfrmYS_JSBL>();
    EXPECT_EQ(s(w->windowTitle()), "病人病历检索");
    EXPECT_EQ(Find<QDateEdit>(w, "DateTimePicker1")->date(), todayDate());
    EXPECT_TRUE(Find<QLineEdit>(w, "EditBRBLH")->hasFocus());
    click(Find<QPushButton>(w, "TBtnCX"));
    EXPECT_EQ(numbers(w), (QStringList{"01", "02"})) << "张一's of today";
    // The inserted prescriptions carry no diagnosis; the search has to bring it in from the visit.
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DbgEHBRCF"), "JBMC00"), (QStringList{u("高血压"), u("高血压")}));
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DbgEHBRCF"), "YPDLBH"), (QStringList{u("西药"), u("草药")}));
    // The footer counts rows, not distinct registrations: both prescriptions belong to 720001 and
    // it still shows 2.
    EXPECT_EQ(s(footer(Find<TDBGridEh>(w, "DbgEHBRCF"), "GHH000")), "2");
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DbgEHBRCFMX"), "YFMC"), (QStringList{u("口服七四")}));
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DbgEHBRCFMX"), "PCMC"), (QStringList{u("每日三次七四")}));
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DbgEHBRCFMX"), "LCDW"), (QStringList{u("*1天")}));
    // The herbal prescription shows each line's decoction method as its usage.
    Find<TDBGridEh>(w, "DbgEHBRCF")->setFocus();
    // Moving the cursor from 01 to 02 must be enough to reload the lines; no search is started in
    // between.
    QTest::keyClick(Find<TDBGridEh>(w, "DbgEHBRCF"), Qt::Key_Down);
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DbgEHBRCFMX"), "YFMC"), (QStringList{u("先煎七四")}));
    // The record navigator moves over the prescriptions; the lines follow.
    EXPECT_EQ(NavigatorLandings(w, Find<TDBGridEh>(w, "DbgEHBRCF")), (QList<int>{1, 0, 0, 1}));
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DbgEHBRCFMX"), "YFMC"), (QStringList{u("先煎七四")}));

    // The filters, typed and walked with Enter: a part of the name, the exact diagnosis.
    enter(Find<QLineEdit>(w, "EditBRBLH"), QString());
    EXPECT_TRUE(Find<QLineEdit>(w, "EditBRXM")->hasFocus());
    type(Find<QLineEdit>(w, "EditBRXM"), u("一"));
    QTest::keyClick(Find<QLineEdit>(w, "EditBRXM"), Qt::Key_Return);
    EXPECT_TRUE(Find<QLineEdit>(w, "EditZZDM")->hasFocus());
    // 高血 is only the beginning of 高血压. A partial match, as the name filter makes with 一 for 周一,
    // would still list both prescriptions.
    type(Find<QLineEdit>(w, "EditZZDM"), u("高血"));
    QTest::keyClick(Find<QLineEdit>(w, "EditZZDM"), Qt::Key_Return);
    EXPECT_TRUE(Find<QLineEdit>(w, "EditGHH")->hasFocus());
    QTest::keyClick(Find<QLineEdit>(w, "EditGHH"), Qt::Key_Return);
    QTest::keyClick(Find<QDateEdit>(w, "DateTimePicker1"), Qt::Key_Return);
    // The search button is not clicked on this walk. The list held two rows before, so finding it
    // empty shows that Enter in the date pickers started a search.
    QTest::keyClick(Find<QDateEdit>(w, "DateTimePicker2"), Qt::Key_Return);
    EXPECT_TRUE(numbers(w).isEmpty()) << "the diagnosis is matched whole";
    EXPECT_EQ(s(footer(Find<TDBGridEh>(w, "DbgEHBRCF"), "GHH000")), "0");
    Find<QLineEdit>(w, "EditZZDM")->setText(u("高血压"));
    // The wider range now takes in the day of prescription 03, which leaves the doctor as the only
    // reason for its absence. The name filter 一 is still set and matches 周一.
    Find<QDateEdit>(w, "DateTimePicker1")->setDate(todayDate().addDays(-2));
    click(Find<QPushButton>(w, "TBtnCX"));
    EXPECT_EQ(numbers(w), (QStringList{"01", "02"})) << "李二's prescription is not this doctor's";
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(PrescriptionSearchTest, TheHospitalSearchListsEveryDoctorsAndLogsItsUse)
{
    // Counts the usage log rows of the hospital search: a row without TCRQ00 belongs to a window
    // still open, one with it to a window that was closed.
    const auto logRows = [this](bool closed) {
        return admin()
            .scalar(QStringLiteral("SELECT count(*) FROM XT_CDJCRZ WHERE CDMC00 = '全院病历检索' AND ") +
                    (closed ? QStringLiteral("TCRQ00 IS NOT NULL") : QStringLiteral("TCRQ00 IS NULL")))
            .toInt();
    };
    // Taken before the window opens, so that rows already in the log do not disturb the check for
    // exactly one more.
    const int openBefore = logRows(false);
    auto* w = open<TfrmYS_QYBLJS>();
    EXPECT_EQ(s(w->windowTitle()), "全院病历检索");
    EXPECT_EQ(logRows(false), openBefore + 1);
    Find<QDateEdit>(w, "DateTimePicker1")->setDate(todayDate().addDays(-2));
    click(Find<QPushButton>(w, "TBtnCX"));
    EXPECT_EQ(numbers(w), (QStringList{"01", "02", "03"})) << "by doctor, registration and number";
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DbgEHBRCF"), "ZWXM00"), (QStringList{u("张一"), u("张一"), u("李二")}));
    // The codes '0', '0' and '2' stored in CFXZ00 appear as words in the list.
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DbgEHBRCF"), "CFXZ"), (QStringList{u("普通"), u("普通"), u("麻醉")}));
    EXPECT_TRUE(titles(Find<TDBGridEh>(w, "DbgEHBRCF")).contains(u("主治医师")));

    // 打印: the list of the rows found, in the printed list's own columns.
    QStringList printedTitles;
    QString printed;
    // The answer must be queued before the click that opens the dialog. The handler fills the two
    // locals by reference and rejects the dialog; if no QuickRep1 grid is found, printedTitles
    // stays empty and the comparison below fails.
    dialogs.expect(QStringLiteral("TfrmPrintGrid"), [&](QWidget* d) {
        printed = d->windowTitle();
        if (auto* grid = w->findChild<QTableView*>(QStringLiteral("QuickRep1")))
            printedTitles = titles(grid);
        return int(QDialog::Rejected);
    });
    click(Find<QPushButton>(w, "ToolButton1"));
    EXPECT_EQ(s(printed), "全院病历检索");
    EXPECT_EQ(printedTitles, (QStringList{u("处方号"), u("病人"), u("主诊名称"), u("性质"), u("类别"), u("帖数"),
                                          u("诊断日期"), u("医生")}));

    // An onset range counts only with a diagnosis; its bounds are inclusive.
    const QString onset = todayDate().addDays(-3).toString(QStringLiteral("yyyy-MM-dd"));
    // This lower bound is one day after the onset of 720001. If it counted without a diagnosis, 01
    // and 02 would drop out and fewer than three rows would remain.
    Find<QLineEdit>(w, "edtFBRQ00")->setText(todayDate().addDays(-2).toString(QStringLiteral("yyyy-MM-dd")));
    click(Find<QPushButton>(w, "TBtnCX"));
    EXPECT_EQ(numbers(w).size(), 3) << "no diagnosis: the onset is ignored";
    Find<QLineEdit>(w, "EditZZDM")->setText(u("高血压"));
    click(Find<QPushButton>(w, "TBtnCX"));
    EXPECT_TRUE(numbers(w).isEmpty()) << "the onset of 720001 lies before";
    // Both bounds are set to the onset day itself, so 01 and 02 are found only if each end of the
    // range is inclusive.
    Find<QLineEdit>(w, "edtFBRQ00")->setText(onset);
    Find<QLineEdit>(w, "edtFBRQ01")->setText(onset);
    click(Find<QPushButton>(w, "TBtnCX"));
    EXPECT_EQ(numbers(w), (QStringList{"01", "02"}));

    w->close();
    // Deferred deletions are not carried out by themselves while no event loop runs, so they are
    // delivered here before the log is read. The window pointer must not be used after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_GE(logRows(true), 1);
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(PrescriptionSearchTest, AnEndDateBeforeTheStartIsToldAndSetToTheStart)
{
    auto* w = open<TfrmYS_JSBL>();
    Find<QDateEdit>(w, "DateTimePicker2")->setDate(todayDate().addDays(-1));
    // Setting the date in code opens no calendar, so the handler for its closing is called
    // directly.
    w->DateTimePicker2CloseUp();
    const auto shown = boxes.take();
    // An assertion rather than an expectation, because shown[0] is read next.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(s(shown[0].text), "错误,终止日期不能小于起始日期!");
    EXPECT_EQ(s(shown[0].caption), "提示框");
    EXPECT_EQ(Find<QDateEdit>(w, "DateTimePicker2")->date(), todayDate());
}

}  // namespace
