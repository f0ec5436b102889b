#include "encounter/DeskRegistration.h"

#include "common/CardioRegistration.h"
#include "common/DbErrorText.h"
#include "common/StartupRoutines.h"
#include "common/VisitContext.h"
#include "common/WsParams.h"
#include "db/DataModule.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"
#include "core_ui/ModalDialogs.h"
#include "core_ui/WindowRegistry.h"
#include "encounter/DeskMoney.h"
#include "encounter/EWallet.h"
#include "common/Checks.h"
#include "encounter/PatientChooser.h"
#include "registration/DeskRegistrationWindows.h"

#include <QDialog>
#include <QLabel>
#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

const QString deskCaption = QStringLiteral("门诊病人就诊");

QString deskYN(bool b)
{
    return b ? QStringLiteral("Y") : QStringLiteral("N");
}

using NewRegistration = DeskRegistration::NewRegistration;

// The call queue's row is marked begun and the new registration read back by its number.
NewRegistration markRegistrationBegun(DbSession& db, const QString& padded, const QString& ghh, bool seenAtOnce)
{
    db.exec({QStringLiteral("update SF_HZBR00 set HZZT00='1',YZRQ00=to_char(localtimestamp,'yyyymmdd'),"
                            "YZSJ00=to_char(localtimestamp,'hh24:mi:ss') where GHH000=? and HZZT00 in ('0','2','4')"),
             {padded}});
    auto row = db.exec({QStringLiteral("select ghid00,LBBH00,ZDFF00,ZLFA00 from SF_BRXXB0 where ghh000=?"), {padded}});
    if (!row.next())
        throw DbError(QStringLiteral("挂号记录") + ghh + QStringLiteral("不存在"));
    NewRegistration added;
    added.ghid = DbId::fromDb(row.value(0));
    added.lbbh = row.text(1).trimmed();
    added.diagnosisMethods = row.text(2).trimmed();
    added.treatmentPlan = row.text(3).trimmed();
    if (seenAtOnce)
        db.exec({QStringLiteral("update sf_brxxb0 set THBZ00='2' where GHH000=?"), {padded}});
    return added;
}

// The wallet's balance is held back as a negative amount while the registration charges
// its fee: the deposit may then spend what the wallet will pay in. Answers the balance
// before.
Money holdWalletOffer(DbSession& db, const Money& offered, DbId brid)
{
    Money before;
    if (offered > Money()) {
        before = Money::parseOr0(GetAccountBalance(db, brid.toString()));
        AddAccountTYJE(db, Money() - offered, brid);
    }
    return before;
}

// The hold given back; what the registration took from the account is what the wallet
// pays in.
Money walletPayment(DbSession& db, const Money& offered, const Money& before, DbId brid)
{
    Money pay;
    if (offered > Money()) {
        AddAccountTYJE(db, offered, brid);
        const Money after = Money::parseOr0(GetAccountBalance(db, brid.toString()));
        pay = std::min(before - after, offered);
    }
    return pay;
}

}  // namespace

DeskRegistration::DeskRegistration(DbSession& db, VisitContext& visit, DeskMoney& money, QWidget* owner)
    : m_db(db), m_visit(visit), m_state(visit.State), m_money(money), m_owner(owner)
{
}

QString DeskRegistration::doctorId() const
{
    return m_state.FDoctorId.isEmpty() ? QString::number(Login().CurEmpNo) : m_state.FDoctorId;
}

QString DeskRegistration::deptId() const
{
    return m_state.FDeptId.isEmpty() ? QString::number(Login().CurDeptNo) : m_state.FDeptId;
}

