#include "history/VisitRecordRules.h"

#include "core/DbSession.h"
#include "core/SqlRoutines.h"
#include "core/UnitOfWork.h"
#include "common/SharedRoutines.h"

namespace {

// A stored value as the record tab shows it: numbers as their value in text form (a
// number without a fraction as a whole number), a null as empty, texts as stored.
QString recordValueText(const DbResult& q, const char* column)
{
    const QVariant v = q.value(QLatin1String(column));
    if (v.isNull() || !v.isValid())
        return {};
    return v.toString();
}

QByteArray recordBlob(const DbResult& q, const char* column)
{
    const QVariant v = q.value(QLatin1String(column));
    if (v.isNull() || !v.isValid())
        return {};
    return v.toByteArray();
}

}  // namespace

std::optional<TCaseRecord> ReadCaseRecord(DbSession& db, const QVariant& visitId)
{
    DbResult q = db.exec(QStringLiteral("select * from YS_BRBQB0 where GHID00=?"), {visitId});
    if (!q.next())
        return std::nullopt;
    TCaseRecord r;
    r.SFCZ00 = recordValueText(q, "SFCZ00");
    r.JZRQSJ = recordValueText(q, "JZRQSJ").trimmed();
    r.JZYSXM = recordValueText(q, "JZYSXM");
    r.ZS0000 = recordValueText(q, "ZS0000");
    r.BS0000 = recordBlob(q, "BS0000");
    r.TGJC00 = recordBlob(q, "TGJC00");
    r.SYSJC0 = recordBlob(q, "SYSJC0");
    r.ZDCLNR = recordBlob(q, "ZDCLNR");
    r.TW0000 = recordValueText(q, "TW0000");
    r.XTCS00 = recordValueText(q, "XTCS00");
    r.HXCS00 = recordValueText(q, "HXCS00");
    r.SSY000 = recordValueText(q, "SSY000");
    r.SZY000 = recordValueText(q, "SZY000");
    r.SZ0000 = recordValueText(q, "SZ0000");
    r.ST0000 = recordValueText(q, "ST0000");
    r.MX0000 = recordValueText(q, "MX0000");
    return r;
}

THistoryStatement DiagnosisStatement(bool western, const QVariant& visitId)
{
    return {QStringLiteral("select ZDXXID, GHID00, GHH000, ZZDBZ0, ICD900, ZDMSMC, JZYS00, JZYSXM, JZKS00, ZDMC00, "
                           "SFYZ00, SFXYZD from YS_BRZDXX where SFXYZD = ? and GHID00 = ?"),
            {western ? QStringLiteral("1") : QStringLiteral("0"), visitId}};
}

std::optional<QByteArray> ReadStoredRecordText(DbSession& db, HistoryMember member, const QString& regNo,
                                               const QVariant& visitId)
{
    DbResult q;
    if (member == HistoryMember::Patient) {
        q = db.exec(QStringLiteral("select brid00,czrq00,czsj00,blnr00,czys00,ghh000 from YS_BRBL00 where ghid00=?"),
                    {visitId});
    } else {
        const QString number = member == HistoryMember::Dept ? PadKey(regNo, 12) : regNo;
        q = db.exec(QStringLiteral("select brid00,czrq00,czsj00,blnr00,czys00,ghh000 from YS_BRBL00 where ghh000=?"),
                    {number});
    }
    if (!q.next())
        return std::nullopt;
    const QVariant v = q.value(QStringLiteral("blnr00"));
    return v.isNull() ? QByteArray() : v.toByteArray();
}

std::optional<TRegistrationHeader> ReadRegistrationHeader(DbSession& db, const QVariant& visitId)
{
    DbResult q = db.exec(QStringLiteral("select jzrq00||substr(jzsj00,1,2) jzrqsj,jzysxm from sf_brxxb0 where ghid00=?"),
                         {visitId});
    if (!q.next())
        return std::nullopt;
    return TRegistrationHeader{q.value(0).toString().trimmed(), q.value(1).toString()};
}

QString DiagnosisCategoryText(bool western, const QString& code, bool followUpSpelling)
{
    const QString c = code.trimmed();
    if (western) {
        if (c == QStringLiteral("3"))
            return QStringLiteral("主要");
        if (c == QStringLiteral("4"))
            return QStringLiteral("其它");
        if (c == QStringLiteral("5"))
            return followUpSpelling ? QStringLiteral("从属") : QStringLiteral("丛属");
    } else {
        if (c == QStringLiteral("1"))
            return QStringLiteral("疾病");
        if (c == QStringLiteral("2"))
            return QStringLiteral("症候");
    }
    return code;
}

QList<TRecordDiagnosis> ReadRecordDiagnoses(DbSession& db, HistoryMember member, bool western, const QString& regNo)
{
    QString sql = QStringLiteral("select ZZDBZ0,ZDMC00,SFYZ00,ZDMSMC from ys_brzdxx where sfxyzd=? and GHH000=?");
    if (member != HistoryMember::Patient)
        sql += QStringLiteral(" order by ZZDBZ0");
    DbResult q = db.exec(sql, {western ? QStringLiteral("1") : QStringLiteral("0"), PadKey(regNo, 12)});
    QList<TRecordDiagnosis> rows;
    while (q.next())
        rows.append({recordValueText(q, "ZZDBZ0"), recordValueText(q, "ZDMC00"), recordValueText(q, "SFYZ00"),
                     recordValueText(q, "ZDMSMC")});
    return rows;
}

