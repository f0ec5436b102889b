/*
 * Reads and writes the template tables for whole records, single sections and phrases, along with
 * exam items, the character palette, dictionary lists and patients' past visits. A template row is
 * found by code, owner and scope; the first character of a code gives the scope, and the scope
 * with the current login gives the owner. Saving under a node calls a database procedure that adds
 * the row, then fills the row in the same transaction. Methods that open a UnitOfWork commit by
 * themselves, while WriteWholeRecord, WriteSectionText and DeletePhrasesBelow open none and leave
 * the transaction to their caller. Template rows and past visits share the same row readers.
 */
#include "templates/RecordTemplateStore.h"
#include "common/PatientCover.h"

#include "db/DbSession.h"
#include "login/Session.h"
#include "db/UnitOfWork.h"

namespace {

// Null and blank both come back as an empty string, and padding is cut off, so callers can compare
// with "1" or test isEmpty directly.
QString RtsText(const DbResult& q, const char* column)
{
    const QVariant v = q.value(QLatin1String(column));
    return v.isNull() ? QString() : v.toString().trimmed();
}

// Returned untrimmed, unlike RtsText: these are stored document bytes and must stay exactly as
// they are.
QByteArray RtsBlob(const DbResult& q, const char* column)
{
    const QVariant v = q.value(QLatin1String(column));
    return v.isNull() ? QByteArray() : v.toByteArray();
}

// The visit's date and hour ("YYYYMMDDHH…" digits) as the date box shows them.
QString RtsVisitTime(const QString& digits)
{
    // Text shorter than a date is returned unchanged. "20240315" becomes 2024年03月15日 and
    // "2024031509" becomes 2024年03月15日09时; digits after the hour are dropped.
    if (digits.size() < 8)
        return digits;
    QString t = digits.left(4) + QStringLiteral("年") + digits.mid(4, 2) + QStringLiteral("月") + digits.mid(6, 2) +
                QStringLiteral("日");
    if (digits.size() >= 10)
        t += digits.mid(8, 2) + QStringLiteral("时");
    return t;
}

// The other scopes a save-as tree shows beside the doctor's own.
void RtsRightScopes(QString& scopes, QVariantList& values, qint64 dept, ScopeRights rights, bool scopeFirst)
{
    // Each piece begins with " or ", so the caller must already have put the doctor's own
    // condition into scopes and its value into values. The department number is appended exactly
    // when its placeholder is, which keeps the two in step.
    if (rights.department) {
        scopes += scopeFirst ? QStringLiteral(" or (YXFW00='1' and SYDXBH=?)")
                             : QStringLiteral(" or (SYDXBH=? and YXFW00='1')");
        values << dept;
    }
    // Adds no placeholder, so nothing is added to values.
    if (rights.hospital)
        scopes += scopeFirst ? QStringLiteral(" or YXFW00='2'") : QStringLiteral(" or (SYDXBH=0 and YXFW00='2')");
}

}  // namespace

// The first character of a code decides everything. For employee 17, code "03" gives owner 17 and
// scope "0"; in department 5, code "12" gives owner 5 and scope "1". Anything else, an empty code
// included, falls to the hospital with owner 0. The result depends on the current login, so a code
// of another doctor cannot be resolved here.
TemplateOwner TemplateOwnerOfCode(const QString& code)
{
    const QChar first = code.isEmpty() ? QChar(u'2') : code.at(0);
    if (first == u'0')
        return {Login().CurEmpNo, QStringLiteral("0")};
    if (first == u'1')
        return {Login().CurDeptNo, QStringLiteral("1")};
    return {0, QStringLiteral("2")};
}

// Expects q to stand on a row already. BS0000, TGJC00 and ZDCLNR serve both kinds of visit, and
// SFCZ00 decides which fields they fill: BS0000 is the history when it is "1" and the change
// otherwise. WriteWholeRecord mirrors this mapping, so the two must be changed together.
RecordContent RecordContentOfRow(const DbResult& q)
{
    RecordContent c;
    c.firstVisit = RtsText(q, "SFCZ00") == QStringLiteral("1");
    // Filled by position, so this order must match the member order of RecordVitals. SSY000 comes
    // before SZY000 here, whereas the updates below list them the other way round but use the
    // member names.
    const RecordVitals v{RtsText(q, "TW0000"), RtsText(q, "XTCS00"), RtsText(q, "HXCS00"), RtsText(q, "SSY000"),
                         RtsText(q, "SZY000"), RtsText(q, "SZ0000"), RtsText(q, "ST0000"), RtsText(q, "MX0000")};
    if (c.firstVisit) {
        c.complaint = RtsText(q, "ZS0000");
        c.history = RtsBlob(q, "BS0000");
        c.examination = RtsBlob(q, "TGJC00");
        c.auxiliary = RtsBlob(q, "SYSJC0");
        c.handling = RtsBlob(q, "ZDCLNR");
        c.vitals = v;
    } else {
        c.change = RtsBlob(q, "BS0000");
        c.followUpExamination = RtsBlob(q, "TGJC00");
        c.followUpHandling = RtsBlob(q, "ZDCLNR");
        c.followUpVitals = v;
    }
    return c;
}

