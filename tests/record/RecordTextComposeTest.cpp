// The encounter window's record text of a visit, composed from the record row, the page's
// sections, the diagnoses and every ordering doctor's prescriptions and requests; the lines
// as the doctor reads them, and the text stored for the visit.
#include "common/RecordText.h"
#include "common/SharedRoutines.h"
#include "common/VisitSaveParts.h"
#include "common/WsParams.h"
#include "db/DbSession.h"
#include "login/Session.h"
#include "db/UnitOfWork.h"
#include "record/RecordSave.h"
#include "support/DataModuleSuite.h"
#include "support/RoundTripTrace.h"
#include "support/TestText.h"
#include "widgets/RecordTextDocument.h"
#include "widgets/RtfCodec.h"

#include <QTextDocument>
#include <optional>

namespace {

// Seeds one visit and checks the lines composed for it, first by calling the composer directly and
// then through the visit's save. The fixture inserts the rows, reads the case record back and
// fills one shared input, which tests alter before composing. For the save tests the same input
// goes into the save's draft, a trace counts the round trips, and the stored bytes are compared
// with a fresh composition. A test that changes the case record row has to read it again wherever
// the input's own copy matters, because that copy is taken once during setup.
constexpr qint64 RtVisit = 7600002;

// Expected columns are padded by FixWidthText, so the tests pin the order and width of the columns
// and leave the padding rule to that routine.
QString col(const char* text, int width, bool left = false)
{
    return FixWidthText(QString::fromUtf8(text), width, left);
}

// 12 blanks and 250 underscores, 262 characters in all. The style check compares rule lines with
// this exact string, so a change of length has to be made here too.
QString rule()
{
    return QString(12, u' ') + QString(250, u'_');
}

// Splits the text at line feeds into the section's plain lines. The rtf is the same stub for each
// section, so the section text the tests expect can only come from the lines.
RecordSection section(const char* text)
{
    RecordSection s;
    s.lines = QString::fromUtf8(text).split(u'\n');
    s.rtf = QByteArrayLiteral("{\\rtf1 x}");
    return s;
}

// Holds the seeded visit and the input built from it. The input is filled after the rows exist,
// and the helpers compose either inside a save or outside one.
class RecordTextComposeTest : public DataModuleSuite {
protected:
    void SetUp() override
    {
        DataModuleSuite::SetUp();
        discardRowsAtTheEnd();
        // The statements hold Chinese literals, so they are decoded as UTF-8 before they reach the
        // session.
        auto exec = [this](const char* sql) { db.exec(QString::fromUtf8(sql)); };
        exec("insert into SF_BRXXB0 (GHID00, GHH000, BRID00, THBZ00, GHRQ00, JZYS00) values"
             " (7600002, '760002', 7600002, '2', '20240305', 1001)");
        // JZYSXM is left out, so this row names no writer until a test sets one. SFCZ00 '1' goes
        // with the first-visit layout; the follow-up test turns it to '0'. The five measurements
        // come back in the text as T 37.5, P 88, R20 and BP120/ 80.
        exec("insert into YS_BRBQB0 (BRBQID, GHID00, GHH000, ZS0000, SFCZ00, TW0000, XTCS00, HXCS00, SSY000, SZY000)"
             " values (nextval('SQ_YS_BRBQB0_BRBQID'), 7600002, '760002', '咳嗽三天', '1', 37.5, 88, 20, 120, 80)");
        // Both rows have SFXYZD '1', so both are expected under the western heading and the TCM
        // heading stays empty. The NULL ZDMSMC of the first gives an empty remark, （备注：）; the
        // second is expected as 发热?（备注：待查）.
        exec("insert into YS_BRZDXX (ZDXXID, GHID00, GHH000, ZZDBZ0, ZDMC00, ZDMSMC, SFYZ00, SFXYZD) values"
             " (nextval('SQ_YS_BRZDXX_ZDXXID'), 7600002, '760002', '3', '急性支气管炎', NULL, '0', '1'),"
             " (nextval('SQ_YS_BRZDXX_ZDXXID'), 7600002, '760002', '5', '发热', '待查', '1', '1')");
        // 张明: a western prescription and five herbs of one herbal prescription; 李芳: a patent
        // prescription; 张明's second western prescription, half of which the pharmacy reversed.
        exec("insert into YF_MZCF00 (CFLSH0, GHID00, GHH000, YSXM00, YPDLBH, ZYTS00, BCCFH0) values"
             " ('7600021', 7600002, '760002', '张明', '0', 1, NULL),"
             " ('7600022', 7600002, '760002', '张明', '2', 3, NULL),"
             " ('7600023', 7600002, '760002', '李芳', '1', 1, NULL),"
             " ('7600024', 7600002, '760002', '张明', '0', 1, NULL),"
             " ('7600025', 7600002, '760002', '张明', '0', 1, '7600024')");
        // Each herb's total is its dose times the prescription's three doses: 15 gives 45, 10
        // gives 30, 12 gives 36, 6 gives 18. Row 76000251 carries -1 against the 1 of row
        // 76000242, so that drug nets to zero and only 布洛芬缓释胶囊 is expected from prescription
        // 7600024. The XMYFMC of 当归 is what appears in brackets after its dose.
        exec("insert into YF_MZCFMX (CFID00, CFLSH0, ZB0000, YPMC00, YPGG00, CSL000, JLDW00, YPYFMC, PCMC00, YPZSL0, CFDW00,"
             " ZJYFMC, XMYFMC) values"
             " (76000211, '7600021', '1', '阿莫西林胶囊', '0.25g', 0.5, 'g', '口服', '每日三次', 2, '盒', NULL, NULL),"
             " (76000221, '7600022', '1', '黄芪', NULL, 15, 'g', NULL, '每日两次', 45, 'g', '煎服', NULL),"
             " (76000222, '7600022', '2', '当归', NULL, 10, 'g', NULL, '每日两次', 30, 'g', '煎服', '后下'),"
             " (76000223, '7600022', '3', '白术', NULL, 10, 'g', NULL, '每日两次', 30, 'g', '煎服', NULL),"
             " (76000224, '7600022', '4', '茯苓', NULL, 12, 'g', NULL, '每日两次', 36, 'g', '煎服', NULL),"
             " (76000225, '7600022', '5', '甘草', NULL, 6, 'g', NULL, '每日两次', 18, 'g', '煎服', NULL),"
             " (76000231, '7600023', '1', '银黄颗粒', NULL, 1, '袋', '冲服', '每日两次', 1, '盒', NULL, NULL),"
             " (76000241, '7600024', '1', '布洛芬缓释胶囊', NULL, 0.3, 'g', '口服', '每日两次', 1, '盒', NULL, NULL),"
             " (76000242, '7600024', '2', '氨溴索口服溶液', NULL, 10, 'ml', '口服', '每日三次', 1, '瓶', NULL, NULL),"
             " (76000251, '7600025', '2', '氨溴索口服溶液', NULL, 10, 'ml', '口服', '每日三次', -1, '瓶', NULL, NULL)");
        exec("insert into BM_ZLZD00 (ZLXMID, ZLXMJC, LBBH00) values (7600031, '血常规', '4')");
        // No CXDJH0 is given, so this request stands. Its quantity and BZ0000 fill the last two
        // columns of the table, and KDYSXM places it among 张明's orders, above his signature.
        exec("insert into YJ_YW0000 (YJDJH0, ZYGHID, ZYHGHH, MZZYBZ, ZLXMID, ZLXMJC, SL0000, KDYSXM, BWMC00, BZ0000) values"
             " ('7600031', 7600002, '760002', '0', 7600031, '血常规', 1, '张明', NULL, '空腹')");

        // Chooses the encounter window's form. The history test replaces the whole form with a
        // default one.
        in.form.encounter = true;
        in.visitId = RtVisit;
        in.regNo = QStringLiteral("760002");
        // Year, month, day, hour and minute run together: 202403050930 is printed as
        // 2024年03月05日09时30分.
        in.dateDigits = QStringLiteral("202403050930");
        in.deptName = QStringLiteral("内科");
        in.deptInDateLine = true;
        // Has to follow the inserts. This is the record as it stood at setup; later updates of
        // YS_BRBQB0 do not reach it.
        in.record = ReadCaseRecord(db, RtVisit);
        in.history = section("咳嗽三天，夜间加重");
        in.examination = section("双肺呼吸音粗");
        in.handling = section("多饮水");
        // No contact person is filled in, so the address line is expected to end in 12 blanks
        // after 联系人. BRID00 is not set either; the history test adds it.
        in.patient.BRXM00 = QStringLiteral("王五");
        in.patient.BRXB00 = QStringLiteral("男");
        in.patient.BRNL00 = QStringLiteral("45岁");
        in.patient.BRZY00 = QStringLiteral("教师");
        in.patient.BRDH00 = QStringLiteral("13900000001");
        in.patient.BRJTDZ = QStringLiteral("东街1号");
    }

