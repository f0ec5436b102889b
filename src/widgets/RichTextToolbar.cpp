/*
 * Runs a formatting toolbar against one QTextEdit at a time, the target held in FCurRichEdit.
 * Editing commands go from a button's handler through the writable() test to the editor, with
 * character formats passing through applyCharFormat. State flows back the other way: SetTarget
 * watches the target's cursor, selection, undo and modified signals, and SelectionChange sets the
 * controls from the format at the caret. FUpdatingToolbar is up during that sync, so the controls'
 * own change signals do not write to the text. Until SetTarget has supplied an editor, the
 * commands return without doing anything.
 */
#include "widgets/RichTextToolbar.h"

#include "login/MessageBoxes.h"
#include "core_ui/ModalDialogs.h"
#include "widgets/RtfCodec.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QSpinBox>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QGuiApplication>
#include <QClipboard>
#include <QToolBar>
#include <QToolButton>

namespace {

// The button is added to the bar at once, so the order of calls in buildButtons is the order on
// screen. addWidget wraps it in an action, and that action is what later shows or hides it.
QToolButton* RttButton(QToolBar* bar, const char* name, const QString& hint, const QString& text,
                       bool checkable = false)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setText(text);
    b->setCheckable(checkable);
    bar->addWidget(b);
    return b;
}

// Both file dialogs offer these in this order, so RTF is the filter selected at first.
const char* const kRttFilters[] = {"Rich Text Files (*.RTF *.rtf)", "Text Files (*.TXT *.txt)"};

QStringList RttFilters()
{
    return {QString::fromLatin1(kRttFilters[0]), QString::fromLatin1(kRttFilters[1])};
}

}  // namespace

// The buttons must exist before ShowSaveButton can find the save button's action and before the
// connect calls use them. Values set while building, such as size 11, reach no handler because
// connecting comes last.
RichTextToolbar::RichTextToolbar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PnlBtn"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    StandardToolBar = new QToolBar(this);
    StandardToolBar->setObjectName(QStringLiteral("StandardToolBar"));
    row->addWidget(StandardToolBar, 1);
    buildButtons();
    ShowSaveButton(false);

    connectEditButtons();
    connectFormatButtons();
}

void RichTextToolbar::buildButtons()
{
    QToolBar* bar = StandardToolBar;
    OpenButton = RttButton(bar, "OpenButton", QStringLiteral("打开文件"), QStringLiteral("打开"));
    SaveButton = RttButton(bar, "SaveButton", QStringLiteral("保存文件"), QStringLiteral("保存"));
    bar->addSeparator();
    CutButton = RttButton(bar, "CutButton", QStringLiteral("剪切"), QStringLiteral("剪切"));
    CopyButton = RttButton(bar, "CopyButton", QStringLiteral("复制"), QStringLiteral("复制"));
    PasteButton = RttButton(bar, "PasteButton", QStringLiteral("粘贴"), QStringLiteral("粘贴"));
    UndoButton = RttButton(bar, "UndoButton", QStringLiteral("撤销"), QStringLiteral("撤销"));
    bar->addSeparator();
    SelectFont = RttButton(bar, "SelectFont", QStringLiteral("字体"), QStringLiteral("字体"));
    FontName = new QComboBox(bar);
    FontName->setObjectName(QStringLiteral("FontName"));
    FontName->setToolTip(QStringLiteral("字体名称"));
    FontName->setMaxVisibleItems(10);
    QStringList families = QFontDatabase::families();
    for (QString& f : families)
        f = f.left(32);
    families.sort();
    FontName->addItems(families);
    FontName->setMinimumWidth(120);
    bar->addWidget(FontName);
    FontSize = new QSpinBox(bar);
    FontSize->setObjectName(QStringLiteral("FontSize"));
    FontSize->setToolTip(QStringLiteral("字体大小"));
    FontSize->setRange(1, 96);
    FontSize->setValue(11);
    bar->addWidget(FontSize);
    bar->addSeparator();
    BoldButton = RttButton(bar, "BoldButton", QStringLiteral("粗体"), QStringLiteral("B"), true);
    ItalicButton = RttButton(bar, "ItalicButton", QStringLiteral("斜体"), QStringLiteral("I"), true);
    UnderlineButton = RttButton(bar, "UnderlineButton", QStringLiteral("下划线"), QStringLiteral("U"), true);
    bar->addSeparator();
    LeftAlign = RttButton(bar, "LeftAlign", QStringLiteral("左对齐"), QStringLiteral("左"), true);
    CenterAlign = RttButton(bar, "CenterAlign", QStringLiteral("居中"), QStringLiteral("中"), true);
    RightAlign = RttButton(bar, "RightAlign", QStringLiteral("右对齐"), QStringLiteral("右"), true);
    // Auto-exclusive buttons under one parent release each other, so checking one of the three
    // clears the other two. Bold, italic, underline and bullets are checkable without this and
    // stay independent.
    for (QToolButton* b : {LeftAlign, CenterAlign, RightAlign})
        b->setAutoExclusive(true);
    LeftAlign->setChecked(true);
    BulletsButton = RttButton(bar, "BulletsButton", QStringLiteral("项目符号"), QStringLiteral("•"), true);
    SpecCharButton = RttButton(bar, "SpecCharButton", QStringLiteral("特殊字符"), QStringLiteral("Ω"));
}

