#pragma once
#include "core_ui/BaseWindows.h"

class DbSession;
class QToolButton;
class TCachedRowsModel;
class TDbGridEhFilter;
class TDictGrid;

// "药品别名查询": every alias of every drug in use (a drug whose stop date lies before its
// start date counts as in use); read only.
class TfrmYs_YPBMCX : public TfrmOperateModel {
    Q_OBJECT
public:
    explicit TfrmYs_YPBMCX(DbSession& db, QWidget* parent = nullptr);

    TCachedRowsModel* Aliases() const { return m_rows; }
    void BtnRefreshClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    DbSession& m_db;
    TCachedRowsModel* m_rows = nullptr;
    bool m_shown = false;

    // The widgets, each under its objectName.
    struct Ui {
        QToolButton* TBtnLocate = nullptr;
        QToolButton* BtnRefresh = nullptr;
        QToolButton* BtnExit = nullptr;
        TDictGrid* DBGridEh1 = nullptr;
        TDbGridEhFilter* DbGridEhFilter1 = nullptr;
    };
    Ui ui;
};