    // The record's share of the visit's save as the save runs it: inside the unit, with the
    // save's statements queued together; the unit commits. Each statement handed to the
    // session with the round trips made so far: statements with the same count travelled
    // together. The composed text as the save stored it.
    QByteArray saveRecord(std::optional<RoundTripTrace>& trace)
    {
        WsParams.MZYS_ZLDSFXSSM = Yn::Yes;
        SaveVisitValues visit;
        visit.GHID00 = DbId(RtVisit);
        visit.GHH000 = QStringLiteral("760002");
        visit.BRID00 = DbId(7600002);
        visit.doctorId = QStringLiteral("1001");
        visit.empName = QStringLiteral("张明");
        visit.windowCaption = QStringLiteral("门诊病人就诊");
        RecordSavePart recordSave([] { return 2; });
        // The draft receives a copy of the test's input, so the stored text and the one composed
        // afterwards start from the same values. A test must therefore finish changing the form or
        // the patient before it calls saveRecord.
        recordSave.collect = [this](RecordDraft& d) {
            d.firstVisit = true;
            d.dateDigits = in.dateDigits;
            d.complaint = QStringLiteral("咳嗽三天");
            d.TW0000 = QStringLiteral("37.5");
            d.composeInput = in;
        };
        SaveRun run(db, visit);
        // Runs before the trace exists, so statements sent by the check do not shift the round
        // trip numbers.
        EXPECT_TRUE(recordSave.CheckBeforeSave(run));
        // The trace is built in the caller's variable so that it can still be questioned after
        // this method has returned.
        trace.emplace(db);
        {
            // The save's unit inside the test's open rows: its commit keeps them for the
            // test, which rolls them back at its end.
            UnitOfWork work(db);
            // Must be open while Write runs, since statements queued in it are what can share a
            // round trip. Being declared after the unit, it is also destroyed before it.
            DbSession::Pipeline together(db);
            recordSave.Write(work, run);
            work.commit();
        }
        // Stopped before the stored text is read, which keeps that select out of the trace.
        trace->stop();
        return db.scalar({QStringLiteral("select BLNR00 from YS_BRBL00 where GHID00=?"), {RtVisit}}).toByteArray();
    }
    // The text composed again from what the save left, outside any save: each read on its own.
    QByteArray composedNow()
    {
        // A copy, so the record read during setup stays in the fixture's input.
        RecordTextInput again = in;
        // The save has written the case record row, so the setup's copy may no longer match what
        // the stored text was composed from.
        again.record = ReadCaseRecord(db, RtVisit);
        QTextDocument text;
        // The lines pass through a document and the RTF codec because the result is compared byte
        // for byte with the stored RTF; plain lines would not be comparable.
        AppendRecordText(text, ComposeRecordLines(db, again));
        return DocumentToRtf(text);
    }
    // Shared by the direct compositions and the save's draft; tests adjust it before either.
    RecordTextInput in;
};

TEST_F(RecordTextComposeTest, AFirstVisitWithEachDoctorsOrdersAndSignature)
{
    const QList<RecordTextLine> lines = ComposeRecordLines(db, in);
    const QString doctor = QString(50, u' ') + QStringLiteral("医师：");
    // The text is grouped by doctor, and each group ends with a blank line, the signature and two
    // more blanks. 张明's two western prescriptions share one heading but have a table each. Herbs
    // go two to a line, so five herbs make lines of 2, 2 and 1, followed by the usage and the
    // number of doses. The patent table has no three-blank gap between its first columns, unlike
    // the western one.
    const QStringList expected{
        QStringLiteral("  2024年03月05日09时30分   科别：内科  挂号号:760002"),
        QStringLiteral("姓名:") + col("王五", 10),
        QStringLiteral("性别:男  年龄:45岁  职业:教师    电话:13900000001 "),
        QStringLiteral("地址:") + col("东街1号", 36) + QStringLiteral("联系人:") + QString(12, u' '),
        QStringLiteral("主诉：咳嗽三天"),
        QStringLiteral("病史："),
        QStringLiteral("咳嗽三天，夜间加重"),
        QStringLiteral("体格检查："),
        QStringLiteral("    T 37.5℃,P 88次/分,R20次/分,BP120/ 80mmHg"),
        QStringLiteral("双肺呼吸音粗"),
        QStringLiteral("初步诊断："),
        QStringLiteral("  西医诊断：急性支气管炎（备注：）"),
        QStringLiteral("              发热?（备注：待查）"),
        QStringLiteral("  中医诊断："),
        QStringLiteral("处理："),
        QStringLiteral("多饮水"),
        // 张明's orders
        QStringLiteral("    西药处方："),
        QStringLiteral("    组  ") + col("药品名称/规格", 30) + QStringLiteral("   ") + col("详细用法", 30) + col("总量", 10),
        rule(),
        QStringLiteral("    ") + col("1", 4) + col("阿莫西林胶囊 0.25g", 30) + QStringLiteral("    ") +
            col("0.5g 口服 每日三次", 30) + col("2盒", 10),
        QStringLiteral("    组  ") + col("药品名称/规格", 30) + QStringLiteral("   ") + col("详细用法", 30) + col("总量", 10),
        rule(),
        QStringLiteral("    ") + col("1", 4) + col("布洛芬缓释胶囊", 30) + QStringLiteral("    ") +
            col("0.3g 口服 每日两次", 30) + col("1盒", 10),
        QStringLiteral("    中药处方："),
        QStringLiteral("    ") + col("黄芪15g", 38) + col("当归10g(后下)", 38),
        QStringLiteral("    ") + col("白术10g", 38) + col("茯苓12g", 38),
        QStringLiteral("    ") + col("甘草6g", 38),
        QStringLiteral("    煎服，每日两次，共3剂"),
        QStringLiteral("    检验："),
        QStringLiteral("    ") + col("项目名称", 46) + col("数量", 8) + col("备注", 20),
        rule(),
        QStringLiteral("    ") + col("血常规", 46) + col("1", 8) + col("空腹", 20),
        QString(),
        doctor + QStringLiteral("张明"),
        QString(),
        QString(),
        // 李芳's
        QStringLiteral("    成药处方："),
        QStringLiteral("    组  ") + col("药品名称/规格", 30) + col("详细用法", 30) + col("总量", 10),
        rule(),
        QStringLiteral("    ") + col("1", 4) + col("银黄颗粒", 30) + col("1袋 冲服 每日两次", 30) + col("1盒", 10),
        QString(),
        doctor + QStringLiteral("李芳"),
        QString(),
        QString(),
    };
    // Joined into one string so that a failure shows the whole text, including lines that were
    // added or lost.
    EXPECT_EQ(s(RecordTextPlainLines(lines).join(u'\n')), s(expected.join(u'\n')));
    // Labels bold, rules thin.
    for (const RecordTextLine& l : lines) {
        // Only these four headings are bold. The complaint line is not among them, as it carries
        // its text on the same line, and neither are the headings of the orders.
        const bool label = l.text == QStringLiteral("病史：") || l.text == QStringLiteral("初步诊断：") ||
                           l.text == QStringLiteral("处理：") || l.text == QStringLiteral("体格检查：");
        // Comparing two booleans checks both directions: a label that is not bold fails, and so
        // does a bold line that is no label.
        EXPECT_EQ(l.style == RecordTextLine::Bold, label) << s(l.text);
        EXPECT_EQ(l.style == RecordTextLine::Rule, l.text == rule()) << s(l.text);
    }
}

TEST_F(RecordTextComposeTest, TheRecordsWriterSignsOnceAlsoWithoutOrders)
{
    const QString doctor = QString(50, u' ') + QStringLiteral("医师：");
    // The input is not read again after this update, so the writer's name expected below has to
    // come from the database while the text is composed.
    db.exec({QStringLiteral("update YS_BRBQB0 set JZYSXM='张明' where GHID00=?"), {RtVisit}});
    QStringList lines = RecordTextPlainLines(ComposeRecordLines(db, in));
    // Counts whole lines equal to the signature, so the name appearing elsewhere would not count.
    EXPECT_EQ(lines.count(doctor + QStringLiteral("张明")), 1) << "the writer ordered too: one signature";
    EXPECT_EQ(lines.count(doctor + QStringLiteral("李芳")), 1);

    // The detail rows go first, because they are found through the prescription rows that the next
    // statement deletes.
    db.exec({QStringLiteral("delete from YF_MZCFMX where CFLSH0 in (select CFLSH0 from YF_MZCF00 where GHID00=?)"), {RtVisit}});
    db.exec({QStringLiteral("delete from YF_MZCF00 where GHID00=?"), {RtVisit}});
    db.exec({QStringLiteral("delete from YJ_YW0000 where ZYGHID=?"), {RtVisit}});
    lines = RecordTextPlainLines(ComposeRecordLines(db, in));
    ASSERT_GE(lines.size(), 4);
    // The last five lines are the handling text, a blank, the signature and two blanks, the same
    // closing an ordering doctor's group has.
    EXPECT_EQ(s(lines.mid(lines.size() - 5).join(u'\n')),
              s(QStringList{QStringLiteral("多饮水"), QString(), doctor + QStringLiteral("张明"), QString(), QString()}.join(u'\n')))
        << "no orders: the record ends with its writer's signature";
}

// A request cancelled (冲销) is the visit's no more: neither it nor its reversal (the row
// of negative quantity) is in the record text; a request still standing is, and so is the
// live copy made of a cancelled request to be done again, although it names the cancelled
// one too: its doctor signs the record.
TEST_F(RecordTextComposeTest, ACancelledRequestIsNotInTheRecordTextButItsLiveCopyIs)
{
    const QString doctor = QString(50, u' ') + QStringLiteral("医师：");
    // Each new item has a name of its own, so the counts below can tell its requests from the
    // seeded 血常规.
    db.exec(QStringLiteral("insert into BM_ZLZD00 (ZLXMID, ZLXMJC, LBBH00) values (7600032, '尿常规', '4')"));
    db.exec(QStringLiteral("insert into BM_ZLZD00 (ZLXMID, ZLXMJC, LBBH00) values (7600035, '便常规', '4')"));
    // 7600033 reverses 7600032, and 7600036 reverses 7600035. 7600037 also names 7600035 in CXDJH0
    // but has quantity 1, so CXDJH0 alone does not mark a reversal; the negative quantity does.
    db.exec(QStringLiteral(
        "insert into YJ_YW0000 (YJDJH0, ZYGHID, ZYHGHH, MZZYBZ, ZLXMID, ZLXMJC, SL0000, KDYSXM, CXDJH0) values"
        " ('7600032', 7600002, '760002', '0', 7600032, '尿常规', 1, '张明', NULL),"
        " ('7600033', 7600002, '760002', '0', 7600032, '尿常规', -1, '张明', '7600032'),"
        " ('7600035', 7600002, '760002', '0', 7600035, '便常规', 1, '张明', NULL),"
        " ('7600036', 7600002, '760002', '0', 7600035, '便常规', -1, '张明', '7600035'),"
        " ('7600037', 7600002, '760002', '0', 7600035, '便常规', 1, '王强', '7600035')"));
    const QStringList lines = RecordTextPlainLines(ComposeRecordLines(db, in));
    EXPECT_EQ(lines.filter(QStringLiteral("尿常规")).size(), 0) << s(lines.join(u'\n'));
    EXPECT_EQ(lines.filter(QStringLiteral("血常规")).size(), 1);
    EXPECT_EQ(lines.filter(QStringLiteral("便常规")).size(), 1) << "the live copy, once: " << s(lines.join(u'\n'));
    // 王强 has no other order for this visit, so his signature can only come from the copy.
    EXPECT_EQ(lines.count(doctor + QStringLiteral("王强")), 1) << "the copy's doctor signs";

    // The copy cancelled in its turn leaves the record too.
    db.exec(QStringLiteral(
        "insert into YJ_YW0000 (YJDJH0, ZYGHID, ZYHGHH, MZZYBZ, ZLXMID, ZLXMJC, SL0000, KDYSXM, CXDJH0) values"
        " ('7600038', 7600002, '760002', '0', 7600035, '便常规', -1, '王强', '7600037')"));
    const QStringList after = RecordTextPlainLines(ComposeRecordLines(db, in));
    EXPECT_EQ(after.filter(QStringLiteral("便常规")).size(), 0) << s(after.join(u'\n'));
    // His one request is gone, and with it his signature.
    EXPECT_EQ(after.count(doctor + QStringLiteral("王强")), 0);
}

TEST_F(RecordTextComposeTest, WithoutTheNarrativeTheHandWrittenPartsAreBlankLines)
{
    // Three blank lines stand in for the narrative. Indexes 0 to 3 hold the date and patient
    // lines, 4 to 6 are blank, and the examination heading follows at 7.
    WsParams.YS_BLBLANKROWS = 3;
    in.includeNarrative = false;
    const QStringList lines = RecordTextPlainLines(ComposeRecordLines(db, in));
    ASSERT_GE(lines.size(), 9);
    EXPECT_EQ(lines.mid(4, 4), (QStringList{QString(), QString(), QString(), QStringLiteral("体格检查：")}));
    EXPECT_FALSE(lines.contains(QStringLiteral("主诉：咳嗽三天")));
    // The diagnoses come from the database and stay in the text without the narrative.
    EXPECT_TRUE(lines.contains(QStringLiteral("初步诊断：")));
}

TEST_F(RecordTextComposeTest, AFollowUpWritesOnlyWhatItHas)
{
    // Makes the visit a follow-up and removes temperature and respiration, so T and R must vanish
    // from the vital signs together with their separators.
    db.exec({QStringLiteral("update YS_BRBQB0 set SFCZ00='0', TW0000=NULL, HXCS00=NULL where GHID00=?"), {RtVisit}});
    // Without this the input would still hold the first-visit record with all its measurements.
    in.record = ReadCaseRecord(db, RtVisit);
    in.change = section("咳嗽减轻");
    in.followUpHandling = section("继续服药");
    in.followUpExaminationTicked = true;
    const QStringList lines = RecordTextPlainLines(ComposeRecordLines(db, in));
    const qsizetype at = lines.indexOf(QStringLiteral("咳嗽减轻"));
    // Asserted, because the checks below count from this position.
    ASSERT_EQ(at, 2) << "no patient lines on a follow-up unless the workstation says so";
    EXPECT_EQ(s(lines.value(3)), "P 88次/分,BP120/ 80mmHg") << "only the vital signs the visit has";
    EXPECT_EQ(s(lines.value(4)), "  西医诊断：急性支气管炎（备注：）");
    // Index 5 is all that lies between this line and the handling heading at 6, so there is no
    // room for both the second diagnosis and an empty TCM heading.
    EXPECT_EQ(s(lines.value(6)), "处理：");
    EXPECT_EQ(s(lines.value(7)), "继续服药");
}

// The encounter window's text in the save: the record row's read, the diagnoses, the
// ordering doctors and the question whether a text is stored go in one round trip; the
// prescriptions and requests of both doctors in the one after. The text stored is the
// one composed read by read.
TEST_F(RecordTextComposeTest, InTheSaveTheEncounterTextsReadsTravelTogether)
{
    WsParams.YS_ZYGSBL = true;
    // Opened before the save and not committed here, so the save's own unit nests inside it.
    UnitOfWork test(db);
    std::optional<RoundTripTrace> sent;
    const QByteArray stored = saveRecord(sent);
    // tripOf gives the round trip of a statement containing this text, or -1 when none was sent.
    // Its second argument picks the occurrence, counted from 0.
    const qint64 record = sent->tripOf("select * from YS_BRBQB0");
    // Has to stop the test: if the read were missing, -1 would equal another missing statement's
    // -1 and the comparisons below would pass for nothing.
    ASSERT_GE(record, 0) << "the record row is read back";
    const qint64 asked = sent->tripOf("select count(1) from YS_BRBL00");
    EXPECT_EQ(asked, record) << "the question whether a text is stored goes with the record row";
    EXPECT_EQ(sent->tripOf("from ys_brzdxx where sfxyzd"), asked) << "the western diagnoses";
    EXPECT_EQ(sent->tripOf("from ys_brzdxx where sfxyzd", 1), asked) << "the TCM diagnoses";
    EXPECT_EQ(sent->tripOf("select distinct YSXM00 from VW_YS_ZLXXDY"), asked) << "the ordering doctors";
    const qint64 orders = sent->tripOf("FROM VW_YS_CFMXDY");
    // The order queries are made for each doctor by name, so they cannot be sent until the list of
    // doctors is back. That costs one further trip, however many doctors there are in it.
    EXPECT_EQ(orders, asked + 1) << "the orders wait for the doctors";
    EXPECT_EQ(sent->tripOf("FROM VW_YS_CFMXDY", 1), orders) << "the second doctor's prescriptions";
    EXPECT_EQ(sent->tripOf("from VW_YS_YJYWDY"), orders) << "the requests";
    EXPECT_EQ(sent->tripOf("from VW_YS_YJYWDY", 1), orders) << "the second doctor's requests";
    EXPECT_EQ(sent->tripOf("FROM VW_YS_CFMXDY", 2), -1) << "two doctors ordered";

    ASSERT_FALSE(stored.isEmpty()) << "the text is stored with the save";
    // Equal bytes show that queueing the reads changes when they travel but not what is composed.
    EXPECT_EQ(stored, composedNow());
    RecordTextInput again = in;
    again.record = ReadCaseRecord(db, RtVisit);
    const QStringList lines = RecordTextPlainLines(ComposeRecordLines(db, again));
    const QString doctor = QString(50, u' ') + QStringLiteral("医师：");
    EXPECT_EQ(lines.count(doctor + QStringLiteral("张明")), 1) << "each doctor's orders are in the text";
    EXPECT_EQ(lines.count(doctor + QStringLiteral("李芳")), 1);
    EXPECT_EQ(lines.filter(QStringLiteral("血常规")).size(), 1);
}

// The history windows' text (the form the soak's workstation saves with): the patient's
// contact, both diagnosis lists, the prescriptions, the requests and the question whether
// a text is stored, all in one round trip with the record row's read.
TEST_F(RecordTextComposeTest, InTheSaveTheHistoryTextsReadsGoInOneRoundTrip)
{
    WsParams.YS_ZYGSBL = true;
    UnitOfWork test(db);
    // Address, telephone and contact differ from those in the input, so the last check can tell
    // which source the text used.
    db.exec(QStringLiteral("insert into BM_BRXXB0 (BRID00, BRXM00, BRJTDZ, BRDH00, BRLXXM) values"
                           " (7600002, '王五', '西街2号', '13900000002', '王六')"));
    in.form = RecordTextForm();
    // The contact is looked up by brid00, so the input needs the patient's id here.
    in.patient.BRID00 = DbId(7600002);
    std::optional<RoundTripTrace> sent;
    const QByteArray stored = saveRecord(sent);
    const qint64 record = sent->tripOf("select * from YS_BRBQB0");
    ASSERT_GE(record, 0);
    const qint64 asked = sent->tripOf("select count(1) from YS_BRBL00");
    EXPECT_EQ(asked, record);
    EXPECT_EQ(sent->tripOf("from bm_brxxb0 where brid00"), asked) << "the contact";
    EXPECT_EQ(sent->tripOf("from ys_brzdxx where sfxyzd"), asked) << "the western diagnoses";
    EXPECT_EQ(sent->tripOf("from ys_brzdxx where sfxyzd", 1), asked) << "the TCM diagnoses";
    // This form does not wait for a list of doctors first, so the orders share the trip of the
    // other reads instead of taking the next one.
    EXPECT_EQ(sent->tripOf("FROM VW_YS_CFMXDY"), asked) << "the prescriptions";
    EXPECT_EQ(sent->tripOf("from VW_YS_YJYWDY"), asked) << "the requests";

    ASSERT_FALSE(stored.isEmpty());
    EXPECT_EQ(stored, composedNow());
    const QStringList lines = RecordTextPlainLines(ComposeRecordLines(db, [this] {
        RecordTextInput again = in;
        again.record = ReadCaseRecord(db, RtVisit);
        return again;
    }()));
    // 西街2号 is the address in BM_BRXXB0; the input itself says 东街1号, so the row read from the
    // database wins in this form.
    EXPECT_TRUE(lines.contains(QStringLiteral("地址:") + col("西街2号", 36) + QStringLiteral("联系人:") + col("王六", 12)))
        << "the contact read in the save is the patient's";
}

TEST_F(RecordTextComposeTest, TheTextIsStoredForTheVisitAndReplacedThereafter)
{
    {
        UnitOfWork work(db);
        StoreVisitRecordText(db, RtVisit, QStringLiteral("760002"), 7600002, QStringLiteral("1001"),
                             QByteArrayLiteral("{\\rtf1 first}"));
        work.commit();
    }
    // The second call differs in text, doctor and registration number, the last being empty, and
    // runs without a unit of its own. Only the text is expected to change.
    StoreVisitRecordText(db, RtVisit, QString(), 7600002, QStringLiteral("1002"), QByteArrayLiteral("{\\rtf1 second}"));
    // With a single row the max() calls simply return its values; the count guards that there is
    // no second row.
    DbResult q = db.exec({QStringLiteral("select count(*), max(convert_from(BLNR00,'UTF8')), max(CZYS00), max(GHH000)"
                                        " from YS_BRBL00 where GHID00=?"),
                         {RtVisit}});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_EQ(s(q.value(1).toString()), "{\\rtf1 second}");
    EXPECT_EQ(q.value(2).toInt(), 1001) << "the row keeps its doctor";
    EXPECT_EQ(s(q.value(3).toString().trimmed()), "760002");
    // Setup leaves SFHC00 unset, so the '1' comes from storing the text.
    EXPECT_EQ(s(db.scalar({QStringLiteral("select SFHC00 from YS_BRBQB0 where GHID00=?"), {RtVisit}}).toString()), "1");
}

}  // namespace
