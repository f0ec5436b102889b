#pragma once
#include "registration/RegistrationCancel.h"

#include <QVariant>

// The doctor's cancel request ("退号申请") for a registration already seen: the doctor's
// seen registrations, the database's verdict (SF_YS_GHRHSQ) and the request itself, which
// voids the visit's unbilled orders and puts the registration back to "not yet seen".

// How the list is narrowed: by the patient of the card read, the record number, the
// registration number, or the dates only.
enum class CancelQueryKind { Patient = 0, RecordNo = 1, RegNo = 2, DatesOnly = 3 };

struct CancelCandidateFilter {
    CancelQueryKind kind = CancelQueryKind::DatesOnly;
    QString patient;  // the card's patient id (kind Patient)
    QString recordNo, regNo;
    bool useDates = false;
    QString from, to;  // "YYYYMMDD"
    int employee = 0;  // the seeing doctor
};

// The doctor's seen registrations (THBZ00 "2") by the filter, with the department name
// GHKSMC and the category name GHLBMC, newest last.
std::vector<ListedRegistration> QueryCancelCandidates(DbSession& db, const CancelCandidateFilter& f);

// SF_YS_GHRHSQ: empty when the request may be filed, else the reason (up to a NUL). A
// null patient names none.
QString CancelRequestRefusal(DbSession& db, const QVariant& patient, const QString& regNo);
