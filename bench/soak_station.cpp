// One workstation of the soak (bench/run-soak): a doctor of a department that works with
// a department queue, looping over whole visits as the encounter window drives them,
// without a screen: the queue's call and accept (QueueDesk, the rules of the queue
// window), the visit read, then the visit's one save (VisitSave over the pages' parts):
// a western prescription of two to five lines, one or two diagnoses, the first-visit
// record with its texts (the composed record text stored with it), an ECG on the other
// items' page, priced, and a blood count on the lab page; then the end of the encounter
// (EncounterEnd: the money check, the charge of the visit's prescriptions and requests on
// their own documents, the queue entry finished through SP_YS_CZJZCL).
//
// It starts by taking back the entry its doctor holds (called or accepted and not
// finished): a workstation killed in the middle of a visit finds its patient again and
// saves the visit again, unless it finds the visit's prescription saved (killed after the
// commit): then it ends the visit, as the doctor who opens it again and sees it saved does.
// Every box the controllers show is written to the log; after one the loop starts the
// visit again (the session reconnects by itself at the next statement after the server
// went away, to whichever of the service's hosts takes writes when a standby was promoted).
// A save is never typed twice: one reported not saved is saved again, one reported in
// doubt is settled first (the program's next 保存 would do so) and ended when found stored.
//
// The log (--log FILE, one line a event, written at once so that a kill loses nothing;
// AT is the time of the event in milliseconds since the epoch):
//   start AT | resume GHH | saved MS CFLSH0 AT | ended GHH MS AT CPU | box TEXT | selfkill | empty
//   | waited MS AT | rss VISITS KB (the resident memory after 10 visits and after --visits)
//   | lab find GROUP ID FOUND AT | lab add GROUP ID AT (the laboratory's record looked up, created)
//   | unsaved CFLSH0 (the save was reported not saved) | doubt CFLSH0 (reported in doubt: its
//   commit's answer was lost and no server took writes in time) | found CFLSH0 AT (the save
//   in doubt found stored, as the doctor's next 保存 tells him) | resumed saved CFLSH0 (a visit
//   taken back was saved before: it is ended without saving it again)
// ("empty": nobody waits, once every 20 looks; "waited": the doctor had nobody to call for
// MS ms, from his first look at an empty list to AT, when he took a patient or stopped)
// (CPU: the processor time this process has used so far, user and system, in ms: the
// difference between two visits is what one visit costs the workstation's machine)
//
// Faults of its own: with SOAK_KILL_IN_SAVE=N (per mille) a save kills its own process
// with SIGKILL at a random statement after its first write and before its commit.
//
// --fault NAME puts one fault in on purpose, so that bench/run-soak --prove-check shows the
// check's rule for it failing: after each save, one part of it is written again in a
// commit of its own, as a save split over two commits would leave it (record-apart,
// lines-apart, diagnoses-apart, requests-apart, seen-apart); the end of the encounter
// finishes the queue entry without charging the visit (end-uncharged); or the end is
// reported without having been done (end-unreported).
//
// --hold-lock SECONDS instead makes this process the workstation that holds a row of
// another's patient: it takes the deposit account of a patient another doctor has
// accepted, keeps it locked for SECONDS, then rolls back.
//
// Connection: PGHOST, PGPORT, PGDATABASE, PGUSER, PGPASSWORD or --host --port --db --user
// --password. Options: --doctor N --dept N --room N --log FILE --seconds N (run time)
// --seed N --record FILE (two visits; the statements of the second into FILE, for pgbench:
// the second is a visit as the workstation runs them all day, its list read as what changed
// since the first's, not read whole as at the start)
// --visits N (stop after N visits) --stop-file FILE (stop before the next visit once FILE
// exists).
#include "BenchArgs.h"
#include "BenchEncounter.h"
#include "BenchVisit.h"
#include "PsqlPipe.h"
#include "common/EncounterPage.h"
#include "common/EncounterState.h"
#include "common/SharedRoutines.h"
#include "common/VisitContext.h"
#include "common/VisitRecords.h"
#include "common/WsParams.h"
#include "db/DataModule.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"
#include "encounter/DeskChecks.h"
#include "encounter/DeskMoney.h"
#include "encounter/EWallet.h"
#include "encounter/EncounterEnd.h"
#include "encounter/VisitSave.h"
#include "prescription/PrescriptionLines.h"
#include "prescription/PrescriptionSave.h"
#include "record/DiagnosisLists.h"
#include "record/RecordSave.h"
#include "registration/QueueDesk.h"
#include "registration/RegistrationSessions.h"
#include "core/ProgramFolder.h"
#include "outside/LisInterface.h"
#include "requests/LabRequests.h"
#include "requests/LisOutbox.h"
#include "requests/OtherItems.h"
#include "requests/RequestSaveParts.h"
#include "widgets/RtfCodec.h"

