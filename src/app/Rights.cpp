/*
 * Turns the module rights stored in the database into the enabled and visible state of the main
 * window's menus and toolbar. ApplyUserRights drives the pass: it reveals everything, enables
 * commands by module name, adds the report, help and public items, then prunes and hides what is
 * left disabled. The order matters, because hiding is derived from the enabled states set before
 * it. The pass can be repeated for another employee on the same menu bar, so the steps that add
 * items look for an existing one first. The small loaders and text parsers also serve the idle
 * logout and the login notice.
 */
#include "app/Rights.h"
#include "login/ProgramSettings.h"
#include "common/SharedRoutines.h"
#include "db/DbSession.h"
#include "login/Session.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QVariant>

#include <exception>
#include <functional>

namespace {

QString Str(const DbResult& q, int i)
{
    return q.value(i).toString();
}

// Columns are read by position, so each query passed in must select MKDM00, MKNBMC and MKWBMC in
// that order.
QList<ModuleRow> ModuleRows(DbResult q)
{
    QList<ModuleRow> rows;
    while (q.next())
        rows.push_back({Str(q, 0), Str(q, 1), Str(q, 2)});
    return rows;
}

// Plain actions placed directly on the bar have no menu and are left out.
QList<QMenu*> TopMenus(QMenuBar* bar)
{
    QList<QMenu*> menus;
    for (QAction* a : bar->actions())
        if (a->menu())
            menus << a->menu();
    return menus;
}

// Matching part of the title lets "报表" find a menu titled "报表(&R)". The leftmost match wins, and
// null means there is none.
QMenu* FirstTopMenuContaining(QMenuBar* bar, const QString& text)
{
    for (QMenu* m : TopMenus(bar))
        if (m->title().contains(text))
            return m;
    return nullptr;
}

// New top-level menus go before the last two (the help and the hidden file menu).
QMenu* InsertTopMenu(QMenuBar* bar, const QString& title)
{
    auto* menu = new QMenu(title, bar);
    const QList<QAction*> tops = bar->actions();
    // With five top entries the new menu goes before index 3, so the former last two stay last.
    // With fewer than two there is nothing to keep at the end, and it is appended.
    if (tops.size() >= 2)
        bar->insertMenu(tops.at(tops.size() - 2), menu);
    else
        bar->addMenu(menu);
    return menu;
}

// The contains mode tolerates additions to the caption such as a mnemonic; otherwise the text must
// be identical. Callers use the null result to decide whether to add the item.
QAction* ItemCaptioned(QMenu* menu, const QString& caption, bool contains)
{
    for (QAction* a : menu->actions())
        if (!a->isSeparator() && (contains ? a->text().contains(caption) : a->text() == caption))
            return a;
    return nullptr;
}

// The group of a template type: a top-level menu whose title holds the type name ends
// the search; among submenus one level down the last match counts. Only submenus can
// take items, so plain items never count.
QMenu* FindTemplateGroup(QMenuBar* bar, const QString& typeName)
{
    QMenu* found = nullptr;
    for (QMenu* top : TopMenus(bar)) {
        if (top->title().contains(typeName))
            return top;
        for (QAction* a : top->actions())
            if (a->menu() && a->text().contains(typeName))
                found = a->menu();
    }
    return found;
}

// An item shows when it is enabled, unless its command is designed hidden.
bool Shows(const QAction* a)
{
    return a->isEnabled() && !a->property("designHidden").toBool();
}

// A submenu entry counts by its own enabled state, not by its contents, so PruneSubmenus has to
// settle nested menus before this is asked about their parent.
bool HasEnabledItem(QMenu* menu)
{
    for (QAction* a : menu->actions())
        if (!a->isSeparator() && Shows(a))
            return true;
    return false;
}

// Works from the inside out: the submenu's state is set, its children are pruned, and only then is
// it disabled if nothing in it can show. Setting the state afresh each time also undoes what an
// earlier pass disabled.
void PruneSubmenus(QMenu* menu, const QList<QAction*>& actions)
{
    for (QAction* a : menu->actions()) {
        QMenu* sub = a->menu();
        if (!sub)
            continue;
        // A submenu carried by a command follows that command; one of its own starts enabled.
        const QString bound = sub->property("boundAction").toString();
        // Stays true when the property names a command that is not in the list.
        bool enabled = true;
        if (!bound.isEmpty())
            for (QAction* act : actions)
                if (act->objectName() == bound)
                    enabled = act->isEnabled();
        a->setEnabled(enabled);
        PruneSubmenus(sub, actions);
        // A submenu without any items keeps the state set above; only one with items, none of
        // which can show, is disabled.
        if (!sub->actions().isEmpty() && !HasEnabledItem(sub))
            a->setEnabled(false);
    }
}

// Expects final enabled states. Hiding an action also makes it report disabled, so running this
// before the pruning would falsify the later checks.
void ShowEnabledItems(QMenu* menu)
{
    const QList<QAction*> items = menu->actions();
    bool enabledBefore = false;
    for (int i = 0; i < items.size(); ++i) {
        QAction* a = items.at(i);
        if (!a->isSeparator()) {
            a->setVisible(Shows(a));
            enabledBefore = enabledBefore || Shows(a);
            if (a->menu())
                ShowEnabledItems(a->menu());
            continue;
        }
        // A separator shows only between two groups that both show something.
        bool enabledAfter = false;
        // Looks only as far as the next separator, so a separator depends on the groups directly
        // beside it. At the top or bottom of a menu one side is empty and it stays hidden.
        for (int j = i + 1; j < items.size() && !items.at(j)->isSeparator(); ++j)
            enabledAfter = enabledAfter || Shows(items.at(j));
        a->setVisible(enabledBefore && enabledAfter);
        enabledBefore = false;
    }
}

}  // namespace

