/*
 * Cancels requests and prescriptions, and withdraws such cancellations, mostly through stored
 * procedures. The usual path is check, question, procedure, then an optional copy. For a request
 * the cancellation is committed before the copy starts, so a failed copy never undoes it; for a
 * prescription one procedure call does both. Most functions show their own messages and return
 * whether the main step was done, while RecordCancellation and CancelledDocument let DbError
 * through to the caller. The RequestProcs object is shared, so parameters are set anew before each
 * call.
 */
#include "requests/RequestCancel.h"
#include "requests/LabRequests.h"
#include "common/DbErrorText.h"
#include "common/EncounterState.h"
#include "common/SharedRoutines.h"
#include "common/WsParams.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"
#include "outside/CardReading.h"
#include "outside/OutsideLibraries.h"

// True when something has been executed and the executing department is not deptId. With ZXSL00
// "2" and YJKSBH "15", department 12 gets true and department 15 false. Blank or unreadable text
// counts as 0, thus as not executed.
bool ExecutedElsewhere(const CancelLine& line, int deptId)
{
    return line.ZXSL00.trimmed().toDouble() > 0 && line.YJKSBH.trimmed() != QString::number(deptId);
}

// Runs the cancelling procedure in a unit of work of its own. A DbError passes to the caller
// before the commit is reached, and the caller chooses the message.
void RecordCancellation(DbSession& db, RequestProcs& procs, const QString& YJDJH0, int doctor, int deptId)
{
    UnitOfWork work(db);
    procs.SP_YJ_YWCX.setParam(QStringLiteral("PYJDJH0"), YJDJH0.trimmed());
    procs.SP_YJ_YWCX.setParam(QStringLiteral("PCZY000"), doctor);
    procs.SP_YJ_YWCX.setParam(QStringLiteral("PCZYKS0"), deptId);
    procs.SP_YJ_YWCX.ExecProc(db);
    work.commit();
}

// Makes a new request from a cancelled one and returns its number, or an empty string after
// showing the failure. Request, detail lines and pricing share one unit of work: a failure in any
// of them rolls all back, so no half copy remains.
QString CopyCancelledRequest(DbSession& db, RequestProcs& procs, const QString& YJDJH0)
{
    const QString cancelled = YJDJH0.trimmed();
    QString copy;
    try {
        // The number is drawn before the unit of work opens, so a failure here has nothing to roll
        // back.
        copy = NewRequestNumber(db);
    } catch (const DbError& e) {
        ShowDBError(QStringLiteral("复制医技单时出错！"), e);
        return {};
    }
    UnitOfWork work(db);
    try {
        // Columns and selected values pair by position. The copy starts in state '0' whatever the
        // state of its source, and its CXDJH0 receives the source's YJDJH0, which links the two.
        // The first "?" is the new number, the second the one to read.
        db.exec(
            {QStringLiteral("insert into YJ_YW0000(YJDJH0,YJFZH0,BRID00,ZYGHID,MZZYBZ,ZLXMID,SL0000,YJKSBH,KDYS00,"
                            "KDKSBH,YSSZKS,KDRQ00,KDSJ00,LRXM00,JZBZ00,BWMC00,ZDID00,ZDMC00,XMZT00,YZCFID,DCBZ00,"
                            "CXDJH0,KDYSXM,BWBH00) select ?,YJFZH0,BRID00,ZYGHID,MZZYBZ,ZLXMID,SL0000,YJKSBH,KDYS00,"
                            "KDKSBH,YSSZKS,KDRQ00,KDSJ00,LRXM00,JZBZ00,BWMC00,ZDID00,ZDMC00,'0',YZCFID,DCBZ00,"
                            "YJDJH0,KDYSXM,BWBH00 from YJ_YW0000 where YJDJH0=?"),
             {copy, cancelled}});
    } catch (const DbError& e) {
        work.rollback();
        ShowDBError(QStringLiteral("复制医技单时出错！"), e);
        return {};
    }
    try {
        // Reading by ID0000 inserts the detail lines in the order of the original.
        db.exec({QStringLiteral(
                     "insert into YJ_YWMX00(YJDJH0,ZLXMID,XMMC00,JGDW00,CKZ000,BZ0000) "
                     "select ?,ZLXMID,XMMC00,JGDW00,CKZ000,BZ0000 from YJ_YWMX00 where YJDJH0=? order by ID0000"),
                 {copy, cancelled}});
    } catch (const DbError& e) {
        work.rollback();
        ShowWarning(QStringLiteral("项目明细插入出错！"));
        return {};
    }
    try {
        // Pricing comes after the detail lines are in place and before the link below, which reads
        // ZLDCCF of the copy.
        procs.SP_YJ_YWJJ00.setParam(QStringLiteral("PYJDJH0"), copy);
        procs.SP_YJ_YWJJ00.setParam(QStringLiteral("PCXJJ00"), 1);
        procs.SP_YJ_YWJJ00.ExecProc(db);
        // The prescription derived from the copy records the one derived from the
        // cancelled request, which it replaces.
        db.exec({QStringLiteral("update yf_mzcf00 set bccfh0=(select ZLDCCF from YJ_YW0000 where YJDJH0=?) "
                                "where cflsh0=(select ZLDCCF from YJ_YW0000 where YJDJH0=?)"),
                 {cancelled, copy}});
        work.commit();
    } catch (const DbError& e) {
        work.rollback();
        ShowWarning(QStringLiteral("复制的医技单计价时发生错误！"));
        return {};
    }
    return copy;
}

