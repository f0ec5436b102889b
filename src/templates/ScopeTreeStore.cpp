/*
 * Reads and changes one owner's tree of coded rows, in a table and through a procedure whose names
 * come from the family description. The listing and the subtree delete are SQL built here on one
 * shared owner-and-scope condition, while add, rename and move go through the procedure. Each
 * change runs in its own unit of work together with any extra step of the caller's and commits
 * last, so an exception or a refusal on the way leaves nothing written.
 */
#include "templates/ScopeTreeStore.h"

#include "db/DbSession.h"
#include "login/Session.h"
#include "db/UnitOfWork.h"

qint64 ScopeOwner(const QString& scope)
{
    if (scope == QStringLiteral("0"))
        return Login().CurEmpNo;
    if (scope == QStringLiteral("1"))
        return Login().CurDeptNo;
    return 0;
}

ScopeTreeStore::ScopeTreeStore(DbSession& db, const ScopeTreeFamily& family, const ScopeTreeMember& member)
    : m_db(db), m_family(family), m_member(member)
{
}

// Replaces whatever values held, so a caller appends its own parameters afterwards. Both forms
// bind owner, then scope; without a scope column a code such as "102" belongs to scope "1".
QString ScopeTreeStore::OwnerCondition(QVariantList& values) const
{
    values = {m_member.owner, m_member.scope};
    if (!m_family.scopeColumn.isEmpty())
        return m_family.ownerColumn.text() + QStringLiteral("=? and ") + m_family.scopeColumn.text() +
               QStringLiteral("=?");
    return m_family.ownerColumn.text() + QStringLiteral("=? and left(") + m_family.codeColumn.text() +
           QStringLiteral(",1)=?");
}

QString ScopeTreeStore::RunProcedure(const QString& op, const QString& source, const QString& destination,
                                     const QVariant& name, const QString& commit)
{
    const QString sql =
        QStringLiteral("select PZXJG00 from ") + m_family.procedure.text() + QStringLiteral("(?,?,?,?,?,?,?,?)");
    // An empty destination is sent as a typed null, which is how add and rename pass no target.
    const QVariant dest = destination.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(destination);
    return m_db.scalar({sql, {m_member.owner, source, dest, name, m_member.scope, op, Login().CurEmpNo, commit}})
        .toString()
        .trimmed();
}

DbResult ScopeTreeStore::Nodes()
{
    QVariantList values;
    const QString sql = QStringLiteral("select ") + m_family.codeColumn.text() + QStringLiteral(",") +
                        m_family.nameColumn.text() + QStringLiteral(" from ") + m_family.table.text() +
                        QStringLiteral(" where ") + OwnerCondition(values);
    return m_db.exec({sql, values});
}

std::optional<QString> ScopeTreeStore::SaveNode(bool renaming, const QString& code, const QString& name,
                                                const QString& commitFlag, const SaveAlso& also)
{
    UnitOfWork work(m_db);
    const QString result =
        RunProcedure(renaming ? QStringLiteral("E") : QStringLiteral("A"), code, {}, name, commitFlag);
    if (also && !also(m_db, result))
        return std::nullopt;  // the unit rolls the procedure's row back
    work.commit();
    return result;
}

void ScopeTreeStore::MoveNode(const QString& code, const QString& target)
{
    UnitOfWork work(m_db);
    RunProcedure(QStringLiteral("M"), code, target, QVariant(QMetaType(QMetaType::QString)), QStringLiteral("Y"));
    work.commit();
}

void ScopeTreeStore::DeleteSubtree(const QString& code, const std::function<void(DbSession& db)>& also)
{
    UnitOfWork work(m_db);
    QVariantList values;
    const QString where = OwnerCondition(values);
    // The code is bound twice, for the length and for the comparison: "102" takes "102" and
    // "10205" but leaves "103".
    values << code << code;
    m_db.exec({QStringLiteral("delete from ") + m_family.table.text() + QStringLiteral(" where ") + where +
                   QStringLiteral(" and left(") + m_family.codeColumn.text() + QStringLiteral(",length(?))=?"),
               values});
    // Runs after the tree rows are deleted but before the commit, so a throw here brings them
    // back.
    if (also)
        also(m_db);
    work.commit();
}
