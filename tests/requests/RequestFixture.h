#pragma once
// A small hospital for the requests: the clinic 内科 (6101) with two doctors (6001 张医生,
// 6002 李医生), the executing departments 放射科 (6201), 治疗室 (6202) and 检验科 (6203),
// the patient 陈明 (96100, self-paying, with an outpatient deposit of 200) and today's
// visit 96200 ("96200") seen by 6001, and an earlier visit 96201 of the same patient.
//
// Items (BM_ZLZD00) with their charge links (XT_ZLSFGX, BM_YYSFXM):
//   96001 静脉注射       one link of 5.00                       executed by 治疗室
//   96002 换药           a link of 8.00 and one without a price   (hand-priced 1..50)
//   96003 门诊急留观诊察 one link of 10.00                      executed by the orderer
//   96004 胸部正位片     one link of 60.00, exam category 1, form type 71, by 放射科
//   96005 血常规         a lab item (category "4") with two detail items 96051, 96052
//                        (5.00 and 6.00 each), its own link of 2.00, by 检验科
//   96006 清创缝合       two detail items 96061 (fixed) and 96062, link 30.00 (national
//                        code 331500001) and an inpatients' add-on link whose national
//                        code 3315 is short; 96001 has inpatients' links of the same kind
// Body parts (BM_JCBW00) 01 胸部, 02 腹部 of exam category 1, 03 头颅 of category 2, 04
// 左侧 of every category; body-part phrases (BM_ZDMS00) 正位, 侧位 (1), 平扫 (2), 双侧 (0).
// The dictionaries are committed once per executable; every test starts without
// requests, price lines, forms, charges or restriction rules, with the deposit at 200,
// the parameters at their defaults and doctor 6001 logged in to 6101.
#include "common/PageTag.h"
#include "common/VisitRecords.h"
#include "common/VisitSaveParts.h"
#include "common/WsParams.h"
#include "db/UnitOfWork.h"
#include "login/Session.h"
#include "requests/RequestRecords.h"
#include "support/AdminRowsSuite.h"
#include "support/TestDatabase.h"
#include "support/TestLogin.h"
#include "widgets/InputEditBDE.h"

#include <gtest/gtest.h>

namespace reqtest {
constexpr int Clinic = 6101;
constexpr int Radiology = 6201;
constexpr int Treatment = 6202;
constexpr int Laboratory = 6203;
constexpr int Doctor = 6001;
constexpr int OtherDoctor = 6002;
constexpr qint64 Patient = 96100;
constexpr qint64 Visit = 96200;
constexpr qint64 EarlierVisit = 96201;
}  // namespace reqtest

