#pragma once
#include "common/PageTag.h"
#include "prescription/PrescriptionLines.h"
#include "prescription/PrescriptionPages.h"
#include "prescription/PrescriptionPrint.h"
#include "prescription/PrescriptionQuote.h"
#include "prescription/PrescriptionSave.h"
#include "prescription/TemplateUse.h"

#include <QVariantMap>
#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class QKeyEvent;
class DictGrid;
class TInputEditBDE;
class PrescriptionChecks;
struct DrugPickerInputs;

// The hint columns of a picker over a table: four entries per column (field, caption,
// width, "是" shown / "否" carried unseen); a column without a caption is carried unseen.
QStringList PrescriptionHintFields(std::initializer_list<std::array<const char*, 3>> columns);

// A prescription sheet with line entry, the base of the western (and narcotic) and the
// herbal sheets: 增加 or 修改 makes its line grid editable, typed keys open the pickers over
// the grid's cells, each change works out the line's total and the prescription's amount,
// and the lines stay in the page's model until the visit's save writes them. The lines
// also take order templates and the quoted lines of the patient's other prescriptions.
//
// What is the same on every sheet lives here: the line grid and its pickers, starting and
// cancelling the entry, the quote, deleting lines, the pharmacy's prices, the amount, the
// draft the checks and the save see. What varies, each sheet states:
//   - its columns and pickers (built in its constructor through buildLineGrid/addPicker),
//     the column a picker belongs to (pickerColumn) and what a chosen row fills in
//     (pickerChosen);
//   - its keys in the grid (enterNext, downKey, typedKey) and the checks a finished line
//     passes (through runChecks);
//   - its dose rule: how a line's total is worked out (calcLine, through lineTotal);
//   - its header: what goes into the draft (collectHeader), what the draft checks besides
//     the lines (prepareDraft), its part of the save (makeSavePart), the drug picker's
//     classes and scope (drugPickerInputs), and the herbal doses and instruction
//     (SetHerbalDoses/HerbalDoses).
class PrescriptionEntryPage : public PrescriptionPage, public IQuoteLineTarget {
    Q_OBJECT
public:
    // What the sheets differ in beyond their hooks.
    struct Sheet {
        // The column the lines' review light shows in, and whether every line shows it.
        QString reviewLightColumn;
        bool reviewLightOnEveryLine = false;
        // A picker that loses the focus (not to its hint list) closes.
        bool pickersCloseOnFocusOut = false;
        // Tab and Shift+Tab walk the grid's cells, line by line.
        bool tabWalksCells = false;
        // F8 takes a template's lines out again (state "2").
        bool templateLinesRemovable = true;
    };
    ~PrescriptionEntryPage() override;

    // ---- IEncounterPage ----------------------------------------------------------------
    void Attach(IEncounterFrame* frame) override;
    void ShowPage() override;
    void ResetPage() override;
    void Browse(bool next) override;
    // 上一方/下一方 while the prescription is written: the lines of the patient's previous
    // or next prescription of the page's kind join it as quoted lines.
    void Quote(bool next) override;
    // While the prescription is written, 删除 takes its current line out (as Ctrl+Delete).
    bool DeleteCurrent() override;
    void CancelEdit(bool activePage) override;
    void SetReadOnly(bool readOnly) override;
    std::vector<IVisitSavePart*> SaveParts() override { return {m_part.get(), ReviewPart(), m_printPart.get()}; }
    void WindowActivated() override;
    void ScopeChanged() override;

    PrescriptionLinesModel& Lines() { return m_lines; }
    // The prescription as the save and the checks see it (the dialogs it asks through).
    PrescriptionDraft& Draft() { return *m_draft; }

    // ---- ITemplateLineTarget: the lines of an order template join the prescription -----
    int AppendLine() override;
    void SetValue(int row, const QString& field, const QVariant& value) override;
    QString Text(int row, const QString& field) const override;
    void CalcDrugLineTotal(int row, const QString& kind) override;
    void SetHerbalDoses(const QString&) override {}
    QString HerbalDoses() const override { return {}; }
    int LineCount() const override { return m_lines.rowCount(); }
    // The grid's current line (the first without one) keeps the number it was saved under.
    QString CurrentLineNumber() const override;

    // ---- IQuoteLineTarget ----------------------------------------------------------------
    int CurrentLine() const override;
    void DeleteLine(int row) override;
    void ShowQuoteSource(const QString& entryTime, const QString& doctorName) override;
    void ShowQuotedState(const QString& number) override;
    // Esc (state "1", the quoted lines) and F8 (state "2", a template's lines) while the
    // prescription is written: those lines leave it.
    void RemoveLinesOf(const QString& state) override;

protected:
    PrescriptionEntryPage(PageTag tag, const Sheet& sheet, QWidget* parent);

    bool eventFilter(QObject* watched, QEvent* e) override;

