#pragma once
#include "common/PageTag.h"
#include "common/EncounterPage.h"
#include "common/EncounterPageRoles.h"
#include "common/VisitContext.h"
#include "db/DbId.h"
#include "record/DiagnosisLists.h"
#include "record/InfectiousSavePart.h"
#include "record/RecordSave.h"

#include <QWidget>
#include <functional>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QStatusBar;
class QTabWidget;
class QTextEdit;
class QToolBar;
class RichTextToolbar;
class QToolButton;
class QVBoxLayout;
class DiagnosisGrids;
class TExpandComboBox;

// The record page tsJBXX "病 历(&1)" (tag 0) of the encounter window: the visit's outpatient
// record on the first-visit sub-page TsCz "初诊" or the follow-up sub-page TsFz "复诊", with
// the western and TCM diagnosis grids of the visit, and the composed record text on TsBlnr
// "浏览". It shows the open visit read-only (ShowVisitRecord), another visit of the patient
// through 上一诊/下一诊, and is written after 修改 (BeginRecordEdit) or 增加; the visit's save
// writes it through its two parts: the diagnoses (DiagnosisSavePart) and the record
// (RecordSavePart). The section editors are rich text kept as RTF; the toolbar formats the
// section last entered; the pop-up menu of every section quotes phrases and templates and
// saves sections as templates; the print menu prints the record and its documents.
class RecordPage : public QWidget, public IEncounterPage, public ITemplateMenuPage, public IDiagnosisEntryPage {
    Q_OBJECT
public:
    // The diagnosis lists belong to the window, which hands them to the prescription pages'
    // add and modify too.
    explicit RecordPage(DiagnosisLists& lists, QWidget* parent = nullptr);
    ~RecordPage() override;

    DiagnosisGrids* Grids() const { return m_grids; }
    DiagnosisLists& Lists() { return m_lists; }

    // ---- what the window hands the page -------------------------------------------------
    // The patient panel of the window as the save writes it (none: the save writes none).
    std::function<std::optional<PatientPanelValues>()> PatientPanel;
    // After a save that wrote the panel: the window shows what was stored.
    std::function<void(const PatientPanelValues&)> PatientPanelSaved;
    // The phone edit EditBRDH of the window takes the focus (a refused appointment).
    std::function<void()> FocusPhone;
    // "过敏及病生理处理": the allergy and physiological-state window of the open visit.
    std::function<void()> OpenAllergies;
    // "居民健康信息网(全)": the residents' health net's page of the open patient (the menu
    // offers it while the net has an address and a patient is open).
    std::function<void()> OpenHealthNet;
    // "检验检查报告查询": the reports of the open patient (a window of the request work).
    std::function<void()> OpenPatientReports;
    // The lab request sheets of the open visit (the record's print with MZYS_SFDYJYSQD "Y").
    std::function<void()> PrintLabRequests;
    // The title of the encounter window, the caption of the page's boxes.
    std::function<QString()> WindowCaption;

    // ---- diagnoses' class and the infectious-disease card ----------------------------------
    // BtnZDFLClick: the ICD picker for the western grid in front.
    void BtnZDFLClick();
    // BtnAdd_CZClick (firstVisit) / BtnAdd_FZClick: the card window for the visit's new card.
    void BtnAddCardClick(bool firstVisit);
    // BtnUPDATE_CZClick / BtnUPDATE_FZClick: the card window on the visit's card.
    void BtnUpdateCardClick();
    // CheckCRB_CZClick / CheckCRB_FZClick: ticked on a visit without a card, the doctor is
    // asked "是否填写传染病报告" and Yes opens the card window.
    void CheckCrbClick(QCheckBox* box);
    // While the diagnoses are edited a visit with a card has 修改, one without 传染病 and
    // 增加; nothing while they are not edited.
    void SetCRBComponentReadOnly(bool readOnly);
    // How the card window is shown (the program's ShowReportCard; tests their own).
    void SetCardShower(InfectiousCard::CardShower shower);

    // ---- the diagnosis grids' popup PCyzd -------------------------------------------------
    // MitemZDDYZJClick: the hospital's preparations for the visit's diagnoses (a window of
    // the registration work, handed in by the encounter window).
    std::function<void()> OpenPreparations;
    // PCyzdPopup: the two common-dictionary items enabled and ticked by the user's scope
    // (both disabled under YS_SFXSGXZD "N").
    void PCyzdPopup();
    // MitemGrcyzdClick / MitemKscyzdClick.
    void MitemCyzdClick(QAction* item);

