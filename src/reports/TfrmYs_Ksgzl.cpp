/*
 * Builds the department's workload window and runs its statistics. The user sets dates and one of
 * four choices, and TBtnCXClick calls the run method for that choice. The run methods take their
 * limits from scope() and hand a statement to OpenStatQuery together with the query, grid and
 * column model it is meant for. On the visits page the current document row drives a further query
 * for its lines. DbGridEhFilter1 is shared by three grids, so the run methods of those grids point
 * it at their own grid first. The statistics and print buttons work inside guarded, which turns
 * exceptions into messages.
 */
#include "reports/TfrmYs_Ksgzl.h"

#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "core/DbError.h"
#include "core/MessageBoxes.h"
#include "core/Session.h"
#include "core/SqlRoutines.h"
#include "core/UnitOfWork.h"
#include "history/HistoryPrints.h"
#include "print/GridReport.h"
#include "reports/StatGrid.h"
#include "reports/WorkloadPanes.h"
#include "widgets/DataGrids.h"
#include "widgets/GridFilter.h"
#include "widgets/InputControls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

// Runs a step on behalf of a Qt slot or event handler, from which an exception must not escape
// into the event loop. The DbError handler stands first so that database errors get their own
// dialog, titled with the window's title, even where the general handler would match too.
template <class F> void TfrmYs_Ksgzl::guarded(F&& step)
{
    try {
        step();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

TfrmYs_Ksgzl::TfrmYs_Ksgzl(QWidget* parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("frmYS_KSGZL"));
    setWindowTitle(QStringLiteral("科室工作量统计"));
    auto* col = new QVBoxLayout(this);

    auto* tools = new QHBoxLayout;
    TBtnCX = StatButton(this, "TBtnCX", "统计(&S)");
    TbnCZ = StatButton(this, "TbnCZ", "过滤(&F)");
    TbtnPrint = StatButton(this, "TbtnPrint", "打印");
    BtnTsDy = StatButton(this, "BtnTsDy", "特殊打印");
    TBtnExit = StatButton(this, "TBtnExit", "退出(&X)");
    for (QPushButton* b : {TBtnCX, TbnCZ, TbtnPrint, BtnTsDy, TBtnExit})
        tools->addWidget(b);
    tools->addStretch(1);
    col->addLayout(tools);

    auto* top = new QHBoxLayout;
    AddWorkloadDates(this, this, top, "起始日期", DateTimePicker1, DateTimePicker2);
    RBtnGh = StatRadio(this, "RBtnGh", "挂号", false);
    RBtnSrtj = StatRadio(this, "RBtnSrtj", "收入统计", true);
    RBtnMxcx = StatRadio(this, "RBtnMxcx", "明细查询", false);
    RbtnCJFY = StatRadio(this, "RbtnCJFY", "次均费用", false);
    // The four choices are one group of their own: left to the window's automatic
    // exclusivity they would count the charge-kind choices below as members, and a click
    // on the chosen one would clear it (the query then ran the average cost).
    auto* choices = new QButtonGroup(this);
    for (QRadioButton* b : {RBtnGh, RBtnSrtj, RBtnMxcx, RbtnCJFY}) {
        choices->addButton(b);
        top->addWidget(b);
    }
    AddWorkloadHospital(this, top, "医院", LabelHosp, cbbHospName);
    top->addStretch(1);
    col->addLayout(top);

    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    col->addWidget(Notebook1, 1);

    // The four pages are created without a parent. Adding them to Notebook1 at the end of the page
    // code makes the stack their parent, and it then deletes them.
    GH = new QWidget;
    GH->setObjectName(QStringLiteral("GH"));
    BuildWorkloadRegistrationPage(GH, "挂号统计选项：", "接诊医师", ChkBoxMrmx, ChkBoxGhks, ChkBoxGhlb, DbGridEhCltj);
    SRTJ = new QWidget;
    SRTJ->setObjectName(QStringLiteral("SRTJ"));
    {
        auto* v = new QVBoxLayout(SRTJ);
        auto* opts = new QHBoxLayout;
        AddWorkloadChargeKinds(SRTJ, opts, "按开单科室", "按执行科室", RBtnSfxm, RBtnfpxm, RBtnZLxm, RBtnKdtj, RBtnZxtj);
        auto* show = new QGroupBox(QStringLiteral("显示选项"), SRTJ);
        auto* sl = new QHBoxLayout(show);
        ChkBoxMrmxFy = StatCheck(show, "ChkBoxMrmxFy", "每日明细", true);
        // This caption goes with RBtnKdtj being checked. RBtnZxtjClick exchanges it for 开单科室 when
        // the count is by executing department.
        ChkBoxKdks = StatCheck(show, "ChkBoxKdks", "执行科室", true);
        ChkBoxKdys = StatCheck(show, "ChkBoxKdys", "开单医师", true);
        for (QCheckBox* b : {ChkBoxMrmxFy, ChkBoxKdks, ChkBoxKdys})
            sl->addWidget(b);
        opts->addWidget(show);
        opts->addStretch(1);
        v->addLayout(opts);
        DBGridEhFycltj = NewStatGrid(SRTJ, "DBGridEhFycltj");
        v->addWidget(DBGridEhFycltj, 1);
    }
    MXCX = new QWidget;
    MXCX->setObjectName(QStringLiteral("MXCX"));
    {
        auto* v = new QVBoxLayout(MXCX);
        auto* panel = new QHBoxLayout;
        edtFBRQ00 = new QLineEdit(MXCX);
        edtFBRQ00->setObjectName(QStringLiteral("edtFBRQ00"));
        edtFBRQ01 = new QLineEdit(MXCX);
        edtFBRQ01->setObjectName(QStringLiteral("edtFBRQ01"));
        // In a Qt input mask 0 permits a digit without requiring one, so either onset date can be
        // left blank or partly filled while the dashes stay in place. StatOnsetDate reads the
        // result later.
        for (QLineEdit* e : {edtFBRQ00, edtFBRQ01})
            e->setInputMask(QStringLiteral("0000-00-00;_"));
        EditZZDM = new QLineEdit(MXCX);
        EditZZDM->setObjectName(QStringLiteral("EditZZDM"));
        panel->addWidget(new QLabel(QStringLiteral("发病日期："), MXCX));
        panel->addWidget(edtFBRQ00);
        panel->addWidget(new QLabel(QStringLiteral("--"), MXCX));
        panel->addWidget(edtFBRQ01);
        panel->addWidget(new QLabel(QStringLiteral("主要诊断："), MXCX));
        panel->addWidget(EditZZDM);
        panel->addStretch(1);
        v->addLayout(panel);
        auto* split = new QSplitter(Qt::Vertical, MXCX);
        DbgEHGHTJ = NewStatGrid(split, "DbgEHGHTJ");
        split->addWidget(DbgEHGHTJ);
        auto* lower = new QWidget(split);
        auto* lv = new QVBoxLayout(lower);
        lv->setContentsMargins(0, 0, 0, 0);
        lv->addWidget(new QLabel(QStringLiteral("药品、医疗处方统计(F3)↓"), lower));
        auto* side = new QSplitter(Qt::Horizontal, lower);
        DbgEHBRFY = NewStatGrid(side, "DbgEHBRFY");
        DbgEHFYMX = NewStatGrid(side, "DbgEHFYMX");
        side->addWidget(DbgEHBRFY);
        side->addWidget(DbgEHFYMX);
        lv->addWidget(side, 1);
        split->addWidget(lower);
        v->addWidget(split, 1);
    }
    CJFY = new QWidget;
    CJFY->setObjectName(QStringLiteral("CJFY"));
    BuildWorkloadAverageCostPage(CJFY, CheckBoxYBFZX, CheckBoxKD, DBGridEhCJFY);
    for (QWidget* p : {GH, SRTJ, MXCX, CJFY})
        Notebook1->addWidget(p);

    const auto model = [this](TDBGridEh* grid, TGridQuery& q, const QList<TStatColumn>& cols) {
        return NewStatModel(this, grid, q, cols, false);
    };
    m_cltj = model(DbGridEhCltj, QueryCltj,
                   {StatCol("GHRQ00", "挂号日期"), StatCol("ZWXM00", "接诊医师"),
                    StatCol("LBMC00", "挂号类别", TStatColumn::Text, "合计"),
                    StatCol("GHCS00", "挂号次数", TStatColumn::Sum)});
    m_fycltj = model(DBGridEhFycltj, QueryFycltj,
                     {StatCol("CZRQ00", "收费日期"), StatCol("BMMC00", "执行科室"), StatCol("ZWXM00", "开单医师"),
                      StatCol("XMMC00", "项目名称", TStatColumn::Text, "合计："), StatCol("XMDJ00", "单价"),
                      StatCol("XMSL00", "数量", TStatColumn::Sum), StatCol("XMDW00", "单位"),
                      StatCol("HJJE00", "金额", TStatColumn::Sum)});
    m_ghtj = model(DbgEHGHTJ, QueryGHTJ,
                   {StatCol("GHH000", "挂号号"), StatCol("LBMC00", "挂号类别"), StatCol("XM0000", "病人姓名"),
                    StatCol("XB0000", "性别"), StatCol("SFCZ00", "初/复诊"), StatCol("FBMC00", "病人费别"),
                    StatCol("GHRQ00", "挂号日期"), StatCol("GHSJ00", "挂号时间"), StatCol("GHYXM0", "挂号员"),
                    StatCol("BMMC00", "挂号科室"), StatCol("JZRQ00", "就诊日期"), StatCol("JZSJ00", "就诊时间"),
                    StatCol("BRNL00", "年龄"), StatCol("FBRQ00", "发病日期"), StatCol("ZDRQ00", "诊断日期"),
                    StatCol("BRJTDZ", "家庭地址"), StatCol("brdh00", "联系电话"), StatCol("JBMC00", "疾病名称"),
                    StatCol("BRXY00", "病人血压")});
    m_brfy = model(DbgEHBRFY, QueryBRFY,
                   {StatCol("MZH000", "挂号号"), StatCol("XM0000", "病人姓名"), StatCol("FBMC00", "病人费别"),
                    StatCol("HJJE00", "总金额", TStatColumn::Sum), StatCol("CZRQ00", "收费日期"),
                    StatCol("CZSJ00", "收费时间"), StatCol("CZYXM0", "收费员"), StatCol("BMMC00", "收费科室")});
    m_fymx = model(DbgEHFYMX, QueryFYMX,
                   {StatCol("XMMC00", "项目名称(F4)↓"), StatCol("XMDW00", "单位"), StatCol("XMDJ00", "单价"),
                    StatCol("XMSL00", "数量"), StatCol("HJJE00", "总金额", TStatColumn::Sum),
                    StatCol("CZRQ00", "开单日期"), StatCol("CZSJ00", "开单时间"), StatCol("ZXRQ00", "执行日期"),
                    StatCol("ZXSJ00", "执行时间"), StatCol("ZXKSMC", "执行科室"), StatCol("ZXYSXM", "执行医师")});
    QList<TStatColumn> cjfy;
    // Each string serves as both field name and column title, so the average cost statement has to
    // return fields with exactly these Chinese names.
    for (const char* f : {"付款方式", "医生姓名", "科室", "挂号数", "总费用", "次均费用", "药费", "次均药费", "药比",
                          "挂号同比", "费用同比", "次均费用同比", "挂号环比", "费用环比", "次均费用环比"})
        cjfy << StatCol(f, f);
    // Index 2, counted from 0, is 科室, after 付款方式 and 医生姓名. The position is fixed here, so
    // inserting a name before it in the list would hide the wrong column. CheckBoxKD brings the
    // column back.
    cjfy[2].shown = false;
    m_cjfy = model(DBGridEhCJFY, QueryCJFY, cjfy);

    // These are only starting targets. DbGridEhFilter1 is moved between the visits, registration
    // and income grids by the run methods, while DbGridEhFilter2 stays with the documents grid.
    DbGridEhFilter1 = new TDbGridEhFilter(this);
    DbGridEhFilter1->DbGridEh = DbgEHGHTJ;
    DbGridEhFilter2 = new TDbGridEhFilter(this);
    DbGridEhFilter2->DbGridEh = DbgEHBRFY;

    connect(TBtnCX, &QPushButton::clicked, this, [this] { guarded([this] { TBtnCXClick(); }); });
    connect(TbnCZ, &QPushButton::clicked, this, [this] { TbnCZClick(); });
    connect(TbtnPrint, &QPushButton::clicked, this, [this] { guarded([this] { TbtnPrintClick(1); }); });
    connect(BtnTsDy, &QPushButton::clicked, this, [this] { guarded([this] { TbtnPrintClick(2); }); });
    connect(TBtnExit, &QPushButton::clicked, this, [this] { close(); });
    SortStatGridByTitles(DbGridEhCltj, QueryCltj);
    SortStatGridByTitles(DBGridEhFycltj, QueryFycltj);
    // One change of choice emits toggled twice, once for the button going off and once for the one
    // going on. Acting only on the latter switches the page once, after the new choice is set.
    for (QRadioButton* b : {RBtnGh, RBtnSrtj, RBtnMxcx, RbtnCJFY})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                RBtnSrtjClick();
        });
    // The signal comes both when RBtnKdtj goes on and when it goes off, so this single connection
    // serves a change in either direction.
    connect(RBtnKdtj, &QRadioButton::toggled, this, [this] { RBtnZxtjClick(); });
    // Toggling the box shows or hides the department column at once but does not run the
    // statistics again. The layout is redone only while a result is open, and runAverageCost sets
    // the same column flag before its own query.
    connect(CheckBoxKD, &QCheckBox::toggled, this, [this] {
        m_cjfy->column(QStringLiteral("科室"))->shown = CheckBoxKD->isChecked();
        if (QueryCJFY.Active())
            LayStatGrid(DBGridEhCJFY, m_cjfy);
    });
    // A Qt view gets a new selection model each time setModel is called. This connection must
    // therefore come after the grid has its model, and would have to be made again if the grid
    // were given another one.
    connect(DbgEHBRFY->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
                // While m_hold is above zero, runVisits is filling the grids and loads the lines
                // itself afterwards. An invalid index means there is no current row to load lines
                // for.
                if (m_hold == 0 && now.isValid())
                    guarded([this] { QueryBRFYAfterScroll(); });
            });
    // The average cost grid is not watched, so entering it leaves GridMarker as it was.
    for (TDBGridEh* g : {DbGridEhCltj, DBGridEhFycltj, DbgEHGHTJ, DbgEHBRFY, DbgEHFYMX})
        g->installEventFilter(this);
    connect(DbGridEhCltj, &QTableView::doubleClicked, this, [this] { DbGridEhFilter1->FilterCurrentColumn(); });
    connect(DBGridEhFycltj, &QTableView::doubleClicked, this, [this] { DbGridEhFilter1->FilterCurrentColumn(); });
    connect(DbgEHGHTJ, &QTableView::doubleClicked, this, [this] { DbGridEhFilter1->FilterCurrentColumn(); });
    connect(DbgEHBRFY, &QTableView::doubleClicked, this, [this] { DbGridEhFilter2->FilterCurrentColumn(); });
}

