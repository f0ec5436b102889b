#pragma once
#include "db/DbResult.h"
#include "db/SqlIdentifier.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class DbSession;

// The record-template families (whole-record and single-section templates, record
// phrases, physical-exam items, request-form templates) keep one tree per owner and
// scope: the doctor's own (scope "0", the employee), the login department's ("1", the
// department) and the hospital's ("2", owner 0). Codes are given by the family's tree
// procedure: a child's code begins with its parent's, the first character is the scope
// digit and the root's code is the scope digit alone, so a node's subtree is the rows of
// the same owner whose code begins with its code.

// The words one family shows.
struct ScopeTreeTexts {
    QString noNodeAdd;     // no node selected at Add
    QString tooDeep;       // Add below the deepest level
    QString noNodeEdit;    // no node selected at Edit
    QString noNodeSave;    // no node selected at Save
    QString emptyName;     // Save without a name
    QString noNodeDelete;  // no node selected at Delete
    QString rootDelete;    // Delete on the root
    QString deleteAsk;     // the question, before the name in double quotes …
    QString deleteAskEnd;  // … and after it
    QString doneNoun;      // "模板" + name + "增加成功!" …
    QString moveNoun;      // "模板" + name + "移动成功!"
    QString uniqueKey;     // the database refused a duplicate code
};

// What tells one family's table and procedure apart. Table and column names are the
// family's constants, never input.
struct ScopeTreeFamily {
    SqlIdentifier table;
    SqlIdentifier codeColumn;
    SqlIdentifier nameColumn;
    SqlIdentifier ownerColumn;  // SYDXBH, or KSBMBH for the exam items
    SqlIdentifier scopeColumn;  // YXFW00, or none: the scope is the code's first character
    SqlIdentifier procedure;    // (owner, source, destination, name, scope, op, operator, commit)
    int depthLimit;             // levels a tree holds, the root counted
    ScopeTreeTexts texts;
};

// One member of a family: its scope, owner and root.
struct ScopeTreeMember {
    QString caption;
    QString objectName;
    QString scope;  // "0", "1", "2"
    qint64 owner = 0;
    QString rootName;
    QString rootWarning;
};

// The owner the scope digit of a window stands for in the login: the employee, the
// department or 0.
qint64 ScopeOwner(const QString& scope);

// The rows of one member's tree and the node operations. Add, rename and move go through
// the family's procedure; the delete removes the node's subtree itself. Each operation is
// its own unit of work; database errors reach the caller after it was rolled back.
class ScopeTreeStore {
public:
    ScopeTreeStore(DbSession& db, const ScopeTreeFamily& family, const ScopeTreeMember& member);

    DbSession& Session() const { return m_db; }

    // The member's rows (code, name).
    DbResult Nodes();
    // What the family writes with a node inside the save's unit of work (result: the
    // procedure's PZXJG00); false rolls the save back.
    using SaveAlso = std::function<bool(DbSession& db, const QString& result)>;
    // A new node below the node parentCode, or the node code renamed; with what the family
    // writes with it. The procedure's PZXJG00, or none when the family held the save back.
    std::optional<QString> SaveNode(bool renaming, const QString& code, const QString& name, const QString& commitFlag,
                                    const SaveAlso& also);
    // The node moved below the node target.
    void MoveNode(const QString& code, const QString& target);
    // The node with its subtree, and what goes with them.
    void DeleteSubtree(const QString& code, const std::function<void(DbSession& db)>& also);

    // The "select … where" condition of the member's rows and its values.
    QString OwnerCondition(QVariantList& values) const;
    // Runs the family's procedure (op "A", "E", "M") inside the caller's unit of work and
    // returns PZXJG00.
    QString RunProcedure(const QString& op, const QString& source, const QString& destination, const QVariant& name,
                         const QString& commit);

private:
    DbSession& m_db;
    ScopeTreeFamily m_family;
    ScopeTreeMember m_member;
};
