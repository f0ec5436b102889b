/*
 * Keeps the tree of order template categories for one scope: a doctor, a department or the
 * hospital. The tree lives in the codes themselves, where a category's code begins with its
 * parent's, so a subtree is found by comparing prefixes. Reads and the delete use SQL built here,
 * while adding, renaming and moving go through one stored procedure; each change runs in its own
 * unit of work. A delete takes the counts the user was shown, which come from Below, and stops if
 * they no longer hold. The free functions at the end are the checks and questions a window runs
 * before calling the class.
 */
#include "templates/OrderCategories.h"

#include "common/DbErrorText.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"

TStoredProc NewSP_ZS_YZMBLBWH()
{
    using P = TStoredProc;
    // PZXJG00 and PZXBZ00 come back from the procedure, but RunProcedure tells success by the
    // absence of a DbError, not by reading them.
    return TStoredProc(QStringLiteral("SP_ZS_YZMBLBWH"), "SP_ZS_YZMBLBWH", false,
                       {{"PBH0000", P::In, P::Number},
                        {"PSOLBBH", P::In, P::Text},
                        {"PDELBBH", P::In, P::Text},
                        {"PMBLBMC", P::In, P::Text},
                        {"PMBGS00", P::In, P::Text},
                        {"POPNAME", P::In, P::Text},
                        {"PCZY000", P::In, P::Number},
                        {"PZXJG00", P::Out, P::Text},
                        {"PZXBZ00", P::Out, P::Number},
                        {"PCOMMIT", P::In, P::Text},
                        {"PFYID00", P::In, P::Text}});
}

OrderCategories::OrderCategories(DbSession& db, OrderScope scope, const QString& caption)
    : m_db(db), m_scope(scope), m_caption(caption), m_proc(NewSP_ZS_YZMBLBWH())
{
}

// Makes sure the scope's root category exists, and can be called again at no cost: an existing
// root returns true before anything is written. False means the insert failed and the user has
// been told.
bool OrderCategories::EnsureRoot()
{
    // The count searches for this code while the inserts below write '00', '01' and '02'
    // literally, so the two must stay in step.
    const QString root = ScopeRootCode(m_scope);
    try {
        UnitOfWork uow(m_db);
        const QString count = QStringLiteral("select count(*) from xt_yzmblb where ") + ScopeOwnerCondition(m_scope) +
                              QStringLiteral(" and mblbbh=?");
        QVariantList values = ScopeOwnerValues(m_scope);
        values << root;
        if (m_db.scalar({count, values}).toInt() > 0)
            return true;
        // The owner columns tell the scopes apart: a personal root has the doctor in symbys and 0
        // in symbks, a department root the reverse, and the hospital root 0 in both.
        switch (m_scope) {
        case OrderScope::Personal:
            m_db.exec({QStringLiteral("insert into xt_yzmblb (mblbid,mblbbh,symbys,symbks,mbgs00,mblbmc,czy000,cjrq00,"
                                      "cjsj00) values (nextval('sq_xt_yzmblb_mblbid'),'00',?,0,'0',?,?,"
                                      "to_char(localtimestamp,'YYYYMMDD'),to_char(localtimestamp,'HH24:MI:SS'))"),
                       {Login().CurEmpNo, Login().CurEmpName + QStringLiteral("医嘱模板"), Login().CurEmpNo}});
            break;
        case OrderScope::Department:
            m_db.exec({QStringLiteral("insert into xt_yzmblb (mblbbh,symbys,symbks,mbgs00,mblbmc,czy000) "
                                      "values ('01',0,?,'1',?,?)"),
                       {Login().CurDeptNo, Login().CurDeptName + QStringLiteral("医嘱模板"), Login().CurEmpNo}});
            break;
        case OrderScope::Hospital:
            m_db.exec({QStringLiteral("insert into xt_yzmblb (mblbbh,symbys,symbks,mbgs00,mblbmc,czy000) "
                                      "values ('02',0,0,'2',?,?)"),
                       {Login().HospitalShortName + QStringLiteral("医嘱模板"), Login().CurEmpNo}});
            break;
        }
        uow.commit();
        return true;
    } catch (const DbError&) {
        ShowWarning(QStringLiteral("生成根类别时发生错误！"));
        return false;
    }
}

