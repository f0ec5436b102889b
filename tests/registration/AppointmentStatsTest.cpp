// "医生预约情况表" and "预约病人查询": counting the registrations of each doctor-appointment
// category with subtotals, listing them, and the doctor's appointment patients by time.
#include "QueueFixture.h"
#include "core_ui/WindowRegistry.h"
#include "registration/AppointmentStats.h"
#include "registration/AppointmentStatsWindows.h"
#include "registration/RegistrationWindows.h"
#include "support/FindWidget.h"
#include "widgets/GridFilter.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>
#include <gtest/gtest.h>

namespace {

using namespace queuetest;

// Runs the two statistics windows over registrations written straight into SF_BRXXB0 and compares
// their rows and grids with exact lists. SetUp replaces the appointment categories with three
// known ones, and registration adds one row per call, with fill as the common set for the summary
// and the detail. Tests open a window, set its criteria, click query and read the result through
// lines. The criteria are set by hand because the statistics window opens on the previous month,
// not on the days the rows are dated.
class AppointmentStatsTest : public QueueDb {
protected:
    void SetUp() override
    {
        QueueDb::SetUp();
        RegisterRegistrationWindows();
        // The category list is compared entry by entry, so existing entries have to go before the
        // three are inserted.
        admin().exec("DELETE FROM BM_TYZD00 WHERE ZDMC00 = '医生预约'");
        // The categories differ in BZ0000: 0, 1 and -1. The summary counts all three, while the
        // detail leaves out the one with -1.
        admin().exec("INSERT INTO BM_TYZD00 (ZDMC00, MC0000, NBBH00, XSXH00, BZ0000, YXBZ00) VALUES "
                     "('医生预约', '复诊预约', '1', 1, '0', '1'), ('医生预约', '专家预约', '2', 2, '1', '1'), "
                     "('医生预约', '内部预约', '3', 3, '-1', '1')");
        m_ghid = 0;
    }
    // A registration of the day offset, for the doctor, of the category (0 none).
    void registration(int doctor, const char* doctorName, int category, int daysFromToday, qint64 patient,
                      const char* state = "1", const char* period = nullptr)
    {
        // Counted up per call, it gives every row of a test its own GHID00 and its own number S1,
        // S2 and so on.
        ++m_ghid;
        // Category 0 is stored as NULL and not as 0; such rows are counted as 未选择. A null period
        // is stored as NULL too. The state goes into THBZ00, where '0' keeps a row off the patient
        // list. All three dates get the same day.
        admin().exec({"INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, THBZ00, GHRQ00, JZRQ00, GHKS00, JZYS00, JZYSXM, "
                     "YYLBID, YYKBRQ, BRBLH0, XM0000, GHSJD0) VALUES (?, ?, ?, ?, ?, ?, 201, ?, ?, ?, ?, ?, ?, ?)",
                     {m_ghid, QStringLiteral("S%1").arg(m_ghid), patient, QString::fromLatin1(state),
                      ymd(daysFromToday, admin()), ymd(daysFromToday, admin()), doctor, QString::fromUtf8(doctorName),
                      category > 0 ? QVariant(category) : QVariant(), ymd(daysFromToday, admin()),
                      QString::number(patient), QStringLiteral("病人") + QString::number(patient - 400000),
                      period ? QVariant(QString::fromLatin1(period)) : QVariant()}});
    }
    // From yesterday to today six rows count: four of DrZhang (two 复诊预约, one 专家预约, one without a
    // category) and two of DrLi. The expected totals below rest on these numbers, so a row added
    // here changes them.
    void fill()
    {
        registration(DrZhang, "张医生", 1, -1, 400001);
        registration(DrZhang, "张医生", 1, 0, 400002);
        registration(DrZhang, "张医生", 2, 0, 400003);
        registration(DrZhang, "张医生", 0, 0, 400004);
        registration(DrLi, "李医生", 1, 0, 400005);
        registration(DrLi, "李医生", 3, 0, 400006);
        registration(DrLi, "李医生", 1, -30, 400007);  // outside the range
    }
    // Joins the chosen fields of each row with single blanks. An empty field still gets its blank,
    // so the grand total, with doctor and category empty, reads "总合计   6" with three blanks; keep
    // them in expected texts.
    static QStringList lines(const std::vector<AppointmentStatRow>& rows, std::initializer_list<const char*> fields)
    {
        QStringList out;
        for (const auto& r : rows) {
            QStringList parts;
            for (const char* f : fields)
                parts << r.value(QString::fromLatin1(f));
            out << parts.join(u' ');
        }
        return out;
    }
    // The window belongs to area and lives as long as it does; the result is null if another class
    // was opened.
    TFrmMZSF_YYQKB* openStats()
    {
        area = std::make_unique<QMdiArea>();
        area->resize(1200, 800);
        area->show();
        auto* w = qobject_cast<TFrmMZSF_YYQKB*>(OpenMdiWindow(area.get(), QStringLiteral("FrmMZSF_YYQKB")));
        QCoreApplication::processEvents();
        return w;
    }
    // Clears every tick first, since the window opens with all of them set. Row 0 is 未选择 and rows
    // 1 to 3 are the categories in display order, so an empty list leaves nothing ticked.
    static void tick(TFrmMZSF_YYQKB* w, std::initializer_list<int> rows)
    {
        for (int i = 0; i < Find<QListWidget>(w, "chklstYYLB")->count(); ++i)
            Find<QListWidget>(w, "chklstYYLB")->item(i)->setCheckState(Qt::Unchecked);
        for (int r : rows)
            Find<QListWidget>(w, "chklstYYLB")->item(r)->setCheckState(Qt::Checked);
    }
    qint64 m_ghid = 0;
    std::unique_ptr<QMdiArea> area;
};

// Follows one window from opening through several queries to a changed criterion, so the steps
// build on each other's state.
TEST_F(AppointmentStatsTest, TheSummaryCountsByDoctorAndCategoryWithSubtotals)
{
    fill();
    TFrmMZSF_YYQKB* w = openStats();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QString("医生预约情况表"));
    QStringList items;
    for (int i = 0; i < Find<QListWidget>(w, "chklstYYLB")->count(); ++i) {
        items << Find<QListWidget>(w, "chklstYYLB")->item(i)->text();
        EXPECT_EQ(Find<QListWidget>(w, "chklstYYLB")->item(i)->checkState(), Qt::Checked);
    }
    // 未选择 is not among the entries inserted in SetUp: the window puts it in front of them.
    EXPECT_EQ(items, (QStringList{"未选择", "复诊预约", "专家预约", "内部预约"}));
    // Printing stays disabled until a query has given a result.
    EXPECT_FALSE(Find<QPushButton>(w, "btnBtnTSDY")->isEnabled());

