/*
 * Turns chosen template lines into requests of a visit, one unit of work per line, so a failure
 * further down the list leaves the earlier requests in place. ApplyTemplateLabItems walks the ids,
 * works out quantity and item, and passes each to one of two writers, which fill a stored
 * procedure and hand back the request number. The restriction check and the laboratory message are
 * prepared inside that same unit, while sending waits for its commit. Notices gather in one list
 * that is shown and emptied between lines.
 */
#include "requests/TemplateRequests.h"

#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "db/StoredProc.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"
#include "requests/LabRequests.h"
#include "requests/OtherItems.h"

namespace {

// What the visit's restriction answered once the lines are committed (nothing is locked
// then): notices are shown; a refusal or a No stops.
bool templateRestrictionPasses(DbSession& db, RequestProcs& procs, const RequestVisit& v, const QString& number,
                               QStringList& notices)
{
    const RestrictionAnswer a = AskRequestRestriction(db, procs.SP_YS_YJTSXZ, v.GHID00, number);
    switch (a.code) {
    // Codes 1 and 3 only queue their text; the caller shows it once the check has returned.
    case 1:
    case 3:
        notices << a.text;
        return true;
    case 2:
        ShowError(QStringLiteral("错误：") + a.text);
        return false;
    case 4:
        return ShowYesNo(a.text, QStringLiteral("询问"));
    // Any other code passes silently, so a new refusing code would need its own case here.
    default:
        return true;
    }
}

// One lab item of the template as a request of the visit (no commit): its number.
QString writeTemplateLabLine(DbSession& db, RequestProcs& procs, OtherItems& items, const QString& itemId,
                             const QString& quantity, const TemplateLabContext& c)
{
    const ExecDepartment dept = items.GetItemExecutionDepartment(itemId, c.visit);
    TStoredProc& p = procs.SP_YS_JYSQWH_JZ;
    // The procedure object is shared through procs, so the previous line's values must go before
    // this line's are set.
    p.clearValues();
    p.setParam(QStringLiteral("PZLXMID"), itemId);
    p.setParam(QStringLiteral("PGHID00"), c.visit.GHID00.toDb());
    p.setParam(QStringLiteral("PZXMID0"), QString());
    p.setParam(QStringLiteral("PMZZYBZ"), QStringLiteral("0"));
    p.setParam(QStringLiteral("PTZBZ00"), QStringLiteral("N"));
    p.setParam(QStringLiteral("PJZBZ00"), QStringLiteral("N"));
    p.setParam(QStringLiteral("PKDYS00"), c.visit.doctorId);
    p.setParam(QStringLiteral("PKDKSBH"), c.visit.deptId);
    p.setParam(QStringLiteral("PYJKSBH"), dept.id);
    p.setParam(QStringLiteral("PSL0000"), quantity);
    p.setParam(QStringLiteral("POPFLAG"), 2);
    p.setParam(QStringLiteral("PCZY000"), c.visit.doctorId);
    p.setParam(QStringLiteral("PBH0000"), c.specialDisease);
    // Leaves the commit to the caller's unit of work, so that the request, its restriction check
    // and the laboratory message stand or fall together.
    p.setParam(QStringLiteral("PCOMMIT"), QStringLiteral("N"));
    p.setParam(QStringLiteral("PBRID00"), c.visit.BRID00.toDb());
    p.ExecProc(db);
    return p.ParamByName(QStringLiteral("PYJDJH0")).asString().trimmed();
}

// One other item line of the template written by SP_YS_ZLMBYY_SINGLE as a request of
// the visit (no commit): its number.
QString writeTemplateItemLine(DbSession& db, RequestProcs& procs, const QString& lineId, const TemplateLabContext& c)
{
    TStoredProc& p = procs.SP_YS_ZLMBYY_Single;
    p.clearValues();
    // The procedure gets the template line's id instead of an item and a quantity, so the quantity
    // worked out by the caller plays no part here.
    p.setParam(QStringLiteral("PMXID00"), lineId);
    p.setParam(QStringLiteral("PKDYSBH"), c.visit.doctorId);
    p.setParam(QStringLiteral("PKDKSBH"), c.visit.deptId);
    p.setParam(QStringLiteral("PGHID00"), c.visit.GHID00.toDb());
    p.setParam(QStringLiteral("PCZY000"), c.visit.doctorId);
    p.setParam(QStringLiteral("PBH0000"), c.specialDisease);
    p.ExecProc(db);
    return p.ParamByName(QStringLiteral("PZXJG00")).asString().trimmed();
}

}  // namespace