    // ---- loading, clearing and resetting -------------------------------------------------
    void LoadVisitRecord(DbId GHID);
    void ClearRecordPage();
    bool ShowVisitRecord(DbId GHID);
    // Target shows Source's content with its formatting.
    static void CopyRichText(const QTextEdit* Source, QTextEdit* Target);

    // ---- the record text ------------------------------------------------------------------
    // Composes the visit's record text into redtBLNR and stores it (its own unit of work;
    // a database error is rolled back and shown). A visit of none does nothing.
    void ComposeRecordText(DbId GHID, bool IncludeNarrative);
    void ShowRecordText(DbId GHID, bool IncludeNarrative);
    void TsBlnrShow();
    void PrintButtonClick(bool incomplete);
    // "病历另存": the record text saved as an .rtf file the doctor names in a save dialog.
    void N1Click();

    // ---- editing --------------------------------------------------------------------------
    void BeginRecordEdit();
    void TsFzShow();
    void DTCD12Click();

    // ---- phrases and templates ------------------------------------------------------------
    // PMenuPopup for the editor the menu opens on.
    void PMenuPopup(QWidget* editor);
    // The window's "模板引用" and "另存模板" on this page: the template menu pops up at the
    // mouse for the section last written in (the page's own entries do the rest).
    void PopupTemplateMenu() override;
    void PMenuItemYyTjzdClick();
    void PMenuItemYydyzdClick();
    void PMenuItemYydxmbClick();
    void PMenuItemYywzmbClick();
    void PMenuItemYyjwblClick();
    void PMenuItemZtblSaveAsClick();
    void PMenuItemBlDxSaveAsClick();

    // ---- the toolbar ----------------------------------------------------------------------
    QTextEdit* CurrentRichEdit() const { return FCurRichEdit; }
    void SelectionChange();
    void ShowRecordCaretPosition();
    void ShowRecordModified(bool modified);
    // The file opened into the current edit (rich text or plain text).
    void LoadRecordTextFile(const QString& FileName);
    QString RecordFileName() const;
    void OpenButtonClick();
    void SpecCharButtonClick();
    // The palette picker, which leaves the characters chosen on the clipboard.
    void RunSpecialCharacters();
    void SelectFontClick();

    // ---- the five record documents ---------------------------------------------------------
    void MitemTZBSClick();
    void MitemYBBLDYClick();
    void MitemMXBZDSClick();
    void MitemZQTYSDYClick();

    // ---- IEncounterPage ---------------------------------------------------------------------
    PageTag Tag() const override { return PageTag::Record; }
    void Attach(IEncounterFrame* frame) override;
    void ApplySettings(const EncounterPageSettings& settings) override;
    void ShowPage() override;
    void ResetPage() override;
    void NewDocument() override;
    void BeginEdit() override;
    void CancelEdit(bool activePage) override;
    void SetReadOnly(bool readOnly) override;
    void ApplyButtonState(int) override {}
    // 删除 on the record page: the visit's record and diagnoses go in one unit of work
    // after the doctor's rights, the TCM-syndrome rule and a question.
    bool DeleteCurrent() override;
    void Quote(bool next) override;
    void Browse(bool next) override;
    int EditFlag() const override;
    std::vector<IVisitSavePart*> SaveParts() override { return {&m_diagnosisPart, &m_recordPart, &m_infectiousPart}; }
    void EditedPageActivated() override;
    void LeaveBrowseSheet() override;
    void WindowActivated() override;
    // F1: the western diagnoses of the first-visit sheet, else of the follow-up sheet,
    // take the focus on their first column.
    bool FunctionKey(int key) override;
    // The TCM grid of the sheet in front on its name, when it is shown and takes input.
    void FocusTcmDiagnoses() override;
    // The history section REdtBs, where the window's address fields hand the focus on.
    QWidget* HistoryEditor() const override;
    RecordEditorTexts RecordEntryTexts() const override;

