#pragma once
#include "core_ui/BaseWindows.h"
#include "templates/CategoryTree.h"
#include "templates/OrderCategories.h"
#include "templates/OrderTemplateLines.h"
#include "templates/OrderTemplates.h"
#include "templates/TemplateSession.h"
#include "widgets/GridRoutines.h"

#include <QPointer>
#include <QTreeWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;
class QTableView;
class QTableWidget;
class QTextEdit;
class QToolBar;
class QToolButton;
class TDBgridEhAgent;
class TDbGridEhFilter;
class DictGrid;
class TExpandComboBox;
class TInputEditBDE;
class TUserMaskEdit;

// The order-template maintenance windows: one design at three scopes. Left the category
// tree of the scope; right the template list with the header editors below it; at the
// bottom the line pages 西成药, 诊疗 and 中药. The window keeps a state word (ADD, EDIT,
// SAVE, CANCEL, REFRESH) and the side the buttons act on (the categories or the
// templates); the rules live in OrderCategories and the template and line routines.
class OrderTemplateWindow : public TfrmOperateModel {
    Q_OBJECT
public:
    enum TTarget { CategorySide, TemplateSide };

    OrderTemplateWindow(DbSession& db, OrderScope scope, const QString& caption, QWidget* parent);
    ~OrderTemplateWindow() override;

    OrderScope Scope() const { return m_scope; }
    bool Personal() const { return m_scope == OrderScope::Personal; }

    // ---- state
    QString FState;
    TTarget FTarget = CategorySide;
    QString FCategoryCode;
    QString FTemplateId;
    QStringList CategoryCodes;
    bool FWesternTouched = false;
    bool FItemsTouched = false;
    bool FHerbalTouched = false;
    GroupHead FGroupHead;

    // ---- the operations, as the buttons and keys run them
    void FormShow();
    void SetState(const QString& state);
    void LoadTree();
    void TrVwYzMblbChange(QTreeWidgetItem* node);
    void TrVwYzMblbDragDrop(QTreeWidgetItem* dragged, QTreeWidgetItem* target);
    void TBtnAddClick();
    void TBtnEditClick();
    void TBtnDeleteClick();
    void TBtnInsertClick();
    void TBtnSaveClick();
    void TBtnCancelClick();
    void TBtnRefreshClick();
    void TBtnUpClick();
    void TBtnDownClick();
    void TBtnSaveAsClick();
    void TBtnFilterClick();
    void TBtnOptionClick();
    void TBtnPrintClick();
    void TBtnExitClick();
    void OpenTemplateList();
    void ShowTemplate();
    void ShowTemplateHeader();
    void ShowTemplateLines();
    void ClearTemplateEditors();
    void ClearHerbalGrid();
    void SelectPageWithLines();
    bool Editing() const { return FState == QStringLiteral("ADD") || FState == QStringLiteral("EDIT"); }
    bool EditingTemplate() const { return FTarget == TemplateSide && Editing(); }

    // The template list's current row: its id and the row's values; -1 when none.
    int CurrentListRow() const;
    QString ListValue(int row, const QString& field) const;
    int ListRowCount() const;
    // The grid of the active page (the herbal grid on 中药).
    QWidget* ActivePageGrid() const;
    // The herbal page as slots and its editors.
    HerbalTemplateLines ReadHerbalGrid() const;
    void FillHerbalGrid(const HerbalTemplateLines& lines);
    // The remark editor's text (a rich edit or a single line by the member).
    QString RemarkText() const;
    void SetRemarkText(const QString& text);
    TemplateHeader HeaderFromEditors() const;

    TemplateLinesModel* WesternModel() const { return m_western; }
    TemplateLinesModel* ItemModel() const { return m_items; }
    OrderCategories& Categories() { return m_categories; }
    GridQuery& QueryYzmb() { return m_queryYzmb; }

