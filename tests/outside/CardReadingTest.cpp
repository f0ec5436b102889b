// Card reading, the insurance card exchange and magnetic cards
//, against the fake reader library (scripted through MZYS_FAKE_ICK), the
// rows of this executable's database and, for the exchange, a bash script started as the
// insurance interface program.
#include "support/FakeLibraryFolder.h"
#include "login/ProgramSettings.h"
#include "outside/CardReading.h"
#include "outside/InsuranceCardExchange.h"
#include "outside/MagneticCard.h"
#include "outside/OutsideLibrary.h"
#include "widgets/CardInputControls.h"
#include "db/DataModule.h"
#include "login/LoginIni.h"
#include "db/Parameter.h"
#include "core/ProgramFolder.h"
#include "login/Session.h"
#include "core/SmallRoutines.h"
#include "support/TestDatabase.h"
#include "support/TestText.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <sys/stat.h>

namespace {

// What a chip-card read gave; empty texts when it gave nothing.
QString numberOf(const std::optional<ChipCardRead>& read) { return read ? read->number : QString(); }
QString innerOf(const std::optional<ChipCardRead>& read) { return read ? read->innerNumber : QString(); }
QString typeOf(const std::optional<ChipCardRead>& read) { return read ? read->type : QString(); }

const QString kZeros140(140, u'0');

// ---- the fixture: fake reader library, card rows, settings ---------------------------------------------

class CardTest : public FakeLibraryFolder {
protected:
    // One rows session per test suite: connecting is the slow part.
    static void SetUpTestSuite() { s_db = new TestSession(QStringLiteral("cards_db")); }
    static void TearDownTestSuite()
    {
        delete s_db;
        s_db = nullptr;
    }

    void SetUp() override
    {
        FakeLibraryFolder::SetUp();
        scriptFile = dir.filePath(QStringLiteral("ick.txt"));
        qputenv("MZYS_FAKE_ICK", QFile::encodeName(scriptFile));
        install("ICK_DLL", QStringLiteral("ICK_DLL.dll"));

        clearRows();
        addRows();

        Login().HospitalID = QStringLiteral("100001");
        Program().IckSettings = {};
        Program().IckSettings.COM = QStringLiteral("1;");
        Program().IckSettings.ICKJ = QStringLiteral("MW-RD-QV;");
        Program().IckSettings.BRKL = QStringLiteral("SLE4442;");
        Program().IckSettings.YGKL = QStringLiteral("SLE4442");
        Program().IckSettings.YBKL = QStringLiteral("SLE4442");
        Program().IckSettings.COMIN = Program().IckSettings.AUTOC = Program().IckSettings.AUTOO = Program().IckSettings.CWXSFS = QStringLiteral("0");
        Program().IckSettings.CWXSSJ = QStringLiteral("2");
        // Program names of this process only: a test elsewhere on the machine that runs
        // its own interface program never counts here.
        const QString pid = QString::number(QCoreApplication::applicationPid());
        Program().YbjkSettings = {QString(), QStringLiteral("YB%1.EXE").arg(pid), QStringLiteral("0")};
        Program().TljkSettings = {QString(), QStringLiteral("TL%1.EXE").arg(pid), QStringLiteral("0")};
    }
    void TearDown() override
    {
        FakeLibraryFolder::TearDown();
        clearRows();
        qunsetenv("MZYS_FAKE_ICK");
    }

    void sql(const QString& statement, const QVariantList& values = {})
    {
        db.exec({statement, values});
        db.commit();
    }

    void clearRows()
    {
        db.exec("delete from IC_KLDM00");
        db.exec("delete from IC_YYID00");
        db.exec("delete from IC_YHXX00 where BRID00 between 700001 and 700099 or YGBH00 between 7001 and 7099");
        db.exec("delete from BM_BRXXB0 where BRID00 between 700001 and 700099");
        db.exec("delete from XT_XTCS00 where NAME00 in ('IC_BBH','IC_YBYYJKLM','XT_SGLRKH','SF_BRWJKSFQYXTS',"
                "'CARD_TEST_WORK')");
        db.commit();
    }

    void addRows()
    {
        // Card types: two chip types of the hospital, an insurance type with its prefix, one
        // not in use, the group words and a magnetic type.
        sql("insert into IC_KLDM00 (KLDH00,KLLB00,KHQZBH,KLWBMC,SYBZ00) values"
            " ('SLE4442','0','','院内IC卡',1), ('SLE4428','0','','院内IC卡2',2),"
            " ('YB-LYYB','1','LY','医保卡',3), ('YB-CARD','1','YB','医保CPU卡',4),"
            " ('OLD4442','0','','停用卡',0), ('CK','0','','磁卡',5),"
            " ('ALL','0','','所有',90), ('YY-ALL','0','','院内',91), ('YB-ALL','1','','医保',92)");
        sql("insert into IC_YYID00 (YYID00) values ('100002')");
        sql("insert into BM_BRXXB0 (BRID00,BRBLH0,BRXM00,YBID00) values"
            " (700001,'BL700001','甲',NULL), (700002,'BL700002','乙',NULL), (700003,'BL700003','丙',NULL),"
            " (700004,'BL700004','丁',NULL), (700005,'BL700005','戊',NULL), (700006,'BL700006','己',NULL),"
            " (700010,'BL700010','庚','350102198805050021')");
        sql("insert into IC_YHXX00 (ICKH00,ICKNBH,KMH000,KLDH00,YGBH00,BRID00,ZT0000) values"
            " ('YG7001','YG7001','7001','SLE4442',7001,NULL,'1'),"
            " ('YG7002','YG7002','7002','SLE4442',7002,NULL,'2'),"
            " ('1100001700001','9100001700001','F700001','SLE4442',NULL,700001,'1'),"
            " ('CK700002','CK700002','F700002','CK',NULL,700002,'1'),"
            " ('1100001700003','9100001700003','F700003','SLE4442',NULL,700003,'2'),"
            " ('JM700005','JM700005','F700005','JMCK',NULL,700005,'1'),"
            " ('1100001700006','9100001700006','F700006','SLE4442',NULL,700006,'1'),"
            " ('CK700009','CK700009','F700009','CK',NULL,700009,'2'),"
            " ('LY350102198805050021','LY350102198805050021','F700010','YB-LYYB',NULL,700010,'1')");
    }

    // The answers of the fake reader, in call order (see tests/support/fakes/ICK_DLL.cpp).
    void script(const QStringList& lines)
    {
        QFile f(scriptFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(lines.join(u'\n').toUtf8() + "\n");
    }
    // The calls of one entry, without the trailing call counter.
    QStringList calls(const QString& entry) const
    {
        QFile f(logFile);
        QStringList out;
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return out;
        for (const QString& l : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts))
            if (l.startsWith(entry + u'|') || l == entry + QStringLiteral("|#1"))
                out << l.left(l.lastIndexOf(u'|'));
        return out;
    }
    // "ICK_DKH|1|port|model|type" of each reader call.
    QStringList readerCalls() const
    {
        QStringList out;
        for (const QString& c : calls(QStringLiteral("ICK_DKH")))
            out << c.section(u'|', 0, 4);
        return out;
    }
    QStringList errorFiles() const
    {
        return QDir(dir.path()).entryList({QStringLiteral("error_*.txt")}, QDir::Files, QDir::Name);
    }
    // Takes the boxes shown so far: warnings with these texts, in this order.
    void expectWarnings(const QStringList& texts)
    {
        QStringList shown;
        for (const auto& b : boxes.take()) {
            EXPECT_EQ(b.kind, int(IMessageBoxes::Warning)) << s(b.text);
            shown << b.text;
        }
        EXPECT_EQ(shown, texts) << s(shown.join(" / "));
    }
    QString valueOf(const QString& name)
    {
        auto q = db.exec({QStringLiteral("select VALUE0 from XT_XTCS00 where NAME00 = ?"), {name}});
        return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
    }

