#pragma once
#include "core_ui/BaseWindows.h"

#include <QVariant>
#include <memory>

class DbSession;

// "传染病维护": the dictionary of infectious-disease names (BM_JBMCZD), every row edited
// in one grid and written together by 保存. Only the name is typed; the code comes from
// the dictionary's sequence and the initials from the name.
class TfrmYS_CRBWH : public TfrmOperateModel {
    Q_OBJECT
public:
    explicit TfrmYS_CRBWH(DbSession& db, QWidget* parent = nullptr);
    ~TfrmYS_CRBWH() override;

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

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    struct Ui;
    bool GridKeyDown(QKeyEvent* e);
    void AppendWithCode();
    void NameTyped(int row, const QString& field);
    int CurrentRow() const;
    int RowOfCode(const QVariant& code) const;

    DbSession& m_db;
    std::unique_ptr<Ui> ui;
    int m_state = 0;
    QVariant m_bookmark;
    bool m_deleted = false;
    bool m_shown = false;
};
