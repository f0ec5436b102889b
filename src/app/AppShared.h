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

// An employee number that stands for a failed check: the shared database's employee
// check may answer it for a row it cannot read. It is never taken as a login.
constexpr int FailedCheck = 99999999;

}  // namespace appshared
