/*
 * Loads category-item lines, finds the first with a blank name, and writes the edited list back.
 * The state on each line drives the save, and both the check and the save report a problem as an
 * index into the caller's list, so that list must keep its order between the call and the use of
 * the result.
 */
#include "registration/CategoryItems.h"
#include "registration/ColumnText.h"

#include "db/DbError.h"
#include "db/DbSession.h"
#include "db/UnitOfWork.h"

std::vector<CategoryItemLine> ReadCategoryItems(DbSession& db)
{
    std::vector<CategoryItemLine> lines;
    auto q = db.exec(QStringLiteral("select XMDYID, LBBH00, LBMC00, ZLXMID, ZLXMJC, SYBZ00, BZ0000 from BM_GHXMDY "
                                    "where SYBZ00 in ('1','2') order by LBBH00, XMDYID"));
    while (q.next()) {
        CategoryItemLine l;
        l.id = q.value(0).toLongLong();
        l.category = registration::text(q.value(1));
        l.categoryName = registration::text(q.value(2));
        l.item = registration::text(q.value(3));
        l.itemName = registration::text(q.value(4));
        l.use = registration::text(q.value(5));
        l.remark = registration::text(q.value(6));
        // A new line starts as Added, so without this the save would insert each loaded row again.
        l.state = CategoryItemLine::Kept;
        lines.push_back(std::move(l));
    }
    return lines;
}

MissingCell CheckRequiredCells(const std::vector<CategoryItemLine>& lines)
{
    // Rows are checked from the top and the category before the item: with row 0 filled and both
    // names blank in row 1, the answer is row 1, column 0.
    for (int r = 0; r < int(lines.size()); ++r) {
        if (lines[size_t(r)].categoryName.trimmed().isEmpty())
            return {QStringLiteral("挂号类别不能为空!"), r, 0};
        if (lines[size_t(r)].itemName.trimmed().isEmpty())
            return {QStringLiteral("诊疗项目不能为空!"), r, 1};
    }
    return {};
}

int SaveCategoryItems(DbSession& db, const std::vector<CategoryItemLine>& lines, const std::vector<qint64>& deleted)
{
    UnitOfWork uow(db);
    // Deletions run first, so a category and item freed by a deleted row can be entered again in
    // the same save.
    for (qint64 id : deleted)
        db.exec({QStringLiteral("delete from BM_GHXMDY where XMDYID=?"), {id}});
    for (int i = 0; i < int(lines.size()); ++i) {
        const CategoryItemLine& l = lines[size_t(i)];
        // The order matches the columns of both statements below; the update appends the id for
        // its where clause. A Kept line matches neither branch and writes nothing.
        const QVariantList values{
            l.category.toLongLong(), l.categoryName, l.item.toLongLong(), l.itemName, l.use, l.remark};
        try {
            if (l.state == CategoryItemLine::Added)
                db.exec(
                    {QStringLiteral("insert into BM_GHXMDY (XMDYID, LBBH00, LBMC00, ZLXMID, ZLXMJC, SYBZ00, BZ0000) "
                                    "values (nextval('SQ_BM_GHXMDY_XMDYID'), ?, ?, ?, ?, ?, ?)"),
                     values});
            else if (l.state == CategoryItemLine::Changed)
                db.exec({QStringLiteral("update BM_GHXMDY set LBBH00=?, LBMC00=?, ZLXMID=?, ZLXMJC=?, SYBZ00=?, "
                                        "BZ0000=? where XMDYID=?"),
                         QVariantList(values) << l.id});
        } catch (const DbError& e) {
            // 23505 is PostgreSQL's unique violation. Returning before the commit also undoes the
            // deletions and the lines already written.
            if (e.sqlState() == QLatin1String("23505"))
                return i;  // the unit rolls back as it ends
            throw;
        }
    }
    uow.commit();
    return -1;
}
