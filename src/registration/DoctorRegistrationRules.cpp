#include "registration/DoctorRegistrationRules.h"
#include "registration/ColumnText.h"

#include "common/SharedRoutines.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "db/SqlRoutines.h"
#include "db/StoredProc.h"
#include "db/UnitOfWork.h"

#include <utility>

namespace {
using registration::text;
}  // namespace

HeldQuestion QuestionForHeld(const HeldRegistrations& held, const QString& mode, const QString& patientName)
{
    HeldQuestion q;
    if (!held.any)
        return q;
    const QString who = QStringLiteral("病人 ") + patientName.trimmed();
    if (mode == QLatin1String("M")) {
        if (held.paid == 0) {
            q.ask = true;
            q.line1 = who + QStringLiteral(" 已挂免费号:");
            q.line2 = held.deptName;
        }
    } else if (mode == QLatin1String("Y")) {
        q.ask = true;
        q.line1 = who + QStringLiteral(" 已有挂号:");
        q.line2 = held.list;
    } else if (mode != QLatin1String("N")) {
        q.stop = true;
    }
    return q;
}

DoctorRegistrationRules::DoctorRegistrationRules(DbSession& db, TStoredProc& registration, DeskDoctor doctor)
    : m_db(db), m_registration(registration), m_doctor(std::move(doctor))
{
}

QString DoctorRegistrationRules::SystemParameter(const char* name, const char* fallback)
{
    const QVariant v =
        m_db.scalar({QStringLiteral("select VALUE0 from XT_XTCS00 where NAME00=?"), {QString::fromLatin1(name)}});
    return v.isNull() ? QString::fromLatin1(fallback) : v.toString().trimmed();
}

std::vector<std::pair<QString, QString>> DoctorRegistrationRules::CategoryChoices()
{
    const QStringList allowed =
        m_db.scalar({QStringLiteral("select sf_ys_ghxz00(?,?,0)"), {m_doctor.dept, m_doctor.doctor}})
            .toString()
            .split(u',', Qt::SkipEmptyParts);
    auto rows = m_db.exec({QStringLiteral("select LBBH00,LBMC00 from VW_BM_GHLBB0 "
                                          "where LBBH00 = any(cast(? as numeric[])) order by LBBH00"),
                           {SqlArrayValue(allowed)}});
    std::vector<std::pair<QString, QString>> out;
    while (rows.next())
        out.emplace_back(text(rows.value(1)), text(rows.value(0)));
    return out;
}

std::optional<DoctorRegistrationRules::RunningSession>
DoctorRegistrationRules::FindRunningSession(const std::optional<QString>& category)
{
    for (const char* kind : {"0", "1"}) {
        const bool doctor = kind[0] == '0';
        QString sql = QStringLiteral("select GHHBID,GHLBBH from sf_ysghhb where GHKSBH=? and PBLX00=? ");
        QVariantList values{m_doctor.dept, QString::fromLatin1(kind)};
        if (doctor) {
            sql += QStringLiteral(" and GHYSBH=? ");
            values << m_doctor.doctor;
        }
        if (category) {
            sql += QStringLiteral(" and GHLBBH=? ");
            values << NumberOrNull(*category);
        }
        sql += QStringLiteral(" and GHMZSJ=to_char(localtimestamp,'YYYYMMDD')::bpchar "
                              "and GHJSSJ>=to_char(localtimestamp,'HH24:MI:SS')::bpchar order by GHJSSJ");
        auto q = m_db.exec({sql, values});
        if (q.next())
            return RunningSession{q.value(0).toLongLong(), text(q.value(1))};
    }
    return std::nullopt;
}

