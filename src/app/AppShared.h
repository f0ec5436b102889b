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

}  // namespace appshared
