#pragma once
#include "core_ui/BaseWindows.h"
#include "dept_requests/SupplyRequisitions.h"

#include <QDialog>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;
class TExpandComboBox;
class TInputEditBDE;
class TRequestListModel;

// What the list hands the entry: the requisition (an empty number for a new one), who
// asks for it and, for an existing one, the issuing department and the request date.
struct TSupplyHandover {
    bool IsNew = true;
    QString Number;
    int DeptNo = 0;
    QString DeptName;
    int RequesterNo = 0;
    QString RequesterName;
    QString IssuingDept;
    QString Date;  // "YYYYMMDD"
};

// "物品领用录入": one requisition's goods. Add fills in the department's standing list;
// goods are picked through the lookup of the chosen supply department; the save writes the
// header and every line at once.
class TfrmGY_WPLYMX : public QDialog {
    Q_OBJECT
public:
    TfrmGY_WPLYMX(const TSupplyHandover& handover, QWidget* parent = nullptr);

    int Mode() const { return m_mode; }
    TSupplyLinesModel* Lines() const { return m_lines; }
    QString Number() const { return m_number; }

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
    QLabel* lblLYR = nullptr;
    QLineEdit* edtLYDH = nullptr;
    QLabel* lblLYRQ = nullptr;
    TExpandComboBox* edtffks = nullptr;
    QTableView* DBGridEh1 = nullptr;
    TInputEditBDE* edtWP = nullptr;
    QLabel* lblState = nullptr;
    QLabel* lblHint = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void SetButtonState(int mode);
    void IssuingChanged();
    bool IssuingChosen();
    void ShowGoodsLookup(int row, const QString& typed);
    void LeaveLookup();
    void CommitEditor();
    void EnterInGrid();
    void Guarded(const std::function<void()>& action);

    TSupplyHandover m_handover;
    TSupplyLinesModel* m_lines = nullptr;
    QString m_number;
    QString m_baseFilter = QStringLiteral("1=1");
    int m_mode = 0;
    int m_lookupRow = -1;
    bool m_shown = false;
};

// "物品领用申请": the department's requisitions of a date range, with their lines; opens
// the entry for a new or an own unissued requisition; asks again for a returned one and
// asks to write off an issued one.
class TfrmGY_WPLYDJ : public TfrmOperateModel {
    Q_OBJECT
public:
    explicit TfrmGY_WPLYDJ(QWidget* parent = nullptr);

    void FormActivate() override;
    void RefreshClick();
    void AddClick();
    void EditClick();
    void DeleteClick();
    void ReConfirmClick();
    void WriteOffClick();
    TRequestListModel* Requisitions() const { return m_heads; }
    TRequestListModel* RequisitionLines() const { return m_lines; }
    QString CurrentNumber() const;

    QToolButton* TBtnRefresh = nullptr;
    QToolButton* TBtnAdd = nullptr;
    QToolButton* TBtnDelete = nullptr;
    QToolButton* TBtnEdit = nullptr;
    QToolButton* TBtnExit = nullptr;
    QDateEdit* DTPFrom = nullptr;
    QDateEdit* DTPEnd = nullptr;
    QPushButton* BtnReConfirm = nullptr;
    QPushButton* BtnCxsq = nullptr;
    QTableView* DBGridEh1 = nullptr;
    QTableView* DBGridEh2 = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void CurrentChanged();
    void OpenEntry(const TSupplyHandover& handover);
    void Move(const QString& from, const QString& to);
    void Select(const QString& number);
    void Guarded(const std::function<void()>& action);

    TRequestListModel* m_heads = nullptr;
    TRequestListModel* m_lines = nullptr;
    bool m_shown = false;
};
