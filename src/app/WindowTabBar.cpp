/*
 * Keeps a row of tabs in step with the child windows of an MDI area. Tab and window are matched by
 * object name, compared without regard to case, and no pointer to a window is kept, so a closed
 * window leaves nothing dangling. The timer adds and removes tabs, the area's activation signal
 * selects one, and a click goes the other way and activates the window. m_syncing marks changes
 * made by this code, so that they do not activate windows in turn.
 */
#include "app/WindowTabBar.h"
#include "login/ProgramSettings.h"
#include "login/LoginIni.h"
#include "core/ProgramFolder.h"
#include "login/Session.h"
#include "core/TickSource.h"
#include "core_ui/WindowRegistry.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QTabBar>

namespace {

// Appended to the window name in the tab's data and cut off again by TabWindowName: "frmA" is
// stored as "frmA_XTBST".
const char* const TabSuffix = "_XTBST";

QWidget* childNamed(QMdiArea* area, const QString& name)
{
    return FindMdiChild(area, name);
}

}  // namespace

bool ChildWindowTabs::Wanted()
{
    const QString setting = ReadLoginIniString(QStringLiteral("other"), QStringLiteral("SFXSGJL"));
    // Only "N" or "n" switches the bar off; an empty or any other setting leaves it on.
    return setting.toUpper() != QLatin1String("N") && Program().SystemCode != QLatin1String("B");
}

ChildWindowTabs::ChildWindowTabs(QMdiArea* area, QWidget* parent) : QWidget(parent), m_area(area)
{
    setObjectName(QStringLiteral("pnlWindowTabs"));
    setFixedHeight(23);
    PageControl = new QTabBar(this);
    PageControl->setObjectName(QStringLiteral("WindowTabs"));
    PageControl->setShape(QTabBar::RoundedSouth);
    PageControl->setExpanding(false);
    PageControl->setDocumentMode(true);
    PageControl->setFont(QFont(QStringLiteral("宋体"), 9));
    PageControl->setContextMenuPolicy(Qt::PreventContextMenu);
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(PageControl);
    box->addStretch();

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("TabPopupMenu"));
    QAction* close = PopupMenu->addAction(QStringLiteral("关闭"));
    close->setObjectName(QStringLiteral("mnuCloseTab"));
    connect(close, &QAction::triggered, this, &ChildWindowTabs::CloseTabWindow);

    // Without the picture the property stays unset, and AddOrActivateTab makes tabs with text
    // only.
    const QString picture = ProgramFile(QStringLiteral("任务栏图标.bmp"));
    if (QFileInfo::exists(picture))
        setProperty("tabIcon", QPixmap(picture));

    PageControl->installEventFilter(this);
    connect(PageControl, &QTabBar::currentChanged, this, &ChildWindowTabs::TabBarChange);
    // currentChanged stays silent when the tab clicked is already current. This signal still
    // brings its window forward.
    connect(PageControl, &QTabBar::tabBarClicked, this, &ChildWindowTabs::TabBarChange);
    if (area)
        connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) { SyncActiveTab(); });

    Timer = NewTickSource(this);
    Timer->setObjectName(QStringLiteral("WindowTabTimer"));
    connect(Timer, &TickSource::tick, this, &ChildWindowTabs::SyncWindowTabs);
    Timer->start(200);
}

QString ChildWindowTabs::TabWindowName(int index) const
{
    QString name = PageControl->tabData(index).toString();
    if (name.endsWith(QLatin1String(TabSuffix)))
        name.chop(int(qstrlen(TabSuffix)));
    return name;
}

// With activate set, an existing tab is selected and its caption refreshed; if there is none yet,
// nothing happens and the next tick adds it. Without it a new tab is added unconditionally, so the
// caller must have checked for a duplicate.
void ChildWindowTabs::AddOrActivateTab(const QString& name, const QString& caption, bool activate)
{
    // Selecting or adding a tab emits currentChanged, which would otherwise make TabBarChange
    // activate a window.
    m_syncing = true;
    if (activate) {
        for (int i = 0; i < PageControl->count(); ++i)
            if (TabWindowName(i).toUpper() == name.toUpper()) {
                PageControl->setCurrentIndex(i);
                PageControl->setTabText(i, caption);
                break;
            }
    } else {
        const QPixmap icon = property("tabIcon").value<QPixmap>();
        const int i = icon.isNull() ? PageControl->addTab(caption) : PageControl->addTab(QIcon(icon), caption);
        PageControl->setTabData(i, name + QLatin1String(TabSuffix));
        PageControl->setCurrentIndex(i);
    }
    m_syncing = false;
}

void ChildWindowTabs::SyncWindowTabs()
{
    if (!m_area)
        return;
    // Runs from the last tab down, because removing one shifts the index of those after it.
    for (int i = PageControl->count() - 1; i >= 0; --i)
        if (!childNamed(m_area, TabWindowName(i))) {
            m_syncing = true;
            PageControl->removeTab(i);
            m_syncing = false;
        }
    for (QMdiSubWindow* sub : m_area->subWindowList(QMdiArea::CreationOrder)) {
        QWidget* w = sub->widget();
        // A window without an object name cannot be matched to a tab, so it gets none.
        if (!w || w->objectName().isEmpty())
            continue;
        bool has = false;
        for (int i = 0; i < PageControl->count() && !has; ++i)
            has = TabWindowName(i).toUpper() == w->objectName().toUpper();
        if (!has)
            AddOrActivateTab(w->objectName(), w->windowTitle(), false);
    }
}

void ChildWindowTabs::SyncActiveTab()
{
    if (!m_area)
        return;
    if (QMdiSubWindow* sub = m_area->activeSubWindow())
        if (QWidget* w = sub->widget())
            AddOrActivateTab(w->objectName(), w->windowTitle(), true);
}

// An index of -1 comes from a click beside the tabs or from a bar that has become empty.
void ChildWindowTabs::TabBarChange(int index)
{
    if (m_syncing || index < 0 || !m_area)
        return;
    // The lookup gives the inner widget; the area can only activate the QMdiSubWindow around it.
    if (QWidget* w = childNamed(m_area, TabWindowName(index)))
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
            m_area->setActiveSubWindow(sub);
            sub->raise();
        }
}

// Remembers the tab by name, not by index, since a tick may add or remove tabs while the menu is
// open.
void ChildWindowTabs::TabBarMouseDown(const QPoint& at)
{
    PressedTabName.clear();
    const int i = PageControl->tabAt(at);
    m_closeOffered = i >= 0;
    if (i >= 0)
        PressedTabName = TabWindowName(i);
}

void ChildWindowTabs::CloseTabWindow()
{
    if (!m_area || PressedTabName.isEmpty())
        return;
    // Searched from the newest window back, so of two windows with the same name the later one
    // closes.
    const QList<QMdiSubWindow*> subs = m_area->subWindowList(QMdiArea::CreationOrder);
    for (auto it = subs.crbegin(); it != subs.crend(); ++it)
        if ((*it)->widget() && (*it)->widget()->objectName().toUpper() == PressedTabName.toUpper()) {
            (*it)->close();
            break;
        }
}

bool ChildWindowTabs::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == PageControl && e->type() == QEvent::MouseButtonPress) {
        auto* m = static_cast<QMouseEvent*>(e);
        TabBarMouseDown(m->position().toPoint());
        if (m->button() == Qt::RightButton) {
            if (m_closeOffered)
                PopupMenu->popup(m->globalPosition().toPoint());
            // A right press is kept from the tab bar, so it opens the menu without switching
            // windows. Other buttons go on to the bar as usual.
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}
