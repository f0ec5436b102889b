/*
 * Opens a patient's visit in the encounter window from a registration number, a record number or a
 * card. Each path runs inside guarded, refuses while a page is being edited, clears the visit on
 * screen, and then looks for the patient and a valid registration. The steps pass their results on
 * through the shared visit (CurBrxx and CurGhxx), which the loader and the dialogs fill, so a step
 * that reads it must follow the one that loads it. Cash registrations are converted on the number
 * paths, and the queue entry is taken for this doctor before the pages are shown.
 */
#include "encounter/PatientChooser.h"
#include "common/PageTag.h"
#include "common/PatientCover.h"
#include "encounter/PatientChooserShared.h"
#include "common/Checks.h"
#include "common/DbErrorText.h"
#include "common/EncounterPage.h"
#include "common/SharedRoutines.h"
#include "common/VisitContext.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "db/Parameter.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"
#include "core/TextRoutines.h"
#include "core_ui/ModalDialogs.h"
#include "core_ui/WindowRegistry.h"
#include "encounter/DeskChecks.h"
#include "encounter/EncounterPages.h"
#include "encounter/VisitLoader.h"
#include "encounter/VisitView.h"
#include "outside/CardReading.h"
#include "outside/MagneticCard.h"
#include "prescription/PrescriptionPageRules.h"
#include "registration/DeskRegistrationWindows.h"

#include <QDialog>
#include <QMap>
#include <QPointer>

#include <exception>
#include <stdexcept>
#include <memory>

// journal may be null, so the queue methods test it before they use it. The procedure's parameters
// are declared once here; convertCashRegistration fills the In ones under exactly these names
// before the call and reads the two Out texts after it.
PatientChooser::PatientChooser(DbSession& db, DbSession* journal, VisitContext& visit, IVisitView& view,
                               IEncounterFrame& frame, EncounterPages& pages, VisitLoader& loader, DeskChecks& checks)
    : m_db(db), m_journal(journal), m_visit(visit), m_state(visit.State), m_view(view), m_frame(frame), m_pages(pages),
      m_loader(loader), m_checks(checks), SP_YS_XJGHZZSGH(QStringLiteral("SP_YS_XJGHZZSGH"), "SP_YS_XJGHZZSGH", false,
                                                          {{"AS_GHLBBH", TStoredProc::In, TStoredProc::Number},
                                                           {"AD_GHID00", TStoredProc::In, TStoredProc::Number},
                                                           {"AD_GHY000", TStoredProc::In, TStoredProc::Number},
                                                           {"AS_GHYXM0", TStoredProc::In, TStoredProc::Text},
                                                           {"AD_BRID00", TStoredProc::In, TStoredProc::Number},
                                                           {"AD_GHKS00", TStoredProc::In, TStoredProc::Number},
                                                           {"AD_JZYS00", TStoredProc::In, TStoredProc::Number},
                                                           {"AS_JZYSXM", TStoredProc::In, TStoredProc::Text},
                                                           {"AS_GHH000", TStoredProc::In, TStoredProc::Text},
                                                           {"AS_YHMSG0", TStoredProc::Out, TStoredProc::Text},
                                                           {"AS_SYSMSG", TStoredProc::Out, TStoredProc::Text}})
{
}

// Runs a path and settles how it ends. SilentAbort stops it without a message and leaves the
// screen as it is; a DbError, which the queue checks also throw for a patient held elsewhere,
// empties the window and shows the text. Other exceptions go on to the caller.
void PatientChooser::guarded(const std::function<void()>& body)
{
    try {
        body();
    } catch (const SilentAbort&) {
    } catch (const DbError& e) {
        // A load that failed half-way (a held queue entry, a lost connection) must not
        // leave a half-filled header with the commands of an open visit: the window goes
        // back to "no patient" before the error box lets the screen paint.
        backToNoPatient();
        ShowDBError(chooserCaption, e);
    }
}

// Called while an error is being handled, so it must not throw a DbError of its own. The first
// failing step skips the rest of the block, but the button state lies outside it and is set in
// either case.
void PatientChooser::backToNoPatient()
{
    try {
        m_loader.ClearPatientHeader();
        m_loader.ClearRegistrationHeader();
        m_view.SetFieldText(VisitField::EditBLH, QString());
        if (!Login().ViewOnlyDoctor)
            m_pages.ResetPage(PageTag::All);
    } catch (const DbError&) {
        // the connection that failed the load may fail the clear too; the header is empty
    }
    m_frame.SetButtonState(OperMode::Browse);
}

// ---- the handlers ------------------------------------------------------------------------------

void PatientChooser::EditGHHKeyDown(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    guarded([this] { chooseByRegistrationNo(); });
}

void PatientChooser::EditBLHKeyDown(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    guarded([this] { chooseByRecordNo(); });
}

void PatientChooser::TBtnReadICKClick()
{
    guarded([this] {
        // The refusal must come before clearVisit: once the headers are cleared, the visit still
        // being edited would be gone.
        if (refuseWhileEditing(Path::ReadCard))
            return;
        clearVisit(Path::ReadCard);
        QString cardNo, brid, faceNo;
        int empNo = 0;
        // The visit is already cleared at this point, so a card that cannot be read leaves the
        // window without a patient instead of with the previous one.
        if (!ReadICCard(QStringLiteral("1"), cardNo, empNo, brid, faceNo))
            return;  // the card routine has said why
        openReadCard(brid, faceNo);
    });
}

void PatientChooser::EdtKhKeyPress(QObject* edit, QChar& key)
{
    // Sees every key press and gets the key by reference, so it may change it. Until it returns a
    // card nothing else happens, and the visit on screen stays open.
    const std::optional<MagneticCard> card = ReadMagneticCard(QStringLiteral("1"), QStringLiteral("0"), edit, key);
    if (!card)
        return;
    guarded([this, &card] { openTypedCard(*card); });
}

void PatientChooser::OpenReadCardPatient(const QString& BRID00, const QString& shownCardNo)
{
    guarded([&] {
        if (refuseWhileEditing(Path::ReadCard))
            return;
        clearVisit(Path::ReadCard);
        openReadCard(BRID00, shownCardNo);
    });
}

void PatientChooser::OpenTypedCardPatient(const MagneticCard& card)
{
    guarded([this, &card] { openTypedCard(card); });
}

