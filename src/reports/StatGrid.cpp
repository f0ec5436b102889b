/*
 * Puts the rows of a query into a titled, footed and optionally striped grid, and supplies small
 * helpers for building statistics windows. OpenStatQuery closes, refills and opens the query, then
 * LayStatGrid hides, orders and foots the grid's columns from the model's list. StatColumnsModel
 * stands between the query's view and the grid and changes texts, titles and colours, while the
 * query's own columns and values stay reachable behind it. Screen rows are traced back to result
 * rows before a callback or a value lookup uses them. Amounts are cut in whole numbers, without
 * floating point.
 */
#include "reports/StatGrid.h"

#include "common/SharedRoutines.h"
#include "db/DataModule.h"
#include "db/DbError.h"
#include "widgets/DataGrids.h"
#include "widgets/DbResultModel.h"
#include "widgets/GridRoutines.h"
#include "widgets/InputControls.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QColor>
#include <QComboBox>
#include <QHeaderView>

StatColumnsModel::StatColumnsModel(QObject* parent) : QIdentityProxyModel(parent) {}

namespace {

// The row of the query's rows under a cell, through every model between.
int statResultRow(const QModelIndex& idx)
{
    // A sorted view makes the row on screen differ from the row in the result; the Display and
    // RowTextColour callbacks are promised the latter.
    return GridSourceIndex(idx).row();
}

}  // namespace

