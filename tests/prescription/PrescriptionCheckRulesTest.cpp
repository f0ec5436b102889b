// The rules of the prescription checks one by one: duration limits, stock in prescription
// units, the over-dose password and reason, the checks of a finished line at entry, the
// over-dose of a quoted line, the identity window's requirements, the herbal-pickup notice
// and the observation beds.
#include "login/Credentials.h"
#include "common/PageTag.h"
#include "prescription/LineChecks.h"
#include "prescription/NoticeWindows.h"
#include "prescription/OverDose.h"
#include "prescription/OverDoseWindows.h"
#include "prescription/PatientDataWindows.h"
#include "prescription/PrescriptionChecks.h"
#include "prescription/PrescriptionDialogs.h"
#include "prescription/PrescriptionLines.h"
#include "prescription/PrescriptionSave.h"
#include "common/WsParams.h"
#include "support/DataModuleSuite.h"
#include "support/FindWidget.h"
#include "support/TestText.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

namespace {

// Answers the questions of the over-dose check from its fields and notes them in the log in the
// order they were asked. A test can so prove that a question was left out, not just that the
// result was right. The identity questions are declined and the herbal notice does nothing.
class RulesDialogs : public IPrescriptionDialogs {
public:
    bool ConfirmOverDose(DbSession&) override
    {
        log << QStringLiteral("confirm");
        return confirm;
    }
    QString ChooseOverDoseReason(DbSession&) override
    {
        log << QStringLiteral("reason");
        return reason;
    }
    bool AskIdNumber(const QString&, QString&) override { return false; }
    bool AskNarcoticPatientData(DbSession&, DbId, PatientIdentity&) override { return false; }
    void ShowHerbalPickupNotice(int) override {}
    bool confirm = true;
    // Left empty it stands for a doctor who gave no reason, on which the over-dose check of a line
    // empties the dose.
    QString reason;
    QStringList log;
};

// Holds a prescription draft over a line model together with the database rows the checks look up.
// The draft's callbacks write to fields of the fixture, so a test sees where the focus went and
// decides what a recalculated total will be.
class PrescriptionCheckRulesTest : public DataModuleSuite {
protected:
    // Table tests call this again for each case, so it deletes before it inserts and puts back the
    // settings, the lines and the draft's tag. The recorded focus is not cleared here, which the
    // loops do themselves.
    void SetUp() override
    {
        DataModuleSuite::SetUp();
        discardRowsAtTheEnd();
        // The settings are shared by the whole process and many cases change them, so a value left
        // behind would decide the next case.
        ResetWsParams();
        for (const char* sql : {"delete from YF_YPKCXX where YPNM00 between 7301 and 7303",
                                "delete from BM_YD0000 where YPNM00 between 7301 and 7303",
                                "delete from BM_YGBM00 where YGBH00 in (1091, 1092)",
                                "delete from IC_YHXX00 where YGBH00 in (1091, 1092)", "delete from BM_LGCW00",
                                "delete from BM_BMBM00 where BMBH00 in (101, 401)", "delete from XT_YYXT00",
                                "delete from BM_YPYFSM"})
            db.exec(QString::fromLatin1(sql));
        // The numbers used by the cases: drug 7301 has a maximum dose of 1 and a factor of 0.25,
        // 7302 a maximum of 0.5 and a monitoring text, 7303 a maximum of 100 and the mark of a
        // filed drug.
        db.exec("insert into BM_YD0000 (YPNM00, YPMC00, JLDW00, MZFYDW, ZDXL00, NDJCTS, M2J000, LBBH00) values "
                "(7301, '阿莫西林胶囊', 'g', '粒', 1, NULL, 0.25, '0'), "
                "(7302, '地高辛片', 'mg', '片', 0.5, '血药浓度0.5-2ng/ml', 0.25, '0'), "
                "(7303, '曲马多片', 'mg', '片', 100, '8标备案药品', 50, '0')");
        // A stock of 10 at the factor 0.25 makes 40 prescription units of 7301, so 40 passes and
        // 41 does not. Drug 7302 has a row with nothing in it, which gives the message for none
        // left instead of the one for too little.
        db.exec("insert into YF_YPKCXX (YFBMBH, YPNM00, SJKCSL) values (401, 7301, 10), (401, 7302, 0)");
        db.exec("insert into BM_BMBM00 (BMBH00, BMMC00, BMXZ00) values (101, '内科', '1'), (401, '西药房', '2')");
        db.exec("insert into XT_YYXT00 (XTDM00, DLFS00, MMXSF0) values ('8', '0', '1')");
        // The hash is made from the staff number as well as the password, so each row needs the
        // hash of its own number.
        db.exec({"insert into BM_YGBM00 (YGBH00, XKH000, ZWXM00, CZBZ00, YHKL00) values "
                "(1091, 'YS1091', '周医生', '1', ?), (1092, 'YS1092', '吴医生', '1', ?)",
                {GetPasswordHash(1091, QStringLiteral("1234")), GetPasswordHash(1092, QStringLiteral("5678"))}});
        // The card starts in state 2, which the card login does not accept. The password test
        // later changes just this state to 1 to see the same login pass.
        db.exec("insert into IC_YHXX00 (ICKH00, ICKNBH, KMH000, YGBH00, ZT0000) values ('C1092', 'C1092', '1092', 1092, '2')");
        // Code 02 is inserted before 01 so that a list in order of insertion would be noticed. The
        // third row has another DJLTS0 and must stay out of the over-dose reasons, which leaves
        // two.
        db.exec("insert into BM_YPYFSM (YFSMID, YFSMMC, DJLTS0) values ('02', '已与病人说明', '1'), ('01', '病情需要', '1'), "
                "('03', '慢性病长期用药', '2')");
        // Row 0 is deleted until none is left, because the rows behind it move up after every
        // deletion.
        while (lines.rowCount() > 0)
            lines.deleteRow(0);
        lines.commitUpdates();
        recomputed.clear();
        draft.tag = PageTag::Western;
        draft.header.YFBMBH = QStringLiteral("401");
        draft.pharmacyName = QStringLiteral("西药房");
        draft.dialogs = &answers;
        // Instead of moving a cursor this notes row and field, so a refusal at the total of the
        // first line reads "0:YPZSL0".
        draft.focusCell = [this](int row, const QString& field) { focused = QStringLiteral("%1:%2").arg(row).arg(field); };
        // Writes the prepared text whatever the line holds. With nothing prepared, a recalculation
        // empties the total, so a test that expects one has to set the text first.
        draft.calcLineTotal = [this](int row) { lines.setValue(row, QStringLiteral("YPZSL0"), recomputed); };
    }

public:
    // Appends a line that passes the checks, three times a day for five days unless told
    // otherwise, and returns its row. The total is stored as given and not worked out from dose
    // and days, so a case can put any total beside any dose.
    int line(int drug, const char* name, const char* dose, const char* total, const char* days = "5")
    {
        const int r = lines.AppendLine(false);
        lines.setValue(r, QStringLiteral("YPNM00"), drug);
        lines.setValue(r, QStringLiteral("YPMC00"), QString::fromUtf8(name));
        lines.setValue(r, QStringLiteral("CSL000"), QString::fromLatin1(dose));
        lines.setValue(r, QStringLiteral("JLDW00"), QStringLiteral("g"));
        // The duration limits are judged in the unit set here, so the number a case puts into
        // YYSJ00 counts as days.
        lines.SetFrequency(r, QStringLiteral("TID"), QStringLiteral("每日三次"), QStringLiteral("天"), 3);
        lines.setValue(r, QStringLiteral("YYSJ00"), QString::fromLatin1(days));
        lines.setValue(r, QStringLiteral("YPZSL0"), QString::fromLatin1(total));
        lines.setValue(r, QStringLiteral("CFDW00"), QStringLiteral("粒"));
        lines.setValue(r, QStringLiteral("LSDJ00"), QStringLiteral("0.52"));
        return r;
    }

