// The checks of a prescription before the visit's save, over the values of the parameters
// that switch them: the save that passes, the refusal with its text, the question answered
// Yes and No. After every refusal and every No nothing of the visit is in the database and
// the page is still in edit with the doctor's lines.
#include "encounter/SaveFixture.h"
#include "common/PageTag.h"
#include "common/WsParams.h"
#include "encounter/TreatmentItems.h"
#include "common/EncounterPage.h"
#include "common/VisitContext.h"
#include "login/MessageBoxes.h"
#include "db/Parameter.h"
#include "prescription/PrescriptionDialogs.h"
#include "support/PageTestFrame.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestDatabase.h"
#include "support/RoundTripTrace.h"
#include "requests/OtherItems.h"
#include "requests/OtherItemsPage.h"

#include <QLineEdit>
#include <QScopeGuard>
#include <QPushButton>
#include <functional>

namespace {

// The answers a case gives to the windows of the checks.
class ScriptedPrescriptionDialogs : public IPrescriptionDialogs {
public:
    // Returns the scripted confirm, true unless a case changes it, and leaves a trace in log.
    bool ConfirmOverDose(DbSession&) override
    {
        log << QStringLiteral("ConfirmOverDose");
        return confirm;
    }
    QString ChooseOverDoseReason(DbSession&) override
    {
        log << QStringLiteral("ChooseOverDoseReason");
        return reason;
    }
    // An empty idNumber plays the doctor closing the window: number keeps the value it came with
    // and the call returns false. Any other value is handed back as typed.
    bool AskIdNumber(const QString& name, QString& number) override
    {
        // Logged before number is overwritten, so the entry shows the name and number the window
        // was opened with and not the answer.
        log << QStringLiteral("AskIdNumber(%1,%2)").arg(name, number);
        if (idNumber.isEmpty())
            return false;
        number = idNumber;
        return true;
    }
    // identityGiven decides between a cancelled window (false, the caller's identity untouched)
    // and a confirmed one that hands over the scripted data.
    bool AskNarcoticPatientData(DbSession&, DbId patient, PatientIdentity& identity) override
    {
        log << QStringLiteral("AskNarcoticPatientData(%1)").arg(patient.value());
        if (!identityGiven)
            return false;
        // The parameter hides the member of the same name, so the member has to be reached through
        // this.
        identity = this->identity;
        return true;
    }
    void ShowHerbalPickupNotice(int seconds) override { log << QStringLiteral("Notice(%1)").arg(seconds); }

