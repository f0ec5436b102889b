#include "login/SessionJournal.h"
#include "login/ProgramSettings.h"
#include "core/ApplicationEnd.h"
#include "db/DataModule.h"
#include "db/DbError.h"
#include "login/LoginIni.h"
#include "login/MenuLog.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "login/WorkstationBinding.h"

namespace {

// The working connection's own row among the connection rows that the connect step
// wrote, as "IP#SID:SERIAL@PROGRAM"; empty when there is none. Newest first, so that
// the answer is one row even if the connect step ran twice on this connection.
QString connectionTag(DbSession& his)
{
    DbResult q = his.exec(QStringLiteral("select trim(IP0000)||'#'||trim(SID000::text)||':'||trim(SERIAL::text)"
                                         "||'@'||trim(PROGRAM) BZ0000 from XT_XTLJ00 "
                                         "where (SID000,SERIAL) in (select SID,SERIAL from SF_XT_SESSION()) "
                                         "order by LJRQ00 desc, LJSJ00 desc limit 1"));
    return q.next() ? q.value(0).toString().left(100).trimmed() : QString();
}

}  // namespace

bool WriteLoginLog()
{
    DbSession& his = frmDB->DBHis;
    DbSession& journal = frmDB->Journal;
    try {
        // The working connection's server process: what the other programs of the system
        // see of this session.
        Login().DBSessionID = WorkingSessionId(his);
        Login().LoginLogNo = journal.scalar(QStringLiteral("select nextval('SQ_XT_XTRZ00_LSH000') SID")).toLongLong();
        QString tag;
        try {
            tag = connectionTag(his);
        } catch (const DbError&) {
            // Only a cross-reference for the administrators: the login row is written
            // without it.
        }
        journal.exec({QStringLiteral("Insert into XT_XTRZ00(LSH000,YGBH00,DLJSJ0,XTDM00,JCID00,BZ0000,DLKS00) "
                                     "Values(?,?,?,?,COALESCE(CAST(? AS varchar),' '),?,?)"),
                      {Login().LoginLogNo, Login().CurEmpNo, Login().LocalHostName, Program().SystemCode,
                       Login().DBSessionID, tag, Login().CurDeptNo}});
    } catch (const DbError& e) {
        ShowDetailMessage(ApplicationTitle(), QStringLiteral("系统登陆失败！") + e.text());
        EndApplication(RefusedExitStatus);
        return false;
    }

    Login().DeptHospitalID.clear();
    Login().DeptHospitalName.clear();
    Login().DeptHospitalShortName.clear();
    Login().DeptHospitalGroup.clear();
    try {
        Login().DeptHospitalID =
            his.scalar({QStringLiteral("select YYID00 from BM_BMBM00 where BMBH00=?"), {Login().CurDeptNo}})
                .toString()
                .trimmed();
        DbResult q =
            his.exec({QStringLiteral("select YYBZ10,YYBZ20,YYQC00,YYJC00,YYFZ00 from XT_YYXX00 where YYID00=?"),
                      {Login().DeptHospitalID}});
        if (q.next()) {
            Login().DeptHospitalName = q.value(2).toString().trimmed();
            Login().DeptHospitalShortName = q.value(3).toString().trimmed();
            Login().DeptHospitalGroup = q.value(4).toString().trimmed();
        }
    } catch (const DbError& e) {
        // The login's own check of the department's hospital refuses an empty one.
        ShowMsgBox(e.text(), IMessageBoxes::Plain);
    }

    try {
        Program().DBHospitalID = his.scalar(QStringLiteral("select SF_SF_GETYYID00() YYID00")).toString();
    } catch (const DbError& e) {
        ShowMsgBox(e.text(), IMessageBoxes::Plain);
    }
    return true;
}

void WriteLogoutLog()
{
    if (!frmDB)
        return;
    try {
        frmDB->Journal.exec({QStringLiteral("Update XT_XTRZ00 Set TCRQ00=to_char(localtimestamp,'YYYYMMDD'),"
                                            "TCSJ00=to_char(localtimestamp,'HH24:MI:SS') where LSH000=?"),
                             {Login().LoginLogNo}});
    } catch (const DbError&) {
    }
}

void EndSession()
{
    if (!frmDB)
        return;
    DbSession& journal = frmDB->Journal;
    WriteLogoutLog();

    // The machine and the room are released by writes of their own on the journal
    // connection: work still open on the working connection can neither refuse them nor
    // take them back with its rollback. What cannot be released is said, for the
    // workstation would otherwise stay "in use" for the next login without anyone knowing.
    QStringList failures;
    auto release = [&](const QString& sql, const QString& key) {
        try {
            journal.exec({sql, {NumberOrNull(key)}});
            return true;
        } catch (const DbError& e) {
            failures << e.text();
            return false;
        }
    };

    // MachineNo "0" means this computer has no machine entry: there is nothing to free,
    // and a machine that happens to be numbered 0 is someone else's.
    if (!Login().MachineNo.trimmed().isEmpty() && Login().MachineNo.trimmed() != QLatin1String("0"))
        release(QStringLiteral("update XT_SQIPDZ set ZT0000='0' where JQBH00=?"), Login().MachineNo);

    const QString stateOnEntry = Login().CurRoomState;
    Login().CurRoomState = QStringLiteral("3");
    if (Login().RoomStopOnLeave && !Login().CurRoomNo.isEmpty()) {
        Login().CurRoomState = QStringLiteral("2");
        if (release(QStringLiteral("update BM_CKBM00 set ZT0000='2' where CKBH00=?"), Login().CurRoomNo))
            WriteOperationLog(Login().CurRoomNo, stateOnEntry, QStringLiteral("2"));
    }
    if (!failures.isEmpty())
        ShowDetailMessage(ApplicationTitle(), QString::fromUtf8(EndSessionReleaseFailedText),
                          failures.join(QStringLiteral("\r\n")), true);
}
