#include "reports/TreatmentWorkloadWindows.h"

#include "common/DbErrorText.h"
#include "db/DataModule.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "print/GridReport.h"
#include "reports/StatGuard.h"
#include "widgets/DataGrids.h"
#include "widgets/GridFilter.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QDateEdit* zlgzlDate(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(QLatin1String(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

}  // namespace

template <class F> void TfrmYj_QueryZlgzl::guarded(F&& step)
{
    StatGuarded(windowTitle(), step);
}

TfrmYj_QueryZlgzl::TfrmYj_QueryZlgzl(QWidget* parent) : TfrmQueryModel(parent)
{
    setObjectName(QStringLiteral("frmYj_QueryZlgzl"));
    setWindowTitle(QStringLiteral("诊疗工作量统计"));
    setWindowState(Qt::WindowMaximized);
    auto* col = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    TBtnQuery = StatButton(this, "TBtnQuery", "查询(&Q)");
    TBtnTJ = StatButton(this, "TBtnTJ", "统计(&S)");
    TBtnSelect = StatButton(this, "TBtnSelect", "统计内容(&O)");
    TBtnFilter = StatButton(this, "TBtnFilter", "过滤(&F)");
    TBtnRefresh = StatButton(this, "TBtnRefresh", "取消过滤(&R)");
    TBtnPrint = StatButton(this, "TBtnPrint", "打印(&P)");
    TBtnExit = StatButton(this, "TBtnExit", "退出(&X)");
    for (QPushButton* b : {TBtnQuery, TBtnTJ, TBtnSelect, TBtnFilter, TBtnRefresh, TBtnPrint, TBtnExit})
        tools->addWidget(b);
    TBtnTJ->setVisible(false);
    tools->addStretch(1);
    col->addLayout(tools);

    auto* top = new QHBoxLayout;
    DTPBegin = zlgzlDate(this, "DTPBegin");
    DTPEnd = zlgzlDate(this, "DTPEnd");
    top->addWidget(new QLabel(QStringLiteral("开单日期:"), this));
    top->addWidget(new QLabel(QStringLiteral("从"), this));
    top->addWidget(DTPBegin);
    top->addWidget(new QLabel(QStringLiteral("至"), this));
    top->addWidget(DTPEnd);
    auto* options = new QGroupBox(QStringLiteral("统计选项"), this);
    auto* ol = new QHBoxLayout(options);
    auto* mode = new QWidget(options);
    auto* ml = new QHBoxLayout(mode);
    ml->setContentsMargins(0, 0, 0, 0);
    RBtnHz = StatRadio(mode, "RBtnHz", "汇总", false);
    RBtnMx = StatRadio(mode, "RBtnMx", "明细", true);
    ml->addWidget(RBtnHz);
    ml->addWidget(RBtnMx);
    ol->addWidget(mode);
    ChkBKSKD = StatCheck(options, "ChkBKSKD", "本科室开单", false);
    ChkBYSKD = StatCheck(options, "ChkBYSKD", "本医生开单", false);
    ChkBKSZX = StatCheck(options, "ChkBKSZX", "本科室执行", false);
    ChkBRZX = StatCheck(options, "ChkBRZX", "本人执行", false);
    for (QCheckBox* c : {ChkBKSKD, ChkBYSKD, ChkBKSZX, ChkBRZX})
        ol->addWidget(c);
    auto* side = new QWidget(options);
    auto* sl = new QHBoxLayout(side);
    sl->setContentsMargins(0, 0, 0, 0);
    RBtnSF = StatRadio(side, "RBtnSF", "收费情况", true);
    RBtnZX = StatRadio(side, "RBtnZX", "执行情况", false);
    sl->addWidget(RBtnSF);
    sl->addWidget(RBtnZX);
    ol->addWidget(side);
    top->addWidget(options);
    top->addStretch(1);
    col->addLayout(top);

    DBGridEh1 = NewStatGrid(this, "DBGridEh1");
    col->addWidget(DBGridEh1, 1);
    StatusBar1 = new QLabel(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    col->addWidget(StatusBar1);

    m_fields = ZlgzlFields();
    m_model = NewStatModel(this, DBGridEh1, QueryZlgzl,
                           {StatCol("YJDJH0", "医技单号", TStatColumn::Text, "合计"),
                            StatCol("KDBMMC", "开单科室", TStatColumn::Text, "记录数："),
                            StatCol("KDYSXM", "开单医生", TStatColumn::Text), StatCol("KDRQSJ", "开单日期"),
                            StatCol("MZZYBZ", "门诊住院"), StatCol("ZYHGHH", "挂号号住院号"), StatCol("BRXM00", "姓  名"),
                            StatCol("XB0000", "性别"), StatCol("ZLXMJC", "项目名称", TStatColumn::Text, "合计："),
                            StatCol("SL0000", "数量", TStatColumn::Sum), StatCol("DW0000", "单位"),
                            StatCol("ZXSL00", "执行数量", TStatColumn::Sum), StatCol("ZJE000", "总金额", TStatColumn::Sum),
                            StatCol("XMZT00", "状态"), StatCol("SFDJH0", "收费单号"), StatCol("ZXKSMC", "执行科室"),
                            StatCol("ZXRXM0", "执行人"), StatCol("ZXRQSJ", "执行日期"), StatCol("CXDJH0", "冲销单号"),
                            StatCol("LRXM00", "录入人")});
    DbGridEhFilter1 = new TDbGridEhFilter(this);
    DbGridEhFilter1->DbGridEh = DBGridEh1;
    GridAgent = new TDBgridEhAgent(this);
    GridAgent->Source = DBGridEh1;

    connect(TBtnQuery, &QPushButton::clicked, this, [this] { guarded([this] { TBtnQueryClick(); }); });
    connect(TBtnTJ, &QPushButton::clicked, this, [this] { guarded([this] { TBtnQueryClick(); }); });
    connect(TBtnSelect, &QPushButton::clicked, this, [this] { guarded([this] { TBtnSelectClick(); }); });
    connect(TBtnFilter, &QPushButton::clicked, this, [this] {
        DbGridEhFilter1->FilterCurrentColumn();
        StatusBar1->setText(QStringLiteral("条件:开单日期从") + m_from + QStringLiteral("至") + m_to +
                            QStringLiteral(", ") + DbGridEhFilter1->GetFilterText());
    });
    connect(TBtnRefresh, &QPushButton::clicked, this, [this] {
        DbGridEhFilter1->ClearFilter();
        StatusBar1->setText(QStringLiteral("查询条件:开单日期从") + m_from + QStringLiteral("至") + m_to);
    });
    connect(TBtnPrint, &QPushButton::clicked, this, [this] {
        guarded([this] {
            if (QueryZlgzl.Active() && !QueryZlgzl.IsEmpty())
                ShowGridReport(DBGridEh1, windowTitle(), StatusBar1->text(), {});
        });
    });
    connect(TBtnExit, &QPushButton::clicked, this, [this] { close(); });
    connect(RBtnHz, &QRadioButton::toggled, this, [this] { RBtnMxClick(); });
    SortStatGridByTitles(DBGridEh1, QueryZlgzl);
}

TfrmYj_QueryZlgzl::~TfrmYj_QueryZlgzl()
{
    DBGridEh1->setModel(nullptr);
    m_model->setSourceModel(nullptr);
}

void TfrmYj_QueryZlgzl::showEvent(QShowEvent* e)
{
    TfrmQueryModel::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    guarded([this] {
        const QDate today = ServerNow().date();
        DTPBegin->setDate(today);
        DTPEnd->setDate(today);
    });
}

void TfrmYj_QueryZlgzl::RBtnMxClick()
{
    TBtnTJ->setVisible(RBtnHz->isChecked());
    TBtnQuery->setVisible(RBtnMx->isChecked());
}

QString TfrmYj_QueryZlgzl::range() const
{
    return QStringLiteral("开单日期从") + m_from + QStringLiteral("至") + m_to;
}

void TfrmYj_QueryZlgzl::readChoice()
{
    // What the grid shows, in its order, is the choice the column chooser left.
    if (!QueryZlgzl.Active())
        return;
    const QHeaderView* h = DBGridEh1->horizontalHeader();
    QList<TZlgzlField> ordered;
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        const QString field = GridFieldName(DBGridEh1, logical).toUpper();
        for (TZlgzlField f : m_fields)
            if (f.field == field) {
                f.shown = !DBGridEh1->isColumnHidden(logical);
                ordered << f;
            }
    }
    if (ordered.size() == m_fields.size())
        m_fields = ordered;
}