    // A NULL column comes back as empty text, so a test can compare it with "" without asking for
    // NULL.
    QString one(const char* sql) { return db.scalar(QString::fromUtf8(sql)).toString().trimmed(); }
    void exec(const char* sql) { db.exec(QString::fromUtf8(sql)); }

    RulesDialogs answers;
    QString prescriptionNo = QStringLiteral("0000009901");
    int editFlag = 2;
    PrescriptionLinesModel lines;
    // Members are initialised in the order of their declaration, so the draft has to stay below
    // the number, the flag and the model it is built from. Later changes to the model are seen
    // through the draft.
    PrescriptionDraft draft{PageTag::Western, prescriptionNo, editFlag, lines};
    QString focused;
    QString recomputed;
};

// The limit itself is still allowed and hours count 24 to the day: 360 hours are 15 days and pass,
// 361 do not. Two weeks are 14 days and three are 21. Fractions count, so 7.5 is above 7, while an
// empty duration and the unit 月 are not judged at all.
TEST_F(PrescriptionCheckRulesTest, DurationLimitsByUnit)
{
    const struct {
        const char* duration;
        const char* unit;
        DurationLimit limit;
        bool above;
    } cases[] = {
        {"15", "天", DurationLimit15, false}, {"16", "天", DurationLimit15, true},   {"2", "周", DurationLimit15, false},
        {"3", "周", DurationLimit15, true},   {"360", "小时", DurationLimit15, false}, {"361", "小时", DurationLimit15, true},
        {"30", "天", DurationLimit30, false}, {"31", "天", DurationLimit30, true},   {"4", "周", DurationLimit30, false},
        {"720", "小时", DurationLimit30, false}, {"721", "小时", DurationLimit30, true}, {"7", "天", DurationLimit7, false},
        {"8", "天", DurationLimit7, true},    {"2", "周", DurationLimit7, true},     {"", "天", DurationLimit7, false},
        {"99", "月", DurationLimit7, false},  {"7.5", "天", DurationLimit7, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DurationAbove(QString::fromLatin1(c.duration), QString::fromUtf8(c.unit), c.limit), c.above)
            << c.duration << c.unit;
    EXPECT_EQ(s(WesternDurationRefusal(WesternDurationRule::Days15, QStringLiteral("16"), QStringLiteral("天"))), "普通药品最多只能开15天");
    EXPECT_EQ(s(WesternDurationRefusal(WesternDurationRule::Days30, QStringLiteral("16"), QStringLiteral("天"))), "");
    // Five weeks are 35 days and so above 30, while the 16 days before pass under the same rule.
    EXPECT_EQ(s(WesternDurationRefusal(WesternDurationRule::Days30, QStringLiteral("5"), QStringLiteral("周"))), "普通药品最多只能开30天");
    // This rule gives no text even for 99 days, because it sends the doctor to the reason column
    // instead of refusing with a message.
    EXPECT_EQ(s(WesternDurationRefusal(WesternDurationRule::ReasonOver7, QStringLiteral("99"), QStringLiteral("天"))), "");
}

// The stock is divided by the factor, as in 120 / 0.25 = 480 or 10 / 3 = 3.33, which gives 3.
// Exact halves go to the even neighbour, so they may go down as well as up and a plain round()
// would break the case of 2.5.
TEST_F(PrescriptionCheckRulesTest, StockInPrescriptionUnitsRoundsHalfToEven)
{
    EXPECT_EQ(StockInPrescriptionUnits(QStringLiteral("120"), QStringLiteral("0.25")), 480);
    EXPECT_EQ(StockInPrescriptionUnits(QStringLiteral("10"), QStringLiteral("3")), 3);
    EXPECT_EQ(StockInPrescriptionUnits(QStringLiteral("5"), QStringLiteral("2")), 2) << "2.5 goes to the even 2";
    EXPECT_EQ(StockInPrescriptionUnits(QStringLiteral("7"), QStringLiteral("2")), 4) << "3.5 goes to the even 4";
    EXPECT_EQ(StockInPrescriptionUnits(QStringLiteral("11"), QStringLiteral("2")), 6) << "5.5 goes to the even 6";
    // Without a usable factor there is no number at all, not 0, so a caller has to handle the
    // missing value before comparing it with a total.
    EXPECT_EQ(StockInPrescriptionUnits(QStringLiteral("10"), QStringLiteral("0")), std::nullopt)
        << "no factor: short of stock";
    EXPECT_EQ(StockInPrescriptionUnits(QStringLiteral("10"), QString()), std::nullopt);
    EXPECT_EQ(s(AmountText(500)), "500");
    EXPECT_EQ(s(AmountText(499.5)), "499.5");
    // Nine significant digits show that the text is neither cut to six nor written with an
    // exponent, as Qt's default number format would do.
    EXPECT_EQ(s(AmountText(1234567.25)), "1234567.25");
}

// The user name is taken without outer blanks and in either case, the password without outer
// blanks. A missing name has its own message, different from an unknown one. Mode IC also wants a
// staff card in the right state, which is why the same doctor passes under mode 1 and is unknown
// under IC.
TEST_F(PrescriptionCheckRulesTest, TheOverDosePasswordIsTheLoginsOwn)
{
    const struct {
        const char* mode;
        const char* user;
        const char* password;
        const char* refusal;
    } cases[] = {
        {"0", "YS1091", "1234", ""},
        {"0", " ys1091 ", " 1234 ", ""},
        {"0", "YS1091", "4321", "密码错误!"},
        {"0", "YS1091", "5678", "密码错误!"},  // another doctor's password
        {"0", "YS1091", "", "密码错误!"},
        {"0", "", "1234", "请输入用户名（胸卡号）！"},
        {"0", "YS9999", "1234", "      无此用户      "},
        {"IC", "YS1092", "5678", "      无此用户      "},  // no active staff card
        {"1", "YS1092", "5678", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s(OverDosePasswordRefusal(db, QString::fromLatin1(c.mode), QStringLiteral("8"),
                                            QString::fromLatin1(c.user), QString::fromLatin1(c.password))),
                  c.refusal)
            << c.mode << "/" << c.user << "/" << c.password;
    // Nothing but the card's state changes, so the earlier refusal under IC came from the card and
    // not from the name or password.
    db.exec("update IC_YHXX00 set ZT0000='1' where YGBH00=1092");
    EXPECT_EQ(s(OverDosePasswordRefusal(db, QStringLiteral("IC"), QStringLiteral("8"), QStringLiteral("YS1092"),
                                        QStringLiteral("5678"))),
              "");
}

// The name comes from the login and its field is disabled, so a doctor can confirm with no other
// account than his own.
TEST_F(PrescriptionCheckRulesTest, TheConfirmationWindowShowsTheLoggedInDoctor)
{
    TfrmYS_CDJLQR frm(db, QStringLiteral("YS1091"), QStringLiteral("0"), QStringLiteral("8"));
    EXPECT_EQ(s(Find<QLineEdit>(&frm, "edtUser")->text()), "YS1091");
    EXPECT_FALSE(Find<QLineEdit>(&frm, "edtUser")->isEnabled());
    QTest::keyClicks(Find<QLineEdit>(&frm, "edtPasswd"), QStringLiteral("0000"));
    frm.btnOKClick();
    boxes.expectOne(IMessageBoxes::Error, QStringLiteral("密码错误!"));
    // A dialog's result is 0 until it is closed with another value, so this shows that the wrong
    // password did not accept the window.
    EXPECT_EQ(frm.result(), 0);
    // Typing again would append to the "0000" in the field, so the whole text is replaced.
    Find<QLineEdit>(&frm, "edtPasswd")->setText(QStringLiteral("1234"));
    frm.btnOKClick();
    EXPECT_EQ(frm.result(), int(QDialog::Accepted));

    // With no login the name stays empty and cannot be typed, so the refusal comes back at every
    // press and has to be shown anew each time.
    TfrmYS_CDJLQR nobody(db, QString(), QStringLiteral("0"), QStringLiteral("8"));
    nobody.btnOKClick();
    nobody.btnOKClick();
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u) << "every press of the button";
    EXPECT_EQ(s(shown[1].text), "请输入用户名（胸卡号）！");
}

TEST_F(PrescriptionCheckRulesTest, TheReasonWindowOffersTheOverDoseReasons)
{
    // The list is filled while the window is being constructed, so a change to the table shows in
    // windows made after it.
    TFrmYS_CDJLYY frm(db);
    ASSERT_EQ(Find<QComboBox>(&frm, "EComboTSBZ")->count(), 2);
    EXPECT_EQ(s(Find<QComboBox>(&frm, "EComboTSBZ")->itemText(0)), "病情需要") << "by their codes";
    EXPECT_EQ(Find<QComboBox>(&frm, "EComboTSBZ")->currentIndex(), 0);
    // Return in the list takes the entry already selected, the first one, and closes the window,
    // so the doctor need not choose anything.
    QTest::keyClick(Find<QComboBox>(&frm, "EComboTSBZ"), Qt::Key_Return);
    EXPECT_EQ(s(frm.Reason()), "病情需要");
    EXPECT_EQ(frm.result(), int(QDialog::Accepted));
    // The dialog result does not tell a cancelled window from a confirmed one, so callers have to
    // go by the empty reason.
    TFrmYS_CDJLYY cancelled(db);
    cancelled.BitBtCanelClick();
    EXPECT_EQ(cancelled.result(), int(QDialog::Accepted)) << "cancel also closes with OK";
    EXPECT_EQ(s(cancelled.Reason()), "");
    db.exec("delete from BM_YPYFSM");
    TFrmYS_CDJLYY empty(db);
    empty.BitBtn1Click();
    EXPECT_EQ(s(empty.Reason()), "") << "no reasons, no reason";

    EXPECT_EQ(s(InstructionWithReason(QString(), QStringLiteral("病情需要"))), "病情需要");
    // The instruction's own trailing blank is kept and the separating blank added to it, hence two
    // blanks in the result.
    EXPECT_EQ(s(InstructionWithReason(QStringLiteral("饭后 "), QStringLiteral("病情需要"))), "饭后  病情需要");
    EXPECT_EQ(s(InstructionWithReason(QStringLiteral("病情需要"), QStringLiteral("病情需要"))), "病情需要");
    // 28 characters, a blank and the four of the reason would make 33, so the instruction is
    // shortened until the whole has 30.
    EXPECT_EQ(InstructionWithReason(QString(28, u'嘱'), QStringLiteral("病情需要")).size(), 30)
        << "the instruction gives way so the column holds both";
}

// The starting line holds a total of 40, exactly the stock, and a dose of 0.5 under the maximum of
// 1, so a case changes just what it is about. The limits on kinds are already reached by this one
// line: a limit of 1 refuses it, a warning count of 1 shows its message and lets it pass.
TEST_F(PrescriptionCheckRulesTest, AFinishedLineAtEntry)
{
    const struct {
        const char* name;
        std::function<void(PrescriptionCheckRulesTest&)> arrange;
        IMessageBoxes::Answer answer;
        int boxKind;  // -2 none
        const char* text;
        bool passes;
        const char* focus;
    } cases[] = {
        {"a line within stock", [](auto&) {}, IMessageBoxes::Yes, -2, "", true, ""},
        {"more than the stock",
         [](auto& t) { t.lines.setValue(0, QStringLiteral("YPZSL0"), QStringLiteral("41")); }, IMessageBoxes::Yes,
         IMessageBoxes::Warning, "在'西药房'中,药品:'阿莫西林胶囊'库存不足！", false, "0:YPZSL0"},
        {"more than the stock, asked, Yes",
         [](auto& t) {
             // With this setting the shortage becomes a question, and the answer decides whether
             // the line passes.
             WsParams.YS_YPBZSFTSJXBC = YesNoM::Yes;
             t.lines.setValue(0, QStringLiteral("YPZSL0"), QStringLiteral("41"));
         },
         IMessageBoxes::Yes, IMessageBoxes::Question, "在'西药房'中,药品'阿莫西林胶囊'库存不足！是否继续增加？", true, ""},
        {"more than the stock, asked, No",
         [](auto& t) {
             // The same shortage answered with No ends like a refusal, with the focus back on the
             // total.
             WsParams.YS_YPBZSFTSJXBC = YesNoM::Yes;
             t.lines.setValue(0, QStringLiteral("YPZSL0"), QStringLiteral("41"));
         },
         IMessageBoxes::No, IMessageBoxes::Question, "在'西药房'中,药品'阿莫西林胶囊'库存不足！是否继续增加？", false,
         "0:YPZSL0"},
        {"none in the pharmacy",
         [](auto& t) {
             t.lines.setValue(0, QStringLiteral("YPNM00"), 7302);
             t.lines.setValue(0, QStringLiteral("YPMC00"), QStringLiteral("地高辛片"));
             // Drug 7302 has a maximum of 0.5, so the lower dose keeps the over-dose check out of
             // a case about stock.
             t.lines.setValue(0, QStringLiteral("CSL000"), QStringLiteral("0.25"));
         },
         IMessageBoxes::Yes, IMessageBoxes::Warning, "在'西药房'中,已没有'地高辛片'药品", false, "0:YPZSL0"},
        {"none in the pharmacy, asked",
         [](auto& t) {
             // The missing drug follows the same setting as the short one, with a question of its
             // own wording, and Yes lets the line through.
             WsParams.YS_YPBZSFTSJXBC = YesNoM::Yes;
             t.lines.setValue(0, QStringLiteral("YPNM00"), 7302);
             t.lines.setValue(0, QStringLiteral("YPMC00"), QStringLiteral("地高辛片"));
             t.lines.setValue(0, QStringLiteral("CSL000"), QStringLiteral("0.25"));
         },
         IMessageBoxes::Yes, IMessageBoxes::Question, "在'西药房'中,已没有'地高辛片'药品,是否继续增加？", true, ""},
        {"no stock check with M",
         [](auto& t) {
             // The total of 999 is far above the 40 in stock and still raises no box, so this
             // value turns the comparison off and does not merely soften it.
             WsParams.YS_YPBZSFTSJXBC = YesNoM::M;
             t.lines.setValue(0, QStringLiteral("YPZSL0"), QStringLiteral("999"));
         },
         IMessageBoxes::Yes, -2, "", true, ""},
        {"a dose above the maximum under N",
         [](auto& t) { t.lines.setValue(0, QStringLiteral("CSL000"), QStringLiteral("1.5")); }, IMessageBoxes::Yes,
         IMessageBoxes::Warning, "阿莫西林胶囊的每次剂量超过最大限量:1", false, "0:CSL000"},
        {"a maximum of 0 is none",
         [](auto& t) {
             // A dose of 5 would be refused under the usual maximum of 1. It passes here because 0
             // in the column means that no maximum is set.
             t.exec("update BM_YD0000 set ZDXL00=0 where YPNM00=7301");
             t.lines.setValue(0, QStringLiteral("CSL000"), QStringLiteral("5"));
         },
         IMessageBoxes::Yes, -2, "", true, ""},
        {"a dose above the maximum under Y is the reason's business",
         [](auto& t) {
             // The dose of 1.5 is above 1 but not refused at this point. Under this setting
             // CheckLineMaxDose deals with it by asking for a reason.
             WsParams.YS_CDJLSFTCZF = YesNoM::Yes;
             t.lines.setValue(0, QStringLiteral("CSL000"), QStringLiteral("1.5"));
         },
         IMessageBoxes::Yes, -2, "", true, ""},
        {"the kinds at their limit", [](auto&) { WsParams.YS_YZCFXZSL = QStringLiteral("1"); },
         IMessageBoxes::Yes, IMessageBoxes::Warning, "一张处方只能开1种药品！", false, "0:YPZSL0"},
        {"the kinds at the warning count", [](auto&) { WsParams.YS_YZCFTSSL = QStringLiteral("1"); },
         IMessageBoxes::Yes, IMessageBoxes::Warning, "一张处方所开的药品种类已经达到或超过了：1种!", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once for the test, so the pair is called in this
        // order. The last case is torn down by the framework itself.
        TearDown();
        SetUp();
        line(7301, "阿莫西林胶囊", "0.5", "40");
        c.arrange(*this);
        // The box is answered while the check is running, so the answer has to be ready before the
        // call.
        if (c.boxKind == IMessageBoxes::Question)
            boxes.answer(c.answer);
        // A place noted by the case before would otherwise pass for this one's, as SetUp leaves it
        // alone.
        focused.clear();
        PrescriptionChecks checks(db, draft, WsParams);
        EXPECT_EQ(checks.CheckLineOnEntry(0), c.passes);
        const auto shown = boxes.take();
        // The cases without a box must prove that nothing was shown, since a passing line may also
        // come with a warning.
        if (c.boxKind == -2) {
            EXPECT_TRUE(shown.empty());
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].kind, c.boxKind);
            EXPECT_EQ(s(shown[0].text), c.text);
            if (c.boxKind == IMessageBoxes::Question) {
                EXPECT_EQ(shown[0].defaultAnswer, IMessageBoxes::No) << "No is the default";
                EXPECT_EQ(s(shown[0].caption), "询问");
            }
        }
        EXPECT_EQ(s(focused), c.focus);
    }
}

// Covers the check that runs when Enter leaves a cell: the first failing field stops it and takes
// the focus. The selected column matters for the seven-day rule, where being in the reason column
// already changes the outcome.
TEST_F(PrescriptionCheckRulesTest, ThePerLineCheckOfEnter)
{
    const struct {
        const char* name;
        std::function<void(PrescriptionCheckRulesTest&)> arrange;
        int selectedColumn;
        const char* warning;
        bool passes;
        const char* focus;
    } cases[] = {
        {"a sane line", [](auto&) {}, 9, "", true, ""},
        {"no drug", [](auto& t) { t.lines.setValue(0, QStringLiteral("YPMC00"), QString()); }, 9, "药品不能为空!", false,
         "0:YPMC00"},
        {"16 days under Y",
         [](auto& t) {
             // 16 days are one above the limit of this rule, and the focus goes to the duration,
             // not to the total.
             WsParams.YS_XZCXSJ = WesternDurationRule::Days15;
             t.lines.setValue(0, QStringLiteral("YYSJ00"), 16);
         },
         9, "普通药品最多只能开15天", false, "0:YYSJ00"},
        {"31 days under M",
         [](auto& t) {
             WsParams.YS_XZCXSJ = WesternDurationRule::Days30;
             t.lines.setValue(0, QStringLiteral("YYSJ00"), 31);
         },
         9, "普通药品最多只能开30天", false, "0:YYSJ00"},
        {"8 days under S: silently to the reason",
         [](auto& t) {
             // Eight days are above seven, yet no box appears. The check returns false and moves
             // the focus to the reason column, so a caller must not take false for a message
             // already shown.
             WsParams.YS_XZCXSJ = WesternDurationRule::ReasonOver7;
             t.lines.setValue(0, QStringLiteral("YYSJ00"), 8);
         },
         9, "", false, "0:CQLY00"},
        {"8 days under S from the reason column itself",
         [](auto& t) {
             // From column 18 the same line passes, though no reason has been entered. Otherwise
             // every Enter would send the cursor back to the column it is in.
             WsParams.YS_XZCXSJ = WesternDurationRule::ReasonOver7;
             t.lines.setValue(0, QStringLiteral("YYSJ00"), 8);
         },
         18, "", true, ""},
        {"no dose unit", [](auto& t) { t.lines.setValue(0, QStringLiteral("JLDW00"), QString()); }, 9,
         "每次剂量单位不能为空!", false, "0:JLDW00"},
        {"no price", [](auto& t) { t.lines.setValue(0, QStringLiteral("LSDJ00"), QString()); }, 9, "单价不能为空!", false,
         "0:LSDJ00"},
        {"a total of 0.005", [](auto& t) { t.lines.setValue(0, QStringLiteral("YPZSL0"), QStringLiteral("0.005")); }, 9,
         "该药品总用量不正确！", false, "0:YPZSL0"},
        {"an empty total worked out",
         [](auto& t) {
             // An empty total is first worked out through the draft's callback and then judged, so
             // the 30 prepared here lets the line pass.
             t.lines.setValue(0, QStringLiteral("YPZSL0"), QString());
             t.recomputed = QStringLiteral("30");
         },
         9, "", true, ""},
        {"no self-provided mark", [](auto& t) { t.lines.setValue(0, QStringLiteral("SFZBY0"), QString()); }, 9,
         "自备不能为空!", false, "0:SFZBY0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        line(7301, "阿莫西林胶囊", "0.5", "30");
        c.arrange(*this);
        focused.clear();
        PrescriptionChecks checks(db, draft, WsParams);
        EXPECT_EQ(checks.CheckPrescriptionLine(0, c.selectedColumn), c.passes);
        if (*c.warning)
            boxes.expectOne(IMessageBoxes::Warning, QString::fromUtf8(c.warning));
        // Catches a box the case did not expect, above all in the silent cases, where no warning
        // is looked for.
        EXPECT_EQ(boxes.pending(), 0u);
        EXPECT_EQ(s(focused), c.focus);
    }
    // Narcotic lines: 7 days under YS_XZCXSJ "Y".
    TearDown();
    SetUp();
    // The tag and the setting must follow SetUp, which resets both. Eight days would pass for an
    // ordinary line under this 15-day rule and fail here because of the tag alone.
    draft.tag = PageTag::Narcotic;
    WsParams.YS_XZCXSJ = WesternDurationRule::Days15;
    line(7301, "阿莫西林胶囊", "0.5", "30", "8");
    EXPECT_FALSE(PrescriptionChecks(db, draft, WsParams).CheckPrescriptionLine(0, 9));
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("毒麻药品最多只能开7天"));
}

// The checks read the settings they are handed, not the process's: a set of the
// prescription settings of its own (another doctor's window, a test) decides alone.
TEST_F(PrescriptionCheckRulesTest, TheChecksFollowTheSettingsTheyAreHanded)
{
    // The pairs are chosen so that the process's setting would give the opposite result. With M
    // handed and Y in the process, 16 days pass; a check reading the process would refuse them.
    const struct {
        const char* rule;      // YS_XZCXSJ of the handed settings
        const char* global;    // YS_XZCXSJ of the process
        int days;
        const char* warning;
    } cases[] = {
        {"Y", "S", 16, "普通药品最多只能开15天"},
        {"M", "Y", 16, ""},
        {"M", "S", 31, "普通药品最多只能开30天"},
        {"S", "Y", 31, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rule) + " handed, " + c.global + " in the process");
        TearDown();
        SetUp();
        line(7301, "阿莫西林胶囊", "0.5", "30");
        lines.setValue(0, QStringLiteral("YYSJ00"), c.days);
        // Set after SetUp, which would otherwise put the process's setting back and leave the case
        // without its contrast.
        WsParams.YS_XZCXSJ = LetterOf<WesternDurationRule>(QString::fromLatin1(c.global));
        // Starts from its own defaults and not from a copy of the process's settings, so the
        // duration rule is the one value given by the case.
        PrescriptionParams handed;
        handed.YS_XZCXSJ = LetterOf<WesternDurationRule>(QString::fromLatin1(c.rule));
        focused.clear();
        PrescriptionChecks checks(db, draft, handed);
        // 18: Enter in the reason column, so the silent "S" step passes on to the total.
        EXPECT_EQ(checks.CheckPrescriptionLine(0, 18), !*c.warning);
        if (*c.warning)
            boxes.expectOne(IMessageBoxes::Warning, QString::fromUtf8(c.warning));
        EXPECT_EQ(boxes.pending(), 0u);
    }
}