// Reads from the result's current position to its end, so it needs a result not yet stepped
// through. The two names ZDMSMC and ZDMC00 keep their spaces; the other columns are trimmed.
QList<RecordContentDiagnosis> RecordDiagnosesOf(DbResult q)
{
    QList<RecordContentDiagnosis> rows;
    while (q.next())
        rows.append({RtsText(q, "ZZDBZ0"), RtsText(q, "ICD900"), q.value(QStringLiteral("ZDMSMC")).toString(),
                     q.value(QStringLiteral("ZDMC00")).toString(), RtsText(q, "SFXYZD")});
    return rows;
}

// ---- roots ---------------------------------------------------------------------------------

QStringList RecordTemplateStore::SectionNames()
{
    // The position in this list is the section number: EnsureSectionTree stores it in MBLB00 and
    // appends it to the scope as the node's code. Reordering or inserting names would detach them
    // from rows already stored, so a new section belongs at the end.
    return {QStringLiteral("病史(初诊)"), QStringLiteral("体格检查"), QStringLiteral("辅助检查"),
            QStringLiteral("处理"), QStringLiteral("病情变化(复诊)")};
}

// The code of a root equals its scope: scope "0" for owner 17 gives a row with MBBH00 '0', YXFW00
// '0' and SYDXBH 17. TemplateOwnerOfCode depends on that first character.
void RecordTemplateStore::EnsureWholeRecordRoot(qint64 owner, const QString& scope, const QString& name)
{
    // Opened before the lock because the advisory lock lasts until the transaction ends. Without a
    // surrounding transaction it would be gone before the count below runs.
    UnitOfWork work(m_db);
    // The owner's tree changes one at a time (the lock the tree's procedure takes): a
    // second session creating the same root waits here, then finds it.
    m_db.exec({QStringLiteral("select pg_advisory_xact_lock(hashtext('YS_BQMB00'), hashtext(CAST(? AS text) || '/' || "
                              "CAST(? AS text)))"),
               {scope, owner}});
    // A root that exists is left as it is, even if its name differs from the one passed in.
    if (m_db.scalar({QStringLiteral("select count(*) from YS_BQMB00 where SYDXBH=? and MBBH00=? and YXFW00=?"),
                     {owner, scope, scope}})
            .toInt() == 0)
        m_db.exec(
            {QStringLiteral("insert into YS_BQMB00 (MBID00,MBBH00,SYDXBH,MBMC00,CZY000,YXFW00,WBSM00,PYSM00,CJRQ00,"
                            "CJSJ00) values (nextval('SQ_YS_BQMB00_MBID00'),?,?,?,?,?,' ',' ',"
                            "to_char(localtimestamp,'YYYYMMDD'),to_char(localtimestamp,'HH24:MI:SS'))"
                            " on conflict do nothing"),
             {scope, owner, name, Login().CurEmpNo, scope}});
    work.commit();
}

// Opens no transaction, so that EnsureSectionTree can add several rows under a single commit.
void RecordTemplateStore::ensureSectionRow(qint64 owner, const QString& scope, const QString& code, const QString& name,
                                           const QString& section)
{
    // One statement on the row's key: a second session creating the same node at the same
    // moment waits for the first one's row and then leaves it as it is.
    m_db.exec({QStringLiteral("insert into YS_BQDXMB (MBBH00,SYDXBH,MBMC00,CZY000,YXFW00,MBLB00,WBSM00,PYSM00,"
                              "CJRQ00,CJSJ00) values (?,?,?,?,?,?,' ',' ',to_char(localtimestamp,'YYYYMMDD'),"
                              "to_char(localtimestamp,'HH24:MI:SS')) on conflict do nothing"),
               {code, owner, name, Login().CurEmpNo, scope, section}});
}

