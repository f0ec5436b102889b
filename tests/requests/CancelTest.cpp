// Cancellation (冲销) of a charged request at the doctor's desk: the refusal for items
// executed elsewhere, the question, the cancellation request, the offered copy and the
// withdrawal from the visit summary.
#include "RequestFixture.h"
#include "requests/OtherItems.h"
#include "requests/RequestCancel.h"

namespace canceltest {

using namespace reqtest;

class CancelTest : public RequestDb {
protected:
    TCancelLine lineOf(const QString& no)
    {
        auto q = db.exec("select YJDJH0, ZLXMJC, ZXSL00, YJKSBH, XMZT00 from YJ_YW0000 where YJDJH0 = ?", {no});
        TCancelLine l;
        if (q.next())
            l = {q.text(0), q.text(1), q.text(2), q.text(3), q.text(4)};
        return l;
    }
    QString openList()
    {
        TOtherItems items(db);
        items.Load(visit());
        QStringList numbers;
        for (int r = 0; r < items.open().rowCount(); ++r)
            numbers << items.text(r, "YJDJH0") + ':' + items.text(r, "XMZT00");
        return numbers.join(u',');
    }
    QString closedList()
    {
        TOtherItems items(db);
        items.Load(visit());
        QStringList numbers;
        for (int r = 0; r < items.closed().rowCount(); ++r)
            numbers << items.closedText(r, "YJDJH0");
        return numbers.join(u',');
    }
    TRequestProcs procs;
};

TEST_F(CancelTest, ACancellationWithACopyLeavesTheCopyOpen)
{
    request("0000004001", 96006, "2");
    admin().exec("update YJ_YW0000 set ZJE000 = 30, SFDJH0 = 7 where YJDJH0 = '0000004001'");
    admin().exec("insert into YJ_YWMX00 (YJDJH0, ZLXMID, XMMC00) values ('0000004001', 96061, '清创')");
    EXPECT_EQ(closedList(), "0000004001");
    boxes.answer(IMessageBoxes::Yes);  // 确实要冲销
    boxes.answer(IMessageBoxes::Yes);  // 是否复制
    ASSERT_TRUE(CancelOtherItemRequest(db, procs, lineOf("0000004001"), Doctor, Clinic));
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "确实要冲销\"清创缝合\"诊疗单吗?");
    EXPECT_EQ(shown[0].defaultAnswer, IMessageBoxes::No);
    EXPECT_EQ(shown[1].text, "是否复制该医技项目?");
    EXPECT_FALSE(db.inTransaction());
    const QString copy = committed("select YJDJH0 from YJ_YW0000 where CXDJH0 = '0000004001' and SL0000 > 0");
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_EQ(committed("select XMZT00 || '/' || ZJE000 || '/' || SL0000 from YJ_YW0000 where YJDJH0 = ?", {copy}),
              "0/30.00/1.00")
        << "state 0, priced again";
    EXPECT_EQ(committed("select string_agg(XMMC00, ',') from YJ_YWMX00 where YJDJH0 = ?", {copy}), "清创");
    EXPECT_EQ(openList(), copy + ":0") << "the copy is shown as an open request";
    EXPECT_EQ(closedList(), QString()) << "the cancelled request is not shown";
    EXPECT_EQ(committed("select count(*) from YJ_YW0000 where CXDJH0 = '0000004001' and SL0000 < 0 and XMZT00 = '0'"),
              "1")
        << "the cancellation request waits for the charging desk";

    // Withdrawn from the summary's line of the cancellation request.
    TSummaryLine s;
    s.CFLSH0 = committed("select YJDJH0 from YJ_YW0000 where CXDJH0 = '0000004001' and SL0000 < 0");
    s.CFBZ00 = "2";
    s.CFMC00 = "清创缝合";
    s.cxcfh0 = "0000004001";
    s.zt0000 = "0";
    s.KDYS00 = "6001";
    EXPECT_TRUE(WithdrawalOffered(s, Doctor));
    EXPECT_FALSE(WithdrawalOffered(s, OtherDoctor));
    boxes.answer(IMessageBoxes::Yes);
    EXPECT_TRUE(WithdrawRequestCancellation(db, procs, s, Doctor, Clinic, "门诊病人就诊"));
    const auto withdrawn = boxes.take();
    ASSERT_EQ(withdrawn.size(), 2u);
    EXPECT_EQ(withdrawn[0].text, "是否真的要撤销“清创缝合”的冲消申请");
    EXPECT_EQ(withdrawn[0].caption, "撤销冲销申请确认");
    EXPECT_EQ(withdrawn[1].text, "撤销冲销成功！");
    EXPECT_EQ(closedList(), "0000004001") << "the charged request is back";
    EXPECT_EQ(openList(), QString()) << "and its copy gone";
}

TEST_F(CancelTest, RefusalsAndAnswers)
{
    request("0000004011", 96001, "3");
    admin().exec("update YJ_YW0000 set ZXSL00 = 1, YJKSBH = 6202 where YJDJH0 = '0000004011'");
    EXPECT_FALSE(CancelOtherItemRequest(db, procs, lineOf("0000004011"), Doctor, Clinic));
    boxes.expectOne(IMessageBoxes::Information, "项目已经执行,只能由执行科室提出冲销申请!");
    boxes.answer(IMessageBoxes::No);
    EXPECT_FALSE(CancelOtherItemRequest(db, procs, lineOf("0000004011"), Doctor, 6202))
        << "executed by the doctor's own department: asked, and declined";
    EXPECT_EQ(boxes.take().size(), 1u);

    request("0000004012", 96001, "2");
    boxes.answer(IMessageBoxes::No);
    EXPECT_FALSE(CancelOtherItemRequest(db, procs, lineOf("0000004012"), Doctor, Clinic));
    boxes.take();
    EXPECT_EQ(committed("select count(*) from YJ_YW0000 where CXDJH0 is not null"), "0");

    WsParams.MZYS_CXSFTSFZ = 'N';
    boxes.answer(IMessageBoxes::Yes);
    EXPECT_TRUE(CancelOtherItemRequest(db, procs, lineOf("0000004012"), Doctor, Clinic));
    EXPECT_EQ(boxes.take().size(), 1u) << "no copy is offered";
    EXPECT_EQ(committed("select count(*) from YJ_YW0000 where CXDJH0 = '0000004012'"), "1");

    boxes.answer(IMessageBoxes::Yes);
    EXPECT_FALSE(CancelOtherItemRequest(db, procs, lineOf("0000004012"), Doctor, Clinic));
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].caption, "冲销时出错,该医技项目已被冲销过");
    EXPECT_TRUE(shown[1].text.contains("已经冲销过")) << shown[1].text.toStdString();
    EXPECT_FALSE(db.inTransaction());
}

}  // namespace canceltest
