#include "templates/TfrmYJ_Cfmbyy.h"

#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "core/DataModule.h"
#include "core/DbError.h"
#include "core/MessageBoxes.h"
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

struct ChooserColumn {
    const char* field;
    const char* caption;
};

const ChooserColumn kChooserTemplateColumns[] = {{"MBMC00", "模板名称"}, {"BZ0000", "备注"}, {"CJRQ00", "创建日期"}};
const ChooserColumn kChooserListColumns[] = {{"MBMC00", "模板名称"}, {"BZ0000", "备注"}, {"CJRQ00", "创建日期"},
                                             {"PYSM00", "拼音码"}, {"WBSM00", "五笔码"}};
const ChooserColumn kChooserWesternColumns[] = {
    {"ZB0000", "组"},          {"YPMC00", "药品名称"}, {"YPGG00", "药品规格"}, {"JL0000", "单次剂量 数量"},
    {"JLDW00", "单次剂量 单位"}, {"YPYFMC", "用法"},     {"PCMC00", "频次"},     {"YYSJ00", "用药疗程 数量"},
    {"YYSJDW", "用药疗程 单位"}, {"MZDWSL", "药品总量 数量"}, {"MZFYDW", "药品总量 单位"}, {"YYZF00", "嘱咐"}};
const ChooserColumn kChooserItemColumns[] = {
    {"FLAG00", "选择"}, {"CLBZ00", "长临"},         {"ZLXMJC", "项目名称"},      {"PCMC00", "频次"},
    {"MCSL00", "每次执行 数量"}, {"DW0000", "每次执行 单位"}, {"TS0000", "持续时间 数量"}, {"TSDW00", "持续时间 单位"},
    {"BZ0000", "备注"}};

// A number as the grids show it: without trailing zeros.
QString chooserCell(const QString& field, const QVariant& v)
{
    QString t = v.isNull() ? QString() : v.toString().trimmed();
    if (field == QLatin1String("CLBZ00"))
        return t == QLatin1String("0") ? QStringLiteral("长") : t == QLatin1String("1") ? QStringLiteral("临") : t;
    if (field == QLatin1String("ZB0000") || field == QLatin1String("FLAG00"))
        return t;
    if (t.contains(u'.') && !t.isEmpty() && (t[0].isDigit() || t[0] == u'-')) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.'))
            t.chop(1);
    }
    return t;
}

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

template <size_t N>
void chooserColumns(QTableWidget* g, const ChooserColumn (&columns)[N])
{
    g->setColumnCount(int(N));
    QStringList captions;
    for (const ChooserColumn& c : columns)
        captions << QString::fromUtf8(c.caption);
    g->setHorizontalHeaderLabels(captions);
    for (int i = 0; i < int(N); ++i)
        g->horizontalHeaderItem(i)->setData(Qt::UserRole, QString::fromLatin1(columns[i].field));
}

// Every row of a result as field → value.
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

QString chooserValue(const QVariantMap& row, const char* field)
{
    return row.value(QString::fromLatin1(field)).toString().trimmed();
}

}  // namespace

TfrmYJ_Cfmbyy::TfrmYJ_Cfmbyy(const QString& pageKind, const QString& pharmacyCode, QWidget* parent)
    : QDialog(parent), m_rules(frmDB->DBHis, pageKind, pharmacyCode)
{
    setObjectName(QStringLiteral("frmYJ_Cfmbyy"));
    setWindowTitle(QStringLiteral("引用医师事先定义好的模板"));
    resize(1100, 700);
    setWindowState(windowState() | Qt::WindowMaximized);
    buildLayout();
    // Creation: the two parameters of the item lines' ticks.
    m_settings = ReadTemplateChooserSettings();
    ItemTickDefault = m_settings.itemTickDefault;
    chkQX->setEnabled(m_settings.tickSelection);
    chkQX->setChecked(chkQX->isEnabled() && ItemTickDefault == QLatin1String("1"));
    DBGridEhZlmx->setColumnHidden(0, !m_settings.tickSelection);
}

TfrmYJ_Cfmbyy::~TfrmYJ_Cfmbyy() = default;

