#pragma once
// The command line of the benchmark programs: an option's value, else the environment's,
// else the default; and the connection every program takes the same way.
#include "db/DbSession.h"

#include <QString>
#include <QStringList>

inline QString benchArg(const QStringList& a, const QString& name, const char* env, const QString& def = {})
{
    const int i = int(a.indexOf(name));
    if (i >= 0 && i + 1 < a.size())
        return a[i + 1];
    const QString e = env ? qEnvironmentVariable(env) : QString();
    return e.isEmpty() ? def : e;
}

// --host --port --db --user --password --target-session-attrs, each defaulting to PGHOST,
// PGPORT, PGDATABASE, PGUSER, PGPASSWORD, PGTARGETSESSIONATTRS (several hosts, as the
// working service of a primary and its standby names them: "host1,host2" and "read-write").
inline DbConnectParams benchConnection(const QStringList& a, const QString& applicationName)
{
    DbConnectParams p;
    p.host = benchArg(a, QStringLiteral("--host"), "PGHOST");
    p.port = benchArg(a, QStringLiteral("--port"), "PGPORT", QStringLiteral("5432")).toInt();
    p.database = benchArg(a, QStringLiteral("--db"), "PGDATABASE");
    p.user = benchArg(a, QStringLiteral("--user"), "PGUSER");
    p.password = benchArg(a, QStringLiteral("--password"), "PGPASSWORD");
    p.targetSessionAttrs = benchArg(a, QStringLiteral("--target-session-attrs"), "PGTARGETSESSIONATTRS");
    p.applicationName = applicationName;
    return p;
}
