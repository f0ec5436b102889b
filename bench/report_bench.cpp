// The statistics, history queries and the report centre on a year of a hospital's data
// (year_gen, then bench/report-setup.sql): every window opened as the main window opens
// it, its dates set to a day (today), a month and the year up to today, its query run in
// each of its modes as the user clicks it, timed from the click to the rows in the grid.
// Every statement a run sends (on the report session, and on the working session where a
// statistic writes its work rows in a unit of its own) is recorded and psql runs the same
// statements right after it, so that a load on the machine hits both alike.
//
// Prints per window, mode and period the median and 95th percentile of both and their
// ratios. Budgets: a day and a month under 1 s, the year under 10 s at the 95th
// percentile, and each within 1.5 times psql's time for the same statements.
//
// Connection: PGHOST, PGPORT, PGDATABASE, PGUSER, PGPASSWORD (psql reads the same), or
// --host --port --db --user --password. Options: --samples N (7: each sample of a day and
// a month, and half as many, at least 3, of the year), --only TEXT (the windows whose name
// or caption holds it). bench/run-report-bench generates the year on a throwaway cluster
// and runs this.
#include "BenchArgs.h"
#include "PsqlPipe.h"
#include "YearData.h"
#include "common/WsParams.h"
#include "core/DataModule.h"
#include "core/MessageBoxes.h"
#include "core/Session.h"
#include "core/SqlRoutines.h"
#include "core_ui/ModalDialogs.h"
#include "core_ui/WindowServices.h"
#include "core_ui/WindowRegistry.h"
#include "history/HistoryWindows.h"
#include "public_health/PublicHealthWindows.h"
#include "registration/RegistrationWindows.h"
#include "reports/DiagnosisWindows.h"
#include "reports/ReportsWindows.h"
#include "reports/TFrmBB_FORM.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTreeWidget>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

class CountingBoxes : public IMessageBoxes {
public:
    void msgBox(const QString& text, int, const QString&) override { note(text); }
    Answer question(const QString& text, const QString&, bool, Answer) override
    {
        note(text);
        return No;
    }
    void detailBox(const QString&, const QString& shortText, const QString& details, bool) override
    {
        note(shortText + QStringLiteral(" ") + details);
    }
    void timedPrompt(QWidget*, const QString& text, const QString&, int) override { note(text); }
    void note(const QString& text)
    {
        ++shown;
        last = text.simplified().left(160);
    }
    int shown = 0;
    QString last;
};

// ---- driving a window by its controls' names ------------------------------------------------

QWidget* control(QWidget* w, const char* name)
{
    return name ? w->findChild<QWidget*>(QString::fromLatin1(name)) : nullptr;
}

// A plain date picker, or one with a tick: ticked and set.
bool setDate(QWidget* w, const char* name, const QDate& d)
{
    QWidget* c = control(w, name);
    if (!c)
        return false;
    if (auto* e = qobject_cast<QDateEdit*>(c)) {
        e->setDate(d);
        return true;
    }
    auto* e = c->findChild<QDateEdit*>();
    if (!e)
        return false;
    if (auto* tick = c->findChild<QCheckBox*>())
        tick->setChecked(true);
    e->setDate(d);
    return true;
}

bool click(QWidget* w, const char* name)
{
    auto* b = qobject_cast<QAbstractButton*>(control(w, name));
    if (!b || !b->isEnabled())
        return false;
    b->click();
    return true;
}

bool showTab(QWidget* w, const QString& text)
{
    for (QTabWidget* t : w->findChildren<QTabWidget*>())
        for (int i = 0; i < t->count(); ++i)
            if (t->tabText(i).startsWith(text)) {
                t->setCurrentIndex(i);
                return true;
            }
    return false;
}

struct Mode {
    QString label;
    std::function<bool(QWidget*)> set;  // before the dates; false: a control is missing
    const char* button = nullptr;       // the window's own when null
    const char* from = nullptr;         // the window's own dates when null
    const char* to = nullptr;
};

struct Window {
    const char* name;  // in the window registry
    const char* caption;
    const char* from;
    const char* to;  // null: one date (a month's report)
    const char* button;
    std::vector<Mode> modes;
    std::function<void(QWidget*)> setup;  // once, after the window opened
};