void TfrmYj_QueryZlgzl::TBtnQueryClick()
{
    readChoice();
    m_from = DTPBegin->date().toString(QStringLiteral("yyyy-MM-dd"));
    m_to = DTPEnd->date().toString(QStringLiteral("yyyy-MM-dd"));
    DbGridEhFilter1->ClearFilter();
    TZlgzlQuery q;
    q.from = DTPBegin->date();
    q.to = DTPEnd->date();
    q.summary = RBtnHz->isChecked();
    q.executionSide = RBtnZX->isChecked();
    q.ownDeptOrdered = ChkBKSKD->isChecked();
    q.ownDoctorOrdered = ChkBYSKD->isChecked();
    q.ownDeptExecuted = ChkBKSZX->isChecked();
    q.selfExecuted = ChkBRZX->isChecked();
    q.dept = Login().CurDeptNo;
    q.emp = Login().CurEmpNo;
    q.fields = m_fields;
    QList<TStatColumn>& cols = m_model->columns();
    QList<TStatColumn> laid;
    for (const TZlgzlField& f : m_fields)
        for (TStatColumn c : cols)
            if (c.field == f.field) {
                c.shown = f.shown;
                laid << c;
            }
    m_model->setColumns(laid);
    OpenStatQuery(QueryZlgzl, ZlgzlStatement(q), DBGridEh1, m_model);
    StatusBar1->setText(QStringLiteral("查询条件:") + range());
}

