#pragma once
#include "common/ItemPickerFilters.h"
#include "common/PageTag.h"
#include "db/DbId.h"
#include "core/Money.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class DbSession;

// The state of the encounter window "门诊病人就诊" (TfrmYS_CFLR) that the window and its
// prescription, record and request pages share: the operation mode, the window's own
// fields and the values its steps hand each other. It is part of the window's visit
// (common/VisitContext.h), below the pages, because the pages read and write it without
// knowing the window (encounter/ composes them); it holds no widgets, so the rules over
// it run without a screen.

// One sheet of the page control in its order: tag, object name, caption as designed.
struct EncounterSheet {
    PageTag tag;
    const char* name;
    const char* caption;
};
// The sheets in the order the page control holds them.
const std::vector<EncounterSheet>& EncounterSheets();
// The sheet of a tag; null for a tag that has none.
const EncounterSheet* EncounterSheetOf(PageTag tag);

// The operation mode TfrmYS_CFLR.FOperMode; the page edit flags count the other way
// (2 new, 1 modify).
namespace OperMode {
inline constexpr int Browse = 0;
inline constexpr int Add = 1;
inline constexpr int Modify = 2;
}  // namespace OperMode

// The doctor's levels in BM_YGBM00: prescription level (a number's text), valuable,
// narcotic, poison, psychotropic and antibiotic levels.
struct PrescriberLevels {
    QString CFJB00;
    QString GZDJ00;
    QString MZDJ00;
    QString DPDJ00;
    QString SJDJ00;
    QString KSSJB0;
};

// The special-disease labels and combos of the pages, and the newer lab page's entry
// panel Panel45, as the load of a patient decides them (the pages take them at show).
struct SpecialDiseaseControls {
    enum Visibility {
        Hidden,      // every label and combo hidden
        Shown,       // every label and combo shown
        OtherKeeps,  // hidden, except EcmbQtTsbz and Labelqttsbz, which keep theirs
    };
    enum Entries {
        Keep,    // the combos keep their entries
        Clear,   // the combos lose their entries and codes
        Refill,  // the combos hold names/codes, the empty first entry selected
    };
    Visibility visibility = Hidden;
    Entries entries = Keep;
    QStringList names;  // first entry empty
    QStringList codes;
    bool labEntryPanel = false;
};

class EncounterWindowState {
public:
    // ---- the operation mode; only SetButtonState writes it ----------------------------
    int FOperMode = OperMode::Browse;

    // ---- fixed for the life of the window ----------------------------------------------
    QString FDoctorId;  // CurEmpNo as text
    QString FDeptId;    // CurDeptNo as text
    QString FDoctorClass;
    QString FDoctorClassName = QStringLiteral("未设置");
    QString FDoctorClassGrade = QStringLiteral("A");
    PrescriberLevels FPrescriberLevels;
    // Whether the doctor's levels reach a narcotic or psychotropic drug of the list. It is
    // read when first asked (a narcotic prescription begun or edited), through the reader
    // the window sets, not while the window opens with the login; false without a reader.
    // Database errors reach the asking command.
    bool MayPrescribeNarcotics() const
    {
        if (!FMayPrescribeNarcotics && FNarcoticsReader)
            FMayPrescribeNarcotics = FNarcoticsReader();
        return FMayPrescribeNarcotics.value_or(false);
    }
    std::function<bool()> FNarcoticsReader;
    mutable std::optional<bool> FMayPrescribeNarcotics;  // known once read (or set)
    QString FDefaultDecoctionName;
    QString FDefaultDecoctionId;
    QString FDeptInterfaceNo;

    // ---- set at show -------------------------------------------------------------------
    QString FAllowedCfKinds = QStringLiteral("012");  // digits '0' western, '1' patent, '2' herbal
    QString FExcludedPharmacies = QStringLiteral("N");
    QString FDefaultWesternPharmacy;
    QString FDefaultHerbalPharmacy;
    QString FDefaultNarcoticPharmacy;
    int FLabDepartmentId = -1;
    QStringList FLabSpecialtyList;  // codes behind the lab specialty tree
    QString FHealthNetReachable = QStringLiteral("0");
    bool FAskReuseRegistration = false;
    QString FExcludedItemIds = QStringLiteral("-1");
    QString FTransferGhh;
    DbId FPendingGhid;
    QString FPendingGhh;
    QString FInsuranceNotice;
    QString FCurDrugFiled = QStringLiteral("N");
    bool FRecordExists = false;
    bool FLabSpecialDiseaseAsked = false;
    bool FExamSpecialDiseaseAsked = false;
    // The special disease chosen for the visit in the special-disease window
    // (VisitSpecialDiseaseCode); the request pages preselect it. Emptied for each patient.
    QString VisitSpecialDiseaseCode;
    bool FDetailMaintenanceActive = false;

