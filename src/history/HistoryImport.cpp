#include "history/HistoryImport.h"

#include "common/DbErrorText.h"
#include "common/SharedRoutines.h"
#include "common/VisitContext.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"
#include "outside/CardReading.h"
#include "requests/LabRequests.h"
#include "requests/LisRequests.h"

namespace {

// A drug counts as kept by a pharmacy while its stock row there is counted (PDXH00 not
// "0") and not stopped.
constexpr const char* kImportStocked = "(b.PDXH00<>'0' and COALESCE(b.ZTBZ00,'0')='0')";
// Today's price of one unit of the line: the drug's retail price of its stock unit over
// the base units of a stock unit, times the base units of the unit the line was written in
// (ZHL000: a box, a tablet, the pharmacy's pack), the outpatient unit for a line that does
// not say. The quantity stays in that unit, so a box comes in at a box's price.
constexpr const char* kImportUnit = "COALESCE(NULLIF(a.ZHL000,0),c.M2J000)";

QString importPrice()
{
    return QStringLiteral("round(c.LSJ000/NULLIF(c.K2J000,0)*") + QLatin1String(kImportUnit) + QStringLiteral(",4)");
}

bool importIsLab(const ImportOrder& o)
{
    return o.CFBZ00.trimmed() != QStringLiteral("1") && o.CFLB00.trimmed() == QStringLiteral("4");
}

bool importIsHerbal(const ImportOrder& o)
{
    return o.CFBZ00.trimmed() == QStringLiteral("1") && o.CFLB00.trimmed() == QStringLiteral("2");
}

QVariant importDept(const QString& dept)
{
    return dept.trimmed().isEmpty() ? QVariant(Login().CurDeptNo) : NumberOrNull(dept);
}

// The herbal question: true to go on with the herbal prescriptions (and the TCM
// diagnoses of the chosen visit), false to leave them out; `withDiagnoses` tells whether
// the doctor took the diagnoses.
bool importAskHerbal(DbSession& db, const ImportTarget& t, bool& withDiagnoses)
{
    withDiagnoses = false;
    DbResult q = db.exec({QStringLiteral("select V_RETURN, V_MESSAGE from SP_YS_XZCFTSXZ(?, ?, 'Y', ?)"),
                          {t.BRID00.toDb(), t.GHID00.toDb(), Login().CurEmpNo}});
    if (!q.next())
        return true;
    const QString answer = q.text(0);
    if (!answer.contains(QStringLiteral("ASK")) || !answer.contains(QStringLiteral("YS_ZYCFKJSBXTXZYZHZD")))
        return true;
    if (!ShowYesNo(q.text(1) + QStringLiteral("\r\n") + QStringLiteral("是否引用上次开具该处方时的中医证型及诊断信息"),
                   QStringLiteral("询问")))
        return false;
    withDiagnoses = true;
    return true;
}

// A prescription copied: its new number; empty when none of its drugs is kept any more
// (nothing written, the new number consumed).
QString importPrescription(DbSession& db, const ImportTarget& t, const QString& oldNo)
{
    const QString no = db.scalar(QStringLiteral("select SF_YK_GETLSH('MZYF_MZCFH')")).toString();
    const QString old = PadKey(oldNo.trimmed(), 16);
    const QVariant pharmacy = db.scalar({QStringLiteral("select YFBMBH from YF_MZCF00 where CFLSH0=?"), {old}});
    const QString stocked = QString::fromLatin1(kImportStocked);
    const QString price = importPrice();
    const QString from = QStringLiteral(" from YS_CFMX00 a join YF_YPKCXX b on b.YPNM00=a.YPNM00 and b.YFBMBH=?"
                                        " join BM_YD0000 c on c.YPNM00=a.YPNM00 where ") +
                         stocked + QStringLiteral(" and a.CFLSH0=?");
    if (db.read({QStringLiteral("select 1") + from + QStringLiteral(" limit 1"), {pharmacy, old}}).isEmpty())
        return {};
    const QString now = QStringLiteral("to_char(localtimestamp,'yyyymmdd'),to_char(localtimestamp,'hh24:mi:ss')");
    const QVariant dept = importDept(t.doctorDeptNo);
    db.exec(
        {QStringLiteral("insert into YS_CFXXB0 (CFLSH0,YFBMBH,GHID00,GHH000,BRID00,BRXM00,XB0000,BRLB00,YSGZH0,"
                        "SSKS00,GHKS00,YPDLBH,CFXZ00,ZYTS00,ZYDJS0,BZID00,CFZT00,CZY000,SRRQ00,SRSJ00,CFMBMC,"
                        "CFZJE0,BRDZ00) select ?,?,?,?,BRID00,BRXM00,XB0000,BRLB00,?,?,?,YPDLBH,CFXZ00,ZYTS00,"
                        "ZYDJS0,BZID00,'0',?,") +
             now + QStringLiteral(",CFMBMC,0,BRDZ00 from YS_CFXXB0 where CFLSH0=?"),
         {no, pharmacy, t.GHID00.toDb(), t.GHH000, Login().CurEmpNo, dept, Login().CurDeptNo, Login().CurEmpNo, old}});
    // The dose is brought into the unit the drug is written in today (a line or drug
    // without its factor keeps its dose), and the line keeps that factor.
    db.exec(
        {QStringLiteral("insert into YS_CFMX00 (CFID00,CFLSH0,YPNM00,YPMC00,YPGG00,LSDJ00,YFID00,PCID00,CSL000,"
                        "JLDW00,ZJYFID,XMYFMC,YYZF00,SFZBY0,YPZSL0,CFDW00,ZHL000,ZFBL00,YBLB00,THBZ00,F2J000,"
                        "YYSJ00,YYSJDW,ZB0000,PSLBID) select nextval('SQ_YS_CFMX00_CFID00'),?,a.YPNM00,a.YPMC00,"
                        "a.YPGG00,") +
             price +
             QStringLiteral(",a.YFID00,a.PCID00,CASE WHEN a.F2J000 IS NULL OR NULLIF(c.F2J000,0) IS NULL THEN "
                            "a.CSL000 ELSE round(a.CSL000*a.F2J000/c.F2J000,4) END,"
                            "COALESCE(NULLIF(trim(c.MZKFDW),''),c.JLDW00),a.ZJYFID,a.XMYFMC,a.YYZF00,a.SFZBY0,"
                            "a.YPZSL0,a.CFDW00,") +
             QString::fromLatin1(kImportUnit) +
             QStringLiteral(",a.ZFBL00,a.YBLB00,a.THBZ00,"
                            "CASE WHEN a.F2J000 IS NULL OR NULLIF(c.F2J000,0) IS NULL THEN a.F2J000 ELSE c.F2J000 END,"
                            "a.YYSJ00,a.YYSJDW,a.ZB0000,a.PSLBID") +
             from + QStringLiteral(" order by a.CFID00"),
         {no, pharmacy, old}});
    db.exec({QStringLiteral("insert into YF_MZCF00 (CFLSH0,YFBMBH,GHID00,GHH000,BRID00,BRXM00,XB0000,CSRQ00,YSGZH0,"
                            "YSXM00,SSKS00,GHKS00,ZYTS00,YPDLBH,CFXZ00,BZID00,BZMC00,CFZT00,SFKSLY,PSZT00,CZY000,"
                            "SRRQ00,SRSJ00,CFZJE0,BRDZ00,BZ0000,CFSRBZ,ZYDJS0) select ?,?,?,?,BRID00,BRXM00,XB0000,"
                            "CSRQ00,?,?,?,?,ZYTS00,YPDLBH,CFXZ00,BZID00,BZMC00,'0',SFKSLY,'0',?,") +
                 now + QStringLiteral(",0,BRDZ00,BZ0000,'0',ZYDJS0 from YF_MZCF00 where CFLSH0=?"),
             {no, pharmacy, t.GHID00.toDb(), t.GHH000, Login().CurEmpNo, Login().CurEmpName, dept, Login().CurDeptNo,
              Login().CurEmpNo, old}});
    // The pharmacy's lines from the new doctor lines, in the pharmacy's unit, as the
    // prescription pages' save makes them.
    db.exec({QStringLiteral("insert into YF_MZCFMX (CFID00,CFLSH0,YPNM00,YPMC00,YPGG00,LSDJ00,YPYFMC,PCMC00,CSL000,"
                            "JLDW00,YYSJ00,YYSJDW,YFSMMC,ZB0000,ZJYFMC,XMYFMC,YPZSL0,CFDW00,ZHL000,CXBZ00,SFXS00,"
                            "SFZBY0,THBZ00,PSLBID,ZFBL00,YBLB00,BZ0000,F2J000) "
                            "select a.CFID00,a.CFLSH0,a.YPNM00,a.YPMC00,a.YPGG00,a.LSDJ00*d.NSBL00,b.YPYFMC,c.PCMC00,"
                            "round(a.CSL000/d.NSBL00,4),a.JLDW00,a.YYSJ00,a.YYSJDW,a.YYZF00,a.ZB0000,b.YPYFMC,"
                            "a.XMYFMC,round(a.YPZSL0/d.NSBL00,3),a.CFDW00,a.ZHL000,'Z','Y',a.SFZBY0,'0',a.PSLBID,"
                            "a.ZFBL00,a.YBLB00,a.YYZF00,a.F2J000 "
                            "from YS_CFMX00 a join BM_YD0000 d on a.YPNM00=d.YPNM00 "
                            "left join BM_YPYF00 b on a.YFID00=b.YFID00 left join BM_PC0000 c on a.PCID00=c.PCID00 "
                            "where a.CFLSH0=?"),
             {no}});
    // Both copies total what their lines charge today (each line to the fen, as the
    // pharmacy charges it), so a later cancellation gives back what was paid.
    const QVariant total =
        db.scalar({QStringLiteral("select COALESCE(sum(ZFJE00),0) from YF_MZCFMX where CFLSH0=?"), {no}});
    db.exec({QStringLiteral("update YS_CFXXB0 set CFZJE0=? where CFLSH0=?"), {total, no}});
    db.exec({QStringLiteral("update YF_MZCF00 set CFZJE0=? where CFLSH0=?"), {total, no}});
    return no;
}

// An exam or treatment request copied as a new request; returns its number.
QString importRequest(DbSession& db, const ImportTarget& t, const QString& oldNo)
{
    const QString no = GetSeqNextValPadded(db, 10, QStringLiteral("SQ_YJ_YW0000_YJDJH0"));
    const QString old = oldNo.trimmed();
    db.exec({QStringLiteral("insert into YJ_YW0000 (YJDJH0,BRID00,ZYGHID,ZYHGHH,MZZYBZ,ZLXMID,ZLXMJC,SL0000,YJKSBH,"
                            "KDYS00,KDYSXM,KDKSBH,YSSZKS,KDRQ00,KDSJ00,LRXM00,JZBZ00,BWMC00,ZDID00,ZDMC00,XMZT00,"
                            "BRXM00,XB0000,CSRQ00) select ?,BRID00,?,?,MZZYBZ,ZLXMID,ZLXMJC,SL0000,YJKSBH,?,?,?,?,"
                            "to_char(localtimestamp,'yyyymmdd'),to_char(localtimestamp,'hh24:mi:ss'),?,JZBZ00,BWMC00,"
                            "ZDID00,ZDMC00,'0',BRXM00,XB0000,CSRQ00 from YJ_YW0000 where YJDJH0=?"),
             {no, t.GHID00.toDb(), t.GHH000, Login().CurEmpNo, Login().CurEmpName, Login().CurDeptNo,
              importDept(t.doctorDeptNo), Login().CurEmpName, old}});
    db.exec({QStringLiteral("insert into YJ_YWMX00 (ID0000,YJDJH0,ZLXMID,XMMC00,JGDW00,CKZ000,BZ0000,SL0000) "
                            "select nextval('SQ_YJ_YWMX00_ID0000'),?,ZLXMID,XMMC00,JGDW00,CKZ000,BZ0000,SL0000 "
                            "from YJ_YWMX00 where YJDJH0=? order by ID0000"),
             {no, old}});
    return no;
}

// The old lab request as the new one is made from it.
struct ImportLab {
    QString itemId, diagnosisId, diagnosis, urgent, deptId, quantity, remark, specimen, details;
};

ImportLab importLabSource(DbSession& db, const QString& oldNo)
{
    ImportLab l;
    DbResult q = db.exec({QStringLiteral("select ZLXMID,ZDID00,ZDMC00,JZBZ00,YJKSBH,SL0000,BZ0000,BBID00 "
                                         "from YJ_YW0000 where YJDJH0=?"),
                          {oldNo.trimmed()}});
    if (!q.next())
        return l;
    const auto text = [&q](int i) { return q.value(i).isNull() ? QString() : q.value(i).toString().trimmed(); };
    l.itemId = text(0);
    l.diagnosisId = text(1);
    l.diagnosis = text(2);
    l.urgent = text(3);
    l.deptId = text(4);
    l.quantity = text(5);
    l.remark = text(6);
    l.specimen = text(7);
    l.details = GetRequestItemIds(db, oldNo.trimmed());
    return l;
}

// With the laboratory on, what it must know before a lab request can go there: the
// department's laboratory number and the items' codes. Shows the refusal and gives false.
bool importLabCodesKnown(DbSession& db, const QList<ImportOrder>& labs)
{
    if (labs.isEmpty())
        return true;
    const QString deptCode =
        db.scalar({QStringLiteral("select JKBH01 from BM_BMBM00 where BMBH00=?"), {Login().CurDeptNo}})
            .toString()
            .trimmed();
    if (deptCode.isEmpty()) {
        ShowMsgBox(u'"' + Login().CurDeptName.trimmed() +
                       QStringLiteral("\"科室没有对应的检验系统编号,不能传送检验申请单到检验系统！"),
                   IMessageBoxes::Plain);
        return false;
    }
    for (const ImportOrder& o : labs) {
        const ImportLab l = importLabSource(db, o.CFLSH0);
        const LisItemCodes codes =
            GetLisItemCodes(db, l.details.isEmpty() ? QStringList{} : l.details.split(u','), l.itemId);
        if (!codes.ok) {
            ShowMsgBox(codes.message, IMessageBoxes::Plain);
            return false;
        }
    }
    return true;
}

// A lab request copied through the lab request procedure as a new request of the visit,
// priced there; returns its number.
QString importLabRequest(DbSession& db, const ImportTarget& t, const QString& oldNo)
{
    const ImportLab l = importLabSource(db, oldNo);
    const QVariant quantity = l.quantity.isEmpty() ? QVariant(1) : QVariant(qRound64(l.quantity.toDouble()));
    DbResult r = db.exec(
        {QStringLiteral("select PYJDJH0 from SP_YS_JYSQWH(PYJDJH0 => NULL, PDTZYJD => NULL, PZLXMID => ?, "
                        "PGHID00 => ?, PZDID00 => ?, PZDMC00 => ?, PZXMID0 => ?, PMZZYBZ => '0', PTZBZ00 => 'N', "
                        "PJZBZ00 => ?, PKDYS00 => ?, PKDKSBH => ?, PYJKSBH => ?, PSL0000 => ?, PBZ0000 => ?, "
                        "POPFLAG => 2, PCZY000 => ?, PBBID00 => ?, PBH0000 => NULL, PCOMMIT => 'N')"),
         {NumberOrNull(l.itemId), t.GHID00.toDb(), l.diagnosisId, l.diagnosis, l.details, l.urgent, Login().CurEmpNo,
          Login().CurDeptNo, NumberOrNull(l.deptId), quantity, l.remark, Login().CurEmpNo, l.specimen}});
    return r.next() ? r.text(0).trimmed() : QString();
}

}  // namespace

