/*
 * Shows a department's borrowing or claim documents in one grid and the lines of the current
 * document in another, and starts adding, modifying and deleting from there. RefreshList reads the
 * documents under the date filter into m_headers, which the grid sees through the column filter
 * m_shownHeaders; a change of the current row makes RefreshLines fill m_lines. Modifying and
 * deleting act on the current row, mapped back to m_headers. The models have to be set before
 * WireHandlers connects, and the first read waits for the first showing, when the dates are set.
 */
#include "dept_requests/DrugRequestListWindow.h"

#include "common/DbErrorText.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "login/Session.h"
#include "db/SqlRoutines.h"
#include "core_ui/MainFrame.h"
#include "core_ui/WindowRegistry.h"
#include "dept_requests/DrugRequestList.h"
#include "dept_requests/RequestGrids.h"
#include "widgets/GridFilter.h"
#include "widgets/GridRoutines.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QShowEvent>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QDateEdit* listDatePicker(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
    d->setCalendarPopup(true);
    return d;
}

QTableView* listGrid(QWidget* parent, const char* name)
{
    auto* g = new QTableView(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setTabKeyNavigation(true);
    g->verticalHeader()->setVisible(false);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// Turns the return flag into its label: N reads 未还 and Y reads 归还. Any other text, an empty one
// included, passes through unchanged.
QString returnedText(const QString& flag)
{
    if (flag == QLatin1String("N"))
        return QStringLiteral("未还");
    if (flag == QLatin1String("Y"))
        return QStringLiteral("归还");
    return flag;
}

// The shown columns differ by family; the third member of a column, where given, is the function
// that turns the stored text into the shown one. The footer writes into columns 0 and 1, so both
// lists need at least two.
std::vector<RequestGridColumn> headerColumns(const DrugRequestFamilyTraits& f)
{
    if (f.isBorrowing())
        return {{QStringLiteral("CKDH00"), QStringLiteral("借药单号"), {}},
                {QStringLiteral("YFBMMC"), QStringLiteral("药房"), {}},
                {QStringLiteral("CKZTMC"), QStringLiteral("借药状态"), {}},
                {QStringLiteral("SRRQ00"), QStringLiteral("申请日期"), RequestDateText},
                {QStringLiteral("QRRQ00"), QStringLiteral("确认日期"), RequestDateText},
                {QStringLiteral("CZYXM0"), QStringLiteral("申请人"), {}},
                {QStringLiteral("JYSFGH"), QStringLiteral("是否归还"), returnedText},
                {QStringLiteral("LYRXM0"), QStringLiteral("领药人"), {}}};
    return {{QStringLiteral("YPQLDH"), QStringLiteral("领药单号"), {}},
            {QStringLiteral("YKBMMC"), QStringLiteral("药库"), {}},
            {QStringLiteral("QLRQ00"), QStringLiteral("申请日期"), RequestDateText},
            {QStringLiteral("QLSJ00"), QStringLiteral("申请时间"), {}},
            {QStringLiteral("CZYXM0"), QStringLiteral("申请人"), {}},
            {QStringLiteral("LYRXM0"), QStringLiteral("领药人"), {}}};
}

std::vector<RequestGridColumn> lineColumns(const DrugRequestFamilyTraits& f)
{
    return {{QStringLiteral("YPMC00"), QStringLiteral("药品名称"), {}},
            {QStringLiteral("YPGG00"), QStringLiteral("药品规格"), {}},
            {f.QuantityField.text(), QStringLiteral("申请数量"), {}},
            {f.UnitField.text(), QStringLiteral("单位"), {}},
            {QStringLiteral("BZ0000"), QStringLiteral("备注"), {}}};
}

}  // namespace

// Plain pointers to widgets that belong to their Qt parents; the struct is owned by the window and
// frees none of them.
struct DrugRequestListWindow::Ui {
    QToolButton* tbRefresh = nullptr;
    QToolButton* tbFilter = nullptr;
    QToolButton* tbAdd = nullptr;
    QToolButton* tbDelete = nullptr;
    QToolButton* tbModify = nullptr;
    QToolButton* tbHelp = nullptr;
    QToolButton* tbExit = nullptr;
    QToolButton* tbSave = nullptr;
    QToolButton* tbCancel = nullptr;
    QCheckBox* cbApplication = nullptr;  // "申请日期:"
    QDateEdit* dtpApplication1 = nullptr;
    QDateEdit* dtpApplication2 = nullptr;
    QCheckBox* cbConfirmation = nullptr;  // "确认日期:"
    QDateEdit* dtpConfirmation1 = nullptr;
    QDateEdit* dtpConfirmation2 = nullptr;
    QTableView* gridHeaders = nullptr;
    QTableView* gridLines = nullptr;
    GridFooter* footerHeaders = nullptr;
    GridFooter* footerLines = nullptr;
    // The column filter of the document grid.
    TDbGridEhFilter* DbGridEhFilter1 = nullptr;
};

// Defined here, after Ui, because unique_ptr needs the complete type to destroy it.
DrugRequestListWindow::~DrugRequestListWindow() = default;

// Builds the toolbar, the filter row and the two grids side by side, then the models, and connects
// last. No documents are read here; the grids stay empty until the window is first shown or
// refreshed.
DrugRequestListWindow::DrugRequestListWindow(DbSession& db, const DrugRequestFamilyTraits& family, QWidget* parent)
    : TfrmOperateModel(parent), m_db(db), m_family(family), ui(std::make_unique<Ui>())
{
    setObjectName(family.ListWindow);
    setWindowTitle(family.ListCaption);

    QWidget* bar = BuildToolBar();

    auto* filter = new QWidget(this);
    filter->setObjectName(QStringLiteral("pnlFilter"));
    ui->cbApplication = new QCheckBox(QStringLiteral("申请日期:"), filter);
    ui->cbApplication->setObjectName(QStringLiteral("cbApplication"));
    ui->cbApplication->setChecked(true);
    ui->dtpApplication1 = listDatePicker(filter, "dtpApplication1");
    ui->dtpApplication2 = listDatePicker(filter, "dtpApplication2");
    ui->cbConfirmation = new QCheckBox(QStringLiteral("确认日期:"), filter);
    ui->cbConfirmation->setObjectName(QStringLiteral("cbConfirmation"));
    ui->dtpConfirmation1 = listDatePicker(filter, "dtpConfirmation1");
    ui->dtpConfirmation2 = listDatePicker(filter, "dtpConfirmation2");
    // The confirmation box starts unticked and its handler is not connected yet, so its dates are
    // disabled by hand to match.
    ui->dtpConfirmation1->setEnabled(false);
    ui->dtpConfirmation2->setEnabled(false);
    auto* key1 = new QLabel(QStringLiteral("(&1)"), filter);
    key1->setBuddy(ui->cbApplication);
    auto* row = new QHBoxLayout(filter);
    row->addWidget(ui->cbApplication);
    row->addWidget(ui->dtpApplication1);
    row->addWidget(ui->dtpApplication2);
    row->addSpacing(16);
    row->addWidget(ui->cbConfirmation);
    row->addWidget(ui->dtpConfirmation1);
    row->addWidget(ui->dtpConfirmation2);
    row->addWidget(key1);
    row->addStretch(1);

    auto* split = new QSplitter(Qt::Horizontal, this);
    auto* left = new QWidget(split);
    auto* leftBox = new QVBoxLayout(left);
    leftBox->setContentsMargins(0, 0, 0, 0);
    auto* headerTitle = new QLabel(family.HeaderPanel, left);
    headerTitle->setObjectName(QStringLiteral("pnlHeaders"));
    ui->gridHeaders = listGrid(left, "gridHeaders");
    headerTitle->setBuddy(ui->gridHeaders);
    ui->footerHeaders = new GridFooter(ui->gridHeaders, left);
    ui->footerHeaders->setObjectName(QStringLiteral("footerHeaders"));
    leftBox->addWidget(headerTitle);
    leftBox->addWidget(ui->gridHeaders, 1);
    leftBox->addWidget(ui->footerHeaders);
    auto* right = new QWidget(split);
    auto* rightBox = new QVBoxLayout(right);
    rightBox->setContentsMargins(0, 0, 0, 0);
    auto* lineTitle = new QLabel(family.LinePanel, right);
    lineTitle->setObjectName(QStringLiteral("pnlLines"));
    ui->gridLines = listGrid(right, "gridLines");
    lineTitle->setBuddy(ui->gridLines);
    ui->footerLines = new GridFooter(ui->gridLines, right);
    ui->footerLines->setObjectName(QStringLiteral("footerLines"));
    rightBox->addWidget(lineTitle);
    rightBox->addWidget(ui->gridLines, 1);
    rightBox->addWidget(ui->footerLines);
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto* main = new QVBoxLayout(this);
    main->addWidget(bar);
    main->addWidget(filter);
    main->addWidget(split, 1);

    m_headers = new RequestListModel(headerColumns(family), this);
    m_lines = new RequestListModel(lineColumns(family), this);
    m_headers->setObjectName(family.ListView.text());
    ui->gridHeaders->setModel(m_headers);
    // The documents are seen through the column filter from the start, so that the grid
    // keeps one model and its selection its one signal.
    m_shownHeaders = GridFilterModel(ui->gridHeaders);
    ui->DbGridEhFilter1 = new TDbGridEhFilter(this);
    ui->DbGridEhFilter1->DbGridEh = ui->gridHeaders;
    ui->gridLines->setModel(m_lines);
    ui->footerHeaders->setColumnText(0, [] { return QStringLiteral("合计:"); });
    // Counts the rows that pass the column filter, not all that were read: with 40 documents read
    // and 12 shown it says 12.
    ui->footerHeaders->setColumnText(1, [this] { return QString::number(m_shownHeaders->rowCount()); });
    ui->footerLines->setColumnText(0, [] { return QStringLiteral("合计:"); });
    ui->footerLines->setColumnText(1, [this] { return QString::number(m_lines->rowCount()); });

    // Comes last because setting a model gives a view a new selection model; a connection made
    // earlier would stay with the old one.
    WireHandlers();
}

// Makes the buttons and returns the bar for the layout. The two unused buttons are switched off
// through their actions, since QToolBar governs the visibility of its widgets that way and not by
// hide() on the button.
QWidget* DrugRequestListWindow::BuildToolBar()
{
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    ui->tbRefresh = RequestToolButton(bar, "tbRefresh", QStringLiteral("刷新(&R)"));
    ui->tbFilter = RequestToolButton(bar, "tbFilter", QStringLiteral("过滤(&F)"));
    ui->tbAdd = RequestToolButton(bar, "tbAdd", QStringLiteral("增加单据(&A)"));
    ui->tbDelete = RequestToolButton(bar, "tbDelete", QStringLiteral("删除单据(&D)"));
    ui->tbModify = RequestToolButton(bar, "tbModify", QStringLiteral("修改单据(&E)"));
    ui->tbSave = RequestToolButton(bar, "tbSave", QStringLiteral("保存单据(&S)"));
    ui->tbCancel = RequestToolButton(bar, "tbCancel", QStringLiteral("取消(&C)"));
    ui->tbHelp = RequestToolButton(bar, "tbHelp", QStringLiteral("帮助(&H)"));
    ui->tbExit = RequestToolButton(bar, "tbExit", QStringLiteral("退出(&X)"));
    // The save and cancel of the design have no part in this list.
    for (QAction* a : bar->actions())
        if (bar->widgetForAction(a) == ui->tbSave || bar->widgetForAction(a) == ui->tbCancel)
            a->setVisible(false);
    return bar;
}

void DrugRequestListWindow::WireHandlers()
{
    // Ticking a box only enables its dates. The list stays as read until the next RefreshList,
    // which takes boxes and dates together.
    connect(ui->cbApplication, &QCheckBox::toggled, this, [this](bool on) {
        ui->dtpApplication1->setEnabled(on);
        ui->dtpApplication2->setEnabled(on);
    });
    connect(ui->cbConfirmation, &QCheckBox::toggled, this, [this](bool on) {
        ui->dtpConfirmation1->setEnabled(on);
        ui->dtpConfirmation2->setEnabled(on);
    });
    // Fires when the current row changes, not when the cell moves within a row, so walking across
    // the columns does not read the lines again.
    connect(ui->gridHeaders->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { RefreshLines(); });
    connect(ui->tbRefresh, &QToolButton::clicked, this, &DrugRequestListWindow::RefreshClick);
    connect(ui->tbFilter, &QToolButton::clicked, this, &DrugRequestListWindow::FilterClick);
    connect(ui->tbAdd, &QToolButton::clicked, this, &DrugRequestListWindow::AddClick);
    connect(ui->tbModify, &QToolButton::clicked, this, &DrugRequestListWindow::ModifyClick);
    connect(ui->tbDelete, &QToolButton::clicked, this, &DrugRequestListWindow::DeleteClick);
    connect(ui->tbExit, &QToolButton::clicked, this, &QWidget::close);
}

// Only the first showing by the program sets the dates and reads the list. Spontaneous events come
// from the window system, such as a restore from minimised, and must not reset the dates the user
// chose.
void DrugRequestListWindow::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    if (e->spontaneous() || m_shown)
        return;
    m_shown = true;
    const QDate today = ServerNow().date();
    for (QDateEdit* d : {ui->dtpApplication1, ui->dtpApplication2, ui->dtpConfirmation1, ui->dtpConfirmation2})
        d->setDate(today);
    RefreshList();
}

