/*
 * Keeps the encounter window's buttons, sheets, address fields and pages in step with the edit
 * mode and the open visit. Edit flags and patient data are read from m_visit, the mode is stored
 * in m_state, and the outcome is pushed to m_view for the window and to m_pages for the page
 * contents. Most decisions depend on the active page's tag, so methods that may switch sheets do
 * that first and read the tag afterwards. Cancelling brings the edited page forward, asks, then
 * clears the flags and restores the fields; the previous and next buttons either browse or quote,
 * depending on the active page's flag.
 */
#include "encounter/EncounterPageRules.h"
#include "common/PageTag.h"
#include "login/Session.h"
#include "common/VisitContext.h"
#include "common/WsParams.h"
#include "login/MessageBoxes.h"

PatientAddress PatientAddressOf(const t_Brxx& patient, const QString& occupation)
{
    PatientAddress a;
    a.full = patient.BRJTDZ;
    a.province = patient.BRSZSF;
    a.city = patient.BRSZS0;
    a.county = patient.BRSZZ0;
    a.village = patient.BRSZC0;
    // An empty or non-numeric region becomes 0.
    a.region = patient.BRSZQY.trimmed().toInt();
    a.athlete = patient.SFYDY0 == QStringLiteral("Y");
    a.occupation = occupation;
    a.phone = patient.BRDH00;
    return a;
}

EncounterPageRules::EncounterPageRules(VisitContext& visit, EncounterPages& pages, IEncounterView& view, DbSession& db,
                                       IMessageBoxes& boxes)
    : m_visit(visit), m_state(visit.State), m_pages(pages), m_view(view), m_db(db), m_boxes(boxes)
{
}

void EncounterPageRules::SetButtonState(int mode)
{
    using C = EncounterCommand;
    m_state.FOperMode = mode;
    const bool visit = m_visit.IsVisitOpen();
    const PageTag tag = ActiveTag();
    // With any other mode this block is skipped and its buttons keep their state, but the rules
    // after it still run.
    if (mode == OperMode::Browse || mode == OperMode::Add || mode == OperMode::Modify) {
        const bool browse = mode == OperMode::Browse;
        m_view.SetCommandEnabled(C::TBtnAdd, browse && visit);
        m_view.SetCommandEnabled(C::TBtnEdit, browse && visit);
        m_view.SetCommandEnabled(C::TBtnSave, !browse);
        m_view.SetCommandEnabled(C::TBtnCancel, !browse);
        // When blood requests are off, btnXKSQD is not touched at all.
        if (m_state.BloodRequestEnabled)
            m_view.SetCommandEnabled(C::btnXKSQD, browse && visit);
        m_view.SetCommandEnabled(C::TBtnCXCF, browse && visit);
        m_view.SetCommandEnabled(C::TBtnGHZK, browse && visit);
        m_view.SetCommandEnabled(C::TBtnRefrnd, !browse);
        m_view.SetCommandEnabled(C::TBtnSaveAs, browse && visit && tag != PageTag::Exam && tag != PageTag::Lab &&
                                                    tag != PageTag::Other);
        m_view.SetCommandEnabled(C::TBtnZJ, browse && visit);
        m_pages.ApplyButtonState(mode);
        m_view.SetStatusPanel(1, EncounterWindowState::ModeText(mode));
        if (!browse) {
            if (tag == PageTag::Western || tag == PageTag::Herbal)
                m_view.SetMainStatusText(QStringLiteral("ESC:取消上下方引用; F8:取消模板引用;Ctrl+Delete删除。"));
            else if (tag == PageTag::Narcotic)
                m_view.SetMainStatusText(QStringLiteral("ESC:取消上下方引用;Ctrl+Delete删除。"));
            else if (tag == PageTag::Record)
                m_view.SetMainStatusText(mode == OperMode::Add ? QStringLiteral("Ctrl+Delete删除")
                                                               : QStringLiteral("Ctrl+Delete删除。"));
        }
    }
    // Read back from the view because a mode outside the block above leaves the save button as it
    // was. It has to follow that block to see the new state.
    const bool saveEnabled = m_view.CommandEnabled(C::TBtnSave);
    m_view.SetCommandEnabled(C::TBtnRefresh, visit && !saveEnabled);
    m_view.SetCommandEnabled(C::TBtnReadICK, !saveEnabled);
    // These settings override the ones above, so they must stay last. TBtnRefresh was decided
    // before them: browsing an open visit on this page leaves both refresh and save enabled.
    if (tag == PageTag::LabLN) {
        m_view.SetCommandEnabled(C::TBtnAdd, false);
        m_view.SetCommandEnabled(C::TBtnEdit, false);
        m_view.SetCommandEnabled(C::TBtnCancel, false);
        m_view.SetCommandEnabled(C::TBtnSave, true);
        m_view.SetCommandEnabled(C::TBtnDel, true);
        m_view.SetCommandEnabled(C::TBtnRefrnd, true);
    }
}

