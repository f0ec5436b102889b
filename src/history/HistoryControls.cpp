/*
 * Shows the rows of a query in a grid with chosen columns, titles, pick lists, check boxes and row
 * colours, and supplies a date picker with a tick. The column model sits as a proxy over the rows
 * and matches settings to query columns by field name, which it reads from the horizontal header
 * under Qt::UserRole. Opening a list runs in a fixed order: the query opens, the columns are laid
 * out from the fields it now has, then the cursor is placed. The free functions read the grid
 * through its model under Qt::EditRole, so they get stored values rather than the texts on
 * display.
 */
#include "history/HistoryControls.h"
#include "db/SqlRoutines.h"

#include "core/DateFormats.h"
#include "widgets/DataGrids.h"
#include "widgets/GridRoutines.h"
#include "db/SqlStatement.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableView>

HistoryColumnsModel::HistoryColumnsModel(QObject* parent) : QIdentityProxyModel(parent)
{
    // A painted cell asks for its column's settings once a role; they change only with the
    // columns themselves.
    const auto forget = [this] { m_known.clear(); };
    // The model's own resets arrive here too, so setColumns clears the cache through this
    // connection.
    connect(this, &QAbstractItemModel::modelReset, this, forget);
    connect(this, &QAbstractItemModel::layoutChanged, this, forget);
    connect(this, &QAbstractItemModel::columnsInserted, this, forget);
    connect(this, &QAbstractItemModel::columnsRemoved, this, forget);
    connect(this, &QAbstractItemModel::columnsMoved, this, forget);
    connect(this, &QAbstractItemModel::headerDataChanged, this, forget);
}

void HistoryColumnsModel::setColumns(const QList<HistoryGridColumn>& columns)
{
    // The cached numbers index m_columns, so the list may change only inside a reset; pointers
    // taken from columnFor earlier are invalid afterwards.
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

QString HistoryColumnsModel::fieldOf(int column) const
{
    const QAbstractItemModel* source = sourceModel();
    if (!source)
        return {};
    return source->headerData(column, Qt::Horizontal, Qt::UserRole).toString();
}

int HistoryColumnsModel::columnOf(const QString& field) const
{
    for (int c = 0; c < columnCount(); ++c)
        if (fieldOf(c).compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// The settings of a column, or null when it has none. The answer is cached, a miss included, so
// each column is searched once. With an empty cache, asking for column 5 grows it to six entries:
// 0 to 4 stay Unknown (-2) and entry 5 gets its index in m_columns, or -1. When two settings name
// the same field, the first one wins.
const HistoryGridColumn* HistoryColumnsModel::columnFor(int column) const
{
    if (column < 0)
        return nullptr;
    if (column >= m_known.size())
        m_known.resize(column + 1, Unknown);
    int& at = m_known[column];
    if (at == Unknown) {
        at = -1;
        const QString field = fieldOf(column);
        for (qsizetype i = 0; !field.isEmpty() && i < m_columns.size(); ++i)
            if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0) {
                at = int(i);
                break;
            }
    }
    return at < 0 ? nullptr : &m_columns[at];
}

QVariant HistoryColumnsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::ForegroundRole) {
        // The colour is asked by source row; an invalid colour leaves the text to the grid's own.
        if (RowColour) {
            const QColor c = RowColour(mapToSource(index).row());
            if (c.isValid())
                return c;
        }
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::CheckStateRole)
        return QIdentityProxyModel::data(index, role);
    const HistoryGridColumn* col = columnFor(index.column());
    // The stored value is read whatever role was asked, because both the tick and the pick list
    // work on the stored code.
    const QVariant raw = QIdentityProxyModel::data(index, Qt::EditRole);
    if (col && col->check) {
        // Spaces around the value do not matter: " 1 " is ticked when checkedValue is "1". A value
        // that differs from checkedValue shows unticked, not only uncheckedValue.
        if (role == Qt::CheckStateRole)
            return raw.toString().trimmed() == col->checkedValue ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::DisplayRole)
            return QString();
    }
    if (role == Qt::DisplayRole) {
        const QString text = raw.isNull() ? QString() : raw.toString().trimmed();
        // The pick list also gets NULL, as an empty string, so it must accept one.
        if (col && col->pick)
            return col->pick(text);
        return text;
    }
    return QIdentityProxyModel::data(index, role);
}

