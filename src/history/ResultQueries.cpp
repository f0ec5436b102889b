/*
 * Builds the parameterised SQL behind two result lists and reads one patient's header row. The two
 * statement builders only assemble text and values, and the caller opens them on a session of its
 * choice; ReadResultPatient runs its query at once. Each optional condition adds its SQL and its
 * value together, so the values stay in the order of the question marks.
 */
#include "history/ResultQueries.h"

#include "common/WsParams.h"
#include "db/DbResult.h"
#include "db/DbSession.h"

SqlStatement PatientRequestsStatement(const QString& patientId, const QDate& from, const QDate& to,
                                      const TZLXMInfo& node)
{
    SqlStatement st;
    st.sql = QStringLiteral("select a.*,'N' yybz00 from vw_ys_bscfzl a where a.brid00=? and a.CFBZ00='2' "
                            "and a.KDRQ00>=? and a.KDRQ00<=? ");
    // The dates are bound as yyyyMMdd text, which compares in calendar order; both end days are
    // included.
    st.values << QVariant(patientId.trimmed()) << from.toString(QStringLiteral("yyyyMMdd"))
              << to.toString(QStringLiteral("yyyyMMdd"));
    // EJBH00 counts only under a YJBH00. Each half of the union needs its own copy of the codes,
    // because the marks are positional: with both codes set the values are patient, two dates,
    // YJBH00, EJBH00, YJBH00, EJBH00, seven for seven marks; with YJBH00 alone five, with neither
    // three.
    if (!node.YJBH00.isEmpty()) {
        st.sql += QStringLiteral("and exists (select 1 from YJ_YWMX00 b,VW_YS_ZLXMSTRUCTURE c where "
                                 "b.YJDJH0=a.CFLSH0 and b.ZLXMID=c.ZLXMID and c.YJBH00=?");
        st.values << node.YJBH00;
        if (!node.EJBH00.isEmpty()) {
            st.sql += QStringLiteral(" and c.EJBH00=?");
            st.values << node.EJBH00;
        }
        // A request without detail rows is classed by its own item.
        st.sql += QStringLiteral(" union all select 1 from YJ_YW0000 b,VW_YS_ZLXMSTRUCTURE c where "
                                 "b.YJDJH0=a.CFLSH0 and b.ZLXMID=c.ZLXMID and c.YJBH00=?");
        st.values << node.YJBH00;
        if (!node.EJBH00.isEmpty()) {
            st.sql += QStringLiteral(" and c.EJBH00=?");
            st.values << node.EJBH00;
        }
        // Closes the exists bracket, so it must follow both halves; a row from either half keeps
        // the request.
        st.sql += QStringLiteral(") ");
    }
    st.sql += QStringLiteral("order by a.kdrq00,a.cfbz00,a.cflb00,a.cflsh0");
    return st;
}

bool ReadResultPatient(DbSession& db, const QString& patientId, QString& name, QString& age, QString& sex)
{
    DbResult q = db.exec({QStringLiteral("select BRXM00,SF_YS_BRNL00(BRCSRQ) BRNL00,BRXB00 from BM_BRXXB0 "
                                         "where BRID00=?"),
                          {QVariant(patientId.trimmed())}});
    // Without a row the caller's three strings keep what they held.
    if (!q.next())
        return false;
    name = q.text(0).trimmed();
    age = q.text(1).trimmed();
    sex = q.text(2).trimmed();
    return true;
}

SqlStatement ResultSearchStatement(const ResultSearch& s)
{
    SqlStatement st;
    // The filter on XMZT00 admits 2, 3 and 4, so only 已收费, 已执行 and 已报告 of the CASE names can
    // appear.
    st.sql = QStringLiteral(
        "select a.*,b.LBBH00,CASE a.XMZT00 WHEN '0' THEN '申请' WHEN '1' THEN '已估价' WHEN '2' THEN '已收费' "
        "WHEN '3' THEN '已执行' WHEN '4' THEN '已报告' WHEN '5' THEN '疑退' WHEN '6' THEN '已冲销' "
        "WHEN '7' THEN '已退费' END XMZTMC from YJ_YW0000 a,BM_ZLZD00 b where a.ZLXMID=b.ZLXMID "
        "and a.KDRQ00 between ? and ? and a.SL0000>0 and a.XMZT00 in ('2','3','4') "
        "and not exists (select 1 from YJ_YW0000 d where d.CXDJH0=a.YJDJH0 and d.ZYHGHH=a.ZYHGHH) ");
    st.values << s.from.toString(QStringLiteral("yyyyMMdd")) << s.to.toString(QStringLiteral("yyyyMMdd"));
    if (!s.patientId.trimmed().isEmpty()) {
        st.sql += QStringLiteral("and a.BRID00=? ");
        st.values << QVariant(s.patientId.trimmed());
    }
    if (!s.number.trimmed().isEmpty()) {
        st.sql += QStringLiteral("and a.ZYHGHH=? ");
        st.values << s.number.trimmed();
    }
    st.sql += s.outpatient ? QStringLiteral("and a.MZZYBZ='0' ") : QStringLiteral("and a.MZZYBZ='1' ");
    st.sql += s.lab ? QStringLiteral("and b.LBBH00='4' ") : QStringLiteral("and b.LBBH00='3' ");
    st.sql += QStringLiteral("order by a.BRID00 desc,a.ZYGHID desc,a.KDRQ00 desc");
    return st;
}
