#include "dictionaries/TfrmYs_QueryZlzd.h"

#include "common/DbErrorText.h"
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

CachedRowsModel::Column treatmentItemColumn(const char* field, const QString& title, const QStringList& codes = {},
                                            const QStringList& names = {})
{
    CachedRowsModel::Column c;
    c.field = QString::fromLatin1(field);
    c.title = title;
    c.readOnly = true;
    c.pickCodes = codes;
    c.pickNames = names;
    return c;
}

QToolButton* treatmentItemButton(QToolBar* bar, const char* name, const QString& caption)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(b);
    return b;
}

const QStringList kZlzdYes{QStringLiteral("Y"), QStringLiteral("N")};
const QStringList kZlzdYesNames{QStringLiteral("是"), QStringLiteral("否")};

}  // namespace

TfrmYs_QueryZlzd::TfrmYs_QueryZlzd(DbSession& db, QWidget* parent) : TfrmOperateModel(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmYs_QueryZlzd"));
    setWindowTitle(QStringLiteral("诊疗项目字典查询"));
    auto* bar = new QToolBar(this);
    ui.TBtnFilter = treatmentItemButton(bar, "TBtnFilter", QStringLiteral("过滤(&F)"));
    ui.TBtnRefresh = treatmentItemButton(bar, "TBtnRefresh", QStringLiteral("刷新(&R)"));
    ui.TBtnExit = treatmentItemButton(bar, "TBtnExit", QStringLiteral("退出(&X)"));
    ui.chk_ytj = new QCheckBox(QStringLiteral("包含已停用"), bar);
    ui.chk_ytj->setObjectName(QStringLiteral("chk_ytj"));
    bar->addWidget(ui.chk_ytj);

    m_items = new CachedRowsModel(this);
    m_items->setColumns(
        {treatmentItemColumn("ZLXMJC", QStringLiteral("项目简称")),
         treatmentItemColumn("ZLXMBH", QStringLiteral("项目编号")),
         treatmentItemColumn("LBBZ00", QStringLiteral("类别"), {QStringLiteral("0"), QStringLiteral("1")},
                             {QStringLiteral("类别"), QStringLiteral("项目")}),
         treatmentItemColumn("GDXMBZ", QStringLiteral("含固定项目"), kZlzdYes, kZlzdYesNames),
         treatmentItemColumn("FBZXBZ", QStringLiteral("分步"), kZlzdYes, kZlzdYesNames),
         treatmentItemColumn("DW0000", QStringLiteral("单位")), treatmentItemColumn("WBSM00", QStringLiteral("五笔码")),
         treatmentItemColumn("PYSM00", QStringLiteral("拼音码")), treatmentItemColumn("JE", QStringLiteral("金额")),
         treatmentItemColumn("LBBH00", QStringLiteral("项目类别"),
                             {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("3")},
                             {QStringLiteral("护理"), QStringLiteral("描述"), QStringLiteral("药品")}),
         treatmentItemColumn("JGDW00", QStringLiteral("结果单位")),
         treatmentItemColumn("CKZ000", QStringLiteral("参考值")),
         treatmentItemColumn("XXMS00", QStringLiteral("项目详细描述")),
         treatmentItemColumn("QYRQ00", QStringLiteral("启用日期")),
         treatmentItemColumn("TZRQ00", QStringLiteral("停止日期")),
         treatmentItemColumn("BZ0000", QStringLiteral("备注"))});
    m_charges = new CachedRowsModel(this);
    m_charges->setColumns(
        {treatmentItemColumn("SFLB00", QStringLiteral("标志"),
                             {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")},
                             {QStringLiteral("标准"), QStringLiteral("加收"), QStringLiteral("材料")}),
         treatmentItemColumn("XMMC00", QStringLiteral("收费项目名称")),
         treatmentItemColumn("SFJE00", QStringLiteral("收费金额")),
         treatmentItemColumn("GDBZ00", QStringLiteral("主项"), kZlzdYes, kZlzdYesNames),
         treatmentItemColumn("FJFYBZ", QStringLiteral("附加"), kZlzdYes, kZlzdYesNames),
         treatmentItemColumn("BQSFBZ", QStringLiteral("病区收入"), kZlzdYes, kZlzdYesNames),
         treatmentItemColumn("SFCS00", QStringLiteral("倍数")),
         treatmentItemColumn("GJBM00", QStringLiteral("国家编码")),
         treatmentItemColumn("BZ0000", QStringLiteral("备注")),
         treatmentItemColumn("TCJE00", QStringLiteral("现金额"))});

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
    connect(ui.chk_ytj, &QCheckBox::clicked, this, &TfrmYs_QueryZlzd::chk_ytjClick);
    connect(ui.TrVwZlxmlb, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!m_quiet)
            TrVwZlxmlbChange();
    });
    connect(ui.DBGridEhZlxm->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (m_quiet)
            return;
        ListCharges();
        // While the grid leads, the tree follows the item's class without reading again.
        const int row = itemRow();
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
    SelectedCode = QStringLiteral("Z");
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
    const QString code = CodeList.value(TreeAbsoluteIndex(node));
    SelectedCode = code == QStringLiteral("Z") ? QString() : code;
    ListItems();
}

void TfrmYs_QueryZlzd::ListItems()
{
    m_quiet = true;
    try {
        m_items->load(TreatmentItemRows(m_db, SelectedCode, ui.chk_ytj->isChecked()));
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    if (m_items->rowCount() > 0)
        ui.DBGridEhZlxm->setCurrentIndex(ui.DBGridEhZlxm->model()->index(0, 0));
    m_quiet = false;
    ListCharges();
}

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
    for (qsizetype i = CodeList.size(); i-- > 0;) {
        if (!CodeList[i].isEmpty() && code.startsWith(CodeList[i])) {
            m_quiet = true;
            if (QTreeWidgetItem* node = TreeItemAt(ui.TrVwZlxmlb, int(i)))
                ui.TrVwZlxmlb->setCurrentItem(node);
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
    selectNodeOf(remembered);
    TrVwZlxmlbChange();
}
