#pragma once
#include "core_ui/BaseWindows.h"
#include "reports/RewardQueries.h"
#include "widgets/GridRoutines.h"

class QDateEdit;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TDBGridEh;
class StatColumnsModel;

// "工作量奖励查询": the logged-in doctor's monthly reward, average cost per visit and
// outpatient and inpatient indicators, on four pages. It only reads.
class TFrmYS_GZLJLCX : public TfrmOperateModel {
    Q_OBJECT
public:
    explicit TFrmYS_GZLJLCX(QWidget* parent = nullptr);
    ~TFrmYS_GZLJLCX() override;

    GridQuery QryJL, QryCJFY, QryMZ, QryZY;

    void BtnSelClick();
    void btnCJFYClick();
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    StatColumnsModel* m_jl = nullptr;
    StatColumnsModel* m_cjfy = nullptr;
    StatColumnsModel* m_mz = nullptr;
    StatColumnsModel* m_zy = nullptr;
    bool m_shown = false;

    // The widgets, by the object names tests find them by.
    struct Ui {
        QTabWidget* RzPageControl1 = nullptr;
        QWidget* tsJL = nullptr;
        QWidget* tsCJFY = nullptr;
        QWidget* tsMZ = nullptr;
        QWidget* tsZY = nullptr;
        // 奖励报表
        QDateEdit* dtpJL = nullptr;
        QPushButton* BtnSel = nullptr;
        QLineEdit* EdtXM = nullptr;
        QLineEdit* EdtXKH = nullptr;
        QLineEdit* EdtKS = nullptr;
        TDBGridEh* DBGridJL = nullptr;
        // 次均费用
        QDateEdit* dtpCJFY1 = nullptr;
        QDateEdit* dtpCJFY2 = nullptr;
        QPushButton* btnCJFY = nullptr;
        TDBGridEh* DBGridCJFY = nullptr;
        // 门诊工作量
        QDateEdit* dtpMZ1 = nullptr;
        QDateEdit* dtpMZ2 = nullptr;
        QLineEdit* EdtCDJE = nullptr;  // 超大金额
        QPushButton* BitBtn1 = nullptr;
        TDBGridEh* DBGridMZ = nullptr;
        // 住院工作量
        QDateEdit* dtpZY1 = nullptr;
        QDateEdit* dtpZY2 = nullptr;
        QPushButton* BitBtn2 = nullptr;
        TDBGridEh* DBGridZY = nullptr;
    } ui;
};

// "出院病人药品比例": the drug cost, total cost and drug share of the logged-in doctor's
// inpatients discharged in a date range.
class TfrmYS_BYSCYBRYPBL : public TfrmQueryModel {
    Q_OBJECT
public:
    explicit TfrmYS_BYSCYBRYPBL(QWidget* parent = nullptr);
    ~TfrmYS_BYSCYBRYPBL() override;

    GridQuery Query;

    void BtBtnCXClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    StatColumnsModel* m_model = nullptr;
    bool m_shown = false;

    // The widgets, by the object names tests find them by.
    struct Ui {
        QDateEdit* dtpBegin = nullptr;
        QDateEdit* dtpEnd = nullptr;
        QPushButton* BtBtnCX = nullptr;
        TDBGridEh* DBGrid1 = nullptr;
    } ui;
};