AddressReadOnly EncounterPageRules::AddressReadOnlyState(bool readOnly)
{
    AddressReadOnly s;
    // Only the parameter value M lets the full address follow the edit state; with any other value
    // it stays read-only even while the remaining address fields can be edited.
    s.fullAddressReadOnly = WsParams.YS_YSSFBJDZDXX == YesNoM::M ? readOnly : true;
    s.editsReadOnly = readOnly;
    s.listsEnabled = !readOnly;
    return s;
}

void EncounterPageRules::SetPageReadOnly(bool readOnly, PageTag tag)
{
    // The address fields are switched together with the record page, so a call for another single
    // page leaves them alone.
    if (tag == PageTag::Record || tag == PageTag::All)
        m_view.SetAddressReadOnly(AddressReadOnlyState(readOnly));
    m_pages.SetReadOnly(readOnly, tag);
}

bool EncounterPageRules::IsAnyPageEditing() const
{
    return m_visit.IsAnyPageEditing();
}

bool EncounterPageRules::IsEditOnActivePage() const
{
    return m_visit.IsEditOnActivePage(ActiveTag());
}

void EncounterPageRules::ActivateEditedPage()
{
    const PageTag target = m_visit.EditedPageTag(ActiveTag());
    // The sheet is switched only if the page exists and its sheet is visible; otherwise the
    // current one stays in front.
    if (target != ActiveTag() && m_pages.Page(target) && m_view.SheetVisible(target))
        m_view.ShowSheet(target);
    // The tag is read again because ShowSheet may have changed the active page.
    if (ActiveTag() == PageTag::Record)
        if (IEncounterPage* record = m_pages.Page(PageTag::Record))
            record->EditedPageActivated();
}

void EncounterPageRules::CancelEdit()
{
    // Has to run before the flags are cleared and before tag is read below, so that the rest of
    // the cancel works on the page that was being edited.
    ActivateEditedPage();
    m_visit.ClearPageEditFlags();
    m_view.SetRecordNumberEnabled(true);
    m_view.SetCommandEnabled(EncounterCommand::TBtnZJ, true);
    // Shows the address held in CurBrxx again, replacing whatever was typed into the fields.
    m_view.ShowAddress(PatientAddressOf(m_visit.CurBrxx, m_state.CurPatientOccupation));
    const PageTag tag = ActiveTag();
    if (tag == PageTag::Exam)
        m_state.FExamSpecialDiseaseAsked = true;
    else if (tag == PageTag::Lab)
        m_state.FLabSpecialDiseaseAsked = true;
    // The range test relies on the order of the PageTag values from Record to Other. Every page is
    // told of the cancel, but only the active one, and only within that range, receives true.
    const bool dropsOwnChanges = tag >= PageTag::Record && tag <= PageTag::Other;
    for (IEncounterPage* page : m_pages.Pages())
        page->CancelEdit(dropsOwnChanges && page->Tag() == tag);
    SetPageReadOnly(true, tag);
}

