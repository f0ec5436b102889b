#pragma once
#include "common/VisitRecords.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class DbResult;
class DbSession;

// The outpatient record of a visit as one printable text: composed from the visit's record
// row (YS_BRBQB0), the sections of a record page, the visit's diagnoses (YS_BRZDXX) and the
// prescriptions and requests ordered for it (VW_YS_CFMXDY, VW_YS_YJYWDY), and stored in
// YS_BRBL00. The encounter window composes it for the open visit, the history windows for a
// past visit without a stored text: one composer, told by RecordTextForm where the two
// write differently. It works on plain values; the window side turns its editors into
// RecordSection and the lines into a document (widgets/RecordTextDocument.h).

// The record row of a visit. Numbers are their value as text, nulls empty; the rich texts
// are the stored RTF bytes.
struct CaseRecord {
    QString SFCZ00;
    QString JZRQSJ;
    QString JZYSXM;
    QString JZYS00;
    QString ZS0000;
    QString FBRQ00;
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
    // The version of the record's text as read (RecordVersionSql): a save writes over the
    // row only while it is still this version.
    QString version;

    // "1" selects the first-visit page; every other value (also none) the follow-up page.
    bool FirstVisit() const { return SFCZ00.trimmed() == QStringLiteral("1"); }
};

// The version of a record row's text, an SQL expression over the columns of YS_BRBQB0:
// it changes with every change of what the doctor writes (complaint, sections, signs,
// dates, doctor), not with the flags other steps set on the row (the report mark, the
// visit id a registration moves).
QString RecordVersionSql();

// The visit's record row ("select * from YS_BRBQB0 where GHID00=:GHID00"); nothing when
// the visit has none. Database errors reach the caller.
std::optional<CaseRecord> ReadCaseRecord(DbSession& db, const QVariant& visitId);
// The same read in two steps: asked (inside a pipeline it waits to go with what follows),
// then read.
DbResult AskCaseRecord(DbSession& db, const QVariant& visitId);
std::optional<CaseRecord> CaseRecordOf(DbResult& asked);

// One rich section of a record page as the composer takes it: its RTF (copied with its
// formatting) and its lines as text (none for an empty section).
struct RecordSection {
    QByteArray rtf;
    QStringList lines;

    bool HasLines() const { return !lines.isEmpty(); }
    // The whole text is blank (no lines, or only blanks).
    bool BlankText() const { return lines.join(QString()).trimmed().isEmpty(); }
};

// A diagnosis as the composed text writes it.
struct RecordDiagnosis {
    QString ZZDBZ0;
    QString ZDMC00;
    QString SFYZ00;
    QString ZDMSMC;
};

// The home address, telephone and contact person of a patient (BM_BRXXB0).
struct RecordContact {
    QString BRJTDZ;
    QString BRDH00;
    QString BRLXXM;
};
RecordContact ReadRecordContact(DbSession& db, const QVariant& patientId);

// Where the encounter window's text and the history windows' texts differ.
struct RecordTextForm {
    // The encounter window's record text: the registration number in the date line, the
    // narrative of blank lines, only the blocks with content, the record page's sections as
    // text lines, the orders and signature of each ordering doctor. Otherwise the history
    // windows' text: sections with their formatting, every block, the orders of the visit
    // and the one signature of the visit's doctor.
    bool encounter = false;
    // History: the patient lines right after the header for every visit (export window).
    bool patientLinesFirst = false;
    // History: the diagnosis lines end with "（备注：" note "）" and mark a suspicion "?";
    // without (export and one-patient windows) the mark is "(?)" and no note is written.
    bool diagnosisNotes = true;
    // History: the diagnoses by category; without, as the database returns them.
    bool diagnosisOrdered = true;
    // History: the doctor's name written in place of the visit's (the hospital window's
    // "***"); empty: the name.
    QString doctorMask;
};

// What one composition reads besides the database.
struct RecordTextInput {
    RecordTextForm form;
    QVariant visitId;    // GHID00; "-1" or none: nothing is composed
    QString regNo;       // GHH000 of the visit (the history windows' key)
    QString dateDigits;  // the visit date edit's digits: year, month, day, hour[, minute]
    QString deptName;    // the department edit
    // Encounter: the visit's registering department is the login department (the date line
    // names the department only then).
    bool deptInDateLine = true;
    std::optional<CaseRecord> record;
    // The page's sections: first visit …
    RecordSection history, examination, auxiliary, handling;
    // … and follow-up.
    RecordSection change, followUpExamination, followUpHandling;
    bool followUpExaminationTicked = false;  // ChkTgjc
    // Encounter: false writes blank lines for the narrative ("不完全病历打印").
    bool includeNarrative = true;
    t_Brxx patient;
    // The logged-in user: the history text's doctor when the record row names none.
    QString userName;
};

