/*
 * Builds three query windows and one popup that list charge items, insurance coverage and the
 * items a department executes. In each, a StatColumnsModel stands between the window's own Query1
 * and the grid, and OpenStatQuery fills it with a statement made by a builder function. The three
 * windows load on their first show, tracked by m_shown, while the popup runs its query in its
 * constructor. Slots and event handlers that reach the database go through RunGuarded with the
 * window title. The destructors take the models apart first, because Query1 is destroyed before
 * the child widgets are.
 */
#include "reports/PriceListWindows.h"
#include "common/GuardedStep.h"

#include "common/DbErrorText.h"
#include "db/DbError.h"
#include "db/DbResult.h"
#include "login/MessageBoxes.h"
#include "login/SessionContext.h"
#include "core_ui/ModalDialogs.h"
#include "reports/ItemQueries.h"
#include "reports/StatGrid.h"
#include "widgets/GridNavigator.h"
#include "widgets/CodeTree.h"
#include "widgets/DataGrids.h"
#include "widgets/DbResultModel.h"
#include "widgets/GridFilter.h"
#include "widgets/InputControls.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A list entry drawn as its code, two blanks and its name.
class CodeNameDelegate : public QStyledItemDelegate {
public:
    // The box is also the delegate's parent, so the delegate is deleted with it and m_box needs no
    // check.
    CodeNameDelegate(TExpandComboBox* box) : QStyledItemDelegate(box), m_box(box) {}

protected:
    // The base call fills option->text with the name, so it has to run first. The code is looked
    // up by row, which requires Values to run parallel to the items: code "03" with the name "AB"
    // is drawn as "03  AB". A row whose code is empty keeps its plain name.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QString code = m_box->Values.value(index.row());
        if (!code.isEmpty())
            option->text = code + QStringLiteral("  ") + option->text;
    }

private:
    TExpandComboBox* m_box;
};

// A box that takes typed text but does not add it to its list, since an inserted item would put
// Values out of step with the rows. The delegate changes the drop-down list only; currentText
// stays the bare name, which is what the statements are built from.
TExpandComboBox* priceCombo(QWidget* parent, const char* name)
{
    auto* c = new TExpandComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumWidth(140);
    c->setItemDelegate(new CodeNameDelegate(c));
    return c;
}

// Tab moves to the next cell, from the last column to the first of the next row (the last
// row keeps its row); Shift+Tab the other way.
bool priceTabKey(TDBGridEh* grid, QKeyEvent* k)
{
    // False leaves the key to the caller's normal handling; true means it is used up here.
    if (k->key() != Qt::Key_Tab && k->key() != Qt::Key_Backtab)
        return false;
    // Collects the logical columns in the order they stand on screen, leaving out hidden ones, so
    // that Tab follows the header even after columns were moved.
    const QAbstractItemModel* m = grid->model();
    QList<int> shown;
    for (int v = 0; v < m->columnCount(); ++v) {
        const int c = grid->horizontalHeader()->logicalIndex(v);
        if (!grid->isColumnHidden(c))
            shown << c;
    }
    // With nothing to move to, the key is still used up, so Tab does not carry the focus out of an
    // empty grid.
    if (shown.isEmpty() || m->rowCount() == 0)
        return true;
    const QModelIndex at = grid->currentIndex();
    // Without a current cell the row is -1 and is raised to 0, and the column is not found, so pos
    // is -1. Tab then lands on the first shown cell and Shift+Tab on the last cell of row 0.
    int row = std::max(0, at.row());
    qsizetype pos = shown.indexOf(at.column());
    // Shift+Tab can arrive as Backtab or as Tab with the Shift modifier; both count as going back.
    const bool back = k->key() == Qt::Key_Backtab || (k->modifiers() & Qt::ShiftModifier);
    if (!back) {
        if (pos + 1 < shown.size())
            ++pos;
        else {
            // With 10 rows, Tab from the last column of row 4 goes to the first column of row 5;
            // from row 9 the row stays 9 and only the column wraps.
            pos = 0;
            row = std::min(row + 1, m->rowCount() - 1);
        }
    } else {
        if (pos > 0)
            --pos;
        else {
            // The mirror case: from the first column of row 5 to the last column of row 4, while
            // in row 0 the row stays 0.
            pos = shown.size() - 1;
            row = std::max(row - 1, 0);
        }
    }
    // pos counts shown columns, so shown[pos] turns it back into the logical column the model
    // expects.
    grid->setCurrentIndex(m->index(row, shown[pos]));
    return true;
}

}  // namespace

