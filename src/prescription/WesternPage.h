#pragma once
#include "common/PageTag.h"
#include "prescription/PrescriptionEntryPage.h"

#include <functional>
#include <memory>

class QLineEdit;
class QPushButton;
class DictGrid;
class TInputEditBDE;

// The western/patent sheet tsXYCF with its line entry: a new prescription (增加) or the
// modify of the shown one (修改) makes the grid DBgEhXYCF editable; typing in the drug
// column opens the drug picker IptEdtXyyp (the drugs of the chosen pharmacy within the
// doctor's levels), in the usage and frequency columns their pickers; the dose and the
// duration are typed; each change works out the line's total (SF_YS_LYLJS0), executions
// and the prescription's amount; Enter walks the line and starts the next one. The lines
// stay in the page's model until the visit's save writes them (PrescriptionSavePart).
// Its lines take order templates too, and the lines of the patient's earlier
// prescriptions quoted with 上一方/下一方 while it is written (IQuoteLineTarget).
class WesternPrescriptionPage : public PrescriptionEntryPage {
    Q_OBJECT
public:
    // tag PageTag::Narcotic makes it the narcotic sheet tsDMCF: the same lines and editors,
    // its own drug search (the narcotic drugs within the doctor's levels), pharmacies
    // (western and herbal), header (diagnosis, address, herbal dose count) and the
    // seven-day limit of its lines.
    explicit WesternPrescriptionPage(QWidget* parent = nullptr, PageTag tag = PageTag::Western);
    ~WesternPrescriptionPage() override;

    // ---- IEncounterPage ----------------------------------------------------------------
    void Attach(IEncounterFrame* frame) override;
    void NewDocument() override;
    void BeginEdit() override;
    void SetReadOnly(bool readOnly) override;

    // The window's order gate (CheckNewOrderAllowed with origin "0" or "1"); it ends the
    // caller with SilentAbort when it refuses.
    std::function<void(const QString& origin)> OrderGate;
    // The window's save command (保存), run by the injection card's save.
    std::function<void()> SaveCommand;
    // actZSZExecute (F4, btnZSZ "注射证(F4)"): the injection card of the western prescription.
    void actZSZExecute();
    // F4, handed on by the encounter window from anywhere in it: the injection card.
    bool FunctionKey(int key) override;

    // The kind combo put on an item by the window (no gate, the pharmacy list follows).
    void SetKindItem(int item) override;

    // CmbXYLYFChange / CmbDMLYFChange: a pharmacy chosen while the prescription is written.
    // The western sheet asks "还有药品未保存，真的要改变药房吗？" when it holds drugs, the
    // narcotic sheet "真的要改变药房吗？" always; No puts the last pharmacy back. Yes keeps
    // the new one: its drugs and prices are offered from then on, and the drugs already
    // written take its prices (those it does not keep leave the prescription, named), so
    // a prescription never goes to one pharmacy with another's prices. False when refused.
    bool PharmacyChanged(bool fromKindChange = false);

    // TfrmYS_CFLR.CalcDrugLineTotal("0") for a row: its total from SF_YS_LYLJS0.
    void CalcDrugLineTotal(int row);
    using PrescriptionEntryPage::CalcDrugLineTotal;

    // ---- ITemplateLineTarget / IQuoteLineTarget --------------------------------------------
    void FocusGrid() override;
    void RemoveBlankLines() override;
    void SetDoseCount(const QString& count) override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

    // ---- what the western sheet states -------------------------------------------------------
    void collectHeader() override;
    void prepareDraft(PrescriptionDraft& draft) override;
    void calcLine(int row) override { CalcDrugLineTotal(row); }
    int appendBlankLine() override;
    void shownLinesLoaded() override;
    bool sheetKey(QKeyEvent* e) override;
    void enterNext() override;
    bool downKey(int row, int column) override;
    bool typedKey(QKeyEvent* e, int row, int column) override;
    void pickerChosen(TInputEditBDE* picker) override;
    int pickerColumn(TInputEditBDE* picker) const override;
    void drugPickerInputs(DrugPickerInputs& in) const override;
    void fillQuoteContext(PrescriptionQuoteContext& c) override;
    void linesQuoted() override;
    int entryColumn() const override;
    void entryStarting() override;
    void linesRemoved() override;

private:
    bool narcotic() const { return Tag() == PageTag::Narcotic; }
    void buildPickers();
    void connectHeader();
    // The narcotic sheet's pharmacies (western and herbal) and the drug class of the chosen one.
    void fillNarcoticPharmacies();
    QString narcoticPharmacyClass() const;
    TInputEditBDE* makePicker(const char* name, const QString& table, const QStringList& fields,
                              const QStringList& search, const QString& filter);
    // The steps of a chosen drug before its line takes it; false when the drug was refused
    // (the picker then stays open for another or is closed, as the step says).
    bool drugChosen(TInputEditBDE* picker, int row, const QVariantMap& drug);
    void usageChosen(int row, const QVariantMap& usage, bool chosen);
    void frequencyChosen(int row, const QVariantMap& frequency);
    void noteChosen(int row, const QVariantMap& note, bool chosen);
    // The narcotic sheet's pharmacy: its drug class (2 herbal) and the 持续用药 columns.
    void narcoticPharmacyFollows();
    bool herbalNarcotic() const;
    // QueryCfmxAfterScroll: the return reason of the current line in the status bar.
    void showReturnReason(int row);
    // The narcotic header's keys: Enter or the right arrow leave the diagnosis for the
    // address ("病症不能为空！" while it is empty), Enter leaves the address for the grid,
    // the left arrow goes back (to the pharmacy from the diagnosis).
    bool narcoticHeaderKey(QLineEdit* edit, QEvent* e);
    void completeLine();
    // TfrmYS_CFLR.CheckLineOnEntry (unless done) and CheckPrescriptionLine for a finished line.
    bool lineMayBeCompleted(int row, int selectedColumn, bool entryChecksDone);
    void selectEntryColumn(int row);
    void fieldTyped(int row, const QString& field);
    void syncGroup(int row, bool recompute);
    void joinGroup(int row);
    void kindActivated(int item);
    // The kind's pharmacies after the gate let it change; false when the pharmacy's
    // question was answered No (the kind went back).
    bool kindPharmacyFollows(int item);
    QString narcoticDiagnosisId() const;

    // The sheet's own widgets by their names (tests find them by these object names; the
    // narcotic sheet names its grid DBgEhDMCF and its pickers IptEdtDMYP, IptEdtDMYF …).
    QPushButton* btnZSZ = nullptr;
    DictGrid* DBgEhXYCF = nullptr;
    TInputEditBDE* IptEdtXyyp = nullptr;    // drug
    TInputEditBDE* IptEdtXyyf = nullptr;    // usage
    TInputEditBDE* IptEdtXypc = nullptr;    // frequency
    TInputEditBDE* IptEdtXYCQLY = nullptr;  // over-limit reason
    TInputEditBDE* IptEdtXyps = nullptr;    // skin test (IptEdtDMPS on the narcotic sheet)
    TInputEditBDE* IptEdtXyyfsm = nullptr;  // usage note (IptEdtDMYFSM)

    bool m_skinTestPending = false;  // FSkinTestPending
    int m_lastKind = 0;
    QString m_narcoticClass = QStringLiteral("0");
};
