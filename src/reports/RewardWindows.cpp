#include "reports/RewardWindows.h"

#include "db/DataModule.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "reports/StatGuard.h"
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
    auto* v = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    v->addLayout(row);
    grid = NewStatGrid(page, gridName);
    v->addWidget(grid, 1);
    return row;
}

QLineEdit* rewardField(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    return e;
}

}  // namespace

template <class F> void TFrmYS_GZLJLCX::guarded(F&& step)
{
    StatGuarded(windowTitle(), step);
}

TFrmYS_GZLJLCX::TFrmYS_GZLJLCX(QWidget* parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("FrmYS_GZLJLCX"));
    setWindowTitle(QStringLiteral("工作量奖励查询"));
    auto* col = new QVBoxLayout(this);
    RzPageControl1 = new QTabWidget(this);
    RzPageControl1->setObjectName(QStringLiteral("RzPageControl1"));
    col->addWidget(RzPageControl1);

    tsJL = new QWidget;
    QHBoxLayout* r = rewardPage(tsJL, DBGridJL, "DBGridJL");
    dtpJL = rewardPicker(tsJL, "dtpJL", "yyyy-MM");
    BtnSel = StatButton(tsJL, "BtnSel", "查询(&C)");
    EdtXM = rewardField(tsJL, "EdtXM");
    EdtXKH = rewardField(tsJL, "EdtXKH");
    EdtKS = rewardField(tsJL, "EdtKS");
    r->addWidget(new QLabel(QStringLiteral("查询日期"), tsJL));
    r->addWidget(dtpJL);
    r->addWidget(BtnSel);
    r->addWidget(new QLabel(QStringLiteral("姓名："), tsJL));
    r->addWidget(EdtXM);
    r->addWidget(new QLabel(QStringLiteral(" 胸卡号："), tsJL));
    r->addWidget(EdtXKH);
    r->addWidget(new QLabel(QStringLiteral("科室："), tsJL));
    r->addWidget(EdtKS);
    r->addStretch(1);
    RzPageControl1->addTab(tsJL, QStringLiteral("奖励报表"));

    const auto range = [](QWidget* page, QHBoxLayout* row, QDateEdit*& a, QDateEdit*& b, const char* na, const char* nb) {
        a = rewardPicker(page, na, "yyyy-MM");
        b = rewardPicker(page, nb, "yyyy-MM");
        row->addWidget(new QLabel(QStringLiteral("查询日期："), page));
        row->addWidget(a);
        row->addWidget(new QLabel(QStringLiteral("至"), page));
        row->addWidget(b);
    };
    tsCJFY = new QWidget;
    r = rewardPage(tsCJFY, DBGridCJFY, "DBGridCJFY");
    range(tsCJFY, r, dtpCJFY1, dtpCJFY2, "dtpCJFY1", "dtpCJFY2");
    btnCJFY = StatButton(tsCJFY, "btnCJFY", "查询(&C)");
    r->addWidget(btnCJFY);
    r->addStretch(1);
    RzPageControl1->addTab(tsCJFY, QStringLiteral("次均费用"));

    tsMZ = new QWidget;
    r = rewardPage(tsMZ, DBGridMZ, "DBGridMZ");
    range(tsMZ, r, dtpMZ1, dtpMZ2, "dtpMZ1", "dtpMZ2");
    EdtCDJE = new QLineEdit(tsMZ);
    EdtCDJE->setObjectName(QStringLiteral("EdtCDJE"));
    EdtCDJE->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), EdtCDJE));
    r->addWidget(new QLabel(QStringLiteral("超大金额："), tsMZ));
    r->addWidget(EdtCDJE);
    BitBtn1 = StatButton(tsMZ, "BitBtn1", "查询(&C)");
    r->addWidget(BitBtn1);
    r->addStretch(1);
    RzPageControl1->addTab(tsMZ, QStringLiteral("门诊工作量"));

    tsZY = new QWidget;
    r = rewardPage(tsZY, DBGridZY, "DBGridZY");
    range(tsZY, r, dtpZY1, dtpZY2, "dtpZY1", "dtpZY2");
    BitBtn2 = StatButton(tsZY, "BitBtn2", "查询(&C)");
    r->addWidget(BitBtn2);
    r->addStretch(1);
    RzPageControl1->addTab(tsZY, QStringLiteral("住院工作量"));

    m_jl = NewStatModel(this, DBGridJL, QryJL,
                        {StatCol("JLMC00", "奖励类别", TStatColumn::Text, "合计："), StatCol("SFJE00", "收费金额/数量"),
                         StatCol("JLJE00", "金额", TStatColumn::Sum)});
    QList<TStatColumn> cjfy;
    for (const char* f : {"统计日期", "科室", "付款方式", "挂号数", "总费用", "次均费用", "药费", "次均药费", "药比",
                          "挂号同比", "费用同比", "次均费用同比", "挂号环比", "费用环比", "次均费用环比"})
        cjfy << StatCol(f, f);
    cjfy[1].shown = false;
    cjfy[2].title = QStringLiteral("医保分中心");
    cjfy[8].title = QStringLiteral("药占比");
    m_cjfy = NewStatModel(this, DBGridCJFY, QryCJFY, cjfy, true);
    m_mz = NewStatModel(this, DBGridMZ, QryMZ,
                        {StatCol("TJRQ00", "统计日期"), StatCol("GZLJL0", "中药饮片使用率", TStatColumn::Text, "合计"),
                         StatCol("GZLJL1", "抗菌药物使用率"), StatCol("GZLJL3", "超大金额处方数", TStatColumn::Sum),
                         StatCol("GZLJL2", "药占比")},
                        true);
    m_zy = NewStatModel(this, DBGridZY, QryZY,
                        {StatCol("TJRQ00", "统计日期", TStatColumn::Text, "合计："),
                         StatCol("GZLJL0", "收治病人数", TStatColumn::Sum),
                         StatCol("GZLJL1", "医生的住院收入", TStatColumn::Sum), StatCol("GZLJL2", "药占比")},
                        true);

    connect(BtnSel, &QPushButton::clicked, this, [this] { guarded([this] { BtnSelClick(); }); });
    connect(btnCJFY, &QPushButton::clicked, this, [this] { guarded([this] { btnCJFYClick(); }); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { guarded([this] { BitBtn1Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { guarded([this] { BitBtn2Click(); }); });
    RzPageControl1->setCurrentWidget(tsZY);
}

TFrmYS_GZLJLCX::~TFrmYS_GZLJLCX()
{
    for (TDBGridEh* g : {DBGridJL, DBGridCJFY, DBGridMZ, DBGridZY})
        g->setModel(nullptr);
    for (TStatColumnsModel* m : {m_jl, m_cjfy, m_mz, m_zy})
        m->setSourceModel(nullptr);
}

void TFrmYS_GZLJLCX::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    guarded([this] {
        const QDate today = ServerNow().date();
        for (QDateEdit* d : {dtpJL, dtpCJFY1, dtpCJFY2, dtpMZ1, dtpMZ2, dtpZY1, dtpZY2})
            d->setDate(today);
        DbResult r = StatReadSession().exec(
            QStringLiteral("select trim(VALUE0) VALUE0 from xt_xtcs00 where name00='YS_MZGZLCDJE' "));
        if (r.next())
            EdtCDJE->setText(r.text(0));
        BtnSelClick();
    });
}

void TFrmYS_GZLJLCX::BtnSelClick()
{
    OpenStatQuery(QryJL, RewardStatement(dtpJL->date(), Login().CurEmpNo), DBGridJL, m_jl);
    // The fields keep the last query's values; a month without rows leaves them empty.
    const bool any = !QryJL.IsEmpty();
    EdtKS->setText(any ? StatRowValue(DBGridJL, 0, QStringLiteral("BMMC00")).toString().trimmed() : QString());
    EdtXM->setText(any ? StatRowValue(DBGridJL, 0, QStringLiteral("ZWXM00")).toString().trimmed() : QString());
    EdtXKH->setText(any ? StatRowValue(DBGridJL, 0, QStringLiteral("XKH000")).toString().trimmed() : QString());
}

void TFrmYS_GZLJLCX::btnCJFYClick()
{
    OpenStatQuery(QryCJFY, RewardAverageCostStatement(dtpCJFY1->date(), dtpCJFY2->date(), Login().CurEmpNo),
                  DBGridCJFY, m_cjfy);
}

void TFrmYS_GZLJLCX::BitBtn1Click()
{
    if (EdtCDJE->text().isEmpty()) {
        MessageBoxes().msgBox(QStringLiteral("请输入超大金额"), IMessageBoxes::Warning, QStringLiteral("提示"));
        return;
    }
    OpenStatQuery(QryMZ,
                  RewardOutpatientStatement(dtpMZ1->date(), dtpMZ2->date(), Login().CurEmpNo,
                                            EdtCDJE->text().toLongLong()),
                  DBGridMZ, m_mz);
}

void TFrmYS_GZLJLCX::BitBtn2Click()
{
    OpenStatQuery(QryZY, RewardInpatientStatement(dtpZY1->date(), dtpZY2->date(), Login().CurEmpNo), DBGridZY, m_zy);
}

TfrmYS_BYSCYBRYPBL::TfrmYS_BYSCYBRYPBL(QWidget* parent) : TfrmQueryModel(parent)
{
    setObjectName(QStringLiteral("frmYS_BYSCYBRYPBL"));
    setWindowTitle(QStringLiteral("出院病人药品比例"));
    auto* v = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    dtpBegin = rewardPicker(this, "dtpBegin", "yyyy-MM-dd");
    dtpEnd = rewardPicker(this, "dtpEnd", "yyyy-MM-dd");
    BtBtnCX = StatButton(this, "BtBtnCX", "查询");
    row->addWidget(new QLabel(QStringLiteral("出院时间"), this));
    row->addWidget(dtpBegin);
    row->addWidget(new QLabel(QStringLiteral("至"), this));
    row->addWidget(dtpEnd);
    row->addWidget(BtBtnCX);
    row->addStretch(1);
    v->addLayout(row);
    DBGrid1 = NewStatGrid(this, "DBGrid1");
    v->addWidget(DBGrid1, 1);
    m_model = NewStatModel(this, DBGrid1, Query,
                           {StatCol("YPJE00", "药品费用"), StatCol("HJJE00", "总费用"), StatCol("YPBL00", "药品比例")});
    connect(BtBtnCX, &QPushButton::clicked, this, [this] { StatGuarded(windowTitle(), [this] { BtBtnCXClick(); }); });
}

TfrmYS_BYSCYBRYPBL::~TfrmYS_BYSCYBRYPBL()
{
    DBGrid1->setModel(nullptr);
    m_model->setSourceModel(nullptr);
}

void TfrmYS_BYSCYBRYPBL::showEvent(QShowEvent* e)
{
    TfrmQueryModel::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    StatGuarded(windowTitle(), [this] {
        const QDate today = ServerNow().date();
        dtpBegin->setDate(today);
        dtpEnd->setDate(today);
    });
}

void TfrmYS_BYSCYBRYPBL::BtBtnCXClick()
{
    OpenStatQuery(Query, DischargedDrugShareStatement(dtpBegin->date(), dtpEnd->date(), Login().CurEmpNo), DBGrid1,
                  m_model);
}
