/*
 * Reads what the encounter window needs to know of its doctor and patient. The shared reads are
 * split in two: a Query function hands a bound statement to the session, and an Of function turns
 * the rows into a value. The public single reads chain the two halves, while ReadDoctorSettings
 * queues six statements first and interprets the answers afterwards, so both routes keep the same
 * SQL and the same meaning of an absent row. The narcotics check, the age and sex and the card
 * number run their statement directly.
 */
#include "encounter/EncounterWindowStore.h"
#include "common/PatientCover.h"
#include "common/VisitRecords.h"
#include "db/DbSession.h"
#include "db/SqlRoutines.h"

#include <QVariant>

namespace {
// Each read as a statement queued or run, and what its rows mean.
DbResult QueryRemarkCodes(DbSession& db)
{
    return db.exec(QStringLiteral("select ZDMSH0 from BM_ZDMS00 order by ZDMSH0"));
}
QStringList RemarkCodesOf(DbResult remarks)
{
    QStringList codes;
    while (remarks.next())
        codes << remarks.value(0).toString();
    return codes;
}

// The left join keeps the doctor's row when his class has no row of its own, and coalesce then
// supplies the name and grade: a doctor of class 7 without a BM_YSLB00 row gives "7", "未设置", "A".
DbResult QueryDoctorClass(DbSession& db, int empNo)
{
    return db.exec({QStringLiteral("select a.YSLB00, coalesce(b.YSLBMC,'未设置') YSLBMC, coalesce(b.SCJKDJ,'A') SCJKDJ"
                                   " from BM_YGBM00 a left join BM_YSLB00 b on a.YSLB00=b.YSLB00 where a.YGBH00=?"),
                    {empNo}});
}
// Without a row the struct's own defaults stay, the same name and grade the statement falls back
// to, but with an empty code. A change of either default has to be made in both places.
EncounterWindowStore::DoctorClass DoctorClassOf(DbResult cls)
{
    EncounterWindowStore::DoctorClass c;
    if (cls.next()) {
        c.code = cls.value(0).toString();
        c.name = cls.value(1).toString();
        c.grade = cls.value(2).toString();
    }
    return c;
}

DbResult QueryDefaultDecoction(DbSession& db)
{
    return db.exec(QStringLiteral("select YFID00, ZJYFMC from VW_BM_YPZJYF where ZJYFMC like '煎%' limit 1"));
}
std::optional<EncounterWindowStore::Decoction> DecoctionOf(DbResult decoction)
{
    if (!decoction.next())
        return std::nullopt;
    return EncounterWindowStore::Decoction{decoction.value(0).toString(), decoction.value(1).toString()};
}

DbResult QueryPrescriberLevels(DbSession& db, const QString& doctorId)
{
    return db.exec(
        {QStringLiteral("select CFJB00, GZDJ00, MZDJ00, DPDJ00, SJDJ00, KSSJB0 from BM_YGBM00 where YGBH00=?"),
         {NumberOrNull(doctorId)}});
}
// CFJB00 passes through toInt, so a null level of an existing doctor becomes "0", while a doctor
// without a row keeps it empty. MayPrescribeNarcotics relies on that difference.
PrescriberLevels PrescriberLevelsOf(DbResult levels)
{
    PrescriberLevels lv;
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

DbResult QueryHomeDepartment(DbSession& db, const QString& doctorId)
{
    return db.exec({QStringLiteral("select BMBH00 from BM_YGBM00 where YGBH00=?"), {NumberOrNull(doctorId)}});
}
DbResult QueryDepartmentInterfaceNo(DbSession& db, const QString& deptId)
{
    return db.exec({QStringLiteral("select JKBH01 from BM_BMBM00 where BMBH00=?"), {NumberOrNull(deptId)}});
}
// No row and a null column both end as empty text; callers cannot tell them apart.
QString FirstTextOf(DbResult q)
{
    return q.next() ? q.value(0).toString() : QString();
}
}  // namespace

QStringList EncounterWindowStore::ReadDiagnosisRemarkCodes()
{
    return RemarkCodesOf(QueryRemarkCodes(m_db));
}

EncounterWindowStore::DoctorClass EncounterWindowStore::ReadDoctorClass(int empNo)
{
    return DoctorClassOf(QueryDoctorClass(m_db, empNo));
}

std::optional<EncounterWindowStore::Decoction> EncounterWindowStore::ReadDefaultDecoction()
{
    return DecoctionOf(QueryDefaultDecoction(m_db));
}

PrescriberLevels EncounterWindowStore::ReadPrescriberLevels(const QString& doctorId)
{
    return PrescriberLevelsOf(QueryPrescriberLevels(m_db, doctorId));
}

EncounterWindowStore::DoctorSettings EncounterWindowStore::ReadDoctorSettings(int empNo, const QString& doctorId,
                                                                              const QString& deptId)
{
    // None of these reads needs another's answer: they go to the server in one round trip,
    // sent when the first answer is looked at.
    DbResult cls, decoction, levels, home, dept, remarks;
    {
        // Only queue inside this block. Looking at an answer here would send the batch before it
        // is complete and cost a further round trip.
        DbSession::Pipeline together(m_db);
        cls = QueryDoctorClass(m_db, empNo);
        decoction = QueryDefaultDecoction(m_db);
        levels = QueryPrescriberLevels(m_db, doctorId);
        home = QueryHomeDepartment(m_db, doctorId);
        dept = QueryDepartmentInterfaceNo(m_db, deptId);
        remarks = QueryRemarkCodes(m_db);
    }
    DoctorSettings s;
    s.doctorClass = DoctorClassOf(cls);
    s.decoction = DecoctionOf(decoction);
    s.levels = PrescriberLevelsOf(levels);
    s.homeDepartment = FirstTextOf(home);
    s.departmentInterfaceNo = FirstTextOf(dept);
    s.remarkCodes = RemarkCodesOf(remarks);
    return s;
}

bool EncounterWindowStore::MayPrescribeNarcotics(const PrescriberLevels& lv)
{
    // An empty level is bound as null, and a comparison with null is not true in SQL, so a doctor
    // without a row matches no drug and gets false.
    const QVariant cfjb = lv.CFJB00.isEmpty() ? QVariant() : QVariant(lv.CFJB00.toInt());
    // SJDJ00 runs against the other levels: the drug's value must be at least the doctor's, which
    // is bound twice for it. Doctor "2" reaches drugs of "2" and "3" but not "1"; doctor "0"
    // reaches only drugs marked '0', which pass this condition for everybody.
    auto narcotic =
        m_db.exec({QStringLiteral("select count(1) from VW_YS_DMYPSR where CFJB00<=? and GZDJ00<=? and MZDJ00<=?"
                                  " and DPDJ00<=? and KSSDJ0<=? and ((SJDJ00>=? and ?>'0') or SJDJ00='0')"),
                   {cfjb, lv.GZDJ00, lv.MZDJ00, lv.DPDJ00, lv.KSSJB0, lv.SJDJ00, lv.SJDJ00}});
    return narcotic.next() && narcotic.value(0).toInt() > 0;
}

QString EncounterWindowStore::ReadHomeDepartment(const QString& doctorId)
{
    return FirstTextOf(QueryHomeDepartment(m_db, doctorId));
}

QString EncounterWindowStore::ReadDepartmentInterfaceNo(const QString& deptId)
{
    return FirstTextOf(QueryDepartmentInterfaceNo(m_db, deptId));
}

std::optional<EncounterWindowStore::AgeAndSex> EncounterWindowStore::ReadPatientAgeAndSex(DbId BRID00)
{
    auto q = m_db.exec({QStringLiteral("select BRNL00,BRXB00 from VW_YS_BRXXB0 where BRID00=?"), {BRID00.toDb()}});
    if (!q.next())
        return std::nullopt;
    return AgeAndSex{q.value(0).toString().trimmed(), q.value(1).toString().trimmed()};
}

// "N" counts as no setting. With "ab;6" the first six characters of the chip card number are
// dropped, without ";" the first four; a length that is no number drops none. A card number
// shorter than the length gives empty text, which is still a value and not "none".
std::optional<QString> EncounterWindowStore::HealthCardId(const t_Brxx& patient, const QString& prefixSetting)
{
    QString prefix = prefixSetting;
    if (prefix == QStringLiteral("N"))
        prefix.clear();
    QString length;
    const int semi = prefix.indexOf(u';');
    if (semi >= 0)
        length = prefix.mid(semi + 1);
    if (!PatientCover::Of(patient).IsInsured()) {
        if (length.isEmpty())
            length = QStringLiteral("4");
        return patient.ICKH00.mid(length.toInt());
    }
    auto q = m_db.exec({QStringLiteral("select ybkh00 from bm_brxxb0 where brid00=?"), {patient.BRID00.toDb()}});
    if (!q.next())
        return std::nullopt;
    // Only an absent row or "0" gives none; an empty insurance number is returned as empty text.
    const QString insured = q.value(0).toString().trimmed();
    if (insured == QStringLiteral("0"))
        return std::nullopt;
    return insured;
}
