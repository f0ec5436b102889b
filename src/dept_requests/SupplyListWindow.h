#pragma once
#include "core_ui/BaseWindows.h"
#include "db/DbResult.h"
#include "dept_requests/RequestGrids.h"

#include <QDate>
#include <functional>
#include <vector>

class DbSession;
class QDateEdit;
class QHBoxLayout;
class QPushButton;
class QTableView;
class QToolButton;
class QVBoxLayout;

// What the lists of the supply room's requests share (requisitions, recovery requests):
// the tool bar, the date range with the button that asks again for a returned request,
// the grid of the department's requests over the grid of the current one's lines, and
// keeping the current request across a refresh. The window reads and writes through the
// session its factory hands it.
class SupplyListWindow : public TfrmOperateModel {
    Q_OBJECT
public:
    void FormActivate() override;
    void RefreshClick();
    QString CurrentNumber() const;

    virtual void AddClick() = 0;
    virtual void EditClick() = 0;
    virtual void DeleteClick() = 0;
    virtual void ReConfirmClick() = 0;

protected:
    // The captions are the window's own; numberField is the request number's field of
    // the heads.
    struct ListCaptions {
        QString ObjectName;
        QString Title;
        QString DateLabel;
        QString ReConfirm;
        QString NumberField;
    };
    SupplyListWindow(DbSession& db, const ListCaptions& captions, std::vector<RequestGridColumn> heads,
                     std::vector<RequestGridColumn> lines, QWidget* parent);

    // The department's requests of the dates.
    virtual DbResult LoadHeads(const QDate& from, const QDate& to) = 0;
    // The lines and the buttons follow the current request.
    virtual void CurrentChanged() = 0;

    void showEvent(QShowEvent* e) override;
    void Select(const QString& number);
    void Guarded(const std::function<void()>& action);

    // The widgets a list adds to or follows: the grid of the requests, the grid of the
    // current one's lines, the dates and the button that asks again.
    QTableView* HeadGrid() const { return DBGridEh1; }
    QTableView* LineGrid() const { return DBGridEh2; }
    QDateEdit* DateFrom() const { return DTPFrom; }
    QDateEdit* DateTo() const { return DTPEnd; }
    QPushButton* ReConfirmButton() const { return BtnReConfirm; }

    DbSession& m_db;
    RequestListModel* m_heads = nullptr;
    RequestListModel* m_lines = nullptr;
    QHBoxLayout* m_filterRow = nullptr;
    QVBoxLayout* m_layout = nullptr;
    bool m_shown = false;

private:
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
    QString m_numberField;
};