    // Yesterday to today takes in six rows of fill and leaves out the one 30 days back.
    Find<QDateEdit>(w, "dtmpckrFromDate")->setDate(QDate::fromString(ymd(-1, admin()), "yyyyMMdd"));
    Find<QDateEdit>(w, "dtmpckrToDate")->setDate(QDate::fromString(ymd(0, admin()), "yyyyMMdd"));
    // The statistic reads through the report session, not the doctors' working one.
    int onReport = 0, onWorking = 0;
    // The two traces count the statements sent on each session. They hold references to locals, so
    // they are removed right after the query, before those locals go out of scope.
    frmDB->Report.setStatementTrace([&onReport](const QByteArray&, const QList<QByteArray>&) { ++onReport; });
    frmDB->DBHis.setStatementTrace([&onWorking](const QByteArray&, const QList<QByteArray>&) { ++onWorking; });
    QTest::mouseClick(Find<QPushButton>(w, "btnBtnQuery"), Qt::LeftButton);
    frmDB->Report.setStatementTrace({});
    frmDB->DBHis.setStatementTrace({});
    EXPECT_GT(onReport, 0);
    // Zero is the point of the check: one statement on the working session would fail it.
    EXPECT_EQ(onWorking, 0);
    // Each subtotal is the sum of the lines above it: 1 + 2 + 1 = 4 for DrZhang, 1 + 1 = 2 for
    // DrLi, and 4 + 2 = 6 for the department and the total.
    const QStringList all{"内科 张医生 专家预约 1", "内科 张医生 复诊预约 2", "内科 张医生 未选择 1",
                          "内科 张医生 医生小计 4", "内科 李医生 内部预约 1", "内科 李医生 复诊预约 1",
                          "内科 李医生 医生小计 2", "内科 科室小计  6", "总合计   6"};
    QStringList shown = lines(w->Summary(), {"GHKSMC", "GHYXM0", "YYLBMC", "SL0000"});
    // The doctors come in the database's name order; compare each doctor's block.
    EXPECT_EQ(shown.size(), all.size());
    // The nine expected lines are all different, so with equal sizes, finding each one means there
    // are no others.
    for (const QString& l : all)
        EXPECT_TRUE(shown.contains(l)) << l.toStdString();
    EXPECT_EQ(shown.last(), all.last());
    EXPECT_TRUE(Find<QPushButton>(w, "btnBtnTSDY")->isEnabled());
    // ASSERT, because item() below would return null for a row that does not exist.
    ASSERT_EQ(Find<QTableWidget>(w, "DBGridEh_Data")->rowCount(), int(all.size()));
    // Grid rows follow the order of Summary(), so the index found there is also the row in the
    // grid.
    const int untold = int(shown.indexOf("内科 张医生 未选择 1"));
    EXPECT_EQ(Find<QTableWidget>(w, "DBGridEh_Data")->item(untold, 0)->foreground().color().name(), QColor(Qt::red).name());
    EXPECT_EQ(Find<QTableWidget>(w, "DBGridEh_Data")->item(int(shown.size()) - 1, 0)->foreground().color().name(),
              QColor(Qt::darkYellow).name());

