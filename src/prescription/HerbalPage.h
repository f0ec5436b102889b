#pragma once
#include "prescription/PrescriptionEntryPage.h"

#include <memory>

class DictGrid;
class TInputEditBDE;

// The herbal sheet tsCYCF with its entry: 增加 or 修改 makes the header (doses, decocted
// doses, times and doses per day, urgent decoction, decoction amounts) and the herb grid
// DBgEhCYCF writable; typing in the drug column opens the herb picker IptEdtZyyp (the herbs
// the chosen pharmacy keeps); Enter walks drug, dose, detail usage and instruction and
// starts the next herb; a herb already on the prescription is refused at once. The lines
// and header are written by the visit's save (HerbalSavePart, with the header checks).
// Its herbs take order templates too, and the herbs of the patient's earlier herbal
// prescriptions quoted with 上一方/下一方 while it is written (IQuoteLineTarget).
class HerbalPrescriptionPage : public PrescriptionEntryPage {
    Q_OBJECT
public:
    explicit HerbalPrescriptionPage(QWidget* parent = nullptr);
    ~HerbalPrescriptionPage() override;

    void Attach(IEncounterFrame* frame) override;
    void ShowPage() override;
    void NewDocument() override;
    void BeginEdit() override;
    void SetReadOnly(bool readOnly) override;

    void ApplySettings(const EncounterPageSettings& settings) override;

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
    void SetHerbalDoses(const QString& doses) override;
    QString HerbalDoses() const override;
    void FocusGrid() override;
    // The blank herb at the end (the one entry leaves for the next herb).
    void RemoveBlankLines() override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

    // ---- what the herbal sheet states ----------------------------------------------------------
    void collectHeader() override;
    void prepareDraft(PrescriptionDraft& draft) override;
    std::unique_ptr<PrescriptionSavePart> makeSavePart(PrescriptionDraft& draft) override;
    void calcLine(int row) override;
    int appendBlankLine() override;
    void renumber() override;
    void shownLinesLoaded() override;
    void enterNext() override;
    bool downKey(int row, int column) override;
    bool typedKey(QKeyEvent* e, int row, int column) override;
    void pickerChosen(TInputEditBDE* picker) override;
    int pickerColumn(TInputEditBDE* picker) const override;
    void drugPickerInputs(DrugPickerInputs& in) const override;
    void fillQuoteContext(PrescriptionQuoteContext& c) override;
    void linesQuoted() override;
    int entryColumn() const override;
    void linesRemoved() override;

private:
    void buildPickers();
    void connectHeader();
    void fieldTyped(int row, const QString& field);
    void fillHerbalPharmacies();
    void setUsage(const QString& name, const QString& id);
    void herbChosen(int row, const QVariantMap& herb);
    // The decocted doses as the pharmacy allows them (and the usage, for a new choice).
    void pharmacyEffect(bool usage);
    // TfrmYS_CFLR.CheckLineOnEntry for the line and, for the whole prescription,
    // CheckHerbalPrescriptionLines: the herb may be left for the next one.
    bool herbsPassTheirChecks(int row, bool wholePrescription);

    // The sheet's own widgets by their names (tests find them by these object names).
    DictGrid* DBgEhCYCF = nullptr;
    TInputEditBDE* IptEdtZyyp = nullptr;      // herb picker
    TInputEditBDE* IptEdtXmyf = nullptr;      // detail usage of a herb (vw_BM_YPXMYF)
    TInputEditBDE* IptEdtZYMXyfsm = nullptr;  // the herb's instruction (BM_YPYFSM)
    TInputEditBDE* IptEdtZYCQLY = nullptr;    // over-limit reason

    QString m_usageName, m_usageId;
};
