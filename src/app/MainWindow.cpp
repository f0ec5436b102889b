#include "app/MainWindow.h"
#include "login/ProgramSettings.h"
#include "app/TfrmAbout.h"
#include "common/RequestDocument.h"
#include "app/DrugShare.h"
#include "app/LeaveClinic.h"
#include "app/Logout.h"
#include "app/Passwords.h"
#include "app/Startup.h"
#include "app/SystemMessages.h"
#include "app/TfrmYS_YZBTS0.h"
#include "app/WindowTabBar.h"
#include "common/SharedRoutines.h"
#include "common/StartupRoutines.h"
#include "common/WsParams.h"
#include "core/ApplicationEnd.h"
#include "db/DataModule.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "db/Parameter.h"
#include "core/ProgramFolder.h"
#include "login/RoomPanel.h"
#include "login/Session.h"
#include "login/SessionJournal.h"
#include "db/SqlRoutines.h"
#include "core/TickSource.h"
#include "core_ui/BaseWindows.h"
#include "core_ui/ModalDialogs.h"
#include "core_ui/WindowRegistry.h"
#include "core_ui/WindowServices.h"
#include "outside/LisInterface.h"
#include "outside/OutsideLibraries.h"
#include "print/TemplatePrinting.h"
#include "widgets/LookupEditSettings.h"
#include "widgets/TfrmYS_UserCheck.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPrinterInfo>
#include <QProcess>
#include <QShowEvent>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <functional>
#include <initializer_list>

QPointer<TfrmMain> frmMain;

