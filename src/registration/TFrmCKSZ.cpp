#include "registration/TFrmCKSZ.h"

#include "common/DbErrorText.h"
#include "core/DbSession.h"
#include "core/Session.h"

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
    EpCmbBoxCK = new QComboBox(this);
    EpCmbBoxCK->setObjectName(QStringLiteral("EpCmbBoxCK"));
    EpCmbBoxCK->setMinimumWidth(200);
    BtnOK = new QPushButton(QStringLiteral("确定"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    BtnExit = new QPushButton(QStringLiteral("退出"), this);
    BtnExit->setObjectName(QStringLiteral("BtnExit"));

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("诊室:"), this));
    row->addWidget(EpCmbBoxCK, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnExit);
    auto* main = new QVBoxLayout(this);
    main->addLayout(row);
    main->addLayout(buttons);

    connect(BtnOK, &QPushButton::clicked, this, &TFrmCKSZ::BtnOKClick);
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmCKSZ::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

void TFrmCKSZ::FormShow()
{
    EpCmbBoxCK->clear();
    try {
        m_rooms = LoadRoomChoices(m_db, Login().CurDeptNo, Login().MachineNo);
    } catch (const DbError& e) {
        m_rooms.clear();
        ShowDBError(windowTitle(), e);
    }
    int held = -1;
    for (size_t i = 0; i < m_rooms.size(); ++i) {
        EpCmbBoxCK->addItem(m_rooms[i].CKMC00, m_rooms[i].CKBH00);
        if (!Login().CurRoomNo.trimmed().isEmpty() && m_rooms[i].CKBH00 == Login().CurRoomNo.trimmed())
            held = static_cast<int>(i);
    }
    EpCmbBoxCK->setCurrentIndex(held);
    EpCmbBoxCK->setFocus();
}

void TFrmCKSZ::BtnOKClick()
{
    const int i = EpCmbBoxCK->currentIndex();
    const RoomChoice* chosen = i >= 0 && i < static_cast<int>(m_rooms.size()) ? &m_rooms[static_cast<size_t>(i)] : nullptr;
    const RoomSwitch result = SwitchRoom(m_db, chosen, windowTitle());
    if (result == RoomSwitch::Switched || result == RoomSwitch::Released)
        accept();
}
