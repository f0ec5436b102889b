/*
 * Declares the window's controls, queries and handlers. Each of the six TGridQuery members stands
 * behind one grid through the column model of the matching name. Handlers take no row argument,
 * apart from the print tag: they read the current row, the check boxes and the dates when they
 * run, so they can also be called directly once the constructor has created the controls.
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
class TDBgridEhAgent;
class TDbGridEhFilter;
class TExpandComboBox;
class TStatColumnsModel;

// "全院工作量统计": the whole hospital's registrations, charges with the fee summary (by fee
// class when one is chosen), visits with their charge documents and lines, and average cost
// per visit; a double click on a visit switches its report flag.
class TfrmYs_QYGzl : public TfrmOperateModel {
    Q_OBJECT
public:
    explicit TfrmYs_QYGzl(QWidget* parent = nullptr);
    ~TfrmYs_QYGzl() override;

    // Start and end of the period, both passed to the statements through scope(). TBtnCXClick
    // swaps them when they are reversed.
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QLabel* LabelHosp = nullptr;
    TExpandComboBox* cbbHospName = nullptr;
    QPushButton* TBtnCX = nullptr;
    QPushButton* TbtnCZ = nullptr;
    QPushButton* TbtnXX = nullptr;
    QPushButton* TBtnPrint = nullptr;
    QPushButton* BtnTsDy = nullptr;
    QPushButton* TBtnExit = nullptr;
    QWidget* PnlFB = nullptr;
    TExpandComboBox* edBRFBMC1 = nullptr;
    TExpandComboBox* edBRFBMC = nullptr;
    QRadioButton* BtnSFXMTJ = nullptr;
    QRadioButton* RBtnMxcx = nullptr;
    QRadioButton* RBtnGh = nullptr;
    QRadioButton* RbtnCJFY = nullptr;
    QStackedWidget* Notebook1 = nullptr;
    QWidget* GH = nullptr;
    QWidget* SFXM = nullptr;
    QWidget* MXCX = nullptr;
    QWidget* CJFY = nullptr;
    QCheckBox* ChkBoxMrmx = nullptr;
    QCheckBox* ChkBoxGhks = nullptr;
    QCheckBox* ChkBoxGhlb = nullptr;
    TDBGridEh* DbGridEhCltj = nullptr;
    QRadioButton* RBtnSfxm = nullptr;
    QRadioButton* RBtnfpxm = nullptr;
    QRadioButton* RBtnZLxm = nullptr;
    QRadioButton* RBtnKdtj = nullptr;
    QRadioButton* RBtnZxtj = nullptr;
    QCheckBox* ChkBoxMrmxFy = nullptr;
    QCheckBox* ChkBoxKdks = nullptr;
    TDBGridEh* DBGridEhFycltj = nullptr;
    QWidget* StatusBar1 = nullptr;
    // The labels of StatusBar1 in display order; they are children of that bar, and the list only
    // points to them.
    QList<QLabel*> StatusPanels;
    QLineEdit* edtFBRQ00 = nullptr;
    QLineEdit* edtFBRQ01 = nullptr;
    QLineEdit* EditZZDM = nullptr;
    TDBGridEh* DbgEHGHTJ = nullptr;
    TDBGridEh* DbgEHBRFY = nullptr;
    TDBGridEh* DbgEHFYMX = nullptr;
    QCheckBox* CheckBoxYBFZX = nullptr;
    QCheckBox* CheckBoxKD = nullptr;
    TDBGridEh* DBGridEhCJFY = nullptr;

    // Held by value, so these are destroyed before the child grids and models; the destructor
    // detaches those first.
    TGridQuery QueryCltj;
    TGridQuery QueryFycltj;
    TGridQuery QueryGHTJ;
    TGridQuery QueryBRFY;
    TGridQuery QueryFYMX;
    TGridQuery QueryCJFY;
    // Shared by the registration, charge and visit grids. Its DbGridEh is switched to the grid in
    // use before filtering and also tells TbtnCZClick which query to check.
    TDbGridEhFilter* DbGridEhFilter1 = nullptr;
    TDbGridEhFilter* DbGridEhFilter2 = nullptr;
    TDBgridEhAgent* GridAgent = nullptr;
    // Last focused grid: "1" visits, "2" documents, "3" registrations, "4" charges; empty until
    // one of them has had the focus.
    QString GridMarker;

    void FormShow();
    void BtnSFXMTJClick();
    void RBtnKdtjClick();
    void edBRFBMC1Change();
    void TBtnCXClick();
    void TbtnCZClick();
    void TbtnXXClick();
    void TBtnPrintClick(int tag);
    // Called on a row change in the visit grid and once directly at the end of a visits run.
    void DS_GHTJDataChange();
    void QueryBRFYAfterScroll();
    void DbgEHGHTJDblClick();
    void DBGridEhFycltjDblClick();
    QStringList StatusTexts() const;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <class F> void guarded(F&& step);
    TGzlScope scope() const;
    TGzlVisitFilter visitFilter() const;
    void runRegistrations();
    void runItems();
    void runVisits();
    void runAverageCost();
    bool m_shown = false;
    // Above 0 while code moves the rows itself, and row signals are then ignored. It is a counter
    // because a visits run and a document load both raise it; each increment needs its decrement,
    // on the exception path too.
    int m_hold = 0;
    // The flags switched by double clicks since the last run, by visit: the list shows these
    // until it is read again.
    QHash<QString, QString> m_toggled;
    TStatColumnsModel* m_cltj = nullptr;
    TStatColumnsModel* m_fycltj = nullptr;
    TStatColumnsModel* m_ghtj = nullptr;
    TStatColumnsModel* m_brfy = nullptr;
    TStatColumnsModel* m_fymx = nullptr;
    TStatColumnsModel* m_cjfy = nullptr;
};
