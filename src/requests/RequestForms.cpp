/*
 * Fills, edits and stores the application form that belongs to a request. PrepareRequestFormValues
 * and ReadRecordTexts gather the placeholder values from the database, writeStoredForm expands a
 * stored form or an enabled template into a work file, the editor changes that file, and storeForm
 * compresses it back into YS_XMSQD0 and links the request to it. The operations share m_context:
 * OpenLineForm, EditRequestForm and BrowseForm reset and fill it before the editor runs, and
 * storeForm relies on the file name, form id and exists flag left there. A new form is written to
 * the database after the editor reports a save, so an abandoned edit leaves no row behind.
 */
#include "requests/RequestForms.h"
#include "login/ProgramSettings.h"
#include "common/SharedRoutines.h"
#include "common/StoredDocument.h"
#include "common/WsParams.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"
#include "core_ui/ModalDialogs.h"
#include "templates/RequestFormEditor.h"
#include "widgets/RtfCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Makes a patient or item name usable as one part of a file name. The text is trimmed, then
// control characters and the characters a path reserves become underscores, so "CT:a/b" gives
// "CT_a_b".
QString safeFilePart(const QString& text)
{
    QString out;
    for (QChar c : text.trimmed()) {
        const bool bad = c < u' ' || QStringLiteral("/\\:*?\"<>|").contains(c);
        out += bad ? u'_' : c;
    }
    // No part climbs out of the folder or hides itself.
    while (out.startsWith(u'.'))
        out[0] = u'_';
    return out;
}

// Database text for the context: null becomes an empty string, and padding blanks are cut so that
// later comparisons and file names do not see them.
QString formText(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

// States "0", "1" and "2" count as open for a new form; anything else, an empty state included,
// does not.
bool openFormState(const QString& state)
{
    const QString s = state.trimmed();
    return s == QLatin1String("0") || s == QLatin1String("1") || s == QLatin1String("2");
}

}  // namespace

// Folder "C:/w", patient "A" and item "B/C" give "C:/w/A__B_C.XML"; an empty folder gives a
// relative name. The same patient and item names give the same file, which writeStoredForm then
// overwrites. Callers cut the last four characters to build the temp name, so the extension must
// stay four characters long.
QString RequestFormFileName(const QString& workFolder, const QString& patientName, const QString& itemName)
{
    QString folder = workFolder;
    if (!folder.isEmpty() && !folder.endsWith(u'/') && !folder.endsWith(u'\\'))
        folder += u'/';
    return folder + safeFilePart(patientName) + QStringLiteral("__") + safeFilePart(itemName) + QStringLiteral(".XML");
}

// Takes the newest record row of the registration, by the highest BRBQID. No registration or no
// row gives empty texts; database errors reach the caller.
RecordTexts ReadRecordTexts(DbSession& db, DbId GHID00)
{
    RecordTexts t;
    if (GHID00.isNone())
        return t;
    auto q = db.exec({QStringLiteral("select ZS0000, BS0000, SYSJC0, ZDCLNR, TGJC00 from YS_BRBQB0 where GHID00=? "
                                     "order by BRBQID desc limit 1"),
                      {GHID00.toDb()}});
    if (!q.next())
        return t;
    t.complaint = q.text(0);
    // The complaint is read as plain text above, while these four columns hold RTF and are reduced
    // to their text before they go into a form.
    t.history = RtfToPlainText(q.value(1).toByteArray());
    t.auxiliary = RtfToPlainText(q.value(2).toByteArray());
    t.handling = RtfToPlainText(q.value(3).toByteArray());
    t.physical = RtfToPlainText(q.value(4).toByteArray());
    return t;
}

