/*
 * Runs a dialog where a template is focused on the left, its lines appear in three pages at the
 * upper right, and picked line ids are shown again below. A change of template or of left page
 * reaches ShowTemplateLines, which reloads m_lines through m_rules and refills the grids; adding
 * and removing change the id list in m_rules, and ShowSelectedLines rereads the lower grids from
 * it. Western and item grid rows share their index with the vectors in m_lines and m_selected,
 * while herbal cells find their line by name. m_filling keeps grid signals quiet while code fills
 * the grids. Widgets must exist before connectActions runs, and templates load at the first show.
 * The import and exit buttons end in finish, which stores the ids and accepts.
 */
#include "templates/TfrmYJ_Cfmbyy.h"
#include "templates/OrderLinePages.h"

#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "core_ui/QtMessageBoxes.h"
#include "widgets/CodeTree.h"
#include "widgets/GridFilter.h"
#include "widgets/GridRoutines.h"
#include "widgets/InputControls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// One grid column: the result field it shows and its caption. The position in a table below is the
// column number in the grid.
struct ChooserColumn {
    const char* field;
    const char* caption;
};

// Field names are in upper case because chooserRows stores its keys that way and map lookups are
// case sensitive.
const ChooserColumn kChooserTemplateColumns[] = {{"MBMC00", "模板名称"}, {"BZ0000", "备注"}, {"CJRQ00", "创建日期"}};
const ChooserColumn kChooserListColumns[] = {
    {"MBMC00", "模板名称"}, {"BZ0000", "备注"}, {"CJRQ00", "创建日期"}, {"PYSM00", "拼音码"}, {"WBSM00", "五笔码"}};
const ChooserColumn kChooserWesternColumns[] = {{"ZB0000", "组"},
                                                {"YPMC00", "药品名称"},
                                                {"YPGG00", "药品规格"},
                                                {"JL0000", "单次剂量 数量"},
                                                {"JLDW00", "单次剂量 单位"},
                                                {"YPYFMC", "用法"},
                                                {"PCMC00", "频次"},
                                                {"YYSJ00", "用药疗程 数量"},
                                                {"YYSJDW", "用药疗程 单位"},
                                                {"MZDWSL", "药品总量 数量"},
                                                {"MZFYDW", "药品总量 单位"},
                                                {"YYZF00", "嘱咐"}};
// FLAG00 has to stay first: the tick handling, and the calls that hide the tick column, address it
// as column 0.
const ChooserColumn kChooserItemColumns[] = {
    {"FLAG00", "选择"},          {"CLBZ00", "长临"},          {"ZLXMJC", "项目名称"},
    {"PCMC00", "频次"},          {"MCSL00", "每次执行 数量"}, {"DW0000", "每次执行 单位"},
    {"TS0000", "持续时间 数量"}, {"TSDW00", "持续时间 单位"}, {"BZ0000", "备注"}};

// A number as the grids show it: without trailing zeros.
QString chooserCell(const QString& field, const QVariant& v)
{
    // A null value and a field absent from the row both end as empty text.
    QString t = v.isNull() ? QString() : v.toString().trimmed();
    // A code other than 0 or 1 is shown as it came.
    if (field == QLatin1String("CLBZ00"))
        return t == QLatin1String("0") ? QStringLiteral("长") : t == QLatin1String("1") ? QStringLiteral("临") : t;
    // Group and tick values are codes, so they leave before the zero trimming below.
    if (field == QLatin1String("ZB0000") || field == QLatin1String("FLAG00"))
        return t;
    // The point is required so that 100 keeps its zeros, and the first character must be a digit
    // or a minus so that ordinary text is left alone. 2.50 becomes 2.5.
    if (t.contains(u'.') && !t.isEmpty() && (t[0].isDigit() || t[0] == u'-')) {
        while (t.endsWith(u'0'))
            t.chop(1);
        // 3.00 has become "3." by now, and the bare point goes too.
        if (t.endsWith(u'.'))
            t.chop(1);
    }
    return t;
}

// Editing is off, which leaves the double click free to mean add or remove. The object name lets
// the grid be found by name.
QTableWidget* chooserGrid(const char* name, QWidget* parent)
{
    auto* g = new QTableWidget(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->setDefaultSectionSize(22);
    return g;
}

// N comes from the array itself, so the column count cannot drift from the table of columns.
template <size_t N> void chooserColumns(QTableWidget* g, const ChooserColumn (&columns)[N])
{
    g->setColumnCount(int(N));
    QStringList captions;
    for (const ChooserColumn& c : columns)
        captions << QString::fromUtf8(c.caption);
    g->setHorizontalHeaderLabels(captions);
    // The field name travels with the header cell under Qt::UserRole, beside the visible caption.
    for (int i = 0; i < int(N); ++i)
        g->horizontalHeaderItem(i)->setData(Qt::UserRole, QString::fromLatin1(columns[i].field));
}

// Every row of a result as field → value.
// A grid of the line pages: the western and item grids with their columns, the herbal
// grid with its three drug slots (the drug's id hidden), chosen cell by cell.
QTableWidget* chooserPageGrid(OrderLinePages::Kind kind, const char* name, QWidget* page)
{
    QTableWidget* g = chooserGrid(name, page);
    switch (kind) {
    case OrderLinePages::Western:
        chooserColumns(g, kChooserWesternColumns);
        break;
    case OrderLinePages::Items:
        chooserColumns(g, kChooserItemColumns);
        break;
    case OrderLinePages::Herbal:
        // One row holds up to three drugs, so a cell rather than a row has to be selectable.
        g->setSelectionBehavior(QAbstractItemView::SelectItems);
        // Three slots of five columns: name, id, amount, unit, usage. The id is the second of each
        // slot, so columns 1, 6 and 11 are hidden.
        g->setColumnCount(15);
        for (int i = 0; i < 3; ++i)
            g->setColumnHidden(i * 5 + 1, true);
        break;
    }
    return g;
}

// Reads the result to its end. Keys are upper-cased so that lookups do not depend on how the
// database spells column names, and a null is stored as an invalid QVariant, which later reads as
// empty text.
std::vector<QVariantMap> chooserRows(DbResult r)
{
    std::vector<QVariantMap> rows;
    while (r.next()) {
        QVariantMap m;
        for (int c = 0; c < r.columnCount(); ++c)
            m.insert(r.columnName(c).toUpper(), r.isNull(c) ? QVariant() : QVariant(r.text(c)));
        rows.push_back(m);
    }
    return rows;
}

// Grid row r shows rows[r], and the handlers rely on that to go from the current row back to its
// line. The cells belong to the grid, which deletes an old item when a new one takes its place.
template <size_t N>
void chooserFill(QTableWidget* g, const ChooserColumn (&columns)[N], const std::vector<QVariantMap>& rows)
{
    g->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < int(N); ++c) {
            const QString field = QString::fromLatin1(columns[c].field);
            auto* item = new QTableWidgetItem(chooserCell(field, rows[size_t(r)].value(field)));
            g->setItem(r, c, item);
        }
}

