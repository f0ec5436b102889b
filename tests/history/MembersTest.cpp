// The members of the history family where they differ from the department's window: the
// hospital's (access log, masked doctors, red infectious rows, a click loads the row),
// this doctor's, the export window's, the one patient's of the encounter, how the main
// window opens them, and the outpatient log printed from the visit list.
#include "HistoryWindowFixture.h"
#include "common/WsParams.h"
#include "support/FindWidget.h"
#include "widgets/InputEditBDE.h"
#include "core_ui/WindowRegistry.h"
#include "common/SharedRoutines.h"
#include "history/HistoryPrints.h"
#include "db/UnitOfWork.h"
#include "print/TFrm_Tpl_Preview.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScopeGuard>
#include <optional>

using namespace historytest;

namespace {

class MembersTest : public HistoryWindowTest {
protected:
    // The text colour of a row of a grid, as the grid paints it.
    static QColor rowColour(QTableView* grid, int row)
    {
        return grid->model()->data(grid->model()->index(row, 0), Qt::ForegroundRole).value<QColor>();
    }
    int logRows(const QString& caption, bool exited)
    {
        return admin()
            .scalar({QStringLiteral("SELECT count(*) FROM XT_CDJCRZ WHERE YGBH00 = ? AND CDMC00 = ? AND ") +
                        (exited ? QStringLiteral("TCRQ00 IS NOT NULL") : QStringLiteral("TCRQ00 IS NULL")),
                    {DrZhang, caption}})
            .toInt();
    }
};

TEST_F(MembersTest, TheHospitalWindowLogsItsUseListsEveryDepartmentAndLoadsTheClickedRow)
{
    const int openBefore = logRows(u("全院病史查询"), false);
    const int closedBefore = logRows(u("全院病史查询"), true);
    auto* w = open<TfrmYS_QYBscx>();
    EXPECT_EQ(s(w->windowTitle()), "全院病史查询");
    EXPECT_FALSE(Find<QCheckBox>(w, "ChkDqys")->isVisible());
    EXPECT_GT(w->HistoryLogNo, 0);
    EXPECT_EQ(logRows(u("全院病史查询"), false), openBefore + 1) << "the entry row at show";

    click(Find<QPushButton>(w, "BitBtn1"));
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEhGH"), "GHH000"), (QStringList{"720001", "720003", "720004"}));
    // The cholera visit is an infectious row, painted red; the others keep the list's colour.
    const int cholera = rowOf(Find<TDBGridEh>(w, "DBGridEhGH"), "GHH000", QStringLiteral("720003"));
    ASSERT_GE(cholera, 0);
    EXPECT_EQ(rowColour(Find<TDBGridEh>(w, "DBGridEhGH"), cholera), QColor(Qt::red));
    EXPECT_NE(rowColour(Find<TDBGridEh>(w, "DBGridEhGH"), rowOf(Find<TDBGridEh>(w, "DBGridEhGH"), "GHH000", QStringLiteral("720004"))), QColor(Qt::red));
    EXPECT_TRUE(titles(Find<TDBGridEh>(w, "DBGridEhGH")).contains(u("就诊医  生")));

    // A click on a row loads its patient.
    const int bone = rowOf(Find<TDBGridEh>(w, "DBGridEhGH"), "GHH000", QStringLiteral("720004"));
    clickRow(Find<TDBGridEh>(w, "DBGridEhGH"), bone);
    ASSERT_EQ(GridCurrentRow(Find<TDBGridEh>(w, "DBGridEhGH")), bone);
    EXPECT_EQ(s(w->HistoryPatient.BRID00.toString()), "710003");
    EXPECT_TRUE(Find<QTextEdit>(w, "EditBRXX")->toPlainText().startsWith(u("姓名:郑三")));
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEhHisGh"), "GHH000"), (QStringList{"720006", "720004"}));

    QPointer<TfrmYS_QYBscx> guard(w);
    click(Find<QPushButton>(w, "TBtnExit"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(logRows(u("全院病史查询"), true), closedBefore + 1) << "the exit time written at close";
    EXPECT_EQ(boxes.pending(), 0u);
}

// A list of registration days is read with each patient looked up by key (a pass over the
// whole patient table for a day's visits cost more and came and went with the planner's
// guesses); without days it is planned as the server prices it. Either way the report
// session keeps its own price afterwards.
TEST_F(MembersTest, TheHospitalListOfADateRangeIsReadByKeyAndLeavesTheSessionsPriceAsItWas)
{
    auto* w = open<TfrmYS_QYBscx>();
    DbSession& report = ReportSession();
    const QString price = report.scalar("select current_setting('random_page_cost')").toString();
    struct Sent {
        QByteArray sql;
        QList<QByteArray> values;
    };
    QList<Sent> sent;
    report.setStatementTrace([&sent](const QByteArray& sql, const QList<QByteArray>& values) { sent.push_back({sql, values}); });
    // Where the list ran and whether the look-ups' price was set just before it.
    const auto listedByKey = [&sent]() -> std::optional<bool> {
        for (qsizetype i = 0; i < sent.size(); ++i)
            if (sent[i].sql.contains("from vw_ys_brjbdj"))
                return i > 0 && sent[i - 1].sql.contains("set_config") && sent[i - 1].values.contains("random_page_cost") &&
                       sent[i - 1].values.contains("1.1");
        return std::nullopt;
    };
    const struct {
        const char* name;
        bool dates;
        bool byKey;
        QStringList visits;
    } cases[] = {{"today", true, true, {"720001", "720003", "720004"}},
                 {"no dates", false, false, {"720001", "720002", "720003", "720004", "720005", "720006"}}};
    for (const auto& c : cases) {
        sent.clear();
        Find<CheckedDatePicker>(w, "DtpQsrq")->setChecked(c.dates);
        click(Find<QPushButton>(w, "BitBtn1"));
        EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEhGH"), "GHH000"), c.visits) << c.name;
        const std::optional<bool> byKey = listedByKey();
        // (No ASSERT while the trace holds this test's locals: it would return with it set.)
        EXPECT_TRUE(byKey.has_value()) << c.name << ": the list was read on the report session";
        EXPECT_EQ(byKey.value_or(!c.byKey), c.byKey) << c.name;
        EXPECT_EQ(report.scalar("select current_setting('random_page_cost')").toString(), price) << c.name;
    }
    report.setStatementTrace({});
    EXPECT_EQ(boxes.pending(), 0u);
}

// The hospital window filters by the doctor picked in "医师" only while the edit shows that
// pick: a name typed over it does not go on filtering by the doctor picked before.
TEST_F(MembersTest, TheHospitalWindowFiltersByTheDoctorOnlyWhileTheEditShowsThePick)
{
    auto* w = open<TfrmYS_QYBscx>();
    Find<CheckedDatePicker>(w, "DtpQsrq")->setChecked(false);
    auto* doctor = Find<TInputEditBDE>(w, "IptJZYS");
    const struct {
        const char* name;
        QString text;
        QStringList visits;
    } cases[] = {
        {"the pick shown", u("王医生"), {"720004"}},
        {"another name typed over it", u("李医生"), {"720001", "720002", "720003", "720004", "720005", "720006"}},
        {"nothing", QString(), {"720001", "720002", "720003", "720004", "720005", "720006"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doctor->SelectedValues = {u("王医生"), QStringLiteral("7003"), QStringLiteral("WYS"), QStringLiteral("AGQ"),
                                  QStringLiteral("7003"), QStringLiteral("101")};
        doctor->setText(c.text);
        click(Find<QPushButton>(w, "BitBtn1"));
        EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEhGH"), "GHH000"), c.visits);
    }
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(MembersTest, TheHospitalWindowHidesTheDoctorsWhenTheParameterSaysSo)
{
    WsParams.YS_QYBLHQYBSSFPBYS = Yn::Yes;
    auto* w = open<TfrmYS_QYBscx>();
    Find<CheckedDatePicker>(w, "DtpQsrq")->setChecked(false);
    enter(Find<QLineEdit>(w, "EditGHH"), QStringLiteral("720001"));
    const QStringList shown = titles(Find<TDBGridEh>(w, "DBGridEhGH"));
    EXPECT_FALSE(shown.contains(u("就诊医  生")));
    EXPECT_FALSE(shown.contains(u("挂号员")));
    EXPECT_FALSE(titles(Find<TDBGridEh>(w, "DBGridEhHisGh")).contains(u("就  诊医  生")));
    Find<QTabWidget>(w, "PgConCF")->setCurrentWidget(Find<VisitRecordTab>(w, "tsJBXX"));
    EXPECT_EQ(s(Find<QLineEdit>(Find<VisitRecordTab>(w, "tsJBXX"), "EdtJzysmc")->text()), "***") << "the record's doctor masked";
    EXPECT_EQ(column(Find<QTableView>(Find<VisitRecordTab>(w, "tsJBXX"), "DbgridEhXyzd"), "ZDMC00"), (QStringList{u("高血压"), u("头痛")}));
}

TEST_F(MembersTest, ThisDoctorsWindowListsOnlyHisVisitsByTheTimeSeen)
{
    auto* w = open<TfrmYS_BYSBscx>();
    EXPECT_EQ(s(w->windowTitle()), "本医师病史查询");
    EXPECT_EQ(s(Find<QLabel>(w, "Panel6")->text()), "该病人历史相关就诊记录");
    Find<CheckedDatePicker>(w, "DtpQsrq")->setChecked(false);
    click(Find<QPushButton>(w, "BitBtn1"));
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEhGH"), "GHH000"), (QStringList{"720005", "720001", "720003", "720006"}));
    // A visit of another doctor is not his, even when its number is typed.
    enter(Find<QLineEdit>(w, "EditGHH"), QStringLiteral("720002"));
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEhGH"), "GHH000"), (QStringList{"720005", "720001"}));
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(MembersTest, TheExportWindowHasASelectionColumnAndCountsItsRows)
{
    auto* w = open<TfrmYS_MZBLDC>();
    EXPECT_EQ(s(w->windowTitle()), "门诊病人病史查询");
    EXPECT_EQ(s(Find<QPushButton>(w, "BtnPrint1")->text()), "导出病历(&D)");
    EXPECT_FALSE(Find<QPushButton>(w, "btnTPrint")->isVisible());
    click(Find<QPushButton>(w, "BitBtn1"));
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEhGH"), "GHH000"), (QStringList{"720001", "720003"})) << "the doctor's own of today";
    const QStringList shown = titles(Find<TDBGridEh>(w, "DBGridEhGH"));
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(s(shown.first()), "选择");
    EXPECT_FALSE(shown.contains(u("联系地址")));
    // The selection column starts unticked on every row ("N"), and a click ticks it ("Y").
    const QAbstractItemModel* m = Find<TDBGridEh>(w, "DBGridEhGH")->model();
    for (int r = 0; r < m->rowCount(); ++r)
        EXPECT_EQ(m->data(m->index(r, 0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_TRUE(Find<TDBGridEh>(w, "DBGridEhGH")->model()->setData(m->index(1, 0), int(Qt::Checked), Qt::CheckStateRole));
    EXPECT_EQ(m->data(m->index(1, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(s(footer(Find<TDBGridEh>(w, "DBGridEhGH"), "XM0000")), "2");
    EXPECT_EQ(s(footer(Find<TDBGridEh>(w, "DBGridEhGH"), "JZRQSJ")), "合计");
}

// The one-patient window, as the encounter window's history button opens it by name.
TEST_F(MembersTest, TheEncountersPatientHistoryListsHisVisitsNewestFirstWithTheirOrders)
{
    // The encounter's visit, handed to the window as the encounter opens it.
    VisitContext encounter;
    encounter.CurBrxx.BRID00 = DbId(710001);
    encounter.CurBrxx.BRBLH0 = QStringLiteral("0000710001");
    const auto handOver = [&encounter](QWidget* window) {
        if (auto* history = dynamic_cast<IEncounterPatientWindow*>(window))
            history->SetEncounterPatient([&encounter] { return encounter.CurBrxx.BRID00; });
    };
    ClearWindowRegistry();
    RegisterHistoryWindows();
    QMdiArea area;
    area.resize(1100, 700);
    area.show();
    auto* w = qobject_cast<TfrmYS_Bscx_gr*>(OpenMdiWindow(&area, QStringLiteral("frmYs_Bscx_gr"), handOver));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(s(w->windowTitle()), "病人门诊病史");
    EXPECT_EQ(OpenMdiWindow(&area, QStringLiteral("frmYs_Bscx_gr"), handOver), w) << "one instance";
    EXPECT_FALSE(Find<QWidget>(w, "Panel1")->isVisible()) << "the patient cannot be changed here";
    EXPECT_EQ(s(Find<QPushButton>(w, "TBtnPrev")->text()), "上一诊(&P)");
    EXPECT_EQ(s(Find<QPushButton>(w, "TBtnLast")->text()), "下一诊(&N)");
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEhGH"), "GHH000"), (QStringList{"720005", "720002", "720001"}));
    EXPECT_EQ(s(footer(Find<TDBGridEh>(w, "DBGridEhGH"), "XM0000")), "3");
    const QString line = Find<QTextEdit>(w, "EditBRXX")->toPlainText();
    EXPECT_TRUE(line.startsWith(u("姓名:周一 性别:男 年龄:"))) << s(line);
    EXPECT_TRUE(line.endsWith(u(" 费别:自费"))) << "the first line only: " << s(line);
    EXPECT_EQ(s(Find<QLineEdit>(w, "EditBLH")->text()), "0000710001");

    // "上一诊" goes to the older visit, whose orders the second list shows.
    click(Find<QPushButton>(w, "TBtnPrev"));
    click(Find<QPushButton>(w, "TBtnPrev"));
    EXPECT_EQ(GridCurrentRow(Find<TDBGridEh>(w, "DBGridEhGH")), 2);
    EXPECT_FALSE(Find<QPushButton>(w, "TBtnPrev")->isEnabled()) << "the oldest visit";
    EXPECT_TRUE(Find<QPushButton>(w, "TBtnLast")->isEnabled());
    EXPECT_EQ(column(Find<TDBGridEh>(w, "DBGridEh2"), "YPMCGG"), (QStringList{u("硝苯地平片 10mg*24片"), u("血常规")}));
    click(Find<QPushButton>(w, "TBtnLast"));
    EXPECT_EQ(GridCurrentRow(Find<TDBGridEh>(w, "DBGridEhGH")), 1);
    EXPECT_TRUE(column(Find<TDBGridEh>(w, "DBGridEh2"), "GHH000").isEmpty()) << "720002 has no orders";

    area.closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ClearWindowRegistry();
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(MembersTest, TheMainWindowsCommandsOpenANewDepartmentWindowEachTimeAndTheOthersOnce)
{
    ClearWindowRegistry();
    RegisterHistoryWindows();
    QMdiArea area;
    area.resize(1100, 700);
    area.show();
    QWidget* first = ShowNewMdiWindow(&area, QStringLiteral("TfrmYS_Bscx"));
    QWidget* second = ShowNewMdiWindow(&area, QStringLiteral("TfrmYS_Bscx"));
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    QWidget* doctor = OpenMdiWindow(&area, QStringLiteral("frmYS_BYSBscx"));
    ASSERT_NE(qobject_cast<TfrmYS_BYSBscx*>(doctor), nullptr);
    EXPECT_EQ(OpenMdiWindow(&area, QStringLiteral("frmYS_BYSBscx")), doctor);
    QWidget* exporter = OpenMdiWindow(&area, QStringLiteral("frmYS_MZBLDC"));
    ASSERT_NE(qobject_cast<TfrmYS_MZBLDC*>(exporter), nullptr);
    EXPECT_EQ(OpenMdiWindow(&area, QStringLiteral("frmYS_MZBLDC")), exporter);
    EXPECT_EQ(area.subWindowList().size(), 4);
    area.closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ClearWindowRegistry();
}

// The outpatient log of the listed visits, by its report layout parameter.
TEST_F(MembersTest, ThePrintButtonPreviewsTheLogOfTheListedVisits)
{
    struct Case {
        int mode;
        const char* title;
        bool doctorLine;  // "医生：" and the logged-in doctor after the rows
    };
    const Case cases[] = {
        {0, "一院疾病登记表", false},
        {1, "一院门诊日志", true},
        {2, "一院门诊日志", true},
        {3, "一院门诊日志", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        WsParams.YS_MZYSRZGS = c.mode;
        auto* w = open<TfrmYS_Bscx>([](TfrmYS_Bscx* x) { x->SetQueryMode(QString::fromUtf8(kScopeDepartment)); });
        click(Find<QPushButton>(w, "BitBtn1"));
        ASSERT_TRUE(Find<QPushButton>(w, "BtnPrint1")->isEnabled());
        QString dump;
        int pages = 0;
        SetModalHandler([&](QWidget* d) {
            if (auto* p = qobject_cast<TFrm_Tpl_Preview*>(d)) {
                dump = p->Document().dump();
                pages = p->Document().pageCount();
            }
            return 0;
        });
        click(Find<QPushButton>(w, "BtnPrint1"));
        SetModalHandler({});
        ASSERT_EQ(pages, 1);
        EXPECT_TRUE(dump.contains(u(c.title)));
        EXPECT_TRUE(dump.contains(u("共1页")));
        EXPECT_TRUE(dump.contains(u("周一")));
        EXPECT_TRUE(dump.contains(u("吴二")));
        EXPECT_EQ(dump.contains(u("医生：")), c.doctorLine);
        if (c.mode == 0) {
            EXPECT_TRUE(dump.contains(today() + QStringLiteral(" -- ") + today()));
        }
        EXPECT_EQ(GridCurrentRow(Find<TDBGridEh>(w, "DBGridEhGH")), 0) << "back on the first row";
        delete w;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(MembersTest, ATitleClickSortsTheShownListKeepsTheUsersColumnsAndTheLogPrintsInThatOrder)
{
    WsParams.YS_MZYSRZGS = 1;
    auto* w = open<TfrmYS_Bscx>([](TfrmYS_Bscx* x) { x->SetQueryMode(QString::fromUtf8(kScopeDepartment)); });
    Find<CheckedDatePicker>(w, "DtpQsrq")->setChecked(false);
    click(Find<QPushButton>(w, "BitBtn1"));
    TDBGridEh* grid = Find<TDBGridEh>(w, "DBGridEhGH");
    ASSERT_EQ(column(grid, "GHH000"), (QStringList{"720001", "720002", "720003", "720005", "720006"}));
    // The user's own layout: the name first, the sex column hidden.
    QHeaderView* header = grid->horizontalHeader();
    int nameColumn = -1, sexColumn = -1, numberColumn = -1;
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        const QString f = grid->model()->headerData(c, Qt::Horizontal, Qt::UserRole).toString().toUpper();
        if (f == "XM0000")
            nameColumn = c;
        else if (f == "XB0000")
            sexColumn = c;
        else if (f == "GHH000")
            numberColumn = c;
    }
    ASSERT_TRUE(nameColumn >= 0 && sexColumn >= 0 && numberColumn >= 0);
    header->moveSection(header->visualIndex(nameColumn), 0);
    grid->setColumnHidden(sexColumn, true);
    const QStringList laidOut = titles(grid);

    // The registration number's title, twice: ascending, then descending.
    for (int i = 0; i < 2; ++i) {
        grid->scrollTo(grid->model()->index(0, numberColumn));
        const int x = header->sectionViewportPosition(numberColumn) + header->sectionSize(numberColumn) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, header->height() / 2));
    }
    EXPECT_EQ(column(grid, "GHH000"), (QStringList{"720006", "720005", "720003", "720002", "720001"}));
    EXPECT_EQ(titles(grid), laidOut) << "the user's columns stay as he laid them";
    EXPECT_EQ(s(w->HistoryPatient.BRID00.toString()), "710003") << "the first row shown is loaded";

    QString dump;
    SetModalHandler([&](QWidget* d) {
        if (auto* p = qobject_cast<TFrm_Tpl_Preview*>(d))
            dump = p->Document().dump();
        return 0;
    });
    click(Find<QPushButton>(w, "BtnPrint1"));
    SetModalHandler({});
    const qsizetype zheng = dump.indexOf(u("郑三")), zhou = dump.indexOf(u("周一")), wu = dump.indexOf(u("吴二"));
    ASSERT_TRUE(zheng >= 0 && zhou >= 0 && wu >= 0);
    EXPECT_TRUE(zheng < zhou && zhou < wu) << "the log lists the visits in the order shown";
    EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(MembersTest, TheTitleAndDateLineOfEachLayout)
{
    Login().HospitalShortName = QStringLiteral("一院");
    EXPECT_EQ(s(RegisterTitle(0, u("高血压"))), "一院高血压疾病登记表");
    EXPECT_EQ(s(RegisterTitle(2, u("高血压"))), "一院门诊日志");
    const QDate a(2026, 3, 5), b(2026, 3, 9);
    EXPECT_EQ(s(RegisterDateLine(0, a, b)), "20260305 -- 20260309");
    EXPECT_EQ(s(RegisterDateLine(1, a, a)), s(DateToChinese(a)));
    EXPECT_EQ(s(RegisterDateLine(1, a, b)), s(DateToChinese(a) + u("至") + DateToChinese(b)));
}

}  // namespace

namespace {

// This doctor's window may keep the record tab for a patient whose card was read.
TEST_F(MembersTest, ThisDoctorsWindowHidesTheRecordTabUntilACardIsReadWhenTheParameterAsks)
{
    const auto setGate = [this](const char* value) {
        admin().exec("DELETE FROM XT_XTCS00 WHERE NAME00 = 'YS_BYSBSCXSFBXDKCNKJBLXX' AND SYXT00 = '8'");
        if (value)
            admin().exec({"INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('YS_BYSBSCXSFBXDKCNKJBLXX', ?, '8')",
                         {QString::fromLatin1(value)}});
        SysParameter = std::make_unique<Tparameter>(db, QStringLiteral("8"));
        LoadCachedSettings(SysParameter.get());
    };
    struct Case {
        const char* value;
        bool shown;
    };
    for (const Case& c : {Case{nullptr, true}, Case{"N", true}, Case{"Y", false}}) {
        SCOPED_TRACE(c.value ? c.value : "no parameter");
        setGate(c.value);
        auto* w = open<TfrmYS_BYSBscx>();
        EXPECT_EQ(tabShown(Find<QTabWidget>(w, "PgConCF"), Find<VisitRecordTab>(w, "tsJBXX")), c.shown) << "at show";
        Find<CheckedDatePicker>(w, "DtpQsrq")->setChecked(false);
        enter(Find<QLineEdit>(w, "EditGHH"), QStringLiteral("720001"));
        EXPECT_EQ(s(w->HistoryPatient.BRID00.toString()), "710001");
        EXPECT_EQ(tabShown(Find<QTabWidget>(w, "PgConCF"), Find<VisitRecordTab>(w, "tsJBXX")), c.shown) << "a number finds the patient, not his card";
        delete w;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    setGate(nullptr);
    SysParameter.reset();
    LoadCachedSettings(nullptr);
    EXPECT_EQ(boxes.pending(), 0u);
}

// Closing a history window ends what a reading window left open on its connection outside
// any unit, and never the work of a unit still running on that connection (another
// window's save): the unit keeps its rows and commits them.
TEST_F(MembersTest, ClosingTheWindowEndsLeftOverWorkButNeverAnOpenUnitsWork)
{
    const auto clean = qScopeGuard([this] { admin().exec("DELETE FROM XT_XTCS00 WHERE NAME00 = 'HISTORY_CLOSE_TEST'"); });
    auto committedRows = [this] {
        return admin().scalar("SELECT count(*) FROM XT_XTCS00 WHERE NAME00 = 'HISTORY_CLOSE_TEST'").toInt();
    };
    auto closeByExit = [this](QWidget* w) {
        QPointer<QWidget> guard(w);
        click(Find<QPushButton>(w, "TBtnExit"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(guard.isNull());
    };

    // Work left open outside any unit goes with the window.
    auto* w = open<TfrmYS_QYBscx>();
    db.exec("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('HISTORY_CLOSE_TEST', 'A', '8')");
    ASSERT_TRUE(db.inTransaction());
    closeByExit(w);
    EXPECT_FALSE(db.inTransaction()) << "rolled back at the close";
    EXPECT_EQ(db.scalar("SELECT count(*) FROM XT_XTCS00 WHERE NAME00 = 'HISTORY_CLOSE_TEST'").toInt(), 0);

    // A unit's work survives the close of a window that was opened and closed meanwhile.
    {
        UnitOfWork work(db);
        db.exec("INSERT INTO XT_XTCS00 (NAME00, VALUE0, SYXT00) VALUES ('HISTORY_CLOSE_TEST', 'B', '8')");
        closeByExit(open<TfrmYS_QYBscx>());
        EXPECT_TRUE(db.inTransaction()) << "the unit's work is still open";
        EXPECT_EQ(db.scalar("SELECT count(*) FROM XT_XTCS00 WHERE NAME00 = 'HISTORY_CLOSE_TEST'").toInt(), 1);
        work.commit();
    }
    EXPECT_EQ(committedRows(), 1) << "committed by its unit";
    EXPECT_EQ(boxes.pending(), 0u);
}

}  // namespace
