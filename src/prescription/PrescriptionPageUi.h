#pragma once
// The widgets of a prescription sheet, by the names of its components. Only the sheets'
// own sources include this; the encounter window asks the sheet, tests find the widgets
// by their object names.
#include "prescription/PrescriptionPages.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QTableWidget;
class TExpandComboBox;
class TInputEditBDE;

struct PrescriptionPage::Ui {
    QTableWidget* grid = nullptr;         // DBgEhXYCF, DBgEhCYCF, DBgEhDMCF
    TExpandComboBox* pharmacy = nullptr;  // CmbXYLYF, CmbCYLYF, CmbDMLYF
    QLineEdit* number = nullptr;          // EditXYCFH, EditCYCFH, EditDMCFH
    QLineEdit* amount = nullptr;          // EditXYJE …
    QLineEdit* doctor = nullptr;          // EditXYKFYS …
    QLineEdit* state = nullptr;           // EditXYZT …
    QLineEdit* entryTime = nullptr;       // EdtXYKFSJ …
    QComboBox* specialDisease = nullptr;  // EComboBYBTSBZ, EComboBzyTSBZ, EcbDMTSBZ
    QLabel* specialDiseaseLabel = nullptr;
    QPushButton* printButton = nullptr;  // BtnPrint, BtnZYPrint, BtnDMPrint "打印(&P)"
    QWidget* oldStatePanel = nullptr;    // Panel51, Panel52 (none on the narcotic sheet)
    QLabel* oldStateLabel = nullptr;     // Label86, Label87
    QLineEdit* oldState = nullptr;       // OEditXYZT, OEditCYZT
    // the grid's pop-up menu
    QMenu* PCyzd = nullptr;
    QAction* MitemBRTZ = nullptr;
    QAction* MitemGMJBSL = nullptr;
    // "个人常用字典" and "科室常用字典": the page's drug picker searches the doctor's or the
    // department's common drugs (the scope kept for the window until the program ends).
    QAction* MitemGrcyzd = nullptr;
    QAction* MitemKscyzd = nullptr;
    // western
    QComboBox* ECmbYplb = nullptr;
    // herbal
    TInputEditBDE* IptEdtCYYF = nullptr;  // picker over VW_BM_YPZJYF
    QLineEdit* IptEdtCYPC = nullptr;
    QSpinBox* EditZYTS = nullptr;
    QSpinBox* EditDJTS = nullptr;
    QComboBox* ECbMRFYCS = nullptr;
    QCheckBox* chk_sfjj = nullptr;
    QLineEdit* edt_njjl = nullptr;
    TInputEditBDE* InputEditBDE_ZYZJZF = nullptr;  // whole-dose instruction picker (BM_YPYFSM)
    QSpinBox* EditMRJS = nullptr;
    QLineEdit* edt_DYCJSL = nullptr;
    QLineEdit* edt_DYCJQL = nullptr;
    QLineEdit* edt_DECJSL = nullptr;
    QLineEdit* edt_DECJQL = nullptr;
    QLineEdit* EditYyzf = nullptr;
    // narcotic
    // The narcotic diagnosis: a lookup of BM_DMZD00 by pinyin, name, code or id; Enter or
    // the right arrow on an empty one says "病症不能为空！".
    TInputEditBDE* IptEdtDMZD = nullptr;
    QLineEdit* IptEdtBRDZ = nullptr;
    QSpinBox* seEditZYTS = nullptr;
};