bool DeskRegistration::IsDoctorSessionFull()
{
    auto q =
        m_db.exec({QStringLiteral("select GHXHS0,GHYGHS from SF_YSGHHB where GHKSBH=? and GHYSBH=?"
                                  " and GHMZSJ=to_char(localtimestamp,'YYYYMMDD')::bpchar"
                                  " and GHQSSJ<=to_char(localtimestamp,'HH24:MI:SS')::bpchar"
                                  " and GHJSSJ>=to_char(localtimestamp,'HH24:MI:SS')::bpchar order by GHQSSJ,GHHBID"),
                   {NumberOrNull(deptId()), NumberOrNull(doctorId())}});
    if (!q.next())
        return false;
    const int limit = q.value(0).toInt();
    return limit > 0 && q.value(1).toInt() >= limit;
}

void DeskRegistration::ShowDepartmentItemHint()
{
    QString hint;
    try {
        hint = m_db.scalar({QStringLiteral("select SF_YS_YKDWZXXMTS(?,?)"),
                            {Login().CurDeptNo, m_visit.CurBrxx.BRID00.toDb()}})
                   .toString()
                   .trimmed();
    } catch (const DbError& e) {
        // Only a hint: shown as the error it met, and the registration goes on without it
        // (the failed statement undid only itself).
        ShowDBError(deskCaption, e);
        return;
    }
    if (!hint.isEmpty())
        ShowWarning(hint);
}

bool DeskRegistration::RegisterAtDesk()
{
    m_state.FRegisteredAtCardRead = false;
    t_Brxx& p = m_visit.CurBrxx;
    if ((!p.KYJE00 || p.KYJE00->isZero()) && !WsParams.YS_YXGMFH && WsParams.YS_SFQYDZQB == CardWallet::Off &&
        !PatientChooser::IsDepositExempt(p)) {
        ShowMsgBox(QStringLiteral("病人没有预交金，医生工作站不能挂号！"), IMessageBoxes::Plain);
        return false;
    }
    ShowDepartmentItemHint();
    m_beyondLimitAccepted = false;
    try {
        if (IsDoctorSessionFull()) {
            if (!ShowYesNo(QStringLiteral("挂号已满，是否继续挂号"), deskCaption))
                return false;
            m_beyondLimitAccepted = true;
        }
    } catch (const DbError& e) {
        ShowDBError(deskCaption, e);
        return false;
    }

    try {
        std::unique_ptr<QDialog> w;
        {
            QWidget* created = CreateRegisteredWindow(QString::fromLatin1(RegistrationWindowClass), m_owner);
            if (auto* d = qobject_cast<QDialog*>(created))
                w.reset(d);
            else
                delete created;
        }
        if (!w)
            throw std::runtime_error(
                UnregisteredWindowText(QString::fromLatin1(RegistrationWindowClass).mid(1)).toStdString());
        auto* window = dynamic_cast<IRegistrationWindow*>(w.get());
        if (!window)
            throw std::runtime_error(
                UnregisteredWindowText(QString::fromLatin1(RegistrationWindowClass).mid(1)).toStdString());
        window->SetOpenerTexts(QStringLiteral("挂号病人信息："), patientCaption ? patientCaption() : p.BRXM00);
        if (auto* v = dynamic_cast<IVisitWindow*>(w.get()))
            v->SetVisit(m_visit);
        if (RunModal(w.get()) != QDialog::Accepted || m_visit.CurGhxx.GHLB00.isEmpty())
            return false;
        if (setStatusPanel)
            setStatusPanel(12, DeskMoney::MoneyText(m_visit.CurGhxx.FeeTotal));
        for (std::optional<Money>* v : {&p.ZYE001, &p.ZYE000, &p.KYJE00})
            if (*v)
                **v -= m_visit.CurGhxx.FeeToCollect;
        // The wallet on the patient's social-security card counts for the fee: read
        // silently (an unreadable card counts as an empty wallet).
        if (walletApplies())
            wallet->ReadWalletCard(0);
        const Money walletBalance = walletApplies() ? m_state.FWalletBalance : Money();
        if (p.KYJE00 && *p.KYJE00 + walletBalance < Money() && !PatientChooser::IsDepositExempt(p)) {
            if (clearRegistrationHeader)
                clearRegistrationHeader();
            ShowWarning(WsParams.YS_SFQYDZQB == CardWallet::On || WsParams.YS_SFQYDZQB == CardWallet::Ask
                            ? QStringLiteral("该病人余额不足，无法挂号！")
                            : QStringLiteral("该病人预交金不足，无法挂号！"));
            return false;
        }
        m_money.RefreshBalanceAfterRegistration();
    } catch (const SilentAbort&) {
        throw;
    } catch (const std::exception& e) {
        ShowDetailMessage(QStringLiteral("提示信息"), QStringLiteral("挂号出现异常,请重新挂号!"),
                          QString::fromUtf8(e.what()), false);
        return false;
    }

    if (clearCheckLists)
        clearCheckLists();
    m_visit.CurGhxx.ZDFF00.clear();
    m_visit.CurGhxx.ZLFA00.clear();
    try {
        if (!m_state.ReservedGhh.isEmpty()) {
            m_visit.CurGhxx.GHH000 = m_state.ReservedGhh;
            m_state.ReservedGhh.clear();
        } else {
            m_visit.CurGhxx.GHH000 = QString::number(GetSeqNextVal(m_db, QStringLiteral("SQ_SF_BRXXB0_GHH000")));
        }
        m_visit.CurGhxx.YGHH00 =
            m_state.QueueRegistrationNo.isEmpty() ? QStringLiteral("0") : m_state.QueueRegistrationNo;

        if (WsParams.MZYS_GHZJBC == Yn::Yes) {
            if (!writeRegistration(false, true)) {
                // Nothing of it exists: the header holds no registration that is not there.
                if (clearRegistrationHeader)
                    clearRegistrationHeader();
                return false;
            }
            m_visit.CurGhxx.RegistrationValid = true;
            m_visit.CurGhxx.FeeCollected = true;
        } else if (!m_state.ReservedGhid.isNone()) {
            m_visit.CurGhxx.GHID00 = m_state.ReservedGhid;
            m_state.ReservedGhid = DbId::none();
        } else {
            m_visit.CurGhxx.GHID00 = DbId(GetSeqNextVal(m_db, QStringLiteral("SQ_SF_BRXXB0_GHID00")));
        }
    } catch (const DbError& e) {
        ShowDBError(deskCaption, e);
        return false;
    }
    m_state.FRegisteredAtCardRead = true;
    return true;
}

