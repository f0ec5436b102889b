/*
 * Runs the hepatitis-B attached card dialog, whose inputs travel as one HepatitisCard: Inputs
 * gathers them and ShowCard puts them back. A save has the gathered card checked, hands it to the
 * database together with the two card ids, and then closes the dialog. Add, edit, cancel and
 * refresh all reload through BtnRefreshClick, which goes by AttachedCardId, so a caller has to set
 * that id before a stored card can appear. The constructor loads nothing; it only builds the
 * inputs and enters the editing state.
 */
#include "public_health/TfrmYS_CRBFK0.h"

#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "db/SqlRoutines.h"
#include "public_health/AttachedCardPrint.h"
#include "public_health/ReportCardControls.h"
#include "widgets/InputControls.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>

// Each button's id is its position in items, which is what makes itemIndex and setItemIndex plain
// index calls. The grid fills row by row: with 3 columns, item 2 lands in row 0, column 2 and item
// 3 in row 1, column 0. columns is a divisor and must not be 0.
CardRadioGroup::CardRadioGroup(const QString& title, const QStringList& items, int columns, QWidget* parent)
    : QWidget(parent), m_group(new QButtonGroup(this))
{
    auto* box = new QGroupBox(title, this);
    auto* grid = new QGridLayout(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* r = new QRadioButton(items[i], box);
        r->setObjectName(QStringLiteral("item%1").arg(i));
        m_group->addButton(r, i);
        grid->addWidget(r, i / columns, i % columns);
    }
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(box);
}

// Ids start at 0, so the -1 that QButtonGroup gives for nothing checked cannot be confused with an
// item.
int CardRadioGroup::itemIndex() const
{
    return m_group->checkedId();
}

// An index without a button, be it -1 or one past the last item, clears the group instead of
// failing.
void CardRadioGroup::setItemIndex(int index)
{
    if (QAbstractButton* b = m_group->button(index)) {
        b->setChecked(true);
        return;
    }
    // No choice: the exclusive group lets go of its checked button only this way.
    m_group->setExclusive(false);
    for (QAbstractButton* b : m_group->buttons())
        b->setChecked(false);
    // Exclusive again, so that the next click leaves just one button checked.
    m_group->setExclusive(true);
}

struct TfrmYS_CRBFK0::Ui {
    CardRadioGroup* rgHBsAg = nullptr;
    CardDatePicker* edCXYGSJ = nullptr;
    QCheckBox* ChBYGTZ00 = nullptr;
    TUserMaskEdit* edALT = nullptr;
    CardRadioGroup* rgHBCJG0 = nullptr;
    CardRadioGroup* rgYGJCJG = nullptr;
    CardRadioGroup* rgHBSJC0 = nullptr;
    AttachedCardTools tools;
};

