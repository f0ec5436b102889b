// Notices and messages: the count at login and the list window with its filters, the
// poll on its driven tick with the pop-up and its read journal, and the poll's settings.
#include "SessionFixture.h"
#include "common/WsParams.h"
#include "app/TFrmXT_Message.h"
#include "widgets/InputControls.h"
#include "support/TestText.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QTextEdit>
#include <QToolButton>

namespace {

const QByteArray kBody = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 \\u35831?\\u20110?\\b \\u21608?\\u19968?\\b0 "
                         "\\u20132?\\u25253?\\u34920?\\par}";  // 请于周一交报表

// Each test publishes its own rows through admin, then runs the code under test on the connections
// of dm. The login as employee 1001 puts the doctor in department 101, which decides who is
// reached by a row's department list and what the read journal records.
class SystemMessagesTest : public SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        logIn1001();
        // One value serves the whole test: publish dates its rows from it and the expectations are
        // worked out from it, so both sides agree on the day.
        today = ServerNow().date();
    }
    // One published message; valid for days from today (negative: expired).
    void publish(const char* program, const char* kind, int validDays, const QVariant& depts, const char* title,
                 const char* text, int publisherDept = 102, const QByteArray& body = {}, int publishedAgo = 0)
    {
        // A null depts addresses every department. The publisher's name follows its number: 102
        // gives 外科, any other number 内科. Validity and publication count from today in opposite
        // directions: validDays 1 with publishedAgo 10 is a row published ten days ago that runs
        // until tomorrow.
        admin.exec({"INSERT INTO XT_XTTSXX (XTDM00, XXXZ00, YXQ000, JSKSBH, TITLE0, XXNR00, XXNR01, FOOTER, CZYKS0, CZYBM0,"
                   " CZYXM0, CZRQ00) VALUES (?, ?, ?, ?, ?, ?, ?, '信息科', ?, ?, '王管理', ?)",
                   {program, kind, today.addDays(validDays).toString("yyyyMMdd"), depts, QString::fromUtf8(title),
                    QString::fromUtf8(text), body.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(body),
                    publisherDept, publisherDept == 102 ? QStringLiteral("外科") : QStringLiteral("内科"),
                    today.addDays(-publishedAgo).toString("yyyyMMdd")}});
    }
    // A null value leaves the parameter without a row, which is a different case from an empty or
    // unreadable value; the poll interval test relies on that.
    void setParam(const char* name, const char* value)
    {
        admin.exec({"DELETE FROM XT_XTCS00 WHERE NAME00 = ?", {name}});
        if (value)
            admin.exec({"INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES (?, ?, '999')", {name, value}});
        // The parameter object is built anew and the cached settings are loaded from it
        // afterwards, in this order, so that both hold the row just written and not what an
        // earlier call loaded.
        SysParameter = std::make_unique<Tparameter>(dm.DBHis, "8");
        LoadCachedSettings(SysParameter.get());
    }
    // Finds titles by position: a title is the line directly above one that starts with 发布科室:. The
    // order of the pane is kept, so comparing the result checks the sorting as well as the
    // filtering.
    QStringList titles(TFrmXT_Message* w)
    {
        QStringList found;
        // The loop looks one line ahead, hence its bound of i + 1; an empty pane gives an empty
        // list.
        const QStringList lines = w->PaneText().split(u'\n');
        for (int i = 0; i + 1 < lines.size(); ++i)
            if (lines[i + 1].startsWith(QStringLiteral("发布科室:")))
                found << lines[i];
        return found;
    }
    // Counts the journal rows of all users and departments, so the expected numbers hold only when
    // the journal starts empty.
    int readRows() { return admin.scalar("SELECT count(*) FROM XT_YHXXRZ").toInt(); }

    QDate today;
};