    // The answers below are put back by the fixture's SetUp before each case, except identity,
    // which matters only while identityGiven is true.
    bool confirm = true;
    QString reason;
    QString idNumber;
    bool identityGiven = false;
    PatientIdentity identity;
    // Grows over all cases of a test, because SetUp does not clear it. Two tests read it after
    // run() to check how often a window opened in the whole table.
    QStringList log;
};

// One box the save shows: its kind and text; a question also the answer the doctor gives.
struct RxBox {
    // One of the IMessageBoxes kinds. run() queues answer only when this is Question; for other
    // kinds the default Yes has no effect.
    int kind;
    const char* text;
    IMessageBoxes::Answer answer = IMessageBoxes::Yes;
};

// Declared ahead because RxCase holds functions that take the fixture, while the fixture's run()
// takes a list of RxCase.
class PrescriptionChecksTest;

// One row of a test table. arrange runs on a freshly written visit and changes only what the case
// is about; run() then saves once and compares the boxes and the result with the row.
struct RxCase {
    const char* name;
    std::function<void(PrescriptionChecksTest&)> arrange;
    std::vector<RxBox> boxes;  // in the order they show
    // The result expected of save(). With false, run() also checks that nothing was written and
    // that the page is still in edit.
    bool saved;
    std::function<void(PrescriptionChecksTest&)> afterwards = {};  // what else the case looks at
};

// Adds a narcotic and a herbal prescription beside the western one that the base fixture supplies
// as lines, draft and westernFlag. A case starts on the western page; narcoticPage() or
// herbalPage() switches the save to another one. Tables of cases go through run(), which rebuilds
// the whole state for each row, while tests that must look inside a save call writeVisit() and
// save() themselves.
class PrescriptionChecksTest : public SaveFixture {
protected:
    // Runs several times on the same object, since run() calls it for each case. Members of this
    // class that a case may change therefore have to be reset here; their initialisers count only
    // for the first case.
    void SetUp() override
    {
        SaveFixture::SetUp();
        // Drugs left by a run that broke off before TearDown would otherwise meet the insert that
        // follows.
        commit("delete from BM_YD0000 where YPNM00 in (7105, 7201, 7202, 7203)");
        commit("insert into BM_YD0000 (YPNM00, YPBM00, YPMC00, YPGG00, LBBH00, JLDW00, MZFYDW, KCDW00, NSBL00, ZDXL00, "
               "CFJB00, M2J000, K2J000, LSJ000, MZDJ00, SJDJ00) values "
               "(7105, 'T05', '连花清瘟胶囊', '0.35g*24粒', '1', 'g', '粒', '盒', 1, 1.4, 0, 0.35, 8.4, 18.6, '0', '0'), "
               "(7201, 'D01', '盐酸吗啡缓释片', '30mg*10片', '0', 'mg', '片', '盒', 1, 60, 0, 30, 300, 45, '1', '0'), "
               "(7202, 'D02', '地西泮片', '2.5mg*20片', '0', 'mg', '片', '盒', 1, 10, 0, 2.5, 50, 3.6, '0', '2'), "
               "(7203, 'D03', '盐酸哌替啶注射液', '50mg:1ml', '0', 'mg', '支', '支', 1, 100, 0, 50, 50, 6.8, '1', '0')");
        // Stock at pharmacy 401, the one both extra drafts are set to below. The amounts are far
        // above the totals of 9 or 24 that the cases prescribe, so stock does not decide them.
        commit("insert into YF_YPKCXX (YFBMBH, YPNM00, SJKCSL, YKKCSL) values (401, 7105, 100, 100), "
               "(401, 7201, 3000, 3000), (401, 7202, 500, 500), (401, 7203, 1000, 1000)");
        // High enough to keep the amount rule quiet in cases about something else. A limit of 0
        // would not switch the rule off: it makes it ask at every save, as a case of the amount
        // test shows.
        WsParams.YS_CFXXB0_DCFXE = 1000;
        draft.pharmacyName = QStringLiteral("西药房");
        draft.dialogs = &dialogs;
        // The line models live as long as the fixture, so the rows of the previous case must go.
        // Row 0 is deleted until none is left, which also works on a model that is already empty.
        for (PrescriptionLinesModel* m : {&narcoticLines, &herbalLines}) {
            while (m->rowCount() > 0)
                m->deleteRow(0);
            m->commitUpdates();
        }
        narcoticNo.clear();
        herbalNo.clear();
        narcoticFlag = herbalFlag = 0;
        // Header and levels are replaced by fresh objects rather than field by field, so a field
        // set by one case cannot reach the next. The pharmacy, the drug class and the dialogs are
        // filled in again after this loop.
        for (PrescriptionDraft* d : {&narcotic, &herbal}) {
            d->header = PrescriptionHeader();
            d->levels = PrescriberLevels();
            // One digit for each drug class the doctor may prescribe, matching LBBH00 in the
            // dictionary. All three are allowed here; a narcotic case cuts it to 12 and has the
            // morphine, class 0, refused.
            d->allowedKinds = QStringLiteral("012");
            // Meets the demand for a narcotic diagnosis in advance, so only the case that sets
            // this to false can be refused for it.
            d->narcoticDiagnosisChosen = true;
            d->currentRow = -1;
        }
        narcotic.header.YFBMBH = QStringLiteral("401");
        narcotic.header.YPDLBH = QStringLiteral("0");
        narcotic.pharmacyName = QStringLiteral("西药房");
        narcotic.dialogs = &dialogs;
        // Drugs 7201 and 7203 carry MZDJ00 '1' in the dictionary. The doctor gets the same level,
        // so the narcotic cases are decided by the check they are about.
        narcotic.levels.MZDJ00 = QStringLiteral("1");
        // The herbal grid's 17 columns.
        if (herbalLines.columnOf(QStringLiteral("XMYFMC")) < 0) {
            // Built only while XMYFMC has no column yet, that is on the first SetUp of the object;
            // later calls keep the grid and find it emptied above.
            QList<CachedRowsModel::Column> columns;
            for (const char* f : {"ROWNUM", "YPMC00", "YPGG00", "CSL000", "JLDW00", "YPZSL0", "CFDW00", "LSDJ00",
                                  "XMYFMC", "SFZBY0", "YBLB00", "ZFBL00", "YYZF00", "CQLY00", "CFTHBZ", "THYY00",
                                  "ZFFSBZ"}) {
                CachedRowsModel::Column c;
                c.field = QString::fromLatin1(f);
                c.title = c.field;
                columns << c;
            }
            // Index 6 is CFDW00. The title holds a line break as a grid heading would, yet the
            // case of a herbal line without its unit expects the refusal to name the column
            // without the break.
            columns[6].title = QStringLiteral("药品总量\n单位");
            herbalLines.setColumns(columns);
            // ZJYFID is a field of the rows that has no column of its own.
            for (const char* f : {"ROWNUM", "XMYFMC", "ZJYFID"})
                herbalLines.addField(QString::fromLatin1(f));
        }
        herbal.header.YFBMBH = QStringLiteral("401");
        herbal.header.YPDLBH = QStringLiteral("2");
        herbal.pharmacyName = QStringLiteral("西药房");
        herbal.dialogs = &dialogs;
        // Back to a doctor who confirms an overdose but gives no reason, no ID number and no
        // patient data. The log has to stay, as tests count its entries after the last case.
        dialogs.confirm = true;
        dialogs.reason.clear();
        dialogs.idNumber.clear();
        dialogs.identityGiven = false;
    }
    // Called by run() before each SetUp as well as at the end of the test, so it must cope with a
    // state in which no case has run. A case that writes to a further table needs that table added
    // to the list below, or its rows reach the next case.
    void TearDown() override
    {
        // Parameters switched on through cached() must not outlive their case. The case in which
        // the specialist list is not consulted by default, for one, comes after two cases that
        // turned that parameter on.
        SysParameter.reset();
        LoadCachedSettings(nullptr);
        // Lines of a prescription are deleted before their heads. BM_ZKYYKZ, BM_ZKYYYS and
        // BM_YPJJ00 are emptied completely, so the test database cannot keep data of its own
        // there. The two prescription numbers are the ones narcoticPage() and herbalPage() hand
        // out.
        for (const char* sql :
             {"delete from XT_XTCS00 where NAME00 in ('YS_DMYSFXZYYCXSJ','YS_YBBRSFTSYQZFYP','YS_SFQYZKYYQXKZ',"
              "'YS_CFXEXSKDGF')",
              "delete from BM_TYZD00 where ZDMC00='人流控制药品目录'", "delete from BM_ZKYYKZ", "delete from BM_ZKYYYS",
              "delete from BM_YPJJ00", "delete from BQ_YFLB00 where YFLBID=91",
              "delete from BM_YPYF00 where YFID00='91'",
              "delete from YF_MZCFMX where CFLSH0 in ('0000007702','0000007703')",
              "delete from YF_MZCF00 where CFLSH0 in ('0000007702','0000007703')",
              "delete from YS_CFMX00 where CFLSH0 in ('0000007702','0000007703')",
              "delete from YS_CFXXB0 where CFLSH0 in ('0000007702','0000007703')",
              "delete from YF_YPKCXX where YPNM00 in (7105, 7201, 7202, 7203)"})
            commit(sql);
        SaveFixture::TearDown();
    }

public:
    // A system parameter of the cache (Tparameter.GetCS), read again.
    void cached(const char* name, const char* value)
    {
        // Removing the row first lets a case set the same parameter twice without leaving two rows
        // of one name.
        commit("delete from XT_XTCS00 where NAME00=?", {QString::fromLatin1(name)});
        // The '8' in SYXT00 is the same value the Tparameter below is built with; with another one
        // the row would not belong to it.
        commit("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00) values (?, ?, '8')",
               {QString::fromLatin1(name), QString::fromUtf8(value)});
        // Built only after the row is committed, so the new value is there to be read.
        // SysParameter keeps ownership, and the settings are then loaded from the plain pointer.
        SysParameter = std::make_unique<Tparameter>(journal, QStringLiteral("8"));
        LoadCachedSettings(SysParameter.get());
    }
    // Gives a western line a new duration. The unit is written to both unit fields, LCDW and
    // YYSJDW, so the two cannot contradict each other. An empty duration is allowed and is itself
    // a case.
    void days(int row, const char* duration, const char* unit = "天")
    {
        lines.setValue(row, QStringLiteral("YYSJ00"), QString::fromLatin1(duration));
        lines.setValue(row, QStringLiteral("LCDW"), QString::fromUtf8(unit));
        lines.setValue(row, QStringLiteral("YYSJDW"), QString::fromUtf8(unit));
        // The count of executions belonged to the old duration. Left in place it could exceed the
        // times of a shorter one and bring up the box about executions instead of the one about
        // days.
        lines.setValue(row, QStringLiteral("ZXCS00"), QVariant());
    }
    // A narcotic prescription of the visit in place of the western one.
    void narcoticPage()
    {
        // Swaps the western part for the narcotic one in the save and moves the edit state with
        // it: westernFlag goes to 0 and narcoticFlag to 2. The three flags still add up to 2,
        // which run() checks after a refusal.
        host.visit.activeTag = PageTag::Narcotic;
        host.parts = {&narcoticPart, &diagnosisPart, &derivedPart};
        westernFlag = 0;
        narcoticNo = QStringLiteral("0000007702");
        narcoticFlag = 2;
    }
    // Adds an oral line in mg, three times a day for 3 days, and returns its row. The texts of
    // dose, total and price are stored as given, so a case can pass values that do not fit each
    // other.
    int narcoticLine(int drug, const char* name, const char* dose, const char* total, const char* price)
    {
        const int r = narcoticLines.AppendLine(false);
        auto set = [&](const char* f, const QVariant& v) { narcoticLines.setValue(r, QString::fromLatin1(f), v); };
        set("YPNM00", drug);
        set("YPMC00", QString::fromUtf8(name));
        set("CSL000", QString::fromLatin1(dose));
        set("JLDW00", QStringLiteral("mg"));
        narcoticLines.SetUsage(r, QStringLiteral("1"), QStringLiteral("口服"));
        narcoticLines.SetFrequency(r, QStringLiteral("TID"), QStringLiteral("每日三次"), QStringLiteral("天"), 3);
        set("YYSJ00", 3);
        // Has to follow the frequency and the duration, which the count depends on. Three a day
        // over 3 days are 9 times, and at one tablet each that is the total of 9 the cases give.
        narcoticLines.UpdateExecutions(r);
        set("YPZSL0", QString::fromLatin1(total));
        set("CFDW00", QStringLiteral("片"));
        set("LSDJ00", QString::fromLatin1(price));
        return r;
    }
    void herbalPage()
    {
        // The herbal counterpart of narcoticPage(), with its own prescription number and flag. The
        // header values 3 and 1 are set here because SetUp leaves the header fresh apart from
        // pharmacy and class.
        host.visit.activeTag = PageTag::Herbal;
        host.parts = {&herbalPart, &diagnosisPart, &derivedPart};
        westernFlag = 0;
        herbalNo = QStringLiteral("0000007703");
        herbalFlag = 2;
        herbal.header.ZYTS00 = QStringLiteral("3");
        herbal.header.ZYMRJS = QStringLiteral("1");
    }
    // Adds a herbal line in g and returns its row. Only drug, name, dose and total vary; price,
    // class and a ZFBL00 of 0 are fixed. The cases use drug 7101 of the western visit, whose name
    // then appears in the refusals.
    int herbalLine(int drug, const char* name, const char* dose, const char* total)
    {
        const int r = herbalLines.AppendLine(false);
        auto set = [&](const char* f, const QVariant& v) { herbalLines.setValue(r, QString::fromLatin1(f), v); };
        set("YPNM00", drug);
        set("YPMC00", QString::fromUtf8(name));
        set("CSL000", QString::fromLatin1(dose));
        set("JLDW00", QStringLiteral("g"));
        set("YPZSL0", QString::fromLatin1(total));
        set("CFDW00", QStringLiteral("g"));
        set("LSDJ00", QStringLiteral("0.52"));
        set("YPGG00", QStringLiteral("饮片"));
        set("YBLB00", QStringLiteral("5"));
        set("ZFBL00", QStringLiteral("0"));
        return r;
    }
    // Everything the three pages wrote, and what the patient's row says.
    QString writtenAll()
    {
        // Extends written() by the count of narcotic and herbal prescriptions and by the patient's
        // ID number and contact name, since the checks can lead to a change of the patient's row
        // too. The coalesce calls matter: one null would turn the whole joined text into null and
        // hide a change in the other column.
        return written() + u'|' +
               one("select count(*) from YS_CFXXB0 where CFLSH0 in ('0000007702','0000007703')") + u'|' +
               one("select coalesce(BRZJBH,'-')||'/'||coalesce(BRLXXM,'-') from BM_BRXXB0 where BRID00=?",
                   {SavePatient});
    }

