/*
 * Holds the lookups and small decisions behind a past visit's record display: which rows are read,
 * under which key, and how the text differs from one history window to the next. The two readers
 * return an empty optional when no row matches, so a caller can tell a missing row from an empty
 * value. HistoryMember drives the variations, and RecordDiagnosisLines takes its notes setting
 * from HistoryRecordForm, so both follow one rule.
 */
#include "history/VisitRecordRules.h"

#include "db/DbSession.h"
#include "db/SqlRoutines.h"
#include "common/WsParams.h"
#include "common/SharedRoutines.h"

SqlStatement DiagnosisStatement(bool western, const QVariant& visitId)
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
        q = db.exec({QStringLiteral("select brid00,czrq00,czsj00,blnr00,czys00,ghh000 from YS_BRBL00 where ghid00=?"),
                     {visitId}});
    } else {
        const QString number = member == HistoryMember::Dept ? PadKey(regNo, 12) : regNo;
        q = db.exec({QStringLiteral("select brid00,czrq00,czsj00,blnr00,czys00,ghh000 from YS_BRBL00 where ghh000=?"),
                     {number}});
    }
    if (!q.next())
        return std::nullopt;
    // A row whose blnr00 is NULL gives an empty array, not nullopt. LoadRecordText composes and
    // stores a new text only on nullopt, so such a row counts as already stored.
    const QVariant v = q.value(QStringLiteral("blnr00"));
    return v.isNull() ? QByteArray() : v.toByteArray();
}

std::optional<RegistrationHeader> ReadRegistrationHeader(DbSession& db, const QVariant& visitId)
{
    // Date and hour are joined in SQL: "20240315" and a time starting "09" give "2024031509", the
    // ten digits that fill the tab's date mask.
    DbResult q = db.exec(
        {QStringLiteral("select jzrq00||substr(jzsj00,1,2) jzrqsj,jzysxm from sf_brxxb0 where ghid00=?"), {visitId}});
    if (!q.next())
        return std::nullopt;
    return RegistrationHeader{q.value(0).toString().trimmed(), q.value(1).toString()};
}

QString DiagnosisCategoryText(bool western, const QString& code, bool followUpSpelling)
{
    // Only the comparison uses the trimmed code; an unmatched one is returned with its blanks. The
    // lists are separate, so "3" with western false comes back as "3".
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

RecordTextForm HistoryRecordForm(HistoryMember member)
{
    RecordTextForm f;
    f.patientLinesFirst = member == HistoryMember::Export;
    f.diagnosisNotes = member != HistoryMember::Export && member != HistoryMember::Patient;
    f.diagnosisOrdered = member != HistoryMember::Patient;
    if (member == HistoryMember::Hospital && WsParams.YS_QYBLHQYBSSFPBYS != Yn::No)
        f.doctorMask = QStringLiteral("***");
    return f;
}

QStringList RecordDiagnosisLines(const QList<RecordDiagnosis>& rows, HistoryMember member, bool western)
{
    return DiagnosisTextLines(rows, western, HistoryRecordForm(member).diagnosisNotes);
}
