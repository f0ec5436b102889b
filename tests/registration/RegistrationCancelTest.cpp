// Taking a registration back and changing its category against the real database: the
// checks before a cancel, the voids of the visit's unbilled orders, and what
// SP_SF_BRGHXX_EDIT00 moves of the patient's money.
#include "QueueFixture.h"
#include "db/DbError.h"
#include "registration/RegistrationCancel.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace queuetest;

// Runs the registration cancel and category change procedure against a real database and checks
// what it does to the patient's money, the orders of the visit and the registration row. The
// fixture writes a paid registration straight into the tables, run() sends an edit through
// RunRegistrationEdit, and the results are mostly read back with plain SQL through admin() rather
// than the session that made the edit. Two tests hold a transaction open on one session while a
// second one cancels on another thread, so the order of locks and commits matters there. The last
// test needs no database and checks only the wording of the cash difference.
class RegistrationCancelTest : public QueueDb {
protected:
    void SetUp() override
    {
        // The base class goes first: the statements below already use its admin() session.
        QueueDb::SetUp();
        // Some checks count or sum without naming a visit, such as the count of SF_BRFY00 rows
        // with CXDJH0 <> 0, so rows left by an earlier test would break them.
        for (const char* t : {"SF_BRFY00", "SF_FYMX00", "SF_JZB000", "SF_BRZHXX", "YF_MZCFMX", "YF_MZCF00",
                              "YJ_YW0000", "SF_GHLBFY"})
            admin().exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        // The fees the tests reckon with: category 1 costs 5 and category 2 costs 10, so a change
        // from the first to the second leaves 5 more to pay.
        admin().exec("INSERT INTO SF_GHLBFY (LBBH00, XMBH00, XMMC00, DJ0000, SL0000) VALUES (1, 1, '普通挂号费', 5, 1), "
                     "(2, 1, '专家挂号费', 10, 1)");
    }
    // A registration of today by doctor 张, seen by him, paid with one charge document of
    // the amount: in cash (kind "0") or from the outpatient account (kind "1").
    qint64 addRegistration(const QString& no, const QString& kind, double paid, qint64 patient = FirstPatient)
    {
        // The id comes from the sequence, so several registrations in one test never share one;
        // the caller gets it back to look up charges by MZID00.
        const qint64 id = admin().scalar("SELECT nextval('SQ_SF_BRXXB0_GHID00')").toLongLong();
        // THBZ00 starts at '1', a standing registration, and a cancel turns it to '0'. The amount
        // goes into both GHJE00 and ZFJE00. The name stays 病人1 whichever patient is passed, so
        // tests must not tell patients apart by it.
        admin().exec({"INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, LBBH00, THBZ00, GHRQ00, GHSJ00, GHLB00, GHLBMC, "
                     "GHKS00, JZKS00, JZYS00, JZYSXM, GHY000, GHYXM0, GHJE00, ZFJE00, XM0000, XB0000, CSRQ00, "
                     "BRBLH0) VALUES (?, ?, ?, ?, '1', ?, '08:00:00', 1, '普通门诊', ?, ?, ?, '张医生', ?, '张医生', ?, ?, "
                     "'病人1', '男', '19800101', '0000000001')",
                     {id, no, patient, kind, today(), Clinic, Clinic, DrZhang, DrZhang, paid, paid}});
        const qint64 doc = admin().scalar("SELECT nextval('SQ_SF_BRJFB0_DJH000')").toLongLong();
        // CXDJH0 = 0 marks an original charge; a document that takes another one back carries that
        // one's number there. JFLBID is 0 for cash and 1 for the account, the same 1 that
        // addAccount() writes.
        admin().exec({"INSERT INTO SF_BRFY00 (DJH000, BRID00, MZID00, MZH000, JFLBID, HJJE00, CXDJH0) "
                     "VALUES (?, ?, ?, ?, ?, ?, 0)",
                     {doc, patient, id, no, kind == QLatin1String("0") ? 0 : 1, paid}});
        admin().exec({"INSERT INTO SF_FYMX00 (DJH000, XH0000, XMMC00, HJJE00, SFJE00, ZFJE00) VALUES (?, 1, '普通门诊', ?, ?, ?)",
                     {doc, paid, paid, paid}});
        // Only cash leaves a row in SF_JZB000. A payment from the account does not lower the
        // balance here, so the test has to set the balance that would be left after it.
        if (kind == QLatin1String("0"))
            admin().exec({"INSERT INTO SF_JZB000 (JZID00, MZID00, DJH000, ZFJE00) "
                         "VALUES (nextval('SQ_SF_JZB000_JZID00'), ?, ?, ?)",
                         {id, doc, paid}});
        return id;
    }
    // Both balances start equal and the account is not frozen (SFDJ00 '0'). The tests check the
    // two columns separately, as an edit has to move them together.
    void addAccount(qint64 patient, double balance)
    {
        admin().exec({"INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, KYJE00, SFDJ00) VALUES (?, 1, ?, ?, '0')",
                     {patient, balance, balance}});
    }
    // A NULL, such as the sum over no rows, reads as 0.0. An expected 0.0 therefore holds both for
    // rows that cancel out and for no rows at all.
    double number(const char* sql, const QVariantList& values = {})
    {
        const QVariant v = admin().scalar({QString::fromUtf8(sql), values});
        return v.isNull() ? 0.0 : v.toString().toDouble();
    }
    // Trims the value, so padding in a column does not disturb the comparison, and gives an empty
    // string for NULL.
    QString column(const char* sql, const QVariantList& values = {})
    {
        const QVariant v = admin().scalar({QString::fromUtf8(sql), values});
        return v.isNull() ? QString() : v.toString().trimmed();
    }
    // Fills in an edit as the window would, leaving only what the tests vary to the caller. Here
    // kind "0" asks for a cancel and "1" for a change, unlike the kind of addRegistration(), which
    // is the way of payment.
    RegistrationEdit edit(const QString& no, const QString& kind, double fee, const QString& category = "普通门诊")
    {
        RegistrationEdit e;
        e.regNo = no;
        e.insuranceRegNo = QStringLiteral("0");
        e.recordNo = QStringLiteral("0000000001");
        e.category = category;
        e.firstVisit = QStringLiteral("初诊");
        e.name = QStringLiteral("病人1");
        e.sex = QStringLiteral("男");
        e.birth = QStringLiteral("19800101");
        e.feeClass = QStringLiteral("自费");
        e.elderly = QStringLiteral("否");
        e.priority = QStringLiteral("普通");
        e.department = Clinic;
        e.doctor = DrZhang;
        e.doctorName = QStringLiteral("张医生");
        e.fee = fee;
        e.kind = kind;
        return e;
    }
    // Without a session the edit runs on the fixture's db. A test with a second thread passes a
    // session of its own, so that two edits can be in flight at once. The procedure object is
    // built anew each time and carries no parameters over from an earlier run.
    RegistrationEditResult run(const RegistrationEdit& e, DbSession* session = nullptr)
    {
        TStoredProc sp = NewRegistrationEditProc();
        return RunRegistrationEdit(session ? *session : static_cast<DbSession&>(db), sp, e, DrZhang,
                                   QStringLiteral("张医生"), Clinic);
    }
};