ImportTarget ImportTargetOf(const VisitContext& visit)
{
    ImportTarget t;
    t.GHID00 = visit.CurGhxx.GHID00;
    t.GHH000 = visit.CurGhxx.GHH000;
    t.GHLBMC = visit.CurGhxx.GHLBMC;
    t.registered = visit.CurGhxx.RegistrationValid;
    t.BRID00 = visit.CurBrxx.BRID00;
    t.doctorDeptNo = visit.State.EmpHomeDeptNo;
    return t;
}

bool CheckImportAllowed(DbSession& db, const ImportTarget* encounter, const QString& chosenPatientId)
{
    if (encounter && WsParams.MZYS_CKPCPD_1 && !IsRegistrationLBBH0(db, encounter->GHH000) &&
        GetPatientCardKind(encounter->BRID00.toString()) == 1 &&
        CheckCardOwner(QStringLiteral("1"), encounter->BRID00.toString()) == 0) {
        ShowWarning(QStringLiteral("无卡不能引用！"));
        return false;
    }
    if (encounter && !encounter->registered) {
        ShowInfo(QStringLiteral("当前病人未挂号,不能引用历史处方或诊疗项目"));
        return false;
    }
    if (!encounter)
        return false;
    if (chosenPatientId.trimmed().isEmpty() || encounter->BRID00.isNone() ||
        DbId::fromText(chosenPatientId.trimmed()) != encounter->BRID00) {
        ShowInfo(QStringLiteral("当前就诊病人和本病史病人不是同一个病人,不能引用历史处方或诊疗项目"));
        return false;
    }
    return true;
}

