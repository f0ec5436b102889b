/*
 * Lists the goods a department has requisitioned in a read-only grid, narrowed by date range,
 * issuing department, nature and state. The constructor builds the widgets and leads Query1's view
 * through a title proxy into the grid; the first show sets the dates and fills the department box.
 * A query click brings the boxes to valid entries, turns them into a statement and reopens Query1.
 * Sorting, filtering, footers and printing then start from that grid. The boxes pass on positions,
 * so their items and Values must stay in step.
 */
#include "dept_requests/TfrmGY_LYWPCX.h"
#include "common/GuardedStep.h"

#include "common/DbErrorText.h"
#include "db/DbSession.h"
#include "db/DbError.h"
#include "db/DbResult.h"
#include "login/MessageBoxes.h"
#include "login/SessionContext.h"
#include "db/SqlRoutines.h"
#include "dept_requests/RequisitionedGoods.h"
#include "print/GridReport.h"
#include "widgets/DataGrids.h"
#include "widgets/GridFilter.h"
#include "widgets/GridRoutines.h"
#include "widgets/InputControls.h"

#include <QApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The fields the grid shows, in its order, with their titles; QLSJ00 is read but hidden.
const QList<QPair<QString, QString>>& lywpcxColumns()
{
    static const QList<QPair<QString, QString>> columns{
        {"QLDH00", "请领单号"}, {"QLKSMC", "请领科室"}, {"WPMC00", "物品名称"}, {"WPXZMC", "物品性质"},
        {"WPGG00", "物品规格"}, {"WPDW00", "单位"},     {"SFSL00", "领用数量"}, {"QLRQ00", "领用日期"},
        {"QLSJ00", "领用时间"}, {"ZTMC00", "状态"},     {"FFKSMC", "发放科室"}};
    return columns;
}

// The query's columns under their titles.
class LywpcxTitles : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            // The title is found by field name, ignoring case, and not by position, so a changed
            // column order in the query keeps the right titles. A field not in the list keeps the
            // title of the source model.
            const QString field = ModelFieldName(this, section);
            for (const auto& c : lywpcxColumns())
                if (c.first.compare(field, Qt::CaseInsensitive) == 0)
                    return c.second;
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
};

// The box must be editable before the constructor calls lineEdit(), which is null otherwise. With
// NoInsert a typed text never becomes an entry, so the items keep matching Values.
TExpandComboBox* lywpcxBox(QWidget* parent, const char* name)
{
    auto* c = new TExpandComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumWidth(120);
    return c;
}

}  // namespace

// Plain pointers only: the window is the Qt parent of these objects and deletes them, so
// destroying Ui frees none of them.
struct TfrmGY_LYWPCX::Ui {
    QPushButton* TBtnQuery = nullptr;
    QPushButton* TBtnCharge = nullptr;
    QPushButton* ToolButton1 = nullptr;
    QPushButton* btnRefresh = nullptr;
    QPushButton* ToolButton3 = nullptr;
    QPushButton* TBtnHelp = nullptr;
    QPushButton* TBtnExit = nullptr;
    QDateEdit* DTPFrom = nullptr;
    QDateEdit* DTPEnd = nullptr;
    TExpandComboBox* EcmbLyks = nullptr;
    TExpandComboBox* EcmbWpxz = nullptr;
    TExpandComboBox* Ecmbzt = nullptr;
    TDBGridEh* DBGridEh1 = nullptr;
    TDbGridEhFilter* GridFilter = nullptr;
    TDBgridEhAgent* GridAgent = nullptr;
};

