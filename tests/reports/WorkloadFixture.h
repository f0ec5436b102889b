#pragma once
// The rows of the workload statistics tests, committed once per executable. Doctor 张明
// (1001) and 李芳 (1002) of 内科 (101); 外科 (102); 儿科 (103) dispenses the drugs here;
// every patient pays himself (自费); nobody is insured (医保, 职工医保).
//   registrations (seeing doctor 1001 unless said):
//     G1 2026-03-10 普通 seen; G2 2026-03-10 普通 cancelled; G3 2026-03-11 专家;
//     G4 2026-03-11 李芳's; G5 2026-03-12 category -5 "义诊" (no fee row); G6 2026-03-09;
//     G7 2026-03-12 普通 to 内科's pool (no doctor), not seen yet.
//   charge lines (ordering 内科/张明 unless said):
//     D1 (G1, 03-10): 血常规 20 (executed by 外科/李芳), 西药费 30 (drug 9999999997, 儿科)
//     D2 (G3, 03-11): CT 100 (invoice category 检查费, executed by 外科/李芳)
//     D3 (G1, 03-11): the refund of 血常规, -1 × 20
//     D4 (G4, 03-11): 血常规 20 ordered by 外科/李芳, executed by 内科/张明
//     D5 (G6, 03-09): CT 100, outside the range
//   report flags: G1 "2" with the reportable main diagnosis 霍乱, G3 "2" with 上感, G2
//     (cancelled) "2" with 霍乱.
//   the pharmacy's copy of D1: self-made drug 90001 2 × 6, drug 80000 1 × 18; the
//     self-made list "'90001','90002'".
//   pre-aggregated day figures of 张明: 03-10 5 registrations, 200 medical, 100 drug fees.
#include "db/DataModule.h"
#include "login/Session.h"
#include "reports/WorkloadRules.h"
#include "login/SessionLinks.h"
#include "support/AdminRowsSuite.h"
#include "support/TestDatabase.h"
#include "support/TestLogin.h"
#include "support/TestText.h"

