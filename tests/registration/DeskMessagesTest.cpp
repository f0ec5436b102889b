// The doctor's messages with the triage desks: the message window driven as a doctor
// does, the desk list of the doctor's current schedule, and the poll that survives a
// failing server without touching the doctor's pending work.
#include "QueueFixture.h"
#include "db/UnitOfWork.h"
#include "core_ui/ModalDialogs.h"
#include "registration/DeskMessages.h"
#include "registration/TfrmYs_Xxclq.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace queuetest;

// The base fixture supplies the database, the doctors, desks and rooms. Each test adds its own
// messages through the helpers, builds the window on his, and then checks the rows the window left
// in YS_XXJL00.
class DeskMessagesTest : public QueueDb {
protected:
    void SetUp() override
    {
        QueueDb::SetUp();
        // Dr Zhang sees patients in room 1 all day; its desk is the first-floor desk.
        addSchedule(1, DrZhang, 0, "00:00:00", "23:59:59");
    }
    // BZ0000 is written as '1', the desk-to-doctor direction, so these rows never enter
    // sentRows(). The date is today's; a test that needs another day or another doctor writes its
    // own INSERT.
    void deskSays(qint64 id, const QString& time, const QString& text, const QString& read = QStringLiteral("0"),
                  qint64 desk = Desk1)
    {
        admin().exec({"INSERT INTO YS_XXJL00 (ID0000, HSBMBH, HSFZT0, YSYGBH, YSJZCK, YSBMBH, FSRQ00, FSSJ00, XXNR00, "
                     "BZ0000, SFLL00) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, '1', ?)",
                     {id, DeskDept, desk, DrZhang, Room1, Clinic, today(), time, text, read}});
    }
    QString flag(qint64 id) { return admin().scalar({"SELECT SFLL00 FROM YS_XXJL00 WHERE ID0000 = ?", {id}}).toString(); }
    // Counts every row of the doctor-to-desk direction, whatever its doctor or day. A test that
    // seeds such a row itself, as the first one does with row 13, would have to allow for it.
    int sentRows() { return admin().scalar("SELECT count(*) FROM YS_XXJL00 WHERE BZ0000 = '0'").toInt(); }

    // The clicks go to the viewport because a table view receives the mouse events of its cells
    // there, and visualItemRect gives viewport coordinates. The cell in column 0 of the row must
    // hold an item.
    static void doubleClick(QTableWidget* g, int row)
    {
        g->setCurrentCell(row, 0);
        const QRect r = g->visualItemRect(g->item(row, 0));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, r.center());
    }

};

TEST_F(DeskMessagesTest, OpeningMarksTheDesksMessagesReadAndRepliesToTheLastDesk)
{
    deskSays(11, "09:00:00", "3号病人已到");
    deskSays(12, "09:10:00", "请叫下一位", "0", Desk2);
    // This row goes the other way (BZ0000 '0') and its time lies between the two desk messages. By
    // time the list is therefore 11, 13, 12, while by id it would end with 13.
    admin().exec({"INSERT INTO YS_XXJL00 (ID0000, HSBMBH, HSFZT0, YSYGBH, YSJZCK, YSBMBH, FSRQ00, FSSJ00, XXNR00, "
                 "BZ0000, SFLL00) VALUES (13, ?, ?, ?, ?, ?, ?, '09:05:00', '医生发出的', '0', '0')",
                 {DeskDept, Desk1, DrZhang, Room1, Clinic, today()}});

    TfrmYs_Xxclq frm(his, module.Journal);
    frm.show();
    EXPECT_EQ(frm.windowTitle(), QString("消息处理器"));
    // An ASSERT, because the next lines dereference the items of row 0 and would crash on an empty
    // grid.
    ASSERT_EQ(frm.DBGridEh1->rowCount(), 1) << "the desks of room 1";
    EXPECT_EQ(frm.DBGridEh1->item(0, 0)->text(), QString("门诊分诊"));
    EXPECT_EQ(frm.DBGridEh1->item(0, 1)->text(), QString("一楼分诊台"));
    ASSERT_EQ(frm.DBGridEhHzdl->rowCount(), 3);
    EXPECT_EQ(frm.DBGridEhHzdl->item(0, 1)->text(), QString("3号病人已到"));
    // Row 2 is message 12, not 13, which shows that the list is ordered by time and not by id.
    EXPECT_EQ(frm.DBGridEhHzdl->item(2, 0)->text(), QString("09:10:00"));
    EXPECT_EQ(flag(11), "1");
    EXPECT_EQ(flag(12), "1");
    EXPECT_EQ(flag(13), "0") << "the doctor's own message is the desk's to read";
    // Desk2 is not among the desks listed for room 1, yet it becomes the recipient: the preset
    // comes from the messages, not from the desk grid.
    EXPECT_EQ(frm.edtSHDX->text(), QString("二楼分诊台")) << "the desk of the day's last message";
    EXPECT_EQ(frm.Recipient().deskRoom, QString::number(Desk2));
    // Marking the messages read writes to the database, so opening the window must not leave a
    // transaction behind on the shared connection.
    EXPECT_FALSE(module.DBHis.inTransaction());
    EXPECT_FALSE(frm.isHidden());
}

