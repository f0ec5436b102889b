/*
 * Builds and runs a doctor's workload statistics window with four tabs: registrations, charged
 * items, visits with their charge lines, and average cost. The run button puts the date range in
 * order and hands over to the run method of the current tab, which takes its conditions from
 * scope(), opens a query into a grid through a column model and, on two tabs, releases the print
 * buttons. Database errors raised in a run, a print or a row change end as a message in guarded().
 * DbGridEhFilter1 is shared by the main grids and must point at the right one before it is used,
 * while m_hold mutes the visit grid's row signal during changes made by code. A small dialog at
 * the end lists the charges behind one examination fee row.
 */
#include "reports/TfrmYs_Gzl.h"

#include "common/DbErrorText.h"
#include "common/SharedRoutines.h"
#include "common/WsParams.h"
#include "core/DataModule.h"
#include "core/DbError.h"
#include "core/MessageBoxes.h"
#include "core/Parameter.h"
#include "core/Session.h"
#include "core/SqlRoutines.h"
#include "core/TextRoutines.h"
#include "core/UnitOfWork.h"
#include "core_ui/ModalDialogs.h"
#include "history/HistoryPrints.h"
#include "print/GridReport.h"
#include "reports/StatGrid.h"
#include "reports/WorkloadPanes.h"
#include "widgets/DataGrids.h"
#include "widgets/DbResultModel.h"
#include "widgets/GridFilter.h"
#include "widgets/InputControls.h"

#include <QAbstractProxyModel>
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
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Turns a missing data module into a DbError, so callers running under guarded() show a message
// instead of dereferencing a null pointer. The flag updates and the average cost run take their
// session here; plain reads such as the summary use StatReadSession().
DbSession& gzlSession()
{
    if (!frmDB)
        throw DbError(QStringLiteral("数据库没有连接"));
    return frmDB->DBHis;
}

}  // namespace