    // Plays each case from a clean state: write the visit, arrange, queue the answers, save once,
    // compare. The checks are EXPECTs, so a failing case is reported under its name and the
    // following ones still run.
    void run(const std::vector<RxCase>& cases)
    {
        PrescriptionChecksTest& t = *this;
        for (const RxCase& c : cases) {
            SCOPED_TRACE(c.name);
            // The framework has already called SetUp, so a case begins by taking that state, or
            // the previous case's, down. The state of the last case stays until the fixture's own
            // TearDown.
            t.TearDown();
            t.SetUp();
            // Before arrange, because the cases change the western lines by their rows 0 to 2 and
            // add rows behind them.
            t.writeVisit();
            c.arrange(t);
            // Answers are queued in the order of the boxes, before the save, because save() runs
            // through without returning to the test between two questions.
            for (const RxBox& b : c.boxes)
                if (b.kind == IMessageBoxes::Question)
                    t.boxes.answer(b.answer);
            // Counted after arrange, so the lines a case added itself are among those that must
            // survive a refusal.
            const int western = t.lines.rowCount(), narcotic = t.narcoticLines.rowCount(), herbal = t.herbalLines.rowCount();
            // Compared as a whole after a refusal. Taking it after arrange keeps the case's own
            // preparations out of the comparison.
            const std::string before = s(t.writtenAll());
            const bool saved = t.save();
            EXPECT_EQ(saved, c.saved);
            const auto shown = t.boxes.take();
            std::vector<std::string> got, want;
            // Kind and text are joined into one string for each box, so a single comparison of the
            // lists covers number, order, kind and wording. A missing box and an unexpected one
            // both show.
            for (const auto& b : shown)
                got.push_back(std::to_string(b.kind) + ":" + s(b.text));
            for (const RxBox& b : c.boxes)
                want.push_back(std::to_string(b.kind) + ":" + b.text);
            if (got != want) {
                std::string g, w;
                for (const auto& x : got)
                    g += "  " + x + "\n";
                for (const auto& x : want)
                    w += "  " + x + "\n";
                // Prints both lists in full, since one extra box at the front would shift all that
                // follow.
                ADD_FAILURE() << "boxes shown:\n" << g << "boxes expected:\n" << w;
            }
            // Holds for both outcomes: a finished save has committed and a refused one must not
            // leave a transaction open.
            EXPECT_FALSE(t.db.inTransaction());
            // Stands before the early continue, so that saved cases, which skip the checks below,
            // are looked at too.
            if (c.afterwards)
                c.afterwards(t);
            if (c.saved)
                continue;
            EXPECT_EQ(s(t.writtenAll()), before) << "nothing of the visit is written";
            EXPECT_EQ(t.visitState(), "1/0");
            // Exactly one page is in edit with flag 2 and the others are at 0, so the sum is right
            // whichever page the case uses. A page that left edit would bring it below 2.
            EXPECT_EQ(t.westernFlag + t.narcoticFlag + t.herbalFlag, 2) << "the page stays in edit";
            EXPECT_EQ(t.lines.rowCount(), western) << "the doctor's lines stay";
            EXPECT_EQ(t.narcoticLines.rowCount(), narcotic);
            EXPECT_EQ(t.herbalLines.rowCount(), herbal);
            EXPECT_FALSE(t.host.log.contains(QStringLiteral("AfterSave(1)")));
        }
    }