std::optional<CardPatient> DoctorRegistrationRules::ReadCardPatient(qint64 patient)
{
    auto p = m_db.exec({QStringLiteral("select * from vw_ys_brxxb0 where BRID00=?"), {patient}});
    if (!p.next())
        return std::nullopt;
    CardPatient c;
    c.inpatient = text(p.value(QStringLiteral("ZYZT00"))) == QLatin1String("1");
    c.elderly =
        p.indexOf(QStringLiteral("SFYD00")) >= 0 && text(p.value(QStringLiteral("SFYD00"))) == QLatin1String("1");
    c.ownFeeClass = text(p.value(QStringLiteral("FBBH00"))) == QLatin1String("1");
    c.name = text(p.value(QStringLiteral("BRXM00")));
    c.sex = text(p.value(QStringLiteral("BRXB00")));
    c.birth = text(p.value(QStringLiteral("BRCSRQ")));
    c.feeClass = text(p.value(QStringLiteral("FBMC00")));
    c.balance = text(p.value(QStringLiteral("ZYE000")));
    c.available = text(p.value(QStringLiteral("KYJE00")));
    c.recordNo = text(p.value(QStringLiteral("BRBLH0")));
    return c;
}

bool DoctorRegistrationRules::HasPreRegistration(qint64 patient, qint64 session, bool ownHospital)
{
    QString pre = QStringLiteral("select a.GHH000 from VW_YS_YXGH00_YS a,SF_BRXXB0 b where a.BRID00=? and a.GHKS00=? "
                                 "and ((a.JZYS00=?) or (a.JZYS00=0)) and a.GHID00=b.GHID00 "
                                 "and (b.GHHBID=? or ?=0)");
    QVariantList values{patient, m_doctor.dept, m_doctor.doctor, session, session};
    if (ownHospital) {
        pre += QStringLiteral(" and exists (select 1 from bm_bmbm00 where yyid00=a.ghyyid and bmbh00=?)");
        values << m_doctor.dept;
    }
    return !m_db.exec({pre + QStringLiteral(" order by a.ghh000 desc"), values}).isEmpty();
}

HeldRegistrations DoctorRegistrationRules::ReadHeldRegistrations(qint64 patient, bool ownHospital)
{
    const QString shared = WsParams.YS_BRJZSYXSYGXGHDKS;
    QString existing = QStringLiteral("select * from VW_YS_YXGH00_YS a where (BRID00=?) and ghlb00<>-99999 "
                                      "and ((?='N') or ((a.JZYS00=?) or (a.JZYS00=0)) or "
                                      "(a.GHKS00=? and strpos(';'||?||';',';'||a.GHKS00::text||';')>0))");
    QVariantList ev{patient, shared, m_doctor.doctor, m_doctor.dept, shared};
    if (WsParams.YS_BRXXB0_QYJZHZ) {
        existing += QStringLiteral(" and GHKS00=? and ((JZYS00=?) or (JZYS00=0))");
        ev << m_doctor.dept << m_doctor.doctor;
    }
    if (ownHospital) {
        existing += QStringLiteral(" and exists (select 1 from bm_bmbm00 where yyid00=a.ghyyid and bmbh00=?)");
        ev << m_doctor.dept;
    }
    HeldRegistrations held;
    auto rows = m_db.exec({existing + QStringLiteral(" order by ghh000 desc"), ev});
    if (rows.isEmpty())
        return held;
    held.any = true;
    while (rows.next()) {
        if (held.deptName.isEmpty() || text(rows.value(QStringLiteral("GHKS00"))) == QString::number(m_doctor.dept))
            held.deptName = text(rows.value(QStringLiteral("GHKSMC")));
        if (rows.money(QStringLiteral("GHJE00")) > Money())
            ++held.paid;
    }
    if (rows.size() == 1) {
        rows.first();
        held.list = text(rows.value(QStringLiteral("GHRQ00"))) + text(rows.value(QStringLiteral("GHKSMC")));
    } else {
        QStringList pairs;
        auto d = m_db.exec(
            {QStringLiteral("select distinct GHRQ00,GHKSMC from (") + existing + QStringLiteral(") t order by GHRQ00"),
             ev});
        while (d.next())
            pairs << text(d.value(0)) + text(d.value(1));
        held.list = pairs.join(QStringLiteral("、"));
    }
    return held;
}

void DoctorRegistrationRules::CheckRegistrationLimit(qint64 patient)
{
    m_db.scalar({QStringLiteral("select sf_ys_ghxz00(?,?,?)"), {m_doctor.dept, m_doctor.doctor, patient}});
}

