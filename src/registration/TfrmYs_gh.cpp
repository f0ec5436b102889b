/*
 * Registers the current visit's patient with the logged-in doctor, either as a normal registration
 * or, after setUpWalkIn(), as a walk-in with fewer questions. FormShow() fills the window in a
 * fixed order: diagnosis panel, admission rule, categories and priorities, patient flags, and last
 * the fee, which depends on the earlier choices. Confirming runs the checks and the fee before it
 * draws the registration numbers, then writes the diagnoses and the region and copies the choices
 * into m_visit->CurGhxx, where the opener finds them. m_visit must be set before the window is
 * shown; without it filling and confirming do nothing. m_total, m_cash and m_feeOk carry the
 * latest fee result from CmbGHLBChange() to the confirmation.
 */
#include "registration/TfrmYs_gh.h"
#include "common/OnsetDate.h"
#include "registration/TfrmYs_ghShared.h"
#include "registration/DoctorRegistration.h"
#include "registration/RegistrationDeskStore.h"

#include "common/Checks.h"
#include "common/DbErrorText.h"
#include "common/SharedRoutines.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "db/Parameter.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "db/StoredProc.h"
#include "db/UnitOfWork.h"
#include "record/DiagnosisGrids.h"
#include "record/DiagnosisLists.h"
#include "record/InfectiousPrompts.h"
#include "common/ReportCardOpening.h"
#include "core_ui/ModalDialogs.h"
#include "registration/TFrmYS_BYZJTS.h"
#include "widgets/CachedRowsModel.h"
#include "widgets/DictGrid.h"
#include "widgets/InputEditBDE.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QKeyEvent>
#include <QMenu>
#include <QShortcut>
#include <QLineEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QApplication>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

QString ghMoneyText(Money m)
{
    return m.toDb().toString();
}

// YS_SFBXYZDCNBCGH "M": the registration windows take no complaint and no diagnosis.
bool ghDiagnosisPanelOff()
{
    return WsParams.RegistrationDiagnosisRule == YesNoM::M;
}

}  // namespace

TfrmYs_gh::TfrmYs_gh(DbSession& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmYs_gh"));
    setWindowTitle(QStringLiteral("挂号"));
    auto* layout = new QVBoxLayout(this);
    auto* patient = new QHBoxLayout;
    ui.Label1 = new QLabel(this);
    ui.Label1->setObjectName(QStringLiteral("Label1"));
    ui.Label2 = new QLabel(this);
    ui.Label2->setObjectName(QStringLiteral("Label2"));
    patient->addWidget(ui.Label1);
    patient->addWidget(ui.Label2, 1);
    layout->addLayout(patient);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("挂号类别："), this), 0, 0);
    ui.CmbGHLB = new QComboBox(this);
    ui.CmbGHLB->setObjectName(QStringLiteral("CmbGHLB"));
    grid->addWidget(ui.CmbGHLB, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("优先级别："), this), 0, 2);
    ui.ECmbYxjb = new QComboBox(this);
    ui.ECmbYxjb->setObjectName(QStringLiteral("ECmbYxjb"));
    grid->addWidget(ui.ECmbYxjb, 0, 3);
    ui.ChkCZ = new QCheckBox(QStringLiteral("初诊"), this);
    ui.ChkCZ->setObjectName(QStringLiteral("ChkCZ"));
    ui.ChkCZ->setChecked(true);
    ui.ChkHz = new QCheckBox(QStringLiteral("复诊"), this);
    ui.ChkHz->setObjectName(QStringLiteral("ChkHz"));
    ui.ChkBoxLnyd = new QCheckBox(QStringLiteral("优待"), this);
    ui.ChkBoxLnyd->setObjectName(QStringLiteral("ChkBoxLnyd"));
    // Disabled because here the box only reflects the patient's record, read in
    // loadPatientFlags(). setUpWalkIn() enables it, and there the user decides.
    ui.ChkBoxLnyd->setEnabled(false);
    grid->addWidget(ui.ChkCZ, 1, 0);
    grid->addWidget(ui.ChkHz, 1, 1);
    grid->addWidget(ui.ChkBoxLnyd, 1, 2);
    layout->addLayout(grid);

    buildPhysiologyRow(layout);
    buildDiagnosisPanel(layout);

    ui.Label3 = new QLabel(this);
    ui.Label3->setObjectName(QStringLiteral("Label3"));
    layout->addWidget(ui.Label3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ui.BtnConfirm = new QPushButton(QStringLiteral("确定(&Q)"), this);
    ui.BtnConfirm->setObjectName(QStringLiteral("BtnConfirm"));
    ui.BtnConfirm->setDefault(true);
    ui.BtnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    ui.BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    buttons->addWidget(ui.BtnConfirm);
    buttons->addWidget(ui.BtnCancel);
    layout->addLayout(buttons);

    connect(ui.CmbGHLB, &QComboBox::currentIndexChanged, this, [this] { CmbGHLBChange(); });
    // clicked() is emitted for the user's clicks but not for setChecked(), so the handler can
    // switch the other box without being called back by it.
    connect(ui.ChkCZ, &QCheckBox::clicked, this, [this] { visitKindClicked(ui.ChkCZ); });
    connect(ui.ChkHz, &QCheckBox::clicked, this, [this] { visitKindClicked(ui.ChkHz); });
    connect(ui.BtnConfirm, &QPushButton::clicked, this, &TfrmYs_gh::BtnConfirmClick);
    connect(ui.BtnCancel, &QPushButton::clicked, this, &TfrmYs_gh::BtnCancelClick);
}

