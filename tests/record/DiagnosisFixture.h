#pragma once
// The world of a diagnosis-entry test, in the one test environment: a small disease
// dictionary with its ICD chapter tree (two chapters of ICD-10 with blocks, and a class of
// the hospital's own), the common diagnoses of doctor 1001 and department 101, TCM
// dictionaries and special diseases. Committed once for the executable, since the windows
// read them on the working connection; the initials are the database's own.
#include "support/DataModuleSuite.h"

#include <gtest/gtest.h>

class DiagnosisFixture : public DataModuleSuite {
protected:
    void SetUp() override
    {
        DataModuleSuite::SetUp();
        SeedDiagnoses(db);
    }

    static void SeedDiagnoses(DbSession& d)
    {
        static bool seeded = false;
        if (seeded)
            return;
        seeded = true;
        d.exec("INSERT INTO BM_ICD000 (ID0000, ICD000, JBLBSM, BH0000, ZDYBZ0) VALUES "
               "(1, 'A00-B99', '某些传染病和寄生虫病', '001', '0'), (2, 'A15-A19', '结核病', '001002', '0'), "
               "(3, 'I00-I99', '循环系统疾病', '009', '0'), (4, 'I10-I15', '高血压性疾病', '009003', '0'), "
               "(5, 'I20-I25', '缺血性心脏病', '009004', '0'), (6, 'J00-J99', '呼吸系统疾病', '010', '0'), "
               "(7, 'J00-J06', '急性上呼吸道感染', '010001', '0'), (8, 'J09-J18', '流行性感冒和肺炎', '010002', '0'), "
               "(9, 'T00-T98', '损伤', '019', '0'), (10, NULL, '门诊常见病', '900', '1')");
        d.exec("INSERT INTO BM_ICDMX0 (BH0000, ICD000) VALUES ('900', 'I10'), ('900', 'J06.9')");
        d.exec("INSERT INTO XT_ICD900 (ICD900, JBMC00, PYSM00, WBSM00, SFCRB0) "
               "SELECT c, n, SF_YJ_GETPYSM(n), SF_YJ_GETWBSM(n), k FROM (VALUES "
               "('I10', '高血压', '0'), ('I11.9', '高血压性心脏病', '0'), ('I20.9', '心绞痛', '0'), "
               "('I25.1', '冠状动脉粥样硬化性心脏病', '0'), ('J06.9', '急性上呼吸道感染', '0'), "
               "('J11.1', '流行性感冒', '3'), ('A16.2', '肺结核', '1'), ('J18.9', '肺炎', '0'), "
               "('T31.1', '烧伤10%_20%体表面积', '0')) v (c, n, k)");
        d.exec("INSERT INTO XT_CYJBBM (ID0000, KSBMBH, SFKSCY, ICD900, JBBMMC, PYSM00, WBSM00) "
               "SELECT nextval('SQ_XT_CYJBBM_ID0000'), v.o, v.s, i.ICD900, i.JBMC00, left(i.PYSM00, 10), "
               "left(i.WBSM00, 10) FROM (VALUES (1001, 'N', 'I10'), (1001, 'N', 'J06.9'), (101, 'Y', 'I20.9'), "
               "(101, 'Y', 'A16.2'), (1002, 'N', 'J18.9')) v (o, s, c) JOIN XT_ICD900 i ON i.ICD900 = v.c");
        // TCM syndromes; the patent drugs that point to them; the syndrome services.
        d.exec("INSERT INTO BM_ZYZH00 (ZHBH00, ZHMC00, PYSM00, WBSM00) SELECT c, n, SF_YJ_GETPYSM(n), SF_YJ_GETWBSM(n) "
               "FROM (VALUES ('ZZ001', '风寒束表证'), ('ZZ002', '风热犯表证'), ('ZZ003', '肝阳上亢证')) v (c, n)");
        d.exec("INSERT INTO BM_YD0000 (YPNM00, YPMC00, LBBH00) VALUES (2001, '连花清瘟胶囊', '1'), (2002, '板蓝根颗粒', '1'), "
               "(2006, '感冒清热颗粒', '1'), (1001, '阿莫西林胶囊', '0')");
        d.exec("INSERT INTO YS_YPDYZXLZ (YPNM00, ZHBH00, XH0000) VALUES (2001, 'ZZ002', 1), (2002, 'ZZ002', 1), "
               "(2006, 'ZZ001', 1)");
        d.exec("INSERT INTO BM_ZLZD00 (ZLXMID, ZLXMJC, LBBH00) VALUES (880001, '中医辨证论治', '5'), "
               "(880002, '中医辨证论治(专家)', '5'), (880003, '中医体质辨识', '5')");
        d.exec("INSERT INTO YS_ZYBZLZ (ZLXMID, MRGHLB, XSXH00) VALUES (880001, '1', 1), (880002, '2', 2), (880003, '2', 3)");
        // Special diseases of insurance scheme 1, and one of scheme 2.
        d.exec("INSERT INTO BM_TSBZB0 (YBZXLB, BH0000, MC0000, MLXZBZ, PXZD00) VALUES ('1', 'TS001', '高血压病', '0', 2), "
               "('1', 'TS002', '糖尿病', '0', 1), ('1', 'TS003', '慢性肾衰竭透析', '2', 3), ('2', 'TS201', '尿毒症', '0', 1)");
        d.commit();
    }
};