// The queries are members and die before the QObject base deletes the child grids. Detaching the
// views first and then the models' sources leaves nothing that could reach a destroyed query while
// the children are torn down.
TfrmYs_Ksgzl::~TfrmYs_Ksgzl()
{
    for (TDBGridEh* g : {DbGridEhCltj, DBGridEhFycltj, DbgEHGHTJ, DbgEHBRFY, DbgEHFYMX, DBGridEhCJFY})
        g->setModel(nullptr);
    for (TStatColumnsModel* m : {m_cltj, m_fycltj, m_ghtj, m_brfy, m_fymx, m_cjfy})
        m->setSourceModel(nullptr);
}

// Qt sends a show event every time the window is shown again, but the starting values belong to
// the first one only, so that later shows keep the user's dates and choice.
void TfrmYs_Ksgzl::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    if (m_shown)
        return;
    // Set before FormShow runs, so that a failure or a further show event during it does not start
    // the initialisation a second time.
    m_shown = true;
    guarded([this] { FormShow(); });
}

// Fills the starting values once the window is being shown. Today's date is taken from ServerNow
// rather than from the workstation's clock; if that call throws, nothing below it runs and guarded
// shows the message.
void TfrmYs_Ksgzl::FormShow()
{
    const QDate today = ServerNow().date();
    DateTimePicker1->setDate(today);
    DateTimePicker2->setDate(today);
    DateTimePicker1->setFocus();
    // scope() makes the same test for hospitalFilter, so the hospital box is visible under the
    // same setting that turns the filter on. Change both together.
    const bool branches = WsParams.YS_SFFYCXTJ == QStringLiteral("Y");
    LabelHosp->setVisible(branches);
    cbbHospName->setVisible(branches);
    RBtnSrtj->setChecked(true);
    // Called directly because setChecked emits no signal when the button is already checked, and
    // the page and print buttons would then not be set up.
    RBtnSrtjClick();
    if (branches)
        FillHospitalBox(cbbHospName);
}