TEST_F(PrescriptionCheckRulesTest, AFiledDrugsTotalIsWorkedOutAgainAtTheSave)
{
    // 5000 at the factor 50 makes 100 units against a total of 30, so the stock check cannot
    // refuse the line before the total is looked at.
    db.exec("insert into YF_YPKCXX (YFBMBH, YPNM00, SJKCSL) values (401, 7303, 5000)");
    // The total of 30 is acceptable as it stands, so the refusal below can come only from working
    // it out again.
    line(7303, "曲马多片", "50", "30");
    recomputed = QStringLiteral("0");  // the database says the filed drug's days are too many
    PrescriptionChecks checks(db, draft, WsParams);
    EXPECT_FALSE(checks.CheckPrescriptionLines());
    // The message at the save has no closing exclamation mark, unlike the one for a single line,
    // so the two texts are not interchangeable.
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("该药品总用量不正确"));
    EXPECT_EQ(s(focused), "0:YPZSL0");
}

// Under a read-only total column the doctor could not set a total: every line's is worked
// out again at the save, an ordinary drug's too.
TEST_F(PrescriptionCheckRulesTest, AReadOnlyTotalColumnIsWorkedOutAgainAtTheSave)
{
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "writable");
        // The second pass starts from an empty model again, because the check goes through all
        // lines and the assertion reads row 0.
        while (lines.rowCount() > 0)
            lines.deleteRow(0);
        line(7301, "阿莫西林胶囊", "0.5", "30");
        draft.totalReadOnly = readOnly;
        // 12 differs from the 30 in the line, so the total afterwards tells whether the
        // recalculation took place.
        recomputed = QStringLiteral("12");
        boxes.answer(IMessageBoxes::Yes);  // the amount question after the lines (no limit set)
        EXPECT_TRUE(PrescriptionChecks(db, draft, WsParams).CheckPrescriptionLines());
        // The question shown after the lines is taken away here so that it is not counted in the
        // next pass.
        boxes.take();
        EXPECT_EQ(s(lines.text(0, QStringLiteral("YPZSL0"))), readOnly ? "12" : "30");
    }
}