#include <QGuiApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTextDocument>
#include <QDeadlineTimer>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace {

QString nowMs() { return QString::number(QDateTime::currentMSecsSinceEpoch()); }

// The processor time of this process so far, user and system, in milliseconds.
double cpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// The resident memory of this process in kilobytes (VmRSS), 0 when it cannot be read.
qint64 residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// The log: one line a event, written straight to the file.
class StationLog {
public:
    explicit StationLog(const QString& path)
    {
        if (!path.isEmpty()) {
            m_file.setFileName(path);
            m_file.open(QIODevice::Append | QIODevice::Unbuffered);
        }
    }
    void line(const QString& text)
    {
        const QByteArray b = text.simplified().toUtf8() + '\n';
        if (m_file.isOpen())
            m_file.write(b);
        else
            std::fputs(b.constData(), stdout);
    }

private:
    QFile m_file;
};

// The laboratory as the workstation reaches it, killed now and then (SOAK_KILL_BEFORE_SEND
// per mille of the messages) just before it is told what a commit made: the commit stands,
// the laboratory has heard nothing, and the next start must tell it, once.
class StationLis : public ILisObjects {
public:
    StationLis(ILisObjects& real, StationLog& log, QRandomGenerator& random, int killPermille)
        : m_real(real), m_log(log), m_random(random), m_killPermille(killPermille)
    {
    }
    bool armed = false;  // after the start's own sending
    bool InitDLL() override
    {
        if (armed && m_killPermille > 0 && int(m_random.bounded(1000)) < m_killPermille) {
            m_log.line(QStringLiteral("selfkill lab"));
            ::raise(SIGKILL);
        }
        return m_real.InitDLL();
    }
    // The record's look-up and creation are logged with the record's key and the moment, so
    // that a record created twice (or never) can be traced to the workstations that told it.
    bool FindRecord() override
    {
        const bool found = m_real.FindRecord();
        m_log.line(QStringLiteral("lab find %1 %2 %3 %4").arg(m_group, m_id, found ? QStringLiteral("1") : QStringLiteral("0"), nowMs()));
        return found;
    }
    bool AddLab() override
    {
        m_log.line(QStringLiteral("lab add %1 %2 %3").arg(m_group, m_id, nowMs()));
        return m_real.AddLab();
    }
    bool editTest() override { return m_real.editTest(); }
    bool DelRecord() override { return m_real.DelRecord(); }
    bool DelRTest(const QString& t) override { return m_real.DelRTest(t); }
    bool TryToInPut(const QString& t, const QString& i) override { return m_real.TryToInPut(t, i); }
    bool Save() override { return m_real.Save(); }
    void SetField(const QString& f, const QString& k, const QString& v) override
    {
        if (f == QLatin1String("Recipeid"))
            m_group = v.trimmed();
        else if (f == QLatin1String("Id"))
            m_id = v.trimmed();
        m_real.SetField(f, k, v);
    }
    QString Setbilled(const QString& c, const QString& g, const QString& t) override { return m_real.Setbilled(c, g, t); }
    void ShowSearch(const QString& a, const QString& b, const QString& u, const QString& k, const QString& kind, int o,
                    int l, bool f1, bool f2) override
    {
        m_real.ShowSearch(a, b, u, k, kind, o, l, f1, f2);
    }
    int ReportStatus(const QString& k, const QString& g, int z) override { return m_real.ReportStatus(k, g, z); }
    void ShowReport(const QString& c, const QString& g) override { m_real.ShowReport(c, g); }

private:
    ILisObjects& m_real;
    StationLog& m_log;
    QRandomGenerator& m_random;
    int m_killPermille;
    QString m_group, m_id;  // the record's key as last set
};

class StationBoxes : public IMessageBoxes {
public:
    explicit StationBoxes(StationLog& log) : m_log(log) {}
    void msgBox(const QString& text, int, const QString&) override { note(text); }
    Answer question(const QString& text, const QString&, bool, Answer) override
    {
        // The questions of a visit's save and end are answered as the doctor in a hurry
        // does: yes to going on, no to the next-visit booking.
        if (text.contains(QStringLiteral("预约")))
            return No;
        return Yes;
    }
    void detailBox(const QString&, const QString& shortText, const QString& details, bool) override
    {
        note(shortText + QStringLiteral(" ") + details);
    }
    void timedPrompt(QWidget*, const QString& text, const QString&, int) override { note(text); }
    void note(const QString& text)
    {
        ++shown;
        // The doctor who is told the server cannot be reached tries again a moment later.
        lostConnection = text.contains(QStringLiteral("连接"));
        m_log.line(QStringLiteral("box ") + text);
    }
    int shown = 0;
    bool lostConnection = false;

private:
    StationLog& m_log;
};