// Runs a step and turns its exceptions into message boxes, since an exception must not escape from
// a slot into Qt's event loop. The step is abandoned at the throw, so anything it changed before
// that stays changed. Exceptions not derived from std::exception still pass through.
template <class F> void TfrmYs_Gzl::guarded(F&& step)
{
    try {
        step();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

// The order matters: pages and grids come first, then the models that are laid on the grids, then
// the filters, and the signals last. Adding the first tab already emits currentChanged, and
// RzPageControl1Change would then use a filter that does not exist yet.
TfrmYs_Gzl::TfrmYs_Gzl(QWidget* parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("frmYS_GZL"));
    setWindowTitle(QStringLiteral("医师工作量统计"));
    auto* col = new QVBoxLayout(this);

    auto* tools = new QHBoxLayout;
    TBtnCX = StatButton(this, "TBtnCX", "统计(S)");
    TbtnCZ = StatButton(this, "TbtnCZ", "过滤(&F)");
    TBtnPrint = StatButton(this, "TBtnPrint", "打印(&P)");
    BtnTsDy = StatButton(this, "BtnTsDy", "特殊打印");
    TBtnExit = StatButton(this, "TBtnExit", "退出(&X)");
    for (QPushButton* b : {TBtnCX, TbtnCZ, TBtnPrint, BtnTsDy, TBtnExit})
        tools->addWidget(b);
    tools->addStretch(1);
    // Printing stays off until runRegistrations or runVisits has found rows; the other two runs
    // leave both buttons disabled.
    TBtnPrint->setEnabled(false);
    BtnTsDy->setEnabled(false);
    col->addLayout(tools);

    auto* top = new QHBoxLayout;
    AddWorkloadDates(this, this, top, "查询日期：", DateTimePicker1, DateTimePicker2);
    AddWorkloadHospital(this, top, "分院", LabelHosp, cbbHospName);
    CBYPF = StatCheck(this, "CBYPF", "是否统计药品费", true);
    top->addWidget(CBYPF);
    top->addStretch(1);
    col->addLayout(top);

    RzPageControl1 = new QTabWidget(this);
    RzPageControl1->setObjectName(QStringLiteral("RzPageControl1"));
    col->addWidget(RzPageControl1, 1);

    // 挂号
    tsGH = new QWidget;
    tsGH->setObjectName(QStringLiteral("tsGH"));
    BuildWorkloadRegistrationPage(tsGH, "统计选项：", "挂号科室", ChkBoxMrmx, ChkBoxGhks, ChkBoxGhlb, DbGridEhCltj);
    RzPageControl1->addTab(tsGH, QStringLiteral("挂号"));

    // 收费项目
    tsSFXM = new QWidget;
    tsSFXM->setObjectName(QStringLiteral("tsSFXM"));
    {
        auto* v = new QVBoxLayout(tsSFXM);
        auto* opts = new QHBoxLayout;
        AddWorkloadChargeKinds(tsSFXM, opts, "按开单", "按执行", RBtnSfxm, RBtnfpxm, RBtnZLxm, RBtnKdtj, RBtnZxtj);
        auto* show = new QGroupBox(QStringLiteral("显示选项"), tsSFXM);
        auto* sl = new QHBoxLayout(show);
        ChkBoxMrmxFy = StatCheck(show, "ChkBoxMrmxFy", "每日明细", false);
        ChkBoxZxks = StatCheck(show, "ChkBoxZxks", "开单科室", true);
        ChkBoxXmmx = StatCheck(show, "ChkBoxXmmx", "项目明细", false);
        for (QCheckBox* b : {ChkBoxMrmxFy, ChkBoxZxks, ChkBoxXmmx})
            sl->addWidget(b);
        opts->addWidget(show);
        opts->addStretch(1);
        v->addLayout(opts);
        DBGridEhFycltj = NewStatGrid(tsSFXM, "DBGridEhFycltj");
        v->addWidget(DBGridEhFycltj, 1);
        StatusBar1 = new QWidget(tsSFXM);
        StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
        auto* panels = new QHBoxLayout(StatusBar1);
        panels->setContentsMargins(2, 0, 2, 0);
        // The labels are filled by position from GzlSummaryPanels, and runItems addresses index 10
        // directly, so at least eleven must exist.
        for (int i = 0; i < 12; ++i) {
            auto* l = new QLabel(StatusBar1);
            l->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
            l->setFrameShape(QFrame::StyledPanel);
            panels->addWidget(l);
            StatusPanels << l;
        }
        panels->addStretch(1);
        v->addWidget(StatusBar1);
        // Shown with the first run's figures: empty framed panels read as missing glyphs.
        StatusBar1->hide();
    }
    RzPageControl1->addTab(tsSFXM, QStringLiteral("收费项目"));

    // 接诊明细
    tsJZMX = new QWidget;
    tsJZMX->setObjectName(QStringLiteral("tsJZMX"));
    {
        auto* v = new QVBoxLayout(tsJZMX);
        auto* panel = new QHBoxLayout;
        edtFBRQ00 = new QLineEdit(tsJZMX);
        edtFBRQ00->setObjectName(QStringLiteral("edtFBRQ00"));
        edtFBRQ01 = new QLineEdit(tsJZMX);
        edtFBRQ01->setObjectName(QStringLiteral("edtFBRQ01"));
        // A 0 in a Qt input mask allows a digit without requiring it, so these fields can be left
        // blank or half filled. An untouched field reads as "--", not as an empty text; test the
        // date that StatOnsetDate returns, not the text.
        for (QLineEdit* e : {edtFBRQ00, edtFBRQ01})
            e->setInputMask(QStringLiteral("0000-00-00;_"));
        EditZZDM = new QLineEdit(tsJZMX);
        EditZZDM->setObjectName(QStringLiteral("EditZZDM"));
        CheckBoxTh = StatCheck(tsJZMX, "CheckBoxTh", "含退号", false);
        panel->addWidget(new QLabel(QStringLiteral("发病日期："), tsJZMX));
        panel->addWidget(edtFBRQ00);
        panel->addWidget(new QLabel(QStringLiteral("--"), tsJZMX));
        panel->addWidget(edtFBRQ01);
        panel->addWidget(new QLabel(QStringLiteral("主要诊断："), tsJZMX));
        panel->addWidget(EditZZDM);
        panel->addWidget(CheckBoxTh);
        panel->addStretch(1);
        v->addLayout(panel);
        auto* split = new QSplitter(Qt::Vertical, tsJZMX);
        DbgEHGHTJ = NewStatGrid(split, "DbgEHGHTJ");
        DbgEHFYMX = NewStatGrid(split, "DbgEHFYMX");
        split->addWidget(DbgEHGHTJ);
        split->addWidget(DbgEHFYMX);
        v->addWidget(split, 1);
    }
    RzPageControl1->addTab(tsJZMX, QStringLiteral("接诊明细"));

    // 次均费用
    tsCJFY = new QWidget;
    tsCJFY->setObjectName(QStringLiteral("tsCJFY"));
    BuildWorkloadAverageCostPage(tsCJFY, CheckBoxYBFZX, CheckBoxKD, DBGridEhCJFY);
    RzPageControl1->addTab(tsCJFY, QStringLiteral("次均费用"));

    // The grids and what they show.
    const auto model = [this](TDBGridEh* grid, TGridQuery& q, const QList<TStatColumn>& cols) {
        return NewStatModel(this, grid, q, cols, true);
    };
    m_cltj = model(DbGridEhCltj, QueryCltj,
                   {StatCol("GHRQ00", "挂号日期"), StatCol("BMMC00", "挂号科室"),
                    StatCol("LBMC00", "挂号类别", TStatColumn::Text, "合计"),
                    StatCol("GHCS00", "挂号次数", TStatColumn::Sum)});
    m_fycltj = model(DBGridEhFycltj, QueryFycltj,
                     {StatCol("CZRQ00", "收费日期"), StatCol("BMMC00", "开单科室"),
                      StatCol("XMMC00", "项目名称", TStatColumn::Text, "合计："), StatCol("XMDJ00", "单价"),
                      StatCol("XMSL00", "数量", TStatColumn::Sum), StatCol("XMDW00", "单位"),
                      StatCol("HJJE00", "金额", TStatColumn::Sum)});
    m_ghtj = model(DbgEHGHTJ, QueryGHTJ,
                   {StatCol("GHSJ00", "挂号日期"), StatCol("LBMC00", "挂号类别"), StatCol("GHH000", "挂号号"),
                    StatCol("XM0000", "病人姓名"), StatCol("XB0000", "性别"), StatCol("BRNL00", "年龄"),
                    StatCol("FBMC00", "病人费别"), StatCol("SFCZ00", "诊次"), StatCol("JBMC00", "疾病名称"),
                    StatCol("YQBGBZ", "疫情"), StatCol("ZDRQ00", "诊断日期"), StatCol("FBRQ00", "发病日期"),
                    StatCol("brjtdz", "家庭地址"), StatCol("brdh00", "联系电话"), StatCol("JZSJ00", "就诊日期"),
                    StatCol("BMMC00", "挂号科室"), StatCol("GHYXM0", "挂号员"), StatCol("BRZY00", "职业")});
    // Only the yqbgbz column gets its own text; the other fields return an invalid QVariant. The
    // comparison ignores case because the column is declared in capitals while field names
    // elsewhere are written in small letters.
    m_ghtj->Display = [](int, const QString& field, const QVariant& v) -> QVariant {
        if (field.compare(QStringLiteral("yqbgbz"), Qt::CaseInsensitive) == 0)
            return ReportFlagText(v);
        return {};
    };
    // The row number goes straight into the query's raw result, so it has to count result rows,
    // not grid rows. The index check covers a result without the yqbgbz field, for example before
    // the first run.
    m_ghtj->RowTextColour = [this](int row) -> QColor {
        const DbResult& r = QueryGHTJ.model()->result();
        const int c = r.indexOf(QStringLiteral("yqbgbz"));
        if (c >= 0 && ReportFlagText(r.valueAt(row, c)) == QStringLiteral("报告"))
            return QColor(Qt::red);
        return {};
    };
    m_fymx = model(DbgEHFYMX, QueryFYMX,
                   {StatCol("XMMC00", "项目名称(F4)↓", TStatColumn::Text, "合计金额："), StatCol("XMGG00", "规格"),
                    StatCol("XMSL00", "数量"), StatCol("XMDW00", "单位"), StatCol("XMDJ00", "单价"),
                    StatCol("HJJE00", "金额", TStatColumn::Sum), StatCol("ZXKSMC", "执行科室"),
                    StatCol("ZXYSXM", "执行医师"), StatCol("ZFBL00", "自付比例"), StatCol("JZJE00", "记账"),
                    StatCol("DJH000", "单据号"), StatCol("CZRQ00", "记费日期"), StatCol("CZSJ00", "记费时间")});
    // The field names double as titles here, so they must match the names GzlAverageCostStatement
    // returns.
    QList<TStatColumn> cjfy;
    for (const char* f : {"付款方式", "科室", "挂号数", "总费用", "次均费用", "药费", "次均药费", "药比", "挂号同比",
                          "费用同比", "次均费用同比", "挂号环比", "费用环比", "次均费用环比"})
        cjfy << StatCol(f, f);
    // Index 1 is 科室 by its place in the list above; inserting a name before it would hide the
    // wrong column. Later code finds the column by name and shows it according to CheckBoxKD.
    cjfy[1].shown = false;
    m_cjfy = model(DBGridEhCJFY, QueryCJFY, cjfy);

    DbGridEhFilter1 = new TDbGridEhFilter(this);
    DbGridEhFilter2 = new TDbGridEhFilter(this);

    connect(TBtnCX, &QPushButton::clicked, this, [this] { guarded([this] { TBtnCXClick(); }); });
    connect(TbtnCZ, &QPushButton::clicked, this, [this] { TbtnCZClick(); });
    connect(TBtnPrint, &QPushButton::clicked, this, [this] { guarded([this] { TBtnPrintClick(1); }); });
    connect(BtnTsDy, &QPushButton::clicked, this, [this] { guarded([this] { TBtnPrintClick(2); }); });
    connect(TBtnExit, &QPushButton::clicked, this, [this] { close(); });
    SortStatGridByTitles(DbGridEhCltj, QueryCltj);
    SortStatGridByTitles(DBGridEhFycltj, QueryFycltj);
    connect(RzPageControl1, &QTabWidget::currentChanged, this, [this] { RzPageControl1Change(); });
    connect(RBtnKdtj, &QRadioButton::toggled, this, [this] { RBtnKdtjClick(); });
    connect(CheckBoxKD, &QCheckBox::toggled, this, [this] { CheckBoxKDClick(); });
    // A view gets a new selection model whenever setModel is called, so this connection has to
    // follow the creation of m_ghtj and would be lost if the grid were given another model. The
    // hold count keeps row moves made by code from querying the charge lines.
    connect(DbgEHGHTJ->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
                if (m_hold == 0 && now.isValid())
                    guarded([this] { DS_GHTJDataChange(); });
            });
    connect(DBGridEhFycltj, &QTableView::doubleClicked, this, [this] { guarded([this] { DBGridEhFycltjDblClick(); }); });
    // DBGridEhFycltj is not in this loop because its double click may open the examination fee
    // dialog instead. The filter is pointed at the clicked grid first, since it may still hold
    // another one.
    for (TDBGridEh* g : {DbGridEhCltj, DBGridEhCJFY})
        connect(g, &QTableView::doubleClicked, this, [this, g] {
            if (g->model() && g->model()->rowCount() > 0) {
                DbGridEhFilter1->DbGridEh = g;
                DbGridEhFilter1->FilterCurrentColumn();
            }
        });
    DbgEHFYMX->installEventFilter(this);
}

