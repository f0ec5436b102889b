#pragma once
#include "medtech/ExecutionSlips.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "选择打印内容": what the work list's print button prints.
class TFrmYJ_SelectPrint : public QDialog {
    Q_OBJECT
public:
    enum Choice { SelectedSlips = 0, AllSlips = 1, InfusionCards = 2 };
    explicit TFrmYJ_SelectPrint(QWidget* parent = nullptr);
    // The choice back to the first and the reset box cleared, as each time it shows.
    void Prepare();
    int Choice() const;
    bool ResetPaper() const;

private:
    // The window's widgets, found by their object names from outside.
    struct Ui {
        QRadioButton* RG0 = nullptr;
        QRadioButton* RG1 = nullptr;
        QRadioButton* RG2 = nullptr;
        QCheckBox* CheckBox1 = nullptr;
        QPushButton* BtnOk = nullptr;
        QPushButton* BtnCancel = nullptr;
    };
    Ui m_ui;

    QButtonGroup* m_group = nullptr;
};

// "打印参数设置": the slip paper of Login.INI ("打印参数"). The paper keys may be changed
// only by users who may set the system parameters; the position only by "纸张复位".
class TfrmYJ_Config : public QDialog {
    Q_OBJECT
public:
    explicit TfrmYJ_Config(QWidget* parent = nullptr);
    // Reads the keys into the edits and enables them as the user may.
    void Prepare();
    void BtnResetClick();
    void BtnOkClick();

private:
    // The window's widgets, found by their object names from outside.
    struct Ui {
        QLineEdit* EdtLength = nullptr;
        QLineEdit* EdtFeed = nullptr;
        QLineEdit* EdtPosition = nullptr;
        QCheckBox* ChkPaging = nullptr;
        QCheckBox* ChkSingleAuto = nullptr;
        QCheckBox* ChkMultiAuto = nullptr;
        QPushButton* BtnReset = nullptr;
        QPushButton* BtnOk = nullptr;
        QPushButton* BtnCancel = nullptr;
    };
    Ui m_ui;

    void updateOk();
};

class QPlainTextEdit;

// "注射单打印": the infusion cards' lines in a read-only memo; "打印(&P)" hands every line
// to the slip printer without paging, "退出(&X)" closes.
class TfrmYJ_SykDyPreview : public QDialog {
    Q_OBJECT
public:
    TfrmYJ_SykDyPreview(const QStringList& lines, TSlipOutput output, QWidget* parent = nullptr);
    void BtnPrintClick();

private:
    // The window's widgets, found by their object names from outside.
    struct Ui {
        QPlainTextEdit* Memo1 = nullptr;
        QPushButton* BtnPrint = nullptr;
        QPushButton* BtnExit = nullptr;
    };
    Ui m_ui;

    QStringList m_lines;
    TSlipOutput m_output;
};