TfrmYS_CRBFK0::TfrmYS_CRBFK0(DbSession& db, QWidget* parent) : QDialog(parent), m_db(db), ui(std::make_unique<Ui>())
{
    setObjectName(QStringLiteral("frmYS_CRBFK0"));
    setWindowTitle(QStringLiteral("传染病附卡登记"));

    QHBoxLayout* tools = NewAttachedCardTools(this, ui->tools);

    ui->rgHBsAg = new CardRadioGroup(QStringLiteral("HBsAg阳性时间"),
                                     {QStringLiteral(">6个月"), QStringLiteral("6个月内（包括6个月）由阴性转为阳性"),
                                      QStringLiteral(" 既往未检测或结果不详")},
                                     1, this);
    ui->rgHBsAg->setObjectName(QStringLiteral("rgHBsAg"));
    ui->edCXYGSJ = new CardDatePicker(CardDatePicker::DateKind, false, this);
    ui->edCXYGSJ->setObjectName(QStringLiteral("edCXYGSJ"));
    ui->edCXYGSJ->Editor()->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    ui->ChBYGTZ00 = new QCheckBox(QStringLiteral("无症状"), this);
    ui->ChBYGTZ00->setObjectName(QStringLiteral("ChBYGTZ00"));
    ui->edALT = new TUserMaskEdit(this);
    ui->edALT->setObjectName(QStringLiteral("edALT"));
    ui->edALT->setUserMaskType({uvFloat});
    ui->rgHBCJG0 =
        new CardRadioGroup(QStringLiteral("抗-HBc IgM 1:1000检测结果"),
                           {QStringLiteral("阳性"), QStringLiteral("阴性"), QStringLiteral("未测")}, 3, this);
    ui->rgHBCJG0->setObjectName(QStringLiteral("rgHBCJG0"));
    ui->rgYGJCJG =
        new CardRadioGroup(QStringLiteral("肝穿检测结果"),
                           {QStringLiteral("急性病变"), QStringLiteral("慢性病变"), QStringLiteral("未测")}, 3, this);
    ui->rgYGJCJG->setObjectName(QStringLiteral("rgYGJCJG"));
    ui->rgHBSJC0 = new CardRadioGroup(QStringLiteral("恢复期血清HBsAg阴转，抗HBs阳转"),
                                      {QStringLiteral("是"), QStringLiteral("否"), QStringLiteral("未测")}, 3, this);
    ui->rgHBSJC0->setObjectName(QStringLiteral("rgHBSJC0"));

    auto* symptoms = new QHBoxLayout;
    symptoms->addWidget(new QLabel(QStringLiteral("首次出现乙肝症状和体征的时间"), this));
    symptoms->addWidget(ui->edCXYGSJ);
    symptoms->addWidget(ui->ChBYGTZ00);
    symptoms->addStretch(1);
    auto* alt = new QHBoxLayout;
    alt->addWidget(new QLabel(QStringLiteral("本次ALT"), this));
    alt->addWidget(ui->edALT);
    alt->addWidget(new QLabel(QStringLiteral("U/L"), this));
    alt->addStretch(1);
    auto* all = new QVBoxLayout(this);
    all->addLayout(tools);
    all->addWidget(ui->rgHBsAg);
    all->addLayout(symptoms);
    all->addLayout(alt);
    all->addWidget(ui->rgHBCJG0);
    all->addWidget(ui->rgYGJCJG);
    all->addWidget(ui->rgHBSJC0);

    connect(ui->tools.BtnAdd, &QToolButton::clicked, this, &TfrmYS_CRBFK0::BtnAddClick);
    connect(ui->tools.BtnEdit, &QToolButton::clicked, this, &TfrmYS_CRBFK0::BtnEditClick);
    connect(ui->tools.BtnSave, &QToolButton::clicked, this, &TfrmYS_CRBFK0::BtnSaveClick);
    connect(ui->tools.BtnCancel, &QToolButton::clicked, this, &TfrmYS_CRBFK0::BtnCancelClick);
    connect(ui->tools.BtnRefresh, &QToolButton::clicked, this, &TfrmYS_CRBFK0::BtnRefreshClick);
    connect(ui->tools.Btnprint, &QToolButton::clicked, this, &TfrmYS_CRBFK0::BtnprintClick);
    connect(ui->tools.BtnExit, &QToolButton::clicked, this, &QDialog::reject);
    // Editing from the start: save and cancel are enabled, while exit stays disabled until a
    // cancel leads to the browsing state.
    SetEditState(1);
}

// Defined here because unique_ptr needs the complete Ui to delete it, and the header only declares
// that struct.
TfrmYS_CRBFK0::~TfrmYS_CRBFK0() = default;

// Takes the inputs unchecked: a group without a choice gives -1, and an ALT of blanks only becomes
// an empty string.
HepatitisCard TfrmYS_CRBFK0::Inputs() const
{
    HepatitisCard c;
    c.hbsAgTime = ui->rgHBsAg->itemIndex();
    c.firstSymptoms = ui->edCXYGSJ->Date();
    c.noSymptoms = ui->ChBYGTZ00->isChecked();
    c.alt = ui->edALT->text().trimmed();
    c.antiHBc = ui->rgHBCJG0->itemIndex();
    c.liverBiopsy = ui->rgYGJCJG->itemIndex();
    c.recovery = ui->rgHBSJC0->itemIndex();
    return c;
}

