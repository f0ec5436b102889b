#pragma once
// The world of a report-card test, in the one test environment: the session of doctor
// 1001 (张明) in department 101 (内科), the parameter cache read from XT_XTCS00 and the
// program's clock on the server's.
//
// The staff, their department and program row, the places and the disease dictionary
// are committed once for the executable (the identity check reads the staff on the
// journal connection). The rows a test gives are committed as they are written, as other
// workstations would have left them, so that a test ends outside any transaction unless
// the code under test left one open; the tables the tests fill are emptied after each.
#include "common/ReportCardOpening.h"
#include "login/ProgramSettings.h"
#include "common/WsParams.h"
#include "login/Credentials.h"
#include "db/Parameter.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "support/DataModuleSuite.h"
#include "support/TestText.h"
#include "support/TestLogin.h"

#include <QDate>
#include <gtest/gtest.h>

class CardFixture : public DataModuleSuite {
protected:
    void SetUp() override
    {
        DataModuleSuite::SetUp();
        SeedReference(db);
        Program().SystemCode = QStringLiteral("8");
        LogInDoctor();
        Login().HospitalName = QStringLiteral("Tarnholm省人民医院");
        SyncLocalClock(db);
        loadParameters();
    }
    void TearDown() override
    {
        DataModuleSuite::TearDown();
        for (const char* table : {"YS_CRBDJ0", "YS_CRBFK0", "YS_BRZDXX", "YS_BRBQB0", "SF_BRXXB0", "BM_BRXXB0",
                                  "BM_TYZD00", "XT_XTCS00", "XT_YHZB00", "XT_ZBQX00", "XT_XTMK00"})
            db.exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
        db.commit();
    }

    // A row the test gives: written and committed.
    void given(const QString& sql, const QVariantList& values = {})
    {
        db.exec({sql, values});
        db.commit();
    }

    static void SeedReference(DbSession& d)
    {
        static bool seeded = false;
        if (seeded)
            return;
        seeded = true;
        d.exec("INSERT INTO XT_YYXT00 (XTDM00, DLFS00, MMXSF0, XTBB00) VALUES ('8', '0', '1', '05.00.141016.000')");
        d.exec("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BMXZ00) VALUES (101, '内科', '1')");
        const struct {
            int no;
            const char* name;
            const char* py;
        } staff[] = {{1001, "张明", "zm"}, {1002, "李芳", "lf"}, {1003, "王强", "wq"}};
        for (const auto& e : staff)
            d.exec({"INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, PYSM00, CZBZ00, BMBH00, YHKL00)"
                   " VALUES (?, ?, ?, ?, '1', 101, ?)",
                   {e.no, QString::number(e.no), QString::fromUtf8(e.name), QString::fromLatin1(e.py),
                    GetPasswordHash(e.no, QStringLiteral("1234"))}});
        d.exec("INSERT INTO BM_BRXXZD (XXZDID, MC0000, PY0000, WB0000, ZDLB00, FJDID0, SFYX00, SFMRZ0) VALUES"
               " (1, 'Tarnholm省', 'tarnholms', 'tarnholms', 1, 0, 'Y', '0'),"
               " (2, 'Velmor省', 'velmors', 'velmors', 1, 0, 'Y', '1'),"
               " (3, '停用省', 'tys', 'tys', 1, 0, 'N', '1'),"
               " (11, '安宁市', 'ans', 'pps', 2, 1, 'Y', '1'),"
               " (12, '清河市', 'qhs', 'iiy', 2, 1, 'Y', '0'),"
               " (21, '北塘市', 'bts', 'ufy', 2, 2, 'Y', '1'),"
               " (9001, '外地', 'wd', 'qf', 2, 0, 'Y', '1'),"
               " (111, '城关镇', 'cgz', 'fuq', 3, 12, 'Y', '1'),"
               " (112, '河西镇', 'hxz', 'isq', 3, 12, 'Y', '1'),"
               " (1111, '东街社区', 'djsq', 'atpa', 4, 111, 'Y', '1'),"
               " (1112, '西街社区', 'xjsq', 'stpa', 4, 111, 'Y', '1')");
        d.exec("INSERT INTO XT_ICD900 (ICD900, JBMC00, PYSM00, WBSM00, SFCRB0) VALUES"
               " ('A15.0', '肺结核', 'fjh', 'emr', '1'),"
               " ('B16.9', '乙型病毒性肝炎', 'yxbdxgy', 'nggg', '1'),"
               " ('J11.1', '流行性感冒', 'lxxgm', 'iggd', '3'),"
               " ('B01.9', '水痘', 'sd', 'iuf', '2'),"
               " ('A01.0', '伤寒', 'sh', 'wp', '1'),"
               " ('B05.9', '麻疹', 'mz', 'yu', '1'),"
               " ('J06.9', '急性上呼吸道感染', 'jxshxdgr', 'qnhk', '0'),"
               " ('I10', '高血压', 'gxy', 'ytd', '0')");
        d.commit();
    }

    // A system parameter of program "8", then the cache read again.
    void parameter(const char* name, const QString& value)
    {
        given(QStringLiteral("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES (?, ?, '8')"),
              {QString::fromLatin1(name), value});
        loadParameters();
    }
    void loadParameters()
    {
        SysParameter = std::make_unique<Tparameter>(db, QStringLiteral("8"));
        LoadCachedSettings(SysParameter.get());
    }