    QString scriptFile;
    static inline TestSession* s_db = nullptr;
    TfrmDB& dm = module;
    TestSession& db = *s_db;
};

// ---- parsing the settings ---------------------------------------------------------------------------------

TEST_F(CardTest, ParsePortListTakesAtMostFourEntries)
{
    const struct {
        const char* text;
        int count;
        std::array<int, 4> ports;
    } cases[] = {
        {"1;", 1, {1, 0, 0, 0}},
        {"1;2;3;4;5;", 4, {1, 2, 3, 4}},  // COM with five entries: four readers on ports 1 to 4
        {"x;", 1, {1, 0, 0, 0}},          // COM "x": one reader on port 1
        {"100;2;", 2, {100, 2, 0, 0}},
        {"3;x;7;", 3, {3, 1, 7, 0}},
        {";", 1, {1, 0, 0, 0}},           // an empty COM: one reader on port 1
        {" 2 ;", 1, {2, 0, 0, 0}},
        {"", 0, {0, 0, 0, 0}},            // no entry at all: no reader
        {"4", 0, {0, 0, 0, 0}},           // an entry without its ";" is not taken
    };
    for (const auto& c : cases) {
        std::array<int, 4> ports{9, 9, 9, 9};
        EXPECT_EQ(ParsePortList(c.text, ports), c.count) << c.text;
        EXPECT_EQ(CardReaderState().CardReaderCount, c.count) << c.text;
        EXPECT_EQ(ports, c.ports) << c.text;
    }
}

TEST_F(CardTest, ParseReaderTypesAndCardTypesTakeEntriesAsTheyStand)
{
    const struct {
        const char* text;
        taICKJ out;
    } cases[] = {
        {"MW-RD-QV;", {"MW-RD-QV", "", "", ""}},
        {"MW-RD-QV;YKT-1 ;", {"MW-RD-QV", "YKT-1 ", "", ""}},
        {"a;b;c;d;e;", {"a", "b", "c", "d"}},
        {"SLE4442,YB-ALL;SLE4442;", {"SLE4442,YB-ALL", "SLE4442", "", ""}},
        {"MW-RD-QV", {"", "", "", ""}},
    };
    for (const auto& c : cases) {
        taICKJ readers{"old", "old", "old", "old"};
        ParseReaderTypes(c.text, readers);
        EXPECT_EQ(readers, c.out) << c.text;
        taICKL texts{"old", "old", "old", "old"};
        ParseCardTypes(c.text, texts);
        EXPECT_EQ(texts, c.out) << c.text;
    }
}

TEST_F(CardTest, ParseCardTypeListsExpandsWordsFromTheCardTypeTable)
{
    const QString E = QStringLiteral("END");
    const struct {
        const char* text;
        taaICKL lists;
    } cases[] = {
        {"SLE4442;", {QStringList{"SLE4442", E}, {}, {}, {}}},
        {"SLE4428,SLE4442;SLE4442;", {QStringList{"SLE4428", "SLE4442", E}, QStringList{"SLE4442", E}, {}, {}}},
        // Every in-use type except group words and magnetic types, in display order.
        {"ALL;", {QStringList{"SLE4442", "SLE4428", "YB-LYYB", "YB-CARD", E}, {}, {}, {}}},
        {"YY-ALL;", {QStringList{"SLE4442", "SLE4428", E}, {}, {}, {}}},
        {"YB-ALL;", {QStringList{"YB-LYYB", "YB-CARD", E}, {}, {}, {}}},
        // Not in use, unknown, magnetic: nothing.
        {"OLD4442,NOSUCH,CK;", {QStringList{E}, {}, {}, {}}},
        // A hostile word is bound: it finds nothing.
        {"x' or '1'='1;", {QStringList{E}, {}, {}, {}}},
        {"SLE4442;SLE4442;SLE4442;SLE4442;SLE4442;",
         {QStringList{"SLE4442", E}, QStringList{"SLE4442", E}, QStringList{"SLE4442", E}, QStringList{"SLE4442", E}}},
        // A word is ended by "," or ";": the text after the last one is no word.
        {"SLE4442;SLE4428", {QStringList{"SLE4442", E}, {}, {}, {}}},
        {"SLE4428,SLE4442", {QStringList{"SLE4428"}, {}, {}, {}}},
    };
    for (const auto& c : cases) {
        taaICKL lists;
        ParseCardTypeLists(c.text, lists);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(lists[i], c.lists[i]) << c.text << " reader " << i + 1 << ": " << s(lists[i].join(','));
    }
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(CardTest, ParseCardTypeListsWarnsWhenTheFirstTwoListsAreEmpty)
{
    taaICKL lists;
    ParseCardTypeLists("", lists);
    boxes.expectOne(IMessageBoxes::Warning, "该ICKL卡类型在数据库中不存在");
    ParseCardTypeLists("SLE4442", lists);  // never closed: no end marker either
    boxes.expectOne(IMessageBoxes::Warning, "该ICKL卡类型在数据库中不存在");
}

TEST_F(CardTest, AReaderKeepsAtMostEightCardTypes)
{
    for (int i = 1; i <= 9; ++i)
        sql("insert into IC_KLDM00 (KLDH00,KLLB00,KHQZBH,SYBZ00) values (?,'0','',?)",
            {QStringLiteral("T%1").arg(i), 10 + i});
    taaICKL lists;
    ParseCardTypeLists("T1,T2,T3,T4,T5,T6,T7,T8,T9;", lists);
    EXPECT_EQ(lists[0], (QStringList{"T1", "T2", "T3", "T4", "T5", "T6", "T7", "T8", "END"}));
}

TEST_F(CardTest, BuildCardSettingsTakesTheLoginIniTexts)
{
    Program().IckSettings.COM = "100;2;";
    Program().IckSettings.ICKJ = "MW-RD-QV;YKT-1;";
    Program().IckSettings.BRKL = "SLE4442,YB-ALL;SLE4428;";
    BuildCardSettings();
    EXPECT_EQ(CardReaderState().CardReaderCount, 2);
    EXPECT_EQ(CardReaderState().CardPorts, (std::array<int, 4>{100, 2, 0, 0}));
    EXPECT_EQ(CardReaderState().CardReaders, (taICKJ{"MW-RD-QV", "YKT-1", "", ""}));
    EXPECT_EQ(CardReaderState().CardTypeTexts, (taICKL{"SLE4442,YB-ALL", "SLE4428", "", ""}));
    EXPECT_EQ(CardReaderState().CardTypeLists[0], (QStringList{"SLE4442", "YB-LYYB", "YB-CARD", "END"}));
    EXPECT_EQ(CardReaderState().CardTypeLists[1], (QStringList{"SLE4428", "END"}));
    EXPECT_EQ(CardReaderState().CurCardPort, 100);
    EXPECT_EQ(s(CardReaderState().CurCardReader), "MW-RD-QV");
    EXPECT_EQ(CardReaderState().CardTypeQueue, CardReaderState().CardTypeLists[0]);
}

// ---- reading a card -----------------------------------------------------------------------------------------

TEST_F(CardTest, AStaffCardReadFillsTheNumbersAndTheHolder)
{
    BuildCardSettings();
    script({"ICK_DKH|0|YG7001|YG7001"});
    QString cardNo, brid, face;
    int empNo = 0;
    ASSERT_TRUE(ReadICCard("0", cardNo, empNo, brid, face));
    EXPECT_EQ(s(cardNo), "YG7001");
    EXPECT_EQ(empNo, 7001);
    EXPECT_EQ(s(brid), "");
    EXPECT_EQ(s(face), "7001");
    // The staff type YGKL on the one reader; both buffers start as 140 "0".
    const QStringList dkh = calls("ICK_DKH");
    ASSERT_EQ(dkh.size(), 1);
    EXPECT_EQ(dkh[0], "ICK_DKH|1|1|MW-RD-QV|SLE4442|140|" + kZeros140 + u'|' + kZeros140 + "|141");
    EXPECT_EQ(calls("ICK_DLL_BBH").size(), 1);
    // The read says it was a chip card.
    script({"ICK_DKH|0|YG7001|YG7001"});
    const std::optional<ChipCardRead> read = ReadCardNo("0");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->source, CardSource::Chip);
}

TEST_F(CardTest, APatientCardReadGivesTheTypeAndTheHolder)
{
    BuildCardSettings();
    script({"ICK_DKH|0|1100001700001|9100001700001"});
    QString cardNo, brid, face;
    int empNo = -1, state = -1;
    ASSERT_TRUE(ReadCardHolder("1", cardNo, empNo, brid, face, state));
    EXPECT_EQ(s(cardNo), "1100001700001");
    EXPECT_EQ(empNo, 0);
    EXPECT_EQ(s(brid), "700001");
    EXPECT_EQ(s(face), "F700001");
    EXPECT_EQ(state, 1);
}

TEST_F(CardTest, TheTypeWalkTriesTheNextTypeOnCodesOf23AndAbove)
{
    Program().IckSettings.BRKL = "SLE4428,SLE4442;";
    BuildCardSettings();
    script({"ICK_DKH|23|-|-", "ICK_DKH|0|1100001700001|9100001700001"});
    std::optional<ChipCardRead> read;
    ASSERT_TRUE((read = ReadCardNo("1")));
    EXPECT_EQ(s(typeOf(read)), "SLE4442");
    EXPECT_EQ(readerCalls(), (QStringList{"ICK_DKH|1|1|MW-RD-QV|SLE4428", "ICK_DKH|1|1|MW-RD-QV|SLE4442"}));
}

TEST_F(CardTest, ACodeBelow23GoesStraightToTheNextReader)
{
    Program().IckSettings.COM = "1;2;";
    Program().IckSettings.ICKJ = "MW-RD-QV;YKT-2;";
    Program().IckSettings.BRKL = "SLE4428,SLE4442;SLE4442;";
    BuildCardSettings();
    script({"ICK_DKH|5|-|-", "ICK_DKH|0|1100001700001|9100001700001"});
    std::optional<ChipCardRead> read;
    ASSERT_TRUE((read = ReadCardNo("1")));
    EXPECT_EQ(readerCalls(), (QStringList{"ICK_DKH|1|1|MW-RD-QV|SLE4428", "ICK_DKH|1|2|YKT-2|SLE4442"}));
    EXPECT_EQ(CardReaderState().CurCardPort, 2);
}

TEST_F(CardTest, AStaffReadWithoutASecondTypeTriesOnlyTheFirstOnEachReader)
{
    Program().IckSettings.COM = "1;2;";
    Program().IckSettings.ICKJ = "MW-RD-QV;YKT-2;";
    BuildCardSettings();
    script({"ICK_DKH|23|-|-", "ICK_DKH|23|-|-"});
    std::optional<ChipCardRead> read;
    EXPECT_FALSE((read = ReadCardNo("0")));
    EXPECT_EQ(readerCalls(), (QStringList{"ICK_DKH|1|1|MW-RD-QV|SLE4442", "ICK_DKH|1|2|YKT-2|SLE4442"}));
    boxes.expectOne(IMessageBoxes::Warning, "读卡错误23:YKT-2:SLE4442:23");

    // With YGKL2 the second type follows a code of 23 and above.
    Program().IckSettings.COM = "1;";
    Program().IckSettings.YGKL2 = "SLE4428";
    BuildCardSettings();
    QFile::remove(logFile);
    script({"ICK_DKH|23|-|-", "ICK_DKH|0|YG7001|YG7001"});
    ASSERT_TRUE((read = ReadCardNo("0")));
    EXPECT_EQ(s(typeOf(read)), "SLE4428");
    EXPECT_EQ(readerCalls(), (QStringList{"ICK_DKH|1|1|MW-RD-QV|SLE4442", "ICK_DKH|1|1|MW-RD-QV|SLE4428"}));
}

TEST_F(CardTest, ACardErrorIsShownThroughTheDisplayModeOfCWXSFS)
{
    BuildCardSettings();
    {
        QFile ini(dir.filePath("Login.INI"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[ICK]\r\nCWXSSJ=3\r\n");
    }
    const QString text = QStringLiteral("读卡错误30:MW-RD-QV:SLE4442:30");
    std::optional<ChipCardRead> read;

    Program().IckSettings.CWXSFS = "0";
    script({"ICK_DKH|30|-|-"});
    EXPECT_FALSE((read = ReadCardNo("1")));
    boxes.expectOne(IMessageBoxes::Warning, text);
    EXPECT_TRUE(errorFiles().isEmpty());

    Program().IckSettings.CWXSFS = "1";
    script({"ICK_DKH|30|-|-"});
    EXPECT_FALSE((read = ReadCardNo("1")));
    EXPECT_EQ(boxes.pending(), 0u);
    const QStringList files = errorFiles();
    ASSERT_EQ(files.size(), 1);
    QFile f(dir.filePath(files[0]));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(s(QString::fromUtf8(f.readAll())), s(text));

    Program().IckSettings.CWXSFS = "2";
    script({"ICK_DKH|30|-|-"});
    EXPECT_FALSE((read = ReadCardNo("1")));
    const auto prompt = boxes.expectOne(IMessageBoxes::TimedPrompt, text);
    EXPECT_EQ(prompt.seconds, 3);

    Program().IckSettings.CWXSFS = "3";
    script({"ICK_DKH|30|-|-"});
    EXPECT_FALSE((read = ReadCardNo("1")));
    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(errorFiles().size(), 1);
}

TEST_F(CardTest, NoReaderConfiguredIsASettingsError)
{
    Program().IckSettings.COM = "";
    BuildCardSettings();
    EXPECT_EQ(CardReaderState().CardReaderCount, 0);
    std::optional<ChipCardRead> read;
    EXPECT_FALSE((read = ReadCardNo("1")));
    boxes.expectOne(IMessageBoxes::Warning, "login.ini中卡参数设置错误！");
    EXPECT_TRUE(calls("ICK_DKH").isEmpty());
}

TEST_F(CardTest, ATypeThatIsNotInUseOnTheLastReaderIsRefused)
{
    Program().IckSettings.YGKL = "OLD4442";
    BuildCardSettings();
    std::optional<ChipCardRead> read;
    EXPECT_FALSE((read = ReadCardNo("0")));
    boxes.expectOne(IMessageBoxes::Warning, "卡类型不正确,不是此类病人的卡类型!");
    EXPECT_TRUE(calls("ICK_DKH").isEmpty());
}

TEST_F(CardTest, InvalidAndLockedCardsAreRefused)
{
    BuildCardSettings();
    QString cardNo, brid, face;
    int empNo = 0;

    // A suspended staff card.
    script({"ICK_DKH|0|YG7002|YG7002"});
    EXPECT_FALSE(ReadICCard("0", cardNo, empNo, brid, face));
    boxes.expectOne(IMessageBoxes::Warning, "此卡为暂停使用卡");

    // A suspended patient card.
    script({"ICK_DKH|0|1100001700003|9100001700003"});
    EXPECT_FALSE(ReadICCard("1", cardNo, empNo, brid, face));
    boxes.expectOne(IMessageBoxes::Warning, "此卡为暂停使用卡");

    // A card that is not in the card table.
    script({"ICK_DKH|0|1100001799999|9100001799999"});
    EXPECT_FALSE(ReadICCard("1", cardNo, empNo, brid, face));
    boxes.expectOne(IMessageBoxes::Warning, "在数据库中不存在此IC卡,请入库登记！");

    // A lower-case letter is refused with its position.
    script({"ICK_DKH|0|a100001700001|9100001700001"});
    EXPECT_FALSE(ReadICCard("1", cardNo, empNo, brid, face));
    boxes.expectOne(IMessageBoxes::Warning, "读卡号失败，该卡不是合法卡片！:0");

    // Blank patterns count as "not this card type".
    for (const QString& blank : {QStringLiteral("FFFFFFFFFFFFFFF"), QStringLiteral("000000000000000123"),
                                 QStringLiteral("9D01ABCDEFGHIJ0000000000XYZ"), QString()}) {
        // An empty script answer leaves the 140 "0" of the caller: blank as well.
        script({blank.isEmpty() ? QStringLiteral("ICK_DKH|0|-|-") : QString("ICK_DKH|0|" + blank + "|" + blank)});
        EXPECT_FALSE(ReadICCard("1", cardNo, empNo, brid, face)) << s(blank);
        boxes.expectOne(IMessageBoxes::Warning, "读卡错误24:MW-RD-QV:SLE4442:24");
    }

    // Characters 2 to 7 of the card and the inner number differ.
    script({"ICK_DKH|0|1100001700001|9100009700001"});
    EXPECT_FALSE(ReadICCard("1", cardNo, empNo, brid, face));
    boxes.expectOne(IMessageBoxes::Warning, "该卡不是合法卡片！:1100001700001:9100009700001");
}

TEST_F(CardTest, CardNumberChecksAsATable)
{
    const struct {
        const char* number;
        bool refused;
    } refused[] = {
        {"FFFFFFFFFFFFFFF", true},     {"000000000000000", true},        {"FFFFFFFFFFFFFF", false},
        {"1100001700001", false},      {"9D01XXXXXXXXXX0000000000", true}, {"9D01XXXXXXXXXX0000000001", false},
        {"0000000000000001", true},    {"", false},
    };
    for (const auto& c : refused)
        EXPECT_EQ(IsRefusedCardNumber(c.number), c.refused) << c.number;
    // Longer than 30: characters 15 to 29 decide.
    EXPECT_TRUE(IsRefusedCardNumber("12345678901234" + QString(15, u'F') + "99"));
    EXPECT_TRUE(IsRefusedCardNumber("12345678901234" + QString(15, u'0') + "99"));
    EXPECT_FALSE(IsRefusedCardNumber(QString(15, u'F') + "1234567890123456"));

    EXPECT_EQ(FirstIllegalCardChar("AZ09@"), -1);
    EXPECT_EQ(FirstIllegalCardChar("a1"), 0);
    EXPECT_EQ(FirstIllegalCardChar("12-3"), 2);
    EXPECT_EQ(FirstIllegalCardChar("X' OR '1'='1"), 1);
    EXPECT_EQ(FirstIllegalCardChar(QStringLiteral("12卡")), 2);
}

TEST_F(CardTest, ACardOfAnotherHospitalMustBeListed)
{
    BuildCardSettings();
    std::optional<ChipCardRead> read;
    script({"ICK_DKH|0|1100002700007|9100002700007"});
    EXPECT_TRUE((read = ReadCardNo("1")));  // 100002 is listed
    EXPECT_EQ(s(numberOf(read)), "1100002700007");

    script({"ICK_DKH|0|1100003700008|9100003700008"});
    EXPECT_FALSE((read = ReadCardNo("1")));
    boxes.expectOne(IMessageBoxes::Warning, "该卡不是本院合法使用卡片！");
    EXPECT_EQ(s(typeOf(read)), "");
    EXPECT_EQ(s(numberOf(read)), "");

    // SF_BRWJKSFQYXTS other than "N": the warning to register the card.
    sql("insert into XT_XTCS00 (NAME00,VALUE0,SYXT00) values ('SF_BRWJKSFQYXTS','Y','999')");
    SysParameter = std::make_unique<Tparameter>(db, QStringLiteral("8"));
    Program().IckSettings.CWXSFS = "1";  // the warning is a box whatever the display mode
    script({"ICK_DKH|0|1100003700008|9100003700008"});
    EXPECT_FALSE((read = ReadCardNo("1")));
    boxes.expectOne(IMessageBoxes::Warning, "此卡为外院卡或在本院未登记,请到收费处建卡登记！");
    EXPECT_TRUE(errorFiles().isEmpty());
}

TEST_F(CardTest, InsuranceTypesGetTheirPrefix)
{
    Program().IckSettings.BRKL = "YB-CARD;";
    BuildCardSettings();
    std::optional<ChipCardRead> read;
    script({"ICK_DKH|0|12345|67890"});
    ASSERT_TRUE((read = ReadCardNo("1")));
    EXPECT_EQ(s(typeOf(read)), "YB-CARD");
    EXPECT_EQ(s(numberOf(read)), "YB12345");
    EXPECT_EQ(s(innerOf(read)), "YB67890");
    script({"ICK_DKH|0|MT777|67890"});
    ASSERT_TRUE((read = ReadCardNo("1")));
    EXPECT_EQ(s(numberOf(read)), "MTYB777");
    EXPECT_EQ(s(innerOf(read)), "YB67890");
}

TEST_F(CardTest, TwoCustomersGetTheCardNumberInDkTxt)
{
    const QString folder = dir.filePath("dk");
    ASSERT_TRUE(QDir().mkpath(folder));
    Program().CardNoFileFolder = folder;
    Login().HospitalID = "618305";
    BuildCardSettings();
    std::optional<ChipCardRead> read;
    script({"ICK_DKH|0|1618305000011|9618305000011"});
    ASSERT_TRUE((read = ReadCardNo("1")));
    QFile f(folder + "/dk.txt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("1618305000011"));

    // Other hospitals write nothing.
    f.close();
    QFile::remove(folder + "/dk.txt");
    Login().HospitalID = "100001";
    script({"ICK_DKH|0|1100001700001|9100001700001"});
    ASSERT_TRUE((read = ReadCardNo("1")));
    EXPECT_FALSE(QFileInfo::exists(folder + "/dk.txt"));
}

TEST_F(CardTest, AnExceptionInTheLibraryEndsTheReadWithAMessageOnTheLastReader)
{
    BuildCardSettings();
    qputenv("MZYS_FAKE_THROW", "ICK_DKH");
    std::optional<ChipCardRead> read;
    EXPECT_FALSE((read = ReadCardNo("1")));
    qunsetenv("MZYS_FAKE_THROW");
    boxes.expectOne(IMessageBoxes::Warning, "读卡号失败");
}

// ---- card owner and kind ---------------------------------------------------------------------------------------

TEST_F(CardTest, PatientCardKindAndOwnershipAsATable)
{
    const struct {
        const char* brid;
        int kind;
        bool has;
    } cases[] = {
        {"700001", 1, true},   // a valid chip card
        {"700002", 2, true},   // a valid magnetic card
        {"700005", 2, true},   // a valid encrypted magnetic card
        {"700003", 0, false},  // only a suspended card
        {"700004", 0, false},  // no card
        {"x' or '1'='1", 0, false},
        {"", 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetPatientCardKind(c.brid), c.kind) << c.brid;
        EXPECT_EQ(PatientHasCard(c.brid), c.has) << c.brid;
    }

    BuildCardSettings();
    // A patient without a valid card needs no read.
    EXPECT_EQ(CheckCardOwner("1", "700004"), 1);
    EXPECT_EQ(CheckCardOwner("1", "700003"), 1);
    EXPECT_TRUE(calls("ICK_DKH").isEmpty());

    // The patient's own card.
    script({"ICK_DKH|0|1100001700001|9100001700001"});
    EXPECT_EQ(CheckCardOwner("1", "700001"), 1);
    // Another patient's valid card.
    script({"ICK_DKH|0|1100001700006|9100001700006"});
    EXPECT_EQ(CheckCardOwner("1", "700001"), 0);
    boxes.expectOne(IMessageBoxes::Warning, "此卡不是该病人的卡");
    // A failed read.
    script({"ICK_DKH|30|-|-"});
    EXPECT_EQ(CheckCardOwner("1", "700001"), 0);
    boxes.expectOne(IMessageBoxes::Warning, "读卡错误30:MW-RD-QV:SLE4442:30");
}

TEST_F(CardTest, PatientChipCardTypesShowTheReadButton)
{
    EXPECT_TRUE(HasPatientICCardTypes());
    sql("delete from IC_KLDM00 where KLDH00 not in ('CK','JMCK','ALL','YY-ALL','YB-ALL')");
    EXPECT_FALSE(HasPatientICCardTypes());
}

TEST_F(CardTest, CardStateTexts)
{
    const char* texts[] = {"此卡为空白卡", "此卡为有效卡", "此卡为暂停使用卡", "此卡为作废卡", "此卡为无效卡",
                           "请找管理员求助"};
    for (int state = 0; state <= 5; ++state) {
        ShowCardStateMessage(state);
        boxes.expectOne(IMessageBoxes::Warning, texts[state]);
    }
    ShowCardStateMessage(-1);
    boxes.expectOne(IMessageBoxes::Warning, "请找管理员求助");
}

// ---- the reader-library version ---------------------------------------------------------------------------------

TEST_F(CardTest, TheLibraryVersionIsRecordedOnTheJournalConnectionOnly)
{
    // Work of a window, not yet committed, on DBHis.
    dm.DBHis.exec("insert into XT_XTCS00 (NAME00,VALUE0) values ('CARD_TEST_WORK','open')");
    ASSERT_TRUE(dm.DBHis.inTransaction());

    script({"*ICK_DLL_BBH|12"});
    EXPECT_TRUE(CheckReaderLibraryVersion());
    EXPECT_EQ(s(valueOf("IC_BBH")), "12");                 // committed by the journal connection
    EXPECT_EQ(s(valueOf("CARD_TEST_WORK")), "<none>");     // the window's work is still its own
    EXPECT_TRUE(dm.DBHis.inTransaction());
    dm.DBHis.rollback();
    EXPECT_EQ(s(valueOf("IC_BBH")), "12");

    // Later reads compare with the row.
    EXPECT_TRUE(CheckReaderLibraryVersion());
    script({"*ICK_DLL_BBH|11"});
    EXPECT_FALSE(CheckReaderLibraryVersion());
    boxes.expectOne(IMessageBoxes::Warning, "ICK_DLL.dll动态连接库版本太低，请更新动态连接库ICK_DLL.dll");
    EXPECT_EQ(s(valueOf("IC_BBH")), "12");

    // A read stops before the reader is asked.
    BuildCardSettings();
    std::optional<ChipCardRead> read;
    EXPECT_FALSE((read = ReadCardNo("1")));
    boxes.expectOne(IMessageBoxes::Warning, "ICK_DLL.dll动态连接库版本太低，请更新动态连接库ICK_DLL.dll");
    EXPECT_TRUE(calls("ICK_DKH").isEmpty());
}

TEST_F(CardTest, AMissingReaderLibraryIsReportedAndReadsNothing)
{
    QFile::remove(OutsideLibraryPath("ICK_DLL.dll"));
    BuildCardSettings();
    std::optional<ChipCardRead> read;
    EXPECT_FALSE((read = ReadCardNo("1")));
    const auto shown = boxes.expectDetail("无法载入文件ICK_DLL.dll");
    EXPECT_EQ(s(shown.caption), "错误");
    EXPECT_EQ(s(valueOf("IC_BBH")), "<none>");
}

// ---- hostile numbers ---------------------------------------------------------------------------------------------

TEST_F(CardTest, AHostileCardNumberFindsNothing)
{
    const QString hostile = QStringLiteral("x' or '1'='1");
    // From the reader: refused at its first illegal character.
    BuildCardSettings();
    script({"ICK_DKH|0|" + hostile + "|" + hostile});
    QString cardNo, brid, face;
    int empNo = 0;
    EXPECT_FALSE(ReadICCard("1", cardNo, empNo, brid, face));
    boxes.expectOne(IMessageBoxes::Warning, "读卡号失败，该卡不是合法卡片！:0");

    // Swiped or typed: the decoded number is bound, so it matches no card.
    sql("insert into XT_XTCS00 (NAME00,VALUE0,SYXT00) values ('XT_SGLRKH','Y','999')");
    QLineEdit edit;
    edit.setText(hostile);
    QChar enter(CardEnterKey);
    script({"CK_DKH|0|" + hostile});
    EXPECT_FALSE(ReadMagneticCard("1", "0", &edit, enter));
    boxes.expectOne(IMessageBoxes::Warning, "该卡为非法卡或不是有效卡！");

    // As a patient id or a card-type word.
    EXPECT_EQ(GetPatientCardKind(hostile), 0);
    EXPECT_FALSE(PatientHasCard(hostile));
    taaICKL lists;
    ParseCardTypeLists(hostile + ";", lists);
    EXPECT_EQ(lists[0], QStringList{"END"});
}

// ---- magnetic cards -------------------------------------------------------------------------------------------------

class MagneticCardTest : public CardTest {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        SetCardClock([this] { return now; });
    }
    // Types Text into the edit key by key, Step ms apart, starting at Start, then Enter
    // after Step more; returns ReadMagneticCard's answer to Enter.
    std::optional<MagneticCard> enter(QLineEdit& edit, const QString& text, qint64 start, qint64 step, const QString& state = "1",
               const QString& returnKind = "0")
    {
        edit.clear();
        now = start;
        for (QChar c : text) {
            QChar key = c;
            EXPECT_FALSE(ReadMagneticCard(state, returnKind, &edit, key));
            edit.setText(edit.text() + c);  // the key lands after OnKeyPress
            now += step;
        }
        QChar key(CardEnterKey);
        std::optional<MagneticCard> card = ReadMagneticCard(state, returnKind, &edit, key);
        EXPECT_EQ(key, QChar(CardEnterKey));
        return card;
    }
    qint64 now = 1000;
};

TEST_F(MagneticCardTest, ASwipeIsDecodedAndLookedUp)
{
    QLineEdit edit;
    script({"CK_DKH|0|CK700002"});
    std::optional<MagneticCard> card = enter(edit, ";123456=7890?", 1000, 10);
    ASSERT_TRUE(card);
    EXPECT_EQ(calls("CK_DKH"), QStringList{"CK_DKH|1|CK|;123456=7890?|256"});
    EXPECT_EQ(s(card->number), "CK700002");
    EXPECT_EQ(s(card->patientId), "700002");
    EXPECT_EQ(s(card->faceNo), "F700002");
    EXPECT_EQ(card->source, CardSource::Magnetic);
    EXPECT_EQ(s(edit.text()), "F700002");

    script({"CK_DKH|0|CK700002"});
    ASSERT_TRUE(enter(edit, "SWIPE", 1000, 10, "1", "1"));
    EXPECT_EQ(s(edit.text()), "CK700002");

    script({"CK_DKH|0|CK700002"});
    card = enter(edit, "SWIPE", 1000, 10, "1", "2");
    ASSERT_TRUE(card);
    EXPECT_EQ(s(card->recordNo), "BL700002");
    EXPECT_EQ(s(edit.text()), "BL700002");
}

TEST_F(MagneticCardTest, TheTimingStartsAtTheFirstCharacters)
{
    QLineEdit edit;
    // Keys while the edit holds at most one character restart the timing: a slow first
    // key does not make a swipe slow.
    edit.clear();
    now = 0;
    QChar k('1');
    ReadMagneticCard("1", "0", &edit, k);
    EXPECT_EQ(CardReaderState().LastCardKeyTime, 0);
    edit.setText("1");
    now = 5000;
    ReadMagneticCard("1", "0", &edit, k);
    EXPECT_EQ(CardReaderState().LastCardKeyTime, 5000);
    edit.setText("12");
    now = 5100;
    ReadMagneticCard("1", "0", &edit, k);
    EXPECT_EQ(CardReaderState().LastCardKeyTime, 5000);
    edit.setText("123");
    now = 5249;
    QChar e(CardEnterKey);
    script({"CK_DKH|0|CK700002"});
    EXPECT_TRUE(ReadMagneticCard("1", "0", &edit, e));
}

TEST_F(MagneticCardTest, HandTypingIsIgnoredSilentlyUnlessAllowed)
{
    QLineEdit edit;
    // 250 ms exactly is too slow; XT_SGLRKH missing counts as "N".
    script({"CK_DKH|0|CK700002"});
    EXPECT_FALSE(enter(edit, "CK700002", 1000, 100));  // 700 ms from the second key to Enter
    EXPECT_TRUE(calls("CK_DKH").isEmpty());
    EXPECT_EQ(s(edit.text()), "");
    EXPECT_EQ(boxes.pending(), 0u);

    // Exactly 250 ms from the timed key to Enter.
    edit.setText("12");
    CardReaderState().LastCardKeyTime = 2000;
    now = 2250;
    QChar e(CardEnterKey);
    EXPECT_FALSE(ReadMagneticCard("1", "0", &edit, e));
    EXPECT_TRUE(calls("CK_DKH").isEmpty());

    // "Y": typing by hand is allowed.
    sql("insert into XT_XTCS00 (NAME00,VALUE0,SYXT00) values ('XT_SGLRKH','Y','999')");
    const std::optional<MagneticCard> typed = enter(edit, "CK700002", 1000, 100);
    ASSERT_TRUE(typed);
    EXPECT_EQ(s(typed->number), "CK700002");

    // An encrypted magnetic type is never typed by hand.
    sql("update IC_KLDM00 set KLDH00 = 'JMCK' where KLDH00 = 'CK'");
    EXPECT_FALSE(enter(edit, "JM700005", 1000, 100));
    script({"CK_DKH|0|JM700005"});
    EXPECT_TRUE(enter(edit, "JM700005", 1000, 10));
    EXPECT_EQ(calls("CK_DKH").last(), "CK_DKH|1|JMCK|JM700005|256");
}

TEST_F(MagneticCardTest, RefusedSwipes)
{
    QLineEdit edit;
    // A card in state 2.
    script({"CK_DKH|0|CK700009"});
    EXPECT_FALSE(enter(edit, "SWIPE", 1000, 10));
    boxes.expectOne(IMessageBoxes::Warning, "该卡为非法卡或不是有效卡！");
    // Asking for a blank card.
    script({"CK_DKH|0|CK700002"});
    EXPECT_FALSE(enter(edit, "SWIPE", 1000, 10, "0"));
    boxes.expectOne(IMessageBoxes::Warning, "该卡为非法卡或不是空白卡！");
    // The library cannot decode it.
    script({"CK_DKH|7|"});
    EXPECT_FALSE(enter(edit, "SWIPE", 1000, 10));
    boxes.expectOne(IMessageBoxes::Warning, "该卡为非法卡！");
    // No magnetic type at all.
    sql("delete from IC_KLDM00 where KLDH00 = 'CK'");
    EXPECT_FALSE(enter(edit, "SWIPE", 1000, 10));
    boxes.expectOne(IMessageBoxes::Warning, "在数据库中不存在磁卡类型，请联系管理员！");
    // Not an edit.
    QLabel label;
    QChar e(CardEnterKey);
    EXPECT_FALSE(ReadMagneticCard("1", "0", &label, e));
}

TEST_F(MagneticCardTest, GetMagCardModeAsATable)
{
    EXPECT_EQ(GetMagCardMode(), int(MagCardSwipeOnly));  // CK, XT_SGLRKH missing
    sql("insert into XT_XTCS00 (NAME00,VALUE0,SYXT00) values ('XT_SGLRKH','N','999')");
    EXPECT_EQ(GetMagCardMode(), int(MagCardSwipeOnly));
    sql("update XT_XTCS00 set VALUE0 = 'Y' where NAME00 = 'XT_SGLRKH'");
    EXPECT_EQ(GetMagCardMode(), int(MagCardTyped));
    sql("update IC_KLDM00 set KLDH00 = 'JMCK' where KLDH00 = 'CK'");
    EXPECT_EQ(GetMagCardMode(), int(MagCardEncrypted));
    sql("delete from IC_KLDM00 where KLDH00 = 'JMCK'");
    EXPECT_EQ(GetMagCardMode(), int(MagCardNone));
}

// ---- the insurance exchange -------------------------------------------------------------------------------------------

// Fires the manual ticks from inside the exchange's wait: on every turn of the event loop
// (Ready empty), or only once Ready says the outside program has answered (with a long
// real-time limit so that a broken test fails instead of hanging). Records the interval
// of every source it ticks.
class TickDriver {
public:
    TickDriver(ManualTicks& ticks, std::function<bool()> ready = {}) : m_ticks(ticks), m_ready(std::move(ready))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { step(); });
        m_timer.start(m_ready ? 5 : 0);
        m_clock.start();
    }
    std::vector<int> intervals;
    // Runs once, at the first turn of the event loop inside the wait.
    std::function<void()> duringWait;

private:
    void step()
    {
        if (duringWait)
            std::exchange(duringWait, {})();
        if (m_ready && !m_ready() && m_clock.elapsed() < 30000)
            return;
        for (ManualTickSource* s : m_ticks.sources())
            if (s->isActive())
                intervals.push_back(s->interval());
        m_ticks.fire();
    }
    ManualTicks& m_ticks;
    std::function<bool()> m_ready;
    QTimer m_timer;
    QElapsedTimer m_clock;
};

class InsuranceExchangeTest : public CardTest {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        yb = dir.filePath("yb");
        tl = dir.filePath("tl");
        ASSERT_TRUE(QDir().mkpath(yb));
        ASSERT_TRUE(QDir().mkpath(tl));
        Program().YbjkSettings.DIR = yb;
        Program().TljkSettings.DIR = tl;
        // The programs are found machine-wide by file name: names of this run's own keep
        // another test run on the machine from finding ours (or we theirs).
        const qint64 pid = QCoreApplication::applicationPid();
        Program().YbjkSettings.EXE = QStringLiteral("YB%1.EXE").arg(pid);
        Program().TljkSettings.EXE = QStringLiteral("TL%1.EXE").arg(pid);
    }
    void TearDown() override
    {
        for (QProcess* p : {&program, &program2})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                // Left running, it would be found by the next test under the same name.
                p->waitForFinished(60000);
            }
        CardTest::TearDown();
    }

    // Starts the interface program of Folder under the file name Exe: bash, reached
    // through a link of that name so that the process list shows the name, runs a script
    // that answers every "Request.txt" with "answer.txt" as "reply.txt".
    void startProgram(QProcess& p, const QString& folder, const QString& exe)
    {
        const QString script = folder + "/interface.sh";
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Waiting is a read with a time-out on a pipe nobody writes. The pipe is made
        // here, not by the script: a process substitution would fork a child carrying
        // the program's name, which can outlive a killed program on a busy machine and
        // be found in its place. So the script never forks while idle or at its start.
        const QString fifo = folder + "/wait.fifo";
        QFile::remove(fifo);
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        f.write("cd \"$1\" || exit 1\n"
                "exec 3<> wait.fifo\n"
                "while true; do\n"
                "  if [ -f Request.txt ]; then\n"
                "    read -r -t 0.05 -u 3\n"
                "    cat Request.txt >> requests.log\n"
                "    if [ -f answer.txt ]; then cp answer.txt reply.tmp && mv reply.tmp reply.txt; fi\n"
                "    rm -f Request.txt\n"
                "  fi\n"
                "  read -r -t 0.02 -u 3\n"
                "done\n");
        f.close();
        const QString link = folder + "/" + exe;
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(QStringLiteral("/bin/bash"), link));
        p.start(link, {script, folder});
        ASSERT_TRUE(p.waitForStarted(10000));
        // Started is not yet listed: a loaded machine may show the process table late.
        QElapsedTimer listed;
        listed.start();
        while (!IsProcessRunning(exe) && listed.elapsed() < 20000)
            QThread::msleep(20);
        ASSERT_TRUE(IsProcessRunning(exe)) << qPrintable(exe);
    }
    void answer(const QString& folder, const QString& text)
    {
        QFile f(folder + "/answer.txt");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }
    QByteArray requests(const QString& folder)
    {
        QFile f(folder + "/requests.log");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static bool answered(const QString& folder)
    {
        return QFileInfo::exists(folder + "/reply.txt") && !QFileInfo::exists(folder + "/Request.txt");
    }

    QString yb, tl;
    QProcess program, program2;
};

