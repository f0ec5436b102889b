// The shared SQL, date and text routines: tables of edge cases, the statements on this
// executable's own database.
#include "common/SharedRoutines.h"
#include "common/TextColumns.h"
#include "db/DataModule.h"
#include "core/DateFormats.h"
#include "support/DataModuleSuite.h"
#include "support/TestDatabase.h"
#include "support/TestText.h"

#include <gtest/gtest.h>

namespace {

// ---- display columns -------------------------------------------------------------------

using TextColumnsTest = TestEnvironment;

// Wide characters count two columns, so 维生素C片 is 4 × 2 + 1 = 9. The flag that LeftColumns sets
// does not mean "text was left out": it is true only when the limit falls inside a two-column
// character. Cutting "abc" at 2 drops the c and leaves it false, while cutting 内科 at 3 stops in
// the middle of 科, keeps 内 and sets it.
TEST_F(TextColumnsTest, AsciiOneChineseTwoNeverHalfACharacter)
{
    struct Case {
        const char* text;
        int columns;
        int cutAt;
        const char* head;
        bool cut;
    } cases[] = {
        {"", 0, 3, "", false},
        {"abc", 3, 2, "ab", false},
        {"内科", 4, 3, "内", true},
        {"内科", 4, 4, "内科", false},
        {"a内b", 4, 2, "a", true},
        {"a内b", 4, 3, "a内", false},
        {"维生素C片", 9, 7, "维生素C", false},
        {"维生素C片", 9, 8, "维生素C", true},
        {"𠀀x", 3, 1, "", true},  // outside the BMP: one character, two columns
        {"β受体", 6, 1, "", true},
        {"ab", 2, 0, "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextColumns(u(c.text)), c.columns) << c.text;
        // The last two strings differ only in where the limit falls: at 7 the head 维生素C fills 6 +
        // 1 columns exactly and the flag stays false, at 8 the limit splits 片, giving the same
        // head with the flag true.
        bool cut = false;
        EXPECT_EQ(s(LeftColumns(u(c.text), c.cutAt, &cut)), c.head) << c.text << " / " << c.cutAt;
        EXPECT_EQ(cut, c.cut) << c.text << " / " << c.cutAt;
    }
}

// ---- text routines ---------------------------------------------------------------------

using TextRoutines = TestEnvironment;

// The result is brought to a width in columns, not characters: a shorter text gets blanks on the
// chosen side, a longer one loses its tail whichever side is padded. When the limit splits a
// two-column character, a blank takes the free column, so "abcde内科" at 6 gives five letters and
// one blank. The β rows pin a different blank count, which depends on the side being padded.
TEST_F(TextRoutines, FixWidthTextPadsAndCutsByColumns)
{
    struct Case {
        const char* text;
        int width;
        bool padLeft;
        const char* expected;
    } cases[] = {
        {"abc", 6, false, "abc   "},
        {"abc", 6, true, "   abc"},
        {"内科", 6, false, "内科  "},
        {"内科", 6, true, "  内科"},
        {"abcdef", 6, false, "abcdef"},
        {"内科门诊", 8, true, "内科门诊"},
        {"abcde内科", 6, false, "abcde "},  // the 6th column starts a Chinese character
        {"abcd内科", 6, false, "abcd内"},
        {"abcdefgh", 6, true, "abcdef"},
        {"β", 6, false, "β" "        "},  // blanks doubled for a text with β: (6 − 2) × 2
        {"β", 6, true, "  β"},          // 6 − 2 × 2
        {"βββ", 4, true, "ββ"},
        {"", 0, false, ""},
        {"abc", 0, false, ""},
        {"内", 1, true, " "},  // not even half of the character: a blank in its place
    };
    for (const auto& c : cases)
        EXPECT_EQ(s(FixWidthText(u(c.text), c.width, c.padLeft)), c.expected)
            << c.text << " / " << c.width << " / " << c.padLeft;
    // The limit applies to the blanks added and not to the whole result: an empty text asked for
    // 500 columns comes back with 138 characters, and "x" with 138 + 1 = 139. A caller that asks
    // for more gets a shorter text than its width.
    EXPECT_EQ(FixWidthText(QString(), 500, false).size(), 138) << "at most 138 blanks";
    EXPECT_EQ(FixWidthText(QStringLiteral("x"), 500, true).size(), 139);
}

// PadRightStr appends the pad once for each missing column, whatever the pad's own width. "ab" to
// 4 lacks two columns, so "-=" is added twice and the result is 6 columns wide. A text already at
// or beyond the length, such as 内科 (4 columns) for 3, comes back uncut.
TEST_F(TextRoutines, PaddingCountsColumns)
{
    struct Case {
        const char* text;
        const char* pad;
        int length;
        const char* expected;
    } cases[] = {
        {"ab", " ", 5, "ab   "},
        {"内", " ", 5, "内   "},
        {"内科", "0", 3, "内科"},
        {"ab", "-=", 4, "ab-=-="},  // a longer pad gives a longer result
        {"abc", " ", 3, "abc"},
        {"", "*", 2, "**"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s(PadRightStr(u(c.text), u(c.pad), c.length)), c.expected) << c.text << " / " << c.length;

    EXPECT_EQ(s(PadRightChar(u("内"), 5, u' ')), "内   ");
    // PadRightChar measures the growing text instead of counting the missing columns once: 2
    // columns become 4, then 6, and it stops. Three columns were missing, yet only two characters
    // are added.
    EXPECT_EQ(s(PadRightChar(u("ab"), 5, QChar(0x4E00))), s(u("ab一一")));  // until at least 5 columns
    EXPECT_EQ(s(PadRightChar(u("abcdef"), 5, u'.')), "abcdef");
}

// RemoveLineBreaks drops CR and LF without putting a blank in their place, so the lines run
// together; RemoveCR leaves the LF and with it the line structure. CountSubstr goes on behind each
// hit, so hits do not overlap: "aaa" holds "aa" once, not twice. An empty part counts 0.
TEST_F(TextRoutines, LineBreaksAndCounting)
{
    EXPECT_EQ(s(RemoveLineBreaks(u("a\r\nb\nc\r"))), "abc");
    EXPECT_EQ(s(RemoveCR(u("a\r\nb\r"))), "a\nb");
    struct Case {
        const char* text;
        const char* part;
        int count;
    } cases[] = {
        {"aaaa", "aa", 2}, {"aaa", "aa", 1}, {"abcabc", "abc", 2}, {"abc", "", 0},
        {"", "a", 0},      {"内科内科科", "科", 3}, {"a,b,,c", ",", 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CountSubstr(u(c.text), u(c.part)), c.count) << c.text << " / " << c.part;
}

// The answers are queued before the calls and used up in order, so the first question gets Yes and
// the second No. The same wording is asked twice to show that only the answer decides the result.
TEST_F(TextRoutines, AskYesNoAnswersFromTheQuestion)
{
    boxes.answer(IMessageBoxes::Yes);
    boxes.answer(IMessageBoxes::No);
    EXPECT_TRUE(AskYesNo(u("继续吗？"), u("确认")));
    EXPECT_FALSE(AskYesNo(u("继续吗？"), u("确认")));
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].kind, int(IMessageBoxes::Question));
    EXPECT_EQ(s(shown[0].caption), "确认");
    // Enter must not say Yes for the doctor: No is the default button of both questions.
    EXPECT_EQ(shown[0].defaultAnswer, IMessageBoxes::No);
    EXPECT_EQ(shown[1].defaultAnswer, IMessageBoxes::No);
}

// ---- numbers ------------------------------------------------------------------------------

using NumberRoutines = TestEnvironment;

// The cases fix precedence, left-to-right order and signs: 8/2/2 is (8/2)/2 = 2 and not 8/(2/2) =
// 8, 10-2-3 is 5 and not 11, and a sign may follow an operator or another sign. Blanks around
// numbers and operators are allowed, and so is a number that starts or ends with its decimal
// point.
TEST_F(NumberRoutines, EvalSQLNumberWorksOutTypedArithmetic)
{
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"1+2*3", 7},         {"(1+2)*3", 9},        {"10/4", 2.5},       {"-3+5", 2},
        {"-(2+3)*2", -10},    {"2*-3", -6},          {" 1.5 * 2 ", 3},    {".5+.5", 1},
        {"8/2/2", 2},         {"10-2-3", 5},         {"--4", 4},          {"+7", 7},
        {"((((1))))", 1},     {"3.", 3},             {"0*-1", 0},
    };
    for (const auto& c : cases) {
        // None of the expected values is -99, so a call that returned true without writing its
        // result would be caught.
        double v = -99;
        EXPECT_TRUE(EvalNumberExpression(u(c.text), v)) << c.text;
        EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
}

// EvalSQLNumber answers 0 for input it cannot work out, the same number a valid expression may
// give, so the warning is what tells the two apart. Division by zero counts as bad input, also
// when the divisor only works out to zero as in 2/(1-1). Exponents, hexadecimal, full-width digits
// and a decimal comma are refused as well.
TEST_F(NumberRoutines, EvalSQLNumberRefusesJunkWithTheWarning)
{
    const char* junk[] = {
        "",       "1/0",         "2/(1-1)",   "1+",        "(1+2",     "1+2)",    "abc",
        "1 2",    "1,5",         "1;drop table x", "0x10",   "1e3",      "１+１",    "2**3",
        "select 1", "1/(0.0)",   ".",         "()",
    };
    for (const char* text : junk) {
        EXPECT_EQ(EvalSQLNumber(u(text)), 0.0) << text;
        boxes.expectOne(IMessageBoxes::Warning, u("输入的格式不正确！"));
    }
    // A valid expression must return its value without a box, so the warning is tied to refused
    // input and not to each call.
    EXPECT_EQ(EvalSQLNumber(u("6*7")), 42.0);
    EXPECT_EQ(boxes.pending(), 0u);
}

// The three routines answer different questions about the same text. StrToFloatDef0 gives 0 for
// whatever IsFloatStr refuses, so 0 alone does not prove a valid number. AtMost3Decimals is true
// for texts that are no number at all, such as "abc" or "1.2.3", and therefore cannot replace the
// check by IsFloatStr. Unlike the expression routine, these accept the exponent form: "1e2" is
// 100.
TEST_F(NumberRoutines, FloatTexts)
{
    struct Case {
        const char* text;
        bool isFloat;
        double value;
        bool atMost3;
    } cases[] = {
        {"12.5", true, 12.5, true},     {" -3 ", true, -3, true},     {"1e2", true, 100, true},
        {"", false, 0, true},           {"abc", false, 0, true},      {"1.2345", true, 1.2345, false},
        {"1.234", true, 1.234, true},   {"inf", false, 0, true},      {"nan", false, 0, true},
        {"1.2.3", false, 0, true},      {".5", true, 0.5, true},      {"5.", true, 5, true},
        {"0x1A", false, 0, true},       {"1,5", false, 0, true},      {"+.", false, 0, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsFloatStr(u(c.text)), c.isFloat) << c.text;
        EXPECT_DOUBLE_EQ(StrToFloatDef0(u(c.text)), c.value) << c.text;
        EXPECT_EQ(AtMost3Decimals(u(c.text)), c.atMost3) << c.text;
    }
}

// ---- dates --------------------------------------------------------------------------------

using DateTexts = TestEnvironment;

TEST_F(DateTexts, ChineseAndCompactDates)
{
    struct Case {
        QDate date;
        const char* ymd;
        const char* chinese;
    } cases[] = {
        {QDate(2024, 2, 29), "20240229", "2024年02月29日"},
        {QDate(2023, 12, 31), "20231231", "2023年12月31日"},
        {QDate(2000, 1, 1), "20000101", "2000年01月01日"},
        {QDate(2024, 3, 1), "20240301", "2024年03月01日"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(s(DateToYMD(c.date)), c.ymd);
        // The last second of the day must still give that day's date: the time part is dropped,
        // never rounded up.
        EXPECT_EQ(s(DateToYMD(QDateTime(c.date, QTime(23, 59, 59)))), c.ymd);
        EXPECT_EQ(s(DateToChinese(c.date)), c.chinese);
        EXPECT_EQ(s(YMDToChinese(u(c.ymd))), c.chinese);
    }
    // An empty or blank date does not give an empty text but the fixed date 2000-01-01, so a
    // caller that wants to show nothing has to test for blank itself.
    EXPECT_EQ(s(YMDToChinese(u("   "))), "2000年01月01日");
    EXPECT_EQ(s(YMDToChinese(u(""))), "2000年01月01日");
}

// The date must have exactly 8 characters, otherwise the whole result is empty, even with a good
// time. A time shorter than 4 characters is left out and the date stands alone. Characters 1-2 and
// 3-4 of the time go on either side of a colon: "08:30:00" gives "08" and ":3", hence the double
// colon.
TEST_F(DateTexts, FormatYMDHMUsesTheProgramsSeparators)
{
    struct Case {
        const char* ymd;
        const char* time;
        const char* expected;
    } cases[] = {
        {"20240229", "0830", "2024.02.29 08:30"},
        {"20240229", "08:30:00", "2024.02.29 08::3"},  // the time is taken by position, as it was
        {"20240229", "083", "2024.02.29"},
        {"20240229", "", "2024.02.29"},
        {"2024022", "0830", ""},
        {"202402290", "0830", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s(FormatYMDHM(u(c.ymd), u(c.time))), c.expected) << c.ymd << " / " << c.time;
}

// An empty time means midnight. An empty format still reads a dotted date, also with a one-digit
// month as in 2024.1.31.
TEST_F(DateTexts, OracleStrToDateReadsByFormat)
{
    struct Case {
        const char* date;
        const char* time;
        const char* format;
        QDateTime expected;
    } cases[] = {
        {"20240229", "", "YYYYMMDD", QDateTime(QDate(2024, 2, 29), QTime(0, 0))},
        {"2024.02.29", "", "YYYY.MM.DD", QDateTime(QDate(2024, 2, 29), QTime(0, 0))},
        {"2023.12.31", "23:59:59", "YYYY.MM.DD", QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59))},
        {"20000229", "00:00:01", "YYYYMMDD", QDateTime(QDate(2000, 2, 29), QTime(0, 0, 1))},
        {"2024.1.31", "", "", QDateTime(QDate(2024, 1, 31), QTime(0, 0))},
    };
    for (const auto& c : cases) {
        const QDateTime got = OracleStrToDateTime(u(c.date), u(c.time), u(c.format));
        EXPECT_EQ(got, c.expected) << c.date << " " << c.time;
    }
    EXPECT_EQ(OracleStrToDate(u("20240301"), u("YYYYMMDD")).date(), QDate(2024, 3, 1));
    // Month ends and leap years are the format's business, not a silent roll-over.
    for (const char* bad : {"2023.02.29", "2024.04.31", "1900.02.29", "2024.13.01", "x"})
        EXPECT_THROW(OracleStrToDate(u(bad)), DbError) << bad;
    // The time is checked like the date: hour 24 raises DbError instead of becoming midnight of
    // the next day.
    EXPECT_THROW(OracleStrToDateTime(u("2024.02.29"), u("24:00:00")), DbError);
}

// ---- statements ---------------------------------------------------------------------------

// The rows these tests write on the working connection are theirs: each test rolls them
// back itself at its end.
class SharedStatements : public DataModuleSuite {};

TEST_F(SharedStatements, ExecAndSelectOneValueBindTheirValues)
{
    // The text carries quotes, a statement end and a comment mark. Reading it back unchanged, and
    // finding its row by it, shows that values travel as parameters and never become part of the
    // statement.
    const QString sneaky = u("O'Brien'); DELETE FROM BM_BRXXB0; --");
    ExecSQLText(db, "INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00) VALUES (?, ?, ?)",
                {9001, u("B9001"), sneaky});
    ExecSQLText(db, "INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00) VALUES (?, ?, ?)", {9002, u("B9002"), u("张三")});
    EXPECT_EQ(s(SelectOneValue(db, "SELECT BRXM00 FROM BM_BRXXB0 WHERE BRID00=?", {9001})), s(sneaky));
    EXPECT_EQ(s(SelectOneValue(db, "SELECT BRXM00 FROM BM_BRXXB0 WHERE BRXM00=?", {sneaky})), s(sneaky));
    EXPECT_EQ(s(SelectOneValue(db, "SELECT count(*) FROM BM_BRXXB0 WHERE BRID00 IN (?, ?)", {9001, 9002})), "2");
    EXPECT_EQ(s(SelectOneValue(db, "SELECT BRXM00 FROM BM_BRXXB0 WHERE BRID00=?", {1})), "") << "no row: empty";
    // The two empty-handed outcomes differ: a query without a row gives an empty text, a statement
    // that fails gives the text "-1" and throws nothing. A caller that tests only for empty would
    // take the failure for a value.
    EXPECT_EQ(s(SelectOneValue(db, "SELECT nosuchcolumn FROM BM_BRXXB0")), "-1") << "a failing statement";
    // The failure undid only itself: the rows of the open unit of work are still there.
    EXPECT_EQ(s(SelectOneValue(db, "SELECT BRXM00 FROM BM_BRXXB0 WHERE BRID00=?", {9002})), "张三");
    db.rollback();
}

// Trailing blanks in the number searched for make no difference, but the number must match in
// full: MZ000 is a prefix of MZ0001 and finds nobody. Not found is reported by an id whose
// isNone() is true, not by an exception.
TEST_F(SharedStatements, PatientByRecordNumberIsPaddedTo30)
{
    ExecSQLText(db, "INSERT INTO BM_BRXXB0 (BRID00, BRBLH0) VALUES (?, ?)", {9101, u("MZ0001")});
    EXPECT_EQ(GetPatientIdByRecordNo(db, u("MZ0001")), DbId(9101));
    EXPECT_EQ(GetPatientIdByRecordNo(db, u("MZ0001   ")), DbId(9101));
    EXPECT_TRUE(GetPatientIdByRecordNo(db, u("MZ000")).isNone());
    EXPECT_TRUE(GetPatientIdByRecordNo(db, u("' OR '1'='1")).isNone());
    db.rollback();
}

TEST_F(SharedStatements, RequestItemIdsAreJoinedWithoutTrailingComma)
{
    ExecSQLText(db, "INSERT INTO YJ_YWMX00 (YJDJH0, ZLXMID) VALUES ('R1', 501), ('R1', 502), ('R2', 7)");
    const QString r1 = GetRequestItemIds(db, u("R1"));
    // Both orders are accepted, so the order of the ids is not part of what callers may count on;
    // only the comma between them and none at the end is.
    EXPECT_TRUE(r1 == u("501,502") || r1 == u("502,501")) << s(r1);
    EXPECT_EQ(s(GetRequestItemIds(db, u("R2"))), "7");
    EXPECT_EQ(s(GetRequestItemIds(db, u("R3"))), "") << "a request without items";
    db.rollback();
}

TEST_F(SharedStatements, NoRepeatIcdsBindTheListItems)
{
    // The fourth row has the code A01 too but stands under another ZDMC00, so its X9 must not turn
    // up in any result. The doubled quote in 'C''3' is SQL's way of writing the single one in C'3.
    ExecSQLText(db, "INSERT INTO BM_TYZD00 (ZDMC00, MC0000, BZ0000) VALUES (?, ' A01 ', 'X1'), (?, 'B02', 'X2'),"
                    " (?, 'C''3', 'X3'), ('其他', 'A01', 'X9')",
                {u("传染病登记不重复的ICD"), u("传染病登记不重复的ICD"), u("传染病登记不重复的ICD")});
    QStringList all = GetNoRepeatInfectiousICDs(db);
    all.sort();
    EXPECT_EQ(all, (QStringList{u("A01"), u("B02"), u("C'3")})) << "trimmed, a quote inside a code is part of it";
    // With a list given, only those of its codes that are on the stored list come back, so Z99
    // drops out. The stored code has blanks around it and still matches A01; two lines below, the
    // blanks are on the caller's side.
    EXPECT_EQ(GetNoRepeatInfectiousICDs(db, {u("A01"), u("Z99")}), QStringList{u("A01")});
    QStringList two = GetNoRepeatInfectiousICDs(db, {u("B02"), u(" A01 ")});
    two.sort();
    EXPECT_EQ(two, (QStringList{u("A01"), u("B02")}));
    EXPECT_EQ(GetNoRepeatInfectiousICDs(db, {u("C'3")}), QStringList{u("C'3")});
    EXPECT_EQ(GetNoRepeatInfectiousICDs(db, {u("x') OR 1=1 --"), u("A01\\"), u("\"A01")}), QStringList())
        << "the codes are data, never SQL";
    EXPECT_EQ(GetNoRepeatInfectiousICDs(db, {u("A01,B02")}), QStringList()) << "one code, not two";
    // The second routine does the same over the BZ0000 column: it takes and returns X codes.
    // Without a list it gives the three rows of the right ZDMC00 and leaves out the fourth.
    EXPECT_EQ(GetNoRepeatInfectiousICDs2(db, {u("X2")}), QStringList{u("X2")});
    EXPECT_EQ(GetNoRepeatInfectiousICDs2(db).size(), 3);
    db.rollback();
}

TEST_F(SharedStatements, SequencesAndSearchCodes)
{
    ExecSQLText(db, "CREATE SEQUENCE SQ_TEST_SHARED START WITH 41");
    EXPECT_EQ(s(NextSequenceValue(db, u("SQ_TEST_SHARED"))), "41");
    EXPECT_EQ(s(NextSequenceValue(db, u("SQ_TEST_SHARED"))), "42");
    // A name with more than a sequence name in it ends in an exception, not in a "-1" text as a
    // failing SelectOneValue does.
    EXPECT_THROW(NextSequenceValue(db, u("SQ_TEST_SHARED; DROP TABLE BM_BRXXB0")), std::exception);
    // The flag chooses between one code and both: false gives only the first letters of the pinyin
    // (nei ke, nk), true adds the second code behind "||".
    EXPECT_EQ(s(GetPinyinWubi(u("内科"), false)), "nk");
    EXPECT_EQ(s(GetPinyinWubi(u("内科"), true)), "nk||mt");
    db.rollback();
}

}  // namespace