void EncounterPageRules::ShowActivePage()
{
    if (!Login().ViewOnlyDoctor) {
        if (ActiveTag() != PageTag::ExamLN)
            m_pages.ShowPage(ActiveTag());
        return;
    }
    // A view-only doctor gets these sheets hidden and no page loaded. ExamLN is not in the list,
    // so its sheet keeps its visibility.
    for (PageTag tag : {PageTag::Record, PageTag::Western, PageTag::Herbal, PageTag::Narcotic, PageTag::Exam,
                        PageTag::Lab, PageTag::Summary, PageTag::LabLN, PageTag::Other})
        m_view.SetSheetVisible(tag, false);
    using C = EncounterCommand;
    // Calling a patient follows the main window's own action, whereas the commands below are set
    // to fixed states.
    m_view.SetCommandEnabled(C::TBtnHz, m_view.MainActionEnabled(QStringLiteral("YS_P_BRHZCL")));
    for (C c : {C::TBtnBS, C::TBtnZJ, C::TBtnExit})
        m_view.SetCommandEnabled(c, true);
    for (C c : {C::TBtnAdd, C::TBtnDel, C::TBtnEdit, C::TBtnCancel, C::TBtnRefrnd, C::TBtnSaveAs, C::TBtnRefresh,
                C::TBtnCXCF})
        m_view.SetCommandEnabled(c, false);
}

void EncounterPageRules::SheetShown(PageTag tag)
{
    // Without kind 2 the herbal page is never loaded from here: the first other visible sheet is
    // brought forward and the message follows. If there is no other sheet, the active tag stays as
    // it was and only the message appears.
    if (tag == PageTag::Herbal && !m_state.FAllowedCfKinds.contains(u'2')) {
        for (PageTag other : m_view.VisibleSheetTags()) {
            if (other == PageTag::Herbal)
                continue;
            // Set before ShowSheet so that code run by the switch already finds the new tag.
            m_pages.SetActiveTag(other);
            m_view.ShowSheet(other);
            break;
        }
        m_boxes.msgBox(QStringLiteral("对不起，系统定义你不能开具中药处方!"), IMessageBoxes::Information,
                       ApplicationTitle());
        return;
    }
    m_pages.SetActiveTag(tag);
    m_pages.ShowPage(tag);
}

void EncounterPageRules::TBtnCancelClick()
{
    // The edited page comes forward before the question, so the doctor sees what would be
    // cancelled. Any answer but Yes leaves it in front with its edit intact.
    ActivateEditedPage();
    if (m_boxes.question(QStringLiteral("确认取消当前操作吗?"), QStringLiteral("询问"), false) != IMessageBoxes::Yes)
        return;
    CancelEdit();
}

void EncounterPageRules::TBtnRefreshClick()
{
    if (ActiveTag() != PageTag::ExamLN)
        m_pages.ShowPage(ActiveTag());
}

void EncounterPageRules::TBtnLastClick(bool next)
{
    // While another page is being written the buttons neither browse nor quote: the record
    // page and the shared diagnosis lists would be stepped to another visit under the edit.
    if (!IsEditOnActivePage()) {
        // The press is used up here: nothing is saved or cancelled, and the doctor has to finish
        // the edit and press again.
        m_boxes.msgBox(QStringLiteral("请先保存刚才的操作"), IMessageBoxes::Plain, QStringLiteral("提示"));
        ActivateEditedPage();
        return;
    }
    // A null flag means the tag has no edit flag, and such a page browses just as one with flag 0
    // does. Any other value means the page is being written, so the neighbouring content is quoted
    // into it instead.
    const int* flag = m_visit.EditFlagOfTag(ActiveTag());
    if (flag && *flag != 0)
        m_pages.Quote(next);
    else
        m_pages.Browse(next);
}
