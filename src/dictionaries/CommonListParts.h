#pragma once
#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>

class QStandardItem;
class QTableView;
class QToolBar;
class QWidget;
class TDBgridEhAgent;
class TDbGridEhFilter;
class GridFilterProxy;

// What the windows of the common drug and item lists share.

// A grid row: the tick, on for a listed entry, and the texts; nothing of it is edited
// in place.
QList<QStandardItem*> CommonListRow(bool listed, const QStringList& texts);

// Stores a change of the list and says so; a database error is shown under the window's
// title. True when stored.
bool StoreCommonList(QWidget* window, const std::function<void()>& store);
// The same after the question, answered yes.
bool AskAndStoreCommonList(QWidget* window, const QString& question, const std::function<void()>& store);

// The grid tools of a list window, the same the query windows use: the column filter
// (TDbGridEhFilter) between the grid and its rows, the column chooser (TDBgridEhAgent),
// the record navigator and title sorting. A click on a title sorts the rows shown by that
// column, a second click the other way, a third gives the list's own order again. The
// window's own handlers read rows of its model; the grid's rows map to them here.
class CommonListGrid : public QObject {
    Q_OBJECT
public:
    // owner names the filter's conditions; the grid's model must be set.
    CommonListGrid(QWidget* owner, QTableView* grid);

    // 过滤: a condition on the grid's current column; the rows that fail it are hidden.
    void FilterCurrentColumn();
    // Every row shown again.
    void ClearFilter();
    // 选项: the column chooser.
    void ChooseColumns();
    // The navigator "首记录", "上一记录", "下一记录", "末记录" (named DBNav), for the tool bar.
    QWidget* Navigator() const { return m_navigator; }

    // The model rows the grid shows, in the order shown.
    QList<int> ShownRows() const;
    // The model row under the grid's cursor, or -1.
    int CurrentRow() const;
    // Puts the cursor on the grid's row shown at position (not a model row).
    void GoToShown(int position);

    GridFilterProxy* Shown() const { return m_shown; }

private:
    void titleClicked(int column);

    QTableView* m_grid;
    GridFilterProxy* m_shown;
    TDbGridEhFilter* m_filter;
    TDBgridEhAgent* m_agent;
    QWidget* m_navigator;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

// The drug-list print of the drug windows: the grid's rows shown, under the title
// HospitalName + "药品信息", the page header "药理类别:" + pharmacological class and "剂型:" +
// dosage form, "第: N 页" at the right of each page's head, and the footer "操作员:" + the
// employee's name and "打印日期：" + today.
void PrintDrugListGrid(QTableView* grid, const QString& pharmText, const QString& formText);
