/*
 * Gives the test process a PostgreSQL database of its own. The first call to name() copies the
 * template through a short-lived administrative session, remembers the name in g_name and
 * registers the drop for process exit. ownerParams() goes through name(), so opening a TestSession
 * is enough to create the database.
 */
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QThread>
#include <QUuid>
#include <cstdlib>
#include <stdexcept>

namespace {
QString g_name;

QString env(const char* key)
{
    // A variable set to an empty text counts as missing too.
    const QString v = qEnvironmentVariable(key);
    if (v.isEmpty())
        throw std::runtime_error(std::string("environment variable ") + key +
                                 " is not set: run the tests through ./scripts/test");
    return v;
}

DbConnectParams base()
{
    DbConnectParams p;
    p.host = env("MZYS_TEST_PGHOST");
    p.port = env("MZYS_TEST_PGPORT").toInt();
    p.applicationName = QStringLiteral("mzys-test");
    return p;
}

void adminExec(const QString& sql)
{
    // The random suffix keeps the connection name unique. Autocommit is on because PostgreSQL
    // refuses CREATE DATABASE and DROP DATABASE inside a transaction block.
    DbSession admin(QStringLiteral("testdb_admin_") + QUuid::createUuid().toString(QUuid::Id128), true);
    admin.open(testdb::adminParams());
    admin.exec(sql);
    admin.close();
}
}  // namespace

namespace testdb {

DbConnectParams adminParams(const QString& database)
{
    DbConnectParams p = base();
    p.user = env("MZYS_TEST_ADMIN_USER");
    p.password = env("MZYS_TEST_ADMIN_PASSWORD");
    p.database = database;
    return p;
}

QString name()
{
    if (!g_name.isEmpty())
        return g_name;
    const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).baseName().toLower();
    // The process id separates parallel runs: executable DbTests with process id 4242 gets
    // t_dbtests_4242.
    const QString dbName = QStringLiteral("t_%1_%2").arg(exe).arg(QCoreApplication::applicationPid());
    const QString tmpl = env("MZYS_TEST_TEMPLATE");
    const QString owner = env("MZYS_TEST_OWNER_USER");
    // Names come from the environment of our own test script and the executable's
    // name, never from test input; quoted all the same.
    const QString create = QStringLiteral("CREATE DATABASE \"%1\" TEMPLATE \"%2\" OWNER \"%3\"").arg(dbName, tmpl, owner);
    for (int attempt = 0;; ++attempt) {
        try {
            adminExec(create);
            break;
        } catch (const DbError& e) {
            // Two executables copying the template at the same moment: try again shortly.
            if (attempt < 50 && e.text().contains(QStringLiteral("being accessed by other users"))) {
                // Attempts 0 to 49 may wait, so the pauses add up to at most 50 × 200 ms = 10 s;
                // the next failure throws, as does any other error at once.
                QThread::msleep(200);
                continue;
            }
            throw std::runtime_error(("cannot create the test database: " + e.text()).toStdString());
        }
    }
    // Set only after the creation succeeded, so a failed attempt leaves dropIfCreated() nothing to
    // drop.
    g_name = dbName;
    std::atexit([] { dropIfCreated(); });
    return g_name;
}

void dropIfCreated()
{
    if (g_name.isEmpty())
        return;
    const QString n = g_name;
    // Cleared before the drop, so a second call returns early. FORCE ends sessions still
    // connected, and errors are swallowed because an exception leaving an exit handler would
    // terminate the process.
    g_name.clear();
    try {
        adminExec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(n));
    } catch (...) {
    }
}

DbConnectParams ownerParams()
{
    DbConnectParams p = base();
    p.user = env("MZYS_TEST_OWNER_USER");
    p.password = env("MZYS_TEST_OWNER_PASSWORD");
    p.database = name();
    return p;
}

}  // namespace testdb

TestSession::TestSession(const QString& connectionName, bool autocommit) : DbSession(connectionName, autocommit)
{
    open(testdb::ownerParams());
}
