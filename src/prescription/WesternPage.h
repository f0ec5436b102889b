#pragma once
#include "prescription/PrescriptionLines.h"
#include "prescription/PrescriptionPages.h"
#include "prescription/PrescriptionPrint.h"
#include "prescription/PrescriptionQuote.h"
#include "prescription/PrescriptionSave.h"
#include "prescription/TemplateUse.h"

#include <functional>
#include <memory>

class TDictGrid;
class TInputEditBDE;

// The western/patent sheet tsXYCF with its line entry: a new prescription (增加) or the
// modify of the shown one (修改) makes the grid DBgEhXYCF editable; typing in the drug
// column opens the drug picker IptEdtXyyp (the drugs of the chosen pharmacy within the
// doctor's levels), in the usage and frequency columns their pickers; the dose and the
// duration are typed; each change works out the line's total (SF_YS_LYLJS0), executions
// and the prescription's amount; Enter walks the line and starts the next one. The lines
// stay in the page's model until the visit's save writes them (TPrescriptionSavePart).
// Its lines take order templates too, and the lines of the patient's earlier
// prescriptions quoted with 上一方/下一方 while it is written (IQuoteLineTarget).
class TWesternPrescriptionPage : public TPrescriptionPage, public IQuoteLineTarget {
    Q_OBJECT
public:
    // tag PageTag::Narcotic makes it the narcotic sheet tsDMCF: the same lines and editors,
    // its own drug search (the narcotic drugs within the doctor's levels), pharmacies
    // (western and herbal), header (diagnosis, address, herbal dose count) and the
    // seven-day limit of its lines.
    explicit TWesternPrescriptionPage(QWidget* parent = nullptr, int tag = PageTag::Western);
    ~TWesternPrescriptionPage() override;

    // ---- IEncounterPage ----------------------------------------------------------------
    void Attach(IEncounterFrame* frame) override;
    void ShowPage() override;
    void ResetPage() override;
    void Browse(bool next) override;
    // 上一方/下一方 while the prescription is written: the lines of the patient's previous
    // or next prescription of the page's kind join it as quoted lines.
    void Quote(bool next) override;
    void DeleteCurrent() override;
    void NewDocument() override;
    void BeginEdit() override;
    void CancelEdit(bool activePage) override;
    void SetReadOnly(bool readOnly) override;
    std::vector<IVisitSavePart*> SaveParts() override { return {m_part.get(), ReviewPart(), m_printPart.get()}; }
    void WindowActivated() override;
    void ScopeChanged() override;

    // The window's order gate (CheckNewOrderAllowed with origin "0" or "1"); it ends the
    // caller with SilentAbort when it refuses.
    std::function<void(const QString& origin)> OrderGate;
    // The window's save command (保存), run by the injection card's save.
    std::function<void()> SaveCommand;
    // actZSZExecute (F4, btnZSZ "注射证(F4)"): the injection card of the western prescription.
    void actZSZExecute();
    // F4, handed on by the encounter window from anywhere in it: the injection card.
    bool FunctionKey(int key) override;
    class QPushButton* btnZSZ = nullptr;

    // The kind combo put on an item by the window (no gate, the pharmacy list follows).
    void SetKindItem(int item);
    int KindItem() const;

    TPrescriptionLinesModel& Lines() { return m_lines; }
    TPrescriptionDraft& Draft() { return *m_draft; }

    TDictGrid* DBgEhXYCF = nullptr;
    TInputEditBDE* IptEdtXyyp = nullptr;  // drug
    TInputEditBDE* IptEdtXyyf = nullptr;  // usage
    TInputEditBDE* IptEdtXypc = nullptr;  // frequency
    TInputEditBDE* IptEdtXYCQLY = nullptr;  // over-limit reason
    TInputEditBDE* IptEdtXyps = nullptr;    // skin test (IptEdtDMPS on the narcotic sheet)
    TInputEditBDE* IptEdtXyyfsm = nullptr;  // usage note (IptEdtDMYFSM)

    // CmbXYLYFChange / CmbDMLYFChange: a pharmacy chosen while the prescription is written.
    // The western sheet asks "还有药品未保存，真的要改变药房吗？" when it holds drugs, the
    // narcotic sheet "真的要改变药房吗？" always; No puts the last pharmacy back. Yes keeps
    // the new one: its drugs and prices are offered from then on, and the drugs already
    // written take its prices (those it does not keep leave the prescription, named), so
    // a prescription never goes to one pharmacy with another's prices. False when refused.
    bool PharmacyChanged(bool fromKindChange = false);

