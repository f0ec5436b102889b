/*
 * Composes the SQL text and bound values for the two workload statistics; running them is left to
 * the caller. ZlgzlFields supplies the field list that travels in ZlgzlQuery, and its order and
 * shown flags decide the select list and the grouping. SfxmTjStatement sums the charge rows per
 * table first and then over both.
 */
#include "reports/TreatmentWorkload.h"

QList<ZlgzlField> ZlgzlFields()
{
    QList<ZlgzlField> out;
    for (const char* f :
         {"YJDJH0", "KDBMMC", "KDYSXM", "KDRQSJ", "MZZYBZ", "ZYHGHH", "BRXM00", "XB0000", "ZLXMJC", "SL0000",
          "DW0000", "ZXSL00", "ZJE000", "XMZT00", "SFDJH0", "ZXKSMC", "ZXRXM0", "ZXRQSJ", "CXDJH0", "LRXM00"}) {
        const QString name = QString::fromLatin1(f);
        out << ZlgzlField{name, true, name == u"SL0000" || name == u"ZXSL00" || name == u"ZJE000"};
    }
    return out;
}

SqlStatement ZlgzlStatement(const ZlgzlQuery& q)
{
    bool all = true;
    for (const ZlgzlField& f : q.fields)
        all = all && f.shown;
    // Hiding just LRXM00 in a summary groups by the 16 other text fields and sums the three
    // numeric ones.
    const bool grouped = q.summary && !all;
    QStringList select, group;
    for (const ZlgzlField& f : q.fields) {
        if (!f.shown) {
            // The cast gives the empty column a type. SFDJH0 is numeric too, though not flagged
            // so, since it is never summed.
            select << (f.numeric || f.field == u"SFDJH0" ? QStringLiteral("NULL::numeric ")
                                                         : QStringLiteral("NULL::text ")) +
                          f.field;
        } else if (grouped && f.numeric) {
            select << QStringLiteral("SUM(") + f.field + QStringLiteral(") ") + f.field;
        } else {
            select << f.field;
            if (grouped)
                group << f.field;
        }
    }
    SqlStatement st;
    st.add(QStringLiteral("select ") + select.join(QLatin1Char(',')) + QStringLiteral(" from ") +
               (q.executionSide ? QStringLiteral("VW_YS_ZLZXTJ") : QStringLiteral("VW_YS_ZLSFTJ")) +
               QStringLiteral(" where kdrq00 between ? and ?"),
           {q.from.toString(QStringLiteral("yyyyMMdd")), q.to.toString(QStringLiteral("yyyyMMdd"))});
    if (q.ownDeptOrdered)
        st.add(QStringLiteral(" and KDKSBH=?"), {q.dept});
    if (q.ownDeptExecuted)
        st.add(QStringLiteral(" and YJKSBH=?"), {q.dept});
    if (q.ownDoctorOrdered)
        st.add(QStringLiteral(" and KDYS00=?"), {q.emp});
    if (q.selfExecuted)
        st.add(QStringLiteral(" and ZXR000=?"), {q.emp});
    // Empty in a detail list, and in a summary that shows summed fields alone, which then yields
    // one total row.
    if (!group.isEmpty())
        st.add(QStringLiteral(" Group by ") + group.join(QLatin1Char(',')));
    return st;
}

SqlStatement SfxmTjStatement(const SfxmTjQuery& q)
{
    QDate from = q.from, to = q.to;
    if (from > to)
        std::swap(from, to);
    const QString f = from.toString(QStringLiteral("yyyyMMdd")), t = to.toString(QStringLiteral("yyyyMMdd"));
    // Neither ticked makes both true; inpatients alone gives out = false, in = true.
    const bool out = q.outpatients || !q.inpatients;
    const bool in = q.inpatients || !q.outpatients;
    SqlStatement st;
    st.add(QStringLiteral("select sfxmid, xmmc00, sum(je0000) je0000, sum(sl0000) sl0000 from ("));
    // Each call binds its own three values, so two parts bind six, in the order of their
    // placeholders.
    const auto part = [&](const char* table) {
        st.add(QStringLiteral("select sum(hjje00) je0000, sum(xmsl00) sl0000, xmbh00 sfxmid, xmmc00 from ") +
                   QLatin1String(table) +
                   QStringLiteral(" where czrq00>=? and czrq00<=? and ZXKS00=? group by xmbh00, xmmc00"),
               {f, t, q.dept});
    };
    if (in)
        part("ZY_FYMX00");
    // "union all", because a plain union would drop one of two equal subtotals.
    if (in && out)
        st.add(QStringLiteral(" union all "));
    if (out)
        part("SF_FYMX00");
    st.add(QStringLiteral(") t"));
    if (!q.itemName.trimmed().isEmpty())
        st.add(QStringLiteral(" where xmmc00=?"), {q.itemName.trimmed()});
    // An item with quantity 3 in one table and 5 in the other comes out as one row of 8.
    st.add(QStringLiteral(" group by sfxmid, xmmc00 order by xmmc00, sfxmid"));
    return st;
}
