/*
 * Reads query rows into a model, sorts them on the client, and gives grids and list boxes their
 * filling, column lookup and cursor movement. GridQuery::Open puts the rows in a GridQueryModel,
 * which lays unsaved cell values over them, and a GridSortProxy stands between that model and the
 * grid. Title markers are kept on the grid itself; SortQueryByGridTitles turns them into sort
 * keys, which lessThan then applies. SQL and Params have to be set before Open, and markers before
 * the sort that should use them.
 */
#include "widgets/GridRoutines.h"
#include "widgets/DbResultModel.h"

#include "widgets/InputControls.h"
#include "widgets/InputEditBDE.h"
#include "common/TextColumns.h"
#include "widgets/CardInputControls.h"
#include "db/DataModule.h"
#include "db/DbSession.h"

#include <QAbstractButton>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QTableWidget>

namespace {

// Names the dynamic property on the grid that holds its markers, indexed by logical column, so
// they last as long as the grid does.
const char* const kMarkers = "gridTitleMarkers";

// Without a session of its own a caller gets the data module's, or null when there is no data
// module either, so the result has to be checked.
DbSession* sessionOr(DbSession* s)
{
    if (s)
        return s;
    return frmDB ? &frmDB->DBHis : nullptr;
}

// Selects two columns and returns them as (name, code) texts in the order the rows arrive.
QList<QPair<QString, QString>> readPairs(DbSession* s, const SqlIdentifier& table, const QString& where,
                                         const SqlIdentifier& nameField, const SqlIdentifier& codeField,
                                         const QVariantList& values)
{
    QList<QPair<QString, QString>> rows;
    // A condition with a semicolon anywhere, even inside a quoted literal, is not run and gives
    // the same empty list as a table without rows.
    if (!s || where.contains(u';'))
        return rows;
    QString sql =
        QStringLiteral("select ") + nameField + QStringLiteral(",") + codeField + QStringLiteral(" from ") + table;
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where;
    DbResult q = s->exec({sql, values});
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString()});
    return rows;
}

// Keeps the items and Values in step: entry i of one belongs to entry i of the other, so an item
// added here must have its code appended too.
void fillBox(TExpandComboBox* box, const SqlIdentifier& table, const QString& where, const SqlIdentifier& nameField,
             const SqlIdentifier& codeField, int itemIndex, bool addFirst, const QString& firstText,
             const QVariantList& values, DbSession* session)
{
    if (!box || table.isEmpty() || nameField.isEmpty() || codeField.isEmpty())
        return;
    box->clearEditText();
    box->clear();
    box->Values.clear();
    const auto rows = readPairs(sessionOr(session), table, where, nameField, codeField, values);
    if (addFirst) {
        box->addItem(firstText);
        // The extra entry shifts the rows by one: itemIndex 0 then means firstText and 1 the first
        // row read.
        box->Values << QString();
    }
    for (const auto& r : rows) {
        box->addItem(r.first);
        box->Values << r.second;
    }
    // Any negative itemIndex becomes -1, which leaves nothing selected.
    box->setCurrentIndex(itemIndex >= 0 ? itemIndex : -1);
}

QAbstractItemModel* modelOf(const QTableView* grid)
{
    return grid ? grid->model() : nullptr;
}

// Visible columns in the order the grid shows them.
QList<int> visibleColumns(const QTableView* grid)
{
    QList<int> cols;
    const QHeaderView* h = grid->horizontalHeader();
    // Walks visual positions and turns them into logical columns, so a dragged column is listed
    // where it now stands.
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (!grid->isColumnHidden(c))
            cols << c;
    }
    return cols;
}

}  // namespace

// ---------------------------------------------------------------- GridQuery

