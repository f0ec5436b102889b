#pragma once
#include "core_ui/BaseWindows.h"
#include "reports/TreatmentWorkload.h"
#include "widgets/GridRoutines.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TDBGridEh;
class TDBgridEhAgent;
class TDbGridEhFilter;
class StatColumnsModel;

// "诊疗工作量统计": the treatment and medical-technology items ordered in a date range, as
// detail lines or summed over the visible columns, from the charged or the executed side.
class TfrmYj_QueryZlgzl : public TfrmQueryModel {
    Q_OBJECT
public:
    explicit TfrmYj_QueryZlgzl(QWidget* parent = nullptr);
    ~TfrmYj_QueryZlgzl() override;

    GridQuery QueryZlgzl;

    void TBtnQueryClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void RBtnMxClick();
    void TBtnSelectClick();
    void readChoice();
    QString range() const;

    StatColumnsModel* m_model = nullptr;
    QList<ZlgzlField> m_fields;
    QString m_from, m_to;  // the dates of the last query, "YYYY-MM-DD"
    bool m_shown = false;

    // The widgets, by the object names tests find them by.
    struct Ui {
        QPushButton* TBtnQuery = nullptr;   // 查询(&Q)
        QPushButton* TBtnTJ = nullptr;      // 统计(&S)
        QPushButton* TBtnSelect = nullptr;  // 统计内容(&O)
        QPushButton* TBtnFilter = nullptr;
        QPushButton* TBtnRefresh = nullptr;  // 取消过滤(&R)
        QPushButton* TBtnPrint = nullptr;
        QPushButton* TBtnExit = nullptr;
        QDateEdit* DTPBegin = nullptr;
        QDateEdit* DTPEnd = nullptr;
        QRadioButton* RBtnHz = nullptr;  // 汇总
        QRadioButton* RBtnMx = nullptr;  // 明细
        QCheckBox* ChkBKSKD = nullptr;   // 本科室开单
        QCheckBox* ChkBYSKD = nullptr;   // 本医生开单
        QCheckBox* ChkBKSZX = nullptr;   // 本科室执行
        QCheckBox* ChkBRZX = nullptr;    // 本人执行
        QRadioButton* RBtnSF = nullptr;  // 收费情况
        QRadioButton* RBtnZX = nullptr;  // 执行情况
        TDBGridEh* DBGridEh1 = nullptr;
        QLabel* StatusBar1 = nullptr;
        TDbGridEhFilter* DbGridEhFilter1 = nullptr;
        TDBgridEhAgent* GridAgent = nullptr;
    } ui;
};

// "科室收费项目统计": the quantity and amount per charge item the login department executed,
// over outpatient and inpatient charge lines of a charging-date range.
class TFrmYJ_SfxmTj : public TfrmRootModel {
    Q_OBJECT
public:
    explicit TFrmYJ_SfxmTj(QWidget* parent = nullptr);
    ~TFrmYJ_SfxmTj() override;

    GridQuery QrySfxm;

    void TBtnTJClick();
    void TBtnPrintClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    StatColumnsModel* m_model = nullptr;
    bool m_shown = false;

    // The widgets, by the object names tests find them by.
    struct Ui {
        QPushButton* TBtnTJ = nullptr;     // 统计(&T)
        QPushButton* TBtnPrint = nullptr;  // 打印(&P)
        QPushButton* TBtnExit = nullptr;
        QDateEdit* DTPBegin = nullptr;
        QDateEdit* DTPEnd = nullptr;
        QCheckBox* ChkMZ = nullptr;    // 门诊病人
        QCheckBox* ChkZY = nullptr;    // 住院病人
        QLineEdit* EdtSFXM = nullptr;  // 收费项目
        TDBGridEh* DBGridEh1 = nullptr;
    } ui;
};