QVariant DeskRegistration::scheduleRow(bool lookUp)
{
    if (!lookUp && !m_state.ChosenScheduleId.isNone())
        return m_state.ChosenScheduleId.toDb();
    QString sql = QStringLiteral("select GHHBID from sf_ysghhb where GHKSBH=? and GHYSBH=? and PBLX00='0'");
    QVariantList values{NumberOrNull(deptId()), NumberOrNull(doctorId())};
    if (!WsParams.YS_YSSFXZGHLB) {
        sql += QStringLiteral(" and GHLBBH=?");
        values << NumberOrNull(m_visit.CurGhxx.GHLB00);
    }
    sql += QStringLiteral(" and GHMZSJ=to_char(localtimestamp,'yyyymmdd')::bpchar and "
                          "GHJSSJ>=to_char(localtimestamp,'hh24:mi:ss')::bpchar"
                          " order by ghjssj");
    QVariant id = m_db.scalar({sql, values});
    if (!id.isValid() || id.isNull())
        id = m_db.scalar({QStringLiteral("select GHHBID from sf_ysghhb where GHKSBH=? and PBLX00='1'"
                                         " and GHMZSJ=to_char(localtimestamp,'yyyymmdd')::bpchar"
                                         " and GHJSSJ>=to_char(localtimestamp,'hh24:mi:ss')::bpchar order by ghjssj"),
                          {NumberOrNull(deptId())}});
    return id.isValid() && !id.isNull() ? id : QVariant(0);
}

