#include "dictionaries/TfrmYs_QueryZlzd.h"

#include "common/DbErrorText.h"
#include "core/DataModule.h"
#include "core/DbError.h"
#include "widgets/CachedRowsModel.h"
#include "widgets/CodeTree.h"
#include "widgets/DictGrid.h"
#include "widgets/GridFilter.h"

#include <QAbstractProxyModel>
#include <QCheckBox>
#include <QShowEvent>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

TCachedRowsModel::Column zlzdColumn(const char* field, const QString& title, const QStringList& codes = {},
                                    const QStringList& names = {})
{
    TCachedRowsModel::Column c;
    c.field = QString::fromLatin1(field);
    c.title = title;
    c.readOnly = true;
    c.pickCodes = codes;
    c.pickNames = names;
    return c;
}

QToolButton* zlzdButton(QToolBar* bar, const char* name, const QString& caption)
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

TfrmYs_QueryZlzd::TfrmYs_QueryZlzd(QWidget* parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("frmYs_QueryZlzd"));
    setWindowTitle(QStringLiteral("诊疗项目字典查询"));
    auto* bar = new QToolBar(this);
    TBtnFilter = zlzdButton(bar, "TBtnFilter", QStringLiteral("过滤(&F)"));
    TBtnRefresh = zlzdButton(bar, "TBtnRefresh", QStringLiteral("刷新(&R)"));
    TBtnExit = zlzdButton(bar, "TBtnExit", QStringLiteral("退出(&X)"));
    chk_ytj = new QCheckBox(QStringLiteral("包含已停用"), bar);
    chk_ytj->setObjectName(QStringLiteral("chk_ytj"));
    bar->addWidget(chk_ytj);

    m_items = new TCachedRowsModel(this);
    m_items->setColumns({zlzdColumn("ZLXMJC", QStringLiteral("项目简称")), zlzdColumn("ZLXMBH", QStringLiteral("项目编号")),
                         zlzdColumn("LBBZ00", QStringLiteral("类别"), {QStringLiteral("0"), QStringLiteral("1")},
                                    {QStringLiteral("类别"), QStringLiteral("项目")}),
                         zlzdColumn("GDXMBZ", QStringLiteral("含固定项目"), kZlzdYes, kZlzdYesNames),
                         zlzdColumn("FBZXBZ", QStringLiteral("分步"), kZlzdYes, kZlzdYesNames),
                         zlzdColumn("DW0000", QStringLiteral("单位")), zlzdColumn("WBSM00", QStringLiteral("五笔码")),
                         zlzdColumn("PYSM00", QStringLiteral("拼音码")), zlzdColumn("JE", QStringLiteral("金额")),
                         zlzdColumn("LBBH00", QStringLiteral("项目类别"),
                                    {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("3")},
                                    {QStringLiteral("护理"), QStringLiteral("描述"), QStringLiteral("药品")}),
                         zlzdColumn("JGDW00", QStringLiteral("结果单位")), zlzdColumn("CKZ000", QStringLiteral("参考值")),
                         zlzdColumn("XXMS00", QStringLiteral("项目详细描述")), zlzdColumn("QYRQ00", QStringLiteral("启用日期")),
                         zlzdColumn("TZRQ00", QStringLiteral("停止日期")), zlzdColumn("BZ0000", QStringLiteral("备注"))});
    m_charges = new TCachedRowsModel(this);
    m_charges->setColumns({zlzdColumn("SFLB00", QStringLiteral("标志"),
                                      {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")},
                                      {QStringLiteral("标准"), QStringLiteral("加收"), QStringLiteral("材料")}),
                           zlzdColumn("XMMC00", QStringLiteral("收费项目名称")), zlzdColumn("SFJE00", QStringLiteral("收费金额")),
                           zlzdColumn("GDBZ00", QStringLiteral("主项"), kZlzdYes, kZlzdYesNames),
                           zlzdColumn("FJFYBZ", QStringLiteral("附加"), kZlzdYes, kZlzdYesNames),
                           zlzdColumn("BQSFBZ", QStringLiteral("病区收入"), kZlzdYes, kZlzdYesNames),
                           zlzdColumn("SFCS00", QStringLiteral("倍数")), zlzdColumn("GJBM00", QStringLiteral("国家编码")),
                           zlzdColumn("BZ0000", QStringLiteral("备注")), zlzdColumn("TCJE00", QStringLiteral("现金额"))});

    TrVwZlxmlb = new QTreeWidget(this);
    TrVwZlxmlb->setObjectName(QStringLiteral("TrVwZlxmlb"));
    TrVwZlxmlb->setHeaderHidden(true);
    auto* right = new QSplitter(Qt::Vertical, this);
    DBGridEhZlxm = new TDictGrid(right);
    DBGridEhZlxm->setObjectName(QStringLiteral("DBGridEhZlxm"));
    DBGridEhZlxm->setModel(m_items);
    DBGridEhZlxm->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEhSfxm = new TDictGrid(right);
    DBGridEhSfxm->setObjectName(QStringLiteral("DBGridEhSfxm"));
    DBGridEhSfxm->setModel(m_charges);
    DBGridEhSfxm->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DbGridEhFilter1 = new TDbGridEhFilter(this);
    DbGridEhFilter1->DbGridEh = DBGridEhZlxm;
    GridFilterModel(DBGridEhZlxm);
    auto* split = new QSplitter(this);
    split->addWidget(TrVwZlxmlb);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(split, 1);

    connect(TBtnFilter, &QToolButton::clicked, this, [this] { DbGridEhFilter1->FilterCurrentColumn(); });
    connect(TBtnRefresh, &QToolButton::clicked, this, [this] { DbGridEhFilter1->ClearFilter(); });
    connect(TBtnExit, &QToolButton::clicked, this, &QWidget::close);
    connect(chk_ytj, &QCheckBox::clicked, this, &TfrmYs_QueryZlzd::chk_ytjClick);
    connect(TrVwZlxmlb, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!m_quiet)
            TrVwZlxmlbChange();
    });
    connect(DBGridEhZlxm->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (m_quiet)
            return;
        ListCharges();
        // While the grid leads, the tree follows the item's class without reading again.
        const int row = itemRow();
        if (DBGridEhZlxm->hasFocus() && row >= 0)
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
    const QString sql = chk_ytj->isChecked()
                            ? QStringLiteral("Select zlxmbh,zlxmjc from BM_ZLZD00 order by zlxmbh")
                            : QStringLiteral("Select zlxmbh,zlxmjc from BM_ZLZD00 where (TZRQ00 is null or "
                                             "TZRQ00>=to_char(localtimestamp,'YYYYMMDD')::bpchar) order by zlxmbh");
    m_quiet = true;
    try {
        CreateTreeView(frmDB->DBHis.exec(sql), QStringLiteral("zlxmjc"), false, false, CodeList, TrVwZlxmlb, {}, {},
                       QStringLiteral("zlxmbh"));
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    m_quiet = false;
}

void TfrmYs_QueryZlzd::TrVwZlxmlbChange()
{
    QTreeWidgetItem* node = TrVwZlxmlb->currentItem();
    if (!node)
        return;
    const QString code = CodeList.value(TreeAbsoluteIndex(node));
    SelectedCode = code == QStringLiteral("Z") ? QString() : code;
    ListItems();
}

void TfrmYs_QueryZlzd::ListItems()
{
    QString sql = QStringLiteral(
        "Select a.zlxmid,a.zlxmjc,a.zlxmbh,a.lbbz00,a.gdxmbz,a.fbzxbz,a.dw0000,a.wbsm00,a.pysm00,a.lbbh00,"
        "b.lbmc00,a.jgdw00,a.ckz000,a.xxms00,a.qyrq00,a.tzrq00,a.bz0000,sum(d.SFJE00*c.SFCS00) je"
        " from BM_ZLZD00 a,bm_zlxmlb b,XT_ZLSFGX c,BM_YYSFXM d"
        " where a.lbbh00=b.lbbh00 and a.ZLXMID=c.ZLXMID and d.SFXMID=c.SFXMID and a.zlxmbh like coalesce(?, '') || '%'");
    if (!chk_ytj->isChecked())
        sql += QStringLiteral(" and (a.TZRQ00 is null or a.TZRQ00>=to_char(localtimestamp,'YYYYMMDD')::bpchar)");
    sql += QStringLiteral(" and a.Zlxmid>=100 group by a.zlxmid,a.zlxmjc,a.zlxmbh,a.lbbz00,a.gdxmbz,a.fbzxbz,a.dw0000,"
                          "a.wbsm00,a.pysm00,a.lbbh00,b.lbmc00,a.jgdw00,a.ckz000,a.xxms00,a.qyrq00,a.tzrq00,a.bz0000 "
                          "order by zlxmbh");
    m_quiet = true;
    try {
        m_items->load(frmDB->DBHis.exec(sql, {SelectedCode}));
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    if (m_items->rowCount() > 0)
        DBGridEhZlxm->GoTo(0, 0);
    m_quiet = false;
    ListCharges();
}

int TfrmYs_QueryZlzd::itemRow() const
{
    const int row = DBGridEhZlxm->currentIndex().row();
    auto* proxy = qobject_cast<QAbstractProxyModel*>(DBGridEhZlxm->model());
    if (row < 0 || !proxy)
        return row;
    return proxy->mapToSource(proxy->index(row, 0)).row();
}

void TfrmYs_QueryZlzd::ListCharges()
{
    const int row = itemRow();
    const QString item = row >= 0 ? m_items->text(row, QStringLiteral("ZLXMID")).trimmed() : QString();
    try {
        m_charges->load(frmDB->DBHis.exec(
            QStringLiteral("Select gxid00,a.zlxmid,a.sfxmid,xmmc00,gdbz00,BQSFBZ,a.bz0000,FJFYBZ,sfcs00,mxxmid,"
                           "COALESCE(a.TCJE00,C.SFJE00) TCJE00,c.SFJE00,A.GJBM00,a.TYBZ00,a.SFLB00 "
                           "from XT_ZLSFGX a,VW_BM_YXZLZD B,BM_YYSFXM C where a.zlxmid=b.zlxmid and a.sfxmid=c.sfxmid "
                           "and a.zlxmid=?::numeric order by xmmc00"),
            {item.isEmpty() ? QStringLiteral("-1") : item}));
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
}

void TfrmYs_QueryZlzd::selectNodeOf(const QString& code)
{
    for (qsizetype i = CodeList.size(); i-- > 0;) {
        if (!CodeList[i].isEmpty() && code.startsWith(CodeList[i])) {
            m_quiet = true;
            if (QTreeWidgetItem* node = TreeItemAt(TrVwZlxmlb, int(i)))
                TrVwZlxmlb->setCurrentItem(node);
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
