#pragma once
#include "common/PageTag.h"
#include <utility>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <vector>

class DbSession;
class IEncounterFrame;
class VisitContext;

// What a prescription page shows of its prescription: the header fields, the lines and
// what its loader decided. Texts as the edits show them.
struct PrescriptionShown {
    QString CFLSH0;  // the number edit (empty for an empty page)
    QString amount = QStringLiteral("0.00");
    QString doctor;
    QString state;
    QString entryTime;        // "YYYYMMDD HH:MM:SS"
    QString YFBMBH;           // pharmacy code of the header
    QString pharmacyName;     // its name (the combo's text)
    QString YPDLBH;           // western: "0" western, "1" patent; narcotic: the pharmacy's drug class
    QString TSBZBH;           // special disease
    QString doctorCopyState;  // YS_CFXXB0.CFZT00
    QString pharmacyState;    // YF_MZCF00.CFZT00 ("" without a pharmacy copy)
    // herbal header
    QString ZYTS00, ZYDJS0, ZYNJJL, ZYMRJS, DYCJSL, DYCJQL, DECJSL, DECJQL;
    bool urgent = false;             // chk_sfjj
    int timesPerDayItem = 0;         // ECbMRFYCS: "" 0, "2" 1, "3" 2
    QString wholeDoseInstruction;    // InputEditBDE_ZYZJZF
    QString wholeDoseInstructionId;  // its note id (ZJZFID)
    QString usageName, usageId;      // IptEdtCYYF
    QString frequencyName;           // IptEdtCYPC
    QString instruction;             // EditYyzf
    // narcotic header
    QString diagnosisName;        // IptEdtDMZD
    QString address;              // IptEdtBRDZ
    bool durationHidden = false;  // YYSJ00 and LCDW of DBgEhDMCF
    // the lines: the columns of YS_CFMX00 by name, with CFMXZT, CFSFFZ, CFTHBZ, THYY00 and
    // the names the grid looks up (YFMC, PCMC, PSMC); ROWNUM on herbal lines
    std::vector<QVariantMap> lines;
};

// LoadVisitOrders for the prescription pages, on the choice of a patient: the visit's
// latest western/patent (with its drug class), herbal and narcotic numbers into
// the visit's CurOperYwdh, empty where it has none, so that every sheet knows its prescription
// before it is shown. Nothing is shown and no button changes. Database errors reach the
// caller.
void LoadVisitPrescriptionNumbers(DbSession& db, VisitContext& visit);

// How UpdatePrevNextButtons limits its counts: to the visit shown (browsing) or to the
// patient (while a prescription is written, to quote from).
enum class PrevNextScope { Visit, Patient };

// The loading, display and navigation of one prescription page (tag 1 western/patent,
// 2 herbal, 3 narcotic) and the deletion of its prescription. Which prescription is
// current follows the visit's CurOperYwdh; the page's edit flag is the visit's
// EditFlagWestern, EditFlagHerbal or EditFlagNarcotic. The shared buttons and status texts go through the frame.
// Database errors of the loaders reach the caller.
class PrescriptionPageRules {
public:
    PrescriptionPageRules(PageTag tag, IEncounterFrame& frame);

    PageTag Tag() const { return m_tag; }
    const PrescriptionShown& Shown() const { return m_shown; }
    // The default whole-dose instruction of a new herbal prescription (YS_ZYCFKJSMRZJZFID):
    // its name and id, both empty for "0" or a note that is gone.
    std::pair<QString, QString> DefaultWholeDoseInstruction();

    // The page's number in CurOperYwdh and its edit flag.
    QString& CurrentNumber() const;
    int& EditFlag() const;

    // LoadWesternPrescription, LoadHerbalPrescription, LoadNarcoticPrescription: the
    // prescription of the number (empty or "0": the visit's latest) into the page. False
    // when nothing was done: no visit open, or the page is being edited.
    bool LoadPrescription(const QString& number);
    // tsXYCFShow, tsCYCFShow, tsDMCFShow.
    void ShowHandler();
    // The shared side buttons named for prescriptions (上一方, 下一方, 修  改): the sheet in
    // front speaks of its own documents, also while its prescription is written.
    void ShowCommandCaptions();
    // The visit's latest prescription of the page's kind into CurOperYwdh and the page
    // (LoadVisitOrders for one prescription kind).
    void LoadVisitOrders();
    // TBtnPrev/TBtnLast enabled by whether the visit (or the patient) has a prescription
    // of the page's kind below and above Key; both off for Key "0" or empty.
    void UpdatePrevNextButtons(const QString& key, PrevNextScope scope);
    // The patient's next (or previous) prescription number of the page's kind from the
    // page's current one, trimmed; empty when there is none.
    QString NeighbourNumber(bool next) const;
    // TBtnLast/TBtnPrev while the page is browsed: that prescription into the page; false
    // when there is none (nothing happens).
    bool Browse(bool next);
    // The old-state line (ShowWesternPrescriptionState, ShowHerbalPrescriptionState): for
    // Mode "1" empty; otherwise the name of the number's pharmacy state, empty when the
    // number has no pharmacy copy.
    QString PrescriptionStateLine(const QString& number, const QString& mode) const;

    // The delete command on this page: refuses a page being edited or without lines
    // (quietly), another doctor's prescription or one without a pharmacy copy, and one
    // charged, dispensed or returned; asks; then removes both copies and the requests
    // derived from it in one unit of work. After the commit the flag and the number are
    // cleared and the page shown again. True when the prescription was deleted.
    bool DeleteCurrent();

    // Emptied for a new patient: no prescription shown, the page's number cleared.
    void Reset();

private:
    void showEmpty();
    void showHeader(class DbResult& q);
    void openLines();
    void setEmptyPageButtons();
    QString kindCondition() const;

    PageTag m_tag;
    IEncounterFrame& m_frame;
    DbSession& m_db;
    PrescriptionShown m_shown;
};