// Builds the query for the rows of the tree and fills values to match. The order counts: the
// owner's values come first, then the branch, as their placeholders do.
QString OrderCategories::TreeSql(QVariantList& values, const QString& branch) const
{
    values = ScopeOwnerValues(m_scope);
    QString sql = QStringLiteral("Select * from xt_yzmblb where ") + ScopeOwnerCondition(m_scope);
    if (m_scope == OrderScope::Hospital) {
        // Both sides are padded to six characters, so "12" matches a stored "12" followed by
        // blanks, and a row without a branch is compared as '0'.
        sql += QStringLiteral("\nand (rpad(coalesce(FYID00,'0'),6,' ')=rpad(?,6,' '))");
        values << (branch.trimmed().isEmpty() ? SharedBranchCode() : branch.trimmed());
    }
    return sql;
}

// Finds the lowest unused hospital root among Y1 to Y9: with Y1 and Y3 taken it gives Y2. With all
// nine taken, min() over no rows is null and the result is empty.
QString OrderCategories::FreeBranchRootCode()
{
    const QVariant code = m_db.scalar(
        QStringLiteral("select min(BH0000) BH0000 from (select 'Y'||n BH0000 from generate_series(1,9) n) c "
                       "where BH0000 not in (select MBLBBH from XT_YZMBLB where symbys=0 and symbks=0 and mbgs00='2' "
                       "and length(MBLBBH)=2)"));
    return code.isNull() ? QString() : code.toString().trimmed();
}

// Reads the tree's rows and, for a hospital branch that has none yet, creates its root and reads
// again. If no code is free or the insert fails, the empty first result is returned, so a caller
// must cope with a tree without rows.
DbResult OrderCategories::LoadRows(const QString& branch, const QString& branchName)
{
    QVariantList values;
    const QString sql = TreeSql(values, branch);
    DbResult rows = m_db.exec({sql, values});
    if (m_scope != OrderScope::Hospital || rows.size() > 0)
        return rows;
    try {
        UnitOfWork uow(m_db);
        const QString code = FreeBranchRootCode();
        if (code.isEmpty())
            return rows;
        // The root is kept with the branch whose tree it starts, so that this tree finds it.
        const QString b = branch.trimmed().isEmpty() ? SharedBranchCode() : branch.trimmed();
        m_db.exec({QStringLiteral("insert into XT_YZMBLB(mblbbh,symbys,symbks,mbgs00,mblbmc,czy000,FYID00) "
                                  "values(?,0,0,'2',?,?,?)"),
                   {code, branchName + QStringLiteral("医嘱模板"), Login().CurEmpNo, PaddedBranch(b)}});
        uow.commit();
    } catch (const DbError& e) {
        ShowDetailMessage(QStringLiteral("增加医院类别出错！"), e.text());
        return rows;
    }
    // The same query runs again so that the new root comes back as an ordinary row, with whatever
    // the database filled in.
    return m_db.exec({sql, values});
}

// Shared path of Add ("A"), Rename ("E") and Move ("M"). source is the parent's code for an add
// and the category's own code for the other two; target matters only to a move, name and branch
// only to the others.
bool OrderCategories::RunProcedure(const QString& op, const QString& source, const QString& target, const QString& name,
                                   const QString& branch)
{
    try {
        // The procedure commits nothing itself; the unit of work keeps its change whole.
        UnitOfWork uow(m_db);
        m_proc.setParam(QStringLiteral("PBH0000"), ScopeOwner(m_scope));
        m_proc.setParam(QStringLiteral("PSOLBBH"), source);
        if (op == QStringLiteral("M"))
            m_proc.setParam(QStringLiteral("PDELBBH"), target);
        m_proc.setParam(QStringLiteral("PMBLBMC"), op == QStringLiteral("M") ? QString() : name.trimmed());
        m_proc.setParam(QStringLiteral("PMBGS00"), ScopeMbgs(m_scope));
        m_proc.setParam(QStringLiteral("POPNAME"), op);
        m_proc.setParam(QStringLiteral("PCZY000"), Login().CurEmpNo);
        m_proc.setParam(QStringLiteral("PCOMMIT"), QStringLiteral("N"));
        // A personal category belongs to no branch, and a move passes none either.
        if (m_scope != OrderScope::Personal && op != QStringLiteral("M"))
            m_proc.setParam(QStringLiteral("PFYID00"), branch.trimmed());
        m_proc.ExecProc(m_db);
        uow.commit();
        return true;
    } catch (const DbError& e) {
        if (op == QStringLiteral("M")) {
            ShowDBError(m_caption, e);
            return false;
        }
        // The first message covers the general error; an answer of 1 adds the explanation that
        // category codes must be unique, with the database's text as detail.
        if (ShowDBError(m_caption, e, {}, true) == 1)
            ShowDetailMessage(m_caption, QStringLiteral("模板类别编号必须唯一，不能重复！"), e.text());
        return false;
    }
}

