// The save of one visit on a year of a hospital's data (year_gen): a new western
// prescription of three to five lines with two diagnoses, its pharmacy copy and the visit
// state of the registration, through the encounter's own save (VisitSave over the
// western page's and the diagnoses' parts, as the window drives them, without a screen),
// timed from 保存 to the committed save with the page's rows read back. Every statement a
// sample sends is recorded; psql then sends the same statements for a twin visit (another
// waiting registration, another prescription number), so that each program sample is
// followed at once by psql's and a load on the machine hits both alike.
//
// Prints the median and 95th percentile of both, their ratios, and the round trips and
// statements of one save (psql sends its statements one at a time: as many round trips).
// Where the server keeps pg_stat_statements (bench/run-save-bench loads it), the statements
// of the program's saves are listed by the server's own time for each (read before and
// after every measured save, so psql's twins are not counted): a pipelined save sends its
// statements in one flight, and the program's clock sees the whole flight's time on the
// statement that waits for it, the COMMIT. Without it the program's view is listed.
// Budget: under 30 ms at the 95th percentile, no slower than psql's time for the same
// statements at the 95th percentile, in at most 4 round trips.
//
// Connection: PGHOST, PGPORT, PGDATABASE, PGUSER, PGPASSWORD (psql reads the same), or
// --host --port --db --user --password. Options: --samples N (200), --warmup N (20).
// bench/run-save-bench generates the year on a throwaway cluster and runs this.
#include "BenchArgs.h"
#include "BenchBoxes.h"
#include "BenchEncounter.h"
#include "BenchVisit.h"
#include "PsqlPipe.h"
#include "YearData.h"
#include "common/EncounterState.h"
#include "common/VisitRecords.h"
#include "common/WsParams.h"
#include "db/DataModule.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "encounter/VisitSave.h"
#include "prescription/PrescriptionLines.h"
#include "prescription/PrescriptionSave.h"
#include "record/DiagnosisLists.h"
#include "widgets/CachedRowsModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <algorithm>
#include <cstdio>

namespace {


// The server's own figures of the statements so far (pg_stat_statements), by level and
// statement: calls and execution time in ms. Empty when the server does not keep them.
struct ServerFigure {
    double calls = 0, ms = 0;
    QString query;
};
using ServerFigures = QHash<QString, ServerFigure>;

ServerFigures ReadServerFigures(DbSession& db)
{
    ServerFigures out;
    auto q = db.exec(QStringLiteral(
        "select case when toplevel then 'top' else 'nested' end || ' ' || queryid::text, calls, total_exec_time,"
        " left(regexp_replace(query, '\\s+', ' ', 'g'), 100) from pg_stat_statements"
        " where dbid = (select oid from pg_database where datname = current_database())"
        " and query not like '%pg_stat_statements%'"));
    while (q.next())
        out.insert(q.text(0), {q.value(1).toDouble(), q.value(2).toDouble(), q.text(3)});
    return out;
}

bool ServerKeepsFigures(DbSession& db)
{
    try {
        ReadServerFigures(db);
        return true;
    } catch (const DbError&) {
        RollbackQuietly(db);
        return false;
    }
}

struct Visit {
    qint64 ghid = 0;
    QString ghh;
    qint64 brid = 0;
    QString name, sex, birth, jzys;
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    const int samples = benchArg(a, QStringLiteral("--samples"), nullptr, QStringLiteral("200")).toInt();
    const int warmup = benchArg(a, QStringLiteral("--warmup"), nullptr, QStringLiteral("20")).toInt();

    BenchBoxes boxes(IMessageBoxes::Yes);
    SetMessageBoxes(&boxes);
    TfrmDB dm;
    frmDB = &dm;
    try {
        dm.OpenWorking(benchConnection(a, QStringLiteral("save_bench")));
    } catch (const DbError& e) {
        std::fprintf(stderr, "save_bench: %s\n", qPrintable(e.text()));
        return 1;
    }
    DbSession& db = dm.DBHis;
    ResetWsParams();
    // No amount limit of one prescription within reach: at the default 0 every save would ask.
    WsParams.YS_CFXXB0_DCFXE = 1000000;
    Login().CurEmpNo = YearFirstDoctor;
    Login().CurDeptNo = YearFirstDepartment;
    Login().CurEmpName = db.scalar({QStringLiteral("select ZWXM00 from BM_YGBM00 where YGBH00=?"), {YearFirstDoctor}}).toString();