TEST_F(DeskMessagesTest, ASentMessageIsOneLineFromTheDoctor)
{
    // The queue window hands over the patient its ready-made question names.
    TfrmYs_Xxclq frm(his, module.Journal, nullptr, QStringLiteral("李四"));
    frm.show();
    EXPECT_TRUE(frm.edtSHDX->text().isEmpty()) << "no message today: nobody is preset";
    // The text has an inner line break, a trailing one and single quotes, so one send covers both
    // the joining of lines and the handling of quotes in the SQL.
    frm.mmo1->setPlainText(QStringLiteral("第一行\n病人'张三'\n"));
    QTest::mouseClick(frm.btn2, Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("发送对象不能为空"));
    EXPECT_EQ(sentRows(), 0);

    // The text box is not filled again here. The send below succeeds with the earlier text, so a
    // refused send must leave what was typed in place.
    doubleClick(frm.DBGridEh1, 0);
    EXPECT_EQ(frm.edtSHDX->text(), QString("一楼分诊台"));
    QTest::mouseClick(frm.btn2, Qt::LeftButton);
    EXPECT_EQ(sentRows(), 1);
    EXPECT_TRUE(frm.mmo1->toPlainText().isEmpty());
    // No WHERE or ORDER BY is needed, since the count just above has shown that one sent row
    // exists and this test seeds no desk message.
    auto q = admin().exec("SELECT XXNR00, BZ0000, SFLL00, HSBMBH, HSFZT0, YSYGBH, YSJZCK, YSBMBH, FSRQ00 FROM YS_XXJL00");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QString("第一行病人'张三'")) << "one line, quotes as typed";
    EXPECT_EQ(q.value(1).toString(), "0");
    EXPECT_EQ(q.value(2).toString(), "0");
    EXPECT_EQ(q.value(3).toInt(), DeskDept);
    EXPECT_EQ(q.value(4).toLongLong(), Desk1);
    EXPECT_EQ(q.value(5).toInt(), DrZhang);
    // The room is not entered anywhere in the window. It has to match the schedule row that SetUp
    // adds for the doctor, as the desk list does.
    EXPECT_EQ(q.value(6).toLongLong(), Room1);
    EXPECT_EQ(q.value(7).toInt(), Clinic);
    EXPECT_EQ(q.value(8).toString(), today());
    EXPECT_FALSE(module.DBHis.inTransaction());

    // Blank text: refused, and the caret goes back to the text box.
    frm.mmo1->setPlainText(QStringLiteral("  \n "));
    QTest::mouseClick(frm.btn2, Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("发送内容不能为空"));
    EXPECT_EQ(sentRows(), 1);

    // The ready-made question names the patient the queue handed over; Ctrl+Enter sends
    // it and leaves no line break behind.
    frm.mmo1->clear();
    QTest::mouseClick(frm.Button1, Qt::LeftButton);
    EXPECT_EQ(frm.mmo1->toPlainText(), QString("病人(李四)怎么还没有进来，帮我找找看"));
    QTest::keyClick(frm.mmo1, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(sentRows(), 2);
    EXPECT_TRUE(frm.mmo1->toPlainText().isEmpty());
    // Picking the newest message by the highest ID0000 relies on the ids rising from one send to
    // the next.
    EXPECT_EQ(admin().scalar("SELECT XXNR00 FROM YS_XXJL00 ORDER BY ID0000 DESC LIMIT 1").toString(),
              QString("病人(李四)怎么还没有进来，帮我找找看"));
}

