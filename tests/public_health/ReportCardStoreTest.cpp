// What the report card reads: the reportable diagnosis of a visit in every variant, the
// visit's card rows by the refresh's tries, the confirmation right, the once-per-patient
// count and the address lists.
#include "CardFixture.h"
#include "login/ProgramSettings.h"
#include "public_health/ReportCardStore.h"
#include "widgets/GridRoutines.h"
#include "widgets/InputControls.h"

namespace {

// Plants rows through the fixture and checks what the report card's database reads make of them.
// The diagnosis, card and flag tests store a patient and a visit first, then add or alter
// diagnoses, cards and listings and read again. Rows and settings from earlier steps stay in place
// within a test, so an expectation depends on all the steps above it and they can't be reordered
// freely. The helper offered() asks for the disease to report for one visit, and an empty text
// means there is none to offer.
class ReportCardStoreTest : public CardFixture {
protected:
    QString offered(bool newLayout, qint64 ghid = 710001, qint64 brid = 610001)
    {
        return ReportableDiagnosisName(db, newLayout, QString::number(ghid), brid);
    }
};

// The card belongs to visit 710002 while the question is about 710001, so it can cover the disease
// only through the patient. Moving its date shifts the answer without touching the diagnoses.
TEST_F(ReportCardStoreTest, ReportableDiagnosisByTheCardWindow)
{
    patient(610001, "陈晓明");
    visit(710001, 610001);
    visit(710002, 610001);
    diagnosis(710001, "J06.9", "急性上呼吸道感染");
    EXPECT_EQ(s(offered(true)), "") << "not notifiable";

    // The earlier J06.9 row stays, so the lookup has to pass over it to reach the notifiable one.
    diagnosis(710001, "J11.1", "流行性感冒");
    EXPECT_EQ(s(offered(true)), "流行性感冒");
    EXPECT_EQ(s(offered(false)), "流行性感冒");

    // A card of the disease 100 days ago covers it; one of 366 days ago does not.
    const qint64 recent = storedCard(710002, 610001, "流行性感冒", "0000001", serverDay(-100));
    EXPECT_EQ(s(offered(true)), "");
    // The existing card is redated by its id. Storing a second card instead would leave the one of
    // 100 days ago still covering the disease.
    given("UPDATE YS_CRBDJ0 SET CZRQ00=? WHERE DJID00=?", {serverDay(-366), recent});
    EXPECT_EQ(s(offered(true)), "流行性感冒");
    // Under the calendar-year rule a card of an earlier year no longer counts, one of
    // this year does.
    parameter("YS_CRBZDTXBGKJGYZNWDW", u("N"));
    // With a server day of 20240615 this gives 20240101, the earliest date that still belongs to
    // the current year.
    given("UPDATE YS_CRBDJ0 SET CZRQ00=? WHERE DJID00=?", {serverDay().left(4) + u("0101"), recent});
    EXPECT_EQ(s(offered(true)), "");
    // For 2024 this gives 20231231, the latest date outside the year. In most months it is less
    // than 365 days ago, so the day window would still count it.
    given("UPDATE YS_CRBDJ0 SET CZRQ00=? WHERE DJID00=?",
            {QString::number(serverDay().left(4).toInt() - 1) + u("1231"), recent});
    EXPECT_EQ(s(offered(true)), "流行性感冒");
}

TEST_F(ReportCardStoreTest, OncePerPatientDiseasesAndKeywords)
{
    patient(610001, "陈晓明");
    visit(710001, 610001);
    visit(710002, 610001);
    oncePerPatient("25", "A15.0", "肺结核");
    diagnosis(710001, "A15.0", "肺结核");
    EXPECT_EQ(s(offered(true)), "肺结核") << "never carded";
    // A date in 2010 lies outside both the 365 days and the current year, so only the
    // once-per-patient listing can make the answer empty.
    storedCard(710002, 610001, "肺结核", "0000001", u("20100101"));
    EXPECT_EQ(s(offered(true)), "") << "a once-per-patient disease carded years ago";

    // A typed diagnosis holding a keyword stands for the keyword's disease; an invalid
    // keyword does not.
    keyword("水痘", "B01.9");
    // The last argument "0" is what makes this keyword invalid.
    keyword("麻疹", "B05.9", "0");
    // Without a code the row can be recognised only by its text.
    diagnosis(710001, nullptr, "疑似麻疹");
    EXPECT_EQ(s(offered(true)), "");
    // The keyword may stand anywhere in the text: here it follows 成人. The answer is the keyword's
    // disease, not the text as typed.
    diagnosis(710001, nullptr, "成人水痘");
    EXPECT_EQ(s(offered(true)), "水痘");
    EXPECT_EQ(s(offered(false)), "水痘");
}

TEST_F(ReportCardStoreTest, LayoutsMatchDiagnosesByCodeOrByCodeAndName)
{
    patient(610001, "陈晓明");
    visit(710001, 610001);
    visit(710002, 610001);
    // The diagnosis text is not the dictionary's name of its code.
    diagnosis(710001, "A01.0", "肠伤寒");
    // The code A01.0 leads to the dictionary's name 伤寒, which is returned in place of the typed
    // 肠伤寒.
    EXPECT_EQ(s(offered(false)), "伤寒") << "the older layout matches by code";
    EXPECT_EQ(s(offered(true)), "") << "the newer one by code and name";

    // The older layout with YS_CRBZDSFBTBGK "Y": only cards of this visit count, and a
    // once-per-patient disease is offered again.
    storedCard(710002, 610001, "伤寒", "0000001", serverDay(-10));
    EXPECT_EQ(s(offered(false)), "");
    // The card of visit 710002 stays stored but stops counting, so the same call now changes its
    // answer.
    WsParams.YS_CRBZDSFBTBGK = true;
    EXPECT_EQ(s(offered(false)), "伤寒");
    // The date is far outside either date rule, so the card counts only because it belongs to this
    // visit.
    storedCard(710001, 610001, "伤寒", "0000002", u("20000101"));
    EXPECT_EQ(s(offered(false)), "") << "a card of this visit of any date";
}

TEST_F(ReportCardStoreTest, RefreshTriesTheLoadedCardThenNotifiableRowsThenAll)
{
    patient(610001, "陈晓明");
    visit(710001, 610001);
    // The id of the diagnosis row is kept to show below that the card row carries it in ZDXXID.
    const qint64 flu = diagnosis(710001, "J06.9", "急性上呼吸道感染");
    DbResult rows = OpenVisitCardRows(db, u("710001"), {});
    ASSERT_EQ(rows.size(), 1) << "the third try: the visit's only row";
    rows.next();
    EXPECT_EQ(s(rows.value("SFDJ00").toString()), "未登记");
    EXPECT_EQ(s(rows.value("SFCRB0").toString()), "0");
    EXPECT_EQ(rows.value("ZDXXID").toLongLong(), flu);
    EXPECT_EQ(s(rows.value("BRXM00").toString()), "陈晓明");
    EXPECT_EQ(s(rows.value("DQKSMC").toString()), "内科");
    EXPECT_EQ(s(rows.value("TKRQ01").toString()), s(serverDay())) << "a card not yet written is reported today";

    diagnosis(710001, "A15.0", "肺结核");
    // Both diagnoses are stored by now, yet one row comes back: a notifiable row keeps the others
    // out, and the wider try is reached only when there is none.
    rows = OpenVisitCardRows(db, u("710001"), {});
    ASSERT_EQ(rows.size(), 1) << "the notifiable row";
    rows.next();
    EXPECT_EQ(s(rows.value("JBMC00").toString()), "肺结核");

    // With cards the visit shows them, the oldest first, or the card asked for.
    storedCard(710001, 610001, "肺结核", "0000007", serverDay());
    // The visit has no diagnosis of this disease, yet its card is listed. Both cards bear the same
    // day, so the date can't decide their order.
    storedCard(710001, 610001, "流行性感冒", "0000008", serverDay());
    rows = OpenVisitCardRows(db, u("710001"), {});
    ASSERT_EQ(rows.size(), 2);
    rows.next();
    EXPECT_EQ(s(rows.value("KPBH00").toString()), "0000007");
    EXPECT_EQ(s(rows.value("SFDJ00").toString()), "已登记");
    // The third argument is a card number and narrows the rows to that card; left empty, it asks
    // for all of the visit's cards.
    rows = OpenVisitCardRows(db, u("710001"), u("0000008"));
    ASSERT_EQ(rows.size(), 1);
    rows.next();
    EXPECT_EQ(s(rows.value("JBMC00").toString()), "流行性感冒");
    EXPECT_EQ(OpenVisitCardRows(db, u("710099"), {}).size(), 0) << "a visit without registration or card";
    // An unknown visit gives an empty optional. The fallback 0 turns that into a failed comparison
    // instead of a read of an empty value.
    EXPECT_EQ(VisitPatientId(db, u("710001")).value_or(0), 610001);
    EXPECT_FALSE(VisitPatientId(db, u("710099")));
}

TEST_F(ReportCardStoreTest, ConfirmationRightNeedsTheModuleSwitchedOnAndGranted)
{
    EXPECT_FALSE(HoldsCardConfirmRight(db, 1002)) << "no module";
    // User 1002 is granted the right here while the module is still off, so the refusal comes from
    // the switch alone.
    confirmRight({1002}, "0");
    EXPECT_FALSE(HoldsCardConfirmRight(db, 1002)) << "switched off";
    given("UPDATE XT_XTMK00 SET BZ0000='1' WHERE MKDM00='8BN'");
    EXPECT_TRUE(HoldsCardConfirmRight(db, 1002));
    EXPECT_FALSE(HoldsCardConfirmRight(db, 1001)) << "not in the group";
    // Grant and switch are unchanged; the program's own code is also part of the check.
    Program().SystemCode = u("9");
    EXPECT_FALSE(HoldsCardConfirmRight(db, 1002)) << "another program's module";
}

TEST_F(ReportCardStoreTest, OncePerPatientCountReadsFlagsAsTheWindowDoes)
{
    patient(610001, "陈晓明");
    visit(710001, 610001);
    const qint64 card = storedCard(710001, 610001, "艾滋病", "0000001", serverDay());
    EXPECT_FALSE(AnyOncePerPatientDisease(db));
    EXPECT_EQ(CardsWithOncePerPatientBox(db, 610001, 4), 0);
    // "-1" is the text BoolToStr gives for true. The box is ticked, but the count stays 0 until
    // the disease is listed as well.
    given("UPDATE YS_CRBDJ0 SET CRB004='-1' WHERE DJID00=?", {card});
    EXPECT_EQ(CardsWithOncePerPatientBox(db, 610001, 4), 0) << "not listed";
    oncePerPatient("4", "B24", "艾滋病");
    EXPECT_TRUE(AnyOncePerPatientDisease(db));
    // Blanks around the name are ignored.
    EXPECT_TRUE(IsOncePerPatientDisease(db, u(" 艾滋病 ")));
    EXPECT_FALSE(IsOncePerPatientDisease(db, u("肺结核")));
    EXPECT_EQ(CardsWithOncePerPatientBox(db, 610001, 4), 1);
    // The same card is rewritten each time, so the count stays 1 whichever of the accepted
    // spellings is stored.
    for (const char* stored : {"1", "Y"}) {
        given("UPDATE YS_CRBDJ0 SET CRB004=? WHERE DJID00=?", {u(stored), card});
        EXPECT_EQ(CardsWithOncePerPatientBox(db, 610001, 4), 1) << stored;
    }
    for (const char* stored : {"0", ""}) {
        given("UPDATE YS_CRBDJ0 SET CRB004=? WHERE DJID00=?", {u(stored), card});
        EXPECT_EQ(CardsWithOncePerPatientBox(db, 610001, 4), 0) << stored;
    }
    EXPECT_EQ(CardsWithOncePerPatientBox(db, 610001, 5), 0) << "no other box counts";
}

TEST_F(ReportCardStoreTest, LatestConfirmedCardOfTheDisease)
{
    patient(610001, "陈晓明");
    visit(710001, 610001);
    EXPECT_FALSE(LatestConfirmedCardDate(db, 610001, u("肺结核")));
    // The last argument is the confirmation date. The card date before it is today for all three
    // cards, so only confirmation can tell them apart.
    storedCard(710001, 610001, "肺结核", "0000001", serverDay(), false, serverDay(-30));
    EXPECT_FALSE(LatestConfirmedCardDate(db, 610001, u("肺结核"))) << "not confirmed";
    storedCard(710001, 610001, "肺结核", "0000002", serverDay(), true, serverDay(-20));
    EXPECT_EQ(s(LatestConfirmedCardDate(db, 610001, u("肺结核")).value_or(u("none"))), s(serverDay(-20)));
    // The answer is empty rather than the card of 20 days ago: a later confirmation ahead of today
    // hides the earlier one instead of being skipped.
    storedCard(710001, 610001, "肺结核", "0000003", serverDay(), true, serverDay(5));
    EXPECT_FALSE(LatestConfirmedCardDate(db, 610001, u("肺结核"))) << "the latest card lies ahead of today";
}

TEST_F(ReportCardStoreTest, PlaceListsFollowTheirParents)
{
    TExpandComboBox box;
    // Refills the one box for a level and joins its entries with bars, so one comparison covers
    // content and order. Level 1 has no parent and binds no value; the deeper levels bind the
    // parent's id.
    const auto fill = [&](int level, const QString& parent, bool blank) {
        FillExpandComboBox(&box, "VM_BM_BRXXZD", PlaceListCondition(level), "MC0000", "XXZDID", 0, blank,
                           level == 1 ? QVariantList{} : QVariantList{NumberOrNull(parent)}, &db);
        QStringList items;
        for (int i = 0; i < box.count(); ++i)
            items << box.itemText(i);
        return s(items.join(u'|'));
    };
    EXPECT_EQ(fill(1, {}, false), "Tarnholm省|Velmor省") << "the default entry first, the invalid one left out";
    EXPECT_EQ(fill(2, u("1"), false), "清河市|安宁市|外地") << "a place of any parent under every province";
    EXPECT_EQ(fill(2, u("2"), false), "北塘市|外地");
    // The leading bar is the blank entry placed ahead of the places.
    EXPECT_EQ(fill(3, u("12"), true), "|城关镇|河西镇");
    EXPECT_EQ(fill(4, u("-1"), true), "") << "no county chosen";
}

}  // namespace
