#pragma once
#include "db/DataModule.h"
#include "db/Parameter.h"

#include <QString>

// Small routines the app folder's sources share.
namespace appshared {

// The data module's working connection.
inline DbSession& his()
{
    return frmDB->DBHis;
}

// A result the old employee check could give for a broken row; never a login.
constexpr int FailedCheck = 99999999;

// A system parameter from the login's cache, the default without one.
inline QString cacheValue(const char* name, const char* def)
{
    return SysParameter ? SysParameter->GetCS(QString::fromLatin1(name), QString::fromLatin1(def))
                        : QString::fromLatin1(def);
}

}  // namespace appshared