    // One object serves all three drafts through pointers set in SetUp, so its log holds the
    // windows of whichever page is saved.
    ScriptedPrescriptionDialogs dialogs;
    // Order matters here: members are built in the order declared, the drafts are initialised from
    // the numbers, flags and lines, and the save parts from the drafts.
    QString narcoticNo, herbalNo;
    int narcoticFlag = 0, herbalFlag = 0;
    PrescriptionLinesModel narcoticLines, herbalLines;
    PrescriptionDraft narcotic{PageTag::Narcotic, narcoticNo, narcoticFlag, narcoticLines};
    PrescriptionDraft herbal{PageTag::Herbal, herbalNo, herbalFlag, herbalLines};
    PrescriptionSavePart narcoticPart{narcotic};
    PrescriptionSavePart herbalPart{herbal};
};

constexpr int W = IMessageBoxes::Warning, E = IMessageBoxes::Error, I = IMessageBoxes::Information,
              P = IMessageBoxes::Plain, Q = IMessageBoxes::Question;  // the kinds of the boxes

// The letter in YS_XZCXSJ chooses the rule. Y stops at 15 days; M stops at 30 and wants a reason
// above 7; S wants a reason above 7 but has no upper end; N checks nothing.
TEST_F(PrescriptionChecksTest, DurationLimitsOfWesternLines)
{
    // Wraps a change of the lines in the choice of the rule. Both are captured by value because
    // the returned function is called later, from run().
    auto rule = [](const char* value, std::function<void(PrescriptionChecksTest&)> lines) {
        return [value, lines](PrescriptionChecksTest& t) {
            WsParams.YS_XZCXSJ = LetterOf<WesternDurationRule>(QString::fromLatin1(value));
            lines(t);
        };
    };
    // Units are converted to days before the comparison: 2 weeks are 14 days and pass, 3 weeks are
    // 21 and do not; 360 hours are exactly 15 days and 361 are already too many. With M, 31 days
    // without a reason bring the box about 30 days, so the upper end is tested before the reason.
    run({
        {"Y: 15 days pass", rule("Y", [](auto& t) { t.days(0, "15"); }), {}, true},
        {"Y: 16 days", rule("Y", [](auto& t) { t.days(1, "16"); }), {{W, "普通药品最多只能开15天"}}, false},
        {"Y: 2 weeks pass", rule("Y", [](auto& t) { t.days(0, "2", "周"); }), {}, true},
        {"Y: 3 weeks", rule("Y", [](auto& t) { t.days(0, "3", "周"); }), {{W, "普通药品最多只能开15天"}}, false},
        {"Y: 360 hours pass", rule("Y", [](auto& t) { t.days(0, "360", "小时"); }), {}, true},
        {"Y: 361 hours", rule("Y", [](auto& t) { t.days(0, "361", "小时"); }), {{W, "普通药品最多只能开15天"}}, false},
        {"M: 31 days", rule("M", [](auto& t) { t.days(2, "31"); }), {{W, "普通药品最多只能开30天"}}, false},
        {"M: 8 days without a reason", rule("M", [](auto& t) { t.days(0, "8"); }), {{W, "请输入超期理由!"}}, false},
        {"M: 30 days with a reason",
         rule("M", [](auto& t) {
             t.days(0, "30");
             t.lines.setValue(0, QStringLiteral("CQLY00"), QStringLiteral("慢性病长期用药"));
         }),
         {}, true},
        {"S: 8 days without a reason", rule("S", [](auto& t) { t.days(1, "8"); }), {{W, "请输入超期理由!"}}, false},
        {"S: a reason on another line is enough",
         rule("S", [](auto& t) {
             // The long line is the second and the reason stands on the third, so the reason is
             // looked for over the whole prescription and not line by line. The 40 days also show
             // that S has no 30-day end.
             t.days(1, "40");
             t.lines.setValue(2, QStringLiteral("CQLY00"), QStringLiteral("慢性病长期用药"));
         }),
         {}, true},
        {"N: no limit", rule("N", [](auto& t) { t.days(0, "90"); }), {}, true},
        {"an empty duration passes every rule", rule("Y", [](auto& t) { t.days(0, ""); }), {}, true},
    });
}

TEST_F(PrescriptionChecksTest, RequiredCellsTotalsAndExecutions)
{
    // Each case spoils one cell of an otherwise valid visit, so exactly one box is expected. The
    // last pairs mark a boundary: the first line allows 15 executions, 15 pass and 16 are refused.
    // A missing pharmacy is shown as an error, the others as warnings.
    run({
        {"a line without its unit",
         [](auto& t) { t.lines.setValue(1, QStringLiteral("CFDW00"), QVariant()); },
         {{W, "药品总量单位不能为空!"}}, false},
        {"a line without a price",
         [](auto& t) { t.lines.setValue(2, QStringLiteral("LSDJ00"), QVariant()); },
         {{W, "单价不能为空!"}}, false},
        {"a total under 0.01",
         [](auto& t) { t.lines.setValue(1, QStringLiteral("YPZSL0"), QStringLiteral("0.005")); },
         {{W, "该药品总用量不正确"}}, false},
        {"the dose required with YS_LRXYCFKZYS",
         [](auto& t) {
             // This switch makes dose and frequency obligatory for western lines. A dose of 0
             // counts as not entered.
             WsParams.YS_LRXYCFKZYS = YesNoM::Yes;
             t.lines.setValue(0, QStringLiteral("CSL000"), QStringLiteral("0"));
         },
         {{W, "每次用量不能为空!"}}, false},
        {"the frequency required with YS_LRXYCFKZYS",
         [](auto& t) {
             WsParams.YS_LRXYCFKZYS = YesNoM::Yes;
             t.lines.SetFrequency(2, {}, {}, QStringLiteral("天"), QVariant());
         },
         {{W, "频次不能为空!"}}, false},
        {"the usage required with YS_XYYFSFKYWK N",
         [](auto& t) {
             // Here false is the strict setting: with it an empty usage is refused, while the case
             // by default leaves the same cell empty and saves.
             WsParams.YS_XYYFSFKYWK = false;
             t.lines.SetUsage(1, {}, {});
         },
         {{W, "用法名称不能为空!"}}, false},
        {"the usage free by default", [](auto& t) { t.lines.SetUsage(1, {}, {}); }, {}, true},
        {"executions above the times of the duration",
         [](auto& t) { t.lines.setValue(0, QStringLiteral("ZXCS00"), 16); },
         {{W, "执行次数不能大于用药次数!"}}, false},
        {"executions equal to them", [](auto& t) { t.lines.setValue(0, QStringLiteral("ZXCS00"), 15); }, {}, true},
        {"no pharmacy", [](auto& t) { t.draft.header.YFBMBH.clear(); }, {{E, "没有指定领药药房，处方无效"}}, false},
    });
}

TEST_F(PrescriptionChecksTest, StockOfThePharmacyAtSave)
{
    auto atSave = [](std::function<void(PrescriptionChecksTest&)> more) {
        return [more](PrescriptionChecksTest& t) {
            // Setting this to false is what brings the stock check into the save. The last case
            // leaves it alone, and a total of 600 against 480 goes through.
            WsParams.YS_CF_SAVE_YPKCSL = false;
            more(t);
        };
    };
    run({
        {"enough stock", atSave([](auto&) {}), {}, true},
        {"more than the shelf holds",
         atSave([](auto& t) { t.lines.setValue(0, QStringLiteral("YPZSL0"), QStringLiteral("481")); }),
         {{W, "在'西药房'中,药品:'阿莫西林胶囊'库存不足！"}}, false},
        {"exactly the shelf", atSave([](auto& t) { t.lines.setValue(0, QStringLiteral("YPZSL0"), QStringLiteral("480")); }),
         {}, true},
        {"none left",
         atSave([](auto& t) { t.commit("update YF_YPKCXX set SJKCSL=0 where YFBMBH=401 and YPNM00=7103"); }),
         {{W, "在'西药房'中,已没有'氨溴索口服溶液'药品"}}, false},
        {"by the pharmacy's accounts",
         atSave([](auto& t) {
             // Switches the comparison from SJKCSL, the shelf, to YKKCSL, the accounts. All
             // accounts of the pharmacy are first set equal to the shelf, then only drug 7102 is
             // cut to 3, so it alone can be refused although its shelf is unchanged.
             WsParams.YS_CFLRSFAYKPD = true;
             t.commit("update YF_YPKCXX set YKKCSL=SJKCSL where YFBMBH=401");
             t.commit("update YF_YPKCXX set YKKCSL=3 where YFBMBH=401 and YPNM00=7102");
         }),
         {{W, "在'西药房'中,药品:'布洛芬缓释胶囊'库存不足！"}}, false},
        {"a drug the patient brings",
         atSave([](auto& t) {
             // The shelf is emptied as in the case with none left, but SFZBY0 'Y' on the line
             // takes it out of the check.
             t.commit("update YF_YPKCXX set SJKCSL=0 where YFBMBH=401 and YPNM00=7103");
             t.lines.setValue(2, QStringLiteral("SFZBY0"), QStringLiteral("Y"));
         }),
         {}, true},
        {"no stock check with YS_YPBZSFTSJXBC M",
         atSave([](auto& t) {
             // The value M skips the stock check even though atSave has switched it on.
             WsParams.YS_YPBZSFTSJXBC = YesNoM::M;
             t.lines.setValue(0, QStringLiteral("YPZSL0"), QStringLiteral("600"));
         }),
         {}, true},
        {"no stock check at save by default",
         [](auto& t) { t.lines.setValue(0, QStringLiteral("YPZSL0"), QStringLiteral("600")); }, {}, true},
    });
}

TEST_F(PrescriptionChecksTest, DrugKindsOfOnePrescription)
{
    // Builds the arrangement from the limit, whether infusions count towards it ('Y') and the
    // number from which a warning is shown. A 0 switches the limit or the warning off.
    auto limit = [](const char* value, const char* flag, const char* warnAt) {
        return [=](PrescriptionChecksTest& t) {
            WsParams.YS_YZCFXZSL = QString::fromLatin1(value);
            WsParams.YS_YZCFXZSL_FLAG = qstrcmp(flag, "Y") == 0;
            WsParams.YS_YZCFTSSL = QString::fromLatin1(warnAt);
            // The third line is an infusion.
            t.commit("insert into BQ_YFLB00 (YFLBID, YFLBMC) values (91, '静脉输液')");
            // The usage is tied to the infusion category through YFLBID 91; putting usage 91 on a
            // line is what makes it an infusion.
            t.commit("insert into BM_YPYF00 (YFID00, YPYFMC, PYSM00, WBSM00, YFLBID) values ('91', '静滴', 'jd', 'jd', 91)");
            t.lines.SetUsage(2, QStringLiteral("91"), QStringLiteral("静滴"));
        };
    };
    // The visit has three drugs, one of them the infusion. With Y three are counted, so a limit of
    // 2 refuses; with N only two are, so 2 passes and 1 refuses with a text that mentions the
    // exclusion. The warning from 2 is shown at three kinds but does not stop the save.
    run({
        {"three kinds within three", limit("3", "Y", "0"), {}, true},
        {"three kinds over two", limit("2", "Y", "0"), {{W, "一张处方只能开2种药品！"}}, false},
        {"the infusion not counted", limit("2", "N", "0"), {}, true},
        {"over one without infusions", limit("1", "N", "0"), {{W, "一张处方只能开1种药品(不包括输液类药品)！"}}, false},
        {"the warning from two kinds", limit("0", "Y", "2"), {{W, "一张处方所开的药品种类已经达到或超过了：2种!"}}, true},
    });
}

TEST_F(PrescriptionChecksTest, TheAmountRuleAsksOrRefuses)
{
    // Sets the limit and the reaction to reaching it: Y asks, N refuses, and other letters do
    // neither.
    auto amount = [](double limit, const char* reaction) {
        return [=](PrescriptionChecksTest&) {
            WsParams.YS_CFXXB0_DCFXE = limit;
            // The letter is cast to the enum unchecked, which lets the case with X hand the rule a
            // value that is neither Y nor N.
            WsParams.YS_CFXEFS = static_cast<Yn>(reaction[0]);
        };
    };
    // The visit costs 55.42. A limit of 55.43 is not reached, while 55.42 already asks, because
    // reaching the limit counts as well as passing it. With a limit of 0 any amount reaches it.
    run({
        {"under the limit", amount(55.43, "Y"), {}, true},
        {"at the limit, Yes", amount(55.42, "Y"), {{Q, "你所开的金额已达到或超过'55.42'元，是否继续？", IMessageBoxes::Yes}}, true},
        {"above it, No", amount(50, "Y"), {{Q, "你所开的金额已达到或超过'50'元，是否继续？", IMessageBoxes::No}}, false},
        {"no limit set asks every time", amount(0, "Y"), {{Q, "你所开的金额已达到或超过'0'元，是否继续？", IMessageBoxes::No}}, false},
        {"refused with N", amount(50, "N"), {{W, "你所开的金额已达到或超过'50'元,处方不能保存!"}}, false},
        {"any other reaction passes", amount(50, "X"), {}, true},
        {"the hospital's prescribing rules instead",
         [](auto& t) {
             // The limit of 50 is exceeded, but with the cached parameter on, the plain notice
             // takes the place of the question and the save goes on without an answer.
             WsParams.YS_CFXXB0_DCFXE = 50;
             t.cached("YS_CFXEXSKDGF", "Y");
         },
         {{P, "1、 请您按诊疗的规范要求开单。\r2、 开单时请严格遵守“急3慢7、最长不超过2周”的原则。\r3、 请严格控制药品处方、检查根据病情需要进行、不要漏诊不开大处方。\r4、 医保特殊病种请分别开单。"}},
         true},
        {"the insurance limit",
         [](auto& t) {
             // A separate limit that only applies to insured patients, here the one with FBBH00
             // '3'. The next case sets the same 50 without changing the patient and passes.
             WsParams.YS_YBBRDZCFXE = 50;
             t.host.visit.FBBH00 = QStringLiteral("3");
         },
         {{W, "处方金额超过'50'元,不能保存！"}}, false},
        {"the insurance limit spares the uninsured", [](auto&) { WsParams.YS_YBBRDZCFXE = 50; }, {}, true},
        {"self-paid drugs of an insured patient, No",
         [](auto& t) {
             t.cached("YS_YBBRSFTSYQZFYP", "Y");
             t.host.visit.FBBH00 = QStringLiteral("3");
             t.lines.setValue(0, QStringLiteral("ZFBL00"), QStringLiteral("1"));
             t.lines.setValue(2, QStringLiteral("ZFBL00"), QStringLiteral("1.00"));
         },
         {{Q, "\r\n阿莫西林胶囊;\r\n氨溴索口服溶液;\r\n\r\n    您是否已经告之病人以上药品为自费药，请问是否继续保存?",
           IMessageBoxes::No}},
         false},
        {"self-paid drugs of an insured patient, Yes",
         [](auto& t) {
             t.cached("YS_YBBRSFTSYQZFYP", "Y");
             t.host.visit.FBBH00 = QStringLiteral("3");
             t.lines.setValue(0, QStringLiteral("ZFBL00"), QStringLiteral("1"));
         },
         {{Q, "\r\n阿莫西林胶囊;\r\n\r\n    您是否已经告之病人以上药品为自费药，请问是否继续保存?", IMessageBoxes::Yes}},
         true},
    });
}

TEST_F(PrescriptionChecksTest, ClassesGroupsAndIncompatibleDrugs)
{
    // Adds the patent drug 7105 as a fourth line in the given group. The numbers fit its
    // dictionary row: 1.4 g are four capsules of 0.35 g, and a box of 24 at 18.6 makes 0.775 each.
    auto patentLine = [](PrescriptionChecksTest& t, const char* group) {
        const int r = t.line(7105, "连花清瘟胶囊", "1.4", "24", "0.775", group);
        t.lines.setValue(r, QStringLiteral("YBLB00"), QStringLiteral("4"));
    };
    // The two values of XT_XYCYTCF are opposites. YN refuses a patent drug in another group than
    // the western ones, M refuses it in the same group, so group 2 fails under the first and
    // passes under the second.
    run({
        {"YN: a patent drug in a group of its own",
         [&](auto& t) {
             WsParams.XT_XYCYTCF = QStringLiteral("YN");
             patentLine(t, "2");
         },
         {{W, "不允许西药成药开在不同组!"}}, false},
        {"M: a patent drug in the first line's group",
         [&](auto& t) {
             WsParams.XT_XYCYTCF = QStringLiteral("M");
             patentLine(t, "1");
         },
         {{W, "不允许西药成药开成同组!"}}, false},
        {"M: a patent drug in a group of its own", [&](auto& t) {
             WsParams.XT_XYCYTCF = QStringLiteral("M");
             patentLine(t, "2");
         }, {}, true},
        {"incompatible drugs",
         [](auto& t) {
             // Groups 3 and 4 both have drugs on the prescription, but only group 3 has two of
             // them. One drug alone violates nothing, so the box names group 3 only.
             WsParams.YS_MZTCFYPJJ = true;
             t.commit("insert into BM_YPJJ00 (JJZB00, YPNM00) values (3, 7101), (3, 7102), (4, 7103)");
         },
         {{W, "同处方药品违反第3组 \"阿莫西林胶囊、布洛芬缓释胶囊\" 禁忌规定！"}}, false},
        {"incompatible drugs not looked at by default",
         [](auto& t) { t.commit("insert into BM_YPJJ00 (JJZB00, YPNM00) values (3, 7101), (3, 7102)"); }, {}, true},
        {"the retirement state told",
         [](auto& t) {
             // The parameter is a list separated by semicolons, and the patient's state is looked
             // for in it. The box only informs, so the visit is saved.
             WsParams.YS_CFBCSSFTSBRZTQK = QStringLiteral("离休;退休");
             t.host.visit.BRZTQK = QStringLiteral("离休");
         },
         {{I, "请注意该病人的职退情况是: 离休 !"}}, true},
        {"another retirement state not told",
         [](auto& t) {
             WsParams.YS_CFBCSSFTSBRZTQK = QStringLiteral("离休;退休");
             t.host.visit.BRZTQK = QStringLiteral("在职");
         },
         {}, true},
    });
}

TEST_F(PrescriptionChecksTest, PermissionsAndControlLists)
{
    run({
        {"an antibiotic above the doctor's level",
         [](auto& t) {
             // The drug demands level 2 and the doctor has 1. The next case gives the doctor 2,
             // which is enough, so the levels are compared with equality allowed.
             t.commit("update BM_YD0000 set KSSJB0='2' where YPNM00=7101");
             t.draft.levels.KSSJB0 = QStringLiteral("1");
         },
         {{W, "抗生素权限不足：[阿莫西林胶囊]!"}}, false},
        {"an antibiotic at the doctor's level",
         [](auto& t) {
             t.commit("update BM_YD0000 set KSSJB0='2' where YPNM00=7101");
             t.draft.levels.KSSJB0 = QStringLiteral("2");
         },
         {}, true},
        {"a specialist drug nobody is granted",
         [](auto& t) {
             // The cached parameter switches the specialist list on; without it the list has no
             // effect, as a later case shows. Both drugs are named in one box, 7102 before 7103
             // although they were inserted the other way round.
             t.cached("YS_SFQYZKYYQXKZ", "Y");
             t.commit("insert into BM_ZKYYKZ (YPNM00, ZKMC00) values (7103, '呼吸科'), (7102, '疼痛科')");
         },
         {{P, "布洛芬缓释胶囊,氨溴索口服溶液 是专科用药控制品种,属于特定医生使用!"}}, false},
        {"a specialist drug granted to the doctor",
         [](auto& t) {
             t.cached("YS_SFQYZKYYQXKZ", "Y");
             t.commit("insert into BM_ZKYYKZ (YPNM00, ZKMC00) values (7103, '呼吸科')");
             // The grant is by drug and doctor number, and 1001 is the doctor of the visit. The
             // drug stays on the control list; the grant alone lets it pass.
             t.commit("insert into BM_ZKYYYS (YPNM00, YSGZH0) values (7103, 1001)");
         },
         {}, true},
        {"the specialist list not consulted by default",
         [](auto& t) { t.commit("insert into BM_ZKYYKZ (YPNM00, ZKMC00) values (7103, '呼吸科')"); }, {}, true},
        {"an abortion-control drug without the ID number",
         [](auto& t) { t.commit("insert into BM_TYZD00 (ZDMC00, BH0000, MC0000, DJ0000) values ('人流控制药品目录', '1', '氨溴索', 7103)"); },
         {{W, "特殊人流药品没有输入身份证，不能保存！"}}, false},
    });
    // The log covers all cases of the table, so this also says that the window opened once only,
    // in the abortion-control case. The scripted number was empty there, which is why that save
    // was refused.
    EXPECT_EQ(s(dialogs.log.join(u' ')), "AskIdNumber(王小明,110101198001010011)")
        << "the window opens with the patient's name and number";
}

// The save's read of the drugs' levels goes to the server with the checks' reads of the
// same drugs (dictionary, stock): one round trip. What it decides is as before: an
// antibiotic above the doctor's level is refused, at the level it is saved.
TEST_F(PrescriptionChecksTest, TheLevelsReadGoesWithTheChecksReads)
{
    // Runs the same save twice against a drug of level 2, so that the shared round trip is proved
    // for a refusal as well as for a saved visit.
    for (const char* level : {"1", "2"}) {
        SCOPED_TRACE(level);
        TearDown();
        SetUp();
        writeVisit();
        commit("update BM_YD0000 set KSSJB0='2' where YPNM00=7101");
        draft.levels.KSSJB0 = QString::fromLatin1(level);
        // Started after all preparations, so that only statements of the save are recorded, and
        // stopped before the test's own queries.
        RoundTripTrace sent(db);
        const bool saved = save();
        sent.stop();
        const qint64 facts = sent.tripOf("select YPNM00,YPMC00,ZDXL00,NDJCTS,LBBH00,SJDJ00 from BM_YD0000");
        // An ASSERT, because a statement that was not sent gives a negative trip. If none of them
        // were found, the comparisons below would match each other and prove nothing.
        ASSERT_GE(facts, 0) << "the checks read the drugs";
        EXPECT_EQ(sent.tripOf("select YPNM00,LBBH00,SJKCSL,YKKCSL,M2J000 from VW_YS_YPKCXX"), facts);
        EXPECT_EQ(sent.tripOf("select YPNM00,YPMC00,CFJB00,DPDJ00,MZDJ00,SJDJ00,KSSJB0,GZDJ00 from BM_YD0000"), facts)
            << "the levels go with them";
        // Searches by two neighbouring columns and not by the whole statement, so a second read of
        // the levels in another form would be counted as well.
        EXPECT_EQ(sent.count("CFJB00,DPDJ00"), 1) << "read once";
        if (QByteArray(level) == "1") {
            EXPECT_FALSE(saved);
            boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("抗生素权限不足：[阿莫西林胶囊]!"));
            EXPECT_TRUE(written().startsWith(QStringLiteral("0/0/0/0/"))) << "nothing of it written: " << s(written());
        } else {
            EXPECT_TRUE(saved);
            EXPECT_EQ(boxes.pending(), 0u);
            EXPECT_TRUE(written().startsWith(QStringLiteral("1/"))) << s(written());
        }
        EXPECT_FALSE(db.inTransaction());
    }
}