// Handles all four choices, not only RBtnSrtj, with average cost as the remaining case. TbtnPrint
// is enabled for registrations and visits only, which matches TbtnPrintClick, where tag 1 prints
// nothing for income or average cost.
void TfrmYs_Ksgzl::RBtnSrtjClick()
{
    if (RBtnGh->isChecked()) {
        Notebook1->setCurrentWidget(GH);
        TbtnPrint->setEnabled(true);
        BtnTsDy->setEnabled(true);
    } else if (RBtnSrtj->isChecked()) {
        Notebook1->setCurrentWidget(SRTJ);
        TbtnPrint->setEnabled(false);
        BtnTsDy->setEnabled(true);
    } else if (RBtnMxcx->isChecked()) {
        Notebook1->setCurrentWidget(MXCX);
        TbtnPrint->setEnabled(true);
        BtnTsDy->setEnabled(true);
        EditZZDM->setFocus();
    } else {
        Notebook1->setCurrentWidget(CJFY);
        TbtnPrint->setEnabled(false);
        BtnTsDy->setEnabled(true);
    }
}

// The department column names the side that is not being counted by: with RBtnKdtj checked it
// shows 执行科室, otherwise 开单科室. Check box and column title change together.
void TfrmYs_Ksgzl::RBtnZxtjClick()
{
    const QString caption = RBtnKdtj->isChecked() ? QStringLiteral("执行科室") : QStringLiteral("开单科室");
    ChkBoxKdks->setText(caption);
    m_fycltj->column(QStringLiteral("BMMC00"))->title = caption;
    // The open rows hold departments of the former kind and would stand under the wrong title, so
    // they are dropped before the grid is laid out again. The user has to run the statistics anew.
    QueryFycltj.Close();
    LayStatGrid(DBGridEhFycltj, m_fycltj);
}

