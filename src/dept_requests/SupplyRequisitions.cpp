/*
 * Reads, edits and stores a department's goods requisitions, each a header row in GY_KSWPLY with
 * its lines in GY_WPLYMX. Rows from the database become SupplyLine values, through
 * SupplyLinesModel::load for a saved requisition or StandingSupplyList for the department's usual
 * goods. The model holds them while the user types quantities, and SaveSupplyRequisition writes a
 * vector of such lines back. Functions that change an existing requisition test its state within
 * the same unit of work, by a row lock or in the update's own condition, because another user may
 * move it at that moment.
 */
#include "dept_requests/SupplyRequisitions.h"

#include "db/DbError.h"
#include "db/DbSession.h"
#include "core/TextRoutines.h"
#include "db/UnitOfWork.h"

namespace {

// The position is the stored code: 0 is 包, 1 is 一次性, 2 is 消毒. SupplyLinesModel::data indexes this
// list with the code, so a new nature also needs the bound there raised.
const QStringList& supplyNatures()
{
    static const QStringList names{QStringLiteral("包"), QStringLiteral("一次性"), QStringLiteral("消毒")};
    return names;
}

// Reads the columns that the saved lines and the standing list share, so both views must supply
// them. Id and Quantity stay empty for the caller to fill. Texts are trimmed because hasCode and
// the nature lookup work on the bare value.
SupplyLine supplyLineOf(const DbResult& r)
{
    SupplyLine l;
    auto t = [&r](const char* f) { return r.value(QString::fromLatin1(f)).toString().trimmed(); };
    l.Code = t("WPBH00");
    l.Name = t("WPMC00");
    l.Nature = t("WPXZ00");
    l.Size = t("WPGG00");
    l.Unit = t("WPDW00");
    l.Price = r.value(QStringLiteral("WPDJ00")).toDouble();
    return l;
}

}  // namespace

QString SupplyToday(DbSession& db)
{
    return db.scalar(QStringLiteral("select to_char(localtimestamp, 'YYYYMMDD')")).toString();
}

DbResult ReadSupplyDepartments(DbSession& db)
{
    return db.exec(QStringLiteral("select BMBH00, BMMC00 from VW_GY_GYXGKS order by BMBH00"));
}

// Narrows only when the parameter row exists and holds "0" after trimming. A missing row, a null
// or another value gives false.
bool SupplyPacksOnly(DbSession& db)
{
    DbResult p = db.exec(QStringLiteral("select VALUE0 from XT_XTCS00 where NAME00 = 'GY_WPLYLB' limit 1"));
    return p.next() && p.value(0).toString().trimmed() == QLatin1String("0");
}

DbResult LoadSupplyRequisitions(DbSession& db, int deptNo, const QDate& from, const QDate& to)
{
    // The dates may come in either order; "between" with the larger value first would match
    // nothing.
    const QDate first = std::min(from, to);
    const QDate last = std::max(from, to);
    // Both ends of the range are included. The dates are compared as fixed-width year-month-day
    // texts, whose alphabetical order is also their date order.
    return db.exec(
        {QStringLiteral("select * from VW_GY_KSWPLY where ZT0000 in ('1', '2', '3', '4') and QLRQ00 between ? "
                        "and ? and QLKSBH = ? order by QLDH00"),
         {first.toString(QStringLiteral("yyyyMMdd")), last.toString(QStringLiteral("yyyyMMdd")), deptNo}});
}

DbResult LoadSupplyLines(DbSession& db, const QString& number)
{
    return db.exec({QStringLiteral("select * from VW_GY_WPLYMX where QLDH00 = ? order by WPXZ00, ID0000"), {number}});
}

// Quantity "3" at price 2.5 gives "7.50". An empty or non-numeric quantity fails the conversion
// and gives an empty text, and so does a price of 0.
QString SupplyLineAmount(const SupplyLine& line)
{
    bool ok = false;
    const double q = line.Quantity.trimmed().toDouble(&ok);
    if (!ok || q * line.Price == 0)
        return {};
    return QString::number(q * line.Price, 'f', 2);
}

// Replaces the whole content inside a model reset, so views drop their old indexes. The ID0000
// kept in Id is what marks a line as saved.
void SupplyLinesModel::load(DbResult rows)
{
    beginResetModel();
    m_lines.clear();
    while (rows.next()) {
        SupplyLine l = supplyLineOf(rows);
        l.Id = rows.value(QStringLiteral("ID0000")).toString().trimmed();
        // The quantity stays a text, as if typed, since editing, dropUnusable and the save all
        // work on the text.
        l.Quantity = WithoutTrailingZeros(rows.text(rows.indexOf(QStringLiteral("QLSL00"))).trimmed());
        m_lines.push_back(l);
    }
    endResetModel();
}