namespace {
// Runs work once the window has painted for the first time: on its first paint a call is
// queued that runs after the paint pass, and the watch goes. What the doctor does not need
// to see the window comes after it is on the screen.
class AfterFirstPaint : public QObject {
public:
    AfterFirstPaint(QWidget* window, std::function<void()> work)
        : QObject(window), m_window(window), m_work(std::move(work))
    {
        // The window itself is not painted where its children cover it: a paint of any
        // widget of it counts.
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && !m_queued && watched->isWidgetType() &&
            (watched == m_window || m_window->isAncestorOf(static_cast<QWidget*>(watched)))) {
            m_queued = true;
            qApp->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this,
                [this] {
                    auto work = std::move(m_work);
                    deleteLater();
                    work();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget* m_window;
    std::function<void()> m_work;
    bool m_queued = false;
};

void RunAfterFirstPaint(QWidget* window, std::function<void()> work)
{
    new AfterFirstPaint(window, std::move(work));
}
}  // namespace

namespace {
// The main window's caption. Questions name it as it was designed: the platform shows
// "门诊医生工作站 - [child]" while a child window is maximised.
const QString kMainWindowCaption = QStringLiteral("门诊医生工作站");
}  // namespace

namespace {

struct MenuDef {
    const char* name;
    const char* caption;
    std::initializer_list<const char*> items;
};

// Tokens: an action name is its item; "-" a separator; ">name|caption|action" opens a
// submenu (action may be empty), "<" closes it; "!name|caption" a plain item of the
// main window's own (no module behind it); "name=caption" an action whose item shows
// another caption.
const MenuDef kMenus[] = {
    {"P1",
     "业务管理(&P)",
     {"YS_S_XZMFH0",
      "YS_S_XZGH00",
      "YS_BRGHCL",
      "YS_YYGH00",
      "P_YSKCF",
      "YS_P_YJSQDJJ",
      "P_YJXMZX",
      "P_THSQ",
      "YS_S_ghth",
      "YS_GHXG=医生挂号修改",
      "YS_P_GGHYXTS",
      "I_XMCX",
      "YS_MZFYGZ",
      "P_ZYSQ",
      "P_JYSQ",
      "P_LYSQ",
      "P_JGCK=结果查看(&M)",
      "YS_P_GDSWSTJK",
      "ys_lisjk",
      "YF_YPSL",
      "actMZBLDC",
      "act_GYWPLY=供应室物品申领",
      "actWPHSSQ",
      "YS_TFQR"}},
    {"N15",
     "查询(&Q)",
     {"YS_Q_BSCX",
      "YS_Q_KSBSCX",
      "YS_Q_BRBSCX",
      "YS_Q_YDCX",
      "YS_Q_YPBMCX",
      "YS_Q_YPKCCX",
      "YS_Q_ZLZDCX",
      "YJ_YJYWCX",
      "YYSFXMCX=收费项目查询",
      "YS_Q_PCCX",
      "YS_Q_CFCX",
      "YS_Q_YBSFXM",
      "YS_Q_ydxycx",
      "actBLDCRZ",
      ">N58|供应室相关查询|",
      "actWPSLCX=物品申领查询",
      "<",
      "YS_Q_KSKZXXMCX",
      "YS_Q_YYBRCX",
      "YS_CR_CRBBRXXCX",
      "YS_CR_QYCRBBRXX",
      "YS_CX_DTPYCFCX",
      "YS_CX_YSBZMZRZ",
      "!N81|结果报告查看",
      "YS_CX_BYSCYBRYPBL",
      "YS_YGCFCXYBD",
      "YS_QYJBCX",
      "YS_KSJBCX",
      "YS_YSJBCX",
      "YS_YSPBCX",
      "YS_ZYBRZDXXXX",
      "ActionYS_YYCX",
      "ActionYS_XNXGCX",
      "ActionYS_KFJGCX",
      "YS_M_MXBBRCX",
      "ActionYS_PACSJYCX",
      "YS_Q_ZDFLCX",
      "ActionYS_ZYBRXX"}},
    {"Cxtj",
     "统计(&T)",
     {"YS_S_YSSRTJ", "T_Ysgzl", "T_Ksgzl", "T_QYgzl", "YS_Q_ZLGZLTJ", "T_Jsbl", "T_QYBLJS", "T_Brjbxx", "T_BQCWCX",
      "T_Ywzhcx", "YS_SFXMTJ=收费项目统计", "T_CFPJS", "YS_YSYYQKB=医生预约情况表", "Action_YS_GZLJL=医生工作量查询",
      "T_YSGZLTJ_N"}},
    {"System",
     "系统维护(&M)",
     {">Z1||S_ZDWH",
      "S_Z_Pslbsz",
      "S_Z_Ypyfsz",
      "S_Z_Ypyfsmsz",
      "YS_S_YPXHZYWH",
      "S_Z_Zdzdsz",
      "S_Z_Zdmssz",
      "YS_S_BBZDWH",
      "YS_S_ZYZDWH",
      "YS_S_PSDCYP",
      "YS_S_GHFZLXM",
      "YS_S_GHZDDCZLXMWH",
      "YS_S_JZGHSJ",
      "-",
      "YS_S_ZYJBZDWH",
      "YS_S_ZYJBBMWH",
      "YS_S_ZYZHZDWH",
      "YS_S_ZYZHBMWH",
      "YS_S_ZYZFZDWH",
      "YS_S_ZYZFBMWH",
      "-",
      "YS_S_CRBWH",
      "YS_S_CRBZDWH",
      "YS_S_ICDZDFLWH",
      "<",
      "-",
      ">N28||YS_S_GXHSZ",
      "S_YScyysz",
      "S_YSCYZD",
      "YS_S_CYZLXMWH",
      "S_Mbsz",
      "YS_S_GRBLDYWH",
      "YS_S_GRBLDXMBWH",
      "YS_S_GRBLMBWH",
      "YS_S_GRSQDMBWH",
      "-",
      "S_KScyysz",
      "S_KSCYZD",
      "YS_S_KSCYZLXM",
      "YS_S_KSCFMBWH",
      "YS_S_KSTJXMWH",
      "YS_S_KSBLDYWH",
      "YS_S_KSBLDXMBWH",
      "YS_S_KSBLMBWH",
      "YS_S_KSSQDMBWH",
      "-",
      "YS_S_QYCFMBWH",
      "YS_S_QYTJXMWH",
      "YS_S_QYBLDYWH",
      "YS_S_QYBLDXMBWH",
      "YS_S_QYBLMBWH",
      "YS_S_QYSQDMBWH",
      "<",
      "YS_S_XGDRSHS",
      "YS_S_TSZFJWH",
      "S_XMGZDY",
      "YS_S_ZLDCYP",
      "YS_S_XMSQDWH",
      "-",
      "S_SZCS",
      "YS_S_PrintSet",
      "YS_S_SZZSZT",
      "YS_S_ZSQH",
      "!N42|显示快捷工具栏",
      "S_ICK_Select=读卡设置(&K)",
      "!MS_XGKL|修改口令(&P)",
      "!MS_ZX|注销......",
      "!LockSystem1|锁定系统",
      "act_YSLZCL",
      "-",
      "!MS_Exit|退出(&X)"}},
    {"Windows", "窗口(&W)", {"W_CloseAllWins"}},
    {"Helps", "帮助 (&H)", {"!MH_XTBZ|帮助   (&H)", "!MH_About|关于   (&A)..."}},
    {"NFile", "&文件", {"!NSave|保存", "!NClose|关闭"}},
};

struct ToolDef {
    const char* name;
    const char* action;   // command of the button; empty for the main window's own
    const char* caption;  // for the buttons without a command
};

const ToolDef kTools[] = {
    {"ToolButton2", "T_Jsbl", ""},   {"TlbtnYWZHCX", "T_Ywzhcx", ""}, {"ToolButton1", "T_Brjbxx", ""},
    {"TlbtnBQKCCX", "T_BQCWCX", ""}, {"TlbtnMBSZ", "S_Mbsz", ""},     {"TlbtnBRJZ", "P_YSKCF", ""},
    {"TlbtnZYSQ", "P_ZYSQ", ""},     {"TlbtnEXIT", "", "退出(&X)"},   {"TlbtnHelp", "", "帮助(&L)"},
};

}  // namespace

TfrmMain::TfrmMain(DbSession& db, DbSession& journal, QWidget* parent)
    : QMainWindow(parent), m_db(db), m_journal(journal)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(kMainWindowCaption);
    m_central = new QWidget(this);
    m_central->setObjectName(QStringLiteral("pnlClient"));
    auto* box = new QVBoxLayout(m_central);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    m_mdi = new QMdiArea(m_central);
    m_mdi->setObjectName(QStringLiteral("MdiArea"));
    m_mdi->setBackground(Qt::black);
    box->addWidget(m_mdi);
    setCentralWidget(m_central);
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [](QMdiSubWindow* sub) {
        if (sub)
            ActivateChildWindow(sub->widget());
    });