bool OrderCategories::Add(const QString& parentCode, const QString& name, const QString& branch)
{
    return RunProcedure(QStringLiteral("A"), parentCode, {}, name, branch);
}

bool OrderCategories::Rename(const QString& code, const QString& name, const QString& branch)
{
    return RunProcedure(QStringLiteral("E"), code, {}, name, branch);
}

bool OrderCategories::Move(const QString& code, const QString& target)
{
    return RunProcedure(QStringLiteral("M"), code, target, {}, {});
}

// Deletes a category with everything below it, provided the subtree still matches what the user
// agreed to. Changed means the counts differ and the question should be asked anew; Failed means
// the user has already seen a message.
CategoryDelete OrderCategories::Delete(const QString& code, const CategoriesBelow& named)
{
    bool gone = false;
    try {
        UnitOfWork uow(m_db);
        // The question named what goes; the subtree is locked and counted again, so that a
        // template another doctor added meanwhile (its insert waits on the lock, or is
        // counted here) never goes unnamed. The templates go with their rows.
        QVariantList values{code, code};
        values << ScopeOwnerValues(m_scope);
        // The code fills two placeholders, once for its length and once for the comparison: "0101"
        // takes in "0101" and "010102" but not "0102".
        const QString subtree =
            QStringLiteral("left(mblbbh,length(CAST(? AS text)))=? and ") + ScopeOwnerCondition(m_scope);
        const DbResult locked = m_db.exec(
            {QStringLiteral("select mblbid from xt_yzmblb where ") + subtree + QStringLiteral(" for update"), values});
        gone = locked.size() == 0;
        if (!gone) {
            // Counting comes after the lock; counted earlier, the figures could be outdated by the
            // time the rows are held. HasTemplates is asked separately because Below leaves out
            // the category itself.
            const CategoriesBelow now = Below(code);
            if (now.categories != named.categories || now.templates != named.templates || HasTemplates(code))
                return CategoryDelete::Changed;
            // The returned ids give the number of rows really removed: with 2 categories named
            // below, exactly 3 must go, the extra one being the category itself. Any other number
            // leaves before the commit.
            const DbResult deleted = m_db.exec(
                {QStringLiteral("Delete from xt_yzmblb Where ") + subtree + QStringLiteral(" returning mblbid"),
                 values});
            // A category created below meanwhile, after the count, would go unnamed too.
            if (deleted.size() != named.categories + 1)
                return CategoryDelete::Changed;
            uow.commit();
            return CategoryDelete::Deleted;
        }
    } catch (const DbError& e) {
        ShowDBError(m_caption, e, {}, true);
        return CategoryDelete::Failed;
    }
    // Another desk deleted it: said, never reported as deleted here.
    ShowWarning(QStringLiteral("该医嘱模板类别已被删除，请刷新后再试！"));
    return CategoryDelete::Failed;
}

// Lists one category's own templates, not those of its subcategories. A code that is not found
// makes the inner select null, which matches nothing and gives an empty list.
QString OrderCategories::TemplateListSql(QVariantList& values, const QString& code) const
{
    values = {code};
    values << ScopeOwnerValues(m_scope);
    return QStringLiteral("Select * from vw_xt_yzmb00_all where mblbid =(select mblbid from xt_yzmblb where mblbbh=? "
                          "and ") +
           ScopeOwnerCondition(m_scope) + QStringLiteral(") order by mbmc00");
}

