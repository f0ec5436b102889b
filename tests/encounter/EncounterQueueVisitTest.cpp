// The patient the doctor accepts in the waiting queue opens in the encounter window: the
// queue window's accept, left open by it, is committed with the visit, or rolled back
// when the window refuses the patient, who then waits in the queue again.
#include "VisitFixture.h"
#include "registration/TfrmYs_Brhzcl.h"
#include "support/FindWidget.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

class EncounterQueueVisitTest : public VisitFixture {
protected:
    // The registration's queue entry placed in the doctor's own queue.
    void placeInQueue(int n, int place)
    {
        commit(QStringLiteral("update SF_HZBR00 set PBLX00='0', DLXH00=?, HZXHMC=?, HZLB00=1 where GHID00=?"),
               {place, QStringLiteral("%1").arg(place, 3, 10, QLatin1Char('0')), 8100000 + n});
    }
    // Answers the queue window as the doctor does: Enter on the patient it offers.
    void acceptWithEnter(QString* offered = nullptr)
    {
        SetModalHandler([offered](QWidget* dialog) {
            auto* queue = qobject_cast<TfrmYs_Brhzcl*>(dialog);
            EXPECT_NE(queue, nullptr) << ModalDialogName(dialog).toStdString();
            if (!queue)
                return int(QDialog::Rejected);
            if (offered && queue->Desk().SelectedEntry())
                *offered = queue->Desk().SelectedEntry()->GHH000;
            QTest::keyClick(Find<QueueListView>(queue, "LstvwHzdl"), Qt::Key_Return);
            return queue->result();
        });
    }
    void pressQueueButton(TfrmYS_CFLR& w)
    {
        w.SetCommandEnabled(EncounterCommand::TBtnHz, true);
        QTest::mouseClick(w.Button(EncounterCommand::TBtnHz), Qt::LeftButton);
    }
};

TEST_F(EncounterQueueVisitTest, TheAcceptedPatientOpensAndTheAcceptIsCommittedWithTheVisit)
{
    registerToday(1, 7100001);
    registerToday(2, 7100003);
    placeInQueue(1, 1);
    placeInQueue(2, 2);
    TfrmYS_CFLR& w = openWindow();
    QString offered;
    acceptWithEnter(&offered);

    pressQueueButton(w);

    EXPECT_EQ(offered, QString("81001")) << "the first waiting patient";
    EXPECT_EQ(visit().CurGhxx.GHH000.trimmed(), QString("81001"));
    EXPECT_EQ(Find<QLineEdit>(&w, "EditGHH")->text(), QString("81001"));
    EXPECT_EQ(visit().CurBrxx.BRXM00, QString("张三"));
    EXPECT_TRUE(Find<QLineEdit>(&w, "EditBRXX")->text().contains(QStringLiteral("张三"))) << Find<QLineEdit>(&w, "EditBRXX")->text().toStdString();
    EXPECT_EQ(queueState(1), "1") << "committed: the other workstations see him taken";
    EXPECT_EQ(queueState(2), "0");
    EXPECT_FALSE(db.inTransaction());
    EXPECT_TRUE(w.State().FTakenFromQueue);
    EXPECT_EQ(visit().State.QueueRegistrationNo, QString("81001"));
}

TEST_F(EncounterQueueVisitTest, ARefusedPatientGoesBackToTheQueue)
{
    registerToday(1, 7100002);  // in hospital
    placeInQueue(1, 1);
    TfrmYS_CFLR& w = openWindow();
    acceptWithEnter();

    pressQueueButton(w);

    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("该病人为住院病人，不能在门诊就诊！"));
    EXPECT_TRUE(visit().CurGhxx.GHH000.trimmed().isEmpty());
    EXPECT_EQ(queueState(1), "0") << "the accept went back with the refusal";
    EXPECT_FALSE(db.inTransaction());
}

// The load of the accepted patient may ask the doctor (here about a registration of
// another department): while it asks, the accept is already kept and nothing of it holds
// the entry's row, so no other workstation waits on it; No puts the patient back into the
// queue as he was.
TEST_F(EncounterQueueVisitTest, TheAcceptHoldsNothingWhileTheLoadAsksAndANoPutsThePatientBack)
{
    WsParams.YS_BRXXB0_QYJZHZ = false;
    registerToday(1, 7100001, 102);
    commit(QStringLiteral("update SF_HZBR00 set JZKS00=101, BJBZ00='1', JHCS00=1 where GHID00=8100001"));
    placeInQueue(1, 1);
    TfrmYS_CFLR& w = openWindow();
    acceptWithEnter();
    bool openWork = true;
    QString stateWhenAsked;
    bool lockFree = false;
    boxes.onShow([&] {
        openWork = db.inTransaction() || db.openUnits() > 0;
        stateWhenAsked = queueState(1);
        try {
            lockFree = journal.exec(QStringLiteral("select 1 from SF_HZBR00 where GHID00=8100001 for update nowait")).next();
        } catch (const DbError&) {
            lockFree = false;
        }
    });
    boxes.answer(IMessageBoxes::No);

    pressQueueButton(w);

    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("是否继续诊治"))) << shown[0].text.toStdString();
    EXPECT_FALSE(openWork) << "no unit of work open across the question";
    EXPECT_EQ(stateWhenAsked, "1") << "the accept is kept while the doctor is asked";
    EXPECT_TRUE(lockFree) << "another workstation is not kept waiting on the entry";
    EXPECT_TRUE(visit().CurGhxx.GHH000.trimmed().isEmpty());
    EXPECT_EQ(queueState(1), "0") << "the patient waits again";
    EXPECT_EQ(journal.scalar(QStringLiteral("select JZYS00 || BJBZ00 from SF_HZBR00 where GHID00=8100001")).toString(),
              QString("10011")) << "with his doctor and his pending recall";
    EXPECT_FALSE(db.inTransaction());
}

// A finished patient accepted again from the seen page (YS_YZBRZJJZ "Y") opens in the
// window and is being seen again.
TEST_F(EncounterQueueVisitTest, AFinishedPatientAcceptedFromTheSeenPageOpens)
{
    WsParams.YS_YZBRZJJZ = true;
    registerToday(1, 7100001);
    placeInQueue(1, 1);
    commit(QStringLiteral("update SF_HZBR00 set HZZT00='3' where GHID00=8100001"));
    TfrmYS_CFLR& w = openWindow();
    SetModalHandler([](QWidget* dialog) {
        auto* queue = qobject_cast<TfrmYs_Brhzcl*>(dialog);
        EXPECT_NE(queue, nullptr);
        if (!queue)
            return int(QDialog::Rejected);
        Find<QTabWidget>(queue, "PageControl1")->setCurrentIndex(1);
        QTest::mouseClick(Find<QPushButton>(queue, "BtnYz"), Qt::LeftButton);
        return queue->result();
    });

    pressQueueButton(w);

    EXPECT_EQ(boxes.pending(), 0u);
    EXPECT_EQ(visit().CurGhxx.GHH000.trimmed(), QString("81001"));
    EXPECT_EQ(queueState(1), "1");
    EXPECT_FALSE(db.inTransaction());
}

}  // namespace
