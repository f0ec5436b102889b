/*
 * Lists outpatient visits for a date range and opens the cardiovascular card of the selected one.
 * The query fills one list model, and the grid shows that model, possibly through a sort and
 * filter proxy, so row numbers are translated between the two. Registering and browsing share one
 * path: it checks whether the visit already has a card, runs the card window modally, queries
 * again and goes back to the same visit. Filtering and export work on the grid itself.
 */
#include "public_health/TFrmYS_XXGJBHZ.h"

#include "login/MessageBoxes.h"
#include "login/SessionContext.h"
#include "db/SqlRoutines.h"
#include "core_ui/WindowServices.h"
#include "print/GridReport.h"
#include "public_health/CardioCard.h"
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

// The object name is set from the Latin-1 name, and an & in the text marks the shortcut letter, so
// "查询(&Q)" answers to Alt+Q. The bar is the button's parent and deletes it.
QToolButton* hzTool(QToolBar* bar, const char* name, const QString& text)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(b);
    return b;
}

// Field names are plain ASCII, but titles are Chinese literals and have to be decoded as UTF-8.
ListColumn hzCol(const char* field, const char* title, bool hidden = false)
{
    return {QString::fromLatin1(field), QString::fromUtf8(title), {}, hidden, {}};
}

// A visit without a card can carry either an empty DJID00 or "0", so both count as none; spaces
// around the value are ignored.
bool hzNoCard(const QString& id)
{
    return id.trimmed().isEmpty() || id.trimmed() == QLatin1String("0");
}

}  // namespace

// Holds plain pointers only. The widgets and the model belong to their Qt parents, so destroying
// this struct deletes none of them.
struct TFrmYS_XXGJBHZ::Ui {
    QToolButton* btnQuery = nullptr;
    QToolButton* BtnAdd = nullptr;
    QToolButton* BtnEdit = nullptr;
    QToolButton* btnFilter = nullptr;
    QToolButton* Tbtnoutput = nullptr;
    QToolButton* BtnExit = nullptr;
    QDateEdit* DTPFrom = nullptr;
    QDateEdit* DTPEnd = nullptr;
    QComboBox* EcbDJ = nullptr;  // "登记": 全部, 已登记, 未登记
    QLineEdit* EditGHH = nullptr;
    TDBGridEh* DBGridEh1 = nullptr;
    TDbGridEhFilter* DbGridEhFilter1 = nullptr;
    ListColumnsModel* QueryList = nullptr;
};

