/*
 * Shows a list of orders and, beneath it, the lines of the current one, and runs the popup's
 * actions on that order. OpenOrders or OpenVisitOrders fills the list, and each row change then
 * passes through QueryCfzlAfterScroll, which picks one of two line pages and reads it; m_hold
 * silences that step while a list opens or closes. Actions read the current row through
 * currentValue, confirm or check, call the order rules or the laboratory's routines, and may ask
 * the owner through ReopenOrders to read the list again. Reversals, withdrawals and voids set
 * m_wrote, which moves later list reads to the session that wrote.
 */
#include "history/HistoryOrdersTab.h"
#include "login/ProgramSettings.h"
#include "requests/RequestReportWindows.h"

#include "db/DataModule.h"
#include "common/DbErrorText.h"
#include "common/ResultOpening.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "common/WsParams.h"
#include "core_ui/ModalDialogs.h"
#include "history/HistoryControls.h"
#include "history/HistoryOrderRules.h"
#include "widgets/ResultWindows.h"
#include "widgets/DataGrids.h"
#include "widgets/DbResultModel.h"
#include "widgets/InputControls.h"
#include "common/StartupRoutines.h"
#include "outside/LisInterface.h"
#include "requests/LabRequests.h"
#include "requests/LisRequests.h"
#include "requests/RequestCancel.h"
#include "templates/TfrmYs_SaveAsYzmb.h"
#include "widgets/GridFilter.h"

#include <optional>
#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QMenu>
#include <QHeaderView>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

}  // namespace

// "医保特殊病种：": the special disease of an order; 修改 closes it with result 1.
class Tfmtsbzxg : public QDialog {
public:
    // The combo box is left empty here: N1Click fills it and picks the order's present code before
    // the dialog runs. 取消 closes with 0, and so do Esc and the window's close button by QDialog's
    // own rule, so a caller needs to test only for 1.
    explicit Tfmtsbzxg(QWidget* parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("fmtsbzxg"));
        setWindowTitle(QStringLiteral("修改特殊病种"));
        auto* col = new QVBoxLayout(this);
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("医保特殊病种："), this));
        EComboBYBTSBZ = new TExpandComboBox(this);
        EComboBYBTSBZ->setObjectName(QStringLiteral("EComboBYBTSBZ"));
        EComboBYBTSBZ->setMinimumWidth(200);
        row->addWidget(EComboBYBTSBZ, 1);
        col->addLayout(row);
        auto* buttons = new QHBoxLayout;
        BtnOk = new QPushButton(QStringLiteral("修改"), this);
        BtnOk->setObjectName(QStringLiteral("BtnOk"));
        auto* cancel = new QPushButton(QStringLiteral("取消"), this);
        cancel->setObjectName(QStringLiteral("BtnCancel"));
        buttons->addStretch(1);
        buttons->addWidget(BtnOk);
        buttons->addWidget(cancel);
        col->addLayout(buttons);
        connect(BtnOk, &QPushButton::clicked, this, [this] { done(1); });
        connect(cancel, &QPushButton::clicked, this, [this] { done(0); });
    }
    // Public because the caller fills it before the dialog runs and reads the chosen code and name
    // from it afterwards.
    TExpandComboBox* EComboBYBTSBZ = nullptr;
    QPushButton* BtnOk = nullptr;
};

// The three queries and m_db share the one session passed in, which therefore has to outlive this
// tab. A list is not opened here; that waits for OpenOrders or OpenVisitOrders.
HistoryOrdersTab::HistoryOrdersTab(DbSession& db, HistoryMember member, QWidget* parent)
    : QWidget(parent), QueryCfzl(&db), QueryCfmx(&db), Queryzlmx(&db), m_db(db), m_member(member)
{
    setObjectName(QStringLiteral("tsJZHZ"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(2, 2, 2, 2);
    ui.CheckBox1 = new QCheckBox(QStringLiteral("显示此人历次诊疗信息"), this);
    ui.CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    col->addWidget(ui.CheckBox1);

    ui.DBGridEhCfzl = HistoryGrid(this, "DBGridEhCfzl");
    // The tick column is the one cell the user changes.
    ui.DBGridEhCfzl->setEditTriggers(QAbstractItemView::AllEditTriggers);
    col->addWidget(ui.DBGridEhCfzl, 3);

    // The line grids must exist before setUpOrderColumns, which attaches their models.
    buildLinePages();
    col->addWidget(ui.PgConMx, 2);

    setUpOrderColumns();

    // A Qt view gets a new selection model whenever a model is set, so this connection has to
    // follow setUpOrderColumns. Setting another model on the grid later would silently cut the
    // line display off from row changes.
    connect(ui.DBGridEhCfzl->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
                if (m_hold == 0 && now.isValid())
                    QueryCfzlAfterScroll();
            });
    buildPopupMenu();
    ui.DbGridEhFilter2 = new TDbGridEhFilter(this);
    ui.DbGridEhFilter2->DbGridEh = ui.DBGridEhCfzl;
    // Double clicks go through guardedAction, as the menu items do, so a database error ends in a
    // message instead of leaving the slot.
    connect(ui.DBGridEhCfzl, &QAbstractItemView::doubleClicked, this,
            [this] { guardedAction([this] { DBGridEhCfzlDblClick(); }); });
    ui.DBGridEhCfzl->setContextMenuPolicy(Qt::CustomContextMenu);
    // Which items are visible depends on the row and the focus at this moment, so they are worked
    // out afresh before each showing of the menu.
    connect(ui.DBGridEhCfzl, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PopupMenu1Popup();
        ui.PopupMenu1->popup(ui.DBGridEhCfzl->viewport()->mapToGlobal(at));
    });
    // clicked is emitted for the user's clicks and not for setChecked, so code can set the box
    // without causing a reread. The owner does the reopening because this tab does not keep the
    // visit and patient numbers passed to OpenOrders.
    connect(ui.CheckBox1, &QCheckBox::clicked, this, [this] {
        if (ReopenOrders)
            ReopenOrders();
    });
}

