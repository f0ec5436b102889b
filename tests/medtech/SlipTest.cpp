// Execution slips: the paper Login.INI describes, the paging of a batch over the
// continuous form, and the lines built from executed requests of the test database.
#include "MedTechFixture.h"
#include "core/IniFile.h"
#include "login/LoginIni.h"
#include "medtech/ExecutionSlips.h"
#include "print/PageModel.h"
#include "support/TestText.h"
#include "widgets/RtfCodec.h"

#include <QTextDocument>

namespace {

// Follows a slip through its three steps, from the paper settings over the paging to the text
// lines. ReadSlipPaper turns the ini values into a SlipPaper. PageSlipLines lays coded lines on
// that paper and writes the new position back into it, so each check starts with a SlipPaper of
// its own. SlipBuilder makes the coded lines from rows and the database, and the codes are what
// the paging goes by. The first two steps run without a database, and the SlipLines tests use the
// fixture's.
TSlipLines slip(std::initializer_list<SlipLine> l)
{
    return TSlipLines(l);
}

// The printed lines in one text: blank lines as "_".
QString shown(const QStringList& out)
{
    // A visible mark for a blank line lets a test compare the exact number of lines fed.
    QStringList s;
    for (const QString& l : out)
        s << (l.isEmpty() ? QStringLiteral("_") : l);
    return s.join(QLatin1Char('|'));
}

// Matches what shown() gives for n blank lines: blanks(3) is "_|_|_". The callers add the
// separators to the text around it.
QString blanks(int n)
{
    QStringList s;
    for (int k = 0; k < n; ++k)
        s << QStringLiteral("_");
    return s.join(QLatin1Char('|'));
}

TEST(SlipPaper, OutOfRangeValuesFallBackAsPrintingReadsThem)
{
    // The limits are tried from both sides: lengths 5 and 101 become 66 while 40 stays, and a feed
    // of 22, just a third of 66, stays while 30 does not. The first case also shows that the feed
    // is measured against the corrected length, since 3 is more than a third of 5 and is still
    // kept.
    struct Case {
        const char *length, *feed, *position;
        int L, F, pos;
    } cases[] = {
        {"5", "3", "0", 66, 3, 0},     // a page length of 5 prints with 66
        {"66", "30", "4", 66, 12, 4},  // a feed above a third of the page is 12
        {"66", "0", "70", 66, 12, 0},  // a position beyond the page starts at 0
        {"40", "10", "39", 40, 10, 39}, {"101", "22", "65", 66, 22, 65},
    };
    for (const Case& c : cases) {
        IniFile ini;
        // The ini object is filled in memory and handed straight to ReadSlipPaper, so no file is
        // touched.
        ini.writeString(QStringLiteral("打印参数"), QStringLiteral("纸张长度"), QString::fromLatin1(c.length));
        ini.writeString(QStringLiteral("打印参数"), QStringLiteral("走纸行数"), QString::fromLatin1(c.feed));
        ini.writeString(QStringLiteral("打印参数"), QStringLiteral("打印位置"), QString::fromLatin1(c.position));
        const SlipPaper p = ReadSlipPaper(ini);
        EXPECT_EQ(p.Length, c.L) << c.length;
        EXPECT_EQ(p.Feed, c.F) << c.feed;
        EXPECT_EQ(p.Position, c.pos) << c.position;
        // The cases write no "是否换页" key, and without it paging is off.
        EXPECT_FALSE(p.Paging);
    }
}

TEST(SlipPaging, TwoPatientsAreSeparatedByAnEjectOfTheirMode)
{
    // Code 0 is a title line, 2 an item line, and 9 the break between two patients. The break
    // carries no text; what it feeds depends on the paper.
    const TSlipLines lines = slip({{0, "A"}, {2, "a1"}, {9, {}}, {0, "B"}, {2, "b1"}});
    SlipPaper gap{66, 12, false, 0};
    EXPECT_EQ(shown(PageSlipLines(lines, gap)), blanks(2) + "|A|a1|" + blanks(4) + "|B|b1|" + blanks(4));
    // The top margin of 2, two lines, a gap of 4, two lines and a gap of 4 again make 14.
    EXPECT_EQ(gap.Position, 14);

    SlipPaper paging{66, 12, true, 0};
    EXPECT_EQ(shown(PageSlipLines(lines, paging)), blanks(12) + "|A|a1|" + blanks(64) + "|B|b1|" + blanks(64));
    EXPECT_EQ(paging.Position, 12);

    // Six or fewer lines left: past the perforation to line 2 of the next page.
    SlipPaper nearEnd{66, 12, false, 60};
    EXPECT_EQ(shown(PageSlipLines(slip({{0, "A"}, {2, "a1"}}), nearEnd)), "A|a1|" + blanks(6));
    EXPECT_EQ(nearEnd.Position, 2);
}

TEST(SlipPaging, BlockThatDoesNotFitMovesOnlyWhenPastTheTop)
{
    const TSlipLines six = slip({{1, "1"}, {1, "2"}, {1, "3"}, {1, "4"}, {1, "5"}, {1, "6"}});
    SlipPaper low{66, 12, false, 60};
    EXPECT_EQ(shown(PageSlipLines(six, low)), blanks(8) + "|1|2|3|4|5|6|" + blanks(4));
    EXPECT_EQ(low.Position, 12);

    // At the top margin a long block stays and breaks over the perforation instead.
    TSlipLines nine;
    for (int k = 1; k <= 9; ++k)
        nine.push_back({2, QString::number(k)});
    SlipPaper top{10, 3, false, 2};
    EXPECT_EQ(shown(PageSlipLines(nine, top)), "1|2|3|4|5|6|" + blanks(4) + "|7|8|9|" + blanks(7));
    EXPECT_EQ(top.Position, 2);

    // A separator inside a slip: two blank lines.
    SlipPaper sep{66, 12, false, 10};
    // Code 8 becomes the two blanks: 10 + 4 lines + the gap of 4 is 18.
    EXPECT_EQ(shown(PageSlipLines(slip({{1, "x"}, {8, {}}, {1, "y"}}), sep)), "x|_|_|y|" + blanks(4));
    EXPECT_EQ(sep.Position, 18);
}

// Adds nothing to the database fixture; it gives these tests a suite name of their own.
class SlipLines : public MedTechDb {};

// Builds by hand the row that the work list would pass, in state "3" with quantity 2. The visit
// serves both as the shown number and as the key. A prescription number also sets DCBZ00 to "1". A
// test that needs database values for the slip seeds them separately.
SlipRow rowOf(const QString& no, qint64 patient, qint64 visit, const QString& name, const QString& item, double amount,
               const QString& rx = {})
{
    SlipRow r;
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
    // The box prints the registration date, which is expected to be today by the database clock
    // and not the fixed order date 20261214.
    const QString day = committed("SELECT to_char(localtimestamp, 'YYYYMMDD')");
    request("S000000001", 97001, "3", 2, 12.5);
    // Two execution records with the counts 1 and 7. The slip must show 7, which is neither the
    // number of records nor their sum.
    admin().exec("INSERT INTO YJ_YWZXJL (YJDJH0, ZXCS00, ZXSL00, ZXRQ00, ZXSJ00) VALUES "
                 "('S000000001', 1, 1, '20261213', '08:00:00'), ('S000000001', 7, 1, '20261214', '09:00:00')");
    request("S000000002", 97002, "3", 1, 8, medtest::OtherPatient, medtest::OtherVisit);

    // A fixed print time makes the "12.14 09:05" of the title comparable.
    SlipBuilder b(QStringLiteral("治疗室"), QStringLiteral("王护士"), QDateTime(QDate(2026, 12, 14), QTime(9, 5)));
    // true marks a reprint, which prints "补打" at the end of the item line. The count is passed as
    // 0, and the 7 on the line comes from the execution records.
    b.Add(his, rowOf("S000000001", medtest::Patient, medtest::Visit, "刘洋", "静脉注射", 12.5), true, 0);
    SlipRow second = rowOf("S000000002", medtest::OtherPatient, medtest::OtherVisit, "赵敏", "换药", 8);
    // State "4" prints "报告" even though this row is passed as a reprint too.
    second.XMZT00 = QStringLiteral("4");
    second.SL0000 = 1;
    b.Add(his, second, true, 0);

    QStringList texts;
    QList<int> codes;
    for (const SlipLine& l : b.Lines()) {
        texts << l.Text;
        codes << l.Code;
    }
    // A slip here is two title lines, three of the patient box, the item heading and the item. The
    // 9 at index 7 parts the two patients, so the item lines are at 6 and 14. The check is fatal
    // because the texts are read by index.
    ASSERT_EQ(codes, (QList<int>{0, 0, 1, 1, 1, 2, 2, 9, 0, 0, 1, 1, 1, 2, 2}));
    // 50 columns less the 16 of the title, halved: 17 blanks, and one more to an even width.
    EXPECT_EQ(texts[0], "\t " + QString(17, ' ') + "治疗室诊疗执行单 ");
    EXPECT_EQ(texts[1], "\t                        打印人:王护士12.14 09:05");
    EXPECT_EQ(texts[3], "   │姓名│刘洋    │性别│男│年龄│36岁  │门诊号│97200 │挂号日期│" + day + "│");
    // Amount 12.50, quantity 2, last execution count 7.
    EXPECT_EQ(texts[6].toStdString(),
              std::string("    静脉注射                   12.50    2    7  张医生    20261214 补打 无"));
    // This request has no execution record. The 2 after the quantity equals the ZXSL00 that rowOf
    // sets.
    EXPECT_EQ(texts[14].toStdString(),
              std::string("    换药                        8.00    1    2  张医生    20261214 报告 无"));
}

TEST_F(SlipLines, ItemsOfOnePrescriptionStandAboveItsLines)
{
    // The prescription row supplies the date and the state of the closing line; its state '2' is
    // printed as "已发药".
    admin().exec(
        "INSERT INTO YF_MZCF00 (CFLSH0, BRID00, CFZT00, SRRQ00) VALUES ('RX00000001', 97100, '2', '20261214')");
    request("S000000003", 97001, "3");
    request("S000000004", 97002, "3");
    SlipBuilder b(QStringLiteral("治疗室"), QStringLiteral("王护士"), QDateTime::currentDateTime());
    // Both rows name the same patient and prescription, so the second joins the first slip. It
    // gets no new title, and the prescription's lines wait until after both items.
    b.Add(his, rowOf("S000000003", medtest::Patient, medtest::Visit, "刘洋", "静脉注射", 1, "RX00000001"), false, 1);
    b.Add(his, rowOf("S000000004", medtest::Patient, medtest::Visit, "刘洋", "换药", 1, "RX00000001"), false, 1);
    const TSlipLines& l = b.Lines();
    // Seven lines for a slip with one item, one more item line and two prescription lines.
    ASSERT_EQ(l.size(), size_t(10));
    EXPECT_TRUE(l[6].Text.startsWith("    静脉注射")) << l[6].Text.toStdString();
    EXPECT_TRUE(l[7].Text.startsWith("    换药")) << l[7].Text.toStdString();
    EXPECT_TRUE(l[7].Text.endsWith("执行 RX00000001"));
    EXPECT_EQ(l[8].Code, 4);
    // The number is cut to its first 8 characters here, while the item line above carries the full
    // RX00000001.
    EXPECT_EQ(l[9].Text, "        处方号：RX000000发药人：          开单日期：20261214  处方状态：已发药");
    admin().exec("DELETE FROM YF_MZCF00 WHERE CFLSH0 = 'RX00000001'");
}

// A derived item's slip carries the drugs that derived it under its prescription; a
// detail execution its executed detail line; with "打印病情说明" the record's clinical part
// and the description follow the item.
TEST_F(SlipLines, DrugDetailAndConditionLinesFollowTheirItem)
{
    // Prescription RX00000002 ties the next inserts together: its drugs, their usage texts, and
    // the item derived from it.
    admin().exec(
        "INSERT INTO YF_MZCF00 (CFLSH0, BRID00, CFZT00, SRRQ00) VALUES ('RX00000002', 97100, '1', '20261214')");
    // The first two drugs have usage '301' and group 1; the third has usage '001' and group 2.
    admin().exec(
        "INSERT INTO YS_CFMX00 (CFID00, CFLSH0, YPMC00, YPGG00, YFID00, CSL000, JLDW00, YYSJ00, YYSJDW, ZB0000) "
        "VALUES (970201, 'RX00000002', '生理盐水', '250ml', '301', 250, 'ml', 3, '天', '1'), "
        "(970202, 'RX00000002', '头孢曲松', '1g', '301', 2, 'g', 3, '天', '1'), "
        "(970203, 'RX00000002', '维生素C片', '0.1g', '001', 1, '片', 3, '天', '2')");
    // Frequency and usage names are stored apart from the drugs and belong to them by the same
    // CFID00.
    admin().exec(
        "INSERT INTO YF_MZCFMX (CFID00, CFLSH0, PCMC00, YPYFMC) VALUES (970201, 'RX00000002', '每日一次', '静滴'), "
        "(970202, 'RX00000002', '每日一次', '静滴'), (970203, 'RX00000002', '每日三次', '口服')");
    // The rule derives item 97001 from usage '301'. It decides which drugs stand under the item,
    // so the tablet with '001' must stay out.
    admin().exec("INSERT INTO MZ_DCXMGZ (ID0000, CSLY00, LYXMID, XMLB00, DCXMID, CJFS00) VALUES "
                 "(97001, '0', '301', 1, 97001, '0')");
    request("S000000005", 97001, "3");
    request("S000000006", 97005, "3");
    // The line's ID0000, 970601, is what detailLineId refers to below.
    admin().exec(
        "INSERT INTO YJ_YWMX00 (ID0000, YJDJH0, ZLXMID, XMMC00, JGDW00, SL0000, CKZ000, ZXRXM0, ZXRQ00, ZXSJ00) "
        "VALUES (970601, 'S000000006', 97051, '白细胞计数', '10^9/L', 1, '4-10', '王护士', '20261214', "
        "'10:00:00')");
    // The record is stored as RTF, the builder has to turn it back into plain lines. It holds
    // parts to be printed and parts to be left out, so the cut is tested in both directions.
    QTextDocument record;
    record.setPlainText(
        QStringLiteral("门诊病历\n主诉：咳嗽三天\n现病史：发热\n辅助检查：无\n初步诊断：上感\n处理：对症"));
    admin().exec({"INSERT INTO YS_BRBL00 (GHID00, GHH000, BRID00, BLNR00) VALUES (97201, '97201', 97101, ?)",
                  {DocumentToRtf(record)}});

    SlipRow drug = rowOf("S000000005", medtest::Patient, medtest::Visit, "刘洋", "静脉注射", 5, "RX00000002");
    drug.ZLXMID = QStringLiteral("97001");
    // groupItems names the items whose derivation rules are looked up, and SlipPage::Drugs asks
    // for the drug lines.
    drug.groupItems = QStringList{QStringLiteral("97001")};
    drug.page = SlipPage::Drugs;
    SlipRow detail = rowOf("S000000006", medtest::Patient, medtest::Visit, "刘洋", "血常规", 11);
    // The detail line's id alone brings the extra line; page is left at its default.
    detail.detailLineId = QStringLiteral("970601");
    SlipRow condition = rowOf("S000000007", medtest::OtherPatient, medtest::OtherVisit, "赵敏", "换药", 8);
    condition.page = SlipPage::Condition;
    // A description of two lines: the first follows the "说明:" label, the second is indented below
    // it.
    condition.SM0000 = QStringLiteral("左前臂伤口\n每日换药");

    // The braces are the layout: not compact, with the condition printed. Without the second value
    // the record and description lines would not be asked for.
    SlipBuilder b(QStringLiteral("治疗室"), QStringLiteral("王护士"), QDateTime::currentDateTime(), {false, true});
    b.Add(his, drug, false, 1);
    b.Add(his, detail, false, 1);
    b.Add(his, condition, false, 1);
    // The code is put before the text, so one comparison checks both: 4 for prescription lines, 3
    // for detail and condition lines.
    QStringList texts;
    for (const SlipLine& l : b.Lines())
        texts << QString::number(l.Code) + QLatin1Char(':') + l.Text;
    const QString all = texts.join(u'\n');
    EXPECT_TRUE(texts.contains("4:        组别  药品                规格        次量    频次    持续    用法"))
        << s(all);
    EXPECT_TRUE(texts.contains("4:        1     生理盐水            250ml       250ml   每日一次3天     静滴"))
        << s(all);
    EXPECT_TRUE(texts.contains("4:        1     头孢曲松            1g          2g      每日一次3天     静滴"))
        << s(all);
    // Absence is checked in the joined text, so the name is not found in any line, whatever its
    // code.
    EXPECT_FALSE(all.contains("维生素C片")) << "a drug of another usage derived nothing here";
    EXPECT_TRUE(texts.contains("3:        白细胞计数              10^9/L  1   4-10    王护士    20261214  10:00:00"))
        << s(all);
    EXPECT_TRUE(texts.contains("3:        主诉：咳嗽三天")) << s(all);
    EXPECT_FALSE(all.contains("辅助检查")) << "the exams' stretch is left out";
    EXPECT_FALSE(all.contains("处理")) << "and what follows the handling";
    EXPECT_TRUE(texts.contains("3:        说明:左前臂伤口")) << s(all);
    EXPECT_TRUE(texts.contains("3:                每日换药")) << s(all);
    // The rows inserted through admin() are taken out again, so that slips of later tests for item
    // 97001 or visit 97201 are not built with them.
    admin().exec("DELETE FROM MZ_DCXMGZ WHERE ID0000 = 97001");
    admin().exec("DELETE FROM YF_MZCFMX WHERE CFLSH0 = 'RX00000002'");
    admin().exec("DELETE FROM YS_CFMX00 WHERE CFLSH0 = 'RX00000002'");
    admin().exec("DELETE FROM YF_MZCF00 WHERE CFLSH0 = 'RX00000002'");
    admin().exec("DELETE FROM YS_BRBL00 WHERE GHID00 = 97201");
}

// The compact slip of 38 columns for the installation that names it: title and printer
// centred, the patient on one line, the item with its amount and count, no condition.
TEST_F(SlipLines, TheCompactSlipHasThirtyEightColumns)
{
    // The layout is compact when the two names are equal. The third argument asks for the
    // condition, but the compact slip turns it off. An empty second name gives the standard slip.
    const SlipLayout compact = SlipLayoutOf(QStringLiteral("一院"), QStringLiteral("一院"), true);
    EXPECT_TRUE(compact.compact);
    EXPECT_FALSE(compact.printCondition) << "the compact slip carries no condition";
    EXPECT_FALSE(SlipLayoutOf(QStringLiteral("一院"), QString(), true).compact) << "standard unless named";
    request("S000000008", 97001, "3", 2, 12.5);
    SlipBuilder b(QStringLiteral("治疗室"), QStringLiteral("王护士"), QDateTime(QDate(2026, 12, 14), QTime(9, 5)),
                   compact);
    b.Add(his, rowOf("S000000008", medtest::Patient, medtest::Visit, "刘洋", "静脉注射", 12.5), true, 0);
    QStringList texts;
    QList<int> codes;
    for (const SlipLine& l : b.Lines()) {
        texts << l.Text;
        codes << l.Code;
    }
    // The patient takes two lines of code 1 here, the data and the rule below it, against three in
    // the standard slip.
    ASSERT_EQ(codes, (QList<int>{0, 0, 1, 1, 2, 2}));
    // 38 columns less the 16 of the title, halved.
    EXPECT_EQ(texts[0], QString(11, ' ') + "治疗室诊疗执行单");
    // The printer line starts at the same column 11 as the title, whatever its own width.
    EXPECT_EQ(texts[1], QString(11, ' ') + "打印人:王护士12.14 09:05");
    EXPECT_EQ(texts[2], "   姓名 刘洋     性别 男 门诊号 97200 ");
    EXPECT_EQ(texts[3], " _____________________________________");
    EXPECT_EQ(texts[4], " 项目名称                  金额(数量)");
    // The quantity stands in brackets after the amount, and a reprint is marked "补" in place of
    // "补打".
    EXPECT_EQ(s(texts[5]), s(" 静脉注射                  12.50(2) 补"));
}

}  // namespace
