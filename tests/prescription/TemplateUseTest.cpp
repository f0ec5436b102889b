// An order template taken into a prescription page: the chosen lines become unsaved lines
// of the page with the pharmacy's price and the patient's insurance class, drugs the
// pharmacy does not keep are named and left out, and the checks (permissions, dictionary,
// recent use) can stop the whole application. The page is a recording one: the rules run
// without a window.
#include "common/WsParams.h"
#include "common/PageTag.h"
#include "db/Parameter.h"
#include "login/Session.h"
#include "prescription/TemplateUse.h"
#include "support/DataModuleSuite.h"
#include "support/TestText.h"
#include "support/TestLogin.h"

#include <gtest/gtest.h>

namespace {

// The lines of a page as the application writes them.
class RecordingLines : public ITemplateLineTarget {
public:
    // The returned index is zero-based and is what the other calls take as row. A new line starts
    // with SFZBY0 set to N and nothing else, so whatever else a test reads was written by the
    // application or the routine below.
    int AppendLine() override
    {
        rows.push_back({{QStringLiteral("SFZBY0"), QStringLiteral("N")}});
        return int(rows.size()) - 1;
    }
    // The row isn't checked here, so it must come from an earlier AppendLine. A field not yet in
    // the map is added, one already there is overwritten.
    void SetValue(int row, const QString& field, const QVariant& value) override { rows[size_t(row)][field] = value; }
    // A field that was not set reads as an empty string, so unset and empty look the same to the
    // caller.
    QString Text(int row, const QString& field) const override
    {
        return rows[size_t(row)].value(field).toString();
    }
    // Logs the call as "row:kind" in call order, then plays the database's part. With
    // totalByRoutine empty, YPZSL0 stays untouched, as if the routine had found no total.
    void CalcDrugLineTotal(int row, const QString& kind) override
    {
        totals << QStringLiteral("%1:%2").arg(row).arg(kind);
        // The line total of the database's routine: dose × 3 a day × days, in outpatient units.
        if (!totalByRoutine.isEmpty())
            rows[size_t(row)][QStringLiteral("YPZSL0")] = totalByRoutine;
    }
    void SetHerbalDoses(const QString& doses) override { herbalDoses = doses; }
    QString HerbalDoses() const override { return herbalDoses; }
    void FocusGrid() override { ++focused; }
    // Does nothing, so row numbers stay put when a test applies several templates to one page.
    void RemoveBlankLines() override {}
    int LineCount() const override { return int(rows.size()); }

    // Reads with at(), so a row that was not appended throws and fails the test instead of reading
    // past the vector.
    QString field(int row, const char* name) const { return rows.at(size_t(row)).value(QString::fromLatin1(name)).toString(); }

