// The order gate: the database's answer on a new order and what the doctor is shown and
// offered. Each test gives SP_YS_XZCFTSXZ the answer it needs (inside the test's own
// transaction, so the delivered rules come back at its end).
#include "PrescriptionFixture.h"
#include "common/PageTag.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/Parameter.h"
#include "prescription/OrderGate.h"

namespace {

// Checks CheckNewOrderAllowed by replacing both of its sides: the database function that judges a
// new order and the window it acts on. The function is redefined for each answer and notes the
// kind it was asked about, while this view supplies the page and the selected kind and logs what
// the gate does to it. The fixture's gate helper turns the outcome into "go on" or "abort". View
// and rules keep their state within a test, so later steps build on the kind that earlier ones
// left behind.
class RecordingGateView : public IOrderGateView {
public:
    PageTag ActiveTag() const override { return tag; }
    int WesternKindItem() const override { return item; }
    void SetWesternKindItem(int i) override
    {
        // Only changes made through the gate reach the log; tests that assign item directly leave
        // no entry.
        item = i;
        log << QStringLiteral("kind %1").arg(i);
    }
    void GiveUpPendingEdit() override { log << QStringLiteral("give up edit"); }
    void OpenRecordForDiagnosis(bool tcm) override { log << (tcm ? QStringLiteral("record tcm") : QStringLiteral("record western")); }

    PageTag tag = PageTag::Western;
    // On the western page 0 is the western kind, 1 the patent kind and -1 no selection.
    int item = 0;
    QStringList log;
};

class OrderGateTest : public PrescriptionFixture {
protected:
    // The rules answer V_RETURN and V_MESSAGE and remember the kind they were asked about.
    void rulesAnswer(const QString& answer, const QString& message)
    {
        // A test may set several answers in turn, so the table may exist already; the kinds noted
        // earlier are kept.
        db.exec("create temporary table if not exists gate_asked (kind varchar)");
        db.exec(QStringLiteral("CREATE OR REPLACE FUNCTION SP_YS_XZCFTSXZ(V_BRID00 numeric, V_GHID00 numeric, "
                               "V_ZYCFBZ varchar, V_YSGZH0 numeric, OUT V_RETURN varchar, OUT V_MESSAGE varchar) "
                               "LANGUAGE plpgsql AS $$ BEGIN INSERT INTO gate_asked VALUES (V_ZYCFBZ); "
                               "V_RETURN := %1; V_MESSAGE := %2; END; $$")
                    .arg(quoted(answer), quoted(message)));
    }
    // Doubles each apostrophe so the text stays one SQL literal. The parameter is a copy because
    // replace changes it in place.
    static QString quoted(QString text) { return u'\'' + text.replace(u'\'', QStringLiteral("''")) + u'\''; }
    void diagnosis(const char* sfxyzd)
    {
        // Ids continue from the highest one, and coalesce starts them at 1 in an empty table. The
        // value '1' makes a western diagnosis, '0' a TCM one.
        db.exec({"insert into YS_BRZDXX (ZDXXID, GHID00, SFXYZD) values ((select coalesce(max(ZDXXID), 0) + 1 from "
                "YS_BRZDXX), 880002, ?)",
                {QString::fromLatin1(sfxyzd)}});
    }
    // Runs the gate: "go on" or "abort".
    QString gate(const QString& allowed = QStringLiteral("012"), const QString& origin = QStringLiteral("0"))
    {
        // Only SilentAbort counts as a refusal; another exception passes through and fails the
        // test. In allowed, the digit 1 is the patent right, and origin "1" means the doctor is
        // switching the kind in the combo.
        try {
            CheckNewOrderAllowed(db, frame.visit, view, allowed, origin);
            return QStringLiteral("go on");
        } catch (const SilentAbort&) {
            return QStringLiteral("abort");
        }
    }
    QString asked() { return db.scalar("select string_agg(kind, ',') from gate_asked").toString(); }

