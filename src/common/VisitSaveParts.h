#pragma once
#include "common/PageTag.h"
#include "common/PatientCover.h"
#include "db/DbId.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <exception>
#include <functional>
#include <vector>

class DbError;
class DbSession;
class UnitOfWork;

// How a page takes part in the one save of a visit (TfrmYS_CFLR.TBtnSaveClick). The save
// controller (encounter/VisitSave.h) opens one UnitOfWork and asks every part, in the
// fixed order of SaveStep: first every part's CheckBeforeSave (before anything is
// written, so a refusal leaves nothing to undo), then every part's Write inside the unit,
// then the visit state of the registration row, the one commit, and every part's
// AfterCommit. A stop anywhere inside the unit rolls the whole unit back before its
// message shows; the pages keep their edit flags and their lines, so the doctor corrects
// and saves again.
//
// Parts hold no widgets: a page hands its lines to its part as plain rows of its item
// models, so the same parts are driven by the window, by the tests and by the soak
// program with no screen. Adding a page adds parts; it changes no line of the save.

// The fixed order of the writers. A page's part returns one of these; parts of one step
// run in the order the pages are listed.
enum class SaveStep : int {
    Western = 110,                // the western/patent prescription (tag 1)
    Herbal = 120,                 // the herbal prescription (tag 2)
    Narcotic = 130,               // the narcotic prescription (tag 3)
    Record = 200,                 // diagnoses, then the record row (tag 0)
    Lab = 300,                    // lab requests (tag 5)
    LabLN = 310,                  // newer lab page (tag 8)
    Exam = 320,                   // exam requests (tag 4)
    ExamLN = 330,                 // newer exam page (tag 10)
    Other = 340,                  // other requests (tag 6)
    RequestRestriction = 390,     // the visit's request restriction check
    DerivedRequests = 395,        // the requests the prescriptions' usages derive
    PrescriptionFollowUps = 400,  // derived requests, restrictions, charge at save
    TcmSyndrome = 410,            // the TCM syndrome asked for after the follow-ups
    // The drug review of the prescription page the save was pressed on: its check runs
    // after every page's checks, as the last word before anything is written; it writes
    // nothing.
    DrugReview = 900,
};

// The visit as the save writes it: plain values taken from the encounter's visit and
// login when the save starts (never read again from globals during the save).
struct SaveVisitValues {
    // the registration
    DbId GHID00;
    QString GHH000;            // as typed, unpadded
    QString GHLBMC;            // registration category name ("急诊" derives emergency requests)
    QString JZYS00;            // the registration's doctor; empty or "0" none
    bool visitClosed = false;  // SF_BRXXB0.THBZ00 is already "2" for this visit
    // the patient
    DbId BRID00;
    QString BRXM00, BRXB00, BRCSRQ, FBBH00, BRZJBH, ybzxlb;
    QString BRZTQK;  // the staff-retirement state the save may remind of
    // How the patient is covered, from the fee and centre codes above (what the save's
    // rules ask: whether he is charged through the insurance).
    PatientCover Cover() const { return PatientCover(FBBH00, ybzxlb, {}); }
    // the login
    QString doctorId;    // FDoctorId: the logged-in doctor's YGBH00
    QString deptId;      // FDeptId: the login department
    QString homeDeptId;  // EmpHomeDeptNo: the doctor's own department
    QString empName;     // CurEmpName
    // the save
    PageTag activeTag = PageTag::Record;  // T: the tag of the page the save was pressed on
    QString windowCaption;                // caption of the database-error boxes
};

// A row another workstation holds (lock wait, deadlock, conflicting change): the step
// failed through no fault of its own and may be tried again.
bool HeldByAnotherWorkstation(const DbError& e);
// The sentence when the patient's registration row is the one held.
QString RegistrationHeldText();

// How a stop of the save is told, after the unit has been rolled back.
struct SaveStop {
    enum Kind {
        Silent,       // nothing (the part has already said why, or the doctor declined)
        Warning,      // ShowWarning(text)
        Error,        // ShowError(text)
        Information,  // ShowInfo(text)
        Plain,        // a plain OK box with caption
        Detail,       // ShowDetailMessage(caption, text, detail, false)
        Database,     // ShowDBError(caption, detail) — the cleaned database text
    };
    Kind kind = Silent;
    QString caption;
    QString text;
    QString detail;

