#pragma once
// The working session's own structures, shared by its sources and by no one else: only
// sources of db/ include this header, never a header (DbSession.h names these types
// without defining them, so that a change here rebuilds the folder, not the program).
//
// Where the session's sources sit:
//   DbSession.cpp            the connection and its set-up, the entry points (exec, read),
//                            the ends of the work (commit, rollback, units), waits, errors;
//   DbSessionText.cpp        what a statement's text says (its leading word, whether it
//                            writes) and how its values bind to its placeholders;
//   DbSessionStatements.cpp  named statements (prepared at the second run, the cap on names,
//                            plans) and how one statement goes: alone, inside the work, read;
//   DbSessionPipeline.cpp    several queries in one round trip, and the queue of statements
//                            that a Pipeline sends in one flight.
#include "db/DbSession.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <libpq-fe.h>
#include <functional>
#include <memory>
#include <vector>

// A statement as it is sent: "?" and ":name" placeholders replaced by $1…$n. Each "?"
// is a parameter of its own; a name used twice is one parameter.
struct DbSession::Prepared {
    QByteArray sql;
    QStringList names;  // per parameter: its name, or empty for "?"
};

struct DbSession::Bound {
    std::vector<QByteArray> data;
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    std::vector<Oid> types;
    // Planned once for any values (SqlStatement::planForAnyValues).
    bool generic = false;
    // Planned for the values of every run (SqlStatement::planForEachRun).
    bool custom = false;
    int count() const { return int(values.size()); }
};

// A statement of the open work waiting in the pipeline's queue.
struct DbSession::Queued {
    QByteArray sql;
    Bound values;
    QString statement;
    bool opening = false;  // BEGIN goes before it
    std::shared_ptr<DbPendingResult> pending;
    // What its failure is turned into (the handler in force when it was queued).
    std::function<void(const DbError&)> onFailure;

    // One flight of the queue to the server (DbSessionPipeline.cpp). Declared here, among
    // the session's own types, it reaches the session's private members as they do.
    class Flight;
};

// How a statement goes to the server this time (see "named statements" in
// DbSessionStatements.cpp).
struct DbSession::Sending {
    enum Kind {
        Unnamed,  // parsed and planned for this run only
        Prepare,  // run unnamed, then prepared under name for the runs to come
        Reuse     // run by name, which the server holds
    };
    // A statement planned once for any values is prepared at its first run and runs by its
    // name at once: the server plans it once, not for an unnamed run and then for its name.
    Kind kind = Unnamed;
    QByteArray name;
    QByteArray key;
    // The server refused the prepare although the statement ran (the pipeline's work is
    // undone with it).
    bool prepareFailed = false;
    // Planned once for any values: the planner's setting goes before it and back after it,
    // in the same round trip (only in pipeline mode).
    bool generic = false;
    // The queries it takes in a pipeline, which of them gives its result and which
    // prepares it (-1: none): [setting] run [prepare] [setting back], or, planned once,
    // setting, prepare, run by name, setting back.
    int queries() const { return (kind == Prepare ? 2 : 1) + (generic ? 2 : 0); }
    int resultQuery() const { return generic ? (kind == Prepare ? 2 : 1) : 0; }
    int prepareQuery() const { return kind == Prepare ? 1 : -1; }
    void unnamed()
    {
        kind = Unnamed;
        name.clear();
        prepareFailed = false;
    }
};

namespace dbsession_detail {

inline constexpr const char* LostText =
    "与数据库服务器的连接已中断，未提交的操作已撤销；下一步操作时将重新连接。";

// The one watcher of every session's waits and after how long it is told (DbSession.cpp).
DbSession::WaitWatcher& waitWatcher();
int& waitWatcherAfterMs();

// One statement's wait as the watcher sees it: told at most once that it waits, and told
// that it is over when the statement ends, however it ends.
struct WaitNotice {
    bool told = false;
    ~WaitNotice()
    {
        if (told && waitWatcher())
            waitWatcher()(false);
    }
};

// While a statement that the server refused by its name is undone and run again, what
// that takes stays out of the statement trace: the trace shows the statement once, as it
// took effect.
struct Quiet {
    Quiet(bool& flag, bool on) : m_flag(flag), m_was(flag) { m_flag = m_flag || on; }
    ~Quiet() { m_flag = m_was; }
    bool& m_flag;
    bool m_was;
};

}  // namespace dbsession_detail
