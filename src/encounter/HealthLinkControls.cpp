// The encounter window's controls of the outside health-information links and the TYT
// look-up of a diagnosis: the window wires them, record/HealthLinks.h decides.
#include "encounter/TfrmYS_CFLR.h"
#include "encounter/TfrmYS_CFLRUi.h"
#include "common/VisitRecords.h"
#include "common/WsParams.h"
#include "db/DataModule.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "core_ui/WindowRegistry.h"
#include "outside/OutsideLibrary.h"
#include "outside/TytService.h"
#include "record/HealthLinks.h"
#include "widgets/CachedRowsModel.h"
#include "widgets/InputControls.h"

#include <QAbstractItemView>
#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>

// Runs after the window's own widgets exist, since it connects and extends them. m_links is made
// first because the click handlers below use it without a test.
void TfrmYS_CFLR::buildHealthLinks()
{
    m_links = std::make_unique<HealthInfoLinks>(m_db, this);

    ui->BtnJWXX = new QPushButton(QStringLiteral("信息调阅"), ui->PnlJWXX);
    ui->BtnJWXX->setObjectName(QStringLiteral("BtnJWXX"));
    // The button is a child of the panel in either case; it joins the row only when the panel's
    // layout is a QHBoxLayout.
    if (auto* row = qobject_cast<QHBoxLayout*>(ui->PnlJWXX->layout()))
        row->addWidget(ui->BtnJWXX);
    connect(ui->BtnJWXX, &QPushButton::clicked, this, &TfrmYS_CFLR::BtnJWXXClick);
    // textActivated comes from the user's choice only, so code that fills or resets the list does
    // not open a link.
    connect(ui->EcombJWXXDJ, &QComboBox::textActivated, this, &TfrmYS_CFLR::EcombJWXXDJChange);
    connect(ui->BtnMXB, &QPushButton::clicked, this, &TfrmYS_CFLR::BtnMXBClick);
    connect(ui->BtnFYJK, &QPushButton::clicked, this, &TfrmYS_CFLR::BtnFYJKClick);
    connect(Button(EncounterCommand::TbtnYYGH), &QAbstractButton::clicked, this, &TfrmYS_CFLR::TbtnYYGHClick);

    ui->PopupMenuOSZJYY = new QMenu(ui->EditBRXX);
    ui->PopupMenuOSZJYY->setObjectName(QStringLiteral("PopupMenuOSZJYY"));
    ui->MenuItemOSZJYY = ui->PopupMenuOSZJYY->addAction(QStringLiteral("诊间预约"));
    ui->MenuItemOSZJYY->setObjectName(QStringLiteral("MenuItemOSZJYY"));
    ui->MenuItemOSGRTJYY = ui->PopupMenuOSZJYY->addAction(QStringLiteral("个人推荐预约统计"));
    ui->MenuItemOSGRTJYY->setObjectName(QStringLiteral("MenuItemOSGRTJYY"));
    ui->MenuItemOSQYTJYY = ui->PopupMenuOSZJYY->addAction(QStringLiteral("全院推荐预约统计"));
    ui->MenuItemOSQYTJYY->setObjectName(QStringLiteral("MenuItemOSQYTJYY"));
    connect(ui->MenuItemOSZJYY, &QAction::triggered, this, &TfrmYS_CFLR::MenuItemOSZJYYClick);
    connect(ui->MenuItemOSGRTJYY, &QAction::triggered, this, &TfrmYS_CFLR::MenuItemOSGRTJYYClick);
    connect(ui->MenuItemOSQYTJYY, &QAction::triggered, this, &TfrmYS_CFLR::MenuItemOSQYTJYYClick);
    // Qt emits this signal only while the field's context menu policy is CustomContextMenu. The
    // items are brought up to date before each popup, and the position is mapped because it
    // arrives in the field's own coordinates.
    connect(ui->EditBRXX, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PopupMenuOSZJYYPopup();
        ui->PopupMenuOSZJYY->popup(ui->EditBRXX->mapToGlobal(at));
    });
}