// Employee number 0 gets every module of the system without the BZ0000 and rights tests; others
// need BZ0000 other than '0' and a row in VW_XT_YHMKQX. The number is bound twice, once for each
// branch.
QList<ModuleRow> LoadUserModules(DbSession& db, const QString& systemCode, int empNo)
{
    return ModuleRows(db.exec(
        {QStringLiteral(" select MKDM00,MKNBMC,MKWBMC from XT_XTMK00 A where XTDM00=? and (( "
                        "cast(? as integer) = 0) or (BZ0000<>'0'"
                        " and exists(select 1 from VW_XT_YHMKQX where MKDM00=A.MKDM00 and YGBH00=? and XTDM00=?))) "),
         {systemCode, empNo, empNo, systemCode}}));
}

// A template's module code is the system code, "$" and the template id: system "A" with template 7
// matches module "A$7", from which ModuleCodeTag later takes 7. Sorting by type keeps a type's
// rows together, which the grouping in addTemplateReports relies on.
QList<PrintTemplateRow> LoadPrintTemplates(DbSession& db, const QString& systemCode)
{
    DbResult q = db.exec(
        {QStringLiteral("select MKDM00,MKWBMC,C.F_TYPENAME from XT_XTMK00 A,T_CTLTEMP B,T_TEMPTYPE C "
                        "where A.MKDM00 like ? and A.XTDM00=? and trim(A.MKDM00)=?||trim(B.F_TEMPID) "
                        "AND TRIM(A.XTDM00)=TRIM(B.F_SYSID) AND B.F_TEMPTYPE=C.F_TYPEID AND B.F_SYSID=C.F_SYSID "
                        "AND BZ0000<>'0' ORDER BY B.F_TEMPTYPE,A.MKDM00"),
         {systemCode + QStringLiteral("$%"), systemCode, systemCode + QStringLiteral("$")}});
    QList<PrintTemplateRow> rows;
    while (q.next())
        rows.push_back({Str(q, 0), Str(q, 1), Str(q, 2)});
    return rows;
}

// Here the module code is "0@" followed by the report id, under system '0'. Employee 0 again skips
// the rights test. A failing query is not caught here.
int CountIntegratedReports(DbSession& db, int empNo)
{
    return db
        .scalar({QStringLiteral("select count(*)  from XT_XTMK00 A,BB_FR3BB0 B,BB_MBLX00 C where  A.XTDM00='0' "
                                "and trim(A.MKDM00)='0@'||trim(B.BBID00) AND B.ZT0000='0' AND B.MBLX00=C.MBLX00 "
                                "AND ((cast(? as integer) = 0) or (BZ0000<>'0' and exists(select 1 from VW_XT_YHMKQX "
                                "where MKDM00=A.MKDM00 and YGBH00=? and XTDM00='0'))) "),
                 {empNo, empNo}})
        .toInt();
}

// Returns the public modules whatever the employee's rights; LoadGrantedPublicModules supplies the
// narrower list that decides which are enabled.
QList<ModuleRow> LoadPublicModules(DbSession& db)
{
    return ModuleRows(db.exec(QStringLiteral(" select MKDM00,MKNBMC,MKWBMC from XT_XTMK00 where XTDM00='+' ")));
}

