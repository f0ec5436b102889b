/*
 * Builds two bound database statements: one finds prescriptions in the view vw_YS_JSCFBL, the
 * other reads the lines of a single prescription. The search starts from one of two base selects
 * and appends a condition for each filter that is filled in. Each "?" added to the text needs its
 * value added to the list at the same point, since the two are matched by order alone.
 */
#include "history/PrescriptionSearch.h"

#include "db/SqlRoutines.h"

SqlStatement PrescriptionSearchStatement(const PrescriptionSearch& s)
{
    SqlStatement st;
    // Both base texts end in a where clause, the hospital-wide one in the always true "1=1", so
    // that each later filter can simply start with " and".
    st.sql = s.hospitalWide
                 ? QStringLiteral("select BRBLH0,BRXM00,BRID00,CFLSH0,GHH000,YPDLBH,CFXZ00,ZYTS00,SRRQ00,SRSJ00,YSGZH0,"
                                  "ZWXM00,BMMC00,JBMC00,FBRQ00,CASE YPDLBH WHEN '0' THEN '西药' WHEN '1' THEN '成药' "
                                  "WHEN '2' THEN '草药' END YPDL,CASE CFXZ00 WHEN '0' THEN '普通' WHEN '1' THEN '毒品' "
                                  "WHEN '2' THEN '麻醉' WHEN '3' THEN '神经' END CFXZ from vw_YS_JSCFBL where 1=1")
                 : QStringLiteral("select * from vw_YS_JSCFBL where YSGZH0=?");
    // The doctor's "?" stands in the base text, so its value must go in before that of any filter.
    if (!s.hospitalWide)
        st.values << s.doctor;
    // In yyyyMMdd form the order of the text is the order of the dates: "20240131" comes before
    // "20240201".
    st.sql += QStringLiteral(" and SRRQ00>=? and SRRQ00<=?");
    st.values << s.from.toString(QStringLiteral("yyyyMMdd")) << s.to.toString(QStringLiteral("yyyyMMdd"));
    if (!s.recordNo.trimmed().isEmpty()) {
        st.sql += QStringLiteral(" and BRBLH0=?");
        st.values << s.recordNo;
    }
    if (!s.regNo.trimmed().isEmpty()) {
        st.sql += QStringLiteral(" and GHH000=?");
        st.values << PadKey(s.regNo, 12);
    }
    if (!s.name.trimmed().isEmpty()) {
        // The name is matched as a text that it contains: its own % and _ are no wildcards.
        st.sql += QStringLiteral(" and strpos(BRXM00,?)>0");
        st.values << s.name.trimmed();
    }
    const bool withDiagnosis = !s.diagnosis.trimmed().isEmpty();
    if (withDiagnosis) {
        st.sql += QStringLiteral(" and JBMC00=?");
        st.values << s.diagnosis.trimmed();
    }
    if (s.hospitalWide && withDiagnosis && s.onsetFrom.isValid()) {
        st.sql += QStringLiteral(" and FBRQ00>=?");
        st.values << s.onsetFrom.toString(QStringLiteral("yyyyMMdd"));
    }
    if (s.hospitalWide && withDiagnosis && s.onsetTo.isValid()) {
        st.sql += QStringLiteral(" and FBRQ00<=?");
        st.values << s.onsetTo.toString(QStringLiteral("yyyyMMdd"));
    }
    st.sql +=
        s.hospitalWide ? QStringLiteral(" order by YSGZH0,GHH000,CFLSH0") : QStringLiteral(" order by GHH000,CFLSH0");
    return st;
}

SqlStatement PrescriptionLinesStatement(const QString& cflsh0, const QString& drugClass)
{
    // The column comes from two fixed literals, because a column name cannot be bound as a value.
    // A class of " 2 " is trimmed and takes a.ZJYFID, "0" takes a.YFID00.
    const QString usage =
        drugClass.trimmed() == QStringLiteral("2") ? QStringLiteral("a.ZJYFID") : QStringLiteral("a.YFID00");
    // The left joins keep a line whose usage, frequency or skin test has no match, with null
    // names.
    return {
        QStringLiteral("select a.YPMC00,a.YPGG00,") + usage +
            QStringLiteral(" YFID00,a.PCID00,a.CSL000,a.JLDW00,a.YYSJ00,a.YYSJDW,a.PSLBID,a.ZB0000,a.LSDJ00,a.YPZSL0,"
                           "a.CFDW00,y.YPYFMC YFMC,p.PCMC00 PCMC,'*'||p.ZQCD00::text||COALESCE(p.ZQDW00,'') LCDW,"
                           "s.PSMC00 PSMC from YS_CFMX00 a left join BM_YPYF00 y on y.YFID00=") +
            usage +
            QStringLiteral(" left join BM_PC0000 p on p.PCID00=a.PCID00 left join BM_PS0000 s on s.PSID00=a.PSLBID "
                           "and s.YXBZ00='1' where a.CFLSH0=? order by a.CFID00"),
        {PadKey(cflsh0, 16)}};
}
