// The queue's own steps of PatientChooser: the pre-registration taken from the queue and
// the patient's other valid registrations.
#include "common/Checks.h"
#include "common/PatientCover.h"
#include "common/SharedRoutines.h"
#include "common/DbErrorText.h"
#include "common/EncounterState.h"
#include "common/VisitContext.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "db/Parameter.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"
#include "encounter/PatientChooser.h"
#include "outside/CardReading.h"
#include "encounter/VisitLoader.h"
#include "encounter/VisitView.h"

namespace {

const QString queueAsk = QStringLiteral("询问");
// The same value is written as a literal in the SQL below, so both have to change together.
const QString preRegistrationCategory = QStringLiteral("-99999");

// A null column reads as empty text, so callers can trim and compare without testing for null.
QString queueCol(const DbResult& r, const char* name)
{
    const QVariant v = r.value(QString::fromLatin1(name));
    return v.isNull() ? QString() : v.toString();
}

}  // namespace

// Puts the number in the field and runs the ordinary choice by number, with m_fromQueue marking
// where it came from. The result is read from two flags: m_opened wins, then m_queueAgain
// separates a refusal that opens the queue again from a final one.
PatientChooser::QueueOpen PatientChooser::OpenQueueRegistration(const QString& ghh)
{
    // The destructor lowers m_fromQueue on every way out, so a later number typed by hand is not
    // treated as coming from the queue.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_fromQueue};
    m_fromQueue = true;
    m_opened = false;
    m_queueAgain = false;
    m_view.SetFieldText(VisitField::EditGHH, ghh);
    guarded([this] { chooseByRegistrationNo(); });
    if (m_opened)
        return QueueOpen::Opened;
    return m_queueAgain ? QueueOpen::Again : QueueOpen::Refused;
}

// Lets the patient pass at once when either setting is off or the registration is one that
// IsRegistrationLBBH0 accepts. Otherwise the card read must carry the patient id of the row.
bool PatientChooser::queueCardPresented(const DbResult& row)
{
    if (!WsParams.YS_HSZYGH || !WsParams.MZYS_CKPCPD_1 || IsRegistrationLBBH0(m_db, queueCol(row, "GHH000").trimmed()))
        return true;
    QString cardNo, cardPatient, faceNo;
    int empNo = 0;
    const bool read = ReadICCard(QStringLiteral("1"), cardNo, empNo, cardPatient, faceNo);
    if (read && DbId::fromText(cardPatient.trimmed()) == DbId::fromText(queueCol(row, "BRID00").trimmed()))
        return true;
    // An unreadable card and another patient's card both clear the header and reopen the queue;
    // the warning naming the expected patient is shown here only when a card was read.
    m_loader.ClearRegistrationHeader();
    if (read)
        ShowWarning(QStringLiteral("请检查放入的卡是否是病人:\"") + queueCol(row, "XM0000").trimmed() +
                    QStringLiteral("\"的卡！"));
    m_queueAgain = true;
    return false;
}

bool PatientChooser::queueSteps()
{
    const t_Ghxx& g = m_visit.CurGhxx;
    if (WsParams.YS_SFXSSCZD) {
        // Reset first, so a patient without an earlier visit to this doctor does not keep the
        // previous patient's value. With the doctor's visits 120 and 340, the subquery gives 340;
        // with none it gives 0.
        m_state.LastOwnVisitGhid = DbId::none();
        auto last = m_db.exec({QStringLiteral("select GHID00 from sf_brxxb0 where brid00=? and ghid00="
                                              " coalesce((select max(ghid00) from sf_brxxb0 where brid00=? and jzys00=?"
                                              " and ghlb00<>-99999),0)"),
                               {m_visit.CurBrxx.BRID00.toDb(), m_visit.CurBrxx.BRID00.toDb(), Login().CurEmpNo}});
        if (last.next())
            m_state.LastOwnVisitGhid = DbId::fromDb(last.value(0));
    }
    // With YS_YSSFXZGHLB on, a pre-registration is not converted here but goes through
    // offerOtherRegistrations like the others.
    if (WsParams.YS_HSZYGH && g.GHLB00.trimmed() == preRegistrationCategory && !WsParams.YS_YSSFXZGHLB)
        return convertPreRegistration();
    if (WsParams.YS_YSSFXZGHLB)
        return offerOtherRegistrations();
    return true;
}

