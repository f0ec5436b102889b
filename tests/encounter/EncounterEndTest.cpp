// "诊  结(&J)" and "等  待(&K)" as the doctor uses them: the patient taken from the queue is
// charged (or told the shortfall), his queue entry finished or parked, the window cleared
// and the next waiting patient taken.
#include "VisitFixture.h"
#include "registration/RegistrationWindows.h"
#include "registration/TfrmYs_Brhzcl.h"
#include "support/FindWidget.h"
#include "support/RoundTripTrace.h"
#include "db/SqlRoutines.h"
#include "reports/WorkloadRules.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

class EncounterEndTest : public VisitFixture {
protected:
    void SetUp() override
    {
        VisitFixture::SetUp();
        cleanEndRows();
        commit(QStringLiteral("insert into BM_BMBM00 (BMBH00, BMMC00, BMXZ00, YYID00) values (611, '西药房', '3', 'H1')"));
        // The money check at the end: the visit's prescriptions of the western pharmacy
        // and the doctor's items, charged without asking.
        WsParams.YS_BCHZJJZ = YesNoM::M;
        WsParams.YS_JRZJPH = QStringLiteral("611");
        WsParams.YS_ZJWSFTSJZ = 'N';
    }
    void TearDown() override
    {
        VisitFixture::TearDown();
        cleanEndRows();
    }
    void cleanEndRows()
    {
        commit(QStringLiteral("delete from YF_MZCFMX where CFLSH0 like '81%'"));
        commit(QStringLiteral("delete from YF_MZCF00 where CFLSH0 like '81%'"));
        commit(QStringLiteral("delete from SF_FYMX00 where DJH000 in (select DJH000 from SF_BRFY00 "
                              "where BRID00 between 7100000 and 7199999)"));
        commit(QStringLiteral("delete from SF_BRFY00 where BRID00 between 7100000 and 7199999"));
        commit(QStringLiteral("delete from YJ_YWJJ00 where YJDJH0 like '81%'"));
        commit(QStringLiteral("delete from YJ_YW0000 where YJDJH0 like '81%'"));
        commit(QStringLiteral("delete from BM_YYSFXM where SFXMID = 8100001"));
        commit(QStringLiteral("delete from BM_BMBM00 where BMBH00 = 611"));
        commit(QStringLiteral("delete from XT_YHZB00 where ZBDM00 = 'ENDTEST'"));
        commit(QStringLiteral("delete from XT_ZBQX00 where ZBDM00 = 'ENDTEST'"));
        commit(QStringLiteral("delete from XT_XTMK00 where MKDM00 = '8T98'"));
    }
    void grantQueueRight()
    {
        commit(QStringLiteral("insert into XT_XTMK00 (MKDM00, MKNBMC, MKWBMC, XTDM00) values"
                              " ('8T98','YS_P_BRHZCL','病人候诊处理','8')"));
        commit(QStringLiteral("insert into XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) values ('8','ENDTEST','8T98')"));
        commit(QStringLiteral("insert into XT_YHZB00 (YGBH00, ZBDM00) values (1001, 'ENDTEST')"));
    }
    void placeInQueue(int n, int place)
    {
        commit(QStringLiteral("update SF_HZBR00 set PBLX00='0', DLXH00=?, HZXHMC=?, HZLB00=1 where GHID00=?"),
               {place, QStringLiteral("%1").arg(place, 3, 10, QLatin1Char('0')), 8100000 + n});
    }
    // An uncharged prescription of the western pharmacy for visit n.
    void addPrescription(int n, qint64 patient, const QString& amount)
    {
        const QString cflsh0 = QStringLiteral("810000000%1").arg(n);
        commit(QStringLiteral("insert into YF_MZCF00 (CFLSH0, YFBMBH, GHID00, GHH000, BRID00, BRXM00, YSGZH0, GHKS00,"
                              " YPDLBH, CFZT00, CFZJE0, SRRQ00, SRSJ00) values (?, 611, ?, ?, ?, '病人', 1001, 101, '0',"
                              " '0', ?, to_char(localtimestamp, 'YYYYMMDD'), '09:00:00')"),
               {cflsh0, 8100000 + n, QStringLiteral("8100%1").arg(n), patient, amount});
        commit(QStringLiteral("insert into YF_MZCFMX (CFID00, CFLSH0, YPNM00, YPMC00, LSDJ00, YPZSL0, SFZBY0)"
                              " values ((select coalesce(max(CFID00), 0) + 1 from YF_MZCFMX), ?, 1001, '药品', ?, 1, 'N')"),
               {cflsh0, amount});
    }
    QString prescriptionState(int n)
    {
        return journal.scalar({QStringLiteral("select CFZT00 from YF_MZCF00 where CFLSH0=?"),
                              {QStringLiteral("810000000%1").arg(n)}}).toString();
    }
    Money balance(qint64 patient)
    {
        auto q = journal.exec({QStringLiteral("select ZYE000 from SF_BRZHXX where BRID00=? and JFLBID=1"), {patient}});
        return q.next() ? q.money(0) : Money();
    }
    // The queue window answered as the doctor does: Enter on the patient it offers; the
    // automatic call it was opened with is noted.
    void acceptWithEnter(QStringList* offered = nullptr, QList<bool>* autoCalls = nullptr)
    {
        SetModalHandler([offered, autoCalls](QWidget* dialog) {
            auto* queue = qobject_cast<TfrmYs_Brhzcl*>(dialog);
            EXPECT_NE(queue, nullptr) << ModalDialogName(dialog).toStdString();
            if (!queue)
                return int(QDialog::Rejected);
            if (autoCalls)
                *autoCalls << queue->AutoCallNextPatient();
            if (!queue->Desk().SelectedEntry())
                return int(QDialog::Rejected);
            if (offered)
                *offered << queue->Desk().SelectedEntry()->GHH000.trimmed();
            QTest::keyClick(Find<QueueListView>(queue, "LstvwHzdl"), Qt::Key_Return);
            return queue->result();
        });
    }
    void press(TfrmYS_CFLR& w, EncounterCommand c)
    {
        w.SetCommandEnabled(c, true);
        QTest::mouseClick(w.Button(c), Qt::LeftButton);
    }
};