// Builds the placeholder and value pairs the editor receives through the context. A missing
// patient, admission or diagnosis row yields empty values rather than a failure; database errors
// reach the caller. The otherItems flag is false for the laboratory variant, which then gets no
// body parts and no replaced history or complaint.
QList<QPair<QString, QString>> PrepareRequestFormValues(DbSession& db, const RequestVisit& visit,
                                                        const RequestFormLine& line, const RecordTexts& record,
                                                        bool otherItems)
{
    // The patient row as a whole: the hospital's tables differ in the optional columns.
    QJsonObject patient;
    // Reading the row as JSON lets a column be absent: naming it in the select would make the
    // statement fail, whereas a missing key simply reads as empty text.
    auto p =
        db.exec({QStringLiteral("select to_jsonb(p)::text from BM_BRXXB0 p where BRID00=?"), {visit.BRID00.toDb()}});
    if (p.next())
        patient = QJsonDocument::fromJson(p.text(0).toUtf8()).object();
    auto pv = [&](const char* column) {
        // PostgreSQL folds unquoted column names to lower case, so the keys arrive that way and
        // the requested name must be lowered to match.
        const QJsonValue v = patient.value(QString::fromLatin1(column).toLower());
        // JSON numbers come back as doubles. Fixed notation without decimals prints 12345678 as
        // "12345678"; the default format would give "1.23457e+07".
        return v.isDouble() ? QString::number(v.toDouble(), 'f', 0) : v.toString().trimmed();
    };
    QString admission, bed;
    // The latest admission supplies the inpatient number and the bed; a patient without one leaves
    // both empty.
    auto z = db.exec({QStringLiteral("select ZYH000, RYCWH0 from ZY_BRXXB0 where BRID00=? order by RYRQ00 desc, ZYID00 "
                                     "desc limit 1"),
                      {visit.BRID00.toDb()}});
    if (z.next()) {
        admission = z.text(0).trimmed();
        bed = z.text(1).trimmed();
    }
    QStringList western, tcm;
    auto d = db.exec(
        {QStringLiteral("select ZDMC00, SFXYZD from YS_BRZDXX where GHID00=? order by ZDXXID"), {visit.GHID00.toDb()}});
    // SFXYZD "0" sends a diagnosis to the Chinese-medicine list; any other value, null included,
    // counts as western.
    while (d.next())
        (d.text(1).trimmed() == QLatin1String("0") ? tcm : western) << d.text(0).trimmed();
    const bool ownTexts = WsParams.YS_SFSESQDMS;
    QString clinical;
    // Order of choice for the clinical diagnosis: the line's own text when YS_SFSESQDMS is on,
    // then the western diagnoses, then the Chinese ones, again with the setting on. With it off
    // and no western diagnosis the value stays empty.
    if (ownTexts && !line.ZDMC00.trimmed().isEmpty())
        clinical = line.ZDMC00.trimmed();
    else if (!western.isEmpty())
        clinical = western.join(QStringLiteral("   "));
    else if (ownTexts)
        clinical = tcm.join(QStringLiteral("   "));
    QStringList items, parts;
    // One form covers the visit's requests of the same form type that are still in state 0 or 1,
    // so their names are gathered together. Both lists grow in step, and an unnamed body part gets
    // a filler text so that the nth part still belongs to the nth item.
    if (!line.SQDID0.trimmed().isEmpty()) {
        auto r =
            db.exec({QStringLiteral("select a.ZLXMJC, a.BWMC00 from YJ_YW0000 a join BM_ZLZD00 b on "
                                    "b.ZLXMID=a.ZLXMID where a.ZYGHID=? and a.MZZYBZ='0' and a.XMZT00 in ('0','1') "
                                    "and b.SQDID0=? order by a.YJDJH0"),
                     {visit.GHID00.toDb(), line.SQDID0.trimmed()}});
        while (r.next()) {
            items << r.text(0).trimmed();
            parts << (r.text(1).trimmed().isEmpty() ? QStringLiteral("未确定") : r.text(1).trimmed());
        }
    }
    // Reached when the line has no form type or no request of that type is open any more, for
    // instance when this one has already moved to state 2. The form then names the line's own
    // item.
    if (items.isEmpty()) {
        items << line.ZLXMJC.trimmed();
        parts << QStringLiteral("未确定");
    }
    QString history = record.history, complaint = record.complaint;
    // On the other-items page the texts entered with the request replace those of the medical
    // record, each one separately: a filled TSBSMC with an empty ZSDYMC changes the history and
    // keeps the record's complaint.
    if (otherItems && ownTexts && WsParams.YS_QYXMZSBS == YesNoM::Yes) {
        if (!line.TSBSMC.trimmed().isEmpty())
            history = line.TSBSMC.trimmed();
        if (!line.ZSDYMC.trimmed().isEmpty())
            complaint = line.ZSDYMC.trimmed();
    }
    const QString birth = visit.BRCSRQ.trimmed();
    QList<QPair<QString, QString>> v;
    auto add = [&](const char* key, const QString& value) { v << qMakePair(QString::fromUtf8(key), value); };
    add("{医院名称}", visit.hospitalShortName);
    add("{姓名}", visit.BRXM00);
    add("{性别}", visit.BRXB00);
    add("{年龄}", visit.BRNL00);
    add("{科别}", visit.deptName);
    add("{门诊号}", visit.GHH000.trimmed());
    add("{住院号}", admission);
    add("{床号}", bed);
    add("{申请医师}", visit.doctorName);
    // The application date comes from the server's clock, not from the workstation's.
    add("{申请日期}", DateToChinese(ServerNow().date()));
    add("{送检科室}", line.BMMC.trimmed());
    add("{送检日期}", line.KDRQ00.trimmed());
    add("{籍贯}", pv("BRSZSF") + pv("BRSZS0") + pv("BRSZZ0"));
    add("{职业}", pv("BRZY00"));
    add("{是否已婚}", pv("BRHYZK"));
    add("{病人单位和地址}", pv("TYDWMC") + QStringLiteral("   ") + pv("BRJTDZ"));
    add("{临床诊断}", clinical);
    add("{通信地址}", pv("BRJTDZ"));
    add("{病人标识号}", visit.BRID00.isNone() ? QString() : visit.BRID00.toString());
    add("{出生日期}", birth);
    add("{邮政编码}", pv("BRYB00"));
    add("{联系电话}", pv("BRDH00"));
    add("{病人备注}", pv("BZ0000"));
    add("{病人来源}", QStringLiteral("门诊"));
    add("{检查项目}", items.join(QStringLiteral(",   ")));
    // Joined in the same order as the items above, so names and parts can be read side by side;
    // empty for the laboratory variant.
    add("{检查部位}", otherItems ? parts.join(QStringLiteral(",   ")) : QString());
    add("{优先级别}", visit.HZLBMC);
    add("{卡号}", visit.ICKH00);
    add("{申请备注}", line.BZ0000.trimmed());
    add("{病史}", history);
    add("{主诉}", complaint);
    add("{辅助检查}", record.auxiliary);
    add("{处理}", record.handling);
    add("{体症}", record.physical);
    add("{急诊}", line.JZBZ00.trimmed() == QLatin1String("Y") ? QStringLiteral("急诊") : QStringLiteral("普通"));
    add("{中医诊断}", tcm.join(QStringLiteral("   ")));
    return v;
}

