/*
 * Runs a doctor's income statistic over a range of days and times and opens the charge lines
 * behind a double-clicked cell. BtnQueryClick gathers the inputs through run() and kind(), writes
 * work rows inside a unit of work, reads the pivoted result into the grid and keeps what the run
 * used: the result kind, the per-visit flag, the category captions and the time and hospital
 * conditions. DBGridEh1DblClick builds its detail statement from these kept values rather than
 * from the widgets, which may have changed since. Switching the tab or the doctor choice closes
 * the result.
 */
#include "reports/TfrmMZSF_YSGZL0_TJ0000.h"
#include "common/GuardedStep.h"

#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DataModule.h"
#include "login/MessageBoxes.h"
#include "db/Parameter.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"
#include "core_ui/WindowRegistry.h"
#include "print/GridReport.h"
#include "widgets/DataGrids.h"
#include "widgets/GridFilter.h"
#include "widgets/InputControls.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTimeEdit>
#include <QVBoxLayout>

TfrmMZSF_FYMX00_SHOW00::TfrmMZSF_FYMX00_SHOW00(QWidget* parent) : TfrmRootModel(parent)
{
    setObjectName(QStringLiteral("frmMZSF_FYMX00_SHOW00"));
    setWindowTitle(QStringLiteral("费用明细信息显示"));
    // A new window is made for each double click and no owner deletes it later, so it has to free
    // itself on closing. LastDetail is a QPointer and turns null when that happens.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* v = new QVBoxLayout(this);
    DBGridEh1 = NewStatGrid(this, "DBGridEh1");
    v->addWidget(DBGridEh1);
    m_model =
        NewStatModel(this, DBGridEh1, Query,
                     {StatCol("DJH000", "单据号"), StatCol("XMMC00", "项目名称"), StatCol("XMDW00", "单位"),
                      StatCol("XMSL00", "数量"), StatCol("XMDJ00", "单价"), StatCol("HJJE00", "金额"),
                      StatCol("CZRQ00", "操作日期"), StatCol("CZSJ00", "操作时间"), StatCol("KDKSMC", "开单科室"),
                      StatCol("KSYSXM", "开单医师"), StatCol("ZXKSMC", "执行科室"), StatCol("ZXYSXM", "执行医师")});
    resize(860, 420);
}

TfrmMZSF_FYMX00_SHOW00::~TfrmMZSF_FYMX00_SHOW00()
{
    // Query is a member and is destroyed before the QWidget base deletes the child widgets. Grid
    // and model are therefore detached first, so that neither can still reach a query that is
    // gone.
    DBGridEh1->setModel(nullptr);
    m_model->setSourceModel(nullptr);
}

void TfrmMZSF_FYMX00_SHOW00::Open(const SqlStatement& st)
{
    OpenStatQuery(Query, st, DBGridEh1, m_model);
}

