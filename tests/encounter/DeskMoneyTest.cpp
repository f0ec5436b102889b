// The patient's money at the doctor's desk: the caption and its balances, the unpaid
// amounts, the charging of a prescription at its save and of the visit at the end of the
// encounter, the pickup slip, the dispensing queue and the items.
#include "MoneyFixture.h"
#include "encounter/ChargeOnSavePart.h"
#include "db/UnitOfWork.h"

#include <functional>

namespace deskmoneytest {

using namespace moneytest;

// Adds two helpers to the money fixture. The tests act through money and read the results back
// through admin(), which works beside db: ChargeOnSaveChargesWithTheSave still reads the old state
// through state() while db's transaction is open. A check made inside an open UnitOfWork therefore
// sees committed rows, not the pending ones.
class DeskMoneyTest : public MoneyDb {
protected:
    // Built from the open visit at the moment of the call, so expected captions follow whichever
    // patient openPatient loaded last. Call it after openPatient, not before.
    QString head() const { return visit.CurBrxx.BRXM00 + u' ' + visit.CurBrxx.BRXB00 + u' ' + visit.CurBrxx.BRNL00; }
    // Values are bound, not pasted into the SQL. The result is read through admin(), so what db
    // has not yet committed is not counted.
    int count(const QString& sql, const QVariantList& values = {})
    {
        return admin().scalar({sql, values}).toInt();
    }
};

// ---- the caption ----------------------------------------------------------------------------------

TEST_F(DeskMoneyTest, CaptionReadsNameBalanceAndFeeClass)
{
    struct Case {
        const char* name;
        qint64 patient, visit;
        // Runs after the switches are reset and the patient is opened, so it can override either.
        // Set any earlier, its changes would be lost to ResetWsParams or openPatient.
        std::function<void()> prepare;
        QString tail;  // after name, sex and age
        // The insurance queries the view must receive, in order; an empty list means that none may
        // be made.
        QStringList insuranceCalls;
    };
    // The usable amount appears only when it differs from the balance: 100 and 100 give one
    // figure, 100 and 90 give two. Without an account both parts are left out instead of showing
    // zero. The wallet part behaves differently: once switched on it shows 0 even with no card
    // library to read from.
    const Case cases[] = {
        {"equal balance and usable amount", PlainPatient, PlainVisit, [] {},
         QStringLiteral(" 余额:100 费别:自费"), {}},
        {"usable amount below the balance", PlainPatient, PlainVisit,
         [this] { visit.CurBrxx.KYJE00 = Money::fromYuan(90); }, QStringLiteral(" 余额:100 可用金额:90 费别:自费"),
         {}},
        {"no account", PlainPatient, PlainVisit,
         [this] { visit.CurBrxx.ZYE000.reset(), visit.CurBrxx.KYJE00.reset(); }, QStringLiteral(" 费别:自费"), {}},
        {"insurance patient with category and resident usage", InsuredPatient, InsuredVisit,
         [this] {
             // Both usage switches are on, yet a single "resident" call is expected: the patient's
             // insurance class decides which of the two queries is made.
             WsParams.YS_SFXSJMYBSYJE = true;
             WsParams.YS_SFXSPTYBSYJE = true;
             view.residentText = QStringLiteral("居民医保本年已支付10.00元");
         },
         QStringLiteral(" 余额:80 费别:居民医保 类别:退休 居民医保本年已支付10.00元"), {QStringLiteral("resident")}},
        {"insurance usage switched off", InsuredPatient, InsuredVisit, [] {},
         QStringLiteral(" 余额:80 费别:居民医保 类别:退休"), {}},
        {"wallet on, no card library", PlainPatient, PlainVisit,
         [] { WsParams.SF_SFQYDZQB = true; },
         QStringLiteral(" 余额:100 费别:自费 电子钱包:0"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetWsParams();
        openPatient(c.patient, c.visit);
        // A fresh view forgets the calls and caption of the previous case, but also its pointers
        // to the text fields, so these must be attached again before the caption is built.
        view = FakeMoneyView{};
        view.employeeField = &employeeText;
        view.residentField = &residentText;
        // Leftover text from an earlier patient. Without it the emptiness checks below would pass
        // even if the caption code never touched the fields.
        employeeText = residentText = QStringLiteral("上一个病人的");
        c.prepare();
        money.ShowPatientCaption();
        EXPECT_EQ(view.caption, head() + c.tail);
        EXPECT_EQ(view.calls, c.insuranceCalls);
        EXPECT_TRUE(employeeText.isEmpty()) << "cleared at every rebuild";
        // Where the resident query is made, the field must hold its answer and not the leftover;
        // where it is not made, the field must end up empty.
        EXPECT_EQ(residentText, c.insuranceCalls.isEmpty() ? QString() : view.residentText);
        EXPECT_EQ(view.contact, (PatientContact{visit.CurBrxx.SFYDY0 == u"Y", visit.CurBrxx.BRDH00, occupation}));
    }
    // Building the caption only reads, so no case may leave a transaction open on the desk's
    // connection.
    EXPECT_FALSE(db.inTransaction());
}

// The card holds 2550 in cents, shown as 25.5 yuan without the trailing zero, while walletCents
// keeps the whole number. Exactly one card call is expected for the caption, so a second read of
// the card would fail the last check.
TEST_F(DeskMoneyTest, WalletBalanceJoinsTheCaption)
{
    installCardLibrary();
    walletCard(2550);
    WsParams.SF_SFQYDZQB = true;
    money.ShowPatientCaption();
    EXPECT_EQ(view.caption, head() + QStringLiteral(" 余额:100 费别:自费 电子钱包:25.5"));
    EXPECT_EQ(walletCents, 2550);
    EXPECT_EQ(cardCalls(), QStringList{QStringLiteral("SBK_YKT_ICGETINFO|100001|2|0|1024|#1")});
}

TEST_F(DeskMoneyTest, CardReadCaptionWarnsOfTheShortfall)
{
    // Changed before openPatient, which loads the amounts into the visit: 100 on the account less
    // 20 leaves 80 usable. The assertion below stops the test if that figure is off, since the
    // shortfall in the warning rests on it.
    admin().exec("UPDATE SF_BRZHXX SET TYJE00 = 20 WHERE BRID00 = 500001");
    openPatient(PlainPatient, PlainVisit);
    ASSERT_EQ(visit.CurBrxx.KYJE00, Money::fromYuan(80));
    // The unpaid total is 100 + 30 = 130. The 25.5 prescription is in state 1, already charged,
    // and stays out, whereas the request in state 1 still counts. The shortfall is measured
    // against the usable 80, not the balance of 100: 130 - 80 = 50.
    addPrescription("3000000001", PlainVisit, Western, "100");
    addPrescription("3000000002", PlainVisit, Herbal, "25.5", "1");
    addRequest("0000000301", PlainVisit, "30", "1");
    WsParams.MZYS_CFLR_TSBJJE = true;
    const QString warning =
        QStringLiteral("本次挂号未记账费用总额为:130,病人账户余额为:100,可用金额为:80,病人应该补交金额:50");

    struct Case {
        const char* name;
        char cardKind;
        bool detailMaintenance;
        const char* popups;  // YS_YETSSFCYFDCT
        int boxes, popupsShown;
    };
    // Card kinds 1 and 2 both lead to the warning, and the switch picks box or popup. Kind 0, or
    // request details being kept, suppresses the warning but nothing else: the unpaid total,
    // address and caption are expected in all four cases.
    const Case cases[] = {
        {"card read, box", '1', false, "N", 1, 0},
        {"card read, popup", '2', false, "Y", 0, 1},
        {"no card", '0', false, "N", 0, 0},
        {"request details being kept", '1', true, "N", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view = FakeMoneyView{};
        visit.CurGhxx.CardKind = c.cardKind;
        detailMaintenance = c.detailMaintenance;
        WsParams.YS_YETSSFCYFDCT = QLatin1String(c.popups) == QLatin1String("Y");
        // Reset for each case, so that the 130 below is computed afresh and not carried over from
        // the case before.
        visitUnpaid = Money();
        money.ShowCardReadCaption();
        EXPECT_EQ(visitUnpaid, Money::fromYuan(130));
        if (c.boxes)
            boxes.expectOne(IMessageBoxes::Warning, warning);
        // Checked in every case: where a box was due it has been taken by now, and where none was
        // due this is what proves that none appeared.
        EXPECT_EQ(boxes.pending(), 0u);
        EXPECT_EQ(view.popups, c.popupsShown ? QStringList{warning} : QStringList{});
        EXPECT_EQ(view.addressShown, 1);
        EXPECT_EQ(view.caption, head() + QStringLiteral(" 余额:100 可用金额:80 费别:自费 未记帐费用:130元"));
    }
}

TEST_F(DeskMoneyTest, CardReadCaptionShowsTheInsuranceAccountAndWallet)
{
    openPatient(InsuredPatient, InsuredVisit);
    WsParams.YS_SFXSYBZHYE = true;
    WsParams.SF_SFQYDZQB = true;
    // The wallet amount is already known here, so the caption must take it from walletYuan; 1205
    // fen is shown as 12.05. The insured visit has no orders, and its unpaid amount is printed as
    // 0 instead of being left out.
    walletYuan = Money::fromFen(1205);
    money.ShowCardReadCaption();
    EXPECT_EQ(view.caption,
              head() + QStringLiteral(" 余额:80 医保个帐:36.5元 费别:居民医保 未记帐费用:0元 电子钱包:12.05"));
    EXPECT_TRUE(cardCalls().isEmpty()) << "the card is not read again";
}

// ---- balances ---------------------------------------------------------------------------------------

TEST_F(DeskMoneyTest, RefreshPatientBalanceWaitsForPrescriptionAndRequestPages)
{
    // The stored account moves to 120 and 110 while the open visit still holds 100. This gap is
    // what lets the test tell a refresh that ran from one that was held back.
    admin().exec("UPDATE SF_BRZHXX SET ZYE000 = 120, KYJE00 = 110 WHERE BRID00 = 500001");
    int* flags[] = {&visit.EditFlagWestern, &visit.EditFlagHerbal, &visit.EditFlagNarcotic, &visit.EditFlagOther, &visit.EditFlagExam, &visit.EditFlagLab};
    // One flag is raised at a time and lowered again, which shows that each of the six pages holds
    // the refresh back by itself.
    for (int* flag : flags) {
        *flag = 2;
        money.RefreshPatientBalance();
        EXPECT_EQ(visit.CurBrxx.ZYE000, Money::fromYuan(100)) << "a page in edit keeps the balances";
        EXPECT_TRUE(view.caption.isEmpty());
        *flag = 0;
    }
    // The record page stays in edit for the rest of the test, so the later refreshes also run with
    // it open.
    visit.EditFlagRecord = 1;
    money.RefreshPatientBalance();
    EXPECT_EQ(visit.CurBrxx.ZYE000, Money::fromYuan(120)) << "the record page does not count";
    EXPECT_EQ(visit.CurBrxx.ZYE001, Money::fromYuan(120));
    EXPECT_EQ(visit.CurBrxx.KYJE00, Money::fromYuan(110));
    EXPECT_EQ(view.caption, head() + QStringLiteral(" 余额:120 可用金额:110 费别:自费"));

    // A registration fee not yet collected is taken off both figures as they are read: 120 - 4.5 =
    // 115.5 and 110 - 4.5 = 105.5. The stored account is unchanged, which the read after
    // FeeCollected is set confirms.
    visit.CurGhxx.FeeCollected = false;
    visit.CurGhxx.FeeToCollect = Money::fromFen(450);
    money.RefreshPatientBalance();
    EXPECT_EQ(visit.CurBrxx.ZYE000, Money::parse("115.5")) << "lowered by the fee still to collect";
    EXPECT_EQ(visit.CurBrxx.KYJE00, Money::parse("105.5"));
    // Has to give the same result as RefreshPatientBalance while the fee is open. If it took the
    // stored 120, the doctor would see the balance jump up and then fall again once the fee is
    // booked.
    money.RefreshBalanceAfterRegistration();
    EXPECT_EQ(visit.CurBrxx.ZYE000, Money::parse("115.5"))
        << "right after the registration window too: the figure does not move when the fee is written";
    EXPECT_EQ(visit.CurBrxx.KYJE00, Money::parse("105.5"));
    visit.CurGhxx.FeeCollected = true;
    money.RefreshBalanceAfterRegistration();
    EXPECT_EQ(visit.CurBrxx.ZYE000, Money::fromYuan(120)) << "read back as stored once the fee is collected";
    EXPECT_EQ(visit.CurBrxx.KYJE00, Money::fromYuan(110));

    // The caption is emptied first because the earlier refreshes filled it; only then does an
    // empty caption show that both calls returned without doing anything for a visit with no
    // patient.
    view.caption.clear();
    visit.CurBrxx.BRID00 = DbId::none();
    money.RefreshPatientBalance();
    money.RefreshBalanceAfterRegistration();
    EXPECT_TRUE(view.caption.isEmpty()) << "no patient, nothing read";
    EXPECT_FALSE(db.inTransaction());
}

// ---- unpaid amounts -----------------------------------------------------------------------------------

TEST_F(DeskMoneyTest, UnpaidAmountIsUnchargedPrescriptionsAndOpenRequests)
{
    // For visit 700001 the sum is 10.5 + 4.25 for uncharged prescriptions plus 5 + 3.25 for
    // requests in states 0 and 1, which makes 23. The charged 20, the requests in states 2 and 3
    // and the rows of the other visit are left out.
    addPrescription("1000000001", PlainVisit, Western, "10.5");
    addPrescription("1000000002", PlainVisit, Western, "20", "1");
    addPrescription("1000000003", PlainVisit, Herbal, "4.25", "0", "2");
    addPrescription("1000000004", InsuredVisit, Western, "99");
    addRequest("0000000001", PlainVisit, "5", "0");
    addRequest("0000000002", PlainVisit, "3.25", "1");
    addRequest("0000000003", PlainVisit, "100", "2");
    addRequest("0000000004", PlainVisit, "7", "3");
    addRequest("0000000005", InsuredVisit, "50", "0");

    EXPECT_EQ(money.GetUnpaidAmount(QStringLiteral("700001")), Money::fromYuan(23));
    EXPECT_EQ(money.GetUnpaidAmount(QStringLiteral("700009")), Money()) << "a registration without orders";
    EXPECT_EQ(money.GetPrescriptionUnpaid(QStringLiteral("0"), QStringLiteral("1000000001")), *Money::parse("10.5"));
    EXPECT_EQ(money.GetPrescriptionUnpaid(QStringLiteral("0"), QStringLiteral("1000000002")), Money())
        << "charged already";
    // The same uncharged prescription gives 10.5 with "0" as first argument and zero with "1", so
    // the number alone does not decide the result.
    EXPECT_EQ(money.GetPrescriptionUnpaid(QStringLiteral("1"), QStringLiteral("1000000001")), Money());

    // "N" sets no limit: 10.5 + 4.25 = 14.75. Quotes and blanks around a number are dropped and
    // entries that are not numbers are skipped, so " 611 ,x" still finds the 10.5 of pharmacy 611.
    // A list with no number at all totals 0, not everything.
    const struct {
        const char* list;
        const char* total;
    } lists[] = {{"N", "14.75"}, {"612", "4.25"}, {"'611','612'", "14.75"}, {" 611 ,x", "10.5"}, {"x", "0"}};
    for (const auto& l : lists) {
        SCOPED_TRACE(l.list);
        WsParams.YS_JRZJPH = QString::fromLatin1(l.list);
        EXPECT_EQ(money.GetUnpaidPrescriptionTotal(), *Money::parse(QString::fromLatin1(l.total)));
    }
    EXPECT_FALSE(db.inTransaction()) << "reads open no transaction";
}

TEST_F(DeskMoneyTest, PharmacyListIsBoundNeverSpliced)
{
    // An absent value and an empty list mean opposite things: nullopt puts no limit on the
    // pharmacies, an empty list matches none. Callers must keep the two apart, or an unreadable
    // setting would open up every pharmacy.
    EXPECT_EQ(DeskMoney::PharmacyList(QStringLiteral("N")), std::nullopt);
    EXPECT_EQ(DeskMoney::PharmacyList(QStringLiteral(" n ")), std::nullopt);
    EXPECT_EQ(DeskMoney::PharmacyList(QStringLiteral("611,612")), (QStringList{"611", "612"}));
    EXPECT_EQ(DeskMoney::PharmacyList(QStringLiteral("'611', '612'")), (QStringList{"611", "612"}));
    // With no comma the text is one entry, and as a whole it is not a number, so it is dropped;
    // the leading 611 is not salvaged. The total below is therefore 0 although an uncharged
    // prescription of 10 exists.
    EXPECT_EQ(DeskMoney::PharmacyList(QStringLiteral("611) or (1=1")), QStringList{});
    addPrescription("1000000011", PlainVisit, Western, "10");
    WsParams.YS_JRZJPH = QStringLiteral("611) or (1=1");
    EXPECT_EQ(money.GetUnpaidPrescriptionTotal(), Money()) << "a list that is no list names no pharmacy";
}

// ---- charging at the save of a prescription ---------------------------------------------------------

TEST_F(DeskMoneyTest, ChargeOnSaveRefusesWhatTheDepositCannotPay)
{
    WsParams.YS_BCHZJJZ = YesNoM::Yes;
    addPrescription("2000000001", PlainVisit, Western, "120");
    // The amount the visit already owes counts against the deposit along with the new
    // prescription: 120 + 15 - 100 = 35, the sum named in the message.
    visitUnpaid = Money::fromYuan(15);
    ChargeRefusal refusal;
    {
        // Left uncommitted, so it rolls back at the end of the block. The refusal is carried out
        // in its own object and shown afterwards, because a box waiting for an answer inside the
        // block would keep the save's rows locked.
        UnitOfWork save(db);
        EXPECT_FALSE(money.ChargePrescriptionOnSave(QStringLiteral("0"), QStringLiteral("2000000001"), refusal));
        EXPECT_EQ(boxes.pending(), 0u) << "no box waits while the save holds its rows";
    }
    EXPECT_TRUE(refusal.refused);
    money.ShowChargeRefusal(refusal);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("病人应该补交金额:35,才能保存该处方!"));
    EXPECT_FALSE(chargeOk);
    EXPECT_TRUE(view.stateTexts.isEmpty());
    EXPECT_EQ(state("2000000001"), "0");
    EXPECT_EQ(accountBalance(PlainPatient), Money::fromYuan(100));

    // With the popup switch on, the notice goes to the view during the call itself, with no
    // ShowChargeRefusal needed. The refusal then has to map to a silent stop, so that the caller
    // aborts the save without a second message.
    WsParams.YS_YETSSFCYFDCT = true;
    EXPECT_FALSE(money.ChargePrescriptionOnSave(QStringLiteral("0"), QStringLiteral("2000000001"), refusal));
    EXPECT_EQ(view.popups, QStringList{QStringLiteral("病人应该补交金额:35,才能保存该处方!")});
    EXPECT_EQ(ChargeOnSavePart::StopOf(refusal).kind, SaveStop::Silent) << "the notice is not told twice";
}

TEST_F(DeskMoneyTest, ChargeOnSaveChargesWithTheSave)
{
    WsParams.YS_BCHZJJZ = YesNoM::Yes;
    addPrescription("2000000002", PlainVisit, Western, "30.5");
    addPrescription("2000000003", PlainVisit, Western, "12");
    // The two passes use different prescriptions: 30.5 is rolled back and 12 is committed. The
    // charge joins the caller's transaction, so its document, the state and the deposit stand or
    // fall with the save.
    for (const bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "the save commits" : "the save rolls back");
        const QString no = saved ? QStringLiteral("2000000003") : QStringLiteral("2000000002");
        // The state texts pile up in the view, so they are cleared to compare each pass by itself.
        view.stateTexts.clear();
        {
            UnitOfWork save(db);
            ChargeRefusal refusal;
            ASSERT_TRUE(money.ChargePrescriptionOnSave(QStringLiteral("0"), no, refusal));
            EXPECT_FALSE(refusal.refused);
            EXPECT_TRUE(chargeOk);
            // The page is told "charged" before the commit, so this text alone is no proof of a
            // stored charge; a caller that rolls back has already shown it.
            EXPECT_EQ(view.stateTexts, QStringList{QStringLiteral("1:已收费")});
            EXPECT_EQ(state(no), "0") << "nothing is committed before the save";
            if (saved)
                save.commit();
        }
        EXPECT_EQ(state(no), saved ? "1" : "0");
        EXPECT_EQ(count("SELECT count(*) FROM SF_BRFY00"), saved ? 1 : 0);
    }
    EXPECT_EQ(state("2000000002"), "0");
    // The join uses the document number, which must be the same in the prescription and in its
    // charge document. The row also has to carry the visit, the pharmacy and the doctor who
    // charged.
    auto q = admin().exec("SELECT a.DJH000, b.HJJE00, b.MZH000, b.MZID00, b.CZYKS0, b.JFLBMC, b.CZY000 "
                          "FROM YF_MZCF00 a JOIN SF_BRFY00 b ON b.DJH000 = a.DJH000 WHERE a.CFLSH0 = '2000000003'");
    ASSERT_TRUE(q.next());
    EXPECT_GT(q.value(0).toLongLong(), 0);
    EXPECT_EQ(q.money(1), Money::fromYuan(12));
    EXPECT_EQ(q.value(2).toString().trimmed(), "700001");
    EXPECT_EQ(q.value(3).toLongLong(), PlainVisit);
    EXPECT_EQ(q.value(4).toInt(), Western);
    EXPECT_EQ(q.value(5).toString(), "门诊预交金");
    EXPECT_EQ(q.value(6).toInt(), Doctor);
    // 100 - 12 = 88: the 30.5 of the save that was rolled back has not touched the deposit.
    EXPECT_EQ(accountBalance(PlainPatient), Money::fromYuan(88));
}

TEST_F(DeskMoneyTest, ChargeOnSaveWithoutAPharmacyChargesNothing)
{
    WsParams.YS_BCHZJJZ = YesNoM::Yes;
    addPrescription("2000000006", PlainVisit, Western, "10");
    // A prescription with no pharmacy can be stored but not charged. The deposit of 100 would
    // easily cover the 10, so the refusal comes from the empty column and not from the money.
    admin().exec("UPDATE YF_MZCF00 SET YFBMBH = NULL WHERE CFLSH0 = '2000000006'");
    ChargeRefusal refusal;
    {
        UnitOfWork save(db);
        EXPECT_FALSE(money.ChargePrescriptionOnSave(QStringLiteral("0"), QStringLiteral("2000000006"), refusal));
        EXPECT_EQ(boxes.pending(), 0u) << "no box waits while the save holds its rows";
        // Commits on purpose despite the refusal: even then the state and the balance must be
        // unchanged, which shows that the refused call left no partial writes behind in the
        // caller's transaction.
        save.commit();
    }
    const SaveStop stop = ChargeOnSavePart::StopOf(refusal);
    EXPECT_EQ(stop.kind, SaveStop::Detail);
    // Shown only after the unit of work has ended. StopOf turns the refusal into something the
    // caller can display later, here as a detail box instead of a plain warning.
    stop.show();
    EXPECT_EQ(boxes.expectDetail(QStringLiteral("处方[2000000006]没有发药药房,不能记账!")).caption, "错误");
    EXPECT_FALSE(chargeOk) << "the save rolls back";
    EXPECT_TRUE(view.stateTexts.isEmpty());
    EXPECT_EQ(state("2000000006"), "0") << "not marked charged without its payment";
    EXPECT_EQ(accountBalance(PlainPatient), Money::fromYuan(100));
}

TEST_F(DeskMoneyTest, ChargeOnSaveLeavesInsuranceAndSwitchedOffAlone)
{
    addPrescription("2000000004", InsuredVisit, Western, "10");
    addPrescription("2000000005", PlainVisit, Western, "10");
    struct Case {
        const char* name;
        qint64 patient, visit;
        const char* param;
        const char* cflsh0;
    };
    // Where charging does not apply, the call has to succeed without charging; returning false
    // would block the save. "M" is one of these cases because it charges at the end of the
    // encounter and not at the save.
    const Case cases[] = {{"insurance patient", InsuredPatient, InsuredVisit, "Y", "2000000004"},
                          {"charging at save off", PlainPatient, PlainVisit, "N", "2000000005"},
                          {"charging at the end only", PlainPatient, PlainVisit, "M", "2000000005"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openPatient(c.patient, c.visit);
        // The cast takes the letter itself as the enum's value, so it works only while YesNoM's
        // values are the characters Y, N and M.
        WsParams.YS_BCHZJJZ = static_cast<YesNoM>(c.param[0]);
        // Set to false first, because the call must raise it to true even when it charges nothing.
        chargeOk = false;
        ChargeRefusal refusal;
        EXPECT_TRUE(money.ChargePrescriptionOnSave(QStringLiteral("0"), QString::fromLatin1(c.cflsh0), refusal));
        EXPECT_TRUE(chargeOk);
        EXPECT_EQ(state(QString::fromLatin1(c.cflsh0)), "0");
    }
    EXPECT_TRUE(view.stateTexts.isEmpty());
    EXPECT_FALSE(db.inTransaction());
}

// ---- charging at the end of the encounter ------------------------------------------------------------

TEST_F(DeskMoneyTest, OneFailedPrescriptionLeavesTheOthersCharged)
{
    // Charged in number order against a deposit of 100: 40 leaves 60, then 70 is refused for lack
    // of 10, then 20 still fits and leaves 40. Had the refusal ended the run, the third would stay
    // uncharged and the balance would be 60.
    addPrescription("4000000001", PlainVisit, Western, "40");
    addPrescription("4000000002", PlainVisit, Western, "70");
    addPrescription("4000000003", PlainVisit, Western, "20");
    money.ChargeVisitPrescriptions();

    const auto shown = boxes.expectDetail(QStringLiteral("病人预交金不足,差额为:10.00,不能记账!"));
    EXPECT_EQ(shown.caption, "错误");
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(state("4000000001"), "1");
    EXPECT_EQ(state("4000000002"), "0") << "nothing half-charged";
    EXPECT_EQ(committed("SELECT DJH000 FROM YF_MZCF00 WHERE CFLSH0 = '4000000002'"), "0");
    EXPECT_EQ(state("4000000003"), "1");
    EXPECT_EQ(count("SELECT count(*) FROM SF_BRFY00"), 2);
    EXPECT_EQ(accountBalance(PlainPatient), Money::fromYuan(40));
    // Charged without asking ("N"), so they go straight to the dispensing queue.
    auto q = admin().exec("SELECT CFLSH0, FYDLXH, PYCKBH, FYCKBH, CZBZ00 FROM YF_CFDL00 ORDER BY CFLSH0");
    QStringList queued;
    qint64 number = 0;
    while (q.next()) {
        queued << q.value(0).toString().trimmed();
        // The first row's number becomes the yardstick for the rest. The two charged prescriptions
        // must share it, and the refused one may not appear in the queue at all.
        if (number == 0)
            number = q.value(1).toLongLong();
        EXPECT_EQ(q.value(1).toLongLong(), number) << "one number for the patient";
        EXPECT_EQ(q.value(2).toInt(), 61101);
        EXPECT_EQ(q.value(3).toInt(), 61101);
        EXPECT_EQ(q.value(4).toString(), "2");
    }
    EXPECT_EQ(queued, (QStringList{"4000000001", "4000000003"}));
    EXPECT_GT(number, 0);
}

TEST_F(DeskMoneyTest, AnErrorEndsTheChargingAndKeepsWhatWasCharged)
{
    addPrescription("4000000011", PlainVisit, Western, "10");
    addPrescription("4000000012", PlainVisit, Western, "10");
    addPrescription("4000000013", PlainVisit, Western, "10");
    // Turns on charging of the requests too, so the uncharged request of 5 at the end is due to
    // the error and not to the setting.
    WsParams.YS_BCHZJJZ = YesNoM::Yes;
    addRequest("0000000011", PlainVisit, "5", "0");
    admin().exec("CREATE FUNCTION test_refuse_charge() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                 "RAISE EXCEPTION '药房正在盘点'; END $$");
    // Fires for the second prescription alone, so the first is committed before the error and the
    // third would have been chargeable. Unlike a refusal for lack of money, a database error stops
    // the whole routine, including the requests and the dispensing queue.
    admin().exec("CREATE TRIGGER test_refuse_charge BEFORE UPDATE ON YF_MZCF00 FOR EACH ROW "
                 "WHEN (NEW.CFLSH0 = '4000000012') EXECUTE FUNCTION test_refuse_charge()");
    money.ChargeVisitPrescriptions();
    // The trigger has to go first, since PostgreSQL will not drop a function that a trigger still
    // uses.
    admin().exec("DROP TRIGGER test_refuse_charge ON YF_MZCF00");
    admin().exec("DROP FUNCTION test_refuse_charge()");

    const auto shown = boxes.expectOne(-1, QStringLiteral("操作失败！药房正在盘点"));
    EXPECT_EQ(shown.caption, "出错");
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(state("4000000011"), "1");
    EXPECT_EQ(state("4000000012"), "0");
    EXPECT_EQ(state("4000000013"), "0") << "the routine ends at the error";
    EXPECT_EQ(count("SELECT count(*) FROM SF_BRFY00"), 1);
    EXPECT_EQ(accountBalance(PlainPatient), Money::fromYuan(90));
    EXPECT_EQ(committed("SELECT XMZT00 FROM YJ_YW0000 WHERE YJDJH0 = '0000000011'"), "0")
        << "the items are not charged after an error";
    EXPECT_EQ(count("SELECT count(*) FROM YF_CFDL00"), 0);
}

TEST_F(DeskMoneyTest, WhetherToAskAndWhomToCharge)
{
    struct Case {
        const char* name;
        char mode;
        const char* categories;
        qint64 patient, visit;
        const char* ybzxlb;
        const char* rural;
        bool asked;
        IMessageBoxes::Answer answer;
        bool charged;
    };
    // Y always asks and N never does. M skips insurance patients unless they are rural, and asks
    // the others. D asks those whose category is listed and skips those who are not; with an empty
    // list it charges without asking. An unasked case can therefore end either way, which is why
    // asked and charged are separate fields.
    const Case cases[] = {
        {"Y asks", 'Y', "", PlainPatient, PlainVisit, "", "N", true, IMessageBoxes::Yes, true},
        {"Y declined", 'Y', "", PlainPatient, PlainVisit, "", "N", true, IMessageBoxes::No, false},
        {"N charges", 'N', "", PlainPatient, PlainVisit, "", "N", false, IMessageBoxes::Yes, true},
        {"M, insurance patient", 'M', "", InsuredPatient, InsuredVisit, "12", "N", false, IMessageBoxes::Yes, false},
        {"M, rural insurance", 'M', "", InsuredPatient, InsuredVisit, "12", "1", true, IMessageBoxes::Yes, true},
        {"M, others", 'M', "", PlainPatient, PlainVisit, "", "N", true, IMessageBoxes::Yes, true},
        {"D, listed category", 'D', "11,12", InsuredPatient, InsuredVisit, "12", "N", true, IMessageBoxes::Yes, true},
        {"D, other category", 'D', "11,12", InsuredPatient, InsuredVisit, "13", "N", false, IMessageBoxes::Yes, false},
        {"D without a list", 'D', "", InsuredPatient, InsuredVisit, "13", "N", false, IMessageBoxes::Yes, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Pads the counter to two digits, so the first case gets 5000000001 and each case has a
        // ten-digit number of its own.
        const QString no = QStringLiteral("50000000%1").arg(++n, 2, 10, QLatin1Char('0'));
        addPrescription(no, c.visit, Western, "10");
        openPatient(c.patient, c.visit);
        // Set after openPatient, which loads the visit afresh and could replace them.
        visit.CurBrxx.ybzxlb = QString::fromLatin1(c.ybzxlb);
        visit.CurBrxx.SFXNH0 = QString::fromLatin1(c.rural);
        WsParams.YS_ZJWSFTSJZ = c.mode;
        WsParams.YS_ZJWSFTSJZ_LIST = QString::fromLatin1(c.categories);
        // The answer must be waiting before the call, as the question is answered while
        // ChargeVisitPrescriptions runs. It is queued only when a question is due, so that none is
        // left over for a later case.
        if (c.asked)
            boxes.answer(c.answer);
        money.ChargeVisitPrescriptions();
        if (c.asked) {
            const auto q = boxes.expectOne(IMessageBoxes::Question, QStringLiteral("请询问病人是否同意对药费进行记账"));
            EXPECT_EQ(q.caption, "询问");
        }
        EXPECT_EQ(boxes.pending(), 0u);
        EXPECT_EQ(state(no), c.charged ? "1" : "0");
        // Takes the prescription out of the uncharged state. Otherwise the one declined in the
        // second case would still be open and be charged by the third, which uses the same visit.
        admin().exec({"UPDATE YF_MZCF00 SET CFZT00 = '3' WHERE CFLSH0 = ?", {no}});
    }
    EXPECT_TRUE(view.pickupSlips.empty()) << "nothing waits in a pharmacy's queue";
}

TEST_F(DeskMoneyTest, PickupSlipAfterCharging)
{
    addPrescription("6000000001", PlainVisit, Western, "10");
    addPrescription("6000000002", PlainVisit, Herbal, "15", "0", "2");
    // Places both prescriptions in the queue beforehand: number 7 with an open window at pharmacy
    // 611, and number 8 with window 0, meaning closed, at 612.
    admin().exec("INSERT INTO YF_CFDL00 (CFLSH0, YFBMBH, BRID00, FYDLXH, PYCKBH, FYCKBH) VALUES "
                 "('6000000001', 611, 500001, 7, 61101, 61101), ('6000000002', 612, 500001, 8, 0, 0)");
    WsParams.YS_ZJWSFTSJZ = 'Y';
    for (const char* list : {"N", "611"}) {
        SCOPED_TRACE(list);
        // Makes both chargeable again but does not give the money back. The deposit goes from 100
        // to 75, to 65 and to 40 over the three rounds, so amounts raised here could run into a
        // refusal.
        admin().exec("UPDATE YF_MZCF00 SET CFZT00 = '0', DJH000 = 0");
        WsParams.YS_JRZJPH = QString::fromLatin1(list);
        view.pickupSlips.clear();
        boxes.answer(IMessageBoxes::Yes);
        money.ChargeVisitPrescriptions();
        boxes.expectOne(IMessageBoxes::Question, QStringLiteral("请询问病人是否同意对药费进行记账"));
        EXPECT_EQ(state("6000000001"), "1");
        EXPECT_EQ(state("6000000002"), qstrcmp(list, "N") == 0 ? "1" : "0") << "only the listed pharmacies";
        ASSERT_EQ(view.pickupSlips.size(), 1u);
        EXPECT_EQ(view.pickupSlips.front(),
                  (QList<PickupRow>{{"6000000001", "7", "西药一号窗", "病人", "西药房"}}))
            << "a pharmacy with its windows closed is left off";
    }
    // Last round: both windows are now closed, so no row is left for a slip. The patient gets a
    // plain message after the question, and an empty slip must not be printed.
    admin().exec("UPDATE YF_MZCF00 SET CFZT00 = '0', DJH000 = 0");
    admin().exec("UPDATE YF_CFDL00 SET PYCKBH = 0, FYCKBH = 0");
    WsParams.YS_JRZJPH = QStringLiteral("N");
    view.pickupSlips.clear();
    boxes.answer(IMessageBoxes::Yes);
    money.ChargeVisitPrescriptions();
    auto shown = boxes.take();
    // Asserted rather than expected, because the next lines index the second box.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].kind, IMessageBoxes::Plain);
    EXPECT_EQ(shown[1].text, "各取药窗口已退出，请到药房刷卡取药!");
    EXPECT_TRUE(view.pickupSlips.empty());
}

TEST_F(DeskMoneyTest, TheVisitsPrescriptionsAreReadOnceWithTheirDocumentNumbers)
{
    // Stored out of order, herbal before western and 2 before 1, so the order checked below must
    // come from the charging code and not from the order of insertion.
    addPrescription("7000000002", PlainVisit, Herbal, "10", "0", "2");
    addPrescription("7000000001", PlainVisit, Herbal, "10", "0", "2");
    addPrescription("7000000003", PlainVisit, Western, "10");
    QStringList sent;
    db.setStatementTrace([&sent](const QByteArray& sql, const QList<QByteArray>&) { sent << QString::fromUtf8(sql); });
    money.ChargeVisitPrescriptions();
    // The trace holds a reference to the local list, so it is removed as soon as the call is over.
    db.setStatementTrace({});

    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(sent.filter(QStringLiteral("FROM YF_MZCF00 A WHERE GHID00")).size(), 1)
        << "one read for every pharmacy of the visit:\n" << sent.join(u'\n').toStdString();
    EXPECT_TRUE(sent.filter(QStringLiteral("SQ_SF_BRJFB0_DJH000")).size() == 1)
        << "the documents' numbers come with that read";
    // Pharmacy by pharmacy, each in its number's order, and so are the documents' numbers.
    const QStringList order{"7000000003", "7000000001", "7000000002"};
    qint64 last = 0;
    for (const QString& no : order) {
        SCOPED_TRACE(no.toStdString());
        EXPECT_EQ(state(no), "1");
        const qint64 djh = committed("SELECT DJH000 FROM YF_MZCF00 WHERE CFLSH0 = ?", {no}).toLongLong();
        // Each document number must exceed the one before, which ties the numbers to the charging
        // order: pharmacy first, then prescription number.
        EXPECT_GT(djh, last);
        last = djh;
        EXPECT_EQ(count("SELECT count(*) FROM SF_BRFY00 WHERE DJH000 = ?", {djh}), 1) << "its charge document";
    }
    EXPECT_EQ(accountBalance(PlainPatient), Money::fromYuan(70));
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(DeskMoneyTest, WhatTheCashierChargedWhileThePatientWasAskedIsLeftAlone)
{
    addPrescription("7100000001", PlainVisit, Western, "10");
    addPrescription("7100000002", PlainVisit, Western, "20");
    WsParams.YS_ZJWSFTSJZ = 'Y';
    // While the patient is asked, the cashier charges one of the two at his desk.
    boxes.onShow([this] {
        admin().exec("UPDATE YF_MZCF00 SET CFZT00 = '1', DJH000 = 99000001 WHERE CFLSH0 = '7100000001'");
    });
    boxes.answer(IMessageBoxes::Yes);
    money.ChargeVisitPrescriptions();
    boxes.onShow({});

    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("请询问病人是否同意对药费进行记账"));
    // Silence here means the states are looked at after the answer. A list fixed before the
    // question would run into the prescription already charged and raise a refusal.
    EXPECT_EQ(boxes.pending(), 0u) << "no refusal for the one charged meanwhile";
    EXPECT_EQ(committed("SELECT DJH000 FROM YF_MZCF00 WHERE CFLSH0 = '7100000001'"), "99000001");
    EXPECT_EQ(state("7100000002"), "1");
    EXPECT_EQ(count("SELECT count(*) FROM SF_BRFY00"), 1) << "one document, for the other";
    EXPECT_EQ(accountBalance(PlainPatient), Money::fromYuan(80));
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(DeskMoneyTest, APrescriptionChargedAtTheCashJustBeforeLeavesNoDocumentOfOurs)
{
    addPrescription("7200000001", PlainVisit, Western, "10");
    addPrescription("7200000002", PlainVisit, Western, "20");
    // The cashier charges the first one between the doctor's read of the visit's
    // prescriptions and his charge of it (its charge and document are on their way).
    bool first = true;
    // Acts as the charge statement for the first prescription is about to run, after the list has
    // been read. The flag limits it to one time. The update runs on the same thread through
    // admin(), so it would wait forever if db already held a lock on that row at this point.
    db.setStatementTrace([this, &first](const QByteArray& sql, const QList<QByteArray>&) {
        if (first && sql.contains("SP_SF_YFCFJZ")) {
            first = false;
            admin().exec("UPDATE YF_MZCF00 SET CFZT00 = '1', DJH000 = 99000002 WHERE CFLSH0 = '7200000001'");
        }
    });
    money.ChargeVisitPrescriptions();
    db.setStatementTrace({});

    // Here the change comes too late for the list, so the charge itself must notice it and refuse.
    // This differs from the test above, where the prescription is passed over without a word.
    boxes.expectDetail(QStringLiteral("处方[7200000001]不是未收费处方,不能记账!"));
    EXPECT_EQ(committed("SELECT DJH000 FROM YF_MZCF00 WHERE CFLSH0 = '7200000001'"), "99000002");
    EXPECT_EQ(state("7200000002"), "1");
    const QString second = committed("SELECT DJH000 FROM YF_MZCF00 WHERE CFLSH0 = '7200000002'");
    // The remaining document must carry the second prescription's number. A count of one alone
    // would not show which of the two documents was kept.
    EXPECT_EQ(count("SELECT count(*) FROM SF_BRFY00"), 1) << "the refused one's document went back with it";
    EXPECT_EQ(committed("SELECT DJH000 FROM SF_BRFY00"), second);
    EXPECT_EQ(accountBalance(PlainPatient), Money::fromYuan(80));
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(DeskMoneyTest, TheDoctorsItemsAreChargedAtTheEnd)
{
    // Items in states 0 and 1 are charged together as 30 + 20 = 50 on one document. The third item
    // belongs to another doctor and the fourth is in state 3, so both keep their state.
    addRequest("0000000021", PlainVisit, "30", "0");
    addRequest("0000000022", PlainVisit, "20", "1");
    addRequest("0000000023", PlainVisit, "5", "0");
    admin().exec("UPDATE YJ_YW0000 SET KDYS00 = 6002 WHERE YJDJH0 = '0000000023'");
    addRequest("0000000024", PlainVisit, "8", "3");

    WsParams.YS_BCHZJJZ = YesNoM::Yes;
    money.ChargeVisitPrescriptions();
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_FALSE(db.inTransaction()) << "committed";
    EXPECT_EQ(committed("SELECT string_agg(YJDJH0 || ':' || XMZT00, ',' ORDER BY YJDJH0) FROM YJ_YW0000"),
              "0000000021:2,0000000022:2,0000000023:0,0000000024:3");
    EXPECT_EQ(committed("SELECT count(DISTINCT SFDJH0) FROM YJ_YW0000 WHERE XMZT00 = '2'"), "1");
    EXPECT_EQ(Money::fromDb(admin().scalar("SELECT HJJE00 FROM SF_BRFY00")), Money::fromYuan(50));
    EXPECT_EQ(accountBalance(PlainPatient), Money::fromYuan(50));

    // The deposit now stands at 50, so 80 lacks 30. For items this shortage is a plain warning,
    // whereas a prescription's shortage comes as a detail box.
    addRequest("0000000025", PlainVisit, "80", "0");
    money.ChargeVisitPrescriptions();
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("病人预交金不足,差额为:30.00,诊疗项目未记账!"));
    EXPECT_EQ(committed("SELECT XMZT00 FROM YJ_YW0000 WHERE YJDJH0 = '0000000025'"), "0");

    openPatient(InsuredPatient, InsuredVisit);
    addRequest("0000000026", InsuredVisit, "5", "0");
    money.ChargeVisitPrescriptions();
    EXPECT_EQ(committed("SELECT XMZT00 FROM YJ_YW0000 WHERE YJDJH0 = '0000000026'"), "0")
        << "with \"Y\" insurance patients' items wait for the charging desk";
    // The same request as before, now charged: at the end of the encounter "M" includes insurance
    // patients, whom "Y" leaves out.
    WsParams.YS_BCHZJJZ = YesNoM::M;
    money.ChargeVisitPrescriptions();
    EXPECT_EQ(committed("SELECT XMZT00 FROM YJ_YW0000 WHERE YJDJH0 = '0000000026'"), "2");
}

TEST_F(DeskMoneyTest, QueueForDispensingNumbersThePatientsChargedPrescriptions)
{
    addPrescription("7000000001", PlainVisit, Western, "10", "1");
    addPrescription("7000000002", PlainVisit, Herbal, "10", "1", "2");
    addPrescription("7000000003", PlainVisit, Western, "10", "0");
    // Limited to one pharmacy. The herbal prescription belongs to another and the third is not
    // charged yet, so a single row is queued, under the number that is returned.
    const qint64 first = money.QueueForDispensing(DbId(500001), QString::number(Western));
    EXPECT_GT(first, 0);
    EXPECT_EQ(committed("SELECT string_agg(trim(CFLSH0) || ':' || FYDLXH || ':' || PYCKBH, ',' ORDER BY CFLSH0) "
                        "FROM YF_CFDL00"),
              QStringLiteral("7000000001:%1:61101").arg(first));
    // "0" stands for all pharmacies. The prescription queued before keeps its row and first
    // number, and just the herbal one is added under a new, higher number. It is queued with
    // window 0 instead of being skipped.
    const qint64 second = money.QueueForDispensing(DbId(500001), QStringLiteral("0"));
    EXPECT_GT(second, first);
    EXPECT_EQ(committed("SELECT string_agg(trim(CFLSH0) || ':' || FYDLXH || ':' || PYCKBH, ',' ORDER BY CFLSH0) "
                        "FROM YF_CFDL00"),
              QStringLiteral("7000000001:%1:61101,7000000002:%2:0").arg(first).arg(second))
        << "the herbal pharmacy has no window open";
    EXPECT_FALSE(db.inTransaction());
}

}  // namespace deskmoneytest
