#include "record/DiagnosisSheet.h"
#include "common/VisitContext.h"
#include "common/WsParams.h"
#include "core/Session.h"
#include "record/DiagnosisGrids.h"
#include "widgets/CachedRowsModel.h"
#include "widgets/DictGrid.h"

#include <QTabWidget>
#include <QVBoxLayout>

TDiagnosisSheet::TDiagnosisSheet(TDiagnosisLists& lists, QWidget* parent)
    : QWidget(parent), m_lists(lists), m_part(lists, [this] { return EditFlag(); })
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    m_grids = new TDiagnosisGrids(lists, this);
    layout->addWidget(m_grids);
    m_lists.onEditingChanged = [this] { m_grids->EditingChanged(); };
    m_part.recordOfOtherVisit = [this] {
        if (!m_frame)
            return false;
        const VisitContext& visit = m_frame->Visit();
        return !visit.CurOperYwdh.RecordId.isNone() && visit.CurOperYwdh.RecordId != visit.CurGhxx.GHID00;
    };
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
    const bool sides = settings.diagnosisSideColumns;
    for (TDictGrid* g : {m_grids->DbgridEhXyzd, m_grids->DBGridEhFzxyzd}) {
        g->setColumnHidden(m_lists.Western().columnOf(QStringLiteral("FWMC00")), !sides);
        g->setColumnHidden(m_lists.Western().columnOf(QStringLiteral("BWMC00")), !sides);
    }
}

void TDiagnosisSheet::setWriter()
{
    const t_Ghxx none;
    const t_Ghxx& g = m_frame ? m_frame->Visit().CurGhxx : none;
    m_lists.SetWriter({m_frame ? m_frame->State().FDoctorId : QString::number(Login().CurEmpNo), Login().CurEmpName,
                       m_frame ? m_frame->State().FDeptId : QString::number(Login().CurDeptNo), g.GHID00, g.GHH000});
}

void TDiagnosisSheet::ShowPage()
{
    setWriter();
    // While a page is in edit the typed diagnoses stay as they are, and the doctor goes on
    // in the western grid.
    if (m_lists.Editing()) {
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
