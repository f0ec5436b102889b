/*
 * Looks up the schema owner's stored password, opens the report centre's connection with it and
 * records the outcome. ConnectReportADO goes through OpenReportADOConnection, which takes its
 * values from ReportConnectionParams. The password is read over the working connection, so that
 * one has to be usable first.
 */
#include "login/ReportConnection.h"
#include "login/ProgramSettings.h"
#include "login/Credentials.h"
#include "db/DataModule.h"
#include "login/DbConnect.h"
#include "login/LoginIni.h"

bool ReportConnectionParams(DbSession& query, const QString& serverName, const QString& userName,
                            DbConnectParams& params)
{
    // A refused name ends here before any query runs; params is left untouched whenever the result
    // is false.
    const QString owner = SchemaOwnerIdentifier(userName);
    if (owner.isEmpty())
        return false;
    QString stored;
    try {
        DbResult q = query.exec({QStringLiteral("Select SJKKL0 from XT_DBMS00 where SYZT00='1' and Upper(SJKYH0)=?"),
                                 {userName.toUpper()}});
        // A missing row is no failure: stored stays empty and the function still goes on to fill
        // params.
        if (q.next())
            stored = q.value(0).toString().trimmed();
    } catch (const DbError&) {
        return false;
    }
    // A value that does not decode leaves the password empty: the connection then fails
    // as it would with a wrong password.
    QString first, password;
    DecodeCredential(stored, first, password);
    params = DbConnectParams{};
    params.service = serverName;
    params.user = owner;
    params.password = password;
    params.applicationName = QStringLiteral("mzys-report");
    return true;
}

bool OpenReportADOConnection(DbSession& connection, DbSession& query, const QString& serverName,
                             const QString& userName)
{
    DbConnectParams params;
    if (!ReportConnectionParams(query, serverName, userName, params))
        return false;
    try {
        connection.open(params);
    } catch (const DbError&) {
        return false;
    }
    return true;
}

bool ConnectReportADO(DbSession& connection)
{
    // Without a data module the && stops before DBHis is touched, and false is recorded.
    Program().ReportADOOpen =
        frmDB && OpenReportADOConnection(connection, frmDB->DBHis, Program().DBServerName, Program().DBUserName);
    return Program().ReportADOOpen;
}
