// "病人挂号处理": the doctor registers a further visit for a card patient holding a valid
// registration in the login department; the new visit's queue entry is closed at once.
// Every message is the large prompt "大字体提示", answered here as the doctor would.
#include "QueueFixture.h"
#include "common/WsParams.h"
#include "core_ui/ModalDialogs.h"
#include "registration/DoctorRegistration.h"
#include "registration/RegistrationSessions.h"
#include "support/FindWidget.h"
#include "support/ManualTicks.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace queuetest;

// The tests expect this patient to be called 病人25, so another offset would mean changing those
// texts as well. The id must also stay within the range that SetUp and TearDown reset.
constexpr qint64 SeenCardPatient = FirstPatient + 24;

// A test queues the expected prompts first and then calls register_(), because the prompts open
// while the button click is still being handled. The window asks the card reader for the patient,
// and the reader hands out whatever cardPatient holds at that moment.
class DoctorRegistrationTest : public QueueDb {
protected:
    void SetUp() override
    {
        QueueDb::SetUp();
        ResetWsParams();
        // With "N" the existing registration raises no question. The tests of the question and of
        // "M" overwrite this value after the window is open.
        WsParams.YS_GHSFTSYXGH = QStringLiteral("N");
        admin().exec("INSERT INTO BM_BRFBB0 (FBBH00, FBMC00) VALUES ('01', '自费') ON CONFLICT DO NOTHING");
        admin().exec("UPDATE BM_BRXXB0 SET FBBH00 = '01', ZYZT00 = '0' WHERE BRID00 BETWEEN 400001 AND 400040");
        // Old fee rows are removed first so that the sums are known: type 1 costs 1 + 3.5 = 4.5,
        // the amount expected in the notice, and type 2 costs 12.
        admin().exec("DELETE FROM SF_GHLBFY WHERE LBBH00 IN (1, 2)");
        admin().exec("INSERT INTO SF_GHLBFY (LBBH00, XMBH00, XMMC00, DJ0000, SL0000) VALUES "
                     "(1, 9001, '挂号费', 1, 1), (1, 9002, '诊查费', 3.5, 1), (2, 9003, '诊查费', 12, 1)");
    }
    void TearDown() override
    {
        // The window goes first, while the rows, the parameters and the base fixture it works with
        // still exist.
        window.reset();
        admin().exec("DELETE FROM SF_GHLBFY WHERE LBBH00 IN (1, 2)");
        admin().exec("UPDATE BM_BRXXB0 SET FBBH00 = NULL, ZYZT00 = '0' WHERE BRID00 BETWEEN 400001 AND 400040");
        ResetWsParams();
        QueueDb::TearDown();
    }
    // The registration the patient already holds: today's, in the clinic, for no doctor.
    void preRegistration(qint64 patient, const char* fee = "4.5", int doctor = 0)
    {
        // The number is 'P' followed by the patient id, so a second call for the same patient
        // would produce the same GHH000. A JZYS00 of 0 stands for no particular doctor.
        admin().exec({"INSERT INTO SF_BRXXB0 (GHID00, GHH000, BRID00, THBZ00, GHRQ00, GHSJ00, GHLB00, GHKS00, JZYS00, "
                     "GHJE00) VALUES (nextval('SQ_SF_BRXXB0_GHID00'), 'P' || ?::text, ?, '1', ?, '08:00:00', 1, 201, "
                     "?, ?)",
                     {patient, patient, today(), doctor, QString::fromLatin1(fee)}});
    }
    TFrmYs_BRGHCL& open()
    {
        window = std::make_unique<TFrmYs_BRGHCL>(SessionsOf(module));
        // The lambda reads cardPatient at the time of the click, not now, so one open window can
        // serve several patients in turn.
        window->SetCardReader([this](QString& patient) {
            patient = cardPatient;
            return true;
        });
        window->show();
        return *window;
    }
    // Expects the next large prompt with these lines; answers it with the button.
    void prompt(const QString& line1, const QString& line2, bool yes = true)
    {
        // The captures are copies because the handler runs after prompt() has returned, when
        // references to its parameters would dangle.
        dialogs.expect("Frm_BRGHCL_DZTTS", [=](QWidget* d) {
            auto* p = static_cast<TFrm_BRGHCL_DZTTS*>(d);
            EXPECT_EQ(Find<QLabel>(p, "Label_tsxx1")->text(), line1);
            EXPECT_EQ(Find<QLabel>(p, "Label_tsxx2")->text(), line2);
            QTest::mouseClick(yes ? Find<QPushButton>(p, "btn_OK") : Find<QPushButton>(p, "btn_cancel"), Qt::LeftButton);
            return p->result();
        });
    }
    // The underscore is needed because register is a reserved word. When the click returns, the
    // prompts have been answered and the outcome can be read from the database.
    void register_(qint64 patient)
    {
        cardPatient = QString::number(patient);
        QTest::mouseClick(Find<QPushButton>(window.get(), "btn_GHCL"), Qt::LeftButton);
    }
    int registrations(qint64 patient)
    {
        return admin().scalar({"SELECT count(*) FROM SF_BRXXB0 WHERE BRID00 = ?", {patient}}).toInt();
    }

