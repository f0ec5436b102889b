/*
 * Lists optometry prescriptions for a period and prints a chosen one again. The first show sets
 * today's dates, looks up whether the user may see every slip, and runs BtnRefreshClick, which
 * reloads the grid and tries to return to the same slip. Printing goes from the current row
 * through autoprint, which loads the layout, fetches the slip afresh, shows the report and only
 * then marks it as printed.
 */
#include "reports/TfrmYs_YGCFCXYBD.h"
#include "common/GuardedStep.h"

#include "common/DbErrorText.h"
#include "db/DbError.h"
#include "db/DbResult.h"
#include "login/MessageBoxes.h"
#include "login/SessionContext.h"
#include "db/SqlRoutines.h"
#include "prescription/OptometryRecords.h"
#include "prescription/PrescriptionLayouts.h"
#include "print/ReportLayout.h"
#include "reports/ItemQueries.h"
#include "reports/StatGrid.h"
#include "widgets/GridNavigator.h"
#include "widgets/DataGrids.h"
#include "widgets/GridFilter.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmYs_YGCFCXYBD::TfrmYs_YGCFCXYBD(QWidget* parent) : TfrmQueryModel(parent)
{
    setObjectName(QStringLiteral("frmYS_YGCFCXYBD"));
    setWindowTitle(QStringLiteral("验光处方查询与补打"));
    setWindowState(windowState() | Qt::WindowMaximized);
    auto* col = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    TBtnLocate = StatButton(this, "TBtnLocate", "过滤(&F)");
    BtnRefresh = StatButton(this, "BtnRefresh", "刷新(&R)");
    BtnSelect = StatButton(this, "BtnSelect", "选项(&O)");
    BtnPrint = StatButton(this, "BtnPrint", "打印(&P)");
    BtnExit = StatButton(this, "BtnExit", "退出(&X)");
    for (QPushButton* b : {TBtnLocate, BtnRefresh, BtnSelect, BtnPrint, BtnExit})
        tools->addWidget(b);
    tools->addStretch(1);
    col->addLayout(tools);
    auto* panel = new QHBoxLayout;
    // Both date fields are made alike here and differ only in object name.
    const auto date = [this](const char* name) {
        auto* d = new QDateEdit(this);
        d->setObjectName(QLatin1String(name));
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        return d;
    };
    DTPFrom = date("DTPFrom");
    DTPEnd = date("DTPEnd");
    RBtnKdy = StatRadio(this, "RBtnKdy", "开单员", true);
    RBtnYs = StatRadio(this, "RBtnYs", "医生", false);
    panel->addWidget(new QLabel(QStringLiteral("日期："), this));
    panel->addWidget(DTPFrom);
    panel->addWidget(new QLabel(QStringLiteral("---"), this));
    panel->addWidget(DTPEnd);
    panel->addWidget(RBtnKdy);
    panel->addWidget(RBtnYs);
    panel->addStretch(1);
    col->addLayout(panel);
    DBGridEh1 = NewStatGrid(this, "DBGridEh1");
    // The record navigator after the buttons.
    tools->insertWidget(tools->count() - 1, NewGridNavigator(this, DBGridEh1));
    col->addWidget(DBGridEh1, 1);
    StatusBar1 = new QLabel(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    col->addWidget(StatusBar1);

    m_model = new StatColumnsModel(this);
    m_model->setSourceModel(Query1.view());
    m_model->setColumns({StatCol("YGLSH0", "验光单"), StatCol("GHH000", "挂号号", StatGridColumn::Text, "记录数："),
                         StatCol("BRXM00", "病人"), StatCol("XB0000", "性别"),
                         StatCol("YSXM00", "医生", StatGridColumn::Text), StatCol("LXDH00", "联系电话"),
                         StatCol("ADD000", "地址")});
    DBGridEh1->setModel(m_model);
    GridFilter = new TDbGridEhFilter(this);
    GridFilter->DbGridEh = DBGridEh1;
    GridAgent = new TDBgridEhAgent(this);
    GridAgent->Source = DBGridEh1;
    GridAgent->AgentCreate();

    connect(TBtnLocate, &QPushButton::clicked, this, [this] { TBtnLocateClick(); });
    connect(BtnRefresh, &QPushButton::clicked, this,
            [this] { RunGuarded(windowTitle(), [this] { BtnRefreshClick(); }); });
    connect(BtnSelect, &QPushButton::clicked, this, [this] { GridAgent->Execute(); });
    connect(BtnPrint, &QPushButton::clicked, this, [this] { RunGuarded(windowTitle(), [this] { BtnPrintClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, [this] { close(); });
    SortStatGridByTitles(DBGridEh1, Query1);
}

// Query1 is a member and goes before the base class deletes the grid and its model, so both are
// detached from its data first.
TfrmYs_YGCFCXYBD::~TfrmYs_YGCFCXYBD()
{
    DBGridEh1->setModel(nullptr);
    m_model->setSourceModel(nullptr);
}

void TfrmYs_YGCFCXYBD::showEvent(QShowEvent* e)
{
    TfrmQueryModel::showEvent(e);
    // Setup runs on the first show only; a later show keeps the dates and rows already there.
    if (m_shown)
        return;
    m_shown = true;
    RunGuarded(windowTitle(), [this] { FormShow(); });
}

void TfrmYs_YGCFCXYBD::FormShow()
{
    const QDate today = ServerNow().date();
    DTPFrom->setDate(today);
    DTPEnd->setDate(today);
    RBtnKdy->setChecked(true);
    // Must be known before the refresh below, which uses it to decide whose slips are fetched.
    SeesAll = MaySeeEveryOptometrySlip(Login().CurEmpNo);
    BtnRefreshClick();
}

// Reloads the list without losing the user's place. The current slip number and column are noted
// before the query is reopened, because the old rows are gone afterwards. The filter and its
// status text are dropped, so the count covers the whole new list.
void TfrmYs_YGCFCXYBD::BtnRefreshClick()
{
    DBGridEh1->setFocus();
    const int at = StatCurrentRow(DBGridEh1);
    const QVariant number = at >= 0 ? StatRowValue(DBGridEh1, at, QStringLiteral("yglsh0")) : QVariant();
    // With no current cell the column is -1; it is raised to 0 so that it can be used for the
    // selection below.
    const int column = std::max(0, DBGridEh1->currentIndex().column());
    // The old count is removed before the query is opened, so it does not stand under the new rows
    // or remain after a failure.
    if (StatGridColumn* doctor = m_model->column(QStringLiteral("YSXM00")))
        doctor->footerText.clear();
    OpenStatQuery(Query1,
                  YgcfStatement(DTPFrom->date(), DTPEnd->date(), RBtnYs->isChecked(), SeesAll ? 0 : Login().CurEmpNo),
                  DBGridEh1, m_model);
    GridFilter->ClearFilter();
    StatusBar1->clear();
    if (StatGridColumn* doctor = m_model->column(QStringLiteral("YSXM00")))
        doctor->footerText = QString::number(m_model->rowCount());
    // The footer text was set after the query had laid out the grid, so the grid is laid out again
    // to show it.
    LayStatGrid(DBGridEh1, m_model);
    // Back on the slip it stood on, when it is still there.
    const QAbstractItemModel* shown = DBGridEh1->model();
    // An invalid number means that no row was selected before, and the search is skipped.
    for (int r = 0; number.isValid() && r < shown->rowCount(); ++r)
        if (StatRowValue(DBGridEh1, r, QStringLiteral("yglsh0")) == number) {
            DBGridEh1->setCurrentIndex(shown->index(r, column));
            return;
        }
    // The earlier slip is no longer listed, or there was none, so the first row is selected. An
    // empty list leaves nothing selected.
    if (shown->rowCount() > 0)
        DBGridEh1->setCurrentIndex(shown->index(0, m_model->columnOf(QStringLiteral("YGLSH0"))));
}

void TfrmYs_YGCFCXYBD::TBtnLocateClick()
{
    GridFilter->FilterCurrentColumn();
    StatusBar1->setText(QStringLiteral("查询条件为:") + GridFilter->GetFilterText());
}

// Needs an open query, a current row and a slip number that is not blank; otherwise it does
// nothing. The cflx00 value of the row decides which layout autoprint loads.
void TfrmYs_YGCFCXYBD::BtnPrintClick()
{
    const int row = StatCurrentRow(DBGridEh1);
    if (!Query1.Active() || row < 0)
        return;
    const QString number = StatRowValue(DBGridEh1, row, QStringLiteral("yglsh0")).toString().trimmed();
    if (number.isEmpty())
        return;
    autoprint(StatRowValue(DBGridEh1, row, QStringLiteral("cflx00")).toString(), number);
}

// Returns true only when the report was shown and the slip marked as printed. A missing layout, a
// missing slip or a database error while reading or showing gives false.
bool TfrmYs_YGCFCXYBD::autoprint(const QString& kind, const QString& number)
{
    ReportEngine report;
    if (!LoadPrescriptionLayout(report, YgcfLayoutFile(kind)))
        return false;
    try {
        // The slip is read again by number instead of being taken from the grid, and the constant
        // 补打 is added as BDBZ00 for the layout. toLongLong turns text that is not a number into 0.
        DbResult row = StatReadSession().exec(
            {QStringLiteral("select a.*,'补打' as BDBZ00 from vw_ys_ygcfdy a where YGLSH0=?"), {number.toLongLong()}});
        if (!row.next()) {
            ShowWarning(QStringLiteral("打印错误，请联系管理员!"));
            return false;
        }
        SetLayoutRow(report, row);
        report.ShowReport(this);
    } catch (const DbError&) {
        ShowWarning(QStringLiteral("打印错误，请联系管理员!"));
        return false;
    }
    // Errors of the mark itself are the database's and reach the handler.
    OptometryRecords(StatSession()).MarkPrinted(number);
    return true;
}
