/*
 * Stores a drug request of either family, header and lines, with the table and column names taken
 * from the family's traits. A new document gets its number from NewRequestNumber;
 * CheckRequestLines then puts that number into the lines and looks for faults, and SaveRequest
 * writes what the model holds. The check has to run before the save, because the save neither sets
 * the number in the lines nor tests their contents. Header and lines go into one unit of work, and
 * the model learns the new ids only after the commit.
 */
#include "dept_requests/DrugRequestSave.h"

#include "db/DbSession.h"
#include "db/SqlRoutines.h"
#include "db/StoredProc.h"
#include "db/UnitOfWork.h"
#include "dept_requests/DrugRequestLines.h"
#include "print/TemplateSql.h"

#include <QStringList>

namespace {

const QString kTooLarge = QStringLiteral("药品申请数量太大!");

// The largest quantity a request line takes.
bool saveQuantityTooLarge(const QString& quantity)
{
    // Text that does not parse counts as not too large, so the caller has to refuse non-numbers
    // first. 999999 itself passes, 1000000 does not.
    const std::optional<Money> q = Money::parse(quantity);
    return q && *q > Money::fromYuan(999999);
}

// The line columns a save writes: every column but the id.
QList<SqlIdentifier> saveWrittenFields(const DrugRequestFamilyTraits& family)
{
    // The order of this list is the order of the placeholders in the update and insert statements
    // as well as of the values bound to them. The id stays out because an insert takes it from the
    // sequence and an update names it in its where clause.
    QList<SqlIdentifier> fields = family.LineFields;
    fields.removeAll(family.LineIdField);
    return fields;
}

}  // namespace

LineProblem CheckRequestLines(RequestLinesModel& lines, const QString& number)
{
    const DrugRequestFamilyTraits& family = lines.family();
    for (int row = 0; row < lines.lineCount(); ++row) {
        // Number and mark are set before the row is tested, so a row that fails already carries
        // them, while the rows after it are still untouched.
        lines.setValue(row, family.NumberField.text(), number);
        lines.setValue(row, QStringLiteral("CXBZ00"), QStringLiteral("Z"));
        if (lines.text(row, QStringLiteral("YPMC00")).trimmed().isEmpty())
            return {row, QStringLiteral("YPMC00"), QStringLiteral("药品名称不能为空!")};
        const QString quantity = lines.text(row, family.QuantityField.text()).trimmed();
        // Text that is not a decimal number gets the same warning as an empty quantity. This test
        // has to come before the size test, which lets unreadable text through.
        if (quantity.isEmpty() || !IsDecimalText(quantity))
            return {row, family.QuantityField.text(), QStringLiteral("药品申请数量不能为空!")};
        if (saveQuantityTooLarge(quantity))
            return {row, family.QuantityField.text(), kTooLarge};
    }
    return {};
}

bool RequestNumberExists(DbSession& db, const DrugRequestFamilyTraits& family, const QString& number)
{
    // Table and column names cannot be bound as parameters, so they are joined in as identifiers
    // of the family; the number itself is bound. The document's state plays no part: a confirmed
    // one counts as existing too.
    DbResult q =
        db.exec({QStringLiteral("select ") + family.NumberField + QStringLiteral(" from ") + family.HeaderTable +
                     QStringLiteral(" where ") + family.NumberField + QStringLiteral(" = ?"),
                 {number}});
    return q.next();
}

QString NewRequestNumber(DbSession& db, const DrugRequestFamilyTraits& family)
{
    // A number comes from a sequence that no rollback gives back: the call needs no
    // transaction of its own, so the window never sits in one while the user types.
    TStoredProc getNumber(QStringLiteral("SP_GETLSH"), "SF_YK_GETLSH", true,
                          {{"P_LSH", TStoredProc::In, TStoredProc::Text}});
    getNumber.setOpensTransaction(false);
    getNumber.setParam(QStringLiteral("P_LSH"), family.NumberKind);
    getNumber.ExecProc(db);
    return getNumber.Result().toString();
}

