#pragma once
#include "db/DbId.h"

#include <functional>

class DbSession;

// The record prints of the encounter and history windows offer the visit's open
// prescriptions after the record ("是否打印处方"). Prescription printing
// (PrintUnpaidPrescriptions of prescription/) lives beside those windows, not below them,
// so they reach it through this one routine: the encounter folder hands the prescription
// printer in when its windows register (SetUnpaidPrescriptionPrinter); without one nothing
// prints and the answer is false.
using UnpaidPrescriptionPrinter = std::function<bool(DbSession& db, DbId visit)>;

void SetUnpaidPrescriptionPrinter(UnpaidPrescriptionPrinter printer);
bool PrintVisitUnpaidPrescriptions(DbSession& db, DbId visit);
// No printer again (tests, the program's end).
void ResetUnpaidPrescriptionPrinter();