// ---- 收费项目查询 ---------------------------------------------------------------------

Tfrmyj_yysfxmcx::Tfrmyj_yysfxmcx(QWidget* parent) : TfrmQueryModel(parent)
{
    // Puts the tree and the grid side by side in a splitter and connects them; no data is read
    // until the window is first shown.
    setObjectName(QStringLiteral("frmyj_yysfxmcx"));
    setWindowTitle(QStringLiteral("收费项目查询"));
    setWindowState(windowState() | Qt::WindowMaximized);
    auto* col = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    TBtnFilter = StatButton(this, "TBtnFilter", "过滤(&F)");
    TBtnExit = StatButton(this, "TBtnExit", "退出(&X)");
    tools->addWidget(TBtnFilter);
    tools->addWidget(TBtnExit);
    tools->addStretch(1);
    col->addLayout(tools);
    auto* split = new QSplitter(Qt::Horizontal, this);
    TrVwZlxmlb = new QTreeWidget(split);
    TrVwZlxmlb->setObjectName(QStringLiteral("TrVwZlxmlb"));
    TrVwZlxmlb->setHeaderHidden(true);
    TrVwZlxmlb->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The filter catches the focus entering the tree, which lists the current node even when the
    // selection itself did not change.
    TrVwZlxmlb->installEventFilter(this);
    DBGridEh1 = NewStatGrid(split, "DBGridEh1");
    split->addWidget(TrVwZlxmlb);
    split->addWidget(DBGridEh1);
    split->setStretchFactor(1, 3);
    col->addWidget(split, 1);
    m_model = new StatColumnsModel(this);
    m_model->setSourceModel(Query1.view());
    m_model->setColumns({StatCol("XMMC00", "项目名称"), StatCol("DW0000", "单位"), StatCol("SFJE00", "单价"),
                         StatCol("PYSM00", "拼音首码"), StatCol("WBSM00", "五笔首码"), StatCol("BZ0000", "备注")});
    DBGridEh1->setModel(m_model);
    GridFilter = new TDbGridEhFilter(this);
    GridFilter->DbGridEh = DBGridEh1;
    connect(TBtnFilter, &QPushButton::clicked, this, [this] { GridFilter->FilterCurrentColumn(); });
    connect(TBtnExit, &QPushButton::clicked, this, [this] { close(); });
    // A change of node runs a query only while the tree has the focus. Changes made without it,
    // such as while the tree is being filled, are skipped, and eventFilter lists the current node
    // once the focus arrives.
    connect(TrVwZlxmlb, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* now, QTreeWidgetItem*) {
        if (now && TrVwZlxmlb->hasFocus())
            RunGuarded(windowTitle(), [this] { ListSelectedNode(); });
    });
}

// Query1 is a member and goes before the base class deletes the grid and m_model. The grid lets go
// of the model first, then the model of the query's view, so neither refers to Query1 when it is
// destroyed.
Tfrmyj_yysfxmcx::~Tfrmyj_yysfxmcx()
{
    DBGridEh1->setModel(nullptr);
    m_model->setSourceModel(nullptr);
}

void Tfrmyj_yysfxmcx::showEvent(QShowEvent* e)
{
    TfrmQueryModel::showEvent(e);
    if (m_shown)
        return;
    // Set before the load, so that a further show event, during the load or after one that failed,
    // does not start it again.
    m_shown = true;
    RunGuarded(windowTitle(), [this] { FormShow(); });
}