    std::unique_ptr<TFrmYs_BRGHCL> window;
    QString cardPatient;
};

TEST_F(DoctorRegistrationTest, ARegisteredPatientIsRegisteredForTheDoctorAndCountsAsSeen)
{
    preRegistration(SeenCardPatient);
    // The upsert sets the balance to exactly 100 even if the patient already has an account row,
    // which the later check of 95.5 depends on.
    admin().exec({"INSERT INTO SF_BRZHXX (BRID00, JFLBID, ZYE000, KYJE00) VALUES (?, 1, 100, 100) "
                 "ON CONFLICT (BRID00, JFLBID) DO UPDATE SET ZYE000 = 100, KYJE00 = 100",
                 {SeenCardPatient}});
    TFrmYs_BRGHCL& w = open();
    EXPECT_EQ(w.windowTitle(), QString("病人挂号处理"));
    EXPECT_EQ(Find<QComboBox>(&w, "CmbGHLB")->currentText(), QString("普通门诊"));
    EXPECT_EQ(w.SessionId(), 0);
    dialogs.expect("Frm_BRGHCL_DZTTS", [&](QWidget* d) {
        auto* p = static_cast<TFrm_BRGHCL_DZTTS*>(d);
        EXPECT_TRUE(Find<QLabel>(p, "Label_tsxx1")->text().startsWith(QStringLiteral("挂号成功!挂号号为:")));
        EXPECT_EQ(Find<QLabel>(p, "Label_tsxx2")->text(), QString("挂号金额: 4.5 元 !"));
        EXPECT_FALSE(Find<QPushButton>(p, "btn_cancel")->isVisible());
        EXPECT_EQ(Find<QLineEdit>(&w, "Edtxm")->text(), QString("病人25"));
        return p->result();  // closed without a click: a notice answers yes
    });
    register_(SeenCardPatient);
    // Nothing left pending means that the success notice really appeared, so the checks inside its
    // handler were run.
    EXPECT_EQ(dialogs.pending(), 0u);
    // One registration comes from preRegistration, the other is the new one.
    EXPECT_EQ(registrations(SeenCardPatient), 2);
    const QString number = w.LastRegistration();
    ASSERT_FALSE(number.isEmpty());
    // The inner join finds a row just when the queue entry exists too, so r.next() checks both
    // tables at once.
    auto r = admin().exec({"SELECT r.JZYS00, r.GHKS00, r.GHJE00, h.HZZT00, h.YZRQ00 FROM SF_BRXXB0 r "
                          "JOIN SF_HZBR00 h ON h.GHH000 = r.GHH000 WHERE r.GHH000 = ?",
                          {number}});
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.value(0).toInt(), DrZhang);
    EXPECT_EQ(r.value(1).toInt(), Clinic);
    EXPECT_EQ(r.text(2), QString("4.50"));
    EXPECT_EQ(r.text(3).trimmed(), QString("3")) << "the new visit's queue entry is closed";
    EXPECT_EQ(r.text(4).trimmed(), today());
    // 100 - 4.5 = 95.5.
    EXPECT_EQ(Find<QLineEdit>(&w, "EdtKYJE")->text(), QString("95.5"))
        << "the balances are refreshed at once: the fee was paid from the deposit";
    // The patient fields clear on the fourth tick after the notice.
    for (int i = 0; i < 3; ++i)
        w.BalanceTick();
    // BalanceTick is called directly, so the test does not wait for a timer. After three calls the
    // name must still be there; the fourth clears it.
    EXPECT_EQ(Find<QLineEdit>(&w, "Edtxm")->text(), QString("病人25"));
    w.BalanceTick();
    EXPECT_TRUE(Find<QLineEdit>(&w, "Edtxm")->text().isEmpty());
}