void RichTextToolbar::connectEditButtons()
{
    // What can be pasted also changes when something is copied outside the target, so the
    // clipboard is watched too. With this as the context object, the connection ends with the
    // toolbar.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { ActionList2Update(); });
    connect(OpenButton, &QToolButton::clicked, this, [this] { OpenButtonClick(); });
    connect(SaveButton, &QToolButton::clicked, this, [this] { SaveButtonClick(); });
    connect(CutButton, &QToolButton::clicked, this, [this] {
        // The target is looked up at click time, so these handlers need no reconnecting when
        // SetTarget changes it.
        if (writable())
            FCurRichEdit->cut();
    });
    connect(CopyButton, &QToolButton::clicked, this, [this] {
        if (writable())
            FCurRichEdit->copy();
    });
    connect(PasteButton, &QToolButton::clicked, this, [this] {
        if (writable())
            FCurRichEdit->paste();
    });
    connect(UndoButton, &QToolButton::clicked, this, [this] {
        if (writable())
            FCurRichEdit->undo();
    });
    connect(SelectFont, &QToolButton::clicked, this, [this] { SelectFontClick(); });
}

void RichTextToolbar::connectFormatButtons()
{
    // A change the toolbar makes itself while it follows the cursor applies nothing.
    auto guarded = [this](const std::function<void()>& f) {
        // The flag is read when the signal fires, not when the handler is connected. It matters
        // for the font and size boxes, whose change signals also fire on changes made by code; the
        // buttons use clicked, which setChecked does not emit.
        return [this, f] {
            if (!FUpdatingToolbar)
                f();
        };
    };
    connect(FontName, &QComboBox::currentTextChanged, this, guarded([this] {
                if (!writable())
                    return;
                const QString family = FontName->currentText();
                // One family replaces whatever list of families the text had; its size, weight and
                // colour are not touched.
                applyCharFormat([family](QTextCharFormat& f) { f.setFontFamilies({family}); });
            }));
    connect(FontSize, &QSpinBox::valueChanged, this, guarded([this] {
                // This handler makes its own test instead of calling writable(), because
                // sizeWhenReadOnly lets a read-only target through.
                if (!FCurRichEdit || (FCurRichEdit->isReadOnly() && !sizeWhenReadOnly))
                    return;
                const int size = FontSize->value();
                QTextCursor c = FCurRichEdit->textCursor();
                QTextCharFormat f;
                f.setFontPointSize(size);
                if (c.hasSelection() && !FCurRichEdit->isReadOnly())
                    c.mergeCharFormat(f);
                FCurRichEdit->mergeCurrentCharFormat(f);
            }));
    // The button and the setter are captured by value, because the handlers run long after
    // connectFormatButtons has returned.
    auto style = [this, guarded](QToolButton* b, std::function<void(QTextCharFormat&, bool)> set) {
        connect(b, &QToolButton::clicked, this, guarded([this, b, set] {
                    if (!writable())
                        return;
                    // A checkable button toggles before clicked is emitted, so this is the new
                    // state: a click on a raised bold button gives true and sets bold.
                    const bool on = b->isChecked();
                    applyCharFormat([set, on](QTextCharFormat& f) { set(f, on); });
                }));
    };
    style(BoldButton, [](QTextCharFormat& f, bool on) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); });
    style(ItalicButton, [](QTextCharFormat& f, bool on) { f.setFontItalic(on); });
    style(UnderlineButton, [](QTextCharFormat& f, bool on) { f.setFontUnderline(on); });
    auto align = [this, guarded](QToolButton* b, Qt::Alignment a) {
        connect(b, &QToolButton::clicked, this, guarded([this, a] {
                    if (writable())
                        FCurRichEdit->setAlignment(a);
                }));
    };
    // AlignAbsolute keeps left on the left in a right-to-left paragraph too, where plain AlignLeft
    // would mean the leading edge, which is the right.
    align(LeftAlign, Qt::AlignLeft | Qt::AlignAbsolute);
    align(CenterAlign, Qt::AlignHCenter);
    align(RightAlign, Qt::AlignRight | Qt::AlignAbsolute);
    connect(BulletsButton, &QToolButton::clicked, this, guarded([this] {
                if (!writable())
                    return;
                QTextCursor c = FCurRichEdit->textCursor();
                if (BulletsButton->isChecked()) {
                    // The new list takes in the paragraphs the selection covers, or the caret's
                    // paragraph when nothing is selected.
                    c.createList(QTextListFormat::ListDisc);
                } else if (QTextList* list = c.currentList()) {
                    QTextBlockFormat bf = c.blockFormat();
                    list->remove(c.block());
                    bf.setIndent(0);
                    c.setBlockFormat(bf);
                }
            }));
    connect(SpecCharButton, &QToolButton::clicked, this, guarded([this] {
                if (writable())
                    SpecCharButtonClick();
            }));
}

