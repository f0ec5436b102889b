/*
 * Holds two statistics windows that turn their input fields into a query struct, have the SQL
 * composed from it and open the result in a grid. The first lets the user choose columns: the
 * choice is read back from the grid into m_fields before each query, and m_fields then drives both
 * the SQL and the grid's column list, which keeps the two in step. The second has fixed columns
 * and sums charge items for the login department. Both preset their dates from the server clock at
 * the first show and detach grid and model from the query on destruction.
 */
#include "reports/TreatmentWorkloadWindows.h"
#include "common/GuardedStep.h"

#include "common/DbErrorText.h"
#include "db/DataModule.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "print/GridReport.h"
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

QDateEdit* treatmentWorkloadDateEdit(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(QLatin1String(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

}  // namespace

TfrmYj_QueryZlgzl::TfrmYj_QueryZlgzl(QWidget* parent) : TfrmQueryModel(parent)
{
    setObjectName(QStringLiteral("frmYj_QueryZlgzl"));
    setWindowTitle(QStringLiteral("诊疗工作量统计"));
    setWindowState(Qt::WindowMaximized);
    auto* col = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    ui.TBtnQuery = StatButton(this, "TBtnQuery", "查询(&Q)");
    ui.TBtnTJ = StatButton(this, "TBtnTJ", "统计(&S)");
    ui.TBtnSelect = StatButton(this, "TBtnSelect", "统计内容(&O)");
    ui.TBtnFilter = StatButton(this, "TBtnFilter", "过滤(&F)");
    ui.TBtnRefresh = StatButton(this, "TBtnRefresh", "取消过滤(&R)");
    ui.TBtnPrint = StatButton(this, "TBtnPrint", "打印(&P)");
    ui.TBtnExit = StatButton(this, "TBtnExit", "退出(&X)");
    for (QPushButton* b :
         {ui.TBtnQuery, ui.TBtnTJ, ui.TBtnSelect, ui.TBtnFilter, ui.TBtnRefresh, ui.TBtnPrint, ui.TBtnExit})
        tools->addWidget(b);
    // Detail mode is checked at the start, and the toggled signal is connected further down, so
    // the first state is set by hand. RBtnMxClick swaps the two buttons from then on.
    ui.TBtnTJ->setVisible(false);
    tools->addStretch(1);
    col->addLayout(tools);

    auto* top = new QHBoxLayout;
    ui.DTPBegin = treatmentWorkloadDateEdit(this, "DTPBegin");
    ui.DTPEnd = treatmentWorkloadDateEdit(this, "DTPEnd");
    top->addWidget(new QLabel(QStringLiteral("开单日期:"), this));
    top->addWidget(new QLabel(QStringLiteral("从"), this));
    top->addWidget(ui.DTPBegin);
    top->addWidget(new QLabel(QStringLiteral("至"), this));
    top->addWidget(ui.DTPEnd);
    auto* options = new QGroupBox(QStringLiteral("统计选项"), this);
    auto* ol = new QHBoxLayout(options);
    // Each pair of radios gets a parent widget of its own, since Qt makes radios under one parent
    // exclude each other. Sharing one, a click on 执行情况 would uncheck 明细.
    auto* mode = new QWidget(options);
    auto* ml = new QHBoxLayout(mode);
    ml->setContentsMargins(0, 0, 0, 0);
    ui.RBtnHz = StatRadio(mode, "RBtnHz", "汇总", false);
    ui.RBtnMx = StatRadio(mode, "RBtnMx", "明细", true);
    ml->addWidget(ui.RBtnHz);
    ml->addWidget(ui.RBtnMx);
    ol->addWidget(mode);
    ui.ChkBKSKD = StatCheck(options, "ChkBKSKD", "本科室开单", false);
    ui.ChkBYSKD = StatCheck(options, "ChkBYSKD", "本医生开单", false);
    ui.ChkBKSZX = StatCheck(options, "ChkBKSZX", "本科室执行", false);
    ui.ChkBRZX = StatCheck(options, "ChkBRZX", "本人执行", false);
    for (QCheckBox* c : {ui.ChkBKSKD, ui.ChkBYSKD, ui.ChkBKSZX, ui.ChkBRZX})
        ol->addWidget(c);
    auto* side = new QWidget(options);
    auto* sl = new QHBoxLayout(side);
    sl->setContentsMargins(0, 0, 0, 0);
    ui.RBtnSF = StatRadio(side, "RBtnSF", "收费情况", true);
    ui.RBtnZX = StatRadio(side, "RBtnZX", "执行情况", false);
    sl->addWidget(ui.RBtnSF);
    sl->addWidget(ui.RBtnZX);
    ol->addWidget(side);
    top->addWidget(options);
    top->addStretch(1);
    col->addLayout(top);

    ui.DBGridEh1 = NewStatGrid(this, "DBGridEh1");
    col->addWidget(ui.DBGridEh1, 1);
    ui.StatusBar1 = new QLabel(this);
    ui.StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    col->addWidget(ui.StatusBar1);

    // The field names here and in the column list below have to agree: TBtnQueryClick matches them
    // by name, and a column without its field is left out of the grid.
    m_fields = ZlgzlFields();
    m_model = NewStatModel(this, ui.DBGridEh1, QueryZlgzl,
                           {StatCol("YJDJH0", "医技单号", StatGridColumn::Text, "合计"),
                            StatCol("KDBMMC", "开单科室", StatGridColumn::Text, "记录数："),
                            StatCol("KDYSXM", "开单医生", StatGridColumn::Text),
                            StatCol("KDRQSJ", "开单日期"),
                            StatCol("MZZYBZ", "门诊住院"),
                            StatCol("ZYHGHH", "挂号号住院号"),
                            StatCol("BRXM00", "姓  名"),
                            StatCol("XB0000", "性别"),
                            StatCol("ZLXMJC", "项目名称", StatGridColumn::Text, "合计："),
                            StatCol("SL0000", "数量", StatGridColumn::Sum),
                            StatCol("DW0000", "单位"),
                            StatCol("ZXSL00", "执行数量", StatGridColumn::Sum),
                            StatCol("ZJE000", "总金额", StatGridColumn::Sum),
                            StatCol("XMZT00", "状态"),
                            StatCol("SFDJH0", "收费单号"),
                            StatCol("ZXKSMC", "执行科室"),
                            StatCol("ZXRXM0", "执行人"),
                            StatCol("ZXRQSJ", "执行日期"),
                            StatCol("CXDJH0", "冲销单号"),
                            StatCol("LRXM00", "录入人")});
    ui.DbGridEhFilter1 = new TDbGridEhFilter(this);
    ui.DbGridEhFilter1->DbGridEh = ui.DBGridEh1;
    ui.GridAgent = new TDBgridEhAgent(this);
    ui.GridAgent->setObjectName(QStringLiteral("GridAgent"));
    ui.GridAgent->Source = ui.DBGridEh1;

    connect(ui.TBtnQuery, &QPushButton::clicked, this,
            [this] { RunGuarded(windowTitle(), [this] { TBtnQueryClick(); }); });
    // Both buttons run the same method, which reads summary or detail from the radios; just one of
    // them is visible at a time.
    connect(ui.TBtnTJ, &QPushButton::clicked, this,
            [this] { RunGuarded(windowTitle(), [this] { TBtnQueryClick(); }); });
    connect(ui.TBtnSelect, &QPushButton::clicked, this,
            [this] { RunGuarded(windowTitle(), [this] { TBtnSelectClick(); }); });
    // The filter is applied first, because the status text quotes it. The dates are those kept by
    // the last query, not the ones now in the date edits, so the text describes the rows on
    // display.
    connect(ui.TBtnFilter, &QPushButton::clicked, this, [this] {
        ui.DbGridEhFilter1->FilterCurrentColumn();
        ui.StatusBar1->setText(QStringLiteral("条件:开单日期从") + m_from + QStringLiteral("至") + m_to +
                               QStringLiteral(", ") + ui.DbGridEhFilter1->GetFilterText());
    });
    connect(ui.TBtnRefresh, &QPushButton::clicked, this, [this] {
        ui.DbGridEhFilter1->ClearFilter();
        ui.StatusBar1->setText(QStringLiteral("查询条件:开单日期从") + m_from + QStringLiteral("至") + m_to);
    });
    connect(ui.TBtnPrint, &QPushButton::clicked, this, [this] {
        RunGuarded(windowTitle(), [this] {
            // The status text goes into the report, so a printout carries the period and the
            // filter in force.
            if (QueryZlgzl.Active() && !QueryZlgzl.IsEmpty())
                ShowGridReport(ui.DBGridEh1, windowTitle(), ui.StatusBar1->text(), {});
        });
    });
    connect(ui.TBtnExit, &QPushButton::clicked, this, [this] { close(); });
    // One connection covers both radios: they exclude each other, so RBtnHz toggles whichever of
    // them is clicked.
    connect(ui.RBtnHz, &QRadioButton::toggled, this, [this] { RBtnMxClick(); });
    SortStatGridByTitles(ui.DBGridEh1, QueryZlgzl);
}

TfrmYj_QueryZlgzl::~TfrmYj_QueryZlgzl()
{
    // QueryZlgzl is destroyed as a member before the base class deletes grid and model, so both
    // let go of it here.
    ui.DBGridEh1->setModel(nullptr);
    m_model->setSourceModel(nullptr);
}

void TfrmYj_QueryZlgzl::showEvent(QShowEvent* e)
{
    TfrmQueryModel::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    // The server clock can fail, and RunGuarded keeps an exception from escaping into Qt's event
    // handling. As m_shown is already set, a later show does not try again.
    RunGuarded(windowTitle(), [this] {
        const QDate today = ServerNow().date();
        ui.DTPBegin->setDate(today);
        ui.DTPEnd->setDate(today);
    });
}

void TfrmYj_QueryZlgzl::RBtnMxClick()
{
    ui.TBtnTJ->setVisible(ui.RBtnHz->isChecked());
    ui.TBtnQuery->setVisible(ui.RBtnMx->isChecked());
}

// Uses the dates TBtnQueryClick stored, so it has to be called after they are set.
QString TfrmYj_QueryZlgzl::range() const
{
    return QStringLiteral("开单日期从") + m_from + QStringLiteral("至") + m_to;
}

// Brings m_fields into line with the grid's column order and visibility. Before the first query
// there is nothing to read, and the designed order stays.
void TfrmYj_QueryZlgzl::readChoice()
{
    // What the grid shows, in its order, is the choice the column chooser left.
    if (!QueryZlgzl.Active())
        return;
    const QHeaderView* h = ui.DBGridEh1->horizontalHeader();
    QList<ZlgzlField> ordered;
    // Walks the columns by position on screen and translates each into the model's index. If the
    // column with logical index 19 stands first, logicalIndex(0) returns 19 and its field becomes
    // the first in the list.
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        // m_fields holds upper-case names and the comparison is case-sensitive.
        const QString field = GridFieldName(ui.DBGridEh1, logical).toUpper();
        for (ZlgzlField f : m_fields)
            if (f.field == field) {
                f.shown = !ui.DBGridEh1->isColumnHidden(logical);
                ordered << f;
            }
    }
    // Taken over only when each known field was found. A shorter list would lose the missing
    // fields for good, because the next query starts from m_fields.
    if (ordered.size() == m_fields.size())
        m_fields = ordered;
}

void TfrmYj_QueryZlgzl::TBtnQueryClick()
{
    // Must come first: the columns and the query it reads from are replaced further down.
    readChoice();
    // Kept as text for the status line, so that filtering later still names the period of this
    // query even if the date edits have changed.
    m_from = ui.DTPBegin->date().toString(QStringLiteral("yyyy-MM-dd"));
    m_to = ui.DTPEnd->date().toString(QStringLiteral("yyyy-MM-dd"));
    // A filter left from the former result would otherwise go on hiding rows of the new one.
    ui.DbGridEhFilter1->ClearFilter();
    ZlgzlQuery q;
    q.from = ui.DTPBegin->date();
    q.to = ui.DTPEnd->date();
    q.summary = ui.RBtnHz->isChecked();
    q.executionSide = ui.RBtnZX->isChecked();
    q.ownDeptOrdered = ui.ChkBKSKD->isChecked();
    q.ownDoctorOrdered = ui.ChkBYSKD->isChecked();
    q.ownDeptExecuted = ui.ChkBKSZX->isChecked();
    q.selfExecuted = ui.ChkBRZX->isChecked();
    q.dept = Login().CurDeptNo;
    q.emp = Login().CurEmpNo;
    q.fields = m_fields;
    // cols refers to the model's own list, while laid collects changed copies. The model's list is
    // thus not altered while it is being searched.
    QList<StatGridColumn>& cols = m_model->columns();
    QList<StatGridColumn> laid;
    for (const ZlgzlField& f : m_fields)
        for (StatGridColumn c : cols)
            if (c.field == f.field) {
                c.shown = f.shown;
                laid << c;
            }
    // The columns follow the order of m_fields, as does the select list built from q.fields, so
    // grid and result agree column by column.
    m_model->setColumns(laid);
    OpenStatQuery(QueryZlgzl, ZlgzlStatement(q), ui.DBGridEh1, m_model);
    ui.StatusBar1->setText(QStringLiteral("查询条件:") + range());
}

void TfrmYj_QueryZlgzl::TBtnSelectClick()
{
    // The chooser lists the grid's columns, which a query brings.
    if (!QueryZlgzl.Active())
        TBtnQueryClick();
    ui.GridAgent->Execute();
    // Queries again because visibility is part of the SQL. Hiding KDYSXM in a summary takes it out
    // of the grouping, and rows that differed just by doctor merge into one. The query picks up
    // the new choice through readChoice.
    TBtnQueryClick();
}

TFrmYJ_SfxmTj::TFrmYJ_SfxmTj(QWidget* parent) : TfrmRootModel(parent)
{
    setObjectName(QStringLiteral("FrmYJ_SfxmTj"));
    setWindowTitle(QStringLiteral("科室收费项目统计"));
    // The window deletes itself when closed, so a pointer kept to it is dangling afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* col = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    ui.TBtnTJ = StatButton(this, "TBtnTJ", "统计(&T)");
    ui.TBtnPrint = StatButton(this, "TBtnPrint", "打印(&P)");
    ui.TBtnExit = StatButton(this, "TBtnExit", "退出(&X)");
    for (QPushButton* b : {ui.TBtnTJ, ui.TBtnPrint, ui.TBtnExit})
        tools->addWidget(b);
    tools->addStretch(1);
    col->addLayout(tools);
    auto* top = new QHBoxLayout;
    ui.DTPBegin = treatmentWorkloadDateEdit(this, "DTPBegin");
    ui.DTPEnd = treatmentWorkloadDateEdit(this, "DTPEnd");
    top->addWidget(new QLabel(QStringLiteral("记账日期："), this));
    top->addWidget(ui.DTPBegin);
    top->addWidget(new QLabel(QStringLiteral("------"), this));
    top->addWidget(ui.DTPEnd);
    ui.ChkMZ = StatCheck(this, "ChkMZ", "门诊病人", true);
    ui.ChkZY = StatCheck(this, "ChkZY", "住院病人", true);
    top->addWidget(ui.ChkMZ);
    top->addWidget(ui.ChkZY);
    top->addWidget(new QLabel(QStringLiteral("收费项目"), this));
    ui.EdtSFXM = new QLineEdit(this);
    ui.EdtSFXM->setObjectName(QStringLiteral("EdtSFXM"));
    top->addWidget(ui.EdtSFXM);
    top->addStretch(1);
    col->addLayout(top);
    ui.DBGridEh1 = NewStatGrid(this, "DBGridEh1");
    col->addWidget(ui.DBGridEh1, 1);
    // The statement also returns sfxmid, which has no column here. It is part of the grouping, so
    // two items with the same name but different ids appear as two rows that look alike.
    m_model =
        NewStatModel(this, ui.DBGridEh1, QrySfxm,
                     {StatCol("XMMC00", "收费项目简称", StatGridColumn::Text, "合计"),
                      StatCol("SL0000", "数量", StatGridColumn::Sum), StatCol("JE0000", "金额", StatGridColumn::Sum)});
    connect(ui.TBtnTJ, &QPushButton::clicked, this, [this] { RunGuarded(windowTitle(), [this] { TBtnTJClick(); }); });
    connect(ui.TBtnPrint, &QPushButton::clicked, this,
            [this] { RunGuarded(windowTitle(), [this] { TBtnPrintClick(); }); });
    connect(ui.TBtnExit, &QPushButton::clicked, this, [this] { close(); });
}

TFrmYJ_SfxmTj::~TFrmYJ_SfxmTj()
{
    // As in the other window, the member query goes before the child widgets do, so grid and model
    // are detached from it first.
    ui.DBGridEh1->setModel(nullptr);
    m_model->setSourceModel(nullptr);
}

void TFrmYJ_SfxmTj::showEvent(QShowEvent* e)
{
    TfrmRootModel::showEvent(e);
    // Later shows keep the dates the user has entered.
    if (m_shown)
        return;
    m_shown = true;
    RunGuarded(windowTitle(), [this] {
        const QDate today = ServerNow().date();
        ui.DTPBegin->setDate(today);
        ui.DTPEnd->setDate(today);
    });
}

void TFrmYJ_SfxmTj::TBtnTJClick()
{
    // Takes the focus out of the input fields, so that a date still being typed is completed
    // before it is read below.
    ui.DBGridEh1->setFocus();
    SfxmTjQuery q;
    // The dates may be in reverse order: SfxmTjStatement swaps its own copies and the edits stay
    // as entered.
    q.from = ui.DTPBegin->date();
    q.to = ui.DTPEnd->date();
    q.outpatients = ui.ChkMZ->isChecked();
    q.inpatients = ui.ChkZY->isChecked();
    q.dept = Login().CurDeptNo;
    // Passed on as typed; the statement trims it and, if nothing is left, drops the condition on
    // the name.
    q.itemName = ui.EdtSFXM->text();
    OpenStatQuery(QrySfxm, SfxmTjStatement(q), ui.DBGridEh1, m_model);
}

void TFrmYJ_SfxmTj::TBtnPrintClick()
{
    // Repeats the swap made for the query, so the heading names the same range: 31 March to 1
    // March 2024 prints as 2024.03.01--2024.03.31.
    QDate from = ui.DTPBegin->date(), to = ui.DTPEnd->date();
    if (from > to)
        std::swap(from, to);
    const QString f = QStringLiteral("yyyy.MM.dd");
    ShowGridReport(ui.DBGridEh1, Login().CurDeptName + QStringLiteral("收费项目统计表"),
                   QStringLiteral("记账日期:") + from.toString(f) + QStringLiteral("--") + to.toString(f), {});
}
