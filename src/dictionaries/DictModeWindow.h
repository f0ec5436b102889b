#pragma once
#include "core_ui/BaseWindows.h"
#include "dictionaries/DictionaryRules.h"
#include "widgets/CachedRowsModel.h"

#include "widgets/GridFilter.h"

#include <QVariant>
#include <vector>

class DbError;
class DbSession;
class QLabel;
class QLineEdit;
class QStatusBar;
class QToolBar;
class QToolButton;
class DictGrid;

// A dictionary window of the mode-number kind: one editable grid over one table, the
// changes held in the window until Save writes them in one unit of work; the mode
// FOperMode (0 browse, 1 add, 2 modify) decides the buttons. Members give their table,
// statement, columns and checks (the virtual settings below) and what differs.
class DictModeWindow : public TfrmOperateModel {
    Q_OBJECT
public:
    explicit DictModeWindow(DbSession& db, QWidget* parent = nullptr);

    int FOperMode = 0;

    // The member's settings.
    virtual DictTable Table() const = 0;
    virtual QString SelectSql() const = 0;
    virtual QList<CachedRowsModel::Column> Columns() const = 0;
    // The grid columns that may stay blank.
    virtual QStringList OptionalFields() const { return {}; }
    // The column whose typing fills the search codes.
    virtual QString NameField() const = 0;
    // Values set after the search codes when the name is typed.
    virtual void SetNameDefaults(int /*row*/) {}
    // A check of a row's formats after the blank check; false after its message.
    virtual bool CheckRowFormats(int /*row*/) { return true; }
    // Whether a refused row is dropped with "含有重复记录,自动删除后保存!".
    virtual bool HasUpdateErrorHandler() const { return true; }
    // A failed save: by default rolled back without a message, the mode kept.
    virtual void SaveFailed(const DbError& error);
    // Reads the lookup tables of the grid's lists (when the window shows).
    virtual void LoadLookups() {}
    // The values bound to the placeholders of SelectSql, in order.
    virtual QVariantList SelectValues() const { return {}; }
    // A row was appended (Add, Enter past the last column, Down in the last row).
    virtual void NewRecord(int /*row*/) {}
    // The question before a deletion; false keeps the row.
    virtual bool ConfirmDelete(int row);
    // A key of the grid before the pattern's own keys; true when the member took it.
    virtual bool MemberKeyDown(QKeyEvent* /*e*/) { return false; }
    // The user set a field through the grid (before the name's search codes).
    virtual void FieldTyped(int /*row*/, const QString& /*field*/) {}
    // Save, after the open cell went into its row and before the checks.
    virtual void PrepareSave() {}
    // The rows were read again (Show, Refresh, after a save).
    virtual void AfterLoad() {}

    // The operations, as the buttons run them.
    // The state-word members (DictStateWindow) give their own Show, state, Modify,
    // Delete and Save.
    virtual void SetButtonState(int Mode);
    bool CheckRows();
    void TBtnAddClick();
    virtual void TBtnEditClick();
    virtual void TBtnDeleteClick();
    virtual void TBtnSaveClick();
    void TBtnCancelClick();
    void TBtnRefreshClick();
    void TBtnExitClick();
    virtual void FormShow();
    virtual bool FormCloseQuery();

    // The grid tools: Filter asks a condition on the current column and shows the rows
    // that meet every condition asked (Refresh shows all again); Options lets the user
    // choose the shown columns; Print previews the rows shown under PrintTitle(); a click
    // on a column title in browse reads the rows again ordered by that column (a second
    // click on it the other way round). Help is shown and does nothing.
    struct GridTools {
        QString filterCaption;  // empty: no filter
        QString printCaption;   // empty: no print
        bool options = false;
        bool titleSort = false;
        bool help = false;
    };
    void TBtnFilterClick();
    void TBtnSelectClick();
    void TBtnPrintClick();
    virtual QString PrintTitle() const { return windowTitle(); }
    const std::vector<TFieldList>& FilterConditions() const { return m_conditions; }
    // Whether a row is shown (the filter hides the others).
    bool RowShown(int row) const;
    // The column and direction the title sort reads by; -1 none.
    int SortColumn() const { return m_sortColumn; }

    CachedRowsModel* Model() const { return m_model; }
    // The grid row and column of the cursor.
    int CurrentRow() const;
    int CurrentColumn() const;

    QLabel* SBPanel[3] = {nullptr, nullptr, nullptr};

protected:
    // Builds the grid's columns; the constructor of a member calls it once its own
    // members exist.
    void SetUpGrid();
    // The window's extra widgets go above the grid.
    void AddAboveGrid(QWidget* w);
    // The filter has narrowed the rows shown (a state-word member may change its state).
    virtual void Filtered() {}
    // A refresh has shown every row again.
    virtual void FilterCleared() {}
    // Shows the grid tools the member has.
    void UseGridTools(const GridTools& tools);
    // The grid tools follow the state: usable in browse only.
    void SetGridToolsEnabled(bool browse);
    // The cursor left a cell (a member stamps the row).
    virtual void ColExit(int /*row*/, int /*column*/) {}
    // Enter in modes 1 and 2: on to the next writable column, past the last a new row.
    virtual void EnterNextColumn();
    void AppendRow();
    // The cursor moved to another row (after the pattern's own steps).
    virtual void RowChanged(int /*row*/) {}
    // Shows a lookup edit over the current cell (three pixels wider), with a text, focused.
    void ShowLookupOverCell(QLineEdit* edit, const QString& text);

    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

    // The session the window reads and stores on, handed in by its factory.
    DbSession& db() const { return m_db; }

private:
    bool GridKeyDown(QKeyEvent* e);
    void NameTyped(int row, const QString& field);
    void CurrentCellChanged(const QModelIndex& now, const QModelIndex& before);
    QVariant KeyOf(int row) const;
    int RowOfKey(const QVariant& key) const;
    void ApplyGridColour();

    DbSession& m_db;
    CachedRowsModel* m_model = nullptr;
    QVariant m_bookmark;  // the key of the row remembered by Modify and Delete
    bool m_bookmarkSet = false;
    bool m_deleted = false;
    bool m_shown = false;
    bool m_dropping = false;
    void applyFilter();
    void titleClicked(int column);
    GridTools m_tools;
    std::vector<TFieldList> m_conditions;
    TDBgridEhAgent* m_agent = nullptr;
    int m_sortColumn = -1;
    bool m_sortDescending = false;

protected:
    // Members build on the same tool bar and grid.
    QToolBar* ToolBar1 = nullptr;
    QToolButton* TBtnAdd = nullptr;
    QToolButton* TBtnDelete = nullptr;
    QToolButton* TBtnEdit = nullptr;
    QToolButton* TBtnSave = nullptr;
    QToolButton* TBtnCancel = nullptr;
    QToolButton* TBtnRefresh = nullptr;
    QToolButton* TBtnExit = nullptr;
    QToolButton* TBtnHelp = nullptr;
    // The grid tools a member may have (hidden until it asks for them, UseGridTools).
    QToolButton* TBtnFilter = nullptr;  // 过滤: rows that meet a condition on a column
    QToolButton* TBtnSelect = nullptr;  // 选项: the column chooser
    QToolButton* TBtnPrint = nullptr;   // 打印: the grid's print preview
    QWidget* DBNav = nullptr;
    DictGrid* DBGridEh1 = nullptr;
    QStatusBar* SB = nullptr;
};
