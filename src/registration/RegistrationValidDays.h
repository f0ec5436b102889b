#pragma once
#include "registration/RegistrationCancel.h"

#include <QString>
#include <optional>
#include <vector>

class DbSession;

// What the valid-days dialog (TfrmYJ_Bgghyxts) reads and writes: the patient, his
// registrations and the days one stays valid.

// The patient the valid-days dialog shows (VW_YJ_MZBRZH).
struct AccountPatient {
    qint64 id = 0;
    QString name, sex, birth, feeClass, balance;
};
std::optional<AccountPatient> ReadAccountPatient(DbSession& db, qint64 patient);
// The patient's registrations, newest number first; by number: the one registration.
std::vector<ListedRegistration> PatientRegistrationsForDays(DbSession& db, qint64 patient);
std::vector<ListedRegistration> RegistrationForDays(DbSession& db, const QString& regNo);
// Sets how many days the registration stays valid, committed; a blank number changes
// nothing.
void SetRegistrationValidDays(DbSession& db, const QString& regNo, int days);