TfrmMZSF_YSGZL0_TJ0000::TfrmMZSF_YSGZL0_TJ0000(QWidget* parent) : TfrmOperateModel(parent)
{
    setObjectName(QStringLiteral("frmMZSF_YSGZL0_TJ0000"));
    setWindowTitle(QStringLiteral("门诊医师收入统计"));
    auto* col = new QVBoxLayout(this);

    auto* box = new QGroupBox(QStringLiteral("查询(&S)"), this);
    auto* row = new QHBoxLayout(box);
    dtpBegin = new QDateEdit(box);
    dtpBegin->setObjectName(QStringLiteral("dtpBegin"));
    tmBegin = new QTimeEdit(box);
    tmBegin->setObjectName(QStringLiteral("tmBegin"));
    dtpEnd = new QDateEdit(box);
    dtpEnd->setObjectName(QStringLiteral("dtpEnd"));
    tmEnd = new QTimeEdit(box);
    tmEnd->setObjectName(QStringLiteral("tmEnd"));
    for (QDateEdit* d : {dtpBegin, dtpEnd}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    for (QTimeEdit* t : {tmBegin, tmEnd})
        t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    row->addWidget(new QLabel(QStringLiteral("挂号时间"), box));
    row->addWidget(dtpBegin);
    row->addWidget(tmBegin);
    row->addWidget(new QLabel(QStringLiteral("至"), box));
    row->addWidget(dtpEnd);
    row->addWidget(tmEnd);
    ckCFYS = StatRadio(box, "ckCFYS", "处方医师(&C)", true);
    ckZXYS = StatRadio(box, "ckZXYS", "执行医师(&Z)", false);
    row->addWidget(ckCFYS);
    row->addWidget(ckZXYS);
    LabelHosp = new QLabel(QStringLiteral("医院"), box);
    cbbHospName = new TExpandComboBox(box);
    cbbHospName->setObjectName(QStringLiteral("cbbHospName"));
    row->addWidget(LabelHosp);
    row->addWidget(cbbHospName);
    BitBtn1 = StatButton(box, "BitBtn1", "刷新(&R)");
    BtnPrint = StatButton(box, "BtnPrint", "打印(&P)");
    BtnQuery = StatButton(box, "BtnQuery", "统计(&U)");
    BtnExit = StatButton(box, "BtnExit", "退出(&X)");
    for (QPushButton* b : {BitBtn1, BtnPrint, BtnQuery, BtnExit})
        row->addWidget(b);
    // Stays off until a run has delivered rows; closeResult switches it off again.
    BtnPrint->setEnabled(false);
    row->addStretch(1);
    col->addWidget(box);

    PageControl1 = new QTabBar(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The tab takes B: P is "打印(&P)" of the same window.
    PageControl1->addTab(QStringLiteral("按票据项目(&B) "));
    // This has to stay the second tab: kind() takes index 1 for the accounting statistic and
    // everything else for the invoice one.
    PageControl1->addTab(QStringLiteral("按核算项目(&H) "));
    col->addWidget(PageControl1);

    DBGridEh1 = NewStatGrid(this, "DBGridEh1");
    col->addWidget(DBGridEh1, 1);
    StatusBar1 = new QLabel(QStringLiteral("双点鼠标,显示明细信息"), this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setAlignment(Qt::AlignCenter);
    col->addWidget(StatusBar1);

    // The model starts without columns because they depend on the run; layColumns sets them before
    // each result is opened.
    m_model = NewStatModel(this, DBGridEh1, qryGetYSGZL, {});
    DbGridEhFilter1 = new TDbGridEhFilter(this);
    DbGridEhFilter1->DbGridEh = DBGridEh1;

    connect(BtnQuery, &QPushButton::clicked, this, [this] { BtnQueryClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { DbGridEhFilter1->ClearFilter(); });
    connect(BtnPrint, &QPushButton::clicked, this, [this] {
        RunGuarded(windowTitle(), [this] {
            if (qryGetYSGZL.Active())
                ShowGridReport(DBGridEh1, windowTitle(), StatDateLine(dtpBegin->date(), dtpEnd->date()), {});
        });
    });
    connect(BtnExit, &QPushButton::clicked, this, [this] { close(); });
    // Connected only after both tabs were added, because QTabBar also emits currentChanged when
    // its first tab arrives.
    connect(PageControl1, &QTabBar::currentChanged, this, [this] { closeResult(); });
    // The two radio buttons exclude each other, so watching one of them catches a change in either
    // direction.
    connect(ckCFYS, &QRadioButton::toggled, this, [this] { closeResult(); });
    connect(DBGridEh1, &QTableView::doubleClicked, this,
            [this] { RunGuarded(windowTitle(), [this] { DBGridEh1DblClick(); }); });
    SortStatGridByTitles(DBGridEh1, qryGetYSGZL);
}

TfrmMZSF_YSGZL0_TJ0000::~TfrmMZSF_YSGZL0_TJ0000()
{
    DBGridEh1->setModel(nullptr);
    m_model->setSourceModel(nullptr);
}

void TfrmMZSF_YSGZL0_TJ0000::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    // Only the first show sets the defaults; showing the window again keeps the range the user has
    // entered.
    if (m_shown)
        return;
    m_shown = true;
    RunGuarded(windowTitle(), [this] { FormShow(); });
}

void TfrmMZSF_YSGZL0_TJ0000::closeEvent(QCloseEvent* e)
{
    DbGridEhFilter1->ClearFilter();
    TfrmOperateModel::closeEvent(e);
}

void TfrmMZSF_YSGZL0_TJ0000::FormShow()
{
    const QDate today = ServerNow().date();
    dtpBegin->setDate(today);
    dtpEnd->setDate(today);
    // With both dates on the same day, 00:00:00 to 23:59:59 spans that whole day.
    tmBegin->setTime(QTime(0, 0, 0));
    tmEnd->setTime(QTime(23, 59, 59));
    // run() passes the same switch on as hospitalFilter, so the box is visible and filled exactly
    // when its value is meant to count.
    const bool branches = WsParams.YS_SFFYCXTJ;
    LabelHosp->setVisible(branches);
    cbbHospName->setVisible(branches);
    if (branches)
        FillHospitalBox(cbbHospName);
}

// Drops a result that no longer answers to the chosen tab or doctor role. With the query inactive,
// a double click on the grid does nothing either, so nothing can be printed or opened until the
// next run.
void TfrmMZSF_YSGZL0_TJ0000::closeResult()
{
    qryGetYSGZL.Close();
    BtnPrint->setEnabled(false);
}

IncomeKind TfrmMZSF_YSGZL0_TJ0000::kind() const
{
    return PageControl1->currentIndex() == 1 ? IncomeKind::Accounting : IncomeKind::Invoice;
}

// Takes a snapshot of the widgets, the parameters and the login, so that one run works on fixed
// values. The four picker values also go into ranges as a single range. ownDeptOnly is not set
// here; BtnQueryClick adds it.
IncomeRun TfrmMZSF_YSGZL0_TJ0000::run() const
{
    IncomeRun r;
    r.fromDate = dtpBegin->date();
    r.toDate = dtpEnd->date();
    r.fromTime = tmBegin->time();
    r.toTime = tmEnd->time();
    r.executing = ckZXYS->isChecked();
    r.perVisit = WsParams.YS_GZLTJSFXSMX;
    r.hospitalFilter = WsParams.YS_SFFYCXTJ;
    r.hospitalId = cbbHospName->currentValue();
    r.doctor = Login().CurEmpNo;
    r.dept = Login().CurDeptNo;
    r.ranges << IncomePickerRange(r.fromDate, r.fromTime, r.toDate, r.toTime);
    return r;
}

void TfrmMZSF_YSGZL0_TJ0000::BtnQueryClick()
{
    if (!frmDB)
        return;
    DbSession& db = StatSession();
    // Blocks a second click while the run is going on; the last line of the method enables the
    // button again.
    BtnQuery->setEnabled(false);
    DbGridEhFilter1->ClearFilter();
    IncomeRun r;
    RunGuarded(windowTitle(), [&] {
        r = run();
        // The restriction to the own department is looked up only for the statistic per
        // department; a per-visit run keeps the default of ownDeptOnly.
        if (!r.perVisit)
            r.ownDeptOnly = WsParams.DoctorIncomeOwnDeptOnly;
    });
    const IncomeKind k = kind();
    m_condition = {};
    {
        // The run's work rows live only until they are read: the unit ends in a rollback,
        // the result rows and captions having been read into the window.
        UnitOfWork work(db);
        try {
            IncomePlanForValues(db);
            // The raw rows are written under this id and the pivot is given the same one, which
            // ties both steps to this run.
            const qint64 runId = IncomeNewRunId(db);
            const SqlStatement raw = IncomeRawRowsStatement(r, runId);
            db.exec(raw);
            const IncomeResult res = IncomePivot(db, runId, k);
            // The pivot reports a refusal through its result, not through an exception. The
            // rollback comes before the message so that the transaction is not held open while the
            // user reads it.
            if (!res.userMessage.trimmed().isEmpty()) {
                work.rollback();
                ShowDetailMessage(QStringLiteral("门诊医生工作量统计失败!"), res.userMessage, res.systemMessage);
            } else {
                // Has to be set before layColumns, which chooses the leading columns by this flag.
                m_perVisit = r.perVisit;
                m_resultId = res.id;
                m_resultKind = k;
                m_captions = IncomeCategoryCaptions(db, k, res.id);
                qryGetYSGZL.Close();
                qryGetYSGZL.SQL.clear();
                layColumns(m_captions);
                OpenStatQuery(qryGetYSGZL, IncomeResultStatement(r.perVisit, res.id), DBGridEh1, m_model);
                // The conditions are kept together with their bound values, so that a later double
                // click can narrow the charge lines by the same time range and hospital.
                m_condition = IncomeTimeCondition(r);
                const SqlStatement h = IncomeHospitalCondition(r);
                m_condition.add(h.sql, h.values);
            }
        } catch (const DbError& e) {
            work.rollback();
            ShowDBError(windowTitle(), e);
        }
    }
    // Runs after the block has closed, when the unit of work has ended, and is reached after a
    // result, a refusal and a database error alike.
    ClearStatWorkRows(db, {"BM_YYSFTJ", "BM_GHKSTJ_KSDY00"});
    BtnPrint->setEnabled(qryGetYSGZL.Active() && !qryGetYSGZL.IsEmpty());
    BtnQuery->setEnabled(true);
}

// Lays the fixed columns of the per-visit or per-department result, then one column for each
// possible category from 1 to 80. A category without a caption in this run still gets its column,
// but hidden and untitled.
void TfrmMZSF_YSGZL0_TJ0000::layColumns(const QMap<int, QString>& captions)
{
    QList<StatGridColumn> cols;
    if (m_perVisit) {
        cols << StatCol("ZWXM00", "姓名") << StatCol("GHH000", "挂号号") << StatCol("SFXM98", "挂号日期")
             << StatCol("SFXM97", "次均费用") << StatCol("SFXM96", "药占比例") << StatCol("XMHJ00", "合计")
             << StatCol("SFXM100", "指定项目合计") << StatCol("YPHJ00", "药品小计");
    } else {
        cols << StatCol("ZWXM00", "姓名") << StatCol("BMMC00", "开单科室") << StatCol("XMHJ00", "合计")
             << StatCol("YPHJ00", "药品小计");
    }
    for (int n = 1; n <= 80; ++n) {
        StatGridColumn c;
        // The number is padded to two digits: 7 gives SFXM07 and 12 gives SFXM12. The fixed fields
        // SFXM96 to SFXM100 lie beyond the 80 categories, so the two groups never clash.
        c.field = QStringLiteral("SFXM%1").arg(n, 2, 10, QLatin1Char('0'));
        c.title = captions.value(n);
        c.shown = captions.contains(n);
        cols << c;
    }
    m_model->setColumns(cols);
}

void TfrmMZSF_YSGZL0_TJ0000::DBGridEh1DblClick()
{
    const QModelIndex at = DBGridEh1->currentIndex();
    if (!qryGetYSGZL.Active() || !at.isValid())
        return;
    const QString field = GridFieldName(DBGridEh1, at.column());
    const int column = IncomeCategoryColumn(field);
    // Zero means that the column is no category, such as the name or the total. There are no
    // charge lines to open for it, so the double click filters by that column instead.
    if (column == 0) {
        DbGridEhFilter1->FilterCurrentColumn();
        return;
    }
    IncomeCell cell;
    cell.kind = m_resultKind;
    cell.column = column;
    cell.caption = m_captions.value(column);
    cell.perVisit = m_perVisit;
    // BMBH00 and SFXM99 are not among the laid columns; they are fetched by field name to identify
    // the row. The department is needed only when the result is split by department.
    cell.key = StatRowValue(DBGridEh1, at.row(), QStringLiteral("BMBH00"));
    if (!m_perVisit)
        cell.dept = StatRowValue(DBGridEh1, at.row(), QStringLiteral("SFXM99"));
    auto* detail = new TfrmMZSF_FYMX00_SHOW00;
    detail->Open(IncomeDetailStatement(cell, m_condition));
    LastDetail = detail;
    // Climbs the parent chain to the nearest MDI area, so the detail opens beside this window.
    // Without one it becomes a window of its own, as it was created without a parent.
    QMdiArea* area = nullptr;
    for (QWidget* w = parentWidget(); w && !area; w = w->parentWidget())
        area = qobject_cast<QMdiArea*>(w);
    if (area)
        ShowInMdiArea(area, detail);
    else
        detail->show();
}
