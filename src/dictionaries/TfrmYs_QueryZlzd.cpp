/*
 * Links a class tree, an item grid and a charge grid, each feeding the next. Choosing a node sets
 * SelectedCode and runs ListItems, which loads the items and then calls ListCharges for the
 * current one. The link also runs backwards: moving through the item grid makes the tree select
 * the item's class. m_quiet keeps these two directions from setting each other off, so code that
 * changes the tree or the items itself raises it first. CodeList ties the tree to the codes by
 * node position and must stay in step with it.
 */
#include "dictionaries/TfrmYs_QueryZlzd.h"

#include "common/DbErrorText.h"
#include "dictionaries/DictionaryControls.h"
#include "dictionaries/DictionaryQueries.h"
#include "db/DbError.h"
#include "widgets/CachedRowsModel.h"
#include "widgets/CodeTree.h"
#include "widgets/DictGrid.h"
#include "widgets/DataGrids.h"
#include "widgets/GridFilter.h"
#include "widgets/GridNavigator.h"

#include <QAbstractProxyModel>
#include <QCheckBox>
#include <QShowEvent>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Values and shown names are paired by position, "Y" with "是" and "N" with "否".
const QStringList kZlzdYes{QStringLiteral("Y"), QStringLiteral("N")};
const QStringList kZlzdYesNames{QStringLiteral("是"), QStringLiteral("否")};

}  // namespace