// Puts the number into the field because chooseByRegistrationNo takes its input from there. The
// flag m_transferred lets a card registration be opened by number, which a typed number may not do
// unless the cash conversion is on.
void PatientChooser::OpenTransferredRegistration(const QString& GHH000)
{
    m_view.SetFieldText(VisitField::EditGHH, GHH000.trimmed());
    // Resets the flag when the method is left, by an exception too; otherwise the next number
    // typed by hand would pass as a transfer.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_transferred};
    m_transferred = true;
    guarded([this] { chooseByRegistrationNo(); });
}

// ---- the shared steps ----------------------------------------------------------------------------

bool PatientChooser::refuseWhileEditing(Path path)
{
    // The user has already typed over the number field, so the two number paths put back the
    // number of the visit that stays open. The card paths have no such field to restore.
    if (!m_frame.IsAnyPageEditing())
        return false;
    // The edit goes back to the visit that stays open.
    if (path == Path::RegistrationNo)
        m_view.SetFieldText(VisitField::EditGHH, m_visit.CurGhxx.GHH000);
    else if (path == Path::RecordNo)
        m_view.SetFieldText(VisitField::EditBLH, m_visit.CurBrxx.BRBLH0);
    ShowWarning(QStringLiteral("上一个病人的诊疗没有结束，不能换病人！"));
    return true;
}

// Empties both headers before anything of the next visit is loaded. A typed card then redraws only
// the active page, for a view-only doctor as well; the other paths reset all pages but leave those
// of a view-only doctor alone.
void PatientChooser::clearVisit(Path path)
{
    m_loader.ClearPatientHeader();
    m_loader.ClearRegistrationHeader();
    if (path == Path::TypedCard)
        m_pages.ShowPage(m_frame.ActiveTag());  // the active page, empty
    else if (!Login().ViewOnlyDoctor)
        m_pages.ResetPage(PageTag::All);
}

// The card's patient into the header; a card of no patient, or of an inpatient the
// outpatient desk may not see, leaves the header empty with the reason shown.
bool PatientChooser::loadCardPatient(const QString& BRID00, Path path)
{
    // An id that is no patient id gives an empty result without a query, so it ends in the same
    // warning as a card whose patient has no row.
    DbResult patient = patientRow(BRID00);
    if (!patient.next()) {
        m_loader.ClearPatientHeader();
        ShowWarning(QStringLiteral("此卡记录不存在,检查是否把卡插反或非本院卡！"));
        return false;
    }
    // Tested before the header is loaded, so that a refused inpatient's data is not shown. The
    // clear is still needed: openTypedCard has by then put the card's patient id and number into
    // the visit.
    if (isInpatientRefused(patient)) {
        m_loader.ClearPatientHeader();
        ShowWarning(QStringLiteral("该病人为住院病人，不能在门诊就诊！"));
        return false;
    }
    m_loader.LoadPatientHeader(&patient);
    showAddress(path);
    return true;
}

// Two conditions must meet: the patient row says "1" in ZYZT00 and the workstation refuses
// inpatients. With the setting off an inpatient is opened like anybody else.
bool PatientChooser::isInpatientRefused(const DbResult& patient)
{
    if (chooserCol(patient, "ZYZT00").trimmed() != QStringLiteral("1"))
        return false;
    return WsParams.InpatientRefused;
}

// Reads the patient from the visit, so LoadPatientHeader has to run first. The address texts are
// set on every path, the region on the registration-number and typed-card paths, and the athlete
// mark, occupation and telephone for a typed card only. A region that is no number becomes index
// 0.
void PatientChooser::showAddress(Path path)
{
    const t_Brxx& p = m_visit.CurBrxx;
    m_view.SetFieldText(VisitField::EdtBRDZ0, p.BRJTDZ);
    m_view.SetFieldText(VisitField::edBRDZSF, p.BRSZSF);
    m_view.SetFieldText(VisitField::edBRDZS0, p.BRSZS0);
    m_view.SetFieldText(VisitField::edBRDZZ0, p.BRSZZ0);
    m_view.SetFieldText(VisitField::edBRDZC0, p.BRSZC0);
    if (path == Path::RegistrationNo || path == Path::TypedCard)
        m_view.SetRegionIndex(p.BRSZQY.trimmed().toInt());
    if (path == Path::TypedCard) {
        m_view.SetAthlete(p.SFYDY0 == QStringLiteral("Y"));
        m_view.SetFieldText(VisitField::edBRZY00, m_state.CurPatientOccupation);
        m_view.SetFieldText(VisitField::EditBRDH, p.BRDH00);
    }
}

// The condition refers to the registration view as "a", so the caller's statement must use that
// alias. Placeholders are matched by position: call it when the values of all earlier conditions
// have been appended, and append the values of later ones after it.
void PatientChooser::addHospitalFilter(QString& sql, QVariantList& values) const
{
    if (WsParams.YS_SFYXSYKYGHH)
        return;
    sql += QStringLiteral(" and exists (select 1 from bm_bmbm00 where yyid00=a.ghyyid and bmbh00=?)");
    values << Login().CurDeptNo;
}

// The doctor's name is taken from the visit, so JZYSXM must be set before the call. When it is
// empty the question names the department alone.
bool PatientChooser::askOtherDepartment(const QString& departmentName)
{
    QString text = QStringLiteral("该挂号为:'") + departmentName + QStringLiteral("科室");
    if (!m_visit.CurGhxx.JZYSXM.isEmpty())
        text += QStringLiteral("、") + m_visit.CurGhxx.JZYSXM + QStringLiteral("医师");
    text += QStringLiteral("的挂号号") + QStringLiteral("'!,是否继续诊治?");
    return ShowYesNo(text, chooserAsk);
}

