/*
 * Journals the opening and closing of watched windows in XT_CDJCRZ, using the server's clock for
 * the times. The session number is asked on DBHis, while the rows are written through the separate
 * Journal connection.
 */
#include "login/MenuLog.h"
#include "login/ProgramSettings.h"
#include "db/DataModule.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "login/WorkstationBinding.h"

// pg_backend_pid() reports the process of the connection it runs on, so db must be the working
// connection itself; asked through Journal it would name another process.
QString WorkingSessionId(DbSession& db)
{
    // The server process is the SID that SF_XT_SESSION gives and the connect step
    // journals; asked for directly, it costs no look into pg_stat_activity each time a
    // watched window opens.
    return db.scalar(QStringLiteral("select pg_backend_pid()::text PROCESS")).toString().trimmed();
}

void WriteMenuLog(const QString& mode, const QString& windowCaption, qint64 logNo)
{
    try {
        // Thrown into the handler below, so a missing data module ends in the same log line and
        // box as a failed statement.
        if (!frmDB)
            throw DbError(QStringLiteral("数据库没有连接"));
        Login().DBSessionID = WorkingSessionId(frmDB->DBHis);
        DbSession& journal = frmDB->Journal;
        // Closing finds its row by logNo alone, so the caller must pass the number used at
        // opening; an unknown number updates no row and raises no error.
        if (mode != QStringLiteral("0")) {
            journal.exec({QStringLiteral("UPDATE XT_CDJCRZ SET TCRQ00=to_char(localtimestamp,'YYYYMMDD'),"
                                         " TCSJ00=to_char(localtimestamp,'HH24:MI:SS') WHERE LSH000=?"),
                          {logNo}});
        } else {
            journal.exec({QStringLiteral("INSERT INTO XT_CDJCRZ(LSH000,YGBH00,DLJSJ0,XTDM00,JCID00,IP0000,"
                                         " CDMC00,DLRQ00,DLSJ00)"
                                         " VALUES(?,?,?,?,COALESCE(?,' '),?,?,"
                                         "to_char(localtimestamp,'YYYYMMDD'),to_char(localtimestamp,'HH24:MI:SS'))"),
                          {logNo, Login().CurEmpNo, Login().LocalHostName, Program().SystemCode, Login().DBSessionID,
                           GetLocalIP(), windowCaption}});
        }
    } catch (const DbError& e) {
        qWarning().noquote() << "menu log:" << e.text();
        ShowError(QStringLiteral("写日志出错！"));
    }
}