// ---- the editor ---------------------------------------------------------------------------

bool RunRequestFormEditor(const RequestFormEdit& edit)
{
    // Runs one editor for the given job and returns whether it saved. The callers that store a
    // form go on to storeForm on true, because the content is then read back from the file.
    TfrmYS_XMLSQD editor;
    TRequestFormVars vars;
    // The context is optional; without it the editor gets default variables and no values to fill
    // in.
    if (edit.context) {
        vars.KindId = edit.context->formType;
        vars.Values = edit.context->values;
    }
    editor.SetFormVars(vars);
    editor.setWindowTitle(edit.caption);
    editor.SetFileName(edit.fileName);
    editor.SetEditable(edit.editable);
    editor.SetFillPatientData(edit.fillPatientData);
    if (edit.silentSave) {
        // The unattended save: the form is filled, saved and closed without being shown.
        editor.SetSilentSave(true);
        // No modal loop runs here, so the show and activate handlers are called by hand, in the
        // order a visible form would receive them.
        editor.FormShow();
        editor.FormActivate();
        return editor.Saved();
    }
    RunModal(&editor);
    return editor.Saved();
}

// ---- the form operations ------------------------------------------------------------------

RequestForms::RequestForms(DbSession& db, RequestFormEditorFn editor) : m_db(db), m_editor(std::move(editor)) {}