// Turns a cash registration into a regular one: the registration window chooses the kind, the
// stored procedure converts, and the row is read again. On true, row stands on the converted
// registration and the caller can load it; on false the visit must not be opened. The ids are
// copied out first because row is replaced at the end.
bool PatientChooser::convertCashRegistration(DbResult& row, Path path)
{
    const QString ghid = chooserCol(row, "GHID00").trimmed();
    const QString brid = chooserCol(row, "BRID00").trimmed();
    const QString ghh = chooserCol(row, "GHH000");
    int result = QDialog::Rejected;
    try {
        std::unique_ptr<QDialog> w = chooserCreateDialog(RegistrationWindowClass, m_view.DialogOwner());
        if (!w)
            throw std::runtime_error(UnregisteredWindowText(chooserWindowName(RegistrationWindowClass)).toStdString());
        auto* window = dynamic_cast<IRegistrationWindow*>(w.get());
        if (!window)
            throw std::runtime_error(UnregisteredWindowText(chooserWindowName(RegistrationWindowClass)).toStdString());
        window->SetOpenerTexts(QStringLiteral("挂号病人信息："), m_view.FieldText(VisitField::EditBRXX));
        // The patient id goes into the visit before the visit is handed to the window, because on
        // the registration-number path no patient header has been loaded yet.
        m_visit.CurBrxx.BRID00 = DbId::fromText(brid);
        if (auto* v = dynamic_cast<IVisitWindow*>(w.get()))
            v->SetVisit(m_visit);
        result = RunModal(w.get());
    } catch (const SilentAbort&) {
        // Caught ahead of std::exception and passed on, so that a silent abort reaches guarded and
        // is not reported as a failed registration.
        throw;
    } catch (const std::exception& e) {
        ShowDetailMessage(QStringLiteral("提示信息"), QStringLiteral("挂号出现异常,请重新挂号!"),
                          QString::fromUtf8(e.what()), false);
        return false;
    }
    // The chosen kind comes back in the shared visit. An accepted window that left GHLB00 empty
    // has chosen nothing and counts as cancelled.
    if (result != QDialog::Accepted || m_visit.CurGhxx.GHLB00.isEmpty())
        return false;
    m_view.SetStatusPanel(12, m_visit.CurGhxx.FeeTotal.toDb().toString());
    if (path == Path::RegistrationNo)
        m_view.ShowPatientCaption();

    // The conversion is its own unit of work: done or not at all, before the visit opens.
    UnitOfWork work(m_db);
    TStoredProc& sp = SP_YS_XJGHZZSGH;
    sp.setParam(QStringLiteral("AS_GHLBBH"), NumberOrNull(m_visit.CurGhxx.GHLB00));
    sp.setParam(QStringLiteral("AD_GHID00"), NumberOrNull(ghid));
    sp.setParam(QStringLiteral("AD_GHY000"), Login().CurEmpNo);
    sp.setParam(QStringLiteral("AS_GHYXM0"), Login().CurEmpName);
    sp.setParam(QStringLiteral("AD_BRID00"), NumberOrNull(brid));
    sp.setParam(QStringLiteral("AD_GHKS00"), Login().CurDeptNo);
    sp.setParam(QStringLiteral("AD_JZYS00"), Login().CurEmpNo);
    sp.setParam(QStringLiteral("AS_JZYSXM"), Login().CurEmpName);
    sp.setParam(QStringLiteral("AS_GHH000"), ghh);
    sp.ExecProc(m_db);
    const QString userMsg = sp.ParamByName(QStringLiteral("AS_YHMSG0")).asString().trimmed();
    // Any text in AS_YHMSG0 means the conversion failed. The rollback comes before the message box
    // so that no transaction stays open while the user reads it.
    if (!userMsg.isEmpty()) {
        work.rollback();
        ShowDetailMessage(QStringLiteral("现金挂号转正式挂号失败!"), userMsg,
                          sp.ParamByName(QStringLiteral("AS_SYSMSG")).asString(), false);
        return false;
    }
    work.commit();
    // The row again, as the conversion left it.
    row = registrationByGhid(ghid);
    return row.next();
}

// Throws a DbError when another doctor has the patient, which guarded turns into an empty window
// and the message. It changes nothing in the queue; MarkQueueEntrySeen takes the entry later. The
// number is padded to the column's 12 characters, so 900014 is looked up with six trailing blanks.
void PatientChooser::checkQueueEntryFree(const QString& GHH000)
{
    const QString trimmed = GHH000.trimmed();
    if (trimmed.isEmpty())
        return;
    const QString ghh = PadRightStr(trimmed, QStringLiteral(" "), 12);
    const int doctor = Login().CurEmpNo;
    // True when the session has neither a transaction nor a unit of work open, so that a unit
    // begun here stands alone and its end affects nothing else.
    const bool ownUnit = !m_db.inTransaction() && m_db.openUnits() == 0;
    if (!ownUnit) {
        // Work of this window open now that has taken the entry already keeps it.
        if (m_db.exec({QStringLiteral("select 1 from SF_HZBR00 where GHH000=? and HZZT00='1' and JZYS00=?"),
                       {ghh, doctor}})
                .next())
            return;
    }
    // The look takes the row's lock and lets it go at once: a row another workstation is
    // changing is waited for as the lock-wait setting says, with or without open work here
    // (that work is neither committed nor undone: the look then runs on the journal).
    DbSession& db = ownUnit || !m_journal ? m_db : *m_journal;
    bool held = false;
    {
        UnitOfWork look(db);
        // The row is locked on the journal connection, or on the main one when no other work is
        // open there. In the remaining case, open work and no journal, the look goes without the
        // lock.
        if (&db != &m_db || ownUnit)
            db.exec({QStringLiteral("select 1 from SF_HZBR00 where GHH000=? for update"), {ghh}});
        // A statement of its own after the lock, so that it reads what another workstation wrote
        // while this one waited. For doctor 12 an entry with no doctor, with 0 or with 12 is free;
        // one with 15 is held.
        held = db.exec({QStringLiteral("select 1 from SF_HZBR00 where GHH000=? and HZZT00='1'"
                                       " and coalesce(JZYS00,0) not in (0, ?)"),
                        {ghh, doctor}})
                   .next();
        look.rollback();
    }
    // Thrown after the unit has ended, so the row is no longer locked while the message is on
    // screen.
    if (held)
        throw DbError(QStringLiteral("该病人已经在其他医生处就诊,请选择其他病人！"));
}

