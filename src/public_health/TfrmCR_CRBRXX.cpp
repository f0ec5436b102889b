/*
 * Lists infectious-disease patients and opens their report cards, as one form that serves either a
 * single department or, with the hospital flag set, the whole hospital. Filter() gathers the
 * panel's controls into an InfectiousFilter, from which btnQueryClick fills the patient list and
 * btn1Click the summary; the two grids share one place and one is visible at a time. A change of
 * current row reloads the attached-card grid below. The hospital list also lets a corrected
 * diagnosis be typed over a cell: the choice stays in the model until Enter in the grid writes it
 * to the database. Rows are addressed by source-model number, since the grids may show a filtered
 * or sorted proxy.
 */
#include "public_health/TfrmCR_CRBRXX.h"

#include "common/ReportCardOpening.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/SessionContext.h"
#include "db/SqlRoutines.h"
#include "print/GridReport.h"
#include "public_health/ListColumnsModel.h"
#include "widgets/DataGrids.h"
#include "widgets/GridFilter.h"
#include "widgets/GridLayouts.h"
#include "widgets/InputEditBDE.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Layouts are stored under this text plus the form's object name. FormShow loads and
// BtnSelectClick saves with the same pair, so changing either one orphans the layouts users have
// saved.
const char* const kCrbLayoutSystem = "门诊医生工作站分系统";

QToolButton* crbTool(QToolBar* bar, const char* name, const QString& text)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(b);
    return b;
}

QDateEdit* crbDate(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    d->setCalendarPopup(true);
    return d;
}

TDBGridEh* crbGrid(QWidget* parent, const char* name)
{
    auto* g = new TDBGridEh(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->setVisible(false);
    return g;
}

// Field names are plain ASCII and titles are Chinese, hence the two conversions. The remaining
// members start empty, and callers set text or background on the returned copy when a column needs
// them.
ListColumn crbCol(const char* field, const char* title)
{
    return {QString::fromLatin1(field), QString::fromUtf8(title), {}, false, {}};
}

// Lists only the columns shown. DJID00, MZID00 and SFDJ00 are missing here and in the hospital
// list, yet openCard and refreshAttached read them by name, so the query has to deliver them all
// the same.
QList<ListColumn> departmentColumns()
{
    ListColumn confirmed = crbCol("SFQR00", "是否确认");
    // The cell shows what YesNoText makes of the stored value, not the value itself.
    confirmed.text = YesNoText;
    return {crbCol("GHH000", "挂号号"),   crbCol("BRXM00", "病人姓名"), crbCol("BRXB00", "性别"),
            crbCol("BRNL0S", "年龄"),     crbCol("FBRQ00", "发病日期"), crbCol("CRBLB0", "类别"),
            crbCol("JBMC00", "疾病名称"), crbCol("GHZD00", "挂号诊断"), crbCol("ZDRQ00", "诊断日期"),
            crbCol("JZYSXM", "诊断医生"), crbCol("TKRQ00", "报告日期"), confirmed,
            crbCol("FBMC00", "费别"),     crbCol("DQKSMC", "就诊科室"), crbCol("BRZY00", "职业"),
            crbCol("BRLXDZ", "联系地址"), crbCol("BRLS00", "病人隶属"), crbCol("BRLXDH", "联系电话")};
}

// Columns are looked up by field name elsewhere, so their order may change, with one exception:
// selectCorrectionColumn falls back to column 1, the patient name. XZZDMC and XZZDID must both
// stay, because the correction editor writes them as a pair.
QList<ListColumn> hospitalColumns()
{
    ListColumn confirmed = crbCol("SFQR00", "是否确认");
    confirmed.text = YesNoText;
    // The column typed over stands out.
    ListColumn correction = crbCol("XZZDMC", "修正诊断");
    correction.background = QColor(255, 255, 192);
    return {crbCol("GHH000", "挂号号"),
            crbCol("BRXM00", "病人姓名"),
            crbCol("BRXB00", "性别"),
            crbCol("BRNL0S", "年龄"),
            crbCol("BRCSRQ", "出生日期"),
            crbCol("FBRQ00", "发病日期"),
            crbCol("CRBLB0", "类别"),
            crbCol("JBMC00", "疾病名称"),
            crbCol("ZZDID0", "主诊断编码"),
            crbCol("ZZDMC0", "主要诊断"),
            crbCol("FZZDID", "辅助诊断编码"),
            crbCol("FZZDMC", "辅助诊断"),
            crbCol("XZZDID", "修正诊断编码"),
            correction,
            crbCol("ZDRQ00", "诊断日期"),
            crbCol("TKRQ00", "报告日期"),
            confirmed,
            crbCol("DQKSMC", "报告科室"),
            crbCol("TKYSXM", "报告医生"),
            crbCol("QRRXM0", "确认人"),
            crbCol("BRZJBH", "身份证号"),
            crbCol("BRLXDZ", "地址"),
            crbCol("BRLS00", "病人隶属"),
            crbCol("BRZY00", "职业"),
            crbCol("FBMC00", "费别"),
            crbCol("BRLXDH", "电话"),
            crbCol("BLFL00", "病历分类"),
            crbCol("SFCZ00", "初诊/复诊"),
            crbCol("JZRQ00", "就诊日期"),
            crbCol("JZSJ00", "就诊时间")};
}

QList<ListColumn> summaryColumns()
{
    return {crbCol("CRBLB0", "类别"),       crbCol("JBMC00", "疾病名称"),   crbCol("WDJRC0", "未登记人次"),
            crbCol("YDJRC0", "已登记人次"), crbCol("WQRRC0", "未确认人次"), crbCol("YQRRC0", "已确认人次"),
            crbCol("CRBRC0", "总人次")};
}

QList<ListColumn> attachedColumns()
{
    return {crbCol("YXSJ00", "HBsAg阳性时间"),
            crbCol("CXYGSJ", "首次出现乙肝症状时间"),
            crbCol("YGTZ00", "乙肝体征"),
            crbCol("ALT000", "本次ALT值"),
            crbCol("HBCJG0", "抗-HBc IgM 1:1000检测结果"),
            crbCol("YGJCJG", "肝穿检测结果"),
            crbCol("HBSJC0", "恢复期血清HBsAg阴转，抗HBs阳转"),
            crbCol("CRBBS0", "传染病名称")};
}

// Builds a lookup box for a department (true) or an employee (false). FieldList holds four strings
// per field, beginning with field name and title, and FieldNumber must equal the number of such
// groups: 20 strings make 5, 24 make 6.
TInputEditBDE* crbLookup(QWidget* parent, const char* name, bool department)
{
    auto* e = new TInputEditBDE(parent);
    e->setObjectName(QString::fromLatin1(name));
    TQueryOption o;
    o.RecordNumber = 30;
    if (department) {
        o.TableName = QStringLiteral("VW_YF_CFKS");
        o.FieldNumber = 5;
        // The order of the groups matters: chosenNumber reads the chosen row's value at index 4,
        // which is BMBH00 here and YGBH00 in the employee list. A field inserted before them would
        // make the filter compare the wrong value.
        o.FieldList = {
            QStringLiteral("BMMC00"), QStringLiteral("供货部门名称"), QStringLiteral("120"), QStringLiteral("是"),
            QStringLiteral("BH0000"), QStringLiteral("编号"),         QStringLiteral("60"),  QStringLiteral("是"),
            QStringLiteral("PYSM00"), QStringLiteral("拼音首码"),     QStringLiteral("70"),  QStringLiteral("是"),
            QStringLiteral("WBSM00"), QStringLiteral("五笔首码"),     QStringLiteral("70"),  QStringLiteral("是"),
            QStringLiteral("BMBH00"), QStringLiteral("部门"),         QStringLiteral("60"),  QStringLiteral("否")};
        o.InputFieldBM = QStringLiteral("BMBH00");
        o.InputFieldMC = QStringLiteral("BMMC00");
    } else {
        o.TableName = QStringLiteral("VW_YF_CFYS");
        o.FieldNumber = 6;
        o.FieldList = {QStringLiteral("ZWXM00"), QStringLiteral("姓名"),   QStringLiteral("80"), QStringLiteral("是"),
                       QStringLiteral("XKH000"), QStringLiteral("胸卡号"), QStringLiteral("70"), QStringLiteral("是"),
                       QStringLiteral("PYSM00"), QStringLiteral("拼音"),   QStringLiteral("70"), QStringLiteral("是"),
                       QStringLiteral("WBSM00"), QStringLiteral("五笔"),   QStringLiteral("70"), QStringLiteral("是"),
                       QStringLiteral("YGBH00"), QStringLiteral("内部号"), QStringLiteral("60"), QStringLiteral("否"),
                       QStringLiteral("BMBH00"), QStringLiteral("部门"),   QStringLiteral("60"), QStringLiteral("否")};
        // The code field for input is the badge number XKH000, while the filter uses YGBH00 from
        // the same row; the two are not interchangeable.
        o.InputFieldBM = QStringLiteral("XKH000");
        o.InputFieldMC = QStringLiteral("ZWXM00");
    }
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    e->setQueryOption(o);
    return e;
}

// Returns the current row as a source-model number, or -1 when nothing is current. With a filter
// that leaves source rows 2 and 5, the second visible row is view row 1 and the result is 5. Using
// the view row on the model directly would read another patient.
int crbSourceRow(QTableView* grid)
{
    const QModelIndex i = grid->currentIndex();
    if (!i.isValid())
        return -1;
    if (auto* proxy = qobject_cast<QSortFilterProxyModel*>(grid->model()))
        return proxy->mapToSource(i).row();
    return i.row();
}

}  // namespace

