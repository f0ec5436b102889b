// The exam pages as the doctor uses them: deleting own open requests (refusing another
// doctor's and charged ones, and one charged while the list was on the screen), and the
// 冲销 of a charged exam with its replacement copy.
#include "RequestFixture.h"
#include "login/ProgramSettings.h"
#include "common/EncounterPage.h"
#include "common/EncounterState.h"
#include "common/VisitContext.h"
#include "db/UnitOfWork.h"
#include "requests/BodyParts.h"
#include "requests/ExamCataloguePage.h"
#include "requests/LabCataloguePage.h"
#include "requests/ExamPage.h"
#include "requests/LabPage.h"
#include "requests/RequestListGrid.h"
#include "requests/OverlayLookup.h"
#include "requests/PricingWindows.h"
#include "widgets/DataGrids.h"
#include "widgets/ResultWindows.h"
#include "widgets/InputEditBDE.h"
#include "requests/RequestCancel.h"
#include "requests/OwnDeptExecution.h"
#include "requests/RequestGridMenu.h"
#include "requests/RequestForms.h"
#include "common/DiseaseKindChoice.h"
#include "outside/OutsideLibrary.h"
#include "support/PageTestFrame.h"
#include "support/FindWidget.h"
#include "support/BuildFolders.h"
#include "common/StoredDocument.h"
#include "common/ItemPickerFilters.h"
#include <QFile>

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTreeWidget>
#include <QScopeGuard>
#include <QTest>
#include <map>

namespace exampagetest {

using namespace reqtest;

std::string s(const QString& t)
{
    return t.toStdString();
}

// The catalogue exam page's request list, its cells as shown.
TDBGridEh* examRequests(const QWidget* page)
{
    return Find<TDBGridEh>(page, "DBGridEhJCYW_LN");
}
QString requestCell(const QWidget* page, int row, int column)
{
    const QAbstractItemModel* m = examRequests(page)->model();
    return m->index(row, column).data().toString();
}
void chooseRequest(const QWidget* page, int row)
{
    examRequests(page)->setCurrentIndex(examRequests(page)->model()->index(row, 0));
}

class ExamPageTest : public RequestDb {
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
        frame.visit.CurBrxx.FBBH00 = "1";
        page = std::make_unique<ExamPage>();
        page->Attach(&frame);
        page->resize(900, 600);
        page->show();
    }
    void TearDown() override
    {
        page.reset();
        RequestDb::TearDown();
    }
    // A request of the visit as the charging desk or another doctor left it, with a detail.
    void examRequest(const QString& no, int item, const QString& state, int doctor = Doctor, int dept = Treatment)
    {
        request(no, item, state, 1, Visit, doctor, dept);
        admin().exec({"UPDATE YJ_YW0000 SET ZYHGHH = '96200', ZLXMJC = (select ZLXMJC from BM_ZLZD00 z "
                     "where z.ZLXMID = YJ_YW0000.ZLXMID) WHERE YJDJH0 = ?",
                     {no}});
        admin().exec({"INSERT INTO YJ_YWMX00 (YJDJH0, ZLXMID, XMMC00) VALUES (?, ?, 'x')", {no, item}});
    }
    int rowOf(const QString& no)
    {
        for (int r = 0; r < Find<RequestListGrid>(page.get(), "DBGridEhJcxm")->rowCount(); ++r)
            if (Find<RequestListGrid>(page.get(), "DBGridEhJcxm")->item(r, 9)->text() == no)
                return r;
        return -1;
    }
    // The doctor clicks the request in the list.
    void pick(const QString& no)
    {
        const int r = rowOf(no);
        ASSERT_GE(r, 0) << s(no);
        Find<RequestListGrid>(page.get(), "DBGridEhJcxm")->clearSelection();
        Find<RequestListGrid>(page.get(), "DBGridEhJcxm")->setCurrentCell(r, 0);
    }
    QStringList texts()
    {
        QStringList out;
        for (const auto& b : boxes.take())
            out << b.text;
        return out;
    }

    // The special diseases the encounter offers the patient: the empty entry, then 高血压 (TS01).
    SpecialDiseaseControls& showSpecialDiseases()
    {
        SpecialDiseaseControls& c = frame.visit.State.FSpecialDiseaseControls;
        c.visibility = SpecialDiseaseControls::Shown;
        c.entries = SpecialDiseaseControls::Refill;
        c.names = QStringList{"", "高血压"};
        c.codes = QStringList{"", "TS01"};
        return c;
    }

    PageTestFrame frame{db, PageTag::Exam};
    std::unique_ptr<ExamPage> page;
};

// Delete takes the doctor's own open request with its details, after the question; it
// leaves another doctor's request, a charged one, and one the desk charged while the list
// was shown (the procedure reads the state again), each with its message.
TEST_F(ExamPageTest, DeleteTakesOnlyTheDoctorsOwnOpenRequests)
{
    examRequest("0000096001", 96006, "0");
    examRequest("0000096002", 96004, "2", Doctor, Radiology);
    examRequest("0000096003", 96006, "1", OtherDoctor);
    examRequest("0000096004", 96001, "0");
    ASSERT_TRUE(page->LoadExamRequests());
    ASSERT_EQ(Find<RequestListGrid>(page.get(), "DBGridEhJcxm")->rowCount(), 4);

    pick("0000096003");
    page->DeleteCurrent();
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("该项目非本医师的诊疗项目，不能进行删除操作！"));
    pick("0000096002");
    page->DeleteCurrent();
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("诊疗单\"胸部正位片\"已经收过费，不能删除！"));

    pick("0000096001");
    boxes.answer(IMessageBoxes::No);
    page->DeleteCurrent();
    EXPECT_EQ(s(texts().join(u'|')), "真的要删除\"清创缝合\"吗?");
    EXPECT_EQ(s(committed("select count(*) from YJ_YW0000 where YJDJH0 = '0000096001'")), "1") << "No keeps it";
    pick("0000096001");
    boxes.answer(IMessageBoxes::Yes);
    page->DeleteCurrent();
    EXPECT_EQ(s(texts().join(u'|')), "真的要删除\"清创缝合\"吗?");
    EXPECT_EQ(s(committed("select count(*) from YJ_YW0000 where YJDJH0 = '0000096001'")), "0");
    EXPECT_EQ(s(committed("select count(*) from YJ_YWMX00 where YJDJH0 = '0000096001'")), "0");
    EXPECT_EQ(Find<RequestListGrid>(page.get(), "DBGridEhJcxm")->rowCount(), 3) << "the list is read again";

    // The desk charges the injection while the doctor looks at the list.
    admin().exec("UPDATE YJ_YW0000 SET XMZT00 = '2' WHERE YJDJH0 = '0000096004'");
    pick("0000096004");
    boxes.answer(IMessageBoxes::Yes);
    page->DeleteCurrent();
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(s(shown[1].text), "诊疗单\"静脉注射\"已经收过费或作废，不能删除！");
    EXPECT_EQ(s(committed("select XMZT00 || count(*) over () from YJ_YW0000 where YJDJH0 = '0000096004'")), "21");
    EXPECT_EQ(s(committed("select count(*) from YJ_YWMX00 where YJDJH0 = '0000096004'")), "1");
}

// The catalogue page deletes the same way and names its requests 检查单.
TEST_F(ExamPageTest, TheCataloguePageDeletesItsOwnOpenExams)
{
    examRequest("0000096011", 96004, "0", Doctor, Radiology);
    examRequest("0000096012", 96004, "3", Doctor, Radiology);
    frame.tag = PageTag::ExamLN;
    ExamCataloguePage catalogue;
    catalogue.Attach(&frame);
    catalogue.show();
    ASSERT_TRUE(catalogue.LoadExamRequestsLN());
    ASSERT_EQ(examRequests(&catalogue)->model()->rowCount(), 2);
    chooseRequest(&catalogue, 1);
    catalogue.DeleteCurrent();
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("检查单\"胸部正位片\"已经收过费，不能删除！"));
    examRequests(&catalogue)->clearSelection();
    chooseRequest(&catalogue, 0);
    boxes.answer(IMessageBoxes::Yes);
    catalogue.DeleteCurrent();
    EXPECT_EQ(s(texts().join(u'|')), "真的要删除\"胸部正位片\"吗?");
    EXPECT_EQ(s(committed("select string_agg(YJDJH0, ',') from YJ_YW0000")), "0000096012");
    EXPECT_EQ(examRequests(&catalogue)->model()->rowCount(), 1);
}

// The catalogue exam page's request popup looks at its own list: "执行诊疗申请" only for a
// charged exam the login department carries out, which it then executes.
TEST_F(ExamPageTest, TheCataloguePagesPopupExecutesTheClinicsChargedExam)
{
    Login().LoginUserCode = QStringLiteral("6001");
    examRequest("0000096051", 96004, "2", Doctor, Clinic);
    examRequest("0000096052", 96004, "2", Doctor, Radiology);
    frame.tag = PageTag::ExamLN;
    ExamCataloguePage catalogue;
    catalogue.Attach(&frame);
    catalogue.show();
    ASSERT_TRUE(catalogue.LoadExamRequestsLN());
    auto choose = [&](const char* number) {
        for (int r = 0; r < examRequests(&catalogue)->model()->rowCount(); ++r)
            if (requestCell(&catalogue, r, ExamCataloguePage::ReqNumber) == QLatin1String(number))
                chooseRequest(&catalogue, r);
        catalogue.PMenuYj_LN->Prepare();
    };
    QAction* execute = catalogue.PMenuYj_LN->item("MJczx_LN");
    ASSERT_NE(execute, nullptr);
    EXPECT_EQ(s(execute->text()), "执行诊疗申请");
    choose("0000096052");
    EXPECT_FALSE(execute->isVisible()) << "another department's exam";
    choose("0000096051");
    ASSERT_TRUE(execute->isVisible());
    boxes.answer(IMessageBoxes::Yes);
    execute->trigger();
    EXPECT_EQ(texts(), (QStringList{"是否执行项目:胸部正位片?", "执行完毕"}));
    EXPECT_EQ(committed("select string_agg(YJDJH0 || ':' || XMZT00, ',' order by YJDJH0) from YJ_YW0000"),
              "0000096051:3,0000096052:2");
    EXPECT_EQ(s(requestCell(&catalogue, examRequests(&catalogue)->currentIndex().row(), ExamCataloguePage::ReqNumber)), "0000096051")
        << "the list read again on the request";
    EXPECT_FALSE(db.inTransaction());
}

// The catalogue page's body-part cell: a key typed into it opens the choice window for the
// exam's category; the parts chosen there go into the row as names and codes and are saved
// with the request.
TEST_F(ExamPageTest, TheCatalogueBodyPartsComeFromTheChoiceWindow)
{
    admin().exec("INSERT INTO BM_JCMLMX (JCMLID, JCMLMC, FLID00, CC0000, PXH000) VALUES (961, '放射', 0, 1, 1)");
    admin().exec("UPDATE BM_ZLZD00 SET JCMLID = 961 WHERE ZLXMID = 96004");
    admin().exec("INSERT INTO XT_KSZXXM (ZLXMID, ZXKSBH, YXBZ00) VALUES (96004, 6201, 'Y')");
    frame.tag = PageTag::ExamLN;
    ExamCataloguePage catalogue;
    catalogue.Attach(&frame);
    catalogue.resize(900, 600);
    catalogue.show();
    ASSERT_TRUE(catalogue.LoadExamRequestsLN());
    ASSERT_EQ(Find<QTreeWidget>(&catalogue, "TreeViewYZFL")->topLevelItemCount(), 1);
    Find<QTreeWidget>(&catalogue, "TreeViewYZFL")->setCurrentItem(Find<QTreeWidget>(&catalogue, "TreeViewYZFL")->topLevelItem(0));
    QTableWidget* grid = Find<QTableWidget>(&catalogue, "DBGridEhJCZLZD");
    ASSERT_EQ(grid->rowCount(), 1);
    grid->item(0, 0)->setCheckState(Qt::Checked);
    grid->setFocus();
    grid->setCurrentCell(0, ExamCataloguePage::ColParts);
    dialogs.expect("TFrmYS_BWXZ", [&](QWidget* w) {
        auto* window = static_cast<TFrmYS_BWXZ*>(w);
        EXPECT_EQ(Find<QTableWidget>(window, "DBGridEhBWMC")->rowCount(), 3) << "胸部, 腹部 of the category and 左侧 of every one";
        Find<QTableWidget>(window, "DBGridEhBWMC")->setFocus();
        Find<QTableWidget>(window, "DBGridEhBWMC")->setCurrentCell(1, 1);
        QTest::keyClick(Find<QTableWidget>(window, "DBGridEhBWMC"), Qt::Key_Space);
        Find<QTableWidget>(window, "DBGridEhBWMC")->setCurrentCell(2, 1);
        QTest::keyClick(Find<QTableWidget>(window, "DBGridEhBWMC"), Qt::Key_Space);
        QTest::keyClick(Find<QTableWidget>(window, "DBGridEhBWMC"), Qt::Key_Return);
        Find<QPushButton>(window, "BtnOk")->click();
        return window->result();
    });
    QTest::keyClick(grid, Qt::Key_F);
    EXPECT_EQ(s(grid->item(0, ExamCataloguePage::ColParts)->text()), "腹部,左侧");
    ASSERT_EQ(catalogue.Rows().size(), 1u);
    EXPECT_EQ(s(catalogue.Rows()[0].BWBH00), "'02','04'");

    const SaveVisitValues sv = saveVisit(PageTag::ExamLN);
    SaveRun run(db, sv);
    IVisitSavePart* part = catalogue.SaveParts().at(0);
    ASSERT_TRUE(writePart(part, run));
    admin().exec("DELETE FROM XT_KSZXXM");
    admin().exec("UPDATE BM_ZLZD00 SET JCLBID = 1, JCMLID = NULL WHERE ZLXMID = 96004");
    admin().exec("DELETE FROM BM_JCMLMX");
    EXPECT_EQ(s(committed("select ZLXMID || '|' || YJKSBH || '|' || BWMC00 || '|' || BWBH00 from YJ_YW0000")),
              "96004|6201|腹部,左侧|'02','04'");
}

// The list's double click prices an open request of the doctor's own in the pricing window
// under the item's name, refuses another doctor's, leaves a charged one alone and shows the
// report of a reported one; "诊疗申请单估计" refuses a charged request.
TEST_F(ExamPageTest, DoubleClickPricesOwnOpenRequestsAndShowsReports)
{
    examRequest("0000096031", 96006, "0");
    examRequest("0000096032", 96006, "1", OtherDoctor);
    examRequest("0000096033", 96004, "2", Doctor, Radiology);
    examRequest("0000096034", 96004, "4", Doctor, Radiology);
    admin().exec("INSERT INTO YJ_YWJCBG (YJDJH0, JCSJ00, ZDJG00, JGBG00) VALUES ('0000096034', '双肺纹理清晰', "
                 "'未见异常', convert_to('两肺未见实质性病变', 'UTF8'))");
    ASSERT_TRUE(page->LoadExamRequests());

    pick("0000096031");
    QString title;
    dialogs.expect("TfrmYs_XmjjSingle", [&](QWidget* w) {
        title = w->windowTitle();
        return int(QDialog::Rejected);
    });
    page->DBGridEhJcxmDblClick();
    EXPECT_EQ(s(title), "诊疗申请单\"清创缝合\"定价");

    pick("0000096032");
    page->DBGridEhJcxmDblClick();
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("不是医师本人自己开的项目，不能计价！"));

    pick("0000096033");
    page->DBGridEhJcxmDblClick();
    EXPECT_EQ(dialogs.pending(), 0u);
    EXPECT_EQ(boxes.pending(), 0u) << "a charged request is not priced";
    QAction* estimate = Find<RequestListGrid>(page.get(), "DBGridEhJcxm")->findChild<QAction*>("MJcgj");
    ASSERT_NE(estimate, nullptr);
    EXPECT_EQ(s(estimate->text()), "诊疗申请单估计");
    estimate->trigger();
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("诊疗单不能估价！"));

    pick("0000096034");
    QString report;
    dialogs.expect("frmYs_JCBG", [&](QWidget* w) {
        report = static_cast<TfrmYs_JCBG*>(w)->RichEdit1->toPlainText().trimmed();
        return int(QDialog::Accepted);
    });
    page->DBGridEhJcxmDblClick();
    EXPECT_EQ(s(report), "两肺未见实质性病变");
    admin().exec("DELETE FROM YJ_YWJCBG");
}

