#pragma once
// A small hospital for the executing departments: the clinic 内科 (7101) whose doctor
// 7001 张医生 orders, the treatment room 治疗室 (7202, its nurse 7002 王护士 with the
// staff card "N7002") and the laboratory 检验科 (7203); the patient 刘洋 (97100) with an
// outpatient deposit of 100 and today's visit 97200 ("97200"); a second patient 赵敏
// (97101) without a card, visit 97201. Items 97001 静脉注射 (treatment), 97002 换药, 97005
// 血常规 with two detail items 97051/97052. The dictionaries are committed once per
// executable; every test starts without requests and with the nurse logged in to 治疗室.
#include "common/WsParams.h"
#include "login/Session.h"
#include "outside/OutsideLibrary.h"
#include "support/AdminRowsSuite.h"
#include "support/BuildFolders.h"
#include "support/TestDatabase.h"
#include "support/TestLogin.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace medtest {
constexpr int Clinic = 7101;
constexpr int Treatment = 7202;
constexpr int Laboratory = 7203;
constexpr int Doctor = 7001;
constexpr int Nurse = 7002;
constexpr qint64 Patient = 97100;
constexpr qint64 OtherPatient = 97101;
constexpr qint64 Visit = 97200;
constexpr qint64 OtherVisit = 97201;
}  // namespace medtest

// A hospital with magnetic cards ("CK", typed in by a swipe): the patient 刘洋's card
// "CK900002" (face number "F900002"), which the fake card library decodes from any
// stripe, and an insurance name "市医保" for his fee class, so that a chip card read
// (the insurance's name) and a swiped card (the patient's own fee class "自费") show
// apart. Everything goes again with the object. Make it before the window shows: the
// window sets its card box up for the card kinds when it shows.
class MagneticCardDesk {
public:
    explicit MagneticCardDesk(DbSession& admin) : m_admin(admin)
    {
        const QString script = m_dir.filePath(QStringLiteral("ick.txt"));
        QFile f(script);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("*CK_DKH|0|CK900002\n");
        f.close();
        qputenv("MZYS_FAKE_ICK", QFile::encodeName(script));
        m_library = OutsideLibraryPath(QStringLiteral("ICK_DLL.dll"));
        QFile::remove(m_library);
        EXPECT_TRUE(QFile::copy(FakesFolder() + QStringLiteral("/fake_ICK_DLL.so"), m_library));
        m_admin.exec("INSERT INTO IC_KLDM00 (KLDH00, KLLB00, KHQZBH, KLWBMC, SYBZ00) VALUES ('CK', '0', '', '磁卡', 5)");
        m_admin.exec("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, KMH000, KLDH00, BRID00, ZT0000) VALUES "
                     "('CK900002', 'CK900002', 'F900002', 'CK', 97100, '1')");
        m_admin.exec("INSERT INTO IC_YBBRLB (FBBH00, YBLB00, YBMC00) VALUES ('1', '0', '市医保')");
    }
    ~MagneticCardDesk()
    {
        m_admin.exec("DELETE FROM IC_YBBRLB WHERE FBBH00 = '1' AND YBLB00 = '0'");
        m_admin.exec("DELETE FROM IC_YHXX00 WHERE ICKH00 = 'CK900002'");
        m_admin.exec("DELETE FROM IC_KLDM00 WHERE KLDH00 = 'CK'");
        QFile::remove(m_library);
        qunsetenv("MZYS_FAKE_ICK");
    }
    MagneticCardDesk(const MagneticCardDesk&) = delete;
    MagneticCardDesk& operator=(const MagneticCardDesk&) = delete;

private:
    DbSession& m_admin;
    QTemporaryDir m_dir;
    QString m_library;
};