void Tfrmyj_yysfxmcx::FormShow()
{
    LoadCategoryTree();
}

void Tfrmyj_yysfxmcx::LoadCategoryTree()
{
    const SqlStatement st = ChargeCategoryStatement();
    DbResult rows = StatReadSession().exec(st);
    // Codes is handed over together with the tree because ListSelectedNode reads it by the node's
    // absolute index; the two have to come from the same load.
    CreateTreeView(rows, QStringLiteral("XMMC00"), false, false, Codes, TrVwZlxmlb, QString(), QString(),
                   QStringLiteral("BH0000"));
}

// Called both by the selection change and by the focus entering the tree. Without a current node
// the grid keeps what it lists.
void Tfrmyj_yysfxmcx::ListSelectedNode()
{
    QTreeWidgetItem* node = TrVwZlxmlb->currentItem();
    if (!node)
        return;
    // An index beyond the end of Codes gives an empty code instead of an access out of range.
    const QString code = Codes.value(TreeAbsoluteIndex(node));
    OpenStatQuery(Query1, ChargeItemsStatement(code), DBGridEh1, m_model);
}

bool Tfrmyj_yysfxmcx::eventFilter(QObject* watched, QEvent* event)
{
    // Only reacts to the event and does not consume it, so the tree still handles its own focus
    // change.
    if (watched == TrVwZlxmlb && event->type() == QEvent::FocusIn && TrVwZlxmlb->currentItem())
        RunGuarded(windowTitle(), [this] { ListSelectedNode(); });
    return TfrmQueryModel::eventFilter(watched, event);
}

// ---- 医保收费项目查询 -------------------------------------------------------------------

TfrmYS_YBSFXM::TfrmYS_YBSFXM(QWidget* parent) : TfrmOperateModel(parent)
{
    // Lays out the fee class and insurance class boxes, the choice between drugs and items, and
    // the grid. The list is read only when TBtnCX is pressed.
    setObjectName(QStringLiteral("frmYS_YBSFXM"));
    setWindowTitle(QStringLiteral("医保收费项目查询"));
    auto* col = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    TBtnCX = StatButton(this, "TBtnCX", "查询(&Q)");
    ToolButton1 = StatButton(this, "ToolButton1", "过滤(&F)");
    TBtnExit = StatButton(this, "TBtnExit", "退出(&X)");
    for (QPushButton* b : {TBtnCX, ToolButton1, TBtnExit})
        tools->addWidget(b);
    tools->addStretch(1);
    col->addLayout(tools);
    auto* filters = new QHBoxLayout;
    cmbFB = priceCombo(this, "cmbFB");
    cmbYBLB = priceCombo(this, "cmbYBLB");
    RBtnYP = StatRadio(this, "RBtnYP", "药品", true);
    RBtnXM = StatRadio(this, "RBtnXM", "医疗项目", false);
    filters->addWidget(new QLabel(QStringLiteral("费别："), this));
    filters->addWidget(cmbFB);
    filters->addWidget(new QLabel(QStringLiteral("医保类别："), this));
    filters->addWidget(cmbYBLB);
    filters->addWidget(RBtnYP);
    filters->addWidget(RBtnXM);
    filters->addStretch(1);
    col->addLayout(filters);
    // The box and its inner line edit are separate objects and either may be handed a key, so both
    // are watched; eventFilter treats them as one.
    for (TExpandComboBox* box : {cmbFB, cmbYBLB}) {
        box->installEventFilter(this);
        box->lineEdit()->installEventFilter(this);
    }
    dbgrideh1 = NewStatGrid(this, "dbgrideh1");
    dbgrideh1->installEventFilter(this);
    // The record navigator after the buttons.
    tools->insertWidget(tools->count() - 1, NewGridNavigator(this, dbgrideh1));
    col->addWidget(dbgrideh1, 1);
    m_model = new StatColumnsModel(this);
    m_model->setSourceModel(Query1.view());
    m_model->setColumns({StatCol("XMMC00", "收费名称"), StatCol("YPGG00", "规格"), StatCol("FBMC00", "费别"),
                         StatCol("YBMC00", "医保类别"), StatCol("XMJE00", "金额"), StatCol("ZFBL00", "自付比例"),
                         StatCol("PYSM00", "拼音首码"), StatCol("WBSM00", "五笔首码"), StatCol("BZ0000", "备注")});
    // A row paid wholly by the patient is red.
    m_model->RowTextColour = [this](int row) -> QColor {
        const QVariant share = Query1.model()->index(row, m_model->columnOf(QStringLiteral("ZFBL00"))).data();
        // Only a share that converts to exactly 1 colours the row: "1" and "1.00" do, while "0.2"
        // or an empty text give an invalid colour. Checking ok keeps text that is no number out of
        // the comparison.
        bool ok = false;
        const double v = share.toDouble(&ok);
        return ok && v == 1.0 ? QColor(Qt::red) : QColor();
    };
    dbgrideh1->setModel(m_model);
    GridFilter = new TDbGridEhFilter(this);
    GridFilter->DbGridEh = dbgrideh1;
    connect(TBtnCX, &QPushButton::clicked, this, [this] { RunGuarded(windowTitle(), [this] { TBtnCXClick(); }); });
    connect(ToolButton1, &QPushButton::clicked, this, [this] { GridFilter->FilterCurrentColumn(); });
    connect(dbgrideh1, &QAbstractItemView::doubleClicked, this, [this] { GridFilter->FilterCurrentColumn(); });
    connect(TBtnExit, &QPushButton::clicked, this, [this] { close(); });
    // Fires for typed text as well as for a chosen entry, so the insurance classes are read again
    // on each change of the text. The m_shown test keeps out the changes FormShow makes while it
    // fills the box.
    connect(cmbFB, &QComboBox::currentTextChanged, this, [this] {
        if (m_shown)
            RunGuarded(windowTitle(), [this] { cmbFBChange(); });
    });
}