void DrugRequestListWindow::closeEvent(QCloseEvent* e)
{
    ui->DbGridEhFilter1->ClearFilter();
    TfrmOperateModel::closeEvent(e);
}

// Reads the list again at each activation, so documents added or changed in the entry and modify
// windows appear on return. Before the first showing it reads nothing, as the pickers still hold
// their default dates.
void DrugRequestListWindow::FormActivate()
{
    TfrmOperateModel::FormActivate();
    if (m_family.isBorrowing())
        SetMainStatusPanel(MainPanel::Hint, m_family.ListCaption);
    if (m_shown)
        RefreshList();
}

void DrugRequestListWindow::RefreshList()
{
    // Taken before the model is refilled, since the current row can no longer be relied on to mean
    // the old document afterwards.
    const QString keep = CurrentNumber();
    RequestListFilter filter;
    filter.ByApplication = ui->cbApplication->isChecked();
    filter.ApplicationFrom = ui->dtpApplication1->date();
    filter.ApplicationTo = ui->dtpApplication2->date();
    filter.ByConfirmation = ui->cbConfirmation->isChecked();
    filter.ConfirmationFrom = ui->dtpConfirmation1->date();
    filter.ConfirmationTo = ui->dtpConfirmation2->date();
    try {
        m_headers->setResult(LoadRequestList(m_db, m_family, Login().CurDeptNo, filter));
    } catch (const DbError& e) {
        // Emptying the list keeps old rows from standing under a filter they were not read with;
        // the steps below then find no row and clear the lines.
        m_headers->clear();
        ShowDBError(windowTitle(), e);
    }
    // The document that was current stays current when it is still listed.
    QModelIndex current = m_shownHeaders->index(0, 0);
    // The first shown row is the fallback. Say document 1005 was current: if its row passes the
    // column filter it becomes current again, and if the filter hides it mapFromSource gives an
    // invalid index and the first row stands.
    for (int r = 0; r < m_headers->rowCount(); ++r)
        if (m_headers->text(r, m_family.NumberField.text()) == keep) {
            const QModelIndex shown = m_shownHeaders->mapFromSource(m_headers->index(r, 0));
            if (shown.isValid())
                current = shown;
        }
    if (current.isValid())
        ui->gridHeaders->setCurrentIndex(current);
    // Called directly because no signal comes for an empty list, or when the current index did not
    // move though its document changed.
    RefreshLines();
    ui->footerHeaders->update();
}

