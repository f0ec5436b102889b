// The filters of the diagnosis, lab-item and exam-item pickers by the doctor's scope, the
// patient's insurance class and the special disease chosen on the page: which items each
// filter lets through, on item lists of the shape the picker views have (their bodies are
// the requests' business; the test stands them in as tables of its own transaction).
#include "common/PickerScopeFilters.h"
#include "support/DataModuleSuite.h"

#include <gtest/gtest.h>

namespace {

// Calls PickerInsuranceColumns for six combinations of fee class, rural flag and setting. Fee
// class 1 gets the insurance columns and, when the setting is "Y", the rural ones as well. Fee
// class 3 gets one group at most: rural flag "1" switches the insurance columns off and leaves the
// rural ones to the setting, while "0" or an empty flag gives the insurance columns even under
// "Y".
TEST(PickerScopeFilters, InsuranceColumnsByFeeClassAndRuralSetting)
{
    const struct {
        const char* fee;
        const char* rural;
        const char* setting;
        bool insurance;
        bool ruralColumns;
    } cases[] = {
        {"1", "0", "Y", true, true},  {"1", "0", "N", true, false}, {"3", "1", "Y", false, true},
        {"3", "1", "N", false, false}, {"3", "0", "Y", true, false}, {"3", "", "Y", true, false},
    };
    for (const auto& c : cases) {
        // Centre and patient class stay at "1", so a difference between two cases comes from the
        // fee class, the rural flag or the setting.
        const PatientCover cover(QString::fromLatin1(c.fee), QStringLiteral("1"), QStringLiteral("1"),
                                  QString::fromLatin1(c.rural));
        const PickerColumns p = PickerInsuranceColumns(cover, QString::fromLatin1(c.setting));
        EXPECT_EQ(p.insurance, c.insurance) << c.fee << "/" << c.rural << "/" << c.setting;
        EXPECT_EQ(p.rural, c.ruralColumns) << c.fee << "/" << c.rural << "/" << c.setting;
    }
    // The list is flat, four strings to a column, with the shown flag 是 or 否 last. The flags
    // therefore sit at indexes 3, 7 and 11, and a string added to or dropped from a group would
    // shift the ones checked below.
    QStringList fields{QStringLiteral("ZLXMJC"), QStringLiteral("名称"), QStringLiteral("200"), QStringLiteral("是"),
                       QStringLiteral("YBLBMC"), QStringLiteral("医保"), QStringLiteral("60"),  QStringLiteral("是"),
                       QStringLiteral("NBZFBL"), QStringLiteral("新农合自付"), QStringLiteral("60"), QStringLiteral("是")};
    // With both groups refused, the flags of YBLBMC and NBZFBL turn to 否, while the plain name
    // column keeps its 是.
    ApplyPickerColumns(fields, {false, false});
    EXPECT_EQ((QStringList{fields[3], fields[7], fields[11]}).join(u' ').toStdString(), "是 否 否");
}

// The scope picks the view, and an unknown scope such as "x" falls back to the view of "0". The
// condition is the same for each scope, and its two placeholders take the employee number first
// and the department second, so the order of the values matters.
TEST(PickerScopeFilters, DiagnosisScopeChangesOnlyTheView)
{
    for (const auto& [scope, view] : {std::pair{u'0', "vw_ys_jbzdzd"}, std::pair{u'1', "vw_ys_ksjbzd"},
                                      std::pair{u'2', "vw_ys_ysjbzd"}, std::pair{u'x', "vw_ys_jbzdzd"}}) {
        const DiagnosisPickerSource f = DiagnosisPickerFilter(QChar(scope), 1001, 101);
        EXPECT_EQ(f.table.toStdString(), view);
        EXPECT_EQ(f.filter.toStdString(), "(cjr000=? or cjks00=? or yxfw00='2')");
        EXPECT_EQ(f.values, (QVariantList{1001, 101}));
    }
}

// Runs the built filters as real queries over a handful of items, so the tests compare the item
// ids let through and not the wording of the SQL. The temporary tables take the names of the
// picker views; PostgreSQL looks up an unqualified name among temporary tables first, so the
// filters read these rows.
class PickerScopeFiltersDb : public DataModuleSuite {
protected:
    void SetUp() override
    {
        DataModuleSuite::SetUp();
        discardRowsAtTheEnd();
        // Items: lab 1 (specialty 10) and 2 (20) of every branch, lab 6 of the login branch
        // B1, exam 3, treatment 4 of every branch, treatment 5 of another branch.
        db.exec("CREATE TEMP TABLE VW_YS_FBFYYZ (ZLXMID numeric, LBBH00 varchar, ZYZBID varchar, FYID00 char(6)) "
                "ON COMMIT DROP");
        // Item 5 belongs to branch B2 while the inputs log in at B1, so it appears in no expected
        // list; a filter that lost its branch condition would let it in.
        db.exec("INSERT INTO VW_YS_FBFYYZ VALUES (1, '4', '10', '0'), (2, '4', '20', '0'), (6, '4', '10', 'B1'), "
                "(3, '3', NULL, '0'), (4, '5', NULL, '0'), (5, '5', NULL, 'B2')");
        // Copies the rows just inserted, so it has to come after them. Each copy is charged and
        // belongs to class 1/11/3, the one the insured cases use.
        db.exec("CREATE TEMP TABLE VW_YS_YBFYYZ ON COMMIT DROP AS SELECT f.*, '1'::varchar YBZXLB, '11'::varchar YBBRLB, "
                "'3'::varchar FBBH00, 'Y'::varchar SFSFXM FROM VW_YS_FBFYYZ f WHERE f.ZLXMID <> 4");
        // Treatment 4 is covered by no class but is not charged.
        db.exec("INSERT INTO VW_YS_YBFYYZ VALUES (4, '5', NULL, '0', '9', '99', '1', 'N')");
        // This table is not one of the temporary ones, so ON COMMIT DROP does not cover its rows;
        // they disappear only if the transaction is rolled back.
        db.exec("INSERT INTO BM_ZLZD00 (ZLXMID, ZLXMJC, LBBH00) SELECT ZLXMID, 'item' || ZLXMID, LBBH00 FROM VW_YS_FBFYYZ");
        db.exec("CREATE TEMP TABLE vw_xt_yscyzl_all (bh0000 numeric, zlxmid numeric) ON COMMIT DROP");
        db.exec("INSERT INTO vw_xt_yscyzl_all VALUES (1001, 1), (1001, 4)");
        db.exec("CREATE TEMP TABLE vw_xt_kscyzl_all (bh0000 numeric, zlxmid numeric) ON COMMIT DROP");
        db.exec("INSERT INTO vw_xt_kscyzl_all VALUES (101, 2), (101, 3), (101, 4)");
        db.exec("CREATE TEMP TABLE VW_YS_ZLXMSTRUCTURE (ZLXMID numeric, YJBH00 varchar, EJBH00 varchar) ON COMMIT DROP");
        db.exec("INSERT INTO VW_YS_ZLXMSTRUCTURE VALUES (3, '01', '0101'), (4, '02', NULL)");
        // Special diseases of class 1: TS01 allows every item, TS02 only its own (1 and 4).
        db.exec("INSERT INTO BM_TSBZB0 (YBZXLB, BH0000, MC0000, MLXZBZ) VALUES ('1', 'TS01', '高血压', '0'), "
                "('1', 'TS02', '糖尿病', '2')");
        // Item 3 is listed for TS02 too, but under TYPE00 '2'. The exam list expected for TS02 is
        // item 4 alone, so a filter that ignored TYPE00 would fail.
        db.exec("INSERT INTO BM_XMBZ00 (XMBH00, TYPE00, BH0000, YBZXLB) VALUES (1, '1', 'TS02', '1'), (4, '1', 'TS02', '1'), "
                "(3, '2', 'TS02', '1')");
    }
    // Returns the ids a filter lets through, without repeats and in text order, joined by blanks.
    // The filter's values are bound in the order of its placeholders.
    std::string items(const ItemPickerFilter& f)
    {
        DbResult q = db.exec({QStringLiteral("select string_agg(distinct ZLXMID::text, ' ') from ") + f.table +
                                 QStringLiteral(" where ") + f.filter,
                             f.values});
        // An aggregate without grouping yields one row even when nothing matches; its null value
        // becomes the empty string, which is how the cases write "no items".
        return q.next() ? q.value(0).toString().toStdString() : std::string();
    }
    // Employee 1001, department 101 and branch B1 match the rows of SetUp, as do patient class 11
    // and fee class 3. The centre class alone decides the insurance: "0" is uninsured, "1" finds
    // the covered items and "7" finds none of its own.
    ScopedPickerInputs patient(char scope, const char* ybzxlb, bool narrows = true)
    {
        ScopedPickerInputs in;
        in.scope = QLatin1Char(scope);
        in.empNo = 1001;
        in.deptNo = 101;
        in.ybzxlb = QString::fromLatin1(ybzxlb);
        in.YBBRLB = QStringLiteral("11");
        in.FBBH00 = QStringLiteral("3");
        in.deptHospitalId = QStringLiteral("B1");
        in.diseaseNarrowsItems = narrows;
        return in;
    }
};

// A special-disease patient's pickers show only what the special disease allows.
TEST_F(PickerScopeFiltersDb, ScopeInsuranceAndSpecialDiseaseNarrowTheItems)
{
    // The conditions intersect. For the department's scope with TS02, items 2, 3 and 4 meet 1 and
    // 4, which leaves treatment 4 and no lab item. Class 7 still gets treatment 4 because that row
    // is not charged.
    const struct {
        const char* what;
        char scope;
        const char* ybzxlb;
        const char* disease;
        bool narrows;
        const char* lab;
        const char* exam;
    } cases[] = {
        {"uninsured, all", '0', "0", "", true, "1 2 6", "3 4"},
        {"uninsured, the doctor's", '2', "0", "", true, "1", "4"},
        {"uninsured, the department's", '1', "0", "", true, "2", "3 4"},
        {"insured, all", '0', "1", "", true, "1 2 6", "3 4"},
        {"insured, disease of every item", '0', "1", "TS01", true, "1 2 6", "3 4"},
        {"insured, disease of its own items", '0', "1", "TS02", true, "1", "4"},
        {"insured, disease, the department's", '1', "1", "TS02", true, "", "4"},
        {"insured, disease not narrowing", '0', "1", "TS02", false, "1 2 6", "3 4"},
        {"uninsured: a disease narrows nothing", '0', "0", "TS02", true, "1 2 6", "3 4"},
        {"another insurance class", '0', "7", "", true, "", "4"},
    };
    for (const auto& c : cases) {
        ScopedPickerInputs in = patient(c.scope, c.ybzxlb, c.narrows);
        in.labDisease = QString::fromLatin1(c.disease);
        in.examDisease = QString::fromLatin1(c.disease);
        EXPECT_EQ(items(LabItemPickerFilters(in).jyxm), c.lab) << c.what;
        EXPECT_EQ(items(ExamItemPickerFilter(in)), c.exam) << c.what;
    }
}

TEST_F(PickerScopeFiltersDb, LabSpecialtyAndTheNewerLabPicker)
{
    ScopedPickerInputs in = patient('0', "0");
    in.labSpecialty = QStringLiteral("20");
    EXPECT_EQ(items(LabItemPickerFilters(in).jyxm), "2");

    // The newer lab picker keeps its own filter, with the branch added ...
    in = patient('0', "0");
    in.labLN = {QStringLiteral("VW_YS_FBFYYZ"), QStringLiteral("LBBH00='4'"), {}, ItemColourField::Keep};
    LabPickerFilters f = LabItemPickerFilters(in);
    EXPECT_EQ(f.jyZxxmLN.table.toStdString(), "VW_YS_FBFYYZ");
    EXPECT_EQ(items(f.jyZxxmLN), "1 2 6");
    // ... an insured patient's is replaced by the insurance condition while it is shown,
    // the combined entry keeping it to lab items, and its own special disease narrows it.
    in = patient('0', "1");
    in.labLNVisible = true;
    in.labLN = {QStringLiteral("VW_YS_FBFYYZ"), QStringLiteral("LBBH00='4'"), {}, ItemColourField::Keep};
    f = LabItemPickerFilters(in);
    EXPECT_EQ(f.jyZxxmLN.table.toStdString(), "VW_YS_YBFYYZ");
    // Exam 3 and treatment 4 appear because the picker's own LBBH00='4' went with the replaced
    // filter; 4 comes in as not charged.
    EXPECT_EQ(items(f.jyZxxmLN), "1 2 3 4 6") << "the insurance condition alone";
    in.labEntryLN = true;
    EXPECT_EQ(items(LabItemPickerFilters(in).jyZxxmLN), "1 2 6");
    in.labLNDisease = QStringLiteral("TS02");
    EXPECT_EQ(items(LabItemPickerFilters(in).jyZxxmLN), "1");
    EXPECT_EQ(items(LabItemPickerFilters(in).jyxm), "1 2 6") << "the other lab page's disease is its own";
}

TEST_F(PickerScopeFiltersDb, ExamCategoriesRadiosAndExcludedItems)
{
    ScopedPickerInputs in = patient('0', "0");
    in.otherPageActive = true;
    in.categoryChosen = true;
    in.categoryFirst = QStringLiteral("01");
    EXPECT_EQ(items(ExamItemPickerFilter(in)), "3");
    in.categorySecond = QStringLiteral("0101");
    EXPECT_EQ(items(ExamItemPickerFilter(in)), "3");
    // The list may hold entries that match no item or are not numbers; item 3 is still excluded
    // and the query still runs.
    in.excludedItemIds = QStringLiteral("-1,3,x");
    EXPECT_EQ(items(ExamItemPickerFilter(in)), "");
    // The exclusion from the step above stays in force, so the default list of 3 and 4 comes down
    // to 4.
    in.categoryFirst.clear();
    in.categorySecond.clear();
    EXPECT_EQ(items(ExamItemPickerFilter(in)), "4") << "a node without codes: the default list";

    in = patient('0', "0");
    in.examRadiosVisible = true;
    in.examOnly = true;
    EXPECT_EQ(items(ExamItemPickerFilter(in)), "3");
    in.examOnly = false;
    in.treatmentsOnly = true;
    EXPECT_EQ(items(ExamItemPickerFilter(in)), "4");

    // The special disease comes from the page in front.
    in = patient('0', "1");
    in.otherPageActive = true;
    in.otherDisease = QStringLiteral("TS02");
    in.examDisease = QStringLiteral("TS01");
    EXPECT_EQ(items(ExamItemPickerFilter(in)), "4");
    // Same inputs with the other page no longer in front: TS01 now applies, which allows every
    // item, so exam 3 comes back.
    in.otherPageActive = false;
    EXPECT_EQ(items(ExamItemPickerFilter(in)), "3 4");
}

// Needs no database, as only the colour choice of the built filter is read. At the colouring site
// an insured patient of fee class 11 gets COLOUR9 and one of fee class 3 has the column dropped;
// elsewhere it is kept, even for fee class 3.
TEST(PickerScopeFilters, ColourColumnAtTheColouringSite)
{
    ScopedPickerInputs in;
    in.colourSite = true;
    in.ybzxlb = QStringLiteral("1");
    in.FBBH00 = QStringLiteral("11");
    EXPECT_EQ(ExamItemPickerFilter(in).colour, ItemColourField::COLOUR9);
    in.FBBH00 = QStringLiteral("3");
    EXPECT_EQ(LabItemPickerFilters(in).jyxm.colour, ItemColourField::Drop);
    in.colourSite = false;
    EXPECT_EQ(ExamItemPickerFilter(in).colour, ItemColourField::Keep);
}

}  // namespace