void RecordTemplateStore::EnsureSectionNode(qint64 owner, const QString& scope, const QString& code,
                                            const QString& name, const QString& section)
{
    UnitOfWork work(m_db);
    ensureSectionRow(owner, scope, code, name, section);
    work.commit();
}

// Scope "1" gives root "1" and the nodes "10" to "14", with MBLB00 "0" to "4". The root itself
// carries its scope in MBLB00, which is no section number; that is why the section queries admit
// the codes 0, 1 and 2 separately. Running it again only fills in rows that are missing.
void RecordTemplateStore::EnsureSectionTree(qint64 owner, const QString& scope, const QString& rootName)
{
    UnitOfWork work(m_db);
    ensureSectionRow(owner, scope, scope, rootName, scope);
    const QStringList names = SectionNames();
    for (int i = 0; i < names.size(); ++i)
        ensureSectionRow(owner, scope, scope + QString::number(i), names.at(i), QString::number(i));
    work.commit();
}

void RecordTemplateStore::EnsurePhraseRoot(qint64 owner, const QString& scope, const QString& name)
{
    UnitOfWork work(m_db);
    // The not exists test skips a root that is already there, and on conflict covers a second
    // session inserting it in between. The last two values, owner and scope, belong to that test
    // and stand in the reverse order of the first two.
    m_db.exec({QStringLiteral(
                   "insert into YS_BLDY00 (DYBH00,SYDXBH,DYMC00,CZY000,YXFW00,WBSM00,PYSM00,CJRQ00,CJSJ00)"
                   " select ?,?,?,?,?,' ',' ',to_char(localtimestamp,'YYYYMMDD'),to_char(localtimestamp,'HH24:MI:SS')"
                   " where not exists (select 1 from YS_BLDY00 where SYDXBH=? and DYBH00=?) on conflict do nothing"),
               {scope, owner, name, Login().CurEmpNo, scope, owner, scope}});
    work.commit();
}

void RecordTemplateStore::EnsureExamItemRoot(qint64 owner, const QString& scope, const QString& name)
{
    UnitOfWork work(m_db);
    // This table gets no scope column: the owner goes into KSBMBH, and ExamItems treats 0 there as
    // common to all departments.
    m_db.exec(
        {QStringLiteral("insert into XT_TJXM00 (TJXMBH,KSBMBH,TJXMMC,CZY000) values (?,?,?,?) on conflict do nothing"),
         {scope, owner, name, Login().CurEmpNo}});
    work.commit();
}

// ---- whole-record templates ------------------------------------------------------------------

DbResult RecordTemplateStore::WholeRecordTree(qint64 dept, qint64 emp)
{
    // The department fills the first placeholder and the employee the second. Hospital rows are
    // taken by scope alone. Ordering by code puts a node ahead of the longer codes that extend it.
    return m_db.exec({QStringLiteral("Select MBBH00,MBMC00 from YS_BQMB00 where (YXFW00='2' or (YXFW00='1' and"
                                     " SYDXBH=?) or (YXFW00='0' and SYDXBH=?)) order by MBBH00"),
                      {dept, emp}});
}

DbResult RecordTemplateStore::WholeRecordSaveTree(qint64 dept, qint64 emp, ScopeRights rights)
{
    QString scopes = QStringLiteral("(SYDXBH=? and YXFW00='0')");
    // The values must follow the placeholders in the text, so the employee comes first. With
    // employee 17, department 5 and both rights the list is 17, 5 and the query has three
    // conditions; with no rights only the doctor's own remains.
    QVariantList values{emp};
    RtsRightScopes(scopes, values, dept, rights, false);
    return m_db.exec(
        {QStringLiteral("Select MBBH00,MBMC00 from YS_BQMB00 where ") + scopes + QStringLiteral(" order by MBBH00"),
         values});
}

