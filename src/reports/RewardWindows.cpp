/*
 * Two windows that show the logged-in doctor's own figures: a four-tab one for rewards, average
 * cost and outpatient and inpatient workload, and a single-grid one for the drug share of
 * discharged patients. Their constructors build the controls, then the column models over the
 * grids, then the button connections. The first showEvent fills in the dates, which the click
 * handlers read. Each handler passes a statement built for Login().CurEmpNo to OpenStatQuery,
 * together with the query, grid and model that belong together.
 */
#include "reports/RewardWindows.h"
#include "common/GuardedStep.h"

#include "db/DataModule.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "widgets/DataGrids.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The format only affects the display: with "yyyy-MM" the picker still holds a full date, and the
// day is dropped when RewardMonth builds the statement's value.
QDateEdit* rewardPicker(QWidget* parent, const char* name, const char* format)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(QLatin1String(name));
    d->setDisplayFormat(QLatin1String(format));
    d->setCalendarPopup(true);
    return d;
}

// A page: a row of controls over its grid.
QHBoxLayout* rewardPage(QWidget* page, TDBGridEh*& grid, const char* gridName)
{
    // Hands back the grid through the reference and the still empty row as the result, for the
    // caller to fill with controls. The grid's stretch of 1 gives it the spare height.
    auto* v = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    v->addLayout(row);
    grid = NewStatGrid(page, gridName);
    v->addWidget(grid, 1);
    return row;
}

// Read-only because the text comes from the query's result, set by BtnSelClick.
QLineEdit* rewardField(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    return e;
}

}  // namespace