    // Nothing ticked counts everything; only "未选择" only those without a category.
    tick(w, {});
    QTest::mouseClick(Find<QPushButton>(w, "btnBtnQuery"), Qt::LeftButton);
    EXPECT_EQ(w->Summary().back().value("SL0000"), QString("6"));
    tick(w, {0});
    QTest::mouseClick(Find<QPushButton>(w, "btnBtnQuery"), Qt::LeftButton);
    // Only 病人4 has no category. The fields here start with the doctor's name, which is empty in
    // the total, so that line is two blanks and the 1.
    EXPECT_EQ(lines(w->Summary(), {"GHYXM0", "YYLBMC", "SL0000"}),
              (QStringList{"张医生 未选择 1", "张医生 医生小计 1", "科室小计  1", "  1"}));
    // Row 2 is 专家预约, which has the single registration of 病人3.
    tick(w, {2});
    QTest::mouseClick(Find<QPushButton>(w, "btnBtnQuery"), Qt::LeftButton);
    EXPECT_EQ(w->Summary().front().value("YYLBMC"), QString("专家预约"));
    EXPECT_EQ(w->Summary().back().value("SL0000"), QString("1"));

    // A criterion changed closes the result and the print.
    Find<QDateEdit>(w, "dtmpckrToDate")->setDate(Find<QDateEdit>(w, "dtmpckrToDate")->date().addDays(1));
    EXPECT_TRUE(w->Summary().empty());
    EXPECT_FALSE(Find<QPushButton>(w, "btnBtnTSDY")->isEnabled());
}

TEST_F(AppointmentStatsTest, TheDetailListsOnlyKnownCategoriesNotNegativeOnes)
{
    fill();
    TFrmMZSF_YYQKB* w = openStats();
    Find<QDateEdit>(w, "dtmpckrFromDate")->setDate(QDate::fromString(ymd(-1, admin()), "yyyyMMdd"));
    Find<QDateEdit>(w, "dtmpckrToDate")->setDate(QDate::fromString(ymd(0, admin()), "yyyyMMdd"));
    // The check box swaps the summary grid for the detail grid and makes the next query fill the
    // detail.
    QTest::mouseClick(Find<QCheckBox>(w, "chk_YYMX"), Qt::LeftButton);
    // isVisibleTo asks about the grid relative to the window, so the answer does not depend on the
    // window itself being on screen.
    EXPECT_TRUE(Find<QTableWidget>(w, "DBGridEh_DetailData")->isVisibleTo(w));
    EXPECT_FALSE(Find<QTableWidget>(w, "DBGridEh_Data")->isVisibleTo(w));
    QTest::mouseClick(Find<QPushButton>(w, "btnBtnQuery"), Qt::LeftButton);
    QStringList shown = lines(w->Detail(), {"XM0000", "YYLBMC"});
    // Sorted because the order of the detail is not what is tested.
    shown.sort();
    // Of the six in range 病人4 drops out for having no category and 病人6 because its category has
    // BZ0000 -1.
    EXPECT_EQ(shown, (QStringList{"病人1 复诊预约", "病人2 复诊预约", "病人3 专家预约", "病人5 复诊预约"}));
    EXPECT_EQ(Find<QTableWidget>(w, "DBGridEh_DetailData")->rowCount(), 4);

    // The print heading: every category or none ticked is "所有".
    Find<TInputEditBDE>(w, "edt_ks")->setText(QStringLiteral("内科"));
    // The dates are read back from the boxes, so the expected heading holds on whatever day the
    // test runs.
    const QString range = QStringLiteral("  统计时间:") + Find<QDateEdit>(w, "dtmpckrFromDate")->date().toString("yyyy-MM-dd") +
                          QStringLiteral(" 至 ") + Find<QDateEdit>(w, "dtmpckrToDate")->date().toString("yyyy-MM-dd");
    EXPECT_EQ(w->PrintHeading(), QStringLiteral("  科室:内科  预约类别: 所有\n") + range);
    tick(w, {});
    EXPECT_EQ(w->PrintHeading(), QStringLiteral("  科室:内科  预约类别: 所有\n") + range);
    // Rows 1 and 2 are a true selection, so the names are listed, separated by a comma.
    tick(w, {1, 2});
    EXPECT_EQ(w->PrintHeading(), QStringLiteral("  科室:内科  预约类别: 复诊预约,专家预约\n") + range);
}

