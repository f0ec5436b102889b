/*
 * Shows a list of orders with the lines of the current one below it, and offers the actions that
 * fit that order in a popup menu. The HistoryMember given at construction decides the columns, the
 * ticks and the menu rules. OpenOrders or OpenVisitOrders fills the list, and QueryCfzlAfterScroll
 * then loads the lines into the prescription or the treatment tab; the counter m_hold keeps row
 * changes from doing so while a list opens or closes. The menu handlers read the current row
 * through currentValue. After a reversal, its withdrawal or a void, the ReopenOrders callback, if
 * set, has the list read again.
 */
#include "history/THistoryOrdersTab.h"

#include "common/DbErrorText.h"
#include "common/ResultOpening.h"
#include "core/DataModule.h"
#include "core/DbError.h"
#include "core/MessageBoxes.h"
#include "core/Session.h"
#include "core/SqlRoutines.h"
#include "core/UnitOfWork.h"
#include "common/WsParams.h"
#include "core_ui/ModalDialogs.h"
#include "history/HistoryControls.h"
#include "widgets/ResultWindows.h"
#include "widgets/DataGrids.h"
#include "widgets/DbResultModel.h"
#include "widgets/InputControls.h"
#include "common/StartupRoutines.h"
#include "outside/LisInterface.h"
#include "requests/LisRequests.h"
#include "templates/TfrmYs_SaveAsYzmb.h"
#include "widgets/GridFilter.h"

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

// Field names are plain ASCII, while titles are Chinese literals and must be decoded as UTF-8.
THistoryColumn ordersColumn(const char* field, const char* title)
{
    THistoryColumn c;
    c.field = QLatin1String(field);
    c.title = QString::fromUtf8(title);
    return c;
}

TDBGridEh* ordersGrid(QWidget* parent, const char* name)
{
    auto* g = new TDBGridEh(parent);
    g->setObjectName(QLatin1String(name));
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->setDefaultSectionSize(22);
    return g;
}

// Null becomes an empty string and padding is cut off, so a code stored as "1 " still equals "1"
// in the comparisons below.
QString ordersText(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

// The missing connection is raised as a DbError, so guardedAction reports it in the same way as a
// failed query.
DbSession& ordersSession()
{
    if (!frmDB)
        throw DbError(QStringLiteral("数据库没有连接"));
    return frmDB->DBHis;
}

// The report windows of the history, each run modally for one report.
class TOrdersResultWindows : public IResultWindows {
public:
    // The owner becomes the parent of each report window. The windows live on the stack, which
    // works because RunModal returns only after they are closed.
    explicit TOrdersResultWindows(QWidget* owner) : m_owner(owner) {}
    void ShowTextReport(const TTextReport& report) override
    {
        TFrmYs_wzbg window(m_owner);
        window.ShowReport(report.findings, report.conclusion, report.report);
        RunModal(&window);
    }
    void ShowExamReport(const TTextReport& report) override
    {
        TfrmYs_JCBG window(m_owner);
        window.ShowReport(report.report);
        RunModal(&window);
    }

private:
    QWidget* m_owner;
};

}  // namespace

// "医保特殊病种：": the special disease of an order; 修改 closes it with result 1.
class Tfmtsbzxg : public QDialog {
public:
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
        // Esc and the window's close button also end a QDialog with 0, so N1Click saves only after
        // 修改.
        connect(cancel, &QPushButton::clicked, this, [this] { done(0); });
    }
    TExpandComboBox* EComboBYBTSBZ = nullptr;
    QPushButton* BtnOk = nullptr;
};