// A part of the save placed between the prescription's checks and the other items': what
// another workstation does at that moment.
class MeanwhilePart : public IVisitSavePart {
public:
    SaveStep Step() const override { return SaveStep::Record; }
    bool TakesPart(const SaveRun&) const override { return true; }
    // The checks run in the order of the parts, so what happens here falls after the checks of the
    // parts listed before it and before those listed after it. It never refuses the save itself.
    bool CheckBeforeSave(SaveRun&) override
    {
        // An empty std::function would throw when called; most cases leave it unset.
        if (meanwhile)
            meanwhile();
        return true;
    }
    void Write(UnitOfWork&, SaveRun&) override {}
    void AfterCommit(SaveRun&) override {}

    std::function<void()> meanwhile;
};

// The other items' check whether a line's request was charged meanwhile reads with the
// prescription checks' reads: one round trip for both, read once. It decides as before: a
// request the desk charged before the save refuses the whole save; one the desk charges
// (on a second connection) after that read, while the other checks run, is refused by the
// save under the row's lock with the same words; nothing of the visit is written. A line
// that gets its number in the check is read there, on its own.
TEST_F(PrescriptionChecksTest, TheChargedRequestsReadGoesWithTheChecksReads)
{
    struct Case {
        const char* name;
        const char* before;     // on another connection before the save
        bool chargedMeanwhile;  // the desk charges the request between the checks' read and the save
        bool quoted;            // the line gets a new number in the check
        bool saved;
    } cases[] = {
        {"open", nullptr, false, false, true},
        {"charged before", "update YJ_YW0000 set XMZT00='2' where YJDJH0='T700000001'", false, false, false},
        {"charged meanwhile", nullptr, true, false, false},
        {"quoted line", nullptr, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        InsertTreatmentItems(journal);
        // A guard and not plain statements at the end, because the ASSERTs below leave the test at
        // once. It is declared before the page and the desk's session, so it runs after both are
        // gone. Details are deleted before the requests they are found through.
        const auto cleanup = qScopeGuard([this] {
            commit("delete from YJ_YWMX00 where YJDJH0 in (select YJDJH0 from YJ_YW0000 where ZYGHID=?)", {SaveGhid});
            commit("delete from YJ_YWJJ00 where YJDJH0 in (select YJDJH0 from YJ_YW0000 where ZYGHID=?)", {SaveGhid});
            commit("delete from YJ_YW0000 where ZYGHID=?", {SaveGhid});
            DeleteTreatmentItems(journal);
        });
        // One open request of this visit: XMZT00 '0' is open, and '2' is what the desk sets when
        // it charges.
        commit("insert into YJ_YW0000 (YJDJH0, ZYGHID, ZYHGHH, BRID00, MZZYBZ, ZLXMID, ZLXMJC, DW0000, SL0000, "
               "YJKSBH, KDYS00, KDYSXM, KDKSBH, XMZT00, ZJE000, DCBZ00, JZBZ00) values ('T700000001', ?, ?, ?, '0', "
               "96001, '静脉注射', '次', 1, 202, 1001, '张明', 101, '0', 5, '0', 'N')",
               {SaveGhid, QString::fromLatin1(SaveGhh), SavePatient});
        writeVisit();

        // The other items' page needs a frame of its own, which must carry the same visit and
        // patient as the prescription; otherwise its Load would not find the request inserted
        // above.
        PageTestFrame frame(db, PageTag::Other);
        frame.visit.CurGhxx.GHID00 = DbId(SaveGhid);
        frame.visit.CurGhxx.GHH000 = QString::fromLatin1(SaveGhh);
        frame.visit.CurGhxx.GHLBMC = QStringLiteral("普通");
        frame.visit.CurBrxx.BRID00 = DbId(SavePatient);
        frame.visit.CurBrxx.BRXM00 = QStringLiteral("王小明");
        frame.visit.CurBrxx.FBBH00 = QStringLiteral("1");
        OtherItemsPage page;
        page.Attach(&frame);
        page.Items().Load(page.CurrentVisit());
        // The cases work on row 0, so there must be exactly the one line of the open request.
        ASSERT_EQ(page.Items().open().rowCount(), 1);
        frame.visit.EditFlagOther = 1;
        // Marks the line as quoted, so the check gives it a new number. The charged state of that
        // number can only be read once it exists, too late for the shared round trip.
        if (c.quoted)
            page.Items().open().setValue(0, QStringLiteral("YJMXZT"), QStringLiteral("1"));
        MeanwhilePart meanwhile;
        // A connection of its own, so the charge comes from outside the save's transaction, as it
        // would from another workstation.
        TestSession desk(QStringLiteral("charging_desk"), true);
        if (c.chargedMeanwhile)
            meanwhile.meanwhile = [&desk] {
                desk.exec(QStringLiteral("update YJ_YW0000 set XMZT00='2' where YJDJH0='T700000001'"));
            };
        // The order is the point of the test: the prescription's checks make the shared read
        // first, then meanwhile charges the request, and the other items' parts, appended below,
        // come last and work with an answer that is out of date.
        host.parts = {&prescriptionPart, &diagnosisPart, &derivedPart, &meanwhile};
        for (IVisitSavePart* p : page.SaveParts())
            host.parts.push_back(p);
        if (c.before)
            desk.exec(QString::fromLatin1(c.before));

        RoundTripTrace sent(db);
        const bool saved = save();
        sent.stop();
        const qint64 facts = sent.tripOf("select YPNM00,YPMC00,ZDXL00,NDJCTS,LBBH00,SJDJ00 from BM_YD0000");
        const qint64 charged = sent.tripOf("select YJDJH0 from YJ_YW0000 where XMZT00 in");
        ASSERT_GE(facts, 0) << "the checks read the drugs";
        ASSERT_GE(charged, 0) << "the charged requests are read";
        EXPECT_EQ(sent.count("select YJDJH0 from YJ_YW0000 where XMZT00 in"), 1) << "read once";
        // A later trip is expected for the new number, the same trip for a line whose number was
        // known from the start.
        if (c.quoted)
            EXPECT_GT(charged, facts) << "a new number is read for in the check";
        else
            EXPECT_EQ(charged, facts) << "with the checks' reads";
        EXPECT_EQ(saved, c.saved);
        if (c.saved) {
            EXPECT_EQ(boxes.pending(), 0u);
            EXPECT_TRUE(written().startsWith(QStringLiteral("1/3/"))) << s(written());
            EXPECT_EQ(one("select count(*) from YJ_YW0000 where ZYGHID=? and XMZT00='0'", {SaveGhid}), "1");
        } else {
            // Both refusals, the one by the check and the one under the row's lock, must use the
            // same words, so the doctor sees no difference between them.
            boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("部分项目已收费无法保存!"));
            EXPECT_TRUE(written().startsWith(QStringLiteral("0/0/0/0/"))) << "nothing of it written: " << s(written());
            // Joins the state with the number of requests of the visit: 2/1 means charged by the
            // desk and still the only one, so the refused save added none.
            EXPECT_EQ(one("select XMZT00 || '/' || count(*) over () from YJ_YW0000 where ZYGHID=?", {SaveGhid}), "2/1")
                << "the request stays as the desk left it";
        }
        EXPECT_FALSE(db.inTransaction());
    }
}

