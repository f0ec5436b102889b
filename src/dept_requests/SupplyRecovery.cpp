/*
 * Reads, edits and stores the requests to recover goods. Rows from LoadRecoveryLines go into
 * RecoveryLinesModel, where quantity and recovery nature can be edited, and SaveRecoveryRequest
 * writes a set of lines back under its request number. A request can be changed while its state is
 * '1' or '2'; the functions that change or delete a stored one lock its head row and test the
 * state before they write. Each of them works inside a UnitOfWork and reaches commit just when its
 * checks have passed.
 */
#include "dept_requests/SupplyRecovery.h"

#include "db/DbError.h"
#include "db/DbSession.h"
#include "core/TextRoutines.h"
#include "db/UnitOfWork.h"

namespace {

// Display text for a goods nature code. An unknown code is shown as it is, so odd data stays
// visible.
QString recoveryGoodsNature(const QString& code)
{
    if (code == QLatin1String("0"))
        return QStringLiteral("包");
    if (code == QLatin1String("1"))
        return QStringLiteral("一次性");
    if (code == QLatin1String("2"))
        return QStringLiteral("消毒");
    return code;
}

const char* const kRecoveryRefusedChange = "该回收单已被供应室处理，不能修改";

}  // namespace

// Display text for a recovery nature code. The model's setData turns the same two labels back into
// codes, so a changed label must be changed in both places.
QString RecoveryNatureName(const QString& code)
{
    if (code == QLatin1String("0"))
        return QStringLiteral("正常用过");
    if (code == QLatin1String("1"))
        return QStringLiteral("过期回收");
    return code;
}

DbResult ReadRecoveryDepartments(DbSession& db)
{
    return db.exec(QStringLiteral("select BMBH00, BMMC00 from VW_GY_KS0000 order by BMBH00"));
}

// Lists the two states in which a request can still be changed, the same pair that saving and
// deleting accept. Dates given in reverse are swapped, since "between" would otherwise find
// nothing.
DbResult LoadRecoveryRequests(DbSession& db, int deptNo, const QDate& from, const QDate& to)
{
    const QDate first = std::min(from, to);
    const QDate last = std::max(from, to);
    return db.exec(
        {QStringLiteral("select * from VW_GY_WPHS00 where (HSZT00 = '1' or HSZT00 = '2') and SQRQ00 between ? "
                        "and ? and SQKSBH = ? order by HSDH00"),
         {first.toString(QStringLiteral("yyyyMMdd")), last.toString(QStringLiteral("yyyyMMdd")), deptNo}});
}

DbResult LoadRecoveryLines(DbSession& db, const QString& number)
{
    return db.exec({QStringLiteral("select * from VW_GY_WPHSMX where HSDH00 = ? order by WPXZ00, WPBH00"), {number}});
}

// A sequence does not take a number back when a transaction is rolled back, so an abandoned
// request leaves a gap. In return, two users asking at once get different numbers.
QString NextRecoveryNumber(DbSession& db)
{
    return db.scalar(QStringLiteral("select nextval('sq_gy_wphs00_hsdh00')::text")).toString();
}

void RecoveryLinesModel::load(DbResult rows)
{
    // The reset tells the views to drop their indexes while all rows are replaced; the current
    // cell and selection are lost with it.
    beginResetModel();
    m_lines.clear();
    while (rows.next()) {
        RecoveryLine l;
        auto t = [&rows](const char* f) { return rows.value(QString::fromLatin1(f)).toString().trimmed(); };
        l.Code = t("WPBH00");
        l.Name = t("WPMC00");
        l.Nature = t("WPXZ00");
        l.Size = t("WPGG00");
        l.Unit = t("WPDW00");
        // The quantity stays text in the line, so an empty one can be told from 0.
        l.Quantity = WithoutTrailingZeros(rows.text(rows.indexOf(QStringLiteral("SQSL00"))).trimmed());
        l.Recovery = t("HSXZ00");
        m_lines.push_back(l);
    }
    endResetModel();
}

