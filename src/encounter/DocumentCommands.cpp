/*
 * Starts, resumes and saves documents in the encounter window. Adding runs a chain of checks that
 * stops at the first refusal: record texts, registration rights, diagnoses, history, then the
 * steps of the page in front, which for the order pages end in NewDocument. Modifying skips that
 * chain and lets the page begin its edit directly. Saving builds a VisitSave that calls back into
 * this object for the visit's values, the parts to write and the steps afterwards. The commands
 * share the visit, its window state and the diagnosis lists, which open for input once a
 * prescription page's edit flag is set.
 */
#include "encounter/DocumentCommands.h"
#include "common/PageTag.h"
#include "common/DiagnosisKinds.h"
#include "common/DbErrorText.h"
#include "common/VisitContext.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbResult.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "db/Parameter.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "encounter/DeskChecks.h"
#include "encounter/DeskMoney.h"
#include "encounter/EncounterPageRules.h"
#include "encounter/EncounterPages.h"
#include "outside/CardReading.h"
#include "outside/OutsideLibraries.h"
#include "prescription/PrescriptionRecords.h"
#include "record/DiagnosisLists.h"
#include "common/EncounterPageRoles.h"
#include "requests/DiseaseKindCombo.h"
#include "widgets/CachedRowsModel.h"

#include <cstring>

namespace {

const QString kEncounterCaption = QStringLiteral("门诊病人就诊");

// The prescription pages as the checks below understand them; a new prescription page has to be
// added here to get the diagnosis, history and review handling.
bool DcPrescriptionTag(PageTag tag)
{
    return tag == PageTag::Western || tag == PageTag::Herbal || tag == PageTag::Narcotic;
}

// The DT review client hears of the new document: "Y" on every page, "M" on the
// prescription pages with the doctor's staff card.
void DcDtNewDocument(PageTag tag)
{
    // With "Y" one call goes out whatever the page; with "M" two calls go out in this order, and
    // request or record pages send nothing.
    if (WsParams.YS_SFSYDTPASSXT == YesNoM::Yes) {
        DrugReviewDtywzx(3, 0, QString());
    } else if (WsParams.YS_SFSYDTPASSXT == YesNoM::M && DcPrescriptionTag(tag)) {
        DrugReviewDtywzx(3, 0, QString());
        DrugReviewDtywzx(768, 0, Login().CurCardNo);
    }
}

}  // namespace

// The references are kept, not copied, and m_state points into the visit, so the visit and the
// window's objects must outlive this one.
DocumentCommands::DocumentCommands(DbSession& db, VisitContext& visit, EncounterPages& pages, EncounterPageRules& rules,
                                   IEncounterView& view, DeskChecks& checks, DeskMoney& money,
                                   DiagnosisLists& diagnoses)
    : m_db(db), m_visit(visit), m_state(visit.State), m_pages(pages), m_rules(rules), m_view(view), m_checks(checks),
      m_money(money), m_followUps(visit), m_chargeOnSave(money, visit), m_tcmSyndromes(visit), m_diagnoses(diagnoses)
{
    // The lambda captures this object and asks the window's hook at call time, so westernKindItem
    // may be connected after construction, but this object must stay where it is in memory.
    m_tcmSyndromes.westernKindItem = [this] { return WesternKindItem(); };
}

PageTag DocumentCommands::ActiveTag() const
{
    return m_pages.ActiveTag();
}

// The leading :: reaches the free function of the same name; without it the member would hide that
// function and the call would not compile.
void DocumentCommands::CheckNewOrderAllowed(const QString& origin)
{
    ::CheckNewOrderAllowed(m_db, m_visit, *this, m_state.FAllowedCfKinds, origin);
}

// Only the active tag is replaced by the adapter. The kind combo, the giving up of an edit and the
// opening of the record still act on the real window.
void DocumentCommands::CheckNewOrderAllowedFor(PageTag tag, const QString& origin)
{
    // The window's side of the gate with the tag's page taken for the one in front.
    class PageInFront : public IOrderGateView {
    public:
        PageInFront(DocumentCommands& window, PageTag tag) : m_window(window), m_tag(tag) {}
        PageTag ActiveTag() const override { return m_tag; }
        int WesternKindItem() const override { return m_window.WesternKindItem(); }
        void SetWesternKindItem(int item) override { m_window.SetWesternKindItem(item); }
        void GiveUpPendingEdit() override { m_window.GiveUpPendingEdit(); }
        void OpenRecordForDiagnosis(bool tcm) override { m_window.OpenRecordForDiagnosis(tcm); }

    private:
        DocumentCommands& m_window;
        const PageTag m_tag;
    } view(*this, tag);
    ::CheckNewOrderAllowed(m_db, m_visit, view, m_state.FAllowedCfKinds, origin);
}

