// The report centre "集成报表" as the user drives it: the tree of his reports, the
// parameter controls a report asks for, the run into the print preview, and the boxes of
// what goes wrong.
#include "ReportFixture.h"
#include "login/ProgramSettings.h"
#include "login/Credentials.h"
#include "login/LoginIni.h"
#include "login/ReportConnection.h"
#include "db/SqlRoutines.h"
#include "core_ui/ModalDialogs.h"
#include "core_ui/WindowRegistry.h"
#include "print/TFrm_Tpl_Preview.h"
#include "print/TPrintPreview.h"
#include "reports/ReportsWindows.h"
#include "reports/TFrmBB_FORM.h"
#include "support/FindWidget.h"
#include "support/ScriptedMessageBoxes.h"
#include "widgets/InputControls.h"
#include "widgets/InputEditBDE.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace rpttest;

namespace {

// Gives each test a fresh window registry and an MDI area of its own, and the steps of a user on
// top of the database rows of ReportDb. A test adds its parameters and statement first, then calls
// openCentre, choose and run in that order, because the controls are built from those rows when
// the report is clicked. Message boxes and dialogs are scripted: run registers the preview it
// expects, and the test reads the boxes afterwards.
class ReportCentreWindow : public ReportDb {
protected:
    // The registry is emptied first, so that what an earlier test registered cannot open here.
    void SetUp() override
    {
        ReportDb::SetUp();
        ClearWindowRegistry();
        RegisterReportsWindows();
        area = new QMdiArea;
        area->resize(1100, 700);
        area->show();
        area->activateWindow();
        // QApplication::focusWidget() is null without an active window, so the focus checks of the
        // tests would fail if this were not waited for.
        ASSERT_TRUE(QTest::qWaitForWindowActive(area));
    }
    // Takes things down in the reverse order of SetUp: the windows go while the registry and the
    // database are still there.
    void TearDown() override
    {
        delete area;
        // Objects released with deleteLater wait for an event loop, and none runs here. Sending
        // the events now destroys them before ReportDb::TearDown.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ClearWindowRegistry();
        ReportDb::TearDown();
    }