// A widget on a QToolBar is shown and hidden through the action that addWidget made for it, not
// through its own setVisible, so the action has to be looked up by its widget.
void RichTextToolbar::ShowSaveButton(bool on)
{
    for (QAction* a : StandardToolBar->actions())
        if (StandardToolBar->widgetForAction(a) == SaveButton)
            a->setVisible(on);
}

void RichTextToolbar::HideParagraphButtons()
{
    for (QToolButton* b : {LeftAlign, CenterAlign, RightAlign, BulletsButton, SpecCharButton})
        for (QAction* a : StandardToolBar->actions())
            if (StandardToolBar->widgetForAction(a) == b)
                a->setVisible(false);
}

int RichTextToolbar::FontSizeValue() const
{
    return FontSize->value();
}

// The change passes through valueChanged, so the size is also applied to the target as if it had
// been typed. The box clamps to 1 to 96, so 120 becomes 96, and setting the size already shown
// emits nothing and applies nothing.
void RichTextToolbar::SetFontSizeValue(int size)
{
    FontSize->setValue(size);
}

// The button is made but not placed; it takes its place on the bar when InsertAfterOpen is given
// it.
QToolButton* RichTextToolbar::NewBarButton(const QString& name, const QString& text)
{
    auto* b = new QToolButton(StandardToolBar);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(text);
    return b;
}

void RichTextToolbar::InsertAfterOpen(const QList<QToolButton*>& buttons)
{
    // Index 1 is the action just behind the open button, at first the save button's, which is
    // there even while hidden. Each insertion goes in front of that same action, so A and B give
    // open, A, B, save. A second call would put its buttons before those of the first.
    QAction* first = StandardToolBar->actions().value(1);
    for (QToolButton* b : buttons)
        StandardToolBar->insertWidget(first, b);
}

// False with no target as well as with a read-only one, so a caller may use FCurRichEdit after it
// without another null test.
bool RichTextToolbar::writable() const
{
    return FCurRichEdit && !FCurRichEdit->isReadOnly();
}

namespace {
// QAbstractScrollArea keeps its viewport margins to subclasses; named through one, the
// member is reached on any editor.
struct RecordEditMarginAccess : QTextEdit {
    using QAbstractScrollArea::setViewportMargins;
};
}  // namespace

void SetRecordEditMargins(QTextEdit* edit)
{
    if (!edit)
        return;
    // The document's own margin would add to the sides and take the top: none.
    edit->document()->setDocumentMargin(0);
    // A using-declaration names the base class's member, so the pointer's type belongs to
    // QAbstractScrollArea and it can be called on a plain QTextEdit without a cast.
    void (QAbstractScrollArea::*margins)(int, int, int, int) = &RecordEditMarginAccess::setViewportMargins;
    (edit->*margins)(6, 0, 6, 0);
}