// Cancels one request after the checks and a question. True means the cancellation is committed,
// even if the copy offered afterwards is declined or fails.
bool CancelOtherItemRequest(DbSession& db, RequestProcs& procs, const CancelLine& line, int doctor, int deptId)
{
    if (line.YJDJH0.trimmed().isEmpty())
        return false;
    if (ExecutedElsewhere(line, deptId)) {
        ShowInfo(QStringLiteral("项目已经执行,只能由执行科室提出冲销申请!"));
        return false;
    }
    if (!AskYesNo(QStringLiteral("确实要冲销\"") + line.ZLXMJC.trimmed() + QStringLiteral("\"诊疗单吗?"),
                  QStringLiteral("询问")))
        return false;
    try {
        RecordCancellation(db, procs, line.YJDJH0, doctor, deptId);
    } catch (const DbError& e) {
        ShowDBError(QStringLiteral("冲销时出错,该医技项目已被冲销过"), e);
        return false;
    }
    // The setting is tested first, so the question appears only where copying is switched on. The
    // result is not used, since CopyCancelledRequest shows its own errors.
    if (WsParams.MZYS_CXSFTSFZ && ShowYesNo(QStringLiteral("是否复制该医技项目?"), QStringLiteral("询问")))
        CopyCancelledRequest(db, procs, line.YJDJH0);
    return true;
}

// Like CancelOtherItemRequest, but with a lower limit on the state, a message on success, and a
// stored procedure that makes the copy.
bool CancelExamRequest(DbSession& db, RequestProcs& procs, const CancelLine& line, int doctor, int deptId)
{
    if (line.YJDJH0.trimmed().isEmpty())
        return false;
    if (ExecutedElsewhere(line, deptId)) {
        ShowInfo(QStringLiteral("项目已经执行,只能由执行科室提出冲销申请!"));
        return false;
    }
    // Compared as text: "1" or an empty state ends here without a message, "2" and "3" go on.
    if (line.XMZT00.trimmed() < u"2")
        return false;
    if (!AskYesNo(QStringLiteral("确实要冲销诊疗单\"") + line.ZLXMJC.trimmed() + QStringLiteral("\"吗?"),
                  QStringLiteral("询问")))
        return false;
    try {
        RecordCancellation(db, procs, line.YJDJH0, doctor, deptId);
    } catch (const DbError& e) {
        ShowDBError(QStringLiteral("冲销时出错,该诊疗单已被冲销过"), e);
        return false;
    }
    ShowWarning(QStringLiteral("冲销成功！"));
    if (WsParams.MZYS_CXSFTSFZ && ShowYesNo(QStringLiteral("是否复制该诊疗单?"), QStringLiteral("询问"))) {
        // The cancellation is already committed, so an error in the copy is shown but the function
        // still returns true.
        try {
            UnitOfWork work(db);
            TStoredProc& p = procs.sp_yj_jyfz00;
            // The procedure object is reused, so values from an earlier call are cleared before
            // the new ones are set.
            p.clearValues();
            p.setParam(QStringLiteral("PYJDJH0"), line.YJDJH0.trimmed());
            p.setParam(QStringLiteral("PCZY000"), doctor);
            // With "N" the commit is left to the unit of work opened here.
            p.setParam(QStringLiteral("PCOMMIT"), QStringLiteral("N"));
            p.ExecProc(db);
            work.commit();
        } catch (const DbError& e) {
            ShowDBError(QStringLiteral("冲销时出错"), e);
        }
    }
    return true;
}