TEST_F(RegistrationCancelTest, ACancelGivesBackWhatWasPaidOnceWhateverFeeTheWindowPasses)
{
    const qint64 cash = addRegistration("900001", "0", 5);
    addAccount(FirstPatient + 1, 100);
    addRegistration("900002", "1", 10, FirstPatient + 1);
    // Sets the account to what is left after the fee: 100 less the 10 paid. The cancel must bring
    // both balances back to 100.
    admin().exec({"UPDATE SF_BRZHXX SET ZYE000 = 90, KYJE00 = 90 WHERE BRID00 = ?", {FirstPatient + 1}});

    // The window shows a total that may differ from what was paid (a surplus, a
    // record-book line); the procedure gives back only what the documents hold.
    EXPECT_TRUE(run(edit("900001", "0", 50)).ok());
    // Kind "0" is the cancel, though this registration was paid from the account: the way the
    // money goes back follows from the documents, not from the edit.
    EXPECT_TRUE(run(edit("900002", "0", 50)).ok());
    EXPECT_EQ(column("SELECT THBZ00 FROM SF_BRXXB0 WHERE trim(GHH000) = '900001'"), "0");
    // The doctor who cancels is recorded on the registration.
    EXPECT_EQ(column("SELECT THY000 FROM SF_BRXXB0 WHERE trim(GHH000) = '900001'"), QString::number(DrZhang));
    // The payment of 5 stays and a row of −5 is added, so the sum is 0 while the history is kept.
    EXPECT_DOUBLE_EQ(number("SELECT sum(ZFJE00) FROM SF_JZB000 WHERE MZID00 = ?", {cash}), 0.0);
    EXPECT_DOUBLE_EQ(number("SELECT sum(HJJE00) FROM SF_BRFY00 WHERE trim(MZH000) = '900001'"), 0.0);
    EXPECT_DOUBLE_EQ(number("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = ?", {FirstPatient + 1}), 100.0);
    EXPECT_DOUBLE_EQ(number("SELECT KYJE00 FROM SF_BRZHXX WHERE BRID00 = ?", {FirstPatient + 1}), 100.0);

    // A second cancel is refused and moves nothing.
    const RegistrationEditResult again = run(edit("900002", "0", 10));
    // The refusal comes as a message in the result, not as an exception.
    EXPECT_EQ(again.userMessage, "该挂号已经退号！");
    EXPECT_DOUBLE_EQ(number("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = ?", {FirstPatient + 1}), 100.0);
    // The original document and the one that reversed it; a second refund would have made a third.
    EXPECT_EQ(number("SELECT count(*) FROM SF_BRFY00 WHERE trim(MZH000) = '900002'"), 2);
}