namespace wltest {

class WorkloadDb : public AdminRowsSuite {
protected:
    static void SetUpTestSuite()
    {
        AdminRowsSuite::SetUpTestSuite();
        DbSession& a = openAdmin(QStringLiteral("workload_admin"));
        if (a.scalar("SELECT count(*) FROM SF_FYMX00").toInt() > 0)
            return;
        // The report centre's tests of this executable write the same departments and staff.
        a.exec("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BMXZ00, PYSM00, WBSM00) VALUES (101, '内科', '1', 'nk', 'mt'), "
               "(102, '外科', '1', 'wk', 'qt'), (103, '儿科', '1', 'ek', 'qt') ON CONFLICT DO NOTHING");
        a.exec("UPDATE BM_BMBM00 SET YYID00 = CASE BMBH00 WHEN 102 THEN 'H2' ELSE 'H1' END");
        a.exec("INSERT INTO XT_YYXX00 (YYID00, YYQC00, YYJC00) VALUES ('H1', '本院', '本院'), ('H2', '分院', '分院') "
               "ON CONFLICT DO NOTHING");
        a.exec("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, BMBH00) VALUES (1001, 'A1001', '张明', 101), "
               "(1002, 'A1002', '李芳', 101) ON CONFLICT DO NOTHING");
        a.exec("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES ('1', '自费'), ('3', '医保') ON CONFLICT DO NOTHING");
        a.exec("INSERT INTO IC_YBBRLB (FBBH00, YBLB00, YBMC00) VALUES ('3', '1', '职工医保') ON CONFLICT DO NOTHING");
        a.exec("INSERT INTO BM_BRXXB0 (BRID00, BRXM00, FBBH00) VALUES (1, '王一', '1'), (2, '赵二', '1')");
        a.exec("INSERT INTO BM_GHLBB0 (LBBH00, LBMC00) VALUES (1, '普通'), (2, '专家'), (-5, '义诊')");
        a.exec("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, THBZ00, GHRQ00, GHSJ00, GHLB00, GHKS00, JZKS00, JZYS00, "
               "XM0000) VALUES "
               "(1, '1', 1, '2', '20260310', '08:00:00', 1, 101, 101, 1001, '王一'), "
               "(2, '2', 2, '0', '20260310', '08:10:00', 1, 101, 101, 1001, '赵二'), "
               "(3, '3', 2, '2', '20260311', '09:00:00', 2, 101, 101, 1001, '赵二'), "
               "(4, '4', 1, '2', '20260311', '09:30:00', 1, 102, 102, 1002, '王一'), "
               "(5, '5', 1, '2', '20260312', '10:00:00', -5, 101, 101, 1001, '王一'), "
               "(6, '6', 1, '2', '20260309', '10:00:00', 1, 101, 101, 1001, '王一'), "
               "(7, '7', 2, '1', '20260312', '11:00:00', 1, 101, 101, 0, '赵二')");
        a.exec("INSERT INTO BM_FPXM00 (FPXMID, BH0000, XMMC00) VALUES (1, '01', '检查费'), (2, '02', '化验费'), "
               "(3, '03', '西药费')");
        a.exec("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, MZFPID) VALUES (2001, '血常规', 2), (2002, 'CT', 1), "
               "(9999999997, '西药费', 3)");
        a.exec("INSERT INTO SF_BRFY00 (DJH000, BRID00, BRFB00, MZID00, MZH000, HJJE00, CZRQ00) VALUES "
               "(11, 1, 1, 1, '1', 50, '20260310'), (12, 2, 1, 3, '3', 100, '20260311'), "
               "(13, 1, 1, 1, '1', -20, '20260311'), (14, 1, 1, 4, '4', 20, '20260311'), "
               "(15, 1, 1, 6, '6', 100, '20260309')");
        a.exec("INSERT INTO SF_FYMX00 (DJH000, XH0000, XMBH00, XMMC00, XMDW00, XMDJ00, XMSL00, HJJE00, KDKS00, KDYS00, "
               "ZXKS00, ZXYS00, CZRQ00, CZSJ00) VALUES "
               "(11, 1, 2001, '血常规', '次', 20, 1, 20, 101, 1001, 102, 1002, '20260310', '08:30:00'), "
               "(11, 2, 9999999997, '西药费', '元', 30, 1, 30, 101, 1001, 103, NULL, '20260310', '08:30:00'), "
               "(12, 1, 2002, 'CT', '次', 100, 1, 100, 101, 1001, 102, 1002, '20260311', '09:20:00'), "
               "(13, 1, 2001, '血常规', '次', 20, -1, -20, 101, 1001, 102, 1002, '20260311', '11:00:00'), "
               "(14, 1, 2001, '血常规', '次', 20, 1, 20, 102, 1002, 101, 1001, '20260311', '09:40:00'), "
               "(15, 1, 2002, 'CT', '次', 100, 1, 100, 101, 1001, 102, 1002, '20260309', '10:20:00')");
        a.exec("INSERT INTO XT_ICD900 (ICD900, JBMC00, YQBGBZ) VALUES ('A01', '霍乱', '1'), ('J06', '上感', '0')");
        a.exec("INSERT INTO YS_BRBQB0 (BRBQID, GHID00, GHH000, YQBGBZ, FBRQ00) VALUES (1, 1, '1', '2', '20260309'), "
               "(2, 3, '3', '2', '20260310'), (3, 2, '2', '2', '20260309')");
        a.exec("INSERT INTO YS_BRZDXX (ZDXXID, GHID00, GHH000, ZZDBZ0, ICD900, ZDMC00) VALUES "
               "(1, 1, '1', '3', 'A01', '霍乱'), (2, 3, '3', '3', 'J06', '上感'), (3, 2, '2', '3', 'A01', '霍乱')");
        a.exec("INSERT INTO YF_MZCF00 (CFLSH0, GHID00, DJH000, YSGZH0, GHKS00) VALUES ('CF1', 1, 11, 1001, 101)");
        a.exec("INSERT INTO YF_MZCFMX (CFID00, CFLSH0, YPNM00, LSDJ00, YPZSL0) VALUES (1, 'CF1', 90001, 6, 2), "
               "(2, 'CF1', 80000, 18, 1)");
        a.exec("INSERT INTO BM_TYZD00 (ZDMC00, BZ0000) VALUES ('自制药品的范围', '''90001'',''90002''')");
        a.exec("INSERT INTO BQ_TJSJ00 (ZBXZ00, ZBBH00, BMBH00, TJRQ00, ZBSJ00, ZBSJ03, ZBSJ04) VALUES "
               "('81', 1001, 101, '20260310', 5, 200, 100), ('81', 1002, 102, '20260310', 9, 900, 900)");
    }
    void SetUp() override
    {
        DataModuleSuite::SetUp();
        admin().exec("UPDATE YS_BRBQB0 SET YQBGBZ = '2'");
        LogInDoctor(1001, QStringLiteral("张明"), 101, QStringLiteral("内科"));
        Login().HospitalShortName = QStringLiteral("测试医院");
        CopySessionToPublicVars();
    }
    QString flag(int ghid) { return admin().scalar({"SELECT YQBGBZ FROM YS_BRBQB0 WHERE GHID00 = ?", {ghid}}).toString(); }
    // 张明 of 内科 over the given days of March 2026 (the fixture's 10th to 12th unless said).
    static GzlScope scope(int from = 10, int to = 12)
    {
        GzlScope s;
        s.from = QDate(2026, 3, from);
        s.to = QDate(2026, 3, to);
        s.doctor = 1001;
        s.dept = 101;
        return s;
    }
};

}  // namespace wltest
