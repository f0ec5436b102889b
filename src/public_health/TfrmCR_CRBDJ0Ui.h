#pragma once
// The report card window's widgets: private to the window, shared by its sources.
#include "db/DbResult.h"
#include "public_health/TfrmCR_CRBDJ0.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;
class CardDatePicker;
class TExpandComboBox;
class TInputEditBDE;

// The window's widgets, created by its building steps.
struct ReportCardWindow::Ui {
    // ---- toolbar ------------------------------------------------------------------------
    QWidget* ToolBar1 = nullptr;
    QToolButton* TBtnAdd = nullptr;      // 新增
    QToolButton* TBtnEdit = nullptr;     // 修改(&E)
    QToolButton* TBtnSave = nullptr;     // 保存(&S)
    QToolButton* TBtnCancel = nullptr;   // 取消(&C)
    QToolButton* TBtnRefresh = nullptr;  // 刷新(&R)
    QToolButton* btnQR = nullptr;        // 确认(&Q)
    QToolButton* TBtnExit = nullptr;     // 关闭(&X)
    // The attached cards, the print and the export (ReportCardAttached.cpp).
    QToolButton* BtnEditFK = nullptr;   // 修改附卡
    QToolButton* btnprint = nullptr;    // 打印(&P)
    QToolButton* BtnPrintFK = nullptr;  // 附卡打印
    QToolButton* btnExport = nullptr;   // 导出(&D)

    // ---- card number and kind -------------------------------------------------------------
    QWidget* Panel2 = nullptr;
    QLabel* LbllKPBH = nullptr;
    TInputEditBDE* InputEdit_KPBH = nullptr;
    QComboBox* EcbKPLX = nullptr;  // older layout

    // ---- the patient panel ----------------------------------------------------------------
    QWidget* pnlJBXX = nullptr;
    QComboBox* EcbHZXM = nullptr;
    QLineEdit* EdtHEJZ = nullptr;
    QLineEdit* EdtKS = nullptr;
    QLineEdit* EdtCH = nullptr;  // older layout
    QLineEdit* EdtSFZH = nullptr;
    QComboBox* EcbXB = nullptr;
    CardDatePicker* dtpCSRQ = nullptr;
    QLineEdit* EdtNL = nullptr;
    QWidget* Panel_SZNL = nullptr;  // the actual age (newer layout: panel_SZNL)
    QLineEdit* Edt_SZNL = nullptr;
    QLineEdit* EdtGZDW = nullptr;
    QLineEdit* EdtLXDH = nullptr;
    QComboBox* EcbBRSY = nullptr;  // older layout
    QComboBox* EcbZY = nullptr;    // older layout
    QLineEdit* EdtQTZY = nullptr;  // newer layout
    TExpandComboBox* EcbSheng = nullptr;
    TExpandComboBox* EcbShi = nullptr;
    TExpandComboBox* EcbXian = nullptr;
    TExpandComboBox* EcbXiang = nullptr;
    QLineEdit* EcbSZC = nullptr;
    QLineEdit* EcbMP = nullptr;
    QLineEdit* EdtLXDZ = nullptr;   // hidden
    QComboBox* EcbBLFL1 = nullptr;  // older layout
    QComboBox* EcbBLFL2 = nullptr;  // older layout
    CardDatePicker* dtpFBRQ = nullptr;
    CardDatePicker* dtpZDRQ = nullptr;
    CardDatePicker* dtpZDSJ = nullptr;
    QCheckBox* ChbSWRQ = nullptr;
    CardDatePicker* DtpSWRQ = nullptr;  // the newer layout names it dtpSWRQ
    TInputEditBDE* EdtJBMC = nullptr;
    TExpandComboBox* EcbYWXTZZ = nullptr;

    // ---- the report: on pnlJBXX in the older layout, below the diseases in the newer ----
    QWidget* Panel4 = nullptr;  // newer layout
    QLineEdit* EdtBZ = nullptr;
    TInputEditBDE* EdtDZJBMC = nullptr;
    QLineEdit* EdtTKYY00 = nullptr;
    QLineEdit* EdtBGDW = nullptr;    // newer layout
    QLineEdit* EdtBGDWDH = nullptr;  // newer layout
    TInputEditBDE* EdtTKYS = nullptr;
    CardDatePicker* dtpTKSJ = nullptr;
    CardDatePicker* dtpTKRQ = nullptr;

    // ---- the diseases ---------------------------------------------------------------------
    QGroupBox* GroupBox2 = nullptr;       // 甲类传染病
    QGroupBox* GroupBox1 = nullptr;       // 乙类传染病
    QGroupBox* GroupBox3 = nullptr;       // 丙类传染病
    QGroupBox* GroupBox_QTCRB = nullptr;  // 其他法定管理以及重点监测传染病
    QWidget* Panel3 = nullptr;
    QLineEdit* EdtQTCRB0 = nullptr;
    TInputEditBDE* edtJBMC_QTCRB = nullptr;  // hidden until a space in EdtQTCRB0
};

inline QString CardRowText(const DbResult& row, const char* column)
{
    return row.value(QString::fromLatin1(column)).toString();
}

inline QString CardRowTrimmed(const DbResult& row, const char* column)
{
    return CardRowText(row, column).trimmed();
}