TEST_F(RegistrationCancelTest, AChangeChargesTheNewFeeAndALaterCancelGivesBackOnlyTheNetPaid)
{
    const qint64 id = addRegistration("900003", "0", 5);
    // Taken before the change, as the message to the cashier is worked out from the totals on both
    // sides of it.
    const double before = RegistrationCashTotal(db, "900003");
    EXPECT_TRUE(run(edit("900003", "1", 10, "专家门诊")).ok());
    const double after = RegistrationCashTotal(db, "900003");
    EXPECT_DOUBLE_EQ(after, 10.0);
    // The change gives back 5 and takes 10, so the cash total goes from 5 to 10 and the window
    // asks for the difference of 5.00 only.
    EXPECT_EQ(CashDifferenceMessage(before, after),
              std::make_pair(QStringLiteral("请向病人补收现金金额: 5.00元"), QStringLiteral("收款提示")));
    EXPECT_EQ(column("SELECT GHLBMC FROM SF_BRXXB0 WHERE GHID00 = ?", {id}), "专家门诊");
    // The category number must move together with its name, or the two would contradict each other
    // on the row.
    EXPECT_EQ(column("SELECT GHLB00 FROM SF_BRXXB0 WHERE GHID00 = ?", {id}), "2");
    EXPECT_DOUBLE_EQ(RegistrationChargedBefore(db, "900003"), 10.0);

    // The fee of 99 must have no effect: what is still paid is 10, and that is what goes back.
    EXPECT_TRUE(run(edit("900003", "0", 99)).ok());
    EXPECT_DOUBLE_EQ(RegistrationCashTotal(db, "900003"), 0.0);
    EXPECT_DOUBLE_EQ(RegistrationChargedBefore(db, "900003"), 0.0);
    // Refunds given in all: the first 5 and the 10 of the change, nothing more.
    EXPECT_DOUBLE_EQ(number("SELECT -sum(ZFJE00) FROM SF_JZB000 WHERE MZID00 = ? AND ZFJE00 < 0", {id}), 15.0);
}

