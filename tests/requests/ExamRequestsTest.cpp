// The exam pages' rules: the panel's refusals, a charged exam refused for modification,
// one exam request with its ticked details and body part, the catalogue page's ticked
// items as separate requests and its refusal of an item without a department, and the
// nesting of the catalogue pages' code trees.
#include "RequestFixture.h"
#include "common/PageTag.h"
#include "common/VisitContext.h"
#include "db/UnitOfWork.h"
#include "requests/ExamRequests.h"
#include "requests/LabRequests.h"
#include "requests/LisFakeFolder.h"

namespace examrequeststest {

using namespace reqtest;

std::string s(const QString& t)
{
    return t.toStdString();
}

class ExamRequestsTest : public RequestDb {
protected:
    static SaveVisitValues saveVisit(PageTag tag)
    {
        SaveVisitValues sv = RequestDb::saveVisit(tag);
        sv.BRXM00 = "陈明";
        return sv;
    }
    // Runs one part as the visit's save runs it; false when it refused or stopped.
    bool runSave(IVisitSavePart& part, PageTag tag)
    {
        const SaveVisitValues sv = saveVisit(tag);
        SaveRun run(db, sv);
        if (!part.TakesPart(run))
            return false;
        if (!part.CheckBeforeSave(run))
            return false;
        try {
            if (!WriteAskingOutside(db, run.answers(), [&](UnitOfWork& work) { part.Write(work, run); }))
                return false;
        } catch (const SaveStopped& e) {
            e.stop().show();
            return false;
        }
        part.AfterCommit(run);
        return true;
    }
    VisitContext context;
};

// The panel's refusals come in their order.
TEST_F(ExamRequestsTest, ThePanelsRefusalsInTheirOrder)
{
    ExamEntry ok;
    ok.ZLXMID = "96006";
    ok.ZLXMJC = "清创缝合";
    ok.YJKSBH = "6202";
    ok.details = {{"96061", "清创", true}, {"96062", "缝合", false}};
    EXPECT_EQ(s(ExamRequests::CheckEntry(ok, true)), "");
    EXPECT_EQ(s(ExamRequests::CheckEntry(ok, false)), "挂号无效，不能保存");
    ExamEntry e = ok;
    e.YJKSBH.clear();
    e.ZLXMJC.clear();
    EXPECT_EQ(s(ExamRequests::CheckEntry(e, true)), "没有指定执行科室，不能保存");
    e = ok;
    e.ZLXMJC = "  ";
    EXPECT_EQ(s(ExamRequests::CheckEntry(e, true)), "没有输入诊疗项目，不能保存");
    e = ok;
    e.details[0].picked = false;
    EXPECT_EQ(s(ExamRequests::CheckEntry(e, true)), "细项至少要选择一个！");
}

// The exam page writes its panel as one request with the ticked details, the body part as
// its note and the executing department; a charged exam cannot be modified.
TEST_F(ExamRequestsTest, AnExamIsWrittenFromThePanelAndAChargedOneIsNotModified)
{
    context.EditFlagExam = 2;
    ExamEntry entry;
    entry.ZLXMID = "96006";
    entry.ZLXMJC = "清创缝合";
    entry.YJKSBH = "6202";
    entry.note = "左手 '; delete from YJ_YW0000; --";
    entry.memo = "外伤";
    entry.details = {{"96061", "清创", true}, {"96062", "缝合", false}};
    ExamSavePart part(context, [&] { return entry; }, [] { return visit(); });
    EXPECT_FALSE(part.TakesPart(SaveRun(db, saveVisit(PageTag::Other)))) << "only on its own page";
    ASSERT_TRUE(runSave(part, PageTag::Exam));
    EXPECT_EQ(committedRows("select YJDJH0, ZLXMID, YJKSBH, BZ0000, SM0000, XMZT00 from YJ_YW0000"),
              QStringList{part.lastNumber + "|96006|6202|左手 '; delete from YJ_YW0000; --|外伤|0"});
    EXPECT_EQ(committedRows("select ZLXMID from YJ_YWMX00"), QStringList{"96061"});

    admin().exec("UPDATE YJ_YW0000 SET XMZT00 = '2', ZYHGHH = '96200'");
    ExamRequests exams(db);
    exams.Load("96200");
    ASSERT_EQ(exams.Lines().size(), 1u);
    EXPECT_EQ(s(exams.ChangeRefusal(0)), "检验单\"清创缝合\"已经收过费，不能修改！");
    EXPECT_EQ(s(exams.Lines()[0].BWMC00), "左手 '; delete from YJ_YW0000; --") << "the note shows as the body part";
    admin().exec("UPDATE YJ_YW0000 SET XMZT00 = '1'");
    exams.Load("96200");
    EXPECT_EQ(s(exams.ChangeRefusal(0)), "");
    db.rollback();
}

// A new request of an item whose sub-item kind is 1 or 2 starts with every detail ticked.
TEST_F(ExamRequestsTest, TheSubItemKindTicksEveryDetailOfANewRequest)
{
    ExamRequests exams(db);
    for (const char* kind : {"1", "2", "0"}) {
        SCOPED_TRACE(kind);
        admin().exec({"UPDATE BM_ZLZD00 SET SJLBBZ = ? WHERE ZLXMID = 96006", {QString::fromLatin1(kind)}});
        const std::vector<LabDetail> details = exams.DetailsOf("96006", "0", true);
        ASSERT_EQ(details.size(), 2u);
        const bool all = QByteArray(kind) != "0";
        EXPECT_EQ(details[0].picked, all);
        EXPECT_EQ(details[1].picked, all);
    }
    admin().exec("UPDATE BM_ZLZD00 SET SJLBBZ = NULL WHERE ZLXMID = 96006");
    db.rollback();
}

// The catalogue page: a ticked item without a department refuses the whole save before
// anything is written; otherwise every ticked item is a request of its own.
TEST_F(ExamRequestsTest, TickedCatalogueItemsBecomeSeparateRequests)
{
    std::vector<ExamCatalogueRow> rows(3);
    rows[0] = {"96004", "胸部正位片", true, false, "6201", "放射科", "1", "胸部", "'01'", "1"};
    rows[1] = {"96001", "静脉注射", false, false, "6202", "治疗室", "1", {}, {}, {}};
    rows[2] = {"96006", "清创缝合", true, true, "", "", "2", {}, {}, {}};
    ExamCatalogueSavePart part([&] { return rows; }, [] { return QStringLiteral("肺炎"); }, [] { return visit(); });
    EXPECT_FALSE(runSave(part, PageTag::ExamLN));
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("执行科室不能为空!"));
    EXPECT_EQ(committedRows("select count(*) from YJ_YW0000"), QStringList{"0"});
    rows[2].ZXKS00 = "6202";
    rows[2].ZXKSMC = "治疗室";
    ASSERT_TRUE(runSave(part, PageTag::ExamLN));
    ASSERT_EQ(part.written.size(), 2);
    EXPECT_EQ(committedRows("select ZLXMID, YJKSBH, SL0000::int, JZBZ00, ZDMC00, BWMC00 from YJ_YW0000 order by YJDJH0"),
              (QStringList{"96004|6201|1|N|肺炎|胸部", "96006|6202|2|Y|肺炎|"}));
}

