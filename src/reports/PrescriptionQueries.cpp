#include "reports/PrescriptionQueries.h"

namespace {

QString cfcxDay(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")); }

// The patient and ordering doctor of the filter, or NULL where it takes every one.
QVariant cfcxPatient(const TCfcxFilter& f)
{
    const QString id = f.patientId.trimmed();
    return id.isEmpty() || id == QStringLiteral("0") ? QVariant() : QVariant(id);
}

QVariant cfcxDoctor(const TCfcxFilter& f) { return f.doctor >= 0 ? QVariant(f.doctor) : QVariant(); }

}  // namespace

// The lists come from routines that read the views with a plan for a range of a hospital's
// days (SF_YS_MZCFCX says why); each returns its rows in the list's order, which the one
// function scan keeps.
SqlStatement CfcxPrescriptionStatement(const TCfcxFilter& f)
{
    // By entry day both bounds or none, as the two ticks go together; by charge day each
    // bound where its tick is set.
    const bool from = f.fromChecked;
    const bool to = f.byVisitDate ? f.toChecked : f.fromChecked;
    return SqlStatement(QStringLiteral("select * from SF_YS_MZCFCX(?, ?, ?, ?, ?)"),
                        {cfcxPatient(f), cfcxDoctor(f), f.byVisitDate ? QStringLiteral("1") : QStringLiteral("0"),
                         from ? QVariant(cfcxDay(f.from)) : QVariant(), to ? QVariant(cfcxDay(f.to)) : QVariant()});
}

SqlStatement CfcxRequestStatement(const TCfcxFilter& f)
{
    return SqlStatement(QStringLiteral("select * from SF_YS_MZZLCX(?, ?, ?, ?)"),
                        {cfcxPatient(f), cfcxDoctor(f), f.fromChecked ? QVariant(cfcxDay(f.from)) : QVariant(),
                         f.fromChecked ? QVariant(cfcxDay(f.to)) : QVariant()});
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