    std::vector<QVariantMap> rows;
    QStringList totals;
    QString totalByRoutine;
    // Starts at 3 so that a template's own number of doses, 5 in the herbal test, shows up as a
    // change.
    QString herbalDoses = QStringLiteral("3");
    int focused = 0;
};

// Seeds a small pharmacy, three templates and an insured patient, then lets each test apply chosen
// template lines to the recording page. Tests alter context, WsParams or single rows first and
// afterwards read the page's fields and the message boxes.
class TemplateUseRulesTest : public DataModuleSuite {
protected:
    void SetUp() override
    {
        DataModuleSuite::SetUp();
        // The same fixed ids are inserted again for every test, so one test's rows must not reach
        // the next.
        discardRowsAtTheEnd();
        // WsParams is shared by the whole program and some tests change it, so each test starts
        // from a reset one.
        ResetWsParams();
        LogInDoctor();
        db.exec("insert into BM_BMBM00 (BMBH00, BMMC00, BMXZ00) values (96601, '门诊西药房', '2'), (96602, '中药房', '3')");
        db.exec("insert into BM_YD0000 (YPNM00, YPMC00, YPTYM0, YPMCLB, YPGG00, LBBH00, JLDW00, MZFYDW, ZYFYDW, KCDW00, "
                "M2J000, Z2J000, K2J000, F2J000, LSJ000, QZFS00, NDJCTS) values "
                "(96001, '阿莫西林胶囊', '阿莫西林', '0', '0.25g*24粒', '0', 'g', '粒', '粒', '盒', 0.25, 0.25, 6, 1, 12.00, '0', null), "
                "(96002, '布洛芬片', null, '0', '0.1g*20片', '0', 'g', '片', '片', '盒', 0.1, 0.1, 2, 1, 8.00, '0', '饭后服用'), "
                "(96003, '氨溴索片', null, '0', '30mg*20片', '0', 'mg', '片', '片', '盒', 30, 30, 600, 1, 10.00, '0', null), "
                "(96004, '黄芪', null, '0', '饮片', '2', 'g', 'g', 'g', 'kg', 1, 1, 1000, 1, 120.00, '0', null)");
        // 布洛芬片 is prescribed by the tablet (its outpatient unit, 0.1 g each);
        // 阿莫西林胶囊 has a factor but no such unit: its dose stays in grams.
        db.exec("update BM_YD0000 set MZKFDW='片', F2J000=0.1 where YPNM00=96002");
        db.exec("update BM_YD0000 set F2J000=0.25 where YPNM00=96001");
        // 96003 gets no stock row, which makes it the drug the pharmacy does not keep. 96004 is
        // stocked at 96602 alone, so the herbal test has to switch pharmacy.
        db.exec("insert into YF_YPKCXX (YFBMBH, YPNM00, SJKCSL, PDXH00, ZTBZ00) values "
                "(96601, 96001, 1000, '1', '0'), (96601, 96002, 1000, '1', '0'), (96602, 96004, 10000, '1', '0')");
        // Three times in one day: over the 3 days of a template line this gives the 9 in ZXCS00.
        db.exec("insert into BM_PC0000 (PCID00, PCMC00, ZQCD00, ZQDW00, ZQCS00) values ('96t', '每日三次', 1, '天', 3)");
        db.exec("insert into BM_YPYF00 (YFID00, YPYFMC, PYSM00, WBSM00) values ('96k', '口服', 'kf', 'kf')");
        // The row's 1, 2 and 3 are the values given to context.cover below. Just 96001 has such a
        // row, so the other drugs show what happens without one.
        db.exec("insert into BM_YBSFDY (SFYP00, SFXMID, YBZXLB, YBBRLB, FBBH00, YBLB00, ZFBL00) values "
                "('Y', 96001, '1', '2', '3', '4', 0.1)");
        db.exec("insert into XT_YZMBLB (MBLBID, MBLBBH, SYMBYS, SYMBKS, MBGS00, MBLBMC) values "
                "(96100, '00', 1001, 0, '0', '张明医嘱模板')");
        db.exec("insert into XT_YZMB00 (MBID00, MBLBID, MBMC00, PYSM00, WBSM00, YXBZ00) values "
                "(96201, 96100, '上感', 'sg', 'hd', '1'), (96202, 96100, '补气', 'bq', 'pr', '1'), "
                "(96203, 96100, '单药', 'dy', 'uq', '1')");
        // One group of three lines, the second repeating the first's drug; a drug the
        // pharmacy does not keep; and a template of one line alone.
        db.exec("insert into XT_YPMBMX (MXID00, MBID00, YPLB00, YPNM00, YPMC00, JL0000, YFID00, PCID00, YYSJ00, YYSJDW, "
                "YPZSL0, ZLDW00, ZB0000, ZBBH00, ZNXH00, YYZF00, QZFS00) values "
                "(96301, 96201, '0', 96001, '阿莫西林胶囊', 0.5, '96k', '96t', 3, '天', 4.5, '粒', '0', 1, 1, '饭后', '0'), "
                "(96304, 96201, '0', 96001, '阿莫西林胶囊', 0.5, '96k', '96t', 3, '天', 4.5, '粒', '1', 1, 2, null, '0'), "
                "(96302, 96201, '0', 96002, '布洛芬片', 0.2, '96k', '96t', 3, '天', 1.8, '片', '1', 1, 3, null, '0'), "
                "(96303, 96201, '0', 96003, '氨溴索片', 30, '96k', '96t', 3, '天', 270, '片', '0', 2, 0, null, '0'), "
                "(96305, 96203, '0', 96001, '阿莫西林胶囊', 0.5, '96k', '96t', 3, '天', 4.5, '粒', '0', 4, 0, null, '0')");
        // The herbal line carries a number of doses, 5, where the western lines carry days, a
        // frequency and a total.
        db.exec("insert into XT_YPMBMX (MXID00, MBID00, YPLB00, YPNM00, YPMC00, JL0000, YFID00, TS0000, XMYFMC, ZBBH00, "
                "ZNXH00, QZFS00) values (96311, 96202, '1', 96004, '黄芪', 15, '96k', 5, '先煎', 1, 0, '0')");
        context.tag = PageTag::Western;
        context.kind = QStringLiteral("0");
        context.pharmacyCode = QStringLiteral("96601");
        context.pharmacyName = QStringLiteral("门诊西药房");
        context.number = QStringLiteral("96000001");
        // The same patient id is used for the earlier prescription in the recent use check and for
        // the card check.
        context.BRID00 = QStringLiteral("96501");
        // An insured patient: the insurance view gives price and class.
        context.cover = PatientCover(QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("2"));
    }

