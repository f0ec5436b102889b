// The other-items page as the doctor uses it: shown on a visit, a new line entered by keys
// and lookups, saved in one unit of work, a closed line cancelled, lines deleted and
// priced, over a frame that records what the page asks of the window.
#include "RequestFixture.h"
#include "common/EncounterPage.h"
#include "common/EncounterState.h"
#include "common/VisitContext.h"
#include "core/UnitOfWork.h"
#include "requests/OtherItemsPage.h"
#include "requests/PricingWindows.h"
#include "widgets/DataGrids.h"
#include "widgets/InputEditBDE.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <map>

namespace otheritemspagetest {

using namespace reqtest;

class PageFrame : public IEncounterFrame {
public:
    explicit PageFrame(DbSession& db) : m_db(db) {}
    VisitContext& Visit() override { return visit; }
    DbSession& Session() override { return m_db; }
    int ActiveTag() const override { return PageTag::Other; }
    bool CommandEnabled(EncounterCommand c) const override
    {
        auto it = enabled.find(c);
        return it != enabled.end() && it->second;
    }
    void SetCommandEnabled(EncounterCommand c, bool on) override { enabled[c] = on; }
    void SetCommandCaption(EncounterCommand c, const QString& caption) override { captions[c] = caption; }
    void SetStatusPanel(int, const QString&) override {}
    void SetMainStatusText(const QString&) override {}
    void SetButtonState(int mode) override { modes << mode; }
    void SetPageReadOnly(bool readOnly, int tag) override { readOnlyCalls << QStringLiteral("%1:%2").arg(tag).arg(readOnly); }
    bool IsAnyPageEditing() const override { return visit.IsAnyPageEditing(); }
    bool IsEditOnActivePage() const override { return visit.IsEditOnActivePage(PageTag::Other); }
    void ActivateEditedPage() override {}
    void CancelEdit() override {}
    void ShowActivePage() override {}
    void FocusCardNumber() override {}
    void ShowPopupMessage(const QString&) override {}

    VisitContext visit;
    std::map<EncounterCommand, bool> enabled;
    std::map<EncounterCommand, QString> captions;
    QList<int> modes;
    QStringList readOnlyCalls;

private:
    DbSession& m_db;
};

class OtherItemsPageTest : public RequestDb {
protected:
    void SetUp() override
    {
        RequestDb::SetUp();
        frame.visit.CurGhxx.GHH000 = "96200";
        frame.visit.CurGhxx.GHID00 = DbId(Visit);
        frame.visit.CurGhxx.GHLBMC = "普通";
        frame.visit.CurGhxx.JZYS00 = "6001";
        frame.visit.CurBrxx.BRID00 = DbId(Patient);
        frame.visit.CurBrxx.BRXM00 = "陈明";
        frame.visit.CurBrxx.BRXB00 = "男";
        frame.visit.CurBrxx.FBBH00 = "1";
        page = std::make_unique<TOtherItemsPage>();
        page->Attach(&frame);
        page->ApplySettings(TEncounterPageSettings{});
        page->resize(1000, 600);
        page->show();
    }
    void TearDown() override
    {
        page.reset();
        RequestDb::TearDown();
    }
    TCachedRowsModel& model() { return page->Items().open(); }
    int col(const char* f) { return model().columnOf(QString::fromLatin1(f)); }
    // The item chosen in the item lookup as the hint list hands it over.
    void chooseItem(int item)
    {
        auto q = db.exec("select ZLXMJC, ZLXMID, DW0000, ZLXMBH, PYSM00, WBSM00, BZ0000, SFJE00, ZFBL00, YBLBMC, BH0000, "
                         "NBLBMC, NBZFBL, LBBH00, JCLBID from VW_BQ_FBFYYZ where ZLXMID = ?",
                         {item});
        ASSERT_TRUE(q.next());
        QStringList values;
        for (int c = 0; c < 15; ++c)
            values << q.text(c);
        page->IptEdtZLXMMC->SelectedValues = values;
        QTest::keyClick(page->IptEdtZLXMMC, Qt::Key_Return);
    }
    // The page's parts of the visit's one save, run as the save runs them.
    bool save()
    {
        TSaveVisit sv;
        sv.GHID00 = DbId(Visit);
        sv.GHH000 = "96200";
        sv.BRID00 = DbId(Patient);
        sv.BRXM00 = "陈明";
        sv.FBBH00 = "1";
        sv.doctorId = "6001";
        sv.deptId = "6101";
        sv.empName = "张医生";
        sv.activeTag = PageTag::Other;
        sv.windowCaption = "门诊病人就诊";
        TSaveRun run(db, sv);
        std::vector<IVisitSavePart*> parts;
        for (IVisitSavePart* p : page->SaveParts())
            if (p->TakesPart(run))
                parts.push_back(p);
        for (IVisitSavePart* p : parts)
            if (!p->CheckBeforeSave(run))
                return false;
        try {
            UnitOfWork work(db);
            for (IVisitSavePart* p : parts)
                p->Write(work, run);
            work.commit();
        } catch (const TSaveStopped& e) {
            e.stop().show();
            return false;
        }
        for (IVisitSavePart* p : parts)
            p->AfterCommit(run);
        frame.visit.EditFlagOther = 0;
        return true;
    }

