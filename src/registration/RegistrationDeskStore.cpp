/*
 * Answers the registration desk's and the doctor's questions about a patient, visit or department,
 * mostly with one statement per function and no state kept between calls. Reads trim most texts
 * and turn missing rows into an empty value, none or nullopt. Of the writes, WritePatientRegion
 * commits by itself, whereas InsertComplaintRow and MarkReportedIfCarded open no unit of work and
 * leave that to the caller. MarkReportedIfCarded only updates, so the visit's row in YS_BRBQB0
 * must exist before it is called.
 */
#include "registration/RegistrationDeskStore.h"

#include "common/SharedRoutines.h"
#include "db/DbSession.h"
#include "db/SqlRoutines.h"
#include "db/StoredProc.h"
#include "db/UnitOfWork.h"

namespace {

// The visits with a record of the patient, the browse position itself aside.
const char* const RecordedVisits = "ghid00<>? and ghid00 in (select ghid00 from sf_brxxb0 b where brid00=?) and GHID00";

// Pairs are built by position, so callers must select the name first and the code second.
std::vector<std::pair<QString, QString>> namesAndCodes(DbResult rows)
{
    std::vector<std::pair<QString, QString>> out;
    while (rows.next())
        out.emplace_back(rows.text(0).trimmed(), rows.text(1).trimmed());
    return out;
}

}  // namespace

int CountPatientRegistrations(DbSession& db, DbId patient)
{
    return db
        .scalar({QStringLiteral("select count(*) from sf_brxxb0 where brid00=? and thbz00<>'0'"
                                " and GHLB00<>-99999"),
                 {patient.toDb()}})
        .toInt();
}

// The registration with the highest GHID00 is taken as the last one, whatever its THBZ00. The
// database clock does the reckoning, to one decimal: 90 minutes give 1.5. Without a registration
// the answer is nullopt, which must not be read as 0 hours.
std::optional<double> HoursSinceLastRegistration(DbSession& db, DbId patient)
{
    const QVariant hours =
        db.scalar({QStringLiteral("select round(cast(extract(epoch from (localtimestamp - to_timestamp(GHRQ00||GHSJ00,"
                                  "'YYYYMMDDHH24:MI:SS')))/3600 as numeric),1) from sf_brxxb0"
                                  " where GHID00=(select max(ghid00) from sf_brxxb0 b where brid00=?)"),
                   {patient.toDb()}});
    if (hours.isNull())
        return std::nullopt;
    return hours.toDouble();
}

QString AllowedRegistrationCategories(DbSession& db, int department, int doctor, const QVariant& patient)
{
    return db.scalar({QStringLiteral("select sf_ys_ghxz00(?,?,?)"), {department, doctor, patient}}).toString();
}

// The codes have to be numeric text, because the cast to numeric[] fails on anything else. A null
// SFYX00 counts as 'Y'.
std::vector<std::pair<QString, QString>> ReadRegistrationCategories(DbSession& db, const QStringList& codes)
{
    return namesAndCodes(db.exec({QStringLiteral("select LBMC00, LBBH00 from BM_GHLBB0 where coalesce(SFYX00,'Y')='Y'"
                                                 " and LBBH00<>-99999 and LBBH00 = ANY(CAST(? AS numeric[]))"
                                                 " order by LBBH00"),
                                  {SqlArrayValue(codes)}}));
}

