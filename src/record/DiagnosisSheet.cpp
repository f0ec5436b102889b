/*
 * Connects the visit's diagnosis lists with their grids, the buttons above them and the encounter
 * frame. The frame's calls (show, new, modify, cancel, read-only) switch the lists' editing flag,
 * and the lists' callback then brings the grids, the class button and the infectious-card controls
 * into line. The rows live in the lists, which belong to the owner of the sheet. Saving goes
 * through two save parts that ask for the record's edit flag when they need it. Attach comes
 * before anything that needs a session or a visit; without a frame those methods return early or
 * fall back on the login.
 */
#include "record/DiagnosisSheet.h"
#include "common/DbErrorText.h"
#include "common/ReportCardOpening.h"
#include "common/VisitContext.h"
#include "common/VisitRecords.h"
#include "common/WsParams.h"
#include "core/DbError.h"
#include "core/MessageBoxes.h"
#include "core/Session.h"
#include "record/DiagnosisGrids.h"
#include "widgets/CachedRowsModel.h"
#include "widgets/DictGrid.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// The lambdas read EditFlag when they are called, not here, where no frame is attached yet. The
// declaration order in the class matters: m_card stands before m_infectious, which is constructed
// with it.
TDiagnosisSheet::TDiagnosisSheet(TDiagnosisLists& lists, QWidget* parent)
    : QWidget(parent),
      m_lists(lists),
      m_part(lists, [this] { return EditFlag(); }),
      m_card([this](const TReportCardOpening& opening) { ShowReportCard(opening, this); }),
      m_infectious(lists, [this] { return EditFlag(); }, m_card)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* tools = new QHBoxLayout;
    BtnZDFL = new QPushButton(QStringLiteral("诊断分类"), this);
    BtnZDFL->setObjectName(QStringLiteral("BtnZDFL"));
    CheckCRB_CZ = new QCheckBox(QStringLiteral("传染病"), this);
    CheckCRB_CZ->setObjectName(QStringLiteral("CheckCRB_CZ"));
    BtnAdd_CZ = new QPushButton(QStringLiteral("增加"), this);
    BtnAdd_CZ->setObjectName(QStringLiteral("BtnAdd_CZ"));
    BtnUPDATE_CZ = new QPushButton(QStringLiteral("修改"), this);
    BtnUPDATE_CZ->setObjectName(QStringLiteral("BtnUPDATE_CZ"));
    // Hidden until ApplySettings shows what the layout asks for. The explicit hide keeps them from
    // appearing together with the sheet.
    for (QWidget* w : std::initializer_list<QWidget*>{BtnZDFL, CheckCRB_CZ, BtnAdd_CZ, BtnUPDATE_CZ}) {
        tools->addWidget(w);
        w->hide();
    }
    tools->addStretch(1);
    layout->addLayout(tools);
    m_grids = new TDiagnosisGrids(lists, this);
    layout->addWidget(m_grids);
    connect(BtnZDFL, &QPushButton::clicked, this, &TDiagnosisSheet::BtnZDFLClick);
    connect(BtnAdd_CZ, &QPushButton::clicked, this, &TDiagnosisSheet::BtnAdd_CZClick);
    connect(BtnUPDATE_CZ, &QPushButton::clicked, this, &TDiagnosisSheet::BtnUPDATE_CZClick);
    // Bound to clicked and not toggled: SetCRBComponentReadOnly ticks the box from code, and
    // setChecked does not emit clicked, so the question about a report follows a user's click and
    // not a refresh.
    connect(CheckCRB_CZ, &QCheckBox::clicked, this, &TDiagnosisSheet::CheckCRB_CZClick);
    // The lists have room for one callback and this takes it; another listener set later would cut
    // the grids and controls off from changes of the editing state.
    m_lists.onEditingChanged = [this] {
        m_grids->EditingChanged();
        BtnZDFL->setEnabled(m_lists.Editing());
        SetCRBComponentReadOnly(!m_lists.Editing());
    };
    // A record without an id counts as the visit's own. Record 12 shown while visit 15 is open
    // gives true, record 15 gives false.
    m_part.recordOfOtherVisit = [this] {
        if (!m_frame)
            return false;
        const VisitContext& visit = m_frame->Visit();
        return !visit.CurOperYwdh.RecordId.isNone() && visit.CurOperYwdh.RecordId != visit.CurGhxx.GHID00;
    };
    // A refusal met while another page is in front moves no cursor, since the grids are not what
    // the user is looking at.
    m_part.focus = [this](const TDiagnosisLists::TCheckPlace& p) {
        if (m_frame && m_frame->ActiveTag() != PageTag::Record)
            return;
        if (p.tcm)
            m_grids->FocusTcm(p.row, p.column);
        else
            m_grids->FocusWestern(p.row, p.column);
    };
}