    // TfrmYS_CFLR.CalcDrugLineTotal("0") for a row: its total from SF_YS_LYLJS0.
    void CalcDrugLineTotal(int row);

    // ---- ITemplateLineTarget: the lines of an order template join the prescription -----
    int AppendLine() override;
    void SetValue(int row, const QString& field, const QVariant& value) override;
    QString Text(int row, const QString& field) const override;
    void CalcDrugLineTotal(int row, const QString& kind) override;
    void SetHerbalDoses(const QString&) override {}
    QString HerbalDoses() const override { return {}; }
    void FocusGrid() override;
    void RemoveBlankLines() override;
    int LineCount() const override { return m_lines.rowCount(); }
    // The grid's current line (the first without one) keeps the number it was saved under.
    QString CurrentLineNumber() const override;

    // ---- IQuoteLineTarget ----------------------------------------------------------------
    int CurrentLine() const override;
    void DeleteLine(int row) override;
    void ShowQuoteSource(const QString& entryTime, const QString& doctorName) override;
    void ShowQuotedState(const QString& number) override;
    void SetDoseCount(const QString& count) override;
    // Esc (state "1", the quoted lines) and F8 (state "2", a template's lines; not on the
    // narcotic sheet) while the prescription is written: those lines leave it.
    void RemoveLinesOf(const QString& state);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool editing() const;
    bool narcotic() const { return Tag() == PageTag::Narcotic; }
    // The narcotic sheet's pharmacies (western and herbal) and the drug class of the chosen one.
    void fillNarcoticPharmacies();
    QString narcoticPharmacyClass() const;
    // The grid shows the lines of the prescription the rules loaded.
    void loadShownLines();
    TInputEditBDE* makePicker(const char* name, const QString& table, const QStringList& fields,
                              const QStringList& search, const QString& filter);
    void setDrugPickerFilter();
    void openPicker(TInputEditBDE* picker, int row, int column, const QString& text);
    void pickerChosen(TInputEditBDE* picker);
    // The steps of a chosen drug before its line takes it; false when the drug was refused
    // (the picker then stays open for another or is closed, as the step says).
    bool drugChosen(TInputEditBDE* picker, int row, const QVariantMap& drug);
    void usageChosen(int row, const QVariantMap& usage, bool chosen);
    void noteChosen(int row, const QVariantMap& note, bool chosen);
    // The drugs written so far priced from the pharmacy now chosen.
    void repriceLines();
    // The narcotic sheet's pharmacy: its drug class (2 herbal) and the 持续用药 columns.
    void narcoticPharmacyFollows();
    bool herbalNarcotic() const;
    // QueryCfmxAfterScroll: the return reason of the current line in the status bar.
    void showReturnReason(int row);
    void closePicker(TInputEditBDE* picker);
    bool gridKey(class QKeyEvent* e);
    // The narcotic header's keys: Enter or the right arrow leave the diagnosis for the
    // address ("病症不能为空！" while it is empty), Enter leaves the address for the grid,
    // the left arrow goes back (to the pharmacy from the diagnosis).
    bool narcoticHeaderKey(class QLineEdit* edit, QEvent* e);
    void enterNext();
    void completeLine();
    // TfrmYS_CFLR.CheckLineOnEntry (unless done) and CheckPrescriptionLine for a finished line.
    bool lineMayBeCompleted(int row, int selectedColumn, bool entryChecksDone);
    void selectEntryColumn(int row);
    void fieldTyped(int row, const QString& field);
    void syncGroup(int row, bool recompute);
    void joinGroup(int row);
    void showAmount(bool afterChange);
    void kindActivated(int item);
    void collectHeader();
    void startEntry(int flag, int mode);

    TPrescriptionLinesModel m_lines;
    std::unique_ptr<TPrescriptionDraft> m_draft;
    std::unique_ptr<TPrescriptionSavePart> m_part;
    std::unique_ptr<TPrescriptionPrintOnSavePart> m_printPart;
    TInputEditBDE* m_openPicker = nullptr;
    int m_pickRow = -1;
    bool m_reacting = false;
    bool m_skinTestPending = false;  // FSkinTestPending
    int m_lastKind = 0;
    int m_lastPharmacy = -1;         // FLastWesternPharmacy / FLastNarcoticPharmacy
    QString m_narcoticClass = QStringLiteral("0");
};
