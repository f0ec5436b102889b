/*
 * Lets the doctor pick a consulting room for the current login. Each time the dialog is opened
 * FormShow loads the rooms for the login's department and machine and fills the box in the same
 * order as m_rooms, so a box index is also an index into that vector. BtnOKClick turns the index
 * back into a room and leaves the change itself to SwitchRoom.
 */
#include "registration/TFrmCKSZ.h"

#include "common/DbErrorText.h"
#include "db/DbSession.h"
#include "login/Session.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TFrmCKSZ::TFrmCKSZ(DbSession& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("FrmCKSZ"));
    setWindowTitle(QStringLiteral("窗口设置"));
    ui.EpCmbBoxCK = new QComboBox(this);
    ui.EpCmbBoxCK->setObjectName(QStringLiteral("EpCmbBoxCK"));
    ui.EpCmbBoxCK->setMinimumWidth(200);
    ui.BtnOK = new QPushButton(QStringLiteral("确定"), this);
    ui.BtnOK->setObjectName(QStringLiteral("BtnOK"));
    ui.BtnOK->setDefault(true);
    ui.BtnExit = new QPushButton(QStringLiteral("退出"), this);
    ui.BtnExit->setObjectName(QStringLiteral("BtnExit"));

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("诊室:"), this));
    row->addWidget(ui.EpCmbBoxCK, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ui.BtnOK);
    buttons->addWidget(ui.BtnExit);
    auto* main = new QVBoxLayout(this);
    main->addLayout(row);
    main->addLayout(buttons);

    connect(ui.BtnOK, &QPushButton::clicked, this, &TFrmCKSZ::BtnOKClick);
    connect(ui.BtnExit, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmCKSZ::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for instance after a minimised window
    // is restored. Reloading then would throw away a choice not yet confirmed.
    if (!e->spontaneous())
        FormShow();
}

void TFrmCKSZ::FormShow()
{
    ui.EpCmbBoxCK->clear();
    try {
        m_rooms = LoadRoomChoices(m_db, Login().CurDeptNo, Login().MachineNo);
    } catch (const DbError& e) {
        // After a failed load the box stays empty and "确定" passes no room.
        m_rooms.clear();
        ShowDBError(windowTitle(), e);
    }
    int held = -1;
    for (size_t i = 0; i < m_rooms.size(); ++i) {
        ui.EpCmbBoxCK->addItem(m_rooms[i].CKMC00, m_rooms[i].CKBH00);
        // Only the login's number is trimmed here, so CKBH00 has to come without padding. With
        // rooms 01 and 02 and "02 " held, index 1 is preselected.
        if (!Login().CurRoomNo.trimmed().isEmpty() && m_rooms[i].CKBH00 == Login().CurRoomNo.trimmed())
            held = static_cast<int>(i);
    }
    // Needed even for -1: a combo box selects its first item by itself when filled, which would
    // offer a room the login does not hold.
    ui.EpCmbBoxCK->setCurrentIndex(held);
    ui.EpCmbBoxCK->setFocus();
}

void TFrmCKSZ::BtnOKClick()
{
    const int i = ui.EpCmbBoxCK->currentIndex();
    const RoomChoice* chosen =
        i >= 0 && i < static_cast<int>(m_rooms.size()) ? &m_rooms[static_cast<size_t>(i)] : nullptr;
    const RoomSwitch result = SwitchRoom(m_db, chosen, windowTitle());
    if (result == RoomSwitch::Switched || result == RoomSwitch::Released)
        accept();
}