// Cancels without checks or questions, so the caller must have settled both, as
// CancelPrescriptionDocument does for derived requests. False means the cancellation failed; a
// failed copy still gives true.
bool CancelRequestAndCopy(DbSession& db, RequestProcs& procs, const QString& YJDJH0, bool copy, int doctor, int deptId)
{
    try {
        RecordCancellation(db, procs, YJDJH0, doctor, deptId);
    } catch (const DbError& e) {
        ShowDBError(QStringLiteral("冲销时出错,该医技项目已被冲销过"), e);
        return false;
    }
    if (copy)
        CopyCancelledRequest(db, procs, YJDJH0);
    return true;
}

// Whether the card condition for a cancellation is met. The tests run from the cheapest on, and
// the first that exempts the visit ends them. A database error refuses, since the exemption could
// not be established.
bool CardPresentedForCancel(DbSession& db, const RequestVisit& visit, const QString& refusal)
{
    // A visit opened from a magnetic card has shown the card already.
    if (visit.cardRead == CardSource::Magnetic)
        return true;
    try {
        if (IsRegistrationLBBH0(db, visit.GHH000))
            return true;
    } catch (const DbError& e) {
        ShowDBError(QString(), e);
        return false;
    }
    const QString patient = visit.BRID00.toString();
    // The owner check runs only for card kind 1; patients with another kind pass without it.
    if (GetPatientCardKind(patient) == 1 && CheckCardOwner(QStringLiteral("1"), patient) == 0) {
        ShowWarning(refusal);
        return false;
    }
    return true;
}

