#pragma once
#include "db/StoredProc.h"

#include <QChar>
#include <QString>
#include <functional>
#include <QVariantList>

struct MagneticCard;
class DbResult;
class DbSession;
class DeskChecks;
class EncounterPages;
class IEncounterFrame;
class IVisitView;
class QObject;
struct SqlStatement;
class EncounterWindowState;
class VisitContext;
class VisitLoader;
enum class VisitField;
struct t_Brxx;

// How the doctor names the patient of the next visit in the encounter window: by the
// registration number (EditGHH), the record number (EditBLH), a chip card read
// (TBtnReadICK) or a card number typed or swiped into EdtKh. Each way refuses while a
// page is being edited, drops the open visit, looks the patient and a valid
// registration up, applies the admission checks of its way, loads the visit through
// VisitLoader, marks the queue entry as being seen and shows the active page.
//
// Every refusal is a message box and a stop; a database error is shown (ShowDBError) and
// leaves the state reached so far. Typed and read numbers are checked before they reach
// SQL and are always bound.
class PatientChooser {
public:
    PatientChooser(DbSession& db, DbSession* journal, VisitContext& visit, IVisitView& view, IEncounterFrame& frame,
                   EncounterPages& pages, VisitLoader& loader, DeskChecks& checks);

    // ---- the handlers -------------------------------------------------------------------
    // Enter (Qt::Key_Return, Qt::Key_Enter) in EditGHH; other keys do nothing.
    void EditGHHKeyDown(int key);
    // Enter in EditBLH.
    void EditBLHKeyDown(int key);
    // The card button: reads the chip card, then opens its patient.
    void TBtnReadICKClick();
    // Every key typed into EdtKh goes to the magnetic-card routine; a complete card
    // number opens its patient (the card's patient and face number).
    void EdtKhKeyPress(QObject* edit, QChar& key);

    // The card paths after the card routines have read the card: the patient BRID00 of
    // the chip card with the number to show, and the patient of the card number typed or
    // swiped (its patient and face number).
    void OpenReadCardPatient(const QString& BRID00, const QString& shownCardNo);
    void OpenTypedCardPatient(const MagneticCard& card);
    // The registration-number path for a registration the doctor has just moved to
    // himself: a card holder's registration is opened too.
    void OpenTransferredRegistration(const QString& GHH000);

    // ---- shared steps ---------------------------------------------------------------------
    // The queue entries of the registration still waiting, called or passed become this
    // doctor's, being seen (HZZT00 "1", JZYS00 the doctor, the day and time), committed at
    // once as a unit of its own; an entry another doctor has accepted refuses the open with
    // "该病人已经在其他医生处就诊,请选择其他病人！" (a DbError). Work of the window open at
    // that moment is neither committed nor undone with it: an entry that work holds is
    // left to it, the others are taken through the journal connection.
    void MarkQueueEntrySeen(const QString& GHH000);
    // The diagnoses of the state's LastOwnVisitGhid copied into the new visit of CurGhxx (with the
    // position and body part when asked), in a unit of work of their own; false, with
    // "载入上次诊断失败!", on any error. Nothing when the parameters or an existing
    // diagnosis of the new visit say so (true).
    bool CopyLastOwnDiagnoses(bool withBodyParts);
    // The deposit exemption of YS_YJJYEW0SYXGHBRLB: the fee class alone, or fee class,
    // insurance centre category and insurance patient category joined by ";".
    static bool IsDepositExempt(const t_Brxx& patient);

    // The patient the doctor accepted in the waiting queue ("候  诊(&G)"), opened as a
    // typed registration number with the queue's own steps: a pre-registration (category
    // -99999) becomes a registration of the doctor's session now, and, where the doctor
    // chooses the category (YS_YSSFXZGHLB "Y"), the patient's other valid registration
    // may be used or the patient registered anew. Again: refused in a way that opens the
    // queue once more for another patient.
    enum class QueueOpen { Opened, Refused, Again };
    QueueOpen OpenQueueRegistration(const QString& ghh);

private:
    enum class Path { RegistrationNo, RecordNo, ReadCard, TypedCard };
    bool m_transferred = false;

    void chooseByRegistrationNo();
    void chooseByRecordNo();
    void openReadCard(const QString& BRID00, const QString& shownCardNo);
    void rememberLastOwnVisit(const QString& BRID00);
    bool cardPatientAddressAllowed();
    SqlStatement cardReadRegistrations() const;
    bool useExistingRegistration(DbResult& rows);
    void showAfterCardRead();
    void openTypedCard(const MagneticCard& card);
    void guarded(const std::function<void()>& body);

    // S1–S12 of the ways in.
    bool refuseWhileEditing(Path path);
    void clearVisit(Path path);
    bool loadCardPatient(const QString& BRID00, Path path);
    bool isInpatientRefused(const DbResult& patient);
    void showAddress(Path path);
    void addHospitalFilter(QString& sql, QVariantList& values) const;
    bool askOtherDepartment(const QString& departmentName);
    bool convertCashRegistration(DbResult& row, Path path);
    void showInsuranceNotices();
    void showVisitPanels(Path path);
    bool checkDeposit();
    // Before anything of the patient is shown: the registration's queue entry held by
    // another workstation's open work waits as long as the lock-wait setting says, then
    // ends the choice with the lock-wait message; one another doctor has accepted ends it
    // with the queue's sentence (both as DbError). Nothing is taken or kept.
    void checkQueueEntryFree(const QString& GHH000);
    // The schedule check of a card read; a refusal hides "读  卡" as the window's show does.
    bool scheduleAllowsCardRead();
    bool askPreRegistrations();

    // The patient of the view, the valid registrations of the choice.
    DbResult patientRow(const QString& BRID00);
    DbResult registrationByGhid(const QString& GHID00);
    bool pickRegistration(const QString& sql, const QVariantList& values);
    void showPreparations();
    bool registerAtDesk();
    void focusEmpty(VisitField field);
    // Moves to the row of the login department (the first row when none is).
    static void moveToLoginDepartment(DbResult& rows);

    // The queue's steps after the patient header is loaded; false when the patient is
    // not opened (the registration header is cleared then).
    bool queueSteps();
    // The card of a chip-card registration taken from the queue (YS_HSZYGH with the card
    // check on): a failed read or another patient's card gives the patient back and
    // opens the queue again.
    bool queueCardPresented(const DbResult& row);
    bool convertPreRegistration();
    bool offerOtherRegistrations();
    bool registerAnewFromQueue();

    DbSession& m_db;
    DbSession* m_journal;
    void backToNoPatient();
    VisitContext& m_visit;
    EncounterWindowState& m_state;
    IVisitView& m_view;
    IEncounterFrame& m_frame;
    EncounterPages& m_pages;
    VisitLoader& m_loader;
    DeskChecks& m_checks;
    TStoredProc SP_YS_XJGHZZSGH;
    bool m_fromQueue = false;
    bool m_opened = false;
    bool m_queueAgain = false;
};
