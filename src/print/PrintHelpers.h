#pragma once
#include "db/DataModule.h"
#include "db/DbError.h"

#include <QDate>
#include <QString>

// Routines the print folder's sources share.
namespace printing {

// The working connection of the template routines; without one, the text the user sees.
inline DbSession& his()
{
    if (!frmDB)
        throw DbError(QStringLiteral("数据库没有连接"));
    return frmDB->DBHis;
}

// A date as the templates print it: "2024年03月05日".
inline QString chineseDate(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy")) + QStringLiteral("年") + d.toString(QStringLiteral("MM")) +
           QStringLiteral("月") + d.toString(QStringLiteral("dd")) + QStringLiteral("日");
}

}  // namespace printing