    // Gives null when the window did not open or is of another class. The events are processed so
    // that what was posted while opening is done before the test looks at the tree.
    TFrmBB_FORM* openCentre()
    {
        auto* w = qobject_cast<TFrmBB_FORM*>(OpenMdiWindow(area, "FrmBB_FORM"));
        QCoreApplication::processEvents();
        return w;
    }
    // Finds the first node of that text at any depth, folded groups included. The report's node
    // stays the same item while its state changes, so tests keep the pointer after clicking.
    static QTreeWidgetItem* node(TFrmBB_FORM* w, const QString& text)
    {
        const auto found = w->Treereport->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }
    // Scrolls first, since a node outside the visible part has no usable rectangle. The item must
    // not be null.
    static void click(TFrmBB_FORM* w, QTreeWidgetItem* item)
    {
        w->Treereport->scrollToItem(item);
        const QRect r = w->Treereport->visualItemRect(item);
        QTest::mouseClick(w->Treereport->viewport(), Qt::LeftButton, {}, r.center());
        QCoreApplication::processEvents();
    }
    // Chooses the report as a user would, by unfolding its group and clicking on it. The report is
    // read again at that click, so controls fetched earlier with ParamControl must be fetched
    // anew. A failed assertion here leaves this helper but not the calling test, which then goes
    // on without controls.
    void choose(TFrmBB_FORM* w, const QString& report)
    {
        QTreeWidgetItem* group = node(w, QStringLiteral("门诊报表"));
        ASSERT_NE(group, nullptr);
        group->setExpanded(true);
        QTreeWidgetItem* item = node(w, report);
        ASSERT_NE(item, nullptr);
        click(w, item);
    }
    // The one box shown since, which must be the detail box.
    ScriptedMessageBoxes::Shown detailBox()
    {
        auto shown = boxes.take();
        // EXPECT instead of ASSERT, because ASSERT can only be used in a function returning void.
        // With no box an empty value is returned, so the caller's checks fail instead of reading
        // past the list.
        EXPECT_EQ(shown.size(), 1u);
        if (shown.empty())
            return {};
        // Kind -1 marks the box with details, as against the plain, warning and error kinds of
        // IMessageBoxes.
        EXPECT_EQ(shown.front().kind, -1) << s(shown.front().text);
        return shown.front();
    }
    // "确定": the run ends in the report's preview when preview is true, and in none else
    // (the dialogs fail the test on a preview that is not expected). The preview's pages
    // are read as texts; it prints into printTo when that is set.
    void run(TFrmBB_FORM* w, bool preview = false)
    {
        if (preview)
            dialogs.expect(QStringLiteral("TFrm_Tpl_Preview"), [this](QWidget* d) {
                // Runs while the preview is open. The cast is checked and left by return, since an
                // ASSERT would not compile in a function that returns a value.
                auto* p = qobject_cast<TFrm_Tpl_Preview*>(d);
                EXPECT_NE(p, nullptr);
                if (!p)
                    return int(QDialog::Rejected);
                ++previews;
                // Holds the last preview alone, while previews counts on through the whole test.
                pages.clear();
                const PageDocument& doc = p->Document();
                for (int i = 0; i < doc.pageCount(); ++i) {
                    QStringList texts;
                    // Lines and other items are passed over. The texts are joined in document
                    // order, which is why the tests can compare a page with a string such as
                    // "102/姓名/王强/O'Neil".
                    for (const PageItem& item : doc.page(i))
                        if (item.kind == PageItem::Text)
                            texts << item.text;
                    pages << texts.join(u'/');
                }
                if (!printTo.isEmpty()) {
                    // The output path is set just for this print and taken back at once, so that a
                    // later preview does not write to the same file.
                    SetTemplatePdfOutput(printTo);
                    Find<QAction>(p, "actPrintAll")->trigger();
                    SetTemplatePdfOutput({});
                }
                return int(QDialog::Rejected);
            });
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        QCoreApplication::processEvents();
        // Checked without a preview too. A registered preview that never came would otherwise stay
        // queued and answer a later run.
        EXPECT_EQ(dialogs.pending(), 0u) << "the preview was expected";
    }

