#pragma once
#include "db/DbResult.h"
#include "db/StoredProc.h"

#include <QList>
#include <QString>
#include <QVariantList>

class DbSession;

// The template copy procedure as the copy dialog declares it.
TStoredProc NewSP_YS_YZMBFZ();

// Copying order templates into a category of any scope the doctor may keep: the personal
// tree always, the department and hospital-wide trees with their rights. One tree holds
// all three scopes, since their root codes differ.
class OrderTemplateCopy {
public:
    OrderTemplateCopy(DbSession& db, bool departmentRight, bool hospitalRight, const QString& caption);

    // Creates the missing roots of the reachable scopes; a failure shows
    // "生成根类别时发生错误！" and the others are still tried.
    void EnsureRoots();
    // The statement the tree is read with and its values.
    QString TreeSql(QVariantList& values) const;
    // The tree's rows.
    DbResult TreeRows();
    // Copies every template of ids, in order, into the category with the code target, all
    // or none: a failure shows the database's message (caption: the dialog's), keeps none
    // of the copies, so pressing 保存 again does not copy a template twice, and gives false.
    bool Copy(const QList<qint64>& ids, const QString& target);

private:
    DbSession& m_db;
    bool m_department;
    bool m_hospital;
    QString m_caption;
    TStoredProc m_proc;
};
