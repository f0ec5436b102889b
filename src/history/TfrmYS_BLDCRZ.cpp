/*
 * Queries the export log by date range, department and registration number and lists the result in
 * a grid that can be filtered and printed. FormShow sets the criteria once, on the first show;
 * TBtnQueryClick turns them into a statement with ExportLogStatement and reopens Query1. Rows
 * travel from Query1 through m_columns, which picks and titles the columns, and then through the
 * filter proxy to the grid, so the filter sits on top of rows already queried.
 */
#include "history/TfrmYS_BLDCRZ.h"
#include "common/GuardedStep.h"

#include "db/DataModule.h"
#include "common/DbErrorText.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "login/SessionContext.h"
#include "db/SqlRoutines.h"
#include "history/HistoryControls.h"
#include "print/GridReport.h"
#include "widgets/DataGrids.h"
#include "widgets/GridFilter.h"
#include "widgets/InputControls.h"

#include <QAbstractItemView>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton* logButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // Keeps Enter, used in the department box to move on, from pressing a button when the window
    // is a dialog.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// Builds the statement with the values in the order of the placeholders: number, first date, last
// date and, if given, department. An empty number becomes %, which matches every number; a typed
// one is compared with LIKE but gets no wildcards added, so a plain number matches only itself.
SqlStatement ExportLogStatement(const QString& RegNo, const QDate& A, const QDate& B, const QString& Dept)
{
    // BETWEEN finds nothing when its lower bound is the larger, so the dates are sorted:
    // 2024-05-09 and 2024-05-01 become 20240501 and 20240509.
    const QDate from = std::min(A, B);
    const QDate to = std::max(A, B);
    const QString number = RegNo.trimmed();
    SqlStatement q;
    q.sql = QStringLiteral("SELECT GHH000, BRXM00, DCRQ00, DCSJ00, DCKS00, DCKSMC, DCYSXM FROM VW_YS_BLDCRZ "
                           "WHERE GHH000 LIKE ? AND DCRQ00 BETWEEN ? AND ?");
    q.values = {number.isEmpty() ? QStringLiteral("%") : number, from.toString(QStringLiteral("yyyyMMdd")),
                to.toString(QStringLiteral("yyyyMMdd"))};
    // Condition and value are added together so that placeholders and values still match in
    // number. The cast turns the bound text into a number, so a code that is not numeric makes the
    // statement fail.
    if (!Dept.trimmed().isEmpty()) {
        q.sql += QStringLiteral(" AND DCKS00 = ?::numeric");
        q.values << Dept.trimmed();
    }
    // Comes after the optional condition, as SQL demands; ID0000 settles the order of exports
    // logged at the same date and time.
    q.sql += QStringLiteral(" ORDER BY DCRQ00, DCSJ00, ID0000");
    return q;
}

TfrmYS_BLDCRZ::TfrmYS_BLDCRZ(DbSession& db, QWidget* parent) : TfrmOperateModel(parent), Query1(&db), m_db(db)
{
    setObjectName(QStringLiteral("frmYS_BLDCRZ"));
    setWindowTitle(QStringLiteral("门诊病历导出日志查询"));
    auto* col = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    ui.TBtnQuery = logButton(this, "TBtnQuery", QStringLiteral("查询(&Q)"));
    ui.TBtnCharge = logButton(this, "TBtnCharge", QStringLiteral("打印(&P)"));
    ui.ToolButton1 = logButton(this, "ToolButton1", QStringLiteral("过滤(&F)"));
    ui.btnRefresh = logButton(this, "btnRefresh", QStringLiteral("刷新"));
    ui.ToolButton3 = logButton(this, "ToolButton3", QStringLiteral("选项(&O)"));
    ui.TBtnExit = logButton(this, "TBtnExit", QStringLiteral("退出(&X)"));
    for (QPushButton* b : {ui.TBtnQuery, ui.TBtnCharge, ui.ToolButton1, ui.btnRefresh, ui.ToolButton3, ui.TBtnExit})
        tools->addWidget(b);
    tools->addStretch(1);
    col->addLayout(tools);

    auto* search = new QHBoxLayout;
    ui.DTPFrom = new QDateEdit(this);
    ui.DTPFrom->setObjectName(QStringLiteral("DTPFrom"));
    ui.DTPEnd = new QDateEdit(this);
    ui.DTPEnd->setObjectName(QStringLiteral("DTPEnd"));
    for (QDateEdit* d : {ui.DTPFrom, ui.DTPEnd}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    ui.EcmbLyks = new TExpandComboBox(this);
    ui.EcmbLyks->setObjectName(QStringLiteral("EcmbLyks"));
    ui.EcmbLyks->setEditable(true);
    // Without NoInsert, Enter could add the typed text to the list and TBtnQueryClick would then
    // find it as an entry.
    ui.EcmbLyks->setInsertPolicy(QComboBox::NoInsert);
    ui.edt1 = new QLineEdit(this);
    ui.edt1->setObjectName(QStringLiteral("edt1"));
    search->addWidget(new QLabel(QStringLiteral("导出日期："), this));
    search->addWidget(ui.DTPFrom);
    search->addWidget(new QLabel(QStringLiteral("------"), this));
    search->addWidget(ui.DTPEnd);
    search->addWidget(new QLabel(QStringLiteral("导出科室:"), this));
    search->addWidget(ui.EcmbLyks);
    search->addWidget(new QLabel(QStringLiteral("挂号号:"), this));
    search->addWidget(ui.edt1);
    search->addStretch(1);
    col->addLayout(search);

    ui.DBGridEh1 = new TDBGridEh(this);
    ui.DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    ui.DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    ui.DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    col->addWidget(ui.DBGridEh1, 1);
    m_columns = new HistoryColumnsModel(this);
    m_columns->setSourceModel(Query1.view());
    m_columns->setColumns({HistoryColumn("DCKSMC", "导出科室"), HistoryColumn("DCYSXM", "导出医生"),
                           HistoryColumn("GHH000", "病人挂号号"), HistoryColumn("BRXM00", "病人姓名"),
                           HistoryColumn("DCRQ00", "导出日期"), HistoryColumn("DCSJ00", "导出时间")});
    auto* filtered = new GridFilterProxy(ui.DBGridEh1);
    filtered->setSourceModel(m_columns);
    ui.DBGridEh1->setModel(filtered);
    ui.GridFilter = new TDbGridEhFilter(this);
    ui.GridFilter->DbGridEh = ui.DBGridEh1;
    ui.GridAgent = new TDBgridEhAgent(this);
    ui.GridAgent->Source = ui.DBGridEh1;

    ui.EcmbLyks->installEventFilter(this);
    connect(ui.TBtnQuery, &QPushButton::clicked, this,
            [this] { RunGuarded(windowTitle(), [this] { TBtnQueryClick(); }); });
    connect(ui.TBtnCharge, &QPushButton::clicked, this,
            [this] { RunGuarded(windowTitle(), [this] { TBtnChargeClick(); }); });
    connect(ui.ToolButton1, &QPushButton::clicked, this,
            [this] { RunGuarded(windowTitle(), [this] { ToolButton1Click(); }); });
    connect(ui.btnRefresh, &QPushButton::clicked, this,
            [this] { RunGuarded(windowTitle(), [this] { btnRefreshClick(); }); });
    connect(ui.ToolButton3, &QPushButton::clicked, this,
            [this] { RunGuarded(windowTitle(), [this] { ToolButton3Click(); }); });
    connect(ui.TBtnExit, &QPushButton::clicked, this, [this] { close(); });
}

void TfrmYS_BLDCRZ::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    // Qt sends a show event each time the window is shown again; the flag keeps a later one from
    // resetting criteria the user has set.
    if (m_shown)
        return;
    m_shown = true;
    RunGuarded(windowTitle(), [this] { FormShow(); });
}