    // ---- the address picker ------------------------------------------------------------
    int FAddressPickLevel = 0;  // 0 none, 1 province … 4 village
    QString FProvinceId = QStringLiteral("0");
    QString FCityId = QStringLiteral("0");
    QString FCountyId = QStringLiteral("0");

    // One entry per appointment kind at the index of the kind in its combo, plus a trailing
    // 0: the kind's days (0 the doctor picks the date, above 0 that many days after today,
    // below 0 neither date nor phone). The single value -1 when no kind is defined.
    std::vector<int> FFirstVisitAppointmentFlags{-1};
    std::vector<int> FFollowUpAppointmentFlags{-1};

    // ---- written by the choosing, quoting, saving, charging and calling of the visit --
    bool FRegisteredAtCardRead = false;
    bool FSpecialDiseaseCatalogue = false;
    // The item pickers of the request pages and the special-disease controls, as the last
    // patient load set them (SetItemPickerFilters).
    ItemPickerFilters FItemPickerFilters{};
    SpecialDiseaseControls FSpecialDiseaseControls;
    QString FQuoteCfNo;
    DbId FQuoteVisitId;
    QString FQuoteMissingDrugs;
    QString FQuoteStoppedDrugs;
    bool FAmountNoticePending = false;
    // The prescription amount warning has been shown: once in the life of the window,
    // whichever sheet reached the limit first.
    bool FAmountWarned = false;
    bool FRulesNoticePending = false;
    Money FCfTotalAmount;
    Money FVisitUnpaid;
    Money FEndUnpaid;
    QString FEmployeeInsuranceText;
    QString FResidentInsuranceText;
    Money FWalletBalance;
    qint64 FWalletCents = 0;
    qint64 FChargeDocNo = 0;
    DbId FCalledGhid;
    QString FCalledGhh;
    bool FTakenFromQueue = false;

    // ---- values the window's steps hand each other -------------------------------------
    bool CardReadRegistration = false;   // a card read that may register the patient at the desk
    bool CardReadAllowed = false;        // the doctor may read cards out of schedule
    QString TytCheckResult;              // last result of the second review interface
    QStringList DiagnosisRemarkCodes;    // codes behind the remark check list edtBWMC
    bool BloodRequestEnabled = false;    // parameter "YS_CFLRSFXSSKSQ" "Y"
    QString DefaultDecoctionMethodRaw;   // parameter "YS_ZYCFKJSMRZJZFID"
    QString DefaultDecoctionMethod;      // its part before ";"
    QString DefaultDecoctionMethodFlag;  // the character after ";", "N" without one
    QString CurPatientSocialCardNo;
    QString QueueRegistrationNo;
    // The registration number and visit id the registration window reserved for a desk
    // registration (the rows it wrote stand under that visit id until the registration
    // exists), and the schedule row chosen in the waiting queue (none: none).
    QString ReservedGhh;
    DbId ReservedGhid;
    DbId ChosenScheduleId;
    bool PrescriptionChargeOk = false;
    QString CurPatientOccupation;    // the occupation the header's combo shows
    bool IniPrintAfterSave = false;  // Login.INI [other] BCCFZJDY "Y": print at once after a save
    QString EmpHomeDeptNo;           // the doctor's own department (BM_YGBM00.BMBH00)
    // At a card read: the visit of the patient last seen by the logged-in doctor (none:
    // none), whose diagnoses a new desk registration may take over.
    DbId LastOwnVisitGhid;
    // The lab page's entry key is saving the visit (set just before it calls the save, which
    // clears it): the card is asked for once per showing of the lab page, not per request.
    bool LabKeySavePending = false;
    // Card checks the save has made since the last card read or lab page show.
    int LabKeySaveCardChecks = 0;

    // The status-bar text of a mode: "浏览", "增加", "修改".
    static QString ModeText(int mode);
};

// The prescription kinds a doctor may write: BM_YGBM00.MZCFLB, "012" for a doctor without
// a row. Database errors reach the caller.
QString AllowedPrescriptionKinds(DbSession& db, const QString& doctorId);