TFrmYS_XXGJBHZ::TFrmYS_XXGJBHZ(DbSession& db, QWidget* parent)
    : TfrmOperateModel(parent), m_db(db), ui(std::make_unique<Ui>())
{
    setObjectName(QStringLiteral("FrmYS_XXGJBHZ"));
    setWindowTitle(QStringLiteral("心脑血管疾病就诊查询"));
    auto* bar = new QToolBar(this);
    ui->btnQuery = hzTool(bar, "btnQuery", QStringLiteral("查询(&Q)"));
    ui->BtnAdd = hzTool(bar, "BtnAdd", QStringLiteral("登记(&A)"));
    ui->BtnEdit = hzTool(bar, "BtnEdit", QStringLiteral("浏览(&B)"));
    ui->btnFilter = hzTool(bar, "btnFilter", QStringLiteral("过滤(&F)"));
    ui->Tbtnoutput = hzTool(bar, "Tbtnoutput", QStringLiteral("导出(&O)"));
    ui->BtnExit = hzTool(bar, "BtnExit", QStringLiteral("退出(&X)"));

    auto* panel = new QWidget(this);
    auto* row = new QHBoxLayout(panel);
    ui->DTPFrom = new QDateEdit(panel);
    ui->DTPFrom->setObjectName(QStringLiteral("DTPFrom"));
    ui->DTPEnd = new QDateEdit(panel);
    ui->DTPEnd->setObjectName(QStringLiteral("DTPEnd"));
    for (QDateEdit* d : {ui->DTPFrom, ui->DTPEnd}) {
        d->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
        d->setCalendarPopup(true);
    }
    ui->EcbDJ = new QComboBox(panel);
    ui->EcbDJ->setObjectName(QStringLiteral("EcbDJ"));
    ui->EcbDJ->addItem(QStringLiteral("全部"), QStringLiteral("-1"));
    ui->EcbDJ->addItem(QStringLiteral("已登记"), QStringLiteral("1"));
    ui->EcbDJ->addItem(QStringLiteral("未登记"), QStringLiteral("0"));
    // Starts with no choice, so currentText() is empty until the user picks an entry, and the
    // query then receives that empty text.
    ui->EcbDJ->setCurrentIndex(-1);
    ui->EditGHH = new QLineEdit(panel);
    ui->EditGHH->setObjectName(QStringLiteral("EditGHH"));
    row->addWidget(new QLabel(QStringLiteral("日期"), panel));
    row->addWidget(ui->DTPFrom);
    row->addWidget(new QLabel(QStringLiteral("至"), panel));
    row->addWidget(ui->DTPEnd);
    row->addWidget(new QLabel(QStringLiteral("登记"), panel));
    row->addWidget(ui->EcbDJ);
    row->addWidget(new QLabel(QStringLiteral("挂号号"), panel));
    row->addWidget(ui->EditGHH);
    row->addStretch(1);

    ui->QueryList = new ListColumnsModel(
        {hzCol("KPH000", "编号"), hzCol("XM0000", "病人姓名"), hzCol("XB0000", "性别"), hzCol("BRNL00", "年龄"),
         hzCol("BRZY00", "职业"), hzCol("BRLXDH", "联系电话"), hzCol("BRLXDZ", "联系地址"), hzCol("QZRQ00", "确诊日期"),
         hzCol("TKRQ00", "报告日期"), hzCol("ZDFX00", "诊断分型"), hzCol("JBBM00", "ICD编码"),
         hzCol("ZDYJ00", "诊断依据"), hzCol("GHH000", "挂号号", true)},
        this);
    ui->QueryList->setObjectName(QStringLiteral("QueryList"));
    ui->DBGridEh1 = new TDBGridEh(this);
    ui->DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    ui->DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->DBGridEh1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ui->DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->DBGridEh1->verticalHeader()->setVisible(false);
    ui->DBGridEh1->setModel(ui->QueryList);
    GridFilterModel(ui->DBGridEh1);
    // The visit number stays in the model for lookups by field but is not shown to the user.
    ui->DBGridEh1->setColumnHidden(ui->QueryList->columnOf(QStringLiteral("GHH000")), true);
    TDBGridEh::ColumnFooter count;
    count.valueType = TDBGridEh::fvtCount;
    ui->DBGridEh1->setColumnFooter(ui->QueryList->columnOf(QStringLiteral("XM0000")), count);
    ui->DBGridEh1->setColumnFooter(ui->QueryList->columnOf(QStringLiteral("ZDYJ00")), count);
    ui->DbGridEhFilter1 = new TDbGridEhFilter(this);
    ui->DbGridEhFilter1->DbGridEh = ui->DBGridEh1;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(panel);
    layout->addWidget(ui->DBGridEh1, 1);

    connect(ui->btnQuery, &QToolButton::clicked, this, [this] { btnQueryClick(); });
    connect(ui->BtnAdd, &QToolButton::clicked, this, [this] { BtnAddClick(); });
    connect(ui->BtnEdit, &QToolButton::clicked, this, [this] { BtnEditClick(); });
    connect(ui->btnFilter, &QToolButton::clicked, this, [this] { btnFilterClick(); });
    connect(ui->Tbtnoutput, &QToolButton::clicked, this, [this] { TbtnoutputClick(); });
    connect(ui->BtnExit, &QToolButton::clicked, this, [this] { close(); });
}

// Defined here because unique_ptr needs the complete Ui type to delete it.
TFrmYS_XXGJBHZ::~TFrmYS_XXGJBHZ() = default;

// Each show event puts both dates back to the server's current day, so a range chosen before the
// window was hidden is not kept. The list is not queried here; it fills when the user presses 查询.
void TFrmYS_XXGJBHZ::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    const QDate today = ServerNow().date();
    ui->DTPFrom->setDate(today);
    ui->DTPEnd->setDate(today);
}

