// The plans of the hot statements on a generated year (bench/YearData, small): a doctor's
// day as the workstation runs it (the department queue listed, called and accepted, a
// visit chosen by its registration number and loaded, a prescription with diagnoses saved,
// the encounter ended with its charge) and every statistics, history-query and
// report-centre window over today and over a month. Every statement they send is
// recorded, then EXPLAINed with sequential scans off: one that still reads a year-sized
// table whole has no index it can use (a function on the indexed column, a join on a
// column without an index), and one that compares a char(n) column of such a table as text
// keeps its index from the condition; the test names each with its plan.
#include "BenchEncounter.h"
#include "BenchVisit.h"
#include "PsqlPipe.h"
#include "ReportWindows.h"
#include "YearData.h"
#include "common/EncounterState.h"
#include "common/VisitRecords.h"
#include "common/WsParams.h"
#include "db/DataModule.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"
#include "core_ui/ModalDialogs.h"
#include "core_ui/WindowRegistry.h"
#include "encounter/DeskChecks.h"
#include "encounter/EncounterEnd.h"
#include "encounter/PatientChooser.h"
#include "prescription/PrescriptionLines.h"
#include "prescription/PrescriptionSave.h"
#include "record/DiagnosisLists.h"
#include "registration/QueueDesk.h"
#include "registration/RegistrationSessions.h"
#include "requests/RequestRecords.h"
#include "support/BuildFolders.h"
#include "support/FindWidget.h"
#include "support/TestDatabase.h"
#include "support/TestEnvironment.h"
#include "support/TestLogin.h"

#include <QApplication>
#include <algorithm>
#include <QDialog>
#include <QFile>
#include <QMdiArea>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTableView>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Every box of the day is answered as a doctor in a hurry answers it and kept.
class AnsweringBoxes : public IMessageBoxes {
public:
    void msgBox(const QString& text, int, const QString&) override { shown << text; }
    Answer question(const QString& text, const QString&, bool, Answer) override
    {
        shown << text;
        return text.contains(QStringLiteral("预约")) ? No : Yes;
    }
    void detailBox(const QString&, const QString& shortText, const QString& details, bool) override
    {
        shown << shortText + u' ' + details;
    }
    void timedPrompt(QWidget*, const QString& text, const QString&, int) override { shown << text; }
    QStringList shown;
};

struct Sent {
    QByteArray sql;
    QList<QByteArray> values;
};

// The tables that grow with the days: read whole, they cost a year.
const char* const YearTables = "sf_brxxb0|sf_hzbr00|bm_brxxb0|ys_brzdxx|ys_cfxxb0|ys_cfmx00|yf_mzcf00|yf_mzcfmx|"
                               "yj_yw0000|yj_ywmx00|sf_brfy00|sf_fymx00|ic_yhxx00|sf_brzhxx|sf_brjfb0|ys_brbqb0|"
                               "sf_yybrb0|ys_crbdj0|sf_ysghhb|bm_brgmxx|ys_ybtsbz";

