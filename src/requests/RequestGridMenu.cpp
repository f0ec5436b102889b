/*
 * Backs the context menus of the request grids: free functions decide whether an item applies to a
 * line and run it, and a popup class binds them to one catalogue list. The functions take the line
 * and visit as arguments and keep no state. The popup keeps only hooks, through which it asks its
 * page for the frame, the current line and the visit each time an item runs. A right click sets
 * the items' visibility first and then opens the menu; a chosen item goes through a common wrapper
 * that needs a frame and shows database errors.
 */
#include "requests/RequestGridMenu.h"

#include "common/DbErrorText.h"
#include "common/EncounterPage.h"
#include "common/ResultOpening.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "db/Parameter.h"
#include "login/SessionContext.h"
#include "core_ui/ModalDialogs.h"
#include "knowledge/TfrmZSKBrowser.h"
#include "outside/OutsideLibraries.h"
#include "requests/LabRequests.h"
#include "requests/OwnDeptExecution.h"
#include "requests/PricingWindows.h"
#include "requests/RequestReportWindows.h"

#include <QMenu>
#include <QAbstractItemView>

// Matches exactly three codes after trimming, so a blank state or "1" gives false.
bool RequestMenuLine::reported() const
{
    const QString s = XMZT00.trimmed();
    return s == u"2" || s == u"3" || s == u"4";
}

bool LisReportOffered(const RequestMenuLine& line, bool labOnly)
{
    // Either setting is enough. The vendor code is compared as text: with the switch off, "3"
    // gives no viewer and "4" does.
    const bool viewer = WsParams.YS_SFXSLISCXJG || WsParams.LabVendorCode >= QStringLiteral("4");
    return viewer && !line.isEmpty() && line.reported() && (!labOnly || line.LBBH00.trimmed() == u"4");
}

void OpenLisRequestReport(DbSession& db, const RequestVisit& visit, const QString& YJDJH0)
{
    ResultRequest request;
    request.visitId = visit.GHID00.toString();
    request.visitClass = QStringLiteral("0");
    request.requestNo = YJDJH0.trimmed();
    OpenLabReport(db, request);
}

void OpenRequestImages(DbSession& db, const RequestVisit& visit, const QString& YJDJH0, const QString& kind)
{
    ResultRequest request;
    request.visitId = visit.GHID00.toString();
    request.visitClass = QStringLiteral("0");
    // Trimmed here because the grid's text is passed on as it stands, and isEmpty() also judges
    // the number without its padding.
    request.requestNo = YJDJH0.trimmed();
    // Only "0" selects the image-text report; every other kind falls through to image browsing.
    if (kind == u"0")
        OpenImageTextReport(db, request);
    else
        OpenImageBrowse(db, request);
}

void OpenRequestTextReport(DbSession& db, const QString& YJDJH0, QWidget* owner)
{
    // Lives on the stack, so it exists only until this function returns.
    RequestReportWindows windows(owner);
    OpenTextReport(db, windows, YJDJH0.trimmed());
}

void OpenExamAppointment(const RequestVisit& visit)
{
    if (!visit.isOpen()) {
        MessageBoxes().msgBox(QStringLiteral("本操作只针对已经开具的单据进行预约,请先读卡!"),
                              IMessageBoxes::Information, QStringLiteral("提示"));
        return;
    }
    JczlyyByDll(visit.GHID00.toString());
}

void OpenItemKnowledgeBase(DbSession& db, const QString& ZLXMID)
{
    bool ok = false;
    // Blank or non-numeric text leaves ok false, and zero or a negative number is refused below,
    // so such a line opens nothing and shows no message.
    const qint64 item = ZLXMID.trimmed().toLongLong(&ok);
    if (ok && item > 0)
        ShowKnowledgeBase(db, 1, item, -1);
}

bool OwnExecutionOffered(const RequestMenuLine& line, const RequestVisit& visit)
{
    // Departments are compared as text: "12 " in the line matches department 12 after trimming.
    if (line.isEmpty() || line.YJKSBH.trimmed() != QString::number(visit.deptId))
        return false;
    const QString s = line.XMZT00.trimmed();
    return s == u"2" || (s == u"1" && visit.LBBH00.trimmed() == u"1");
}