THistoryOrdersTab::THistoryOrdersTab(HistoryMember member, QWidget* parent) : QWidget(parent), m_member(member)
{
    setObjectName(QStringLiteral("tsJZHZ"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(2, 2, 2, 2);
    CheckBox1 = new QCheckBox(QStringLiteral("显示此人历次诊疗信息"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    col->addWidget(CheckBox1);

    DBGridEhCfzl = ordersGrid(this, "DBGridEhCfzl");
    // The tick column is the one cell the user changes.
    DBGridEhCfzl->setEditTriggers(QAbstractItemView::AllEditTriggers);
    col->addWidget(DBGridEhCfzl, 3);

    PgConMx = new QTabWidget(this);
    PgConMx->setObjectName(QStringLiteral("PgConMx"));
    TsCfmx = new QWidget(PgConMx);
    TsCfmx->setObjectName(QStringLiteral("TsCfmx"));
    TsZlmx = new QWidget(PgConMx);
    TsZlmx->setObjectName(QStringLiteral("TsZlmx"));
    auto* cf = new QVBoxLayout(TsCfmx);
    cf->setContentsMargins(0, 0, 0, 0);
    DBGridEhCfmx = ordersGrid(TsCfmx, "DBGridEhCfmx");
    cf->addWidget(DBGridEhCfmx);
    auto* zl = new QVBoxLayout(TsZlmx);
    zl->setContentsMargins(0, 0, 0, 0);
    DBGridEhZlmx = ordersGrid(TsZlmx, "DBGridEhZlmx");
    zl->addWidget(DBGridEhZlmx);
    PgConMx->addTab(TsCfmx, QStringLiteral("处方明细"));
    PgConMx->addTab(TsZlmx, QStringLiteral("诊疗明细"));
    // The same starting state as CloseOrders sets: the prescription tab shown, the treatment tab
    // hidden.
    PgConMx->setTabVisible(1, false);
    col->addWidget(PgConMx, 2);

    m_orders = new THistoryColumnsModel(this);
    m_orders->setSourceModel(QueryCfzl.view());
    // The tick is stored in the row's YYBZ00 as "Y" or "N". OpenOrders selects a constant 'N' for
    // it, so the orders start unticked, and TickedOrders looks for "Y".
    THistoryColumn tick = ordersColumn("YYBZ00", " ");
    tick.check = true;
    tick.checkedValue = QStringLiteral("Y");
    tick.uncheckedValue = QStringLiteral("N");
    tick.editable = true;
    const bool patient = member == HistoryMember::Patient;
    QList<THistoryColumn> columns;
    if (patient)
        columns << tick;
    // The two list queries read different views, hence the two field names for the ordering date
    // and for the person who entered the order.
    columns << ordersColumn("CFLSH0", "处方号") << ordersColumn("CFLBMC", "类别") << ordersColumn("CFMC00", "名称")
            << ordersColumn("SL0000", "数量") << ordersColumn("CFZJE0", "金额") << ordersColumn("KDYSXM", "开单医师")
            << ordersColumn("KDKSMC", "开单科室") << ordersColumn("ZXKSMC", "执行科室") << ordersColumn("CFZT00", "状态")
            << ordersColumn("CXCFH0", "冲销单号") << ordersColumn(patient ? "KDRQ00" : "KDRQSJ", "开单日期")
            << ordersColumn("DJH000", "收费单号") << ordersColumn(patient ? "RLRY00" : "lryxm0", "录入人")
            << ordersColumn("BZ0000", "备注");
    if (member == HistoryMember::Hospital)
        columns << ordersColumn("TSBZMC", "特殊病种");
    m_orders->setColumns(columns);
    DBGridEhCfzl->setModel(m_orders);
    CheckBox1->setVisible(patient);
    // Without the tick column there is nothing to edit, so the edit triggers set above are taken
    // back.
    if (!patient) {
        DBGridEhCfzl->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }

    const QList<THistoryColumn> lines{ordersColumn("YPMCGG", "项目名称"), ordersColumn("YPZSL0", "数量"),
                                      ordersColumn("XYYF00", "用法"), ordersColumn("BZ0000", "备注")};
    m_drugLines = new THistoryColumnsModel(this);
    m_drugLines->setSourceModel(QueryCfmx.model());
    m_drugLines->setColumns(lines);
    DBGridEhCfmx->setModel(m_drugLines);
    m_itemLines = new THistoryColumnsModel(this);
    m_itemLines->setSourceModel(Queryzlmx.model());
    // Treatment lines have no usage column: the first two columns and the remark remain.
    m_itemLines->setColumns(lines.mid(0, 2) << lines.last());
    DBGridEhZlmx->setModel(m_itemLines);

    // Connected after setModel, because a view gets a new selection model with its model; an
    // earlier connection would listen to the discarded one.
    connect(DBGridEhCfzl->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
                if (m_hold == 0 && now.isValid())
                    QueryCfzlAfterScroll();
            });
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Builds one menu entry whose handler runs inside guardedAction, so an exception ends in a
    // message box and does not escape into Qt's event loop, which does not support that.
    const auto item = [this](const char* name, const char* caption, void (THistoryOrdersTab::*handler)()) {
        QAction* a = PopupMenu1->addAction(QString::fromUtf8(caption));
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, handler] { guardedAction([this, handler] { (this->*handler)(); }); });
        return a;
    };
    MyTwbg = item("MyTwbg", "图文报告", &THistoryOrdersTab::MyTwbgClick);
    MyTxll = item("MyTxll", "图象浏览", &THistoryOrdersTab::MyTxllClick);
    Mywzbg = item("Mywzbg", "文字报告", &THistoryOrdersTab::MywzbgClick);
    NCkjcjg = item("NCkjcjg", "查看检查结果", &THistoryOrdersTab::NCkjcjgClick);
    NCxsq = item("NCxsq", "冲消申请", &THistoryOrdersTab::NCxsqClick);
    NCxcxsq = item("NCxcxsq", "撤销冲消申请", &THistoryOrdersTab::NCxcxsqClick);
    Nzf = item("Nzf", "作废", &THistoryOrdersTab::NzfClick);
    N1 = item("N1", "修改特殊病种", &THistoryOrdersTab::N1Click);
    // One action and one handler in both cases; only the object name and the caption differ in the
    // export window.
    NGzJyjgck = member == HistoryMember::Export ? item("JYJGBG", "检验结果报告", &THistoryOrdersTab::NGzJyjgckClick)
                                                : item("NGzJyjgck", "检验报告查看", &THistoryOrdersTab::NGzJyjgckClick);
    NCFSaveAsMB = item("NCFSaveAsMB", "处方另存为模版", &THistoryOrdersTab::NCFSaveAsMBClick);
    NCkjyjg = item("NCkjyjg", "查看检验结果", &THistoryOrdersTab::NCkjyjgClick);
    MnuRefresh = item("MnuRefresh", "刷新(&R)", &THistoryOrdersTab::MnuRefreshClick);
    DbGridEhFilter2 = new TDbGridEhFilter(this);
    DbGridEhFilter2->DbGridEh = DBGridEhCfzl;
    connect(DBGridEhCfzl, &QAbstractItemView::doubleClicked, this,
            [this] { guardedAction([this] { DBGridEhCfzlDblClick(); }); });
    DBGridEhCfzl->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEhCfzl, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The visible entries depend on the current row and its state, so they are worked out anew
        // at each opening.
        PopupMenu1Popup();
        PopupMenu1->popup(DBGridEhCfzl->viewport()->mapToGlobal(at));
    });
    // The clicked signal comes from the user only; setting the box in code does not read the list
    // again.
    connect(CheckBox1, &QCheckBox::clicked, this, [this] {
        if (ReopenOrders)
            ReopenOrders();
    });
}