class MedTechDb : public AdminRowsSuite {
protected:
    static void SetUpTestSuite()
    {
        DbSession& a = openAdmin(QStringLiteral("medtech_admin"));
        if (a.scalar("SELECT count(*) FROM BM_BMBM00 WHERE BMBH00 = 7101").toInt() > 0)
            return;
        a.exec("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, PYSM00, BMXZ00, FLAG00, CZBZ00) VALUES "
               "(7101, '内科', 'NK', '1', '1', '0'), (7202, '治疗室', 'ZLS', '5', '1', '0'), "
               "(7203, '检验科', 'JYK', '5', '1', '0')");
        a.exec("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, BMBH00) VALUES (7001, 'D7001', '张医生', 7101), "
               "(7002, 'N7002', '王护士', 7202)");
        a.exec("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES ('1', '自费') ON CONFLICT DO NOTHING");
        a.exec("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00) VALUES "
               "(97100, '0000097100', '刘洋', '男', '19900101', '1'), (97101, '0000097101', '赵敏', '女', '19850505', '1')");
        a.exec("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, LBBH00, THBZ00, GHRQ00, GHLB00, GHLBMC, GHKS00, JZKS00, "
               "JZYS00) VALUES (97200, '97200', 97100, '1', '2', to_char(localtimestamp, 'YYYYMMDD'), 1, '普通', 7101, "
               "7101, 7001), (97201, '97201', 97101, '1', '2', to_char(localtimestamp, 'YYYYMMDD'), 1, '普通', 7101, "
               "7101, 7001)");
        a.exec("INSERT INTO BM_ZLZD00 (ZLXMID, ZLXMJC, ZLXMBH, LBBZ00, LBBH00, JCLBID, DW0000, PYSM00) VALUES "
               "(97001, '静脉注射', 'MT01', '1', '5', 0, '次', 'jmzs'), (97002, '换药', 'MT02', '1', '5', 0, '次', 'hy'), "
               "(97005, '血常规', 'MT05', '1', '4', 0, '次', 'xcg'), (97051, '白细胞计数', 'MT0501', '1', '4', 0, '项', 'BXB'), "
               "(97052, '红细胞计数', 'MT0502', '1', '4', 0, '项', 'HXB')");
        a.exec("INSERT INTO BM_ZLXMMX (SJXMID, ZXMID0, ZXMBH0, GDXMBZ) VALUES (97005, 97051, '01', 'Y'), "
               "(97005, 97052, '02', 'N')");
        a.exec("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, BH0000, PYSM00, SFJE00, SFXX00, SFSX00, JSXM00, GJBM00) VALUES "
               "(97901, '换药费', 'F01', 'hyf', 8, NULL, NULL, '0', '120200001'), "
               "(97902, '特殊换药材料', 'F02', 'tshycl', 0, 1, 50, '2', '3101')");
        a.exec("INSERT INTO XT_ZLSFGX (ZLXMID, SFXMID, SL0000, SFCS00, MZZYBZ, GDBZ00, SFLB00) VALUES "
               "(97002, 97901, 1, 1, '2', 'Y', '0'), (97002, 97902, 1, 1, '2', 'N', '2')");
    }
    void SetUp() override
    {
        DataModuleSuite::SetUp();
        for (const char* t : {"YJ_YWZXJL", "YJ_YWJJ00", "YJ_YWMX00", "YJ_YW0000", "SF_BRFY00", "SF_BRZHXX", "IC_YHXX00"})
            admin().exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        admin().exec("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, KYJE00, YBZHYE, TYJE00, SFDJ00) VALUES "
                     "(97100, 1, 100, 100, 0, 0, '0')");
        ResetSessionGlobals();
        ResetWsParams();
        LogInDoctor(medtest::Nurse, QStringLiteral("王护士"), medtest::Treatment, QStringLiteral("治疗室")).LoginUserCode =
            QStringLiteral("N7002");
    }

    // A request of today as the ordering doctor's page left it (committed).
    QString request(const QString& no, int item, const QString& state, double quantity = 1, double amount = 10,
                    qint64 patient = medtest::Patient, qint64 visit = medtest::Visit, int execDept = medtest::Treatment,
                    const QString& day = {})
    {
        admin().exec({"INSERT INTO YJ_YW0000 (YJDJH0, BRID00, ZYGHID, MZZYBZ, ZLXMID, SL0000, ZXSL00, YJKSBH, KDYS00, "
                     "KDYSXM, KDKSBH, KDRQ00, KDSJ00, XMZT00, ZJE000, SFDJH0, YJLRBZ) VALUES (?, ?, ?, '0', ?, ?, 0, ?, 7001, "
                     "'张医生', 7101, COALESCE(?, to_char(localtimestamp, 'YYYYMMDD')), '08:00:00', ?, ?, "
                     "CASE WHEN ? >= '2' THEN 1 ELSE 0 END, 'Y')",
                     {no, patient, visit, item, quantity, execDept, day, state, amount, state}});
        return no;
    }
    void detail(const QString& no, int item, const QString& name)
    {
        admin().exec({"INSERT INTO YJ_YWMX00 (YJDJH0, ZLXMID, XMMC00, SL0000) VALUES (?, ?, ?, 1)", {no, item, name}});
    }
    QString committed(const QString& sql, const QVariantList& values = {})
    {
        auto q = admin().exec({sql, values});
        return q.next() ? q.text(0).trimmed() : QString();
    }
};