// The physiology boxes and the patient's region.
void TfrmYs_gh::buildPhysiologyRow(QVBoxLayout* layout)
{
    auto* physiology = new QHBoxLayout;
    physiology->addWidget(new QLabel(QStringLiteral("病 生 理："), this));
    ui.CheckBox1 = new QCheckBox(QStringLiteral("孕妇"), this);
    ui.CheckBox2 = new QCheckBox(QStringLiteral("哺乳期"), this);
    ui.CheckBox3 = new QCheckBox(QStringLiteral("肝功不全"), this);
    ui.CheckBox4 = new QCheckBox(QStringLiteral("肾功不全"), this);
    int n = 1;
    // The list order fixes the object names CheckBox1 to CheckBox4, so a box added in the middle
    // would rename those after it.
    for (QCheckBox* box : {ui.CheckBox1, ui.CheckBox2, ui.CheckBox3, ui.CheckBox4}) {
        box->setObjectName(QStringLiteral("CheckBox%1").arg(n++));
        physiology->addWidget(box);
    }
    physiology->addSpacing(20);
    physiology->addWidget(new QLabel(QStringLiteral("病人地域:"), this));
    ui.Chk_DYFW_BS = new QCheckBox(QStringLiteral("本市"), this);
    ui.Chk_DYFW_BS->setObjectName(QStringLiteral("Chk_DYFW_BS"));
    ui.Chk_DYFW_FBS = new QCheckBox(QStringLiteral("非本市"), this);
    ui.Chk_DYFW_FBS->setObjectName(QStringLiteral("Chk_DYFW_FBS"));
    physiology->addWidget(ui.Chk_DYFW_BS);
    physiology->addWidget(ui.Chk_DYFW_FBS);
    physiology->addStretch(1);
    layout->addLayout(physiology);
    connect(ui.Chk_DYFW_BS, &QCheckBox::clicked, this, [this] { regionClicked(ui.Chk_DYFW_BS); });
    connect(ui.Chk_DYFW_FBS, &QCheckBox::clicked, this, [this] { regionClicked(ui.Chk_DYFW_FBS); });
}

TfrmYs_gh::~TfrmYs_gh() = default;

