/*
 * Shows two read-only grids, the lower following the upper. The first showing of the window runs
 * FormShow, which loads the frequencies and goes to the first one; after that a change of the
 * current row runs ListTimes, which reads the times of that frequency by its PCID00. The upper
 * grid can be filtered, so its row numbers are mapped back before m_frequencies is asked for a
 * value.
 */
#include "dictionaries/TfrmYs_Pccx.h"

#include "common/DbErrorText.h"
#include "dictionaries/DictionaryControls.h"
#include "dictionaries/DictionaryQueries.h"
#include "db/DbError.h"
#include "widgets/CachedRowsModel.h"
#include "widgets/DictGrid.h"
#include "widgets/GridFilter.h"
#include "widgets/GridNavigator.h"
#include "widgets/GridRoutines.h"

#include <QShowEvent>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TfrmYs_Pccx::TfrmYs_Pccx(DbSession& db, QWidget* parent) : TfrmOperateModel(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmYs_Pccx"));
    setWindowTitle(QStringLiteral("频次字典查询"));
    auto* bar = new QToolBar(this);
    ui.TBtnQuery = DictToolButton(bar, "TBtnQuery", QStringLiteral("查询(&Q)"));
    ui.TBtnRefresh = DictToolButton(bar, "TBtnRefresh", QStringLiteral("刷新(&R)"));
    ui.TBtnExit = DictToolButton(bar, "TBtnExit", QStringLiteral("退出(&X)"));

    m_frequencies = new CachedRowsModel(this);
    m_frequencies->setColumns(
        {DictColumn("PCMC00", QStringLiteral("频次名称")), DictColumn("WBSM00", QStringLiteral("五笔首码")),
         DictColumn("PYSM00", QStringLiteral("拼音首码")), DictColumn("ZQCD00", QStringLiteral("周期长度")),
         DictColumn("ZQDW00", QStringLiteral("周期单位")), DictColumn("ZQCS00", QStringLiteral("周期总次数")),
         DictColumn("SM0000", QStringLiteral("说明")),
         DictColumn("YXBZ00", QStringLiteral("有效标志"),
                    DictColumnLook().picks({QStringLiteral("Y"), QStringLiteral("N")},
                                           {QStringLiteral("有效"), QStringLiteral("停用")}))});
    QStringList days, dayNames, hours, hourNames;
    const QStringList numerals{QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"),
                               QStringLiteral("五"), QStringLiteral("六"), QStringLiteral("七"), QStringLiteral("八"),
                               QStringLiteral("九"), QStringLiteral("十")};
    // The bound equals the number of numerals, which are indexed from 0: day 3 has the value "3",
    // takes numerals[2] and is shown as "第三天".
    for (int d = 1; d <= 10; ++d) {
        days << QString::number(d);
        dayNames << QStringLiteral("第") + numerals[d - 1] + QStringLiteral("天");
    }
    for (int h = 0; h <= 23; ++h) {
        hours << QString::number(h);
        hourNames << QString::number(h) + QStringLiteral("点");
    }
    m_times = new CachedRowsModel(this);
    m_times->setColumns({DictColumn("RQXS00", QStringLiteral("日期序数"), DictColumnLook().picks(days, dayNames)),
                         DictColumn("SJXS00", QStringLiteral("时间序数"), DictColumnLook().picks(hours, hourNames))});

    auto* split = new QSplitter(Qt::Vertical, this);
    ui.DBGridEhPCWH = new DictGrid(split);
    ui.DBGridEhPCWH->setObjectName(QStringLiteral("DBGridEhPCWH"));
    ui.DBGridEhPCWH->setModel(m_frequencies);
    ui.DBGridEhPCWH->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui.DBGridEhPCMXWH = new DictGrid(split);
    ui.DBGridEhPCMXWH->setObjectName(QStringLiteral("DBGridEhPCMXWH"));
    ui.DBGridEhPCMXWH->setModel(m_times);
    ui.DBGridEhPCMXWH->setEditTriggers(QAbstractItemView::NoEditTriggers);
    split->addWidget(ui.DBGridEhPCWH);
    split->addWidget(ui.DBGridEhPCMXWH);
    ui.DbGridEhFilter1 = new TDbGridEhFilter(this);
    ui.DbGridEhFilter1->DbGridEh = ui.DBGridEhPCWH;
    GridFilterModel(ui.DBGridEhPCWH);
    bar->addSeparator();
    bar->addWidget(NewGridNavigator(this, ui.DBGridEhPCWH));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(split, 1);

    connect(ui.TBtnQuery, &QToolButton::clicked, this, [this] { ui.DbGridEhFilter1->FilterCurrentColumn(); });
    // Works on the filter alone; FormShow is not run, so the frequencies are not read again.
    connect(ui.TBtnRefresh, &QToolButton::clicked, this, [this] { ui.DbGridEhFilter1->ClearFilter(); });
    connect(ui.TBtnExit, &QToolButton::clicked, this, &QWidget::close);
    // Qt gives a view a new selection model with each setModel, so this connection has to come
    // after the grid has got its final model.
    connect(ui.DBGridEhPCWH->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { ListTimes(); });
}

void TfrmYs_Pccx::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    // Spontaneous events come from the window system, as when a minimised window is restored.
    // m_shown limits loading to the first showing, so a window hidden and shown again keeps its
    // rows.
    if (e->spontaneous() || m_shown)
        return;
    m_shown = true;
    FormShow();
}

void TfrmYs_Pccx::FormShow()
{
    try {
        m_frequencies->load(FrequencyRows(m_db));
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return;
    }
    if (m_frequencies->rowCount() > 0)
        ui.DBGridEhPCWH->GoTo(0, 0);
    // Called outright because GoTo is skipped when there are no frequencies, and brings no row
    // change when row 0 is already current.
    ListTimes();
}

void TfrmYs_Pccx::ListTimes()
{
    const int row = ui.DBGridEhPCWH->currentIndex().row();
    // The times follow the frequency the grid shows, through its filter too.
    const QModelIndex source = row >= 0 ? ui.DBGridEhPCWH->model()->index(row, 0) : QModelIndex();
    // Stays empty when no row is current; the times are then queried with the empty id.
    QString id;
    // If the filter leaves only model rows 2 and 5, grid row 1 maps back to 5; using 1 directly
    // would list the times of another frequency.
    if (source.isValid())
        id = m_frequencies->text(GridSourceIndex(source).row(), QStringLiteral("PCID00")).trimmed();
    try {
        m_times->load(FrequencyTimeRows(m_db, id));
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
}
