#include "encounter/EncounterWindowStore.h"
#include "common/VisitRecords.h"
#include "db/DbSession.h"
#include "db/SqlRoutines.h"

#include <QVariant>

QStringList EncounterWindowStore::ReadDiagnosisRemarkCodes()
{
    QStringList codes;
    auto remarks = m_db.exec(QStringLiteral("select ZDMSH0 from BM_ZDMS00 order by ZDMSH0"));
    while (remarks.next())
        codes << remarks.value(0).toString();
    return codes;
}

EncounterWindowStore::TDoctorClass EncounterWindowStore::ReadDoctorClass(int empNo)
{
    TDoctorClass c;
    auto cls = m_db.exec({QStringLiteral("select a.YSLB00, coalesce(b.YSLBMC,'未设置') YSLBMC, coalesce(b.SCJKDJ,'A') SCJKDJ"
                                        " from BM_YGBM00 a left join BM_YSLB00 b on a.YSLB00=b.YSLB00 where a.YGBH00=?"),
                         {empNo}});
    if (cls.next()) {
        c.code = cls.value(0).toString();
        c.name = cls.value(1).toString();
        c.grade = cls.value(2).toString();
    }
    return c;
}

std::optional<EncounterWindowStore::TDecoction> EncounterWindowStore::ReadDefaultDecoction()
{
    auto decoction = m_db.exec(QStringLiteral("select YFID00, ZJYFMC from VW_BM_YPZJYF where ZJYFMC like '煎%' limit 1"));
    if (!decoction.next())
        return std::nullopt;
    return TDecoction{decoction.value(0).toString(), decoction.value(1).toString()};
}

TPrescriberLevels EncounterWindowStore::ReadPrescriberLevels(const QString& doctorId)
{
    TPrescriberLevels lv;
    auto levels = m_db.exec({QStringLiteral("select CFJB00, GZDJ00, MZDJ00, DPDJ00, SJDJ00, KSSJB0 from BM_YGBM00 where YGBH00=?"),
                            {NumberOrNull(doctorId)}});
    if (levels.next()) {
        lv.CFJB00 = QString::number(levels.value(0).toInt());
        lv.GZDJ00 = levels.value(1).toString();
        lv.MZDJ00 = levels.value(2).toString();
        lv.DPDJ00 = levels.value(3).toString();
        lv.SJDJ00 = levels.value(4).toString();
        lv.KSSJB0 = levels.value(5).toString();
    }
    return lv;
}

bool EncounterWindowStore::MayPrescribeNarcotics(const TPrescriberLevels& lv)
{
    const QVariant cfjb = lv.CFJB00.isEmpty() ? QVariant() : QVariant(lv.CFJB00.toInt());
    auto narcotic = m_db.exec({QStringLiteral("select count(1) from VW_YS_DMYPSR where CFJB00<=? and GZDJ00<=? and MZDJ00<=?"
                                             " and DPDJ00<=? and KSSDJ0<=? and ((SJDJ00>=? and ?>'0') or SJDJ00='0')"),
                              {cfjb, lv.GZDJ00, lv.MZDJ00, lv.DPDJ00, lv.KSSJB0, lv.SJDJ00, lv.SJDJ00}});
    return narcotic.next() && narcotic.value(0).toInt() > 0;
}

QString EncounterWindowStore::ReadHomeDepartment(const QString& doctorId)
{
    auto home = m_db.exec({QStringLiteral("select BMBH00 from BM_YGBM00 where YGBH00=?"), {NumberOrNull(doctorId)}});
    return home.next() ? home.value(0).toString() : QString();
}

QString EncounterWindowStore::ReadDepartmentInterfaceNo(const QString& deptId)
{
    auto dept = m_db.exec({QStringLiteral("select JKBH01 from BM_BMBM00 where BMBH00=?"), {NumberOrNull(deptId)}});
    return dept.next() ? dept.value(0).toString() : QString();
}

std::optional<EncounterWindowStore::TAgeAndSex> EncounterWindowStore::ReadPatientAgeAndSex(DbId BRID00)
{
    auto q = m_db.exec({QStringLiteral("select BRNL00,BRXB00 from VW_YS_BRXXB0 where BRID00=?"), {BRID00.toDb()}});
    if (!q.next())
        return std::nullopt;
    return TAgeAndSex{q.value(0).toString().trimmed(), q.value(1).toString().trimmed()};
}

std::optional<QString> EncounterWindowStore::HealthCardId(const t_Brxx& patient, const QString& prefixSetting)
{
    QString prefix = prefixSetting;
    if (prefix == QStringLiteral("N"))
        prefix.clear();
    QString length;
    const int semi = prefix.indexOf(u';');
    if (semi >= 0)
        length = prefix.mid(semi + 1);
    if (patient.FBBH00 != QStringLiteral("3")) {
        if (length.isEmpty())
            length = QStringLiteral("4");
        return patient.ICKH00.mid(length.toInt());
    }
    auto q = m_db.exec({QStringLiteral("select ybkh00 from bm_brxxb0 where brid00=?"), {patient.BRID00.toDb()}});
    if (!q.next())
        return std::nullopt;
    const QString insured = q.value(0).toString().trimmed();
    if (insured == QStringLiteral("0"))
        return std::nullopt;
    return insured;
}