// Same order as in the window above, and for the same reason: Query1 goes before the child objects
// that read from it.
TfrmYS_YBSFXM::~TfrmYS_YBSFXM()
{
    dbgrideh1->setModel(nullptr);
    m_model->setSourceModel(nullptr);
}

void TfrmYS_YBSFXM::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    if (m_shown)
        return;
    RunGuarded(windowTitle(), [this] { FormShow(); });
    // Set after FormShow, unlike in the other two windows. While it is still false, clearing and
    // filling cmbFB does not trigger cmbFBChange for each step.
    m_shown = true;
}

// Refills the fee classes, leaving out code '1', and starts with none chosen. Codes and names are
// added in pairs, since the delegate finds a code by its row.
void TfrmYS_YBSFXM::FormShow()
{
    cmbFB->clear();
    cmbFB->Values.clear();
    DbResult r = StatReadSession().exec(
        QStringLiteral("select FBBH00,FBMC00 from VW_BM_BRFBB0 where FBBH00<>'1' order by FBBH00"));
    while (r.next()) {
        cmbFB->addItem(r.text(1).trimmed());
        cmbFB->Values << r.text(0).trimmed();
    }
    // Qt selects the first item added to an empty box, so the selection and the text are taken
    // back to make the user choose a fee class.
    cmbFB->setCurrentIndex(-1);
    cmbFB->setEditText(QString());
    RBtnYP->setChecked(true);
}

// Rebuilds the insurance classes for the fee class named in cmbFB. The name is passed, not the
// code from Values, so half-typed text is looked up as it stands.
void TfrmYS_YBSFXM::cmbFBChange()
{
    cmbYBLB->clear();
    cmbYBLB->Values.clear();
    const SqlStatement st = InsuranceClassesStatement(cmbFB->currentText());
    DbResult r = StatReadSession().exec(st);
    while (r.next()) {
        cmbYBLB->addItem(r.text(QStringLiteral("YBMC00")).trimmed());
        // An empty code for each item keeps Values as long as the list, and the delegate then
        // draws the name alone.
        cmbYBLB->Values << QString();
    }
    // The first class is preselected. If the fee class has none, the text is emptied too, so
    // TBtnCXClick does not pass on a class of the former fee class.
    cmbYBLB->setCurrentIndex(cmbYBLB->count() > 0 ? 0 : -1);
    if (cmbYBLB->count() == 0)
        cmbYBLB->setEditText(QString());
}