// Departments are matched with commas on both sides; only current notices count at login
// unless messages are switched on.
TEST_F(SystemMessagesTest, TheLoginCountTakesTheDepartmentsAndKindsThatReachTheDoctor)
{
    const struct {
        const char* program;
        const char* kind;
        int valid;
        QVariant depts;
        int counted;      // XT_SFTPTSXXGN "N"
        int countedAll;   // "Y"
    } cases[] = {
        {"-1", "1", 0, QVariant(), 1, 1},          // every program, every department, until today
        {"8", "1", 3, QStringLiteral("102,101"), 1, 1},
        {"8", "1", 3, QStringLiteral("1010,10"), 0, 0},  // 10 and 1010 are not 101
        {"8", "1", -1, QVariant(), 0, 0},          // expired yesterday
        {"5", "1", 3, QVariant(), 0, 0},           // another program's notice
        {"5", "0", 3, QVariant(), 0, 1},           // a message: only with the switch
    };
    for (const auto& c : cases) {
        // With the table emptied for each case, the count can only be 0 or 1 and speaks for that
        // case's row alone.
        admin.exec("DELETE FROM XT_XTTSXX");
        publish(c.program, c.kind, c.valid, c.depts, "标题", "内容");
        const QString day = today.toString("yyyyMMdd");
        EXPECT_EQ(CountCurrentMessages(dm.DBHis, "8", 101, day, LoginCheckKinds(false)), c.counted) << c.program << c.kind << c.valid;
        EXPECT_EQ(CountCurrentMessages(dm.DBHis, "8", 101, day, LoginCheckKinds(true)), c.countedAll) << c.program << c.kind;
    }
}

TEST_F(SystemMessagesTest, TheListShowsAfterLoginOnlyWhenThereIsSomethingToRead)
{
    int shown = 0;
    QString text;
    // The handler answers in place of a user. It copies the pane's text while the window is open,
    // so the lines can be checked after the call has returned; other modal windows are rejected
    // and not counted.
    SetModalHandler([&](QWidget* w) {
        auto* d = qobject_cast<TFrmXT_Message*>(w);
        if (!d)
            return int(QDialog::Rejected);
        ++shown;
        EXPECT_EQ(s(d->windowTitle()), "系统消息提示");
        text = d->PaneText();
        return int(QDialog::Accepted);
    });
    // Nothing is published yet, so no window may open; the same call after publish must open
    // exactly one.
    CheckSystemMessages(dm.DBHis, "8");
    EXPECT_EQ(shown, 0);
    publish("8", "1", 2, QVariant(), "门诊例会", "周五下午三点开会", 102, kBody);
    CheckSystemMessages(dm.DBHis, "8");
    ASSERT_EQ(shown, 1);
    const QStringList lines = text.split(u'\n');
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(s(lines[0]), "门诊例会");
    EXPECT_EQ(s(lines[1]), "发布科室:外科");
    EXPECT_EQ(s(lines[2]), "周五下午三点开会");
    EXPECT_EQ(s(lines[3]), "请于周一交报表") << "the rich-text body through the RTF reader";
    EXPECT_EQ(s(lines[4]), "信息科");
    EXPECT_EQ(s(lines[5]), std::string(73, '-'));
    // A broken view is no reason to stop the start.
    admin.exec("ALTER VIEW vw_ht_xttsxx RENAME TO vw_ht_xttsxx_away");
    // The view is away during this call, so its query fails. The call has to swallow the error,
    // and shown staying at 1 proves that no list was opened either.
    CheckSystemMessages(dm.DBHis, "8");
    admin.exec("ALTER VIEW vw_ht_xttsxx_away RENAME TO vw_ht_xttsxx");
    EXPECT_EQ(shown, 1);
}