void TfrmYJ_Cfmbyy::buildLayout()
{
    auto* split = new QSplitter(Qt::Horizontal, this);
    PageControl1 = new QTabWidget(split);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* tsTree = new QWidget;
    tsTree->setObjectName(QStringLiteral("tsTree"));
    auto* treeLayout = new QVBoxLayout(tsTree);
    TrVwYzMblb = new QTreeWidget(tsTree);
    TrVwYzMblb->setObjectName(QStringLiteral("TrVwYzMblb"));
    TrVwYzMblb->setHeaderHidden(true);
    DBGridEhYzmb = chooserGrid("DBGridEhYzmb", tsTree);
    chooserColumns(DBGridEhYzmb, kChooserTemplateColumns);
    EdtBz = new QLineEdit(tsTree);
    EdtBz->setObjectName(QStringLiteral("EdtBz"));
    EdtBz->setReadOnly(true);
    treeLayout->addWidget(TrVwYzMblb, 3);
    treeLayout->addWidget(DBGridEhYzmb, 2);
    treeLayout->addWidget(EdtBz);
    PageControl1->addTab(tsTree, QStringLiteral("树状形式"));
    auto* tsList = new QWidget;
    tsList->setObjectName(QStringLiteral("tsList"));
    auto* listLayout = new QVBoxLayout(tsList);
    DBGridEhAllYzmb = new QTableView(tsList);
    DBGridEhAllYzmb->setObjectName(QStringLiteral("DBGridEhAllYzmb"));
    DBGridEhAllYzmb->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEhAllYzmb->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEhAllYzmb->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_allTemplates = new QStandardItemModel(0, int(std::size(kChooserListColumns)), DBGridEhAllYzmb);
    for (int i = 0; i < int(std::size(kChooserListColumns)); ++i) {
        m_allTemplates->setHeaderData(i, Qt::Horizontal, QString::fromUtf8(kChooserListColumns[i].caption));
        m_allTemplates->setHeaderData(i, Qt::Horizontal, QString::fromLatin1(kChooserListColumns[i].field),
                                      Qt::UserRole);
    }
    DBGridEhAllYzmb->setModel(m_allTemplates);
    listLayout->addWidget(DBGridEhAllYzmb);
    PageControl1->addTab(tsList, QStringLiteral("列表形式"));
    DbGridEhFilter1 = new TDbGridEhFilter(this);
    DbGridEhFilter1->DbGridEh = DBGridEhAllYzmb;
    // The filter stands between the list and its rows from the start.
    GridFilterModel(DBGridEhAllYzmb);

    auto* right = new QWidget(split);
    auto* rightLayout = new QVBoxLayout(right);
    PageControl2 = new QTabWidget(right);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    TsXymx = new QWidget;
    TsXymx->setObjectName(QStringLiteral("TsXymx"));
    DBGridEhXYmx = chooserGrid("DBGridEhXYmx", TsXymx);
    chooserColumns(DBGridEhXYmx, kChooserWesternColumns);
    (new QVBoxLayout(TsXymx))->addWidget(DBGridEhXYmx);
    TsZlmx = new QWidget;
    TsZlmx->setObjectName(QStringLiteral("TsZlmx"));
    DBGridEhZlmx = chooserGrid("DBGridEhZlmx", TsZlmx);
    chooserColumns(DBGridEhZlmx, kChooserItemColumns);
    (new QVBoxLayout(TsZlmx))->addWidget(DBGridEhZlmx);
    TsCymx = new QWidget;
    TsCymx->setObjectName(QStringLiteral("TsCymx"));
    auto* herbalLayout = new QVBoxLayout(TsCymx);
    TsGridCymx = chooserGrid("TsGridCymx", TsCymx);
    TsGridCymx->setSelectionBehavior(QAbstractItemView::SelectItems);
    herbalLayout->addWidget(TsGridCymx);
    auto* herbalPanel = new QHBoxLayout;
    ECmbZjyf = new TExpandComboBox(TsCymx);
    ECmbZjyf->setObjectName(QStringLiteral("ECmbZjyf"));
    ECmbZjyf->setEnabled(false);
    EdtTs = new QLineEdit(TsCymx);
    EdtTs->setObjectName(QStringLiteral("EdtTs"));
    EdtTs->setReadOnly(true);
    EdtYyzf = new QLineEdit(TsCymx);
    EdtYyzf->setObjectName(QStringLiteral("EdtYyzf"));
    EdtYyzf->setReadOnly(true);
    herbalPanel->addWidget(new QLabel(QStringLiteral("草药整剂用法"), TsCymx));
    herbalPanel->addWidget(ECmbZjyf);
    herbalPanel->addWidget(new QLabel(QStringLiteral("帖数"), TsCymx));
    herbalPanel->addWidget(EdtTs);
    herbalPanel->addWidget(new QLabel(QStringLiteral("嘱咐"), TsCymx));
    herbalPanel->addWidget(EdtYyzf, 1);
    herbalLayout->addLayout(herbalPanel);
    PageControl2->addTab(TsXymx, QStringLiteral("西成药"));
    PageControl2->addTab(TsZlmx, QStringLiteral("诊疗"));
    PageControl2->addTab(TsCymx, QStringLiteral("中药"));
    for (QTableWidget* g : {TsGridCymx}) {
        g->setColumnCount(15);
        QStringList captions;
        for (int i = 0; i < 3; ++i)
            captions << QStringLiteral("药品名称") << QStringLiteral("药品") << QStringLiteral("数量")
                     << QStringLiteral("单位") << QStringLiteral("用法");
        g->setHorizontalHeaderLabels(captions);
        for (int i = 0; i < 3; ++i)
            g->setColumnHidden(i * 5 + 1, true);
    }

    auto* buttons = new QHBoxLayout;
    auto button = [this, buttons](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    BtnSel = button("BtnSel", "↓ 添加");
    BtnUnSel = button("BtnUnSel", "↑ 移除");
    chkQX = new QCheckBox(QStringLiteral("全选"), this);
    chkQX->setObjectName(QStringLiteral("chkQX"));
    buttons->addWidget(chkQX);
    buttons->addStretch(1);
    BtnFilter = button("BtnFilter", "过滤(&F)");
    BtnRefresh = button("BtnRefresh", "刷新(&R)");
    BtnImport = button("BtnImport", "全部引用(&I)");
    BtnSelImport = button("BtnSelImport", "选择引用(&S)");
    BtnExit = button("BtnExit", "退出(&E)");

    PageControl3 = new QTabWidget(right);
    PageControl3->setObjectName(QStringLiteral("PageControl3"));
    PageControl3->tabBar()->hide();
    TsSelXymx = new QWidget;
    TsSelXymx->setObjectName(QStringLiteral("TsSelXymx"));
    DBGridEhSelXYmx = chooserGrid("DBGridEhSelXYmx", TsSelXymx);
    chooserColumns(DBGridEhSelXYmx, kChooserWesternColumns);
    (new QVBoxLayout(TsSelXymx))->addWidget(DBGridEhSelXYmx);
    TsSelZlmx = new QWidget;
    TsSelZlmx->setObjectName(QStringLiteral("TsSelZlmx"));
    DBGridEhSelZlmx = chooserGrid("DBGridEhSelZlmx", TsSelZlmx);
    chooserColumns(DBGridEhSelZlmx, kChooserItemColumns);
    DBGridEhSelZlmx->setColumnHidden(0, true);
    (new QVBoxLayout(TsSelZlmx))->addWidget(DBGridEhSelZlmx);
    TsSelCymx = new QWidget;
    TsSelCymx->setObjectName(QStringLiteral("TsSelCymx"));
    TsGridSelCymx = chooserGrid("TsGridSelCymx", TsSelCymx);
    TsGridSelCymx->setSelectionBehavior(QAbstractItemView::SelectItems);
    TsGridSelCymx->setColumnCount(15);
    for (int i = 0; i < 3; ++i)
        TsGridSelCymx->setColumnHidden(i * 5 + 1, true);
    (new QVBoxLayout(TsSelCymx))->addWidget(TsGridSelCymx);
    PageControl3->addTab(TsSelXymx, QStringLiteral("西成药"));
    PageControl3->addTab(TsSelZlmx, QStringLiteral("诊疗"));
    PageControl3->addTab(TsSelCymx, QStringLiteral("中药"));
    PageControl3->setMinimumHeight(120);

    rightLayout->addWidget(PageControl2, 3);
    rightLayout->addLayout(buttons);
    rightLayout->addWidget(PageControl3, 2);
    split->addWidget(PageControl1);
    split->addWidget(right);
    split->setStretchFactor(1, 3);
    (new QVBoxLayout(this))->addWidget(split);

    connect(TrVwYzMblb, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* node, QTreeWidgetItem*) { guarded([this, node] { TrVwYzMblbChange(node); }); });
    connect(DBGridEhYzmb, &QTableWidget::currentCellChanged, this, [this] {
        if (!m_filling)
            guarded([this] { ShowTemplateLines(); });
    });
    connect(DBGridEhAllYzmb->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (!m_filling)
            guarded([this] { ShowTemplateLines(); });
    });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        BtnFilter->setEnabled(PageControl1->currentIndex() == 1);
        BtnRefresh->setEnabled(PageControl1->currentIndex() == 1);
        guarded([this] { ShowTemplateLines(); });
    });
    connect(PageControl2, &QTabWidget::currentChanged, this, [this](int index) {
        if (index >= 0)
            PageControl3->setCurrentIndex(index);
    });
    connect(BtnSel, &QPushButton::clicked, this, [this] { guarded([this] { BtnSelClick(); }); });
    connect(BtnUnSel, &QPushButton::clicked, this, [this] { guarded([this] { BtnUnSelClick(); }); });
    connect(BtnImport, &QPushButton::clicked, this, [this] { guarded([this] { BtnImportClick(); }); });
    connect(BtnSelImport, &QPushButton::clicked, this, [this] { guarded([this] { BtnSelImportClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, &TfrmYJ_Cfmbyy::BtnExitClick);
    connect(BtnFilter, &QPushButton::clicked, this, &TfrmYJ_Cfmbyy::BtnFilterClick);
    connect(BtnRefresh, &QPushButton::clicked, this, &TfrmYJ_Cfmbyy::BtnRefreshClick);
    connect(chkQX, &QCheckBox::clicked, this, [this] { guarded([this] { chkQXClick(); }); });
    // Double clicks add (the item grid only without tick selection) and remove.
    connect(DBGridEhXYmx, &QTableWidget::cellDoubleClicked, this, [this] { guarded([this] { BtnSelClick(); }); });
    connect(TsGridCymx, &QTableWidget::cellDoubleClicked, this, [this] { guarded([this] { BtnSelClick(); }); });
    connect(DBGridEhZlmx, &QTableWidget::cellDoubleClicked, this, [this] {
        if (!m_settings.tickSelection)
            guarded([this] { BtnSelClick(); });
    });
    for (QTableWidget* g : {DBGridEhSelXYmx, DBGridEhSelZlmx, TsGridSelCymx})
        connect(g, &QTableWidget::cellDoubleClicked, this, [this] { guarded([this] { BtnUnSelClick(); }); });
    // A tick in the item grid.
    connect(DBGridEhZlmx, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_filling || item->column() != 0)
            return;
        const size_t row = size_t(item->row());
        if (row < m_lines.items.size())
            m_lines.items[row].insert(QStringLiteral("FLAG00"),
                                      item->checkState() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0"));
    });
}

void TfrmYJ_Cfmbyy::OpenOnListPage(int selectedPanelHeight)
{
    PageControl1->setCurrentIndex(1);
    PageControl3->setFixedHeight(selectedPanelHeight);
}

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

void TfrmYJ_Cfmbyy::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    guarded([this] { FormShow(); });
}