// What a plan gives away: a year-sized table read whole, or a condition on one of its
// char(n) columns compared as text (the column cast, so that its index cannot take the
// condition). bpchar: the char(n) columns by table.
QStringList planFaults(const QStringList& plan, const QHash<QString, QSet<QString>>& bpchar)
{
    static const QRegularExpression seqScan(QStringLiteral("Seq Scan on (%1)\\b").arg(QLatin1String(YearTables)));
    static const QRegularExpression scan(QStringLiteral("(?:Scan|Scan using \\S+) on (\\w+)"));
    static const QRegularExpression condition(QStringLiteral("^\\s*(Filter|Index Cond|Recheck Cond):"));
    // The column cast to text on one side of a comparison (a concatenation of columns is
    // an expression of its own, whatever the casts inside it).
    static const QRegularExpression castColumn(QStringLiteral(
        "(?:(?:=|<>|<=|>=|<|>)\\s*\\((?:\\w+\\.)?(\\w+)\\)::text(?!\\s*\\|\\|))|"
        "(?:(?<!\\|\\|\\s)\\((?:\\w+\\.)?(\\w+)\\)::text\\s*(?:=|<>|<=|>=|<|>|~~))"));
    static const QRegularExpression yearTable(QStringLiteral("^(%1)$").arg(QLatin1String(YearTables)));
    QStringList faults;
    QString table;
    for (const QString& line : plan) {
        if (const auto m = seqScan.match(line); m.hasMatch())
            faults << QStringLiteral("reads %1 whole").arg(m.captured(1));
        if (line.contains(QStringLiteral("->")) || !line.startsWith(u' ')) {
            const auto s = scan.match(line);
            table = s.hasMatch() ? s.captured(1) : QString();
            continue;
        }
        if (table.isEmpty() || !yearTable.match(table).hasMatch() || !condition.match(line).hasMatch())
            continue;
        for (auto it = castColumn.globalMatch(line); it.hasNext();) {
            const auto m = it.next();
            const QString column = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
            if (bpchar.value(table).contains(column))
                faults << QStringLiteral("compares %1.%2 as text").arg(table, column);
        }
    }
    return faults;
}

class HotPlans : public TestEnvironment {
protected:
    static void SetUpTestSuite()
    {
        TestSession owner(QStringLiteral("plans_year"));
        TYearOptions o;
        o.patients = 4000;
        o.registrations = 20000;
        GenerateYear(owner, o, [](const QString&) {});
        UnitOfWork work(owner);
        // The first department works with its queue: each doctor's consulting room, and
        // the doctors who may take its free entries.
        owner.exec("INSERT INTO BM_CKBM00 (CKBH00, CKMC00, BMBH00, ZT0000, FLAG00, PBLX00)"
                   " SELECT YGBH00, '诊室' || YGBH00, BMBH00, '2', '4', '1' FROM BM_YGBM00 WHERE BMBH00 = 1001");
        owner.exec("INSERT INTO XT_YHBM00 (XTDM00, YGBH00, BMBH00) SELECT '8', YGBH00, BMBH00 FROM BM_YGBM00"
                   " WHERE BMBH00 = 1001");
        // Today's waiting patients come to the first department: half to its queue, half to
        // its first doctor.
        owner.exec("UPDATE SF_BRXXB0 r SET JZKS00 = 1001, GHKS00 = 1001,"
                   " JZYS00 = CASE WHEN r.GHID00 % 2 = 0 THEN 0 ELSE 10001 END FROM SF_HZBR00 h"
                   " WHERE h.GHID00 = r.GHID00 AND h.HZZT00 = '0' AND h.HZRQ00 = to_char(localtimestamp, 'YYYYMMDD')::bpchar");
        owner.exec("UPDATE SF_HZBR00 SET JZKS00 = 1001, JZYS00 = CASE WHEN GHID00 % 2 = 0 THEN 0 ELSE 10001 END,"
                   " GHYS00 = CASE WHEN GHID00 % 2 = 0 THEN 0 ELSE 10001 END,"
                   " PBLX00 = CASE WHEN GHID00 % 2 = 0 THEN '1' ELSE '0' END"
                   " WHERE HZZT00 = '0' AND HZRQ00 = to_char(localtimestamp, 'YYYYMMDD')::bpchar");
        // The report centre's report of the benchmark, statement by statement.
        QFile setup(SourceFolder() + QStringLiteral("/bench/report-setup.sql"));
        ASSERT_TRUE(setup.open(QIODevice::ReadOnly));
        for (const QString& statement : QString::fromUtf8(setup.readAll()).split(QStringLiteral(";\n"))) {
            QStringList code;
            for (const QString& line : statement.split(u'\n'))
                if (!line.trimmed().startsWith(QStringLiteral("--")))
                    code << line;
            if (!code.join(u'\n').trimmed().isEmpty())
                owner.exec(code.join(u'\n'));
        }
        work.commit();
    }
    void SetUp() override
    {
        TestEnvironment::SetUp();
        SetMessageBoxes(&answers);
        savedModal = SetModalHandler([](QWidget*) { return int(QDialog::Rejected); });
        LogInDoctor(YearFirstDoctor, name("select ZWXM00 from BM_YGBM00 where YGBH00=?", YearFirstDoctor),
                    YearFirstDepartment, name("select BMMC00 from BM_BMBM00 where BMBH00=?", YearFirstDepartment));
        Login().CurRoomNo = QString::number(YearFirstDoctor);
        WsParams.YS_BCHZJJZ = YesNoM::M;
        WsParams.YS_JRZJPH = QStringLiteral("2001");
        WsParams.YS_ZJWSFTSJZ = 'N';
        WsParams.YS_CFXXB0_DCFXE = 1000000;
        WsParams.YS_GHSFTSYXGH = QStringLiteral("N");
        auto trace = [this](const QByteArray& sql, const QList<QByteArray>& values) { sent.push_back({sql, values}); };
        his.setStatementTrace(trace);
        frmDB->Report.setStatementTrace(trace);
    }
    void TearDown() override
    {
        his.setStatementTrace({});
        frmDB->Report.setStatementTrace({});
        SetModalHandler(savedModal);
        SetMessageBoxes(&boxes);
        TestEnvironment::TearDown();
    }
    QString name(const char* sql, int key) { return his.scalar({QString::fromUtf8(sql), {key}}).toString(); }