    // ---- building ------------------------------------------------------------------------
    // The editable line grid over the page's lines, in place of the list of stored lines.
    DictGrid* buildLineGrid(const QString& name);
    // A picker over the grid's cells: closed until a key opens it, Enter takes its row.
    TInputEditBDE* addPicker(TInputEditBDE* picker);
    // The drug picker, whose search follows the pharmacy, insurance and special disease.
    void setDrugPicker(TInputEditBDE* picker) { m_drugPicker = picker; }

    // ---- what each sheet states -----------------------------------------------------------
    // The header as the draft takes it to the checks and the save.
    virtual void collectHeader() = 0;
    // The draft's sheet-own callbacks (the header's checks, the patient's id).
    virtual void prepareDraft(PrescriptionDraft&) {}
    virtual std::unique_ptr<PrescriptionSavePart> makeSavePart(PrescriptionDraft& draft);
    // The line's total worked out from its dose (CalcDrugLineTotal).
    virtual void calcLine(int row) = 0;
    // A blank line for the next drug; its row.
    virtual int appendBlankLine() = 0;
    // The lines' numbers after lines came or went (the herbal sheet numbers its herbs).
    virtual void renumber() {}
    // After the lines of a stored prescription were loaded into the grid.
    virtual void shownLinesLoaded() {}
    // A key before the entry's own keys (also while nothing is written); true when taken.
    virtual bool sheetKey(QKeyEvent*) { return false; }
    // Enter in the grid: the next cell, or the next line once this one passes its checks.
    virtual void enterNext() = 0;
    // The down arrow on a row while written; true when the key was taken.
    virtual bool downKey(int row, int column) = 0;
    // A typed character in a cell while written; true when the key was taken.
    virtual bool typedKey(QKeyEvent* e, int row, int column) = 0;
    // A row was chosen in a picker (or none when the text was left).
    virtual void pickerChosen(TInputEditBDE* picker) = 0;
    // The cell a picker belongs to (where Esc puts the focus back).
    virtual int pickerColumn(TInputEditBDE* picker) const = 0;
    // The drug picker's classes and scope.
    virtual void drugPickerInputs(DrugPickerInputs& in) const = 0;
    // The quote's sheet-own inputs, and the lines after them.
    virtual void fillQuoteContext(PrescriptionQuoteContext&) {}
    virtual void linesQuoted() = 0;
    // The column where a new line's entry starts.
    virtual int entryColumn() const = 0;
    // The sheet's own state as the entry starts (before the drug picker is set).
    virtual void entryStarting() {}
    // After RemoveLinesOf took lines out.
    virtual void linesRemoved() = 0;

    // ---- shared steps ------------------------------------------------------------------------
    bool editing() const;
    DictGrid* lineGrid() const { return m_lineGrid; }
    // The grid shows the lines of the prescription the rules loaded.
    void loadShownLines();
    // The command states of the written prescription, its edit flag, a first blank line.
    void startEntry(int flag, int mode);
    // A new prescription's number, empty lines and the header of one just begun.
    void beginNewPrescription();
    // 修改 of a stored prescription: the doctor's own and not yet dispensed or charged.
    bool mayModify(const QString& number);
    void setDrugPickerFilter();
    void openPicker(TInputEditBDE* picker, int row, int column, const QString& text);
    // Null closes every picker.
    void closePicker(TInputEditBDE* picker = nullptr);
    // The chosen row of a picker by its column names (as given and upper case).
    static QVariantMap chosenRow(TInputEditBDE* picker);
    // The checks of PrescriptionChecks on the draft as it stands; false on a refusal or a
    // database error (shown).
    bool runChecks(const std::function<bool(PrescriptionChecks&)>& checks);
    // SF_YS_LYLJS0: a line's total quantity from its dose, content, frequency and periods
    // (the visit's patient and special disease). Throws DbError.
    QString lineTotal(int row, const QString& content, int periods, const QString& f2j) const;
    // The lines written so far at the prices of the pharmacy now chosen (those it does not
    // keep leave, named).
    void repriceLines();
    // The prescription's amount in the header and the window's state; a change of the
    // lines warns once the amount reaches the limit.
    void showAmount(bool afterChange);
    // The grid's current row, its line taken out (a blank one stays).
    void deleteLineAt(int row);

    PrescriptionLinesModel m_lines;
    std::unique_ptr<PrescriptionDraft> m_draft;
    TInputEditBDE* m_openPicker = nullptr;
    int m_pickRow = -1;
    bool m_reacting = false;
    int m_lastPharmacy = -1;  // FLastWesternPharmacy / FLastHerbalPharmacy / FLastNarcoticPharmacy

private:
    bool gridKey(QKeyEvent* e);
    bool tabKey(QKeyEvent* e, const QModelIndex& current);
    bool pickerEvent(TInputEditBDE* picker, QEvent* e);

    Sheet m_sheet;
    DictGrid* m_lineGrid = nullptr;
    TInputEditBDE* m_drugPicker = nullptr;
    std::vector<TInputEditBDE*> m_pickers;
    std::unique_ptr<PrescriptionSavePart> m_part;
    std::unique_ptr<PrescriptionPrintOnSavePart> m_printPart;
};