// Accepts nothing but a tick on an editable check column; other edits return false and leave the
// rows alone. An invalid index has column -1, for which columnFor gives null.
bool HistoryColumnsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const HistoryGridColumn* col = columnFor(index.column());
    if (!col || !col->check || !col->editable || role != Qt::CheckStateRole)
        return false;
    const bool on = value.toInt() == Qt::Checked;
    // The tick is stored as the column's own code under Qt::EditRole, the role data() reads it
    // back with.
    const bool done = QIdentityProxyModel::setData(index, on ? col->checkedValue : col->uncheckedValue, Qt::EditRole);
    if (done)
        emit dataChanged(index, index, {Qt::CheckStateRole, Qt::DisplayRole});
    return done;
}

Qt::ItemFlags HistoryColumnsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The flags are built afresh instead of taken from the rows, so no cell opens an editor. The
    // tick condition must stay the same as in setData.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const HistoryGridColumn* col = columnFor(index.column());
    if (col && col->check && col->editable)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant HistoryColumnsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only the displayed title is replaced. Qt::UserRole has to pass through unchanged, since the
    // field lookups depend on it.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        if (const HistoryGridColumn* col = columnFor(section))
            return col->title;
    }
    return QIdentityProxyModel::headerData(section, orientation, role);
}

void LayGridColumns(QTableView* grid, const HistoryColumnsModel* model)
{
    if (!grid || !model)
        return;
    QHeaderView* h = grid->horizontalHeader();
    const int count = model->columnCount();
    for (int c = 0; c < count; ++c)
        grid->setColumnHidden(c, true);
    // Places before `visual` are already settled. For query fields A, B, C, D and chosen columns
    // C, A: C moves from place 2 to 0, which pushes A to place 1, where it is wanted, so A needs
    // no move. A chosen field the query lacks is skipped and takes no place.
    int visual = 0;
    for (const HistoryGridColumn& col : model->columns()) {
        const int c = model->columnOf(col.field);
        if (c < 0)
            continue;
        grid->setColumnHidden(c, false);
        const int from = h->visualIndex(c);
        if (from != visual)
            h->moveSection(from, visual);
        ++visual;
    }
    // Must come before the resize, as it limits how many rows are measured.
    grid->horizontalHeader()->setResizeContentsPrecision(100);  // the rows in view and a hundred more
    grid->resizeColumnsToContents();
}

namespace {

// The field's column of a model, through its horizontal header (every model of the rows
// gives the field name under Qt::UserRole, proxies pass it on).
int historyFieldColumn(const QAbstractItemModel* m, const QString& field)
{
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal, Qt::UserRole).toString().compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

}  // namespace

// The row counts in the grid's own model, so under a sorting proxy it is the row as displayed.
QVariant GridRowValue(const QTableView* grid, int row, const QString& field)
{
    const QAbstractItemModel* m = grid ? grid->model() : nullptr;
    if (!m || row < 0 || row >= m->rowCount())
        return {};
    const int c = historyFieldColumn(m, field);
    if (c < 0)
        return {};
    return m->data(m->index(row, c), Qt::EditRole);
}

int GridCurrentRow(const QTableView* grid)
{
    if (!grid || !grid->model())
        return -1;
    const QModelIndex i = grid->currentIndex();
    return i.isValid() ? i.row() : -1;
}

HistoryColumnsModel* HistoryListModel(QTableView* grid, QAbstractItemModel* rows,
                                      const QList<HistoryGridColumn>& columns, QObject* parent)
{
    // The grid does not own its model: a second call for the same grid leaves the earlier one
    // alive until its parent goes.
    auto* m = new HistoryColumnsModel(parent);
    m->setSourceModel(rows);
    m->setColumns(columns);
    grid->setModel(m);
    return m;
}

QString CurrentRowText(const GridQuery& query, const QTableView* grid, const char* field)
{
    const int row = GridCurrentRow(grid);
    if (!query.Active() || row < 0)
        return {};
    return CellText(GridRowValue(grid, row, QLatin1String(field)));
}

void OpenGridList(GridQuery& query, const SqlStatement& statement, DbSession& session, QTableView* grid,
                  const HistoryColumnsModel* columns, const std::function<void()>& laidOut)
{
    query.SQL = statement.sql;
    query.Params = statement.values;
    // If this throws, the columns and the cursor stay untouched.
    query.Open(session);
    LayGridColumns(grid, columns);
    // Runs before the cursor moves, so a handler of the current row finds the layout finished.
    if (laidOut)
        laidOut();
    if (!query.IsEmpty())
        SetGridCurrentRow(grid, 0);
}