    // The plan of a statement sent, its values written in as literals, as psql would send them.
    static QStringList planOf(DbSession& probe, const Sent& s)
    {
        QString sql = QString::fromUtf8(s.sql);
        for (qsizetype i = s.values.size(); i >= 1; --i)
            sql.replace(QStringLiteral("$%1").arg(i),
                        s.values[i - 1].isNull()
                            ? QStringLiteral("NULL")
                            : u'\'' + QString::fromUtf8(s.values[i - 1]).replace(u'\'', QStringLiteral("''")) + u'\'');
        QStringList plan;
        DbResult r = probe.exec(QStringLiteral("EXPLAIN (COSTS OFF) ") + sql);
        while (r.next())
            plan << r.text(0);
        return plan;
    }

    // The plans of what was sent, with sequential scans off; the statements whose plan still
    // reads a year-sized table whole, each with its plan.
    QStringList wholeTableReads()
    {
        his.setStatementTrace({});
        frmDB->Report.setStatementTrace({});
        TestSession probe(QStringLiteral("plans_probe"), true);
        probe.exec("SET enable_seqscan = off");
        QHash<QString, QSet<QString>> bpchar;
        for (DbResult c = probe.exec("select table_name, column_name from information_schema.columns"
                                     " where table_schema = current_schema() and data_type = 'character'");
             c.next();)
            bpchar[c.text(0)].insert(c.text(1));
        QStringList found;
        QSet<QByteArray> seen;
        static const QRegularExpression plannable(QStringLiteral("^\\s*(select|with|update|delete|insert)\\b"),
                                                  QRegularExpression::CaseInsensitiveOption);
        for (const Sent& s : sent) {
            const QString text = QString::fromUtf8(s.sql);
            if (!plannable.match(text).hasMatch() || seen.contains(s.sql))
                continue;
            seen.insert(s.sql);
            QStringList plan;
            try {
                plan = planOf(probe, s);
            } catch (const DbError& e) {
                found << QStringLiteral("cannot be planned: ") + text + u'\n' + e.text();
                continue;
            }
            const QStringList faults = planFaults(plan, bpchar);
            if (!faults.isEmpty())
                found << faults.join(QStringLiteral(", ")) + QStringLiteral(": ") + text.simplified() +
                             QStringLiteral("\n    ") + plan.join(QStringLiteral("\n    "));
        }
        return found;
    }

    AnsweringBoxes answers;
    ModalHandler savedModal;
    std::vector<Sent> sent;
};