bool DocumentCommands::prescriptionStarted(PageTag tag) const
{
    // The flag pointer can be null for a tag without an edit flag, so it is tested before it is
    // read. Callers ask after the page's start routine, so a page that did not begin its edit
    // leaves the diagnosis lists closed.
    const int* flag = m_visit.EditFlagOfTag(tag);
    return DcPrescriptionTag(tag) && flag && *flag != 0;
}

// Brings the doctor to the place where the missing diagnosis is typed after a refusal. The add
// command itself still ends, and has to be pressed again once the diagnosis is there.
void DocumentCommands::openDiagnosesForEntry(bool tcm, bool westernMain)
{
    m_view.ShowSheet(PageTag::Record);
    if (IEncounterPage* record = m_pages.Page(PageTag::Record)) {
        // BeginEdit runs only when the record is not being edited already and the window allows
        // modifying, so entries in progress are not started over.
        if (m_visit.EditFlagRecord == 0 && m_view.CommandEnabled(EncounterCommand::TBtnEdit))
            record->BeginEdit();
        // A main-diagnosis row is prepared only while the lists accept input; if the record's edit
        // did not start, no row is appended.
        if (westernMain && !tcm && m_diagnoses.Editing()) {
            const int r = m_diagnoses.AppendWestern();
            m_diagnoses.Western().setValue(r, QStringLiteral("ZZDBZ0"),
                                           WesternDiagnosisCode(WesternDiagnosisKind::Main));
        }
        record->EditedPageActivated();
    }
}

bool DocumentCommands::diagnosesPresent(PageTag tag)
{
    // The one-character setting picks the rule. For example "2" asks prescriptions for a diagnosis
    // of either sort, "3" asks requests, "1" asks both, and "4" asks requests for either sort but
    // prescriptions for a western one.
    const char code = WsParams.YS_LRZDXZ;
    if (code == '0')
        return true;
    // When the document in hand belongs to another registration, the loaded lists do not count.
    // With registration 100 and a RecordId of 90, both sorts are treated as missing even if rows
    // are shown.
    const bool otherRecord =
        !m_visit.CurOperYwdh.RecordId.isNone() && m_visit.CurOperYwdh.RecordId != m_visit.CurGhxx.GHID00;
    const bool westernMissing = otherRecord || m_diagnoses.WesternCount() == 0;
    const bool tcmMissing = otherRecord || m_diagnoses.TcmCount() == 0;
    // Either sort of diagnosis satisfies the general rule; the narrower tests further down ask for
    // one particular sort.
    const bool anyMissing = westernMissing && tcmMissing;
    auto in = [code](const char* codes) { return std::strchr(codes, code) != nullptr; };
    const bool rx = DcPrescriptionTag(tag);
    // The page groups are ranges over the order of the PageTag values, so moving or inserting a
    // tag in that enumeration changes which pages are checked.
    const bool request = tag >= PageTag::Exam && tag <= PageTag::Other;
    // Setting "8" is split by page: the narcotic page accepts either sort here, while the herbal
    // page needs a TCM diagnosis and the western page a western one in the tests below.
    if (anyMissing && ((rx && in("1256")) || (request && in("13456")) ||
                       (tag >= PageTag::Western && tag <= PageTag::Lab && code == '7') ||
                       (tag == PageTag::Narcotic && code == '8'))) {
        ShowInfo(QStringLiteral("对不起，系统要求你先录入诊断并保存后，才继续此操作！"));
        openDiagnosesForEntry(false, true);
        return false;
    }
    if (westernMissing && rx && code == '4') {
        ShowInfo(QStringLiteral("对不起，系统要求你先录入西医诊断并保存后，才继续此操作！"));
        openDiagnosesForEntry(false, true);
        return false;
    }
    if (tcmMissing && tag == PageTag::Herbal && code == '8') {
        ShowInfo(QStringLiteral("对不起，系统要求你先录入中医诊断并保存后，才继续此操作！"));
        openDiagnosesForEntry(true, false);
        return false;
    }
    if (westernMissing && tag == PageTag::Western && code == '8') {
        ShowInfo(QStringLiteral("对不起，系统要求你先录入西医诊断并保存后，才继续此操作！"));
        openDiagnosesForEntry(false, true);
        return false;
    }
    // Setting "6" further wants one western diagnosis marked as main. This part does not look at
    // the tag, so it applies to whichever page the add was pressed on.
    if (code == '6') {
        CachedRowsModel& w = m_diagnoses.Western();
        int kept = 0, main = 0;
        // The index advances only past a row that is kept, because after a deletion the next row
        // moves into its place. With rows A, blank, B the blank at 1 is deleted, B is then read at
        // 1, and kept ends at 2.
        for (int r = 0; r < w.rowCount();) {
            if (w.text(r, QStringLiteral("ZDMC00")).trimmed().isEmpty()) {
                w.deleteRow(r);
                continue;
            }
            ++kept;
            if (IsWesternMainCode(w.text(r, QStringLiteral("ZZDBZ0"))))
                ++main;
            ++r;
        }
        // A list with no western rows left passes here, since a visit may carry TCM diagnoses
        // alone; the missing-diagnosis test above has already dealt with a visit that has neither.
        if (kept > 0 && main == 0) {
            ShowInfo(QStringLiteral("对不起，必须先录入主要诊断并保存后，才继续此操作！"));
            openDiagnosesForEntry(false, true);
            return false;
        }
    }
    return true;
}