// Holds plain pointers; the widgets and models belong to their Qt parents. BtnSelect, the three
// lookups, the two radio buttons, EditZDMC and DBgridEhAgent1 stay null in the department list, so
// code shared by both lists must test m_hospital or the pointer first.
struct TfrmCR_CRBRXX::Ui {
    QToolButton* btnQuery = nullptr;
    QToolButton* BtnAdd = nullptr;
    QToolButton* BtnEdit = nullptr;
    QToolButton* btnFilter = nullptr;
    QToolButton* Tbtnoutput = nullptr;
    QToolButton* btn1 = nullptr;
    QToolButton* BtnSelect = nullptr;  // hospital list only
    QToolButton* BtnRefresh = nullptr;
    QToolButton* BtnExit = nullptr;
    QToolButton* BtnHelp = nullptr;
    QComboBox* EcbSFDJ = nullptr;
    QDateEdit* DTPFrom = nullptr;
    QDateEdit* DTPEnd = nullptr;
    QLineEdit* EditGHH = nullptr;
    QComboBox* EcmbSFQR = nullptr;
    TInputEditBDE* IEdtKS = nullptr;
    TInputEditBDE* IEdtYS = nullptr;
    TInputEditBDE* Iedtqrr = nullptr;
    QRadioButton* rb_JZRQ = nullptr;
    QRadioButton* rb_BGRQ = nullptr;
    TInputEditBDE* EditZDMC = nullptr;         // hospital list: the correction editor
    TDBgridEhAgent* DBgridEhAgent1 = nullptr;  // hospital list: the column chooser
    TDBGridEh* DBGridEh1 = nullptr;
    TDBGridEh* DBGridEh_HZ = nullptr;
    TDBGridEh* DBGridEh2 = nullptr;
    TDbGridEhFilter* DbGridEhFilter1 = nullptr;
    TDbGridEhFilter* DbGridEhFilter2 = nullptr;
    // SB[0] carries the record count after a query or a summary.
    QLabel* SB[3] = {nullptr, nullptr, nullptr};
    ListColumnsModel* qryAccouche = nullptr;
    ListColumnsModel* qry_HZ = nullptr;
    ListColumnsModel* qryCRBFK = nullptr;
};