QStringList RecordDiagnosisLines(const QList<TRecordDiagnosis>& rows, HistoryMember member, bool western)
{
    // The export and one-patient windows write the suspicion mark in brackets and no note.
    const bool withNote = member != HistoryMember::Export && member != HistoryMember::Patient;
    const QString label = western ? QStringLiteral("  西医诊断：") : QStringLiteral("  中医诊断：");
    const QString mainCategories = western ? QStringLiteral("3,4") : QStringLiteral("1");
    const QString subordinate = western ? QStringLiteral("5") : QStringLiteral("2");
    QStringList lines;
    bool first = true;
    for (const TRecordDiagnosis& d : rows) {
        const QString prefix = first ? label : QString(12, u' ');
        first = false;
        const QString category = d.ZZDBZ0.trimmed();
        QString gap;
        if (category == subordinate)
            gap = QStringLiteral("  ");
        else if (category.isEmpty() || !mainCategories.split(u',').contains(category))
            continue;
        const bool suspected = d.SFYZ00.trimmed() == QStringLiteral("1");
        QString line = prefix + gap + d.ZDMC00;
        if (withNote)
            line += (suspected ? QStringLiteral("?") : QString()) + QStringLiteral("（备注：") + d.ZDMSMC +
                    QStringLiteral("）");
        else if (suspected)
            line += QStringLiteral("(?)");
        lines.append(line);
    }
    return lines;
}

QString RecordHeaderLine(const QString& dateDigits, const QString& deptName)
{
    return QStringLiteral("  ") + dateDigits.mid(0, 4) + QStringLiteral("年") + dateDigits.mid(4, 2) +
           QStringLiteral("月") + dateDigits.mid(6, 2) + QStringLiteral("日") + dateDigits.mid(8, 2) +
           QStringLiteral("时              科别：") + deptName;
}

QString RecordVitalsLine(const TCaseRecord& rec)
{
    return QStringLiteral("    T") + FixWidthText(rec.TW0000, 5, true) + QStringLiteral("℃,P") +
           FixWidthText(rec.XTCS00, 3, true) + QStringLiteral("次/分,R") + FixWidthText(rec.HXCS00, 2, true) +
           QStringLiteral("次/分,BP") + FixWidthText(rec.SSY000, 3, true) + QStringLiteral("/") +
           FixWidthText(rec.SZY000, 3, true) + QStringLiteral("mmHg");
}

QString RecordTongueLine(const TCaseRecord& rec)
{
    QString text;
    if (!rec.SZ0000.trimmed().isEmpty())
        text += QStringLiteral("舌质") + rec.SZ0000.trimmed() + QStringLiteral("，");
    if (!rec.ST0000.trimmed().isEmpty())
        text += QStringLiteral("舌苔") + rec.ST0000.trimmed() + QStringLiteral("，");
    if (!rec.MX0000.trimmed().isEmpty())
        text += QStringLiteral("脉") + rec.MX0000.trimmed();
    return text.isEmpty() ? QString() : QStringLiteral("    ") + text;
}

TPatientContact ReadPatientContact(DbSession& db, const QVariant& patientId)
{
    DbResult q = db.exec(QStringLiteral("select brjtdz,brdh00,BRLXXM from bm_brxxb0 where brid00=?"), {patientId});
    TPatientContact c;
    if (q.next()) {
        c.BRJTDZ = recordValueText(q, "brjtdz");
        c.BRDH00 = recordValueText(q, "brdh00");
        c.BRLXXM = recordValueText(q, "BRLXXM");
    }
    return c;
}

QStringList RecordPatientLines(const t_Brxx& patient, const TPatientContact& contact)
{
    return {QStringLiteral("姓名:") + FixWidthText(patient.BRXM00, 10, false) + QStringLiteral("性别:") +
                FixWidthText(patient.BRXB00, 4, false) + QStringLiteral("年龄:") +
                FixWidthText(patient.BRNL00, 6, false) + QStringLiteral("职业:") +
                FixWidthText(patient.BRZY00, 8, false) + QStringLiteral("电话:") +
                FixWidthText(contact.BRDH00, 12, false),
            QStringLiteral("地址:") + FixWidthText(contact.BRJTDZ, 36, false) + QStringLiteral("联系人:") +
                FixWidthText(contact.BRLXXM, 12, false)};
}

void StoreRecordText(DbSession& db, const QVariant& visitId, const QString& regNo, const QVariant& patientId,
                     int doctorId, const QByteArray& rtf)
{
    UnitOfWork uow(db);
    const QString key = PadKey(regNo, 12);
    const qlonglong stored = db.scalar(QStringLiteral("select count(1) from YS_BRBL00 where GHH000=?"), {key}).toLongLong();
    if (stored > 0) {
        db.exec(QStringLiteral("update YS_BRBL00 set BLNR00=? where GHH000=?"), {rtf, key});
    } else {
        db.exec(QStringLiteral("insert into YS_BRBL00 (BLNR00,GHID00,GHH000,BRID00,CZYS00,CZRQ00,CZSJ00) "
                               "values (?,?,?,?,?,to_char(localtimestamp,'YYYYMMDD'),to_char(localtimestamp,'HH24:MI:SS'))"),
                {rtf, visitId, regNo, patientId, doctorId});
    }
    db.exec(QStringLiteral("update YS_BRBQB0 set SFHC00='1' where GHH000=?"), {key});
    uow.commit();
}