// Members are destroyed after this body but before the QWidget base deletes the child widgets.
// Without the detaching, grids and column models would for a while point at views that are already
// gone.
TfrmYs_Gzl::~TfrmYs_Gzl()
{
    // The grids' models sit over the queries' views, which the queries free.
    for (TDBGridEh* g : {DbGridEhCltj, DBGridEhFycltj, DbgEHGHTJ, DbgEHFYMX, DBGridEhCJFY})
        g->setModel(nullptr);
    for (TStatColumnsModel* m : {m_cltj, m_fycltj, m_ghtj, m_fymx, m_cjfy})
        m->setSourceModel(nullptr);
}

// FormShow runs on the first show only. The flag is set before the call, so a message box or a
// repeated show event during FormShow cannot start it again, and a failed start is not retried.
void TfrmYs_Gzl::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    guarded([this] { FormShow(); });
}

// Sets the starting state, with the widgets that need no further reads done before the drug and
// hospital lists. If one of those reads fails, the dates, the tab and the visibility of the branch
// choice are already right.
void TfrmYs_Gzl::FormShow()
{
    const QDate today = ServerNow().date();
    DateTimePicker1->setDate(today);
    DateTimePicker2->setDate(today);
    RzPageControl1->setCurrentWidget(tsSFXM);
    // Called directly because setCurrentWidget emits currentChanged only when the tab really
    // changes; the filter target and CBYPF must be set either way.
    RzPageControl1Change();
    // An unset parameter counts as Y, so item detail is normally ticked. Without SysParameter, or
    // with another value, the box keeps the unticked state from the constructor.
    if (SysParameter && SysParameter->GetCS(QStringLiteral("YS_GZLTJ_XMMX"), QStringLiteral("Y")) == QStringLiteral("Y"))
        ChkBoxXmmx->setChecked(true);
    const bool branches = WsParams.YS_SFFYCXTJ == QStringLiteral("Y");
    LabelHosp->setVisible(branches);
    cbbHospName->setVisible(branches);
    DateTimePicker1->setFocus();
    m_selfMade = ReadSelfMadeDrugs(StatReadSession());
    if (branches)
        FillHospitalBox(cbbHospName);
}

