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