// "执行诊疗申请" of the exam list: a priced request of the clinic's own is executed (and
// charged to the deposit) only when the registration's class is "1"; a charged one always.
TEST_F(ExamPageTest, TheLoginDepartmentExecutesItsOwnExam)
{
    Login().LoginUserCode = QStringLiteral("6001");
    int refreshed = 0;
    page->refreshBalance = [&] { ++refreshed; };
    examRequest("0000096041", 96003, "1", Doctor, Clinic);
    admin().exec("UPDATE YJ_YW0000 SET ZJE000 = 10 WHERE YJDJH0 = '0000096041'");
    QAction* execute = Find<RequestListGrid>(page.get(), "DBGridEhJcxm")->findChild<QAction*>("MJczx");
    ASSERT_NE(execute, nullptr);
    EXPECT_EQ(s(execute->text()), "执行诊疗申请");

    frame.visit.CurGhxx.LBBH00 = "0";
    ASSERT_TRUE(page->LoadExamRequests());
    pick("0000096041");
    execute->trigger();
    EXPECT_EQ(texts(), QStringList{"不是已收费的诊疗申请单，不能执行"});

    frame.visit.CurGhxx.LBBH00 = "1";
    boxes.answer(IMessageBoxes::Yes);
    execute->trigger();
    EXPECT_EQ(texts(), (QStringList{"是否执行项目:门诊急留观诊察?", "执行完毕"}));
    EXPECT_EQ(committed("select XMZT00 from YJ_YW0000 where YJDJH0 = '0000096041'"), "3");
    EXPECT_EQ(committed("select KYJE00 from SF_BRZHXX where BRID00 = 96100"), "190.00");
    EXPECT_EQ(refreshed, 1);
    ASSERT_GE(rowOf("0000096041"), 0);
    EXPECT_EQ(Find<RequestListGrid>(page.get(), "DBGridEhJcxm")->currentRow(), rowOf("0000096041")) << "the list read again on the request";
    EXPECT_FALSE(db.inTransaction());
}

// 冲销 of a charged exam: offered only for a charged request, refused for one another
// department executed, recorded after the question, and copied as a new open request
// when the doctor asks for the copy. A second 冲销 of the same request is refused by the
// database and shown under its caption.
TEST_F(ExamPageTest, AChargedExamIsCancelledAndCopied)
{
    examRequest("0000096021", 96004, "2", Doctor, Radiology);
    examRequest("0000096022", 96006, "3", Doctor, Treatment);
    examRequest("0000096023", 96001, "0");
    admin().exec("UPDATE YJ_YW0000 SET ZXSL00 = 1 WHERE YJDJH0 = '0000096022'");
    ASSERT_TRUE(page->LoadExamRequests());

    pick("0000096023");
    EXPECT_FALSE(frame.CommandEnabled(EncounterCommand::TBtnCXCF)) << "an open request is deleted, not cancelled";
    page->CancelChargedDocument();
    EXPECT_EQ(boxes.pending(), 0u);

    pick("0000096022");
    EXPECT_TRUE(frame.CommandEnabled(EncounterCommand::TBtnCXCF));
    page->CancelChargedDocument();
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("项目已经执行,只能由执行科室提出冲销申请!"));

    pick("0000096021");
    EXPECT_TRUE(frame.CommandEnabled(EncounterCommand::TBtnCXCF));
    boxes.answer(IMessageBoxes::No);
    page->CancelChargedDocument();
    EXPECT_EQ(s(texts().join(u'|')), "确实要冲销诊疗单\"胸部正位片\"吗?");
    EXPECT_EQ(s(committed("select count(*) from YJ_YW0000 where CXDJH0 = '0000096021'")), "0");

    pick("0000096021");
    boxes.answer(IMessageBoxes::Yes);
    boxes.answer(IMessageBoxes::Yes);
    page->CancelChargedDocument();
    EXPECT_EQ(s(texts().join(u'|')), "确实要冲销诊疗单\"胸部正位片\"吗?|冲销成功！|是否复制该诊疗单?");
    // The cancellation row reverses the request; the copy is open, of the same item,
    // department and quantity.
    EXPECT_EQ(s(committed("select string_agg(XMZT00 || ':' || SL0000::int || ':' || ZLXMID || ':' || YJKSBH, ',' "
                          "order by SL0000) from YJ_YW0000 where CXDJH0 = '0000096021'")),
              "0:-1:96004:6201,0:1:96004:6201");
    EXPECT_EQ(rowOf("0000096021"), -1) << "the reversed request leaves the list";
    const QString copy = committed("select YJDJH0 from YJ_YW0000 where CXDJH0 = '0000096021' and SL0000 > 0");
    EXPECT_GE(rowOf(copy), 0) << "the copy is listed";

    // The same request once more (as another window would still show it).
    RequestProcs procs;
    CancelLine again{"0000096021", "胸部正位片", "0", "6201", "2"};
    boxes.answer(IMessageBoxes::Yes);
    EXPECT_FALSE(CancelExamRequest(db, procs, again, Doctor, Clinic));
    const auto shown = boxes.take();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(s(shown[1].caption), "冲销时出错,该诊疗单已被冲销过");
    EXPECT_EQ(s(committed("select count(*) from YJ_YW0000 where CXDJH0 = '0000096021'")), "2");
}

// Space in a panel edit lays its lookup over it; letters narrow the hint list and Enter
// chooses: the name goes into the edit and the page's focus moves on (the page's window
// takes it back from the closed hint list).
void chooseOver(QLineEdit* edit, OverlayLookup* overlay, const QString& letters, int expectedRows)
{
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Space);
    TInputEditBDE* lookup = overlay->Lookup();
    ASSERT_TRUE(lookup->isVisible());
    EXPECT_EQ(lookup->geometry(), edit->geometry()) << "laid exactly over the edit";
    QTest::keyClicks(lookup, letters.left(1));
    QCoreApplication::processEvents();
    TfrmdisplayinputBDE* hint = lookup->hintWindow();
    ASSERT_TRUE(hint && hint->isVisible());
    QTest::keyClicks(hint->SearchEdit(), letters.mid(1));
    QCoreApplication::processEvents();
    ASSERT_EQ(hint->rowCount(), expectedRows) << s(letters);
    QTest::keyClick(hint->SearchEdit(), Qt::Key_Return);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(lookup->isVisible());
}

class PanelLookupTest : public ExamPageTest {
protected:
    void SetUp() override
    {
        ExamPageTest::SetUp();
        admin().exec("INSERT INTO XT_ICD900 (ICD900, JBMC00, ICD100, PYSM00, WBSM00) "
                     "SELECT c, n, i, SF_YJ_GETPYSM(n), SF_YJ_GETWBSM(n) FROM (VALUES "
                     "('J20.901', '急性支气管炎', 'J20.9'), ('J18.901', '肺炎', 'J18.9'), "
                     "('J18.001', '支气管肺炎', 'J18.0')) v(c, n, i) ON CONFLICT DO NOTHING");
        admin().exec("UPDATE BM_ZDMS00 SET PYSM00 = SF_YJ_GETPYSM(ZDMSMC), WBSM00 = SF_YJ_GETWBSM(ZDMSMC)");
    }
};

// The exam panel: the ICD lookup over the diagnosis box hands its code to the save with
// the name; the phrase lookup over the note box fills the body part. A diagnosis typed
// over afterwards is saved without the code of the name it replaced.
TEST_F(PanelLookupTest, TheExamPanelsDiagnosisAndBodyPartComeFromTheirLookups)
{
    ASSERT_TRUE(page->LoadExamRequests());
    Find<QLineEdit>(page.get(), "EdtJbzdJc")->setFocus();
    QTest::keyClick(Find<QLineEdit>(page.get(), "EdtJbzdJc"), Qt::Key_Space);
    EXPECT_FALSE(Find<OverlayLookup>(page.get(), "InpEdtJbzdJc")->Lookup()->isVisible()) << "browsing: no lookup";

    ASSERT_TRUE(page->NewExamRequest());
    Find<TInputEditBDE>(page.get(), "IptEdtJcxm")->setText(QStringLiteral("清创缝合"));
    Find<TInputEditBDE>(page.get(), "IptEdtJcxm")->SelectedValues = QStringList{"清创缝合", "96006", "次", "ZL04"};
    page->IptEdtJcxmExit();
    ASSERT_EQ(Find<QTableWidget>(page.get(), "DBGridEhJczxm")->rowCount(), 2);
    Find<QTableWidget>(page.get(), "DBGridEhJczxm")->item(0, 0)->setCheckState(Qt::Checked);
    chooseOver(Find<QLineEdit>(page.get(), "EdtJbzdJc"), Find<OverlayLookup>(page.get(), "InpEdtJbzdJc"), "zqg", 1);
    EXPECT_EQ(s(Find<QLineEdit>(page.get(), "EdtJbzdJc")->text()), "支气管肺炎");
    EXPECT_EQ(page->focusWidget(), Find<QLineEdit>(page.get(), "EdtBzJc")) << "on to the note";
    chooseOver(Find<QLineEdit>(page.get(), "EdtBzJc"), Find<OverlayLookup>(page.get(), "IptEdtBZ"), "zw", 1);
    EXPECT_EQ(s(Find<QLineEdit>(page.get(), "EdtBzJc")->text()), "正位");
    EXPECT_EQ(page->focusWidget(), Find<QPlainTextEdit>(page.get(), "Memo1"));

    const ExamEntry entry = page->PanelEntry();
    EXPECT_EQ(s(entry.ZDID00 + u'|' + entry.ZDMC00 + u'|' + entry.note), "J18.0|支气管肺炎|正位");
    Find<QLineEdit>(page.get(), "EdtJbzdJc")->setText(QStringLiteral("肺部感染"));
    EXPECT_EQ(s(page->PanelEntry().ZDID00), "") << "a typed name carries no code";
    Find<QLineEdit>(page.get(), "EdtJbzdJc")->setText(QStringLiteral("支气管肺炎"));

    const SaveVisitValues sv = saveVisit(PageTag::Exam);
    SaveRun run(db, sv);
    ASSERT_EQ(page->SaveParts().size(), 1u);
    IVisitSavePart* part = page->SaveParts()[0];
    ASSERT_TRUE(writePart(part, run));
    boxes.answer(IMessageBoxes::No);
    part->AfterCommit(run);
    EXPECT_EQ(s(texts().join(u'|')), "是否继续继续增加新的诊疗单！");
    EXPECT_EQ(s(committed("select ZDID00 || '|' || ZDMC00 || '|' || BZ0000 from YJ_YW0000")), "J18.0|支气管肺炎|正位");
}

// The lab panel's diagnosis lookup: the chosen diagnosis and its code go with the posted
// line; Enter in the lookup moves on to the note.
TEST_F(PanelLookupTest, TheLabPanelsDiagnosisComesWithItsCode)
{
    frame.tag = PageTag::Lab;
    LabPage lab;
    lab.Attach(&frame);
    EncounterPageSettings settings;
    settings.labEmergency = false;
    lab.ApplySettings(settings);
    lab.resize(900, 600);
    lab.show();
    lab.ShowPage();
    ASSERT_TRUE(lab.NewLabRequest());
    Find<TInputEditBDE>(&lab, "IptEdtJyxm")->setText(QStringLiteral("血常规"));
    Find<TInputEditBDE>(&lab, "IptEdtJyxm")->SelectedValues = QStringList{"血常规", "96005", "次", "JY01"};
    lab.IptEdtJyxmExit();
    chooseOver(Find<QLineEdit>(&lab, "EdtJbzd"), Find<OverlayLookup>(&lab, "InpEdtJbzd"), "jx", 1);
    EXPECT_EQ(s(Find<QLineEdit>(&lab, "EdtJbzd")->text()), "急性支气管炎");
    EXPECT_EQ(lab.focusWidget(), Find<QLineEdit>(&lab, "EdtBz"));
    ASSERT_TRUE(lab.PostLabEntry());
    ASSERT_FALSE(lab.Requests().Lines().empty());
    const LabLine& line = lab.Requests().Lines().back();
    EXPECT_EQ(s(line.ZDID00 + u'|' + line.ZDMC00), "J20.9|急性支气管炎");
}

// The special-disease combos follow what the patient's load decided: shown and filled for
// an insured patient whose scheme has special diseases, the chosen code saved with the
// exam and with the lab line; hidden and empty otherwise, when nothing is passed on.
TEST_F(ExamPageTest, TheSpecialDiseaseChosenGoesWithTheRequest)
{
    SpecialDiseaseControls& c = showSpecialDiseases();
    ASSERT_TRUE(page->LoadExamRequests());
    EXPECT_TRUE(Find<QComboBox>(page.get(), "EcombJCTSBZ")->isVisible());
    EXPECT_TRUE(Find<QLabel>(page.get(), "lblJCTSBZ")->isVisible());
    ASSERT_EQ(Find<QComboBox>(page.get(), "EcombJCTSBZ")->count(), 2);
    EXPECT_EQ(Find<QComboBox>(page.get(), "EcombJCTSBZ")->currentIndex(), 0) << "the empty entry first";
    ASSERT_TRUE(page->NewExamRequest());
    Find<TInputEditBDE>(page.get(), "IptEdtJcxm")->setText(QStringLiteral("清创缝合"));
    Find<TInputEditBDE>(page.get(), "IptEdtJcxm")->SelectedValues = QStringList{"清创缝合", "96006", "次", "ZL04"};
    page->IptEdtJcxmExit();
    EXPECT_EQ(s(page->PanelEntry().BH0000), "") << "no choice, no code";
    Find<QComboBox>(page.get(), "EcombJCTSBZ")->setCurrentIndex(Find<QComboBox>(page.get(), "EcombJCTSBZ")->findText(QStringLiteral("高血压")));
    EXPECT_EQ(s(page->PanelEntry().BH0000), "TS01");

    frame.tag = PageTag::Lab;
    LabPage lab;
    lab.Attach(&frame);
    lab.show();
    frame.visit.EditFlagExam = 0;
    lab.ShowPage();
    ASSERT_EQ(Find<QComboBox>(&lab, "ExpandComboBox1")->count(), 2);
    ASSERT_TRUE(lab.NewLabRequest());
    Find<TInputEditBDE>(&lab, "IptEdtJyxm")->setText(QStringLiteral("血常规"));
    Find<TInputEditBDE>(&lab, "IptEdtJyxm")->SelectedValues = QStringList{"血常规", "96005", "次", "JY01"};
    lab.IptEdtJyxmExit();
    Find<QComboBox>(&lab, "ExpandComboBox1")->setCurrentIndex(1);
    ASSERT_TRUE(lab.PostLabEntry());
    EXPECT_EQ(s(lab.Requests().Lines().back().BH0000 + u'|' + lab.Requests().Lines().back().MC0000), "TS01|高血压");

    // A self-paying patient: the combos hidden and emptied.
    frame.visit.EditFlagLab = 0;
    c.visibility = SpecialDiseaseControls::Hidden;
    c.entries = SpecialDiseaseControls::Clear;
    frame.tag = PageTag::Exam;
    ASSERT_TRUE(page->LoadExamRequests());
    EXPECT_FALSE(Find<QComboBox>(page.get(), "EcombJCTSBZ")->isVisible());
    EXPECT_EQ(Find<QComboBox>(page.get(), "EcombJCTSBZ")->count(), 0);
    EXPECT_EQ(s(page->PanelEntry().BH0000), "");
}