std::vector<QStringList> ValidRegistrationRows(DbSession& db, qint64 patient)
{
    auto q = db.exec(
        {QStringLiteral("select G.GHH000,L.LBMC00,G.GHRQ00||' '||SUBSTR(G.GHSJ00,1,5) GHRQSJ,G.GHYXM0,G.JZRQ00 "
                        "from VW_YS_YXGH00 g,BM_GHLBB0 L where BRID00=? AND G.GHLB00=L.LBBH00 order by G.GHH000"),
         {patient}});
    std::vector<QStringList> out;
    while (q.next()) {
        QStringList row;
        for (int c = 0; c < 5; ++c)
            row << text(q.value(c));
        out.push_back(row);
    }
    return out;
}

DoctorRegistrationOutcome DoctorRegistrationRules::Register(const DoctorRegistrationInput& in)
{
    DbSession& db = m_db;
    TStoredProc& sp = m_registration;
    DoctorRegistrationOutcome out;
    try {
        UnitOfWork work(db);
        sp.setParam(QStringLiteral("AS_BRBLH0"), in.recordNo);
        sp.setParam(QStringLiteral("AS_YBGHH0"), QStringLiteral("0"));
        sp.setParam(QStringLiteral("AS_GHLBMC"), in.category);
        sp.setParam(QStringLiteral("AD_BRID00"), in.patient);
        sp.setParam(QStringLiteral("AS_SFCZ00"), QStringLiteral("0"));
        sp.setParam(QStringLiteral("AS_XM0000"), in.name);
        sp.setParam(QStringLiteral("AS_XB0000"), in.sex);
        sp.setParam(QStringLiteral("AS_CSRQ00"), in.birth);
        sp.setParam(QStringLiteral("AS_FBMC00"), in.feeClass);
        sp.setParam(QStringLiteral("AS_GFZH00"), QStringLiteral(" "));
        sp.setParam(QStringLiteral("AS_BRDH00"), QVariant());
        sp.setParam(QStringLiteral("AS_BRHYZK"), QVariant());
        sp.setParam(QStringLiteral("AD_GHY000"), m_doctor.doctor);
        sp.setParam(QStringLiteral("AS_GHYXM0"), m_doctor.name);
        sp.setParam(QStringLiteral("AD_CZYKS0"), m_doctor.dept);
        sp.setParam(QStringLiteral("AD_GHKS00"), m_doctor.dept);
        sp.setParam(QStringLiteral("AD_JZYS00"), m_doctor.doctor);
        sp.setParam(QStringLiteral("AS_JZYSXM"), m_doctor.name);
        sp.setParam(QStringLiteral("AD_GHHBID"), in.session);
        sp.setParam(QStringLiteral("AS_YJJXH0"), QStringLiteral("0"));
        sp.setParam(QStringLiteral("AS_FPXH00"), QStringLiteral("0"));
        sp.setParam(QStringLiteral("AD_GHF000"), in.fee.toDb());
        sp.setParam(QStringLiteral("AD_GRZHZF"), 0);
        sp.setParam(QStringLiteral("AD_TCJJZF"), 0);
        sp.setParam(QStringLiteral("AD_ZFJE00"), in.cash.toDb());
        sp.setParam(QStringLiteral("AS_ZPZH00"), QStringLiteral("0"));
        sp.setParam(QStringLiteral("AS_YBID00"), QStringLiteral("0"));
        sp.setParam(QStringLiteral("AS_YBKH00"), QStringLiteral("0"));
        sp.setParam(QStringLiteral("AS_GHRQ00"), QString());
        sp.setParam(QStringLiteral("AS_SFYYGH"), QStringLiteral("N"));
        sp.setParam(QStringLiteral("AS_CZBZ00"), QStringLiteral("0"));
        sp.setParam(QStringLiteral("AS_SFSBLF"), QStringLiteral("N"));
        sp.setParam(QStringLiteral("AS_BRZY00"), QString());
        sp.setParam(QStringLiteral("AS_BRMZ00"), QString());
        sp.setParam(QStringLiteral("AS_BRZJLX"), QStringLiteral("身份证"));
        sp.setParam(QStringLiteral("AS_BRZJBH"), QVariant());
        sp.setParam(QStringLiteral("AS_TYDWMC"), QVariant());
        sp.setParam(QStringLiteral("AS_SFNLYD"), in.elderly ? QStringLiteral("Y") : QStringLiteral("N"));
        sp.setParam(QStringLiteral("AS_HZLB00"), in.priority.trimmed());
        sp.setParam(QStringLiteral("AS_ICKH00"), QVariant());
        sp.setParam(QStringLiteral("AS_BRJTDZ"), QString());
        sp.setParam(QStringLiteral("AS_GHH000"), QString());
        sp.setParam(QStringLiteral("AS_JZSJ00"), QVariant());
        sp.setParam(QStringLiteral("AS_ZSQGFF"), QStringLiteral("N"));
        sp.setParam(QStringLiteral("as_SFZJDK"), QStringLiteral("N"));
        sp.setParam(QStringLiteral("as_SFZZ00"), QString());
        sp.ExecProc(db);
        out.userMessage = sp.ParamByName(QStringLiteral("AS_YHMSG0")).asString();
        const QString systemMessage = sp.ParamByName(QStringLiteral("AS_SYSMSG")).asString();
        if (!out.userMessage.isEmpty() || !systemMessage.isEmpty())
            return out;  // the unit rolls back
        out.number = sp.ParamByName(QStringLiteral("AS_GHH000")).asString().trimmed();
        // The new visit counts as seen: its queue entry is closed with it.
        db.exec({QStringLiteral("update SF_HZBR00 set HZZT00='3',YZRQ00=to_char(localtimestamp,'YYYYMMDD'),"
                                "YZSJ00=to_char(localtimestamp,'HH24:MI:SS') where GHH000=?"),
                 {out.number}});
        work.commit();
        out.done = true;
    } catch (const DbError&) {
        out.done = false;
        out.number.clear();
        out.userMessage.clear();
    }
    return out;
}

