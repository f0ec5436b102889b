#pragma once
#include "core/Money.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

class DbSession;
class TStoredProc;

// The rules of the main window's "挂号" (TfrmYS_GH_Mul) and its list of valid
// registrations (TfrmYJ_ShowYxgh) without their windows; the free registration window
// (TfrmYS_GH_MFH) reads its patient through them too. Reads throw DbError.

// The categories sf_ys_ghxz00 allows the department, doctor and patient (0: none yet),
// valid ones only: name and code in code order.
std::vector<std::pair<QString, QString>> MultipleRegistrationCategories(DbSession& db, int department, int doctor,
                                                                        const QVariant& patient);

// The patient as the window shows him (bm_brxxb0 with his fee class); none when unknown.
struct MultipleRegistrationPatient {
    QString name, birth, sex, feeClass;
};
std::optional<MultipleRegistrationPatient> ReadMultipleRegistrationPatient(DbSession& db, qint64 patient);
// The patient of a valid chip card (IC_YHXX00, ZT0000 "1"), 0 when the row has none; none
// without such a card.
std::optional<double> ValidCardPatient(DbSession& db, const QString& cardNo);
// Whether the patient is one of the staff (bm_ygbm00), who registers in the staff category.
bool IsStaffPatient(DbSession& db, qint64 patient);
// The patient's record number, trimmed; empty without one.
QString PatientRecordNo(DbSession& db, qint64 patient);

// What every registration of one click hands SP_SF_BRGHXX.
struct MultipleRegistrationInput {
    int count = 1;
    qint64 patient = 0;
    QString recordNo;
    QString categoryName;
    bool followUp = false;
    bool elderly = false;
    QString priority;
    QString name, sex, birth, feeClass;
    Money total, cash;
    int dept = 0;
    int doctor = 0;
    QString doctorName;
};
// The registrations' numbers, or the routine's messages (a database error's text when it
// gave none) after the whole click was rolled back.
struct MultipleRegistrationOutcome {
    bool done = false;
    QStringList numbers;
    QString message;
};
// count registrations through the component in one unit of work: all or none. Never throws.
MultipleRegistrationOutcome RegisterMany(DbSession& db, TStoredProc& registration, const MultipleRegistrationInput& in);

// The patient's valid registrations as the list shows them: number, category, date and
// time, operator, seeing doctor, seeing date, first visit or follow-up, returned.
std::vector<QStringList> PatientValidRegistrations(DbSession& db, qint64 patient);
