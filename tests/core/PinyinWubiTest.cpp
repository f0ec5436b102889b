// The search codes of the shared database: SP_YK_GETPYWB through the data
// module's component SP_GetPYWB, and SF_YJ_GETPYSM / SF_YJ_GETWBSM inside statements.
// The expected letters were worked out from the rime-data dicts (pinyin_simp, wubi86)
// by the rules in db/schema/xt_hzpywb.sql: the reading of the longest word of the dict
// for a character of several readings, else its most frequent reading; first letter of
// the full wubi code; lower case.
#include "db/DataModule.h"
#include "support/BuildFolders.h"
#include "support/DataModuleSuite.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

class PinyinWubiTest : public DataModuleSuite {
protected:

    // As the dictionary windows call it: close, set p_hz, execute, read both outputs.
    std::pair<QString, QString> pywb(const QString& text)
    {
        TStoredProc& sp = frmDB->SP_GetPYWB;
        sp.clearValues();
        sp.setParam("p_hz", text);
        sp.ExecProc(frmDB->DBHis);
        return {sp.ParamByName("p_py").asString(), sp.ParamByName("p_wb").asString()};
    }
};

struct Word {
    const char* text;
    const char* py;
    const char* wb;
};

// Common clinical words. Wubi full codes from wubi86: 感 dgkn 冒 jhf 高 ymkf 血 tld 压 dfyi
// 阿 bskg 莫 ajdu 西 sghg 林 ssy 头 udi 孢 bqnn 糖 oyvk 尿 nii 病 ugmw 胃 lef 炎 oou 维 xwyg
// 生 tgd 素 gxiu 发 ntcy 热 rvyo 咳 kynw 嗽 kgkw 痛 ucek 肺 egmh 支 fcu 气 rnb 管 tpnn
// 冠 pfqf 心 nyny 青 gef 霉 ftxu 葡 aqgy 萄 aqrm 布 dmhj 洛 itkg 芬 awvb 注 iygg 射 tmdf
// 液 iywy 重 tgjf 上 hhgg 呼 ktuh 吸 keyy 道 uthp 染 ivsu 颈 cadm 椎 swyg 荨 avfu 麻 yssi
// 疹 uwee 膀 eupy 胱 eiqn 山 mmmm 楂 ssjg 丸 vyi 我 trnt (not its shortcut q) 以 nywy (not c).
const Word kClinicalWords[] = {
    {"感冒", "gm", "dj"},
    {"高血压", "gxy", "ytd"},
    {"阿莫西林", "amxl", "bass"},
    {"头孢", "tb", "ub"},
    {"糖尿病", "tnb", "onu"},
    {"胃炎", "wy", "lo"},
    {"维生素C", "wssc", "xtgc"},
    {"发热", "fr", "nr"},
    {"咳嗽", "ks", "kk"},  // 咳 read ke (the clinical exception), not its most frequent hai
    {"头痛", "tt", "uu"},
    {"肺炎", "fy", "eo"},
    {"支气管炎", "zqgy", "frto"},
    {"冠心病", "gxb", "pnu"},
    {"青霉素", "qms", "gfg"},
    {"葡萄糖", "ptt", "aao"},
    {"布洛芬", "blf", "dia"},
    {"注射液", "zsy", "iti"},
    {"重感冒", "zgm", "tdj"},  // 重: most frequent reading zhong
    {"上呼吸道感染", "shxdgr", "hkkudi"},
    {"颈椎病", "jzb", "csu"},
    {"荨麻疹", "xmz", "ayu"},  // 荨 xun (exception)
    {"膀胱炎", "pgy", "eeo"},  // 膀 pang (exception)
    {"山楂丸", "szw", "msv"},  // 楂 zha (exception)
    {"我以", "wy", "tn"},      // full codes, not the one-letter shortcuts
};

TEST_F(PinyinWubiTest, ClinicalWordsGiveTheirInitials)
{
    for (const Word& w : kClinicalWords) {
        const auto [py, wb] = pywb(QString::fromUtf8(w.text));
        EXPECT_EQ(py, QString::fromUtf8(w.py)) << w.text;
        EXPECT_EQ(wb, QString::fromUtf8(w.wb)) << w.text;
    }
}

// A character of several readings reads as in the longest word of the dict that covers
// it, the text walked from its start; alone, or in no word of the dict, it keeps its own
// most frequent reading. Wubi letters do not depend on the reading.
const Word kWordReadings[] = {
    {"银行", "yh", "qt"},              // 行 hang, not its most frequent xing
    {"中国人民银行", "zgrmyh", "klwnqt"},
    {"行长", "hz", "tt"},              // both characters read as in the word
    {"重组", "cz", "tx"},              // 重 chong
    {"重复", "cf", "tt"},
    {"重组人生长激素", "czrszjs", "txwttig"},  // 重组 chong zu, 生长 sheng zhang
    {"长效", "cx", "tu"},              // 长 chang
    {"长效胰岛素", "cxyds", "tueqg"},
    {"增长", "zz", "ft"},              // 长 zhang
    {"音乐", "yy", "uq"},              // 乐 yue
    {"快乐", "kl", "nq"},              // 乐 le
    {"人参", "rs", "wc"},              // 参 shen
    {"乐", "l", "q"},
    {"行", "x", "t"},
    {"长", "c", "t"},
    {"重感冒", "zgm", "tdj"},          // no word begins with 重 here: zhong
};