void DrugRequestListWindow::RefreshLines()
{
    const QString number = CurrentNumber();
    if (number.isEmpty()) {
        m_lines->clear();
    } else {
        try {
            m_lines->setResult(LoadRequestLines(m_db, m_family, number));
        } catch (const DbError& e) {
            m_lines->clear();
            ShowDBError(windowTitle(), e);
        }
    }
    ui->footerLines->update();
}

// Gives the row in m_headers. The grid's index belongs to the filter model, where rows are
// numbered anew: shown row 0 may be row 7 of m_headers. Without a current cell the result is -1.
int DrugRequestListWindow::CurrentDocumentRow() const
{
    const QModelIndex cur = m_shownHeaders->mapToSource(ui->gridHeaders->currentIndex());
    return cur.isValid() ? cur.row() : -1;
}

// With no current document this asks text() for row -1, and the callers take an empty answer to
// mean that there is none.
QString DrugRequestListWindow::CurrentNumber() const
{
    return m_headers->text(CurrentDocumentRow(), m_family.NumberField.text());
}

QString DrugRequestListWindow::CurrentState() const
{
    return m_headers->text(CurrentDocumentRow(), m_family.StateField.text());
}

void DrugRequestListWindow::RefreshClick()
{
    ui->DbGridEhFilter1->ClearFilter();
    RefreshList();
}