// A missing or null field gives an empty string, so callers test isEmpty() and need no separate
// null check. The field must be given in upper case.
QString chooserValue(const QVariantMap& row, const char* field)
{
    return row.value(QString::fromLatin1(field)).toString().trimmed();
}

}  // namespace

// Builds the widgets, wires them, then applies the tick settings. No templates are read here;
// FormShow does that at the first show.
TfrmYJ_Cfmbyy::TfrmYJ_Cfmbyy(DbSession& db, const QString& pageKind, const QString& pharmacyCode, QWidget* parent)
    : QDialog(parent), m_rules(db, pageKind, pharmacyCode)
{
    setObjectName(QStringLiteral("frmYJ_Cfmbyy"));
    setWindowTitle(QStringLiteral("引用医师事先定义好的模板"));
    resize(1100, 700);
    setWindowState(windowState() | Qt::WindowMaximized);
    auto* split = new QSplitter(Qt::Horizontal, this);
    buildTemplatePages(split);
    auto* right = new QWidget(split);
    auto* rightLayout = new QVBoxLayout(right);
    buildLinePages(right);
    QLayout* buttons = buildButtons();
    buildChosenPages(right);
    rightLayout->addWidget(m_ui.PageControl2, 3);
    rightLayout->addLayout(buttons);
    rightLayout->addWidget(m_ui.PageControl3, 2);
    // Both panels already have the splitter as parent; adding them in this order fixes the
    // templates at index 0 and the lines at index 1, the index that gets the stretch below.
    split->addWidget(m_ui.PageControl1);
    split->addWidget(right);
    split->setStretchFactor(1, 3);
    (new QVBoxLayout(this))->addWidget(split);
    // Connects to widgets from each of the build steps, so it has to come after them.
    connectActions();
    // Creation: the two parameters of the item lines' ticks.
    m_settings = ReadTemplateChooserSettings();
    // A working copy of the setting, because chkQXClick swaps it for a moment while it reloads the
    // lines.
    ItemTickDefault = m_settings.itemTickDefault;
    // Without tick selection the select-all box is disabled and unchecked and the tick column is
    // hidden; lines are then collected with the add button instead.
    m_ui.chkQX->setEnabled(m_settings.tickSelection);
    m_ui.chkQX->setChecked(m_ui.chkQX->isEnabled() && ItemTickDefault == QLatin1String("1"));
    m_ui.DBGridEhZlmx->setColumnHidden(0, !m_settings.tickSelection);
}

TfrmYJ_Cfmbyy::~TfrmYJ_Cfmbyy() = default;