// Takes the waiting queue entry for the logged-in doctor. A number without an entry is no error,
// an entry that is already his stays as it is, and one accepted by another doctor ends in a
// DbError that stops the opening.
void PatientChooser::MarkQueueEntrySeen(const QString& GHH000)
{
    const QString trimmed = GHH000.trimmed();
    if (trimmed.isEmpty())
        return;
    const QString ghh = PadRightStr(trimmed, QStringLiteral(" "), 12);
    const int doctor = Login().CurEmpNo;
    const QString heldByAnother =
        QStringLiteral("select 1 from SF_HZBR00 where GHH000=? and HZZT00='1' and coalesce(JZYS00,0) not in (0, ?)");
    const bool ownUnit = !m_db.inTransaction() && m_db.openUnits() == 0;
    if (!ownUnit) {
        // Work of this window open now (the queue window's accept waiting for its visit)
        // may hold the entry already: then it is this doctor's and stays with that work.
        const bool waiting =
            m_db.exec({QStringLiteral("select 1 from SF_HZBR00 where GHH000=? and HZZT00 in ('0','2','4')"), {ghh}})
                .next();
        // Neither waiting nor held by another doctor means the entry is already this doctor's or
        // does not exist, so there is nothing to take.
        if (!waiting && !m_db.exec({heldByAnother, {ghh, doctor}}).next())
            return;
        // With work open and no second connection the take cannot be committed separately, so the
        // entry is left as it is.
        if (!m_journal)
            return;
    }
    // Otherwise the take is a unit of its own, committed at once, so it neither commits
    // nor waits for the open work (on the journal connection when there is some).
    DbSession& db = ownUnit ? m_db : *m_journal;
    UnitOfWork work(db);
    // The entry becomes this doctor's: a colleague's queue shows the patient taken and his
    // accept refuses. An entry still waiting in another doctor's list is taken over (the
    // doctor was asked about the other department or doctor before); one another doctor
    // has accepted is his, and the open is refused with the queue's own sentence. A row
    // another workstation is changing is waited for as long as the lock-wait setting says.
    db.exec({QStringLiteral("update SF_HZBR00 set HZZT00='1',JZYS00=?,BJBZ00='0',CZY000=?,"
                            "YZRQ00=to_char(localtimestamp,'YYYYMMDD'),YZSJ00=to_char(localtimestamp,'HH24:MI:SS') "
                            "where GHH000=? and HZZT00 in ('0','2','4')"),
             {doctor, doctor, ghh}});
    // The update touches only waiting entries, so one accepted by a colleague comes through
    // unchanged and is found here. The test stands before the commit: a refusal leaves the unit
    // uncommitted.
    if (db.exec({heldByAnother, {ghh, doctor}}).next())
        throw DbError(QStringLiteral("该病人已经在其他医生处就诊,请选择其他病人！"));
    work.commit();
}

// A failed check does more than answer false: it also hides the card reading command. Callers stop
// at once on false.
bool PatientChooser::scheduleAllowsCardRead()
{
    if (m_checks.CheckScheduleForCardRead())
        return true;
    m_view.SetCommandVisible(EncounterCommand::TBtnReadICK, false);
    return false;
}

// Needs the loaded patient and the two insurance texts in the state. YBLB00 holds one value, so at
// most one of the boxes appears, and an empty text shows none.
void PatientChooser::showInsuranceNotices()
{
    const t_Brxx& p = m_visit.CurBrxx;
    if (!PatientCover::Of(p).IsInsured())
        return;
    if (p.YBLB00 == QStringLiteral("2") && WsParams.YS_SFXSJMYBSYJE &&
        !m_state.FResidentInsuranceText.trimmed().isEmpty())
        MessageBoxes().msgBox(QStringLiteral("该病人是Harvoss居民医保病人,") + m_state.FResidentInsuranceText,
                              IMessageBoxes::Information, QStringLiteral("提示"));
    if (p.YBLB00 == QStringLiteral("1") && WsParams.YS_SFXSPTYBSYJE &&
        !m_state.FEmployeeInsuranceText.trimmed().isEmpty())
        MessageBoxes().msgBox(QStringLiteral("该病人是Harvoss医保病人,") + m_state.FEmployeeInsuranceText,
                              IMessageBoxes::Information, QStringLiteral("提示"));
}

// The same fields with one difference by path: for a record number only "1" counts as a follow-up
// visit, elsewhere everything but "0" does. An empty SFCZ00 therefore shows "初诊" here after a
// record number and "复诊" after a card.
void PatientChooser::showVisitPanels(Path path)
{
    const t_Ghxx& g = m_visit.CurGhxx;
    m_view.SetStatusPanel(0, g.JZYSXM);
    m_view.SetStatusPanel(10, g.GHLBMC);
    m_view.SetStatusPanel(12, g.FeeTotal.toDb().toString());
    bool followUp = g.SFCZ00 != QStringLiteral("0");
    if (path == Path::RecordNo)
        followUp = g.SFCZ00 == QStringLiteral("1");
    m_view.SetStatusPanel(9, followUp ? QStringLiteral("复诊") : QStringLiteral("初诊"));
    // Every prescription sheet knows the visit's latest prescription of its kind before
    // it is shown.
    LoadVisitPrescriptionNumbers(m_db, m_visit);
}

// The list and the entry looked for are both wrapped in "#", so only whole entries match. With the
// setting "3;1;2#5" a patient of fee class 5 is exempt whatever his other two codes are, one of
// class 3 only with the codes 1 and 2, and one of class 15 not at all.
bool PatientChooser::IsDepositExempt(const t_Brxx& p)
{
    const QString list = u'#' + WsParams.YS_YJJYEW0SYXGHBRLB + u'#';
    return list.contains(u'#' + p.FBBH00 + u';' + p.ybzxlb + u';' + p.YBBRLB + u'#') ||
           list.contains(u'#' + p.FBBH00 + u'#');
}

// Passes when the patient has a balance other than zero, when one of the two settings waives the
// deposit, or when his fee class is exempt. An amount that is not set counts as no balance. Only
// the last exit shows a warning, so the caller needs none.
bool PatientChooser::checkDeposit()
{
    const t_Brxx& p = m_visit.CurBrxx;
    if ((p.KYJE00 && !p.KYJE00->isZero()) || WsParams.YS_YXGMFH || WsParams.YS_SFQYDZQB != CardWallet::Off)
        return true;
    if (IsDepositExempt(p))
        return true;
    ShowWarning(QStringLiteral("病人没有预交金，请到挂号处挂号后再就诊！"));
    return false;
}

