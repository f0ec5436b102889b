// The record's share of the visit's save without a window: the checks before anything is
// written (appointment kind, date and phone, onset date), the record row written new or
// modified, the registration's flags and appointment, and the replaced row of a new record
// kept when the save fails later on.
#include "common/WsParams.h"
#include "db/Parameter.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"
#include "common/RecordText.h"
#include "record/RecordSave.h"
#include "support/ConcurrentChange.h"
#include "support/DataModuleSuite.h"
#include "support/TestText.h"

#include <QDate>

namespace {

// Key of the one registration the first fixture works on. The inserted row, the visit values
// handed to the writers and the lookups of one() all use it, so a change here reaches them
// together.
constexpr qint64 RsVisit = 7600001;

// Gives each test a registration row without a record row, and a visit that carries the same keys.
// The writers get these keys through visit, while the checks read the tables back by RsVisit.
class RecordSaveTest : public DataModuleSuite {
protected:
    void SetUp() override
    {
        DataModuleSuite::SetUp();
        discardRowsAtTheEnd();
        db.exec({QStringLiteral("insert into SF_BRXXB0 (GHID00, GHH000, BRID00, THBZ00, GHRQ00, JZYS00) values"
                               " (?, '760001', 7600001, '1', to_char(localtimestamp,'YYYYMMDD'), 0)"),
                {RsVisit}});
        // These repeat the keys of the row just inserted. If they differed, the writers would work
        // on another registration than the one the tests read back.
        visit.GHID00 = DbId(RsVisit);
        visit.GHH000 = QStringLiteral("760001");
        visit.BRID00 = DbId(7600001);
        visit.doctorId = QStringLiteral("1001");
        visit.empName = QStringLiteral("张明");
        visit.windowCaption = QStringLiteral("门诊病人就诊");
    }
    // Adds one setting for program "8" and then rebuilds SysParameter and the cached settings,
    // because a row inserted after the cache was loaded would not be seen. Settings of earlier
    // calls in the same test stay in force.
    void parameter(const char* name, const char* value)
    {
        db.exec({QStringLiteral("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00) values (?, ?, '8')"),
                {QString::fromLatin1(name), QString::fromLatin1(value)}});
        SysParameter = std::make_unique<Tparameter>(db, QStringLiteral("8"));
        LoadCachedSettings(SysParameter.get());
    }
    // Runs a query that has exactly one placeholder, which is bound to RsVisit. The value is
    // trimmed, and a null comes back as an empty text.
    QString one(const QString& sql) { return db.scalar({sql, {RsVisit}}).toString().trimmed(); }

