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
#include <QTextList>
#include <gtest/gtest.h>

namespace {

// Checks that RTF read into a QTextDocument and written back keeps its text and formats. Fixture
// folders found on disk each become one parameterized test that compares reading and writing with
// stored files; other tests build documents with a QTextCursor, or read chosen fixtures, and
// inspect blocks and runs one by one. Where RTF is written and read again, a fresh QTextDocument
// takes the second reading, so nothing carries over from the first. A file that cannot be opened
// reads as an empty array, which is why the tests assert that their RTF files are not empty.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Runs while the tests are being registered, before any fixture is set up, so it must not depend
// on TestEnvironment. A new folder becomes a test by itself; one without its RTF files fails
// there.
std::vector<std::string> caseNames()
{
    std::vector<std::string> names;
    const QDir dir(SourceFolder() + QStringLiteral("/tests/widgets/fixtures/rtf"));
    for (const QString& n : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        names.push_back(n.toStdString());
    return names;
}

// The parameter is the name of one fixture folder, and file() resolves names inside that folder.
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
    // Not asserted like the two RTF files: a case without text may have an empty expected.txt. A
    // missing one also reads as empty and shows up only as a text mismatch.
    const QString text = QString::fromUtf8(readFile(file("expected.txt")));
    const QByteArray expected = readFile(file("expected.rtf"));
    ASSERT_FALSE(expected.isEmpty()) << "expected.rtf is missing";

    EXPECT_EQ(RtfToPlainText(input).toStdString(), text.toStdString());

    QTextDocument doc;
    RtfToDocument(input, doc);
    // toRawText keeps non-breaking spaces, which toPlainText would turn into ordinary ones. It
    // also leaves Qt's own paragraph and line separators in, so those two are turned into the
    // newlines of expected.txt.
    QString shown = doc.toRawText();
    shown.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
    EXPECT_EQ(shown.toStdString(), text.toStdString()) << "the document shows the same text";

    const QByteArray written = DocumentToRtf(doc);
    EXPECT_EQ(written.toStdString(), expected.toStdString());

    QTextDocument again;
    // Reads the codec's output rather than the fixture, so the comparison shows that writing is
    // stable after one pass, even where the input was written differently.
    RtfToDocument(written, again);
    EXPECT_EQ(DocumentToRtf(again).toStdString(), written.toStdString()) << "our own output survives a round trip";
}

// The folder name is also the test name, and GoogleTest accepts only ASCII letters, digits and
// underscores there; a folder named with a hyphen or a blank would break the registration.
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
    // Copied from the plain format, so the second run differs from the first in weight and colour
    // only and must still be kept apart from it.
    QTextCharFormat strong = plain;
    strong.setFontWeight(QFont::Bold);
    strong.setForeground(QColor(200, 0, 0));
    // Braces open and close groups in RTF, so they come back as text only if the writer escapes
    // them.
    c.insertText(QStringLiteral("胸痛{3}天"), strong);
    c.insertBlock();
    QTextCharFormat other;
    other.setFontFamilies({QStringLiteral("Arial")});
    // RTF counts font sizes in half points, so 14.5 is written as 29; a codec that rounded to
    // whole points would fail here.
    other.setFontPointSize(14.5);
    other.setFontItalic(true);
    other.setFontUnderline(true);
    c.insertText(QStringLiteral("BP 120/80\tmmHg"), other);

