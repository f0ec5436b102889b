/*
 * Keeps request-form templates (YS_SQDMB0) and request-form kinds (YS_SQDGS0) in the database,
 * with each form document held compressed in its row. On the way in, a document goes from the
 * report control to a work file, is read back and compressed, and is bound into an update; loading
 * a template takes the reverse path into a work file. A tree must have its root and kind branches
 * before templates can be placed under them, so the windows create those nodes before they read a
 * tree. StoreRequestFormTemplate leaves the commit to its caller, while the store's own writes
 * commit themselves.
 */
#include "templates/RequestFormStore.h"

#include "common/StoredDocument.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "db/UnitOfWork.h"
#include "templates/ReportControl.h"

#include <QFile>

namespace {

// Null becomes empty text and surrounding blanks are cut, so a padded column value compares equal
// to what the user sees.
QString RfsText(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

// A file's bytes compressed as the stored documents keep them.
QByteArray RfsCompressedFile(const QString& name)
{
    QFile file(name);
    // An unreadable file is raised as a DbError, so callers handle it in the same catch as a
    // database failure and no empty document is written over a stored one.
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(name + QStringLiteral(" 文件不存在，保存失败!"));
    QByteArray content = file.readAll();
    CompressStream(content, StoreDefault);
    return content;
}

}  // namespace

// Collects the wanted nodes first, then checks and inserts them one at a time. A node that exists
// is left as it is, so a later change of a kind's name or blank form does not reach branches
// already made.
void CreateRequestFormRootNodes(DbSession& db, const QString& scope, qint64 owner, const QString& rootName,
                                const QString& warning)
{
    struct Row {
        QString code, kind3, name;
        qint64 kind;
    };
    QList<Row> rows;
    DbResult q = db.exec(QStringLiteral("select LPAD(SQDID0::text,3,'0') SQDID0,SQDMC0 FROM YS_SQDGS0 WHERE SYBZ00='Y' "
                                        "order by SQDID0"));
    // The root's code is the scope itself and its kind is 0. A branch's code is the scope followed
    // by the three-digit kind: in scope 1, kind 7 gives code 1007, category 007 and kind 7.
    rows.append({scope, scope, rootName, 0});
    while (q.next()) {
        const QString kind3 = q.text(0).trimmed();
        rows.append({scope + kind3, kind3, q.text(1).trimmed(), kind3.toLongLong()});
    }
    for (const Row& r : rows) {
        try {
            UnitOfWork work(db);
            if (db.scalar({QStringLiteral(
                               "select count(1) Vcount0 from YS_SQDMB0 where sydxbh=? and mbbh00=? and yxfw00=?"),
                           {owner, r.code, scope}})
                    .toInt() == 0) {
                db.exec(
                    {QStringLiteral("insert into YS_SQDMB0 (ID0000,mbbh00,sydxbh,mbmc00,czy000,yxfw00,mblb00,wbsm00,"
                                    "pysm00,cjrq00,cjsj00) values (nextval('SQ_YS_SQDMB0_ID0000'),?,?,?,?,?,?,' ',' ',"
                                    "to_char(localtimestamp,'yyyymmdd'),to_char(localtimestamp,'hh24:mi:ss'))"),
                     {r.code, owner, r.name, Login().CurEmpNo, scope, r.kind3}});
                // The root (kind 0) has no blank form to copy. For a branch the database copies
                // the compressed bytes from the kind's row, so they need no unpacking here.
                if (r.kind > 0)
                    db.exec({QStringLiteral("update YS_SQDMB0 set MBNR00=(SELECT SQDNR0 FROM YS_SQDGS0 WHERE SQDID0=?) "
                                            "WHERE MBBH00=? and sydxbh=? and yxfw00=?"),
                             {r.kind, r.code, owner, scope}});
            }
            work.commit();
        } catch (const DbError&) {
            // The unit of work is declared inside the try block, so it has already ended,
            // uncommitted, when the warning appears. The failed row leaves nothing half made and
            // the loop goes on with the next.
            ShowWarning(warning);
        }
    }
}

// The control is written to the work file first, and the file's compressed bytes go into the row.
// Scope, owner and code together pick the node; the count of updated rows tells the caller whether
// it exists.
bool StoreRequestFormTemplate(DbSession& db, TBrimoReport* report, const QString& workFile, const QString& scope,
                              qint64 owner, const QString& code)
{
    if (!report->SaveToFile(workFile, 0))
        throw DbError(QStringLiteral("写文件出错：") + workFile);
    const QByteArray content = RfsCompressedFile(workFile);
    const DbResult r =
        db.exec({QStringLiteral("update YS_SQDMB0 set MBNR00=? where YXFW00=? and SYDXBH=? and MBBH00=?"),
                 {content, scope, owner, code}});
    return r.numRowsAffected() > 0;
}

// ---- templates -------------------------------------------------------------------------------

DbResult RequestFormStore::TemplateTree(qint64 dept, qint64 emp, qint64 kind)
{
    // Kind 7 is padded to 007 to match the category of its branch and templates. The roots carry
    // their scope as category, so they are let in by code; without them the branches would have no
    // parent. Sorting by code puts a parent such as 1 before its child 1007.
    return m_db.exec(
        {QStringLiteral("Select mbbh00,mbmc00 from YS_SQDMB0 where (yxfw00='2' or (yxfw00='1' and  sydxbh=?) or "
                        "(yxfw00='0' and  sydxbh=?)) and (mblb00=LPAD(?,3,'0') or mbbh00 in ('0','1','2')) "
                        "order by mbbh00"),
         {dept, emp, QString::number(kind)}});
}

DbResult RequestFormStore::TemplateSaveTree(qint64 dept, qint64 emp, ScopeRights rights, qint64 kind)
{
    // The values must be added in the order of the question marks: employee, then department if
    // allowed, then kind. The hospital condition takes no value. With both rights and kind 7 the
    // list is employee, department, 7.
    QString scopes = QStringLiteral("(yxfw00='0' and  sydxbh=?)");
    QVariantList values{emp};
    if (rights.department) {
        scopes += QStringLiteral(" or (yxfw00='1' and  sydxbh=?)");
        values << dept;
    }
    if (rights.hospital)
        scopes += QStringLiteral(" or yxfw00='2'");
    values << QString::number(kind);
    // The brackets around the joined scopes are needed: without them the kind filter would bind to
    // the last "or" alone and the other scopes would show every kind.
    return m_db.exec({QStringLiteral("Select MBBH00,MBMC00 from YS_SQDMB0 where (") + scopes +
                          QStringLiteral(") and (mblb00=LPAD(?,3,'0')  or mbbh00 in ('0','1','2')) order by mbbh00"),
                      values});
}

bool RequestFormStore::LoadTemplate(const QString& scope, qint64 owner, const QString& code, const QString& workFile)
{
    // With an empty scope the row is found by owner and code alone, which suits a caller that
    // shows several scopes in one tree.
    const StoredDocumentRow row =
        scope.isEmpty()
            ? StoredDocumentRow{QStringLiteral("YS_SQDMB0"),
                                {QStringLiteral("SYDXBH"), QStringLiteral("MBBH00")},
                                {owner, code}}
            : StoredDocumentRow{QStringLiteral("YS_SQDMB0"),
                                {QStringLiteral("YXFW00"), QStringLiteral("SYDXBH"), QStringLiteral("MBBH00")},
                                {scope, owner, code}};
    return LoadRequestFormFile(m_db, row, workFile, QStringLiteral("MBNR00"));
}

// Owner and scope are derived from the code of the chosen node. The procedure's answer is taken as
// the new node's code, and the document is then stored under it. Both steps share one unit, so an
// error while storing the document also takes back the new row.
void RequestFormStore::SaveTemplateAs(const QString& code, const QString& name, TBrimoReport* report,
                                      const QString& workFile)
{
    const TemplateOwner o = TemplateOwnerOfCode(code);
    UnitOfWork work(m_db);
    const QString added = m_db.scalar({QStringLiteral("select PZXJG00 from SP_YS_SQDMBWH(?,?,NULL,?,?,'A',?,'N')"),
                                       {o.owner, code, name, o.scope, Login().CurEmpNo}})
                              .toString()
                              .trimmed();
    // No new row to hold the document: nothing is stored.
    if (!StoreRequestFormTemplate(m_db, report, workFile, o.scope, o.owner, added))
        return;
    work.commit();
}

// ---- kinds -----------------------------------------------------------------------------------

QList<RequestFormKind> RequestFormStore::Kinds()
{
    QList<RequestFormKind> kinds;
    DbResult q = m_db.exec(QStringLiteral("select SQDID0,SQDH00,SQDMC0,SYBZ00 from YS_SQDGS0 order by SQDID0"));
    while (q.next()) {
        RequestFormKind k;
        k.SQDID0 = q.value(0);
        // The current and the old value start out equal, which is how SaveKinds later recognises
        // an untouched row.
        k.SQDH00 = k.oldSQDH00 = RfsText(q.value(1));
        k.SQDMC0 = k.oldSQDMC0 = RfsText(q.value(2));
        k.SYBZ00 = k.oldSYBZ00 = RfsText(q.value(3));
        kinds.append(k);
    }
    return kinds;
}

void RequestFormStore::SaveKinds(const QList<RequestFormKind>& kinds)
{
    // One unit covers the whole list: an error at any row leaves the loop before the commit, and
    // the rows already written are rolled back with it.
    UnitOfWork work(m_db);
    for (const RequestFormKind& k : kinds) {
        // A new row without a name is dropped; a stored kind cannot lose its name (the
        // database refuses it and the whole save fails).
        if (k.isNew) {
            if (k.SQDMC0.trimmed().isEmpty())
                continue;
            // The number is kept as text in the window and cast by the database, so text that is
            // not a number makes the save fail.
            m_db.exec({QStringLiteral("insert into YS_SQDGS0 (SQDID0,SQDH00,SQDMC0) values "
                                      "(nextval('sq_YS_SQDGS0_SQDID0'),CAST(? AS numeric),?)"),
                       {k.SQDH00, k.SQDMC0}});
        } else if (k.SQDH00 != k.oldSQDH00 || k.SQDMC0 != k.oldSQDMC0 || k.SYBZ00 != k.oldSYBZ00) {
            // Reached when at least one of the three values differs from what was read. A name
            // made of blanks is sent as a null string, so it counts as missing instead of being
            // stored as spaces.
            m_db.exec(
                {QStringLiteral("update YS_SQDGS0 set SQDH00=CAST(? AS numeric),SQDMC0=?,SYBZ00=? where SQDID0=?"),
                 {k.SQDH00, k.SQDMC0.trimmed().isEmpty() ? QString() : k.SQDMC0, k.SYBZ00, k.SQDID0}});
        }
    }
    work.commit();
}

std::optional<QByteArray> RequestFormStore::KindForm(const QVariant& kind)
{
    DbResult q = m_db.exec({QStringLiteral("select SQDNR0 from YS_SQDGS0 where SQDID0=?"), {kind}});
    // A kind without a row, a null column and an empty document all give the same answer, so
    // callers have one case to handle for "no form yet".
    if (q.next() && !q.isNull(0) && !q.value(0).toByteArray().isEmpty())
        return q.value(0).toByteArray();
    return std::nullopt;
}

void RequestFormStore::StoreKindForm(const QVariant& kind, const QString& file)
{
    // The file is read and compressed before the unit of work opens, so an unreadable file fails
    // without having touched the database.
    const QByteArray content = RfsCompressedFile(file);
    UnitOfWork work(m_db);
    const DbResult r = m_db.exec({QStringLiteral("update YS_SQDGS0 set SQDNR0=? where SQDID0=?"), {content, kind}});
    // A kind not saved yet has no row to take its form: that is a failure, not a save.
    if (r.numRowsAffected() == 0)
        throw DbError(QStringLiteral("申请单尚未保存，请先保存申请单"));
    work.commit();
}