// Reads the controls, the login and the settings afresh at every call, so a caller that needs the
// same limits for several statements should keep one copy, as runVisits does. hospitalId is filled
// even when hospitalFilter is off.
TGzlScope TfrmYs_Ksgzl::scope() const
{
    TGzlScope s;
    s.from = DateTimePicker1->date();
    s.to = DateTimePicker2->date();
    s.doctor = Login().CurEmpNo;
    s.dept = Login().CurDeptNo;
    s.hospitalFilter = WsParams.YS_SFFYCXTJ == QStringLiteral("Y");
    s.hospitalId = cbbHospName->currentValue();
    return s;
}

TGzlVisitFilter TfrmYs_Ksgzl::visitFilter() const
{
    TGzlVisitFilter f;
    f.diagnosis = EditZZDM->text().trimmed();
    // The onset dates count only together with a diagnosis. If EditZZDM holds nothing but spaces,
    // the trimmed text is empty and both dates keep their defaults, whatever was typed into them.
    if (!f.diagnosis.isEmpty()) {
        f.onsetFrom = StatOnsetDate(edtFBRQ00);
        f.onsetTo = StatOnsetDate(edtFBRQ01);
    }
    return f;
}

void TfrmYs_Ksgzl::TBtnCXClick()
{
    // Moving the focus out of a date box makes QDateEdit take in text that is still being typed.
    // This has to happen before the dates are compared and read below.
    if (DateTimePicker1->hasFocus())
        DateTimePicker2->setFocus();
    else if (DateTimePicker2->hasFocus())
        DateTimePicker1->setFocus();
    // A reversed range is turned round in the boxes themselves, so the user sees what is counted.
    // From the 20th to the 5th becomes from the 5th to the 20th; the copy in d is needed because
    // the first setDate overwrites the start date.
    if (DateTimePicker2->date() < DateTimePicker1->date()) {
        const QDate d = DateTimePicker1->date();
        DateTimePicker1->setDate(DateTimePicker2->date());
        DateTimePicker2->setDate(d);
    }
    if (RBtnGh->isChecked())
        runRegistrations();
    else if (RBtnSrtj->isChecked())
        runIncome();
    else if (RBtnMxcx->isChecked())
        runVisits();
    else
        runAverageCost();
}