    RecordingGateView view;
};

TEST_F(OrderGateTest, TheKindAskedFollowsThePageInFront)
{
    // The kind selected matters on the western page alone: 1 asks YN, 0 asks X, and no selection
    // asks N. The exam, laboratory and summary pages listed share JYJC.
    const struct {
        PageTag tag;
        int item;
        const char* kind;
    } cases[] = {{PageTag::Herbal, 0, "Y"},   {PageTag::Western, 1, "YN"}, {PageTag::Western, 0, "X"},
                 {PageTag::Western, -1, "N"}, {PageTag::Narcotic, 0, "D"}, {PageTag::Exam, 0, "JYJC"},
                 {PageTag::LabLN, 0, "JYJC"}, {PageTag::Summary, 0, "JYJC"}, {PageTag::Record, 0, "N"}};
    for (const auto& c : cases)
        EXPECT_EQ(s(OrderKindOfPage(c.tag, c.item)), c.kind) << c.tag << " " << c.item;
    rulesAnswer(QStringLiteral("Y"), QString());
    view.tag = PageTag::Western;
    view.item = 1;
    EXPECT_EQ(s(gate()), "go on");
    EXPECT_EQ(s(asked()), "YN");
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(OrderGateTest, ARefusalWithTheDiagnosisMarkerOffersTheOtherKindWhenTheVisitHasItsDiagnosis)
{
    // The tail YS_LRZDXZ=9 is a marker for the program; the texts expected below show that it is
    // cut off before the doctor sees the refusal.
    const QString refusal = QStringLiteral("请先录入中医诊断YS_LRZDXZ=9");
    rulesAnswer(QStringLiteral("N"), refusal);

    // Patent page, a western diagnosis: the western prescription is offered.
    diagnosis("1");
    view.item = 1;
    boxes.answer(IMessageBoxes::Yes);
    // The rules would still answer N for the new kind, so "go on" shows that an accepted offer is
    // not stopped by a second refusal.
    EXPECT_EQ(s(gate()), "go on");
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("请先录入中医诊断\r\n请问是否进行西药处方的开具？"));
    EXPECT_EQ(view.item, 0);

    // Western page without a TCM diagnosis: only the warning, without the marker.
    EXPECT_EQ(s(gate()), "abort");
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("请先录入中医诊断"));

    // With one, but a doctor without the patent right is never offered the patent kind.
    diagnosis("0");
    // "02" lacks the patent right, so the TCM diagnosis just added does not lead to an offer.
    EXPECT_EQ(s(gate(QStringLiteral("02"))), "abort");
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("请先录入中医诊断"));
    boxes.answer(IMessageBoxes::No);
    EXPECT_EQ(s(gate()), "abort");
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("请先录入中医诊断\r\n请问是否进行成药处方的开具？"));
    EXPECT_EQ(view.item, 0) << "No keeps the kind";

    // Switching the combo: it is switched back and the warning ends the switch.
    view.item = 1;
    EXPECT_EQ(s(gate(QStringLiteral("012"), QStringLiteral("1"))), "abort");
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("请先录入中医诊断"));
    EXPECT_EQ(view.item, 0);
}

TEST_F(OrderGateTest, OtherRefusals)
{
    // This refusal has no marker and names western prescriptions; the patent kind is offered
    // although the test enters no diagnosis.
    const QString stopped = QStringLiteral("该病人今日处方已超限,不能对该病人继续西药处方的新增");
    rulesAnswer(QStringLiteral("N"), stopped);
    view.item = 0;
    boxes.answer(IMessageBoxes::Yes);
    EXPECT_EQ(s(gate()), "go on");
    boxes.expectOne(IMessageBoxes::Question, stopped + QStringLiteral("\r\n  请问是否进行成药处方的开具？"));
    EXPECT_EQ(view.item, 1);

    // The accepted offer above left the kind at 1, so it is set back to western for the next two
    // refusals.
    view.item = 0;
    EXPECT_EQ(s(gate(QStringLiteral("0"))), "abort") << "no patent right: only the refusal";
    boxes.expectOne(IMessageBoxes::Warning, stopped);

    EXPECT_EQ(s(gate(QStringLiteral("012"), QStringLiteral("1"))), "abort");
    boxes.expectOne(IMessageBoxes::Warning, stopped);
    EXPECT_EQ(view.item, 1) << "the switch lands on patent";

    rulesAnswer(QStringLiteral("N"), QStringLiteral("该病人欠费，不能申请YS_LRZDXZ=9"));
    view.tag = PageTag::Lab;
    // The earlier switches were logged, so the log is emptied to show that the laboratory page
    // adds nothing.
    view.log.clear();
    EXPECT_EQ(s(gate()), "abort");
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("该病人欠费，不能申请"));
    EXPECT_TRUE(view.log.isEmpty()) << "a request page starts nothing";
}