// Makes two views of templates: a category tree with a grid for the chosen category, and a flat
// list. Tab 0 is the tree and tab 1 the list, and other methods test for index 1.
void TfrmYJ_Cfmbyy::buildTemplatePages(QWidget* parent)
{
    m_ui.PageControl1 = new QTabWidget(parent);
    m_ui.PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* tsTree = new QWidget;
    tsTree->setObjectName(QStringLiteral("tsTree"));
    auto* treeLayout = new QVBoxLayout(tsTree);
    TrVwYzMblb = new QTreeWidget(tsTree);
    TrVwYzMblb->setObjectName(QStringLiteral("TrVwYzMblb"));
    TrVwYzMblb->setHeaderHidden(true);
    DBGridEhYzmb = chooserGrid("DBGridEhYzmb", tsTree);
    chooserColumns(DBGridEhYzmb, kChooserTemplateColumns);
    m_ui.EdtBz = new QLineEdit(tsTree);
    m_ui.EdtBz->setObjectName(QStringLiteral("EdtBz"));
    m_ui.EdtBz->setReadOnly(true);
    treeLayout->addWidget(TrVwYzMblb, 3);
    treeLayout->addWidget(DBGridEhYzmb, 2);
    treeLayout->addWidget(m_ui.EdtBz);
    m_ui.PageControl1->addTab(tsTree, QStringLiteral("树状形式"));
    auto* tsList = new QWidget;
    tsList->setObjectName(QStringLiteral("tsList"));
    auto* listLayout = new QVBoxLayout(tsList);
    // A plain view over a model, unlike the other grids, so that a filter can be put between the
    // view and the rows.
    m_ui.DBGridEhAllYzmb = new QTableView(tsList);
    m_ui.DBGridEhAllYzmb->setObjectName(QStringLiteral("DBGridEhAllYzmb"));
    m_ui.DBGridEhAllYzmb->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_ui.DBGridEhAllYzmb->setSelectionMode(QAbstractItemView::SingleSelection);
    m_ui.DBGridEhAllYzmb->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_allTemplates = new QStandardItemModel(0, int(std::size(kChooserListColumns)), m_ui.DBGridEhAllYzmb);
    for (int i = 0; i < int(std::size(kChooserListColumns)); ++i) {
        m_allTemplates->setHeaderData(i, Qt::Horizontal, QString::fromUtf8(kChooserListColumns[i].caption));
        // The same header convention as in chooserColumns: the caption to show, the field name
        // under Qt::UserRole.
        m_allTemplates->setHeaderData(i, Qt::Horizontal, QString::fromLatin1(kChooserListColumns[i].field),
                                      Qt::UserRole);
    }
    // Comes before GridFilterModel below, which works on a view that already has its rows.
    // Afterwards indexes for this view must be taken from its own model(), not from
    // m_allTemplates.
    m_ui.DBGridEhAllYzmb->setModel(m_allTemplates);
    listLayout->addWidget(m_ui.DBGridEhAllYzmb);
    m_ui.PageControl1->addTab(tsList, QStringLiteral("列表形式"));
    m_ui.DbGridEhFilter1 = new TDbGridEhFilter(this);
    m_ui.DbGridEhFilter1->DbGridEh = m_ui.DBGridEhAllYzmb;
    // The filter stands between the list and its rows from the start.
    GridFilterModel(m_ui.DBGridEhAllYzmb);
}

// The names are listed in the order western, items, herbal, the same order as the tab indexes 0, 1
// and 2 used in the switches further down.
void TfrmYJ_Cfmbyy::buildLinePages(QWidget* parent)
{
    const OrderLinePages p = BuildOrderLinePages(
        parent, {"PageControl2", {"TsXymx", "TsZlmx", "TsCymx"}, {"DBGridEhXYmx", "DBGridEhZlmx", "TsGridCymx"}, true},
        chooserPageGrid);
    m_ui.PageControl2 = p.tabs;
    m_ui.TsXymx = p.pages[OrderLinePages::Western];
    m_ui.TsZlmx = p.pages[OrderLinePages::Items];
    m_ui.TsCymx = p.pages[OrderLinePages::Herbal];
    m_ui.DBGridEhXYmx = p.grids[OrderLinePages::Western];
    m_ui.DBGridEhZlmx = p.grids[OrderLinePages::Items];
    m_ui.TsGridCymx = p.grids[OrderLinePages::Herbal];
    m_ui.ECmbZjyf = p.usage;
    // Usage, doses and advice display what the template says and are not for input here.
    m_ui.ECmbZjyf->setEnabled(false);
    m_ui.EdtTs = p.doses;
    m_ui.EdtTs->setReadOnly(true);
    m_ui.EdtYyzf = p.advice;
    m_ui.EdtYyzf->setReadOnly(true);
    // Five captions for each of three slots match the 15 columns set in chooserPageGrid. The
    // second caption of a slot belongs to the hidden id.
    QStringList captions;
    for (int i = 0; i < 3; ++i)
        captions << QStringLiteral("药品名称") << QStringLiteral("药品") << QStringLiteral("数量")
                 << QStringLiteral("单位") << QStringLiteral("用法");
    m_ui.TsGridCymx->setHorizontalHeaderLabels(captions);
}

