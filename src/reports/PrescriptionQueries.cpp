#include "reports/PrescriptionQueries.h"

namespace {

QString cfcxDay(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")); }

void cfcxScope(SqlStatement& st, const TCfcxFilter& f, const QString& doctorColumn)
{
    const QString id = f.patientId.trimmed();
    if (!id.isEmpty() && id != QStringLiteral("0"))
        st.add(QStringLiteral(" and brid00=?"), {id});
    if (f.doctor >= 0)
        st.add(QStringLiteral(" and ") + doctorColumn + QStringLiteral("=?"), {f.doctor});
}

}  // namespace

SqlStatement CfcxPrescriptionStatement(const TCfcxFilter& f)
{
    SqlStatement st;
    st.add(QStringLiteral("select * from vw_ys_mzcfcx where 1=1 "));
    cfcxScope(st, f, QStringLiteral("KDYS00"));
    if (!f.byVisitDate) {
        if (f.fromChecked)
            st.add(QStringLiteral(" and kdrq00 between ? and ?"), {cfcxDay(f.from), cfcxDay(f.to)});
    } else {
        if (f.fromChecked)
            st.add(QStringLiteral(" and jzrq01>=?"), {cfcxDay(f.from)});
        if (f.toChecked)
            st.add(QStringLiteral(" and jzrq01<=?"), {cfcxDay(f.to)});
    }
    st.add(QStringLiteral(" order by KDRQSJ,CFLSH0"));
    return st;
}

SqlStatement CfcxRequestStatement(const TCfcxFilter& f)
{
    SqlStatement st;
    st.add(QStringLiteral("select * from vw_ys_mzzlcx where 1=1 "));
    cfcxScope(st, f, QStringLiteral("KDYS00"));
    if (f.fromChecked)
        st.add(QStringLiteral(" and kdrq00 between ? and ?"), {cfcxDay(f.from), cfcxDay(f.to)});
    st.add(QStringLiteral(" order by KDRQSJ,YJDJH0"));
    return st;
}

SqlStatement CfcxPrescriptionLinesStatement(const QString& cflsh0)
{
    SqlStatement st;
    st.add(QStringLiteral("select * from VW_YS_BSCFMX where cflsh0=? order by CFID00"), {cflsh0.trimmed()});
    return st;
}

SqlStatement CfcxRequestLinesStatement(const QString& yjdjh0)
{
    SqlStatement st;
    st.add(QStringLiteral("select * from VW_YS_BSZLMX where cflsh0=? order by XH0000"), {yjdjh0.trimmed()});
    return st;
}

SqlStatement DtpycfcxStatement(const QString& patientId, const QDate& today)
{
    // The day of the charge is the day of the prescription's charge document.
    SqlStatement st;
    st.add(QStringLiteral("select rtrim(b.cflsh0) cflsh0,a.fydlxh,(select ckmc00 from bm_ckbm00 where ckbh00=a.fyckbh) "
                          "fyck00,b.BRXM00,(select bmmc00 from bm_bmbm00 where bmbh00=b.yfbmbh) fyyf00 "
                          "from yf_cfdl00 a,yf_mzcf00 b where a.cflsh0=b.cflsh0 and b.cfzt00 in ('1','2') "
                          "and not exists (select 1 from yf_mzcf00 where BCCFH0=b.cflsh0) and b.cfzje0>0 "
                          "and b.BRID00=? and exists (select 1 from SF_BRFY00 d where d.DJH000=b.DJH000 and "
                          "d.CZRQ00=?) order by a.fydlxh,b.cflsh0"),
           {patientId.trimmed(), cfcxDay(today)});
    return st;
}
