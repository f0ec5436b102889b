/*
 * Takes the patient of a chip card that has been read to an open visit, or stops at the first
 * check that refuses. openReadCard drives the steps: it loads the patient into CurBrxx, runs the
 * checks on that patient, then queries the valid registrations. One of these, or a new one made at
 * the desk, becomes CurGhxx, which showAfterCardRead puts on screen. The steps pass their results
 * through m_visit and m_state rather than return values, so the patient must be loaded before the
 * checks and the registration before the panels.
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
#include <QScopeGuard>
#include <exception>
#include <stdexcept>
#include <memory>

// Opening a visit from the patient's chip card: the patient's checks, the day's registrations
// and the question whether to go on with one, or a new registration.

// The doctor's own last visit of the patient, for its diagnoses.
void PatientChooser::rememberLastOwnVisit(const QString& BRID00)
{
    if (WsParams.YS_SFXSSCZD) {
        // Emptied before the query, so that a patient without an earlier visit to this doctor
        // cannot inherit the previous patient's visit, whose diagnoses CopyLastOwnDiagnoses would
        // then copy.
        m_state.LastOwnVisitGhid = DbId::none();
        if (chooserIsPatientId(BRID00)) {
            // The inner select finds the highest ghid00 of this patient with this doctor. With no
            // such visit coalesce turns the null into 0, the outer select then looks for ghid00=0,
            // and when that finds no row the field stays none.
            auto last = m_db.exec(
                {QStringLiteral("select GHID00 from sf_brxxb0 where brid00=? and ghid00="
                                " coalesce((select max(ghid00) from sf_brxxb0 where brid00=? and jzys00=?),0)"),
                 {BRID00.trimmed(), BRID00.trimmed(), Login().CurEmpNo}});
            if (last.next())
                m_state.LastOwnVisitGhid = DbId::fromDb(last.value(0));
        }
    }
}

// The hospital's rule on the patient's address; false (the header cleared) where it
// refuses the visit.
bool PatientChooser::cardPatientAddressAllowed()
{
    const t_Brxx& p = m_visit.CurBrxx;
    const QString addressRule = WsParams.YS_DKHSFPDJTDZWK;
    // Always returns false, so a branch can warn, clear the header and leave in one statement;
    // callers need not clear the patient again.
    auto refuse = [this](const QString& text) {
        ShowWarning(text);
        m_loader.ClearPatientHeader();
        return false;
    };
    // "Y" only warns and lets the visit go on, "M" demands BRSZC0, "Z" demands BRSZC0 and the
    // occupation. Any other value checks nothing.
    if (addressRule == QStringLiteral("Y")) {
        if (p.BRJTDZ.isEmpty())
            ShowWarning(QStringLiteral("该病人的家庭地址没有填写！"));
    } else if (addressRule == QStringLiteral("M")) {
        if (p.BRSZC0.isEmpty())
            return refuse(QStringLiteral("病人所在的村为空，请到收费处填写后再来就诊！"));
    } else if (addressRule == QStringLiteral("Z")) {
        // Both missing is tested first so that one message names both; after the single tests it
        // would never be reached.
        if (p.BRSZC0.isEmpty() && m_state.CurPatientOccupation.isEmpty())
            return refuse(QStringLiteral("病人所在“村(居委会)”和“职业”为空，请到收费处填写后再来就诊！"));
        if (p.BRSZC0.isEmpty())
            return refuse(QStringLiteral("病人所在“村(居委会)”为空，请到收费处填写后再来就诊！"));
        if (m_state.CurPatientOccupation.isEmpty())
            return refuse(QStringLiteral("病人“职业”为空，请到收费处填写后再来就诊！"));
    }

    return true;
}

// The patient's valid registrations of the day for this doctor.
SqlStatement PatientChooser::cardReadRegistrations() const
{
    const t_Brxx& p = m_visit.CurBrxx;
    // Category -99999, the pre-registrations, is left out here; openReadCard deals with those in
    // askPreRegistrations before it runs this query. Each condition added below must append its
    // values in the order of its question marks.
    QString sql = QStringLiteral("select * from VW_YS_YXGH00_YS a where (BRID00=?) and ghlb00<>-99999");
    QVariantList values{p.BRID00.toDb()};
    const QString leftOut = WsParams.CardReadLeavesOut;
    if (leftOut != QStringLiteral("N")) {
        sql += QStringLiteral(" and a.GHLB00 <> ALL(CAST(? AS numeric[]))");
        values << QVariant(WholeNumberIds(leftOut));
    }
    const QString sharing = WsParams.YS_BRJZSYXSYGXGHDKS;
    // The semicolons around both sides make whole numbers match: with sharing "12;15", department
    // 12 is found as ";12;", while department 2 is not, though "2" occurs in the text.
    if (sharing != QStringLiteral("N")) {
        // This doctor's, unassigned ones, and the login department's when it shares.
        const bool deptShares = (u';' + sharing + u';').contains(u';' + QString::number(Login().CurDeptNo) + u';');
        sql += deptShares ? QStringLiteral(" and (a.JZYS00=? or a.JZYS00=0 or a.GHKS00=?)")
                          : QStringLiteral(" and (a.JZYS00=? or a.JZYS00=0)");
        values << NumberOrNull(m_state.FDoctorId);
        if (deptShares)
            values << Login().CurDeptNo;
    }
    // Joined by "and" to the sharing condition, so it narrows it: a colleague's registration in a
    // sharing department, let in above, is shut out again here.
    if (WsParams.YS_BRXXB0_QYJZHZ) {
        sql += QStringLiteral(" and GHKS00=? and ((JZYS00=?) or (JZYS00=0))");
        values << Login().CurDeptNo << NumberOrNull(m_state.FDoctorId);
    }
    addHospitalFilter(sql, values);
    // Puts the highest GHH000 first, which is the row moveToLoginDepartment falls back on when
    // none belongs to the login department.
    sql += QStringLiteral(" order by ghh000 desc ");
    return {sql, values};
}

// Whether the doctor goes on with the registration the patient already has: the
// hospital's way of asking, from not at all to listing the day's registrations.
bool PatientChooser::useExistingRegistration(DbResult& rows)
{
    const t_Brxx& p = m_visit.CurBrxx;
    // The caller has already loaded this row as the registration. The loops below move the cursor,
    // so it is put back before anything reads the current row.
    const int current = rows.at();
    // The day's valid registrations by date and department.
    QMap<QPair<QString, QString>, int> groups;
    for (int i = 0; i < rows.size(); ++i) {
        rows.seek(i);
        // A new key starts at 0, so the first row of a date and department counts as 1. Two
        // registrations in one department and one in another on the same date give two entries, 2
        // and 1, and a total of 3.
        ++groups[{chooserCol(rows, "GHRQ00"), chooserCol(rows, "GHKSMC")}];
    }
    rows.seek(current);
    QStringList byDate, byDepartment;
    int total = 0;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        const QString dept = PadRightStr(it.key().second, QStringLiteral(" "), 20);
        byDate << it.key().first + u' ' + dept + QStringLiteral(" ( ") + QString::number(it.value()) +
                      QStringLiteral(" 次挂号)");
        byDepartment << dept + QStringLiteral(" ( ") + QString::number(it.value()) + QStringLiteral(" 次)");
        total += it.value();
    }

    bool useIt = false;
    // "N" goes on without asking, "M" asks only when nothing was paid, "Y1" lists departments, "Y"
    // lists dates and departments. Any other value leaves useIt false, which sends openReadCard to
    // the new registration.
    const QString mode = WsParams.YS_GHSFTSYXGH;
    if (mode == QStringLiteral("N")) {
        useIt = true;
    } else if (mode == QStringLiteral("M")) {
        bool paid = false;
        // One row with an amount above 0 is enough, whichever row it is, and then no question is
        // asked.
        for (int i = 0; i < rows.size() && !paid; ++i) {
            rows.seek(i);
            paid = rows.value(QStringLiteral("GHJE00")).toDouble() > 0;
        }
        // The question names the department of the loaded registration, so the cursor must be back
        // on its row first.
        rows.seek(current);
        useIt = paid || AskYesNo(QStringLiteral("该病人已在'") + chooserCol(rows, "GHKSMC") +
                                     QStringLiteral("'挂过免费号，是否使用原挂号继续诊治?"),
                                 chooserAsk);
    } else if (mode == QStringLiteral("Y1")) {
        useIt = ShowYesNo(QStringLiteral("病人当日已有 ") + QString::number(total) + QStringLiteral(" 次有效挂号:") +
                              chooserCrLf2 + byDepartment.join(QStringLiteral(", ")) + chooserCrLf2 +
                              QStringLiteral("是否使用原挂号继续诊治?"),
                          chooserAsk);
    } else if (mode == QStringLiteral("Y")) {
        useIt = ShowYesNo(p.FBMC00 + QStringLiteral(" 病人: ") + p.BRXM00 + QStringLiteral(" 已存在 ") +
                              QString::number(total) + QStringLiteral(" 次有效挂号，具体挂号如下:") + chooserCrLf2 +
                              byDate.join(chooserCrLf2) + chooserCrLf2 + QStringLiteral("是否使用原挂号继续诊治?"),
                          chooserAsk);
    }
    return useIt;
}

// The visit's panels and the sheet the doctor starts on after a card opened it.
void PatientChooser::showAfterCardRead()
{
    m_visit.CurGhxx.CardKind = '1';
    showVisitPanels(Path::ReadCard);
    m_view.SetFieldText(VisitField::EditGHH, m_visit.CurGhxx.GHH000);
    m_view.SetFieldText(VisitField::EditBLH, m_visit.CurBrxx.BRBLH0);
    if (Login().ViewOnlyDoctor) {
        m_frame.ShowActivePage();
    } else {
        const YesNoM recordFirst = WsParams.YS_DWKSFJRBLYM;
        m_view.ShowSheet(recordFirst == YesNoM::Yes || recordFirst == YesNoM::M ? PageTag::Record : PageTag::Western);
        m_frame.SetButtonState(OperMode::Browse);
        m_frame.ShowActivePage();
        m_view.ShowCardReadCaption();
        // openReadCard clears the flag at its start, so editing is opened only if the registration
        // was made during this card read.
        if (recordFirst == YesNoM::Yes && m_state.FRegisteredAtCardRead)
            m_view.ClickModify();
        // The record sheet is shown once and the western one again, which leaves the western sheet
        // in front.
        if (recordFirst == YesNoM::No) {
            m_view.ShowSheet(PageTag::Record);
            m_view.ShowSheet(PageTag::Western);
        }
    }
    // Comes after the sheets above and so overrides them, for a view-only doctor too. Text that is
    // no number is ignored; without the ok test it would count as page 0.
    if (!WsParams.YS_GHHMRTAB.isEmpty()) {
        bool ok = false;
        const int index = WsParams.YS_GHHMRTAB.toInt(&ok);
        if (ok)
            m_view.ShowPageIndex(index);
    }
    m_view.RefillEarlierSpecialDiseases();
}

// Each refusal is a plain return, and showAfterCardRead is reached only when none occurred. What
// was loaded until then stays unless the refusing step clears it.
void PatientChooser::openReadCard(const QString& BRID00, const QString& shownCardNo)
{
    // Whatever the read comes to, the record is not left on its browse sheet.
    const auto entrySheet = qScopeGuard([this] { m_view.ShowRecordEntrySheet(); });
    m_visit.CardRead = CardSource::Chip;
    m_visit.CurBrxx.BRID00 = DbId::fromText(BRID00);
    m_view.SetFieldText(VisitField::EdtKh, shownCardNo);
    // Belongs to one card read; a value left from the previous patient would let showAfterCardRead
    // open the record for editing.
    m_state.FRegisteredAtCardRead = false;
    m_state.LabKeySaveCardChecks = 0;
    if (!WsParams.LeaveCardRegistrationPrescribes)
        m_state.CardReadRegistration = true;

    rememberLastOwnVisit(BRID00);
    if (!loadCardPatient(BRID00, Path::ReadCard))
        return;

    const t_Brxx& p = m_visit.CurBrxx;
    if (!cardPatientAddressAllowed())
        return;
    if (m_state.FHealthNetReachable == QStringLiteral("1"))
        m_view.OpenResidentHealthRecord();
    // The blacklist question comes first, and a refusal there skips the age check.
    if ((WsParams.BlacklistCheck && !ConfirmBlacklistPatient(m_db, p.BRID00.toString(), p.BRXM00)) ||
        !m_checks.CheckPaediatricAge()) {
        m_loader.ClearPatientHeader();
        return;
    }
    if (!askPreRegistrations())
        return;

    // The patient's valid registrations of the day for this doctor.
    const SqlStatement registrations = cardReadRegistrations();
    DbResult rows = m_db.exec(registrations);

    if (rows.size() > 0) {
        // Must precede LoadRegistration, which takes the row the cursor stands on;
        // useExistingRegistration then asks about that same row.
        moveToLoginDepartment(rows);
        m_loader.LoadRegistration(rows);
        const bool useIt = useExistingRegistration(rows);
        if (useIt) {
            // A single row is already loaded. With several, the doctor picks from the same
            // statement and values, and the check lists are set again because the pick may have
            // changed CurGhxx.
            if (rows.size() > 1) {
                if (!pickRegistration(registrations.sql, registrations.values))
                    return;
                m_view.SetRegistrationCheckLists(m_visit.CurGhxx.ZDFF00, m_visit.CurGhxx.ZLFA00);
            }
            showPreparations();
        } else {
            if (!checkDeposit())
                return;
            if (PatientCover::Of(p).IsInsured() && !WsParams.MZYS_YBBRYXGH)
                return;
            if (!AskYesNo(QStringLiteral("是否重新挂号?"), chooserAsk) || !scheduleAllowsCardRead())
                return;
            // The copy needs the new visit in CurGhxx and the visit found by rememberLastOwnVisit,
            // so it follows a successful registration. Here position and body part are copied too,
            // unlike for a patient who had no registration.
            if (registerAtDesk())
                CopyLastOwnDiagnoses(true);
        }
        // Comes before anything is shown: if another doctor has accepted the entry, the DbError
        // leaves the method and the visit's panels do not appear.
        MarkQueueEntrySeen(m_visit.CurGhxx.GHH000);
    } else {
        if (PatientCover::Of(p).IsInsured() && !WsParams.MZYS_YBBRYXGH) {
            ShowMsgBox(QStringLiteral("医保病人不能在医生工作站挂号，请到收费处挂号后再来就诊！"),
                       IMessageBoxes::Plain);
            m_loader.ClearRegistrationHeader();
            return;
        }
        if (!checkDeposit()) {
            m_loader.ClearRegistrationHeader();
            return;
        }
        bool registerIt = false;
        // No registers without asking and Yes asks first; any other value leaves registerIt false,
        // so the patient is not registered and the choice ends.
        if (WsParams.YS_SFTSGH == Yn::No)
            registerIt = true;
        else if (WsParams.YS_SFTSGH == Yn::Yes)
            registerIt = ShowYesNo(QStringLiteral("病人未挂号，是否要为病人挂号？"), chooserAsk);
        if (!registerIt) {
            m_loader.ClearRegistrationHeader();
            return;
        }
        if (!scheduleAllowsCardRead())
            return;
        if (registerAtDesk()) {
            DeskChecks::PassSendPatientInfo(m_visit);
            CopyLastOwnDiagnoses(false);
        }
    }

    showAfterCardRead();
}