// Asks once for each pre-registration with another doctor or department; those with the logged-in
// doctor in this department are passed over. The first "no" ends the choice, and without the
// setting nothing is asked.
bool PatientChooser::askPreRegistrations()
{
    if (!WsParams.YS_SFTSQTKSYSYGH)
        return true;
    auto rows = m_db.exec({QStringLiteral("select * from VW_YS_YXGH00_YS where (BRID00=?) and ghlb00=-99999"),
                           {m_visit.CurBrxx.BRID00.toDb()}});
    while (rows.next()) {
        if (chooserCol(rows, "ghlb00").trimmed() != QStringLiteral("-99999"))
            continue;
        if (chooserCol(rows, "JZYS00").trimmed() == QString::number(Login().CurEmpNo) &&
            chooserCol(rows, "GHKS00").trimmed() == QString::number(Login().CurDeptNo))
            continue;
        if (!ShowYesNo(QStringLiteral("该病人已在'") + chooserCol(rows, "GHKSMC") + QStringLiteral("'的'") +
                           chooserCol(rows, "jzysxm") + QStringLiteral("'处预挂号，是否继续挂号?"),
                       chooserAsk))
            return false;
    }
    return true;
}

// Copies the diagnoses of the doctor's last visit with this patient to the open one. True also
// covers every case with nothing to copy: the settings are against it, there is no earlier or
// current registration, or the visit already has diagnoses. False means the database failed and
// the warning has been shown.
bool PatientChooser::CopyLastOwnDiagnoses(bool withBodyParts)
{
    if (WsParams.YS_SFBXYZDCNBCGH == Yn::Yes || m_state.LastOwnVisitGhid.isNone() || !WsParams.YS_SFXSSCZD)
        return true;
    if (m_visit.CurGhxx.GHID00.isNone())
        return true;
    try {
        // Looked for under the registration's lock in the unit that copies: another desk
        // copying to the same visit at the same moment (the supplementary registration's
        // copy, a second copy of the program) waits, then finds the diagnoses and copies
        // nothing.
        UnitOfWork work(m_db);
        m_db.execWrite(
            {QStringLiteral("select 1 from SF_BRXXB0 where GHID00=? for update"), {m_visit.CurGhxx.GHID00.toDb()}});
        if (m_db.exec({QStringLiteral("select 1 from ys_brzdxx where ghid00=?"), {m_visit.CurGhxx.GHID00.toDb()}})
                .next())
            return true;
        // The same text is added to the column list and to the select list, which keeps the two in
        // step; a column added to only one of them would shift or break the insert.
        const QString extra = withBodyParts ? QStringLiteral(",BWMC00,FWMC00") : QString();
        // Each copied row gets a new id from the sequence, the current visit's numbers and the
        // present date and time. The doctor and department columns are carried over from the
        // earlier row.
        QString sql =
            QStringLiteral(
                "Insert into YS_BRZDXX (ZDXXID,GHID00, GHH000, ZZDBZ0, ICD900, ZDMSMC, JZYS00, JZYSXM,JZKS00,"
                "SFXYZD, ZDMC00, SFYZ00, ZDRQ00, ZDSJ00, YQBGBZ") +
            extra +
            QStringLiteral(") select nextval('sq_ys_brzdxx_zdxxid'),?,?, ZZDBZ0, ICD900, ZDMSMC, JZYS00, JZYSXM,"
                           "JZKS00,SFXYZD, ZDMC00, SFYZ00, TO_CHAR(localtimestamp,'YYYYMMDD'),"
                           " TO_CHAR(localtimestamp,'HH24:MI:SS'), YQBGBZ") +
            extra + QStringLiteral(" from YS_BRZDXX a where GHID00=?");
        // In the order of the placeholders: the two of the select list, then the earlier visit in
        // the where clause. The date limit added below has to come last.
        QVariantList values{m_visit.CurGhxx.GHID00.toDb(), PadRightStr(m_visit.CurGhxx.GHH000, QStringLiteral(" "), 12),
                            m_state.LastOwnVisitGhid.toDb()};
        // The limit applies to the visit copied from: one registered before this date gives no
        // rows, and the copy then ends as a success with nothing inserted.
        if (!WsParams.YS_XSSCGHZDRQ.isEmpty()) {
            sql += QStringLiteral(" and exists(select 1 from SF_BRXXB0 where GHID00=a.GHID00 and GHRQ00>=?) ");
            values << WsParams.YS_XSSCGHZDRQ;
        }
        m_db.exec({sql, values});
        work.commit();
        return true;
    } catch (const DbError&) {
        ShowWarning(QStringLiteral("载入上次诊断失败!"));
        return false;
    }
}

// ---- look-ups --------------------------------------------------------------------------------------

DbResult PatientChooser::patientRow(const QString& BRID00)
{
    // Keeps text that is no patient id out of the statement. Callers see the empty result as "no
    // row" and need no check of their own.
    if (!chooserIsPatientId(BRID00))
        return DbResult();
    return m_db.exec({QStringLiteral("select * from VW_YS_BRXXB0 where BRID00=?"), {BRID00.trimmed()}});
}

// The left join adds the department's name for the question about another department, and still
// finds a registration whose department has no row.
DbResult PatientChooser::registrationByGhid(const QString& GHID00)
{
    if (!chooserIsPatientId(GHID00))
        return DbResult();
    return m_db.exec(
        {QStringLiteral("select a.*,b.bmmc00 from VW_YS_YXGH00_YS a left join bm_bmbm00 b on a.GHKS00=b.BMBH00"
                        " where a.ghid00=?"),
         {GHID00.trimmed()}});
}

// The picker runs the caller's own statement, so it offers the same registrations the caller
// counted. The chosen one comes back through the visit, which is therefore handed over before the
// window is run. An unregistered window shows an error and then counts as cancelled.
bool PatientChooser::pickRegistration(const QString& sql, const QVariantList& values)
{
    std::unique_ptr<QDialog> w = chooserCreateDialog(RegistrationPickerClass, m_view.DialogOwner());
    auto* picker = dynamic_cast<IRegistrationPicker*>(w.get());
    if (!picker) {
        ShowError(UnregisteredWindowText(chooserWindowName(RegistrationPickerClass)));
        return false;
    }
    if (auto* v = dynamic_cast<IVisitWindow*>(w.get()))
        v->SetVisit(m_visit);
    picker->SetQueryYXGH(sql, values);
    return RunModal(w.get()) == QDialog::Accepted;
}

