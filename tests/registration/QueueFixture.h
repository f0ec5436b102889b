/*
 * Seeds a shared database once and hands each test an empty queue on top of it, with helpers that
 * write and read rows through the administrator's connection. The suite setup inserts the fixed
 * rows, and the setup of each test then clears the changing tables, logs the doctor in and notes
 * the day. Tests add entries and schedules after that and check results with a reader that sees
 * committed data, so work left open on another connection stays invisible to it.
 */
#pragma once
// The outpatient department of these tests: one clinic (201) with two consulting rooms
// and their triage desks in another department (202), three doctors, forty patients, two
// registration categories and two waiting categories. The rows are committed once per
// executable; every test starts with an empty queue, no schedule, no registrations, no
// appointments and no messages, and runs as doctor 2001 in department 201.
#include "db/DataModule.h"
#include "login/Session.h"
#include "support/AdminRowsSuite.h"
#include "support/TestDatabase.h"
#include "support/TestLogin.h"

#include <QString>
#include <QVariant>
#include <memory>

namespace queuetest {
// The suite setup spells these numbers out again inside its SQL text, so a number changed here
// must be changed there as well.
constexpr int Clinic = 201;
constexpr int DeskDept = 202;
constexpr int DrZhang = 2001;
constexpr int DrLi = 2002;
constexpr int DrWang = 2003;
constexpr qint64 Room1 = 20101;
constexpr qint64 Room2 = 20102;
constexpr qint64 Desk1 = 20201;
constexpr qint64 Desk2 = 20202;
// Patients run from here to 400040, so FirstPatient + k is valid for k from 0 to 39 and is named
// 病人 followed by k + 1: 400003 is 病人3.
constexpr qint64 FirstPatient = 400001;

// The day comes from the database's clock, not the test machine's, and the database does the
// arithmetic across month ends; -1 gives yesterday.
inline QString ymd(int daysFromToday, DbSession& db)
{
    return db.scalar({"SELECT to_char(localtimestamp + ? * interval '1 day', 'YYYYMMDD')", {daysFromToday}}).toString();
}

class QueueDb : public AdminRowsSuite {
protected:
    static void SetUpTestSuite()
    {
        DbSession& a = openAdmin(QStringLiteral("queue_admin"));
        // This runs for every suite built on the fixture, so department 201 serves as the mark
        // that the rows are there; without the check a second suite would insert them twice.
        if (a.scalar("SELECT count(*) FROM BM_BMBM00 WHERE BMBH00 = 201").toInt() > 0)
            return;
        a.exec("INSERT INTO BM_BMBM00 (BMBH00, BMMC00, BMXZ00) VALUES (201, '内科', '1'), (202, '门诊分诊', '1')");
        a.exec("INSERT INTO BM_YGBM00 (YGBH00, XKH000, ZWXM00, BMBH00) VALUES (2001, '2001', '张医生', 201), "
               "(2002, '2002', '李医生', 201), (2003, '2003', '王医生', 201)");
        a.exec("INSERT INTO XT_YHBM00 (XTDM00, YGBH00, BMBH00) VALUES ('8', 2001, 201), ('8', 2002, 201)");
        a.exec("INSERT INTO BM_CKBM00 (CKBH00, CKMC00, BMBH00, ZT0000, FLAG00, PBLX00) VALUES "
               "(20101, '内科一诊室', 201, '0', '4', '1'), (20102, '内科二诊室', 201, '0', '4', '1'), "
               "(20201, '一楼分诊台', 202, '0', '3', '0'), (20202, '二楼分诊台', 202, '0', '3', '0')");
        // Pairs each consulting room with its desk: Room1 with Desk1, Room2 with Desk2.
        a.exec("INSERT INTO BM_CKDY00 (DCKBH0, SCKBH0) VALUES (20101, 20201), (20102, 20202)");
        a.exec("INSERT INTO BM_GHLBB0 (LBBH00, LBMC00) VALUES (1, '普通门诊'), (2, '专家门诊')");
        a.exec("INSERT INTO BM_HZLB00 (HZLB00, HZLBMC) VALUES (1, '普通'), (2, '老年')");
        a.exec("INSERT INTO BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, BRDH00, BRZJBH) "
               "SELECT 400000 + g, lpad(g::text, 10, '0'), '病人' || g, CASE WHEN g % 2 = 0 THEN '女' ELSE '男' END, "
               "'19800101', '1390000' || lpad(g::text, 4, '0'), '3501021980010100' || lpad(g::text, 2, '0') "
               "FROM generate_series(1, 40) g");
        a.exec("INSERT INTO IC_YHXX00 (ICKH00, ICKNBH, KMH000, BRID00, ZT0000) VALUES "
               "('1100001400001', '9100001400001', '400001', 400001, '1')");
    }
    void SetUp() override
    {
        DataModuleSuite::SetUp();
        // Tests commit their rows, so leftovers are removed before a test rather than after it.
        // Tables not named here keep their changes, and a test that alters a patient or a category
        // must put it back itself.
        for (const char* t : {"SF_HZBR00", "SF_BRXXB0", "SF_YYBRB0", "SF_YSGHHB", "YS_XXJL00", "YS_BRZDXX",
                              "YS_BRBQB0", "YS_CRBDJ0", "XT_XTCS00"})
            admin().exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        LogInDoctor(DrZhang, QStringLiteral("张医生"), Clinic);
        m_today = ymd(0, admin());
    }