// The catalogue lab page in list mode: the specialties in their list order, a specialty's
// own items (not those of the specialties below it), and the item lookup bringing a panel's
// detail items, all ticked, each saved as a request of its own for 检验科. In tree mode the
// list gives way to the code tree.
TEST_F(ExamPageTest, TheCatalogueLabPageListsSpecialtiesAndBringsAnItemsDetails)
{
    admin().exec("INSERT INTO BM_JYZYZB (ZYZBID, ZYZBBH, ZYZBMC, XSXH00) VALUES (961, '96', '临床', 2), "
                 "(962, '9601', '血液', 1), (963, '97', '生化', 3)");
    admin().exec("UPDATE BM_ZLZD00 SET ZYZBID = 961 WHERE ZLXMID = 96005");
    admin().exec("UPDATE BM_ZLZD00 SET ZYZBID = 962 WHERE ZLXMID = 96051");
    frame.tag = PageTag::LabLN;
    LabCataloguePage lab;
    lab.Attach(&frame);
    lab.ApplySettings(EncounterPageSettings{});
    lab.resize(900, 600);
    lab.show();
    const bool loaded = lab.LoadLabRequestsLN();
    QStringList specialties;
    for (int r = 0; r < Find<QTableWidget>(&lab, "DBGridEhZY")->rowCount(); ++r)
        specialties << Find<QTableWidget>(&lab, "DBGridEhZY")->item(r, 0)->text();
    QStringList firstItems;
    for (const LabCatalogueRow& r : lab.Rows())
        firstItems << r.ZLXMJC;
    Find<QTableWidget>(&lab, "DBGridEhZY")->setCurrentCell(1, 0);
    QStringList secondItems;
    for (const LabCatalogueRow& r : lab.Rows())
        secondItems << r.ZLXMJC;

    Find<TInputEditBDE>(&lab, "IptEdtJyZxxm_LN")->setText(QStringLiteral("血常规"));
    Find<TInputEditBDE>(&lab, "IptEdtJyZxxm_LN")->SelectedValues = QStringList{"血常规", "96005", "次", "JY01"};
    lab.IptEdtJyZxxm_LNExit();
    const std::vector<LabCatalogueRow> details = lab.Rows();
    admin().exec("UPDATE BM_ZLZD00 SET ZYZBID = NULL WHERE ZLXMID IN (96005, 96051)");
    admin().exec("DELETE FROM BM_JYZYZB WHERE ZYZBID IN (961, 962, 963)");
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(Find<QTableWidget>(&lab, "DBGridEhZY")->isVisible());
    EXPECT_FALSE(Find<QTreeWidget>(&lab, "tv_ZYZB")->isVisible());
    EXPECT_EQ(s(specialties.join(u',')), "血液,临床,生化");
    EXPECT_EQ(s(firstItems.join(u',')), "白细胞计数") << "the first specialty's own item";
    EXPECT_EQ(s(secondItems.join(u',')), "血常规");
    ASSERT_EQ(details.size(), 2u);
    EXPECT_EQ(s(details[0].ZLXMJC + u',' + details[1].ZLXMJC), "白细胞计数,红细胞计数");
    EXPECT_TRUE(details[0].ticked && details[1].ticked);
    EXPECT_EQ(Find<QTableWidget>(&lab, "DBGridEhJyzxxm_LN")->item(1, 0)->checkState(), Qt::Checked);

    const SaveVisitValues sv = saveVisit(PageTag::LabLN);
    SaveRun run(db, sv);
    IVisitSavePart* part = lab.SaveParts().at(0);
    ASSERT_TRUE(writePart(part, run));
    EXPECT_EQ(s(committed("select string_agg(ZLXMID || ':' || YJKSBH, ',' order by ZLXMID) from YJ_YW0000")),
              "96051:6203,96052:6203");

    EncounterPageSettings tree;
    tree.labSpecialtyTree = true;
    lab.ApplySettings(tree);
    EXPECT_TRUE(Find<QTreeWidget>(&lab, "tv_ZYZB")->isVisible());
    EXPECT_FALSE(Find<QTableWidget>(&lab, "DBGridEhZY")->isVisible());
}

// With YS_JCJYMRSTJLZD "Y" a new exam without a diagnosis takes the one of the visit's first
// exam request, name and code; otherwise it is saved without one.
TEST_F(ExamPageTest, AnEmptyDiagnosisTakesTheFirstExamsWhenAsked)
{
    examRequest("0000000000", 96004, "2", Doctor, Radiology);  // first in the list
    admin().exec("UPDATE YJ_YW0000 SET ZDMC00 = '肺炎', ZDID00 = 'J18.9' WHERE YJDJH0 = '0000000000'");
    const SaveVisitValues sv = saveVisit(PageTag::Exam);
    for (const char* setting : {"N", "Y"}) {
        SCOPED_TRACE(setting);
        WsParams.YS_JCJYMRSTJLZD = QLatin1String(setting) == QLatin1String("Y");
        ASSERT_TRUE(page->LoadExamRequests());
        ASSERT_TRUE(page->NewExamRequest());
        Find<TInputEditBDE>(page.get(), "IptEdtJcxm")->setText(QStringLiteral("清创缝合"));
        Find<TInputEditBDE>(page.get(), "IptEdtJcxm")->SelectedValues = QStringList{"清创缝合", "96006", "次", "ZL04"};
        page->IptEdtJcxmExit();
        Find<QTableWidget>(page.get(), "DBGridEhJczxm")->item(0, 0)->setCheckState(Qt::Checked);
        SaveRun run(db, sv);
        IVisitSavePart* part = page->SaveParts().at(0);
        ASSERT_TRUE(writePart(part, run));
        boxes.answer(IMessageBoxes::No);
        part->AfterCommit(run);
        boxes.take();
        frame.visit.EditFlagExam = 0;
    }
    EXPECT_EQ(s(committed("select string_agg(COALESCE(ZDMC00, '') || ':' || COALESCE(ZDID00, ''), ',' order by "
                          "YJDJH0) from YJ_YW0000 where ZLXMID = 96006")),
              ":,肺炎:J18.9");
}

// The lab list: "检验申请单估计" prices an open request of the doctor's own and refuses
// another doctor's and a charged one; "文字报告" and the double click show a reported
// request's stored report.
// 下一单 while an exam is being written: the list shows the exams of the patient's other
// visit (its id above this one's), the one the doctor picks there fills the panel of the
// new request (the request being written stays new), and the button gives up when no
// further visit is left.
TEST_F(ExamPageTest, AnEarlierVisitsExamIsQuotedIntoThePanel)
{
    request("0000096071", 96004, "2", 1, EarlierVisit, OtherDoctor, 6201);
    admin().exec("UPDATE YJ_YW0000 SET ZYHGHH = '96201', ZLXMJC = '胸部正位片', BZ0000 = '胸部' WHERE YJDJH0 = "
                 "'0000096071'");
    examRequest("0000096072", 96001, "0");
    page->ShowPage();
    ASSERT_EQ(Find<RequestListGrid>(page.get(), "DBGridEhJcxm")->rowCount(), 1);
    ASSERT_TRUE(page->NewExamRequest());
    ASSERT_EQ(frame.visit.EditFlagExam, 2);

    page->Quote(true);
    ASSERT_EQ(Find<RequestListGrid>(page.get(), "DBGridEhJcxm")->rowCount(), 1) << "the other visit's exam";
    EXPECT_EQ(s(Find<RequestListGrid>(page.get(), "DBGridEhJcxm")->item(0, 0)->text()), "胸部正位片");
    EXPECT_EQ(frame.visit.State.FQuoteVisitId, DbId(EarlierVisit));
    pick("0000096071");
    EXPECT_EQ(s(Find<TInputEditBDE>(page.get(), "IptEdtJcxm")->text()), "胸部正位片");
    EXPECT_EQ(s(Find<QLineEdit>(page.get(), "EdtBzJc")->text()), "胸部");
    EXPECT_EQ(Find<QComboBox>(page.get(), "ECmbJcks")->currentData().toString().trimmed(), QStringLiteral("6201"));
    EXPECT_EQ(s(frame.visit.CurOperYwdh.ExamYJDJH0), "0") << "still a new request";
    EXPECT_EQ(page->PanelEntry().ZLXMID.trimmed(), QStringLiteral("96004"));

    page->Quote(true);
    EXPECT_FALSE(frame.CommandEnabled(EncounterCommand::TBtnLast)) << "no visit after it";
    EXPECT_TRUE(frame.CommandEnabled(EncounterCommand::TBtnPrev));
    EXPECT_EQ(frame.visit.State.FQuoteVisitId, DbId(EarlierVisit));
}

// The same on the lab page: the other visit's lab tests are listed beside the test the
// doctor has entered so far (which stays for the save), and the one picked fills the panel.
TEST_F(ExamPageTest, AnEarlierVisitsLabTestIsQuotedBesideTheEnteredOnes)
{
    request("0000096081", 96005, "2", 1, EarlierVisit, OtherDoctor, Laboratory);
    admin().exec("UPDATE YJ_YW0000 SET ZYHGHH = '96201', ZLXMJC = '血常规' WHERE YJDJH0 = '0000096081'");
    admin().exec("INSERT INTO YJ_YWMX00 (YJDJH0, ZLXMID, XMMC00) VALUES ('0000096081', 96051, '白细胞计数')");
    frame.tag = PageTag::Lab;
    LabPage lab;
    lab.Attach(&frame);
    lab.show();
    lab.ShowPage();
    ASSERT_TRUE(lab.NewLabRequest());
    ASSERT_EQ(frame.visit.EditFlagLab, 2);
    LabLine entered;
    entered.ZLXMID = QStringLiteral("96005");
    entered.ZLXMJC = QStringLiteral("血常规");
    entered.ZJXGBZ = QStringLiteral("1");
    entered.TEMPDJH = 1;
    lab.Requests().Lines().push_back(entered);

    lab.Quote(true);
    ASSERT_EQ(Find<RequestListGrid>(&lab, "DBGridEhJyxm")->rowCount(), 2);
    EXPECT_EQ(s(Find<RequestListGrid>(&lab, "DBGridEhJyxm")->item(0, 1)->text()), "0000096081");
    EXPECT_EQ(lab.Requests().Lines().back().ZJXGBZ, QStringLiteral("1")) << "the entered test stays for the save";
    Find<RequestListGrid>(&lab, "DBGridEhJyxm")->setCurrentCell(0, 1);
    EXPECT_EQ(s(Find<TInputEditBDE>(&lab, "IptEdtJyxm")->text()), "血常规");
    EXPECT_EQ(s(frame.visit.CurOperYwdh.LabYJDJH0), "0") << "still a new request";
}

TEST_F(ExamPageTest, TheLabListPricesOpenRequestsAndShowsReports)
{
    examRequest("0000096041", 96005, "0", Doctor, Laboratory);
    examRequest("0000096042", 96005, "1", OtherDoctor, Laboratory);
    examRequest("0000096043", 96005, "2", Doctor, Laboratory);
    examRequest("0000096044", 96005, "4", Doctor, Laboratory);
    admin().exec("INSERT INTO YJ_YWJCBG (YJDJH0, JCSJ00, ZDJG00, JGBG00) VALUES ('0000096044', '白细胞偏高', "
                 "'细菌感染可能', convert_to('白细胞计数 12.5', 'UTF8'))");
    frame.tag = PageTag::Lab;
    LabPage lab;
    lab.Attach(&frame);
    lab.show();
    lab.ShowPage();
    ASSERT_EQ(Find<RequestListGrid>(&lab, "DBGridEhJyxm")->rowCount(), 4);
    const auto pickLab = [&](const QString& no) {
        for (int r = 0; r < Find<RequestListGrid>(&lab, "DBGridEhJyxm")->rowCount(); ++r)
            if (Find<RequestListGrid>(&lab, "DBGridEhJyxm")->item(r, 1)->text() == no)
                Find<RequestListGrid>(&lab, "DBGridEhJyxm")->setCurrentCell(r, 1);
        return Find<RequestListGrid>(&lab, "DBGridEhJyxm")->currentRow();
    };
    pickLab("0000096041");
    QString title;
    dialogs.expect("TfrmYs_XmjjSingle", [&](QWidget* w) {
        title = w->windowTitle();
        return int(QDialog::Rejected);
    });
    lab.MyJYGJClick();
    EXPECT_EQ(s(title), "检验申请单\"血常规\"定价");
    pickLab("0000096042");
    lab.MyJYGJClick();
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("不是医师本人自己开的项目，不能计价！"));
    pickLab("0000096043");
    lab.MyJYGJClick();
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("该检验项目已经收费或已执行,不能估价！"));

    const int reported = pickLab("0000096044");
    QStringList shown;
    dialogs.expect("FrmYs_wzbg", [&](QWidget* w) {
        auto* report = static_cast<TFrmYs_wzbg*>(w);
        shown << report->mmo_jcsj->toPlainText() << report->mmo_zdjg->toPlainText();
        return int(QDialog::Accepted);
    });
    lab.mni_jywzbgClick();
    dialogs.expect("frmYs_JCBG", [&](QWidget* w) {
        shown << static_cast<TfrmYs_JCBG*>(w)->RichEdit1->toPlainText().trimmed();
        return int(QDialog::Accepted);
    });
    emit Find<RequestListGrid>(&lab, "DBGridEhJyxm")->cellDoubleClicked(reported, 1);
    EXPECT_EQ(s(shown.join(u'|')), "白细胞偏高|细菌感染可能|白细胞计数 12.5");
    admin().exec("DELETE FROM YJ_YWJCBG");
}