TFrmYS_GZLJLCX::TFrmYS_GZLJLCX(QWidget* parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("FrmYS_GZLJLCX"));
    setWindowTitle(QStringLiteral("工作量奖励查询"));
    auto* col = new QVBoxLayout(this);
    ui.RzPageControl1 = new QTabWidget(this);
    ui.RzPageControl1->setObjectName(QStringLiteral("RzPageControl1"));
    col->addWidget(ui.RzPageControl1);

    // The page starts without a parent; addTab hands it to the tab widget, which then owns it
    // along with the controls created on it.
    ui.tsJL = new QWidget;
    ui.tsJL->setObjectName(QStringLiteral("tsJL"));
    QHBoxLayout* r = rewardPage(ui.tsJL, ui.DBGridJL, "DBGridJL");
    ui.dtpJL = rewardPicker(ui.tsJL, "dtpJL", "yyyy-MM");
    ui.BtnSel = StatButton(ui.tsJL, "BtnSel", "查询(&C)");
    ui.EdtXM = rewardField(ui.tsJL, "EdtXM");
    ui.EdtXKH = rewardField(ui.tsJL, "EdtXKH");
    ui.EdtKS = rewardField(ui.tsJL, "EdtKS");
    r->addWidget(new QLabel(QStringLiteral("查询日期"), ui.tsJL));
    r->addWidget(ui.dtpJL);
    r->addWidget(ui.BtnSel);
    r->addWidget(new QLabel(QStringLiteral("姓名："), ui.tsJL));
    r->addWidget(ui.EdtXM);
    r->addWidget(new QLabel(QStringLiteral(" 胸卡号："), ui.tsJL));
    r->addWidget(ui.EdtXKH);
    r->addWidget(new QLabel(QStringLiteral("科室："), ui.tsJL));
    r->addWidget(ui.EdtKS);
    r->addStretch(1);
    ui.RzPageControl1->addTab(ui.tsJL, QStringLiteral("奖励报表"));

    // The pickers are taken by reference to pointer, so the call stores them straight into ui,
    // where showEvent and the click handlers find them.
    const auto range = [](QWidget* page, QHBoxLayout* row, QDateEdit*& a, QDateEdit*& b, const char* na,
                          const char* nb) {
        a = rewardPicker(page, na, "yyyy-MM");
        b = rewardPicker(page, nb, "yyyy-MM");
        row->addWidget(new QLabel(QStringLiteral("查询日期："), page));
        row->addWidget(a);
        row->addWidget(new QLabel(QStringLiteral("至"), page));
        row->addWidget(b);
    };
    ui.tsCJFY = new QWidget;
    ui.tsCJFY->setObjectName(QStringLiteral("tsCJFY"));
    r = rewardPage(ui.tsCJFY, ui.DBGridCJFY, "DBGridCJFY");
    range(ui.tsCJFY, r, ui.dtpCJFY1, ui.dtpCJFY2, "dtpCJFY1", "dtpCJFY2");
    ui.btnCJFY = StatButton(ui.tsCJFY, "btnCJFY", "查询(&C)");
    r->addWidget(ui.btnCJFY);
    r->addStretch(1);
    ui.RzPageControl1->addTab(ui.tsCJFY, QStringLiteral("次均费用"));

    ui.tsMZ = new QWidget;
    ui.tsMZ->setObjectName(QStringLiteral("tsMZ"));
    r = rewardPage(ui.tsMZ, ui.DBGridMZ, "DBGridMZ");
    range(ui.tsMZ, r, ui.dtpMZ1, ui.dtpMZ2, "dtpMZ1", "dtpMZ2");
    ui.EdtCDJE = new QLineEdit(ui.tsMZ);
    ui.EdtCDJE->setObjectName(QStringLiteral("EdtCDJE"));
    // Limits typing to digits, so no sign or decimal point reaches toLongLong. The pattern also
    // accepts an empty text, which is why BitBtn1Click checks for that itself.
    ui.EdtCDJE->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), ui.EdtCDJE));
    r->addWidget(new QLabel(QStringLiteral("超大金额："), ui.tsMZ));
    r->addWidget(ui.EdtCDJE);
    ui.BitBtn1 = StatButton(ui.tsMZ, "BitBtn1", "查询(&C)");
    r->addWidget(ui.BitBtn1);
    r->addStretch(1);
    ui.RzPageControl1->addTab(ui.tsMZ, QStringLiteral("门诊工作量"));

    ui.tsZY = new QWidget;
    ui.tsZY->setObjectName(QStringLiteral("tsZY"));
    r = rewardPage(ui.tsZY, ui.DBGridZY, "DBGridZY");
    range(ui.tsZY, r, ui.dtpZY1, ui.dtpZY2, "dtpZY1", "dtpZY2");
    ui.BitBtn2 = StatButton(ui.tsZY, "BitBtn2", "查询(&C)");
    r->addWidget(ui.BitBtn2);
    r->addStretch(1);
    ui.RzPageControl1->addTab(ui.tsZY, QStringLiteral("住院工作量"));

    // Only JLJE00 is summed: by its title, SFJE00 holds amounts and quantities alike, and their
    // sum would mean nothing.
    m_jl = NewStatModel(this, ui.DBGridJL, QryJL,
                        {StatCol("JLMC00", "奖励类别", StatGridColumn::Text, "合计："),
                         StatCol("SFJE00", "收费金额/数量"), StatCol("JLJE00", "金额", StatGridColumn::Sum)});
    // The field names are the quoted aliases of RewardAverageCostStatement, so both places must
    // change together. No column is marked Sum, as the statement brings its own "合计" row, which a
    // sum would count a second time.
    QList<StatGridColumn> cjfy;
    for (const char* f : {"统计日期", "科室", "付款方式", "挂号数", "总费用", "次均费用", "药费", "次均药费", "药比",
                          "挂号同比", "费用同比", "次均费用同比", "挂号环比", "费用环比", "次均费用环比"})
        cjfy << StatCol(f, f);
    // These positions refer to the list above: 1 is "科室", 2 is "付款方式", 8 is "药比". Inserting a
    // field earlier in the list shifts them.
    cjfy[1].shown = false;
    cjfy[2].title = QStringLiteral("医保分中心");
    cjfy[8].title = QStringLiteral("药占比");
    m_cjfy = NewStatModel(this, ui.DBGridCJFY, QryCJFY, cjfy, true);
    // Only the prescription count can be summed here; the other indicators are percentages, given
    // as text such as '0%'.
    m_mz =
        NewStatModel(this, ui.DBGridMZ, QryMZ,
                     {StatCol("TJRQ00", "统计日期"), StatCol("GZLJL0", "中药饮片使用率", StatGridColumn::Text, "合计"),
                      StatCol("GZLJL1", "抗菌药物使用率"), StatCol("GZLJL3", "超大金额处方数", StatGridColumn::Sum),
                      StatCol("GZLJL2", "药占比")},
                     true);
    m_zy = NewStatModel(this, ui.DBGridZY, QryZY,
                        {StatCol("TJRQ00", "统计日期", StatGridColumn::Text, "合计："),
                         StatCol("GZLJL0", "收治病人数", StatGridColumn::Sum),
                         StatCol("GZLJL1", "医生的住院收入", StatGridColumn::Sum), StatCol("GZLJL2", "药占比")},
                        true);

    // Qt does not support exceptions that leave a slot, so each handler is run through RunGuarded
    // and not connected directly.
    connect(ui.BtnSel, &QPushButton::clicked, this, [this] { RunGuarded(windowTitle(), [this] { BtnSelClick(); }); });
    connect(ui.btnCJFY, &QPushButton::clicked, this, [this] { RunGuarded(windowTitle(), [this] { btnCJFYClick(); }); });
    connect(ui.BitBtn1, &QPushButton::clicked, this, [this] { RunGuarded(windowTitle(), [this] { BitBtn1Click(); }); });
    connect(ui.BitBtn2, &QPushButton::clicked, this, [this] { RunGuarded(windowTitle(), [this] { BitBtn2Click(); }); });
    // The inpatient tab is in front at opening, although showEvent queries only the reward tab;
    // this grid waits for its button.
    ui.RzPageControl1->setCurrentWidget(ui.tsZY);
}