void DeskRegistration::DropPreRegistration(DbSession& db, DbId GHID00, const QString& GHH000)
{
    // Only a pre-registration (category -99999) with nothing charged under it goes; a
    // real registration of the patient is never removed here.
    if (!GHID00.isNone())
        db.exec({QStringLiteral("DELETE FROM SF_BRXXB0 a WHERE GHID00=? and GHLB00=-99999"
                                " and not exists (select 1 from sf_brfy00 where MZID00=a.GHID00)"),
                 {GHID00.toDb()}});
    const QString ghh = GHH000.trimmed();
    if (!ghh.isEmpty())
        db.exec({QStringLiteral("DELETE FROM SF_HZBR00 a WHERE GHH000=?"
                                " and not exists (select 1 from SF_BRXXB0 where GHH000=a.GHH000)"),
                 {PadRightStr(ghh, QStringLiteral(" "), 12)}});
}

// SP_YS_SAVEBSL: the visit's special physiology (CurTSBSL) stored for the new visit, in the
// caller's unit of work. Its refusal text, empty when stored.
QString DeskRegistration::savePhysiology(DbId newGhid)
{
    TStoredProc sp(QStringLiteral("SP_YS_SAVEBSL"), "SP_YS_SAVEBSL", false,
                   {{"PBRID00", TStoredProc::In, TStoredProc::Number},
                    {"PGHID00", TStoredProc::In, TStoredProc::Number},
                    {"PMZBZ00", TStoredProc::In, TStoredProc::Text},
                    {"PSFYF00", TStoredProc::In, TStoredProc::Text},
                    {"PSFBR00", TStoredProc::In, TStoredProc::Text},
                    {"PSFGG00", TStoredProc::In, TStoredProc::Text},
                    {"PSFSG00", TStoredProc::In, TStoredProc::Text},
                    {"PCZY000", TStoredProc::In, TStoredProc::Number},
                    {"PERRMSG", TStoredProc::Out, TStoredProc::Text}});
    const t_TSBSL& f = m_visit.CurTSBSL;
    auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    sp.setParam(QStringLiteral("PBRID00"), m_visit.CurBrxx.BRID00.toDb());
    sp.setParam(QStringLiteral("PGHID00"), newGhid.toDb());
    sp.setParam(QStringLiteral("PMZBZ00"), QStringLiteral("0"));
    sp.setParam(QStringLiteral("PSFYF00"), flag(f.Pregnant));
    sp.setParam(QStringLiteral("PSFBR00"), flag(f.Lactating));
    sp.setParam(QStringLiteral("PSFGG00"), flag(f.LiverImpaired));
    sp.setParam(QStringLiteral("PSFSG00"), flag(f.KidneyImpaired));
    sp.setParam(QStringLiteral("PCZY000"), Login().CurEmpNo);
    sp.ExecProc(m_db);
    return sp.ParamByName(QStringLiteral("PERRMSG")).asString().trimmed();
}

bool DeskRegistration::walletApplies() const
{
    return wallet && (WsParams.YS_SFQYDZQB == CardWallet::On || WsParams.YS_SFQYDZQB == CardWallet::Ask) &&
           m_state.CurPatientSocialCardNo.trimmed() == u"1";
}

// What the wallet may pay of the registration being written (W): the card's balance read
// now, 0 when the doctor declines (mode "2") or the card cannot be read. Asked before the
// registration's unit opens: no question while its rows are locked. The charging system
// must book wallet payments (SF_SFQYDZQB "1"): otherwise the wallet stands behind nothing
// and a fee held against it would only overdraw the deposit.
Money DeskRegistration::walletOffer()
{
    if (!walletApplies())
        return Money();
    wallet->ReadWalletCard(0);
    const Money w = m_state.FWalletBalance;
    if (!(w > Money()) || !WsParams.SF_SFQYDZQB)
        return Money();
    if (WsParams.YS_SFQYDZQB == CardWallet::Ask &&
        !ShowYesNo(QStringLiteral("是否从电子钱包扣钱?"), QStringLiteral("提示")))
        return Money();
    return w;
}

