/*
 * Fetches the session anew on each call; a null frmDB throws.
 */
#include "templates/TemplateSession.h"

#include "db/DataModule.h"
#include "db/DbError.h"

DbSession& TemplateSession()
{
    if (!frmDB)
        throw DbError(QStringLiteral("数据库没有连接"));
    return frmDB->DBHis;
}