// The three check boxes decide both which columns are visible and which breakdown the statement is
// asked for. The two uses must stay in step, or a column would be shown that the statement was not
// told to provide.
void TfrmYs_Ksgzl::runRegistrations()
{
    // The target is set before ClearFilter, so that the clearing is done for this grid and not for
    // the one used by the previous run.
    DbGridEhFilter1->DbGridEh = DbGridEhCltj;
    DbGridEhFilter1->ClearFilter();
    m_cltj->column(QStringLiteral("GHRQ00"))->shown = ChkBoxMrmx->isChecked();
    // ChkBoxGhks controls the doctor column 接诊医师 in this window, not a department column.
    m_cltj->column(QStringLiteral("ZWXM00"))->shown = ChkBoxGhks->isChecked();
    m_cltj->column(QStringLiteral("LBMC00"))->shown = ChkBoxGhlb->isChecked();
    OpenStatQuery(QueryCltj,
                  KsgzlRegistrationStatement(scope(), ChkBoxMrmx->isChecked(), ChkBoxGhks->isChecked(),
                                             ChkBoxGhlb->isChecked()),
                  DbGridEhCltj, m_cltj);
}

void TfrmYs_Ksgzl::runIncome()
{
    DbGridEhFilter1->DbGridEh = DBGridEhFycltj;
    DbGridEhFilter1->ClearFilter();
    // Charge items are the fallback: they are chosen whenever neither RBtnfpxm nor RBtnZLxm is
    // checked.
    const TGzlItemKind kind = RBtnfpxm->isChecked()   ? TGzlItemKind::InvoiceItem
                              : RBtnZLxm->isChecked() ? TGzlItemKind::TreatmentItem
                                                      : TGzlItemKind::ChargeItem;
    m_fycltj->column(QStringLiteral("CZRQ00"))->shown = ChkBoxMrmxFy->isChecked();
    m_fycltj->column(QStringLiteral("BMMC00"))->shown = ChkBoxKdks->isChecked();
    m_fycltj->column(QStringLiteral("ZWXM00"))->shown = ChkBoxKdys->isChecked();
    // Unit price, quantity and unit are shown for charge and treatment items but hidden for
    // invoice items, where the item name and amount remain beside the optional columns.
    for (const char* f : {"XMDJ00", "XMSL00", "XMDW00"})
        m_fycltj->column(QLatin1String(f))->shown = kind != TGzlItemKind::InvoiceItem;
    OpenStatQuery(QueryFycltj,
                  KsgzlIncomeStatement(scope(), kind, RBtnZxtj->isChecked(), ChkBoxMrmxFy->isChecked(),
                                       ChkBoxKdks->isChecked(), ChkBoxKdys->isChecked()),
                  DBGridEhFycltj, m_fycltj);
}