RecordContent RecordTemplateStore::WholeRecordOfNode(const QString& code, bool& saved)
{
    // On return saved is false only for a row that exists but has no SFCZ00, such as a root nobody
    // has filled. A code without a row gives blank content with saved true, so true does not prove
    // that the row exists.
    saved = false;
    const TemplateOwner o = TemplateOwnerOfCode(code);
    DbResult q = m_db.exec(
        {QStringLiteral("select * from YS_BQMB00 where MBBH00=? and SYDXBH=? and YXFW00=?"), {code, o.owner, o.scope}});
    if (!q.next()) {
        saved = true;
        return {};
    }
    const QVariant id = q.value(QStringLiteral("MBID00"));
    saved = !RtsText(q, "SFCZ00").isEmpty();
    RecordContent c = saved ? RecordContentOfRow(q) : RecordContent{};
    // SFXYZD splits one table into two lists: '1' is western and '0' is TCM. Both are read even
    // when the record part is still unsaved.
    c.western = RecordDiagnosesOf(m_db.exec(
        {QStringLiteral("select ZZDBZ0,ICD900,ZDMSMC,ZDMC00,SFXYZD from YS_ZDMB00 where SFXYZD='1' and MBID00=?"),
         {id}}));
    c.tcm = RecordDiagnosesOf(m_db.exec(
        {QStringLiteral("select ZZDBZ0,ICD900,ZDMSMC,ZDMC00,SFXYZD from YS_ZDMB00 where SFXYZD='0' and MBID00=?"),
         {id}}));
    return c;
}

QVariant RecordTemplateStore::WholeRecordId(const QString& scope, qint64 owner, const QString& code)
{
    return m_db.scalar({QStringLiteral("select MBID00 from YS_BQMB00 where YXFW00=? and SYDXBH=? and MBBH00=?"),
                        {scope, owner, code}});
}

RecordContent RecordTemplateStore::WholeRecordOfId(const QVariant& id, bool& saved)
{
    const QString diagnoses = QStringLiteral(
        "select ZZDBZ0,ICD900,ZDMSMC,ZDMC00,SFXYZD from YS_ZDMB00 where MBID00=? and SFXYZD=? order by ZDID00");
    DbResult q = m_db.exec({QStringLiteral("select * from YS_BQMB00 where MBID00=?"), {id}});
    // The order of the two tests matters: the column may be read only after next() has found a
    // row. Here a missing row leaves saved false, unlike in WholeRecordOfNode.
    saved = q.next() && !RtsText(q, "SFCZ00").isEmpty();
    RecordContent c = saved ? RecordContentOfRow(q) : RecordContent{};
    c.western = RecordDiagnosesOf(m_db.exec({diagnoses, {id, QStringLiteral("1")}}));
    c.tcm = RecordDiagnosesOf(m_db.exec({diagnoses, {id, QStringLiteral("0")}}));
    return c;
}

// Needs a transaction opened by the caller: the old diagnoses are deleted first, and a failure
// after that would otherwise leave the template without them. The step variable is set ahead of
// each part, so after an exception it names the part that failed.
void RecordTemplateStore::WriteWholeRecord(const QVariant& id, const RecordContent& content, bool tcm, WriteStep& step)
{
    step = WriteStep::Diagnoses;
    // The lists replace what the template held (the TCM rows only while they are shown).
    m_db.exec({tcm ? QStringLiteral("delete from YS_ZDMB00 where MBID00=CAST(? AS numeric)")
                   : QStringLiteral("delete from YS_ZDMB00 where MBID00=CAST(? AS numeric) and SFXYZD='1'"),
               {id}});
    // With tcm false only the western rows are deleted and inserted again. A template with two
    // western and three TCM rows then keeps its three TCM rows untouched, whatever content.tcm
    // holds.
    for (auto [list, kind] : {std::pair{&content.western, "1"}, std::pair{&content.tcm, "0"}}) {
        if (list == &content.tcm && !tcm)
            continue;
        for (const RecordContentDiagnosis& d : *list)
            m_db.exec({QStringLiteral("insert into YS_ZDMB00 (ZDID00,MBID00,ZZDBZ0,ICD900,ZDMSMC,ZDMC00,SFXYZD) values"
                                      " (nextval('SQ_YS_BQMB00_ZDID00'),CAST(? AS numeric),?,?,?,?,?)"),
                       {id, d.ZZDBZ0.trimmed(), d.ICD900.trimmed(), d.ZDMSMC, d.ZDMC00, QString::fromLatin1(kind)}});
    }
    step = WriteStep::Record;
    if (content.firstVisit) {
        const RecordVitals& v = content.vitals;
        // Five of the vitals are text in memory and numeric in the table. The database does the
        // conversion, so text that is no number fails this statement while step is Record.
        m_db.exec({QStringLiteral("update YS_BQMB00 set SFCZ00='1',ZS0000=?,SZ0000=?,ST0000=?,MX0000=?,"
                                  "TW0000=CAST(? AS numeric),XTCS00=CAST(? AS numeric),HXCS00=CAST(? AS numeric),"
                                  "SZY000=CAST(? AS numeric),SSY000=CAST(? AS numeric),BS0000=?,TGJC00=?,SYSJC0=?,"
                                  "ZDCLNR=? where MBID00=CAST(? AS numeric)"),
                   {content.complaint, v.SZ0000, v.ST0000, v.MX0000, v.TW0000, v.XTCS00, v.HXCS00, v.SZY000, v.SSY000,
                    content.history, content.examination, content.auxiliary, content.handling, id}});
    } else {
        const RecordVitals& v = content.followUpVitals;
        // ZS0000 and SYSJC0 are not set here, so a template that was a first visit keeps its old
        // values in them. RecordContentOfRow does not read them while SFCZ00 is '0'.
        m_db.exec({QStringLiteral("update YS_BQMB00 set SFCZ00='0',SZ0000=?,ST0000=?,MX0000=?,"
                                  "TW0000=CAST(? AS numeric),XTCS00=CAST(? AS numeric),HXCS00=CAST(? AS numeric),"
                                  "SZY000=CAST(? AS numeric),SSY000=CAST(? AS numeric),BS0000=?,TGJC00=?,ZDCLNR=?"
                                  " where MBID00=CAST(? AS numeric)"),
                   {v.SZ0000, v.ST0000, v.MX0000, v.TW0000, v.XTCS00, v.HXCS00, v.SZY000, v.SSY000, content.change,
                    content.followUpExamination, content.followUpHandling, id}});
    }
}

