#pragma once
#include "registration/ConsultingRooms.h"

#include <QDialog>
#include <vector>

class DbSession;
class QComboBox;
class QPushButton;

// "窗口设置" (诊室切换): the doctor chooses the consulting room of this login. The rooms of
// this machine come first; the room held is preselected. "确定" takes the chosen room
// (none: the login holds no room) and closes; a failed update keeps the dialog open.
class TFrmCKSZ : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCKSZ(DbSession& db, QWidget* parent = nullptr);

    void FormShow();
    void BtnOKClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    // The widgets, by the object names tests find them by.
    struct Ui {
        QComboBox* EpCmbBoxCK = nullptr;
        QPushButton* BtnOK = nullptr;
        QPushButton* BtnExit = nullptr;
    } ui;
    DbSession& m_db;
    std::vector<RoomChoice> m_rooms;
};