// Without a record page the texts come back empty, which the callers treat the same as nothing
// written.
IEncounterPage::RecordEditorTexts DocumentCommands::recordTexts() const
{
    const IEncounterPage* record = m_pages.Page(PageTag::Record);
    return record ? record->RecordEntryTexts() : IEncounterPage::RecordEditorTexts{};
}

bool DocumentCommands::recordSaved()
{
    const IEncounterPage::RecordEditorTexts texts = recordTexts();
    // The complaint is tested before the history, so a doctor who has written neither sees one
    // message at a time.
    if (WsParams.ComplaintBeforeDocuments) {
        if (texts.complaint.trimmed().isEmpty()) {
            ShowInfo(QStringLiteral("对不起，系统要求你先在病历界面录入主诉并保存后，才继续此操作！"));
            return false;
        }
        if (texts.history.trimmed().isEmpty()) {
            ShowInfo(QStringLiteral("对不起，系统要求你先在病历界面录入病史并保存后，才继续此操作！"));
            return false;
        }
    }
    return true;
}

bool DocumentCommands::historyPresent(PageTag tag)
{
    const IEncounterPage::RecordEditorTexts texts = recordTexts();
    const char code = WsParams.YS_LRBSXZ;
    if (code == '0')
        return true;
    auto in = [code](const char* codes) { return std::strchr(codes, code) != nullptr; };
    const bool rx = DcPrescriptionTag(tag);
    const bool request = tag >= PageTag::Exam && tag <= PageTag::Other;
    // Either the history or the change text is enough. Setting "1" covers prescriptions and
    // requests, "2" prescriptions only, "3" requests only.
    if (texts.history.trimmed().isEmpty() && texts.change.trimmed().isEmpty() &&
        ((rx && in("12")) || (request && in("13")))) {
        ShowInfo(QStringLiteral("对不起，系统要求你先录入病人病史并保存后，才继续此操作！"));
        m_view.ShowSheet(PageTag::Record);
        return false;
    }
    return true;
}

bool DocumentCommands::chronicRegistered()
{
    if (WsParams.YS_SFSYMXBJK != ChronicDiseaseLink::SentFirst)
        return true;
    const double visit = double(m_visit.CurGhxx.GHID00.value());
    // A first check that returns false lets the order go on at once. Otherwise the data is sent
    // and the check repeated, and the add is refused only if the second answer is still true.
    if (!ChronicCheckMXB(0, 0, visit))
        return true;
    ChronicSendMXB(0, 0, visit);
    if (!ChronicCheckMXB(0, 0, visit))
        return true;
    ShowWarning(QStringLiteral("该病人为慢性病患者，请先完整录入慢性病信息并发送后再进行此操作！"));
    return false;
}

