#pragma once
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class DbSession;
class QAbstractItemModel;
class QKeyEvent;
class QLabel;
class QTableView;
class QToolBar;
class QToolButton;
class QWidget;
class TInputEditBDE;

// What the goods entries of the supply room share (a requisition, a recovery request):
// the tool bar and its states, the heading, the goods grid with its lookup cell, and the
// keys of the grid. An entry builds its own header and lines and says what a pick writes;
// it reads and writes through the session the list hands it.
class SupplyEntryDialog : public QDialog {
    Q_OBJECT
public:
    int Mode() const { return m_mode; }

    virtual void AddClick() = 0;
    virtual void EditClick() = 0;
    virtual void DeleteClick() = 0;
    virtual void SaveClick() = 0;
    virtual void CancelClick() = 0;
    virtual void RefreshClick() = 0;

protected:
    // The goods of the lookup: the view, its FieldList (four lines a column) and how many
    // columns it has.
    struct GoodsSource {
        QString Table;
        QStringList Fields;
        int FieldNumber = 0;
    };
    // Where Enter goes in a line: the goods name, then each stop in turn, then the next line.
    struct GoodsColumns {
        int Name = 0;
        std::vector<int> EnterStops;
    };

    SupplyEntryDialog(DbSession& db, const QString& objectName, const QString& title, const QString& heading,
                      QWidget* parent);

    // The grid over the lines, with the goods lookup in its name cells. Called after the
    // header is built, so that the tab order runs from the header into the grid.
    void BuildGoodsGrid(QAbstractItemModel* lines, const GoodsSource& goods, const GoodsColumns& columns);
    // The window's layout: tool bar, heading, header, grid, status row.
    void LayOut(QWidget* head, QWidget* status);
    // The labels that show the mode and the hint of the editing modes.
    void SetStateLabels(QLabel* state, QLabel* hint);

    // 0 browsing, 1 adding, 2 editing.
    void SetButtonState(int mode);
    void Guarded(const std::function<void()>& action);
    void CommitEditor();
    void LeaveLookup();
    void EnterInGrid();

    // The header's fields follow the mode.
    virtual void HeaderFollowsMode(bool browse) = 0;
    // A pick of the lookup on a line: chosen(field) is the picked goods' value of a field.
    virtual void TakeGoods(int row, const std::function<QString(const char*)>& chosen) = 0;
    virtual int AppendEmptyLine() = 0;
    virtual void RemoveLine(int row) = 0;
    // A key in the header, before the grid's keys; true when taken.
    virtual bool HeaderKey(QObject* watched, QKeyEvent* key);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

    // The goods grid and the lookup in its name cells.
    QTableView* Grid() const { return DBGridEh1; }
    TInputEditBDE* GoodsLookup() const { return edtWP; }

    DbSession& m_db;
    int m_mode = 0;
    bool m_shown = false;

private:
    void ShowGoodsLookup(int row, const QString& typed);

    QToolButton* TBtnAdd = nullptr;
    QToolButton* TBtnDelete = nullptr;
    QToolButton* TBtnEdit = nullptr;
    QToolButton* TBtnSave = nullptr;
    QToolButton* TBtnCancel = nullptr;
    QToolButton* TBtnRefresh = nullptr;
    QToolButton* TBtnExit = nullptr;
    QTableView* DBGridEh1 = nullptr;
    TInputEditBDE* edtWP = nullptr;

    QToolBar* m_bar = nullptr;
    QLabel* m_heading = nullptr;
    QLabel* m_state = nullptr;
    QLabel* m_hint = nullptr;
    QAbstractItemModel* m_goods = nullptr;
    GoodsColumns m_columns;
    int m_lookupRow = -1;
};