// Both sessions are used by later queries, so they must outlive the form. The build order is
// fixed: the grids take the models, and the filters and the correction editor take the grids.
// Handlers are wired last, so that setting up the controls does not run them.
TfrmCR_CRBRXX::TfrmCR_CRBRXX(bool hospital, DbSession& work, DbSession& report, QWidget* parent)
    : TfrmOperateModel(parent), m_hospital(hospital), m_work(work), m_report(report), ui(std::make_unique<Ui>())
{
    // The object name is also the key for the saved grid layout, not just a label.
    setObjectName(hospital ? QStringLiteral("frmCR_QYCRBRXX") : QStringLiteral("frmCR_CRBRXX"));
    setWindowTitle(hospital ? QStringLiteral("全院传染病病人信息浏览") : QStringLiteral("传染病病人信息浏览"));
    QWidget* bar = BuildToolBar();
    QWidget* panel = BuildFilterPanel();
    BuildModels();
    QWidget* split = BuildGrids();
    ui->DbGridEhFilter1 = new TDbGridEhFilter(this);
    ui->DbGridEhFilter1->DbGridEh = ui->DBGridEh1;
    ui->DbGridEhFilter2 = new TDbGridEhFilter(this);
    ui->DbGridEhFilter2->DbGridEh = ui->DBGridEh_HZ;

    if (hospital)
        BuildCorrectionEditor();
    QWidget* status = BuildStatusBar();

    auto* main = new QVBoxLayout(this);
    main->addWidget(bar);
    main->addWidget(panel);
    main->addWidget(split, 1);
    main->addWidget(status);

    // Creation: the last 30 days.
    const QDateTime now = ServerNow();
    // Both ends are plain dates: opened on 31 March, the range runs from 1 March to 31 March.
    ui->DTPFrom->setDate(now.addDays(-30).date());
    ui->DTPEnd->setDate(now.date());

    WireHandlers();
}

// Defined here because destroying the unique_ptr needs the complete Ui type, which only this
// source file has.
TfrmCR_CRBRXX::~TfrmCR_CRBRXX() = default;

QWidget* TfrmCR_CRBRXX::BuildToolBar()
{
    auto* bar = new QToolBar(this);
    ui->btnQuery = crbTool(bar, "btnQuery", QStringLiteral("查询(&Q)"));
    ui->BtnAdd = crbTool(bar, "BtnAdd", QStringLiteral("登记(&A)"));
    ui->BtnEdit = crbTool(bar, "BtnEdit", QStringLiteral("浏览(&B)"));
    ui->btnFilter = crbTool(bar, "btnFilter", QStringLiteral("过滤(&F)"));
    ui->Tbtnoutput = crbTool(bar, "Tbtnoutput", QStringLiteral("导出(&O)"));
    ui->btn1 = crbTool(bar, "btn1", QStringLiteral("汇总"));
    if (m_hospital)
        ui->BtnSelect = crbTool(bar, "BtnSelect", QStringLiteral("选项(&C)"));
    ui->BtnRefresh = crbTool(bar, "BtnRefresh", QStringLiteral("返回(&R)"));
    ui->BtnExit = crbTool(bar, "BtnExit", QStringLiteral("退出(&X)"));
    ui->BtnHelp = crbTool(bar, "BtnHelp", QStringLiteral("帮助(&H)"));
    return bar;
}

QWidget* TfrmCR_CRBRXX::BuildFilterPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PnlFilter"));
    auto* rows = new QVBoxLayout(panel);
    auto* row1 = new QHBoxLayout;
    rows->addLayout(row1);
    ui->EcbSFDJ = new QComboBox(panel);
    ui->EcbSFDJ->setObjectName(QStringLiteral("EcbSFDJ"));
    ui->DTPFrom = crbDate(panel, "DTPFrom");
    ui->DTPEnd = crbDate(panel, "DTPEnd");
    ui->EditGHH = new QLineEdit(panel);
    ui->EditGHH->setObjectName(QStringLiteral("EditGHH"));
    ui->EcmbSFQR = new QComboBox(panel);
    ui->EcmbSFQR->setObjectName(QStringLiteral("EcmbSFQR"));
    // The order is part of the contract: Filter() passes the current index on as the confirm
    // value, and ConfirmNo is used as an index into this list. Inserting or moving an entry
    // changes what is queried.
    ui->EcmbSFQR->addItems({QStringLiteral("未确认"), QStringLiteral("已确认"), QStringLiteral("全部")});
    row1->addWidget(new QLabel(QStringLiteral("状态"), panel));
    row1->addWidget(ui->EcbSFDJ);
    if (m_hospital) {
        // The two radio buttons share a parent, so Qt makes them exclusive: checking one unchecks
        // the other. Filter() therefore only needs to ask rb_BGRQ.
        ui->rb_JZRQ = new QRadioButton(QStringLiteral("就诊日期"), panel);
        ui->rb_JZRQ->setObjectName(QStringLiteral("rb_JZRQ"));
        ui->rb_BGRQ = new QRadioButton(QStringLiteral("报告日期"), panel);
        ui->rb_BGRQ->setObjectName(QStringLiteral("rb_BGRQ"));
        row1->addWidget(ui->rb_BGRQ);
        row1->addWidget(ui->rb_JZRQ);
    } else {
        row1->addWidget(new QLabel(QStringLiteral("就诊日期"), panel));
    }
    row1->addWidget(ui->DTPFrom);
    row1->addWidget(new QLabel(QStringLiteral("至"), panel));
    row1->addWidget(ui->DTPEnd);
    row1->addWidget(new QLabel(QStringLiteral("挂号号"), panel));
    row1->addWidget(ui->EditGHH);
    row1->addWidget(new QLabel(QStringLiteral("确认"), panel));
    row1->addWidget(ui->EcmbSFQR);
    row1->addStretch(1);
    if (m_hospital) {
        auto* row2 = new QHBoxLayout;
        rows->addLayout(row2);
        ui->IEdtKS = crbLookup(panel, "IEdtKS", true);
        ui->IEdtYS = crbLookup(panel, "IEdtYS", false);
        ui->Iedtqrr = crbLookup(panel, "Iedtqrr", false);
        row2->addWidget(new QLabel(QStringLiteral("科室"), panel));
        row2->addWidget(ui->IEdtKS);
        row2->addWidget(new QLabel(QStringLiteral("报告医生"), panel));
        row2->addWidget(ui->IEdtYS);
        row2->addWidget(new QLabel(QStringLiteral("确认人"), panel));
        row2->addWidget(ui->Iedtqrr);
        row2->addStretch(1);
    }
    return panel;
}

