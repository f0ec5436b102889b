#pragma once
// The encounter window as the save and the end of an encounter see it, without a screen:
// what the save, soak and plan checks hand the encounter's controllers.
#include "common/EncounterPage.h"
#include "common/EncounterState.h"
#include "common/VisitContext.h"
#include "login/SessionContext.h"
#include "db/DbSession.h"
#include "encounter/DeskMoney.h"
#include "encounter/EWallet.h"
#include "encounter/EncounterPageRules.h"
#include "encounter/EncounterPages.h"
#include "encounter/VisitLoader.h"
#include "encounter/VisitView.h"
#include "encounter/VisitSave.h"

#include <QMap>
#include <QStringList>
#include <vector>

// The save's host: the visit and the parts given, every page in edit, no desk
// registration pending, nothing shown after.
class BenchSaveHost : public IVisitSaveHost {
public:
    SaveVisitValues SaveVisit() override { return visit; }
    bool IsEditOnActivePage() override { return true; }
    void ActivateEditedPage() override {}
    std::vector<IVisitSavePart*> SaveParts() override { return parts; }
    bool SaveDeskRegistration() override { return true; }
    void CarryOverLastDiagnoses() override {}
    void VisitStateSaved(const SaveVisitValues&, bool, bool) override {}
    void AfterSave(PageTag) override {}
    void FinalStep() override {}
    SaveVisitValues visit;
    std::vector<IVisitSavePart*> parts;
};

// The visit a save writes as the encounter window hands it: the registration and patient
// of the visit read, the doctor and department of the login, the western page in front.
inline SaveVisitValues BenchSaveVisit(const VisitContext& visit, int doctor, int dept)
{
    SaveVisitValues sv;
    sv.GHID00 = visit.CurGhxx.GHID00;
    sv.GHH000 = visit.CurGhxx.GHH000.trimmed();
    sv.GHLBMC = visit.CurGhxx.GHLBMC;
    sv.JZYS00 = QString::number(doctor);
    sv.BRID00 = visit.CurBrxx.BRID00;
    sv.BRXM00 = visit.CurBrxx.BRXM00;
    sv.BRXB00 = visit.CurBrxx.BRXB00;
    sv.BRCSRQ = visit.CurBrxx.BRCSRQ;
    sv.FBBH00 = visit.CurBrxx.FBBH00;
    sv.doctorId = QString::number(doctor);
    sv.deptId = QString::number(dept);
    sv.homeDeptId = sv.deptId;
    sv.empName = Login().CurEmpName;
    sv.activeTag = PageTag::Western;
    sv.windowCaption = QStringLiteral("门诊病人就诊");
    return sv;
}

// The encounter window as the end of an encounter sees it: no page is being edited once
// the save is done, every command is there.
class BenchFrame : public IEncounterFrame, public IDeskMoneyView, public IEWalletView {
public:
    BenchFrame(VisitContext& visit, DbSession& db) : m_visit(visit), m_db(db) {}
    VisitContext& Visit() override { return m_visit; }
    DbSession& Session() override { return m_db; }
    PageTag ActiveTag() const override { return PageTag::Western; }
    bool CommandEnabled(EncounterCommand) const override { return true; }
    void SetCommandEnabled(EncounterCommand, bool) override {}
    void SetCommandCaption(EncounterCommand, const QString&) override {}
    void SetStatusPanel(int, const QString&) override {}
    void SetMainStatusText(const QString&) override {}
    void SetButtonState(int) override {}
    void SetPageReadOnly(bool, PageTag) override {}
    bool IsAnyPageEditing() const override { return false; }
    bool IsEditOnActivePage() const override { return false; }
    void ActivateEditedPage() override {}
    void CancelEdit() override {}
    void ShowActivePage() override {}
    void FocusCardNumber() override {}
    void ShowPopupMessage(const QString& text) override { popups << text; }
    // IDeskMoneyView
    void SetPatientCaption(const QString&) override {}
    void ShowPatientContact(const PatientContact&) override {}
    void ShowPatientAddress() override {}
    QString AppendEmployeeInsuranceText(const QString& caption) override { return caption; }
    QString AppendResidentInsuranceText(const QString& caption) override { return caption; }
    void SetPrescriptionStateText(PageTag, const QString&) override {}
    void ShowPickupSlip(const QList<PickupRow>&) override {}
    // IEWalletView
    void ClearRegistrationHeader() override {}

