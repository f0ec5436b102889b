/*
 * Shows a department's requests in an upper grid and follows the current one in a lower grid. A
 * refresh runs LoadHeads, Select and CurrentChanged in that order: the derived class supplies the
 * requests, the number that was current is found again, and the dependent parts are brought up to
 * date. Moving to another row runs CurrentChanged as well. The first show sets the dates and loads
 * the list, and m_shown lets later activations reload it.
 */
#include "dept_requests/SupplyListWindow.h"

#include "common/DbErrorText.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "core_ui/MainFrame.h"
#include "dept_requests/SupplyRequisitions.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// Builds the widgets but reads no data: LoadHeads and CurrentChanged belong to the derived class
// and cannot be reached from a base constructor, so loading waits for the first show.
SupplyListWindow::SupplyListWindow(DbSession& db, const ListCaptions& captions, std::vector<RequestGridColumn> heads,
                                   std::vector<RequestGridColumn> lines, QWidget* parent)
    : TfrmOperateModel(parent), m_db(db), m_numberField(captions.NumberField)
{
    setObjectName(captions.ObjectName);
    setWindowTitle(captions.Title);
    auto* bar = new QToolBar(this);
    TBtnRefresh = RequestToolButton(bar, "TBtnRefresh", QStringLiteral("刷新(&R)"));
    TBtnAdd = RequestToolButton(bar, "TBtnAdd", QStringLiteral("增加(&A)"));
    TBtnDelete = RequestToolButton(bar, "TBtnDelete", QStringLiteral("删除(&D)"));
    TBtnEdit = RequestToolButton(bar, "TBtnEdit", QStringLiteral("修改(&E)"));
    TBtnExit = RequestToolButton(bar, "TBtnExit", QStringLiteral("关闭(&C)"));

    auto* filter = new QWidget(this);
    // The row and the outer layout are kept as members, so a derived class can add its own filters
    // and widgets.
    m_filterRow = new QHBoxLayout(filter);
    DTPFrom = new QDateEdit(filter);
    DTPFrom->setObjectName(QStringLiteral("DTPFrom"));
    DTPFrom->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DTPEnd = new QDateEdit(filter);
    DTPEnd->setObjectName(QStringLiteral("DTPEnd"));
    DTPEnd->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    BtnReConfirm = new QPushButton(captions.ReConfirm, filter);
    BtnReConfirm->setObjectName(QStringLiteral("BtnReConfirm"));
    m_filterRow->addWidget(new QLabel(captions.DateLabel, filter));
    m_filterRow->addWidget(DTPFrom);
    m_filterRow->addWidget(new QLabel(QStringLiteral("-----"), filter));
    m_filterRow->addWidget(DTPEnd);
    m_filterRow->addWidget(BtnReConfirm);
    m_filterRow->addStretch(1);

    m_heads = new RequestListModel(std::move(heads), this);
    m_lines = new RequestListModel(std::move(lines), this);
    DBGridEh1 = new QTableView(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(m_heads);
    DBGridEh2 = new QTableView(this);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setModel(m_lines);
    for (QTableView* g : {DBGridEh1, DBGridEh2}) {
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    }
    m_layout = new QVBoxLayout(this);
    m_layout->addWidget(bar);
    m_layout->addWidget(filter);
    m_layout->addWidget(DBGridEh1, 1);
    m_layout->addWidget(DBGridEh2, 1);

    connect(TBtnRefresh, &QToolButton::clicked, this, [this] { Guarded([this] { RefreshClick(); }); });
    connect(TBtnAdd, &QToolButton::clicked, this, [this] { Guarded([this] { AddClick(); }); });
    connect(TBtnEdit, &QToolButton::clicked, this, [this] { Guarded([this] { EditClick(); }); });
    connect(TBtnDelete, &QToolButton::clicked, this, [this] { Guarded([this] { DeleteClick(); }); });
    connect(TBtnExit, &QToolButton::clicked, this, &QWidget::close);
    connect(BtnReConfirm, &QPushButton::clicked, this, [this] { Guarded([this] { ReConfirmClick(); }); });
    // The selection model comes into being with setModel, so this connection has to follow it.
    // Giving the grid another model later would replace the selection model and lose the
    // connection.
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { Guarded([this] { CurrentChanged(); }); });
}

// Shows a DbError as a message instead of letting it leave a slot or an event handler. A refresh
// that fails in LoadHeads therefore keeps the rows already shown.
void SupplyListWindow::Guarded(const std::function<void()>& action)
{
    try {
        action();
    } catch (const DbError& e) {
        ShowDetailMessage(QStringLiteral("错误"), DBErrorMessage(e.text()));
    }
}

void SupplyListWindow::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    // Spontaneous events come from the window system, for instance when a minimised window is
    // restored; they must not reset the dates the user chose.
    if (e->spontaneous() || m_shown)
        return;
    // Guarded apart from the refresh below, so a failure to get the date is reported and the list
    // is still loaded with the dates the boxes hold.
    Guarded([this] {
        const QDate today = QDate::fromString(SupplyToday(m_db), QStringLiteral("yyyyMMdd"));
        DTPFrom->setDate(today);
        DTPEnd->setDate(today);
    });
    // Set after the dates, so that an activation before this point does not query with dates not
    // yet filled in.
    m_shown = true;
    Guarded([this] { RefreshClick(); });
}

void SupplyListWindow::FormActivate()
{
    TfrmOperateModel::FormActivate();
    SetMainStatusPanel(MainPanel::Hint, QStringLiteral("请领单维护"));
    if (m_shown)
        Guarded([this] { RefreshClick(); });
}

// The request number of the current row, or an empty string when no row is current.
QString SupplyListWindow::CurrentNumber() const
{
    const QModelIndex i = DBGridEh1->currentIndex();
    return i.isValid() ? m_heads->text(i.row(), m_numberField) : QString();
}

void SupplyListWindow::RefreshClick()
{
    // Read before setResult, which replaces the rows this number is looked up in.
    const QString kept = CurrentNumber();
    m_heads->setResult(LoadHeads(DTPFrom->date(), DTPEnd->date()));
    Select(kept);
    // Called directly because Select silences the selection signals. It also runs for an empty
    // list, so the lines of a request that has gone can be cleared.
    CurrentChanged();
}

// Makes the row with the given number current and falls back to the first row. With 101, 102 and
// 103 listed, 102 gives row 1; if 102 has gone, row 0 is taken. If a number occurs twice, the last
// row wins.
void SupplyListWindow::Select(const QString& number)
{
    int at = m_heads->rowCount() > 0 ? 0 : -1;
    for (int r = 0; r < m_heads->rowCount(); ++r)
        if (m_heads->text(r, m_numberField) == number)
            at = r;
    if (at >= 0) {
        // Without the blocker currentRowChanged would run CurrentChanged here, and RefreshClick
        // would then run it a second time.
        const QSignalBlocker quiet(DBGridEh1->selectionModel());
        DBGridEh1->setCurrentIndex(m_heads->index(at, 0));
    }
}