// Builds and connects everything but reads no data; that waits for FormShow.
TfrmGY_LYWPCX::TfrmGY_LYWPCX(DbSession& db, QWidget* parent)
    : TfrmQueryModel(parent), Query1(std::make_unique<GridQuery>()), m_db(db), ui(std::make_unique<Ui>())
{
    setObjectName(QStringLiteral("frmGY_LYWPCX"));
    setWindowTitle(QStringLiteral("领用物品查询"));
    setWindowState(windowState() | Qt::WindowMaximized);
    auto* col = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    const auto button = [this, tools](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QLatin1String(name));
        // The buttons take no focus, so a click leaves it where it was, and the step to the next
        // field on Enter passes them over.
        b->setFocusPolicy(Qt::NoFocus);
        tools->addWidget(b);
        return b;
    };
    ui->TBtnQuery = button("TBtnQuery", "查询(&Q)");
    ui->TBtnCharge = button("TBtnCharge", "打印(&P)");
    ui->ToolButton1 = button("ToolButton1", "过滤(&F)");
    ui->btnRefresh = button("btnRefresh", "刷新");
    ui->ToolButton3 = button("ToolButton3", "选项(&O)");
    ui->TBtnHelp = button("TBtnHelp", "帮助(&H)");
    ui->TBtnHelp->setVisible(false);
    ui->TBtnExit = button("TBtnExit", "退出(&X)");
    tools->addStretch(1);
    col->addLayout(tools);

    auto* panel = new QHBoxLayout;
    const auto date = [this](const char* name) {
        auto* d = new QDateEdit(this);
        d->setObjectName(QLatin1String(name));
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        return d;
    };
    ui->DTPFrom = date("DTPFrom");
    ui->DTPEnd = date("DTPEnd");
    ui->EcmbLyks = lywpcxBox(this, "EcmbLyks");
    ui->EcmbWpxz = lywpcxBox(this, "EcmbWpxz");
    ui->Ecmbzt = lywpcxBox(this, "Ecmbzt");
    panel->addWidget(new QLabel(QStringLiteral("领用日期："), this));
    panel->addWidget(ui->DTPFrom);
    panel->addWidget(new QLabel(QStringLiteral("------"), this));
    panel->addWidget(ui->DTPEnd);
    panel->addWidget(new QLabel(QStringLiteral("发放科室:"), this));
    panel->addWidget(ui->EcmbLyks);
    panel->addWidget(new QLabel(QStringLiteral("物品性质:"), this));
    panel->addWidget(ui->EcmbWpxz);
    panel->addWidget(new QLabel(QStringLiteral("状态"), this));
    panel->addWidget(ui->Ecmbzt);
    panel->addStretch(1);
    col->addLayout(panel);
    // A key press may reach the box or the line edit inside it, so both are watched; eventFilter
    // accepts either.
    for (TExpandComboBox* box : {ui->EcmbLyks, ui->EcmbWpxz, ui->Ecmbzt}) {
        box->installEventFilter(this);
        box->lineEdit()->installEventFilter(this);
    }
    // Here the position equals the value, and the query click passes only the position: 一次性 is
    // sent as 2. Reordering the items would change what is searched for. Position 0 is the empty
    // entry.
    ui->EcmbWpxz->addItems({QString(), QStringLiteral("包"), QStringLiteral("一次性"), QStringLiteral("消毒")});
    ui->EcmbWpxz->Values = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    // As with the nature, the query click passes only the position, so 已发放 is sent as 3.
    ui->Ecmbzt->addItems({QString(), QStringLiteral("已申请"), QStringLiteral("已退回"), QStringLiteral("已发放")});
    ui->Ecmbzt->Values = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};

    ui->DBGridEh1 = new TDBGridEh(this);
    ui->DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    ui->DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    col->addWidget(ui->DBGridEh1, 1);
    m_titles = new LywpcxTitles(this);
    // The grid never sees the query's model directly. The proxy changes only the headers, so rows
    // and columns have the same numbers on both sides.
    m_titles->setSourceModel(Query1->view());
    ui->DBGridEh1->setModel(m_titles);
    ui->GridFilter = new TDbGridEhFilter(this);
    ui->GridFilter->DbGridEh = ui->DBGridEh1;
    ui->GridAgent = new TDBgridEhAgent(this);
    ui->GridAgent->Source = ui->DBGridEh1;

    // The query and the report run through RunGuarded under the window's title; filter, options
    // and exit are called directly.
    connect(ui->TBtnQuery, &QPushButton::clicked, this,
            [this] { RunGuarded(windowTitle(), [this] { TBtnQueryClick(); }); });
    connect(ui->TBtnCharge, &QPushButton::clicked, this,
            [this] { RunGuarded(windowTitle(), [this] { TBtnChargeClick(); }); });
    connect(ui->ToolButton1, &QPushButton::clicked, this, [this] { ui->GridFilter->FilterCurrentColumn(); });
    // This button is tied to the grid's filter and not to TBtnQueryClick.
    connect(ui->btnRefresh, &QPushButton::clicked, this, [this] { ui->GridFilter->ClearFilter(); });
    connect(ui->ToolButton3, &QPushButton::clicked, this, [this] { ui->GridAgent->Execute(); });
    connect(ui->TBtnExit, &QPushButton::clicked, this, [this] { close(); });
    // A title click marks its column and sorts the rows by the marks.
    connect(ui->DBGridEh1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // Before the first query there are no rows to sort.
        if (!Query1->Active())
            return;
        // The mark is read first because the loop below also clears the clicked column. Without
        // Ctrl the other columns lose their marks and the sort is by this column alone; with Ctrl
        // they keep them and take part in the sort.
        const TGridTitleMarker before = GridTitleMarker(ui->DBGridEh1, column);
        if (!(QApplication::keyboardModifiers() & Qt::ControlModifier))
            for (int c = 0; c < ui->DBGridEh1->model()->columnCount(); ++c)
                SetGridTitleMarker(ui->DBGridEh1, c, gmNone);
        // An unmarked column becomes smDownEh, the next click makes it smUpEh, and another
        // smDownEh again.
        SetGridTitleMarker(ui->DBGridEh1, column, before == smDownEh ? smUpEh : smDownEh);
        SortQueryByGridTitles(ui->DBGridEh1, *Query1);
    });
}

