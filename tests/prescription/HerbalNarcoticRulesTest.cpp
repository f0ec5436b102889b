// The herbal header's rules (pharmacy, usages, decocted doses, checks at save, a herb
// twice) and the narcotic duration limit, over tables of cases and the usage dictionaries.
#include "prescription/HerbalNarcoticRules.h"
#include "support/DataModuleSuite.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

class HerbalNarcoticRules : public DataModuleSuite {
protected:
    void SetUp() override
    {
        // The base class has to run first, as the statements below already use db.
        DataModuleSuite::SetUp();
        discardRowsAtTheEnd();
        // The whole table is emptied, so the lookups can find only the four usages inserted below.
        // From BM_YPYF00 just the ids 881 and 882 are removed, which frees 881 for the insert.
        db.exec("delete from BM_YPZJYF");
        db.exec("delete from BM_YPYF00 where YFID00 in ('881', '882')");
        db.exec("insert into BM_YPZJYF (YFID00, ZJYFMC) values ('01', '煎服'), ('02', '开水冲服'), ('03', '口服(浓煎)'), "
                "('55', '先煎后下')");
        db.exec("insert into BM_YPYF00 (YFID00, YPYFMC, PYSM00, WBSM00) values ('881', '口服', 'kf', 'kf')");
    }
};

TEST_F(HerbalNarcoticRules, AGranulePharmacyTakesNoDecoctionAndTheGranuleUsage)
{
    const struct {
        const char* name;
        const char* code;
        int count;
        // A comma-separated list of pharmacy codes. With "402,408" pharmacy 402 becomes read-only
        // but stays enabled, so the two flags are independent of each other.
        const char* readOnly;  // YS_BYXXZDJYF
        // With B00001 the pharmacy 中药房 gets a default usage, 先煎后下, which it does not get with
        // 100001. 西药房 gets none even there, so hospital and pharmacy name count together.
        const char* hospital;  // DBHospitalID
        bool enabled, readOnlyResult, defaultUsage;
        const char* usage;     // the default usage the pharmacy gives, when it gives one
    } cases[] = {
        {"中药颗粒房", "406", 2, "", "100001", false, false, true, "开水冲服"},
        {"颗粒药房", "407", 1, "", "100001", false, false, true, "开水冲服"},
        {"中药房", "402", 2, "", "100001", true, false, false, ""},
        {"中药房", "402", 2, "402,408", "100001", true, true, false, ""},
        {"中药房", "402", 2, "", "B00001", true, false, true, "先煎后下"},
        {"西药房", "401", 2, "", "B00001", true, false, false, ""},
    };
    for (const auto& c : cases) {
        const HerbalPharmacyDoses e =
            HerbalPharmacyEffect(QString::fromUtf8(c.name), QString::fromLatin1(c.code), c.count,
                                 QString::fromLatin1(c.readOnly), QString::fromLatin1(c.hospital));
        EXPECT_EQ(e.decoctedEnabled, c.enabled) << c.name << c.count;
        EXPECT_EQ(e.decoctedReadOnly, c.readOnlyResult) << c.name;
        EXPECT_EQ(e.defaultUsage, c.defaultUsage) << c.name << c.hospital;
        // The usage is looked up only when the effect announces one, so the empty texts in the
        // table are never compared. A wrong flag has already failed in the check above.
        if (e.defaultUsage) {
            const HerbalUsage u = DefaultHerbalUsage(db, QString::fromUtf8(c.name), QString::fromLatin1(c.hospital));
            EXPECT_EQ(u.name, QString::fromUtf8(c.usage)) << c.name;
        }
    }
}

