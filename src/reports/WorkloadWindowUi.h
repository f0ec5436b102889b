#pragma once
// The widgets and queries of WorkloadStatWindow, shared by its two sources: the screen's
// building (WorkloadWindowLayout.cpp) and its steps (WorkloadWindow.cpp). Only they
// include this.
#include "reports/WorkloadWindow.h"
#include "widgets/GridRoutines.h"

#include <QList>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class TDBGridEh;
class TDBgridEhAgent;
class TDbGridEhFilter;
class TExpandComboBox;

struct WorkloadStatWindow::Ui {
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QLabel* LabelHosp = nullptr;
    TExpandComboBox* cbbHospName = nullptr;
    QCheckBox* CBYPF = nullptr;  // doctor: "是否统计药品费"
    QPushButton* TBtnCX = nullptr;
    QPushButton* filter = nullptr;
    QPushButton* TbtnXX = nullptr;  // hospital: the visit list's columns
    QPushButton* print = nullptr;
    QPushButton* BtnTsDy = nullptr;
    QPushButton* TBtnExit = nullptr;
    // hospital: the fee class and insurance category of the charges
    QWidget* PnlFB = nullptr;
    TExpandComboBox* edBRFBMC1 = nullptr;
    TExpandComboBox* edBRFBMC = nullptr;
    // The pages: tabs for a doctor, radio buttons over a stack otherwise.
    QTabWidget* RzPageControl1 = nullptr;
    QStackedWidget* Notebook1 = nullptr;
    QRadioButton* RBtnGh = nullptr;
    QRadioButton* chargeChoice = nullptr;
    QRadioButton* RBtnMxcx = nullptr;
    QRadioButton* RbtnCJFY = nullptr;
    QWidget* GH = nullptr;
    QWidget* SFXM = nullptr;
    QWidget* MXCX = nullptr;
    QWidget* CJFY = nullptr;
    // registrations
    QCheckBox* ChkBoxMrmx = nullptr;
    QCheckBox* ChkBoxGhks = nullptr;
    QCheckBox* ChkBoxGhlb = nullptr;
    TDBGridEh* DbGridEhCltj = nullptr;
    // charges
    QRadioButton* RBtnSfxm = nullptr;
    QRadioButton* RBtnfpxm = nullptr;
    QRadioButton* RBtnZLxm = nullptr;
    QRadioButton* RBtnKdtj = nullptr;
    QRadioButton* RBtnZxtj = nullptr;
    QCheckBox* ChkBoxMrmxFy = nullptr;
    QCheckBox* deptTick = nullptr;
    QCheckBox* ChkBoxKdys = nullptr;  // department: the ordering doctor
    QCheckBox* ChkBoxXmmx = nullptr;  // doctor: the item lines
    TDBGridEh* DBGridEhFycltj = nullptr;
    QWidget* StatusBar1 = nullptr;
    QList<QLabel*> StatusPanels;
    // visits
    QLineEdit* edtFBRQ00 = nullptr;
    QLineEdit* edtFBRQ01 = nullptr;
    QLineEdit* EditZZDM = nullptr;
    QCheckBox* CheckBoxTh = nullptr;  // doctor: "含退号"
    TDBGridEh* DbgEHGHTJ = nullptr;
    TDBGridEh* DbgEHBRFY = nullptr;  // department and hospital
    TDBGridEh* DbgEHFYMX = nullptr;
    // average cost
    QCheckBox* CheckBoxYBFZX = nullptr;
    QCheckBox* CheckBoxKD = nullptr;
    TDBGridEh* DBGridEhCJFY = nullptr;

    GridQuery QueryCltj;
    GridQuery QueryFycltj;
    GridQuery QueryGHTJ;
    GridQuery QueryBRFY;
    GridQuery QueryFYMX;
    GridQuery QueryCJFY;
    StatColumnsModel* m_cltj = nullptr;
    StatColumnsModel* m_fycltj = nullptr;
    StatColumnsModel* m_ghtj = nullptr;
    StatColumnsModel* m_brfy = nullptr;
    StatColumnsModel* m_fymx = nullptr;
    StatColumnsModel* m_cjfy = nullptr;
    TDbGridEhFilter* DbGridEhFilter1 = nullptr;
    TDbGridEhFilter* DbGridEhFilter2 = nullptr;
    TDBgridEhAgent* GridAgent = nullptr;  // hospital

    QList<TDBGridEh*> grids() const
    {
        QList<TDBGridEh*> g{DbGridEhCltj, DBGridEhFycltj, DbgEHGHTJ, DbgEHFYMX, DBGridEhCJFY};
        if (DbgEHBRFY)
            g << DbgEHBRFY;
        return g;
    }
};