void TfrmYJ_Cfmbyy::FormShow()
{
    m_chosen.clear();
    m_rules.SelectedLines.clear();
    TsXymx->setEnabled(m_rules.ShowsWestern());
    PageControl2->setTabVisible(0, m_rules.ShowsWestern());
    PageControl2->setTabVisible(1, m_rules.ShowsItems());
    PageControl2->setTabVisible(2, m_rules.ShowsHerbal());
    for (int i = 0; i < 3; ++i)
        if (PageControl2->isTabVisible(i)) {
            PageControl2->setCurrentIndex(i);
            break;
        }
    BtnFilter->setEnabled(PageControl1->currentIndex() == 1);
    BtnRefresh->setEnabled(PageControl1->currentIndex() == 1);
    FillExpandComboBox(ECmbZjyf, "vw_zs_cyzjyf", {}, "ypyfmc", "yfid00", 0, false);
    loadCategoryTree();
    m_filling = true;
    fillAllTemplates(m_rules.AllTemplates());
    m_filling = false;
    ShowTemplateLines();
    const bool hidden = m_rules.ChoosingHidden();
    BtnSel->setVisible(!hidden);
    BtnUnSel->setVisible(!hidden);
    BtnSelImport->setVisible(!hidden);
    PageControl3->setVisible(!hidden);
    ShowSelectedLines();
}

