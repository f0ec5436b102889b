#pragma once
#include "history/HistoryRules.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>

class DbSession;

// What the record tab of the history windows reads of a past visit: its record row of
// YS_BRBQB0, its diagnoses of YS_BRZDXX and its stored record text of YS_BRBL00. Nothing
// here writes.

// The record row of a visit. Numbers are their value as text, nulls empty; the rich
// texts are the stored RTF bytes.
struct TCaseRecord {
    QString SFCZ00;
    QString JZRQSJ;
    QString JZYSXM;
    QString ZS0000;
    QByteArray BS0000;
    QByteArray TGJC00;
    QByteArray SYSJC0;
    QByteArray ZDCLNR;
    QString TW0000;
    QString XTCS00;
    QString HXCS00;
    QString SSY000;
    QString SZY000;
    QString SZ0000;
    QString ST0000;
    QString MX0000;

    // "1" selects the first-visit page; every other value (also none) the follow-up page.
    bool FirstVisit() const { return SFCZ00.trimmed() == QStringLiteral("1"); }
};

// The visit's record row ("select * from YS_BRBQB0 where GHID00=:GHID00"); nothing when
// the visit has none. Database errors reach the caller.
std::optional<TCaseRecord> ReadCaseRecord(DbSession& db, const QVariant& visitId);

// The western (SFXYZD "1") or TCM ("0") diagnoses of a visit for the record tab's grids.
THistoryStatement DiagnosisStatement(bool western, const QVariant& visitId);

// The stored record text of a visit: by its registration number (the department's window
// pads the number to the 12 characters of the column, the others bind it as the list gives
// it) or, in the one-patient window, by the visit. Nothing when no row is stored; a stored
// empty text is an empty text, never nothing.
std::optional<QByteArray> ReadStoredRecordText(DbSession& db, HistoryMember member, const QString& regNo,
                                               const QVariant& visitId);

// The visit time ("YYYYMMDD" and the hour) and doctor of a registration, for the export
// window's header of a visit without a record row.
struct TRegistrationHeader {
    QString JZRQSJ;
    QString JZYSXM;
};
std::optional<TRegistrationHeader> ReadRegistrationHeader(DbSession& db, const QVariant& visitId);

// The category of a diagnosis as its grid's pick list shows it: western "3" 主要, "4"
// 其它, "5" 丛属 (从属 in the follow-up page's hidden grid); TCM "1" 疾病, "2" 症候. Other
// codes as they are.
QString DiagnosisCategoryText(bool western, const QString& code, bool followUpSpelling = false);

// ---- the composed record text of a visit without a stored one ------------------------------



// A diagnosis as the composed text writes it.
struct TRecordDiagnosis {
    QString ZZDBZ0;
    QString ZDMC00;
    QString SFYZ00;
    QString ZDMSMC;
};

// The western (SFXYZD "1") or TCM ("0") diagnoses of a registration number, by category
// unless the one-patient window reads them as the database returns them.
QList<TRecordDiagnosis> ReadRecordDiagnoses(DbSession& db, HistoryMember member, bool western, const QString& regNo);

// The lines of a diagnosis list: the label "  西医诊断：" ("  中医诊断：") before the first row
// read, twelve blanks before later ones; a category outside the list writes nothing but uses
// up the label. The department, hospital and doctor windows end each line with the note.
QStringList RecordDiagnosisLines(const QList<TRecordDiagnosis>& rows, HistoryMember member, bool western);

// "  YYYY年MM月DD日HH时              科别：" and the department, from the date edit's digits.
QString RecordHeaderLine(const QString& dateDigits, const QString& deptName);
// "    T…℃,P…次/分,R…次/分,BP…/…mmHg": every value right-aligned in its columns.
QString RecordVitalsLine(const TCaseRecord& rec);
// Four blanks and the tongue, coating and pulse; empty when the visit has none of them.
QString RecordTongueLine(const TCaseRecord& rec);

// The patient's home address, telephone and contact person (BM_BRXXB0).
struct TPatientContact {
    QString BRJTDZ;
    QString BRDH00;
    QString BRLXXM;
};
TPatientContact ReadPatientContact(DbSession& db, const QVariant& patientId);
// The two patient lines, every value in its fixed columns.
QStringList RecordPatientLines(const t_Brxx& patient, const TPatientContact& contact);

// Stores the composed text of a registration number: the text alone replaces a stored row's,
// otherwise a new row holds the visit, patient, doctor and the server's date and time; the
// visit's record row is marked as having its text. One unit: on an error nothing is kept and
// the error reaches the caller.
void StoreRecordText(DbSession& db, const QVariant& visitId, const QString& regNo, const QVariant& patientId,
                     int doctorId, const QByteArray& rtf);