    const QString& today() const { return m_today; }

    // A queue entry of today, committed. pblx "1" a department entry.
    void addEntry(qint64 id, const QString& state, int holder, const QString& pblx = QStringLiteral("0"),
                  int dlxh = 0, int calls = 0, qint64 patient = FirstPatient, int hzlb = 1)
    {
        // GHYS00 stays 0 for a department entry even when a holder is given; only JZYS00 names
        // him. The number shown is derived from the id: 1007 gives 7 and "007". A dlxh of 0 is
        // stored as null, meaning no place.
        admin().exec({"INSERT INTO SF_HZBR00 (ID0000, GHH000, BRID00, JZKS00, GHYS00, JZYS00, PBLX00, HZRQ00, HZSJ00, "
                     "HZZT00, HZLB00, HZXH00, HZXHMC, DLXH00, JHCS00) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '08:00:00', ?, "
                     "?, ?, ?, ?, ?)",
                     {id, QString::number(id), patient, Clinic, pblx == QLatin1String("1") ? 0 : holder, holder, pblx,
                      m_today, state, hzlb, id % 1000, QString::number(id % 1000).rightJustified(3, u'0'),
                      dlxh > 0 ? QVariant(dlxh) : QVariant(), calls}});
    }
    // A column of an entry as other workstations see it (committed).
    QString entry(qint64 id, const char* column)
    {
        // A placeholder can't stand for a column name, so the name is pasted into the text while
        // the id is bound.
        const QVariant v = admin().scalar({QStringLiteral("SELECT %1 FROM SF_HZBR00 WHERE ID0000 = ?")
                                              .arg(QString::fromLatin1(column)),
                                          {id}});
        // A null column comes back as an empty string, which toInt() turns into 0.
        return v.isNull() ? QString() : v.toString().trimmed();
    }
    // A schedule row of the day offset, for the doctor (0: the department's).
    void addSchedule(qint64 id, int doctor, int daysFromToday, const QString& from, const QString& to,
                     int limit = 0, int bookable = 0, const QString& pblx = QStringLiteral("0"), qint64 room = Room1,
                     int lbbh = 1)
    {
        // The department's schedule needs pblx "1" passed along with doctor 0, as neither is
        // derived from the other. KSPBFZ is left unset, so tests that need schedule groups update
        // it afterwards.
        admin().exec({"INSERT INTO SF_YSGHHB (GHHBID, GHKSBH, GHYSBH, GHLBBH, GHLBMC, GHMZSJ, GHQSSJ, GHJSSJ, PBLX00, "
                     "GHXHS0, YYXHS0, GHHZCK) VALUES (?, ?, ?, ?, '普通门诊', ?, ?, ?, ?, ?, ?, ?)",
                     {id, Clinic, doctor, lbbh, ymd(daysFromToday, admin()), from, to, pblx, limit, bookable, room}});
    }

private:
    QString m_today;
};

}  // namespace queuetest
