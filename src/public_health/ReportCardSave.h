#pragma once
#include "db/DbId.h"
#include "public_health/ReportCardTexts.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <QtGlobal>
#include <vector>

class DbSession;

// The report card as the window holds it, in either layout, and the rules that check it,
// write it into YS_CRBDJ0 and confirm it. The window copies its controls into the entry
// (ReportCardEntry) and takes back what the rules change; the rules show their messages
// through the message boxes and never touch a control.

struct ReportCardEntry {
    bool newLayout = false;

    // ---- the patient -----------------------------------------------------------------
    QString name;                 // EcbHZXM
    bool nameIsFirstItem = true;  // the name combo shows its first item (the patient's own name)
    QString parent;               // EdtHEJZ
    QString department;           // EdtKS (shown only)
    QString identityNo;           // EdtSFZH
    QString sex;                  // EcbXB
    bool birthKnown = false;      // the tick box of dtpCSRQ
    QDate birthDate;
    QString age;        // EdtNL
    QString actualAge;  // Edt_SZNL; its unit is box 73 岁, 74 月 or 75 天
    QString workUnit;   // EdtGZDW
    QString phone;      // EdtLXDH
    // Older layout: the combos 病人属于 EcbBRSY, 职业 EcbZY, 病历分类 EcbBLFL1 and EcbBLFL2,
    // 卡片类型 EcbKPLX as shown. Newer layout: OriginText, OccupationText, CaseClassText,
    // CaseCourseText and CardKindText of the window.
    QString origin;
    QString occupation;
    QString caseClass;
    QString caseCourse;
    QString cardKind;
    QString otherOccupation;  // EdtQTZY (newer layout)

    // ---- the address -------------------------------------------------------------------
    QString province, city, county, township;  // EcbSheng, EcbShi, EcbXian, EcbXiang
    QString village, houseNo;                  // EcbSZC, EcbMP, as typed
    QString fullAddress;                       // EdtLXDZ

    // ---- the disease -------------------------------------------------------------------
    QDate onsetDate;                                                   // dtpFBRQ
    QDate diagnosisDate;                                               // dtpZDRQ
    QTime diagnosisTime;                                               // dtpZDSJ
    bool dead = false;                                                 // ChbSWRQ
    QDate deathDate;                                                   // DtpSWRQ / dtpSWRQ
    QString diseaseName;                                               // EdtJBMC
    QString closeContact;                                              // EcbYWXTZZ's code: "0" 无, "1" 有
    QString otherDiseases;                                             // EdtQTCRB0
    QString correctedName;                                             // EdtDZJBMC
    QString withdrawReason;                                            // EdtTKYY00
    QString remark;                                                    // EdtBZ
    std::vector<bool> boxes = std::vector<bool>(kLastBox + 1, false);  // CheckBox1 … CheckBox114

    // ---- the report --------------------------------------------------------------------
    QString reporter;            // EdtTKYS as shown
    QString reporterStaffNo;     // the sixth value of its chosen row; empty when none was chosen
    QDate reportDate;            // dtpTKRQ
    QTime fillTime;              // dtpTKSJ
    QString reportingUnit;       // EdtBGDW (newer layout)
    QString reportingUnitPhone;  // EdtBGDWDH (newer layout)

    // ---- the window's state ------------------------------------------------------------
    QString visitId;       // the opening's CardVisitId
    qint64 patientId = 0;  // the opening's CardPatientId (0 for none)
    // The card in hand (the opening's CardId): a write puts the id it wrote here; a
    // failed one leaves it as it was.
    DbId cardId;
    QString shownCardNo;       // LbllKPBH: the number of the card on screen, empty for a new card
    QString diagnosisId;       // ZDXXID of the card query's current row
    QString attachedCardLink;  // AttachedCardLink
};

// HasDiseaseChosen: a box of the four disease frames is ticked, or the other-disease text
// holds something.
bool HasDiseaseChosen(const ReportCardEntry& e);

// Where a refused check wants the focus: the control's objectName, empty for none.
struct CardCheck {
    bool ok = true;
    QString focus;
};

// The checks of the save, in the layout's order; the first that fails shows its message
// (through the message boxes) and ends them. The duplicate-card check (algorithm D) runs
// at its place with its own plain message box. The newer layout's checks also put the
// default case course "未分类", the occupation of the ticked box and the age recomputed
// from the birth date into the entry.
CardCheck CheckReportCardForSave(DbSession& db, ReportCardEntry& e);
// The confirmation's second look at the fields: a subset of the same checks.
CardCheck CheckReportCardForConfirmation(ReportCardEntry& e);
// Algorithm D on the entry's patient and disease name: false (after the 重复报卡 message)
// for a duplicate of an earlier confirmed card. An earlier card outside the window shows
// the 现在需要再次登记 message and lets the save go on: the encounter and registration
// windows ask for a new card in that case, which the save must then be able to store.
bool CheckDuplicateCard(DbSession& db, const ReportCardEntry& e);
// Algorithm P: false (after the message) when the patient already has a card of a
// disease reported once per patient that the entry ticks (boxes 4, 7, 25, 64).
bool CheckOncePerPatient(DbSession& db, const ReportCardEntry& e);
// The notice on leaving the disease name or the other-disease lookup (it blocks nothing):
// the plain message about the patient's earlier confirmed card of the disease, when there
// is one.
void ShowDuplicateCardNotice(DbSession& db, qint64 patientId, const QString& disease, const QDate& diagnosisDate);

// How a write of the card ended.
enum class CardWrite {
    Saved,              // committed (a failed marking of the visit afterwards is reported)
    Refused,            // a rule refused (message shown); nothing written
    NeedsAttachedCard,  // a hepatitis-B card without its attached card: the window offers it
    Failed,             // an error; rolled back, "保存失败! "/"确认失败! " shown
};

// The card write of a save (steps W1 to W13): the row of the visit and card number
// deleted and inserted again with the disease flags, in one unit of work with the
// once-per-patient rule, the attached-card rule and the immediate confirmation of
// "YS_CRBBGKDJSSFZJQR"; then, under WsParams.YS_YQBGBZSFKYXG "N", the visit's record
// marked for epidemic reporting. On success the card number written comes back in
// cardNo and e.cardId holds the id written; on failure e.cardId is as before.
CardWrite SaveReportCard(DbSession& db, ReportCardEntry& e, QString& cardNo);
// The confirmation's write: the same row written again by the logged-in user and then
// confirmed by confirmerNo, in one unit of work; "确认成功!" when it is committed.
CardWrite WriteConfirmedCard(DbSession& db, ReportCardEntry& e, int confirmerNo, QString& cardNo);

// Algorithm Q up to the write, for the card row in hand (its SFQR00 and CZY000): the
// checks of the right, the operator, the fields and the identity of the confirming
// person (checked on the journal session). True with that person's staff number when
// the card may be written as confirmed; false when a step refused (its message shown) or
// nothing is to be done.
bool PrepareCardConfirmation(DbSession& db, DbSession& journal, ReportCardEntry& e, const QString& rowConfirmed,
                             const QString& rowOperator, int& confirmerNo, QString& focus);