TfrmYs_QueryZlzd::TfrmYs_QueryZlzd(DbSession& db, QWidget* parent) : TfrmOperateModel(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmYs_QueryZlzd"));
    setWindowTitle(QStringLiteral("诊疗项目字典查询"));
    auto* bar = new QToolBar(this);
    ui.TBtnFilter = DictToolButton(bar, "TBtnFilter", QStringLiteral("过滤(&F)"));
    ui.TBtnRefresh = DictToolButton(bar, "TBtnRefresh", QStringLiteral("刷新(&R)"));
    ui.TBtnExit = DictToolButton(bar, "TBtnExit", QStringLiteral("退出(&X)"));
    ui.chk_ytj = new QCheckBox(QStringLiteral("包含已停用"), bar);
    ui.chk_ytj->setObjectName(QStringLiteral("chk_ytj"));
    bar->addWidget(ui.chk_ytj);

    m_items = new CachedRowsModel(this);
    m_items->setColumns(
        {DictColumn("ZLXMJC", QStringLiteral("项目简称")), DictColumn("ZLXMBH", QStringLiteral("项目编号")),
         DictColumn("LBBZ00", QStringLiteral("类别"),
                    DictColumnLook().picks({QStringLiteral("0"), QStringLiteral("1")},
                                           {QStringLiteral("类别"), QStringLiteral("项目")})),
         DictColumn("GDXMBZ", QStringLiteral("含固定项目"), DictColumnLook().picks(kZlzdYes, kZlzdYesNames)),
         DictColumn("FBZXBZ", QStringLiteral("分步"), DictColumnLook().picks(kZlzdYes, kZlzdYesNames)),
         DictColumn("DW0000", QStringLiteral("单位")), DictColumn("WBSM00", QStringLiteral("五笔码")),
         DictColumn("PYSM00", QStringLiteral("拼音码")), DictColumn("JE", QStringLiteral("金额")),
         DictColumn("LBBH00", QStringLiteral("项目类别"),
                    DictColumnLook().picks({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("3")},
                                           {QStringLiteral("护理"), QStringLiteral("描述"), QStringLiteral("药品")})),
         DictColumn("JGDW00", QStringLiteral("结果单位")), DictColumn("CKZ000", QStringLiteral("参考值")),
         DictColumn("XXMS00", QStringLiteral("项目详细描述")), DictColumn("QYRQ00", QStringLiteral("启用日期")),
         DictColumn("TZRQ00", QStringLiteral("停止日期")), DictColumn("BZ0000", QStringLiteral("备注"))});
    m_charges = new CachedRowsModel(this);
    m_charges->setColumns(
        {DictColumn("SFLB00", QStringLiteral("标志"),
                    DictColumnLook().picks({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")},
                                           {QStringLiteral("标准"), QStringLiteral("加收"), QStringLiteral("材料")})),
         DictColumn("XMMC00", QStringLiteral("收费项目名称")), DictColumn("SFJE00", QStringLiteral("收费金额")),
         DictColumn("GDBZ00", QStringLiteral("主项"), DictColumnLook().picks(kZlzdYes, kZlzdYesNames)),
         DictColumn("FJFYBZ", QStringLiteral("附加"), DictColumnLook().picks(kZlzdYes, kZlzdYesNames)),
         DictColumn("BQSFBZ", QStringLiteral("病区收入"), DictColumnLook().picks(kZlzdYes, kZlzdYesNames)),
         DictColumn("SFCS00", QStringLiteral("倍数")), DictColumn("GJBM00", QStringLiteral("国家编码")),
         DictColumn("BZ0000", QStringLiteral("备注")), DictColumn("TCJE00", QStringLiteral("现金额"))});

    ui.TrVwZlxmlb = new QTreeWidget(this);
    ui.TrVwZlxmlb->setObjectName(QStringLiteral("TrVwZlxmlb"));
    ui.TrVwZlxmlb->setHeaderHidden(true);
    auto* right = new QSplitter(Qt::Vertical, this);
    ui.DBGridEhZlxm = new TDBGridEh(right);
    ui.DBGridEhZlxm->setObjectName(QStringLiteral("DBGridEhZlxm"));
    ui.DBGridEhZlxm->setModel(m_items);
    ui.DBGridEhZlxm->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui.DBGridEhZlxm->setColumnFooter(0, {TDBGridEh::fvtStaticText, QStringLiteral("共有记录数：")});
    ui.DBGridEhZlxm->setColumnFooter(1, {TDBGridEh::fvtCount, QString()});
    ui.DBGridEhSfxm = new DictGrid(right);
    ui.DBGridEhSfxm->setObjectName(QStringLiteral("DBGridEhSfxm"));
    ui.DBGridEhSfxm->setModel(m_charges);
    ui.DBGridEhSfxm->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui.DbGridEhFilter1 = new TDbGridEhFilter(this);
    ui.DbGridEhFilter1->DbGridEh = ui.DBGridEhZlxm;
    GridFilterModel(ui.DBGridEhZlxm);
    bar->addSeparator();
    bar->addWidget(NewGridNavigator(this, ui.DBGridEhZlxm));
    auto* split = new QSplitter(this);
    split->addWidget(ui.TrVwZlxmlb);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(split, 1);

    connect(ui.TBtnFilter, &QToolButton::clicked, this, [this] { ui.DbGridEhFilter1->FilterCurrentColumn(); });
    connect(ui.TBtnRefresh, &QToolButton::clicked, this, [this] { ui.DbGridEhFilter1->ClearFilter(); });
    connect(ui.TBtnExit, &QToolButton::clicked, this, &QWidget::close);
    // clicked comes from the user's own click and not from setChecked, so setting the box in code
    // does not reload the tree.
    connect(ui.chk_ytj, &QCheckBox::clicked, this, &TfrmYs_QueryZlzd::chk_ytjClick);
    connect(ui.TrVwZlxmlb, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!m_quiet)
            TrVwZlxmlbChange();
    });
    // Connected after GridFilterModel, since a view given another model also gets another
    // selection model and this connection would be left on the old one.
    connect(ui.DBGridEhZlxm->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (m_quiet)
            return;
        ListCharges();
        // While the grid leads, the tree follows the item's class without reading again.
        const int row = itemRow();
        // The focus tells the user's moves in the grid from row changes that come while working
        // elsewhere, such as in the tree; those must not move the tree's selection.
        if (ui.DBGridEhZlxm->hasFocus() && row >= 0)
            selectNodeOf(m_items->text(row, QStringLiteral("ZLXMBH")));
    });
}

void TfrmYs_QueryZlzd::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    if (e->spontaneous() || m_shown)
        return;
    m_shown = true;
    LoadTree();
}