// Adds a line at the end and returns its row: with two lines present the new one is row 2. The row
// must be announced before the vector grows.
int RecoveryLinesModel::append(const RecoveryLine& line)
{
    const int row = int(m_lines.size());
    beginInsertRows({}, row, row);
    m_lines.push_back(line);
    endInsertRows();
    return row;
}

void RecoveryLinesModel::remove(int row)
{
    // Views would be told of a removal that cannot happen, so a row out of range is ignored.
    if (row < 0 || row >= int(m_lines.size()))
        return;
    beginRemoveRows({}, row, row);
    m_lines.erase(m_lines.begin() + row);
    endRemoveRows();
}

void RecoveryLinesModel::setLine(int row, const RecoveryLine& line)
{
    if (row < 0 || row >= int(m_lines.size()))
        return;
    m_lines[size_t(row)] = line;
    // The whole line was replaced, so the change covers the row from the first to the last column.
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

int RecoveryLinesModel::rowCount(const QModelIndex& parent) const
{
    // The model is a flat table: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_lines.size());
}

int RecoveryLinesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// Display and edit roles give the same text, so an editor opens with the label and not the code.
// setData must therefore accept the labels.
QVariant RecoveryLinesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const RecoveryLine& l = m_lines[size_t(index.row())];
    switch (index.column()) {
    case Name:
        return l.Name;
    case Nature:
        return recoveryGoodsNature(l.Nature);
    case Size:
        return l.Size;
    case Unit:
        return l.Unit;
    case Quantity:
        return l.Quantity;
    case Recovery:
        return RecoveryNatureName(l.Recovery);
    default:
        return {};
    }
}