    // Owns the windows opened in it, so deleting the area in TearDown also deletes the report
    // centre.
    QMdiArea* area = nullptr;
    int previews = 0;
    QStringList pages;
    // Stays empty in tests that do not print. A test that runs twice must clear it, or the second
    // preview prints as well.
    QString printTo;
};

TEST_F(ReportCentreWindow, TheTreeHoldsTheUsersReportsAndAReportNodeBuildsItsControls)
{
    // Four parameters, one for each way a parameter can appear: the 3 gives a date edit, the 4 a
    // list, the 1 a line edit, and the 0 no control at all, because its value username comes from
    // the system.
    addParam("R1", 1, "KSRQ", "开始日期", 3, 3, {}, "0", "Y");
    addParam("R1", 2, "KS", "科室", 4, 2, "select BMBH00, BMMC00 from BM_BMBM00 where BMXZ00 = '1' order by BMBH00");
    addParam("R1", 3, "XM", "很长很长的姓名参数", 1, 1, {}, "0", "Y");
    addParam("R1", 4, "YG", "操作员", 0, 1, "username", "1");
    auto* w = openCentre();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(s(w->windowTitle()), "集成报表");
    EXPECT_EQ(s(w->CurrentReportId()), "0");
    ASSERT_EQ(w->Treereport->topLevelItemCount(), 1);
    QTreeWidgetItem* group = w->Treereport->topLevelItem(0);
    EXPECT_EQ(s(group->text(0)), "门诊报表");
    // The state is kept in the node's own data under StateRole. The test follows it from nsClosed
    // to nsOpen for the group, and from nsChosen back to nsReport for the report.
    EXPECT_EQ(group->data(0, TFrmBB_FORM::StateRole).toInt(), TFrmBB_FORM::nsClosed);
    ASSERT_EQ(group->childCount(), 1);
    EXPECT_FALSE(w->BitBtn1->isEnabled());

    // Clicking on a group is not choosing a report, so "确定" must stay disabled until a report node
    // is clicked.
    click(w, group);
    EXPECT_FALSE(w->BitBtn1->isEnabled());
    group->setExpanded(true);
    EXPECT_EQ(group->data(0, TFrmBB_FORM::StateRole).toInt(), TFrmBB_FORM::nsOpen);
    QTreeWidgetItem* report = group->child(0);
    click(w, report);
    EXPECT_TRUE(w->BitBtn1->isEnabled());
    EXPECT_EQ(s(w->CurrentReportId()), "R1");
    EXPECT_EQ(report->data(0, TFrmBB_FORM::StateRole).toInt(), TFrmBB_FORM::nsChosen);
    EXPECT_EQ(s(w->GroupBox1->title()), "科室人员");

    auto* date = qobject_cast<QDateEdit*>(w->ParamControl("param1"));
    auto* list = qobject_cast<TExpandComboBox*>(w->ParamControl("param2"));
    auto* edit = qobject_cast<QLineEdit*>(w->ParamControl("param3"));
    ASSERT_TRUE(date && list && edit);
    EXPECT_EQ(w->ParamControl("param4"), nullptr) << "a system value has no control";
    // The date starts at the server's day, not at the day of the machine running the test.
    EXPECT_EQ(date->date(), ServerNow().date());
    // The first column of the parameter's statement, ordered by BMBH00, becomes the values behind
    // the names. Nothing is selected at first, as the list parameter is not a required one.
    EXPECT_EQ(list->Values, (QStringList{"101", "102", "103"}));
    EXPECT_EQ(list->currentIndex(), -1);
    // The tag carries the parameter's number, which ties the control to its row.
    EXPECT_EQ(edit->property("tag").toInt(), 3);
    EXPECT_EQ(date->geometry().topLeft(), QPoint(125, 25));
    // Each parameter takes a row of 30 pixels, whatever its control: the first is at 25 and the
    // third at 25 + 2 × 30 = 85.
    EXPECT_EQ(edit->geometry().topLeft(), QPoint(125, 85));
    QStringList captions;
    for (QLabel* l : w->GroupBox1->findChildren<QLabel*>())
        if (l->isVisible())
            captions << l->text();
    // Captions are ten columns wide, with two columns for each Chinese character. 开始日期 takes eight
    // and gets two blanks in front, while the nine characters of the third caption are cut after
    // the fifth.
    EXPECT_TRUE(captions.contains("  开始日期")) << s(captions.join(u'/'));
    EXPECT_TRUE(captions.contains("很长很长的")) << "cut to ten columns";
    // A date edit can pass the focus to the editor inside it, so both count as the first control
    // having it.
    EXPECT_TRUE(date->hasFocus() || date->isAncestorOf(QApplication::focusWidget()));

    // Enter goes from control to control and from the last one to "确定".
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), list);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), edit);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w->BitBtn1);

    // The arrows in the tree take the controls away.
    w->Treereport->setFocus();
    // The key moves from the report up to its group. The controls are released with a deferred
    // delete, so the next line sends it before looking for param1.
    QTest::keyClick(w->Treereport, Qt::Key_Up);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w->ParamControl("param1"), nullptr);
    EXPECT_EQ(report->data(0, TFrmBB_FORM::StateRole).toInt(), TFrmBB_FORM::nsReport);
    EXPECT_EQ(s(w->GroupBox1->title()), "报表参数");
}