    // Twice as many of today's waiting registrations as samples: one for the program, its
    // twin for psql.
    const int total = samples + warmup;
    std::vector<Visit> visits;
    {
        auto q = db.exec({QStringLiteral("select GHID00, GHH000, BRID00, XM0000, XB0000, CSRQ00, JZYS00 from SF_BRXXB0"
                                        " where GHRQ00=to_char(localtimestamp,'YYYYMMDD')::bpchar and THBZ00='1'"
                                        " order by hashint8(GHID00::bigint) limit ?"),
                         {2 * total}});
        while (q.next())
            visits.push_back({q.value(0).toLongLong(), q.value(1).toString().trimmed(), q.value(2).toLongLong(),
                              q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                              q.value(6).toString()});
    }
    const std::vector<BenchDrug> drugs = LoadBenchDrugs(db);
    if (int(visits.size()) < 2 * total || drugs.size() < 10) {
        std::printf("save_bench: %zu waiting registrations and %zu drugs: is the year generated?\n", visits.size(),
                    drugs.size());
        return 1;
    }
    static const char* const diseases[][2] = {{"J06.9", "急性上呼吸道感染"}, {"R05", "咳嗽"}, {"J00", "急性鼻咽炎"},
                                              {"R50.9", "发热"}, {"K29.7", "胃炎"}, {"K30", "消化不良"}};

