/*
 * Shows drug aliases in a read-only grid that can be filtered, refreshed and printed. The
 * constructor ties the cached rows, the grid, its filter and its agent together; no query runs
 * until the first show, which calls BtnRefreshClick. That method loads m_rows from DrugAliasRows,
 * drops the filter and puts the cursor back. The handlers work on the grid's own model, thus on
 * the rows currently shown, and not on m_rows directly.
 */
#include "dictionaries/TfrmYs_YPBMCX.h"

#include "common/DbErrorText.h"
#include "dictionaries/DictionaryControls.h"
#include "dictionaries/DictionaryQueries.h"
#include "db/DbError.h"
#include "db/SqlRoutines.h"
#include "login/SessionContext.h"
#include "print/GridReport.h"
#include "widgets/CachedRowsModel.h"
#include "widgets/DataGrids.h"
#include "widgets/GridFilter.h"
#include "widgets/GridNavigator.h"
#include "widgets/GridRoutines.h"

#include <QHeaderView>
#include <QLabel>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// m_db is held as a reference, so the session has to outlive the window. Nothing is read from it
// here.
TfrmYs_YPBMCX::TfrmYs_YPBMCX(DbSession& db, QWidget* parent) : TfrmOperateModel(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmYs_YPBMCX"));
    setWindowTitle(QStringLiteral("药品别名查询"));
    auto* bar = new QToolBar(this);
    ui.TBtnLocate = DictToolButton(bar, "TBtnLocate", QStringLiteral("过滤(&F)"));
    ui.BtnRefresh = DictToolButton(bar, "BtnRefresh", QStringLiteral("刷新(&R)"));
    ui.BtnSelect = DictToolButton(bar, "BtnSelect", QStringLiteral("选项(&O)"));
    ui.BtnPrint = DictToolButton(bar, "BtnPrint", QStringLiteral("打印(&P)"));
    ui.BtnExit = DictToolButton(bar, "BtnExit", QStringLiteral("退出(&X)"));
    // Help is shown and has nothing to show.
    ui.BtnHelp = DictToolButton(bar, "BtnHelp", QStringLiteral("帮助(&H)"));
    m_rows = new CachedRowsModel(this);
    // Column positions matter: BtnRefreshClick finds a row by positions 0 (YPBM00) and 5 (BMMC00),
    // and the footers sit on 0 and 1. A column inserted before one of these means changing those
    // numbers too.
    m_rows->setColumns(
        {DictColumn("YPBM00", QStringLiteral("药品编码")), DictColumn("YPMC00", QStringLiteral("药品名称")),
         DictColumn("PYSM00", QStringLiteral("拼音首码")), DictColumn("WBSM00", QStringLiteral("五笔首码")),
         DictColumn("YPGG00", QStringLiteral("药品规格")), DictColumn("BMMC00", QStringLiteral("别名名称")),
         DictColumn("BMPYSM", QStringLiteral("拼音首码")), DictColumn("BMWBSM", QStringLiteral("五笔首码"))});
    ui.DBGridEh1 = new TDBGridEh(this);
    ui.DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    ui.DBGridEh1->setModel(m_rows);
    ui.DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui.DbGridEhFilter1 = new TDbGridEhFilter(this);
    ui.DbGridEhFilter1->DbGridEh = ui.DBGridEh1;
    GridFilterModel(ui.DBGridEh1);
    ui.DBGridEh1->setColumnFooter(0, {TDBGridEh::fvtStaticText, QStringLiteral("合  计")});
    ui.DBGridEh1->setColumnFooter(1, {TDBGridEh::fvtCount, QString()});
    ui.DBGridEhAgent1 = new TDBgridEhAgent(this);
    // The agent is given its grid before AgentCreate runs.
    ui.DBGridEhAgent1->Source = ui.DBGridEh1;
    ui.DBGridEhAgent1->AgentCreate();
    bar->addSeparator();
    bar->addWidget(NewGridNavigator(this, ui.DBGridEh1));
    // Title clicks set the sort marks only: the rows keep the statement's order.
    ui.DBGridEh1->horizontalHeader()->setSectionsClickable(true);
    connect(ui.DBGridEh1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        QHeaderView* h = ui.DBGridEh1->horizontalHeader();
        // Read before the mark is switched on, since it asks whether one is already showing. Three
        // clicks on column 2 give ascending, descending, ascending; a click on column 4 then
        // starts at ascending again.
        const bool again = h->isSortIndicatorShown() && h->sortIndicatorSection() == column;
        h->setSortIndicatorShown(true);
        h->setSortIndicator(column, again && h->sortIndicatorOrder() == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                                           : Qt::AscendingOrder);
    });
    ui.StatusBar1 = new QLabel(this);
    ui.StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(ui.DBGridEh1, 1);
    layout->addWidget(ui.StatusBar1);
    connect(ui.TBtnLocate, &QToolButton::clicked, this, &TfrmYs_YPBMCX::TBtnLocateClick);
    connect(ui.BtnRefresh, &QToolButton::clicked, this, &TfrmYs_YPBMCX::BtnRefreshClick);
    connect(ui.BtnSelect, &QToolButton::clicked, this, [this] { ui.DBGridEhAgent1->Execute(); });
    connect(ui.BtnPrint, &QToolButton::clicked, this, &TfrmYs_YPBMCX::BtnPrintClick);
    connect(ui.BtnExit, &QToolButton::clicked, this, &QWidget::close);
}