TEST_F(ReportCentreWindow, AStatementReportRunsIntoThePreviewAndPrints)
{
    addParam("R1", 1, "KSRQ", "开始日期", 3, 3, {}, "0", "Y");
    addParam("R1", 2, "KS", "科室", 4, 2, "select BMBH00, BMMC00 from BM_BMBM00 where BMXZ00 = '1' order by BMBH00");
    addParam("R1", 3, "XM", "姓名含", 1, 1);
    addParam("R1", 4, "DEPT", "部门", 0, 2, "userDepid", "1");
    // A parameter without a value arrives as NULL, and coalesce then compares the column with
    // itself or searches for an empty text. Either way the condition lets the rows through.
    setSql("R1", {"select ZWXM00 as XM, :KSRQ as RQ, :DEPT as BM from BM_YGBM00",
                  "where BMBH00 = coalesce(:KS, BMBH00) and ZWXM00 like '%' || coalesce(:XM, '') || '%' order by YGBH00"});
    // The heading reads its fields from the parameter dataset, the grid from the statement's rows.
    // The footer of the first column counts the rows.
    setLayout("R1", "<report width=\"210\" height=\"297\">"
                    "<text left=\"100\" top=\"100\" width=\"1900\" height=\"80\">[参数dataset.\"医院名称\"]人员："
                    "[参数dataset.\"KS\"] [参数dataset.\"KSRQ\"] [参数dataset.\"员工部门\"]</text>"
                    "<grid left=\"100\" top=\"300\" width=\"1800\" height=\"2000\">"
                    "<column field=\"XM\" title=\"姓名\" width=\"600\" footer=\"count\"/>"
                    "<column field=\"RQ\" title=\"日期\" width=\"600\"/>"
                    "<column field=\"BM\" title=\"部门\" width=\"600\"/></grid></report>");
    auto* w = openCentre();
    choose(w, "科室人员");
    auto* date = qobject_cast<QDateEdit*>(w->ParamControl("param1"));
    auto* list = qobject_cast<TExpandComboBox*>(w->ParamControl("param2"));
    auto* edit = qobject_cast<QLineEdit*>(w->ParamControl("param3"));
    ASSERT_TRUE(date && list && edit);
    // A fixed date, so that the expected text does not depend on the day of the run.
    date->setDate(QDate(2024, 3, 5));
    list->setCurrentIndex(1);  // 外科
    QTest::keyClicks(edit, "O'");  // a quote is a character of the name, nothing more

    QTemporaryDir out;
    printTo = out.filePath("report.pdf");
    run(w, true);
    EXPECT_EQ(previews, 1);
    ASSERT_EQ(pages.size(), 1);
    // KS shows the chosen name 外科 in the heading, although the query binds its number. The date
    // reads 2024.03.05 there but 20240305 in the grid. DEPT is the user's department 101, whose
    // name is 内科. The last 1 is the footer's count, as O'Neil is the one name in 外科 that contains
    // the typed O and quote.
    EXPECT_TRUE(pages[0].startsWith("测试医院人员：外科 2024.03.05 内科/姓名/日期/部门/O'Neil/20240305/101/1"))
        << s(pages[0]);
    EXPECT_TRUE(QFile::exists(printTo)) << "printed without a printer: a PDF";
    QProcess text;
    text.start("pdftotext", {printTo, "-"});
    // Reading the PDF needs pdftotext on the machine. When it cannot start or fails, this check is
    // left out, and the file's existence remains the proof of printing.
    if (text.waitForFinished(60000) && text.exitCode() == 0) {
        EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains("O'Neil"));
    }
    EXPECT_FALSE(db.inTransaction()) << "the report leaves no work open";

    // An empty number parameter is no condition at all.
    printTo.clear();
    list->setCurrentIndex(-1);
    edit->clear();
    run(w, true);
    EXPECT_EQ(previews, 2);
    // The two belong to different departments, so seeing both shows that neither the department
    // nor the name limits the rows any longer.
    EXPECT_TRUE(pages.value(0).contains("张明") && pages.value(0).contains("王强")) << s(pages.value(0));
}