TEST_F(HotPlans, ADoctorsDayReachesItsRowsThroughIndexes)
{
    // The department's queue: listed, the room's next patient called and accepted.
    QueueDesk desk(SessionsOf(module), QueueWindowKind::Department, QStringLiteral("候诊病人处理"), true);
    desk.LoadWaitingList();
    ASSERT_FALSE(desk.waiting.empty()) << "today's department entries wait";
    desk.BtnJzClick();
    const QVariant held = his.scalar({"select ID0000 from SF_HZBR00 where JZKS00=? and JZYS00=? and HZZT00 in ('1','4')"
                                     " and HZRQ00=to_char(localtimestamp,'YYYYMMDD')::bpchar order by ID0000 limit 1",
                                     {YearFirstDepartment, YearFirstDoctor}});
    ASSERT_TRUE(held.isValid()) << qPrintable(answers.shown.join(u'\n'));
    desk.LoadWaitingList();
    int row = -1;
    for (size_t i = 0; i < desk.waiting.size(); ++i)
        if (desk.waiting[i].ID0000 == DbId::fromDb(held))
            row = int(i);
    ASSERT_GE(row, 0);
    desk.SetSelected(row);
    {
        UnitOfWork work(his);
        ASSERT_EQ(desk.BtnYzClick(), QueueDesk::Result::Accepted);
        work.commit();
    }

    // A waiting visit of the department with its doctor, chosen by its registration number.
    VisitContext visit;
    EncounterPages pages;
    BenchView view;
    EncounterPageRules rules(visit, pages, view, his, MessageBoxes());
    view.rules = &rules;
    DeskChecks checks(his, visit, MessageBoxes());
    VisitLoader loader(his, visit, view, pages);
    view.loader = &loader;
    EWallet wallet(his, frmDB->Journal, MessageBoxes(), view, visit);
    DeskMoney money(his, MessageBoxes(), view, wallet, visit);
    view.money = &money;
    PatientChooser chooser(his, &frmDB->Journal, visit, view, rules, pages, loader, checks);
    const QString ghh = his.scalar({"select trim(r.GHH000) from SF_BRXXB0 r join SF_HZBR00 h on h.GHID00 = r.GHID00"
                                   " where r.GHRQ00 = to_char(localtimestamp,'YYYYMMDD')::bpchar and r.JZYS00 = ?"
                                   " and h.HZZT00 = '0' order by r.GHID00 limit 1",
                                   {YearFirstDoctor}})
                            .toString();
    ASSERT_FALSE(ghh.isEmpty());
    visit.State.FDoctorId = QString::number(YearFirstDoctor);
    visit.State.FDeptId = QString::number(YearFirstDepartment);
    view.SetFieldText(VisitField::EditGHH, ghh);
    chooser.EditGHHKeyDown(Qt::Key_Return);
    ASSERT_EQ(visit.CurGhxx.GHH000.trimmed(), ghh) << qPrintable(answers.shown.join(u'\n'));

    // Its prescription and diagnoses saved, the encounter ended with its charge.
    const std::vector<BenchDrug> drugs = LoadBenchDrugs(his);
    ASSERT_GE(drugs.size(), 3u);
    QString number = his.scalar("select SF_YK_GETLSH('MZYF_MZCFH')").toString().trimmed();
    int flag = 2;
    PrescriptionLinesModel lines;
    PrescriptionDraft draft(PageTag::Western, number, flag, lines);
    SetBenchWesternHeader(draft);
    for (int k = 0; k < 3; ++k)
        AppendBenchDrugLine(lines, drugs[size_t(k)]);
    PrescriptionSavePart rxPart(draft);
    DerivedRequestsPart derived;
    int recordFlag = 0;
    DiagnosisLists dx{WsParams};
    dx.SetWriter({QString::number(YearFirstDoctor), Login().CurEmpName, QString::number(YearFirstDepartment),
                  visit.CurGhxx.GHID00, ghh});
    dx.SetEditing(true);
    const int r = dx.AppendWestern();
    dx.Western().setValue(r, QStringLiteral("ICD900"), QStringLiteral("J06.9"));
    dx.Western().setValue(r, QStringLiteral("ZDMC00"), QStringLiteral("急性上呼吸道感染"));
    dx.Western().setValue(r, QStringLiteral("ZZDBZ0"), QStringLiteral("3"));
    DiagnosisSavePart dxPart(dx, [&recordFlag] { return recordFlag; });
    BenchSaveHost host;
    host.parts = {&rxPart, &derived, &dxPart};
    host.visit = BenchSaveVisit(visit, YearFirstDoctor, YearFirstDepartment);
    VisitSave save(his, host);
    ASSERT_TRUE(save.TBtnSaveClick()) << qPrintable(answers.shown.join(u'\n'));
    BenchFrame frame(visit, his);
    EncounterEnd end(his, visit, frame, money, checks);
    end.TBtnZJClick();
    EXPECT_FALSE(his.inTransaction());

    // The list read again asks for the department's queue rows written since its last read
    // through the change marker's index, not for the day's queue.
    const auto changes = std::find_if(sent.begin(), sent.end(), [](const Sent& s) { return s.sql.contains("YS_HZBRSC"); });
    ASSERT_NE(changes, sent.end()) << "the waiting list was read again";
    const Sent changesRead = *changes;
    const QStringList found = wholeTableReads();
    EXPECT_TRUE(found.isEmpty()) << qPrintable(found.join(QStringLiteral("\n\n")));
    TestSession probe(QStringLiteral("plans_probe_marker"), true);
    const QStringList plan = planOf(probe, changesRead);
    // Both of its reads of the queue rows (the writers from the last read's xmax on, and
    // those running then) take the marker into the index's condition.
    int markerScans = 0;
    for (qsizetype i = 0; i + 1 < plan.size(); ++i)
        if (plan[i].contains(QStringLiteral("using sf_hzbr00_bbh000 on sf_hzbr00")) &&
            plan[i + 1].contains(QStringLiteral("Index Cond:")) && plan[i + 1].contains(QStringLiteral("bbh000")))
            ++markerScans;
    EXPECT_EQ(markerScans, 2) << qPrintable(plan.join(u'\n'));
}

