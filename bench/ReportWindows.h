#pragma once
// The statistics, history-query and report-centre windows as a user runs them, by their
// controls' names: each window's dates, query button and modes (tabs, choices). The report
// benchmark times them; the plan check reads what they send.
#include "core_ui/WindowRegistry.h"
#include "history/HistoryWindows.h"
#include "public_health/PublicHealthWindows.h"
#include "registration/RegistrationWindows.h"
#include "reports/ReportsWindows.h"
#include "core_ui/WindowServices.h"
#include "reports/DiagnosisWindows.h"
#include "reports/TFrmBB_FORM.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QTabWidget>
#include <QTreeWidget>
#include <functional>
#include <vector>

namespace ReportRuns {

inline QWidget* control(QWidget* w, const char* name)
{
    return name ? w->findChild<QWidget*>(QString::fromLatin1(name)) : nullptr;
}

// A plain date picker, or one with a tick: ticked and set.
inline bool setDate(QWidget* w, const char* name, const QDate& d)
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

inline bool click(QWidget* w, const char* name)
{
    auto* b = qobject_cast<QAbstractButton*>(control(w, name));
    if (!b || !b->isEnabled())
        return false;
    b->click();
    return true;
}

inline bool showTab(QWidget* w, const QString& text)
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
    std::function<void(QWidget*)> setup;   // what its opener hands the window, before it shows
    std::function<void(QWidget*)> opened;  // once it shows (a choice in what it shows)
    // Who runs it where that is not a doctor of the first department: a statement whose
    // first row gives the employee and the department (the window lists the rows of the
    // logged-in department or employee, and the year's are another's).
    const char* staff = nullptr;
};

// The department that executes most of the year's requests, with its executing doctor.
inline constexpr const char* ExecutingStaff =
    "select ZXYS00, YJKSBH from YJ_YW0000 where SFDJH0 > 0 and ZXYS00 is not null group by 1, 2 "
    "order by count(*) desc limit 1";

inline Mode plain() { return {QString(), [](QWidget*) { return true; }}; }
inline Mode radio(const char* label, const char* name)
{
    return {QString::fromUtf8(label), [name](QWidget* w) { return click(w, name); }};
}
inline Mode tab(const char* label)
{
    return {QString::fromUtf8(label), [label](QWidget* w) { return showTab(w, QString::fromUtf8(label)); }};
}

