#pragma once
#include <QDialog>

class DbSession;
class QButtonGroup;
class QGroupBox;
class QPushButton;

// "窗口状态设置" (设置诊室状态): the state of the consulting room this login holds, working,
// paused or stopped. "确定" sets it and closes; a failed update keeps the dialog open.
class TFrmCKZTSZ : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCKZTSZ(DbSession& db, QWidget* parent = nullptr);

    void FormShow();
    void BtnOKClick();
    // The chosen state's index, -1 when none is chosen.
    int SelectedState() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    // The widgets, by the object names tests find them by.
    struct Ui {
        QGroupBox* RadioGroup1 = nullptr;  // "状态"
        QButtonGroup* States = nullptr;
        QPushButton* BtnOK = nullptr;
        QPushButton* BtnExit = nullptr;
    } ui;
    DbSession& m_db;
};
