#pragma once
#include "prescription/PrescriptionLines.h"
#include "prescription/PrescriptionPages.h"
#include "prescription/PrescriptionSave.h"

#include <memory>

class TDictGrid;
class TInputEditBDE;

// The herbal sheet tsCYCF with its entry: 增加 or 修改 makes the header (doses, decocted
// doses, times and doses per day, urgent decoction, decoction amounts) and the herb grid
// DBgEhCYCF writable; typing in the drug column opens the herb picker IptEdtZyyp (the herbs
// the chosen pharmacy keeps); Enter walks drug, dose, detail usage and instruction and
// starts the next herb; a herb already on the prescription is refused at once. The lines
// and header are written by the visit's save (THerbalSavePart, with the header checks).
class THerbalPrescriptionPage : public TPrescriptionPage {
    Q_OBJECT
public:
    explicit THerbalPrescriptionPage(QWidget* parent = nullptr);
    ~THerbalPrescriptionPage() override;

    void Attach(IEncounterFrame* frame) override;
    void ShowPage() override;
    void ResetPage() override;
    void Browse(bool next) override;
    void DeleteCurrent() override;
    void NewDocument() override;
    void BeginEdit() override;
    void CancelEdit(bool activePage) override;
    void SetReadOnly(bool readOnly) override;
    std::vector<IVisitSavePart*> SaveParts() override { return {m_part.get()}; }

    TPrescriptionLinesModel& Lines() { return m_lines; }
    TDictGrid* DBgEhCYCF = nullptr;
    TInputEditBDE* IptEdtZyyp = nullptr;  // herb picker

    // EditDJTSExit: the decocted doses checked as the doctor leaves them; false when the
    // focus goes back.
    bool EditDJTSExit();
    // The chosen pharmacy's effect on the decocted doses and the usage.
    void PharmacyChanged();
    // Every line's total from the doses (CalcDrugLineTotal "2"), and the amount.
    void RecomputeTotals();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool editing() const;
    void loadShownLines();
    void fillHerbalPharmacies();
    void setPickerFilter();
    void setUsage(const QString& name, const QString& id);
    void openPicker(int row, const QString& text);
    void closePicker();
    void pickerChosen();
    bool gridKey(class QKeyEvent* e);
    void enterNext();
    void appendLine();
    void renumber();
    void calcLine(int row);
    void showAmount();
    void collectHeader();
    void startEntry(int flag, int mode);

    TPrescriptionLinesModel m_lines;
    std::unique_ptr<TPrescriptionDraft> m_draft;
    std::unique_ptr<TPrescriptionSavePart> m_part;
    QString m_usageId;
    int m_pickRow = -1;
    bool m_reacting = false;
};
