#include "common/UnpaidPrescriptions.h"

namespace {

TUnpaidPrescriptionPrinter& UpPrinter()
{
    static TUnpaidPrescriptionPrinter printer;
    return printer;
}

}  // namespace

void SetUnpaidPrescriptionPrinter(TUnpaidPrescriptionPrinter printer)
{
    UpPrinter() = std::move(printer);
}

bool PrintVisitUnpaidPrescriptions(DbSession& db, DbId visit)
{
    const TUnpaidPrescriptionPrinter& p = UpPrinter();
    return p ? p(db, visit) : false;
}

void ResetUnpaidPrescriptionPrinter()
{
    UpPrinter() = {};
}
