#pragma once

class QWidget;
#include "common/PageTag.h"
#include "common/VisitContext.h"
#include "common/VisitSaveParts.h"

#include <QString>
#include <QStringList>
#include <vector>

class DbSession;
class IEncounterFrame;

// How the encounter window and its pages meet. The window (encounter/) composes one page
// per tab sheet: the prescription pages of prescription/, the record page of record/,
// the request pages of requests/. The pages never include the window: they implement
// IEncounterPage and reach the window through IEncounterFrame, both declared here.

// The shared command buttons of the window's toolbar (their object names).
enum class EncounterCommand {
    TBtnAdd,   // "增  加(&A)"
    TBtnEdit,  // modify; its caption follows the page
    TBtnDel,
    TBtnSave,      // "保  存(&S)"
    TBtnCancel,    // "取  消(&C)"
    TBtnPrev,      // previous visit or document
    TBtnLast,      // next visit or document
    TBtnRefresh,   // "刷  新(&R)"
    TBtnRefrnd,    // "模板引用(&Y)"
    TBtnSaveAs,    // "另存模板(&O)"
    TBtnReadICK,   // read the card
    TBtnCXCF,      // "冲 销(&Z)"
    TBtnGHZK,      // "转挂号(&V)"
    TBtnZJ,        // "诊  结(&J)"
    TBtnHz,        // "候  诊(&G)"
    TBtnBS,        // "病  史(&B)"
    BitBtn1,       // "等  待(&K)"
    btnXKSQD,      // "血库申请单"
    TbtnYYGH,      // "挂号预约"
    btnLISJYJGCK,  // "补挂号(&K)"
    TBtnExit,      // "退  出(&X)", "健康信息" or "预约登记"
};
// The object name of a command's button.
QString EncounterCommandName(EncounterCommand c);
// Every command in toolbar order.
const std::vector<EncounterCommand>& EncounterCommands();

// What the show of the window decides for the controls that live on the pages. The window
// works it out in its ordered list of show steps (later steps override earlier ones) and
// hands it to every page at each show; a page takes what concerns its own controls.
struct EncounterPageSettings {
    // ---- prescription pages (western 1, herbal 2, narcotic 3) ----
    bool drugSpecWide = false;                  // YPGG00 of the western lines 30 wide
    bool drugNameEditable = false;              // drug name column (and ZLXMJC of the other grid) writable
    bool overPeriodReasonColumn = false;        // CQLY00 shown; the herbal grid stops fitting its columns
    bool oldStatePanels = false;                // "旧方状态：" lines of the western and herbal pages
    bool prescriptionColumnsResizable = false;  // and the drug name 230 wide (western, narcotic)
    bool selfPayColumn = false;                 // ZFFSBZ "自费标志"
    bool printButtonsEnabled = true;            // BtnPrint, BtnZYPrint, BtnDMPrint
    bool totalReadOnlyWestern = false;          // YPZSL0 of the western grid read-only
    bool totalReadOnlyNarcotic = false;         // YPZSL0 of the narcotic grid read-only
    int herbalDoseMax = 99;                     // the maximum of the herbal dose count EditZYTS
    // herbal page
    bool decoctionWaterPanel = true;         // Panel57
    bool decoctionFields = true;             // EditDJTS, chk_sfjj, ECbMRFYCS, LblZyDjts, Label77
    int dailyDoseItem = 0;                   // ECbMRFYCS item
    bool screen800 = false;                  // the 800-pixel layout of Panel6
    bool decoctionPickerHerbalView = false;  // InputEditBDE_ZYZJZF searches VW_YS_YPYFSM_ZY

