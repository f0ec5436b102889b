#pragma once
#include <QString>
#include <QWidget>

#include <functional>

class QComboBox;
class QSpinBox;
class QTextCharFormat;
class QTextEdit;
class QToolBar;
class QToolButton;

// The formatting rectangle of a record editor (SetRecordEditMargins): the text runs from
// 6 pixels inside the editor's left side to 6 pixels inside its right side, from the top
// of the editor to its bottom. It follows the editor's size by itself.
void SetRecordEditMargins(QTextEdit* edit);

// The small word-processing toolbar of the rich-text editors (the record page, the record
// template windows): open a text or RTF file into an editor, save an editor to a file,
// cut, copy, paste, undo, the font, its name and size, bold, italic, underline, alignment,
// bullets and a special character from the hospital's palette. It acts on one editor of
// its window, the target (the one that last had the focus), and mirrors the target's
// attributes at the caret. Nothing that changes text or format works while the target is
// read-only, and the format handlers write nothing back while the toolbar is being
// brought in line with the target.
class RichTextToolbar : public QWidget {
    Q_OBJECT
public:
    explicit RichTextToolbar(QWidget* parent = nullptr);

    // The editor the commands act on; a window sets it when one of its editors gets the
    // focus (SelectionChange follows).
    void SetTarget(QTextEdit* edit);
    QTextEdit* Target() const { return FCurRichEdit; }

    // What the window adds: the special-character picker (it leaves the characters on the
    // clipboard; the toolbar then pastes them at the target's caret), where the caret's
    // place and the modified mark are shown.
    std::function<void()> runSpecialCharacters;
    std::function<void(int line, int column)> showCaret;
    std::function<void(bool modified)> showModified;
    // The size the size box shows for a selection (default: the selection's own).
    std::function<int(const QTextCharFormat&)> shownSize;
    // Whether a size typed applies to a read-only target's attributes for later text.
    bool sizeWhenReadOnly = false;

    void SelectionChange();
    // The clipboard and undo commands enabled as the target can use them.
    void ActionList2Update();
    void ShowCaretPos();
    void SetTextFileName(const QString& name) { FFileName = name; }
    QString TextFileName() const { return FFileName; }
    // A file into the target: RTF as rich text, anything else as plain text.
    void LoadRichFile(const QString& fileName);
    void OpenButtonClick();
    // The save dialog, then the target's text to the chosen file; a file that exists is
    // asked about (Yes, No, Cancel) and only Yes writes. A name typed without an extension
    // takes defaultSuffix when one is given.
    void SaveButtonClick(const QString& defaultSuffix = {});
    // The target's text to a file (RTF unless the name ends in .txt).
    bool SaveRichFile(const QString& fileName);
    void SelectFontClick();
    void SpecCharButtonClick();

    void ShowSaveButton(bool on);
    // A window that keeps fonts and styles only hides alignment, bullets and the palette.
    void HideParagraphButtons();
    // The size box: what it shows, and a size set as the user would set it.
    int FontSizeValue() const;
    void SetFontSizeValue(int size);
    // Buttons of the window's own on the bar: made on its tool bar, then put right after
    // the open button in the order given.
    QToolButton* NewBarButton(const QString& name, const QString& text);
    void InsertAfterOpen(const QList<QToolButton*>& buttons);

private:
    // The widgets, by the object names tests find them by.
    QToolBar* StandardToolBar = nullptr;
    QToolButton* OpenButton = nullptr;
    QToolButton* SaveButton = nullptr;  // hidden unless the window wants it
    QToolButton* CutButton = nullptr;
    QToolButton* CopyButton = nullptr;
    QToolButton* PasteButton = nullptr;
    QToolButton* UndoButton = nullptr;
    QToolButton* SelectFont = nullptr;
    QComboBox* FontName = nullptr;
    QSpinBox* FontSize = nullptr;
    QToolButton* BoldButton = nullptr;
    QToolButton* ItalicButton = nullptr;
    QToolButton* UnderlineButton = nullptr;
    QToolButton* LeftAlign = nullptr;
    QToolButton* CenterAlign = nullptr;
    QToolButton* RightAlign = nullptr;
    QToolButton* BulletsButton = nullptr;
    QToolButton* SpecCharButton = nullptr;

    void buildButtons();
    void connectEditButtons();
    void connectFormatButtons();
    bool writable() const;
    void applyCharFormat(const std::function<void(QTextCharFormat&)>& change);

    QTextEdit* FCurRichEdit = nullptr;
    bool FUpdatingToolbar = false;
    QString FFileName = QStringLiteral("无标题");
    QMetaObject::Connection m_cursorWatch;
    QMetaObject::Connection m_modifiedWatch;
    QMetaObject::Connection m_selectionWatch;
    QMetaObject::Connection m_undoWatch;
};
