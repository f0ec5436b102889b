#pragma once
#include "db/SqlStatement.h"
#include "core_ui/BaseWindows.h"
#include "widgets/GridRoutines.h"

#include <QDate>

class DbSession;
class QDateEdit;
class QLineEdit;
class QPushButton;
class TDBGridEh;
class TDBgridEhAgent;
class TDbGridEhFilter;
class TExpandComboBox;
class HistoryColumnsModel;

// The record export's log "门诊病历导出日志查询": the exports of a date range, of one
// department or all, of one registration number or all, as VW_YS_BLDCRZ gives them; it
// reads only. The dates may be picked in either order; the typed number and the chosen
// department reach the statement as bound values.
class TfrmYS_BLDCRZ : public TfrmOperateModel {
    Q_OBJECT
public:
    explicit TfrmYS_BLDCRZ(DbSession& db, QWidget* parent = nullptr);

    GridQuery Query1;

    void FormShow();
    void TBtnQueryClick();
    void TBtnChargeClick();
    void ToolButton1Click();
    void btnRefreshClick();
    void ToolButton3Click();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DbSession& m_db;
    bool m_shown = false;
    HistoryColumnsModel* m_columns = nullptr;

    // The widgets, each under its objectName.
    struct Ui {
        QDateEdit* DTPFrom = nullptr;         // "导出日期："
        QDateEdit* DTPEnd = nullptr;          // after "------"
        TExpandComboBox* EcmbLyks = nullptr;  // "导出科室:"
        QLineEdit* edt1 = nullptr;            // "挂号号:"
        QPushButton* TBtnQuery = nullptr;     // "查询(&Q)"
        QPushButton* TBtnCharge = nullptr;    // "打印(&P)"
        QPushButton* ToolButton1 = nullptr;   // "过滤(&F)"
        QPushButton* btnRefresh = nullptr;    // "刷新"
        QPushButton* ToolButton3 = nullptr;   // "选项(&O)"
        QPushButton* TBtnExit = nullptr;      // "退出(&X)"
        TDBGridEh* DBGridEh1 = nullptr;
        TDbGridEhFilter* GridFilter = nullptr;
        TDBgridEhAgent* GridAgent = nullptr;
    };
    Ui ui;
};

// The log's statement for the registration number typed (empty: every number), the two
// dates in either order and the department code (empty: every department).
SqlStatement ExportLogStatement(const QString& RegNo, const QDate& A, const QDate& B, const QString& Dept);