// Returns the class's right and, as a side effect, refreshes HBQX00 in the visit, which the caller
// reads straight afterwards. A class without a row gives an empty text, which denies nothing.
QString DocumentCommands::readRegistrationRights()
{
    const QString category =
        m_db.scalar({QStringLiteral("select ghqxbz from bm_ghlbb0 where lbmc00=?"), {m_visit.CurGhxx.GHLBMC}})
            .toString()
            .trimmed();
    // The number is trimmed and padded to RegistrationNoWidth for the lookup. If no row is found,
    // HBQX00 becomes "1" for a registration made at the card read while a session is current;
    // otherwise the earlier value stays.
    if (!m_visit.CurGhxx.GHH000.trimmed().isEmpty()) {
        auto q = m_db.exec({QStringLiteral("select HBQX00 from SF_BRXXB0 where GHH000=?"),
                            {PadKey(m_visit.CurGhxx.GHH000.trimmed(), RegistrationNoWidth)}});
        if (q.next())
            m_visit.CurGhxx.HBQX00 = q.value(0).toString().trimmed();
        else if (m_state.CardReadRegistration && m_checks.HasCurrentSession())
            m_visit.CurGhxx.HBQX00 = QStringLiteral("1");
    }
    return category;
}

void DocumentCommands::TBtnAddClick()
{
    if (clearStateTexts)
        clearStateTexts();
    // The tag is read once, so every later check and the start routine speak of the same page even
    // if a check brings another sheet to the front.
    const PageTag tag = ActiveTag();
    if (!recordSaved())
        return;
    const QString category = readRegistrationRights();
    // The lists have to be brought to this registration before diagnosesPresent counts their rows.
    if (!m_visit.CurGhxx.GHH000.trimmed().isEmpty())
        m_diagnoses.EnsureVisit(m_db, m_visit.CurGhxx.GHID00);
    // The diagnoses are tested first, and a refusal there keeps the history question from being
    // asked as well.
    if (!diagnosesPresent(tag) || !historyPresent(tag))
        return;
    if ((tag >= PageTag::Western && tag <= PageTag::Other) || tag == PageTag::LabLN || tag == PageTag::ExamLN)
        m_checks.CheckPrescriptionAllowed();
    // The record page needs no order rights, order gate or amount notice, so it starts its
    // document here and leaves.
    if (tag == PageTag::Record) {
        m_pages.NewDocument();
        DcDtNewDocument(tag);
        return;
    }
    // The quoted number and its visit are reset together before the page starts, so a new document
    // does not carry the source of an earlier quotation.
    m_state.FQuoteCfNo.clear();
    m_state.FQuoteVisitId = DbId::none();
    // Class right "1" bars prescriptions, "2" bars requests and "3" bars both. The registration's
    // own HBQX00 of "1" bars prescriptions too, whatever its class says.
    const bool noPrescription = category == QStringLiteral("1") || category == QStringLiteral("3") ||
                                m_visit.CurGhxx.HBQX00.trimmed() == QStringLiteral("1");
    const bool noRequest = category == QStringLiteral("2") || category == QStringLiteral("3");
    if (!startPageDocument(tag, noPrescription, noRequest))
        return;
    // Reached only when the page's steps did not refuse; a refusal by message or by SilentAbort
    // leaves the review client and the amount notice untouched.
    DcDtNewDocument(tag);
    m_state.FAmountNoticePending = true;
    // The visit's diagnoses are written beside a new prescription.
    if (prescriptionStarted(tag))
        m_diagnoses.SetEditing(true);
}

// Keeps the kind combo on a kind the doctor may prescribe. With "1" allowed but not "0", item 0 is
// switched to 1; with "0" but not "1", item 1 is switched to 0.
bool DocumentCommands::westernKindAllowed()
{
    const QString allowed = m_state.FAllowedCfKinds;
    if (!allowed.contains(u'0')) {
        if (!allowed.contains(u'1')) {
            ShowWarning(QStringLiteral("对不起，系统没有定义你的西成药处方权！"));
            return false;
        }
        if (WesternKindItem() == 0)
            SetWesternKindItem(1);
    } else if (WesternKindItem() == 1 && !allowed.contains(u'1')) {
        SetWesternKindItem(0);
    }
    return true;
}