// Query1 is a member and goes before the base class deletes the child widgets. Grid and proxy are
// detached here, while all of them still exist, so neither is left attached to a model that is
// being destroyed.
TfrmGY_LYWPCX::~TfrmGY_LYWPCX()
{
    ui->DBGridEh1->setModel(nullptr);
    m_titles->setSourceModel(nullptr);
}

void TfrmGY_LYWPCX::showEvent(QShowEvent* e)
{
    TfrmQueryModel::showEvent(e);
    if (m_shown)
        return;
    // Set before FormShow runs, so hiding and showing the window again, or a failure in FormShow,
    // does not repeat the setup and overwrite the user's choices.
    m_shown = true;
    RunGuarded(windowTitle(), [this] { FormShow(); });
}

// Both dates start on the day ServerNow gives, so the first range is that single day.
void TfrmGY_LYWPCX::FormShow()
{
    const QDate today = ServerNow().date();
    ui->DTPFrom->setDate(today);
    ui->DTPEnd->setDate(today);
    // Items and Values are cleared and filled in pairs, starting with an empty pair. Department n
    // of the result thus stands at position n in both, and position 0 means no department chosen.
    ui->EcmbLyks->clear();
    ui->EcmbLyks->Values.clear();
    ui->EcmbLyks->addItem(QString());
    ui->EcmbLyks->Values << QString();
    DbResult r = ReadIssuingDepartments(m_db);
    while (r.next()) {
        ui->EcmbLyks->addItem(r.text(1).trimmed());
        ui->EcmbLyks->Values << r.text(0).trimmed();
    }
    // Done after the filling, so that all three boxes start on their empty entry.
    for (TExpandComboBox* box : {ui->EcmbLyks, ui->EcmbWpxz, ui->Ecmbzt})
        box->setCurrentIndex(0);
    ui->GridAgent->AgentCreate();
}

