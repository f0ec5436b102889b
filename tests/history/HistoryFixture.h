/*
 * Seeds the history tables through an admin session and gives each test a logged-in doctor with
 * fresh parameters. The suite-level setup inserts the shared rows, dated by offsets from the
 * database's current date; the per-test setup then resets the global settings, logs in and reads
 * today's date from the same clock. Because the rows are shared, a test that changes them affects
 * those after it. The small helpers turn text into RTF and back and run a statement to list its
 * registration numbers.
 */
#pragma once
// The outpatient history of these tests: two hospitals with a department each (心内科 701 of
// 一院, 骨科 702 of 二院), three doctors, four patients and their visits of today and of
// the weeks before, with record rows, diagnoses, stored record texts and orders. The rows
// are committed once per executable; every test runs as doctor 7001 (张一) of department
// 701 with the parameters at their defaults.
#include "common/EncounterState.h"
#include "login/ProgramSettings.h"
#include "common/VisitRecords.h"
#include "common/WsParams.h"
#include "db/DataModule.h"
#include "db/Parameter.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "core_ui/ModalDialogs.h"
#include "history/HistoryRules.h"
#include "support/AdminRowsSuite.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestDatabase.h"
#include "support/TestText.h"
#include "widgets/RtfCodec.h"
#include "support/TestLogin.h"

#include <QApplication>
#include <QTextDocument>
#include <QtTest>

