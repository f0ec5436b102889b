/*
 * Turns an OrderScope into the values that category statements compare: scope digit, root code,
 * owner, and a condition text with its bind values. ScopeOwnerCondition and ScopeOwnerValues must
 * be used together, since the hospital-wide condition has no placeholder and its value list is
 * empty.
 */
#include "templates/OrderTemplateScope.h"

#include "login/Session.h"

QString ScopeMbgs(OrderScope scope)
{
    switch (scope) {
    case OrderScope::Personal:
        return QStringLiteral("0");
    case OrderScope::Department:
        return QStringLiteral("1");
    case OrderScope::Hospital:
        break;
    }
    return QStringLiteral("2");
}

QString ScopeRootCode(OrderScope scope)
{
    return QStringLiteral("0") + ScopeMbgs(scope);
}

int ScopeOwner(OrderScope scope)
{
    switch (scope) {
    case OrderScope::Personal:
        return Login().CurEmpNo;
    case OrderScope::Department:
        return Login().CurDeptNo;
    case OrderScope::Hospital:
        break;
    }
    return 0;
}

QString ScopeOwnerCondition(OrderScope scope)
{
    switch (scope) {
    case OrderScope::Personal:
        return QStringLiteral("symbys=? and mbgs00='0'");
    case OrderScope::Department:
        return QStringLiteral("symbks=? and mbgs00='1'");
    case OrderScope::Hospital:
        break;
    }
    return QStringLiteral("symbys=0 and symbks=0 and mbgs00='2'");
}

QVariantList ScopeOwnerValues(OrderScope scope)
{
    if (scope == OrderScope::Hospital)
        return {};
    return {ScopeOwner(scope)};
}

QString SharedBranchCode()
{
    return QStringLiteral("0");
}

// Blank input becomes the shared branch, giving "0" and five spaces; "12" gets four. A code longer
// than six characters is returned whole, not cut.
QString PaddedBranch(const QString& code)
{
    QString c = code.trimmed();
    if (c.isEmpty())
        c = SharedBranchCode();
    return c.leftJustified(6, u' ');
}