// Fills the visits and documents grids from one copy of the scope, then loads the lines of the
// first document. The old lines are closed first, so they cannot remain beside new documents if a
// later query fails.
void TfrmYs_Ksgzl::runVisits()
{
    const TGzlScope s = scope();
    DbGridEhFilter1->DbGridEh = DbgEHGHTJ;
    DbGridEhFilter2->DbGridEh = DbgEHBRFY;
    DbGridEhFilter1->ClearFilter();
    DbGridEhFilter2->ClearFilter();
    QueryFYMX.Close();
    // Opening the queries and setting the current cell can change the current row, and each change
    // would load lines through the selection handler. Holding it back leaves one load, made
    // explicitly at the end.
    ++m_hold;
    try {
        OpenStatQuery(QueryGHTJ, KsgzlVisitStatement(s, visitFilter()), DbgEHGHTJ, m_ghtj);
        // The documents depend on the scope alone. The diagnosis and onset dates narrow the visits
        // above but not this list.
        OpenStatQuery(QueryBRFY, KsgzlDocumentStatement(s), DbgEHBRFY, m_brfy);
        if (!QueryBRFY.IsEmpty())
            DbgEHBRFY->setCurrentIndex(m_brfy->index(0, m_brfy->columnOf(QStringLiteral("MZH000"))));
    } catch (...) {
        // The hold must be released on failure too. A count left at 1 would keep the selection
        // handler silent for as long as the window exists.
        --m_hold;
        throw;
    }
    --m_hold;
    QueryBRFYAfterScroll();
    DbgEHBRFY->setFocus();
}

