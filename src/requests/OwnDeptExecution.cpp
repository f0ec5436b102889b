/*
 * Executes requests on behalf of the user's own department, in two ways. ExecuteChosenRequests
 * takes rows the user picked, asks about each and explains each refusal; ExecuteOwnDepartmentRows
 * asks once and passes over unsuitable rows silently. Both ask for the card once and then send
 * each row through ownExecRun to the stored procedure. Each row has its own unit of work, so rows
 * executed before a failure stay executed.
 */
#include "requests/OwnDeptExecution.h"
#include "common/WsParams.h"
#include "db/DataModule.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "db/Parameter.h"
#include "login/SessionContext.h"
#include "db/UnitOfWork.h"
#include "requests/RequestCancel.h"
#include "print/PrintRoutines.h"

namespace {

bool ownExecAmountZero(const OwnExecRow& row)
{
    // A blank or unreadable amount converts to 0 and so counts as zero.
    return row.ZJE000.trimmed().toDouble() == 0;
}

bool ownExecAmountRule(const RequestsParams& settings)
{
    return settings.YS_JCSSZLDBCHSFZDTCGJCK.trimmed() == QLatin1String("Y");
}

// The execution sheet after an execution; a failing print never undoes the execution.
void ownExecPrintSheet(const QString& number)
{
    if (WsParams.YS_YJZXDZDYID == QLatin1String("N"))
        return;
    try {
        ReprintExecSheet(QStringLiteral("0"), number);
    } catch (...) {
    }
}

// Runs one execution; on failure the work is rolled back and the detail box shown.
bool ownExecRun(DbSession& db, const OwnExecRow& row, const OwnExecContext& ctx)
{
    try {
        ExecuteOwnDeptRequest(db, row, ctx);
        // Only database errors are turned into false; other exceptions go on to the caller.
        return true;
    } catch (const DbError& e) {
        ShowDetailMessage(ctx.caption, e.text());
        return false;
    }
}

}  // namespace

bool OwnExecCardPresented(DbSession& db, const OwnExecContext& ctx)
{
    if (!ctx.settings.OwnExecutionAsksCard)
        return true;
    // The same presentation as before a cancellation: a visit opened from a magnetic card or a
    // registration of class "0" needs none.
    return CardPresentedForCancel(db, ctx.visit, QStringLiteral("无卡不能执行！"));
}

QString OwnExecRefusal(const OwnExecRow& row, OwnExecGrid grid, const OwnExecContext& ctx, bool prefixed)
{
    // An empty result means the row may be executed. State, department and amount are tested in
    // that order, and the first failure supplies the message.
    const QString state = row.XMZT00.trimmed();
    bool accepted = state == QLatin1String("2");
    // State "1" is enough for a visit of class "1", except in the OtherClosed grid, where only "2"
    // passes.
    if (grid != OwnExecGrid::OtherClosed && state == QLatin1String("1") &&
        ctx.visit.LBBH00.trimmed() == QLatin1String("1"))
        accepted = true;
    const QString prefix = prefixed ? row.ZLXMJC.trimmed() : QString();
    if (!accepted)
        return prefix + QStringLiteral("不是已收费的诊疗申请单，不能执行");
    // Compared as text: " 12 " matches department 12, "012" does not.
    if (row.YJKSBH.trimmed() != QString::number(ctx.visit.deptId))
        return prefix + QStringLiteral("不是本科室执行的诊疗申请单");
    if (grid == OwnExecGrid::OtherOpen && ownExecAmountRule(ctx.settings) && ownExecAmountZero(row))
        return prefixed ? prefix + QStringLiteral("的金额为0不能执行") : QStringLiteral("不能执行金额为0的诊疗申请单");
    return {};
}

bool OwnExecTakesRow(const OwnExecRow& row, const OwnExecContext& ctx)
{
    // A request without a state is a requested one, as the execution procedure reads it.
    const QString state = row.XMZT00.trimmed().isEmpty() ? QStringLiteral("0") : row.XMZT00.trimmed();
    // Compared as text, which orders one-digit states: "0" to "2" go on, "3" and above are left
    // out. This is wider than OwnExecRefusal, which turns "0" away.
    if (state >= QLatin1String("3"))
        return false;
    if (row.YJKSBH.trimmed() != QString::number(ctx.visit.deptId))
        return false;
    return !(ownExecAmountRule(ctx.settings) && ownExecAmountZero(row));
}

