#pragma once
#include "db/DbId.h"

#include <QString>

class DbSession;

// What the narcotic patient-data window hands back: the patient's ID number and the
// person who fetches the drugs for the patient (name, sex "男性"/"女性", telephone, ID
// number, address), all trimmed.
struct PatientIdentity {
    QString BRZJBH;
    QString BRLXXM;
    QString LXRXB0;
    QString BRLXDH;
    QString LXRSFZ;
    QString BRLXDZ;
};

// The windows the prescription checks open to ask the doctor something. The checks hold
// no widgets: they ask through this interface, which the program answers with its modal
// windows (ProgramPrescriptionDialogs) and a test may answer as it likes.
class IPrescriptionDialogs {
public:
    virtual ~IPrescriptionDialogs() = default;
    // "超大剂量确认": the logged-in doctor confirms a dose above the drug's maximum with the
    // login password. True when confirmed, false when cancelled.
    virtual bool ConfirmOverDose(DbSession& db) = 0;
    // "超大剂量原因": the reason chosen for the over-dose (YFSMMC of BM_YPYFSM, DJLTS0 "1");
    // empty when none was chosen or the window was cancelled.
    virtual QString ChooseOverDoseReason(DbSession& db) = 0;
    // "病人身份证信息": the patient's ID number for an abortion-control drug. True with the
    // number (blanks removed, 15 or 18 characters) when confirmed, false when left.
    virtual bool AskIdNumber(const QString& patientName, QString& idNumber) = 0;
    // "病人基本信息填写": the patient's and the fetching person's identity for a narcotic
    // prescription, as the window shows it for the patient. True with what was confirmed.
    virtual bool AskNarcoticPatientData(DbSession& db, DbId patient, PatientIdentity& identity) = 0;
    // The herbal-pickup notice, on screen for the seconds given while the window waits.
    virtual void ShowHerbalPickupNotice(int seconds) = 0;
};

// The program's windows for the questions above (PrescriptionDialogWindows.cpp).
IPrescriptionDialogs& ProgramPrescriptionDialogs();