// Call once and before the window is shown: FormShow() and the confirmation branch on m_walkIn,
// and a second call would connect the fee calculation to the privilege box twice. The first-visit
// box is only hidden, since its state still follows the revisit box.
void TfrmYs_gh::setUpWalkIn(const QStringList& gridColumns)
{
    m_walkIn = true;
    ui.ChkCZ->hide();
    ui.ChkBoxLnyd->setText(QStringLiteral("老年优待"));
    ui.ChkBoxLnyd->setEnabled(true);
    connect(ui.ChkBoxLnyd, &QCheckBox::clicked, this, [this] { CmbGHLBChange(); });
    for (QCheckBox* box : {ui.CheckBox1, ui.CheckBox2, ui.CheckBox3, ui.CheckBox4, ui.Chk_DYFW_BS, ui.Chk_DYFW_FBS})
        box->hide();
    ui.Grids->SetColumnOrder(true, gridColumns);
    ui.Grids->SetColumnOrder(false, gridColumns);
}

bool TfrmYs_gh::eventFilter(QObject* watched, QEvent* e)
{
    // Enter walks from the onset date to the complaint and from the complaint to the grids.
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Each handled Enter returns true, because an Enter passed on could reach the dialog and
        // press its default button, BtnConfirm. The two word inputs are tested first; the cast
        // relies on both being TInputEditBDE.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
            (watched == ui.InpEdtTYZD || watched == ui.InpEdtXYZDBWMS)) {
            wordChosen(static_cast<TInputEditBDE*>(watched));
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == ui.edtFBRQ00) {
                ui.REdtZs->setFocus();
                return true;
            }
            if (watched == ui.REdtZs) {
                // The column is looked up by name because SetColumnOrder() can arrange the grid
                // differently for walk-ins.
                ui.Grids->FocusTcm(0, m_lists->Tcm().columnOf(QStringLiteral("ZDMC00")));
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, e);
}

void TfrmYs_gh::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Once the window is filled, m_shown keeps a later show event from filling it again over what
    // the doctor has entered. visitKindClicked() also reads the flag, to know when the two boxes
    // exclude each other.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// Call before the window is shown: loadPatientFlags() appends the card kind to the patient text,
// and setting the text later would wipe that out.
void TfrmYs_gh::SetOpenerTexts(const QString& caption, const QString& patient)
{
    ui.Label1->setText(caption);
    ui.Label2->setText(patient);
}

void TfrmYs_gh::FormShow()
{
    if (!m_visit)
        return;
    m_shown = false;  // the boxes do not exclude each other while the window is filled
    prepareDiagnosisPanel();
    // The rule is asked only for normal registrations. A refusal ends the filling before the
    // categories are read, so the list stays empty and BtnConfirmClick() stops at its first check.
    if (!m_walkIn && !runAdmissionRule()) {
        m_shown = true;
        return;
    }
    if (!loadChoices())
        return;
    loadPatientFlags();
    // Replaces today's date from prepareDiagnosisPanel() with the marker for "no date", so the
    // doctor has to pick one: BtnConfirmClick() reads a date at or before ghNoOnset as missing.
    if (!m_walkIn && onsetRequired())
        ui.edtFBRQ00->setDate(ghNoOnset);
    if (!m_walkIn)
        LoadPhysiologyBoxes();
    m_shown = true;
    // The fee comes last because it reads the category, the visit kind and the privilege box, all
    // set by the steps before. Calling it directly is also necessary, as loadChoices() blocks the
    // category list's signals.
    CmbGHLBChange();
    ui.BtnConfirm->setFocus();
}