TEST_F(PinyinWubiTest, CharactersOfSeveralReadingsReadAsInTheirWord)
{
    for (const Word& w : kWordReadings) {
        const auto [py, wb] = pywb(QString::fromUtf8(w.text));
        EXPECT_EQ(py, QString::fromUtf8(w.py)) << w.text;
        EXPECT_EQ(wb, QString::fromUtf8(w.wb)) << w.text;
        const QVariant inStatement = module.DBHis.scalar({"select SF_YJ_GETPYSM(?)", {QString::fromUtf8(w.text)}});
        EXPECT_EQ(inStatement.toString(), QString::fromUtf8(w.py)) << w.text << ": the same letters inside statements";
    }
}

TEST_F(PinyinWubiTest, FunctionsInsideStatementsGiveTheSameLetters)
{
    for (const Word& w : kClinicalWords) {
        // The dictionary windows' way: "select SF_YJ_GETPYSM(name) PYSM00, SF_YJ_GETWBSM(name) WBSM00 from dual".
        auto q = module.DBHis.exec({"select SF_YJ_GETPYSM(?) PYSM00, SF_YJ_GETWBSM(?) WBSM00",
                                        {QString::fromUtf8(w.text), QString::fromUtf8(w.text)}});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value("PYSM00").toString(), QString::fromUtf8(w.py)) << w.text;
        EXPECT_EQ(q.value("WBSM00").toString(), QString::fromUtf8(w.wb)) << w.text;
    }
    EXPECT_FALSE(module.DBHis.inTransaction()) << "reading codes opens no transaction";
}

TEST_F(PinyinWubiTest, CharactersOutsideTheTable)
{
    struct Case {
        const char* text;
        const char* py;  // "" means NULL
        const char* wb;
    } cases[] = {
        // ASCII letters and digits are kept, letters lower-cased.
        {"维生素c", "wssc", "xtgc"},
        {"0.9%氯化钠注射液", "09lhnzsy", "09rwqiti"},
        {"VitB12", "vitb12", "vitb12"},
        // Full-width letters and digits count as ASCII ones.
        {"ＶｉｔＢ１２", "vitb12", "vitb12"},
        // Everything else is skipped: punctuation, brackets, blanks, Greek, Hangul, and a
        // Chinese character the dicts lack (鿏, U+9FCF).
        {"（感冒）", "gm", "dj"},
        {"α-干扰素", "grs", "frg"},
        {"感 冒", "gm", "dj"},
        {"感冒한", "gm", "dj"},
        {"感鿏冒", "gm", "dj"},
        // Nothing to keep gives NULL, as an empty text.
        {"", "", ""},
        {"   ", "", ""},
        {"（）—…", "", ""},
    };
    for (const Case& c : cases) {
        const auto [py, wb] = pywb(QString::fromUtf8(c.text));
        EXPECT_EQ(py, QString::fromUtf8(c.py)) << c.text;
        EXPECT_EQ(wb, QString::fromUtf8(c.wb)) << c.text;
    }
    // NULL in, NULL out; the outputs are NULL, not empty texts.
    frmDB->SP_GetPYWB.clearValues();
    frmDB->SP_GetPYWB.ExecProc(module.DBHis);
    EXPECT_TRUE(frmDB->SP_GetPYWB.ParamByName("P_PY").value.isNull());
    EXPECT_TRUE(frmDB->SP_GetPYWB.ParamByName("P_WB").value.isNull());
    EXPECT_TRUE(module.DBHis.scalar("SELECT SF_YJ_GETPYSM(NULL)").isNull());
}