TEST_F(EncounterEndTest, EndChargesTheVisitFinishesItsEntryAndTakesTheNextPatient)
{
    grantQueueRight();
    registerToday(1, 7100001);
    registerToday(2, 7100003);
    placeInQueue(1, 1);
    placeInQueue(2, 2);
    addPrescription(1, 7100001, QStringLiteral("30"));
    TfrmYS_CFLR& w = openWindow();
    QStringList offered;
    QList<bool> autoCalls;
    acceptWithEnter(&offered, &autoCalls);
    press(w, EncounterCommand::TBtnHz);
    ASSERT_EQ(visit().CurGhxx.GHH000.trimmed(), QString("81001"));
    // The card-read caption computes the visit's unpaid total; it belongs to this visit.
    w.ShowCardReadCaption();
    ASSERT_EQ(w.State().FVisitUnpaid, Money::fromYuan(30));

    press(w, EncounterCommand::TBtnZJ);

    EXPECT_EQ(prescriptionState(1), "1") << "charged on its own document";
    EXPECT_EQ(balance(7100001), *Money::parse(QStringLiteral("90.50")));
    EXPECT_EQ(queueState(1), "3") << "the entry of the visit is finished";
    EXPECT_EQ(offered, (QStringList{"81001", "81002"})) << "the next waiting patient is offered";
    EXPECT_EQ(autoCalls, (QList<bool>{false, true})) << "the end calls with the automatic call";
    EXPECT_EQ(visit().CurGhxx.GHH000.trimmed(), QString("81002"));
    EXPECT_EQ(visit().CurBrxx.BRXM00, QString("王五"));
    EXPECT_EQ(queueState(2), "1");
    EXPECT_EQ(w.State().FVisitUnpaid, Money()) << "the first patient's unpaid total is not the second's";
    EXPECT_EQ(w.State().FEndUnpaid, Money());
    EXPECT_FALSE(db.inTransaction());
}

