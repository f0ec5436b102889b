/*
 * Takes one request form through viewing, editing, saving, quoting and printing: the report
 * control holds the document, and a file in the work folder keeps it. The first show loads the
 * file, fills in the patient's values when asked and locks the text; editing then lasts from
 * SetState("EDIT") to the next SetState("BROWSE"). Whether BtnSave is enabled serves as the
 * editing flag that several operations test. m_saved records a successful write and decides the
 * dialog's result. The free functions supply the placeholder lists and the file choosing and
 * writing that the dialog's operations share.
 */
#include "templates/RequestFormEditor.h"
#include "login/ProgramSettings.h"

#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "core_ui/ModalDialogs.h"
#include "core_ui/PrintFiles.h"
#include "templates/RecordTemplateDialogs.h"
#include "templates/ReportControl.h"
#include "templates/RequestFormTemplates.h"
#include "core_ui/ToolButtons.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// A linear search in list order, so with a duplicate key the first pair wins. An unknown
// placeholder gives an empty string, which makes FillPlaceholders remove it from the form instead
// of leaving the braces visible.
QString TRequestFormVars::Value(const QString& placeholder) const
{
    for (const auto& [key, value] : Values)
        if (key == placeholder)
            return value;
    return {};
}

// Built on the first call and handed out by reference afterwards. The braces are part of each
// entry because the same string is the text searched for in the document and the key looked up in
// TRequestFormVars.
const QStringList& RequestFormPlaceholders()
{
    static const QStringList list{
        QStringLiteral("{医院名称}"),       QStringLiteral("{姓名}"),     QStringLiteral("{性别}"),
        QStringLiteral("{年龄}"),           QStringLiteral("{科别}"),     QStringLiteral("{门诊号}"),
        QStringLiteral("{住院号}"),         QStringLiteral("{床号}"),     QStringLiteral("{申请医师}"),
        QStringLiteral("{申请日期}"),       QStringLiteral("{送检科室}"), QStringLiteral("{送检日期}"),
        QStringLiteral("{籍贯}"),           QStringLiteral("{职业}"),     QStringLiteral("{是否已婚}"),
        QStringLiteral("{病人单位和地址}"), QStringLiteral("{临床诊断}"), QStringLiteral("{通信地址}"),
        QStringLiteral("{病人标识号}"),     QStringLiteral("{出生日期}"), QStringLiteral("{邮政编码}"),
        QStringLiteral("{联系电话}"),       QStringLiteral("{病人备注}"), QStringLiteral("{病人来源}"),
        QStringLiteral("{检查项目}"),       QStringLiteral("{优先级别}"), QStringLiteral("{卡号}"),
        QStringLiteral("{申请备注}"),       QStringLiteral("{病史}"),     QStringLiteral("{主诉}"),
        QStringLiteral("{检查部位}"),       QStringLiteral("{急诊}"),     QStringLiteral("{体症}"),
        QStringLiteral("{辅助检查}"),       QStringLiteral("{中医诊断}"), QStringLiteral("{处理}")};
    return list;
}

// Derived from the placeholder list, so a placeholder added there is also set after quoting unless
// it is named in the skip list. The seven skipped entries are fields N2Click leaves with the text
// the template brought.
const QStringList& RequestFormQuotedFields()
{
    static const QStringList list = [] {
        QStringList fields;
        const QStringList skip{QStringLiteral("{病史}"), QStringLiteral("{主诉}"),     QStringLiteral("{检查部位}"),
                               QStringLiteral("{体症}"), QStringLiteral("{辅助检查}"), QStringLiteral("{中医诊断}"),
                               QStringLiteral("{处理}")};
        // The braces are cut off by position: "{姓名}" has 4 characters, so mid(1, 2) gives "姓名".
        // Every entry must therefore start and end with exactly one brace.
        for (const QString& p : RequestFormPlaceholders())
            if (!skip.contains(p))
                fields << p.mid(1, p.size() - 2);
        return fields;
    }();
    return list;
}

// The upper-cased copy serves the test only, the name keeps its own case: "form.xml" stays as it
// is, "form" becomes "form.XML".
QString RequestFormSaveAsName(const QString& chosen)
{
    return chosen.toUpper().contains(QStringLiteral(".XML")) ? chosen : chosen + QStringLiteral(".XML");
}

