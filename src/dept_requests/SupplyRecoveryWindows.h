#pragma once
#include "core_ui/BaseWindows.h"
#include "dept_requests/SupplyEntryDialog.h"
#include "dept_requests/SupplyListWindow.h"
#include "dept_requests/SupplyRecovery.h"

#include <QDialog>
#include <memory>

class DbSession;
class GridFooter;
class RequestListModel;

// What the list hands the entry: the request (IsNew for a new one), who asks for it, the
// date and the recovering department of an existing one.
struct RecoveryHandover {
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
class TfrmGY_WPHSMX : public SupplyEntryDialog {
    Q_OBJECT
public:
    TfrmGY_WPHSMX(DbSession& db, const RecoveryHandover& handover, QWidget* parent = nullptr);
    ~TfrmGY_WPHSMX() override;

    RecoveryLinesModel* Lines() const { return m_lines; }
    QString Number() const { return m_number; }
    // The condition the goods lookup runs under.
    QString GoodsFilter() const;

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
    bool HeaderKey(QObject* watched, QKeyEvent* key) override;

private:
    struct Ui;
    QWidget* BuildHeader();
    QWidget* BuildStatusBar();
    bool CheckRows();

    std::unique_ptr<Ui> ui;
    RecoveryHandover m_handover;
    RecoveryLinesModel* m_lines = nullptr;
    QString m_number;
};

// "物品回收申请": the department's recovery requests of a date range, applied or
// returned, with their lines; opens the entry for a new or an own request and asks again
// for a returned one.
class TfrmGY_WPHSSQ : public SupplyListWindow {
    Q_OBJECT
public:
    explicit TfrmGY_WPHSSQ(DbSession& db, QWidget* parent = nullptr);

    void AddClick() override;
    void EditClick() override;
    void DeleteClick() override;
    void ReConfirmClick() override;
    RequestListModel* Requests() const { return m_heads; }
    RequestListModel* RequestLines() const { return m_lines; }

protected:
    DbResult LoadHeads(const QDate& from, const QDate& to) override;
    void CurrentChanged() override;

private:
    void OpenEntry(const RecoveryHandover& handover);

    GridFooter* Footer1 = nullptr;
    GridFooter* Footer2 = nullptr;
};