// The catalogue lab page: a specialty lists its items and those of the specialties below
// it; every ticked item becomes a request of its own, for 检验科 while departments are fixed.
TEST_F(ExamRequestsTest, TickedCatalogueLabItemsGoToTheLaboratory)
{
    admin().exec("INSERT INTO BM_JYZYZB (ZYZBID, ZYZBBH, ZYZBMC) VALUES (961, '96', '临床'), (962, '9601', '血液'), "
                 "(963, '97', '生化')");
    admin().exec("UPDATE BM_ZLZD00 SET ZYZBID = 962 WHERE ZLXMID IN (96005, 96051)");
    admin().exec("UPDATE BM_ZLZD00 SET SFYXSQ = 'Y' WHERE ZLXMID = 96051");
    std::vector<LabCatalogueRow> rows = LabCatalogueItems(db, "96");
    EXPECT_TRUE(LabCatalogueItems(db, "97").empty());
    EXPECT_TRUE(LabCatalogueItems(db, "%").empty()) << "a typed wildcard is no code";
    admin().exec("UPDATE BM_ZLZD00 SET ZYZBID = NULL WHERE ZLXMID IN (96005, 96051)");
    admin().exec("UPDATE BM_ZLZD00 SET SFYXSQ = 'N' WHERE ZLXMID = 96051");
    admin().exec("DELETE FROM BM_JYZYZB WHERE ZYZBID IN (961, 962, 963)");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(s(rows[0].ZLXMJC), "血常规");
    EXPECT_EQ(s(rows[0].ZXKSMC), "检验科");
    rows[0].ticked = true;
    rows[1].ticked = true;
    rows[1].urgent = true;
    rows[1].SL0000 = "2";
    rows[1].ZXKS00 = "6202";
    // With the laboratory on: each request is told to it after the commit, none before.
    admin().exec("UPDATE BM_ZLZD00 SET JKBH01 = CASE ZLXMID WHEN 96005 THEN 'XCG' WHEN 96051 THEN 'WBC' "
                 "WHEN 96052 THEN 'RBC' ELSE NULL END");
    admin().exec("UPDATE BM_BMBM00 SET JKBH01 = 'NK01' WHERE BMBH00 = 6101");
    LisFakeFolder lis;
    lis.connect(dir.path());
    LisConnection link;
    link.objects = [] { return &ConnectedLisObjects(); };
    LabCatalogueSavePart part([&] { return rows; }, [this] { return LabDepartmentId(db); }, [] { return visit(); },
                               [] { return QString(); }, link);
    int callsAtCommit = -1;
    part.afterCommit = [&] { callsAtCommit = int(lis.operations().size()); };
    ASSERT_TRUE(runSave(part, PageTag::LabLN));
    EXPECT_EQ(part.written.size(), 2);
    EXPECT_EQ(committedRows("select ZLXMID, YJKSBH, SL0000::int, JZBZ00, YJFZH0 = YJDJH0::numeric from YJ_YW0000 "
                            "order by YJDJH0"),
              (QStringList{"96005|6203|1|N|t", "96051|6203|2|Y|t"}));
    const QStringList ops = lis.operations();
    for (const QString& number : part.written) {
        const QString group = QString::number(number.toLongLong());
        EXPECT_TRUE(ops.contains("AddLab|" + group + "|96200")) << s(group) << " " << s(ops.join(u' '));
    }
    EXPECT_TRUE(lis.calls().contains("SetField|Priority|T|S")) << "the urgent row goes as urgent";
    EXPECT_GT(callsAtCommit, 0) << "told once the rows were committed";

    // A save the restriction refuses rolls back: the laboratory hears nothing of it.
    lis.clear();
    admin().exec("insert into XT_YJTSXZ (ZLXMID, XZLX00, ZDSL00, TSXX00) values (96051, 2, NULL, '须经审批')");
    EXPECT_FALSE(runSave(part, PageTag::LabLN));
    boxes.expectOne(IMessageBoxes::Error, QStringLiteral("错误：须经审批"));
    EXPECT_EQ(committedRows("select count(*) from YJ_YW0000"), QStringList{"2"});
    EXPECT_TRUE(lis.calls().isEmpty()) << s(lis.calls().join(u' '));
    admin().exec("UPDATE BM_BMBM00 SET JKBH01 = NULL WHERE BMBH00 = 6101");
}

