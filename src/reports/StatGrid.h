#pragma once
#include "widgets/SourceValuesProxy.h"
#include "db/SqlStatement.h"
#include "core/Money.h"

#include <QIdentityProxyModel>
#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>
#include <initializer_list>

class DbSession;
class QCheckBox;
class QComboBox;
class QDate;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class TDBGridEh;
class GridQuery;

// What every statistics and query window of this folder shares: a statement with its bound
// values, a grid over a query that shows chosen columns under their titles with a footer,
// the branch-hospital condition, and the amounts as the statistics write them.

// One shown column of a statistics grid: the query's field, its title and its footer
// ("合计" text, the sum of the column, or the number of rows).
struct StatGridColumn {
    QString field;
    QString title;
    enum Footer { None, Text, Sum, Count } footer = None;
    QString footerText;
    bool shown = true;
};

// The rows of a query as a statistics grid shows them: every column of the query passes
// through (sorting and the column filter still see the query's fields); the listed ones
// carry their titles, and rows are painted in the two zebra colours when Zebra is on.
class StatColumnsModel : public QIdentityProxyModel, public SourceValuesProxy {
    Q_OBJECT
public:
    explicit StatColumnsModel(QObject* parent = nullptr);
    void setColumns(const QList<StatGridColumn>& columns);
    QList<StatGridColumn>& columns() { return m_columns; }
    // The column of a field (any case) in the query; -1 when absent.
    int columnOf(const QString& field) const;
    // The listed column of a field; null when the grid does not list it.
    StatGridColumn* column(const QString& field);
    bool Zebra = false;
    // The text a cell shows in place of its value (a code as words); invalid: the value. The
    // row is the row of the query's rows, however the grid sorts them.
    std::function<QVariant(int row, const QString& field, const QVariant& value)> Display;
    // The colour of a row's text (a row of the query's rows); invalid for the grid's own.
    std::function<QColor(int row)> RowTextColour;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<StatGridColumn> m_columns;
};

// A read-only statistics grid named for the tests, rows selected whole.
TDBGridEh* NewStatGrid(QWidget* parent, const char* name);
// A column model over the query's rows, given to the grid; zebra rows when asked.
StatColumnsModel* NewStatModel(QObject* owner, TDBGridEh* grid, GridQuery& query, const QList<StatGridColumn>& columns,
                               bool zebra = false);
// Lays the grid out after each opening of its query: the listed columns that are shown,
// in their order, with their footers; every other column hidden.
void LayStatGrid(TDBGridEh* grid, StatColumnsModel* model);
// Opens the query with the statement and lays its grid out.
void OpenStatQuery(GridQuery& query, const SqlStatement& st, TDBGridEh* grid, StatColumnsModel* model);
// The same, reading through the session given.
void OpenStatQuery(DbSession& db, GridQuery& query, const SqlStatement& st, TDBGridEh* grid, StatColumnsModel* model);

// The branch-hospital condition on a department column: empty unless the hospital filter
// is on and a hospital other than "全部" (code "0") is chosen.
SqlStatement HospitalCondition(bool filterOn, const QString& hospitalId, const QString& column);
// Fills a branch-hospital box: "全部" (code "0"), then every hospital's short name.
void FillHospitalBox(QComboBox* box);
void FillHospitalBox(DbSession& db, QComboBox* box);

// An amount as the statistics show it: truncated toward zero to the fen, in its shortest
// decimal form (12.345 as "12.34", 12.5 as "12.5", 12 as "12").
QString StatAmountText(Money amount);
// A share in per cent (part ÷ whole × 100) in the same form; empty when whole is 0.
QString StatPercentText(Money part, Money whole);
// An amount divided by a count, in the same form; empty when the count is below 1.
QString StatPerCountText(Money amount, qint64 count);

// The pieces the statistics windows are built of, named for the tests.
StatGridColumn StatCol(const char* field, const char* title, StatGridColumn::Footer footer = StatGridColumn::None,
                       const char* footerText = "");
QCheckBox* StatCheck(QWidget* parent, const char* name, const char* caption, bool checked);
QRadioButton* StatRadio(QWidget* parent, const char* name, const char* caption, bool checked);
QPushButton* StatButton(QWidget* parent, const char* name, const char* caption);
// A field's value on a row of a grid, through the models between the grid and its rows.
QVariant StatRowValue(const QTableView* grid, int row, const QString& field);
// The grid's current row, or -1.
int StatCurrentRow(const QTableView* grid);
// A typed onset date ("YYYY-MM-DD"), valid only when whole.
QDate StatOnsetDate(const QLineEdit* edit);
// The date line of a print: the first day in Chinese, then "至" and the last when they differ.
QString StatDateLine(const QDate& from, const QDate& to);
// The sessions a statistics window is handed by its factory: the working session, where
// it writes (flags, work rows in a unit of their own), and the report session (a hot
// standby where the hospital has one).
struct StatSessions {
    DbSession& work;
    DbSession& report;
    // Where to read now: the report session, or the working session while it holds open
    // work, whose rows (a run's work rows) only that work can see.
    DbSession& read() const;
};
// The data module's sessions; "数据库没有连接" when there is none.
StatSessions ReportsSessions();
// The working session of ReportsSessions().
DbSession& StatSession();
// Where a statistics window reads: the report session (a hot standby where the hospital
// has one), or the working session while it holds open work, whose rows (a run's work
// rows) only that work can see.
DbSession& StatReadSession();
// The statistics' work tables as a run found them, once the run's unit has ended: a run
// writes its rows into a work table (BM_YYSFTJ, BM_GHKSTJ_KSDY00, BM_XMPJS0) and undoes
// them with the rollback that ends its unit, and the rows undone stay in the table, dead,
// until the server's autovacuum comes (a minute at the soonest). The whole hospital's
// average cost leaves 1,600 of them a run: every later run of any statistic then wrote
// behind them, read an index grown with them, and was planned from a table that looked
// empty but was not. The tables named are vacuumed at once (a few milliseconds for one
// run's rows), so each run starts from a table that holds nothing, as the planner
// believes. Never waits: a table another workstation is vacuuming is left to it, and the
// table's pages are kept (giving them back would wait for every unit that writes in it).
// Nothing when the session holds open work (its rows are still wanted) or is not open; a
// failure is not the user's (the figures are shown; autovacuum clears the rows later).
void ClearStatWorkRows(DbSession& db, std::initializer_list<const char*> tables);
// The epidemic report flag of a visit as the visit lists show it: "1" "报告", "0" "未报";
// an unsettled "2" as it is.
QString ReportFlagText(const QVariant& code);
// Title clicks sort a grid's rows by its query's view: a click marks its column ascending,
// then descending; with Ctrl the other marks stay. The rows are sorted on the client as
// the marks say; nothing happens while the query is closed.
void SortStatGridByTitles(QTableView* grid, GridQuery& query);