// The merged catalogue page ("诊 疗"): the category combo lists the items of a class, a tick
// gives an item without a department its executing one (a lab item 检验科), and a letter in
// the department cell opens the picker over the cell: the item's receiving departments
// and, for an item its ordering department executes, the login department besides. The
// picked department is what the save writes.
TEST_F(ExamPageTest, TheCatalogueLabPagesCategoryComboAndDepartmentPicker)
{
    WsParams.YS_JCSSZLLRFL = false;
    WsParams.YS_JYXMLRFS_HB = LabPanel::Combined;
    admin().exec("INSERT INTO BM_JYZYZB (ZYZBID, ZYZBBH, ZYZBMC, XSXH00) VALUES (961, '96', '临床', 1)");
    admin().exec("DELETE FROM XT_XMFWFX");
    admin().exec("INSERT INTO XT_XMFWFX (SQXMKS, ZLXMID, JSKS00, KSXMID) VALUES (6101, 96052, 6202, 1)");
    admin().exec("UPDATE BM_BMBM00 SET PYSM00 = lower(PYSM00)");
    frame.tag = PageTag::LabLN;
    LabCataloguePage lab;
    lab.Attach(&frame);
    EncounterPageSettings settings;
    settings.combinedEntry = true;
    settings.categoryTreeLN = true;
    lab.ApplySettings(settings);
    lab.resize(1000, 600);
    lab.show();
    const bool loaded = lab.LoadLabRequestsLN();
    QStringList classes;
    for (int i = 0; i < Find<QComboBox>(&lab, "TCMB_XMFL_LN")->count(); ++i)
        classes << Find<QComboBox>(&lab, "TCMB_XMFL_LN")->itemText(i);
    // The doctor steps down the combo to 检验.
    Find<QComboBox>(&lab, "TCMB_XMFL_LN")->setFocus();
    while (Find<QComboBox>(&lab, "TCMB_XMFL_LN")->currentText() != QStringLiteral("检验") &&
           Find<QComboBox>(&lab, "TCMB_XMFL_LN")->currentIndex() + 1 < Find<QComboBox>(&lab, "TCMB_XMFL_LN")->count())
        QTest::keyClick(Find<QComboBox>(&lab, "TCMB_XMFL_LN"), Qt::Key_Down);
    QStringList items;
    for (const LabCatalogueRow& r : lab.Rows())
        items << r.ZLXMJC;
    admin().exec("DELETE FROM BM_JYZYZB WHERE ZYZBID = 961");
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(Find<QComboBox>(&lab, "TCMB_XMFL_LN")->isVisible());
    ASSERT_FALSE(classes.isEmpty());
    EXPECT_EQ(s(classes.first()), "全部");
    EXPECT_TRUE(classes.contains(QStringLiteral("检验"))) << s(classes.join(u','));
    ASSERT_EQ(s(items.join(u',')), "血常规,白细胞计数,红细胞计数");

    // Ticking 白细胞计数 (no department of its own) names 检验科.
    Find<QTableWidget>(&lab, "DBGridEhJyzxxm_LN")->item(1, 0)->setCheckState(Qt::Checked);
    EXPECT_EQ(s(Find<QTableWidget>(&lab, "DBGridEhJyzxxm_LN")->item(1, 4)->text()), "检验科");
    Find<QTableWidget>(&lab, "DBGridEhJyzxxm_LN")->item(2, 0)->setCheckState(Qt::Checked);

    // The picker over 红细胞计数's department cell: 治疗室 receives it from 内科.
    auto pick = [&](int row, const QString& letters, int expectedRows) {
        Find<QTableWidget>(&lab, "DBGridEhJyzxxm_LN")->setFocus();
        Find<QTableWidget>(&lab, "DBGridEhJyzxxm_LN")->setCurrentCell(row, 4);
        QTest::keyClicks(Find<QTableWidget>(&lab, "DBGridEhJyzxxm_LN"), letters.left(1));
        ASSERT_TRUE(Find<TInputEditBDE>(&lab, "IptEdtYJKS_LN")->isVisible());
        EXPECT_EQ(Find<TInputEditBDE>(&lab, "IptEdtYJKS_LN")->geometry().topLeft(),
                  Find<QTableWidget>(&lab, "DBGridEhJyzxxm_LN")->visualRect(Find<QTableWidget>(&lab, "DBGridEhJyzxxm_LN")->currentIndex()).topLeft());
        QTest::keyClicks(Find<TInputEditBDE>(&lab, "IptEdtYJKS_LN"), letters.mid(1, 1));
        QCoreApplication::processEvents();
        TfrmdisplayinputBDE* hint = Find<TInputEditBDE>(&lab, "IptEdtYJKS_LN")->hintWindow();
        ASSERT_TRUE(hint && hint->isVisible());
        QTest::keyClicks(hint->SearchEdit(), letters.mid(2));
        QCoreApplication::processEvents();
        ASSERT_EQ(hint->rowCount(), expectedRows) << s(letters);
        QTest::keyClick(hint->SearchEdit(), Qt::Key_Return);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_FALSE(Find<TInputEditBDE>(&lab, "IptEdtYJKS_LN")->isVisible());
    };
    pick(2, QStringLiteral("zls"), 1);
    EXPECT_EQ(s(Find<QTableWidget>(&lab, "DBGridEhJyzxxm_LN")->item(2, 4)->text()), "治疗室");
    // 内科 is not among 红细胞计数's receiving departments.
    Find<QTableWidget>(&lab, "DBGridEhJyzxxm_LN")->setCurrentCell(2, 4);
    QTest::keyClicks(Find<QTableWidget>(&lab, "DBGridEhJyzxxm_LN"), QStringLiteral("n"));
    ASSERT_TRUE(Find<TInputEditBDE>(&lab, "IptEdtYJKS_LN")->isVisible());
    QTest::keyClicks(Find<TInputEditBDE>(&lab, "IptEdtYJKS_LN"), QStringLiteral("k"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(!Find<TInputEditBDE>(&lab, "IptEdtYJKS_LN")->hintWindow()->isVisible() || Find<TInputEditBDE>(&lab, "IptEdtYJKS_LN")->hintWindow()->rowCount() == 0);
    // The hint list closed, the doctor clicks back into the list.
    if (Find<TInputEditBDE>(&lab, "IptEdtYJKS_LN")->hintWindow()->isVisible())
        QTest::keyClick(Find<TInputEditBDE>(&lab, "IptEdtYJKS_LN")->hintWindow()->SearchEdit(), Qt::Key_Escape);
    Find<TInputEditBDE>(&lab, "IptEdtYJKS_LN")->hintWindow()->hide();
    lab.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&lab));
    Find<TInputEditBDE>(&lab, "IptEdtYJKS_LN")->setFocus();
    QCoreApplication::processEvents();
    Find<QTableWidget>(&lab, "DBGridEhJyzxxm_LN")->setFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(Find<TInputEditBDE>(&lab, "IptEdtYJKS_LN")->isVisible());
    EXPECT_EQ(s(Find<QTableWidget>(&lab, "DBGridEhJyzxxm_LN")->item(2, 4)->text()), "治疗室") << "a text without a choice changes nothing";
    // Executed by the ordering department: 内科 besides 治疗室.
    admin().exec("UPDATE BM_ZLZD00 SET DLKSZX = 'Y' WHERE ZLXMID = 96052");
    pick(2, QStringLiteral("nk"), 1);
    admin().exec("UPDATE BM_ZLZD00 SET DLKSZX = 'N' WHERE ZLXMID = 96052");
    EXPECT_EQ(s(Find<QTableWidget>(&lab, "DBGridEhJyzxxm_LN")->item(2, 4)->text()), "内科");
    pick(2, QStringLiteral("zls"), 1);

    const SaveVisitValues sv = saveVisit(PageTag::LabLN);
    SaveRun run(db, sv);
    IVisitSavePart* part = lab.SaveParts().at(0);
    ASSERT_TRUE(writePart(part, run, false));
    EXPECT_EQ(s(committed("select string_agg(ZLXMID || ':' || YJKSBH, ',' order by ZLXMID) from YJ_YW0000")),
              "96051:6203,96052:6202");
    admin().exec("DELETE FROM XT_XMFWFX");
}

// 冲销 on the catalogue lab page: the button follows the current request (charged and not
// reversed yet); the request is cancelled as on the lab page, its copy made on request.
TEST_F(ExamPageTest, TheCatalogueLabPageCancelsAChargedRequest)
{
    examRequest("0000096031", 96005, "2", Doctor, Laboratory);
    examRequest("0000096032", 96005, "0", Doctor, Laboratory);
    admin().exec("UPDATE YJ_YW0000 SET YJFZH0 = YJDJH0::numeric");
    WsParams.MZYS_CXSFTSFZ = true;
    frame.tag = PageTag::LabLN;
    LabCataloguePage lab;
    lab.Attach(&frame);
    lab.ApplySettings(EncounterPageSettings{});
    lab.resize(1000, 600);
    lab.show();
    ASSERT_TRUE(lab.LoadLabRequestsLN());
    ASSERT_EQ(Find<QTableWidget>(&lab, "DBGridEhJyxmLN")->rowCount(), 2);
    auto rowOfNo = [&](const char* no) {
        for (int r = 0; r < Find<QTableWidget>(&lab, "DBGridEhJyxmLN")->rowCount(); ++r)
            if (Find<QTableWidget>(&lab, "DBGridEhJyxmLN")->item(r, 1)->text() == QLatin1String(no))
                return r;
        return -1;
    };
    Find<QTableWidget>(&lab, "DBGridEhJyxmLN")->setCurrentCell(rowOfNo("0000096032"), 3);
    EXPECT_FALSE(frame.CommandEnabled(EncounterCommand::TBtnCXCF)) << "an open request";
    Find<QTableWidget>(&lab, "DBGridEhJyxmLN")->setCurrentCell(rowOfNo("0000096031"), 3);
    EXPECT_TRUE(frame.CommandEnabled(EncounterCommand::TBtnCXCF));
    boxes.answer(IMessageBoxes::Yes);
    boxes.answer(IMessageBoxes::Yes);
    lab.CancelChargedDocument();
    EXPECT_EQ(s(texts().join(u'|')), "确实要冲销检验单\"血常规\"吗?|冲销成功！|是否复制该检验单?");
    EXPECT_EQ(s(committed("select string_agg(SL0000::int || ':' || XMZT00, ',' order by SL0000) from YJ_YW0000 "
                          "where CXDJH0 = '0000096031'")),
              "-1:0,1:0");
    EXPECT_EQ(rowOfNo("0000096031"), -1) << "the reversed request leaves the list";
    EXPECT_EQ(Find<QTableWidget>(&lab, "DBGridEhJyxmLN")->rowCount(), 2) << "the open one and the copy";
}

// The catalogue exam page: a letter in the department cell lays the department lookup over
// it: the item's receiving departments from 内科 (or, executed by the ordering department,
// only the visit's treating department); Enter goes on to the quantity. The save writes
// the chosen department; with request forms in use it asks "是否编辑电子申请单?" for the new
// request and on Yes edits and stores its form; a request with a form is not asked again.
TEST_F(ExamPageTest, TheCatalogueExamPagesDepartmentLookupAndFormQuestion)
{
    admin().exec("INSERT INTO BM_JCMLMX (JCMLID, JCMLMC, FLID00, CC0000, PXH000) VALUES (971, '放射', 0, 1, 1)");
    admin().exec("UPDATE BM_ZLZD00 SET JCMLID = 971 WHERE ZLXMID = 96004");
    admin().exec("DELETE FROM XT_XMFWFX");
    admin().exec("INSERT INTO XT_XMFWFX (SQXMKS, ZLXMID, JSKS00, KSXMID) VALUES (6101, 96004, 6201, 1)");
    admin().exec("UPDATE BM_BMBM00 SET PYSM00 = lower(PYSM00)");
    Program().TemplateDir = dir.path() + "/Templet/";
    QByteArray tpl = QByteArray("<form>{姓名} {检查项目}</form>");
    CompressStream(tpl, StoreDefault);
    admin().exec("delete from YS_SQDGS0");
    admin().exec({"insert into YS_SQDGS0 (SQDID0, SQDMC0, SQDNR0, SYBZ00) values (71, '放射检查申请单', ?, 'Y')", {tpl}});
    std::vector<QString> edited;
    auto editor = [&](const RequestFormEdit& e) {
        edited.push_back(e.fileName);
        QFile f(e.fileName);
        QString text;
        if (f.open(QIODevice::ReadOnly))
            text = QString::fromUtf8(f.readAll());
        f.close();
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write((text + "#").toUtf8());
        return true;
    };
    frame.tag = PageTag::ExamLN;
    ExamCataloguePage catalogue(nullptr, editor);
    catalogue.Attach(&frame);
    catalogue.resize(1000, 600);
    catalogue.show();
    catalogue.ShowPage();
    const int catalogues = Find<QTreeWidget>(&catalogue, "TreeViewYZFL")->topLevelItemCount();
    if (catalogues > 0)
        Find<QTreeWidget>(&catalogue, "TreeViewYZFL")->setCurrentItem(Find<QTreeWidget>(&catalogue, "TreeViewYZFL")->topLevelItem(0));
    admin().exec("UPDATE BM_ZLZD00 SET JCMLID = NULL WHERE ZLXMID = 96004");
    admin().exec("DELETE FROM BM_JCMLMX");
    ASSERT_EQ(catalogues, 1);
    ASSERT_EQ(Find<QTableWidget>(&catalogue, "DBGridEhJCZLZD")->rowCount(), 1);
    EXPECT_EQ(s(Find<QTableWidget>(&catalogue, "DBGridEhJCZLZD")->item(0, ExamCataloguePage::ColDepartment)->text()), "") << "no valid executing department";
    Find<QTableWidget>(&catalogue, "DBGridEhJCZLZD")->item(0, 0)->setCheckState(Qt::Checked);

    // Letters typed in the department cell, narrowed in the hint list; the rows it lists.
    auto lookup = [&](const QString& letters) {
        Find<QTableWidget>(&catalogue, "DBGridEhJCZLZD")->setFocus();
        Find<QTableWidget>(&catalogue, "DBGridEhJCZLZD")->setCurrentCell(0, ExamCataloguePage::ColDepartment);
        QTest::keyClicks(Find<QTableWidget>(&catalogue, "DBGridEhJCZLZD"), letters.left(1));
        EXPECT_TRUE(Find<TInputEditBDE>(&catalogue, "IptEdtJCZXKS")->isVisible());
        QTest::keyClicks(Find<TInputEditBDE>(&catalogue, "IptEdtJCZXKS"), letters.mid(1, 1));
        QCoreApplication::processEvents();
        TfrmdisplayinputBDE* hint = Find<TInputEditBDE>(&catalogue, "IptEdtJCZXKS")->hintWindow();
        if (!hint || !hint->isVisible())
            return 0;
        QTest::keyClicks(hint->SearchEdit(), letters.mid(2));
        QCoreApplication::processEvents();
        return hint->rowCount();
    };
    auto choose = [&] {
        QTest::keyClick(Find<TInputEditBDE>(&catalogue, "IptEdtJCZXKS")->hintWindow()->SearchEdit(), Qt::Key_Return);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    };
    auto leave = [&] {
        if (Find<TInputEditBDE>(&catalogue, "IptEdtJCZXKS")->hintWindow()->isVisible())
            QTest::keyClick(Find<TInputEditBDE>(&catalogue, "IptEdtJCZXKS")->hintWindow()->SearchEdit(), Qt::Key_Escape);
        Find<TInputEditBDE>(&catalogue, "IptEdtJCZXKS")->hintWindow()->hide();
        catalogue.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&catalogue));
        Find<TInputEditBDE>(&catalogue, "IptEdtJCZXKS")->setFocus();
        QCoreApplication::processEvents();
        Find<QTableWidget>(&catalogue, "DBGridEhJCZLZD")->setFocus();
        QCoreApplication::processEvents();
        EXPECT_FALSE(Find<TInputEditBDE>(&catalogue, "IptEdtJCZXKS")->isVisible());
    };
    admin().exec("UPDATE BM_ZLZD00 SET DLBQZX = 'Y' WHERE ZLXMID = 96004");
    EXPECT_EQ(lookup(QStringLiteral("fsk")), 0) << "executed by the ordering department: not 放射科";
    leave();
    EXPECT_EQ(lookup(QStringLiteral("nk")), 1) << "the visit's treating department";
    leave();
    admin().exec("UPDATE BM_ZLZD00 SET DLBQZX = 'N' WHERE ZLXMID = 96004");
    EXPECT_EQ(s(Find<QTableWidget>(&catalogue, "DBGridEhJCZLZD")->item(0, ExamCataloguePage::ColDepartment)->text()), "") << "left without a choice";
    EXPECT_EQ(lookup(QStringLiteral("nk")), 0) << "内科 does not receive it";
    leave();
    ASSERT_EQ(lookup(QStringLiteral("fsk")), 1);
    choose();
    EXPECT_FALSE(Find<TInputEditBDE>(&catalogue, "IptEdtJCZXKS")->isVisible());
    EXPECT_EQ(s(Find<QTableWidget>(&catalogue, "DBGridEhJCZLZD")->item(0, ExamCataloguePage::ColDepartment)->text()), "放射科");
    EXPECT_EQ(Find<QTableWidget>(&catalogue, "DBGridEhJCZLZD")->currentColumn(), ExamCataloguePage::ColQuantity) << "on to the quantity";
    admin().exec("DELETE FROM XT_XMFWFX");

    WsParams.YS_YSXMSQD = true;
    const SaveVisitValues sv = saveVisit(PageTag::ExamLN);
    SaveRun run(db, sv);
    IVisitSavePart* part = catalogue.SaveParts().at(0);
    ASSERT_TRUE(writePart(part, run));
    boxes.answer(IMessageBoxes::Yes);
    part->AfterCommit(run);
    part->AfterVisitShown(run);
    const auto asked = boxes.take();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(s(asked[0].text + u'|' + asked[0].caption), "是否编辑电子申请单?|询问?");
    EXPECT_EQ(edited.size(), 1u);
    EXPECT_EQ(s(committed("select ZLXMID || ':' || YJKSBH || ':' || (SQID00 > 0) from YJ_YW0000")), "96004:6201:true");
    const QString number = committed("select YJDJH0 from YJ_YW0000");
    catalogue.AskRequestForms({number});
    EXPECT_EQ(boxes.take().size(), 0u) << "a request with its form is not asked again";
}

// The special-disease window as a test stands in for it: what it was asked, what it answers.
class RecordingDiseaseChoice : public ISpecialDiseaseChoice {
public:
    std::optional<QString> Choose(const SpecialDiseaseChoiceInput& ask) override
    {
        asks.push_back(ask);
        return answer;
    }
    std::vector<SpecialDiseaseChoiceInput> asks;
    std::optional<QString> answer;
};

