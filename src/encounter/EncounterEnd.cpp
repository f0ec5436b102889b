#include "encounter/EncounterEnd.h"

#include "common/DbErrorText.h"
#include "common/EncounterPage.h"
#include "common/EncounterState.h"
#include "common/VisitContext.h"
#include "common/VisitSaveParts.h"
#include "common/WsParams.h"
#include "db/DataModule.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "db/Parameter.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"
#include "encounter/DeskChecks.h"
#include "encounter/DeskMoney.h"
#include "registration/QueueOperations.h"

#include <functional>
#include <optional>

namespace {

const QString endCaption = QStringLiteral("门诊病人就诊");

}  // namespace

EncounterEnd::EncounterEnd(DbSession& db, VisitContext& visit, IEncounterFrame& frame, DeskMoney& money,
                           DeskChecks& checks)
    : m_db(db), m_visit(visit), m_state(visit.State), m_frame(frame), m_money(money), m_checks(checks)
{
}

void EncounterEnd::TBtnZJClick()
{
    finish(QueueStep::Finish);
}

void EncounterEnd::BitBtn1Click()
{
    finish(QueueStep::Wait);
}

bool EncounterEnd::MoneyCheckApplies() const
{
    const char mode = WsParams.YS_ZJWSFTSJZ;
    const QString list = WsParams.YS_ZJWSFTSJZ_LIST.trimmed();
    const TPatientCover cover = m_visit.Cover();
    const bool insured = cover.IsInsured();
    if ((mode == 'Y' || (mode == 'M' && (!insured || cover.IsRural()))) && WsParams.YS_JRZJPH)
        return true;
    if (WsParams.YS_BCHZJJZ == YesNoM::M || (WsParams.YS_BCHZJJZ == YesNoM::Yes && !insured))
        return true;
    return !list.isEmpty() && mode == 'D' && (u',' + list + u',').contains(u',' + cover.Scheme() + u',');
}

bool EncounterEnd::CheckAndCharge(const std::function<void()>& withItemsCharge)
{
    // The patient's usable deposit, the items' unpaid amount and the prescriptions' go to
    // the server together: one round trip instead of three, none waits for another's
    // answer (the prescriptions' read sends the other two with it).
    const bool withItems =
        WsParams.YS_BCHZJJZ == YesNoM::M || (WsParams.YS_BCHZJJZ == YesNoM::Yes && !m_visit.Cover().IsInsured());
    DbResult usableRead, itemsRead;
    Money unpaid;
    {
        DbSession::Pipeline together(m_db);
        usableRead = m_db.exec(
            {QStringLiteral("select kyje00 from VW_YS_BRXXB0 where brid00=?"), {m_visit.CurBrxx.BRID00.toDb()}});
        if (withItems)
            itemsRead = m_db.exec({QStringLiteral("select SP_YS_GETJJZTZLXMJE(?,?,?)"),
                                   {Login().CurEmpNo, Login().CurDeptNo, m_visit.CurGhxx.GHID00.toDb()}});
        unpaid = m_money.GetUnpaidPrescriptionTotal();
    }
    const QVariant usableValue = usableRead.next() ? usableRead.value(0) : QVariant();
    const Money usable = usableValue.isValid() && !usableValue.isNull() ? Money::fromDb(usableValue) : Money();
    if (withItems) {
        const QVariant items = itemsRead.next() ? itemsRead.value(0) : QVariant();
        if (items.isValid() && !items.isNull())
            unpaid += Money::fromDb(items);
    }
    m_state.FEndUnpaid = unpaid;
    if (unpaid > usable) {
        const QString text = QStringLiteral("病人预交金不足,差额为:") + DeskMoney::MoneyText(unpaid - usable) +
                             QStringLiteral(",请到收费处记帐！");
        if (WsParams.YS_YETSSFCYFDCT)
            m_frame.ShowPopupMessage(text);
        else
            ShowWarning(text);
        return false;
    }
    return m_money.ChargeVisitPrescriptions(withItemsCharge);
}

bool EncounterEnd::NextPatientAllowed()
{
    if (!m_frame.CommandEnabled(EncounterCommand::TBtnHz))
        return false;
    if (!WsParams.YS_PBYSDKGH)
        return !m_checks.CheckScheduleForCardRead();
    if (!WsParams.UnscheduledCallAllowed)
        return m_checks.HasCurrentSession();
    return true;
}

