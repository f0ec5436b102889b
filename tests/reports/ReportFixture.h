/*
 * Gives the report tests a hospital small enough to check by hand: departments, staff, reports,
 * modules, grants and a few database functions. The shared rows go in once through an admin
 * session, while each test starts with the parameter, statement and pre-process tables emptied,
 * the report rows reset and 张明 logged in. A test then adds what it needs through the helpers,
 * which write to those same tables and columns, so its additions do not carry over.
 */
#pragma once
// Report definitions of these tests, committed once per executable:
//   group 门诊报表 (order 2): R1 "科室人员" (module on, granted to group RPT), R2 "全院人员"
//     (module on, not granted); group 药品报表 (order 1): R3 "药品" (module switched off),
//     R4 "停用" (not in use), R5 "无模块" (no module).
// 张明 (1001) belongs to RPT; 李芳 (1002) to no group. Two report functions and two
// pre-process functions of the hospital's own.
#include "db/DataModule.h"
#include "login/Session.h"
#include "login/SessionLinks.h"
#include "support/AdminRowsSuite.h"
#include "support/TestDatabase.h"
#include "support/TestText.h"
#include "support/TestLogin.h"

#include <QString>
#include <QVariant>

namespace rpttest {
class ReportDb : public AdminRowsSuite {
protected:
    static void SetUpTestSuite()
    {
        AdminRowsSuite::SetUpTestSuite();
        DbSession& a = openAdmin(QStringLiteral("report_admin"));
        // This runs once for each test suite built on the class, so a later suite in the same
        // executable finds the groups and stops here. Without the check CREATE FUNCTION, which has
        // no OR REPLACE, would fail on the functions that already exist.
        if (a.scalar("SELECT count(*) FROM BB_MBLX00").toInt() > 0)
            return;
        a.exec("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BMXZ00, PYSM00, WBSM00) VALUES (101, '内科', '1', 'nk', 'mt'), "
               "(102, '外科', '1', 'wk', 'qt'), (103, '儿科', '1', 'ek', 'qt') ON CONFLICT DO NOTHING");
        a.exec("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, BMBH00) VALUES (1001, 'A1001', '张明', 101), "
               "(1002, 'A1002', '李芳', 101), (1003, 'A1003', '王强', 102), (1004, 'A1004', 'O''Neil', 102) "
               "ON CONFLICT DO NOTHING");
        a.exec("INSERT INTO XT_YHZB00 (YGBH00, ZBDM00) VALUES (1001, 'RPT')");
        a.exec("INSERT INTO BB_MBLX00 (MBLX00, MBBH00, MBMC00) VALUES ('MZ', 2, '门诊报表'), ('YP', 1, '药品报表')");
        // BBBH00 orders the reports inside a group: R2 with 1 comes before R1 with 2. ZT0000 '1'
        // is what takes R4 out of use.
        a.exec("INSERT INTO BB_FR3BB0 (BBID00, BBNAME, MBLX00, ZT0000, BBBH00, SQLLX0) VALUES "
               "('R1', '科室人员', 'MZ', '0', 2, '0'), ('R2', '全院人员', 'MZ', '0', 1, '0'), "
               "('R3', '药品', 'YP', '0', 1, '0'), ('R4', '停用', 'YP', '1', 2, '0'), ('R5', '无模块', 'YP', '0', 3, '0')");
        // A module's key is the system code, '@' and the report's id. BZ0000 '1' means switched
        // on; R5 gets no row at all.
        a.exec("INSERT INTO XT_XTMK00 (MKDM00, MKNBMC, XTDM00, BZ0000) VALUES ('0@R1', 'R1', '0', '1'), "
               "('0@R2', 'R2', '0', '1'), ('0@R3', 'R3', '0', '0'), ('0@R4', 'R4', '0', '1')");
        // R3 and R4 are granted as well, so that a test can tell that a grant alone does not put a
        // report in the tree.
        a.exec("INSERT INTO XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) VALUES ('0', 'RPT', '0@R1'), ('0', 'RPT', '0@R3'), "
               "('0', 'RPT', '0@R4')");
        a.exec("CREATE FUNCTION TEST_RPT_PRE(P_A text, P_B numeric, OUT P_OUT text) LANGUAGE plpgsql AS $$ "
               "BEGIN P_OUT := P_A || ':' || P_B; END $$");
        // A name that matches no department leaves P_DEPT null, because SELECT INTO without STRICT
        // raises no error.
        a.exec("CREATE FUNCTION TEST_RPT_DEPT(P_NAME text, OUT P_DEPT numeric) LANGUAGE plpgsql AS $$ "
               "BEGIN SELECT BMBH00 INTO P_DEPT FROM BM_BMBM00 WHERE BMMC00 = P_NAME; END $$");
        a.exec("CREATE FUNCTION TEST_RPT_FAIL(P_A text, OUT P_OUT text) LANGUAGE plpgsql AS $$ "
               "BEGIN RAISE EXCEPTION '预处理数据不全'; END $$");
        // Hands its own arguments back beside the staff rows, which shows a test how each value
        // arrived.
        a.exec("CREATE FUNCTION TEST_RPT_STAFF(P_NAME text, P_DEPT numeric, P_DAY timestamp) "
               "RETURNS TABLE (XM varchar, KS numeric, RQ text, ARG text) LANGUAGE sql AS $$ "
               "SELECT ZWXM00, BMBH00, to_char(P_DAY, 'YYYY-MM-DD'), P_NAME FROM BM_YGBM00 WHERE BMBH00 = P_DEPT "
               "ORDER BY YGBH00 $$");
    }
    void SetUp() override
    {
        DataModuleSuite::SetUp();
        for (const char* t : {"BB_CSMX00", "BB_SQL000", "BB_YCLPCS"})
            admin().exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        admin().exec("UPDATE BB_FR3BB0 SET SQLLX0 = '0', YCLPRO = NULL, bbdata = NULL");
        logIn(1001, QStringLiteral("张明"), 101, QStringLiteral("内科"));
    }