// These functions are not handed any settings and follow the process's: under N nothing is asked,
// under Y a reason, under M the password before the reason. An over-dose without a reason is still
// reported as one, and the caller has to act on it.
TEST_F(PrescriptionCheckRulesTest, TheOverDoseOfAQuotedLine)
{
    EXPECT_FALSE(CheckOverDose(db, QStringLiteral("7301"), QStringLiteral("2"), answers).overDose) << "N: nothing";
    EXPECT_TRUE(answers.log.isEmpty());

    WsParams.YS_CDJLSFTCZF = YesNoM::Yes;
    answers.reason = QStringLiteral("病情需要");
    // The dose of 0.25 is within the maximum of 0.5. The monitoring text is shown all the same, as
    // it belongs to the drug and not to the dose.
    OverDoseAnswer a = CheckOverDose(db, QStringLiteral("7302"), QStringLiteral("0.25"), answers);
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("药品 地高辛片 浓度监测提示: \r    血药浓度0.5-2ng/ml"));
    EXPECT_FALSE(a.overDose);
    a = CheckOverDose(db, QStringLiteral("7301"), QStringLiteral("2"), answers);
    EXPECT_TRUE(a.overDose);
    EXPECT_EQ(s(a.reason), "病情需要");
    EXPECT_EQ(s(answers.log.join(u' ')), "reason") << "no password under Y";

    WsParams.YS_CDJLSFTCZF = YesNoM::M;
    answers.log.clear();
    // The failed confirmation ends the dialog, so the log holds "confirm" alone and the prepared
    // reason is never asked for.
    answers.confirm = false;
    a = CheckOverDose(db, QStringLiteral("7301"), QStringLiteral("2"), answers);
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("药品 阿莫西林胶囊 每次剂量超过最大限量：1"));
    EXPECT_TRUE(a.overDose);
    EXPECT_EQ(s(a.reason), "") << "not confirmed: no reason, the caller empties the dose";
    EXPECT_EQ(s(answers.log.join(u' ')), "confirm");

    // At entry: a quoted line is not looked at; a dose within the maximum neither.
    line(7301, "阿莫西林胶囊", "2", "30");
    // The dose of 2 is above the maximum of 1, so the mark on the line is what keeps the check
    // from acting.
    lines.setValue(0, QStringLiteral("CFMXZT"), QStringLiteral("1"));
    EXPECT_EQ(CheckLineMaxDose(db, lines, 0, answers), OverDoseOutcome::Nothing);
    lines.setValue(0, QStringLiteral("CFMXZT"), QStringLiteral("0"));
    // A dose equal to the maximum of 1 is not above it.
    lines.setValue(0, QStringLiteral("CSL000"), QStringLiteral("1"));
    EXPECT_EQ(CheckLineMaxDose(db, lines, 0, answers), OverDoseOutcome::Nothing);
    // Under Y the same reason is not added twice.
    WsParams.YS_CDJLSFTCZF = YesNoM::Yes;
    lines.setValue(0, QStringLiteral("CSL000"), QStringLiteral("2"));
    // The instruction already is the reason. The outcome still says that a reason was added,
    // though the text stays as it was.
    lines.setValue(0, QStringLiteral("YYZF00"), QStringLiteral("病情需要"));
    EXPECT_EQ(CheckLineMaxDose(db, lines, 0, answers), OverDoseOutcome::ReasonAdded);
    EXPECT_EQ(s(lines.text(0, QStringLiteral("YYZF00"))), "病情需要");
    answers.reason.clear();
    EXPECT_EQ(CheckLineMaxDose(db, lines, 0, answers), OverDoseOutcome::DoseEmptied);
    // The total goes together with the dose, since it would no longer belong to any dose.
    EXPECT_EQ(s(lines.text(0, QStringLiteral("CSL000")) + u'/' + lines.text(0, QStringLiteral("YPZSL0"))), "/");
}

