#pragma once
#include "db/DbResult.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QString>
#include <vector>

class DbSession;

// A department's requisition of goods from the supply room (GY_KSWPLY / GY_WPLYMX). The
// department writes it in state 1 (applied); the supply room returns it (2) or issues it
// (3); the department may ask again for a returned one and ask to write an issued one
// off (4). Only the writer changes or deletes it, and only while it is 1 or 2.

// Today by the server's clock, "YYYYMMDD": the day a new request is dated and the lists open on.
QString SupplyToday(DbSession& db);
// The supply departments (VW_GY_GYXGKS) a requisition goes to and a recovery is taken
// back by: number, name, by number.
DbResult ReadSupplyDepartments(DbSession& db);
// GY_WPLYLB "0": a department may ask the supply room for packs only; the goods lookups of
// both entries narrow to them.
bool SupplyPacksOnly(DbSession& db);

// The department's requisitions of a date range (either order), whoever wrote them.
DbResult LoadSupplyRequisitions(DbSession& db, int deptNo, const QDate& from, const QDate& to);
DbResult LoadSupplyLines(DbSession& db, const QString& number);

// A requisition as the entry holds it.
struct SupplyLine {
    QString Id;  // empty for a line not saved yet
    QString Code, Name, Nature, Size, Unit;
    QString Quantity;  // as typed
    double Price = 0;
};
// The amount of a line: quantity × price, empty when the quantity is not a number or the
// product is 0.
QString SupplyLineAmount(const SupplyLine& line);

// The lines an entry edits: name, nature, size (规格), unit, quantity, price, amount.
class SupplyLinesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Name, Nature, Size, Unit, Quantity, Price, Amount, ColumnCount };
    explicit SupplyLinesModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void load(DbResult rows);
    int append(const SupplyLine& line);
    void remove(int row);
    void setLine(int row, const SupplyLine& line);
    const SupplyLine& line(int row) const { return m_lines[size_t(row)]; }
    const std::vector<SupplyLine>& lines() const { return m_lines; }
    bool hasCode(const QString& code) const;
    // Lines without a name, without a quantity or with the quantity "0" are dropped;
    // false when none is left.
    bool dropUnusable();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<SupplyLine> m_lines;
};

// The department's standing list of goods.
std::vector<SupplyLine> StandingSupplyList(DbSession& db, int deptNo);

struct SupplySave {
    QString Number;  // empty for a new requisition
    int DeptNo = 0;
    int RequesterNo = 0;
    int WriterNo = 0;
    QString Date;  // "YYYYMMDD", the day the entry opened
    QString IssuingDept;
};
// Writes the requisition and its lines in one unit of work; a new one takes a number
// first (kept in Number even when the save fails). An existing one must still be the
// writer's and 1 or 2. Empty on success, else the text to show: the refusal, or
// "物品唯一，不能重复！" when goods came twice.
QString SaveSupplyRequisition(DbSession& db, SupplySave& save, const std::vector<SupplyLine>& lines);

enum class SupplyRefusal { None, Missing, NotWriter, Issued };
// Deletes the writer's requisition in state 1 or 2, lines and header, in one unit of work.
SupplyRefusal DeleteSupplyRequisition(DbSession& db, const QString& number, int writerNo);
// Moves a requisition from one state to the next ("2" to "1" asking again, "3" to "4"
// asking for a write-off) when it is still in the first; false when it has moved on.
bool MoveSupplyRequisition(DbSession& db, const QString& number, const QString& from, const QString& to);
// Deletes one saved line at once, only while its requisition is still 1 or 2; false when
// the supply room has issued it meanwhile (nothing deleted).
bool DeleteSupplyLine(DbSession& db, const QString& id);
