/*
 * Checks how a stored template becomes a loaded TPrintTemplate and how its items get their texts.
 * Each test writes template rows into the database, calls load() and then inspects the object, its
 * datasets or the message boxes shown. A load reads the items, settles the parameters through a
 * scripted dialog, and runs the main and grid queries. Texts then come from dataset fields, from
 * names such as XT_ and CS_, or from small expressions. Several tests hold the engine to reading
 * alone: a template's query must neither change data nor end work that is open on the connection.
 */
#include "print/PrintTemplate.h"

#include "db/SqlRoutines.h"
#include "print/PrintTestSupport.h"
#include "support/ScriptedMessageBoxes.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <tuple>

using namespace printtest;

namespace {

// The scripted dialog stands in for the user. A test sets answer, answers and altSql before
// load(), and reads dialogs and asked afterwards to see whether and what the engine asked.
class PrintTemplateTest : public DataModuleSuite {
protected:
    void SetUp() override
    {
        DataModuleSuite::SetUp();
        discardRowsAtTheEnd();
        loginAs();
        tpl.ParamDialog = [this](ParamDialogRequest& r) {
            ++dialogs;
            // The copy is taken before the answers are filled in, so asked shows the parameters as
            // the engine handed them over.
            asked = *r.Params;
            r.AltSql = altSql;
            // Returning false is the cancel button: the load ends there, and the parameters stay
            // as they were.
            if (!answer)
                return false;
            for (TSqlParamList& p : *r.Params)
                for (const auto& [name, value] : answers)
                    if (p.Param.Name == name) {
                        // The two texts differ on purpose. Queries must receive the plain value,
                        // while a CS_ name on the page must show the one in 「」, so a mix-up of the
                        // two shows at once.
                        p.Param.SqlValue = value;
                        p.Param.DisplayText = QStringLiteral("「") + value + QStringLiteral("」");
                    }
            return true;
        };
    }
    // Loads from system "8", the system number that the rows inserted by hand in these tests carry
    // as well.
    bool load(int id = 901) { return tpl.LoadTemplate({}, 0, "8", id); }

