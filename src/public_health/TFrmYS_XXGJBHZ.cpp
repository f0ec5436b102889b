#include "public_health/TFrmYS_XXGJBHZ.h"

#include "db/DataModule.h"
#include "login/MessageBoxes.h"
#include "login/SessionContext.h"
#include "db/SqlRoutines.h"
#include "core_ui/WindowServices.h"
#include "print/GridReport.h"
#include "public_health/ListColumnsModel.h"
#include "public_health/TFrmYS_XXGJBDJ.h"
#include "widgets/DataGrids.h"
#include "widgets/GridFilter.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton* hzTool(QToolBar* bar, const char* name, const QString& text)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(b);
    return b;
}

TListColumn hzCol(const char* field, const char* title, bool hidden = false)
{
    return {QString::fromLatin1(field), QString::fromUtf8(title), {}, hidden, {}};
}

bool hzNoCard(const QString& id)
{
    return id.trimmed().isEmpty() || id.trimmed() == QLatin1String("0");
}

}  // namespace

TFrmYS_XXGJBHZ::TFrmYS_XXGJBHZ(QWidget* parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("FrmYS_XXGJBHZ"));
    setWindowTitle(QStringLiteral("心脑血管疾病就诊查询"));
    auto* bar = new QToolBar(this);
    btnQuery = hzTool(bar, "btnQuery", QStringLiteral("查询(&Q)"));
    BtnAdd = hzTool(bar, "BtnAdd", QStringLiteral("登记(&A)"));
    BtnEdit = hzTool(bar, "BtnEdit", QStringLiteral("浏览(&B)"));
    btnFilter = hzTool(bar, "btnFilter", QStringLiteral("过滤(&F)"));
    Tbtnoutput = hzTool(bar, "Tbtnoutput", QStringLiteral("导出(&O)"));
    BtnExit = hzTool(bar, "BtnExit", QStringLiteral("退出(&X)"));

    auto* panel = new QWidget(this);
    auto* row = new QHBoxLayout(panel);
    DTPFrom = new QDateEdit(panel);
    DTPFrom->setObjectName(QStringLiteral("DTPFrom"));
    DTPEnd = new QDateEdit(panel);
    DTPEnd->setObjectName(QStringLiteral("DTPEnd"));
    for (QDateEdit* d : {DTPFrom, DTPEnd}) {
        d->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
        d->setCalendarPopup(true);
    }
    EcbDJ = new QComboBox(panel);
    EcbDJ->setObjectName(QStringLiteral("EcbDJ"));
    EcbDJ->addItem(QStringLiteral("全部"), QStringLiteral("-1"));
    EcbDJ->addItem(QStringLiteral("已登记"), QStringLiteral("1"));
    EcbDJ->addItem(QStringLiteral("未登记"), QStringLiteral("0"));
    EcbDJ->setCurrentIndex(-1);
    EditGHH = new QLineEdit(panel);
    EditGHH->setObjectName(QStringLiteral("EditGHH"));
    row->addWidget(new QLabel(QStringLiteral("日期"), panel));
    row->addWidget(DTPFrom);
    row->addWidget(new QLabel(QStringLiteral("至"), panel));
    row->addWidget(DTPEnd);
    row->addWidget(new QLabel(QStringLiteral("登记"), panel));
    row->addWidget(EcbDJ);
    row->addWidget(new QLabel(QStringLiteral("挂号号"), panel));
    row->addWidget(EditGHH);
    row->addStretch(1);

    QueryList = new TListColumnsModel(
        {hzCol("KPH000", "编号"), hzCol("XM0000", "病人姓名"), hzCol("XB0000", "性别"), hzCol("BRNL00", "年龄"),
         hzCol("BRZY00", "职业"), hzCol("BRLXDH", "联系电话"), hzCol("BRLXDZ", "联系地址"), hzCol("QZRQ00", "确诊日期"),
         hzCol("TKRQ00", "报告日期"), hzCol("ZDFX00", "诊断分型"), hzCol("JBBM00", "ICD编码"), hzCol("ZDYJ00", "诊断依据"),
         hzCol("GHH000", "挂号号", true)},
        this);
    DBGridEh1 = new TDBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->verticalHeader()->setVisible(false);
    DBGridEh1->setModel(QueryList);
    GridFilterModel(DBGridEh1);
    DBGridEh1->setColumnHidden(QueryList->columnOf(QStringLiteral("GHH000")), true);
    TDBGridEh::ColumnFooter count;
    count.valueType = TDBGridEh::fvtCount;
    DBGridEh1->setColumnFooter(QueryList->columnOf(QStringLiteral("XM0000")), count);
    DBGridEh1->setColumnFooter(QueryList->columnOf(QStringLiteral("ZDYJ00")), count);
    DbGridEhFilter1 = new TDbGridEhFilter(this);
    DbGridEhFilter1->DbGridEh = DBGridEh1;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(panel);
    layout->addWidget(DBGridEh1, 1);

    connect(btnQuery, &QToolButton::clicked, this, [this] { btnQueryClick(); });
    connect(BtnAdd, &QToolButton::clicked, this, [this] { BtnAddClick(); });
    connect(BtnEdit, &QToolButton::clicked, this, [this] { BtnEditClick(); });
    connect(btnFilter, &QToolButton::clicked, this, [this] { btnFilterClick(); });
    connect(Tbtnoutput, &QToolButton::clicked, this, [this] { TbtnoutputClick(); });
    connect(BtnExit, &QToolButton::clicked, this, [this] { close(); });
}

