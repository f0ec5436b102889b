/*
 * Stores the order, visibility, widths and colours of a grid's columns in XT_ZDYLXS and puts them
 * back on the grid. Saving walks the header in visual order and makes one row of each section;
 * loading finds the section by its field name, then moves, sizes, hides and colours it. Column
 * colours live in two dynamic properties of the grid, maps from logical column to QColor, which
 * the setters write and saving reads. A move changes visual positions but not logical ones, so a
 * column is held by its logical index.
 */
#include "widgets/GridLayouts.h"
#include "widgets/GridRoutines.h"
#include "common/SharedRoutines.h"
#include "db/DataModule.h"
#include "db/DbSession.h"
#include "login/Session.h"

#include <QHeaderView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>

namespace {

const char* const kTitleColours = "gridTitleColours";
const char* const kCellColours = "gridCellColours";

// The system colours as the shared layout table stores them (clBtnFace, clWindow); other programs read them.
constexpr qint64 kBtnFace = -16777201;
constexpr qint64 kWindow = -16777211;

QColor colourOf(const QTableView* grid, const char* property, int column)
{
    const QVariant v = grid->property(property).toMap().value(QString::number(column));
    return v.isValid() ? v.value<QColor>() : QColor();
}

void setColourOf(QTableView* grid, const char* property, int column, const QColor& colour)
{
    // property() hands out a copy, so the map is changed here and stored back whole; an absent
    // entry reads as an invalid colour.
    QVariantMap m = grid->property(property).toMap();
    if (colour.isValid())
        m.insert(QString::number(column), colour);
    else
        m.remove(QString::number(column));
    grid->setProperty(property, m);
}

// Paints the cells of the columns that have a colour of their own. Installed only where
// the grid draws with the stock delegate, so a window's own delegate is never replaced.
class CellColourDelegate : public QStyledItemDelegate {
public:
    explicit CellColourDelegate(QTableView* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!m_grid)
            return;
        const QColor c = colourOf(m_grid, kCellColours, index.column());
        // A background the model gives for this cell wins over the column's colour, so marks on
        // single cells stay visible.
        if (c.isValid() && !index.data(Qt::BackgroundRole).isValid())
            option->backgroundBrush = c;
    }

private:
    QPointer<QTableView> m_grid;
};

void ensureCellDelegate(QTableView* grid)
{
    QAbstractItemDelegate* d = grid->itemDelegate();
    if (!d || d->metaObject() != &QStyledItemDelegate::staticMetaObject)
        return;
    grid->setItemDelegate(new CellColourDelegate(grid));
}

QString fieldAt(const QTableView* grid, int logical)
{
    return GridFieldName(grid, logical);
}

}  // namespace

QColor ColourFromStoredValue(const QString& value)
{
    bool ok = false;
    const qint64 v = value.trimmed().toLongLong(&ok);
    if (!ok)
        return {};
    // Keeps the low 32 bits, so a negative system colour shows its high byte: -16777201 becomes
    // 0xFF00000F and reads as invalid, while 33023 (0x0080FF) gives red 255, green 128, blue 0.
    const quint32 bits = quint32(v);
    if ((bits & 0xFF000000u) != 0)
        return {};
    return QColor(int(bits & 0xFF), int((bits >> 8) & 0xFF), int((bits >> 16) & 0xFF));
}

QString StoredColourValue(const QColor& colour, bool title)
{
    if (!colour.isValid())
        return QString::number(title ? kBtnFace : kWindow);
    // Red goes into the lowest byte, so pure red is stored as 255 and pure blue as 16711680. Alpha
    // is dropped.
    return QString::number(colour.red() | (colour.green() << 8) | (colour.blue() << 16));
}

QColor GridColumnTitleColour(const QTableView* grid, int column)
{
    return colourOf(grid, kTitleColours, column);
}

QColor GridColumnCellColour(const QTableView* grid, int column)
{
    return colourOf(grid, kCellColours, column);
}

void SetGridColumnTitleColour(QTableView* grid, int column, const QColor& colour)
{
    setColourOf(grid, kTitleColours, column, colour);
    // Drawn by the header from the model's title data where the model keeps it.
    if (QAbstractItemModel* m = grid->model())
        m->setHeaderData(column, Qt::Horizontal, colour.isValid() ? QVariant(QBrush(colour)) : QVariant(),
                         Qt::BackgroundRole);
}