// The diagnoses, record and report cards written under the reserved (or provisional)
// visit id follow the registration to its real one; report cards of the patient written
// today by this doctor under a visit id without registration follow as well.
void DeskRegistration::moveReservedRows(DbId newGhid)
{
    const t_Brxx& p = m_visit.CurBrxx;
    const DbId old = m_state.ReservedGhid.isNone() ? m_visit.CurGhxx.GHID00 : m_state.ReservedGhid;
    if (!old.isNone()) {
        m_db.exec({QStringLiteral("update YS_BRZDXX set GHID00=? WHERE GHID00=?"), {newGhid.toDb(), old.toDb()}});
        m_db.exec({QStringLiteral("update YS_BRBQB0 set GHID00=? WHERE GHID00=?"), {newGhid.toDb(), old.toDb()}});
        m_db.exec({QStringLiteral("update YS_CRBDJ0 set MZID00=? WHERE MZID00=? and BRID00=?"),
                   {newGhid.toDb(), old.toDb(), p.BRID00.toDb()}});
    }
    m_db.exec({QStringLiteral("update YS_CRBDJ0 set MZID00=? WHERE BRID00=? and CZY000=?"
                              " and CZRQ00=to_char(localtimestamp,'YYYYMMDD')::bpchar and MZID00<?"
                              " and not exists (select 1 from SF_BRXXB0 r where r.GHID00=YS_CRBDJ0.MZID00)"),
               {newGhid.toDb(), p.BRID00.toDb(), Login().CurEmpNo, newGhid.toDb()}});
}

bool DeskRegistration::SaveDeskRegistration()
{
    return writeRegistration(false);
}

bool DeskRegistration::RegisterVisitWithWallet()
{
    try {
        SyncLocalDateWithServer(m_db);
    } catch (const DbError& e) {
        ShowDBError(deskCaption, e);
        return false;
    }
    return writeRegistration(true);
}