TEST_F(HerbalNarcoticRules, DecoctedDosesSwitchTheUsageBetweenDecoctionAndOralUse)
{
    // Without decocted doses the usage is 煎服. With 3 doses the flag decides: "Y" gives 口服 and "YY"
    // gives the concentrated form.
    EXPECT_EQ(HerbalUsageForDecoction(db, 0, "Y").name, "煎服");
    EXPECT_EQ(HerbalUsageForDecoction(db, 3, "Y").name, "口服");
    // The id 881 shows that 口服 comes from BM_YPYF00, where SetUp put it; the other usages checked
    // here are rows of BM_YPZJYF.
    EXPECT_EQ(HerbalUsageForDecoction(db, 3, "Y").id, "881");
    EXPECT_EQ(HerbalUsageForDecoction(db, 3, "YY").name, "口服(浓煎)");
    // The switch depends on the usage in place: with doses above 0 it applies to 煎服, and at 0 it
    // applies to 口服. A usage chosen by hand, such as 外用, must not be overwritten.
    EXPECT_TRUE(HerbalUsageSwitchApplies(2, "煎服"));
    EXPECT_TRUE(HerbalUsageSwitchApplies(0, "口服"));
    EXPECT_FALSE(HerbalUsageSwitchApplies(0, "外用")) << "back to 0 restores the decoction only from 口服";
}

TEST_F(HerbalNarcoticRules, LeavingTheDecoctedDoses)
{
    // Empty text or more than the total is refused: the typed text stays and the focus goes back,
    // and even with "Y" the usage is not switched. Equal to the total is accepted, as 7 of 7
    // shows. Below the minimum is handled differently: 2 with a minimum of 3 gives a message and
    // sets the value to "0" without taking the focus back, while 3 passes.
    const struct {
        const char* text;
        const char* doses;
        // The urgent mark is removed when the decocted doses are 0.
        bool urgent;
        const char* oral;
        int minimum;
        const char* message;
        const char* value;
        bool uncheck, focusBack, switchUsage;
    } cases[] = {
        {"", "7", false, "N", 0, "很抱歉！代煎帖数为大等于零，并且不能为空。", "", false, true, false},
        {"8", "7", false, "Y", 0, "很抱歉！代煎帖数不能大于总帖数。", "8", false, true, false},
        {"6", "5", false, "N", 0, "很抱歉！代煎帖数不能大于总帖数。", "6", false, true, false},
        {"0", "7", true, "N", 0, "", "0", true, false, false},
        {"7", "7", false, "Y", 0, "", "7", false, false, true},
        {"2", "7", false, "N", 3, "代煎小于3贴，药房不予代煎。", "0", false, false, false},
        {"3", "7", false, "N", 3, "", "3", false, false, false},
    };
    for (const auto& c : cases) {
        const DecoctedExit e = DecoctedDosesExit(QString::fromLatin1(c.text), QString::fromLatin1(c.doses), c.urgent,
                                                  QString::fromLatin1(c.oral), c.minimum);
        EXPECT_EQ(e.message, QString::fromUtf8(c.message)) << c.text << "/" << c.doses;
        EXPECT_EQ(e.value, QString::fromLatin1(c.value)) << c.text;
        EXPECT_EQ(e.uncheckUrgent, c.uncheck) << c.text;
        EXPECT_EQ(e.focusBack, c.focusBack) << c.text;
        EXPECT_EQ(e.switchUsage, c.switchUsage) << c.text;
    }
}