TEST_F(AppointmentStatsTest, RefusalsAndTheDefaultMonth)
{
    // January has to step back into December of the year before.
    EXPECT_EQ(PreviousMonth(QDate(2027, 1, 15)), std::make_pair(QDate(2026, 12, 1), QDate(2026, 12, 31)));
    // From the 31st of March the end is the 28th of February: it is the month's own last day, not
    // the same day number.
    EXPECT_EQ(PreviousMonth(QDate(2027, 3, 31)), std::make_pair(QDate(2027, 2, 1), QDate(2027, 2, 28)));
    TFrmMZSF_YYQKB* w = openStats();
    const auto [first, last] = PreviousMonth(QDate::fromString(ymd(0, admin()), "yyyyMMdd"));
    EXPECT_EQ(Find<QDateEdit>(w, "dtmpckrFromDate")->date(), first);
    EXPECT_EQ(Find<QDateEdit>(w, "dtmpckrToDate")->date(), last);
    QTest::mouseClick(Find<QRadioButton>(w, "rbInpatient"), Qt::LeftButton);
    // The refusal also switches back to outpatients, so the next query gets as far as the check of
    // the dates.
    QTest::mouseClick(Find<QPushButton>(w, "btnBtnQuery"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("住院系统查询尚未定义,待开发完毕后可去除此提示！"));
    EXPECT_TRUE(Find<QRadioButton>(w, "rbOutpatient")->isChecked());
    // One day before the start. This window refuses reversed dates, where the patient list puts
    // them in order.
    Find<QDateEdit>(w, "dtmpckrToDate")->setDate(first.addDays(-1));
    QTest::mouseClick(Find<QPushButton>(w, "btnBtnQuery"), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("查询开始日期不能大于结束日期!"));
    EXPECT_FALSE(Find<QPushButton>(w, "btnBtnTSDY")->isEnabled());
}

TEST_F(AppointmentStatsTest, ThePatientListTakesTheDatesInOrderAndTheTimesFromTheirBoxes)
{
    // Each row apart from 病人2 and 病人3 misses the list for one reason, named beside it, so a wrong
    // extra name points to the condition that failed.
    registration(DrZhang, "张医生", 1, -1, 400001, "1", "22:30:00-23:00:00");  // before the start stamp
    registration(DrZhang, "张医生", 1, -1, 400002, "1", "23:30:00-23:59:00");
    // State '2' is listed just as '1' is; the state that keeps a row out is '0'.
    registration(DrZhang, "张医生", 1, 0, 400003, "2", "00:30:00-01:00:00");
    registration(DrZhang, "张医生", 1, 0, 400004, "1", "01:30:00-02:00:00");  // after the end stamp
    registration(DrZhang, "张医生", 1, 0, 400005, "0", "00:40:00-01:00:00");  // cancelled
    registration(DrZhang, "张医生", 1, 0, 400006, "1");                       // no period
    registration(DrLi, "李医生", 1, 0, 400007, "1", "00:20:00-01:00:00");     // another doctor

    area = std::make_unique<QMdiArea>();
    area->show();
    auto* w = qobject_cast<TfrmYS_YYBRCX*>(OpenMdiWindow(area.get(), QStringLiteral("frmYS_YYBRCX")));
    ASSERT_NE(w, nullptr);
    // The window opens with 01:00 as start and 23:00 as end time; the test sets them the other way
    // round.
    EXPECT_EQ(Find<QTimeEdit>(w, "dtpYYSJKS")->time(), QTime(1, 0));
    EXPECT_EQ(Find<QTimeEdit>(w, "dtpYYSJJS")->time(), QTime(23, 0));
    // From today 23:00 back to yesterday 01:00: yesterday 23:00:00 to today 01:00:00.
    Find<QDateEdit>(w, "dtpYYRQKS")->setDate(QDate::fromString(ymd(0, admin()), "yyyyMMdd"));
    // Only the dates are exchanged, the times stay with their boxes. Had they moved along with the
    // dates, the range would be yesterday 01:00 to today 23:00 and would take in 病人1 and 病人4 as
    // well.
    Find<QTimeEdit>(w, "dtpYYSJKS")->setTime(QTime(23, 0));
    Find<QDateEdit>(w, "dtpYYRQJS")->setDate(QDate::fromString(ymd(-1, admin()), "yyyyMMdd"));
    Find<QTimeEdit>(w, "dtpYYSJJS")->setTime(QTime(1, 0));
    QTest::mouseClick(Find<QPushButton>(w, "btnQuery"), Qt::LeftButton);
    // The order is checked too: by date and time, so yesterday's 23:30 precedes today's 00:30.
    EXPECT_EQ(lines(w->Rows(), {"BRXM00", "GHSJD0"}),
              (QStringList{"病人2 23:30:00-23:59:00", "病人3 00:30:00-01:00:00"}));
    EXPECT_EQ(Find<QTableWidget>(w, "DBGridEh1")->item(1, 0)->text(), QString("病人3"));
}

// 过滤 narrows the patient list by the column under the cursor (its rows keep their places in
// the list: the hidden ones are only hidden), and 刷新 shows every row again.
TEST_F(AppointmentStatsTest, TheFilterHidesThePatientsOutsideItsConditionAndRefreshShowsThemAgain)
{
    registration(DrZhang, "张医生", 1, 0, 400002, "1", "00:30:00-01:00:00");
    registration(DrZhang, "张医生", 1, 0, 400003, "2", "08:30:00-09:00:00");
    area = std::make_unique<QMdiArea>();
    area->show();
    auto* w = qobject_cast<TfrmYS_YYBRCX*>(OpenMdiWindow(area.get(), QStringLiteral("frmYS_YYBRCX")));
    ASSERT_NE(w, nullptr);
    Find<QDateEdit>(w, "dtpYYRQKS")->setDate(QDate::fromString(ymd(0, admin()), "yyyyMMdd"));
    // 00:00 to 23:59 covers both periods, so it is the filter and not the query that removes a
    // row.
    Find<QTimeEdit>(w, "dtpYYSJKS")->setTime(QTime(0, 0));
    Find<QDateEdit>(w, "dtpYYRQJS")->setDate(QDate::fromString(ymd(0, admin()), "yyyyMMdd"));
    Find<QTimeEdit>(w, "dtpYYSJJS")->setTime(QTime(23, 59));
    QTest::mouseClick(Find<QPushButton>(w, "btnQuery"), Qt::LeftButton);
    auto* grid = Find<QTableWidget>(w, "DBGridEh1");
    ASSERT_EQ(grid->rowCount(), 2);
    ASSERT_EQ(grid->item(1, 0)->text(), QString("病人3"));

    grid->setCurrentCell(1, 2);  // 预约时间段
    // The handler is queued before the click on btnFilter, which returns once the dialog has
    // closed.
    dialogs.expect("FrmLookFor_GridEh", [&](QWidget* d) {
        auto* f = qobject_cast<TFrmLookFor_GridEh*>(d);
        if (!f)
            return int(QDialog::Rejected);
        // After FormShow the box holds the current cell, so it must run before the text is
        // replaced.
        f->FormShow();
        EXPECT_EQ(Find<QLineEdit>(f, "EdtString")->text(), QString("08:30:00-09:00:00")) << "the current cell";
        // This is part of the cell's text, so the condition does not need the whole value; the
        // other row's 00:30:00-01:00:00 does not contain it.
        Find<QLineEdit>(f, "EdtString")->setText(QStringLiteral("08:30"));
        f->BtnOKClick();
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(Find<QPushButton>(w, "btnFilter"), Qt::LeftButton);
    // The row is hidden in place, so 病人3 keeps index 1, and code using the current row needs no
    // translation as the proxy in the query window does.
    EXPECT_TRUE(grid->isRowHidden(0));
    EXPECT_FALSE(grid->isRowHidden(1));
    EXPECT_EQ(grid->item(1, 0)->text(), QString("病人3"));

    QTest::mouseClick(Find<QPushButton>(w, "btnRefresh"), Qt::LeftButton);
    // The refresh has to bring back the hidden row as well as read the list again.
    EXPECT_FALSE(grid->isRowHidden(0));
    EXPECT_FALSE(grid->isRowHidden(1));
}

}  // namespace
