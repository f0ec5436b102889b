#pragma once
#include <QDate>
#include <QString>
#include <optional>

class DbSession;

// The patient's master row BM_BRXXB0 as the patient windows of the encounter read and
// correct it. A patient id that is no number finds no row and writes none.

// What the age window reads and writes of a patient.
struct PatientBirthAndSex {
    bool found = false;
    QString name;
    QDate birth;  // invalid when the row has none or an unreadable one
    QString sex;
};
// The patient's name, birth date (BRCSRQ "YYYYMMDD") and sex. Database errors reach the caller.
PatientBirthAndSex ReadPatientBirthAndSex(DbSession& db, const QString& patientId);
// Writes the birth date and sex in a unit of work of its own (committed when it ends).
void WritePatientBirthAndSex(DbSession& db, const QString& patientId, const QDate& birth, const QString& sex);

// The patient's name and weight (BRTZ00) for "病人体重登记"; none without a row.
struct PatientWeight {
    QString name;
    QString weight;
};
std::optional<PatientWeight> ReadPatientWeight(DbSession& db, const QString& patientId);
// Writes the weight in a unit of work of its own (committed when it ends).
void WritePatientWeight(DbSession& db, const QString& patientId, const QString& weight);