// Child widgets are deleted in the base destructor, after this class's own members are gone. Grids
// are therefore detached from their models first, and the models from their queries next, so that
// nothing reads a query while the window is being taken down.
TFrmYS_GZLJLCX::~TFrmYS_GZLJLCX()
{
    for (TDBGridEh* g : {ui.DBGridJL, ui.DBGridCJFY, ui.DBGridMZ, ui.DBGridZY})
        g->setModel(nullptr);
    for (StatColumnsModel* m : {m_jl, m_cjfy, m_mz, m_zy})
        m->setSourceModel(nullptr);
}

void TFrmYS_GZLJLCX::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    // A window gets a show event each time it reappears after being hidden; the flag keeps the
    // user's dates and amount from being reset. It is set before the work, so a failed first
    // attempt is not repeated on the next show.
    if (m_shown)
        return;
    m_shown = true;
    RunGuarded(windowTitle(), [this] {
        // Read once, so that all the pickers get the same day even around midnight.
        const QDate today = ServerNow().date();
        for (QDateEdit* d : {ui.dtpJL, ui.dtpCJFY1, ui.dtpCJFY2, ui.dtpMZ1, ui.dtpMZ2, ui.dtpZY1, ui.dtpZY2})
            d->setDate(today);
        DbResult r = StatReadSession().exec(
            QStringLiteral("select trim(VALUE0) VALUE0 from xt_xtcs00 where name00='YS_MZGZLCDJE' "));
        // Without the setting's row the field stays empty, and BitBtn1Click then asks for an
        // amount.
        if (r.next())
            ui.EdtCDJE->setText(r.text(0));
        // Comes after the dates are set, because the statement takes its month from dtpJL.
        BtnSelClick();
    });
}

void TFrmYS_GZLJLCX::BtnSelClick()
{
    OpenStatQuery(QryJL, RewardStatement(ui.dtpJL->date(), Login().CurEmpNo), ui.DBGridJL, m_jl);
    // The fields keep the last query's values; a month without rows leaves them empty.
    const bool any = !QryJL.IsEmpty();
    // BMMC00, ZWXM00 and XKH000 are not columns of the grid's model; they are available because
    // RewardStatement selects every column of the view. Narrowing that select would break these
    // fields.
    ui.EdtKS->setText(any ? StatRowValue(ui.DBGridJL, 0, QStringLiteral("BMMC00")).toString().trimmed() : QString());
    ui.EdtXM->setText(any ? StatRowValue(ui.DBGridJL, 0, QStringLiteral("ZWXM00")).toString().trimmed() : QString());
    ui.EdtXKH->setText(any ? StatRowValue(ui.DBGridJL, 0, QStringLiteral("XKH000")).toString().trimmed() : QString());
}

