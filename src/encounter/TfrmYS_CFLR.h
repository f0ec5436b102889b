#pragma once
#include "common/PageTag.h"
#include "common/EncounterPage.h"
#include "common/EncounterPageSets.h"
#include "core_ui/BaseWindows.h"
#include "encounter/DeskMoney.h"
#include "encounter/EWallet.h"
#include "encounter/EncounterPageRules.h"
#include "encounter/EncounterPages.h"
#include "encounter/VisitView.h"
#include "record/RecordPageSet.h"

#include <QHash>
#include <memory>
#include <optional>
#include <QMap>
#include <QSet>
#include <map>
#include <vector>

class ICardioRegistration;
class QAction;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QAction;
class QAbstractItemView;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QStatusBar;
class StatusTimer;
class TemplateCommands;
class PopupNotice;
class HealthInfoLinks;
struct HealthLinkValues;
class DeskChecks;
class DeskRegistration;
class PatientChooser;
class QueueCalls;
class EncounterEnd;
class DiagnosisLists;
class DocumentCommands;
class TExpandComboBox;
class TInputEditBDE;
class VisitLoader;
class SupplementaryRegistration;
class RegistrationTransfer;
class DbSession;
class EncounterWindowStore;
struct PatientPanelValues;
struct ShowStep;