void TfrmYS_BLDCRZ::FormShow()
{
    const QDate today = ServerNow().date();
    ui.DTPFrom->setDate(today);
    ui.DTPEnd->setDate(today);
    // The list has to be filled before selectValue can find the login department in it.
    FillExpandComboBox(ui.EcmbLyks, SqlIdentifier("BM_BMBM00"), QString(), SqlIdentifier("bmmc00"),
                       SqlIdentifier("bmbh00"), -1, true);
    // A login department the list does not hold leaves no department chosen.
    ui.EcmbLyks->selectValue(QString::number(Login().CurDeptNo));
    if (ui.EcmbLyks->currentIndex() < 0)
        ui.EcmbLyks->setEditText(QString());
    ui.GridAgent->AgentCreate();
}

void TfrmYS_BLDCRZ::TBtnQueryClick()
{
    // Text typed into the department box that names no entry chooses no department.
    const int at = ui.EcmbLyks->findText(ui.EcmbLyks->currentText());
    // Entry 0 counts as no department, just like text that matches no entry (-1); only from 1 on
    // is a code taken, from Values at the same position. The empty string then drops the
    // department condition.
    const QString dept = at > 0 ? ui.EcmbLyks->Values.value(at) : QString();
    const SqlStatement q = ExportLogStatement(ui.edt1->text(), ui.DTPFrom->date(), ui.DTPEnd->date(), dept);
    Query1.Close();
    Query1.SQL = q.sql;
    Query1.Params = q.values;
    Query1.Open(ReportSession());
    LayGridColumns(ui.DBGridEh1, m_columns);
}

void TfrmYS_BLDCRZ::TBtnChargeClick()
{
    // Reports the grid, with the heading's range read from the two pickers at the time of printing
    // and in the order they were picked, for example 2024.05.01--2024.05.09.
    ShowGridReport(ui.DBGridEh1, QStringLiteral("门诊病历导出日志"),
                   QStringLiteral("日期:") + ui.DTPFrom->date().toString(QStringLiteral("yyyy.MM.dd")) +
                       QStringLiteral("--") + ui.DTPEnd->date().toString(QStringLiteral("yyyy.MM.dd")),
                   QString());
}

void TfrmYS_BLDCRZ::ToolButton1Click()
{
    ui.GridFilter->FilterCurrentColumn();
}

void TfrmYS_BLDCRZ::btnRefreshClick()
{
    // Only lifts the filter; the query is not run again, so newly logged exports appear after
    // TBtnQueryClick.
    ui.GridFilter->ClearFilter();
}

void TfrmYS_BLDCRZ::ToolButton3Click()
{
    ui.GridAgent->Execute();
}

bool TfrmYS_BLDCRZ::eventFilter(QObject* watched, QEvent* event)
{
    // Space opens the list instead of being typed, and Enter passes to the next field. Returning
    // true keeps the key from the box itself; other keys go to the base class.
    if (watched == ui.EcmbLyks && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Space) {
            ui.EcmbLyks->showPopup();
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return TfrmOperateModel::eventFilter(watched, event);
}
