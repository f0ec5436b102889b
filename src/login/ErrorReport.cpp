/*
 * Stores one reported error as an XT_ERROR0 row, putting the user's note ahead of the technical
 * details and taking employee, machine and program code from the shared login and program state.
 */
#include "login/ErrorReport.h"
#include "login/ProgramSettings.h"
#include "db/DbSession.h"
#include "login/Session.h"

void SaveErrorReport(DbSession& db, const QString& note, const QString& details)
{
    // The note is typed on this machine; as a Windows memo would have, it keeps CR LF.
    QString text = note;
    // Only the note is converted, "a\nb" becoming "a\r\nb"; the details are appended afterwards
    // and keep their own line ends.
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    text = text.isEmpty() ? details : text + QStringLiteral("\n\r") + details;
    db.exec(SqlStatement::byName(
        QStringLiteral(" Insert into XT_ERROR0(E_ID00,E_YGBH,E_NAME,E_JSJ0,E_XTDM,E_MSG0) "
                       " Values(nextval('SQ_XT_ERROR0_E_ID00'),:E_YGBH,:E_NAME,:E_JSJ0,:E_XTDM,:E_MSG0)"),
        {{QStringLiteral("E_YGBH"), Login().CurEmpNo},
         {QStringLiteral("E_NAME"), Login().CurEmpName},
         {QStringLiteral("E_JSJ0"), Login().LocalHostName},
         {QStringLiteral("E_XTDM"), Program().SystemCode},
         {QStringLiteral("E_MSG0"), text}}));
}