    // The card number follows the pattern of XKH000 in the staff rows, 1001 giving A1001. The copy
    // to the public variables comes last so that the card number and hospital name set here are
    // already in the session.
    static void logIn(int emp, const QString& name, int dept, const QString& deptName)
    {
        LogInDoctor(emp, name, dept, deptName);
        Login().CurCardNo = QStringLiteral("A") + QString::number(emp);
        Login().HospitalName = QStringLiteral("测试医院");
        CopySessionToPublicVars();
    }

    // A parameter row of report Id.
    void addParam(const QString& id, int order, const QString& name, const QString& caption, int editKind,
                  int valueKind, const QString& listSql = {}, const QString& system = QStringLiteral("0"),
                  const QString& required = QStringLiteral("N"), const QString& proc = {})
    {
        admin().exec({"INSERT INTO BB_CSMX00 (BBID00, WBXH00, XH0000, CSMC00, CSWBMC, CSBJLX, CSZLX0, CSZSQL, SFXTCS, "
                     "SFBT00, NAME00) VALUES (?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {id, order, name, caption, editKind, valueKind, listSql, system, required, proc}});
    }
    // The report's statement, one row per line.
    void setSql(const QString& id, const QStringList& lines)
    {
        // Numbering starts again at 1 on each call and old rows stay, so call this once per report
        // in a test.
        int n = 0;
        for (const QString& l : lines)
            admin().exec({"INSERT INTO BB_SQL000 (BBID00, XH0000, SQL000) VALUES (?, ?, ?)", {id, ++n, l}});
    }
    // Each row gives direction, name, type and value in that order; a shorter row leaves the rest
    // empty. The function name is replaced but the parameter rows are only added, again from 1, so
    // delete BB_YCLPCS before a second call.
    void setPreProcess(const QString& id, const QString& proc, const QList<QStringList>& rows)
    {
        admin().exec({"UPDATE BB_FR3BB0 SET YCLPRO = ? WHERE BBID00 = ?", {proc, id}});
        int n = 0;
        for (const QStringList& r : rows)
            admin().exec({"INSERT INTO BB_YCLPCS (BBID00, XH0000, OUTBZ0, CSMC00, CSLX00, CSZ000) VALUES (?, ?, ?, ?, ?, ?)",
                         {id, ++n, r.value(0), r.value(1), r.value(2), r.value(3)}});
    }
    void setLayout(const QString& id, const QString& xml)
    {
        admin().exec({"UPDATE BB_FR3BB0 SET bbdata = ? WHERE BBID00 = ?", {xml.toUtf8(), id}});
    }

private:
};

}  // namespace rpttest
