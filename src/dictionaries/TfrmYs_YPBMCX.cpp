#include "dictionaries/TfrmYs_YPBMCX.h"

#include "common/DbErrorText.h"
#include "core/DataModule.h"
#include "core/DbError.h"
#include "widgets/CachedRowsModel.h"
#include "widgets/DictGrid.h"
#include "widgets/GridFilter.h"

#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

TCachedRowsModel::Column ypbmColumn(const char* field, const QString& title)
{
    TCachedRowsModel::Column c;
    c.field = QString::fromLatin1(field);
    c.title = title;
    c.readOnly = true;
    return c;
}

QToolButton* ypbmButton(QToolBar* bar, const char* name, const QString& caption)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(b);
    return b;
}

}  // namespace

TfrmYs_YPBMCX::TfrmYs_YPBMCX(QWidget* parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("frmYs_YPBMCX"));
    setWindowTitle(QStringLiteral("药品别名查询"));
    auto* bar = new QToolBar(this);
    TBtnLocate = ypbmButton(bar, "TBtnLocate", QStringLiteral("过滤(&F)"));
    BtnRefresh = ypbmButton(bar, "BtnRefresh", QStringLiteral("刷新(&R)"));
    BtnExit = ypbmButton(bar, "BtnExit", QStringLiteral("退出(&X)"));
    m_rows = new TCachedRowsModel(this);
    m_rows->setColumns({ypbmColumn("YPBM00", QStringLiteral("药品编码")), ypbmColumn("YPMC00", QStringLiteral("药品名称")),
                        ypbmColumn("PYSM00", QStringLiteral("拼音首码")), ypbmColumn("WBSM00", QStringLiteral("五笔首码")),
                        ypbmColumn("YPGG00", QStringLiteral("药品规格")), ypbmColumn("BMMC00", QStringLiteral("别名名称")),
                        ypbmColumn("BMPYSM", QStringLiteral("拼音首码")), ypbmColumn("BMWBSM", QStringLiteral("五笔首码"))});
    DBGridEh1 = new TDictGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(m_rows);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DbGridEhFilter1 = new TDbGridEhFilter(this);
    DbGridEhFilter1->DbGridEh = DBGridEh1;
    GridFilterModel(DBGridEh1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(DBGridEh1, 1);
    connect(TBtnLocate, &QToolButton::clicked, this, [this] { DbGridEhFilter1->FilterCurrentColumn(); });
    connect(BtnRefresh, &QToolButton::clicked, this, &TfrmYs_YPBMCX::BtnRefreshClick);
    connect(BtnExit, &QToolButton::clicked, this, &QWidget::close);
}

void TfrmYs_YPBMCX::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    if (e->spontaneous() || m_shown)
        return;
    m_shown = true;
    BtnRefreshClick();
}

void TfrmYs_YPBMCX::BtnRefreshClick()
{
    // The row under the cursor is found again after the reading, when it is still there.
    const QModelIndex at = DBGridEh1->currentIndex();
    const QString code = at.isValid() ? DBGridEh1->model()->index(at.row(), 0).data().toString() : QString();
    const QString alias = at.isValid() ? DBGridEh1->model()->index(at.row(), 5).data().toString() : QString();
    try {
        m_rows->load(frmDB->DBHis.exec(
            QStringLiteral("SELECT D.YPBM00,D.YPMC00,D.PYSM00,D.WBSM00,D.YPGG00,B.BMMC00,"
                           "B.PYSM00 as BMPYSM,B.WBSM00 as BMWBSM "
                           "FROM BM_YPBM00 B,BM_YD0000 D "
                           "WHERE B.YPNM00=D.YPNM00 and ((d.TZRQ00 is null) or (d.TZRQ00<d.QYRQ00)) "
                           "ORDER BY D.YPBM00, B.BMMC00")));
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return;
    }
    DbGridEhFilter1->ClearFilter();
    const QAbstractItemModel* m = DBGridEh1->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        if (!code.isEmpty() && m->index(r, 0).data().toString() == code && m->index(r, 5).data().toString() == alias) {
            DBGridEh1->GoTo(r, std::max(0, at.column()));
            return;
        }
    }
    if (m->rowCount() > 0)
        DBGridEh1->GoTo(0, 0);
}
