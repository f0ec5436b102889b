#pragma once
#include "db/DbId.h"

#include <QString>
#include <QStringList>

class DbSession;
class IEncounterFrame;
class OtherItems;
struct RequestVisit;

// Quoting another visit's requests into a request page being edited (上一单/下一单 while
// the exam, lab or other-items page is in edit): the doctor repeats an earlier visit's
// orders without typing them again.

// Which requests a visit must have to be stepped to.
enum class QuoteKind {
    Exam,  // exam and other items: outpatient requests of the item classes the pages list
    Lab,   // lab tests (item class "4")
};

// The patient's next (or previous) visit after (before) the visit `from` that has
// outpatient requests of the kind, not void and with a quantity; `skip` is never taken
// (none: no visit is skipped). None when there is no such visit. excludedKinds are the
// item classes the exam and other-items lists leave out (WsParams.YS_JCYPCZLXMLB).
// Database errors reach the caller.
DbId NeighbourRequestVisit(DbSession& db, DbId patient, DbId from, bool next, QuoteKind kind,
                           const QStringList& excludedKinds, DbId skip = DbId::none());
// One step of a request page's quote (上一单/下一单 while the page is edited): the quote
// cursors start at the open visit, the other button is enabled, and the pressed one is
// disabled when there is no such visit (none is answered); otherwise the quote cursor
// moves to the visit found. skipRecordVisit leaves out the visit whose record the record
// page shows (the other-items page). Database errors reach the caller.
DbId StepQuoteVisit(IEncounterFrame& frame, bool next, QuoteKind kind, const QStringList& excludedKinds,
                    bool skipRecordVisit);
// The registration number of a visit (empty when it has none).
QString RegistrationNumberOf(DbSession& db, DbId visit);

// The other-items page's quote (OtherItems' open lines): the lines of the previous quote
// (YJMXZT "1") and the lines without an item go; the visit's requests of the listed kinds
// (not void, not reversed, with a quantity) are appended as quoted lines: their item,
// quantity, amount, notes and diagnosis, the visit and patient as they were (the save gives
// each its own number under the open visit), YJMXZT "1", and the executing department the
// item has now for the login department. Returns how many lines came; the first source's
// number and doctor name in firstNumber and firstDoctor. Database errors reach the caller.
int QuoteOtherItems(OtherItems& items, DbId visit, const RequestVisit& open, const QStringList& excludedKinds,
                    QString& firstNumber, QString& firstDoctor);
// RemoveQuotedRequestLines: every line without an item or marked quoted ("1") removed.
void RemoveQuotedRequestLines(OtherItems& items);