void TfrmYs_YPBMCX::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    // Spontaneous events come from the window system, such as a restore after minimising, and must
    // not start a query. m_shown is set before the reading, so a first reading that fails is not
    // repeated by a later show; the refresh button does that.
    if (e->spontaneous() || m_shown)
        return;
    m_shown = true;
    BtnRefreshClick();
}

void TfrmYs_YPBMCX::BtnRefreshClick()
{
    // The row under the cursor is found again after the reading, when it is still there.
    const QModelIndex at = ui.DBGridEh1->currentIndex();
    // Both texts are copied out now because loading replaces the rows behind the index. The row
    // number belongs to the grid's model, which under a filter may count differently from m_rows,
    // so that model is asked.
    const QString code = at.isValid() ? ui.DBGridEh1->model()->index(at.row(), 0).data().toString() : QString();
    const QString alias = at.isValid() ? ui.DBGridEh1->model()->index(at.row(), 5).data().toString() : QString();
    try {
        // DrugAliasRows is evaluated before load is entered, so when the query throws, the old
        // rows, the filter and the status text stay as they were.
        m_rows->load(DrugAliasRows(m_db));
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return;
    }
    // With the conditions gone their text in the status bar goes too, and the search below runs
    // over the full set of rows.
    ui.DbGridEhFilter1->ClearFilter();
    ui.StatusBar1->clear();
    AutoFitGridColumns(ui.DBGridEh1);
    const QAbstractItemModel* m = ui.DBGridEh1->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        // The code alone does not name a row: a drug with aliases A and B has two rows with one
        // code, so the alias is compared as well. The first match wins. An empty code means that
        // no row, or one without a code, was current, and leads to the first row instead.
        if (!code.isEmpty() && m->index(r, 0).data().toString() == code && m->index(r, 5).data().toString() == alias) {
            ui.DBGridEh1->setCurrentIndex(m->index(r, std::max(0, at.column())));
            return;
        }
    }
    if (m->rowCount() > 0)
        ui.DBGridEh1->setCurrentIndex(m->index(0, 0));
}

void TfrmYs_YPBMCX::TBtnLocateClick()
{
    ui.DbGridEhFilter1->FilterCurrentColumn();
    // Built from the filter after the call and replacing the former text, so it does not pile up
    // over several conditions.
    ui.StatusBar1->setText(QStringLiteral("查询条件为:") + ui.DbGridEhFilter1->GetFilterText());
}

void TfrmYs_YPBMCX::BtnPrintClick()
{
    // Counts the rows of the grid's model, so a filter that hides every row also stops the
    // printing.
    if (ui.DBGridEh1->model()->rowCount() == 0)
        return;
    ShowGridReport(ui.DBGridEh1, Login().HospitalName + QStringLiteral("药品别名信息"), QString(),
                   QStringLiteral("操作员:") + Login().CurEmpName + QStringLiteral("        打印日期：") +
                       ServerNow().date().toString(QStringLiteral("yyyy-MM-dd")),
                   {}, {}, {}, QStringLiteral("第: &[Page] 页"));
}
