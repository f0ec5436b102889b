// Golden pages: every folder of fixtures/ holds a template and its data (template.sql), how
// it is drawn (case.txt) and the pages it must give (expected.txt, the page model as
// text). A difference fails the case and leaves the pages drawn in
// <temp>/mzys-print-fixtures/<case>.txt for comparison.
//
// case.txt, one "key: value" a line:
//   template: N            the template number (system "8")
//   draw: render           one record, as the report menu's preview draws it
//   draw: every-row        every record of the template's main query, as the printing
//                          routines draw their rows
//   draw: sql <statement>  every row of the statement, put in as the main dataset before
//                          the template loads
//   answer: NAME=value     the parameter dialog's answer for NAME
//   print-values: a|b|…    the print-time values
#include "print/PrintTemplate.h"
#include "print/PrintTestSupport.h"
#include "print/TemplateRenderer.h"
#include "support/BuildFolders.h"
#include "support/ScriptedMessageBoxes.h"

#include <QDir>
#include <QFile>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace printtest;

namespace {

QString fixturesDir()
{
    return SourceFolder() + QStringLiteral("/tests/print/fixtures");
}

std::vector<std::string> fixtureNames()
{
    std::vector<std::string> names;
    const QStringList dirs = QDir(fixturesDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& d : dirs)
        names.push_back(d.toStdString());
    return names;
}

QString readText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(f.readAll());
}

class PrintFixtureTest : public DataModuleSuite, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override
    {
        DataModuleSuite::SetUp();
        discardRowsAtTheEnd();
    }
};

TEST_P(PrintFixtureTest, DrawsTheExpectedPages)
{
    const QString name = QString::fromStdString(GetParam());
    const QString dir = fixturesDir() + u'/' + name;
    loginAs();
    execScript(db, readText(dir + QStringLiteral("/template.sql")));

    int id = 0;
    QString draw = QStringLiteral("render");
    std::vector<std::pair<QString, QString>> answers;
    QStringList printValues;
    for (const QString& line : readText(dir + QStringLiteral("/case.txt")).split(u'\n')) {
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            continue;
        const QString key = line.left(colon).trimmed();
        const QString value = line.mid(colon + 1).trimmed();
        if (key == QLatin1String("template"))
            id = value.toInt();
        else if (key == QLatin1String("draw"))
            draw = value;
        else if (key == QLatin1String("answer"))
            answers.emplace_back(value.section(u'=', 0, 0), value.section(u'=', 1));
        else if (key == QLatin1String("print-values"))
            printValues = value.split(u'|');
    }
    ASSERT_GT(id, 0) << "case.txt names no template";

    TPrintTemplate tpl;
    tpl.ParamDialog = [&answers](ParamDialogRequest& r) {
        for (TSqlParamList& p : *r.Params)
            for (const auto& [n, v] : answers)
                if (p.Param.Name == n)
                    p.Param.SqlValue = p.Param.DisplayText = v;
        return true;
    };
    if (draw.startsWith(QLatin1String("sql ")))
        tpl.MainData->open(db, draw.mid(4));
    ASSERT_TRUE(tpl.LoadTemplate({}, 0, QStringLiteral("8"), id)) << tpl.LastError.toStdString();
    tpl.PrintValues = printValues;

    PageDocument doc;
    TemplateRenderer renderer(tpl, doc);
    doc.setPaper(tpl.PaperWidth, tpl.PaperHeight, tpl.Orientation);
    doc.begin();
    int col = 0;
    int row = 0;
    if (draw == QLatin1String("render")) {
        renderer.DrawRecord(col, row, false);
    } else {
        TemplateDataset& main = *tpl.MainData;
        main.first();
        while (!main.eof()) {
            const int before = main.recNo();
            renderer.DrawRecord(col, row, false);
            EXPECT_EQ(main.recNo(), before) << "the drawing left the record it drew";
            main.next();
        }
    }
    doc.end();
    EXPECT_TRUE(db.inTransaction()) << "the fixture's own rows are still uncommitted: nothing ended the work";

    const QString actual = doc.dump();
    const QString expected = readText(dir + QStringLiteral("/expected.txt"));
    if (actual != expected) {
        const QString outDir = QDir::temp().filePath(QStringLiteral("mzys-print-fixtures"));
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

INSTANTIATE_TEST_SUITE_P(Fixtures, PrintFixtureTest, ::testing::ValuesIn(fixtureNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