void TFrmYS_XXGJBHZ::btnQueryClick()
{
    ui->DbGridEhFilter1->ClearFilter();
    // The editors display 2024.03.05, but the query gets 20240305; both ends of the range use this
    // form.
    const QString first = ui->DTPFrom->date().toString(QStringLiteral("yyyyMMdd"));
    const QString last = ui->DTPEnd->date().toString(QStringLiteral("yyyyMMdd"));
    ui->QueryList->setResult(ReadCardioVisits(m_db, first, last, ui->EcbDJ->currentText(), ui->EditGHH->text()));
    // Counts and indexes through the grid's own model, since a view accepts only indexes of the
    // model it shows.
    if (ui->DBGridEh1->model()->rowCount() > 0)
        ui->DBGridEh1->setCurrentIndex(ui->DBGridEh1->model()->index(0, 0));
}

// Returns the row in QueryList, or -1 when the grid has no current cell.
int TFrmYS_XXGJBHZ::CurrentListRow() const
{
    const QModelIndex i = ui->DBGridEh1->currentIndex();
    if (!i.isValid())
        return -1;
    // Under a filter or sort the grid row differs from the list row: if only list row 5 passes the
    // filter, it is grid row 0 and maps back to 5. Using the grid row directly would open another
    // patient's card.
    if (auto* proxy = qobject_cast<QSortFilterProxyModel*>(ui->DBGridEh1->model()))
        return proxy->mapToSource(i).row();
    return i.row();
}

// The browse flag only decides which check applies and is not handed to the card window, which
// tells a new card from an existing one by CardId.
void TFrmYS_XXGJBHZ::openCard(bool browse)
{
    const int row = CurrentListRow();
    if (ui->QueryList->rowCount() == 0 || row < 0) {
        ShowWarning(QStringLiteral("还未选择病人！"));
        return;
    }
    // DJID00 and GHID00 are not among the columns set up in the constructor, so they are fetched
    // by field name, and the query result has to supply them.
    const QString card = ui->QueryList->text(row, QStringLiteral("DJID00"));
    if (!browse && !hzNoCard(card)) {
        ShowWarning(QStringLiteral("该病人已经登记完成，如果要修改请选择浏览"));
        return;
    }
    if (browse && hzNoCard(card)) {
        ShowWarning(QStringLiteral("该病人还未登记，如果要登记请选择登记！"));
        return;
    }
    const QString visit = ui->QueryList->text(row, QStringLiteral("GHID00"));
    auto* w = new TFrmYS_XXGJBDJ(m_db, this);
    // Both ids are set before the window runs, because the card loads itself from them when shown.
    w->VisitId = visit;
    w->CardId = card;
    RunModalWindow(w);
    // Queries again whether or not the card was saved. This replaces the rows, so the row number
    // taken earlier is no longer valid and the visit is looked up by its GHID00.
    btnQueryClick();
    const int back = ui->QueryList->find(QStringLiteral("GHID00"), visit);
    // The visit can drop out of the new result, for example after registering it while 未登记 is
    // chosen. The selection then stays on the first row, where the query put it.
    if (back < 0)
        return;
    auto* proxy = qobject_cast<QSortFilterProxyModel*>(ui->DBGridEh1->model());
    const QModelIndex source = ui->QueryList->index(back, 0);
    ui->DBGridEh1->setCurrentIndex(proxy ? proxy->mapFromSource(source) : source);
}

void TFrmYS_XXGJBHZ::BtnAddClick()
{
    openCard(false);
}

// Opens the existing card and refuses a visit without one; changes to a registered card also start
// here.
void TFrmYS_XXGJBHZ::BtnEditClick()
{
    openCard(true);
}

void TFrmYS_XXGJBHZ::btnFilterClick()
{
    ui->DbGridEhFilter1->FilterCurrentColumn();
}

void TFrmYS_XXGJBHZ::TbtnoutputClick()
{
    // Leaves silently when there is nothing to print. The count is of the loaded list, not of the
    // rows left by a filter.
    if (!ui->DBGridEh1->isVisible() || ui->QueryList->rowCount() == 0)
        return;
    ShowGridReport(ui->DBGridEh1, Login().HospitalName + QStringLiteral("心脑血管疾病发病登记表"), QStringLiteral("  "),
                   QStringLiteral("制表人:") + Login().CurEmpName + QStringLiteral("               制表时间:") +
                       ServerNow().date().toString(QStringLiteral("yyyy-MM-dd")));
}