// Points the filter at the main grid of the current tab, which is what TbtnCZClick acts on. On the
// visits tab that is the visit list, not the charge lines; the last branch stands for the average
// cost tab.
void TfrmYs_Gzl::RzPageControl1Change()
{
    QWidget* page = RzPageControl1->currentWidget();
    DbGridEhFilter1->DbGridEh = page == tsGH     ? DbGridEhCltj
                                : page == tsSFXM ? DBGridEhFycltj
                                : page == tsJZMX ? DbgEHGHTJ
                                                 : DBGridEhCJFY;
    CBYPF->setVisible(page == tsSFXM);
}

// Reads the widgets, login and parameters afresh at each call. A run that needs the same
// conditions for several statements keeps the result in a local, as runItems and runVisits do.
// hospitalId is filled even when branches are switched off, so it counts only together with
// hospitalFilter.
TGzlScope TfrmYs_Gzl::scope() const
{
    TGzlScope s;
    s.from = DateTimePicker1->date();
    s.to = DateTimePicker2->date();
    s.doctor = Login().CurEmpNo;
    s.dept = Login().CurDeptNo;
    s.hospitalFilter = WsParams.YS_SFFYCXTJ == QStringLiteral("Y");
    s.hospitalId = cbbHospName->currentValue();
    s.ownDeptOnly = SysParameter && SysParameter->GetCS(QStringLiteral("YS_YSSRTJKDKSSFWDLKS"), QStringLiteral("N")) ==
                                        QStringLiteral("Y");
    return s;
}