// Both classes go into the statement as the text shown in the boxes, whether picked or typed.
void TfrmYS_YBSFXM::TBtnCXClick()
{
    OpenStatQuery(Query1, InsuranceItemsStatement(RBtnYP->isChecked(), cmbFB->currentText(), cmbYBLB->currentText()),
                  dbgrideh1, m_model);
    // Done after the new list is open, so that conditions set on the former list do not carry over
    // to it.
    GridFilter->ClearFilter();
}

// Handles key presses only: Tab in the grid, and in the two boxes the keys that open the list or
// move between them. What is not used goes on to the base class.
bool TfrmYS_YBSFXM::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return TfrmOperateModel::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    if (watched == dbgrideh1)
        return priceTabKey(dbgrideh1, k) || TfrmOperateModel::eventFilter(watched, event);
    const bool fb = watched == cmbFB || watched == cmbFB->lineEdit();
    const bool yblb = watched == cmbYBLB || watched == cmbYBLB->lineEdit();
    if (!fb && !yblb)
        return TfrmOperateModel::eventFilter(watched, event);
    // Space opens the list of the box it is pressed in, so it does not enter a blank in the text.
    if (k->key() == Qt::Key_Space) {
        (fb ? cmbFB : cmbYBLB)->showPopup();
        return true;
    }
    // Enter leads on from the fee class to the insurance class; in the insurance class box it is
    // not handled here.
    if (fb && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
        cmbYBLB->setFocus();
        return true;
    }
    // Left goes back to the fee class box instead of moving the cursor within the text.
    if (yblb && k->key() == Qt::Key_Left) {
        cmbFB->setFocus();
        return true;
    }
    return TfrmOperateModel::eventFilter(watched, event);
}

// ---- 科室可执行项目查询 ----------------------------------------------------------------

TfrmYS_KSKZX0::TfrmYS_KSKZX0(QWidget* parent) : TfrmQueryModel(parent)
{
    // Builds the grid of the department's items with its filter and its options agent, which both
    // work on DBGridEh1 and are owned by the window.
    setObjectName(QStringLiteral("frmYS_KSKZX0"));
    setWindowTitle(QStringLiteral("科室可执行项目查询"));
    setWindowState(windowState() | Qt::WindowMaximized);
    auto* col = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    TBtnQuery = StatButton(this, "TBtnQuery", "查询(&Q)");
    TBtnFilter = StatButton(this, "TBtnFilter", "过滤(&F)");
    TBtnRefresh = StatButton(this, "TBtnRefresh", "刷新");
    TBtnSelect = StatButton(this, "TBtnSelect", "选项(&O)");
    TBtnExit = StatButton(this, "TBtnExit", "退出(&X)");
    for (QPushButton* b : {TBtnQuery, TBtnFilter, TBtnRefresh, TBtnSelect, TBtnExit})
        tools->addWidget(b);
    tools->addStretch(1);
    col->addLayout(tools);
    DBGridEh1 = NewStatGrid(this, "DBGridEh1");
    col->addWidget(DBGridEh1, 1);
    m_model = new StatColumnsModel(this);
    m_model->setSourceModel(Query1.view());
    m_model->setColumns({StatCol("ZLXMBH", "项目编号"), StatCol("ZLXMJC", "诊疗项目简称"), StatCol("DW0000", "单位"),
                         StatCol("SFJE00", "价格")});
    DBGridEh1->setModel(m_model);
    GridFilter = new TDbGridEhFilter(this);
    GridFilter->DbGridEh = DBGridEh1;
    GridAgent = new TDBgridEhAgent(this);
    GridAgent->Source = DBGridEh1;
    connect(TBtnQuery, &QPushButton::clicked, this,
            [this] { RunGuarded(windowTitle(), [this] { TBtnQueryClick(); }); });
    connect(TBtnFilter, &QPushButton::clicked, this, [this] { GridFilter->FilterCurrentColumn(); });
    // Only takes the filter off; reading the list again is the job of TBtnQuery.
    connect(TBtnRefresh, &QPushButton::clicked, this, [this] { GridFilter->ClearFilter(); });
    connect(TBtnSelect, &QPushButton::clicked, this, [this] { GridAgent->Execute(); });
    connect(TBtnExit, &QPushButton::clicked, this, [this] { close(); });
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this,
            [this] { RunGuarded(windowTitle(), [this] { DBGridEh1DblClick(); }); });
    SortStatGridByTitles(DBGridEh1, Query1);
}