    buildActions();
    buildMenus();
    buildToolBar();
    buildStatusBar();
    // The windows below ask this window for its panels and commands (the room windows
    // change the held room while it shows it).
    SetMainFrame(this);

    m_lisTimer = NewTickSource(this);
    m_lisTimer->setObjectName(QStringLiteral("LISTimer1"));
    connect(m_lisTimer, &TickSource::tick, this, &TfrmMain::CrisisValueTick);
    m_idleTimer = NewTickSource(this);
    m_idleTimer->setObjectName(QStringLiteral("tmrZDZX"));
    connect(m_idleTimer, &TickSource::tick, this, &TfrmMain::IdleTick);
    m_idleTimer->start(1000);
    // The clock of the status bar runs on its own second: Qt has no idle event to hang it on.
    m_clockTimer = NewTickSource(this);
    m_clockTimer->setObjectName(QStringLiteral("ClockTimer"));
    connect(m_clockTimer, &TickSource::tick, this, &TfrmMain::ShowClock);
    m_clockTimer->start(1000);

    // Print routines switch printers and put this one back afterwards. Asking the print
    // system loads its library and talks to its server: that waits until the window has
    // painted, nothing before needs it.
    RunAfterFirstPaint(this, [] { Program().StartPrinterName = QPrinterInfo::defaultPrinterName(); });
}

TfrmMain::~TfrmMain()
{
    if (MainFrame() == this)
        SetMainFrame(nullptr);
    if (m_idleFilterInstalled && qApp)
        qApp->removeEventFilter(this);
}

QString TfrmMain::UnsavedWorkQuestion()
{
    return QStringLiteral("还有尚未保存的工作，切换用户将放弃这些修改，是否继续？");
}

void TfrmMain::buildActions()
{
    for (const CommandDef& d : MainCommandTable()) {
        auto* a = new QAction(QString::fromUtf8(d.caption), this);
        a->setObjectName(QString::fromUtf8(d.name));
        a->setProperty("category", QString::fromUtf8(d.category));
        a->setProperty("commandCaption", a->text());
        a->setToolTip(a->text());
        const CommandDef def = d;
        if (d.effect != CommandEffect::None)
            connect(a, &QAction::triggered, this, [this, def] { runCommand(def); });
        m_actionList << a;
        m_actions.insert(a->objectName().toUpper(), a);
    }
    // Designed hidden: its menu item stays hidden, whatever the rights pass enables. (A
    // hidden QAction is also disabled, so the command itself stays visible, in no menu.)
    action(QStringLiteral("P_JYSQ"))->setProperty("designHidden", true);
}

