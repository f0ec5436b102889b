// The state the encounter window and its pages share: the page tags, the edit flags and
// the answers the window gives from them.
#include "common/EncounterState.h"
#include "common/VisitRecords.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>
#include <string>

namespace {

void clearAllFlags()
{
    TEncounterState::ClearPageEditFlags();
    EditFlagPatent = 0;
    EditFlagLabLN = 0;
    EditFlagExamLN = 0;
}

struct FlagCase {
    const char* what;
    int* flag;   // the flag set (null: none)
    int value;   // 1 modify, 2 new
    // IsEditOnActivePage for the active tags 0, 1, 2, 3, 4, 5, 6, 7, 8, 10 in that order
    std::vector<bool> onActive;
    int editedPage;  // ActivateEditedPage's target while tag 0 is active
};

const int kTags[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10};

class EditFlagTable : public TestEnvironment, public ::testing::WithParamInterface<FlagCase> {
protected:
    void SetUp() override { clearAllFlags(); }
    void TearDown() override { clearAllFlags(); }
};

TEST_P(EditFlagTable, AnswersByActiveTag)
{
    const FlagCase& c = GetParam();
    if (c.flag)
        *c.flag = c.value;
    EXPECT_EQ(TEncounterState::IsAnyPageEditing(), c.flag != nullptr && c.flag != &EditFlagPatent &&
                                                       c.flag != &EditFlagLabLN && c.flag != &EditFlagExamLN);
    ASSERT_EQ(c.onActive.size(), std::size(kTags));
    size_t i = 0;
    for (int tag : kTags)
        EXPECT_EQ(TEncounterState::IsEditOnActivePage(tag), bool(c.onActive[i++])) << c.what << ", active tag " << tag;
    EXPECT_EQ(TEncounterState::EditedPageTag(0), c.editedPage) << c.what;
}

// T = true, F = false for the tags 0 1 2 3 4 5 6 7 8 10.
constexpr bool T = true;
constexpr bool F = false;

INSTANTIATE_TEST_SUITE_P(
    Flags, EditFlagTable,
    ::testing::Values(
        FlagCase{"no page in edit", nullptr, 0, {T, T, T, T, T, T, T, T, T, T}, PageTag::Other},
        FlagCase{"record new", &EditFlagRecord, 2, {T, F, F, F, F, F, F, F, F, F}, PageTag::Record},
        FlagCase{"record modify", &EditFlagRecord, 1, {T, F, F, F, F, F, F, F, F, F}, PageTag::Record},
        FlagCase{"western new", &EditFlagWestern, 2, {F, T, F, F, F, F, F, F, F, F}, PageTag::Western},
        FlagCase{"herbal modify", &EditFlagHerbal, 1, {F, F, T, F, F, F, F, F, F, F}, PageTag::Herbal},
        FlagCase{"narcotic new", &EditFlagNarcotic, 2, {F, F, F, T, F, F, F, F, F, F}, PageTag::Narcotic},
        // The exam flag serves both exam pages, but only tag 4 reads it: on the newer
        // exam page (10) the answer is false even while that page itself is entered.
        FlagCase{"exam new", &EditFlagExam, 2, {F, F, F, F, T, F, F, F, F, F}, PageTag::Exam},
        FlagCase{"lab modify", &EditFlagLab, 1, {F, F, F, F, F, T, F, F, F, F}, PageTag::Lab},
        FlagCase{"other new", &EditFlagOther, 2, {F, F, F, F, F, F, T, F, F, F}, PageTag::Other},
        // Flags no page is edited under: no edit at all.
        FlagCase{"patent flag", &EditFlagPatent, 2, {T, T, T, T, T, T, T, T, T, T}, PageTag::Other},
        FlagCase{"newer lab flag", &EditFlagLabLN, 2, {T, T, T, T, T, T, T, T, T, T}, PageTag::Other},
        FlagCase{"newer exam flag", &EditFlagExamLN, 1, {T, T, T, T, T, T, T, T, T, T}, PageTag::Other}));

using EncounterState = TestEnvironment;

TEST_F(EncounterState, EditedPageFollowsFlagOrderThenTheActivePage)
{
    clearAllFlags();
    EditFlagLab = 2;
    EditFlagHerbal = 1;
    EXPECT_EQ(TEncounterState::EditedPageTag(PageTag::Summary), PageTag::Herbal) << "first in the flag order";
    clearAllFlags();
    EditFlagOther = 2;
    EXPECT_EQ(TEncounterState::EditedPageTag(PageTag::Western), PageTag::Other);
    clearAllFlags();
    for (int tag : {PageTag::Summary, PageTag::LabLN, PageTag::ExamLN})
        EXPECT_EQ(TEncounterState::EditedPageTag(tag), tag) << "no flag: these pages stay";
    for (int tag : {0, 1, 2, 3, 4, 5, 6})
        EXPECT_EQ(TEncounterState::EditedPageTag(tag), PageTag::Other) << "no flag on tag " << tag;
}

TEST_F(EncounterState, CreationClearsAllButThePatentAndNewerExamFlags)
{
    for (int* f : {&EditFlagRecord, &EditFlagWestern, &EditFlagHerbal, &EditFlagPatent, &EditFlagNarcotic,
                   &EditFlagOther, &EditFlagExam, &EditFlagLab, &EditFlagLabLN, &EditFlagExamLN})
        *f = 2;
    TEncounterState::ClearEditFlagsAtCreation();
    for (int* f : {&EditFlagRecord, &EditFlagWestern, &EditFlagHerbal, &EditFlagNarcotic, &EditFlagOther,
                   &EditFlagExam, &EditFlagLab, &EditFlagLabLN})
        EXPECT_EQ(*f, 0);
    EXPECT_EQ(EditFlagPatent, 2);
    EXPECT_EQ(EditFlagExamLN, 2);
    clearAllFlags();
}

TEST_F(EncounterState, SheetsInPageControlOrderWithoutTagNine)
{
    std::string order;
    for (const TEncounterSheet& sheet : EncounterSheets())
        order += std::to_string(sheet.tag) + " ";
    EXPECT_EQ(order, "0 1 2 3 5 8 4 10 6 7 ");
    EXPECT_EQ(EncounterSheetOf(9), nullptr);
    ASSERT_NE(EncounterSheetOf(PageTag::Herbal), nullptr);
    EXPECT_STREQ(EncounterSheetOf(PageTag::Herbal)->name, "tsCYCF");
    EXPECT_EQ(QString::fromUtf8(EncounterSheetOf(PageTag::Summary)->caption).toStdString(), "汇 总(&7)");
}

TEST_F(EncounterState, ModeTextsAndEmptyState)
{
    EXPECT_EQ(TEncounterState::ModeText(OperMode::Browse).toStdString(), "浏览");
    EXPECT_EQ(TEncounterState::ModeText(OperMode::Add).toStdString(), "增加");
    EXPECT_EQ(TEncounterState::ModeText(OperMode::Modify).toStdString(), "修改");
    const TEncounterState st;
    EXPECT_EQ(st.FOperMode, OperMode::Browse);
    EXPECT_EQ(st.FAllowedCfKinds.toStdString(), "012");
    EXPECT_EQ(st.FExcludedItemIds.toStdString(), "-1");
    EXPECT_EQ(st.FDoctorClassName.toStdString(), "未设置");
    EXPECT_EQ(st.FDoctorClassGrade.toStdString(), "A");
    EXPECT_EQ(st.FFirstVisitAppointmentFlags, std::vector<int>{-1});
    ClearCurGhxx();
    EXPECT_FALSE(TEncounterState::IsVisitOpen());
    CurGhxx.GHH000 = QStringLiteral("000000000001");
    EXPECT_TRUE(TEncounterState::IsVisitOpen());
    ClearCurGhxx();
}

}  // namespace