void ExecuteOwnDeptRequest(DbSession& db, const OwnExecRow& row, const OwnExecContext& ctx)
{
    TStoredProc& p = frmDB->SProcYWZX;
    // Opened before the call and committed only after it, so an exception from ExecProc leaves
    // without a commit.
    UnitOfWork work(db);
    p.setParam(QStringLiteral("PYJDJH0"), row.YJDJH0.trimmed());
    p.setParam(QStringLiteral("PXKH000"), ctx.userCode);
    p.setParam(QStringLiteral("PZXKS00"), ctx.visit.deptId);
    // A blank or unreadable quantity is passed as 0.
    p.setParam(QStringLiteral("PZXSL00"), row.SL0000.trimmed().toDouble());
    p.setParam(QStringLiteral("PZLXMID"), QVariant());
    p.setParam(QStringLiteral("PZXMBZ"), 0);
    p.ExecProc(db);
    work.commit();
}

OwnExecOutcome ExecuteChosenRequests(DbSession& db, const OwnExecContext& ctx, const std::vector<OwnExecRow>& rows,
                                     OwnExecGrid grid)
{
    OwnExecOutcome out;
    if (rows.empty())
        return out;
    if (!OwnExecCardPresented(db, ctx))
        return out;
    // With several rows, a refusal carries the item's name and the loop goes on to the next row.
    // With a single row, a refusal or a "no" ends the run.
    const bool several = rows.size() > 1;
    for (const OwnExecRow& row : rows) {
        const QString refusal = OwnExecRefusal(row, grid, ctx, several);
        if (!refusal.isEmpty()) {
            ShowWarning(refusal);
            if (!several)
                return out;
            continue;
        }
        if (!ShowYesNo(QStringLiteral("是否执行项目:") + row.ZLXMJC.trimmed() + QStringLiteral("?"),
                       QStringLiteral("询问"))) {
            if (!several)
                return out;
            continue;
        }
        if (!ownExecRun(db, row, ctx)) {
            // The remaining rows are not tried and the closing message is skipped.
            out.stopped = true;
            return out;
        }
        ++out.executed;
        out.last = row.YJDJH0.trimmed();
        // Here the sheet is printed only for the OtherOpen grid; ExecuteOwnDepartmentRows prints
        // it for each executed row.
        if (grid == OwnExecGrid::OtherOpen)
            ownExecPrintSheet(out.last);
    }
    if (out.closing())
        ShowInfo(QStringLiteral("执行完毕"));
    return out;
}

bool OwnExecClosingShown(const QString& hospitalName, const QString& quietSite)
{
    const QString site = quietSite.trimmed();
    // A blank quietSite shows the message everywhere; otherwise only the hospital of exactly that
    // name goes without it.
    return site.isEmpty() || hospitalName.trimmed() != site;
}

OwnExecOutcome ExecuteOwnDepartmentRows(DbSession& db, const OwnExecContext& ctx, const std::vector<OwnExecRow>& rows)
{
    OwnExecOutcome out;
    if (!ctx.settings.YS_BCWZLXMSFZX)
        return out;
    if (!ShowYesNo(QStringLiteral("是否执行本科室项目?"), QStringLiteral("询问")))
        return out;
    // Tested before the card, so nobody is asked to present one when there is nothing to execute.
    if (rows.empty())
        return out;
    if (!OwnExecCardPresented(db, ctx))
        return out;
    for (const OwnExecRow& row : rows) {
        if (!OwnExecTakesRow(row, ctx))
            continue;
        if (!ownExecRun(db, row, ctx)) {
            out.stopped = true;
            return out;
        }
        ++out.executed;
        out.last = row.YJDJH0.trimmed();
        ownExecPrintSheet(out.last);
    }
    if (out.closing() && OwnExecClosingShown(Login().HospitalName, ctx.settings.QuietExecutionHospital))
        ShowInfo(QStringLiteral("执行完毕"));
    return out;
}