// The new row's number is the size before the insertion; it is returned so that the caller can go
// straight to the line.
int SupplyLinesModel::append(const SupplyLine& line)
{
    const int row = int(m_lines.size());
    beginInsertRows({}, row, row);
    m_lines.push_back(line);
    endInsertRows();
    return row;
}

// A row out of range, such as -1 for no selection, is ignored.
void SupplyLinesModel::remove(int row)
{
    if (row < 0 || row >= int(m_lines.size()))
        return;
    beginRemoveRows({}, row, row);
    m_lines.erase(m_lines.begin() + row);
    endRemoveRows();
}

void SupplyLinesModel::setLine(int row, const SupplyLine& line)
{
    if (row < 0 || row >= int(m_lines.size()))
        return;
    m_lines[size_t(row)] = line;
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

bool SupplyLinesModel::hasCode(const QString& code) const
{
    for (const SupplyLine& l : m_lines)
        if (l.Code == code)
            return true;
    return false;
}

// Runs from the last row to the first because remove moves the later rows up. With rows 0 to 2,
// removing row 1 turns old row 2 into row 1, which has already been tested; going forward would
// skip it.
bool SupplyLinesModel::dropUnusable()
{
    for (int row = int(m_lines.size()) - 1; row >= 0; --row) {
        const SupplyLine& l = m_lines[size_t(row)];
        const QString q = l.Quantity.trimmed();
        if (l.Name.trimmed().isEmpty() || q.isEmpty() || q == QLatin1String("0"))
            remove(row);
    }
    return !m_lines.empty();
}

// Rows of a table have no children, so a valid parent gets 0.
int SupplyLinesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

int SupplyLinesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SupplyLinesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const SupplyLine& l = m_lines[size_t(index.row())];
    switch (index.column()) {
    case Name:
        return l.Name;
    case Nature: {
        bool ok = false;
        const int n = l.Nature.toInt(&ok);
        // Code "1" shows 一次性. A code that is no number or lies outside 0 to 2, such as "7", is
        // shown as stored.
        return ok && n >= 0 && n < 3 ? supplyNatures()[n] : l.Nature;
    }
    case Size:
        return l.Size;
    case Unit:
        return l.Unit;
    case Quantity:
        return l.Quantity;
    case Price:
        // A line without goods would otherwise show "0.00".
        return l.Code.isEmpty() ? QString() : QString::number(l.Price, 'f', 2);
    case Amount:
        return SupplyLineAmount(l);
    default:
        return {};
    }
}

// Only the quantity can be changed. An empty text is accepted and clears it, "2.5" is accepted,
// "-1" and "abc" are refused and the old quantity stays.
bool SupplyLinesModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.column() != Quantity)
        return false;
    const QString typed = value.toString().trimmed();
    bool ok = false;
    typed.toDouble(&ok);
    // A text that is no number is not taken.
    if (!typed.isEmpty() && (!ok || typed.toDouble() < 0))
        return false;
    m_lines[size_t(index.row())].Quantity = typed;
    // The amount is computed from the quantity and not stored, so the change is announced from
    // Quantity through Amount to have it redrawn too.
    emit dataChanged(this->index(index.row(), Quantity), this->index(index.row(), Amount));
    return true;
}

Qt::ItemFlags SupplyLinesModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == Quantity)
        f |= Qt::ItemIsEditable;
    return f;
}

