/*
 * Gives the list windows their grid rows, the storing with its messages and the tools around the
 * grid. CommonListGrid reads the grid's rows through a filter proxy, so a position on screen is
 * not a model row; ShownRows and CurrentRow translate it. The storing functions run the caller's
 * function and turn a DbError into a message and a false result, which is how callers know whether
 * to read their rows again.
 */
#include "dictionaries/CommonListParts.h"

#include "common/DbErrorText.h"
#include "db/DbError.h"
#include "db/SqlRoutines.h"
#include "login/MessageBoxes.h"
#include "login/SessionContext.h"
#include "print/GridReport.h"
#include "widgets/GridFilter.h"
#include "widgets/GridNavigator.h"

#include <QHeaderView>
#include <QStandardItem>
#include <QTableView>
#include <QWidget>

// The tick can be clicked but opens no text editor. The items have no owner until the caller
// appends them to a model.
QList<QStandardItem*> CommonListRow(bool listed, const QStringList& texts)
{
    auto* tick = new QStandardItem;
    tick->setCheckable(true);
    tick->setEditable(false);
    tick->setCheckState(listed ? Qt::Checked : Qt::Unchecked);
    QList<QStandardItem*> items{tick};
    for (const QString& t : texts) {
        auto* item = new QStandardItem(t);
        item->setEditable(false);
        items << item;
    }
    return items;
}

// Only DbError is caught; another exception passes to the caller, and the success message is then
// not shown.
bool StoreCommonList(QWidget* window, const std::function<void()>& store)
{
    try {
        store();
    } catch (const DbError& e) {
        ShowDBError(window->windowTitle(), e);
        return false;
    }
    ShowInfo(QStringLiteral("保存成功!"));
    return true;
}

bool AskAndStoreCommonList(QWidget* window, const QString& question, const std::function<void()>& store)
{
    if (!ShowYesNo(question, QStringLiteral("确认")))
        return false;
    return StoreCommonList(window, store);
}

// ---- the grid tools ------------------------------------------------------------------

CommonListGrid::CommonListGrid(QWidget* owner, QTableView* grid) : QObject(owner), m_grid(grid)
{
    m_shown = GridFilterModel(grid);
    m_filter = new TDbGridEhFilter(owner);
    m_filter->DbGridEh = grid;
    m_agent = new TDBgridEhAgent(this);
    m_agent->setObjectName(QStringLiteral("DBgridEhAgent1"));
    m_agent->Source = grid;
    m_navigator = NewGridNavigator(owner, grid);
    grid->horizontalHeader()->setSectionsClickable(true);
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &CommonListGrid::titleClicked);
}

void CommonListGrid::FilterCurrentColumn()
{
    m_filter->FilterCurrentColumn();
}

void CommonListGrid::ClearFilter()
{
    m_filter->ClearFilter();
}

void CommonListGrid::ChooseColumns()
{
    m_agent->AgentCreate();
    m_agent->Execute();
}

// Follows the proxy from top to bottom: with model rows 0, 1, 2, row 1 hidden and a descending
// order, the result could be 2, 0.
QList<int> CommonListGrid::ShownRows() const
{
    QList<int> rows;
    for (int r = 0; r < m_shown->rowCount(); ++r)
        rows << m_shown->mapToSource(m_shown->index(r, 0)).row();
    return rows;
}

int CommonListGrid::CurrentRow() const
{
    const QModelIndex at = m_grid->currentIndex();
    return at.isValid() ? m_shown->mapToSource(at).row() : -1;
}

void CommonListGrid::GoToShown(int position)
{
    if (position < 0 || position >= m_shown->rowCount())
        return;
    // The cursor keeps its column; without a current cell it goes to the first.
    const QModelIndex at = m_grid->currentIndex();
    const QModelIndex to = m_shown->index(position, at.isValid() ? at.column() : 0);
    m_grid->setCurrentIndex(to);
    m_grid->scrollTo(to);
}

// Three clicks on one title give ascending, descending and then column -1, which makes the proxy
// return to its source order. As no column equals -1, the next click starts ascending again.
void CommonListGrid::titleClicked(int column)
{
    if (column != m_sortColumn) {
        m_sortColumn = column;
        m_sortOrder = Qt::AscendingOrder;
    } else if (m_sortOrder == Qt::AscendingOrder) {
        m_sortOrder = Qt::DescendingOrder;
    } else {
        m_sortColumn = -1;
    }
    QHeaderView* h = m_grid->horizontalHeader();
    h->setSortIndicatorShown(m_sortColumn >= 0);
    if (m_sortColumn >= 0)
        h->setSortIndicator(m_sortColumn, m_sortOrder);
    // A tick sorts by whether it is set; the texts by their characters.
    m_shown->setSortRole(column == 0 ? int(Qt::CheckStateRole) : int(Qt::DisplayRole));
    m_shown->sort(m_sortColumn, m_sortOrder);
}

void PrintDrugListGrid(QTableView* grid, const QString& pharmText, const QString& formText)
{
    // Counts the rows of the model set on the grid; when that is a filter proxy, a grid filtered
    // down to nothing prints nothing.
    if (!grid->model() || grid->model()->rowCount() == 0)
        return;
    ShowGridReport(grid, Login().HospitalName + QStringLiteral("药品信息"),
                   QStringLiteral("药理类别:") + pharmText + QStringLiteral("    剂型:") + formText,
                   QStringLiteral("操作员:") + Login().CurEmpName + QStringLiteral("        打印日期：") +
                       ServerNow().date().toString(QStringLiteral("yyyy-MM-dd")),
                   {}, {}, {}, QStringLiteral("第: &[Page] 页"));
}
