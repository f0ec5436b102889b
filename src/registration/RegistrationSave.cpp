/*
 * Registers a walk-in patient for the logged-in doctor in one database transaction and reports the
 * outcome in a message box. The desk draft supplies the patient, category and fee, and the stored
 * procedure writes the registration. The new row is then read back by registration number, and its
 * visit id and related fields go into the draft. If a visit id was reserved beforehand, rows
 * written under it move to the new id before the commit. A DbError at any step ends in one error
 * box and a false return.
 */
#include "registration/RegistrationSave.h"
#include "registration/ColumnText.h"

#include "common/SharedRoutines.h"
#include "common/StartupRoutines.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "db/StoredProc.h"
#include "db/UnitOfWork.h"

namespace {

using registration::text;

void showSaveError(const QString& userMsg, const QString& systemMsg)
{
    // The two messages are joined in quotes: user text A and system text B come out as 'A''B'.
    ShowDetailMessage(QStringLiteral("保存出错"), QStringLiteral("挂号保存出错!"),
                      u'\'' + userMsg + QStringLiteral("''") + systemMsg + u'\'');
}

// Finds today's schedule row for the login department, or 0 when there is none, so the procedure
// never gets a null schedule id.
QVariant scheduleRow(DbSession& db, QueueWindowKind kind, const t_Ghxx& desk)
{
    QVariant id;
    // The personal kind needs a row of this doctor in the chosen category and takes the earliest
    // GHQSSJ, with the lower GHHBID breaking ties. The other kinds ignore the category and accept
    // a row with PBLX00 '1' whoever its doctor is, but one with '0' only if it is this doctor's
    // own.
    if (kind == QueueWindowKind::Personal)
        id = db.scalar({QStringLiteral("select GHHBID from sf_ysghhb where GHKSBH=? and GHYSBH=? and GHLBBH=? "
                                       "and GHMZSJ=to_char(localtimestamp,'yyyymmdd')::bpchar order by GHQSSJ,GHHBID"),
                        {Login().CurDeptNo, Login().CurEmpNo, NumberOrNull(desk.GHLB00)}});
    else
        id = db.scalar(
            {QStringLiteral("select GHHBID from sf_ysghhb where GHKSBH=? "
                            "and ((PBLX00='1') or (GHYSBH=? and PBLX00='0')) "
                            "and GHMZSJ=to_char(localtimestamp,'yyyymmdd')::bpchar order by GHYSBH desc,GHHBID"),
             {Login().CurDeptNo, Login().CurEmpNo}});
    return id.isValid() && !id.isNull() ? id : QVariant(0);
}

// The rows written under the reserved visit id go to the new one; so do the report cards
// the doctor wrote today for the patient under a visit id that no registration carries
// (a card written while the registration was being prepared). Cards of a real visit stay.
void repointReservedVisit(DbSession& db, const QVariant& reserved, const QVariant& ghid, const QVariant& patient)
{
    db.exec({QStringLiteral("update YS_BRZDXX set GHID00=? WHERE GHID00=?"), {ghid, reserved}});
    db.exec({QStringLiteral("update YS_BRBQB0 set GHID00=? WHERE GHID00=?"), {ghid, reserved}});
    db.exec({QStringLiteral("update YS_CRBDJ0 set MZID00=? WHERE MZID00=? and BRID00=?"), {ghid, reserved, patient}});
    // Runs after the reserved id has been moved, and MZID00<>? leaves out cards already on the new
    // visit. A card whose MZID00 is null also stays put, because the comparison is then not true.
    db.exec({QStringLiteral("update YS_CRBDJ0 set MZID00=? WHERE BRID00=? and CZY000=? "
                            "and CZRQ00=to_char(localtimestamp,'YYYYMMDD')::bpchar and MZID00<>? "
                            "and not exists (select 1 from SF_BRXXB0 r where r.GHID00=YS_CRBDJ0.MZID00)"),
             {ghid, patient, Login().CurEmpNo, ghid}});
}

}  // namespace