// The layout is returned without a parent; the constructor places it between the template lines
// and the chosen lines.
QLayout* TfrmYJ_Cfmbyy::buildButtons()
{
    auto* buttons = new QHBoxLayout;
    auto button = [this, buttons](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        // Otherwise Enter in the dialog could press one of these buttons, and some of them close
        // it.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    m_ui.BtnSel = button("BtnSel", "↓ 添加");
    m_ui.BtnUnSel = button("BtnUnSel", "↑ 移除");
    m_ui.chkQX = new QCheckBox(QStringLiteral("全选"), this);
    m_ui.chkQX->setObjectName(QStringLiteral("chkQX"));
    buttons->addWidget(m_ui.chkQX);
    buttons->addStretch(1);
    m_ui.BtnFilter = button("BtnFilter", "过滤(&F)");
    m_ui.BtnRefresh = button("BtnRefresh", "刷新(&R)");
    BtnImport = button("BtnImport", "全部引用(&I)");
    m_ui.BtnSelImport = button("BtnSelImport", "选择引用(&S)");
    m_ui.BtnExit = button("BtnExit", "退出(&E)");
    return buttons;
}

void TfrmYJ_Cfmbyy::buildChosenPages(QWidget* parent)
{
    const OrderLinePages p = BuildOrderLinePages(parent,
                                                 {"PageControl3",
                                                  {"TsSelXymx", "TsSelZlmx", "TsSelCymx"},
                                                  {"DBGridEhSelXYmx", "DBGridEhSelZlmx", "TsGridSelCymx"},
                                                  false},
                                                 chooserPageGrid);
    m_ui.PageControl3 = p.tabs;
    // The user does not switch these pages directly: they follow the upper pages by index, so both
    // sets must keep the same order.
    m_ui.PageControl3->tabBar()->hide();
    m_ui.TsSelXymx = p.pages[OrderLinePages::Western];
    m_ui.TsSelZlmx = p.pages[OrderLinePages::Items];
    m_ui.TsSelCymx = p.pages[OrderLinePages::Herbal];
    m_ui.DBGridEhSelXYmx = p.grids[OrderLinePages::Western];
    m_ui.DBGridEhSelZlmx = p.grids[OrderLinePages::Items];
    // Chosen item lines have no use for ticks, so their tick column is hidden whatever the
    // setting.
    m_ui.DBGridEhSelZlmx->setColumnHidden(0, true);
    m_ui.TsGridSelCymx = p.grids[OrderLinePages::Herbal];
    m_ui.PageControl3->setMinimumHeight(120);
}

void TfrmYJ_Cfmbyy::connectActions()
{
    connect(TrVwYzMblb, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* node, QTreeWidgetItem*) { guarded([this, node] { TrVwYzMblbChange(node); }); });
    // Filling a grid moves its current cell. While m_filling is set that is ignored, and the
    // method that fills calls ShowTemplateLines itself once it is done.
    connect(DBGridEhYzmb, &QTableWidget::currentCellChanged, this, [this] {
        if (!m_filling)
            guarded([this] { ShowTemplateLines(); });
    });
    // Setting a model gives a view a new selection model, so this connection is good only for the
    // model in place now. Replacing the model later would need a new connection.
    connect(m_ui.DBGridEhAllYzmb->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (!m_filling)
            guarded([this] { ShowTemplateLines(); });
    });
    // Filter and refresh work on the flat list, hence enabled on page 1 only. The front page also
    // decides which template counts as current, so the lines are shown again.
    connect(m_ui.PageControl1, &QTabWidget::currentChanged, this, [this] {
        m_ui.BtnFilter->setEnabled(m_ui.PageControl1->currentIndex() == 1);
        m_ui.BtnRefresh->setEnabled(m_ui.PageControl1->currentIndex() == 1);
        guarded([this] { ShowTemplateLines(); });
    });
    // The index is -1 when no page is current, and then the lower pages stay where they are.
    connect(m_ui.PageControl2, &QTabWidget::currentChanged, this, [this](int index) {
        if (index >= 0)
            m_ui.PageControl3->setCurrentIndex(index);
    });
    connect(m_ui.BtnSel, &QPushButton::clicked, this, [this] { guarded([this] { BtnSelClick(); }); });
    connect(m_ui.BtnUnSel, &QPushButton::clicked, this, [this] { guarded([this] { BtnUnSelClick(); }); });
    connect(BtnImport, &QPushButton::clicked, this, [this] { guarded([this] { BtnImportClick(); }); });
    connect(m_ui.BtnSelImport, &QPushButton::clicked, this, [this] { guarded([this] { BtnSelImportClick(); }); });
    connect(m_ui.BtnExit, &QPushButton::clicked, this, &TfrmYJ_Cfmbyy::BtnExitClick);
    connect(m_ui.BtnFilter, &QPushButton::clicked, this, &TfrmYJ_Cfmbyy::BtnFilterClick);
    connect(m_ui.BtnRefresh, &QPushButton::clicked, this, &TfrmYJ_Cfmbyy::BtnRefreshClick);
    // The clicked signal comes from the user and not from setChecked, so the constructor's preset
    // does not start a reload.
    connect(m_ui.chkQX, &QCheckBox::clicked, this, [this] { guarded([this] { chkQXClick(); }); });
    // Double clicks add (the item grid only without tick selection) and remove.
    connect(m_ui.DBGridEhXYmx, &QTableWidget::cellDoubleClicked, this, [this] { guarded([this] { BtnSelClick(); }); });
    connect(m_ui.TsGridCymx, &QTableWidget::cellDoubleClicked, this, [this] { guarded([this] { BtnSelClick(); }); });
    connect(m_ui.DBGridEhZlmx, &QTableWidget::cellDoubleClicked, this, [this] {
        if (!m_settings.tickSelection)
            guarded([this] { BtnSelClick(); });
    });
    for (QTableWidget* g : {m_ui.DBGridEhSelXYmx, m_ui.DBGridEhSelZlmx, m_ui.TsGridSelCymx})
        connect(g, &QTableWidget::cellDoubleClicked, this, [this] { guarded([this] { BtnUnSelClick(); }); });
    // A tick in the item grid.
    connect(m_ui.DBGridEhZlmx, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // itemChanged also fires when ShowTemplateLines sets the check states; m_filling keeps
        // those from being written back.
        if (m_filling || item->column() != 0)
            return;
        // The tick is stored in m_lines because BtnSelImportClick reads FLAG00 from there and not
        // from the grid.
        const size_t row = size_t(item->row());
        if (row < m_lines.items.size())
            m_lines.items[row].insert(QStringLiteral("FLAG00"),
                                      item->checkState() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0"));
    });
}

// Meant to be called before the dialog is shown. The list is still empty then, so the page change
// triggers a reload that finds no template and stops. The fixed height replaces the minimum of 120
// set earlier.
void TfrmYJ_Cfmbyy::OpenOnListPage(int selectedPanelHeight)
{
    m_ui.PageControl1->setCurrentIndex(1);
    m_ui.PageControl3->setFixedHeight(selectedPanelHeight);
}

// Slots reach the database through here. Only DbError is handled; another kind of exception passes
// through.
void TfrmYJ_Cfmbyy::guarded(const std::function<void()>& run)
{
    // The dialog's statements only read (but the replacement): an error ends the action
    // with its message and the dialog goes on.
    try {
        run();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
}

// A window can get more than one show event, so m_shown limits the loading to the first. It is set
// before FormShow runs, so a show event arriving during the loading cannot start it again.
void TfrmYJ_Cfmbyy::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    guarded([this] { FormShow(); });
}