    bool FormKeyDown(QKeyEvent* e) override;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The window's widgets, by their component names.
    struct Ui {
        QToolBar* ToolBar1 = nullptr;
        QToolButton* TBtnAdd = nullptr;
        QToolButton* TBtnInsert = nullptr;
        QToolButton* TBtnDelete = nullptr;
        QToolButton* TBtnEdit = nullptr;
        QToolButton* TBtnUp = nullptr;
        QToolButton* TBtnDown = nullptr;
        QToolButton* TBtnFilter = nullptr;
        QToolButton* TBtnOption = nullptr;
        QToolButton* TBtnRefresh = nullptr;
        QToolButton* TBtnSave = nullptr;
        QToolButton* TBtnCancel = nullptr;
        QToolButton* TBtnSaveAs = nullptr;
        QToolButton* TBtnImport = nullptr;  // personal
        QToolButton* TBtnPrint = nullptr;   // department, hospital-wide (hidden)
        QToolButton* TBtnExit = nullptr;

        QLineEdit* EdtYzlbmc = nullptr;
        CategoryTree* TrVwYzMblb = nullptr;
        QMenu* PopupMenuTree = nullptr;
        TExpandComboBox* EcombSYYY = nullptr;  // hospital-wide
        TInputEditBDE* InpEdtLBMC = nullptr;

        QTableView* DBGridEhYzmb = nullptr;
        QWidget* PnlYzmb = nullptr;
        QLineEdit* EdtMbmc = nullptr;
        QLineEdit* EdtPysm = nullptr;
        QLineEdit* EdtWbsm = nullptr;
        TExpandComboBox* ECmbYxbz = nullptr;
        QWidget* EdtBz = nullptr;
        QLabel* Label8 = nullptr;
        TInputEditBDE* InpEdtMBMC = nullptr;

        QTabWidget* PageControl1 = nullptr;
        QWidget* TabXcy = nullptr;
        QWidget* TabZl = nullptr;
        QWidget* TabCy = nullptr;
        TExpandComboBox* ExpComYFBM = nullptr;
        TExpandComboBox* ExpComYFBM1 = nullptr;
        DictGrid* DBGridXymx = nullptr;
        DictGrid* DBGridZlmx = nullptr;
        QTableWidget* TsGridCymx = nullptr;
        TExpandComboBox* ECmbZjyf = nullptr;
        QLineEdit* EdtYyzf = nullptr;
        TUserMaskEdit* EdtTs = nullptr;

        TInputEditBDE* InpEdtXcy = nullptr;
        TInputEditBDE* InpEdtYf = nullptr;
        TInputEditBDE* InpEdtPc = nullptr;
        TInputEditBDE* InpEdtYyzf = nullptr;
        TInputEditBDE* InpEdtZl = nullptr;
        TInputEditBDE* InpEdtZlpc = nullptr;
        TInputEditBDE* InpEdtCy = nullptr;
        TInputEditBDE* InpEdtXmyf = nullptr;
        TInputEditBDE* InpEdtCyYyzf = nullptr;

        TDbGridEhFilter* DbGridEhFilter1 = nullptr;
        TDBgridEhAgent* DBgridEhAgent1 = nullptr;
    };

    // Layout, by part.
    void BuildToolBar();
    void BuildCategoryPanel(QWidget* host);
    void BuildTemplatePanel(QWidget* host);
    void BuildTemplateList(QWidget* host);
    void BuildTemplateHeader(QWidget* host);
    void BuildLinePages(QWidget* host);
    void BuildWesternPage(const QColor& readOnly);
    void BuildItemPage(const QColor& readOnly);
    void BuildHerbalPage();
    void BuildLookups();

    // The category side.
    QTreeWidgetItem* SelectedNode() const;
    QString NodeCode(QTreeWidgetItem* node) const;
    void SelectNodeAt(int absoluteIndex);
    // Makes a node the current one; the selection handler runs even when it already was.
    void SelectNode(QTreeWidgetItem* node);
    QString BranchCode() const;
    QString BranchForAdd() const;
    void SaveCategory();
    void CancelCategory();
    bool CategoryFocus() const;
    void UpdateOrderButtons();

    // The template side.
    void SaveTemplate();
    void CancelTemplate();
    void DeleteTemplates();
    void SelectTemplateId(const QString& id);
    void HeaderNameEdited();
    void ApplyHerbalEditorState();

