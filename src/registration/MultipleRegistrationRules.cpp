/*
 * Reads what a registration window needs to know about categories, cards and patients, and
 * registers one patient several times in a single unit of work. The functions keep no shared
 * state: each gets the session from its caller, and the patient id is the key that links most of
 * the reads. RegisterMany queries none of these itself; it takes the finished input, runs the
 * procedure once per registration and folds refusals and database errors into one outcome.
 */
#include "registration/MultipleRegistrationRules.h"

#include "common/SharedRoutines.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "db/StoredProc.h"
#include "db/UnitOfWork.h"

// Works in two steps: the database function answers a comma-separated list of codes, then the
// category table supplies their names. A category whose SFYX00 is null counts as valid.
std::vector<std::pair<QString, QString>> MultipleRegistrationCategories(DbSession& db, int department, int doctor,
                                                                        const QVariant& patient)
{
    // The parts are passed on as they are; one that is not a number makes the cast in the query
    // below fail, and that error reaches the caller.
    const QStringList allowed = db.scalar({QStringLiteral("select sf_ys_ghxz00(?,?,?)"), {department, doctor, patient}})
                                    .toString()
                                    .split(u',', Qt::SkipEmptyParts);
    auto rows = db.exec({QStringLiteral("select LBBH00, LBMC00 from BM_GHLBB0 where coalesce(SFYX00,'Y')='Y'"
                                        " and LBBH00 = ANY(CAST(? AS numeric[])) order by LBBH00"),
                         {SqlArrayValue(allowed)}});
    std::vector<std::pair<QString, QString>> out;
    // The query selects the code first, but the pair holds the name first, hence column 1 before
    // column 0.
    while (rows.next())
        out.emplace_back(rows.text(1).trimmed(), rows.text(0).trimmed());
    return out;
}

std::optional<MultipleRegistrationPatient> ReadMultipleRegistrationPatient(DbSession& db, qint64 patient)
{
    // An inner join: a patient whose fee class has no row in bm_brfbb0 is reported as unknown as
    // well.
    auto row = db.exec({QStringLiteral("select brxm00,brcsrq,brxb00,fbmc00 from bm_brxxb0 a,bm_brfbb0 b"
                                       " where a.fbbh00=b.fbbh00 and brid00=?"),
                        {patient}});
    if (!row.next())
        return std::nullopt;
    // Filled by position: the selected columns and the struct's fields must keep the same order
    // (name, birth, sex, fee class), since all are strings and a swap would still compile.
    return MultipleRegistrationPatient{row.text(0).trimmed(), row.text(1).trimmed(), row.text(2).trimmed(),
                                       row.text(3).trimmed()};
}

std::optional<double> ValidCardPatient(DbSession& db, const QString& cardNo)
{
    auto c = db.exec({QStringLiteral("select ICKH00,YGBH00,BRID00,KMH000,ZT0000 from IC_YHXX00"
                                     " where ICKH00 = ? and zt0000='1'"),
                      {cardNo}});
    if (!c.next())
        return std::nullopt;
    // Column 2 is BRID00. A null there converts to 0, which keeps a card without a patient apart
    // from no valid card at all.
    return c.value(2).toDouble();
}

bool IsStaffPatient(DbSession& db, qint64 patient)
{
    // Only the existence of a row matters; several rows for one patient answer the same as one.
    return !db.exec({QStringLiteral("select 1 from bm_ygbm00 where brid00=?"), {patient}}).isEmpty();
}

QString PatientRecordNo(DbSession& db, qint64 patient)
{
    const QVariant v = db.scalar({QStringLiteral("select brblh0 from bm_brxxb0 where brid00=?"), {patient}});
    return v.isNull() ? QString() : v.toString().trimmed();
}