namespace {

// The rows of a query grid with the edit state of the old data sets: a value set on a
// cell (the lookup edit blanking the cell it covers) is kept until the query is read
// again; nothing is written to the database.
class GridQueryModel : public DbResultModel {
public:
    // A value set on a cell hides the one read, for display and editing alike; other roles go
    // straight to the base class.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if ((role == Qt::DisplayRole || role == Qt::EditRole) && index.isValid()) {
            const auto it = m_edits.constFind({index.row(), index.column()});
            if (it != m_edits.constEnd())
                return *it;
        }
        return DbResultModel::data(index, role);
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        // An index of the sorted view is refused here. Writing through the view works because the
        // proxy maps the index to this model first.
        if (!index.isValid() || index.model() != this || (role != Qt::EditRole && role != Qt::DisplayRole))
            return false;
        m_edits.insert({index.row(), index.column()}, value);
        emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
        return true;
    }
    void forgetEdits() { m_edits.clear(); }
    // Turns false once a cell has been set, even if the value equals the one read.
    bool holdsResultValues() const override { return m_edits.isEmpty(); }

private:
    // Keyed by row and column of this model, not by record, so the entries lose their meaning when
    // the rows are replaced; Open and Close clear them for that reason.
    QHash<QPair<int, int>, QVariant> m_edits;
};

}  // namespace

// The model is the view's parent, so it must be built first; the declaration order of the members
// in the class ensures this, not the order written here.
GridQuery::GridQuery(DbSession* session)
    : m_session(session), m_model(new GridQueryModel), m_view(new GridSortProxy(m_model))
{
    m_view->setSourceModel(m_model);
}

GridQuery::~GridQuery()
{
    delete m_model;
}  // the view goes with it

void GridQuery::Open()
{
    // The fallback session is looked up at each opening and not stored, so a query built before
    // the data module exists can still open later.
    DbSession* s = sessionOr(m_session);
    if (!s)
        throw DbError(QStringLiteral("数据库没有连接"), {}, SQL);
    // If exec throws, the previous rows, their edits and the active flag are still as they were.
    m_model->setResult(s->exec({SQL, Params}));
    static_cast<GridQueryModel*>(m_model)->forgetEdits();
    m_active = true;
}

// Only the address is kept, so the session has to outlive the query's later openings.
void GridQuery::Open(DbSession& session)
{
    m_session = &session;
    Open();
}

// SQL, Params, the session and the view's sort keys survive, so a later Open can run the same
// query again.
void GridQuery::Close()
{
    m_model->clear();
    static_cast<GridQueryModel*>(m_model)->forgetEdits();
    m_active = false;
}

bool GridQuery::IsEmpty() const
{
    return m_model->rowCount() == 0;
}

// ---------------------------------------------------------------- markers, names

void SetGridTitleMarker(QTableView* grid, int column, TGridTitleMarker marker)
{
    QVariantList l = grid->property(kMarkers).toList();
    // Pads with gmNone up to the column: marking column 3 as smUpEh on an unmarked grid stores 0,
    // 0, 0, 2. The column must not be negative.
    while (l.size() <= column)
        l << int(gmNone);
    l[column] = int(marker);
    // The list read above is a copy, so it has to be written back.
    grid->setProperty(kMarkers, l);
}

TGridTitleMarker GridTitleMarker(const QTableView* grid, int column)
{
    // A column beyond the stored list reads as gmNone, so an unmarked grid needs no set-up.
    return TGridTitleMarker(grid->property(kMarkers).toList().value(column, int(gmNone)).toInt());
}

QString ModelFieldName(const QAbstractItemModel* model, int column)
{
    // Through the sort and filter models a grid shows, down to the model of the rows.
    const QAbstractItemModel* m = model;
    // Follows the column down through the proxies, while column stays unchanged for the header
    // fallback, which asks the model the caller passed.
    int c = column;
    while (auto* proxy = qobject_cast<const QAbstractProxyModel*>(m)) {
        if (!proxy->sourceModel())
            break;
        // With every row filtered out there is nothing to map: the sort and filter models
        // keep the columns of their source.
        const QModelIndex top = proxy->index(0, c);
        if (top.isValid())
            c = proxy->mapToSource(top).column();
        m = proxy->sourceModel();
    }
    if (auto* q = qobject_cast<const DbResultModel*>(m)) {
        const QString n = q->fieldName(c);
        if (!n.isEmpty())
            return n;
    }
    return model ? model->headerData(column, Qt::Horizontal, Qt::UserRole).toString() : QString();
}