void THistoryOrdersTab::CloseOrders()
{
    // Forgetting the visit makes the next OpenVisitOrders read the list, even for the same visit.
    m_openVisit.clear();
    // Closing can move the current row; the hold keeps that from loading lines of a list that is
    // going away. It is a counter, so holds may nest, and each increment needs its decrement.
    ++m_hold;
    QueryCfzl.Close();
    QueryCfmx.Close();
    Queryzlmx.Close();
    PgConMx->setTabVisible(0, true);
    PgConMx->setTabVisible(1, false);
    --m_hold;
}

void THistoryOrdersTab::OpenOrders(const QString& ghh000, const QString& brid00)
{
    CloseOrders();
    QString sql = QStringLiteral("select a.*,'N' yybz00 from vw_ys_bscfzl a where ");
    QVariantList values;
    // With the box ticked the visit condition drops out and the patient's orders of all visits are
    // listed. The values must be added in the order of the question marks: visit first, then
    // patient.
    if (!CheckBox1->isChecked()) {
        sql += QStringLiteral("a.ghh000=? and ");
        values << ghh000;
    }
    sql += QStringLiteral("a.brid00=? order by a.kdrq00,a.cfbz00,a.cflb00,a.cflsh0");
    // A blank patient id is bound as null; in SQL an equality with null is never true, so the list
    // comes out empty.
    values << (brid00.trimmed().isEmpty() ? QVariant() : QVariant(brid00.trimmed()));
    QueryCfzl.SQL = sql;
    QueryCfzl.Params = values;
    // The line display waits while the list opens, also when the opening fails.
    ++m_hold;
    // The hold is released before the error goes on to the caller. A count left above zero would
    // stop the lines from following the list from then on.
    try {
        QueryCfzl.Open();
        LayGridColumns(DBGridEhCfzl, m_orders);
        if (!QueryCfzl.IsEmpty())
            SetGridCurrentRow(DBGridEhCfzl, 0);
    } catch (...) {
        --m_hold;
        throw;
    }
    --m_hold;
    // The row change made during the hold loaded nothing, so the lines of the first order are
    // loaded here. With an empty list there is no current row and the call returns.
    QueryCfzlAfterScroll();
}

