#pragma once
#include "db/DbSession.h"
#include <QString>

// The report centre's own connection: the same service as the working connection, as
// the schema owner, with the owner's password from XT_DBMS00 (SJKKL0, encoded).

// The last result of ConnectReportADO is Program().ReportADOOpen.

// The connection values for ServerName and UserName, the password read on Query and
// decoded. False, without a message, when the row cannot be read or UserName is not a
// plain schema name.
bool ReportConnectionParams(DbSession& query, const QString& serverName, const QString& userName,
                            DbConnectParams& params);

// Opens Connection with those values. Any failure gives false, without a message: the
// report centre shows its own state.
bool OpenReportADOConnection(DbSession& connection, DbSession& query, const QString& serverName,
                             const QString& userName);

// Opens the report centre's connection for the session's server and schema owner
// (DBServerName, DBUserName), the password read on the working connection; the result
// is kept in ReportADOOpen.
bool ConnectReportADO(DbSession& connection);
