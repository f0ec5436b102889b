/*
 * Declares a window for one doctor's workload and a small modal dialog that lists fees. In the
 * window, five queries held by value sit beside five column models held by pointer, with matching
 * names such as QueryCltj and m_cltj. The private scope() and visitFilter() return criteria
 * objects by value, kept apart from the widgets. The dialog has the same shape with one query, one
 * grid and one model, and its caller hands the statement to Open.
 */
#pragma once
#include "core_ui/BaseWindows.h"
#include "reports/WorkloadRules.h"
#include "widgets/GridRoutines.h"

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TDBGridEh;
class TDbGridEhFilter;
class TExpandComboBox;
class TStatColumnsModel;

// "医师工作量统计": the logged-in doctor's registrations, charges, visits with their charge
// lines and average cost per visit over a date range, on four tabs. It writes nothing but
// the report flags of his visits.
class TfrmYs_Gzl : public TfrmOperateModel {
    Q_OBJECT
public:
    explicit TfrmYs_Gzl(QWidget* parent = nullptr);
    // The body runs before QueryCltj and the other value members are destroyed, so it is the last
    // point at which objects that refer to those queries can let go of them.
    ~TfrmYs_Gzl() override;

    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QLabel* LabelHosp = nullptr;
    TExpandComboBox* cbbHospName = nullptr;
    QCheckBox* CBYPF = nullptr;
    QPushButton* TBtnCX = nullptr;
    QPushButton* TbtnCZ = nullptr;
    QPushButton* TBtnPrint = nullptr;
    QPushButton* BtnTsDy = nullptr;
    QPushButton* TBtnExit = nullptr;
    QTabWidget* RzPageControl1 = nullptr;
    QWidget* tsGH = nullptr;
    QWidget* tsSFXM = nullptr;
    QWidget* tsJZMX = nullptr;
    QWidget* tsCJFY = nullptr;
    // 挂号
    QCheckBox* ChkBoxMrmx = nullptr;
    QCheckBox* ChkBoxGhks = nullptr;
    QCheckBox* ChkBoxGhlb = nullptr;
    TDBGridEh* DbGridEhCltj = nullptr;
    // 收费项目
    QRadioButton* RBtnSfxm = nullptr;
    QRadioButton* RBtnfpxm = nullptr;
    QRadioButton* RBtnZLxm = nullptr;
    QRadioButton* RBtnKdtj = nullptr;
    QRadioButton* RBtnZxtj = nullptr;
    QCheckBox* ChkBoxMrmxFy = nullptr;
    QCheckBox* ChkBoxZxks = nullptr;
    QCheckBox* ChkBoxXmmx = nullptr;
    TDBGridEh* DBGridEhFycltj = nullptr;
    QWidget* StatusBar1 = nullptr;
    QList<QLabel*> StatusPanels;
    // 接诊明细
    QLineEdit* edtFBRQ00 = nullptr;
    QLineEdit* edtFBRQ01 = nullptr;
    QLineEdit* EditZZDM = nullptr;
    QCheckBox* CheckBoxTh = nullptr;
    TDBGridEh* DbgEHGHTJ = nullptr;
    TDBGridEh* DbgEHFYMX = nullptr;
    // 次均费用
    QCheckBox* CheckBoxYBFZX = nullptr;
    QCheckBox* CheckBoxKD = nullptr;
    TDBGridEh* DBGridEhCJFY = nullptr;

    // Value members are destroyed before the QObject base deletes the window's children. A child
    // grid or model that still refers to one of these queries would therefore outlive it.
    TGridQuery QueryCltj;
    TGridQuery QueryFycltj;
    TGridQuery QueryGHTJ;
    TGridQuery QueryFYMX;
    TGridQuery QueryCJFY;
    TDbGridEhFilter* DbGridEhFilter1 = nullptr;
    TDbGridEhFilter* DbGridEhFilter2 = nullptr;

    void FormShow();
    void RzPageControl1Change();
    void TBtnCXClick();
    void TbtnCZClick();
    void TBtnPrintClick(int tag);
    void RBtnKdtjClick();
    void CheckBoxKDClick();
    void DS_GHTJDataChange();
    void DBGridEhFycltjDblClick();
    // The status bar's panel texts, in order.
    QStringList StatusTexts() const;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    // Returning true stops the event from reaching the watched widget, so only events that are
    // fully dealt with may do so.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Declared without a body, so it can be used only in a source file where its definition is
    // visible above the call.
    template <class F> void guarded(F&& step);
    TGzlScope scope() const;
    TGzlVisitFilter visitFilter() const;
    void runRegistrations();
    void runItems();
    void runVisits();
    void runAverageCost();
    QString dateLine() const;
    QString footer() const;
    bool m_shown = false;
    int m_hold = 0;
    QStringList m_selfMade;
    TStatColumnsModel* m_cltj = nullptr;
    TStatColumnsModel* m_fycltj = nullptr;
    TStatColumnsModel* m_ghtj = nullptr;
    TStatColumnsModel* m_fymx = nullptr;
    TStatColumnsModel* m_cjfy = nullptr;
};

// "检查费明细": the exam fees behind an invoice-category row, shown modally.
class TFrmYS_JCXMMX : public QDialog {
    Q_OBJECT
public:
    explicit TFrmYS_JCXMMX(QWidget* parent = nullptr);
    ~TFrmYS_JCXMMX() override;
    TGridQuery QueryJCFMX;
    TDBGridEh* Grid = nullptr;
    // Opens the query with the statement and lays the grid out.
    void Open(const TStatStatement& st);

private:
    TStatColumnsModel* m_model = nullptr;
};