// Shows the lines of the current document. It is reached from the selection handler and from
// runVisits, and in both cases closes the former lines first.
void TfrmYs_Ksgzl::QueryBRFYAfterScroll()
{
    QueryFYMX.Close();
    const int row = StatCurrentRow(DbgEHBRFY);
    // With no current row, for instance after an empty result, the grid is laid out over the
    // closed query and no statement is sent.
    if (row < 0) {
        LayStatGrid(DbgEHFYMX, m_fymx);
        return;
    }
    // The field djh000 is not one of the columns set up for this grid, so KsgzlDocumentStatement
    // has to return it even though the user does not see it.
    OpenStatQuery(QueryFYMX,
                  KsgzlDocumentLinesStatement(scope(), StatRowValue(DbgEHBRFY, row, QStringLiteral("djh000"))),
                  DbgEHFYMX, m_fymx);
}

// Works in two steps: GzlAverageCostRun yields a run id, and a second statement reads the result
// by that id. The reading has to happen while work is still in scope, since the run's rows go with
// it.
void TfrmYs_Ksgzl::runAverageCost()
{
    DbSession& db = StatSession();
    const TGzlScope s = scope();
    m_cjfy->column(QStringLiteral("科室"))->shown = CheckBoxKD->isChecked();
    // The run's rows live only until they are read: the unit ends in a rollback.
    UnitOfWork work(db);
    qint64 id = 0;
    try {
        id = GzlAverageCostRun(db, s, CheckBoxKD->isChecked(), CheckBoxYBFZX->isChecked(), -1, s.dept, 1);
    } catch (const DbError& e) {
        // The failed run is undone and reported here, not in guarded, so the method carries on.
        // The query is then opened with id 0 instead of leaving the previous run's result open.
        work.rollback();
        ShowDBError(windowTitle(), e);
        id = 0;
    }
    OpenStatQuery(QueryCJFY, GzlAverageCostStatement(id, true), DBGridEhCJFY, m_cjfy);
}

// Picks the filter by the grid last entered: "2" means the documents grid with its own filter, the
// other marks use DbGridEhFilter1. With no mark yet, no watched grid has been entered and nothing
// happens.
void TfrmYs_Ksgzl::TbnCZClick()
{
    if (GridMarker == QStringLiteral("2"))
        DbGridEhFilter2->FilterCurrentColumn();
    else if (!GridMarker.isEmpty())
        DbGridEhFilter1->FilterCurrentColumn();
}

QString TfrmYs_Ksgzl::footer() const
{
    return QStringLiteral("            制表人: ") + Login().CurEmpName + QStringLiteral("                            制表时间:") +
           ServerNow().date().toString(QStringLiteral("yyyy-MM-dd"));
}