void EncounterEnd::finish(QueueStep step)
{
    try {
        if (clearCardNumber)
            clearCardNumber();
        if (m_frame.IsAnyPageEditing()) {
            // An edit the save refuses stays: the patient is not let go with it.
            if (!saveEdit || !saveEdit())
                return;
        }
        const QString ghh =
            (m_state.FCalledGhh.trimmed().isEmpty() ? m_visit.CurGhxx.GHH000 : m_state.FCalledGhh).trimmed();

        // The entry of this visit in the doctor's queue: the one he was registered for or
        // the one he took (a department entry carries no registering doctor).
        auto entryRead = [&] {
            const QString doctor = m_state.FDoctorId.isEmpty() ? QString::number(Login().CurEmpNo) : m_state.FDoctorId;
            const QString dept = m_state.FDeptId.isEmpty() ? QString::number(Login().CurDeptNo) : m_state.FDeptId;
            return SqlStatement{QStringLiteral("select ID0000 from SF_HZBR00 where JZKS00=? and (GHYS00=? or JZYS00=?)"
                                               " and GHH000=? and HZZT00<>'3' order by ID0000"),
                                {NumberOrNull(dept), NumberOrNull(doctor), NumberOrNull(doctor),
                                 PadRightStr(ghh, QStringLiteral(" "), 12)}};
        };
        // Where no question can come between the items' charge and the finish, the entry is
        // read in the charge's round trip: what it finds is then what a read after the
        // charge would find. Else (or when the charge said anything) it is read below.
        std::optional<SqlStatement> entryAskedFor;
        DbResult entryAsked;
        bool entryFresh = false;
        if (!m_visit.CurBrxx.BRID00.isNone() && MoneyCheckApplies()) {
            std::function<void()> withItemsCharge;
            if (!ghh.isEmpty() && !WsParams.YS_OSZJYYURL_ON)
                withItemsCharge = [&] {
                    entryAskedFor = entryRead();
                    entryAsked = m_db.exec(*entryAskedFor);
                };
            entryFresh = CheckAndCharge(withItemsCharge) && entryAskedFor;
        }

        // The in-clinic appointment, asked once the money is settled (no unit is open).
        if (WsParams.YS_OSZJYYURL_ON && ShowYesNo(QStringLiteral("是否进行诊间预约?"), QStringLiteral("询问")) &&
            openInClinicAppointment)
            openInClinicAppointment();

        if (WsParams.YS_BRZJGHXYYSSQTH && !m_visit.CurGhxx.GHH000.trimmed().isEmpty()) {
            try {
                UnitOfWork seen(m_db);
                m_db.exec(
                    {QStringLiteral(
                         "update SF_BRXXB0 set THBZ00='2',JZYS00=CASE WHEN COALESCE(JZYS00,0)=0 THEN ? ELSE JZYS00 END,"
                         "JZRQ00=COALESCE(NULLIF(JZRQ00,''),to_char(localtimestamp,'YYYYMMDD')),"
                         "JZSJ00=COALESCE(NULLIF(JZSJ00,''),to_char(localtimestamp,'HH24:MI:SS'))"
                         " where GHH000=? and THBZ00='1'"),
                     {NumberOrNull(m_state.FDoctorId.isEmpty() ? QString::number(Login().CurEmpNo) : m_state.FDoctorId),
                      PadRightStr(m_visit.CurGhxx.GHH000.trimmed(), QStringLiteral(" "), 12)}});
                seen.commit();
            } catch (const DbError& e) {
                TSaveStop::detailBox(QStringLiteral("提示信息"),
                                     QStringLiteral("修改挂号号\"") + m_visit.CurGhxx.GHH000.trimmed() +
                                         QStringLiteral("\"的THBZ='2'时出错!"),
                                     e, RegistrationHeldText())
                    .show();
                return;
            }
        }

        m_frame.SetButtonState(OperMode::Browse);
        m_frame.SetCommandEnabled(EncounterCommand::TBtnRefrnd, true);
        m_frame.SetCommandEnabled(EncounterCommand::TBtnSave, false);

        QVariant entry;
        if (!ghh.isEmpty()) {
            const SqlStatement now = entryRead();
            // The read that went with the charge has no answer when the charge's commit lost
            // its connection on the way and was found stored: read again, or the entry would
            // seem gone and the visit end without its queue entry finished.
            if (entryFresh && entryAskedFor->sql == now.sql && entryAskedFor->values == now.values &&
                entryAsked.answered())
                entry = entryAsked.next() ? entryAsked.value(0) : QVariant();
            else
                entry = m_db.scalar(now);
        }
        if (!entry.isValid() || entry.isNull()) {
            if (clearVisit)
                clearVisit();
            m_frame.SetCommandEnabled(EncounterCommand::TBtnSave, false);
            if (m_checks.HasQueueRight() && NextPatientAllowed() && callNextPatient)
                callNextPatient(false);
            m_frame.FocusCardNumber();
            return;
        }
        // Where no question comes between the finish and the call of the next patient, the
        // queue right is read in the finish's round trip.
        const bool bookingAsked = step == QueueStep::Finish && WsParams.YS_SFTSJXXCYY;
        std::optional<DbResult> rightAsked;
        try {
            // The step and the unit's commit travel together.
            UnitOfWork queue(m_db);
            DbSession::Pipeline together(m_db);
            if (!bookingAsked)
                rightAsked = m_checks.AskQueueRight();
            RunQueueStep(m_db, frmDB->Sp_Ys_czjzcl, QueueStepFor(DbId::fromDb(entry), step, false), queue);
        } catch (const DbError& e) {
            ShowDBError(endCaption, e);
            return;
        }

        const QString patientId = m_visit.CurBrxx.BRID00.toString();
        const QString name = m_visit.CurBrxx.BRXM00;
        const QString cardFace = m_visit.CurBrxx.KMH000;
        if (clearVisit)
            clearVisit();

        if (step == QueueStep::Finish && WsParams.YS_SFTSJXXCYY &&
            ShowYesNo(QStringLiteral("是否为该病人下次看病预约？"), QStringLiteral("询问"))) {
            if (bookNextVisit)
                bookNextVisit(patientId, name, cardFace);
            return;
        }
        if (rightAsked && rightAsked->answered() ? DeskChecks::QueueRightOf(*rightAsked) : m_checks.HasQueueRight()) {
            if (NextPatientAllowed() && callNextPatient)
                callNextPatient(true);
            m_frame.FocusCardNumber();
        }
    } catch (const DbError& e) {
        ShowDBError(endCaption, e);
    } catch (const SilentAbort&) {
    }
}
