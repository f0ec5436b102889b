#include "reports/PrescriptionQueries.h"

#include "db/DbSession.h"
#include "db/SqlRoutines.h"

namespace {

QString prescriptionQueryDay(const QDate& d)
{
    return d.toString(QStringLiteral("yyyyMMdd"));
}

// The patient and ordering doctor of the filter, or NULL where it takes every one.
QVariant prescriptionQueryPatient(const CfcxFilter& f)
{
    const QString id = f.patientId.trimmed();
    return id.isEmpty() || id == QStringLiteral("0") ? QVariant() : QVariant(id);
}

QVariant prescriptionQueryDoctor(const CfcxFilter& f)
{
    return f.doctor >= 0 ? QVariant(f.doctor) : QVariant();
}

}  // namespace

namespace {

// A range of the whole hospital longer than this is read as the server plans by default.
constexpr qint64 ShortRangeDays = 62;

// The range's conditions on the day column (bound: the days as "YYYYMMDD"); by entry day
// both bounds or none, as the two ticks go together; by charge day each bound where its
// tick is set.
SqlStatement prescriptionQueryDays(const CfcxFilter& f, const QString& column, bool byChargeDay, bool& shortRange)
{
    const bool from = f.fromChecked;
    const bool to = byChargeDay ? f.toChecked : f.fromChecked;
    SqlStatement st;
    if (from)
        st.add(QStringLiteral(" and ") + column + QStringLiteral(" >= ?::bpchar"), {prescriptionQueryDay(f.from)});
    if (to)
        st.add(QStringLiteral(" and ") + column + QStringLiteral(" <= ?::bpchar"), {prescriptionQueryDay(f.to)});
    shortRange = from && to && f.from.daysTo(f.to) <= ShortRangeDays;
    return st;
}

// One patient's or one doctor's orders (bound: the patient, the doctor, where given).
SqlStatement prescriptionQueryWhose(const CfcxFilter& f, const char* patient, const char* doctor)
{
    SqlStatement st;
    if (const QVariant id = prescriptionQueryPatient(f); !id.isNull())
        st.add(QStringLiteral(" and ") + QLatin1String(patient) + QStringLiteral(" = ?::numeric"), {id});
    if (const QVariant d = prescriptionQueryDoctor(f); !d.isNull())
        st.add(QStringLiteral(" and ") + QLatin1String(doctor) + QStringLiteral(" = ?"), {d});
    return st;
}

// A month is some 50,000 prescriptions, each joined by its key to its pharmacy copy, its
// charge document and its patient. Priced at the server's default cost of a random page,
// the planner hashes the whole of SF_BRFY00, YF_MZCF00 and BM_BRXXB0 for every list, though
// a month of a hospital's prescriptions, their copies and their documents lie together on
// a twelfth of their pages, which stay cached while the list is read: a page read by key
// is priced as the cached read it is. A patient's or a doctor's list also joins by look-up
// alone: even at that price the planner would hash all 300,000 patients (their birth
// dates) for it.
const TPlanSettings LookUpPlan{{QStringLiteral("random_page_cost"), QStringLiteral("1.1")},
                               {QStringLiteral("enable_hashjoin"), QStringLiteral("off")},
                               {QStringLiteral("enable_mergejoin"), QStringLiteral("off")},
                               {QStringLiteral("enable_gathermerge"), QStringLiteral("off")}};
// The whole hospital's list of a short range joins the lines' table of its prescriptions
// by a hash that every worker builds for itself (see below), the rest by look-ups.
const TPlanSettings HospitalListPlan{{QStringLiteral("random_page_cost"), QStringLiteral("1.1")},
                                     {QStringLiteral("enable_mergejoin"), QStringLiteral("off")}};

}  // namespace

