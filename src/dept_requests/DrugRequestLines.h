#pragma once
#include "core/Money.h"
#include "dept_requests/DrugRequestFamily.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <array>
#include <functional>
#include <vector>

class DbResult;

// ---- units and prices of a borrowing line ------------------------------------------------
// A drug comes in three units, each holding a number of the drug's base units: the stock
// unit (KCDW00, K2J000), the inpatient dispensing unit (ZYFYDW, Z2J000) and the
// outpatient one (MZFYDW, M2J000); the dictionary's prices are those of a stock unit.

// One unit of a line: name, base units it holds, retail and purchase price of one.
struct t_CFDWXX {
    QString Unit;
    QString Rate;
    Money Retail;
    Money Purchase;
};

// The three units of a line's drug, inpatient, stock, outpatient in this order, and the
// one the line uses. Empty (not Filled) for a line without a picked drug.
struct t_CKDWXX {
    std::array<t_CFDWXX, 3> Units;
    int Index = 0;
    bool Filled = false;
};

// What the drug lookup or the dictionary gives of a drug.
struct DrugUnits {
    QString KCDW00, ZYFYDW, MZFYDW;  // stock, inpatient, outpatient unit
    QString K2J000, Z2J000, M2J000;  // base units in each
    QString LSJ000, GJJ000;          // retail and purchase price of a stock unit
};

// ⌈Price × 100 ÷ Rate × UnitRate⌉ ÷ 100: a stock-unit price converted to another unit,
// rounded up to the cent. Exact (no floating point); 0 when Rate is not above 0.
Money UnitPriceRoundedUp(Money stockPrice, const QString& rate, const QString& unitRate);
// ⌈Price × 100⌉ ÷ Rate × UnitRate ÷ 100: the stock price rounded up to the cent, then
// converted without a second rounding (to the four decimals of a price column).
Money UnitPriceOfRoundedStock(Money stockPrice, const QString& rate, const QString& unitRate);
// ⌈Price × 100⌉ ÷ 100.
Money RoundUpToCent(Money price);

// The units of a drug as picked from the lookup (prices converted and rounded up), the
// inpatient unit in use.
t_CKDWXX UnitsOfPickedDrug(const DrugUnits& d);
// The units of a drug as the modify window re-reads it from the dictionary; the unit in
// use is the one named like the line's unit (inpatient, stock, outpatient), else Index.
t_CKDWXX UnitsOfDictionaryDrug(const DrugUnits& d, const QString& lineUnit, int index);
// The unit F12 switches to from the line's unit: the next of the other two (wrapping)
// whose name differs from the line's unit; -1 when both carry the same name.
int NextUnitIndex(const t_CKDWXX& units, const QString& lineUnit);

// ---- the lines of a document in the window -------------------------------------------
// The lines are held in the window until the save: each keeps its values, the id it was
// read with and whether it is new or changed; removed lines wait as deletions.
class RequestLinesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString Field;
        QString Title;
        bool ReadOnly = false;
    };
    enum State { Unchanged, Inserted, Modified };

    RequestLinesModel(const DrugRequestFamilyTraits& family, std::vector<Column> columns, QObject* parent = nullptr);

    const DrugRequestFamilyTraits& family() const { return m_family; }
    const std::vector<Column>& columns() const { return m_columns; }
    int columnOf(const QString& field) const;

    // Every line replaced by the rows read (the family's line columns).
    void load(DbResult rows);
    // Every line and every pending deletion dropped (the entry window starting again).
    void clearLines();
    int appendLine();
    // A new line is forgotten; a read one becomes a deletion at the save.
    void removeLine(int row);

    int lineCount() const { return int(m_lines.size()); }
    QVariant value(int row, const QString& field) const;
    QString text(int row, const QString& field) const;
    State state(int row) const;
    QVariant oldId(int row) const;
    // Sets a field as the program does; the line counts as changed.
    void setValue(int row, const QString& field, const QVariant& value);
    t_CKDWXX& units(int row);

    // What the user may type into the quantity column: false refuses the text (the
    // borrowing entry window takes only 1 to 999999).
    std::function<bool(const QString&)> QuantityAccepts;

    // The ids of read lines removed since the load.
    const std::vector<QVariant>& deletedIds() const { return m_deleted; }
    // The changes are stored: new and changed lines are now as read.
    void commitUpdates(const std::vector<QVariant>& newIds);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Line {
        QVariantMap values;  // by upper-case field
        QVariant id;         // as read; null for a new line
        State state = Inserted;
        t_CKDWXX units;
    };
    const DrugRequestFamilyTraits& m_family;
    std::vector<Column> m_columns;
    std::vector<Line> m_lines;
    std::vector<QVariant> m_deleted;
};