// The order of steps matters: refusals come before the special-disease window and the count
// message, so the doctor is not questioned about a document that will not be started. NewDocument
// comes last.
bool DocumentCommands::startPageDocument(PageTag tag, bool noPrescription, bool noRequest)
{
    // The special-disease step: for an insured patient whose class has special diseases,
    // under the window modes the page names.
    auto specialDiseaseStep = [this](const SpecialDiseaseAsks& modes) {
        if (SpecialDiseaseAskable(m_visit, modes))
            AskVisitSpecialDisease(specialDiseaseChoice.get(), m_visit, Login().CurDeptNo);
    };
    auto countStep = [this] {
        if (!WsParams.YS_ZJCFSSFTSDJZCF)
            return;
        // The count is taken before the new document exists, hence the plus one: with 2
        // prescriptions today the message speaks of the 3rd. The first one of the day brings no
        // message.
        const int n = CountTodayPrescriptions(m_db, m_visit.CurBrxx.BRID00);
        if (n > 0)
            ShowWarning(QStringLiteral("本处方为今天第") + QString::number(n + 1) + QStringLiteral("张处方"));
    };
    switch (tag) {
    case PageTag::Western:
        if (noPrescription) {
            ShowWarning(QStringLiteral("该挂号无权开处方"));
            return false;
        }
        // The kind is settled before the order gate, which is handed this object as its view and
        // can ask it for the kind in the combo.
        if (!westernKindAllowed())
            return false;
        CheckNewOrderAllowed(QStringLiteral("0"));
        if (!chronicRegistered())
            return false;
        specialDiseaseStep(SpecialDiseaseAsks{SpecialDiseaseAsk::Y, SpecialDiseaseAsk::M, SpecialDiseaseAsk::D,
                                              SpecialDiseaseAsk::E, SpecialDiseaseAsk::F, SpecialDiseaseAsk::G});
        countStep();
        m_pages.NewDocument();
        break;
    case PageTag::Herbal:
        if (noPrescription) {
            ShowWarning(QStringLiteral("该挂号无权开处方+1"));
            return false;
        }
        CheckNewOrderAllowed(QStringLiteral("0"));
        if (!chronicRegistered())
            return false;
        specialDiseaseStep(SpecialDiseaseAsks{SpecialDiseaseAsk::Y, SpecialDiseaseAsk::D, SpecialDiseaseAsk::E,
                                              SpecialDiseaseAsk::F, SpecialDiseaseAsk::G});
        countStep();
        m_pages.NewDocument();
        break;
    case PageTag::Narcotic:
        if (noPrescription) {
            ShowWarning(QStringLiteral("该挂号无权开处方"));
            return false;
        }
        CheckNewOrderAllowed(QStringLiteral("0"));
        if (!chronicRegistered())
            return false;
        // A doctor without the narcotic right also finds the page set read-only, so the refusal
        // outlasts the message.
        if (!m_state.MayPrescribeNarcotics()) {
            m_rules.SetPageReadOnly(true, PageTag::Narcotic);
            ShowWarning(QStringLiteral("对不起！你毒、麻权限不足或没有毒麻药品！"));
            return false;
        }
        specialDiseaseStep(SpecialDiseaseAsks{SpecialDiseaseAsk::D, SpecialDiseaseAsk::E, SpecialDiseaseAsk::G});
        countStep();
        m_pages.NewDocument();
        break;
    case PageTag::Exam:
    case PageTag::Lab:
    case PageTag::Other:
    case PageTag::ExamLN:
        if (noRequest) {
            ShowWarning(QStringLiteral("该挂号无权申请项目!"));
            return false;
        }
        CheckNewOrderAllowed(QStringLiteral("0"));
        // The exam pages offer the window themselves at their add.
        if (tag == PageTag::Lab)
            specialDiseaseStep(SpecialDiseaseAsks{SpecialDiseaseAsk::Y, SpecialDiseaseAsk::D});
        else if (tag == PageTag::Other)
            specialDiseaseStep(SpecialDiseaseAsks{SpecialDiseaseAsk::D, SpecialDiseaseAsk::E});
        m_pages.NewDocument();
        break;
    // The summary only has to pass the order gate; no document is started for it here.
    case PageTag::Summary:
        CheckNewOrderAllowed(QStringLiteral("0"));
        break;
    // A tag without a case of its own counts as passed, so the add command carries on with its
    // closing steps.
    default:
        break;
    }
    return true;
}