// Page 0 holds prescription lines and page 1 request items. CloseOrders and QueryCfzlAfterScroll
// address the pages by these positions, so the order of the addTab calls matters. The page for
// prescriptions is the one shown at first.
void HistoryOrdersTab::buildLinePages()
{
    ui.PgConMx = new QTabWidget(this);
    ui.PgConMx->setObjectName(QStringLiteral("PgConMx"));
    ui.TsCfmx = new QWidget(ui.PgConMx);
    ui.TsCfmx->setObjectName(QStringLiteral("TsCfmx"));
    ui.TsZlmx = new QWidget(ui.PgConMx);
    ui.TsZlmx->setObjectName(QStringLiteral("TsZlmx"));
    auto* cf = new QVBoxLayout(ui.TsCfmx);
    cf->setContentsMargins(0, 0, 0, 0);
    ui.DBGridEhCfmx = HistoryGrid(ui.TsCfmx, "DBGridEhCfmx");
    cf->addWidget(ui.DBGridEhCfmx);
    auto* zl = new QVBoxLayout(ui.TsZlmx);
    zl->setContentsMargins(0, 0, 0, 0);
    ui.DBGridEhZlmx = HistoryGrid(ui.TsZlmx, "DBGridEhZlmx");
    zl->addWidget(ui.DBGridEhZlmx);
    ui.PgConMx->addTab(ui.TsCfmx, QStringLiteral("处方明细"));
    ui.PgConMx->addTab(ui.TsZlmx, QStringLiteral("诊疗明细"));
    ui.PgConMx->setTabVisible(1, false);
}

// Builds the columns once, by member. Only Patient has the tick column, only Hospital has TSBZMC,
// and the field names for the date and for the person who entered the order differ between Patient
// and the others because their lists come from different statements.
void HistoryOrdersTab::setUpOrderColumns()
{
    m_orders = new HistoryColumnsModel(this);
    m_orders->setSourceModel(QueryCfzl.view());
    // The box shows and writes YYBZ00 as "Y" or "N". TickedOrders looks for exactly "Y", so these
    // values and that test have to change together.
    HistoryGridColumn tick = HistoryColumn("YYBZ00", " ");
    tick.check = true;
    tick.checkedValue = QStringLiteral("Y");
    tick.uncheckedValue = QStringLiteral("N");
    tick.editable = true;
    const bool patient = m_member == HistoryMember::Patient;
    QList<HistoryGridColumn> columns;
    if (patient)
        columns << tick;
    columns << HistoryColumn("CFLSH0", "处方号") << HistoryColumn("CFLBMC", "类别") << HistoryColumn("CFMC00", "名称")
            << HistoryColumn("SL0000", "数量") << HistoryColumn("CFZJE0", "金额") << HistoryColumn("KDYSXM", "开单医师")
            << HistoryColumn("KDKSMC", "开单科室") << HistoryColumn("ZXKSMC", "执行科室")
            << HistoryColumn("CFZT00", "状态") << HistoryColumn("CXCFH0", "冲销单号")
            << HistoryColumn(patient ? "KDRQ00" : "KDRQSJ", "开单日期") << HistoryColumn("DJH000", "收费单号")
            << HistoryColumn(patient ? "RLRY00" : "lryxm0", "录入人") << HistoryColumn("BZ0000", "备注");
    if (m_member == HistoryMember::Hospital)
        columns << HistoryColumn("TSBZMC", "特殊病种");
    m_orders->setColumns(columns);
    ui.DBGridEhCfzl->setModel(m_orders);
    ui.CheckBox1->setVisible(patient);
    // Takes back the edit triggers the constructor set: without a tick column there is no cell to
    // change.
    if (!patient) {
        ui.DBGridEhCfzl->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }

    const QList<HistoryGridColumn> lines{HistoryColumn("YPMCGG", "项目名称"), HistoryColumn("YPZSL0", "数量"),
                                         HistoryColumn("XYYF00", "用法"), HistoryColumn("BZ0000", "备注")};
    m_drugLines = HistoryListModel(ui.DBGridEhCfmx, QueryCfmx.model(), lines, this);
    // Request items have no usage column: the first two entries plus the last leave YPMCGG, YPZSL0
    // and BZ0000, dropping XYYF00. Inserting a column into the shared list shifts what this
    // selection picks.
    m_itemLines = HistoryListModel(ui.DBGridEhZlmx, Queryzlmx.model(), lines.mid(0, 2) << lines.last(), this);
}