// A setting that begins with "Y" admits all departments; otherwise the department must be in the
// list.
bool RequestForms::DepartmentTakesPart(int deptId)
{
    const QString all = WsParams.YS_KZDZJCSQKS.trimmed();
    if (all.startsWith(u'Y'))
        return true;
    // Commas around both sides force whole-number matches: in "3,12" department 12 is found as
    // ",12,", while department 2 is not. The entries must be separated by bare commas, without
    // blanks.
    return (u',' + WsParams.YS_KZDZJCSQKS_LIST + u',').contains(u',' + QString::number(deptId) + u',');
}

// True when the registration already has a form of this type, whichever request it was made for.
// Database errors reach the caller.
bool RequestForms::VisitHasForm(DbId GHID00, const QString& SQDID0)
{
    auto q = m_db.exec(
        {QStringLiteral("select 1 from YS_XMSQD0 where ghid00=?  and SQDID0=?"), {GHID00.toDb(), SQDID0.trimmed()}});
    return q.next();
}

// Puts a stored form or template into the work file for the editor, creating the folder if needed.
// False means the file is not ready, and the user has by then either answered No or seen a
// warning, so callers add no message of their own.
bool RequestForms::writeStoredForm(const QByteArray& stored, const QString& fileName)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QByteArray document;
    // Answering Yes leaves the document empty, and an empty file is written for the doctor to
    // start from.
    if (stored.isEmpty()) {
        if (!AskYesNo(QStringLiteral("该申请单没有内容，是否要自己创建申请单"), QStringLiteral("询问")))
            return false;
    } else {
        QString error;
        if (!ExpandStoredDocument(stored, document, &error)) {
            ShowWarning(error);
            return false;
        }
    }
    QFile file(fileName);
    // Truncating matters because the name repeats for the same patient and item: the rest of a
    // longer earlier form would otherwise remain behind the new content.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(document) < 0) {
        ShowWarning(QStringLiteral("保存失败") + file.errorString());
        return false;
    }
    return true;
}

// Saves the edited work file as the request's form. It needs m_context filled by the calling
// operation and the file already saved by the editor. Form row, link from the request and content
// are written in one unit of work, so a request is not left pointing at a form without its
// content. Failures are shown here and returned as false.
bool RequestForms::storeForm(const RequestVisit& visit, const RequestFormLine& line, const RecordTexts& record,
                             bool plainCopy)
{
    try {
        QFile file(m_context.fileName);
        // An unreadable file is raised as a DbError so that it ends in the same message as a
        // database failure; no transaction has been opened yet.
        if (!file.open(QIODevice::ReadOnly))
            throw DbError(file.errorString());
        const QByteArray plain = file.readAll();
        // Compression works in place, so the plain bytes are kept apart for the laboratory's copy.
        QByteArray content = plain;
        CompressStream(content, StoreDefault);
        UnitOfWork work(m_db);
        const QString complaint = RemoveLineBreaks(record.complaint), history = RemoveLineBreaks(record.history);
        // The exists flag chooses between renewing the texts of the known row and inserting a new
        // one. The returning clause makes the update yield a row, which is how a form deleted in
        // the meantime is noticed.
        if (m_context.exists == QLatin1String("1")) {
            auto u =
                m_db.exec({QStringLiteral("Update YS_XMSQD0 Set ZS0000=?,BS0000=? WHERE SQID00=? returning SQID00"),
                           {complaint, history, m_context.formId}});
            if (!u.next()) {
                // Rolled back before the message box, so the transaction does not stay open while
                // the user reads it.
                work.rollback();
                ShowWarning(QStringLiteral("保存时，没有找到要保存的文件，保存失败"));
                return false;
            }
        } else {
            // The number is drawn before the insert because the link and the content updates below
            // need the same one.
            m_context.formId = QString::number(GetSeqNextVal(m_db, QStringLiteral("sq_YS_XMSQD0_SQID00")));
            m_db.exec({QStringLiteral("Insert into YS_XMSQD0 (SQID00,GHID00,GHH000,SQDID0,SQDMC0,SQRQ00,SQSJ00,ZS0000,"
                                      "BS0000) VALUES (?,?,?,?,?,to_char(localtimestamp,'YYYYMMDD'),"
                                      "to_char(localtimestamp,'HH24MISS'),?,?)"),
                       {m_context.formId, visit.GHID00.toDb(), visit.GHH000.trimmed(), m_context.formType,
                        m_context.formName, complaint, history}});
        }
        m_db.exec({QStringLiteral("Update YJ_YW0000 SET SQID00=? WHERE YJDJH0=?"), {m_context.formId, line.YJDJH0}});
        // Content is written by its own update, which serves the renewed and the newly inserted
        // row alike.
        m_db.exec({QStringLiteral("update YS_XMSQD0 set SQDNR0=? where SQID00=?"), {content, m_context.formId}});
        // The laboratory reads the lab pages' forms as plain XML.
        if (plainCopy)
            m_db.exec({QStringLiteral("update YS_XMSQD0 set PACSQD=? where SQID00=?"), {plain, m_context.formId}});
        work.commit();
        // Set after the commit, so a failed save does not mark a form as existing that was never
        // stored.
        m_context.exists = QStringLiteral("1");
        return true;
    } catch (const DbError& e) {
        ShowWarning(QStringLiteral("保存失败") + e.text());
    } catch (const std::exception& e) {
        ShowWarning(QStringLiteral("保存失败") + QString::fromUtf8(e.what()));
    }
    return false;
}

