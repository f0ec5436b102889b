/*
 * Holds one process-wide printer callback, which a later registration replaces.
 */
#include "common/UnpaidPrescriptions.h"

namespace {

UnpaidPrescriptionPrinter& UpPrinter()
{
    // Built on first use, so a registration during static initialization already finds it
    // constructed.
    static UnpaidPrescriptionPrinter printer;
    return printer;
}

}  // namespace

void SetUnpaidPrescriptionPrinter(UnpaidPrescriptionPrinter printer)
{
    UpPrinter() = std::move(printer);
}

bool PrintVisitUnpaidPrescriptions(DbSession& db, DbId visit)
{
    const UnpaidPrescriptionPrinter& p = UpPrinter();
    return p ? p(db, visit) : false;
}

void ResetUnpaidPrescriptionPrinter()
{
    UpPrinter() = {};
}