void DocumentCommands::TBtnEditClick()
{
    // Without a registration number there is no document to modify, and the command ends silently.
    if (m_visit.CurGhxx.GHH000.trimmed().isEmpty())
        return;
    m_state.FQuoteCfNo.clear();
    m_state.FQuoteVisitId = DbId::none();
    const PageTag tag = ActiveTag();
    m_diagnoses.EnsureVisit(m_db, m_visit.CurGhxx.GHID00);
    // The page begins its edit before prescriptionStarted is asked, because that answer depends on
    // the page's edit flag.
    m_pages.BeginEdit();
    m_state.FAmountNoticePending = true;
    if (prescriptionStarted(tag))
        m_diagnoses.SetEditing(true);
}

bool DocumentCommands::TBtnSaveClick()
{
    // A SilentAbort ends the save without a further message, while a database error is shown; both
    // return false, so the caller does not take the visit for saved.
    try {
        VisitSave save(m_db, *this, cardio, cardioOwner);
        return save.TBtnSaveClick();
    } catch (const DbError& e) {
        ShowDBError(kEncounterCaption, e);
    } catch (const SilentAbort&) {
    }
    return false;
}

void DocumentCommands::GiveUpPendingEdit()
{
    // An enabled save button is the sign of a pending edit; when it is disabled the call does
    // nothing.
    if (!m_view.CommandEnabled(EncounterCommand::TBtnSave))
        return;
    // The edited page is brought to the front before the cancel, and the buttons return to
    // browsing last, once the edit is gone.
    m_rules.ActivateEditedPage();
    m_rules.CancelEdit();
    m_rules.SetButtonState(OperMode::Browse);
}

void DocumentCommands::OpenRecordForDiagnosis(bool tcm)
{
    // The sheet has to change first, since TBtnEditClick works on whichever page is in front.
    m_view.ShowSheet(PageTag::Record);
    if (m_view.CommandEnabled(EncounterCommand::TBtnEdit))
        TBtnEditClick();
    if (IEncounterPage* record = m_pages.Page(PageTag::Record)) {
        record->EditedPageActivated();
        // A TCM diagnosis is asked for: its grid's name, when the grid is shown.
        if (auto* page = dynamic_cast<IDiagnosisEntryPage*>(record); page && tcm)
            page->FocusTcmDiagnoses();
    }
}

// Gathers the values the save works with into one record, so the save does not reach into the
// window's state for them.
SaveVisitValues DocumentCommands::SaveVisit()
{
    SaveVisitValues v;
    v.GHID00 = m_visit.CurGhxx.GHID00;
    v.GHH000 = m_visit.CurGhxx.GHH000.trimmed();
    v.GHLBMC = m_visit.CurGhxx.GHLBMC;
    v.JZYS00 = m_visit.CurGhxx.JZYS00;
    v.visitClosed = m_visit.CurGhxx.VisitClosed;
    v.BRID00 = m_visit.CurBrxx.BRID00;
    v.BRXM00 = m_visit.CurBrxx.BRXM00;
    v.BRXB00 = m_visit.CurBrxx.BRXB00;
    v.BRCSRQ = m_visit.CurBrxx.BRCSRQ;
    v.FBBH00 = m_visit.CurBrxx.FBBH00;
    v.BRZJBH = m_visit.CurBrxx.BRZJBH;
    v.ybzxlb = m_visit.CurBrxx.ybzxlb;
    v.BRZTQK = m_visit.CurBrxx.BRZTQK;
    // The doctor and department set for the window take precedence; the login's numbers stand in
    // when they are empty. With FDoctorId empty and CurEmpNo 57, doctorId is "57".
    v.doctorId = m_state.FDoctorId.isEmpty() ? QString::number(Login().CurEmpNo) : m_state.FDoctorId;
    v.deptId = m_state.FDeptId.isEmpty() ? QString::number(Login().CurDeptNo) : m_state.FDeptId;
    v.homeDeptId = m_state.EmpHomeDeptNo;
    v.empName = Login().CurEmpName;
    v.activeTag = ActiveTag();
    v.windowCaption = kEncounterCaption;
    return v;
}