TEST_F(PrescriptionChecksTest, TheIdNumberOfAnAbortionControlDrugIsStoredWithThePrescription)
{
    writeVisit();
    commit("insert into BM_TYZD00 (ZDMC00, BH0000, MC0000, DJ0000) values ('人流控制药品目录', '1', '氨溴索', 7103)");
    dialogs.idNumber = QStringLiteral("11010119900307002X");
    QString stored;
    // Collects the number the draft reports back, to check that the visit in memory is updated
    // along with the database.
    draft.patientIdStored = [&stored](const QString& n) { stored = n; };
    ASSERT_TRUE(save());
    EXPECT_EQ(s(one("select BRZJBH from BM_BRXXB0 where BRID00=?", {SavePatient})), "11010119900307002X");
    EXPECT_EQ(s(one("select BRZJBH from YS_CFXXB0 where CFLSH0='0000007701'")), "11010119900307002X")
        << "the prescription carries the number it was written with";
    EXPECT_EQ(s(one("select BRZJBH from YF_MZCF00 where CFLSH0='0000007701'")), "11010119900307002X");
    EXPECT_EQ(s(stored), "11010119900307002X") << "the visit's patient takes it";

    // A later failure of the save takes the number back with the rest.
    TearDown();
    // The second half starts from a fresh state, so the patient has the old number again and a
    // number surviving the rollback would be noticed.
    SetUp();
    writeVisit();
    commit("insert into BM_TYZD00 (ZDMC00, BH0000, MC0000, DJ0000) values ('人流控制药品目录', '1', '氨溴索', 7103)");
    dialogs.idNumber = QStringLiteral("110101199003070999");
    TestSession owner;
    // Makes the save fail late, when the lines go to the pharmacy and the ID number has already
    // been written. NOT VALID leaves existing rows unchecked and applies to new ones only, so a
    // line priced 20 or more is turned down.
    owner.exec(QStringLiteral("alter table YF_MZCFMX add constraint YF_MZCFMX_TEST_PRICE check (LSDJ00 < 20) not valid"));
    owner.commit();
    // Removes the constraint however the test ends; left behind, it would fail later tests on the
    // same database. It is declared after owner and so destroyed first, while the session is still
    // open.
    struct Drop {
        TestSession& s;
        ~Drop()
        {
            s.exec(QStringLiteral("alter table YF_MZCFMX drop constraint YF_MZCFMX_TEST_PRICE"));
            s.commit();
        }
    } drop{owner};
    EXPECT_FALSE(save());
    boxes.expectDetail(QStringLiteral("向药房提交处方时出错!"));
    // The number the patient had before, not the one ending in 0999 that was typed during the
    // failed save.
    EXPECT_EQ(s(one("select BRZJBH from BM_BRXXB0 where BRID00=?", {SavePatient})), "110101198001010011");
}

