// The drug alias query: one row per alias of a drug in use; a stopped drug is left out
// unless its stop date lies before its start date.
#include "support/TestText.h"
#include "support/FindWidget.h"
#include "DictionaryFixture.h"
#include "dictionaries/TfrmYs_YPBMCX.h"
#include "widgets/CachedRowsModel.h"

namespace {

class DrugAliasQueryTest : public DictionaryFixture {
protected:
    void SetUp() override
    {
        DictionaryFixture::SetUp();
        removeOwnRows();
        db.exec(QStringLiteral("insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, TZRQ00, QYRQ00) values "
                               "(8701, 'B8701', '对乙酰氨基酚片', null, null), "
                               "(8702, 'B8702', '安乃近片', '20200101', '20190101'), "
                               "(8703, 'B8703', '复方氨酚烷胺片', '20190101', '20200101')"));
        db.exec(QStringLiteral("insert into BM_YPBM00 (YPNM00, BMMC00, PYSM00) values "
                               "(8701, '扑热息痛', 'prxt'), (8701, '泰诺林', 'tnl'), (8702, '安乃近', 'anj'), "
                               "(8703, '感康', 'gk')"));
        db.commit();
    }
    void TearDown() override
    {
        removeOwnRows();
        DictionaryFixture::TearDown();
    }
    void removeOwnRows()
    {
        db.exec(QStringLiteral("delete from BM_YPBM00 where YPNM00 between 8701 and 8703"));
        db.exec(QStringLiteral("delete from BM_YD0000 where YPNM00 between 8701 and 8703"));
        db.commit();
    }
};

TEST_F(DrugAliasQueryTest, EveryAliasOfADrugInUseIsListed)
{
    auto* w = open<TfrmYs_YPBMCX>();
    auto* grid = Find<TDictGrid>(w, "DBGridEh1");
    EXPECT_EQ(s(w->windowTitle()), "药品别名查询");
    QStringList listed;
    for (int r = 0; r < w->Aliases()->rowCount(); ++r)
        if (w->Aliases()->text(r, QStringLiteral("YPBM00")).startsWith(QLatin1String("B87")))
            listed << w->Aliases()->text(r, QStringLiteral("YPMC00")) + u':' + w->Aliases()->text(r, QStringLiteral("BMMC00"));
    EXPECT_EQ(listed, (QStringList{QStringLiteral("对乙酰氨基酚片:扑热息痛"), QStringLiteral("对乙酰氨基酚片:泰诺林"),
                                   QStringLiteral("复方氨酚烷胺片:感康")}))
        << "安乃近片 is stopped; 复方氨酚烷胺片 stopped before it started";

    // Refresh comes back to the row it stood on.
    grid->GoTo(1, 5);
    const QString before = grid->currentIndex().data().toString();
    click(Find<QToolButton>(w, "BtnRefresh"));
    EXPECT_EQ(grid->currentIndex().data().toString(), before);
    EXPECT_FALSE(db.inTransaction());
}

}  // namespace