int ImportPastOrders(DbSession& db, const ImportTarget& t, const QString& chosenVisitGhh,
                     const QList<ImportOrder>& ticked, const QString& caption, ILisObjects* lis)
{
    bool herbal = false;
    for (const ImportOrder& o : ticked)
        herbal = herbal || importIsHerbal(o);
    bool takeHerbal = true;
    bool withDiagnoses = false;
    if (herbal)
        takeHerbal = importAskHerbal(db, t, withDiagnoses);
    // The laboratory's refusals come before anything is written; the requests reach it
    // after the commit.
    QList<ImportOrder> labs;
    for (const ImportOrder& o : ticked)
        if (importIsLab(o))
            labs << o;
    if (lis && !importLabCodesKnown(db, labs))
        return -1;
    QStringList labNumbers;
    LisOutbox outbox;
    std::vector<LabRequestSendResult> labSends;

    bool pricing = false;
    int copied = 0;
    try {
        UnitOfWork work(db);
        if (withDiagnoses)
            db.exec({QStringLiteral("insert into YS_BRZDXX (ZDXXID,GHID00,GHH000,ZZDBZ0,ICD900,ZDMSMC,JZYS00,JZYSXM,"
                                    "JZKS00,ZDMC00,SFYZ00,SFXYZD,ZDRQ00,ZDSJ00) select nextval('SQ_YS_BRZDXX_ZDXXID'),"
                                    "?,?,ZZDBZ0,ICD900,ZDMSMC,JZYS00,JZYSXM,JZKS00,ZDMC00,SFYZ00,'0',"
                                    "to_char(localtimestamp,'YYYYMMDD'),to_char(localtimestamp,'HH24:MI:SS') "
                                    "from YS_BRZDXX where SFXYZD='0' and ZZDBZ0 in ('1','2') and GHH000=? "
                                    "order by ZDXXID"),
                     {t.GHID00.toDb(), t.GHH000, PadKey(chosenVisitGhh.trimmed(), 12)}});
        for (const ImportOrder& o : ticked) {
            if (o.CFBZ00.trimmed() == QStringLiteral("1")) {
                if (importIsHerbal(o) && !takeHerbal)
                    continue;
                const QString no = importPrescription(db, t, o.CFLSH0);
                if (!no.isEmpty()) {
                    db.exec({QStringLiteral("select SP_YS_YJXMZDDC(?, ?, ?, ?, ?)"),
                             {no.trimmed(), t.GHH000.trimmed(), Login().CurEmpName,
                              t.GHLBMC.trimmed() == QStringLiteral("急诊") ? QStringLiteral("Y") : QStringLiteral("N"),
                              importIsHerbal(o) ? QStringLiteral("1") : QStringLiteral("0")}});
                    ++copied;
                }
            } else if (importIsLab(o)) {
                const QString no = importLabRequest(db, t, o.CFLSH0);
                if (!no.isEmpty() && no != QStringLiteral("0"))
                    labNumbers << no;
                ++copied;
            } else {
                const QString no = importRequest(db, t, o.CFLSH0);
                pricing = true;
                db.exec({QStringLiteral("select SP_YJ_YWJJ00_NOCOMMIT(?, 1)"), {no}});
                pricing = false;
                ++copied;
            }
        }
        db.exec({QStringLiteral("update SF_BRXXB0 set THBZ00='2' where GHH000=? and THBZ00='1'"),
                 {PadKey(t.GHH000.trimmed(), 12)}});
        // What the laboratory is told of the new lab requests goes with them.
        if (lis)
            for (const QString& no : labNumbers)
                labSends.push_back(PostLabRequestToLis(db, outbox, no, Login().CurCardNo));
        work.commit();
    } catch (const DbError& e) {
        ShowDBError(pricing ? QStringLiteral("复制的医技单计价时发生错误！") : caption, e);
        return -1;
    }
    if (copied > 0)
        ShowInfo(QStringLiteral("历史处方、诊疗项目引用成功"));
    // A refusal is shown; the request stays the visit's.
    for (const LabRequestSendResult& send : labSends)
        ShowLabRequestRefusal(send);
    if (lis)
        outbox.Send(db, *lis);
    return copied;
}
