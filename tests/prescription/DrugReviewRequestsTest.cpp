// What the review services are told of a visit: the DT review request of switch "M" against
// its golden file (other prescriptions, allergies, diagnoses and states padded to four, the
// page's lines), PASS's line texts (numbering over drug lines, groups, frequencies, end
// dates), and the TYT answer's header value.
#include "PrescriptionFixture.h"
#include "common/PageTag.h"
#include "prescription/DrugReviewRequests.h"
#include "prescription/ReviewLights.h"
#include "support/BuildFolders.h"

#include <QFile>

namespace {

class DrugReviewRequestsTest : public PrescriptionFixture {
protected:
    // The golden file and the PASS texts below are built on these values, so a change here has to
    // be carried into both. The birth date is given as 19800101 and is expected in the PASS
    // patient texts as 1980-01-01.
    ReviewVisit visit() const
    {
        ReviewVisit v;
        v.GHID00 = DbId(880002);
        v.GHH000 = QStringLiteral("880002");
        v.BRID00 = DbId(400001);
        v.BRXM00 = QStringLiteral("王小明");
        v.BRXB00 = QStringLiteral("男");
        v.BRCSRQ = QStringLiteral("19800101");
        v.BRBLH0 = QStringLiteral("BL0001");
        v.BRTZ00 = QStringLiteral("65");
        v.empNo = QStringLiteral("1001");
        v.empName = QStringLiteral("张明");
        v.cardNo = QStringLiteral("K1001");
        v.deptNo = QStringLiteral("101");
        v.deptName = QStringLiteral("内科");
        v.windowDeptId = QStringLiteral("101");
        return v;
    }
    // Code, dose, frequency, days and group go through fromLatin1 and must stay plain ASCII,
    // whereas the unit is read as UTF-8 because callers pass Chinese units. The dose unit and the
    // usage are the same for each line built here.
    static TReviewLine drugLine(const char* code, const QString& name, const char* dose, const char* frequency,
                                const char* days, const char* unit, const char* group)
    {
        return {{QStringLiteral("YPNM00"), QString::fromLatin1(code)}, {QStringLiteral("YPMC00"), name},
                {QStringLiteral("CSL000"), QString::fromLatin1(dose)}, {QStringLiteral("JLDW00"), QStringLiteral("g")},
                {QStringLiteral("PCID00"), QString::fromLatin1(frequency)},
                {QStringLiteral("YYSJ00"), QString::fromLatin1(days)}, {QStringLiteral("LCDW"), QString::fromUtf8(unit)},
                {QStringLiteral("YFID00"), QStringLiteral("1")}, {QStringLiteral("YFMC"), QStringLiteral("口服")},
                {QStringLiteral("ZB0000"), QString::fromLatin1(group)}};
    }
    // A golden file holds one element a line; the request itself has no line breaks.
    static QString golden(const char* name)
    {
        QFile f(SourceFolder() + QStringLiteral("/tests/prescription/fixtures/") + QLatin1String(name));
        // ASSERT_TRUE cannot be used in a function that returns a value. When the file does not
        // open, the failure is recorded and an empty text goes back, so the caller's comparison
        // fails too.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        // Only the line feed is removed. A golden file saved with carriage returns would keep them
        // and no longer match.
        return QString::fromUtf8(f.readAll()).remove(u'\n');
    }
};

TEST_F(DrugReviewRequestsTest, DtRequestOfSwitchMEqualsItsGoldenFile)
{
    db.exec("insert into BM_PC0000 (PCID00, PCMC00, ZQCS00, YXBZ00) values ('TID', '每日三次', 3, 'Y'), "
            "('QD', '每日一次', 1, 'Y')");
    // Another prescription of the visit, with a cancelled line that is not told.
    header(QStringLiteral("0000000000880101"), QStringLiteral("880002"), QStringLiteral("400001"), QStringLiteral("1"));
    line(5001, QStringLiteral("0000000000880101"), 7001, QStringLiteral("2"), QStringLiteral("10"),
         QStringLiteral("3"));
    line(5002, QStringLiteral("0000000000880101"), 7001, QStringLiteral("1"), QStringLiteral("10"),
         QStringLiteral("4"));
    // Three days here and five on the page's own line keep the two durations apart, which the
    // narcotic comparison at the end of this test relies on.
    db.exec("update YS_CFMX00 set PCID00='QD', YYSJ00=3, YFID00='2' where CFID00=5001");
    db.exec("update YS_CFMX00 set CXBZ00='+' where CFID00=5002");
    // Allergies (a drug's code gets "Y"), a state, and rows that do not count.
    db.exec("insert into BM_BRGMXX (ID0000, BRID00, GHID00, MZBZ00, JLFL00, DM0000, MC0000, SFYX00) values "
            "(9101, 400001, 880002, '0', '1', 'QMS', '青霉素类', 'Y'), "
            "(9102, 400001, 880002, '0', '3', '7001', '阿莫西林胶囊', 'Y'), "
            "(9103, 400001, 880002, '0', '2', 'HF', '花粉', 'N'), "
            "(9104, 400001, 880002, '1', '2', 'XX', '住院的', 'Y'), "
            "(9105, 400001, 880002, '0', '4', 'RS', '妊娠期', 'Y')");
    // Three diagnoses: three elements and one empty.
    db.exec("insert into YS_BRZDXX (ZDXXID, GHID00, GHH000, ZDMC00, SFXYZD) values "
            "(9201, 880002, '880002', '急性上呼吸道感染', 'Y'), (9202, 880002, '880002', '支气管炎', 'Y'), "
            "(9203, 880002, '880002', '风寒感冒', 'N')");

    // The page: a drug, a row without one, and a drug whose name must be escaped.
    const std::vector<TReviewLine> lines{
        drugLine("7001", QStringLiteral("阿莫西林胶囊"), "0.5", "TID", "5", "天", "2"),
        TReviewLine{{QStringLiteral("YPNM00"), QString()}},
        drugLine("7002", QStringLiteral("当归<片>&\"饮\""), "10", "", "", "", ""),
    };
    // The time is fixed because the request is compared as a whole with a stored text; the current
    // time would make it differ on each run.
    const QDateTime now(QDate(2024, 3, 1), QTime(9, 30, 5));
    // The page's own prescription is passed as ...0102 while the stored one is ...0101, so the
    // stored one counts as another prescription of the same visit.
    const QString xml =
        BuildDtReviewXml(db, YesNoM::M, visit(), PageTag::Western, lines, QStringLiteral("0000000000880102"), now);
    EXPECT_EQ(s(xml), s(golden("dt_review_m.xml")));

    // The narcotic and herbal pages tell no duration of their own lines.
    const QString narcotic =
        BuildDtReviewXml(db, YesNoM::M, visit(), PageTag::Narcotic, lines, QStringLiteral("0000000000880102"), now);
    // The expected text is derived from the Western request by emptying the duration of 5, which
    // belongs to the page's line. The stored prescription's 3 days do not match the replaced text,
    // so its duration must still be told on a narcotic page.
    EXPECT_EQ(s(narcotic), s(QString(xml).replace(QStringLiteral("<days>5</days>"), QStringLiteral("<days></days>"))));
    // Switch "N" tells nothing.
    EXPECT_TRUE(BuildDtReviewXml(db, YesNoM::No, visit(), PageTag::Western, lines, QString(), now).isEmpty());
}

TEST_F(DrugReviewRequestsTest, DtRequestOfSwitchYNumbersUngroupedLines)
{
    // Both lines have an empty group, so each must get a number of its own, counted from 1. The
    // golden-file test covers a line that brings its group, "2".
    const std::vector<TReviewLine> lines{drugLine("7001", QStringLiteral("阿莫西林胶囊"), "0.5", "", "5", "天", ""),
                                         drugLine("7002", QStringLiteral("当归"), "10", "", "", "", "")};
    const QString y = BuildDtReviewXml(db, YesNoM::Yes, visit(), PageTag::Western, lines, QStringLiteral("0000000000880102"),
                                       QDateTime(QDate(2024, 3, 1), QTime(9, 30)));
    // This switch gives the date without the time, although the moment passed in has 9:30.
    EXPECT_TRUE(y.startsWith(QStringLiteral("<safe><doctor_information job_number='1001' date='2024-03-01' />")));
    EXPECT_TRUE(y.contains(QStringLiteral("<group_number>1</group_number><general_name>阿莫西林胶囊")));
    EXPECT_TRUE(y.contains(QStringLiteral("<group_number>2</group_number><general_name>当归")));
    // This test inserts no allergies, and the element is still expected to hold one empty case
    // instead of being left out.
    EXPECT_TRUE(y.contains(QStringLiteral("<allergic_history><case></case></allergic_history>")));
    EXPECT_TRUE(y.endsWith(QStringLiteral("</medicine></prescription></prescriptions></safe>")));
    // No drug line: the prescriptions element is empty.
    const QString none = BuildDtReviewXml(db, YesNoM::Yes, visit(), PageTag::Western, {}, QString(), QDateTime::currentDateTime());
    // The current time does no harm here, because only the end of the text is compared and the
    // date stands at its start.
    EXPECT_TRUE(none.endsWith(QStringLiteral("<prescriptions></prescriptions></safe>")));
}

TEST_F(DrugReviewRequestsTest, PassLineTextsCountDrugLinesAndTellGroupsFrequenciesAndEndDates)
{
    // Each frequency is a number of times per cycle, with the cycle given as length and unit: TID
    // is 3 times in 1 day, QW once in 1 week, Q8H once in 8 hours. The code NONE used below is not
    // inserted, to show what an unknown frequency gives.
    db.exec("insert into BM_PC0000 (PCID00, PCMC00, ZQCS00, ZQCD00, ZQDW00) values ('TID', '每日三次', 3, 1, '天'), "
            "('QW', '每周一次', 1, 1, '周'), ('Q8H', '每8小时', 1, 8, '小时')");
    // The second row's code is only spaces and must count as a row without a drug, like the empty
    // code in the golden-file test.
    const std::vector<TReviewLine> lines{
        drugLine("7001", QStringLiteral("阿莫西林胶囊"), "0.5", "TID", "36", "小时", ""),
        TReviewLine{{QStringLiteral("YPNM00"), QStringLiteral("  ")}},
        drugLine("7002", QStringLiteral("当归"), "10", "QW", "2", "周", "3"),
        drugLine("7003", QStringLiteral("布洛芬"), "0.3", "Q8H", "", "", ""),
        drugLine("7004", QStringLiteral("氨溴索"), "10", "NONE", "3", "天", ""),
    };
    const QDate today(2024, 3, 1);
    std::vector<int> rows;
    const auto texts = PassRecipeTexts(db, visit(), PageTag::Western, lines, today, rows);
    // The rows come back as indexes into the page's lines, so a caller can match each text to its
    // row. The blank row 1 is skipped here, while the numbers inside the texts run on from 1 to 4
    // without a gap.
    EXPECT_EQ(rows, (std::vector<int>{0, 2, 3, 4}));
    ASSERT_EQ(texts.size(), 4u);
    QStringList joined;
    for (const QStringList& t : texts)
        joined << t.join(u'|');
    // The frequency is the times multiplied by 24 over the cycle in hours: TID gives 72/24, QW
    // 24/168, Q8H 24/8, and an unknown code gives 1. The end date adds the duration in whole days,
    // rounded up: 36 hours are 1.5 days, so 2, ending on 3 March; 2 weeks end on 15 March; no
    // duration ends today. Group "3" becomes ZB3, and an ungrouped line uses its own number.
    EXPECT_EQ(s(joined.join(u'\n')),
              "1|7001|阿莫西林胶囊|0.5|g|72/24|2024-03-01|2024-03-03|口服|1|0|1001/张明\n"
              "2|7002|当归|10|g|24/168|2024-03-01|2024-03-15|口服|ZB3|0|1001/张明\n"
              "3|7003|布洛芬|0.3|g|24/8|2024-03-01|2024-03-01|口服|3|0|1001/张明\n"
              "4|7004|氨溴索|10|g|1|2024-03-01|2024-03-04|口服|4|0|1001/张明");
    // The herbal page: no frequency, today as the end, the line number as the group.
    const auto herbal = PassRecipeTexts(db, visit(), PageTag::Herbal, {lines[2]}, today, rows);
    // This has to be an ASSERT, since the next line reads element 0 and must not run on an empty
    // result.
    ASSERT_EQ(herbal.size(), 1u);
    // The slice takes fields 5 to 9, from the frequency to the group. The line has QW, 2 weeks and
    // group "3", and none of them may appear: the usage is empty as well, and the group is the
    // line's number, 1.
    EXPECT_EQ(s(herbal[0].mid(5, 5).join(u'|')), "|2024-03-01|2024-03-01||1");
    // A duration that is no number ends the review.
    EXPECT_THROW(PassRecipeTexts(db, visit(), PageTag::Western,
                                 {drugLine("7001", QStringLiteral("x"), "1", "", "五", "天", "")}, today, rows),
                 std::invalid_argument);
    // Fields without a value keep their place between the bars, because the texts are told apart
    // by position. The visit's weight of 65 and its card number do not appear among them.
    EXPECT_EQ(s(PassPatientTexts(visit()).join(u'|')), "|880002|王小明|男|1980-01-01|||101/内科|1001/张明|");
}

TEST_F(DrugReviewRequestsTest, TheTytHeaderValueAndTheAnswersLights)
{
    // A "1" wins even when a "2" stands before it. Without a "1" the first light counts, so "3"
    // before "2" gives "3". No lights at all and nothing but "-1" both give "-1".
    const struct {
        QStringList lights;
        const char* header;
    } cases[] = {
        {{QStringLiteral("3"), QStringLiteral("2")}, "3"},  // the first above "1", not the lowest
        {{QStringLiteral("2"), QStringLiteral("1")}, "1"},
        {{QStringLiteral("-1"), QStringLiteral("-1")}, "-1"},
        {{}, "-1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s(TytPageHeaderValue(c.lights)), c.header) << s(c.lights.join(u','));

    const auto rows = ParseTytAnswer(QStringLiteral(
        "<r><Table1><recMainNo>A</recMainNo><recSubNo>5001</recSubNo><check_alertLevel>2</check_alertLevel>"
        "<strChecksum>x</strChecksum></Table1><Table1><recMainNo>B</recMainNo><recSubNo>10</recSubNo>"
        "<check_alertLevel>1</check_alertLevel><strChecksum>y</strChecksum></Table1></r>"));
    ASSERT_EQ(rows.size(), 2u);
    // The light is found by recSubNo, here the line's number 5001, and not by recMainNo.
    EXPECT_EQ(s(LookupTytLight(rows, QStringLiteral("5001"))), "2");
    EXPECT_EQ(s(LookupTytLight(rows, QStringLiteral("10"))), "1");
    // A number missing from the answer gives "-1", the same value the header has when there is no
    // light.
    EXPECT_EQ(s(LookupTytLight(rows, QStringLiteral("11"))), "-1");
    // The colours of the scales.
    EXPECT_EQ(ReviewLightColour(LightScale::Tyt, 1, true), QColor(Qt::red));
    EXPECT_EQ(ReviewLightColour(LightScale::Pass, 4, true), QColor(Qt::black));
    // For value 5 on the PASS scale the last argument alone decides between the two colours, as
    // the next line shows.
    EXPECT_EQ(ReviewLightColour(LightScale::Pass, 5, true), QColor(243, 215, 12));
    EXPECT_EQ(ReviewLightColour(LightScale::Pass, 5, false), QColor(128, 64, 0));
    // An invalid colour is the result both for no scale, whatever the value, and for a null value
    // on a real scale.
    EXPECT_FALSE(ReviewLightColour(LightScale::None, 4, true).isValid());
    EXPECT_FALSE(ReviewLightColour(LightScale::Pass, QVariant(), true).isValid());
}

}  // namespace