    TPrintTemplate tpl;
    int dialogs = 0;
    bool answer = true;
    // Left empty, no alternative query is chosen and a grid keeps its own.
    QString altSql;
    std::vector<std::pair<QString, QString>> answers;
    std::vector<TSqlParamList> asked;
};

TEST_F(PrintTemplateTest, LoadsTheHeaderTheItemsAndTheGrid)
{
    Header h;
    h.model = 1;
    h.across = 2;
    h.down = 3;
    h.width = 148;
    h.height = 105;
    h.menuShow = 1;
    addHeader(db, h);
    // The labels are inserted in reverse, so the order checked below can only come from
    // f_sequence.
    addLabel(db, 901, 2, {}, "第二");
    addLabel(db, 901, 1, {}, "第一");
    addEdit(db, 901, 1, "XT_YGMC");
    // The division drops its fraction: (600 - 60) / 50 = 10.8 gives 10 whole rows.
    addGrid(db, 901, "select 1 as a", 600, 60, 50);
    // The bar splits a caption into header levels. 甲|乙 makes the header two deep, so the single 丙
    // must also answer at the second level.
    addGridCol(db, 901, 0, "甲|乙", "A");
    addGridCol(db, 901, 1, "丙", "B");
    db.exec("insert into t_ctlline (f_sysid, f_tempid, f_sequence, f_nameeg, f_left, f_top, f_length, f_direction) "
            "values ('8','901',1,'LN',10,20,300,1)");
    ASSERT_TRUE(load()) << tpl.LastError.toStdString();
    EXPECT_EQ(tpl.TemplateName, "测试模板");
    EXPECT_EQ(tpl.Model, 1);
    EXPECT_EQ(tpl.ModelColCount, 2);
    EXPECT_EQ(tpl.ModelRowCount, 3);
    EXPECT_EQ(tpl.PaperWidth, 148);
    EXPECT_EQ(tpl.PaperHeight, 105);
    EXPECT_TRUE(tpl.MenuShow);
    ASSERT_EQ(tpl.Labels.size(), 2u);
    EXPECT_EQ(tpl.Labels[0].Name, "L1Design") << "labels come in sequence order, named with Design";
    EXPECT_EQ(tpl.Labels[0].Font.Name, "宋体");
    ASSERT_EQ(tpl.Lines.size(), 1u);
    EXPECT_EQ(tpl.Lines[0].Length, 300);
    ASSERT_EQ(tpl.Grids.size(), 1u);
    EXPECT_EQ(tpl.RowsPerPage, 10) << "(600 - 1 x 60) / 50";
    const TxxGrid& g = tpl.Grids[0];
    ASSERT_EQ(g.Cols.size(), 2u);
    ASSERT_EQ(g.Cols[1].Heads.size(), 2u) << "a shallower caption is padded to the deepest";
    EXPECT_EQ(g.Cols[1].Heads[1].Text, "丙");
    EXPECT_TRUE(tpl.GridData->isOpen());
    EXPECT_EQ(tpl.GetEditText(tpl.Edits[0]), "张明");
}

TEST_F(PrintTemplateTest, EachStoredColumnReachesItsItem)
{
    addHeader(db, Header{});
    // Neighbouring columns get different values wherever their type allows, so two columns read in
    // the wrong order would show. The blanks around the style ' 10 ' must be gone after the load.
    db.exec("insert into t_ctllabel (f_sysid, f_tempid, f_sequence, f_nameeg, f_caption, f_field, f_print, "
            "f_fontname, f_fontsize, f_fontstyle, f_fontcolor, f_halign, f_valign, f_disperse, f_mulline, "
            "f_left, f_top, f_height, f_width, f_visual) "
            "values ('8','901',1,'LB','标题','F1','1','黑体',14,' 10 ',255,2,1,'1','0',11,12,13,14,'1')");
    db.exec("insert into t_ctledit (f_sysid, f_tempid, f_sequence, f_nameeg, f_field, f_halign, f_valign, "
            "f_disperse, f_print, f_left, f_top, f_width, f_height, f_fontname, f_fontsize, f_fontstyle, "
            "f_fontcolor, f_visual) values ('8','901',3,'ED','XT_YGMC',1,2,'0','1',21,22,23,24,'楷体',11,'01',7,'1')");
    db.exec("insert into t_ctldate (f_sysid, f_tempid, f_sequence, f_nameeg, f_field, f_print, f_left, f_top, "
            "f_width, f_height, f_fontname, f_fontsize, f_fontstyle, f_fontcolor, f_visual) "
            "values ('8','901',4,'DT','RQ','1',31,32,33,34,'仿宋',10,'11',9,'0')");
    db.exec("insert into t_ctlline (f_sysid, f_tempid, f_sequence, f_nameeg, f_color, f_print, f_left, f_top, "
            "f_length, f_direction, f_thickness, f_visual) values ('8','901',1,'LN',65280,'1',41,42,43,0,3,'1')");
    // The print flags alternate 1, 0, 1, 0, 1, so a shift by one column fails the test. The header
    // and detail settings also differ throughout, and ' A ' must lose its blanks.
    db.exec("insert into t_ctlgrid (f_sysid, f_tempid, f_sequence, f_nameeg, f_sql, f_pack, f_masterfield, "
            "f_fixrows, f_rows, f_fixcolor, f_detailcolor, f_linecolor, f_visual, f_left, f_top, f_width, f_height, "
            "f_fixheight, f_detailheight, f_fontname1, f_fontsize1, f_fontcolor1, f_fontstyle1, f_fontname2, "
            "f_fontsize2, f_fontcolor2, f_fontstyle2, f_printheader, f_printdetail, f_printcolor, f_printvline, "
            "f_printhline, f_interval, f_borderstyle, f_bordercolor, f_fillall) "
            "values ('8','901',1,'G1','select 1 as a',2,' A ',1,5,101,102,103,'1',51,52,1800,600,60,50,"
            "'宋体',12,104,'10','隶书',8,105,'01','1','0','1','0','1',6,2,106,'1')");
    ASSERT_TRUE(load()) << tpl.LastError.toStdString();

    ASSERT_EQ(tpl.Labels.size(), 1u);
    const TxxLabel& l = tpl.Labels[0];
    // Labels get "Design" added to their stored name. The edit, date, line and grid below keep
    // theirs unchanged.
    EXPECT_EQ(l.Name, "LBDesign");
    EXPECT_EQ(l.Caption, "标题");
    EXPECT_EQ(l.Field, "F1");
    EXPECT_EQ(std::tuple(l.Font.Name, l.Font.Size, l.Font.Style, l.Font.Color),
              std::tuple(QString("黑体"), 14, QString("10"), qint64(255)));
    EXPECT_EQ(std::tuple(l.HAlign, l.VAlign, l.Disperse, l.MulLine, l.Print, l.Visual),
              std::tuple(2, 1, true, false, true, true));
    // Height stands before Width here, following the label's insert; the edit and date checks have
    // them the other way round.
    EXPECT_EQ(std::tuple(l.Left, l.Top, l.Height, l.Width), std::tuple(11, 12, 13, 14));

    ASSERT_EQ(tpl.Edits.size(), 1u);
    const TxxEdit& e = tpl.Edits[0];
    EXPECT_EQ(std::tuple(e.Sequence, e.Name, e.Field, e.HAlign, e.VAlign, e.Disperse, e.Print, e.Visual),
              std::tuple(3, QString("ED"), QString("XT_YGMC"), 1, 2, false, true, true));
    EXPECT_EQ(std::tuple(e.Left, e.Top, e.Width, e.Height), std::tuple(21, 22, 23, 24));
    EXPECT_EQ(std::tuple(e.Font.Name, e.Font.Size, e.Font.Style, e.Font.Color),
              std::tuple(QString("楷体"), 11, QString("01"), qint64(7)));

    ASSERT_EQ(tpl.Dates.size(), 1u);
    const TxxDate& d = tpl.Dates[0];
    EXPECT_EQ(std::tuple(d.Sequence, d.Name, d.Field, d.Print, d.Visual), std::tuple(4, QString("DT"), QString("RQ"), true, false));
    EXPECT_EQ(std::tuple(d.Left, d.Top, d.Width, d.Height), std::tuple(31, 32, 33, 34));
    EXPECT_EQ(std::tuple(d.Font.Name, d.Font.Size, d.Font.Style, d.Font.Color),
              std::tuple(QString("仿宋"), 10, QString("11"), qint64(9)));

    ASSERT_EQ(tpl.Lines.size(), 1u);
    const TxxLine& ln = tpl.Lines[0];
    EXPECT_EQ(std::tuple(ln.Name, ln.Color, ln.Print, ln.Left, ln.Top, ln.Length, ln.Direction, ln.ThickNess, ln.Visual),
              std::tuple(QString("LN"), qint64(65280), true, 41, 42, 43, 0, 3, true));

    ASSERT_EQ(tpl.Grids.size(), 1u);
    const TxxGrid& g = tpl.Grids[0];
    EXPECT_EQ(std::tuple(g.Name, g.Pack, g.MasterField, g.FixRows, g.Rows), std::tuple(QString("G1"), 2, QString("A"), 1, 5));
    EXPECT_EQ(std::tuple(g.FixColor, g.DetailColor, g.LineColor), std::tuple(qint64(101), qint64(102), qint64(103)));
    EXPECT_EQ(std::tuple(g.Left, g.Top, g.Width, g.Height, g.FixHeight, g.DetailHeight),
              std::tuple(51, 52, 1800, 600, 60, 50));
    EXPECT_EQ(std::tuple(g.HeaderFont.Name, g.HeaderFont.Size, g.HeaderFont.Style, g.HeaderFont.Color),
              std::tuple(QString("宋体"), 12, QString("10"), qint64(104)));
    EXPECT_EQ(std::tuple(g.DetailFont.Name, g.DetailFont.Size, g.DetailFont.Style, g.DetailFont.Color),
              std::tuple(QString("隶书"), 8, QString("01"), qint64(105)));
    EXPECT_EQ(std::tuple(g.PrintHeader, g.PrintDetail, g.PrintColor, g.PrintVLine, g.PrintHLine, g.FillAll),
              std::tuple(true, false, true, false, true, true));
    EXPECT_EQ(std::tuple(g.Interval, g.BorderWidth, g.BorderColor), std::tuple(6, 7, qint64(106)))
        << "a border style of 2 is drawn 2 x 3 + 1 wide";
}

TEST_F(PrintTemplateTest, AMissingTemplateDoesNotLoad)
{
    // No header row has this number. The load must return false and leave its reason in LastError
    // for the caller.
    EXPECT_FALSE(load(999));
    EXPECT_FALSE(tpl.LastError.isEmpty());
}

TEST_F(PrintTemplateTest, TemplateFieldNamesAnswer)
{
    addHeader(db, Header{});
    addParam(db, 901, 1, "KSRQ", 0, 4);
    answers = {{"KSRQ", "20240301"}};
    ASSERT_TRUE(load());
    // DY_ names count these values from 1 and drop trailing blanks: DY_2 gives 二. A number past
    // the end, such as DY_9, or no number at all gives an empty text.
    tpl.PrintValues = {"一 ", "二  ", "", "", ""};
    const QDateTime before = ServerNow();
    // Offsets count days and move the date alone: XT_NOW+1 is tomorrow's date with the present
    // time, and XT_TIME+2 is simply the present time. An offset of 0, or one that is no number,
    // gives an empty text, as does an unknown name. Case does not matter, as xt_day and CS_ksrq
    // show.
    const struct {
        const char* name;
        // The expected text is a function of the clock, so it can be worked out for the moment
        // before the call and again for the moment after it.
        std::function<QString(const QDateTime&)> expected;
    } cases[] = {
        {"XT_DATE-1", [](const QDateTime& n) { return n.date().addDays(-1).toString("yyyy.MM.dd"); }},
        {"XT_DATE", [](const QDateTime& n) { return n.date().toString("yyyy.MM.dd"); }},
        {"xt_day", [](const QDateTime& n) { return n.date().toString("yyyy年MM月dd日"); }},
        {"XT_DAY+1", [](const QDateTime& n) { return n.date().addDays(1).toString("yyyy年MM月dd日"); }},
        {"XT_NOW+1",
         [](const QDateTime& n) { return n.date().addDays(1).toString("yyyy年MM月dd日") + " " + n.toString("HH:mm:ss"); }},
        {"XT_TIME+2", [](const QDateTime& n) { return n.toString("HH:mm:ss"); }},
        {"XT_DAY+0", [](const QDateTime&) { return QString(); }},
        {"XT_DAY+X", [](const QDateTime&) { return QString(); }},
        {"XT_YGMC", [](const QDateTime&) { return QStringLiteral("张明"); }},
        {"XT_YGXM", [](const QDateTime&) { return QStringLiteral("张明"); }},
        {"XT_BMMC", [](const QDateTime&) { return QStringLiteral("内科"); }},
        {"XT_BMBM", [](const QDateTime&) { return QStringLiteral("101"); }},
        {"XT_HOSNAME", [](const QDateTime&) { return QStringLiteral("演示医院"); }},
        {"XT_YGBM", [](const QDateTime&) { return QStringLiteral("1001"); }},
        {"XT_WHATEVER", [](const QDateTime&) { return QString(); }},
        {"CS_ksrq", [](const QDateTime&) { return QStringLiteral("「20240301」"); }},
        {"CS_NONE", [](const QDateTime&) { return QString(); }},
        {"DY_2", [](const QDateTime&) { return QStringLiteral("二"); }},
        {"DY_X", [](const QDateTime&) { return QString(); }},
        {"DY_9", [](const QDateTime&) { return QString(); }},
        {"ZWXM00", [](const QDateTime&) { return QString(); }},
    };
    for (const auto& c : cases) {
        const QString got = tpl.GetFieldText(QString::fromUtf8(c.name));
        const QDateTime after = ServerNow();
        // A second may pass (or midnight) between the two clock readings.
        EXPECT_TRUE(got == c.expected(before) || got == c.expected(after)) << c.name << " gave " << got.toStdString();
    }
}

TEST_F(PrintTemplateTest, EachPageNumberAdvancesTheCounterAndALoadResetsIt)
{
    addHeader(db, Header{});
    addLabel(db, 901, 1, "XT_PAGE", {});
    addLabel(db, 901, 2, "xt_page", {});
    ASSERT_TRUE(load());
    // Reading the text is what moves the counter. Asking twice for the same label would therefore
    // skip a page number, so drawing code should fetch a page label's text once per drawing.
    EXPECT_EQ(tpl.GetLabelText(tpl.Labels[0]), "第1页");
    EXPECT_EQ(tpl.GetLabelText(tpl.Labels[1]), "第2页");
    EXPECT_EQ(tpl.PageCounter, 2);
    ASSERT_TRUE(load());
    EXPECT_EQ(tpl.PageCounter, 0);
}

TEST_F(PrintTemplateTest, TotalPagesCountTheGridRowsByRowsPerPage)
{
    addHeader(db, Header{});
    ASSERT_TRUE(load());
    EXPECT_EQ(tpl.RowsPerPage, 20) << "no grid: 20 rows per page";
    EXPECT_EQ(tpl.GetFieldText("XT_TOTALPAGE"), "共0页") << "no grid query: no page";

    // 7 rows, 3 to a page: (210 - 1 x 60) / 50 = 3.
    db.exec("delete from t_ctltemp");
    addHeader(db, Header{});
    addGrid(db, 901, "select g from generate_series(1, 7) g", 210, 60, 50);
    ASSERT_TRUE(load());
    EXPECT_EQ(tpl.RowsPerPage, 3);
    // A part-filled page counts as a whole one: 7 rows at 3 to a page make 3 pages, the last with
    // a single row.
    EXPECT_EQ(tpl.GetFieldText("XT_TOTALPAGE"), "共3页");
}

TEST_F(PrintTemplateTest, RowsPerPageIsNeverBelowOne)
{
    addHeader(db, Header{});
    // A grid area lower than its header: (50 - 1 x 60) / 50 is below one.
    addGrid(db, 901, "select g from generate_series(1, 4) g", 50, 60, 50);
    ASSERT_TRUE(load());
    EXPECT_EQ(tpl.RowsPerPage, 1);
    EXPECT_EQ(tpl.GetFieldText("XT_TOTALPAGE"), "共4页");
}

TEST_F(PrintTemplateTest, CalculateFollowsTheFirstOperatorFound)
{
    // No template is loaded here: the expression is worked out from the dataset passed in and,
    // failing a field, from PrintValues.
    TemplateDataset ds;
    using V = TemplateDataset::Value;
    // The columns mix types on purpose. T and U are texts that hold numbers and must calculate as
    // such, W is a text that is no number, and SL is a zero divisor. X and Q are left out so that
    // they are no fields.
    ds.setRows({"A", "B", "C", "JE", "SL", "NAME", "W", "T", "U"},
               {{V{TemplateDataset::Number, "5"}, V{TemplateDataset::Number, "2"}, V{TemplateDataset::Number, "3"},
                 V{TemplateDataset::Number, "12.50"}, V{TemplateDataset::Number, "0"}, V{TemplateDataset::Text, "张三  "},
                 V{TemplateDataset::Text, "abc"}, V{TemplateDataset::Text, "2.675"}, V{TemplateDataset::Text, "0.1"}}});
    tpl.PrintValues = {"甲", "乙 "};
    // There is no real operator precedence: the expression is split at one operator and each part
    // is looked up whole as a field name. In A-B+C the split is at the plus, A-B is no field and
    // counts as 0, and 0 + 3 gives 3, not the 6 of ordinary arithmetic.
    const struct {
        const char* expression;
        const char* result;
    } cases[] = {
        {"A-B+C", "3"},        // a sum whose parts are A-B (no field) and C
        {"A+B+C", "10"},
        {"a + b", "7"},        // names without regard to case, blanks around them ignored
        {"A-B-C", "0"},
        {"X-A", "-5"},         // the first part is no field: 0
        {"A-X-B", "3"},        // later parts that are no field are skipped
        {"A*B*C", "30"},
        {"A*X", "5"},
        {"JE/SL", "12.5"},     // a divisor of 0 is skipped: JE unchanged
        {"A/B", "2.5"},
        {"A/C", "1.67"},       // rounded after each division
        {"JE/W", "12.5"},      // a divisor that is no number counts as 1
        {"X/B", "0.5"},        // no first field: from 1
        {"T/U/U", "267.5"},    // 26.75 then 267.5, each rounded to two decimals
        {"T+U", "2.775"},      // sums are not rounded
        {"NAME||A", "张三5"},
        {"NAME||：||A", "张三：5"},
        {"NAME", "张三"},
        {"2", "乙"},           // no field: the print-time value of that number
        {"Q", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tpl.Calculate(ds, QString::fromUtf8(c.expression)).toStdString(), c.result) << c.expression;
}

TEST_F(PrintTemplateTest, RoundingToTwoDecimalsTakesTiesToTheEvenCent)
{
    // Ties are judged on the decimal value as written, though 2.675 and -1.005 have no exact
    // binary form. So 267.5 goes to 268 and 266.5 to 266, 12.5 to 12 and 13.5 to 14, and -100.5 to
    // -100.
    const struct {
        double in;
        double out;
    } cases[] = {{2.675, 2.68}, {2.665, 2.66}, {0.125, 0.12}, {0.135, 0.14}, {-1.005, -1.0}, {1.2349, 1.23}, {7, 7}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(RoundTo2Even(c.in), c.out) << c.in;
    // The binary sum is slightly more than 0.3, and negative zero carries a sign; neither may
    // reach the printed page.
    EXPECT_EQ(FormatTemplateNumber(0.1 + 0.2), "0.3");
    EXPECT_EQ(FormatTemplateNumber(-0.0), "0");
}

TEST_F(PrintTemplateTest, ItemTextsTakeFieldsTemplateNamesAndExpressions)
{
    Header h;
    // PostgreSQL folds the unquoted alias XM to xm, so field lookups must ignore case. The
    // trailing blanks in the value are there to be trimmed.
    h.sql = "select '王五  '::text as XM, 3 as A, 4 as B";
    addHeader(db, h);
    addLabel(db, 901, 1, {}, "固定文字");
    addLabel(db, 901, 2, "xm", "设计时的文字");
    addLabel(db, 901, 3, "XT_BMMC", "科室");
    // With neither a field nor a template name to answer, a label falls back to its caption. An
    // edit has no caption, so the one without a field below gives an empty text.
    addLabel(db, 901, 4, "NOFIELD", "留下的标题");
    addEdit(db, 901, 1, "A+B");
    addEdit(db, 901, 2, {});
    addEdit(db, 901, 3, "XT_YGBM");
    ASSERT_TRUE(load());
    ASSERT_TRUE(tpl.MainData->isOpen());
    EXPECT_EQ(tpl.GetLabelText(tpl.Labels[0]), "固定文字");
    EXPECT_EQ(tpl.GetLabelText(tpl.Labels[1]), "王五") << "the field's value, right-trimmed, replaces the caption";
    EXPECT_EQ(tpl.GetLabelText(tpl.Labels[2]), "内科");
    EXPECT_EQ(tpl.GetLabelText(tpl.Labels[3]), "留下的标题");
    EXPECT_EQ(tpl.GetEditText(tpl.Edits[0]), "7");
    EXPECT_EQ(tpl.GetEditText(tpl.Edits[1]), "");
    EXPECT_EQ(tpl.GetEditText(tpl.Edits[2]), "1001");
}

// A query that cannot run is told with its cause first and the statement behind 详细情况;
// the load then says there is nothing to show, so that no empty preview opens.
TEST_F(PrintTemplateTest, AnInvalidQueryIsShownByItsCauseAndTheTemplateShowsNothing)
{
    Header h;
    h.sql = "select * from no_such_table where a = :A";
    addHeader(db, h);
    addParam(db, 901, 1, "A", 0, 0);
    answers = {{"A", "x"}};
    addLabel(db, 901, 1, {}, "标题");
    // The grid's query fails for a reason of its own. Two boxes in the order main, then grid show
    // that the first failure does not keep the second query from being tried.
    addGrid(db, 901, "select nothing_here");
    EXPECT_FALSE(load());
    // This flag tells a load that failed over a query from other causes of false, such as a
    // template that does not exist.
    EXPECT_TRUE(tpl.QueryRefused);
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u);
    const QString badStatement = QStringLiteral("程序的数据库语句与数据库不符（表、字段或过程不存在或写法有误），请与系统管理员联系。"
                                                "\n无效的SQL语句，语句见“详细情况”。");
    EXPECT_EQ(shown[0].kind, -1) << "the detail box";
    EXPECT_EQ(shown[0].text, badStatement);
    // The details show the statement with the parameter's value filled in as a quoted literal, so
    // that the reader sees what was asked for; the server's own message follows in the same text.
    EXPECT_TRUE(shown[0].details.startsWith("无效的SQL语句：select * from no_such_table where a = 'x'"));
    EXPECT_TRUE(shown[0].details.contains("no_such_table\" does not exist")) << shown[0].details.toStdString();
    EXPECT_EQ(shown[0].caption, "报表");
    EXPECT_EQ(shown[1].text, badStatement);
    EXPECT_TRUE(shown[1].details.startsWith("无效的SQL语句：select nothing_here"));
    EXPECT_EQ(shown[1].caption, "报表");
    EXPECT_FALSE(tpl.MainData->isOpen());
    EXPECT_FALSE(tpl.GridData->isOpen());
}

TEST_F(PrintTemplateTest, TheEngineNeverEndsOrBeginsWorkOnTheWorkingConnection)
{
    db.exec("create table print_scratch (a int)");
    db.exec("insert into print_scratch values (1)");
    // The inserts have opened a transaction that stays uncommitted, and each statement below must
    // leave it just as it is.
    ASSERT_TRUE(db.inTransaction());
    // Each statement would disturb the open work in its own way: ending it, changing a row, taking
    // row locks, or failing. In PostgreSQL a plain failure makes the whole transaction unusable
    // until a rollback, so it too has to be contained.
    const char* statements[] = {"commit", "rollback", "update print_scratch set a = 2",
                                "select * from print_scratch for update", "select * from no_such_table"};
    for (const char* sql : statements) {
        db.exec("delete from t_ctltemp");
        Header h;
        h.sql = sql;
        addHeader(db, h);
        EXPECT_FALSE(load()) << sql;
        // Taking the boxes empties the list, so the next round again expects exactly one.
        const auto shown = boxes.take();
        ASSERT_EQ(shown.size(), 1u) << sql;
        EXPECT_TRUE(shown[0].text.endsWith(QStringLiteral("\n无效的SQL语句，语句见“详细情况”。"))) << sql;
        EXPECT_TRUE(shown[0].details.startsWith(QStringLiteral("无效的SQL语句：") + QString::fromUtf8(sql))) << sql;
        EXPECT_TRUE(db.inTransaction()) << sql;
        // This read checks two things: the row still has its first value, and the transaction
        // still accepts statements after the refusal.
        EXPECT_EQ(db.scalar("select a from print_scratch").toInt(), 1) << sql;
    }
    // A read inside the open work sees it, and leaves it open.
    db.exec("delete from t_ctltemp");
    Header h;
    h.sql = "select a from print_scratch";
    addHeader(db, h);
    ASSERT_TRUE(load());
    // The row is not committed, so another connection could not see it. The value 1 shows that the
    // query ran inside the caller's own work.
    EXPECT_EQ(tpl.MainData->text("a"), "1");
    EXPECT_TRUE(db.inTransaction());
}

TEST_F(PrintTemplateTest, AStatementCarryingASecondCommandOrAWritingRoutineRunsNothing)
{
    // Outside any work, as a template usually runs: the rows are committed first and taken
    // away again at the end, whatever the test finds.
    db.exec("create table print_kept (a int)");
    db.exec("insert into print_kept values (1)");
    // By its form a call to this function is a plain select, yet it updates the table. Looking at
    // the first word of a statement is therefore not enough to keep it from writing.
    db.exec("create function print_writes() returns int language sql as $$ update print_kept set a = 3; select 1 $$");
    db.commit();
    // The destructor also runs when an ASSERT leaves the test early. It rolls back first because
    // the DROP statements would fail in a transaction that an error had already broken, and it
    // commits because the rows it removes were committed.
    struct Cleanup {
        DbSession& db;
        ~Cleanup()
        {
            db.rollback();
            db.exec("drop function print_writes()");
            db.exec("drop table print_kept");
            db.exec("delete from t_ctltemp where f_tempid = '901'");
            db.commit();
        }
    } cleanup{db};
    const char* statements[] = {"select a from print_kept; update print_kept set a = 2",
                                "select print_writes() as a"};
    for (const char* sql : statements) {
        SCOPED_TRACE(sql);
        // The deletion is limited to this template since the commit below makes it permanent; an
        // open-ended delete would lose the headers of other templates for good.
        db.exec("delete from t_ctltemp where f_tempid = '901'");
        Header h;
        h.sql = sql;
        addHeader(db, h);
        // Committing puts the load outside any transaction, so one found open afterwards would
        // have been left by the engine.
        db.commit();
        EXPECT_FALSE(load());
        const auto shown = boxes.take();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].details.startsWith(QStringLiteral("无效的SQL语句：") + QString::fromUtf8(sql)));
        EXPECT_FALSE(tpl.MainData->isOpen());
        EXPECT_FALSE(db.inTransaction());
        EXPECT_EQ(db.scalar("select a from print_kept").toInt(), 1);
    }
}

