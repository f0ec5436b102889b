// The shared print routines: the printer a print goes to, report layouts of our own read
// and drawn, the outpatient record printed from its rich text, the execution sheet
// printed again.
#include "common/WsParams.h"
#include "print/PrintRoutines.h"
#include "print/PrintTestSupport.h"
#include "print/ReportLayoutFile.h"
#include "print/TFrm_Tpl_Preview.h"
#include "print/TPrintPreview.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace printtest;

namespace {

// Each test starts logged in, with print output sent to one PDF path. The tests read results back
// from that file, and a file missing at that path counts as nothing printed.
class PrintRoutinesTest : public DataModuleSuite {
protected:
    void SetUp() override
    {
        DataModuleSuite::SetUp();
        discardRowsAtTheEnd();
        loginAs();
        ResetWsParams();
        pdf = programFile(QStringLiteral("out.pdf"));
        SetTemplatePdfOutput(pdf);
    }
    void TearDown() override
    {
        // The PDF target is set through a free function and so outlives the fixture object.
        // Without this reset a later test in the same process would still print into this test's
        // file.
        SetTemplatePdfOutput({});
        DataModuleSuite::TearDown();
    }
    // Truncating lets a second call under the same name replace the first layout, as the preview
    // test does. The assertion ends just this helper, so a test goes on even if the file could not
    // be opened. The file is closed, and its text flushed, when the helper returns.
    void writeProgramFile(const QString& name, const QByteArray& text)
    {
        QFile f(programFile(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    // The form feed between pages keeps a search from matching text that ends one page and begins
    // the next.
    QString printedText() { return pdfPages(pdf).join(u'\f'); }
    // A record of Paragraphs paragraphs: a bold red title, then numbered body lines.
    static void fillRecord(QTextDocument& doc, int paragraphs)
    {
        // A new document already holds one empty block, which takes the title. The loop then adds
        // a block before each body line, so 3 paragraphs give 4 blocks.
        QTextCursor c(&doc);
        QTextCharFormat title;
        title.setFontFamilies({QStringLiteral("黑体")});
        title.setFontPointSize(14);
        title.setFontWeight(QFont::Bold);
        title.setForeground(QColor(0xC0, 0, 0));
        c.insertText(QStringLiteral("主诉"), title);
        QTextCharFormat body;
        body.setFontFamilies({QStringLiteral("宋体")});
        body.setFontPointSize(10.5);
        // The copy is made after family and size are set, so the two formats differ in slant
        // alone. Each body line then holds two runs, which the page model keeps as separate texts.
        QTextCharFormat italic = body;
        italic.setFontItalic(true);
        for (int i = 1; i <= paragraphs; ++i) {
            c.insertBlock();
            c.insertText(QStringLiteral("第%1段 咳嗽三天，").arg(i), body);
            c.insertText(QStringLiteral("伴低热"), italic);
        }
    }

    QString pdf;
};

TEST_F(PrintRoutinesTest, TheDefaultPrinterChangesOnlyForAName)
{
    // The blanks around the name are dropped before it is stored, which is also why a name of
    // blanks counts as empty further down.
    SetWinDefaultPrinter(QStringLiteral("  门诊处方打印机 "));
    EXPECT_EQ(WinDefaultPrinter(), "门诊处方打印机");
    SetWinDefaultPrinter(QStringLiteral("   "));
    EXPECT_EQ(WinDefaultPrinter(), "门诊处方打印机") << "an empty name changes nothing";
    // The cut falls before "cn01" and the blank left at the end goes too, so the stored name ends
    // in "on".
    SetWinDefaultPrinter(QStringLiteral("HP LaserJet on cn01"));
    EXPECT_EQ(WinDefaultPrinter(), "HP LaserJet on") << "the port after \"cn\" is dropped";
    {
        // The inner block gives the switch a short life: its destructor puts the earlier printer
        // back, which the check after the block sees.
        DefaultPrinterSwitch forPrint(QStringLiteral("处方打印机"));
        EXPECT_EQ(WinDefaultPrinter(), "处方打印机");
    }
    EXPECT_EQ(WinDefaultPrinter(), "HP LaserJet on") << "the printer before comes back";
    {
        // Braces are needed here: with round brackets the line would declare a function named none
        // and no switch would be made.
        DefaultPrinterSwitch none{QString()};
        EXPECT_EQ(WinDefaultPrinter(), "HP LaserJet on");
    }
}

TEST_F(PrintRoutinesTest, ALayoutFileBecomesTheReportsTextsLinesAndGrid)
{
    TPrintTemplate report;
    QString why;
    // The second text gives no font or size and comes out as 宋体 10. The grid is 116 high with rows
    // of 58 and no header, which leaves room for 2 rows.
    ASSERT_TRUE(ReadReportLayout(R"(<report width="148" height="210">
  <text name="MemoXM" left="200" top="320" width="560" height="60" size="11" bold="1"/>
  <text left="80" top="320" width="120" height="60">姓名：</text>
  <line left="60" top="300" length="1360" thickness="2"/>
  <grid left="150" top="710" width="1220" height="116" rowHeight="58" header="0" lines="0">
    <column field="CFMX00" width="1000"/>
    <column field="JE0000" width="220" align="right"/>
  </grid>
</report>)",
                                 report, nullptr, &why))
        << why.toStdString();
    // The ASCII brackets come out as 【 and 】 on the page. The next call names a box the layout
    // does not have and is passed over without an error.
    SetReportMemo(report, QStringLiteral("MemoXM"), QStringLiteral("吴秀英[女]"));
    SetReportMemo(report, QStringLiteral("MemoNone"), QStringLiteral("没有这个框"));
    // The second row has no value for JE0000, and the expected page has no text at all in that
    // place rather than an empty one.
    auto rows = std::make_shared<TemplateDataset>();
    rows->setRows({"CFMX00", "JE0000"}, {{{TemplateDataset::Text, "阿莫西林胶囊"}, {TemplateDataset::Text, "25.00"}},
                                         {{TemplateDataset::Text, "用法：口服"}, {}},
                                         {{TemplateDataset::Text, "氨溴索"}, {TemplateDataset::Text, "24.00"}}});
    report.GridData = rows;
    PageDocument doc;
    // Cell boxes are inset: the first column starts at 150 + 5 = 155 and is 1000 - 10 = 990 wide,
    // the second starts at 150 + 1000 + 5 = 1155. Text begins at 710 + 8 = 718, and the next row
    // at 718 + 58 = 776.
    DrawReport(report, doc);
    // Two rows a page: the third starts a second page with the texts and lines again.
    EXPECT_EQ(doc.dump(), R"(paper 148x210 portrait
page 1
  line 60,300 1420,300 w2 #000000
  text 200,320 560x60 "宋体" 11 b #000000 left,middle,line "吴秀英【女】"
  text 80,320 120x60 "宋体" 10 - #000000 left,middle,line "姓名："
  text 155,718 990x58 "宋体" 10 - #000000 left,top,wrap "阿莫西林胶囊"
  text 1155,718 210x58 "宋体" 10 - #000000 right,top,wrap "25.00"
  text 155,776 990x58 "宋体" 10 - #000000 left,top,wrap "用法：口服"
page 2
  line 60,300 1420,300 w2 #000000
  text 200,320 560x60 "宋体" 11 b #000000 left,middle,line "吴秀英【女】"
  text 80,320 120x60 "宋体" 10 - #000000 left,middle,line "姓名："
  text 155,718 990x58 "宋体" 10 - #000000 left,top,wrap "氨溴索"
  text 1155,718 210x58 "宋体" 10 - #000000 right,top,wrap "24.00"
)");

    // Unclosed XML, a root element other than report and a file that does not exist each make the
    // reader return false; the first is also checked to give its reason.
    TPrintTemplate broken;
    EXPECT_FALSE(ReadReportLayout("<report><text>", broken, nullptr, &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(ReadReportLayout("<layout/>", broken, nullptr, &why));
    EXPECT_FALSE(LoadReportLayoutFile(programFile(QStringLiteral("none.xml")), broken, &why));
}

TEST_F(PrintRoutinesTest, TheRecordPrintsItsRichTextOnTheBuiltInLayout)
{
    QTextDocument record;
    fillRecord(record, 3);
    // Mode "P" prints straight away, while "V" in the next test opens the preview. In the PDF the
    // upright and italic runs of a line read as one text, so the search may span both.
    PrintOutpatientRecord(record, QStringLiteral("P"));
    const QString text = printedText();
    EXPECT_TRUE(text.contains(QStringLiteral("主诉"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("第3段 咳嗽三天，伴低热"))) << text.toStdString();

    // The page model keeps the fonts: the title bold, red and larger; the fever italic.
    TPrintTemplate layout;
    ASSERT_TRUE(LoadRecordLayout(layout));
    PageDocument doc;
    DrawRecordPages(layout, record, doc);
    const QString dump = doc.dump();
    EXPECT_TRUE(dump.contains(QStringLiteral("\"黑体\" 14 b #c00000 left,top,line \"主诉\""))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("\"宋体\" 10.5 i #000000 left,top,line \"伴低热\""))) << dump.toStdString();
    EXPECT_EQ(doc.pageCount(), 1);

    // Any other mode does nothing.
    QFile::remove(pdf);
    PrintOutpatientRecord(record, QStringLiteral("X"));
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(PrintRoutinesTest, TheRecordPreviewsOnTheProgramsLayoutPageAfterPage)
{
    // A layout file of this name in the program's folder takes the place of the built-in layout.
    // The record flows into the box named Rich1, 800 units or 80 mm high.
    writeProgramFile(QStringLiteral("MZYS_BLDY.fr3"), R"(<report width="148" height="105">
  <text left="60" top="40" width="1360" height="80" size="14" bold="1" align="center">门诊病历</text>
  <text name="Rich1" left="100" top="150" width="1280" height="800"/>
</report>)");
    QTextDocument record;
    fillRecord(record, 40);
    int pages = 0;
    QString title;
    QString firstPage;
    // The handler must be in place before the print call opens the preview. It copies title, page
    // count and texts into locals, because the checks run after the preview has ended.
    dialogs.expect(QStringLiteral("TFrm_Tpl_Preview"), [&](QWidget* w) {
        auto* preview = qobject_cast<TFrm_Tpl_Preview*>(w);
        title = preview->windowTitle();
        const PageDocument& doc = preview->Document();
        pages = doc.pageCount();
        // Texts are collected in drawing order, so the layout's own heading has to come before the
        // record's first line.
        for (const PageItem& i : doc.page(0))
            if (i.kind == PageItem::Text)
                firstPage += i.text + u'|';
        return 0;
    });
    PrintOutpatientRecord(record, QStringLiteral("V"));
    EXPECT_EQ(title, "门诊病历打印预览");
    EXPECT_GT(pages, 1) << "forty paragraphs do not fit one box of 80 mm";
    EXPECT_TRUE(firstPage.startsWith(QStringLiteral("门诊病历|主诉|"))) << firstPage.toStdString();

    // A layout without the record's box prints nothing.
    writeProgramFile(QStringLiteral("MZYS_BLDY.fr3"), R"(<report><text>门诊病历</text></report>)");
    // Nothing is removed beforehand, so the check also shows that the preview above wrote no PDF.
    PrintOutpatientRecord(record, QStringLiteral("P"));
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(PrintRoutinesTest, TheExecutionSheetPrintsAgainWithItsReprintMark)
{
    addHeader(db, {.id = 950, .sql = {}, .width = 148, .height = 100, .name = QStringLiteral("治疗单")});
    addLabel(db, 950, 1, QStringLiteral("ZLXMJC"), {}, 100, 100);
    addLabel(db, 950, 2, QStringLiteral("BRXM00"), {}, 100, 200);
    // The row inserted below sets no BDBZ00. The reprint mark on this label depends on the first
    // argument of ReprintExecSheet: "1" prints 补打, "0" leaves it out.
    addLabel(db, 950, 3, QStringLiteral("BDBZ00"), {}, 800, 100);
    db.exec("insert into YJ_YW0000 (YJDJH0, BRID00, BRXM00, ZLXMID, ZLXMJC, SL0000, KDRQ00) "
            "values ('0000950001', 1, '吴秀英', 1, '雾化吸入', 1, '20240305')");

    // A value that is not a template number means that no sheet is set up, and the call returns
    // without printing.
    WsParams.YS_YJZXDZDYID = QStringLiteral("N");
    ReprintExecSheet(QStringLiteral("1"), QStringLiteral("0000950001"));
    EXPECT_FALSE(QFile::exists(pdf)) << "no sheet template: nothing printed";

    WsParams.YS_YJZXDZDYID = QStringLiteral("950");
    ReprintExecSheet(QStringLiteral("1"), QStringLiteral("0000950001"));
    QString text = printedText();
    EXPECT_TRUE(text.contains(QStringLiteral("雾化吸入"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("吴秀英")));
    EXPECT_TRUE(text.contains(QStringLiteral("补打")));

    QFile::remove(pdf);
    ReprintExecSheet(QStringLiteral("0"), QStringLiteral("0000950001"));
    text = printedText();
    EXPECT_TRUE(text.contains(QStringLiteral("雾化吸入"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("补打")));

    // The number is a value, never part of the statement.
    QFile::remove(pdf);
    // Written into the statement, this text would make the condition true for every row and 雾化吸入
    // would print. Compared as a value it equals no YJDJH0.
    ReprintExecSheet(QStringLiteral("1"), QStringLiteral("0 or 1=1"));
    text = printedText();
    EXPECT_FALSE(text.contains(QStringLiteral("雾化吸入")));
}

}  // namespace
