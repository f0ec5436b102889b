/*
 * Opens the template, dictionary and save-as dialogs for the record's sections, moves their
 * content in and out of the page, passes toolbar commands to the rich-text bar and prints
 * documents built from the page's values. The section commands work on m_menuEditor, which
 * PMenuPopup sets together with the menu texts that two of them hand to their dialogs. Dialogs are
 * created by class name and reached through a dynamic_cast to a role interface, so each command
 * reads its result before deleting the window. Whole templates and past records both come in
 * through takeRecordContent, and currentContent gathers the same structure for saving.
 */
#include "record/RecordPage.h"
#include "record/RecordPageParts.h"
#include "common/VisitContext.h"

#include "common/DbErrorText.h"
#include "common/ReportCardOpening.h"
#include "common/SharedRoutines.h"
#include "common/RecordTemplates.h"
#include "common/UnpaidPrescriptions.h"
#include "common/VisitRecords.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "db/Parameter.h"
#include "core/ProgramFolder.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"
#include "core_ui/FieldFocus.h"
#include "core_ui/ModalDialogs.h"
#include "core_ui/WindowRegistry.h"
#include "print/PageModel.h"
#include "print/PrintRoutines.h"
#include "print/RecordPrintPreview.h"
#include "record/DiagnosisGrids.h"
#include "record/RecordDocuments.h"
#include "record/RecordRules.h"
#include "widgets/CachedRowsModel.h"
#include "widgets/DictGrid.h"
#include "widgets/InputControls.h"
#include "common/RecordText.h"
#include "widgets/RecordTextDocument.h"
#include "widgets/RichTextToolbar.h"
#include "widgets/RtfCodec.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QCursor>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QItemSelectionModel>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// The record page's menus: phrases and templates in its sections, the rich-text toolbar,
// and the record documents it prints.

using namespace RecordPageParts;

// ---- phrases and templates --------------------------------------------------------------

namespace {

// A template dialog of the class name, created anew for one use; null (after the
// unregistered-window message) when none is registered. The caller deletes it.
QWidget* RpDialog(const char* className, QWidget* parent)
{
    QWidget* w = nullptr;
    try {
        w = CreateRegisteredWindow(QString::fromLatin1(className), parent);
    } catch (const std::exception&) {
        // A throwing creation is treated like a null result, so both end in the one message below
        // and callers only need to test for null.
        w = nullptr;
    }
    // mid(1) leaves out the first character of the class name: a class "TAbc" would be passed on
    // as "Abc".
    if (!w)
        ShowError(UnregisteredWindowText(QString::fromLatin1(className).mid(1)));
    return w;
}

// Runs the window modally. One that is not a QDialog is never shown and counts as rejected, so
// callers that compare the result with 1 take nothing from it.
int RpRun(QWidget* w)
{
    if (auto* d = qobject_cast<QDialog*>(w))
        return RunModal(d);
    return QDialog::Rejected;
}

}  // namespace

// Compares pointers only, so a null or foreign widget can be passed in. The complaint is a
// one-line edit and not among these rich-text sections, so it gives null.
QTextEdit* RecordPage::sectionEditor(QWidget* w) const
{
    for (QTextEdit* e : m_sections)
        if (e == w)
            return e;
    return nullptr;
}

// Numbers the sections for the menu texts and the template dialogs. The first-visit and follow-up
// editors of examination (1) and handling (3) share a number and so the same texts. The results 0
// to 4 index the two five-entry arrays in PMenuPopup, so a new number needs an entry in both; -1
// means no section.
int RecordPage::sectionOf(QWidget* editor) const
{
    if (editor == ui.REdtBs)
        return 0;
    if (editor == ui.REdtTgjc || editor == ui.REdtFztgjc)
        return 1;
    if (editor == ui.REdtJyjc)
        return 2;
    if (editor == ui.REdtCl || editor == ui.REdtFzcl)
        return 3;
    if (editor == ui.REdtBqbh)
        return 4;
    return -1;
}