// With WsParams.YS_FYZLDSFZJJZ "M" the doctor is asked before the save, for each ticked
// item of another department, whether to charge it at once; the charge is part of the
// save's one commit.
TEST_F(ExamRequestsTest, CatalogueLabItemsOfOtherDepartmentsAreChargedAtOnceOnRequest)
{
    WsParams.YS_FYZLDSFZJJZ = YesNoM::M;
    WsParams.YS_JYDGZXKS = false;
    std::vector<LabCatalogueRow> rows(2);
    rows[0].ZLXMID = "96005";
    rows[0].ZLXMJC = "血常规";
    rows[0].ZXKS00 = "6203";
    rows[0].ticked = true;
    rows[1].ZLXMID = "96051";
    rows[1].ZLXMJC = "白细胞计数";
    rows[1].ZXKS00 = "6101";  // the login department's own: not asked
    rows[1].ticked = true;
    LisConnection link;
    LabCatalogueSavePart part([&] { return rows; }, [this] { return LabDepartmentId(db); }, [] { return visit(); },
                               [] { return QString(); }, link);
    boxes.answer(IMessageBoxes::Yes);
    ASSERT_TRUE(runSave(part, PageTag::LabLN));
    const auto asked = boxes.take();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(s(asked[0].text), "是否对 血常规 进行直接扣费？");
    EXPECT_EQ(s(asked[0].caption), "提示");
    EXPECT_EQ(committedRows("select ZLXMID, XMZT00, coalesce(SFDJH0, 0) > 0 from YJ_YW0000 order by YJDJH0"),
              (QStringList{"96005|2|t", "96051|0|f"}));
    EXPECT_EQ(committedRows("select count(*) from SF_BRFY00"), QStringList{"1"});
}