TDiagnosisSheet::~TDiagnosisSheet() = default;

void TDiagnosisSheet::Attach(IEncounterFrame* frame)
{
    m_frame = frame;
}

void TDiagnosisSheet::ApplySettings(const TEncounterPageSettings& settings)
{
    BtnZDFL->setVisible(settings.diagnosisClassButton);
    for (QWidget* w : std::initializer_list<QWidget*>{CheckCRB_CZ, BtnAdd_CZ, BtnUPDATE_CZ})
        w->setVisible(settings.infectiousControls);
    // Both western grids edit the one western list, so column numbers looked up there by field
    // name fit both. The hidden flag is the setting reversed.
    const bool sides = settings.diagnosisSideColumns;
    for (TDictGrid* g : {m_grids->DbgridEhXyzd, m_grids->DBGridEhFzxyzd}) {
        g->setColumnHidden(m_lists.Western().columnOf(QStringLiteral("FWMC00")), !sides);
        g->setColumnHidden(m_lists.Western().columnOf(QStringLiteral("BWMC00")), !sides);
    }
}

// New rows take their visit, doctor and department from this writer, so it is refreshed on window
// activation, on showing the page and before an edit starts; a stale writer would put rows under
// the visit opened before. Without a frame the login's numbers are used and the visit stays empty.
void TDiagnosisSheet::setWriter()
{
    const t_Ghxx none;
    const t_Ghxx& g = m_frame ? m_frame->Visit().CurGhxx : none;
    m_lists.SetWriter({m_frame ? m_frame->State().FDoctorId : QString::number(Login().CurEmpNo), Login().CurEmpName,
                       m_frame ? m_frame->State().FDeptId : QString::number(Login().CurDeptNo), g.GHID00, g.GHH000});
    const TDiagnosisWriter& w = m_lists.Writer();
    m_grids->SetContext(m_frame ? &m_frame->Session() : nullptr, w.doctorId.toLongLong(), w.deptId.toLongLong(),
                        m_frame ? m_frame->Visit().CurBrxx.BRID00 : DbId());
    m_grids->SetDiagnosisPickerFilter(QLatin1Char(WsParams.YS_ZDCYZD));
}

void TDiagnosisSheet::WindowActivated()
{
    setWriter();
}

void TDiagnosisSheet::SetCardShower(TInfectiousCard::CardShower shower)
{
    m_card = TInfectiousCard(std::move(shower));
}

void TDiagnosisSheet::BtnZDFLClick()
{
    if (!m_lists.Editing())
        return;
    m_grids->OpenIcdPicker(m_grids->WesternGridInFront(), QString());
}

// Read-only, or without a frame, the controls are disabled without asking the database, and the
// tick stays as it was. Otherwise the card is looked up anew, so the state follows what is stored
// for the open visit.
void TDiagnosisSheet::SetCRBComponentReadOnly(bool readOnly)
{
    if (readOnly || !m_frame) {
        for (QWidget* w : std::initializer_list<QWidget*>{CheckCRB_CZ, BtnAdd_CZ, BtnUPDATE_CZ})
            w->setEnabled(false);
        return;
    }
    bool hasCard = false;
    try {
        hasCard = !TInfectiousCard::VisitCardId(m_frame->Session(), m_frame->Visit().CurGhxx.GHID00).isEmpty();
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
    }
    CheckCRB_CZ->setEnabled(!hasCard);
    BtnAdd_CZ->setEnabled(!hasCard);
    BtnUPDATE_CZ->setEnabled(hasCard);
    CheckCRB_CZ->setChecked(hasCard);
}

void TDiagnosisSheet::BtnAdd_CZClick()
{
    if (!m_frame)
        return;
    try {
        const t_Ghxx& g = m_frame->Visit().CurGhxx;
        m_card.AddCard(m_frame->Session(), g.GHID00, g.GHH000);
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
    }
    // Looked up again because a card may exist now: if so, add goes off and modify comes on.
    SetCRBComponentReadOnly(false);
}

void TDiagnosisSheet::BtnUPDATE_CZClick()
{
    if (!m_frame)
        return;
    try {
        const t_Ghxx& g = m_frame->Visit().CurGhxx;
        m_card.ModifyCard(m_frame->Session(), g.GHID00, g.GHH000);
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
    }
}