TEST_F(PrintTemplateTest, OnlyXtParametersAskNothingAndBecomeTheirValues)
{
    db.exec("insert into BM_YGBM00 (YGBH00, ZWXM00) values (1001, '张明')");
    Header h;
    // The parameter's value comes from the login, 1001, without a dialog, and is both kept in
    // SqlParams and used by the query.
    h.sql = "select ZWXM00 from BM_YGBM00 where YGBH00=:XT_YGBM";
    addHeader(db, h);
    addParam(db, 901, 1, "XT_YGBM", 0, 0);
    ASSERT_TRUE(load());
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(tpl.SqlParams[0].Param.SqlValue, "1001");
    ASSERT_TRUE(tpl.MainData->isOpen());
    EXPECT_EQ(tpl.MainData->text("ZWXM00"), "张明");
}

TEST_F(PrintTemplateTest, ANameNotBeginningWithXtAsksEvenWithoutAnInput)
{
    addHeader(db, Header{});
    // One parameter whose name does not begin with XT is enough to open the dialog, even where
    // there is nothing for the user to fill in.
    addParam(db, 901, 1, "CS_A", 0, 0);
    ASSERT_TRUE(load());
    EXPECT_EQ(dialogs, 1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Param.Name, "CS_A");
}

TEST_F(PrintTemplateTest, ACancelledDialogEndsTheLoad)
{
    addHeader(db, Header{});
    addParam(db, 901, 1, "KS", 0, 0);
    // The load must stop after one refusal, without asking a second time or running on with empty
    // values.
    answer = false;
    EXPECT_FALSE(load());
    EXPECT_EQ(dialogs, 1);
}

