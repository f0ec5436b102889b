/*
 * Turns the changes held in a grid's model into SQL, and holds the checks and search-code calls
 * that go with a save. DictStatements builds the three statements of a table, ApplyCachedUpdates
 * runs the fitting one for each pending change, and StoreCachedUpdates wraps that in a unit of
 * work. The placeholders in the statements and the values bound to them are built in separate
 * functions and must keep the same order.
 */
#include "dictionaries/DictionaryRules.h"

#include "db/DbError.h"
#include "db/DbSession.h"
#include "db/StoredProc.h"
#include "db/UnitOfWork.h"

// For a key ID with fields A and B, modify is "update T set ID=?,A=?,B=? where ID=?", and insert
// is "insert into T (ID,A,B) values (?,?,?)". With a sequence, nextval takes the place of the
// first insert placeholder, so one value fewer is bound.
DictUpdateStatements DictStatements(const DictTable& t)
{
    DictUpdateStatements s;
    QStringList sets{t.keyField + QStringLiteral("=?")};
    for (const SqlIdentifier& f : t.fields)
        sets << f + QStringLiteral("=?");
    s.modify = QStringLiteral("update %1 set %2 where %3=?").arg(t.table.text(), sets.join(u','), t.keyField.text());
    QStringList cols{t.keyField.text()};
    for (const SqlIdentifier& f : t.fields)
        cols << f.text();
    QStringList values;
    values
        << (t.sequence.isEmpty()
                ? QStringLiteral("?")
                : QString::fromLatin1(t.numericKey ? "nextval('%1')" : "nextval('%1')::text").arg(t.sequence.text()));
    for (qsizetype i = 0; i < t.fields.size(); ++i)
        values << QStringLiteral("?");
    s.insert =
        QStringLiteral("insert into %1 (%2) values (%3)").arg(t.table.text(), cols.join(u','), values.join(u','));
    s.remove = QStringLiteral("delete from %1 where %2=?").arg(t.table.text(), t.keyField.text());
    return s;
}

namespace {

QVariant bindable(const QVariant& v)
{
    // Texts go in as the grid holds them; the session binds an empty one as NULL.
    if (v.isNull())
        return QString();
    return v;
}

}  // namespace

void ApplyCachedUpdates(DbSession& db, const DictTable& t, const CachedRowsModel& model,
                        const std::function<void(const CachedRowsModel::Change&)>& onRowError)
{
    const DictUpdateStatements st = DictStatements(t);
    // The model's values are looked up by upper-case field names, whatever the case in the
    // DictTable.
    const QString key = t.keyField.text().toUpper();
    for (const CachedRowsModel::Change& c : model.pendingChanges()) {
        QVariantList values;
        const QString* sql = nullptr;
        switch (c.kind) {
        case CachedRowsModel::Change::Delete:
            values << bindable(c.original.value(key));
            sql = &st.remove;
            break;
        case CachedRowsModel::Change::Modify:
            // The new key goes into the set list and the key as read into the where clause: a key
            // changed from 05 to 06 binds 06 first and 05 last.
            values << bindable(c.values.value(key));
            for (const SqlIdentifier& f : t.fields)
                values << bindable(c.values.value(f.text().toUpper()));
            values << bindable(c.original.value(key));
            sql = &st.modify;
            break;
        case CachedRowsModel::Change::Insert:
            if (t.sequence.isEmpty())
                values << bindable(c.values.value(key));
            for (const SqlIdentifier& f : t.fields)
                values << bindable(c.values.value(f.text().toUpper()));
            sql = &st.insert;
            break;
        }
        DbResult done;
        try {
            done = db.exec({*sql, values});
        } catch (const DbError&) {
            if (onRowError)
                onRowError(c);
            throw;
        }
        // An update or delete that matches nothing is no error to the database, so the row count
        // has to tell. An insert is left out of this check.
        if (c.kind != CachedRowsModel::Change::Insert && done.numRowsAffected() == 0)
            throw DictRowGone();
    }
}

bool IsDictRowGone(const DbError& e)
{
    return dynamic_cast<const DictRowGone*>(&e) != nullptr;
}

// The commit is reached only when every statement has passed; an error leaves the unit of work
// uncommitted.
void StoreCachedUpdates(DbSession& db, const DictTable& t, const CachedRowsModel& model,
                        const std::function<void(const CachedRowsModel::Change&)>& onRowError)
{
    UnitOfWork uow(db);
    ApplyCachedUpdates(db, t, model, onRowError);
    uow.commit();
}

// The case gives NULL for a key that is not 1 to 30 digits, which PostgreSQL sorts last in
// ascending order, and it keeps the cast away from such text. The key itself then orders the ties,
// such as "1" and "01".
QString NumericKeyOrder(const SqlIdentifier& keyField)
{
    return QStringLiteral("case when trim(%1) ~ '^[0-9]{1,30}$' then trim(%1)::numeric end, %1").arg(keyField.text());
}

BlankCell FindBlankRequired(const CachedRowsModel& model, const QStringList& optionalFields)
{
    const auto& cols = model.columns();
    for (int r = 0; r < model.rowCount(); ++r) {
        for (int c = 0; c < cols.size(); ++c) {
            if (optionalFields.contains(cols[c].field, Qt::CaseInsensitive))
                continue;
            // A picked column counts as blank when its code names no entry.
            const QString shown = model.data(model.index(r, c), Qt::DisplayRole).toString();
            if (shown.trimmed().isEmpty())
                return {r, c};
        }
    }
    return {};
}

// Trimming serves the empty test only; the digits are read at fixed places of the untrimmed value.
// "08:00" is Ok, "8:30" is Bad for being four characters long, and "24:00" is Bad for its hour.
StartTimeCheck CheckStartTime(const QString& value)
{
    const QString t = value.trimmed();
    if (t.isEmpty() || t == QStringLiteral(":"))
        return StartTimeCheck::Empty;
    if (value.size() < 5)
        return StartTimeCheck::Bad;
    // isDigit also accepts digits of other scripts, so the code is held to ASCII as well.
    for (int i : {0, 1, 3, 4})
        if (!value.at(i).isDigit() || value.at(i).unicode() > 127)
            return StartTimeCheck::Bad;
    const int hour = value.mid(0, 2).toInt();
    const int minute = value.mid(3, 2).toInt();
    return hour <= 23 && minute < 60 ? StartTimeCheck::Ok : StartTimeCheck::Bad;
}

void GetSearchCodes(DbSession& db, TStoredProc& proc, const QString& name, QString& pinyin, QString& wubi)
{
    proc.setParam(QStringLiteral("P_HZ"), name);
    proc.ExecProc(db);
    // The search-code columns hold ten characters; a longer code is cut to fit them.
    pinyin = proc.ParamByName(QStringLiteral("P_PY")).asString().left(10);
    wubi = proc.ParamByName(QStringLiteral("P_WB")).asString().left(10);
}

// Both codes are fetched before either cell is set, so a failed call leaves the row as it was.
void FillSearchCodes(DbSession& db, TStoredProc& proc, CachedRowsModel& model, int row, const QString& name)
{
    QString py, wb;
    GetSearchCodes(db, proc, name, py, wb);
    model.setValue(row, QStringLiteral("PYSM00"), py);
    model.setValue(row, QStringLiteral("WBSM00"), wb);
}
