/*
 * Handles a department's stock-out documents of type "01": finding, checking, pricing, saving and
 * deleting them. The caller reads the batch mode first and hands it to CheckRequisitionLines,
 * which picks the stock check by it. SaveRequisition does not repeat the line checks, so they have
 * to run before it. Saving over a document and deleting one both lock the header first and go on
 * only while it is the department's own and in state "0". The lines' edits wait in the
 * RequestLinesModel until a save has been committed.
 */
#include "dept_requests/DrugRequisition.h"

#include "common/Checks.h"
#include "db/DbSession.h"
#include "core/TextRoutines.h"
#include "db/UnitOfWork.h"

#include <cmath>

namespace {

// One text for three cases: no such number, another department's document, or one no longer in
// state "0".
const QString kMissing = QStringLiteral("该出库单不存在！");

std::optional<double> requisitionNumber(const QString& text)
{
    // Empty text fails the conversion too and gives no value, so callers can tell it from a typed
    // zero.
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

double requisitionAmount(double price, double quantity)
{
    // The default rounding mode of the machine rounds ties to even.
    return std::nearbyint(price * quantity * 100 + 0.0000499) / 100;
}

}  // namespace

BatchMode RequisitionBatchMode(DbSession& db)
{
    // A parameter without a row counts as "N". A row with an empty value does not: it ends as
    // Unchecked.
    DbResult r = db.exec(QStringLiteral("select VALUE0 from XT_XTCS00 where NAME00 = 'YF_SFDLSJGL' limit 1"));
    const QString v = r.next() ? r.value(0).toString().trimmed() : QStringLiteral("N");
    if (v == QLatin1String("N"))
        return BatchMode::None;
    return v == QLatin1String("Y") ? BatchMode::ByBatch : BatchMode::Unchecked;
}

QString RequisitionNumber(DbSession& db, const QString& digits)
{
    return db.scalar({QStringLiteral("select SF_YK_GETDJH('YF_YPCKDH', ?)"), {digits}}).toString().trimmed();
}

std::optional<QString> RequisitionPharmacy(DbSession& db, int deptNo, const QString& number)
{
    // Nothing is locked here, so the document may change state after this answer; SaveRequisition
    // tests it again under a lock. A header without a pharmacy gives an empty text, not "none".
    DbResult r =
        db.exec({QStringLiteral("select YFBMBH from YF_YPCKD0 where CKZT00 = '0' and CKBMBH = ? and CKDH00 = ? "
                                "and CKLXBH = '01'"),
                 {deptNo, number}});
    if (!r.next())
        return std::nullopt;
    return r.value(0).toString().trimmed();
}

std::optional<RequisitionLineAmounts> RequisitionAmounts(const QString& retail, const QString& purchase,
                                                         const QString& quantity)
{
    const auto q = requisitionNumber(quantity);
    const auto r = requisitionNumber(retail);
    // Only quantity and retail price are required. A purchase price that is not a number counts as
    // 0: retail "2.5", purchase empty and quantity "4" give 10 and 0, a difference of 10.
    if (!q || !r)
        return std::nullopt;
    RequisitionLineAmounts a;
    a.Retail = requisitionAmount(*r, *q);
    a.Purchase = requisitionAmount(requisitionNumber(purchase).value_or(0), *q);
    return a;
}

RequisitionProblem CheckRequisitionLines(DbSession& db, const RequestLinesModel& lines, const QString& pharmacy,
                                         BatchMode mode)
{
    // Each row passes the name and quantity tests before its stock is queried, and the first fault
    // ends the check, so later rows remain untested.
    for (int row = 0; row < lines.lineCount(); ++row) {
        const QString name = lines.text(row, QStringLiteral("YPMC00")).trimmed();
        if (name.isEmpty())
            return {row, QStringLiteral("YPMC00"), QStringLiteral("药品名称不能为空!")};
        const QString quantity = lines.text(row, QStringLiteral("CKSL00")).trimmed();
        const auto q = requisitionNumber(quantity);
        if (quantity.isEmpty() || !q)
            return {row, QStringLiteral("CKSL00"), QStringLiteral("数量不能为空!")};
        // 999999999 itself is still accepted.
        if (*q > 999999999)
            return {row, QStringLiteral("CKSL00"), QStringLiteral("数量超过有效范围[0..999999999]!")};
        const QString drug = lines.text(row, QStringLiteral("YPNM00"));
        const QString rate = lines.text(row, QStringLiteral("ZHL000"));
        // The two stock checks exclude each other, and in Unchecked mode neither runs. The drug's
        // name leads the message so that the user knows which line is short.
        if (mode == BatchMode::None && !StockEnough(db, drug, quantity, rate, pharmacy))
            return {row, QStringLiteral("CKSL00"), name + QStringLiteral("库存不足无法出库")};
        if (mode == BatchMode::ByBatch) {
            // By batch, the stock check also gets the line's retail price and batch number, not
            // just drug and pharmacy.
            const QString batch = lines.text(row, QStringLiteral("SCPH00")).trimmed();
            if (!BatchStockEnough(db, drug, quantity, rate, pharmacy, lines.text(row, QStringLiteral("LSDJ00")), batch))
                return {row, QStringLiteral("CKSL00"),
                        name + QStringLiteral(" [") + batch + QStringLiteral("] 批次库存不足无法出库")};
        }
    }
    return {};
}

bool NextRequisitionUnit(DbSession& db, UnitCycle& cycle, const QString& drug, const QString& lineUnit,
                         RequisitionUnit& unit)
{
    // Inpatient dispensing unit, stock unit, base unit, outpatient dispensing unit.
    static const char* const kUnits[4] = {
        "select ZYFYDW, Z2J000, round(LSJ000 / K2J000 * Z2J000, 4), round(GJJ000 / K2J000 * Z2J000, 4)",
        "select KCDW00, K2J000, LSJ000, GJJ000",
        "select JLDW00, 1, round(LSJ000 / K2J000, 4), round(GJJ000 / K2J000, 4)",
        "select MZFYDW, M2J000, round(LSJ000 / K2J000 * M2J000, 4), round(GJJ000 / K2J000 * M2J000, 4)"};
    // The start is wherever the last call left the cycle, whatever unit the line has. With
    // Position 3 and the line already in that unit, try 3 is skipped, try 0 answers, and Position
    // ends at 1. Four failed tries bring the position back to where it began and leave the unit
    // argument untouched.
    for (int tries = 0; tries < 4; ++tries) {
        const int at = cycle.Position;
        // Moved on before the query, so skipped units use up their turn as well. The 4 has to
        // match the size of kUnits.
        cycle.Position = (cycle.Position + 1) % 4;
        // The condition on K2J000 keeps the price divisions from dividing by zero; a drug with 0
        // or null there has no unit to offer. With K2J000 10, LSJ000 25 and Z2J000 2, the first
        // statement gives a retail price of 25 / 10 * 2 = 5.
        DbResult r = db.exec({QString::fromLatin1(kUnits[at]) +
                                  QStringLiteral(" from BM_YD0000 where YPNM00 = ? and COALESCE(K2J000, 0) <> 0"),
                              {drug.trimmed().toLongLong()}});
        if (!r.next())
            continue;
        const QString name = r.value(0).toString().trimmed();
        if (name == lineUnit.trimmed())
            continue;
        // The four columns of each statement stand in the order of RequisitionUnit's members:
        // name, rate, retail, purchase.
        unit = {name, WithoutTrailingZeros(r.text(1).trimmed()), WithoutTrailingZeros(r.text(2).trimmed()),
                WithoutTrailingZeros(r.text(3).trimmed())};
        return true;
    }
    return false;
}

QString SaveRequisition(DbSession& db, const RequisitionSave& save, RequestLinesModel& lines, QString& refusal)
{
    // An empty return value can mean a removal or a refusal; the caller tells them apart by this
    // text, so an old one must not remain.
    refusal.clear();
    UnitOfWork work(db);
    QString number = save.Number;
    if (!number.isEmpty()) {
        // The lock holds the header in state "0" until the unit of work ends, so the writes below
        // need only the number to find it.
        DbResult head = db.exec({QStringLiteral("select CKZT00 from YF_YPCKD0 where CKDH00 = ? and CKBMBH = ? and "
                                                "CKLXBH = '01' for update"),
                                 {number, save.DeptNo}});
        if (!head.next() || head.value(0).toString().trimmed() != QLatin1String("0")) {
            refusal = kMissing;
            return {};
        }
    }
    // Without lines a stored document is deleted, lines before header, and a new one writes
    // nothing. This comes before the number is drawn, so an empty new requisition uses none up.
    if (lines.lineCount() == 0) {
        if (!number.isEmpty()) {
            db.exec({QStringLiteral("delete from YF_YPCKMX where CKDH00 = ?"), {number}});
            db.exec({QStringLiteral("delete from YF_YPCKD0 where CKDH00 = ?"), {number}});
        }
        work.commit();
        lines.clearLines();
        return {};
    }
    if (number.isEmpty()) {
        number = db.scalar(QStringLiteral("select SF_YK_GETLSH('YF_CKDH00')")).toString();
        // The pharmacy has to be given as digits, since toInt() makes 0 of any other text.
        db.exec(
            {QStringLiteral("insert into YF_YPCKD0 (CKDH00, YFBMBH, CKBMBH, CKLXBH, CZY000, CKZT00, SRRQ00, SRSJ00) "
                            "values (?, ?, ?, '01', ?, '0', to_char(localtimestamp, 'YYYYMMDD'), "
                            "to_char(localtimestamp, 'HH24:MI:SS'))"),
             {number, save.Pharmacy.toInt(), save.DeptNo, save.EmpNo}});
    } else {
        // SRRQ00 and SRSJ00 are not set again, so they keep the date and time of the first save.
        db.exec(
            {QStringLiteral("update YF_YPCKD0 set CZY000 = ?, CKBMBH = ?, CKLXBH = '01', YFBMBH = ? where CKDH00 = ?"),
             {save.EmpNo, save.DeptNo, save.Pharmacy.toInt(), number}});
    }
    for (const QVariant& id : lines.deletedIds())
        db.exec({QStringLiteral("delete from YF_YPCKMX where YPCKPC = ?"), {id}});
    std::vector<QVariant> newIds;
    // Empty fields are stored as null, not as empty text; a line without a batch thus gets a null
    // SCPH00.
    auto value = [&lines](int row, const char* field) -> QVariant {
        const QString t = lines.text(row, QString::fromLatin1(field)).trimmed();
        return t.isEmpty() ? QVariant() : QVariant(t);
    };
    for (int row = 0; row < lines.lineCount(); ++row) {
        // The order is that of the ten placeholders shared by the insert and the update. The
        // document's number comes from the variable and not from the line, because a new document
        // had none until just now.
        const QVariantList values{number,
                                  value(row, "YPNM00"),
                                  value(row, "YPMC00"),
                                  value(row, "YPGG00"),
                                  value(row, "CKDW00"),
                                  value(row, "GJDJ00"),
                                  value(row, "LSDJ00"),
                                  value(row, "CKSL00"),
                                  value(row, "ZHL000"),
                                  value(row, "SCPH00")};
        switch (lines.state(row)) {
        case RequestLinesModel::Inserted: {
            DbResult id =
                db.exec({QStringLiteral("insert into YF_YPCKMX (YPCKPC, CKDH00, YPNM00, YPMC00, YPGG00, CKDW00, "
                                        "GJDJ00, LSDJ00, PFDJ00, CKSL00, ZHL000, BZ0000, SCPH00) values "
                                        "(nextval('SQ_YF_YPCKMX_YPCKPC'), ?, ?, ?, ?, ?, ?, ?, NULL, ?, ?, "
                                        "NULL, ?) returning YPCKPC"),
                         values});
            // One entry per inserted row, in row order, even when no id came back, so that
            // commitUpdates() can match them.
            newIds.push_back(id.next() ? QVariant(id.text(0)) : QVariant());
            break;
        }
        case RequestLinesModel::Modified: {
            // The id is appended for the where clause, whose placeholder is the last.
            QVariantList changed = values;
            changed << lines.oldId(row);
            db.exec({QStringLiteral("update YF_YPCKMX set CKDH00 = ?, YPNM00 = ?, YPMC00 = ?, YPGG00 = ?, CKDW00 = ?, "
                                    "GJDJ00 = ?, LSDJ00 = ?, PFDJ00 = NULL, CKSL00 = ?, ZHL000 = ?, BZ0000 = NULL, "
                                    "SCPH00 = ? where YPCKPC = ?"),
                     changed});
            break;
        }
        case RequestLinesModel::Unchanged:
            break;
        }
    }
    work.commit();
    // The model drops its record of unsaved changes only once the database has them for good.
    lines.commitUpdates(newIds);
    return number;
}

bool DeleteRequisition(DbSession& db, int deptNo, const QString& number)
{
    UnitOfWork work(db);
    // Department, type and state are all tested in the locking read, so the deletes can go by
    // number alone. Without a matching row the function leaves before anything is written.
    DbResult head = db.exec({QStringLiteral("select 1 from YF_YPCKD0 where CKDH00 = ? and CKBMBH = ? and CKLXBH = '01' "
                                            "and CKZT00 = '0' for update"),
                             {number, deptNo}});
    if (!head.next())
        return false;
    db.exec({QStringLiteral("delete from YF_YPCKMX where CKDH00 = ?"), {number}});
    db.exec({QStringLiteral("delete from YF_YPCKD0 where CKDH00 = ?"), {number}});
    work.commit();
    return true;
}

DbResult ReadRequisitionPharmacies(DbSession& db)
{
    // A null CZBZ00 is read as '0'; without COALESCE the comparison would be null and the row
    // would drop out.
    return db.exec(QStringLiteral("select BMBH00, BMMC00 from BM_BMBM00 where COALESCE(CZBZ00, '0') <> "
                                  "'2' and FLAG00 = '1' and BMXZ00 in ('2', '3') order by BMBH00"));
}

QString RequisitionPrintDate(DbSession& db)
{
    return db.scalar(QStringLiteral("select to_char(localtimestamp, 'YYYY.MM.DD')")).toString();
}
