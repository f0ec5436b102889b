// Choosing the patient and loading the visit on a year of a hospital's data (year_gen):
// by the registration number, the record number, a chip card read and a card number
// typed, through the encounter's own PatientChooser and VisitLoader over a view without
// widgets, each sample timed from the doctor's Enter (or the card routine's answer) to
// the loaded visit with its queue mark committed. Every statement a sample sends is
// recorded and the same statements, with their values written in, are run by psql right
// after it (the queue mark put back first), timed per statement by psql's \timing, so
// that the program's samples and psql's alternate and a load on the machine hits both.
//
// Prints per way the median and 95th percentile of both and their ratios. Budgets: under
// 20 ms at the 95th percentile, and under 1.5 times psql's time for the same statements.
//
// Connection: PGHOST, PGPORT, PGDATABASE, PGUSER, PGPASSWORD (psql reads the same).
// Options: --samples N per way (200), --warmup N per way (20), --statements (list the
// statements of one sample of each way, with its round trips).
// bench/run-visit-bench generates the year on a throwaway cluster and runs this.
#include "common/VisitContext.h"
#include "common/WsParams.h"
#include "db/DataModule.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "encounter/DeskChecks.h"
#include "encounter/DeskMoney.h"
#include "encounter/EWallet.h"
#include "encounter/EncounterPageRules.h"
#include "encounter/EncounterPages.h"
#include "encounter/PatientChooser.h"
#include "encounter/VisitLoader.h"
#include "encounter/VisitView.h"
#include "outside/MagneticCard.h"
#include "BenchEncounter.h"
#include "PsqlPipe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