TEST_F(DeskMessagesTest, AFailedSendKeepsTheText)
{
    TfrmYs_Xxclq frm(his, module.Journal);
    frm.show();
    doubleClick(frm.DBGridEh1, 0);
    // A text longer than the column holds fails on the server.
    const QString tooLong(1200, u'长');
    frm.mmo1->setPlainText(tooLong);
    // Ctrl+S is a further way to send, beside the button and Ctrl+Enter used in the test above.
    QTest::keyClick(frm.mmo1, Qt::Key_S, Qt::ControlModifier);
    boxes.expectOne(IMessageBoxes::Error, QStringLiteral("发送消息失败"));
    // The box may be cleared after a successful insert, not before it; otherwise the doctor would
    // lose the text together with the failed message. The failed insert must also leave no
    // transaction open.
    EXPECT_EQ(frm.mmo1->toPlainText(), tooLong);
    EXPECT_EQ(sentRows(), 0);
    EXPECT_FALSE(module.DBHis.inTransaction());
}

TEST_F(DeskMessagesTest, TheListFollowsNewMessagesWithoutMarkingThemRead)
{
    deskSays(11, "09:00:00", "第一条");
    TfrmYs_Xxclq frm(his, module.Journal);
    frm.show();
    // The current row is set while the list holds one message, so that the refill by the poll has
    // a position to restore.
    frm.DBGridEhHzdl->selectRow(0);
    deskSays(12, "09:30:00", "第二条");
    // Message 12 was inserted after the window had loaded its list, so it can reach the grid
    // through this tick alone.
    EXPECT_EQ(ticks.fire(), 1);
    ASSERT_EQ(frm.DBGridEhHzdl->rowCount(), 2);
    EXPECT_EQ(frm.DBGridEhHzdl->currentRow(), 0) << "the poll returns to the message the doctor stood on";
    EXPECT_EQ(flag(12), "0") << "only showing, sending and closing mark messages read";
    // Closing marks whatever is still unread. Message 12, left at '0' by the poll, changes to '1'
    // here.
    QTest::mouseClick(frm.btn1, Qt::LeftButton);
    EXPECT_EQ(flag(12), "1");
    EXPECT_TRUE(frm.isHidden());
}

TEST_F(DeskMessagesTest, TheWindowClosesOnlyThroughItsButton)
{
    deskSays(11, "09:00:00", "在吗");
    // The handler has to be queued before Open is called, because Open returns the dialog's result
    // and so does not come back until the window has closed.
    dialogs.expect(QStringLiteral("frmYs_Xxclq"), [](QWidget* w) {
        auto* frm = qobject_cast<TfrmYs_Xxclq*>(w);
        EXPECT_NE(frm, nullptr);
        // ASSERT_NE cannot be used here: it returns without a value, and this lambda returns int.
        // Hence the EXPECT followed by an explicit return.
        if (!frm)
            return int(QDialog::Rejected);
        QTest::keyClick(frm, Qt::Key_Escape);
        EXPECT_TRUE(frm->isVisible()) << "Escape does not close it";
        QTest::mouseClick(frm->btn1, Qt::LeftButton);
        EXPECT_FALSE(frm->isVisible());
        return frm->result();
    });
    EXPECT_EQ(TfrmYs_Xxclq::Open(his, module.Journal, nullptr, {}), int(QDialog::Accepted));
    EXPECT_EQ(flag(11), "1");
}

TEST_F(DeskMessagesTest, OverlappingSchedulesGiveTheDesksOfOneRowAndNeverFail)
{
    // Another row of Dr Zhang covering now, begun later, in room 2; and one of another
    // department begun later still.
    admin().exec({"INSERT INTO SF_YSGHHB (GHHBID, GHKSBH, GHYSBH, GHMZSJ, GHQSSJ, GHJSSJ, GHHZCK) VALUES "
                 "(2, ?, ?, ?, '00:00:01', '23:59:58', ?), (3, 999, ?, ?, '00:00:02', '23:59:57', ?)",
                 {Clinic, DrZhang, today(), Room2, DrZhang, today(), Room1}});
    // Three rows cover the present moment: the one from SetUp (Clinic, room 1, from 00:00:00), row
    // 2 (Clinic, room 2, from 00:00:01) and row 3 (department 999, room 1, from 00:00:02). Row 3
    // begins last but belongs to another department, so row 2 must win.
    std::vector<DeskRow> desks = LoadDesks(module.DBHis, DrZhang, Clinic);
    ASSERT_EQ(desks.size(), 1u);
    EXPECT_EQ(desks[0].FZTMC0, QString("二楼分诊台")) << "the login department's row begun last";
    EXPECT_EQ(desks[0].YSCKBH, QString::number(Room2));
    // With department 999 the choice falls on row 3, whose room 1 leads back to the first-floor
    // desk.
    desks = LoadDesks(module.DBHis, DrZhang, 999);
    ASSERT_EQ(desks.size(), 1u);
    EXPECT_EQ(desks[0].FZTMC0, QString("一楼分诊台"));
    EXPECT_TRUE(LoadDesks(module.DBHis, DrLi, Clinic).empty()) << "no schedule now: no desk";
}