void StatColumnsModel::setColumns(const QList<StatGridColumn>& columns)
{
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

int StatColumnsModel::columnOf(const QString& field) const
{
    // Searches the columns the query has now, not the listed ones, so a listed field the present
    // statement does not return gives -1 and layStatColumns passes over it.
    for (int c = 0; c < columnCount(); ++c)
        if (ModelFieldName(this, c).compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// The pointer leads into m_columns and is good until the list is replaced or resized. A change
// made through it signals no view; shown and footer take effect at the next LayStatGrid.
StatGridColumn* StatColumnsModel::column(const QString& field)
{
    for (StatGridColumn& c : m_columns)
        if (c.field.compare(field, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

QVariant StatColumnsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // Asks with the row as the grid shows it, not the result's row as the callbacks below get, so
    // the stripes belong to the screen and not to the data.
    if (role == Qt::BackgroundRole && Zebra) {
        QColor c;
        if (GetZebraRowColor(this, index.row(), c))
            return c;
    }
    if (role == Qt::ForegroundRole && RowTextColour) {
        const QColor c = RowTextColour(statResultRow(index));
        if (c.isValid())
            return c;
    }
    // The value handed over comes from the base class, since calling data() here would enter the
    // callback again without end. Other roles still give the stored value.
    if (role == Qt::DisplayRole && Display) {
        const QVariant shown =
            Display(statResultRow(index), ModelFieldName(this, index.column()), QIdentityProxyModel::data(index, role));
        if (shown.isValid())
            return shown;
    }
    return QIdentityProxyModel::data(index, role);
}

QVariant StatColumnsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        const QString field = ModelFieldName(this, section);
        for (const StatGridColumn& c : m_columns)
            if (c.field.compare(field, Qt::CaseInsensitive) == 0)
                return c.title;
    }
    return QIdentityProxyModel::headerData(section, orientation, role);
}

TDBGridEh* NewStatGrid(QWidget* parent, const char* name)
{
    auto* g = new TDBGridEh(parent);
    g->setObjectName(QLatin1String(name));
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->setDefaultSectionSize(22);
    return g;
}

StatColumnsModel* NewStatModel(QObject* owner, TDBGridEh* grid, GridQuery& query, const QList<StatGridColumn>& columns,
                               bool zebra)
{
    auto* m = new StatColumnsModel(owner);
    m->setSourceModel(query.view());
    m->setColumns(columns);
    m->Zebra = zebra;
    grid->setModel(m);
    return m;
}

namespace {

// The grid's geometry held while its columns are laid, worked out once at the end.
class GeometriesHeld {
public:
    // Tied to a scope so that the release in the destructor also happens when the laying throws.
    // Copies are barred because each would release the same grid once more.
    explicit GeometriesHeld(TDBGridEh* grid) : m_grid(grid) { m_grid->HoldGeometries(); }
    ~GeometriesHeld() { m_grid->ReleaseGeometries(); }
    GeometriesHeld(const GeometriesHeld&) = delete;
    GeometriesHeld& operator=(const GeometriesHeld&) = delete;

private:
    TDBGridEh* m_grid;
};

// The listed columns that are shown, in their order, with their footers; every other
// column hidden.
void layStatColumns(TDBGridEh* grid, StatColumnsModel* model)
{
    QHeaderView* h = grid->horizontalHeader();
    const int count = model->columnCount();
    // Starts from nothing shown, so no column or footer of an earlier opening survives a changed
    // list or statement.
    for (int c = 0; c < count; ++c) {
        grid->setColumnHidden(c, true);
        grid->setColumnFooter(c, {});
    }
    int visual = 0;
    bool footers = false;
    for (const StatGridColumn& col : model->columns()) {
        const int c = model->columnOf(col.field);
        if (c < 0 || !col.shown)
            continue;
        grid->setColumnHidden(c, false);
        // Logical columns stay put and only the header's visual order changes. With query fields
        // A, B, C and the list C, A: C moves from 2 to 0, giving C, A, B; A then already stands at
        // 1 and is not moved.
        const int from = h->visualIndex(c);
        if (from != visual)
            h->moveSection(from, visual);
        ++visual;
        if (col.footer == StatGridColumn::Text)
            grid->setColumnFooter(c, {TDBGridEh::fvtStaticText, col.footerText});
        else if (col.footer == StatGridColumn::Sum)
            grid->setColumnFooter(c, {TDBGridEh::fvtSum, QString()});
        else if (col.footer == StatGridColumn::Count)
            grid->setColumnFooter(c, {TDBGridEh::fvtCount, QString()});
        footers = footers || col.footer != StatGridColumn::None;
    }
    grid->SumListActive = footers;
}

}  // namespace

void LayStatGrid(TDBGridEh* grid, StatColumnsModel* model)
{
    {
        GeometriesHeld held(grid);
        layStatColumns(grid, model);
    }
    // Fitted once the columns stand where they are shown: which rows are in view (and so
    // measured) depends on the scroll ranges worked out above.
    grid->resizeColumnsToContents();
    // The scroll ranges follow the fitted widths now, not at the view's next timer: a
    // grid the fitting made wider than its window shows its scroll bar with its rows.
    grid->doItemsLayout();
}

void OpenStatQuery(GridQuery& query, const SqlStatement& st, TDBGridEh* grid, StatColumnsModel* model)
{
    OpenStatQuery(StatReadSession(), query, st, grid, model);
}

void OpenStatQuery(DbSession& db, GridQuery& query, const SqlStatement& st, TDBGridEh* grid, StatColumnsModel* model)
{
    query.Close();
    query.SQL = st.sql;
    query.Params = st.values;
    query.Open(db);
    // Compared after Open, because the query's view is asked for afresh there; a model already on
    // that view is spared the reset a new source brings.
    if (model->sourceModel() != query.view())
        model->setSourceModel(query.view());
    if (grid->model() != model)
        grid->setModel(model);
    LayStatGrid(grid, model);
}

SqlStatement HospitalCondition(bool filterOn, const QString& hospitalId, const QString& column)
{
    SqlStatement st;
    const QString id = hospitalId.trimmed();
    // The text begins with "and", so it must follow a condition already in the caller's where. The
    // id is bound, but the column is pasted in and has to be a name from the program's own code.
    if (filterOn && !id.isEmpty() && id != QStringLiteral("0"))
        st.add(QStringLiteral(" and ") + column + QStringLiteral(" in (select bmbh00 from bm_bmbm00 where yyid00=?)"),
               {id});
    return st;
}

void FillHospitalBox(QComboBox* box)
{
    FillHospitalBox(StatSession(), box);
}

void FillHospitalBox(DbSession& db, QComboBox* box)
{
    // Read before the box is cleared, so a read that throws leaves the old entries standing.
    DbResult r = db.exec(QStringLiteral(" select YYID00,YYQC00,YYJC00 from xt_yyxx00 "));
    box->clear();
    QStringList codes{QStringLiteral("0")};
    box->addItem(QStringLiteral("全部"));
    while (r.next()) {
        box->addItem(r.text(QStringLiteral("YYJC00")));
        codes << r.text(QStringLiteral("YYID00")).trimmed();
    }
    // The codes match the items by position, "0" belonging to the first. Another kind of combo box
    // gets the names alone.
    if (auto* e = qobject_cast<TExpandComboBox*>(box))
        e->Values = codes;
    box->setCurrentIndex(0);
}

QString StatAmountText(Money amount)
{
    const qint64 fen = amount.units() / Money::UnitsPerFen;  // toward zero
    const qint64 whole = fen / 100;
    const qint64 cents = fen < 0 ? -(fen % 100) : fen % 100;
    // The sign is lost when the whole part is 0, so it is put back by hand: -0.05 yuan is -5 fen,
    // whole 0, cents 5, and becomes "-0.05". For -1.05 the whole part -1 brings its own sign.
    QString t = (fen < 0 && whole == 0 ? QStringLiteral("-") : QString()) + QString::number(whole);
    if (cents == 0)
        return t;
    if (cents % 10 == 0)
        return t + QLatin1Char('.') + QString::number(cents / 10);
    return t + QLatin1Char('.') + QStringLiteral("%1").arg(cents, 2, 10, QLatin1Char('0'));
}

QString StatPercentText(Money part, Money whole)
{
    if (whole.isZero())
        return {};
    // part ÷ whole × 100 in ten-thousandths, so that the fen cut above is exact
    const __int128 scaled = static_cast<__int128>(part.units()) * 100 * Money::UnitsPerYuan / whole.units();
    // The percentage travels as a Money so that the amount routine can cut it: 1 yuan of 3 becomes
    // 33.33… yuan and prints "33.33". The product above is taken in 128 bits because it can
    // outgrow 64 before the division.
    return StatAmountText(Money::fromUnits(static_cast<qint64>(scaled)));
}

QString StatPerCountText(Money amount, qint64 count)
{
    if (count < 1)
        return {};
    // Cut here to the unit and again to the fen; both cuts go toward zero, so the result equals a
    // single cut. 10 yuan over 3 gives "3.33".
    return StatAmountText(Money::fromUnits(amount.units() / count));
}

StatGridColumn StatCol(const char* field, const char* title, StatGridColumn::Footer footer, const char* footerText)
{
    StatGridColumn c;
    c.field = QString::fromUtf8(field);
    c.title = QString::fromUtf8(title);
    c.footer = footer;
    c.footerText = QString::fromUtf8(footerText);
    return c;
}

QCheckBox* StatCheck(QWidget* parent, const char* name, const char* caption, bool checked)
{
    auto* b = new QCheckBox(QString::fromUtf8(caption), parent);
    b->setObjectName(QLatin1String(name));
    b->setChecked(checked);
    return b;
}

QRadioButton* StatRadio(QWidget* parent, const char* name, const char* caption, bool checked)
{
    auto* b = new QRadioButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QLatin1String(name));
    b->setChecked(checked);
    return b;
}

QPushButton* StatButton(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QLatin1String(name));
    // In a dialog an auto-default button can be pressed by Enter typed in another control.
    b->setAutoDefault(false);
    return b;
}

QVariant StatRowValue(const QTableView* grid, int row, const QString& field)
{
    const QAbstractItemModel* m = grid->model();
    if (!m || row < 0 || row >= m->rowCount())
        return {};
    // Column 0 serves only to find the result's row. The field is then looked up in the result
    // itself, so hidden or moved grid columns make no difference.
    const QModelIndex idx = GridSourceIndex(m->index(row, 0));
    const auto* rows = qobject_cast<const DbResultModel*>(idx.model());
    if (!rows)
        return {};
    const int col = rows->result().indexOf(field);
    return col < 0 ? QVariant() : rows->result().valueAt(idx.row(), col);
}

int StatCurrentRow(const QTableView* grid)
{
    const QModelIndex i = grid->currentIndex();
    return i.isValid() ? i.row() : -1;
}

QDate StatOnsetDate(const QLineEdit* edit)
{
    const QString t = edit->text().trimmed();
    // Ten characters are the least accepted: "2024-3-5" has eight and is refused, "2024.03.05"
    // becomes "20240305" and is parsed. An impossible day such as "2024-02-30" comes back invalid
    // from fromString.
    if (t.size() <= 9)
        return {};
    QString digits = t;
    digits.remove(QLatin1Char('-')).remove(QLatin1Char('.')).remove(QLatin1Char('/'));
    return QDate::fromString(digits, QStringLiteral("yyyyMMdd"));
}

QString StatDateLine(const QDate& from, const QDate& to)
{
    QString line = DateToChinese(from);
    if (from != to)
        line += QStringLiteral("至") + DateToChinese(to);
    return line;
}

DbSession& StatSessions::read() const
{
    return work.openUnits() > 0 ? work : report;
}

StatSessions ReportsSessions()
{
    DbSession& report = ReportSession();  // "数据库没有连接" without a data module
    return {frmDB->DBHis, report};
}

DbSession& StatSession()
{
    return ReportsSessions().work;
}

DbSession& StatReadSession()
{
    return ReportsSessions().read();
}

void ClearStatWorkRows(DbSession& db, std::initializer_list<const char*> tables)
{
    // PostgreSQL refuses VACUUM inside a transaction block, hence the last test.
    if (tables.size() == 0 || !db.isOpen() || db.inTransaction())
        return;
    QStringList names;
    for (const char* t : tables)
        names << QString::fromLatin1(t);
    try {
        db.exec(QStringLiteral("VACUUM (SKIP_LOCKED, TRUNCATE false) ") + names.join(QStringLiteral(", ")));
    } catch (const DbError&) {
        // The run's figures are shown and its work ended; what is left is the server's.
    }
}

QString ReportFlagText(const QVariant& code)
{
    const QString c = code.toString().trimmed();
    if (c == QStringLiteral("1"))
        return QStringLiteral("报告");
    if (c == QStringLiteral("0"))
        return QStringLiteral("未报");
    return c;
}

void SortStatGridByTitles(QTableView* grid, GridQuery& query)
{
    // The grid as context ends the connection with the grid, but the query is held by reference
    // and must live as long as clicks can come.
    QObject::connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, grid, [grid, &query](int column) {
        if (!query.Active())
            return;
        // Read before the marks are cleared, or a second click could not turn the order round: no
        // mark gives smDownEh (ascending), smDownEh gives smUpEh (descending), smUpEh gives
        // smDownEh again.
        const TGridTitleMarker before = GridTitleMarker(grid, column);
        if (!(QApplication::keyboardModifiers() & Qt::ControlModifier))
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                SetGridTitleMarker(grid, c, gmNone);
        SetGridTitleMarker(grid, column, before == smDownEh ? smUpEh : smDownEh);
        grid->horizontalHeader()->setSortIndicatorShown(true);
        grid->horizontalHeader()->setSortIndicator(column,
                                                   before == smDownEh ? Qt::DescendingOrder : Qt::AscendingOrder);
        SortQueryByGridTitles(grid, query);
    });
}