// The special-disease window at the pages' show for an insured patient whose scheme has
// special diseases: the exam page asks once per visit (switch "D") and its new request
// preselects the chosen disease; the lab page asks once while the doctor stays (a closed
// window keeps the visit's choice) and its new entry preselects it; with the switch off
// nothing is asked. The catalogue pages ask at every show (with the item narrowing on and
// the ask-on-entry switch off) and select the choice in their combos, which the catalogue
// lab page's save passes on.
TEST_F(ExamPageTest, TheSpecialDiseaseWindowAtThePagesShow)
{
    showSpecialDiseases();
    frame.visit.CurBrxx.ybzxlb = "1";
    // The scheme knows the patient's classes: the catalogue lists its items for him.
    frame.visit.CurBrxx.YBBRLB = "11";
    frame.visit.CurBrxx.FBBH00 = "3";
    admin().exec("INSERT INTO BM_YBBRLB (BRLBMC, YBZXLB, YBBRLB, FBBH00) VALUES ('职工', '1', '11', '3')");
    const auto classes = qScopeGuard([this] { admin().exec("DELETE FROM BM_YBBRLB WHERE BRLBMC = '职工'"); });
    frame.visit.State.FSpecialDiseaseCatalogue = true;
    WsParams.MZYS_YBTSBZ = true;
    WsParams.YS_SFTCXZTSBZCT = SpecialDiseaseAsk::D;
    WsParams.YS_LXLRJCJYSFBDCTCTSBZTS = true;
    auto choice = std::make_shared<RecordingDiseaseChoice>();
    choice->answer = QStringLiteral("TS01");
    page->specialDiseaseChoice = choice;

    page->ShowPage();
    page->ShowPage();
    ASSERT_EQ(choice->asks.size(), 1u) << "once per visit";
    EXPECT_EQ(s(choice->asks[0].ybzxlb + u'|' + QString::number(choice->asks[0].deptNo) + u'|' +
                choice->asks[0].patientId),
              "1|6101|96100");
    EXPECT_EQ(s(frame.visit.State.VisitSpecialDiseaseCode), "TS01");
    ASSERT_TRUE(page->NewExamRequest());
    EXPECT_EQ(s(Find<QComboBox>(page.get(), "EcombJCTSBZ")->currentText()), "高血压");
    frame.visit.EditFlagExam = 0;

    frame.tag = PageTag::Lab;
    LabPage lab;
    lab.Attach(&frame);
    lab.specialDiseaseChoice = choice;
    lab.show();
    choice->answer.reset();
    lab.ShowPage();
    lab.ShowPage();
    EXPECT_EQ(choice->asks.size(), 2u) << "the lab page asks once while it stays";
    EXPECT_EQ(s(frame.visit.State.VisitSpecialDiseaseCode), "TS01") << "closed: the choice stays";
    ASSERT_TRUE(lab.NewLabRequest());
    EXPECT_EQ(s(Find<QComboBox>(&lab, "ExpandComboBox1")->currentText()), "高血压");
    frame.visit.EditFlagLab = 0;

    WsParams.YS_SFTCXZTSBZCT = SpecialDiseaseAsk::No;
    frame.visit.State.FLabSpecialDiseaseAsked = false;
    frame.visit.State.FExamSpecialDiseaseAsked = false;
    lab.ShowPage();
    frame.tag = PageTag::Exam;
    page->ShowPage();
    EXPECT_EQ(choice->asks.size(), 2u) << "switch off: never asked";

    WsParams.YS_SFTCXZTSBZCT = SpecialDiseaseAsk::Y;
    WsParams.YS_TSBZXZCFXM = YesNoM::Yes;
    WsParams.YS_LXLRJCJYSFBDCTCTSBZTS = false;
    choice->answer = QStringLiteral("TS01");
    admin().exec("INSERT INTO BM_JYZYZB (ZYZBID, ZYZBBH, ZYZBMC, XSXH00) VALUES (961, '96', '临床', 1)");
    admin().exec("UPDATE BM_ZLZD00 SET ZYZBID = 961 WHERE ZLXMID = 96005");
    frame.tag = PageTag::LabLN;
    LabCataloguePage labLN;
    labLN.Attach(&frame);
    labLN.ApplySettings(EncounterPageSettings{});
    labLN.specialDiseaseChoice = choice;
    labLN.show();
    labLN.ShowPage();
    labLN.ShowPage();
    admin().exec("UPDATE BM_ZLZD00 SET ZYZBID = NULL WHERE ZLXMID = 96005");
    admin().exec("DELETE FROM BM_JYZYZB WHERE ZYZBID = 961");
    EXPECT_EQ(choice->asks.size(), 4u) << "at every show";
    EXPECT_TRUE(Find<QComboBox>(&labLN, "EcbJytsbzLN")->isVisible());
    EXPECT_EQ(s(Find<QComboBox>(&labLN, "EcbJytsbzLN")->currentText()), "高血压");
    ASSERT_EQ(Find<QTableWidget>(&labLN, "DBGridEhJyzxxm_LN")->rowCount(), 1);
    Find<QTableWidget>(&labLN, "DBGridEhJyzxxm_LN")->item(0, 0)->setCheckState(Qt::Checked);
    const SaveVisitValues sv = saveVisit(PageTag::LabLN);
    SaveRun run(db, sv);
    IVisitSavePart* part = labLN.SaveParts().at(0);
    ASSERT_TRUE(writePart(part, run, false));
    EXPECT_EQ(s(committed("select ZLXMID || ':' || COALESCE(BH0000, '') from YJ_YW0000")), "96005:TS01");

    frame.tag = PageTag::ExamLN;
    ExamCataloguePage examLN;
    examLN.Attach(&frame);
    examLN.specialDiseaseChoice = choice;
    examLN.show();
    examLN.ShowPage();
    EXPECT_EQ(choice->asks.size(), 5u);
    EXPECT_EQ(s(Find<QComboBox>(&examLN, "EcbJctsbzLN")->currentText()), "高血压");
}

// The catalogue lab page's item lists keep to what an insured patient's scheme offers his
// patient and fee class (an unknown class gets only the items that are not charged), to
// the login department's hospital branch, and to the items of a special disease chosen
// while the items follow it; a self-paying patient sees every item of the branch.
TEST_F(ExamPageTest, TheCatalogueLabListKeepsToTheInsuredSchemeTheBranchAndTheChosenDisease)
{
    admin().exec("INSERT INTO BM_ZLZD00 (ZLXMID, ZLXMJC, ZLXMBH, LBBZ00, LBBH00, DW0000) VALUES "
                 "(96090, '尿妊娠试验', 'JY09', '1', '4', '次'), (96091, '分院检验', 'JY10', '1', '4', '次')");
    admin().exec("UPDATE BM_ZLZD00 SET SFJE00 = 12 WHERE ZLXMID = 96091");
    admin().exec("UPDATE BM_ZLZD00 SET FYID00 = 'H9' WHERE ZLXMID = 96091");
    admin().exec("INSERT INTO BM_JYZYZB (ZYZBID, ZYZBBH, ZYZBMC, XSXH00) VALUES (961, '96', '临床', 1)");
    admin().exec("UPDATE BM_ZLZD00 SET ZYZBID = 961 WHERE ZLXMID IN (96005, 96090, 96091)");
    admin().exec("INSERT INTO BM_YBBRLB (BRLBMC, YBZXLB, YBBRLB, FBBH00) VALUES ('职工', '1', '11', '3')");
    admin().exec("INSERT INTO BM_TSBZB0 (YBZXLB, BH0000, MC0000, MLXZBZ) VALUES ('1', 'TS81', '高血压', '0'), "
                 "('1', 'TS82', '血液病', '2')");
    admin().exec("INSERT INTO BM_XMBZ00 (XMBH00, TYPE00, BH0000, YBZXLB) VALUES (96005, '1', 'TS82', '1')");
    const auto restore = qScopeGuard([this] {
        admin().exec("DELETE FROM BM_XMBZ00 WHERE XMBH00 = 96005");
        admin().exec("DELETE FROM BM_TSBZB0 WHERE BH0000 IN ('TS81', 'TS82')");
        admin().exec("DELETE FROM BM_YBBRLB WHERE BRLBMC = '职工'");
        admin().exec("UPDATE BM_ZLZD00 SET ZYZBID = NULL WHERE ZLXMID = 96005");
        admin().exec("DELETE FROM BM_ZLZD00 WHERE ZLXMID IN (96090, 96091)");
        admin().exec("DELETE FROM BM_JYZYZB WHERE ZYZBID = 961");
    });
    const auto listed = [](const std::vector<LabCatalogueRow>& rows) {
        QStringList ids;
        for (const LabCatalogueRow& r : rows)
            ids << r.ZLXMID;
        return s(ids.join(u' '));
    };
    struct Case {
        LabItemScope scope;
        const char* items;
    } cases[] = {
        {{"0", "", "1", "", ""}, "96005 96090"},                // self-paying, the common branch
        {{"0", "", "1", "H9", ""}, "96005 96090 96091"},        // and the login department's branch
        {{"1", "11", "3", "", ""}, "96005 96090"},              // a class the scheme knows
        {{"1", "12", "3", "", ""}, "96090"},                    // unknown: only what is not charged
        {{"1", "11", "3", "", "TS82"}, "96005"},                // a disease of its own items
        {{"1", "11", "3", "", "TS81"}, "96005 96090"},          // a disease of every item
        {{"0", "", "1", "", "TS82"}, "96005 96090"},            // a self-paying patient has none
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(s(k.scope.ybzxlb + u'/' + k.scope.YBBRLB + u'/' + k.scope.hospitalId + u'/' + k.scope.disease));
        EXPECT_EQ(listed(LabSpecialtyItems(db, QStringLiteral("961"), k.scope)), k.items);
        EXPECT_EQ(listed(LabCatalogueItems(db, QStringLiteral("96"), k.scope)), k.items);
    }

    // The page lists for the patient of the visit.
    frame.visit.CurBrxx.ybzxlb = "1";
    frame.visit.CurBrxx.YBBRLB = "12";
    frame.visit.CurBrxx.FBBH00 = "3";
    frame.tag = PageTag::LabLN;
    LabCataloguePage labLN;
    labLN.Attach(&frame);
    labLN.ApplySettings(EncounterPageSettings{});
    labLN.show();
    labLN.ShowPage();
    auto* items = Find<QTableWidget>(&labLN, "DBGridEhJyzxxm_LN");
    ASSERT_EQ(items->rowCount(), 1);
    EXPECT_EQ(s(items->item(0, 2)->text()), "尿妊娠试验");
}

// The special-disease window at the save of the catalogue lab and exam pages, for an
// insured patient whose scheme has special diseases (switch "Y"): with YS_TSBZXZCFXM "N"
// (their show asks nothing) and with "Y" together with YS_LXLRJCJYSFBDCTCTSBZTS "Y", the
// save asks before it writes and the requests carry the choice; with "Y" and the ask-on-
// entry switch "N" the show asked already and the save asks nothing. The choice stays
// selected in the page's combo after the save reads the list again (the exam page's list
// shows it with the saved request), so the next ticked
// items are saved with it too.
TEST_F(ExamPageTest, TheSpecialDiseaseWindowAtTheCataloguePagesSave)
{
    showSpecialDiseases();
    frame.visit.CurBrxx.ybzxlb = "1";
    frame.visit.CurBrxx.YBBRLB = "11";
    frame.visit.CurBrxx.FBBH00 = "3";
    admin().exec("INSERT INTO BM_YBBRLB (BRLBMC, YBZXLB, YBBRLB, FBBH00) VALUES ('职工', '1', '11', '3')");
    const auto classes = qScopeGuard([this] { admin().exec("DELETE FROM BM_YBBRLB WHERE BRLBMC = '职工'"); });
    frame.visit.State.FSpecialDiseaseCatalogue = true;
    WsParams.MZYS_YBTSBZ = true;
    WsParams.YS_SFTCXZTSBZCT = SpecialDiseaseAsk::Y;
    auto choice = std::make_shared<RecordingDiseaseChoice>();
    choice->answer = QStringLiteral("TS01");
    admin().exec("INSERT INTO BM_JYZYZB (ZYZBID, ZYZBBH, ZYZBMC, XSXH00) VALUES (961, '96', '临床', 1)");
    admin().exec("UPDATE BM_ZLZD00 SET ZYZBID = 961 WHERE ZLXMID = 96005");
    admin().exec("INSERT INTO BM_JCMLMX (JCMLID, JCMLMC, FLID00, CC0000, PXH000) VALUES (971, '放射', 0, 1, 1)");
    admin().exec("UPDATE BM_ZLZD00 SET JCMLID = 971 WHERE ZLXMID = 96004");
    admin().exec("INSERT INTO XT_KSZXXM (ZLXMID, ZXKSBH, YXBZ00) VALUES (96004, 6201, 'Y')");
    const auto restore = qScopeGuard([this] {
        admin().exec("UPDATE BM_ZLZD00 SET ZYZBID = NULL, JCMLID = NULL WHERE ZLXMID IN (96004, 96005)");
        admin().exec("DELETE FROM BM_JYZYZB WHERE ZYZBID = 961");
        admin().exec("DELETE FROM BM_JCMLMX WHERE JCMLID = 971");
        admin().exec("DELETE FROM XT_KSZXXM WHERE ZLXMID = 96004");
    });
    // The page's item ticked, then the visit's save as the window runs it.
    const auto save = [&](IEncounterPage& shown, QWidget& widget, const char* items, PageTag tag) {
        Find<QTableWidget>(&widget, items)->item(0, 0)->setCheckState(Qt::Checked);
        const SaveVisitValues sv = saveVisit(tag);
        SaveRun run(db, sv);
        IVisitSavePart* part = shown.SaveParts().at(0);
        if (!writePart(part, run))
            return false;
        part->AfterCommit(run);
        return true;
    };
    struct Case {
        YesNoM choiceOnItems;  // YS_TSBZXZCFXM
        bool askOnEntry;       // YS_LXLRJCJYSFBDCTCTSBZTS
        size_t askedAtShow;
        size_t askedAtSave;
    };
    const Case cases[] = {{YesNoM::No, false, 0, 1}, {YesNoM::Yes, true, 0, 1}, {YesNoM::Yes, false, 1, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(1, char(k.choiceOnItems)) + (k.askOnEntry ? "/Y" : "/N"));
        WsParams.YS_TSBZXZCFXM = k.choiceOnItems;
        WsParams.YS_LXLRJCJYSFBDCTCTSBZTS = k.askOnEntry;
        for (PageTag tag : {PageTag::LabLN, PageTag::ExamLN}) {
            SCOPED_TRACE(tag);
            admin().exec("DELETE FROM YJ_YWJJ00");
            admin().exec("DELETE FROM YJ_YWMX00");
            admin().exec("DELETE FROM YJ_YW0000");
            frame.tag = tag;
            frame.visit.State.VisitSpecialDiseaseCode.clear();
            choice->asks.clear();
            LabCataloguePage labLN;
            ExamCataloguePage examLN;
            IEncounterPage& shown = tag == PageTag::LabLN ? static_cast<IEncounterPage&>(labLN) : examLN;
            QWidget& widget = tag == PageTag::LabLN ? static_cast<QWidget&>(labLN) : examLN;
            shown.Attach(&frame);
            labLN.specialDiseaseChoice = choice;
            examLN.specialDiseaseChoice = choice;
            widget.show();
            shown.ShowPage();
            if (tag == PageTag::ExamLN) {
                auto* tree = Find<QTreeWidget>(&examLN, "TreeViewYZFL");
                ASSERT_EQ(tree->topLevelItemCount(), 1);
                tree->setCurrentItem(tree->topLevelItem(0));
            }
            EXPECT_EQ(choice->asks.size(), k.askedAtShow);
            const char* items = tag == PageTag::LabLN ? "DBGridEhJyzxxm_LN" : "DBGridEhJCZLZD";
            ASSERT_EQ(Find<QTableWidget>(&widget, items)->rowCount(), 1);
            ASSERT_TRUE(save(shown, widget, items, tag));
            EXPECT_EQ(choice->asks.size(), k.askedAtShow + k.askedAtSave);
            EXPECT_EQ(s(committed("select string_agg(COALESCE(BH0000, ''), ',') from YJ_YW0000")), "TS01")
                << "the request carries the special disease";
            EXPECT_FALSE(db.inTransaction());
            if (tag == PageTag::ExamLN) {
                const QAbstractItemModel* requests = examRequests(&examLN)->model();
                ASSERT_EQ(requests->rowCount(), 1);
                EXPECT_EQ(s(requests->headerData(ExamCataloguePage::ReqDisease, Qt::Horizontal).toString() + u':' +
                            requestCell(&examLN, 0, ExamCataloguePage::ReqDisease)),
                          "特殊病种:高血压")
                    << "the saved request's special disease in its list";
            }
            const char* combo = tag == PageTag::LabLN ? "EcbJytsbzLN" : "EcbJctsbzLN";
            EXPECT_EQ(s(Find<QComboBox>(&widget, combo)->currentText()), "高血压") << "still chosen after the save";
            ASSERT_EQ(Find<QTableWidget>(&widget, items)->rowCount(), 1);
            ASSERT_TRUE(save(shown, widget, items, tag));
            EXPECT_EQ(choice->asks.size(), k.askedAtShow + 2 * k.askedAtSave);
            EXPECT_EQ(s(committed("select string_agg(COALESCE(BH0000, ''), ',') from YJ_YW0000")), "TS01,TS01")
                << "the next save's request carries it too";
        }
    }
}