    PageFrame frame{db};
    std::unique_ptr<TOtherItemsPage> page;
};

TEST_F(OtherItemsPageTest, ShowingThePageLoadsTheVisitAndSetsTheButtons)
{
    request("0000005001", 96001, "0");
    request("0000005002", 96004, "2");
    page->ShowPage();
    EXPECT_EQ(frame.captions[EncounterCommand::TBtnPrev], "上一单(&F)");
    EXPECT_EQ(frame.captions[EncounterCommand::TBtnLast], "下一单(&N)");
    EXPECT_EQ(model().rowCount(), 1);
    EXPECT_EQ(page->DbgEHYZXXM->model()->rowCount(), 1);
    EXPECT_EQ(page->EditYJDJH->text(), "0000005001");
    EXPECT_EQ(frame.visit.CurOperYwdh.OtherYJDJH0, "0000005001");
    EXPECT_TRUE(frame.CommandEnabled(EncounterCommand::TBtnAdd));
    EXPECT_TRUE(frame.CommandEnabled(EncounterCommand::TBtnEdit));
    EXPECT_FALSE(frame.CommandEnabled(EncounterCommand::TBtnSave));
    EXPECT_FALSE(frame.CommandEnabled(EncounterCommand::TBtnCXCF));
    EXPECT_TRUE(frame.readOnlyCalls.contains("6:1"));
    EXPECT_FALSE(db.inTransaction()) << "reading the page opens no transaction";
}

TEST_F(OtherItemsPageTest, ANewLineIsEnteredByKeysAndSavedInOneCommit)
{
    page->ShowPage();
    page->NewDocument();
    EXPECT_EQ(frame.visit.EditFlagOther, 2);
    EXPECT_EQ(frame.modes.value(0), OperMode::Add);
    ASSERT_EQ(model().rowCount(), 1);
    EXPECT_EQ(page->EditYJDJH->text().size(), 10) << "the new request's number is shown at once";
    EXPECT_EQ(page->DBgEHYW->currentIndex().column(), col("ZLXMJC"));
    QTest::keyClick(page->DBgEHYW, Qt::Key_Q);
    EXPECT_TRUE(page->IptEdtZLXMMC->isVisible()) << "a letter opens the item lookup over the cell";
    chooseItem(96006);
    EXPECT_FALSE(page->IptEdtZLXMMC->isVisible());
    EXPECT_EQ(model().text(0, "ZLXMJC"), "清创缝合");
    EXPECT_EQ(model().text(0, "BMMC"), "治疗室");

    // The quantity takes digits only; Enter goes from it to the diagnosis.
    page->DBgEHYW->setCurrentIndex(model().index(0, col("SL0000")));
    QTest::keyClick(page->DBgEHYW, Qt::Key_A);
    EXPECT_EQ(model().text(0, "SL0000"), "1");
    QTest::keyClick(page->DBgEHYW, Qt::Key_Return);
    EXPECT_EQ(page->DBgEHYW->currentIndex().column(), col("ZDMC00"));

    ASSERT_TRUE(save());
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(committed("select ZLXMJC || ':' || XMZT00 || ':' || ZJE000 from YJ_YW0000"), "清创缝合:0:30.00");
    EXPECT_EQ(committed("select string_agg(XMMC00, ',') from YJ_YWMX00"), "清创");
    EXPECT_EQ(frame.visit.EditFlagOther, 0);
    EXPECT_EQ(model().rowCount(), 1) << "the page read again";
    EXPECT_EQ(model().state(0), TCachedRowsModel::Unchanged);
}

TEST_F(OtherItemsPageTest, AnEmptyLineIsNotSavedAndAMissingDepartmentIsNamed)
{
    page->ShowPage();
    page->NewDocument();
    QTest::keyClick(page->DBgEHYW, Qt::Key_J);
    chooseItem(96001);
    page->NewDocument();
    EXPECT_EQ(model().rowCount(), 2);
    model().setValue(0, "BMMC", QString());
    EXPECT_FALSE(save());
    boxes.expectOne(IMessageBoxes::Warning, "医技科室不能为空!");
    EXPECT_EQ(model().rowCount(), 1) << "the empty last line is dropped";
    EXPECT_EQ(page->DBgEHYW->currentIndex().column(), col("BMMC"));
    EXPECT_EQ(committed("select count(*) from YJ_YW0000"), "0");
}

TEST_F(OtherItemsPageTest, AChargedRequestIsCancelledFromTheClosedList)
{
    request("0000005101", 96001, "2");
    page->ShowPage();
    page->DbgEHYZXXM->setFocus();
    QFocusEvent focusIn(QEvent::FocusIn);
    QApplication::sendEvent(page->DbgEHYZXXM, &focusIn);
    page->DbgEHYZXXM->setCurrentIndex(page->DbgEHYZXXM->model()->index(0, 0));
    EXPECT_TRUE(frame.CommandEnabled(EncounterCommand::TBtnCXCF)) << "the closed list enables 冲销";
    boxes.answer(IMessageBoxes::Yes);
    boxes.answer(IMessageBoxes::No);  // no copy
    page->CancelChargedDocument();
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "确实要冲销\"静脉注射\"诊疗单吗?");
    EXPECT_EQ(committed("select count(*) from YJ_YW0000 where CXDJH0 = '0000005101'"), "1");
    EXPECT_EQ(page->DbgEHYZXXM->model()->rowCount(), 0) << "the page shows the database's state";
}