void THistoryOrdersTab::OpenVisitOrders(const QString& ghid)
{
    // The visit is already listed, so nothing is read again. Apart from the export window, the
    // list goes back to its first row, and the row change brings that order's lines.
    if (QueryCfzl.Active() && m_openVisit == ghid.trimmed()) {
        if (m_member != HistoryMember::Export && !QueryCfzl.IsEmpty())
            SetGridCurrentRow(DBGridEhCfzl, 0);
        return;
    }
    CloseOrders();
    QueryCfzl.SQL = QStringLiteral("select * from vw_ys_cfzl00 where ghid00=? order by cfbz00,cflb00,cflsh0");
    QueryCfzl.Params = {ghid.trimmed().isEmpty() ? QVariant() : QVariant(ghid.trimmed())};
    // Set after CloseOrders, which clears it, and cleared again when opening fails; otherwise a
    // later call for this visit would take the failed list for a loaded one.
    m_openVisit = ghid.trimmed();
    // The export window shows the lines row by row as the list opens.
    const bool hold = m_member != HistoryMember::Export;
    if (hold)
        ++m_hold;
    try {
        QueryCfzl.Open();
        LayGridColumns(DBGridEhCfzl, m_orders);
        // The columns exist once the list has been read.
        DBGridEhCfzl->setColumnFooter(m_orders->columnOf(QStringLiteral("CFLSH0")),
                                      {TDBGridEh::fvtStaticText, QStringLiteral("合计：")});
        DBGridEhCfzl->setColumnFooter(m_orders->columnOf(QStringLiteral("CFZJE0")), {TDBGridEh::fvtSum, QString()});
        if (!QueryCfzl.IsEmpty())
            SetGridCurrentRow(DBGridEhCfzl, 0);
    } catch (...) {
        m_openVisit.clear();
        if (hold)
            --m_hold;
        throw;
    }
    if (hold)
        --m_hold;
    QueryCfzlAfterScroll();
}

void THistoryOrdersTab::QueryCfzlAfterScroll()
{
    const int row = GridCurrentRow(DBGridEhCfzl);
    if (!QueryCfzl.Active() || row < 0)
        return;
    const QString no = ordersText(GridRowValue(DBGridEhCfzl, row, QStringLiteral("CFLSH0")));
    // The hospital list passes over rows without a number.
    if (m_member == HistoryMember::Hospital && no.isEmpty())
        return;
    // CFBZ00 "1" marks a prescription; any other value is handled as a treatment request, with its
    // own query, tab and view.
    const bool prescription = ordersText(GridRowValue(DBGridEhCfzl, row, QStringLiteral("CFBZ00"))) == QStringLiteral("1");
    // The query of the other kind is closed as well, so no lines of an earlier order stay behind
    // on the hidden tab.
    TGridQuery& lines = prescription ? QueryCfmx : Queryzlmx;
    (prescription ? Queryzlmx : QueryCfmx).Close();
    PgConMx->setTabVisible(0, prescription);
    PgConMx->setTabVisible(1, !prescription);
    lines.Close();
    lines.SQL = prescription ? QStringLiteral("select * from VW_YS_BSCFMX where cflsh0=?")
                             : QStringLiteral("select * from VW_YS_BSZLMX where cflsh0=?");
    lines.Params = {no};
    lines.Open();
    LayGridColumns(prescription ? DBGridEhCfmx : DBGridEhZlmx, prescription ? m_drugLines : m_itemLines);
}

// Collects the ticked rows in the order the grid shows them. A closed list, or one without ticks,
// gives an empty result.
QList<TImportOrder> THistoryOrdersTab::TickedOrders() const
{
    QList<TImportOrder> out;
    if (!QueryCfzl.Active())
        return out;
    for (int r = 0; r < GridRowCount(DBGridEhCfzl); ++r) {
        if (ordersText(GridRowValue(DBGridEhCfzl, r, QStringLiteral("YYBZ00"))) != QStringLiteral("Y"))
            continue;
        // The values are matched by position: kind, category, number, name. All four are strings,
        // so a swapped pair would still compile.
        out << TImportOrder{ordersText(GridRowValue(DBGridEhCfzl, r, QStringLiteral("CFBZ00"))),
                            ordersText(GridRowValue(DBGridEhCfzl, r, QStringLiteral("CFLB00"))),
                            ordersText(GridRowValue(DBGridEhCfzl, r, QStringLiteral("CFLSH0"))),
                            ordersText(GridRowValue(DBGridEhCfzl, r, QStringLiteral("CFMC00")))};
    }
    return out;
}