// Enter through the exam panel after an item was chosen: with YS_JCXMZDTDMXXM "N" the
// department, the quantity, the detail items, then the save; with "Y" straight from the
// item to the detail items, whose Enter saves. The emergency box hands on to the diagnosis.
TEST_F(ExamPageTest, EnterWalksThePanelToTheSave)
{
    int saves = 0;
    page->saveVisit = [&] { ++saves; };
    for (const char* setting : {"N", "Y"}) {
        SCOPED_TRACE(setting);
        WsParams.YS_JCXMZDTDMXXM = QLatin1String(setting) == QLatin1String("Y");
        saves = 0;
        ASSERT_TRUE(page->LoadExamRequests());
        ASSERT_TRUE(page->NewExamRequest());
        Find<TInputEditBDE>(page.get(), "IptEdtJcxm")->setText(QStringLiteral("清创缝合"));
        Find<TInputEditBDE>(page.get(), "IptEdtJcxm")->SelectedValues = QStringList{"清创缝合", "96006", "次", "ZL04"};
        page->IptEdtJcxmExit();
        Find<TInputEditBDE>(page.get(), "IptEdtJcxm")->setFocus();
        QStringList walked;
        QWidget* at = Find<TInputEditBDE>(page.get(), "IptEdtJcxm");
        for (int step = 0; step < 4 && saves == 0; ++step) {
            QTest::keyClick(at, Qt::Key_Return);
            QCoreApplication::processEvents();
            at = page->focusWidget();
            walked << (at ? at->objectName() : QStringLiteral("-"));
        }
        EXPECT_EQ(saves, 1);
        EXPECT_EQ(s(walked.join(u',')), setting == std::string("N") ? "ECmbJcks,EdtSL,DBGridEhJczxm,DBGridEhJczxm"
                                                                      : "DBGridEhJczxm,DBGridEhJczxm");
        Find<QCheckBox>(page.get(), "ChkBoxJzJc")->setFocus();
        QTest::keyClick(Find<QCheckBox>(page.get(), "ChkBoxJzJc"), Qt::Key_Return);
        EXPECT_EQ(page->focusWidget(), Find<QLineEdit>(page.get(), "EdtJbzdJc"));
        frame.visit.EditFlagExam = 0;
    }
    // Browsing: Enter in the detail items saves nothing.
    saves = 0;
    ASSERT_TRUE(page->LoadExamRequests());
    Find<QTableWidget>(page.get(), "DBGridEhJczxm")->setFocus();
    QTest::keyClick(Find<QTableWidget>(page.get(), "DBGridEhJczxm"), Qt::Key_Return);
    EXPECT_EQ(saves, 0);
}

// The lab lists' "图文报告" and "图象浏览": offered for a charged, executed or reported
// request; each needs its own address ("还未在数据库中配置…的网址！" and nothing opens),
// then the exam viewer is called for the visit and the request.
TEST_F(ExamPageTest, TheLabListsOpenImageReportsThroughTheViewer)
{
    examRequest("0000096041", 96005, "2", Doctor, Laboratory);
    examRequest("0000096042", 96005, "0", Doctor, Laboratory);
    const QString log = dir.filePath(QStringLiteral("calls.log"));
    qputenv("MZYS_FAKE_LOG", QFile::encodeName(log));
    const QString viewer = OutsideLibraryPath(QStringLiteral("PACSRslt2.dll"));
    QFile::remove(viewer);
    ASSERT_TRUE(QFile::copy(FakesFolder() + QStringLiteral("/fake_PACSRslt.so"), viewer));
    WsParams.XT_PACSCJDM = QStringLiteral("2");
    auto viewerCalls = [&] {
        QFile f(log);
        QStringList out;
        if (f.open(QIODevice::ReadOnly | QIODevice::Text))
            out = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
        f.close();
        QFile::remove(log);
        return out;
    };

    frame.tag = PageTag::Lab;
    LabPage lab;
    lab.Attach(&frame);
    lab.resize(1000, 700);
    lab.show();
    lab.ShowPage();
    auto* imageReport = lab.findChild<QAction*>(QStringLiteral("mni_jytwbg"));
    auto* images = lab.findChild<QAction*>(QStringLiteral("Myjytxll"));
    ASSERT_TRUE(imageReport && images);
    auto popupOn = [&](const char* no) {
        for (int r = 0; r < Find<RequestListGrid>(&lab, "DBGridEhJyxm")->rowCount(); ++r)
            if (Find<RequestListGrid>(&lab, "DBGridEhJyxm")->item(r, 1)->text() == QLatin1String(no))
                Find<RequestListGrid>(&lab, "DBGridEhJyxm")->setCurrentCell(r, 1);
        emit Find<RequestListGrid>(&lab, "DBGridEhJyxm")->customContextMenuRequested(QPoint(5, 5));
        Find<QMenu>(&lab, "PmnuJYDDY")->close();
    };
    popupOn("0000096042");
    EXPECT_FALSE(imageReport->isVisible()) << "an open request has no report";
    EXPECT_FALSE(images->isVisible());
    popupOn("0000096041");
    EXPECT_TRUE(imageReport->isVisible());
    EXPECT_TRUE(images->isVisible());

    imageReport->trigger();
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("还未在数据库中配置图文报告的网址！"));
    WsParams.YS_PACSTWBGWZ = QStringLiteral("http://pacs/report");
    images->trigger();
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("还未在数据库中配置图象浏览的网址！"));
    EXPECT_TRUE(viewerCalls().isEmpty());
    imageReport->trigger();
    QStringList calls = viewerCalls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_TRUE(calls[0].startsWith(QStringLiteral("QueryPacsResult1|"))) << s(calls[0]);
    WsParams.YS_PACSTXLLWZ = QStringLiteral("http://pacs/image");
    images->trigger();
    calls = viewerCalls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_TRUE(calls[0].contains(QStringLiteral("http://pacs/image"))) << s(calls[0]);

    // The catalogue page's list offers the same two.
    frame.tag = PageTag::LabLN;
    LabCataloguePage labLN;
    labLN.Attach(&frame);
    labLN.ApplySettings(EncounterPageSettings{});
    labLN.resize(1000, 600);
    labLN.show();
    ASSERT_TRUE(labLN.LoadLabRequestsLN());
    auto* imageReportLN = labLN.findChild<QAction*>(QStringLiteral("MyTwbg_LN"));
    ASSERT_NE(imageReportLN, nullptr);
    for (int r = 0; r < Find<QTableWidget>(&labLN, "DBGridEhJyxmLN")->rowCount(); ++r)
        if (Find<QTableWidget>(&labLN, "DBGridEhJyxmLN")->item(r, 1)->text() == QLatin1String("0000096041"))
            Find<QTableWidget>(&labLN, "DBGridEhJyxmLN")->setCurrentCell(r, 1);
    emit Find<QTableWidget>(&labLN, "DBGridEhJyxmLN")->customContextMenuRequested(QPoint(5, 5));
    labLN.findChild<QMenu*>(QStringLiteral("PMenuYj_LN"))->close();
    EXPECT_TRUE(imageReportLN->isVisible());
    imageReportLN->trigger();
    EXPECT_EQ(viewerCalls().size(), 1);
    qunsetenv("MZYS_FAKE_LOG");
    QFile::remove(viewer);
}

// The lab list's menu offers by the line under the mouse: a line not yet saved only its
// "修改"; a saved one the appointment and the knowledge base, its request form while the
// workstation keeps forms (YS_YSXMSQD), and "LIS检验报告" once it is charged while the
// laboratory's viewer is on. The form goes through the request-form rules with the line's
// own request: another doctor's is refused, the doctor's own without a form type is told so.
TEST_F(ExamPageTest, TheLabListsMenuOffersItsItemsByTheLineUnderTheMouse)
{
    examRequest("0000096051", 96005, "0", Doctor, Laboratory);
    examRequest("0000096052", 96005, "2", Doctor, Laboratory);
    examRequest("0000096053", 96005, "0", OtherDoctor, Laboratory);
    frame.tag = PageTag::Lab;
    frame.visit.CurGhxx.GHID00 = DbId(Visit);
    LabPage lab;
    lab.Attach(&frame);
    lab.resize(1000, 700);
    lab.show();
    lab.ShowPage();
    auto* list = Find<RequestListGrid>(&lab, "DBGridEhJyxm");
    const auto action = [&lab](const char* name) { return lab.findChild<QAction*>(QString::fromLatin1(name)); };
    const auto popupOn = [&](const QString& no) {
        for (int r = 0; r < list->rowCount(); ++r)
            if (list->item(r, 1)->text() == no)
                list->setCurrentCell(r, 1);
        emit list->customContextMenuRequested(QPoint(5, 5));
        Find<QMenu>(&lab, "PmnuJYDDY")->close();
    };
    struct Case {
        const char* no;
        bool forms;      // YS_YSXMSQD
        bool lisViewer;  // YS_SFXSLISCXJG
        // visible: 申请单, 检查治疗预约, 院内字典知识库, LIS检验报告, 修改
        const char* shown;
    } cases[] = {
        {"0000096051", true, true, "MyJysqd N_JCZLYY N_YNZDZSK_ZL"},
        {"0000096051", false, true, "N_JCZLYY N_YNZDZSK_ZL"},
        {"0000096052", true, true, "MyJysqd N_JCZLYY N_YNZDZSK_ZL MnuLISJYBG"},
        {"0000096052", true, false, "MyJysqd N_JCZLYY N_YNZDZSK_ZL"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.no) + (k.forms ? " forms" : "") + (k.lisViewer ? " lis" : ""));
        WsParams.YS_YSXMSQD = k.forms;
        WsParams.YS_SFXSLISCXJG = k.lisViewer;
        popupOn(QString::fromLatin1(k.no));
        QStringList shown;
        for (const char* name : {"MyJysqd", "N_JCZLYY", "N_YNZDZSK_ZL", "MnuLISJYBG", "JYXMEDIT"}) {
            ASSERT_NE(action(name), nullptr) << name;
            if (action(name)->isVisible())
                shown << QString::fromLatin1(name);
        }
        EXPECT_EQ(s(shown.join(u' ')), k.shown);
    }

    WsParams.YS_YSXMSQD = true;
    popupOn(QStringLiteral("0000096053"));
    action("MyJysqd")->trigger();
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("不是医师本人自己开的项目，不能增加或修改申请单"));
    popupOn(QStringLiteral("0000096051"));
    action("MyJysqd")->trigger();
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("该诊疗项目没有对应申请单，或对应的申请单无效！"));

    // A line entered and not yet saved offers its "修改" alone.
    ASSERT_TRUE(lab.NewLabRequest());
    Find<TInputEditBDE>(&lab, "IptEdtJyxm")->setText(QStringLiteral("血常规"));
    Find<TInputEditBDE>(&lab, "IptEdtJyxm")->SelectedValues = QStringList{"血常规", "96005", "次", "JY01"};
    lab.IptEdtJyxmExit();
    ASSERT_TRUE(lab.PostLabEntry());
    list->setCurrentCell(list->rowCount() - 1, 1);
    emit list->customContextMenuRequested(QPoint(5, 5));
    Find<QMenu>(&lab, "PmnuJYDDY")->close();
    QStringList shown;
    for (const char* name : {"MyJysqd", "N_JCZLYY", "N_YNZDZSK_ZL", "MnuLISJYBG", "JYXMEDIT"})
        if (action(name)->isVisible())
            shown << QString::fromLatin1(name);
    EXPECT_EQ(s(shown.join(u' ')), "JYXMEDIT");
    lab.CancelEdit(true);
}

// "申请单" on the lab list opens the electronic form of the doctor's own saved request,
// the lab variant: the editor always editable; what it saves is stored with the request
// (the form row linked to it) and also as plain XML, and the list is read again. While the
// page is being edited the item does nothing.
TEST_F(ExamPageTest, TheLabListsFormItemOpensAndStoresTheRequestsForm)
{
    admin().exec("UPDATE BM_ZLZD00 SET SQDID0 = 71 WHERE ZLXMID = 96005");
    const auto restore = qScopeGuard([this] { admin().exec("UPDATE BM_ZLZD00 SET SQDID0 = NULL WHERE ZLXMID = 96005"); });
    Program().TemplateDir = dir.path() + "/Templet/";
    QByteArray tpl = QByteArray("<form>{姓名}</form>");
    CompressStream(tpl, StoreDefault);
    admin().exec("delete from YS_SQDGS0");
    admin().exec({"insert into YS_SQDGS0 (SQDID0, SQDMC0, SQDNR0, SYBZ00) values (71, '检验申请单', ?, 'Y')", {tpl}});
    examRequest("0000096055", 96005, "0", Doctor, Laboratory);
    std::vector<RequestFormEdit> edits;
    auto editor = [&](const RequestFormEdit& e) {
        edits.push_back(e);
        QFile f(e.fileName);
        QString text;
        if (f.open(QIODevice::ReadOnly))
            text = QString::fromUtf8(f.readAll());
        f.close();
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write((text + "#").toUtf8());
        return true;
    };
    WsParams.YS_YSXMSQD = true;
    frame.tag = PageTag::Lab;
    LabPage lab;
    lab.formEditor = editor;
    lab.Attach(&frame);
    lab.resize(1000, 700);
    lab.show();
    lab.ShowPage();
    auto* list = Find<RequestListGrid>(&lab, "DBGridEhJyxm");
    ASSERT_EQ(list->rowCount(), 1);
    list->setCurrentCell(0, 1);
    emit list->customContextMenuRequested(QPoint(5, 5));
    Find<QMenu>(&lab, "PmnuJYDDY")->close();
    QAction* form = lab.findChild<QAction*>(QStringLiteral("MyJysqd"));
    ASSERT_TRUE(form && form->isVisible());
    form->trigger();
    EXPECT_EQ(boxes.pending(), 0u);
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_TRUE(edits[0].editable);
    EXPECT_EQ(s(committed("select (r.SQID00 > 0) || ':' || (length(f.PACSQD) > 0) from YJ_YW0000 r "
                          "join YS_XMSQD0 f on f.SQID00 = r.SQID00 where r.YJDJH0 = '0000096055'")),
              "true:true");
    EXPECT_EQ(list->rowCount(), 1) << "the list read again";

    // While a request is being written the item does nothing.
    ASSERT_TRUE(lab.NewLabRequest());
    list->setCurrentCell(0, 1);
    form->trigger();
    EXPECT_EQ(edits.size(), 1u);
    lab.CancelEdit(true);
    EXPECT_FALSE(db.inTransaction());
}

