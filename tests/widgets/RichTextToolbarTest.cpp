// The rich-text toolbar's font box shows the font a text names, also one this machine has
// not (the hospital's 宋体, read as the program's font), never whatever font happens to
// head the machine's list.
#include "widgets/RichTextToolbar.h"
#include "support/FindWidget.h"
#include "support/TestEnvironment.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QToolButton>
#include <QFile>
#include <QFileDialog>
#include <QTextCursor>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

using RichTextToolbarTest = TestEnvironment;

TEST_F(RichTextToolbarTest, TheFontBoxShowsTheFontTheTextNames)
{
    QTextEdit edit;
    QFont base;
    base.setFamilies({QStringLiteral("宋体")});
    edit.document()->setDefaultFont(base);
    edit.setPlainText(QStringLiteral("主诉"));
    QTextCursor c(edit.document());
    c.movePosition(QTextCursor::End);
    QTextCharFormat other;
    other.setFontFamilies(QStringList{QStringLiteral("Times New Roman")});
    c.insertText(QStringLiteral(" fever"), other);

    RichTextToolbar bar;
    bar.SetTarget(&edit);
    struct Case {
        int at;
        const char* family;
    } cases[] = {{1, "宋体"}, {5, "Times New Roman"}, {1, "宋体"}};
    for (const Case& k : cases) {
        QTextCursor at(edit.document());
        at.setPosition(k.at);
        edit.setTextCursor(at);
        bar.SelectionChange();
        EXPECT_EQ(Find<QComboBox>(&bar, "FontName")->currentText().toStdString(), k.family) << k.at;
    }
    int shown = 0;
    for (int i = 0; i < Find<QComboBox>(&bar, "FontName")->count(); ++i)
        shown += Find<QComboBox>(&bar, "FontName")->itemText(i) == QStringLiteral("宋体") ? 1 : 0;
    EXPECT_EQ(shown, 1) << "the name is offered once";
}

// The clipboard and undo buttons follow the editor: cut and copy while text is selected,
// undo while there is something to undo, paste while the clipboard holds text; a click
// does what it says.
TEST_F(RichTextToolbarTest, TheClipboardAndUndoButtonsFollowTheEditor)
{
    QGuiApplication::clipboard()->clear();
    QTextEdit edit;
    edit.setPlainText(QStringLiteral("咳嗽三天"));
    edit.document()->clearUndoRedoStacks();
    RichTextToolbar bar;
    bar.SetTarget(&edit);
    const auto enabled = [&bar] {
        std::string out;
        for (const char* name : {"CutButton", "CopyButton", "PasteButton", "UndoButton"})
            out += Find<QToolButton>(&bar, name)->isEnabled() ? '1' : '0';
        return out;
    };
    EXPECT_EQ(enabled(), "0000") << "nothing selected, nothing to paste or undo";
    QTextCursor c(edit.document());
    c.setPosition(0);
    c.setPosition(2, QTextCursor::KeepAnchor);
    edit.setTextCursor(c);
    EXPECT_EQ(enabled(), "1100") << "a selection";
    Find<QToolButton>(&bar, "CopyButton")->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "咳嗽");
    EXPECT_EQ(enabled(), "1110") << "the clipboard holds text";
    Find<QToolButton>(&bar, "CutButton")->click();
    EXPECT_EQ(edit.toPlainText().toStdString(), "三天");
    EXPECT_EQ(enabled(), "0011") << "cut: no selection, something to undo";
    Find<QToolButton>(&bar, "UndoButton")->click();
    EXPECT_EQ(edit.toPlainText().toStdString(), "咳嗽三天");
    QGuiApplication::clipboard()->clear();
}

// Saving over a file that exists asks "确认覆盖" with the file's name, with Yes, No and
// Cancel; only Yes writes the editor's text over it.
TEST_F(RichTextToolbarTest, SavingOverAnExistingFileAsksByItsNameAndOnlyYesWrites)
{
    const QString file = dir.filePath(QStringLiteral("主诉.txt"));
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    QTextEdit edit;
    edit.setPlainText(QStringLiteral("咳嗽三天"));
    RichTextToolbar bar;
    bar.SetTarget(&edit);
    const auto content = [&file] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
    };
    struct Case {
        IMessageBoxes::Answer answer;
        const char* left;
    } cases[] = {{IMessageBoxes::Cancel, "old"}, {IMessageBoxes::No, "old"}, {IMessageBoxes::Yes, "咳嗽三天"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.answer);
        dialogs.expect(QStringLiteral("SaveDialog"), [&file](QWidget* d) {
            static_cast<QFileDialog*>(d)->selectFile(file);
            return int(QDialog::Accepted);
        });
        boxes.answer(k.answer);
        bar.SaveButtonClick();
        const auto asked = boxes.expectOne(IMessageBoxes::Question, QStringLiteral("确认覆盖 主诉.txt"));
        EXPECT_EQ(asked.defaultAnswer, IMessageBoxes::No);
        EXPECT_TRUE(asked.withCancel) << "Yes, No and Cancel";
        EXPECT_EQ(content().toStdString(), k.left);
    }
}

}  // namespace