bool RegisterWalkInPatient(DbSession& db, TStoredProc& sp, QueueWindowKind kind, DeskRegistrationDraft& desk)
{
    // Declared outside the try so the handler can tell messages returned by the procedure from a
    // failure raised elsewhere.
    QString userMsg, systemMsg;
    try {
        UnitOfWork uow(db);
        SyncLocalDateWithServer(db);
        const QString today = DateToYMD(ServerNow());
        // A number reserved earlier is used once: the draft's copy is cleared at once, so a retry
        // after a failed save draws a fresh one from the sequence.
        QString ghh = desk.DeskReservedGhh.trimmed();
        desk.DeskReservedGhh.clear();
        if (ghh.isEmpty())
            ghh = QString::number(GetSeqNextVal(db, QStringLiteral("SQ_SF_BRXXB0_GHH000")));
        const QVariant schedule = scheduleRow(db, kind, desk.DeskGhxx);
        const QVariant homeDept =
            db.scalar({QStringLiteral("select BMBH00 from BM_YGBM00 where YGBH00=?"), {Login().CurEmpNo}});
        // The same two-decimal text goes in as both AD_GHF000 and AD_ZFJE00, while AD_GRZHZF and
        // AD_TCJJZF are zero.
        const QString fee = desk.DeskGhxx.FeeTotal.toString(2);

        sp.setParam(QStringLiteral("AD_GHHBID"), schedule);
        sp.setParam(QStringLiteral("AS_YBGHH0"), QStringLiteral("0"));
        sp.setParam(QStringLiteral("AS_BRBLH0"), desk.QueueBrxx.BRBLH0);
        sp.setParam(QStringLiteral("AS_XM0000"), desk.QueueBrxx.BRXM00);
        sp.setParam(QStringLiteral("AS_XB0000"), desk.QueueBrxx.BRXB00);
        sp.setParam(QStringLiteral("AS_CSRQ00"), desk.QueueBrxx.BRCSRQ);
        sp.setParam(QStringLiteral("AS_FBMC00"), desk.QueueBrxx.FBMC00);
        sp.setParam(QStringLiteral("AS_GHLBMC"), desk.DeskGhlbName);
        sp.setParam(QStringLiteral("AD_BRID00"), desk.QueueBrxx.BRID00.toDb());
        sp.setParam(QStringLiteral("AS_SFCZ00"), desk.DeskGhxx.SFCZ00);
        sp.setParam(QStringLiteral("AD_GHY000"), Login().CurEmpNo);
        sp.setParam(QStringLiteral("AD_JZYS00"), Login().CurEmpNo);
        sp.setParam(QStringLiteral("AS_GHYXM0"), Login().CurEmpName);
        sp.setParam(QStringLiteral("AS_JZYSXM"), Login().CurEmpName);
        sp.setParam(QStringLiteral("AD_CZYKS0"), homeDept.isValid() ? homeDept : QVariant(Login().CurDeptNo));
        sp.setParam(QStringLiteral("AD_GHKS00"), Login().CurDeptNo);
        sp.setParam(QStringLiteral("AS_YJJXH0"), QStringLiteral("0"));
        sp.setParam(QStringLiteral("AD_GHF000"), fee);
        sp.setParam(QStringLiteral("AD_ZFJE00"), fee);
        sp.setParam(QStringLiteral("AD_GRZHZF"), 0);
        sp.setParam(QStringLiteral("AD_TCJJZF"), 0);
        sp.setParam(QStringLiteral("AS_ZPZH00"), QStringLiteral("0"));
        sp.setParam(QStringLiteral("AS_YBID00"), QStringLiteral("0"));
        sp.setParam(QStringLiteral("AS_YBKH00"), QStringLiteral("0"));
        sp.setParam(QStringLiteral("AS_GHRQ00"), today);
        sp.setParam(QStringLiteral("AS_SFYYGH"), QStringLiteral("N"));
        sp.setParam(QStringLiteral("AS_SFSBLF"), QStringLiteral("N"));
        sp.setParam(QStringLiteral("AS_CZBZ00"), QStringLiteral("0"));
        sp.setParam(QStringLiteral("AS_BRZY00"), QString());
        sp.setParam(QStringLiteral("AS_BRMZ00"), QString());
        sp.setParam(QStringLiteral("AS_BRZJLX"), QStringLiteral("身份证"));
        sp.setParam(QStringLiteral("AS_BRZJBH"), QVariant());
        sp.setParam(QStringLiteral("AS_TYDWMC"), QVariant());
        sp.setParam(QStringLiteral("AS_GHH000"), ghh);
        if (kind == QueueWindowKind::Personal)
            sp.setParam(QStringLiteral("AS_GFZH00"), QStringLiteral(" "));
        sp.setParam(QStringLiteral("AS_SFNLYD"), desk.DeskGhxx.SFNLYD ? QStringLiteral("Y") : QStringLiteral("N"));
        sp.setParam(QStringLiteral("AS_HZLB00"), desk.DeskGhxx.HZLBMC);
        sp.setParam(QStringLiteral("AS_BRJTDZ"), QString());
        sp.setParam(QStringLiteral("AS_FPXH00"), QStringLiteral("0"));
        sp.setParam(QStringLiteral("AS_ZSQGFF"), QStringLiteral("N"));
        sp.setParam(QStringLiteral("as_YGHH00"), QStringLiteral("0"));
        sp.ExecProc(db);

        // The number is read back from the procedure, not taken from ghh, and the lookup below
        // depends on it.
        desk.DeskGhxx.GHH000 = sp.ParamByName(QStringLiteral("AS_GHH000")).asString().trimmed();
        userMsg = sp.ParamByName(QStringLiteral("AS_YHMSG0")).asString();
        systemMsg = sp.ParamByName(QStringLiteral("AS_SYSMSG")).asString();
        // Either message being non-empty counts as failure, even if the call itself raised no
        // error.
        if (!userMsg.isEmpty() || !systemMsg.isEmpty())
            throw DbError(userMsg + systemMsg);  // the unit rolls everything back

        // The number was trimmed above, so it is padded to 12 characters again to match the stored
        // key.
        auto q = db.exec({QStringLiteral("select GHID00,LBBH00,ZDFF00,ZLFA00 from SF_BRXXB0 where GHH000=?"),
                          {PadKey(desk.DeskGhxx.GHH000, 12)}});
        if (!q.next())
            throw DbError(QStringLiteral("挂号记录") + desk.DeskGhxx.GHH000 + QStringLiteral("不存在"));
        const QVariant ghid = q.value(0);
        desk.DeskGhxx.GHID00 = DbId::fromDb(ghid);
        desk.DeskGhxx.LBBH00 = text(q.value(1));
        desk.DeskGhxx.ZDFF00 = text(q.value(2));
        desk.DeskGhxx.ZLFA00 = text(q.value(3));
        // Must come before the commit, so that the registration and the moved rows are saved
        // together or not at all.
        if (!desk.DeskReservedGhid.isNone())
            repointReservedVisit(db, desk.DeskReservedGhid.toDb(), ghid, desk.QueueBrxx.BRID00.toDb());
        uow.commit();
    } catch (const DbError& e) {
        // Procedure messages are kept as they came; the exception text fills in only when both are
        // empty, as with a failed query or a missing row. The unit has already gone out of scope
        // here, so the box does not hold the transaction open.
        if (userMsg.isEmpty() && systemMsg.isEmpty())
            systemMsg = e.text();
        showSaveError(userMsg, systemMsg);
        return false;
    }
    // Cleared only after the commit: a failed save keeps the reserved id, and the next attempt can
    // still move its rows.
    desk.DeskReservedGhid = DbId::none();
    ShowInfo(QStringLiteral("挂号候诊成功！"));
    return true;
}
