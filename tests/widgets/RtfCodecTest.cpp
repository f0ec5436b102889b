// The RTF codec over the fixture folders of tests/widgets/fixtures/rtf: each case holds
// input.rtf (as other programs write it), expected.txt (the text a doctor must read) and
// expected.rtf (what the codec writes back). Our own output must read back and write
// again byte for byte.
#include "widgets/RtfCodec.h"
#include "support/TestEnvironment.h"
#include "support/BuildFolders.h"

#include <QDir>
#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <gtest/gtest.h>

namespace {

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

std::vector<std::string> caseNames()
{
    std::vector<std::string> names;
    const QDir dir(SourceFolder() + QStringLiteral("/tests/widgets/fixtures/rtf"));
    for (const QString& n : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        names.push_back(n.toStdString());
    return names;
}

class RtfFixture : public TestEnvironment, public ::testing::WithParamInterface<std::string> {
protected:
    QString file(const char* name) const
    {
        return QDir(SourceFolder() + QStringLiteral("/tests/widgets/fixtures/rtf")).filePath(QString::fromStdString(GetParam()) + u'/' +
                                                                QLatin1String(name));
    }
};

TEST_P(RtfFixture, ReadsTheTextWritesTheExpectedRtfAndKeepsItsOwnOutput)
{
    const QByteArray input = readFile(file("input.rtf"));
    ASSERT_FALSE(input.isEmpty());
    const QString text = QString::fromUtf8(readFile(file("expected.txt")));
    const QByteArray expected = readFile(file("expected.rtf"));
    ASSERT_FALSE(expected.isEmpty()) << "expected.rtf is missing";

    EXPECT_EQ(RtfToPlainText(input).toStdString(), text.toStdString());

    QTextDocument doc;
    RtfToDocument(input, doc);
    QString shown = doc.toRawText();
    shown.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
    EXPECT_EQ(shown.toStdString(), text.toStdString()) << "the document shows the same text";

    const QByteArray written = DocumentToRtf(doc);
    EXPECT_EQ(written.toStdString(), expected.toStdString());

    QTextDocument again;
    RtfToDocument(written, again);
    EXPECT_EQ(DocumentToRtf(again).toStdString(), written.toStdString()) << "our own output survives a round trip";
}

INSTANTIATE_TEST_SUITE_P(Cases, RtfFixture, ::testing::ValuesIn(caseNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// A document typed in the workstation: every kept attribute comes back on its own run.
using RtfCodecTest = TestEnvironment;

TEST_F(RtfCodecTest, AnEditedDocumentKeepsItsFormatsThroughRtf)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat plain;
    plain.setFontFamilies({QStringLiteral("宋体")});
    plain.setFontPointSize(11);
    c.insertText(QStringLiteral("主诉："), plain);
    QTextCharFormat strong = plain;
    strong.setFontWeight(QFont::Bold);
    strong.setForeground(QColor(200, 0, 0));
    c.insertText(QStringLiteral("胸痛{3}天"), strong);
    c.insertBlock();
    QTextCharFormat other;
    other.setFontFamilies({QStringLiteral("Arial")});
    other.setFontPointSize(14.5);
    other.setFontItalic(true);
    other.setFontUnderline(true);
    c.insertText(QStringLiteral("BP 120/80\tmmHg"), other);

    const QByteArray rtf = DocumentToRtf(doc);
    for (const char b : rtf)
        ASSERT_LT(static_cast<unsigned char>(b), 0x80) << "only ASCII bytes";

    QTextDocument back;
    RtfToDocument(rtf, back);
    ASSERT_EQ(back.blockCount(), 2);
    struct Seen {
        QString text;
        QString family;
        double size;
        bool bold, italic, underline;
        QColor colour;
    };
    std::vector<Seen> runs;
    for (QTextBlock b = back.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            runs.push_back({it.fragment().text(), f.fontFamilies().toStringList().value(0), f.fontPointSize(),
                            f.fontWeight() > QFont::Normal, f.fontItalic(), f.fontUnderline(),
                            f.foreground().style() == Qt::NoBrush ? QColor() : f.foreground().color()});
        }
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].text.toStdString(), "主诉：");
    EXPECT_EQ(runs[0].family.toStdString(), "宋体");
    EXPECT_EQ(runs[0].size, 11);
    EXPECT_FALSE(runs[0].bold);
    EXPECT_FALSE(runs[0].colour.isValid());
    EXPECT_EQ(runs[1].text.toStdString(), "胸痛{3}天");
    EXPECT_TRUE(runs[1].bold);
    EXPECT_EQ(runs[1].colour, QColor(200, 0, 0));
    EXPECT_EQ(runs[2].text.toStdString(), "BP 120/80\tmmHg");
    EXPECT_EQ(runs[2].family.toStdString(), "Arial");
    EXPECT_EQ(runs[2].size, 14.5);
    EXPECT_TRUE(runs[2].italic);
    EXPECT_TRUE(runs[2].underline);
    EXPECT_FALSE(runs[2].bold);
}

TEST_F(RtfCodecTest, PlainTextBodiesAreNotRtf)
{
    EXPECT_FALSE(LooksLikeRtf("请复诊"));
    EXPECT_TRUE(LooksLikeRtf("  {\\rtf1 x}"));
    EXPECT_EQ(RtfToPlainText(QStringLiteral("请复诊").toUtf8()).toStdString(), "请复诊");
    QTextDocument doc;
    RtfToDocument(QStringLiteral("第一行\n第二行").toUtf8(), doc);
    EXPECT_EQ(doc.blockCount(), 2);
    // An unfinished RTF text gives what could be read, never a crash.
    EXPECT_EQ(RtfToPlainText("{\\rtf1 abc{\\b def").toStdString(), "abcdef");
}

}  // namespace