void TfrmMain::runCommand(const CommandDef& def)
{
    const QString target = QString::fromUtf8(def.target);
    try {
        switch (def.effect) {
        case CommandEffect::None:
            return;
        case CommandEffect::Open:
            OpenWindow(target);
            return;
        case CommandEffect::Modal:
            RunRegisteredModal(target, this);
            return;
        case CommandEffect::New:
            showNew(def);
            return;
        case CommandEffect::Own:
            runOwnCommand(QString::fromUtf8(def.name));
            return;
        }
    } catch (const SilentAbort&) {
    } catch (const DbError& e) {
        ShowDetailMessage(QStringLiteral("错误"), e.text());
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

void TfrmMain::showNew(const CommandDef& def)
{
    const QString name = QString::fromUtf8(def.name);
    const QString target = QString::fromUtf8(def.target);
    std::function<void(QWidget*)> setup;
    if (name == QLatin1String("YS_S_ghth") || name == QLatin1String("YS_GHXG")) {
        const QString mode =
            name == QLatin1String("YS_S_ghth") ? QStringLiteral("挂号退号") : QStringLiteral("挂号修改");
        setup = [mode](QWidget* w) {
            if (auto* m = dynamic_cast<RegistrationModeWindow*>(w))
                m->SetMode(mode);
        };
    } else if (name == QLatin1String("YS_Q_KSBSCX")) {
        setup = [](QWidget* w) {
            if (auto* m = dynamic_cast<HistoryQueryModeWindow*>(w))
                m->SetQueryMode(QStringLiteral("科室病史查询"));
            w->setWindowTitle(QStringLiteral(" 科室病史查询"));
        };
    } else if (name == QLatin1String("YS_QYJBCX") || name == QLatin1String("YS_KSJBCX") ||
               name == QLatin1String("YS_YSJBCX") || name == QLatin1String("YS_ZYBRZDXXXX")) {
        const QString scope = name == QLatin1String("YS_KSJBCX")   ? QStringLiteral("KS")
                              : name == QLatin1String("YS_YSJBCX") ? QStringLiteral("YS")
                                                                   : QStringLiteral("QY");
        setup = [scope](QWidget* w) {
            if (auto* d = dynamic_cast<DiagnosisScopeWindow*>(w))
                d->SetDiagnosisScope(scope);
        };
    }
    ShowNewMdiWindow(m_mdi, target, setup);
}

void TfrmMain::runOwnCommand(const QString& name)
{
    if (name == QLatin1String("W_PP")) {
        m_mdi->tileSubWindows();
    } else if (name == QLatin1String("W_CD")) {
        m_mdi->cascadeSubWindows();
    } else if (name == QLatin1String("W_CloseAllWins")) {
        CloseAllChildWindows();
    } else if (name == QLatin1String("P_JGCK")) {
        QueryJyResult();
    } else if (name == QLatin1String("ys_lisjk")) {
        QueryLisResultDll(OutsideWindowHandle(), OutsideConnectionOf(m_db),
                          {QString::number(Login().CurEmpNo), QString::number(Login().CurDeptNo)}, 0);
    } else if (name == QLatin1String("act_YSLZCL")) {
        LeaveClinicStep(m_journal, kMainWindowCaption);
    } else if (name == QLatin1String("Action_YS_GZLJL")) {
        QString who;
        int empNo = 0;
        if (ConfirmOwnPassword(m_db, QStringLiteral("身份验证"), QStringLiteral("确认人"), who, empNo))
            OpenWindow(QStringLiteral("FrmYS_GZLJLCX"));
    } else if (name == QLatin1String("ActionYS_KFJGCX")) {
        StartKfjgck();
    } else if (name == QLatin1String("YS_M_MXBBRCX")) {
        if (WsParams.YS_SFSYMXBJK == ChronicDiseaseLink::On)
            ChronicQueryPatients();
    }
}

void TfrmMain::StartKfjgck()
{
    // The rehabilitation result viewer beside the program, under its Windows name or
    // without the extension; department and employee are its two arguments.
    QString program = ProgramFile(QStringLiteral("KFJGCK.exe"));
    if (!QFileInfo(program).isExecutable())
        program = ProgramFile(QStringLiteral("KFJGCK"));
    if (!QFileInfo(program).isExecutable() ||
        !QProcess::startDetached(program, {QString::number(Login().CurDeptNo), QString::number(Login().CurEmpNo)},
                                 ProgramFolder()))
        ShowError(QStringLiteral("无法启动康复结果查看程序KFJGCK.exe，请与系统管理员联系！"));
}

bool TfrmMain::CloseAllChildWindows()
{
    const QList<QMdiSubWindow*> subs = m_mdi->subWindowList(QMdiArea::CreationOrder);
    for (auto it = subs.crbegin(); it != subs.crend(); ++it)
        (*it)->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QMdiSubWindow* sub : m_mdi->subWindowList())
        if (sub->isVisible())
            return false;  // a window kept itself open (its own question was answered No)
    return true;
}

void TfrmMain::buildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MMenu"));
    for (const MenuDef& def : kMenus) {
        auto* top = new QMenu(QString::fromUtf8(def.caption), bar);
        top->setObjectName(QString::fromUtf8(def.name));
        top->menuAction()->setObjectName(QString::fromUtf8(def.name));
        bar->addMenu(top);
        QList<QMenu*> stack{top};
        for (const char* raw : def.items) {
            const QString token = QString::fromUtf8(raw);
            QMenu* current = stack.last();
            if (token == QStringLiteral("-")) {
                current->addSeparator();
            } else if (token.startsWith(u'>')) {
                const QStringList p = token.mid(1).split(u'|');
                QAction* carrier = action(p.value(2));
                auto* sub = new QMenu(p.value(1).isEmpty() && carrier ? carrier->text() : p.value(1), current);
                sub->setObjectName(p.value(0));
                sub->menuAction()->setObjectName(p.value(0));
                if (carrier)
                    sub->setProperty("boundAction", carrier->objectName());
                current->addMenu(sub);
                stack << sub;
            } else if (token == QStringLiteral("<")) {
                stack.removeLast();
            } else if (token.startsWith(u'!')) {
                const QStringList p = token.mid(1).split(u'|');
                QAction* item = current->addAction(p.value(1));
                item->setObjectName(p.value(0));
            } else {
                const QStringList p = token.split(u'=');
                QAction* a = action(p.value(0));
                if (!a)
                    continue;
                const bool hidden = a->property("designHidden").toBool();
                if (p.size() == 1 && !hidden) {
                    current->addAction(a);
                    continue;
                }
                // The item shows a caption of its own (or is designed hidden) and follows
                // its command, whose caption (the module's name in the administrator's
                // script) stays.
                auto* item = new QAction(p.size() > 1 ? p.value(1) : a->text(), current);
                item->setObjectName(a->objectName() + QStringLiteral("_Item"));
                item->setProperty("boundCommand", a->objectName());
                item->setProperty("designHidden", hidden);
                auto follow = [a, item, hidden] {
                    item->setEnabled(a->isEnabled());
                    item->setVisible(a->isVisible() && !hidden);
                };
                follow();
                connect(item, &QAction::triggered, a, &QAction::trigger);
                connect(a, &QAction::changed, item, follow);
                current->addAction(item);
            }
        }
    }
    if (QAction* n42 = menuItem(QStringLiteral("N42"))) {
        n42->setCheckable(true);
        connect(n42, &QAction::toggled, this, [this](bool on) { m_toolBar->setVisible(on); });
    }
    const struct {
        const char* item;
        void (TfrmMain::*handler)();
    } own[] = {
        {"N81", &TfrmMain::N81Click},
        {"MS_ZX", &TfrmMain::S_ZXExecute},
        {"MS_Exit", &TfrmMain::S_ExitExecute},
        {"MH_XTBZ", &TfrmMain::MH_XTBZClick},
    };
    for (const auto& o : own)
        if (QAction* a = menuItem(QString::fromLatin1(o.item)))
            connect(a, &QAction::triggered, this, o.handler);
    connect(menuItem(QStringLiteral("MS_XGKL")), &QAction::triggered, this, [this] { ShowChangePassword(m_db); });
    connect(menuItem(QStringLiteral("LockSystem1")), &QAction::triggered, this,
            [this] { ShowLockSystem(m_db, m_journal); });
    connect(menuItem(QStringLiteral("MH_About")), &QAction::triggered, this, [this] { ShowAbout(this); });
    connect(menuItem(QStringLiteral("NClose")), &QAction::triggered, this, [this] {
        if (QMdiSubWindow* sub = m_mdi->activeSubWindow())
            sub->close();
    });
    connect(menuItem(QStringLiteral("NSave")), &QAction::triggered, this, [this] { NSaveClick(); });
    for (const char* hidden : {"NSave", "NClose"})
        if (QAction* a = menuItem(QString::fromUtf8(hidden)))
            a->setVisible(false);
    menu(QStringLiteral("NFile"))->menuAction()->setVisible(false);
    connect(menu(QStringLiteral("Windows")), &QMenu::aboutToShow, this, &TfrmMain::fillWindowMenu);
}

