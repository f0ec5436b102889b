#pragma once
#include "common/PageTag.h"
#include "requests/RequestRecords.h"

#include <QString>

class DbSession;
struct LisConnection;

// Cancellation (冲销) of charged requests at the doctor's desk: the cancellation request
// recorded by SP_YS_YJYWCX (the charging desk completes it with the refund), an optional
// replacement copy in state "0", and the withdrawal (撤销冲消申请) while the desk has not
// completed it. Charged documents are never changed in place.

// One closed line of a request page as the cancellation needs it.
struct CancelLine {
    QString YJDJH0;
    QString ZLXMJC;
    QString ZXSL00;  // executed quantity
    QString YJKSBH;  // executing department
    QString XMZT00;
};

// A line executed by another department than the login department can be cancelled only
// at that department's request.
bool ExecutedElsewhere(const CancelLine& line, int deptId);

// SP_YS_YJYWCX for the request and "commit", in a unit of work. Database errors reach the
// caller with nothing written.
void RecordCancellation(DbSession& db, RequestProcs& procs, const QString& YJDJH0, int doctor, int deptId);

// The other-items copy of a cancelled request (CancelRequestAndCopy steps 4.1 to 4.5): a
// new number; the request row copied in state "0" with CXDJH0 = the cancelled request;
// its detail items copied; priced (SP_YJ_YWJJ00_NOCOMMIT); the prescription derived from
// the copy records the one it replaces; one unit of work ending with commit. A failure
// is shown under the text of the step that failed (copy, detail items, pricing), so the
// doctor knows how far it came, and leaves nothing. Returns the copy's number or empty.
QString CopyCancelledRequest(DbSession& db, RequestProcs& procs, const QString& YJDJH0);

// The 冲销 of the other-items page's closed line: the executed-elsewhere refusal, the
// question, the cancellation (a database refusal shown as already cancelled), then with
// WsParams.MZYS_CXSFTSFZ "Y" the offer of a copy. The card check comes first and is the
// caller's. True when the cancellation was recorded.
bool CancelOtherItemRequest(DbSession& db, RequestProcs& procs, const CancelLine& line, int doctor, int deptId);

// The 冲销 of the exam page's current request: the executed-elsewhere refusal; nothing for
// a request below "2"; the doctor asked to confirm; the cancellation and its success
// shown (a database refusal shown as already cancelled); then with WsParams.MZYS_CXSFTSFZ
// "Y" and the doctor's Yes the replacement copy (SP_YJ_JYFZ00) committed on its own, so a
// failed copy leaves the cancellation standing (the failure shown as the cancellation's
// error). The card check is the caller's. True when the cancellation was recorded.
bool CancelExamRequest(DbSession& db, RequestProcs& procs, const CancelLine& line, int doctor, int deptId);

// TfrmYS_CFLR.CancelRequestAndCopy: the cancellation of one request (a failure shown as
// already cancelled) and, with Copy, its other-items copy.
bool CancelRequestAndCopy(DbSession& db, RequestProcs& procs, const QString& YJDJH0, bool copy, int doctor, int deptId);

// The card check of every 冲销: unless the patient's card was last read as a magnetic card
// or the registration is of class "0", a patient whose valid card is a chip card must
// present it; otherwise Refusal is shown and false given.
bool CardPresentedForCancel(DbSession& db, const RequestVisit& visit, const QString& refusal);

// The 冲销 of a prescription page (tag 1 western, 2 herbal, 3 narcotic) for the page's
// current prescription: only its prescribing doctor, only while charged and not dispensed,
// the pharmacy's conditions of WsParams.YS_SFTHHCCX; the question, the offered copy, the
// cancellation request (SP_YS_CFTY) committed in a unit of work; the drug-review interface
// told (YS_SFSYDTPASSXT "M"); on the western page the charged requests derived from the
// prescription cancelled too, copied when a copy was asked for (an executed one only when
// the login department executed it). Shows its messages; true when recorded.
bool CancelPrescriptionDocument(DbSession& db, RequestProcs& procs, const QString& CFLSH0, PageTag tag,
                                const RequestVisit& visit, const QString& caption);

// A line of the visit summary that a withdrawal acts on.
struct SummaryLine {
    QString CFLSH0;  // the cancellation row's number (a request) or a prescription number
    QString CFBZ00;  // "1" prescription
    QString CFLB00;  // "4" lab
    QString CFMC00;  // name
    QString cxcfh0;  // the document the cancellation request cancels
    QString zt0000;  // state
    QString KDYS00;
    QString YJFZH0;  // the specimen group of a lab line
    QString ZYHGHH;  // the registration number
};
// The document a cancellation row of the visit summary cancels, empty for any other row: a
// request's CXDJH0 when its quantity is below 0, a prescription's BCCFH0 when its total is
// below 0. Database errors reach the caller.
QString CancelledDocument(DbSession& db, const QString& CFLSH0, bool prescription);
// Whether the summary's popup offers the withdrawal for the line: a cancellation request
// (cxcfh0 set) in state 0 or 1 ordered by the logged-in doctor.
bool WithdrawalOffered(const SummaryLine& line, int doctor);
// MCxcxsqClick for a request line: asks the doctor to confirm with the line's name,
// withdraws it (SP_YJ_CXCX00), commits and shows the success; a prescription line the same
// through SP_YS_CFCXCX. A failure is shown under Caption. With the laboratory on (Lab), a
// lab line goes as WithdrawLabCancellation (LabRequests.h) takes it: the group of its
// replacement copy leaves the laboratory first, a removal it may refuse (the withdrawal is
// then not made), and the request's own group is sent again after the commit. CardFaceNo
// is the patient's KMH000. True when withdrawn.
bool WithdrawRequestCancellation(DbSession& db, RequestProcs& procs, const SummaryLine& line, int doctor, int deptId,
                                 const QString& caption, const LisConnection* lab = nullptr,
                                 const QString& cardFaceNo = {});
