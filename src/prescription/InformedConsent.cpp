/*
 * Keeps the consent form for a prescription in which a drug's amount exceeds the limit on its drug
 * record. EditInformedConsent compares whether a form is stored with whether a line is over the
 * limit, then opens the form dialog, removes the stored form or does nothing. LoadNew fills a form
 * from the prescription, patient, department and doctor records; LoadStored starts from the stored
 * row instead. Both rebuild the drug text from the prescription lines as they now stand. Save and
 * Remove each run in their own unit of work.
 */
#include "prescription/InformedConsent.h"
#include "common/DbErrorText.h"
#include "common/TextColumns.h"
#include "db/DbError.h"
#include "db/DbResult.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "core/TextRoutines.h"
#include "db/UnitOfWork.h"
#include "prescription/PrescriptionRecords.h"
#include "prescription/TFrmYS_CFZQTYS.h"

namespace {

// A database null and a value of blanks both come out as the empty string, so a caller needs only
// isEmpty, as LoadNew does for the phone.
QString ZqText(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

// Cut to Columns display columns, then padded with blanks to them.
QString ZqFixWidth(const QString& text, int columns)
{
    QString t = LeftColumns(text, columns);
    while (TextColumns(t) < columns)
        t += u' ';
    return t;
}

// The whole years from a "YYYYMMDD" birth date to now, rounded up as months / 12 are,
// followed by "岁"; empty for a date that is no date.
const char* const kZqAge = "case when p.BRCSRQ ~ '^[0-9]{8}$' then ceil(((extract(year from age(localtimestamp, "
                           "to_date(p.BRCSRQ,'YYYYMMDD')::timestamp)) * 12 + extract(month from age(localtimestamp, "
                           "to_date(p.BRCSRQ,'YYYYMMDD')::timestamp)) + extract(day from age(localtimestamp, "
                           "to_date(p.BRCSRQ,'YYYYMMDD')::timestamp)) / 31.0) / 12))::int || '岁' end";

}  // namespace

// Lists just the lines over their limit, in CFID00 order. With a limit of 10, an amount of 15 is
// listed and an amount of 10 is not; a limit of zero or null counts as no limit. The condition is
// the same as in HasOverDoseLine and must change together with it, or a form could be asked for
// with no drugs on it.
QString InformedConsent::DrugText(const QString& cflsh0)
{
    auto q =
        m_db.exec({QStringLiteral("select a.YPMC00, a.CSL000 from YS_CFMX00 a join BM_YD0000 b on b.YPNM00 = a.YPNM00 "
                                  "where a.CFLSH0 = ? and b.ZDXL00 > 0 and a.CSL000 > b.ZDXL00 order by a.CFID00"),
                   {PadKey(cflsh0.trimmed(), PrescriptionNoWidth)}});
    QStringList lines;
    while (q.next())
        lines << ZqFixWidth(ZqText(q.value(0)), 16) + QStringLiteral(",用量为:") +
                     ZqFixWidth(WithoutTrailingZeros(ZqText(q.value(1))), 4) + u';';
    return lines.join(QStringLiteral("\r\n"));
}

// Takes the diagnoses of the whole registration, not of one prescription. Each is closed by a
// semicolon, the last one too: A and B give "A;B;".
QString InformedConsent::DiagnosisText(const QString& ghid)
{
    auto q = m_db.exec(
        {QStringLiteral("select ZDMC00 from YS_BRZDXX where GHID00 = ? order by ZZDBZ0"), {NumberOrNull(ghid)}});
    QString text;
    while (q.next())
        text += ZqText(q.value(0)) + u';';
    return text;
}

// One line over its limit is enough, so the query stops at the first.
bool InformedConsent::HasOverDoseLine(const QString& cflsh0)
{
    return m_db.exec({QStringLiteral(
                          "select 1 from YS_CFMX00 a join BM_YD0000 b on b.YPNM00 = a.YPNM00 where a.CFLSH0 = ? "
                          "and b.ZDXL00 > 0 and a.CSL000 > b.ZDXL00 limit 1"),
                      {PadKey(cflsh0.trimmed(), PrescriptionNoWidth)}})
               .size() > 0;
}

// The stored number is trimmed in the query and the argument here, so blank padding on either side
// makes no difference.
bool InformedConsent::Exists(const QString& cflsh0)
{
    return m_db.exec({QStringLiteral("select 1 from YS_ZQTYS0 where trim(CFLSH0) = ? limit 1"), {cflsh0.trimmed()}})
               .size() > 0;
}

// The values are read by position, so the select list and the indexes 0 to 12 must change
// together.
ConsentForm InformedConsent::LoadNew(const QString& cflsh0)
{
    ConsentForm f;
    f.hospital = Login().HospitalName;
    f.CFLSH0 = cflsh0.trimmed();
    auto q = m_db.exec(
        {QStringLiteral("select h.BRID00, h.GHID00, h.GHH000, h.YSGZH0, h.GHKS00, p.BRXM00, p.BRXB00, ") +
             QString::fromUtf8(kZqAge) +
             QStringLiteral(
                 " as BRNL, (select min(c.ICKH00) from IC_YHXX00 c where c.BRID00 = h.BRID00 and c.ZT0000 = '1'), "
                 "h.SRRQ00, d.BMMC00, e.ZWXM00, (select k.BRDH00 from BM_BRXXB0 k where k.BRID00 = e.BRID00) "
                 "from YS_CFXXB0 h join BM_BRXXB0 p on p.BRID00 = h.BRID00 "
                 "left join BM_BMBM00 d on d.BMBH00 = h.GHKS00 left join BM_YGBM00 e on e.YGBH00 = h.YSGZH0 "
                 "where h.CFLSH0 = ?"),
         {PadKey(f.CFLSH0, PrescriptionNoWidth)}});
    // A missing prescription or patient record ends here without found being set; a missing
    // department or doctor only leaves its name empty, because those are left joins.
    if (!q.next())
        return f;
    f.found = true;
    f.BRID00 = ZqText(q.value(0));
    f.GHID00 = ZqText(q.value(1));
    f.GHH000 = ZqText(q.value(2));
    f.YSGZH0 = ZqText(q.value(3));
    f.GHKS00 = ZqText(q.value(4));
    f.BRXM00 = ZqText(q.value(5));
    f.BRXB00 = ZqText(q.value(6));
    f.age = ZqText(q.value(7));
    f.ICKH00 = ZqText(q.value(8));
    f.SRRQ00 = ZqText(q.value(9));
    f.BMMC00 = ZqText(q.value(10));
    f.ZWXM00 = ZqText(q.value(11));
    f.contact = ZqText(q.value(12));
    // The phone comes from the doctor's own entry in the patient table, reached through the staff
    // record; this flag records that none was there.
    f.doctorWithoutPhone = f.contact.isEmpty();
    // Needs GHID00 and so must follow the reading of the row.
    f.diagnosis = DiagnosisText(f.GHID00);
    f.drugs = DrugText(f.CFLSH0);
    return f;
}

// Phone and diagnosis are the ones saved with the form, while department and doctor names come
// through the prescription. That join is a left join, so the form still loads when the
// prescription row is gone. Should several forms carry the number, the lowest TYSID0 is taken.
ConsentForm InformedConsent::LoadStored(const QString& cflsh0)
{
    ConsentForm f;
    f.hospital = Login().HospitalName;
    f.CFLSH0 = cflsh0.trimmed();
    auto q = m_db.exec(
        {QStringLiteral("select z.BRID00, z.GHID00, z.GHH000, z.YSGZH0, z.CFKJKS, p.BRXM00, p.BRXB00, ") +
             QString::fromUtf8(kZqAge) +
             QStringLiteral(
                 " as BRNL, (select min(c.ICKH00) from IC_YHXX00 c where c.BRID00 = z.BRID00 and c.ZT0000 = '1'), "
                 "h.SRRQ00, d.BMMC00, e.ZWXM00, z.YSLXDH, z.JBZD00 "
                 "from YS_ZQTYS0 z join BM_BRXXB0 p on p.BRID00 = z.BRID00 "
                 "left join YS_CFXXB0 h on h.CFLSH0 = rpad(z.CFLSH0, 16)::bpchar "
                 "left join BM_BMBM00 d on d.BMBH00 = h.GHKS00 left join BM_YGBM00 e on e.YGBH00 = h.YSGZH0 "
                 "where trim(z.CFLSH0) = ? order by z.TYSID0 limit 1"),
         {f.CFLSH0}});
    if (!q.next())
        return f;
    f.found = true;
    f.BRID00 = ZqText(q.value(0));
    f.GHID00 = ZqText(q.value(1));
    f.GHH000 = ZqText(q.value(2));
    f.YSGZH0 = ZqText(q.value(3));
    f.GHKS00 = ZqText(q.value(4));
    f.BRXM00 = ZqText(q.value(5));
    f.BRXB00 = ZqText(q.value(6));
    f.age = ZqText(q.value(7));
    f.ICKH00 = ZqText(q.value(8));
    f.SRRQ00 = ZqText(q.value(9));
    f.BMMC00 = ZqText(q.value(10));
    f.ZWXM00 = ZqText(q.value(11));
    f.contact = ZqText(q.value(12));
    // Not trimmed, unlike the other fields, so blanks and line breaks at the ends of the saved
    // text are kept.
    f.diagnosis = q.value(13).isNull() ? QString() : q.value(13).toString();
    f.drugs = DrugText(f.CFLSH0);
    return f;
}

// form.CFLSH0 must arrive without padding, as both load methods leave it, because it is compared
// with the trimmed column as it is.
void InformedConsent::Save(const ConsentForm& form, bool isNew, const QString& operatorId)
{
    UnitOfWork work(m_db);
    // SQL text, not a bound value: it supplies two columns, date and time, from the database
    // clock. PostgreSQL holds localtimestamp fixed within a transaction, so the two cannot
    // straddle midnight.
    const QString stamp = QStringLiteral("to_char(localtimestamp,'YYYYMMDD'), to_char(localtimestamp,'HH24:MI:SS')");
    // One consent per prescription: a second save of a "new" consent (another window,
    // or the same prescription opened twice) updates the one stored.
    const bool stored =
        m_db.exec({QStringLiteral("select 1 from YS_ZQTYS0 where trim(CFLSH0) = ? for update"), {form.CFLSH0}}).size() >
        0;
    if (isNew && !stored) {
        m_db.exec(
            {QStringLiteral("insert into YS_ZQTYS0 (TYSID0, BRID00, GHID00, GHH000, CFLSH0, YSGZH0, CFKJKS, JBZD00, "
                            "CFMX00, YSLXDH, CZY000, CZRQ00, CZSJ00) values (nextval('SQ_YS_ZQTYS0_TYSID0'), ?, ?, ?, "
                            "?, ?, ?, ?, ?, ?, ?, ") +
                 stamp + u')',
             {NumberOrNull(form.BRID00), NumberOrNull(form.GHID00), form.GHH000, form.CFLSH0, NumberOrNull(form.YSGZH0),
              NumberOrNull(form.GHKS00), form.diagnosis, form.drugs, form.contact.trimmed(),
              NumberOrNull(operatorId)}});
    } else {
        // Patient, registration, doctor and department stay as first inserted; only the diagnosis,
        // phone, drugs, operator and time stamp are replaced.
        m_db.exec({QStringLiteral(
                       "update YS_ZQTYS0 set JBZD00 = ?, YSLXDH = ?, CZY000 = ?, CFMX00 = ?, (CZRQ00, CZSJ00) = (") +
                       stamp + QStringLiteral(") where trim(CFLSH0) = ?"),
                   {form.diagnosis, form.contact.trimmed(), NumberOrNull(operatorId), form.drugs, form.CFLSH0}});
    }
    work.commit();
}

// Having no stored form is no error: the delete then affects no row.
void InformedConsent::Remove(const QString& cflsh0)
{
    UnitOfWork work(m_db);
    m_db.exec({QStringLiteral("delete from YS_ZQTYS0 where trim(CFLSH0) = ?"), {cflsh0.trimmed()}});
    work.commit();
}

void EditInformedConsent(QWidget* parent, DbSession& db, const QString& cflsh0, const QString& operatorId)
{
    InformedConsent consent(db);
    try {
        const bool exists = consent.Exists(cflsh0);
        const bool over = consent.HasOverDoseLine(cflsh0);
        if (!exists && over) {
            TFrmYS_CFZQTYS::Open(parent, db, cflsh0, true, operatorId);
        } else if (exists && !over) {
            // The prescription no longer exceeds any limit, so its form is dropped without asking.
            consent.Remove(cflsh0);
        } else if (exists && over) {
            if (MessageBoxes().question(QStringLiteral("处方 ") + cflsh0.trimmed() +
                                            QStringLiteral(" 存在已经编辑过的使用知情同意书，请问是否进行重新编辑？"),
                                        QStringLiteral("提示"), false, IMessageBoxes::No) == IMessageBoxes::Yes)
                TFrmYS_CFZQTYS::Open(parent, db, cflsh0, false, operatorId);
        }
    } catch (const DbError& e) {
        // Database errors from the checks, the removal or the dialog call end here as a message
        // and do not reach the caller.
        ShowDBError(QStringLiteral("知情同意书"), e);
    }
}
