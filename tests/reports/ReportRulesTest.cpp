// The report centre's rules without the screen: the tree by rights, the parameters in the
// statement and in the title dataset, the pre-process function, the function reports, and
// the report engine's layouts drawn onto pages.
#include "ReportFixture.h"
#include "print/PageModel.h"
#include "print/TemplateDataset.h"
#include "reports/ReportCentre.h"
#include "print/ReportLayout.h"

#include <gtest/gtest.h>

using namespace rpttest;
// The report centre's parameter record (print/ has a record of the same name).
using RParam = UnitBB_FORM::TSqlParam;

namespace {

// The caption equals the name, so titles and refusal messages can be checked by name. Kind 1 is
// text, 2 a number and 3 a date. The system flag is "0" for a value typed by the user, "1" for a
// session value and "2" for the pre-process's output.
RParam rulesParam(const QString& name, int kind, const QString& value, const QString& system = QStringLiteral("0"))
{
    RParam p;
    p.Name = name;
    p.Caption = name;
    p.EditKind = kind == 3 ? 3 : 1;
    p.ValueKind = kind;
    p.SystemFlag = system;
    p.Value = value;
    p.Text = value;
    return p;
}

// Pages count from 0. The texts keep the order in which the page holds them, which the test
// without a layout relies on.
QStringList pageTexts(const PageDocument& doc, int page)
{
    QStringList out;
    for (const PageItem& i : doc.page(page))
        if (i.kind == PageItem::Text)
            out << i.text;
    return out;
}

class ReportRules : public ReportDb {
protected:
    // The first row of a bound statement, its columns joined by "|".
    QString runFirstRow(const ReportStatement& st)
    {
        // The refusal is not looked at here, so callers check it first. A statement the database
        // rejects throws DbError from this call.
        DbResult q = db.exec(st);
        if (!q.next())
            return QStringLiteral("(no row)");
        QStringList out;
        for (int c = 0; c < q.columnCount(); ++c)
            out << (q.isNull(c) ? QStringLiteral("null") : q.text(c).trimmed());
        return out.join(u'|');
    }
};

TEST_F(ReportRules, TheTreeHoldsTheReportsTheEmployeeMayRun)
{
    // Rows are joined in the order they are loaded, so the expectations check the sorting as well
    // as the rights.
    auto ids = [&](int emp) {
        QStringList out;
        for (const ReportTreeRow& r : LoadReportTree(db, emp))
            out << r.GroupName + u':' + r.Id;
        return out.join(u',');
    };
    // 药品报表 has order 1 and comes first, then R2 before R1 by their own numbers. R3 shows although
    // its module is switched off; R4 is out of use and R5 has no module row, so both are missing.
    EXPECT_EQ(s(ids(0)), "药品报表:R3,门诊报表:R2,门诊报表:R1") << "employee 0: every report in use with a module";
    // R2 drops out for want of a grant, R3 because its module is off and R4 because it is out of
    // use, although the last two are granted.
    EXPECT_EQ(s(ids(1001)), "门诊报表:R1") << "switched on and granted to his group";
    EXPECT_EQ(s(ids(1002)), "");
}

TEST_F(ReportRules, ParametersAreBoundIntoTheStatementNeverWrittenIntoIt)
{
    std::vector<RParam> params = {
        rulesParam("NAME", 1, QStringLiteral("O'Neil")),          // a quote stays data
        rulesParam("DEPT", 2, QString()),                         // an empty number is NULL
        rulesParam("DAY", 3, QStringLiteral("20240105")),         // a date as YYYYMMDD
        rulesParam("DEPTNO", 2, QStringLiteral("102"), "1"),      // a system value
        rulesParam("LATER", 2, QString(), "2"),                   // the pre-process's output
        rulesParam("OTHER", 4, QStringLiteral("x")),              // not replaced
    };
    // The statement gathers the awkward cases: :DEPT is also the beginning of :DEPTNO, the :: of a
    // cast must not be read as a placeholder, and one placeholder stands inside quotes.
    const QString sql = QStringLiteral(
        "select :NAME as name, coalesce(:DEPT, -1) as dept, :DAY as day, :DEPTNO::numeric + 0 as deptno, "
        "':NAME' as inside ");
    ReportStatement st = BindReportSql(sql, params, PreProcessResult{});
    ASSERT_TRUE(st.Refusal.isEmpty()) << s(st.Refusal);
    // The empty DEPT is bound as NULL, so coalesce gives -1, and 102 + 0 stays 102. The quoted
    // ':NAME' yields the value itself, without the quotes around it. The date remains the text
    // 20240105.
    EXPECT_EQ(s(runFirstRow(st)), "O'Neil|-1|20240105|102|O'Neil");
    // What the administrator's box would show: the values written in.
    for (const char* part : {"'O'Neil' as name", "coalesce(, -1)", "'20240105' as day", "102::numeric"})
        EXPECT_TRUE(st.ShownSql.contains(QString::fromUtf8(part))) << part << " in " << s(st.ShownSql);

    // The pre-process's parameter without an output keeps its placeholder: the
    // statement cannot run.
    st = BindReportSql(QStringLiteral("select :LATER as later"), params, PreProcessResult{});
    // The colon and name are still in the text sent to PostgreSQL, which rejects them as a syntax
    // error.
    EXPECT_THROW(db.exec(st), DbError);
    // After a failed statement PostgreSQL refuses further work in the same transaction until it is
    // rolled back.
    db.rollback();
    // The output goes to the parameter flagged "2", here LATER, although the function calls its
    // output P_OUT.
    PreProcessResult pre;
    pre.Ran = true;
    pre.OutputName = QStringLiteral("P_OUT");
    pre.OutputValue = QStringLiteral("77");
    st = BindReportSql(QStringLiteral("select :LATER + 1 as later, :OTHER2 as other2"), params, pre);
    // :OTHER2 is no parameter, and having OTHER at its beginning does not make it one: names are
    // matched whole.
    EXPECT_EQ(s(st.ShownSql), "select 77 + 1 as later, :OTHER2 as other2") << "other names stay as they are";

    // A number parameter holding anything but a number never reaches the database.
    params[1].Value = QStringLiteral("1 or 1=1");
    st = BindReportSql(sql, params, PreProcessResult{});
    EXPECT_FALSE(st.Refusal.isEmpty());
}

TEST_F(ReportRules, ValuesAndTextsComeFromControlsAndTheSession)
{
    std::vector<RParam> params = {rulesParam("A", 1, {}), rulesParam("B", 2, {}, "1"), rulesParam("C", 3, {}, "2")};
    // For a system parameter ListSql holds the name of the session value. The spaces and mixed
    // case check that the name is trimmed and compared without regard to case.
    params[1].ListSql = QStringLiteral(" UserDepID ");
    // Each reading is a value and its text. The first goes to A, the second is passed over because
    // B takes the department from the session, and C has none and stays empty until the
    // pre-process output arrives.
    ResolveParams(params, {{QStringLiteral("a1"), QStringLiteral("甲")}, {QStringLiteral("x"), QStringLiteral("y")}});
    EXPECT_EQ(s(params[0].Value + u'/' + params[0].Text), "a1/甲");
    EXPECT_EQ(s(params[1].Value + u'/' + params[1].Text), "101/101") << "a system value, whatever the reading";
    EXPECT_EQ(s(params[2].Value), "");
    // userDep is the department's name and userDepid its number. The near miss "userdept" matches
    // no session value and gives an empty text, hence the bar at the end.
    EXPECT_EQ(s(GetSystemValue("username") + u'|' + GetSystemValue("USERCODE") + u'|' + GetSystemValue("userid") + u'|' +
                GetSystemValue("yymc0000") + u'|' + GetSystemValue("userDep") + u'|' + GetSystemValue("userDepid") +
                u'|' + GetSystemValue("userdept")),
              "张明|A1001|1001|测试医院|内科|101|");

    // The title dataset: a column per parameter, then the operator's.
    PreProcessResult pre;
    pre.Ran = true;
    pre.OutputName = QStringLiteral("P_OUT");
    pre.OutputValue = QStringLiteral("20240101");
    ApplyPreProcessOutput(params, pre);
    auto title = BuildTitleDataset(params, true);
    ASSERT_TRUE(title);
    EXPECT_EQ(s(title->fieldNames().join(u',')), "A,B,C,员工姓名,操作员胸卡号,医院名称,员工部门,操作员部门ID");
    title->first();
    // Column A carries the text 甲 and not the value a1, so a title prints what the user saw in the
    // control. C now holds the pre-process output.
    EXPECT_EQ(s(title->text("A") + u'|' + title->text("C") + u'|' + title->text("员工部门") + u'|' +
                title->text("操作员部门ID")),
              "甲|20240101|内科|101");
    EXPECT_EQ(s(BuildTitleDataset(params, false)->fieldNames().join(u',')), "A,B,C,员工姓名,操作员胸卡号,医院名称")
        << "a function report has no department columns";
    EXPECT_FALSE(BuildTitleDataset({}, true)) << "a report without parameters has no title dataset";
}

TEST_F(ReportRules, ThePreProcessFunctionTakesItsInputsAndGivesItsOutput)
{
    ReportDefinition def;
    def.Id = QStringLiteral("R1");
    def.Params = {rulesParam("KS", 1, QStringLiteral("内科")), rulesParam("N", 2, QStringLiteral("12.5"))};
    def.PreProcess = QStringLiteral("TEST_RPT_PRE");
    // ":ks" finds the parameter KS and "in" counts as "IN", so neither lookup depends on case. The
    // function joins its inputs with a colon, giving 内科:12.5.
    setPreProcess("R1", "TEST_RPT_PRE", {{"IN", "P_A", "CHAR", ":ks"}, {"in", "P_B", "NUMBER", ":N"},
                                         {"OUT", "P_OUT", "CHAR", ""}});
    PreProcessResult r = RunPreProcess(db, def);
    EXPECT_TRUE(r.Ran) << s(r.Error);
    EXPECT_EQ(s(r.OutputName + u'=' + r.OutputValue), "P_OUT=内科:12.5");

    // Literals, and a type that follows the row before.
    admin().exec("DELETE FROM BB_YCLPCS");
    // A value without a leading colon is passed as it stands. The empty type of P_OUT takes over
    // NUMBER from the row above, and the text 外科:3 still comes back whole.
    setPreProcess("R1", "TEST_RPT_PRE", {{"IN", "P_A", "CHAR", "外科"}, {"IN", "P_B", "NUMBER", "3"},
                                         {"OUT", "P_OUT", "", ""}});
    r = RunPreProcess(db, def);
    EXPECT_EQ(s(r.OutputValue), "外科:3");

    // A number that is none, a failing function, a name that is no name: reported, not thrown.
    def.Params[1].Value = QStringLiteral("abc");
    admin().exec("DELETE FROM BB_YCLPCS");
    setPreProcess("R1", "TEST_RPT_PRE", {{"IN", "P_A", "CHAR", ":KS"}, {"IN", "P_B", "NUMBER", ":N"},
                                         {"OUT", "P_OUT", "CHAR", ""}});
    // The error quotes the offending value, so the user can see which input to correct.
    r = RunPreProcess(db, def);
    EXPECT_FALSE(r.Ran);
    EXPECT_TRUE(r.Error.contains("abc")) << s(r.Error);
    // The function raises its own message, which must reach the user through Error.
    def.PreProcess = QStringLiteral("TEST_RPT_FAIL");
    admin().exec("DELETE FROM BB_YCLPCS");
    setPreProcess("R1", "TEST_RPT_FAIL", {{"IN", "P_A", "CHAR", "x"}, {"OUT", "P_OUT", "CHAR", ""}});
    r = RunPreProcess(db, def);
    EXPECT_FALSE(r.Ran);
    EXPECT_TRUE(r.Error.contains("预处理数据不全")) << s(r.Error);
    // Only the definition changes here; the stored parameter rows are still those of the failing
    // function. A name that is not a plain identifier must end in Ran being false.
    def.PreProcess = QStringLiteral("TEST_RPT_PRE(1); drop table BB_SQL000; --");
    r = RunPreProcess(db, def);
    EXPECT_FALSE(r.Ran);
    db.rollback();
    // SetUp emptied the table and this test adds no statement, so 0 is the expected count; a
    // missing table would make the query itself fail.
    EXPECT_EQ(admin().scalar("SELECT count(*) FROM BB_SQL000").toInt(), 0) << "the table is still there";
}

TEST_F(ReportRules, AFunctionReportIsCalledWithTypedValues)
{
    ReportDefinition def;
    def.ProcName = QStringLiteral("TEST_RPT_STAFF");
    // The arguments are passed by position, so the parameters must stand in the order of the
    // function's signature: name, department, day.
    def.Params = {rulesParam("P_NAME", 1, QStringLiteral("x'y")), rulesParam("P_DEPT", 2, QStringLiteral("102")),
                  rulesParam("P_DAY", 3, QStringLiteral("20240229"))};
    ReportStatement call = BuildProcedureCall(def);
    ASSERT_TRUE(call.Refusal.isEmpty()) << s(call.Refusal);
    EXPECT_EQ(s(call.sql), "select * from TEST_RPT_STAFF(?,?,?)");
    // Department 102 has 王强 (1003) and O'Neil (1004), and ordering by employee number puts 王强
    // first. The date arrives as a real timestamp, since to_char can format it, and the quote in
    // x'y comes back unchanged.
    EXPECT_EQ(s(runFirstRow(call)), "王强|102|2024-02-29|x'y");

    // An empty number is refused here, while BindReportSql turns it into NULL.
    def.Params[1].Value.clear();
    EXPECT_EQ(s(BuildProcedureCall(def).Refusal), "参数“P_DEPT”的值“”不是有效的数字");
    def.Params[1].Value = QStringLiteral("102");
    // Eight digits are not enough: 30 February is no calendar day, while 29 February 2024 above is
    // accepted.
    def.Params[2].Value = QStringLiteral("20240230");
    EXPECT_EQ(s(BuildProcedureCall(def).Refusal), "参数“P_DAY”的值“20240230”不是有效的日期");
    // The valid date goes back in so that the function name is the only thing left to refuse.
    def.Params[2].Value = QStringLiteral("20240229");
    def.ProcName = QStringLiteral("TEST_RPT_STAFF(1,2,3) --");
    EXPECT_FALSE(BuildProcedureCall(def).Refusal.isEmpty());
}

TEST_F(ReportRules, ALayoutDrawsTheTitleColumnsAndTheRowsWithTheirSums)
{
    ReportEngine engine;
    // A bar in a column title splits it into a group and its own title, so 金额 stands over 本月 and
    // 上月 and the header takes two rows. Of the grid's height of 600 the header uses 2 × 60,
    // leaving 480: four rows of 100 fit and a fifth would not.
    ASSERT_TRUE(engine.LoadFromStream(
        QStringLiteral("<report width=\"210\" height=\"100\">"
                       "<text left=\"100\" top=\"50\" width=\"1900\" height=\"80\" size=\"14\" bold=\"1\" align=\"center\" "
                       "field=\"医院名称\"/>"
                       "<text left=\"100\" top=\"140\" width=\"1900\" height=\"60\">科室：[参数dataset.\"KS\"]，制表："
                       "[参数dataset.\"员工姓名\"] [别的.\"X\"]</text>"
                       "<text left=\"1500\" top=\"900\" width=\"400\" height=\"60\" field=\"XT_PAGE\"/>"
                       "<grid left=\"100\" top=\"220\" width=\"1800\" height=\"600\" headerHeight=\"60\" rowHeight=\"100\">"
                       "<column field=\"XM\" title=\"姓名\" width=\"600\" footer=\"合计\"/>"
                       "<column field=\"JE\" title=\"金额|本月\" width=\"600\" align=\"right\" footer=\"sum\"/>"
                       "<column field=\"JE2\" title=\"金额|上月\" width=\"600\" align=\"right\" footer=\"count\"/>"
                       "</grid></report>")
            .toUtf8(),
        QStringLiteral("人员")));
    using V = TemplateDataset::Value;
    auto data = std::make_shared<TemplateDataset>();
    std::vector<std::vector<V>> rows;
    // The amounts run from 1.25 to 7.25 and are given as decimal text. Their sum is 28 + 7 × 0.25
    // = 29.75.
    for (int i = 1; i <= 7; ++i)
        rows.push_back({V{TemplateDataset::Text, QStringLiteral("人员%1").arg(i)},
                        V{TemplateDataset::Number, QStringLiteral("%1.25").arg(i)},
                        V{TemplateDataset::Number, QString::number(i)}});
    data->setRows({"XM", "JE", "JE2"}, rows);
    std::vector<RParam> params = {rulesParam("KS", 1, QStringLiteral("内科"))};
    // Both datasets are set before PrepareReport, which fills the grid from the main one and the
    // title texts from the other.
    engine.SetDataset(ReportEngine::MainDatasetName(), data);
    engine.SetDataset(ReportEngine::TitleDatasetName(), BuildTitleDataset(params, true));
    PageDocument doc;
    engine.PrepareReport(doc);
    ASSERT_EQ(doc.pageCount(), 2) << "four rows of 100 fit under the two header rows";
    const QStringList first = pageTexts(doc, 0);
    EXPECT_TRUE(first.contains("测试医院"));
    // A reference to a dataset the engine was not given stays in the text as written, brackets
    // included.
    EXPECT_TRUE(first.contains("科室：内科，制表：张明 [别的.\"X\"]")) << s(first.join(u'/'));
    EXPECT_TRUE(first.contains("第1页"));
    EXPECT_TRUE(first.contains("金额") && first.contains("本月") && first.contains("上月"));
    EXPECT_TRUE(first.contains("人员1"));
    // Rows 5 to 7 move to the second page, and the footer follows the last row.
    const QStringList second = pageTexts(doc, 1);
    EXPECT_TRUE(second.contains("第2页"));
    EXPECT_TRUE(second.contains("人员7"));
    EXPECT_TRUE(second.contains("合计"));
    EXPECT_TRUE(second.contains("29.75")) << "the sum of the amounts, exact";
    EXPECT_TRUE(second.contains("7")) << s(second.join(u'/'));
    EXPECT_EQ(doc.paperHeightMm(), 100);

    // No rows: the texts and the header still print.
    data->setRows({"XM", "JE", "JE2"}, {});
    // This is the same dataset object, now emptied, and the layout loaded above is still in use.
    engine.SetDataset(ReportEngine::MainDatasetName(), data);
    PageDocument empty;
    engine.PrepareReport(empty);
    ASSERT_EQ(empty.pageCount(), 1);
    EXPECT_TRUE(pageTexts(empty, 0).contains("姓名"));
    EXPECT_TRUE(pageTexts(empty, 0).contains("测试医院"));
}

TEST_F(ReportRules, WithoutALayoutTheReportsNameStandsOverEveryColumn)
{
    ReportEngine engine;
    // Empty layout data is accepted: the engine then builds a plain table of its own under the
    // given name.
    ASSERT_TRUE(engine.LoadFromStream({}, QStringLiteral("药品目录")));
    auto data = std::make_shared<TemplateDataset>();
    // The column aliases become the headings. The condition keeps departments 101 and 102.
    data->open(db, "select BMBH00 as 编号, BMMC00 as 名称 from BM_BMBM00 where BMBH00 < 103 order by BMBH00");
    engine.SetDataset(ReportEngine::MainDatasetName(), data);
    PageDocument doc;
    engine.PrepareReport(doc);
    const QStringList texts = pageTexts(doc, 0);
    // The name comes first, then the headings, then the cells row by row; the first six texts end
    // with the number of the second row.
    EXPECT_EQ(s(texts.mid(0, 6).join(u'/')), "药品目录/编号/名称/101/内科/102");

    // Well-formed XML with a root other than report is refused, and so is the unclosed XML after
    // it.
    EXPECT_FALSE(engine.LoadFromStream("<layout/>", "x"));
    EXPECT_FALSE(engine.LoadFromStream("<report><text>", "x"));
    EXPECT_FALSE(engine.LastError().isEmpty());
}

TEST_F(ReportRules, TheDefinitionIsReadWithItsParametersInOrder)
{
    // B goes in before A so that the order can only come from XH0000.
    addParam("R1", 2, "B", "乙", 4, 2, "select 1, 2", "0", "Y", "PROC_B");
    addParam("R1", 1, "A", "甲", 1, 1, {}, "0", "N", "PROC_A");
    addParam("R1", 3, "C", "丙", 0, 1, "username", "1");
    addParam("R1", 4, "D", "丁", 9, 1);
    setSql("R1", {"select 1", "as one"});
    ReportDefinition def;
    ASSERT_TRUE(LoadReportDefinition(db, "R1", def));
    EXPECT_EQ(s(def.Name), "科室人员");
    EXPECT_TRUE(def.isSqlReport());
    ASSERT_EQ(def.Params.size(), 4u);
    QStringList controls;
    for (const RParam& p : def.Params)
        controls << p.Name + u'=' + p.ControlName;
    // A and B get numbered controls. C is a system value with edit kind 0 and D has edit kind 9,
    // and neither gets one.
    EXPECT_EQ(s(controls.join(u',')), "A=param1,B=param2,C=,D=");
    // A names PROC_A, B names PROC_B, and C and D name none, so the empty names do not overwrite
    // the last one found.
    EXPECT_EQ(s(def.ProcName), "PROC_B") << "the last typed parameter that names one";
    // Two spaces follow each stored line, the last one too, which keeps words at the line ends
    // apart.
    EXPECT_EQ(s(LoadReportSql(db, "R1")), "select 1  as one  ");
    EXPECT_FALSE(LoadReportDefinition(db, "R9", def));
}

}  // namespace
