#pragma once
#include "common/EncounterState.h"
#include "prescription/TemplateUse.h"

#include <QString>
#include <QVariantMap>
#include <functional>
#include <vector>

class DbSession;

// Quoting an earlier prescription of the patient into the prescription being written
// (上一方 / 下一方 while a prescription page is in edit): the patient's previous or next
// prescription of the page's kind from the quote cursor on is found, its lines are checked
// against today's pharmacy (stock, stopped drugs, concentration notes, maximum doses, the
// patient's recent use of a drug, the doctor's prescribing levels) and appended to the
// page's lines as quoted lines (CFMXZT "1") with today's price and insurance class. A
// second quote replaces the lines of the first; lines typed by hand stay. Nothing is
// written: the visit's save writes the quoted lines as new lines of the prescription.

// The lines of the page a quote goes into: the template target's lines, and what a quote
// does besides.
class IQuoteLineTarget : public ITemplateLineTarget {
public:
    // The grid's current line; -1 without one.
    virtual int CurrentLine() const = 0;
    virtual void DeleteLine(int row) = 0;
    // The source's entry time ("YYYYMMDD HH:MM:SS", empty when it has none) and the name
    // of the doctor who wrote it, into the page's header (EdtXYKFSJ, EditXYKFYS …).
    virtual void ShowQuoteSource(const QString& entryTime, const QString& doctorName) = 0;
    // The old-state line of the quoted prescription (ShowWesternPrescriptionState with
    // "1", then with "0").
    virtual void ShowQuotedState(const QString& number) = 0;
    // The narcotic page's dose count seEditZYTS; other pages ignore it.
    virtual void SetDoseCount(const QString&) {}
};

// The page, patient and doctor a quote runs for.
struct PrescriptionQuoteContext {
    PageTag tag = PageTag::Western;  // 1 western/patent, 2 herbal, 3 narcotic
    bool next = false;               // 下一方 (true) or 上一方
    QString kind;                    // western: the kind combo's value "0" western, "1" patent
    QString cursor;                  // FQuoteCfNo: the number the search starts from
    QString BRID00;                  // the patient
    QString GHH000;                  // the open registration
    QString doctorId;                // CurEmpNo (the doctor's own prescriptions only, YS_ZYYBRCF)
    QString pharmacyCode;            // YFBMBH of the page's pharmacy; empty without one
    QString pharmacyName;
    QString number;           // the prescription being written (CFLSH0 of the new lines)
    PatientCover cover;       // the patient's
    PrescriberLevels levels;  // the doctor's levels
    // herbal: the decoction usage and frequency the new lines take
    QString herbalUsageId;
    QString herbalFrequencyId;
    // narcotic: whether the grid's total column can be typed into
    bool totalEditable = true;
    // herbal: TfrmYS_CFLR.CheckOverDose for a drug and dose; true when the dose is above
    // the drug's maximum, with the reason chosen (empty: none). Unset: no check.
    std::function<bool(const QString& drug, const QString& dose, QString& reason)> overDose;
};

struct PrescriptionQuoteOutcome {
    bool found = false;    // a source prescription was found (the cursor moved to it)
    QString source;        // its number
    bool refused = false;  // found, but nothing quoted (recent use, prescribing levels)
    int appended = 0;      // lines appended
    QString missing;       // "\"name(id)\"," for each drug the pharmacy does not keep
    QString stopped;       // the same for the drugs it has stopped
};

// The source prescription of the context (steps 3 and 4): its number, entry date and time
// and the name of its doctor. found false when there is none. Database errors reach the
// caller.
struct QuoteSource {
    bool found = false;
    QString CFLSH0;
    QString SRRQ00, SRSJ00;
    QString ZWXM00;
    QString ZYTS00;
};
QuoteSource FindQuoteSource(DbSession& db, const PrescriptionQuoteContext& context);

// TfrmYS_CFLR.TBtnLastClick on a prescription page in edit: finds the source, moves the
// cursor (context.cursor) to it, checks and appends its lines, with every message of the
// quote. Database errors reach the caller; the lines appended so far stay on the page.
PrescriptionQuoteOutcome QuotePrescription(DbSession& db, PrescriptionQuoteContext& context, IQuoteLineTarget& target);

// TfrmYS_CFLR.RemoveQuotedDrugLines: every line without a drug or with the state given
// (CFMXZT "1" quoted lines; the keys F8 and Esc remove "2" template lines and "1" quoted
// lines, without the drugless ones) removed from the first line on. Answers how many.
int RemoveLinesOfState(IQuoteLineTarget& target, const QString& state, bool withoutDrug);