void DeskRegistration::setRegistrationParams(bool forTemplate, const Money& offered)
{
    TStoredProc& sp = frmDB->SP_SF_BRGHXX;
    const t_Ghxx& g = m_visit.CurGhxx;
    const t_Brxx& p = m_visit.CurBrxx;
    const QVariant homeDept =
        m_state.EmpHomeDeptNo.isEmpty() ? QVariant(Login().CurDeptNo) : NumberOrNull(m_state.EmpHomeDeptNo);
    sp.setParam(QStringLiteral("AD_GHHBID"), scheduleRow(forTemplate));
    sp.setParam(QStringLiteral("AS_GHH000"), g.GHH000.trimmed());
    sp.setParam(QStringLiteral("AS_YBGHH0"), QStringLiteral("0"));
    sp.setParam(QStringLiteral("AS_BRBLH0"), p.BRBLH0);
    sp.setParam(QStringLiteral("AS_GHLBMC"), g.GHLBMC);
    sp.setParam(QStringLiteral("AD_BRID00"), p.BRID00.toDb());
    sp.setParam(QStringLiteral("AS_SFCZ00"), g.SFCZ00);
    sp.setParam(QStringLiteral("AS_XM0000"), p.BRXM00);
    sp.setParam(QStringLiteral("AS_XB0000"), p.BRXB00);
    sp.setParam(QStringLiteral("AS_CSRQ00"), p.BRCSRQ);
    sp.setParam(QStringLiteral("AS_FBMC00"), p.FBMC00);
    sp.setParam(QStringLiteral("AD_GHY000"), NumberOrNull(doctorId()));
    sp.setParam(QStringLiteral("AS_GHYXM0"), Login().CurEmpName);
    sp.setParam(QStringLiteral("AS_JZYSXM"), Login().CurEmpName);
    sp.setParam(QStringLiteral("AD_CZYKS0"), homeDept);
    sp.setParam(QStringLiteral("AD_GHKS00"), NumberOrNull(deptId()));
    sp.setParam(QStringLiteral("AD_JZYS00"), NumberOrNull(doctorId()));
    for (const char* zero : {"AS_YJJXH0", "AS_ZPZH00", "AS_YBID00", "AS_YBKH00", "AS_CZBZ00", "AS_FPXH00"})
        sp.setParam(QString::fromLatin1(zero), QStringLiteral("0"));
    sp.setParam(QStringLiteral("AD_GHF000"), g.FeeTotal.toDb());
    sp.setParam(QStringLiteral("AD_GRZHZF"), 0);
    sp.setParam(QStringLiteral("AD_TCJJZF"), 0);
    sp.setParam(QStringLiteral("AD_ZFJE00"), g.FeeToCollect.toDb());
    for (const char* empty : {"AS_GHRQ00", "AS_BRZY00", "AS_BRMZ00", "AS_BRJTDZ"})
        sp.setParam(QString::fromLatin1(empty), QString());
    for (const char* unset : {"AS_BRDH00", "AS_BRHYZK", "AS_ICKH00", "AS_JZSJ00", "AS_BRZJBH", "AS_TYDWMC"})
        sp.setParam(QString::fromLatin1(unset), QVariant());
    sp.setParam(QStringLiteral("AS_SFYYGH"), QStringLiteral("N"));
    sp.setParam(QStringLiteral("AS_SFSBLF"), QStringLiteral("N"));
    sp.setParam(QStringLiteral("AS_BRZJLX"), QStringLiteral("身份证"));
    sp.setParam(QStringLiteral("AS_GFZH00"), QStringLiteral(" "));
    sp.setParam(QStringLiteral("AS_SFNLYD"), deskYN(g.SFNLYD));
    sp.setParam(QStringLiteral("AS_HZLB00"), g.HZLBMC);
    sp.setParam(QStringLiteral("as_SFZJDK"), deskYN(m_state.CardReadRegistration));
    sp.setParam(QStringLiteral("as_SFZZ00"), g.SFZZ00);
    sp.setParam(QStringLiteral("AS_ZSQGFF"), deskYN(WsParams.YS_DZQBGHSZZFGHF && offered > g.ChargedCashPart));
    sp.setParam(QStringLiteral("as_YGHH00"), g.YGHH00.isEmpty() ? QStringLiteral("0") : g.YGHH00);
    sp.setParam(QStringLiteral("as_SFZRZY"), g.SFZRZY.isEmpty() ? QStringLiteral("N") : g.SFZRZY);
}

DeskRegistration::RegistrationPass DeskRegistration::registrationPass(bool forTemplate, bool seenAtOnce,
                                                                      const Money& held, const Money& offered)
{
    RegistrationPass r;
    const t_Brxx& p = m_visit.CurBrxx;
    TStoredProc& sp = frmDB->SP_SF_BRGHXX;
    const Money before = holdWalletOffer(m_db, held, p.BRID00);
    if (!m_state.FPendingGhid.isNone() || !m_state.FPendingGhh.trimmed().isEmpty())
        DropPreRegistration(m_db, m_state.FPendingGhid, m_state.FPendingGhh);
    setRegistrationParams(forTemplate, offered);
    sp.ExecProc(m_db);
    r.userMsg = sp.ParamByName(QStringLiteral("AS_YHMSG0")).asString();
    r.systemMsg = sp.ParamByName(QStringLiteral("AS_SYSMSG")).asString();
    if (!r.userMsg.trimmed().isEmpty() || !r.systemMsg.trimmed().isEmpty()) {
        r.refused = true;
        return r;
    }
    const QString used = sp.ParamByName(QStringLiteral("AS_GHH000")).asString().trimmed();
    r.ghh = used.isEmpty() ? m_visit.CurGhxx.GHH000.trimmed() : used;
    r.added = markRegistrationBegun(m_db, PadRightStr(r.ghh, QStringLiteral(" "), 12), r.ghh, seenAtOnce);
    // Also before a template is applied: what the registration window wrote under the
    // reserved id follows the visit, which now has the registration's id, and the
    // physiology ticked there is stored; left behind they would be lost to it.
    moveReservedRows(r.added.ghid);
    r.physiologyError = savePhysiology(r.added.ghid);
    r.pay = walletPayment(m_db, held, before, p.BRID00);
    // The doctor decided on the schedule's count he saw (asked only when it was full then);
    // the routine has just counted this registration on the schedule row, which it holds
    // locked: beyond the limit now, another desk took the last slot meanwhile.
    if (!m_beyondLimitAccepted) {
        auto q =
            m_db.exec({QStringLiteral("select g.GHXHS0, g.GHYGHS from SF_YSGHHB g join SF_BRXXB0 r on r.GHHBID=g.GHHBID"
                                      " where r.GHID00=?"),
                       {r.added.ghid.toDb()}});
        r.overLimit = q.next() && q.value(0).toInt() > 0 && q.value(1).toInt() > q.value(0).toInt();
    }
    return r;
}