    SaveVisitValues visit;
};

// Runs the checks alone, with no writer called. Each row of the table names the message box
// expected and the field CheckRecordDraft returns; RecordField::None means that the draft may be
// saved.
TEST_F(RecordSaveTest, AppointmentAndOnsetChecksRefuseBeforeAnythingIsWritten)
{
    // A fixed day handed to the check, so that "today", "tomorrow" and the onset cases mean the
    // same whenever the test runs.
    const QDate today(2024, 3, 5);
    // An appointment must lie after today, so 2024.03.05 is refused and 2024.03.06 taken, while an
    // onset may be today itself. A text of blanks and dots is the date field left empty, and
    // 2024.04.31 has the right form but is no day of the calendar.
    struct Case {
        const char* name;
        RecordAppointment appointment;
        const char* onset;  // edtFBRQ00 with YS_GHDJSSFBXTXFBRQ "Y"; null: the check is off
        // Read only when text is set; the -1 of the passing rows is a filler.
        int kind;
        const char* text;
        RecordField field;
    } cases[] = {
        {"no panel: nothing asked", {}, nullptr, -1, nullptr, RecordField::None},
        {"no kind chosen", {true, -1, {}, {}, false, {}, {0}}, nullptr, IMessageBoxes::Warning, "请选择预约类别!",
         RecordField::AppointmentKind},
        {"a date kind without its date", {true, 0, "1", "指定日期", true, "    .  .  ", {0, 7, -1, 0}}, nullptr,
         IMessageBoxes::Information, "请选择预约日期!", RecordField::AppointmentDate},
        {"today is refused", {true, 0, "1", "指定日期", true, "2024.03.05", {0, 7, -1, 0}}, nullptr,
         IMessageBoxes::Warning, "预约日期要求大于今天!", RecordField::AppointmentDate},
        {"no real date", {true, 0, "1", "指定日期", true, "2024.04.31", {0, 7, -1, 0}}, nullptr, IMessageBoxes::Warning,
         "选择的预约日期非有效日期!", RecordField::AppointmentDate},
        {"tomorrow is taken", {true, 0, "1", "指定日期", true, "2024.03.06", {0, 7, -1, 0}}, nullptr, -1, nullptr,
         RecordField::None},
        {"a kind without a date", {true, 2, "3", "不预约", false, {}, {0, 7, -1, 0}}, nullptr, -1, nullptr,
         RecordField::None},
        {"onset missing", {}, "    .  .  ", IMessageBoxes::Information, "请选择发病日期!", RecordField::OnsetDate},
        {"onset after today", {}, "2024.03.06", IMessageBoxes::Warning, "发病日期不能大于今天!", RecordField::OnsetDate},
        {"onset today", {}, "2024.03.05", -1, nullptr, RecordField::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The parameter row of the previous round is deleted by now, but the cache may still hold
        // it. Loading again keeps the onset check out of the cases that have no onset text.
        SysParameter = std::make_unique<Tparameter>(db, QStringLiteral("8"));
        LoadCachedSettings(SysParameter.get());
        if (c.onset)
            parameter("YS_GHDJSSFBXTXFBRQ", "Y");
        RecordDraft d;
        d.appointment = c.appointment;
        d.firstVisitOnsetText = c.onset ? QString::fromLatin1(c.onset) : QString();
        // The phone is filled in, so an appointment refused here is refused for its kind or date
        // and not for a missing phone.
        EXPECT_EQ(int(CheckRecordDraft(d, today, QStringLiteral("13900000000"))), int(c.field));
        if (c.text)
            boxes.expectOne(c.kind, QString::fromUtf8(c.text));
        // For the rows without a text this is the only test that no message box was shown; for the
        // others it shows that there was no second one.
        EXPECT_EQ(boxes.pending(), 0u);
        db.exec(QStringLiteral("delete from XT_XTCS00 where NAME00='YS_GHDJSSFBXTXFBRQ'"));
    }
}

// The same kind of appointment is checked without the two settings, where an empty phone passes,
// and with both set, where it is refused.
TEST_F(RecordSaveTest, AnAppointmentNeedsThePhoneOnlyWhenTheWorkstationSaysSo)
{
    RecordDraft d;
    d.appointment = {true, 1, "2", "一周后复诊", false, {}, {0, 7, -1, 0}};
    EXPECT_EQ(int(CheckRecordDraft(d, QDate(2024, 3, 5), QString())), int(RecordField::None));
    parameter("YS_YYJZSBRDHSFBNWK", "Y");
    parameter("YS_YSSFBJDZDXX", "Y");
    // A phone of one blank counts as empty, so the check does not stop at the length of the text.
    EXPECT_EQ(int(CheckRecordDraft(d, QDate(2024, 3, 5), QStringLiteral(" "))), int(RecordField::Phone));
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("选择预约时病人的电话不能为空，请编辑!"));
    d.appointment.index = 2;  // "不预约": no date, no phone
    EXPECT_EQ(int(CheckRecordDraft(d, QDate(2024, 3, 5), QString())), int(RecordField::None));
}

// Neither draft sets readVersion, and both writes go over an existing row: a draft without a
// version is not compared with what is stored. The last argument of WriteRecordRow chooses between
// replacing the row (false) and updating it (true).
TEST_F(RecordSaveTest, ANewFirstVisitRecordReplacesTheVisitsRowAndAModifyUpdatesIt)
{
    db.exec({QStringLiteral("insert into YS_BRBQB0 (BRBQID, GHID00, GHH000, ZS0000, SFCZ00) values"
                           " (nextval('SQ_YS_BRBQB0_BRBQID'), ?, '760001', '旧的', '0')"),
            {RsVisit}});
    RecordDraft d;
    d.firstVisit = true;
    d.dateDigits = QStringLiteral("202402300930");  // the thirtieth of February
    // Longer than the 100 characters that are stored, so the cut shows up as a length of 100
    // below.
    d.complaint = QString(120, QChar(u'咳'));
    d.TW0000 = QStringLiteral("37.5");
    d.SSY000 = QStringLiteral("120");
    d.SZY000 = QStringLiteral("80");
    d.SZ0000 = QStringLiteral("淡红");
    d.BS0000 = QByteArrayLiteral("{\\rtf1 history}");
    d.SYSJC0 = QByteArrayLiteral("{\\rtf1 lab}");
    d.onsetText = QStringLiteral("2024.03.01");
    WriteRecordRow(db, visit, d, false);
    // The old row is gone and not merely joined by a second one.
    EXPECT_EQ(one(QStringLiteral("select count(*) from YS_BRBQB0 where GHID00=?")), "1");
    // The columns are joined with ||, which gives null as soon as one of them is null. The single
    // comparison therefore also fails when any of these columns was left unfilled.
    EXPECT_EQ(one(QStringLiteral("select length(ZS0000)||'/'||SFCZ00||'/'||SFHC00||'/'||JZYS00||'/'||JZYSXM||'/'||"
                                 "TW0000||'/'||SSY000||'/'||SZY000||'/'||SZ0000||'/'||FBRQ00 from YS_BRBQB0 where GHID00=?")),
              "100/1/0/1001/张明/37.5/120/80/淡红/20240301")
        << "the complaint cut to 100 characters";
    const QString time = one(QStringLiteral("select JZRQSJ from YS_BRBQB0 where GHID00=?"));
    EXPECT_EQ(time.size(), 12);
    EXPECT_EQ(time.left(8), ServerNow().date().toString(QStringLiteral("yyyyMMdd")))
        << "an impossible visit time becomes the server's";
    EXPECT_EQ(one(QStringLiteral("select convert_from(BS0000,'UTF8') from YS_BRBQB0 where GHID00=?")), "{\\rtf1 history}");
    EXPECT_EQ(one(QStringLiteral("select CZRQ00 from YS_BRBQB0 where GHID00=?")),
              ServerNow().date().toString(QStringLiteral("yyyyMMdd")));

    // Modified as a follow-up page: neither the complaint nor the auxiliary examinations.
    RecordDraft m;
    // The complaint and SYSJC0 of this draft stay empty on purpose. Had the update written them,
    // the length of 100 and the lab text expected below would be lost.
    m.firstVisit = false;
    m.TW0000 = QStringLiteral("36.8");
    m.BS0000 = QByteArrayLiteral("{\\rtf1 change}");
    WriteRecordRow(db, visit, m, true);
    EXPECT_EQ(one(QStringLiteral("select TW0000||'/'||convert_from(BS0000,'UTF8')||'/'||convert_from(SYSJC0,'UTF8')||'/'"
                                 "||length(ZS0000)||'/'||JZYSXM from YS_BRBQB0 where GHID00=?")),
              "36.8/{\\rtf1 change}/{\\rtf1 lab}/100/张明");
}

TEST_F(RecordSaveTest, TheReplacedRowStaysWhenTheSaveDoesNotGetThrough)
{
    // The rows as they stand before the save (its own unit, so that the save's unit is one
    // inside it and its end is seen here).
    UnitOfWork before(db);
    db.exec({QStringLiteral("insert into YS_BRBQB0 (BRBQID, GHID00, GHH000, ZS0000, SFCZ00) values"
                           " (nextval('SQ_YS_BRBQB0_BRBQID'), ?, '760001', '原来的病历', '1')"),
            {RsVisit}});
    {
        // Ends at the closing brace without a commit, which takes back its own writes only. The
        // row inserted in the outer unit is still there to be read afterwards.
        UnitOfWork save(db);
        RecordDraft d;
        d.complaint = QStringLiteral("新病历");
        WriteRecordRow(db, visit, d, false);
        // Shows that the replacement really took place inside the unit; otherwise finding the old
        // text later would prove nothing.
        EXPECT_EQ(one(QStringLiteral("select ZS0000 from YS_BRBQB0 where GHID00=?")), "新病历");
        // A later writer of the save fails: the unit goes back.
    }
    EXPECT_EQ(one(QStringLiteral("select ZS0000 from YS_BRBQB0 where GHID00=?")), "原来的病历");
}

TEST_F(RecordSaveTest, TheRegistrationTakesObservationAdmissionAndTheAppointment)
{
    // The cases share one registration row and depend on their order: the hidden panel expects the
    // 1/20240401 that the first case stored. For a kind counted in days, the index picks the entry
    // of the list, so index 1 of {0, 7, -1, 0} gives today plus 7.
    struct Case {
        const char* name;
        RecordAppointment appointment;
        QString expected;
    } cases[] = {
        {"a chosen date", {true, 0, "1", "指定日期", true, "2024.04.01", {0, 7, -1, 0}}, QStringLiteral("1/20240401")},
        {"the panel hidden: the appointment kept", {false, 1, "2", "一周后", false, {}, {0, 7, -1, 0}},
         QStringLiteral("1/20240401")},
        {"days after today", {true, 1, "2", "一周后", false, {}, {0, 7, -1, 0}},
         QStringLiteral("2/") + ServerNow().date().addDays(7).toString(QStringLiteral("yyyyMMdd"))},
        {"no appointment", {true, 2, "3", "不预约", false, {}, {0, 7, -1, 0}}, QStringLiteral("3/")},
        {"no kind", {true, -1, {}, {}, false, {}, {0, 7, -1, 0}}, QStringLiteral("/")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordDraft d;
        d.observed = true;
        d.admissionDay = false;
        d.appointment = c.appointment;
        // One new version of the registration row, whatever the panel writes (the counts
        // of the unit of work in which the save writes it). Both counts are read inside the
        // unit's transaction: the server sends a connection's counts to its statistics when
        // the connection is idle outside one, which would reset them between the two reads.
        UnitOfWork save(db);
        // Reads how many row updates the current transaction has made on the table. The name is in
        // lower case because PostgreSQL folds unquoted names; -1 means that the view has no row
        // for it.
        const auto updates = [this] {
            DbResult r = db.execWrite(
                QStringLiteral("select n_tup_upd from pg_stat_xact_user_tables where relname='sf_brxxb0'"));
            return r.next() ? r.value(0).toLongLong() : -1;
        };
        const qint64 before = updates();
        WriteRecordRegistrationFlags(db, visit, d);
        // The difference is taken because the transaction may have counted updates before. Writing
        // the flags and the appointment in two statements would give 2.
        EXPECT_EQ(updates() - before, 1);
        // Without the commit the unit would take the flags back at the end of the round, and the
        // hidden-panel case would not find the first case's date.
        save.commit();
        EXPECT_EQ(one(QStringLiteral("select SFLG00||SFZRZY from SF_BRXXB0 where GHID00=?")), "YN");
        // A null date would read "null", so the expected "3/" and "/" say that the date is stored
        // as an empty text when there is no appointment.
        EXPECT_EQ(db.scalar({QStringLiteral("select coalesce(YYLBID::text,'')||'/'||coalesce(YYKBRQ::text,'null') from SF_BRXXB0 where GHID00=?"),
                            {RsVisit}})
                      .toString()
                      .toStdString(),
                  c.expected.toStdString());
    }
}

}  // namespace

namespace {

// Two copies of the program with one doctor on one visit: each page read the record row
// (its version) before the other saved. The save writes only over the version it read.
class RecordVersionTest : public DataModuleSuite {
protected:
    // The rows are committed here, unlike in the fixture above, since a second connection has to
    // see and change them. For that reason clean() runs first as well, in case an interrupted run
    // left rows behind.
    void SetUp() override
    {
        DataModuleSuite::SetUp();
        clean();
        db.exec({QStringLiteral("insert into SF_BRXXB0 (GHID00, GHH000, BRID00, THBZ00, GHRQ00, JZYS00) values"
                               " (?, '760002', 7600002, '1', to_char(localtimestamp,'YYYYMMDD'), 0)"),
                {kVisit}});
        db.commit();
        visit.GHID00 = DbId(kVisit);
        visit.GHH000 = QStringLiteral("760002");
        visit.BRID00 = DbId(7600002);
        visit.doctorId = QStringLiteral("1001");
        visit.empName = QStringLiteral("张明");
        visit.windowCaption = QStringLiteral("门诊病人就诊");
    }
    // No rollback removes committed rows, so they are deleted by hand.
    void TearDown() override
    {
        TestEnvironment::TearDown();
        clean();
    }
    void clean()
    {
        db.exec({QStringLiteral("delete from YS_BRBQB0 where GHID00=?"), {kVisit}});
        db.exec({QStringLiteral("delete from SF_BRXXB0 where GHID00=?"), {kVisit}});
        db.commit();
    }
    // The other copy's record of the visit, committed.
    void otherCopyWrites(DbSession& other, const char* complaint)
    {
        other.exec({QStringLiteral("update YS_BRBQB0 set ZS0000=? where GHID00=?"), {QString::fromUtf8(complaint), kVisit}});
    }
    std::optional<QString> readVersion()
    {
        const std::optional<CaseRecord> r = ReadCaseRecord(db, kVisit);
        return r ? r->version : QString();
    }
    // This copy's save of its draft in a unit of its own: the refusal's text, empty when saved.
    QString save(const RecordDraft& d, bool modify)
    {
        try {
            // The unit lies inside the try block, so a refusal has already rolled it back when the
            // handler takes the text. The caller finds no transaction left open.
            UnitOfWork uow(db);
            WriteRecordRow(db, visit, d, modify);
            uow.commit();
        } catch (const SaveStopped& stopped) {
            return stopped.stop().text;
        }
        return {};
    }
    QString complaint() { return db.scalar({QStringLiteral("select ZS0000 from YS_BRBQB0 where GHID00=?"), {kVisit}}).toString(); }

