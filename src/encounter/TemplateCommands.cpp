/*
 * Quotes order templates into the active page and saves a page's prescription as a template. Both
 * button handlers first try the page's own menu; quoting then branches to applyItemTemplate for
 * request pages or goes on with the prescription pages. Both quoting paths run the chooser and
 * check the card before writing, but the prescription path registers a prepared visit before the
 * chooser and the item path only after the card check. The handlers share the frame's visit, which
 * supplies the patient, numbers and edit flags.
 */
#include "encounter/TemplateCommands.h"
#include "common/PageTag.h"
#include "login/ProgramSettings.h"

#include "common/EncounterPage.h"
#include "common/EncounterPageRoles.h"
#include "common/VisitContext.h"
#include "common/VisitRecords.h"
#include "common/WsParams.h"
#include "login/Session.h"
#include "login/SessionContext.h"
#include "login/MessageBoxes.h"
#include "core_ui/ModalDialogs.h"
#include "encounter/EncounterPages.h"
#include "outside/CardReading.h"
#include "outside/LisInterface.h"
#include "prescription/PrescriptionSheet.h"
#include "prescription/TemplateUse.h"
#include "requests/RequestRecords.h"
#include "requests/TemplateRequests.h"
#include "templates/OrderTemplateSaveAs.h"
#include "templates/TfrmYJ_Cfmbyy.h"
#include "templates/TfrmYs_SaveAsYzmb.h"
#include "widgets/InputControls.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

namespace {

QString templatePageNumber(const t_OperYwdh& ywdh, PageTag tag)
{
    switch (tag) {
    case PageTag::Western:
        return ywdh.WesternCFLSH0;
    case PageTag::Herbal:
        return ywdh.HerbalCFLSH0;
    case PageTag::Narcotic:
        return ywdh.NarcoticCFLSH0;
    default:
        return {};
    }
}

bool templatePrescriptionPage(PageTag tag)
{
    return tag == PageTag::Western || tag == PageTag::Herbal || tag == PageTag::Narcotic;
}

}  // namespace

bool TemplateCommands::popPageTemplateMenu(PageTag tag)
{
    // The cast gives null both for a missing page and for one without this interface, so both
    // count as having no menu.
    auto* page = dynamic_cast<ITemplateMenuPage*>(m_pages.Page(tag));
    if (!page)
        return false;
    page->PopupTemplateMenu();
    return true;
}

TemplateCommands::TemplateCommands(IEncounterFrame& frame, EncounterPages& pages, QWidget* owner)
    : m_frame(frame), m_pages(pages), m_owner(owner)
{
    ReadCard = [](QString& patientId) {
        QString cardNo;
        QString faceNo;
        int employee = 0;
        return ReadICCard(QStringLiteral("1"), cardNo, employee, patientId, faceNo);
    };
}

bool TemplateCommands::registerPreparedVisit()
{
    VisitContext& visit = m_frame.Visit();
    // Only a registration the desk prepared and has not written yet; a visit opened from
    // a registration has its fee settled.
    if (visit.CurGhxx.FeeCollected || !visit.State.FRegisteredAtCardRead || !RegisterVisitWithWallet)
        return true;
    if (!RegisterVisitWithWallet()) {
        ShowWarning(QStringLiteral("挂号保存不成功!"));
        return false;
    }
    // Taken only after a successful registration; without the callback FVisitUnpaid keeps its
    // earlier value.
    if (GetUnpaidAmount)
        visit.State.FVisitUnpaid = GetUnpaidAmount(visit.CurGhxx.GHH000);
    return true;
}