TEST_F(PrescriptionChecksTest, NarcoticCategoriesDurationsAndPatientData)
{
    // Puts the case on the narcotic page and switches YS_SFQYXCFGS on before the lines are added.
    auto narcoticWith = [](std::function<void(PrescriptionChecksTest&)> lines) {
        return [lines](PrescriptionChecksTest& t) {
            t.narcoticPage();
            WsParams.YS_SFQYXCFGS = true;
            lines(t);
        };
    };
    // Morphine has MZDJ00 '1' and counts as a narcotic; diazepam has SJDJ00 '2' and is a
    // psychotropic of the second class. The cases differ mainly in which of the two they use.
    auto morphine = [](PrescriptionChecksTest& t) { t.narcoticLine(7201, "盐酸吗啡缓释片", "30", "9", "4.5"); };
    auto diazepam = [](PrescriptionChecksTest& t) { t.narcoticLine(7202, "地西泮片", "2.5", "9", "0.18"); };
    // The narcotic without the patient's data is refused with no box at all: the doctor closed the
    // window for the data, and that is the whole answer. The cases about days use diazepam, so
    // that this window does not come into them.
    run({
        {"narcotic and second-class psychotropic together",
         narcoticWith([&](auto& t) {
             morphine(t);
             diazepam(t);
         }),
         {{W, "麻醉和第一类精神药品不能与第二类精神药品开在同一个处方里！"}}, false},
        {"second-class psychotropics alone need no patient data", narcoticWith(diazepam), {}, true},
        {"a narcotic without the patient's data",
         narcoticWith(morphine), {}, false},
        {"a narcotic with the patient's data",
         narcoticWith([&](auto& t) {
             morphine(t);
             t.dialogs.identityGiven = true;
             t.dialogs.identity = {QStringLiteral("110101198001010011"), QStringLiteral("王大明"),
                                   QStringLiteral("男性"), QStringLiteral("13800000000"),
                                   QStringLiteral("110101197001010033"), QStringLiteral("北京市")};
         }),
         {}, true,
         [](auto& t) {
             EXPECT_EQ(s(t.one("select BRZJBH||'/'||BRLXXM||'/'||LXRXB0||'/'||BRLXDH||'/'||LXRSFZ||'/'||BRLXDZ from "
                               "BM_BRXXB0 where BRID00=?",
                               {SavePatient})),
                       "110101198001010011/王大明/男性/13800000000/110101197001010033/北京市")
                 << "the data confirmed are stored with the prescription";
         }},
        {"the category check off with YS_DMCFSFYZXS 0",
         narcoticWith([&](auto& t) {
             // With 0 the mixture refused in the first case is saved. The window for the patient's
             // data stays closed too, since this case gives no identity and still passes.
             WsParams.YS_DMCFSFYZXS = QStringLiteral("0");
             morphine(t);
             diazepam(t);
         }),
         {}, true},
        {"kinds the doctor may not prescribe",
         narcoticWith([&](auto& t) {
             // Without the digit 0 western drugs are off limits. The box lists the classes that
             // remain, patent and herbal, and then the drugs that do not belong to them.
             t.narcotic.allowedKinds = QStringLiteral("12");
             morphine(t);
         }),
         {{W, "对不起，系统定义你只能开具 \r\n 成药处方 \r\n 中药处方 \r\n ;如下药品不在定义的目录内:\r\n盐酸吗啡缓释片\r\n 请重新确认处方！"}},
         false},
        {"a narcotic line over 7 days with YS_XZCXSJ Y",
         narcoticWith([&](auto& t) {
             WsParams.YS_XZCXSJ = WesternDurationRule::Days15;
             diazepam(t);
             t.narcoticLines.setValue(0, QStringLiteral("YYSJ00"), 8);
         }),
         {{W, "毒麻药品最多只能开7天"}}, false},
        {"a narcotic line over 7 days with the cached YS_DMYSFXZYYCXSJ",
         narcoticWith([&](auto& t) {
             // The cached parameter brings the same 7-day limit without the western duration rule
             // being set.
             t.cached("YS_DMYSFXZYYCXSJ", "Y");
             diazepam(t);
             t.narcoticLines.setValue(0, QStringLiteral("YYSJ00"), 8);
         }),
         {{W, "毒麻药品最多只能开7天"}}, false},
        {"a narcotic line over 7 days otherwise",
         narcoticWith([&](auto& t) {
             diazepam(t);
             t.narcoticLines.setValue(0, QStringLiteral("YYSJ00"), 8);
             t.narcoticLines.setValue(0, QStringLiteral("ZXCS00"), QVariant());
         }),
         {}, true},
        {"the narcotic diagnosis required",
         narcoticWith([&](auto& t) {
             WsParams.YS_SFBXTXDMZD = true;
             t.narcotic.narcoticDiagnosisChosen = false;
             diazepam(t);
         }),
         {{W, "毒麻诊断不能为空!"}}, false},
        {"a narcotic prescription without lines", narcoticWith([](auto&) {}), {{W, "没有药品不能保存！"}}, false},
    });
    // Two entries come from the two cases with morphine alone. The mixture and the drug outside
    // the doctor's classes were refused without the window, and with the category check off it did
    // not open.
    EXPECT_EQ(dialogs.log.count(QStringLiteral("AskNarcoticPatientData(7400001)")), 2)
        << "asked for the narcotic alone, never for the psychotropics of the second class";
}