// The onset date, the grids with their columns and lookup sources for this patient.
void TfrmYs_gh::prepareDiagnosisPanel()
{
    // Today is the starting value. If the panel is hidden, nobody can change it, and the
    // confirmation's date check then gets today, which is not later than today.
    ui.edtFBRQ00->setDate(ServerNow().date());
    m_lists->SetWriter(
        {QString::number(Login().CurEmpNo), Login().CurEmpName, QString::number(Login().CurDeptNo), DbId(), QString()});
    ui.Grids->SetContext(&m_db, Login().CurEmpNo, Login().CurDeptNo, m_visit->CurBrxx.BRID00);
    m_lists->SetEditing(true);
    loadGrids();
    // The grids are prepared even when the panel is hidden. Only the display changes here;
    // BtnConfirmClick() asks the same question again and then skips checking and writing
    // diagnoses.
    if (ghDiagnosisPanelOff()) {
        ui.DiagnosisPanel->hide();
        adjustSize();
    }
    {
        // Position and body part: shown and typed into under YS_SFXSBWFW "Y".
        const bool shown = !m_walkIn && WsParams.YS_SFXSBWFW;
        CachedRowsModel& western = m_lists->Western();
        // Hiding and write protection go together, so that no text can be typed into a column the
        // doctor does not see. The columns are found by name, which keeps this independent of
        // their order.
        for (const QString& name : {QStringLiteral("FWMC00"), QStringLiteral("BWMC00")}) {
            const int c = western.columnOf(name);
            ui.Grids->WesternGrid()->setColumnHidden(c, !shown);
            western.setColumnReadOnly(c, !shown);
            if (shown)
                ui.Grids->WesternGrid()->setColumnWidth(c, 45);
        }
        if (shown)
            ui.Grids->WesternGrid()->setColumnWidth(western.columnOf(QStringLiteral("ZDMSMC")), 70);
    }
    // YS_ZDSHBXZZD "Y": the western categories stay as the window sets them.
    if (!m_walkIn && WsParams.YS_ZDSHBXZZD)
        m_lists->Western().setColumnReadOnly(m_lists->Western().columnOf(QStringLiteral("ZZDBZ0")), true);
    const QChar western = WsParams.YS_XCYCYZD;
    ChangeGHZdQueryOption(western);
    // The second option is derived from the same parameter: '2' gives '0', '1' gives '2', and any
    // other value gives '1'.
    ChangeGHZYZdQueryOption(western == u'2' ? u'0' : western == u'1' ? u'2' : u'1');
    if (!WsParams.YS_GHLRZDSFXXQBZD)
        ui.Grids->WesternLookup()->QueryOption().TableName = QStringLiteral("VW_YS_JBZDZD_BM");
}

