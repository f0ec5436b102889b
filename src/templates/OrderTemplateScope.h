#pragma once
#include <QString>
#include <QVariant>

// The three scopes of order templates: one design, different scope values. A category
// belongs to its owner and scope: the doctor's own tree (MBGS00 "0", SYMBYS the
// employee), the login department's (MBGS00 "1", SYMBKS the department) and the
// hospital-wide trees (MBGS00 "2", both owners 0, one tree per branch hospital).
enum class OrderScope { Personal, Department, Hospital };

// "0", "1", "2".
QString ScopeMbgs(OrderScope scope);
// The root code of the scope's tree: '00', '01', '02' (the shared hospital-wide branch).
QString ScopeRootCode(OrderScope scope);
// The owner the category procedure and the statements bind: CurEmpNo, CurDeptNo, 0.
int ScopeOwner(OrderScope scope);
// The owner condition of a category row, as the statements of the scope write it, with
// the owner bound where there is one ("symbys=? and mbgs00='0'" …).
QString ScopeOwnerCondition(OrderScope scope);
// The owner values ScopeOwnerCondition binds (empty for the hospital-wide scope).
QVariantList ScopeOwnerValues(OrderScope scope);

// The code of the shared branch hospital, as the branch list and the category rows keep it.
QString SharedBranchCode();
// A branch code padded to six characters, as the rows compare it.
QString PaddedBranch(const QString& code);
