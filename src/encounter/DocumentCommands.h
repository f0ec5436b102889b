#pragma once
#include "encounter/ChargeOnSavePart.h"
#include "encounter/TcmSyndromeSavePart.h"
#include "encounter/VisitSave.h"
#include "prescription/OrderGate.h"

#include <functional>
#include <memory>

class DbSession;
class ISpecialDiseaseChoice;
class DeskChecks;
class DeskMoney;
class EncounterPageRules;
class EncounterPages;
class IEncounterView;
class TDiagnosisLists;
class TEncounterState;
class VisitContext;

// The document commands of the encounter window that start and end an edit: 增加
// (TBtnAddClick), 修改 (TBtnEditClick) and 保存 (TBtnSaveClick). The add and modify are
// dispatchers: the checks common to the pages (registration rights, the diagnoses a new
// order needs, the database's consent to a prescription, the order gate), then the page's
// own start routine. While a prescription page is written the visit's diagnosis lists take
// input too, so a diagnosis is saved with the prescription. The save is TVisitSave over
// the parts of every page, this object being its host; it is also the window's side of the
// order gate.
class TDocumentCommands : public IVisitSaveHost, public IOrderGateView {
public:
    TDocumentCommands(DbSession& db, VisitContext& visit, EncounterPages& pages, EncounterPageRules& rules,
                      IEncounterView& view, DeskChecks& checks, DeskMoney& money, TDiagnosisLists& diagnoses);

    void TBtnAddClick();
    void TBtnEditClick();
    // True when the visit was saved.
    bool TBtnSaveClick();
    // TfrmYS_CFLR.CheckNewOrderAllowed for the page in front (origin "0" new, "1" the
    // western kind switched); SilentAbort when it refuses.
    void CheckNewOrderAllowed(const QString& origin);

    // The western page's kind combo (ECmbYplb), reached through the window.
    std::function<int()> westernKindItem;
    std::function<void(int)> setWesternKindItem;
    // The state texts of the western and herbal pages emptied (Show…PrescriptionState "1").
    std::function<void()> clearStateTexts;
    // The desk registration's write of a registration left provisional (its fee not yet
    // collected); true when written.
    std::function<bool()> saveDeskRegistration;
    // The cardiovascular registration the save offers after its commit, over cardioOwner.
    ICardioRegistration* cardio = nullptr;
    QWidget* cardioOwner = nullptr;
    // The special-disease window ("特殊病种") that 增加 opens for an insured patient before a
    // prescription; the choice becomes the visit's special disease.
    std::shared_ptr<ISpecialDiseaseChoice> specialDiseaseChoice;
    // The TCM syndrome dialogs after a prescription's save (their owner is set with the
    // window).
    TTcmSyndromeSavePart& TcmSyndromes() { return m_tcmSyndromes; }

    // ---- IOrderGateView ------------------------------------------------------------------
    int ActiveTag() const override;
    int WesternKindItem() const override { return westernKindItem ? westernKindItem() : -1; }
    void SetWesternKindItem(int item) override
    {
        if (setWesternKindItem)
            setWesternKindItem(item);
    }
    void GiveUpPendingEdit() override;
    void OpenRecordForDiagnosis(bool tcm) override;

    // ---- IVisitSaveHost ------------------------------------------------------------------
    TSaveVisit SaveVisit() override;
    bool IsEditOnActivePage() override;
    void ActivateEditedPage() override;
    std::vector<IVisitSavePart*> SaveParts() override;
    bool SaveDeskRegistration() override;
    void CarryOverLastDiagnoses() override;
    void VisitStateSaved(const TSaveVisit& visit, bool doctorSet, bool stateSet) override;
    void AfterSave(int tag) override;
    void FinalStep() override;

private:
    // The add command's diagnosis prerequisites (YS_LRZDXZ); false after the message.
    bool diagnosesPresent(int tag);
    void openDiagnosesForEntry(bool tcm, bool westernMain);
    bool prescriptionStarted(int tag) const;

    DbSession& m_db;
    VisitContext& m_visit;
    TEncounterState& m_state;
    EncounterPages& m_pages;
    EncounterPageRules& m_rules;
    IEncounterView& m_view;
    DeskChecks& m_checks;
    DeskMoney& m_money;
    TChargeOnSavePart m_chargeOnSave;
    TTcmSyndromeSavePart m_tcmSyndromes;
    TDiagnosisLists& m_diagnoses;
};