// What 诊结 charges is what the doctor's workload statistic counts: the charge documents
// it registers carry their lines (the prescription's drug fee, the item's price lines),
// which come to the documents' amounts.
TEST_F(EncounterEndTest, AVisitEndedWithTheEndIsCountedInTheDoctorsWorkload)
{
    registerToday(1, 7100001);
    placeInQueue(1, 1);
    addPrescription(1, 7100001, QStringLiteral("30"));
    // A dressing ordered by the doctor, priced: two at 6 yuan.
    commit(QStringLiteral("insert into BM_YYSFXM (SFXMID, XMMC00, DW0000, SFJE00) values (8100001, '换药费', '次', 6)"));
    commit(QStringLiteral("insert into YJ_YW0000 (YJDJH0, ZYGHID, ZYHGHH, BRID00, MZZYBZ, ZLXMJC, SL0000, DW0000, XMZT00,"
                          " ZJE000, KDYS00, KDKSBH, YJKSBH) values ('8100000001', 8100001, '81001', 7100001, '0', '换药',"
                          " 2, '次', '1', 12, 1001, 101, 101)"));
    commit(QStringLiteral("insert into YJ_YWJJ00 (YJDJH0, SFXMID, MXID00, SL0000, SFCS00, JJJE00, ZFJE00) values"
                          " ('8100000001', 8100001, 0, 2, 1, 6, 12)"));
    TfrmYS_CFLR& w = openWindow();
    acceptWithEnter();
    press(w, EncounterCommand::TBtnHz);
    ASSERT_EQ(visit().CurGhxx.GHH000.trimmed(), QString("81001"));

    press(w, EncounterCommand::TBtnZJ);
    ASSERT_EQ(prescriptionState(1), "1");
    ASSERT_EQ(journal.scalar({QStringLiteral("select XMZT00 from YJ_YW0000 where YJDJH0='8100000001'")}).toString(), "2");

    EXPECT_EQ(journal.scalar({QStringLiteral("select count(*) || '/' || count(*) filter (where f.HJJE00 = (select "
                                            "sum(m.HJJE00) from SF_FYMX00 m where m.DJH000=f.DJH000)) from SF_BRFY00 f "
                                            "where f.BRID00=7100001")})
                  .toString(),
              QStringLiteral("2/2"))
        << "two documents, each with lines that come to its amount";
    EXPECT_EQ(journal.scalar({QStringLiteral("select string_agg(XMBH00 || ' ' || XMMC00 || ' ' || XMSL00::numeric(8,2) "
                                            "|| ' ' || HJJE00 || ' ' || KDYS00 || ' ' || KDKS00, ',' order by XMBH00) "
                                            "from SF_FYMX00 where DJH000 in (select DJH000 from SF_BRFY00 "
                                            "where BRID00=7100001)")})
                  .toString(),
              QStringLiteral("8100001 换药费 2.00 12.00 1001 101,9999999997 西药费 1.00 30.00 1001 101"));

    GzlScope scope;
    scope.from = scope.to = ServerNow().date();
    scope.doctor = 1001;
    scope.dept = 101;
    const GzlFeeSummary sum = GzlSummary(db, scope, false, true, scope.to, {});
    EXPECT_FALSE(sum.preAggregated);
    EXPECT_EQ(sum.drugFees, Money::fromYuan(30)) << "the prescription charged at the end";
    EXPECT_EQ(sum.medicalFees, Money::fromYuan(12)) << "the doctor's item charged at the end";
    EXPECT_FALSE(db.inTransaction());
}

// The charge of the doctor's items and the finish of the queue entry are each the last
// statement of their unit: each goes to the server with its commit. What they write is as
// before (the same test as above, by round trips).
TEST_F(EncounterEndTest, TheItemsChargeAndTheQueueFinishEachTravelWithTheirCommit)
{
    registerToday(1, 7100001);
    placeInQueue(1, 1);
    addPrescription(1, 7100001, QStringLiteral("30"));
    TfrmYS_CFLR& w = openWindow();
    acceptWithEnter();
    press(w, EncounterCommand::TBtnHz);
    ASSERT_EQ(visit().CurGhxx.GHH000.trimmed(), QString("81001"));
    RoundTripTrace sent(db);

    press(w, EncounterCommand::TBtnZJ);
    sent.stop();

    EXPECT_EQ(prescriptionState(1), "1");
    EXPECT_EQ(balance(7100001), *Money::parse(QStringLiteral("90.50")));
    EXPECT_EQ(queueState(1), "3");
    EXPECT_FALSE(db.inTransaction());
    const auto [items, itemsCommit] = sent.tripWithCommit("SP_YS_BRZLXMJF");
    ASSERT_GE(items, 0) << "the items are charged";
    EXPECT_EQ(itemsCommit, items) << "with their commit";
    const auto [finish, finishCommit] = sent.tripWithCommit("SP_YS_CZJZCL");
    ASSERT_GT(finish, items) << "the entry is finished after the charge";
    EXPECT_EQ(finishCommit, finish) << "with its commit";
}

