// The request records and the database routines behind them: numbers, the write, delete,
// pricing, restriction and change procedures, the cancellation with its copy and its
// withdrawal, the return as doubtful, and the components the pages call them through.
#include "RequestFixture.h"
#include "db/UnitOfWork.h"

#include <QRegularExpression>
#include <QSet>

namespace requestrecordstest {

using namespace reqtest;

// Runs the database routines for requests through the components in procs and checks the rows they
// leave. The helpers come in two kinds: writeLab() and exam() work inside a transaction the caller
// opened and must commit, while cancel(), copyOf() and withdraw() open and commit their own. What
// a test reads depends on the connection: mine() uses db and sees rows not yet committed,
// committed() sees only what others would see. A refusal arrives as a DbError, and leaving the
// UnitOfWork without a commit rolls the work back.
class RequestRecordsTest : public RequestDb {
protected:
    // A lab request written as the lab page's save writes it (PCOMMIT "N").
    QString writeLab(UnitOfWork&, int item, const QString& details, const QString& joinTo = {},
                     const QString& number = {}, int flag = 2)
    {
        // The component is shared by all calls and keeps its parameter values, so every value that
        // varies is set again each time.
        TStoredProc& p = procs.SP_YS_JYSQWH_JZ;
        // Goes in and comes out: an empty number asks for a new request, whose number is read back
        // below. Left unset, it would still hold the number from the previous call.
        p.setParam("PYJDJH0", number);
        p.setParam("PDTZYJD", joinTo);
        p.setParam("PZLXMID", item);
        p.setParam("PGHID00", Visit);
        p.setParam("PZDID00", "I10");
        p.setParam("PZDMC00", "高血压");
        // A comma-separated list of detail items; 96051,96052 gives two rows in YJ_YWMX00.
        p.setParam("PZXMID0", details);
        p.setParam("PMZZYBZ", "0");
        // Has to agree with PDTZYJD above: Y only when there is a request to join.
        p.setParam("PTZBZ00", joinTo.isEmpty() ? "N" : "Y");
        p.setParam("PJZBZ00", "N");
        p.setParam("PKDYS00", Doctor);
        p.setParam("PKDKSBH", Clinic);
        p.setParam("PYJKSBH", Laboratory);
        p.setParam("PSL0000", 1);
        // 1 modifies, 2 adds and 3 deletes; other values are refused by the routine.
        p.setParam("POPFLAG", flag);
        p.setParam("PCZY000", Doctor);
        p.setParam("PBBID00", "01");
        // Leaves the commit to the caller's UnitOfWork, which is what lets a test look at the
        // request before the commit or drop it.
        p.setParam("PCOMMIT", "N");
        p.setParam("PBRID00", Patient);
        p.setParam("PXZKFBZ", "N");
        p.ExecProc(db);
        return p.ParamByName("PYJDJH0").asString();
    }
    QString exam(UnitOfWork&, int item, const QString& bodyParts)
    {
        TStoredProc& p = procs.SP_YS_JCSQWH_SF;
        p.setParam("PZLXMID", item);
        p.setParam("PGHID00", Visit);
        p.setParam("PMZZYBZ", "0");
        p.setParam("PJZBZ00", "Y");
        p.setParam("PKDYS00", Doctor);
        p.setParam("PKDKSBH", Clinic);
        p.setParam("PYJKSBH", Radiology);
        p.setParam("PSL0000", 1);
        // The remark names the parts in the opposite order to the codes the test passes, so a name
        // list copied from here would be noticed.
        p.setParam("PBZ0000", "胸部,腹部");
        p.setParam("POPFLAG", 2);
        p.setParam("PCZY000", Doctor);
        p.setParam("PSM0000", "咳嗽两周");
        p.setParam("PCOMMIT", "N");
        p.setParam("PBRID00", Patient);
        p.setParam("PBWBH00", bodyParts);
        p.ExecProc(db);
        return p.ParamByName("PYJDJH0").asString();
    }
    // Reads on the connection that does the writing, so it sees the open transaction's own rows;
    // no row gives an empty string.
    QString mine(const QString& sql, const QVariantList& values = {})
    {
        auto q = db.exec({sql, values});
        return q.next() ? q.text(0) : QString();
    }
    void cancel(const QString& no)
    {
        // If the routine refuses, the exception leaves before commit() and the destructor rolls
        // back, so the next step starts without an open transaction.
        UnitOfWork work(db);
        procs.SP_YJ_YWCX.setParam("PYJDJH0", no);
        procs.SP_YJ_YWCX.setParam("PCZY000", Doctor);
        procs.SP_YJ_YWCX.setParam("PCZYKS0", Clinic);
        procs.SP_YJ_YWCX.ExecProc(db);
        work.commit();
    }
    QString copyOf(const QString& no)
    {
        UnitOfWork work(db);
        procs.sp_yj_jyfz00.setParam("PYJDJH0", no);
        procs.sp_yj_jyfz00.setParam("PCZY000", Doctor);
        procs.sp_yj_jyfz00.setParam("PCOMMIT", "N");
        procs.sp_yj_jyfz00.ExecProc(db);
        work.commit();
        // The same parameter carried the source number in and now holds the number of the copy.
        return procs.sp_yj_jyfz00.ParamByName("PYJDJH0").asString();
    }
    void withdraw(const QString& no)
    {
        UnitOfWork work(db);
        // Either number will do: the tests pass the cancellation row's number in one place and the
        // cancelled request's in others.
        procs.SP_YJ_CXCX00.setParam("PYJDJH0", no);
        procs.SP_YJ_CXCX00.setParam("PCZY000", Doctor);
        procs.SP_YJ_CXCX00.setParam("PCZYKS0", Clinic);
        procs.SP_YJ_CXCX00.setParam("PCOMMIT", "N");
        procs.SP_YJ_CXCX00.ExecProc(db);
        work.commit();
    }
    // The visit's exam requests as the exam page lists them.
    QString examList()
    {
        // With no rows string_agg yields NULL, which the tests compare as an empty string.
        return committed("select string_agg(YJDJH0, ',' order by YJDJH0) from VW_YS_JCSQYW where ZYHGHH = '96200'");
    }