// Turns the pre-registration into a real registration in the category of the doctor's current
// session. The fee is worked out and checked against the patient's money first; then the
// registration is written at once or left pending for the visit's save, depending on MZYS_GHZJBC.
bool PatientChooser::convertPreRegistration()
{
    t_Ghxx& g = m_visit.CurGhxx;
    t_Brxx& p = m_visit.CurBrxx;
    const DbId preGhid = g.GHID00;
    const QString preGhh = g.GHH000.trimmed();

    // The doctor's session valid now gives the category.
    auto session = m_db.exec({QStringLiteral("SELECT GHLBBH,GHLBMC FROM sf_ysghhb where ghysbh=?"
                                             " and GHMZSJ=to_char(localtimestamp,'yyyymmdd')::bpchar"
                                             " and ghqssj<=to_char(localtimestamp,'hh24:MI:ss')::bpchar"
                                             " AND ghJSsj>=to_char(localtimestamp,'hh24:MI:ss')::bpchar"),
                              {Login().CurEmpNo}});
    QString category, categoryName;
    // Only the first row is read, so when sessions overlap the database's order decides the
    // category.
    if (session.next()) {
        category = queueCol(session, "GHLBBH").trimmed();
        categoryName = queueCol(session, "GHLBMC");
    }
    // No session of the doctor now: the patient is not taken, without a word.
    if (category.isEmpty()) {
        m_loader.ClearRegistrationHeader();
        return false;
    }
    // With a chosen schedule both fee calculations get the doctor and the schedule; without one
    // they get 0 for both.
    const bool chosen = !m_state.ChosenScheduleId.isNone();
    Money total, cash, chargedTotal, chargedCash;
    const QString privilege = g.SFNLYD ? QStringLiteral("Y") : QStringLiteral("N");
    // The fee is known before anything is written; a failed calculation has shown its error.
    if (!CalcRegFee(category, g.SFCZ00, privilege, QStringLiteral("N"), Login().CurDeptNo, p.BRID00, total, cash,
                    chosen ? Login().CurEmpNo : 0, chosen ? m_state.ChosenScheduleId : DbId(0)) ||
        !CalcRegFeeCharged(category, g.SFCZ00, privilege, QStringLiteral("N"), Login().CurDeptNo, p.BRID00,
                           chargedTotal, chargedCash, chosen ? Login().CurEmpNo : 0,
                           chosen ? m_state.ChosenScheduleId : DbId(0))) {
        m_loader.ClearRegistrationHeader();
        return false;
    }
    // The category and fees are set only after both calculations succeeded, so a failure does not
    // leave the visit with a new category and old amounts.
    g.GHLB00 = category;
    g.GHLBMC = categoryName;
    g.FeeTotal = total;
    g.FeeToCollect = cash;
    g.ChargedCashPart = chargedCash;

    m_view.SetStatusPanel(12, g.FeeTotal.toDb().toString());
    // A patient without an account has nothing to pay the fee from.
    const Money deposit = (p.KYJE00 ? *p.KYJE00 : Money()) - cash;
    // The deposit left is worked out before this loop, because KYJE00 is reduced here too. With 50
    // available and a fee of 12, deposit is 38; taken after the loop it would be 26. Balances
    // without a value stay without one.
    for (std::optional<Money>* v : {&p.ZYE001, &p.ZYE000, &p.KYJE00})
        if (*v)
            **v -= cash;
    const bool wallet = WsParams.YS_SFQYDZQB == CardWallet::On || WsParams.YS_SFQYDZQB == CardWallet::Ask;
    // The wallet on the patient's social-security card counts for the fee: read silently
    // (an unreadable card counts as an empty wallet).
    if (wallet && m_state.CurPatientSocialCardNo.trimmed() == u"1")
        m_view.ReadWalletCard(0);
    // Money left of exactly zero is enough. A deposit of -12 with 20 in the wallet gives 8 and
    // passes; with 5 in the wallet it gives -7 and is refused unless the patient is exempt.
    const Money usable = deposit + (wallet ? m_state.FWalletBalance : Money());
    if (usable < Money() && !IsDepositExempt(p)) {
        m_loader.ClearRegistrationHeader();
        ShowWarning(wallet ? QStringLiteral("该病人余额金不足，不能就诊！")
                           : QStringLiteral("该病人预交金不足，不能就诊！"));
        m_queueAgain = true;
        return false;
    }
    m_view.ShowPatientCaption();

    if (WsParams.MZYS_GHZJBC == Yn::Yes) {
        // The pre-registration gives way to the registration in the same unit of work:
        // both or neither.
        m_state.FPendingGhid = preGhid;
        m_state.FPendingGhh = preGhh;
        const bool written = m_view.SaveDeskRegistration();
        // Cleared whether the write succeeded or not, since the pending number was meant for this
        // call alone and must not reach a later save.
        m_state.FPendingGhid = DbId::none();
        m_state.FPendingGhh.clear();
        if (!written) {
            g.FeeCollected = false;
            m_loader.ClearRegistrationHeader();
            m_queueAgain = true;
            return false;
        }
        g.RegistrationValid = true;
        g.FeeCollected = true;
        UnitOfWork seen(m_db);
        m_db.exec({QStringLiteral("update sf_brxxb0 set THBZ00='2' where GHH000=?"),
                   {PadRightStr(g.GHH000.trimmed(), QStringLiteral(" "), 12)}});
        seen.commit();
    } else {
        // Provisional: the visit's save writes the registration and drops the pre-registration.
        g.FeeCollected = false;
        m_state.FRegisteredAtCardRead = true;
        // Left set on purpose in this branch, because the visit's save needs them to know which
        // pre-registration to drop.
        m_state.FPendingGhid = preGhid;
        m_state.FPendingGhh = preGhh;
    }

    QString excluded = WsParams.ItemsWithoutRecord;
    if (excluded.isEmpty())
        excluded = QStringLiteral("-1");
    // The commas around the category make it match a whole entry: "3" is not found in ",13,20,". A
    // category that is not listed gets "-1", as an empty setting does, so the list is not left
    // empty.
    if (!WsParams.CategoriesWithoutSyndrome.contains(u',' + g.GHLB00.trimmed() + u','))
        excluded = QStringLiteral("-1");
    m_state.FExcludedItemIds = excluded;
    return true;
}