void THistoryOrdersTab::ClearTicks()
{
    // Outside the patient history there is no tick column, and nothing is done.
    const int c = m_orders->columnOf(QStringLiteral("YYBZ00"));
    if (c < 0)
        return;
    // The ticks are cleared through the column model's check role, the way the grid itself changes
    // them, and not by writing to the query.
    for (int r = 0; r < m_orders->rowCount(); ++r)
        m_orders->setData(m_orders->index(r, c), Qt::Unchecked, Qt::CheckStateRole);
}

// C++ takes the first handler that fits, so DbError stands before the general one and keeps its
// own display. The title comes from the top-level window, since the tab itself has none.
template <class F> void THistoryOrdersTab::guardedAction(F&& step)
{
    try {
        step();
    } catch (const DbError& e) {
        ShowDBError(window()->windowTitle(), e);
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

// Gives an empty string when the list is closed or has no current row, so a comparison with a code
// then simply fails.
QString THistoryOrdersTab::currentValue(const char* field) const
{
    const int row = GridCurrentRow(DBGridEhCfzl);
    if (!QueryCfzl.Active() || row < 0)
        return {};
    return ordersText(GridRowValue(DBGridEhCfzl, row, QLatin1String(field)));
}

void THistoryOrdersTab::PopupMenu1Popup()
{
    // Every entry is hidden first and the rules below only switch entries on. An early return
    // therefore leaves hidden whatever has not been allowed by then.
    for (QAction* a : PopupMenu1->actions())
        a->setVisible(false);
    if (!QueryCfzl.Active() || QueryCfzl.IsEmpty() || GridCurrentRow(DBGridEhCfzl) < 0)
        return;
    const bool patient = m_member == HistoryMember::Patient;
    const bool exporting = m_member == HistoryMember::Export;
    // Only the ordering doctor acts on an order, except in the one-patient history, which
    // shows the patient's whole history.
    if (!patient && currentValue("KDYS00") != QString::number(Login().CurEmpNo))
        return;
    const QString kind = currentValue("CFBZ00");
    const QString state = currentValue("ZT0000");
    // A filled CXCFH0 marks an order that already has a reversal. It rules out voiding and a
    // further request for reversal, and for an early treatment request it opens the withdrawal
    // instead.
    const bool reversed = !currentValue("CXCFH0").isEmpty();
    // The setting 'Y' takes the reversal away in the patient history only, for prescriptions in
    // state "1" and treatment requests in state "2"; the other windows ignore it.
    const bool refundAllowed = !patient || WsParams.YS_brcx != 'Y';
    MnuRefresh->setVisible(patient);
    if (kind == QStringLiteral("1")) {
        N1->setVisible(true);
        // Saving as a template: an order written, charged or dispensed, not reversed.
        NCFSaveAsMB->setVisible(!patient && !exporting && !reversed &&
                                (state == QStringLiteral("0") || state == QStringLiteral("1") ||
                                 state == QStringLiteral("2")));
        // A prescription in state "0" is voided, one in state "1" is reversed. Only the export
        // window offers the reversal in state "0" as well.
        if (state == QStringLiteral("0") && !reversed) {
            Nzf->setVisible(true);
            NCxsq->setVisible(exporting);
        } else if (state == QStringLiteral("1") && !reversed) {
            NCxsq->setVisible(refundAllowed);
        }
        return;
    }
    if (kind != QStringLiteral("2"))
        return;
    N1->setVisible(patient);
    // For treatment requests both "0" and "1" count as early: voiding is offered in either state,
    // while a prescription can be voided in state "0" only.
    const bool early = state == QStringLiteral("0") || state == QStringLiteral("1");
    if (early && !reversed) {
        Nzf->setVisible(true);
        NCxsq->setVisible(exporting);
    } else if (early && reversed) {
        NCxcxsq->setVisible(true);
    } else if (state == QStringLiteral("2") && !reversed) {
        // A days limit of "0" is none; a request older than the limit is no longer reversed
        // here. The export window has no limit.
        const QString limit = WsParams.YS_BSCXJMXMCXYXTS.trimmed();
        bool ok = false;
        const int days = limit.toInt(&ok);
        // With a limit of "7" a request with KDJGTS 6 passes and one with 7 does not, as the limit
        // must be greater. A limit that is no number leaves ok false and, outside the export
        // window, the entry hidden.
        const bool inTime = exporting || limit == QStringLiteral("0") || (ok && days > currentValue("KDJGTS").toInt());
        NCxsq->setVisible(inTime && refundAllowed);
    }
    // The report entries depend on the state alone, so they also appear for a request that has a
    // reversal. The focus is required because the handlers pass the order number only while the
    // grid has it.
    const bool reached = state == QStringLiteral("2") || state == QStringLiteral("3") || state == QStringLiteral("4");
    if (DBGridEhCfzl->hasFocus() && reached) {
        MyTwbg->setVisible(true);
        Mywzbg->setVisible(true);
        MyTxll->setVisible(true);
    }
    // Category "4" is the laboratory. It separates the two result entries of the patient history:
    // exams need state "4", laboratory results a connected LIS and a setting other than 'N'.
    const bool lab = currentValue("CFLB00") == QStringLiteral("4");
    if (patient) {
        NCkjcjg->setVisible(!lab && state == QStringLiteral("4"));
        NCkjyjg->setVisible(lab && LisConnected && WsParams.XT_GZYJJYXTJK != 'N');
    } else if (DBGridEhCfzl->hasFocus() && lab) {
        NGzJyjgck->setVisible(LabReportOffered());
    }
}

void THistoryOrdersTab::MyTwbgClick()
{
    TResultRequest r;
    r.visitId = currentValue("GHID00");
    // Without the focus the number stays empty and the viewer gets the visit alone. MyTxllClick
    // and NGzJyjgckClick follow the same rule.
    r.requestNo = DBGridEhCfzl->hasFocus() ? currentValue("CFLSH0") : QString();
    OpenImageTextReport(ordersSession(), r);
}

void THistoryOrdersTab::MyTxllClick()
{
    TResultRequest r;
    r.visitId = currentValue("GHID00");
    r.requestNo = DBGridEhCfzl->hasFocus() ? currentValue("CFLSH0") : QString();
    OpenImageBrowse(ordersSession(), r);
}

void THistoryOrdersTab::MywzbgClick()
{
    if (!DBGridEhCfzl->hasFocus())
        return;
    // OpenTextReport gets the windows through the IResultWindows interface, so it can show a
    // report without knowing the widgets used here.
    TOrdersResultWindows windows(this);
    OpenTextReport(ordersSession(), windows, currentValue("CFLSH0"));
}

void THistoryOrdersTab::NCkjcjgClick()
{
    // The menu offers this entry in state "4" only; the test here keeps the rule should the
    // handler be reached in another way.
    if (currentValue("ZT0000") != QStringLiteral("4"))
        return;
    TOrdersResultWindows windows(this);
    OpenExamReport(ordersSession(), windows, currentValue("CFLSH0"));
}

void THistoryOrdersTab::NCxsqClick()
{
    if (!QueryCfzl.Active() || QueryCfzl.IsEmpty())
        return;
    const QString no = currentValue("CFLSH0");
    const QString name = currentValue("CFMC00");
    DbSession& db = ordersSession();
    if (currentValue("CFBZ00") == QStringLiteral("1")) {
        // The question comes before the unit of work begins, so no transaction stays open while
        // the box waits for an answer.
        if (ShowYesNo(QStringLiteral("是否真的要对处方“") + name + QStringLiteral("”等进行申请冲消"),
                      QStringLiteral("冲销申请确认"))) {
            UnitOfWork work(db);
            QString lines;
            // Prescription tables are searched with the number passed through PadKey with 16,
            // request tables and routines with NumberOrNull. The same order number must take the
            // form its table expects, or no row is found.
            DbResult q = db.exec(QStringLiteral("select CFID00 from YS_CFMX00 where CFLSH0=? order by CFID00"),
                                 {PadKey(no, 16)});
            // Each line id is followed by a star, the last one too: ids 12 and 15 give "12*15*".
            while (q.next())
                lines += q.text(0).trimmed() + QLatin1Char('*');
            db.exec(QStringLiteral("select * from SP_YS_CFTY(?, ?, ?, 0)"), {PadKey(no, 16), lines, Login().CurEmpNo});
            work.commit();
        }
    } else if (ShowYesNo(QStringLiteral("是否真的要对医技单“") + name + QStringLiteral("”进行冲消申请"),
                         QStringLiteral("冲销申请确认"))) {
        // A treatment request is reversed as a whole, so no line ids are gathered; the routine
        // gets the request, the employee and the department.
        UnitOfWork work(db);
        db.exec(QStringLiteral("select SP_YS_YJYWCX(?, ?, ?)"), {NumberOrNull(no), Login().CurEmpNo, Login().CurDeptNo});
        work.commit();
    }
    // Also after No: the list is read again.
    if (ReopenOrders)
        ReopenOrders();
}

void THistoryOrdersTab::NCxcxsqClick()
{
    if (!QueryCfzl.Active() || QueryCfzl.IsEmpty())
        return;
    // Read before the list is reopened, because the message after the commit still names the
    // order.
    const QString name = currentValue("CFMC00");
    // After No nothing is changed and the list is not read again, unlike in NCxsqClick.
    if (!ShowYesNo(QStringLiteral("是否真的要撤销医技单“") + name + QStringLiteral("”的冲消申请"),
                   QStringLiteral("撤销冲销申请确认")))
        return;
    DbSession& db = ordersSession();
    {
        // The withdrawal is committed here: no work of it stays open after the action.
        UnitOfWork work(db);
        db.exec(QStringLiteral("select SP_YJ_CXCX00(?, ?, ?, 'N')"),
                {NumberOrNull(currentValue("CFLSH0")), Login().CurEmpNo, Login().CurDeptNo});
        work.commit();
    }
    ShowInfo(QStringLiteral("成功撤销“") + name + QStringLiteral("”的冲消申请!"));
    if (ReopenOrders)
        ReopenOrders();
}

void THistoryOrdersTab::NzfClick()
{
    if (!QueryCfzl.Active() || QueryCfzl.IsEmpty())
        return;
    // The state the list showed may be old: the void decides by the state it reads under
    // the order's lock, and a refusal comes after that work has ended.
    const QString refusal = VoidHistoryOrder(ordersSession(), currentValue("CFBZ00") == QStringLiteral("1"),
                                             currentValue("CFLSH0"), currentValue("CFMC00"));
    if (!refusal.isEmpty())
        ShowWarning(refusal);
    // The list is read again after a refusal too, so that it shows the state on which the refusal
    // was based.
    if (ReopenOrders)
        ReopenOrders();
}

void THistoryOrdersTab::NGzJyjgckClick()
{
    TResultRequest r;
    r.visitId = currentValue("GHID00");
    r.requestNo = DBGridEhCfzl->hasFocus() ? currentValue("CFLSH0") : QString();
    // Besides the visit and the request, this viewer gets the row's card number.
    OpenLabRowReport(ordersSession(), r, currentValue("ICKH00"));
}

void THistoryOrdersTab::DBGridEhCfzlDblClick()
{
    if (!QueryCfzl.Active() || QueryCfzl.IsEmpty() || GridCurrentRow(DBGridEhCfzl) < 0)
        return;
    const bool lab = currentValue("CFLB00") == QStringLiteral("4");
    // In the patient history a double click opens the laboratory add-in only for a laboratory
    // order with the setting "Y"; in the other cases it filters the list by the current column. A
    // laboratory order without a card number does neither.
    if (m_member == HistoryMember::Patient) {
        if (WsParams.ESYJJK == QStringLiteral("Y") && lab) {
            const QString card = currentValue("ICKH00");
            if (!card.isEmpty())
                LisAddInLoad(card);
        } else {
            DbGridEhFilter2->FilterCurrentColumn();
        }
        return;
    }
    // Elsewhere the add-in does not replace the result window: openLabResults runs after it. The
    // export window skips the add-in.
    if (lab) {
        if (m_member != HistoryMember::Export && WsParams.ESYJJK == QStringLiteral("Y"))
            LisAddInLoad(currentValue("ICKH00"));
        openLabResults();
        return;
    }
    if (currentValue("ZT0000") == QStringLiteral("4")) {
        TOrdersResultWindows windows(this);
        OpenExamReport(ordersSession(), windows, currentValue("CFLSH0"));
    }
}

void THistoryOrdersTab::N1Click()
{
    if (!QueryCfzl.Active() || QueryCfzl.IsEmpty())
        return;
    DbSession& db = ordersSession();
    // The callback may be unset. A blank id is bound as null, matches no patient and so ends at
    // the insurance test below.
    const QString patientId = HistoryPatientId ? HistoryPatientId().trimmed() : QString();
    if (db.scalar(QStringLiteral("select FBBH00 from BM_BRXXB0 where BRID00=?"),
                  {patientId.isEmpty() ? QVariant() : QVariant(patientId)})
            .toString()
            .trimmed() != QStringLiteral("3"))
        return;  // only insurance patients have special diseases
    const QString no = currentValue("CFLSH0");
    const bool request = currentValue("CFBZ00") == QStringLiteral("2");
    // Treatment requests can be changed in the patient history only, which matches the menu's rule
    // for this entry.
    if (request && m_member != HistoryMember::Patient)
        return;
    Tfmtsbzxg dialog(this);
    FillExpandComboBox(dialog.EComboBYBTSBZ, "BM_TSBZB0", QString(),
                       "MC0000", "BH0000", 0, true, {}, &db);
    // A request's current disease is looked up by its name MC0000 in the disease table, while a
    // prescription keeps the code itself in TSBZBH.
    const QString current =
        request ? db.scalar(QStringLiteral("select a.BH0000 from BM_TSBZB0 a, YJ_YW0000 b where b.MC0000=a.MC0000 "
                                           "and b.YJDJH0=?"),
                            {NumberOrNull(no)})
                      .toString()
                      .trimmed()
                : db.scalar(QStringLiteral("select TSBZBH from YS_CFXXB0 where CFLSH0=?"), {PadKey(no, 16)})
                      .toString()
                      .trimmed();
    dialog.EComboBYBTSBZ->selectValue(current);
    // When the order has no disease yet, or one that the list lacks, nothing is selected and the
    // first entry is preset.
    if (dialog.EComboBYBTSBZ->currentIndex() < 0)
        dialog.EComboBYBTSBZ->setCurrentIndex(0);
    if (RunModal(&dialog) != 1)
        return;
    const QString code = dialog.EComboBYBTSBZ->currentValue();
    // Begun only after the dialog has closed, so no transaction waits for the user's choice.
    UnitOfWork work(db);
    if (request) {
        // A request stores code and name together; both come from the same list entry and must be
        // written together, as the lookup above goes by the name.
        db.exec(QStringLiteral("update YJ_YW0000 set BH0000=?, MC0000=? where YJDJH0=?"),
                {code, dialog.EComboBYBTSBZ->currentText(), NumberOrNull(no)});
    } else {
        // The code is kept in two tables for a prescription. Both updates belong to one unit of
        // work, so that the two copies do not drift apart.
        db.exec(QStringLiteral("update YS_CFXXB0 set TSBZBH=? where CFLSH0=?"), {code, PadKey(no, 16)});
        db.exec(QStringLiteral("update YF_MZCF00 set TSBZBH=? where CFLSH0=?"), {code, PadKey(no, 16)});
    }
    work.commit();
}

void THistoryOrdersTab::openLabResults()
{
    // The test is repeated here because the double click calls this without the menu's check for a
    // connection.
    if (!LisConnected || currentValue("CFLB00") != QStringLiteral("4"))
        return;
    const QString group = currentValue("YJFZH0");
    // 'Y' opens the result search for the row's group with the server's date, not the
    // workstation's; 'X' shows the group's report under the card number of the logged-in user.
    // Other values open nothing.
    if (WsParams.XT_GZYJJYXTJK == 'Y')
        OpenLisResultSearch(ConnectedLisObjects(), group, ServerNow().date());
    else if (WsParams.XT_GZYJJYXTJK == 'X')
        ConnectedLisObjects().ShowReport(Login().CurCardNo, group);
}

void THistoryOrdersTab::NCkjyjgClick()
{
    openLabResults();
}

void THistoryOrdersTab::MnuRefreshClick()
{
    // Undoes the filter set by a double click; no query runs here.
    DbGridEhFilter2->ClearFilter();
}

void THistoryOrdersTab::NCFSaveAsMBClick()
{
    if (!QueryCfzl.Active() || QueryCfzl.IsEmpty() || currentValue("CFBZ00") != QStringLiteral("1"))
        return;
    const QString category = currentValue("CFLB00");
    int kind;
    QString doses;
    // Categories "0" and "1" are saved as a western template and "2" as a herbal one; for other
    // categories no dialog opens.
    if (category == QStringLiteral("0") || category == QStringLiteral("1")) {
        kind = SaveWestern;
    } else if (category == QStringLiteral("2")) {
        kind = SaveHerbal;
        // The doses before "剂" of the quantity; three when it names none.
        const QString quantity = currentValue("SL0000");
        // "7剂" has the sign at position 1, so the text left of it gives "7"; a quantity of "7"
        // without the sign gives the default "3".
        const int at = quantity.indexOf(QStringLiteral("剂"));
        doses = at < 0 ? QStringLiteral("3") : quantity.left(at).trimmed();
    } else {
        return;
    }
    TfrmYs_SaveAsYzmb dialog(kind, currentValue("CFLSH0"), this);
    // Only a herbal template takes a number of doses. It is filled in before the dialog runs, so
    // the user sees it and can change it.
    if (kind == SaveHerbal)
        dialog.EdtTs->setText(doses);
    RunModal(&dialog);
}