// Creates the actions once; they are never removed, only shown or hidden by PopupMenu1Popup and
// VisitPopup, since the same menu serves the orders list and the visit grids.
void HistoryOrdersTab::buildPopupMenu()
{
    ui.PopupMenu1 = new QMenu(this);
    ui.PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Wires a caption to a member function through guardedAction, so the handlers themselves can
    // let exceptions out.
    const auto item = [this](const char* name, const char* caption, void (HistoryOrdersTab::*handler)()) {
        QAction* a = ui.PopupMenu1->addAction(QString::fromUtf8(caption));
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this,
                [this, handler] { guardedAction([this, handler] { (this->*handler)(); }); });
        return a;
    };
    ui.MyTwbg = item("MyTwbg", "图文报告", &HistoryOrdersTab::MyTwbgClick);
    ui.MyTxll = item("MyTxll", "图象浏览", &HistoryOrdersTab::MyTxllClick);
    ui.Mywzbg = item("Mywzbg", "文字报告", &HistoryOrdersTab::MywzbgClick);
    ui.NCkjcjg = item("NCkjcjg", "查看检查结果", &HistoryOrdersTab::NCkjcjgClick);
    ui.NCxsq = item("NCxsq", "冲消申请", &HistoryOrdersTab::NCxsqClick);
    ui.NCxcxsq = item("NCxcxsq", "撤销冲消申请", &HistoryOrdersTab::NCxcxsqClick);
    ui.Nzf = item("Nzf", "作废", &HistoryOrdersTab::NzfClick);
    ui.NThsq = ui.PopupMenu1->addAction(QStringLiteral("退号申请"));
    ui.NThsq->setObjectName(QStringLiteral("NThsq"));
    ui.N1 = item("N1", "修改特殊病种", &HistoryOrdersTab::N1Click);
    // Export gets another object name and caption for this item, while the handler and the ui
    // pointer stay the same; code that sets its visibility need not know the difference.
    ui.NGzJyjgck = m_member == HistoryMember::Export
                       ? item("JYJGBG", "检验结果报告", &HistoryOrdersTab::NGzJyjgckClick)
                       : item("NGzJyjgck", "检验报告查看", &HistoryOrdersTab::NGzJyjgckClick);
    ui.NCFSaveAsMB = item("NCFSaveAsMB", "处方另存为模版", &HistoryOrdersTab::NCFSaveAsMBClick);
    ui.NCkjyjg = item("NCkjyjg", "查看检验结果", &HistoryOrdersTab::NCkjyjgClick);
    ui.MnuRefresh = item("MnuRefresh", "刷新(&R)", &HistoryOrdersTab::MnuRefreshClick);
}

// Empties the list and both line pages and returns to the prescription page. Forgetting
// m_openVisit is what makes the next OpenVisitOrders read again even for the same visit. The hold
// keeps row changes caused by closing from opening lines of a list that is going away.
void HistoryOrdersTab::CloseOrders()
{
    m_openVisit.clear();
    ++m_hold;
    QueryCfzl.Close();
    QueryCfmx.Close();
    Queryzlmx.Close();
    ui.PgConMx->setTabVisible(0, true);
    ui.PgConMx->setTabVisible(1, false);
    --m_hold;
}

// Chooses where the orders list is read: the report session at first, and m_db once an action has
// set m_wrote, so that the reread sees what was just written. The flag is not reset in this code,
// so the choice lasts for the tab's life.
DbSession& HistoryOrdersTab::listSession()
{
    return m_wrote ? m_db : ReportSession();
}