// Owner and scope come from the chosen node's code, so the new template lands in the same tree as
// that node. The caller learns through writing and step how far the save got before an exception.
void RecordTemplateStore::SaveWholeRecordAs(const QString& code, const QString& name, const RecordContent& content,
                                            bool tcm, bool& writing, WriteStep& step)
{
    const TemplateOwner o = TemplateOwnerOfCode(code);
    writing = false;
    UnitOfWork work(m_db);
    // The procedure returns the MBID00 of the row it added, and WriteWholeRecord uses it as the
    // key for the rest.
    const QVariant id = m_db.scalar({QStringLiteral("select PZXJG00 from SP_YS_BLMBWH(?,?,NULL,?,?,'A',?,'N')"),
                                     {o.owner, code, name, o.scope, Login().CurEmpNo}});
    // Set only after the procedure has succeeded, so an error with writing false concerns the new
    // node and one with true its content or the commit.
    writing = true;
    WriteWholeRecord(id, content, tcm, step);
    work.commit();
}

// ---- single-section templates ----------------------------------------------------------------

DbResult RecordTemplateStore::SectionTree(qint64 dept, qint64 emp, int section)
{
    // The section number is compared as text. The codes 0, 1 and 2 are let through for every
    // section because the roots carry no section number of their own, and without them the nodes
    // would have no parent in the result.
    return m_db.exec(
        {QStringLiteral("Select MBBH00,MBMC00 from YS_BQDXMB where (YXFW00='2' or (YXFW00='1' and SYDXBH=?) or"
                        " (YXFW00='0' and SYDXBH=?)) and (MBLB00=? or MBBH00 in ('0','1','2')) order by MBBH00"),
         {dept, emp, QString::number(section)}});
}

DbResult RecordTemplateStore::SectionSaveTree(qint64 dept, qint64 emp, ScopeRights rights, int section)
{
    QString scopes = QStringLiteral("(YXFW00='0' and SYDXBH=?)");
    QVariantList values{emp};
    RtsRightScopes(scopes, values, dept, rights, true);
    // Appended last because its placeholder follows all the scope conditions. Adding it before
    // RtsRightScopes would hand the section number to the department's placeholder.
    values << QString::number(section);
    // The brackets around scopes are needed: "and" binds tighter than "or", and without them the
    // section filter would apply to the last scope only.
    return m_db.exec({QStringLiteral("Select MBBH00,MBMC00 from YS_BQDXMB where (") + scopes +
                          QStringLiteral(") and (MBLB00=? or MBBH00 in ('0','1','2')) order by MBBH00"),
                      values});
}