// Has to run before BuildGrids, which hands these models to the grids. They are children of the
// form and live as long as it does; queries replace their rows, never the models.
void TfrmCR_CRBRXX::BuildModels()
{
    ui->qryAccouche = new ListColumnsModel(m_hospital ? hospitalColumns() : departmentColumns(), this);
    ui->qryAccouche->setObjectName(QStringLiteral("qryAccouche"));
    ui->qry_HZ = new ListColumnsModel(summaryColumns(), this);
    ui->qry_HZ->setObjectName(QStringLiteral("qry_HZ"));
    ui->qryCRBFK = new ListColumnsModel(attachedColumns(), this);
    ui->qryCRBFK->setObjectName(QStringLiteral("qryCRBFK"));
}

QWidget* TfrmCR_CRBRXX::BuildGrids()
{
    auto* split = new QSplitter(Qt::Vertical, this);
    auto* top = new QWidget(split);
    auto* topBox = new QVBoxLayout(top);
    topBox->setContentsMargins(0, 0, 0, 0);
    ui->DBGridEh1 = crbGrid(top, "DBGridEh1");
    ui->DBGridEh1->setModel(ui->qryAccouche);
    // After this call the grid's model may be a proxy over qryAccouche. Code that needs patient
    // data goes through crbSourceRow, and code that sets the current cell uses indexes of the
    // grid's own model.
    GridFilterModel(ui->DBGridEh1);
    ui->DBGridEh_HZ = crbGrid(top, "DBGridEh_HZ");
    ui->DBGridEh_HZ->setModel(ui->qry_HZ);
    GridFilterModel(ui->DBGridEh_HZ);
    // The tooltip gives a check on each row: the registered and unregistered counts plus the
    // confirmed and unconfirmed counts make twice the total. For a total of 10, 7 + 3 and 6 + 4
    // add up to 20.
    ui->DBGridEh_HZ->setToolTip(QStringLiteral("总人次*2=登记人次+确认人次"));
    ui->DBGridEh_HZ->hide();
    topBox->addWidget(ui->DBGridEh1, 1);
    topBox->addWidget(ui->DBGridEh_HZ, 1);
    ui->DBGridEh2 = crbGrid(split, "DBGridEh2");
    ui->DBGridEh2->setModel(ui->qryCRBFK);
    split->addWidget(top);
    split->addWidget(ui->DBGridEh2);
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 1);
    for (TDBGridEh* g : {static_cast<TDBGridEh*>(ui->DBGridEh1)}) {
        TDBGridEh::ColumnFooter count;
        count.valueType = TDBGridEh::fvtCount;
        // The positions are looked up by name because the two lists differ: JBMC00 is column 6 in
        // the department list and column 7 in the hospital list, counted from 0.
        g->setColumnFooter(ui->qryAccouche->columnOf(QStringLiteral("BRXM00")), count);
        g->setColumnFooter(ui->qryAccouche->columnOf(QStringLiteral("JBMC00")), count);
    }
    return split;
}

// Hospital list: the column chooser and the editor of the corrected diagnosis.
void TfrmCR_CRBRXX::BuildCorrectionEditor()
{
    ui->DBgridEhAgent1 = new TDBgridEhAgent(this);
    ui->DBgridEhAgent1->setObjectName(QStringLiteral("DBgridEhAgent1"));
    ui->DBgridEhAgent1->Source = ui->DBGridEh1;
    // The editor is a child of the form rather than of the grid, so openCorrection has to convert
    // the cell's position before placing it.
    ui->EditZDMC = new TInputEditBDE(this);
    ui->EditZDMC->setObjectName(QStringLiteral("EditZDMC"));
    TQueryOption o;
    o.TableName = QStringLiteral("VW_XT_ICD900");
    o.FieldNumber = 5;
    o.RecordNumber = 30;
    // The name comes first and the code second. correctionLeft relies on this order when it takes
    // values 0 and 1 of the chosen row.
    o.FieldList = {QStringLiteral("JBMC00"), QStringLiteral("疾病名称"), QStringLiteral("160"), QStringLiteral("是"),
                   QStringLiteral("ICD900"), QStringLiteral("诊断码"),   QStringLiteral("70"),  QStringLiteral("是"),
                   QStringLiteral("FZM000"), QStringLiteral("辅助码"),   QStringLiteral("60"),  QStringLiteral("是"),
                   QStringLiteral("PYSM00"), QStringLiteral("拼音首码"), QStringLiteral("70"),  QStringLiteral("是"),
                   QStringLiteral("WBSM00"), QStringLiteral("五笔首码"), QStringLiteral("70"),  QStringLiteral("是")};
    o.InputFieldBM = QStringLiteral("ICD900");
    o.InputFieldMC = QStringLiteral("JBMC00");
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    o.ColorFieldName = QStringLiteral("COLOUR");
    ui->EditZDMC->setQueryOption(o);
    ui->EditZDMC->PPFX = pvQHPP;
    ui->EditZDMC->hide();
    // Both filters are needed: the one on the editor closes it on Enter or loss of focus, the one
    // on the grid opens it on typing and saves on Enter.
    ui->EditZDMC->installEventFilter(this);
    ui->DBGridEh1->installEventFilter(this);
}

