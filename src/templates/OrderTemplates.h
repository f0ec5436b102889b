#pragma once
#include "templates/OrderTemplateScope.h"

#include <QString>
#include <QStringList>

class DbSession;
class TExpandComboBox;

// The header of an order template (XT_YZMB00) as the maintenance windows edit it.
struct TemplateHeader {
    QString id;      // MBID00 as text; empty for a template not stored yet
    QString name;    // MBMC00
    QString pinyin;  // PYSM00
    QString wubi;    // WBSM00
    QString valid;   // YXBZ00: "1" valid, "0" invalid, empty when none was chosen
    QString remark;  // BZ0000
};

// The names of the valid flag, in the order the editor lists them, with their codes.
QStringList ValidFlagNames();  // "有效", "无效"
QStringList ValidFlagCodes();  // "1", "0"
// The name shown for a stored flag: "有效" for "1", "无效" for anything else.
QString ValidFlagName(const QString& code);

// The editor that failed the header check (the window puts the focus there).
enum class HeaderField { None, Name, Pinyin, Wubi };
// The checks before a save, stopping at the first failure with its warning; a header
// without a chosen valid flag is taken as valid ("1").
HeaderField CheckTemplateHeader(TemplateHeader& header);

// The pinyin and wubi initials of a template name as the database makes them; both
// empty for an empty name. Throws DbError.
void TemplateNameCodes(DbSession& db, const QString& name, QString& pinyin, QString& wubi);

// A new template id from SQ_XT_YZMB00_MBID00. Throws DbError.
QString NewTemplateId(DbSession& db);

// Writes the header inside the caller's unit of work: a new template (adding) into the
// category of the scope with that code, or the changed values of a stored one. The values
// are written trimmed; the personal scope stamps the creation date and time. Throws
// DbError, also when no row was written (the category or the template is gone).
void WriteTemplateHeader(DbSession& db, OrderScope scope, bool adding, const TemplateHeader& header,
                         const QString& categoryCode);

// Deletes templates (headers, and their lines with them) in one unit of work. Throws DbError.
void DeleteTemplates(DbSession& db, const QStringList& ids);
// The item names of every template line as the treatment dictionary has them now, in a
// unit of work of its own.
void RefreshTemplateItemNames(DbSession& db);

// The one-pharmacy rule (WsParams.YS_MBWHSFXZDYF other than "N"): every distinct drug of
// the western lines must be stocked (ZTBZ00 "0") in one pharmacy, and so must those of the
// herbal lines. Refuses with its warning; drug ids are the YPNM00 of the lines (blanks left
// out). Throws DbError when the stock cannot be read.
bool CheckSinglePharmacy(DbSession& db, const QStringList& westernDrugs, const QStringList& herbalDrugs);
// How many stock rows of these drugs the best-stocked pharmacy has (0 when none).
int BestPharmacyCoverage(DbSession& db, const QStringList& drugIds);

// The pharmacy lists of the line pages: the pharmacies (departments of kind "2" in use),
// those of the login department's hospital first, then by their order; a last entry
// "全部" (code "0"); the first entry selected. Throws DbError.
void FillPharmacyCombos(DbSession& db, TExpandComboBox* box);
