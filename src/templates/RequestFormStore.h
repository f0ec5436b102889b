#pragma once
#include "db/DbResult.h"
#include "templates/RecordTemplateStore.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

class DbSession;
class TBrimoReport;

// Request-form templates (YS_SQDMB0): prepared forms of one kind that a doctor quotes into
// a new request's form. One tree per owner and scope (as the record-template scope trees):
// the root, one branch per kind in use holding the kind's blank form when it was made, the
// templates of a kind below its branch. Every node's content is a document of the report
// control, stored compressed (the stored form of common/StoredDocument).

// The root and the branches of the kinds in use of one tree, made where missing, each
// with its own commit; a row that cannot be written is warned of (Warning) and the walk
// goes on. Database errors of the kind list reach the caller.
void CreateRequestFormRootNodes(DbSession& db, const QString& scope, qint64 owner, const QString& rootName,
                                const QString& warning);

// Stores the control's document, compressed, into the node Code of the owner's tree in
// Scope, through the work file WorkFile, inside the caller's unit of work. False when
// there is no such node (nothing written). Database errors reach the caller.
bool StoreRequestFormTemplate(DbSession& db, TBrimoReport* report, const QString& workFile, const QString& scope,
                              qint64 owner, const QString& code);

// A request-form kind (YS_SQDGS0) as the kinds window keeps it: the stored key (empty for
// a new row) and the values as read, to tell what changed.
struct RequestFormKind {
    QVariant SQDID0;
    QString SQDH00, SQDMC0, SYBZ00;
    QString oldSQDH00, oldSQDMC0, oldSYBZ00;
    bool isNew = false;
};

// What the request-form template windows and the kinds window read and write. Writes are
// their own unit of work; database errors reach the caller, the unit rolled back.
class RequestFormStore {
public:
    explicit RequestFormStore(DbSession& db) : m_db(db) {}
    DbSession& Session() const { return m_db; }

    // ---- templates
    // The templates of a kind the login may quote (every scope) / may save to.
    DbResult TemplateTree(qint64 dept, qint64 emp, qint64 kind);
    DbResult TemplateSaveTree(qint64 dept, qint64 emp, ScopeRights rights, qint64 kind);
    // The document of a node into the work file (false: none stored). node: the owner's
    // tree by scope when scope is given, else by owner alone.
    bool LoadTemplate(const QString& scope, qint64 owner, const QString& code, const QString& workFile);
    // A new template named name below the node code, with the control's document, in one
    // unit of work; nothing is stored when the procedure made no row.
    void SaveTemplateAs(const QString& code, const QString& name, TBrimoReport* report, const QString& workFile);

    // ---- kinds
    QList<RequestFormKind> Kinds();
    // The kinds applied in one unit of work: new ones with a name added, changed ones
    // changed (a stored kind cannot lose its name).
    void SaveKinds(const QList<RequestFormKind>& kinds);
    // A kind's blank form as stored (compressed; none: nothing stored).
    std::optional<QByteArray> KindForm(const QVariant& kind);
    // The file stored, compressed, as the kind's blank form in one unit of work; a kind not
    // saved yet is refused ("申请单尚未保存，请先保存申请单").
    void StoreKindForm(const QVariant& kind, const QString& file);

private:
    DbSession& m_db;
};