    DiagnosisSavePart& DiagnosisPart() { return m_diagnosisPart; }
    RecordSavePart& RecordPart() { return m_recordPart; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildHeader(QVBoxLayout* layout);
    void buildToolbar(QVBoxLayout* layout);
    // The first-visit and follow-up sheets of the shared record form, as the page shows
    // them: editable, with their checks, keys and menus, the card and appointment controls.
    void buildSheets();
    void buildBrowse();
    void buildMenus();
    // The record page's rules on its diagnosis grids: infectious rows in red, the category
    // lock, the common-dictionary popup and where Tab leaves each grid.
    void buildDiagnosisGridRules();
    void lockWesternCategory();
    QTextEdit* richEdit(QWidget* parent, const char* name, int minHeight);
    QWidget* appointmentPanel(QWidget* parent, bool firstVisit);

    bool firstVisitActive() const;
    bool followUpActive() const;
    bool browseActive() const;
    void onSubPageChanged(int index);
    // The diagnosis grids on the sub-page in front (first visit: beside the examination;
    // follow-up: in PnlFzzd).
    void placeGrids();
    void setTcmPanels(bool shown);
    void setDateTimeMask(bool toMinute);
    // Another visit is shown from its top: the sheets scrolled back (the same visit shown
    // again keeps where the doctor was).
    void scrollToTopFor(DbId GHID);
    DbId m_scrolledFor;
    void appointmentChanged(bool firstVisit);
    void applyAppointmentDefaults();
    void fillDictionaryCombos();
    void setWriter();
    DbSession* session() const;
    QString caption() const;
    DbId openVisit() const;
    bool editing() const;

    // The steps of LoadVisitRecord: the visit's observation and appointment, and the
    // record's fields on the first-visit or the follow-up sheet.
    void loadRegistration(DbSession& db, DbId GHID);
    void showRecordFields(const struct CaseRecord& record, bool firstVisit);
    void prefillFollowUp(bool fromEdit);
    void applyFirstVisitDefaults();
    void appendTcmPair();

    void collectDraft(RecordDraft& draft);
    RecordTextInput composeInput(bool includeNarrative) const;
    void focusField(RecordField field);
    void recordSaved(const RecordDraft& draft, const QByteArray& composed);

    QTextEdit* sectionEditor(QWidget* w) const;
    int sectionOf(QWidget* editor) const;
    void appendToEditor(QWidget* editor, const QString& text);
    void appendDictionaryText(const char* dialogClass);
    void takeRecordContent(const struct RecordContent& content, bool pastRecord);
    struct RecordContent currentContent() const;
    // The texts the record documents print.
    struct RecordPageTexts pageTexts() const;

    void richTextEnter(QTextEdit* edit);
    // The status panel's 修改 as the section the toolbar works on is.
    void showSectionModified();
    void navigateBrowse(bool next);

    // The page's widgets, by the names of the record form's components (tests and stored
    // layouts find them by these object names).
    struct Ui {
        // The header strip.
        QLineEdit* MEdtJzrq = nullptr;  // visit date and time, digits under the mask
        QLineEdit* MEdtJzsj = nullptr;  // hidden: the visit time "HH:NN:SS"
        QLineEdit* EdtJzksmc = nullptr;
        QLineEdit* EdtJzysmc = nullptr;
        QCheckBox* ChkBoxZRZY = nullptr;     // "择日住院"
        QToolButton* PrintButton = nullptr;  // "打印病历" with PMenuPrint
        QMenu* PMenuPrint = nullptr;
        QAction* MenuItemBfdybl = nullptr;  // "不完全病历打印"
        QAction* N1 = nullptr;              // "病历另存"
        QAction* MitemTZBS = nullptr;       // "体质辨识打印"
        QAction* MitemMXBZDS = nullptr;     // "慢性病诊断书"
        QAction* MitemYBBLDY = nullptr;     // "医保病历打印"
        QAction* MitemZQTYSDY = nullptr;    // "知情同意书打印"

        // The rich-text toolbar PnlBtn, shared with the template editors.
        RichTextToolbar* RichBar = nullptr;
        QStatusBar* StatusBar = nullptr;

        QTabWidget* PgConBl = nullptr;
        QWidget* TsCz = nullptr;
        QWidget* TsFz = nullptr;
        QWidget* TsBlnr = nullptr;
        QScrollArea* ScrollBox2 = nullptr;  // first visit
        QScrollArea* ScrollBox1 = nullptr;  // follow-up

        // First visit.
        QLineEdit* REdtZs = nullptr;
        QLineEdit* edtFBRQ00 = nullptr;
        QTextEdit* REdtBs = nullptr;
        QLineEdit* UEdtWd = nullptr;
        QLineEdit* UEdtXl = nullptr;
        QLineEdit* UEdtHx = nullptr;
        QLineEdit* UEdtSsy = nullptr;
        QLineEdit* UEdtSzy = nullptr;
        QWidget* PnlSxmx = nullptr;
        TExpandComboBox* ECmbSz = nullptr;
        TExpandComboBox* ECmbSt = nullptr;
        TExpandComboBox* EcmbMx = nullptr;
        QTextEdit* REdtTgjc = nullptr;
        QWidget* PnlZd = nullptr;  // where the diagnosis grids sit on the first visit
        QTextEdit* REdtJyjc = nullptr;
        QTextEdit* REdtCl = nullptr;
        QCheckBox* Check_CZ_LGBZ = nullptr;
        QWidget* Pnl_CZ_YYLB = nullptr;
        TExpandComboBox* ExCBox_CZ_YYLB = nullptr;
        QLineEdit* DateEdit_CZ_YYRQ = nullptr;

        // Follow-up.
        QLineEdit* DateEdit1 = nullptr;
        QTextEdit* REdtBqbh = nullptr;
        QCheckBox* ChkTgjc = nullptr;  // "体格检查"
        QCheckBox* ChkBczd = nullptr;  // "补充更正诊断"
        QWidget* PnlFzTgjc = nullptr;
        QLineEdit* UEdtFzWd = nullptr;
        QLineEdit* UEdtFzXl = nullptr;
        QLineEdit* UEdtFzHx = nullptr;
        QLineEdit* UEdtFzSsy = nullptr;
        QLineEdit* UEdtFzSzy = nullptr;
        QWidget* PnlFzSxmx = nullptr;
        TExpandComboBox* ECmbFzSz = nullptr;
        TExpandComboBox* ECmbFzst = nullptr;
        TExpandComboBox* ECmbFzMx = nullptr;
        QTextEdit* REdtFztgjc = nullptr;
        QWidget* PnlFzzd = nullptr;
        QTextEdit* REdtFzcl = nullptr;
        QCheckBox* Check_FZ_LGBZ = nullptr;
        QWidget* Pnl_FZ_YYLB = nullptr;
        TExpandComboBox* ExCBox_FZ_YYLB = nullptr;
        QLineEdit* DateEdit_FZ_YYRQ = nullptr;

        // Browse.
        QTextEdit* redtBLNR = nullptr;

        // The 诊断分类 button beside the first visit's diagnoses (shown by the window's
        // layout, enabled while the diagnoses are edited).
        QPushButton* BtnZDFL = nullptr;
        // The card controls of each sheet (shown by the layout): 传染病, 增加, 修改.
        QCheckBox* CheckCRB_CZ = nullptr;
        QPushButton* BtnAdd_CZ = nullptr;
        QPushButton* BtnUPDATE_CZ = nullptr;
        QCheckBox* CheckCRB_FZ = nullptr;
        QPushButton* BtnAdd_FZ = nullptr;
        QPushButton* BtnUPDATE_FZ = nullptr;

        // The sections' pop-up menu.
        QMenu* PMenu = nullptr;
        QAction* PMenuItemYyTjzd = nullptr;
        QAction* PMenuItemYydyzd = nullptr;
        QAction* PMenuItemYydxmb = nullptr;
        QAction* PMenuItemYywzmb = nullptr;
        QAction* PMenuItemYyjwbl = nullptr;
        QAction* PMenuItemZtblSaveAs = nullptr;
        QAction* PMenuItemBlDxSaveAs = nullptr;
        QAction* DTCD12 = nullptr;
        QAction* N_JYJCBGCX = nullptr;
        QAction* N_JMJKXXW = nullptr;

        // The diagnosis grids' popup.
        QMenu* PCyzd = nullptr;
        QAction* MitemGrcyzd = nullptr;  // "个人常用字典"
        QAction* MitemKscyzd = nullptr;  // "科室常用字典"
        QAction* MitemZDDYZJ = nullptr;  // "诊断对应本院制剂"
    };
    Ui ui;
    DiagnosisLists& m_lists;
    DiagnosisGrids* m_grids = nullptr;
    IEncounterFrame* m_frame = nullptr;
    DiagnosisSavePart m_diagnosisPart;
    InfectiousCard m_card;
    InfectiousSavePart m_infectiousPart;
    RecordSavePart m_recordPart;
    // The version of the visit's record row the page shows: empty when the visit had none;
    // nothing before a visit is loaded. The save writes only over it.
    std::optional<QString> m_recordVersion;
    EncounterPageSettings m_settings;
    QTextEdit* FCurRichEdit = nullptr;
    QWidget* m_menuEditor = nullptr;
    // The visit of the window the page is on (an empty one before the page is attached).
    VisitContext& visit();
    const VisitContext& visit() const;
    VisitContext m_noVisit;
    bool m_dictionariesFilled = false;
    QList<QTextEdit*> m_sections;
    QVBoxLayout* m_firstVisitGridSlot = nullptr;
    QVBoxLayout* m_followUpGridSlot = nullptr;
};
