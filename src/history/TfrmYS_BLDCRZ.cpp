#include "history/TfrmYS_BLDCRZ.h"

#include "common/DbErrorText.h"
#include "core/DbError.h"
#include "core/MessageBoxes.h"
#include "core/SessionContext.h"
#include "core/SqlRoutines.h"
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

THistoryColumn logColumn(const char* field, const char* title)
{
    THistoryColumn c;
    c.field = QLatin1String(field);
    c.title = QString::fromUtf8(title);
    return c;
}

QPushButton* logButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

}  // namespace

TExportLogQuery ExportLogStatement(const QString& RegNo, const QDate& A, const QDate& B, const QString& Dept)
{
    const QDate from = std::min(A, B);
    const QDate to = std::max(A, B);
    const QString number = RegNo.trimmed();
    TExportLogQuery q;
    q.sql = QStringLiteral("SELECT GHH000, BRXM00, DCRQ00, DCSJ00, DCKS00, DCKSMC, DCYSXM FROM VW_YS_BLDCRZ "
                           "WHERE GHH000 LIKE ? AND DCRQ00 BETWEEN ? AND ?");
    q.values = {number.isEmpty() ? QStringLiteral("%") : number, from.toString(QStringLiteral("yyyyMMdd")),
                to.toString(QStringLiteral("yyyyMMdd"))};
    if (!Dept.trimmed().isEmpty()) {
        q.sql += QStringLiteral(" AND DCKS00 = ?::numeric");
        q.values << Dept.trimmed();
    }
    q.sql += QStringLiteral(" ORDER BY DCRQ00, DCSJ00, ID0000");
    return q;
}