TEST_F(HotPlans, TheSavesReadsByAListOfDrugsOrRequestsKeepOnePlanForAListOfAnyLength)
{
    // Ten prescriptions of one to five drugs saved on one connection, and as many lists of
    // one to five requests asked whether charged and locked: each read by such a list is
    // planned at its first runs only, then runs on the plan the connection keeps. A plan
    // costed for the few values of one save came out cheaper than the kept one, made for
    // any list, and the read was planned anew at every save for good.
    DbResult v = his.exec({"select r.GHID00, r.GHH000, r.BRID00, p.BRXM00, p.BRXB00, p.BRCSRQ, p.FBBH00 from SF_BRXXB0 r"
                           " join BM_BRXXB0 p on p.BRID00 = r.BRID00"
                           " where r.GHRQ00 = to_char(localtimestamp,'YYYYMMDD')::bpchar and r.JZYS00 = ?"
                           " order by r.GHID00 limit 1",
                           {YearFirstDoctor}});
    ASSERT_TRUE(v.next());
    VisitContext visit;
    visit.CurGhxx.GHID00 = DbId::fromDb(v.value(0));
    visit.CurGhxx.GHH000 = v.text(1).trimmed();
    visit.CurBrxx.BRID00 = DbId::fromDb(v.value(2));
    visit.CurBrxx.BRXM00 = v.text(3).trimmed();
    visit.CurBrxx.BRXB00 = v.text(4).trimmed();
    visit.CurBrxx.BRCSRQ = v.text(5).trimmed();
    visit.CurBrxx.FBBH00 = v.text(6).trimmed();
    const std::vector<BenchDrug> drugs = LoadBenchDrugs(his);
    ASSERT_GE(drugs.size(), 5u);
    QStringList requests;
    for (DbResult r = his.exec("select YJDJH0 from YJ_YW0000 order by YJDJH0 limit 5"); r.next();)
        requests << r.text(0).trimmed();
    ASSERT_EQ(requests.size(), 5);

    for (int k = 0; k < 10; ++k) {
        const int count = 1 + k % 5;
        QString number = his.scalar("select SF_YK_GETLSH('MZYF_MZCFH')").toString().trimmed();
        int flag = 2;
        PrescriptionLinesModel lines;
        PrescriptionDraft draft(PageTag::Western, number, flag, lines);
        SetBenchWesternHeader(draft);
        for (int d = 0; d < count; ++d)
            AppendBenchDrugLine(lines, drugs[size_t(k * 7 + d) % drugs.size()]);
        PrescriptionSavePart prescription(draft);
        DerivedRequestsPart derived;
        BenchSaveHost host;
        host.parts = {&prescription, &derived};
        host.visit = BenchSaveVisit(visit, YearFirstDoctor, YearFirstDepartment);
        VisitSave save(his, host);
        ASSERT_TRUE(save.TBtnSaveClick()) << qPrintable(answers.shown.join(u'\n'));
        EXPECT_EQ(his.scalar({"select count(*) from YS_CFMX00 where CFLSH0 = ?", {number}}).toInt(), count);
        const QStringList numbers = requests.mid(0, count);
        ChargedRequests(his, numbers);
        UnitOfWork work(his);
        EXPECT_EQ(LockRequests(his, numbers).size(), size_t(count));
    }

    struct Read {
        const char* what;
        QRegularExpression text;
    };
    const Read reads[] = {
        {"the drugs' facts of the checks", QRegularExpression(QStringLiteral("YPNM00,YPMC00,ZDXL00.* from BM_YD0000"))},
        {"the pharmacy's stock of the checks", QRegularExpression(QStringLiteral("from VW_YS_YPKCXX where YFBMBH"))},
        {"the drugs' levels", QRegularExpression(QStringLiteral("YPNM00,YPMC00,CFJB00.* from BM_YD0000"))},
        {"the requests charged", QRegularExpression(QStringLiteral("select YJDJH0 from YJ_YW0000 where XMZT00"))},
        {"the requests locked", QRegularExpression(QStringLiteral("from YJ_YW0000 where YJDJH0 = ANY.*for update"))},
    };
    QList<std::tuple<QString, int, int>> named;
    for (DbResult ps = his.exec("select statement, generic_plans, custom_plans from pg_prepared_statements"); ps.next();)
        named.push_back({ps.text(0), ps.value(1).toInt(), ps.value(2).toInt()});
    for (const Read& read : reads) {
        int found = 0;
        for (const auto& [statement, generic, custom] : named) {
            if (!read.text.match(statement).hasMatch())
                continue;
            ++found;
            // Five plans for the values first (the server's rule), then the kept one.
            EXPECT_LE(custom, 5) << read.what << ": " << qPrintable(statement);
            EXPECT_GE(generic, 3) << read.what << ": " << qPrintable(statement);
        }
        EXPECT_EQ(found, 1) << read.what << " runs by a name of its own";
    }
}

