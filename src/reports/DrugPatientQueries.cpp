/*
 * Builds the SQL behind the drug stock and patient lookups and turns typed filter texts into the
 * values it binds. YwzhcxFilterCode yields the null, empty or real code that YwzhcxStatement's
 * conditions tell apart. Only PatientRecordNo runs a query itself; the statement builders leave
 * that to their callers.
 */
#include "reports/DrugPatientQueries.h"

#include "db/DbResult.h"
#include "db/DbSession.h"

SqlStatement YwzhcxStatement(const YwzhcxFilter& f)
{
    SqlStatement st;
    // A ratio of 0 or none shows the stock empty rather than failing the whole query.
    st.add(QStringLiteral("select a.YPNM00,a.YFBMBH,b.BMMC00 as BMMC00,a.YPBM00,"
                          "a.YPMC00,a.YPGG00,a.PYSM00,a.WBSM00,a.KCDW00,a.JLDW00,a.K2J000,a.LSJ000,"
                          "(a.YKKCSL/nullif(a.K2J000,0)) as YKKCSL,(a.SJKCSL/nullif(a.K2J000,0)) as SJKCSL,"
                          "a.KCSX00,a.KCXX00,a.LBBH00,a.YLBH00,a.JXBH00,a.SJKCSL as kcsl"
                          " from VW_YS_YPMXCX a,BM_BMBM00 b"
                          " where a.YFBMBH=b.BMBH00"));
    const auto cond = [&st](const QString& code, const char* column) {
        // Tested with isNull, not isEmpty: an empty code must still be bound, or a mistyped drug
        // class would list the whole stock.
        if (code.isNull())
            return;
        st.add(QStringLiteral(" and a.%1=?").arg(QLatin1String(column)), {code});
    };
    // Compared as text, so an empty code is merely unequal to the column instead of failing as a
    // number.
    if (!f.pharmacy.isNull())
        st.add(QStringLiteral(" and a.YFBMBH::text=?"), {f.pharmacy});
    cond(f.drugClass, "LBBH00");
    cond(f.pharmClass, "YLBH00");
    cond(f.form, "JXBH00");
    st.add(QStringLiteral(" order by a.YPNM00,a.YFBMBH,a.LBBH00"));
    return st;
}

QString YwzhcxFilterCode(const QString& text, const QStringList& names, const QStringList& codes)
{
    if (text.trimmed().isEmpty())
        return {};
    // The match is exact, with case and outer spaces counting; of two entries with the same name
    // the first one's code is taken.
    const qsizetype i = names.indexOf(text);
    return i >= 0 ? codes.value(i, QStringLiteral("")) : QStringLiteral("");
}

QString StockStateText(const QVariant& stock)
{
    if (stock.isNull())
        return {};
    bool ok = false;
    const double v = stock.toDouble(&ok);
    return ok && v == 0 ? QStringLiteral("没有库存") : QString();
}

static QString patientSearchLikePrefix(const QString& text)
{
    QString out = text;
    // The backslash goes first, or the ones added for "%" and "_" would be doubled in turn. "5%_a"
    // becomes "5\%\_a%".
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    out.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    out.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return out + QLatin1Char('%');
}

SqlStatement BrxxcxStatement(const QString& recordNo, const QString& name, const QString& feeCategory)
{
    SqlStatement st;
    // A patient without a birth date or a record number is a patient all the same.
    st.add(QStringLiteral("select * from VW_YS_BRXXCX"
                          " where BRCSRQ is distinct from '00000000'"
                          " and BRBLH0 is distinct from '0'"));
    if (!recordNo.trimmed().isEmpty())
        st.add(QStringLiteral(" and BRBLH0=?"), {recordNo});
    if (!name.trimmed().isEmpty())
        st.add(QStringLiteral(" and BRXM00 like ? escape '\\'"), {patientSearchLikePrefix(name)});
    if (!feeCategory.trimmed().isEmpty())
        st.add(QStringLiteral(" and FBMC00 like ? escape '\\'"), {patientSearchLikePrefix(feeCategory)});
    st.add(QStringLiteral(" order by BRBLH0"));
    return st;
}

QString PatientRecordNo(const QString& patientId)
{
    bool ok = false;
    const qint64 id = patientId.trimmed().toLongLong(&ok);
    // The id is bound as a number, so a text that is not a whole number ends here without a query.
    if (!ok)
        return {};
    DbResult r = StatReadSession().exec({QStringLiteral("select BRBLH0 from bm_brxxb0 where BRID00=?"), {id}});
    return r.next() ? r.text(0).trimmed() : QString();
}