void RecordPage::PMenuPopup(QWidget* editor)
{
    // Kept in a member because the menu's actions run later and have to know which editor it was
    // opened on.
    m_menuEditor = editor;
    const bool edit = editing();
    ui.PMenuItemYyTjzd->setVisible(edit && (editor == ui.REdtTgjc || editor == ui.REdtFztgjc));
    for (QAction* a : {ui.PMenuItemYydyzd, ui.PMenuItemYydxmb, ui.PMenuItemYywzmb, ui.PMenuItemYyjwbl})
        a->setVisible(edit);
    const DbId patient = visit().CurBrxx.BRID00;
    // Shown only when OpenHealthNet is set, an appointment address is configured and the patient
    // has an ID that is neither null nor 0.
    ui.N_JMJKXXW->setVisible(OpenHealthNet && !WsParams.ExamAppointmentUrl.trimmed().isEmpty() && !patient.isNone() &&
                             patient.value() != 0);
    ui.PMenuItemBlDxSaveAs->setVisible(true);
    static const char* const quote[] = {"引用病史模板", "引用体格检查模板", "引用辅助检查模板", "引用处理模板",
                                        "引用病情变化(复诊)模板"};
    static const char* const save[] = {"病史另存为模板", "体格检查另存为模板", "辅助检查另存为模板", "处理另存为模板",
                                       "病情变化(复诊)另存为模板"};
    const int section = sectionOf(editor);
    if (section < 0) {
        // Outside the numbered sections neither section command applies. This overrides the
        // visibility set above, and leaving the branch early keeps -1 from being used as an array
        // index.
        ui.PMenuItemYydxmb->setVisible(false);
        ui.PMenuItemBlDxSaveAs->setVisible(false);
    } else {
        // Only the text changes here. The quote item keeps the visibility taken from editing(),
        // while saving a section as a template stays available on a page that is not being edited.
        ui.PMenuItemYydxmb->setText(QString::fromUtf8(quote[section]));
        ui.PMenuItemBlDxSaveAs->setText(QString::fromUtf8(save[section]));
    }
}

void RecordPage::PopupTemplateMenu()
{
    // The rich edit last entered goes first; before one has been entered, the editor of the
    // previous popup is kept.
    PMenuPopup(FCurRichEdit ? static_cast<QWidget*>(FCurRichEdit) : m_menuEditor);
    ui.PMenu->popup(QCursor::pos());
}

void RecordPage::appendToEditor(QWidget* editor, const QString& text)
{
    QString t = text;
    // The pair is replaced first, otherwise "\r\n" would become two line feeds. "a\r\nb\rc"
    // becomes "a\nb\nc", which a one-line edit then receives as "abc".
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        // A one-line edit takes the lines one after the other.
        line->setText(line->text() + t.remove(u'\n'));
    } else if (auto* rich = qobject_cast<QTextEdit*>(editor)) {
        // A separate cursor on the document puts the text at the end wherever the caret stands,
        // and leaves selected text in place.
        QTextCursor c(rich->document());
        c.movePosition(QTextCursor::End);
        c.insertText(t);
    }
}

void RecordPage::PMenuItemYyTjzdClick()
{
    appendDictionaryText(RecordTemplateDialog::ExamDictionary);
}

void RecordPage::PMenuItemYydyzdClick()
{
    appendDictionaryText(RecordTemplateDialog::PhraseDictionary);
}

// The examination and phrase dictionaries hand back the text chosen; it goes to the end of
// the editor the popup was opened on.
void RecordPage::appendDictionaryText(const char* dialogClass)
{
    QWidget* w = RpDialog(dialogClass, window());
    if (!w)
        return;
    RpRun(w);
    // The result of the run is not consulted: an empty text stands for nothing chosen. The text is
    // copied out before the dialog is deleted.
    const auto* dictionary = dynamic_cast<IDictionaryTextDialog*>(w);
    const QString text = dictionary ? dictionary->DictionaryText() : QString();
    delete w;
    if (!text.isEmpty())
        appendToEditor(m_menuEditor, text);
}