// Built anew at each click, so a link gets the patient on screen at that moment. No patient is
// passed as "-1" rather than empty text, and the texts are trimmed of the blanks that pad
// fixed-width columns.
HealthLinkValues TfrmYS_CFLR::HealthLinkVisit()
{
    HealthLinkValues v;
    const t_Brxx& patient = Visit().CurBrxx;
    v.BRID00 = patient.BRID00.isNone() ? QStringLiteral("-1") : patient.BRID00.toString();
    v.FBBH00 = patient.FBBH00.trimmed();
    v.ICKH00 = patient.ICKH00.trimmed();
    v.BRZJBH = patient.BRZJBH.trimmed();
    v.GHH000 = Visit().CurGhxx.GHH000.trimmed();
    v.empNo = QString::number(Login().CurEmpNo);
    v.deptNo = QString::number(Login().CurDeptNo);
    return v;
}

void TfrmYS_CFLR::BtnJWXXClick()
{
    m_links->BtnJWXXClick(HealthLinkVisit());
}

void TfrmYS_CFLR::EcombJWXXDJChange(const QString& entry)
{
    m_links->EcombJWXXDJChange(entry, HealthLinkVisit());
}

void TfrmYS_CFLR::BtnMXBClick()
{
    m_links->BtnMXBClick(HealthLinkVisit());
}

void TfrmYS_CFLR::BtnFYJKClick()
{
    m_links->BtnFYJKClick(HealthLinkVisit());
}

void TfrmYS_CFLR::TbtnYYGHClick()
{
    // The MDI area is reached through the sub-window that holds this window. Shown outside an area
    // there is nowhere to open the appointment window, and the user gets the error text instead.
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    if (!area) {
        ShowError(UnregisteredWindowText(QStringLiteral("FrmYYGH")));
        return;
    }
    OpenMdiWindow(area, QStringLiteral("FrmYYGH"));
}

void TfrmYS_CFLR::PopupMenuOSZJYYPopup()
{
    // The setting decides whether the items are seen, the patient field whether they can be
    // chosen. Both apply to all three items, the two statistics included.
    const bool on = WsParams.InClinicAppointmentOn;
    const bool patient = !ui->EditBRXX->text().isEmpty();
    for (QAction* a : {ui->MenuItemOSZJYY, ui->MenuItemOSGRTJYY, ui->MenuItemOSQYTJYY}) {
        a->setVisible(on);
        a->setEnabled(patient);
    }
}

void TfrmYS_CFLR::MenuItemOSZJYYClick()
{
    const HealthLinkValues v = HealthLinkVisit();
    m_links->OpenInClinicAppointment(v.BRID00, v);
}

void TfrmYS_CFLR::MenuItemOSGRTJYYClick()
{
    // The first argument sets the scope of the statistics: the doctor's employee number here, "-1"
    // for the whole hospital in the handler below.
    const HealthLinkValues v = HealthLinkVisit();
    m_links->OpenAppointmentStatistics(v.empNo, QStringLiteral("个人推荐预约统计"), v);
}

void TfrmYS_CFLR::MenuItemOSQYTJYYClick()
{
    m_links->OpenAppointmentStatistics(QStringLiteral("-1"), QStringLiteral("全院推荐预约统计"), HealthLinkVisit());
}

void TfrmYS_CFLR::DbGridEhZyzdDblClick(QAbstractItemView* grid)
{
    if (!WsParams.XT_SFSYTYTYYSCXT || !grid || !grid->model() || grid->model()->rowCount() == 0)
        return;
    // The code is read by column name, which needs a CachedRowsModel; a grid on another model, or
    // one without a current row, is passed over silently.
    auto* rows = qobject_cast<CachedRowsModel*>(grid->model());
    const QModelIndex current = grid->currentIndex();
    if (!rows || !current.isValid())
        return;
    const QString icd = rows->text(current.row(), QStringLiteral("ICD900")).trimmed();
    if (icd.isEmpty())
        return;
    // The outside library may fail at any call. The error is caught here because an exception must
    // not leave a Qt slot.
    try {
        TytGetPrescription(icd);
    } catch (const OutsideLibraryError& e) {
        ShowWarning(e.text());
    }
}

// Grids are found by their exact object names, spelling and case included; a sheet without one of
// them simply gets no connection for it. Call it once per sheet: a second call would connect the
// same grids again, and one double click would look the diagnosis up twice.
void TfrmYS_CFLR::connectDiagnosisGrids(QWidget* sheet)
{
    for (const char* name : {"DbGridEhZyzd", "DbgridEhXyzd", "DBGridEhFzxyzd", "DbGridEhFzzyzd"})
        for (auto* grid : sheet->findChildren<QAbstractItemView*>(QString::fromLatin1(name)))
            connect(grid, &QAbstractItemView::doubleClicked, this, [this, grid] { DbGridEhZyzdDblClick(grid); });
}