// Looks first for a schedule row of today that covers the present time, then falls back on the
// doctor's own MRGHLB. Where rows overlap, the one ending first wins: at 11:30, 08:00:00-12:00:00
// goes before 11:00:00-17:00:00. Comparing the times as text works because they are zero-padded.
QString WalkInDefaultCategory(DbSession& db, int department, int doctor)
{
    const QVariant now =
        db.scalar({QStringLiteral("select GHLBBH from SF_YSGHHB where GHKSBH=? and GHYSBH=?"
                                  " and GHMZSJ=to_char(localtimestamp,'yyyymmdd')::bpchar"
                                  " and GHQSSJ<=to_char(localtimestamp,'hh24:mi:ss')::bpchar"
                                  " and GHJSSJ>=to_char(localtimestamp,'hh24:mi:ss')::bpchar order by GHJSSJ limit 1"),
                   {department, doctor}});
    if (!now.isNull() && !now.toString().trimmed().isEmpty())
        return now.toString().trimmed();
    return db.scalar({QStringLiteral("select MRGHLB from BM_YGBM00 where YGBH00=?"), {doctor}}).toString().trimmed();
}

std::vector<std::pair<QString, QString>> ReadPriorities(DbSession& db)
{
    return namesAndCodes(db.exec(QStringLiteral("select HZLBMC, HZLB00 from BM_HZLB00 order by HZLB00")));
}

// found separates a patient without a row from one whose three fields are blank.
PatientDeskFlags ReadPatientDeskFlags(DbSession& db, DbId patient)
{
    PatientDeskFlags f;
    auto row = db.exec({QStringLiteral("select SFYD00,GRSFEN,BRDYFW from BM_BRXXB0 where BRID00=?"), {patient.toDb()}});
    if (row.next()) {
        f.found = true;
        f.elderly = row.text(0).trimmed();
        f.cardKind = row.text(1).trimmed();
        f.region = row.text(2).trimmed();
    }
    return f;
}

// A patient number that matches no row is not reported; the unit then commits without a change.
void WritePatientRegion(DbSession& db, DbId patient, const QString& region)
{
    UnitOfWork work(db);
    db.exec({QStringLiteral("update bm_BRXXB0 set BRDYFW=? where BRID00=?"), {region, patient.toDb()}});
    work.commit();
}

// RecordedVisits ends in a bare GHID00 to which the comparison is appended here. It holds two
// placeholders and the comparison a third, hence from, patient, from.
bool HasRecordedVisit(DbSession& db, DbId patient, DbId from, bool earlier)
{
    return db.exec({QStringLiteral("select 1 from ys_brbqb0 where ") + QLatin1String(RecordedVisits) +
                        (earlier ? QStringLiteral("<? limit 1") : QStringLiteral(">? limit 1")),
                    {from.toDb(), patient.toDb(), from.toDb()}})
               .size() > 0;
}

// The nearest earlier visit is the largest smaller number, the nearest later one the smallest
// larger number. With recorded visits 5, 8 and 12 and from 8, the answers are 5 and 12; from 12,
// later gives none, as min over no rows is null. The conditions are those of HasRecordedVisit.
DbId AdjacentRecordedVisit(DbSession& db, DbId patient, DbId from, bool earlier)
{
    const QString sql = (earlier ? QStringLiteral("select max(ghid00) from ys_brbqb0 where ")
                                 : QStringLiteral("select min(ghid00) from ys_brbqb0 where ")) +
                        QLatin1String(RecordedVisits) + (earlier ? QStringLiteral("<?") : QStringLiteral(">?"));
    const QVariant found = db.scalar({sql, {from.toDb(), patient.toDb(), from.toDb()}});
    if (found.isNull() || found.toLongLong() <= 0)
        return DbId::none();
    return DbId::fromDb(found);
}

DbId LastRecordedVisit(DbSession& db, DbId patient)
{
    return DbId::fromDb(db.scalar({QStringLiteral("select coalesce(max(GHID00),0) from YS_BRBQB0 where GHID00 in"
                                                  " (select GHID00 from SF_BRXXB0 b where BRID00=?)"),
                                   {patient.toDb()}}));
}

bool VisitSeenBy(DbSession& db, DbId ghid, int doctor)
{
    return db.exec({QStringLiteral("select 1 from SF_BRXXB0 where GHID00=? and JZYS00=?"), {ghid.toDb(), doctor}})
               .size() > 0;
}

