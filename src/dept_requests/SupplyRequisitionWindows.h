#pragma once
#include "core_ui/BaseWindows.h"
#include "dept_requests/SupplyEntryDialog.h"
#include "dept_requests/SupplyListWindow.h"
#include "dept_requests/SupplyRequisitions.h"

#include <QDialog>
#include <memory>

class DbSession;
class QPushButton;
class RequestListModel;

// What the list hands the entry: the requisition (an empty number for a new one), who
// asks for it and, for an existing one, the issuing department and the request date.
struct SupplyHandover {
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
class TfrmGY_WPLYMX : public SupplyEntryDialog {
    Q_OBJECT
public:
    TfrmGY_WPLYMX(DbSession& db, const SupplyHandover& handover, QWidget* parent = nullptr);
    ~TfrmGY_WPLYMX() override;

    SupplyLinesModel* Lines() const { return m_lines; }
    QString Number() const { return m_number; }

    void AddClick() override;
    void EditClick() override;
    void DeleteClick() override;
    void SaveClick() override;
    void CancelClick() override;
    void RefreshClick() override;

protected:
    void showEvent(QShowEvent* e) override;
    void HeaderFollowsMode(bool browse) override;
    void TakeGoods(int row, const std::function<QString(const char*)>& chosen) override;
    int AppendEmptyLine() override;
    void RemoveLine(int row) override;

private:
    struct Ui;
    QWidget* BuildHeader();
    QWidget* BuildStatusBar();
    void FillIssuingDepartments();
    void IssuingChanged();
    bool IssuingChosen();

    std::unique_ptr<Ui> ui;
    SupplyHandover m_handover;
    SupplyLinesModel* m_lines = nullptr;
    QString m_number;
    QString m_baseFilter = QStringLiteral("1=1");
};

// "物品领用申请": the department's requisitions of a date range, with their lines; opens
// the entry for a new or an own unissued requisition; asks again for a returned one and
// asks to write off an issued one.
class TfrmGY_WPLYDJ : public SupplyListWindow {
    Q_OBJECT
public:
    explicit TfrmGY_WPLYDJ(DbSession& db, QWidget* parent = nullptr);

    void AddClick() override;
    void EditClick() override;
    void DeleteClick() override;
    void ReConfirmClick() override;
    void WriteOffClick();
    RequestListModel* Requisitions() const { return m_heads; }
    RequestListModel* RequisitionLines() const { return m_lines; }

protected:
    DbResult LoadHeads(const QDate& from, const QDate& to) override;
    void CurrentChanged() override;

private:
    void OpenEntry(const SupplyHandover& handover);
    void Move(const QString& from, const QString& to, const QString& action);

    QPushButton* BtnCxsq = nullptr;
};