// Save, save as file and save as template all write through here, so the failure message is shown
// in one place and a caller has only to stop on false.
bool WriteRequestFormFile(TBrimoReport* report, const QString& file)
{
    if (report->SaveToFile(file, 0))
        return true;
    ShowError(QStringLiteral("申请单文件") + QDir::toNativeSeparators(file) + QStringLiteral("写入失败，没有保存！"));
    return false;
}

QString ChooseRequestFormFile(QWidget* parent, bool save)
{
    QFileDialog dialog(parent);
    dialog.setObjectName(save ? QStringLiteral("SaveDialog1") : QStringLiteral("OpenDialog1"));
    // Qt's own dialog is used instead of the platform's, so it is an ordinary widget with the
    // object name set above.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving has to accept a name that does not exist yet; opening takes existing files only.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("XML文件(*.XML *.xml)"));
    // Cancelling and accepting without a file both come back as an empty name, which the callers
    // treat as nothing to do.
    if (RunModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

// The toolbar, the panel and the report control have to exist before connectActions, which
// dereferences the buttons. BtnYY is hidden at the start and appears only when FormShow fills in
// patient data.
TfrmYS_XMLSQD::TfrmYS_XMLSQD(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmYS_XMLSQD"));
    resize(960, 680);
    QToolBar* bar = buildToolBar();
    buildDesignPanel();
    BrimoReport1 = new TBrimoReport(this);
    BrimoReport1->setObjectName(QStringLiteral("BrimoReport1"));
    auto* body = new QHBoxLayout;
    body->addWidget(m_ui.Panel1);
    body->addWidget(BrimoReport1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addLayout(body, 1);
    m_yyAction->setVisible(false);
    connectActions();
}

QToolBar* TfrmYS_XMLSQD::buildToolBar()
{
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    BtnEdit = AddIconToolButton(bar, "BtnEdit", QStringLiteral("修改(&E)"), QStyle::SP_FileDialogContentsView);
    m_ui.btnOpen = AddIconToolButton(bar, "btnOpen", QStringLiteral("打开"), QStyle::SP_DialogOpenButton);
    m_ui.BtnYY = new QToolButton(bar);
    m_ui.BtnYY->setObjectName(QStringLiteral("BtnYY"));
    m_ui.BtnYY->setText(QStringLiteral("引用"));
    m_ui.BtnYY->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    m_ui.BtnYY->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The button has two parts: a click on its face emits clicked, the arrow opens the menu. The
    // face therefore does the same as the first menu entry.
    m_ui.BtnYY->setPopupMode(QToolButton::MenuButtonPopup);
    m_ui.PMenuYY = new QMenu(m_ui.BtnYY);
    m_ui.PMenuYY->setObjectName(QStringLiteral("PMenuYY"));
    m_ui.N1 = m_ui.PMenuYY->addAction(QStringLiteral("引用短语"));
    m_ui.N1->setObjectName(QStringLiteral("N1"));
    m_ui.N2 = m_ui.PMenuYY->addAction(QStringLiteral("引用整体模板"));
    m_ui.N2->setObjectName(QStringLiteral("N2"));
    m_ui.BtnYY->setMenu(m_ui.PMenuYY);
    // A widget placed on a toolbar is shown and hidden through the action addWidget returns, not
    // through the widget itself, so that action is kept.
    m_yyAction = bar->addWidget(m_ui.BtnYY);
    BtnSave = AddIconToolButton(bar, "BtnSave", QStringLiteral("保存"), QStyle::SP_DialogSaveButton);
    m_ui.BtnCancel = AddIconToolButton(bar, "BtnCancel", QStringLiteral("取消"), QStyle::SP_DialogCancelButton);
    m_ui.TBtnSaveAs = new QToolButton(bar);
    m_ui.TBtnSaveAs->setObjectName(QStringLiteral("TBtnSaveAs"));
    m_ui.TBtnSaveAs->setText(QStringLiteral("另存"));
    m_ui.TBtnSaveAs->setToolTip(QStringLiteral("另存为XML文件"));
    m_ui.TBtnSaveAs->setIcon(style()->standardIcon(QStyle::SP_DriveFDIcon));
    m_ui.TBtnSaveAs->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_ui.TBtnSaveAs->setPopupMode(QToolButton::MenuButtonPopup);
    m_ui.PmenuLC = new QMenu(m_ui.TBtnSaveAs);
    m_ui.PmenuLC->setObjectName(QStringLiteral("PmenuLC"));
    m_ui.MenuItem1 = m_ui.PmenuLC->addAction(QStringLiteral("另存为文件"));
    m_ui.MenuItem1->setObjectName(QStringLiteral("MenuItem1"));
    m_ui.MenuItem2 = m_ui.PmenuLC->addAction(QStringLiteral("另存为模板"));
    m_ui.MenuItem2->setObjectName(QStringLiteral("MenuItem2"));
    m_ui.TBtnSaveAs->setMenu(m_ui.PmenuLC);
    bar->addWidget(m_ui.TBtnSaveAs);
    m_ui.TBtnPrint = AddIconToolButton(bar, "TBtnPrint", QStringLiteral("打印"), QStyle::SP_FileIcon);
    TBtnExit = AddIconToolButton(bar, "TBtnExit", QStringLiteral("退出"), QStyle::SP_DialogCloseButton);
    return bar;
}

void TfrmYS_XMLSQD::buildDesignPanel()
{
    m_ui.Panel1 = new QWidget(this);
    m_ui.Panel1->setObjectName(QStringLiteral("Panel1"));
    m_ui.Panel1->setFixedWidth(220);
    auto* pl = new QVBoxLayout(m_ui.Panel1);
    pl->setContentsMargins(2, 2, 2, 2);
    auto* header = new QLabel(QStringLiteral("下拉编辑书写"), m_ui.Panel1);
    header->setAlignment(Qt::AlignCenter);
    header->setStyleSheet(QStringLiteral("background:#1f4e9c;color:white;padding:3px;"));
    pl->addWidget(header);
    m_ui.REdtMbnr = new QPlainTextEdit(m_ui.Panel1);
    m_ui.REdtMbnr->setObjectName(QStringLiteral("REdtMbnr"));
    // The filter goes on the viewport because a text edit gets its mouse events there, not on the
    // outer widget. eventFilter compares against the same viewport.
    m_ui.REdtMbnr->viewport()->installEventFilter(this);
    pl->addWidget(m_ui.REdtMbnr, 2);
    m_ui.MemoTS = new QPlainTextEdit(m_ui.Panel1);
    m_ui.MemoTS->setObjectName(QStringLiteral("MemoTS"));
    m_ui.MemoTS->setReadOnly(true);
    m_ui.MemoTS->setPlainText(
        QStringLiteral("右边的申请单格式（下拉编辑\n框控件）中定位好需要加入下\n拉控件的位置，左边下拉编辑\n"
                       "书写框中写入如下格式，然后\n双击\n单选：<<a||b>>\n多选：<<a^^^b^^^c>>\n"
                       "选择框：<<BMZDMS.xml:部位>> "));
    pl->addWidget(m_ui.MemoTS, 1);
    // Fields are made here too: the text selected in the form (or an empty field at the
    // caret) becomes a field of the name typed.
    auto* fieldRow = new QHBoxLayout;
    m_ui.EdtFieldName = new QLineEdit(m_ui.Panel1);
    m_ui.EdtFieldName->setObjectName(QStringLiteral("EdtFieldName"));
    m_ui.EdtFieldName->setPlaceholderText(QStringLiteral("字段名称"));
    fieldRow->addWidget(m_ui.EdtFieldName, 1);
    m_ui.BtnInsertField = new QToolButton(m_ui.Panel1);
    m_ui.BtnInsertField->setObjectName(QStringLiteral("BtnInsertField"));
    m_ui.BtnInsertField->setText(QStringLiteral("插入字段"));
    fieldRow->addWidget(m_ui.BtnInsertField);
    pl->addLayout(fieldRow);
}

// Each button and menu entry leads to a public method, so the same operation can be called without
// a click. Since such a call bypasses a disabled button, several of the methods check the state
// again themselves.
void TfrmYS_XMLSQD::connectActions()
{
    connect(BtnEdit, &QToolButton::clicked, this, [this] { BtnEditClick(); });
    connect(m_ui.btnOpen, &QToolButton::clicked, this, [this] { btnOpenClick(); });
    connect(m_ui.BtnYY, &QToolButton::clicked, this, [this] { BtnYYClick(); });
    connect(m_ui.N1, &QAction::triggered, this, [this] { BtnYYClick(); });
    connect(m_ui.N2, &QAction::triggered, this, [this] { N2Click(); });
    connect(BtnSave, &QToolButton::clicked, this, [this] { BtnSaveClick(); });
    connect(m_ui.BtnCancel, &QToolButton::clicked, this, [this] { BtnCancelClick(); });
    connect(m_ui.TBtnSaveAs, &QToolButton::clicked, this, [this] { TBtnSaveAsClick(); });
    connect(m_ui.MenuItem1, &QAction::triggered, this, [this] { TBtnSaveAsClick(); });
    connect(m_ui.MenuItem2, &QAction::triggered, this, [this] { MenuItem2Click(); });
    connect(m_ui.PmenuLC, &QMenu::aboutToShow, this, [this] { PmenuLCPopup(); });
    connect(m_ui.TBtnPrint, &QToolButton::clicked, this, [this] { TBtnPrintClick(); });
    connect(TBtnExit, &QToolButton::clicked, this, [this] { TBtnExitClick(); });
    connect(m_ui.BtnInsertField, &QToolButton::clicked, this, [this] { BtnInsertFieldClick(); });
}

// Without a file name the document is SQDNR0.XML in the work folder. A caller that sets no name
// must look for the saved form under that path, as TfrmYS_SQDWH0 does when a kind has no stored
// form yet.
QString TfrmYS_XMLSQD::DocumentFile() const
{
    return m_fileName.isEmpty() ? QDir(Program().TemplateDir).filePath(QStringLiteral("SQDNR0.XML")) : m_fileName;
}

// Only the first show by the program loads the form. Later shows, and the spontaneous ones the
// window system sends on restoring a window, would otherwise reload the file over the text being
// edited.
void TfrmYS_XMLSQD::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_shown || e->spontaneous())
        return;
    // Set before the two calls because FormActivate can already close the dialog from within them.
    m_shown = true;
    FormShow();
    FormActivate();
}

void TfrmYS_XMLSQD::FormShow()
{
    m_saved = false;
    const bool design = DropDownDesign == QStringLiteral("1");
    m_ui.Panel1->setVisible(design);
    // Without a file name nothing is loaded and the control starts with the document it has. The
    // patient's data is filled in only for a named file.
    if (!m_fileName.isEmpty()) {
        BrimoReport1->LoadFromFile(m_fileName);
        if (m_fill) {
            FillPlaceholders();
            m_yyAction->setVisible(true);
            // These two are set as fields as well, because a form that already holds an earlier
            // value there no longer contains the placeholder text FillPlaceholders looks for. Only
            // the first field of each name is set.
            BrimoReport1->SetFieldValue(QStringLiteral("检查项目"), m_vars.Value(QStringLiteral("{检查项目}")), 1,
                                        false, true);
            BrimoReport1->SetFieldValue(QStringLiteral("检查部位"), m_vars.Value(QStringLiteral("{检查部位}")), 1,
                                        false, true);
        }
    }
    SetState(QStringLiteral("BROWSE"));
    // Has to follow SetState, which enables BtnEdit in BROWSE whatever m_editable says.
    if (!m_editable)
        BtnEdit->setEnabled(false);
    BrimoReport1->SetEditMode(false);
}

// The unattended run: edit, save and leave in one go. A failed save leaves m_saved false, so the
// dialog ends as Rejected and the caller can tell that the file was not written.
void TfrmYS_XMLSQD::FormActivate()
{
    if (!m_silent)
        return;
    BtnEditClick();
    BtnSaveClick();
    m_closing = true;  // the unattended save asks nothing on its way out
    TBtnExitClick();
}

// Switches the buttons only; whether the text can be typed into is set separately with
// SetEditMode. Any state other than "BROWSE" counts as editing.
void TfrmYS_XMLSQD::SetState(const QString& state)
{
    const bool browse = state == QStringLiteral("BROWSE");
    BtnEdit->setEnabled(browse);
    // The casts give the list a single element type, which a range-for over a braced list needs.
    for (QWidget* w : {static_cast<QWidget*>(m_ui.btnOpen), static_cast<QWidget*>(m_ui.BtnYY),
                       static_cast<QWidget*>(BtnSave), static_cast<QWidget*>(m_ui.BtnCancel)})
        w->setEnabled(!browse);
}

// Runs one placeholder at a time over the whole document, with -1 for every occurrence.
// Placeholders without a value are replaced by nothing.
void TfrmYS_XMLSQD::FillPlaceholders()
{
    for (const QString& p : RequestFormPlaceholders())
        BrimoReport1->ReplaceText(p, m_vars.Value(p), -1, true);
}

void TfrmYS_XMLSQD::BtnEditClick()
{
    SetState(QStringLiteral("EDIT"));
    BrimoReport1->SetEditMode(true);
}

// Brings another file's content into the control but leaves m_fileName alone, so a later save
// still writes to DocumentFile() and not to the file opened here.
void TfrmYS_XMLSQD::btnOpenClick()
{
    if (!m_ui.btnOpen->isEnabled())
        return;
    const QString file = ChooseRequestFormFile(this, false);
    if (file.isEmpty())
        return;
    BrimoReport1->LoadFromFile(file);
    if (m_fill)
        FillPlaceholders();
}

// Appends a phrase to the field at the caret: a field showing "头痛" with the phrase "三天" becomes
// "头痛三天". The caret is checked before the picker opens, so nobody chooses a phrase that has no
// field to go to.
void TfrmYS_XMLSQD::BtnYYClick()
{
    if (!BtnSave->isEnabled())
        return;
    const QString name = BrimoReport1->GetCurrentFieldName();
    if (name.isEmpty())
        return;
    TfrmYs_Dyzdyy picker(this);
    RunModal(&picker);
    const QString phrase = picker.DictionaryText();
    if (phrase.isEmpty())
        return;
    // The occurrence is needed beside the name because a form may hold several fields of the same
    // name.
    const int index = BrimoReport1->GetCurrentFieldIndex();
    const QString value = BrimoReport1->GetFieldValue(name, index) + phrase;
    BrimoReport1->SetFieldValue(name, value, index, false, true);
}

// Replaces the whole document by a template, then puts the current patient's values back. It needs
// fill mode, since the kind and the values come from m_vars. A KindId that is empty or not a
// number becomes 0.
void TfrmYS_XMLSQD::N2Click()
{
    if (!BtnSave->isEnabled() || !m_fill)
        return;
    TfrmYs_Sqdmbyy picker(this);
    picker.SetKind(m_vars.KindId.trimmed().toLongLong());
    if (RunModal(&picker) != QDialog::Accepted)
        return;
    // An accepted picker is followed by reading YYMBNR.XML from the work folder, so the file name
    // here has to match the one the picker uses.
    BrimoReport1->LoadFromFile(QDir(Program().TemplateDir).filePath(QStringLiteral("YYMBNR.XML")));
    // A template holds the fields of the patient it was saved from.
    for (const QString& field : RequestFormQuotedFields())
        BrimoReport1->SetFieldValue(field, m_vars.Value(u'{' + field + u'}'), 1, false, true);
}

bool TfrmYS_XMLSQD::BtnSaveClick()
{
    // A file that cannot be written is told, and the form stays in editing: the caller
    // would otherwise store the file's older content as the doctor's form.
    const QString file = DocumentFile();
    // The folder is made before the write; mkpath also succeeds when it is already there.
    QDir().mkpath(QFileInfo(file).absolutePath());
    if (!WriteRequestFormFile(BrimoReport1, file))
        return false;
    // Stays true for the rest of this showing, so cancelling a later round of edits still ends the
    // dialog as Accepted with the form saved earlier.
    m_saved = true;
    BrimoReport1->SetEditMode(false);
    SetState(QStringLiteral("BROWSE"));
    return true;
}

// Throws away the edits by loading the file again, which means going back to the last save, not to
// the first opening. The file may still hold raw placeholders, so they are filled in anew.
void TfrmYS_XMLSQD::BtnCancelClick()
{
    SetState(QStringLiteral("BROWSE"));
    BrimoReport1->LoadFromFile(DocumentFile());
    if (m_fill)
        FillPlaceholders();
    BrimoReport1->SetEditMode(false);
}

// Writes a copy. m_saved and the editing state stay untouched, because the caller's file has not
// been written by this.
void TfrmYS_XMLSQD::TBtnSaveAsClick()
{
    const QString chosen = ChooseRequestFormFile(this, true);
    if (chosen.isEmpty())
        return;
    WriteRequestFormFile(BrimoReport1, RequestFormSaveAsName(chosen));
}

// The form is written to LCMBNR.XML before the window runs, and a failed write stops here. Without
// fill mode there is no kind to file the template under.
void TfrmYS_XMLSQD::MenuItem2Click()
{
    if (!m_fill)
        return;
    TfrmYs_SaveAsSqdmb window(this);
    window.SetKind(m_vars.KindId.trimmed().toLongLong());
    QDir().mkpath(Program().TemplateDir);
    // The save-as window stores what this file holds: not an older form.
    if (!WriteRequestFormFile(BrimoReport1, QDir(Program().TemplateDir).filePath(QStringLiteral("LCMBNR.XML"))))
        return;
    RunModal(&window);
}

// Runs each time the menu is about to open and takes the template entry away when MenuItem2Click
// would do nothing.
void TfrmYS_XMLSQD::PmenuLCPopup()
{
    if (!m_fill)
        m_ui.MenuItem2->setVisible(false);
}

void TfrmYS_XMLSQD::TBtnPrintClick()
{
    // A file printed is named by the form (the caption: patient and item) and the visit.
    BrimoReport1->SetPrintName(windowTitle(), m_vars.Value(QStringLiteral("{门诊号}")).trimmed());
    if (!BrimoReport1->PrintDocument(-1)) {
        ShowError(QStringLiteral("打印时出错！") + QStringLiteral("打印没有完成: ") + BrimoReport1->LastPrintTarget());
        return;
    }
    if (BrimoReport1->LastPrintWasFile())
        TellPrintFile(BrimoReport1->LastPrintTarget());
}

// Ends with done instead of accept or reject, so the result tells whether the file was written and
// not which button closed the window.
void TfrmYS_XMLSQD::TBtnExitClick()
{
    if (!FormCloseQuery())
        return;
    m_closing = true;
    done(m_saved ? QDialog::Accepted : QDialog::Rejected);
}

bool TfrmYS_XMLSQD::FormCloseQuery()
{
    if (m_closing)
        return true;
    // Set before the question, because a second close request while the message is open would
    // otherwise ask again. It is cleared only when the save fails; answering no lets the window
    // close without saving.
    m_closing = true;
    if (m_editable && BtnSave->isEnabled() && ShowYesNo(QStringLiteral("是否要保存?"), QStringLiteral("询问")) &&
        !BtnSaveClick()) {
        // The doctor's edits are in the window only: it stays open with them.
        m_closing = false;
        return false;
    }
    return true;
}

// Escape and the window's close button arrive here through QDialog. They take the same path as the
// exit button, so an earlier save is still reported as Accepted.
void TfrmYS_XMLSQD::reject()
{
    if (!FormCloseQuery())
        return;
    done(m_saved ? QDialog::Accepted : QDialog::Rejected);
}

// Gives the field at the form's caret the typed text as its drop-down definition, for example
// <<a||b>>. The design argument is true, so the field's visible text does not change.
void TfrmYS_XMLSQD::REdtMbnrDblClick()
{
    const QString text = m_ui.REdtMbnr->toPlainText().trimmed();
    if (text.isEmpty() || !BtnSave->isEnabled())
        return;
    const QString name = BrimoReport1->GetCurrentFieldName();
    if (name.isEmpty())
        return;
    BrimoReport1->SetFieldValue(name, text, BrimoReport1->GetCurrentFieldIndex(), true, true);
}

// After a field is made the focus returns to the form to go on writing; when none was made it
// stays where it is.
void TfrmYS_XMLSQD::BtnInsertFieldClick()
{
    if (!BtnSave->isEnabled())
        return;
    if (BrimoReport1->InsertField(m_ui.EdtFieldName->text()))
        BrimoReport1->Editor()->setFocus();
}

// Returning true swallows the double click, so the text edit does not also select the word under
// the mouse.
bool TfrmYS_XMLSQD::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_ui.REdtMbnr->viewport() && e->type() == QEvent::MouseButtonDblClick) {
        REdtMbnrDblClick();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}