TEST_F(InsuranceExchangeTest, TheRunningProgramIsFoundByItsFileName)
{
    EXPECT_FALSE(DetectInsurancePrograms(""));
    EXPECT_EQ(s(CardReaderState().InsProgramRunning), "N");
    EXPECT_EQ(s(CardReaderState().Ins2ProgramRunning), "N");

    startProgram(program, yb, Program().YbjkSettings.EXE);
    Program().YbjkSettings.EXE = "C:\\YBJK\\" + Program().YbjkSettings.EXE.toLower();  // a Windows path: its file name counts
    EXPECT_TRUE(DetectInsurancePrograms(""));
    EXPECT_EQ(s(CardReaderState().InsProgramRunning), "Y");
    EXPECT_EQ(s(CardReaderState().Ins2ProgramRunning), "N");

    startProgram(program2, tl, Program().TljkSettings.EXE);
    EXPECT_TRUE(DetectInsurancePrograms(""));
    EXPECT_EQ(s(CardReaderState().Ins2ProgramRunning), "Y");

    // A window of the class counts for the first program.
    program.kill();
    // A busy machine may take a while to end it; until then it would still be found.
    ASSERT_TRUE(program.waitForFinished(60000));
    QString asked;
    SetInsuranceWindowFinder([&asked](const QString& cls) {
        asked = cls;
        return cls == "FNWND360";
    });
    EXPECT_TRUE(DetectInsurancePrograms("  "));
    EXPECT_EQ(s(asked), "FNWND360");
    EXPECT_EQ(s(CardReaderState().InsProgramRunning), "Y");
    EXPECT_TRUE(DetectInsurancePrograms(" MYCLASS "));
    EXPECT_EQ(s(asked), "MYCLASS");
    EXPECT_EQ(s(CardReaderState().InsProgramRunning), "N");
}