void TFrmYS_XXGJBHZ::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    const QDate today = ServerNow().date();
    DTPFrom->setDate(today);
    DTPEnd->setDate(today);
}

void TFrmYS_XXGJBHZ::btnQueryClick()
{
    DbGridEhFilter1->ClearFilter();
    QString sql = QStringLiteral("select * from VW_YS_XXGBRDJ a where 1=1  and GHRQ00 between ? and ?");
    QVariantList values{DTPFrom->date().toString(QStringLiteral("yyyyMMdd")),
                        DTPEnd->date().toString(QStringLiteral("yyyyMMdd"))};
    if (EcbDJ->currentText() == QStringLiteral("已登记"))
        sql += QStringLiteral(" and coalesce(DJID00,0)>0 ");
    else if (EcbDJ->currentText() == QStringLiteral("未登记"))
        sql += QStringLiteral(" and coalesce(DJID00,0)=0 ");
    if (!EditGHH->text().trimmed().isEmpty()) {
        sql += QStringLiteral(" and trim(MZH000)=?");
        values << EditGHH->text().trimmed();
    }
    QueryList->setResult(frmDB->DBHis.exec({sql, values}));
    if (DBGridEh1->model()->rowCount() > 0)
        DBGridEh1->setCurrentIndex(DBGridEh1->model()->index(0, 0));
}

int TFrmYS_XXGJBHZ::CurrentListRow() const
{
    const QModelIndex i = DBGridEh1->currentIndex();
    if (!i.isValid())
        return -1;
    if (auto* proxy = qobject_cast<QSortFilterProxyModel*>(DBGridEh1->model()))
        return proxy->mapToSource(i).row();
    return i.row();
}

void TFrmYS_XXGJBHZ::openCard(bool browse)
{
    const int row = CurrentListRow();
    if (QueryList->rowCount() == 0 || row < 0) {
        ShowWarning(QStringLiteral("还未选择病人！"));
        return;
    }
    const QString card = QueryList->text(row, QStringLiteral("DJID00"));
    if (!browse && !hzNoCard(card)) {
        ShowWarning(QStringLiteral("该病人已经登记完成，如果要修改请选择浏览"));
        return;
    }
    if (browse && hzNoCard(card)) {
        ShowWarning(QStringLiteral("该病人还未登记，如果要登记请选择登记！"));
        return;
    }
    const QString visit = QueryList->text(row, QStringLiteral("GHID00"));
    auto* w = new TFrmYS_XXGJBDJ(this);
    w->VisitId = visit;
    w->CardId = card;
    RunModalWindow(w);
    btnQueryClick();
    const int back = QueryList->find(QStringLiteral("GHID00"), visit);
    if (back < 0)
        return;
    auto* proxy = qobject_cast<QSortFilterProxyModel*>(DBGridEh1->model());
    const QModelIndex source = QueryList->index(back, 0);
    DBGridEh1->setCurrentIndex(proxy ? proxy->mapFromSource(source) : source);
}

void TFrmYS_XXGJBHZ::BtnAddClick()
{
    openCard(false);
}

void TFrmYS_XXGJBHZ::BtnEditClick()
{
    openCard(true);
}

void TFrmYS_XXGJBHZ::btnFilterClick()
{
    DbGridEhFilter1->FilterCurrentColumn();
}

void TFrmYS_XXGJBHZ::TbtnoutputClick()
{
    if (!DBGridEh1->isVisible() || QueryList->rowCount() == 0)
        return;
    ShowGridReport(DBGridEh1, Login().HospitalName + QStringLiteral("心脑血管疾病发病登记表"), QStringLiteral("  "),
                   QStringLiteral("制表人:") + Login().CurEmpName + QStringLiteral("               制表时间:") +
                       ServerNow().date().toString(QStringLiteral("yyyy-MM-dd")));
}
