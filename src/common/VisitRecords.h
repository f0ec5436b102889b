#pragma once
#include "db/DbId.h"
#include "core/Money.h"

#include <QString>
#include <array>
#include <optional>

class DbResult;

// The records of a visit: the registration, the patient, the documents the encounter's
// pages show, the patient's special physiology and an appointment. The encounter window
// holds its visit's records in its VisitContext (common/VisitContext.h); the waiting-queue
// and registration windows hold the ones they prepare. The records start empty (texts
// empty, numbers 0, ids none); the windows that use them fill and clear them.
//
// Visit, patient and record ids are DbId, fees and balances Money: code compares and
// adds them as values. Where an id is shown or handed on as text (to a screen, a file,
// an outside program) it is written with toString(), which writes "-1" for none, as the
// outside programs and stored rows expect.

// The registration of a visit: one row of SF_BRXXB0 as the windows need it.
struct t_Ghxx {
    QString GHLB00;  // registration category code
    QString GHLBMC;  // registration category name
    QString GHH000;  // registration number; empty: no visit is open
    DbId GHID00;     // visit id (the registration row); none ("-1" as text): no visit
    QString GHKS00;  // registering department
    QString JZYS00;  // seeing doctor (employee number)
    QString JZYSXM;  // seeing doctor's name
    QString JZKS00;  // seeing department
    QString GHKSMC;  // registering department's name
    QString SFCZ00;  // first-visit flag; also the patient category of the fee calculation
    // How the patient's card is read for this visit: '0' when the registration's category
    // LBBH00 is "0" (or the patient was named by a number without a card), '1' chip card,
    // '2' magnetic card.
    char CardKind = '\0';
    bool RegistrationValid = false;  // a registration is in the record; requests need it
    bool FeeCollected = false;       // the registration row exists and its fee is settled
    Money FeeTotal;                  // GHFZJE (GHJE00 from the still-valid list), or the fee calculation's total
    Money FeeToCollect;              // cash part still to collect (second result of the fee calculation)
    QString HZLBMC;                  // queue category name
    bool SFNLYD = false;             // age privilege; "Y"/"N" to the fee calculation
    bool VisitClosed = false;        // THBZ00 of the registration is "2": the visit has been treated
    QString LBBH00;                  // registration category of the visit
    QString ZDFF00;                  // treatment principle text
    QString ZLFA00;                  // treatment plan text
    Money ChargedCashPart;           // cash part with the fee charged through the account
    QString HBQX00;                  // HBQX00 of the registration row, read by the prescription checks
    QString SFZZ00;                  // "1": a referral (as_SFZZ00 of the registration procedure)
    QString YGHH00;                  // former registration number (as_YGHH00)
    QString SFZRZY;                  // transfer-to-inpatient flag (as_SFZRZY)
};

// The patient of a visit: the columns of the patient view and of the card table.
struct t_Brxx {
    DbId BRID00;                  // patient id; none ("-1" as text): no patient chosen
    QString BRXM00;               // name
    QString BRXB00;               // sex
    QString BRCSRQ;               // birth date
    QString BRNL00;               // age text
    QString BRZY00;               // occupation
    QString BRBLH0;               // medical-record number
    QString FBBH00;               // charge class code ("3" insurance)
    QString FBMC00;               // charge class name
    QString YBLB00;               // insurance category
    QString ybzxlb;               // insurance centre category
    QString YBBRLB;               // insurance patient category
    QString YBMC00;               // insurance name
    std::optional<Money> ZYE000;  // account balance; none: the patient has no account
    std::optional<Money> ZYE001;  // second balance; none as above
    std::optional<Money> KYJE00;  // usable amount; none as above
    QString BRLX00;               // patient type
    QString ICKH00;               // card number of the patient's valid card (IC_YHXX00)
    QString KMH000;               // card face number of that card
    QString BRXX00;               // blood type
    QString BRJTDZ;               // home address
    QString BRDH00;               // telephone
    QString BRLXXM;               // contact person
    QString SFYDY0;
    QString BRSZSF;  // province
    QString BRSZS0;  // city
    QString BRSZZ0;  // town
    QString BRSZC0;  // village
    QString BRSZQY;  // district
    QString BRTZ00;  // weight
    int BRSS00 = 0;  // age in whole years
    QString SFXNH0;  // rural-insurance flag
    QString BRZTQK;  // patient state
    QString BRMZ00;  // nationality
    QString BRZJBH;  // identity document number

    // The patient of a row of VW_YS_BRXXB0 (any row with its columns): every field whose
    // column the row has, texts trimmed except SFXNH0 and BRZTQK (kept as stored), a
    // balance none when its column is NULL (no account row); a column the row lacks
    // leaves its field empty.
    static t_Brxx fromRow(const DbResult& row);
};

// The documents shown on the encounter pages. The prescription and request numbers are
// the documents' keys as the database keeps them (zero-padded digit texts): texts.
struct t_OperYwdh {
    DbId RecordId;           // visit id whose record the record page shows; none ("-1" as text)
    QString WesternCFLSH0;   // western/patent prescription number; empty none
    QString WesternYPDLBH;   // that prescription's drug class
    QString HerbalCFLSH0;    // herbal prescription number; empty none
    QString NarcoticCFLSH0;  // narcotic prescription number; empty none
    QString OtherYJDJH0;     // other-request number; "0" none
    QString LabYJDJH0;       // lab request number; "0" none
    QString ExamYJDJH0;      // exam request number; "0" none
};

// Special physiology of the patient in this visit.
struct t_TSBSL {
    bool Pregnant = false;
    bool Lactating = false;
    bool LiverImpaired = false;
    bool KidneyImpaired = false;
};

// The appointment being registered: 25 texts that the appointment window fills and reads.
struct t_yyxx {
    std::array<QString, 25> Items;
};

// The encounter's registration (CurGhxx) empty: texts empty except SFCZ00 "0" and SFZRZY
// "N"; GHID00 none; card kind '0'; the flags false; fee total 0. FeeToCollect, LBBH00,
// ChargedCashPart, HBQX00 and SFZZ00 keep their values: the desk registration sets them
// before it clears.
void ClearCurGhxx(t_Ghxx& g);
// The desk's registration (DeskGhxx) into the same state, except that GHLBMC, GHKSMC,
// ZDFF00, ZLFA00, YGHH00 and SFZRZY keep what the registration window chose.
void ClearDeskGhxx(t_Ghxx& g);
// RecordId none, the prescription numbers empty, the drug class "0", the request numbers "0".
void ClearCurOperYwdh(t_OperYwdh& o);
// The first 22 texts empty; the last three keep their values.
void ClearAppointmentInfo(t_yyxx& y);
// A patient record with no patient: texts empty, BRID00 none, no balances, age 0.
void ClearBrxx(t_Brxx& brxx);

// The special physiology of patient BRID00 in visit GHID00 from the visit's valid
// outpatient rows of BM_BRGMXX (class '4'): every flag false first, then only for a visit
// id above 0 (not none, not 0) the codes 1 pregnant, 2 lactating, 3 or 4 liver, 5 or 6
// kidney set their flag. Database errors reach the caller.
void LoadPhysiologicalStates(t_TSBSL& states, DbId BRID00, DbId GHID00);