// Opens the form of a page's line and stores it when the editor saved. The form is looked for in
// three steps: the one linked to the request, then one of the visit with the same type, then the
// enabled template for the item. True means that the form was stored; the reasons for refusal are
// shown here.
bool RequestForms::OpenLineForm(const RequestVisit& visit, const RequestFormLine& line, const RecordTexts& record,
                                const QString& state, const QString& orderedBy, bool labVariant)
{
    if (orderedBy.trimmed() != QString::number(visit.doctorId)) {
        ShowWarning(QStringLiteral("不是医师本人自己开的项目，不能增加或修改申请单"));
        return false;
    }
    m_context = TRequestFormContext{};
    m_context.requestNo = line.YJDJH0;
    m_context.itemName = line.ZLXMJC.trimmed();
    m_context.fileName = RequestFormFileName(Program().TemplateDir, visit.BRXM00, line.ZLXMJC);
    // Cuts ".XML" and appends the new ending: "A__B.XML" becomes "A__Btemp.XML".
    m_context.tempFileName = m_context.fileName.left(m_context.fileName.size() - 4) + QStringLiteral("temp.XML");
    bool editable = true;
    try {
        // The laboratory flag is inverted here, because the function asks whether the line is from
        // the other-items page.
        m_context.values = PrepareRequestFormValues(m_db, visit, line, record, !labVariant);
        QString formId =
            SelectOneValue(m_db, QStringLiteral("select SQID00 from YJ_YW0000 where YJDJH0=?"), {line.YJDJH0});
        if (formId.trimmed().isEmpty() || formId == QLatin1String("-1"))
            // The visit's form of the item's type serves this request too.
            formId =
                SelectOneValue(m_db,
                               QStringLiteral("select SQID00 from YS_XMSQD0 where GHID00=? and SQDID0=(select SQDID0 "
                                              "from BM_ZLZD00 where ZLXMID=?) order by SQID00 limit 1"),
                               {visit.GHID00.toDb(), line.ZLXMID});
        // An empty value and "-1" both mean that no form was found, here as in the other lookups
        // of this class.
        if (!formId.trimmed().isEmpty() && formId != QLatin1String("-1")) {
            auto f = m_db.exec({QStringLiteral("SELECT SQDID0,SQDMC0,SQDNR0 FROM YS_XMSQD0 WHERE SQID00=?"), {formId}});
            if (!f.next()) {
                ShowWarning(QStringLiteral("保存时，没有找到要保存的文件，保存失败"));
                return false;
            }
            m_context.exists = QStringLiteral("1");
            m_context.formId = formId.trimmed();
            m_context.formType = formText(f.value(0));
            m_context.formName = formText(f.value(1));
            if (!writeStoredForm(f.value(2).toByteArray(), m_context.fileName))
                return false;
        } else {
            const QString type =
                SelectOneValue(m_db, QStringLiteral("select SQDID0 FROM BM_ZLZD00 WHERE ZLXMID=?"), {line.ZLXMID});
            auto t = m_db.exec({QStringLiteral("select SQDMC0,SQDNR0 FROM YS_SQDGS0 WHERE SYBZ00='Y' AND SQDID0=?"),
                                {type.trimmed()}});
            // Refuses an item without a form type as well as a type whose template is missing or
            // not marked SYBZ00 "Y".
            if (type.trimmed().isEmpty() || type == QLatin1String("-1") || !t.next()) {
                ShowWarning(QStringLiteral("该诊疗项目没有对应申请单，或对应的申请单无效！"));
                return false;
            }
            // "0" makes storeForm insert a new row instead of updating one.
            m_context.exists = QStringLiteral("0");
            m_context.formType = type.trimmed();
            m_context.formName = formText(t.value(0));
            if (!writeStoredForm(t.value(1).toByteArray(), m_context.fileName))
                return false;
            // A form made from the template can be edited while the request is in state 0, 1 or 2;
            // on the laboratory page the state does not matter.
            editable = labVariant || openFormState(state);
        }
    } catch (const DbError& e) {
        ShowWarning(QStringLiteral("保存失败") + e.text());
        return false;
    }
    RequestFormEdit edit;
    edit.fileName = m_context.fileName;
    edit.caption = visit.BRXM00 + QStringLiteral("__") + line.ZLXMJC.trimmed();
    edit.editable = editable;
    edit.context = &m_context;
    if (!m_editor(edit))
        return false;
    // The laboratory variant also asks for the uncompressed copy in PACSQD.
    return storeForm(visit, line, record, labVariant);
}