void RecordPage::PMenuItemYydxmbClick()
{
    QTextEdit* target = sectionEditor(m_menuEditor);
    if (!target)
        return;
    QWidget* w = RpDialog(RecordTemplateDialog::SectionTemplate, window());
    if (!w)
        return;
    auto* dialog = dynamic_cast<ISectionTemplateDialog*>(w);
    // The menu text was set by PMenuPopup for this same editor, so the number and the text given
    // to the dialog agree.
    if (dialog)
        dialog->SetSection(sectionOf(target), ui.PMenuItemYydxmb->text());
    RpRun(w);
    // The dialog itself tells whether a template was chosen, not the result of the run. editing()
    // is asked after it has closed, so a page that is not editable at that moment keeps its
    // section.
    if (dialog && dialog->SectionTemplateChosen() && editing()) {
        // The template takes the section's place, with its formatting.
        QTextDocument chosen;
        RtfToDocument(dialog->ChosenSection(), chosen);
        // clear() also empties the editor's undo history, so the replaced text cannot be brought
        // back with undo.
        target->clear();
        QTextCursor at(target->document());
        InsertRichDocument(at, chosen);
    }
    delete w;
}

// Adds picked content to the tab in use: the first-visit fields or the follow-up fields, never
// both. With neither tab active only the diagnoses are added. pastRecord decides where rich text
// goes: at the caret when true, at the end when false.
void RecordPage::takeRecordContent(const RecordContent& content, bool pastRecord)
{
    auto appendRich = [pastRecord](QTextEdit* target, const QByteArray& rtf) {
        if (rtf.isEmpty())
            return;
        QTextDocument section;
        RtfToDocument(rtf, section);
        // RTF can be non-empty and still hold no text. Returning here keeps such a section from
        // removing the selection or adding a blank paragraph.
        if (section.isEmpty())
            return;
        if (pastRecord) {
            // A past record's section goes in at the caret, over the selection.
            QTextCursor c = target->textCursor();
            c.removeSelectedText();
            InsertRichDocument(c, section);
        } else {
            QTextCursor c(target->document());
            c.movePosition(QTextCursor::End);
            // Existing text is followed by a new paragraph with default formatting, so the
            // addition does not run on from the last line. An empty section gets no blank line in
            // front.
            if (!target->document()->isEmpty())
                c.insertBlock(QTextBlockFormat());
            InsertRichDocument(c, section);
        }
    };
    // A blank value leaves the field as it is; any other value replaces it, unlike the rich
    // sections, which are added to.
    auto take = [](QLineEdit* e, const QString& v) {
        if (!v.trimmed().isEmpty())
            e->setText(v.trimmed());
    };
    auto takeCombo = [](QComboBox* c, const QString& v) {
        if (!v.trimmed().isEmpty())
            c->setEditText(v.trimmed());
    };
    if (firstVisitActive()) {
        // Only the first line of the complaint is used, and it is joined without a separator:
        // "a\nb" added to "x" gives "xa".
        const QString first = content.complaint.split(u'\n').value(0);
        if (!first.isEmpty())
            ui.REdtZs->setText(ui.REdtZs->text() + first);
        appendRich(ui.REdtBs, content.history);
        appendRich(ui.REdtTgjc, content.examination);
        appendRich(ui.REdtJyjc, content.auxiliary);
        appendRich(ui.REdtCl, content.handling);
        const RecordVitals& v = content.vitals;
        take(ui.UEdtWd, v.TW0000);
        take(ui.UEdtXl, v.XTCS00);
        take(ui.UEdtHx, v.HXCS00);
        take(ui.UEdtSsy, v.SSY000);
        take(ui.UEdtSzy, v.SZY000);
        takeCombo(ui.ECmbSz, v.SZ0000);
        takeCombo(ui.ECmbSt, v.ST0000);
        takeCombo(ui.EcmbMx, v.MX0000);
    } else if (followUpActive()) {
        appendRich(ui.REdtBqbh, content.change);
        appendRich(ui.REdtFztgjc, content.followUpExamination);
        appendRich(ui.REdtFzcl, content.followUpHandling);
        const RecordVitals& v = content.followUpVitals;
        take(ui.UEdtFzWd, v.TW0000);
        take(ui.UEdtFzXl, v.XTCS00);
        take(ui.UEdtFzHx, v.HXCS00);
        take(ui.UEdtFzSsy, v.SSY000);
        take(ui.UEdtFzSzy, v.SZY000);
        takeCombo(ui.ECmbFzSz, v.SZ0000);
        takeCombo(ui.ECmbFzst, v.ST0000);
        takeCombo(ui.ECmbFzMx, v.MX0000);
    }
    // Rows are appended after those already listed, with no check for duplicates, so taking the
    // same template twice lists its diagnoses twice.
    auto addRows = [this](bool western, const QList<RecordContentDiagnosis>& rows) {
        CachedRowsModel& m = western ? m_lists.Western() : m_lists.Tcm();
        for (const RecordContentDiagnosis& d : rows) {
            const int r = western ? m_lists.AppendWestern() : m_lists.AppendTcm();
            m.setValue(r, QStringLiteral("ZZDBZ0"), d.ZZDBZ0);
            m.setValue(r, QStringLiteral("ICD900"), d.ICD900);
            m.setValue(r, QStringLiteral("ZDMSMC"), d.ZDMSMC);
            m.setValue(r, QStringLiteral("ZDMC00"), d.ZDMC00);
            // Content without the flag gets the one of its list: "1" for western, "0" for TCM.
            m.setValue(r, QStringLiteral("SFXYZD"),
                       d.SFXYZD.isEmpty() ? (western ? QStringLiteral("1") : QStringLiteral("0")) : d.SFXYZD);
        }
    };
    addRows(true, content.western);
    addRows(false, content.tcm);
}