// The onset dates count only together with a diagnosis. With EditZZDM blank or holding just
// spaces, typed dates are ignored and both stay at their defaults, while the choice to include
// cancelled registrations applies regardless.
TGzlVisitFilter TfrmYs_Gzl::visitFilter() const
{
    TGzlVisitFilter f;
    f.diagnosis = EditZZDM->text().trimmed();
    if (!f.diagnosis.isEmpty()) {
        f.onsetFrom = StatOnsetDate(edtFBRQ00);
        f.onsetTo = StatOnsetDate(edtFBRQ01);
    }
    f.withCancelled = CheckBoxTh->isChecked();
    return f;
}

void TfrmYs_Gzl::TBtnCXClick()
{
    // Disabled before anything can fail, so a run that throws does not leave printing enabled for
    // an earlier result.
    TBtnPrint->setEnabled(false);
    BtnTsDy->setEnabled(false);
    // A date being typed is taken by moving the focus off its picker.
    if (DateTimePicker1->hasFocus())
        DateTimePicker2->setFocus();
    else if (DateTimePicker2->hasFocus())
        DateTimePicker1->setFocus();
    // A reversed range is swapped on the form itself, because scope() reads the pickers: from 10
    // March to 1 March becomes 1 March to 10 March. Equal dates stay as they are and mean a single
    // day.
    if (DateTimePicker2->date() < DateTimePicker1->date()) {
        const QDate d = DateTimePicker1->date();
        DateTimePicker1->setDate(DateTimePicker2->date());
        DateTimePicker2->setDate(d);
    }
    QWidget* page = RzPageControl1->currentWidget();
    if (page == tsGH)
        runRegistrations();
    else if (page == tsSFXM)
        runItems();
    else if (page == tsJZMX)
        runVisits();
    else
        runAverageCost();
}

// The three check boxes decide both the grouping fields asked of the statement and the columns
// shown, so the two uses must stay in step. Visibility is set before OpenStatQuery, which is given
// the grid and the model. column() is dereferenced unchecked, so the names must exist in the
// constructor's list.
void TfrmYs_Gzl::runRegistrations()
{
    DbGridEhFilter1->DbGridEh = DbGridEhCltj;
    DbGridEhFilter1->ClearFilter();
    m_cltj->column(QStringLiteral("GHRQ00"))->shown = ChkBoxMrmx->isChecked();
    m_cltj->column(QStringLiteral("BMMC00"))->shown = ChkBoxGhks->isChecked();
    m_cltj->column(QStringLiteral("LBMC00"))->shown = ChkBoxGhlb->isChecked();
    OpenStatQuery(QueryCltj,
                  GzlRegistrationStatement(scope(), ChkBoxMrmx->isChecked(), ChkBoxGhks->isChecked(),
                                           ChkBoxGhlb->isChecked()),
                  DbGridEhCltj, m_cltj);
    const bool rows = !QueryCltj.IsEmpty();
    TBtnPrint->setEnabled(rows);
    BtnTsDy->setEnabled(rows);
}