QWidget* TfrmCR_CRBRXX::BuildStatusBar()
{
    auto* status = new QWidget(this);
    status->setObjectName(QStringLiteral("SB"));
    auto* statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(2, 0, 2, 0);
    for (int i = 0; i < 3; ++i) {
        ui->SB[i] = new QLabel(status);
        ui->SB[i]->setObjectName(QStringLiteral("SB%1").arg(i));
        // The third label takes all the spare width, which keeps the first two at the left.
        statusRow->addWidget(ui->SB[i], i == 2 ? 1 : 0);
    }
    return status;
}

// Must run after BuildGrids: setting a model on a view gives it a new selection model, and a
// connection made to the earlier one would no longer fire.
void TfrmCR_CRBRXX::WireHandlers()
{
    connect(ui->btnQuery, &QToolButton::clicked, this, [this] { btnQueryClick(); });
    connect(ui->btn1, &QToolButton::clicked, this, [this] { btn1Click(); });
    if (ui->BtnSelect)
        connect(ui->BtnSelect, &QToolButton::clicked, this, [this] { BtnSelectClick(); });
    connect(ui->BtnAdd, &QToolButton::clicked, this, [this] { BtnAddClick(); });
    connect(ui->BtnEdit, &QToolButton::clicked, this, [this] { BtnEditClick(); });
    connect(ui->btnFilter, &QToolButton::clicked, this, [this] { btnFilterClick(); });
    connect(ui->BtnRefresh, &QToolButton::clicked, this, [this] { BtnRefreshClick(); });
    connect(ui->Tbtnoutput, &QToolButton::clicked, this, [this] { TbtnoutputClick(); });
    connect(ui->BtnExit, &QToolButton::clicked, this, [this] { close(); });
    // The activated signal comes only from a user's choice, so FormShow can fill and reset the
    // combo without running EcbSFDJChange.
    connect(ui->EcbSFDJ, &QComboBox::activated, this, [this] { EcbSFDJChange(); });
    // Connected after the constructor has set the initial dates, so only later changes move the
    // focus on to the registration number.
    connect(ui->DTPFrom, &QDateEdit::dateChanged, this, [this] { ui->EditGHH->setFocus(); });
    connect(ui->DTPEnd, &QDateEdit::dateChanged, this, [this] { ui->EditGHH->setFocus(); });
    connect(ui->DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { refreshAttached(); });
}

// FormShow resets the combos and the visible grid, so it runs on the first show only. Hiding and
// showing the form again keeps the user's choices.
void TfrmCR_CRBRXX::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// Prepares the panel but runs no query; the list stays empty until the user asks for one.
void TfrmCR_CRBRXX::FormShow()
{
    ui->EcbSFDJ->clear();
    // Each entry carries its status code as item data. The entries after the third depend on a
    // setting and on the kind of list, so an index has no fixed meaning and the code compares the
    // data instead.
    ui->EcbSFDJ->addItem(QStringLiteral("全部"), QString::fromLatin1(StatusAll));
    ui->EcbSFDJ->addItem(QStringLiteral("已登记"), QString::fromLatin1(StatusRegistered));
    ui->EcbSFDJ->addItem(QStringLiteral("未登记"), QString::fromLatin1(StatusUnregistered));
    if (!WsParams.YS_YQBGBZSFKYXG)
        ui->EcbSFDJ->addItem(QStringLiteral("非传染病病人"), QString::fromLatin1(StatusNotInfectious));
    if (m_hospital)
        ui->EcbSFDJ->addItem(QStringLiteral("所有病人"), QString::fromLatin1(StatusEveryPatient));
    ui->EcbSFDJ->setCurrentIndex(0);
    ui->EcmbSFQR->setCurrentIndex(ConfirmNo);
    ui->EcmbSFQR->setEnabled(true);
    showList(true);
    if (m_hospital) {
        ui->rb_BGRQ->setChecked(true);
        ui->DBgridEhAgent1->AgentCreate();
        LoadGridLayouts(QString::fromUtf8(kCrbLayoutSystem), objectName(), {ui->DBGridEh1});
    }
}

// Adjusts the other controls to the chosen status. The status for patients without an infectious
// disease pins the confirm choice to ConfirmNo and locks it; since Filter() reads a disabled combo
// too, ConfirmNo is what the query receives.
void TfrmCR_CRBRXX::EcbSFDJChange()
{
    const QString value = ui->EcbSFDJ->currentData().toString();
    if (value == QLatin1String(StatusNotInfectious)) {
        ui->EcmbSFQR->setCurrentIndex(ConfirmNo);
        ui->EcmbSFQR->setEnabled(false);
        return;
    }
    if (m_hospital && value == QLatin1String(StatusEveryPatient)) {
        // Checking this button unchecks rb_BGRQ, so the query goes by visit date until the user
        // switches back.
        ui->rb_JZRQ->setChecked(true);
        return;
    }
    ui->EcmbSFQR->setEnabled(true);
}

