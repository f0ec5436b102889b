#pragma once
#include "requests/LisRequests.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <optional>
#include <vector>

class DbSession;
class ILisObjects;

// What the laboratory is told goes through the outbox, the table YS_JYXTFS: a row per
// message written in the unit of work of the change it reports and sent only after that
// unit's commit. Each send claims its row and commits the claim (who, since when) before
// it calls the laboratory, so that the claim outlives a primary that dies meanwhile: a row
// another workstation is sending is left to it, and its claim is taken over only when its
// holder is gone (the claim's lease ran out; or its server process ended, on the server
// that took the claim, and the claim is older than a laboratory's call). The laboratory is
// asked for the record before one is created, so a takeover after a holder that created it
// creates none. The answer is recorded in a unit of its own while the claim is still the
// sender's: sent with its time and answer, or not sent with its reason. A message not sent
// stays for later (the program's start, the lab page's start, the lab list's popup) and
// never holds back the others; a workstation that dies between the commit and the send
// leaves its rows for the next start.

// One writer's messages: posted inside its unit of work, sent after its commit.
class LisOutbox {
public:
    // The message as a row of the caller's open unit of work (queued with the unit's other
    // statements: nothing is read back).
    void Post(DbSession& db, const LisMessage& m);
    // What was posted is forgotten (the unit rolled back and its rows with it).
    void Discard();
    bool Posted() const { return m_posted > 0; }
    // After the commit: this writer's rows, in their order. A failure is kept with its
    // reason, logged "Result=False(n)" and shown (the laboratory's words in a plain box, the
    // message's own failure text in an information box), and the doctor is asked
    // "是否重新发送到检验系统？": Yes tries it again now, No leaves it for later and goes on
    // with the next. True when every row went.
    bool Send(DbSession& db, ILisObjects& lis);

private:
    QString m_batch;
    int m_posted = 0;
};

// Sends every row still to be sent, of any workstation, oldest first, and settles every
// removal left pending (below). Shows nothing: a failure stays with its reason. The count
// of rows left. Run at the program's start and the lab page's; database errors reach the
// caller.
int SendUnsentLisMessages(DbSession& db, ILisObjects& lis);

// A row not sent yet (or a removal not settled yet), as the lab list shows it.
struct LisUnsent {
    qint64 id = 0;
    int kind = 0;   // FSLB00
    QString state;  // ZT0000
    QString GHH000, BRXM00, YJDJH0;
    QString reason;  // empty: not tried yet
    QDateTime written;
    int tries = 0;
    // "陈明 挂号96200 申请单0000000123 …: why"
    QString Describe() const;
};
std::vector<LisUnsent> UnsentLisMessages(DbSession& db);
int UnsentLisMessageCount(DbSession& db);

// Installs SendUnsentLisMessages on the working session as what the main window runs once
// the laboratory is connected at the start (outside/LisInterface.h).
void InstallLisStartSend();

// The lab list's popup "重新发送检验申请": sends what is left (as SendUnsentLisMessages),
// then shows what is still not sent, each with whose it is, its request and why
// ("以下检验申请未能发送到检验系统：…"), or "检验申请已全部发送到检验系统。".
void ResendLisMessages(DbSession& db, ILisObjects& lis);

// ---- removals the laboratory may refuse -------------------------------------------------------

// The deletion of a lab request, its 冲销 or the undo of its 冲销, while the laboratory
// holds the request. The laboratory may refuse (its sample taken) and then the request
// stays as it was; and it keeps no undo, so it is asked only once the removal is decided.
// The removal is therefore done in steps: the first unit checks and locks what it removes
// and writes the pending row (MarkLabRemoval, committed); SettleLabRemoval claims the row
// as a message is claimed (committed, the same lease), asks the laboratory, and in a unit
// of its own, while the claim is still its own, finishes the removal in the database (the
// calls of Finish) and records the answer, or records the refusal and changes nothing. A
// claim is taken over only from a holder that is gone, and the laboratory's operations
// look the record up before they change it: a takeover after a holder whose ask reached
// the laboratory and whose finish never committed (its primary died, its connection
// ended) finds the record gone and finishes the removal without asking again. Should the
// database refuse the finish after the laboratory agreed (the request changed meanwhile),
// the laboratory is told back (Undo) through a row of its own. What the laboratory is told
// once the removal is done (After) is a row written in the finishing unit.
// The finish calls are routines of RequestProcs by their component names, and "作废", the
// void of a request still requested or priced (XMZT00 "6"; otherwise refused).
struct LabRemoval {
    int kind = 2;  // FSLB00: 2 deletion, 4 冲销, 5 undo of a 冲销
    LisMessage tell;
    std::optional<LisMessage> undo;
    std::optional<LisMessage> after;
    struct Call {
        QString component;   // a routine of RequestProcs by its component name
        QVariantMap params;  // its parameters by name
    };
    std::vector<Call> finish;
};
// Runs the removal's database part inside the caller's open unit and undoes it at once:
// whether the database takes the removal now, before the laboratory is asked (its refusal
// is thrown as the DbError of the routine).
void TryLabRemoval(DbSession& db, const LabRemoval& removal);
// The pending row, in the caller's open unit (which commits it). Its id.
qint64 MarkLabRemoval(DbSession& db, const LabRemoval& removal);

struct LabRemovalEnd {
    enum Kind {
        Removed,          // the laboratory agreed, the database finished the removal
        Refused,          // the laboratory refused: the request stays (text: why)
        DatabaseRefused,  // the laboratory agreed, the database refused (text); told back
        Gone,             // no pending removal of that id (settled elsewhere), or another holds it
    };
    Kind kind = Gone;
    QString text;
    bool laboratoryWords = false;  // Refused: the text is the laboratory's own message
};
// Shows a refusal: the laboratory's own words in a plain box, the caller's in an
// information box.
void ShowLabRefusal(const LabRemovalEnd& end);
// Claims the pending removal Id, asks the laboratory and finishes or drops it (waiting
// while another workstation holds it, then reporting how that ended; Gone with
// "等待检验系统答复" when it is still held after a while: it stays pending, shown in the lab
// list and settled at a later start). Shows nothing; the laboratory's log gets
// "Result=False(n)" on a refusal. Database errors of its units reach the caller, the unit
// rolled back.
LabRemovalEnd SettleLabRemoval(DbSession& db, ILisObjects& lis, qint64 id);