    // ---- record page (tag 0) ----
    bool hideCommonDiagnosisMenus = false;  // MitemGrcyzd, MitemKscyzd
    bool diagnosisClassButton = false;      // BtnZDFL
    bool simpleMode = false;                // TsCz "就诊", TsFz and TsBlnr hidden …
    bool recordToolbar = true;              // PnlBtn
    int recordFontSize = 11;
    QString recordImeName;                 // input method of the eight record rich edits
    bool infectiousControls = false;       // CheckCRB_*, BtnAdd_*, BtnUPDATE_*
    bool diagnosisRemarkWritable = false;  // ZDMSMC of the four diagnosis grids
    bool diagnosisSideColumns = false;     // FWMC00 and BWMC00 of the western grids
    bool remarkChecklist = false;          // edtBWMC filled from BM_ZDMS00
    // appointment kinds of the record page (names and codes of both combos)
    QStringList appointmentKindNames;
    QStringList appointmentKindCodes;

    // ---- request pages ----
    bool examTreatmentRadios = false;     // rbJC, rbZLSSD and Panel12
    bool itemPickerHintWide = false;      // IptEdtJyxm, IptEdtZLXMMC: hint 580 wide, seventh column shown
    QStringList otherGridHiddenColumns;   // columns of DBgEHYW hidden
    bool otherGridSpecialHistory = true;  // TSBSMC of DBgEHYW (BWMC00 330 wide without it)
    int otherGridUnitWidth = 50;          // DW0000 of DBgEHYW
    bool requestNotePanel = false;        // PnlZldsm
    int requestNoteFontSize = 0;          // DBMemoYwsm, 0 as designed
    bool requestFormButton = false;       // BtnSQ and EComboYJSQD
    bool labSpecialtyTree = false;        // tv_ZYZB
    bool labQuantity = false;             // Label8, UMEdtZxsl; the fifth column of DBGridEhJyxm
    bool labEmergency = true;             // ChkBoxJz
    bool labExecDeptColumn = true;        // ZXKSMC of DBGridEhJyzxxm_LN
    bool combinedEntry = false;           // the newer lab page as "诊 疗(&5)" with its category tree
    bool categoryTreeLN = false;          // TCMB_XMFL_LN is built at creation
    bool catalogueColumns = false;        // NBLBMC, NBZFBL of the item and drug grids
    int examLNPanelWidth = 0;             // Panel67, 0 as designed
    QString resultMenuCaption;            // N_JYJCBGCX, the result query of the request pages
    int readOnlyColour = 0;               // colour of read-only controls, $00BBGGRR as stored
};

