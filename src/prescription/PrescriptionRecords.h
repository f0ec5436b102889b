#pragma once
#include "common/PageTag.h"
#include "db/DbId.h"
#include "core/Money.h"
#include "common/VisitSaveParts.h"

#include <QString>
#include <vector>

class DbSession;
class VisitContext;

// The two copies of an outpatient prescription: the doctor's (YS_CFXXB0, YS_CFMX00),
// which the encounter window loads, edits and saves, and the pharmacy's (YF_MZCF00,
// YF_MZCFMX), which the charging desk and the pharmacy work from and which every save
// builds again from the doctor's. A prescription belongs to one page by its drug class
// YPDLBH and character CFXZ00: western/patent (tag 1) "0"/"1" with "0", herbal (tag 2)
// "2" with "0", narcotic (tag 3) any class with a character other than "0".
//
// Prescription numbers are digit texts stored blank-padded to 16; registration numbers
// padded to 12. Every value reaches SQL bound.

inline constexpr int PrescriptionNoWidth = 16;
inline constexpr int RegistrationNoWidth = 12;

// The name of a pharmacy state (YF_MZCF00.CFZT00): "0" "未收费", "1" "已收费",
// "2" "已发药", "3" "已作废", "4" "未审核", "5" "已退药", "6" "已退费", any other
// non-empty value "未知", empty for an empty state.
QString GetPrescriptionStateName(const QString& state);
// Whether the doctor may still modify or delete a prescription in that pharmacy state:
// not once charged ("1"), dispensed ("2") or returned ("5"); no pharmacy copy counts as
// modifiable.
bool PharmacyStateAllowsChange(const QString& state);

// The name of a department (a pharmacy no longer in a combo's list); empty when none.
QString GetDepartmentName(DbSession& db, qint64 bmbh);

// The patient's prescriptions entered today (server date).
int CountTodayPrescriptions(DbSession& db, DbId brid);

// One line as the total counts it: total quantity, unit price, brought by the patient.
struct AmountLine {
    QString YPZSL0;
    QString LSDJ00;
    QString SFZBY0;
};
// CFZJE0: over the lines with a quantity above 0, SFZBY0 "N" and a price above 0, each
// quantity × price rounded to the cent with halves to even, the sum rounded again.
Money PrescriptionAmount(const std::vector<AmountLine>& lines);
// An exact amount to the cent, halves to even (0.125 → 0.12, 0.375 → 0.38).
Money RoundCentsHalfEven(qint64 unitsTimes10000);

// The header fields a page hands to the save, as its edits hold them (texts as typed).
struct PrescriptionHeader {
    QString CFLSH0;                          // the page's number
    QString YFBMBH;                          // code of the page's pharmacy combo
    QString YPDLBH;                          // western: the kind combo ("0"/"1"); narcotic: the pharmacy's drug class
    QString ZYTS00;                          // herbal EditZYTS, narcotic seEditZYTS
    QString ZYDJS0;                          // herbal EditDJTS
    int timesPerDayItem = 0;                 // herbal ECbMRFYCS: items "", "2", "3"
    QString BZID00;                          // narcotic: the diagnosis picked in IptEdtDMZD; empty none
    Money CFZJE0;                            // FPrescriptionAmount
    QString BRDZ00;                          // narcotic IptEdtBRDZ
    QString TSBZBH;                          // the page's special-disease combo; empty none
    bool ZYSFJJ = false;                     // herbal chk_sfjj
    QString ZYNJJL;                          // herbal edt_njjl, may be empty
    QString ZJZFID;                          // herbal whole-dose instruction picked
    QString ZYMRJS;                          // herbal EditMRJS
    QString DYCJSL, DYCJQL, DECJSL, DECJQL;  // herbal decoction edits, may be empty
    int TSYS00 = -1;                         // the light of the last review at save
};
// The save's header statement for a page (tag 1, 2, 3): a new prescription (flag 2)
// inserted with all its columns, a modified one (flag 1) updated by its number keeping
// its visit, patient, kind, state and charge columns. The visit, patient, doctor and
// departments come from the visit's CurGhxx, CurBrxx and EmpHomeDeptNo, doctorId and
// loginDeptId; the entry date and time are the database's. Database errors reach the
// caller.
void WritePrescriptionHeader(DbSession& db, const VisitContext& visit, PageTag tag, int editFlag,
                             const PrescriptionHeader& header, const QString& doctorId, const QString& loginDeptId);
// The same with the visit, patient, doctor and departments of the save (SaveVisitValues).
void WritePrescriptionHeader(DbSession& db, PageTag tag, int editFlag, const PrescriptionHeader& header,
                             const SaveVisitValues& visit);

// What the rebuild of the pharmacy copy needs beyond the doctor's copy.
struct PharmacyCopyFacts {
    QString CFLSH0;                  // the number saved
    bool anyPageModified = false;    // one of the three prescription pages has flag 1
    bool herbalUnderReview = false;  // herbal page with YF_ZYCF_SFSH on: state "4"
    QString birthDate;               // the visit's CurBrxx.BRCSRQ
    QString employeeName;            // CurEmpName
};
// Inside the save's unit of work, after the doctor's header and lines are written: the old
// pharmacy copy of the number removed (keeping its BCCFH0) when a page is being modified,
// then header and lines copied from the doctor's copy. Lines whose drug has left the
// drug dictionary are not copied; quantities and prices go into the pharmacy's unit by
// the drug's NSBL00. Database errors reach the caller.
void RebuildPharmacyCopy(DbSession& db, const PharmacyCopyFacts& facts);
// Its two halves: the old copy of a number removed, answering its BCCFH0 (empty without
// one); the copy written from the doctor's copy with that BCCFH0.
QString RemovePharmacyCopy(DbSession& db, const QString& cflsh0);
void CopyToPharmacy(DbSession& db, const PharmacyCopyFacts& facts, const QString& supplemented);
// SP_YS_YJXMZDDC in the caller's unit: the treatment requests the prescription's usages and
// skin tests bring by the rules of MZ_DCXMGZ (an infusion its 静脉输液), derived again for
// the prescription of the registration GHH000 (its requests still only requested are
// replaced). The emergency flag follows the registration's category ("急诊"); a herbal
// prescription derives by its decoction usage too. Database errors reach the caller.
void DeriveRequests(DbSession& db, const QString& cflsh0, const QString& GHH000, const QString& GHLBMC,
                    const QString& empName, bool herbal);

// The pharmacy-copy row a page shows for its prescription: the state and the name of the
// doctor who saved it.
struct PharmacyRow {
    bool found = false;
    QString CFZT00;
    QString YSXM00;
};
// Western page: the rows of the visit with the number or supplementing it; of two or
// more, the one supplementing the number (BCCFH0 equal to it).
PharmacyRow ReadWesternPharmacyRow(DbSession& db, DbId ghid, const QString& cflsh0);
// Herbal and narcotic pages: the row of the number.
PharmacyRow ReadPharmacyRow(DbSession& db, const QString& cflsh0);