// Does two independent things: the item grid is queried only when ChkBoxXmmx is ticked, while the
// summary panels are computed on every run. Both use the same scope and the same choice between
// ordering and executing department.
void TfrmYs_Gzl::runItems()
{
    const TGzlScope s = scope();
    const bool byExecuting = RBtnZxtj->isChecked();
    if (ChkBoxXmmx->isChecked()) {
        DbGridEhFilter1->DbGridEh = DBGridEhFycltj;
        DbGridEhFilter1->ClearFilter();
        const TGzlItemKind kind = RBtnfpxm->isChecked()   ? TGzlItemKind::InvoiceItem
                                  : RBtnZLxm->isChecked() ? TGzlItemKind::TreatmentItem
                                                          : TGzlItemKind::ChargeItem;
        m_fycltj->column(QStringLiteral("CZRQ00"))->shown = ChkBoxMrmxFy->isChecked();
        m_fycltj->column(QStringLiteral("BMMC00"))->shown = ChkBoxZxks->isChecked();
        m_fycltj->column(QStringLiteral("BMMC00"))->title = byExecuting ? QStringLiteral("执行科室")
                                                                         : QStringLiteral("开单科室");
        // Invoice items are shown without unit price, quantity and unit; the other two kinds show
        // them. The flags are written on every run, so switching back from invoice items brings
        // the columns back.
        for (const char* f : {"XMDJ00", "XMSL00", "XMDW00"})
            m_fycltj->column(QLatin1String(f))->shown = kind != TGzlItemKind::InvoiceItem;
        OpenStatQuery(QueryFycltj,
                      GzlItemStatement(s, kind, byExecuting, ChkBoxMrmxFy->isChecked(), ChkBoxZxks->isChecked(),
                                       CBYPF->isChecked()),
                      DBGridEhFycltj, m_fycltj);
    }
    const TGzlSummary sum =
        GzlSummary(StatReadSession(), s, byExecuting, CBYPF->isChecked(), ServerNow().date(), m_selfMade);
    const QStringList texts = GzlSummaryPanels(sum);
    // value(i) gives an empty text beyond the end of the list, so a shorter list is harmless: with
    // 9 texts, panels 9 to 11 are cleared and hidden.
    for (int i = 0; i < StatusPanels.size(); ++i) {
        StatusPanels[i]->setText(texts.value(i));
        StatusPanels[i]->setVisible(!texts.value(i).isEmpty());
    }
    StatusPanels[10]->setMinimumWidth(sum.selfMadeDrugs ? 130 : 80);
    StatusBar1->show();
}

// Loads the visit list, selects its first row and then loads that row's charge lines. The report
// flags are refreshed ahead of the visit query, so the list is read after that step.
void TfrmYs_Gzl::runVisits()
{
    DbGridEhFilter1->DbGridEh = DbgEHGHTJ;
    DbGridEhFilter2->DbGridEh = DbgEHFYMX;
    DbGridEhFilter1->ClearFilter();
    const TGzlScope s = scope();
    GzlRefreshReportFlags(gzlSession(), s);
    QueryFYMX.Close();
    // Opening the query and selecting a row can both fire the row signal. Holding it means the
    // charge lines are fetched once, by the call below. The count must also come down on an
    // exception, or the lines would never again follow the selected row.
    ++m_hold;
    try {
        OpenStatQuery(QueryGHTJ, GzlVisitStatement(s, visitFilter()), DbgEHGHTJ, m_ghtj);
        if (!QueryGHTJ.IsEmpty())
            DbgEHGHTJ->setCurrentIndex(m_ghtj->index(0, m_ghtj->columnOf(QStringLiteral("GHSJ00"))));
    } catch (...) {
        --m_hold;
        throw;
    }
    --m_hold;
    // Called for an empty list too, where it finds no current row and just lays out the empty
    // lines grid.
    DS_GHTJDataChange();
    const bool rows = !QueryGHTJ.IsEmpty();
    TBtnPrint->setEnabled(rows);
    BtnTsDy->setEnabled(rows);
}

// The old lines are closed first, so a failing query cannot leave another patient's charges under
// the selected visit. ghid00 is not a displayed column, but the visit statement has to return it
// because the lines are looked up by it.
void TfrmYs_Gzl::DS_GHTJDataChange()
{
    QueryFYMX.Close();
    const int row = StatCurrentRow(DbgEHGHTJ);
    if (row < 0) {
        LayStatGrid(DbgEHFYMX, m_fymx);
        return;
    }
    OpenStatQuery(QueryFYMX, GzlVisitLinesStatement(scope(), StatRowValue(DbgEHGHTJ, row, QStringLiteral("ghid00"))),
                  DbgEHFYMX, m_fymx);
}