TEST_F(DeskMessagesTest, UnreadCountIsTheDesksUnreadMessagesOfToday)
{
    deskSays(11, "09:00:00", "一");
    deskSays(12, "09:01:00", "二", "1");
    // Each row misses the count for one reason: 12 is already read, 13 is from another day and 14
    // belongs to another doctor. That leaves 11 alone.
    admin().exec({"INSERT INTO YS_XXJL00 (ID0000, YSYGBH, FSRQ00, FSSJ00, XXNR00, BZ0000, SFLL00) VALUES "
                 "(13, ?, '20000101', '09:00:00', '旧', '1', '0'), (14, ?, ?, '09:00:00', '别人', '1', '0')",
                 {DrZhang, DrLi, today()}});
    EXPECT_EQ(CountUnreadDeskMessages(module.DBHis, DrZhang), 1);
}

// The poll of the message windows: an error is logged and the poll waits longer each
// time; the shared connection stays open and the doctor's pending work stays pending.
TEST_F(DeskMessagesTest, AFailingPollBacksOffAndKeepsTheConnectionAndItsWork)
{
    bool failing = true;
    int asked = 0;
    // The poll captures failing and asked by reference, so the test can switch the server's
    // behaviour later and count the real queries apart from the ticks.
    MessagePoll poll(QStringLiteral("test poll"), [&] {
        ++asked;
        module.DBHis.exec(failing ? QStringLiteral("SELECT * FROM NO_SUCH_TABLE") : QStringLiteral("SELECT 1"));
    });
    poll.start(3000);

    // The transaction is opened before the first failure. In PostgreSQL an error inside a
    // transaction makes its later statements fail until a rollback, so the poll's error must be
    // kept away from this pending work.
    UnitOfWork pending(module.DBHis);
    module.DBHis.exec("INSERT INTO YS_XXJL00 (ID0000, BZ0000) VALUES (99, '0')");

    std::vector<int> askedAfterTick;
    for (int i = 0; i < 16; ++i) {
        ticks.fire();
        askedAfterTick.push_back(asked);
    }
    // Asked at ticks 1, 3, 6, 11: one, two, then four ticks left out after each failure.
    EXPECT_EQ(askedAfterTick, (std::vector<int>{1, 1, 2, 2, 2, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4}));
    // Ticks 12 to 16 all pass without a query, so the gap after the fourth failure is already
    // longer than four ticks.
    EXPECT_EQ(poll.failuresInARow(), 4);
    EXPECT_TRUE(module.DBHis.isOpen());
    EXPECT_TRUE(module.DBHis.inTransaction());
    EXPECT_EQ(module.DBHis.scalar("SELECT count(*) FROM YS_XXJL00 WHERE ID0000 = 99").toInt(), 1)
        << "the pending row is still there";

    failing = false;
    // MaxSkippedTicks bounds the gap, and part of the current gap has already passed in the loop
    // above, so this many ticks must include a query. Its success sets the failure count back to
    // 0.
    for (int i = 0; i < MessagePoll::MaxSkippedTicks; ++i)
        ticks.fire();
    EXPECT_EQ(poll.failuresInARow(), 0);
    // The count is taken after the loop, because the loop may have queried more than once after
    // recovering.
    const int before = asked;
    ticks.fire();
    ticks.fire();
    EXPECT_EQ(asked, before + 2) << "back at the normal pace";
    // The commit proves that the transaction was still usable and not merely reported as open: row
    // 99 must now be found through admin() too.
    pending.commit();
    EXPECT_EQ(admin().scalar("SELECT count(*) FROM YS_XXJL00 WHERE ID0000 = 99").toInt(), 1);
}

}  // namespace