void TDiagnosisSheet::CheckCRB_CZClick()
{
    // A disabled add button is how an already known card shows here, so the question is left out
    // then, as it is for an unregistered visit or a tick being removed.
    if (!m_frame || m_frame->Visit().CurGhxx.GHH000.trimmed().isEmpty() || !CheckCRB_CZ->isChecked() ||
        !BtnAdd_CZ->isEnabled())
        return;
    if (ShowYesNo(QStringLiteral("是否填写传染病报告"), window()->windowTitle()))
        BtnAdd_CZClick();
}

// Outside an edit each showing reloads the lists, so changes stored elsewhere appear; database
// errors of the load go on to the caller.
void TDiagnosisSheet::ShowPage()
{
    setWriter();
    // While a page is in edit the typed diagnoses stay as they are, and the doctor goes on
    // in the western grid.
    if (m_lists.Editing()) {
        // Three rows give row 2; an empty list gives row 0 and not -1.
        const int last = std::max(0, m_lists.Western().rowCount() - 1);
        m_grids->FocusWestern(last, m_lists.Western().columnOf(QStringLiteral("ZDMC00")));
        return;
    }
    if (!m_frame)
        return;
    const t_Ghxx& g = m_frame->Visit().CurGhxx;
    if (g.GHH000.trimmed().isEmpty() || g.GHID00.isNone()) {
        m_lists.Clear();
        return;
    }
    m_lists.Load(m_frame->Session(), g.GHID00);
}

void TDiagnosisSheet::ResetPage()
{
    m_lists.SetEditing(false);
    m_lists.Clear();
}

// Shared start of a new record and a modify. The writer and the flag are in place before the lists
// take input, so rows added from then on carry this visit and the save parts see the edit. Without
// a registration number nothing changes, the flag included.
void TDiagnosisSheet::startEdit(int flag, int mode)
{
    if (!m_frame || m_frame->Visit().CurGhxx.GHH000.trimmed().isEmpty())
        return;
    setWriter();
    m_frame->Visit().EditFlagRecord = flag;
    m_frame->SetButtonState(mode);
    m_frame->SetPageReadOnly(false, PageTag::Record);
    m_lists.SetEditing(true);
    m_grids->FocusWestern(0, m_lists.Western().columnOf(QStringLiteral("ZDMC00")));
}

void TDiagnosisSheet::NewDocument()
{
    startEdit(2, OperMode::Add);
}

void TDiagnosisSheet::BeginEdit()
{
    startEdit(1, OperMode::Modify);
}

void TDiagnosisSheet::CancelEdit(bool)
{
    // The typed diagnoses go with any cancelled edit (they may have been typed beside a
    // prescription).
    m_lists.CancelChanges();
    // Comes after the changes are dropped, so the callback meets lists already back at their
    // stored rows.
    m_lists.SetEditing(false);
}

void TDiagnosisSheet::SetReadOnly(bool readOnly)
{
    m_lists.SetEditing(!readOnly);
}

int TDiagnosisSheet::EditFlag() const
{
    return m_frame ? m_frame->Visit().EditFlagRecord : 0;
}

void TDiagnosisSheet::EditedPageActivated()
{
    m_grids->FocusWestern(0, m_lists.Western().columnOf(QStringLiteral("ZDMC00")));
}

// False means the key was not used: another key, or neither sheet visible. With both tabs visible
// the first-visit sheet wins.
bool TDiagnosisSheet::FunctionKey(int key)
{
    if (key != Qt::Key_F1 || !m_grids)
        return false;
    QTabWidget* sheets = m_grids->PgConBl;
    TDictGrid* grid = nullptr;
    if (sheets && sheets->isTabVisible(0))
        grid = m_grids->DbgridEhXyzd;
    else if (sheets && sheets->isTabVisible(1))
        grid = m_grids->DBGridEhFzxyzd;
    if (!grid)
        return false;
    sheets->setCurrentIndex(grid == m_grids->DbgridEhXyzd ? 0 : 1);
    // The current row is kept and the cursor moves to its first column; without a current cell it
    // is row 0. An empty grid still gets the focus, but no cell.
    const int row = grid->currentIndex().isValid() ? grid->currentIndex().row() : 0;
    if (grid->model() && grid->model()->rowCount() > 0)
        grid->setCurrentIndex(grid->model()->index(row, 0));
    grid->setFocus(Qt::ShortcutFocusReason);
    return true;
}
