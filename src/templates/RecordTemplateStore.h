#pragma once
#include "common/RecordTemplates.h"
#include "db/DbResult.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <optional>

class DbSession;

// The owner and scope a tree code stands for: its first character "0" the doctor, "1" the
// login department, any other the hospital (0).
struct TemplateOwner {
    qint64 owner = 0;
    QString scope;
};
TemplateOwner TemplateOwnerOfCode(const QString& code);

// Which scopes beside the doctor's own a save-as dialog offers (the rights of the
// department's and the hospital's maintenance windows).
struct ScopeRights {
    bool department = false;
    bool hospital = false;
};

// The patient a past record is searched for, as the past-record picker shows it.
struct PastPatient {
    QString id;        // BRID00 (empty: not found)
    QString recordNo;  // BRBLH0
    QString feeClass;  // FBMC00
    QString summary;   // name, sex, age and the fee class or the insurance
};

// A past visit's record as the picker shows it.
struct PastVisitRecord {
    bool found = false;  // the visit has a case row
    QString time;        // its date and hour as the date box shows them
    QString doctor;
    RecordContent content;
};

// What the record page's template and phrase dialogs and the maintenance windows of the
// record templates read and write: whole-record templates (YS_BQMB00 with their diagnoses
// YS_ZDMB00), single-section templates (YS_BQDXMB), record phrases (YS_BLDY00, YS_BLDYNR),
// physical-exam items (XT_TJXM00), the special-character palette (XT_TSZF00), and the
// past records of a patient. Writes that stand alone are their own unit of work;
// database errors reach the caller, the unit rolled back.
class RecordTemplateStore {
public:
    explicit RecordTemplateStore(DbSession& db) : m_db(db) {}
    DbSession& Session() const { return m_db; }

    // ---- roots: each made when missing and committed
    void EnsureWholeRecordRoot(qint64 owner, const QString& scope, const QString& name);
    // One node of a section tree (the root, or a section node below it).
    void EnsureSectionNode(qint64 owner, const QString& scope, const QString& code, const QString& name,
                           const QString& section);
    // A whole section tree (root and the five sections) in one unit of work.
    void EnsureSectionTree(qint64 owner, const QString& scope, const QString& rootName);
    void EnsurePhraseRoot(qint64 owner, const QString& scope, const QString& name);
    void EnsureExamItemRoot(qint64 owner, const QString& scope, const QString& name);
    // The names of the five section nodes, in code order.
    static QStringList SectionNames();

    // ---- whole-record templates
    // The trees of the login (department dept, doctor emp), every scope / the scopes the
    // doctor may save to.
    DbResult WholeRecordTree(qint64 dept, qint64 emp);
    DbResult WholeRecordSaveTree(qint64 dept, qint64 emp, ScopeRights rights);
    // The template of a node as the record picker quotes it (saved: it holds a record).
    RecordContent WholeRecordOfNode(const QString& code, bool& saved);
    // The key of the node code of the owner's tree (null: none).
    QVariant WholeRecordId(const QString& scope, qint64 owner, const QString& code);
    // The template MBID00 as the maintenance window shows it (saved: it holds a record).
    RecordContent WholeRecordOfId(const QVariant& id, bool& saved);
    // Which part of a template's write a database error came from.
    enum class WriteStep { Diagnoses, Record };
    // Writes a record into the template MBID00 inside the caller's unit of work: its
    // diagnosis rows replaced (the TCM rows only when tcm), then the page of its kind.
    void WriteWholeRecord(const QVariant& id, const RecordContent& content, bool tcm, WriteStep& step);
    // A new template named name under the node code, with its record, in one unit of work
    // (writing: the procedure's row was made and the record was being written).
    void SaveWholeRecordAs(const QString& code, const QString& name, const RecordContent& content, bool tcm,
                           bool& writing, WriteStep& step);

    // ---- single-section templates
    DbResult SectionTree(qint64 dept, qint64 emp, int section);
    DbResult SectionSaveTree(qint64 dept, qint64 emp, ScopeRights rights, int section);
    // The stored text of a node (empty: none).
    QByteArray SectionOfNode(const QString& code);
    QByteArray SectionText(const QString& scope, qint64 owner, const QString& code);
    // The text of the node code inside the caller's unit of work.
    void WriteSectionText(const QString& code, qint64 owner, const QString& scope, const QByteArray& rtf);
    // A new template named name under the node code, with its text, in one unit of work.
    void SaveSectionAs(const QString& code, const QString& name, const QByteArray& rtf);

    // ---- phrases
    DbResult PhraseCategories(qint64 dept, qint64 emp);
    // The phrases of a category the login may use / of one owner.
    QStringList PhrasesForLogin(const QString& category, qint64 dept, qint64 emp);
    QStringList PhrasesOf(const QString& category, qint64 owner);
    void DeletePhrase(const QString& category, const QString& phrase, qint64 owner);
    // The phrases of a category inside the caller's unit of work, for a deleted category.
    void DeletePhrasesBelow(const QString& code, qint64 owner);
    // A phrase row as the grid holds it: its text and the text it was read with (none:
    // new).
    struct PhraseEdit {
        QString text;
        QVariant original;
    };
    // The grid's phrases written in one unit of work: removed ones go, blank ones go, new
    // ones come, changed ones are changed.
    void SavePhrases(const QString& category, qint64 owner, const QStringList& removed, const QList<PhraseEdit>& rows);

    // ---- physical-exam items, the palette, the record's dictionaries
    DbResult ExamItems(qint64 dept);
    // The palette's document (none: nothing stored).
    std::optional<QByteArray> Palette();
    // Inserted the first time, every row overwritten afterwards.
    void SavePalette(const QByteArray& rtf);
    // The entries (code, name) of a list of XT_ZD0000.
    QList<QPair<QString, QString>> DictionaryEntries(const QString& list);

    // ---- past records
    // The patient of a record number, a registration number, a card's patient id (null:
    // none).
    QVariant PatientOfRecordNo(const QString& number);
    QVariant PatientOfRegistrationNo(const QString& number);
    QVariant PatientOfCard(const QString& patientId);
    PastPatient Patient(const QVariant& patientId);
    // The patient's registrations with a known treating department, the latest first
    // (GHH000, GHRQ00, BMMC00, GHID00).
    DbResult Visits(const QString& patientId);
    PastVisitRecord VisitRecord(const QVariant& visitId);

private:
    void ensureSectionRow(qint64 owner, const QString& scope, const QString& code, const QString& name,
                          const QString& section);
    DbSession& m_db;
};

// A record row (YS_BQMB00 or YS_BRBQB0, the same columns) as a record content, its kind
// by SFCZ00 ("1" first visit), without diagnoses.
RecordContent RecordContentOfRow(const DbResult& q);
// The diagnosis rows of a query (ZZDBZ0, ICD900, ZDMSMC, ZDMC00, SFXYZD).
QList<RecordContentDiagnosis> RecordDiagnosesOf(DbResult q);