// Numbers gather in the outcome while the loop runs and are dropped again on failure, so done and
// numbers have to be settled after the try block.
MultipleRegistrationOutcome RegisterMany(DbSession& db, TStoredProc& sp, const MultipleRegistrationInput& in)
{
    MultipleRegistrationOutcome out;
    // Declared outside the try block because both the handler and the final message need what the
    // procedure last answered.
    QString userMsg, systemMsg;
    bool failed = false;
    try {
        UnitOfWork work(db);
        for (int i = 0; i < in.count; ++i) {
            // The object is reused on each pass, so the number it returned last time is blanked
            // before the next call.
            sp.setParam(QStringLiteral("AS_GHH000"), QString());
            sp.setParam(QStringLiteral("AS_YBGHH0"), QStringLiteral("0"));
            sp.setParam(QStringLiteral("AS_BRBLH0"), in.recordNo);
            sp.setParam(QStringLiteral("AS_GHLBMC"), in.categoryName);
            sp.setParam(QStringLiteral("AD_BRID00"), in.patient);
            sp.setParam(QStringLiteral("AS_SFCZ00"), in.followUp ? QStringLiteral("1") : QStringLiteral("0"));
            sp.setParam(QStringLiteral("AS_XM0000"), in.name);
            sp.setParam(QStringLiteral("AS_XB0000"), in.sex);
            sp.setParam(QStringLiteral("AS_CSRQ00"), in.birth);
            sp.setParam(QStringLiteral("AS_FBMC00"), in.feeClass);
            // Doctor and department come from the input here, not from the login session as in
            // FreeRegistration::Register; each goes in twice.
            sp.setParam(QStringLiteral("AD_GHY000"), in.doctor);
            sp.setParam(QStringLiteral("AS_GHYXM0"), in.doctorName);
            sp.setParam(QStringLiteral("AD_CZYKS0"), in.dept);
            sp.setParam(QStringLiteral("AD_GHKS00"), in.dept);
            sp.setParam(QStringLiteral("AD_JZYS00"), in.doctor);
            sp.setParam(QStringLiteral("AS_JZYSXM"), in.doctorName);
            sp.setParam(QStringLiteral("AS_YJJXH0"), QStringLiteral("0"));
            // No limit is set on the fee here, whereas FreeRegistration::Register refuses one
            // above 0.
            sp.setParam(QStringLiteral("AD_GHF000"), in.total.toDb());
            sp.setParam(QStringLiteral("AD_GRZHZF"), 0);
            sp.setParam(QStringLiteral("AD_TCJJZF"), 0);
            sp.setParam(QStringLiteral("AD_ZFJE00"), in.cash.toDb());
            sp.setParam(QStringLiteral("AS_ZPZH00"), QStringLiteral("0"));
            sp.setParam(QStringLiteral("AS_YBID00"), QStringLiteral("0"));
            sp.setParam(QStringLiteral("AS_YBKH00"), QStringLiteral("0"));
            sp.setParam(QStringLiteral("AS_GHRQ00"), QString());
            sp.setParam(QStringLiteral("AS_SFYYGH"), QStringLiteral("N"));
            sp.setParam(QStringLiteral("AS_SFSBLF"), QStringLiteral("N"));
            // Fixed at "0" whatever the cash amount is; FreeRegistration::Register derives it from
            // its cash flag.
            sp.setParam(QStringLiteral("AS_CZBZ00"), QStringLiteral("0"));
            sp.setParam(QStringLiteral("AS_BRZY00"), QString());
            sp.setParam(QStringLiteral("AS_BRMZ00"), QString());
            sp.setParam(QStringLiteral("AS_BRZJLX"), QStringLiteral("身份证"));
            sp.setParam(QStringLiteral("AS_BRZJBH"), QVariant());
            sp.setParam(QStringLiteral("AS_TYDWMC"), QVariant());
            sp.setParam(QStringLiteral("AS_GFZH00"), QStringLiteral(" "));
            sp.setParam(QStringLiteral("AS_SFNLYD"), in.elderly ? QStringLiteral("Y") : QStringLiteral("N"));
            sp.setParam(QStringLiteral("AS_HZLB00"), in.priority.trimmed());
            sp.setParam(QStringLiteral("AS_BRJTDZ"), QString());
            sp.setParam(QStringLiteral("AS_FPXH00"), QStringLiteral("0"));
            // Sent in addition to the parameters that FreeRegistration::Register gives the same
            // procedure.
            sp.setParam(QStringLiteral("AS_ZSQGFF"), QStringLiteral("N"));
            sp.ExecProc(db);
            userMsg = sp.ParamByName(QStringLiteral("AS_YHMSG0")).asString();
            systemMsg = sp.ParamByName(QStringLiteral("AS_SYSMSG")).asString();
            if (!userMsg.isEmpty() || !systemMsg.isEmpty()) {
                failed = true;
                break;  // the unit rolls back the earlier registrations of this click
            }
            out.numbers << sp.ParamByName(QStringLiteral("AS_GHH000")).asString().trimmed();
        }
        // After a refusal the commit is skipped and the unit ends uncommitted. A count of 0
        // commits nothing and still reports done.
        if (!failed)
            work.commit();
    } catch (const DbError& e) {
        // Also reached when the commit itself fails, after all numbers were collected.
        failed = true;
        // The procedure's own messages take precedence; the database's text only fills in when
        // both are empty.
        if (userMsg.isEmpty() && systemMsg.isEmpty())
            systemMsg = e.text();
    }
    out.done = !failed;
    if (failed) {
        // With a count of 3 refused on the third pass, two numbers are held here although their
        // registrations were rolled back; the caller must not see them.
        out.numbers.clear();
        out.message = userMsg + systemMsg;
    }
    return out;
}

std::vector<QStringList> PatientValidRegistrations(DbSession& db, qint64 patient)
{
    // A time such as 08:30:15 is cut to 08:30 and joined to the date. The case expressions have no
    // else, so other codes give null instead of a label. A registration whose category is missing
    // from BM_GHLBB0 is not listed.
    auto rows = db.exec(
        {QStringLiteral("select G.GHH000,L.LBMC00,G.GHRQ00||' '||SUBSTR(G.GHSJ00,1,5) GHRQSJ,"
                        "G.GHYXM0,JZYSXM,JZRQ00,case G.SFCZ00 when '0' then '初诊' when '1' then '复诊' end SFCZ00,"
                        "case G.THBZ00 when '0' then '已退' end THBZ00 from VW_YS_YXGH00 g,BM_GHLBB0 L "
                        "where BRID00=? AND G.GHLB00=L.LBBH00 order by G.GHH000"),
         {patient}});
    std::vector<QStringList> out;
    while (rows.next()) {
        QStringList row;
        // Must match the eight selected columns; their order is the order of the texts in each
        // row.
        for (int c = 0; c < 8; ++c)
            row << rows.text(c).trimmed();
        out.push_back(row);
    }
    return out;
}
