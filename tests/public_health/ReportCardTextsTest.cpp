// The report card's rules without a database: padding, flags, identity numbers, ages,
// the duplicate rule's dates, the newer layout's choice texts and the captions.
#include "public_health/ReportCardTexts.h"
#include "support/TestEnvironment.h"
#include "support/TestText.h"

#include <gtest/gtest.h>

namespace {

// Plain rules, in the one environment all the same.
class ReportCardTexts : public TestEnvironment {};

// The width is a minimum: 123 at width 7 gains four zeros, while eight digits are kept uncut. Of a
// longer pad text only the first character is repeated, so 5 padded with xy to width 3 gives xx5.
TEST_F(ReportCardTexts, PadsCardNumbersAndNamesFlags)
{
    const struct {
        const char* text;
        const char* pad;
        int width;
        const char* out;
    } cases[] = {
        {"123", "0", 7, "0000123"},
        {"12345678", "0", 7, "12345678"},  // a value of 8 digits is written whole
        {"1234567", "0", 7, "1234567"},
        {"5", "0", 3, "005"},
        {"5", "", 3, "5"},                 // no pad character: unchanged
        {"5", "xy", 3, "xx5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s(StrLpad(u(c.text), u(c.pad), c.width)), c.out) << c.text << " " << c.width;
    // The box number is padded to three digits to give the column name, as in CRB004 for box 4.
    EXPECT_EQ(s(CardFlagName(1).text()), "CRB001");
    EXPECT_EQ(s(CardFlagName(83).text()), "CRB083");
    EXPECT_EQ(s(BoolToStr(true)), "-1");
    EXPECT_EQ(s(BoolToStr(false)), "0");
    // Reading accepts more than BoolToStr writes: besides "-1", also "1" and "Y", with blanks
    // around them ignored.
    for (const char* ticked : {"-1", "1", " Y "})
        EXPECT_TRUE(CardFlagTicked(u(ticked))) << ticked;
    // A text of blanks alone counts as empty and so as unticked.
    for (const char* unticked : {"", " ", "0", " 0 "})
        EXPECT_FALSE(CardFlagTicked(u(unticked))) << unticked;
}

TEST_F(ReportCardTexts, IdentityNumbersHaveNoneFifteenOrEighteenCharacters)
{
    // Blanks are trimmed before counting: the 18 digits with a blank on either side are 20
    // characters and still pass. An empty number passes because a card may go without one. Only
    // the length is judged, so a final X is as good as a digit.
    const struct {
        const char* text;
        bool ok;
    } cases[] = {
        {"", true},
        {"   ", true},
        {"350102800101001", true},
        {"350102198001010018", true},
        {" 350102198001010018 ", true},
        {"35010219800101001X", true},
        {"3501021980010100", false},  // 16
        {"35010219800101", false},
        {"3501021980010100181", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IdentityNumberLengthValid(u(c.text)), c.ok) << c.text;
}

TEST_F(ReportCardTexts, AgesCountWholeMonthsAndTypedAgesMoveTheBirthDate)
{
    EXPECT_EQ(CardAgeYears(QDate(1980, 6, 15), QDate(2024, 6, 15)), 44);
    // One day short of the birthday only 527 months are complete, and 527 / 12 gives 43; a day
    // later it is 528 and 44.
    EXPECT_EQ(CardAgeYears(QDate(1980, 6, 15), QDate(2024, 6, 14)), 43);
    EXPECT_EQ(CardAgeYears(QDate(2024, 1, 1), QDate(2024, 6, 15)), 0);
    EXPECT_EQ(CardAgeYears(QDate(2010, 3, 1), QDate(2024, 3, 20)), 14);
    // The day decides within the birth month too: the 25th has not come by the 20th, which leaves
    // 167 whole months, or 13 years.
    EXPECT_EQ(CardAgeYears(QDate(2010, 3, 25), QDate(2024, 3, 20)), 13);

    // Born 1 March, 30 typed on 15 June: 1 June, 30 years earlier.
    EXPECT_EQ(BirthDateOfTypedAge(QDate(1990, 3, 1), QDate(2024, 6, 15), 30), QDate(1994, 6, 1));
    // The day of the month counts in days: the 31st of a 30-day month runs into the next.
    EXPECT_EQ(BirthDateOfTypedAge(QDate(1990, 1, 31), QDate(2024, 6, 15), 10), QDate(2014, 7, 1));
    // A day the target month lacks falls to its last day.
    EXPECT_EQ(BirthDateOfTypedAge(QDate(1990, 1, 29), QDate(2024, 2, 10), 1), QDate(2023, 2, 28));
    // Age 0 keeps the year of the reference date. The month comes from that date as well, and only
    // the day 5 is taken from the old birth date.
    EXPECT_EQ(BirthDateOfTypedAge(QDate(1990, 5, 5), QDate(2024, 6, 15), 0), QDate(2024, 6, 5));
    EXPECT_EQ(s(CardDateChinese(u("20230102"))), "2023年01月02日");
}

TEST_F(ReportCardTexts, DuplicateRuleByWindow)
{
    // The window is counted back from this diagnosis date, not from today, so the cases hold on
    // any day they run. 29 February 2024 lies inside it, which is why 365 days before is 11 May
    // 2023 and not 10 May.
    const QDate diagnosed(2024, 5, 10);
    const struct {
        const char* earlier;
        bool once;
        bool window365;
        bool duplicate;
    } cases[] = {
        {"20231023", false, true, true},    // 200 days before
        {"20230406", false, true, false},   // 400 days before
        {"20230511", false, true, true},    // 365 days before: still in the window
        {"20230510", false, true, false},   // 366 days before
        {"20240102", false, false, true},   // calendar year: 2 January
        {"20231231", false, false, false},  // the year before
        {"20100101", true, true, true},     // once per patient: any age
        {"20100101", true, false, true},
    };
    // The once flag outranks the window: with it set, a card of 2010 is a duplicate under both
    // rules.
    for (const auto& c : cases)
        EXPECT_EQ(IsDuplicateCard(u(c.earlier), diagnosed, c.once, c.window365), c.duplicate)
            << c.earlier << " once " << c.once << " 365 " << c.window365;
    // The second argument alone chooses the ending, refusal or renewed registration; the text does
    // not work out the rule again from the date.
    EXPECT_EQ(s(DuplicateSaveText(u("20231023"), true)), "该病人已经于2023年10月23日登记了此传染病，重复报卡！");
    EXPECT_EQ(s(DuplicateSaveText(u("20230406"), false)),
              "该病人已经于2023年04月06日登记了此传染病，现在需要再次登记！");
    // The notice differs from the save text only in saying 传染病 where that says 此传染病, so the two
    // can't share one literal.
    EXPECT_EQ(s(DuplicateNoticeText(u("20231023"), true)), "该病人已经于2023年10月23日登记了传染病，重复报卡！");
    EXPECT_EQ(s(DuplicateNoticeText(u("20230406"), false)),
              "该病人已经于2023年04月06日登记了传染病，现在需要再次登记！");
}

TEST_F(ReportCardTexts, NewerLayoutTextsAndTheirBoxes)
{
    // The whole text has to match, and 0 means no box: 本省其它地市 is close to the text of box 88 but
    // finds none.
    const struct {
        const char* text;
        int box;
    } origins[] = {{"本县区", 86}, {"本市其它县区", 87}, {"本省其它城市", 88}, {"外省", 89}, {"港澳台", 90},
                   {"外籍", 91},   {"本省其它地市", 0},   {"", 0}};
    for (const auto& c : origins)
        EXPECT_EQ(OriginBoxOfText(u(c.text)), c.box) << c.text;

    // Here a word need only occur in the text, but its characters must agree: full-width brackets
    // match box 103 and plain ones do not. For box 107 the text between the brackets is handed
    // back, blanks included.
    const struct {
        const char* text;
        int box;
        const char* other;
    } occupations[] = {
        {"学生", 94, ""},
        {"保育及保姆", 96, ""},
        {"保育员及保姆", 0, ""},  // the older layout's word matches no box
        {"渔（船）民", 103, ""},
        {"渔(船)民", 0, ""},
        {"其他（木匠）", 107, "木匠"},
        {"其他（  ）", 107, "  "},
        {"不详", 108, ""},
        {"学生不详", 94, ""},     // the first occurring word decides
    };
    for (const auto& c : occupations) {
        // The prefilled text shows that the lookup clears the output when there is no bracketed
        // text, so a value from an earlier call can't linger.
        QString other = u("stale");
        EXPECT_EQ(OccupationBoxOfText(u(c.text), other), c.box) << c.text;
        EXPECT_EQ(s(other), c.other) << c.text;
    }

    // One element more than the last box lets box numbers serve directly as indexes; element 0
    // stays unused.
    std::vector<bool> ticked(kLastBox + 1, false);
    QString text = u("unchanged");
    // True means exactly one occupation is ticked. None and several both give false, but only none
    // leaves the text alone.
    EXPECT_FALSE(CheckOccupationBoxes(ticked, {}, text));
    EXPECT_EQ(s(text), "unchanged") << "nothing ticked leaves the text";
    ticked[98] = true;
    EXPECT_TRUE(CheckOccupationBoxes(ticked, {}, text));
    EXPECT_EQ(s(text), "商业服务");
    ticked[99] = true;
    // The text is overwritten although the result is false, so a caller has to go by the result
    // and not by whether the text changed.
    EXPECT_FALSE(CheckOccupationBoxes(ticked, {}, text)) << "商业服务 and 医务人员";
    EXPECT_EQ(s(text), "医务人员") << "the last ticked";
    // Both are cleared so that box 107 stands alone; one left ticked would make the result false
    // again.
    ticked[98] = ticked[99] = false;
    ticked[107] = true;
    // The typed occupation is trimmed before it goes between the brackets. A blank one gives two
    // blanks there, a form OccupationBoxOfText reads back as box 107.
    EXPECT_TRUE(CheckOccupationBoxes(ticked, u(" 木匠 "), text));
    EXPECT_EQ(s(text), "其他（木匠）");
    EXPECT_TRUE(CheckOccupationBoxes(ticked, u("  "), text));
    EXPECT_EQ(s(text), "其他（  ）");

    EXPECT_EQ(CaseClassBoxOfText(u("临床诊断病例")), 110);
    EXPECT_EQ(CaseClassBoxOfText(u("阳性检测")), 0);
    EXPECT_EQ(CaseCourseBoxOfText(u("急性")), 113);
    EXPECT_EQ(CaseCourseBoxOfText(u("慢性")), 114);
    EXPECT_EQ(CaseCourseBoxOfText(u("未分类")), 0);
    // This is the way back from box to text: 88, 94 and 114 give the words that the lookups above
    // turn into those same numbers.
    EXPECT_EQ(s(NewChoiceValue(84)), "初次报告");
    EXPECT_EQ(s(NewChoiceValue(88)), "本省其它城市");
    EXPECT_EQ(s(NewChoiceValue(94)), "学生");
    EXPECT_EQ(s(NewChoiceValue(114)), "慢性");
}

TEST_F(ReportCardTexts, BoxesGroupsAndCaptions)
{
    // The second argument changes the disease itself and not just its punctuation: box 61 is H7N9
    // in one case and H1N1 in the other. A box number therefore can't be read without it.
    EXPECT_EQ(s(CardBoxCaption(61, false)), "人感染H7N9禽流感、");
    EXPECT_EQ(s(CardBoxCaption(61, true)), "甲型H1H1流感、");
    EXPECT_EQ(s(CardBoxCaption(63, false)), "HIV");
    EXPECT_EQ(s(CardBoxCaption(63, true)), "HIV、");
    EXPECT_EQ(s(CardBoxCaption(75, false)), "天");
    EXPECT_EQ(s(CardBoxCaption(75, true)), "天)");
    EXPECT_EQ(s(CardBoxCaption(60, true)), "除霍乱、细菌性和阿米巴性痢疾、伤寒和副伤寒意外的感染性腹泻病、");
    EXPECT_EQ(s(CardBoxCaption(107, true)), "其他（           ）、");

    // Every flag box belongs to exactly one frame; the age units are no disease.
    int diseases = 0;
    for (int b = 1; b <= kLastFlagBox; ++b)
        diseases += IsDiseaseBox(b);
    // Of the 83 flag boxes three are age units, such as 天 in box 75, which leaves 80.
    EXPECT_EQ(diseases, 80);
    size_t all = 0;
    for (auto g : {CardBoxFrame::ClassA, CardBoxFrame::ClassB, CardBoxFrame::ClassC, CardBoxFrame::Further,
                   CardBoxFrame::AgeUnit})
        all += CardGroupBoxes(g).size();
    // A box left out of the frames, or entered in two of them, moves this sum off 83.
    EXPECT_EQ(all, 83u);
    // Frames do not follow the numbering: 64 is in ClassB although 62 is in ClassC.
    EXPECT_EQ(CardBoxGroup(64), CardBoxFrame::ClassB);
    EXPECT_EQ(CardBoxGroup(62), CardBoxFrame::ClassC);
    EXPECT_EQ(CardBoxGroup(76), CardBoxFrame::Further);

    // Gives the box a sub-type hangs under, or 0 if it has none. Box 40 moves from head 39 to head
    // 64 with the second argument, so both have to be passed together.
    EXPECT_EQ(SubTypeHead(7, false), 5);
    EXPECT_EQ(SubTypeHead(40, false), 39);
    EXPECT_EQ(SubTypeHead(40, true), 64);
    EXPECT_EQ(SubTypeHead(45, true), 0);
    // The opposite direction: from the head box to its sub-types in ascending order.
    EXPECT_EQ(SubTypesOfHead(25), (std::vector<int>{26, 27, 28, 29}));
    EXPECT_EQ(s(NoDiseaseChosenText()),
              "\"甲类传染病\"、\"乙类传染病\"、\"丙类传染病\"以及底下的\"其他法定管理以及重点监测传染病\" "
              "四项内容至少得填写一项才能保存！");
    // The parts are trimmed and joined without a separator, so the empty third part leaves no gap.
    EXPECT_EQ(s(CardFullAddress(u(" Tarnholm省 "), u("清河市"), u(""), u("城关镇"), u(" 3村"), u("5号 "))),
              "Tarnholm省清河市城关镇3村5号");
}

}  // namespace
