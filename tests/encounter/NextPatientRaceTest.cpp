// Two workstations of one department taking the next patient through their encounter
// windows, round after round: each workstation is a data module of its own on its own
// connection, with its own doctor, consulting room and encounter window. One doctor's
// accept is still uncommitted (his visit not yet open) while the other takes his next
// patient, so the second call and accept run against a row the first keeps locked; the
// lock timeout on both connections turns any wait into a failure instead of a hang. No
// two visits ever get the same patient's entry, and every entry belongs to the doctor
// whose window opened it.
#include "VisitFixture.h"
#include "common/PageTag.h"
#include "registration/TfrmYs_Brhzcl.h"
#include "support/FindWidget.h"
#include "support/TestDatabase.h"

#include <QAbstractButton>
#include <map>
#include <set>

namespace {

constexpr int RaceRounds = 8;
constexpr int RacePatients = 2 * RaceRounds + 2;

// One workstation: its data module, its login and its encounter window.
struct Workstation {
    TfrmDB* module = nullptr;
    int doctor = 0;
    QString name;
    QString room;
    TfrmYS_CFLR* window = nullptr;
    std::vector<std::unique_ptr<RecordingEncounterPage>> pages;
    QStringList log;
    QStringList opened;  // the registration numbers its window opened, in order
};

class NextPatientRaceTest : public VisitFixture {
protected:
    void SetUp() override
    {
        VisitFixture::SetUp();
        cleanRaceRows();
        commit(QStringLiteral("insert into BM_CKBM00 (CKBH00, CKMC00, BMBH00, ZT0000, FLAG00, PBLX00) values"
                              " (10191, '内科一诊室', 101, '0', '4', '1'), (10192, '内科二诊室', 101, '0', '4', '1')"));
        commit(QStringLiteral("insert into XT_XTMK00 (MKDM00, MKNBMC, MKWBMC, XTDM00) values"
                              " ('8T97','YS_P_BRHZCL','病人候诊处理','8')"));
        commit(QStringLiteral("insert into XT_ZBQX00 (XTDM00, ZBDM00, MKDM00) values ('8','RACETEST','8T97')"));
        commit(QStringLiteral("insert into XT_YHZB00 (YGBH00, ZBDM00) values (1001, 'RACETEST'), (1002, 'RACETEST')"));
        commit(QStringLiteral("insert into BM_BRXXB0 (BRID00, BRBLH0, BRXM00, BRXB00, BRCSRQ, FBBH00, ZYZT00)"
                              " select 7100100 + g, 'R' || (7100100 + g), '候诊' || g, '男', '19800101', '1', '0'"
                              " from generate_series(1, ?) g"),
               {RacePatients});
        // The department's queue: entries nobody holds, in the order of their places.
        for (int n = 1; n <= RacePatients; ++n) {
            registerToday(10 + n, 7100100 + n, 101, 0);
            commit(QStringLiteral("update SF_HZBR00 set PBLX00='1', GHYS00=0, JZYS00=0, DLXH00=?, HZLB00=1 where GHID00=?"),
                   {n, 8100010 + n});
        }
        WsParams.YS_zdjz00 = true;  // the end calls the next patient by itself
        WsParams.YS_BCHZJJZ = YesNoM::M;
        WsParams.YS_ZJWSFTSJZ = 'N';

        second = std::make_unique<TfrmDB>();
        second->OpenWorking(testdb::ownerParams());
        for (TfrmDB* m : {&module, second.get()})
            m->DBHis.exec(QStringLiteral("SET lock_timeout = '3s'"));
        a.module = &module;
        a.doctor = 1001;
        a.name = QStringLiteral("张明");
        a.room = QStringLiteral("10191");
        b.module = second.get();
        b.doctor = 1002;
        b.name = QStringLiteral("李芳");
        b.room = QStringLiteral("10192");
        for (Workstation* ws : {&a, &b}) {
            become(*ws);
            ws->window = makeWindow(*ws);
        }
        become(a);
    }
    void TearDown() override
    {
        SetModalHandler({});
        for (Workstation* ws : {&a, &b}) {
            become(*ws);
            delete ws->window;
            ws->window = nullptr;
            ws->pages.clear();
        }
        become(a);
        module.DBHis.exec(QStringLiteral("RESET lock_timeout"));
        second->CloseAll();
        second.reset();
        Login().CurRoomNo.clear();
        VisitFixture::TearDown();
        cleanRaceRows();
    }
    void cleanRaceRows()
    {
        commit(QStringLiteral("delete from BM_BRXXB0 where BRID00 between 7100101 and 7100199"));
        commit(QStringLiteral("delete from BM_CKBM00 where CKBH00 in (10191, 10192)"));
        commit(QStringLiteral("delete from XT_YHZB00 where ZBDM00 = 'RACETEST'"));
        commit(QStringLiteral("delete from XT_ZBQX00 where ZBDM00 = 'RACETEST'"));
        commit(QStringLiteral("delete from XT_XTMK00 where MKDM00 = '8T97'"));
    }
    // The program as this workstation runs it: its data module and its login.
    void become(Workstation& ws)
    {
        frmDB = ws.module;
        LogInDoctor(ws.doctor, ws.name);
        Login().CurRoomNo = ws.room;
        Login().CurRoomState = QStringLiteral("0");
    }
    TfrmYS_CFLR* makeWindow(Workstation& ws)
    {
        auto* w = new TfrmYS_CFLR(ws.module->DBHis, ws.module->Journal, nullptr);
        w->SetScreenWidthForTest(1366);
        w->resize(1366, 700);
        for (PageTag tag : {PageTag::Record, PageTag::Western, PageTag::Herbal, PageTag::Narcotic, PageTag::Exam, PageTag::Lab,
                            PageTag::Other, PageTag::Summary, PageTag::LabLN, PageTag::ExamLN}) {
            auto page = std::make_unique<RecordingEncounterPage>(tag, QString::number(PageTagNumber(tag)), ws.log);
            w->AddPage(page.get(), new QWidget);
            ws.pages.push_back(std::move(page));
        }
        w->show();
        return w;
    }
    Workstation& owner(QWidget* dialog)
    {
        return dialog->parentWidget() == b.window || (dialog->parentWidget() && b.window->isAncestorOf(dialog))
                   ? b
                   : a;
    }
    // Presses a button of the workstation's window, as that workstation.
    void press(Workstation& ws, EncounterCommand c)
    {
        become(ws);
        ws.window->SetCommandEnabled(EncounterCommand::TBtnHz, true);
        ws.window->SetCommandEnabled(c, true);
        QTest::mouseClick(ws.window->Button(c), Qt::LeftButton);
        if (!ws.window->Visit().CurGhxx.GHH000.trimmed().isEmpty())
            ws.opened << ws.window->Visit().CurGhxx.GHH000.trimmed();
    }