    QStringList popups;

private:
    VisitContext& m_visit;
    DbSession& m_db;
};

// The encounter window's view as choosing and loading a visit sees it, without widgets.
class BenchView : public IEncounterView, public IVisitView, public IDeskMoneyView, public IEWalletView {
public:
    bool CommandEnabled(EncounterCommand c) const override { return enabled.value(int(c)); }
    void SetCommandEnabled(EncounterCommand c, bool on) override { enabled[int(c)] = on; }
    void SetCommandVisible(EncounterCommand, bool) override {}
    void SetCommandCaption(EncounterCommand, const QString&) override {}
    void SetStatusPanel(int index, const QString& text) override { panels[index] = text; }
    void SetMainStatusText(const QString&) override {}
    bool MainActionEnabled(const QString&) const override { return true; }
    void ShowSheet(PageTag tag) override
    {
        if (rules)
            rules->SheetShown(tag);
    }
    bool SheetVisible(PageTag) const override { return true; }
    void SetSheetVisible(PageTag, bool) override {}
    std::vector<PageTag> VisibleSheetTags() const override { return {PageTag::Record}; }
    void SetAddressReadOnly(const AddressReadOnly&) override {}
    void ShowAddress(const PatientAddress&) override {}
    void SetRecordNumberEnabled(bool) override {}
    void FocusCardNumber() override {}
    void ShowPopupMessage(const QString&) override {}

    QString FieldText(VisitField f) const override { return fields.value(int(f)); }
    void SetFieldText(VisitField f, const QString& text) override { fields[int(f)] = text; }
    void FocusField(VisitField, bool) override {}
    void SetRegionIndex(int) override {}
    void SetAthlete(bool) override {}
    void SetRegistrationCheckLists(const QString&, const QString&) override {}
    void ShowPageIndex(int) override {}
    void ApplyPageSettings() override {}
    EncounterPageSettings& PageSettings() override { return settings; }
    QWidget* DialogOwner() override { return nullptr; }
    void ShowPatientCaption() override { money->ShowPatientCaption(); }
    void ShowCardReadCaption() override { money->ShowCardReadCaption(); }
    bool RegisterAtDesk() override { return false; }
    bool SaveDeskRegistration() override { return false; }
    void OpenResidentHealthRecord() override {}
    void ClickModify() override {}
    void RefillEarlierSpecialDiseases() override {}

    // The money's side: the caption and contact edits, the insurance usage texts as
    // they stand, the notices.
    void SetPatientCaption(const QString& text) override { fields[int(VisitField::EditBRXX)] = text; }
    void ShowPatientContact(const PatientContact& c) override { fields[int(VisitField::EditBRDH)] = c.phone; }
    void ShowPatientAddress() override {}
    QString AppendEmployeeInsuranceText(const QString& caption) override { return caption; }
    QString AppendResidentInsuranceText(const QString& caption) override { return caption; }
    PageTag ActiveTag() const override { return PageTag::Record; }
    void SetPrescriptionStateText(PageTag, const QString&) override {}
    void ShowPickupSlip(const QList<PickupRow>&) override {}
    void ClearRegistrationHeader() override { loader->ClearRegistrationHeader(); }

    EncounterPageRules* rules = nullptr;
    DeskMoney* money = nullptr;
    VisitLoader* loader = nullptr;
    QMap<int, bool> enabled;
    QMap<int, QString> panels;
    QMap<int, QString> fields;
    EncounterPageSettings settings;
};
