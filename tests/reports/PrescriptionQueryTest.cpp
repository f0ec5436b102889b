// "处方查询": the prescriptions and requests of a range by entry or by charge day, of one
// patient or of all, with their lines, as the statements give them and as the user drives
// the window.
#include "ReportWindowSuite.h"
#include "WorkloadFixture.h"
#include "common/WsParams.h"
#include "core_ui/WindowRegistry.h"
#include "history/HistoryControls.h"
#include "reports/PrescriptionQueries.h"
#include "reports/ReportsWindows.h"
#include "reports/TfrmYS_BRCFCX.h"
#include "reports/TfrmYS_DTPYCFCX.h"
#include "db/SqlRoutines.h"
#include <QLabel>
#include "reports/TfrmYs_Cfcx.h"
#include "reports/StatGrid.h"
#include "support/FindWidget.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/ScriptedDialogs.h"
#include "support/BuildFolders.h"
#include "outside/OutsideLibrary.h"
#include "widgets/DataGrids.h"

#include <QDateEdit>
#include <QDialog>
#include <QFile>
#include <QMap>
#include <chrono>
#include <thread>
#include <optional>
#include <QHeaderView>
#include <QScopeGuard>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace wltest;

namespace {

// Prescriptions (all 2026-03): P1 王一's by 张明 entered the 10th, charged the 10th (D1), two
// lines; P2 赵二's herbal one by 李芳 entered the 11th, not charged; P3 王一's by 张明 entered
// the 1st, charged the 11th (D2). Requests: R1 王一's 血常规 by 张明 the 10th, R2 赵二's CT by
// 李芳 the 12th.
class PrescriptionQueryDb : public WorkloadDb {
protected:
    static void SetUpTestSuite()
    {
        WorkloadDb::SetUpTestSuite();
        DbSession& a = admin();
        if (a.scalar("SELECT count(*) FROM YS_CFXXB0 WHERE CFLSH0 = 'P1'").toInt() > 0)
            return;
        a.exec("INSERT INTO YS_CFXXB0 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, DJH000, YSGZH0, SSKS00, "
               "YPDLBH, CFXZ00, CFZT00, SRRQ00, SRSJ00, CFZJE0) VALUES "
               "('P1', 103, 1, '1', 1, '王一', '男', 11, 1001, 101, '0', '0', '1', '20260310', '08:20:00', 30), "
               "('P2', 103, 3, '3', 2, '赵二', '女', 0, 1002, 101, '2', '0', '1', '20260311', '09:00:00', 50), "
               "('P3', 103, 6, '6', 1, '王一', '男', 12, 1001, 101, '0', '0', '1', '20260301', '10:00:00', 8)");
        a.exec("INSERT INTO YS_CFMX00 (CFID00, CFLSH0, YPMC00, YPGG00, YPZSL0, CFDW00, ZB0000) VALUES "
               "(1, 'P1', '阿莫西林', '0.25g', 2, '盒', '1'), (2, 'P1', '维生素C', '0.1g', 1, '瓶', '2'), "
               "(3, 'P2', '黄芪', NULL, 10, 'g', '1'), (4, 'P3', '甘草片', NULL, 1, '瓶', '1')");
        a.exec("INSERT INTO YJ_YW0000 (YJDJH0, ZYGHID, MZZYBZ, BRID00, ZLXMJC, SL0000, ZJE000, KDYS00, KDYSXM, KDKSBH, "
               "KDRQ00, KDSJ00, XMZT00) VALUES "
               "('R1', 1, '0', 1, '血常规', 1, 20, 1001, '张明', 101, '20260310', '08:30:00', '2'), "
               "('R2', 3, '0', 2, 'CT', 1, 100, 1002, '李芳', 101, '20260312', '09:10:00', '0')");
    }
    QStringList numbers(const SqlStatement& st, const char* column)
    {
        DbResult r = db.exec(st);
        QStringList out;
        while (r.next())
            out << r.text(QLatin1String(column)).trimmed();
        return out;
    }
    // The rows of a list as the window reads them.
    DbResult prescriptions(const CfcxFilter& f)
    {
        std::optional<DbResult> rows;
        ReadCfcxPrescriptions(db, f, [&](const SqlStatement& st) { rows = db.exec(st); });
        return std::move(*rows);
    }
    QStringList prescriptionNumbers(const CfcxFilter& f)
    {
        QStringList out;
        ReadCfcxPrescriptions(db, f, [&](const SqlStatement& st) { out = numbers(st, "cflsh0"); });
        return out;
    }
    QStringList requestNumbers(const CfcxFilter& f)
    {
        QStringList out;
        ReadCfcxRequests(db, f, [&](const SqlStatement& st) { out = numbers(st, "yjdjh0"); });
        return out;
    }
    // P8 (a western one with three lines) and P9 (a patent one without lines), both 王一's
    // by 张明 the 20th, not charged; gone again with their lines when the guard goes. P8's
    // lines are written highest number first; the lowest number's name sorts last and its
    // group mark after the others'.
    auto addP8AndP9()
    {
        DbSession& a = admin();
        a.exec("INSERT INTO YS_CFXXB0 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, DJH000, YSGZH0, "
               "SSKS00, YPDLBH, CFXZ00, CFZT00, SRRQ00, SRSJ00, CFZJE0) VALUES "
               "('P8', 103, 1, '1', 1, '王一', '男', 0, 1001, 101, '0', '0', '1', '20260320', '08:00:00', 12), "
               "('P9', 103, 1, '1', 1, '王一', '男', 0, 1001, 101, '1', '0', '1', '20260320', '09:00:00', 0)");
        a.exec("INSERT INTO YS_CFMX00 (CFID00, CFLSH0, YPMC00, YPGG00, YPZSL0, CFDW00, ZB0000) VALUES "
               "(993, 'P8', '阿司匹林', NULL, 1, '盒', '1'), (992, 'P8', '布洛芬', NULL, 1, '盒', '1'), "
               "(991, 'P8', '维生素B', NULL, 1, '瓶', '2')");
        return qScopeGuard([&a] {
            a.exec("DELETE FROM YS_CFMX00 WHERE CFLSH0 IN ('P8', 'P9')");
            a.exec("DELETE FROM YS_CFXXB0 WHERE CFLSH0 IN ('P8', 'P9')");
        });
    }
    // The 20th of March, the whole hospital's or one doctor's.
    static CfcxFilter march20(int doctor = -1)
    {
        CfcxFilter f;
        f.from = f.to = QDate(2026, 3, 20);
        f.doctor = doctor;
        return f;
    }
    CfcxFilter range() const
    {
        CfcxFilter f;
        f.from = QDate(2026, 3, 10);
        f.to = QDate(2026, 3, 12);
        return f;
    }
};

TEST_F(PrescriptionQueryDb, TheRangeIsByEntryOrByChargeDay)
{
    struct Case {
        const char* name;
        CfcxFilter filter;
        QStringList prescriptions, requests;
    };
    CfcxFilter byVisit = range();
    byVisit.byVisitDate = true;
    CfcxFilter onePatient = range();
    onePatient.patientId = QStringLiteral("2");
    CfcxFilter ownOrders = range();
    ownOrders.doctor = 1001;
    CfcxFilter anyDay = range();
    anyDay.fromChecked = anyDay.toChecked = false;
    CfcxFilter noPatient = range();
    noPatient.patientId = QStringLiteral("0");
    // By charge day each tick bounds on its own; by entry day (and for the requests) the
    // first tick sets the whole range.
    CfcxFilter chargedFrom = byVisit;
    chargedFrom.from = QDate(2026, 3, 11);
    chargedFrom.toChecked = false;
    CfcxFilter chargedUntil = byVisit;
    chargedUntil.fromChecked = false;
    chargedUntil.to = QDate(2026, 3, 10);
    CfcxFilter endTickAlone = range();
    endTickAlone.fromChecked = false;
    // The hospital's list first finds the range's lowest and highest number: with none
    // found, the list is empty rather than failing.
    CfcxFilter nothingOrdered = range();
    nothingOrdered.from = QDate(2027, 1, 1);
    nothingOrdered.to = QDate(2027, 1, 31);
    const Case cases[] = {
        {"entered in the range", range(), {"P1", "P2"}, {"R1", "R2"}},
        {"charged in the range; requests still by their order day", byVisit, {"P3", "P1"}, {"R1", "R2"}},
        {"one patient", onePatient, {"P2"}, {"R2"}},
        {"the doctor's own orders", ownOrders, {"P1"}, {"R1"}},
        {"no dates", anyDay, {"P3", "P1", "P2"}, {"R1", "R2"}},
        {"patient 0 is every patient", noPatient, {"P1", "P2"}, {"R1", "R2"}},
        {"charged from a day on; requests ordered from it", chargedFrom, {"P3"}, {"R2"}},
        {"charged up to a day; requests of every day", chargedUntil, {"P1"}, {"R1", "R2"}},
        {"the end tick alone sets no range", endTickAlone, {"P3", "P1", "P2"}, {"R1", "R2"}},
        {"a range with no orders", nothingOrdered, {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(prescriptionNumbers(c.filter), c.prescriptions) << c.name;
        EXPECT_EQ(requestNumbers(c.filter), c.requests) << c.name;
    }
}

TEST_F(PrescriptionQueryDb, APrescriptionShowsItsFirstDrugAndItsLines)
{
    DbResult r = prescriptions(range());
    ASSERT_TRUE(r.next());
    EXPECT_EQ(s(r.text("cfmc00")), s(u("阿莫西林")));
    EXPECT_EQ(s(r.text("cflbmc")), s(u("西药")));
    EXPECT_EQ(s(r.text("kdysxm")), s(u("张明")));
    EXPECT_EQ(s(r.text("zxksmc")), s(u("儿科")));
    EXPECT_EQ(s(r.text("jzrqsj")), "20260310 ");
    EXPECT_EQ(numbers(CfcxPrescriptionLinesStatement("P1"), "ypmcgg"), (QStringList{u("阿莫西林[0.25g]"), u("维生素C[0.1g]")}));
    EXPECT_EQ(numbers(CfcxRequestLinesStatement("R2"), "ypmcgg"), QStringList{"CT"});
}

// A listed prescription's drug is its line with the lowest line number, whatever order the
// lines were written in, their names or their group marks, and its count is every line; a
// prescription without lines lists none and no drug.
TEST_F(PrescriptionQueryDb, TheDrugShownIsTheLowestNumberedLineAndTheCountIsEveryLine)
{
    const auto cleanUp = addP8AndP9();
    // The whole hospital's list and a doctor's list read them in statements of their own;
    // the year reaches P1 to P3 besides.
    const CfcxFilter day = march20(), doctorsDay = march20(1001);
    CfcxFilter year = day;
    year.from = QDate(2025, 12, 1);
    const std::pair<const char*, CfcxFilter> cases[] = {
        {"the hospital's day", day}, {"the doctor's day", doctorsDay}, {"the hospital's year", year}};
    for (const auto& [name, f] : cases) {
        SCOPED_TRACE(name);
        DbResult r = prescriptions(f);
        QStringList seen;
        while (r.next()) {
            const QString n = r.text("cflsh0").trimmed();
            seen << n;
            if (n == "P8") {
                EXPECT_EQ(s(r.text("cfmc00").trimmed()), s(u("维生素B")));
                EXPECT_EQ(s(r.text("sl0000")), "3");
            } else if (n == "P9") {
                EXPECT_TRUE(r.isNull("cfmc00"));
                EXPECT_EQ(s(r.text("sl0000")), "0");
            } else if (n == "P1") {
                EXPECT_EQ(s(r.text("cfmc00").trimmed()), s(u("阿莫西林")));
                EXPECT_EQ(s(r.text("sl0000")), "2");
            }
        }
        EXPECT_EQ(seen.mid(seen.size() - 2), (QStringList{"P8", "P9"}));
        EXPECT_EQ(seen.contains("P1"), f.from.year() == 2025);
    }
}

// The drug and the count follow the lines as they are changed afterwards, by whichever
// statement: a renamed first line, the first line deleted, a line moved to another
// prescription, a mark changed on every line, the last line deleted.
TEST_F(PrescriptionQueryDb, TheDrugAndTheCountFollowTheLinesAsTheyChange)
{
    DbSession& a = admin();
    const auto cleanUp = addP8AndP9();
    const CfcxFilter day = march20(), doctorsDay = march20(1001);
    // Each row: the change, then P8's and P9's drug ("" for none) and count.
    struct Step {
        const char* change;
        const char* p8;
        const char* p8n;
        const char* p9;
        const char* p9n;
    };
    const Step steps[] = {
        {"UPDATE YS_CFMX00 SET YPMC00 = '维生素B1' WHERE CFID00 = 991", "维生素B1", "3", "", "0"},
        {"DELETE FROM YS_CFMX00 WHERE CFID00 = 991", "布洛芬", "2", "", "0"},
        {"UPDATE YS_CFMX00 SET CFLSH0 = 'P9' WHERE CFID00 = 993", "布洛芬", "1", "阿司匹林", "1"},
        {"UPDATE YS_CFMX00 SET THBZ00 = '1' WHERE CFLSH0 IN ('P8', 'P9')", "布洛芬", "1", "阿司匹林", "1"},
        {"UPDATE YS_CFMX00 SET CFID00 = 990 WHERE CFID00 = 993", "布洛芬", "1", "阿司匹林", "1"},
        {"DELETE FROM YS_CFMX00 WHERE CFLSH0 = 'P8'", "", "0", "阿司匹林", "1"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.change);
        a.exec(QString::fromUtf8(step.change));
        for (const CfcxFilter& f : {day, doctorsDay}) {
            SCOPED_TRACE(f.doctor < 0 ? "the hospital's day" : "the doctor's day");
            DbResult r = prescriptions(f);
            QMap<QString, QPair<QString, QString>> shown;
            while (r.next())
                shown.insert(r.text("cflsh0").trimmed(), {r.text("cfmc00").trimmed(), r.text("sl0000")});
            EXPECT_EQ(s(shown.value("P8").first), step.p8);
            EXPECT_EQ(s(shown.value("P8").second), step.p8n);
            EXPECT_EQ(s(shown.value("P9").first), step.p9);
            EXPECT_EQ(s(shown.value("P9").second), step.p9n);
        }
    }
}

// Two workstations writing lines of one prescription at the same moment: the one that
// comes second waits for the first and counts its lines too, seen from a third
// connection once both have committed; also where the first renamed a line that only the
// second's delete makes the first one, and where the first took away the only line, and
// with it the prescription's drug.
TEST_F(PrescriptionQueryDb, TwoWritersOfOnePrescriptionsLinesAtOnceLeaveItsDrugAndCountRight)
{
    DbSession& a = admin();
    const auto cleanUp = qScopeGuard([&a] {
        a.exec("DELETE FROM YS_CFMX00 WHERE CFLSH0 = 'P7'");
        a.exec("DELETE FROM YS_CFXXB0 WHERE CFLSH0 = 'P7'");
    });
    a.exec("INSERT INTO YS_CFXXB0 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, XB0000, DJH000, YSGZH0, SSKS00, "
           "YPDLBH, CFXZ00, CFZT00, SRRQ00, SRSJ00, CFZJE0) VALUES "
           "('P7', 103, 1, '1', 1, '王一', '男', 0, 1001, 101, '0', '0', '1', '20260321', '08:00:00', 12)");
    struct Case {
        const char* name;
        const char* before;  // committed first
        const char* first;   // the first writer's, held uncommitted
        const char* second;  // the second writer's, sent meanwhile
        const char* drug;
        const char* count;
    };
    const Case cases[] = {
        {"both add a line", nullptr,
         "INSERT INTO YS_CFMX00 (CFID00, CFLSH0, YPMC00, ZB0000) VALUES (971, 'P7', '布洛芬', '1')",
         "INSERT INTO YS_CFMX00 (CFID00, CFLSH0, YPMC00, ZB0000) VALUES (970, 'P7', '阿司匹林', '1')", "阿司匹林",
         "2"},
        {"the first deletes the only line, the second adds one",
         "INSERT INTO YS_CFMX00 (CFID00, CFLSH0, YPMC00, ZB0000) VALUES (969, 'P7', '甘草片', '1')",
         "DELETE FROM YS_CFMX00 WHERE CFID00 = 969",
         "INSERT INTO YS_CFMX00 (CFID00, CFLSH0, YPMC00, ZB0000) VALUES (972, 'P7', '维生素C', '1')", "维生素C", "1"},
        {"the first renames the second line, the second deletes the first line",
         "INSERT INTO YS_CFMX00 (CFID00, CFLSH0, YPMC00, ZB0000) VALUES (977, 'P7', '甘草片', '1'), "
         "(978, 'P7', '布洛芬', '1')",
         "UPDATE YS_CFMX00 SET YPMC00 = '布洛芬缓释胶囊' WHERE CFID00 = 978", "DELETE FROM YS_CFMX00 WHERE CFID00 = 977",
         "布洛芬缓释胶囊", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        a.exec("DELETE FROM YS_CFMX00 WHERE CFLSH0 = 'P7'");
        if (c.before)
            a.exec(QString::fromUtf8(c.before));
        TestSession first(QStringLiteral("lines_writer_a")), second(QStringLiteral("lines_writer_b"));
        first.exec("SET lock_timeout = '10s'");
        second.exec("SET lock_timeout = '10s'");
        first.exec(QString::fromUtf8(c.first));
        QString secondError;
        std::thread other([&] {
            try {
                second.exec(QString::fromUtf8(c.second));
                second.commit();
            } catch (const DbError& e) {
                secondError = e.text();
            }
        });
        bool waited = false;
        for (int i = 0; i < 250 && !waited; ++i) {
            waited = a.scalar("SELECT count(*) FROM pg_locks WHERE NOT granted").toInt() > 0;
            if (!waited)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        first.commit();
        other.join();
        EXPECT_TRUE(waited) << "the second writer waits for the first";
        EXPECT_EQ(secondError, QString());
        DbResult r = a.exec("SELECT rtrim(YPMC00), MXSL00 FROM YS_CFMXHZ WHERE CFLSH0 = 'P7'");
        ASSERT_TRUE(r.next());
        EXPECT_EQ(s(r.value(0).toString()), c.drug);
        EXPECT_EQ(s(r.value(1).toString()), c.count);
        CfcxFilter day;
        day.from = day.to = QDate(2026, 3, 21);
        DbResult listed = prescriptions(day);
        ASSERT_TRUE(listed.next());
        EXPECT_EQ(s(listed.text("cfmc00").trimmed()), c.drug);
        EXPECT_EQ(s(listed.text("sl0000")), c.count);
    }
}

// Another program writing the lines under a login of its own, with rights on the lines and
// none on what the triggers keep: its insert and delete go through and are counted.
TEST_F(PrescriptionQueryDb, AWriterOfTheLinesNeedsNoRightOnWhatTheirTriggersKeep)
{
    DbSession& a = admin();
    const QString schema = a.scalar("SELECT current_schema()").toString();
    DbConnectParams login = testdb::adminParams(testdb::name());
    login.user = QString::fromLocal8Bit(qgetenv("MZYS_TEST_BOOT_USER"));
    login.password = QString::fromLocal8Bit(qgetenv("MZYS_TEST_BOOT_PASSWORD"));
    ASSERT_FALSE(login.user.isEmpty());
    auto run = [](DbSession& on, const char* pattern, const QVariantList& names) {
        on.exec(on.scalar({QString::fromLatin1(pattern), names}).toString());
    };
    run(a, "SELECT format('GRANT SELECT, INSERT, DELETE ON YS_CFMX00 TO %I', ?::text)", {login.user});
    const auto revoke = qScopeGuard([&] {
        a.exec("DELETE FROM YS_CFMX00 WHERE CFLSH0 = 'P6'");
        run(a, "SELECT format('REVOKE SELECT, INSERT, DELETE ON YS_CFMX00 FROM %I', ?::text)", {login.user});
    });
    DbSession other(QStringLiteral("lines_other_program"), true);
    other.open(login);
    run(other, "SELECT format('SET search_path = %I', ?::text)", {schema});
    other.exec("INSERT INTO YS_CFMX00 (CFID00, CFLSH0, YPMC00, ZB0000) VALUES (961, 'P6', '甘草片', '1'), "
               "(962, 'P6', '布洛芬', '1')");
    EXPECT_EQ(s(a.scalar("SELECT rtrim(YPMC00) || '/' || MXSL00 FROM YS_CFMXHZ WHERE CFLSH0 = 'P6'").toString()),
              s(u("甘草片/2")));
    other.exec("DELETE FROM YS_CFMX00 WHERE CFLSH0 = 'P6'");
    EXPECT_EQ(a.scalar("SELECT count(*) FROM YS_CFMXHZ WHERE CFLSH0 = 'P6'").toInt(), 0);
    EXPECT_THROW(other.exec("SELECT count(*) FROM YS_CFMXHZ"), DbError) << "the login has no right on it";
}

// A short range of the hospital is planned with settings of its own and a long one with the
// server's; no list leaves any of them changed on the session that read it.
TEST_F(PrescriptionQueryDb, TheListsLeaveTheSessionsPlannerSettingsAsTheyWere)
{
    const QStringList names{"random_page_cost", "enable_hashjoin", "enable_mergejoin", "enable_gathermerge",
                            "min_parallel_index_scan_size"};
    auto settings = [this, &names] {
        QStringList out;
        for (const QString& n : names)
            out << n + "=" + db.scalar({"SELECT current_setting(?)", {n}}).toString();
        return out;
    };
    const QStringList before = settings();
    CfcxFilter longRange = range();
    longRange.from = QDate(2025, 12, 1);
    CfcxFilter longByCharge = longRange;
    longByCharge.byVisitDate = true;
    CfcxFilter anyDay = range();
    anyDay.fromChecked = anyDay.toChecked = false;
    CfcxFilter onePatient = range();
    onePatient.patientId = QStringLiteral("1");
    CfcxFilter byCharge = range();
    byCharge.byVisitDate = true;
    const std::pair<const char*, CfcxFilter> cases[] = {
        {"a short range", range()}, {"a short range by charge day", byCharge}, {"a long range", longRange},
        {"a long range by charge day", longByCharge}, {"no dates", anyDay}, {"one patient", onePatient}};
    for (const auto& [name, f] : cases) {
        EXPECT_FALSE(prescriptionNumbers(f).isEmpty()) << name;
        EXPECT_EQ(settings(), before) << name << ": prescriptions";
        EXPECT_FALSE(requestNumbers(f).isEmpty()) << name;
        EXPECT_EQ(settings(), before) << name << ": requests";
    }
}

class PrescriptionQueryWindow : public reporttest::ReportWindowsOver<PrescriptionQueryDb> {
protected:
    void SetUp() override
    {
        ReportWindowsOver::SetUp();
        Login().HospitalName = QStringLiteral("测试医院");
        w = open<TfrmYs_Cfcx>("frmYS_CFCX");
        ASSERT_NE(w, nullptr);
        Find<CheckedDatePicker>(w, "DtpQsrq")->setDate(QDate(2026, 3, 10));
        Find<CheckedDatePicker>(w, "DtpJsrq")->setDate(QDate(2026, 3, 12));
    }
    void query()
    {
        QTest::mouseClick(Find<QPushButton>(w, "TBtnQuery"), Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    TfrmYs_Cfcx* w = nullptr;
};

TEST_F(PrescriptionQueryWindow, TheRowsAndTheLinesOfTheChosenOne)
{
    query();
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridCF"), "处方号"), (QStringList{"P1", "P2"}));
    const QAbstractItemModel* m = Find<TDBGridEh>(w, "DBGridCF")->model();
    int amount = -1;
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == u("金额"))
            amount = c;
    EXPECT_EQ(s(Find<TDBGridEh>(w, "DBGridCF")->FooterText(amount)), "80");
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridCFMX"), "药品名称[规格]"), (QStringList{u("阿莫西林[0.25g]"), u("维生素C[0.1g]")}));
    TDBGridEh* prescriptions = Find<TDBGridEh>(w, "DBGridCF");
    const QModelIndex second = prescriptions->model()->index(1, prescriptions->horizontalHeader()->logicalIndex(4));
    QTest::mouseClick(prescriptions->viewport(), Qt::LeftButton, {}, prescriptions->visualRect(second).center());
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridCFMX"), "药品名称[规格]"), QStringList{u("黄芪")});
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridZL"), "医技单号"), (QStringList{"R1", "R2"}));

    // A title click sorts the rows by that column, a second one the other way.
    QHeaderView* h = Find<TDBGridEh>(w, "DBGridCF")->horizontalHeader();
    const int number = h->logicalIndex(4);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(number) + 5, 5));
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(number) + 5, 5));
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridCF"), "处方号"), (QStringList{"P2", "P1"}));
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(number) + 5, 5));
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridCF"), "处方号"), (QStringList{"P1", "P2"}));