// The exams of a catalogue start with their first valid executing department, or none.
TEST_F(ExamRequestsTest, CatalogueExamsStartWithTheirFirstValidDepartment)
{
    admin().exec("INSERT INTO BM_JCMLMX (JCMLID, JCMLMC, FLID00, CC0000, PXH000) VALUES (961, '放射', 0, 1, 1), "
                 "(962, '胸部', 961, 2, 1)");
    admin().exec("UPDATE BM_ZLZD00 SET JCMLID = 962 WHERE ZLXMID = 96004");
    admin().exec("INSERT INTO XT_KSZXXM (ZLXMID, ZXKSBH, YXBZ00) VALUES (96004, 6101, 'N'), (96004, 6201, 'Y')");
    const std::vector<ExamCatalogueNode> tree = ExamCatalogue(db);
    const std::vector<ExamCatalogueRow> rows = ExamCatalogueItems(db, "962");
    admin().exec("UPDATE XT_KSZXXM SET YXBZ00 = 'N'");
    const std::vector<ExamCatalogueRow> without = ExamCatalogueItems(db, "962");
    admin().exec("DELETE FROM XT_KSZXXM");
    admin().exec("UPDATE BM_ZLZD00 SET JCMLID = NULL WHERE ZLXMID = 96004");
    admin().exec("DELETE FROM BM_JCMLMX");
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_EQ(s(tree[1].FLID00), "961");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(s(rows[0].ZLXMJC), "胸部正位片");
    EXPECT_EQ(s(rows[0].ZXKS00 + u':' + rows[0].ZXKSMC), "6201:放射科");
    EXPECT_FALSE(rows[0].ticked);
    ASSERT_EQ(without.size(), 1u);
    EXPECT_EQ(s(without[0].ZXKS00 + without[0].ZXKSMC), "") << "no department: the save will ask for one";
    db.rollback();
}

// The specialty tree: a code goes under the nearest earlier code that is its prefix
// (compared in upper case), a code without one is a top node, and the tree is at most 20
// levels deep.
TEST(CodeTree, ACodeNestsUnderItsNearestPrefix)
{
    const struct {
        const char* what;
        std::vector<std::pair<QString, QString>> entries;
        const char* tree;  // name:parent:depth in node order
    } cases[] = {
        {"nested", {{"血液", "0101"}, {"临床", "01"}, {"生化", "02"}, {"体液", "0102"}, {"肝功", "0201"}},
         "临床::0 血液:临床:1 体液:临床:1 生化::0 肝功:生化:1"},
        {"deeper levels forgotten", {{"A", "a"}, {"AB", "ab"}, {"ABC", "abc"}, {"AC", "ac"}, {"B", "b"}},
         "A::0 AB:A:1 ABC:AB:2 AC:A:1 B::0"},
        {"prefix missing", {{"X1", "0301"}, {"X", "04"}, {"Y", "0401"}}, "X1::0 X::0 Y:X:1"},
        {"case blind", {{"甲", "ab"}, {"乙", "ABC"}}, "甲::0 乙:甲:1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<CodeTreeNode> nodes = BuildCodeTree(c.entries);
        QStringList shown;
        for (const CodeTreeNode& n : nodes)
            shown << n.name + u':' + (n.parent >= 0 ? nodes[size_t(n.parent)].name : QString()) + u':' +
                         QString::number(n.depth);
        EXPECT_EQ(s(shown.join(u' ')), c.tree);
    }
    // Twenty-five ever longer codes: the deepest level holds the rest side by side.
    std::vector<std::pair<QString, QString>> chain;
    for (int i = 1; i <= 25; ++i)
        chain.emplace_back(QString::number(i), QString(i, u'7'));
    const std::vector<CodeTreeNode> nodes = BuildCodeTree(chain);
    EXPECT_EQ(nodes[18].depth, 18);
    EXPECT_EQ(nodes[19].depth, 19);
    EXPECT_EQ(nodes[24].depth, 19);
    EXPECT_EQ(nodes[24].parent, 18);
}

}  // namespace examrequeststest