    static SaveStop warning(const QString& text) { return {Warning, {}, text, {}}; }
    static SaveStop information(const QString& text) { return {Information, {}, text, {}}; }
    static SaveStop error(const QString& text) { return {Error, {}, text, {}}; }
    // text: the step that failed. When another workstation holds the row (a lock wait, a
    // deadlock, a conflicting change) the box leads with heldText, or the error's own
    // sentence when heldText is empty, and text goes under the details with the server's.
    static SaveStop detailBox(const QString& caption, const QString& text, const DbError& e,
                              const QString& heldText = {});
    static SaveStop database(const QString& caption, const DbError& e);
    // Shows it (nothing for Silent).
    void show() const;
};

// Thrown by a part's Write (or by the controller) to end the save: the unit rolls back,
// then the stop is shown.
class SaveStopped : public std::exception {
public:
    explicit SaveStopped(SaveStop stop) : m_stop(std::move(stop)) {}
    const SaveStop& stop() const { return m_stop; }
    const char* what() const noexcept override { return "save stopped"; }

private:
    SaveStop m_stop;
};

// A question a part's Write must put to the doctor. No box waits while the save's unit
// holds rows: the part throws this (through SaveAnswers::Confirm), the save rolls its unit
// back, asks, and after a Yes writes every part again with the answer known.
// A question whose No goes on too (the part writes by either answer, through
// SaveAnswers::Choose) is written again after a No as after a Yes; noByDefault makes No the
// answer Enter gives. About names what the question asks about, under which its answer is
// kept (the question's text when it names no more than itself).
class SaveQuestion : public std::exception {
public:
    SaveQuestion(QString text, QString caption, bool noGoesOn = false, bool noByDefault = false, QString about = {})
        : m_text(std::move(text)), m_caption(std::move(caption)), m_noGoesOn(noGoesOn), m_noByDefault(noByDefault),
          m_about(about.isEmpty() ? m_text : std::move(about))
    {
    }
    const QString& text() const { return m_text; }
    const QString& caption() const { return m_caption; }
    bool noGoesOn() const { return m_noGoesOn; }
    bool noByDefault() const { return m_noByDefault; }
    const QString& about() const { return m_about; }
    const char* what() const noexcept override { return "save question"; }

private:
    QString m_text;
    QString m_caption;
    bool m_noGoesOn;
    bool m_noByDefault;
    QString m_about;
};

// The questions the doctor has answered in one save (or one unit of work that writes again
// after a question), kept by what each asked about. A question that names its subject
// itself is kept by its text; one that is put about each of several things with the same
// words (the hospital's restriction on each request written, then on the whole visit) is
// kept by that thing, so it is asked for each of them, and a Yes for one request answers
// nothing for the next or for the visit. The subject must stay the same when the unit is
// written again, where new rows may get other numbers.
class SaveAnswers {
public:
    // Inside the unit: goes on when the doctor already said Yes to Text; otherwise throws
    // SaveQuestion for the caller to roll back and ask.
    void Confirm(const QString& text, const QString& caption, bool noByDefault = false) const
    {
        ConfirmAbout(text, text, caption, noByDefault);
    }
    // The same, for a question asked about About (a request of a page, the visit).
    void ConfirmAbout(const QString& about, const QString& text, const QString& caption, bool noByDefault = false) const
    {
        if (!m_yes.contains(about))
            throw SaveQuestion(text, caption, false, noByDefault, about);
    }
    // Inside the unit, for a question the part writes by either answer: true after a Yes,
    // false after a No; otherwise throws SaveQuestion (whose No goes on) to be asked.
    bool Choose(const QString& text, const QString& caption) const
    {
        if (m_yes.contains(text))
            return true;
        if (m_no.contains(text))
            return false;
        throw SaveQuestion(text, caption, true);
    }
    // After the rollback: the doctor said Yes to the question about About. False when it had
    // been said already (the writer asks the same again: the caller stops rather than loop).
    bool Agreed(const QString& about)
    {
        if (m_yes.contains(about))
            return false;
        m_yes << about;
        return true;
    }
    // After the rollback: the doctor said No to a question whose No goes on; false when it
    // had been said already.
    bool Declined(const QString& about)
    {
        if (m_no.contains(about))
            return false;
        m_no << about;
        return true;
    }

private:
    QStringList m_yes;
    QStringList m_no;
};