TemplateLabOutcome ApplyTemplateLabItems(DbSession& db, RequestProcs& procs, const QStringList& lineIds,
                                         const TemplateLabContext& c)
{
    TemplateLabOutcome out;
    OtherItems items(db, WsParams);
    QStringList notices;
    // Emptying the list after showing it keeps the final call from repeating what an earlier line
    // already showed.
    auto showNotices = [&notices] {
        for (const QString& n : notices)
            if (!n.trimmed().isEmpty())
                ShowInfo(n);
        notices.clear();
    };
    try {
        for (const QString& raw : lineIds) {
            const QString id = raw.trimmed();
            if (id.isEmpty() || id == u"-1")
                continue;
            // Each missing factor counts as 1: 3 days, 2 per time and no frequency row give 3*2*1
            // = 6. The result is null only when the line itself is not found.
            const QVariant qty = db.scalar(
                {QStringLiteral(
                     "select coalesce(a.TS0000,1)*coalesce(a.MCSL00,1)*coalesce(b.ZQCS00,1) "
                     "from XT_ZLMBMX a left join VW_BM_PC0000 b on a.PCID00=b.PCID00 where a.MXID00=?::numeric"),
                 {id}});
            // Twelve significant digits drop binary noise: 0.1*3 becomes "0.3", not
            // 0.30000000000000004.
            const QString quantity = qty.isNull() ? QStringLiteral("1") : QString::number(qty.toDouble(), 'g', 12);
            auto item =
                db.exec({QStringLiteral("select LBBH00, ZLXMID, ZLXMJC from BM_ZLZD00 where ZLXMID="
                                        "(select ZLXMID from XT_ZLMBMX where MXID00=?::numeric) and TZRQ00 is null"),
                         {id}});
            if (!item.next()) {
                const QString name =
                    db.scalar({QStringLiteral("select ZLXMJC from XT_ZLMBMX where MXID00=?::numeric"), {id}})
                        .toString()
                        .trimmed();
                // A stopped item costs only its own line; the walk goes on and the outcome is not
                // marked as stopped.
                ShowWarning(QStringLiteral("诊疗项目\"") + name + QStringLiteral("\" 可能已经被停止"));
                continue;
            }
            const bool lab = item.value(0).toString().trimmed() == u"4";
            const QString itemId = item.value(1).toString().trimmed();
            QString number;
            SaveAnswers answers;
            QStringList lineNotices;
            bool written = false;
            // The laboratory hears of the request from the line's own unit, after its commit.
            LisOutbox outbox;
            LabRequestSendResult send;
            try {
                written = WriteAskingOutside(db, answers, [&](UnitOfWork& work) {
                    // Everything the body fills is reset first, so a repeated run cannot double a
                    // notice or a laboratory message. The answers are kept outside and survive
                    // such a run.
                    lineNotices.clear();
                    outbox.Discard();
                    send = {};
                    number = lab ? writeTemplateLabLine(work.session(), procs, items, itemId, quantity, c)
                                 : writeTemplateItemLine(work.session(), procs, id, c);
                    // An empty number or "0" names no single request, so there is nothing to check
                    // for this line.
                    if (!number.isEmpty() && number != u"0")
                        ApplyRequestRestriction(work.session(), procs.SP_YS_YJTSXZ, c.visit.GHID00, number,
                                                QStringLiteral("template line"), c.caption, lineNotices, answers);
                    if (lab && c.lis)
                        send = PostLabRequestToLis(work.session(), outbox, number, c.operatorCard);
                });
            } catch (const SaveStopped& stopped) {
                stopped.stop().show();
            }
            // Lines committed before this one stay in out.written; the remaining lines and the
            // visit's restriction are skipped.
            if (!written) {
                out.stopped = true;
                return out;
            }
            notices << lineNotices;
            out.written << number;
            showNotices();
            // The request is the visit's whatever the laboratory answers; a failed send is
            // shown and can be sent again.
            if (lab && c.lis) {
                ShowLabRequestRefusal(send);
                outbox.Send(db, *c.lis);
            }
        }
        // Here "0" stands for the visit as a whole. A refusal sets stopped but takes back none of
        // the requests already committed.
        if (c.visitRestriction && !templateRestrictionPasses(db, procs, c.visit, QStringLiteral("0"), notices))
            out.stopped = true;
        showNotices();
    } catch (const DbError& e) {
        // The error may come from a plain read outside a transaction, hence the test. Rolling back
        // before the message keeps the transaction from staying open while the dialog waits.
        if (db.inTransaction())
            RollbackQuietly(db);
        ShowDBError(c.caption, e);
        out.stopped = true;
    }
    return out;
}
