#pragma once
#include <QDialog>
#include <QStringList>

class DbSession;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// "系统参数设置": the employee's own settings, stored on Confirm in one unit of work and
// taken by the running program at once. The installed input methods come from the opener.
class TfrmYs_SysParams : public QDialog {
    Q_OBJECT
public:
    explicit TfrmYs_SysParams(DbSession& db, QWidget* parent = nullptr, const QStringList& inputMethods = {});

    void FormShow();
    void Button1Click();
    void BtnConfirmClick();

    // The colour Confirm stores.
    int ReadOnlyColour() const { return m_colour; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void PaintColourButton();

    DbSession& m_db;
    QStringList m_inputMethods;
    int m_colour = 0;
    bool m_shown = false;

    // The widgets, each under its objectName.
    struct Ui {
        QComboBox* edInputMethod = nullptr;
        QComboBox* edInputMethodType = nullptr;
        QSpinBox* edJLS000 = nullptr;  // with its spin buttons (UpDown1)
        QComboBox* edPPFX00 = nullptr;
        QCheckBox* ChkBoxInputBMDirect = nullptr;
        QCheckBox* ChkYfmr = nullptr;
        QCheckBox* ChkBoxXsYpsysm = nullptr;
        QCheckBox* ChkBoxZygsbl = nullptr;
        QPushButton* button1 = nullptr;
        QComboBox* CmbXcyzd = nullptr;
        QComboBox* CmbZyzd = nullptr;
        QComboBox* CmbJyzd = nullptr;
        QComboBox* CmbJczd = nullptr;
        QComboBox* CmbZdzd = nullptr;
        QCheckBox* CbJJMS = nullptr;
        QCheckBox* CbJCZLFL = nullptr;
        QCheckBox* CheckBoxzdjz = nullptr;
        QPushButton* BtnConfirm = nullptr;
        QPushButton* BtnCancel = nullptr;
    };
    Ui ui;
};

// "打印机设置": the record and prescription printers of the employee. The installed printers
// come from the opener; the default printer is the one the program started with.
class TfrmYS_SetupPrinters : public QDialog {
    Q_OBJECT
public:
    explicit TfrmYS_SetupPrinters(DbSession& db, QWidget* parent = nullptr, const QStringList& printers = {});

    void FormShow();
    // Stores both printers; false when the store failed (told).
    bool StorePrinters();

protected:
    void showEvent(QShowEvent* e) override;

private:
    DbSession& m_db;
    bool m_shown = false;

    // The widgets, each under its objectName.
    struct Ui {
        QLineEdit* lvlPrinter = nullptr;
        QComboBox* cbPrinters = nullptr;
        QComboBox* cbPrinters_txm = nullptr;
        QPushButton* BtnSave = nullptr;
        QPushButton* BtnConfirm = nullptr;
        QPushButton* BtnExit = nullptr;
    };
    Ui ui;
};

// Registers the settings dialogs with the window registry; each opens on the session the
// given function hands it.
void RegisterUserSettingsWindows(DbSession& (*session)());
