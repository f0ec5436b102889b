// The rules of the order templates without the window: the category tree built from its
// codes, the category procedure, the total of a western line, group numbering and the
// herbal checks.
#include "TemplateFixture.h"
#include "db/DbError.h"
#include "templates/OrderCategories.h"
#include "templates/OrderTemplateLines.h"
#include "templates/OrderTemplates.h"
#include "widgets/CodeTree.h"

#include "db/DbResult.h"

namespace {

// Calls the template rules directly against the test database and in-memory models, and checks the
// rows, field texts and message boxes that result. The tree and category cases work on code
// strings in which a child's code is its parent's code plus two digits, so order, parentage and
// moves can be read from the codes alone. The line cases fill a line model or a herbal sheet by
// hand, call one rule and read the fields back. A refusal shows up as a scripted box, which has to
// be taken before pending() can be expected to be zero.
class TemplateRules : public TemplateFixture {};

// Turns a node list into one string, so that a whole tree is compared in a single check. A node's
// parent is an index into the same vector and a negative one marks a root, printed as "-". Codes
// 00 and 0001 below it give "00<- 0001<00".
std::string TemplateTreeShape(const std::vector<TreeNode>& nodes)
{
    // "code<parent code" for every node, in absolute-index order.
    std::string out;
    for (const TreeNode& n : nodes) {
        if (!out.empty())
            out += ' ';
        out += n.code.toStdString() + '<' + (n.parent < 0 ? std::string("-") : nodes[n.parent].code.toStdString());
    }
    return out;
}

TEST_F(TemplateRules, TreeRowsHangUnderTheNearestCodeThatBeginsTheirs)
{
    // The first case hands the codes over unsorted and still expects them in code order, so
    // sorting belongs to what is checked. In the last case 01 does not begin with 00, which makes
    // it a second root and not a child.
    const struct {
        QStringList codes;
        const char* shape;
    } cases[] = {
        {{"0002", "000101", "00", "0001"}, "00<- 0001<00 000101<0001 0002<00"},
        // Going up from 000101 and 0001 the search finds 00.
        {{"00", "0001", "000101", "0003"}, "00<- 0001<00 000101<0001 0003<00"},
        {{"00", "01"}, "00<- 01<-"},
    };
    for (const auto& c : cases) {
        QList<QPair<QString, QString>> rows;
        for (const QString& code : c.codes)
            rows << qMakePair(code, QStringLiteral("n") + code);
        EXPECT_EQ(TemplateTreeShape(BuildTreeNodes(rows, false, false)), c.shape) << c.codes.join(u',').toStdString();
    }
}

TEST_F(TemplateRules, CategoriesAreAddedRenamedMovedAndDeletedByTheirCodes)
{
    OrderCategories cats(db, OrderScope::Personal, QStringLiteral("个人医嘱模板维护"));
    ASSERT_TRUE(cats.EnsureRoot());
    // The second call has to find the root of the first and leave it alone; the count below would
    // be 2 if it inserted again.
    ASSERT_TRUE(cats.EnsureRoot());
    EXPECT_EQ(count("select count(*) from XT_YZMBLB where SYMBYS=1001 and MBGS00='0'"), 1) << "one root";
    EXPECT_EQ(cell("select MBLBMC from XT_YZMBLB where MBLBBH='00' and SYMBYS=1001"), "张明医嘱模板");
    // Add takes the parent's code and gives the child the next two digits under it: 0001 and 0002
    // below 00, then 000101 below 0001.
    ASSERT_TRUE(cats.Add("00", QStringLiteral("内科"), {}));
    ASSERT_TRUE(cats.Add("00", QStringLiteral("外科"), {}));
    ASSERT_TRUE(cats.Add("0001", QStringLiteral("感冒"), {}));
    EXPECT_EQ(cell("select string_agg(MBLBBH||'='||MBLBMC, ' ' order by MBLBBH) from XT_YZMBLB where SYMBYS=1001"),
              "00=张明医嘱模板 0001=内科 000101=感冒 0002=外科");
    ASSERT_TRUE(cats.Rename("0002", QStringLiteral("儿科"), {}));
    // Moving replaces the front part of each code in the branch. 0001 becomes 000201, the first
    // child of 0002, and its child 000101 becomes 00020101, so no row is left pointing at the old
    // parent.
    ASSERT_TRUE(cats.Move("0001", "0002"));
    EXPECT_EQ(cell("select string_agg(MBLBBH||'='||MBLBMC, ' ' order by MBLBBH) from XT_YZMBLB where SYMBYS=1001"),
              "00=张明医嘱模板 0002=儿科 000201=内科 00020101=感冒")
        << "the branch moves with its codes";
    EXPECT_FALSE(cats.Move("0002", "000201")) << "not below itself";
    // Taking the box here also empties the queue, which the check for no pending box further down
    // depends on.
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE((shown[0].text + shown[0].details).contains(QStringLiteral("不能移动到它自己或它的下级类别中")))
        << shown[0].text.toStdString();
    // Counts that are no longer what goes with it delete nothing.
    EXPECT_EQ(int(cats.Delete("0002", CategoriesBelow{1, 0})), int(CategoryDelete::Changed));
    EXPECT_EQ(count("select count(*) from XT_YZMBLB where SYMBYS=1001"), 4);
    // With counts freshly read by Below the delete goes through and takes the whole branch,
    // leaving the root alone.
    ASSERT_EQ(int(cats.Delete("0002", cats.Below("0002"))), int(CategoryDelete::Deleted));
    EXPECT_EQ(cell("select string_agg(MBLBBH, ' ' order by MBLBBH) from XT_YZMBLB where SYMBYS=1001"), "00");
    // Neither the Changed answer nor the successful delete shows a box of its own; the result
    // value is all the caller gets.
    EXPECT_EQ(boxes.pending(), 0u);
    // Deleted already (by another desk): said, not reported as deleted.
    EXPECT_EQ(int(cats.Delete("0002", {})), int(CategoryDelete::Failed));
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("该医嘱模板类别已被删除，请刷新后再试！"));
}