// One line of the composed text: a text, a label set in bold, a thin rule under a table
// head, or a section of a record page inserted with its formatting.
struct RecordTextLine {
    enum Style { Plain, Bold, Rule, Rich };
    Style style = Plain;
    QString text;    // Rich: the section's lines joined by "\n"
    QByteArray rtf;  // Rich: the section

    static RecordTextLine plain(const QString& t) { return {Plain, t, {}}; }
    static RecordTextLine bold(const QString& t) { return {Bold, t, {}}; }
    static RecordTextLine rule(const QString& t) { return {Rule, t, {}}; }
    static RecordTextLine rich(const RecordSection& s) { return {Rich, s.lines.join(u'\n'), s.rtf}; }
    bool operator==(const RecordTextLine&) const = default;
};

// TfrmYS_CFLR.ComposeRecordText and TfrmYS_Bscx.BuildRecordText: the lines of the record
// text of the visit. Reads the diagnoses, the patient's contact (history), the ordering
// doctors, prescriptions and requests; database errors reach the caller. Nothing is
// written.
QList<RecordTextLine> ComposeRecordLines(DbSession& db, const RecordTextInput& in);
// The same with the visit's record row taken from recordRow (AskCaseRecord, not read yet)
// in place of in.record: every read the text may need, for a first or a follow-up visit,
// is asked before the row is looked at, so that inside a pipeline all of them travel with
// it in one round trip.
QList<RecordTextLine> ComposeRecordLines(DbSession& db, RecordTextInput in, DbResult& recordRow);

// The lines as plain text, one per line (a rich section as its text lines).
QStringList RecordTextPlainLines(const QList<RecordTextLine>& lines);

// ---- the pieces, for the history windows' own tests and the record page ------------------

// The western (SFXYZD "1") or TCM ("0") diagnoses: by the registration number (padded to
// 12) or, with byVisit, by GHID00; by category unless ordered is false.
QList<RecordDiagnosis> ReadRecordDiagnoses(DbSession& db, bool western, const QVariant& key, bool byVisit,
                                           bool ordered = true);
// The lines of a diagnosis list: the label "  西医诊断：" ("  中医诊断：") before the first row
// read, twelve blanks before later ones; a category outside the list writes nothing but
// uses up the label. With notes each line ends in "（备注：" note "）" after a "?" for a
// suspicion; without, a suspicion is "(?)".
QStringList DiagnosisTextLines(const QList<RecordDiagnosis>& rows, bool western, bool withNotes);
// "  YYYY年MM月DD日HH时              科别：" and the department, from the date edit's digits.
QString HistoryRecordHeaderLine(const QString& dateDigits, const QString& deptName);
// "    T…℃,P…次/分,R…次/分,BP…/…mmHg": every value right-aligned in its columns.
QString RecordVitalsLine(const CaseRecord& rec);
// Only the vital signs the visit has, each with its label and unit.
QString RecordPartialVitalsLine(const CaseRecord& rec);
// Four blanks and the tongue, coating and pulse; empty when the visit has none of them.
QString RecordTongueLine(const CaseRecord& rec);
// The history windows' two patient lines, every value in its fixed columns.
QStringList HistoryPatientLines(const t_Brxx& patient, const RecordContact& contact);

// ---- storing ---------------------------------------------------------------------------

// The history windows: stores the composed text of a registration number: the text alone
// replaces a stored row's, otherwise a new row holds the visit, patient, doctor and the
// server's date and time; the visit's record row is marked as having its text. One unit:
// on an error nothing is kept and the error reaches the caller.
void StoreRecordText(DbSession& db, const QVariant& visitId, const QString& regNo, const QVariant& patientId,
                     int doctorId, const QByteArray& rtf);
// The encounter window: the same keyed by the visit (GHID00); a new row takes regNo (the
// registration number of the visit, read from SF_BRXXB0 when empty), the patient and the
// doctor. Runs in the caller's transaction (the visit's save, or a unit of the caller's own)
// and never commits. Database errors reach the caller.
void StoreVisitRecordText(DbSession& db, const QVariant& visitId, const QString& regNo, const QVariant& patientId,
                          const QString& doctorId, const QByteArray& rtf);
// The question the store asks first (whether the visit has a stored text), asked ahead of
// the composition: inside the save's pipeline it travels with the text's reads; the store
// then takes its answer.
DbResult AskVisitRecordTextStored(DbSession& db, const QVariant& visitId);
void StoreVisitRecordText(DbSession& db, DbResult& stored, const QVariant& visitId, const QString& regNo,
                          const QVariant& patientId, const QString& doctorId, const QByteArray& rtf);