bool PriceRequestLine(DbSession& db, const RequestMenuLine& line, const RequestVisit& visit, const QString& kind,
                      const QString& chargedText, QWidget* owner)
{
    // An empty line ends silently, while the two refusals below tell the doctor why. False always
    // means that no pricing was confirmed, so the caller need not reload.
    if (line.isEmpty())
        return false;
    if (line.KDYS00.trimmed() != QString::number(visit.doctorId)) {
        ShowWarning(QStringLiteral("不是医师本人自己开的项目，不能计价！"));
        return false;
    }
    // A text comparison: "1" and a blank state sort below "2" and may be priced, while "2", "3"
    // and "4" are refused with the caller's wording.
    if (line.XMZT00.trimmed() >= u"2") {
        ShowWarning(chargedText);
        return false;
    }
    TfrmYs_XmjjSingle window(db, line.YJDJH0, owner);
    // For kind 项目申请单 and an item named X the title reads 项目申请单"X"定价.
    window.setWindowTitle(kind + u'"' + line.ZLXMJC.trimmed() + QStringLiteral("\"定价"));
    return RunModal(&window) == QDialog::Accepted;
}

bool MaintainRequestDetails(DbSession& db, const RequestMenuLine& line, QWidget* owner)
{
    // Checked before the line itself, so an empty line, which has no item either, gets this
    // warning and not the silent return below.
    if (line.ZLXMID.trimmed().isEmpty() || line.ZLXMID.trimmed() == u"0") {
        ShowWarning(QStringLiteral("诊疗项目不完整不能进行明细维护"));
        return false;
    }
    // The conversion yields 0 for text that is not a number, so this also stops numbers that
    // isEmpty() lets through, such as negative ones.
    if (line.isEmpty() || line.YJDJH0.trimmed().toLongLong() <= 0)
        return false;
    TfrmYJ_Ywmx window(db, line.YJDJH0, owner);
    return RunModal(&window) == QDialog::Accepted;
}

// ---- the catalogue pages' popup -------------------------------------------------------------

CatalogueRequestMenu::CatalogueRequestMenu(QAbstractItemView* grid, Hooks hooks)
    : QObject(grid), m_grid(grid), m_hooks(std::move(hooks)), m_menu(new QMenu(grid))
{
    m_menu->setObjectName(QStringLiteral("PMenuYj_LN"));
    // Items dereference the result without a check of their own; that holds because add() runs
    // them only after it has found a frame.
    auto frame = [this] { return m_hooks.frame ? m_hooks.frame() : nullptr; };
    add("MYwgj_LN", QStringLiteral("诊疗申请单估价"), [this, frame] {
        // The line is copied before the window opens, so the reload returns to the same request
        // even if the current row has changed meanwhile.
        const RequestMenuLine l = m_hooks.current();
        if (PriceRequestLine(frame()->Session(), l, m_hooks.visit(), QStringLiteral("项目申请单"),
                             QStringLiteral("该项目已经收费或已执行,不能估价！"), m_grid->window()))
            m_hooks.reload(l.YJDJH0);
    });
    add("MYwmxwh_LN", QStringLiteral("诊疗申请单明细维护"), [this, frame] {
        const RequestMenuLine l = m_hooks.current();
        if (MaintainRequestDetails(frame()->Session(), l, m_grid->window()))
            m_hooks.reload(l.YJDJH0);
    });
    add("MJczx_LN", QStringLiteral("执行诊疗申请"), [this, frame] {
        const RequestMenuLine l = m_hooks.current();
        const OwnExecContext ctx{m_hooks.visit(), Login().LoginUserCode, m_grid->window()->windowTitle(), WsParams};
        const OwnExecRow row{l.YJDJH0, l.XMZT00, l.YJKSBH, l.ZLXMJC, l.SL0000, l.ZJE000};
        // The single line is passed as a list of one. Unless the result is closing(), neither the
        // hook nor the reload runs and the list stays as it is.
        if (!ExecuteChosenRequests(frame()->Session(), ctx, {row}, OwnExecGrid::Exam).closing())
            return;
        // This hook is optional and runs before the list is read again.
        if (m_hooks.executed)
            m_hooks.executed();
        m_hooks.reload(l.YJDJH0);
    });
    add("MyTwbg_LN", QStringLiteral("图文报告"), [this, frame] {
        OpenRequestImages(frame()->Session(), m_hooks.visit(), m_hooks.current().YJDJH0, QStringLiteral("0"));
    });
    add("MyTxll_LN", QStringLiteral("图象浏览"), [this, frame] {
        OpenRequestImages(frame()->Session(), m_hooks.visit(), m_hooks.current().YJDJH0, QStringLiteral("1"));
    });
    add("MYwzbg_LN", QStringLiteral("文字报告"),
        [this, frame] { OpenRequestTextReport(frame()->Session(), m_hooks.current().YJDJH0, m_grid->window()); });
    add("MnuItmJYDDY_LN", QStringLiteral("打印检验申请单"), [this] {
        if (m_hooks.printSheets)
            m_hooks.printSheets();
    });
    add("MnuLISJYBG_LN", QStringLiteral("LIS检验报告"),
        [this, frame] { OpenLisRequestReport(frame()->Session(), m_hooks.visit(), m_hooks.current().YJDJH0); });
    add("N_JCZLYY2", QStringLiteral("检查治疗预约"), [this] { OpenExamAppointment(m_hooks.visit()); });
    add("N_YNZDZSK_ZL3", QStringLiteral("院内字典知识库"),
        [this, frame] { OpenItemKnowledgeBase(frame()->Session(), m_hooks.current().ZLXMID); });
    add("N_ZXBKSXM_LN", QStringLiteral("执行本科室项目"), [this] {
        if (m_hooks.ownDepartment)
            m_hooks.ownDepartment();
    });
    add("N_LISCS_LN", QStringLiteral("重新发送检验申请"), [this, frame] {
        if (m_hooks.lab)
            if (ILisObjects* lis = m_hooks.lab->connected())
                ResendLisMessages(frame()->Session(), *lis);
    });
    // Without this policy the grid would not emit the signal connected below.
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (!m_hooks.frame || !m_hooks.frame())
            return;
        // Visibility must be set before the popup opens, as it depends on the line that is current
        // now. The position comes in viewport coordinates, hence the mapping through the viewport.
        Prepare();
        m_menu->popup(m_grid->viewport()->mapToGlobal(at));
    });
}