// Where a visit has several records, the one with the highest BRBQID is used. A blank or malformed
// FBRQ00 gives an invalid QDate, so check the date even when a value comes back.
std::optional<VisitOnset> ReadVisitOnset(DbSession& db, DbId ghid)
{
    auto record =
        db.exec({QStringLiteral("select FBRQ00, ZS0000 from YS_BRBQB0 where GHID00=? order by BRBQID desc limit 1"),
                 {ghid.toDb()}});
    if (!record.next())
        return std::nullopt;
    return VisitOnset{QDate::fromString(record.text(0).trimmed(), QStringLiteral("yyyyMMdd")),
                      record.text(1).trimmed()};
}

QString SpecialDiseaseText(DbSession& db, DbId patient)
{
    return db.scalar({QStringLiteral("select SF_YS_XSTSBZXX(?)"), {patient.toDb()}}).toString().trimmed();
}

// A null YXBZ00 counts as in use. No order is requested, so callers must not rely on the sequence
// of the names.
QStringList GeneralDictionaryNames(DbSession& db, const QString& list)
{
    QStringList names;
    auto q = db.exec({QStringLiteral("select MC0000 from BM_TYZD00 where ZDMC00=? and coalesce(YXBZ00,'1')='1'"
                                     " and MC0000 is not null"),
                      {list}});
    while (q.next())
        names << q.text(0).trimmed();
    return names;
}

// True when at least one of the codes is a disease with SFCRB0 other than '0' for which the
// patient has no card in the window. Cards are matched by disease name (JBMC00), not by code.
bool InfectiousUnreported(DbSession& db, const QStringList& codes, DbId patient, ReportWindow window)
{
    QString within;
    // The window narrows which cards count: under ThisYear a card from last December is ignored
    // and the disease is unreported again. Any other window adds no limit, so a card of any age
    // will do. The texts hold no placeholders, which keeps the bound values at two.
    if (window == ReportWindow::LastYear)
        within = QStringLiteral(" and c.CZRQ00>=to_char(localtimestamp - interval '365 days','YYYYMMDD')::bpchar");
    else if (window == ReportWindow::ThisYear)
        within = QStringLiteral(" and c.CZRQ00>=(to_char(localtimestamp,'YYYY')||'0101')::bpchar");
    return db.scalar({QStringLiteral("select count(*) from XT_ICD900 a where a.ICD900 = any(CAST(? AS text[]))"
                                     " and a.SFCRB0<>'0' and not exists (select 1 from YS_CRBDJ0 c where c.BRID00=?"
                                     " and c.JBMC00=a.JBMC00") +
                          within + u')',
                      {QVariant(codes), patient.toDb()}})
               .toLongLong() != 0;
}

Admission RunAdmissionRule(DbSession& db, int department, int doctor, DbId patient)
{
    TStoredProc sp(QStringLiteral("SP_YS_GHXZTS"), "SP_YS_GHXZTS", false,
                   {{"PGHKS00", TStoredProc::In, TStoredProc::Number},
                    {"PGHYS00", TStoredProc::In, TStoredProc::Number},
                    {"PBRID00", TStoredProc::In, TStoredProc::Number},
                    {"PRESULT", TStoredProc::Out, TStoredProc::Number},
                    {"PMSG000", TStoredProc::Out, TStoredProc::Text}});
    sp.setParam(QStringLiteral("PGHKS00"), department);
    sp.setParam(QStringLiteral("PGHYS00"), doctor);
    sp.setParam(QStringLiteral("PBRID00"), patient.toDb());
    sp.ExecProc(db);
    return {int(sp.ParamByName(QStringLiteral("PRESULT")).asInteger()),
            sp.ParamByName(QStringLiteral("PMSG000")).asString()};
}

