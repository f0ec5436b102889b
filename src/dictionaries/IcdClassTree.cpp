/*
 * Turns the flat rows of the classification view into a list of nodes linked by parent index,
 * proposes codes for new nodes, and stores or deletes nodes and the ICD codes listed under them.
 * The hierarchy lives in the codes alone: a node lies below another when its code begins with the
 * other's code. BuildIcdClassNodes therefore depends on the order ReadIcdClassRows asks for,
 * ancestors before descendants. Each write runs in its own UnitOfWork with the commit as its last
 * step, so an exception leaves before anything is committed.
 */
#include "dictionaries/IcdClassTree.h"

#include "db/DbError.h"
#include "db/DbResult.h"
#include "db/DbSession.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"

// Codes are trimmed because BuildIcdClassNodes compares their lengths and prefixes, and padding
// would spoil both. The two texts JBLBSM and JBLBSM1 stay as read.
QList<IcdClassRow> ReadIcdClassRows(DbSession& db)
{
    QList<IcdClassRow> rows;
    DbResult r = db.exec(QStringLiteral("select a.* from vw_ys_icd100_tree a ORDER BY BH0000,ICD000"));
    while (r.next())
        rows.append({r.text(QStringLiteral("ID0000")).trimmed(), r.text(QStringLiteral("BH0000")).trimmed(),
                     r.text(QStringLiteral("ICD000")).trimmed(), r.text(QStringLiteral("JBLBSM")),
                     r.text(QStringLiteral("JBLBSM1")), r.text(QStringLiteral("PYSM00")).trimmed(),
                     r.text(QStringLiteral("KSICD0")).trimmed(), r.text(QStringLiteral("JSICD0")).trimmed(),
                     r.text(QStringLiteral("ZDYBZ0")).trimmed()});
    return rows;
}

// Codes 001, 001001, 001001001, 001002, 002 get the parents -1, 0, 1, 0, -1: for 001002 the search
// starts at 001001001, climbs past 001001 and stops at 001.
std::vector<IcdClassNode> BuildIcdClassNodes(const QList<IcdClassRow>& rows)
{
    std::vector<IcdClassNode> nodes;
    if (rows.isEmpty())
        return nodes;
    // The first row fixes the length that counts as top level, so the shortest codes must come
    // first.
    const qsizetype top = rows.first().code.size();
    qsizetype previousLength = top;
    int currentParent = -1;
    bool parentSet = false;
    // Climbs parent links instead of scanning the list. Empty codes are skipped because every
    // string starts with an empty one.
    auto findAncestor = [&nodes](const QString& code, int start) {
        for (int n = start; n >= 0; n = nodes[size_t(n)].parent)
            if (!nodes[size_t(n)].code.isEmpty() && code.startsWith(nodes[size_t(n)].code))
                return n;
        return -1;
    };
    for (const IcdClassRow& row : rows) {
        IcdClassNode node;
        const QString& code = row.code;
        QString parentCode;
        // A top row leaves currentParent as it was. The next deeper row differs from it in length
        // and so searches afresh instead of using the old parent.
        if (code.size() == top) {
            node.parent = -1;
        } else if (code.size() == previousLength && parentSet && currentParent >= 0 &&
                   code.startsWith(nodes[size_t(currentParent)].code)) {
            node.parent = currentParent;
            parentCode = nodes[size_t(currentParent)].code;
        } else {
            // When nothing is found the node goes under the root, parentCode stays empty and its
            // segment is the whole code.
            const int found = findAncestor(code, int(nodes.size()) - 1);
            node.parent = found;
            if (found >= 0) {
                currentParent = found;
                parentSet = true;
                parentCode = nodes[size_t(found)].code;
            }
        }
        node.caption = row.caption;
        node.code = code;
        node.data = row.ownFlag + u':' + row.id;
        node.record = {row.id,        parentCode.isEmpty() ? code : code.mid(parentCode.size()),
                       row.range,     row.description,
                       row.pinyin,    row.ownFlag,
                       row.startCode, row.endCode,
                       parentCode};
        nodes.push_back(node);
        previousLength = code.size();
    }
    return nodes;
}

// Largest 001009 gives 1009 + 1, padded to six digits: 001010. Without descendants, 001 becomes
// 001000 and then 001001; 999 grows to 1000.
QString NextIcdChildCode(const QString& code, const QString& largest, int count)
{
    const QString base = count != 0 ? largest.trimmed() : code + QStringLiteral("000");
    bool ok = false;
    // Fifteen digits fit a qint64 with room for the increment; a longer base leaves ok false.
    const qint64 n = base.size() <= 15 ? base.toLongLong(&ok) : 0;
    if (!ok || n < 0)
        return {};
    return QString::number(n + 1).rightJustified(base.size(), u'0');
}

