
/*
 * Resolves the data module's sessions and shared routine components into references, throwing a
 * DbError while the global module pointer is still null.
 */
#include "db/DataModule.h"
#include "db/DbError.h"
#include "registration/RegistrationSessions.h"

namespace {

TfrmDB& Module()
{
    if (!frmDB)
        throw DbError(QStringLiteral("数据库没有连接"));
    return *frmDB;
}

}  // namespace

DbSession& WorkingSession()
{
    return Module().DBHis;
}

RegistrationSessions DataModuleSessions()
{
    return SessionsOf(Module());
}

RegistrationSessions SessionsOf(TfrmDB& module)
{
    return {module.DBHis, module.Journal, module.Sp_Ys_czjzcl, module.SP_SF_BRGHXX, module.SProcGetBrxx};
}