TEST_F(SystemMessagesTest, TheListFiltersByExpiryPublisherDayAndKind)
{
    setParam("XT_SFTPTSXXGN", "Y");
    setParam("XTXXSFJXPX", "Y");
    // Publication ages of 10, 2, 1 and 20 days set the order and the date filter's result. 戊别科 is
    // addressed to department 103 only and must not appear under any filter.
    publish("8", "1", 1, QVariant(), "甲通知", "x", 102, {}, 10);
    publish("8", "1", 1, QVariant(), "乙通知", "x", 101, {}, 2);
    publish("-1", "0", 1, QStringLiteral("101"), "丙消息", "x", 101, {}, 1);
    publish("8", "1", -1, QVariant(), "丁过期", "x", 102, {}, 20);
    publish("8", "1", 1, QStringLiteral("103"), "戊别科", "x", 102);
    // The expectations below run only if the list opens. This flag, set as the handler's last
    // step, keeps the test from passing when it never does.
    bool checked = false;
    SetModalHandler([&](QWidget* w) {
        auto* d = qobject_cast<TFrmXT_Message*>(w);
        if (!d)
            return int(QDialog::Rejected);
        EXPECT_TRUE(d->cbbXXLX->isVisible()) << "messages are switched on";
        EXPECT_EQ(s(d->cbbXXLX->currentText()), "全部");
        EXPECT_EQ(s(d->ComKS->itemText(0)), "--全部--");
        // The rows come from two publishing departments, 101 and 102; with the entry for all of
        // them that makes 3.
        EXPECT_EQ(d->ComKS->count(), 3);
        EXPECT_FALSE(d->StartDate->isEnabled());
        EXPECT_EQ(d->StartDate->date(), today.addDays(-7));
        // Newest first.
        EXPECT_EQ(titles(d), (QStringList{"丙消息", "乙通知", "甲通知"}));
        // Kind 1 leaves out 丙消息, which was published as kind 0. The filter is set back to -1, all
        // kinds, before the next one is tried, because the filters combine.
        d->cbbXXLX->selectValue("1");
        EXPECT_EQ(titles(d), (QStringList{"乙通知", "甲通知"}));
        d->cbbXXLX->selectValue("-1");
        d->ComKS->selectValue("101");
        EXPECT_EQ(titles(d), (QStringList{"丙消息", "乙通知"}));
        d->ComKS->selectValue("0");
        // The start date stands at seven days ago, so 甲通知, ten days old, drops out while the rows
        // of one and two days stay.
        QTest::mouseClick(d->ckbQYFBRQ, Qt::LeftButton);
        EXPECT_TRUE(d->StartDate->isEnabled());
        EXPECT_EQ(titles(d), (QStringList{"丙消息", "乙通知"})) << "published within the last week";
        // The date filter has to go off first: 丁过期 was published 20 days ago and would be hidden
        // by it. The expiry box then shows expired rows instead of current ones, not both.
        QTest::mouseClick(d->ckbQYFBRQ, Qt::LeftButton);
        QTest::mouseClick(d->cdSfgq, Qt::LeftButton);
        EXPECT_EQ(titles(d), QStringList{"丁过期"});
        checked = true;
        return int(QDialog::Accepted);
    });
    ShowSystemMessageList(dm.DBHis);
    EXPECT_TRUE(checked);
}

TEST_F(SystemMessagesTest, FontDescriptionsAndColourNames)
{
    const QFont start(QStringLiteral("宋体"), 11);
    // A setting is split at commas into family, size and styles. A lone item counts only as a
    // size: 16pt changes it, 黑体 changes nothing. An unreadable size such as 1xpt keeps the
    // starting 11, 9px is taken as 9 points, a space before a style is accepted and an unknown
    // style is ignored.
    const struct {
        const char* setting;
        const char* family;
        int size;
        bool bold, italic, underline;
    } cases[] = {
        {"", "宋体", 11, false, false, false},
        {"黑体", "宋体", 11, false, false, false},
        {"16pt", "宋体", 16, false, false, false},
        {"黑体,14pt", "黑体", 14, false, false, false},
        {"黑体,14pt,Bold", "黑体", 14, true, false, false},
        {"楷体,1xpt,Bold, Italic", "楷体", 11, true, true, false},
        {"Arial,9px,Underline", "Arial", 9, false, false, true},
        {"Arial,12pt,Heavy", "Arial", 12, false, false, false},
    };
    for (const auto& c : cases) {
        const QFont f = ApplyFontSetting(start, QString::fromUtf8(c.setting));
        EXPECT_EQ(s(f.family()), c.family) << c.setting;
        EXPECT_EQ(f.pointSize(), c.size) << c.setting;
        EXPECT_EQ(f.bold(), c.bold) << c.setting;
        EXPECT_EQ(f.italic(), c.italic) << c.setting;
        EXPECT_EQ(f.underline(), c.underline) << c.setting;
    }
    EXPECT_EQ(ColorByName("clRed"), QColor(255, 0, 0));
    EXPECT_EQ(ColorByName("clNavy"), QColor(0, 0, 128));
    // The hexadecimal form is ordered blue, green, red: FF is blue, 80 green and 00 red, the
    // reverse of the QColor arguments.
    EXPECT_EQ(ColorByName("$00FF8000"), QColor(0, 0x80, 0xFF));
    EXPECT_EQ(ColorByName("no such"), QColor(Qt::black));
}