TEST_F(ReportCentreWindow, RequiredParametersAndBadStatementsStopTheRun)
{
    addParam("R1", 1, "XM", "姓名", 1, 1, {}, "0", "Y");
    // The last argument "2" leaves the value to the pre-process, and this report is given none.
    addParam("R1", 2, "LATER", "预处理", 0, 1, {}, "2");
    setSql("R1", {"select ZWXM00 from BM_YGBM00 where ZWXM00 = :XM and :LATER is not null"});
    auto* w = openCentre();
    choose(w, "科室人员");
    auto* edit = qobject_cast<QLineEdit*>(w->ParamControl("param1"));
    ASSERT_NE(edit, nullptr);
    // XM is required and still empty, so the run stops before the statement is sent, and the focus
    // returns to the control to be filled.
    run(w);
    boxes.expectOne(IMessageBoxes::Plain, "请输入正确的值!");
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(previews, 0);

    // The pre-process's parameter without a pre-process keeps its placeholder.
    edit->insert("张明");  // typed through the input method
    run(w);
    auto shown = detailBox();
    EXPECT_EQ(s(shown.caption), "sql语句出错");
    EXPECT_TRUE(shown.text.startsWith(QStringLiteral("语句需要 2 个参数，给出了 1 个"))) << "the cause first: " << s(shown.text);
    EXPECT_FALSE(shown.text.contains(QStringLiteral("select"), Qt::CaseInsensitive)) << "not a piece of the statement";
    EXPECT_TRUE(shown.details.contains(":LATER")) << s(shown.details);
    EXPECT_EQ(previews, 0);

    // A statement that writes is no report.
    admin().exec("DELETE FROM BB_SQL000");
    setSql("R1", {"delete from BM_YGBM00 where ZWXM00 = :XM"});
    run(w);
    shown = detailBox();
    EXPECT_EQ(s(shown.caption), "sql语句出错");
    EXPECT_TRUE(shown.text.startsWith(QStringLiteral("这里只能查询数据，不能修改。"))) << s(shown.text);
    // The staff row must still be there: the refusal has to come without the delete taking effect.
    EXPECT_EQ(admin().scalar("SELECT count(*) FROM BM_YGBM00 WHERE ZWXM00 = '张明'").toInt(), 1);

    // Gone since the tree was read.
    admin().exec("UPDATE BB_FR3BB0 SET BBID00 = 'R1X' WHERE BBID00 = 'R1'");
    QTreeWidgetItem* report = node(w, "科室人员");
    click(w, report);
    admin().exec("UPDATE BB_FR3BB0 SET BBID00 = 'R1' WHERE BBID00 = 'R1X'");
    boxes.expectOne(IMessageBoxes::Plain, "自定义报表不存在!");
    run(w);
    EXPECT_EQ(previews, 0) << "nothing to run";
}

TEST_F(ReportCentreWindow, AStatementCarryingASecondCommandOrWritingThroughARoutineIsNoReport)
{
    // Without parameters, so that nothing is bound: the text goes to the server as it is.
    const char* statements[] = {"select ZWXM00 from BM_YGBM00; update BM_YGBM00 set ZWXM00 = 'x'",
                                "select ZWXM00, nextval('SQ_BM_YPYF00_YFID00') from BM_YGBM00"};
    // A sequence keeps its advance even when the transaction is rolled back. An unchanged
    // last_value therefore shows that nextval was stopped, not just undone.
    const QVariant sequence = admin().scalar("SELECT last_value FROM SQ_BM_YPYF00_YFID00");
    for (const char* sql : statements) {
        // Names the statement in any failure message, since both go through the same checks.
        SCOPED_TRACE(sql);
        admin().exec("DELETE FROM BB_SQL000");
        setSql("R1", {QString::fromUtf8(sql)});
        auto* w = openCentre();
        choose(w, "科室人员");
        run(w);
        auto shown = detailBox();
        EXPECT_EQ(s(shown.caption), "sql语句出错");
        EXPECT_FALSE(shown.text.contains(QStringLiteral("select"), Qt::CaseInsensitive)) << "the cause, not the statement";
        EXPECT_EQ(previews, 0);
        // The refused statement must not leave a transaction open on the connection his, or the
        // next turn of the loop would start inside it.
        EXPECT_FALSE(his.inTransaction());
        EXPECT_EQ(admin().scalar("SELECT count(*) FROM BM_YGBM00 WHERE ZWXM00 = 'x'").toInt(), 0);
        EXPECT_EQ(admin().scalar("SELECT last_value FROM SQ_BM_YPYF00_YFID00"), sequence);
    }
}