void TfrmYJ_Cfmbyy::loadCategoryTree()
{
    CreateTreeView(m_rules.CategoryRows(), QStringLiteral("mblbmc"), false, false, CategoryCodes, TrVwYzMblb, {}, {},
                   QStringLiteral("mblbbh"));
    TrVwYzMblb->setCurrentItem(nullptr);
}

void TfrmYJ_Cfmbyy::fillTemplates(QTableWidget* grid, DbResult rows)
{
    const std::vector<QVariantMap> r = chooserRows(rows);
    chooserFill(grid, kChooserTemplateColumns, r);
    for (int i = 0; i < int(r.size()); ++i)
        grid->item(i, 0)->setData(Qt::UserRole, r[size_t(i)]);
    if (!r.empty())
        grid->setCurrentCell(0, 0);
}

void TfrmYJ_Cfmbyy::fillAllTemplates(DbResult rows)
{
    const std::vector<QVariantMap> r = chooserRows(rows);
    m_allTemplates->setRowCount(0);
    for (const QVariantMap& row : r) {
        QList<QStandardItem*> cells;
        for (const ChooserColumn& c : kChooserListColumns)
            cells << new QStandardItem(chooserCell(QString::fromLatin1(c.field), row.value(QString::fromLatin1(c.field))));
        cells.front()->setData(row, Qt::UserRole);
        m_allTemplates->appendRow(cells);
    }
    if (!r.empty())
        DBGridEhAllYzmb->setCurrentIndex(DBGridEhAllYzmb->model()->index(0, 0));
}