    // The line pages.
    void DeleteLine();
    void MoveLine(bool up);
    bool GridKey(DictGrid* grid, QKeyEvent* e);
    bool HerbalKey(QKeyEvent* e);
    void EnterNextColumn(DictGrid* grid);
    void TabColumn(DictGrid* grid, int step);
    void AppendLine(DictGrid* grid);
    void OpenLookup(TInputEditBDE* edit, QWidget* over, const QRect& cell, const QString& text);
    void OpenGridLookup(DictGrid* grid, const QString& field, const QString& text);
    void LookupEnter(TInputEditBDE* edit);
    void LookupLeft(TInputEditBDE* edit);
    void ReturnFromLookup(TInputEditBDE* edit, bool keepChoice);
    void WriteLookupRow(TInputEditBDE* edit);
    void SetDrugLookupFilter(TInputEditBDE* edit, bool herbal);
    void SetItemLookupFilter();
    void WesternCellChanged(const QModelIndex& now, const QModelIndex& before);
    void TouchWestern();
    void TouchItems();
    void TouchHerbal();
    bool HerbalNameColumn(int column) const;
    bool HerbalUsageColumn(int column) const;
    bool HerbalQuantityColumn(int column) const;
    bool HerbalOrLookupFilter(QObject* watched, QEvent* e);
    bool IsOwnLookup(const TInputEditBDE* edit) const;
    TInputEditBDE* MakeLookup(const char* name, const QString& table, const QStringList& fields,
                              const QStringList& searchFields, const QString& filter);

    Ui m_ui;
    DbSession& m_db;
    OrderScope m_scope;
    OrderCategories m_categories;
    GridQuery m_queryYzmb;
    QAbstractItemModel* m_listCaptions = nullptr;
    TemplateLinesModel* m_western = nullptr;
    TemplateLinesModel* m_items = nullptr;
    bool m_shown = false;
    bool m_loadingTree = false;
    bool m_listing = false;
    bool m_fillingHerbal = false;
    // A category being added: its parent, as it was before the new node came in.
    QString m_addParentCode;
    // The side the last 增加, 修改 or 删除 acted on (refresh reselects for the templates).
    TTarget m_lastTarget = CategorySide;
    bool m_orderByFocus = false;
    // Where the open look-up writes: its grid cell (or the herbal cell).
    int m_lookupRow = -1;
    int m_lookupColumn = -1;
    QList<TInputEditBDE*> m_lookups;
    // The look-up being closed by its own Enter (its focus leaving writes nothing more).
    TInputEditBDE* m_returning = nullptr;
};

// "个人医嘱模板维护": the doctor's own templates (S_Mbsz "医师处方模板(&M)").
class TfrmYs_Gryzmbwh : public OrderTemplateWindow {
    Q_OBJECT
public:
    explicit TfrmYs_Gryzmbwh(DbSession& db, QWidget* parent = nullptr);
    explicit TfrmYs_Gryzmbwh(QWidget* parent = nullptr) : TfrmYs_Gryzmbwh(TemplateSession(), parent) {}
};

// "科室医嘱模板维护": the login department's templates (YS_S_KSCFMBWH "科室处方模板").
class TfrmYs_Ksyzmbwh : public OrderTemplateWindow {
    Q_OBJECT
public:
    explicit TfrmYs_Ksyzmbwh(DbSession& db, QWidget* parent = nullptr);
    explicit TfrmYs_Ksyzmbwh(QWidget* parent = nullptr) : TfrmYs_Ksyzmbwh(TemplateSession(), parent) {}
};

// "全院医嘱模板维护": the hospital-wide templates of a branch hospital (YS_S_QYCFMBWH
// "全院处方模板").
class TfrmYs_Qyyzmbwh : public OrderTemplateWindow {
    Q_OBJECT
public:
    explicit TfrmYs_Qyyzmbwh(DbSession& db, QWidget* parent = nullptr);
    explicit TfrmYs_Qyyzmbwh(QWidget* parent = nullptr) : TfrmYs_Qyyzmbwh(TemplateSession(), parent) {}
};

// Registers the windows of this folder with the window registry, under the class names
// the main window's commands open.
void RegisterTemplateWindows();