    // The server's date "YYYYMMDD", days after today (before it when negative).
    QString serverDay(int days = 0)
    {
        return db.scalar({QStringLiteral("SELECT to_char(localtimestamp + CAST(? AS integer) * interval '1 day', 'YYYYMMDD')"),
                         {days}})
            .toString();
    }
    QDate serverDate(int days = 0) { return QDate::fromString(serverDay(days), QStringLiteral("yyyyMMdd")); }

    // A patient of the master and a registration of the patient today.
    void patient(qint64 id, const char* name, const char* sex = "男", const char* birth = "19800101",
                 const char* origin = nullptr, const char* occupation = nullptr)
    {
        given(QStringLiteral("INSERT INTO BM_BRXXB0 (BRID00, BRXM00, BRXB00, BRCSRQ, BRZJBH, TYDWMC, BRLXDH, BRDH00,"
                               " BRDYFW, BRZY00, BRSZSF, BRSZS0, BRSZZ0) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {id, QString::fromUtf8(name), QString::fromUtf8(sex), QString::fromLatin1(birth),
                 QStringLiteral("350102198001010018"), QStringLiteral("安宁机械厂"), QStringLiteral("13800000001"),
                 QStringLiteral("0591-1234567"), origin ? QString::fromUtf8(origin) : QString(),
                 occupation ? QString::fromUtf8(occupation) : QString(), QStringLiteral("Tarnholm省"),
                 QStringLiteral("清河市"), QStringLiteral("城关镇")});
    }
    void visit(qint64 ghid, qint64 brid)
    {
        given(QStringLiteral("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, GHRQ00, JZRQ00, JZSJ00, JZKS00, JZYS00,"
                               " JZYSXM) VALUES (?, ?, ?, ?, ?, '09:30:00', 101, 1001, '张明')"),
                {ghid, QString::number(ghid), brid, serverDay(), serverDay()});
    }
    qint64 diagnosis(qint64 ghid, const char* icd, const char* name)
    {
        const qint64 id = GetSeqNextVal(db, QStringLiteral("SQ_YS_BRZDXX_ZDXXID"));
        given(QStringLiteral("INSERT INTO YS_BRZDXX (ZDXXID, GHID00, ICD900, ZDMC00, ZDRQ00, ZDSJ00, SFXYZD)"
                               " VALUES (?, ?, ?, ?, ?, '09:40:00', '1')"),
                {id, ghid, icd ? QString::fromLatin1(icd) : QString(), QString::fromUtf8(name), serverDay()});
        return id;
    }
    // A stored card of the patient's visit: disease, card number, date written, confirmed.
    qint64 storedCard(qint64 ghid, qint64 brid, const char* disease, const QString& number, const QString& czrq,
                      bool confirmed = false, const QString& zdrq = {}, int op = 1001)
    {
        const qint64 id = GetSeqNextVal(db, QStringLiteral("SQ_YS_CRBDJ0_DJID00"));
        given(QStringLiteral("INSERT INTO YS_CRBDJ0 (DJID00, MZID00, BRID00, JBMC00, KPBH00, CZY000, CZRQ00, CZSJ00,"
                               " ZDRQ00, SFQR00, HZXM00, BRXB00, BRCSRQ) VALUES (?, ?, ?, ?, ?, ?, ?, '10:00:00', ?, ?,"
                               " '陈晓明', '男', '19800101')"),
                {id, ghid, brid, QString::fromUtf8(disease), number, op, czrq, zdrq.isEmpty() ? czrq : zdrq,
                 confirmed ? QStringLiteral("Y") : QStringLiteral("N")});
        return id;
    }
    // Entries of the general dictionary's lists.
    void oncePerPatient(const char* box, const char* code, const char* name)
    {
        given(QStringLiteral("INSERT INTO BM_TYZD00 (ZDMC00, BH0000, MC0000, BZ0000) VALUES (?, ?, ?, ?)"),
                {QStringLiteral("传染病登记不重复的ICD"), QString::fromLatin1(box), QString::fromLatin1(code),
                 QString::fromUtf8(name)});
    }
    void keyword(const char* word, const char* code, const char* valid = "1")
    {
        given(QStringLiteral("INSERT INTO BM_TYZD00 (ZDMC00, BH0000, MC0000, YXBZ00) VALUES (?, ?, ?, ?)"),
                {QStringLiteral("门诊自定义诊断传染病字眼"), QString::fromLatin1(code), QString::fromUtf8(word),
                 QString::fromLatin1(valid)});
    }
    // The confirmation right "8BN" granted to a group that the employees hold.
    void confirmRight(std::initializer_list<int> employees, const char* switchedOn = "1")
    {
        given(QStringLiteral("INSERT INTO XT_XTMK00 (MKDM00, MKNBMC, MKWBMC, XTDM00, BZ0000)"
                               " VALUES ('8BN', 'CRBQR', '传染病报告卡确认', '8', ?)"),
                {QString::fromLatin1(switchedOn)});
        given(QStringLiteral("INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES ('8', 'CRBGL', '8BN')"));
        for (int e : employees)
            given(QStringLiteral("INSERT INTO XT_YHZB00 (YGBH00, ZBDM00) VALUES (?, 'CRBGL')"), {e});
    }
    QString cell(const QString& sql, const QVariantList& values = {})
    {
        return db.scalar({sql, values}).toString().trimmed();
    }
};
