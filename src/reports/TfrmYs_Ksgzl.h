/*
 * Declares a statistics window whose four pages share one pair of dates and one hospital box. A
 * page's results live in a query member, pass through a column model and appear in a grid, and the
 * run methods refresh them. The visits page chains three such sets, with the current row of
 * QueryBRFY deciding what QueryFYMX holds. The small state members at the end govern when that
 * chain and the first-time setup may run.
 */
#pragma once
#include "core_ui/BaseWindows.h"
#include "reports/WorkloadRules.h"
#include "widgets/GridRoutines.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class TDBGridEh;
class TDbGridEhFilter;
class TExpandComboBox;
class TStatColumnsModel;

// "科室工作量统计": the login department's registrations, income, visits with the charge
// documents of its lines, and average cost per visit over a date range; four radio buttons
// choose the page.
class TfrmYs_Ksgzl : public TfrmOperateModel {
    Q_OBJECT
public:
    explicit TfrmYs_Ksgzl(QWidget* parent = nullptr);
    ~TfrmYs_Ksgzl() override;

    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QLabel* LabelHosp = nullptr;
    TExpandComboBox* cbbHospName = nullptr;
    QPushButton* TBtnCX = nullptr;
    QPushButton* TbnCZ = nullptr;
    QPushButton* TbtnPrint = nullptr;
    QPushButton* BtnTsDy = nullptr;
    QPushButton* TBtnExit = nullptr;
    QRadioButton* RBtnGh = nullptr;
    QRadioButton* RBtnSrtj = nullptr;
    QRadioButton* RBtnMxcx = nullptr;
    QRadioButton* RbtnCJFY = nullptr;
    QStackedWidget* Notebook1 = nullptr;
    QWidget* GH = nullptr;
    QWidget* SRTJ = nullptr;
    QWidget* MXCX = nullptr;
    QWidget* CJFY = nullptr;
    // GH
    QCheckBox* ChkBoxMrmx = nullptr;
    QCheckBox* ChkBoxGhks = nullptr;
    QCheckBox* ChkBoxGhlb = nullptr;
    TDBGridEh* DbGridEhCltj = nullptr;
    // SRTJ
    QRadioButton* RBtnSfxm = nullptr;
    QRadioButton* RBtnfpxm = nullptr;
    QRadioButton* RBtnZLxm = nullptr;
    QRadioButton* RBtnKdtj = nullptr;
    QRadioButton* RBtnZxtj = nullptr;
    QCheckBox* ChkBoxMrmxFy = nullptr;
    QCheckBox* ChkBoxKdks = nullptr;
    QCheckBox* ChkBoxKdys = nullptr;
    TDBGridEh* DBGridEhFycltj = nullptr;
    // MXCX
    QLineEdit* edtFBRQ00 = nullptr;
    QLineEdit* edtFBRQ01 = nullptr;
    QLineEdit* EditZZDM = nullptr;
    TDBGridEh* DbgEHGHTJ = nullptr;
    TDBGridEh* DbgEHBRFY = nullptr;
    TDBGridEh* DbgEHFYMX = nullptr;
    // CJFY
    QCheckBox* CheckBoxYBFZX = nullptr;
    QCheckBox* CheckBoxKD = nullptr;
    TDBGridEh* DBGridEhCJFY = nullptr;

    // Held by value, so they are gone before the child grids and models are deleted. The
    // destructor has to detach those first, and a query added here needs the same treatment there.
    TGridQuery QueryCltj;
    TGridQuery QueryFycltj;
    TGridQuery QueryGHTJ;
    TGridQuery QueryBRFY;
    TGridQuery QueryFYMX;
    TGridQuery QueryCJFY;
    TDbGridEhFilter* DbGridEhFilter1 = nullptr;
    TDbGridEhFilter* DbGridEhFilter2 = nullptr;
    // The grid last entered: "1" visits, "2" documents, "3" registrations, "4" income.
    QString GridMarker;

    void FormShow();
    // Serves all four page choices despite its name, and also sets which print buttons are
    // enabled.
    void RBtnSrtjClick();
    // Runs when RBtnKdtj changes in either direction and closes the income result.
    void RBtnZxtjClick();
    void TBtnCXClick();
    void TbnCZClick();
    // The tag is 1 for the ordinary print button and 2 for the special one.
    void TbtnPrintClick(int tag);
    void QueryBRFYAfterScroll();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <class F> void guarded(F&& step);
    TGzlScope scope() const;
    TGzlVisitFilter visitFilter() const;
    void runRegistrations();
    void runIncome();
    void runVisits();
    void runAverageCost();
    QString footer() const;
    // Turns true at the first show event and is not reset, so FormShow is called from there once.
    bool m_shown = false;
    // Above zero while runVisits fills its grids, which keeps row changes from loading document
    // lines. Each increment needs a matching decrement, also when an exception passes.
    int m_hold = 0;
    TStatColumnsModel* m_cltj = nullptr;
    TStatColumnsModel* m_fycltj = nullptr;
    TStatColumnsModel* m_ghtj = nullptr;
    TStatColumnsModel* m_brfy = nullptr;
    TStatColumnsModel* m_fymx = nullptr;
    TStatColumnsModel* m_cjfy = nullptr;
};