// The other-items page's part of the save without its widgets: the page's rules and its
// share of the save over the lines the doctor typed.
class StationOtherItemsPart : public IVisitSavePart {
public:
    StationOtherItemsPart(OtherItems& items, const RequestVisit& visit) : m_save(items, m_procs), m_visit(visit) {}
    SaveStep Step() const override { return SaveStep::Other; }
    bool TakesPart(const SaveRun&) const override { return true; }
    void AskBeforeChecks(SaveRun&) override { m_save.AskChargedBeforeCheck(); }
    bool CheckBeforeSave(SaveRun& run) override
    {
        return m_save.CheckBeforeSave(RequestVisitOf(run.visit(), m_visit), run.visit().windowCaption);
    }
    void Write(UnitOfWork&, SaveRun& run) override
    {
        m_save.Write(RequestVisitOf(run.visit(), m_visit), run.visit().windowCaption, run.answers());
    }
    void AfterCommit(SaveRun&) override { m_save.AfterCommit(); }

private:
    RequestProcs m_procs;
    OtherItemsSave m_save;
    RequestVisit m_visit;
};

// A text as the record page stores its rich sections.
QByteArray stationRtf(const QString& text)
{
    QTextDocument doc;
    doc.setPlainText(text);
    return DocumentToRtf(doc);
}

const char* const StationDiseases[][2] = {{"J06.9", "急性上呼吸道感染"}, {"R05", "咳嗽"}, {"J00", "急性鼻咽炎"},
                                          {"R50.9", "发热"}, {"K29.7", "胃炎"}, {"K30", "消化不良"}};

// The entry this doctor holds in his department today and has not finished: called ("4")
// or accepted ("1").
DbId HeldEntry(DbSession& db)
{
    const QVariant id = db.scalar({QStringLiteral("select ID0000 from SF_HZBR00 where JZKS00=? and JZYS00=? and HZZT00 in ('1','4')"
                                                 " and HZRQ00=to_char(localtimestamp,'YYYYMMDD')::bpchar order by ID0000 limit 1"),
                                  {Login().CurDeptNo, Login().CurEmpNo}});
    return id.isValid() && !id.isNull() ? DbId::fromDb(id) : DbId::none();
}

// The visit of a registration number, read as the window reads what its save and end use.
bool ReadVisit(DbSession& db, const QString& ghh, VisitContext& visit)
{
    auto q = db.exec({QStringLiteral("select r.GHID00, r.GHH000, r.BRID00, p.BRXM00, p.BRXB00, p.BRCSRQ, p.FBBH00,"
                                    " coalesce(p.YBZXLB,''), coalesce(p.SFXNH0,''), r.JZKS00, r.GHLBMC"
                                    " from SF_BRXXB0 r join BM_BRXXB0 p on p.BRID00=r.BRID00 where r.GHH000=?"),
                     {PadRightStr(ghh, QStringLiteral(" "), 12)}});
    if (!q.next())
        return false;
    visit.CurGhxx = t_Ghxx();
    visit.CurBrxx = t_Brxx();
    visit.CurGhxx.GHID00 = DbId::fromDb(q.value(0));
    visit.CurGhxx.GHH000 = q.text(1).trimmed();
    visit.CurGhxx.JZYS00 = QString::number(Login().CurEmpNo);
    visit.CurGhxx.JZKS00 = q.text(9).trimmed();
    visit.CurGhxx.GHLBMC = q.text(10).trimmed();
    visit.CurBrxx.BRID00 = DbId::fromDb(q.value(2));
    visit.CurBrxx.BRXM00 = q.text(3).trimmed();
    visit.CurBrxx.BRXB00 = q.text(4).trimmed();
    visit.CurBrxx.BRCSRQ = q.text(5).trimmed();
    visit.CurBrxx.FBBH00 = q.text(6).trimmed();
    visit.CurBrxx.ybzxlb = q.text(7).trimmed();
    visit.CurBrxx.SFXNH0 = q.text(8).trimmed();
    visit.State.FCalledGhh = visit.CurGhxx.GHH000;
    visit.State.FDoctorId = QString::number(Login().CurEmpNo);
    visit.State.FDeptId = QString::number(Login().CurDeptNo);
    return true;
}