// Builds and stores the form of an other-items request without showing the editor. True also
// covers the cases with nothing to do: the setting off, the request gone, another doctor's
// request, an item without a template, or an editor that did not save. False reports a database
// error or a failed store.
bool RequestForms::EditRequestForm(const RequestVisit& visit, const RequestFormLine& line, const RecordTexts& record)
{
    if (!WsParams.YS_YSXMSQD)
        return true;
    try {
        auto others = m_db.exec({QStringLiteral("SELECT 1 FROM YJ_YW0000 WHERE ZYGHID=? AND MZZYBZ='0' AND XMZT00 IN "
                                                "('0','1') AND YJDJH0<>?"),
                                 {visit.GHID00.toDb(), line.YJDJH0}});
        // Without another request of the visit in state 0 or 1, the link to the old form is
        // dropped and committed first. The request read below then has no form, so neither mode
        // "1" nor mode "2" skips the rebuilding.
        if (!others.next()) {
            UnitOfWork work(m_db);
            m_db.exec({QStringLiteral("Update YJ_YW0000 set SQID00=null where YJDJH0=?"), {line.YJDJH0}});
            work.commit();
        }
    } catch (const DbError& e) {
        ShowWarning(QStringLiteral("修改申请ID失败! ") + e.text());
        return false;
    }
    try {
        auto r =
            m_db.exec({QStringLiteral("SELECT SQID00,KDYS00,ZLXMID,ZLXMJC,BWMC00,XMZT00 FROM YJ_YW0000 WHERE YJDJH0=?"),
                       {line.YJDJH0}});
        if (!r.next())
            return true;
        // Leaves requests in state "3" and those ordered by someone else untouched.
        if (r.text(5).trimmed() == QLatin1String("3") || r.text(1).trimmed() != QString::number(visit.doctorId))
            return true;
        const bool hasForm = !r.text(0).trimmed().isEmpty();
        const QString mode = WsParams.YS_SFCXSCSQD.trimmed();
        // Mode "1" keeps a form that is already linked. Mode "2" keeps it when the request names
        // no body part, so a request with a part is built again. Other values rebuild in each
        // case.
        if (mode == QLatin1String("1") && hasForm)
            return true;
        if (mode == QLatin1String("2") && hasForm && r.text(4).trimmed().isEmpty())
            return true;
        m_context = TRequestFormContext{};
        m_context.requestNo = line.YJDJH0;
        m_context.itemName = r.text(3).trimmed();
        m_context.values = PrepareRequestFormValues(m_db, visit, line, record, true);
        const QString type =
            SelectOneValue(m_db, QStringLiteral("select SQDID0 FROM BM_ZLZD00 WHERE ZLXMID=?"), {r.text(2).trimmed()})
                .trimmed();
        auto t =
            m_db.exec({QStringLiteral("select SQDMC0,SQDNR0 FROM  YS_SQDGS0 WHERE SYBZ00='Y' AND SQDID0=?"), {type}});
        if (type.isEmpty() || type == QLatin1String("-1") || !t.next())
            return true;
        m_context.formType = type;
        m_context.formName = formText(t.value(0));
        m_context.fileName = RequestFormFileName(Program().TemplateDir, visit.BRXM00, m_context.itemName);
        m_context.tempFileName = m_context.fileName.left(m_context.fileName.size() - 4) + QStringLiteral("temp.XML");
        if (!writeStoredForm(t.value(1).toByteArray(), m_context.fileName))
            return true;
    } catch (const DbError& e) {
        ShowWarning(QStringLiteral("保存失败") + e.text());
        return false;
    }
    RequestFormEdit edit;
    edit.fileName = m_context.fileName;
    edit.caption = visit.BRXM00 + QStringLiteral("__") + m_context.itemName;
    // The context's values are filled into the template and saved unattended, which is why they
    // are prepared before the editor is called.
    edit.silentSave = true;
    edit.context = &m_context;
    if (!m_editor(edit))
        return true;
    return storeForm(visit, line, record, false);
}

