#include "templates/TemplateSession.h"

#include "core/DataModule.h"
#include "core/DbError.h"

DbSession& TemplateSession()
{
    if (!frmDB)
        throw DbError(QStringLiteral("数据库没有连接"));
    return frmDB->DBHis;
}