// The catalogue lab page offers "执行本科室项目" after a save that wrote a request the
// clinic itself executes, and from its list's menu; requests of other departments are
// left alone, and nothing executed shows no "执行完毕".
TEST_F(ExamPageTest, TheCatalogueLabPageExecutesTheClinicsOwnRequests)
{
    WsParams.YS_JCSSZLLRFL = false;
    WsParams.YS_JYXMLRFS_HB = LabPanel::Combined;
    WsParams.YS_BCWZLXMSFZX = true;
    Login().LoginUserCode = QStringLiteral("6001");
    admin().exec("INSERT INTO BM_JYZYZB (ZYZBID, ZYZBBH, ZYZBMC, XSXH00) VALUES (961, '96', '临床', 1)");
    admin().exec("UPDATE BM_BMBM00 SET PYSM00 = lower(PYSM00)");
    frame.tag = PageTag::LabLN;
    LabCataloguePage lab;
    lab.Attach(&frame);
    int refreshed = 0;
    lab.refreshBalance = [&] { ++refreshed; };
    EncounterPageSettings settings;
    settings.combinedEntry = true;
    settings.categoryTreeLN = true;
    lab.ApplySettings(settings);
    lab.resize(1000, 600);
    lab.show();
    const bool loaded = lab.LoadLabRequestsLN();
    Find<QComboBox>(&lab, "TCMB_XMFL_LN")->setFocus();
    while (Find<QComboBox>(&lab, "TCMB_XMFL_LN")->currentText() != QStringLiteral("检验") &&
           Find<QComboBox>(&lab, "TCMB_XMFL_LN")->currentIndex() + 1 < Find<QComboBox>(&lab, "TCMB_XMFL_LN")->count())
        QTest::keyClick(Find<QComboBox>(&lab, "TCMB_XMFL_LN"), Qt::Key_Down);
    admin().exec("DELETE FROM BM_JYZYZB WHERE ZYZBID = 961");
    ASSERT_TRUE(loaded);
    ASSERT_EQ(lab.Rows().size(), 3u);
    // 红细胞计数 ticked and given to 内科, the clinic itself.
    Find<QTableWidget>(&lab, "DBGridEhJyzxxm_LN")->item(2, 0)->setCheckState(Qt::Checked);
    admin().exec("UPDATE BM_ZLZD00 SET DLKSZX = 'Y' WHERE ZLXMID = 96052");
    Find<QTableWidget>(&lab, "DBGridEhJyzxxm_LN")->setFocus();
    Find<QTableWidget>(&lab, "DBGridEhJyzxxm_LN")->setCurrentCell(2, 4);
    QTest::keyClicks(Find<QTableWidget>(&lab, "DBGridEhJyzxxm_LN"), QStringLiteral("n"));
    ASSERT_TRUE(Find<TInputEditBDE>(&lab, "IptEdtYJKS_LN")->isVisible());
    QTest::keyClicks(Find<TInputEditBDE>(&lab, "IptEdtYJKS_LN"), QStringLiteral("k"));
    QCoreApplication::processEvents();
    TfrmdisplayinputBDE* hint = Find<TInputEditBDE>(&lab, "IptEdtYJKS_LN")->hintWindow();
    ASSERT_TRUE(hint && hint->isVisible());
    QTest::keyClick(hint->SearchEdit(), Qt::Key_Return);
    QCoreApplication::processEvents();
    admin().exec("UPDATE BM_ZLZD00 SET DLKSZX = 'N' WHERE ZLXMID = 96052");
    ASSERT_EQ(s(Find<QTableWidget>(&lab, "DBGridEhJyzxxm_LN")->item(2, 4)->text()), "内科");

    const SaveVisitValues sv = saveVisit(PageTag::LabLN);
    SaveRun run(db, sv);
    IVisitSavePart* part = lab.SaveParts().at(0);
    ASSERT_TRUE(writePart(part, run, false));
    boxes.answer(IMessageBoxes::Yes);
    part->AfterCommit(run);
    part->AfterVisitShown(run);
    EXPECT_EQ(s(texts().join(u'|')), "是否执行本科室项目?|执行完毕");
    EXPECT_EQ(s(committed("select string_agg(ZLXMID || ':' || YJKSBH || ':' || XMZT00, ',') from YJ_YW0000")),
              "96052:6101:3");
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(Find<QTableWidget>(&lab, "DBGridEhJyxmLN")->currentRow(), Find<QTableWidget>(&lab, "DBGridEhJyxmLN")->rowCount() - 1);
    EXPECT_FALSE(db.inTransaction());

    // From the menu: only another department's open request is left; nothing to execute.
    examRequest("0000096071", 96005, "0", Doctor, Laboratory);
    ASSERT_TRUE(lab.LoadLabRequestsLN());
    QAction* execute = lab.findChild<QAction*>("N_ZXBKSXM_LN");
    ASSERT_NE(execute, nullptr);
    EXPECT_EQ(s(execute->text()), "执行本科室项目");
    boxes.answer(IMessageBoxes::Yes);
    execute->trigger();
    EXPECT_EQ(s(texts().join(u'|')), "是否执行本科室项目?");
    EXPECT_EQ(s(committed("select XMZT00 from YJ_YW0000 where YJDJH0 = '0000096071'")), "0");
    EXPECT_EQ(refreshed, 1);
}

// "增  加" on the exam pages asks for the special disease when the switch is "D" or "E" and
// the pages' show does not ask ("N"); each add asks, the choice is selected in the page's
// combo; another switch, or "Y", asks nothing at the add.
TEST_F(ExamPageTest, TheExamPagesAddAsksForTheSpecialDisease)
{
    showSpecialDiseases();
    frame.visit.CurBrxx.ybzxlb = "1";
    frame.visit.State.FSpecialDiseaseCatalogue = true;
    WsParams.MZYS_YBTSBZ = true;
    WsParams.YS_SFTCXZTSBZCT = SpecialDiseaseAsk::E;
    WsParams.YS_LXLRJCJYSFBDCTCTSBZTS = false;
    auto choice = std::make_shared<RecordingDiseaseChoice>();
    choice->answer = QStringLiteral("TS01");
    page->specialDiseaseChoice = choice;
    ASSERT_TRUE(page->LoadExamRequests());
    page->NewDocument();
    ASSERT_EQ(choice->asks.size(), 1u);
    EXPECT_EQ(s(choice->asks[0].patientId), "96100");
    EXPECT_EQ(frame.visit.EditFlagExam, 2);
    EXPECT_EQ(s(Find<QComboBox>(page.get(), "EcombJCTSBZ")->currentText()), "高血压");
    frame.visit.EditFlagExam = 0;

    frame.tag = PageTag::ExamLN;
    ExamCataloguePage catalogue;
    catalogue.Attach(&frame);
    catalogue.specialDiseaseChoice = choice;
    catalogue.show();
    ASSERT_TRUE(catalogue.LoadExamRequestsLN());
    frame.visit.State.VisitSpecialDiseaseCode.clear();
    WsParams.YS_SFTCXZTSBZCT = SpecialDiseaseAsk::D;
    catalogue.NewDocument();
    EXPECT_EQ(choice->asks.size(), 2u) << "every add asks";
    EXPECT_EQ(s(Find<QComboBox>(&catalogue, "EcbJctsbzLN")->currentText()), "高血压");
    EXPECT_EQ(s(frame.visit.State.VisitSpecialDiseaseCode), "TS01");

    for (const auto& [letter, atShow] : {std::pair{SpecialDiseaseAsk::Y, false}, std::pair{SpecialDiseaseAsk::D, true}}) {
        WsParams.YS_SFTCXZTSBZCT = letter;
        WsParams.YS_LXLRJCJYSFBDCTCTSBZTS = atShow;
        catalogue.NewDocument();
    }
    EXPECT_EQ(choice->asks.size(), 2u) << "no window at the add under other switches";
}

// The catalogue page lists each exam as the visit's patient pays for it: a self-paying
// patient sees its price; an insured patient also the class and self-pay ratio his scheme
// gives it (an exam his scheme does not list is self-paid, 自费 1); a patient of a scheme
// the hospital does not know sees only the free exams. Exams of another hospital are not
// listed, those of the login department's hospital are.
TEST_F(ExamPageTest, TheCataloguePageListsEachExamAsThePatientPaysForIt)
{
    admin().exec("INSERT INTO BM_JCMLMX (JCMLID, JCMLMC, FLID00, CC0000, PXH000) VALUES (981, '放射', 0, 1, 1)");
    admin().exec("INSERT INTO BM_ZLZD00 (ZLXMID, ZLXMJC, ZLXMBH, LBBZ00, LBBH00, JCLBID, DW0000, PYSM00, SFJE00, "
                 "FYID00, JCMLID) VALUES (96007, '胸部透视', 'JC02', '1', '3', 1, '次', 'XBTS', 0, NULL, 981), "
                 "(96008, '腹部B超', 'JC03', '1', '3', 1, '次', 'FBBC', 40, 'H9', 981), "
                 "(96009, '头颅CT', 'JC04', '1', '3', 2, '次', 'TLCT', 150, 'H1', 981)");
    admin().exec("UPDATE BM_ZLZD00 SET JCMLID = 981 WHERE ZLXMID = 96004");
    admin().exec("INSERT INTO BM_YBBRLB (BRLBMC, YBZXLB, YBBRLB, FBBH00) VALUES ('测试医保', '96', '961', '3')");
    admin().exec("INSERT INTO BM_YBSFDY (SFYP00, SFXMID, YBZXLB, YBBRLB, FBBH00, YBLB00, ZFBL00) VALUES "
                 "('N', 96004, '96', '961', '3', '5', 0.2)");
    const QString hospital = Login().DeptHospitalID;
    Login().DeptHospitalID = QStringLiteral("H1");
    const auto restore = qScopeGuard([this, hospital] {
        Login().DeptHospitalID = hospital;
        admin().exec("UPDATE BM_ZLZD00 SET JCMLID = NULL WHERE ZLXMID = 96004");
        admin().exec("DELETE FROM BM_ZLZD00 WHERE ZLXMID IN (96007, 96008, 96009)");
        admin().exec("DELETE FROM BM_JCMLMX WHERE JCMLID = 981");
        admin().exec("DELETE FROM BM_YBSFDY WHERE YBZXLB = '96'");
        admin().exec("DELETE FROM BM_YBBRLB WHERE YBZXLB = '96'");
    });
    struct Case {
        const char* who;
        const char* ybzxlb;
        const char* YBBRLB;
        const char* FBBH00;
        const char* listed;  // name price class ratio; …
    };
    const Case cases[] = {
        {"self-paying", "0", "", "1", "胸部正位片 60.00  ;胸部透视 0.00  ;头颅CT 150.00  "},
        {"insured", "96", "961", "3", "胸部正位片 60.00 乙类 0.2;胸部透视 0.00 自费 1;头颅CT 150.00 自费 1"},
        {"insured, scheme unknown", "96", "962", "3", "胸部透视 0.00  "},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.who);
        frame.visit.CurBrxx.ybzxlb = QString::fromUtf8(k.ybzxlb);
        frame.visit.CurBrxx.YBBRLB = QString::fromUtf8(k.YBBRLB);
        frame.visit.CurBrxx.FBBH00 = QString::fromUtf8(k.FBBH00);
        frame.tag = PageTag::ExamLN;
        ExamCataloguePage catalogue;
        catalogue.Attach(&frame);
        catalogue.resize(900, 600);
        catalogue.show();
        ASSERT_TRUE(catalogue.LoadExamRequestsLN());
        auto* tree = Find<QTreeWidget>(&catalogue, "TreeViewYZFL");
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        tree->setCurrentItem(tree->topLevelItem(0));
        QTableWidget* grid = Find<QTableWidget>(&catalogue, "DBGridEhJCZLZD");
        EXPECT_EQ(s(grid->horizontalHeaderItem(ExamCataloguePage::ColPrice)->text() + u'/' +
                    grid->horizontalHeaderItem(ExamCataloguePage::ColClass)->text() + u'/' +
                    grid->horizontalHeaderItem(ExamCataloguePage::ColRatio)->text()),
                  "金额/医保/自付比例");
        QStringList rows;
        for (int r = 0; r < grid->rowCount(); ++r) {
            QStringList cells;
            for (int c : {ExamCataloguePage::ColName, ExamCataloguePage::ColPrice, ExamCataloguePage::ColClass,
                          ExamCataloguePage::ColRatio})
                cells << (grid->item(r, c) ? grid->item(r, c)->text() : QStringLiteral("?"));
            rows << cells.join(u' ');
        }
        EXPECT_EQ(s(rows.join(u';')), k.listed);
    }
}

// The exam item picker follows the patient and the doctor's scope as the window's
// activation sets it: a self-paying patient searches every item but labs, the doctor's own
// common items when the scope is "2", an insured patient the insured items of his key.
TEST_F(ExamPageTest, TheItemPickerFollowsThePatientsInsuranceAndTheDoctorsScope)
{
    admin().exec("INSERT INTO xt_cyzlxm (BH0000, YSCYBZ, ZLXMID) VALUES (6001, '0', 96001)");
    admin().exec("INSERT INTO BM_YBBRLB (BRLBMC, YBZXLB, YBBRLB, FBBH00) VALUES ('测试医保', '96', '961', '3')");
    admin().exec("INSERT INTO BM_YBSFDY (SFYP00, SFXMID, YBZXLB, YBBRLB, FBBH00, YBLB00, ZFBL00) VALUES "
                 "('N', 96004, '96', '961', '3', '4', 0)");
    // Searched by the items' codes (JC exams, JY labs, ZL treatments).
    Find<TInputEditBDE>(page.get(), "IptEdtJcxm")->InputFieldIndex = svBM;
    auto hintRows = [this](const QString& letters) { return PickerHints(db, Find<TInputEditBDE>(page.get(), "IptEdtJcxm"), letters); };
    page->WindowActivated();
    EXPECT_EQ(hintRows(QStringLiteral("J")), "胸部正位片/") << "the lab item 血常规 (JY01) is no exam";
    WsParams.YS_JCCYZD = '2';
    page->WindowActivated();
    EXPECT_EQ(hintRows(QStringLiteral("J")), "");
    EXPECT_EQ(hintRows(QStringLiteral("ZL")), "静脉注射/") << "the doctor's own common item";
    WsParams.YS_JCCYZD = '0';
    frame.visit.CurBrxx.ybzxlb = QStringLiteral("96");
    frame.visit.CurBrxx.YBBRLB = QStringLiteral("961");
    frame.visit.CurBrxx.FBBH00 = QStringLiteral("3");
    page->WindowActivated();
    EXPECT_EQ(s(Find<TInputEditBDE>(page.get(), "IptEdtJcxm")->QueryOption().TableName), "VW_YS_YBFYYZ");
    EXPECT_EQ(hintRows(QStringLiteral("J")), "胸部正位片/甲类") << "the key's class";
    admin().exec("DELETE FROM xt_cyzlxm WHERE BH0000 = 6001");
    admin().exec("DELETE FROM BM_YBSFDY WHERE YBZXLB = '96'");
    admin().exec("DELETE FROM BM_YBBRLB WHERE YBZXLB = '96'");
}

// The walk over a page closes with "执行完毕" everywhere but at the one site named for
// quiet walks; the names are compared as the login hospital's full name, blanks aside.
TEST(OwnExecutionClosing, IsQuietOnlyAtTheNamedSite)
{
    EXPECT_TRUE(OwnExecClosingShown(QStringLiteral("Tarnholm省人民医院"), QString()));
    EXPECT_TRUE(OwnExecClosingShown(QStringLiteral("Tarnholm省人民医院"), QStringLiteral("省人民医院")));
    EXPECT_FALSE(OwnExecClosingShown(QStringLiteral("Tarnholm省人民医院"), QStringLiteral(" Tarnholm省人民医院 ")));
}

// "个人常用字典" and "科室常用字典" of the exam list's popup: ticked by the doctor's scope, a
// click narrows the item picker to his own or his department's common items, a second
// click on the ticked one gives every item back; both off when the hospital does not
// offer the common dictionaries, gone when it keeps them off the menus.
TEST_F(ExamPageTest, TheListsPopupSwitchesTheItemPickerBetweenTheCommonDictionaries)
{
    admin().exec("INSERT INTO xt_cyzlxm (BH0000, YSCYBZ, ZLXMID) VALUES (6001, '0', 96001), (6101, '1', 96004)");
    page->ApplySettings(EncounterPageSettings{});
    Find<TInputEditBDE>(page.get(), "IptEdtJcxm")->InputFieldIndex = svBM;
    page->WindowActivated();
    QAction* personal = Find<RequestListGrid>(page.get(), "DBGridEhJcxm")->findChild<QAction*>("MitemGrcyjczd");
    QAction* department = Find<RequestListGrid>(page.get(), "DBGridEhJcxm")->findChild<QAction*>("MitemKscyjczd");
    ASSERT_TRUE(personal && department);
    auto ticks = [&] {
        page->PrepareListMenu();
        if (!personal->isVisible() || !department->isVisible())
            return std::string("hidden");
        return std::string(personal->isChecked() ? "个人" : "") + (department->isChecked() ? "科室" : "") +
               (personal->isEnabled() ? "" : "/off");
    };
    EXPECT_EQ(ticks(), "");
    EXPECT_EQ(PickerHints(db, Find<TInputEditBDE>(page.get(), "IptEdtJcxm"), QStringLiteral("J")), "胸部正位片/");
    const std::string everyTreatment = PickerHints(db, Find<TInputEditBDE>(page.get(), "IptEdtJcxm"), QStringLiteral("ZL"));
    EXPECT_TRUE(everyTreatment.starts_with("静脉注射/ ")) << everyTreatment << ": every treatment";
    const struct {
        QAction* clicked;
        const char* ticked;
        char scope;
        std::string exams;
        std::string treatments;
    } cases[] = {
        {personal, "个人", '2', "", "静脉注射/"},
        {department, "科室", '1', "胸部正位片/", ""},
        {department, "", '0', "胸部正位片/", everyTreatment},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ticked);
        c.clicked->trigger();
        EXPECT_EQ(WsParams.YS_JCCYZD, c.scope);
        EXPECT_EQ(ticks(), c.ticked);
        EXPECT_EQ(PickerHints(db, Find<TInputEditBDE>(page.get(), "IptEdtJcxm"), QStringLiteral("J")), c.exams);
        EXPECT_EQ(PickerHints(db, Find<TInputEditBDE>(page.get(), "IptEdtJcxm"), QStringLiteral("ZL")), c.treatments);
    }
    WsParams.YS_JCCYZD = '2';
    WsParams.YS_SFXSGXZD = Yn::No;
    EXPECT_EQ(ticks(), "/off");
    WsParams.YS_SFXSGXZD = Yn::Yes;
    EncounterPageSettings hidden;
    hidden.hideCommonDiagnosisMenus = true;
    page->ApplySettings(hidden);
    EXPECT_EQ(ticks(), "hidden");
    admin().exec("DELETE FROM xt_cyzlxm WHERE BH0000 IN (6001, 6101)");
}