    QTest::mouseClick(Find<QRadioButton>(w, "RBtnJz"), Qt::LeftButton);
    query();
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridCF"), "处方号"), (QStringList{"P1", "P3"}))
        << "by the day they were charged, still in the order of the title marked";

    ScriptedDialogs dialogs;
    QString title;
    dialogs.expect(QStringLiteral("TfrmPrintGrid"), [&](QWidget* d) {
        title = d->windowTitle();
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(Find<QPushButton>(w, "TBtnPrint"), Qt::LeftButton);
    EXPECT_EQ(s(title), s(u("测试医院处方查询")));
}

// A magnetic card swiped into the card edit (its stripe typed faster than a hand types,
// then Enter) names its patient and the query runs for him.
TEST_F(PrescriptionQueryWindow, ACardSwipedIntoTheCardEditNamesThePatient)
{
    const QString script = dir.filePath(QStringLiteral("ick.txt"));
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("*CK_DKH|0|CK900002\n");
    f.close();
    qputenv("MZYS_FAKE_ICK", QFile::encodeName(script));
    ASSERT_TRUE(QFile::copy(FakesFolder() + QStringLiteral("/fake_ICK_DLL.so"), OutsideLibraryPath(QStringLiteral("ICK_DLL.dll"))));
    DbSession& a = admin();
    a.exec("INSERT INTO IC_KLDM00 (KLDH00, KLLB00, KHQZBH, KLWBMC, SYBZ00) VALUES ('CK', '0', '', '磁卡', 5) "
           "ON CONFLICT DO NOTHING");
    a.exec("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, KMH000, KLDH00, BRID00, ZT0000) VALUES "
           "('CK900002', 'CK900002', 'F900002', 'CK', 2, '1')");
    auto undo = qScopeGuard([&a] {
        a.exec("DELETE FROM IC_YHXX00 WHERE ICKH00 = 'CK900002'");
        a.exec("DELETE FROM IC_KLDM00 WHERE KLDH00 = 'CK'");
        qunsetenv("MZYS_FAKE_ICK");
    });
    Find<QLineEdit>(w, "EdtKH")->setFocus();
    QTest::keyClicks(Find<QLineEdit>(w, "EdtKH"), QStringLiteral(";900002=1?"));
    QTest::keyClick(Find<QLineEdit>(w, "EdtKH"), Qt::Key_Return);
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(s(Find<QLineEdit>(w, "EdtKH")->text()), "F900002") << "the card's face number";
    EXPECT_EQ(s(w->PatientId), "2");
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridCF"), "处方号"), QStringList{"P2"}) << "赵二's prescriptions only";
}

TEST_F(PrescriptionQueryWindow, ACardNumberChangedByHandDropsThePatient)
{
    // As a card read leaves it: 赵二's card.
    w->PatientId = QStringLiteral("2");
    w->CardNo = QStringLiteral("C2");
    Find<QLineEdit>(w, "EdtKH")->setText(QStringLiteral("C2"));
    query();
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridCF"), "处方号"), QStringList{"P2"});
    Find<QLineEdit>(w, "EdtKH")->setFocus();
    QTest::keyClick(Find<QLineEdit>(w, "EdtKH"), Qt::Key_Backspace);
    EXPECT_FALSE(w->QueryCf.Active()) << "a key in the card edit closes the results";
    query();
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridCF"), "处方号"), (QStringList{"P1", "P2"}));
    EXPECT_TRUE(Find<QLineEdit>(w, "EdtKH")->text().isEmpty());

    WsParams.YS_CFZLCXSFCXQBYS = false;
    query();
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridCF"), "处方号"), QStringList{"P1"}) << "only 张明's own orders";
    WsParams.YS_CFZLCXSFCXQBYS = true;
}

}  // namespace

namespace {

class PatientPrescriptionWindow : public PrescriptionQueryDb {
protected:
    void TearDown() override
    {
        delete area;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ClearWindowRegistry();
        PrescriptionQueryDb::TearDown();
    }
    QMdiArea* area = nullptr;
};

TEST_F(PatientPrescriptionWindow, OnePatientsPrescriptionsWithTheirLines)
{
    ClearWindowRegistry();
    RegisterReportsWindows();
    area = new QMdiArea;
    area->resize(1200, 800);
    area->show();
    auto* w = qobject_cast<TfrmYS_BRCFCX*>(OpenMdiWindow(area, QStringLiteral("frmYS_BRCFCX"), [](QWidget* f) {
        static_cast<TfrmYS_BRCFCX*>(f)->EditBRID->setText(QStringLiteral("1"));
    }));
    ASSERT_NE(w, nullptr);
    QCoreApplication::processEvents();
    w->DateTimePicker1->setDate(QDate(2026, 3, 1));
    w->DateTimePicker2->setDate(QDate(2026, 3, 12));
    QTest::mouseClick(w->TBtnCX, Qt::LeftButton);
    const QAbstractItemModel* m = w->DbgEHBRCF->model();
    QStringList numbers;
    for (int r = 0; r < m->rowCount(); ++r)
        numbers << m->index(r, static_cast<const StatColumnsModel*>(m)->columnOf("CFLSH0")).data().toString().trimmed();
    EXPECT_EQ(numbers, (QStringList{"P1", "P3"})) << "王一's only, by registration";
    const auto* lines = w->DbgEHBRCFMX->model();
    EXPECT_EQ(lines->rowCount(), 2) << "P1's two lines";

    w->DateTimePicker2->setDate(QDate(2026, 2, 1));
    w->DateTimePicker2CloseUp();
    boxes.expectOne(IMessageBoxes::Warning, u("错误,终止日期不能小于起始日期!"));
    EXPECT_EQ(w->DateTimePicker2->date(), QDate(2026, 3, 1));
}

}  // namespace

namespace {

// 王一's pharmacy copies charged on a day: Q1 waiting at window 1 (queue 7); Q2 replaced by
// Q3 (queue 8); Q4 not yet valid; Q5 charged the day before; Q6 of no amount.
class TodaysPrescriptions : public PrescriptionQueryDb {
protected:
    void putRows(const QDate& day)
    {
        const QString d = day.toString(QStringLiteral("yyyyMMdd"));
        const QString before = day.addDays(-1).toString(QStringLiteral("yyyyMMdd"));
        admin().exec("INSERT INTO BM_CKBM00 (CKBH00, CKMC00, BMBH00) VALUES (5, '1号窗口', 103) ON CONFLICT DO NOTHING");
        admin().exec({"INSERT INTO SF_BRFY00 (DJH000, BRID00, CZRQ00) VALUES (21, 1, ?), (22, 1, ?)", {d, before}});
        admin().exec("INSERT INTO YF_MZCF00 (CFLSH0, YFBMBH, BRID00, BRXM00, DJH000, CFZT00, CFZJE0, BCCFH0) VALUES "
                     "('Q1', 103, 1, '王一', 21, '1', 10, NULL), ('Q2', 103, 1, '王一', 21, '1', 10, NULL), "
                     "('Q3', 103, 1, '王一', 21, '2', 10, 'Q2'), ('Q4', 103, 1, '王一', 21, '0', 10, NULL), "
                     "('Q5', 103, 1, '王一', 22, '1', 10, NULL), ('Q6', 103, 1, '王一', 21, '1', 0, NULL)");
        admin().exec("INSERT INTO YF_CFDL00 (CFLSH0, YFBMBH, BRID00, FYDLXH, FYCKBH) VALUES ('Q1', 103, 1, 7, 5), "
                     "('Q2', 103, 1, 6, 5), ('Q3', 103, 1, 8, 5), ('Q4', 103, 1, 9, 5), ('Q5', 103, 1, 10, 5), "
                     "('Q6', 103, 1, 11, 5)");
    }
    void TearDown() override
    {
        admin().exec("DELETE FROM YF_CFDL00 WHERE CFLSH0 LIKE 'Q%'");
        admin().exec("DELETE FROM YF_MZCF00 WHERE CFLSH0 LIKE 'Q%'");
        admin().exec("DELETE FROM SF_BRFY00 WHERE DJH000 IN (21, 22)");
        PrescriptionQueryDb::TearDown();
    }
};

TEST_F(TodaysPrescriptions, OnlyTheOnesWaitingAtThePharmacyToday)
{
    putRows(QDate(2026, 3, 20));
    DbResult r = db.exec({DtpycfcxStatement("1", QDate(2026, 3, 20)).sql, DtpycfcxStatement("1", QDate(2026, 3, 20)).values});
    QStringList got;
    while (r.next())
        got << r.text("cflsh0") + "|" + r.text("fyyf00") + "|" + r.text("fyck00") + "|" + r.text("fydlxh");
    EXPECT_EQ(s(got.join("\n")), s(u("Q1|儿科|1号窗口|7\nQ3|儿科|1号窗口|8")));
    EXPECT_EQ(numbers(DtpycfcxStatement("2", QDate(2026, 3, 20)), "cflsh0").size(), 0) << "another patient's";
}

TEST_F(TodaysPrescriptions, TheWindowListsThemForThePatientOfTheCard)
{
    putRows(ServerNow().date());
    ClearWindowRegistry();
    RegisterReportsWindows();
    QMdiArea area;
    area.show();
    auto* w = qobject_cast<TfrmYS_DTPYCFCX*>(OpenMdiWindow(&area, QStringLiteral("FrmYS_DTPYCFCX")));
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(Find<QPushButton>(w, "TBtnQuery"), Qt::LeftButton);
    EXPECT_EQ(w->DBGridEh1->model()->rowCount(), 0) << "no card read: nothing asked";
    w->PatientId = QStringLiteral("1");  // as the card read leaves it
    QTest::mouseClick(Find<QPushButton>(w, "TBtnQuery"), Qt::LeftButton);
    EXPECT_EQ(w->DBGridEh1->model()->rowCount(), 2);
    EXPECT_EQ(s(w->StatusPanels[0]->text()), s(u("记录数:2")));
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ClearWindowRegistry();
}

}  // namespace