// Counts what lies under a category, itself excluded. If "0101" holds 2 templates and "0102" holds
// 3, asking for "01" gives 2 categories and 5 templates.
CategoriesBelow OrderCategories::Below(const QString& code)
{
    // Three copies of the code serve the length, the prefix and the exclusion, in that order,
    // before the owner's values.
    QVariantList values{code, code, code};
    values << ScopeOwnerValues(m_scope);
    DbResult q = m_db.exec({QStringLiteral("select count(*), coalesce(sum((select count(*) from xt_yzmb00 t "
                                           "where t.mblbid = c.mblbid)), 0) from xt_yzmblb c "
                                           "where left(mblbbh,length(CAST(? AS text)))=? and mblbbh<>? and ") +
                                ScopeOwnerCondition(m_scope),
                            values});
    CategoriesBelow r;
    if (q.next()) {
        r.categories = q.value(0).toInt();
        r.templates = q.value(1).toInt();
    }
    return r;
}

// Looks at the category's own templates only. The inner select must find at most one row, so codes
// have to be unique within the owner's scope.
bool OrderCategories::HasTemplates(const QString& code)
{
    QVariantList values{code};
    values << ScopeOwnerValues(m_scope);
    return m_db.scalar({QStringLiteral("select count(*) from xt_yzmb00 where mblbid =(select mblbid from xt_yzmblb "
                                       "where mblbbh=? and ") +
                            ScopeOwnerCondition(m_scope) + u')',
                        values})
               .toInt() > 0;
}

bool CanAddCategory(bool nodeSelected, int level)
{
    if (!nodeSelected) {
        ShowMsgBox(QStringLiteral("未选中具体的模板类别，不能增加！"), 0);
        return false;
    }
    // The test concerns the child about to be made, one level below the selected node. With a
    // limit of 7, level 5 passes and level 6 is refused.
    if (level + 1 >= kMaxCategoryLevels) {
        ShowMsgBox(QStringLiteral("医嘱模板类别深度最多为7级，不能增加！"), 0);
        return false;
    }
    return true;
}

// A name made only of blanks counts as empty, since RunProcedure trims it before it is stored.
bool CheckCategoryInput(bool nodeSelected, const QString& name)
{
    if (!nodeSelected) {
        ShowWarning(QStringLiteral("没有选中医嘱模板类别，不能保存"));
        return false;
    }
    if (name.trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("模板名称不能为空，不能保存"));
        return false;
    }
    return true;
}

bool CanRenameCategory(bool nodeSelected)
{
    if (!nodeSelected) {
        ShowWarning(QStringLiteral("没有选中医嘱模板类别，不能修改"));
        return false;
    }
    return true;
}

// Runs the refusals from the cheapest to the most specific and asks only when none applies, so
// true always means the user said yes. The counts shown here are the ones to hand to Delete
// afterwards.
bool ConfirmDeleteCategory(bool nodeSelected, bool firstTopNode, bool holdsTemplates, const QString& nodeText,
                           const CategoriesBelow& below, const QString& caption)
{
    if (!nodeSelected) {
        ShowWarning(QStringLiteral("没有选中药品模板类别，不能删除"));
        return false;
    }
    if (firstTopNode) {
        ShowWarning(QStringLiteral("选中药品模板顶级类别，不能删除"));
        return false;
    }
    if (holdsTemplates) {
        ShowWarning(QStringLiteral("该医嘱模板类别已经定义了模板，不能删除"));
        return false;
    }
    // The node's text is joined with + and arg() works on the second sentence alone, so a name
    // containing "%1" is shown as it is.
    QString question =
        QStringLiteral("您确定要删除医嘱模板类别\"") + nodeText + QStringLiteral("\"以及子模板类别和相关的模板？");
    // The templates below are removed too, although the category's own would have
    // stopped the delete: the user is told what goes.
    if (below.categories > 0)
        question +=
            QStringLiteral("\n将一并删除%1个子模板类别及其中的%2个模板。").arg(below.categories).arg(below.templates);
    return ShowYesNo(question, caption);
}

QString CategoryDoneText(const QString& name, const QString& done)
{
    return QStringLiteral("模板类别\"") + name + QStringLiteral("\"") + done;
}