TEST_F(DoctorRegistrationTest, RefusalsWriteNothing)
{
    // One window goes through all the cases, and the order matters: the patient has no
    // registration until preRegistration below, so the refusal for lack of one has to come before
    // it.
    TFrmYs_BRGHCL& w = open();
    // No card patient.
    prompt("此卡记录不存在", "是否把卡插反或非本院卡！");
    register_(0);
    prompt("此卡记录不存在", "是否把卡插反或非本院卡！");
    register_(999999);
    // No valid registration in the department.
    prompt("不能挂号", "在本科室没有预挂号过！");
    register_(SeenCardPatient);
    EXPECT_EQ(Find<QLineEdit>(&w, "Edtxm")->text(), QString("病人25")) << "a refused registration leaves the patient shown";
    // An inpatient while YS_ZYBRSFXZMZJZ is "Y" (its default).
    preRegistration(SeenCardPatient);
    admin().exec({"UPDATE BM_BRXXB0 SET ZYZT00 = '1' WHERE BRID00 = ?", {SeenCardPatient}});
    prompt("该病人为住院病人,", "不能在门诊就诊！");
    register_(SeenCardPatient);
    // The one registration is the seeded one; the refused attempt added nothing.
    EXPECT_EQ(registrations(SeenCardPatient), 1);

    // With "Y" the existing registration asks; "否" registers nothing.
    admin().exec({"UPDATE BM_BRXXB0 SET ZYZT00 = '0' WHERE BRID00 = ?", {SeenCardPatient}});
    WsParams.YS_GHSFTSYXGH = QStringLiteral("Y");
    dialogs.expect("Frm_BRGHCL_DZTTS", [&](QWidget* d) {
        auto* p = static_cast<TFrm_BRGHCL_DZTTS*>(d);
        EXPECT_EQ(Find<QLabel>(p, "Label_tsxx1")->text(), QString("病人 病人25 已有挂号:"));
        // The second line is the date of the existing registration directly followed by the
        // department name, with no blank between them.
        EXPECT_EQ(Find<QLabel>(p, "Label_tsxx2")->text(), today() + QStringLiteral("内科"));
        EXPECT_EQ(Find<QLabel>(p, "Label_ask")->text(), QString("是否重新挂号?"));
        EXPECT_EQ(Find<QPushButton>(p, "btn_OK")->text(), QString("是"));
        // The grid lists the registrations already held, here the seeded one.
        EXPECT_EQ(Find<QTableWidget>(p, "DBG_GHXX")->rowCount(), 1);
        QTest::mouseClick(Find<QPushButton>(p, "btn_cancel"), Qt::LeftButton);
        return p->result();
    });
    register_(SeenCardPatient);
    EXPECT_EQ(registrations(SeenCardPatient), 1);
    // With "M" one paid registration is enough to register without a question.
    WsParams.YS_GHSFTSYXGH = QStringLiteral("M");
    // Just the answer is given, without a handler, so the texts of this notice are not checked. If
    // a question came up first, it would use up this answer.
    dialogs.expect("Frm_BRGHCL_DZTTS", QDialog::Accepted);  // the success notice
    register_(SeenCardPatient);
    EXPECT_EQ(registrations(SeenCardPatient), 2);
}

TEST_F(DoctorRegistrationTest, TheNoticeCountsDownAndClosesItself)
{
    // Declared before the notice, so it is also destroyed after it and outlasts the timer it
    // drives.
    ManualTicks ticks;
    TFrm_BRGHCL_DZTTS notice(his, QStringLiteral("挂号成功!"), QStringLiteral("挂号金额: 4.5 元 !"), QStringLiteral("time"),
                             false, 0);
    notice.show();
    QStringList counts;
    // The fifth tick both shows 0 and closes the notice. The limit of 5 keeps the loop finite
    // should the notice stay open.
    for (int i = 0; i < 5 && notice.isVisible(); ++i) {
        ticks.fire();
        counts << Find<QPushButton>(&notice, "btn_OK")->text();
    }
    EXPECT_EQ(counts, (QStringList{"确定(4)", "确定(3)", "确定(2)", "确定(1)", "确定(0)"}));
    EXPECT_FALSE(notice.isVisible());
    EXPECT_EQ(notice.result(), int(QDialog::Accepted));
    // A notice that runs out counts as a yes, in the dialog result and in Result() alike.
    EXPECT_EQ(notice.Result(), QString("Y"));

    // An "ASK" closed by its close box answers no.
    TFrm_BRGHCL_DZTTS ask(his, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("ASK"), false, 0);
    ask.show();
    ask.close();
    EXPECT_EQ(ask.result(), int(QDialog::Rejected));
}

// Both functions work on plain strings, so a bare TEST without the database fixture is enough.
TEST(DoctorRegistrationTexts, TheLimitTextAndTheTwoPromptLines)
{
    EXPECT_EQ(RegistrationLimitText("ERROR: ORA-20010:今日已挂满ORA-06512 at line 3"), QString("今日已挂满"));
    // The limit text must be enclosed between the ORA-20010: marker and a following ORA. Without
    // that second ORA, or with nothing between the two as in the next case, the general hint is
    // returned.
    EXPECT_EQ(RegistrationLimitText("ERROR: ORA-20010:今日已挂满"), QString("具体原因请点击 详细情况 进行查看！"));
    EXPECT_EQ(RegistrationLimitText("ORA-20010:ORA-1"), QString("具体原因请点击 详细情况 进行查看！"));
    // Without the marker, the first nine characters are dropped and the rest up to ORA is
    // returned, here abc.
    EXPECT_EQ(RegistrationLimitText("123456789abcORA"), QString("abc"));
    // The first line holds at most 20 bytes, a Chinese character counting as two and a Latin
    // letter as one.
    const auto [a, b] = SplitPromptBytes(QStringLiteral("ab挂号类别不在排班范围内请重新选择类别"));
    EXPECT_EQ(a, QString("ab挂号类别不在排班范"));  // 2 + 9 * 2 = 20 bytes
    EXPECT_EQ(b, QString("围内请重新选择类别"));
    // 1 + 9 * 2 = 19 bytes. Another character would make 21, so it moves to the second line whole.
    const auto [c, d] = SplitPromptBytes(QStringLiteral("a挂号类别不在排班范围内"));
    EXPECT_EQ(c, QString("a挂号类别不在排班范")) << "19 bytes: the next character of two is never cut";
    EXPECT_EQ(d, QString("围内"));
}

}  // namespace
