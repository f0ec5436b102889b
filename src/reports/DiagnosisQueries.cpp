/*
 * Builds the SQL behind two diagnosis query windows, counts the patients of a list already read
 * and toggles a report flag. A filter struct goes in and a SqlStatement comes out, each piece of
 * text added together with its values so that placeholders and values stay in step. Both
 * statements pass through diagCommonFilters, which is handed the column names because department
 * and doctor can be compared in different columns. ToggleDiagnosisReportFlag alone writes to the
 * database, in its own unit of work.
 */
#include "reports/DiagnosisQueries.h"

#include "db/DbSession.h"
#include "db/UnitOfWork.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Year, month and day without separators, zero-padded: the fifth of March ends in "0305", so text
// order is also date order.
QString diagDay(const QDate& d)
{
    return d.toString(QStringLiteral("yyyyMMdd"));
}

// Blank text and the combo's "all" entry both mean no condition, so the entry's wording here must
// match the item in the window.
bool diagChosen(const QString& text, const char* all)
{
    const QString t = text.trimmed();
    return !t.isEmpty() && t != QString::fromUtf8(all);
}

// The filters both windows share, in their order.
void diagCommonFilters(SqlStatement& st, const QString& diagnosis, const QString& deptColumn,
                       const std::optional<qint64>& dept, const QString& doctorColumn,
                       const std::optional<qint64>& doctor, const QString& patient, const QString& kind)
{
    if (!diagnosis.isEmpty())
        st.add(QStringLiteral(" and JBMC00=?"), {diagnosis});
    if (dept)
        st.add(QStringLiteral(" and ") + deptColumn + QStringLiteral("=?"), {*dept});
    if (doctor)
        st.add(QStringLiteral(" and ") + doctorColumn + QStringLiteral("=?"), {*doctor});
    if (!patient.trimmed().isEmpty())
        st.add(QStringLiteral(" and XM0000=?"), {patient.trimmed()});
    // Unlike the visit and region filters, this one admits two exact texts; "全部" or an unknown
    // kind adds no condition.
    if (kind == QStringLiteral("西医诊断") || kind == QStringLiteral("中医诊断"))
        st.add(QStringLiteral(" and ZXYZD0=?"), {kind});
}

}  // namespace

SqlStatement DiagnosisConditions(const DiagnosisQueryFilter& q)
{
    const QString from = diagDay(q.from), to = diagDay(q.to);
    SqlStatement st;
    // The brackets around the "or" make the range on GHRYRQ apply to dated and undated diagnoses
    // alike.
    st.add(QStringLiteral("((zdrq00 between ? and ?) or (zdrq00 is null)) and GHRYRQ BETWEEN ? and ?"),
           {from, to, from, to});
    diagCommonFilters(st, q.diagnosis, q.byVisit ? QStringLiteral("GHJZKS") : QStringLiteral("ZDKS00"), q.dept,
                      q.byVisit ? QStringLiteral("GHJZYS") : QStringLiteral("ZDYS00"), q.doctor, q.patient, q.kind);
    if (diagChosen(q.system, "全院"))
        st.add(QStringLiteral(" and LBMC00=?"), {q.system.trimmed()});
    // The checked codes form one pattern in list order: 0 and 1 give "%0,1%", which matches where
    // the stored text holds them side by side in that order.
    if (!q.methods.isEmpty()) {
        QStringList codes;
        for (int i : q.methods)
            codes << QString::number(i);
        st.add(QStringLiteral(" and ZDFF01 like ?"), {u'%' + codes.join(u',') + u'%'});
    }
    // Here one matching plan is enough: 0 and 2 give "( ZLFA01 like ? or ZLFA01 like ?)" with
    // "%0%" and "%2%". The brackets keep the "or" from loosening the conditions before it.
    if (!q.plans.isEmpty()) {
        QStringList any;
        QVariantList values;
        for (int i : q.plans) {
            any << QStringLiteral(" ZLFA01 like ?");
            values << u'%' + QString::number(i) + u'%';
        }
        st.add(QStringLiteral(" and (") + any.join(QStringLiteral(" or ")) + u')', values);
    }
    if (diagChosen(q.visit, "全部"))
        st.add(QStringLiteral(" and SFCZ00=?"), {q.visit.trimmed()});
    if (diagChosen(q.region, "全部"))
        st.add(QStringLiteral(" and BRSZQY=?"), {q.region.trimmed()});
    return st;
}

