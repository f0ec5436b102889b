// The diagnosis lists read the record settings they are handed (as the visit's writer is
// handed to them), not the process's: where the two differ, the lists follow the handed
// ones.
#include "common/DiagnosisKinds.h"
#include "common/WsParams.h"
#include "record/DiagnosisLists.h"
#include "support/TestEnvironment.h"
#include "widgets/CachedRowsModel.h"

namespace {

class DiagnosisListsSettingsTest : public TestEnvironment {};

TEST_F(DiagnosisListsSettingsTest, TheListsFollowTheSettingsTheyAreHanded)
{
    const struct {
        bool othersEditable;  // YS_SFYXYSXGQTYSZD of the handed settings; the process's is the other
        bool syndromeFirst;   // TcmSyndromeFirst of the handed settings; the process's is the other
        bool mayType;         // the doctor may type into a row another doctor wrote
        TcmCategory firstTcm;
    } cases[] = {
        {true, true, true, TcmCategory::Syndrome},
        {false, false, false, TcmCategory::Disease},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.othersEditable ? "others' rows editable" : "own rows only");
        RecordParams handed = WsParams;
        handed.YS_SFYXYSXGQTYSZD = c.othersEditable;
        handed.TcmSyndromeFirst = c.syndromeFirst;
        WsParams.YS_SFYXYSXGQTYSZD = !c.othersEditable;
        WsParams.TcmSyndromeFirst = !c.syndromeFirst;

        DiagnosisLists lists(handed);
        lists.SetWriter({QStringLiteral("1001"), QStringLiteral("张明"), QStringLiteral("101"), DbId(7600001),
                         QStringLiteral("760001")});
        const int row = lists.AppendWestern();
        lists.Western().setValue(row, QStringLiteral("JZYS00"), QStringLiteral("1002"));
        EXPECT_EQ(lists.MayType(lists.Western(), row), c.mayType);
        if (!c.mayType)
            boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("非本医师书写的诊断,无权修改！"));

        const int tcm = lists.AppendTcm();
        EXPECT_EQ(TcmCategoryOf(lists.Tcm().text(tcm, QStringLiteral("ZZDBZ0"))), c.firstTcm);
    }
}

}  // namespace