    std::unique_ptr<TfrmDB> second;
    Workstation a, b;
};

TEST_F(NextPatientRaceTest, TwoWorkstationsNeverTakeTheSamePatient)
{
    // Each queue window accepts the patient it called with Enter; while the first
    // workstation's accept is still open, the other one takes its next patient.
    Workstation* first = &a;
    Workstation* other = &b;
    EncounterCommand otherButton = EncounterCommand::TBtnHz;
    int nested = 0;
    SetModalHandler([&](QWidget* dialog) {
        auto* queue = qobject_cast<TfrmYs_Brhzcl*>(dialog);
        EXPECT_NE(queue, nullptr) << ModalDialogName(dialog).toStdString();
        if (!queue)
            return int(QDialog::Rejected);
        Workstation& ws = owner(dialog);
        // Opened by "候  诊(&G)" the department's window calls when the doctor presses
        // "叫诊(&C)"; opened by the end it has called by itself.
        if (!queue->Desk().SelectedEntry())
            QTest::mouseClick(Find<QPushButton>(queue, "BtnJz"), Qt::LeftButton);
        EXPECT_NE(queue->Desk().SelectedEntry(), nullptr);
        if (!queue->Desk().SelectedEntry())
            return int(QDialog::Rejected);
        QTest::keyClick(Find<QueueListView>(queue, "LstvwHzdl"), Qt::Key_Return);
        EXPECT_EQ(queue->result(), int(QDialog::Accepted));
        if (&ws == first && nested == 0 && queue->result() == QDialog::Accepted) {
            EXPECT_TRUE(ws.module->DBHis.inTransaction()) << "the accept waits for its visit";
            ++nested;
            press(*other, otherButton);
            become(ws);
            --nested;
        }
        return queue->result();
    });

    for (int round = 0; round < RaceRounds; ++round) {
        SCOPED_TRACE(round);
        const EncounterCommand button = round == 0 ? EncounterCommand::TBtnHz : EncounterCommand::TBtnZJ;
        otherButton = button;
        press(*first, button);
        ASSERT_EQ(a.opened.size(), size_t(round + 1));
        ASSERT_EQ(b.opened.size(), size_t(round + 1));
        EXPECT_NE(a.opened.back(), b.opened.back());
        EXPECT_FALSE(a.module->DBHis.inTransaction());
        EXPECT_FALSE(b.module->DBHis.inTransaction());
        std::swap(first, other);  // the other workstation is in the middle next time
    }
    become(a);

    std::set<QString> all;
    for (Workstation* ws : {&a, &b})
        for (const QString& ghh : ws->opened) {
            EXPECT_TRUE(all.insert(ghh).second) << "taken twice: " << ghh.toStdString();
            EXPECT_EQ(journal.scalar({QStringLiteral("select JZYS00 from SF_HZBR00 where GHH000=?"), {ghh}}).toInt(),
                      ws->doctor)
                << ghh.toStdString();
        }
    EXPECT_EQ(all.size(), size_t(2 * RaceRounds));
    EXPECT_EQ(journal.scalar(QStringLiteral("select count(*) from SF_HZBR00 where GHID00 between 8100011 and 8100099"
                                            " and HZZT00='3'"))
                  .toInt(),
              2 * (RaceRounds - 1))
        << "every visit but the last two finished";
}

}  // namespace