class RequestDb : public AdminRowsSuite {
protected:
    static void SetUpTestSuite()
    {
        DbSession& a = openAdmin(QStringLiteral("request_admin"));
        if (a.scalar("SELECT count(*) FROM BM_BMBM00 WHERE BMBH00 = 6101").toInt() > 0)
            return;
        a.exec("INSERT INTO XT_YYXX00 (YYID00, YYQC00, YYJC00, YYFZ00) VALUES ('H1', '第一医院', '一院', 'G1') "
               "ON CONFLICT DO NOTHING");
        a.exec("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, PYSM00, BMXZ00, FLAG00, CZBZ00, YYID00) VALUES "
               "(6101, '内科', 'NK', '1', '1', '0', 'H1'), (6201, '放射科', 'FSK', '5', '1', '0', 'H1'), "
               "(6202, '治疗室', 'ZLS', '5', '1', '0', 'H1'), (6203, '检验科', 'JYK', '5', '1', '0', 'H1')");
        a.exec("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, BMBH00) VALUES (6001, '6001', '张医生', 6101), "
               "(6002, '6002', '李医生', 6101)");
        a.exec("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00) VALUES "
               "(96100, '0000096100', '陈明', '男', '19800101', '1')");
        a.exec("INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, LBBH00, THBZ00, GHRQ00, GHLB00, GHLBMC, GHKS00, JZKS00, "
               "JZYS00) VALUES (96200, '96200', 96100, '1', '1', to_char(localtimestamp, 'YYYYMMDD'), 1, '普通', "
               "6101, 6101, 6001), (96201, '96201', 96100, '1', '2', '20200101', 1, '普通', 6101, 6101, 6001)");
        a.exec("INSERT INTO BM_ZLZD00 (ZLXMID, ZLXMJC, ZLXMBH, LBBZ00, LBBH00, JCLBID, SQDID0, DW0000, PYSM00, "
               "DLKSZX, ZXKS00, JGDW00, CKZ000) VALUES "
               "(96001, '静脉注射', 'ZL01', '1', '5', 0, NULL, '次', 'JMZS', 'N', 0, NULL, NULL), "
               "(96002, '换药', 'ZL02', '1', '5', 0, NULL, '次', 'HY', 'N', 0, NULL, NULL), "
               "(96003, '门诊急留观诊察', 'ZL03', '1', '5', 0, NULL, '次', 'MZJLGZC', 'Y', 0, NULL, NULL), "
               "(96004, '胸部正位片', 'JC01', '1', '3', 1, 71, '次', 'XBZWP', 'N', 0, NULL, NULL), "
               "(96005, '血常规', 'JY01', '1', '4', 0, NULL, '次', 'XCG', 'N', 6203, NULL, NULL), "
               "(96051, '白细胞计数', 'JY0101', '1', '4', 0, NULL, '项', 'BXBJS', 'N', 0, '10^9/L', '4-10'), "
               "(96052, '红细胞计数', 'JY0102', '1', '4', 0, NULL, '项', 'HXBJS', 'N', 0, '10^12/L', '3.5-5.5'), "
               "(96006, '清创缝合', 'ZL04', '1', '5', 0, NULL, '次', 'QCFH', 'N', 0, NULL, NULL), "
               "(96061, '清创', 'ZL0401', '1', '5', 0, NULL, '次', 'QC', 'N', 0, NULL, NULL), "
               "(96062, '缝合', 'ZL0402', '1', '5', 0, NULL, '次', 'FH', 'N', 0, NULL, NULL)");
        a.exec("INSERT INTO BM_ZLXMMX (SJXMID, ZXMID0, ZXMBH0, GDXMBZ) VALUES (96005, 96051, '01', 'Y'), "
               "(96005, 96052, '02', 'Y'), (96006, 96061, '01', 'Y'), (96006, 96062, '02', 'N')");
        a.exec("INSERT INTO BM_YYSFXM (SFXMID, XMMC00, BH0000, PYSM00, SFJE00, SFXX00, SFSX00, JSXM00, GJBM00, LSCL00) "
               "VALUES (97001, '静脉注射费', 'S01', 'JMZSF', 5, NULL, NULL, '0', '120100001', '0'), "
               "(97002, '换药费', 'S02', 'HYF', 8, NULL, NULL, '0', '120200001', '0'), "
               "(97003, '特殊换药材料', 'S03', 'TSHYCL', 0, 1, 50, '2', '3101', '0'), "
               "(97004, '留观诊察费', 'S04', 'LGZCF', 10, NULL, NULL, '0', '110300001', '0'), "
               "(97005, 'DR摄影', 'S05', 'DRSY', 60, NULL, NULL, '0', '210100001', '0'), "
               "(97006, '采血费', 'S06', 'CXF', 2, NULL, NULL, '0', '250100001', '0'), "
               "(97007, '白细胞计数费', 'S07', 'BXBF', 5, NULL, NULL, '0', '250101001', '0'), "
               "(97008, '红细胞计数费', 'S08', 'HXBF', 6, NULL, NULL, '0', '250101002', '0'), "
               "(97009, '清创缝合费', 'S09', 'QCFHF', 30, NULL, NULL, '0', '331500001', '310101,310102'), "
               "(97010, '缝合加收', 'S10', 'FHJS', 12, NULL, NULL, '1', '3315', '0'), "
               "(97011, '可吸收缝线', 'S11', 'KXSFX', 0, 0, 0, '2', '31010199', '0'), "
               "(97012, '其它加收', 'S12', 'QTJS', 3, NULL, NULL, '1', '999', '0')");
        a.exec("INSERT INTO XT_ZLSFGX (ZLXMID, SFXMID, SL0000, SFCS00, MZZYBZ, GDBZ00, GJBM00, SFLB00) VALUES "
               "(96001, 97001, 1, 1, '2', 'Y', NULL, '0'), (96002, 97002, 1, 1, '0', 'Y', NULL, '0'), "
               "(96002, 97003, 1, 1, '0', 'Y', NULL, '2'), (96003, 97004, 1, 1, '2', 'Y', NULL, '0'), "
               "(96004, 97005, 1, 1, '2', 'Y', NULL, '0'), (96005, 97006, 1, 1, '2', 'Y', NULL, '0'), "
               "(96051, 97007, 1, 1, '2', 'Y', NULL, '0'), (96052, 97008, 1, 1, '2', 'Y', NULL, '0'), "
               "(96006, 97009, 1, 1, '2', 'Y', '331500001', '0'), (96006, 97010, 1, 1, '1', 'N', '3315', '1'), "
               "(96001, 97009, 1, 1, '1', 'N', '331500999', '0'), (96001, 97010, 1, 1, '1', 'N', '3315', '1')");
        a.exec("INSERT INTO BM_KSXM00 (KSXMID, BMBH00, ZLXMID) VALUES (1, 6202, 96001), (2, 6202, 96002), "
               "(3, 6201, 96004), (4, 6203, 96005), (5, 6202, 96006)");
        a.exec("INSERT INTO BM_JCBW00 (BWBH00, BWMC00, PYSM00, JCLBID) VALUES ('01', '胸部', 'XB', 1), "
               "('02', '腹部', 'FB', 1), ('03', '头颅', 'TL', 2), ('04', '左侧', 'ZC', 0)");
        a.exec("INSERT INTO BM_ZDMS00 (ZDMSH0, ZDMSMC, JCLBID) VALUES ('91', '正位', 1), ('92', '侧位', 1), "
               "('93', '平扫', 2), ('94', '双侧', 0)");
        a.exec("INSERT INTO BM_TSBZB0 (YBZXLB, BH0000, MC0000, PXZD00) VALUES ('1', 'TS01', '高血压', 1)");
    }
    void SetUp() override
    {
        DataModuleSuite::SetUp();
        for (const char* t : {"YJ_YWJJ00", "YJ_YWMX00", "YJ_YW0000", "YS_XMSQD0", "SF_BRFY00", "SF_BRZHXX",
                              "XT_YJTSXZ", "YS_JYXTFS"})
            admin().exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        admin().exec("INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, KYJE00, YBZHYE, TYJE00, SFDJ00) VALUES "
                     "(96100, 1, 200, 200, 0, 0, '0')");
        admin().exec("UPDATE XT_ZLSFGX SET GJBM00 = '3315' WHERE SFXMID = 97010");
        ResetSessionGlobals();
        ResetWsParams();
        LogInDoctor(reqtest::Doctor, QStringLiteral("张医生"), reqtest::Clinic, QStringLiteral("内科"));
    }