// Starts from an empty choice and loads in a set order: visible pages first, then the usage list,
// the category tree, the flat list, and at last the lines of the template in front.
void TfrmYJ_Cfmbyy::FormShow()
{
    m_chosen.clear();
    m_rules.SelectedLines.clear();
    m_ui.TsXymx->setEnabled(m_rules.ShowsWestern());
    m_ui.PageControl2->setTabVisible(0, m_rules.ShowsWestern());
    m_ui.PageControl2->setTabVisible(1, m_rules.ShowsItems());
    m_ui.PageControl2->setTabVisible(2, m_rules.ShowsHerbal());
    // Brings the first visible page forward, since a hidden page may have been the current one.
    // With western hidden and items shown, i = 1 is chosen.
    for (int i = 0; i < 3; ++i)
        if (m_ui.PageControl2->isTabVisible(i)) {
            m_ui.PageControl2->setCurrentIndex(i);
            break;
        }
    m_ui.BtnFilter->setEnabled(m_ui.PageControl1->currentIndex() == 1);
    m_ui.BtnRefresh->setEnabled(m_ui.PageControl1->currentIndex() == 1);
    // Filled before any lines are shown, because ShowTemplateLines selects a usage in this box by
    // its value.
    FillExpandComboBox(m_ui.ECmbZjyf, "vw_zs_cyzjyf", {}, "ypyfmc", "yfid00", 0, false);
    loadCategoryTree();
    // Filling the list makes its first row current. The signal is held back so that the explicit
    // call below loads the lines once.
    m_filling = true;
    fillAllTemplates(m_rules.AllTemplates());
    m_filling = false;
    ShowTemplateLines();
    // When choosing is hidden, the controls for single lines and the lower panel go, while import
    // of a full page and exit remain.
    const bool hidden = m_rules.ChoosingHidden();
    m_ui.BtnSel->setVisible(!hidden);
    m_ui.BtnUnSel->setVisible(!hidden);
    m_ui.BtnSelImport->setVisible(!hidden);
    m_ui.PageControl3->setVisible(!hidden);
    ShowSelectedLines();
}

// CategoryCodes is handed over with the tree; TrVwYzMblbChange later uses a node's absolute index
// to look its code up there, so tree and list must come from the same load.
void TfrmYJ_Cfmbyy::loadCategoryTree()
{
    CreateTreeView(m_rules.CategoryRows(), QStringLiteral("mblbmc"), false, false, CategoryCodes, TrVwYzMblb, {}, {},
                   QStringLiteral("mblbbh"));
    // No category is in focus at the start. If this signals a null node, TrVwYzMblbChange ignores
    // it.
    TrVwYzMblb->setCurrentItem(nullptr);
}

// Callers set m_filling first, because making the first row current would otherwise load the lines
// from within the fill.
void TfrmYJ_Cfmbyy::fillTemplates(QTableWidget* grid, DbResult rows)
{
    const std::vector<QVariantMap> r = chooserRows(rows);
    chooserFill(grid, kChooserTemplateColumns, r);
    // Column 0 carries the complete header row, including fields without a column such as MBID00.
    // frontTemplate reads it back from there.
    for (int i = 0; i < int(r.size()); ++i)
        grid->item(i, 0)->setData(Qt::UserRole, r[size_t(i)]);
    if (!r.empty())
        grid->setCurrentCell(0, 0);
}

void TfrmYJ_Cfmbyy::fillAllTemplates(DbResult rows)
{
    const std::vector<QVariantMap> r = chooserRows(rows);
    // Removes old rows but keeps the columns and their header data, which setRowCount(0) does not
    // touch.
    m_allTemplates->setRowCount(0);
    for (const QVariantMap& row : r) {
        QList<QStandardItem*> cells;
        for (const ChooserColumn& c : kChooserListColumns)
            cells << new QStandardItem(
                chooserCell(QString::fromLatin1(c.field), row.value(QString::fromLatin1(c.field))));
        // The same arrangement as in fillTemplates, so frontTemplate can treat both grids alike.
        cells.front()->setData(row, Qt::UserRole);
        m_allTemplates->appendRow(cells);
    }
    // The index has to come from the view's own model, which is the filter's and not
    // m_allTemplates. A view does not accept an index of another model.
    if (!r.empty())
        m_ui.DBGridEhAllYzmb->setCurrentIndex(m_ui.DBGridEhAllYzmb->model()->index(0, 0));
}

// Reads from whichever left page is in front. With no current row the map is empty, its MBID00 is
// then empty too, and ShowTemplateLines takes that as no template.
QVariantMap TfrmYJ_Cfmbyy::frontTemplate() const
{
    const QAbstractItemView* grid =
        m_ui.PageControl1->currentIndex() == 1 ? static_cast<QAbstractItemView*>(m_ui.DBGridEhAllYzmb) : DBGridEhYzmb;
    const QModelIndex at = grid->currentIndex();
    return at.isValid() ? at.siblingAtColumn(0).data(Qt::UserRole).toMap() : QVariantMap();
}

void TfrmYJ_Cfmbyy::TrVwYzMblbChange(QTreeWidgetItem* node)
{
    // A null node arrives when the tree loses its current item. The templates shown so far are
    // kept in that case.
    if (!node || node->text(0).isEmpty())
        return;
    const int index = TreeAbsoluteIndex(node);
    // An index outside the list gives an empty code instead of failing.
    const QString code = CategoryCodes.value(index);
    // Emptying and refilling the grid both move the current cell; with the signals ignored, the
    // lines are loaded once at the end.
    m_filling = true;
    DBGridEhYzmb->setRowCount(0);
    fillTemplates(DBGridEhYzmb, m_rules.TemplatesOf(code));
    m_filling = false;
    ShowTemplateLines();
}