// Has three results: an invalid QVariant for an empty or absent box, meaning no filter; the number
// of the chosen row; or -1 for text without a choice. Typing a name and leaving it unpicked thus
// gives -1.
QVariant TfrmCR_CRBRXX::chosenNumber(TInputEditBDE* lookup) const
{
    if (!lookup || lookup->text().trimmed().isEmpty())
        return {};
    // Text without a chosen row names nobody: the list shows no row rather than ignoring
    // the filter the user typed.
    const QString number = lookup->SelectedValues.value(4).trimmed();
    return number.isEmpty() ? QVariant(-1) : QVariant(number);
}

// Takes a snapshot of the panel; list and summary both use it, so the same settings count the same
// selection. The lookups and radio buttons are read only in the hospital list, where they exist.
InfectiousFilter TfrmCR_CRBRXX::Filter() const
{
    InfectiousFilter f;
    f.hospital = m_hospital;
    f.from = ui->DTPFrom->date();
    f.to = ui->DTPEnd->date();
    f.registrationNo = ui->EditGHH->text();
    f.status = ui->EcbSFDJ->currentData().toString();
    // The combo is filled on first show, so before that it has no current data; the status then
    // falls back to StatusAll.
    if (f.status.isEmpty())
        f.status = QString::fromLatin1(StatusAll);
    f.confirm = ui->EcmbSFQR->currentIndex();
    f.loginDept = Login().CurDeptNo;
    f.loginEmp = Login().CurEmpNo;
    if (m_hospital) {
        f.reportDate = ui->rb_BGRQ->isChecked();
        f.department = chosenNumber(ui->IEdtKS);
        f.reporter = chosenNumber(ui->IEdtYS);
        f.confirmer = chosenNumber(ui->Iedtqrr);
    }
    return f;
}

// Other methods use the visibility of DBGridEh1 as the record of which mode is on: the filter
// buttons, the export and openCard all test it. Show or hide the grids only as a pair.
void TfrmCR_CRBRXX::showList(bool list)
{
    ui->DBGridEh1->setVisible(list);
    ui->DBGridEh_HZ->setVisible(!list);
}

void TfrmCR_CRBRXX::btnQueryClick()
{
    // A column filter left from the previous result would hide rows of the new one, and the row
    // count tested below is the filtered one.
    ui->DbGridEhFilter1->ClearFilter();
    ui->DbGridEhFilter2->ClearFilter();
    showList(true);
    const InfectiousFilter f = Filter();
    // Emptied before the read, so rows of the earlier filter do not linger if it fails. The
    // attached cards are cleared here as well, because an empty result selects no row that would
    // refresh them.
    ui->qryAccouche->clear();
    ui->qryCRBFK->clear();
    // The list decides 登记 or 浏览 by each row's card state and writes its corrections back:
    // it reads on the working session, where the card just saved is (a standby may not have
    // it yet). The summary only counts, on the report session.
    ui->qryAccouche->setResult(ReadInfectiousList(m_work, f));
    // Making the first row current fires currentRowChanged, and through it refreshAttached loads
    // that patient's attached card.
    if (ui->DBGridEh1->model()->rowCount() > 0)
        ui->DBGridEh1->setCurrentIndex(ui->DBGridEh1->model()->index(0, 0));
    // Counts the model's rows, not the grid's, so the figure stays the size of the full result
    // when a column filter is applied later.
    ui->SB[0]->setText(QStringLiteral("记录数:") + QString::number(ui->qryAccouche->rowCount()));
}

void TfrmCR_CRBRXX::btn1Click()
{
    ui->DbGridEhFilter1->ClearFilter();
    ui->DbGridEhFilter2->ClearFilter();
    showList(false);
    const SqlStatement s = InfectiousSummaryStatement(Filter());
    ui->qry_HZ->clear();
    ui->qry_HZ->setResult(m_report.exec(s));
    ui->SB[0]->setText(QStringLiteral("记录数:") + QString::number(ui->qry_HZ->rowCount()));
}

int TfrmCR_CRBRXX::CurrentListRow() const
{
    return crbSourceRow(ui->DBGridEh1);
}

// Runs on each change of current row, so every step through the list costs one query on the
// working session. Without a current row the lower grid is emptied rather than left showing the
// previous patient.
void TfrmCR_CRBRXX::refreshAttached()
{
    const int row = CurrentListRow();
    if (row < 0) {
        ui->qryCRBFK->clear();
        return;
    }
    const QString card = ui->qryAccouche->text(row, QStringLiteral("DJID00"));
    ui->qryCRBFK->setResult(ReadInfectiousAttachedCard(m_work, card));
}

// Opens the report card of the current row, to browse it (true) or to register it (false), then
// reads the list again. Does nothing while the summary is showing, since its rows are no patients.
void TfrmCR_CRBRXX::openCard(bool browse)
{
    if (!ui->DBGridEh1->isVisible())
        return;
    const int row = CurrentListRow();
    if (ui->qryAccouche->rowCount() == 0 || row < 0) {
        ShowWarning(QStringLiteral("还未选择病人！"));
        return;
    }
    const QString state = ui->qryAccouche->text(row, QStringLiteral("SFDJ00"));
    // The two tests keep each button to its own state: a registered row can only be browsed, an
    // unregistered one only registered. The texts must match what the query returns in SFDJ00
    // character for character.
    if (!browse && state == QStringLiteral("已登记")) {
        ShowWarning(QStringLiteral("该病人已经登记完成，如果要修改请选择浏览"));
        return;
    }
    if (browse && state == QStringLiteral("未登记")) {
        ShowWarning(QStringLiteral("该病人还未登记，如果要登记请选择登记！"));
        return;
    }
    // The visit number is kept because the query below replaces all rows; a row number from before
    // it would point at some other patient.
    m_cardVisit = ui->qryAccouche->text(row, QStringLiteral("MZID00"));
    ReportCardOpening opening;
    opening.CardVisitId = DbId::fromText(m_cardVisit);
    // Only browsing passes a card number. For a registration the opening carries the visit alone.
    if (browse)
        opening.CardId = DbId::fromText(ui->qryAccouche->text(row, QStringLiteral("DJID00")));
    // A registration opens the card for entry even after an earlier browse.
    opening.CardBrowseOnly = browse;
    ShowReportCard(opening, this);
    // Queried again however the card was closed, so that the list shows its present state.
    btnQueryClick();
    relocate(m_cardVisit);
}

