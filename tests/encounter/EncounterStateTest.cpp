// The state the encounter window and its pages share: the page tags, the edit flags of
// the visit and the answers the window gives from them.
#include "common/VisitContext.h"
#include "common/PageTag.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>
#include <string>

namespace {

struct FlagCase {
    const char* what;
    // A pointer to member lets one test body set whichever flag the row names on its own
    // VisitContext.
    int VisitContext::*flag;  // the flag set (null: none)
    int value;   // 1 modify, 2 new
    // IsEditOnActivePage for the active tags 0, 1, 2, 3, 4, 5, 6, 7, 8, 10 in that order
    std::vector<bool> onActive;
    PageTag editedPage;  // ActivateEditedPage's target while tag 0 is active
};

// The columns of FlagCase::onActive, in order: the tenth is tag 10, as there is no tag 9. A tag
// added here needs a value in each row of the table.
const PageTag kTags[] = {PageTag::Record, PageTag::Western, PageTag::Herbal, PageTag::Narcotic, PageTag::Exam,
                         PageTag::Lab,    PageTag::Other,   PageTag::Summary, PageTag::LabLN,    PageTag::ExamLN};

class EditFlagTable : public TestEnvironment, public ::testing::WithParamInterface<FlagCase> {
protected:
    VisitContext visit;
};

TEST_P(EditFlagTable, AnswersByActiveTag)
{
    const FlagCase& c = GetParam();
    if (c.flag)
        visit.*c.flag = c.value;
    // Three flags do not count as editing: EditFlagPatent, EditFlagLabLN and EditFlagExamLN. Their
    // rows expect the same answers as the row with no flag.
    EXPECT_EQ(visit.IsAnyPageEditing(), c.flag != nullptr && c.flag != &VisitContext::EditFlagPatent &&
                                            c.flag != &VisitContext::EditFlagLabLN &&
                                            c.flag != &VisitContext::EditFlagExamLN);
    // ASSERT and not EXPECT, since the loop below reads onActive once per tag.
    ASSERT_EQ(c.onActive.size(), std::size(kTags));
    size_t i = 0;
    for (PageTag tag : kTags)
        EXPECT_EQ(visit.IsEditOnActivePage(tag), bool(c.onActive[i++])) << c.what << ", active tag " << PageTagNumber(tag);
    EXPECT_EQ(visit.EditedPageTag(PageTag::Record), c.editedPage) << c.what;
}

// T = true, F = false for the tags 0 1 2 3 4 5 6 7 8 10.
constexpr bool T = true;
constexpr bool F = false;

// With no counted flag, IsEditOnActivePage is true on all ten tags and the edited page is Other.
// With one, it is true only on that flag's own tag, whether the value is 1 or 2.
INSTANTIATE_TEST_SUITE_P(
    Flags, EditFlagTable,
    ::testing::Values(
        FlagCase{"no page in edit", nullptr, 0, {T, T, T, T, T, T, T, T, T, T}, PageTag::Other},
        FlagCase{"record new", &VisitContext::EditFlagRecord, 2, {T, F, F, F, F, F, F, F, F, F}, PageTag::Record},
        FlagCase{"record modify", &VisitContext::EditFlagRecord, 1, {T, F, F, F, F, F, F, F, F, F}, PageTag::Record},
        FlagCase{"western new", &VisitContext::EditFlagWestern, 2, {F, T, F, F, F, F, F, F, F, F}, PageTag::Western},
        FlagCase{"herbal modify", &VisitContext::EditFlagHerbal, 1, {F, F, T, F, F, F, F, F, F, F}, PageTag::Herbal},
        FlagCase{"narcotic new", &VisitContext::EditFlagNarcotic, 2, {F, F, F, T, F, F, F, F, F, F}, PageTag::Narcotic},
        // The exam flag serves both exam pages, but only tag 4 reads it: on the newer
        // exam page (10) the answer is false even while that page itself is entered.
        FlagCase{"exam new", &VisitContext::EditFlagExam, 2, {F, F, F, F, T, F, F, F, F, F}, PageTag::Exam},
        FlagCase{"lab modify", &VisitContext::EditFlagLab, 1, {F, F, F, F, F, T, F, F, F, F}, PageTag::Lab},
        FlagCase{"other new", &VisitContext::EditFlagOther, 2, {F, F, F, F, F, F, T, F, F, F}, PageTag::Other},
        // Flags no page is edited under: no edit at all.
        FlagCase{"patent flag", &VisitContext::EditFlagPatent, 2, {T, T, T, T, T, T, T, T, T, T}, PageTag::Other},
        FlagCase{"newer lab flag", &VisitContext::EditFlagLabLN, 2, {T, T, T, T, T, T, T, T, T, T}, PageTag::Other},
        FlagCase{"newer exam flag", &VisitContext::EditFlagExamLN, 1, {T, T, T, T, T, T, T, T, T, T}, PageTag::Other}));

class EncounterState : public TestEnvironment {
protected:
    // Sets these three flags to zero by hand as well, so that a section starts clean whatever the
    // previous one left behind.
    void clearAllFlags()
    {
        visit.ClearPageEditFlags();
        visit.EditFlagPatent = 0;
        visit.EditFlagLabLN = 0;
        visit.EditFlagExamLN = 0;
    }
    VisitContext visit;
};

TEST_F(EncounterState, EditedPageFollowsFlagOrderThenTheActivePage)
{
    clearAllFlags();
    // Herbal wins below although Lab is set first and has the higher value: the fixed order of the
    // flags decides, and the active page plays no part while one is set.
    visit.EditFlagLab = 2;
    visit.EditFlagHerbal = 1;
    EXPECT_EQ(visit.EditedPageTag(PageTag::Summary), PageTag::Herbal) << "first in the flag order";
    clearAllFlags();
    visit.EditFlagOther = 2;
    EXPECT_EQ(visit.EditedPageTag(PageTag::Western), PageTag::Other);
    clearAllFlags();
    // Without a flag the active page decides: Summary, LabLN and ExamLN give themselves back, the
    // other seven lead to Other.
    for (PageTag tag : {PageTag::Summary, PageTag::LabLN, PageTag::ExamLN})
        EXPECT_EQ(visit.EditedPageTag(tag), tag) << "no flag: these pages stay";
    for (PageTag tag : {PageTag::Record, PageTag::Western, PageTag::Herbal, PageTag::Narcotic, PageTag::Exam, PageTag::Lab, PageTag::Other})
        EXPECT_EQ(visit.EditedPageTag(tag), PageTag::Other) << "no flag on tag " << PageTagNumber(tag);
}

TEST_F(EncounterState, CreationClearsAllButThePatentAndNewerExamFlags)
{
    // Starting from 2 in all ten flags shows which ones the call leaves alone; from zero, the two
    // exceptions would look like the cleared ones.
    for (int* f : {&visit.EditFlagRecord, &visit.EditFlagWestern, &visit.EditFlagHerbal, &visit.EditFlagPatent,
                   &visit.EditFlagNarcotic, &visit.EditFlagOther, &visit.EditFlagExam, &visit.EditFlagLab,
                   &visit.EditFlagLabLN, &visit.EditFlagExamLN})
        *f = 2;
    visit.ClearEditFlagsAtCreation();
    for (int* f : {&visit.EditFlagRecord, &visit.EditFlagWestern, &visit.EditFlagHerbal, &visit.EditFlagNarcotic,
                   &visit.EditFlagOther, &visit.EditFlagExam, &visit.EditFlagLab, &visit.EditFlagLabLN})
        EXPECT_EQ(*f, 0);
    EXPECT_EQ(visit.EditFlagPatent, 2);
    EXPECT_EQ(visit.EditFlagExamLN, 2);
}

TEST_F(EncounterState, SheetsInPageControlOrderWithoutTagNine)
{
    std::string order;
    // The order is that of the tabs and not of the numbers: 8 follows 5, and 4 and 10 stand before
    // 6. A blank is added after each number, hence the one that ends the expected text.
    for (const EncounterSheet& sheet : EncounterSheets())
        order += std::to_string(PageTagNumber(sheet.tag)) + " ";
    EXPECT_EQ(order, "0 1 2 3 5 8 4 10 6 7 ");
    // A number without a sheet gives null, so a caller has to check the result before reading from
    // it.
    EXPECT_EQ(EncounterSheetOf(static_cast<PageTag>(9)), nullptr) << "a number that is no tag";
    ASSERT_NE(EncounterSheetOf(PageTag::Herbal), nullptr);
    EXPECT_STREQ(EncounterSheetOf(PageTag::Herbal)->name, "tsCYCF");
    EXPECT_EQ(QString::fromUtf8(EncounterSheetOf(PageTag::Summary)->caption).toStdString(), "汇 总(&7)");
}

TEST_F(EncounterState, ModeTextsAndEmptyState)
{
    EXPECT_EQ(EncounterWindowState::ModeText(OperMode::Browse).toStdString(), "浏览");
    EXPECT_EQ(EncounterWindowState::ModeText(OperMode::Add).toStdString(), "增加");
    EXPECT_EQ(EncounterWindowState::ModeText(OperMode::Modify).toStdString(), "修改");
    // The values of a state that nothing has filled yet. The defaults row of the show tests
    // expects the same 012.
    const EncounterWindowState st;
    EXPECT_EQ(st.FOperMode, OperMode::Browse);
    EXPECT_EQ(st.FAllowedCfKinds.toStdString(), "012");
    EXPECT_EQ(st.FExcludedItemIds.toStdString(), "-1");
    EXPECT_EQ(st.FDoctorClassName.toStdString(), "未设置");
    EXPECT_EQ(st.FDoctorClassGrade.toStdString(), "A");
    EXPECT_EQ(st.FFirstVisitAppointmentFlags, std::vector<int>{-1});
    // A visit counts as open once GHH000 is filled. Clearing the record leaves it closed, so the
    // first answer is false.
    ClearCurGhxx(visit.CurGhxx);
    EXPECT_FALSE(visit.IsVisitOpen());
    visit.CurGhxx.GHH000 = QStringLiteral("000000000001");
    EXPECT_TRUE(visit.IsVisitOpen());
}

}  // namespace