TEST_F(PrintTemplateTest, ParametersAreBoundAsTheyWereTyped)
{
    db.exec("insert into BM_YGBM00 (YGBH00, ZWXM00) values (1001, '张明')");
    Header h;
    // :N stands twice, once in a sum and once in the condition, and both places must get the same
    // number: 1001 + 1 gives 1002.
    h.sql = "select :T as t, :N + 1 as n, ZWXM00 from BM_YGBM00 where YGBH00 = :N";
    addHeader(db, h);
    addParam(db, 901, 1, "T", 0, 0);
    addParam(db, 901, 2, "N", 1, 1);
    // The parameter list keeps one row per name: its smallest sequence and id.
    addParam(db, 901, 3, "T", 1, 1);
    // Quote, semicolon and comment marks belong to the text and must come back from the query
    // unchanged. The count at the end shows that t_ctltemp still exists with its one header.
    answers = {{"T", "O'Brien'; drop table t_ctltemp; --"}, {"N", "1001"}};
    ASSERT_TRUE(load());
    ASSERT_EQ(asked.size(), 2u);
    ASSERT_TRUE(tpl.MainData->isOpen());
    EXPECT_EQ(tpl.MainData->text("t"), "O'Brien'; drop table t_ctltemp; --");
    EXPECT_EQ(tpl.MainData->text("n"), "1002");
    EXPECT_EQ(tpl.MainData->text("ZWXM00"), "张明");
    EXPECT_EQ(db.scalar("select count(*) from t_ctltemp").toInt(), 1);
}