QAction* TfrmMain::menuItem(const QString& name) const
{
    for (QAction* a : menuBar()->findChildren<QAction*>(name))
        return a;
    return nullptr;
}

void TfrmMain::fillWindowMenu()
{
    // Below its own command the window menu lists the open child windows; the chosen one
    // comes forward.
    QMenu* m = menu(QStringLiteral("Windows"));
    for (QAction* a : m->actions())
        if (a->property("windowListItem").toBool()) {
            m->removeAction(a);
            a->deleteLater();
        }
    const QList<QMdiSubWindow*> subs = m_mdi->subWindowList(QMdiArea::CreationOrder);
    if (subs.isEmpty())
        return;
    QAction* separator = m->addSeparator();
    separator->setProperty("windowListItem", true);
    int n = 0;
    for (QMdiSubWindow* sub : subs) {
        QWidget* w = sub->widget();
        const QString caption = w ? w->windowTitle() : sub->windowTitle();
        QAction* item = m->addAction(QStringLiteral("&%1 %2").arg(++n).arg(caption));
        item->setObjectName(QStringLiteral("WindowListItem"));
        item->setProperty("windowListItem", true);
        item->setCheckable(true);
        item->setChecked(sub == m_mdi->activeSubWindow());
        QPointer<QMdiSubWindow> target(sub);
        connect(item, &QAction::triggered, this, [this, target] {
            if (target) {
                if (target->isMinimized())
                    target->showNormal();
                m_mdi->setActiveSubWindow(target);
            }
        });
    }
}

bool TfrmMain::NSaveClick()
{
    QMdiSubWindow* sub = m_mdi->activeSubWindow();
    auto* document = dynamic_cast<IInPlaceDocumentWindow*>(sub ? sub->widget() : nullptr);
    // Without a document window there is no document: the save finds no row to store into.
    EditedRequestDocument none;
    EditedRequestDocument& doc = document ? document->RequestDocument() : none;
    if (document) {
        try {
            document->SaveOleDocument(doc.FileName);
        } catch (const std::exception& e) {
            // The document stays open in its window: nothing is stored.
            ShowError(QStringLiteral("保存失败") + QString::fromUtf8(e.what()));
            return false;
        }
    }
    return SaveRequestDocument(m_db, doc);
}

void TfrmMain::buildToolBar()
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setIconSize(QSize(29, 23));
    addToolBar(m_toolBar);
    for (const ToolDef& t : kTools) {
        QAction* a = nullptr;
        if (*t.action) {
            a = action(QString::fromUtf8(t.action));
            m_toolBar->addAction(a);
        } else {
            a = m_toolBar->addAction(QString::fromUtf8(t.caption));
            a->setObjectName(QString::fromUtf8(t.name));
        }
        if (QWidget* button = m_toolBar->widgetForAction(a))
            button->setObjectName(QString::fromUtf8(t.name));
    }
    if (QAction* exit = m_toolBar->findChild<QAction*>(QStringLiteral("TlbtnEXIT")))
        connect(exit, &QAction::triggered, this, &TfrmMain::S_ExitExecute);
    m_toolBar->hide();
}