// A tab sheet of the encounter window. The window calls these; a page calls back through
// the frame it was attached to. Refusals end the calling command through SilentAbort
// after their own message.
class IEncounterPage {
public:
    virtual ~IEncounterPage() = default;
    virtual PageTag Tag() const = 0;
    // The window this page belongs to (before any other call).
    virtual void Attach(IEncounterFrame* frame) = 0;
    // At creation and at every show.
    virtual void ApplySettings(const EncounterPageSettings& settings) = 0;
    // The page's Show handler: loads the documents of the open visit (Visit().CurGhxx).
    virtual void ShowPage() = 0;
    // Emptied for a new patient (ResetPage of one page).
    virtual void ResetPage() = 0;
    // Starts a new document: the page's flag becomes 2.
    virtual void NewDocument() = 0;
    // Starts modifying the shown document: the page's flag becomes 1.
    virtual void BeginEdit() = 0;
    // An edit was cancelled (the flags are already 0). Every page empties its entry
    // pickers (the prescription pages their pharmacy, usage and address pickers); the
    // active page (activePage true, tags 0 to 6) also drops its unsaved changes, clears
    // its old-state line and shows itself again.
    virtual void CancelEdit(bool activePage) = 0;
    // The page's input controls read-only or writable.
    virtual void SetReadOnly(bool readOnly) = 0;
    // The page's part of SetButtonState: its own buttons and grids for the mode.
    virtual void ApplyButtonState(int mode) = 0;
    // 删除 on the page: deletes the shown document (or, while it is written, its current
    // line). False when the deletion stopped (a refusal, a No, a failure): the window then
    // shows nothing more; true when it went to its end, also when there was nothing to
    // delete, and the window shows the visit's money again.
    virtual bool DeleteCurrent() = 0;
    // While the page is edited: quotes the previous (next false) or next earlier document.
    virtual void Quote(bool next) = 0;
    // While the page is browsed: shows the previous or next document read-only.
    virtual void Browse(bool next) = 0;
    // The page's edit flag: 0 none, 1 modify, 2 new.
    virtual int EditFlag() const = 0;
    // The page's parts in the visit's one save (common/VisitSaveParts.h): its checks before
    // the save, its writers inside the save's unit of work and its work after the commit.
    // A page that writes nothing has none.
    virtual std::vector<IVisitSavePart*> SaveParts() { return {}; }
    // The desk charged (or could not charge) the page's document: its state field shows
    // the text ("已收费" …). Pages without a charged document have no such field.
    virtual void ShowChargedState(const QString& text) { (void)text; }
    // The record page's history text, where the address fields hand the focus on; other
    // pages have none.
    virtual QWidget* HistoryEditor() const { return nullptr; }
    // The record page's chief complaint, history and change of condition as its editors
    // hold them (plain text); other pages have none.
    struct RecordEditorTexts {
        QString complaint, history, change;
    };
    virtual RecordEditorTexts RecordEntryTexts() const { return {}; }
    // The page was brought forward for its pending edit (the record page picks its sheet).
    virtual void EditedPageActivated() = 0;
    // The record page: when its browse sheet ("浏览") is shown and current, its sheets go
    // back to the entry sheet ("初诊", or "复诊" where the visit has no first-visit sheet).
    // Other pages have no such sheet.
    virtual void LeaveBrowseSheet() {}
    // A patient is being loaded into the window (the first step of the load, also when no
    // patient row comes): a page with an item-category choice of its own (the other-items
    // page's category tree) goes back to its first node, and its item picker with it.
    // Other pages have none.
    virtual void ResetItemCategory() {}
    // The window became the active one: the pages set their pickers' filters from the
    // user's common-dictionary scopes.
    virtual void WindowActivated() = 0;
    // "冲 销(&Z)": cancels the page's current charged document (a page without one does
    // nothing).
    virtual void CancelChargedDocument() {}
    // A function key the window hands to this page (F1 the record's diagnoses, F4 and F5
    // the other requests' grids) once the window's own condition for it holds; true when
    // the page took it. Pages without such a key take none.
    virtual bool FunctionKey(int key)
    {
        (void)key;
        return false;
    }
};

// What the window offers its pages.
class IEncounterFrame {
public:
    virtual ~IEncounterFrame() = default;
    // The visit the window works on: its records, edit flags and state.
    virtual VisitContext& Visit() = 0;
    EncounterWindowState& State() { return Visit().State; }
    virtual DbSession& Session() = 0;
    // The tag of the active sheet.
    virtual PageTag ActiveTag() const = 0;
    // The shared command buttons.
    virtual bool CommandEnabled(EncounterCommand c) const = 0;
    virtual void SetCommandEnabled(EncounterCommand c, bool enabled) = 0;
    virtual void SetCommandCaption(EncounterCommand c, const QString& caption) = 0;
    // Panel of the window's status bar SB.
    virtual void SetStatusPanel(int index, const QString& text) = 0;
    // Panel 4 of the main window's status bar.
    virtual void SetMainStatusText(const QString& text) = 0;
    // The operation mode with the buttons and status texts it gives (0 browse, 1 add, 2 modify).
    virtual void SetButtonState(int mode) = 0;
    // One page (-1 every page) read-only or writable.
    virtual void SetPageReadOnly(bool readOnly, PageTag tag) = 0;
    virtual bool IsAnyPageEditing() const = 0;
    virtual bool IsEditOnActivePage() const = 0;
    virtual void ActivateEditedPage() = 0;
    virtual void CancelEdit() = 0;
    // The Show handler of the active page, after the patient changed.
    virtual void ShowActivePage() = 0;
    // The card-number edit EdtKh takes the focus.
    virtual void FocusCardNumber() = 0;
    // The self-closing notice at the lower right of the window.
    virtual void ShowPopupMessage(const QString& text) = 0;
};