// Shows the form linked to a request for reading. Nothing is stored afterwards, so the editor's
// result is not used.
void RequestForms::BrowseForm(const RequestVisit& visit, const QString& YJDJH0)
{
    try {
        const QString formId =
            SelectOneValue(m_db, QStringLiteral("SELECT SQID00 FROM YJ_YW0000 WHERE YJDJH0=?"), {YJDJH0});
        // The two tables share no join condition; each is pinned by its own key, so the form row
        // is paired with the row of this one request.
        auto f =
            m_db.exec({QStringLiteral("SELECT SQDID0,SQDMC0,SQDNR0,b.ZLXMJC,b.BRXM00 FROM YS_XMSQD0 a, YJ_YW0000 b "
                                      "WHERE a.SQID00=? and b.YJDJH0=?"),
                       {formId.trimmed(), YJDJH0}});
        if (formId.trimmed().isEmpty() || formId == QLatin1String("-1") || !f.next()) {
            ShowWarning(QStringLiteral("该项目没有申请单！"));
            return;
        }
        m_context = TRequestFormContext{};
        m_context.exists = QStringLiteral("1");
        m_context.formId = formId.trimmed();
        m_context.formType = formText(f.value(0));
        m_context.formName = formText(f.value(1));
        m_context.requestNo = YJDJH0;
        m_context.itemName = formText(f.value(3));
        // The name on the request goes first, and the visit's name stands in when it is empty.
        const QString patient = formText(f.value(4)).isEmpty() ? visit.BRXM00 : formText(f.value(4));
        m_context.fileName = RequestFormFileName(Program().TemplateDir, patient, m_context.itemName);
        if (!writeStoredForm(f.value(2).toByteArray(), m_context.fileName))
            return;
        RequestFormEdit edit;
        edit.fileName = m_context.fileName;
        edit.caption = patient + QStringLiteral("__") + m_context.itemName;
        // No values are prepared for browsing, so filling is switched off together with editing.
        edit.fillPatientData = false;
        edit.editable = false;
        edit.context = &m_context;
        m_editor(edit);
    } catch (const DbError& e) {
        ShowWarning(e.text());
    }
}