// Editing the text of a box need not move its current index, and the statement is built from the
// index. The boxes are therefore brought in line first, then the query runs, and the grid's
// columns are set up last because they come from the result.
void TfrmGY_LYWPCX::TBtnQueryClick()
{
    // A box whose text was emptied goes back to its empty entry.
    for (TExpandComboBox* box : {ui->EcmbLyks, ui->EcmbWpxz})
        if (box->currentText().trimmed().isEmpty())
            box->setCurrentIndex(0);
    // A typed text that names no entry is no entry either.
    for (TExpandComboBox* box : {ui->EcmbLyks, ui->EcmbWpxz, ui->Ecmbzt}) {
        // The text must match an entry exactly, including case. Typing only 一次 finds nothing, so
        // the box returns to position 0 instead of searching with the entry chosen before.
        const int i = box->findText(box->currentText());
        box->setCurrentIndex(i < 0 ? 0 : i);
    }
    // The department box gives its position and its value, the other two only their position. The
    // department of the login is read at each click, so a change of department counts from the
    // next query on.
    const SqlStatement st = LywpcxStatement(LywpcxBoxFilter(ui->DTPFrom->date(), ui->DTPEnd->date(), Login().CurDeptNo,
                                                            ui->EcmbLyks->currentIndex(), ui->EcmbLyks->currentValue(),
                                                            ui->EcmbWpxz->currentIndex(), ui->Ecmbzt->currentIndex()));
    // The old result is closed before its statement and parameters are replaced. The two are set
    // together, since the values belong to the placeholders of this very statement.
    Query1->Close();
    Query1->SQL = st.sql;
    Query1->Params = st.values;
    Query1->Open();
    // Hiding, footers and sort marks belong to column numbers, so each column is set afresh after
    // opening. The hidden flag is given for every column, which also shows again one that was
    // hidden under the same number. Marks of the last result would no longer describe the new row
    // order.
    for (int c = 0; c < m_titles->columnCount(); ++c) {
        const QString field = ModelFieldName(m_titles, c);
        ui->DBGridEh1->setColumnHidden(c, field.compare(QLatin1String("QLSJ00"), Qt::CaseInsensitive) == 0);
        ui->DBGridEh1->setColumnFooter(c, {});
        SetGridTitleMarker(ui->DBGridEh1, c, gmNone);
    }
    // Comes after the loop, which has just emptied the footers: the first column carries the
    // label, the second the number of rows.
    ui->DBGridEh1->setColumnFooter(0, {TDBGridEh::fvtStaticText, QStringLiteral("合计：")});
    ui->DBGridEh1->setColumnFooter(1, {TDBGridEh::fvtCount, QString()});
    ui->DBGridEh1->SumListActive = true;
    ui->DBGridEh1->resizeColumnsToContents();
}

// Gives the two dates as they stand in the date fields, joined by "--", for the report's date
// line.
QString TfrmGY_LYWPCX::PrintDateLine() const
{
    return QStringLiteral("日期:") + ui->DTPFrom->date().toString(QStringLiteral("yyyy.MM.dd")) + QStringLiteral("--") +
           ui->DTPEnd->date().toString(QStringLiteral("yyyy.MM.dd"));
}

// The report is built from the grid and not from Query1, so it is handed the grid together with
// its title and date line.
void TfrmGY_LYWPCX::TBtnChargeClick()
{
    ShowGridReport(ui->DBGridEh1, QStringLiteral("科室领用物品"), PrintDateLine(), QString());
}

// Handles key presses in the three boxes only; other events and widgets go on to the base class.
bool TfrmGY_LYWPCX::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        for (TExpandComboBox* box : {ui->EcmbLyks, ui->EcmbWpxz, ui->Ecmbzt}) {
            if (watched != box && watched != box->lineEdit())
                continue;
            auto* k = static_cast<QKeyEvent*>(event);
            // Space opens the list and is swallowed, so it is never typed into the text of a box.
            if (k->key() == Qt::Key_Space) {
                box->showPopup();
                return true;
            }
            // Enter on either keypad moves on to the next field and does not reach the box; the
            // query itself starts only from its button.
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                focusNextChild();
                return true;
            }
        }
    }
    return TfrmQueryModel::eventFilter(watched, event);
}
