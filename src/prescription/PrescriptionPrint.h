#pragma once
#include "common/PageTag.h"
#include "common/VisitSaveParts.h"
#include "print/PrintTemplate.h"

#include <QString>
#include <memory>

class DbSession;
class PageDocument;
struct PrescriptionDraft;
class EncounterWindowState;

// The printed prescription. A prescription prints from the pharmacy's copy (YF_MZCF00, or
// the inpatient YF_ZYCF00): its drug class and form category choose a layout beside the
// program and two print views; the header view's rows fill the layout's named text boxes
// and the lines view's rows are its grid. The layouts are files of our own under the
// names of the hospital's report files, holding the template engine's layout text
// (print/ReportLayoutFile.h) in place of a report:
//
//   category      herbal (drug class "2")              other drug classes
//   "0"           第一类精神药品中药处方.fr3              第一类精神药品西成药处方.fr3
//   "2", "3"      非第一类精神药品中药儿童处方.fr3         非第一类精神药品西成药儿童处方.fr3
//   other, empty  非第一类精神药品中药处方.fr3            非第一类精神药品西成药处方.fr3
//
// Settings: WsParams.YF_ZJKFDDDYGS ("2" the copy label "第二联" and numbered western and
// patent lines; "3" the department line from the database, the header row -1 unused and
// the herbal text box 300 wide in the preview; otherwise "第一联"), WsParams.YS_CFPrinter
// (the user's prescription printer).

// The layout file of a category and drug class.
QString PrescriptionLayoutFile(const QString& category, const QString& drugClass);

// Everything a print of one prescription is made of.
struct PrescriptionPrint {
    QString number;     // as the caller gave it
    QString source;     // "0" outpatient, any other inpatient
    QString mode;       // "1" preview with the reprint mark, "0" print, any other print plainly
    QString drugClass;  // YPDLBH of the pharmacy copy; empty without one
    QString category;   // CFDGS0, else SF_YF_GETCFDGS0
    QString headerView;
    QString linesView;
    QString layoutFile;  // the layout's file name
    bool layoutFound = false;
    QString copyLabel;  // "第一联" or "第二联"
    // The layout read, its text boxes filled, its grid's rows (GridData) the print rows.
    TPrintTemplate report;
};

// The steps of the print up to the printer: the pharmacy copy's class and category, the
// views, the layout (a missing file leaves an empty report, without a message), the
// number, the department line of layout "3", the copy label, the header rows and the lines
// (numbered under layout "2" for western and patent drugs). Database errors reach the
// caller.
PrescriptionPrint PreparePrescriptionPrint(DbSession& db, const QString& Number, const QString& Source,
                                           const QString& Mode);

// The pages of a prepared print (nothing without a layout).
void DrawPrescriptionPrint(PrescriptionPrint& print, PageDocument& doc);

// PrintPrescription: prints one prescription (Mode "1" shows the preview, from which the
// user prints), on WsParams.YS_CFPrinter when it is set. Failures are reported with
// "打印错误，请联系管理员!", never raised. A number without a layout prints nothing.
void PrintPrescription(DbSession& db, const QString& Number, const QString& Source, const QString& Mode);

// The page print buttons and the print on save: PrintPrescription with Source "0" between
// the switch to the user's prescription printer and the switch back. Nothing for a blank
// number.
void PrintPrescriptionOnPrinter(DbSession& db, const QString& Number, const QString& Mode);

// The print buttons of the prescription pages (BtnPrint western/patent: preview, Mode
// "1"; BtnZYPrint herbal and BtnDMPrint narcotic: print at once, Mode "0"): only the
// active page prints, and only when its current line belongs to a prescription (its
// CFLSH0 not blank). False when nothing was printed.
bool PrescriptionPrintButtonClick(DbSession& db, PageTag pageTag, PageTag activeTag, const QString& currentLineNumber);

// "打印处方" of the visit summary's pop-up menu: a row of a prescription (CFBZ00 "1") with
// a number, when WsParams.YS_MZCFSFTD is "7", prints at once as the herbal button does.
// False when nothing was printed.
bool PrintSummaryPrescription(DbSession& db, const QString& CFBZ00, const QString& CFLSH0);

// PrintUnpaidPrescriptions: the visit's open prescriptions printed with the record
// (WsParams.YS_BLDYSFDYCFD "Y" and WsParams.YS_MZCFSFTD "7"): true without printing when
// the first is off; false when the second is off or no prescription is open; else every
// open one printed on the user's prescription printer, true. Database errors reach the
// caller.
bool PrintUnpaidPrescriptions(DbSession& db, qint64 GHID00);

// Print on save (Login.INI [other] BCCFZJDY "Y", IniPrintAfterSave): a prescription page's
// part of the visit's save that prints the prescription the page saved, at once on the
// user's prescription printer, after the commit. A failed print is reported by the print
// and never undoes the save.
class PrescriptionPrintOnSavePart : public IVisitSavePart {
public:
    // The visit's state holds the workstation's choice (IniPrintAfterSave), read at each save.
    PrescriptionPrintOnSavePart(PrescriptionDraft& draft, const EncounterWindowState& state)
        : m_draft(draft), m_state(state)
    {
    }

    SaveStep Step() const override { return SaveStep::PrescriptionFollowUps; }
    bool TakesPart(const SaveRun& run) const override;
    bool CheckBeforeSave(SaveRun&) override { return true; }
    void Write(UnitOfWork& work, SaveRun& run) override;
    void AfterCommit(SaveRun& run) override;

private:
    PrescriptionDraft& m_draft;
    const EncounterWindowState& m_state;
    QString m_number;
};
