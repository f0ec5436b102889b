#pragma once
#include "common/PageTag.h"
#include "common/DiseaseKindChoice.h"
#include "common/EncounterPage.h"
#include "prescription/PrescriptionPageRules.h"
#include "prescription/PrescriptionSheet.h"

#include <QWidget>
#include <memory>

class QAbstractItemView;
class TInputEditBDE;
struct TQueryOption;
class Money;
class ReviewPageTools;
struct PrescriptionDraft;

// The search of the herbal sheet's whole-dose instruction (整剂嘱咐, InputEditBDE_ZYZJZF):
// the usage notes offered for it, searched by their pinyin initials (a code of digits
// finds its note too).
TQueryOption WholeDoseInstructionQuery();

// One prescription sheet of the encounter window: western and patent (tag 1, tsXYCF),
// herbal (tag 2, tsCYCF) or narcotic and psychotropic (tag 3, tsDMCF). The sheet is the
// page: the window puts it into its page control and it lives as long as the window.
// It shows the prescription PrescriptionPageRules loaded, its header edits and its lines;
// the rules decide, the sheet only draws. Starting, writing and saving a prescription
// come with the line entry; until then the sheet shows and navigates stored
// prescriptions and deletes them.
class PrescriptionPage : public QWidget, public IEncounterPage, public IPrescriptionSheet {
    Q_OBJECT
public:
    explicit PrescriptionPage(PageTag tag, QWidget* parent = nullptr);
    ~PrescriptionPage() override;

    PrescriptionPageRules* Rules() const { return m_rules.get(); }

    // ---- IEncounterPage ----------------------------------------------------------------
    PageTag Tag() const override { return m_tag; }
    void Attach(IEncounterFrame* frame) override;
    void ApplySettings(const EncounterPageSettings& settings) override;
    void ShowPage() override;
    void ResetPage() override;
    void NewDocument() override {}
    void BeginEdit() override {}
    void CancelEdit(bool activePage) override;
    void SetReadOnly(bool readOnly) override;
    void ApplyButtonState(int mode) override;
    bool DeleteCurrent() override;
    void Quote(bool) override {}
    void Browse(bool next) override;
    int EditFlag() const override;
    void EditedPageActivated() override {}
    void WindowActivated() override {}
    void ShowChargedState(const QString& text) override;

    // "打印(&P)": the page's prescription printed (PrescriptionPrintButtonClick).
    void PrintClick();
    // The prescription number of the grid's current line; empty without lines.
    virtual QString CurrentLineNumber() const;

    // The grid's pop-up menu PCyzd: its items made visible for the moment it opens.
    void PCyzdPopup();
    // "病人体重登记": the patient weight window of the visit's patient, modally.
    void MitemBRTZClick();
    // "过敏及病生理处理": the allergies and physiological states of the open visit.
    void MitemGMJBSLClick();
    // The drug reviews of a page with line entry (null on a sheet that only shows).
    ReviewPageTools* ReviewTools() const { return m_review.get(); }
    // Its part of the visit's save (null without reviews).
    IVisitSavePart* ReviewPart() const;
    // A drug was chosen for the row: the review services' hints.
    void ReviewDrugChosen(int row);

    // The code of the special disease chosen on the sheet; empty while its combo is hidden.
    QString SpecialDiseaseCodeOfPage() const;
    // TfrmYS_CFLR.GetUsageInstruction: the herbal whole-dose instruction shown as the note
    // picked (an empty id shows none chosen).
    void ShowWholeDoseInstruction(const QString& name, const QString& id);
    // The id of the instruction picked (ZJZFID); empty when the picker shows no note chosen.
    QString WholeDoseInstructionId() const;

    // ---- IPrescriptionSheet: what the encounter window asks of the sheet -----------------
    void FocusPharmacy() override;
    // A sheet that only shows has no lines of its own to take out.
    void RemoveLinesOf(const QString&) override {}
    void ShowPrescriptionState(const QString& number, const QString& mode) override;
    // The western sheet's kind item; 0 on the other sheets.
    int KindItem() const override;
    // Only the western sheet has the kind combo.
    void SetKindItem(int) override {}
    QString PharmacyCode() const override;
    QString PharmacyName() const override;
    bool HasDoseCount() const override;
    QString DoseCountText() const override;
    bool ShowsStoredLines() const override;

protected:
    // The sheet's widgets (PrescriptionPageUi.h), by the names of its components: the sheet
    // and the sheets built on it reach them; everything else asks the sheet or finds a
    // widget by its object name.
    struct Ui;
    Ui& ui() const { return *m_ui; }

    IEncounterFrame* Frame() const { return m_frame; }
    const EncounterPageSettings& Settings() const { return m_settings; }
    // The western/patent pharmacy list of the kind (0 western, 1 patent): the pharmacies
    // serving the login department, less the excluded ones, defaults first.
    void fillPharmacies(int kindIndex);
    // The header edits from what the rules loaded.
    void render();
    // A new prescription's special disease: the combo's first entry, then, for a patient
    // the window asks (the switch letters of WsParams.YS_SFTCXZTSBZCT that apply to the
    // sheet), the disease chosen in the special-disease window the add command opened.
    void newSpecialDisease(const SpecialDiseaseAsks& switches);
    // TfrmYS_CFLR.RestorePrescriptionSpecialDisease: the modified prescription's special
    // disease in the shown combo while it shows none.
    void restorePrescriptionSpecialDisease();
    // The amount warning "你所开的金额已达到或超过'…'元！" once in the life of the window
    // (every sheet alike), or each time (always) as the herbal doses' change gives it.
    void warnAmount(const Money& total, bool always);
    // A picker placed over a cell of the sheet's line grid (the cell's width + 3), shown
    // with the start text, focused, the typed character opening its hint list.
    void placePicker(TInputEditBDE* picker, QAbstractItemView* lineGrid, const QModelIndex& cell, const QString& text);
    // A key in the pharmacy combo: Enter or Right says "领药房不能为空！" while it is empty,
    // else moves on to next; true when the key was taken.
    bool pharmacyKey(QEvent* e, QWidget* next);
    // The scope of the sheet's drug picker ("0" all, "1" department, "2" own): the common-
    // dictionary menu changes it; a sheet sets its picker's filter again (SetDrugPickerFilter).
    virtual void ScopeChanged() {}
    QChar DrugScope() const;
    // The line grid of a page with line entry: it opens PCyzd with the review items, its
    // double click gives the review's line detail; the draft's save gets the review part.
    void AttachReview(QAbstractItemView* lineGrid, PrescriptionDraft& draft);

private:
    void buildHeader();
    // The header lines of the herbal and narcotic sheets, the old-state panel.
    QWidget* buildHerbalHeader();
    QWidget* buildNarcoticHeader();
    QWidget* buildOldStatePanel(const char* panel, const char* label, const char* oldState);
    void buildGrid();
    void commonDictionaryClicked(QAction* item);
    void setColumnHidden(const char* field, bool hidden);

    PageTag m_tag;
    std::unique_ptr<Ui> m_ui;
    IEncounterFrame* m_frame = nullptr;
    std::unique_ptr<PrescriptionPageRules> m_rules;
    QStringList m_fields;  // the grid's fields in column order
    EncounterPageSettings m_settings;
    bool m_readOnly = true;   // as SetReadOnly last made the sheet
    int m_pharmacyKind = -1;  // the kind the western pharmacy list holds
    std::unique_ptr<ReviewPageTools> m_review;
};