// Looks for other valid registrations of the patient and lets the doctor continue one of them or
// register anew. Without any, it goes straight to a new registration, unless the patient is
// insured and may not be registered here, or the deposit check fails.
bool PatientChooser::offerOtherRegistrations()
{
    const t_Brxx& p = m_visit.CurBrxx;
    QString sql = QStringLiteral("select * from VW_YS_YXGH00_YS where (BRID00=?) and ghlb00<>-99999");
    QVariantList values{p.BRID00.toDb()};
    // Narrows the list to the login department and to registrations of this doctor or of none; the
    // values are added in the order of the placeholders.
    if (WsParams.YS_BRXXB0_QYJZHZ) {
        sql += QStringLiteral(" and GHKS00=? and ((JZYS00=?) or (JZYS00=0))");
        values << Login().CurDeptNo << NumberOrNull(m_state.FDoctorId);
    }
    sql += QStringLiteral(" order by ghh000 desc ");
    DbResult rows = m_db.exec({sql, values});
    const bool insuredRefused = PatientCover::Of(p).IsInsured() && !WsParams.MZYS_YBBRYXGH;

    if (rows.size() == 0) {
        if (insuredRefused) {
            ShowMsgBox(QStringLiteral("医保病人不能在医生工作站挂号，请到收费处挂号后再来就诊！"),
                       IMessageBoxes::Plain);
            m_loader.ClearRegistrationHeader();
            return false;
        }
        if (!checkDeposit()) {
            m_loader.ClearRegistrationHeader();
            m_queueAgain = true;
            return false;
        }
        return registerAnewFromQueue();
    }

    // Comes before the reads below, which take the department from the row the result then stands
    // on.
    moveToLoginDepartment(rows);
    const QString dept = QString::number(Login().CurDeptNo);
    const bool ofLoginDept = queueCol(rows, "GHKS00").trimmed() == dept;
    // Touches only today's registrations of this patient with this doctor and department that
    // still have HBQX00 at '1'.
    if (ofLoginDept && !WsParams.LeaveCardRegistrationPrescribes) {
        UnitOfWork work(m_db);
        m_db.exec({QStringLiteral("update SF_BRXXB0 set HBQX00='0' where BRID00=? and GHKS00=? and JZYS00=?"
                                  " and GHRQ00=to_char(localtimestamp,'YYYYMMDD')::bpchar and HBQX00='1' "),
                   {p.BRID00.toDb(), Login().CurDeptNo, Login().CurEmpNo}});
        work.commit();
    }
    if (ShowYesNo(QStringLiteral("该病人已在'") + queueCol(rows, "GHKSMC") +
                      QStringLiteral("'挂过号，是否使用原挂号继续诊治?"),
                  queueAsk)) {
        // The queue's registration: the end of the encounter closes its entry.
        const DbId calledGhid = m_visit.CurGhxx.GHID00;
        // Id and number are copied before loading, because the load replaces CurGhxx with the
        // registration that is continued.
        const QString calledGhh = m_visit.CurGhxx.GHH000.trimmed();
        // A single registration is loaded directly. With several, the doctor picks from the same
        // query and values, and cancelling there clears the header.
        if (rows.size() == 1) {
            m_loader.LoadRegistration(rows);
        } else if (!pickRegistration(sql, values)) {
            m_loader.ClearRegistrationHeader();
            return false;
        } else {
            m_view.SetRegistrationCheckLists(m_visit.CurGhxx.ZDFF00, m_visit.CurGhxx.ZLFA00);
        }
        // Set only after a registration was loaded, so a cancelled choice does not leave an entry
        // marked as called.
        m_state.FCalledGhid = calledGhid;
        m_state.FCalledGhh = calledGhh;
        return true;
    }
    // The conditions run from left to right, so the doctor is not asked when the deposit check
    // fails or an insured patient may not be registered here. m_queueAgain stays untouched, so
    // this refusal does not reopen the queue.
    if (!checkDeposit() || insuredRefused || !AskYesNo(QStringLiteral("是否重新挂号?"), queueAsk)) {
        m_loader.ClearRegistrationHeader();
        return false;
    }
    return registerAnewFromQueue();
}

bool PatientChooser::registerAnewFromQueue()
{
    // The registration taken from the queue, when it is a pre-registration, gives way to
    // the new one: in the unit of work that writes it (at once, or at the visit's save).
    const t_Ghxx& g = m_visit.CurGhxx;
    // Read before registerAtDesk, because g refers to the current visit and may hold the new
    // category afterwards.
    const bool pre = g.GHLB00.trimmed() == preRegistrationCategory;
    m_state.FPendingGhid = g.GHID00;
    m_state.FPendingGhh = g.GHH000.trimmed();
    const bool writtenAtOnce = WsParams.MZYS_GHZJBC == Yn::Yes;
    const bool done = registerAtDesk();
    // The pending values survive in one case: a pre-registration whose replacement was made but
    // waits for the visit's save. In the others nothing is left for that save to drop.
    if (writtenAtOnce || !done || !pre) {
        m_state.FPendingGhid = DbId::none();
        m_state.FPendingGhh.clear();
    }
    if (!done) {
        m_loader.ClearRegistrationHeader();
        m_queueAgain = true;
        return false;
    }
    // Reached only once the new registration stands, so a refused patient gets no diagnoses
    // copied.
    CopyLastOwnDiagnoses(true);
    return true;
}