QModelIndex GridSourceIndex(QModelIndex index)
{
    // An invalid index has no model, which ends the loop, so a cell that cannot be mapped comes
    // back invalid.
    while (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(index.model()))
        index = proxy->mapToSource(index);
    return index;
}

QString GridFieldName(const QTableView* grid, int column)
{
    return ModelFieldName(modelOf(grid), column);
}

// ---------------------------------------------------------------- fillers

void FillExpandComboBox(TExpandComboBox* box, const SqlIdentifier& table, const QString& where,
                        const SqlIdentifier& nameField, const SqlIdentifier& codeField, int itemIndex, bool addBlank,
                        const QVariantList& whereValues, DbSession* session)
{
    fillBox(box, table, where, nameField, codeField, itemIndex, addBlank, QString(), whereValues, session);
}

void FillExpandComboBoxEx(TExpandComboBox* box, const SqlIdentifier& table, const QString& where,
                          const SqlIdentifier& nameField, const SqlIdentifier& codeField, int itemIndex, bool addFirst,
                          const QString& firstText, const QVariantList& whereValues, DbSession* session)
{
    fillBox(box, table, where, nameField, codeField, itemIndex, addFirst, firstText, whereValues, session);
}

void FillCheckListEdit(QListWidget* list, const SqlIdentifier& table, const QString& where, bool checked,
                       const SqlIdentifier& nameField, const SqlIdentifier& codeField, const QVariantList& whereValues,
                       DbSession* session)
{
    if (!list || table.isEmpty() || nameField.isEmpty() || codeField.isEmpty())
        return;
    list->clear();
    const auto rows = readPairs(sessionOr(session), table, where, nameField, codeField, whereValues);
    for (const auto& r : rows) {
        // Passing the list as parent appends the item and gives the list ownership, so no addItem
        // call follows.
        auto* it = new QListWidgetItem(r.first, list);
        it->setData(Qt::UserRole, r.second);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}

// Only 1 selects the second entry; 0, 2 or a negative value selects the first.
void SetComboFlag(int value, QComboBox* box)
{
    if (box)
        box->setCurrentIndex(value == 1 ? 1 : 0);
}

void SetupCardInput(QAbstractButton* cardButton, QLineEdit* cardEdit, bool hasPatientICCardTypes, int magCardMode)
{
    const QColor menuColour = QApplication::palette().color(QPalette::Window);
    SetCardInputControls(cardButton, cardEdit, menuColour, hasPatientICCardTypes, magCardMode);
    // isHidden reports the button's own state rather than whether its window is on screen, so the
    // test also works before the window is shown. Each call with a hidden button widens the edit
    // again.
    if (cardButton && cardEdit && cardButton->isHidden())
        cardEdit->resize(cardEdit->width() + 52, cardEdit->height());
    if (cardEdit && cardEdit->isEnabled())
        cardEdit->setFocus(Qt::OtherFocusReason);
}

// Red is in the lowest byte: $00E1FFFF gives red 255, green 255, blue 225. Bits above the low 24
// are ignored.
QColor DelphiColour(qint64 n)
{
    return QColor(int(n & 0xff), int((n >> 8) & 0xff), int((n >> 16) & 0xff));
}

bool ClearStringGrid(QTableWidget* grid)
{
    if (!grid)
        return true;
    // Rows from 2 on are deleted with their items, row 0 keeps its texts and row 1 is blanked
    // below. A cell that never had an item returns null and is already empty.
    grid->setRowCount(2);
    for (int c = 0; c < grid->columnCount(); ++c)
        if (QTableWidgetItem* it = grid->item(1, c))
            it->setText(QString());
    return true;
}

// ---------------------------------------------------------------- columns and rows

int GridColumnIndex(const QTableView* grid, const QString& fieldName)
{
    const QAbstractItemModel* m = modelOf(grid);
    if (!m)
        return 0;
    // Hidden columns are searched too. Ignoring case lets a field written in capitals match a name
    // the database returns in lower case.
    for (int c = 0; c < m->columnCount(); ++c)
        if (GridFieldName(grid, c).compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    return 0;
}

QString GetSelectedFieldValues(QTableView* grid, const QString& fieldName, const QString& separator)
{
    QAbstractItemModel* m = modelOf(grid);
    if (!m || !grid->selectionModel())
        return {};
    const QModelIndex current = grid->currentIndex();
    const int col = GridColumnIndex(grid, fieldName);
    QStringList out;
    // selectedRows lists only rows selected across all their columns, so a lone selected cell adds
    // nothing to the result.
    const QModelIndexList rows = grid->selectionModel()->selectedRows();
    for (const QModelIndex& r : rows)
        out << m->index(r.row(), col).data(Qt::DisplayRole).toString();
    if (current.isValid())
        grid->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    return out.join(separator);
}

// Row 0 is record 1 and gets the darker C4C4FF, row 1 the lighter DDDDFF, and so on in turn. The
// colour is left untouched when the result is false.
bool GetZebraRowColor(const QAbstractItemModel* model, int row, QColor& colour)
{
    if (!model || model->rowCount() == 0)
        return false;
    // $FFC4C4 and $FFDDDD as the stored layouts write them ($BBGGRR).
    colour = (row + 1) % 2 == 1 ? QColor(0xC4, 0xC4, 0xFF) : QColor(0xDD, 0xDD, 0xFF);
    return true;
}

void ShowLookupEditInCellEx(TInputEditBDE* edit, QTableView* grid, const QString& text, const QString& fieldName)
{
    if (!edit || !grid || !grid->model())
        return;
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, QColor(255, 255, 225));  // clInfoBk
    edit->setPalette(p);
    const QModelIndex cur = grid->currentIndex();
    if (!cur.isValid())
        return;
    const QString field = fieldName.isEmpty() ? QStringLiteral("YPMC00") : fieldName;
    const int col = GridColumnIndex(grid, field);
    // Blanks the field's cell on the current row so its text does not show around the edit. In a
    // query's grid this lands in the model's kept edits and lasts until the query is read again.
    grid->model()->setData(grid->model()->index(cur.row(), col), QStringLiteral(" "));
    const QRect cell = grid->visualRect(cur);
    QWidget* host = edit->parentWidget() ? edit->parentWidget() : grid;
    // The cell's rectangle is in viewport coordinates and the edit is placed in its parent's, so
    // the position goes through the window. The edit's parent must therefore lie inside the grid's
    // window.
    const QPoint topLeft = grid->viewport()->mapTo(grid->window(), cell.topLeft());
    const QPoint inHost = host->mapFrom(grid->window(), topLeft);
    edit->setGeometry(inHost.x(), inHost.y(), cell.width() + 3, cell.height());
    edit->setVisible(true);
    // Puts the edit above its siblings, which could otherwise cover it.
    edit->raise();
    edit->setText(text);
    edit->setFocus(Qt::OtherFocusReason);
}

void ShowLookupEditInCell(TInputEditBDE* edit, QTableView* grid, const QString& text)
{
    ShowLookupEditInCellEx(edit, grid, text, QStringLiteral("YPMC00"));
}

void AutoFitGridColumns(QTableView* grid)
{
    QAbstractItemModel* m = modelOf(grid);
    if (!m)
        return;
    const QFont f = grid->font();
    // A font sized in pixels reports no point size; three quarters of the pixels stands in for it,
    // 16 pixels giving 12.
    const int size = f.pointSize() > 0 ? f.pointSize() : qMax(1, f.pixelSize() * 3 / 4);
    // Holds repaints back while the widths change. A return added inside the loop would leave the
    // grid without updates.
    grid->setUpdatesEnabled(false);
    for (int c = 0; c < m->columnCount(); ++c) {
        const QString title = m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().trimmed();
        if (grid->isColumnHidden(c) || title.isEmpty())
            continue;
        int longest = TextColumns(title);
        // Reads the column's text on each row of the model, so the time grows with rows times
        // columns.
        for (int r = 0; r < m->rowCount(); ++r)
            longest = qMax(longest, TextColumns(m->index(r, c).data(Qt::DisplayRole).toString().trimmed()));
        // Size 9 with a longest text of 10 gives 9 * 10 * 75 / 100 = 67 pixels; dividing last
        // keeps the rounding loss below one pixel.
        grid->setColumnWidth(c, (size * longest * 75) / 100);
    }
    grid->setUpdatesEnabled(true);
}

void GridEnterToNextCell(QWidget* form, QTableView* grid, int& key, Qt::KeyboardModifiers shift)
{
    // The key is used up even when nothing moves, for instance when another widget has the focus.
    key = 0;
    if (!form || !grid || form->focusWidget() != grid || !grid->model())
        return;
    const QList<int> cols = visibleColumns(grid);
    if (cols.isEmpty())
        return;
    QAbstractItemModel* m = grid->model();
    const QModelIndex cur = grid->currentIndex();
    int row = cur.isValid() ? cur.row() : 0;
    // A hidden current column is not in the list and gives -1: Enter then goes to the first shown
    // column, Shift+Enter to the last one of the row above.
    const int pos = cur.isValid() ? int(cols.indexOf(cur.column())) : 0;
    int col;
    if (!(shift & Qt::ShiftModifier)) {
        // Past the last shown column the cursor wraps to the next row's first; on the last row it
        // returns to the start of that same row.
        if (pos >= cols.size() - 1) {
            row = qMin(row + 1, m->rowCount() - 1);
            col = cols.first();
        } else {
            col = cols[pos + 1];
        }
    } else {
        // The mirror case: from the first shown column to the end of the row above, and on row 0
        // to the end of row 0.
        if (pos <= 0) {
            row = qMax(row - 1, 0);
            col = cols.last();
        } else {
            col = cols[pos - 1];
        }
    }
    grid->setCurrentIndex(m->index(row, col));
}

// Moves to the next shown, editable column on the right. When there is none, a row with its
// keyField filled leads on to firstColumn of the next row, while an empty keyField keeps the
// cursor on the row, so unfilled rows do not pile up.
void GridEnterNextEditableColumn(QTableView* grid, const QString& keyField, int firstColumn, const QString& targetField)
{
    if (!grid || !grid->model())
        return;
    QAbstractItemModel* m = grid->model();
    const QModelIndex cur = grid->currentIndex();
    const int row = cur.isValid() ? cur.row() : 0;
    const int start = cur.isValid() ? cur.column() : 0;
    int found = -1;
    int pos = start + 1;
    // Goes by the model's column order, unlike GridEnterToNextCell, which follows the order on
    // screen.
    for (; pos < m->columnCount() - 1 + 1; ++pos) {
        const bool editable = m->flags(m->index(row, pos)) & Qt::ItemIsEditable;
        if (!grid->isColumnHidden(pos) && editable) {
            found = pos;
            break;
        }
    }
    if (found < 0) {
        // An unknown keyField resolves to column 0, whose text then decides.
        const QString key = m->index(row, GridColumnIndex(grid, keyField)).data().toString().trimmed();
        if (!key.isEmpty()) {
            int next = row + 1;
            if (next >= m->rowCount()) {
                m->insertRows(m->rowCount(), 1);
                // The count is read again after the insertion, so if the model adds no row the
                // cursor stays on the last existing one.
                next = m->rowCount() - 1;
            }
            grid->setCurrentIndex(m->index(next, firstColumn));
        } else {
            // The search has run off the end here: with 5 columns pos is 5, and the cursor lands
            // on column 4.
            grid->setCurrentIndex(m->index(row, qMin(pos, m->columnCount() - 1)));
        }
    } else {
        grid->setCurrentIndex(m->index(row, found));
    }
    // Replaces the column chosen above but keeps the row, which may be the next or a new one.
    if (!targetField.isEmpty())
        grid->setCurrentIndex(m->index(grid->currentIndex().row(), GridColumnIndex(grid, targetField)));
}

// ---------------------------------------------------------------- sorting

namespace {

// -1, 0 or 1 as the database orders the two values ascending, NULL last.
int compareAsTheDatabase(const QVariant& a, const QVariant& b)
{
    const bool aNull = a.isNull() || !a.isValid();
    const bool bNull = b.isNull() || !b.isValid();
    // Two NULLs tie, which lets the next key decide.
    if (aNull || bNull)
        return aNull == bNull ? 0 : (aNull ? 1 : -1);
    const QPartialOrdering o = QVariant::compare(a, b);
    if (o == QPartialOrdering::Less)
        return -1;
    if (o == QPartialOrdering::Greater)
        return 1;
    if (o == QPartialOrdering::Equivalent)
        return 0;
    // Values of kinds that do not compare: by their texts.
    const int c = a.toString().compare(b.toString());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

void GridSortProxy::setSortKeys(const QList<Key>& keys)
{
    // Has to be stored before any sorting, since lessThan reads it.
    m_keys = keys;
    if (m_keys.isEmpty()) {
        sort(-1);  // the source's order
        return;
    }
    // The sort call below repeats the same column and order each time, which the proxy may treat
    // as nothing to do; invalidating first makes changed keys take effect.
    invalidate();
    // The keys decide in lessThan; the column only switches sorting on.
    sort(0, Qt::AscendingOrder);
}

// Both indexes belong to the source model, so key columns are source columns and only the rows of
// the indexes matter. With keys on column 2 descending and column 0 ascending, two rows holding 5
// in column 2 are ordered by column 0.
bool GridSortProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const QAbstractItemModel* m = sourceModel();
    for (const Key& k : m_keys) {
        // Skips a key whose column the source does not have, as can happen after a statement with
        // fewer columns is opened.
        if (k.column < 0 || k.column >= m->columnCount())
            continue;
        // The edit role also returns values set on cells, so those take part in the sort in place
        // of the ones read.
        const int c = compareAsTheDatabase(m->index(left.row(), k.column).data(Qt::EditRole),
                                           m->index(right.row(), k.column).data(Qt::EditRole));
        if (c != 0)
            return k.order == Qt::AscendingOrder ? c < 0 : c > 0;
    }
    return false;  // equal in every key: the stable sort keeps the statement's order
}

void SortQueryByGridTitles(QTableView* grid, GridQuery& query)
{
    if (!grid || !query.Active() || query.IsEmpty())
        return;
    // setModel gives the grid a new selection model and drops its current cell, so this is done
    // only while the grid still shows the unsorted model.
    if (grid->model() == query.model())
        grid->setModel(query.view());
    QList<GridSortProxy::Key> keys;
    const QHeaderView* h = grid->horizontalHeader();
    // Screen order sets the priority: if column 3 stands left of column 1 and both are marked,
    // column 3 is the first key. A marker on a hidden column still counts.
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        const TGridTitleMarker mk = GridTitleMarker(grid, c);
        if (mk == smUpEh)
            keys.append({c, Qt::DescendingOrder});
        else if (mk == smDownEh)
            keys.append({c, Qt::AscendingOrder});
    }
    query.view()->setSortKeys(keys);
}
