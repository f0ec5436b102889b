#pragma once
#include "db/DbResult.h"
#include "db/StoredProc.h"
#include "templates/OrderTemplateScope.h"

#include <QString>
#include <QVariantList>

class DbSession;

// The category procedure as the template windows declare it.
TStoredProc NewSP_ZS_YZMBLBWH();

// The deepest a category tree grows: the root and six levels below it.
constexpr int kMaxCategoryLevels = 7;

// The order-template categories of one scope: the root every tree starts from, the rows
// a tree is built from, and the category operations of the maintenance windows (add,
// rename, move, delete), each its own unit of work. The operations show their own
// messages (caption: the window's) and answer whether they succeeded.
// What a category's delete takes along: the categories below it and their templates.
struct CategoriesBelow {
    int categories = 0;
    int templates = 0;
};

// How a category's delete ended: deleted; not done because what goes with it is no longer
// what the question named (ask again with the new counts); failed (the error was shown).
enum class CategoryDelete { Deleted, Changed, Failed };

class OrderCategories {
public:
    OrderCategories(DbSession& db, OrderScope scope, const QString& caption);

    OrderScope scope() const { return m_scope; }
    DbSession& session() const { return m_db; }

    // Creates the scope's root ('00', '01', '02') when the owner has none. A failure shows
    // "生成根类别时发生错误！" and gives false; the window opens all the same.
    bool EnsureRoot();

    // The rows of the scope's tree; for the hospital-wide scope those of one branch (code
    // "0" the shared one). A branch without rows first gets a root of its own, the lowest
    // free of 'Y1' … 'Y9' named after the branch; with all nine taken it stays empty. A
    // failed root shows "增加医院类别出错！" and gives the rows as they are. Throws DbError
    // when the rows cannot be read.
    DbResult LoadRows(const QString& branch = {}, const QString& branchName = {});
    // The statement LoadRows reads with and its values.
    QString TreeSql(QVariantList& values, const QString& branch) const;
    // The lowest root code of 'Y1' … 'Y9' that no hospital-wide tree uses; empty when all are.
    QString FreeBranchRootCode();

    // The category operations. branch: the branch a new category is kept with (the
    // department window: the login department's hospital; the hospital-wide window: the
    // branch chosen); ignored for the personal scope.
    bool Add(const QString& parentCode, const QString& name, const QString& branch);
    bool Rename(const QString& code, const QString& name, const QString& branch);
    bool Move(const QString& code, const QString& target);
    // Deletes the category with the categories below it and their templates, when these
    // are still those the question named (counted again under the subtree's lock; the
    // category itself must still hold no template).
    CategoryDelete Delete(const QString& code, const CategoriesBelow& named);

    // The template list of a category, ordered by name.
    QString TemplateListSql(QVariantList& values, const QString& code) const;
    // Whether the category itself holds templates.
    bool HasTemplates(const QString& code);
    // The categories below the category (of the same owner) and the templates they hold:
    // what its delete takes along. Throws DbError.
    CategoriesBelow Below(const QString& code);

private:
    bool RunProcedure(const QString& op, const QString& source, const QString& target, const QString& name,
                      const QString& branch);

    DbSession& m_db;
    OrderScope m_scope;
    QString m_caption;
    TStoredProc m_proc;
};

// The checks before a category operation, each with its warning; true when it may go on.
// level: the selected node's level counted from 0 at the top.
bool CanAddCategory(bool nodeSelected, int level);
bool CheckCategoryInput(bool nodeSelected, const QString& name);
bool CanRenameCategory(bool nodeSelected);
// Refuses without a node, the first top node and a category that holds templates; then
// asks the question of the delete with the window caption. The categories below and their
// templates go with the category: the question names how many (below, when any).
bool ConfirmDeleteCategory(bool nodeSelected, bool firstTopNode, bool holdsTemplates, const QString& nodeText,
                           const CategoriesBelow& below, const QString& caption);
// The information after a category operation: "模板类别", the name in double quotes and
// what was done ("增加成功!", "修改成功!", "移动成功!", "删除成功!").
QString CategoryDoneText(const QString& name, const QString& done);