Mode plain() { return {QString(), [](QWidget*) { return true; }}; }
Mode radio(const char* label, const char* name)
{
    return {QString::fromUtf8(label), [name](QWidget* w) { return click(w, name); }};
}
Mode tab(const char* label)
{
    return {QString::fromUtf8(label), [label](QWidget* w) { return showTab(w, QString::fromUtf8(label)); }};
}

std::vector<Window> Windows()
{
    auto scope = [](const char* s) {
        return [s](QWidget* w) {
            if (auto* d = dynamic_cast<TDiagnosisScopeWindow*>(w))
                d->SetDiagnosisScope(QString::fromLatin1(s));
        };
    };
    return {
        {"TfrmYS_GZL", "医师工作量统计", "DateTimePicker1", "DateTimePicker2", "TBtnCX",
         {tab("收费项目"), tab("挂号"), tab("接诊明细"), tab("次均费用")}, {}},
        {"TfrmYS_KSGZL", "科室工作量统计", "DateTimePicker1", "DateTimePicker2", "TBtnCX",
         {radio("收费项目", "RBtnSrtj"), radio("挂号", "RBtnGh"), radio("明细查询", "RBtnMxcx"), radio("次均费用", "RbtnCJFY")},
         {}},
        {"TfrmYs_QYGzl", "全院工作量统计", "DateTimePicker1", "DateTimePicker2", "TBtnCX",
         {radio("收费项目", "BtnSFXMTJ"), radio("挂号", "RBtnGh"), radio("明细查询", "RBtnMxcx"), radio("次均费用", "RbtnCJFY")},
         {}},
        {"TfrmMZSF_YSGZL0_TJ0000", "门诊医师收入统计", "dtpBegin", "dtpEnd", "BtnQuery",
         {radio("处方医生", "ckCFYS"), radio("执行医生", "ckZXYS")}, {}},
        {"TfrmZYSF_XMYB_TJ0000", "处方平均数统计", "dtpBegin", "dtpEnd", "BtnQuery",
         {radio("非A卡病人", "rbFAK"), radio("医保病人", "rbYB")}, {}},
        {"TfrmYj_QueryZlgzl", "诊疗工作量统计", "DTPBegin", "DTPEnd", "TBtnQuery",
         {radio("收费 明细", "RBtnSF"), {QStringLiteral("收费 汇总"), [](QWidget* w) { return click(w, "RBtnSF"); }, "TBtnTJ"},
          radio("执行 明细", "RBtnZX")},
         {}},
        {"TFrmYJ_SfxmTj", "科室收费项目统计", "DTPBegin", "DTPEnd", "TBtnTJ", {plain()}, {}},
        {"TFrmYS_GZLJLCX", "工作量奖励查询", "dtpCJFY1", "dtpCJFY2", "btnCJFY",
         {tab("次均费用"),
          {QStringLiteral("门诊工作量"), [](QWidget* w) { return showTab(w, QStringLiteral("门诊工作量")); }, "BitBtn1", "dtpMZ1",
           "dtpMZ2"}},
         {}},
        {"TFrmYS_ZYMZRZ", "中医优势病种门诊日志", "DTPBegin", "DTPEnd", "TBtnQuery", {plain()}, {}},
        {"TfrmYJ_QueryJB", "全院疾病诊断查询", "DTPBegin", "DTPEnd", "TBtnQuery", {plain()}, scope("QY")},
        {"TfrmYJ_QueryJB", "本科室疾病诊断查询", "DTPBegin", "DTPEnd", "TBtnQuery", {plain()}, scope("KS")},
        {"TfrmYJ_QueryJB", "本医生疾病诊断查询", "DTPBegin", "DTPEnd", "TBtnQuery", {plain()}, scope("YS")},
        {"TfrmYJ_QueryYw", "医技业务查询", "DTPFrom", "DTPEnd", "TBtnQuery",
         {radio("开单日期", "RBtnKdrq"), radio("收费日期", "RBtnJzrq")}, {}},
        {"TfrmYS_CFCX", "处方诊疗查询", "DtpQsrq", "DtpJsrq", "TBtnQuery",
         {radio("开单日期", "RBtnKd"), radio("收费日期", "RBtnJz")}, {}},
        {"TfrmYS_YGCFCXYBD", "验光处方查询与补打", "DTPFrom", "DTPEnd", "BtnRefresh", {plain()}, {}},
        {"TfrmYS_Bscx", "科室病史查询", "DtpQsrq", "DtpJsrq", "BitBtn1", {plain()},
         [](QWidget* w) {
             if (auto* m = dynamic_cast<THistoryQueryModeWindow*>(w))
                 m->SetQueryMode(QStringLiteral("科室病史查询"));
         }},
        {"TfrmYS_QYBscx", "全院病史查询", "DtpQsrq", "DtpJsrq", "BitBtn1", {plain()}, {}},
        {"TfrmYS_BYSBscx", "本医师病史查询", "DtpQsrq", "DtpJsrq", "BitBtn1", {plain()}, {}},
        {"TfrmYS_BLDCRZ", "门诊病历导出日志查询", "DTPFrom", "DTPEnd", "TBtnQuery", {plain()}, {}},
        {"TfrmCR_CRBRXX", "传染病病人信息浏览", "DTPFrom", "DTPEnd", "btnQuery",
         {radio("就诊日期", "rb_JZRQ"), radio("报告日期", "rb_BGRQ")}, {}},
        {"TfrmCR_QYCRBRXX", "全院传染病病人信息浏览", "DTPFrom", "DTPEnd", "btnQuery",
         {radio("就诊日期", "rb_JZRQ"), radio("报告日期", "rb_BGRQ")}, {}},
        {"TFrmMZSF_YYQKB", "医生预约情况表", "dtmpckrFromDate", "dtmpckrToDate", "btnBtnQuery", {plain()}, {}},
        {"TFrmYY_YYXXCX", "门诊预约病人信息查询", "dtpYYRQKS", "dtpYYRQJS", "btnQuery", {plain()}, {}},
        {"TFrmBB_FORM", "集成报表 门诊挂号人次统计", "KSRQ", "JSRQ", "BitBtn1", {plain()},
         [](QWidget* w) {
             auto* f = qobject_cast<TFrmBB_FORM*>(w);
             const auto found = f ? f->Treereport->findItems(QStringLiteral("门诊挂号人次统计"),
                                                             Qt::MatchExactly | Qt::MatchRecursive)
                                  : QList<QTreeWidgetItem*>();
             if (!found.isEmpty())
                 f->TreereportClick(found.first());
         }},
    };
}

