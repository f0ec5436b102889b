// The patient the doctor accepts in the waiting queue opens in the encounter window: the
// queue window's accept, left open by it, is committed with the visit, or rolled back
// when the window refuses the patient, who then waits in the queue again.
#include "VisitFixture.h"
#include "registration/TfrmYs_Brhzcl.h"

#include <QAbstractButton>
#include <QLineEdit>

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
            QTest::keyClick(queue->LstvwHzdl, Qt::Key_Return);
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
    EXPECT_EQ(w.EditGHH->text(), QString("81001"));
    EXPECT_EQ(visit().CurBrxx.BRXM00, QString("张三"));
    EXPECT_TRUE(w.EditBRXX->text().contains(QStringLiteral("张三"))) << w.EditBRXX->text().toStdString();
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

}  // namespace