void SetGridCurrentRow(QTableView* grid, int row)
{
    QAbstractItemModel* m = grid ? grid->model() : nullptr;
    if (!m || row < 0 || row >= m->rowCount())
        return;
    // Keeps the cursor's column while it is shown. Otherwise the header is walked in visual order,
    // since the leftmost column need not be column 0: with C, A shown from A, B, C, D,
    // logicalIndex(0) is 2. Column 0 remains when all are hidden.
    int column = grid->currentIndex().isValid() ? grid->currentIndex().column() : -1;
    if (column < 0 || grid->isColumnHidden(column)) {
        const QHeaderView* h = grid->horizontalHeader();
        column = 0;
        for (int v = 0; v < h->count(); ++v) {
            const int c = h->logicalIndex(v);
            if (!grid->isColumnHidden(c)) {
                column = c;
                break;
            }
        }
    }
    grid->setCurrentIndex(m->index(row, column));
}

int GridRowCount(const QTableView* grid)
{
    return grid && grid->model() ? grid->model()->rowCount() : 0;
}

CheckedDatePicker::CheckedDatePicker(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    ui.Tick = new QCheckBox(this);
    ui.Tick->setObjectName(QStringLiteral("Tick"));
    ui.Edit = new QDateEdit(this);
    ui.Edit->setObjectName(QStringLiteral("Edit"));
    ui.Edit->setCalendarPopup(true);
    ui.Edit->setDisplayFormat(ShortDateFormat);
    ui.Edit->setDate(ServerNow().date());
    row->addWidget(ui.Tick);
    row->addWidget(ui.Edit, 1);
    setFocusProxy(ui.Edit);
    // The edit is switched before tickChanged goes out, so listeners see the picker in its new
    // state.
    connect(ui.Tick, &QCheckBox::toggled, this, [this](bool on) {
        ui.Edit->setEnabled(on);
        emit tickChanged(on);
    });
    ui.Edit->installEventFilter(this);
    ui.Tick->installEventFilter(this);
}

bool CheckedDatePicker::checked() const
{
    return ui.Tick->isChecked();
}

void CheckedDatePicker::setChecked(bool on)
{
    ui.Tick->setChecked(on);
    // toggled fires only on a change, so setChecked(false) on a picker not yet ticked would
    // otherwise leave the edit enabled.
    ui.Edit->setEnabled(on);
}

QDate CheckedDatePicker::date() const
{
    return ui.Edit->date();
}

void CheckedDatePicker::setDate(const QDate& d)
{
    // QDateEdit keeps its date within the limits, so set new limits before a date that lies
    // outside the old ones.
    ui.Edit->setDate(d);
}

void CheckedDatePicker::setMinDate(const QDate& d)
{
    // A minimum later than the maximum raises the maximum with it, and a date below the new
    // minimum moves up to it.
    ui.Edit->setMinimumDate(d);
}

void CheckedDatePicker::setMaxDate(const QDate& d)
{
    ui.Edit->setMaximumDate(d);
}

QDate CheckedDatePicker::minDate() const
{
    return ui.Edit->minimumDate();
}

QDate CheckedDatePicker::maxDate() const
{
    return ui.Edit->maximumDate();
}

void CheckedDatePicker::clearLimits()
{
    // QDateEdit falls back to its built-in range, so minDate() and maxDate() still return valid
    // dates.
    ui.Edit->clearMinimumDate();
    ui.Edit->clearMaximumDate();
}

bool CheckedDatePicker::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && (watched == ui.Edit || watched == ui.Tick)) {
        // Leaving the picker, not moving between its own parts.
        QWidget* next = QApplication::focusWidget();
        // Qt has already set the new focus widget when FocusOut arrives. A null one, as when the
        // application loses the focus, counts as leaving; a child of the edit, such as its line
        // edit, does not.
        if (next != ui.Edit && next != ui.Tick && !(next && ui.Edit->isAncestorOf(next)))
            emit left();
    }
    return QWidget::eventFilter(watched, event);
}

HistoryGridColumn HistoryColumn(const char* field, const char* title, std::function<QString(const QString&)> pick)
{
    HistoryGridColumn c;
    c.field = QLatin1String(field);
    c.title = QString::fromUtf8(title);
    c.pick = std::move(pick);
    return c;
}

QString CellText(const QVariant& v)
{
    return v.isNull() || !v.isValid() ? QString() : v.toString().trimmed();
}

TDBGridEh* HistoryGrid(QWidget* parent, const char* name)
{
    auto* g = new TDBGridEh(parent);
    g->setObjectName(QLatin1String(name));
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    // Qt toggles a check box without opening an editor, so this does not stop the ticks that
    // setData accepts.
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->setDefaultSectionSize(22);
    return g;
}