QStringList LoadGrantedPublicModules(DbSession& db, int empNo)
{
    QStringList names;
    const QList<ModuleRow> rows = ModuleRows(db.exec(
        {QStringLiteral(" select MKDM00,MKNBMC,MKWBMC from XT_XTMK00 A where XTDM00='+' and (( "
                        "cast(? as integer) = 0) or (BZ0000<>'0'"
                        " and exists(select 1 from VW_XT_YHMKQX where MKDM00=A.MKDM00 and YGBH00=? and XTDM00='+'))) "),
         {empNo, empNo}}));
    for (const ModuleRow& r : rows)
        names << r.MKNBMC;
    return names;
}

// An action name may carry a suffix after its module name: "Query(1)" and "Query&1" both give
// "Query". The bracket is looked for first, so "A&B(1)" gives "A&B".
QString ActionModuleName(const QString& actionName)
{
    int cut = actionName.indexOf(u'(');
    if (cut < 0)
        cut = actionName.indexOf(u'&');
    return cut < 0 ? actionName : actionName.left(cut);
}

// "A$12" gives 12. Without a "$", or when the rest is not a whole number, the result is 0, so 0
// can also mean that no number was found.
int ModuleCodeTag(const QString& moduleCode)
{
    const int dollar = moduleCode.indexOf(u'$');
    if (dollar < 0)
        return 0;
    bool ok = false;
    const int n = moduleCode.mid(dollar + 1).trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Picks the third comma-separated field, or the last one when there are fewer: "10,20,30,40" gives
// "30", "5,8" gives "8" and "15" gives "15". An empty field gives "-1", which IdleLogoutOn reads
// as off.
QString IdleMinutesField(const QString& value)
{
    QString v = value.trimmed();
    if (v.isEmpty())
        v = QStringLiteral(",,,,,,,,,,,");
    QString field = v.trimmed();
    // The closing comma guarantees at least one field before the empty tail, so count is never
    // below 1 and the index count - 1 stays valid.
    if (!field.endsWith(u','))
        field += u',';
    const QStringList parts = field.split(u',');
    // parts ends with the empty text after the last comma
    const int count = parts.size() - 1;
    QString third = count >= 3 ? parts.at(2) : parts.at(count - 1);
    third = third.trimmed();
    return third.isEmpty() ? QStringLiteral("-1") : third;
}

bool IdleLogoutOn(const QString& minutes)
{
    bool ok = false;
    const double n = minutes.trimmed().toDouble(&ok);
    // The fraction is cut off before the comparison, so "1.9" is on and "0.9" is off, as is text
    // that is not a number.
    return ok && static_cast<long long>(n) >= 1;
}

QString LoadIdleMinutes(DbSession& db)
{
    return IdleMinutesField(
        SelectOneValue(db, QStringLiteral("select VALUE0 from XT_XTCS00 where NAME00 = 'SF_XTZDZXSJJG' ")));
}

// Asks the database for the seconds left until the end of lastDay, by its own clock. For
// "20240131" at 18:00 that day 21600 remain and the notice is due; at midnight 0 remain and it is
// not. A day the database cannot convert counts as not due.
bool LoginNoticeDue(DbSession& db, const QString& lastDay)
{
    try {
        const QVariant left =
            db.scalar({QStringLiteral("select extract(epoch from (to_date(?,'YYYYMMDD') + 1 - localtimestamp)) XCSJ00"),
                       {lastDay}});
        return left.toDouble() > 0;
    } catch (const std::exception&) {
        return false;
    }
}

// Each action is set either way, so nothing carries over from the previous employee. Letter case
// is ignored, but spaces are not: the module names must arrive trimmed.
void EnableActionsByModules(const QList<QAction*>& actions, const QStringList& modules)
{
    for (QAction* a : actions) {
        const QString module = ActionModuleName(a->objectName());
        a->setEnabled(modules.contains(module, Qt::CaseInsensitive));
    }
}

void PruneAndShowMenus(QMenuBar* menuBar, const QList<QAction*>& actions)
{
    for (QAction* top : menuBar->actions()) {
        QMenu* menu = top->menu();
        if (!menu)
            continue;
        PruneSubmenus(menu, actions);
        // Needs the pruned submenus from the line above. A top menu with nothing to show is
        // disabled and then hidden, which includes an empty one.
        top->setEnabled(HasEnabledItem(menu));
        top->setVisible(top->isEnabled());
        ShowEnabledItems(menu);
    }
}

namespace {

// A later pass (a user switch) must not inherit what the previous employee was refused. A
// hidden QAction is disabled too, whatever it is told, so everything shows again before the
// enabled states are set.
void revealEverything(QMenuBar* menuBar, const QList<QAction*>& actions)
{
    for (QAction* a : actions)
        a->setVisible(true);
    // A std::function, because the lambda must be able to call itself for nested menus; the
    // reference capture is fine since it is used only within this call.
    std::function<void(QMenu*)> reveal = [&reveal](QMenu* menu) {
        for (QAction* a : menu->actions()) {
            a->setVisible(true);
            if (a->menu())
                reveal(a->menu());
        }
    };
    for (QAction* top : menuBar->actions()) {
        top->setVisible(true);
        top->setEnabled(true);
        if (top->menu())
            reveal(top->menu());
    }
}

// The print templates of the system under the report menu, grouped by their type; an item
// is enabled where the employee holds its module.
void addTemplateReports(DbSession& db, QMenuBar* menuBar, const QStringList& reports, const RightsHandlers& handlers)
{
    const QString reportTitle = QStringLiteral("报表");
    QList<PrintTemplateRow> templates;
    bool templatesRead = true;
    try {
        templates = LoadPrintTemplates(db, Program().SystemCode);
    } catch (const std::exception&) {
        templatesRead = false;  // a database without the template tables has no report menu
    }
    if (templatesRead && !templates.isEmpty()) {
        QMenu* reportMenu = FirstTopMenuContaining(menuBar, reportTitle);
        if (reportMenu)
            reportMenu->addSeparator();
        else
            reportMenu = InsertTopMenu(menuBar, reportTitle);
        QMenu* group = nullptr;
        QString previousType;
        // Needed for a first row with an empty type name: it would equal the initial previousType
        // and leave group null.
        bool first = true;
        for (const PrintTemplateRow& row : templates) {
            if (first || row.F_TYPENAME != previousType) {
                // Searches the whole bar, so groups made earlier in this pass or in a previous one
                // are reused.
                group = FindTemplateGroup(menuBar, row.F_TYPENAME);
                if (!group)
                    group = reportMenu->addMenu(row.F_TYPENAME);
                previousType = row.F_TYPENAME;
                first = false;
            }
            const bool allowed = reports.contains(row.MKWBMC);
            // An item from an earlier pass gets only its new state; connecting it again would run
            // the handler twice for each click.
            if (QAction* existing = ItemCaptioned(group, row.MKWBMC, false)) {
                existing->setEnabled(allowed);
                continue;
            }
            QAction* item = group->addAction(row.MKWBMC);
            item->setData(ModuleCodeTag(row.MKDM00));
            item->setEnabled(allowed);
            // The handler is copied into the lambda because the connection outlives the handlers
            // reference. Using the item as context ends the connection when the item is deleted.
            if (handlers.report)
                QObject::connect(item, &QAction::triggered, item, [h = handlers.report, item] { h(item); });
        }
    }
}

// The integrated reports' item, there for the session once added, enabled for an employee
// who has any.
void addIntegratedReports(DbSession& db, QMenuBar* menuBar, const RightsHandlers& handlers)
{
    const QString reportTitle = QStringLiteral("报表");
    const QString integratedTitle = QStringLiteral("集成报表");
    const bool integrated = CountIntegratedReports(db, Login().CurEmpNo) > 0;
    if (integrated) {
        QMenu* reportMenu = FirstTopMenuContaining(menuBar, reportTitle);
        // Stays null when the item already exists, so the handler is connected only for a newly
        // added one.
        QAction* item = nullptr;
        if (!reportMenu) {
            reportMenu = InsertTopMenu(menuBar, reportTitle);
            item = reportMenu->addAction(integratedTitle);
        } else if (!ItemCaptioned(reportMenu, integratedTitle, true)) {
            reportMenu->addSeparator();
            item = reportMenu->addAction(integratedTitle);
        }
        if (item && handlers.integratedReports)
            QObject::connect(item, &QAction::triggered, item, handlers.integratedReports);
    }
    // The item stays for the session; after a user switch it is the new employee's to use
    // or not.
    if (QMenu* reportMenu = FirstTopMenuContaining(menuBar, reportTitle))
        if (QAction* item = ItemCaptioned(reportMenu, integratedTitle, true))
            item->setEnabled(integrated);
}

// The message query and the skin chooser under every help menu.
void addHelpItems(QMenuBar* menuBar, const RightsHandlers& handlers)
{
    // Items found by caption are left as they are, so repeating the pass adds neither duplicates
    // nor second connections.
    for (QMenu* help : TopMenus(menuBar)) {
        if (!help->title().contains(QStringLiteral("帮助")))
            continue;
        const QString messages = QStringLiteral("消息查询");
        if (!ItemCaptioned(help, messages, true)) {
            help->addSeparator();
            QAction* item = help->addAction(messages);
            if (handlers.systemMessages)
                QObject::connect(item, &QAction::triggered, item, handlers.systemMessages);
        }
        const QString skins = QStringLiteral("系统换肤");
        if (!ItemCaptioned(help, skins, true)) {
            help->addSeparator();
            QAction* item = help->addAction(skins);
            if (handlers.skinChooser)
                QObject::connect(item, &QAction::triggered, item, handlers.skinChooser);
        }
    }
}

// The public modules in their menu, enabled where the employee was granted them.
void addPublicModules(DbSession& db, QMenuBar* menuBar, const RightsHandlers& handlers)
{
    const QString publicTitle = QStringLiteral("公共");
    const QList<ModuleRow> publicModules = LoadPublicModules(db);
    if (!publicModules.isEmpty()) {
        QMenu* publicMenu = FirstTopMenuContaining(menuBar, publicTitle);
        if (publicMenu)
            publicMenu->addSeparator();
        else
            publicMenu = InsertTopMenu(menuBar, QStringLiteral("公共模块"));
        for (const ModuleRow& row : publicModules) {
            if (ItemCaptioned(publicMenu, row.MKWBMC, false))
                continue;
            QAction* item = publicMenu->addAction(row.MKWBMC);
            item->setData(ModuleCodeTag(row.MKDM00));
            // The object name is what the granted list is compared with further down, so it must
            // hold MKNBMC exactly as read.
            item->setObjectName(row.MKNBMC);
            if (row.MKWBMC.trimmed() == QStringLiteral("正式库与查询库相互切换")) {
                if (handlers.databaseSwitch)
                    QObject::connect(item, &QAction::triggered, item, handlers.databaseSwitch);
            } else if (handlers.publicModule) {
                QObject::connect(item, &QAction::triggered, item, [h = handlers.publicModule, item] { h(item); });
            }
        }
    }

    QList<QMenu*> publicMenus;
    for (QMenu* m : TopMenus(menuBar))
        if (m->title().contains(publicTitle))
            publicMenus << m;
    // Everything in the public menus is disabled first, because items kept from an earlier pass
    // still have the previous employee's state. This also overrides what EnableActionsByModules
    // set for commands placed there: in these menus only the public grants count.
    for (QMenu* m : publicMenus)
        for (QAction* a : m->actions())
            a->setEnabled(false);
    const QStringList grantedPublic = LoadGrantedPublicModules(db, Login().CurEmpNo);
    for (QMenu* m : publicMenus)
        for (QAction* a : m->actions())
            if (!a->isSeparator() && grantedPublic.contains(a->objectName())) {
                a->setEnabled(true);
                m->menuAction()->setEnabled(true);
            }
}

}  // namespace

// Database errors reach the caller, except those from reading the print templates. An error
// partway leaves the menus revealed but not yet pruned.
void ApplyUserRights(DbSession& db, QMenuBar* menuBar, const QList<QAction*>& actions, QToolBar* toolBar,
                     const RightsHandlers& handlers)
{
    // The pass starts from a clean slate.
    revealEverything(menuBar, actions);

    const QList<ModuleRow> modules = LoadUserModules(db, Program().SystemCode, Login().CurEmpNo);
    QStringList names;
    QStringList reports;
    for (const ModuleRow& r : modules) {
        names << r.MKNBMC.trimmed();
        // Report modules share the internal name "REPORT", so they are told apart by their
        // caption, which is collected for the template items.
        if (r.MKNBMC.trimmed() == QStringLiteral("REPORT"))
            reports << r.MKWBMC.trimmed();
    }
    EnableActionsByModules(actions, names);

    addTemplateReports(db, menuBar, reports, handlers);
    addIntegratedReports(db, menuBar, handlers);
    addHelpItems(menuBar, handlers);
    addPublicModules(db, menuBar, handlers);

    // Must follow the steps that add items, so that the new ones count when deciding which menus
    // and separators show.
    PruneAndShowMenus(menuBar, actions);

    // Comes last because the buttons are shown according to the final state of their actions. The
    // toolbar may be null.
    if (toolBar)
        for (QAction* a : toolBar->actions())
            if (!a->isSeparator())
                a->setVisible(Shows(a));
}