bool DeskRegistration::askBeyondLimit()
{
    if (!ShowYesNo(QStringLiteral("挂号已满，是否继续挂号"), deskCaption))
        return false;
    m_beyondLimitAccepted = true;
    return true;
}

// A registration refused by its routine or by the physiology: told (after the rollback).
void DeskRegistration::showStop(const RegistrationPass& pass)
{
    // The physiology belongs to the registration's unit: refused, nothing of the
    // registration stays (the caller is told it failed, and it has).
    if (!pass.physiologyError.isEmpty()) {
        ShowDetailMessage(QStringLiteral("生成病生理数据错误"), pass.physiologyError, pass.physiologyError, false);
        return;
    }
    ShowDetailMessage(QStringLiteral("保存出错"), QStringLiteral("挂号保存出错！") + pass.userMsg,
                      u'\'' + pass.userMsg + QStringLiteral("''") + pass.systemMsg + u'\'', WsParams.YS_GHSBTSZK);
}

// The card paid for a registration that could then not be written (its state changed
// while the card was asked): the money goes into the patient's outpatient deposit in a
// unit of its own — booking, ledger row, journal — so nothing the card gave is lost, and
// the doctor is told where it is. Should even that fail, the wallet reports the payment
// for reversal.
void DeskRegistration::keepCardPayment()
{
    if (!wallet || !wallet->PaymentPending())
        return;
    const Money paid = wallet->PendingAmount();
    try {
        UnitOfWork work(m_db);
        if (!wallet->PayFromWallet(paid, m_visit.CurBrxx.BRID00, work))
            return;  // rolled back and reported for reversal
        try {
            work.commit();
        } catch (const DbError& e) {
            wallet->PaymentNotCommitted(e.text());
            return;
        }
        wallet->PaymentCommitted();
    } catch (const DbError& e) {
        wallet->PaymentNotCommitted(e.text());
        return;
    }
    m_money.RefreshBalanceAfterRegistration();
    ShowWarning(WalletPaymentKeptText(paid));
}

QString DeskRegistration::WalletPaymentKeptText(const Money& paid)
{
    return QStringLiteral("挂号未保存，电子钱包已扣款") + paid.toString(2) +
           QStringLiteral("元，该款已存入病人的门诊预交金。");
}

