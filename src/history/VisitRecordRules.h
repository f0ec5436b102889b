#pragma once
#include "common/RecordText.h"
#include "history/HistoryRules.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>

class DbSession;

// What the record tab of the history windows reads of a past visit: its record row of
// YS_BRBQB0, its diagnoses of YS_BRZDXX and its stored record text of YS_BRBL00. Nothing
// here writes.

// The western (SFXYZD "1") or TCM ("0") diagnoses of a visit for the record tab's grids.
SqlStatement DiagnosisStatement(bool western, const QVariant& visitId);

// The stored record text of a visit: by its registration number (the department's window
// pads the number to the 12 characters of the column, the others bind it as the list gives
// it) or, in the one-patient window, by the visit. Nothing when no row is stored; a stored
// empty text is an empty text, never nothing.
std::optional<QByteArray> ReadStoredRecordText(DbSession& db, HistoryMember member, const QString& regNo,
                                               const QVariant& visitId);

// The visit time ("YYYYMMDD" and the hour) and doctor of a registration, for the export
// window's header of a visit without a record row.
struct RegistrationHeader {
    QString JZRQSJ;
    QString JZYSXM;
};
std::optional<RegistrationHeader> ReadRegistrationHeader(DbSession& db, const QVariant& visitId);

// The category of a diagnosis as its grid's pick list shows it: western "3" 主要, "4"
// 其它, "5" 丛属 (从属 in the follow-up page's hidden grid); TCM "1" 疾病, "2" 症候. Other
// codes as they are.
QString DiagnosisCategoryText(bool western, const QString& code, bool followUpSpelling = false);

// ---- the composed record text of a visit without a stored one ------------------------------

// How a member's composed text differs (common/RecordText.h): the export window heads every
// visit with the patient, the export and one-patient windows write diagnoses without notes
// (the one-patient window unordered), the hospital window masks the doctor unless
// WsParams.YS_QYBLHQYBSSFPBYS is "N".
RecordTextForm HistoryRecordForm(HistoryMember member);

// The lines of a diagnosis list as a member writes them.
QStringList RecordDiagnosisLines(const QList<RecordDiagnosis>& rows, HistoryMember member, bool western);