void TfrmMain::buildStatusBar()
{
    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("SBar"));
    setStatusBar(bar);
    const struct {
        const char* text;
        int width;
    } panels[] = {{"登陆用户", 50}, {"部门", 80}, {"诊室", 140}, {"医院简称", 120}, {"提示", 260}, {"时间", 140}};
    for (int i = 0; i < 6; ++i) {
        auto* l = new QLabel(QString::fromUtf8(panels[i].text), bar);
        l->setObjectName(QStringLiteral("SBar_Panel%1").arg(i));
        l->setMinimumWidth(panels[i].width);
        bar->addWidget(l, i == 4 ? 1 : 0);
        m_panels << l;
    }
}

QString TfrmMain::StatusPanelText(MainPanel panel) const
{
    return m_panels.value(int(panel)) ? m_panels.value(int(panel))->text() : QString();
}

void TfrmMain::SetStatusPanelText(MainPanel panel, const QString& text)
{
    if (QLabel* l = m_panels.value(int(panel)))
        l->setText(text);
}

bool TfrmMain::CommandEnabled(const QString& name) const
{
    for (QAction* a : findChildren<QAction*>(name))
        return a->isEnabled();
    return false;
}

QMenu* TfrmMain::menu(const QString& objectName) const
{
    return menuBar()->findChild<QMenu*>(objectName);
}

QWidget* TfrmMain::OpenWindow(const QString& Name)
{
    return OpenMdiWindow(m_mdi, Name);
}

bool TfrmMain::IsMDIChildOpen(const QString& Name) const
{
    return FindMdiChild(m_mdi, Name) != nullptr;
}

void TfrmMain::RegisterWindowClasses()
{
    // Each folder adds its one registration function here as its windows are built.
}

void TfrmMain::ApplyBackground()
{
    QFileInfo program(QCoreApplication::applicationFilePath());
    const QString picture = QDir(ProgramFolder()).filePath(program.completeBaseName() + QStringLiteral(".jpg"));
    if (QFileInfo::exists(picture))
        m_mdi->setBackground(QPixmap(picture));
}

void TfrmMain::ApplyUserRights()
{
    ApplyBackground();
    RightsHandlers handlers;
    handlers.report = [](QAction* item) {
        if (item->data().toInt() > 0)
            PreviewTemplate(item->data().toInt());
    };
    handlers.publicModule = [](QAction* item) { CallPublicModule(item->objectName()); };
    handlers.databaseSwitch = [this] { ShowDialogByName(QStringLiteral("FrmZSKYCXKQH")); };
    handlers.integratedReports = [this] { OpenWindow(QStringLiteral("FrmBB_FORM")); };
    handlers.systemMessages = [this] { ShowSystemMessageList(m_db); };
    handlers.skinChooser = [this] { ShowDialogByName(QStringLiteral("frmSetSkin")); };
    ::ApplyUserRights(m_db, menuBar(), m_actionList, m_toolBar, handlers);
    menu(QStringLiteral("NFile"))->menuAction()->setVisible(false);
}

void TfrmMain::ShowDialogByName(const QString& name)
{
    RunRegisteredModal(QStringLiteral("T") + name, this);
}

void TfrmMain::FillStatusBar()
{
    m_panels[0]->setText(Login().CurEmpName);
    m_panels[1]->setText(Login().CurDeptName);
    m_panels[2]->setText(RoomPanelText());
    m_panels[3]->setText(Login().HospitalShortName);
    m_panels[4]->clear();
}

void TfrmMain::ShowClock()
{
    m_panels[5]->setText(ServerNow().toString(QStringLiteral("yyyy.MM.dd HH:mm:ss")));
}

void TfrmMain::CreateWindowTabBar()
{
    if (m_tabBar || !ChildWindowTabs::Wanted())
        return;
    m_tabBar = new ChildWindowTabs(m_mdi, m_central);
    m_central->layout()->addWidget(m_tabBar);
}

void TfrmMain::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    auto step = [](const auto& run) {
        try {
            run();
        } catch (const SilentAbort&) {
            // the step that stopped has said what it had to say
        } catch (const DbError& ex) {
            ShowDetailMessage(QStringLiteral("错误"), ex.text());
        } catch (const std::exception& ex) {
            ShowError(QString::fromUtf8(ex.what()));
        }
    };
    step([this] { FormShow(); });
    // The encounter window comes up inside the show, before the platform puts the main
    // window on the screen: the screen's first frame holds both windows at the size they
    // keep, and the doctor never sees an empty frame being filled. A start that ends
    // (refused department) opens nothing.
    if (m_openEncounterAtShow && m_endStatus == 0 && isVisible()) {
        m_firstFrameComing = true;
        step([this] { OpenWindow(QStringLiteral("frmYS_CFLR")); });
        m_firstFrameComing = false;
    }
}