// Where nothing is asked between them, the read of the visit's queue entry goes to the
// server with the items' charge, and the read of the queue right with the finish: one
// round trip less each, each read once. What the end does is as in the test above.
TEST_F(EncounterEndTest, TheEntryReadGoesWithTheItemsChargeAndTheRightReadWithTheFinish)
{
    grantQueueRight();
    registerToday(1, 7100001);
    registerToday(2, 7100003);
    placeInQueue(1, 1);
    placeInQueue(2, 2);
    addPrescription(1, 7100001, QStringLiteral("30"));
    TfrmYS_CFLR& w = openWindow();
    QStringList offered;
    acceptWithEnter(&offered);
    press(w, EncounterCommand::TBtnHz);
    ASSERT_EQ(visit().CurGhxx.GHH000.trimmed(), QString("81001"));
    RoundTripTrace sent(db);

    press(w, EncounterCommand::TBtnZJ);
    sent.stop();

    EXPECT_EQ(prescriptionState(1), "1");
    EXPECT_EQ(balance(7100001), *Money::parse(QStringLiteral("90.50")));
    EXPECT_EQ(queueState(1), "3");
    EXPECT_EQ(offered, (QStringList{"81001", "81002"})) << "the next waiting patient is offered";
    EXPECT_EQ(visit().CurGhxx.GHH000.trimmed(), QString("81002"));
    EXPECT_EQ(queueState(2), "1");
    EXPECT_FALSE(db.inTransaction());
    const auto [items, itemsCommit] = sent.tripWithCommit("SP_YS_BRZLXMJF");
    ASSERT_GE(items, 0) << "the items are charged";
    EXPECT_EQ(itemsCommit, items);
    EXPECT_EQ(sent.tripOf("HZZT00<>'3' order by ID0000"), items) << "the entry is read with the charge";
    EXPECT_EQ(sent.count("HZZT00<>'3' order by ID0000"), 1) << "once";
    const auto [finish, finishCommit] = sent.tripWithCommit("SP_YS_CZJZCL");
    ASSERT_GT(finish, items);
    EXPECT_EQ(finishCommit, finish);
    EXPECT_EQ(sent.tripOf("c.MKNBMC='YS_P_BRHZCL'"), finish) << "the right is read with the finish";
}

