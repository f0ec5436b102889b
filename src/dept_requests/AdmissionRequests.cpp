/*
 * Checks whether a patient may be requested for admission, and reads and writes the pending
 * requests in YS_BRZYSQ. A caller takes the rules from Current(), resolves a record number to a
 * patient with CheckAdmissionPatient, and passes the patient's id on in the request. Each write
 * runs in its own unit of work and answers with an empty string or a text to show; a DbError
 * raised by the reads and checks goes through to the caller. JSBZ00 = '0' marks a pending request,
 * and the changes and deletions touch no other row.
 */
#include "dept_requests/AdmissionRequests.h"

#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "db/Parameter.h"
#include "db/UnitOfWork.h"

namespace {

// A code of 0 or below is written as NULL: 0 gives NULL, 12 gives 12.
QVariant orNull(int code)
{
    return code > 0 ? QVariant(code) : QVariant();
}

// Tests for emptiness only. Callers trim the bed first, so a bed of spaces becomes NULL too.
QVariant textOrNull(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

}  // namespace

AdmissionRules AdmissionRules::Current()
{
    AdmissionRules r;
    // The parameter states the opposite, hence the negation; the other rules are copied as they
    // are.
    r.RegistrationRequired = !WsParams.AdmissionWithoutRegistration;
    r.CardHolderMustSwipe = WsParams.YS_ZYSQSFXYDK;
    r.ExtraBedsOffered = WsParams.AdmissionExtraBedsOffered;
    r.DepartmentRequired = WsParams.AdmissionDepartmentRequired;
    r.DiagnosisRequired = WsParams.YS_ZYSQZDSFBT;
    return r;
}

QString ExtraBedCondition(const AdmissionRules& rules)
{
    return rules.ExtraBedsOffered ? QString() : QStringLiteral(" and COALESCE(CWXZ00, '0') <> '1'");
}

// The checks run in a fixed order and the first refusal ends them: unknown number, patient in
// hospital, no registration, card not swiped. PatientId and Name are filled only after the first
// two, so an Unknown or InHospital result carries id 0 and no name.
AdmissionPatient CheckAdmissionPatient(DbSession& db, const QString& recordNo, bool applying, bool byCard,
                                       const AdmissionRules& rules, bool (*hasCard)(const QString& patientId))
{
    AdmissionPatient p;
    p.RecordNo = recordNo.trimmed();
    DbResult row =
        db.exec({QStringLiteral("select BRID00, BRXM00, ZYZT00 from BM_BRXXB0 where BRBLH0 = ?"), {p.RecordNo}});
    if (!row.next()) {
        p.Warning = QStringLiteral("该病历号病人不存在！");
        p.Refused = AdmissionPatient::Unknown;
        return p;
    }
    if (row.value(2).toString().trimmed() == QLatin1String("1")) {
        p.Warning = QStringLiteral("该病人是在院病人，不需要申请！");
        p.Refused = AdmissionPatient::InHospital;
        return p;
    }
    p.PatientId = row.value(0).toLongLong();
    p.Name = row.value(1).toString().trimmed();
    if (rules.RegistrationRequired) {
        DbResult reg = db.exec({QStringLiteral("select BRID00 from VW_YS_YXGH00 r where exists "
                                               "(select 1 from BM_BRXXB0 b where b.BRID00 = r.BRID00 and b.BRBLH0 = ?) "
                                               "limit 1"),
                                {p.RecordNo}});
        if (!reg.next()) {
            p.Warning = QStringLiteral("该病人没有有效挂号,无法申请！");
            p.Refused = AdmissionPatient::NoRegistration;
            return p;
        }
        // The registration query accepts any patient row with this record number, so the id is
        // taken from the row that really has the registration.
        p.PatientId = reg.value(0).toLongLong();
    }
    // Matters only when a new request is made from a typed number; looking up without applying, or
    // reading the card, skips it.
    if (applying && !byCard && rules.CardHolderMustSwipe) {
        const QString id = QString::number(p.PatientId);
        const bool desk = db.exec({QStringLiteral("select 1 from SF_BRXXB0 where BRID00 = ? and LBBH00 = '0' limit 1"),
                                   {p.PatientId}})
                              .next();
        // A patient with an SF_BRXXB0 row of LBBH00 '0' is let through without asking about a
        // card. A null hasCard also means no refusal.
        if (!desk && hasCard && hasCard(id)) {
            p.Warning = QStringLiteral("持卡病人，请选择读卡操作！");
            p.Refused = AdmissionPatient::CardHolder;
        }
    }
    return p;
}

std::optional<QString> RecordNoOfRegistration(DbSession& db, const QString& registrationNo)
{
    DbResult r = db.exec({QStringLiteral("select b.BRBLH0 from VW_YS_YXGH00 g join BM_BRXXB0 b on b.BRID00 = g.BRID00 "
                                         "where g.GHH000 = ? limit 1"),
                          {registrationNo.trimmed()}});
    if (!r.next())
        return std::nullopt;
    return r.value(0).toString().trimmed();
}

std::optional<QString> RecordNoOfPatient(DbSession& db, const QString& patientId)
{
    bool ok = false;
    const qint64 id = patientId.trimmed().toLongLong(&ok);
    // Text that is not a whole number answers none without a query.
    if (!ok)
        return std::nullopt;
    DbResult r = db.exec({QStringLiteral("select BRBLH0 from BM_BRXXB0 where BRID00 = ?"), {id}});
    if (!r.next())
        return std::nullopt;
    return r.value(0).toString().trimmed();
}

std::optional<QString> PendingAdmissionQuestion(DbSession& db, qint64 patientId, const QString& patientName)
{
    // The left joins keep the request when its doctor or department has no master row; the
    // question then shows a blank in that place. Dates are YYYYMMDD text, so comparing and sorting
    // them as text follows the calendar, and today is the server's date.
    DbResult r = db.exec({QStringLiteral("select c.ZWXM00, d.BMMC00 from YS_BRZYSQ b "
                                         "left join BM_YGBM00 c on c.YGBH00 = b.YSGZH0 "
                                         "left join BM_BMBM00 d on d.BMBH00 = b.KSH000 "
                                         "where b.BRID00 = ? and b.SQRQ00 <= to_char(localtimestamp, 'YYYYMMDD') "
                                         "and b.JSBZ00 = '0' order by b.SQRQ00 desc, b.SQSJ00 desc limit 1"),
                          {patientId}});
    if (!r.next())
        return std::nullopt;
    return QStringLiteral("病人 ") + patientName + QStringLiteral(" 已经有 ") + r.value(0).toString().trimmed() +
           QStringLiteral(" 医生的 ") + r.value(1).toString().trimmed() +
           QStringLiteral(" 住院申请记录，请问是否覆盖重新申请？");
}

bool BedAlreadyRequested(DbSession& db, const QString& bed)
{
    return db
        .exec({QStringLiteral("select 1 from YS_BRZYSQ where JSBZ00 = '0' and CH0000 = ? limit 1"), {bed.trimmed()}})
        .next();
}

QString ApplyAdmission(DbSession& db, AdmissionRequest& request, const QString& patientName)
{
    try {
        // Declared inside the try, so on an exception the unit is rolled back before the handler
        // builds its message.
        UnitOfWork work(db);
        const QString id = db.scalar(QStringLiteral("select nextval('SQ_YS_BRZYSQ_ZYSQID')::text")).toString();
        // Shares the unit with the insert: if the insert fails, the replaced requests come back. A
        // pending request dated after today is not deleted.
        db.exec(
            {QStringLiteral("delete from YS_BRZYSQ where BRID00 = ? and SQRQ00 <= to_char(localtimestamp, 'YYYYMMDD') "
                            "and JSBZ00 = '0'"),
             {request.PatientId}});
        db.exec(
            {QStringLiteral("insert into YS_BRZYSQ (ZYSQID, BRID00, SQKS00, YSGZH0, SQRQ00, SQSJ00, JSBZ00, BQH000, "
                            "KSH000, CH0000, ZDMC00, ZDM000) values (?, ?, ?, ?, to_char(localtimestamp, 'YYYYMMDD'), "
                            "to_char(localtimestamp, 'HH24:MI:SS'), '0', ?, ?, ?, ?, ?)"),
             {id, request.PatientId, request.DeptNo, request.EmpNo, request.Ward, orNull(request.Department),
              textOrNull(request.Bed.trimmed()), request.Diagnosis.trimmed(), textOrNull(request.DiseaseCode)}});
        work.commit();
        // Set only after the commit, so a failed attempt leaves the caller's request without a new
        // id.
        request.Id = id;
        return {};
    } catch (const DbError& e) {
        // Another request of the patient that the ward has not received stands in the way.
        if (e.sqlState() == QLatin1String("23505"))
            return QStringLiteral("'") + patientName + QStringLiteral("'已做住院申请!");
        return DBErrorMessage(e.text());
    }
}

QString ModifyAdmission(DbSession& db, const AdmissionRequest& request)
{
    try {
        UnitOfWork work(db);
        // A request the ward received since the list was read keeps what it is.
        DbResult r = db.exec(
            {QStringLiteral(
                 "update YS_BRZYSQ set BRID00 = ?, SQKS00 = ?, YSGZH0 = ?, "
                 "SQRQ00 = to_char(localtimestamp, 'YYYYMMDD'), SQSJ00 = to_char(localtimestamp, 'HH24:MI:SS'), "
                 "BQH000 = ?, KSH000 = ?, CH0000 = ?, ZDMC00 = ?, ZDM000 = ? "
                 "where ZYSQID = ? and JSBZ00 = '0'"),
             {request.PatientId, request.DeptNo, request.EmpNo, request.Ward, orNull(request.Department),
              textOrNull(request.Bed.trimmed()), request.Diagnosis.trimmed(), textOrNull(request.DiseaseCode),
              request.Id}});
        // No row matches once the request is gone or no longer pending. Returning here leaves the
        // unit uncommitted, and its destructor rolls it back.
        if (r.numRowsAffected() != 1)
            return QStringLiteral("更改出错!");
        work.commit();
        return {};
    } catch (const DbError&) {
        return QStringLiteral("更改出错!");
    }
}

QString DeleteAdmission(DbSession& db, const QString& id)
{
    try {
        UnitOfWork work(db);
        DbResult r = db.exec({QStringLiteral("delete from YS_BRZYSQ where ZYSQID = ? and JSBZ00 = '0'"), {id}});
        // As in ModifyAdmission, a count other than 1 leaves through the rollback.
        if (r.numRowsAffected() != 1)
            return QStringLiteral("删除出错!");
        work.commit();
        return {};
    } catch (const DbError&) {
        return QStringLiteral("删除出错!");
    }
}

DbResult LoadAdmissionList(DbSession& db, int deptNo, int empNo)
{
    // A bed matches the view only when ward, department and bed number all agree. Without a match
    // the ward and department names fall back to BM_BMBM00, while the bed grade and staff columns
    // stay NULL.
    return db.exec(
        {QStringLiteral(
             "select a.ZYSQID, a.BRID00, b.BRXM00, a.SQKS00, a.YSGZH0, a.SQRQ00, a.SQSJ00, a.JSBZ00, a.BQH000, "
             "a.KSH000, a.CH0000, a.ZDMC00, a.ZDM000, b.BRBLH0, "
             "COALESCE(c.BQMC00, w.BMMC00) as BQMC00, COALESCE(c.KSMC00, d.BMMC00) as KSMC00, c.CWDJMC, "
             "c.CWSF00, c.ZYYSXM, c.ZZYSXM, c.ZRYSXM, c.ZRHSXM "
             "from YS_BRZYSQ a join BM_BRXXB0 b on b.BRID00 = a.BRID00 "
             "left join VW_YS_BQCW c on c.BQH000 = a.BQH000 and c.KSH000 = a.KSH000 and c.CH0000 = a.CH0000 "
             "left join BM_BMBM00 w on w.BMBH00 = a.BQH000 "
             "left join BM_BMBM00 d on d.BMBH00 = a.KSH000 "
             "where a.SQKS00 = ? and a.YSGZH0 = ? and a.JSBZ00 = '0' "
             "order by a.SQRQ00 desc, a.SQSJ00 desc"),
         {deptNo, empNo}});
}

DbResult ReadWards(DbSession& db, const QString& hospital, bool ofHospital)
{
    // Only the operator differs between the two lists. COALESCE on both sides keeps the comparison
    // from becoming NULL, so a ward without a hospital code still appears among the others when
    // hospital is given.
    return db.exec({QStringLiteral("select BMBH00, BMMC00 from BM_BMBM00 where BMXZ00 = '9' and "
                                   "COALESCE(CZBZ00, '0') <> '2' and FLAG00 = '1' and COALESCE(YYID00, '') ") +
                        (ofHospital ? QStringLiteral("=") : QStringLiteral("<>")) +
                        QStringLiteral(" COALESCE(?::text, '') order by BMBH00"),
                    {hospital}});
}

DbResult ReadEmptyBeds(DbSession& db, const QString& ward, const AdmissionRules& rules)
{
    // The always true condition lets each further one begin with " and ". Values are appended in
    // the order of their placeholders.
    QString sql = QStringLiteral("select * from VW_YS_BQCW where 1=1");
    QVariantList values;
    if (!ward.isEmpty()) {
        sql += QStringLiteral(" and BQH000 = ?");
        // Ward text that is not a number converts to 0 and so searches ward 0.
        values << ward.toInt();
    }
    sql += ExtraBedCondition(rules) + QStringLiteral(" order by BQMC00, CWDJMC, CH0000");
    return db.exec({sql, values});
}

DbResult ReadWardDepartments(DbSession& db, int ward, const AdmissionRules& rules)
{
    // The view may hold several rows for one department; distinct reduces them to one.
    return db.exec({QStringLiteral("select distinct BQH000, KSH000, KSMC00 from VW_YS_BQCW_ZYSQ where BQH000 = ?") +
                        ExtraBedCondition(rules) + QStringLiteral(" order by KSH000"),
                    {ward}});
}