    RequestProcs procs;
};

TEST_F(RequestRecordsTest, ALabRequestIsInvisibleToOthersUntilTheSaveCommits)
{
    QString no;
    {
        // The inner block ends the transaction before the checks below it, which look at the
        // committed state.
        UnitOfWork work(db);
        no = writeLab(work, 96005, "96051,96052");
        EXPECT_TRUE(QRegularExpression("^[0-9]{10}$").match(no).hasMatch()) << no.toStdString();
        // The three columns are joined without separators: 0, then 96200, then the name.
        EXPECT_EQ(mine("select XMZT00 || ZYHGHH || BRXM00 from YJ_YW0000 where YJDJH0 = ?", {no}),
                  QStringLiteral("096200陈明"))
            << "state 0, the registration number and the patient filled by the database";
        EXPECT_EQ(mine("select count(*) from YJ_YWMX00 where YJDJH0 = ?", {no}), "2");
        // Count the same tables through the other connection while the transaction is still open;
        // together with the counts read through mine() this proves the rows exist but are not yet
        // visible.
        EXPECT_EQ(committed("select count(*) from YJ_YW0000"), "0") << "the other connection sees nothing yet";
        EXPECT_EQ(committed("select count(*) from YJ_YWMX00"), "0");
        work.commit();
    }
    EXPECT_EQ(committed("select XMZT00 from YJ_YW0000 where YJDJH0 = ?", {no}), "0");
    EXPECT_EQ(committed("select string_agg(XMMC00, ',' order by ZLXMID) from YJ_YWMX00 where YJDJH0 = ?", {no}),
              QStringLiteral("白细胞计数,红细胞计数"));
    EXPECT_EQ(committed("select ZJE000 from YJ_YW0000 where YJDJH0 = ?", {no}), "13.00")
        << "priced: the item's 2.00 and its two detail items' 5.00 and 6.00";
    // The group number is numeric and the request number is text with leading zeros, so the text
    // is cast to numeric and back before comparing.
    EXPECT_EQ(committed("select YJFZH0::text = YJDJH0::numeric::text from YJ_YW0000 where YJDJH0 = ?", {no}), "t")
        << "a lab request heads its own group";
}

// The database fills what an insert of a request left empty from the visit, the item and
// the patient; what the insert gave is kept, also when the item or the patient is not in
// the dictionaries.
TEST_F(RequestRecordsTest, TheInsertFillsOnlyWhatItLeftEmpty)
{
    struct Case {
        const char* name;
        qint64 item, patient;
        // An invalid QVariant means that the insert gives no name, so the database has to look it
        // up.
        QVariant itemName, patientName;
        QString stored;  // ZYHGHH/ZLXMJC/DW0000/BRXM00/XB0000
    };
    const Case cases[] = {
        {"everything from the dictionaries", 96001, Patient, QVariant(), QVariant(), "96200/静脉注射/次/陈明/男"},
        {"the insert's names kept", 96001, Patient, "静注(自定)", "陈明明", "96200/静注(自定)/次/陈明明/男"},
        {"an item and a patient the dictionaries lack", 99999, 99999, "雾化吸入", "吴秀英", "96200/雾化吸入//吴秀英/"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Eight fixed digits and a two-digit counter make the ten-digit numbers 0000007101 to
        // 0000007103.
        const QString no = QStringLiteral("00000071%1").arg(++n, 2, 10, QChar(u'0'));
        // ZYHGHH, DW0000 and XB0000 are not in the insert at all, and a missing name is bound as a
        // NULL of string type, so both ways of leaving a column empty are covered.
        admin().exec({"insert into YJ_YW0000 (YJDJH0, BRID00, ZYGHID, MZZYBZ, ZLXMID, ZLXMJC, BRXM00, SL0000) "
                     "values (?, ?, 96200, '0', ?, ?, ?, 1)",
                     {no, c.patient, c.item, c.itemName.isValid() ? c.itemName : QVariant(QMetaType(QMetaType::QString)),
                      c.patientName.isValid() ? c.patientName : QVariant(QMetaType(QMetaType::QString))}});
        // concat_ws skips NULLs together with their separator; coalesce keeps every position, so
        // the third case shows its missing unit and sex as empty places: 96200/雾化吸入//吴秀英/.
        EXPECT_EQ(committed("select concat_ws('/', trim(ZYHGHH), coalesce(ZLXMJC, ''), coalesce(DW0000, ''), "
                            "coalesce(BRXM00, ''), coalesce(XB0000, '')) from YJ_YW0000 where YJDJH0 = ?",
                            {no}),
                  c.stored);
    }
}

TEST_F(RequestRecordsTest, ARolledBackWriteLeavesNothing)
{
    {
        UnitOfWork work(db);
        // No commit follows, so the end of the block rolls back the request, its detail rows and
        // its price lines alike.
        writeLab(work, 96005, "96051");
    }
    EXPECT_EQ(committed("select count(*) from YJ_YW0000"), "0");
    EXPECT_EQ(committed("select count(*) from YJ_YWMX00"), "0");
    EXPECT_EQ(committed("select count(*) from YJ_YWJJ00"), "0");
}

TEST_F(RequestRecordsTest, LabRequestsJoinTheSpecimenGroupAndDeletingTheHeadPassesItOn)
{
    QString first, second;
    {
        UnitOfWork work(db);
        first = writeLab(work, 96005, "96051");
        // Joins a request written a moment ago in the same transaction, which the routine can see
        // although it is not committed.
        second = writeLab(work, 96005, "96052", first);
        work.commit();
    }
    // One distinct group for both requests, and it is the first one's number; toLongLong drops the
    // leading zeros to match the numeric column.
    EXPECT_EQ(committed("select count(distinct YJFZH0) || '/' || min(YJFZH0)::text from YJ_YW0000"),
              QStringLiteral("1/") + QString::number(first.toLongLong()));
    {
        UnitOfWork work(db);
        // Flag 3 with the first number deletes the head of the group; item and details play no
        // part in what is checked afterwards.
        writeLab(work, 96005, {}, {}, first, 3);
        work.commit();
    }
    EXPECT_EQ(committed("select YJFZH0::text from YJ_YW0000 where YJDJH0 = ?", {second}),
              QString::number(second.toLongLong()))
        << "the remaining member heads the group";
    // Looks for price lines under the deleted request's own number and under its group number,
    // since the remaining member's lines must no longer point to the old group.
    EXPECT_EQ(committed("select count(*) from YJ_YWJJ00 where YJDJH0 = ? or YJFZH0 = ?", {first, first.toLongLong()}),
              "0");
}

TEST_F(RequestRecordsTest, ExamRequestsKeepBodyPartCodesAndLookTheirNamesUp)
{
    QString no;
    {
        UnitOfWork work(db);
        no = exam(work, 96004, "'02','01'");
        work.commit();
    }
    // BWMC00 follows the order of the codes, 02 then 01, and so reads 腹部,胸部, while BZ0000 keeps
    // the text 胸部,腹部 as given. The codes are stored with their quotes.
    EXPECT_EQ(committed("select BWMC00 || '|' || BWBH00 || '|' || BZ0000 || '|' || JZBZ00 || '|' || SM0000 "
                        "from YJ_YW0000 where YJDJH0 = ?",
                        {no}),
              QStringLiteral("腹部,胸部|'02','01'|胸部,腹部|Y|咳嗽两周"));
    // Unlike a lab request, an exam request belongs to no group.
    EXPECT_EQ(committed("select YJFZH0 is null from YJ_YW0000 where YJDJH0 = ?", {no}), "t");
}

TEST_F(RequestRecordsTest, WritesAreRefusedWithTheTextToShow)
{
    struct Case {
        const char* name;
        std::function<void()> prepare;
        int flag;
        QString number;
        QString message;
    };
    request("0000000901", 96005, "2");
    // State 0 would allow a change, so only the other doctor can be the reason for the refusal.
    request("0000000902", 96005, "0", 1, Visit, OtherDoctor);
    const Case cases[] = {
        {"modify a charged request", [] {}, 1, "0000000901", "已经收过费或作废，不能修改"},
        {"modify another doctor's request", [] {}, 1, "0000000902", "不是本医师开的，不能修改"},
        {"delete a charged request", [] {}, 3, "0000000901", "已经收过费或作废，不能删除"},
        {"an unknown flag", [] {}, 7, "", "操作标志"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new unit of work for each case: after an error PostgreSQL rejects further statements
        // until the transaction is rolled back.
        UnitOfWork work(db);
        try {
            writeLab(work, 96005, {}, {}, c.number, c.flag);
            ADD_FAILURE() << "no refusal";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.text().contains(c.message)) << e.text().toStdString();
            // P0001 is the state of an exception raised by a routine itself, which tells an
            // intended refusal from a constraint or syntax error.
            EXPECT_EQ(e.sqlState(), "P0001");
        }
    }
    // Each number is followed by its state, so 00000009012 is request 0000000901 in state 2. Both
    // requests are unchanged and the unknown flag has added none.
    EXPECT_EQ(committed("select string_agg(YJDJH0 || XMZT00, ',' order by YJDJH0) from YJ_YW0000"),
              "00000009012,00000009020");
}

TEST_F(RequestRecordsTest, PricingBuildsTheLinesFromTheChargeLinks)
{
    request("0000000911", 96002, "0", 2);
    request("0000000912", 96006, "0");
    {
        UnitOfWork work(db);
        for (const char* no : {"0000000911", "0000000912"}) {
            procs.SP_YJ_YWJJ00.setParam("PYJDJH0", no);
            procs.SP_YJ_YWJJ00.setParam("PCXJJ00", 1);
            procs.SP_YJ_YWJJ00.ExecProc(db);
        }
        work.commit();
    }
    // The dash is needed because a NULL amount would make the whole line NULL and string_agg would
    // then leave it out without a trace.
    EXPECT_EQ(committed("select string_agg(SFXMID || ':' || SL0000 || ':' || COALESCE(JJJE00::text, '-') || ':' || "
                        "SFLB00 || ':' || GDBZ00, ' ' order by ID0000) from YJ_YWJJ00 where YJDJH0 = '0000000911'"),
              "97002:2.00:8.0000:0:Y 97003:2.00:-:2:Y")
        << "the hand-priced material has no amount";
    // Two times 8.0000 gives 16.00; the line without an amount adds nothing to the total.
    EXPECT_EQ(committed("select ZJE000 || '/' || XMZT00 from YJ_YW0000 where YJDJH0 = '0000000911'"), "16.00/0")
        << "the total of what is priced; the state stays requested";
    EXPECT_EQ(committed("select string_agg(SFXMID::text, ' ' order by ID0000) from YJ_YWJJ00 "
                        "where YJDJH0 = '0000000912'"),
              "97009")
        << "the inpatient add-on link is not the outpatient's";

    // PCXJJ00 0 leaves priced lines alone; 1 replaces them.
    admin().exec("update YJ_YWJJ00 set JJJE00 = 20 where SFXMID = 97003");
    // The order matters: 0 has to find the hand-entered 20 still there, and 1 then rebuilds the
    // lines and loses it, so the amount is empty again.
    for (int again : {0, 1}) {
        UnitOfWork work(db);
        procs.SProcYwjj.setParam("PYJDJH0", "0000000911");
        procs.SProcYwjj.setParam("PCXJJ00", again);
        procs.SProcYwjj.ExecProc(db);
        work.commit();
        EXPECT_EQ(committed("select COALESCE(JJJE00::text, '-') from YJ_YWJJ00 where SFXMID = 97003"),
                  again ? "-" : "20.0000")
            << again;
    }
}

TEST_F(RequestRecordsTest, RestrictionAnswersComeFromTheHospitalsRules)
{
    admin().exec("insert into XT_YJTSXZ (ZLXMID, XZLX00, ZDSL00, TSXX00) values (96001, 4, 1, '静脉注射超过一次,是否继续?'), "
                  "(96003, 2, NULL, '留观须经科室同意')");
    request("0000000921", 96001, "0");
    // The first rule allows one of item 96001 for a visit, so a single request answers 0 and the
    // second one below exceeds it.
    EXPECT_EQ(AskRequestRestriction(db, procs.SP_YS_YJTSXZ, DbId(Visit), "0000000921").code, 0)
        << "one injection is within the rule";
    EXPECT_FALSE(db.inTransaction()) << "the check only reads";
    request("0000000922", 96001, "0");
    const RestrictionAnswer two = AskRequestRestriction(db, procs.SP_YS_YJTSXZ, DbId(Visit), "0000000922");
    // The answer's code is the XZLX00 of the rule that was broken, and its text is that rule's
    // TSXX00.
    EXPECT_EQ(two.code, 4);
    EXPECT_EQ(two.text, QStringLiteral("静脉注射超过一次,是否继续?"));
    EXPECT_EQ(AskRequestRestriction(db, procs.SP_YS_YJTSXZ, DbId(Visit), "0").code, 4) << "the visit as a whole";
    admin().exec("update YJ_YW0000 set XMZT00 = '6' where YJDJH0 = '0000000922'");
    EXPECT_EQ(AskRequestRestriction(db, procs.SP_YS_YJTSXZ, DbId(Visit), "0").code, 0) << "a void one does not count";
    request("0000000923", 96003, "0");
    // This rule has no quantity, so one request of the item is enough to bring up its text.
    EXPECT_EQ(AskRequestRestriction(db, procs.SP_YS_YJTSXZ, DbId(Visit), "0").text, QStringLiteral("留观须经科室同意"));
    // The requests of the current visit still break a rule at this point, so the 0 shows that only
    // the visit asked about is counted.
    EXPECT_EQ(AskRequestRestriction(db, procs.SP_YS_YJTSXZ, DbId(EarlierVisit), "0").code, 0) << "another visit";
}

TEST_F(RequestRecordsTest, ChangeCheckRefusesWhatIsChargedOrReversed)
{
    request("0000000931", 96001, "0");
    request("0000000932", 96001, "2");
    request("0000000933", 96001, "6");
    // An empty answer means that the change is allowed. The last argument chooses the wording of a
    // refusal: 1 for modifying, 0 for deleting.
    EXPECT_EQ(RequestChangeRefusal(db, "", 1), QString());
    const quint64 before = db.roundTrips();
    // A number made only of blanks counts as empty.
    EXPECT_TRUE(CheckRequestChangeAllowed(db, " ", 0));
    EXPECT_EQ(db.roundTrips(), before) << "an empty number allows without asking the database";
    EXPECT_EQ(RequestChangeRefusal(db, "0000000931", 1), QString());
    EXPECT_EQ(RequestChangeRefusal(db, "0000000932", 1), QStringLiteral("\"静脉注射\"已经收费，不能修改！"));
    EXPECT_EQ(RequestChangeRefusal(db, "0000000932", 0), QStringLiteral("\"静脉注射\"已经收费，不能删除！"));
    EXPECT_EQ(RequestChangeRefusal(db, "0000000933", 0), QStringLiteral("\"静脉注射\"已经作废或退费，不能删除！"));
    // Asks the same question as RequestChangeRefusal but shows the refusal in a message box and
    // returns only yes or no.
    EXPECT_FALSE(CheckRequestChangeAllowed(db, "0000000932", 1));
    boxes.expectOne(IMessageBoxes::Error, QStringLiteral("\"静脉注射\"已经收费，不能修改！"));
}

TEST_F(RequestRecordsTest, CancellationWithCopyAndItsWithdrawal)
{
    request("0000000941", 96004, "2");
    // Gives the request an amount, so that the cancellation row has something to negate: 60
    // becomes -60.00.
    admin().exec("update YJ_YW0000 set ZJE000 = 60, SFDJH0 = 5 where YJDJH0 = '0000000941'");
    admin().exec("insert into YJ_YWMX00 (YJDJH0, ZLXMID, XMMC00) values ('0000000941', 96061, '清创')");
    EXPECT_EQ(examList(), "0000000941");

    cancel("0000000941");
    // CXDJH0 of the new row names the cancelled request, which itself keeps state 2, as the next
    // check shows.
    EXPECT_EQ(committed("select SL0000 || '/' || ZJE000 || '/' || XMZT00 || '/' || CXDJH0 from YJ_YW0000 "
                        "where CXDJH0 = '0000000941'"),
              "-1.00/-60.00/0/0000000941")
        << "the cancellation request negates the charged one";
    EXPECT_EQ(committed("select XMZT00 from YJ_YW0000 where YJDJH0 = '0000000941'"), "2");
    EXPECT_EQ(examList(), QString()) << "the cancelled request and its cancellation are both hidden";
    // The refused call rolls back its own unit of work, so the copy below starts from the state
    // left by the first cancellation.
    EXPECT_THROW(cancel("0000000941"), DbError) << "a second cancellation";

    const QString copy = copyOf("0000000941");
    // The copy names the cancelled request in CXDJH0 just as the cancellation row does; only the
    // sign of SL0000 tells them apart, 1.00 here against -1.00 there. A query for one of them has
    // to test the sign.
    EXPECT_EQ(committed("select XMZT00 || '/' || CXDJH0 || '/' || SL0000 from YJ_YW0000 where YJDJH0 = ?", {copy}),
              "0/0000000941/1.00");
    EXPECT_EQ(committed("select string_agg(XMMC00, ',') from YJ_YWMX00 where YJDJH0 = ?", {copy}), "清创");
    EXPECT_EQ(examList(), copy) << "the copy is shown as a new open request";

    // The withdrawal names the cancellation row, as the summary's line does.
    withdraw(committed("select YJDJH0 from YJ_YW0000 where CXDJH0 = '0000000941' and SL0000 < 0"));
    EXPECT_EQ(examList(), "0000000941") << "the request is back as it was";
    // Three rows are back to one: the withdrawal removes both the cancellation row and the
    // uncharged copy, and the copy's detail rows with it.
    EXPECT_EQ(committed("select count(*) from YJ_YW0000"), "1");
    EXPECT_EQ(committed("select count(*) from YJ_YWMX00 where YJDJH0 = ?", {copy}), "0");
    EXPECT_THROW(withdraw("0000000941"), DbError) << "nothing left to withdraw";
}

TEST_F(RequestRecordsTest, CancellationRefusals)
{
    request("0000000951", 96001, "0");
    request("0000000952", 96001, "2");
    request("0000000953", 96001, "2");
    struct Case {
        const char* name;
        std::function<void()> act;
        QString message;
    };
    // The cases run in this order on shared rows: 0000000952 has to be uncancelled for the second
    // case and is cancelled only in the fourth.
    const Case cases[] = {
        {"an uncharged request", [this] { cancel("0000000951"); }, "没有收费，不能冲销"},
        {"a copy of a request that was never cancelled", [this] { copyOf("0000000952"); }, "没有冲销，不能复制"},
        {"the withdrawal of a processed cancellation",
         [this] {
             cancel("0000000953");
             // No copy was made of this request, so CXDJH0 matches the cancellation row alone.
             admin().exec("update YJ_YW0000 set XMZT00 = '7' where CXDJH0 = '0000000953'");
             withdraw("0000000953");
         },
         "冲销申请已经处理，不能撤销"},
        {"the withdrawal after the copy was charged",
         [this] {
             cancel("0000000952");
             const QString copy = copyOf("0000000952");
             // Changes the copy by its own number; going by CXDJH0 would charge the cancellation
             // row too and bring up the other refusal.
             admin().exec({"update YJ_YW0000 set XMZT00 = '2' where YJDJH0 = ?", {copy}});
             withdraw("0000000952");
         },
         "复制单已经收费，不能撤销冲销申请"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.act();
            ADD_FAILURE() << "no refusal";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.text().contains(c.message)) << e.text().toStdString();
        }
        // Holds even when earlier steps of a case succeeded, because each helper ends its own
        // transaction.
        EXPECT_FALSE(db.inTransaction());
    }
}

TEST_F(RequestRecordsTest, ReturnAsDoubtfulOpensTheRequestAgainWithoutPrices)
{
    request("0000000961", 96001, "1");
    request("0000000962", 96001, "1");
    request("0000000963", 96001, "2");
    // Puts the first two requests into group 961 and leaves the charged one outside it.
    admin().exec("update YJ_YW0000 set YJFZH0 = 961 where YJDJH0 in ('0000000961', '0000000962')");
    admin().exec("insert into YJ_YWJJ00 (YJDJH0, YJFZH0, SFXMID, JJJE00) values ('0000000961', 961, 97001, 5), "
                 "('0000000962', 961, 97001, 5), ('0000000963', NULL, 97001, 5)");
    ReturnRequestAsDoubtful(db, "0000000961");
    // Only the named request goes to state 5; the other member of its group stays at 1 although
    // its price lines are removed as well.
    EXPECT_EQ(committed("select string_agg(YJDJH0 || XMZT00, ',' order by YJDJH0) from YJ_YW0000"),
              "00000009615,00000009621,00000009632");
    EXPECT_EQ(committed("select string_agg(YJDJH0, ',') from YJ_YWJJ00"), "0000000963")
        << "the group's price lines go";
    EXPECT_THROW(ReturnRequestAsDoubtful(db, "0000000963"), DbError) << "a charged request";
    EXPECT_FALSE(db.inTransaction());
    // The refused return has not touched the charged request's price line.
    EXPECT_EQ(committed("select count(*) from YJ_YWJJ00 where YJDJH0 = '0000000963'"), "1");
}

TEST_F(RequestRecordsTest, LabelsAndNumbers)
{
    const QStringList codes{"0", "1", "2", "3", "4", "5", "6", "7"};
    QStringList labels, other;
    for (const QString& c : codes) {
        labels << RequestStateLabel(c);
        // The second argument switches to another wording, which is checked for state 1: 已定价
        // instead of 已估价.
        other << RequestStateLabel(c, true);
    }
    EXPECT_EQ(labels.join(u','), QStringLiteral("申请,已估价,已收费,已执行,已报告,疑退,已冲销,已退费"));
    EXPECT_EQ(other.at(1), QStringLiteral("已定价"));
    // The declarators are evaluated from left to right, so a is taken first and b has to be the
    // next number.
    const QString a = NewRequestNumber(db), b = NewRequestNumber(db);
    EXPECT_EQ(a.size(), 10);
    EXPECT_TRUE(a.startsWith(u'0'));
    EXPECT_EQ(b.toLongLong(), a.toLongLong() + 1);
    EXPECT_FALSE(db.inTransaction()) << "a number is taken outside any transaction";
}

// The components against the database's routines: the same parameters in the same order,
// directions and types.
TEST_F(RequestRecordsTest, ComponentsMatchTheRoutines)
{
    for (TStoredProc* sp : procs.all()) {
        SCOPED_TRACE(sp->storedProcName().toStdString());
        // The catalog leaves proallargtypes and proargmodes NULL for a routine that has only input
        // parameters, hence the fallbacks to proargtypes and to an array of i. unnest pairs the
        // three arrays by position, and the ordinality keeps the declared order. The name is
        // lowered because unquoted names are stored in lower case.
        auto q = db.exec({"SELECT a.name, a.mode::text, format_type(a.type, NULL) FROM pg_proc p,"
                         " unnest(coalesce(p.proallargtypes, p.proargtypes::oid[]), p.proargnames,"
                         "        coalesce(p.proargmodes, array_fill('i'::\"char\", ARRAY[p.pronargs])))"
                         "   WITH ORDINALITY AS a(type, name, mode, ord)"
                         " WHERE p.proname = lower(?) AND pg_function_is_visible(p.oid) ORDER BY a.ord",
                         {sp->storedProcName()}});
        size_t k = 0;
        while (q.next()) {
            // Stops the test before the index below runs past the end when the routine has more
            // parameters than the component.
            ASSERT_LT(k, sp->params().size());
            const TStoredProc::Param& mine = sp->params()[k++];
            EXPECT_EQ(mine.name.toLower(), q.text(0));
            // A direction that is neither In nor Out is taken as both ways, the catalog's b.
            const QChar mode = mine.dir == TStoredProc::In ? u'i' : mine.dir == TStoredProc::Out ? u'o' : u'b';
            EXPECT_EQ(mode, q.text(1).at(0)) << mine.name.toStdString();
            const QString type = q.text(2);
            // Three types are accepted: text, numeric and, for whatever is neither Text nor
            // Number, integer.
            const bool ok = mine.type == TStoredProc::Text     ? type == "text"
                            : mine.type == TStoredProc::Number ? type == "numeric"
                                                               : type == "integer";
            EXPECT_TRUE(ok) << mine.name.toStdString() << " " << type.toStdString();
        }
        // Catches the opposite mismatch, a component with more parameters than the routine. A
        // routine that is not found gives no rows, so k stays 0 and a component with parameters
        // fails here too.
        EXPECT_EQ(k, sp->params().size());
    }
}

}  // namespace requestrecordstest