void RecordPage::PMenuItemYywzmbClick()
{
    QWidget* w = RpDialog(RecordTemplateDialog::WholeRecordTemplate, window());
    if (!w)
        return;
    auto* dialog = dynamic_cast<IRecordPickerDialog*>(w);
    // The tab index is given before the run, so the dialog has it when it opens.
    if (dialog)
        dialog->SetRecordPosition(ui.PgConBl->currentIndex());
    // 1 is QDialog::Accepted. The false sends the template's sections to the end of the existing
    // ones.
    if (RpRun(w) == 1 && dialog)
        takeRecordContent(dialog->PickedContent(), false);
    delete w;
}

void RecordPage::PMenuItemYyjwblClick()
{
    QWidget* w = RpDialog(RecordTemplateDialog::PastRecord, window());
    if (!w)
        return;
    auto* dialog = dynamic_cast<IRecordPickerDialog*>(w);
    if (dialog) {
        dialog->SetRecordPosition(ui.PgConBl->currentIndex());
        // A past-record picker also needs the patient's record number, which the whole-record
        // template picker is not given.
        dialog->SetRecordNumber(visit().CurBrxx.BRBLH0);
    }
    // Accepted content goes in at each section's caret and replaces the text selected there.
    if (RpRun(w) == 1 && dialog)
        takeRecordContent(dialog->PickedContent(), true);
    delete w;
}

// Collects the page in the form takeRecordContent accepts, so a saved template can be taken in
// again. Only the active half is filled, and any state other than the first visit is read as a
// follow-up.
RecordContent RecordPage::currentContent() const
{
    RecordContent c;
    c.firstVisit = firstVisitActive();
    // An empty section is stored as no bytes instead of an RTF shell without text, which
    // appendRich skips at once when the content is taken in.
    auto rich = [](const QTextEdit* e) { return e->document()->isEmpty() ? QByteArray() : RpRich(e); };
    if (c.firstVisit) {
        c.complaint = ui.REdtZs->text().trimmed();
        c.history = rich(ui.REdtBs);
        c.examination = rich(ui.REdtTgjc);
        c.auxiliary = rich(ui.REdtJyjc);
        c.handling = rich(ui.REdtCl);
        // The values are assigned by position: TW0000, XTCS00, HXCS00, SSY000, SZY000, SZ0000,
        // ST0000, MX0000. The follow-up list below keeps the same order, and a swap would compile
        // unnoticed.
        c.vitals = {ui.UEdtWd->text().trimmed(),        ui.UEdtXl->text().trimmed(),
                    ui.UEdtHx->text().trimmed(),        ui.UEdtSsy->text().trimmed(),
                    ui.UEdtSzy->text().trimmed(),       ui.ECmbSz->currentText().trimmed(),
                    ui.ECmbSt->currentText().trimmed(), ui.EcmbMx->currentText().trimmed()};
    } else {
        c.change = rich(ui.REdtBqbh);
        c.followUpExamination = rich(ui.REdtFztgjc);
        c.followUpHandling = rich(ui.REdtFzcl);
        c.followUpVitals = {ui.UEdtFzWd->text().trimmed(),        ui.UEdtFzXl->text().trimmed(),
                            ui.UEdtFzHx->text().trimmed(),        ui.UEdtFzSsy->text().trimmed(),
                            ui.UEdtFzSzy->text().trimmed(),       ui.ECmbFzSz->currentText().trimmed(),
                            ui.ECmbFzst->currentText().trimmed(), ui.ECmbFzMx->currentText().trimmed()};
    }
    for (bool western : {true, false}) {
        CachedRowsModel& m = western ? m_lists.Western() : m_lists.Tcm();
        for (int r = 0; r < m.rowCount(); ++r) {
            // The last value comes from the list the row is in, not from the row's own SFXYZD.
            RecordContentDiagnosis d{m.text(r, QStringLiteral("ZZDBZ0")), m.text(r, QStringLiteral("ICD900")),
                                     m.text(r, QStringLiteral("ZDMSMC")), m.text(r, QStringLiteral("ZDMC00")),
                                     western ? QStringLiteral("1") : QStringLiteral("0")};
            (western ? c.western : c.tcm).append(d);
        }
    }
    return c;
}

