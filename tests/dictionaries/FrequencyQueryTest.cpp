// The frequency dictionary query: the frequencies in their cycle order, and the
// administration times of the one under the cursor in words.
#include "support/NavigatorClicks.h"
#include "support/TestText.h"
#include "support/FindWidget.h"
#include "DictionaryFixture.h"
#include "dictionaries/TfrmYs_Pccx.h"
#include "widgets/CachedRowsModel.h"

namespace {

// Sets up two frequencies, T1 with three administration times and T2 with one, for a window in
// which the grid of times follows the cursor of the grid of frequencies. The helpers find a
// frequency by its name and read a grid's model as the text a user sees.
class FrequencyQueryTest : public DictionaryFixture {
protected:
    void SetUp() override
    {
        DictionaryFixture::SetUp();
        // The times are emptied completely, but of the frequencies only the T ids are removed.
        // Others may be present, which is why the test looks its rows up by name.
        db.exec(QStringLiteral("delete from BM_YZPCMX"));
        db.exec(QStringLiteral("delete from BM_PC0000 where PCID00 like 'T%'"));
        db.exec(QStringLiteral("insert into BM_PC0000 (PCID00, PCMC00, YXBZ00, ZQCD00, ZQDW00, ZQCS00) values "
                               "('T1', '每日三次', 'Y', 1, '天', 3), ('T2', '每周一次', 'N', 1, '周', 1)"));
        // The times of T1 go in as 16, 8, 12, so the ascending order expected later cannot come
        // from the order of insertion.
        db.exec(QStringLiteral("insert into BM_YZPCMX (ID0000, PCID00, RQXS00, SJXS00) values "
                               "(1, 'T1', 1, 16), (2, 'T1', 1, 8), (3, 'T1', 1, 12), (4, 'T2', 3, 9)"));
        db.commit();
    }
    void TearDown() override
    {
        db.exec(QStringLiteral("delete from BM_YZPCMX"));
        db.exec(QStringLiteral("delete from BM_PC0000 where PCID00 like 'T%'"));
        db.commit();
        DictionaryFixture::TearDown();
    }
    // Reads the display text of each cell, thus the words shown and not the stored numbers, with
    // one string per row.
    static QStringList shown(const QAbstractItemModel* m)
    {
        QStringList rows;
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c)
                cells << m->index(r, c).data().toString();
            rows << cells.join(u' ');
        }
        return rows;
    }
    // Gives the first row with that name, or -1 if there is none; the test asserts on this before
    // using it as a row number.
    static int rowOf(TfrmYs_Pccx* w, const QString& name)
    {
        for (int r = 0; r < w->Frequencies()->rowCount(); ++r)
            if (w->Frequencies()->text(r, QStringLiteral("PCMC00")) == name)
                return r;
        return -1;
    }
};

TEST_F(FrequencyQueryTest, TheTimesOfTheCurrentFrequencyAreShownInWords)
{
    auto* w = open<TfrmYs_Pccx>();
    auto* frequencies = Find<DictGrid>(w, "DBGridEhPCWH");
    auto* times = Find<DictGrid>(w, "DBGridEhPCMXWH");
    EXPECT_EQ(s(w->windowTitle()), "频次字典查询");
    const int daily = rowOf(w, QStringLiteral("每日三次"));
    const int weekly = rowOf(w, QStringLiteral("每周一次"));
    ASSERT_GE(daily, 0);
    ASSERT_GE(weekly, 0);
    // T2 is stored with YXBZ00 'N', which column 7 shows as a word.
    EXPECT_EQ(s(w->Frequencies()->data(w->Frequencies()->index(weekly, 7)).toString()), "停用");

    frequencies->setFocus();
    frequencies->GoTo(daily, 0);
    // The stored pair 1 and 8 reads 第一天 8点; the pair 3 and 9 of T2 reads 第三天 9点.
    EXPECT_EQ(shown(times->model()),
              (QStringList{QStringLiteral("第一天 8点"), QStringLiteral("第一天 12点"), QStringLiteral("第一天 16点")}));
    frequencies->GoTo(weekly, 0);
    EXPECT_EQ(shown(times->model()), (QStringList{QStringLiteral("第三天 9点")}));
    // The record navigator moves over the frequencies; the times follow.
    const int n = frequencies->model()->rowCount();
    // The landings are the last row, the one before it, the first and the one after it: 4, 3, 0, 1
    // for five rows. The two frequencies of the setup guarantee the two rows this needs.
    EXPECT_EQ(NavigatorLandings(w, frequencies), (QList<int>{n - 1, n - 2, 0, 1}));
    // The navigator ends on row 1, which need not be the daily frequency, so the cursor is put
    // back there before its times are counted.
    frequencies->GoTo(daily, 0);
    EXPECT_EQ(shown(times->model()).size(), 3);
    EXPECT_FALSE(db.inTransaction());
}

}  // namespace
