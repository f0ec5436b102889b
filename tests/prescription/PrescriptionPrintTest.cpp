// The printed prescription. Golden pages: every folder of print_fixtures/ holds the
// pharmacy copy it prints (rows.sql, over base.sql), how it is printed (case.txt) and the
// pages it must give (expected.txt, the page model as text). A difference fails the case
// and leaves the pages drawn in <temp>/mzys-prescription-print/<case>.txt.
//
// case.txt, one "key: value" a line:
//   number: N          the prescription number printed
//   source: 0|1        outpatient or inpatient
//   mode: 0|1|2        print, preview (reprint), print without title suffix
//   zjkfdddygs: V      WsParams.YF_ZJKFDDDYGS (the layout setting), "0" when not given
//   layout: FILE       the layout file the print must choose
#include "common/EncounterState.h"
#include "common/WsParams.h"
#include "login/Session.h"
#include "prescription/PrescriptionPrint.h"
#include "print/PageModel.h"
#include "print/PrintRoutines.h"
#include "print/TFrm_Tpl_Preview.h"
#include "print/TPrintPreview.h"
#include "support/BuildFolders.h"
#include "support/DataModuleSuite.h"
#include "support/QtPrinters.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Points into the source tree, so an edited fixture counts at the next run without being copied.
QString printFixturesDir()
{
    return SourceFolder() + QStringLiteral("/tests/prescription/print_fixtures");
}