bool DocumentCommands::CardPresentForSave()
{
    // A visit opened from a magnetic card has shown the card already.
    if (!WsParams.MZYS_CKPCPD_1 || m_visit.CardRead == CardSource::Magnetic)
        return true;
    const QString patient = m_visit.CurBrxx.BRID00.toString();
    const bool labKey = m_state.LabKeySavePending;
    // The mark is used up by this one save, so the next save is judged by the ordinary rule unless
    // the entry key sets it again.
    m_state.LabKeySavePending = false;
    // The lab page's entry key asks once while the page is shown; any other save asks
    // whenever the registration was made with a chip card.
    const bool required =
        labKey ? m_state.LabKeySaveCardChecks == 0
               : !IsRegistrationLBBH0(m_db, m_visit.CurGhxx.GHH000.trimmed()) && GetPatientCardKind(patient) == 1;
    if (!required)
        return true;
    if (CheckCardOwner(QStringLiteral("1"), patient) == 0) {
        ShowWarning(QStringLiteral("无卡不能保存！"));
        return false;
    }
    // Counted only after the card was accepted; a refused check leaves the counter at 0 and the
    // next entry-key save asks again.
    if (labKey)
        ++m_state.LabKeySaveCardChecks;
    return true;
}

bool DocumentCommands::IsEditOnActivePage()
{
    return m_rules.IsEditOnActivePage();
}

void DocumentCommands::ActivateEditedPage()
{
    m_rules.ActivateEditedPage();
}

// The pages' parts come first, in page order, followed by the four parts kept by this object. The
// pointers stay owned by the pages and by this object, so the list must not outlive them.
std::vector<IVisitSavePart*> DocumentCommands::SaveParts()
{
    std::vector<IVisitSavePart*> parts;
    for (IEncounterPage* page : m_pages.Pages())
        for (IVisitSavePart* part : page->SaveParts())
            parts.push_back(part);
    parts.push_back(&m_derivedRequests);
    parts.push_back(&m_followUps);
    parts.push_back(&m_chargeOnSave);
    parts.push_back(&m_tcmSyndromes);
    return parts;
}

// True means that nothing was left to write or that the write succeeded; false tells the save not
// to continue.
bool DocumentCommands::SaveDeskRegistration()
{
    // A registration the desk left provisional is written now, before the visit's unit;
    // a visit opened from a registration has its fee settled.
    if (m_visit.CurGhxx.FeeCollected || !m_state.FRegisteredAtCardRead || !saveDeskRegistration)
        return true;
    if (!saveDeskRegistration())
        return false;
    // Marking the fee as settled keeps a second save of the same visit from writing the
    // registration again.
    m_visit.CurGhxx.FeeCollected = true;
    return true;
}

void DocumentCommands::CarryOverLastDiagnoses()
{
    m_diagnoses.CarryOverLastDiagnoses(m_db, m_visit.CurGhxx.GHID00, m_visit.CurGhxx.GHH000);
}

// Copies into the visit in memory only what the save reports as set, so the window keeps the
// earlier doctor and state otherwise.
void DocumentCommands::VisitStateSaved(const SaveVisitValues& visit, bool doctorSet, bool stateSet)
{
    if (doctorSet) {
        m_visit.CurGhxx.JZYS00 = visit.doctorId;
        m_visit.CurGhxx.JZYSXM = visit.empName;
    }
    if (stateSet)
        m_visit.CurGhxx.VisitClosed = true;
}

void DocumentCommands::AfterSave(PageTag tag)
{
    // The patent, LabLN and ExamLN flags are reset one by one in addition to the common clearing,
    // so no page still counts as edited when the buttons return to browsing.
    m_visit.ClearPageEditFlags();
    m_visit.EditFlagPatent = 0;
    m_visit.EditFlagLabLN = 0;
    m_visit.EditFlagExamLN = 0;
    m_visit.CurGhxx.FeeCollected = true;
    m_visit.CurGhxx.RegistrationValid = true;
    m_diagnoses.SetEditing(false);
    m_rules.SetPageReadOnly(true, tag);
    m_rules.SetButtonState(OperMode::Browse);
    m_rules.ShowActivePage();
    if (tag != PageTag::Record) {
        // An error while looking up the unpaid amount is shown here and goes no further, so it
        // does not break off the steps that follow the save.
        try {
            m_money.ShowUnpaidAfterChange(DeskMoney::Change::Saved);
        } catch (const DbError& e) {
            ShowDBError(kEncounterCaption, e);
        }
    }
}

void DocumentCommands::SaveFollowUps(PageTag tag)
{
    if (saveFollowUps)
        saveFollowUps(tag);
}

// Both hooks are optional; a window that has not connected them simply skips the step.
void DocumentCommands::FinalStep()
{
    if (showRecordEntrySheet)
        showRecordEntrySheet();
    if (clearStateTexts)
        clearStateTexts();
}