// The grid and the model are released from Query1 here, before that member is destroyed.
TfrmYS_KSKZX0::~TfrmYS_KSKZX0()
{
    DBGridEh1->setModel(nullptr);
    m_model->setSourceModel(nullptr);
}

void TfrmYS_KSKZX0::showEvent(QShowEvent* e)
{
    TfrmQueryModel::showEvent(e);
    if (m_shown)
        return;
    // Set first, so that showing the window again does not repeat the load, even if it failed.
    m_shown = true;
    RunGuarded(windowTitle(), [this] { FormShow(); });
}

void TfrmYS_KSKZX0::FormShow()
{
    TBtnQueryClick();
    GridAgent->AgentCreate();
}

// The department is taken from the login at each call, so after a change of department the next
// query lists the new one's items.
void TfrmYS_KSKZX0::TBtnQueryClick()
{
    OpenStatQuery(Query1, DeptItemsStatement(Login().CurDeptNo), DBGridEh1, m_model);
}

// Opens the popup for the current row and returns when it is closed. Without a current row or an
// open query there is no item to show.
void TfrmYS_KSKZX0::DBGridEh1DblClick()
{
    const int row = StatCurrentRow(DBGridEh1);
    if (row < 0 || !Query1.Active())
        return;
    // zlxmid is not among the grid's columns and is read from the row by its field name; a value
    // that is no number becomes 0. The popup's constructor already runs its query, so an exception
    // from it reaches the RunGuarded around this handler before a window appears.
    TfrmYS_KSKZX0_MX popup(this, StatRowValue(DBGridEh1, row, QStringLiteral("zlxmid")).toLongLong());
    RunModal(&popup);
}

TfrmYS_KSKZX0_MX::TfrmYS_KSKZX0_MX(QWidget* parent, qint64 zlxmid) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmYS_KSKZX0_MX"));
    setWindowTitle(QStringLiteral("科室可执行项目查询"));
    // Replaces the default flags, leaving a dialog whose title bar asks for a close button only.
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    auto* col = new QVBoxLayout(this);
    DBGridEh1 = NewStatGrid(this, "DBGridEh1");
    col->addWidget(DBGridEh1);
    m_model = new StatColumnsModel(this);
    m_model->setSourceModel(Query1.view());
    m_model->setColumns({StatCol("BH0000", "项目编码"), StatCol("XMMC00", "名称"), StatCol("SFJE00", "价格"),
                         StatCol("DW0000", "计价单位"), StatCol("XMNH00", "内涵"), StatCol("CWNR00", "除外内容")});
    DBGridEh1->setModel(m_model);
    resize(760, 420);
    // Comes last, once the grid and its columns are connected to Query1.
    OpenStatQuery(Query1, DeptItemChargesStatement(zlxmid), DBGridEh1, m_model);
}

// The popup lives on the caller's stack, yet the same rule holds: Query1 goes before the child
// widgets, so they are detached first.
TfrmYS_KSKZX0_MX::~TfrmYS_KSKZX0_MX()
{
    DBGridEh1->setModel(nullptr);
    m_model->setSourceModel(nullptr);
}
