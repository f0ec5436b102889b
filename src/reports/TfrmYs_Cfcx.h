#pragma once
#include "core_ui/BaseWindows.h"
#include "reports/PrescriptionQueries.h"
#include "widgets/GridRoutines.h"

class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class CheckedDatePicker;
class TDBGridEh;
class TDbGridEhFilter;
class StatColumnsModel;

// "处方查询": the prescriptions and treatment requests of a date range, of the patient whose
// card was read or of all, with the lines of the chosen one. Reads only.
class TfrmYs_Cfcx : public TfrmQueryModel {
    Q_OBJECT
public:
    explicit TfrmYs_Cfcx(QWidget* parent = nullptr);
    ~TfrmYs_Cfcx() override;

    GridQuery QueryCf;
    GridQuery QueryCfmx;
    GridQuery QueryZl;
    GridQuery QueryZlmx;
    // The card read and the patient found for it; the filter holds while the edit shows it.
    QString CardNo;
    QString PatientId;

    void FormShow();
    void TBtnReadICKClick();
    // A key of the card edit: a magnetic card swiped into it names the patient.
    void EdtKHKeyPress(QChar key);
    void TBtnQueryClick();
    void TBtnFilterClick();
    void TBtnRefreshClick();
    void TBtnPrintClick();
    void QueryCfAfterScroll();
    void QueryZlAfterScroll();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The widgets, by the object names tests find them by.
    QPushButton* TBtnReadICK = nullptr;
    QPushButton* TBtnQuery = nullptr;
    QPushButton* TBtnFilter = nullptr;
    QPushButton* TBtnRefresh = nullptr;
    QPushButton* TBtnPrint = nullptr;
    QPushButton* TBtnExit = nullptr;
    CheckedDatePicker* DtpQsrq = nullptr;
    CheckedDatePicker* DtpJsrq = nullptr;
    QLineEdit* EdtKH = nullptr;
    QRadioButton* RBtnKd = nullptr;
    QRadioButton* RBtnJz = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* tsCF = nullptr;
    QWidget* tsZL = nullptr;
    TDBGridEh* DBGridCF = nullptr;
    TDBGridEh* DBGridCFMX = nullptr;
    TDBGridEh* DBGridZL = nullptr;
    TDBGridEh* DBGridZLMX = nullptr;
    TDbGridEhFilter* FilterCf = nullptr;
    TDbGridEhFilter* FilterZl = nullptr;
    void closeResults();
    bool m_shown = false;
    int m_hold = 0;
    StatColumnsModel* m_cf = nullptr;
    StatColumnsModel* m_cfmx = nullptr;
    StatColumnsModel* m_zl = nullptr;
    StatColumnsModel* m_zlmx = nullptr;
};
