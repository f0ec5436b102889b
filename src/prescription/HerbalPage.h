#pragma once
#include "prescription/PrescriptionLines.h"
#include "prescription/PrescriptionPages.h"
#include "prescription/PrescriptionPrint.h"
#include "prescription/PrescriptionQuote.h"
#include "prescription/PrescriptionSave.h"
#include "prescription/TemplateUse.h"

#include <memory>

class TDictGrid;
class TInputEditBDE;

// The herbal sheet tsCYCF with its entry: 增加 or 修改 makes the header (doses, decocted
// doses, times and doses per day, urgent decoction, decoction amounts) and the herb grid
// DBgEhCYCF writable; typing in the drug column opens the herb picker IptEdtZyyp (the herbs
// the chosen pharmacy keeps); Enter walks drug, dose, detail usage and instruction and
// starts the next herb; a herb already on the prescription is refused at once. The lines
// and header are written by the visit's save (THerbalSavePart, with the header checks).
// Its herbs take order templates too, and the herbs of the patient's earlier herbal
// prescriptions quoted with 上一方/下一方 while it is written (IQuoteLineTarget).
class THerbalPrescriptionPage : public TPrescriptionPage, public IQuoteLineTarget {
    Q_OBJECT
public:
    explicit THerbalPrescriptionPage(QWidget* parent = nullptr);
    ~THerbalPrescriptionPage() override;

    void Attach(IEncounterFrame* frame) override;
    void ShowPage() override;
    void ResetPage() override;
    void Browse(bool next) override;
    void Quote(bool next) override;
    // The prescription as the save and the checks see it (the dialogs it asks through).
    TPrescriptionDraft& Draft() { return *m_draft; }
    void DeleteCurrent() override;
    void NewDocument() override;
    void BeginEdit() override;
    void CancelEdit(bool activePage) override;
    void SetReadOnly(bool readOnly) override;
    std::vector<IVisitSavePart*> SaveParts() override { return {m_part.get(), ReviewPart(), m_printPart.get()}; }

    TPrescriptionLinesModel& Lines() { return m_lines; }
    TDictGrid* DBgEhCYCF = nullptr;
    TInputEditBDE* IptEdtZyyp = nullptr;      // herb picker
    TInputEditBDE* IptEdtXmyf = nullptr;      // detail usage of a herb (vw_BM_YPXMYF)
    TInputEditBDE* IptEdtZYMXyfsm = nullptr;  // the herb's instruction (BM_YPYFSM)
    TInputEditBDE* IptEdtZYCQLY = nullptr;    // over-limit reason
    void ApplySettings(const TEncounterPageSettings& settings) override;
    void WindowActivated() override;
    void ScopeChanged() override;

    // EditDJTSExit: the decocted doses checked as the doctor leaves them; false when the
    // focus goes back.
    bool EditDJTSExit();
    // CmbCYLYFChange: "真的要改变药房吗？" while the prescription is written (No puts the
    // last pharmacy back); the herbs and their prices follow the pharmacy, and its effect
    // on the decocted doses and the usage. False when refused.
    bool PharmacyChanged();
    // Every line's total from the doses (CalcDrugLineTotal "2"), and the amount.
    void RecomputeTotals();

    // ---- ITemplateLineTarget: the herbs of an order template join the prescription -----
    int AppendLine() override;
    void SetValue(int row, const QString& field, const QVariant& value) override;
    QString Text(int row, const QString& field) const override;
    void CalcDrugLineTotal(int row, const QString& kind) override;
    void SetHerbalDoses(const QString& doses) override;
    QString HerbalDoses() const override;
    void FocusGrid() override;
    // The blank herb at the end (the one entry leaves for the next herb).
    void RemoveBlankLines() override;
    int LineCount() const override { return m_lines.rowCount(); }
    QString CurrentLineNumber() const override;

    // ---- IQuoteLineTarget ----------------------------------------------------------------
    int CurrentLine() const override;
    void DeleteLine(int row) override;
    void ShowQuoteSource(const QString& entryTime, const QString& doctorName) override;
    void ShowQuotedState(const QString& number) override;
    // Esc (state "1", quoted herbs) and F8 (state "2", a template's herbs) while written.
    void RemoveLinesOf(const QString& state);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool editing() const;
    void loadShownLines();
    void fillHerbalPharmacies();
    void setPickerFilter();
    void setUsage(const QString& name, const QString& id);
    void openPicker(TInputEditBDE* picker, int row, int column, const QString& text);
    void closePicker(TInputEditBDE* picker = nullptr);
    void pickerChosen(TInputEditBDE* picker);
    void herbChosen(int row, const QVariantMap& herb);
    // The decocted doses as the pharmacy allows them (and the usage, for a new choice).
    void pharmacyEffect(bool usage);
    bool gridKey(class QKeyEvent* e);
    // TfrmYS_CFLR.CheckLineOnEntry for the line and, for the whole prescription,
    // CheckHerbalPrescriptionLines: the herb may be left for the next one.
    bool herbsPassTheirChecks(int row, bool wholePrescription);
    void enterNext();
    void appendLine();
    void renumber();
    void calcLine(int row);
    void showAmount(bool afterChange = false);
    void collectHeader();
    void startEntry(int flag, int mode);

    TPrescriptionLinesModel m_lines;
    std::unique_ptr<TPrescriptionDraft> m_draft;
    std::unique_ptr<TPrescriptionSavePart> m_part;
    std::unique_ptr<TPrescriptionPrintOnSavePart> m_printPart;
    QString m_usageName, m_usageId;
    int m_pickRow = -1;
    TInputEditBDE* m_openPicker = nullptr;
    int m_lastPharmacy = -1;  // FLastHerbalPharmacy
    bool m_reacting = false;
};
