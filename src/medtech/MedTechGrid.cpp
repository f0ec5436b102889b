/*
 * Shows the result of a statement in a read-only table and turns stored codes and dates into
 * display text. The model keeps the result and the column list apart and joins them by field name
 * on each read, so the order of the selected columns does not matter. Cells pass through text,
 * which trims, and then through the column's Show function if it has one. The two builders at the
 * end make the views and buttons that windows put around such a model.
 */
#include "medtech/MedTechGrid.h"

#include <QHeaderView>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

// Blanks around the code are ignored, so "3 " gives 已执行. Text that is no number, or a number
// outside 0 to 7, comes back unchanged and stays visible in the grid.
QString RequestStateName(const QString& code)
{
    static const char* names[] = {"已申请", "已计价", "已收费", "已执行", "已报告", "已疑退", "已作废", "已退费"};
    bool ok = false;
    const int i = code.trimmed().toInt(&ok);
    if (!ok || i < 0 || i > 7)
        return code;
    return QString::fromUtf8(names[i]);
}

// Compares without trimming, which suits the cells of the grid since data hands over trimmed text.
QString RequestCategoryName(const QString& code)
{
    if (code == QLatin1String("0"))
        return QStringLiteral("门诊");
    if (code == QLatin1String("1"))
        return QStringLiteral("住院");
    if (code == QLatin1String("2"))
        return QStringLiteral("非门诊住院");
    return code;
}

QString MedTechDateText(const QString& ymd)
{
    // Only the length is tested: "20261214" becomes "2026.12.14", and any other text of eight
    // characters is split the same way.
    const QString t = ymd.trimmed();
    if (t.size() == 8)
        return t.left(4) + QLatin1Char('.') + t.mid(4, 2) + QLatin1Char('.') + t.mid(6, 2);
    return t;
}

MedTechGridModel::MedTechGridModel(std::vector<MedTechColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns))
{
}

// The result has to change between the two reset calls, since attached views drop their current
// row and selection with the reset. A caller that wants a row selected must select it again
// afterwards.
void MedTechGridModel::setResult(DbResult result)
{
    beginResetModel();
    m_result = std::move(result);
    endResetModel();
}

void MedTechGridModel::clear()
{
    setResult(DbResult());
}

// Looks the field up in the result, not in the shown columns, so a field without a column can be
// read too. An unknown field, a null and a row of -1 all give the same empty text.
QString MedTechGridModel::text(int row, const QString& field) const
{
    const int c = m_result.indexOf(field);
    if (c < 0 || row < 0 || row >= m_result.size())
        return {};
    const QVariant v = m_result.valueAt(row, c);
    return v.isNull() ? QString() : v.toString().trimmed();
}

// The position among the shown columns, which need not be the field's position in the result.
int MedTechGridModel::columnOf(const QString& field) const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].Field.compare(field, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

// Compares with the trimmed text, so a value with outer blanks finds nothing. An unknown field
// reads as empty on each row, so looking for an empty value in it gives row 0.
int MedTechGridModel::findRow(const QString& field, const QString& value) const
{
    for (int r = 0; r < m_result.size(); ++r)
        if (text(r, field) == value)
            return r;
    return -1;
}

// A valid parent has no rows, because Qt asks the same question of cells and a table has no
// children.
int MedTechGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_result.size();
}

int MedTechGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant MedTechGridModel::data(const QModelIndex& index, int role) const
{
    // The edit role answers the text shown too: the grid filter (过滤, a title click) reads
    // the cells by it, and the user filters by what he sees.
    if ((role != Qt::DisplayRole && role != Qt::EditRole) || !index.isValid())
        return {};
    const MedTechColumn& c = m_columns[static_cast<size_t>(index.column())];
    const QString v = text(index.row(), c.Field);
    // Show gets the trimmed text, and an empty text for a null.
    return c.Show ? c.Show(v) : v;
}

QVariant MedTechGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The range is tested before the cast to size_t, which would turn a negative section into a
    // huge index. Row headers go to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns[static_cast<size_t>(section)].Title;
    if (role == Qt::UserRole)
        return m_columns[static_cast<size_t>(section)].Field;
    return {};
}

QTableView* MedTechGridView(QWidget* parent, const char* name, bool multi)
{
    auto* g = new QTableView(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->setVisible(false);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// Buttons stand in the order of the calls, since each is added at the end of the bar.
QToolButton* MedTechToolButton(QToolBar* bar, const char* name, const QString& text)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(b);
    return b;
}
