#pragma once
#include "core_ui/BaseWindows.h"
#include "reports/IncomeStats.h"
#include "widgets/GridRoutines.h"

#include <QPointer>

class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabBar;
class QTimeEdit;
class TDBGridEh;
class TDbGridEhFilter;
class TExpandComboBox;
class StatColumnsModel;

// "费用明细信息显示": the charge lines behind one cell of the income statistics, opened anew
// at each double click.
class TfrmMZSF_FYMX00_SHOW00 : public TfrmRootModel {
    Q_OBJECT
public:
    explicit TfrmMZSF_FYMX00_SHOW00(QWidget* parent = nullptr);
    ~TfrmMZSF_FYMX00_SHOW00() override;
    void Open(const SqlStatement& st);

    GridQuery Query;

private:
    // The widgets, by the object names tests find them by.
    TDBGridEh* DBGridEh1 = nullptr;

    StatColumnsModel* m_model = nullptr;
};

// "门诊医师收入统计": the logged-in doctor's outpatient income of a time range, one column
// per invoice or accounting category, per visit or per ordering department. The run's
// work rows are read back and rolled back; nothing else is written.
class TfrmMZSF_YSGZL0_TJ0000 : public TfrmOperateModel {
    Q_OBJECT
public:
    explicit TfrmMZSF_YSGZL0_TJ0000(QWidget* parent = nullptr);
    ~TfrmMZSF_YSGZL0_TJ0000() override;

    GridQuery qryGetYSGZL;
    // The last fee detail opened (tests look at it).
    QPointer<TfrmMZSF_FYMX00_SHOW00> LastDetail;

    void BtnQueryClick();
    void DBGridEh1DblClick();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // The widgets, by the object names tests find them by.
    QDateEdit* dtpBegin = nullptr;
    QTimeEdit* tmBegin = nullptr;
    QDateEdit* dtpEnd = nullptr;
    QTimeEdit* tmEnd = nullptr;
    QRadioButton* ckCFYS = nullptr;
    QRadioButton* ckZXYS = nullptr;
    QLabel* LabelHosp = nullptr;
    TExpandComboBox* cbbHospName = nullptr;
    QPushButton* BitBtn1 = nullptr;   // 刷新(&R)
    QPushButton* BtnPrint = nullptr;  // 打印(&P)
    QPushButton* BtnQuery = nullptr;  // 统计(&U)
    QPushButton* BtnExit = nullptr;
    QTabBar* PageControl1 = nullptr;
    TDBGridEh* DBGridEh1 = nullptr;
    TDbGridEhFilter* DbGridEhFilter1 = nullptr;
    QLabel* StatusBar1 = nullptr;

    void FormShow();
    void closeResult();
    void layColumns(const QMap<int, QString>& captions);
    IncomeRun run() const;
    IncomeKind kind() const;

    StatColumnsModel* m_model = nullptr;
    bool m_shown = false;
    bool m_perVisit = true;
    qint64 m_resultId = 0;
    IncomeKind m_resultKind = IncomeKind::Invoice;
    QMap<int, QString> m_captions;
    SqlStatement m_condition;  // the time condition of the last run, for the fee details
};
