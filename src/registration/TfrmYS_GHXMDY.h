/*
 * Holds the state of a grid window whose edits wait in memory until they are saved. m_lines
 * mirrors the grid row by row, m_deleted lists table rows to drop, and m_mode says which actions
 * are open.
 */
#pragma once
#include "core_ui/BaseWindows.h"
#include "registration/CategoryItems.h"

class DbSession;
class QLabel;
class QPushButton;
class QTableWidget;
class TInputEditBDE;

// "挂号带出诊疗项目对应": the treatment items each registration category brings along. Lines
// are added, changed and deleted in the grid and written together by the save.
class TfrmYS_GHXMDY : public TfrmOperateModel {
    Q_OBJECT
public:
    explicit TfrmYS_GHXMDY(DbSession& db, QWidget* parent = nullptr);

    // The values are grid column numbers; Enter and Tab rely on their order.
    enum Column { ColCategory = 0, ColItem = 1, ColUse = 2, ColRemark = 3 };

    void SetEditMode(int mode);
    int EditMode() const { return m_mode; }
    void Refresh();
    void AddClick();
    void ModifyClick();
    void SaveClick();
    void CancelClick();
    void DeleteClick();
    void ShowCategoryPicker(const QString& typed);
    void ShowItemPicker(const QString& typed);
    void LeaveCategoryPicker();
    void LeaveItemPicker();

    // Shows the list as it stands, unsaved changes included.
    const std::vector<CategoryItemLine>& Lines() const { return m_lines; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    DbSession& m_db;
    void fillGrid();
    void showLine(int row);
    void appendLine();
    void removeLine(int row);
    void goTo(int row, int column);
    void lineEdited(int row, int column);

    std::vector<CategoryItemLine> m_lines;
    // Ids of removed lines that the next save deletes; Refresh() empties it.
    std::vector<qint64> m_deleted;
    int m_mode = 0;
    // Line the cursor returns to after a reload, 0 for none.
    qint64 m_savedId = 0;
    bool m_returnToSaved = false;
    // True while code writes cells, so that change signals are not taken for user edits.
    bool m_filling = false;
    // Row the open lookup belongs to, even if the grid's cursor has moved on.
    int m_lookupRow = -1;
    bool m_shown = false;

    QPushButton* btnAdd = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnModify = nullptr;
    QPushButton* btnRefresh = nullptr;
    QPushButton* btnExit = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnFirst = nullptr;
    QPushButton* btnPrior = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnLast = nullptr;
    QTableWidget* grid = nullptr;
    TInputEditBDE* edtLB = nullptr;  // the category lookup
    TInputEditBDE* edtXM = nullptr;  // the item lookup
    QLabel* SB1 = nullptr;
    QLabel* SB2 = nullptr;
    QLabel* SB3 = nullptr;
};
