#pragma once
#include "core_ui/BaseWindows.h"

class QToolButton;
class TCachedRowsModel;
class TDbGridEhFilter;
class TDictGrid;

// "药品别名查询": every alias of every drug in use (a drug whose stop date lies before its
// start date counts as in use); read only.
class TfrmYs_YPBMCX : public TfrmOperateModel {
    Q_OBJECT
public:
    explicit TfrmYs_YPBMCX(QWidget* parent = nullptr);

    QToolButton* TBtnLocate = nullptr;
    QToolButton* BtnRefresh = nullptr;
    QToolButton* BtnExit = nullptr;
    TDictGrid* DBGridEh1 = nullptr;
    TDbGridEhFilter* DbGridEhFilter1 = nullptr;

    TCachedRowsModel* Aliases() const { return m_rows; }
    void BtnRefreshClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    TCachedRowsModel* m_rows = nullptr;
    bool m_shown = false;
};