void PatientChooser::showPreparations()
{
    // A notice of the preparations that suit the visit's diagnoses: without its window
    // the choice goes on, as it does when there is nothing to show.
    std::unique_ptr<QDialog> w = chooserCreateDialog(PreparationsWindowClass, m_view.DialogOwner());
    auto* notice = dynamic_cast<IPreparationsNotice*>(w.get());
    if (!notice)
        return;
    // The query runs before the window is shown, so a visit without suitable preparations opens no
    // empty dialog.
    if (notice->QueryPreparations(m_visit.CurGhxx.GHID00.toString()) > 0)
        RunModal(w.get());
}

// The window does the registering; on success the number fields are filled from the visit it left.
// On failure they stay as they are.
bool PatientChooser::registerAtDesk()
{
    const bool done = m_view.RegisterAtDesk();
    if (done) {
        m_view.SetFieldText(VisitField::EditGHH, m_visit.CurGhxx.GHH000);
        m_view.SetFieldText(VisitField::EditBLH, m_visit.CurBrxx.BRBLH0);
    }
    return done;
}

void PatientChooser::focusEmpty(VisitField field)
{
    m_view.SetFieldText(field, QString());
    m_view.FocusField(field, false);
}

// Leaves the cursor on the first registration of the login department, or on the first row when
// there is none. openTypedCard depends on the position: its question names this row's department,
// and a single registration is loaded from it without a further next().
void PatientChooser::moveToLoginDepartment(DbResult& rows)
{
    const QString dept = QString::number(Login().CurDeptNo);
    for (int i = 0; i < rows.size(); ++i) {
        rows.seek(i);
        if (chooserCol(rows, "GHKS00").trimmed() == dept)
            return;
    }
    rows.first();
}

// ---- path A: the registration number ------------------------------------------------------------

void PatientChooser::chooseByRegistrationNo()
{
    if (refuseWhileEditing(Path::RegistrationNo))
        return;
    // Pasted or typed in an input method's full-width mode, "９０００１４" is 900014.
    const QString text = OrdinaryDigits(m_view.FieldText(VisitField::EditGHH)).trimmed();
    // The text is read from the field before this clear and written back after it, so the number
    // remains visible when the search fails.
    clearVisit(Path::RegistrationNo);
    // The card field names the card the patient on screen was opened with: one opened by
    // number has none shown (a transfer would otherwise open the card's patient again).
    m_view.SetFieldText(VisitField::EdtKh, QString());
    m_view.SetFieldText(VisitField::EditGHH, text);
    if (text.isEmpty()) {
        m_view.FocusField(VisitField::EditGHH, false);
        return;
    }

    // Registration numbers are digits: anything else names no registration and never
    // reaches the statement.
    DbResult row;
    if (text.size() <= 12 && IsAllDigits(text)) {
        QString sql = QStringLiteral("select a.*,b.bmmc00 from VW_YS_YXGH00_YS a left join bm_bmbm00 b"
                                     " on a.GHKS00=b.BMBH00 where a.GHH000=?");
        QVariantList values{PadRightStr(text, QStringLiteral(" "), 12)};
        // With this setting on, a registration is found only if it is a cash registration or
        // belongs to this department and to this doctor or to none. All others are reported as
        // invalid numbers.
        if (WsParams.YS_BRXXB0_QYJZHZ) {
            sql += QStringLiteral(" and (a.GHLB00=? OR (a.GHKS00=? and ((a.JZYS00=?) or (a.JZYS00=0))))");
            values << NumberOrNull(WsParams.SF_GHLBBH) << Login().CurDeptNo << NumberOrNull(m_state.FDoctorId);
        }
        addHospitalFilter(sql, values);
        row = m_db.exec({sql, values});
    }
    if (!row.next()) {
        ShowWarning(QStringLiteral("该挂号号无效！"));
        m_view.FocusField(VisitField::EditGHH, true);
        return;
    }
    // Has to come before the conversion: that is committed by itself and would remain even if the
    // patient then proved to be with another doctor.
    checkQueueEntryFree(chooserCol(row, "GHH000"));
    if (chooserCol(row, "GHLB00").trimmed() == WsParams.SF_GHLBBH &&
        !convertCashRegistration(row, Path::RegistrationNo))
        return;
    // Loads the row as the conversion left it, since convertCashRegistration has replaced it. The
    // tests below read the visit filled here.
    m_loader.LoadRegistration(row);
    if (m_fromQueue && !queueCardPresented(row))
        return;

    // A card registration is opened by its card: from the queue that is the card check
    // above (YS_HSZYGH "Y"), else the card read; typed, by the cash conversion's rule.
    const bool cardRegistration = m_visit.CurGhxx.CardKind != '0';
    // From the queue, a card registration is refused only while YS_HSZYGH is off and the patient
    // really has a card. Typed, CardKind '2' is refused with the conversion off, but the same
    // number passes when it comes from a transfer.
    const bool byCardOnly =
        m_fromQueue ? !WsParams.YS_HSZYGH && cardRegistration && PatientHasCard(chooserCol(row, "BRID00").trimmed())
                    : cardRegistration && !chooserConversionOn() && !m_transferred;
    if (byCardOnly) {
        m_loader.ClearRegistrationHeader();
        focusEmpty(VisitField::EditGHH);
        ShowWarning(QStringLiteral("持卡病人的挂号，请选择读卡操作！"));
        return;
    }
    const QString doctor = m_visit.CurGhxx.JZYS00.trimmed();
    // Doctor "0" stands for a registration with no particular doctor. In the own department it
    // opens without a question, while a named colleague's registration, or any from another
    // department, has to be confirmed.
    if (m_visit.CurGhxx.GHKS00.trimmed() != m_state.FDeptId ||
        (doctor != QStringLiteral("0") && doctor != m_state.FDoctorId)) {
        if (!askOtherDepartment(chooserCol(row, "BMMC00"))) {
            m_loader.ClearRegistrationHeader();
            focusEmpty(VisitField::EditGHH);
            return;
        }
    }
    m_view.SetStatusPanel(12, m_visit.CurGhxx.FeeTotal.toDb().toString());
    DbResult patient = patientRow(chooserCol(row, "BRID00"));
    if (!patient.next()) {
        // The registration is already in the header by now, so each refusal from here on has to
        // clear it again, or its data would stand there without a patient.
        m_loader.ClearRegistrationHeader();
        ShowWarning(QStringLiteral("找不到该挂号号对应的病人！"));
        focusEmpty(VisitField::EditGHH);
        return;
    }
    if (isInpatientRefused(patient)) {
        m_loader.ClearRegistrationHeader();
        ShowWarning(QStringLiteral("该病人为住院病人，不能在门诊就诊！"));
        focusEmpty(VisitField::EditGHH);
        return;
    }
    m_loader.LoadPatientHeader(&patient);
    showAddress(Path::RegistrationNo);
    if (m_fromQueue) {
        if (!queueSteps())
            return;
        // The visit may now be another registration than the one taken from the queue.
        m_view.SetStatusPanel(0, m_visit.CurGhxx.JZYSXM);
        m_view.SetStatusPanel(12, m_visit.CurGhxx.FeeTotal.toDb().toString());
        m_view.SetFieldText(VisitField::EditGHH, m_visit.CurGhxx.GHH000.trimmed());
    }
    m_view.SetStatusPanel(10, m_visit.CurGhxx.GHLBMC);
    m_view.SetFieldText(VisitField::EditBLH, m_visit.CurBrxx.BRBLH0);
    m_view.SetStatusPanel(9, m_visit.CurGhxx.SFCZ00 != QStringLiteral("0") ? QStringLiteral("复诊")
                                                                           : QStringLiteral("初诊"));
    // Taken only after all questions and refusals, so an opening the user gave up leaves the
    // patient waiting in the queue. It may still throw, which is why m_opened is set after it.
    MarkQueueEntrySeen(m_visit.CurGhxx.GHH000);
    m_opened = true;
    showInsuranceNotices();
    if (!Login().ViewOnlyDoctor) {
        m_view.ShowSheet(PageTag::Record);
        m_frame.SetButtonState(OperMode::Browse);
    }
    m_frame.ShowActivePage();
}

