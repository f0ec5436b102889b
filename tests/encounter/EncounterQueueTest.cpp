// The encounter window's "候  诊(&G)": the waiting queue of the doctor or of the
// department opens by the department's consulting rooms, and what the doctor does there
// reaches the window.
#include "EncounterWindowFixture.h"
#include "db/OpenWorkWatch.h"
#include "core_ui/ModalDialogs.h"
#include "encounter/QueueCalls.h"
#include "registration/TfrmYs_Brhzcl.h"
#include "support/FindWidget.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QTest>

namespace {

class EncounterQueueTest : public EncounterWindowFixture {
protected:
    void TearDown() override
    {
        SetModalHandler({});
        EncounterWindowFixture::TearDown();
    }
};

struct QueueRoomCase {
    const char* name;
    const char* pblx;   // PBLX00 of the department's consulting room; "" none
    const char* flag;   // its FLAG00
    const char* window; // the queue window that opens
};

const QueueRoomCase kQueueRooms[] = {
    {"no consulting room", "", "", "frmYs_Brhzcl"},
    {"a room of the doctors' own queues", "0", "4", "frmYs_Brhzcl"},
    {"a desk of the department queue", "1", "3", "frmYs_Brhzcl"},
    {"a room of the department queue", "1", "4", "frmYs_Brhzcl_NEW"},
};

class EncounterQueueRooms : public EncounterQueueTest, public ::testing::WithParamInterface<QueueRoomCase> {};

TEST_P(EncounterQueueRooms, TheQueueWindowFollowsTheDepartmentsRooms)
{
    // The test's own rows (or the work it leaves open before the event) wait uncommitted
    // on the working connection: only a unit of work open at a box counts here.
    IgnoreBareTransactionAtBoxes();
    const QueueRoomCase& c = GetParam();
    if (*c.pblx)
        db.exec({QStringLiteral("insert into BM_CKBM00 (CKBH00, CKMC00, BMBH00, ZT0000, FLAG00, PBLX00) "
                               "values (10199, '测试诊室', 101, '0', ?, ?)"),
                {QString::fromLatin1(c.flag), QString::fromLatin1(c.pblx)}});
    TfrmYS_CFLR& w = openWindow();
    w.SetCommandEnabled(EncounterCommand::TBtnHz, true);
    QString opened, caption;
    SetModalHandler([&](QWidget* dialog) {
        opened = ModalDialogName(dialog);
        caption = dialog->windowTitle();
        return int(QDialog::Rejected);  // closed without a patient
    });
    visit().State.QueueRegistrationNo = QStringLiteral("81001");
    w.State().FPendingGhh = QStringLiteral("81009");

    QTest::mouseClick(w.Button(EncounterCommand::TBtnHz), Qt::LeftButton);

    EXPECT_EQ(opened, QString::fromLatin1(c.window));
    EXPECT_EQ(caption, QString("候诊病人处理"));
    EXPECT_EQ(visit().State.QueueRegistrationNo, QString("0")) << "reset before the queue opens";
    EXPECT_TRUE(w.State().FPendingGhh.isEmpty());
    EXPECT_FALSE(w.State().FTakenFromQueue) << "no patient was taken";
    EXPECT_TRUE(Find<QLineEdit>(&w, "EditGHH")->text().isEmpty());
    if (*c.pblx)
        discardTestRows();
}

INSTANTIATE_TEST_SUITE_P(Rooms, EncounterQueueRooms, ::testing::ValuesIn(kQueueRooms),
                         [](const ::testing::TestParamInfo<QueueRoomCase>& i) { return "case" + std::to_string(i.index); });

TEST_F(EncounterQueueTest, AnUnsavedEditIsAskedAboutBeforeTheQueueOpens)
{
    TfrmYS_CFLR& w = openWindow();
    w.SetCommandEnabled(EncounterCommand::TBtnHz, true);
    int queues = 0;
    SetModalHandler([&](QWidget*) {
        ++queues;
        return int(QDialog::Rejected);
    });
    visit().EditFlagRecord = 2;
    boxes.answer(IMessageBoxes::No);
    QTest::mouseClick(w.Button(EncounterCommand::TBtnHz), Qt::LeftButton);
    const auto asked = boxes.expectOne(IMessageBoxes::Question, QStringLiteral("上一个病人的诊疗结果没有保存，是否要保存？"));
    EXPECT_EQ(asked.caption, QString("保存确认"));
    EXPECT_EQ(visit().EditFlagRecord, 0) << "No cancels the edit";
    EXPECT_EQ(queues, 1);

    // Yes with no save to run keeps the edit and the queue closed: nothing is lost.
    visit().EditFlagRecord = 2;
    boxes.answer(IMessageBoxes::Yes);
    QTest::mouseClick(w.Button(EncounterCommand::TBtnHz), Qt::LeftButton);
    boxes.expectOne(IMessageBoxes::Question, QStringLiteral("上一个病人的诊疗结果没有保存，是否要保存？"));
    EXPECT_EQ(visit().EditFlagRecord, 2);
    EXPECT_EQ(queues, 1);
    visit().EditFlagRecord = 0;
}

}  // namespace