void RichTextToolbar::SetTarget(QTextEdit* edit)
{
    // The same editor getting the focus again needs no new connections, only the controls brought
    // up to date.
    if (edit == FCurRichEdit) {
        SelectionChange();
        return;
    }
    // The former target's signals must be cut first, or its cursor moves would go on driving a
    // toolbar that now shows another editor. On the first call the handles are still empty and
    // disconnecting them does nothing.
    disconnect(m_cursorWatch);
    disconnect(m_modifiedWatch);
    disconnect(m_selectionWatch);
    disconnect(m_undoWatch);
    FCurRichEdit = edit;
    if (edit) {
        m_cursorWatch = connect(edit, &QTextEdit::cursorPositionChanged, this, [this] { SelectionChange(); });
        m_modifiedWatch = connect(edit->document(), &QTextDocument::modificationChanged, this, [this](bool m) {
            if (showModified)
                showModified(m);
        });
        m_selectionWatch = connect(edit, &QTextEdit::selectionChanged, this, [this] { ActionList2Update(); });
        m_undoWatch = connect(edit->document(), &QTextDocument::undoAvailable, this, [this] { ActionList2Update(); });
    }
    SelectionChange();
    ActionList2Update();
}

// All four states are worked out afresh from the target and the clipboard, so this can be called
// at any time. With no target the four buttons are disabled.
void RichTextToolbar::ActionList2Update()
{
    // Cut and copy while text is selected; undo while the target can undo; paste while
    // the clipboard holds what it can take.
    const bool selected = FCurRichEdit && FCurRichEdit->textCursor().hasSelection();
    CutButton->setEnabled(selected);
    CopyButton->setEnabled(selected);
    UndoButton->setEnabled(FCurRichEdit && FCurRichEdit->document()->isUndoAvailable());
    PasteButton->setEnabled(FCurRichEdit && FCurRichEdit->canPaste());
}

void RichTextToolbar::applyCharFormat(const std::function<void(QTextCharFormat&)>& change)
{
    if (!FCurRichEdit)
        return;
    // The format starts empty and a merge carries over just the properties set in it. Making a
    // mixed selection bold therefore leaves its differing fonts and sizes as they were.
    QTextCharFormat f;
    change(f);
    QTextCursor c = FCurRichEdit->textCursor();
    // The selection when text is selected, else what the edit types next.
    if (c.hasSelection())
        c.mergeCharFormat(f);
    FCurRichEdit->mergeCurrentCharFormat(f);
}

void RichTextToolbar::SelectionChange()
{
    if (!FCurRichEdit)
        return;
    FUpdatingToolbar = true;
    // The destructor lowers the flag however the function is left. If it stayed up, the guarded
    // handlers would ignore the user's later clicks.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{FUpdatingToolbar};
    const QTextCharFormat f = FCurRichEdit->currentCharFormat();
    // Any weight above normal shows as bold, so medium and semi-bold text presses the button as
    // well.
    BoldButton->setChecked(f.fontWeight() > QFont::Normal);
    ItalicButton->setChecked(f.fontItalic());
    UnderlineButton->setChecked(f.fontUnderline());
    BulletsButton->setChecked(FCurRichEdit->textCursor().currentList() != nullptr);
    if (shownSize) {
        FontSize->setValue(shownSize(f));
    } else {
        // A point size of 0 means the text sets none, and the document's default font is used
        // instead. That gives -1 for a font sized in pixels, in which case the box is left alone.
        // 10.5 points shows as 11.
        const double size =
            f.fontPointSize() > 0 ? f.fontPointSize() : FCurRichEdit->document()->defaultFont().pointSizeF();
        if (size > 0)
            FontSize->setValue(qRound(size));
    }
    const QStringList families = f.fontFamilies().toStringList();
    const QString family = families.isEmpty() ? FCurRichEdit->document()->defaultFont().family() : families.first();
    // A name the text carries that this machine has not (宋体, read as the program's font)
    // is shown as the text names it, not as whatever font happens to head the list.
    if (!family.isEmpty() && FontName->findText(family) < 0)
        FontName->insertItem(0, family);
    // setCurrentText on a list that cannot be edited selects existing entries only, which is why a
    // missing name was inserted first.
    FontName->setCurrentText(family);
    const Qt::Alignment a = FCurRichEdit->alignment();
    // Justified text has neither flag and shows as left-aligned.
    if (a & Qt::AlignHCenter)
        CenterAlign->setChecked(true);
    else if (a & Qt::AlignRight)
        RightAlign->setChecked(true);
    else
        LeftAlign->setChecked(true);
    ShowCaretPos();
}