// Calls the next patient of the department queue and accepts him, or accepts the entry the
// doctor already holds (looked for when the last visit did not end: the workstation
// started or a step failed); the accept is committed, then the visit read. The desk is
// the window's, kept open all day as the window keeps it. The registration number, empty
// when nobody waits or a step refused (its box is shown).
QString TakePatient(DbSession& db, QueueDesk& desk, bool mayHold, VisitContext& visit, StationLog& log,
                    bool& nobodyWaits, QString& savedBefore)
{
    nobodyWaits = false;
    savedBefore.clear();
    DbId held = mayHold ? HeldEntry(db) : DbId::none();
    const bool resumed = !held.isNone();
    if (held.isNone()) {
        // The doctor calls when the list shows somebody waiting.
        desk.LoadWaitingList();
        nobodyWaits = std::none_of(desk.waiting.begin(), desk.waiting.end(),
                                   [](const QueueEntry& e) { return e.HZZT00 == QLatin1String("0"); });
        if (nobodyWaits)
            return {};
        desk.BtnJzClick();  // the department window's call: the room's next patient
        // The list read again after the call shows the patient called by this doctor.
        for (const QueueEntry& e : desk.waiting)
            if (e.HZZT00 == QLatin1String("4") && e.JZYS00 == Login().CurEmpNo)
                held = e.ID0000;
        if (held.isNone())
            return {};
    } else {
        desk.LoadWaitingList();
        log.line(QStringLiteral("resume ") + held.toString());
    }
    int row = -1;
    for (size_t i = 0; i < desk.waiting.size(); ++i)
        if (desk.waiting[i].ID0000 == held)
            row = int(i);
    if (row < 0)
        return {};
    desk.SetSelected(row);
    UnitOfWork work(db);
    if (desk.BtnYzClick() != QueueDesk::Result::Accepted)
        return {};
    // The accept is kept at once, as the encounter keeps it before it loads the visit.
    work.commit();
    const QString ghh = desk.chosenGhh.trimmed();
    if (!ReadVisit(db, ghh, visit))
        return {};
    if (resumed) {
        // A visit taken back may have been saved already (the workstation died after the
        // commit, or the end after the save refused): the doctor who opens it again sees
        // his prescription and goes on to end the visit; he does not type it a second time.
        const QVariant number = db.scalar({QStringLiteral("select CFLSH0 from YS_CFXXB0 where GHID00=? and YSGZH0=?"
                                                         " order by CFLSH0 limit 1"),
                                          {visit.CurGhxx.GHID00.toDb(), Login().CurEmpNo}});
        if (number.isValid() && !number.isNull()) {
            savedBefore = number.toString().trimmed();
            log.line(QStringLiteral("resumed saved ") + savedBefore);
        }
    }
    return ghh;
}

// A part of the save just committed written again in a commit of its own (--fault): the
// rows keep their values, their commit is another than the save's.
void PutSaveFaultIn(DbSession& db, const QString& fault, const DbId& visitId, const QString& number)
{
    static const QHash<QString, QString> rewrite{
        {QStringLiteral("record-apart"), QStringLiteral("update YS_BRBQB0 set GHID00=GHID00 where GHID00=?")},
        {QStringLiteral("diagnoses-apart"), QStringLiteral("update YS_BRZDXX set GHID00=GHID00 where GHID00=?")},
        {QStringLiteral("requests-apart"),
         QStringLiteral("update YJ_YWJJ00 set YJDJH0=YJDJH0 where YJDJH0 in (select YJDJH0 from YJ_YW0000 where ZYGHID=?)")},
        {QStringLiteral("seen-apart"), QStringLiteral("update SF_BRXXB0 set THBZ00=THBZ00 where GHID00=?")},
        {QStringLiteral("lines-apart"), QStringLiteral("update YS_CFMX00 set CFLSH0=CFLSH0 where CFLSH0=?")}};
    const auto sql = rewrite.constFind(fault);
    if (sql == rewrite.constEnd())
        return;
    UnitOfWork apart(db);
    if (fault == QLatin1String("lines-apart"))
        db.exec({*sql, {number}});
    else
        db.exec({*sql, {visitId.toDb()}});
    apart.commit();
}

}  // namespace