TEST_F(OtherItemsPageTest, DeleteAndPriceFromThePage)
{
    request("0000005201", 96002, "0");
    {
        TRequestProcs procs;
        UnitOfWork work(db);
        procs.SP_YJ_YWJJ00.setParam("PYJDJH0", "0000005201");
        procs.SP_YJ_YWJJ00.setParam("PCXJJ00", 1);
        procs.SP_YJ_YWJJ00.ExecProc(db);
        work.commit();
    }
    page->ShowPage();
    // Double-click with forms off prices the line.
    dialogs.expect("TfrmYs_XmjjSingle", [&](QWidget* w) {
        auto* pricing = static_cast<TfrmYs_XmjjSingle*>(w);
        EXPECT_EQ(pricing->windowTitle(), "诊疗申请单\"换药\"定价");
        TPriceLines& lines = pricing->Lines();
        for (int r = 0; r < lines.lineCount(); ++r)
            if (lines.text(r, "SFXMID") == "97003")
                lines.model().setValue(r, "JJJE00", 12);
        pricing->TBtnSave->click();
        boxes.expectOne(IMessageBoxes::Information, "保存完毕!");
        return pricing->result();
    });
    page->DBgEHYW->setCurrentIndex(model().index(0, 0));
    page->DBgEHYWDblClick();
    EXPECT_EQ(committed("select XMZT00 || ':' || ZJE000 from YJ_YW0000"), "1:20.00");
    EXPECT_EQ(model().text(0, "XMZT00"), "1") << "the grid read again on the request";

    boxes.answer(IMessageBoxes::Yes);
    page->DeleteCurrent();
    boxes.expectOne(IMessageBoxes::Question, "真的要删除吗?");
    EXPECT_EQ(committed("select count(*) from YJ_YW0000") + committed("select count(*) from YJ_YWJJ00"), "00");
    EXPECT_EQ(model().rowCount(), 0);
}

TEST_F(OtherItemsPageTest, DetailItemsOfALineBeingEnteredAndTheWindowCancelled)
{
    page->ShowPage();
    page->NewDocument();
    QTest::keyClick(page->DBgEHYW, Qt::Key_Q);
    chooseItem(96006);
    // The page is saved first; the detail items of the saved request are then maintained.
    page->saveVisit = [this] { return save(); };
    QString number;
    dialogs.expect("TfrmYJ_Ywmx", [&](QWidget* w) {
        number = committed("select YJDJH0 from YJ_YW0000");
        EXPECT_EQ(committed("select count(*) from YJ_YWMX00") + committed("select count(*) from YJ_YWJJ00"), "11")
            << "the line is saved with its fixed detail item and price line";
        return int(static_cast<TfrmYJ_Ywmx*>(w)->result());
    });
    page->DetailItemsClick();
    EXPECT_FALSE(number.isEmpty());
    EXPECT_EQ(committed("select count(*) from YJ_YW0000") + committed("select count(*) from YJ_YWMX00") +
                  committed("select count(*) from YJ_YWJJ00"),
              "000")
        << "the window cancelled: the new line goes with its detail items and price lines";
    EXPECT_FALSE(db.inTransaction());
}

}  // namespace otheritemspagetest