    // The visit as the request pages hand it to their rules.
    static RequestVisit visit(qint64 ghid = reqtest::Visit)
    {
        RequestVisit v;
        v.GHID00 = DbId(ghid);
        v.GHH000 = QString::number(ghid);
        v.GHLBMC = QStringLiteral("普通");
        v.JZYS00 = QString::number(reqtest::Doctor);
        v.LBBH00 = QStringLiteral("1");
        v.BRID00 = DbId(reqtest::Patient);
        v.BRXM00 = QStringLiteral("陈明");
        v.BRXB00 = QStringLiteral("男");
        v.BRCSRQ = QStringLiteral("19800101");
        v.FBBH00 = QStringLiteral("1");
        v.ybzxlb = QStringLiteral("0");
        v.doctorId = reqtest::Doctor;
        v.doctorName = QStringLiteral("张医生");
        v.deptId = reqtest::Clinic;
        v.deptName = QStringLiteral("内科");
        v.homeDeptId = QString::number(reqtest::Clinic);
        v.deptHospitalId = QStringLiteral("H1");
        return v;
    }

    // The fixture's visit as the encounter frame hands it to the save, `tag` the page shown.
    static SaveVisitValues saveVisit(PageTag tag)
    {
        SaveVisitValues sv;
        sv.GHID00 = DbId(reqtest::Visit);
        sv.GHH000 = "96200";
        sv.BRID00 = DbId(reqtest::Patient);
        sv.doctorId = "6001";
        sv.deptId = "6101";
        sv.activeTag = tag;
        return sv;
    }
    // One part of a page run as the visit's save runs it: it takes part, passes its checks
    // (unless `check` is false), and is written in one unit of work, committed. False when
    // it did not take part or refused.
    bool writePart(IVisitSavePart* part, SaveRun& run, bool check = true)
    {
        if (!part->TakesPart(run) || (check && !part->CheckBeforeSave(run)))
            return false;
        UnitOfWork work(db);
        part->Write(work, run);
        work.commit();
        return true;
    }

    // What the other connection sees (committed rows only).
    QString committed(const QString& sql, const QVariantList& values = {})
    {
        auto q = admin().exec({sql, values});
        return q.next() ? q.text(0) : QString();
    }
    // A request written straight into the table as another program would have left it.
    QString request(const QString& no, int item, const QString& state, double quantity = 1, qint64 visitId = reqtest::Visit,
                    int doctor = reqtest::Doctor, int execDept = reqtest::Treatment)
    {
        admin().exec({"INSERT INTO YJ_YW0000 (YJDJH0, BRID00, ZYGHID, MZZYBZ, ZLXMID, SL0000, YJKSBH, KDYS00, KDKSBH, "
                     "KDRQ00, KDSJ00, XMZT00, ZJE000) VALUES (?, 96100, ?, '0', ?, ?, ?, ?, 6101, "
                     "to_char(localtimestamp, 'YYYYMMDD'), '08:00:00', ?, 0)",
                     {no, visitId, item, quantity, execDept, doctor, state}});
        return no;
    }
};

namespace reqtest {
// What an item picker's hint list offers for the letters typed, as the picker asks its
// table under its current filter: "name/column" of each row (column 7 the insurance class
// of the request pages' item views; -1 the names alone).
inline std::string PickerHints(DbSession& db, TInputEditBDE* picker, const QString& letters, int column = 7)
{
    const LookupStatement st = BuildHintStatement(picker->request(), letters);
    EXPECT_TRUE(st.valid) << st.error.toStdString();
    QStringList names;
    for (const QVariantList& row : RunLookupStatement(db, st).rows)
        names << row.value(0).toString().trimmed() + u'/' + row.value(column).toString().trimmed();
    return names.join(u' ').toStdString();
}
}  // namespace reqtest