// The entry read with the charge is not what decides the finish: another workstation that
// takes the entry after that read (on a second connection, as the finish goes out) is
// seen by the finish under the entry's lock, which refuses; the entry stays as the other
// left it, the charge made before stays.
TEST_F(EncounterEndTest, AnEntryTakenAfterItWasReadIsRefusedByTheFinishUnderItsLock)
{
    grantQueueRight();
    registerToday(1, 7100001);
    placeInQueue(1, 1);
    addPrescription(1, 7100001, QStringLiteral("30"));
    TfrmYS_CFLR& w = openWindow();
    acceptWithEnter();
    press(w, EncounterCommand::TBtnHz);
    ASSERT_EQ(visit().CurGhxx.GHH000.trimmed(), QString("81001"));
    ASSERT_EQ(queueState(1), "1");
    qint64 entryTrip = -1, itemsTrip = -1;
    bool taken = false;
    db.setStatementTrace([&](const QByteArray& sql, const QList<QByteArray>&) {
        if (sql.contains("HZZT00<>'3' order by ID0000"))
            entryTrip = qint64(db.roundTrips());
        if (sql.contains("SP_YS_BRZLXMJF"))
            itemsTrip = qint64(db.roundTrips());
        if (sql.contains("SP_YS_CZJZCL") && !taken) {
            taken = true;
            commit(QStringLiteral("update SF_HZBR00 set JZYS00=1002 where GHID00=8100001"));
        }
    });

    press(w, EncounterCommand::TBtnZJ);
    db.setStatementTrace({});

    ASSERT_TRUE(taken);
    EXPECT_GE(entryTrip, 0);
    EXPECT_EQ(entryTrip, itemsTrip) << "the entry was read with the charge, before the other took it";
    const auto shown = boxes.expectDetail(QStringLiteral("该病人已经在其他医生处就诊,请选择其他病人！"));
    EXPECT_EQ(shown.caption, QStringLiteral("门诊病人就诊"));
    EXPECT_EQ(queueState(1), "1") << "not finished";
    EXPECT_EQ(journal.scalar({QStringLiteral("select JZYS00 from SF_HZBR00 where GHID00=8100001")}).toInt(), 1002)
        << "as the other workstation left it";
    EXPECT_EQ(prescriptionState(1), "1") << "the charge before stays";
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(EncounterEndTest, AShortfallIsToldAndNothingIsCharged)
{
    registerToday(1, 7100001);
    placeInQueue(1, 1);
    addPrescription(1, 7100001, QStringLiteral("100.5"));
    WsParams.DefaultGhlbMc = QStringLiteral("专家门诊");
    TfrmYS_CFLR& w = openWindow();
    acceptWithEnter();
    press(w, EncounterCommand::TBtnHz);
    ASSERT_EQ(visit().CurGhxx.GHH000.trimmed(), QString("81001"));
    ASSERT_EQ(Find<QLineEdit>(&w, "EditBRFB")->text(), QStringLiteral("自费"));
    ASSERT_EQ(w.Panel(10)->text(), QStringLiteral("普通门诊"));
    ASSERT_EQ(w.Panel(14)->text(), QStringLiteral("挂号员甲"));

    press(w, EncounterCommand::TBtnZJ);

    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("病人预交金不足,差额为:0.5,请到收费处记帐！"));
    EXPECT_EQ(prescriptionState(1), "0");
    EXPECT_EQ(balance(7100001), *Money::parse(QStringLiteral("120.50")));
    EXPECT_EQ(queueState(1), "3");
    EXPECT_TRUE(visit().CurGhxx.GHH000.trimmed().isEmpty()) << "the window is cleared";
    EXPECT_TRUE(Find<QLineEdit>(&w, "EditGHH")->text().isEmpty());
    EXPECT_TRUE(Find<QLineEdit>(&w, "EditBRFB")->text().isEmpty()) << "no fee class of the last patient";
    EXPECT_EQ(w.Panel(10)->text(), QStringLiteral("专家门诊")) << "the workstation's category, not the last patient's";
    EXPECT_TRUE(w.Panel(14)->text().isEmpty()) << "nor his registration clerk";
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(EncounterEndTest, TheMoneyCheckReadsTheDepositTheItemsAndThePrescriptionsInOneRoundTrip)
{
    registerToday(1, 7100001);
    placeInQueue(1, 1);
    addPrescription(1, 7100001, QStringLiteral("100.5"));
    TfrmYS_CFLR& w = openWindow();
    acceptWithEnter();
    press(w, EncounterCommand::TBtnHz);
    ASSERT_EQ(visit().CurGhxx.GHH000.trimmed(), QString("81001"));
    // Each statement with the round trips the session had made when it was handed over:
    // the same count for the three reads means none of them waited for another's answer.
    RoundTripTrace sent(db);

    press(w, EncounterCommand::TBtnZJ);
    sent.stop();

    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("病人预交金不足,差额为:0.5,请到收费处记帐！"));
    EXPECT_EQ(prescriptionState(1), "0");
    EXPECT_EQ(queueState(1), "3");
    const qint64 deposit = sent.tripOf("from VW_YS_BRXXB0");
    ASSERT_GE(deposit, 0) << "the usable deposit is read";
    EXPECT_EQ(sent.tripOf("SP_YS_GETJJZTZLXMJE"), deposit) << "the items' unpaid amount goes with it";
    EXPECT_EQ(sent.tripOf("from YF_MZCF00 a,YF_MZCFMX b"), deposit) << "and the prescriptions' unpaid amount";
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(EncounterEndTest, TheInClinicAppointmentIsOfferedAtTheEndAndAtParking)
{
    WsParams.YS_OSZJYYURL = QStringLiteral("http://yy.example/");
    WsParams.YS_OSZJYYURL_ON = true;
    WsParams.InClinicAppointmentOn = true;
    registerToday(1, 7100001);
    placeInQueue(1, 1);
    TfrmYS_CFLR& w = openWindow();
    acceptWithEnter();
    press(w, EncounterCommand::TBtnHz);
    ASSERT_EQ(visit().CurGhxx.GHH000.trimmed(), QString("81001"));

    // Yes: the appointment page of the patient is asked of the database, whose service is
    // not switched on in this database (its refusal is shown); the end goes on.
    boxes.answer(IMessageBoxes::Yes);
    press(w, EncounterCommand::BitBtn1);
    auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, QStringLiteral("是否进行诊间预约?"));
    EXPECT_EQ(shown[0].caption, QStringLiteral("询问"));
    EXPECT_EQ(shown[1].text, QStringLiteral("诊间预约服务未开通"));
    EXPECT_EQ(queueState(1), "6");

    // No: nothing opens, the visit ends all the same.
    commit(QStringLiteral("update SF_HZBR00 set HZZT00='0' where GHID00=8100001"));
    press(w, EncounterCommand::TBtnHz);
    ASSERT_EQ(visit().CurGhxx.GHH000.trimmed(), QString("81001"));
    boxes.answer(IMessageBoxes::No);
    press(w, EncounterCommand::TBtnZJ);
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("是否进行诊间预约?"));
    EXPECT_EQ(queueState(1), "3");
}

