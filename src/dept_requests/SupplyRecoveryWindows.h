#pragma once
#include "core_ui/BaseWindows.h"
#include "dept_requests/SupplyRecovery.h"

#include <QDialog>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;
class TExpandComboBox;
class TGridFooter;
class TInputEditBDE;
class TRequestListModel;

// What the list hands the entry: the request (IsNew for a new one), who asks for it, the
// date and the recovering department of an existing one.
struct TRecoveryHandover {
    bool IsNew = true;
    QString Number;
    QString DeptNo;
    QString DeptName;
    QString RequesterNo;
    QString RequesterName;
    QString Date;  // "YYYYMMDD"
    QString RecoveringDept;
    QString RecoveringName;
};

// "物品回收录入": one recovery request's goods. A new request takes its number when the
// entry is shown and again after every save, and the entry stays open for the next; an
// existing one closes after its save.
class TfrmGY_WPHSMX : public QDialog {
    Q_OBJECT
public:
    TfrmGY_WPHSMX(const TRecoveryHandover& handover, QWidget* parent = nullptr);

    int Mode() const { return m_mode; }
    TRecoveryLinesModel* Lines() const { return m_lines; }
    QString Number() const { return m_number; }
    // The condition the goods lookup runs under.
    QString GoodsFilter() const;

    void AddClick();
    void EditClick();
    void DeleteClick();
    void SaveClick();
    void CancelClick();
    void RefreshClick();

    QToolButton* TBtnAdd = nullptr;
    QToolButton* TBtnDelete = nullptr;
    QToolButton* TBtnEdit = nullptr;
    QToolButton* TBtnSave = nullptr;
    QToolButton* TBtnCancel = nullptr;
    QToolButton* TBtnRefresh = nullptr;
    QToolButton* TBtnExit = nullptr;
    TExpandComboBox* edtLyks = nullptr;
    TInputEditBDE* edtLYR = nullptr;
    QLineEdit* edtLYDH = nullptr;
    QDateEdit* DTPRq = nullptr;
    TExpandComboBox* EdtHsks = nullptr;
    QTableView* DBGridEh1 = nullptr;
    TInputEditBDE* edtWP = nullptr;
    QLabel* SB1 = nullptr;
    QLabel* SB2 = nullptr;
    QLabel* SB3 = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void SetButtonState(int mode);
    void ShowGoodsLookup(int row, const QString& typed);
    void LeaveLookup();
    bool CheckRows();
    void CommitEditor();
    void EnterInGrid();
    void Guarded(const std::function<void()>& action);

    TRecoveryHandover m_handover;
    TRecoveryLinesModel* m_lines = nullptr;
    QString m_number;
    int m_mode = 0;
    int m_lookupRow = -1;
    bool m_shown = false;
};

// "物品回收申请": the department's recovery requests of a date range, applied or
// returned, with their lines; opens the entry for a new or an own request and asks again
// for a returned one.
class TfrmGY_WPHSSQ : public TfrmOperateModel {
    Q_OBJECT
public:
    explicit TfrmGY_WPHSSQ(QWidget* parent = nullptr);

    void FormActivate() override;
    void RefreshClick();
    void AddClick();
    void EditClick();
    void DeleteClick();
    void ReConfirmClick();
    TRequestListModel* Requests() const { return m_heads; }
    TRequestListModel* RequestLines() const { return m_lines; }
    QString CurrentNumber() const;

    QToolButton* TBtnRefresh = nullptr;
    QToolButton* TBtnAdd = nullptr;
    QToolButton* TBtnDelete = nullptr;
    QToolButton* TBtnEdit = nullptr;
    QToolButton* TBtnExit = nullptr;
    QDateEdit* DTPFrom = nullptr;
    QDateEdit* DTPEnd = nullptr;
    QPushButton* BtnReConfirm = nullptr;
    QTableView* DBGridEh1 = nullptr;
    QTableView* DBGridEh2 = nullptr;
    TGridFooter* Footer1 = nullptr;
    TGridFooter* Footer2 = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void CurrentChanged();
    void OpenEntry(const TRecoveryHandover& handover);
    void Select(const QString& number);
    void Guarded(const std::function<void()>& action);

    TRequestListModel* m_heads = nullptr;
    TRequestListModel* m_lines = nullptr;
    bool m_shown = false;
};
