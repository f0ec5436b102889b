#include "common/WsParams.h"
#include "login/ProgramSettings.h"
#include "db/DataModule.h"
#include "db/Parameter.h"
#include "core/ProgramFolder.h"
#include "login/Session.h"
#include "support/TestDatabase.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// A stored parameter row; a null value is a row whose VALUE0 is NULL.
struct Row {
    const char* name;
    const char* value;
};

// What a global reads afterwards, as WsParamText writes it.
struct Expect {
    const char* global;
    const char* text;
};

// One load of the system parameters: the rows of XT_XTCS00, the Login.INI beside the
// program and the globals expected afterwards.
struct Round {
    const char* what;
    std::vector<Row> rows;
    std::vector<Expect> expect;
    const char* loginIni = "";
};

// The rows of these tests: every XT_XTCS00 row and every exam category (this executable's
// database, where other tests leave both empty), employees and departments 9801 to 9803,
// registration categories 9801 to 9899, and the dictionary rows that the loader reads.
class WsParamsLoad : public TestEnvironment {
protected:
    void SetUp() override
    {
        TestEnvironment::SetUp();
        clear();
        useOwnDataModule(&dm);
        dm.OpenWorking(testdb::ownerParams());
        qunsetenv("BROWSER");
    }
    void TearDown() override
    {
        TestEnvironment::TearDown();
        dm.CloseAll();
        clear();
        qunsetenv("BROWSER");
    }
    void clear()
    {
        db.exec("delete from XT_XTCS00");
        db.exec("delete from XT_YHCS00 where YGBH00 between 9801 and 9803");
        db.exec("delete from BM_YGBM00 where YGBH00 between 9801 and 9803");
        db.exec("delete from BM_GHLBB0 where LBBH00 between 9801 and 9899");
        db.exec("delete from BM_KSGHDY where BMBH00 between 9801 and 9803");
        db.exec("delete from SF_YSGHHB where GHYSBH between 9801 and 9803");
        db.exec("delete from BM_PS0000 where PSMC00 in ('皮试','其他')");
        db.exec("delete from BM_YBBRLB where BRLBMC='自费病人'");
        db.exec("delete from BM_TYZD00 where ZDMC00 in "
                "('肝功对应的诊断','肾功对应的诊断','智方危机值配置','居民健康档案提示的相关参数')");
        db.exec("delete from BM_JCLB00");
    }
    void parameter(const char* name, const char* value, const char* programs = "8")
    {
        db.exec({"insert into XT_XTCS00(NAME00,VALUE0,SYXT00) values(?,?,?)",
                {QString::fromUtf8(name), value ? QVariant(QString::fromUtf8(value)) : QVariant(QMetaType(QMetaType::QString)),
                 QString::fromUtf8(programs)}});
    }
    void loginIni(const char* text)
    {
        QFile f(QDir(dir.path()).filePath("Login.INI"));
        if (!*text) {
            f.remove();
            return;
        }
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    // The login's cache, then the loader.
    void loadSystem()
    {
        SysParameter = std::make_unique<Tparameter>(dm.DBHis, "8");
        LoadCachedSettings(SysParameter.get());
        LoadSystemParams();
    }
    void run(const Round& r)
    {
        db.exec("delete from XT_XTCS00");
        for (const Row& row : r.rows)
            parameter(row.name, row.value);
        loginIni(r.loginIni);
        ASSERT_NO_THROW(loadSystem()) << r.what;
        for (const Expect& e : r.expect)
            EXPECT_EQ(text(e.global), QString::fromUtf8(e.text)) << r.what << ": " << e.global;
    }
    static QString text(const char* global)
    {
        return WsParamText(WsParams, QString::fromLatin1(global)).value_or(QStringLiteral("<not in the table>"));
    }

    TestSession db{"wsparams_rows", true};
    TfrmDB dm;
};

TEST_F(WsParamsLoad, EachKindConvertsTheStoredText)
{
    const Round rounds[] = {
        {"texts",
         {{"YS_EKYSZNDLER", " Y "}, {"YS_FYZLDSFZJJZ", nullptr}, {"YS_YYHZDDYID", " Y "}, {"YS_SRZDYZD", " n "},
          {"YS_ZYYBRCF", " y"}, {"YS_PACSTWBGWZ", " http://pacs/报告 "}, {"XT_LISCJDM", " ab1 "},
          {"YS_YPMRSZ", "x"}},
         {{"YS_EKYSZNDLER", "Y"}, {"YS_FYZLDSFZJJZ", ""}, {"YS_YYHZDDYID", " Y "}, {"YS_SRZDYZD", "N"},
          {"YS_ZYYBRCF", " Y"}, {"YS_PACSTWBGWZ", "http://pacs/报告"}, {"XT_LISCJDM", "AB1"},
          {"YS_YPMRSZ_SYS", "Y"}, {"YS_YPMRSZ", "Y"}}},
        {"yes/no read from a text as it was compared",
         {{"YS_SFFYCXTJ", " Y "}, {"YS_SFQYSGXT", nullptr}, {"YS_HZJMTSCL", " Y "}, {"YS_SFDZDCSYZD", " y "},
          {"YS_SFXSJSL", "x"}, {"YS_GHLRZDSFXXQBZD", " n "}, {"YS_CF_SAVE_YPKCSL", " n"}},
         {{"YS_SFFYCXTJ", "Y"}, {"YS_SFQYSGXT", "N"}, {"YS_HZJMTSCL", "N"}, {"YS_SFDZDCSYZD", "Y"},
          {"YS_SFXSJSL", "Y"}, {"YS_GHLRZDSFXXQBZD", "N"}, {"YS_CF_SAVE_YPKCSL", "Y"}}},
        {"letters read from a text",
         {{"YS_CFXEFS", " N "}, {"YS_BCHZJJZ", "MM"}, {"YS_SFTSGH", " y "}, {"YS_YSSFBJDZDXX", "m"}},
         {{"YS_CFXEFS", "N"}, {"YS_BCHZJJZ", ""}, {"YS_SFTSGH", "Y"}, {"YS_YSSFBJDZDXX", "m"}}},
        {"characters",
         {{"MZYS_YBBRYXGH", " n "}, {"XT_CFYS", " y"}, {"MZYS_SFDYJYSQD", "y"}, {"MZYS_GHLBTSYZ", "n"},
          {"YS_LRBSXZ", " a"}, {"XT_GHDJXZ", nullptr}, {"MZYS_GHZJBC", "是"}, {"YS_BSYGRZD", "yes"},
          {"YS_brcx", nullptr}},
         {{"MZYS_YBBRYXGH", "N"}, {"XT_CFYS", " "}, {"MZYS_SFDYJYSQD", "Y"}, {"MZYS_GHLBTSYZ", "n"},
          {"YS_LRBSXZ", "a"}, {"XT_GHDJXZ", ""}, {"MZYS_GHZJBC", "?"}, {"YS_BSYGRZD", "Y"}, {"YS_brcx", "N"}}},
        {"character flags",
         {{"YS_HSZYGH", " y "}, {"YS_ZHXMXZ", "x"}, {"YS_SFSYPASSXT", nullptr}, {"YS_YSSFXZGHLB", "n"},
          {"YS_PBYSDKGH", "x"}, {"YS_JYDGZXKS", nullptr}, {"YS_TSBZXZCFXM", "m"}, {"YS_SFSYDTPASSXT", "q"},
          {"YS_QYXMZSBS", "Y"}, {"YS_SFTCXZTSBZCT", "g2"}, {"YS_DWKSFJRBLYM", "m"}},
         {{"YS_HSZYGH", "Y"}, {"YS_ZHXMXZ", "N"}, {"YS_SFSYPASSXT", "N"}, {"YS_YSSFXZGHLB", "N"},
          {"YS_PBYSDKGH", "Y"}, {"YS_JYDGZXKS", "Y"}, {"YS_TSBZXZCFXM", "M"}, {"YS_SFSYDTPASSXT", "N"},
          {"YS_QYXMZSBS", "Y"}, {"YS_SFTCXZTSBZCT", "G"}, {"YS_DWKSFJRBLYM", "M"}}},
        {"character flags, other states",
         {{"YS_SFTCXZTSBZCT", "x"}, {"YS_DWKSFJRBLYM", "q"}, {"YS_LRXYCFKZYS", "d"}},
         {{"YS_SFTCXZTSBZCT", "N"}, {"YS_DWKSFJRBLYM", "Y"}, {"YS_LRXYCFKZYS", "N"}}},
        {"delimited lists",
         {{"YJ_ZDKSYXQXMZX", " 1,2 "}, {"YS_CYPBDKZJDKYSIDC", "N"}, {"YS_CYPBYSYXDKYSBHC", " 12 "}},
         {{"YJ_ZDKSYXQXMZX", ",1,2,"}, {"YS_CYPBDKZJDKYSIDC", "N"}, {"YS_CYPBYSYXDKYSBHC", ",12,"}}},
        {"Booleans and the digit of the log layout",
         {{"YS_BRXXB0_QYJZHZ", "Y"}, {"YF_ZYCF_SFSH", " y "}, {"YS_ZYSFDJ", "N"}, {"YS_MZYSRZGS", "0"}},
         {{"YS_BRXXB0_QYJZHZ", "false"}, {"YF_ZYCF_SFSH", "true"}, {"YS_ZYSFDJ", "false"}, {"YS_MZYSRZGS", "0"}}},
        {"Booleans and the digit, other values",
         {{"YS_BRXXB0_QYJZHZ", "n"}, {"YF_ZYCF_SFSH", "N"}, {"YS_ZYSFDJ", "yes"}, {"YS_MZYSRZGS", "3x"}},
         {{"YS_BRXXB0_QYJZHZ", "true"}, {"YF_ZYCF_SFSH", "false"}, {"YS_ZYSFDJ", "false"}, {"YS_MZYSRZGS", "3"}}},
        {"the digit of the log layout, no digit",
         {{"YS_MZYSRZGS", " 2"}},
         {{"YS_MZYSRZGS", "0"}}},
        {"numbers",
         {{"YS_ZYMRTS", "5"}, {"YS_BLFONTSIZE", "12"}, {"YS_BLBLANKROWS", "2"}, {"YS_CRBDJZDYID", " 42 "},
          {"YY_YYSFXMID", "-3"}, {"YY_YYTQTS", "x"}, {"YS_BLPAGEWIDTH", "190.5"}, {"YS_BLPAGEHEIGHT", "270"},
          {"YS_CFXXB0_DCFXE", "100.25"}, {"YS_YBBRDZCFXE", "abc"}, {"YS_jcdxz0", "3.5"}},
         {{"YS_ZYMRTS", "5"}, {"YS_BLFONTSIZE", "12"}, {"YS_BLBLANKROWS", "2"}, {"YS_CRBDJZDYID", "42"},
          {"YY_YYSFXMID", "-3"}, {"YY_YYTQTS", "7"}, {"YS_BLPAGEWIDTH", "190.5"}, {"YS_BLPAGEHEIGHT", "270"},
          {"YS_CFXXB0_DCFXE", "100.25"}, {"YS_YBBRDZCFXE", "0"}, {"YS_JCDXZ0", "3.5"}}},
        {"numbers that are not",
         {{"YS_ZYMRTS", " 5"}, {"YS_BLFONTSIZE", "big"}, {"YS_BLBLANKROWS", "1.5"}, {"YS_CRBDJZDYID", "4 2"},
          {"YS_BLPAGEWIDTH", "wide"}, {"YS_BLPAGEHEIGHT", "1,5"}, {"YS_JCDXZ0", "3.5"}},
         {{"YS_ZYMRTS", "3"}, {"YS_BLFONTSIZE", "16"}, {"YS_BLBLANKROWS", "15"}, {"YS_CRBDJZDYID", "0"},
          {"YS_BLPAGEWIDTH", "182"}, {"YS_BLPAGEHEIGHT", "257"}, {"YS_JCDXZ0", "0"}}},
        {"names are compared as spelled",
         {{"YS_BRCX", "Y"}, {"ys_thbzpd", "Y"}, {"ys_sffycxtj", "Y"}, {" YS_SFQYSGXT", "Y"}},
         {{"YS_brcx", "N"}, {"ys_THBZPD", "N"}, {"YS_SFFYCXTJ", "N"}, {"YS_SFQYSGXT", "N"}}},
        {"code lists", {{"YS_JCYPCZLXMLB", "4','5"}}, {{"YS_JCYPCZLXMLB", "4,5"}}},
        {"code lists are never cut",
         {{"YS_JCYPCZLXMLB", " 1','2','3','4','5','6','7 "}},
         {{"YS_JCYPCZLXMLB", "1,2,3,4,5,6,7"}}},
        {"code lists are data", {{"YS_JCYPCZLXMLB", "4') or ('1'='1"}}, {{"YS_JCYPCZLXMLB", "4) or (1=1"}}},
        {"one code", {{"YS_JCYPCZLXMLB", "3"}}, {{"YS_JCYPCZLXMLB", "3"}}},
        {"lists",
         {{"YF_TDGSW7DCS", "3"}, {"YF_CFDYGSCS", "1,2,3"}, {"YF_CFDYGSCS2", "黑体 , 9"}},
         {{"YF_TDGSW7DCS_ITEMS", "3|250|N"},
          {"YF_CFDYGSCS_ITEMS", "1|2|3|黑体|9|5|82|135|宋体|10|7|14|Y|10|5|Y|N|N"}}},
        {"lists beyond their slots",
         {{"YF_TDGSW7DCS", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31"}},
         {{"YF_TDGSW7DCS_ITEMS", "1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|17|18|19|20|21|22|23|24|25|26|27|28|29"}}},
    };
    for (const Round& r : rounds)
        run(r);
}

// The code lists go into a statement as one bound array, as the exam lists and the
// prescription pages use them.
TEST_F(WsParamsLoad, CodeListsAreBoundAsArrays)
{
    parameter("YS_JCYPCZLXMLB", "4','5");
    parameter("XT_XYCYTCF", "Y");
    loadSystem();
    const QString classes = QStringLiteral("(values ('3'), ('4'), ('5'), ('0'), ('1'), (NULL)) v(c)");
    auto kept = [&](const QString& condition, const QStringList& codes) {
        QStringList r;
        auto q = dm.DBHis.exec({"select c from " + classes + " where " + condition + " order by c", {QVariant(codes)}});
        while (q.next())
            r << q.value(0).toString();
        return r;
    };
    EXPECT_EQ(kept("c <> ALL(?)", WsParams.YS_JCYPCZLXMLB), QStringList({"0", "1", "3"}))
        << "as \"not in ('4','5')\" left them: no NULL class";
    EXPECT_EQ(kept("c = ANY(?)", WsParams.WesternRxDrugClasses), QStringList({"0", "1", "3"}));
    EXPECT_EQ(kept("c = ANY(?)", WsParams.PatentRxDrugClasses), QStringList({"0", "1", "3"}));
    ResetWsParams();
    EXPECT_EQ(kept("c <> ALL(?)", WsParams.YS_JCYPCZLXMLB), QStringList({"0", "1", "3", "5"}));
    EXPECT_EQ(kept("c <> ALL(?)", QStringList()), QStringList({"0", "1", "3", "4", "5", ""}))
        << "an empty list leaves out nothing, not even a row without a class";
    EXPECT_FALSE(dm.DBHis.inTransaction());
}

TEST_F(WsParamsLoad, CachedKeysFollowTheirRules)
{
    const Round rounds[] = {
        {"A:5", {{"YS_XZCXTSBMYF", "A:5"}},
         {{"YS_XZCXTSBMYF", "A:5"}, {"YS_XZCXTSBMYF_1", "A"}, {"YS_XZCXTSBMYF_2", ""}, {"YS_XZCXTSBMYF_3", "5"}}},
        {"A:B", {{"YS_XZCXTSBMYF", "A:B"}},
         {{"YS_XZCXTSBMYF_1", "A"}, {"YS_XZCXTSBMYF_2", ""}, {"YS_XZCXTSBMYF_3", "1"}}},
        {"no colon", {{"YS_XZCXTSBMYF", "AB"}},
         {{"YS_XZCXTSBMYF_1", ""}, {"YS_XZCXTSBMYF_2", ""}, {"YS_XZCXTSBMYF_3", "1"}}},
        {"A:B:7", {{"YS_XZCXTSBMYF", "A:B:7"}},
         {{"YS_XZCXTSBMYF_1", "A"}, {"YS_XZCXTSBMYF_2", "B"}, {"YS_XZCXTSBMYF_3", "7"}}},
        {"A:B:x", {{"YS_XZCXTSBMYF", "A:B:x"}},
         {{"YS_XZCXTSBMYF_1", "A"}, {"YS_XZCXTSBMYF_2", "B"}, {"YS_XZCXTSBMYF_3", "1"}}},
        {"flag and address off", {{"YS_OSZJYYURL", "N;http://yy/"}, {"YS_KZDZJCSQKS", "N;101,102"}},
         {{"YS_OSZJYYURL", "N;http://yy/"}, {"YS_OSZJYYURL_ON", "N"}, {"YS_KZDZJCSQKS_LIST", "101,102"}}},
        {"flag and address on", {{"YS_OSZJYYURL", "Y;http://yy/"}, {"YS_KZDZJCSQKS", "Y;101"}},
         {{"YS_OSZJYYURL_ON", "Y"}, {"YS_KZDZJCSQKS_LIST", ""}}},
        {"address alone", {{"YS_OSZJYYURL", "http://yy/"}, {"YS_KZDZJCSQKS", "N"}},
         {{"YS_OSZJYYURL_ON", "Y"}, {"YS_KZDZJCSQKS_LIST", ""}}},
        {"flag alone", {{"YS_OSZJYYURL", "N"}}, {{"YS_OSZJYYURL_ON", "N"}}},
        {"anything but N is Y", {{"YS_JYXMLRZDBC", "x"}, {"YS_YPMRSZ", "N"}},
         {{"YS_JYXMLRZDBC", "Y"}, {"YS_YPMRSZ_SYS", "N"}}},
        {"N stays N", {{"YS_JYXMLRZDBC", "N"}, {"YS_YPMRSZ", "maybe"}},
         {{"YS_JYXMLRZDBC", "N"}, {"YS_YPMRSZ_SYS", "Y"}}},
        {"a date of 8 characters", {{"YS_XSSCGHZDRQ", "20240101"}, {"YS_LNJCXMLRFLKD", "5"}},
         {{"YS_XSSCGHZDRQ", "20240101"}, {"YS_LNJCXMLRFLKD", "5"}}},
        {"anything else", {{"YS_XSSCGHZDRQ", "2024010"}, {"YS_LNJCXMLRFLKD", "-2"}},
         {{"YS_XSSCGHZDRQ", ""}, {"YS_LNJCXMLRFLKD", "0"}}},
        {"not a number", {{"YS_LNJCXMLRFLKD", "x"}}, {{"YS_LNJCXMLRFLKD", "0"}}},
        {"an empty value gives the default", {{"YS_GHSBTSZK", nullptr}, {"YS_YYSYTSTS", "  "}},
         {{"YS_GHSBTSZK", "N"}, {"YS_YYSYTSTS", "N;0"}}},
        {"one key in both reads", {{"YS_YYCXZNCXBYS", " Y "}}, {{"YS_YYCXZNCXBYS", "Y"}}},
        {"the row of MZYS_CKPCPD with value 1", {{"MZYS_CKPCPD", "1"}},
         {{"MZYS_CKPCPD_1", "true"}, {"MZYS_CKPCPD_3", "N"}}},
        {"the row of MZYS_CKPCPD with value 3", {{"MZYS_CKPCPD", "3"}},
         {{"MZYS_CKPCPD_1", "false"}, {"MZYS_CKPCPD_3", "Y"}}},
    };
    for (const Round& r : rounds)
        run(r);
}

TEST_F(WsParamsLoad, KeysWithARuleOfTheirOwn)
{
    db.exec("insert into BM_YBBRLB(BRLBMC,YBZXLB,YBBRLB,FBBH00) values('自费病人','09','91','1')");
    const Round rounds[] = {
        {"the second laboratory interface, its row first", {{"XT_MZJYJK", " Y"}, {"XT_GZYJJYXTJK", "A"}},
         {{"XT_GZYJJYXTJK", "X"}}},
        {"the second laboratory interface, its row last", {{"XT_GZYJJYXTJK", "A"}, {"XT_MZJYJK", "Yes"}},
         {{"XT_GZYJJYXTJK", "X"}}},
        {"the first laboratory interface", {{"XT_GZYJJYXTJK", " lis"}, {"XT_MZJYJK", "N"}},
         {{"XT_GZYJJYXTJK", "l"}, {"XT_MZJYJK", "N"}}},
        {"patent drugs on western prescriptions", {{"XT_XYCYTCF", " Y "}},
         {{"XT_XYCYTCF", "Y"}, {"WesternRxDrugClasses", "0,1,3"}, {"PatentRxDrugClasses", "1,0,3"}}},
        {"prescriptions apart", {{"XT_XYCYTCF", "N"}}, {{"WesternRxDrugClasses", "0,3"}, {"PatentRxDrugClasses", "1,3"}}},
        {"digits", {{"YS_ZYCFBCBTSBRNY", "12"}}, {{"YS_ZYCFBCBTSBRNY", "12"}}},
        {"digits with a blank", {{"YS_ZYCFBCBTSBRNY", " 12"}}, {{"YS_ZYCFBCBTSBRNY", "0"}}},
        {"not only digits", {{"YS_ZYCFBCBTSBRNY", "1a"}}, {{"YS_ZYCFBCBTSBRNY", "0"}}},
        {"M turns it off", {{"YS_SFBXYZDCNBCGH", " M "}},
         {{"YS_SFBXYZDCNBCGH", "N"}, {"YS_SFBXYZDCNBCGH_VALUE", "N"}}},
        {"another value is kept apart", {{"YS_SFBXYZDCNBCGH", "X"}},
         {{"YS_SFBXYZDCNBCGH", "Y"}, {"YS_SFBXYZDCNBCGH_VALUE", "X"}}},
        {"M shows and keeps its mode", {{"MZYS_ZLDSFXSSM", "m"}},
         {{"MZYS_ZLDSFXSSM", "Y"}, {"MZYS_ZLDSFXSSM_MODE", "M"}}},
        {"another mode", {{"MZYS_ZLDSFXSSM", "d"}}, {{"MZYS_ZLDSFXSSM", "D"}, {"MZYS_ZLDSFXSSM_MODE", "D"}}},
        {"a limit alone", {{"YS_YZCFXZSL", " 5 "}}, {{"YS_YZCFXZSL", "5"}, {"YS_YZCFXZSL_FLAG", "Y"}}},
        {"a limit and its flag", {{"YS_YZCFXZSL", "5a,n"}}, {{"YS_YZCFXZSL", "5A"}, {"YS_YZCFXZSL_FLAG", "N"}}},
        {"a limit and an empty flag", {{"YS_YZCFXZSL", "5,"}}, {{"YS_YZCFXZSL", "5"}, {"YS_YZCFXZSL_FLAG", "Y"}}},
        {"four pieces", {{"YS_JKXXDZ_NEW", "a;b;c;d;e"}},
         {{"YS_JKXXDZ_NEW", "a;b;c;d;e"}, {"YS_JKXXDZ_NEW_1", "a"}, {"YS_JKXXDZ_NEW_2", "b"},
          {"YS_JKXXDZ_NEW_3", "c"}, {"YS_JKXXDZ_NEW_4", "d;e"}, {"YS_JKXXDZ_NEW_5", "N"}}},
        {"pieces missing", {{"YS_JKXXDZ_NEW", "a;b"}},
         {{"YS_JKXXDZ_NEW_1", "a"}, {"YS_JKXXDZ_NEW_2", ""}, {"YS_JKXXDZ_NEW_3", ""}, {"YS_JKXXDZ_NEW_4", "b"}}},
        {"switched off", {{"YS_JKXXDZ_NEW", "N"}}, {{"YS_JKXXDZ_NEW_1", ""}, {"YS_JKXXDZ_NEW_4", ""}}},
        {"diagnoses required", {{"YS_LRZDXZ", " 6"}}, {{"YS_LRZDXZ", "6"}}, "[OTHER]\nYXBTZD=N\n"},
        {"diagnoses optional on this workstation", {{"YS_LRZDXZ", "6"}}, {{"YS_LRZDXZ", "0"}}, "[other]\nyxbtzd=Y\n"},
        {"the doctor's note", {{"YS_JZLGMFH", "y"}}, {{"YS_JZLGMFH", "Y"}, {"JZBRMFH", "复诊请带病历"}},
         "[OTHER]\nJZBRMFH=复诊请带病历\n"},
        {"no note", {{"YS_JZLGMFH", "n"}}, {{"YS_JZLGMFH", "N"}, {"JZBRMFH", ""}}, "[OTHER]\nJZBRMFH=复诊请带病历\n"},
        {"D with a list", {{"YS_ZJWSFTSJZ", " d:1,2 "}}, {{"YS_ZJWSFTSJZ", "D"}, {"YS_ZJWSFTSJZ_LIST", "1,2"}}},
        {"another mode", {{"YS_ZJWSFTSJZ", "q"}}, {{"YS_ZJWSFTSJZ", "N"}, {"YS_ZJWSFTSJZ_LIST", ""}}},
        {"M keeps no list", {{"YS_ZJWSFTSJZ", "m:3"}}, {{"YS_ZJWSFTSJZ", "M"}, {"YS_ZJWSFTSJZ_LIST", ""}}},
        {"a self-pay category", {{"YS_ZFBRZFBLYBLB", " 自费病人 "}},
         {{"YS_ZFBRZFBLYBLB", "自费病人"}, {"SelfPayYbzxlb", "09"}, {"SelfPayYbbrlb", "91"}, {"SelfPayFbbh00", "1"}}},
        {"an unknown category", {{"YS_ZFBRZFBLYBLB", "没有这类病人"}},
         {{"YS_ZFBRZFBLYBLB", "-1"}, {"SelfPayYbzxlb", ""}, {"SelfPayFbbh00", ""}}},
        {"the workstation's desk", {{"YS_JCSSZLDBCHSFZDTCGJCK", "Y"}}, {{"YS_JCSSZLDBCHSFZDTCGJCK", "Q"}},
         "[OTHER]\nTCQBDJGJCK=Q\n"},
        {"no desk setting", {{"YS_JCSSZLDBCHSFZDTCGJCK", "Y"}}, {{"YS_JCSSZLDBCHSFZDTCGJCK", "N"}}},
        {"not asked", {{"YS_JCSSZLDBCHSFZDTCGJCK", "X"}}, {{"YS_JCSSZLDBCHSFZDTCGJCK", "X"}}, "[OTHER]\nTCQBDJGJCK=Q\n"},
        {"a print template without the workstation's consent", {{"YS_YJZXDZDYID", "12"}}, {{"YS_YJZXDZDYID", "N"}}},
        {"a print template printed here", {{"YS_YJZXDZDYID", "12"}}, {{"YS_YJZXDZDYID", "12"}},
         "[打印参数]\n本科室执行后自动打印=Y\n"},
    };
    for (const Round& r : rounds)
        run(r);
}

// The typed value of a setting that its readers compare as a code, as a word: "yes"/"no"
// for a flag, the enumerator's name, "none" for a letter that no enumerator names.
QString Typed(const char* setting)
{
    const QString n = QString::fromLatin1(setting);
    auto yes = [](bool b) { return b ? QStringLiteral("yes") : QStringLiteral("no"); };
    if (n == u"YS_JYXMLRFS")
        return yes(WsParams.YS_JYXMLRFS);
    if (n == u"YS_ZYMRFYCSMRFS")
        return yes(WsParams.YS_ZYMRFYCSMRFS);
    if (n == u"YS_LXLRJCJYSFBDCTCTSBZTS")
        return yes(WsParams.YS_LXLRJCJYSFBDCTCTSBZTS);
    if (n == u"YS_OSZJYYURL")
        return yes(WsParams.InClinicAppointmentOn);
    if (n == u"YS_JKXXDZ_NEW")
        return yes(WsParams.HealthNetOn);
    if (n == u"YS_ZFBRZFBLYBLB")
        return yes(WsParams.SelfPayCategoryFound);
    if (n == u"YS_FYJKURL")
        return yes(WsParams.MaternalChildOn);
    if (n == u"YS_YZCFXZSL")
        return yes(WsParams.YS_YZCFXZSL_FLAG);
    const auto yn = [](Yn v) {
        switch (v) {
        case Yn::No: return QStringLiteral("No");
        case Yn::Yes: return QStringLiteral("Yes");
        }
        return QStringLiteral("none");
    };
    if (n == u"YS_CRBDJSFQFLBMD")
        return yn(WsParams.YS_CRBDJSFQFLBMD);
    if (n == u"YS_SFBXYZDCNBCGH")
        return yn(WsParams.YS_SFBXYZDCNBCGH);
    if (n == u"YS_ZJCFSCFMRWZ") {
        switch (WsParams.YS_ZJCFSCFMRWZ) {
        case RxEntryColumn::Group: return QStringLiteral("Group");
        case RxEntryColumn::Drug: return QStringLiteral("Drug");
        }
        return QStringLiteral("none");
    }
    if (n == u"YS_JYXMLRFS_HB") {
        switch (WsParams.YS_JYXMLRFS_HB) {
        case LabPanel::Separate: return QStringLiteral("Separate");
        case LabPanel::Combined: return QStringLiteral("Combined");
        }
        return QStringLiteral("none");
    }
    if (n == u"YS_MZCFSFTD") {
        switch (WsParams.YS_MZCFSFTD) {
        case PrescriptionPrinting::Off: return QStringLiteral("Off");
        case PrescriptionPrinting::AtOnce: return QStringLiteral("AtOnce");
        }
        return QStringLiteral("none");
    }
    if (n == u"YS_MXBDJ") {
        switch (WsParams.YS_MXBDJ) {
        case ChronicRegistration::None: return QStringLiteral("None");
        case ChronicRegistration::Button: return QStringLiteral("Button");
        }
        return QStringLiteral("none");
    }
    if (n == u"YS_SFQYDZQB") {
        switch (WsParams.YS_SFQYDZQB) {
        case CardWallet::Off: return QStringLiteral("Off");
        case CardWallet::On: return QStringLiteral("On");
        case CardWallet::Ask: return QStringLiteral("Ask");
        }
        return QStringLiteral("none");
    }
    const auto ynm = [](YesNoM v) {
        switch (v) {
        case YesNoM::No: return QStringLiteral("No");
        case YesNoM::Yes: return QStringLiteral("Yes");
        case YesNoM::M: return QStringLiteral("M");
        }
        return QStringLiteral("none");
    };
    if (n == u"YS_FYZLDSFZJJZ")
        return ynm(WsParams.YS_FYZLDSFZJJZ);
    if (n == u"YS_ZDBZSRSFXSBW")
        return ynm(WsParams.YS_ZDBZSRSFXSBW);
    if (n == u"SF_SFQYDZQB")
        return yes(WsParams.SF_SFQYDZQB);
    return QStringLiteral("<not typed here>");
}

// Each stored text of a setting that readers compare as a code gives at load the typed
// value that the compare with the text always gave: the loader and the parameter cache
// trim blanks (and, for the settings whose readers all trimmed once more, every other
// space such as the no-break and the ideographic one); an empty, lower-case or unknown
// value and a missing row keep their meaning. nullptr is a row whose VALUE0 is NULL, as an
// empty text is stored; kMissing no row at all.
TEST_F(WsParamsLoad, CodesAreTypedAsTheirReadersAlwaysComparedTheText)
{
    db.exec("insert into BM_YBBRLB(BRLBMC,YBZXLB,YBBRLB,FBBH00) values('自费病人','09','91','1')");
    static const char kMissing[] = "<no row>";
    struct Typing {
        const char* setting;
        const char* stored;
        const char* typed;
    };
    const Typing table[] = {
        // "1" the LN catalogue
        {"YS_JYXMLRFS", kMissing, "no"}, {"YS_JYXMLRFS", nullptr, "no"}, {"YS_JYXMLRFS", "1", "yes"},
        {"YS_JYXMLRFS", " 1\t", "yes"}, {"YS_JYXMLRFS", "0", "no"}, {"YS_JYXMLRFS", "11", "no"},
        {"YS_JYXMLRFS", "\u00a01", "no"}, {"YS_JYXMLRFS", "2", "no"},
        // "0" apart, "1" on one page, anything else neither
        {"YS_JYXMLRFS_HB", kMissing, "Separate"}, {"YS_JYXMLRFS_HB", nullptr, "none"},
        {"YS_JYXMLRFS_HB", "0", "Separate"}, {"YS_JYXMLRFS_HB", " 1 ", "Combined"}, {"YS_JYXMLRFS_HB", "2", "none"},
        {"YS_JYXMLRFS_HB", "01", "none"}, {"YS_JYXMLRFS_HB", "\u30001", "none"},
        // "1" the first times-per-day item
        {"YS_ZYMRFYCSMRFS", kMissing, "no"}, {"YS_ZYMRFYCSMRFS", "1", "yes"}, {"YS_ZYMRFYCSMRFS", " 1", "yes"},
        {"YS_ZYMRFYCSMRFS", "0", "no"}, {"YS_ZYMRFYCSMRFS", "2", "no"}, {"YS_ZYMRFYCSMRFS", nullptr, "no"},
        // "7" prints at once
        {"YS_MZCFSFTD", kMissing, "Off"}, {"YS_MZCFSFTD", "N", "Off"}, {"YS_MZCFSFTD", "7", "AtOnce"},
        {"YS_MZCFSFTD", " 7\t", "AtOnce"}, {"YS_MZCFSFTD", "77", "none"}, {"YS_MZCFSFTD", "\u00a07", "none"},
        {"YS_MZCFSFTD", "n", "none"}, {"YS_MZCFSFTD", nullptr, "none"},
        // "0" no registration, "1" its button
        {"YS_MXBDJ", kMissing, "None"}, {"YS_MXBDJ", "0", "None"}, {"YS_MXBDJ", " 1", "Button"},
        {"YS_MXBDJ", "2", "none"}, {"YS_MXBDJ", "00", "none"}, {"YS_MXBDJ", nullptr, "none"},
        // the card wallet: "0" off, "1" on, "2" after asking
        {"YS_SFQYDZQB", kMissing, "Off"}, {"YS_SFQYDZQB", "0", "Off"}, {"YS_SFQYDZQB", "1", "On"},
        {"YS_SFQYDZQB", " 2 ", "Ask"}, {"YS_SFQYDZQB", "3", "none"}, {"YS_SFQYDZQB", "\uff11", "none"},
        {"YS_SFQYDZQB", nullptr, "none"},
        // "Y" the requests deleted after the save, "M" the doctor asked first; trimmed of
        // every space
        {"YS_FYZLDSFZJJZ", kMissing, "No"}, {"YS_FYZLDSFZJJZ", "N", "No"}, {"YS_FYZLDSFZJJZ", "Y", "Yes"},
        {"YS_FYZLDSFZJJZ", " y", "none"}, {"YS_FYZLDSFZJJZ", "M", "M"}, {"YS_FYZLDSFZJJZ", "\u00a0M\u3000", "M"},
        {"YS_FYZLDSFZJJZ", "YM", "none"}, {"YS_FYZLDSFZJJZ", nullptr, "none"},
        // yes unless "N", trimmed of every space
        {"YS_LXLRJCJYSFBDCTCTSBZTS", kMissing, "no"}, {"YS_LXLRJCJYSFBDCTCTSBZTS", "N", "no"},
        {"YS_LXLRJCJYSFBDCTCTSBZTS", " N\t", "no"}, {"YS_LXLRJCJYSFBDCTCTSBZTS", "\u3000N", "no"},
        {"YS_LXLRJCJYSFBDCTCTSBZTS", "n", "yes"}, {"YS_LXLRJCJYSFBDCTCTSBZTS", "Y", "yes"},
        {"YS_LXLRJCJYSFBDCTCTSBZTS", "NN", "yes"}, {"YS_LXLRJCJYSFBDCTCTSBZTS", nullptr, "yes"},
        // the address as cached, trimmed of blanks; an empty value is the cache's default "N"
        {"YS_OSZJYYURL", kMissing, "no"}, {"YS_OSZJYYURL", "N", "no"}, {"YS_OSZJYYURL", nullptr, "no"},
        {"YS_OSZJYYURL", " N", "no"}, {"YS_OSZJYYURL", "\u00a0N", "yes"}, {"YS_OSZJYYURL", "n", "yes"}, {"YS_OSZJYYURL", "N;http://yy/", "yes"},
        {"YS_OSZJYYURL", "http://yy/", "yes"},
        // the health net's address, trimmed; an empty value is not "N"
        {"YS_JKXXDZ_NEW", kMissing, "no"}, {"YS_JKXXDZ_NEW", "N", "no"}, {"YS_JKXXDZ_NEW", " N\t", "no"},
        {"YS_JKXXDZ_NEW", nullptr, "yes"}, {"YS_JKXXDZ_NEW", "n", "yes"}, {"YS_JKXXDZ_NEW", "a;b", "yes"},
        // a self-pay category that the dictionary has
        {"YS_ZFBRZFBLYBLB", kMissing, "no"}, {"YS_ZFBRZFBLYBLB", "-1", "no"}, {"YS_ZFBRZFBLYBLB", " 自费病人 ", "yes"},
        {"YS_ZFBRZFBLYBLB", "没有这类病人", "no"}, {"YS_ZFBRZFBLYBLB", nullptr, "no"},
        // the maternal and child address as cached, trimmed of blanks; an empty value is "N"
        {"YS_FYJKURL", kMissing, "no"}, {"YS_FYJKURL", "N", "no"}, {"YS_FYJKURL", nullptr, "no"},
        {"YS_FYJKURL", " N", "no"}, {"YS_FYJKURL", "N\u3000", "yes"}, {"YS_FYJKURL", "n", "yes"},
        {"YS_FYJKURL", "http://fy/", "yes"},
        // the flag after the limit counts every line unless it is other than "Y"
        {"YS_YZCFXZSL", kMissing, "yes"}, {"YS_YZCFXZSL", " 5 ", "yes"}, {"YS_YZCFXZSL", "5a,n", "no"},
        {"YS_YZCFXZSL", "5,", "yes"}, {"YS_YZCFXZSL", "5, y ", "yes"}, {"YS_YZCFXZSL", "5,x", "no"},
        {"YS_YZCFXZSL", nullptr, "yes"},
        // syphilis apart only for "Y" as stored, its sub-types along only for "N" as stored
        {"YS_CRBDJSFQFLBMD", kMissing, "No"}, {"YS_CRBDJSFQFLBMD", "Y", "Yes"}, {"YS_CRBDJSFQFLBMD", "N", "No"},
        {"YS_CRBDJSFQFLBMD", " Y", "none"}, {"YS_CRBDJSFQFLBMD", "y", "none"}, {"YS_CRBDJSFQFLBMD", "YN", "none"},
        {"YS_CRBDJSFQFLBMD", nullptr, "none"},
        // only "M" turns the diagnosis requirement off; every other value leaves it on
        {"YS_SFBXYZDCNBCGH", kMissing, "Yes"}, {"YS_SFBXYZDCNBCGH", " M ", "No"}, {"YS_SFBXYZDCNBCGH", "m", "Yes"},
        {"YS_SFBXYZDCNBCGH", "N", "Yes"}, {"YS_SFBXYZDCNBCGH", nullptr, "Yes"},
        // "0" the group column, trimmed of every space; anything else the drug
        {"YS_ZJCFSCFMRWZ", kMissing, "Group"}, {"YS_ZJCFSCFMRWZ", "0", "Group"}, {"YS_ZJCFSCFMRWZ", " 0\t", "Group"},
        {"YS_ZJCFSCFMRWZ", "\u00a00", "Group"}, {"YS_ZJCFSCFMRWZ", "1", "Drug"}, {"YS_ZJCFSCFMRWZ", "2", "none"},
        {"YS_ZJCFSCFMRWZ", "00", "none"}, {"YS_ZJCFSCFMRWZ", nullptr, "none"},
        // the charging system books wallet payments: "1" as cached, trimmed of blanks; an
        // empty value is "0"
        {"SF_SFQYDZQB", kMissing, "no"}, {"SF_SFQYDZQB", "1", "yes"}, {"SF_SFQYDZQB", " 1", "yes"},
        {"SF_SFQYDZQB", "1\u00a0", "no"}, {"SF_SFQYDZQB", "0", "no"}, {"SF_SFQYDZQB", "2", "no"},
        {"SF_SFQYDZQB", nullptr, "no"},
        // the diagnosis remark: "N" and "M" as cached, trimmed of blanks; an empty value is
        // the default "Y"
        {"YS_ZDBZSRSFXSBW", kMissing, "Yes"}, {"YS_ZDBZSRSFXSBW", "N", "No"}, {"YS_ZDBZSRSFXSBW", "M", "M"},
        {"YS_ZDBZSRSFXSBW", " N\t", "No"}, {"YS_ZDBZSRSFXSBW", "\u3000M", "none"}, {"YS_ZDBZSRSFXSBW", "n", "none"},
        {"YS_ZDBZSRSFXSBW", "NM", "none"}, {"YS_ZDBZSRSFXSBW", "Y", "Yes"}, {"YS_ZDBZSRSFXSBW", nullptr, "Yes"},
    };
    // Rounds that hold each setting once.
    std::vector<std::vector<const Typing*>> rounds;
    for (const Typing& t : table) {
        auto slot = std::find_if(rounds.begin(), rounds.end(), [&t](const std::vector<const Typing*>& r) {
            return std::none_of(r.begin(), r.end(), [&t](const Typing* o) { return qstrcmp(o->setting, t.setting) == 0; });
        });
        if (slot == rounds.end()) {
            rounds.emplace_back();
            slot = rounds.end() - 1;
        }
        slot->push_back(&t);
    }
    for (const auto& round : rounds) {
        db.exec("delete from XT_XTCS00");
        for (const Typing* t : round)
            if (t->stored != kMissing)
                parameter(t->setting, t->stored);
        loginIni("");
        ASSERT_NO_THROW(loadSystem());
        for (const Typing* t : round)
            EXPECT_EQ(Typed(t->setting), QString::fromUtf8(t->typed))
                << t->setting << " stored as '" << (t->stored ? t->stored : "NULL") << "'";
    }
}

TEST_F(WsParamsLoad, DictionariesAndWorkstationSettings)
{
    db.exec("insert into BM_PS0000(PSID00,PSMC00,YXBZ00) values('01','皮试','0'),('02','皮试','1'),('03','其他','1')");
    db.exec("insert into BM_TYZD00(ZDMC00,MC0000,BZ0000,XSXH00,YXBZ00) values"
            "('肝功对应的诊断','肝硬化',null,1,'1'),('肝功对应的诊断','肝炎',null,2,'1'),"
            "('肝功对应的诊断','停用的',null,3,'0'),('肾功对应的诊断','肾衰竭',null,1,'1'),"
            "('智方危机值配置','刷新间隔','5000',1,'1'),"
            "('居民健康档案提示的相关参数',' b ',' 2 ',2,'1'),('居民健康档案提示的相关参数','a','1',1,'1'),"
            "('居民健康档案提示的相关参数','c','3',3,'0')");
    db.exec("insert into BM_JCLB00(JMURL0) values(' http://jc/yy ')");
    Program().DBHospitalID = QStringLiteral("H01");
    qputenv("BROWSER", "/opt/test-browser:/usr/bin/other");
    const Round r{"dictionaries and Login.INI",
                  {{"YS_ZLDCYPYYID", " 7 "}, {"YY_JKZLIP", "http://yy/book?"}, {"YS_SFQYDZQB", "1"}},
                  {{"SkinTestPSID", "02"},
                   {"HospitalIdCopy", "H01"},
                   {"YS_ZLDCYPYYID", "7"},
                   {"HealthRecordAddress", "http://yy/book?"},
                   {"IEPath", "/opt/test-browser"},
                   {"YS_SFQYDZQB", "1"},
                   {"ESYJJK", "Y"},
                   {"PACSEXELJ", "N"},
                   {"LiverFunctionDiagnoses", "<<肝硬化>>肝炎>>"},
                   {"KidneyFunctionDiagnoses", "<<肾衰竭>>"},
                   {"CriticalValueInterval", "5000"},
                   {"ExamAppointmentUrl", "http://jc/yy"},
                   {"HealthRecordPromptParams", "a1b2"}},
                  "[OTHER]\nESYJJK=Y\nDZQBDIR=/srv/wallet/\n"};
    run(r);
    EXPECT_EQ(Program().EWalletDir, "/srv/wallet/");

    // Without a folder in Login.INI the journals go beside the program.
    loginIni("[OTHER]\nESYJJK=Y\n");
    loadSystem();
    EXPECT_EQ(Program().EWalletDir, QDir(dir.path()).absolutePath() + u'/');

    // The browser is looked up only for a booking page.
    db.exec("delete from XT_XTCS00 where NAME00='YY_JKZLIP'");
    loadSystem();
    EXPECT_FALSE(WsParams.HealthRecordAddress) << "no row: none";
    EXPECT_EQ(WsParams.HealthRecordAddress.stored(), "N");
    EXPECT_EQ(WsParams.IEPath, "");
}

// The settings whose "N" says there is none (an address, a limit, a list of pharmacies):
// read through every path of the loader (the login's cache, the statement, the settings
// read by name), each stored text gives whether there is one and its text.
TEST_F(WsParamsLoad, AnAddressOrNForNoneIsReadAsAnOptionalText)
{
    const struct {
        const char* stored;  // nullptr: no row
        bool present;
        const char* text;
    } cases[] = {
        {"http://h/a?", true, "http://h/a?"},
        {" http://h/a? ", true, "http://h/a?"},
        {"N", false, ""},
        {" N ", false, ""},
        {"n", true, "n"},  // only the capital letter has always meant none
        {nullptr, false, ""},
    };
    // YS_SFTSYSYBZ through the cache, YS_JCJYJGDZ and YS_KJYGQXZB through the statement,
    // YY_JKZLIP as a setting read by name.
    const auto read = [] {
        return std::array<const OptionalText*, 4>{&WsParams.YS_SFTSYSYBZ, &WsParams.YS_JCJYJGDZ,
                                                   &WsParams.YS_KJYGQXZB, &WsParams.HealthRecordAddress};
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "no row");
        db.exec("delete from XT_XTCS00");
        if (c.stored)
            for (const char* key : {"YS_SFTSYSYBZ", "YS_JCJYJGDZ", "YS_KJYGQXZB", "YY_JKZLIP"})
                parameter(key, c.stored);
        ASSERT_NO_THROW(loadSystem());
        for (const OptionalText* v : read()) {
            EXPECT_EQ(bool(*v), c.present);
            EXPECT_EQ(v->text(), QString::fromUtf8(c.text));
            EXPECT_EQ(v->stored(), c.present ? QString::fromUtf8(c.text) : QStringLiteral("N"));
        }
        EXPECT_EQ(text("YS_JCJYJGDZ"), c.present ? QString::fromUtf8(c.text) : QStringLiteral("N"));
    }
    // A test or a rule sets one from the stored text, as the load does.
    WsParams.YS_JRZJPH = QStringLiteral(" N ");
    EXPECT_FALSE(WsParams.YS_JRZJPH);
    WsParams.YS_JRZJPH = QStringLiteral("611");
    EXPECT_TRUE(WsParams.YS_JRZJPH);
    EXPECT_EQ(WsParams.YS_JRZJPH.text(), "611");
}

// The settings of a few letters each read as the enum class of their letters, by the
// key's rule: YS_SFSYMXBJK through the cache (trimmed), YS_XZCXSJ through the statement
// (trimmed, upper case). A text that is not one of the letters compares equal to none of
// the enumerators, so every reader takes it as the readers took an unknown text.
TEST_F(WsParamsLoad, SettingsOfSeveralLettersAreReadAsTheirEnum)
{
    using C = ChronicDiseaseLink;
    using W = WesternDurationRule;
    // A letter that names no enumerator stays that letter; a text that is not one letter
    // is '\0'. Either compares equal to none of the enumerators.
    const auto chronicOther = [](char c) { return static_cast<C>(c); };
    const auto durationOther = [](char c) { return static_cast<W>(c); };
    const struct {
        const char* stored;  // nullptr: no row
        C chronic;
        W duration;
    } cases[] = {
        {nullptr, C::Off, W::None},
        {"N", C::Off, W::None},
        {"Y", C::On, W::Days15},
        {" M ", C::FromRecordPage, W::Days30},
        {"D", C::SentFirst, durationOther('D')},
        {"S", chronicOther('S'), W::ReasonOver7},
        {"s", chronicOther('s'), W::ReasonOver7},
        {"y", chronicOther('y'), W::Days15},
        {"YES", chronicOther('\0'), durationOther('\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "no row");
        db.exec("delete from XT_XTCS00");
        if (c.stored) {
            parameter("YS_SFSYMXBJK", c.stored);
            parameter("YS_XZCXSJ", c.stored);
        }
        ASSERT_NO_THROW(loadSystem());
        EXPECT_EQ(WsParams.YS_SFSYMXBJK, c.chronic);
        EXPECT_EQ(WsParams.YS_XZCXSJ, c.duration);
        EXPECT_EQ(text("YS_SFSYMXBJK"), StoredLetter(c.chronic));
        // A window or test that sets the cached one from a stored text reads it the same way.
        if (c.stored) {
            EXPECT_EQ(LetterOf<C>(QString::fromUtf8(c.stored)), c.chronic);
        }
    }
    for (const C named : {C::Off, C::On, C::SentFirst, C::FromRecordPage})
        EXPECT_NE(chronicOther('S'), named);
}

// The settings read through the login's parameter cache: each stored text becomes its
// member's value by the member's kind, as the cache answers for the stored key (the row
// of this program before the row of every program, the name without regard to case, the
// default for a missing or empty row). nullptr is a row whose VALUE0 is NULL; kMissing no
// row at all. The member's value is its text (a flag "Y"/"N", a 0/1 flag "1"/"0", a
// letter itself, "" for a letter that is no enumerator's, a list with its commas).
TEST_F(WsParamsLoad, SettingsReadByNameFollowTheLoginCacheByKind)
{
    static const char kMissing[] = "<no row>";
    struct Case {
        const char* member;
        const char* key;      // as the row spells it
        const char* stored;
        const char* programs;
        const char* value;
    };
    const Case table[] = {
        // yes when "Y"
        {"ComplaintBeforeDocuments", "YS_BLSFSRBSHZS", kMissing, "8", "N"},
        {"ComplaintBeforeDocuments", "YS_BLSFSRBSHZS", "Y", "8", "Y"},
        {"ComplaintBeforeDocuments", "ys_blsfsrbshzs", " Y ", "999", "Y"},
        {"ComplaintBeforeDocuments", "YS_BLSFSRBSHZS", "y", "8", "N"},
        {"ComplaintBeforeDocuments", "YS_BLSFSRBSHZS", "Y", "7", "N"},
        {"SkinTestByDefault", "YS_PSYPSFMRPS", nullptr, "8", "Y"},
        {"SkinTestByDefault", "YS_PSYPSFMRPS", "N", "8", "N"},
        {"SkinTestByDefault", "YS_PSYPSFMRPS", "X", "8", "N"},
        // yes unless "N"
        {"UnscheduledCallAllowed", "YS_WPBYSZJHBJRHZJM", kMissing, "8", "Y"},
        {"UnscheduledCallAllowed", "YS_WPBYSZJHBJRHZJM", "N", "8,9", "N"},
        {"UnscheduledCallAllowed", "YS_WPBYSZJHBJRHZJM", "n", "8", "Y"},
        {"SecondPasswordOn", "XT_SFQYDEGMM", kMissing, "8", "N"},
        {"SecondPasswordOn", "XT_SFQYDEGMM", "Y", "999", "Y"},
        {"SecondPasswordOn", "XT_SFQYDEGMM", "X", "8", "Y"},
        // yes when "Y" or unless "N", trimmed of every space
        {"TcmSyndromeFirst", "YS_ZYJBZDLBSFMRWZH", "\u3000Y", "8", "Y"},
        {"TcmSyndromeFirst", "YS_ZYJBZDLBSFMRWZH", "YY", "8", "N"},
        {"AdmissionExtraBedsOffered", "YS_ZYSQSSFKYXZJCCW", "N\u00a0", "8", "N"},
        {"AdmissionExtraBedsOffered", "YS_ZYSQSSFKYXZJCCW", nullptr, "8", "Y"},
        // yes unless "0"; yes when "1"
        {"FormattedMessageBodies", "XT_XXNRXSFS", kMissing, "8", "0"},
        {"FormattedMessageBodies", "XT_XXNRXSFS", "2", "8", "1"},
        {"UltrasoundReportCaption", "YS_BSYJCDJYJCBGCXCKMC", " 1 ", "8", "1"},
        {"UltrasoundReportCaption", "YS_BSYJCDJYJCBGCXCKMC", "11", "8", "0"},
        // letters: an enumerator, or none for another text
        {"DiagnosisNameInput", "YS_MZYSZDSRFS", kMissing, "8", "0"},
        {"DiagnosisNameInput", "YS_MZYSZDSRFS", "1", "8", "1"},
        {"DiagnosisNameInput", "YS_MZYSZDSRFS", "10", "8", ""},
        {"TcmDiagnosisPairRule", "YS_ZYJBZDSFBXYZHZD", "\u00a0M", "8", "M"},
        {"TcmDiagnosisPairRule", "YS_ZYJBZDSFBXYZHZD", "m", "8", "m"},
        {"RegistrationChangeCharges", "SF_SFCGHSFDCZL", "YN", "8", ""},
        // texts and lists
        {"PacsViewerCommand", "YS_PACSEXELJ", " C:\\pacs.exe  ", "8", "C:\\pacs.exe"},
        {"DailyFeeWarningHospital", "YS_JRZFYJGYY", "\u3000一院", "8", "一院"},
        {"CategoriesWithoutSyndrome", "YS_TDGHLBBSZYBZF", kMissing, "8", ",-1,"},
        {"CategoriesWithoutSyndrome", "YS_TDGHLBBSZYBZF", "3,5\u3000", "8", ",3,5,"},
        {"ReportsDatedYesterday", "XT_ZDYBBMRRQWQYTDDBBID", "812", "8", ",812,"},
        // numbers: a text that is no number leaves the default
        {"RevisitHours", "YS_GHDJFZYXSJ", "2.5", "8", "2.5"},
        {"RevisitHours", "YS_GHDJFZYXSJ", "两小时", "8", "0"},
        {"ExamApprovalLimit", "YS_JCDXZ0", " 300 ", "8", "300"},
    };
    // Rounds that hold each member once.
    std::vector<std::vector<const Case*>> rounds;
    for (const Case& c : table) {
        auto slot = std::find_if(rounds.begin(), rounds.end(), [&c](const std::vector<const Case*>& r) {
            return std::none_of(r.begin(), r.end(), [&c](const Case* o) { return qstrcmp(o->member, c.member) == 0; });
        });
        if (slot == rounds.end()) {
            rounds.emplace_back();
            slot = rounds.end() - 1;
        }
        slot->push_back(&c);
    }
    for (const auto& round : rounds) {
        db.exec("delete from XT_XTCS00");
        for (const Case* c : round)
            if (c->stored != kMissing)
                parameter(c->key, c->stored, c->programs);
        // Straight after the login, and again with the system parameters.
        SysParameter = std::make_unique<Tparameter>(dm.DBHis, "8");
        ResetWsParams();
        LoadCachedSettings(SysParameter.get());
        for (const Case* c : round)
            EXPECT_EQ(text(c->member), QString::fromUtf8(c->value))
                << c->member << " stored as '" << (c->stored ? c->stored : "NULL") << "' for " << c->programs;
        ResetWsParams();
        loginIni("");
        ASSERT_NO_THROW(loadSystem());
        for (const Case* c : round)
            EXPECT_EQ(text(c->member), QString::fromUtf8(c->value)) << c->member << " through the system load";
    }

    // The row that names this program wins over the row of every program.
    db.exec("delete from XT_XTCS00");
    parameter("YS_BLSFSRBSHZS", "N", "999");
    parameter("YS_BLSFSRBSHZS", "Y", "8");
    LoadCachedSettings(std::make_unique<Tparameter>(dm.DBHis, "8").get());
    EXPECT_TRUE(WsParams.ComplaintBeforeDocuments);

    // Without a cache every setting is at its default.
    LoadCachedSettings(nullptr);
    const WorkstationParams defaults;
    EXPECT_FALSE(WsParams.ComplaintBeforeDocuments);
    for (const QString& name : WsParamNames()) {
        if (SettingStoredKey(name)) {
            EXPECT_EQ(WsParamText(WsParams, name), WsParamText(defaults, name)) << qPrintable(name);
        }
    }
}

// Each setting read by name names its stored key, and the settings are listed with the
// other globals.
TEST(WsParamsNames, SettingsKeepTheirStoredKeys)
{
    EXPECT_EQ(SettingStoredKey("ComplaintBeforeDocuments"), QStringLiteral("YS_BLSFSRBSHZS"));
    EXPECT_EQ(SettingStoredKey("HealthRecordAddress"), QStringLiteral("YY_JKZLIP"));
    EXPECT_EQ(SettingStoredKey("YS_CRBDJSFCYXGS"), std::nullopt);
    EXPECT_EQ(SettingStoredKey("no such member"), std::nullopt);
    const QStringList names = WsParamNames();
    int settings = 0;
    for (const QString& name : names) {
        if (const std::optional<QString> key = SettingStoredKey(name)) {
            ++settings;
            static const QRegularExpression stored(QStringLiteral("^[A-Z][A-Z0-9_]+$"));
            EXPECT_TRUE(stored.match(*key).hasMatch()) << qPrintable(name) << " " << qPrintable(*key);
        }
    }
    EXPECT_GT(settings, 80);
}

TEST_F(WsParamsLoad, AnEmptyTableLeavesEveryGlobalAtItsDefault)
{
    // First a load that changes many globals, so that the second one must put them back.
    for (const char* name : {"YS_SFFYCXTJ", "XT_XYCYTCF", "YS_BLFONTSIZE", "YS_MZYSRZGS", "YS_XZCXTSBMYF",
                             "XT_MZJYJK", "YF_TDGSW7DCS", "YS_HSZYGH", "YS_YZCFXZSL", "YS_JKXXDZ_NEW"})
        parameter(name, "Y:1,2;3");
    db.exec("insert into BM_TYZD00(ZDMC00,MC0000,BZ0000) values('智方危机值配置','刷新间隔','9')");
    loadSystem();
    ASSERT_EQ(WsParams.WesternRxDrugClasses, QStringList({"0", "1", "3"}));

    clear();
    loadSystem();
    const WorkstationParams defaults;
    const QStringList names = WsParamNames();
    ASSERT_GT(names.size(), 300);
    for (const QString& name : names)
        EXPECT_EQ(WsParamText(WsParams, name), WsParamText(defaults, name)) << qPrintable(name);
    EXPECT_EQ(WsParams.WesternRxDrugClasses, QStringList({"0", "3"}));
    EXPECT_EQ(WsParams.PatentRxDrugClasses, QStringList({"1", "3"}));
    EXPECT_EQ(WsParams.YS_JCYPCZLXMLB, QStringList({"4"}));
    EXPECT_EQ(WsParams.YS_BLFONTSIZE, 11);
    EXPECT_FALSE(WsParams.YS_SFSYPASSXT);
    EXPECT_EQ(WsParams.YS_MZYSRZGS, 1);
}

TEST_F(WsParamsLoad, TheStatementBindsItsKeyListAndNamesNoKey)
{
    const QString sql = SystemParamsStatement();
    EXPECT_EQ(sql.count(u'?'), 1);
    EXPECT_FALSE(sql.contains(u'\''));

#define COUNT_ENTRY(...) +1
    constexpr int entries = 0 MZYS_WSPARAMS_SYSTEM(COUNT_ENTRY, COUNT_ENTRY);
#undef COUNT_ENTRY
    const QStringList keys = SystemParamsStatementKeys();
    EXPECT_EQ(keys.size(), entries);
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size()) << "each key once";
    for (const QString& key : keys)
        EXPECT_FALSE(sql.contains(key, Qt::CaseInsensitive)) << qPrintable(key);
    EXPECT_TRUE(keys.contains("YS_jcdxz0"));
    EXPECT_FALSE(keys.contains("YS_JCDXZ0"));
    EXPECT_TRUE(keys.contains("YS_brcx"));
    EXPECT_TRUE(keys.contains("ys_THBZPD"));
    EXPECT_TRUE(keys.contains("YS_YYCXZNCXBYS")) << "read again by the statement";
    EXPECT_FALSE(keys.contains("YS_ZFWJZQR")) << "read through the cache only";

    // The bound list selects exactly the rows of its keys.
    parameter("YS_SFFYCXTJ", "Y");
    parameter("ys_THBZPD", "Y");
    parameter("YS_NOT_A_KEY", "Y");
    parameter("YS_ZFWJZQR", "Y");
    DbResult q = db.exec({sql, {QStringLiteral("{YS_SFFYCXTJ,ys_THBZPD}")}});
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    names.sort();
    EXPECT_EQ(names, QStringList({"YS_SFFYCXTJ", "ys_THBZPD"}));
}

TEST_F(WsParamsLoad, EveryGlobalIsKnownByItsName)
{
    const QStringList names = WsParamNames();
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());
    for (const char* name : {"YS_CRBDJSFCYXGS", "YS_YPMRSZ_SYS", "YS_YPMRSZ", "WesternRxDrugClasses", "SkinTestPSID",
                             "HospitalIdCopy", "MZYS_CKPCPD_1", "MZYS_CKPCPD_3", "YF_CFDYGSCS_ITEMS", "DefaultGhlbMc",
                             "YS_brcx", "ys_THBZPD", "YS_JCDXZ0"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(WsParamText(WsParams, "YS_NO_SUCH_KEY").has_value());
    const WorkstationParams fresh;
    EXPECT_EQ(WsParamText(fresh, "YF_CFDYGSCS_ITEMS"), "171|102|10|10|5|5|82|135|宋体|10|7|14|Y|10|5|Y|N|N");
    EXPECT_EQ(fresh.YF_TDGSW7DCS_ITEMS[0], "") << "slot 0 is never used";
    EXPECT_EQ(fresh.YS_READONLYCOLOR, 0xE8F3FF);
    EXPECT_EQ(fresh.DefaultGhlbMc, "主任医生");
}

TEST_F(WsParamsLoad, ADatabaseErrorEndsTheLoadAndReachesTheCaller)
{
    parameter("YS_ZFWJZQR", "Y");
    parameter("YS_SFXSBWFW", "Y");
    parameter("YS_SFFYCXTJ", "Y");
    SysParameter = std::make_unique<Tparameter>(dm.DBHis, "8");
    LoadCachedSettings(SysParameter.get());
    dm.DBHis.close();
    EXPECT_THROW(LoadSystemParams(), DbError);
    EXPECT_TRUE(WsParams.YS_ZFWJZQR) << "read from the cache before the first statement";
    EXPECT_FALSE(WsParams.YS_SFXSBWFW) << "after the first statement: not reached";
    EXPECT_FALSE(WsParams.YS_SFFYCXTJ) << "a key of the statement keeps its default";
}

// ----- per-user parameters -------------------------------------------------------------

class WsUserParamsLoad : public WsParamsLoad {
protected:
    void SetUp() override
    {
        WsParamsLoad::SetUp();
        Login().CurEmpNo = 9801;
        Login().CurDeptNo = 9801;
    }
    void userRow(int employee, const char* name, const char* value)
    {
        db.exec({"insert into XT_YHCS00(YGBH00,NAME00,VALUE0) values(?,?,?)",
                {employee, QString::fromUtf8(name), QString::fromUtf8(value)}});
    }
    void check(const std::vector<Expect>& expect, const char* what)
    {
        for (const Expect& e : expect)
            EXPECT_EQ(text(e.global), QString::fromUtf8(e.text)) << what << ": " << e.global;
    }
};

TEST_F(WsUserParamsLoad, EachPerUserKeyConvertsTheStoredText)
{
    const char* longName = "微软拼音输入法加长到超过三十个字符的名称用于测试截断效果再多一些";
    const std::vector<Row> rows = {
        {"HZSRF0", longName},        {"FZSRF0", " 名称 "},        {"IPTDRT", "N"},
        {"RTNRUM", " 50 "},          {"YS_INPUTBMDIRECT", "Y"},   {"YS_YPMRSZ", "n"},
        {"YS_XSYPSC", " N "},        {"YS_ZYGSBL", "x"},          {"YS_READONLYCOLOR", " 255 "},
        {"YS_XCYCYZD", "2"},         {"YS_ZYCYZD", " 1"},         {"YS_JYCYZD", "1"},
        {"YH_YS_JJMS", "N"},         {"YH_YS_JCZLFL", ""},        {"YS_BLPrinter", " HP LaserJet "},
        {"YS_CFPrinter", "Epson"},
    };
    for (const Row& r : rows)
        userRow(9801, r.name, r.value);
    userRow(9802, "YS_JCCYZD", "2");  // another employee's setting
    userRow(9801, "YS_UNKNOWN", "2");

    LoadUserParams();
    check({{"HZSRF0", "微软拼音输入法加长到超过三十个字符的名称用于测试截断效果再多"},
           {"HZSRF0_FULL", longName},
           {"FZSRF0", "名称"},
           {"IPTDRT", "N"},
           {"RTNRUM", "50"},
           {"YS_INPUTBMDIRECT", "Y"},
           {"YS_YPMRSZ", "Y"},
           {"YS_XSYPSC", "N"},
           {"YS_ZYGSBL", "Y"},
           {"YS_READONLYCOLOR", "255"},
           {"YS_XCYCYZD", "2"},
           {"YS_ZYCYZD", " "},
           {"YS_JYCYZD", "1"},
           {"YS_JCCYZD", "0"},
           {"YS_ZDCYZD", "0"},
           {"YH_YS_JJMS", "N"},
           {"YH_YS_JCZLFL", "Y"},
           {"YS_BLPrinter", " HP LaserJet "},
           {"YS_CFPrinter", "Epson"}},
          "employee 9801");

    // The next employee starts from the defaults, not from the previous one's settings.
    Login().CurEmpNo = 9802;
    LoadUserParams();
    check({{"HZSRF0", "王码五笔型"},
           {"HZSRF0_FULL", ""},
           {"FZSRF0", "拼音码"},
           {"RTNRUM", "30"},
           {"YS_XSYPSC", "Y"},
           {"YS_READONLYCOLOR", "15266815"},
           {"YS_XCYCYZD", "0"},
           {"YS_JCCYZD", "2"},
           {"YS_BLPrinter", ""}},
          "employee 9802");
}

// The user's lookup match: "Y" from the start, "N" anywhere, and "X" (what the user
// settings window writes for the third choice) or any other text the whole field.
TEST_F(WsUserParamsLoad, TheLookupMatchIsReadAsItsEnum)
{
    // A letter that names none stays that letter; a text that is not one letter is '\0'.
    const auto other = [](char c) { return static_cast<LookupMatch>(c); };
    const struct {
        const char* stored;  // nullptr: no row
        LookupMatch match;
        const char* shown;  // what the user settings window is handed back
    } cases[] = {
        {nullptr, LookupMatch::FromStart, "Y"}, {"Y", LookupMatch::FromStart, "Y"},
        {" N ", LookupMatch::Anywhere, "N"},    {"X", LookupMatch::Whole, "X"},
        {"n", other('n'), "n"},                 {"YN", other('\0'), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "no row");
        db.exec("delete from XT_YHCS00 where YGBH00 = 9801");
        if (c.stored)
            userRow(9801, "IPTDRT", c.stored);
        LoadUserParams();
        EXPECT_EQ(WsParams.IPTDRT, c.match);
        EXPECT_EQ(StoredLetter(WsParams.IPTDRT), QString::fromUtf8(c.shown));
        EXPECT_EQ(text("IPTDRT"), QString::fromUtf8(c.shown));
        if (c.stored) {
            EXPECT_EQ(LetterOf<LookupMatch>(QString::fromUtf8(c.stored)), c.match);
        }
    }
}

// The direct code entry of the lookup edits is on only for "Y", trimmed, as its readers
// always compared the text.
TEST_F(WsUserParamsLoad, DirectCodeEntryIsOnForYAlone)
{
    const struct {
        const char* stored;  // nullptr: a row whose VALUE0 is NULL
        bool row;
        bool on;
    } cases[] = {
        {"", false, false}, {"Y", true, true},  {" Y\t", true, true}, {"y", true, false},
        {"N", true, false}, {"YY", true, false}, {nullptr, true, false},
    };
    for (const auto& c : cases) {
        db.exec("delete from XT_YHCS00 where YGBH00 = 9801");
        if (c.row)
            db.exec({"insert into XT_YHCS00(YGBH00,NAME00,VALUE0) values(9801,'YS_INPUTBMDIRECT',?)",
                    {c.stored ? QVariant(QString::fromUtf8(c.stored)) : QVariant(QMetaType(QMetaType::QString))}});
        LoadUserParams();
        EXPECT_EQ(bool(WsParams.YS_INPUTBMDIRECT), c.on)
            << (c.row ? (c.stored ? c.stored : "NULL") : "no row");
    }
}

TEST_F(WsUserParamsLoad, RegistrationCategoriesOfTheEmployeeAndTheDepartment)
{
    db.exec("insert into BM_GHLBB0(LBBH00,LBMC00,GHDJ00,SFYX00) values"
            "(9801,'主治医师',2,'Y'),(9802,'急诊停用',2,'N'),(9803,'急诊',2,'Y'),(9804,'急诊专家',3,'Y'),(9805,'专家',3,'Y')");
    db.exec("insert into BM_YGBM00(YGBH00,ZWXM00,MRGHLB) values(9801,'甲医生','9801'),(9802,'乙医生',null),"
            "(9803,'丙医生','x')");
    db.exec("insert into BM_KSGHDY(BMBH00,LBBH00) values(9801,9805),(9801,9801),(9802,9803)");

    struct Case {
        const char* what;
        int employee;
        bool scheduleNow;
        std::vector<Expect> expect;
    } cases[] = {
        {"the employee's category",
         9801,
         false,
         {{"DefaultGhlbBh", "9801"}, {"DefaultGhdj", "2"}, {"DefaultGhlbMc", "主治医师"},
          {"DefaultEmergencyGhlbBh", "9803"}, {"DeptGhlbList", "9805,9801"}}},
        {"the schedule's category wins",
         9801,
         true,
         {{"DefaultGhlbBh", "9805"}, {"DefaultGhdj", "2"}, {"DefaultGhlbMc", "主治医师"},
          {"DefaultEmergencyGhlbBh", "9803"}}},
        {"no category of the employee",
         9802,
         false,
         {{"DefaultGhlbBh", "0"}, {"DefaultGhdj", "0"}, {"DefaultGhlbMc", "主任医生"},
          {"DefaultEmergencyGhlbBh", "0"}, {"DeptGhlbList", "9805,9801"}}},
        {"a category that is no number", 9803, false, {{"DefaultGhlbBh", "0"}, {"DefaultGhlbMc", "主任医生"}}},
    };
    for (const Case& c : cases) {
        db.exec("delete from SF_YSGHHB where GHYSBH between 9801 and 9803");
        // Rows that do not cover this moment, this doctor or this kind of schedule.
        db.exec({"insert into SF_YSGHHB(GHHBID,GHKSBH,GHYSBH,GHLBBH,GHMZSJ,GHQSSJ,GHJSSJ,PBLX00) values"
                "(980101,9801,?,9804,to_char(localtimestamp - interval '1 day','YYYYMMDD'),'00:00:00','23:59:59','0'),"
                "(980102,9801,?,9804,to_char(localtimestamp,'YYYYMMDD'),'00:00:00','23:59:59','1'),"
                "(980103,9802,?,9804,to_char(localtimestamp,'YYYYMMDD'),'00:00:00','23:59:59','0')",
                {c.employee, c.employee, c.employee}});
        if (c.scheduleNow)
            db.exec({"insert into SF_YSGHHB(GHHBID,GHKSBH,GHYSBH,GHLBBH,GHMZSJ,GHQSSJ,GHJSSJ,PBLX00) values"
                    "(980104,9801,?,9805,to_char(localtimestamp,'YYYYMMDD'),'00:00:00','23:59:59','0')",
                    {c.employee}});
        Login().CurEmpNo = c.employee;
        ASSERT_NO_THROW(LoadUserParams()) << c.what;
        check(c.expect, c.what);
    }
}

TEST_F(WsUserParamsLoad, TheWholeLoadFillsSystemAndUserGlobals)
{
    parameter("YS_SFFYCXTJ", "Y");
    userRow(9801, "RTNRUM", "80");
    SysParameter = std::make_unique<Tparameter>(dm.DBHis, "8");
    LoadCachedSettings(SysParameter.get());
    LoadWorkstationParams();
    EXPECT_TRUE(WsParams.YS_SFFYCXTJ);
    EXPECT_EQ(WsParams.RTNRUM, "80");

    // A user switch reloads only the per-user part.
    db.exec("update XT_XTCS00 set VALUE0='N' where NAME00='YS_SFFYCXTJ'");
    Login().CurEmpNo = 9802;
    LoadUserParams();
    EXPECT_TRUE(WsParams.YS_SFFYCXTJ);
    EXPECT_EQ(WsParams.RTNRUM, "30");
}

}  // namespace