// Rule 4 wants every field, 1 the numbers of both patient and proxy, 2 one of the two and 3
// nothing. A number that was entered is tested under each rule, and the refusal names the control
// to go to.
TEST_F(PrescriptionCheckRulesTest, WhatTheNarcoticIdentityWindowRequires)
{
    const PatientIdentity full{QStringLiteral("110101198001010010"), QStringLiteral("王大明"), QStringLiteral("男性"),
                                QStringLiteral("13800000000"), QStringLiteral("110101197001010032"),
                                QStringLiteral("北京市")};
    // Copies the complete identity and empties the one field pointed to, so a refusal can have no
    // other cause.
    auto without = [&](QString PatientIdentity::*field) {
        PatientIdentity id = full;
        id.*field = QString();
        return id;
    };
    // Replaces one number in the complete identity, so the requirement of being filled in is met
    // and just the number's validity is in question.
    auto with = [&](QString PatientIdentity::*field, const char* number) {
        PatientIdentity id = full;
        id.*field = QString::fromLatin1(number);
        return id;
    };
    const struct {
        PatientIdentity identity;
        const char* rule;
        const char* text;
        const char* control;
    } cases[] = {
        {full, "4", "", ""},
        {without(&PatientIdentity::BRLXDZ), "4", "所有的资料都要填写！", "edBRLXDZ"},
        {without(&PatientIdentity::BRZJBH), "4", "所有的资料都要填写！", "edBRZJBH"},
        {without(&PatientIdentity::BRLXDZ), "1", "", ""},
        {without(&PatientIdentity::LXRSFZ), "1", "病人和代办人的身份证号是必须填写！", "EditLXRZJH"},
        {without(&PatientIdentity::BRZJBH), "1", "病人和代办人的身份证号是必须填写！", "edBRZJBH"},
        {without(&PatientIdentity::BRZJBH), "2", "", ""},
        {PatientIdentity{}, "2", "病人和代办人的身份证号是必须填写一个！", "edBRZJBH"},
        {PatientIdentity{}, "3", "", ""},
        // A number typed must be one, whatever the rule requires: wrong check character,
        // a birth date that does not exist, a birth after today, a wrong length.
        {with(&PatientIdentity::BRZJBH, "110101198001010011"), "3", "请输入正确的身份证号!", "edBRZJBH"},
        {with(&PatientIdentity::LXRSFZ, "110101197002300032"), "4", "请输入正确的身份证号!", "EditLXRZJH"},
        {with(&PatientIdentity::LXRSFZ, "110101203001010032"), "2", "请输入正确的身份证号!", "EditLXRZJH"},
        {with(&PatientIdentity::BRZJBH, "1101011980010100"), "1", "请输入正确的身份证号!", "edBRZJBH"},
        {with(&PatientIdentity::BRZJBH, "110101800101001"), "1", "", ""},
    };
    for (const auto& c : cases) {
        // The day is passed in and not taken from the clock, so the birth date in 2030 stays in
        // the future whenever the test runs.
        const IdentityRefusal r =
            NarcoticIdentityRefusal(c.identity, QString::fromLatin1(c.rule), QDate(2024, 3, 15));
        EXPECT_EQ(s(r.text), c.text) << c.rule;
        EXPECT_EQ(s(r.control), c.control) << c.rule;
    }

    // The window shows the patient's row and refuses with the focus on the empty field.
    db.exec("delete from BM_BRXXB0 where BRID00=7400009");
    // The row has no phone, address or proxy number, so the window opens incomplete and its first
    // confirmation must fail.
    db.exec("insert into BM_BRXXB0 (BRID00, BRXM00, BRZJBH, BRLXXM, LXRXB0) values (7400009, '钱小红', "
            "'110101199001010023', '钱大红', '女性')");
    TfrmYS_DMBRXX frm(db, DbId(7400009));
    EXPECT_EQ(s(Find<QLineEdit>(&frm, "edBRXM00")->text()), "钱小红");
    EXPECT_TRUE(Find<QLineEdit>(&frm, "edBRXM00")->isReadOnly());
    EXPECT_EQ(s(Find<QComboBox>(&frm, "ECmbBRXB")->currentText()), "女性");
    frm.BtnConfirmClick();
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("所有的资料都要填写！"));
    EXPECT_EQ(frm.result(), 0);
    // All missing fields are filled before the next attempt. With one still empty the message
    // about missing data could come instead of the one about the number.
    Find<QLineEdit>(&frm, "edBRLXDH")->setText(QStringLiteral("13900000000"));
    // A proxy's number with a wrong check character is refused with the focus on it.
    Find<QLineEdit>(&frm, "EditLXRZJH")->setText(QStringLiteral("110101196001010044"));
    Find<QLineEdit>(&frm, "edBRLXDZ")->setText(QStringLiteral("上海市"));
    frm.show();
    frm.BtnConfirmClick();
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("请输入正确的身份证号!"));
    EXPECT_EQ(frm.result(), 0);
    // focusWidget() tells which child was given the focus even if the window is not the active
    // one, so the test does not depend on the desktop.
    EXPECT_EQ(frm.focusWidget(), Find<QLineEdit>(&frm, "EditLXRZJH"));
    // Typed in its groups: taken without the blanks.
    Find<QLineEdit>(&frm, "EditLXRZJH")->setText(QStringLiteral("110101 19600101 0046"));
    frm.BtnConfirmClick();
    EXPECT_EQ(frm.result(), int(QDialog::Accepted));
    EXPECT_EQ(s(frm.Identity().LXRSFZ), "110101196001010046");
    // Confirming leaves the phone number in the window's identity. Storing it is up to the code
    // that opened the window.
    EXPECT_EQ(one("select BRLXDH from BM_BRXXB0 where BRID00=7400009"), "") << "the window itself writes nothing";
}

