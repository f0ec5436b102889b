#pragma once
#include "db/DbSession.h"
#include <QString>

// The database of this test executable: created from the run's template database on
// first use (CREATE DATABASE … TEMPLATE) and dropped when the executable ends, so that
// executables run in parallel and never see each other's rows. The connection facts
// come from the environment that ./scripts/test sets up.
namespace testdb {

// Connect parameters of the schema owner on this executable's database.
DbConnectParams ownerParams();
// Connect parameters for an administrative login (creates and drops databases).
DbConnectParams adminParams(const QString& database = QStringLiteral("postgres"));
// The name of this executable's database (creating it on first call).
QString name();
// Drops the database (called at exit).
void dropIfCreated();

}  // namespace testdb

// A DbSession on this executable's database as the schema owner, open on construction.
class TestSession : public DbSession {
public:
    explicit TestSession(const QString& connectionName = QStringLiteral("test_session"), bool autocommit = false);
};