QByteArray RecordTemplateStore::SectionOfNode(const QString& code)
{
    const TemplateOwner o = TemplateOwnerOfCode(code);
    const QVariant content =
        m_db.scalar({QStringLiteral("select MBNR00 from YS_BQDXMB where MBBH00=? and SYDXBH=? and YXFW00=?"),
                     {code, o.owner, o.scope}});
    // A missing node and a node without text both come back as empty bytes.
    return content.isNull() ? QByteArray() : content.toByteArray();
}

// Takes scope and owner from the caller rather than from the code and the login, so it can also
// read a section that belongs to someone other than the current user.
QByteArray RecordTemplateStore::SectionText(const QString& scope, qint64 owner, const QString& code)
{
    DbResult q = m_db.exec({QStringLiteral("select MBNR00 from YS_BQDXMB where YXFW00=? and SYDXBH=? and MBBH00=?"),
                            {scope, owner, code}});
    if (q.next() && !q.value(0).isNull())
        return q.value(0).toByteArray();
    return {};
}

// Changes an existing row and never adds one: if code, owner and scope match nothing, the update
// touches no row and raises no error.
void RecordTemplateStore::WriteSectionText(const QString& code, qint64 owner, const QString& scope,
                                           const QByteArray& rtf)
{
    m_db.exec({QStringLiteral("update YS_BQDXMB set MBNR00=? where MBBH00=? and SYDXBH=? and YXFW00=?"),
               {rtf, code, owner, scope}});
}

void RecordTemplateStore::SaveSectionAs(const QString& code, const QString& name, const QByteArray& rtf)
{
    const TemplateOwner o = TemplateOwnerOfCode(code);
    UnitOfWork work(m_db);
    // Here the procedure's result is the new node's code, not a numeric id as for whole records.
    // The text must be written under this code; using the chosen one would overwrite the node the
    // doctor picked.
    const QString added = m_db.scalar({QStringLiteral("select PZXJG00 from SP_YS_DXMBWH(?,?,NULL,?,?,'A',?,'N')"),
                                       {o.owner, code, name, o.scope, Login().CurEmpNo}})
                              .toString();
    WriteSectionText(added, o.owner, o.scope, rtf);
    work.commit();
}

// ---- phrases ---------------------------------------------------------------------------------

namespace {
// One phrase row of the owner's category, found by its three values.
const char* const kRtsPhraseRow = "select ctid from YS_BLDYNR where rtrim(DYBH00)=? and DYMC00=? and SYDXBH=? limit 1";
}  // namespace

DbResult RecordTemplateStore::PhraseCategories(qint64 dept, qint64 emp)
{
    return m_db.exec({QStringLiteral("Select DYBH00,DYMC00 from YS_BLDY00 where (YXFW00='2' or (YXFW00='1' and"
                                     " SYDXBH=?) or (YXFW00='0' and SYDXBH=?)) order by DYBH00"),
                      {dept, emp}});
}

QStringList RecordTemplateStore::PhrasesForLogin(const QString& category, qint64 dept, qint64 emp)
{
    // Phrases are selected by owner number alone: 0 for the hospital, then the department and the
    // employee. The scope column exists only on the categories.
    DbResult q = m_db.exec({QStringLiteral("Select DYMC00 from YS_BLDYNR where trim(DYBH00)=? and (SYDXBH=0 or"
                                           " SYDXBH=? or SYDXBH=?) order by DYMC00"),
                            {category, dept, emp}});
    QStringList phrases;
    while (q.next())
        phrases << q.value(0).toString();
    return phrases;
}

// Returns the phrases of exactly one owner, where PhrasesForLogin merges three.
QStringList RecordTemplateStore::PhrasesOf(const QString& category, qint64 owner)
{
    DbResult q = m_db.exec(
        {QStringLiteral("select DYMC00 from YS_BLDYNR where rtrim(DYBH00)=? and SYDXBH=?"), {category, owner}});
    QStringList phrases;
    while (q.next())
        phrases << q.value(0).toString();
    return phrases;
}

void RecordTemplateStore::DeletePhrase(const QString& category, const QString& phrase, qint64 owner)
{
    UnitOfWork work(m_db);
    // Removes every row with this text in the category, whereas SavePhrases removes a single copy
    // at a time.
    m_db.exec({QStringLiteral("delete from YS_BLDYNR where rtrim(DYBH00)=? and DYMC00=? and SYDXBH=?"),
               {category, phrase, owner}});
    work.commit();
}