    PsqlPipe psql;
    const bool serverFigures = ServerKeepsFigures(db);
    ServerFigures serverSum;  // the server's figures of the measured saves, summed
    QHash<QString, double> slowest;  // statement → its summed time over the samples
    std::vector<double> ours, theirs;
    quint64 trips = 0, statementsSent = 0;
    int failed = 0, measured = 0;
    for (int i = 0; i < total; ++i) {
        const Visit& v = visits[size_t(2 * i)];
        const Visit& twin = visits[size_t(2 * i + 1)];
        // 增加: the number is taken when the prescription starts, not at the save.
        const QString number = db.scalar(QStringLiteral("select SF_YK_GETLSH('MZYF_MZCFH')")).toString().trimmed();
        const QString twinNumber = db.scalar(QStringLiteral("select SF_YK_GETLSH('MZYF_MZCFH')")).toString().trimmed();

        QString numberRef = number;
        int flag = 2;
        PrescriptionLinesModel lines;
        PrescriptionDraft draft(PageTag::Western, numberRef, flag, lines);
        SetBenchWesternHeader(draft);
        PrescriptionSavePart rxPart(draft);
        DerivedRequestsPart derived;
        const int count = 3 + i % 3;
        for (int k = 0; k < count; ++k) {
            const BenchDrug& d = drugs[size_t((i * 7 + k * 13) % int(drugs.size()))];
            AppendBenchDrugLine(lines, d);
        }
        int recordFlag = 0;
        DiagnosisLists dx{WsParams};
        dx.SetWriter({QString::number(YearFirstDoctor), Login().CurEmpName, QString::number(YearFirstDepartment), DbId(v.ghid),
                      v.ghh});
        dx.SetEditing(true);
        for (int k = 0; k < 2; ++k) {
            const auto& d = diseases[(i + k * 3) % 6];
            const int r = dx.AppendWestern();
            dx.Western().setValue(r, QStringLiteral("ICD900"), QString::fromLatin1(d[0]));
            dx.Western().setValue(r, QStringLiteral("ZDMC00"), QString::fromUtf8(d[1]));
            dx.Western().setValue(r, QStringLiteral("ZZDBZ0"), k == 0 ? QStringLiteral("3") : QStringLiteral("4"));
        }
        DiagnosisSavePart dxPart(dx, [&recordFlag] { return recordFlag; });

        BenchSaveHost host;
        host.parts = {&rxPart, &derived, &dxPart};
        SaveVisitValues& sv = host.visit;
        sv.GHID00 = DbId(v.ghid);
        sv.GHH000 = v.ghh;
        sv.GHLBMC = QStringLiteral("普通门诊");
        sv.JZYS00 = v.jzys;
        sv.BRID00 = DbId(v.brid);
        sv.BRXM00 = v.name;
        sv.BRXB00 = v.sex;
        sv.BRCSRQ = v.birth;
        sv.FBBH00 = QStringLiteral("1");
        sv.doctorId = QString::number(YearFirstDoctor);
        sv.deptId = QString::number(YearFirstDepartment);
        sv.homeDeptId = QString::number(YearFirstDepartment);
        sv.empName = Login().CurEmpName;
        sv.activeTag = PageTag::Western;
        sv.windowCaption = QStringLiteral("门诊病人就诊");

        // The twin's values in place of the sample's in what psql sends.
        QHash<QByteArray, QByteArray> twinOf{
            {QByteArray::number(v.ghid), QByteArray::number(twin.ghid)},
            {PadKey(v.ghh, 12).toUtf8(), PadKey(twin.ghh, 12).toUtf8()},
            {v.ghh.toUtf8(), twin.ghh.toUtf8()},
            {number.toUtf8(), twinNumber.toUtf8()},
            {PadKey(number, 16).toUtf8(), PadKey(twinNumber, 16).toUtf8()},
        };
        const ServerFigures serverBefore = serverFigures && i >= warmup ? ReadServerFigures(db) : ServerFigures{};
        QStringList sent;
        QElapsedTimer since;
        since.start();
        QString previous;
        db.setStatementTrace([&](const QByteArray& sql, const QList<QByteArray>& values) {
            // The time from one statement to the next is the first one's (with the work
            // of the program in between).
            if (!previous.isEmpty() && i >= warmup)
                slowest[previous] += double(since.nsecsElapsed()) / 1e6;
            previous = QString::fromUtf8(sql.left(70)).simplified();
            since.restart();
            QList<QByteArray> twinValues;
            for (const QByteArray& value : values)
                twinValues << (value.isNull() ? value : twinOf.value(value, value));
            sent << PsqlWithValues(sql, twinValues);
        });
        boxes.shown = 0;
        const quint64 before = db.roundTrips();
        VisitSave save(db, host);
        QElapsedTimer t;
        t.start();
        const bool saved = save.TBtnSaveClick();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        db.setStatementTrace({});
        const quint64 saveTrips = db.roundTrips() - before;
        if (!previous.isEmpty() && i >= warmup)
            slowest[previous] += double(since.nsecsElapsed()) / 1e6;
        if (serverFigures && i >= warmup && saved && boxes.shown == 0) {
            const ServerFigures after = ReadServerFigures(db);
            for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
                const ServerFigure was = serverBefore.value(it.key());
                ServerFigure& sum = serverSum[it.key()];
                sum.calls += it->calls - was.calls;
                sum.ms += it->ms - was.ms;
                sum.query = it->query;
            }
        }
        if (!saved || boxes.shown > 0) {
            if (++failed <= 3)
                std::printf("  sample %s was not saved (%s)\n", qPrintable(v.ghh), qPrintable(boxes.last));
            continue;
        }
        const double theirMs = psql.run(sent);
        if (i < warmup)
            continue;
        ++measured;
        ours.push_back(ms);
        theirs.push_back(theirMs);
        trips += saveTrips;
        statementsSent += quint64(sent.size());
    }
    frmDB = nullptr;
    SetMessageBoxes(nullptr);
    if (measured == 0) {
        std::printf("save_bench: no sample was saved\n");
        return 2;
    }
    const double m = BenchPercentile(ours, 0.5), p95 = BenchPercentile(ours, 0.95);
    const double pm = BenchPercentile(theirs, 0.5), pp95 = BenchPercentile(theirs, 0.95);
    const double ratio = pm > 0 ? m / pm : 0, ratio95 = pp95 > 0 ? p95 / pp95 : 0;
    const double tripsPerSave = double(trips) / measured;
    const bool met = failed == 0 && p95 < 30.0 && ratio95 <= 1.0 && tripsPerSave <= 4.0;
    std::printf("save of a visit: a western prescription of 3 to 5 lines, 2 diagnoses, the pharmacy copy, the visit"
                " state (%d samples after %d warm-up, psql's interleaved)\n",
                measured, warmup);
    std::printf("%-10s %10s %10s\n", "", "median ms", "p95 ms");
    std::printf("%-10s %10.2f %10.2f\n", "program", m, p95);
    std::printf("%-10s %10.2f %10.2f\n", "psql", pm, pp95);
    std::printf("ratio program/psql: median %.2f, p95 %.2f\n", ratio, ratio95);
    std::printf("round trips per save: %.1f (statements sent per save: %.1f, which psql sends in as many round trips)\n",
                tripsPerSave, double(statementsSent) / measured);
    if (serverFigures) {
        // The server's time of each statement a save sent (top) and of those run inside the
        // routines it called (nested, included in their caller's time).
        std::vector<std::pair<QString, ServerFigure>> byServer;
        double topMs = 0;
        for (auto it = serverSum.constBegin(); it != serverSum.constEnd(); ++it) {
            if (it->calls <= 0)
                continue;
            byServer.emplace_back(it.key().section(u' ', 0, 0), *it);
            if (it.key().startsWith(QLatin1String("top")))
                topMs += it->ms;
        }
        std::sort(byServer.begin(), byServer.end(),
                  [](const auto& x, const auto& y) { return x.second.ms > y.second.ms; });
        std::printf("the statements of a save by the server's own time (pg_stat_statements; ms a save, calls a save;"
                    " %.2f ms a save in what the program sent):\n",
                    topMs / measured);
        for (const auto& [level, f] : byServer)
            std::printf("  %6.3f %5.1f  %-6s %s\n", f.ms / measured, f.calls / measured, qPrintable(level),
                        qPrintable(f.query));
    }
    std::printf("the statements of a save by the program's clock (ms from its send to the next statement's, with the"
                " program's work; a pipelined flight's time falls on the statement that waits for it):\n");
    std::vector<std::pair<double, QString>> byTime;
    for (auto it = slowest.constBegin(); it != slowest.constEnd(); ++it)
        byTime.emplace_back(it.value() / measured, it.key());
    std::sort(byTime.begin(), byTime.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    for (const auto& [ms, sql] : byTime)
        std::printf("  %6.2f  %s\n", ms, qPrintable(sql));
    if (failed > 0)
        std::printf("%d samples were not saved\n", failed);
    std::printf("budget (p95 under 30 ms and at most 1.0x psql's, at most 4 round trips a save): %s\n",
                met ? "met" : "NOT MET");
    return met ? 0 : 2;
}