void TfrmYs_Gzl::runAverageCost()
{
    DbSession& db = gzlSession();
    const TGzlScope s = scope();
    qint64 id = 0;
    {
        // The run's rows live only until they are read: the unit ends in a rollback.
        UnitOfWork work(db);
        // A database error is handled here rather than in guarded(), so that after the rollback
        // and the message the grid is still reopened, with run number 0 in place of the failed
        // one. Other exceptions leave the method.
        try {
            id = GzlAverageCostRun(db, s, CheckBoxKD->isChecked(), CheckBoxYBFZX->isChecked(), s.doctor, s.dept);
        } catch (const DbError& e) {
            work.rollback();
            ShowDBError(windowTitle(), e);
            id = 0;
        }
        m_cjfy->column(QStringLiteral("科室"))->shown = CheckBoxKD->isChecked();
        // The result has to be opened inside this block: once the unit ends, the rows written by
        // the run are gone. isOpen() tells a finished run from one that was rolled back in the
        // handler.
        if (work.isOpen())
            OpenStatQuery(QueryCJFY, GzlAverageCostStatement(id), DBGridEhCJFY, m_cjfy);
        else
            OpenStatQuery(QueryCJFY, GzlAverageCostStatement(0), DBGridEhCJFY, m_cjfy);
    }
}

// toggled fires when the button is set and when it is cleared, so both directions of the choice
// arrive here. The open result was counted for the other kind of department, so it is closed
// rather than shown under the new title.
void TfrmYs_Gzl::RBtnKdtjClick()
{
    const QString caption = RBtnKdtj->isChecked() ? QStringLiteral("开单科室") : QStringLiteral("执行科室");
    ChkBoxZxks->setText(caption);
    m_fycltj->column(QStringLiteral("BMMC00"))->title = caption;
    QueryFycltj.Close();
    LayStatGrid(DBGridEhFycltj, m_fycltj);
}

// Only shows or hides the column of the result at hand. The figures are split by department when
// GzlAverageCostRun is next called with the new setting.
void TfrmYs_Gzl::CheckBoxKDClick()
{
    m_cjfy->column(QStringLiteral("科室"))->shown = CheckBoxKD->isChecked();
    if (QueryCJFY.Active())
        LayStatGrid(DBGridEhCJFY, m_cjfy);
}

void TfrmYs_Gzl::TbtnCZClick()
{
    if (DbGridEhFilter1->DbGridEh && DbGridEhFilter1->DbGridEh->model() &&
        DbGridEhFilter1->DbGridEh->model()->rowCount() > 0)
        DbGridEhFilter1->FilterCurrentColumn();
}

// Opens the charges behind an examination fee row, and in all other cases filters by the current
// column. The dialog needs invoice items, no daily detail and a row named 检查费: with ChkBoxMrmxFy
// ticked, the same row only starts the filter. The row test stands before StatRowValue, so no
// value is read for row -1.
void TfrmYs_Gzl::DBGridEhFycltjDblClick()
{
    if (!QueryFycltj.Active())
        return;
    const int row = StatCurrentRow(DBGridEhFycltj);
    const bool exam = RBtnfpxm->isChecked() && !ChkBoxMrmxFy->isChecked() && row >= 0 &&
                      StatRowValue(DBGridEhFycltj, row, QStringLiteral("xmmc00")).toString().trimmed() ==
                          QStringLiteral("检查费");
    if (!exam) {
        DbGridEhFilter1->DbGridEh = DBGridEhFycltj;
        DbGridEhFilter1->FilterCurrentColumn();
        return;
    }
    // ks0000 is read only when the rows are split by department; otherwise a row covers several
    // departments and none is passed on.
    const QString dept = ChkBoxZxks->isChecked() ? StatRowValue(DBGridEhFycltj, row, QStringLiteral("ks0000")).toString()
                                                 : QString();
    TFrmYS_JCXMMX form(this);
    form.Open(GzlExamFeeStatement(scope(), RBtnZxtj->isChecked(), dept));
    RunModal(&form);
}

QString TfrmYs_Gzl::dateLine() const
{
    return StatDateLine(DateTimePicker1->date(), DateTimePicker2->date());
}

QString TfrmYs_Gzl::footer() const
{
    return QStringLiteral("制表人: ") + Login().CurEmpName + QStringLiteral("   制表时间:") +
           ServerNow().date().toString(QStringLiteral("yyyy-MM-dd"));
}

