// The patient's cover: what the codes of the patient's record mean for the rules, as a
// table of records and the answers the rules get.
#include "common/PatientCover.h"
#include "common/VisitContext.h"
#include "common/WsParams.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using PatientCoverTest = TestEnvironment;

std::string keyText(const InsuranceKey& k)
{
    return k.isEmpty() ? std::string("-") : (k.centre + u'/' + k.patientClass + u'/' + k.feeClass).toStdString();
}

TEST_F(PatientCoverTest, AnswersByTheRecordsCodesAndTheSelfPayCategory)
{
    const struct {
        const char* fee;
        const char* centre;
        const char* patientClass;
        const char* rural;
        bool selfPayNamed;
        bool insured, inScheme, rural_, selfPay, dayLimited, insuredLists;
        const char* listKey;
    } cases[] = {
        // fee   centre class rural named | insured scheme rural selfPay dayLim lists | key
        {"1", "0", "0", "0", false, false, false, false, false, false, false, "-"},
        {"1", "", "", "", false, false, false, false, false, false, false, "-"},
        {"1", "0", "0", "0", true, false, false, false, true, false, true, "92/921/1"},
        // an unknown centre class is no scheme, yet takes the self-pay category's lists
        {"1", "", "", "", true, false, false, false, false, false, true, "92/921/1"},
        {"3", "1", "2", "0", false, true, true, false, false, true, true, "1/2/3"},
        {"3", "1", "2", "0", true, true, true, false, false, true, true, "1/2/3"},
        {" 3 ", " 1 ", " 2 ", " 1 ", false, true, true, true, false, true, true, "1/2/3"},
        {"3", "@", "2", "1", false, true, true, true, false, false, true, "@/2/3"},
        // a scheme without the insurance's fee class: insured lists, not charged as insured
        {"11", "1", "2", "0", false, false, true, false, false, false, true, "1/2/11"},
        {"3", "0", "0", "1", false, true, false, true, false, true, false, "-"},
    };
    for (const auto& c : cases) {
        std::optional<InsuranceKey> selfPay;
        if (c.selfPayNamed)
            selfPay = InsuranceKey{QStringLiteral("92"), QStringLiteral("921"), QStringLiteral("1")};
        const PatientCover cover(QString::fromLatin1(c.fee), QString::fromLatin1(c.centre),
                                  QString::fromLatin1(c.patientClass), QString::fromLatin1(c.rural), selfPay);
        SCOPED_TRACE(std::string(c.fee) + "|" + c.centre + "|" + c.patientClass + "|" + c.rural +
                     (c.selfPayNamed ? "|named" : "|none"));
        EXPECT_EQ(cover.IsInsured(), c.insured);
        EXPECT_EQ(cover.InScheme(), c.inScheme);
        EXPECT_EQ(cover.IsRural(), c.rural_);
        EXPECT_EQ(cover.IsSelfPay(), c.selfPay);
        EXPECT_EQ(cover.InsuredDayLimited(), c.dayLimited);
        EXPECT_EQ(cover.TakesInsuredLists(), c.insuredLists);
        EXPECT_EQ(keyText(cover.ListKey()), c.listKey);
    }
}

// The visit's cover is the patient's record as it is now, with the self-pay category the
// settings loaded (found even where the category's centre class is empty).
TEST_F(PatientCoverTest, TheVisitsCoverFollowsItsPatientAndTheLoadedCategory)
{
    VisitContext visit;
    visit.CurBrxx.FBBH00 = QStringLiteral("1");
    visit.CurBrxx.ybzxlb = QStringLiteral("0");
    EXPECT_FALSE(visit.Cover().TakesInsuredLists());
    WsParams.SelfPayCategoryFound = true;
    WsParams.SelfPayYbzxlb.clear();
    EXPECT_TRUE(visit.Cover().IsSelfPay());
    EXPECT_TRUE(visit.Cover().TakesInsuredLists());
    EXPECT_EQ(keyText(visit.Cover().ListKey()), "-") << "a category without a centre class binds no key";
    visit.CurBrxx.FBBH00 = QStringLiteral("3");
    visit.CurBrxx.ybzxlb = QStringLiteral("5");
    visit.CurBrxx.YBBRLB = QStringLiteral("51");
    EXPECT_TRUE(visit.Cover().IsInsured());
    EXPECT_EQ(keyText(visit.Cover().ListKey()), "5/51/3");
    EXPECT_TRUE(IsInsuranceFeeClass(QStringLiteral("3 ")));
    EXPECT_FALSE(IsInsuranceFeeClass(QStringLiteral("13")));
}

}  // namespace