// The root query is a plain aggregate and returns a row even for an empty table, with count 0. The
// other groups by length and keeps the shortest group, so grandchildren do not affect the number.
QString NextIcdChildCode(DbSession& db, const QString& code)
{
    DbResult r = code.isEmpty()
                     ? db.exec(QStringLiteral("select coalesce(max(BH0000),'0') BH0000,count(*) cou from BM_ICD000 "
                                              "where length(BH0000)=(select min(length(BH0000)) from BM_ICD000)"))
                     : db.exec({QStringLiteral("select coalesce(max(BH0000),'0') BH0000,count(*) cou from BM_ICD000 "
                                               "where strpos(BH0000,?)=1 and BH0000<>? and length(BH0000)>? "
                                               "group by length(BH0000) order by length(BH0000) limit 1"),
                                {code, code, int(code.size())}});
    // Grouping yields no row when the node has no descendants.
    if (!r.next())
        return NextIcdChildCode(code, {}, 0);
    return NextIcdChildCode(code, r.text(0), r.value(1).toInt());
}

QString IcdClassCaption(const QString& range, const QString& description, const QString& ownFlag)
{
    return ownFlag == QStringLiteral("0") && !range.isEmpty() ? range + u' ' + description : description;
}

namespace {

// KSICD0 and JSICD0 are not written here. The id is bound last in the update but first in the
// insert.
QString icdStoreNode(DbSession& db, const QString& id, const QString& range, const QString& description,
                     const QString& pinyin, const QString& code, const QString& ownFlag)
{
    UnitOfWork uow(db);
    QString saved = id;
    if (!id.isEmpty()) {
        db.exec({QStringLiteral(
                     "update BM_ICD000 set ICD000=?,JBLBSM=?,PYSM00=?,BH0000=?,ZDYBZ0=? where ID0000=?::numeric"),
                 {range, description, pinyin, code, ownFlag, id}});
    } else {
        // Drawn before the insert so that the caller can be given the new id.
        saved = QString::number(GetSeqNextVal(db, QStringLiteral("SQ_BM_ICD000_ID0000")));
        db.exec({QStringLiteral(
                     "insert into BM_ICD000(ID0000,ICD000,JBLBSM,PYSM00,BH0000,ZDYBZ0) values(?::numeric,?,?,?,?,?)"),
                 {saved, range, description, pinyin, code, ownFlag}});
    }
    uow.commit();
    return saved;
}

}  // namespace

QString SaveIcdClassNode(DbSession& db, const QString& id, const QString& range, const QString& description,
                         const QString& pinyin, const QString& code, const QString& ownFlag)
{
    // 23505 is PostgreSQL's unique violation. Only its message is replaced; state and statement
    // are passed on, so callers can still test for it.
    try {
        return icdStoreNode(db, id, range, description, pinyin, code, ownFlag);
    } catch (const DbError& e) {
        // A code names one node: another user may have stored the same next code under
        // the same parent since it was proposed here.
        if (e.sqlState() == QStringLiteral("23505"))
            throw DbError(QStringLiteral("层次编号\"") + code + QStringLiteral("\"已经存在,请重新输入!"), e.sqlState(),
                          e.statement());
        throw;
    }
}

// The listed codes refer to the node by code, not by id, so both deletions share one unit of work.
void DeleteIcdClassNode(DbSession& db, const QString& id, const QString& code)
{
    UnitOfWork uow(db);
    db.exec({QStringLiteral("delete from BM_ICD000 where ID0000=?::numeric and BH0000=?"), {id, code}});
    db.exec({QStringLiteral("delete from BM_ICDMX0 where BH0000=?"), {code}});
    uow.commit();
}

void AddIcdClassCodes(DbSession& db, const QList<QPair<QString, QString>>& nodeAndCode)
{
    UnitOfWork uow(db);
    // In each pair the node's code comes first, the ICD code second.
    for (const auto& row : nodeAndCode)
        db.exec({QStringLiteral("insert into BM_ICDMX0(BH0000,ICD000) values(?,?)"), {row.first, row.second}});
    uow.commit();
}

void DeleteIcdClassCode(DbSession& db, const QString& nodeCode, const QString& icd)
{
    UnitOfWork uow(db);
    db.exec({QStringLiteral("delete from BM_ICDMX0 where BH0000=? and ICD000=?"), {nodeCode, icd}});
    uow.commit();
}

DbResult IcdClassCodeRows(DbSession& db, const QString& nodeCode)
{
    return db.exec({QStringLiteral("select * from VW_YS_ICDZDYFL where BH0000=? order by ICD000"), {nodeCode}});
}