namespace {

// Every box is counted and answered Yes: a sample that shows one is reported.
class CountingBoxes : public IMessageBoxes {
public:
    void msgBox(const QString& text, int, const QString&) override
    {
        // The card paths tell of a registration's unpaid items beyond the balance: a notice
        // on the way, answered at once, not a refusal.
        if (text.startsWith(QStringLiteral("本次挂号未记账费用总额为:"))) {
            ++shortfallNotices;
            return;
        }
        note(text);
    }
    Answer question(const QString& text, const QString&, bool, Answer) override
    {
        note(text);
        return Yes;
    }
    void detailBox(const QString&, const QString& shortText, const QString&, bool) override { note(shortText); }
    void timedPrompt(QWidget*, const QString& text, const QString&, int) override { note(text); }
    void note(const QString& text)
    {
        ++shown;
        last = text;
    }
    int shown = 0;
    int shortfallNotices = 0;
    QString last;
};

// ---- samples ------------------------------------------------------------------------------------

struct Sample {
    QString ghh;     // registration number
    QString blh;     // record number
    QString brid;    // patient
    QString ghid;    // the visit it must load
    int dept = 0;
    int doctor = 0;
    QString deptName;
    QString doctorName;
};

enum class Way { RegistrationNo, RecordNo, ReadCard, TypedCard };
const char* WayName(Way w)
{
    switch (w) {
    case Way::RegistrationNo: return "registration number";
    case Way::RecordNo: return "record number";
    case Way::ReadCard: return "chip card read";
    case Way::TypedCard: return "card number typed";
    }
    return "";
}

// Today's waiting registrations whose patient has exactly one valid registration, not in
// hospital, with a named doctor: made without a card for the ways by number, of patients
// with a valid card of the kind for the card ways. No registration serves two samples,
// so no sample meets another's queue mark.
std::vector<Sample> Samples(DbSession& db, Way way, int count, const QStringList& used)
{
    QString card = way == Way::RegistrationNo || way == Way::RecordNo ? QStringLiteral(" and r.LBBH00='0'") : QString();
    if (way == Way::ReadCard)
        card += QStringLiteral(" and exists (select 1 from IC_YHXX00 c where c.BRID00=r.BRID00 and c.ZT0000='1'"
                               " and c.KLDH00='SLE4442')");
    else if (way == Way::TypedCard)
        card += QStringLiteral(" and exists (select 1 from IC_YHXX00 c where c.BRID00=r.BRID00 and c.ZT0000='1'"
                               " and c.KLDH00='CK')");
    else if (way == Way::RecordNo)
        card += QStringLiteral(" and not exists (select 1 from IC_YHXX00 c where c.BRID00=r.BRID00 and c.ZT0000='1')");
    auto q = db.exec({QStringLiteral(
                         "select r.GHH000, p.BRBLH0, r.BRID00, r.GHID00, r.JZKS00, r.JZYS00, d.BMMC00, r.JZYSXM"
                         "  from VW_YS_YXGH00 r join BM_BRXXB0 p on p.BRID00=r.BRID00"
                         "  join BM_BMBM00 d on d.BMBH00=r.JZKS00"
                         "  join SF_HZBR00 h on h.GHID00=r.GHID00 and h.HZZT00='0'"
                         " where r.JZYS00>0 and p.ZYZT00='0' and r.GHID00 <> ALL(CAST(? AS numeric[]))"
                         "   and (select count(*) from VW_YS_YXGH00 v where v.BRID00=r.BRID00) = 1") +
                         card + QStringLiteral(" order by hashint8(r.GHID00::bigint) limit ?"),
                     {QVariant(used), count}});
    std::vector<Sample> out;
    while (q.next()) {
        Sample s;
        s.ghh = q.value(0).toString().trimmed();
        s.blh = q.value(1).toString().trimmed();
        s.brid = q.value(2).toString();
        s.ghid = q.value(3).toString();
        s.dept = q.value(4).toInt();
        s.doctor = q.value(5).toInt();
        s.deptName = q.value(6).toString();
        s.doctorName = q.value(7).toString();
        out.push_back(s);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    auto option = [&](const char* name, int def) {
        const int i = int(a.indexOf(QString::fromLatin1(name)));
        return i >= 0 && i + 1 < a.size() ? a[i + 1].toInt() : def;
    };
    const int samples = option("--samples", 200);
    const int warmup = option("--warmup", 20);
    const bool listStatements = a.contains(QStringLiteral("--statements"));

    DbConnectParams p;
    p.host = qEnvironmentVariable("PGHOST");
    p.port = qEnvironmentVariable("PGPORT", QStringLiteral("5432")).toInt();
    p.database = qEnvironmentVariable("PGDATABASE");
    p.user = qEnvironmentVariable("PGUSER");
    p.password = qEnvironmentVariable("PGPASSWORD");
    p.applicationName = QStringLiteral("visit_bench");

    CountingBoxes boxes;
    SetMessageBoxes(&boxes);
    TfrmDB dm;
    frmDB = &dm;
    try {
        dm.OpenWorking(p);
    } catch (const DbError& e) {
        std::fprintf(stderr, "visit_bench: %s\n", qPrintable(e.text()));
        return 1;
    }
    DbSession& db = dm.DBHis;
    ResetWsParams();
    // A valid registration is used without asking, as the parameter allows.
    WsParams.YS_GHSFTSYXGH = QStringLiteral("N");

    VisitContext visit;
    EncounterWindowState& state = visit.State;
    EncounterPages pages;
    BenchView view;
    EncounterPageRules rules(visit, pages, view, db, boxes);
    view.rules = &rules;
    DeskChecks checks(db, visit, boxes);
    VisitLoader loader(db, visit, view, pages);
    view.loader = &loader;
    EWallet wallet(db, dm.Journal, boxes, view, visit);
    DeskMoney money(db, boxes, view, wallet, visit);
    view.money = &money;
    PatientChooser chooser(db, &dm.Journal, visit, view, rules, pages, loader, checks);

    PsqlPipe psql;
    std::printf("%-22s %8s %8s   %8s %8s   %7s %7s   %s\n", "way", "median", "p95", "psql med", "psql p95",
                "ratio", "ratio95", "budget");
    bool allMet = true;
    QStringList touched;
    for (Way way : {Way::RegistrationNo, Way::RecordNo, Way::ReadCard, Way::TypedCard}) {
        const std::vector<Sample> all = Samples(db, way, samples + warmup, touched);
        if (int(all.size()) < warmup + 10) {
            std::printf("%-22s too few samples (%zu): is the year generated?\n", WayName(way), all.size());
            allMet = false;
            continue;
        }
        std::vector<double> session, psqlTimes;
        std::vector<QStringList> statements;
        quint64 sampleTrips = 0;
        int failed = 0;
        boxes.shortfallNotices = 0;
        for (size_t i = 0; i < all.size(); ++i) {
            const Sample& s = all[i];
            touched << s.ghid;
            Login().CurEmpNo = s.doctor;
            Login().CurEmpName = s.doctorName;
            Login().CurDeptNo = s.dept;
            Login().CurDeptName = s.deptName;
            state.FDoctorId = QString::number(s.doctor);
            state.FDeptId = QString::number(s.dept);
            state.FAskReuseRegistration = false;
            QStringList sent;
            db.setStatementTrace(
                [&sent](const QByteArray& sql, const QList<QByteArray>& values) { sent << PsqlWithValues(sql, values); });
            boxes.shown = 0;
            const quint64 tripsBefore = db.roundTrips();
            QElapsedTimer t;
            t.start();
            switch (way) {
            case Way::RegistrationNo:
                view.SetFieldText(VisitField::EditGHH, s.ghh);
                chooser.EditGHHKeyDown(Qt::Key_Return);
                break;
            case Way::RecordNo:
                view.SetFieldText(VisitField::EditBLH, s.blh);
                chooser.EditBLHKeyDown(Qt::Key_Return);
                break;
            case Way::ReadCard:
                chooser.OpenReadCardPatient(s.brid, s.blh);
                break;
            case Way::TypedCard: {
                MagneticCard card;
                card.patientId = s.brid;
                card.faceNo = s.blh;
                chooser.OpenTypedCardPatient(card);
                break;
            }
            }
            const double ms = double(t.nsecsElapsed()) / 1e6;
            const quint64 trips = db.roundTrips() - tripsBefore;
            db.setStatementTrace({});
            if (visit.CurGhxx.GHID00.toString() != s.ghid || boxes.shown > 0) {
                ++failed;
                if (failed <= 3)
                    std::printf("  %s: sample %s did not load (%s)\n", WayName(way), qPrintable(s.ghh),
                                qPrintable(boxes.last));
                continue;
            }
            if (int(i) < warmup)
                continue;
            // psql at once after the program, on the visit as the program found it: the
            // queue mark back first.
            dm.Journal.exec({QStringLiteral("update SF_HZBR00 set HZZT00='0', YZRQ00=NULL, YZSJ00=NULL where GHID00=?"),
                            {s.ghid}});
            psqlTimes.push_back(psql.run(sent));
            if (statements.empty())
                sampleTrips = trips;
            session.push_back(ms);
            statements.push_back(sent);
        }
        // Every read of the way must find its rows of the year's tables through an index
        // (the small dictionaries may be read whole).
        static const QRegularExpression bigScan(QStringLiteral(
            "Seq Scan on (bm_brxxb0|sf_brxxb0|sf_hzbr00|ic_yhxx00|sf_brzhxx|ys_brzdxx|sf_ysghhb|bm_brgmxx|ys_ybtsbz|"
            "ys_crbdj0|sf_brhmd0|yf_mzcf00|yf_mzcfmx|yj_yw0000)\\b"));
        if (!statements.empty())
            for (const QString& sql : statements.front()) {
                if (!sql.trimmed().startsWith(QStringLiteral("select"), Qt::CaseInsensitive))
                    continue;
                QStringList plan;
                auto e = db.exec(QStringLiteral("EXPLAIN (COSTS OFF) ") + sql);
                while (e.next())
                    plan << e.value(0).toString();
                if (bigScan.match(plan.join(u'\n')).hasMatch()) {
                    std::printf("  a read without an index: %s\n    %s\n", qPrintable(sql),
                                qPrintable(plan.join(QStringLiteral("\n    "))));
                    allMet = false;
                }
            }
        const double m = BenchPercentile(session, 0.5), p95 = BenchPercentile(session, 0.95);
        const double pm = BenchPercentile(psqlTimes, 0.5), pp95 = BenchPercentile(psqlTimes, 0.95);
        const double ratio = pm > 0 ? m / pm : 0, ratio95 = pp95 > 0 ? p95 / pp95 : 0;
        const bool met = failed == 0 && p95 < 20.0 && ratio < 1.5 && ratio95 < 1.5;
        allMet = allMet && met;
        std::printf("%-22s %6.2fms %6.2fms   %6.2fms %6.2fms   %6.2fx %6.2fx   %s (%zu samples, %lld statements each)\n",
                    WayName(way), m, p95, pm, pp95, ratio, ratio95, met ? "met" : "NOT MET", session.size(),
                    statements.empty() ? 0LL : static_cast<long long>(statements.front().size()));
        if (listStatements && !statements.empty()) {
            std::printf("  %llu round trips:\n", static_cast<unsigned long long>(sampleTrips));
            for (const QString& sql : statements.front())
                std::printf("    %s\n", qPrintable(sql.simplified()));
        }
        if (failed > 0)
            std::printf("  %d samples did not load\n", failed);
        if (boxes.shortfallNotices > 0)
            std::printf("  %d samples told of unpaid items beyond the balance\n", boxes.shortfallNotices);
        std::fflush(stdout);
    }
    frmDB = nullptr;
    SetMessageBoxes(nullptr);
    std::printf("budget (p95 under 20 ms and under 1.5x psql on every way): %s\n", allMet ? "met" : "NOT MET");
    return allMet ? 0 : 2;
}