TEST_F(PrintTemplateTest, ANumberParameterHoldingSqlIsRefused)
{
    Header h;
    h.sql = "select ZWXM00 from BM_YGBM00 where YGBH00 = :N";
    addHeader(db, h);
    addParam(db, 901, 1, "N", 1, 0);
    // A number parameter has to hold a number and nothing more. The check comes before the query
    // is sent, so the user gets one warning naming the parameter instead of the database error
    // box.
    answers = {{"N", "1001 or 1=1"}};
    EXPECT_FALSE(load()) << "a refused query leaves nothing to show";
    boxes.expectOne(IMessageBoxes::Warning, "参数“N”的值“1001 or 1=1”不是数字，查询没有执行。");
    EXPECT_FALSE(tpl.MainData->isOpen());
}

TEST_F(PrintTemplateTest, TheChosenAlternativeQueryFeedsTheGrid)
{
    addHeader(db, Header{});
    // The parameter is there to make the dialog open, since the chosen alternative travels back in
    // the dialog's answer.
    addParam(db, 901, 1, "KS", 0, 0);
    db.exec("insert into t_sqllist (f_sysid, f_tempid, f_sequence, f_namecn, f_sql) values "
            "('8','901',2,'按科室','select 2 as v'), ('8','901',1,'按医生','select 1 as v')");
    // The three queries return different numbers, so the value read at the end tells which one
    // ran: 0 the grid's own, 1 the first in the list, 2 the one chosen.
    addGrid(db, 901, "select 0 as v");
    altSql = "select 2 as v";
    ASSERT_TRUE(load());
    ASSERT_EQ(tpl.SqlList.size(), 2u);
    EXPECT_EQ(tpl.SqlList[0].Name, "按医生");
    EXPECT_EQ(tpl.Grids[0].Sql, "select 2 as v");
    EXPECT_EQ(tpl.GridData->text("v"), "2");
}