TEST_F(PrescriptionChecksTest, HerbalLines)
{
    // The lines use the western drug 7101, which is in the dictionary and in stock. Each refusal
    // changes one thing against the first case, which passes: a repeated drug, a dose of 0, a
    // total of 0, a missing unit or a missing pharmacy. The missing pharmacy has a wording of its
    // own, different from the western page.
    run({
        {"a herbal prescription passes",
         [](auto& t) {
             t.herbalPage();
             t.herbalLine(7101, "阿莫西林胶囊", "0.5", "2");
         },
         {}, true},
        {"a herb twice",
         [](auto& t) {
             t.herbalPage();
             t.herbalLine(7101, "阿莫西林胶囊", "0.5", "2");
             t.herbalLine(7101, "阿莫西林胶囊", "0.5", "2");
         },
         {{W, "药品\"阿莫西林胶囊\"重复！"}}, false},
        {"a dose of 0",
         [](auto& t) {
             t.herbalPage();
             t.herbalLine(7101, "阿莫西林胶囊", "0", "2");
         },
         {{W, "次用量不能为0"}}, false},
        {"a herbal total under 0.01",
         [](auto& t) {
             t.herbalPage();
             t.herbalLine(7101, "阿莫西林胶囊", "0.5", "0");
         },
         {{W, "该药品总用量不正确"}}, false},
        {"a herbal line without its unit",
         [](auto& t) {
             t.herbalPage();
             const int r = t.herbalLine(7101, "阿莫西林胶囊", "0.5", "2");
             t.herbalLines.setValue(r, QStringLiteral("CFDW00"), QVariant());
         },
         {{W, "药品总量单位不能为空!"}}, false},
        {"a herbal line without an insurance class (none in the dictionary)",
         [](auto& t) {
             t.herbalPage();
             const int r = t.herbalLine(7101, "阿莫西林胶囊", "0.5", "2");
             // Clears both the class and the self-paid share. Unlike the unit, these may be empty,
             // and the prescription is saved.
             t.herbalLines.setValue(r, QStringLiteral("YBLB00"), QVariant());
             t.herbalLines.setValue(r, QStringLiteral("ZFBL00"), QVariant());
         },
         {}, true},
        {"no herbal pharmacy",
         [](auto& t) {
             t.herbalPage();
             t.herbalLine(7101, "阿莫西林胶囊", "0.5", "2");
             t.herbal.header.YFBMBH.clear();
         },
         {{E, "没有指定领药药房，不能保存"}}, false},
    });
}

TEST_F(PrescriptionChecksTest, ACheckThatCannotAskTheDatabaseRefusesWithTheCause)
{
    writeVisit();
    // Turns on the check for incompatible drugs, the one that needs the function renamed below.
    WsParams.YS_MZTCFYPJJ = true;
    TestSession owner;
    // Makes the check's call fail in the database while the rest of the save could work. The
    // commit that follows is needed for the save's own connection to see the change.
    owner.exec(QStringLiteral("alter function SP_BM_YPJJPD(text, numeric) rename to SP_BM_YPJJPD_AWAY"));
    owner.commit();
    // Gives the function its name back on every way out, the ASSERT below included. Being declared
    // after owner, it runs while that session still exists.
    struct Back {
        TestSession& s;
        ~Back()
        {
            s.exec(QStringLiteral("alter function SP_BM_YPJJPD_AWAY(text, numeric) rename to SP_BM_YPJJPD"));
            s.commit();
        }
    } back{owner};
    EXPECT_FALSE(save());
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u);
    // Kind -1 is how the scripted boxes record a box with details, as opposed to the plain kinds
    // the tables use.
    EXPECT_EQ(shown[0].kind, -1) << "the detail box with the database's cause";
    EXPECT_EQ(s(shown[0].text), "程序的数据库语句与数据库不符（表、字段或过程不存在或写法有误），请与系统管理员联系。")
        << "the cause in the program's words";
    // In lower case because PostgreSQL folds names written without quotes, and its message shows
    // the folded form.
    EXPECT_TRUE(shown[0].details.contains(QStringLiteral("sp_bm_ypjjpd"))) << s(shown[0].details);
    EXPECT_EQ(s(written()), "0/0/0/0/0");
    // A check that could not be made counts as a refusal: the page stays in edit, just as after a
    // refusal by a rule.
    EXPECT_EQ(westernFlag, 2);
    EXPECT_FALSE(db.inTransaction());
}

}  // namespace