void TemplateCommands::TBtnRefrndClick()
{
    const PageTag tag = m_frame.ActiveTag();
    if (popPageTemplateMenu(tag))
        return;
    if (auto* items = dynamic_cast<IItemTemplatePage*>(m_pages.Page(tag))) {
        applyItemTemplate(tag, *items);
        return;
    }
    // The summary page quotes nothing.
    if (!templatePrescriptionPage(tag))
        return;
    // A tag without an edit flag and a flag of 0 both stop here: lines are quoted only into a page
    // being edited.
    const int* flag = m_frame.Visit().EditFlagOfTag(tag);
    if (!flag || *flag == 0)
        return;
    if (!registerPreparedVisit())
        return;
    auto* page = dynamic_cast<IPrescriptionSheet*>(m_pages.Page(tag));
    auto* lines = dynamic_cast<ITemplateLineTarget*>(m_pages.Page(tag));
    if (!page || !lines)
        return;
    // Western and narcotic pages drop blank lines before the chooser opens, the herbal page after
    // it closes, in either case before template lines are added.
    if (tag != PageTag::Herbal)
        lines->RemoveBlankLines();
    TemplateUseContext c;
    c.tag = tag;
    c.kind = TemplateUseKind(tag, page->KindItem());
    c.pharmacyCode = page->PharmacyCode();
    c.pharmacyName = page->PharmacyName();

    TfrmYJ_Cfmbyy chooser(c.kind, c.pharmacyCode, m_owner);
    RunModal(&chooser);
    // The dialog's result is not looked at: an empty list is what stands for no choice, and it is
    // tested after the card check.
    const QStringList chosen = chooser.Chosen();
    if (tag == PageTag::Herbal)
        lines->RemoveBlankLines();

    // The template is for the patient whose card is on the reader.
    const t_Brxx& patient = m_frame.Visit().CurBrxx;
    if (!TemplateCardCheck(ReadCard, patient.BRID00.toString()))
        return;
    if (chosen.isEmpty())
        return;
    c.number = templatePageNumber(m_frame.Visit().CurOperYwdh, tag);
    c.BRID00 = patient.BRID00.toString();
    c.cover = m_frame.Visit().Cover();
    ApplyTemplateDrugLines(m_frame.Session(), chosen, c, *lines);
}

void TemplateCommands::applyItemTemplate(PageTag tag, IItemTemplatePage& page)
{
    TfrmYJ_Cfmbyy chooser(TemplateUseKind(tag, 0), QString(), m_owner);
    RunModal(&chooser);
    const QStringList chosen = chooser.Chosen();
    VisitContext& visit = m_frame.Visit();
    if (!TemplateCardCheck(ReadCard, visit.CurBrxx.BRID00.toString()))
        return;
    // No registration number means nothing is written, even with items chosen.
    // registerPreparedVisit runs only past this point, so an abandoned choice registers nothing.
    if (chosen.isEmpty() || visit.CurGhxx.GHH000.trimmed().isEmpty())
        return;
    if (!registerPreparedVisit())
        return;
    // The other items: written in place and saved with the visit.
    auto* other = dynamic_cast<IRequestLinesPage*>(m_pages.Page(PageTag::Other));
    // Kept before the items are applied, since both the restriction below and the closing step
    // depend on whether the other items were being edited at the start.
    const bool otherEditing = visit.EditFlagOther != 0;
    TemplateLabContext c;
    c.visit = RequestVisitOf(visit);
    c.specialDisease = visit.State.VisitSpecialDiseaseCode;
    c.lis = Program().LisConnected && WsParams.XT_GZYJJYXTJK == LabInterface::First ? &ConnectedLisObjects() : nullptr;
    c.operatorCard = Login().CurCardNo;
    c.caption = m_owner ? m_owner->windowTitle() : QString();
    // The other items being written keep their own restriction for their save.
    c.visitRestriction = !(otherEditing && other && other->HasLines());
    RequestProcs procs;
    const TemplateLabOutcome out = ApplyTemplateLabItems(m_frame.Session(), procs, chosen, c);
    page.TemplateItemsWritten(out.written);
    if (out.written.isEmpty())
        return;
    // The other items being written are saved with the template's, or their edit ends.
    if (otherEditing && other) {
        // For example, two lines being written and SaveCommand set lead to a save; no lines, or no
        // command, lead to a cancel.
        if (other->HasLines() && SaveCommand) {
            SaveCommand();
        } else {
            // The edited page is brought forward before the cancel, because the template was
            // quoted from another page's tag.
            m_frame.ActivateEditedPage();
            m_frame.CancelEdit();
        }
    }
}

void TemplateCommands::TBtnSaveAsClick()
{
    const PageTag tag = m_frame.ActiveTag();
    if (popPageTemplateMenu(tag))
        return;
    if (!templatePrescriptionPage(tag))
        return;
    auto* page = dynamic_cast<IPrescriptionSheet*>(m_pages.Page(tag));
    if (!page)
        return;
    const auto* lines = dynamic_cast<ITemplateLineTarget*>(m_pages.Page(tag));
    // A page that offers no line target is judged by its stored lines instead.
    const bool hasLines = lines ? lines->LineCount() > 0 : page->ShowsStoredLines();
    const QString number = templatePageNumber(m_frame.Visit().CurOperYwdh, tag).trimmed();
    if (!hasLines || number.isEmpty())
        return;
    TfrmYs_SaveAsYzmb dialog(tag == PageTag::Herbal ? SaveHerbal : SaveWestern, number, m_owner);
    // The dose count is carried over for herbal and narcotic pages that have one; for a western
    // page the field stays as the dialog set it.
    if (tag != PageTag::Western && page->HasDoseCount())
        dialog.EdtTs->setText(page->DoseCountText());
    RunModal(&dialog);
}