// Cancels a prescription and, for a western one, the requests derived from it. False means the
// prescription was not cancelled; once its unit of work is committed the result is true, whatever
// happens to the derived requests.
bool CancelPrescriptionDocument(DbSession& db, RequestProcs& procs, const QString& CFLSH0, PageTag tag,
                                const RequestVisit& visit, const QString& caption)
{
    const QString no = CFLSH0.trimmed();
    if (no.isEmpty())
        return false;
    QString state, doctor, returned, drugClass, decocted, ghh;
    try {
        // The key is padded to 16 characters to match the stored cflsh0. If no row is found the
        // fields stay empty, and the comparison of doctors below refuses.
        auto q =
            db.exec({QStringLiteral("select CFZT00,YSGZH0,THBZ00,YPDLBH,ZYDJS0,GHH000 from YF_MZCF00 where cflsh0=?"),
                     {PadKey(no, 16)}});
        if (q.next()) {
            state = q.text(0).trimmed();
            doctor = q.text(1).trimmed();
            returned = q.text(2).trimmed();
            drugClass = q.text(3).trimmed();
            decocted = q.text(4).trimmed();
            ghh = q.text(5).trimmed();
        }
        if (doctor != QString::number(visit.doctorId)) {
            ShowWarning(QStringLiteral("为该病人接诊或会诊时,无权冲销非本医师处方!"));
            return false;
        }
        if (state != QLatin1String("1")) {
            ShowWarning(QStringLiteral("该处方不是收过费且未发药状态无法作冲销操作！"));
            return false;
        }
        // The setting selects at most one further check. "Y" applies to every prescription, "M"
        // and "T" only to drug class "2"; any other value adds none.
        const QString pharmacyRule = WsParams.YS_SFTHHCCX.trimmed();
        if (pharmacyRule == QLatin1String("Y")) {
            auto d = db.exec({QStringLiteral("select thbz00 from yf_cfdl00 where cflsh0=? and DYRQ00 is not null"),
                              {PadKey(no, 16)}});
            // Only a row with DYRQ00 filled and thbz00 "0" refuses. Without such a row the
            // cancellation may go on.
            if (d.next() && d.text(0).trimmed() == QLatin1String("0")) {
                ShowWarning(QStringLiteral("该处方未由药房退回，无法作冲销操作！"));
                return false;
            }
        } else if (pharmacyRule == QLatin1String("M") && drugClass == QLatin1String("2")) {
            auto d = db.exec({QStringLiteral("select zt0000 from yf_cfdl00 where cflsh0=?"), {PadKey(no, 16)}});
            if (d.next() && d.text(0).trimmed() > QLatin1String("0")) {
                ShowWarning(QStringLiteral("该中药处方已经打印，无法作冲销操作！"));
                return false;
            }
        } else if (pharmacyRule == QLatin1String("T") && drugClass == QLatin1String("2") && decocted.toDouble() > 0) {
            ShowWarning(QStringLiteral("该中药处方已经打印，无法作冲销操作！"));
            return false;
        }
    } catch (const DbError& e) {
        ShowDBError(caption, e);
        return false;
    }
    if (!AskYesNo(QStringLiteral("确实要冲销该处方吗?"), QStringLiteral("询问")))
        return false;
    QString ids;
    try {
        auto l =
            db.exec({QStringLiteral("select cfid00,cfid00::text cfid01 from ys_cfmx00 where cflsh0=? order by cfid00"),
                     {PadKey(no, 16)}});
        while (l.next())
            ids += l.text(1).trimmed() + u'*';
    } catch (const DbError& e) {
        ShowDBError(caption, e);
        return false;
    }
    // Asked before the procedure runs, because the answer is one of its parameters. Cancelling and
    // copying then succeed or fail together.
    const bool copy = WsParams.MZYS_CXSFTSFZ && ShowYesNo(QStringLiteral("是否复制该处方?"), QStringLiteral("询问"));
    try {
        UnitOfWork work(db);
        procs.SP_YS_CFTY.setParam(QStringLiteral("P_CFLSH0"), PadKey(no, 16));
        procs.SP_YS_CFTY.setParam(QStringLiteral("PS_CFID00"), ids);
        procs.SP_YS_CFTY.setParam(QStringLiteral("P_CZYBH0"), visit.doctorId);
        procs.SP_YS_CFTY.setParam(QStringLiteral("P_SFCP"), copy ? 1 : 0);
        procs.SP_YS_CFTY.ExecProc(db);
        work.commit();
    } catch (const DbError& e) {
        ShowDBError(caption, e);
        return false;
    }
    // Comes after the commit, so a cancellation that failed is not reported.
    if (WsParams.YS_SFSYDTPASSXT == YesNoM::M)
        DrugReviewDtywzx(512, 0,
                         QStringLiteral("<prescription id='") + ghh + QStringLiteral("' date='") +
                             ServerNow().toString(QStringLiteral("yyyy-MM-ddHH:mm:ss")) + QStringLiteral("'  />"));
    if (tag != PageTag::Western)
        return true;
    // The requests derived from the western prescription go with it; only charged ones
    // can be cancelled (an uncharged one is deleted with the prescription instead).
    QList<CancelLine> derived;
    // All rows are read into a list first, because the cancellations below work on the same table
    // the query filters by state. Here yzcfid is compared trimmed with the unpadded number, while
    // cflsh0 needs the padded one.
    try {
        auto r =
            db.exec({QStringLiteral("select YJDJH0, ZLXMJC, ZXSL00, YJKSBH, XMZT00 from YJ_YW0000 where zyhghh=(select "
                                    "ghh000 from yf_mzcf00 where cflsh0=?) and trim(yzcfid)=? and XMZT00 in "
                                    "('2','3','4') and SL0000>0 order by YJDJH0"),
                     {PadKey(no, 16), no}});
        while (r.next())
            derived << CancelLine{r.text(0), r.text(1), r.text(2), r.text(3), r.text(4)};
    } catch (const DbError& e) {
        ShowDBError(caption, e);
        // The prescription is already cancelled, so the result stays true although the derived
        // requests could not be read.
        return true;
    }
    // Each derived request is cancelled in its own unit of work, and a failure does not stop the
    // next one. A copy is made only if the user wanted one and the request is not executed or
    // belongs to this department. With ZXSL00 "1" and YJKSBH "15", a visit in department 12 gets
    // the cancellation without a copy.
    for (const CancelLine& line : derived) {
        const bool executed = line.ZXSL00.trimmed().toDouble() >= 1;
        CancelRequestAndCopy(db, procs, line.YJDJH0,
                             copy && (!executed || line.YJKSBH.trimmed() == QString::number(visit.deptId)),
                             visit.doctorId, visit.deptId);
    }
    return true;
}

