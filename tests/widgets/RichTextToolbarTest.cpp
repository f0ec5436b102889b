// The rich-text toolbar's font box shows the font a text names, also one this machine has
// not (the hospital's 宋体, read as the program's font), never whatever font happens to
// head the machine's list.
#include "widgets/RichTextToolbar.h"
#include "support/FindWidget.h"
#include "support/TestEnvironment.h"

#include <QComboBox>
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

    TRichTextToolbar bar;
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

}  // namespace