template <class F> void TfrmYS_BLDCRZ::guarded(F&& step)
{
    try {
        step();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

TfrmYS_BLDCRZ::TfrmYS_BLDCRZ(DbSession& db, QWidget* parent)
    : TfrmOperateModel(parent), Query1(&db), m_db(db)
{
    setObjectName(QStringLiteral("frmYS_BLDCRZ"));
    setWindowTitle(QStringLiteral("门诊病历导出日志查询"));
    auto* col = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    TBtnQuery = logButton(this, "TBtnQuery", QStringLiteral("查询(&Q)"));
    TBtnCharge = logButton(this, "TBtnCharge", QStringLiteral("打印(&P)"));
    ToolButton1 = logButton(this, "ToolButton1", QStringLiteral("过滤(&F)"));
    btnRefresh = logButton(this, "btnRefresh", QStringLiteral("刷新"));
    ToolButton3 = logButton(this, "ToolButton3", QStringLiteral("选项(&O)"));
    TBtnExit = logButton(this, "TBtnExit", QStringLiteral("退出(&X)"));
    for (QPushButton* b : {TBtnQuery, TBtnCharge, ToolButton1, btnRefresh, ToolButton3, TBtnExit})
        tools->addWidget(b);
    tools->addStretch(1);
    col->addLayout(tools);

    auto* search = new QHBoxLayout;
    DTPFrom = new QDateEdit(this);
    DTPFrom->setObjectName(QStringLiteral("DTPFrom"));
    DTPEnd = new QDateEdit(this);
    DTPEnd->setObjectName(QStringLiteral("DTPEnd"));
    for (QDateEdit* d : {DTPFrom, DTPEnd}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    EcmbLyks = new TExpandComboBox(this);
    EcmbLyks->setObjectName(QStringLiteral("EcmbLyks"));
    EcmbLyks->setEditable(true);
    EcmbLyks->setInsertPolicy(QComboBox::NoInsert);
    edt1 = new QLineEdit(this);
    edt1->setObjectName(QStringLiteral("edt1"));
    search->addWidget(new QLabel(QStringLiteral("导出日期："), this));
    search->addWidget(DTPFrom);
    search->addWidget(new QLabel(QStringLiteral("------"), this));
    search->addWidget(DTPEnd);
    search->addWidget(new QLabel(QStringLiteral("导出科室:"), this));
    search->addWidget(EcmbLyks);
    search->addWidget(new QLabel(QStringLiteral("挂号号:"), this));
    search->addWidget(edt1);
    search->addStretch(1);
    col->addLayout(search);

    DBGridEh1 = new TDBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    col->addWidget(DBGridEh1, 1);
    m_columns = new THistoryColumnsModel(this);
    m_columns->setSourceModel(Query1.view());
    m_columns->setColumns({logColumn("DCKSMC", "导出科室"), logColumn("DCYSXM", "导出医生"),
                           logColumn("GHH000", "病人挂号号"), logColumn("BRXM00", "病人姓名"),
                           logColumn("DCRQ00", "导出日期"), logColumn("DCSJ00", "导出时间")});
    auto* filtered = new TGridFilterModel(DBGridEh1);
    filtered->setSourceModel(m_columns);
    DBGridEh1->setModel(filtered);
    GridFilter = new TDbGridEhFilter(this);
    GridFilter->DbGridEh = DBGridEh1;
    GridAgent = new TDBgridEhAgent(this);
    GridAgent->Source = DBGridEh1;

    EcmbLyks->installEventFilter(this);
    connect(TBtnQuery, &QPushButton::clicked, this, [this] { guarded([this] { TBtnQueryClick(); }); });
    connect(TBtnCharge, &QPushButton::clicked, this, [this] { guarded([this] { TBtnChargeClick(); }); });
    connect(ToolButton1, &QPushButton::clicked, this, [this] { guarded([this] { ToolButton1Click(); }); });
    connect(btnRefresh, &QPushButton::clicked, this, [this] { guarded([this] { btnRefreshClick(); }); });
    connect(ToolButton3, &QPushButton::clicked, this, [this] { guarded([this] { ToolButton3Click(); }); });
    connect(TBtnExit, &QPushButton::clicked, this, [this] { close(); });
}

void TfrmYS_BLDCRZ::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    guarded([this] { FormShow(); });
}

void TfrmYS_BLDCRZ::FormShow()
{
    const QDate today = ServerNow().date();
    DTPFrom->setDate(today);
    DTPEnd->setDate(today);
    FillExpandComboBox(EcmbLyks, SqlIdentifier("BM_BMBM00"), QString(), SqlIdentifier("bmmc00"),
                       SqlIdentifier("bmbh00"), -1, true);
    // A login department the list does not hold leaves no department chosen.
    EcmbLyks->selectValue(QString::number(Login().CurDeptNo));
    if (EcmbLyks->currentIndex() < 0)
        EcmbLyks->setEditText(QString());
    GridAgent->AgentCreate();
}

void TfrmYS_BLDCRZ::TBtnQueryClick()
{
    // Text typed into the department box that names no entry chooses no department.
    const int at = EcmbLyks->findText(EcmbLyks->currentText());
    const QString dept = at > 0 ? EcmbLyks->Values.value(at) : QString();
    const TExportLogQuery q = ExportLogStatement(edt1->text(), DTPFrom->date(), DTPEnd->date(), dept);
    Query1.Close();
    Query1.SQL = q.sql;
    Query1.Params = q.values;
    Query1.Open();
    LayGridColumns(DBGridEh1, m_columns);
}

void TfrmYS_BLDCRZ::TBtnChargeClick()
{
    ShowGridReport(DBGridEh1, QStringLiteral("门诊病历导出日志"),
                   QStringLiteral("日期:") + DTPFrom->date().toString(QStringLiteral("yyyy.MM.dd")) + QStringLiteral("--") +
                       DTPEnd->date().toString(QStringLiteral("yyyy.MM.dd")),
                   QString());
}

void TfrmYS_BLDCRZ::ToolButton1Click()
{
    GridFilter->FilterCurrentColumn();
}

void TfrmYS_BLDCRZ::btnRefreshClick()
{
    GridFilter->ClearFilter();
}

void TfrmYS_BLDCRZ::ToolButton3Click()
{
    GridAgent->Execute();
}

bool TfrmYS_BLDCRZ::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EcmbLyks && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Space) {
            EcmbLyks->showPopup();
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return TfrmOperateModel::eventFilter(watched, event);
}