QString SaveRequest(DbSession& db, const DrugRequestFamilyTraits& family, bool modify, const RequestHeader& header,
                    RequestLinesModel& lines)
{
    const QVariant source = NumberOrNull(header.SourceCode);
    // The unit is open from here to commit(). Leaving earlier, by a refusal or a DbError, stores
    // nothing.
    UnitOfWork work(db);
    if (!modify) {
        // The values are bound by position, so each list has to keep the order of the names in its
        // statement. Both families start in state "0", the state that the modify branch asks for
        // later.
        if (family.isBorrowing())
            db.exec({QStringLiteral(
                         "Insert into YF_YPCKD0(CKDH00,YFBMBH,CKBMBH,CKLXBH,CKZT00,JYSFGH,CZY000,SRRQ00,SRSJ00)\n"
                         "       Values(:CKDH00,:YFBMBH,:CKBMBH,:CKLXBH,:CKZT00,:JYSFGH,:CZY000,\n"
                         "to_char(localtimestamp,'YYYYMMDD'),to_char(localtimestamp,'HH24:MI:SS'))"),
                     {header.Number, source, header.DeptNo, family.DocType, QStringLiteral("0"), QStringLiteral("N"),
                      header.EmpNo}});
        else
            db.exec(
                {QStringLiteral("Insert Into YK_YPQLD0(YPQLDH,YKBMBH,CKQXBH,CKLXBH,QLRQ00,QLSJ00,CZYBH0,QLZT00)\n"
                                "Values(:YPQLDH,:YKBMBH,:CKQXBH,'05',\n"
                                "to_char(localtimestamp,'YYYYMMDD'),to_char(localtimestamp,'HH24:MI:SS'),:CZYBH0,'0')"),
                 {header.Number, source, header.DeptNo, header.EmpNo}});
    } else {
        // The document is read and locked before it is written over: one that the
        // pharmacy or store confirmed (or that was deleted) since the list let it through
        // keeps what it is.
        DbResult state =
            db.exec({QStringLiteral("select ") + family.StateField + QStringLiteral(" from ") + family.HeaderTable +
                         QStringLiteral(" where ") + family.NumberField + QStringLiteral(" = ? for update"),
                     {header.Number}});
        // The row lock lasts until the unit of work ends, so the state tested here cannot change
        // before the update below. No row means the document was deleted; any state but "0" means
        // it may no longer be changed.
        if (!state.next())
            return family.MissingDocument(header.Number);
        if (state.value(0).toString().trimmed() != QLatin1String("0"))
            return family.RefusedModify(header.Number);
        // Both updates renew the date and time, which therefore tell of the last save. A claim
        // also gets the department again; a borrowing keeps the one it was created with.
        if (family.isBorrowing())
            db.exec({QStringLiteral("Update YF_YPCKD0 set YFBMBH = :YFBMBH, CZY000 = :CZY000,\n"
                                    "SRRQ00 = to_char(localtimestamp,'YYYYMMDD'),\n"
                                    "SRSJ00 = to_char(localtimestamp,'HH24:MI:SS')\n"
                                    "where CKDH00 = :CKDH00"),
                     {source, header.EmpNo, header.Number}});
        else
            db.exec({QStringLiteral("Update YK_YPQLD0 Set YKBMBH = :YKBMBH,CKQXBH = :CKQXBH,\n"
                                    "QLRQ00 = to_char(localtimestamp,'YYYYMMDD'),QLSJ00 = "
                                    "to_char(localtimestamp,'HH24:MI:SS'),\n"
                                    "CZYBH0 = :CZYBH0\n"
                                    "where YPQLDH = :YPQLDH"),
                     {source, header.DeptNo, header.EmpNo, header.Number}});
    }

    const QList<SqlIdentifier> fields = saveWrittenFields(family);
    for (const QVariant& id : lines.deletedIds())
        db.exec({QStringLiteral("delete from ") + family.LineTable + QStringLiteral(" where ") + family.LineIdField +
                     QStringLiteral(" = ?"),
                 {id}});
    // With the fields A and B, the id C, table T and sequence S, the texts become "update T set A
    // = ?,B = ? where C = ?" and "insert into T(C,A,B) values (nextval('S'),?,?) returning C".
    QStringList sets;
    for (const SqlIdentifier& f : fields)
        sets << f + QStringLiteral(" = ?");
    const QString update = QStringLiteral("update ") + family.LineTable + QStringLiteral(" set ") + sets.join(u',') +
                           QStringLiteral(" where ") + family.LineIdField + QStringLiteral(" = ?");
    const QString insert = QStringLiteral("insert into ") + family.LineTable + u'(' + family.LineIdField + u',' +
                           SqlIdentifier::join(fields, u",") + QStringLiteral(") values (nextval('") +
                           family.LineSequence + QStringLiteral("'),") +
                           QStringList(fields.size(), QStringLiteral("?")).join(u',') + QStringLiteral(") returning ") +
                           family.LineIdField;
    // One entry for each inserted row, in row order, which is how commitUpdates() can match ids to
    // rows.
    std::vector<QVariant> newIds;
    for (int row = 0; row < lines.lineCount(); ++row) {
        QVariantList values;
        for (const SqlIdentifier& f : fields)
            values << lines.value(row, f.text());
        switch (lines.state(row)) {
        case RequestLinesModel::Modified:
            // The id goes last because the where clause holds the last placeholder.
            values << lines.oldId(row);
            db.exec({update, values});
            break;
        case RequestLinesModel::Inserted: {
            DbResult id = db.exec({insert, values});
            // An empty value is added even if no id came back, so that the later ids keep their
            // places.
            newIds.push_back(id.next() ? QVariant(id.text(0)) : QVariant());
            break;
        }
        case RequestLinesModel::Unchanged:
            break;
        }
    }
    work.commit();
    // Only after the commit: if the commit throws, the model still holds its changes and deletions
    // as unsaved.
    lines.commitUpdates(newIds);
    return {};
}