// Takes input for the quantity and the recovery nature; other columns are refused. False leaves
// the line as it was, and dataChanged is sent just for an accepted value.
bool RecoveryLinesModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    RecoveryLine& l = m_lines[size_t(index.row())];
    const QString typed = value.toString().trimmed();
    if (index.column() == Quantity) {
        bool ok = false;
        // "2.5" is kept as typed and an empty text clears the quantity, while "abc" and "-1" are
        // refused.
        const double q = typed.toDouble(&ok);
        // A text that is no quantity is not taken.
        if (!typed.isEmpty() && (!ok || q < 0))
            return false;
        l.Quantity = typed;
    } else if (index.column() == Recovery) {
        // Label and code are both accepted and the code is stored: typing 1 stores "1", and the
        // cell then shows 过期回收.
        if (typed == QLatin1String("正常用过") || typed == QLatin1String("0"))
            l.Recovery = QStringLiteral("0");
        else if (typed == QLatin1String("过期回收") || typed == QLatin1String("1"))
            l.Recovery = QStringLiteral("1");
        else if (typed.isEmpty())
            l.Recovery.clear();
        else
            return false;
    } else {
        return false;
    }
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags RecoveryLinesModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The same two columns that setData accepts; a new editable column needs both places.
    if (index.column() == Quantity || index.column() == Recovery)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant RecoveryLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The titles are picked by column number, so their order must follow the column constants.
    static const char* const titles[ColumnCount] = {"物品名称", "物品性质", "物品规格", "单位", "申请数量", "回收性质"};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return QString::fromUtf8(titles[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

// Writes the head and its lines in one transaction. An empty result means saved; otherwise it is
// the message that says why the change was refused, and commit is not reached.
QString SaveRecoveryRequest(DbSession& db, const RecoverySave& save, const std::vector<RecoveryLine>& lines)
{
    // An empty department becomes a null variant, because toInt would turn it into department 0.
    const QVariant recovering = save.RecoveringDept.isEmpty() ? QVariant() : QVariant(save.RecoveringDept.toInt());
    UnitOfWork work(db);
    if (save.IsNew) {
        db.exec(
            {QStringLiteral("insert into GY_WPHS00 (HSDH00, SQKSBH, SQRBH0, SQRQ00, SQSJ00, SQCZY0, HSZT00, HSKSBH) "
                            "values (?, ?, ?, ?, to_char(localtimestamp, 'HH24:MI:SS'), ?, '1', ?)"),
             {save.Number, save.DeptNo, save.WriterNo, save.Date, save.WriterNo, recovering}});
    } else {
        // The supply room may have taken it on since the list was read.
        DbResult head = db.exec(
            {QStringLiteral("select SQCZY0, HSZT00 from GY_WPHS00 where HSDH00 = ? for update"), {save.Number}});
        // "for update" holds the head row until the transaction ends, so the state tested below
        // cannot change before the writes. A request that has been deleted meanwhile gets the same
        // answer as one already handled.
        if (!head.next())
            return QString::fromUtf8(kRecoveryRefusedChange);
        if (head.value(0).toInt() != save.WriterNo)
            return QStringLiteral("非本人申请的回收单，不能修改");
        // State 1 is what a new request is stored with, and 2 is the state that ReRequestRecovery
        // sets back to 1.
        const QString state = head.value(1).toString().trimmed();
        if (state != QLatin1String("1") && state != QLatin1String("2"))
            return QString::fromUtf8(kRecoveryRefusedChange);
        db.exec({QStringLiteral("update GY_WPHS00 set HSKSBH = ?, SQRQ00 = ? where HSDH00 = ?"),
                 {recovering, save.Date, save.Number}});
        // The stored lines are replaced as a whole, not compared. If A and B are stored and A and
        // C are saved, B disappears through this delete and the loop below writes A and C.
        db.exec({QStringLiteral("delete from GY_WPHSMX where HSDH00 = ?"), {save.Number}});
    }
    for (const RecoveryLine& l : lines)
        db.exec({QStringLiteral("insert into GY_WPHSMX (HSDH00, WPBH00, SQSL00, HSXZ00) values (?, ?, ?, ?)"),
                 {save.Number, l.Code, l.Quantity.trimmed(), l.Recovery}});
    work.commit();
    return {};
}

// Deletes a request with its lines, or says why not. The checks run in a fixed order and the first
// that fails decides: a request of another writer that is also taken on gives NotWriter.
RecoveryRefusal DeleteRecoveryRequest(DbSession& db, const QString& number, int writerNo)
{
    UnitOfWork work(db);
    DbResult head =
        db.exec({QStringLiteral("select SQCZY0, HSZT00 from GY_WPHS00 where HSDH00 = ? for update"), {number}});
    if (!head.next())
        return RecoveryRefusal::Missing;
    if (head.value(0).toInt() != writerNo)
        return RecoveryRefusal::NotWriter;
    const QString state = head.value(1).toString().trimmed();
    if (state != QLatin1String("1") && state != QLatin1String("2"))
        return RecoveryRefusal::TakenOn;
    // The lines go before the head they belong to, and the one commit makes both deletions take
    // effect together.
    db.exec({QStringLiteral("delete from GY_WPHSMX where HSDH00 = ?"), {number}});
    db.exec({QStringLiteral("delete from GY_WPHS00 where HSDH00 = ?"), {number}});
    work.commit();
    return RecoveryRefusal::None;
}

// The update itself tests for state 2, so no separate read or lock is needed. One affected row
// means the request was asked for again; a missing number or another state changes nothing and
// gives false.
bool ReRequestRecovery(DbSession& db, const QString& number)
{
    UnitOfWork work(db);
    DbResult r =
        db.exec({QStringLiteral("update GY_WPHS00 set HSZT00 = '1' where HSDH00 = ? and HSZT00 = '2'"), {number}});
    work.commit();
    return r.numRowsAffected() == 1;
}

// Removes goods from a stored request at once, without a full save. If the request is missing or
// in another state, the function returns with the line still stored.
void DeleteRecoveryLine(DbSession& db, const QString& number, const QString& code)
{
    UnitOfWork work(db);
    // The request, held while the line goes: the supply room may be taking it on.
    DbResult head = db.exec({QStringLiteral("select HSZT00 from GY_WPHS00 where HSDH00 = ? for update"), {number}});
    if (!head.next())
        return;
    const QString state = head.value(0).toString().trimmed();
    if (state != QLatin1String("1") && state != QLatin1String("2"))
        return;
    // The line is found by goods code, so if the same goods stand on two lines of the request,
    // both are deleted.
    db.exec({QStringLiteral("delete from GY_WPHSMX where HSDH00 = ? and WPBH00 = ?"), {number, code}});
    work.commit();
}
