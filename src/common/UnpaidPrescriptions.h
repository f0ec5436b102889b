#pragma once
#include "core/DbId.h"

#include <functional>

class DbSession;

// PrintUnpaidPrescriptions: the visit's open prescriptions printed, as the record prints
// of the encounter and history windows offer after the record ("是否打印处方"). Prescription
// printing lives beside those windows, not below them, so it is reached through this one
// routine: the prescription folder hands its printer in when its windows register
// (SetUnpaidPrescriptionPrinter); without one nothing prints and the answer is false.
using TUnpaidPrescriptionPrinter = std::function<bool(DbSession& db, DbId visit)>;

void SetUnpaidPrescriptionPrinter(TUnpaidPrescriptionPrinter printer);
bool PrintUnpaidPrescriptions(DbSession& db, DbId visit);
// No printer again (tests, the program's end).
void ResetUnpaidPrescriptionPrinter();
