#pragma once
#include "db/DbError.h"
#include "db/SqlIdentifier.h"
#include "widgets/CachedRowsModel.h"

#include <QString>
#include <QStringList>
#include <functional>

class DbError;
class DbSession;
class TStoredProc;

// What the save of a dictionary window writes: one table, keyed by one column, every
// statement keyed by the key the row was read with.
struct DictTable {
    SqlIdentifier table;     // "BM_YPYF00"
    SqlIdentifier keyField;  // "YFID00"
    // The sequence of new keys ("SQ_BM_YPYF00_YFID00"), taken inside the insert itself;
    // empty when the user types the key.
    SqlIdentifier sequence;
    QList<SqlIdentifier> fields;  // the other stored columns
    // A number key takes the sequence's value as it is; a text key its digits.
    bool numericKey = false;
};

// The statements of one table's update object (modify, insert, delete), in the order
// of their bound values: modify binds the key and every field, then the old key; insert
// binds the fields (and the key when there is no sequence); delete binds the old key.
struct DictUpdateStatements {
    QString modify;
    QString insert;
    QString remove;
};
DictUpdateStatements DictStatements(const DictTable& t);

// A changed or deleted row that is no longer there (another workstation deleted or
// re-keyed it since it was read): the save stops with this error, never reported as saved.
class DictRowGone : public DbError {
public:
    DictRowGone() : DbError(QStringLiteral("该记录已被其他工作站修改或删除，请刷新后重新保存！")) {}
};
bool IsDictRowGone(const DbError& e);

// Applies the model's pending changes on the session (deletions, then changes, then new
// rows). A change that the database refuses is handed to onRowError, when given, before
// its error reaches the caller; nothing after it runs. A change or deletion that finds no
// row throws DictRowGone (not handed to onRowError). Throws DbError.
void ApplyCachedUpdates(DbSession& db, const DictTable& t, const CachedRowsModel& model,
                        const std::function<void(const CachedRowsModel::Change&)>& onRowError = {});
// The same in one unit of work of its own, committed before it returns; on an error nothing
// of it stays. Throws DbError.
void StoreCachedUpdates(DbSession& db, const DictTable& t, const CachedRowsModel& model,
                        const std::function<void(const CachedRowsModel::Change&)>& onRowError = {});

// The ordering of a text key by its number ("order by to_number(KEY)"): number keys in
// numeric order, then any key that is no number, so one odd code written by another
// program cannot keep the window from opening.
QString NumericKeyOrder(const SqlIdentifier& keyField);

// The first cell that must be filled but is blank after trimming, every row in order and
// its grid columns left to right, leaving out the optional fields; {-1, -1} when none.
struct BlankCell {
    int row = -1;
    int column = -1;
};
BlankCell FindBlankRequired(const CachedRowsModel& model, const QStringList& optionalFields);

// The default start time of a drug usage, as the masked editor leaves it ("08:00", "  :  "
// or partly typed): Empty when nothing was typed (only the separator after trimming),
// Ok for hours up to 23 and minutes below 60 with every digit present, else Bad.
enum class StartTimeCheck { Ok, Empty, Bad };
StartTimeCheck CheckStartTime(const QString& value);

// The pinyin and wubi initials of a name through SP_YK_GETPYWB, cut to the width of the
// code columns (10). Throws DbError.
void GetSearchCodes(DbSession& db, TStoredProc& proc, const QString& name, QString& pinyin, QString& wubi);
// Sets PYSM00 and WBSM00 of a row from its name.
void FillSearchCodes(DbSession& db, TStoredProc& proc, CachedRowsModel& model, int row, const QString& name);
