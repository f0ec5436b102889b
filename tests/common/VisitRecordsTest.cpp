/*
 * Checks what the visit's records hold when new, after their clearing routines, and after loading
 * from the database. Registration fields are driven by a table: each field is spoilt, a routine is
 * run, and the field is read back as text and compared with the table's expectation. The other
 * clearing tests fill a record by hand and check the result. The two database fixtures insert a
 * few rows with fixed patient numbers through their own session, let the production code read
 * them, and delete them before and after each test, so a new row must use one of those numbers to
 * be cleaned up.
 */
#include "common/VisitContext.h"
#include "db/DataModule.h"
#include "db/DbResult.h"
#include "support/TestDatabase.h"
#include "support/TestEnvironment.h"

#include <functional>
#include <map>
#include <vector>
#include <gtest/gtest.h>

namespace {

// One field of t_Ghxx: how to spoil it, how to read it, and what it reads after each
// clearing routine (nullptr: the routine leaves it as it was).
struct GhxxField {
    const char* name;
    std::function<void(t_Ghxx&)> spoil;
    // Reading gives text for each kind of field, so one loop can compare strings, flags, amounts
    // and ids alike.
    std::function<QString(const t_Ghxx&)> read;
    // Also picked through a pointer to member in the clearing test, so this and afterDesk must
    // keep the same type.
    const char* afterCur;
    const char* afterDesk;
};

QString flag(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

// The field name serves twice: #f gives the label for failure messages, and g.f the member itself.
// The lambdas capture nothing, so the entries can live in a static table.
#define TEXT_FIELD(f, cur, desk) \
    {#f, [](t_Ghxx& g) { g.f = QStringLiteral("spoilt"); }, [](const t_Ghxx& g) { return g.f; }, cur, desk}
// Spoils with true, which can only show a reset to false; a flag that a routine sets to true would
// need an entry written out by hand.
#define BOOL_FIELD(f, cur, desk) \
    {#f, [](t_Ghxx& g) { g.f = true; }, [](const t_Ghxx& g) { return flag(g.f); }, cur, desk}
// Money::parse gives an optional, dereferenced here because the literal is known to be an amount.
// 12.5 is not zero, so a reset to "0.00" shows.
#define MONEY_FIELD(f, cur, desk) \
    {#f, [](t_Ghxx& g) { g.f = *Money::parse("12.5"); }, [](const t_Ghxx& g) { return g.f.toString(); }, cur, desk}
// 4711 is an ordinary id, so it can't be mistaken for the "-1" that an absent id reads as.
#define ID_FIELD(f, cur, desk) \
    {#f, [](t_Ghxx& g) { g.f = DbId(4711); }, [](const t_Ghxx& g) { return g.f.toString(); }, cur, desk}

// The table is built on the first call and shared by later ones; callers get a reference and must
// not change it.
const std::vector<GhxxField>& GhxxFields()
{
    // Five fields survive both routines: FeeToCollect, LBBH00, ChargedCashPart, HBQX00 and SFZZ00.
    // Six more survive only ClearDeskGhxx: GHLBMC, GHKSMC, ZDFF00, ZLFA00, YGHH00 and SFZRZY. A
    // cleared value isn't always empty: SFCZ00 and CardKind go to the character "0", and SFZRZY to
    // "N" under ClearCurGhxx.
    static const std::vector<GhxxField> fields = {
        TEXT_FIELD(GHLB00, "", ""),
        TEXT_FIELD(GHLBMC, "", nullptr),
        TEXT_FIELD(GHH000, "", ""),
        ID_FIELD(GHID00, "-1", "-1"),
        TEXT_FIELD(GHKS00, "", ""),
        TEXT_FIELD(JZYS00, "", ""),
        TEXT_FIELD(JZYSXM, "", ""),
        TEXT_FIELD(JZKS00, "", ""),
        TEXT_FIELD(GHKSMC, "", nullptr),
        TEXT_FIELD(SFCZ00, "0", "0"),
        {"CardKind", [](t_Ghxx& g) { g.CardKind = '2'; }, [](const t_Ghxx& g) { return QString(QChar(g.CardKind)); },
         "0", "0"},
        BOOL_FIELD(RegistrationValid, "false", "false"),
        BOOL_FIELD(FeeCollected, "false", "false"),
        MONEY_FIELD(FeeTotal, "0.00", "0.00"),
        MONEY_FIELD(FeeToCollect, nullptr, nullptr),
        TEXT_FIELD(HZLBMC, "", ""),
        BOOL_FIELD(SFNLYD, "false", "false"),
        BOOL_FIELD(VisitClosed, "false", "false"),
        TEXT_FIELD(LBBH00, nullptr, nullptr),
        TEXT_FIELD(ZDFF00, "", nullptr),
        TEXT_FIELD(ZLFA00, "", nullptr),
        MONEY_FIELD(ChargedCashPart, nullptr, nullptr),
        TEXT_FIELD(HBQX00, nullptr, nullptr),
        TEXT_FIELD(SFZZ00, nullptr, nullptr),
        TEXT_FIELD(YGHH00, "", nullptr),
        TEXT_FIELD(SFZRZY, "N", nullptr),
    };
    return fields;
}

#undef TEXT_FIELD
#undef BOOL_FIELD
#undef MONEY_FIELD
#undef ID_FIELD

using VisitRecords = TestEnvironment;

// Runs both routines over the same table. A new field in t_Ghxx needs a name in the binding below,
// an entry in GhxxFields with its result for each routine, and the new count.
TEST_F(VisitRecords, ClearingARegistrationResetsEveryFieldOrKeepsItOnPurpose)
{
    // Each routine gets its own record, so what one leaves behind can't hide a fault in the other.
    t_Ghxx cur, desk;
    struct Routine {
        const char* name;
        t_Ghxx& record;
        void (*clear)(t_Ghxx&);
        // Pointer to a member of GhxxField: it chooses which expectation column applies to this
        // routine, and f.*r.after reads it.
        const char* GhxxField::*after;
    } routines[] = {
        {"ClearCurGhxx", cur, ClearCurGhxx, &GhxxField::afterCur},
        {"ClearDeskGhxx", desk, ClearDeskGhxx, &GhxxField::afterDesk},
    };
    for (const Routine& r : routines) {
        // The whole record is spoilt before the single clear, so a field that the routine misses
        // still holds its spoilt value when read.
        for (const GhxxField& f : GhxxFields())
            f.spoil(r.record);
        r.clear(r.record);
        for (const GhxxField& f : GhxxFields()) {
            const char* expected = f.*r.after;
            // For a kept field the expected text comes from a second record spoilt the same way.
            // FeeToCollect, for example, has nullptr in the table, so it must read as a fresh
            // record set to 12.5 does, not as "0.00".
            const t_Ghxx spoilt = [&] {
                t_Ghxx g;
                f.spoil(g);
                return g;
            }();
            EXPECT_EQ(f.read(r.record), expected ? QString::fromUtf8(expected) : f.read(spoilt))
                << r.name << ": " << f.name;
        }
    }
    // The table covers the whole record: the binding compiles only while t_Ghxx has
    // exactly these 26 fields.
    [[maybe_unused]] const auto& [a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18,
                                  a19, a20, a21, a22, a23, a24, a25, a26] = cur;
    // The binding counts the struct's fields and this counts the table's, so a field added to only
    // one of them is noticed.
    EXPECT_EQ(GhxxFields().size(), 26u);
}

// Covers records that no clearing routine has touched. The two states differ: CardKind starts as
// the NUL character here, while ClearCurGhxx sets it to the digit '0'.
TEST_F(VisitRecords, TheRecordsStartEmpty)
{
    const t_Ghxx g;
    EXPECT_TRUE(g.GHID00.isNone());
    EXPECT_EQ(g.CardKind, '\0');
    EXPECT_FALSE(g.FeeCollected);
    EXPECT_TRUE(g.FeeTotal.isZero());
    const t_Brxx b;
    EXPECT_TRUE(b.BRID00.isNone());
    EXPECT_FALSE(b.ZYE000.has_value()) << "no account";
    EXPECT_EQ(b.BRSS00, 0);
    const t_OperYwdh o;
    EXPECT_TRUE(o.RecordId.isNone());
}

// Starting a new visit by assignment must reach further than the clearing routines, so the values
// set first include some that those routines would keep.
TEST_F(VisitRecords, AFreshVisitPutsEveryRecordAndEditFlagBack)
{
    VisitContext visit;
    visit.CurGhxx.GHID00 = DbId(12);
    visit.CurGhxx.FeeToCollect = Money::fromFen(550);
    visit.CurBrxx.BRID00 = DbId(34);
    visit.CurBrxx.KYJE00 = Money::fromYuan(20);
    visit.CurOperYwdh.RecordId = DbId(12);
    visit.CurOperYwdh.LabYJDJH0 = "0000000009";
    visit.CurTSBSL.Pregnant = true;
    // The last of the 25 slots, and one of the three that ClearAppointmentInfo leaves alone.
    visit.CurYyxx.Items[24] = "x";
    visit.State.FOperMode = OperMode::Modify;
    visit.ReportCard.CardId = DbId(77);
    // The list holds pointers so that the loop writes into the visit itself; the list further down
    // copies values, which is enough for reading. A new edit flag belongs in both.
    for (int* flag : {&visit.EditFlagRecord, &visit.EditFlagWestern, &visit.EditFlagHerbal, &visit.EditFlagPatent,
                      &visit.EditFlagNarcotic, &visit.EditFlagOther, &visit.EditFlagExam, &visit.EditFlagLab,
                      &visit.EditFlagLabLN, &visit.EditFlagExamLN})
        *flag = 2;
    visit = VisitContext{};
    EXPECT_TRUE(visit.CurGhxx.GHID00.isNone());
    EXPECT_TRUE(visit.CurGhxx.FeeToCollect.isZero()) << "kept by the clearing routines, not by a fresh visit";
    EXPECT_TRUE(visit.CurBrxx.BRID00.isNone());
    EXPECT_FALSE(visit.CurBrxx.KYJE00.has_value());
    EXPECT_TRUE(visit.CurOperYwdh.RecordId.isNone());
    // Empty here, whereas ClearCurOperYwdh sets this number to "0": a fresh visit and a cleared
    // one are not the same.
    EXPECT_EQ(visit.CurOperYwdh.LabYJDJH0, "");
    EXPECT_FALSE(visit.CurTSBSL.Pregnant);
    EXPECT_EQ(visit.CurYyxx.Items[24], "");
    EXPECT_EQ(visit.State.FOperMode, OperMode::Browse);
    EXPECT_TRUE(visit.ReportCard.CardId.isNone());
    for (int flag : {visit.EditFlagRecord, visit.EditFlagWestern, visit.EditFlagHerbal, visit.EditFlagPatent,
                     visit.EditFlagNarcotic, visit.EditFlagOther, visit.EditFlagExam, visit.EditFlagLab,
                     visit.EditFlagLabLN, visit.EditFlagExamLN})
        EXPECT_EQ(flag, 0);
}

TEST_F(VisitRecords, IdsAndAmountsKeepTheirScreenForms)
{
    // No visit and no patient read "-1" where a text is shown or handed on; a balance
    // shows two decimals, exactly.
    t_Brxx b;
    ClearBrxx(b);
    EXPECT_EQ(b.BRID00.toString(), "-1");
    // Blanks around the digits are dropped while parsing, so " 98010 " gives the id 98010.
    b.BRID00 = DbId::fromText(" 98010 ");
    EXPECT_EQ(b.BRID00.toString(), "98010");
    b.ZYE000 = Money::parseOr0("80.1") + Money::parseOr0("0.2");
    EXPECT_EQ(b.ZYE000->toString(), "80.30");
    t_Ghxx g;
    ClearCurGhxx(g);
    // An absent id has two forms: "-1" as text, and NULL when bound to a statement.
    EXPECT_EQ(g.GHID00.toString(), "-1");
    EXPECT_TRUE(g.GHID00.toDb().isNull()) << "bound as NULL, never as the number -1";
}

TEST_F(VisitRecords, ClearingTheDocumentNumbers)
{
    // The braces fill the members in declaration order, so reordering t_OperYwdh would change what
    // this sets. Each value differs from its cleared one, so a member left alone shows up below.
    t_OperYwdh o{DbId(12), "CF1", "1", "CF2", "CF3", "7", "8", "9"};
    ClearCurOperYwdh(o);
    EXPECT_TRUE(o.RecordId.isNone());
    // The values are copied into this table, so it has to be built after the clear.
    const struct {
        const char* name;
        QString value;
        const char* expected;
    } fields[] = {
        {"RecordId", o.RecordId.toString(), "-1"},
        {"WesternCFLSH0", o.WesternCFLSH0, ""},
        {"WesternYPDLBH", o.WesternYPDLBH, "0"},
        {"HerbalCFLSH0", o.HerbalCFLSH0, ""},
        {"NarcoticCFLSH0", o.NarcoticCFLSH0, ""},
        {"OtherYJDJH0", o.OtherYJDJH0, "0"},
        {"LabYJDJH0", o.LabYJDJH0, "0"},
        {"ExamYJDJH0", o.ExamYJDJH0, "0"},
    };
    for (const auto& f : fields)
        EXPECT_EQ(f.value, f.expected) << f.name;
}

// Slots 0 to 21 are emptied and slots 22 to 24 stay. As each slot first holds its index plus one,
// the survivors read "23", "24" and "25".
TEST_F(VisitRecords, ClearingTheAppointmentKeepsItsLastThreeTexts)
{
    t_yyxx y;
    for (int i = 0; i < 25; ++i)
        y.Items[i] = QString::number(i + 1);
    ClearAppointmentInfo(y);
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(y.Items[i], i < 22 ? QString() : QString::number(i + 1)) << "text " << i + 1;
}

// With no patient the balance has no value at all, which is distinct from a balance of zero; the
// age BRSS00 does go back to 0.
TEST_F(VisitRecords, APatientRecordWithNoPatient)
{
    t_Brxx b;
    b.BRID00 = DbId(42);
    b.BRXM00 = "张三";
    b.ZYE000 = *Money::parse("10.5");
    b.BRSS00 = 30;
    b.BRZJBH = "110";
    ClearBrxx(b);
    EXPECT_TRUE(b.BRID00.isNone());
    EXPECT_EQ(b.BRXM00, "");
    EXPECT_FALSE(b.ZYE000.has_value());
    EXPECT_EQ(b.BRSS00, 0);
    EXPECT_EQ(b.BRZJBH, "");
}

// ----- special physiology ---------------------------------------------------------------

// Rows of patients 98010 and 98011 only.
class PhysiologicalStates : public TestEnvironment {
protected:
    // Clearing before the test as well as after it removes rows left by a run that was cut short.
    void SetUp() override
    {
        TestEnvironment::SetUp();
        clear();
    }
    void TearDown() override
    {
        TestEnvironment::TearDown();
        clear();
    }
    void clear() { db.exec("delete from BM_BRGMXX where BRID00 in (98010, 98011)"); }
    // The defaults describe a row that counts: class "4", valid "Y", outpatient "0". A test
    // changes one of them to make a row that must be ignored. The bound values follow the column
    // order, not the parameter order.
    void row(int patient, int visit, const char* code, const char* cls = "4", const char* valid = "Y",
             const char* outpatient = "0")
    {
        db.exec({"insert into BM_BRGMXX(ID0000,BRID00,GHID00,MZBZ00,JLFL00,DM0000,MC0000,SFYX00) "
                "values(nextval('SQ_BM_BRGMXX_ID0000'),?,?,?,?,?,'x',?)",
                {patient, visit, outpatient, cls, code, valid}});
    }
    // One digit for each flag, in the order pregnant, lactating, liver, kidney, so "1101" means
    // all but the liver flag.
    QString flags() const
    {
        QString f;
        for (bool b : {states.Pregnant, states.Lactating, states.LiverImpaired, states.KidneyImpaired})
            f += b ? u'1' : u'0';
        return f;
    }
    // The patient is fixed at 98010, so rows of 98011 must never show in the flags.
    void load(DbId visit) { LoadPhysiologicalStates(states, DbId(98010), visit); }

    t_TSBSL states;

    // Rows are written and deleted through this session rather than through his, so the cleanup
    // still works after a test has closed his.
    TestSession db{"physiological_states", true};
};

TEST_F(PhysiologicalStates, CodesSetTheirFlags)
{
    // Rows that never count: another class, revoked, an inpatient row, another visit,
    // another patient, an unknown code.
    row(98010, 5001, "001", "2");
    row(98010, 5001, "002", "4", "N");
    row(98010, 5001, "005", "4", "Y", "1");
    row(98010, 5002, "001");
    row(98011, 5001, "002");
    row(98010, 5001, "009");
    row(98010, 5003, "003");
    row(98010, 5003, "004");
    // The short code "1" counts like "001". With "006" for the kidney flag and "002" for
    // lactating, visit 5004 reads "1101".
    row(98010, 5004, "1");
    row(98010, 5004, "006");
    row(98010, 5004, "002");

    const struct {
        qint64 visit;
        const char* flags;  // pregnant, lactating, liver, kidney
    } cases[] = {
        {5001, "0000"},
        {5002, "1000"},
        {5003, "0010"},  // codes 3 and 4 give one liver flag
        {5004, "1101"},
    };
    for (const auto& c : cases) {
        // All flags start set, so the zeros expected below prove that the load resets them and
        // doesn't merely add to what was there.
        states = {true, true, true, true};
        ASSERT_NO_THROW(load(DbId(c.visit))) << c.visit;
        EXPECT_EQ(flags(), c.flags) << "visit " << c.visit;
    }
    EXPECT_FALSE(his.inTransaction()) << "only read";
}

TEST_F(PhysiologicalStates, NoVisitRunsNoStatement)
{
    // This row would set the pregnant flag, and it belongs to the visit used in the last check.
    row(98010, 5002, "001");
    // With the connection closed any statement would fail.
    his.close();
    // Each of these texts gives an id that counts as no visit, and the flags must still be reset
    // although nothing is read.
    for (const char* visit : {"-1", "", "0", "-5", "x"}) {
        states = {true, true, true, true};
        EXPECT_NO_THROW(load(DbId::fromText(visit))) << '"' << visit << '"';
        EXPECT_EQ(flags(), "0000") << '"' << visit << '"';
    }
    // The counterpart of the loop: a real visit does need the connection and fails, so the quiet
    // passes above mean that no statement was run.
    EXPECT_THROW(load(DbId(5002)), DbError);
}

}  // namespace

// ----- the patient from a row -----------------------------------------------------------

// Patients 98020 (every column, an account and a valid card) and 98021 (no account, no
// card, blanks around its texts), fee class "T9" with its insurance name.
class PatientFromRow : public TestEnvironment {
protected:
    void SetUp() override
    {
        TestEnvironment::SetUp();
        clear();
        db.exec("insert into BM_BRFBB0 (FBBH00, FBMC00) values ('T9', '测试医保')");
        db.exec("insert into IC_YBBRLB (FBBH00, YBLB00, YBMC00) values ('T9', '2', '市医保')");
        db.exec("insert into BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, BRZY00, BRZJBH, FBBH00, YBLB00, BRLX00,"
                " BRXX00, BRJTDZ, BRDH00, BRSZSF, BRSZS0, BRSZZ0, BRSZC0, BRSZQY, BRLXXM, BRTZ00, BRMZ00, BRZTQK, SFXNH0,"
                " SFYDY0, YBZXLB, YBBRLB) values"
                " (98020, 'R98020', '钱七', '男', '19800101', '教师', '350100198001010011', 'T9', '2', '初诊', 'A',"
                "  '鼓楼区五号', '13900000005', '福建', '福州', '洪山镇', '西村', '3', '钱八', '65', '汉', '良好 ', '1',"
                "  'Y', '@', '01'),"
                " (98021, ' R98021 ', ' 孙九 ', '女', null, null, null, 'T9', null, null, null, null, null, null, null,"
                "  null, null, null, null, null, null, null, null, null, null, null)");
        // The usable amount is expected as KYJE00 less TYJE00: 100.25 - 0.25 = 100.00.
        db.exec("insert into SF_BRZHXX (BRID00, JFLBID, ZYE000, KYJE00, TYJE00) values (98020, 1, 120.50, 100.25, 0.25)");
        // The patient has two cards, and only the one with ZT0000 '1' may supply the card number
        // and KMH000.
        db.exec("insert into IC_YHXX00 (ICKH00, ICKNBH, KMH000, KLDH00, BRID00, ZT0000) values"
                " ('98020001', '98020901', '980201', 'SLE4442', 98020, '1'), ('98020000', '98020900', '980200', 'SLE4442',"
                "  98020, '0')");
    }
    void TearDown() override
    {
        TestEnvironment::TearDown();
        clear();
    }
    // Rows that refer to others go first: cards and accounts before the patient they name, then
    // the insurance name and the fee class that the patient used.
    void clear()
    {
        db.exec("delete from IC_YHXX00 where BRID00 in (98020, 98021)");
        db.exec("delete from SF_BRZHXX where BRID00 in (98020, 98021)");
        db.exec("delete from BM_BRXXB0 where BRID00 in (98020, 98021)");
        db.exec("delete from IC_YBBRLB where FBBH00='T9'");
        db.exec("delete from BM_BRFBB0 where FBBH00='T9'");
    }
    // The statement must have one placeholder, for the patient number. next() has to come before
    // fromRow, since it moves the result onto its first row.
    t_Brxx read(const QString& sql, qint64 patient)
    {
        DbResult r = his.exec({sql, {patient}});
        EXPECT_TRUE(r.next());
        return t_Brxx::fromRow(r);
    }

    TestSession db{"patient_from_row", true};
};

TEST_F(PatientFromRow, EveryFieldComesFromItsColumnOfThePatientView)
{
    const t_Brxx p = read("select * from VW_YS_BRXXB0 where BRID00=?", 98020);
    // The age text changes with time, so the expected value comes from the database function at
    // run time instead of being written down.
    const QString age = his.scalar("select SF_YS_BRNL00('19800101')").toString().trimmed();
    const std::vector<std::pair<const char*, QString>> fields = {
        {"BRID00", p.BRID00.toString()}, {"BRXM00", p.BRXM00}, {"BRXB00", p.BRXB00}, {"BRCSRQ", p.BRCSRQ},
        {"BRNL00", p.BRNL00}, {"BRZY00", p.BRZY00}, {"BRBLH0", p.BRBLH0}, {"FBBH00", p.FBBH00},
        {"FBMC00", p.FBMC00}, {"YBLB00", p.YBLB00}, {"ybzxlb", p.ybzxlb}, {"YBBRLB", p.YBBRLB},
        {"YBMC00", p.YBMC00}, {"BRLX00", p.BRLX00}, {"ICKH00", p.ICKH00}, {"KMH000", p.KMH000},
        {"BRXX00", p.BRXX00}, {"BRJTDZ", p.BRJTDZ}, {"BRDH00", p.BRDH00}, {"BRLXXM", p.BRLXXM},
        {"SFYDY0", p.SFYDY0}, {"BRSZSF", p.BRSZSF}, {"BRSZS0", p.BRSZS0}, {"BRSZZ0", p.BRSZZ0},
        {"BRSZC0", p.BRSZC0}, {"BRSZQY", p.BRSZQY}, {"BRTZ00", p.BRTZ00}, {"SFXNH0", p.SFXNH0},
        {"BRZTQK", p.BRZTQK}, {"BRMZ00", p.BRMZ00}, {"BRZJBH", p.BRZJBH},
    };
    // BRZTQK is expected with its trailing blank, unlike the name and record number, which the
    // next test expects trimmed.
    const std::map<std::string, QString> expected = {
        {"BRID00", "98020"}, {"BRXM00", "钱七"}, {"BRXB00", "男"}, {"BRCSRQ", "19800101"}, {"BRNL00", age},
        {"BRZY00", "教师"}, {"BRBLH0", "R98020"}, {"FBBH00", "T9"}, {"FBMC00", "测试医保"}, {"YBLB00", "2"},
        {"ybzxlb", "@"}, {"YBBRLB", "01"}, {"YBMC00", "市医保"}, {"BRLX00", "初诊"}, {"ICKH00", "98020001"},
        {"KMH000", "980201"}, {"BRXX00", "A"}, {"BRJTDZ", "鼓楼区五号"}, {"BRDH00", "13900000005"},
        {"BRLXXM", "钱八"}, {"SFYDY0", "Y"}, {"BRSZSF", "福建"}, {"BRSZS0", "福州"}, {"BRSZZ0", "洪山镇"},
        {"BRSZC0", "西村"}, {"BRSZQY", "3"}, {"BRTZ00", "65"}, {"SFXNH0", "1"}, {"BRZTQK", "良好 "},
        {"BRMZ00", "汉"}, {"BRZJBH", "350100198001010011"},
    };
    // Equal sizes together with at(), which throws for an unknown name, make sure that no field
    // goes without an expected value.
    ASSERT_EQ(fields.size(), expected.size());
    for (const auto& [name, value] : fields)
        EXPECT_EQ(value.toStdString(), expected.at(name).toStdString()) << name;
    EXPECT_FALSE(age.isEmpty());
    // A lower bound, because the age grows each year: someone born on 19800101 turned 44 at the
    // start of 2024.
    EXPECT_GE(p.BRSS00, 44);
    EXPECT_EQ(p.ZYE000, Money::parse("120.50"));
    EXPECT_EQ(p.ZYE001, Money::parse("120.50"));
    EXPECT_EQ(p.KYJE00, Money::parse("100.00")) << "the usable amount less the refund";
}

TEST_F(PatientFromRow, NoAccountNoBalanceTextsTrimmedAndMissingColumnsEmpty)
{
    const t_Brxx p = read("select * from VW_YS_BRXXB0 where BRID00=?", 98021);
    EXPECT_EQ(p.BRID00, DbId(98021));
    EXPECT_EQ(p.BRXM00, "孙九");
    EXPECT_EQ(p.BRBLH0, "R98021");
    EXPECT_FALSE(p.ZYE000.has_value()) << "no account row: no balance, not 0";
    EXPECT_FALSE(p.ZYE001.has_value());
    EXPECT_FALSE(p.KYJE00.has_value());
    EXPECT_EQ(p.ICKH00, "");
    // This patient has no birth date, so the age in years stays at 0.
    EXPECT_EQ(p.BRSS00, 0);
    EXPECT_EQ(p.SFXNH0, "") << "NULL reads as empty";

    // A row of only some columns: the others stay as a record with no patient has them.
    const t_Brxx some = read("select BRID00, BRXM00 from BM_BRXXB0 where BRID00=?", 98020);
    // Patient 98020 does have a fee class, a birth date and an account, so the empty values below
    // come from the columns left out of the select and not from missing data.
    EXPECT_EQ(some.BRID00, DbId(98020));
    EXPECT_EQ(some.BRXM00, "钱七");
    EXPECT_EQ(some.FBMC00, "");
    EXPECT_FALSE(some.ZYE000.has_value());
    EXPECT_EQ(some.BRSS00, 0);
    EXPECT_FALSE(his.inTransaction()) << "only read";
}
