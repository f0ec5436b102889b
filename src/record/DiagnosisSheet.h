#pragma once
#include "common/EncounterPage.h"
#include "record/DiagnosisLists.h"

#include <QWidget>

class TDiagnosisGrids;

// The record sheet tsJBXX (tag 0) as far as the diagnoses go: the visit's western and TCM
// diagnoses in their grids, loaded for the open visit, written by the visit's save. Its
// modify starts the diagnoses' edit (EditFlagRecord 1), its new one a new record's
// (EditFlagRecord 2). The record page with the record's texts takes its place (one page
// per tag) and hosts the same grids over the same lists.
class TDiagnosisSheet : public QWidget, public IEncounterPage {
    Q_OBJECT
public:
    // The lists belong to the window, which hands them to the prescription pages' add and
    // modify too (diagnoses written beside a prescription).
    explicit TDiagnosisSheet(TDiagnosisLists& lists, QWidget* parent = nullptr);
    ~TDiagnosisSheet() override;

    TDiagnosisGrids* Grids() const { return m_grids; }
    TDiagnosisLists& Lists() { return m_lists; }

    int Tag() const override { return PageTag::Record; }
    void Attach(IEncounterFrame* frame) override;
    void ApplySettings(const TEncounterPageSettings& settings) override;
    void ShowPage() override;
    void ResetPage() override;
    void NewDocument() override;
    void BeginEdit() override;
    void CancelEdit(bool activePage) override;
    void SetReadOnly(bool readOnly) override;
    void ApplyButtonState(int) override {}
    void DeleteCurrent() override {}
    void Quote(bool) override {}
    void Browse(bool) override {}
    int EditFlag() const override;
    std::vector<IVisitSavePart*> SaveParts() override { return {&m_part}; }
    void EditedPageActivated() override;
    void WindowActivated() override {}

private:
    void startEdit(int flag, int mode);
    void setWriter();

    TDiagnosisLists& m_lists;
    TDiagnosisGrids* m_grids = nullptr;
    IEncounterFrame* m_frame = nullptr;
    TDiagnosisSavePart m_part;
};
