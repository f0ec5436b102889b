// The lab page as the doctor uses it: a blood count entered in the panel and posted by
// Enter (saved at once), sent to the laboratory system's fake, a laboratory failure that
// takes the whole save back, same-specimen groups, a charged request refused for
// modification, and the lab request sheet.
#include "RequestFixture.h"
#include "common/EncounterPage.h"
#include "common/EncounterState.h"
#include "common/VisitContext.h"
#include "core/ProgramFolder.h"
#include "db/UnitOfWork.h"
#include "print/PageModel.h"
#include "print/TPrintPreview.h"
#include "requests/ExamCataloguePage.h"
#include "requests/LabCataloguePage.h"
#include "requests/LabPage.h"
#include "requests/RequestListGrid.h"
#include "requests/LabSheet.h"
#include "requests/LisOutbox.h"
#include "requests/RequestCancel.h"
#include "requests/LisFakeFolder.h"
#include "support/ConcurrentChange.h"
#include "support/PageTestFrame.h"
#include "support/FindWidget.h"
#include "widgets/InputEditBDE.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QTreeWidget>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QScopeGuard>
#include <QTest>
#include <map>

namespace labpagetest {

using namespace reqtest;

std::string s(const QString& t)
{
    return t.toStdString();
}

class LabPageTest : public RequestDb {
protected:
    void SetUp() override
    {
        RequestDb::SetUp();
        admin().exec("UPDATE BM_ZLZD00 SET JKBH01 = CASE ZLXMID WHEN 96005 THEN 'XCG' WHEN 96051 THEN 'WBC' "
                     "WHEN 96052 THEN 'RBC' ELSE NULL END");
        frame.visit.CurGhxx.GHH000 = "96200";
        frame.visit.CurGhxx.GHID00 = DbId(Visit);
        frame.visit.CurGhxx.GHLBMC = "普通";
        frame.visit.CurGhxx.JZYS00 = "6001";
        frame.visit.CurBrxx.BRID00 = DbId(Patient);
        frame.visit.CurBrxx.BRXM00 = "陈明";
        frame.visit.CurBrxx.BRXB00 = "男";
        frame.visit.CurBrxx.BRCSRQ = "19800101";
        frame.visit.CurBrxx.KMH000 = "K96100";
        frame.visit.CurBrxx.FBBH00 = "1";
        frame.visit.State.FDeptInterfaceNo = "NK01";
        openPage();
    }
    // The lab page as the window makes it (again after a crash: the program started anew).
    void openPage()
    {
        page.reset();
        page = std::make_unique<LabPage>();
        page->Attach(&frame);
        EncounterPageSettings settings;
        settings.labEmergency = false;
        page->ApplySettings(settings);
        page->saveVisit = [this] { saved = save(); };
        page->resize(1000, 700);
        page->show();
    }
    void TearDown() override
    {
        page.reset();
        RequestDb::TearDown();
    }
    // The page's part of the visit's one save, run as the save runs it.
    bool save()
    {
        SaveVisitValues sv;
        sv.GHID00 = DbId(Visit);
        sv.GHH000 = "96200";
        sv.BRID00 = DbId(Patient);
        sv.BRXM00 = "陈明";
        sv.BRXB00 = "男";
        sv.BRCSRQ = "19800101";
        sv.doctorId = "6001";
        sv.deptId = "6101";
        sv.empName = "张医生";
        sv.activeTag = PageTag::Lab;
        SaveRun run(db, sv);
        std::vector<IVisitSavePart*> parts;
        for (IVisitSavePart* p : page->SaveParts())
            if (p->TakesPart(run))
                parts.push_back(p);
        for (IVisitSavePart* p : parts)
            if (!p->CheckBeforeSave(run))
                return false;
        try {
            const bool written = WriteAskingOutside(db, run.answers(), [&](UnitOfWork& work) {
                for (IVisitSavePart* p : parts)
                    p->Write(work, run);
                callsBeforeCommit = lisCalls ? int(lisCalls().size()) : 0;
            });
            if (!written)
                return false;
        } catch (const SaveStopped& e) {
            e.stop().show();
            return false;
        }
        if (crashAfterCommit) {
            // The program dies between the commit and what follows it: its connection goes.
            admin().exec({"select pg_terminate_backend(?)", {db.backendPid()}});
            frame.visit.EditFlagLab = 0;  // the program that starts again edits nothing
            // The program started again has a connection of its own: the old one's loss is
            // seen (and reported) once here, not by what the test runs next.
            try {
                db.scalar("select 1");
            } catch (const DbError&) {
            }
            boxes.take();
            return true;
        }
        for (IVisitSavePart* p : parts)
            p->AfterCommit(run);
        frame.visit.EditFlagLab = 0;
        page->ShowPage();
        return true;
    }
    // The blood count chosen in the item lookup, its note typed and Enter pressed on it.
    void orderBloodCount(const QString& note)
    {
        Find<TInputEditBDE>(page.get(), "IptEdtJyxm")->setText(QStringLiteral("血常规"));
        Find<TInputEditBDE>(page.get(), "IptEdtJyxm")->SelectedValues = QStringList{"血常规", "96005", "次", "JY01"};
        page->IptEdtJyxmExit();
        Find<QLineEdit>(page.get(), "EdtBz")->setText(note);
        QTest::keyClick(Find<QLineEdit>(page.get(), "EdtBz"), Qt::Key_Return);
    }
    void select(const std::vector<int>& rows)
    {
        Find<RequestListGrid>(page.get(), "DBGridEhJyxm")->clearSelection();
        for (int r : rows)
            Find<RequestListGrid>(page.get(), "DBGridEhJyxm")->selectionModel()->select(Find<RequestListGrid>(page.get(), "DBGridEhJyxm")->model()->index(r, 0),
                                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    PageTestFrame frame{db, PageTag::Lab};
    std::unique_ptr<LabPage> page;
    bool saved = false;
    bool crashAfterCommit = false;
    // The laboratory's recorded calls, read at the end of the save's unit.
    std::function<QStringList()> lisCalls;
    int callsBeforeCommit = -1;
    QStringList texts()
    {
        QStringList out;
        for (const auto& b : boxes.take())
            out << b.text;
        return out;
    }
};

// Enter on the note posts the line and, as YS_JYXMLRZDBC "Y" wants, saves it at once: one
// request with the department of the item, its two fixed details and its price, the head
// of its own group.
TEST_F(LabPageTest, APostedBloodCountIsSavedAtOnceAsOneRequest)
{
    page->ShowPage();
    ASSERT_TRUE(page->NewLabRequest());
    EXPECT_EQ(frame.visit.EditFlagLab, 2);
    orderBloodCount(QStringLiteral("空腹 '); drop table YJ_YW0000; --"));
    EXPECT_TRUE(saved);
    const QStringList rows = committedRows(
        "select ZLXMID, YJKSBH, SL0000::int, XMZT00, BZ0000, YJFZH0 = YJDJH0::numeric, ZJE000 from YJ_YW0000");
    EXPECT_EQ(s(rows.join(u'/')), "96005|6203|1|0|空腹 '); drop table YJ_YW0000; --|t|13.00");
    EXPECT_EQ(committedRows("select ZLXMID from YJ_YWMX00 order by ZLXMID"), (QStringList{"96051", "96052"}));
    EXPECT_EQ(frame.visit.EditFlagLab, 0);
    ASSERT_EQ(page->Requests().Lines().size(), 1u);
    EXPECT_EQ(s(Find<RequestListGrid>(page.get(), "DBGridEhJyxm")->item(0, 3)->text()), "血常规");
    EXPECT_EQ(s(Find<RequestListGrid>(page.get(), "DBGridEhJyxm")->item(0, 6)->text()), "申请");
}

// A blood count is one request whichever lab page orders it: the lab page (its fixed
// details ticked by default) and the catalogue page (a tick on the item) both write its two
// fixed detail tests, price it with them, and tell the laboratory of both tests.
TEST_F(LabPageTest, ABloodCountIsWrittenPricedAndSentAlikeFromEitherLabPage)
{
    LisFakeFolder lis;
    lis.connect(dir.path());
    const auto connected = [] { return &ConnectedLisObjects(); };
    struct Written {
        QStringList row;      // item, price
        QStringList details;  // detail tests
        QStringList sent;     // what the laboratory was told of the tests
    };
    // What the last save left, then the visit's requests gone for the next page.
    const auto written = [&] {
        Written w;
        w.row = committedRows("select ZLXMID, ZJE000 from YJ_YW0000");
        w.details = committedRows("select ZLXMID from YJ_YWMX00 order by ZLXMID");
        for (const QString& op : lis.operations())
            if (op.startsWith(QStringLiteral("TryToInPut|")))
                w.sent << op;
        w.sent.sort();
        for (const char* table : {"YJ_YWJJ00", "YJ_YWMX00", "YJ_YW0000"})
            admin().exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
        lis.clear();
        return w;
    };

    // The lab page.
    page->lisLink.objects = connected;
    page->ShowPage();
    ASSERT_TRUE(page->NewLabRequest());
    orderBloodCount(QStringLiteral("空腹"));
    ASSERT_TRUE(saved);
    const Written fromLabPage = written();

    // The catalogue page: 血常规 ticked in its specialty's list, the visit's save.
    admin().exec("INSERT INTO BM_JYZYZB (ZYZBID, ZYZBBH, ZYZBMC) VALUES (962, '9601', '血液')");
    admin().exec("UPDATE BM_ZLZD00 SET ZYZBID = 962 WHERE ZLXMID = 96005");
    // This page tells the laboratory the ordering department's code from its row.
    admin().exec("UPDATE BM_BMBM00 SET JKBH01 = 'NK01' WHERE BMBH00 = 6101");
    const auto restore = qScopeGuard([this] { admin().exec("UPDATE BM_BMBM00 SET JKBH01 = NULL WHERE BMBH00 = 6101"); });
    PageTestFrame catalogueFrame{db, PageTag::LabLN};
    catalogueFrame.visit = frame.visit;
    LabCataloguePage catalogue;
    catalogue.lisLink.objects = connected;
    catalogue.Attach(&catalogueFrame);
    catalogue.show();
    catalogue.ShowPage();
    admin().exec("UPDATE BM_ZLZD00 SET ZYZBID = NULL WHERE ZLXMID = 96005");
    admin().exec("DELETE FROM BM_JYZYZB WHERE ZYZBID = 962");
    auto* items = Find<QTableWidget>(&catalogue, "DBGridEhJyzxxm_LN");
    ASSERT_EQ(items->rowCount(), 1);
    EXPECT_EQ(s(items->item(0, 2)->text()), "血常规");
    items->item(0, 0)->setCheckState(Qt::Checked);
    const SaveVisitValues sv = saveVisit(PageTag::LabLN);
    SaveRun run(db, sv);
    IVisitSavePart* part = catalogue.SaveParts().at(0);
    ASSERT_TRUE(writePart(part, run));
    part->AfterCommit(run);
    const Written fromCatalogue = written();

    EXPECT_EQ(fromLabPage.row, QStringList{"96005|13.00"});
    EXPECT_EQ(fromLabPage.details, (QStringList{"96051", "96052"}));
    EXPECT_EQ(fromLabPage.sent, (QStringList{"TryToInPut|RBC|XCG", "TryToInPut|WBC|XCG"}));
    EXPECT_EQ(fromCatalogue.row, fromLabPage.row);
    EXPECT_EQ(fromCatalogue.details, fromLabPage.details);
    EXPECT_EQ(fromCatalogue.sent, fromLabPage.sent);
}

// A post refused by its checks keeps the panel; ticking all details lets it through.
TEST_F(LabPageTest, APostWithoutDetailsIsRefusedUntilTheyAreTicked)
{
    page->ShowPage();
    ASSERT_TRUE(page->NewLabRequest());
    page->SetAllLabDetailsChecked(false);
    Find<TInputEditBDE>(page.get(), "IptEdtJyxm")->setText(QStringLiteral("血常规"));
    Find<TInputEditBDE>(page.get(), "IptEdtJyxm")->SelectedValues = QStringList{"血常规", "96005", "次", "JY01"};
    page->IptEdtJyxmExit();
    page->SetAllLabDetailsChecked(false);
    EXPECT_FALSE(page->PostLabEntry());
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("细项至少要选择一个！"));
    EXPECT_EQ(s(Find<TInputEditBDE>(page.get(), "IptEdtJyxm")->text()), "血常规");
    page->SetAllLabDetailsChecked(true);
    EXPECT_TRUE(page->PostLabEntry());
    ASSERT_EQ(page->Requests().Lines().size(), 1u);
    EXPECT_TRUE(page->Requests().Lines()[0].isTemporary());
    EXPECT_EQ(s(Find<TInputEditBDE>(page.get(), "IptEdtJyxm")->text()), "");
    page->CancelEdit(true);
    EXPECT_TRUE(page->Requests().Lines().empty());
    EXPECT_EQ(committedRows("select count(*) from YJ_YW0000"), QStringList{"0"});
}

// With the laboratory interface on, the saved request goes to the laboratory system with
// the arguments of the save, and only once it is committed. A laboratory failure then is
// shown and logged "Result=False(3)"; the request stands and is sent again on request.
TEST_F(LabPageTest, TheSaveTellsTheLaboratoryAfterItsCommitAndAFailedSendIsSentAgain)
{
    LisFakeFolder lis;
    lis.connect(dir.path());
    QFile(ProgramFile(QStringLiteral("Lis.Log"))).open(QIODevice::WriteOnly);
    page->lisLink.objects = [] { return &ConnectedLisObjects(); };
    lisCalls = [&lis] { return lis.calls(); };
    page->ShowPage();
    ASSERT_TRUE(page->NewLabRequest());
    orderBloodCount(QStringLiteral("空腹"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(callsBeforeCommit, 0) << "nothing told while the save's unit was open";
    const QString number = committedRows("select YJDJH0 from YJ_YW0000").value(0);
    const QString group = QString::number(number.toLongLong());
    const QStringList ops = lis.operations();
    EXPECT_EQ(ops, (QStringList{"InitDLL", "SetField|Recipeid|T|" + group, "SetField|Id|T|96200",
                                "FindRecord|" + group + "|96200", "AddLab|" + group + "|96200", "TryToInPut|WBC|XCG",
                                "TryToInPut|RBC|XCG", "Save|" + group + "/96200|RBC,WBC"}))
        << s(ops.join(u'\n'));
    for (const char* field : {"SetField|PatientName|T|陈明", "SetField|Sex|T|M", "SetField|DeptCode|T|NK01",
                              "SetField|CardNo|T|K96100", "SetField|BirthDate|D|1980-01-01", "SetField|DoctorName|T|张医生"})
        EXPECT_TRUE(lis.calls().contains(QString::fromUtf8(field))) << field;

    // The second test refused by the laboratory: the request stands, the failure is shown,
    // and the doctor leaves it for later.
    lis.clear();
    lis.setFixture({"TryToInPut@RBC=0"});
    ASSERT_TRUE(page->NewLabRequest());
    boxes.answer(IMessageBoxes::No);
    orderBloodCount(QStringLiteral("复查"));
    EXPECT_TRUE(saved);
    EXPECT_EQ(texts(), (QStringList{"检验系统增加明细项目时[TryToInPut(RBC,XCG)]发生错误", "是否重新发送到检验系统？"}));
    EXPECT_EQ(committedRows("select count(*), count(*) filter (where BZ0000 = '复查') from YJ_YW0000"),
              QStringList{"2|1"});
    EXPECT_EQ(UnsentLisMessageCount(db), 1);
    QFile log(ProgramFile(QStringLiteral("Lis.Log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1].contains(QStringLiteral("JYDataInterface('','2',流水号Id='96200','")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("','6001','陈明','男','NK01','K96100','XCG','WBC,RBC','")));
    EXPECT_EQ(s(lines[2]), "Result=False(3)");

    // The laboratory back: the list's popup sends it again.
    lis.clear();
    lis.setFixture({});
    QAction* resend = Find<QMenu>(page.get(), "PmnuJYDDY")->findChild<QAction*>(QStringLiteral("N_LISCS"));
    ASSERT_NE(resend, nullptr);
    resend->trigger();
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("检验申请已全部发送到检验系统。"));
    EXPECT_EQ(UnsentLisMessageCount(db), 0);
    const QString second = committedRows("select YJDJH0 from YJ_YW0000 where BZ0000 = '复查'").value(0);
    EXPECT_TRUE(lis.operations().contains("TryToInPut|RBC|XCG")) << s(lis.operations().join(u' '));
    EXPECT_TRUE(lis.operations().last().startsWith("Save|" + QString::number(second.toLongLong())));
}

// A save that rolls back (the restriction refuses the request) tells the laboratory
// nothing: no request reaches it that the database does not hold.
TEST_F(LabPageTest, ASaveThatRollsBackTellsTheLaboratoryNothing)
{
    LisFakeFolder lis;
    lis.connect(dir.path());
    page->lisLink.objects = [] { return &ConnectedLisObjects(); };
    admin().exec("insert into XT_YJTSXZ (ZLXMID, XZLX00, ZDSL00, TSXX00) values (96005, 2, NULL, '血常规须经审批')");
    page->ShowPage();
    ASSERT_TRUE(page->NewLabRequest());
    orderBloodCount(QStringLiteral("空腹"));
    EXPECT_FALSE(saved);
    boxes.expectOne(IMessageBoxes::Error, QStringLiteral("错误：血常规须经审批"));
    EXPECT_EQ(committedRows("select count(*) from YJ_YW0000"), QStringList{"0"});
    EXPECT_TRUE(lis.calls().isEmpty()) << s(lis.calls().join(u' '));
    EXPECT_EQ(frame.visit.EditFlagLab, 2) << "the page stays in edit with its line";
    page->CancelEdit(true);
}

// Deleting saved requests the laboratory holds: each deletion is decided, marked pending
// and committed, the laboratory is asked to take the request's tests off its group's
// record, and the request is deleted only when it agrees. A laboratory that refuses (its
// sample taken) keeps the request: it stays in the database, the refusal is shown and
// logged "Result=False(2)", and nothing is left to send.
TEST_F(LabPageTest, ADeletionTheLaboratoryRefusesKeepsTheRequest)
{
    LisFakeFolder lis;
    lis.connect(dir.path());
    QFile(ProgramFile(QStringLiteral("Lis.Log"))).open(QIODevice::WriteOnly);
    page->lisLink.objects = [] { return &ConnectedLisObjects(); };
    page->ShowPage();
    for (const char* note : {"一", "二"}) {
        ASSERT_TRUE(page->NewLabRequest());
        orderBloodCount(QString::fromUtf8(note));
        ASSERT_TRUE(saved);
    }
    const QStringList numbers = committedRows("select YJDJH0 from YJ_YW0000 order by YJDJH0");
    ASSERT_EQ(numbers.size(), 2);
    const QString group = QString::number(numbers[0].toLongLong());

    lis.clear();
    lis.setFixture({"DelRTest=0"});
    select({0});
    boxes.answer(IMessageBoxes::Yes);
    page->DeleteCurrent();
    EXPECT_EQ(texts(), (QStringList{"真的要删除\"血常规\"吗?", "检验系统删除检验单时(DelRTest)发生错误！"}));
    EXPECT_EQ(committedRows("select count(*) from YJ_YW0000"), QStringList{"2"}) << "the laboratory keeps it: so do we";
    EXPECT_EQ(committedRows("select count(*) from YJ_YWMX00 where YJDJH0 = '" + numbers[0] + "'"), QStringList{"2"});
    EXPECT_EQ(committedRows("select ZT0000, FSLB00, YJDJH0, FSJG00 from YS_JYXTFS where ZT0000 <> '1'"),
              QStringList{"R|2|" + numbers[0] + "|检验系统删除检验单时(DelRTest)发生错误！"});
    EXPECT_EQ(UnsentLisMessageCount(db), 0) << "a refused removal is not sent again";
    QFile log(ProgramFile(QStringLiteral("Lis.Log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).endsWith(QStringLiteral("Result=False(2)\r\n")));
    EXPECT_FALSE(db.inTransaction());

    // The laboratory agreeing: the tests leave its record, then the request the database.
    lis.clear();
    lis.setFixture({});
    select({0});
    boxes.answer(IMessageBoxes::Yes);
    page->DeleteCurrent();
    EXPECT_EQ(s(boxes.take().at(0).text), "真的要删除\"血常规\"吗?");
    EXPECT_EQ(committedRows("select YJDJH0 from YJ_YW0000"), QStringList{numbers[1]});
    EXPECT_EQ(committedRows("select count(*) from YJ_YWMX00 where YJDJH0 = '" + numbers[0] + "'"), QStringList{"0"});
    EXPECT_EQ(lis.operations(), (QStringList{"InitDLL", "SetField|Recipeid|T|" + group, "SetField|Id|T|96200",
                                             "FindRecord|" + group + "|96200", "editTest", "DelRTest|WBC",
                                             "DelRTest|RBC", "Save|" + group + "/96200|"}));
    EXPECT_EQ(committedRows("select ZT0000, FSJG00 from YS_JYXTFS where YJDJH0 = '" + numbers[0] +
                            "' and FSLB00 = 2 order by ID0000 desc limit 1"),
              QStringList{"1|成功"});
}

// The delete walk over the selected lab lines: one question names them all, then the walk
// goes from the last selected line to the first, each saved line deleted in a unit of its
// own. Another doctor's line or a charged one ends the walk with its text, and the lines
// before it stay; a No deletes nothing; a lone charged line is refused in words.
TEST_F(LabPageTest, TheDeleteWalkStopsAtAnotherDoctorsOrAChargedLine)
{
    struct Line {
        const char* name;
        int doctor;
        const char* state;
    };
    struct Case {
        const char* what;
        std::vector<Line> lines;
        std::vector<int> selected;
        IMessageBoxes::Answer answer;
        QStringList shown;
        QStringList left;
        bool wentOn = true;  // false: the deletion stopped, nothing more is shown
    };
    const QString otherDoctor = QStringLiteral("该项目非本医师的申请检验项目，不能进行删除操作！");
    const std::vector<Case> cases = {
        {"all own and open", {{"甲", Doctor, "0"}, {"乙", Doctor, "1"}, {"丙", Doctor, "0"}}, {0, 1, 2},
         IMessageBoxes::Yes, {"真的要删除\"甲,乙,丙\"吗?"}, {}},
        {"another doctor's line in the middle", {{"甲", Doctor, "0"}, {"乙", OtherDoctor, "0"}, {"丙", Doctor, "0"}},
         {0, 1, 2}, IMessageBoxes::Yes, {"真的要删除\"甲,乙,丙\"吗?", otherDoctor}, {"甲", "乙"}},
        {"a charged line in the middle", {{"甲", Doctor, "0"}, {"乙", Doctor, "2"}, {"丙", Doctor, "0"}}, {0, 1, 2},
         IMessageBoxes::Yes, {"真的要删除\"甲,乙,丙\"吗?", "检验单\"乙\"已经收过费，不能删除！"}, {"甲", "乙"}},
        {"a lone charged line", {{"甲", Doctor, "0"}, {"乙", Doctor, "3"}}, {1}, IMessageBoxes::Yes,
         {"真的要删除\"乙\"吗?", "检验单\"乙\"已经收过费，不能删除！"}, {"甲", "乙"}},
        {"No", {{"甲", Doctor, "0"}, {"乙", Doctor, "0"}}, {0, 1}, IMessageBoxes::No, {"真的要删除\"甲,乙\"吗?"},
         {"甲", "乙"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        admin().exec("DELETE FROM YJ_YW0000");
        int no = 701;
        for (const Line& l : c.lines) {
            const QString number = request(QStringLiteral("0000000%1").arg(no++), 96005, QString::fromLatin1(l.state), 1,
                                           Visit, l.doctor, Laboratory);
            admin().exec({"UPDATE YJ_YW0000 SET YJFZH0 = YJDJH0::numeric, ZYHGHH = '96200', ZLXMJC = ? WHERE YJDJH0 = ?",
                          {QString::fromUtf8(l.name), number}});
        }
        page->ShowPage();
        select(c.selected);
        boxes.answer(c.answer);
        EXPECT_EQ(page->DeleteCurrent(), c.wentOn) << "true: the walk went to its end, the money is shown again";
        EXPECT_EQ(texts(), c.shown);
        EXPECT_EQ(committedRows("select ZLXMJC from YJ_YW0000 order by YJDJH0"), c.left);
        EXPECT_FALSE(db.inTransaction());
    }
}

// The cashier charges a lab request after the page listed it open, while the doctor
// deletes it: the deletion reads the request again under its lock, waits for the charge,
// then refuses it in words and leaves it charged; the walk ends there.
TEST_F(LabPageTest, ALabRequestChargedWhileItIsDeletedStaysCharged)
{
    for (const char* no : {"0000000731", "0000000732"})
        request(QString::fromLatin1(no), 96005, "0", 1, Visit, Doctor, Laboratory);
    admin().exec("UPDATE YJ_YW0000 SET YJFZH0 = YJDJH0::numeric, ZYHGHH = '96200', ZLXMJC = '血常规'");
    page->ShowPage();
    select({0, 1});
    TConcurrentChange desk(QStringLiteral("charging_desk_lab_delete"));
    desk.Begin([](DbSession& s) { s.execWrite("update YJ_YW0000 set XMZT00 = '2' where YJDJH0 = '0000000732'"); });
    boxes.answer(IMessageBoxes::Yes);
    EXPECT_TRUE(desk.Run([&] { page->DeleteCurrent(); })) << "the deletion waited for the desk's lock";
    EXPECT_EQ(texts(), (QStringList{"真的要删除\"血常规,血常规\"吗?", "检验单\"血常规\"已经收过费，不能删除！"}));
    EXPECT_EQ(committedRows("select YJDJH0, XMZT00 from YJ_YW0000 order by YJDJH0"),
              (QStringList{"0000000731|0", "0000000732|2"}));
    EXPECT_FALSE(db.inTransaction());
}

// 删除 on the catalogue lab page (tsJYXMLN): one line of another doctor is refused and the
// command stops; several lines are asked about once and each is deleted in a unit of its
// own, another doctor's and a charged one told and passed; one own line is asked about
// by its name.
TEST_F(LabPageTest, TheCatalogueLabPageDeletesTheDoctorsOpenRequests)
{
    struct Line {
        const char* name;
        int doctor;
        const char* state;
    };
    const Line lines[] = {{"甲", Doctor, "0"}, {"乙", OtherDoctor, "0"}, {"丙", Doctor, "2"}, {"丁", Doctor, "1"}};
    int no = 741;
    for (const Line& l : lines) {
        const QString number = request(QStringLiteral("0000000%1").arg(no++), 96005, QString::fromLatin1(l.state), 1,
                                       Visit, l.doctor, Laboratory);
        admin().exec({"UPDATE YJ_YW0000 SET YJFZH0 = YJDJH0::numeric, ZYHGHH = '96200', ZLXMJC = ? WHERE YJDJH0 = ?",
                      {QString::fromUtf8(l.name), number}});
    }
    frame.tag = PageTag::LabLN;
    LabCataloguePage lab;
    lab.Attach(&frame);
    lab.resize(1000, 600);
    lab.show();
    ASSERT_TRUE(lab.LoadLabRequestsLN());
    auto* list = Find<QTableWidget>(&lab, "DBGridEhJyxmLN");
    ASSERT_EQ(list->rowCount(), 4);
    auto choose = [list](const std::vector<int>& rows) {
        list->clearSelection();
        for (int r : rows)
            list->selectionModel()->select(list->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    const QString left = "select string_agg(ZLXMJC, ',' order by YJDJH0) from YJ_YW0000";
    const QString notOwn = QStringLiteral("该项目非本医师的申请检验项目，不能进行删除操作！");

    choose({1});
    EXPECT_FALSE(lab.DeleteCurrent()) << "another doctor's one line stops the command";
    EXPECT_EQ(texts(), QStringList{notOwn});
    EXPECT_EQ(committedRows(left), QStringList{"甲,乙,丙,丁"});

    choose({0, 1, 2});
    boxes.answer(IMessageBoxes::Yes);
    EXPECT_TRUE(lab.DeleteCurrent());
    EXPECT_EQ(texts(), (QStringList{"真的要删除所选的项目吗?", notOwn, "检验单\"丙\"已经收过费，不能删除！"}));
    EXPECT_EQ(committedRows(left), QStringList{"乙,丙,丁"});

    ASSERT_EQ(list->rowCount(), 3) << "the list read again";
    choose({2});
    boxes.answer(IMessageBoxes::Yes);
    EXPECT_TRUE(lab.DeleteCurrent());
    EXPECT_EQ(texts(), QStringList{"真的要删除\"丁\"吗?"});
    EXPECT_EQ(committedRows(left), QStringList{"乙,丙"});
    EXPECT_FALSE(db.inTransaction());
}

// Joining three selected requests makes the first the head of all; a foreign patient stops
// the loop after the rows before it; releasing gives a request its own group again.
TEST_F(LabPageTest, SameSpecimenGroupsJoinAndRelease)
{
    for (const char* no : {"0000000501", "0000000502", "0000000503", "0000000504"})
        request(QString::fromLatin1(no), 96005, "0", 1, Visit, Doctor, Laboratory);
    admin().exec("UPDATE YJ_YW0000 SET YJFZH0 = YJDJH0::numeric, ZYHGHH = '96200', BRXM00 = '陈明'");
    admin().exec("UPDATE YJ_YW0000 SET BRXM00 = '别人' WHERE YJDJH0 = '0000000504'");
    page->ShowPage();
    ASSERT_EQ(page->Requests().Lines().size(), 4u);
    const char* groups = "select YJDJH0 || ':' || YJFZH0 from YJ_YW0000 order by YJDJH0";
    select({0, 1, 2});
    Find<QPushButton>(page.get(), "TBtnTzcl")->click();
    EXPECT_EQ(s(committedRows(groups).join(u' ')), s(QStringList{"0000000501:501", "0000000502:501", "0000000503:501",
                                                  "0000000504:504"}.join(u' ')));
    EXPECT_EQ(s(Find<RequestListGrid>(page.get(), "DBGridEhJyxm")->item(1, 2)->text()), "501") << "the list is read again";
    // Going through the list shows the same-specimen box ticked on a member of another
    // request's group only: the head (its group its own padded number) shows it cleared.
    auto* sameSpecimen = Find<QCheckBox>(page.get(), "ChkBoxTz");
    for (const auto& [row, member] : {std::pair{0, false}, {1, true}, {2, true}, {3, false}}) {
        Find<RequestListGrid>(page.get(), "DBGridEhJyxm")->setCurrentCell(row, 1);
        EXPECT_EQ(sameSpecimen->isChecked(), member) << "row " << row;
    }
    select({1, 3});
    Find<QPushButton>(page.get(), "TBtnTzcl")->click();
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("不同的病人不能同组"));
    select({1});
    Find<QPushButton>(page.get(), "TBtnCxtz")->click();
    EXPECT_EQ(s(committedRows(groups).join(u' ')), s(QStringList{"0000000501:501", "0000000502:502", "0000000503:501",
                                                  "0000000504:504"}.join(u' ')));
    // The head leaves: the next member heads the rest.
    select({0});
    Find<QPushButton>(page.get(), "TBtnCxtz")->click();
    EXPECT_EQ(s(committedRows(groups).join(u' ')), s(QStringList{"0000000501:501", "0000000502:502", "0000000503:503",
                                                  "0000000504:504"}.join(u' ')));
    // A charged request is never regrouped.
    admin().exec("UPDATE YJ_YW0000 SET XMZT00 = '2' WHERE YJDJH0 = '0000000503'");
    page->ShowPage();
    select({1, 2});
    Find<QPushButton>(page.get(), "TBtnTzcl")->click();
    boxes.expectDetail(QStringLiteral("检验单\"血常规\"已经收过费，不能同组或消组！"));
    EXPECT_EQ(committedRows(groups).value(2), QStringLiteral("0000000503:503"));
}

// A charged lab request cannot be modified.
TEST_F(LabPageTest, AChargedRequestCannotBeModified)
{
    request("0000000601", 96005, "2", 1, Visit, Doctor, Laboratory);
    admin().exec("UPDATE YJ_YW0000 SET YJFZH0 = YJDJH0::numeric, ZYHGHH = '96200', ZLXMJC = '血常规'");
    page->ShowPage();
    page->BeginLabRequestEdit();
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("检验单\"血常规\"已经收过费，不能修改！"));
    EXPECT_EQ(frame.visit.EditFlagLab, 0);
    EXPECT_TRUE(frame.modes.isEmpty());
}

// The sheet of a group: its header, one line per test, on the paper of YJ_JCDZZGD; printed
// without a printer it becomes a PDF file.
TEST_F(LabPageTest, TheLabSheetPrintsTheGroupsTestsOnItsPaper)
{
    page->ShowPage();
    ASSERT_TRUE(page->NewLabRequest());
    orderBloodCount(QStringLiteral("空腹"));
    ASSERT_TRUE(saved);
    const QString group = QString::number(committedRows("select YJDJH0 from YJ_YW0000").value(0).toLongLong());
    const std::vector<LabSheetRow> rows = ReadLabSheetRows(db, {group});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(s(rows[0].ZLXMJC), "白细胞计数");
    EXPECT_EQ(s(rows[1].ZLXMJC), "红细胞计数");
    admin().exec("insert into XT_XTCS00 (NAME00, VALUE0) values ('YJ_JCDZZGD', '120,160,2,6,12,14')");
    const LabSheetSize size = ReadLabSheetSize(db);
    admin().exec("delete from XT_XTCS00 where NAME00 = 'YJ_JCDZZGD'");
    EXPECT_EQ(ReadLabSheetSize(db), LabSheetSize{});
    TPrintPreview pages;
    pages.Document().setPaper(int(size.width), int(size.length), 0);
    pages.BeginDoc();
    DrawLabSheets(rows, size, QStringLiteral("一院检验申请单"), QDateTime(QDate(2026, 3, 4), QTime(9, 0)),
                  pages.Document());
    pages.EndDoc();
    ASSERT_EQ(pages.TotalPages(), 1);
    EXPECT_EQ(pages.Document().paperWidthMm(), 160);
    EXPECT_EQ(pages.Document().paperHeightMm(), 120);
    QStringList texts;
    for (const PageItem& item : pages.Document().page(0))
        if (item.kind == PageItem::Text)
            texts << item.text;
    for (const QString& t : {QStringLiteral("一院检验申请单"), QStringLiteral("验单号:") + group, QStringLiteral("姓名:陈明"),
                             QStringLiteral("白细胞计数"), QStringLiteral("红细胞计数"), QStringLiteral("标本采集人:______"),
                             QStringLiteral("打印时间:2026-03-04 09:00")})
        EXPECT_TRUE(texts.contains(t)) << s(t);
    const QString pdf = dir.filePath(QStringLiteral("lab.pdf"));
    SetTemplatePdfOutput(pdf);
    EXPECT_TRUE(pages.Print());
    SetTemplatePdfOutput({});
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5) == "%PDF-");
}

// The catalogue exam page as the doctor uses it: the catalogue's exam ticked without a
// department refuses the save and writes nothing; with a department chosen in its cell it
// is saved as a request of its own.
TEST_F(LabPageTest, ATickedCatalogueExamNeedsItsDepartment)
{
    admin().exec("INSERT INTO BM_JCMLMX (JCMLID, JCMLMC, FLID00, CC0000, PXH000) VALUES (971, '放射', 0, 1, 1)");
    admin().exec("UPDATE BM_ZLZD00 SET JCMLID = 971 WHERE ZLXMID = 96004");
    ExamCataloguePage catalogue;
    catalogue.Attach(&frame);
    catalogue.show();
    catalogue.ShowPage();
    ASSERT_EQ(Find<QTreeWidget>(&catalogue, "TreeViewYZFL")->topLevelItemCount(), 1);
    Find<QTreeWidget>(&catalogue, "TreeViewYZFL")->setCurrentItem(Find<QTreeWidget>(&catalogue, "TreeViewYZFL")->topLevelItem(0));
    admin().exec("UPDATE BM_ZLZD00 SET JCMLID = NULL WHERE ZLXMID = 96004");
    admin().exec("DELETE FROM BM_JCMLMX");
    ASSERT_EQ(Find<QTableWidget>(&catalogue, "DBGridEhJCZLZD")->rowCount(), 1);
    EXPECT_EQ(s(Find<QTableWidget>(&catalogue, "DBGridEhJCZLZD")->item(0, 2)->text()), "胸部正位片");
    Find<QTableWidget>(&catalogue, "DBGridEhJCZLZD")->item(0, 0)->setCheckState(Qt::Checked);
    auto runCatalogueSave = [&] {
        const SaveVisitValues sv = saveVisit(PageTag::ExamLN);
        SaveRun run(db, sv);
        IVisitSavePart* part = catalogue.SaveParts().at(0);
        if (!writePart(part, run))
            return false;
        part->AfterCommit(run);
        part->AfterVisitShown(run);
        return true;
    };
    EXPECT_FALSE(runCatalogueSave());
    boxes.expectOne(IMessageBoxes::Warning, QStringLiteral("执行科室不能为空!"));
    EXPECT_EQ(committedRows("select count(*) from YJ_YW0000"), QStringList{"0"});
    // The department chosen in the lookup over the cell (放射科 receives it from 内科).
    admin().exec("DELETE FROM XT_XMFWFX");
    admin().exec("INSERT INTO XT_XMFWFX (SQXMKS, ZLXMID, JSKS00, KSXMID) VALUES (6101, 96004, 6201, 1)");
    Find<QTableWidget>(&catalogue, "DBGridEhJCZLZD")->setFocus();
    Find<QTableWidget>(&catalogue, "DBGridEhJCZLZD")->setCurrentCell(0, ExamCataloguePage::ColDepartment);
    admin().exec("UPDATE BM_BMBM00 SET PYSM00 = lower(PYSM00)");
    QTest::keyClicks(Find<QTableWidget>(&catalogue, "DBGridEhJCZLZD"), QStringLiteral("f"));
    ASSERT_TRUE(Find<TInputEditBDE>(&catalogue, "IptEdtJCZXKS")->isVisible());
    QTest::keyClicks(Find<TInputEditBDE>(&catalogue, "IptEdtJCZXKS"), QStringLiteral("s"));
    QCoreApplication::processEvents();
    TfrmdisplayinputBDE* hint = Find<TInputEditBDE>(&catalogue, "IptEdtJCZXKS")->hintWindow();
    ASSERT_TRUE(hint && hint->isVisible());
    ASSERT_EQ(hint->rowCount(), 1);
    QTest::keyClick(hint->SearchEdit(), Qt::Key_Return);
    QCoreApplication::processEvents();
    admin().exec("DELETE FROM XT_XMFWFX");
    EXPECT_EQ(s(Find<QTableWidget>(&catalogue, "DBGridEhJCZLZD")->item(0, ExamCataloguePage::ColDepartment)->text()), "放射科");
    ASSERT_TRUE(runCatalogueSave());
    EXPECT_EQ(committedRows("select ZLXMID, YJKSBH, BZ0000 from YJ_YW0000"), QStringList{"96004|6201|"});
}

// 冲销 of a charged lab request the laboratory holds: decided and marked pending, the
// laboratory asked to remove its group's record, and recorded only when it agrees. A
// laboratory that refuses keeps the request uncancelled (shown, logged "Result=False(4)").
// The copy asked for afterwards goes to the laboratory as its own group once it is
// committed. The withdrawal of a cancellation takes the copy's group off the laboratory
// first, the same way, and sends the request's own group again after its commit.
TEST_F(LabPageTest, ACancellationTheLaboratoryRefusesIsNotRecorded)
{
    LisFakeFolder lis;
    lis.connect(dir.path());
    QFile(ProgramFile(QStringLiteral("Lis.Log"))).open(QIODevice::WriteOnly);
    page->lisLink.objects = [] { return &ConnectedLisObjects(); };
    page->ShowPage();
    for (const char* note : {"一", "二"}) {
        ASSERT_TRUE(page->NewLabRequest());
        orderBloodCount(QString::fromUtf8(note));
        ASSERT_TRUE(saved);
    }
    const QStringList numbers = committedRows("select YJDJH0 from YJ_YW0000 order by YJDJH0");
    admin().exec("UPDATE YJ_YW0000 SET XMZT00 = '2'");
    page->ShowPage();
    ASSERT_EQ(Find<RequestListGrid>(page.get(), "DBGridEhJyxm")->rowCount(), 2);

    lis.clear();
    lis.setFixture({"DelRecord=0"});
    Find<RequestListGrid>(page.get(), "DBGridEhJyxm")->setCurrentCell(0, 1);
    boxes.answer(IMessageBoxes::Yes);  // 确实要冲销
    page->CancelChargedDocument();
    EXPECT_EQ(texts(), (QStringList{"确实要冲销检验单\"血常规\"吗?", "删除检验单时检验接口发生错误!"}));
    EXPECT_EQ(committedRows("select count(*) from YJ_YW0000 where CXDJH0 = '" + numbers[0] + "'"), QStringList{"0"})
        << "the laboratory kept the group: the request is not cancelled";
    EXPECT_EQ(committedRows("select XMZT00 from YJ_YW0000 where YJDJH0 = '" + numbers[0] + "'"), QStringList{"2"});
    QFile log(ProgramFile(QStringLiteral("Lis.Log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).endsWith(QStringLiteral("Result=False(4)\r\n")));
    EXPECT_EQ(committedRows("select ZT0000, FSLB00, FSJG00 from YS_JYXTFS where YJDJH0 = '" + numbers[0] +
                            "' and FSLB00 = 4"),
              QStringList{"R|4|检验系统删除纪录时(DelRecord)发生错误"});
    EXPECT_EQ(UnsentLisMessageCount(db), 0);

    // The laboratory agreeing: the group's record goes, the cancellation is recorded, and
    // the copy follows its own commit.
    lis.clear();
    lis.setFixture({});
    const QString group = QString::number(numbers[0].toLongLong());
    const QString other = QString::number(numbers[1].toLongLong());
    int row = -1;
    for (int r = 0; r < Find<RequestListGrid>(page.get(), "DBGridEhJyxm")->rowCount(); ++r)
        if (Find<RequestListGrid>(page.get(), "DBGridEhJyxm")->item(r, 1)->text() == numbers[1])
            row = r;
    ASSERT_GE(row, 0);
    Find<RequestListGrid>(page.get(), "DBGridEhJyxm")->setCurrentCell(row, 1);
    boxes.answer(IMessageBoxes::Yes);
    boxes.answer(IMessageBoxes::Yes);
    page->CancelChargedDocument();
    EXPECT_EQ(texts(), (QStringList{"确实要冲销检验单\"血常规\"吗?", "冲销成功！", "是否复制该检验单?"}));
    const QStringList rows = committedRows("select SL0000::int, XMZT00, YJFZH0 = YJDJH0::numeric from YJ_YW0000 "
                                           "where CXDJH0 = '" + numbers[1] + "' order by SL0000");
    EXPECT_EQ(rows, (QStringList{"-1|0|f", "1|0|t"})) << "the cancellation, then the copy heading its own group";
    const QString copyGroup = QString::number(
        committedRows("select YJDJH0 from YJ_YW0000 where CXDJH0 = '" + numbers[1] + "' and SL0000 > 0").value(0).toLongLong());
    const QStringList ops = lis.operations();
    EXPECT_EQ(ops.mid(0, 6), (QStringList{"InitDLL", "SetField|Recipeid|T|" + other, "SetField|Id|T|96200",
                                          "FindRecord|" + other + "|96200", "DelRecord|" + other + "|96200", "Save"}))
        << s(ops.join(u' '));
    EXPECT_FALSE(ops.contains("DelRecord|" + group + "|96200")) << "the refused one is not asked again";
    EXPECT_TRUE(ops.contains("AddLab|" + copyGroup + "|96200")) << "the copy's group was sent";
    EXPECT_EQ(s(ops.last()), s("Save|" + copyGroup + "/96200|RBC,WBC")) << "and saved with its tests";
    EXPECT_EQ(UnsentLisMessageCount(db), 0);

    // The withdrawal refused by the laboratory (the copy's group kept there): nothing
    // withdrawn.
    SummaryLine line;
    line.CFLSH0 = committedRows("select YJDJH0 from YJ_YW0000 where CXDJH0 = '" + numbers[1] + "' and SL0000 < 0").value(0);
    line.CFBZ00 = QStringLiteral("0");
    line.CFLB00 = QStringLiteral("4");
    line.CFMC00 = QStringLiteral("血常规");
    line.ZYHGHH = QStringLiteral("96200");
    line.cxcfh0 = CancelledDocument(db, line.CFLSH0, false);
    ASSERT_EQ(line.cxcfh0, numbers[1]);
    RequestProcs procs;
    lis.clear();
    lis.setFixture({"DelRecord=0"});
    boxes.answer(IMessageBoxes::Yes);
    EXPECT_FALSE(WithdrawRequestCancellation(db, procs, line, reqtest::Doctor, reqtest::Clinic,
                                             QStringLiteral("门诊病人就诊"), &page->lisLink));
    EXPECT_EQ(texts(), (QStringList{"是否真的要撤销“血常规”的冲消申请", "删除检验单时检验接口发生错误!"}));
    EXPECT_EQ(committedRows("select count(*) from YJ_YW0000 where CXDJH0 = '" + numbers[1] + "'"), QStringList{"2"})
        << "the cancellation and its copy stay";
    EXPECT_FALSE(lis.operations().contains("AddLab|" + other + "|96200")) << s(lis.operations().join(u' '));
    lis.setFixture({});

    // The cancellation withdrawn from the summary's line: the copy's group leaves the
    // laboratory, then the withdrawal is recorded and the request's own group is sent there
    // again after its commit.
    lis.clear();
    boxes.answer(IMessageBoxes::Yes);
    EXPECT_TRUE(WithdrawRequestCancellation(db, procs, line, reqtest::Doctor, reqtest::Clinic,
                                            QStringLiteral("门诊病人就诊"), &page->lisLink));
    EXPECT_EQ(texts(), (QStringList{"是否真的要撤销“血常规”的冲消申请", "撤销冲销成功！"}));
    EXPECT_EQ(committedRows("select count(*) from YJ_YW0000 where CXDJH0 = '" + numbers[1] + "'"), QStringList{"0"})
        << "the cancellation and its copy are gone";
    const QStringList back = lis.operations();
    const qsizetype removed = back.indexOf("DelRecord|" + copyGroup + "|96200");
    const qsizetype sent = back.indexOf("AddLab|" + other + "|96200");
    EXPECT_GE(removed, 0) << s(back.join(u' '));
    EXPECT_GT(sent, removed) << s(back.join(u' '));
    EXPECT_FALSE(db.inTransaction());
}

// The laboratory's objects as they answer, with something of the test done at the first
// call of a request operation (InitDLL): while the workstation is in the middle of a send.
class TLisAtFirstCall : public ILisObjects {
public:
    TLisAtFirstCall(ILisObjects& real, std::function<bool()> atFirst) : m_real(real), m_atFirst(std::move(atFirst)) {}
    bool InitDLL() override
    {
        if (m_atFirst) {
            auto f = std::move(m_atFirst);
            m_atFirst = nullptr;
            if (!f())
                return false;
        }
        return m_real.InitDLL();
    }
    bool FindRecord() override { return m_real.FindRecord(); }
    bool AddLab() override { return m_real.AddLab(); }
    bool editTest() override { return m_real.editTest(); }
    bool DelRecord() override { return m_real.DelRecord(); }
    bool DelRTest(const QString& t) override { return m_real.DelRTest(t); }
    bool TryToInPut(const QString& t, const QString& i) override { return m_real.TryToInPut(t, i); }
    bool Save() override { return m_real.Save(); }
    void SetField(const QString& f, const QString& k, const QString& v) override { m_real.SetField(f, k, v); }
    QString Setbilled(const QString& c, const QString& g, const QString& t) override { return m_real.Setbilled(c, g, t); }
    void ShowSearch(const QString& a, const QString& b, const QString& u, const QString& k, const QString& kind, int o,
                    int l, bool f1, bool f2) override
    {
        m_real.ShowSearch(a, b, u, k, kind, o, l, f1, f2);
    }
    int ReportStatus(const QString& k, const QString& g, int z) override { return m_real.ReportStatus(k, g, z); }
    void ShowReport(const QString& c, const QString& g) override { m_real.ShowReport(c, g); }

private:
    ILisObjects& m_real;
    std::function<bool()> m_atFirst;
};

int countOf(const QStringList& lines, const QString& prefix)
{
    int n = 0;
    for (const QString& l : lines)
        n += l.startsWith(prefix) ? 1 : 0;
    return n;
}

// A save committed, then the program killed before it told the laboratory: the message is
// in the database, and the next start (the program's, then the lab page's) sends it, once.
TEST_F(LabPageTest, ARequestCommittedAndNotToldBeforeACrashIsSentAtTheNextStartOnce)
{
    LisFakeFolder lis;
    lis.connect(dir.path());
    page->lisLink.objects = [] { return &ConnectedLisObjects(); };
    page->ShowPage();
    struct Case {
        const char* start;
        std::function<void()> run;
    };
    const std::vector<Case> cases = {
        {"program start",
         [] {
             InstallLisStartSend();
             ASSERT_NE(InstalledLisStartSend(), nullptr);
             InstalledLisStartSend()(ConnectedLisObjects());
             SetLisStartSend(nullptr);
         }},
        {"lab page start",
         [this] {
             openPage();
             page->lisLink.objects = [] { return &ConnectedLisObjects(); };
             page->ShowPage();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        crashAfterCommit = true;
        lis.clear();
        ASSERT_TRUE(page->NewLabRequest());
        orderBloodCount(QString::fromUtf8(c.start));
        ASSERT_TRUE(saved);
        crashAfterCommit = false;
        const QString number =
            committedRows("select YJDJH0 from YJ_YW0000 where BZ0000 = '" + QString::fromUtf8(c.start) + "'").value(0);
        ASSERT_FALSE(number.isEmpty());
        const QString group = QString::number(number.toLongLong());
        EXPECT_TRUE(lis.calls().isEmpty()) << "the laboratory heard nothing before the crash";
        EXPECT_EQ(committedRows("select ZT0000, GHH000, BRXM00, YJDJH0 from YS_JYXTFS where ZT0000 <> '1'"),
                  QStringList{"0|96200|陈明|" + number});

        c.run();
        const QStringList ops = lis.operations();
        EXPECT_EQ(countOf(ops, "AddLab|" + group + "|96200"), 1) << s(ops.join(u' '));
        EXPECT_EQ(countOf(ops, "Save|" + group + "/96200|RBC,WBC"), 1) << s(ops.join(u' '));
        EXPECT_EQ(countOf(ops, "Save|"), 1) << "nothing else was told";
        EXPECT_EQ(committedRows("select ZT0000, FSJG00, FSCS00, FSSJ00 is not null from YS_JYXTFS where YJDJH0 = '" +
                                number + "'"),
                  QStringList{"1|成功|1|t"});

        // Started again: nothing is sent twice.
        lis.clear();
        EXPECT_EQ(SendUnsentLisMessages(db, ConnectedLisObjects()), 0);
        openPage();
        page->lisLink.objects = [] { return &ConnectedLisObjects(); };
        page->ShowPage();
        EXPECT_TRUE(lis.calls().isEmpty()) << s(lis.calls().join(u' '));
    }
    EXPECT_FALSE(db.inTransaction());
}

// One message the laboratory refuses does not hold back the next: the doctor leaves it for
// later, the next save's request goes at once, and the lab list's popup shows the one left
// (whose, which request, why) and sends it once the laboratory takes it.
TEST_F(LabPageTest, ARefusedMessageDoesNotHoldBackTheNext)
{
    LisFakeFolder lis;
    lis.connect(dir.path());
    page->lisLink.objects = [] { return &ConnectedLisObjects(); };
    page->ShowPage();
    lis.setFixture({"TryToInPut@RBC=0"});
    ASSERT_TRUE(page->NewLabRequest());
    boxes.answer(IMessageBoxes::No);  // not sent again now
    orderBloodCount(QStringLiteral("一"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(texts(), (QStringList{"检验系统增加明细项目时[TryToInPut(RBC,XCG)]发生错误", "是否重新发送到检验系统？"}));
    const QString first = committedRows("select YJDJH0 from YJ_YW0000").value(0);
    const QString firstGroup = QString::number(first.toLongLong());

    // The laboratory keeps refusing that group, and takes the others.
    lis.clear();
    lis.setFixture({"Record@" + firstGroup + "=0"});
    ASSERT_TRUE(page->NewLabRequest());
    orderBloodCount(QStringLiteral("二"));
    ASSERT_TRUE(saved);
    EXPECT_TRUE(texts().isEmpty()) << "the new request went without a word";
    const QString second = committedRows("select YJDJH0 from YJ_YW0000 where BZ0000 = '二'").value(0);
    const QString secondGroup = QString::number(second.toLongLong());
    EXPECT_EQ(countOf(lis.operations(), "Save|" + secondGroup + "/96200|RBC,WBC"), 1) << s(lis.operations().join(u' '));
    EXPECT_EQ(countOf(lis.operations(), "FindRecord|" + firstGroup), 0) << "the refused one was not in its way";
    EXPECT_EQ(UnsentLisMessageCount(db), 1);

    // The list's popup: the one left is tried again and shown with whose it is and why.
    QAction* resend = Find<QMenu>(page.get(), "PmnuJYDDY")->findChild<QAction*>(QStringLiteral("N_LISCS"));
    ASSERT_NE(resend, nullptr);
    resend->trigger();
    const QStringList shown = texts();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("以下检验申请未能发送到检验系统：\n陈明 挂号96200 申请单") + first))
        << s(shown[0]);
    EXPECT_TRUE(shown[0].endsWith(QStringLiteral("：调用检验系统(AddLab)时发生错误"))) << s(shown[0]);
    EXPECT_EQ(committedRows("select ZT0000, FSCS00 from YS_JYXTFS where YJDJH0 = '" + first + "'"), QStringList{"2|2"});

    // The laboratory taking it again: sent from the list, once.
    lis.clear();
    lis.setFixture({});
    resend->trigger();
    boxes.expectOne(IMessageBoxes::Information, QStringLiteral("检验申请已全部发送到检验系统。"));
    EXPECT_EQ(countOf(lis.operations(), "Save|" + firstGroup + "/96200|RBC,WBC"), 1) << s(lis.operations().join(u' '));
    EXPECT_EQ(countOf(lis.operations(), "Save|"), 1);
    EXPECT_EQ(UnsentLisMessageCount(db), 0);
}

// Two workstations sending what is left at the same moment: the one that claimed a message
// sends it, the other passes it by; a pending removal the same. Each reaches the laboratory
// once. And a workstation that dies while the laboratory is asked about a removal leaves it
// pending, to be settled at the next start.
TEST_F(LabPageTest, TwoWorkstationsSendWhatIsLeftOnceAndAPendingRemovalIsSettledAtTheNextStart)
{
    LisFakeFolder lis;
    lis.connect(dir.path());
    page->lisLink.objects = [] { return &ConnectedLisObjects(); };
    page->ShowPage();
    crashAfterCommit = true;
    ASSERT_TRUE(page->NewLabRequest());
    orderBloodCount(QStringLiteral("一"));
    ASSERT_TRUE(saved);
    crashAfterCommit = false;
    const QString number = committedRows("select YJDJH0 from YJ_YW0000").value(0);
    const QString group = QString::number(number.toLongLong());
    ASSERT_EQ(UnsentLisMessageCount(db), 1);

    TestSession second(QStringLiteral("second_workstation"));
    int leftSeenBySecond = -1;
    TLisAtFirstCall racing(ConnectedLisObjects(), [&] {
        // The other workstation starts while this one is in the middle of the send.
        leftSeenBySecond = SendUnsentLisMessages(second, ConnectedLisObjects());
        return true;
    });
    lis.clear();
    EXPECT_EQ(SendUnsentLisMessages(db, racing), 0);
    EXPECT_EQ(leftSeenBySecond, 1) << "the second passed the claimed message by";
    EXPECT_EQ(countOf(lis.operations(), "InitDLL"), 1) << s(lis.operations().join(u' '));
    EXPECT_EQ(countOf(lis.operations(), "Save|" + group + "/96200|RBC,WBC"), 1);
    lis.clear();
    EXPECT_EQ(SendUnsentLisMessages(second, ConnectedLisObjects()), 0);
    EXPECT_TRUE(lis.calls().isEmpty());

    // The deletion's workstation dies while the laboratory is asked (its connection goes,
    // its program ends where it stood): the removal stays pending, the request in place.
    page->ShowPage();
    ASSERT_EQ(page->Requests().Lines().size(), 1u);
    struct WorkstationDies {};
    TLisAtFirstCall dying(ConnectedLisObjects(), [this]() -> bool {
        admin().exec({"select pg_terminate_backend(?)", {db.backendPid()}});
        throw WorkstationDies{};
    });
    lis.clear();
    EXPECT_THROW(page->Requests().Delete({page->Requests().Lines()[0]}, RequestVisitOf(frame.visit), &dying),
                 WorkstationDies);
    try {
        db.scalar("select 1");  // the program started again has a connection of its own
    } catch (const DbError&) {
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(committedRows("select count(*) from YJ_YW0000"), QStringList{"1"});
    EXPECT_EQ(committedRows("select ZT0000, FSLB00 from YS_JYXTFS where ZT0000 <> '1'"), QStringList{"P|2"});
    EXPECT_EQ(UnsentLisMessageCount(db), 1) << "the pending removal is shown as not settled";
    // Its claim stays with the dead workstation for as long as a call of the laboratory
    // may take (its connection ended, it might still be asking): the next start comes later.
    admin().exec("update YS_JYXTFS set LQSJ00 = LQSJ00 - interval '11 seconds' where ZT0000 = 'P'");

    // Two workstations start: the one that holds it settles it, the other passes it by.
    TLisAtFirstCall racing2(ConnectedLisObjects(), [&] {
        leftSeenBySecond = SendUnsentLisMessages(second, ConnectedLisObjects());
        return true;
    });
    lis.clear();
    EXPECT_EQ(SendUnsentLisMessages(db, racing2), 0);
    EXPECT_EQ(leftSeenBySecond, 1);
    EXPECT_EQ(countOf(lis.operations(), "DelRTest|"), 2) << s(lis.operations().join(u' '));
    EXPECT_EQ(countOf(lis.operations(), "InitDLL"), 1);
    EXPECT_EQ(committedRows("select count(*) from YJ_YW0000"), QStringList{"0"}) << "deleted once the laboratory agreed";
    EXPECT_EQ(committedRows("select ZT0000 from YS_JYXTFS where FSLB00 = 2"), QStringList{"1"});
    EXPECT_FALSE(second.inTransaction());
}


// The lab page's request list ends in a footer row: "合计：" under the item's name and the
// sum of 总金额 of the requests listed, to the fen. It follows the rows through a blood
// count posted and saved, a request deleted, a charged request cancelled (冲销), the desk's
// price read again with the list, and the change of patient.
TEST_F(LabPageTest, TheLabListTotalsItsRows)
{
    for (const char* no : {"0000000741", "0000000742"})
        request(QString::fromLatin1(no), 96005, "0", 1, Visit, Doctor, Laboratory);
    admin().exec("UPDATE YJ_YW0000 SET YJFZH0 = YJDJH0::numeric, ZYHGHH = '96200', ZLXMJC = '血常规'");
    admin().exec("UPDATE YJ_YW0000 SET XMZT00 = '2', ZJE000 = 20 WHERE YJDJH0 = '0000000741'");
    admin().exec("UPDATE YJ_YW0000 SET ZJE000 = 5.5 WHERE YJDJH0 = '0000000742'");
    page->ShowPage();
    auto* list = Find<TDBGridEh>(page.get(), "DBGridEhJyxm");
    ASSERT_TRUE(list->FooterShown());
    // The rows listed, then what stands under each column that has a footer.
    auto footer = [&] {
        QStringList cells;
        for (int c = 0; c < list->model()->columnCount(); ++c)
            if (!list->FooterText(c).isEmpty())
                cells << list->model()->headerData(c, Qt::Horizontal).toString() + u'=' + list->FooterText(c);
        return s(QString::number(list->model()->rowCount()) + u'|' + cells.join(u'|'));
    };
    auto rowOf = [&](const QString& no) {
        for (int r = 0; r < list->model()->rowCount(); ++r)
            if (list->model()->index(r, 1).data().toString() == no)
                return r;
        return -1;
    };
    EXPECT_EQ(footer(), "2|检验项目名称=合计：|总金额=25.50");

    // A blood count (13.00) posted by Enter and saved at once.
    ASSERT_TRUE(page->NewLabRequest());
    orderBloodCount(QStringLiteral("空腹"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(footer(), "3|检验项目名称=合计：|总金额=38.50") << "the saved request is counted";
    const QString added = committedRows("select YJDJH0 from YJ_YW0000 where YJDJH0 not like '000000074%'").value(0);
    ASSERT_FALSE(added.isEmpty());

    // The new request deleted again.
    select({rowOf(added)});
    boxes.answer(IMessageBoxes::Yes);
    page->DeleteCurrent();
    EXPECT_EQ(texts(), QStringList{"真的要删除\"血常规\"吗?"});
    EXPECT_EQ(footer(), "2|检验项目名称=合计：|总金额=25.50") << "the deleted request leaves the total";

    // The charged request cancelled without a copy: it leaves the list and the total.
    Find<RequestListGrid>(page.get(), "DBGridEhJyxm")->setCurrentCell(rowOf("0000000741"), 1);
    boxes.answer(IMessageBoxes::Yes);
    boxes.answer(IMessageBoxes::No);
    page->CancelChargedDocument();
    EXPECT_EQ(committedRows("select count(*) from YJ_YW0000 where CXDJH0 = '0000000741'"), QStringList{"1"});
    boxes.take();
    EXPECT_EQ(footer(), "1|检验项目名称=合计：|总金额=5.50");

    // The desk prices the open request anew; the list read again shows it in the total.
    admin().exec("UPDATE YJ_YW0000 SET ZJE000 = 7 WHERE YJDJH0 = '0000000742'");
    page->ShowPage();
    EXPECT_EQ(footer(), "1|检验项目名称=合计：|总金额=7.00");

    // Another patient: nothing listed, nothing summed.
    page->ResetPage();
    EXPECT_EQ(footer(), "0|检验项目名称=合计：|总金额=0.00");
    EXPECT_FALSE(db.inTransaction());
}

// The list's colours: its cells cream, a selected cell light blue, and a line posted but
// not yet saved in the window's own white whether it is selected or not.
TEST_F(LabPageTest, SelectedCellsAreLightBlueAndAnUnsavedLineStaysWhite)
{
    for (const char* no : {"0000000741", "0000000742"})
        request(QString::fromLatin1(no), 96005, "0", 1, Visit, Doctor, Laboratory);
    admin().exec("UPDATE YJ_YW0000 SET YJFZH0 = YJDJH0::numeric, ZYHGHH = '96200', ZLXMJC = '血常规'");
    WsParams.YS_JYXMLRZDBC = false;  // a posted line waits for the visit's save
    page->ShowPage();
    ASSERT_TRUE(page->NewLabRequest());
    orderBloodCount(QStringLiteral("空腹"));
    ASSERT_FALSE(saved);
    auto* list = Find<RequestListGrid>(page.get(), "DBGridEhJyxm");
    auto rowOf = [&](const QString& no) {
        for (int r = 0; r < list->model()->rowCount(); ++r)
            if (list->model()->index(r, 1).data().toString() == no)
                return r;
        return -1;
    };
    const int first = rowOf(QStringLiteral("0000000741")), second = rowOf(QStringLiteral("0000000742")),
              unsaved = rowOf(QStringLiteral("0"));
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    ASSERT_GE(unsaved, 0);
    // The colour painted in the middle of a row's first cell (no text there).
    auto painted = [&](int row) {
        const QImage shot = list->viewport()->grab().toImage();
        return s(shot.pixelColor(list->visualRect(list->model()->index(row, 0)).center()).name());
    };
    struct Colours {
        std::vector<int> selected;
        std::string first, second, unsaved;
    };
    const Colours cases[] = {
        {{}, "#fff3e8", "#fff3e8", "#ffffff"},
        {{first}, "#a2a2ff", "#fff3e8", "#ffffff"},
        {{second, unsaved}, "#fff3e8", "#a2a2ff", "#ffffff"},
        {{first, second, unsaved}, "#a2a2ff", "#a2a2ff", "#ffffff"},
    };
    for (const Colours& c : cases) {
        SCOPED_TRACE(c.selected.size());
        select(c.selected);
        EXPECT_EQ(painted(first), c.first);
        EXPECT_EQ(painted(second), c.second);
        EXPECT_EQ(painted(unsaved), c.unsaved);
    }
}

}  // namespace labpagetest