TEST_F(HerbalNarcoticRules, TheHeaderChecksAtSaveInTheirOrder)
{
    // The members are filled by position, so a change in their order in HerbalHeaderFacts would
    // shift these values. This header must pass as it stands, or the refusals below would prove
    // nothing about the single change each case makes.
    const HerbalHeaderFacts good{"中药房", "7", "1", "7", "", "口服", "", false, 6, ""};
    EXPECT_FALSE(HerbalHeaderRefusal(good).isRefused());
    const struct {
        std::function<void(HerbalHeaderFacts&)> change;
        // The name of the control the refusal points to. It is empty for a header without drug
        // lines, since no single field is at fault.
        const char* field;
        const char* text;
    } cases[] = {
        {[](HerbalHeaderFacts& f) { f.pharmacy.clear(); }, "CmbCYLYF", "领药房不能为空！"},
        {[](HerbalHeaderFacts& f) { f.doses.clear(); }, "EditZYTS", "中药贴数不能为空！"},
        {[](HerbalHeaderFacts& f) { f.dosesPerDay = " "; }, "EditMRJS", "每日剂数不能为空！"},
        {[](HerbalHeaderFacts& f) { f.dosesPerDay = "8"; }, "EditMRJS", "每日剂数超过总剂数！"},
        {[](HerbalHeaderFacts& f) { f.decocted.clear(); }, "EditDJTS", "代煎贴数不能为空且大等于零！"},
        {[](HerbalHeaderFacts& f) { f.doses = "5"; f.decocted = "6"; }, "EditDJTS", "代煎贴数不能超过总剂数,请修改！"},
        {[](HerbalHeaderFacts& f) { f.timesPerDay = "4"; }, "ECbMRFYCS", "请选择每日服用次数"},
        {[](HerbalHeaderFacts& f) { f.usage.clear(); }, "IptEdtCYYF", "中药处方的用法不能为空！"},
        {[](HerbalHeaderFacts& f) { f.wholeDoseTyped = "饭后"; }, "InputEditBDE_ZYZJZF",
         "整剂嘱咐\"饭后\"不在嘱咐列表中，请从列表中选择！"},
        {[](HerbalHeaderFacts& f) { f.wholeDoseTyped = "随便"; f.wholeDoseRequired = true; }, "InputEditBDE_ZYZJZF",
         "整剂嘱咐\"随便\"不在嘱咐列表中，请从列表中选择！"},
        {[](HerbalHeaderFacts& f) { f.wholeDoseRequired = true; }, "InputEditBDE_ZYZJZF", "整剂医嘱不能为空！"},
        {[](HerbalHeaderFacts& f) { f.lines = 0; }, "", "没有具体的药品不能保存！"},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh copy, so changes do not add up. The case that types 随便 and
        // also sets wholeDoseRequired fixes an order: the text missing from the list is reported,
        // not the empty-field message.
        HerbalHeaderFacts f = good;
        c.change(f);
        const HerbalRefusal r = HerbalHeaderRefusal(f);
        EXPECT_EQ(r.text, QString::fromUtf8(c.text));
        EXPECT_EQ(r.field, QString::fromLatin1(c.field)) << c.text;
    }
    // Decocted doses 0 do not look at the times per day.
    HerbalHeaderFacts f = good;
    f.decocted = "0";
    // The same "4" is refused in the table above, where the decocted doses are 7.
    f.timesPerDay = "4";
    EXPECT_FALSE(HerbalHeaderRefusal(f).isRefused());
}

TEST_F(HerbalNarcoticRules, AHerbTwiceAndTheDecoctionAmounts)
{
    // The third line stays without a YPNM00 and stands for the row being filled in. The stored
    // codes are numbers while the code looked for is text, so the comparison has to bridge the two
    // types.
    std::vector<QVariantMap> lines(3);
    lines[0]["YPNM00"] = 3001;
    lines[1]["YPNM00"] = 3002;
    EXPECT_EQ(HerbalDuplicateRefusal(lines, 2, "3002", "当归"), "该处方已含有药品:'当归'!");
    EXPECT_EQ(HerbalDuplicateRefusal(lines, 1, "3002", "当归"), "") << "the line's own drug";
    EXPECT_EQ(HerbalDuplicateRefusal(lines, 2, "3003", "白术"), "");

    // More than five digits are cut to the last five. Text with a letter in it and a plain 0 are
    // both emptied, not corrected.
    EXPECT_EQ(CleanDecoctionAmount("1234567"), "34567");
    EXPECT_EQ(CleanDecoctionAmount("12a"), "");
    EXPECT_EQ(CleanDecoctionAmount("0"), "");
    EXPECT_EQ(CleanDecoctionAmount("150"), "150");
    // The limit is inclusive: 200 still counts as concentrated and 201 does not. An empty amount
    // gives "N" and is not treated as 0.
    EXPECT_EQ(ConcentratedFlag("200"), "Y");
    EXPECT_EQ(ConcentratedFlag("201"), "N");
    EXPECT_EQ(ConcentratedFlag(""), "N");
}

}  // namespace