int TfrmYJ_Cfmbyy::frontLinePage() const
{
    // With no current tab the index is -1, which is treated as the western page.
    return std::max(0, m_ui.PageControl2->currentIndex());
}

// Clears the rows and the grids together, so that no grid row is left pointing at a line that is
// gone.
void TfrmYJ_Cfmbyy::clearLinePages()
{
    m_lines = Lines();
    m_ui.DBGridEhXYmx->setRowCount(0);
    m_ui.DBGridEhZlmx->setRowCount(0);
    m_ui.TsGridCymx->setRowCount(0);
    // Back to the first usage, or to no selection when the box has no entries.
    m_ui.ECmbZjyf->setCurrentIndex(m_ui.ECmbZjyf->count() > 0 ? 0 : -1);
    m_ui.EdtTs->clear();
    m_ui.EdtYyzf->clear();
}

// One test serves both the red marking and the replacement offer, so a line shown in red is also
// one for which the offer is made.
bool TfrmYJ_Cfmbyy::lineUsable(const QVariantMap& line) const
{
    return TemplateDrugLineUsable(chooserValue(line, "TZRQ00"), chooserValue(line, "ZTBZ00"),
                                  chooserValue(line, "PDXH00"));
}

// Lays the lines out three to a grid row. With skipRepeated, a line with the same drug id as the
// line just before it is left out: ids A, A, B, A show as A, B, A. Repeats that are not adjacent
// stay.
void TfrmYJ_Cfmbyy::fillHerbal(QTableWidget* grid, const std::vector<QVariantMap>& lines, bool skipRepeated)
{
    grid->setRowCount(0);
    QString previous;
    int n = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const QVariantMap& l = lines[i];
        const QString id = chooserValue(l, "YPNM00");
        // The test on i keeps a first line with an empty id, which would otherwise equal the empty
        // start value of previous.
        if (skipRepeated && i > 0 && id == previous)
            continue;
        previous = id;
        // n counts the drugs placed, not the lines read, so skipped lines leave no gaps. The fifth
        // drug has n = 4: row 4 / 3 = 1, and slot 4 % 3 = 1, which starts at column 5.
        const int row = n / 3;
        const int col = (n % 3) * 5;
        if (grid->rowCount() <= row)
            grid->setRowCount(row + 1);
        const QStringList cells{chooserValue(l, "YPMC00"), id, chooserCell(QStringLiteral("JL0000"), l.value("JL0000")),
                                chooserValue(l, "JLDW00"), chooserValue(l, "XMYFMC")};
        for (int k = 0; k < 5; ++k)
            grid->setItem(row, col + k, new QTableWidgetItem(cells[k]));
        // Only the template grid marks unusable drugs, and only in the name cell; the grid of
        // chosen lines stays unmarked.
        if (grid == m_ui.TsGridCymx && !lineUsable(l))
            grid->item(row, col)->setForeground(Qt::red);
        ++n;
    }
}

// Reloads the pages from the database for the template in front. Ticks set by hand are lost here,
// because the item rows are read again.
void TfrmYJ_Cfmbyy::ShowTemplateLines()
{
    clearLinePages();
    const QVariantMap header = frontTemplate();
    CurrentTemplateId = chooserValue(header, "MBID00");
    m_ui.EdtBz->clear();
    // CurrentTemplateId is already updated, so an empty id also tells chkQXClick that there is
    // nothing to tick. The pages stay blank.
    if (CurrentTemplateId.isEmpty())
        return;
    const QString remark = chooserValue(header, "BZ0000");
    m_ui.EdtBz->setText(remark);
    DBGridEhYzmb->setToolTip(remark);
    // Covers the check states set below, whose itemChanged signals would otherwise reach the tick
    // handler.
    m_filling = true;
    if (m_rules.ShowsWestern()) {
        m_lines.western = chooserRows(m_rules.WesternLines(CurrentTemplateId));
        chooserFill(m_ui.DBGridEhXYmx, kChooserWesternColumns, m_lines.western);
        // chooserFill has put an item in each cell, so item(r, c) is not null here. The whole row
        // is coloured, unlike in the herbal grid.
        for (int r = 0; r < int(m_lines.western.size()); ++r)
            if (!lineUsable(m_lines.western[size_t(r)]))
                for (int c = 0; c < m_ui.DBGridEhXYmx->columnCount(); ++c)
                    m_ui.DBGridEhXYmx->item(r, c)->setForeground(Qt::red);
    }
    if (m_rules.ShowsItems()) {
        // The default tick goes into the query, and the check boxes below are set from the FLAG00
        // that comes back.
        m_lines.items = chooserRows(m_rules.ItemLines(CurrentTemplateId, ItemTickDefault));
        chooserFill(m_ui.DBGridEhZlmx, kChooserItemColumns, m_lines.items);
        for (int r = 0; r < int(m_lines.items.size()); ++r) {
            QTableWidgetItem* tick = m_ui.DBGridEhZlmx->item(r, 0);
            // The check box stands for the value, so its 0 or 1 text is removed.
            tick->setText({});
            tick->setFlags(m_settings.tickSelection ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::ItemIsEnabled);
            tick->setCheckState(chooserValue(m_lines.items[size_t(r)], "FLAG00") == QLatin1String("1") ? Qt::Checked
                                                                                                       : Qt::Unchecked);
        }
    }
    if (m_rules.ShowsHerbal()) {
        m_lines.herbal = chooserRows(m_rules.HerbalLines(CurrentTemplateId));
        fillHerbal(m_ui.TsGridCymx, m_lines.herbal, true);
        // Doses, advice and usage belong to the herbal prescription as a whole and are taken from
        // its first line. With no lines the fields stay as clearLinePages left them.
        if (!m_lines.herbal.empty()) {
            const QVariantMap& first = m_lines.herbal.front();
            m_ui.EdtTs->setText(chooserCell(QStringLiteral("TS0000"), first.value("TS0000")));
            m_ui.EdtYyzf->setText(chooserValue(first, "YYZF00"));
            m_ui.ECmbZjyf->selectValue(chooserValue(first, "YFID00"));
        }
    }
    m_filling = false;
    // The narcotic page brings forward the line page that has lines.
    if (m_rules.PageKind() == QLatin1String("7")) {
        // Western goes first when both have lines; with neither, the page in front does not
        // change.
        if (!m_lines.western.empty())
            m_ui.PageControl2->setCurrentIndex(0);
        else if (!m_lines.herbal.empty())
            m_ui.PageControl2->setCurrentIndex(2);
    }
}