// Prints the chosen page; tag 1 comes from TbtnPrint and tag 2 from BtnTsDy. Registrations, income
// and average cost return early, so everything after them concerns the visits page.
void TfrmYs_Ksgzl::TbtnPrintClick(int tag)
{
    const QString dates = StatDateLine(DateTimePicker1->date(), DateTimePicker2->date());
    if (RBtnGh->isChecked()) {
        const QString title = QStringLiteral("\"") + Login().CurDeptName + QStringLiteral(" \"门诊医生挂号工作量统计");
        if (tag == 1)
            ShowGridReport(DbGridEhCltj, title,
                           QStringLiteral("挂号日期从") + DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd")) +
                               QStringLiteral("至") + DateTimePicker2->date().toString(QStringLiteral("yyyy-MM-dd")),
                           {});
        else if (QueryCltj.Active() && !QueryCltj.IsEmpty())
            ShowGridReport(DbGridEhCltj, title, dates, footer());
        return;
    }
    if (RBtnSrtj->isChecked() || RbtnCJFY->isChecked()) {
        TGridQuery& q = RBtnSrtj->isChecked() ? QueryFycltj : QueryCJFY;
        if (tag == 2 && q.Active() && !q.IsEmpty())
            ShowGridReport(RBtnSrtj->isChecked() ? DBGridEhFycltj : DBGridEhCJFY,
                           Login().HospitalShortName +
                               (RBtnSrtj->isChecked() ? QStringLiteral("收入统计表") : QStringLiteral("科室次均费用统计表")),
                           dates, footer());
        return;
    }
    // Leaving here when there are no visits also keeps the report flags untouched, because they
    // are reset only further down.
    if (!QueryGHTJ.Active() || QueryGHTJ.IsEmpty())
        return;
    const TGzlVisitFilter f = visitFilter();
    KsgzlResetReportFlags(StatSession(), scope(), f);
    const int mode = WsParams.YS_MZYSRZGS;
    const QString title = RegisterTitle(mode, f.diagnosis);
    // In mode 0 the line under the title gives the onset dates from the filter; in other modes it
    // gives the date range of the statistics.
    const QString line = mode == 0 ? RegisterDateLine(0, f.onsetFrom, f.onsetTo) : dates;
    if (tag == 2) {
        ShowGridReport(DbgEHGHTJ, title, line,
                       QStringLiteral("制表人: ") + Login().CurEmpName + QStringLiteral("   制表时间:") +
                           ServerNow().date().toString(QStringLiteral("yyyy-MM-dd")));
        return;
    }
    // "疾病登记表" of the department's visits: the register form with its own columns.
    TfrmYS_BRJBDJ_PRN form;
    // A reference into form, which therefore has to stay alive until the preview call at the end
    // has returned.
    TRegisterReport& report = form.QuickRep1;
    report.PaperWidth = 232.3;
    // The columns are read from QueryGHTJ and not from the grid. BRZY00 and JZYSXM, for example,
    // have no grid column, so KsgzlVisitStatement must go on returning them.
    report.Columns = {{QStringLiteral("姓名"), QStringLiteral("XM0000"), 8},
                      {QStringLiteral("性别"), QStringLiteral("XB0000"), 4},
                      {QStringLiteral("年龄"), QStringLiteral("BRNL00"), 5},
                      {QStringLiteral("职业"), QStringLiteral("BRZY00"), 7},
                      {QStringLiteral("疾病名称"), QStringLiteral("JBMC00"), 12},
                      {QStringLiteral("发病日期"), QStringLiteral("FBRQ00"), 8},
                      {QStringLiteral("诊断日期"), QStringLiteral("ZDRQ00"), 8},
                      {QStringLiteral("医生"), QStringLiteral("JZYSXM"), 6},
                      {QStringLiteral("家庭地址"), QStringLiteral("BRJTDZ"), 16},
                      {QStringLiteral("联系电话"), QStringLiteral("BRDH00"), 10},
                      {QStringLiteral("初/复诊"), QStringLiteral("SFCZ00"), 5}};
    // The register spans the department's doctors, who are named row by row in the 医生 column, so
    // the form carries no single doctor label.
    report.DoctorLabel.clear();
    PreviewWorkloadRegister(form, report, QueryGHTJ, title, line, QString(), false);
}

// Keeps GridMarker up to date for TbnCZClick and lets keys move between the two date boxes. Focus
// events are only observed and passed on to the base class.
bool TfrmYs_Ksgzl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == DbgEHGHTJ)
            GridMarker = QStringLiteral("1");
        else if (watched == DbgEHBRFY)
            GridMarker = QStringLiteral("2");
        else if (watched == DbGridEhCltj)
            GridMarker = QStringLiteral("3");
        else if (watched == DBGridEhFycltj)
            GridMarker = QStringLiteral("4");
        // The lines grid has no filter of its own, so the filter button is disabled while it has
        // the focus and enabled again when the focus leaves. GridMarker keeps its earlier value
        // meanwhile.
        if (watched == DbgEHFYMX)
            TbnCZ->setEnabled(false);
    } else if (event->type() == QEvent::FocusOut && watched == DbgEHFYMX) {
        TbnCZ->setEnabled(true);
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Returning true consumes the key. Right in the first box and Left in the second therefore
        // change boxes instead of moving between the year, month and day of the date.
        if (watched == DateTimePicker1 && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Right)) {
            DateTimePicker2->setFocus();
            return true;
        }
        if (watched == DateTimePicker2 && key == Qt::Key_Left) {
            DateTimePicker1->setFocus();
            return true;
        }
    }
    return TfrmOperateModel::eventFilter(watched, event);
}

// The base class decides first whether the window may close. Only an accepted close shuts the
// queries, lines before the documents they belong to; after a refusal the data stays on screen.
void TfrmYs_Ksgzl::closeEvent(QCloseEvent* e)
{
    TfrmOperateModel::closeEvent(e);
    if (e->isAccepted()) {
        QueryFYMX.Close();
        QueryBRFY.Close();
    }
}
