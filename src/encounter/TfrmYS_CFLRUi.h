#pragma once
// The widgets of the encounter window, by their names. Only the window's sources
// (TfrmYS_CFLR.cpp, HealthLinkControls.cpp) and its show steps include this; tests find
// the widgets by their object names.
#include "encounter/TfrmYS_CFLR.h"

struct TfrmYS_CFLR::Ui {
    // header
    QWidget* Panel8 = nullptr;
    QWidget* PnlHeader = nullptr;
    QLineEdit* EdtKh = nullptr;
    QCheckBox* ChkGhh = nullptr;  // "挂号号：", checked as laid out
    QLineEdit* EditGHH = nullptr;
    QCheckBox* ChkBLH = nullptr;  // "病历号："
    QLineEdit* EditBLH = nullptr;
    QLineEdit* EditBRFB = nullptr;
    QLineEdit* EditBRXX = nullptr;
    QPushButton* BtnYGCF = nullptr;
    QPushButton* BitnNLXG = nullptr;
    QPushButton* BtnMXB = nullptr;
    QPushButton* BtnFYJK = nullptr;
    // address panel
    QWidget* PanelDZXX = nullptr;
    QLabel* Label81 = nullptr;  // "地址:"
    QLineEdit* EdtBRDZ0 = nullptr;
    QLabel* Label84 = nullptr;  // "电话"
    QLineEdit* EditBRDH = nullptr;
    QLabel* Label80 = nullptr;  // "(省)"
    QLineEdit* edBRDZSF = nullptr;
    QLabel* Label83 = nullptr;  // "市(县区)"
    QLineEdit* edBRDZS0 = nullptr;
    QLabel* Label85 = nullptr;  // "镇(乡、办事处)"
    QLineEdit* edBRDZZ0 = nullptr;
    QLabel* Label86 = nullptr;  // "村(居委会)"
    QLineEdit* edBRDZC0 = nullptr;
    QLabel* Label87 = nullptr;  // "职业"
    QComboBox* edBRZY00 = nullptr;
    QCheckBox* ChBAYHYDY = nullptr;
    QWidget* RadioGQY = nullptr;
    QButtonGroup* RadioGQYGroup = nullptr;
    QCheckBox* CheckBOtherMessage = nullptr;
    QLabel* LblZDFF = nullptr;
    QListWidget* ChLBZDFF = nullptr;
    QLabel* LblZLFA = nullptr;
    QListWidget* ChLBZLFA = nullptr;
    TInputEditBDE* EditZCMC = nullptr;
    // under the address
    QWidget* Panel61 = nullptr;
    QWidget* PnlLSTSBZ = nullptr;
    TExpandComboBox* EComboBYBTSBZ_OLD = nullptr;
    QWidget* PnlJWXX = nullptr;
    TExpandComboBox* EcombJWXXDJ = nullptr;
    // pages, toolbar, status bar
    QTabWidget* PgConCF = nullptr;
    QWidget* PnlToolbar = nullptr;
    QStatusBar* SB = nullptr;
    // the tab menu, the health-information links and the patient box's menu
    QAction* N33 = nullptr;
    QPushButton* BtnJWXX = nullptr;
    QMenu* PopupMenuOSZJYY = nullptr;
    QAction* MenuItemOSZJYY = nullptr;
    QAction* MenuItemOSGRTJYY = nullptr;
    QAction* MenuItemOSQYTJYY = nullptr;
};