TEST_F(PrescriptionCheckRulesTest, TheIdentityNumberIsHandedBackWithoutBlanksOnlyWhenItIsOne)
{
    // The window is opened with an incomplete number, which the doctor has to correct before OK
    // takes it.
    TFrmYS_BRSFZSR frm(QStringLiteral("赵敏"), QStringLiteral("1101051949"));
    frm.show();
    EXPECT_EQ(s(Find<QLineEdit>(&frm, "EditBRXM")->text()), "赵敏");
    EXPECT_TRUE(Find<QLineEdit>(&frm, "EditBRXM")->isReadOnly());
    const struct {
        const char* typed;
        bool taken;
    } cases[] = {
        {"1101051949123100", false},        // 16 characters
        {"110105 19491231 0021", false},    // 18 once the blanks go, a wrong check character
        {"110105 19490230 002X", false},    // 30 February
        {"110105 19491231 002x", true},
    };
    // The valid number has to come last, because accepting it closes the window the other cases
    // are typed into.
    for (const auto& c : cases) {
        Find<QLineEdit>(&frm, "EditBRZJBH")->setFocus();
        // Selecting everything and pressing Backspace empties the field, so the next number is not
        // appended to the last one.
        Find<QLineEdit>(&frm, "EditBRZJBH")->selectAll();
        QTest::keyClick(Find<QLineEdit>(&frm, "EditBRZJBH"), Qt::Key_Backspace);
        QTest::keyClicks(Find<QLineEdit>(&frm, "EditBRZJBH"), QString::fromLatin1(c.typed));
        QTest::mouseClick(Find<QPushButton>(&frm, "BtnOK"), Qt::LeftButton);
        if (c.taken) {
            EXPECT_EQ(boxes.pending(), 0u) << c.typed;
        } else {
            boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("请输入正确的身份证号!"));
            // A refused number leaves the result at "0", which callers can tell from the "1" of an
            // accepted one.
            EXPECT_EQ(frm.FResult, QStringLiteral("0")) << c.typed;
        }
    }
    EXPECT_EQ(frm.FResult, QStringLiteral("1"));
    // The blanks are gone and the small x has become a capital, so the number is handed back in
    // one form however it was typed.
    EXPECT_EQ(frm.FIdNumber, QStringLiteral("11010519491231002X"));
    EXPECT_EQ(frm.result(), int(QDialog::Accepted));
}