TEST_F(EncounterEndTest, ParkingLeavesTheEntryWaitingAndOffersNoBooking)
{
    WsParams.YS_SFTSJXXCYY = true;
    registerToday(1, 7100001);
    placeInQueue(1, 1);
    TfrmYS_CFLR& w = openWindow();
    acceptWithEnter();
    press(w, EncounterCommand::TBtnHz);
    ASSERT_EQ(visit().CurGhxx.GHH000.trimmed(), QString("81001"));

    press(w, EncounterCommand::BitBtn1);

    EXPECT_EQ(queueState(1), "6");
    EXPECT_EQ(boxes.pending(), 0u) << "no booking question when parking";
    EXPECT_TRUE(visit().CurGhxx.GHH000.trimmed().isEmpty());

    // Finished later, the booking is offered; No lets the day go on.
    acceptWithEnter();
    commit(QStringLiteral("update SF_HZBR00 set HZZT00='0' where GHID00=8100001"));
    press(w, EncounterCommand::TBtnHz);
    ASSERT_EQ(visit().CurGhxx.GHH000.trimmed(), QString("81001"));
    boxes.answer(IMessageBoxes::No);
    press(w, EncounterCommand::TBtnZJ);
    EXPECT_EQ(boxes.expectOne(IMessageBoxes::Question, QStringLiteral("是否为该病人下次看病预约？")).caption, "询问");
    EXPECT_EQ(queueState(1), "3");
}

TEST_F(EncounterEndTest, YesToTheNextVisitBookingOpensTheAppointmentDesk)
{
    WsParams.YS_SFTSJXXCYY = true;
    WsParams.MZHS_SFQYYYGHXT = YesNoM::Yes;
    WsParams.YY_YYSFXMID = 1;
    RegisterRegistrationWindows();
    registerToday(1, 7100001);
    placeInQueue(1, 1);
    TfrmYS_CFLR& w = openWindow();
    QMdiArea area;
    area.resize(1400, 800);
    area.addSubWindow(&w);
    area.show();
    acceptWithEnter();
    press(w, EncounterCommand::TBtnHz);
    ASSERT_EQ(visit().CurGhxx.GHH000.trimmed(), QString("81001"));
    boxes.answer(IMessageBoxes::Yes);
    press(w, EncounterCommand::TBtnZJ);
    const auto shown = boxes.take();
    QStringList texts;
    for (const auto& b : shown)
        texts << b.text;
    EXPECT_EQ(texts, QStringList{QStringLiteral("是否为该病人下次看病预约？")});
    QStringList opened;
    for (QMdiSubWindow* sub : area.subWindowList())
        opened << sub->widget()->windowTitle();
    EXPECT_TRUE(opened.contains(QStringLiteral("预约挂号管理"))) << opened.join(u',').toStdString();
    EXPECT_EQ(queueState(1), "3");
    // The desk goes with the area; the encounter window stays the fixture's.
    area.removeSubWindow(&w);
    w.setParent(nullptr);
}

}  // namespace