struct Period {
    const char* name;
    int days;
};

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList a = app.arguments();
    const int samples = qMax(1, benchArg(a, QStringLiteral("--samples"), nullptr, QStringLiteral("7")).toInt());
    const QString only = benchArg(a, QStringLiteral("--only"), nullptr);

    CountingBoxes boxes;
    SetMessageBoxes(&boxes);
    // Previews and other dialogs the runs open are closed at once.
    SetModalHandler([](QWidget*) { return int(QDialog::Rejected); });
    TfrmDB dm;
    frmDB = &dm;
    try {
        dm.OpenWorking(benchConnection(a, QStringLiteral("report_bench")));
    } catch (const DbError& e) {
        std::fprintf(stderr, "report_bench: %s\n", qPrintable(e.text()));
        return 1;
    }
    ResetWsParams();
    Login().CurEmpNo = YearFirstDoctor;
    Login().CurDeptNo = YearFirstDepartment;
    try {
        Login().CurEmpName = dm.DBHis.scalar(QStringLiteral("select ZWXM00 from BM_YGBM00 where YGBH00=?"), {YearFirstDoctor})
                                 .toString();
        Login().CurDeptName = dm.DBHis.scalar(QStringLiteral("select BMMC00 from BM_BMBM00 where BMBH00=?"),
                                              {YearFirstDepartment})
                                  .toString();
    } catch (const DbError& e) {
        std::fprintf(stderr, "report_bench: %s\n", qPrintable(e.text()));
        return 1;
    }
    RegisterReportsWindows();
    RegisterHistoryWindows();
    RegisterPublicHealthWindows();
    RegisterRegistrationWindows();
    QMdiArea area;
    area.resize(1400, 900);
    area.show();

    const QDate today = ServerNow().date();
    const Period periods[] = {{"day", 1}, {"month", 30}, {"year", 365}};
    PsqlPipe psql;
    bool allMet = true;
    std::printf("%-34s %-6s %9s %9s %9s %9s %6s %6s  %s\n", "window / mode", "range", "median", "p95", "psql med",
                "psql p95", "ratio", "r95", "budget");
    for (const Window& spec : Windows()) {
        const QString caption = QString::fromUtf8(spec.caption);
        if (!only.isEmpty() && !caption.contains(only) && !QString::fromLatin1(spec.name).contains(only))
            continue;
        QWidget* w = OpenMdiWindow(&area, QString::fromLatin1(spec.name));
        QCoreApplication::processEvents();
        if (!w) {
            std::printf("%-34s did not open\n", qPrintable(caption));
            allMet = false;
            continue;
        }
        if (spec.setup)
            spec.setup(w);
        QCoreApplication::processEvents();
        for (const Mode& mode : spec.modes) {
            const QString label = mode.label.isEmpty() ? caption : caption + QStringLiteral(" / ") + mode.label;
            for (const Period& period : periods) {
                const QDate from = today.addDays(1 - period.days);
                const int runs = period.days > 31 ? qMax(3, (samples + 1) / 2) : samples;
                std::vector<double> ours, theirs;
                int failed = 0;
                QString why;
                for (int i = 0; i <= runs; ++i) {  // the first run warms up
                    if (!mode.set(w)) {
                        why = QStringLiteral("a control of the mode is missing");
                        ++failed;
                        break;
                    }
                    const char* fromName = mode.from ? mode.from : spec.from;
                    const char* toName = mode.to ? mode.to : spec.to;
                    bool dated = true;
                    if (auto* f = qobject_cast<TFrmBB_FORM*>(w)) {
                        // The report's own parameter controls, made when its node was chosen.
                        auto* k = qobject_cast<QDateEdit*>(f->ParamControl(QString::fromLatin1(fromName)));
                        auto* j = qobject_cast<QDateEdit*>(f->ParamControl(QString::fromLatin1(toName)));
                        dated = k && j;
                        if (dated) {
                            k->setDate(from);
                            j->setDate(today);
                        }
                    } else {
                        dated = setDate(w, fromName, from) && (!toName || setDate(w, toName, today));
                    }
                    if (!dated) {
                        why = QStringLiteral("a date picker is missing");
                        ++failed;
                        break;
                    }
                    QStringList sent;
                    auto record = [&sent](const QByteArray& sql, const QList<QByteArray>& values) {
                        sent << PsqlWithValues(sql, values);
                    };
                    dm.Report.setStatementTrace(record);
                    dm.DBHis.setStatementTrace(record);
                    boxes.shown = 0;
                    QElapsedTimer t;
                    t.start();
                    const bool clicked = click(w, mode.button ? mode.button : spec.button);
                    QCoreApplication::processEvents();
                    const double ms = double(t.nsecsElapsed()) / 1e6;
                    dm.Report.setStatementTrace({});
                    dm.DBHis.setStatementTrace({});
                    if (!clicked || boxes.shown > 0 || sent.isEmpty()) {
                        why = !clicked       ? QStringLiteral("the button is missing or disabled")
                              : sent.isEmpty() ? QStringLiteral("nothing was read")
                                               : boxes.last;
                        ++failed;
                        break;
                    }
                    const double theirMs = psql.run(sent);
                    if (i == 0)
                        continue;
                    ours.push_back(ms);
                    theirs.push_back(theirMs);
                }
                if (failed > 0 || ours.empty()) {
                    std::printf("%-34s %-6s did not run: %s\n", qPrintable(label), period.name, qPrintable(why));
                    allMet = false;
                    break;
                }
                const double m = BenchPercentile(ours, 0.5), p95 = BenchPercentile(ours, 0.95);
                const double pm = BenchPercentile(theirs, 0.5), pp95 = BenchPercentile(theirs, 0.95);
                const double ratio = pm > 0 ? m / pm : 0, ratio95 = pp95 > 0 ? p95 / pp95 : 0;
                const double limit = period.days > 31 ? 10000.0 : 1000.0;
                const bool met = p95 < limit && ratio < 1.5 && ratio95 < 1.5;
                allMet = allMet && met;
                std::printf("%-34s %-6s %7.1fms %7.1fms %7.1fms %7.1fms %6.2f %6.2f  %s\n", qPrintable(label), period.name, m,
                            p95, pm, pp95, ratio, ratio95, met ? "met" : "NOT MET");
                std::fflush(stdout);
            }
        }
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
            sub->close();
        else
            w->close();
        QCoreApplication::processEvents();
    }
    frmDB = nullptr;
    SetMessageBoxes(nullptr);
    std::printf("budget (a day and a month under 1 s, the year under 10 s at the 95th percentile, each within 1.5x psql): "
                "%s\n",
                allMet ? "met" : "NOT MET");
    return allMet ? 0 : 2;
}