// ---- path B: the record number ---------------------------------------------------------------------

void PatientChooser::chooseByRecordNo()
{
    if (refuseWhileEditing(Path::RecordNo))
        return;
    const QString text = m_view.FieldText(VisitField::EditBLH).trimmed();
    clearVisit(Path::RecordNo);
    m_view.SetFieldText(VisitField::EdtKh, QString());
    m_view.SetFieldText(VisitField::EditBLH, text);
    if (text.isEmpty()) {
        m_view.FocusField(VisitField::EditBLH, false);
        return;
    }

    // A record number is a key of 30 characters at most; a longer text names no patient.
    DbResult patient;
    // The number is padded to the 30 characters of the key. "0" is shut out in the statement
    // because it stands for no record number and would otherwise find patients who have none.
    if (text.size() <= 30)
        patient = m_db.exec({QStringLiteral("select * from VW_YS_BRXXB0 a where BRBLH0=? and BRBLH0<>'0'"),
                             {PadRightStr(text, QStringLiteral(" "), 30)}});
    if (!patient.next()) {
        ShowWarning(QStringLiteral("该病历号病人不存在！"));
        m_view.FocusField(VisitField::EditBLH, true);
        return;
    }
    if (isInpatientRefused(patient)) {
        ShowWarning(QStringLiteral("该病人为住院病人，不能在门诊就诊！"));
        m_view.FocusField(VisitField::EditBLH, true);
        return;
    }
    m_loader.LoadPatientHeader(&patient);
    showAddress(Path::RecordNo);

    // A patient with a valid card is opened by number only through a registration made
    // without a card.
    const QString brid = m_visit.CurBrxx.BRID00.toString();
    // With the conversion off, a card holder goes on only if at least one of his registrations has
    // LBBH00 '0'. The patient header is loaded by then and is cleared again on refusal.
    if (PatientHasCard(brid) && !chooserConversionOn() &&
        !m_db.exec({QStringLiteral("Select 1 from SF_BRXXB0 where BRID00=? and LBBH00='0'"), {NumberOrNull(brid)}})
             .next()) {
        m_loader.ClearPatientHeader();
        ShowWarning(QStringLiteral("持卡病人，请选择读卡操作！"));
        m_view.FocusField(VisitField::EditBLH, false);
        return;
    }

    // Looks only at registrations made without a card. pickRegistration may run the same statement
    // again, so the text and the values are kept apart from the result.
    QString sql = QStringLiteral("select * from VW_YS_YXGH00_YS a where (BRID00=?) and (LBBH00='0')");
    QVariantList values{NumberOrNull(brid)};
    if (WsParams.YS_BRXXB0_QYJZHZ) {
        sql += QStringLiteral(" and (GHLB00 =? OR (GHKS00=? and ((JZYS00=?) or (JZYS00=0))))");
        values << NumberOrNull(WsParams.SF_GHLBBH) << Login().CurDeptNo << NumberOrNull(m_state.FDoctorId);
    }
    addHospitalFilter(sql, values);
    DbResult rows = m_db.exec({sql, values});
    if (rows.size() == 0) {
        ShowWarning(QStringLiteral("没有有效挂号，请挂号！"));
        return;
    }
    if (rows.size() == 1) {
        rows.first();
        const QString doctor = chooserCol(rows, "JZYS00").trimmed();
        // Another department matters only with the conversion on and for a registration that is
        // not a cash one. Another doctor leads to the question in either case, unless the
        // registration names doctor "0".
        const bool otherDepartment = chooserConversionOn() &&
                                     chooserCol(rows, "GHLB00").trimmed() != WsParams.SF_GHLBBH &&
                                     chooserCol(rows, "GHKS00").trimmed() != m_state.FDeptId;
        if (otherDepartment || (doctor != QStringLiteral("0") && doctor != m_state.FDoctorId)) {
            // The question names the row's doctor.
            m_visit.CurGhxx.JZYSXM = chooserCol(rows, "JZYSXM");
            if (!askOtherDepartment(chooserCol(rows, "GHKSMC"))) {
                m_loader.ClearRegistrationHeader();
                focusEmpty(VisitField::EditBLH);
                return;
            }
        }
        m_loader.LoadValidRegistration(rows, false);
    } else if (!pickRegistration(sql, values)) {
        return;
    }

    // The visit was loaded from a row without the department's name, so the registration is read
    // again by its id. The conversion replaces that row, and the visit is then loaded from the
    // converted one.
    if (m_visit.CurGhxx.GHLB00.trimmed() == WsParams.SF_GHLBBH) {
        DbResult row = registrationByGhid(m_visit.CurGhxx.GHID00.toString());
        if (!row.next() || !convertCashRegistration(row, Path::RecordNo))
            return;
        m_loader.LoadRegistration(row);
    }
    MarkQueueEntrySeen(m_visit.CurGhxx.GHH000);
    // Set after the loads, which fill the same header, so that the visit counts as opened without
    // a card.
    m_visit.CurGhxx.CardKind = '0';
    showVisitPanels(Path::RecordNo);
    m_view.SetFieldText(VisitField::EditGHH, m_visit.CurGhxx.GHH000);
    if (!Login().ViewOnlyDoctor) {
        m_view.ShowSheet(PageTag::Record);
        m_frame.SetButtonState(OperMode::Browse);
    }
    m_frame.ShowActivePage();
    m_loader.SetExcludedItemIds();
}