// The poll lights the indicator; opening it shows the messages one by one, each journalled
// as read once, on the journal connection, never the working one.
TEST_F(SystemMessagesTest, ThePollShowsUnreadMessagesOnceAndJournalsThem)
{
    setParam("HT_SFQYXTXXTSGN", "Y");
    setParam("HT_XTXXTSSJJG", "5000");
    // Two of the three rows reach department 101. The third is for 103 only, so the pop-up must
    // end after two messages and the journal at two rows.
    publish("8", "1", 3, QVariant(), "甲", "第一条", 102, kBody);
    publish("-1", "0", 3, QStringLiteral("101,102"), "乙", "第二条");
    publish("8", "1", 3, QStringLiteral("103"), "丙", "别科的");
    showMain();
    StartMessageTimer(dm.Journal);
    TickSource* poll = MessageTimer();
    ASSERT_NE(poll, nullptr);
    EXPECT_EQ(poll->interval(), 5000);
    // Work open on the working connection is not the poll's business.
    dm.DBHis.exec("UPDATE BM_YGBM00 SET ZWXM00 = ZWXM00 WHERE YGBH00 = 1001");
    // The tick is fired by hand, so the test does not wait the 5000 ms.
    ASSERT_TRUE(fire(poll));
    TFrmUserMessage* pop = TFrmUserMessage::Existing();
    ASSERT_NE(pop, nullptr);
    EXPECT_TRUE(pop->TrayActive());
    EXPECT_TRUE(pop->TrayAnimating());
    EXPECT_TRUE(pop->TrayIcon->isVisible());

    QTest::mouseClick(pop->TrayIcon, Qt::LeftButton);
    EXPECT_TRUE(pop->isVisible());
    EXPECT_EQ(s(pop->LblTitle->text()), "张明（1001），您好");
    EXPECT_EQ(s(pop->LblSender->text()), s(QStringLiteral("外科 王管理    ") + today.toString("yyyyMMdd")));
    // The plain text comes first and the RTF body follows on a new line. The second message has no
    // body and therefore shows one line.
    EXPECT_EQ(s(pop->redtMSG->toPlainText()), "第一条\n请于周一交报表");
    EXPECT_TRUE(pop->ImgNext->isVisible());
    // A message is journalled when it is displayed, not when the pop-up closes: one row after
    // opening, two after the step to the next.
    EXPECT_EQ(readRows(), 1);
    QTest::mouseClick(pop->ImgNext, Qt::LeftButton);
    EXPECT_EQ(s(pop->redtMSG->toPlainText()), "第二条");
    EXPECT_FALSE(pop->ImgNext->isVisible());
    EXPECT_TRUE(pop->ImgNextDisable->isVisible());
    EXPECT_FALSE(pop->TrayAnimating()) << "the last unread message stops the animation";
    EXPECT_EQ(readRows(), 2);
    EXPECT_EQ(admin.scalar({"SELECT count(*) FROM XT_YHXXRZ WHERE JSYGBH = 1001 AND JSKSBH = '101' AND JSRQ00 = ?",
                           {today.toString("yyyyMMdd")}}).toInt(),
              2);
    QTest::mouseClick(pop->ImgClose, Qt::LeftButton);
    EXPECT_FALSE(pop->isVisible());
    EXPECT_TRUE(dm.DBHis.inTransaction()) << "the working connection's work is untouched";
    dm.DBHis.rollback();

    // Read is read: the next poll finds nothing and the indicator goes out.
    fire(poll);
    EXPECT_FALSE(pop->TrayActive());
    // Another department of the same doctor has not read them.
    Login().CurDeptNo = 102;
    fire(poll);
    EXPECT_TRUE(pop->TrayActive());
}

