#pragma once
#include "core_ui/BaseWindows.h"

#include <QVariant>

class QLabel;
class QToolButton;
class TCachedRowsModel;
class TDictGrid;

// "传染病维护": the dictionary of infectious-disease names (BM_JBMCZD), every row edited
// in one grid and written together by 保存. Only the name is typed; the code comes from
// the dictionary's sequence and the initials from the name.
class TfrmYS_CRBWH : public TfrmOperateModel {
    Q_OBJECT
public:
    explicit TfrmYS_CRBWH(QWidget* parent = nullptr);

    // 0 browse, 1 adding, 2 editing.
    void SetEditState(int state);
    int EditState() const { return m_state; }
    bool CheckRows();
    void Refresh();
    void TBtnAddClick();
    void TBtnEditClick();
    void TBtnDeleteClick();
    void TBtnSaveClick();
    void TBtnCancelClick();

    TDictGrid* DBGridEh1 = nullptr;
    TCachedRowsModel* QueryCR = nullptr;
    QToolButton* TBtnAdd = nullptr;
    QToolButton* TBtnDelete = nullptr;
    QToolButton* TBtnEdit = nullptr;
    QToolButton* TBtnSave = nullptr;
    QToolButton* TBtnCancel = nullptr;
    QToolButton* TBtnRefresh = nullptr;
    QToolButton* TBtnExit = nullptr;
    QToolButton* TBtnHelp = nullptr;
    QWidget* DBNav = nullptr;
    QLabel* SB[3] = {nullptr, nullptr, nullptr};

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    bool GridKeyDown(QKeyEvent* e);
    void AppendWithCode();
    void NameTyped(int row, const QString& field);
    int CurrentRow() const;
    int RowOfCode(const QVariant& code) const;

    int m_state = 0;
    QVariant m_bookmark;
    bool m_deleted = false;
    bool m_shown = false;
};
