/*
 * Copies order templates into a chosen category through a stored procedure and reads the tree the
 * target is chosen from. The two rights given at construction decide which scopes EnsureRoots and
 * TreeSql take in beside the personal one. Roots are created before the tree is read, or a new
 * owner's scope would be absent from it.
 */
#include "templates/OrderTemplateCopy.h"

#include "common/DbErrorText.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/Session.h"
#include "db/UnitOfWork.h"
#include "templates/OrderCategories.h"

TStoredProc NewSP_YS_YZMBFZ()
{
    using P = TStoredProc;
    return TStoredProc(QStringLiteral("SP_YS_YZMBFZ"), "SP_YS_YZMBFZ", false,
                       {{"PMBLBBH", P::In, P::Text},
                        {"PMBID00", P::In, P::Number},
                        {"PCZKSBH", P::In, P::Number},
                        {"PCZY000", P::In, P::Number},
                        {"PCOMMIT", P::In, P::Text}});
}

OrderTemplateCopy::OrderTemplateCopy(DbSession& db, bool departmentRight, bool hospitalRight, const QString& caption)
    : m_db(db), m_department(departmentRight), m_hospital(hospitalRight), m_caption(caption), m_proc(NewSP_YS_YZMBFZ())
{
}

void OrderTemplateCopy::EnsureRoots()
{
    // EnsureRoot's answer is ignored on purpose of the flow: each scope is tried whatever became
    // of the one before.
    OrderCategories(m_db, OrderScope::Personal, m_caption).EnsureRoot();
    if (m_department)
        OrderCategories(m_db, OrderScope::Department, m_caption).EnsureRoot();
    if (m_hospital)
        OrderCategories(m_db, OrderScope::Hospital, m_caption).EnsureRoot();
}

QString OrderTemplateCopy::TreeSql(QVariantList& values) const
{
    // The values must follow the order of the question marks: the employee first, then the
    // department when its clause is added. The hospital-wide clause binds nothing.
    values = {Login().CurEmpNo};
    QString sql = QStringLiteral("Select * from xt_yzmblb where (symbys=? and mbgs00='0')");
    if (m_department) {
        sql += QStringLiteral(" or (symbks=? and mbgs00='1')");
        values << Login().CurDeptNo;
    }
    // Every branch's hospital-wide categories: a copy may go to any of them.
    if (m_hospital)
        sql += QStringLiteral(" or (symbys=0 and symbks=0 and mbgs00='2')");
    return sql;
}

DbResult OrderTemplateCopy::TreeRows()
{
    QVariantList values;
    const QString sql = TreeSql(values);
    return m_db.exec({sql, values});
}

bool OrderTemplateCopy::Copy(const QList<qint64>& ids, const QString& target)
{
    try {
        // One unit of work spans the loop, so an error at the third template also undoes the first
        // two: ExecProc throws past the commit.
        UnitOfWork uow(m_db);
        for (qint64 id : ids) {
            m_proc.setParam(QStringLiteral("PMBLBBH"), target);
            m_proc.setParam(QStringLiteral("PMBID00"), id);
            m_proc.setParam(QStringLiteral("PCZKSBH"), Login().CurDeptNo);
            m_proc.setParam(QStringLiteral("PCZY000"), Login().CurEmpNo);
            // The whole copy commits once, below.
            m_proc.setParam(QStringLiteral("PCOMMIT"), QStringLiteral("N"));
            m_proc.ExecProc(m_db);
        }
        uow.commit();
        return true;
    } catch (const DbError& e) {
        ShowDBError(m_caption, e);
        return false;
    }
}