int main(int argc, char** argv)
{
    // The record text is composed as the record page composes it, on a document: no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList a = app.arguments();
    StationLog log(benchArg(a, QStringLiteral("--log"), nullptr));
    StationBoxes boxes(log);
    SetMessageBoxes(&boxes);
    const int doctor = benchArg(a, QStringLiteral("--doctor"), nullptr).toInt();
    const int dept = benchArg(a, QStringLiteral("--dept"), nullptr).toInt();
    const QString room = benchArg(a, QStringLiteral("--room"), nullptr);
    const int seconds = benchArg(a, QStringLiteral("--seconds"), nullptr, QStringLiteral("180")).toInt();
    const int holdLock = benchArg(a, QStringLiteral("--hold-lock"), nullptr, QStringLiteral("0")).toInt();
    const QString recordPath = benchArg(a, QStringLiteral("--record"), nullptr);
    const int visitLimit = benchArg(a, QStringLiteral("--visits"), nullptr, QStringLiteral("0")).toInt();
    const QString fault = benchArg(a, QStringLiteral("--fault"), nullptr);
    const QString stopFile = benchArg(a, QStringLiteral("--stop-file"), nullptr);
    const int killPermille = qEnvironmentVariableIntValue("SOAK_KILL_IN_SAVE");
    // The laboratory's fake library in this folder: the lab requests are told to it.
    const QString labFolder = benchArg(a, QStringLiteral("--lab-folder"), nullptr);
    // Only what was not told yet is sent, then the workstation ends (the run's last step).
    const bool labFlush = a.contains(QStringLiteral("--lab-flush"));
    QRandomGenerator random(quint32(benchArg(a, QStringLiteral("--seed"), nullptr, QStringLiteral("1")).toUInt() * 7919u) ^
                            quint32(getpid()));

    TfrmDB dm;
    frmDB = &dm;
    // The server may be restarting when a killed workstation comes back: it tries again.
    for (int attempt = 0;; ++attempt) {
        try {
            dm.OpenWorking(benchConnection(a, QStringLiteral("soak_station")));
            break;
        } catch (const DbError& e) {
            if (attempt >= 50) {
                log.line(QStringLiteral("box ") + e.text());
                return 1;
            }
            QThread::msleep(200);
        }
    }
    DbSession& db = dm.DBHis;
    log.line(QStringLiteral("start ") + nowMs());
    ResetWsParams();
    Login().CurEmpNo = doctor;
    Login().CurDeptNo = dept;
    Login().CurRoomNo = room;
    // The end of an encounter charges the visit's prescriptions of the western pharmacy
    // and the doctor's items, without asking.
    WsParams.YS_BCHZJJZ = YesNoM::M;
    WsParams.YS_JRZJPH = QStringLiteral("2001");
    WsParams.YS_ZJWSFTSJZ = 'N';
    // The record's save composes the visit's record text and stores it.
    WsParams.MZYS_ZLDSFXSSM = Yn::Yes;
    try {
        Login().CurEmpName = db.scalar({QStringLiteral("select ZWXM00 from BM_YGBM00 where YGBH00=?"), {doctor}}).toString();
    } catch (const DbError& e) {
        log.line(QStringLiteral("box ") + e.text());
        return 1;
    }

    // The laboratory connected at the start, as the main window connects it, and told what
    // it was not told yet (by a workstation killed before its send).
    std::unique_ptr<StationLis> stationLis;
    LisConnection lisLink;
    if (!labFolder.isEmpty() && holdLock == 0) {
        SetProgramFolder(labFolder);
        if (!ConnectLis()) {
            log.line(QStringLiteral("box the laboratory's library does not connect"));
            return 1;
        }
        stationLis = std::make_unique<StationLis>(ConnectedLisObjects(), log, random,
                                                  qEnvironmentVariableIntValue("SOAK_KILL_BEFORE_SEND"));
        lisLink.objects = [&stationLis]() -> ILisObjects* { return stationLis.get(); };
        for (int attempt = 0;; ++attempt) {
            try {
                const int left = SendUnsentLisMessages(db, *stationLis);
                log.line(QStringLiteral("lab start %1").arg(left));
                break;
            } catch (const DbError& e) {
                RollbackQuietly(db);
                if (attempt >= 50) {
                    log.line(QStringLiteral("box ") + e.text());
                    return 1;
                }
                QThread::msleep(200);
            }
        }
        // The run's last start: a message still claimed by a workstation killed in the middle
        // of its send is taken over once its holder counts as gone (its server process ended
        // and the claim is older than a laboratory's call; a claim taken on the primary that
        // was stopped, once its lease ran out): sent again until none is left, for up to
        // the lease and a margin.
        for (QDeadlineTimer limit(330000); labFlush;) {
            int left = 0;
            try {
                left = SendUnsentLisMessages(db, *stationLis);
            } catch (const DbError& e) {
                RollbackQuietly(db);
                log.line(QStringLiteral("box ") + e.text());
            }
            log.line(QStringLiteral("lab flush %1 %2").arg(left).arg(nowMs()));
            if (left == 0 || limit.hasExpired())
                return left == 0 ? 0 : 1;
            QThread::msleep(1000);
        }
        stationLis->armed = true;
    }

    if (holdLock > 0) {
        // The patient another doctor of the department works on now: his account row is
        // what that doctor's end of the encounter charges.
        for (int tries = 0; tries < 600; ++tries) {  // up to a minute: a loaded floor accepts slowly
            try {
                const QVariant patient = db.scalar(
                    {QStringLiteral("select BRID00 from SF_HZBR00 where JZKS00=? and HZZT00='1' and JZYS00<>? and JZYS00<>0"
                                   " and HZRQ00=to_char(localtimestamp,'YYYYMMDD')::bpchar order by YZSJ00 desc limit 1"),
                    {dept, doctor}});
                if (patient.isValid() && !patient.isNull()) {
                    UnitOfWork hold(db);
                    db.exec({QStringLiteral("select ZYE000 from SF_BRZHXX where BRID00=? and JFLBID=1 for update"), {patient}});
                    log.line(QStringLiteral("held ") + patient.toString() + QStringLiteral(" ") + QString::number(holdLock));
                    QThread::sleep(holdLock);
                    hold.rollback();
                    return 0;
                }
            } catch (const DbError& e) {
                log.line(QStringLiteral("box ") + e.text());
            }
            QThread::msleep(100);
        }
        return 1;
    }

    std::vector<BenchDrug> drugs;
    try {
        drugs = LoadBenchDrugs(db);
    } catch (const DbError& e) {
        log.line(QStringLiteral("box ") + e.text());
        return 1;
    }
    if (drugs.size() < 10) {
        log.line(QStringLiteral("box no drugs: is the year generated?"));
        return 1;
    }

    // The statements of the second visit for pgbench, with their values written in.
    QStringList recorded;
    if (!recordPath.isEmpty())
        db.setStatementTrace([&recorded](const QByteArray& sql, const QList<QByteArray>& values) {
            recorded << PsqlWithValues(sql, values);
        });

    QElapsedTimer running;
    running.start();
    const RegistrationSessions module = DataModuleSessions();
    const RegistrationSessions sessions{db, module.journal, module.queueStep, module.registration, module.patientInfo};
    QueueDesk desk(sessions, QueueWindowKind::Department, QStringLiteral("候诊病人处理"), true);
    bool mayHold = true;  // the last visit did not end: the doctor may hold an entry
    int idle = 0;
    qint64 idleSince = 0;  // his first look at an empty list, 0 while patients wait
    const auto waited = [&log, &idleSince] {
        if (idleSince == 0)
            return;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        log.line(QStringLiteral("waited %1 %2").arg(now - idleSince).arg(now));
        idleSince = 0;
    };
    int visits = 0;
    while (running.elapsed() < qint64(seconds) * 1000 && (stopFile.isEmpty() || !QFile::exists(stopFile))) {
        // What is recorded is the last visit's, from its first look at the list.
        recorded.clear();
        boxes.lostConnection = false;
        VisitContext visit;
        BenchFrame frame(visit, db);
        QElapsedTimer visitTime;
        visitTime.start();
        bool nobodyWaits = false;
        QString ghh;
        QString savedBefore;  // the visit taken back was saved before: the prescription's number
        try {
            ghh = TakePatient(db, desk, mayHold, visit, log, nobodyWaits, savedBefore);
        } catch (const DbError& e) {
            RollbackQuietly(db);
            boxes.note(e.text());
        }
        // Nobody waiting and nothing held: the next look needs no held entry either.
        mayHold = !nobodyWaits;
        if (ghh.isEmpty()) {
            if (nobodyWaits && idleSince == 0)
                idleSince = QDateTime::currentMSecsSinceEpoch();
            if (nobodyWaits && ++idle % 20 == 1)
                log.line(QStringLiteral("empty"));
            QThread::msleep(nobodyWaits ? 200 : boxes.lostConnection ? 1000 : 200);
            continue;
        }
        idle = 0;
        waited();

        if (savedBefore.isEmpty()) {
            // 增加 on the western page: the prescription's number is taken when it starts.
            QString number;
            try {
                number = db.scalar(QStringLiteral("select SF_YK_GETLSH('MZYF_MZCFH')")).toString().trimmed();
            } catch (const DbError& e) {
                boxes.note(e.text());
                QThread::msleep(200);
                continue;
            }
            int flag = 2;
            PrescriptionLinesModel lines;
            PrescriptionDraft draft(PageTag::Western, number, flag, lines);
            SetBenchWesternHeader(draft);
            PrescriptionSavePart rxPart(draft);
            DerivedRequestsPart derived;
            const int count = 2 + int(random.bounded(4));
            for (int k = 0; k < count; ++k) {
                const BenchDrug& d = drugs[size_t(random.bounded(int(drugs.size())))];
                AppendBenchDrugLine(lines, d);
            }
            int recordFlag = 0;
            DiagnosisLists dx{WsParams};
            dx.SetWriter({QString::number(doctor), Login().CurEmpName, QString::number(dept), visit.CurGhxx.GHID00, ghh});
            dx.SetEditing(true);
            const int diagnoses = 1 + int(random.bounded(2));
            const int first = int(random.bounded(6));
            for (int k = 0; k < diagnoses; ++k) {
                const auto& d = StationDiseases[(first + k * 3) % 6];
                const int r = dx.AppendWestern();
                dx.Western().setValue(r, QStringLiteral("ICD900"), QString::fromLatin1(d[0]));
                dx.Western().setValue(r, QStringLiteral("ZDMC00"), QString::fromUtf8(d[1]));
                dx.Western().setValue(r, QStringLiteral("ZZDBZ0"), k == 0 ? QStringLiteral("3") : QStringLiteral("4"));
            }
            DiagnosisSavePart dxPart(dx, [&recordFlag] { return recordFlag; });

            // The first-visit record with its texts.
            int newRecord = 2;
            RecordSavePart recordPart([&newRecord] { return newRecord; });
            recordPart.collect = [&visit](RecordDraft& d) {
                d.firstVisit = true;
                // The record page hands the composition its visit's patient (the contact lines
                // are read by his id).
                d.composeInput.patient = visit.CurBrxx;
                d.dateDigits = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmm"));
                d.complaint = QStringLiteral("咳嗽三天");
                d.BS0000 = stationRtf(QStringLiteral("三天前受凉后咳嗽，少痰，无发热。"));
                d.TGJC00 = stationRtf(QStringLiteral("咽部充血，双肺呼吸音清，未闻及干湿啰音。"));
                d.ZDCLNR = stationRtf(QStringLiteral("多饮水，注意休息，一周后复诊。"));
                d.TW0000 = QStringLiteral("36.8");
            };
            // An ECG on the other items' page.
            const RequestVisit requestVisit = RequestVisitOf(visit);
            OtherItems items(db, WsParams);
            StationOtherItemsPart otherPart(items, requestVisit);
            // A blood count on the lab page.
            LabRequests lab(db);
            std::unique_ptr<LabSavePart> labPart;
            try {
                items.SetEditing(true, doctor);
                const int line = items.NewLine(QString(), QString());
                items.ChooseItem(line, ItemPick{QStringLiteral("900001"), QStringLiteral("常规心电图"), QStringLiteral("次"),
                                                 QStringLiteral("25"), QStringLiteral("5"), QString()},
                                 requestVisit, QString(), QString());
                LabEntry blood;
                blood.ZLXMID = QStringLiteral("900101");
                blood.ZLXMJC = QStringLiteral("血常规五分类");
                blood.ZLXMBH = QStringLiteral("SK02");
                blood.YJKSBH = QStringLiteral("1951");
                blood.BMMC = QStringLiteral("检验科");
                blood.details = lab.DetailsOf(blood.ZLXMID, QStringLiteral("0"));
                lab.Post(blood, 2, -1);
                visit.EditFlagLab = 2;
                // The ordering department's code at the laboratory.
                visit.State.FDeptInterfaceNo = QStringLiteral("LAB1900");
                labPart = std::make_unique<LabSavePart>(lab, visit, [&visit] { return RequestVisitOf(visit); }, lisLink);
            } catch (const DbError& e) {
                boxes.note(e.text());
                QThread::msleep(200);
                continue;
            }

            BenchSaveHost host;
            host.parts = {&rxPart, &derived, &dxPart, &recordPart, &otherPart, labPart.get()};
            host.visit = BenchSaveVisit(visit, doctor, dept);

            // The kill inside the unit of work: at a statement after the save's first write.
            const bool killThisSave = killPermille > 0 && int(random.bounded(1000)) < killPermille;
            const int killAt = 2 + int(random.bounded(8));
            int writesSeen = 0;
            if (killThisSave && recordPath.isEmpty())
                db.setStatementTrace([&](const QByteArray& sql, const QList<QByteArray>&) {
                    if (sql == "COMMIT")
                        return;
                    if (writesSeen > 0 || DbSession::isWriteStatement(QString::fromUtf8(sql)))
                        ++writesSeen;
                    if (writesSeen >= killAt) {
                        log.line(QStringLiteral("selfkill"));
                        ::raise(SIGKILL);
                    }
                });
            bool saved = false;
            QElapsedTimer saveTime;
            saveTime.start();
            try {
                VisitSave save(db, host);
                saved = save.TBtnSaveClick();
            } catch (const DbError& e) {
                RollbackQuietly(db);
                boxes.note(e.text());
            }
            const double saveMs = double(saveTime.nsecsElapsed()) / 1e6;
            if (killThisSave && recordPath.isEmpty())
                db.setStatementTrace({});
            if (saved) {
                // Saved, told with a note of its own when its commit's answer was lost on the way
                // and the commit found stored after connecting again.
                log.line(QStringLiteral("saved %1 %2 %3").arg(saveMs, 0, 'f', 2).arg(number, nowMs()));
            } else if (db.commitInDoubt()) {
                // Told that the save's outcome is not known yet (no server took writes in the
                // time the program waits): everything typed stays, and the doctor's next 保存
                // first learns what became of this one, as he presses it a little later.
                log.line(QStringLiteral("doubt ") + number);
                DbSession::CommitOutcome outcome = DbSession::CommitOutcome::Unknown;
                for (int tries = 0; tries < 120 && outcome == DbSession::CommitOutcome::Unknown &&
                                    (stopFile.isEmpty() || !QFile::exists(stopFile));
                     ++tries) {
                    QThread::msleep(1000);
                    outcome = db.settleCommitInDoubt();
                }
                if (outcome != DbSession::CommitOutcome::Committed) {
                    // Not stored: the visit is taken back and saved again.
                    if (outcome == DbSession::CommitOutcome::NotCommitted)
                        log.line(QStringLiteral("unsaved ") + number);
                    continue;
                }
                // Stored: the program says so and does not save it again; the doctor opens the
                // visit again, which reads it from the database.
                log.line(QStringLiteral("found %1 %2").arg(number, nowMs()));
                db.forgetCommitInDoubt();
            } else {
                // Told that it was not saved (or refused before it wrote): nothing of it may be
                // stored, since the doctor saves his lines a second time.
                log.line(QStringLiteral("unsaved ") + number);
                QThread::msleep(boxes.lostConnection ? 1000 : 200);
                continue;
            }
            if (!fault.isEmpty()) {
                try {
                    PutSaveFaultIn(db, fault, visit.CurGhxx.GHID00, number);
                } catch (const DbError& e) {
                    RollbackQuietly(db);
                    boxes.note(e.text());
                }
            }

        }

        // 诊结: the money check and the charge, the queue entry finished.
        const int boxesBeforeEnd = boxes.shown;
        if (fault == QLatin1String("end-uncharged"))
            WsParams.YS_BCHZJJZ = YesNoM::No;
        try {
            if (fault != QLatin1String("end-unreported")) {
                DeskChecks checks(db, visit, boxes);
                EWallet wallet(db, dm.Journal, boxes, frame, visit);
                DeskMoney money(db, boxes, frame, wallet, visit);
                EncounterEnd end(db, visit, frame, money, checks);
                end.TBtnZJClick();
            }
        } catch (const DbError& e) {
            RollbackQuietly(db);
            boxes.note(e.text());
        }
        WsParams.YS_BCHZJJZ = YesNoM::M;
        if (boxes.shown > boxesBeforeEnd) {
            QThread::msleep(boxes.lostConnection ? 1000 : 200);
            continue;
        }
        log.line(QStringLiteral("ended %1 %2 %3 %4")
                     .arg(ghh)
                     .arg(double(visitTime.nsecsElapsed()) / 1e6, 0, 'f', 2)
                     .arg(nowMs())
                     .arg(cpuMs(), 0, 'f', 1));
        ++visits;
        mayHold = false;
        if (visits == 10 || visits == visitLimit)
            log.line(QStringLiteral("rss %1 %2").arg(visits).arg(residentKb()));
        if (visitLimit > 0 && visits >= visitLimit)
            break;
        if (!recordPath.isEmpty() && visits >= 2) {
            db.setStatementTrace({});
            QFile out(recordPath);
            if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                out.write((recorded.join(QStringLiteral(";\n")) + QStringLiteral(";\n")).toUtf8());
            break;
        }
    }
    waited();
    frmDB = nullptr;
    SetMessageBoxes(nullptr);
    return 0;
}