TEST_F(InsuranceExchangeTest, ARegistrationSwipeIsReadFromTheProgramsReply)
{
    startProgram(program, yb, Program().YbjkSettings.EXE);
    ASSERT_TRUE(DetectInsurancePrograms(""));
    answer(yb, "[reply]\r\nreply=TRUE\r\nsuccess=TRUE\r\ncardno= YB0012345 \r\n");
    QFile old(yb + "/reply.txt");  // a reply left from before is never taken
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("[reply]\r\nreply=TRUE\r\nsuccess=TRUE\r\ncardno=OLD\r\n");
    old.close();

    TickDriver driver(ticks, [this] { return answered(yb); });
    QString out1 = "x", out2 = "y";
    ASSERT_TRUE(ExchangeInsuranceRequest("2", out1, out2));
    EXPECT_EQ(s(out1), "YB0012345");
    EXPECT_EQ(s(out2), "");
    EXPECT_EQ(requests(yb), QByteArray("[mzghsk]\r\nrequest=true\r\n"));
    ASSERT_FALSE(driver.intervals.empty());
    EXPECT_EQ(driver.intervals.front(), 600);
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(InsuranceExchangeTest, AnInsuranceCardIsReadThroughTheProgramByReadCardNo)
{
    startProgram(program, yb, Program().YbjkSettings.EXE);
    answer(yb, "[reply]\r\nreply=TRUE\r\nsuccess=TRUE\r\ncardno=350102198805050021\r\n");
    Program().IckSettings.BRKL = "YB-LYYB;";
    BuildCardSettings();
    TickDriver driver(ticks, [this] { return answered(yb); });
    QString cardNo, brid, face;
    int empNo = 0;
    ASSERT_TRUE(ReadICCard("1", cardNo, empNo, brid, face));
    EXPECT_EQ(s(cardNo), "LY350102198805050021");  // the type's prefix in front
    EXPECT_EQ(s(brid), "700010");
    EXPECT_EQ(s(CardReaderState().InsProgramRunning), "Y");
    EXPECT_TRUE(calls("ICK_DKH").isEmpty());
}

TEST_F(InsuranceExchangeTest, NoReplyWithinTheLimitIsTheRetryWarning)
{
    CardReaderState().InsProgramRunning = "Y";  // found running, but it never answers
    TickDriver driver(ticks);
    QString out1, out2;
    EXPECT_FALSE(ExchangeInsuranceRequest("2", out1, out2));
    boxes.expectOne(IMessageBoxes::Warning, "医保读卡失败,请重试");
    // 600 ms, 100 checks 200 ms apart, then the reply is read twice more after 400 and 800 ms.
    std::vector<int> expected{600};
    expected.insert(expected.end(), 100, 200);
    expected.push_back(400);
    expected.push_back(800);
    EXPECT_EQ(driver.intervals, expected);
    EXPECT_TRUE(QFileInfo::exists(yb + "/Request.txt"));

    // A CPU-card read waits the same and retries once after 300 ms.
    driver.intervals.clear();
    EXPECT_FALSE(ExchangeInsuranceRequest("1", out1, out2));
    boxes.expectOne(IMessageBoxes::Warning, "医保读卡失败,请重试");
    EXPECT_EQ(driver.intervals.size(), 102u);
    EXPECT_EQ(driver.intervals.back(), 300);
}

TEST_F(InsuranceExchangeTest, NothingElseReadsWhileTheExchangeWaits)
{
    CardReaderState().InsProgramRunning = "Y";
    BuildCardSettings();
    TickDriver driver(ticks);
    bool nestedExchange = true, nestedRead = true;
    driver.duringWait = [&] {
        QString a, b;
        nestedExchange = ExchangeInsuranceRequest("2", a, b);
        nestedRead = ReadCardNo("1").has_value();
    };
    QString out1, out2;
    EXPECT_FALSE(ExchangeInsuranceRequest("2", out1, out2));
    boxes.expectOne(IMessageBoxes::Warning, "医保读卡失败,请重试");
    EXPECT_FALSE(nestedExchange);
    EXPECT_FALSE(nestedRead);
    EXPECT_TRUE(calls("ICK_DKH").isEmpty());
    EXPECT_EQ(driver.intervals.size(), 103u);  // one wait only
}

TEST_F(InsuranceExchangeTest, WithNoProgramRunningNothingIsWrittenAndTheAnswerIsEmpty)
{
    Program().IckSettings.COMIN = "1";
    QString out1 = "x", out2 = "y";
    EXPECT_TRUE(ExchangeInsuranceRequest("2", out1, out2));
    EXPECT_EQ(s(out1), "");
    EXPECT_EQ(s(Program().IckSettings.COMIN), "0");
    EXPECT_FALSE(QFileInfo::exists(yb + "/Request.txt"));
    EXPECT_TRUE(ticks.sources().empty());

    // Releasing the port asks only a program that holds it.
    CardReaderState().InsProgramRunning = "Y";
    Program().YbjkSettings.COMIN = "0";
    Program().IckSettings.COMIN = "1";
    EXPECT_TRUE(ExchangeInsuranceRequest("0"));
    EXPECT_EQ(s(Program().IckSettings.COMIN), "0");
    EXPECT_FALSE(QFileInfo::exists(yb + "/Request.txt"));
}

TEST_F(InsuranceExchangeTest, ReleasingThePortAsksBothPrograms)
{
    startProgram(program, yb, Program().YbjkSettings.EXE);
    startProgram(program2, tl, Program().TljkSettings.EXE);
    ASSERT_TRUE(DetectInsurancePrograms(""));
    Program().YbjkSettings.COMIN = "1";
    Program().TljkSettings.COMIN = "1";
    Program().IckSettings.COMIN = "1";
    answer(yb, "[control]\r\nreply=TRUE\r\nsuccess=TRUE\r\n");
    answer(tl, "[control]\r\nreply=TRUE\r\nsuccess=TRUE\r\n");
    {
        TickDriver driver(ticks, [this] { return answered(yb) && answered(tl); });
        EXPECT_TRUE(ExchangeInsuranceRequest("0"));
    }
    EXPECT_EQ(requests(yb), QByteArray("[control]\r\nRequest=true\r\n"));
    EXPECT_EQ(requests(tl), QByteArray("[control]\r\nRequest=true\r\n"));
    EXPECT_EQ(s(Program().IckSettings.COMIN), "0");

    // One program that refuses makes the release fail.
    Program().IckSettings.COMIN = "1";
    answer(tl, "[control]\r\nreply=TRUE\r\nsuccess=FALSE\r\n");
    {
        TickDriver driver(ticks, [this] { return answered(yb) && answered(tl); });
        EXPECT_FALSE(ExchangeInsuranceRequest("0"));
    }
    EXPECT_EQ(s(Program().IckSettings.COMIN), "1");
}

// The port is held by the insurance program: it must let the port go before the reader
// reads. When it refuses, the read fails with the reader's message and the reader is not
// asked; when it lets go, the card is read as usual.
TEST_F(InsuranceExchangeTest, APortTheProgramKeepsFailsTheReadWithTheReadersMessage)
{
    startProgram(program, yb, Program().YbjkSettings.EXE);
    Program().YbjkSettings.COMIN = "1";
    BuildCardSettings();
    script({"ICK_DKH|0|1100001700001|9100001700001"});
    std::optional<ChipCardRead> read;

    Program().IckSettings.COMIN = "1";
    answer(yb, "[control]\r\nreply=TRUE\r\nsuccess=FALSE\r\n");
    {
        TickDriver driver(ticks, [this] { return answered(yb); });
        EXPECT_FALSE((read = ReadCardNo("1"))) << "no card number was read";
    }
    EXPECT_TRUE(calls("ICK_DKH").isEmpty()) << "the held port is not read";
    EXPECT_EQ(s(numberOf(read)), "");
    expectWarnings({"读卡错误24:MW-RD-QV:SLE4442:24"});
    EXPECT_EQ(s(Program().IckSettings.COMIN), "1");
    EXPECT_EQ(requests(yb), QByteArray("[control]\r\nRequest=true\r\n"));

    answer(yb, "[control]\r\nreply=TRUE\r\nsuccess=TRUE\r\n");
    QFile::remove(yb + "/reply.txt");
    {
        TickDriver driver(ticks, [this] { return answered(yb); });
        ASSERT_TRUE((read = ReadCardNo("1")));
    }
    EXPECT_EQ(s(numberOf(read)), "1100001700001");
    EXPECT_EQ(s(innerOf(read)), "9100001700001");
    EXPECT_EQ(s(Program().IckSettings.COMIN), "0");
    EXPECT_EQ(readerCalls().size(), 1);
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(InsuranceExchangeTest, CpuCardAndIdentityCardReplies)
{
    startProgram(program, yb, Program().YbjkSettings.EXE);
    ASSERT_TRUE(DetectInsurancePrograms(""));
    auto run = [this](const QString& op, const QString& reply, QString& out1, QString& out2) {
        answer(yb, reply);
        TickDriver driver(ticks, [this] { return answered(yb); });
        return ExchangeInsuranceRequest(op, out1, out2);
    };
    QString out1, out2;

    // Op 1: kind "3" (8-character header), length "9" (18 characters), padded to 24.
    ASSERT_TRUE(run("1", "[r]\r\nreply=TRUE\r\nsuccess=TRUE\r\ncard=AB39HHHH123456789012345678ZZ\r\n", out1, out2));
    EXPECT_EQ(s(out1), "123456789012345678000000");
    EXPECT_EQ(s(Program().IckSettings.COMIN), "1");
    EXPECT_EQ(requests(yb), QByteArray("[reset]\r\nrequest=true\r\n"));
    EXPECT_FALSE(run("1", "[r]\r\nreply=TRUE\r\nsuccess=TRUE\r\ncard=AB3GHHHH1234\r\n", out1, out2));
    boxes.expectOne(IMessageBoxes::Warning, "医保读卡失败,非法卡类型！card=AB3GHHHH1234");
    EXPECT_FALSE(run("1", "[r]\r\nreply=TRUE\r\nsuccess=FALSE\r\n无卡\r\n", out1, out2));
    boxes.expectOne(IMessageBoxes::Warning, "医保读卡失败,无卡");

    // Op 3: a 16-character identity number is cut to 15, an 18-character one stays whole;
    // a first character that is not a digit goes.
    ASSERT_TRUE(run("3", "[r]\r\nreply=TRUE\r\nsuccess=TRUE\r\ncardno=YB77\r\nid0000=3501021988050500\r\n", out1, out2));
    EXPECT_EQ(s(out1), "350102198805050");
    EXPECT_EQ(s(out2), "YB77");
    ASSERT_TRUE(run("3", "[r]\r\nreply=TRUE\r\nsuccess=TRUE\r\ncardno=YB77\r\nid0000=X350102198805050021\r\n", out1, out2));
    EXPECT_EQ(s(out1), "350102198805050021");
    EXPECT_FALSE(run("3", "[r]\r\nreply=TRUE\r\nsuccess=TRUE\r\ncardno=YB77\r\nname=张三\r\n", out1, out2));
    boxes.expectOne(IMessageBoxes::Warning, "医保读卡失败,name=张三");
    EXPECT_EQ(s(out2), "");

    // Op 2 with a reply that is not a card number.
    EXPECT_FALSE(run("2", "[r]\r\nreply=TRUE\r\nsuccess=TRUE\r\nvalid0=FALSE\r\n", out1, out2));
    boxes.expectOne(IMessageBoxes::Warning, "医保读卡失败,valid0=FALSE");
    EXPECT_EQ(s(LastInsuranceReply().value(3)), "valid0=FALSE");
}

TEST_F(InsuranceExchangeTest, TheNhYktReaderReadsTheCpuCardThroughTheProgram)
{
    startProgram(program, yb, Program().YbjkSettings.EXE);
    answer(yb, "[r]\r\nreply=TRUE\r\nsuccess=TRUE\r\ncard=AB39HHHH123456789012345678\r\n");
    Program().IckSettings.ICKJ = "QV-NH-YKT;";
    Program().IckSettings.BRKL = "YB-ALL;";
    BuildCardSettings();
    TickDriver driver(ticks, [this] { return answered(yb); });
    std::optional<ChipCardRead> read;
    ASSERT_TRUE((read = ReadCardNo("1")));
    EXPECT_EQ(s(typeOf(read)), "YB-CPUK");
    EXPECT_EQ(s(numberOf(read)), "CPUK123456789012345678000000");
    EXPECT_EQ(s(innerOf(read)), s(numberOf(read)));
    EXPECT_EQ(s(Program().IckSettings.COMIN), "1");
    EXPECT_EQ(requests(yb), QByteArray("[reset]\r\nrequest=true\r\n"));
    EXPECT_TRUE(calls("ICK_DKH").isEmpty());
}

TEST_F(InsuranceExchangeTest, AnIdentityCardFindsTheHospitalCardOfItsHolder)
{
    sql("insert into IC_KLDM00 (KLDH00,KLLB00,KHQZBH,KLWBMC,SYBZ00) values ('YB-SFZH','1','SFZH','身份证',6)");
    const QString wide = ConvertIDNo15To18("350102880505002");
    ASSERT_EQ(wide.size(), 18);
    sql("insert into BM_BRXXB0 (BRID00,BRBLH0,BRXM00,YBID00) values (700011,'BL700011','辛','350102199001010011')");
    sql("insert into IC_YHXX00 (ICKH00,ICKNBH,KMH000,KLDH00,BRID00,ZT0000) values"
        " ('SFZH000000000000700011','SFZH000000000000700011','F700011','YB-SFZH',700011,'1'),"
        " (?,?,'F700012','YB-SFZH',700012,'1')",
        {"SFZH" + wide, "SFZH" + wide});
    startProgram(program, yb, Program().YbjkSettings.EXE);
    Program().IckSettings.AUTOO = "1";
    Program().IckSettings.BRKL = "YB-SFZH;";
    BuildCardSettings();
    auto read = [this](const QString& reply, QString& cardNo, QString& brid) {
        answer(yb, reply);
        TickDriver driver(ticks, [this] { return answered(yb); });
        QString face;
        int empNo = 0;
        return ReadICCard("1", cardNo, empNo, brid, face);
    };
    QString cardNo, brid;

    // Through the patient's insurance id: the holder's card without its prefix, then the
    // type's prefix again.
    ASSERT_TRUE(read("[r]\r\nreply=TRUE\r\nsuccess=TRUE\r\ncardno=INS1\r\nid0000=350102199001010011\r\n",
                     cardNo, brid));
    EXPECT_EQ(s(cardNo), "SFZH000000000000700011");
    EXPECT_EQ(s(brid), "700011");
    EXPECT_EQ(s(Program().YbjkSettings.COMIN), "1");

    // A 15-digit number is widened to 18 digits for the card number.
    ASSERT_TRUE(read("[r]\r\nreply=TRUE\r\nsuccess=TRUE\r\ncardno=INS2\r\nid0000=350102880505002\r\n", cardNo,
                     brid));
    EXPECT_EQ(s(cardNo), s("SFZH" + wide));
    EXPECT_EQ(s(brid), "700012");

    // A card nobody registered.
    EXPECT_FALSE(read("[r]\r\nreply=TRUE\r\nsuccess=TRUE\r\ncardno=INS3\r\nid0000=350102770101001\r\n", cardNo,
                      brid));
    expectWarnings({"请先在院内卡具上将该医保卡入库！如果入库不成功，那该卡可能是作废卡！", "读卡错误5:MW-RD-QV:YB-SFZH:5"});

    // A card the insurance program calls invalid.
    EXPECT_FALSE(read("[r]\r\nreply=TRUE\r\nsuccess=FALSE\r\nvalid0=FALSE\r\n", cardNo, brid));
    expectWarnings({"医保读卡失败,valid0=FALSE", "读卡错误21:MW-RD-QV:YB-SFZH:21"});
    EXPECT_TRUE(calls("ICK_DKH").isEmpty());
}

TEST_F(InsuranceExchangeTest, DecodingTheCpuCardValue)
{
    const struct {
        const char* value;
        bool ok;
        const char* number;
    } cases[] = {
        {"AB39HHHH123456789012345678", true, "123456789012345678000000"},
        {"AB0F123456789012345678901234567890", true, "123456789012345678901234567890"},
        {"AB1aXX12345678901234567890", true, "12345678901234567890" "0000"},
        {"AB77XXXXXX12345678901234", true, "12345678901234" "0000000000"},
        {"AB3GHHHH1234", false, ""},
        {"AB36HHHH1234", false, ""},
        {"AB8FHHHH1234", false, ""},
        {"AB3", false, ""},
    };
    for (const auto& c : cases) {
        QString n = "old";
        EXPECT_EQ(DecodeInsuranceCpuCard(c.value, n), c.ok) << c.value;
        EXPECT_EQ(s(n), c.number) << c.value;
    }
}

}  // namespace