QString DiagnosisRestriction(DbSession& db, const QString& category, int doctor, DbId ghid)
{
    return db.scalar({QStringLiteral("select SF_YS_GHZDXZ(?,?,?)"), {NumberOrNull(category), doctor, ghid.toDb()}})
        .toString();
}

// Number and time stamps come from the database, not the workstation. localtimestamp stays fixed
// within a transaction, so JZRQSJ, CZRQ00 and CZSJ00 describe one moment. If the row must stand or
// fall with other writes, the caller has to open the unit of work.
void InsertComplaintRow(DbSession& db, const ComplaintRow& row)
{
    db.exec({QStringLiteral("insert into YS_BRBQB0 (BRBQID,GHID00,GHH000,ZS0000,JZYS00,SJYS00,JZRQSJ,CZRQ00,CZSJ00,"
                            "JZYSXM,FBRQ00) values (nextval('SQ_YS_BRBQB0_BRBQID'),?,?,?,?,0,"
                            "to_char(localtimestamp,'YYYYMMDDHH24MI'),to_char(localtimestamp,'YYYYMMDD'),"
                            "to_char(localtimestamp,'HH24:MI:SS'),?,?)"),
             {row.ghid.toDb(), PadKey(row.ghh, 12), row.complaint, row.doctor, row.doctorName, row.onset}});
}

// A card counts in two cases: it names this visit, or the same doctor wrote it today for the
// patient under a smaller MZID00 that belongs to no registration. For visit 900, today's card
// under 850 counts only while no registration 850 exists; otherwise it belongs to that visit.
void MarkReportedIfCarded(DbSession& db, DbId ghid, DbId patient, int doctor)
{
    db.exec({QStringLiteral("update YS_BRBQB0 set YQBGBZ='1' where GHID00=? and (exists (select 1 from YS_CRBDJ0"
                            " where MZID00=?) or exists (select 1 from YS_CRBDJ0 where BRID00=? and CZY000=?"
                            " and CZRQ00=to_char(localtimestamp,'YYYYMMDD')::bpchar and MZID00<? and not exists"
                            " (select 1 from SF_BRXXB0 where GHID00=YS_CRBDJ0.MZID00)))"),
             {ghid.toDb(), ghid.toDb(), patient.toDb(), doctor, ghid.toDb()}});
}

// The hospital must be listed in the setting YS_TZDDYZJYYID, or the result is empty. The slashes
// around the id prevent partial hits: "/2/" is not found in "/12/3/", while "/12/" is.
std::vector<QStringList> PreparationsForDiagnoses(DbSession& db, const QString& ghid, const QString& hospitalId)
{
    auto rows = db.exec(
        {QStringLiteral("select distinct a.YPBM00, a.YPMC00, a.YPGG00 from VW_YS_BYZJYPDDYZD a, YS_BRZDXX b"
                        " where a.ZDICD0=trim(b.ICD900) and b.GHID00=?"
                        " and exists(select 1 from XT_XTCS00 where NAME00='YS_TZDDYZJYYID' and strpos(VALUE0, ?)>0)"
                        " order by a.YPBM00"),
         {NumberOrNull(ghid), u'/' + hospitalId + u'/'}});
    std::vector<QStringList> out;
    while (rows.next())
        out.push_back({rows.text(0).trimmed(), rows.text(1).trimmed(), rows.text(2).trimmed()});
    return out;
}

// The caller supplies the whole statement, and values must follow the order of its placeholders.
// Keys are lower-cased so lookups do not depend on how the driver spells column names; the values
// keep their database types and are not trimmed.
QList<QVariantMap> ReadOfferedRegistrations(DbSession& db, const QString& sql, const QVariantList& values)
{
    QList<QVariantMap> out;
    auto q = db.exec({sql, values});
    while (q.next()) {
        QVariantMap row;
        for (int i = 0; i < q.columnCount(); ++i)
            row.insert(q.columnName(i).toLower(), q.value(i));
        out << row;
    }
    return out;
}