void TfrmMain::FormShow()
{
    LoadWorkstationParams();

    if (WsParams.YS_YSXMSQD && !Program().TemplateDir.isEmpty() && !QDir(Program().TemplateDir).exists())
        QDir().mkpath(Program().TemplateDir);

    if (!InitPassInterface())
        WsParams.YS_SFSYPASSXT = false;
    if (!InitTytReviewInterface())
        WsParams.XT_SFSYTYTYYSCXT = false;

    m_idleMinutes = LoadIdleMinutes(m_db);
    if (IdleLogoutOn(m_idleMinutes) && !m_idleFilterInstalled) {
        qApp->installEventFilter(this);
        m_idleFilterInstalled = true;
    }

    RegisterWindowClasses();
    InitWorkstation();
    ApplyUserRights();
    FillStatusBar();
    ShowClock();

    if (WsParams.YS_SFTSYSYBZ)
        ShowDrugShareWarning();

    // Opened unasked only once its window exists; a doctor who clicks the command still
    // gets the unknown-name answer. It opens when the show's steps are over (see
    // showEvent).
    if (action(QStringLiteral("P_YSKCF"))->isEnabled()) {
        if (IsWindowClassRegistered(QStringLiteral("TfrmYS_CFLR")))
            m_openEncounterAtShow = true;
        else
            qInfo("encounter window: not built yet, not opened at start");
    }

    // The window closes once its show is over (closing inside the show would leave the
    // platform's window up); the remaining steps run first, as they always did.
    if (!CheckLoginDeptHospital(m_db)) {
        // A refused department is a failed start for whoever started the program.
        m_endStatus = RefusedExitStatus;
        QMetaObject::invokeMethod(this, &TfrmMain::closeWithoutQuestion, Qt::QueuedConnection);
    }

    if (WsParams.XT_GZYJJYXTJK == LabInterface::First) {
        Program().LisConnected = ConnectLis();
        if (LisStartSend send = InstalledLisStartSend(); Program().LisConnected && send)
            send(ConnectedLisObjects());
    } else if (WsParams.XT_GZYJJYXTJK == LabInterface::Second)
        Program().LisConnected = ConnectLisSearch();
    else
        Program().LisConnected = false;

    menu(QStringLiteral("NFile"))->menuAction()->setVisible(false);
    ShowLoginNotice();
    ArmCrisisValuePoll();
}

void TfrmMain::closeWithoutQuestion()
{
    m_askOnClose = false;
    close();
}

void TfrmMain::ShowDrugShareWarning()
{
    // The statistics run up to yesterday; "today" of the row is the server's.
    const QString text =
        DrugShareWarningText(m_db, Login().CurEmpNo, WsParams.YS_SFTSYSYBZ.text(), ServerNow().date().addDays(-1));
    if (text.isEmpty())
        return;
    auto* dialog = new TfrmYS_YZBTS0(this);
    dialog->SetMessage(text);
    RunModal(dialog, [dialog] { return dialog->exec(); });  // frees itself
}

void TfrmMain::ShowLoginNotice()
{
    if (WsParams.YS_YSGZZDLTSXX.isEmpty() || WsParams.YS_YSGZZTSYXQ.isEmpty())
        return;
    if (LoginNoticeDue(m_db, WsParams.YS_YSGZZTSYXQ))
        ShowInfo(WsParams.YS_YSGZZDLTSXX);
}

void TfrmMain::ArmCrisisValuePoll()
{
    if (WsParams.YS_ZFWJZQR && ConnectCrisisValue()) {
        bool ok = false;
        int interval = WsParams.CriticalValueInterval.trimmed().toInt(&ok);
        if (!ok || interval <= 0)
            interval = 2000;
        m_lisTimer->start(interval);
    } else {
        m_lisTimer->stop();
    }
}

void TfrmMain::CrisisValueTick()
{
    if (CrisisValueCheckBusy())
        return;
    const bool called =
        CheckCrisisValues(OutsideConnectionOf(m_db), OutsideWindowHandle(), Login().CurEmpName, Login().CurEmpNo,
                          Program().SystemCode, QStringLiteral("0"), OutsideWindowHandle());
    // The wrapper has said once that the library cannot be loaded; asking again at
    // every tick would bury the doctor in the same box.
    if (!called && !CrisisValueCheckBusy())
        m_lisTimer->stop();
}

void TfrmMain::IdleTick()
{
    bool ok = false;
    const int minutes = m_idleMinutes.toInt(&ok);
    if (!ok || minutes <= 0)
        return;
    if (FIdleSeconds <= minutes * 60) {
        ++FIdleSeconds;
        return;
    }
    if (m_logoutOpen || IsMDIChildOpen(QStringLiteral("frmLogout")))
        return;
    m_idleTimer->stop();
    const int emp = Login().CurEmpNo;
    const int dept = Login().CurDeptNo;
    ShowLogout(0);
    if (!Login().IsLoggedIn)
        return;
    // Another employee may have logged in from the unlock screen, or the same one into
    // another department: the session the windows work in is the new one.
    if (Login().CurEmpNo != emp) {
        // the log-out window closed every child window before it let the new employee in
        ReloadSession(true);
    } else if (Login().CurDeptNo != dept) {
        ReloadSession(false);
    }
}