TEST_F(HotPlans, TheStatisticsOfADayAndAMonthReachTheirRowsThroughIndexes)
{
    ReportRuns::registerWindows();
    QMdiArea area;
    area.resize(1400, 900);
    area.show();
    const QDate today = ServerNow().date();
    QStringList notRun;
    for (const ReportRuns::Window& entry : ReportRuns::Windows()) {
        QWidget* w = ReportRuns::openWindow(&area, entry);
        if (!w) {
            notRun << QString::fromUtf8(entry.caption) + QStringLiteral(": did not open ") + answers.shown.join(u' ');
            continue;
        }
        for (const ReportRuns::Mode& mode : entry.modes)
            for (int days : {1, 30}) {
                const size_t before = sent.size();
                const bool ran = mode.set(w) && ReportRuns::setRange(w, entry, mode, today.addDays(1 - days), today) &&
                                 ReportRuns::click(w, mode.button ? mode.button : entry.button);
                QCoreApplication::processEvents();
                if (!ran || sent.size() == before)
                    notRun << QString::fromUtf8(entry.caption) + u' ' + mode.label + QStringLiteral(": nothing was read");
            }
        ReportRuns::closeWindow(w);
    }
    EXPECT_TRUE(notRun.isEmpty()) << qPrintable(notRun.join(u'\n'));
    const QStringList found = wholeTableReads();
    EXPECT_TRUE(found.isEmpty()) << qPrintable(found.join(QStringLiteral("\n\n")));
    ClearWindowRegistry();
}

