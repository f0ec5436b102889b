// The visit as an object: two encounter windows' worth of visits live side by side without
// touching each other, and the rules over a visit read only that visit.
#include "common/VisitContext.h"
#include "common/PageTag.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using VisitContexts = TestEnvironment;

// Everything a window's work writes into its visit, for one visit.
void workOn(VisitContext& v, qint64 ghid, qint64 patient)
{
    v.CurGhxx.GHH000 = QString::number(ghid);
    v.CurGhxx.GHID00 = DbId(ghid);
    v.CurGhxx.FeeCollected = true;
    v.CurBrxx.BRID00 = DbId(patient);
    v.CurBrxx.BRXM00 = QStringLiteral("张三");
    v.CurBrxx.ZYE000 = Money::fromYuan(100);
    v.CurOperYwdh.WesternCFLSH0 = QStringLiteral("0000000000000001");
    v.CurTSBSL.Pregnant = true;
    v.CurYyxx.Items[0] = QStringLiteral("预约");
    v.EditFlagWestern = 2;
    v.State.FOperMode = OperMode::Add;
    v.State.CurPatientOccupation = QStringLiteral("教师");
    v.State.LastOwnVisitGhid = DbId(ghid - 1);
    v.State.CardReadRegistration = true;
    v.ReportCard.CardId = DbId(77);
    v.ReportCard.CardBrowseOnly = true;
}

TEST_F(VisitContexts, TwoVisitsDoNotTouchEachOther)
{
    VisitContext first;
    VisitContext second;
    ClearCurGhxx(second.CurGhxx);
    ClearCurOperYwdh(second.CurOperYwdh);
    const VisitContext untouched = second;

    workOn(first, 990001, 300001);

    // The second window's visit is exactly as it was: nothing is shared.
    EXPECT_FALSE(second.IsVisitOpen());
    EXPECT_FALSE(second.IsAnyPageEditing());
    EXPECT_TRUE(second.IsEditOnActivePage(PageTag::Record));
    EXPECT_EQ(second.CurGhxx.GHH000, untouched.CurGhxx.GHH000);
    EXPECT_EQ(second.CurGhxx.GHID00, untouched.CurGhxx.GHID00);
    EXPECT_FALSE(second.CurGhxx.FeeCollected);
    EXPECT_EQ(second.CurBrxx.BRID00, untouched.CurBrxx.BRID00);
    EXPECT_TRUE(second.CurBrxx.BRXM00.isEmpty());
    EXPECT_FALSE(second.CurBrxx.ZYE000.has_value());
    EXPECT_EQ(second.CurOperYwdh.WesternCFLSH0, untouched.CurOperYwdh.WesternCFLSH0);
    EXPECT_FALSE(second.CurTSBSL.Pregnant);
    EXPECT_TRUE(second.CurYyxx.Items[0].isEmpty());
    EXPECT_EQ(second.EditFlagWestern, 0);
    EXPECT_EQ(second.State.FOperMode, OperMode::Browse);
    EXPECT_TRUE(second.State.CurPatientOccupation.isEmpty());
    EXPECT_TRUE(second.State.LastOwnVisitGhid.isNone());
    EXPECT_FALSE(second.State.CardReadRegistration);
    EXPECT_TRUE(second.ReportCard.CardId.isNone());
    EXPECT_FALSE(second.ReportCard.CardBrowseOnly);

    // The first has what its work wrote, and its rules answer from it alone.
    EXPECT_TRUE(first.IsVisitOpen());
    EXPECT_TRUE(first.IsAnyPageEditing());
    EXPECT_TRUE(first.IsEditOnActivePage(PageTag::Western));
    EXPECT_FALSE(first.IsEditOnActivePage(PageTag::Record));
    EXPECT_EQ(first.EditedPageTag(PageTag::Record), PageTag::Western);
    EXPECT_EQ(second.EditedPageTag(PageTag::Record), PageTag::Other);

    // Work on the second now leaves the first alone in turn.
    workOn(second, 990002, 300002);
    second.ClearPageEditFlags();
    ClearCurGhxx(second.CurGhxx);
    EXPECT_EQ(first.CurGhxx.GHID00, DbId(990001));
    EXPECT_EQ(first.CurBrxx.BRID00, DbId(300001));
    EXPECT_EQ(first.EditFlagWestern, 2);
    EXPECT_TRUE(first.IsVisitOpen());
    EXPECT_FALSE(second.IsVisitOpen());
    EXPECT_EQ(second.CurBrxx.BRID00, DbId(300002));
}

TEST_F(VisitContexts, AnEditFlagOfATagIsThatVisitsOwn)
{
    VisitContext a;
    VisitContext b;
    for (PageTag tag : {PageTag::Record, PageTag::Western, PageTag::Herbal, PageTag::Narcotic, PageTag::Exam, PageTag::Lab,
                    PageTag::Other}) {
        int* flag = a.EditFlagOfTag(tag);
        ASSERT_NE(flag, nullptr) << tag;
        *flag = 1;
        EXPECT_TRUE(a.IsEditOnActivePage(tag)) << tag;
        EXPECT_EQ(*b.EditFlagOfTag(tag), 0) << tag;
        EXPECT_FALSE(b.IsAnyPageEditing()) << tag;
        a.ClearPageEditFlags();
    }
    for (PageTag tag : {PageTag::Summary, PageTag::LabLN, PageTag::ExamLN})
        EXPECT_EQ(a.EditFlagOfTag(tag), nullptr) << tag;
}

}  // namespace