// Makes the row of the given visit current again after a query. The visit may have dropped out,
// for example when only unregistered patients are listed and this one has just been registered;
// the first row, chosen by btnQueryClick, then stays current.
void TfrmCR_CRBRXX::relocate(const QString& visit)
{
    const int row = ui->qryAccouche->find(QStringLiteral("MZID00"), visit);
    if (row < 0)
        return;
    auto* proxy = qobject_cast<QSortFilterProxyModel*>(ui->DBGridEh1->model());
    const QModelIndex source = ui->qryAccouche->index(row, 0);
    // The row was found in the source model, while the grid accepts only indexes of its own model,
    // hence the mapping when a proxy is in between.
    ui->DBGridEh1->setCurrentIndex(proxy ? proxy->mapFromSource(source) : source);
}

void TfrmCR_CRBRXX::BtnAddClick()
{
    openCard(false);
}

void TfrmCR_CRBRXX::BtnEditClick()
{
    openCard(true);
}

// Acts on whichever of the two grids is showing, and so does BtnRefreshClick, which only lifts the
// column filter and does not query again.
void TfrmCR_CRBRXX::btnFilterClick()
{
    (ui->DBGridEh1->isVisible() ? ui->DbGridEhFilter1 : ui->DbGridEhFilter2)->FilterCurrentColumn();
}

void TfrmCR_CRBRXX::BtnRefreshClick()
{
    (ui->DBGridEh1->isVisible() ? ui->DbGridEhFilter1 : ui->DbGridEhFilter2)->ClearFilter();
}

void TfrmCR_CRBRXX::TbtnoutputClick()
{
    // Exports the grid on view. The row count is taken from the grid's own model, so a filter that
    // hides every row also means there is nothing to export.
    TDBGridEh* grid = ui->DBGridEh1->isVisible() ? ui->DBGridEh1 : ui->DBGridEh_HZ;
    if (!grid->isVisible() || grid->model()->rowCount() == 0)
        return;
    ShowGridReport(grid, Login().HospitalName + QStringLiteral("传染病病人信息查询"), QStringLiteral("  "),
                   QStringLiteral("制表人:") + Login().CurEmpName + QStringLiteral("               制表时间:") +
                       ServerNow().date().toString(QStringLiteral("yyyy-MM-dd")));
}

void TfrmCR_CRBRXX::BtnSelectClick()
{
    if (!ui->DBgridEhAgent1)
        return;
    // The layout is stored only when the chooser reports true; FormShow loads it the next time the
    // form is opened.
    if (ui->DBgridEhAgent1->Execute())
        SaveGridLayout(ui->DBGridEh1, QString::fromUtf8(kCrbLayoutSystem), objectName(), QStringLiteral("0"));
}

// Returns the column of the corrected diagnosis, or -1 when it cannot be edited: in the department
// list, or when the user has hidden it with the column chooser. The model's column number is used
// for the grid as it stands, so both must keep the same column order.
int TfrmCR_CRBRXX::CorrectionColumn() const
{
    if (!m_hospital)
        return -1;
    const int column = ui->qryAccouche->columnOf(QStringLiteral("XZZDMC"));
    return column >= 0 && !ui->DBGridEh1->isColumnHidden(column) ? column : -1;
}

void TfrmCR_CRBRXX::selectCorrectionColumn()
{
    const QModelIndex current = ui->DBGridEh1->currentIndex();
    if (!current.isValid())
        return;
    const int column = CorrectionColumn();
    // Stays on the row and moves to the correction column, ready for typing; with that column
    // hidden it goes to column 1 instead.
    ui->DBGridEh1->setCurrentIndex(ui->DBGridEh1->model()->index(current.row(), column >= 0 ? column : 1));
}

// Lays the editor over the current cell. An empty argument, which is what a space becomes after
// trimming, opens it without starting a search.
void TfrmCR_CRBRXX::openCorrection(const QString& typed)
{
    const QModelIndex current = ui->DBGridEh1->currentIndex();
    // Remembers the source row now, because the current row may have changed by the time
    // correctionLeft writes the choice.
    m_correctionRow = CurrentListRow();
    if (!current.isValid() || m_correctionRow < 0)
        return;
    ui->EditZDMC->InputFieldIndex = svPYM;
    // Drops the choice made for an earlier cell; otherwise leaving the editor without choosing
    // would write that diagnosis into this row.
    ui->EditZDMC->SelectedValues.clear();
    const QRect cell = ui->DBGridEh1->visualRect(current);
    // visualRect is relative to the viewport, while the editor is positioned within the form.
    const QPoint at = ui->DBGridEh1->viewport()->mapTo(this, cell.topLeft());
    // Slightly wider than the cell and at least 22 pixels high: an 18-pixel row gets 22, a
    // 30-pixel row keeps 30.
    ui->EditZDMC->setGeometry(QRect(at, QSize(cell.width() + 3, std::max(cell.height(), 22))));
    ui->EditZDMC->clear();
    ui->EditZDMC->show();
    ui->EditZDMC->raise();
    ui->EditZDMC->setFocus(Qt::OtherFocusReason);
    if (typed.isEmpty())
        return;
    // The typed character goes to the editor as its own key, so it searches at once.
    const int key =
        typed[0].isDigit() ? Qt::Key_0 + typed[0].digitValue() : Qt::Key_A + (typed[0].toUpper().unicode() - u'A');
    // The key code is counted from the first of its kind: "7" gives Key_0 + 7, "b" gives Key_A +
    // 1, which is Key_B. This holds only for ASCII letters and digits, which is all eventFilter
    // lets through. sendEvent delivers at once, so the events can live on the stack.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed);
    QApplication::sendEvent(ui->EditZDMC, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, typed);
    QApplication::sendEvent(ui->EditZDMC, &release);
}

