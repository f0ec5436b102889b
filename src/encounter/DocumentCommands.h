#pragma once
#include "common/PageTag.h"
#include "common/EncounterPage.h"
#include "encounter/ChargeOnSavePart.h"
#include "encounter/PrescriptionFollowUps.h"
#include "encounter/TcmSyndromeSavePart.h"
#include "encounter/VisitSave.h"
#include "prescription/OrderGate.h"
#include "prescription/PrescriptionSave.h"

#include <functional>
#include <memory>

class DbSession;
class DeskChecks;
class ISpecialDiseaseChoice;
class DeskMoney;
class EncounterPageRules;
class EncounterPages;
class IEncounterView;
class DiagnosisLists;
class EncounterWindowState;
class VisitContext;

// The document commands of the encounter window that start and end an edit: 增加
// (TBtnAddClick), 修改 (TBtnEditClick) and 保存 (TBtnSaveClick). The add and modify are
// dispatchers: the checks common to the pages (registration rights, the diagnoses a new
// order needs, the database's consent to a prescription, the order gate), then the page's
// own start routine. While a prescription page is written the visit's diagnosis lists take
// input too, so a diagnosis is saved with the prescription. The save is VisitSave over
// the parts of every page, this object being its host; it is also the window's side of the
// order gate.
class DocumentCommands : public IVisitSaveHost, public IOrderGateView {
public:
    DocumentCommands(DbSession& db, VisitContext& visit, EncounterPages& pages, EncounterPageRules& rules,
                     IEncounterView& view, DeskChecks& checks, DeskMoney& money, DiagnosisLists& diagnoses);

    void TBtnAddClick();
    void TBtnEditClick();
    // True when the visit was saved.
    bool TBtnSaveClick();
    // TfrmYS_CFLR.CheckNewOrderAllowed for the page in front (origin "0" new, "1" the
    // western kind switched); SilentAbort when it refuses.
    void CheckNewOrderAllowed(const QString& origin);
    // The same gate asked for the page of the tag as if it were in front: the request pages
    // ask it when they load their lists, which may happen while another sheet is in front.
    void CheckNewOrderAllowedFor(PageTag tag, const QString& origin);

    // The western page's kind combo (ECmbYplb), reached through the window.
    std::function<int()> westernKindItem;
    std::function<void(int)> setWesternKindItem;
    // The state texts of the western and herbal pages emptied (Show…PrescriptionState "1").
    std::function<void()> clearStateTexts;
    // The record page back from its composed-text sheet ("浏览") to its entry sheet, at the
    // end of every save.
    std::function<void()> showRecordEntrySheet;
    // The desk registration's write of a registration left provisional (its fee not yet
    // collected); true when written.
    std::function<bool()> saveDeskRegistration;
    // The questions after a saved visit, last of the save's tail (by the tag the save was
    // pressed on): the appointment kind of the record, the next visit's appointment and
    // the chronic-disease registration.
    std::function<void(PageTag tag)> saveFollowUps;
    // The cardiovascular registration the save offers after its commit, over cardioOwner.
    ICardioRegistration* cardio = nullptr;
    QWidget* cardioOwner = nullptr;
    // The special-disease window ("特殊病种") that 增加 opens for an insured patient before a
    // prescription, a lab test or a treatment; the choice becomes the visit's special disease.
    std::shared_ptr<ISpecialDiseaseChoice> specialDiseaseChoice;
    // The TCM syndrome dialogs after a prescription's save (their owner is set with the
    // window).
    TcmSyndromeSavePart& TcmSyndromes() { return m_tcmSyndromes; }

    // ---- IOrderGateView ------------------------------------------------------------------
    PageTag ActiveTag() const override;
    int WesternKindItem() const override { return westernKindItem ? westernKindItem() : -1; }
    void SetWesternKindItem(int item) override
    {
        if (setWesternKindItem)
            setWesternKindItem(item);
    }
    void GiveUpPendingEdit() override;
    void OpenRecordForDiagnosis(bool tcm) override;

    // ---- IVisitSaveHost ------------------------------------------------------------------
    SaveVisitValues SaveVisit() override;
    bool CardPresentForSave() override;
    bool IsEditOnActivePage() override;
    void ActivateEditedPage() override;
    std::vector<IVisitSavePart*> SaveParts() override;
    bool SaveDeskRegistration() override;
    void CarryOverLastDiagnoses() override;
    void VisitStateSaved(const SaveVisitValues& visit, bool doctorSet, bool stateSet) override;
    void AfterSave(PageTag tag) override;
    void SaveFollowUps(PageTag tag) override;
    void FinalStep() override;

private:
    // The registration class's rights (GHQXBZ), the registration's own (HBQX00) read anew.
    QString readRegistrationRights();
    // The page's own start after the common checks; false when it refused with a message.
    bool startPageDocument(PageTag tag, bool noPrescription, bool noRequest);
    // The western page's prescription kinds (FAllowedCfKinds); false after the message.
    bool westernKindAllowed();
    // The add command's diagnosis prerequisites (YS_LRZDXZ); false after the message.
    bool diagnosesPresent(PageTag tag);
    // The add command's record prerequisites, false after the message: the complaint and
    // history written first (YS_BLSFSRBSHZS, every page); a history before orders
    // (YS_LRBSXZ).
    IEncounterPage::RecordEditorTexts recordTexts() const;
    bool recordSaved();
    bool historyPresent(PageTag tag);
    // The chronic-disease registration of the visit sent first (YS_SFSYMXBJK "D"); false
    // while the library still wants it.
    bool chronicRegistered();
    void openDiagnosesForEntry(bool tcm, bool westernMain);
    bool prescriptionStarted(PageTag tag) const;

    DbSession& m_db;
    VisitContext& m_visit;
    EncounterWindowState& m_state;
    EncounterPages& m_pages;
    EncounterPageRules& m_rules;
    IEncounterView& m_view;
    DeskChecks& m_checks;
    DeskMoney& m_money;
    DerivedRequestsPart m_derivedRequests;
    PrescriptionFollowUpsPart m_followUps;
    ChargeOnSavePart m_chargeOnSave;
    TcmSyndromeSavePart m_tcmSyndromes;
    DiagnosisLists& m_diagnoses;
};
