// The demo hospital's templates (db/demo) load and draw over rows like the demo's.
#include "print/PrintTemplate.h"
#include "print/PrintTestSupport.h"
#include "print/TemplateRenderer.h"
#include "support/BuildFolders.h"
#include "support/ScriptedMessageBoxes.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace printtest;

namespace {

// Runs the demo's own SQL script against a few staff, drugs and patients, then draws a template
// without a window and looks for texts on its pages.
class DemoTemplatesTest : public DataModuleSuite {
protected:
    void SetUp() override
    {
        DataModuleSuite::SetUp();
        discardRowsAtTheEnd();
        loginAs();
        QFile f(SourceFolder() + QStringLiteral("/db/demo/70_print_templates.sql"));
        // A fatal failure in SetUp keeps the test body from running, so no template is drawn from
        // a script that was not read.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        execScript(db, QString::fromUtf8(f.readAll()));
        db.exec("insert into BM_BMBM00 (BMBH00, BMMC00) values (101, '内科'), (102, '外科')");
        // 王强 belongs to 102 and is the one the staff list for 101 must leave out.
        db.exec("insert into BM_YGBM00 (YGBH00, ZWXM00, XKH000, BMBH00) values (1001, '张明', '1001', 101), "
                "(1002, '李芳', '1002', 101), (1003, '王强', '1003', 102)");
        // Drug 4, for example, becomes XY0004 at 4 × 1.25 = 5.00. Thirty drugs are enough to run
        // over one page of the price list.
        db.exec("insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, YPGG00, LBBH00, KCDW00, LSJ000) "
                "select g, 'XY' || lpad(g::text, 4, '0'), '药品' || g, '10mg*' || g || '片', '0', '盒', g * 1.25 "
                "from generate_series(1, 30) g");
        db.exec("insert into BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ) "
                "select 300000 + g, lpad(g::text, 10, '0'), '病人' || g, '男', '19750312' from generate_series(1, 9) g");
    }

    // The pages of template Id with the parameter answered, every record drawn.
    PageDocument draw(int id, const QString& param, const QString& value, const QString& rows = {})
    {
        TPrintTemplate tpl;
        // Answers the parameter dialog in code. A parameter of another name keeps its value, and
        // true stands for a confirmed dialog.
        tpl.ParamDialog = [&](ParamDialogRequest& r) {
            for (TSqlParamList& p : *r.Params)
                if (p.Param.Name == param)
                    p.Param.SqlValue = p.Param.DisplayText = value;
            return true;
        };
        // Rows given by the caller are opened before the template is loaded.
        if (!rows.isEmpty())
            tpl.MainData->open(db, rows);
        PageDocument doc;
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(tpl.LoadTemplate({}, 0, "8", id)) << id;
        TemplateRenderer r(tpl, doc);
        // The paper size comes from the loaded template, so it is set after loading and before the
        // document begins.
        doc.setPaper(tpl.PaperWidth, tpl.PaperHeight, tpl.Orientation);
        doc.begin();
        int col = 0, row = 0;
        // With no open rows, or none in them, the template is still drawn once.
        if (tpl.MainData->isOpen() && tpl.MainData->recordCount() > 0)
            for (tpl.MainData->first(); !tpl.MainData->eof(); tpl.MainData->next())
                r.DrawRecord(col, row, false);
        else
            r.DrawRecord(col, row, false);
        doc.end();
        return doc;
    }
    // Pages count from 0. Items that are not text are passed over.
    static QStringList texts(const PageDocument& doc, int page)
    {
        QStringList out;
        for (const PageItem& i : doc.page(page))
            if (i.kind == PageItem::Text)
                out << i.text;
        return out;
    }
};

TEST_F(DemoTemplatesTest, TheDrugPriceListTakesTwoPages)
{
    const PageDocument coded = draw(801, QStringLiteral("药品类别"), "0");
    ASSERT_EQ(coded.pageCount(), 2);
    const QStringList first = texts(coded, 0);
    EXPECT_TRUE(first.contains("药品价目表"));
    EXPECT_TRUE(first.contains("药品1"));
    EXPECT_TRUE(first.contains("药品26"));
    EXPECT_TRUE(first.contains("共2页"));
    const QStringList second = texts(coded, 1);
    EXPECT_TRUE(second.contains("药品30"));
    EXPECT_TRUE(second.contains("总计"));
    // contains compares whole texts, so 药品30 does not satisfy this check.
    EXPECT_TRUE(second.contains("30")) << "the total counts every drug";
}

TEST_F(DemoTemplatesTest, TheStaffListNamesTheChosenDepartment)
{
    const PageDocument doc = draw(802, QStringLiteral("科室"), "101");
    ASSERT_EQ(doc.pageCount(), 1);
    const QStringList t = texts(doc, 0);
    // The parameter was answered with 101 alone, so the name was looked up.
    EXPECT_TRUE(t.contains("内科"));
    EXPECT_TRUE(t.contains("张明"));
    EXPECT_TRUE(t.contains("李芳"));
    EXPECT_FALSE(t.contains("王强"));
}

TEST_F(DemoTemplatesTest, PatientCardsFillEightToAPage)
{
    const PageDocument doc =
        draw(803, {}, {}, "select BRBLH0, BRXM00, BRXB00, BRCSRQ, BRDH00, BRJTDZ from BM_BRXXB0 order by BRID00");
    // Nine patients at eight to a page leave one for the second page.
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_TRUE(texts(doc, 0).contains("病人8"));
    EXPECT_TRUE(texts(doc, 1).contains("病人9"));
}

}  // namespace