// The name becomes the action's object name, the only key by which item() finds it again, so it
// must be unique within the menu.
QAction* CatalogueRequestMenu::add(const char* name, const QString& caption, std::function<void()> run)
{
    QAction* a = m_menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, [this, run = std::move(run)] {
        if (!m_hooks.frame || !m_hooks.frame())
            return;
        // Database errors are shown here so that they do not leave the slot and enter Qt's event
        // loop; other exceptions are not caught.
        try {
            run();
        } catch (const DbError& e) {
            ShowDBError(QString(), e);
        }
    });
    return a;
}

// Gives null for an unknown name. Prepare() uses the result unchecked, so each name there must
// match one passed to add().
QAction* CatalogueRequestMenu::item(const char* name) const
{
    return m_menu->findChild<QAction*>(QString::fromLatin1(name));
}

// Missing hooks count as an empty line and an empty visit, which hides the items that depend on a
// line. The appointment and knowledge base items are not touched here and stay visible.
void CatalogueRequestMenu::Prepare()
{
    const RequestMenuLine l = m_hooks.current ? m_hooks.current() : RequestMenuLine{};
    const RequestVisit v = m_hooks.visit ? m_hooks.visit() : RequestVisit{};
    const bool line = !l.isEmpty();
    // A lab line (class "4") can be priced only under YS_JYXMGJ. With that off, a lab line in
    // state "2" loses both pricing items but keeps the three report items.
    const bool pricing = line && (l.LBBH00.trimmed() != u"4" || WsParams.YS_JYXMGJ);
    item("MYwgj_LN")->setVisible(pricing);
    item("MYwmxwh_LN")->setVisible(pricing);
    item("MJczx_LN")->setVisible(OwnExecutionOffered(l, v));
    for (const char* name : {"MyTwbg_LN", "MyTxll_LN", "MYwzbg_LN"})
        item(name)->setVisible(line && l.reported());
    // A current line alone is not enough for printing the sheet; rows must really be selected.
    const bool selected = m_grid->selectionModel() && m_grid->selectionModel()->hasSelection();
    item("MnuItmJYDDY_LN")->setVisible(m_hooks.printSheets && selected && l.LBBH00.trimmed() == u"4");
    item("MnuLISJYBG_LN")->setVisible(LisReportOffered(l, true));
    item("N_ZXBKSXM_LN")->setVisible(bool(m_hooks.ownDepartment));
    // The order matters: the unsent messages are counted in the database only once a connected
    // laboratory and a frame are known.
    item("N_LISCS_LN")
        ->setVisible(m_hooks.lab && m_hooks.lab->connected() && m_hooks.frame() &&
                     UnsentLisMessageCount(m_hooks.frame()->Session()) > 0);
}
