#include "registration/TFrmCKZTSZ.h"

#include "core/DbSession.h"
#include "core/Session.h"
#include "registration/ConsultingRooms.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

TFrmCKZTSZ::TFrmCKZTSZ(DbSession& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("FrmCKZTSZ"));
    setWindowTitle(QStringLiteral("窗口状态设置"));
    RadioGroup1 = new QGroupBox(QStringLiteral("状态"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    States = new QButtonGroup(this);
    auto* items = new QVBoxLayout(RadioGroup1);
    const QString captions[] = {QStringLiteral("工 作 中"), QStringLiteral("暂停工作"), QStringLiteral("停止工作")};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(captions[i], RadioGroup1);
        b->setObjectName(QStringLiteral("RadioState%1").arg(i));
        States->addButton(b, i);
        items->addWidget(b);
    }
    BtnOK = new QPushButton(QStringLiteral("确定"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    BtnExit = new QPushButton(QStringLiteral("退出"), this);
    BtnExit->setObjectName(QStringLiteral("BtnExit"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnExit);
    auto* main = new QVBoxLayout(this);
    main->addWidget(RadioGroup1);
    main->addLayout(buttons);

    connect(BtnOK, &QPushButton::clicked, this, &TFrmCKZTSZ::BtnOKClick);
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmCKZTSZ::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

void TFrmCKZTSZ::FormShow()
{
    // With no room held ("3") no state is chosen: a button group leaves none checked only
    // while it is not exclusive.
    States->setExclusive(false);
    for (QAbstractButton* b : States->buttons())
        b->setChecked(false);
    bool ok = false;
    const int state = Login().CurRoomState.trimmed().toInt(&ok);
    if (ok && state >= 0 && state <= 2)
        States->button(state)->setChecked(true);
    States->setExclusive(true);
    if (QAbstractButton* b = States->checkedButton())
        b->setFocus();
    else
        States->button(0)->setFocus();
}

int TFrmCKZTSZ::SelectedState() const
{
    return States->checkedId();
}

void TFrmCKZTSZ::BtnOKClick()
{
    const RoomStateChange result = SetHeldRoomState(m_db, SelectedState(), windowTitle());
    if (result == RoomStateChange::Changed || result == RoomStateChange::NoState)
        accept();
}
