#include "db/OpenWorkWatch.h"
#include "db/DataModule.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <algorithm>
#include <vector>

namespace {

int g_handlerWaits = 0;
// The open work has been reported and nothing has happened since that deserves a second
// report: neither has the connection been seen out of its transaction nor has the user
// acted again.
bool g_reported = false;
// A bare transaction on the working connection is the test's own (IgnoreBareTransactionAtBoxes).
bool g_bareTransactionIgnored = false;

std::vector<const DbSession*>& watchedSessions()
{
    static std::vector<const DbSession*> sessions;
    return sessions;
}

// The waits the hospital's rules require while work is open: a box or dialog (by its
// text or its dialog name) that must be answered before the rows it holds are let go.
// Each is one the rules ask inside the unit, where rolling back first would give the row
// to another desk between the answer and the write. Keep it short; every entry says why.
struct RequiredWait {
    const char* what;
    const char* reason;
};
const RequiredWait kRequiredWaits[] = {
    // None today: every question is asked after its unit has rolled back, and the work
    // is done again from the answer.
    {nullptr, nullptr},
};

bool isRequiredWait(const QString& what)
{
    for (const RequiredWait& w : kRequiredWaits)
        if (w.what && what == QString::fromUtf8(w.what))
            return true;
    return false;
}

bool workOpen(const DbSession& s)
{
    return s.inTransaction() || s.openUnits() > 0;
}

// The watched connection whose work is open, or null.
const DbSession* openWorkSession()
{
    if (frmDB && (g_bareTransactionIgnored ? frmDB->DBHis.openUnits() > 0 : workOpen(frmDB->DBHis)))
        return &frmDB->DBHis;
    for (const DbSession* s : watchedSessions())
        if (workOpen(*s))
            return s;
    return nullptr;
}

// Sees every event of the application: a key or a mouse button of the user starts a new
// action, whose return to the loop is checked afresh.
class UserActionFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            g_reported = false;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, e);
    }
};

QPointer<UserActionFilter> g_filter;

}  // namespace

HandlerWait::HandlerWait()
{
    ++g_handlerWaits;
}
HandlerWait::~HandlerWait()
{
    --g_handlerWaits;
}

WatchedSession::WatchedSession(const DbSession& session) : m_session(&session)
{
    watchedSessions().push_back(m_session);
}

WatchedSession::~WatchedSession()
{
    auto& v = watchedSessions();
    v.erase(std::find(v.begin(), v.end(), m_session));
}

bool ReportOpenWorkAtIdle()
{
    if (g_handlerWaits > 0 || !frmDB)
        return false;
    const DbSession& his = frmDB->DBHis;
    if (!workOpen(his)) {
        g_reported = false;
        return false;
    }
    if (g_reported)
        return false;
    g_reported = true;
    qCritical().noquote() << "open work left behind: the working connection" << his.connectionName()
                          << (his.openUnits() > 0 ? "holds an open unit of work" : "is inside a transaction")
                          << "while the program waits for the user";
    return true;
}

bool ReportWaitUnderOpenWork(const QString& what)
{
    const DbSession* s = openWorkSession();
    if (!s || isRequiredWait(what))
        return false;
    qCritical().noquote() << "a box waits for the user while the working connection" << s->connectionName()
                          << (s->openUnits() > 0 ? "holds an open unit of work" : "is inside a transaction") << ":"
                          << what;
    return true;
}

void ResetOpenWorkWatch()
{
    g_reported = false;
    g_bareTransactionIgnored = false;
}

void IgnoreBareTransactionAtBoxes()
{
    g_bareTransactionIgnored = true;
}

void WatchOpenWorkAtIdle()
{
    if (g_filter)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(app->thread());
    if (!dispatcher)
        return;
    g_filter = new UserActionFilter(app);
    app->installEventFilter(g_filter);
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, g_filter, [] { ReportOpenWorkAtIdle(); });
}