TEST_F(PrintTemplateTest, ColumnPositionsBeyondTheRowCountLeaveGaps)
{
    addHeader(db, Header{});
    addGrid(db, 901, {});
    // Two rows at positions 3 and 0 must give four entries, because Cols is indexed by position.
    // Code walking over Cols has to check Present, as 1 and 2 are mere gaps.
    addGridCol(db, 901, 3, "丁", "D");
    addGridCol(db, 901, 0, "甲", "A");
    db.exec("update t_ctlgridcol set f_colpagetype = 1, f_coldatatype = 2 where f_colid = 3");
    // The bar divides the text in two: the part before it labels the page summary, the part after
    // it the grand total.
    db.exec("update t_ctlgridcol set f_colpagetype = 0, f_coldataname = '本页合计|总计' where f_colid = 0");
    ASSERT_TRUE(load());
    const TxxGrid& g = tpl.Grids[0];
    ASSERT_EQ(g.Cols.size(), 4u);
    EXPECT_TRUE(g.Cols[0].Present);
    EXPECT_FALSE(g.Cols[1].Present);
    EXPECT_FALSE(g.Cols[2].Present);
    EXPECT_EQ(g.Cols[3].Field, "D");
    EXPECT_EQ(g.Cols[0].PageSet.Text, "本页合计");
    EXPECT_EQ(g.Cols[0].TotalSet.Text, "总计");
    EXPECT_TRUE(g.HasPageSummary);
    EXPECT_TRUE(g.HasTotalSummary);
    EXPECT_FALSE(tpl.GridData->isOpen()) << "a grid without a query opens nothing";
}

}  // namespace
