#include "requests/RequestCancel.h"
#include "common/DbErrorText.h"
#include "common/SharedRoutines.h"
#include "common/WsParams.h"
#include "core/DbSession.h"
#include "core/MessageBoxes.h"
#include "core/UnitOfWork.h"

bool ExecutedElsewhere(const TCancelLine& line, int deptId)
{
    return line.ZXSL00.trimmed().toDouble() > 0 && line.YJKSBH.trimmed() != QString::number(deptId);
}

void RecordCancellation(DbSession& db, TRequestProcs& procs, const QString& YJDJH0, int doctor, int deptId)
{
    UnitOfWork work(db);
    procs.SP_YJ_YWCX.setParam(QStringLiteral("PYJDJH0"), YJDJH0.trimmed());
    procs.SP_YJ_YWCX.setParam(QStringLiteral("PCZY000"), doctor);
    procs.SP_YJ_YWCX.setParam(QStringLiteral("PCZYKS0"), deptId);
    procs.SP_YJ_YWCX.ExecProc(db);
    work.commit();
}

QString CopyCancelledRequest(DbSession& db, TRequestProcs& procs, const QString& YJDJH0)
{
    const QString cancelled = YJDJH0.trimmed();
    QString copy;
    try {
        copy = NewRequestNumber(db);
    } catch (const DbError& e) {
        ShowDBError(QStringLiteral("复制医技单时出错！"), e);
        return {};
    }
    UnitOfWork work(db);
    try {
        db.exec(QStringLiteral("insert into YJ_YW0000(YJDJH0,YJFZH0,BRID00,ZYGHID,MZZYBZ,ZLXMID,SL0000,YJKSBH,KDYS00,"
                               "KDKSBH,YSSZKS,KDRQ00,KDSJ00,LRXM00,JZBZ00,BWMC00,ZDID00,ZDMC00,XMZT00,YZCFID,DCBZ00,"
                               "CXDJH0,KDYSXM,BWBH00) select ?,YJFZH0,BRID00,ZYGHID,MZZYBZ,ZLXMID,SL0000,YJKSBH,KDYS00,"
                               "KDKSBH,YSSZKS,KDRQ00,KDSJ00,LRXM00,JZBZ00,BWMC00,ZDID00,ZDMC00,'0',YZCFID,DCBZ00,"
                               "YJDJH0,KDYSXM,BWBH00 from YJ_YW0000 where YJDJH0=?"),
                {copy, cancelled});
    } catch (const DbError& e) {
        work.rollback();
        ShowDBError(QStringLiteral("复制医技单时出错！"), e);
        return {};
    }
    try {
        db.exec(QStringLiteral("insert into YJ_YWMX00(YJDJH0,ZLXMID,XMMC00,JGDW00,CKZ000,BZ0000) "
                               "select ?,ZLXMID,XMMC00,JGDW00,CKZ000,BZ0000 from YJ_YWMX00 where YJDJH0=? order by ID0000"),
                {copy, cancelled});
    } catch (const DbError& e) {
        work.rollback();
        ShowWarning(QStringLiteral("项目明细插入出错！"));
        return {};
    }
    try {
        procs.SP_YJ_YWJJ00.setParam(QStringLiteral("PYJDJH0"), copy);
        procs.SP_YJ_YWJJ00.setParam(QStringLiteral("PCXJJ00"), 1);
        procs.SP_YJ_YWJJ00.ExecProc(db);
        // The prescription derived from the copy records the one derived from the
        // cancelled request, which it replaces.
        db.exec(QStringLiteral("update yf_mzcf00 set bccfh0=(select ZLDCCF from YJ_YW0000 where YJDJH0=?) "
                               "where cflsh0=(select ZLDCCF from YJ_YW0000 where YJDJH0=?)"),
                {cancelled, copy});
        work.commit();
    } catch (const DbError& e) {
        work.rollback();
        ShowWarning(QStringLiteral("复制的医技单计价时发生错误！"));
        return {};
    }
    return copy;
}

bool CancelOtherItemRequest(DbSession& db, TRequestProcs& procs, const TCancelLine& line, int doctor, int deptId)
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
    if (WsParams.MZYS_CXSFTSFZ == 'Y' && ShowYesNo(QStringLiteral("是否复制该医技项目?"), QStringLiteral("询问")))
        CopyCancelledRequest(db, procs, line.YJDJH0);
    return true;
}

bool CancelRequestAndCopy(DbSession& db, TRequestProcs& procs, const QString& YJDJH0, bool copy, int doctor,
                          int deptId)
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

bool WithdrawalOffered(const TSummaryLine& line, int doctor)
{
    const QString state = line.zt0000.trimmed();
    return !line.cxcfh0.trimmed().isEmpty() && (state == QLatin1String("0") || state == QLatin1String("1")) &&
           line.KDYS00.trimmed() == QString::number(doctor);
}

bool WithdrawRequestCancellation(DbSession& db, TRequestProcs& procs, const TSummaryLine& line, int doctor, int deptId,
                                 const QString& caption)
{
    if (line.CFBZ00.trimmed() == QLatin1String("1"))
        return false;
    if (!ShowYesNo(QStringLiteral("是否真的要撤销“") + line.CFMC00.trimmed() + QStringLiteral("”的冲消申请"),
                   QStringLiteral("撤销冲销申请确认")))
        return false;
    try {
        UnitOfWork work(db);
        procs.SP_YJ_CXCX00.setParam(QStringLiteral("PYJDJH0"), line.CFLSH0.trimmed());
        procs.SP_YJ_CXCX00.setParam(QStringLiteral("PCZY000"), doctor);
        procs.SP_YJ_CXCX00.setParam(QStringLiteral("PCZYKS0"), deptId);
        procs.SP_YJ_CXCX00.setParam(QStringLiteral("PCOMMIT"), QStringLiteral("N"));
        procs.SP_YJ_CXCX00.ExecProc(db);
        work.commit();
    } catch (const DbError& e) {
        ShowDBError(caption, e);
        return false;
    }
    ShowWarning(QStringLiteral("撤销冲销成功！"));
    return true;
}
