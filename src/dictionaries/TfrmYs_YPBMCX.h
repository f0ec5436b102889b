#pragma once
#include "core_ui/BaseWindows.h"

class DbSession;
class QToolButton;
class QLabel;
class CachedRowsModel;
class TDBGridEh;
class TDBgridEhAgent;
class TDbGridEhFilter;

// "药品别名查询": every alias of every drug in use (a drug whose stop date lies before its
// start date counts as in use); read only.
class TfrmYs_YPBMCX : public TfrmOperateModel {
    Q_OBJECT
public:
    explicit TfrmYs_YPBMCX(DbSession& db, QWidget* parent = nullptr);

    CachedRowsModel* Aliases() const { return m_rows; }
    void BtnRefreshClick();
    // 过滤: a condition on the current column; the status bar shows the conditions.
    void TBtnLocateClick();
    // 打印: the rows shown under HospitalName + "药品别名信息" (nothing on an empty grid).
    void BtnPrintClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    DbSession& m_db;
    CachedRowsModel* m_rows = nullptr;
    bool m_shown = false;

    // The widgets, each under its objectName.
    struct Ui {
        QToolButton* TBtnLocate = nullptr;
        QToolButton* BtnRefresh = nullptr;
        QToolButton* BtnSelect = nullptr;
        QToolButton* BtnPrint = nullptr;
        QToolButton* BtnExit = nullptr;
        QToolButton* BtnHelp = nullptr;
        // Footers: "合  计" under the code, the number of rows shown under the name.
        TDBGridEh* DBGridEh1 = nullptr;
        TDbGridEhFilter* DbGridEhFilter1 = nullptr;
        TDBgridEhAgent* DBGridEhAgent1 = nullptr;
        QLabel* StatusBar1 = nullptr;
    };
    Ui ui;
};