// Called while the test cases are being generated, before any SetUp has run, so it may use neither
// the database nor the program folder. A new folder becomes a new case without a change here.
std::vector<std::string> printFixtureNames()
{
    std::vector<std::string> names;
    for (const QString& d : QDir(printFixturesDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        names.push_back(d.toStdString());
    return names;
}

// A file that cannot be opened reads as empty. A missing rows.sql therefore adds no rows, a
// missing case.txt fails on the number check, and a missing expected.txt shows up as a difference
// in the pages.
QString readUtf8(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Runs a script of statements, each ending with ";" at the end of a line.
void runScript(DbSession& db, const QString& script)
{
    QString statement;
    for (const QString& line : script.split(u'\n')) {
        const QString t = line.trimmed();
        // Blank lines and "--" lines are skipped only between statements. Inside a statement they
        // are kept and sent along with it.
        if (statement.isEmpty() && (t.isEmpty() || t.startsWith(QLatin1String("--"))))
            continue;
        statement += line + u'\n';
        // Only a semicolon at the end of the trimmed line closes a statement. One in the middle of
        // a line, as in a quoted text, does not split it, but two statements on one line would be
        // sent as one.
        if (t.endsWith(u';')) {
            db.exec(statement.trimmed().chopped(1));
            statement.clear();
        }
    }
    // The last statement of a script may leave out its semicolon.
    if (!statement.trimmed().isEmpty())
        db.exec(statement.trimmed());
}

// The text of a PDF, or empty when it cannot be read.
QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Also covers a pdftotext that is not installed or hangs for a minute. The empty text then
    // fails the checks that look for words, so the tool is needed to run these tests.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Page text and expected text must both pass through here before they are compared. Line breaks go
// too, so "×2盒" is found even when the tool puts a blank or a new line inside it.
QString withoutBlanks(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

// The rows of a print written on the working connection (rolled back at the end), the
// layouts copied beside the program as the build puts them there.
class PrescriptionPrintSuite : public DataModuleSuite {
protected:
    void SetUp() override
    {
        DataModuleSuite::SetUp();
        discardRowsAtTheEnd();
        const QDir layouts(SourceFolder() + QStringLiteral("/resources/layouts"));
        // QFile::copy refuses to overwrite, so the program folder must not hold a layout of the
        // same name when a test starts.
        for (const QString& f : layouts.entryList({QStringLiteral("*.fr3")}, QDir::Files))
            ASSERT_TRUE(QFile::copy(layouts.filePath(f), programFile(f))) << f.toStdString();
        // WsParams is shared by the whole program and the tests below change it, so every test
        // starts from the reset values.
        ResetWsParams();
        runScript(db, readUtf8(printFixturesDir() + QStringLiteral("/base.sql")));
    }
    void TearDown() override
    {
        // The PDF output is a global setting that PrescriptionPrintTest turns on. Clearing it here
        // keeps a later test from printing into this one's file.
        SetTemplatePdfOutput({});
        DataModuleSuite::TearDown();
    }
};

class PrescriptionPrintFixtureTest : public PrescriptionPrintSuite, public ::testing::WithParamInterface<std::string> {};

TEST_P(PrescriptionPrintFixtureTest, DrawsTheExpectedPages)
{
    const QString name = QString::fromStdString(GetParam());
    const QString dir = printFixturesDir() + u'/' + name;
    runScript(db, readUtf8(dir + QStringLiteral("/rows.sql")));
    // These defaults stand for keys that case.txt leaves out: outpatient and a plain print. The
    // layout has no such default, so a case without that key expects an empty file name.
    QString number, source = QStringLiteral("0"), mode = QStringLiteral("0"), layout;
    WsParams.YF_ZJKFDDDYGS = QStringLiteral("0");
    for (const QString& line : readUtf8(dir + QStringLiteral("/case.txt")).split(u'\n')) {
        // Splits at the first colon, so a value may contain further ones. Lines without a colon
        // and unknown keys are passed over in silence, which means a misspelt key leaves its
        // default in force.
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            continue;
        const QString key = line.left(colon).trimmed();
        const QString value = line.mid(colon + 1).trimmed();
        if (key == QLatin1String("number"))
            number = value;
        else if (key == QLatin1String("source"))
            source = value;
        else if (key == QLatin1String("mode"))
            mode = value;
        else if (key == QLatin1String("zjkfdddygs"))
            WsParams.YF_ZJKFDDDYGS = value;
        else if (key == QLatin1String("layout"))
            layout = value;
    }
    ASSERT_FALSE(number.isEmpty()) << "case.txt names no prescription";

    // Preparing chooses the views and the layout, drawing fills a page model in memory. The case
    // compares that model as text, so it sends nothing to a printer.
    PrescriptionPrint p = PreparePrescriptionPrint(db, number, source, mode);
    EXPECT_EQ(p.layoutFile, layout);
    // Drawing needs the layout, so the case stops here without it, while a wrong layout name above
    // is reported and the pages are still compared.
    ASSERT_TRUE(p.layoutFound);
    PageDocument doc;
    DrawPrescriptionPrint(p, doc);

    const QString actual = doc.dump();
    const QString expected = readUtf8(dir + QStringLiteral("/expected.txt"));
    if (actual != expected) {
        const QString outDir = QDir::temp().filePath(QStringLiteral("mzys-prescription-print"));
        QDir().mkpath(outDir);
        QFile out(outDir + u'/' + name + QStringLiteral(".txt"));
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(actual.toUtf8());
        const QStringList a = actual.split(u'\n');
        const QStringList e = expected.split(u'\n');
        qsizetype i = 0;
        while (i < a.size() && i < e.size() && a[i] == e[i])
            ++i;
        ADD_FAILURE() << name.toStdString() << ": first difference at line " << i + 1 << "\n  expected: "
                      << e.value(i).toStdString() << "\n  actual:   " << a.value(i).toStdString()
                      << "\n  (all pages drawn: " << out.fileName().toStdString() << ")";
    }
}

// The folder name becomes the test name, so it must be unique and hold only letters, digits and
// underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Layouts, PrescriptionPrintFixtureTest, ::testing::ValuesIn(printFixtureNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// The western fixture's rows, printed for real.
class PrescriptionPrintTest : public PrescriptionPrintSuite {
protected:
    void SetUp() override
    {
        PrescriptionPrintSuite::SetUp();
        runScript(db, readUtf8(printFixturesDir() + QStringLiteral("/western_ordinary/rows.sql")));
        pdf = programFile(QStringLiteral("prescription.pdf"));
        // From here on a print lands in this file instead of on a printer, so the tests take the
        // file's existence as the sign that something was printed.
        SetTemplatePdfOutput(pdf);
    }
    QString pdf;
};

TEST_F(PrescriptionPrintTest, APrintGoesToPaperWithTheHospitalPatientDiagnosisLinesTotalAndDoctor)
{
    PrintPrescription(db, QStringLiteral("6101"), QStringLiteral("0"), QStringLiteral("0"));
    ASSERT_TRUE(QFile::exists(pdf));
    // pdftotext lays words out by their place: blanks do not count.
    const QString text = withoutBlanks(pdfText(pdf));
    for (const char* expected : {"清河市第一人民医院处方笺", "普通", "第一联", "6101", "吴秀英", "女", "44岁", "内科",
                                 "0000610001", "急性支气管炎；原发性高血压", "阿莫西林胶囊 0.25g*24粒  ×2盒", "25.00",
                                 "用法：每次0.5g  口服  每日三次  5天", "氨溴索口服溶液 100ml  ×1瓶", "49.00", "张明",
                                 "2024年03月05日", "自费"})
        EXPECT_TRUE(text.contains(withoutBlanks(QString::fromUtf8(expected)))) << expected << "\n" << text.toStdString();
    // The reprint mark belongs to mode 1; this print uses mode 0, which also opens no preview.
    EXPECT_FALSE(text.contains(QStringLiteral("补打")));
    EXPECT_EQ(dialogs.shown().size(), 0);
}

TEST_F(PrescriptionPrintTest, TheReprintShowsThePreviewMarkedAsAReprintAndPrintsFromThere)
{
    // The handler plays the user while the preview is open. It returns a value, so it cannot use
    // ASSERT and has to leave by hand when the cast fails.
    dialogs.expect(QStringLiteral("TFrm_Tpl_Preview"), [](QWidget* w) {
        auto* preview = qobject_cast<TFrm_Tpl_Preview*>(w);
        EXPECT_NE(preview, nullptr);
        if (!preview)
            return 0;
        EXPECT_TRUE(preview->Document().dump().contains(QStringLiteral("清河市第一人民医院处方笺(补打)")));
        preview->actPrintAllExecute(2);
        return 0;
    });
    PrintPrescription(db, QStringLiteral("6101"), QStringLiteral("0"), QStringLiteral("1"));
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("清河市第一人民医院处方笺(补打)")));
}

TEST_F(PrescriptionPrintTest, WithoutItsLayoutNothingPrintsAndNothingIsSaid)
{
    // Prescription 6101 prints with this layout. If the removal failed, the calls below would
    // print and the test would prove nothing, hence the ASSERT.
    ASSERT_TRUE(QFile::remove(programFile(QStringLiteral("非第一类精神药品西成药处方.fr3"))));
    PrintPrescription(db, QStringLiteral("6101"), QStringLiteral("0"), QStringLiteral("0"));
    // The preview mode has to stay silent as well: no dialog is announced to the script for it.
    PrintPrescription(db, QStringLiteral("6101"), QStringLiteral("0"), QStringLiteral("1"));
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(PrescriptionPrintTest, ANumberWithoutPharmacyCopyTakesTheWesternViewsAndLayout)
{
    // No row has number 9999, so drug class and category come back empty. The western views and
    // layout are what remains when neither gives a choice.
    const PrescriptionPrint p = PreparePrescriptionPrint(db, QStringLiteral("9999"), QStringLiteral("0"),
                                                          QStringLiteral("0"));
    EXPECT_EQ(p.drugClass, "");
    EXPECT_EQ(p.category, "");
    EXPECT_EQ(p.headerView, "VW_YF_MZXYDY_BZ");
    EXPECT_EQ(p.linesView, "VW_YF_MZXYMX_BZ");
    EXPECT_EQ(p.layoutFile, "非第一类精神药品西成药处方.fr3");
}

TEST_F(PrescriptionPrintTest, AFailureIsReportedNotRaised)
{
    // Takes away the view the header is read from, so the print fails in the database. PostgreSQL
    // renames within the transaction, so the rollback at the end brings the view back.
    db.exec("ALTER VIEW VW_YF_MZXYDY_BZ RENAME TO VW_YF_MZXYDY_BZ_GONE");
    PrintPrescription(db, QStringLiteral("6101"), QStringLiteral("0"), QStringLiteral("0"));
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("打印错误，请联系管理员!"));
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(PrescriptionPrintTest, ThePageButtonsPrintOnTheUsersPrinterAndPutTheOneBeforeBack)
{
    SetWinDefaultPrinter(QStringLiteral("前台打印机"));
    WsParams.YS_CFPrinter = QStringLiteral("处方打印机");
    QString during;
    // The default printer is read while the preview is open, the one moment at which the switch to
    // the prescription printer can be seen from outside.
    dialogs.expect(QStringLiteral("TFrm_Tpl_Preview"), [&during](QWidget*) {
        during = WinDefaultPrinter();
        return 0;
    });
    PrintPrescriptionOnPrinter(db, QStringLiteral(" 6101 "), QStringLiteral("1"));
    EXPECT_EQ(during, "处方打印机");
    EXPECT_EQ(WinDefaultPrinter(), "前台打印机");
    // A blank number prints nothing.
    PrintPrescriptionOnPrinter(db, QStringLiteral("  "), QStringLiteral("1"));
    SetWinDefaultPrinter(QStringLiteral("x"));
}

TEST_F(PrescriptionPrintTest, UnpaidPrescriptionsPrintWithTheRecordOnlyWhenBothSettingsSaySo)
{
    // PrintUnpaidPrescriptions is given a visit, not a prescription number, so 6101 is tied to
    // visit 610101 first.
    db.exec("update YF_MZCF00 set GHID00=610101 where CFLSH0='6101'");
    struct Case {
        bool withRecord;
        const char* kind;
        bool open;
        bool result;
        bool printed;
    } cases[] = {
        {false, "7", true, true, false},
        {true, "1", true, false, false},
        {true, "7", false, false, false},
        {true, "7", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.withRecord << " " << c.kind << " " << c.open);
        // A PDF from the round before would pass for a print of this one.
        QFile::remove(pdf);
        WsParams.YS_BLDYSFDYCFD = c.withRecord;
        // The setting's values are characters, so the first character of the text, such as '7',
        // converts directly.
        WsParams.YS_MZCFSFTD = static_cast<PrescriptionPrinting>(c.kind[0]);
        db.exec({"update YF_MZCF00 set CFZT00=? where CFLSH0='6101'", {c.open ? "0" : "3"}});
        EXPECT_EQ(PrintUnpaidPrescriptions(db, 610101), c.result);
        EXPECT_EQ(QFile::exists(pdf), c.printed);
    }
    // A supplemented prescription and one derived from a treatment item stay out.
    db.exec("update YF_MZCF00 set CFZT00='0', BZ0000='诊疗项目带出处方' where CFLSH0='6101'");
    // The settings are still those of the last case, which printed, and the state is open again.
    // The false result can therefore come only from the note written to BZ0000.
    EXPECT_FALSE(PrintUnpaidPrescriptions(db, 610101));
}

TEST_F(PrescriptionPrintTest, TheButtonsAndTheSummaryItemPrintOnlyWhatTheyMay)
{
    // The print buttons: only the page in front, only a prescription with lines.
    EXPECT_FALSE(PrescriptionPrintButtonClick(db, PageTag::Herbal, PageTag::Western, QStringLiteral("6101")));
    EXPECT_FALSE(PrescriptionPrintButtonClick(db, PageTag::Western, PageTag::Western, QStringLiteral("  ")));
    EXPECT_FALSE(PrescriptionPrintButtonClick(db, PageTag::Record, PageTag::Record, QStringLiteral("6101")));
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(PrescriptionPrintButtonClick(db, PageTag::Narcotic, PageTag::Narcotic, QStringLiteral("6101")));
    EXPECT_TRUE(QFile::exists(pdf)) << "the narcotic button prints at once";
    // Removed so that the summary cases below see only their own output.
    QFile::remove(pdf);

    // The summary's 打印处方: a prescription row, a number, the desk printing with the record.
    struct Case {
        const char* kind;
        const char* cfbz;
        const char* number;
        bool printed;
    } cases[] = {
        {"7", "1", "6101", true},
        {"7", "2", "6101", false},
        {"7", "1", " ", false},
        {"1", "1", "6101", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.cfbz << " '" << c.number << "'");
        WsParams.YS_MZCFSFTD = static_cast<PrescriptionPrinting>(c.kind[0]);
        EXPECT_EQ(PrintSummaryPrescription(db, QString::fromLatin1(c.cfbz), QString::fromLatin1(c.number)), c.printed);
        // Here, unlike with the unpaid prescriptions, the returned value and the presence of the
        // PDF have to agree.
        EXPECT_EQ(QFile::exists(pdf), c.printed);
        QFile::remove(pdf);
    }
    EXPECT_EQ(dialogs.shown().size(), 0);
}

}  // namespace