inline std::vector<Window> Windows()
{
    auto scope = [](const char* s) {
        return [s](QWidget* w) {
            if (auto* d = dynamic_cast<DiagnosisScopeWindow*>(w))
                d->SetDiagnosisScope(QString::fromLatin1(s));
        };
    };
    return {
        {"TfrmYS_GZL", "医师工作量统计", "DateTimePicker1", "DateTimePicker2", "TBtnCX",
         {tab("收费项目"), tab("挂号"), tab("接诊明细"), tab("次均费用")}, {}, {}},
        {"TfrmYS_KSGZL", "科室工作量统计", "DateTimePicker1", "DateTimePicker2", "TBtnCX",
         {radio("收费项目", "RBtnSrtj"), radio("挂号", "RBtnGh"), radio("明细查询", "RBtnMxcx"), radio("次均费用", "RbtnCJFY")},
         {}, {}},
        {"TfrmYs_QYGzl", "全院工作量统计", "DateTimePicker1", "DateTimePicker2", "TBtnCX",
         {radio("收费项目", "BtnSFXMTJ"), radio("挂号", "RBtnGh"), radio("明细查询", "RBtnMxcx"), radio("次均费用", "RbtnCJFY")},
         {}, {}},
        {"TfrmMZSF_YSGZL0_TJ0000", "门诊医师收入统计", "dtpBegin", "dtpEnd", "BtnQuery",
         {radio("处方医生", "ckCFYS"), radio("执行医生", "ckZXYS")}, {}, {}},
        {"TfrmZYSF_XMYB_TJ0000", "处方平均数统计", "dtpBegin", "dtpEnd", "BtnQuery",
         {radio("非A卡病人", "rbFAK"), radio("医保病人", "rbYB")}, {}, {}},
        {"TfrmYj_QueryZlgzl", "诊疗工作量统计", "DTPBegin", "DTPEnd", "TBtnQuery",
         {radio("收费 明细", "RBtnSF"), {QStringLiteral("收费 汇总"), [](QWidget* w) { return click(w, "RBtnSF"); }, "TBtnTJ"},
          radio("执行 明细", "RBtnZX")},
         {}, {}, ExecutingStaff},
        {"TFrmYJ_SfxmTj", "科室收费项目统计", "DTPBegin", "DTPEnd", "TBtnTJ", {plain()}, {}, {}, ExecutingStaff},
        {"TFrmYS_GZLJLCX", "工作量奖励查询", "dtpCJFY1", "dtpCJFY2", "btnCJFY",
         {tab("次均费用"),
          {QStringLiteral("门诊工作量"),
           [](QWidget* w) {
               // The amount above which a visit counts as costly, as the hospital sets it.
               if (auto* limit = w->findChild<QLineEdit*>(QStringLiteral("EdtCDJE")); limit && limit->text().isEmpty())
                   limit->setText(QStringLiteral("500"));
               return showTab(w, QStringLiteral("门诊工作量"));
           },
           "BitBtn1", "dtpMZ1", "dtpMZ2"}},
         {}, {}},
        {"TFrmYS_ZYMZRZ", "中医优势病种门诊日志", "DTPBegin", "DTPEnd", "TBtnQuery", {plain()}, {}, {}},
        {"TfrmYJ_QueryJB", "全院疾病诊断查询", "DTPBegin", "DTPEnd", "TBtnQuery", {plain()}, scope("QY"), {}},
        {"TfrmYJ_QueryJB", "本科室疾病诊断查询", "DTPBegin", "DTPEnd", "TBtnQuery", {plain()}, scope("KS"), {}},
        {"TfrmYJ_QueryJB", "本医生疾病诊断查询", "DTPBegin", "DTPEnd", "TBtnQuery", {plain()}, scope("YS"), {}},
        {"TfrmYJ_QueryYw", "医技业务查询", "DTPFrom", "DTPEnd", "TBtnQuery",
         {radio("开单日期", "RBtnKdrq"), radio("收费日期", "RBtnJzrq")}, {}, {}, ExecutingStaff},
        {"TfrmYS_CFCX", "处方诊疗查询", "DtpQsrq", "DtpJsrq", "TBtnQuery",
         {radio("开单日期", "RBtnKd"), radio("收费日期", "RBtnJz")}, {}, {}},
        {"TfrmYS_YGCFCXYBD", "验光处方查询与补打", "DTPFrom", "DTPEnd", "BtnRefresh", {plain()}, {}, {},
         "select YSGZH0, SSKS00 from YS_YGCFB0 group by 1, 2 order by count(*) desc limit 1"},
        {"TfrmYS_Bscx", "科室病史查询", "DtpQsrq", "DtpJsrq", "BitBtn1", {plain()},
         [](QWidget* w) {
             if (auto* m = dynamic_cast<HistoryQueryModeWindow*>(w))
                 m->SetQueryMode(QStringLiteral("科室病史查询"));
         },
         {}},
        {"TfrmYS_QYBscx", "全院病史查询", "DtpQsrq", "DtpJsrq", "BitBtn1", {plain()}, {}, {}},
        {"TfrmYS_BYSBscx", "本医师病史查询", "DtpQsrq", "DtpJsrq", "BitBtn1", {plain()}, {}, {}},
        {"TfrmYS_BLDCRZ", "门诊病历导出日志查询", "DTPFrom", "DTPEnd", "TBtnQuery", {plain()}, {}, {}},
        {"TfrmCR_CRBRXX", "传染病病人信息浏览", "DTPFrom", "DTPEnd", "btnQuery", {plain()}, {}, {}},
        {"TfrmCR_QYCRBRXX", "全院传染病病人信息浏览", "DTPFrom", "DTPEnd", "btnQuery",
         {radio("就诊日期", "rb_JZRQ"), radio("报告日期", "rb_BGRQ")}, {}, {}},
        {"TFrmMZSF_YYQKB", "医生预约情况表", "dtmpckrFromDate", "dtmpckrToDate", "btnBtnQuery", {plain()}, {}, {}},
        {"TFrmYY_YYXXCX", "门诊预约病人信息查询", "YYDateEditbegin", "YYDateEditend", "TbtnRefresh",
         {radio("登记日期", "rbRegistered"), radio("预约日期", "rbAppointment")}, {}, {}},
        {"TFrmBB_FORM", "集成报表 门诊挂号人次统计", "param1", "param2", "BitBtn1", {plain()}, {},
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


// The windows of the folders that hold statistics, history queries and the report centre,
// in the window registry.
inline void registerWindows()
{
    RegisterReportsWindows();
    RegisterHistoryWindows();
    RegisterPublicHealthWindows();
    RegisterRegistrationWindows();
}

// Closes a window opened by openWindow, with its frame, and frees it: a window frees
// itself when control returns to the event loop, which a benchmark never enters, so
// without it every window run before stays alive, hidden, and each later click pays for
// them (a whole run took twice a window's time alone).
inline void closeWindow(QWidget* w)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
        sub->close();
    else
        w->close();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Opens the window as the main window opens it by name (its class without the "T"),
// handing it what its opener hands it, and lets it show. Null when it does not open.
inline QWidget* openWindow(QMdiArea* area, const Window& window)
{
    QWidget* w = OpenMdiWindow(area, QString::fromLatin1(window.name).mid(1), window.setup);
    QCoreApplication::processEvents();
    if (w && window.opened) {
        window.opened(w);
        QCoreApplication::processEvents();
    }
    return w;
}

// Sets a window's dates (the mode's own where it has them) for a range; false when a
// picker is missing.
inline bool setRange(QWidget* w, const Window& window, const Mode& mode, const QDate& from, const QDate& to)
{
    const char* fromName = mode.from ? mode.from : window.from;
    const char* toName = mode.to ? mode.to : window.to;
    if (auto* f = qobject_cast<TFrmBB_FORM*>(w)) {
        // The report's own parameter controls, made when its node was chosen.
        auto* k = qobject_cast<QDateEdit*>(f->ParamControl(QString::fromLatin1(fromName)));
        auto* j = qobject_cast<QDateEdit*>(f->ParamControl(QString::fromLatin1(toName)));
        if (!k || !j)
            return false;
        k->setDate(from);
        j->setDate(to);
        return true;
    }
    return setDate(w, fromName, from) && (!toName || setDate(w, toName, to));
}

}  // namespace ReportRuns
