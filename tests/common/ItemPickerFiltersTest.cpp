// The item pickers' filters for a patient's insurance class: their texts and bound
// values, the item-class setting read as a condition, and every filter run against
// tables of the pickers' columns, so that its placeholders and values match.
#include "common/ItemPickerFilters.h"
#include "support/TestDatabase.h"
#include "support/TestEnvironment.h"
#include "support/TestText.h"

#include <gtest/gtest.h>

namespace {

// Plain rules, in the one environment; the run of the filters has a session of its own.
class ItemPickerFiltersTest : public TestEnvironment {};

// The starting point without insurance, which the tests change field by field. The exclusion list
// holds a blank before 12 and the non-number x on purpose, to show how it is parsed.
ItemPickerInputs Plain()
{
    ItemPickerInputs in;
    in.ybzxlb = QStringLiteral("0");
    in.FBBH00 = QStringLiteral("1");
    in.excludedItemIds = QStringLiteral("11, 12,x");
    in.deptHospitalId = QStringLiteral("H1");
    return in;
}

// Replaces the three insurance values and keeps Plain's exclusions and hospital. The insured
// filters bind these three in the order A1, 01, 3.
ItemPickerInputs Insured()
{
    ItemPickerInputs in = Plain();
    in.ybzxlb = QStringLiteral("A1");
    in.YBBRLB = QStringLiteral("01");
    in.FBBH00 = QStringLiteral("3");
    return in;
}

TEST_F(ItemPickerFiltersTest, WithoutInsuranceTheFeeViewAndTheExclusion)
{
    const ItemPickerFilters f = BuildItemPickerFilters(Plain());
    const auto& other = FilterOf(f, ItemPicker::IptEdtZLXMMC);
    EXPECT_EQ(s(other.table), "VW_YS_FBFYYZ");
    // The three placeholders stand in the order of the values checked below: the class list, the
    // item ids, the hospital. The hospital is cast to char(6) because the column is padded, so
    // that H1 matches a stored "H1" followed by four blanks.
    EXPECT_EQ(s(other.filter), "LBBH00 <> ALL(CAST(? AS text[])) and ZLXMID <> ALL(CAST(? AS numeric[]))"
                               " and (FYID00=CAST('0' AS char(6)) or FYID00=CAST(? AS char(6)))");
    ASSERT_EQ(other.values.size(), 3);
    // Without excludedItemKinds, the list for this picker holds class 4 alone, the class the lab
    // picker below asks for.
    EXPECT_EQ(other.values[0].toStringList(), QStringList{QStringLiteral("4")});
    EXPECT_EQ(other.values[1].toStringList(), (QStringList{QStringLiteral("11"), QStringLiteral("12")}))
        << "an id that is no number is left out, never spliced";
    EXPECT_EQ(s(other.values[2].toString()), "H1");

    const auto& lab = FilterOf(f, ItemPicker::IptEdtJyxm);
    EXPECT_EQ(s(lab.filter), "LBBH00='4' ");
    EXPECT_TRUE(lab.values.isEmpty());
    const auto& examLN = FilterOf(f, ItemPicker::IptEdtJcZxxm_LN);
    EXPECT_EQ(s(examLN.filter), " LBBH00='3' and JCLBID>0") << "no hospital condition on this picker";
    const auto& labLN = FilterOf(f, ItemPicker::IptEdtJyZxxm_LN);
    EXPECT_EQ(s(labLN.table), "VW_YS_FBFYYZ a ");
    EXPECT_EQ(s(labLN.filter), "(FYID00=CAST('0' AS char(6)) or FYID00=CAST(? AS char(6)))")
        << "an empty filter takes the hospital condition balanced and padded";
}

// The page's specialty and disease codes narrow the insured lists, and each condition must add its
// values at the place where its placeholder stands in the text.
TEST_F(ItemPickerFiltersTest, InsuredPatientsSeeCoveredItemsAndThePagesChoices)
{
    ItemPickerInputs in = Insured();
    in.labSpecialty = QStringLiteral("7");
    in.diseaseNarrowsItems = true;
    in.diseaseLab = QStringLiteral("T01");
    in.diseaseExam = QStringLiteral(" ");
    const ItemPickerFilters f = BuildItemPickerFilters(in);
    const auto& lab = FilterOf(f, ItemPicker::IptEdtJyxm);
    EXPECT_EQ(s(lab.table), "VW_YS_YBFYYZ A");
    // The outer brackets around the OR matter: AND binds tighter, so without them items matched by
    // the insurance values would skip the lab, specialty and disease conditions that follow.
    EXPECT_TRUE(lab.filter.startsWith(
        QStringLiteral("((YBZXLB=? and YBBRLB=? and FBBH00=?) or (SFSFXM='N')) and LBBH00 ='4' and ZYZBID=? and (exists")));
    // First the three insurance values, then the specialty 7, then the pair A1 and T01 twice for
    // the disease condition. Values after the eighth are not compared here.
    EXPECT_EQ(lab.values.mid(0, 8), (QVariantList{QStringLiteral("A1"), QStringLiteral("01"), QStringLiteral("3"),
                                                  QStringLiteral("7"), QStringLiteral("A1"), QStringLiteral("T01"),
                                                  QStringLiteral("A1"), QStringLiteral("T01")}));
    const auto& exam = FilterOf(f, ItemPicker::IptEdtJcxm);
    EXPECT_FALSE(exam.filter.contains(QStringLiteral("BM_TSBZB0"))) << "a blank code narrows nothing";
    EXPECT_EQ(s(FilterOf(f, ItemPicker::IptEdtJcZxxm_LN).table), "VW_YS_YBFYYZ a ");

    // The earlier filters were built from the inputs as they were then, so this change needs a new
    // build.
    in.labSpecialty = QStringLiteral("7 or 1=1");
    EXPECT_FALSE(BuildItemPickerFilters(in)[int(ItemPicker::IptEdtJyxm)].filter.contains(QStringLiteral("ZYZBID")))
        << "a specialty that is no number is not taken";
}

// With labEntryLN set, the otherwise empty filter of this picker gains a lookup in BM_ZLZD00,
// which refers to the picker's table by its alias a. The hospital condition must then be joined
// with "and" instead of standing alone.
TEST_F(ItemPickerFiltersTest, CombinedLabEntryListsLabItemsOnly)
{
    ItemPickerInputs in = Plain();
    in.labEntryLN = true;
    const ItemPickerFilters f = BuildItemPickerFilters(in);
    const auto& labLN = FilterOf(f, ItemPicker::IptEdtJyZxxm_LN);
    EXPECT_EQ(s(labLN.filter), "  exists(select 1 from BM_ZLZD00 where ZLXMID=a.ZLXMID and LBBH00='4')"
                               " and (FYID00=CAST('0' AS char(6)) or FYID00=CAST(? AS char(6)))");
    // The Combined panel drops the lookup again, even though labEntryLN is still true.
    in.labPanel = LabPanel::Combined;
    EXPECT_FALSE(BuildItemPickerFilters(in)[int(ItemPicker::IptEdtJyZxxm_LN)].filter.contains(QStringLiteral("BM_ZLZD00")));
}

// Hospital and class decide together: 617046 with class 3 gives Drop, and with class 11 gives
// COLOUR9. The last step keeps class 11 and changes the hospital, which gives Keep, so the class
// alone is not enough.
TEST_F(ItemPickerFiltersTest, OneSiteShowsTheColourColumnForItsInsuredClass11Only)
{
    ItemPickerInputs in = Insured();
    in.deptHospitalId = QStringLiteral("617046");
    EXPECT_EQ(BuildItemPickerFilters(in)[int(ItemPicker::IptEdtZLXMMC)].colour, ItemColourField::Drop);
    in.FBBH00 = QStringLiteral("11");
    EXPECT_EQ(BuildItemPickerFilters(in)[int(ItemPicker::IptEdtJyxm)].colour, ItemColourField::COLOUR9);
    in.deptHospitalId = QStringLiteral("H1");
    EXPECT_EQ(BuildItemPickerFilters(in)[int(ItemPicker::IptEdtJyxm)].colour, ItemColourField::Keep);
}

// The classes 4 and 5 travel as one array value behind a single placeholder, so the text and the
// number of placeholders stay the same however many classes are left out.
TEST_F(ItemPickerFiltersTest, LeftOutItemClassesAreOneBoundList)
{
    ItemPickerInputs in = Plain();
    in.excludedItemKinds = QStringList{QStringLiteral("4"), QStringLiteral("5")};
    // Taken as a copy, because the set of filters built here is a temporary that is gone after
    // this statement.
    const ItemPickerFilter other = BuildItemPickerFilters(in)[int(ItemPicker::IptEdtZLXMMC)];
    EXPECT_TRUE(other.filter.contains(QStringLiteral("LBBH00 <> ALL(CAST(? AS text[]))"))) << s(other.filter);
    EXPECT_TRUE(other.values.contains(QVariant(in.excludedItemKinds)));
    EXPECT_FALSE(other.filter.contains(QStringLiteral("'4'"))) << "never spliced into the text";
}

TEST_F(ItemPickerFiltersTest, EveryFilterRunsWithItsValues)
{
    TestSession db;
    // PostgreSQL looks up temporary tables before permanent ones by default, so the filters'
    // unqualified view names reach these tables and the rows are known exactly.
    db.exec(QStringLiteral(
        "create temp table VW_YS_FBFYYZ (ZLXMID numeric, LBBH00 varchar(4), JCLBID numeric, ZYZBID numeric,"
        " FYID00 char(6), COLOUR9 numeric)"));
    db.exec(QStringLiteral(
        "create temp table VW_YS_YBFYYZ (ZLXMID numeric, LBBH00 varchar(4), JCLBID numeric, ZYZBID numeric,"
        " FYID00 char(6), YBZXLB varchar(10), YBBRLB varchar(10), FBBH00 varchar(10), SFSFXM char(1), COLOUR9 numeric)"));
    db.exec(QStringLiteral("create temp table BM_ZLZD00 (ZLXMID numeric, LBBH00 varchar(4))"));
    db.exec(QStringLiteral("create temp table BM_XMBZ00 (XMBH00 numeric, TYPE00 char(1), BH0000 varchar(20), YBZXLB varchar(10))"));
    // Item 11 belongs to hospital 0, which the hospital condition lets through for everyone, item
    // 13 to H1 and item 14 to H2. For the plain exam picker, 11 can therefore be dropped just by
    // the exclusion list.
    db.exec(QStringLiteral("insert into VW_YS_FBFYYZ values (11, '3', 0, null, '0     ', 0), (13, '3', 2, null, 'H1    ', 0),"
                           " (14, '4', 0, 7, 'H2    ', 0)"));
    db.exec(QStringLiteral("insert into VW_YS_YBFYYZ values (21, '4', 0, 7, '0     ', 'A1', '01', '3', 'Y', 0),"
                           " (22, '3', 0, null, 'H1    ', 'B2', '01', '3', 'N', 0)"));

    // The two inputs switch on the optional parts, the lab lookup for one and the specialty and
    // four disease codes for the other, so that those conditions are run as well.
    ItemPickerInputs plain = Plain();
    plain.labEntryLN = true;
    ItemPickerInputs insured = Insured();
    insured.labSpecialty = QStringLiteral("7");
    insured.diseaseNarrowsItems = true;
    insured.diseaseOther = insured.diseaseLab = insured.diseaseExam = insured.diseaseLabLN = QStringLiteral("T01");
    for (const ItemPickerInputs& in : {plain, insured}) {
        const ItemPickerFilters f = BuildItemPickerFilters(in);
        for (int i = 0; i < ItemPickerCount; ++i) {
            const ItemPickerFilter& p = f[size_t(i)];
            // The WHERE is left off for a blank filter, as a bare "where" would be a syntax error
            // and blame the filter wrongly.
            const QString sql = QStringLiteral("select count(*) from ") + p.table +
                                (p.filter.trimmed().isEmpty() ? QString() : QStringLiteral(" where ") + p.filter);
            SCOPED_TRACE(s(ItemPickerName(ItemPicker(i)) + u' ' + sql));
            // The row count does not matter here. A wrong column, an unbalanced bracket, or values
            // that do not fit the placeholders would make the statement throw, and the trace above
            // names the picker and its SQL.
            EXPECT_NO_THROW(db.exec({sql, p.values}));
        }
    }
    // The plain exam picker leaves out the excluded item 11 and keeps the department
    // hospital's exam item 13.
    const ItemPickerFilters plainFilters = BuildItemPickerFilters(plain);
    const auto& exam = FilterOf(plainFilters, ItemPicker::IptEdtJcxm);
    auto q = db.exec({QStringLiteral("select ZLXMID from ") + exam.table + QStringLiteral(" where ") + exam.filter,
                     exam.values});
    // ASSERT, because the value below can be read only if a row was found. The second next() then
    // proves that 13 is the single match, with neither the excluded 11 nor the lab item 14 beside
    // it.
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 13);
    EXPECT_FALSE(q.next());
    db.rollback();
}

}  // namespace
