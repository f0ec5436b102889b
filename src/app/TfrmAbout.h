#pragma once
#include <QDialog>

class QLabel;
class QPushButton;

// "关于...": the system's name, the program and database versions (built-in and the
// ones the database requires or has), the hospital, the server, and the build notice.
class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);

    // Fills the labels (the database version is read here).
    void FormShow();

private:
    // The widgets, by the object names tests find them by.
    QLabel* lblSystem;
    QLabel* lblVerSJXTBB;
    QLabel* lblVer;
    QLabel* lbHID;
    QLabel* lbHName;
    QLabel* Label3;
    QLabel* lbServerName;
    QLabel* lbInstance;
    QLabel* lblSJDBBB;
    QLabel* lblDBVer;
    QLabel* lblCompileTime;
    QLabel* lblCXRBH0;
    QLabel* Label12;
    QPushButton* OKButton;
};

// The About command (H_AboutExecute): the window, made under the busy cursor (the
// database version is read), centred on the screen and shown modally over parent (the
// active window when none).
void ShowAbout(QWidget* parent = nullptr);

// Registers the windows of this folder that are opened by name: "TfrmAbout".
void RegisterAppWindows();