void RichTextToolbar::ShowCaretPos()
{
    if (!FCurRichEdit || !showCaret)
        return;
    const QTextCursor c = FCurRichEdit->textCursor();
    // Qt counts from 0, the display from 1. The line is the paragraph's number, so wrapped lines
    // within a paragraph do not add to it.
    showCaret(c.blockNumber() + 1, c.positionInBlock() + 1);
}

// The target's read-only state is not looked at here; OpenButtonClick tests it before coming this
// far. When the file cannot be opened, the text and the remembered file name stay as they were.
void RichTextToolbar::LoadRichFile(const QString& fileName)
{
    if (!FCurRichEdit)
        return;
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        ShowWarning(QStringLiteral("打开文件失败：") + fileName);
        return;
    }
    RtfToDocument(f.readAll(), *FCurRichEdit->document());
    FFileName = fileName;
    FCurRichEdit->setFocus();
    // Filling the document marks it modified, so the mark is cleared afterwards. The direct call
    // below also covers the case where the flag did not change and modificationChanged therefore
    // stays silent.
    FCurRichEdit->document()->setModified(false);
    if (showModified)
        showModified(false);
}

void RichTextToolbar::OpenButtonClick()
{
    if (!writable())
        return;
    QFileDialog dialog(window(), QStringLiteral("打开文件"));
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(RttFilters());
    if (RunModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    LoadRichFile(dialog.selectedFiles().first());
    if (dialog.testOption(QFileDialog::ReadOnly))
        FCurRichEdit->setReadOnly(true);
}

// Returns false with no target or when the file cannot be opened for writing; the remembered name
// and the modified mark then stay unchanged.
bool RichTextToolbar::SaveRichFile(const QString& fileName)
{
    if (!FCurRichEdit)
        return false;
    QFile f(fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ShowWarning(QStringLiteral("保存文件失败：") + fileName);
        return false;
    }
    // The last extension decides, whatever its case: a.TXT is written as UTF-8 text, while
    // a.txt.rtf and a name without an extension get RTF.
    const bool plain = QFileInfo(fileName).suffix().compare(QStringLiteral("txt"), Qt::CaseInsensitive) == 0;
    f.write(plain ? FCurRichEdit->toPlainText().toUtf8() : DocumentToRtf(*FCurRichEdit->document()));
    FFileName = fileName;
    FCurRichEdit->document()->setModified(false);
    return true;
}

void RichTextToolbar::SaveButtonClick(const QString& defaultSuffix)
{
    if (!FCurRichEdit)
        return;
    QFileDialog dialog(window(), QStringLiteral("保存文件"));
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The dialog's own overwrite question is switched off because the method asks one itself
    // below; otherwise the user would be asked twice.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(RttFilters());
    dialog.setDefaultSuffix(defaultSuffix);
    if (RunModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString file = dialog.selectedFiles().first();
    // An existing file is named by its name (the folder is the one just chosen); Yes,
    // No or Cancel, and only Yes writes.
    if (QFileInfo::exists(file) &&
        MessageBoxes().question(QStringLiteral("确认覆盖 %1").arg(QFileInfo(file).fileName()), QString(), true,
                                IMessageBoxes::No) != IMessageBoxes::Yes)
        return;
    SaveRichFile(file);
}

void RichTextToolbar::SelectFontClick()
{
    if (!writable())
        return;
    QFontDialog dialog(FCurRichEdit->currentCharFormat().font(), window());
    dialog.setObjectName(QStringLiteral("FontDialog1"));
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (RunModal(&dialog) == QDialog::Accepted) {
        const QFont font = dialog.selectedFont();
        // setFont sets the font properties together, so family, size, weight and style are all
        // replaced by the chosen ones, while the text's colour is kept.
        applyCharFormat([font](QTextCharFormat& f) { f.setFont(font); });
    }
    // Applying a format does not move the cursor, so the cursor watch may not fire and the
    // controls are brought up to date by hand. This also runs after a cancelled dialog, where it
    // changes nothing.
    SelectionChange();
    FCurRichEdit->setFocus();
}

void RichTextToolbar::SpecCharButtonClick()
{
    if (!writable())
        return;
    // The paste follows as soon as this call returns, so the picker has to run to its end inside
    // it, as a modal dialog does.
    if (runSpecialCharacters)
        runSpecialCharacters();
    // The picker leaves its characters on the clipboard; they go in at the caret.
    FCurRichEdit->paste();
    FCurRichEdit->setFocus();
}
