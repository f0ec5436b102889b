#pragma once
#include "core_ui/BaseWindows.h"
#include "dictionaries/IcdClassTree.h"

class DbSession;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class CachedRowsModel;
class DictGrid;
class TInputEditBDE;

// "国际疾病标准分类码维护": the hospital's ICD classification tree (BM_ICD000). A node is
// added under the selected one with the next free code, edited in the editors above the
// tree and stored at once; a node of the hospital's own lists its ICD codes (BM_ICDMX0)
// in the code panel, which adds and deletes them on its own buttons.
class TfrmYS_ICDBMFLWH : public TfrmOperateModel {
    Q_OBJECT
public:
    explicit TfrmYS_ICDBMFLWH(DbSession& db, QWidget* parent = nullptr);

    QString FState;        // "BROWSE", "ADD", "EDIT"
    QString FLastSavedId;  // the node selected when the tree is next loaded

    CachedRowsModel* Codes() const { return m_codes; }
    // The record of a node (the root's: id "0", segment "A").
    Tzdfl NodeRecord(const QTreeWidgetItem* node) const;
    QString NodeCode(const QTreeWidgetItem* node) const;

    void SetState(const QString& word);
    void LoadTree();
    void ShowNode();
    void BtnAddClick();
    void BtnEditClick();
    void BtnSaveClick();
    void BtnCancelClick();
    void BtnRefreshClick();
    void BtnDeleteClick();
    void LoadNodeRanges();
    void BtnAdd_ICDClick();
    void BtnSave_ICDClick();
    void BtnDelete_ICDClick();
    void BthRefresh_ICDClick();
    void InpEdtXyzdExit();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QWidget* buildNodeEditors();
    void buildCodePanel();
    void connectActions();
    void BuildTree(const QList<IcdClassRow>& rows);
    void ClearNodeEdits();
    void setNode(QTreeWidgetItem* item, const Tzdfl& record, const QString& code, const QString& data);
    void codePanelBrowse();
    bool codeGridKey(QKeyEvent* e);
    void selectionChanged(QTreeWidgetItem* now, QTreeWidgetItem* before);

    DbSession& m_db;
    CachedRowsModel* m_codes = nullptr;
    bool m_shown = false;
    bool m_restoring = false;
    int m_lookupRow = -1;

    // The widgets, each under its objectName.
    struct Ui {
        QToolButton* BtnAdd = nullptr;
        QToolButton* BtnEdit = nullptr;
        QToolButton* BtnDelete = nullptr;
        QToolButton* BtnRefresh = nullptr;
        QToolButton* BtnCancel = nullptr;
        QToolButton* BtnSave = nullptr;
        QToolButton* btnclose = nullptr;
        QLineEdit* EditJBLBMS = nullptr;
        QLineEdit* EditPYSM = nullptr;
        QLineEdit* EditBH = nullptr;
        QLineEdit* EditBH1 = nullptr;
        QLineEdit* EditICDStart = nullptr;
        QLineEdit* EditICDEnd = nullptr;
        QCheckBox* CheckBoxZDYBZ0 = nullptr;
        QGroupBox* GroupICD = nullptr;
        DictGrid* DBGridEh1 = nullptr;
        QToolButton* BtnAdd_ICD = nullptr;
        QToolButton* BtnDelete_ICD = nullptr;
        QToolButton* BtnSave_ICD = nullptr;
        QToolButton* BthRefresh_ICD = nullptr;
        TInputEditBDE* InpEdtXyzd = nullptr;
        QTreeWidget* fcTreeViewICD = nullptr;
    };
    Ui ui;
};
