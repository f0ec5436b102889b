#pragma once
#include "core_ui/BaseWindows.h"

class DbSession;
class QToolButton;
class CachedRowsModel;
class TDbGridEhFilter;
class DictGrid;

// "频次字典查询": the frequencies (BM_PC0000) and, below, the administration times of the
// current one (BM_YZPCMX); read only.
class TfrmYs_Pccx : public TfrmOperateModel {
    Q_OBJECT
public:
    explicit TfrmYs_Pccx(DbSession& db, QWidget* parent = nullptr);

    CachedRowsModel* Frequencies() const { return m_frequencies; }
    CachedRowsModel* Times() const { return m_times; }

    void FormShow();
    void ListTimes();

protected:
    void showEvent(QShowEvent* e) override;

private:
    DbSession& m_db;
    CachedRowsModel* m_frequencies = nullptr;
    CachedRowsModel* m_times = nullptr;
    bool m_shown = false;

    // The widgets, each under its objectName.
    struct Ui {
        DictGrid* DBGridEhPCWH = nullptr;
        DictGrid* DBGridEhPCMXWH = nullptr;
        TDbGridEhFilter* DbGridEhFilter1 = nullptr;
        QToolButton* TBtnQuery = nullptr;
        QToolButton* TBtnRefresh = nullptr;
        QToolButton* TBtnExit = nullptr;
    };
    Ui ui;
};