TEST_F(ReportCentreWindow, ThePreProcessFillsItsParameterOrFailsAndTheRunGoesOn)
{
    addParam("R1", 1, "KS", "科室名", 1, 1, {}, "0", "Y");
    addParam("R1", 2, "DEPT", "科室号", 0, 2, {}, "2");
    setSql("R1", {"select ZWXM00 as XM from BM_YGBM00 where BMBH00 = :DEPT order by YGBH00"});
    // The name typed for KS goes into P_NAME, and the number that comes out in P_DEPT fills the
    // parameter DEPT. With 外科 that is 102, so the statement selects the staff of department 102.
    setPreProcess("R1", "TEST_RPT_DEPT", {{"IN", "P_NAME", "CHAR", ":KS"}, {"OUT", "P_DEPT", "NUMBER", ""}});
    setLayout("R1", "<report><text left=\"0\" top=\"0\" width=\"1000\" height=\"60\">[参数dataset.\"DEPT\"]</text>"
                    "<grid left=\"0\" top=\"100\" width=\"1000\" height=\"1000\">"
                    "<column field=\"XM\" title=\"姓名\" width=\"500\"/></grid></report>");
    auto* w = openCentre();
    choose(w, "科室人员");
    qobject_cast<QLineEdit*>(w->ParamControl("param1"))->insert("外科");
    run(w, true);
    ASSERT_EQ(previews, 1);
    // The 102 in the heading comes from the pre-process, not from anything the user typed. After
    // the column title follow the two rows in order of YGBH00.
    EXPECT_EQ(s(pages[0]), "102/姓名/王强/O'Neil");

    // The procedure is changed in the database while the centre stays open, so this also depends
    // on the report being read afresh at the next click.
    admin().exec("UPDATE BB_FR3BB0 SET YCLPRO = 'TEST_RPT_FAIL' WHERE BBID00 = 'R1'");
    choose(w, "科室人员");  // the report is read again when it is chosen
    qobject_cast<QLineEdit*>(w->ParamControl("param1"))->insert("外科");
    run(w);
    const auto shown = boxes.take();
    // Two boxes in a fixed order: the failure of the pre-process, then the statement's complaint
    // about DEPT, which was never filled. No preview is registered, so one that opened would fail
    // the test.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(s(shown[0].caption), "预处理过程执行失败");
    EXPECT_TRUE(shown[0].details.contains("预处理数据不全")) << s(shown[0].details);
    EXPECT_EQ(s(shown[1].caption), "sql语句出错") << "the run went on and met the placeholder";
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(ReportCentreWindow, ALookupParameterTakesAChosenRow)
{
    // The columns have to come in this order: name, number and the two search codes. The lookup
    // takes its fields from their positions, as the checks on QueryOption below show.
    addParam("R1", 1, "KS", "科室", 5, 2, "select BMMC00, BMBH00, PYSM00, WBSM00 from BM_BMBM00 where BMXZ00 = '1'",
             "0", "Y");
    addParam("R1", 2, "BAD", "坏的", 5, 1, "select from nowhere");
    setSql("R1", {"select ZWXM00 as XM from BM_YGBM00 where BMBH00 = :KS order by YGBH00"});
    auto* w = openCentre();
    choose(w, "科室人员");
    {
        // The faulty statement of BAD is reported while the controls are being built, before any
        // run. The box is taken here so that the later expectation of a single box is not
        // disturbed.
        const auto shown = boxes.take();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(s(shown[0].caption), "辅助框编辑");
        EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("程序的数据库语句与数据库不符"))) << "the cause first";
        EXPECT_TRUE(shown[0].details.startsWith(QStringLiteral("无效的SQL语句：select from nowhere")));
    }
    auto* lookup = qobject_cast<TInputEditBDE*>(w->ParamControl("param1"));
    ASSERT_NE(lookup, nullptr);
    // The lookup does not run the statement as it stands but takes it apart into table, condition
    // and fields. The field names come out in lower case, while the table and the condition keep
    // their spelling.
    EXPECT_EQ(s(lookup->QueryOption().TableName), "BM_BMBM00");
    EXPECT_EQ(s(lookup->QueryOption().FilterStr), "BMXZ00 = '1'");
    EXPECT_EQ(s(lookup->QueryOption().InputFieldMC + u',' + lookup->QueryOption().InputFieldBM + u',' +
                lookup->QueryOption().InputFieldPYM + u',' + lookup->QueryOption().InputFieldWBM),
              "bmmc00,bmbh00,pysm00,wbsm00");

    // Leaving it without a choice: it is required.
    lookup->setFocus();
    // Moving the focus away is what starts the check of a required lookup. After the box the focus
    // is back on the lookup, so the user cannot pass it empty.
    w->ParamControl("param2")->setFocus();
    QCoreApplication::processEvents();
    boxes.expectOne(IMessageBoxes::Plain, "请输入正确的值!");
    EXPECT_EQ(QApplication::focusWidget(), lookup);

    // Searches by PYSM00, so the single letter w is enough to bring up 外科 in the hint window.
    lookup->InputFieldIndex = svPYM;
    QTest::keyClick(lookup, 'w');
    QCoreApplication::processEvents();
    ASSERT_TRUE(lookup->hintWindow()->isVisible());
    // Enter goes to the search field of the hint window, which takes the keys while it is open. It
    // accepts the row and closes the choice.
    QTest::keyClick(lookup->hintWindow()->SearchEdit(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(s(lookup->text()), "外科");
    EXPECT_EQ(QApplication::focusWidget(), w->ParamControl("param2")) << "the choice's Enter moves on";
    run(w, true);
    ASSERT_EQ(previews, 1);
    // The control shows the name, but the condition compares BMBH00, so the run has to bind the
    // number of the chosen row. 王强 is in department 102 and 张明 is not.
    EXPECT_TRUE(pages[0].contains("王强")) << s(pages[0]);
    EXPECT_FALSE(pages[0].contains("张明"));
}

TEST_F(ReportCentreWindow, CancelClosesWithoutAskingForTheRequiredValues)
{
    addParam("R1", 1, "KS", "科室", 5, 2, "select BMMC00, BMBH00, PYSM00, WBSM00 from BM_BMBM00", "0", "Y");
    auto* w = openCentre();
    ASSERT_NE(w, nullptr);
    choose(w, "科室人员");
    // The buttons keep their distance from the right edge of the panel, 230 and 120 pixels, so
    // they follow its width.
    EXPECT_EQ(w->BitBtn1->x(), w->Panel2->width() - 230);
    EXPECT_EQ(w->BitBtn2->x(), w->Panel2->width() - 120);
    auto* lookup = qobject_cast<TInputEditBDE*>(w->ParamControl("param1"));
    ASSERT_NE(lookup, nullptr);
    // The focus is put on the empty required lookup on purpose. Clicking on 取消 takes it away,
    // which in the lookup test above brings up the box asking for a value.
    lookup->setFocus();
    QCoreApplication::processEvents();
    QTest::mouseClick(w->BitBtn2, Qt::LeftButton);
    QCoreApplication::processEvents();
    // A closed window is deleted later, so the pending deletion is sent before the area is
    // searched for it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FindMdiChild(area, "FrmBB_FORM"), nullptr) << "取消 closes the report centre";
    EXPECT_EQ(boxes.pending(), 0u);
}

// Turns R1 into a report that calls the function TEST_RPT_STAFF over a separate report connection.
// That connection is found through a service file and an account row, both written here before the
// centre opens.
class ReportCentreFunction : public ReportCentreWindow {
protected:
    void SetUp() override
    {
        ReportCentreWindow::SetUp();
        ASSERT_TRUE(tmp.isValid());
        // A libpq service file: the section name is what a connection asks for, and the lines
        // below give it host, port and database. They point to the same test database the other
        // tests use.
        QFile f(tmp.filePath("pg_service.conf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QString("[report_centre_test]\nhost=%1\nport=%2\ndbname=%3\n")
                    .arg(qEnvironmentVariable("MZYS_TEST_PGHOST"), qEnvironmentVariable("MZYS_TEST_PGPORT"),
                         testdb::name())
                    .toUtf8());
        // Closed before the path is passed on, so that the text is on disk when the connection
        // reads it.
        f.close();
        // The environment puts the service file, the server and schema names and the
        // report connection's flag back after the test.
        qputenv("PGSERVICEFILE", QFile::encodeName(f.fileName()));
        // Any other account is removed, so the one inserted next is the one available. Its
        // password is stored encoded, in the form the program expects to decode.
        admin().exec("DELETE FROM XT_DBMS00");
        admin().exec({"INSERT INTO XT_DBMS00(SJKYH0,SYZT00,SJKKL0) VALUES (?,'1',?)",
                     {qEnvironmentVariable("MZYS_TEST_OWNER_USER"),
                      EncodeCredential("", qEnvironmentVariable("MZYS_TEST_OWNER_PASSWORD"))}});
        // Has to equal the section name in the service file, which is how the program gets from
        // its server name to the database.
        Program().DBServerName = "report_centre_test";
        Program().DBUserName = qEnvironmentVariable("MZYS_TEST_OWNER_USER");
        admin().exec("UPDATE BB_FR3BB0 SET SQLLX0 = '1' WHERE BBID00 = 'R1'");
        // The parameters carry the names of the function's arguments, and the last value names the
        // function. None is required, so the empty number below reaches the conversion instead of
        // being stopped earlier.
        addParam("R1", 1, "P_NAME", "姓名", 1, 1, {}, "0", "N", "TEST_RPT_STAFF");
        addParam("R1", 2, "P_DEPT", "科室", 4, 2, "select BMBH00, BMMC00 from BM_BMBM00 where BMXZ00 = '1' order by BMBH00", "0", "N",
                 "TEST_RPT_STAFF");
        addParam("R1", 3, "P_DAY", "日期", 3, 3, {}, "0", "N", "TEST_RPT_STAFF");
    }
    // The service file lives in this directory, which is deleted with the fixture. As a member it
    // lasts through the test, since each run opens the connection anew.
    QTemporaryDir tmp;
};

TEST_F(ReportCentreFunction, AFunctionReportRunsOverTheReportConnection)
{
    auto* w = openCentre();
    choose(w, "科室人员");
    QTest::keyClicks(qobject_cast<QLineEdit*>(w->ParamControl("param1")), "x");
    qobject_cast<TExpandComboBox*>(w->ParamControl("param2"))->setCurrentIndex(1);
    qobject_cast<QDateEdit*>(w->ParamControl("param3"))->setDate(QDate(2024, 2, 29));
    run(w, true);
    ASSERT_EQ(previews, 1);
    // There is no layout, so the page carries the report's name as its heading and the result's
    // column names as titles. Each row repeats the arguments: department 102, the date 2024-02-29
    // and the typed x.
    EXPECT_EQ(s(pages[0]), "科室人员/xm/ks/rq/arg/王强/102/2024-02-29/x/O'Neil/102/2024-02-29/x");
    EXPECT_TRUE(Program().ReportADOOpen);
    // The flag in Program() stays set although the connection itself is closed, so the flag does
    // not tell whether a connection is open now.
    EXPECT_FALSE(w->his_ADOConnect.isOpen()) << "closed after the run";

    // An empty number cannot be converted: the run stops.
    qobject_cast<TExpandComboBox*>(w->ParamControl("param2"))->setCurrentIndex(-1);
    run(w);
    boxes.expectOne(IMessageBoxes::Error, "参数“科室”的值“”不是有效的数字");
    // Still the one preview of the first run, which shows that the conversion error ended this
    // run.
    EXPECT_EQ(previews, 1);

    // The connection was closed after the first run, so the next run has to open it under this
    // name, which the service file does not contain. Choosing a department again on the next line
    // keeps the empty number from stopping the run first.
    Program().DBServerName = "no_such_service";
    qobject_cast<TExpandComboBox*>(w->ParamControl("param2"))->setCurrentIndex(0);
    run(w);
    boxes.expectOne(IMessageBoxes::Warning, "ADO连接不成功");
    EXPECT_EQ(previews, 1);
}

}  // namespace