void TFrmYS_GZLJLCX::btnCJFYClick()
{
    // A first month later than the second matches nothing in the statement's between, so the
    // result has neither monthly rows nor a total.
    OpenStatQuery(QryCJFY, RewardAverageCostStatement(ui.dtpCJFY1->date(), ui.dtpCJFY2->date(), Login().CurEmpNo),
                  ui.DBGridCJFY, m_cjfy);
}

void TFrmYS_GZLJLCX::BitBtn1Click()
{
    if (ui.EdtCDJE->text().isEmpty()) {
        MessageBoxes().msgBox(QStringLiteral("请输入超大金额"), IMessageBoxes::Warning, QStringLiteral("提示"));
        return;
    }
    // The amount is inclusive: with 500 entered, a prescription of exactly 500 is counted.
    OpenStatQuery(QryMZ,
                  RewardOutpatientStatement(ui.dtpMZ1->date(), ui.dtpMZ2->date(), Login().CurEmpNo,
                                            ui.EdtCDJE->text().toLongLong()),
                  ui.DBGridMZ, m_mz);
}

void TFrmYS_GZLJLCX::BitBtn2Click()
{
    // Reads the same table as the outpatient query, but GZLJL0 and GZLJL1 hold the patient count
    // and the income here, not usage rates, so the two models cannot be exchanged.
    OpenStatQuery(QryZY, RewardInpatientStatement(ui.dtpZY1->date(), ui.dtpZY2->date(), Login().CurEmpNo), ui.DBGridZY,
                  m_zy);
}

TfrmYS_BYSCYBRYPBL::TfrmYS_BYSCYBRYPBL(QWidget* parent) : TfrmQueryModel(parent)
{
    setObjectName(QStringLiteral("frmYS_BYSCYBRYPBL"));
    setWindowTitle(QStringLiteral("出院病人药品比例"));
    auto* v = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    // Whole days are shown here, unlike the month pickers, because the discharge range is compared
    // by day.
    ui.dtpBegin = rewardPicker(this, "dtpBegin", "yyyy-MM-dd");
    ui.dtpEnd = rewardPicker(this, "dtpEnd", "yyyy-MM-dd");
    ui.BtBtnCX = StatButton(this, "BtBtnCX", "查询");
    row->addWidget(new QLabel(QStringLiteral("出院时间"), this));
    row->addWidget(ui.dtpBegin);
    row->addWidget(new QLabel(QStringLiteral("至"), this));
    row->addWidget(ui.dtpEnd);
    row->addWidget(ui.BtBtnCX);
    row->addStretch(1);
    v->addLayout(row);
    ui.DBGrid1 = NewStatGrid(this, "DBGrid1");
    v->addWidget(ui.DBGrid1, 1);
    // The statement groups by a single doctor and returns one row at most, so no column needs a
    // sum.
    m_model = NewStatModel(this, ui.DBGrid1, Query,
                           {StatCol("YPJE00", "药品费用"), StatCol("HJJE00", "总费用"), StatCol("YPBL00", "药品比例")});
    connect(ui.BtBtnCX, &QPushButton::clicked, this, [this] { RunGuarded(windowTitle(), [this] { BtBtnCXClick(); }); });
}

// Detaches the grid, then the model, for the same reason as in the destructor of TFrmYS_GZLJLCX.
TfrmYS_BYSCYBRYPBL::~TfrmYS_BYSCYBRYPBL()
{
    ui.DBGrid1->setModel(nullptr);
    m_model->setSourceModel(nullptr);
}

void TfrmYS_BYSCYBRYPBL::showEvent(QShowEvent* e)
{
    TfrmQueryModel::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    // Only presets the range to today; unlike the reward window, no query runs until the button is
    // pressed.
    RunGuarded(windowTitle(), [this] {
        const QDate today = ServerNow().date();
        ui.dtpBegin->setDate(today);
        ui.dtpEnd->setDate(today);
    });
}

void TfrmYS_BYSCYBRYPBL::BtBtnCXClick()
{
    OpenStatQuery(Query, DischargedDrugShareStatement(ui.dtpBegin->date(), ui.dtpEnd->date(), Login().CurEmpNo),
                  ui.DBGrid1, m_model);
}
