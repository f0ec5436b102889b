// Execution slips: the paper Login.INI describes, the paging of a batch over the
// continuous form, and the lines built from executed requests of the test database.
#include "MedTechFixture.h"
#include "core/IniFile.h"
#include "core/LoginIni.h"
#include "medtech/ExecutionSlips.h"
#include "print/PageModel.h"

namespace {

TSlipLines slip(std::initializer_list<TSlipLine> l)
{
    return TSlipLines(l);
}

// The printed lines in one text: blank lines as "_".
QString shown(const QStringList& out)
{
    QStringList s;
    for (const QString& l : out)
        s << (l.isEmpty() ? QStringLiteral("_") : l);
    return s.join(QLatin1Char('|'));
}

QString blanks(int n)
{
    QStringList s;
    for (int k = 0; k < n; ++k)
        s << QStringLiteral("_");
    return s.join(QLatin1Char('|'));
}

TEST(SlipPaper, OutOfRangeValuesFallBackAsPrintingReadsThem)
{
    struct Case {
        const char *length, *feed, *position;
        int L, F, pos;
    } cases[] = {
        {"5", "3", "0", 66, 3, 0},     // a page length of 5 prints with 66
        {"66", "30", "4", 66, 12, 4},  // a feed above a third of the page is 12
        {"66", "0", "70", 66, 12, 0},  // a position beyond the page starts at 0
        {"40", "10", "39", 40, 10, 39},
        {"101", "22", "65", 66, 22, 65},
    };
    for (const Case& c : cases) {
        IniFile ini;
        ini.writeString(QStringLiteral("打印参数"), QStringLiteral("纸张长度"), QString::fromLatin1(c.length));
        ini.writeString(QStringLiteral("打印参数"), QStringLiteral("走纸行数"), QString::fromLatin1(c.feed));
        ini.writeString(QStringLiteral("打印参数"), QStringLiteral("打印位置"), QString::fromLatin1(c.position));
        const TSlipPaper p = ReadSlipPaper(ini);
        EXPECT_EQ(p.Length, c.L) << c.length;
        EXPECT_EQ(p.Feed, c.F) << c.feed;
        EXPECT_EQ(p.Position, c.pos) << c.position;
        EXPECT_FALSE(p.Paging);
    }
}

TEST(SlipPaging, TwoPatientsAreSeparatedByAnEjectOfTheirMode)
{
    const TSlipLines lines = slip({{0, "A"}, {2, "a1"}, {9, {}}, {0, "B"}, {2, "b1"}});
    TSlipPaper gap{66, 12, false, 0};
    EXPECT_EQ(shown(PageSlipLines(lines, gap)),
              blanks(2) + "|A|a1|" + blanks(4) + "|B|b1|" + blanks(4));
    EXPECT_EQ(gap.Position, 14);

    TSlipPaper paging{66, 12, true, 0};
    EXPECT_EQ(shown(PageSlipLines(lines, paging)),
              blanks(12) + "|A|a1|" + blanks(64) + "|B|b1|" + blanks(64));
    EXPECT_EQ(paging.Position, 12);

    // Six or fewer lines left: past the perforation to line 2 of the next page.
    TSlipPaper nearEnd{66, 12, false, 60};
    EXPECT_EQ(shown(PageSlipLines(slip({{0, "A"}, {2, "a1"}}), nearEnd)), "A|a1|" + blanks(6));
    EXPECT_EQ(nearEnd.Position, 2);
}

TEST(SlipPaging, BlockThatDoesNotFitMovesOnlyWhenPastTheTop)
{
    const TSlipLines six = slip({{1, "1"}, {1, "2"}, {1, "3"}, {1, "4"}, {1, "5"}, {1, "6"}});
    TSlipPaper low{66, 12, false, 60};
    EXPECT_EQ(shown(PageSlipLines(six, low)), blanks(8) + "|1|2|3|4|5|6|" + blanks(4));
    EXPECT_EQ(low.Position, 12);

    // At the top margin a long block stays and breaks over the perforation instead.
    TSlipLines nine;
    for (int k = 1; k <= 9; ++k)
        nine.push_back({2, QString::number(k)});
    TSlipPaper top{10, 3, false, 2};
    EXPECT_EQ(shown(PageSlipLines(nine, top)), "1|2|3|4|5|6|" + blanks(4) + "|7|8|9|" + blanks(7));
    EXPECT_EQ(top.Position, 2);

    // A separator inside a slip: two blank lines.
    TSlipPaper sep{66, 12, false, 10};
    EXPECT_EQ(shown(PageSlipLines(slip({{1, "x"}, {8, {}}, {1, "y"}}), sep)), "x|_|_|y|" + blanks(4));
    EXPECT_EQ(sep.Position, 18);
}

class SlipLines : public MedTechDb {};

TSlipRow rowOf(const QString& no, qint64 patient, qint64 visit, const QString& name, const QString& item, double amount,
               const QString& rx = {})
{
    TSlipRow r;
    r.YJDJH0 = no;
    r.XMZT00 = QStringLiteral("3");
    r.MZZYBZ = QStringLiteral("0");
    r.YZCFID = rx;
    r.DCBZ00 = rx.isEmpty() ? QStringLiteral("0") : QStringLiteral("1");
    r.ZLXMJC = item;
    r.BRXM00 = name;
    r.XB0000 = QStringLiteral("男");
    r.BRNL00 = QStringLiteral("36岁");
    r.ZYHGHH = QString::number(visit);
    r.KDYSXM = QStringLiteral("张医生");
    r.KDRQ00 = QStringLiteral("20261214");
    r.BRID00 = patient;
    r.ZYGHID = visit;
    r.ZJE000 = amount;
    r.SL0000 = 2;
    r.ZXSL00 = 2;
    return r;
}

TEST_F(SlipLines, ReprintCarriesTitlePatientBoxAndTheLastExecutionCount)
{
    const QString day = committed("SELECT to_char(localtimestamp, 'YYYYMMDD')");
    request("S000000001", 97001, "3", 2, 12.5);
    admin().exec("INSERT INTO YJ_YWZXJL (YJDJH0, ZXCS00, ZXSL00, ZXRQ00, ZXSJ00) VALUES "
                 "('S000000001', 1, 1, '20261213', '08:00:00'), ('S000000001', 7, 1, '20261214', '09:00:00')");
    request("S000000002", 97002, "3", 1, 8, medtest::OtherPatient, medtest::OtherVisit);

    TSlipBuilder b(QStringLiteral("治疗室"), QStringLiteral("王护士"), QDateTime(QDate(2026, 12, 14), QTime(9, 5)));
    b.Add(his, rowOf("S000000001", medtest::Patient, medtest::Visit, "刘洋", "静脉注射", 12.5), true, 0);
    TSlipRow second = rowOf("S000000002", medtest::OtherPatient, medtest::OtherVisit, "赵敏", "换药", 8);
    second.XMZT00 = QStringLiteral("4");
    second.SL0000 = 1;
    b.Add(his, second, true, 0);

    QStringList texts;
    QList<int> codes;
    for (const TSlipLine& l : b.Lines()) {
        texts << l.Text;
        codes << l.Code;
    }
    ASSERT_EQ(codes, (QList<int>{0, 0, 1, 1, 1, 2, 2, 9, 0, 0, 1, 1, 1, 2, 2}));
    // 50 columns less the 16 of the title, halved: 17 blanks, and one more to an even width.
    EXPECT_EQ(texts[0], "\t " + QString(17, ' ') + "治疗室诊疗执行单 ");
    EXPECT_EQ(texts[1], "\t                        打印人:王护士12.14 09:05");
    EXPECT_EQ(texts[3], "   │姓名│刘洋    │性别│男│年龄│36岁  │门诊号│97200 │挂号日期│" + day + "│");
    EXPECT_EQ(texts[6].toStdString(), std::string("    静脉注射                   12.50    2    7  张医生    20261214 补打 无"));
    EXPECT_EQ(texts[14].toStdString(), std::string("    换药                        8.00    1    2  张医生    20261214 报告 无"));
}

TEST_F(SlipLines, ItemsOfOnePrescriptionStandAboveItsLines)
{
    admin().exec("INSERT INTO YF_MZCF00 (CFLSH0, BRID00, CFZT00, SRRQ00) VALUES ('RX00000001', 97100, '2', '20261214')");
    request("S000000003", 97001, "3");
    request("S000000004", 97002, "3");
    TSlipBuilder b(QStringLiteral("治疗室"), QStringLiteral("王护士"), QDateTime::currentDateTime());
    b.Add(his, rowOf("S000000003", medtest::Patient, medtest::Visit, "刘洋", "静脉注射", 1, "RX00000001"), false, 1);
    b.Add(his, rowOf("S000000004", medtest::Patient, medtest::Visit, "刘洋", "换药", 1, "RX00000001"), false, 1);
    const TSlipLines& l = b.Lines();
    ASSERT_EQ(l.size(), size_t(10));
    EXPECT_TRUE(l[6].Text.startsWith("    静脉注射")) << l[6].Text.toStdString();
    EXPECT_TRUE(l[7].Text.startsWith("    换药")) << l[7].Text.toStdString();
    EXPECT_TRUE(l[7].Text.endsWith("执行 RX00000001"));
    EXPECT_EQ(l[8].Code, 4);
    EXPECT_EQ(l[9].Text, "        处方号：RX000000发药人：          开单日期：20261214  处方状态：已发药");
    admin().exec("DELETE FROM YF_MZCF00 WHERE CFLSH0 = 'RX00000001'");
}

}  // namespace