void RecordTemplateStore::DeletePhrasesBelow(const QString& code, qint64 owner)
{
    // Compares the beginning of each category code with the given one: "01" clears "01" and "012"
    // but not "02". An empty code would match all categories of the owner. Commits nothing itself.
    m_db.exec({QStringLiteral("delete from YS_BLDYNR where left(rtrim(DYBH00),length(?))=? and SYDXBH=?"),
               {code, code, owner}});
}

// Applies an edited list in one transaction. The original value tells what a row is: invalid means
// it was added in the editor, otherwise it holds the text as stored, which is needed to find the
// row again.
void RecordTemplateStore::SavePhrases(const QString& category, qint64 owner, const QStringList& removed,
                                      const QList<PhraseEdit>& rows)
{
    UnitOfWork work(m_db);
    const QString one = QString::fromLatin1(kRtsPhraseRow);
    // The subquery picks one ctid, PostgreSQL's physical row address, so if a phrase is stored
    // twice and removed once, one copy stays. Which copy goes makes no difference, since they
    // agree in category, text and owner.
    for (const QString& gone : removed)
        m_db.exec({QStringLiteral("delete from YS_BLDYNR where ctid in (") + one + QStringLiteral(")"),
                   {category, gone, owner}});
    for (const PhraseEdit& row : rows) {
        // Blanking a stored phrase deletes it, and a new row left blank is ignored.
        if (row.text.trimmed().isEmpty()) {
            if (row.original.isValid())
                m_db.exec({QStringLiteral("delete from YS_BLDYNR where ctid in (") + one + QStringLiteral(")"),
                           {category, row.original.toString(), owner}});
        } else if (!row.original.isValid()) {
            m_db.exec({QStringLiteral("insert into YS_BLDYNR (DYBH00,DYMC00,SYDXBH) values (?,?,?)"),
                       {category, row.text, owner}});
        } else if (row.original.toString() != row.text) {
            // The new text comes first in the values because "set" precedes the subquery.
            // Unchanged rows reach no statement at all.
            m_db.exec({QStringLiteral("update YS_BLDYNR set DYMC00=? where ctid in (") + one + QStringLiteral(")"),
                       {row.text, category, row.original.toString(), owner}});
        }
    }
    work.commit();
}

// ---- physical-exam items, the palette, dictionaries ----------------------------------------

DbResult RecordTemplateStore::ExamItems(qint64 dept)
{
    // Returns the department's own items and the common ones under 0; KSBMBH is selected too, so
    // the caller can tell them apart.
    return m_db.exec(
        {QStringLiteral("Select TJXMBH,TJXMMC,KSBMBH from XT_TJXM00 where (KSBMBH=? or KSBMBH=0) order by TJXMBH"),
         {dept}});
}

std::optional<QByteArray> RecordTemplateStore::Palette()
{
    DbResult q = m_db.exec(QStringLiteral("select ZFJ000 from XT_TSZF00 limit 1"));
    // No row and a null value both mean that no palette is stored. An empty but stored one is
    // returned as empty bytes, which is a different answer from nullopt.
    if (q.next() && !q.value(0).isNull())
        return q.value(0).toByteArray();
    return std::nullopt;
}

void RecordTemplateStore::SavePalette(const QByteArray& rtf)
{
    UnitOfWork work(m_db);
    // The first save inserts the row and later ones overwrite it. The update needs no condition,
    // because one palette is shared by everyone and Palette reads just one row.
    if (m_db.scalar(QStringLiteral("select count(*) from XT_TSZF00")).toInt() <= 0)
        m_db.exec({QStringLiteral("insert into XT_TSZF00 (ZFJ000) values (?)"), {rtf}});
    else
        m_db.exec({QStringLiteral("update XT_TSZF00 set ZFJ000=?"), {rtf}});
    work.commit();
}

QList<QPair<QString, QString>> RecordTemplateStore::DictionaryEntries(const QString& list)
{
    DbResult q =
        m_db.exec({QStringLiteral("select DM0000,VALUE0 from XT_ZD0000 where ZDBM00=? order by DM0000"), {list}});
    QList<QPair<QString, QString>> entries;
    while (q.next())
        entries.append({q.value(0).toString(), q.value(1).toString()});
    return entries;
}

// ---- past records ----------------------------------------------------------------------------

QVariant RecordTemplateStore::PatientOfRecordNo(const QString& number)
{
    // A record number of 0 is excluded as a value that identifies nobody, so searching for "0"
    // finds no patient.
    return m_db.scalar(
        {QStringLiteral("select BRID00 from VW_YS_BRXXB0 where trim(BRBLH0)=? and trim(BRBLH0)<>'0'"), {number}});
}

