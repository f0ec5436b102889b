#pragma once

#include <QString>

// What the encounter window and its commands ask of a prescription sheet beyond
// IEncounterPage: the window's keys while a prescription is written, the old-state line,
// the western kind item and what an order template is chosen, applied and saved for. The
// window asks a page for this role (dynamic_cast), never for its class.
class IPrescriptionSheet {
public:
    virtual ~IPrescriptionSheet() = default;

    // F9 while a prescription is written: the focus to the pharmacy combo.
    virtual void FocusPharmacy() = 0;
    // Esc (state "1", the quoted lines) and F8 (state "2", a template's lines) while the
    // prescription is written: those lines leave it. A sheet that only shows has none.
    virtual void RemoveLinesOf(const QString& state) = 0;
    // The old-state line ("旧方状态：") for mode "1" emptied, else filled from the number.
    virtual void ShowPrescriptionState(const QString& number, const QString& mode) = 0;

    // The kind item of the sheet's kind combo (0 western, 1 patent); 0 without one.
    virtual int KindItem() const = 0;
    // The kind item chosen as the order gate asks (a sheet without the combo ignores it).
    virtual void SetKindItem(int item) = 0;

    // The pharmacy chosen: its code and the name the combo shows.
    virtual QString PharmacyCode() const = 0;
    virtual QString PharmacyName() const = 0;
    // The herbal sheet's dose count as typed; HasDoseCount is false on the other sheets.
    virtual bool HasDoseCount() const = 0;
    virtual QString DoseCountText() const = 0;
    // Whether the sheet shows a stored prescription with lines (what "另存模板" saves when
    // the sheet has no lines of its own).
    virtual bool ShowsStoredLines() const = 0;
};
