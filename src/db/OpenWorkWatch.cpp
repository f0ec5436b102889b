#include "db/OpenWorkWatch.h"
#include "db/DataModule.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QPointer>
#include <QThread>

namespace {

int g_handlerWaits = 0;
// The open work has been reported and nothing has happened since that deserves a second
// report: neither has the connection been seen out of its transaction nor has the user
// acted again.
bool g_reported = false;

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

HandlerWait::HandlerWait() { ++g_handlerWaits; }
HandlerWait::~HandlerWait() { --g_handlerWaits; }

bool ReportOpenWorkAtIdle()
{
    if (g_handlerWaits > 0 || !frmDB)
        return false;
    const DbSession& his = frmDB->DBHis;
    if (!his.inTransaction() && his.openUnits() == 0) {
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

void ResetOpenWorkWatch()
{
    g_reported = false;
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