bool DeskRegistration::writeRegistration(bool forTemplate, bool seenAtOnce)
{
    t_Ghxx& g = m_visit.CurGhxx;
    const t_Brxx& p = m_visit.CurBrxx;
    auto showSaveError = [](const QString& userMsg, const QString& systemMsg, const DbError& e) {
        ShowDetailMessage(QStringLiteral("保存出错"), QStringLiteral("挂号保存出错!"),
                          u'\'' + userMsg + QStringLiteral("''") + (systemMsg.isEmpty() ? e.text() : systemMsg) + u'\'',
                          false);
    };
    const Money offered = walletOffer();

    // The card's holder enters the PIN at the terminal while the card is asked, which
    // may take him long: no row of the registration may be locked meanwhile (the
    // doctor's schedule, the patient's account, the department's queue numbering). So
    // the registration is first tried and rolled back — its routine's refusal, the
    // physiology's and the deposit booking's come before the card gives anything, and
    // the trial says what the wallet pays — then the card is asked with no unit open,
    // then the registration is written again under its locks, where the routine checks
    // afresh what may have changed meanwhile (the schedule stopped, the number taken,
    // the account frozen or spent). A pass that finds the schedule beyond its limit, which
    // the doctor did not agree to, is rolled back, "挂号已满，是否继续挂号" asked, and run again.
    Money paid;
    if (offered > Money()) {
        RegistrationPass trial;
        QString stamp;
        Money amount;
        for (;;) {
            try {
                UnitOfWork work(m_db);
                trial = registrationPass(forTemplate, seenAtOnce, offered, offered);
                if (!trial.stops() && trial.pay > Money() &&
                    !wallet->BookWalletPayment(trial.pay, p.BRID00, work, stamp, amount))
                    return false;  // rolled back and told by the wallet
                work.rollback();
            } catch (const DbError& e) {
                // The unit has rolled everything back when it left its scope.
                showSaveError(trial.userMsg, trial.systemMsg, e);
                return false;
            }
            if (!trial.overLimit || trial.refused || !trial.physiologyError.isEmpty())
                break;
            if (!askBeyondLimit())
                return false;
        }
        if (trial.stops()) {
            showStop(trial);
            return false;
        }
        if (trial.pay > Money()) {
            if (!wallet->TakeFromCard(stamp, amount))
                return false;  // told by the wallet; nothing was written
            paid = amount;
        }
    }

    RegistrationPass pass;
    bool written = false;
    for (;;) {
        try {
            UnitOfWork work(m_db);
            pass = registrationPass(forTemplate, seenAtOnce, paid, offered);
            if (pass.stops()) {
                work.rollback();
            } else {
                // Last of all: once the card's money is booked nothing may undo the
                // registration but a failed commit, and that is reported for reversal.
                if (paid > Money() && !wallet->PayFromWallet(paid, p.BRID00, work))
                    return false;  // rolled back and reported by the wallet
                try {
                    work.commit();
                } catch (const DbError& e) {
                    if (!(paid > Money()))
                        throw;
                    wallet->PaymentNotCommitted(e.text());
                    return false;
                }
                if (paid > Money())
                    wallet->PaymentCommitted();
                g.GHH000 = pass.ghh;
                written = true;
            }
        } catch (const DbError& e) {
            // The unit has rolled everything back when it left its scope.
            showSaveError(pass.userMsg, pass.systemMsg, e);
            keepCardPayment();
            return false;
        }
        // Beyond the limit and refused by nothing else: asked with the unit rolled back, and
        // written again when the doctor goes on.
        if (written || !pass.overLimit || pass.refused || !pass.physiologyError.isEmpty())
            break;
        if (!askBeyondLimit()) {
            keepCardPayment();
            return false;
        }
    }
    if (!written) {
        showStop(pass);
        keepCardPayment();
        return false;
    }
    const NewRegistration& added = pass.added;
    m_beyondLimitAccepted = false;
    g.GHID00 = added.ghid;
    m_state.FPendingGhid = DbId::none();
    m_state.FPendingGhh.clear();
    m_state.CardReadRegistration = false;
    if (forTemplate) {
        g.RegistrationValid = true;
        g.FeeCollected = true;
        return true;
    }
    g.LBBH00 = added.lbbh;
    g.ZDFF00 = added.diagnosisMethods;
    g.ZLFA00 = added.treatmentPlan;
    m_state.ReservedGhid = DbId::none();
    OfferCardioRegistration(cardio, m_db, added.ghid, m_owner);
    return true;
}