    static constexpr qint64 kVisit = 7600002;
    SaveVisitValues visit;
};

// Both ways of writing are tried, since replacing the row could lose the other copy's text just as
// updating it could.
TEST_F(RecordVersionTest, ARecordSavedByTheOtherCopySinceItWasReadIsNotOverwritten)
{
    const QString refused = RecordChangedElsewhereText();
    for (const bool modify : {true, false}) {
        SCOPED_TRACE(modify ? "modify" : "replace");
        db.exec({QStringLiteral("delete from YS_BRBQB0 where GHID00=?"), {kVisit}});
        db.exec({QStringLiteral("insert into YS_BRBQB0 (BRBQID, GHID00, GHH000, ZS0000, SFCZ00) values"
                               " (nextval('SQ_YS_BRBQB0_BRBQID'), ?, '760002', '初诊记录', '1')"),
                {kVisit}});
        // The other connection can update and lock the row only once it is committed; before that,
        // its update would match nothing and the save would have nothing to wait for.
        db.commit();
        RecordDraft mine;
        mine.readVersion = readVersion();
        mine.complaint = QStringLiteral("本机录入");

        // The other copy saves while this one saves: this save waits for its row, then
        // finds a version it did not read.
        TConcurrentChange other(QStringLiteral("other_copy"));
        other.Begin([&](DbSession& o) { otherCopyWrites(o, "另一台录入"); });
        QString said;
        EXPECT_TRUE(other.Run([&] { said = save(mine, modify); })) << "the save waited for the other copy's row";
        EXPECT_EQ(s(said), s(refused));
        EXPECT_EQ(s(complaint()), "另一台录入");
        EXPECT_FALSE(db.inTransaction());

        // Read again, it saves over what it now shows.
        mine.readVersion = readVersion();
        // The draft is the same as the one refused; only its version is new. The version alone
        // decides whether the save gets through.
        EXPECT_EQ(s(save(mine, modify)), "");
        EXPECT_EQ(s(complaint()), "本机录入");
    }
}

TEST_F(RecordVersionTest, ANewRecordIsNotWrittenOverOneTheOtherCopyStoredFirst)
{
    RecordDraft mine;
    mine.readVersion = readVersion();
    ASSERT_EQ(s(*mine.readVersion), "") << "no row when read";
    mine.complaint = QStringLiteral("本机录入");
    TestSession other(QStringLiteral("other_copy"), true);
    other.exec({QStringLiteral("insert into YS_BRBQB0 (BRBQID, GHID00, GHH000, ZS0000, SFCZ00) values"
                              " (nextval('SQ_YS_BRBQB0_BRBQID'), ?, '760002', '另一台录入', '1')"),
               {kVisit}});
    // The empty version claims that there was no row, yet one is stored by now. The save is
    // refused instead of replacing it, although a new record normally replaces the visit's row.
    EXPECT_EQ(s(save(mine, false)), s(RecordChangedElsewhereText()));
    EXPECT_EQ(s(complaint()), "另一台录入");
}

// The version does not follow every change of the row: setting YQBGBZ from another session leaves
// it as it was, so the save that follows is not refused.
TEST_F(RecordVersionTest, AFlagSetOnTheRowMeanwhileIsNoOtherVersionAndTheSavedVersionIsTheNextBase)
{
    db.exec({QStringLiteral("insert into YS_BRBQB0 (BRBQID, GHID00, GHH000, ZS0000, SFCZ00) values"
                           " (nextval('SQ_YS_BRBQB0_BRBQID'), ?, '760002', '初诊记录', '1')"),
            {kVisit}});
    db.commit();
    RecordDraft mine;
    mine.readVersion = readVersion();
    mine.complaint = QStringLiteral("第一次保存");
    TestSession other(QStringLiteral("other_desk"), true);
    other.exec({QStringLiteral("update YS_BRBQB0 set YQBGBZ='1' where GHID00=?"), {kVisit}});
    QString written;
    {
        UnitOfWork uow(db);
        // The returned version has to be kept by a page that stays open. It serves as the base of
        // the second save below, which gets through without reading the record again.
        written = WriteRecordRow(db, visit, mine, true);
        uow.commit();
    }
    EXPECT_EQ(s(written), s(*readVersion())) << "the version written is the one a read now gives";
    mine.readVersion = written;
    mine.complaint = QStringLiteral("第二次保存");
    EXPECT_EQ(s(save(mine, true)), "");
    EXPECT_EQ(s(complaint()), "第二次保存");
}

}  // namespace