// Reads the list for one registration, or for the patient's every visit when the box is ticked;
// both numbers are passed each time and the statement picks. The previous list is closed first, so
// a failed opening does not leave old orders on view.
void HistoryOrdersTab::OpenOrders(const QString& ghh000, const QString& brid00)
{
    CloseOrders();
    {
        // The line display waits while the list opens, also when the opening fails.
        RowDisplayHold hold(m_hold);
        OpenGridList(QueryCfzl, PatientOrdersStatement(ghh000, brid00, ui.CheckBox1->isChecked()), listSession(),
                     ui.DBGridEhCfzl, m_orders);
    }
    // The hold has ended with its block. Row changes during the opening were ignored, so this one
    // call shows the lines of whatever row is current now.
    QueryCfzlAfterScroll();
}

// Asking again for the visit already open does not read it again: the cursor just goes to the
// first row, and in Export not even that. To force a reread of the same visit, call CloseOrders
// first. Visit numbers are compared trimmed, so "123 " and "123" are the same visit.
void HistoryOrdersTab::OpenVisitOrders(const QString& ghid)
{
    if (QueryCfzl.Active() && m_openVisit == ghid.trimmed()) {
        if (m_member != HistoryMember::Export && !QueryCfzl.IsEmpty())
            SetGridCurrentRow(ui.DBGridEhCfzl, 0);
        return;
    }
    CloseOrders();
    m_openVisit = ghid.trimmed();
    {
        // The export window shows the lines row by row as the list opens.
        std::optional<RowDisplayHold> hold;
        // The optional stays empty for Export, so m_hold remains 0 and the row change handler
        // works during the opening. The other members wait for the single call at the end.
        if (m_member != HistoryMember::Export)
            hold.emplace(m_hold);
        try {
            OpenGridList(QueryCfzl, VisitOrdersListStatement(ghid), listSession(), ui.DBGridEhCfzl, m_orders, [this] {
                // The columns exist once the list has been read.
                ui.DBGridEhCfzl->setColumnFooter(m_orders->columnOf(QStringLiteral("CFLSH0")),
                                                 {TDBGridEh::fvtStaticText, QStringLiteral("合计：")});
                // The amount column is totalled in the footer, beside the 合计 label placed under
                // the order number.
                ui.DBGridEhCfzl->setColumnFooter(m_orders->columnOf(QStringLiteral("CFZJE0")),
                                                 {TDBGridEh::fvtSum, QString()});
            });
        } catch (...) {
            // Without this, the failed visit would still be recorded as the open one, and a later
            // request for it could be mistaken for a repeat. The error itself goes on to the
            // caller.
            m_openVisit.clear();
            throw;
        }
    }
    QueryCfzlAfterScroll();
}

// Shows the lines of the current order: it decides between drugs and items by CFBZ00, closes the
// other page's query, switches the visible page and opens the matching statement. Without an open
// list or a current row it returns and leaves the pages as they are.
void HistoryOrdersTab::QueryCfzlAfterScroll()
{
    const int row = GridCurrentRow(ui.DBGridEhCfzl);
    if (!QueryCfzl.Active() || row < 0)
        return;
    const QString no = CellText(GridRowValue(ui.DBGridEhCfzl, row, QStringLiteral("CFLSH0")));
    // The hospital list passes over rows without a number.
    if (m_member == HistoryMember::Hospital && no.isEmpty())
        return;
    // Only "1" means a prescription here; any other value, an empty one included, is treated as a
    // request.
    const bool prescription =
        CellText(GridRowValue(ui.DBGridEhCfzl, row, QStringLiteral("CFBZ00"))) == QStringLiteral("1");
    // The query is bound by reference, so the steps below serve both kinds; the query that is not
    // needed is closed to keep the previous order's lines from lingering on the hidden page.
    GridQuery& lines = prescription ? QueryCfmx : Queryzlmx;
    (prescription ? Queryzlmx : QueryCfmx).Close();
    ui.PgConMx->setTabVisible(0, prescription);
    ui.PgConMx->setTabVisible(1, !prescription);
    // Closed before its statement and parameters are replaced, since it may still hold the lines
    // of the row shown before.
    lines.Close();
    const SqlStatement st = OrderLinesStatement(prescription, no);
    lines.SQL = st.sql;
    lines.Params = st.values;
    lines.Open(ReportSession());
    LayGridColumns(prescription ? ui.DBGridEhCfmx : ui.DBGridEhZlmx, prescription ? m_drugLines : m_itemLines);
}