QVariantMap TfrmYJ_Cfmbyy::frontTemplate() const
{
    const QAbstractItemView* grid =
        PageControl1->currentIndex() == 1 ? static_cast<QAbstractItemView*>(DBGridEhAllYzmb) : DBGridEhYzmb;
    const QModelIndex at = grid->currentIndex();
    return at.isValid() ? at.siblingAtColumn(0).data(Qt::UserRole).toMap() : QVariantMap();
}

void TfrmYJ_Cfmbyy::TrVwYzMblbChange(QTreeWidgetItem* node)
{
    if (!node || node->text(0).isEmpty())
        return;
    const int index = TreeAbsoluteIndex(node);
    const QString code = CategoryCodes.value(index);
    m_filling = true;
    DBGridEhYzmb->setRowCount(0);
    fillTemplates(DBGridEhYzmb, m_rules.TemplatesOf(code));
    m_filling = false;
    ShowTemplateLines();
}

int TfrmYJ_Cfmbyy::frontLinePage() const
{
    return std::max(0, PageControl2->currentIndex());
}

void TfrmYJ_Cfmbyy::clearLinePages()
{
    m_lines = Lines();
    DBGridEhXYmx->setRowCount(0);
    DBGridEhZlmx->setRowCount(0);
    TsGridCymx->setRowCount(0);
    ECmbZjyf->setCurrentIndex(ECmbZjyf->count() > 0 ? 0 : -1);
    EdtTs->clear();
    EdtYyzf->clear();
}

bool TfrmYJ_Cfmbyy::lineUsable(const QVariantMap& line) const
{
    return TemplateDrugLineUsable(chooserValue(line, "TZRQ00"), chooserValue(line, "ZTBZ00"),
                                  chooserValue(line, "PDXH00"));
}

void TfrmYJ_Cfmbyy::fillHerbal(QTableWidget* grid, const std::vector<QVariantMap>& lines, bool skipRepeated)
{
    grid->setRowCount(0);
    QString previous;
    int n = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const QVariantMap& l = lines[i];
        const QString id = chooserValue(l, "YPNM00");
        if (skipRepeated && i > 0 && id == previous)
            continue;
        previous = id;
        const int row = n / 3;
        const int col = (n % 3) * 5;
        if (grid->rowCount() <= row)
            grid->setRowCount(row + 1);
        const QStringList cells{chooserValue(l, "YPMC00"), id, chooserCell(QStringLiteral("JL0000"), l.value("JL0000")),
                                chooserValue(l, "JLDW00"), chooserValue(l, "XMYFMC")};
        for (int k = 0; k < 5; ++k)
            grid->setItem(row, col + k, new QTableWidgetItem(cells[k]));
        if (grid == TsGridCymx && !lineUsable(l))
            grid->item(row, col)->setForeground(Qt::red);
        ++n;
    }
}