// Narrows the rows already read, without asking the database for the documents again. The current
// document may have been filtered out, so the lines and the count are brought up to date.
void DrugRequestListWindow::FilterClick()
{
    ui->DbGridEhFilter1->FilterCurrentColumn();
    RefreshLines();
    ui->footerHeaders->update();
}

// Climbs the parents to the MDI subwindow that holds this window and opens the named window in its
// area. Outside an MDI area nothing opens.
void DrugRequestListWindow::OpenByName(const QString& name)
{
    QMdiArea* area = nullptr;
    for (QWidget* p = parentWidget(); p && !area; p = p->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(p))
            area = sub->mdiArea();
    if (area)
        OpenMdiWindow(area, name);
}

void DrugRequestListWindow::AddClick()
{
    OpenByName(m_family.EntryWindow);
}

// Hands the number to the modify window through ChosenDocumentNumber, kept per family kind, as
// OpenByName passes only a window name. It has to be set before that window opens.
void DrugRequestListWindow::ModifyClick()
{
    if (m_shownHeaders->rowCount() == 0 || CurrentNumber().isEmpty())
        return;
    const QString number = CurrentNumber();
    ChosenDocumentNumber(m_family.Kind) = number;
    // Only a document in state 0 may be modified. The number is stored already, so a refused
    // document also stays the chosen one.
    if (CurrentState() != QLatin1String("0")) {
        ShowWarning(m_family.RefusedModify(number));
        return;
    }
    OpenByName(m_family.ModifyWindow);
}