// The report benchmark times psql on the statements a statistic sent. The run's rows are
// the program's own transaction's and gone when psql runs, so psql, replaying them, reads
// the rows its own call of the routine wrote: as many as the window shows.
TEST_F(HotPlans, TheBenchmarksPsqlReadsTheRowsOfItsOwnStatisticRun)
{
    ReportRuns::registerWindows();
    QMdiArea area;
    area.resize(1400, 900);
    area.show();
    const QDate today = ServerNow().date();
    const auto windows = ReportRuns::Windows();
    const auto entry = std::find_if(windows.begin(), windows.end(), [](const ReportRuns::Window& e) {
        return QString::fromUtf8(e.caption) == QStringLiteral("全院工作量统计");
    });
    ASSERT_NE(entry, windows.end());
    const auto mode = std::find_if(entry->modes.begin(), entry->modes.end(),
                                   [](const ReportRuns::Mode& m) { return m.label == QStringLiteral("次均费用"); });
    ASSERT_NE(mode, entry->modes.end());
    QWidget* w = ReportRuns::openWindow(&area, *entry);
    ASSERT_NE(w, nullptr) << qPrintable(answers.shown.join(u' '));
    sent.clear();
    ASSERT_TRUE(mode->set(w) && ReportRuns::setRange(w, *entry, *mode, today.addDays(-29), today) &&
                ReportRuns::click(w, entry->button));
    QCoreApplication::processEvents();
    his.setStatementTrace({});
    frmDB->Report.setStatementTrace({});
    auto* grid = Find<QTableView>(w, "DBGridEhCJFY");
    ASSERT_NE(grid, nullptr);
    const int shownRows = grid->model()->rowCount();
    ASSERT_GT(shownRows, 1) << "a month of the year has rows by department and doctor";

    QList<QByteArray> statements;
    QList<QList<QByteArray>> values;
    for (const Sent& s : sent) {
        statements << s.sql;
        values << s.values;
    }
    const QStringList replay = PsqlWithOwnRuns(statements, values);
    ASSERT_EQ(replay.size(), statements.size());
    EXPECT_TRUE(std::any_of(replay.begin(), replay.end(),
                            [](const QString& s) { return s.contains(QStringLiteral(":'bench_ad_id0000'")); }))
        << qPrintable(replay.join(u'\n'));

    const DbConnectParams p = testdb::ownerParams();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGHOST"), p.host);
    env.insert(QStringLiteral("PGPORT"), QString::number(p.port));
    env.insert(QStringLiteral("PGDATABASE"), p.database);
    env.insert(QStringLiteral("PGUSER"), p.user);
    env.insert(QStringLiteral("PGPASSWORD"), p.password);
    QProcess psql;
    psql.setProcessEnvironment(env);
    psql.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"),
                                        QStringLiteral("-t"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1")});
    ASSERT_TRUE(psql.waitForStarted(30000));
    psql.write(PsqlScript(replay).toUtf8());
    psql.closeWriteChannel();
    ASSERT_TRUE(psql.waitForFinished(120000));
    const QString errors = QString::fromUtf8(psql.readAllStandardError());
    ASSERT_EQ(psql.exitCode(), 0) << qPrintable(errors);
    // Only the read of the run's rows prints: the routine's own row goes into \gset.
    const QStringList lines = QString::fromUtf8(psql.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), shownRows) << qPrintable(lines.join(u'\n'));
    ReportRuns::closeWindow(w);
    ClearWindowRegistry();
}

}  // namespace