TEST_F(OrderGateTest, AQuestionSendsTheDoctorToTheDiagnosesOrLetsTheOrderGoOn)
{
    // Yes leads to the diagnoses and ends the order. No lets it go on unless the parameter named
    // like the key is Y. When the order ends, the XY and CY keys also give up the pending edit,
    // while the ZY key does not.
    const struct {
        const char* answer;
        const char* parameter;  // nullptr: not set ("N")
        IMessageBoxes::Answer reply;
        const char* result;
        const char* log;
    } cases[] = {
        {"ASK:YS_ZYCFKJSBXTXZYZHZD", nullptr, IMessageBoxes::Yes, "abort", "record tcm"},
        {"ASK:YS_ZYCFKJSBXTXZYZHZD", nullptr, IMessageBoxes::No, "go on", ""},
        {"ASK:YS_ZYCFKJSBXTXZYZHZD", "YS_ZYCFKJSBXTXZYZHZD", IMessageBoxes::No, "abort", ""},
        {"ASK:YS_XYCFKJSBXTXZYZHZD", nullptr, IMessageBoxes::Yes, "abort", "give up edit,record western"},
        {"ASK:YS_XYCFKJSBXTXZYZHZD", "YS_XYCFKJSBXTXZYZHZD", IMessageBoxes::No, "abort", "give up edit"},
        {"ASK:YS_CYCFKJSBXTXZYZHZD", nullptr, IMessageBoxes::Yes, "abort", "give up edit,record tcm"},
        {"ASK:YS_CYCFKJSBXTXZYZHZD", nullptr, IMessageBoxes::No, "go on", ""},
    };
    // In a question the marker stays in the text, unlike in a refusal: the box is expected to show
    // this string whole.
    const QString question = QStringLiteral("是否先录入诊断YS_LRZDXZ=9");
    for (const auto& c : cases) {
        rulesAnswer(QString::fromLatin1(c.answer), question);
        if (c.parameter) {
            db.exec({"insert into XT_XTCS00 (NAME00, VALUE0, SYXT00) values (?, 'Y', '8')",
                    {QString::fromLatin1(c.parameter)}});
            // Built after the insert and for the same system '8', then handed to the cached
            // settings, so that the gate meets the new value.
            SysParameter = std::make_unique<Tparameter>(db, QStringLiteral("8"));
            LoadCachedSettings(SysParameter.get());
        }
        view.log.clear();
        boxes.answer(c.reply);
        EXPECT_EQ(s(gate()), c.result) << c.answer;
        const auto asked = boxes.expectOne(IMessageBoxes::Question, question);
        EXPECT_EQ(s(asked.caption), "询问");
        EXPECT_EQ(asked.icon, IMessageBoxes::Information) << "Yes and No under the information icon";
        EXPECT_EQ(asked.defaultAnswer, IMessageBoxes::Yes);
        EXPECT_EQ(s(view.log.join(u',')), c.log) << c.answer;
        if (c.parameter) {
            // Row, object and cached settings are all undone, since the next case may need the
            // parameter unset.
            db.exec({"delete from XT_XTCS00 where NAME00 = ?", {QString::fromLatin1(c.parameter)}});
            SysParameter.reset();
            LoadCachedSettings(nullptr);
        }
    }
    // Without a key after ASK no box appears and the order goes on, so the message is not shown at
    // all.
    rulesAnswer(QStringLiteral("ASK"), question);
    EXPECT_EQ(s(gate()), "go on") << "a question without a known key";
    EXPECT_EQ(boxes.pending(), 0u);
}

}  // namespace