// Reads the chosen lines again by id after each change, so the lower grids follow the id list and
// hold no state of their own.
void TfrmYJ_Cfmbyy::ShowSelectedLines()
{
    const QStringList& ids = m_rules.SelectedLines;
    m_selected = Lines();
    m_ui.DBGridEhSelXYmx->setRowCount(0);
    m_ui.DBGridEhSelZlmx->setRowCount(0);
    m_ui.TsGridSelCymx->setRowCount(0);
    if (m_rules.ShowsWestern()) {
        m_selected.western = chooserRows(m_rules.ChosenWesternLines(ids));
        chooserFill(m_ui.DBGridEhSelXYmx, kChooserWesternColumns, m_selected.western);
    }
    if (m_rules.ShowsItems()) {
        m_selected.items = chooserRows(m_rules.ChosenItemLines(ids));
        chooserFill(m_ui.DBGridEhSelZlmx, kChooserItemColumns, m_selected.items);
    }
    if (m_rules.ShowsHerbal()) {
        m_selected.herbal = chooserRows(m_rules.ChosenHerbalLines(ids));
        // Repeats are kept here, so a drug chosen on two lines takes two slots and both can be
        // seen.
        fillHerbal(m_ui.TsGridSelCymx, m_selected.herbal, false);
    }
}

// Returns a pointer into the given vector, valid until that vector is reloaded. The match is by
// the visible name, so of two lines with the same name the first is returned.
const QVariantMap* TfrmYJ_Cfmbyy::herbalLineOfCell(QTableWidget* grid, const std::vector<QVariantMap>& lines) const
{
    const int column = grid->currentColumn();
    // Name cells are the first of each slot: 0, 5 and 10. With no current cell the column is -1,
    // which also ends here.
    if (column != 0 && column != 5 && column != 10) {
        return nullptr;
    }
    const QTableWidgetItem* cell = grid->item(grid->currentRow(), column);
    // An unused slot in the last row has no item. Its empty name matches no line, not even one
    // whose own name is empty.
    const QString name = cell ? cell->text().trimmed() : QString();
    for (const QVariantMap& l : lines)
        if (!name.isEmpty() && chooserValue(l, "YPMC00") == name)
            return &l;
    return nullptr;
}

QString TfrmYJ_Cfmbyy::offeredLineId(const QVariantMap& line)
{
    // The id is copied before anything else: a replacement reloads m_lines, and line may refer to
    // an element of it.
    const QString id = chooserValue(line, "MXID00");
    // The offer is made only for an unusable line, and the pages are shown again only when the
    // offer returns true.
    if (!lineUsable(line) &&
        m_rules.OfferStoppedDrugSubstitute(chooserValue(line, "YPNM00"), id, chooserValue(line, "YPMC00")))
        reshowAfterReplacement(id);
    // The line keeps its id whatever became of the offer.
    return id;
}

// Reloads the lines so that the changed drug shows, then puts the focus back on the western row it
// was on. Row 3 is restored when at least four rows remain.
void TfrmYJ_Cfmbyy::reshowAfterReplacement(const QString& lineId)
{
    const int western = m_ui.DBGridEhXYmx->currentRow();
    ShowTemplateLines();
    if (western >= 0 && western < m_ui.DBGridEhXYmx->rowCount())
        m_ui.DBGridEhXYmx->setCurrentCell(western, 1);
    Q_UNUSED(lineId);
}

// Adds the line in focus on the front page to the id list, then refreshes the lower grids. The
// early returns leave the list as it was.
void TfrmYJ_Cfmbyy::BtnSelClick()
{
    switch (frontLinePage()) {
    case 0: {
        const int row = m_ui.DBGridEhXYmx->currentRow();
        // currentRow is -1 when nothing is in focus.
        if (row < 0 || row >= int(m_lines.western.size()))
            return;
        m_rules.AddLine(offeredLineId(m_lines.western[size_t(row)]));
        break;
    }
    case 2: {
        // The herbal page's drug column of the chosen drug ("名称" of one of the three).
        const int column = m_ui.TsGridCymx->currentColumn();
        // With no cell in focus the column is -1, so the same warning appears.
        if (column != 0 && column != 5 && column != 10) {
            ShowWarning(QStringLiteral("请选择中药药品后，再进行添加操作"));
            return;
        }
        const QVariantMap* line = herbalLineOfCell(m_ui.TsGridCymx, m_lines.herbal);
        if (!line)
            return;
        // The pointer leads into m_lines.herbal, which offeredLineId may reload. The copy keeps
        // the line valid during the call.
        const QVariantMap copy = *line;
        m_rules.AddLine(offeredLineId(copy));
        break;
    }
    default: {
        const int row = m_ui.DBGridEhZlmx->currentRow();
        if (row < 0 || row >= int(m_lines.items.size()))
            return;
        // Item lines are not drugs to be substituted, so their id is added without an offer.
        m_rules.AddLine(chooserValue(m_lines.items[size_t(row)], "MXID00"));
        break;
    }
    }
    ShowSelectedLines();
}

