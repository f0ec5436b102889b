#pragma once
#include "common/EncounterPage.h"
#include "record/DiagnosisLists.h"
#include "record/InfectiousSavePart.h"

#include <QWidget>

class QCheckBox;
class QPushButton;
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

    // The 诊断分类 button (shown by the window's layout, enabled while the record is
    // edited): the ICD picker for the western grid in front.
    QPushButton* BtnZDFL = nullptr;
    // The first-visit card controls (shown by the layout): 传染病, 增加, 修改.
    QCheckBox* CheckCRB_CZ = nullptr;
    QPushButton* BtnAdd_CZ = nullptr;
    QPushButton* BtnUPDATE_CZ = nullptr;
    void BtnZDFLClick();
    void BtnAdd_CZClick();
    void BtnUPDATE_CZClick();
    void CheckCRB_CZClick();
    // TfrmYS_CFLR.SetCRBComponentReadOnly: while the record is edited a visit with a card
    // has 修改, one without 传染病 and 增加; nothing while it is not edited.
    void SetCRBComponentReadOnly(bool readOnly);
    // How the card window is shown (the program's ShowReportCard; tests their own).
    void SetCardShower(TInfectiousCard::CardShower shower);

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
    std::vector<IVisitSavePart*> SaveParts() override { return {&m_part, &m_infectious}; }
    void EditedPageActivated() override;
    void WindowActivated() override;
    // F1: the western diagnoses of the first-visit sheet, else of the follow-up sheet,
    // take the focus on their first column.
    bool FunctionKey(int key) override;

private:
    void startEdit(int flag, int mode);
    void setWriter();

    TDiagnosisLists& m_lists;
    TDiagnosisGrids* m_grids = nullptr;
    IEncounterFrame* m_frame = nullptr;
    TDiagnosisSavePart m_part;
    TInfectiousCard m_card;
    TInfectiousSavePart m_infectious;
};