    const QByteArray rtf = DocumentToRtf(doc);
    // The cast matters where char is signed: a byte such as 0xE5 would otherwise be negative and
    // pass as less than 0x80.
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
    // A fragment is a stretch of one character format within a block. The first block therefore
    // gives two runs and the second gives one, which makes the three expected below.
    for (QTextBlock b = back.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            // value(0) gives an empty name when a run has no family, and a run without a
            // foreground brush gets an invalid QColor, so that "no colour set" can be told from
            // black.
            runs.push_back({it.fragment().text(), f.fontFamilies().toStringList().value(0), f.fontPointSize(),
                            f.fontWeight() > QFont::Normal, f.fontItalic(), f.fontUnderline(),
                            f.foreground().style() == Qt::NoBrush ? QColor() : f.foreground().color()});
        }
    // Must stop the test on a mismatch, because the checks below index the runs directly.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].text.toStdString(), "主诉：");
    EXPECT_EQ(runs[0].family.toStdString(), "宋体");
    EXPECT_EQ(runs[0].size, 11);
    EXPECT_FALSE(runs[0].bold);
    // Text that was never coloured must come back without a colour, not with an explicit black.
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

// Documents a word processor wrote (tests/widgets/fixtures/rtf/lo_*: LibreOffice's RTF of
// a centred title, a right-aligned date, a justified and an indented paragraph, bulleted
// and numbered lists, a table): each paragraph comes in with its alignment, indent and
// list.
TEST_F(RtfCodecTest, AWordProcessorsParagraphsKeepTheirAlignmentIndentAndLists)
{
    // What one paragraph must look like after reading. A table row is expected as a single
    // paragraph with a tab between its cells, as in "白细胞\t12.5".
    struct Paragraph {
        const char* text;
        Qt::Alignment alignment;  // horizontal part
        double leftMargin;        // pixels
        int list;                 // QTextListFormat::Style, 0 none
        bool bold;                // the paragraph's last character
    };
    struct Case {
        const char* folder;
        std::vector<Paragraph> paragraphs;
    } cases[] = {
        {"lo_aligned",
         {{"门诊病历", Qt::AlignHCenter, 0, 0, true},
          {"2024年3月5日", Qt::AlignRight, 0, 0, false},
          {"患者发热两天，伴咳嗽。", Qt::AlignJustify, 0, 0, false},
          {"左缩进一段", Qt::AlignLeft, 96, 0, false}}},
        {"lo_bullets",
         {{"处理：", Qt::AlignLeft, 0, 0, false},
          {"多饮水", Qt::AlignLeft, 0, QTextListFormat::ListDisc, false},
          {"注意休息", Qt::AlignLeft, 0, QTextListFormat::ListDisc, true},
          {"复查血常规", Qt::AlignLeft, 0, QTextListFormat::ListDecimal, false},
          {"三日后复诊", Qt::AlignLeft, 0, QTextListFormat::ListDecimal, false}}},
        {"lo_table",
         {{"化验结果", Qt::AlignLeft, 0, 0, false},
          {"白细胞\t12.5", Qt::AlignLeft, 0, 0, false},
          {"中性粒\t80%", Qt::AlignLeft, 0, 0, false},
          {"结束", Qt::AlignLeft, 0, 0, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const QByteArray input =
            readFile(SourceFolder() + QStringLiteral("/tests/widgets/fixtures/rtf/") + QLatin1String(c.folder) + QStringLiteral("/input.rtf"));
        ASSERT_FALSE(input.isEmpty());
        QTextDocument doc;
        RtfToDocument(input, doc);
        // Stops on a wrong count, since the loop below steps through blocks and expected
        // paragraphs side by side.
        ASSERT_EQ(doc.blockCount(), int(c.paragraphs.size()));
        QTextBlock b = doc.begin();
        for (const Paragraph& p : c.paragraphs) {
            SCOPED_TRACE(p.text);
            EXPECT_EQ(b.text().toStdString(), std::string(p.text));
            // Keeps only the horizontal flags and drops AlignAbsolute, so AlignRight |
            // AlignAbsolute compares equal to plain AlignRight.
            const Qt::Alignment a = b.blockFormat().alignment() & (Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute);
            EXPECT_EQ(int(a == Qt::AlignLeading ? Qt::AlignLeft : a), int(p.alignment));
            EXPECT_NEAR(b.blockFormat().leftMargin(), p.leftMargin, 0.01);
            // Zero can stand for "no list" because Qt's named list styles are negative, ListDisc
            // being -1.
            EXPECT_EQ(b.textList() ? int(b.textList()->format().style()) : 0, p.list);
            // At the end of a block the cursor reports the format of the character before it, so a
            // paragraph that is bold only in its last word counts as bold here.
            QTextCursor last(b);
            last.movePosition(QTextCursor::EndOfBlock);
            EXPECT_EQ(last.charFormat().fontWeight() == QFont::Bold, p.bold);
            b = b.next();
        }
        // The two items of each list are one list.
        if (std::string(c.folder) == "lo_bullets") {
            // Compares the list objects, because two separate lists of the same style would pass
            // the style check above. The "2." below shows that the numbering runs on instead of
            // starting again.
            EXPECT_EQ(doc.findBlockByNumber(1).textList(), doc.findBlockByNumber(2).textList());
            EXPECT_EQ(doc.findBlockByNumber(3).textList(), doc.findBlockByNumber(4).textList());
            EXPECT_EQ(doc.findBlockByNumber(4).textList()->itemText(doc.findBlockByNumber(4)).toStdString(), "2.");
        }
    }
}

// What the toolbars set, in a document as an editor holds it, comes back from its RTF
// paragraph by paragraph and run by run.
TEST_F(RtfCodecTest, EveryToolbarFormatComesBackFromItsRtf)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat plain;
    plain.setFontFamilies({QStringLiteral("宋体")});
    plain.setFontPointSize(11);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    // Formats the block a new document already has; inserting one here would leave an empty
    // paragraph in front and make six blocks instead of five.
    c.setBlockFormat(centred);
    QTextCharFormat title = plain;
    title.setFontWeight(QFont::Bold);
    title.setFontPointSize(16);
    c.insertText(QStringLiteral("门诊病历"), title);
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    c.insertBlock(right);
    QTextCharFormat struck = plain;
    struck.setFontStrikeOut(true);
    struck.setFontFamilies({QStringLiteral("黑体")});
    c.insertText(QStringLiteral("作废"), struck);
    // The empty format is needed because insertBlock() without one would carry the right alignment
    // over into the list.
    c.insertBlock(QTextBlockFormat());
    c.createList(QTextListFormat::ListDisc);
    c.insertText(QStringLiteral("多饮水"), plain);
    // Without a format the new block inherits the current one, list membership included, and so
    // becomes the second item.
    c.insertBlock();
    QTextCharFormat italic = plain;
    italic.setFontItalic(true);
    italic.setFontUnderline(true);
    italic.setForeground(QColor(0, 0, 255));
    c.insertText(QStringLiteral("注意休息"), italic);
    // An explicit empty format takes the new block out of the list; the check on block 4 relies on
    // this.
    c.insertBlock(QTextBlockFormat());
    c.insertText(QStringLiteral("完"), plain);

    const QByteArray rtf = DocumentToRtf(doc);
    QTextDocument back;
    RtfToDocument(rtf, back);
    ASSERT_EQ(back.blockCount(), 5);
    auto block = [&back](int n) { return back.findBlockByNumber(n); };
    // Looks at the first run only, which is enough because each paragraph here was inserted as one
    // run. The block must not be empty.
    auto charAt = [](const QTextBlock& b) { return b.begin().fragment().charFormat(); };
    EXPECT_TRUE(block(0).blockFormat().alignment() & Qt::AlignHCenter);
    EXPECT_EQ(charAt(block(0)).fontWeight(), QFont::Bold);
    EXPECT_EQ(charAt(block(0)).fontPointSize(), 16);
    EXPECT_TRUE(block(1).blockFormat().alignment() & Qt::AlignRight);
    EXPECT_TRUE(charAt(block(1)).fontStrikeOut());
    EXPECT_EQ(charAt(block(1)).fontFamilies().toStringList().value(0).toStdString(), "黑体");
    ASSERT_NE(block(2).textList(), nullptr);
    EXPECT_EQ(block(2).textList(), block(3).textList()) << "one list of two items";
    EXPECT_EQ(block(2).textList()->format().style(), QTextListFormat::ListDisc);
    EXPECT_TRUE(charAt(block(3)).fontItalic());
    EXPECT_TRUE(charAt(block(3)).fontUnderline());
    EXPECT_EQ(charAt(block(3)).foreground().color(), QColor(0, 0, 255));
    EXPECT_EQ(block(4).textList(), nullptr) << "the list ends where its items end";
    EXPECT_FALSE(block(4).blockFormat().alignment() & (Qt::AlignHCenter | Qt::AlignRight));
    // Writing the document that was read back must give the same bytes, which also covers formats
    // not checked one by one above.
    EXPECT_EQ(DocumentToRtf(back).toStdString(), rtf.toStdString());
}

// A stored text is given back byte for byte while its editor leaves it alone, whatever
// the editor could not show of it; an edit, or another text loaded, ends that.
TEST_F(RtfCodecTest, AStoredTextIsKeptWholeUntilItIsEdited)
{
    const QByteArray table = readFile(SourceFolder() + QStringLiteral("/tests/widgets/fixtures/rtf/lo_table/input.rtf"));
    ASSERT_FALSE(table.isEmpty());
    QTextDocument doc;
    LoadStoredRtf(doc, table);
    EXPECT_TRUE(KeepsStoredRtf(doc));
    EXPECT_EQ(StoredRtf(doc).toStdString(), table.toStdString());

    // The temporary cursor stands at the start of the document, so this is an insertion in front
    // of the table. From then on the stored bytes no longer match what is shown, and the text has
    // to come from the document.
    QTextCursor(&doc).insertText(QStringLiteral("补："));
    EXPECT_FALSE(KeepsStoredRtf(doc));
    EXPECT_EQ(StoredRtf(doc).toStdString(), DocumentToRtf(doc).toStdString());

    // Emptied without a word of the editor's own (a page cleared for the next visit).
    LoadStoredRtf(doc, table);
    doc.clear();
    // With Qt's modified flag switched off again, the flag alone cannot tell that the content is
    // gone; the stored table must still not be given back for an emptied page.
    doc.setModified(false);
    EXPECT_FALSE(KeepsStoredRtf(doc));

    // A plain-text body of an older row stays plain text.
    LoadStoredRtf(doc, QStringLiteral("请复诊").toUtf8());
    EXPECT_EQ(StoredRtf(doc).toStdString(), "请复诊");
    LoadStoredRtf(doc, QByteArray());
    EXPECT_TRUE(StoredRtf(doc).isEmpty()) << "nothing stored stays nothing";
}

TEST_F(RtfCodecTest, PlainTextBodiesAreNotRtf)
{
    EXPECT_FALSE(LooksLikeRtf("请复诊"));
    // Blanks in front of the opening brace do not stop a text from counting as RTF.
    EXPECT_TRUE(LooksLikeRtf("  {\\rtf1 x}"));
    EXPECT_EQ(RtfToPlainText(QStringLiteral("请复诊").toUtf8()).toStdString(), "请复诊");
    QTextDocument doc;
    // In a plain-text body a newline separates paragraphs, so two lines become two blocks.
    RtfToDocument(QStringLiteral("第一行\n第二行").toUtf8(), doc);
    EXPECT_EQ(doc.blockCount(), 2);
    // An unfinished RTF text gives what could be read, never a crash.
    EXPECT_EQ(RtfToPlainText("{\\rtf1 abc{\\b def").toStdString(), "abcdef");
}

}  // namespace