    TemplateUseContext context;
    RecordingLines page;
    // The order matters: 96304 repeats the drug of 96301 and has to follow it directly to be
    // dropped as a repeat.
    const QStringList western{"96301", "96304", "96302", "96303"};
};

TEST_F(TemplateUseRulesTest, ATemplatesLinesJoinThePageAndAMissingDrugIsNamed)
{
    const TemplateUseOutcome out = ApplyTemplateDrugLines(db, western, context, page);
    EXPECT_FALSE(out.refused);
    ASSERT_EQ(out.applied, 2) << "the drug repeated right after itself is taken once";
    // The drug's note first, then what the pharmacy does not keep.
    const auto shown = boxes.take();
    // Stops here on a wrong count, since the checks below index both boxes.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(s(shown[0].text), "布洛芬片:饭后服用");
    EXPECT_EQ(s(shown[1].text), "药房门诊西药房没有药品\"氨溴索片(96003)\"");
    EXPECT_EQ(shown[1].kind, IMessageBoxes::Information);
    EXPECT_EQ(s(out.missing.join(u',')), "\"氨溴索片(96003)\"");

    EXPECT_EQ(s(page.field(0, "YPMC00")), "阿莫西林胶囊");
    EXPECT_EQ(s(page.field(0, "CFLSH0")), "96000001");
    EXPECT_EQ(s(page.field(0, "CFMXZT")), "2");
    EXPECT_EQ(s(page.field(0, "CFDW00")), "粒");
    EXPECT_EQ(s(page.field(0, "LSDJ00")), "0.5") << "12.00 a box of 6 g, 0.25 g a capsule";
    // The dose stays 0.5 g although F2J000 is 0.25, because 96001 has no MZKFDW to convert it to.
    EXPECT_EQ(s(page.field(0, "CSL000") + page.field(0, "JLDW00")), "0.5g");
    EXPECT_EQ(s(page.field(1, "CSL000") + page.field(1, "JLDW00")), "2片") << "0.2 g in tablets of 0.1 g";
    EXPECT_EQ(s(page.field(0, "YFID00") + u'|' + page.field(0, "YFMC")), "96k|口服");
    EXPECT_EQ(s(page.field(0, "PCID00") + u'|' + page.field(0, "PCMC")), "96t|每日三次");
    EXPECT_EQ(s(page.field(0, "ZXCS00")), "9") << "3 a day for 3 days";
    EXPECT_EQ(s(page.field(1, "YPMC00")), "布洛芬片");
    EXPECT_EQ(s(page.field(0, "ZB0000")), "1") << "a grouped template puts its lines in their groups";
    EXPECT_EQ(s(page.field(1, "ZB0000")), "1");
    // The template stores 4.5, and 4.5 / 0.25 g a capsule = 18. The dose agrees: 0.5 g is 2
    // capsules, taken 9 times.
    EXPECT_EQ(s(page.field(0, "YPZSL0")), "18") << "no total from the routine: the template's, in capsules";
    EXPECT_EQ(s(page.field(0, "YBLB00") + u'|' + page.field(0, "ZFBL00")), "4|0.1");
    EXPECT_EQ(s(page.field(1, "YBLB00") + u'|' + page.field(1, "ZFBL00")), "7|1") << "no insurance row";
    EXPECT_EQ(s(page.totals.join(u',')), "0:0,1:0");
    // The grid gets the focus once for the whole application, not once a line.
    EXPECT_EQ(page.focused, 1);
}

TEST_F(TemplateUseRulesTest, MissingDrugsAreListedInOneMessage)
{
    // With its stock row gone 96002 is missing too, so both chosen lines fail and nothing is
    // applied.
    db.exec("delete from YF_YPKCXX where YFBMBH=96601 and YPNM00=96002");
    const TemplateUseOutcome out = ApplyTemplateDrugLines(db, {"96302", "96303"}, context, page);
    EXPECT_EQ(out.applied, 0);
    const auto shown = boxes.take();
    // A box still comes ahead of the list although no line was written. The list itself names both
    // drugs in one box, in the order they were chosen.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(s(shown[1].text), "药房门诊西药房没有药品\"布洛芬片(96002)\",\"氨溴索片(96003)\"");

    // This setting changes the wording for a missing drug: the message now asks for another drug
    // code instead of naming a lack in the pharmacy.
    WsParams.YS_WKCTSFS = QStringLiteral("1");
    ApplyTemplateDrugLines(db, {"96303"}, context, page);
    boxes.expectOne(IMessageBoxes::Information, "门诊西药房药品\"氨溴索片(96003)\" 编码已停用,请选择更换另一药品编码信息");
}

TEST_F(TemplateUseRulesTest, TheTotalIsTakenFromTheTemplateOnlyWhenTheHospitalLetsIt)
{
    // The routine answers 0 here, which counts as no total. With YS_CFXZZDTS at 1 the 0 stays,
    // with 0 the template's 4.5 g is filled in as 18 capsules. Each application adds a line to the
    // same page, hence the rising row numbers.
    page.totalByRoutine = QStringLiteral("0");
    WsParams.YS_CFXZZDTS = QStringLiteral("1");
    ApplyTemplateDrugLines(db, {"96301"}, context, page);
    EXPECT_EQ(s(page.field(0, "YPZSL0")), "0");
    WsParams.YS_CFXZZDTS = QStringLiteral("0");
    ApplyTemplateDrugLines(db, {"96301"}, context, page);
    EXPECT_EQ(s(page.field(1, "YPZSL0")), "18");
    // A total other than zero wins over the template's even while the setting lets the template
    // fill in.
    page.totalByRoutine = QStringLiteral("12");
    ApplyTemplateDrugLines(db, {"96301"}, context, page);
    EXPECT_EQ(s(page.field(2, "YPZSL0")), "12") << "the routine's total stays";
    // An ungrouped template leaves the lines' groups alone.
    ApplyTemplateDrugLines(db, {"96305"}, context, page);
    EXPECT_EQ(s(page.field(3, "ZB0000")), "");
}

TEST_F(TemplateUseRulesTest, ChecksStopTheWholeApplication)
{
    // The doctor's levels.
    context.permissionRefusal = [](const std::vector<QVariantMap>& lines) {
        // Refuses only when it is handed all four lines, so the refusal proves that the check sees
        // the whole choice, before the repeat and the missing drug are dropped.
        return lines.size() == 4 ? QStringLiteral("抗生素权限不足：[阿莫西林胶囊]!") : QString();
    };
    TemplateUseOutcome out = ApplyTemplateDrugLines(db, western, context, page);
    EXPECT_TRUE(out.refused);
    boxes.expectOne(IMessageBoxes::Warning, "抗生素权限不足：[阿莫西林胶囊]!");
    EXPECT_TRUE(page.rows.empty());
    // Takes the check away again, as the same context serves the rest of the test.
    context.permissionRefusal = nullptr;

    // The dictionary's name differs from the template's (switch YS_MBYYSFYZ).
    db.exec("update XT_YPMBMX set YPMC00='阿莫仙' where MXID00=96301");
    // The row has to be in place before the parameters are created and the cached settings loaded
    // from them.
    db.exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00) values ('YS_MBYYSFYZ', 'Y', '8')");
    SysParameter = std::make_unique<Tparameter>(db, QStringLiteral("8"));
    LoadCachedSettings(SysParameter.get());
    out = ApplyTemplateDrugLines(db, western, context, page);
    EXPECT_TRUE(out.refused);
    boxes.expectOne(IMessageBoxes::Warning, "阿莫仙 项目与对应字典信息(名称、取整方式)不符,请修改对应模板后再次引用!");
    EXPECT_TRUE(page.rows.empty());
    // Both the parameters and the cached settings are global. Left switched on, the name check
    // would also stop the applications below, since 96301 still carries the changed name.
    SysParameter.reset();
    LoadCachedSettings(nullptr);