// The mirror of BtnSelClick for the lower pages. It works on m_selected and takes an id out of the
// list.
void TfrmYJ_Cfmbyy::BtnUnSelClick()
{
    switch (m_ui.PageControl3->currentIndex()) {
    case 0: {
        const int row = m_ui.DBGridEhSelXYmx->currentRow();
        if (row < 0 || row >= int(m_selected.western.size()))
            return;
        m_rules.RemoveLine(chooserValue(m_selected.western[size_t(row)], "MXID00"));
        break;
    }
    case 2: {
        // With nothing chosen it returns quietly; the warning about the column makes sense only
        // when there is a drug to point at.
        if (m_selected.herbal.empty())
            return;
        const int column = m_ui.TsGridSelCymx->currentColumn();
        if (column != 0 && column != 5 && column != 10) {
            ShowWarning(QStringLiteral("请选择中药药品后，再进行删除操作"));
            return;
        }
        const QVariantMap* line = herbalLineOfCell(m_ui.TsGridSelCymx, m_selected.herbal);
        if (!line)
            return;
        // No copy is needed as in BtnSelClick: m_selected is not reloaded until ShowSelectedLines
        // below.
        m_rules.RemoveLine(chooserValue(*line, "MXID00"));
        break;
    }
    default: {
        const int row = m_ui.DBGridEhSelZlmx->currentRow();
        if (row < 0 || row >= int(m_selected.items.size()))
            return;
        m_rules.RemoveLine(chooserValue(m_selected.items[size_t(row)], "MXID00"));
        break;
    }
    }
    ShowSelectedLines();
}

// Takes the lines of the front page without regard to focus, ticks or the list of chosen lines,
// and closes the dialog. An empty page closes it with an empty result.
void TfrmYJ_Cfmbyy::BtnImportClick()
{
    QStringList chosen;
    switch (frontLinePage()) {
    case 0: {
        // The loop runs over a copy because an accepted replacement reloads m_lines, which would
        // invalidate the iteration.
        const std::vector<QVariantMap> lines = m_lines.western;
        for (const QVariantMap& l : lines)
            chosen << offeredLineId(l);
        break;
    }
    case 2: {
        // Holds the repeated lines that fillHerbal left out of the grid as well, so more ids can
        // be returned than drugs are seen.
        const std::vector<QVariantMap> lines = m_lines.herbal;
        for (const QVariantMap& l : lines)
            chosen << offeredLineId(l);
        break;
    }
    // No offer is made for items, so m_lines cannot change during the loop and needs no copy.
    default:
        for (const QVariantMap& l : m_lines.items)
            chosen << chooserValue(l, "MXID00");
        break;
    }
    finish(chosen);
}

// Without tick selection the result is the collected id list, which can hold lines from several
// templates and pages. With it, the ticked items of the current template count, and only while the
// item page is in front; on another page the result is empty. Ticks 1, 0, 1 return the first and
// third ids.
void TfrmYJ_Cfmbyy::BtnSelImportClick()
{
    QStringList chosen;
    if (!m_settings.tickSelection) {
        chosen = m_rules.SelectedLines;
    } else if (frontLinePage() == 1) {
        for (const QVariantMap& l : m_lines.items)
            if (chooserValue(l, "FLAG00") == QLatin1String("1"))
                chosen << chooserValue(l, "MXID00");
    }
    finish(chosen);
}

// Ends with accept as well, so the dialog's result code does not tell exit from import; an empty
// Chosen() does.
void TfrmYJ_Cfmbyy::BtnExitClick()
{
    finish({});
}

// The ids are stored before accept, so they are in place when the modal call returns. Closing by
// the title bar does not pass here and leaves m_chosen as FormShow emptied it.
void TfrmYJ_Cfmbyy::finish(const QStringList& chosen)
{
    m_chosen = chosen;
    accept();
}

void TfrmYJ_Cfmbyy::chkQXClick()
{
    // With no template in front there are no lines to tick, and the box just keeps its new state.
    if (CurrentTemplateId.isEmpty())
        return;
    // The ticks of this template only; the next template takes the parameter's default.
    const QString tick = m_ui.chkQX->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    // ShowTemplateLines takes its ticks from ItemTickDefault, so the value is swapped for one
    // reload and then put back. With a default of 0 and the box checked, this template loads
    // ticked and the next one unticked.
    const QString keep = ItemTickDefault;
    ItemTickDefault = tick;
    ShowTemplateLines();
    ItemTickDefault = keep;
}

// Works on the column in focus in the flat list; the button is enabled only while that page is in
// front.
void TfrmYJ_Cfmbyy::BtnFilterClick()
{
    m_ui.DbGridEhFilter1->FilterCurrentColumn();
}

// Removes the filter but does not ask m_rules for the templates again, so the list keeps the rows
// read in FormShow.
void TfrmYJ_Cfmbyy::BtnRefreshClick()
{
    m_ui.DbGridEhFilter1->ClearFilter();
}
