#pragma once
#include "db/DbResult.h"
#include "db/StoredProc.h"
#include "templates/OrderTemplateCopy.h"
#include "templates/OrderTemplates.h"

#include <QString>

class DbSession;

// The procedure that appends a written order's lines to a template, as the save-as
// dialog declares it.
TStoredProc NewSP_YS_SAVEMB();

// What is saved as a template: a western/patent or narcotic prescription (0), a herbal
// prescription (2) or lab requests (3).
enum TTemplateSaveKind { SaveWestern = 0, SaveHerbal = 2, SaveRequests = 3 };

// The rules of "处方另存为模板" (TfrmYs_SaveAsYzmb): the category tree of the scopes the
// doctor may write to (their missing roots made first), the templates of a category with
// a preview of their lines, and the save: a new template (its header written here) or the
// template in focus, the order's lines appended by SP_YS_SAVEMB, all in one unit of work.
class TemplateSaveAs {
public:
    TemplateSaveAs(DbSession& db, bool departmentRight, bool hospitalRight, const QString& caption);

    // Creates the missing roots ("生成根类别时发生错误！" for one that fails; the others are
    // still tried) and reads the tree's rows.
    void EnsureRoots();
    DbResult CategoryRows();
    // Every template of the category with that code the doctor may reach, whatever its
    // content.
    DbResult TemplatesOf(const QString& categoryCode);
    // The preview lines of a template.
    DbResult WesternLines(const QString& templateId);
    DbResult ItemLines(const QString& templateId);
    DbResult HerbalLines(const QString& templateId);

    // Saving (BtnSaveClick). categoryCode empty: no category chosen ("没有选中医嘱模板类别，
    // 不能保存"). append: the lines go to targetId ("未选中模板，不能追加！" without one);
    // otherwise the header is checked (its field refused is given back) and written as a
    // new template of the category. The source is the prescription number (kinds 0, 2) or
    // the request numbers joined by ",". A database error is rolled back first and then
    // shown with " 可能是模版名称太长" after it; a duplicate key and a missing value have
    // their own detail boxes. True when saved and committed.
    bool Save(int kind, const QString& source, const QString& categoryCode, bool append, const QString& targetId,
              TemplateHeader& header, HeaderField& refused);

    // The id the last save wrote to (the new template's, or the target's).
    const QString& SavedId() const { return m_savedId; }

private:
    DbSession& m_db;
    OrderTemplateCopy m_scopes;
    QString m_caption;
    TStoredProc m_proc;
    QString m_savedId;
};
