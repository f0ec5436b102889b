#pragma once
#include <QDate>
#include <QString>
#include <QStringList>

class DbSession;

// The outpatient figures of a date range for the provincial health authority
// ("Velmor省卫生厅门诊接口"): VW_YS_WSTJK0 joined with the specialty dictionary, moved into
// the dBASE file the authority's interface takes in.

// The file's fields, in their order: the statement's columns.
const QStringList& HealthAuthorityFields();

enum class ExportResult { MissingFile, NoRows, Failed, Done };

// Exports the visits of from..to (both inclusive) into the file at path, which must exist;
// its rows are replaced by the new ones. A database error reaches the caller.
ExportResult ExportHealthAuthorityFile(DbSession& db, const QDate& from, const QDate& to, const QString& path);