TEST_F(PinyinWubiTest, FunctionsAreStableAndFillADictionaryInOneUpdate)
{
    auto q = module.DBHis.exec(
        "SELECT proname, provolatile FROM pg_proc WHERE proname IN ('sf_yj_getpysm','sf_yj_getwbsm','sp_yk_getpywb')");
    int n = 0;
    while (q.next()) {
        ++n;
        EXPECT_EQ(q.value(1).toString(), "s") << q.value(0).toString().toStdString() << " must be STABLE";
    }
    EXPECT_EQ(n, 3);

    // A dictionary of 3000 names filled by one UPDATE, as a maintenance script would.
    TestSession admin("pywb_admin", true);
    admin.exec("CREATE TABLE IF NOT EXISTS t_pywb_dict (id int PRIMARY KEY, name varchar(40), PYSM00 varchar(40), "
               "WBSM00 varchar(40))");
    admin.exec("TRUNCATE t_pywb_dict");
    admin.exec("INSERT INTO t_pywb_dict (id, name) SELECT g, (ARRAY['感冒','高血压','阿莫西林胶囊','维生素C片'])[g % 4 + 1] "
               "|| g FROM generate_series(1, 3000) g");
    module.DBHis.exec("UPDATE t_pywb_dict SET PYSM00 = SF_YJ_GETPYSM(name), WBSM00 = SF_YJ_GETWBSM(name)");
    module.DBHis.commit();
    EXPECT_EQ(admin.scalar("SELECT count(*) FROM t_pywb_dict WHERE PYSM00 = 'amxljn' || id AND WBSM00 = 'basseg' || id")
                  .toInt(),
              750);
    EXPECT_EQ(admin.scalar("SELECT PYSM00 || '/' || WBSM00 FROM t_pywb_dict WHERE id = 3").toString(), "wsscp3/xtgct3");
    EXPECT_EQ(admin.scalar("SELECT count(*) FROM t_pywb_dict WHERE PYSM00 IS NULL OR WBSM00 IS NULL").toInt(), 0);
}

// The names a doctor types by their initials, read as the pharmacopoeia and the clinical
// dictionaries read them: 白术 bz, 党参 ds, 阿胶 ej, 咯血 kx, 恶寒 wh, 枸橼酸钾 jysj, 重楼 cl,
// while 重组 stays cz, 恶心 ex, 阿司匹林 aspl and 枸杞 gq. The list holds every name of a
// list of common herbs, drugs and diagnoses that has a character of several readings.
TEST_F(PinyinWubiTest, MedicalNamesReadTheirPolyphonesAsInTheirWord)
{
    QFile f(SourceFolder() + "/tests/core/fixtures/medical_pinyin.tsv");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList names, initials;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList cols = line.split(u'\t');
        ASSERT_EQ(cols.size(), 2) << line.toStdString();
        names << cols[0];
        initials << cols[1];
    }
    ASSERT_GT(names.size(), 200);
    // One statement for the list; the stored procedure gives the same letters.
    auto q = module.DBHis.exec({"select SF_YJ_GETPYSM(n) from unnest(CAST(? AS text[])) with ordinality u(n, i) order by i",
                               {QVariant(names)}});
    for (int i = 0; i < names.size(); ++i) {
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), initials[i]) << names[i].toStdString();
    }
    for (const char* name : {"白术", "党参", "阿胶", "咯血", "参苓白术散"}) {
        const int i = int(names.indexOf(QString::fromUtf8(name)));
        ASSERT_GE(i, 0) << name;
        EXPECT_EQ(pywb(names[i]).first, initials[i]) << name;
    }
}

// A medical word fixes only its own characters: the general words still read the rest,
// and a character the medical word took keeps its reading against a general word that
// overlaps it.
TEST_F(PinyinWubiTest, MedicalWordsAndGeneralWordsTogether)
{
    const Word cases[] = {
        {"炒白术", "cbz", "ors"},
        {"重组人参", "czrs", "txwc"},      // 重组 from the general words, 人参 from the medical ones
        {"人参银行", "rsyh", "wcqt"},
        {"白术", "bz", "rs"},
        {"参", "c", "c"},                  // alone: its own most frequent reading
    };
    for (const Word& w : cases) {
        const auto [py, wb] = pywb(QString::fromUtf8(w.text));
        EXPECT_EQ(py, QString::fromUtf8(w.py)) << w.text;
        EXPECT_EQ(wb, QString::fromUtf8(w.wb)) << w.text;
    }
}

TEST_F(PinyinWubiTest, TableCoversTheCommonCharacters)
{
    // Every character of the dicts' common range has both letters; the load of the
    // build must not come back half empty.
    EXPECT_GT(module.DBHis.scalar("SELECT count(*) FROM XT_HZPYWB WHERE PYSM00 IS NOT NULL").toInt(), 15000);
    EXPECT_GT(module.DBHis.scalar("SELECT count(*) FROM XT_HZPYWB WHERE WBSM00 IS NOT NULL").toInt(), 60000);
    EXPECT_EQ(module.DBHis.scalar("SELECT count(*) FROM XT_HZPYWB WHERE PYSM00 !~ '^[a-z]$' OR WBSM00 !~ '^[a-y]$'")
                  .toInt(),
              0);
    EXPECT_EQ(module.DBHis.scalar("SELECT PY0000 || ' ' || WBBM00 FROM XT_HZPYWB WHERE HZ0000 = '长'").toString(),
              "chang tayi");
}

}  // namespace
