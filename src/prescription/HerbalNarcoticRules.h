#pragma once
#include "db/SqlIdentifier.h"

#include <QString>
#include <QVariantMap>
#include <vector>

class DbSession;

// The rules of the herbal and narcotic prescription pages that do not need the screen:
// what the pharmacy does to the herbal header, the default and decoction usages, the
// decocted doses when the doctor leaves them, the header checks at save, a herb chosen
// twice, and the narcotic duration limit. The pages call them with their controls' texts.

// The pharmacy lists of the prescription sheets for a department: the pharmacies serving
// it for the sheet's drugs, its default first; the narcotic sheet's (its western and
// herbal pharmacies) then by the pharmacies' place PX0000 unless YS_CFFWFXSFPX is "N".
// The condition takes two bound values: the department and the excluded pharmacies.
enum class PharmacyList { Western, Patent, Herbal, Narcotic };
SqlIdentifier PharmacyListView(PharmacyList list);
QString PharmacyListCondition(PharmacyList list);
// The name of the first pharmacy the list offers the department; empty when none.
QString FirstPharmacyName(DbSession& db, PharmacyList list, qint64 department, const QString& excluded);

// What a herbal pharmacy does to the decocted doses (EditDJTS).
struct HerbalPharmacyDoses {
    bool granule = false;           // its name holds "颗粒" (and the list offers a choice)
    bool decoctedEnabled = true;    // a granule pharmacy: disabled, and its value "0"
    bool decoctedReadOnly = false;  // one of YS_BYXXZDJYF: read-only
    bool defaultUsage = false;      // SetDefaultHerbalUsage applies to the usage
};
// listCount: the entries of the pharmacy list; readOnlyCodes: YS_BYXXZDJYF, comma-separated;
// dbHospitalId: DBHospitalID.
HerbalPharmacyDoses HerbalPharmacyEffect(const QString& name, const QString& code, int listCount,
                                         const QString& readOnlyCodes, const QString& dbHospitalId);

// A usage of the whole herbal prescription (VW_BM_YPZJYF or BM_YPYF00); empty when none.
struct HerbalUsage {
    QString name;
    QString id;
    bool found() const { return !id.isEmpty(); }
};
// SetDefaultHerbalUsage: the usage named like "冲服" (a granule pharmacy, a hospital id
// before "A", a pharmacy without "中药" in its name), else the usage 55.
HerbalUsage DefaultHerbalUsage(DbSession& db, const QString& pharmacyText, const QString& dbHospitalId);
// SetHerbalUsageForDecoction: 0 or fewer decocted doses the first decoction usage ("煎…");
// above 0 oral use ("口服" of BM_YPYF00, or the "口服…" decoction usage with "YY").
HerbalUsage HerbalUsageForDecoction(DbSession& db, int decoctedDoses, const QString& oralSwitch);
// Whether the switch replaces the current usage: always for decocted doses other than 0,
// at 0 only while the usage is still "口服".
bool HerbalUsageSwitchApplies(int decoctedDoses, const QString& currentUsage);

// Leaving the decocted doses (EditDJTS): the message to show (focus back), the value the
// edit keeps, urgent decoction unchecked, the usage switch to run.
struct DecoctedExit {
    QString message;
    bool focusBack = false;
    QString value;
    bool uncheckUrgent = false;
    bool switchUsage = false;
    int usageDoses = 0;
};
// text: the edit; doses: EditZYTS; urgent: chk_sfjj; oralSwitch: YS_ZYDYSFMRZJYF;
// minimum: YS_ZYZXDJS.
DecoctedExit DecoctedDosesExit(const QString& text, const QString& doses, bool urgent, const QString& oralSwitch,
                               int minimum);

// The herbal header as the page holds it at save.
struct HerbalHeaderFacts {
    QString pharmacy;                // CmbCYLYF text
    QString doses;                   // EditZYTS
    QString dosesPerDay;             // EditMRJS
    QString decocted;                // EditDJTS
    QString timesPerDay;             // ECbMRFYCS text
    QString usage;                   // IptEdtCYYF
    QString wholeDose;               // InputEditBDE_ZYZJZF, a note chosen from its list
    bool wholeDoseRequired = false;  // DefaultDecoctionMethodFlag "Y"
    int lines = 0;
    // The whole-dose edit's text when it is no note of the list (typed and never chosen:
    // the save came before the edit was left, which would have emptied it).
    QString wholeDoseTyped;
};
// The control a refusal sends the doctor to, with its text.
struct HerbalRefusal {
    QString field;  // object name of the control; empty none
    QString text;
    bool isRefused() const { return !text.isEmpty(); }
};
// The header checks of the herbal save, in their order; nothing when all pass.
HerbalRefusal HerbalHeaderRefusal(const HerbalHeaderFacts& f);

// A herb chosen for a line that another line already holds: the warning; empty when the
// drug is new to the prescription.
QString HerbalDuplicateRefusal(const std::vector<QVariantMap>& lines, int row, const QString& ypnm00,
                               const QString& name);

// The concentrated amount (edt_njjl) and the decoction amounts when the edit is left:
// not an integer emptied, more than 5 characters keep the last 5, 0 emptied.
QString CleanDecoctionAmount(const QString& text);
// ZYSFNJ of the header: "N" for an empty amount or one above 200 ml, else "Y".
QString ConcentratedFlag(const QString& amount);