// The catalogue exam page's request list shows each request's urgency, group, ordering
// doctor and date, diagnosis and form state under the list's own captions; the item search
// finds an exam by its initials among the patient's exams and puts it alone, ticked, into the
// item list, Enter going on to its body parts.
TEST_F(ExamPageTest, TheCataloguePageListsItsRequestsInFullAndSearchesItsItems)
{
    examRequest("0000096061", 96004, "0", Doctor, Radiology);
    admin().exec("UPDATE YJ_YW0000 SET JZBZ00 = 'Y', YJFZH0 = 9606, KDYSXM = '王医生', KDRQ00 = '20261218', "
                 "ZDMC00 = '肺炎' WHERE YJDJH0 = '0000096061'");
    admin().exec("INSERT INTO BM_ZLZD00 (ZLXMID, ZLXMJC, ZLXMBH, LBBZ00, LBBH00, JCLBID, DW0000, PYSM00, SFJE00, "
                 "FYID00) VALUES (96009, '头颅CT', 'JC04', '1', '3', 2, '次', 'tlct', 150, NULL), "
                 "(96010, '头颅平片', 'JC05', '1', '3', NULL, '次', 'tlpp', 30, NULL)");
    const auto restore = qScopeGuard([this] { admin().exec("DELETE FROM BM_ZLZD00 WHERE ZLXMID IN (96009, 96010)"); });
    frame.tag = PageTag::ExamLN;
    ItemPickerInputs in;
    in.ybzxlb = QStringLiteral("0");
    frame.visit.State.FItemPickerFilters = BuildItemPickerFilters(in);
    ExamCataloguePage catalogue;
    catalogue.Attach(&frame);
    catalogue.resize(1000, 600);
    catalogue.show();
    catalogue.ShowPage();

    const QAbstractItemModel* requests = examRequests(&catalogue)->model();
    ASSERT_EQ(requests->rowCount(), 1);
    QStringList shown;
    for (int c = 0; c < requests->columnCount(); ++c)
        shown << requests->headerData(c, Qt::Horizontal).toString() + u'=' + requestCell(&catalogue, 0, c);
    EXPECT_EQ(s(shown.join(u'|')),
              "急=√|单据号=0000096061|组号=9606|检查项目名称=胸部正位片|数量=1|总金额=0.00|状态=申请|"
              "检验科室=放射科|开单医师=王医生|开单日期=20261218|诊断=肺炎|特殊病种=|检查部位=|申请状态=未申请");

    // The search: "tl" finds the head CT only (the plain film has no exam category and is
    // not offered); Enter in the hint list chooses it, Enter in the search takes it.
    auto* search = Find<TInputEditBDE>(&catalogue, "IptEdtJcZxxm_LN");
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("t"));
    QCoreApplication::processEvents();
    TfrmdisplayinputBDE* hint = search->hintWindow();
    ASSERT_TRUE(hint && hint->isVisible());
    QTest::keyClicks(hint->SearchEdit(), QStringLiteral("l"));
    QCoreApplication::processEvents();
    EXPECT_EQ(hint->rowCount(), 1) << "头颅平片 has no exam category";
    QTest::keyClick(hint->SearchEdit(), Qt::Key_Return);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(s(search->text()), "头颅CT");
    search->setFocus();
    QTest::keyClick(search, Qt::Key_Return);
    QCoreApplication::processEvents();
    auto* items = Find<QTableWidget>(&catalogue, "DBGridEhJCZLZD");
    ASSERT_EQ(items->rowCount(), 1);
    EXPECT_EQ(s(items->item(0, ExamCataloguePage::ColName)->text() + u' ' +
                items->item(0, ExamCataloguePage::ColPrice)->text()),
              "头颅CT 150.00");
    EXPECT_EQ(items->item(0, ExamCataloguePage::ColTick)->checkState(), Qt::Checked);
    ASSERT_EQ(catalogue.Rows().size(), 1u);
    EXPECT_TRUE(catalogue.Rows()[0].ticked);
    EXPECT_EQ(items->currentColumn(), ExamCataloguePage::ColParts) << "Enter goes on to the body parts";
}

// 冲 销 on the catalogue exam page follows the list's first request: off while it is open,
// on once it is charged or executed.
TEST_F(ExamPageTest, TheCataloguePagesCancelOutFollowsTheFirstRequest)
{
    struct Case {
        const char* first;
        bool enabled;
    };
    const Case cases[] = {{"0", false}, {"1", false}, {"2", true}, {"3", true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.first);
        admin().exec("DELETE FROM YJ_YWMX00 WHERE YJDJH0 LIKE '000009607%'");
        admin().exec("DELETE FROM YJ_YW0000 WHERE YJDJH0 LIKE '000009607%'");
        examRequest("0000096071", 96004, QString::fromUtf8(k.first), Doctor, Radiology);
        examRequest("0000096072", 96004, k.enabled ? "0" : "2", Doctor, Radiology);
        frame.tag = PageTag::ExamLN;
        frame.enabled[EncounterCommand::TBtnCXCF] = true;
        ExamCataloguePage catalogue;
        catalogue.Attach(&frame);
        catalogue.show();
        ASSERT_TRUE(catalogue.LoadExamRequestsLN());
        EXPECT_EQ(frame.CommandEnabled(EncounterCommand::TBtnCXCF), k.enabled);
        // The window's browse state turns it on for every page; this page takes it back.
        frame.enabled[EncounterCommand::TBtnCXCF] = true;
        catalogue.ApplyButtonState(OperMode::Browse);
        EXPECT_EQ(frame.CommandEnabled(EncounterCommand::TBtnCXCF), k.enabled);
    }
}

// The catalogue exam page's request list ends in a footer row: "合计：" under the item name
// and the sum of 总金额 of the requests listed, to the fen. It follows the list whenever
// its rows change: an exam ticked and saved, a request deleted, the desk's price read
// again with the list, and a charged exam cancelled (冲销) on the other exam page.
TEST_F(ExamPageTest, TheCataloguePagesRequestListTotalsItsRows)
{
    admin().exec("INSERT INTO BM_JCMLMX (JCMLID, JCMLMC, FLID00, CC0000, PXH000) VALUES (991, '放射', 0, 1, 1)");
    admin().exec("UPDATE BM_ZLZD00 SET JCMLID = 991 WHERE ZLXMID = 96004");
    admin().exec("INSERT INTO XT_KSZXXM (ZLXMID, ZXKSBH, YXBZ00) VALUES (96004, 6201, 'Y')");
    const auto restore = qScopeGuard([this] {
        admin().exec("UPDATE BM_ZLZD00 SET JCMLID = NULL WHERE ZLXMID = 96004");
        admin().exec("DELETE FROM BM_JCMLMX WHERE JCMLID = 991");
        admin().exec("DELETE FROM XT_KSZXXM WHERE ZLXMID = 96004");
    });
    examRequest("0000096091", 96004, "2", Doctor, Radiology);
    examRequest("0000096092", 96004, "0", Doctor, Radiology);
    admin().exec("UPDATE YJ_YW0000 SET ZJE000 = 60 WHERE YJDJH0 = '0000096091'");
    admin().exec("UPDATE YJ_YW0000 SET ZJE000 = 25.5 WHERE YJDJH0 = '0000096092'");
    frame.tag = PageTag::ExamLN;
    ExamCataloguePage catalogue;
    catalogue.Attach(&frame);
    catalogue.resize(1000, 600);
    catalogue.show();
    catalogue.ShowPage();
    TDBGridEh* list = examRequests(&catalogue);
    ASSERT_TRUE(list->FooterShown());
    // The footer as shown: the rows listed, then what stands under each column that has one.
    auto footer = [&] {
        QStringList cells;
        for (int c = 0; c < ExamCataloguePage::RequestColumns; ++c)
            if (!list->FooterText(c).isEmpty())
                cells << list->model()->headerData(c, Qt::Horizontal).toString() + u'=' + list->FooterText(c);
        return s(QString::number(list->model()->rowCount()) + u'|' + cells.join(u'|'));
    };
    EXPECT_EQ(footer(), "2|检查项目名称=合计：|总金额=85.50");

    // An exam ticked in the catalogue and saved as the window saves.
    auto* tree = Find<QTreeWidget>(&catalogue, "TreeViewYZFL");
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    tree->setCurrentItem(tree->topLevelItem(0));
    auto* items = Find<QTableWidget>(&catalogue, "DBGridEhJCZLZD");
    ASSERT_EQ(items->rowCount(), 1);
    EXPECT_EQ(s(items->item(0, ExamCataloguePage::ColPrice)->text()), "60.00");
    items->item(0, ExamCataloguePage::ColTick)->setCheckState(Qt::Checked);
    {
        const SaveVisitValues sv = saveVisit(PageTag::ExamLN);
        SaveRun run(db, sv);
        IVisitSavePart* part = catalogue.SaveParts().at(0);
        ASSERT_TRUE(writePart(part, run));
        part->AfterCommit(run);
    }
    EXPECT_EQ(footer(), "3|检查项目名称=合计：|总金额=145.50") << "the saved exam is counted";
    const QString added = committed("select YJDJH0 from YJ_YW0000 where YJDJH0 not like '000009609%'");
    ASSERT_FALSE(added.isEmpty());

    // The new request deleted again.
    for (int r = 0; r < list->model()->rowCount(); ++r)
        if (requestCell(&catalogue, r, ExamCataloguePage::ReqNumber) == added)
            chooseRequest(&catalogue, r);
    boxes.answer(IMessageBoxes::Yes);
    catalogue.DeleteCurrent();
    EXPECT_EQ(s(texts().join(u'|')), "真的要删除\"胸部正位片\"吗?");
    EXPECT_EQ(footer(), "2|检查项目名称=合计：|总金额=85.50") << "the deleted exam leaves the total";

    // The desk prices the open exam anew; the list read again shows it in the total, with
    // as many rows as before.
    admin().exec("UPDATE YJ_YW0000 SET ZJE000 = 30 WHERE YJDJH0 = '0000096092'");
    ASSERT_TRUE(catalogue.LoadExamRequestsLN());
    EXPECT_EQ(footer(), "2|检查项目名称=合计：|总金额=90.00");

    // The charged exam cancelled on the exam page, without a copy: it leaves the list and
    // the total.
    ASSERT_TRUE(page->LoadExamRequests());
    pick("0000096091");
    boxes.answer(IMessageBoxes::Yes);
    boxes.answer(IMessageBoxes::No);
    page->CancelChargedDocument();
    EXPECT_EQ(s(texts().join(u'|')), "确实要冲销诊疗单\"胸部正位片\"吗?|冲销成功！|是否复制该诊疗单?");
    ASSERT_TRUE(catalogue.LoadExamRequestsLN());
    EXPECT_EQ(footer(), "1|检查项目名称=合计：|总金额=30.00");

    // A new patient: nothing listed, nothing summed.
    catalogue.ResetPage();
    EXPECT_EQ(footer(), "0|检查项目名称=合计：|总金额=0.00");
    EXPECT_FALSE(db.inTransaction());
}

// The exam page's request list ends in a footer row: "合计:" under 单据号 and the sum of
// 总金额 of the requests listed, to the fen. It follows the rows through an exam added and
// saved, a request deleted, a charged exam cancelled (冲销), the desk's price read again
// with the list, and the change of patient.
TEST_F(ExamPageTest, TheExamListTotalsItsRows)
{
    examRequest("0000096095", 96004, "2", Doctor, Radiology);
    examRequest("0000096096", 96001, "0");
    admin().exec("UPDATE YJ_YW0000 SET ZJE000 = 60 WHERE YJDJH0 = '0000096095'");
    admin().exec("UPDATE YJ_YW0000 SET ZJE000 = 25.5 WHERE YJDJH0 = '0000096096'");
    ASSERT_TRUE(page->LoadExamRequests());
    auto* list = Find<TDBGridEh>(page.get(), "DBGridEhJcxm");
    ASSERT_TRUE(list->FooterShown());
    // The rows listed, then what stands under each column that has a footer.
    auto footer = [&] {
        QStringList cells;
        for (int c = 0; c < list->model()->columnCount(); ++c)
            if (!list->FooterText(c).isEmpty())
                cells << list->model()->headerData(c, Qt::Horizontal).toString() + u'=' + list->FooterText(c);
        return s(QString::number(list->model()->rowCount()) + u'|' + cells.join(u'|'));
    };
    EXPECT_EQ(footer(), "2|单据号=合计:|总金额=85.50");

    // 清创缝合 written in the panel and saved as the window saves.
    ASSERT_TRUE(page->NewExamRequest());
    Find<TInputEditBDE>(page.get(), "IptEdtJcxm")->setText(QStringLiteral("清创缝合"));
    Find<TInputEditBDE>(page.get(), "IptEdtJcxm")->SelectedValues = QStringList{"清创缝合", "96006", "次", "ZL04"};
    page->IptEdtJcxmExit();
    Find<QTableWidget>(page.get(), "DBGridEhJczxm")->item(0, 0)->setCheckState(Qt::Checked);
    {
        const SaveVisitValues sv = saveVisit(PageTag::Exam);
        SaveRun run(db, sv);
        IVisitSavePart* part = page->SaveParts().at(0);
        ASSERT_TRUE(writePart(part, run));
        boxes.answer(IMessageBoxes::No);
        part->AfterCommit(run);
        EXPECT_EQ(s(texts().join(u'|')), "是否继续继续增加新的诊疗单！");
        frame.visit.EditFlagExam = 0;
    }
    const QString added = committed("select YJDJH0 from YJ_YW0000 where ZLXMID = 96006");
    ASSERT_FALSE(added.isEmpty());
    const double price = committed("select ZJE000 from YJ_YW0000 where YJDJH0 = ?", {added}).toDouble();
    ASSERT_GT(price, 0.0);
    ASSERT_TRUE(page->LoadExamRequests());
    EXPECT_EQ(footer(), "3|单据号=合计:|总金额=" + s(QString::number(85.5 + price, 'f', 2))) << "the saved exam is counted";

    // The new request deleted again.
    pick(added);
    boxes.answer(IMessageBoxes::Yes);
    page->DeleteCurrent();
    EXPECT_EQ(s(texts().join(u'|')), "真的要删除\"清创缝合\"吗?");
    EXPECT_EQ(footer(), "2|单据号=合计:|总金额=85.50") << "the deleted exam leaves the total";

    // The charged exam cancelled without a copy: it leaves the list and the total.
    pick("0000096095");
    boxes.answer(IMessageBoxes::Yes);
    boxes.answer(IMessageBoxes::No);
    page->CancelChargedDocument();
    EXPECT_EQ(s(texts().join(u'|')), "确实要冲销诊疗单\"胸部正位片\"吗?|冲销成功！|是否复制该诊疗单?");
    EXPECT_EQ(footer(), "1|单据号=合计:|总金额=25.50");

    // The desk prices the open exam anew; the list read again shows it in the total.
    admin().exec("UPDATE YJ_YW0000 SET ZJE000 = 30 WHERE YJDJH0 = '0000096096'");
    ASSERT_TRUE(page->LoadExamRequests());
    EXPECT_EQ(footer(), "1|单据号=合计:|总金额=30.00");

    // Another patient: nothing listed, nothing summed.
    page->ResetPage();
    EXPECT_EQ(footer(), "0|单据号=合计:|总金额=0.00");
    EXPECT_FALSE(db.inTransaction());
}

}  // namespace exampagetest