TEST_F(PrescriptionCheckRulesTest, TheHerbalPickupNoticeStaysForItsSeconds)
{
    TFrmTSXX::ShowFor(0);
    EXPECT_TRUE(dialogs.shown().isEmpty()) << "0 seconds: never shown";
    int ticksUntilClosed = 0;
    // Registered before ShowFor(3), which does not return until the window has been dealt with.
    dialogs.expect(QStringLiteral("TFrmTSXX"), [&](QWidget* d) {
        auto* frm = static_cast<TFrmTSXX*>(d);
        EXPECT_EQ(s(Find<QLabel>(frm, "Label1")->text()), "有中药处方，请告知病人到中药房取中药!");
        // The bound of ten ends the loop if the window never closes, so a fault shows as a wrong
        // count and not as a test that hangs.
        while (frm->result() != QDialog::Accepted && ticksUntilClosed < 10) {
            // Each tick is fired by hand in place of a second of waiting, so three seconds are
            // three turns of this loop.
            ticks.fire();
            ++ticksUntilClosed;
        }
        return frm->result();
    });
    TFrmTSXX::ShowFor(3);
    EXPECT_EQ(ticksUntilClosed, 3);
}

TEST_F(PrescriptionCheckRulesTest, TheObservationBeds)
{
    // Bed 02 is inserted before 01 to show that the list is sorted. Bed 03 has a state that none
    // of the lists takes, and department 999 has no name on file.
    db.exec("insert into BM_LGCW00 (BQH000, CH0000, CWZT00) values (101, '02', '1'), (101, '01', '0'), "
            "(101, '03', '2'), (999, '01', '0')");
    auto text = [](const QList<ObservationBed>& beds) {
        QStringList l;
        for (const ObservationBed& b : beds)
            l << b.department + u'/' + b.bed + u'/' + b.state;
        return s(l.join(u' '));
    };
    // The bed of the unnamed department is listed with an empty name and not dropped, so a missing
    // department row cannot hide a free bed.
    EXPECT_EQ(text(ObservationBeds(db, 0)), "内科/01/空床  /01/空床");
    EXPECT_EQ(text(ObservationBeds(db, 1)), "内科/02/占用");
    EXPECT_EQ(text(ObservationBeds(db, 2)), "内科/01/空床 内科/02/占用  /01/空床") << "never a bed of another state";

    TFrmYS_LGCWQK frm(db);
    EXPECT_EQ(s(frm.windowTitle()), "留观床位情况");
    EXPECT_EQ(Find<QTableWidget>(&frm, "DBGridEh1")->rowCount(), 2) << "empty beds first";
    // The button ids are the states asked for: 0 for empty, 1 for occupied and 2 for both, so this
    // click brings the list from two rows to three.
    frm.RadioGroup1->button(2)->click();
    EXPECT_EQ(Find<QTableWidget>(&frm, "DBGridEh1")->rowCount(), 3);
    // The second row of the full list is bed 02 of 内科, and column 2 holds its state.
    EXPECT_EQ(s(Find<QTableWidget>(&frm, "DBGridEh1")->item(1, 2)->text()), "占用");
    frm.RadioGroup1->button(1)->click();
    EXPECT_EQ(Find<QTableWidget>(&frm, "DBGridEh1")->rowCount(), 1);
}