// A withdrawal is offered when the line names a cancelled document, its state is still "0" or "1",
// and the same doctor wrote it. With state "2", or another doctor's number in KDYS00, it is not.
bool WithdrawalOffered(const SummaryLine& line, int doctor)
{
    const QString state = line.zt0000.trimmed();
    return !line.cxcfh0.trimmed().isEmpty() && (state == QLatin1String("0") || state == QLatin1String("1")) &&
           line.KDYS00.trimmed() == QString::number(doctor);
}

// Returns the number of the document that a cancelling one refers to, or an empty string when
// there is none. The negative amount or quantity is part of the test because CopyCancelledRequest
// fills CXDJH0 on a copy too, which keeps the quantity of its source.
QString CancelledDocument(DbSession& db, const QString& CFLSH0, bool prescription)
{
    auto q =
        prescription
            ? db.exec({QStringLiteral("select BCCFH0 from YF_MZCF00 where CFLSH0=? and CFZJE0<0"),
                       {PadKey(CFLSH0.trimmed(), 16)}})
            : db.exec({QStringLiteral("select CXDJH0 from YJ_YW0000 where YJDJH0=? and SL0000<0"), {CFLSH0.trimmed()}});
    return q.next() ? q.text(0).trimmed() : QString();
}

// Withdraws a cancellation after a question, by one of two ways: CFBZ00 "1" goes to the
// prescription procedure, everything else to WithdrawLabCancellation.
bool WithdrawRequestCancellation(DbSession& db, RequestProcs& procs, const SummaryLine& line, int doctor, int deptId,
                                 const QString& caption, const LisConnection* lab, const QString& cardFaceNo)
{
    if (!ShowYesNo(QStringLiteral("是否真的要撤销“") + line.CFMC00.trimmed() + QStringLiteral("”的冲消申请"),
                   QStringLiteral("撤销冲销申请确认")))
        return false;
    if (line.CFBZ00.trimmed() == QLatin1String("1")) {
        try {
            procs.sp_ys_cfcxcx.setParam(QStringLiteral("PCFLSH0"), PadKey(line.CFLSH0.trimmed(), 16));
            // With "Y" the procedure is told to commit itself, so no unit of work is opened here.
            // The catch below therefore rolls back explicitly.
            procs.sp_ys_cfcxcx.setParam(QStringLiteral("PCOMMIT"), QStringLiteral("Y"));
            procs.sp_ys_cfcxcx.ExecProc(db);
        } catch (const DbError& e) {
            RollbackQuietly(db);
            ShowDBError(caption, e);
            return false;
        }
        ShowWarning(QStringLiteral("撤销处方冲销申请成功！"));
        return true;
    }
    // The laboratory connection is asked for only when one was passed and CFLB00 is "4". Other
    // lines go on with a null pointer.
    ILisObjects* lis = lab && line.CFLB00.trimmed() == QLatin1String("4") ? lab->connected() : nullptr;
    // Only these four fields are filled from the line and the arguments; the rest of the visit
    // keeps its defaults.
    RequestVisit visit;
    visit.GHH000 = line.ZYHGHH.trimmed();
    visit.KMH000 = cardFaceNo;
    visit.doctorId = doctor;
    visit.deptId = deptId;
    if (!WithdrawLabCancellation(db, lis, line.CFLSH0, line.cxcfh0, line.YJFZH0, visit, caption))
        return false;
    ShowWarning(QStringLiteral("撤销冲销成功！"));
    return true;
}