// The encounter window "门诊病人就诊": the frame the doctor works in all day. It holds the
// patient header with the address panel, the page control with one sheet per kind of
// document, the toolbar of shared commands on the right and the status bar. The pages
// come from their own folders behind IEncounterPage; pages of work not built yet are
// simply absent from the page control. The rules live in plain classes it calls:
// EncounterPageRules (page and button state), DeskChecks, EncounterLookups, StatusTimer,
// AddressPanelRules, DeskMoney and EWallet (the patient's money), PatientChooser and
// VisitLoader (the choice of the patient and the load of the visit); the show steps are
// one ordered list (EncounterShowSteps.cpp).
class TfrmYS_CFLR : public TfrmOperateModel,
                    public IEncounterView,
                    public IVisitView,
                    public IDeskMoneyView,
                    public IEWalletView,
                    public IEncounterPageHost,
                    public IRecordSheetHost {
    Q_OBJECT
public:
    // The window works on the session Db and writes its journal rows through Journal, both
    // handed by its factory.
    TfrmYS_CFLR(DbSession& db, DbSession& journal, QWidget* parent = nullptr);
    ~TfrmYS_CFLR() override;

    // The window's widgets (TfrmYS_CFLRUi.h): only the window's own sources and its show
    // steps reach them; everything else finds a widget by its object name.
    struct Ui;

    // The window's controllers, as the tests reach them to drive and watch one concern
    // (tests/encounter/EncounterWindowParts.h). The program has no such view: the window
    // hands each controller what it needs when it makes it (createControllers), and the
    // page sets it is composed with (common/EncounterPageSets.h) hand each page what it
    // needs of the window through IEncounterPageHost.
    struct Parts;

    // ---- composition ----------------------------------------------------------------------
    // Adds a page with its sheet at its place in the page control (the window keeps the
    // sheet; the page belongs to the caller and must outlive the window's use of it).
    void AddPage(IEncounterPage* page, QWidget* sheet) override;
    // The page sets as the start opens the window inside the main window's first show: the
    // sets up to the one of the record sheet (the sheet the window opens on) at once, the
    // others once the first frame is painted, or at once when the doctor acts before
    // that. Their tabs are in that first frame with their captions.
    void AddPageSetsAroundFirstFrame();
    // The sets still waiting for the first frame run now (nothing when none waits).
    void AddWaitingPageSets();
    bool PageSetsWaiting() const { return !m_waitingPageSets.empty(); }
    // The visit this window works on; its pages and controllers are handed it.
    VisitContext& Visit() override { return m_visit; }
    DbSession& Session() override { return m_db; }
    EncounterWindowState& State() { return m_visit.State; }
    const EncounterPageSettings& PageSettings() const { return m_pageSettings; }
    EncounterPageSettings& PageSettings() override { return m_pageSettings; }
    // The cardiovascular registration offered after a visit save and after a desk
    // registration (none: never offered).
    void SetCardioRegistration(std::shared_ptr<ICardioRegistration> cardio);
    // Whether the show decided the sheet of the tag to be shown (its page present or not).
    bool SheetDecided(PageTag tag) const { return m_sheetDecided.value(tag, true); }
    void DecideSheet(PageTag tag, bool visible);
    QString SheetCaption(PageTag tag) const;
    void SetSheetCaption(PageTag tag, const QString& caption);
    QAbstractButton* Button(EncounterCommand c) const;
    QLabel* Panel(int index) const;
    // The width the screen steps compare with 800 (the screen's, unless a test sets it).
    int ScreenWidth() const;
    void SetScreenWidthForTest(int width) { m_screenWidth = width; }

    // ---- creation, show, activation and close ------------------------------------------
    void FormCreate();
    void LoadDoctorSettings();
    void FormShow();
    void FormActivate() override;
    // Whether the window may close: an unfinished edit ("病人诊疗未结束,是否要放弃？"; No
    // keeps the window and the edit) and an unpaid registration fee ask first.
    bool FormCloseQuery();
    void FormClose();
    void TBtnExitClick();
    // "冲 销(&Z)": the active page's charged document; on the prescription pages the
    // current prescription with its derived requests.
    void TBtnCXCFClick();
    // The active page is the sheet in view, where a sheet changed without being shown (added,
    // or the record sheet asked for in a window without one): a visit opened before the
    // doctor picks a sheet then shows on the one in view, not on none.
    void FollowSheetInView();
    // "候  诊(&G)": the waiting queue; the patient accepted there opens in the window.
    void TBtnHzClick();
    // The next-visit booking the end of an encounter offers: the booking window of the
    // appointment system, or its web page in the browser.
    void BookNextVisit(const QString& BRID00, const QString& name, const QString& cardFaceNo);
    // The questions that end a saved visit (tag: the page the save was pressed on): after a
    // western prescription an appointment kind for the record when it has none ("是否要对
    // 病人进行预约登记？"), the next visit's appointment ("是否为该病人下次看病预约？") and the
    // visit's chronic-disease registration sent when the library asks for it.
    void SaveFollowUps(PageTag tag);
    // "病  史(&B)": the history of the visit's patient ("frmYs_Bscx_gr"), after the card
    // check when the workstation asks for one.
    void TBtnBSClick();
    // "留观床位情况" (the menu of the sheets' tabs): the observation beds, modally.
    void N33Click();
    // The two number boxes of the header exclude each other (clicked is the box clicked);
    // each edit shows while its box is ticked.
    void ChkBLHClick(QCheckBox* clicked);
    // The residents' health-information page of the patient in the web browser.
    void OpenHealthInformationPage();

    // ---- the outside health-information links (record/HealthLinks.h) -----------------
    // The visit values the links use now.
    HealthLinkValues HealthLinkVisit();
    void BtnJWXXClick();
    void EcombJWXXDJChange(const QString& entry);
    void BtnMXBClick();
    void BtnFYJKClick();
    // "挂号预约": the appointment desk FrmYYGH.
    void TbtnYYGHClick();
    // The patient box's menu: its items visible while YS_OSZJYYURL is not "N", enabled
    // while the box shows a patient.
    void PopupMenuOSZJYYPopup();
    void MenuItemOSZJYYClick();
    void MenuItemOSGRTJYYClick();
    void MenuItemOSQYTJYYClick();
    // A double click on a diagnosis grid: the TYT standard prescription of its disease.
    void DbGridEhZyzdDblClick(QAbstractItemView* grid);

    // ---- header (the clears the creation and show use) ---------------------------------
    void ClearPatientHeader();
    void ClearRegistrationHeader() override;
    void SetRecordImeNames();
    void ShowTodayCounts();
    void ShowPopupMessage(const QString& text) override;

    // ---- the address panel ------------------------------------------------------------
    void CheckBOtherMessageClick();
    // Space in a place edit: the picker of that level over the edit.
    void OpenPlacePicker(int level);
    // Enter in the picker: the chosen place into its edit and the next field focused.
    void AcceptPlacePick();
    void BitnNLXGClick();
    // "验光处方": the optometry prescriptions of the visit (TfrmYS_YGCFLR), modally.
    void BtnYGCFClick();

    // ---- IEncounterView ------------------------------------------------------------------
    bool CommandEnabled(EncounterCommand c) const override;
    void SetCommandEnabled(EncounterCommand c, bool enabled) override;
    void SetCommandVisible(EncounterCommand c, bool visible) override;
    void SetCommandCaption(EncounterCommand c, const QString& caption) override;
    void SetStatusPanel(int index, const QString& text) override;
    void SetMainStatusText(const QString& text) override;
    bool MainActionEnabled(const QString& name) const override;
    void ShowSheet(PageTag tag) override;
    bool SheetVisible(PageTag tag) const override;
    void SetSheetVisible(PageTag tag, bool visible) override;
    std::vector<PageTag> VisibleSheetTags() const override;
    void SetAddressReadOnly(const AddressReadOnly& state) override;
    void ShowAddress(const PatientAddress& address) override;
    void SetRecordNumberEnabled(bool enabled) override;
    void FocusCardNumber() override;

    // ---- IVisitView ----------------------------------------------------------------------
    QString FieldText(VisitField field) const override;
    void SetFieldText(VisitField field, const QString& text) override;
    void FocusField(VisitField field, bool selectAll) override;
    void SetRegionIndex(int index) override;
    void SetAthlete(bool checked) override;
    void SetRegistrationCheckLists(const QString& ZDFF00, const QString& ZLFA00) override;
    void ShowPageIndex(int index) override;
    void ApplyPageSettings() override;
    QWidget* DialogOwner() override { return this; }
    void ShowPatientCaption() override;
    void ShowCardReadCaption() override;
    bool RegisterAtDesk() override;
    bool SaveDeskRegistration() override;
    bool RegisterVisitWithWallet();
    bool ReadWalletCard(int ShowError) override { return m_wallet->ReadWalletCard(ShowError); }
    void OpenResidentHealthRecord() override;
    void ClickModify() override;
    void RefillEarlierSpecialDiseases() override;
    void ShowRecordEntrySheet() override;

    // ---- IDeskMoneyView (ShowPopupMessage and ClearRegistrationHeader above) ------------
    void SetPatientCaption(const QString& text) override;
    void ShowPatientContact(const PatientContact& contact) override;
    void ShowPatientAddress() override;
    QString AppendEmployeeInsuranceText(const QString& caption) override;
    QString AppendResidentInsuranceText(const QString& caption) override;
    PageTag ActiveTag() const override;
    // The state edit of the prescription page's sheet: EditXYZT, EditCYZT, EditDMZT.
    void SetPrescriptionStateText(PageTag tag, const QString& text) override;
    void ShowPickupSlip(const QList<PickupRow>& rows) override;

    // The patient panel as the record page's save writes it: the address, phone,
    // occupation, region and athlete fields and the registration's check lists.
    PatientPanelValues RecordPatientPanel() const;

    // The address panel's Enter path: the field that follows a field.
    QWidget* NextAddressField(QWidget* from) const;
    // The history edit of the record page the path ends in (null without the page).
    QWidget* HistoryEdit() const;
    int RegionIndex() const;
    // The phone (with its label) right after the full address, as the full-address
    // layout has it.
    void PlacePhoneAfterAddress();

    // The window's function keys for the page being written: F7 the registration number,
    // F9 the pharmacy of the prescription in edit, F8 a template's lines out of the
    // western or herbal prescription, Esc the quoted lines out of any prescription.
    bool FormKeyDown(QKeyEvent* e) override;

    // The show steps are the window's own composition: they hand the show what it needs
    // of the window's controllers.
    friend const std::vector<ShowStep>& EncounterShowSteps();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // ---- IEncounterPageHost (the rest above): what the page sets hand their pages -----
    QWidget* HostWindow() override { return this; }
    void CheckNewOrderAllowed(const QString& origin) override;
    void CheckNewOrderAllowedFor(PageTag tag, const QString& origin) override;
    void RunSaveCommand() override;
    void PressSaveButton() override;
    void RefreshPatientBalance() override;
    void ShowUnpaidAfterDeletion() override;
    std::shared_ptr<ISpecialDiseaseChoice> SpecialDiseaseChoice() override;
    // ---- IRecordSheetHost -------------------------------------------------------------
    DiagnosisLists& RecordDiagnosisLists() override { return *m_diagnoses; }
    void ConnectRecordPage(RecordPage& page) override;

    void createControllers();
    void buildLayout();
    void wireQueue();
    void wireEncounterEnd();
    void wireRegistrationChanges();
    void buildHeader();
    void buildAddressPanel();
    void buildPlacePicker();
    void buildUnderAddress();
    void buildToolbar();
    void connectDocumentCommands();
    void buildStatusBar();
    void buildHealthLinks();
    // The diagnosis grids of an added sheet answer a double click.
    void connectDiagnosisGrids(QWidget* sheet);
    void onSheetChanged(int index);
    std::optional<PageTag> tagOfSheet(QWidget* sheet) const;
    QWidget* sheetOfTag(PageTag tag) const;
    void applySheetVisibility();
    // Closes the window, and the frame of the main window's area it is in.
    void closeWithItsFrame();
    QWidget* fieldWidget(VisitField field) const;

    // The show steps in their order (EncounterShowSteps.cpp).
    static const std::vector<ShowStep> s_showSteps;

    std::unique_ptr<Ui> ui;
    DbSession& m_db;
    DbSession& m_journal;
    std::unique_ptr<EncounterWindowStore> m_store;
    VisitContext m_visit;
    EncounterWindowState& m_state = m_visit.State;
    EncounterPages m_pages;
    std::unique_ptr<EncounterPageRules> m_rules;
    StatusTimer* m_status = nullptr;
    std::unique_ptr<PopupNotice> m_notices;
    std::unique_ptr<QueueCalls> m_queue;
    std::unique_ptr<EncounterEnd> m_end;
    std::unique_ptr<SupplementaryRegistration> m_supplement;
    std::unique_ptr<RegistrationTransfer> m_transfer;
    std::unique_ptr<TemplateCommands> m_templates;
    std::unique_ptr<EWallet> m_wallet;
    std::unique_ptr<DeskMoney> m_money;
    std::unique_ptr<DeskChecks> m_checks;
    std::unique_ptr<DeskRegistration> m_desk;
    std::unique_ptr<VisitLoader> m_loader;
    std::unique_ptr<PatientChooser> m_chooser;
    std::unique_ptr<DiagnosisLists> m_diagnoses;
    std::unique_ptr<DocumentCommands> m_commands;
    std::shared_ptr<ICardioRegistration> m_cardio;
    std::unique_ptr<HealthInfoLinks> m_links;
    std::shared_ptr<ISpecialDiseaseChoice> m_specialDisease;
    EncounterPageSettings m_pageSettings;
    std::map<EncounterCommand, QAbstractButton*> m_buttons;
    QList<QLabel*> m_panels;
    QMap<PageTag, QWidget*> m_sheets;  // the sheets, and the empty tabs of sheets to come
    QSet<PageTag> m_sheetsToCome;
    std::vector<EncounterPageSet> m_waitingPageSets;
    std::unique_ptr<QObject> m_firstFrameWatch;  // the tab bar's first paint, the doctor's first act
    bool m_activated = false;
    QHash<PageTag, bool> m_sheetDecided;
    QHash<PageTag, QString> m_sheetCaption;
    QHBoxLayout* m_addressRow = nullptr;
    int m_screenWidth = 0;
    bool m_syncingSheets = false;
    bool m_shown = false;
};
