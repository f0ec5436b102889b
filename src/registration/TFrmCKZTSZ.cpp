/*
 * Shows the state of the login's consulting room as three radio buttons and hands the chosen one
 * to SetHeldRoomState. The button ids 0 to 2 are the state codes themselves, so FormShow finds the
 * button by the code in the login and SelectedState returns the code without a table. The buttons
 * are set afresh from the login each time the dialog is opened.
 */
#include "registration/TFrmCKZTSZ.h"

#include "db/DbSession.h"
#include "login/Session.h"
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
    ui.RadioGroup1 = new QGroupBox(QStringLiteral("状态"), this);
    ui.RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    ui.States = new QButtonGroup(this);
    auto* items = new QVBoxLayout(ui.RadioGroup1);
    const QString captions[] = {QStringLiteral("工 作 中"), QStringLiteral("暂停工作"), QStringLiteral("停止工作")};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(captions[i], ui.RadioGroup1);
        b->setObjectName(QStringLiteral("RadioState%1").arg(i));
        // The id is the state code, so the order of the captions must not change without the
        // codes: 0 is "工 作 中", 1 "暂停工作", 2 "停止工作".
        ui.States->addButton(b, i);
        items->addWidget(b);
    }
    ui.BtnOK = new QPushButton(QStringLiteral("确定"), this);
    ui.BtnOK->setObjectName(QStringLiteral("BtnOK"));
    ui.BtnOK->setDefault(true);
    ui.BtnExit = new QPushButton(QStringLiteral("退出"), this);
    ui.BtnExit->setObjectName(QStringLiteral("BtnExit"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ui.BtnOK);
    buttons->addWidget(ui.BtnExit);
    auto* main = new QVBoxLayout(this);
    main->addWidget(ui.RadioGroup1);
    main->addLayout(buttons);

    connect(ui.BtnOK, &QPushButton::clicked, this, &TFrmCKZTSZ::BtnOKClick);
    connect(ui.BtnExit, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmCKZTSZ::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A restored window also gets a show event; resetting the buttons then would lose an
    // unconfirmed choice.
    if (!e->spontaneous())
        FormShow();
}

void TFrmCKZTSZ::FormShow()
{
    // With no room held ("3") no state is chosen: a button group leaves none checked only
    // while it is not exclusive.
    ui.States->setExclusive(false);
    for (QAbstractButton* b : ui.States->buttons())
        b->setChecked(false);
    bool ok = false;
    const int state = Login().CurRoomState.trimmed().toInt(&ok);
    // "1" checks "暂停工作"; a blank, a text that is no number or "3" leaves all unchecked. The range
    // test also keeps button() from returning null.
    if (ok && state >= 0 && state <= 2)
        ui.States->button(state)->setChecked(true);
    // Exclusive again before the user can click, so that choosing one state clears the other.
    ui.States->setExclusive(true);
    if (QAbstractButton* b = ui.States->checkedButton())
        b->setFocus();
    else
        ui.States->button(0)->setFocus();
}

int TFrmCKZTSZ::SelectedState() const
{
    return ui.States->checkedId();
}

void TFrmCKZTSZ::BtnOKClick()
{
    const RoomStateChange result = SetHeldRoomState(m_db, SelectedState(), windowTitle());
    // Any other result keeps the dialog open with the choice as it was, so "确定" can be pressed
    // again.
    if (result == RoomStateChange::Changed || result == RoomStateChange::NoState)
        accept();
}