// The two settings differ in their third letter alone, so that letter decides whether the prompt
// can be declined.
TEST_F(PrescriptionCheckRulesTest, TheMutualRecognitionPromptByItsLayout)
{
    // Set before the window is made, as its buttons are laid out from it.
    WsParams.YS_JKXXWTSFS = QStringLiteral("YYN");
    {
        TfrmYS_JKWTS0 frm;
        frm.show();
        EXPECT_EQ(s(Find<QLabel>(&frm, "Label1")->text()), "该病人近三个月有可互认诊疗信息，请调阅并按规定认可。");
        EXPECT_TRUE(Find<QPushButton>(&frm, "btnQX")->isVisible());
        EXPECT_EQ(Find<QPushButton>(&frm, "btnQR")->x(), 200);
        EXPECT_EQ(Find<QPushButton>(&frm, "btnQX")->x(), 300);
        QTest::mouseClick(Find<QPushButton>(&frm, "btnQX"), Qt::LeftButton);
        EXPECT_EQ(frm.result(), int(QDialog::Rejected));
    }
    WsParams.YS_JKXXWTSFS = QStringLiteral("YYY");
    TfrmYS_JKWTS0 frm;
    frm.show();
    EXPECT_FALSE(Find<QPushButton>(&frm, "btnQX")->isVisible()) << "no way but 调阅";
    // Without its neighbour the button moves to 250, halfway between the 200 and 300 of the
    // two-button layout.
    EXPECT_EQ(Find<QPushButton>(&frm, "btnQR")->x(), 250);
    // A QDialog closes on Esc by default, which would be a way round the missing button, so the
    // window has to hold the key back.
    QTest::keyClick(&frm, Qt::Key_Escape);
    EXPECT_TRUE(frm.isVisible()) << "Esc does not decline";
    QTest::mouseClick(Find<QPushButton>(&frm, "btnQR"), Qt::LeftButton);
    EXPECT_EQ(frm.result(), int(QDialog::Accepted));
}

}  // namespace
