/*
 * Supplies the parts that request windows build their lists from: tool buttons, date texts, a
 * read-only table model and a footer. The model keeps a whole query result and finds values by
 * field name, so the grid's columns need not match the statement's. The footer holds no data of
 * its own; it asks its text functions at each paint and takes the cell positions from the grid's
 * header.
 */
#include "dept_requests/RequestGrids.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

QToolButton* RequestToolButton(QToolBar* bar, const char* name, const QString& text)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(b);
    return b;
}

QString RequestDateText(const QString& ymd)
{
    const QString t = ymd.trimmed();
    // Only length and digits are tested, not the calendar: "12345678" becomes "1234.56.78".
    if (t.size() == 8 && std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); }))
        return t.left(4) + u'.' + t.mid(4, 2) + u'.' + t.mid(6, 2);
    return t;
}

RequestListModel::RequestListModel(std::vector<RequestGridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns))
{
}

void RequestListModel::setResult(DbResult result)
{
    // The reset makes views and proxies drop their old indexes, so a view's current row is lost
    // and has to be set again.
    beginResetModel();
    m_result = std::move(result);
    endResetModel();
}

void RequestListModel::clear()
{
    setResult(DbResult());
}

int RequestListModel::columnOf(const QString& field) const
{
    // The answer is a position among the grid's columns, not in the query result.
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].Field.compare(field, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QString RequestListModel::text(int row, const QString& field) const
{
    if (row < 0 || row >= m_result.size())
        return {};
    // The field may be one that no column shows, as long as the statement returned it; an unknown
    // one gives an empty text.
    const int c = m_result.indexOf(field);
    return c < 0 ? QString() : m_result.valueAt(row, c).toString().trimmed();
}

int RequestListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells have no children in a flat table.
    return parent.isValid() ? 0 : m_result.size();
}

int RequestListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RequestListModel::data(const QModelIndex& index, int role) const
{
    // The column filter reads the edit role: it compares the text the user sees.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const RequestGridColumn& c = m_columns[size_t(index.column())];
    const QString v = text(index.row(), c.Field);
    return c.Show ? c.Show(v) : v;
}

QVariant RequestListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The vertical header falls to the base class, which numbers the rows.
    if (orientation != Qt::Horizontal || section < 0 || section >= int(m_columns.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns[size_t(section)].Title;
    if (role == Qt::UserRole)
        return m_columns[size_t(section)].Field;
    return {};
}

GridFooter::GridFooter(QTableView* grid, QWidget* parent) : QWidget(parent), m_grid(grid)
{
    setFixedHeight(fontMetrics().height() + 8);
    auto refresh = [this] { update(); };
    // These signals cover moves of the columns only. A changed count shows at the next repaint.
    connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this, refresh);
    connect(grid->horizontalHeader(), &QHeaderView::sectionMoved, this, refresh);
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, refresh);
}

void GridFooter::setColumnText(int column, std::function<QString()> text)
{
    // A column has at most one text; setting it again replaces the old one.
    for (auto& t : m_texts)
        if (t.first == column) {
            t.second = std::move(text);
            update();
            return;
        }
    m_texts.emplace_back(column, std::move(text));
    update();
}

QString GridFooter::columnText(int column) const
{
    for (const auto& t : m_texts)
        if (t.first == column)
            return t.second ? t.second() : QString();
    return {};
}

void GridFooter::paintEvent(QPaintEvent*)
{
    // The QPointer turns null when the grid is destroyed before the footer.
    if (!m_grid)
        return;
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const QHeaderView* h = m_grid->horizontalHeader();
    // Grid and footer need not share a parent, so the viewport's left edge is converted through
    // the window they are both in.
    const int origin = mapFrom(window(), m_grid->viewport()->mapTo(window(), QPoint(0, 0))).x();
    for (const auto& t : m_texts) {
        if (t.first < 0 || t.first >= h->count() || h->isSectionHidden(t.first))
            continue;
        // With the origin at 30, a section at 100 and a width of 80, the text starts at 133 and
        // has 74 pixels.
        const QRect cell(origin + h->sectionViewportPosition(t.first) + 3, 0, h->sectionSize(t.first) - 6, height());
        p.drawText(cell, Qt::AlignVCenter | Qt::AlignLeft, t.second ? t.second() : QString());
    }
}
