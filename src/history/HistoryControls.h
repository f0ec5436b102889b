#pragma once
#include <QColor>
#include <QDate>
#include <QIdentityProxyModel>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class DbSession;
class QCheckBox;
class QVariant;
class GridQuery;
struct SqlStatement;
class TDBGridEh;
class QDateEdit;
class QTableView;

// The small controls of the history windows: the grids' columns over the rows of a
// query, and the date picker with its tick.

// One column a grid shows: the query's field (any case), its title, and how its value is
// shown: as the trimmed text, through a pick list, or as a check box.
struct HistoryGridColumn {
    QString field;
    QString title;
    // The pick list: the text shown for a stored code; empty to show the text itself.
    std::function<QString(const QString&)> pick;
    bool check = false;
    QString checkedValue = QStringLiteral("1");
    QString uncheckedValue = QStringLiteral("0");
    bool editable = false;  // a check box the user may tick (the export window's selection)
};

// A column by its field and title (and its pick list).
HistoryGridColumn HistoryColumn(const char* field, const char* title, std::function<QString(const QString&)> pick = {});
// A stored value as the lists show it: trimmed, empty for NULL.
QString CellText(const QVariant& v);

// The rows of a query as a grid shows them: the titles of the chosen columns, pick lists,
// check boxes and a colour per row. It passes every column through, so a grid column is
// still the query's column (sorting and filters rely on it); LayGridColumns hides the
// columns the grid does not show and orders the others.
class HistoryColumnsModel : public QIdentityProxyModel {
    Q_OBJECT
public:
    explicit HistoryColumnsModel(QObject* parent = nullptr);

    void setColumns(const QList<HistoryGridColumn>& columns);
    const QList<HistoryGridColumn>& columns() const { return m_columns; }
    // The colour of a row's text (source row); invalid for the grid's own.
    std::function<QColor(int row)> RowColour;

    // The field of a column as the query names it.
    QString fieldOf(int column) const;
    // The column of a field (any case); -1 when the query has none.
    int columnOf(const QString& field) const;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const HistoryGridColumn* columnFor(int column) const;
    QList<HistoryGridColumn> m_columns;
    // Per column of the rows, the index of its settings in m_columns (-1 none), found when
    // first asked for and forgotten when the columns or the rows' fields change.
    static constexpr int Unknown = -2;
    mutable QList<int> m_known;
};

// A grid's columns over the rows of a query: the model (owned by parent) set on the grid.
HistoryColumnsModel* HistoryListModel(QTableView* grid, QAbstractItemModel* rows,
                                      const QList<HistoryGridColumn>& columns, QObject* parent);

// Shows the model's chosen columns in their order and hides every other; the widths follow
// the titles and texts. Run after each opening of the query (its columns may change).
void LayGridColumns(QTableView* grid, const HistoryColumnsModel* model);
// A field's stored value on a row of the grid's rows, through any model between; invalid
// when the row or field does not exist.
QVariant GridRowValue(const QTableView* grid, int row, const QString& field);
// The grid's current row, or -1.
int GridCurrentRow(const QTableView* grid);
// Puts the grid's cursor on a row (its first shown column when the cursor has none).
void SetGridCurrentRow(QTableView* grid, int row);
int GridRowCount(const QTableView* grid);
// A field of the grid's current row as the lists show it; empty while the query is closed
// or no row is current.
QString CurrentRowText(const GridQuery& query, const QTableView* grid, const char* field);

// Holds a window's current-row display while a list opens or closes: the window's handler
// of the grid's current row does nothing while the count is above zero. The hold ends with
// the scope, also when the opening throws.
class RowDisplayHold {
public:
    explicit RowDisplayHold(int& count) : m_count(count) { ++m_count; }
    ~RowDisplayHold() { --m_count; }
    RowDisplayHold(const RowDisplayHold&) = delete;
    RowDisplayHold& operator=(const RowDisplayHold&) = delete;

private:
    int& m_count;
};

// Opens the query with the statement on the session, shows the model's columns on the
// grid (then runs laidOut, for footers that need the columns) and puts the cursor on the
// first row when there is one. A query that fails to open keeps what it held.
void OpenGridList(GridQuery& query, const SqlStatement& statement, DbSession& session, QTableView* grid,
                  const HistoryColumnsModel* columns, const std::function<void()>& laidOut = {});
// A read-only grid of the history windows under its objectName: one whole row selected at a
// time, rows 22 pixels high.
TDBGridEh* HistoryGrid(QWidget* parent, const char* name);

// A date picker with a tick: only a ticked picker's
// date is a condition. The limits are the earliest and latest date that can be chosen.
class CheckedDatePicker : public QWidget {
    Q_OBJECT
public:
    explicit CheckedDatePicker(QWidget* parent = nullptr);

    bool checked() const;
    void setChecked(bool on);
    QDate date() const;
    void setDate(const QDate& d);
    void setMinDate(const QDate& d);
    void setMaxDate(const QDate& d);
    QDate minDate() const;
    QDate maxDate() const;
    // No limits at all.
    void clearLimits();

signals:
    // The tick changed (by the user or by code).
    void tickChanged(bool on);
    // The focus left the picker.
    void left();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The widgets, each under its objectName.
    struct Ui {
        QCheckBox* Tick = nullptr;
        QDateEdit* Edit = nullptr;
    };
    Ui ui;
};