TEST_F(RegistrationCancelTest, ARefusedChangeLeavesTheRegistrationAndItsMoneyAsTheyWere)
{
    const qint64 id = addRegistration("900004", "0", 5);
    const std::pair<const char*, const char*> cases[] = {
        {"不存在的类别", "挂号类别[不存在的类别]不存在或已停用！"},
    };
    for (const auto& [category, message] : cases) {
        const RegistrationEditResult r = run(edit("900004", "1", 10, QString::fromUtf8(category)));
        EXPECT_EQ(r.userMessage, QString::fromUtf8(message));
    }
    // A number that was never registered is refused with a message of its own.
    EXPECT_EQ(run(edit("900009", "0", 5)).userMessage, "没找到挂号！");
    EXPECT_DOUBLE_EQ(RegistrationCashTotal(db, "900004"), 5.0);
    // Still the one charge document: a refused change may not leave a reversal of the old fee
    // behind.
    EXPECT_EQ(number("SELECT count(*) FROM SF_BRFY00 WHERE MZID00 = ?", {id}), 1);
    EXPECT_EQ(column("SELECT GHLBMC FROM SF_BRXXB0 WHERE GHID00 = ?", {id}), "普通门诊");
    // A refusal has to end the transaction too; left open, it would keep its locks and draw the
    // next edit into it.
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(RegistrationCancelTest, TwoDesksCancellingOneRegistrationAtOnceGiveItBackOnce)
{
    const qint64 id = addRegistration("900005", "0", 5);
    TestSession a(QStringLiteral("cancel_desk_a")), b(QStringLiteral("cancel_desk_b"));
    // Bounds every wait for a lock, so a mistake in the locking ends in an error after ten seconds
    // instead of a test that hangs.
    a.exec("SET lock_timeout = '10s'");
    b.exec("SET lock_timeout = '10s'");
    // Desk A has cancelled and not committed yet; desk B cancels meanwhile and waits.
    TStoredProc first = NewRegistrationEditProc();
    const RegistrationEdit e = edit("900005", "0", 5);
    // The procedure is called directly here, with just these parameters, because the test needs
    // desk A's transaction to stay open until a.commit().
    for (auto [name, value] : std::initializer_list<std::pair<const char*, QVariant>>{
             {"AS_GHH000", e.regNo}, {"AS_CZBZ00", e.kind}, {"AD_GHY000", DrZhang}, {"AS_GHYXM0", e.doctorName}})
        first.setParam(QString::fromLatin1(name), value);
    first.ExecProc(a);
    // An empty AS_YHMSG0 means the cancel was accepted. The check stands before the thread is
    // started: an ASSERT returns from the test, and destroying a std::thread that was not joined
    // ends the program.
    ASSERT_EQ(first.ParamByName(QStringLiteral("AS_YHMSG0")).asString(), "");
    RegistrationEditResult mine;
    std::thread t([&] { mine = run(e, &b); });
    // Waits until some session is really blocked on a lock, at most 200 × 20 ms = 4 s, which is
    // below the lock timeout of 10 s. Committing sooner would let desk B start after the fact and
    // test only two cancels in a row.
    for (int i = 0; i < 200 && column("SELECT count(*) FROM pg_locks WHERE NOT granted") == "0"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    a.commit();
    t.join();
    // Once desk A commits, desk B must see the new state and not the one from before its wait. The
    // result is read after join(), as the other thread writes it.
    EXPECT_EQ(mine.userMessage, "该挂号已经退号！");
    EXPECT_DOUBLE_EQ(number("SELECT sum(ZFJE00) FROM SF_JZB000 WHERE MZID00 = ?", {id}), 0.0);
    EXPECT_EQ(number("SELECT count(*) FROM SF_JZB000 WHERE MZID00 = ? AND ZFJE00 < 0", {id}), 1);
}

TEST_F(RegistrationCancelTest, DispensedDrugsAndChargedRequestsBarTheCancelUntilTheyAreReturned)
{
    addRegistration("900006", "0", 5);
    // A prescription in state '1' with 2 units of drug 77 handed out.
    admin().exec("INSERT INTO YF_MZCF00 (CFLSH0, YFBMBH, GHH000, CFZT00, CFZJE0) VALUES ('C1', 1, '900006', '1', 3)");
    admin().exec("INSERT INTO YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPZSL0) VALUES (1, 'C1', 77, 2)");
    EXPECT_EQ(RegistrationCancelRefusal(db, "900006"), "有处方未退药，不能退号!");
    // The return is a prescription of its own with −2 units. Together they come to 0, so nothing
    // is still out and the bar falls away.
    admin().exec("INSERT INTO YF_MZCF00 (CFLSH0, YFBMBH, GHH000, CFZT00, CFZJE0) VALUES ('C2', 1, '900006', '1', -3)");
    admin().exec("INSERT INTO YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPZSL0) VALUES (2, 'C2', 77, -2)");
    EXPECT_EQ(RegistrationCancelRefusal(db, "900006"), "");

    // Put in only after the drugs are settled, so the refusal can come from nothing but this
    // charged request; R2 with quantity −1 then offsets it.
    admin().exec("INSERT INTO YJ_YW0000 (YJDJH0, ZYHGHH, MZZYBZ, ZLXMID, SL0000, XMZT00) VALUES "
                 "('R1', '900006', '0', 5, 1, '2')");
    EXPECT_EQ(RegistrationCancelRefusal(db, "900006"), "有医技单未冲，不能退号!");
    admin().exec("INSERT INTO YJ_YW0000 (YJDJH0, ZYHGHH, MZZYBZ, ZLXMID, SL0000, XMZT00) VALUES "
                 "('R2', '900006', '0', 5, -1, '2')");
    EXPECT_EQ(RegistrationCancelRefusal(db, "900006"), "");
}

TEST_F(RegistrationCancelTest, VoidsOfUnbilledOrdersStayWhenTheProcedureThenRefuses)
{
    addRegistration("900007", "0", 5);
    // R4 was charged and reversed (R5), C4 charged and its drugs returned (C5): the cancel
    // may go on and leaves them as they are.
    admin().exec("INSERT INTO YJ_YW0000 (YJDJH0, ZYHGHH, MZZYBZ, ZLXMID, SL0000, XMZT00) VALUES "
                 "('R3', '900007', '0', 5, 1, '1'), ('R4', '900007', '0', 6, 1, '2'), ('R5', '900007', '0', 6, -1, '2')");
    admin().exec("INSERT INTO YF_MZCF00 (CFLSH0, YFBMBH, GHH000, CFZT00, CFZJE0) VALUES ('C3', 1, '900007', '4', 3), "
                 "('C4', 1, '900007', '1', 3), ('C5', 1, '900007', '1', -3)");
    admin().exec("INSERT INTO YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPZSL0) VALUES (4, 'C4', 77, 2), (5, 'C5', 77, -2)");
    // Of the three requests only R3 is unbilled, and of the three prescriptions only C3.
    EXPECT_EQ(UnbilledRequestCount(db, "900007"), 1);
    EXPECT_EQ(UnbilledPrescriptionCount(db, "900007"), 1);
    // Another desk cancels it meanwhile.
    EXPECT_TRUE(run(edit("900007", "0", 5)).ok());

    // Runs after the cancel above, as for a window whose checks were made earlier. The voids stand
    // on their own and are not taken back when the procedure refuses next.
    VoidUnbilledAndRequestCancel(db, "900007");
    EXPECT_EQ(run(edit("900007", "0", 5)).userMessage, "该挂号已经退号！");
    // Only the unbilled orders change state, R3 from '1' to '6' and C3 from '4' to '3'; the
    // charged R4 and C4 keep theirs.
    EXPECT_EQ(column("SELECT XMZT00 FROM YJ_YW0000 WHERE YJDJH0 = 'R3'"), "6");
    EXPECT_EQ(column("SELECT XMZT00 FROM YJ_YW0000 WHERE YJDJH0 = 'R4'"), "2");
    EXPECT_EQ(column("SELECT CFZT00 FROM YF_MZCF00 WHERE CFLSH0 = 'C3'"), "3");
    EXPECT_EQ(column("SELECT CFZT00 FROM YF_MZCF00 WHERE CFLSH0 = 'C4'"), "1");
    // The state "asked to cancel" never revives a cancelled registration.
    EXPECT_EQ(column("SELECT THBZ00 FROM SF_BRXXB0 WHERE trim(GHH000) = '900007'"), "0");
}

TEST_F(RegistrationCancelTest, TheCancelListShowsOnlyTheDoctorsOwnLiveRegistrations)
{
    addRegistration("900010", "0", 5);
    addRegistration("900011", "0", 5);
    addRegistration("900012", "0", 5);
    // Now registered by someone else but still seen by doctor 张, which is what sets the two kinds
    // of list apart.
    admin().exec("UPDATE SF_BRXXB0 SET GHY000 = 2002 WHERE trim(GHH000) = '900011'");
    admin().exec("UPDATE SF_BRXXB0 SET THBZ00 = '0' WHERE trim(GHH000) = '900012'");
    RegistrationListFilter f;
    f.from = today();
    f.to = today();
    f.employee = DrZhang;
    // Captures the filter by reference, so each call runs the query again with the settings
    // changed in between.
    auto numbers = [&] {
        QStringList n;
        for (const ListedRegistration& r : QueryRegistrations(db, f))
            n << r.value(QStringLiteral("GHH000"));
        return n;
    };
    // The filter starts out as the cancel list, which drops 900011 for its registrar and 900012
    // for being cancelled.
    EXPECT_EQ(numbers(), QStringList{"900010"});
    // The other list also takes a registration made by someone else when the doctor saw the
    // patient; a cancelled one stays out of it as well.
    f.cancelList = false;
    EXPECT_EQ(numbers(), (QStringList{"900010", "900011"}));
    f.ownOnly = true;
    EXPECT_EQ(numbers(), QStringList{"900010"});
    f.cancelList = true;
    f.card = QStringLiteral("1100001400001");
    EXPECT_EQ(numbers(), QStringList{"900010"});
    // An unknown card must match nothing; dropping the condition instead would list the
    // registrations of other patients.
    f.card = QStringLiteral("no such card");
    EXPECT_TRUE(numbers().isEmpty());
    EXPECT_EQ(GetPatientValidCardNo(db, FirstPatient), "1100001400001");
}

TEST_F(RegistrationCancelTest, AnAccountPaidChangeNeedsAnAccountInForceWithEnoughAndIsRefusedWithNothingWritten)
{
    // The balances are kept as text, so the same figure goes into the table and is compared
    // afterwards.
    const struct {
        bool account;
        const char* balance;
        const char* frozen;
        const char* refusal;
    } cases[] = {
        {false, "0", "0", "病人没有门诊预交金账户,不能收取挂号费!"},
        {true, "100", "1", "病人账户已冻结,不能收取挂号费!"},
        // 3 left and the 5 of the old fee back: 2 short of the new 10.
        {true, "3", "0", "病人余额不足,差额为:2.00,不能收取挂号费!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal);
        // Each round uses the number 900021 again, so the rows of the round before have to go.
        admin().exec("DELETE FROM SF_BRZHXX");
        admin().exec("DELETE FROM SF_FYMX00");
        admin().exec("DELETE FROM SF_BRFY00");
        admin().exec("DELETE FROM SF_BRXXB0");
        const qint64 id = addRegistration("900021", "1", 5);
        if (c.account)
            admin().exec({"INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, KYJE00, SFDJ00) VALUES (?, 1, ?, ?, ?)",
                         {FirstPatient, QString::fromLatin1(c.balance), QString::fromLatin1(c.balance),
                          QString::fromLatin1(c.frozen)}});
        EXPECT_EQ(run(edit("900021", "1", 10, "专家门诊")).userMessage, QString::fromUtf8(c.refusal));
        // Seen from another desk: nothing moved.
        EXPECT_EQ(number("SELECT count(*) FROM SF_BRFY00 WHERE MZID00 = ?", {id}), 1);
        EXPECT_EQ(column("SELECT GHLBMC FROM SF_BRXXB0 WHERE GHID00 = ?", {id}), "普通门诊");
        // Without an account the query finds no row and number() gives 0.0, which matches the "0"
        // of the first case.
        EXPECT_DOUBLE_EQ(number("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = ?", {FirstPatient}),
                         QString::fromLatin1(c.balance).toDouble());
        EXPECT_FALSE(db.inTransaction());
    }
    // Enough with the old fee back: the account pays the difference, once.
    admin().exec({"UPDATE SF_BRZHXX SET ZYE000 = 5, KYJE00 = 5, SFDJ00 = '0' WHERE BRID00 = ?", {FirstPatient}});
    // Works on the registration left by the last round: 5 in the account and 5 of the old fee back
    // cover the new 10 exactly, leaving 0.
    EXPECT_TRUE(run(edit("900021", "1", 10, "专家门诊")).ok());
    EXPECT_DOUBLE_EQ(number("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = ?", {FirstPatient}), 0.0);
    EXPECT_DOUBLE_EQ(number("SELECT KYJE00 FROM SF_BRZHXX WHERE BRID00 = ?", {FirstPatient}), 0.0);
    EXPECT_DOUBLE_EQ(RegistrationChargedBefore(db, "900021"), 10.0);
}

TEST_F(RegistrationCancelTest, AChangeGivesBackOnlyTheOldFeeNotTheChargesOfTheVisitsOrders)
{
    addAccount(FirstPatient, 95);
    const qint64 id = addRegistration("900022", "1", 5);
    // A request of the visit charged on its own document from the account.
    const qint64 doc = admin().scalar("SELECT nextval('SQ_SF_BRJFB0_DJH000')").toLongLong();
    // This document bears the same visit id and number as the fee, so giving back by visit alone
    // would refund the 30 too.
    admin().exec({"INSERT INTO SF_BRFY00 (DJH000, BRID00, MZID00, MZH000, JFLBID, HJJE00, CXDJH0) VALUES (?, ?, ?, "
                 "'900022', 1, 30, 0)",
                 {doc, FirstPatient, id}});
    // SFDJH0 ties the charged request to its document.
    admin().exec({"INSERT INTO YJ_YW0000 (YJDJH0, ZYHGHH, MZZYBZ, ZLXMID, SL0000, ZJE000, XMZT00, SFDJH0) VALUES "
                 "('R22', '900022', '0', 5, 1, 30, '2', ?)",
                 {doc}});
    // 95 after the registration fee, less the 30 of the request.
    admin().exec({"UPDATE SF_BRZHXX SET ZYE000 = 65, KYJE00 = 65 WHERE BRID00 = ?", {FirstPatient}});
    EXPECT_TRUE(run(edit("900022", "1", 10, "专家门诊")).ok());
    // 65 + 5 back − 10 new: the request's 30 stays charged.
    EXPECT_DOUBLE_EQ(number("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = ?", {FirstPatient}), 60.0);
    EXPECT_EQ(number("SELECT count(*) FROM SF_BRFY00 WHERE CXDJH0 = ?", {doc}), 0);
    // The request's 30 and the new fee of 10; the old 5 is charged and reversed.
    EXPECT_DOUBLE_EQ(RegistrationChargedBefore(db, "900022"), 40.0);
}

TEST_F(RegistrationCancelTest, ARequestChargedWhileTheCancelRunsKeepsTheRegistrationAndItsMoney)
{
    addAccount(FirstPatient, 95);
    const qint64 id = addRegistration("900023", "1", 5);
    // State '1' is a request not yet charged, which is why the check that follows finds nothing to
    // refuse.
    admin().exec({"INSERT INTO YJ_YW0000 (YJDJH0, ZYHGHH, ZYGHID, BRID00, MZZYBZ, ZLXMID, SL0000, ZJE000, XMZT00, "
                 "ZLXMJC) VALUES ('0000000923', '900023', ?, ?, '0', 5, 1, 30, '1', '血常规')",
                 {id, FirstPatient}});
    // The window's checks found nothing; the medical-technology desk charges the request
    // now and holds it until it commits.
    ASSERT_EQ(RegistrationCancelRefusal(db, "900023"), "");
    TestSession desk(QStringLiteral("charging_desk"));
    desk.exec("SET lock_timeout = '10s'");
    // Charges the request and keeps its locks until desk.commit(). The second column is 1 on
    // success and the first holds the text shown if it fails.
    auto charged = desk.execWrite({"SELECT * FROM SP_YJ_YWSF00(923, ?, ?)", {Clinic, DrLi}});
    ASSERT_TRUE(charged.next());
    ASSERT_EQ(charged.value(1).toInt(), 1) << charged.value(0).toString().toStdString();
    TestSession cancelDesk(QStringLiteral("cancel_desk"));
    cancelDesk.exec("SET lock_timeout = '10s'");
    RegistrationEditResult mine;
    std::thread t([&] { mine = run(edit("900023", "0", 5), &cancelDesk); });
    // As with the two desks above, the charge is committed only once the cancel is seen waiting,
    // so the cancel has already begun when the request becomes charged.
    for (int i = 0; i < 200 && column("SELECT count(*) FROM pg_locks WHERE NOT granted") == "0"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    desk.commit();
    t.join();
    EXPECT_EQ(mine.userMessage, "有医技单未冲，不能退号!");
    EXPECT_EQ(column("SELECT THBZ00 FROM SF_BRXXB0 WHERE GHID00 = ?", {id}), "1");
    EXPECT_EQ(number("SELECT count(*) FROM SF_BRFY00 WHERE CXDJH0 <> 0"), 0) << "no document given back";
    // 95 less the 30 just charged. A refund of the fee would have made it 70.
    EXPECT_DOUBLE_EQ(number("SELECT ZYE000 FROM SF_BRZHXX WHERE BRID00 = ?", {FirstPatient}), 65.0);
    EXPECT_EQ(column("SELECT XMZT00 FROM YJ_YW0000 WHERE YJDJH0 = '0000000923'"), "2");
}

// The arguments are the cash totals before and after: a rise is collected, a fall is given back,
// and half a cent either way gives no message, so rounding does not bother the cashier.
TEST(RegistrationCashDifference, SmallDifferencesCountAsNone)
{
    EXPECT_EQ(CashDifferenceMessage(10, 15).first, "请向病人补收现金金额: 5.00元");
    EXPECT_EQ(CashDifferenceMessage(10, 7.5),
              std::make_pair(QStringLiteral("请退还病人现金金额: 2.50元"), QStringLiteral("退款提示")));
    EXPECT_TRUE(CashDifferenceMessage(10, 9.995).first.isEmpty());
    EXPECT_TRUE(CashDifferenceMessage(10, 10.005).first.isEmpty());
}

}  // namespace
