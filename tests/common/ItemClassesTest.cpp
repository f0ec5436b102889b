// The item-class choice of the request pages: which classes it lists and in which order,
// read from the item structure in one round trip, as the window that shows it opens with
// the login.
#include "common/ItemClasses.h"
#include "common/WsParams.h"
#include "support/DataModuleSuite.h"
#include "support/TestText.h"

#include <gtest/gtest.h>

namespace {

class ItemClassesDb : public DataModuleSuite {
protected:
    void SetUp() override
    {
        DataModuleSuite::SetUp();
        discardRowsAtTheEnd();
        // The structure as its view gives it, one row per item: exams with two
        // categories (BZ0000 orders DR before CT although CT's code sorts first) and one
        // category whose only item may not be requested, labs without a category, a
        // treatment, and a class whose only item may not be requested.
        db.exec("CREATE TEMP TABLE VW_YS_ZLXMSTRUCTURE (ZLXMID numeric, YJBH00 varchar, YJBHMC varchar, "
                "EJBH00 varchar, EJBHMC varchar, BZ0000 varchar, SFXS00 varchar) ON COMMIT DROP");
        db.exec("INSERT INTO VW_YS_ZLXMSTRUCTURE VALUES "
                "(1, '4', '检验', NULL, NULL, '400000000', 'Y'), (2, '4', '检验', NULL, NULL, '400000000', 'Y'), "
                "(3, '3', '检查', '12', 'CT', '300000012', 'Y'), (4, '3', '检查', '5', 'DR', '300000005', 'Y'), "
                "(5, '3', '检查', '12', 'CT', '300000012', 'Y'), (6, '3', '检查', '7', '超声', '300000007', 'N'), "
                "(7, '5', '治疗', NULL, NULL, '500000000', 'Y'), (8, '9', '其他', NULL, NULL, '900000000', 'N')");
    }
    static QString shown(const QList<TZLXMInfo>& nodes)
    {
        QStringList out;
        for (const TZLXMInfo& n : nodes)
            out << (n.YJBH00.isEmpty() ? QStringLiteral("全部")
                                       : n.EJBH00.isEmpty() ? n.YJBH00 + u' ' + n.YJBHMC
                                                            : n.YJBH00 + u'/' + n.EJBH00 + u' ' + n.EJBHMC);
        return out.join(QStringLiteral(", "));
    }
};

TEST_F(ItemClassesDb, EachShownClassFollowedByItsCategoriesInOneRoundTrip)
{
    const struct {
        bool byCategory, byClass;
        const char* nodes;
    } cases[] = {
        {true, true, "3 检查, 3/5 DR, 3/12 CT, 4 检验, 5 治疗"},
        {false, true, "全部, 3 检查, 3/5 DR, 3/12 CT, 4 检验, 5 治疗"},
        {true, false, "全部, 3 检查, 3/5 DR, 3/12 CT, 4 检验, 5 治疗"},
    };
    for (const auto& c : cases) {
        WsParams.YS_JCSSZLLRFL = c.byCategory;
        WsParams.YH_YS_JCZLFL = c.byClass;
        const quint64 before = db.roundTrips();
        const QList<TZLXMInfo> nodes = ItemClassNodes(db);
        EXPECT_EQ(s(shown(nodes)), c.nodes);
        EXPECT_EQ(db.roundTrips() - before, 1u);
        // A category carries its class's name with its own.
        for (const TZLXMInfo& n : nodes) {
            if (n.EJBH00 == QLatin1String("5")) {
                EXPECT_EQ(s(n.YJBHMC), "检查");
            }
        }
    }
}

}  // namespace