void TfrmYj_QueryZlgzl::TBtnSelectClick()
{
    // The chooser lists the grid's columns, which a query brings.
    if (!QueryZlgzl.Active())
        TBtnQueryClick();
    GridAgent->Execute();
    TBtnQueryClick();
}

template <class F> void TFrmYJ_SfxmTj::guarded(F&& step)
{
    StatGuarded(windowTitle(), step);
}

TFrmYJ_SfxmTj::TFrmYJ_SfxmTj(QWidget* parent) : TfrmRootModel(parent)
{
    setObjectName(QStringLiteral("FrmYJ_SfxmTj"));
    setWindowTitle(QStringLiteral("科室收费项目统计"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* col = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    TBtnTJ = StatButton(this, "TBtnTJ", "统计(&T)");
    TBtnPrint = StatButton(this, "TBtnPrint", "打印(&P)");
    TBtnExit = StatButton(this, "TBtnExit", "退出(&X)");
    for (QPushButton* b : {TBtnTJ, TBtnPrint, TBtnExit})
        tools->addWidget(b);
    tools->addStretch(1);
    col->addLayout(tools);
    auto* top = new QHBoxLayout;
    DTPBegin = zlgzlDate(this, "DTPBegin");
    DTPEnd = zlgzlDate(this, "DTPEnd");
    top->addWidget(new QLabel(QStringLiteral("记账日期："), this));
    top->addWidget(DTPBegin);
    top->addWidget(new QLabel(QStringLiteral("------"), this));
    top->addWidget(DTPEnd);
    ChkMZ = StatCheck(this, "ChkMZ", "门诊病人", true);
    ChkZY = StatCheck(this, "ChkZY", "住院病人", true);
    top->addWidget(ChkMZ);
    top->addWidget(ChkZY);
    top->addWidget(new QLabel(QStringLiteral("收费项目"), this));
    EdtSFXM = new QLineEdit(this);
    EdtSFXM->setObjectName(QStringLiteral("EdtSFXM"));
    top->addWidget(EdtSFXM);
    top->addStretch(1);
    col->addLayout(top);
    DBGridEh1 = NewStatGrid(this, "DBGridEh1");
    col->addWidget(DBGridEh1, 1);
    m_model = NewStatModel(this, DBGridEh1, QrySfxm,
                           {StatCol("XMMC00", "收费项目简称", TStatColumn::Text, "合计"),
                            StatCol("SL0000", "数量", TStatColumn::Sum), StatCol("JE0000", "金额", TStatColumn::Sum)});
    connect(TBtnTJ, &QPushButton::clicked, this, [this] { guarded([this] { TBtnTJClick(); }); });
    connect(TBtnPrint, &QPushButton::clicked, this, [this] { guarded([this] { TBtnPrintClick(); }); });
    connect(TBtnExit, &QPushButton::clicked, this, [this] { close(); });
}

TFrmYJ_SfxmTj::~TFrmYJ_SfxmTj()
{
    DBGridEh1->setModel(nullptr);
    m_model->setSourceModel(nullptr);
}

void TFrmYJ_SfxmTj::showEvent(QShowEvent* e)
{
    TfrmRootModel::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    guarded([this] {
        const QDate today = ServerNow().date();
        DTPBegin->setDate(today);
        DTPEnd->setDate(today);
    });
}

void TFrmYJ_SfxmTj::TBtnTJClick()
{
    DBGridEh1->setFocus();
    TSfxmTjQuery q;
    q.from = DTPBegin->date();
    q.to = DTPEnd->date();
    q.outpatients = ChkMZ->isChecked();
    q.inpatients = ChkZY->isChecked();
    q.dept = Login().CurDeptNo;
    q.itemName = EdtSFXM->text();
    OpenStatQuery(QrySfxm, SfxmTjStatement(q), DBGridEh1, m_model);
}

void TFrmYJ_SfxmTj::TBtnPrintClick()
{
    QDate from = DTPBegin->date(), to = DTPEnd->date();
    if (from > to)
        std::swap(from, to);
    const QString f = QStringLiteral("yyyy.MM.dd");
    ShowGridReport(DBGridEh1, Login().CurDeptName + QStringLiteral("收费项目统计表"),
                   QStringLiteral("记账日期:") + from.toString(f) + QStringLiteral("--") + to.toString(f), {});
}