// The visit kind by the first-visit rule, the categories and the priorities. False when
// the window stays without categories (the database refused the patient, or none is
// valid); a database error is shown and the window fills on.
bool TfrmYs_gh::loadChoices()
{
    DbSession& db = m_db;
    const DbId patient = m_visit->CurBrxx.BRID00;
    try {
        const QString rule = WsParams.YS_GHCFZCLFS.trimmed();
        if (m_walkIn) {
            ui.ChkCZ->setChecked(true);
            ui.ChkHz->setChecked(false);
        } else if (rule == u"1") {
            // With no earlier registration the count is 0 and the first-visit box is ticked; with
            // 3 it is the revisit box. The two conditions are complements, so exactly one box ends
            // up checked.
            const int count = CountPatientRegistrations(db, patient);
            ui.ChkCZ->setChecked(count < 1);
            ui.ChkHz->setChecked(count >= 1);
        } else if (rule == u"2") {
            // Neither box is preset, so the doctor must decide: BtnConfirmClick() refuses while
            // both are empty.
            ui.ChkCZ->setChecked(false);
            ui.ChkHz->setChecked(false);
        } else {
            ui.ChkCZ->setChecked(true);
            ui.ChkHz->setChecked(false);
        }
        if (!m_walkIn)
            applyHoursSinceLastRegistration(rule);
        // Without the blocker, clearing and filling the list would run a fee calculation for each
        // change of the current entry. It lasts to the end of the try block, so the final
        // selection is silent too.
        const QSignalBlocker block(ui.CmbGHLB);
        ui.CmbGHLB->clear();
        // The categories the database allows this doctor for the patient (it may refuse the
        // patient), and the workstation's free category for the patients it names.
        QString allowed;
        // This inner try separates a refusal from other failures: an error in this one call is
        // taken as the limit text and ends the filling, while an error in the other queries
        // reaches the outer catch, is shown, and lets the window fill on. The rollback comes
        // before the message box, so no transaction stays open while the box waits.
        try {
            allowed = AllowedRegistrationCategories(db, Login().CurDeptNo, Login().CurEmpNo, patient.toDb());
        } catch (const DbError& e) {
            RollbackQuietly(db);
            ShowDetailMessage(QStringLiteral("提示信息"), RegistrationLimitText(e.text()).trimmed(), e.text());
            return false;
        }
        // The codes are joined by commas and split again below. "1,3" with a free category "7"
        // becomes "1,3,7"; an empty list would become ",7", and SkipEmptyParts drops the empty
        // piece.
        if (!WsParams.JZBRMFH.trimmed().isEmpty())
            allowed += u',' + WsParams.JZBRMFH.trimmed();
        for (const auto& [name, code] : ReadRegistrationCategories(db, allowed.split(u',', Qt::SkipEmptyParts)))
            ui.CmbGHLB->addItem(name, code);
        ui.ECmbYxjb->clear();
        for (const auto& [name, code] : ReadPriorities(db))
            ui.ECmbYxjb->addItem(name, code);
        if (ui.CmbGHLB->count() == 0) {
            ShowWarning(QStringLiteral("没有有效的挂号类别！"));
            return false;
        }
        // The entries carry their codes as text, so the numeric default is turned into a string
        // for the lookup. A default that is not allowed for this patient gives -1, and the first
        // category is taken instead.
        int index = ui.CmbGHLB->findData(m_walkIn ? walkInDefaultCategory() : QString::number(WsParams.DefaultGhlbBh));
        if (index < 0)
            index = 0;
        ui.CmbGHLB->setCurrentIndex(index);
        if (m_walkIn && WsParams.WalkInPriorityDefault && ui.ECmbYxjb->findData(QStringLiteral("2")) >= 0)
            ui.ECmbYxjb->setCurrentIndex(ui.ECmbYxjb->findData(QStringLiteral("2")));
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    return true;
}

// The patient's card kind, elderly privilege and region, and the browse position.
void TfrmYs_gh::loadPatientFlags()
{
    try {
        const PatientDeskFlags flags = ReadPatientDeskFlags(m_db, m_visit->CurBrxx.BRID00);
        if (flags.cardKind == u"B") {
            ui.Label2->setText(ui.Label2->text() + QStringLiteral(" 持卡类型:") + flags.cardKind + u'卡');
            QPalette red = ui.Label2->palette();
            red.setColor(QPalette::WindowText, Qt::red);
            ui.Label2->setPalette(red);
        }
        if (!m_walkIn && flags.found && flags.elderly == u"1")
            ui.ChkBoxLnyd->setChecked(true);
        // Only the exact text selects the second box. Any other region, an empty one included,
        // counts as local, so one of the two boxes is always checked after a successful read.
        ui.Chk_DYFW_FBS->setChecked(flags.region == u"非本市");
        ui.Chk_DYFW_BS->setChecked(flags.region != u"非本市");
        // Takes a number from the same sequence as the registration ids, so filling the window
        // uses one up even if nothing is registered. Gaps between ids are therefore normal.
        m_browse = DbId(GetSeqNextVal(m_db, QStringLiteral("SQ_SF_BRXXB0_GHID00")));
        refreshBrowseButtons();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
}

bool TfrmYs_gh::onsetRequired() const
{
    // Without the diagnosis panel there is no onset date to pick.
    return !ghDiagnosisPanelOff() && WsParams.OnsetDateRequired;
}

// YS_GHDJFZYXSJ (hours): a patient registered that long ago or longer keeps the visit kind
// the first-visit rule gave; the doctor cannot change it.
void TfrmYs_gh::applyHoursSinceLastRegistration(const QString& visitKindRule)
{
    const double limit = WsParams.RevisitHours;
    // A limit of 0 or less turns the rule off. Visit kind rule "2" is left out because it ticks
    // neither box: disabling both would leave the doctor unable to make the choice that
    // BtnConfirmClick() demands.
    if (!(limit > 0) || visitKindRule == u"2")
        return;
    const std::optional<double> hours = HoursSinceLastRegistration(m_db, m_visit->CurBrxx.BRID00);
    // With a limit of 72, a last registration 80 hours ago locks both boxes and one 71.5 hours ago
    // leaves them open. A patient without a value is not locked either. The boxes must already
    // hold their preset, since they are frozen as they stand.
    if (hours && *hours >= limit) {
        ui.ChkCZ->setEnabled(false);
        ui.ChkHz->setEnabled(false);
    }
}

void TfrmYs_gh::regionClicked(QCheckBox* box)
{
    QCheckBox* other = box == ui.Chk_DYFW_BS ? ui.Chk_DYFW_FBS : ui.Chk_DYFW_BS;
    // The other box gets the opposite state, so exactly one stays checked. Clicking the box that
    // is already ticked therefore switches to the other one.
    other->setChecked(!box->isChecked());
}

// SF_YS_XSTSBZXX: the special diseases registered for the patient, told before the
// registration is handed over.
void TfrmYs_gh::showSpecialDiseaseInfo()
{
    QString text;
    try {
        text = SpecialDiseaseText(m_db, m_visit->CurBrxx.BRID00);
    } catch (const DbError& e) {
        // This text is only information: a failed query is shown, and the confirmation goes on.
        ShowDBError(windowTitle(), e);
        return;
    }
    if (!text.isEmpty())
        MessageBoxes().msgBox(text, IMessageBoxes::Plain, QStringLiteral("已登记特殊病种信息"));
}

// SP_YS_GHXZTS: whether the doctor may register this patient here. A warning lets the
// window fill; a refusal leaves it without categories. False when refused or unanswerable.
bool TfrmYs_gh::runAdmissionRule()
{
    Admission admission;
    try {
        admission = RunAdmissionRule(m_db, Login().CurDeptNo, Login().CurEmpNo, m_visit->CurBrxx.BRID00);
    } catch (const DbError& e) {
        // The procedure may have opened a transaction before it failed; it is ended before the
        // error box waits for the user.
        if (m_db.inTransaction())
            RollbackQuietly(m_db);
        ShowDBError(windowTitle(), e);
        return false;
    }
    // Result 1 shows the message and continues, 2 shows it and refuses, and any other value
    // continues silently.
    if (admission.result == 1 || admission.result == 2)
        ShowWarning(admission.message);
    return admission.result != 2;
}

void TfrmYs_gh::visitKindClicked(QCheckBox* box)
{
    if (m_shown) {
        QCheckBox* other = box == ui.ChkCZ ? ui.ChkHz : ui.ChkCZ;
        // The fee is recalculated afterwards because CalcRegFee() is told whether the revisit box
        // is checked, so both boxes must be settled first.
        other->setChecked(!box->isChecked());
    }
    CmbGHLBChange();
}

void TfrmYs_gh::CmbGHLBChange()
{
    if (!m_visit || ui.CmbGHLB->count() == 0 || ui.CmbGHLB->currentIndex() < 0)
        return;
    const DbId schedule = m_visit->State.ChosenScheduleId;
    // Doctor and schedule are passed together or not at all: without a chosen schedule, and for
    // every walk-in, both go in as 0.
    const bool chosen = !m_walkIn && !schedule.isNone();
    // CalcRegFee() gets these two by reference. Resetting them first keeps the amounts of the
    // previously selected category from lingering in the label and the members.
    m_total = Money();
    m_cash = Money();
    m_feeOk = CalcRegFee(
        ui.CmbGHLB->currentData().toString(), ui.ChkHz->isChecked() ? QStringLiteral("1") : QStringLiteral("0"),
        ui.ChkBoxLnyd->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"), QStringLiteral("N"), Login().CurDeptNo,
        m_visit->CurBrxx.BRID00, m_total, m_cash, chosen ? Login().CurEmpNo : 0, chosen ? schedule : DbId(0));
    ui.Label3->setText(QStringLiteral("挂号费用:") + ghMoneyText(m_total) + QStringLiteral("元，其中现金支付:") +
                       ghMoneyText(m_cash) + QStringLiteral("元"));
}

void TfrmYs_gh::BtnConfirmClick()
{
    if (!m_visit)
        return;
    if (ui.CmbGHLB->currentIndex() < 0 || ui.CmbGHLB->currentData().toString().isEmpty()) {
        ShowWarning(QStringLiteral("请选择挂号类别"));
        return;
    }
    // An onset date is passed on as eight digits, 5 March 2024 as "20240305", and a missing one as
    // an empty string. The comparison is "at or before", so dates earlier than the marker count as
    // missing too.
    const bool noOnset = ui.edtFBRQ00->date() <= ghNoOnset;
    const QString onset = noOnset ? QString() : ui.edtFBRQ00->date().toString(QStringLiteral("yyyyMMdd"));
    OnsetInput onsetCheck;
    onsetCheck.digits = onset;
    // A missing date is refused only where one is required, but a date after today is refused for
    // walk-ins as well, through laterRefusedAlways.
    onsetCheck.required = !m_walkIn && onsetRequired();
    onsetCheck.laterRefusedAlways = true;
    const OnsetRefusal refusal = CheckOnsetDate(onsetCheck, ServerNow().date().toString(QStringLiteral("yyyyMMdd")));
    if (refusal == OnsetRefusal::AfterToday) {
        ShowWarning(OnsetRefusalText(refusal));
        return;
    }
    if (refusal == OnsetRefusal::Missing) {
        ShowMsgBox(OnsetRefusalText(refusal), IMessageBoxes::Information);
        return;
    }
    if (!m_walkIn && !ui.ChkCZ->isChecked() && !ui.ChkHz->isChecked()) {
        ShowWarning(QStringLiteral("请确认病人就诊类型:初诊、复诊!"));
        return;
    }
    const bool regionRequired = !m_walkIn && WsParams.RegionRequired;
    if (regionRequired && !ui.Chk_DYFW_BS->isChecked() && !ui.Chk_DYFW_FBS->isChecked()) {
        ShowWarning(QStringLiteral("请选择病人所属的地域范围:本市、非本市!"));
        return;
    }
    // The fee first: a category whose fee cannot be computed reserves and hands back nothing.
    if (!m_feeOk)
        CmbGHLBChange();
    // CmbGHLBChange() updates m_feeOk, so this second test sees the outcome of the retry.
    if (!m_feeOk)
        return;
    // Only the cash part is used further on, by fillRegistration(). A walk-in skips the
    // calculation and hands over the default amount.
    Money chargedTotal, chargedCash;
    if (!m_walkIn &&
        !CalcRegFeeCharged(ui.CmbGHLB->currentData().toString(),
                           ui.ChkHz->isChecked() ? QStringLiteral("1") : QStringLiteral("0"),
                           ui.ChkBoxLnyd->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"), QStringLiteral("N"),
                           Login().CurDeptNo, m_visit->CurBrxx.BRID00, chargedTotal, chargedCash))
        return;
    const bool panelOff = ghDiagnosisPanelOff();
    if (!panelOff && !checkDiagnoses(onset))
        return;
    try {
        DbSession& db = m_db;
        // Drawn only after the checks and fee calculations have passed, so a refused confirmation
        // uses up no numbers. writeDiagnoses() comes after this step.
        m_visit->State.ReservedGhh = QString::number(GetSeqNextVal(db, QStringLiteral("SQ_SF_BRXXB0_GHH000")));
        m_visit->State.ReservedGhid = DbId(GetSeqNextVal(db, QStringLiteral("SQ_SF_BRXXB0_GHID00")));
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return;
    }
    if (!panelOff && !writeDiagnoses(onset)) {
        // Both reservations are withdrawn, so the visit does not keep numbers for a registration
        // whose diagnoses were not written. The window stays open, and the next attempt draws new
        // ones.
        m_visit->State.ReservedGhh.clear();
        m_visit->State.ReservedGhid = DbId::none();
        return;
    }
    // The patient's region is his own attribute, not the registration's: written and
    // committed here, so that no write waits for the opener's commit.
    if (regionRequired) {
        try {
            WritePatientRegion(m_db, m_visit->CurBrxx.BRID00,
                               ui.Chk_DYFW_FBS->isChecked() ? QStringLiteral("非本市") : QStringLiteral("本市"));
        } catch (const DbError& e) {
            // A failure here is shown but does not stop the registration.
            ShowDBError(windowTitle(), e);
        }
    }
    fillRegistration(chargedCash);
    const t_Ghxx& g = m_visit->CurGhxx;
    if (m_walkIn) {
        // CurGhxx is complete at this point. A walk-in leaves here, so it neither sees the special
        // disease text nor changes the default category.
        handOver();
        accept();
        return;
    }
    showSpecialDiseaseInfo();
    // Remembers the category for the next window, where loadChoices() preselects it. The staff
    // category is left out, so registering one employee does not make it the preset for the
    // patients after.
    if (g.GHLBMC != u"本院职工" && WsParams.MZYS_GHLBTSYZ == Yn::Yes)
        WsParams.DefaultGhlbBh = g.GHLB00.toInt();
    showPreparations();
    accept();
}

// The confirmed registration into the visit's registration record and physiology.
void TfrmYs_gh::fillRegistration(Money chargedCash)
{
    // Expects m_total and m_cash to hold a successful calculation for the current choices, which
    // BtnConfirmClick() ensures through m_feeOk. Both department fields get the same value, the
    // login department.
    t_Ghxx& g = m_visit->CurGhxx;
    g.SFCZ00 = ui.ChkHz->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    g.GHLB00 = ui.CmbGHLB->currentData().toString();
    g.GHLBMC = ui.CmbGHLB->currentText();
    g.GHKS00 = QString::number(Login().CurDeptNo);
    g.JZKS00 = g.GHKS00;
    g.GHKSMC = Login().CurDeptName;
    g.JZYS00 = QString::number(Login().CurEmpNo);
    g.JZYSXM = Login().CurEmpName;
    g.SFZZ00.clear();
    g.RegistrationValid = true;
    g.FeeCollected = false;
    g.VisitClosed = false;
    g.FeeTotal = m_total;
    g.FeeToCollect = m_cash;
    g.ChargedCashPart = chargedCash;
    // Without a selected priority the first entry is taken, so the text below is empty only if the
    // list itself has no entries or its entry has no name.
    if (ui.ECmbYxjb->currentIndex() < 0 && ui.ECmbYxjb->count() > 0)
        ui.ECmbYxjb->setCurrentIndex(0);
    g.HZLBMC = ui.ECmbYxjb->currentText();
    g.SFNLYD = ui.ChkBoxLnyd->isChecked();
    g.SFZRZY = QStringLiteral("N");
    // The boxes become the visit's physiology only when the registration is handed over: a
    // cancelled window leaves the visit's flags as they were.
    m_visit->CurTSBSL.Pregnant = ui.CheckBox1->isChecked();
    m_visit->CurTSBSL.Lactating = ui.CheckBox2->isChecked();
    m_visit->CurTSBSL.LiverImpaired = ui.CheckBox3->isChecked();
    m_visit->CurTSBSL.KidneyImpaired = ui.CheckBox4->isChecked();
}

void TfrmYs_gh::BtnCancelClick()
{
    if (m_visit)
        ClearCurGhxx(m_visit->CurGhxx);
    reject();
}

// loadChoices() looks the returned code up among the category entries for a walk-in and takes the
// first entry when it finds no match.
QString TfrmYs_gh::walkInDefaultCategory()
{
    return QString();
}

// Does nothing here. BtnConfirmClick() calls it for walk-ins only, after the numbers are reserved
// and CurGhxx is filled, and just before accept().
void TfrmYs_gh::handOver() {}