SqlStatement DiagnosisListStatement(const DiagnosisQueryFilter& q)
{
    const SqlStatement c = DiagnosisConditions(q);
    SqlStatement st;
    // The grid's columns and the row's keys: the columns the filters read stay in the
    // server (a month is some 117,000 rows, a year 1.5 million, each sent and kept).
    st.add(QStringLiteral("select ZDRQ02,LBMC00,GHH000,GHID00,XM0000,XB0000,BRNL00,ZDLB00,JBMC00,GHRYRQ,FBRQ00,"
                          "ZDKSMC,ZDYSXM,BRJTDZ,YQBGBZ,BRZY00,TYDWMC,SFCZ00 from vw_yj_brjbdj2 where ") +
               c.sql,
           c.values);
    return st;
}

int DiagnosisPatientCount(DbResult rows)
{
    const int column = rows.indexOf(QStringLiteral("GHH000"));
    if (column < 0)
        return 0;
    // A month's list holds some 117,000 diagnoses, a year's nearly 1.5 million: the numbers are
    // counted as the server wrote them, with no text made of each. They are sorted by a
    // hash of each first and by the text only where hashes are equal: sorted by the text,
    // each comparison read two numbers scattered over the result (half a second a year).
    std::vector<std::pair<size_t, std::string_view>> numbers;
    // The views own no text, so the result they were read from must outlive them; rows is held by
    // value until the count is done.
    numbers.reserve(size_t(rows.size()));
    const std::hash<std::string_view> hash;
    for (int r = 0; r < rows.size(); ++r)
        if (const auto number = rows.bytesAt(r, column))
            numbers.emplace_back(hash(*number), *number);
    // Pairs compare by hash, then text, so equal numbers end up side by side, as std::unique
    // needs: A, B, A counts 2.
    std::sort(numbers.begin(), numbers.end());
    return int(std::unique(numbers.begin(), numbers.end()) - numbers.begin());
}

SqlStatement InpatientDiagnosisStatement(const InpatientDiagnosisQuery& q)
{
    SqlStatement st;
    // The constant condition lets each filter that follows begin with " and".
    st.add(QStringLiteral("select * from VW_YS_ZYBRXXXX a where 1=1 "));
    st.add(q.byAdmission ? QStringLiteral(" and  (ryrq00 between ? and ?)")
                         : QStringLiteral(" and  (cyrq00 between ? and ?)"),
           {diagDay(q.from), diagDay(q.to)});
    diagCommonFilters(st, q.diagnosis, QStringLiteral("ZDKS00"), q.dept, QStringLiteral("ZDYS00"), q.doctor, q.patient,
                      q.kind);
    if (diagChosen(q.region, "全部"))
        st.add(QStringLiteral(" and BRSZQY=?"), {q.region.trimmed()});
    return st;
}

QString ToggleDiagnosisReportFlag(DbSession& db, bool outpatient, const QString& key, const QString& diagnosis)
{
    UnitOfWork work(db);
    // The new flag is worked out from the stored one inside the update, so it doesn't depend on
    // what the grid last showed.
    const QString flip =
        QStringLiteral(" set YQBGBZ=CASE COALESCE(YQBGBZ,'0') WHEN '2' THEN '1' WHEN '1' THEN '0' ELSE '1' END");
    // The two tables are keyed differently: a registration number compared as blank-padded text,
    // or a stay id cast to a number, where text that is no number makes the statement fail.
    const QString sql = outpatient ? QStringLiteral("update YS_BRZDXX") + flip +
                                         QStringLiteral(" where GHH000=trim(?)::bpchar and ZDMC00=? returning YQBGBZ")
                                   : QStringLiteral("update BQ_BRZDXX") + flip +
                                         QStringLiteral(" where ZYID00=?::numeric and ZDMC00=? returning YQBGBZ");
    const QVariant now = db.scalar({sql, {key.trimmed(), diagnosis}});
    work.commit();
    if (!now.isValid() || now.isNull())
        return {};
    return now.toString() == QStringLiteral("1") ? QStringLiteral("是") : QStringLiteral("否");
}