// ---- path C: the chip card ---------------------------------------------------------------------------

// ---- path D: the typed or swiped card number ---------------------------------------------------------

void PatientChooser::openTypedCard(const MagneticCard& card)
{
    if (refuseWhileEditing(Path::TypedCard))
        return;
    clearVisit(Path::TypedCard);
    // These three values are set after clearVisit because the clear would empty them, and before
    // loadCardPatient, which replaces or clears them.
    m_visit.CardRead = card.source;
    m_visit.CurBrxx.BRID00 = DbId::fromText(card.patientId);
    m_visit.CurBrxx.KMH000 = card.faceNo;

    if (!loadCardPatient(card.patientId, Path::TypedCard))
        return;
    if (!askPreRegistrations())
        return;

    const t_Brxx& p = m_visit.CurBrxx;
    QString sql = QStringLiteral("select * from VW_YS_YXGH00_YS a where (BRID00=?)");
    QVariantList values{p.BRID00.toDb()};
    // Unlike on the number paths, cash registrations get no exception here: only this department's
    // registrations for this doctor or for none are found.
    if (WsParams.YS_BRXXB0_QYJZHZ) {
        sql += QStringLiteral(" and GHKS00=? and ((JZYS00=?) or (JZYS00=0))");
        values << Login().CurDeptNo << NumberOrNull(m_state.FDoctorId);
    }
    // A transfer narrows the search to its own registration. The number is used up here, found or
    // not, so that the next card is not limited by it.
    if (!m_state.FTransferGhh.isEmpty()) {
        sql += QStringLiteral(" and ghh000=?");
        values << m_state.FTransferGhh;
        m_state.FTransferGhh.clear();
    }
    addHospitalFilter(sql, values);
    DbResult rows = m_db.exec({sql, values});

    if (rows.size() > 0) {
        moveToLoginDepartment(rows);
        bool useIt = true;
        // The flag switches the question off for one opening only: without it the existing
        // registration is used unasked, and the next line turns the question on again.
        if (m_state.FAskReuseRegistration)
            useIt = ShowYesNo(QStringLiteral("该病人已在'") + chooserCol(rows, "GHKSMC") +
                                  QStringLiteral("'挂过号，是否使用原挂号继续诊治?"),
                              chooserAsk);
        m_state.FAskReuseRegistration = true;
        if (useIt) {
            // A single registration is loaded from the row chosen above; with several the user
            // picks one, and cancelling leaves the visit unopened.
            if (rows.size() == 1)
                m_loader.LoadRegistration(rows);
            else if (!pickRegistration(sql, values))
                return;
            MarkQueueEntrySeen(m_visit.CurGhxx.GHH000);
        } else {
            // The user does not want the existing registration. A new one needs a known balance,
            // which may be zero only for an exempt fee class, and for an insured patient the
            // setting that lets him register here. These tests end without a message; only a
            // patient who passes them is asked about registering again.
            if (!p.KYJE00)
                return;
            if (p.KYJE00->isZero() && !IsDepositExempt(p))
                return;
            if (PatientCover::Of(p).IsInsured() && !WsParams.MZYS_YBBRYXGH)
                return;
            if (!AskYesNo(QStringLiteral("是否重新挂号?"), chooserAsk) || !scheduleAllowsCardRead())
                return;
            registerAtDesk();
            MarkQueueEntrySeen(m_visit.CurGhxx.GHH000);
        }
    } else {
        // Without any registration the reasons are shown, the insurance rule ahead of the balance.
        // The registration header is cleared on each of these refusals, while the patient's stays
        // on screen.
        if (PatientCover::Of(p).IsInsured() && !WsParams.MZYS_YBBRYXGH) {
            ShowMsgBox(QStringLiteral("医保病人不能在医生工作站挂号，请到收费处挂号后再来就诊！"),
                       IMessageBoxes::Plain);
            m_loader.ClearRegistrationHeader();
            return;
        }
        if (!p.KYJE00 || p.KYJE00->isZero()) {
            ShowWarning(QStringLiteral("病人没有有效挂号，请到挂号处挂号后再就诊！"));
            m_loader.ClearRegistrationHeader();
            return;
        }
        if (!ShowYesNo(QStringLiteral("病人未挂号，是否要为病人挂号？"), chooserAsk)) {
            m_loader.ClearRegistrationHeader();
            return;
        }
        if (!scheduleAllowsCardRead())
            return;
        registerAtDesk();
    }

    // Set after the registration is loaded or made, so it overrides the kind that step left. Any
    // value but '0' marks a card registration for chooseByRegistrationNo.
    m_visit.CurGhxx.CardKind = '2';
    // Comes before the sheets are shown, because it also loads the visit's latest prescription
    // numbers, which the prescription sheets need when they appear.
    showVisitPanels(Path::TypedCard);
    m_view.ShowSheet(PageTag::Record);
    showInsuranceNotices();
    if (!Login().ViewOnlyDoctor)
        m_frame.SetButtonState(OperMode::Browse);
    m_frame.ShowActivePage();
}
