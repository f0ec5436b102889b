#include "templates/OrderTemplateScope.h"

#include "login/Session.h"

QString ScopeMbgs(TOrderScope scope)
{
    switch (scope) {
    case TOrderScope::Personal:
        return QStringLiteral("0");
    case TOrderScope::Department:
        return QStringLiteral("1");
    case TOrderScope::Hospital:
        break;
    }
    return QStringLiteral("2");
}

QString ScopeRootCode(TOrderScope scope)
{
    return QStringLiteral("0") + ScopeMbgs(scope);
}

int ScopeOwner(TOrderScope scope)
{
    switch (scope) {
    case TOrderScope::Personal:
        return Login().CurEmpNo;
    case TOrderScope::Department:
        return Login().CurDeptNo;
    case TOrderScope::Hospital:
        break;
    }
    return 0;
}

QString ScopeOwnerCondition(TOrderScope scope)
{
    switch (scope) {
    case TOrderScope::Personal:
        return QStringLiteral("symbys=? and mbgs00='0'");
    case TOrderScope::Department:
        return QStringLiteral("symbks=? and mbgs00='1'");
    case TOrderScope::Hospital:
        break;
    }
    return QStringLiteral("symbys=0 and symbks=0 and mbgs00='2'");
}

QVariantList ScopeOwnerValues(TOrderScope scope)
{
    if (scope == TOrderScope::Hospital)
        return {};
    return {ScopeOwner(scope)};
}

QString SharedBranchCode()
{
    return QStringLiteral("0");
}

QString PaddedBranch(const QString& code)
{
    QString c = code.trimmed();
    if (c.isEmpty())
        c = SharedBranchCode();
    return c.leftJustified(6, u' ');
}