// A poll that finds new messages while the pop-up is open counts them afresh: "next" walks
// the new rows.
TEST_F(SystemMessagesTest, APollWhileThePopUpIsOpenCountsTheNewMessages)
{
    setParam("HT_SFQYXTXXTSGN", "Y");
    setParam("HT_XTXXTSSJJG", "5000");
    publish("8", "1", 3, QVariant(), "甲", "第一条");
    showMain();
    StartMessageTimer(dm.Journal);
    TickSource* poll = MessageTimer();
    ASSERT_NE(poll, nullptr);
    ASSERT_TRUE(fire(poll));
    TFrmUserMessage* pop = TFrmUserMessage::Existing();
    ASSERT_NE(pop, nullptr);
    QTest::mouseClick(pop->TrayIcon, Qt::LeftButton);
    ASSERT_TRUE(pop->isVisible());
    EXPECT_EQ(s(pop->redtMSG->toPlainText()), "第一条");
    // The count covers the messages still behind the one on display, so a single message leaves 0.
    EXPECT_EQ(pop->MessagesLeft(), 0);

    publish("8", "1", 3, QVariant(), "乙", "第二条");
    publish("8", "1", 3, QVariant(), "丙", "第三条");
    fire(poll);
    EXPECT_TRUE(pop->isVisible());
    // The first message is already journalled, so the poll finds just the two new rows, and the
    // open pop-up stays on the screen.
    EXPECT_EQ(pop->MessagesLeft(), 2);
    QTest::mouseClick(pop->ImgNext, Qt::LeftButton);
    EXPECT_EQ(s(pop->redtMSG->toPlainText()), "第二条");
    QTest::mouseClick(pop->ImgNext, Qt::LeftButton);
    EXPECT_EQ(s(pop->redtMSG->toPlainText()), "第三条");
    EXPECT_EQ(pop->MessagesLeft(), 0);
    EXPECT_EQ(readRows(), 3);
    QTest::mouseClick(pop->ImgClose, Qt::LeftButton);
}

TEST_F(SystemMessagesTest, ThePollIntervalAndItsSwitch)
{
    // A missing interval falls back to 10000 ms, but one that is zero, negative or not a number
    // gives 0, which means no poll. A missing switch counts as off.
    const struct {
        const char* on;
        const char* interval;
        int expected;
    } cases[] = {
        {nullptr, "5000", 0}, {"N", "5000", 0}, {"Y", nullptr, 10000}, {"Y", "3000", 3000},
        {"Y", "0", 0},        // no poll without pause
        {"Y", "-5", 0},       {"Y", "abc", 0},
    };
    for (const auto& c : cases) {
        setParam("HT_SFQYXTXXTSGN", c.on);
        setParam("HT_XTXXTSSJJG", c.interval);
        EXPECT_EQ(MessagePollInterval(dm.Journal), c.expected) << (c.on ? c.on : "-") << "/" << (c.interval ? c.interval : "-");
        StartMessageTimer(dm.Journal);
        // The order of the cases matters: those with interval 0 follow two that started a timer,
        // so a start that yields no poll must also remove the timer left from before.
        EXPECT_EQ(MessageTimer() != nullptr, c.expected > 0);
    }
    // A second start replaces the timer: still one.
    setParam("HT_SFQYXTXXTSGN", "Y");
    setParam("HT_XTXXTSSJJG", "3000");
    StartMessageTimer(dm.Journal);
    TickSource* first = MessageTimer();
    StartMessageTimer(dm.Journal);
    EXPECT_NE(MessageTimer(), nullptr);
    int running = 0;
    // MessageTimer() would show only the current timer; a forgotten older one would still be among
    // the tick sources, so they are counted by object name.
    for (ManualTickSource* t : ticks->sources())
        if (t->objectName() == QStringLiteral("MessageTimer"))
            ++running;
    EXPECT_EQ(running, 1);
    Q_UNUSED(first);
}

}  // namespace
