#pragma once
#include "common/PageTag.h"
#include <QString>

class PatientCover;

class DbSession;
class PrescriptionLinesModel;

// What the prescription pages ask and look up once a drug has been chosen in a drug
// picker, before the line takes it: the insurance special disease's catalogue, the
// patient's recent prescriptions of the drug, his drug history, the drug's monitoring
// text and the special disease's hint; and the values a chosen drug or usage works out:
// the dose by the usage, the dose the patient is proposed, the default skin test. Plain
// rules over the session: the questions go through the program's message boxes, values
// are bound, database errors reach the caller.

// TfrmYS_CFLR.CheckSpecialDiseaseDrug: with WsParams.YS_XZYPSSFPDTSBZML "Y", an insured
// patient (centre class) and a special disease chosen, the drug must be one the disease
// allows (SF_YF_TSBZYPXZTS); a refusal shows the database's text as a warning and answers
// false.
bool CheckSpecialDiseaseDrug(DbSession& db, const QString& drugId, const QString& specialDisease,
                             const QString& ybzxlb);

// TfrmYS_CFLR.GetSpecialDiseaseDrugHint: SF_YS_GETTSBZTSXX for the patient, the drug and
// the special disease chosen on the page, trimmed; empty unless WsParams.YS_TSBZXZCFXM is
// "Y" and a special disease is chosen.
QString SpecialDiseaseDrugHint(DbSession& db, const QString& patientId, const QString& drugId,
                               const QString& specialDisease);

// The drug's monitoring text (BM_YD0000.NDJCTS), trimmed.
QString DrugMonitoringText(DbSession& db, const QString& drugId);

// What the steps of a chosen drug concern: the drug (its id and the stock unit's factor
// and name for the repeat question), the patient, his insurance centre class and the
// special disease chosen on the page.
struct DrugChoiceAsk {
    QString drugId;
    QString stockFactor;  // K2J000 of the picker's row
    QString stockUnit;    // KCDW00 of the picker's row
    QString patientId;
    QString ybzxlb;
    QString specialDisease;
    bool historyAsked = true;  // the drug history of SF_YS_GETBRLSYPYYL (not on the herbal page)
    bool repeatAsked = true;   // the 15-day repeat question (not on the herbal page)
};

enum class DrugChoiceAnswer {
    Take,          // the line takes the drug
    RefusedHide,   // the special disease refused it: the picker closes, the line stays
    RefusedAgain,  // a question was answered No or the history refused: the picker stays
                   // open and empty for another drug
};

// The steps of a chosen drug before the line takes it, in their order:
// 1. the special disease's catalogue (CheckSpecialDiseaseDrug);
// 2. with WsParams.YS_XCYCFTZYPSFTS15TNYL "Y", what the patient was given of the drug in
//    the prescriptions of the last 15 days that were not voided, in stock units:
//    "在过去的15天内,该病人该药品已开" + quantity + unit + ",是否继续增加?" (caption "询问");
// 3. the drug history SF_YS_GETBRLSYPYYL: refused with the text as a warning when
//    WsParams.YS_YYSYTSTS contains "Y", else the text + ",是否继续增加?";
// 4. the monitoring text and the special disease's hint as one information box.
// noteForRepeat is appended after "\r" to the repeat question.
DrugChoiceAnswer AskDrugChoiceSteps(DbSession& db, const DrugChoiceAsk& ask, const QString& noteForRepeat = {});

// What the patient got of the drug in the prescriptions of the last 15 days that were not
// voided (the pharmacy's copies), in stock units (each line's quantity × its factor over
// the stock factor, rounded to 3 places); 0 when none.
double RecentQuantityOfDrug(DbSession& db, const QString& patientId, const QString& drugId, const QString& stockFactor);

// TfrmYS_CFLR.GetUsageDoseFactor: YFDYJL of the usage (1 when it puts none on the dose).
double UsageDoseFactor(DbSession& db, const QString& usageId);
// TfrmYS_CFLR.GetUsageDose: the drug's dose per unit ZJJL2J × factor as the dose text
// ("0.0999" → "0.1", cut to 5 characters); "-1" when the drug has none (the dose stays);
// the factor itself when the drug is not in the dictionary.
QString UsageDose(DbSession& db, const QString& drugId, double factor);
// The dose text of a usage factor for the drug of ZJJL2J (the formatting of UsageDose).
QString UsageDoseText(double perUnit, double factor);
// TfrmYS_CFLR.GetDoseQuantity: SF_YS_GETCLY for the drug, the dose and the patient; the
// dose itself when the function fails.
QString DoseQuantity(DbSession& db, const QString& drugId, const QString& dose, const QString& patientId);

// The drugs of a prescription's lines priced from the pharmacy now chosen for it (its
// view for the page and the patient: the retail price of a stock unit and, for an insured
// patient who is not self-paying, the insurance class and ratio): a prescription goes to
// one pharmacy with that pharmacy's prices. A line whose drug the pharmacy does not keep
// leaves the prescription; the answer names them ("\"name\"", in line order).
QStringList PriceLinesFromPharmacy(DbSession& db, PrescriptionLinesModel& lines, PageTag tag, const QString& pharmacy,
                                   const PatientCover& cover);