// Closes the editor and puts the chosen diagnosis into the remembered row. It can be called twice
// for one edit, since hiding the editor after Enter also takes its focus away; the visibility test
// turns the second call into a no-op.
void TfrmCR_CRBRXX::correctionLeft()
{
    if (!ui->EditZDMC->isVisible())
        return;
    // Copied first, because the editor's own list is emptied before the values are used.
    const QStringList chosen = ui->EditZDMC->SelectedValues;
    const int row = m_correctionRow;
    m_correctionRow = -1;
    ui->EditZDMC->hide();
    ui->EditZDMC->clear();
    ui->EditZDMC->SelectedValues.clear();
    // Without a chosen diagnosis the row keeps its old values; text that was merely typed is
    // dropped. The name and its code are written together so that they cannot disagree.
    if (row >= 0 && chosen.size() >= 2 && !chosen[0].trimmed().isEmpty()) {
        ui->qryAccouche->setText(row, QStringLiteral("XZZDMC"), chosen[0]);
        ui->qryAccouche->setText(row, QStringLiteral("XZZDID"), chosen[1]);
    }
    ui->DBGridEh1->setFocus(Qt::OtherFocusReason);
}

// Writes the changed rows to the database. Returns true when there was nothing to save, so that
// Enter can simply move on, and false when the database refused; the changes then stay pending and
// the next Enter tries again.
bool TfrmCR_CRBRXX::ApplyCorrections()
{
    const QList<int> rows = ui->qryAccouche->changedRows();
    if (rows.isEmpty())
        return true;
    std::vector<DiagnosisCorrection> corrections;
    for (int row : rows)
        corrections.push_back({ui->qryAccouche->text(row, QStringLiteral("GHH000")),
                               ui->qryAccouche->text(row, QStringLiteral("XZZDID")),
                               ui->qryAccouche->text(row, QStringLiteral("XZZDMC"))});
    try {
        ApplyDiagnosisCorrections(m_work, corrections);
    } catch (const DbError& e) {
        ShowWarning(e.text());
        return false;
    }
    // The correction belongs to the visit: its other diagnosis rows show it at once.
    for (int row : rows) {
        const QString visit = ui->qryAccouche->text(row, QStringLiteral("GHH000"));
        for (int other = 0; other < ui->qryAccouche->rowCount(); ++other)
            if (other != row && ui->qryAccouche->text(other, QStringLiteral("GHH000")) == visit)
                for (const QString& field : {QStringLiteral("XZZDID"), QStringLiteral("XZZDMC")})
                    ui->qryAccouche->setText(other, field, ui->qryAccouche->text(row, field));
    }
    // Comes after the copying, so that the rows filled in above are not taken for new changes and
    // sent again on the next Enter.
    ui->qryAccouche->acceptChanges();
    return true;
}

bool TfrmCR_CRBRXX::eventFilter(QObject* watched, QEvent* e)
{
    // In the department list the editor is null, and the second test keeps this branch out of play
    // there.
    if (watched == ui->EditZDMC && ui->EditZDMC) {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // The hint list's choice sends Enter too: the choice is kept and the
                // list takes the focus back at the corrected column.
                correctionLeft();
                selectCorrectionColumn();
                return true;
            }
        } else if (e->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(e)->reason();
            TfrmdisplayinputBDE* hint = ui->EditZDMC->hintWindow();
            // The editor stays open when the focus goes to a popup, to another window or to the
            // visible hint list, as the user is still choosing.
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && !(hint && hint->isVisible()))
                QMetaObject::invokeMethod(
                    this, [this] { correctionLeft(); }, Qt::QueuedConnection);
        }
    } else if (watched == ui->DBGridEh1 && m_hospital && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // A failed save swallows the key and leaves the cursor on the row, so the user does
            // not move past an unsaved correction.
            if (!ApplyCorrections())
                return true;
            const QModelIndex current = ui->DBGridEh1->currentIndex();
            // After a save the cursor goes down one row, from row 3 to row 4 for instance; on the
            // last row it stays where it is.
            if (current.isValid() && current.row() + 1 < ui->DBGridEh1->model()->rowCount())
                ui->DBGridEh1->setCurrentIndex(ui->DBGridEh1->model()->index(current.row() + 1, current.column()));
            selectCorrectionColumn();
            return true;
        }
        const QString t = k->text();
        // Counts as typing: a space or an ASCII letter or digit, without Ctrl or Alt. Shift is
        // allowed, while shortcuts and characters from an input method go to the grid as usual.
        const bool typing = !t.isEmpty() && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
                            (t[0] == u' ' || (t[0].isLetterOrNumber() && t[0].unicode() < 128));
        if (typing && CorrectionColumn() >= 0 && ui->DBGridEh1->currentIndex().column() == CorrectionColumn()) {
            openCorrection(t.trimmed());
            return true;
        }
    }
    return TfrmOperateModel::eventFilter(watched, e);
}
