#pragma once
#include "core_ui/BaseWindows.h"
#include "reports/PrescriptionAverage.h"
#include "widgets/GridRoutines.h"

class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class TDBGridEh;
class TDbGridEhFilter;
class StatColumnsModel;

// "Quennel医保平均数统计": prescription totals, counts and averages per department and
// doctor for one class of patients, one column per invoice category. A user without the
// module "8BW" (or with YS_BRFYTJSFZXSBR "Y") sees his own rows only. The run's result
// rows are read back and rolled back.
class TfrmZYSF_XMYB_TJ0000 : public TfrmOperateModel {
    Q_OBJECT
public:
    explicit TfrmZYSF_XMYB_TJ0000(QWidget* parent = nullptr);
    ~TfrmZYSF_XMYB_TJ0000() override;

    GridQuery qryGetBRFYTJ;

    void BtnQueryClick();
    void BtnTSDYClick();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // The widgets, by the object names tests find them by.
    QDateEdit* dtpBegin = nullptr;
    QDateEdit* dtpEnd = nullptr;
    QRadioButton* rbAK = nullptr;   // A卡病人
    QRadioButton* rbFAK = nullptr;  // 非A卡病人
    QRadioButton* rbYB = nullptr;   // 医保病人
    QPushButton* BtnQuery = nullptr;
    QPushButton* BtnTSDY = nullptr;  // 特殊打印(&T)
    QPushButton* BtnExit = nullptr;
    TDBGridEh* DBGridEh1 = nullptr;
    TDbGridEhFilter* DbGridEhFilter1 = nullptr;
    QList<QLabel*> StatusPanels;
    StatColumnsModel* m_model = nullptr;
    bool m_shown = false;
};