void RecordPage::PMenuItemZtblSaveAsClick()
{
    // A page being browsed is not offered as a template.
    if (browseActive())
        return;
    QWidget* w = RpDialog(RecordTemplateDialog::SaveWholeRecord, window());
    if (!w)
        return;
    // The content is gathered before the dialog runs, so what is saved is the page as it stood
    // when the command was chosen.
    if (auto* dialog = dynamic_cast<IRecordTemplateSaveAs*>(w))
        dialog->SetContent(currentContent());
    RpRun(w);
    delete w;
}

void RecordPage::PMenuItemBlDxSaveAsClick()
{
    QTextEdit* source = sectionEditor(m_menuEditor);
    if (!source)
        return;
    QWidget* w = RpDialog(RecordTemplateDialog::SaveSection, window());
    if (!w)
        return;
    // Hands over the whole section as RTF, whatever is selected in it, with the number and menu
    // text belonging to its editor.
    if (auto* dialog = dynamic_cast<ISectionTemplateSaveAs*>(w))
        dialog->SetSection(sectionOf(source), ui.PMenuItemBlDxSaveAs->text(), RpRich(source));
    RpRun(w);
    delete w;
}

// ---- the toolbar ------------------------------------------------------------------------

void RecordPage::richTextEnter(QTextEdit* edit)
{
    // FCurRichEdit stays set until another section is entered. The template popup and the modified
    // mark both work from it.
    FCurRichEdit = edit;
    QTextCharFormat f;
    f.setFontPointSize(ui.RichBar->FontSizeValue());
    // Merging changes only the font size and leaves the other character properties as they are.
    edit->mergeCurrentCharFormat(f);
    ui.RichBar->SetTarget(edit);
}

void RecordPage::SelectionChange()
{
    ui.RichBar->SelectionChange();
}

void RecordPage::ShowRecordCaretPosition()
{
    ui.RichBar->ShowCaretPos();
}

void RecordPage::ShowRecordModified(bool modified)
{
    // The panel is looked up by object name on each call; without a status bar or such a label the
    // mark is simply not shown.
    if (auto* panel = ui.StatusBar ? ui.StatusBar->findChild<QLabel*>(QStringLiteral("StatusBarPanel1")) : nullptr)
        panel->setText(modified ? QStringLiteral("修改") : QString());
}

void RecordPage::showSectionModified()
{
    // QTextEdit::clear() announces a modification it does not keep, and a section loaded
    // empty announces nothing after it: the mark is set from the section in hand as it is.
    ShowRecordModified(FCurRichEdit && FCurRichEdit->document()->isModified());
}

void RecordPage::LoadRecordTextFile(const QString& FileName)
{
    ui.RichBar->LoadRichFile(FileName);
}

QString RecordPage::RecordFileName() const
{
    return ui.RichBar->TextFileName();
}

void RecordPage::OpenButtonClick()
{
    ui.RichBar->OpenButtonClick();
}

void RecordPage::RunSpecialCharacters()
{
    // The page reads nothing back from this dialog; it only runs and deletes it.
    if (QWidget* w = RpDialog(RecordTemplateDialog::SpecialCharacters, window())) {
        RpRun(w);
        delete w;
    }
}