void TfrmYJ_Cfmbyy::ShowTemplateLines()
{
    clearLinePages();
    const QVariantMap header = frontTemplate();
    CurrentTemplateId = chooserValue(header, "MBID00");
    EdtBz->clear();
    if (CurrentTemplateId.isEmpty())
        return;
    const QString remark = chooserValue(header, "BZ0000");
    EdtBz->setText(remark);
    DBGridEhYzmb->setToolTip(remark);
    m_filling = true;
    if (m_rules.ShowsWestern()) {
        m_lines.western = chooserRows(m_rules.WesternLines(CurrentTemplateId));
        chooserFill(DBGridEhXYmx, kChooserWesternColumns, m_lines.western);
        for (int r = 0; r < int(m_lines.western.size()); ++r)
            if (!lineUsable(m_lines.western[size_t(r)]))
                for (int c = 0; c < DBGridEhXYmx->columnCount(); ++c)
                    DBGridEhXYmx->item(r, c)->setForeground(Qt::red);
    }
    if (m_rules.ShowsItems()) {
        m_lines.items = chooserRows(m_rules.ItemLines(CurrentTemplateId, ItemTickDefault));
        chooserFill(DBGridEhZlmx, kChooserItemColumns, m_lines.items);
        for (int r = 0; r < int(m_lines.items.size()); ++r) {
            QTableWidgetItem* tick = DBGridEhZlmx->item(r, 0);
            tick->setText({});
            tick->setFlags(m_settings.tickSelection ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::ItemIsEnabled);
            tick->setCheckState(chooserValue(m_lines.items[size_t(r)], "FLAG00") == QLatin1String("1") ? Qt::Checked
                                                                                                        : Qt::Unchecked);
        }
    }
    if (m_rules.ShowsHerbal()) {
        m_lines.herbal = chooserRows(m_rules.HerbalLines(CurrentTemplateId));
        fillHerbal(TsGridCymx, m_lines.herbal, true);
        if (!m_lines.herbal.empty()) {
            const QVariantMap& first = m_lines.herbal.front();
            EdtTs->setText(chooserCell(QStringLiteral("TS0000"), first.value("TS0000")));
            EdtYyzf->setText(chooserValue(first, "YYZF00"));
            ECmbZjyf->selectValue(chooserValue(first, "YFID00"));
        }
    }
    m_filling = false;
    // The narcotic page brings forward the line page that has lines.
    if (m_rules.PageKind() == QLatin1String("7")) {
        if (!m_lines.western.empty())
            PageControl2->setCurrentIndex(0);
        else if (!m_lines.herbal.empty())
            PageControl2->setCurrentIndex(2);
    }
}

void TfrmYJ_Cfmbyy::ShowSelectedLines()
{
    const QStringList& ids = m_rules.SelectedLines;
    m_selected = Lines();
    DBGridEhSelXYmx->setRowCount(0);
    DBGridEhSelZlmx->setRowCount(0);
    TsGridSelCymx->setRowCount(0);
    if (m_rules.ShowsWestern()) {
        m_selected.western = chooserRows(m_rules.ChosenWesternLines(ids));
        chooserFill(DBGridEhSelXYmx, kChooserWesternColumns, m_selected.western);
    }
    if (m_rules.ShowsItems()) {
        m_selected.items = chooserRows(m_rules.ChosenItemLines(ids));
        chooserFill(DBGridEhSelZlmx, kChooserItemColumns, m_selected.items);
    }
    if (m_rules.ShowsHerbal()) {
        m_selected.herbal = chooserRows(m_rules.ChosenHerbalLines(ids));
        fillHerbal(TsGridSelCymx, m_selected.herbal, false);
    }
}

const QVariantMap* TfrmYJ_Cfmbyy::herbalLineOfCell(QTableWidget* grid, const std::vector<QVariantMap>& lines) const
{
    const int column = grid->currentColumn();
    if (column != 0 && column != 5 && column != 10) {
        return nullptr;
    }
    const QTableWidgetItem* cell = grid->item(grid->currentRow(), column);
    const QString name = cell ? cell->text().trimmed() : QString();
    for (const QVariantMap& l : lines)
        if (!name.isEmpty() && chooserValue(l, "YPMC00") == name)
            return &l;
    return nullptr;
}

QString TfrmYJ_Cfmbyy::offeredLineId(const QVariantMap& line)
{
    const QString id = chooserValue(line, "MXID00");
    if (!lineUsable(line) && m_rules.OfferStoppedDrugSubstitute(chooserValue(line, "YPNM00"), id,
                                                                chooserValue(line, "YPMC00")))
        reshowAfterReplacement(id);
    // The line keeps its id whatever became of the offer.
    return id;
}