// Collects the orders whose YYBZ00 is "Y", in the grid's row order. A list that is not open gives
// an empty result, the same as one with no ticks.
QList<ImportOrder> HistoryOrdersTab::TickedOrders() const
{
    QList<ImportOrder> out;
    if (!QueryCfzl.Active())
        return out;
    for (int r = 0; r < GridRowCount(ui.DBGridEhCfzl); ++r) {
        if (CellText(GridRowValue(ui.DBGridEhCfzl, r, QStringLiteral("YYBZ00"))) != QStringLiteral("Y"))
            continue;
        // The values are given by position: kind, category, number, name. Their order has to match
        // ImportOrder's.
        out << ImportOrder{CellText(GridRowValue(ui.DBGridEhCfzl, r, QStringLiteral("CFBZ00"))),
                           CellText(GridRowValue(ui.DBGridEhCfzl, r, QStringLiteral("CFLB00"))),
                           CellText(GridRowValue(ui.DBGridEhCfzl, r, QStringLiteral("CFLSH0"))),
                           CellText(GridRowValue(ui.DBGridEhCfzl, r, QStringLiteral("CFMC00")))};
    }
    return out;
}

bool HistoryOrdersTab::AllVisitsShown() const
{
    return ui.CheckBox1->isChecked();
}

// Unticks through the model's check role, the same way the user's click does, so the cells receive
// the unchecked value and no reread is needed. Members without the tick column have nothing to
// clear and leave at once.
void HistoryOrdersTab::ClearTicks()
{
    const int c = m_orders->columnOf(QStringLiteral("YYBZ00"));
    if (c < 0)
        return;
    for (int r = 0; r < m_orders->rowCount(); ++r)
        m_orders->setData(m_orders->index(r, c), Qt::Unchecked, Qt::CheckStateRole);
}