    // The patient had the drug three days ago: said at the end, or a stop where the hospital wants it.
    db.exec("insert into YF_MZCF00 (CFLSH0, BRID00, SRRQ00, SRSJ00, CFZT00) values "
            "('96999', 96501, to_char(localtimestamp - interval '3 days','YYYYMMDD'), '09:00:00', '1')");
    // The line hangs on the prescription by CFLSH0. Its 12 and 粒 are the amount quoted in the
    // message.
    db.exec("insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPZSL0, CFDW00) values "
            "(96999, '96999', 96001, '阿莫西林胶囊', 12, '粒')");
    out = ApplyTemplateDrugLines(db, {"96301"}, context, page);
    EXPECT_EQ(out.applied, 1);
    const auto told = boxes.take();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].kind, IMessageBoxes::Plain);
    EXPECT_TRUE(told[0].text.contains("已开阿莫西林胶囊12粒")) << told[0].text.toStdString();
    // The same finding now refuses the lines instead of just being told.
    WsParams.YS_YYSYTSTS = QStringLiteral("Y;0");
    out = ApplyTemplateDrugLines(db, {"96301"}, context, page);
    EXPECT_TRUE(out.refused);
    EXPECT_EQ(boxes.take().at(0).kind, IMessageBoxes::Warning);
    // The one row comes from the application before; the refused one added nothing.
    EXPECT_EQ(page.rows.size(), 1u);
}

