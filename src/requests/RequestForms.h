#pragma once
#include "requests/RequestRecords.h"

#include <QList>
#include <QPair>
#include <QString>
#include <functional>

class DbSession;

// Electronic request forms (申请单) of the request pages: an XML document made from the
// form type's template (YS_SQDGS0), filled with the patient's and the visit's data,
// edited by the doctor in the request-form editor and stored compressed in YS_XMSQD0,
// linked to the request by YJ_YW0000.SQID00. One form serves the visit's open requests
// whose items use the same form type.

// The values a request page leaves for the form editor (RequestFormContext): the form, the
// request, the files and the placeholder values in the editor's order.
struct TRequestFormContext {
    QString exists = QStringLiteral("0");   // "0" the form row is still to be written, "1" it exists
    QString formType;                       // SQDID0
    QString formId;                         // SQID00 of an existing form
    QString formName;                       // SQDMC0
    QString requestNo;                      // YJDJH0
    QString itemName;                       // ZLXMJC
    QString fileName;                       // the form file in the work folder
    QString tempFileName;                   // the same with "temp.XML" for ".XML"
    QList<QPair<QString, QString>> values;  // "{医院名称}" … and their values
};

// The form file of a patient's item: the work folder + name + "__" + item + ".XML". The
// names come from the database: every character that would leave the folder or is not
// allowed in a file name becomes "_".
QString RequestFormFileName(const QString& workFolder, const QString& patientName, const QString& itemName);

// A line of a request page as the form values need it.
struct RequestFormLine {
    QString YJDJH0;
    QString ZLXMID;
    QString ZLXMJC;
    QString ZDMC00;  // the line's diagnosis
    QString ZSDYMC;  // its complaint
    QString TSBSMC;  // its special history
    QString BZ0000;  // its remark
    QString JZBZ00;  // "Y" emergency
    QString KDRQ00;  // ordered
    QString BMMC;    // executing department's name
    QString SQDID0;  // the item's form type
};

// The record's texts that fill the forms (chief complaint, history, auxiliary exams,
// handling, physical exam), as the visit's record holds them.
struct RecordTexts {
    QString complaint;
    QString history;
    QString auxiliary;
    QString handling;
    QString physical;
};
// The visit's stored record (YS_BRBQB0) as plain texts. Database errors reach the caller.
RecordTexts ReadRecordTexts(DbSession& db, DbId GHID00);

// PrepareRequestFormValues: the 36 placeholder values for a line of the other-items page
// (otherItems true: with its body parts and, under the form parameters, its own complaint
// and history) or of the lab page. Database errors reach the caller.
QList<QPair<QString, QString>> PrepareRequestFormValues(DbSession& db, const RequestVisit& visit,
                                                        const RequestFormLine& line, const RecordTexts& record,
                                                        bool otherItems);

// What a page asks of the form editor (TfrmYS_XMLSQD).
struct RequestFormEdit {
    QString fileName;
    QString caption;
    bool fillPatientData = true;
    bool editable = true;
    bool silentSave = false;
    const TRequestFormContext* context = nullptr;
};
// Runs the editor; true when the document was saved into its file.
using RequestFormEditorFn = std::function<bool(const RequestFormEdit&)>;

// The program's editor: the request-form editor of the templates (TfrmYS_XMLSQD) run
// modally through the modal-dialog seam, or, for the unattended save, filled, saved and
// closed without being shown.
bool RunRequestFormEditor(const RequestFormEdit& edit);

// The form operations of the request pages.
class RequestForms {
public:
    explicit RequestForms(DbSession& db, RequestFormEditorFn editor = RunRequestFormEditor);

    // Whether the login department fills forms (WsParams.YS_KZDZJCSQKS: "Y…" every
    // department, otherwise its list).
    static bool DepartmentTakesPart(int deptId);

    // The double-click of a line with forms on (DBgEHYWDblClick): only the ordering doctor;
    // the request's form, or the visit's form of the item's type, or a new one from the
    // type's template; the editor; when saved, the complaint and history and the
    // compressed document are stored (a new form row written and the request linked) in
    // one unit of work that ends with commit. Shows its messages; true when stored.
    // LabVariant (MyJysqdClick, the lab pages' "申请单"): the lab placeholder values, the
    // editor always editable, and the saved form stored also as plain XML (PACSQD).
    bool OpenLineForm(const RequestVisit& visit, const RequestFormLine& line, const RecordTexts& record,
                      const QString& state, const QString& orderedBy, bool labVariant = false);
    // EditRequestForm: the form made and stored without the doctor (the editor in silent
    // mode). True when a form was stored or nothing was to be done.
    bool EditRequestForm(const RequestVisit& visit, const RequestFormLine& line, const RecordTexts& record);
    // MYllsqdClick: the request's form shown read-only without filling.
    void BrowseForm(const RequestVisit& visit, const QString& YJDJH0);
    // Whether the visit has a form of the type (the form combo's button "修改"/"申请").
    bool VisitHasForm(DbId GHID00, const QString& SQDID0);

    const TRequestFormContext& Context() const { return m_context; }

private:
    // The stored form into the file; asks for an empty one. False: nothing to edit.
    bool writeStoredForm(const QByteArray& stored, const QString& fileName);
    bool storeForm(const RequestVisit& visit, const RequestFormLine& line, const RecordTexts& record, bool plainCopy);

    DbSession& m_db;
    RequestFormEditorFn m_editor;
    TRequestFormContext m_context;
};