int TfrmMain::ShowLogout(int Tag)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto* window = new TfrmLogout(Tag, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->logic().ConfirmEmployeeChange = [this] { return CloseAllChildWindows(); };
    bool endProgram = false;
    window->logic().EndProgram = [this, &endProgram](int exitStatus) {
        m_endStatus = exitStatus;
        endProgram = true;
    };
    QApplication::restoreOverrideCursor();
    m_logoutOpen = true;
    RunModal(window);
    m_logoutOpen = false;
    if (endProgram) {
        // Nobody is logged in: no question is asked (neither the exit's nor a child
        // window's about its work, which is rolled back), but the session ends as at
        // every other exit.
        m_endWithoutQuestions = true;
        closeWithoutQuestion();
        return Tag;
    }
    if (Login().IsLoggedIn) {
        CheckSystemMessages(m_db, Program().SystemCode);
        StartMessageTimer(m_journal);
    }
    return Tag;
}

void TfrmMain::S_ZXExecute()
{
    // The child windows are asked first, each about its own work: one that stays open
    // keeps the work of the connection too. Only what is left open after them is asked
    // about and rolled back.
    if (!CloseAllChildWindows())
        return;
    DbSession& his = m_db;
    if (his.inTransaction()) {
        if (!ShowYesNo(UnsavedWorkQuestion(), kMainWindowCaption))
            return;
        RollbackQuietly(his);
    }
    ShowLogout(1);
    if (!Login().IsLoggedIn || EndApplicationRequested())
        return;
    ReloadSession(true);
}

void TfrmMain::ReloadSession(bool openEncounter)
{
    try {
        LoadUserParams();
        ApplyUserRights();
    } catch (const DbError& e) {
        ShowDetailMessage(QStringLiteral("错误"), e.text());
    }
    FillStatusBar();
    for (QMdiSubWindow* sub : m_mdi->subWindowList())
        if (sub->widget())
            TfrmRootModel::ApplyInputEditSettings(sub->widget());
    if (openEncounter && action(QStringLiteral("P_YSKCF"))->isEnabled() &&
        IsWindowClassRegistered(QStringLiteral("TfrmYS_CFLR")))
        OpenWindow(QStringLiteral("frmYS_CFLR"));
    if (!CheckLoginDeptHospital(m_db)) {
        m_endStatus = RefusedExitStatus;
        closeWithoutQuestion();
    }
}

void TfrmMain::S_ExitExecute()
{
    // The open work is rolled back by the close itself, once the doctor has said Yes:
    // rolling back before the question would lose it when the answer is No.
    close();
}

void TfrmMain::MH_XTBZClick()
{
    ShowDetailMessage(ApplicationTitle(), AdminModuleScript(m_actionList));
}

void TfrmMain::N81Click()
{
    if (WsParams.PACSEXELJ || !WsParams.PacsViewerCommand.trimmed().isEmpty())
        OpenWindow(QStringLiteral("FrmYS_JCJGCK"));
    else
        ShowNewMdiWindow(m_mdi, QStringLiteral("TFrm_JYJCBGCX"));
}

void TfrmMain::closeEvent(QCloseEvent* e)
{
    if (m_closed) {
        e->accept();
        return;
    }
    bool leave = false;
    if (m_askOnClose) {
        const bool yes = ShowYesNo(QStringLiteral("您真的要退出本系统吗？"), QStringLiteral("询问"));
        // Whatever the answer, a doctor of a consulting-room department may leave the clinic.
        leave = AskLeaveClinic(m_journal, kMainWindowCaption);
        if (!yes) {
            if (leave)
                LeaveClinic(m_journal);
            e->ignore();
            return;
        }
    }
    // The child windows close first and each may keep the doctor's unsaved work open
    // (its own question answered No): then the workstation stays, and so does the doctor,
    // who is marked as left only once it closes. A program ended from the log-out window
    // asks nobody: nobody is logged in.
    if (!m_endWithoutQuestions && !CloseAllChildWindows()) {
        e->ignore();
        return;
    }
    if (leave)
        LeaveClinic(m_journal);
    m_closed = true;
    FormClose();
    e->accept();
}

void TfrmMain::FormClose()
{
    m_idleTimer->stop();
    m_lisTimer->stop();
    m_clockTimer->stop();
    StopMessageTimer();
    if (m_db.isOpen() && m_db.openUnits() == 0)
        RollbackQuietly(m_db);
    EndSession();
    if (WsParams.YS_SFSYPASSXT)
        FreePassDll();
    EndApplication(m_endStatus);
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
        FIdleSeconds = 0;
        if (!m_idleTimer->isActive() && !m_logoutOpen)
            m_idleTimer->start(1000);
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, e);
}

TfrmMain* CreateMainWindow(TfrmDB& module)
{
    InstallLookupEditSettings();
    if (!frmMain)
        frmMain = new TfrmMain(module.DBHis, module.Journal);
    // Everything the window holds is there before its show: the show lays it out once.
    frmMain->CreateWindowTabBar();
    frmMain->showMaximized();
    return frmMain;
}
