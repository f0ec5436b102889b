/*
 * Answers yes-or-no questions about the patient, the doctor and the prescription before the
 * encounter window goes on, and hands the patient to the review library. The checks read the
 * login, the visit and the workstation parameters afresh at each call. CurrentScheduleStatement
 * serves both schedule checks, and CardReadAllowed in the state remembers a granted card read so
 * that later calls skip the database. A refusal comes back as false, except in
 * CheckPrescriptionAllowed, which throws after its message.
 */
#include "encounter/DeskChecks.h"
#include "common/EncounterState.h"
#include "common/StartupRoutines.h"
#include "common/VisitContext.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "core/Money.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "db/StoredProc.h"
#include "outside/DrugReviewAbi.h"

#include <QByteArray>

DeskChecks::DeskChecks(DbSession& db, VisitContext& visit, IMessageBoxes& boxes)
    : m_db(db), m_visit(visit), m_state(visit.State), m_boxes(boxes)
{
}

namespace {

// Surrounding blanks are accepted; text that is no whole number, the empty text included, gives
// false and sets value to 0.
bool IsWholeNumber(const QString& text, int& value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

}  // namespace

bool DeskChecks::CheckPaediatricAge()
{
    if (m_visit.CurBrxx.BRID00.isNone() || m_visit.CurBrxx.BRID00.value() == 0)
        return true;
    const QString rule = WsParams.YS_EKYSZNDLER.trimmed();
    if (rule == QStringLiteral("N"))
        return true;
    const bool paediatric = Login().CurDeptName.contains(QStringLiteral("儿科"));
    const int age = m_visit.CurBrxx.BRSS00;
    auto refuse = [this](const QString& text) {
        m_boxes.msgBox(text, IMessageBoxes::Warning, ApplicationTitle());
        return false;
    };
    // The fixed limits leave no overlap: a patient of 14 belongs to the paediatric clinic, one of
    // 15 to the others.
    if (rule == QStringLiteral("Y")) {
        if (paediatric && age >= 15)
            return refuse(QStringLiteral("该病人年龄大于14岁，请到非儿科诊室就诊！"));
        if (!paediatric && age <= 14)
            return refuse(QStringLiteral("该病人年龄小于15岁，请到儿科诊室就诊！"));
        return true;
    }
    // Splits at the first comma. With "12,10" a paediatric clinic refuses ages above 12 and the
    // others refuse ages below 10, so patients of 10 to 12 may be seen in either.
    const int comma = rule.indexOf(u',');
    const QString aText = comma < 0 ? rule : rule.left(comma);
    const QString bText = comma < 0 ? QString() : rule.mid(comma + 1);
    int a = 0;
    int b = 0;
    // A rule without a comma leaves the second text empty and ends here too. The user is warned,
    // but the patient is let through: a badly written parameter must not close the clinic.
    if (!IsWholeNumber(aText, a) || !IsWholeNumber(bText, b)) {
        m_boxes.msgBox(
            QStringLiteral("系统参数对于儿科就诊病人的年龄的定义有误，不能起到限制就诊的作用,请联系管理员！"),
            IMessageBoxes::Warning, ApplicationTitle());
        return true;
    }
    // Zero or a negative number falls back to the usual limit, each side on its own: "0,16" works
    // as 14 and 16.
    if (a <= 0)
        a = 14;
    if (b <= 0)
        b = 15;
    if (paediatric && age > a)
        return refuse(QStringLiteral("该病人年龄大于 ") + QString::number(a) +
                      QStringLiteral(" 岁，请到非儿科诊室就诊！"));
    if (!paediatric && age < b)
        return refuse(QStringLiteral("该病人年龄小于 ") + QString::number(b) +
                      QStringLiteral(" 岁，请到儿科诊室就诊！"));
    return true;
}

// Dates and times are compared as text, which follows time order because both formats have a fixed
// width with leading zeros. The single ? takes the doctor's number. CheckScheduleForCardRead uses
// the selected column as the waiting room; HasCurrentSession only asks whether a row exists.
QString DeskChecks::CurrentScheduleStatement()
{
    // A row of the doctor, not stopped, with places left for walk-in patients unless it
    // allows registrations beyond its limit, whose time window holds the present time; a
    // window that ends before it starts runs past midnight and belongs to yesterday.
    return QStringLiteral(
        "select GHHZCK from vw_sf_ysghhb where GHYSBH=?"
        " and GHMZSJ >= to_char(localtimestamp - interval '1 day', 'YYYYMMDD')::bpchar and TZBZ00 = '0'"
        " and ((((GHXHS0-YYXHS0)>(GHYGHS-GHYYHS)) and (SFZJGH='0')) or (SFZJGH='1'))"
        " and ((GHJSSJ >= GHQSSJ"
        "       and GHJSSJ >= to_char(localtimestamp,'HH24:MI:SS')::bpchar"
        "       and GHQSSJ <= to_char(localtimestamp,'HH24:MI:SS')::bpchar"
        "       and GHMZSJ = to_char(localtimestamp,'YYYYMMDD')::bpchar)"
        "   or (GHJSSJ < GHQSSJ"
        "       and ((GHMZSJ = to_char(localtimestamp - interval '1 day','YYYYMMDD')::bpchar"
        "             and GHQSSJ <= to_char(localtimestamp,'HH24:MI:SS')::bpchar)"
        "         or (GHMZSJ = to_char(localtimestamp - interval '1 day','YYYYMMDD')::bpchar"
        "             and GHJSSJ >= to_char(localtimestamp,'HH24:MI:SS')::bpchar))))");
}

bool DeskChecks::CheckScheduleForCardRead()
{
    if (WsParams.YS_PBYSDKGH || m_state.CardReadAllowed)
        return true;
    auto row = m_db.exec({CurrentScheduleStatement(), {Login().CurEmpNo}});
    // Without a schedule row the answer is yes, but CardReadAllowed is not set, so the next call
    // reads the schedule again.
    if (!row.next())
        return true;
    const QVariant waitingRoom = row.value(0);
    // The parameter lists room numbers each between commas; it is bound, never spliced.
    auto rooms = m_db.exec({QStringLiteral("select b.SCKBH0 from BM_CKDY00 b where b.DCKBH0=?"
                                           " and strpos(?, ','||b.SCKBH0::text||',')>0"),
                            {waitingRoom, WsParams.YS_CYPBDKZJDKYSIDC}});
    // The commas around the number make the match exact: in ",12,15," room 12 is found while room
    // 2 is not. This needs the parameter to begin and end with a comma.
    if (!rooms.next()) {
        m_state.CardReadAllowed = false;
        if (HideReadCardButton)
            HideReadCardButton();
        return false;
    }
    m_state.CardReadAllowed = true;
    return true;
}

bool DeskChecks::HasCurrentSession()
{
    auto row = m_db.exec({CurrentScheduleStatement(), {Login().CurEmpNo}});
    return row.next();
}

bool DeskChecks::HasQueueRight()
{
    DbResult q = AskQueueRight();
    return QueueRightOf(q);
}

DbResult DeskChecks::AskQueueRight()
{
    return m_db.exec({QStringLiteral("select a.YGBH00 from XT_YHZB00 a, XT_ZBQX00 b, XT_XTMK00 c"
                                     " where a.ZBDM00=b.ZBDM00 and b.MKDM00=c.MKDM00"
                                     " and c.MKNBMC='YS_P_BRHZCL' and a.YGBH00=?"),
                      {Login().CurEmpNo}});
}

bool DeskChecks::QueueRightOf(DbResult& read)
{
    return read.next();
}

void DeskChecks::CheckPrescriptionAllowed()
{
    // A registration the desk left provisional has no row yet: the visit's save writes it
    // before anything ordered now.
    if (m_state.FRegisteredAtCardRead && !m_visit.CurGhxx.FeeCollected)
        return;
    TStoredProc sp(QStringLiteral("SP_YS_KJCFSTSXZ"), "SP_YS_KJCFSTSXZ", false,
                   {{"V_BRID00", TStoredProc::In, TStoredProc::Number},
                    {"V_GHID00", TStoredProc::In, TStoredProc::Number},
                    {"V_YSGZH0", TStoredProc::In, TStoredProc::Number},
                    {"V_RETURN", TStoredProc::Out, TStoredProc::Text},
                    {"V_MESSAGE", TStoredProc::Out, TStoredProc::Text}});
    // It only reads: called outside a transaction it leaves the session out of one.
    sp.setOpensTransaction(false);
    sp.setParam(QStringLiteral("V_BRID00"), m_visit.CurBrxx.BRID00.toDb());
    sp.setParam(QStringLiteral("V_GHID00"), m_visit.CurGhxx.GHID00.toDb());
    sp.setParam(QStringLiteral("V_YSGZH0"), Login().CurEmpNo);
    sp.ExecProc(m_db);
    // Only "N" refuses; any other answer lets the caller go on. The exception comes after the box
    // is closed, so the user has read the reason before the command ends.
    if (sp.ParamByName(QStringLiteral("V_RETURN")).asString().trimmed() == QStringLiteral("N")) {
        m_boxes.msgBox(sp.ParamByName(QStringLiteral("V_MESSAGE")).asString(), IMessageBoxes::Warning,
                       ApplicationTitle());
        throw SilentAbort();
    }
}

bool DeskChecks::IsWithinInsurancePrescriptionLimit(const QString& kind, const QString& pageAmount)
{
    if (kind != QStringLiteral("0") && kind != QStringLiteral("2") && kind != QStringLiteral("3"))
        return true;
    // Both sides become Money, so the comparison is decimal; the limit goes through text with four
    // decimals for that. Reaching the limit already counts as too much: with a limit of 100, a
    // page of 99.99 passes and one of 100.00 does not.
    const Money amount = Money::parseOr0(pageAmount);
    const Money limit = Money::parseOr0(QString::number(WsParams.YS_YBBRDZCFXE, 'f', 4));
    return amount < limit;
}

void DeskChecks::PassSendPatientInfo(const VisitContext& visit)
{
    if (!WsParams.YS_SFSYPASSXT)
        return;
    auto getState = reinterpret_cast<PassGetState_Fn>(PassEntry("PassGetState"));
    auto doCommand = reinterpret_cast<PassDoCommand_Fn>(PassEntry("PassDoCommand"));
    auto setPatient = reinterpret_cast<PassSetPatientInfo_Fn>(PassEntry("PassSetPatientInfo"));
    // All three entry points are needed before any is called; if one is not found the hand-over is
    // skipped silently.
    if (!getState || !doCommand || !setPatient)
        return;
    try {
        if (getState("0") == 0)
            return;
        doCommand(402);
        QString birth = visit.CurBrxx.BRCSRQ.trimmed();
        // An eight-character date gets its dashes, "19850307" becoming "1985-03-07"; text of
        // another length is passed as it is.
        if (birth.size() == 8)
            birth = birth.left(4) + u'-' + birth.mid(4, 2) + u'-' + birth.mid(6, 2);
        // The array keeps the UTF-8 bytes alive until setPatient returns; pointers taken from
        // temporaries in an earlier statement would dangle. The position in the array is the
        // position of the argument, and an empty entry still yields a pointer to an empty string,
        // not null.
        const QByteArray texts[10] = {
            visit.CurBrxx.ICKH00.toUtf8(),
            visit.CurGhxx.GHH000.toUtf8(),
            visit.CurBrxx.BRXM00.toUtf8(),
            visit.CurBrxx.BRXB00.toUtf8(),
            birth.toUtf8(),
            QByteArray(),
            QByteArray(),
            (QString::number(Login().CurDeptNo) + u'/' + Login().CurDeptName).toUtf8(),
            (QString::number(Login().CurEmpNo) + u'/' + Login().CurEmpName).toUtf8(),
            QByteArray(),
        };
        setPatient(texts[0].constData(), texts[1].constData(), texts[2].constData(), texts[3].constData(),
                   texts[4].constData(), texts[5].constData(), texts[6].constData(), texts[7].constData(),
                   texts[8].constData(), texts[9].constData());
    } catch (...) {
        // The review library is an aid; a failing hand-over must not stop the visit.
    }
}