void SetGridColumnCellColour(QTableView* grid, int column, const QColor& colour)
{
    setColourOf(grid, kCellColours, column, colour);
    if (colour.isValid())
        ensureCellDelegate(grid);
    // Changing a dynamic property does not repaint the cells. The update also wipes the old colour
    // when the column's entry was removed.
    grid->viewport()->update();
}

int GridColumnWidth(QTableView* grid, int column)
{
    QHeaderView* h = grid->horizontalHeader();
    if (!h->isSectionHidden(column))
        return h->sectionSize(column);
    // A hidden section keeps its size until it is shown again.
    const bool updates = grid->updatesEnabled();
    grid->setUpdatesEnabled(false);
    // Showing and hiding the section would emit signals such as sectionResized, and listeners
    // would act on a change that is undone at once. The earlier blocked state is restored, so a
    // caller's own blocking survives.
    const bool blocked = h->blockSignals(true);
    h->showSection(column);
    const int w = h->sectionSize(column);
    h->hideSection(column);
    h->blockSignals(blocked);
    grid->setUpdatesEnabled(updates);
    return w;
}

int GetGridColumnIndex(const QTableView* grid, const QString& fieldName)
{
    if (!grid || !grid->model())
        return -1;
    const QHeaderView* h = grid->horizontalHeader();
    const QString wanted = fieldName.toUpper();
    // Goes by visual position, so of several columns with the same field name the leftmost wins,
    // hidden ones included. Callers must pass the result through logicalIndex before using it with
    // column setters.
    for (int v = 0; v < h->count(); ++v)
        if (fieldAt(grid, h->logicalIndex(v)).toUpper() == wanted)
            return v;
    return -1;
}

void SaveGridLayout(DbSession& journal, QTableView* grid, const QString& systemName, const QString& formName,
                    const QString& scope)
{
    if (!grid)
        return;
    const bool own = scope == QStringLiteral("0");
    const int emp = own ? Login().CurEmpNo : 0;
    const int dept = own ? Login().CurDeptNo : 0;
    QStringList shown, fields, captions, widths, titles, cells;
    const QHeaderView* h = grid->horizontalHeader();
    const QAbstractItemModel* m = grid->model();
    // Each pass adds one entry to each of the six lists, which must stay equally long because
    // unnest pairs them by position. The order of the passes becomes LS0000: ordinality counts
    // from 1 and n - 1 is stored, so the leftmost column gets 0. Without a model the lists stay
    // empty, and the statement deletes the earlier rows and inserts none.
    for (int v = 0; m && v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        shown << (grid->isColumnHidden(c) ? QStringLiteral("N") : QStringLiteral("Y"));
        fields << fieldAt(grid, c).trimmed();
        captions << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().trimmed();
        widths << QString::number(GridColumnWidth(grid, c));
        titles << StoredColourValue(GridColumnTitleColour(grid, c), true);
        cells << StoredColourValue(GridColumnCellColour(grid, c), false);
    }
    // One statement: the earlier layout goes and the new one comes together, or neither.
    journal.exec(
        {QStringLiteral("WITH gone AS (DELETE FROM XT_ZDYLXS WHERE YGBH00=? AND BMBH00=? AND DLXTMC=? AND CTMC00=? "
                        "AND DBGRIN=?) "
                        "INSERT INTO XT_ZDYLXS(YGBH00,BMBH00,DLXTMC,CTMC00,DBGRIN,LS0000,SFXS00,FLDNME,CPTNNE,WIDTH00,"
                        "BTBJYS,WGBJYS) "
                        "SELECT ?, ?, ?, ?, ?, c.n - 1, c.shown, c.field, c.caption, c.width, c.title, c.cell "
                        "FROM unnest(CAST(? AS varchar[]), CAST(? AS varchar[]), CAST(? AS varchar[]), "
                        "CAST(? AS numeric[]), CAST(? AS varchar[]), CAST(? AS varchar[])) "
                        "WITH ORDINALITY AS c(shown, field, caption, width, title, cell, n)"),
         {emp, dept, systemName.trimmed(), formName.trimmed(), grid->objectName().trimmed(), emp, dept,
          systemName.trimmed(), formName.trimmed(), grid->objectName().trimmed(), SqlArrayValue(shown),
          SqlArrayValue(fields), SqlArrayValue(captions), SqlArrayValue(widths), SqlArrayValue(titles),
          SqlArrayValue(cells)}});
}