TEST_F(TemplateRules, DepartmentCategoriesKeepTheirBranchAndNeedAParent)
{
    OrderCategories cats(db, OrderScope::Department, QStringLiteral("科室医嘱模板维护"));
    // The department's root has code 01 and is stored under the department, not the doctor; its
    // name is built from the department's name.
    ASSERT_TRUE(cats.EnsureRoot());
    EXPECT_EQ(cell("select MBLBMC from XT_YZMBLB where MBLBBH='01' and SYMBKS=101 and MBGS00='1'"), "内科医嘱模板");
    ASSERT_TRUE(cats.Add("01", QStringLiteral("常用"), QStringLiteral("1")));
    EXPECT_EQ(cell("select FYID00 from XT_YZMBLB where MBLBBH='0101' and SYMBKS=101"), "1") << "kept with its branch";
    // No row has the code 0199, so there is no parent to hang the new category under, and Add
    // refuses with a message instead of writing an orphan.
    EXPECT_FALSE(cats.Add("0199", QStringLiteral("无父"), QStringLiteral("1")));
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE((shown[0].text + shown[0].details).contains(QStringLiteral("上级模板类别不存在")))
        << shown[0].text.toStdString();
}

TEST_F(TemplateRules, HospitalBranchesTakeTheLowestFreeRoot)
{
    OrderCategories cats(db, OrderScope::Hospital, QStringLiteral("全院医嘱模板维护"));
    given("insert into XT_YZMBLB (MBLBBH, SYMBYS, SYMBKS, MBGS00, MBLBMC, FYID00) values "
          "('Y1', 0, 0, '2', 'a', '7'), ('Y3', 0, 0, '2', 'b', '8')");
    // Y1 and Y3 belong to other branches, so LoadRows creates a root for branch 1 in the gap, Y2,
    // and returns that one row without the other branches' rows.
    DbResult rows = cats.LoadRows(QStringLiteral("1"), QStringLiteral("一院"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(cell("select MBLBBH from XT_YZMBLB where MBLBMC='一院医嘱模板'"), "Y2");
    given("insert into XT_YZMBLB (MBLBBH, SYMBYS, SYMBKS, MBGS00, MBLBMC, FYID00) select 'Y'||g, 0, 0, '2', 'x', '9' "
          "from generate_series(4, 9) g");
    // Y1 to Y9 are all in use after the insert. Branch 5 gets no root and an empty result, and no
    // message box appears.
    EXPECT_EQ(cats.LoadRows(QStringLiteral("5"), QStringLiteral("五院")).size(), 0) << "all nine taken";
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(TemplateRules, TheTotalOfAWesternLineIsRoundedUpToWholeUnits)
{
    // The total is dose times frequency times course, divided by the dose units in one box and
    // rounded up. 2*3*5 is 30, and 30/24 gives 1.25, so 2 boxes; 2*3*8 is exactly 48 and must stay
    // at 2. A dose of 0 leaves the field empty instead of writing 0.
    const struct {
        const char* dose;
        const char* times;
        const char* course;
        const char* perUnit;
        const char* total;
    } cases[] = {{"2", "3", "5", "24", "2"},  // 1.25 boxes
                 {"2", "3", "8", "24", "2"},  // exactly 48 dose units
                 {"1", "1", "1", "3", "1"},
                 {"0", "3", "5", "24", ""}};  // no dose: not worked out
    for (const auto& c : cases) {
        // Both scopes have to give the same total, though the field it is written to depends on
        // the scope, hence TotalField in the check.
        for (OrderScope scope : {OrderScope::Personal, OrderScope::Department}) {
            TemplateLinesModel m;
            m.setColumns(WesternColumns(scope));
            for (const QString& f : WesternExtraFields())
                m.addField(f);
            const int r = m.appendRow();
            m.setValue(r, "JL0000", QString::fromLatin1(c.dose));
            m.setValue(r, "ZQCS00", QString::fromLatin1(c.times));
            m.setValue(r, "YYSJ00", QString::fromLatin1(c.course));
            // The units per box go into both M2J000 and ZHL000, so the expected total does not
            // depend on which of them a scope works with.
            m.setValue(r, "M2J000", QString::fromLatin1(c.perUnit));
            m.setValue(r, "ZHL000", QString::fromLatin1(c.perUnit));
            ComputeTotalQuantity(m, r, scope);
            EXPECT_EQ(m.text(r, TotalField(scope)).toStdString(), c.total) << c.dose << '*' << c.times << '*' << c.course;
        }
    }
    // A cycle length of 1 is dropped from the text, while a larger one is put in front of the
    // unit.
    EXPECT_EQ(CycleUnitText("2", QStringLiteral("周")), QStringLiteral("2周"));
    EXPECT_EQ(CycleUnitText("1", QStringLiteral("天")), QStringLiteral("天"));
}

TEST_F(TemplateRules, GroupsAreNumberedHeadFirstAndMembersTakeTheHeadsValues)
{
    // Mark 0 starts a group and mark 1 joins the line above. The expected text is group number,
    // slash, place in the group. A line alone has place 0; a head with members has place 1, and
    // its group takes one number more, so 0,1,0 gives 2/1 2/2 3/0 where 0,0 gives 1/0 2/0.
    const struct {
        QStringList marks;
        const char* numbers;
    } cases[] = {{{"0", "1", "1"}, "2/1 2/2 2/3"}, {{"0", "0"}, "1/0 2/0"}, {{"0", "1", "0"}, "2/1 2/2 3/0"}};
    for (const auto& c : cases) {
        TemplateLinesModel m;
        m.setColumns(WesternColumns(OrderScope::Department));
        for (const QString& f : WesternExtraFields())
            m.addField(f);
        for (const QString& mark : c.marks)
            m.setValue(m.appendRow(), "ZB0000", mark);
        NumberWesternGroups(m);
        QStringList got;
        for (int r = 0; r < m.rowCount(); ++r)
            got << m.text(r, "ZBBH00") + u'/' + m.text(r, "ZNXH00");
        EXPECT_EQ(got.join(u' ').toStdString(), c.numbers);
    }

    TemplateLinesModel m;
    m.setColumns(WesternColumns(OrderScope::Department));
    for (const QString& f : WesternExtraFields())
        m.addField(f);
    for (int i = 0; i < 3; ++i)
        m.setValue(m.appendRow(), "ZB0000", "0");
    SetGroupMark(m, 0, true, OrderScope::Department);
    EXPECT_EQ(m.text(0, "ZB0000"), "0") << "the first line stays its own";
    SetGroupMark(m, 1, true, OrderScope::Department);
    SetGroupMark(m, 2, true, OrderScope::Department);
    // The course is entered on the head alone; the loop below expects 3 on the two members as
    // well.
    m.setValue(0, "YYSJ00", "3");
    // Filling the head's frequency has to reach all lines of its group, or one group would carry
    // different frequencies. Length 2 and unit 周 are joined to 2周 in YYSJDW.
    FillFrequencyFromLookup(m, 0,
                            LookupRowOf({"PCID00", "PCMC00", "ZQCS00", "ZQCD00", "ZQDW00"},
                                        {"97w", "biw", "2", "2", QStringLiteral("周")}),
                            OrderScope::Department);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(m.text(r, "PCMC00"), "biw") << r;
        EXPECT_EQ(m.text(r, "YYSJDW"), QStringLiteral("2周")) << r;
        EXPECT_EQ(m.text(r, "YYSJ00").toDouble(), 3) << r;
    }
}

TEST_F(TemplateRules, HerbalLinesNeedQuantitiesAndAUsage)
{
    HerbalTemplateLines lines;
    // Six places with only two filled: the last case passes, so empty places are skipped and not
    // reported as herbs without a quantity.
    lines.herbs.resize(6);
    lines.herbs[2] = {QStringLiteral("甘草"), "97002", "10", "g", {}};
    lines.herbs[3] = {QStringLiteral("黄芪"), "97003", "", "g", {}};
    // Each failing case has one fault, so its message is tied to that fault. An empty quantity and
    // one that is not a number get different messages, and both name the herb concerned; the other
    // herb keeps its valid 10 throughout.
    const struct {
        const char* doseCount;
        const char* usage;
        const char* quantity;
        QString warning;
    } cases[] = {{"x", "97j", "5", QStringLiteral("必须填写中药帖数")},
                 {"3", "97j", "", QStringLiteral("必须填写中药\"黄芪\"的每帖用量")},
                 {"3", "97j", "a", QStringLiteral("中药\"黄芪\"的每帖用量填写错误")},
                 {"3", "", "5", QStringLiteral("请输入中药的用法!")},
                 {"3", "97j", "5", QString()}};
    for (const auto& c : cases) {
        // The same sheet serves all cases, so the three varied fields are set anew each time and
        // no fault carries over to the next case.
        lines.doseCount = QString::fromLatin1(c.doseCount);
        lines.usageCode = QString::fromLatin1(c.usage);
        lines.herbs[3].quantity = QString::fromLatin1(c.quantity);
        EXPECT_EQ(CheckHerbalLines(lines), c.warning.isEmpty());
        if (!c.warning.isEmpty())
            boxes.expectOne(IMessageBoxes::Warning, c.warning);
    }
}

TEST_F(TemplateRules, WithOnePharmacyRequiredTheDrugsMustAllBeStockedInOne)
{
    given("insert into BM_BMBM00 (BMBH00, BMMC00, BMXZ00, FLAG00, CZBZ00, YYID00, PXXH00) values "
          "(97601, '西药房', '2', '1', '0', '1', 1), (97602, '急诊药房', '2', '1', '0', '1', 2)");
    // Each pharmacy stocks one of the two drugs, so together they cover the pair but neither does
    // so alone.
    given("insert into YF_YPKCXX (YFBMBH, YPNM00, ZTBZ00) values (97601, 97001, '0'), (97602, 97002, '0')");
    // The same drug given twice, once with blanks around it, counts as one drug and passes. An
    // empty list has nothing to stock and passes too.
    const struct {
        QStringList western;
        bool passes;
    } cases[] = {{{"97001", "97002"}, false}, {{"97001", " 97001 "}, true}, {{}, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(CheckSinglePharmacy(db, c.western, {}), c.passes) << c.western.join(u',').toStdString();
        if (!c.passes)
            boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("对不起,西成药模板中的药品涉及多个药房,不能保存！"));
    }
    // With this row pharmacy 97601 holds both drugs, and the pair refused in the first case is
    // accepted.
    given("insert into YF_YPKCXX (YFBMBH, YPNM00, ZTBZ00) values (97601, 97002, '0')");
    EXPECT_TRUE(CheckSinglePharmacy(db, {"97001", "97002"}, {})) << "one pharmacy now stocks both";
}

}  // namespace
