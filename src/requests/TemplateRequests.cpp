#include "requests/TemplateRequests.h"

#include "common/DbErrorText.h"
#include "core/DbError.h"
#include "core/DbSession.h"
#include "core/MessageBoxes.h"
#include "core/StoredProc.h"
#include "core/UnitOfWork.h"
#include "requests/LabRequests.h"
#include "requests/OtherItems.h"

namespace {

// What the restriction answered: notices go after the commit; a refusal or a No stops.
bool templateRestrictionPasses(DbSession& db, TRequestProcs& procs, const TRequestVisit& v, const QString& number,
                               QStringList& notices)
{
    const TRestrictionAnswer a = AskRequestRestriction(db, procs.SP_YS_YJTSXZ, v.GHID00, number);
    switch (a.code) {
    case 1:
    case 3: notices << a.text; return true;
    case 2: ShowError(QStringLiteral("错误：") + a.text); return false;
    case 4: return ShowYesNo(a.text, QStringLiteral("询问"));
    default: return true;
    }
}

}  // namespace

TTemplateLabOutcome ApplyTemplateLabItems(DbSession& db, TRequestProcs& procs, const QStringList& lineIds,
                                          const TTemplateLabContext& c)
{
    TTemplateLabOutcome out;
    TOtherItems items(db);
    QStringList notices;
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
            const QVariant qty = db.scalar(
                QStringLiteral("select coalesce(a.TS0000,1)*coalesce(a.MCSL00,1)*coalesce(b.ZQCS00,1) "
                               "from XT_ZLMBMX a left join VW_BM_PC0000 b on a.PCID00=b.PCID00 where a.MXID00=?::numeric"),
                {id});
            const QString quantity = qty.isNull() ? QStringLiteral("1") : QString::number(qty.toDouble(), 'g', 12);
            auto item = db.exec(QStringLiteral("select LBBH00, ZLXMID, ZLXMJC from BM_ZLZD00 where ZLXMID="
                                               "(select ZLXMID from XT_ZLMBMX where MXID00=?::numeric) and TZRQ00 is null"),
                                {id});
            if (!item.next()) {
                const QString name = db.scalar(QStringLiteral("select ZLXMJC from XT_ZLMBMX where MXID00=?::numeric"), {id})
                                         .toString()
                                         .trimmed();
                ShowWarning(QStringLiteral("诊疗项目\"") + name + QStringLiteral("\" 可能已经被停止"));
                continue;
            }
            const bool lab = item.value(0).toString().trimmed() == u"4";
            const QString itemId = item.value(1).toString().trimmed();
            QString number;
            if (!lab) {
                UnitOfWork work(db);
                TStoredProc& p = procs.SP_YS_ZLMBYY_Single;
                p.clearValues();
                p.setParam(QStringLiteral("PMXID00"), id);
                p.setParam(QStringLiteral("PKDYSBH"), c.visit.doctorId);
                p.setParam(QStringLiteral("PKDKSBH"), c.visit.deptId);
                p.setParam(QStringLiteral("PGHID00"), c.visit.GHID00.toDb());
                p.setParam(QStringLiteral("PCZY000"), c.visit.doctorId);
                p.setParam(QStringLiteral("PBH0000"), c.specialDisease);
                p.ExecProc(work.session());
                number = p.ParamByName(QStringLiteral("PZXJG00")).asString().trimmed();
                if (!number.isEmpty() && number != u"0" &&
                    !templateRestrictionPasses(db, procs, c.visit, number, notices)) {
                    work.rollback();
                    out.stopped = true;
                    return out;
                }
                work.commit();
                out.written << number;
                showNotices();
                continue;
            }
            {
                UnitOfWork work(db);
                const TExecDepartment dept = items.GetItemExecutionDepartment(itemId, c.visit);
                TStoredProc& p = procs.SP_YS_JYSQWH_JZ;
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
                p.setParam(QStringLiteral("PCOMMIT"), QStringLiteral("N"));
                p.setParam(QStringLiteral("PBRID00"), c.visit.BRID00.toDb());
                p.ExecProc(work.session());
                number = p.ParamByName(QStringLiteral("PYJDJH0")).asString().trimmed();
                if (!number.isEmpty() && number != u"0" &&
                    !templateRestrictionPasses(db, procs, c.visit, number, notices)) {
                    work.rollback();
                    out.stopped = true;
                    return out;
                }
                work.commit();
            }
            out.written << number;
            showNotices();
            // The request is the visit's whatever the laboratory answers; a failed send is
            // shown and the request can be sent again from the lists.
            if (c.lis)
                SendLabRequestToLis(db, *c.lis, number, c.operatorCard);
        }
        if (c.visitRestriction && !templateRestrictionPasses(db, procs, c.visit, QStringLiteral("0"), notices))
            out.stopped = true;
        showNotices();
    } catch (const DbError& e) {
        if (db.inTransaction())
            db.rollback();
        ShowDBError(c.caption, e);
        out.stopped = true;
    }
    return out;
}
