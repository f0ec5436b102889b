#pragma once
#include "db/DbResult.h"

#include <QString>
#include <QStringList>

class DbSession;
class CachedRowsModel;

// The rules of the infectious-disease name dictionary (BM_JBMCZD, "传染病维护").

// TfrmYS_CRBWH.Unique: the first name (in row order) that occurs twice, compared exactly
// and with case; empty when every name is unique.
QString FirstDuplicateName(const QStringList& names);

// The pinyin and wubi initials of a name as the dictionary stores them (at most 10
// letters each), from the database's own functions.
struct NameInitialCodes {
    QString pinyin;
    QString wubi;
};
NameInitialCodes NameInitials(DbSession& db, const QString& name);

// The dictionary's rows in code order.
DbResult ReadDiseaseNames(DbSession& db);

// The next code of the dictionary.
qint64 NextDiseaseNameCode(DbSession& db);

// Writes the rows' pending changes (deletions, changes by the code as read, new rows) on
// the session's open work; the caller commits.
void ApplyDiseaseNameChanges(DbSession& db, const CachedRowsModel& rows);
// The same in a unit of work of its own, committed; a refusal rolls it back and reaches
// the caller as DbError, the rows' changes still pending.
void SaveDiseaseNameChanges(DbSession& db, const CachedRowsModel& rows);