namespace historytest {
// These constants are the keys of the rows inserted below: the doctors match YGBH00 in BM_YGBM00
// and the departments BMBH00 in BM_BMBM00, so a change has to be made in both places.
constexpr int DrZhang = 7001;  // 张一, 心内科
constexpr int DrLi = 7002;     // 李二, 心内科
constexpr int DrWang = 7003;   // 王三, 骨科
constexpr int Cardio = 701;
constexpr int Ortho = 702;

// The RTF of a plain text, as the record page stores its rich texts.
inline QByteArray rtf(const QString& text)
{
    QTextDocument d;
    d.setPlainText(text);
    return DocumentToRtf(d);
}

// The plain text of a rich edit's RTF, for comparing.
inline QString plain(const QByteArray& bytes)
{
    // Trimmed, so a paragraph break at the end of the converted text does not spoil a comparison.
    return RtfToPlainText(bytes).trimmed();
}

class HistoryDb : public AdminRowsSuite {
protected:
    static void SetUpTestSuite()
    {
        AdminRowsSuite::SetUpTestSuite();
        DbSession& a = openAdmin(QStringLiteral("history_admin"));
        // The suite setup runs once for each test suite built on this class, while the rows stay
        // committed. Finding visit 720001 means an earlier suite has inserted them, and a second
        // insert would duplicate the keys.
        if (a.scalar("SELECT count(*) FROM SF_BRXXB0 WHERE GHID00 = 720001").toInt() > 0)
            return;
        const auto day = [&a](int offset) { return ymd(offset, a); };
        a.exec("INSERT INTO XT_YYXX00 (YYID00, YYQC00, YYJC00, FLAG00) VALUES "
               "('H1', '第一人民医院', '一院', '1'), ('H2', '第二人民医院', '二院', '0')");
        a.exec("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BMXZ00, YYID00) VALUES "
               "(701, '心内科', '1', 'H1'), (702, '骨科', '1', 'H2')");
        a.exec("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, PYSM00, CZBZ00, BMBH00, YGXZ00) VALUES "
               "(7001, '7001', '张一', 'ZY', '1', 701, '1'), (7002, '7002', '李二', 'LE', '1', 701, '1'), "
               "(7003, '7003', '王三', 'WS', '1', 702, '1'), (7009, '7009', '收费员', 'SFY', '1', 701, '3')");
        a.exec("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES ('1', '自费'), ('3', '医保')");
        // Found by FBBH00 and YBLB00 together: patient 710002 with '3' and '1' is 职工医保. The other
        // patients have '1' and no YBLB00, so they have no row here.
        a.exec("INSERT INTO IC_YBBRLB (FBBH00, YBLB00, YBMC00) VALUES ('3', '1', '职工医保'), ('3', '2', '居民医保')");
        a.exec("INSERT INTO BM_GHLBB0 (LBBH00, LBMC00) VALUES (1, '普通门诊'), (99, '免费号')");
        // 710004 has no registration among the visits below and leaves most columns null, which
        // covers a patient without history. 710003 lacks just some of them.
        a.exec("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, BRJTDZ, BRDH00, BRLXDZ, "
               "BRZY00, BRXX00) VALUES "
               "(710001, '0000710001', '周一', '男', '19800101', '1', NULL, '东街1号', '13900000001', '西街2号', '教师', "
               "'A'), "
               "(710002, '0000710002', '吴二', '女', '19900202', '3', '1', '南路3号', '13900000002', NULL, '工人', 'B'), "
               "(710003, '0000710003', '郑三', '男', '19700303', '1', NULL, '北路4号', '13900000003', NULL, NULL, NULL), "
               "(710004, '0', '王四', '女', '19600404', '1', NULL, NULL, NULL, NULL, NULL, NULL)");
        a.exec("INSERT INTO XT_ICD900 (ICD900, JBMC00, PYSM00, WBSM00, SFCRB0) VALUES "
               "('I10', '高血压', 'gxy', 'ytv', '0'), ('A00', '霍乱', 'hl', 'fm', '1'), "
               "('R51', '头痛', 'tt', 'uu', '0')");
        // One registration each. The set covers two visits today by the logged-in doctor, one by
        // another doctor in the other department, older ones of 2 and 30 days ago, and one from
        // yesterday that was not seen.
        struct Visit {
            qint64 id;
            qint64 patient;
            // Goes into THBZ00; "0" occurs only on 720006, the visit without a time seen.
            const char* state;
            // Days from the database's current date: 0 is today, -30 thirty days back. It dates
            // the registration and, for a visit that was seen, the consultation too.
            int offset;
            int klass;
            int dept;
            int doctor;
            const char* doctorName;
            const char* seen;  // the time seen, null for a visit nobody saw
            const char* name;
            const char* sex;
            const char* born;
        } visits[] = {
            {720001, 710001, "2", 0, 1, Cardio, DrZhang, "张一", "08:30:00", "周一", "男", "19800101"},
            {720002, 710001, "2", -2, 1, Cardio, DrLi, "李二", "10:15:00", "周一", "男", "19800101"},
            {720003, 710002, "2", 0, 99, Cardio, DrZhang, "张一", "09:00:00", "吴二", "女", "19900202"},
            {720004, 710003, "2", 0, 1, Ortho, DrWang, "王三", "09:30:00", "郑三", "男", "19700303"},
            {720005, 710001, "2", -30, 1, Cardio, DrZhang, "张一", "14:00:00", "周一", "男", "19800101"},
            {720006, 710003, "0", -1, 1, Cardio, DrZhang, "张一", nullptr, "郑三", "男", "19700303"},
        };
        // GHH000 is the id written as text, and dept fills both GHKS00 and JZKS00. A null seen
        // leaves JZRQ00 and JZSJ00 null, yet JZYS00 and JZYSXM are still filled, so a doctor on
        // the row does not mean the visit took place.
        for (const Visit& v : visits)
            a.exec({"INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, LBBH00, THBZ00, GHRQ00, GHSJ00, GHLB00, GHLBMC, "
                   "GHKS00, JZKS00, JZYS00, JZYSXM, GHYXM0, JZRQ00, JZSJ00, XM0000, XB0000, CSRQ00, SFCZ00) VALUES "
                   "(?, ?, ?, '0', ?, ?, '07:50:00', ?, '普通门诊', ?, ?, ?, ?, '挂号员甲', ?, ?, ?, ?, ?, '0')",
                   {v.id, QString::number(v.id), v.patient, u(v.state), day(v.offset), v.klass, v.dept, v.dept,
                    v.doctor, u(v.doctorName), v.seen ? QVariant(day(v.offset)) : QVariant(),
                    v.seen ? QVariant(u(v.seen)) : QVariant(), u(v.name), u(v.sex), u(v.born)}});
        // 720001: a first visit with everything; 720002: a follow-up; 720004: a first visit
        // with an empty stored text; 720003, 720005 and 720006 have no record row.
        a.exec({"INSERT INTO YS_BRBQB0 (BRBQID, GHID00, GHH000, ZS0000, JZYS00, JZRQSJ, JZYSXM, FBRQ00, SFCZ00, BS0000, "
               "TGJC00, SYSJC0, ZDCLNR, TW0000, XTCS00, HXCS00, SSY000, SZY000, SZ0000, ST0000, MX0000) VALUES "
               "(1, 720001, '720001', '头痛三天', 7001, ?, '张一', ?, '1', ?, ?, ?, ?, 36.5, 80, 18, 120, 80, '淡红', "
               "'薄白', '弦')",
               {day(0) + QStringLiteral("0830"), day(-3), rtf(u("反复头痛三天")), rtf(u("心肺未见异常")),
                rtf(u("血常规正常")), rtf(u("口服降压药"))}});
        // ZS0000, FBRQ00, SYSJC0, SZ0000 and MX0000 are left out and so stay at their defaults,
        // unlike in 720001. JZRQSJ is the day followed by hours and minutes, here 1015 to agree
        // with the visit's 10:15:00.
        a.exec({"INSERT INTO YS_BRBQB0 (BRBQID, GHID00, GHH000, JZYS00, JZRQSJ, JZYSXM, SFCZ00, BS0000, TGJC00, "
               "ZDCLNR, TW0000, XTCS00, HXCS00, SSY000, SZY000, ST0000) VALUES "
               "(2, 720002, '720002', 7002, ?, '李二', '0', ?, ?, ?, 37, 76, 17, 130, 85, '薄黄')",
               {day(-2) + QStringLiteral("1015"), rtf(u("头痛减轻")), rtf(u("血压130/85")), rtf(u("继续服药"))}});
        a.exec({"INSERT INTO YS_BRBQB0 (BRBQID, GHID00, GHH000, ZS0000, JZYS00, JZRQSJ, JZYSXM, SFCZ00) VALUES "
               "(3, 720004, '720004', '腰痛', 7003, ?, '王三', '1')",
               {day(0) + QStringLiteral("0930")}});
        // Seven rows take seven dates in the same order, each the day of its visit. 头风 and 腰肌劳损
        // have no ICD900, so a join to XT_ICD900 must not drop them; 720006 has no diagnosis.
        a.exec({"INSERT INTO YS_BRZDXX (ZDXXID, GHID00, GHH000, ZZDBZ0, ICD900, ZDMC00, SFYZ00, SFXYZD, ZDRQ00) VALUES "
               "(1, 720001, '720001', '3', 'I10', '高血压', '0', '1', ?), "
               "(2, 720001, '720001', '4', 'R51', '头痛', '1', '1', ?), "
               "(3, 720001, '720001', '1', NULL, '头风', '0', '0', ?), "
               "(4, 720002, '720002', '3', 'I10', '高血压', '0', '1', ?), "
               "(5, 720003, '720003', '3', 'A00', '霍乱', '1', '1', ?), "
               "(6, 720004, '720004', '3', NULL, '腰肌劳损', '0', '1', ?), "
               "(7, 720005, '720005', '3', 'I10', '高血压', '0', '1', ?)",
               {day(0), day(0), day(0), day(-2), day(0), day(0), day(-30)}});
        // QByteArray("") is empty but not null in Qt: 720004 has a stored record with nothing in
        // it, which is a different case from the visits that have no row here.
        a.exec({"INSERT INTO YS_BRBL00 (GHID00, GHH000, BRID00, BLNR00, CZYS00, CZRQ00, CZSJ00) VALUES "
               "(720001, '720001', 710001, ?, 7001, ?, '08:40:00'), (720004, '720004', 710003, ?, 7003, ?, '09:40:00')",
               {rtf(u("门诊病历 周一 头痛三天")), day(0), QByteArray(""), day(0)}});
        // Prescription and request both carry the number 0000720001 but live in separate tables.
        // The total of 12.5 agrees with its single line, one 盒 at 12.5.
        a.exec({"INSERT INTO YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, YSGZH0, YSXM00, GHKS00, YPDLBH, CFZT00, "
               "SRRQ00, CFZJE0) VALUES ('0000720001', 701, 720001, '720001', 710001, 7001, '张一', 701, '0', '1', ?, 12.5)",
               {day(0)}});
        a.exec("INSERT INTO YF_MZCFMX (CFID00, CFLSH0, YPMC00, YPGG00, YPYFMC, LSDJ00, YPZSL0, CFDW00) VALUES "
               "(7200011, '0000720001', '硝苯地平片', '10mg*24片', '口服', 12.5, 1, '盒')");
        a.exec({"INSERT INTO YJ_YW0000 (YJDJH0, BRID00, ZYGHID, ZYHGHH, MZZYBZ, ZLXMJC, KDYS00, KDYSXM, KDKSBH, KDRQ00, "
               "XMZT00, ZJE000) VALUES ('0000720001', 710001, 720001, '720001', '0', '血常规', 7001, '张一', 701, ?, '1', 18)",
               {day(0)}});
    }
    // The resets come before the login values are put in, so nothing a previous test set carries
    // over and the new login is left intact. The cached settings are loaded after SysParameter is
    // reset, so that they do not keep values from before it.
    void SetUp() override
    {
        DataModuleSuite::SetUp();
        ResetWsParams();
        ResetSessionGlobals();
        Program().SystemCode = QStringLiteral("8");
        LogInDoctor(DrZhang, QStringLiteral("张一"), Cardio, QStringLiteral("心内科"));
        Login().HospitalName = QStringLiteral("第一人民医院");
        Login().HospitalShortName = QStringLiteral("一院");
        Login().ViewOnlyDoctor = false;
        SysParameter.reset();
        LoadCachedSettings(nullptr);
        m_today = ymd(0, admin());
    }
    // Undoes what a test may have changed globally, including a modal handler, before the base
    // closes down. Tests of other suites in the same executable would otherwise inherit it.
    void TearDown() override
    {
        SetModalHandler({});
        SysParameter.reset();
        LoadCachedSettings(nullptr);
        ResetWsParams();
        ResetSessionGlobals();
        DataModuleSuite::TearDown();
    }

    // Asks the database and not the local clock, so the dates agree with queries that use
    // current_date. The cast makes the parameter an integer, and date plus integer is a date: on
    // 2024-03-15 an offset of -30 gives 20240214. Static because the suite setup needs it before a
    // test object exists.
    static QString ymd(int offset, DbSession& db)
    {
        return db.scalar({"SELECT to_char(current_date + ?::int, 'YYYYMMDD')", {offset}}).toString();
    }
    const QString& today() const { return m_today; }
    QDate todayDate() const { return QDate::fromString(m_today, QStringLiteral("yyyyMMdd")); }

    // The registration numbers a statement lists, in its order.
    QStringList numbersOf(const SqlStatement& st)
    {
        QStringList out;
        DbResult q = db.exec(st);
        while (q.next())
            out << q.value(QStringLiteral("GHH000")).toString().trimmed();
        return out;
    }

private:
    // Filled at the end of SetUp, so today() and todayDate() are empty or invalid before that.
    QString m_today;
};

}  // namespace historytest