void TfrmYs_QueryZlzd::LoadTree()
{
    // Any earlier choice is lost here, so a caller that wants it back has to save it first, as
    // chk_ytjClick does.
    SelectedCode = QStringLiteral("Z");
    // Filling the tree can change its selection, which would list items for a half-built tree. The
    // flag is lowered after the catch, so a failed query does not leave the window deaf to later
    // choices.
    m_quiet = true;
    try {
        CreateTreeView(TreatmentTreeRows(m_db, ui.chk_ytj->isChecked()), QStringLiteral("zlxmjc"), false, false,
                       CodeList, ui.TrVwZlxmlb, {}, {}, QStringLiteral("zlxmbh"));
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    m_quiet = false;
}

void TfrmYs_QueryZlzd::TrVwZlxmlbChange()
{
    QTreeWidgetItem* node = ui.TrVwZlxmlb->currentItem();
    if (!node)
        return;
    // value() returns an empty string for an index outside the list, where at() would not be
    // allowed.
    const QString code = CodeList.value(TreeAbsoluteIndex(node));
    // "Z" stands for all classes and becomes the empty code; any other code is passed on as it is.
    SelectedCode = code == QStringLiteral("Z") ? QString() : code;
    ListItems();
}

void TfrmYs_QueryZlzd::ListItems()
{
    // Loading and setting the current row would each call ListCharges through the row signal. With
    // the signal muted, the charges are read once, at the end, and also when the list is empty.
    m_quiet = true;
    try {
        m_items->load(TreatmentItemRows(m_db, SelectedCode, ui.chk_ytj->isChecked()));
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    // The index is taken from the grid's own model, which may be a filter over m_items; a view
    // accepts only indexes of the model it shows.
    if (m_items->rowCount() > 0)
        ui.DBGridEhZlxm->setCurrentIndex(ui.DBGridEhZlxm->model()->index(0, 0));
    m_quiet = false;
    ListCharges();
}

// Gives the current row as a row of m_items, or -1 when there is none. With a filter that leaves
// source rows 4 and 9, grid row 1 gives 9. Without a proxy the two numberings are the same.
int TfrmYs_QueryZlzd::itemRow() const
{
    const int row = ui.DBGridEhZlxm->currentIndex().row();
    auto* proxy = qobject_cast<QAbstractProxyModel*>(ui.DBGridEhZlxm->model());
    if (row < 0 || !proxy)
        return row;
    return proxy->mapToSource(proxy->index(row, 0)).row();
}

void TfrmYs_QueryZlzd::ListCharges()
{
    const int row = itemRow();
    const QString item = row >= 0 ? m_items->text(row, QStringLiteral("ZLXMID")).trimmed() : QString();
    try {
        m_charges->load(TreatmentChargeRows(m_db, item));
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
}

void TfrmYs_QueryZlzd::selectNodeOf(const QString& code)
{
    // Going backwards meets a child before its parent, so the closest class wins: with codes "01"
    // and "0102" in that order, item "010203" selects "0102". Empty codes are skipped because
    // every string starts with the empty one. If nothing matches, the selection stays as it is.
    for (qsizetype i = CodeList.size(); i-- > 0;) {
        if (!CodeList[i].isEmpty() && code.startsWith(CodeList[i])) {
            m_quiet = true;
            if (QTreeWidgetItem* node = TreeItemAt(ui.TrVwZlxmlb, int(i)))
                ui.TrVwZlxmlb->setCurrentItem(node);
            // Lowers the flag whatever it was before, so this method must not be called inside
            // another muted stretch.
            m_quiet = false;
            return;
        }
    }
}

void TfrmYs_QueryZlzd::chk_ytjClick()
{
    const QString remembered = SelectedCode;
    LoadTree();
    if (remembered.isEmpty() || remembered == QStringLiteral("Z"))
        return;
    // If the remembered class is no longer in the new tree, its nearest remaining parent is
    // selected, "01" for a lost "0102". The selection is made silently, so the items have to be
    // listed by the call that follows.
    selectNodeOf(remembered);
    TrVwZlxmlbChange();
}