void RecordPage::SpecCharButtonClick()
{
    ui.RichBar->SpecCharButtonClick();
}

void RecordPage::SelectFontClick()
{
    ui.RichBar->SelectFontClick();
}

// ---- the record documents -----------------------------------------------------------------

RecordPageTexts RecordPage::pageTexts() const
{
    // Gathers what the printed documents need as plain text, without formatting. The sections come
    // from the first-visit editors, whichever tab is active, and the date is reduced to its
    // digits.
    RecordPageTexts t;
    t.dateDigits = RpDigits(ui.MEdtJzrq->text());
    t.time = ui.MEdtJzsj->text();
    t.deptName = ui.EdtJzksmc->text();
    t.complaint = ui.REdtZs->text();
    t.history = ui.REdtBs->toPlainText();
    t.examination = ui.REdtTgjc->toPlainText();
    t.auxiliary = ui.REdtJyjc->toPlainText();
    t.handling = ui.REdtCl->toPlainText();
    return t;
}

void RecordPage::MitemTZBSClick()
{
    PrintRecordDocument(QStringLiteral("体质辨识"), ConstitutionValues(visit(), pageTexts(), false),
                        WsParams.YS_BLPrinter.trimmed(), window());
    // The question follows whether or not the document was printed, because that result is not
    // used. Prescriptions go out only on a yes.
    if (m_frame && ShowYesNo(QStringLiteral("是否打印处方"), QStringLiteral("询问")))
        PrintVisitUnpaidPrescriptions(m_frame->Session(), openVisit());
}

void RecordPage::MitemYBBLDYClick()
{
    // Takes the same values as the constitution document, except that the last argument is true.
    PrintRecordDocument(QStringLiteral("医保病历"), ConstitutionValues(visit(), pageTexts(), true),
                        WsParams.YS_BLPrinter.trimmed(), window());
}

void RecordPage::MitemMXBZDSClick()
{
    if (!m_frame || visit().CurGhxx.GHH000.trimmed().isEmpty())
        return;
    QList<QPair<QString, QString>> western;
    CachedRowsModel& w = m_lists.Western();
    // Rows are copied in list order without skipping any, so a row number in the grid also fits
    // this list.
    for (int r = 0; r < w.rowCount(); ++r)
        western.append({w.text(r, QStringLiteral("ZZDBZ0")), w.text(r, QStringLiteral("ZDMC00"))});
    // The current row of the active tab's grid picks the diagnosis; with no current row, row 0 is
    // used.
    const QModelIndex current =
        (followUpActive() ? m_grids->WesternGrid(true) : m_grids->WesternGrid())->currentIndex();
    const QString diagnosis = MainDiagnosisText(western, current.isValid() ? current.row() : 0);
    PrintRecordDocument(QStringLiteral("慢性病诊断书"),
                        CertificateValues(m_frame->Session(), visit(), pageTexts(), diagnosis),
                        WsParams.YS_BLPrinter.trimmed(), window());
}

void RecordPage::MitemZQTYSDYClick()
{
    if (!m_frame || visit().CurGhxx.GHH000.trimmed().isEmpty())
        return;
    const QList<TDocumentValues> consents = ConsentValues(m_frame->Session(), visit().CurGhxx.GHH000);
    if (consents.isEmpty()) {
        MessageBoxes().msgBox(QStringLiteral("该挂号号底下无用药知情同意书信息！"), IMessageBoxes::Information,
                              QStringLiteral("提示"));
        return;
    }
    // The printer set in YS_CFPrinter serves when YS_BLPrinter is blank.
    const QString printer =
        !WsParams.YS_BLPrinter.trimmed().isEmpty() ? WsParams.YS_BLPrinter.trimmed() : WsParams.YS_CFPrinter.trimmed();
    // All the consents use one document file. If printing fails and that file does not exist, the
    // rest would fail as well, so the loop ends; a failure with the file present goes on to the
    // next consent.
    for (const TDocumentValues& v : consents)
        if (!PrintRecordDocument(QStringLiteral("知情同意书"), v, printer, window()) &&
            !QFileInfo::exists(RecordDocumentFile(QStringLiteral("知情同意书"))))
            return;
}