void TfrmYJ_Cfmbyy::reshowAfterReplacement(const QString& lineId)
{
    const int western = DBGridEhXYmx->currentRow();
    ShowTemplateLines();
    if (western >= 0 && western < DBGridEhXYmx->rowCount())
        DBGridEhXYmx->setCurrentCell(western, 1);
    Q_UNUSED(lineId);
}

void TfrmYJ_Cfmbyy::BtnSelClick()
{
    switch (frontLinePage()) {
    case 0: {
        const int row = DBGridEhXYmx->currentRow();
        if (row < 0 || row >= int(m_lines.western.size()))
            return;
        m_rules.AddLine(offeredLineId(m_lines.western[size_t(row)]));
        break;
    }
    case 2: {
        // The herbal page's drug column of the chosen drug ("名称" of one of the three).
        const int column = TsGridCymx->currentColumn();
        if (column != 0 && column != 5 && column != 10) {
            ShowWarning(QStringLiteral("请选择中药药品后，再进行添加操作"));
            return;
        }
        const QVariantMap* line = herbalLineOfCell(TsGridCymx, m_lines.herbal);
        if (!line)
            return;
        const QVariantMap copy = *line;
        m_rules.AddLine(offeredLineId(copy));
        break;
    }
    default: {
        const int row = DBGridEhZlmx->currentRow();
        if (row < 0 || row >= int(m_lines.items.size()))
            return;
        m_rules.AddLine(chooserValue(m_lines.items[size_t(row)], "MXID00"));
        break;
    }
    }
    ShowSelectedLines();
}

void TfrmYJ_Cfmbyy::BtnUnSelClick()
{
    switch (PageControl3->currentIndex()) {
    case 0: {
        const int row = DBGridEhSelXYmx->currentRow();
        if (row < 0 || row >= int(m_selected.western.size()))
            return;
        m_rules.RemoveLine(chooserValue(m_selected.western[size_t(row)], "MXID00"));
        break;
    }
    case 2: {
        if (m_selected.herbal.empty())
            return;
        const int column = TsGridSelCymx->currentColumn();
        if (column != 0 && column != 5 && column != 10) {
            ShowWarning(QStringLiteral("请选择中药药品后，再进行删除操作"));
            return;
        }
        const QVariantMap* line = herbalLineOfCell(TsGridSelCymx, m_selected.herbal);
        if (!line)
            return;
        m_rules.RemoveLine(chooserValue(*line, "MXID00"));
        break;
    }
    default: {
        const int row = DBGridEhSelZlmx->currentRow();
        if (row < 0 || row >= int(m_selected.items.size()))
            return;
        m_rules.RemoveLine(chooserValue(m_selected.items[size_t(row)], "MXID00"));
        break;
    }
    }
    ShowSelectedLines();
}

void TfrmYJ_Cfmbyy::BtnImportClick()
{
    QStringList chosen;
    switch (frontLinePage()) {
    case 0: {
        const std::vector<QVariantMap> lines = m_lines.western;
        for (const QVariantMap& l : lines)
            chosen << offeredLineId(l);
        break;
    }
    case 2: {
        const std::vector<QVariantMap> lines = m_lines.herbal;
        for (const QVariantMap& l : lines)
            chosen << offeredLineId(l);
        break;
    }
    default:
        for (const QVariantMap& l : m_lines.items)
            chosen << chooserValue(l, "MXID00");
        break;
    }
    finish(chosen);
}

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

void TfrmYJ_Cfmbyy::BtnExitClick()
{
    finish({});
}

void TfrmYJ_Cfmbyy::finish(const QStringList& chosen)
{
    m_chosen = chosen;
    accept();
}

void TfrmYJ_Cfmbyy::chkQXClick()
{
    if (CurrentTemplateId.isEmpty())
        return;
    // The ticks of this template only; the next template takes the parameter's default.
    const QString tick = chkQX->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    const QString keep = ItemTickDefault;
    ItemTickDefault = tick;
    ShowTemplateLines();
    ItemTickDefault = keep;
}

void TfrmYJ_Cfmbyy::BtnFilterClick()
{
    DbGridEhFilter1->FilterCurrentColumn();
}

void TfrmYJ_Cfmbyy::BtnRefreshClick()
{
    DbGridEhFilter1->ClearFilter();
}