// Overwrites every input, so whatever was typed and not saved is gone afterwards.
void TfrmYS_CRBFK0::ShowCard(const HepatitisCard& c)
{
    ui->rgHBsAg->setItemIndex(c.hbsAgTime);
    ui->edCXYGSJ->SetDate(c.firstSymptoms);
    ui->edALT->setText(c.alt);
    ui->ChBYGTZ00->setChecked(c.noSymptoms);
    ui->rgHBCJG0->setItemIndex(c.antiHBc);
    ui->rgYGJCJG->setItemIndex(c.liverBiopsy);
    ui->rgHBSJC0->setItemIndex(c.recovery);
}

// Only the tool buttons follow the state. The print button is in neither list and keeps its state
// in both modes.
void TfrmYS_CRBFK0::SetEditState(int mode)
{
    m_state = mode;
    const bool browse = mode == 0;
    for (QToolButton* b : {ui->tools.BtnAdd, ui->tools.BtnEdit, ui->tools.BtnRefresh, ui->tools.BtnExit})
        b->setEnabled(browse);
    for (QToolButton* b : {ui->tools.BtnSave, ui->tools.BtnCancel})
        b->setEnabled(!browse);
}

// True when the check returns no message. Otherwise the message is shown, and the cursor moves
// only if the check names edALT as the input at fault.
bool TfrmYS_CRBFK0::checkInvalidData()
{
    const HepatitisCheck check = CheckHepatitisCard(Inputs(), ServerNow());
    if (check.message.isEmpty())
        return true;
    ShowWarning(check.message);
    if (check.focus == QStringLiteral("edALT"))
        ui->edALT->setFocus(Qt::OtherFocusReason);
    return false;
}

void TfrmYS_CRBFK0::BtnRefreshClick()
{
    // Without a stored card the dialog shows an empty one: no choice in the four groups, today's
    // date by ServerNow() for the first symptoms, the box unchecked and no ALT.
    if (AttachedCardId.trimmed().isEmpty()) {
        ShowCard(HepatitisCard{-1, ServerNow().date(), false, QString(), -1, -1, -1});
        return;
    }
    try {
        const StoredHepatitisCard stored = LoadHepatitisCard(m_db, AttachedCardId);
        // An id that finds no row leaves the inputs as they stand.
        if (stored.found)
            ShowCard(stored.card);
    } catch (const DbError& e) {
        ShowWarning(e.text());
    }
}

void TfrmYS_CRBFK0::BtnAddClick()
{
    SetEditState(1);
    BtnRefreshClick();
}

void TfrmYS_CRBFK0::BtnEditClick()
{
    // Tested before the state changes, so a refused edit leaves the dialog in the browsing state.
    if (AttachedCardId.trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("没有附卡记录！"));
        return;
    }
    SetEditState(1);
    BtnRefreshClick();
}

// The reload is what drops the typed values: it brings back the stored card, or the empty one if
// there is no id.
void TfrmYS_CRBFK0::BtnCancelClick()
{
    SetEditState(0);
    BtnRefreshClick();
}

void TfrmYS_CRBFK0::BtnSaveClick()
{
    // A failed check returns before accept(), which keeps the dialog open with the entries in
    // place.
    if (!checkInvalidData())
        return;
    try {
        // ReportCardId may still be empty here. The save then takes a DJID00 and leaves it in the
        // member, where the caller finds it after the dialog has closed.
        SaveHepatitisCard(m_db, Inputs(), AttachedCardId, ReportCardId);
        ShowWarning(QStringLiteral("保存成功！"));
    } catch (const DbError& e) {
        ShowWarning(QStringLiteral("保存失败！") + e.text());
    }
    accept();
}

void TfrmYS_CRBFK0::BtnprintClick()
{
    if (ReportCardId.trimmed().isEmpty())
        return;
    PrintHepatitisAttachedCard(m_db, QStringLiteral("FKID00"), AttachedCardId, this);
}
