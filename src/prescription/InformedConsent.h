#pragma once
#include <QString>

class DbSession;
class QWidget;

// The patient's written consent to a herbal prescription with lines above their drug's
// largest single dose (YS_ZQTYS0, one row per prescription number, kept trimmed). The
// form TFrmYS_CFZQTYS shows and saves it; these are its rules, without the screen.
// Every value reaches SQL bound.

// What the form shows.
struct ConsentForm {
    QString hospital;                 // the first title line
    QString BRXM00, BRXB00;           // patient and sex
    QString age;                      // whole years rounded up, followed by "岁"
    QString ICKH00;                   // the active card, empty without one
    QString SRRQ00;                   // entry date of the prescription
    QString BMMC00;                   // prescribing department
    QString CFLSH0;                   // the prescription number
    QString diagnosis;                // mmo_jbzd
    QString drugs;                    // mmo_bqxy: the over-dose lines
    QString contact;                  // edt_lxfs
    QString ZWXM00;                   // the prescribing doctor
    bool doctorWithoutPhone = false;  // the caption then asks for the number
    // kept for the insert of a new consent
    QString BRID00, GHID00, GHH000, YSGZH0, GHKS00;
    bool found = false;  // the prescription (or the stored consent) was there
};

class InformedConsent {
public:
    explicit InformedConsent(DbSession& db) : m_db(db) {}

    // A new consent from the prescription (the doctor's telephone from his own patient
    // card, the visit's diagnoses, the over-dose lines); a stored one with its diagnosis
    // and contact, the drug text rebuilt from the prescription as it is now.
    ConsentForm LoadNew(const QString& cflsh0);
    ConsentForm LoadStored(const QString& cflsh0);

    // The drug text: one line per over-dose line (CSL000 above the drug's ZDXL00 > 0, in
    // CFID00 order): the name padded and cut to 16 display columns, ",用量为:", the dose
    // padded and cut to 4, ";", the lines joined with CR LF.
    QString DrugText(const QString& cflsh0);
    // The visit's diagnoses in ZZDBZ0 order, each followed by ";".
    QString DiagnosisText(const QString& ghid);
    // Whether a line of the prescription is over its drug's maximum; whether a consent is stored.
    bool HasOverDoseLine(const QString& cflsh0);
    bool Exists(const QString& cflsh0);

    // Saves the form: an insert for a new consent, an update of the stored one (only one
    // row per prescription either way), committed. Database errors reach the caller with
    // nothing stored.
    void Save(const ConsentForm& form, bool isNew, const QString& operatorId);
    // Removes the prescription's consent and commits.
    void Remove(const QString& cflsh0);

private:
    DbSession& m_db;
};

// EditInformedConsent after the save of a herbal prescription: opens the form as a new
// consent when the prescription has an over-dose line and no consent; asks to re-edit
// ("处方 N 存在已经编辑过的使用知情同意书，请问是否进行重新编辑？") when it has both; removes
// a stored consent once no line is over any more. Never stops the caller: database errors
// are shown and end only this.
void EditInformedConsent(QWidget* parent, DbSession& db, const QString& cflsh0, const QString& operatorId);