std::optional<std::pair<QString, QString>> DoctorRegistrationRules::ReadBalances(qint64 patient)
{
    auto p = m_db.exec({QStringLiteral("select ZYE000,KYJE00 from vw_ys_brxxb0 where BRID00=?"), {patient}});
    if (!p.next())
        return std::nullopt;
    return std::make_pair(text(p.value(0)), text(p.value(1)));
}

void DoctorRegistrationRules::CallNextPatient()
{
    DbSession& db = m_db;
    try {
        QString sql;
        const QVariantList values{m_doctor.dept, m_doctor.doctor};
        // Patients of 80 years or more first, the oldest first, when so configured.
        const QString age = QStringLiteral("(case when b.BRCSRQ ~ '^[0-9]{8}$' then extract(year from "
                                           "age(current_date,to_date(b.BRCSRQ,'YYYYMMDD'))) else 0 end)");
        if (SystemParameter("HS_NLBSYXCL", "N") == QLatin1String("Y"))
            sql =
                QStringLiteral("select h.ID0000 from vw_ys_hzbr00 h left join BM_BRXXB0 b on b.BRID00=h.BRID00 "
                               "where h.jzks00=? and h.jzys00=? and h.dlxh00>0 and h.HZZT00='0' order by case when ") +
                age + QStringLiteral(">=80 then 0 else 1 end,case when ") + age +
                QStringLiteral(">=80 then b.BRCSRQ end,h.dlxh00");
        else
            sql = QStringLiteral("select ID0000 from vw_ys_hzbr00 where jzks00=? and jzys00=? and dlxh00>0 "
                                 "and HZZT00='0' order by dlxh00");
        auto q = db.exec({sql, values});
        if (!q.next())
            return;
        UnitOfWork work(db);
        db.exec({QStringLiteral("select SP_YS_CZJZCL(?,?,?,?,?,?,?)"),
                 {q.value(0), m_doctor.doctor, m_doctor.dept, 4, m_doctor.doctor, QStringLiteral("N"), 0}});
        work.commit();
    } catch (const DbError&) {
        RollbackQuietly(db);
        throw;
    }
}