// One unit of work written until it commits, its questions asked outside it: Write runs
// inside a fresh unit that commits after it; a SaveQuestion rolls the unit back, is asked
// (Yes/No under its caption), and after a Yes Write runs again with the answer in Answers.
// False when the doctor said No (nothing written). SaveStopped and database errors reach
// the caller with the unit already rolled back.
bool WriteAskingOutside(DbSession& db, SaveAnswers& answers, const std::function<void(UnitOfWork&)>& write);

// One save in progress: the session, the visit and what parts leave for later parts.
class SaveRun {
public:
    SaveRun(DbSession& db, const SaveVisitValues& visit) : m_db(db), m_visit(visit) {}
    DbSession& db() const { return m_db; }
    const SaveVisitValues& visit() const { return m_visit; }
    PageTag activeTag() const { return m_visit.activeTag; }
    // Values a part hands to a later part of the same save ("YS_CFLSH0" the prescription
    // number saved, for the follow-ups).
    QVariantMap& shared() { return m_shared; }
    // The unit has committed (AfterCommit runs).
    bool committed() const { return m_committed; }
    void setCommitted() { m_committed = true; }
    // The questions answered so far in this save (a part asks through Confirm).
    SaveAnswers& answers() { return m_answers; }

private:
    DbSession& m_db;
    const SaveVisitValues& m_visit;
    QVariantMap m_shared;
    SaveAnswers m_answers;
    bool m_committed = false;
};

class IVisitSavePart {
public:
    virtual ~IVisitSavePart() = default;
    // Its place in the fixed order; parts of one step keep their order among themselves.
    virtual SaveStep Step() const = 0;
    // Whether the part has anything to do in this save (normally: its page's edit flag is
    // set, or its page is the one the save was pressed on).
    virtual bool TakesPart(const SaveRun& run) const = 0;
    // Before the checks, for every part that takes part: the reads its checks will make
    // whose answers do not wait for another's, handed to the session without waiting for
    // them (queued), so that they go to the server with the first read of the checks. The
    // check takes such an answer only while what it was read for is what it checks, else
    // it reads again. Nothing is written, nothing shown; a part with none does nothing.
    virtual void AskBeforeChecks(SaveRun& run) { (void)run; }
    // Before the unit opens: the part's checks. Shows its own message (or asks) and
    // answers false to refuse; nothing is written yet. The part may complete its rows here
    // (fill empty fields, drop blank rows): they stay in the page.
    virtual bool CheckBeforeSave(SaveRun& run) = 0;
    // Inside the unit: writes the part's rows (every value bound). Never commits, never
    // shows a box: a question asks through run.answers().Confirm, and the save writes
    // every part again after the doctor's Yes (so Write starts afresh each time). Ends
    // the save by throwing SaveStopped; a DbError that escapes is shown as the
    // database's text.
    virtual void Write(UnitOfWork& work, SaveRun& run) = 0;
    // After the commit, outside any unit: the page's rows are stored (its models take the
    // stored rows as read), printing, notices, follow-up questions. Errors here never undo
    // the save.
    virtual void AfterCommit(SaveRun& run) = 0;
    // After AfterCommit, once the window has cleared the edit flags, shown the pages again
    // and shown the visit's money: the follow-ups that open windows or ask about what was
    // saved (request forms, the own department's execution). Outside any unit; errors here
    // never undo the save. A part with none does nothing.
    virtual void AfterVisitShown(SaveRun& run) { (void)run; }
    // Between the checks and the writes a provisional desk registration was written: the
    // save's visit (run.visit()) now has the registration's visit id and number, where the
    // checks saw those of before. What the part took from the visit in its checks follows.
    virtual void VisitRegistered(SaveRun& run, const SaveVisitValues& before)
    {
        (void)run;
        (void)before;
    }
};