// Tag 1 previews the register form and tag 2 prints the visit grid as it stands; on the
// registrations tab both give the same grid report. The tab and its query are checked again
// because the buttons keep their state when the user changes tabs, so a click on the items or
// average cost tab does nothing.
void TfrmYs_Gzl::TBtnPrintClick(int tag)
{
    QWidget* page = RzPageControl1->currentWidget();
    if (page == tsGH) {
        if (QueryCltj.Active() && !QueryCltj.IsEmpty())
            ShowGridReport(DbGridEhCltj,
                           QStringLiteral("门诊医师\"") + Login().CurEmpName + QStringLiteral("\"挂号统计"), dateLine(),
                           footer());
        return;
    }
    if (page != tsJZMX || !QueryGHTJ.Active() || QueryGHTJ.IsEmpty())
        return;
    // Moves to the first visit under the hold, so printing does not query the charge lines again.
    ++m_hold;
    DbgEHGHTJ->setCurrentIndex(m_ghtj->index(0, m_ghtj->columnOf(QStringLiteral("GHSJ00"))));
    --m_hold;
    const TGzlVisitFilter f = visitFilter();
    GzlResetReportFlags(gzlSession(), scope(), f);
    const int mode = WsParams.YS_MZYSRZGS;
    const QString title = RegisterTitle(mode, f.diagnosis);
    // Mode 0 heads the register with the onset dates from the filter, the other modes with the
    // queried date range.
    const QString dates = mode == 0 ? RegisterDateLine(0, f.onsetFrom, f.onsetTo) : dateLine();
    if (tag == 2) {
        ShowGridReport(DbgEHGHTJ, title, dates, footer());
        return;
    }
    TfrmYS_BRJBDJ_PRN form;
    TRegisterReport* report = form.Report(mode);
    // The report comes from form and is not deleted here, so form must live until the preview
    // returns. A mode without a report ends quietly.
    if (!report)
        return;
    PreviewWorkloadRegister(form, *report, QueryGHTJ, title, dates, Login().CurEmpName, true);
}

// Hidden panels are included as empty texts, so a position in the list always matches the panel
// number.
QStringList TfrmYs_Gzl::StatusTexts() const
{
    QStringList t;
    for (const QLabel* l : StatusPanels)
        t << l->text();
    return t;
}

// The filter button is off while the charge lines have the focus, as it acts on the visit list
// above them. Enter or Right moves from the first date to the second and Left moves back;
// returning true keeps the picker from also using the key to change its section.
bool TfrmYs_Gzl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DbgEHFYMX && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        TbtnCZ->setEnabled(event->type() == QEvent::FocusOut);
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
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

// The base class decides first, and a refused close leaves the results on screen. After an
// accepted one the queries are closed but m_shown stays set, so showing the same window again does
// not repeat FormShow.
void TfrmYs_Gzl::closeEvent(QCloseEvent* e)
{
    TfrmOperateModel::closeEvent(e);
    if (e->isAccepted()) {
        QueryCltj.Close();
        QueryFycltj.Close();
        QueryGHTJ.Close();
        QueryFYMX.Close();
        QueryCJFY.Close();
    }
}

TFrmYS_JCXMMX::TFrmYS_JCXMMX(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmYS_JCXMMX"));
    setWindowTitle(QStringLiteral("检查费明细"));
    auto* v = new QVBoxLayout(this);
    Grid = NewStatGrid(this, "DBGridEh1");
    v->addWidget(Grid);
    m_model = new TStatColumnsModel(this);
    m_model->setColumns({StatCol("CZRQ00", "发票日期"), StatCol("XMMC00", "项目名称"), StatCol("XMGG00", "规格"),
                         StatCol("XMSL00", "数量"), StatCol("XMDW00", "单位"), StatCol("XMDJ00", "单价"),
                         StatCol("HJJE00", "金额"), StatCol("BMMC00", "开单科室")});
    resize(760, 420);
}

// As in the main window, the grid and the column model are child objects that outlive the query
// member, so they are detached before it goes.
TFrmYS_JCXMMX::~TFrmYS_JCXMMX()
{
    Grid->setModel(nullptr);
    m_model->setSourceModel(nullptr);
}

// Expected before the dialog is run; errors are not caught here but go to the caller, where
// guarded() shows them and the dialog never appears.
void TFrmYS_JCXMMX::Open(const TStatStatement& st) { OpenStatQuery(QueryJCFMX, st, Grid, m_model); }