QVariant RecordTemplateStore::PatientOfRegistrationNo(const QString& number)
{
    // The cast makes this a bpchar comparison, in which trailing blanks do not count, so the typed
    // number matches a padded column.
    return m_db.scalar({QStringLiteral("select BRID00 from SF_BRXXB0 where GHH000=trim(?)::bpchar"), {number}});
}

QVariant RecordTemplateStore::PatientOfCard(const QString& patientId)
{
    // Typed as the key so that the lookup uses its index; a card value that is no number finds nobody.
    bool number = false;
    const qlonglong id = patientId.trimmed().toLongLong(&number);
    // For "12A", or a number too large for 64 bits, null is bound, and "=" with null matches no
    // row. " 123 " is trimmed and looked up as 123.
    DbResult q = m_db.exec(
        {QStringLiteral("select BRID00 from VW_YS_BRXXB0 where BRID00=?"), {number ? QVariant(id) : QVariant()}});
    if (!number || !q.next())
        return {};
    return q.value(0);
}

PastPatient RecordTemplateStore::Patient(const QVariant& patientId)
{
    DbResult q = m_db.exec({QStringLiteral("select * from VW_YS_BRXXB0 where BRID00=?"), {patientId}});
    PastPatient p;
    // An unknown patient gives an object with empty fields, so an empty id is the sign that
    // nothing was found.
    if (!q.next())
        return p;
    p.id = RtsText(q, "BRID00");
    p.feeClass = RtsText(q, "FBMC00");
    p.recordNo = RtsText(q, "BRBLH0");
    p.summary = QStringLiteral("姓名:") + RtsText(q, "BRXM00") + QStringLiteral(" 性别:") + RtsText(q, "BRXB00") +
                QStringLiteral(" 年龄:") + RtsText(q, "BRNL00");
    // The fee class decides which pair closes the summary: the insurance name from YBMC00 for an
    // insurance class, the fee class name otherwise.
    p.summary += IsInsuranceFeeClass(RtsText(q, "FBBH00")) ? QStringLiteral(" 医保:") + RtsText(q, "YBMC00")
                                                           : QStringLiteral(" 费别:") + RtsText(q, "FBMC00");
    return p;
}

DbResult RecordTemplateStore::Visits(const QString& patientId)
{
    // Every registration of the patient with a known treating department, the open one too.
    return m_db.exec({QStringLiteral("select a.GHH000,a.GHRQ00,b.BMMC00,a.GHID00 from SF_BRXXB0 a,BM_BMBM00 b"
                                     " where a.BRID00=CAST(? AS numeric) and a.JZKS00=b.BMBH00"
                                     " order by a.GHID00 desc"),
                      {patientId}});
}

PastVisitRecord RecordTemplateStore::VisitRecord(const QVariant& visitId)
{
    PastVisitRecord r;
    DbResult q = m_db.exec({QStringLiteral("select * from YS_BRBQB0 where GHID00=?"), {visitId}});
    // Kept in the result so that the caller can tell a visit without a case row from one whose
    // fields are merely blank.
    r.found = q.next();
    if (r.found) {
        r.time = RtsVisitTime(RtsText(q, "JZRQSJ"));
        r.doctor = RtsText(q, "JZYSXM");
    }
    // Without a case row the first-visit page shows the diagnoses alone.
    r.content = r.found ? RecordContentOfRow(q) : RecordContent{};
    // The diagnoses hang on the visit and not on the case row, so they are read even when found is
    // false. The columns are named as in the template table, which lets RecordDiagnosesOf serve
    // both.
    r.content.western = RecordDiagnosesOf(m_db.exec(
        {QStringLiteral("select ZZDBZ0,ICD900,ZDMSMC,ZDMC00,SFXYZD from YS_BRZDXX where SFXYZD='1' and GHID00=?"
                        " order by ZZDBZ0,ZDXXID"),
         {visitId}}));
    r.content.tcm = RecordDiagnosesOf(m_db.exec(
        {QStringLiteral("select ZZDBZ0,ICD900,ZDMSMC,ZDMC00,SFXYZD from YS_BRZDXX where SFXYZD='0' and GHID00=?"
                        " order by ZZDBZ0,ZDXXID"),
         {visitId}}));
    return r;
}