// Runs one user action and turns its exceptions into a message, since Qt does not support
// exceptions passing through its event loop. A throw ends the action at that point: later steps,
// such as ReopenOrders, are skipped. DbError has its own handler first so that it is shown as a
// database error under the window's title.
template <class F> void HistoryOrdersTab::guardedAction(F&& step)
{
    try {
        step();
    } catch (const DbError& e) {
        ShowDBError(window()->windowTitle(), e);
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

// Gives an empty string when the list is closed or no row is current. Callers rely on this: a
// comparison with "1" or "4" then simply fails. The value is read from the grid at each call, so
// anything needed after a reread has to be fetched beforehand.
QString HistoryOrdersTab::currentValue(const char* field) const
{
    const int row = GridCurrentRow(ui.DBGridEhCfzl);
    if (!QueryCfzl.Active() || row < 0)
        return {};
    return CellText(GridRowValue(ui.DBGridEhCfzl, row, QLatin1String(field)));
}

// Decides the menu for the current order: it hides everything, gathers the row and the settings,
// lets OrderPopupItems judge, and copies the answer to the actions. With no current order it stops
// after the hiding, leaving no item to choose.
void HistoryOrdersTab::PopupMenu1Popup()
{
    // Tells MnuRefreshClick that the menu now belongs to the orders list, whatever VisitPopup set
    // before.
    m_overVisits = false;
    for (QAction* a : ui.PopupMenu1->actions())
        a->setVisible(false);
    if (!QueryCfzl.Active() || QueryCfzl.IsEmpty() || GridCurrentRow(ui.DBGridEhCfzl) < 0)
        return;
    HistoryOrderRow row;
    row.CFBZ00 = currentValue("CFBZ00");
    row.ZT0000 = currentValue("ZT0000");
    row.CFLB00 = currentValue("CFLB00");
    row.KDYS00 = currentValue("KDYS00");
    row.KDJGTS = currentValue("KDJGTS");
    row.Reversed = !currentValue("CXCFH0").isEmpty();
    OrderPopupSettings settings;
    // False in just one case: the Patient member with YS_brcx set. Either condition alone leaves
    // it true.
    settings.RefundHere = m_member != HistoryMember::Patient || !WsParams.YS_brcx;
    settings.ReversalDaysLimit = WsParams.YS_BSCXJMXMCXYXTS;
    settings.LabResultsOffered = Program().LisConnected && WsParams.XT_GZYJJYXTJK != LabInterface::None;
    const OrderPopupShown items =
        OrderPopupItems(m_member, row, Login().CurEmpNo, ui.DBGridEhCfzl->hasFocus(), settings);
    ui.MyTwbg->setVisible(items.ImageTextReport);
    ui.MyTxll->setVisible(items.ImageBrowse);
    ui.Mywzbg->setVisible(items.TextReport);
    ui.NCkjcjg->setVisible(items.ExamResult);
    ui.NCxsq->setVisible(items.Reversal);
    ui.NCxcxsq->setVisible(items.ReversalWithdrawal);
    ui.Nzf->setVisible(items.Void);
    ui.N1->setVisible(items.SpecialDisease);
    // The one item with a second condition: the row must qualify and LabReportOffered must agree.
    ui.NGzJyjgck->setVisible(items.LabReport && LabReportOffered());
    ui.NCFSaveAsMB->setVisible(items.SaveAsTemplate);
    ui.NCkjyjg->setVisible(items.LabResults);
    ui.MnuRefresh->setVisible(items.Refresh);
}

void HistoryOrdersTab::MyTwbgClick()
{
    ResultRequest r;
    r.visitId = currentValue("GHID00");
    // The request number is passed only while the list has the focus; otherwise it stays empty and
    // the visit number alone describes what is wanted. The image browser and the laboratory report
    // build their requests the same way.
    r.requestNo = ui.DBGridEhCfzl->hasFocus() ? currentValue("CFLSH0") : QString();
    OpenImageTextReport(m_db, r);
}

void HistoryOrdersTab::MyTxllClick()
{
    ResultRequest r;
    r.visitId = currentValue("GHID00");
    r.requestNo = ui.DBGridEhCfzl->hasFocus() ? currentValue("CFLSH0") : QString();
    OpenImageBrowse(m_db, r);
}

void HistoryOrdersTab::MywzbgClick()
{
    // A text report belongs to a single request, so without the list's focus there is no fallback
    // to the visit.
    if (!ui.DBGridEhCfzl->hasFocus())
        return;
    RequestReportWindows windows(this);
    OpenTextReport(m_db, windows, currentValue("CFLSH0"));
}

void HistoryOrdersTab::NCkjcjgClick()
{
    // State "4" is required here as well as for the double click, which opens the same report.
    if (currentValue("ZT0000") != QStringLiteral("4"))
        return;
    RequestReportWindows windows(this);
    OpenExamReport(m_db, windows, currentValue("CFLSH0"));
}

namespace {

// The laboratory's request interface for a lab row while it is on (connected, mode "Y"):
// the removals of such a request go as the lab pages' do (the laboratory asked first).
ILisObjects* labLinkFor(bool labRow)
{
    // Null tells the caller to handle the request by the ordinary database routines.
    // ConnectedLisObjects is reached only when all three conditions hold, so it is not asked for
    // while the laboratory is unconnected.
    return labRow && Program().LisConnected && WsParams.XT_GZYJJYXTJK == LabInterface::First ? &ConnectedLisObjects()
                                                                                             : nullptr;
}

RequestVisit labVisitOf(const LabHeld& held)
{
    // Joins the registration numbers held with the request to the employee and department logged
    // in now, so the laboratory work is recorded for the person acting, not for the one who
    // ordered.
    RequestVisit v;
    v.GHH000 = held.GHH000;
    v.KMH000 = held.KMH000;
    v.doctorId = Login().CurEmpNo;
    v.deptId = Login().CurDeptNo;
    return v;
}

}  // namespace

// Asks for confirmation in words that fit the kind of order, then takes one of three ways: the
// prescription routine, the laboratory's cancellation for a lab request while its interface is on,
// or the request routine.
void HistoryOrdersTab::NCxsqClick()
{
    if (!QueryCfzl.Active() || QueryCfzl.IsEmpty())
        return;
    const QString no = currentValue("CFLSH0");
    const QString name = currentValue("CFMC00");
    if (currentValue("CFBZ00") == QStringLiteral("1")) {
        if (ShowYesNo(QStringLiteral("是否真的要对处方“") + name + QStringLiteral("”等进行申请冲消"),
                      QStringLiteral("冲销申请确认")))
            RequestPrescriptionReversal(m_db, no, Login().CurEmpNo);
    } else if (ShowYesNo(QStringLiteral("是否真的要对医技单“") + name + QStringLiteral("”进行冲消申请"),
                         QStringLiteral("冲销申请确认"))) {
        if (ILisObjects* lis = labLinkFor(currentValue("CFLB00") == QStringLiteral("4"))) {
            // Read before the cancellation, which needs the request's group number and
            // registration numbers.
            const LabHeld held = ReadLabHeld(m_db, no);
            RecordLabCancellation(m_db, lis, no, held.YJFZH0, labVisitOf(held), window()->windowTitle());
        } else {
            RequestOrderReversal(m_db, no, Login().CurEmpNo, Login().CurDeptNo);
        }
    }
    // Also after No: the list is read again.
    m_wrote = true;
    // With m_wrote set, listSession reads the new list through m_db.
    if (ReopenOrders)
        ReopenOrders();
}

// Takes back a reversal request. Unlike the request itself, answering No leaves at once without a
// reread. After Yes, m_wrote is set before any write, so it also holds when a later step throws.
void HistoryOrdersTab::NCxcxsqClick()
{
    if (!QueryCfzl.Active() || QueryCfzl.IsEmpty())
        return;
    const QString name = currentValue("CFMC00");
    if (!ShowYesNo(QStringLiteral("是否真的要撤销医技单“") + name + QStringLiteral("”的冲消申请"),
                   QStringLiteral("撤销冲销申请确认")))
        return;
    // The withdrawal is committed here: no work of it stays open after the action.
    m_wrote = true;
    const QString no = currentValue("CFLSH0");
    // The request reversed: the row's own, or the one its reversal row names (that row
    // names no specimen: the reversed request tells a lab request).
    QString cancelled = CancelledDocument(m_db, no, false);
    // An empty answer means the row is not a reversal of another request, so it stands for itself.
    if (cancelled.isEmpty())
        cancelled = no;
    // Category "4" settles it without a query. Otherwise the reversed request is looked up and
    // counts as a lab request when its BBID00 holds more than blanks: "  " is trimmed to nothing,
    // becomes null and is not counted.
    const bool labRequest = currentValue("CFLB00") == QStringLiteral("4") ||
                            m_db.scalar({QStringLiteral("select count(*) from YJ_YW0000 where YJDJH0=? and "
                                                        "NULLIF(trim(BBID00), '') is not null"),
                                         {cancelled}})
                                    .toInt() > 0;
    if (ILisObjects* lis = labLinkFor(labRequest)) {
        const LabHeld held = ReadLabHeld(m_db, cancelled);
        // Both numbers are needed: the row the user chose and the request behind it, which are
        // equal when the row is the request itself. On false the list is still read again, but the
        // success message is left out.
        if (!WithdrawLabCancellation(m_db, lis, no, cancelled, held.YJFZH0, labVisitOf(held),
                                     window()->windowTitle())) {
            if (ReopenOrders)
                ReopenOrders();
            return;
        }
    } else {
        // The ordinary way takes the chosen row's number, not the number of the request found
        // behind it.
        WithdrawOrderReversal(m_db, no, Login().CurEmpNo, Login().CurDeptNo);
    }
    ShowInfo(QStringLiteral("成功撤销“") + name + QStringLiteral("”的冲消申请!"));
    if (ReopenOrders)
        ReopenOrders();
}

// Voids the current order without a question of its own, then reads the list again whether it was
// voided or refused, so the row shows its present state.
void HistoryOrdersTab::NzfClick()
{
    if (!QueryCfzl.Active() || QueryCfzl.IsEmpty())
        return;
    // The state the list showed may be old: the void decides by the state it reads under
    // the order's lock, and a refusal comes after that work has ended.
    m_wrote = true;
    const bool prescription = currentValue("CFBZ00") == QStringLiteral("1");
    // A prescription never goes to the laboratory, whatever its category says; a null here selects
    // VoidHistoryOrder below.
    ILisObjects* lis = prescription ? nullptr : labLinkFor(currentValue("CFLB00") == QStringLiteral("4"));
    // Both ways answer alike: a text to show when refused, and an empty string when there is
    // nothing to tell.
    const QString refusal = lis ? VoidLabRequestAtLab(m_db, *lis, currentValue("CFLSH0"), currentValue("CFMC00"))
                                : VoidHistoryOrder(m_db, prescription, currentValue("CFLSH0"), currentValue("CFMC00"));
    if (!refusal.isEmpty())
        ShowWarning(refusal);
    if (ReopenOrders)
        ReopenOrders();
}

void HistoryOrdersTab::NGzJyjgckClick()
{
    ResultRequest r;
    r.visitId = currentValue("GHID00");
    r.requestNo = ui.DBGridEhCfzl->hasFocus() ? currentValue("CFLSH0") : QString();
    // The card number goes along separately from the visit and request numbers.
    OpenLabRowReport(m_db, r, currentValue("ICKH00"));
}

// What a double click does depends on member and row. Patient loads the laboratory add-in for a
// lab order when ESYJJK is on, and otherwise filters by the current column. The others open
// laboratory results for a lab order, or the examination report for another order in state "4".
void HistoryOrdersTab::DBGridEhCfzlDblClick()
{
    if (!QueryCfzl.Active() || QueryCfzl.IsEmpty() || GridCurrentRow(ui.DBGridEhCfzl) < 0)
        return;
    const bool lab = currentValue("CFLB00") == QStringLiteral("4");
    if (m_member == HistoryMember::Patient) {
        if (WsParams.ESYJJK && lab) {
            // A row without a card number does nothing here; it does not fall back to filtering.
            const QString card = currentValue("ICKH00");
            if (!card.isEmpty())
                LisAddInLoad(card);
        } else {
            ui.DbGridEhFilter2->FilterCurrentColumn();
        }
        return;
    }
    if (lab) {
        // The add-in is loaded in addition to the results below, not instead of them, and Export
        // skips it.
        if (m_member != HistoryMember::Export && WsParams.ESYJJK)
            LisAddInLoad(currentValue("ICKH00"));
        openLabResults();
        // Keeps a lab order in state "4" from opening the examination report as well.
        return;
    }
    if (currentValue("ZT0000") == QStringLiteral("4")) {
        RequestReportWindows windows(this);
        OpenExamReport(m_db, windows, currentValue("CFLSH0"));
    }
}

// Lets the user change the special disease of one order. It goes on only for a patient
// HasSpecialDiseases accepts, and for a request only in the Patient history; otherwise it ends
// without a message. If the owner has not set HistoryPatientId, an empty number is checked.
void HistoryOrdersTab::N1Click()
{
    if (!QueryCfzl.Active() || QueryCfzl.IsEmpty())
        return;
    if (!HasSpecialDiseases(m_db, HistoryPatientId ? HistoryPatientId() : QString()))
        return;
    const QString no = currentValue("CFLSH0");
    const bool request = currentValue("CFBZ00") == QStringLiteral("2");
    if (request && m_member != HistoryMember::Patient)
        return;
    Tfmtsbzxg dialog(this);
    // The list has to be filled before the present code can be selected in it.
    FillExpandComboBox(dialog.EComboBYBTSBZ, "BM_TSBZB0", QString(), "MC0000", "BH0000", 0, true, {}, &m_db);
    dialog.EComboBYBTSBZ->selectValue(OrderSpecialDisease(m_db, request, no));
    // When the order's code matches no entry, the first one is preselected, and pressing 修改
    // without choosing stores that entry.
    if (dialog.EComboBYBTSBZ->currentIndex() < 0)
        dialog.EComboBYBTSBZ->setCurrentIndex(0);
    if (RunModal(&dialog) != 1)
        return;
    // The combo's value is the code from BH0000 and its text the name from MC0000.
    SetOrderSpecialDisease(m_db, request, no, dialog.EComboBYBTSBZ->currentValue(),
                           dialog.EComboBYBTSBZ->currentText());
}

// Serves both the menu item and the double click. The interface mode picks the way: First opens a
// search for the row's group number with the server's date, Second shows a report by the logged-in
// user's card number and that group. Any other mode does nothing.
void HistoryOrdersTab::openLabResults()
{
    if (!Program().LisConnected || currentValue("CFLB00") != QStringLiteral("4"))
        return;
    const QString group = currentValue("YJFZH0");
    if (WsParams.XT_GZYJJYXTJK == LabInterface::First)
        OpenLisResultSearch(ConnectedLisObjects(), group, ServerNow().date());
    else if (WsParams.XT_GZYJJYXTJK == LabInterface::Second)
        ConnectedLisObjects().ShowReport(Login().CurCardNo, group);
}

void HistoryOrdersTab::NCkjyjgClick()
{
    openLabResults();
}

// One menu item with two meanings, told apart by m_overVisits: over the visit grids it asks the
// owner to clear their filter, over the orders list it clears this list's own. Neither reads from
// the database here.
void HistoryOrdersTab::MnuRefreshClick()
{
    if (m_overVisits) {
        if (ClearVisitFilter)
            ClearVisitFilter();
        return;
    }
    ui.DbGridEhFilter2->ClearFilter();
}

// Prepares the shared menu for a visit grid without showing it, which is left to the caller. It
// sets m_overVisits for MnuRefreshClick, and the flag stays until the menu is next prepared for
// the orders list.
void HistoryOrdersTab::VisitPopup(const QString& jzys00, const QString& thbz00)
{
    m_overVisits = true;
    for (QAction* a : ui.PopupMenu1->actions())
        a->setVisible(false);
    const VisitPopupShown items = VisitPopupItems(m_member, jzys00, thbz00, Login().CurEmpNo);
    ui.NThsq->setVisible(items.CancelRequest);
    ui.MnuRefresh->setVisible(items.Refresh);
}

// Opens the template dialog for a prescription. Requests, and categories that OrderTemplateSaveOf
// maps to None, end here silently.
void HistoryOrdersTab::NCFSaveAsMBClick()
{
    if (!QueryCfzl.Active() || QueryCfzl.IsEmpty() || currentValue("CFBZ00") != QStringLiteral("1"))
        return;
    const OrderTemplateSave save = OrderTemplateSaveOf(currentValue("CFLB00"), currentValue("SL0000"));
    if (save.Kind == OrderTemplateKind::None)
        return;
    const int kind = save.Kind == OrderTemplateKind::Herbal ? SaveHerbal : SaveWestern;
    TfrmYs_SaveAsYzmb dialog(kind, currentValue("CFLSH0"), this);
    // Only a herbal template has doses to fill in, and they are set before the dialog runs so that
    // the user sees them and can change them.
    if (kind == SaveHerbal)
        dialog.EdtTs->setText(save.Doses);
    RunModal(&dialog);
}