void DrugRequestListWindow::DeleteClick()
{
    if (m_shownHeaders->rowCount() == 0 || CurrentNumber().isEmpty())
        return;
    const QString number = CurrentNumber();
    if (CurrentState() != QLatin1String("0")) {
        ShowWarning(m_family.RefusedDelete());
        return;
    }
    if (!ShowYesNo(m_family.DeleteQuestion(number), m_family.DeleteCaption))
        return;
    try {
        // The document can be confirmed while the question is open; DeleteRequest then deletes
        // nothing and says Confirmed, whatever the list showed. Missing needs no message, as the
        // list read below no longer has the document.
        if (DeleteRequest(m_db, m_family, number) == RequestDeletion::Confirmed)
            ShowWarning(m_family.RefusedDelete());
    } catch (const DbError& e) {
        ShowDBError(ApplicationTitle(), e);
    }
    RefreshList();
}

// Lets Enter move on: from a filter control to the next widget, in a grid to the next cell. True
// means the key is used up; other keys, and Enter with the focus elsewhere, give false.
bool DrugRequestListWindow::FormKeyDown(QKeyEvent* e)
{
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        return false;
    QWidget* focus = QApplication::focusWidget();
    for (QWidget* w : {static_cast<QWidget*>(ui->cbApplication), static_cast<QWidget*>(ui->dtpApplication1),
                       static_cast<QWidget*>(ui->dtpApplication2), static_cast<QWidget*>(ui->cbConfirmation),
                       static_cast<QWidget*>(ui->dtpConfirmation1), static_cast<QWidget*>(ui->dtpConfirmation2)})
        if (focus && (focus == w || w->isAncestorOf(focus))) {
            focusNextChild();
            return true;
        }
    for (QTableView* grid : {ui->gridHeaders, ui->gridLines})
        if (focus == grid) {
            int key = e->key();
            GridEnterToNextCell(this, grid, key, e->modifiers());
            return true;
        }
    return false;
}

TfrmBQ_JYSQWH::TfrmBQ_JYSQWH(DbSession& db, QWidget* parent) : DrugRequestListWindow(db, BorrowingFamily(), parent) {}

// The same window for claims: the hint panel is left alone, and the list has no confirmation date
// or return column.
TfrmBQ_LYSQWH::TfrmBQ_LYSQWH(DbSession& db, QWidget* parent) : DrugRequestListWindow(db, ClaimFamily(), parent) {}