void SaveGridLayout(QTableView* grid, const QString& systemName, const QString& formName, const QString& scope)
{
    if (!frmDB)
        throw DbError(QStringLiteral("数据库没有连接"));
    SaveGridLayout(frmDB->Journal, grid, systemName, formName, scope);
}

void LoadGridLayouts(DbSession& db, const QString& systemName, const QString& formName, const QList<QTableView*>& grids)
{
    if (grids.isEmpty())
        return;
    const QString system = systemName.trimmed();
    const QString form = formName.trimmed();
    struct Layout {
        QString grid;
        qint64 emp;
    };
    // The first query is read to its end into this list and goes out of scope before the loop runs
    // its own queries on the same session. A grid with both layouts is listed twice, employee 0
    // first.
    QList<Layout> layouts;
    {
        auto q = db.exec({QStringLiteral("SELECT DISTINCT DBGRIN, YGBH00 FROM XT_ZDYLXS WHERE (YGBH00=0 OR YGBH00=?) "
                                         "AND (BMBH00=0 OR BMBH00=?) AND DLXTMC=? AND CTMC00=? ORDER BY YGBH00"),
                          {Login().CurEmpNo, Login().CurDeptNo, system, form}});
        while (q.next())
            layouts.append({q.value(0).toString(), q.value(1).toLongLong()});
    }
    for (const Layout& l : layouts) {
        const auto named = std::find_if(grids.begin(), grids.end(),
                                        [&](const QTableView* g) { return g && g->objectName() == l.grid; });
        QTableView* grid = named == grids.end() ? nullptr : *named;
        if (!grid || !grid->model())
            continue;
        QHeaderView* h = grid->horizontalHeader();
        // Rows come in LS0000 order so that columns are placed from left to right. With A, B, C on
        // the grid and C, A, B stored, C moves from 2 to 0 and the next two moves change nothing.
        // In another order a later move could shift a column already placed.
        auto q = db.exec({QStringLiteral("SELECT LS0000,SFXS00,FLDNME,CPTNNE,WIDTH00,BTBJYS,WGBJYS FROM XT_ZDYLXS "
                                         "WHERE YGBH00=? AND (BMBH00=0 OR BMBH00=?) AND DLXTMC=? AND CTMC00=? "
                                         "AND DBGRIN=? ORDER BY LS0000"),
                          {l.emp, Login().CurDeptNo, system, form, l.grid.trimmed()}});
        while (q.next()) {
            const QString field = q.value(2).toString().trimmed();
            if (field.isEmpty())
                continue;
            const int from = GetGridColumnIndex(grid, field);
            if (from < 0)
                continue;
            // Taken before moveSection, because afterwards another section may sit at from, while
            // the logical index stays with the column.
            const int column = h->logicalIndex(from);
            // A layout saved while the grid had more columns may name a position past the
            // last one: the column goes last instead.
            const int to = std::clamp(q.value(0).toInt(), 0, h->count() - 1);
            // A column was found, so the header has at least one section and the clamp's bounds
            // are in order. In a grid of 5 columns a stored 8 becomes 4.
            h->moveSection(from, to);
            if (!q.isNull(4))
                grid->setColumnWidth(column, q.value(4).toInt());
            // Anything but "N", null included, shows the column. A column hidden here keeps the
            // width just set for when it is shown again.
            grid->setColumnHidden(column, q.value(1).toString().trimmed() == QStringLiteral("N"));
            // An empty text leaves the present colour, while a system colour value reads as
            // invalid and clears it: an employee's own -16777201 takes away the red title that a
            // 255 in the default layout had set.
            if (const QString t = q.value(5).toString().trimmed(); !t.isEmpty())
                SetGridColumnTitleColour(grid, column, ColourFromStoredValue(t));
            if (const QString c = q.value(6).toString().trimmed(); !c.isEmpty())
                SetGridColumnCellColour(grid, column, ColourFromStoredValue(c));
        }
    }
}

void LoadGridLayouts(const QString& systemName, const QString& formName, const QList<QTableView*>& grids)
{
    if (!frmDB)
        throw DbError(QStringLiteral("数据库没有连接"));
    LoadGridLayouts(frmDB->DBHis, systemName, formName, grids);
}