// The titles stand in the order of the Column enum; a column added there needs its title at the
// same place.
QVariant SupplyLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char* const titles[ColumnCount] = {"物品名称", "物品性质", "物品规格", "单位",
                                                    "请领数量", "单价",     "金额"};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return QString::fromUtf8(titles[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

// These lines have neither Id nor Quantity. One whose quantity is never typed counts as unusable
// for dropUnusable.
std::vector<SupplyLine> StandingSupplyList(DbSession& db, int deptNo)
{
    std::vector<SupplyLine> out;
    DbResult r = db.exec({QStringLiteral("select * from VW_GY_KSLYWH where BMBH00 = ? order by WPBH00"), {deptNo}});
    while (r.next())
        out.push_back(supplyLineOf(r));
    return out;
}

// An empty Number means insert, otherwise the header is locked, checked and its lines are
// replaced. Each refusal returns before the first write, and the commit comes only after the last
// line. The lines are stored as passed, with no filtering here.
QString SaveSupplyRequisition(DbSession& db, SupplySave& save, const std::vector<SupplyLine>& lines)
{
    const bool fresh = save.Number.isEmpty();
    if (fresh)  // a sequence value no rollback gives back: it needs no unit of work
        save.Number = db.scalar(QStringLiteral("select nextval('sq_gy_kswply_qldh00')::text")).toString();
    try {
        UnitOfWork work(db);
        if (fresh) {
            db.exec(
                {QStringLiteral("insert into GY_KSWPLY (QLDH00, QLKSBH, QLRBH0, QLRQ00, QLCZY0, ZT0000, FFKSBH) values "
                                "(?, ?, ?, ?, ?, '1', ?)"),
                 {save.Number, save.DeptNo, save.RequesterNo, save.Date, save.WriterNo,
                  save.IssuingDept.isEmpty() ? QVariant() : QVariant(save.IssuingDept.toInt())}});
        } else {
            // The supply room may have issued it since it was opened.
            DbResult head = db.exec(
                {QStringLiteral("select QLCZY0, ZT0000 from GY_KSWPLY where QLDH00 = ? for update"), {save.Number}});
            if (!head.next())
                return QStringLiteral("该请领单已发放不能修改");
            // The writer is tested before the state, so someone else's issued requisition is
            // refused as not one's own. DeleteSupplyRequisition tests in the other order and
            // reports it as Issued.
            if (head.value(0).toInt() != save.WriterNo)
                return QStringLiteral("非本人申请的请领单，不能修改");
            const QString state = head.value(1).toString().trimmed();
            if (state != QLatin1String("1") && state != QLatin1String("2"))
                return QStringLiteral("该请领单已发放不能修改");
            // Only the issuing department changes in the header, an empty one becoming null. The
            // state is left alone: a returned requisition stays in "2" until MoveSupplyRequisition
            // sets it back to "1".
            db.exec({QStringLiteral("update GY_KSWPLY set FFKSBH = ? where QLDH00 = ?"),
                     {save.IssuingDept.isEmpty() ? QVariant() : QVariant(save.IssuingDept.toInt()), save.Number}});
            // The lines are deleted and inserted anew with fresh ID0000 values, so ids read before
            // the save no longer name a row.
            db.exec({QStringLiteral("delete from GY_WPLYMX where QLDH00 = ?"), {save.Number}});
        }
        for (const SupplyLine& l : lines)
            db.exec({QStringLiteral("insert into GY_WPLYMX (ID0000, QLDH00, WPBH00, QLSL00) values "
                                    "(nextval('SQ_GY_WPLYMX_ID0000'), ?, ?, ?)"),
                     {save.Number, l.Code, l.Quantity.trimmed()}});
        work.commit();
        return {};
    } catch (const DbError& e) {
        // 23505 is the SQLSTATE of a unique violation. Other database errors go on to the caller.
        if (e.sqlState() == QLatin1String("23505"))
            return QStringLiteral("物品唯一，不能重复！");
        throw;
    }
}

// "for update" holds the header row until the transaction ends, so the state cannot change between
// the test and the deletes. The lines go before the header they refer to.
SupplyRefusal DeleteSupplyRequisition(DbSession& db, const QString& number, int writerNo)
{
    UnitOfWork work(db);
    DbResult head =
        db.exec({QStringLiteral("select QLCZY0, ZT0000 from GY_KSWPLY where QLDH00 = ? for update"), {number}});
    if (!head.next())
        return SupplyRefusal::Missing;
    const QString state = head.value(1).toString().trimmed();
    if (state != QLatin1String("1") && state != QLatin1String("2"))
        return SupplyRefusal::Issued;
    if (head.value(0).toInt() != writerNo)
        return SupplyRefusal::NotWriter;
    db.exec({QStringLiteral("delete from GY_WPLYMX where QLDH00 = ?"), {number}});
    db.exec({QStringLiteral("delete from GY_KSWPLY where QLDH00 = ?"), {number}});
    work.commit();
    return SupplyRefusal::None;
}

// The old state is part of the update's condition, so test and change are one statement. If two
// users move the same requisition from "3" to "4", the second finds no row in "3", changes nothing
// and gets false.
bool MoveSupplyRequisition(DbSession& db, const QString& number, const QString& from, const QString& to)
{
    UnitOfWork work(db);
    DbResult r = db.exec(
        {QStringLiteral("update GY_KSWPLY set ZT0000 = ? where QLDH00 = ? and ZT0000 = ?"), {to, number, from}});
    work.commit();
    return r.numRowsAffected() == 1;
}

// Locks the same header row as the save and the deletion of a whole requisition, so the three wait
// for each other. An id that matches no line also gives false.
bool DeleteSupplyLine(DbSession& db, const QString& id)
{
    UnitOfWork work(db);
    // The line's requisition, held while the line goes: the supply room may be issuing it.
    DbResult head = db.exec({QStringLiteral("select h.ZT0000 from GY_KSWPLY h join GY_WPLYMX m on m.QLDH00 = h.QLDH00 "
                                            "where m.ID0000 = ? for update of h"),
                             {id.toLongLong()}});
    if (!head.next())
        return false;
    const QString state = head.value(0).toString().trimmed();
    if (state != QLatin1String("1") && state != QLatin1String("2"))
        return false;
    DbResult r = db.exec({QStringLiteral("delete from GY_WPLYMX where ID0000 = ?"), {id.toLongLong()}});
    work.commit();
    return r.numRowsAffected() == 1;
}