// The lists are read by the report session outside any transaction: the settings a list is
// planned with are set for its read alone (ReadWithPlanSettings). They are read by the
// program itself, not through a routine: a routine's rows are all kept by the server before
// the first is sent, which cost a month's list a tenth of its time and a year's a sixth.
void ReadCfcxPrescriptions(DbSession& db, const CfcxFilter& f, const std::function<void(const SqlStatement&)>& read)
{
    const bool byCharge = f.byVisitDate;
    bool shortRange = false;
    const SqlStatement days =
        prescriptionQueryDays(f, byCharge ? QStringLiteral("jzrq01") : QStringLiteral("kdrq00"), byCharge, shortRange);
    const SqlStatement whose = prescriptionQueryWhose(f, "brid00", "KDYS00");
    if (!whose.sql.isEmpty()) {
        SqlStatement list(QStringLiteral("select * from vw_ys_mzcfcx where true"));
        list.add(whose.sql, whose.values).add(days.sql, days.values).add(QStringLiteral(" order by KDRQSJ, CFLSH0"));
        ReadWithPlanSettings(db, LookUpPlan, [&] { read(list); });
        return;
    }
    // The whole hospital's list over more than two months, or with an open range, reads most
    // of every table it joins: one pass over each into a hash then beats a look-up per row,
    // which at the cached price the planner would still choose, as a merge over the whole of
    // SF_BRFY00's key that each worker reads again (a year: 7-9 s against 6-7 s). Such a
    // list is priced as the server prices pages and joined as the server joins.
    //
    // The first drug and the count of lines are read by key from what the lines' triggers
    // keep (YS_CFMXHZ), in the workers like the rest of each row.
    QVariant lo, hi;
    SqlStatement ends(QStringLiteral("select min(cfkey), max(cfkey) from vw_ys_mzcfcx_cf where true"));
    ends.add(days.sql, days.values);
    ReadWithPlanSettings(db, shortRange ? LookUpPlan : TPlanSettings{}, [&] {
        DbResult r = db.exec(ends);
        if (r.next()) {
            lo = r.value(0);
            hi = r.value(1);
        }
    });
    // The list also says that its prescriptions lie between the first and the last number
    // just found: the list by charge day then reads that stretch of the prescriptions by
    // their key instead of all of them to join them with the month's documents by a hash (a
    // month 1.05-1.21 s instead of 1.38-1.46 s). No listed prescription lies outside it;
    // with none found both ends are empty and so is the list.
    SqlStatement list(
        QStringLiteral(
            "select r.CFLSH0, r.CFLBMC, x.YPMC00::varchar as CFMC00, COALESCE(x.MXSL00, 0)::bigint as SL0000, "
            "r.CFZJE0, r.KDYS00, r.KDYSXM, r.KDKSMC, r.ZXKSMC, r.CFZT00, r.CXCFH0, r.GHH000, r.GHID00, r.BRID00, "
            "r.kdrq00, "
            "r.KDRQSJ, r.DJH000, r.BZ0000, r.BRXM00, r.XB0000, r.CSRQ00, r.SSKS00, r.CFXZ00, r.FJFDJH, r.LRR000, "
            "r.PFR000, "
            "r.FHR000, r.FYR000, r.jzrq01, r.JZRQSJ, r.FYRQSJ, r.SFKSLY, r.PSZT00, r.LYR000, r.ZYDJS0, r.THBZ00 "
            "from vw_ys_mzcfcx_cf r left join YS_CFMXHZ x on x.CFLSH0 = r.cfkey "
            "where r.cfkey between ?::bpchar and ?::bpchar"),
        {lo, hi});
    list.add(days.sql, days.values).add(QStringLiteral(" order by KDRQSJ, CFLSH0"));
    ReadWithPlanSettings(db, shortRange ? HospitalListPlan : TPlanSettings{}, [&] { read(list); });
}

void ReadCfcxRequests(DbSession& db, const CfcxFilter& f, const std::function<void(const SqlStatement&)>& read)
{
    // Requests always by the day they were ordered, both bounds by the first tick.
    bool shortRange = false;
    const SqlStatement days = prescriptionQueryDays(f, QStringLiteral("kdrq00"), false, shortRange);
    const SqlStatement whose = prescriptionQueryWhose(f, "brid00", "KDYS00");
    SqlStatement list(QStringLiteral("select * from vw_ys_mzzlcx where true"));
    list.add(whose.sql, whose.values).add(days.sql, days.values).add(QStringLiteral(" order by KDRQSJ, YJDJH0"));
    // A month's requests find their charge documents by key, not by a hash of every
    // document, for the reason the prescriptions give. A month's range is some 30 pages of
    // YJ_YW0000_KDRQ00, under the size from which the server splits an index's range among
    // workers; the planner then read the month's requests in parallel through the whole of
    // another index that begins with the executing department (YJ_YW0000_YJKSBH, about
    // 1,100 pages). So any range of the date index may be read in parallel here. A long
    // range of the whole hospital is priced and read as the server prices and reads.
    const bool hospitalLongRange = whose.sql.isEmpty() && !shortRange;
    ReadWithPlanSettings(db,
                         hospitalLongRange
                             ? TPlanSettings{}
                             : TPlanSettings{{QStringLiteral("random_page_cost"), QStringLiteral("1.1")},
                                             {QStringLiteral("min_parallel_index_scan_size"), QStringLiteral("0")}},
                         [&] { read(list); });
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
           {patientId.trimmed(), prescriptionQueryDay(today)});
    return st;
}