TEST_F(TemplateUseRulesTest, AHerbalTemplateSetsTheDosesAndItsTotals)
{
    context.tag = PageTag::Herbal;
    context.kind = QStringLiteral("2");
    context.pharmacyCode = QStringLiteral("96602");
    // A dose of 15.5 makes the total uneven: 5 × 15.5 = 77.5, which must become 78. The 15 from
    // the set-up would give 75 and show no rounding.
    db.exec("update XT_YPMBMX set JL0000=15.5 where MXID00=96311");
    const TemplateUseOutcome out = ApplyTemplateDrugLines(db, {"96311"}, context, page);
    EXPECT_EQ(out.applied, 1);
    EXPECT_EQ(s(page.herbalDoses), "5");
    // On a herbal page the template's YFID00 goes to ZJYFID.
    EXPECT_EQ(s(page.field(0, "ZJYFID")), "96k");
    EXPECT_EQ(s(page.field(0, "YPZSL0")), "78") << "5 doses of 15.5 g, taken up";
    EXPECT_EQ(s(page.field(0, "XMYFMC")), "先煎");
    EXPECT_EQ(s(page.field(0, "YBLB00") + u'|' + page.field(0, "ZFBL00")), "7|1");
    // The routine runs twice for the one line, first with kind 0 and then with the page's kind 2.
    EXPECT_EQ(s(page.totals.join(u',')), "0:0,0:2");
}

TEST_F(TemplateUseRulesTest, TheTemplateButtonWantsTheOpenPatientsCard)
{
    // The reader is passed in as a function that fills the id and returns whether a card was read.
    // A failed read and another patient's card each refuse with their own message.
    EXPECT_FALSE(TemplateCardCheck([](QString&) { return false; }, "96501"));
    boxes.expectOne(IMessageBoxes::Warning, "请先读卡,才能查询!");
    EXPECT_FALSE(TemplateCardCheck([](QString& id) { id = "96502"; return true; }, "96501"));
    boxes.expectOne(IMessageBoxes::Warning, "此卡非当前病人的卡,请重新读卡!");
    // Blanks round the card's id do not count, and a matching card brings no box.
    EXPECT_TRUE(TemplateCardCheck([](QString& id) { id = " 96501 "; return true; }, "96501"));
    EXPECT_EQ(boxes.pending(), 0u);

    WsParams.WesternRxDrugClasses = {"0", "3"};
    // Nine calls give eight characters, so one kind is empty. Read in order: 0 and 1 for the two
    // western calls, 2 herbal, 7 narcotic, 4 for both lab tags, 5 for exam and other, and nothing
    // for the record page.
    EXPECT_EQ(s(TemplateUseKind(PageTag::Western, 0) + TemplateUseKind(PageTag::Western, 1) +
                TemplateUseKind(PageTag::Herbal, 0) + TemplateUseKind(PageTag::Narcotic, 0) +
                TemplateUseKind(PageTag::Lab, 0) + TemplateUseKind(PageTag::LabLN, 0) +
                TemplateUseKind(PageTag::Exam, 0) + TemplateUseKind(PageTag::Other, 0) +
                TemplateUseKind(PageTag::Record, 0)),
              "01274455");
    WsParams.WesternRxDrugClasses = {"0", "1", "3"};
    // With class 1 among the western classes the same call gives 6 instead of 0.
    EXPECT_EQ(s(TemplateUseKind(PageTag::Western, 0)), "6");
}

}  // namespace
