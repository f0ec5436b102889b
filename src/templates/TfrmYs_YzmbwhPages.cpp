// The line pages of the order-template windows: the western, item and herbal grids, the
// look-ups that fill their lines, the keys that move through them, deleting and ordering
// lines. The rules of the lines live in OrderTemplateLines.
#include "templates/TfrmYs_Yzmbwh.h"

#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "core/DataModule.h"
#include "core/DbError.h"
#include "core/MessageBoxes.h"
#include "widgets/DictGrid.h"
#include "widgets/GridRoutines.h"
#include "widgets/InputControls.h"
#include "widgets/InputEditBDE.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int kHerbalColumnsPerSlot = 5;

// A key that starts an entry in a line grid: a letter, a digit of the main keyboard or
// Space, without Ctrl, Shift or Alt (a keypad digit only where keypadCounts).
bool TemplateEntryKey(const QKeyEvent* e, bool keypadCounts)
{
    if (e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier))
        return false;
    const int k = e->key();
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return !keypad || keypadCounts;
    return (k >= Qt::Key_A && k <= Qt::Key_Z) || k == Qt::Key_Space;
}

// The text a key puts into a look-up: the character in lower case, nothing for Space.
QString TemplateKeyText(const QKeyEvent* e)
{
    if (e->key() == Qt::Key_Space)
        return {};
    return e->text().toLower().trimmed();
}

QStringList TemplateFieldList(std::initializer_list<std::initializer_list<const char*>> columns)
{
    QStringList l;
    for (const auto& c : columns)
        for (const char* v : c)
            l << QString::fromUtf8(v);
    return l;
}

// The editors of the line grids: the total's unit picked from the line's own units, the
// look-up columns never taking typed text (only a blanked cell, which clears the value).
class TemplateLineDelegate : public TDictCellDelegate {
public:
    TemplateLineDelegate(TTemplateLinesModel* model, QStringList lookupFields, bool unitPick, QObject* parent)
        : TDictCellDelegate(model, parent), m_lines(model), m_lookupFields(std::move(lookupFields)),
          m_unitPick(unitPick)
    {
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (unitColumn(index)) {
            auto* box = new QComboBox(parent);
            box->setObjectName(QStringLiteral("UnitPickList"));
            box->addItems(UnitPickList(*m_lines, index.row()));
            return box;
        }
        return TDictCellDelegate::createEditor(parent, option, index);
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor); box && unitColumn(index)) {
            box->setCurrentIndex(box->findText(index.data(Qt::EditRole).toString().trimmed()));
            return;
        }
        TDictCellDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor); box && unitColumn(index)) {
            if (box->currentIndex() >= 0)
                model->setData(index, box->currentText(), Qt::EditRole);
            return;
        }
        const QString field = m_lines->columns().value(index.column()).field.toUpper();
        if (m_lookupFields.contains(field)) {
            auto* edit = qobject_cast<QLineEdit*>(editor);
            if (edit && edit->text().trimmed().isEmpty())
                model->setData(index, QString(), Qt::EditRole);
            return;
        }
        TDictCellDelegate::setModelData(editor, model, index);
    }

private:
    bool unitColumn(const QModelIndex& index) const
    {
        return m_unitPick && m_lines->columns().value(index.column()).field.toUpper() == QStringLiteral("ZLDW00");
    }
    TTemplateLinesModel* m_lines;
    QStringList m_lookupFields;
    bool m_unitPick;
};

}  // namespace

// ---- layout ----------------------------------------------------------------------------------

void TOrderTemplateWindow::BuildLinePages(QWidget* host)
{
    auto* l = new QVBoxLayout(host);
    l->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(host);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setTabPosition(QTabWidget::East);
    l->addWidget(PageControl1);
    const QColor readOnly = DelphiColour(WsParams.YS_READONLYCOLOR);

    // 西成药
    TabXcy = new QWidget(PageControl1);
    TabXcy->setObjectName(QStringLiteral("TabXcy"));
    auto* xl = new QVBoxLayout(TabXcy);
    auto* xtop = new QHBoxLayout;
    xtop->addWidget(new QLabel(QStringLiteral("药房"), TabXcy));
    ExpComYFBM = new TExpandComboBox(TabXcy);
    ExpComYFBM->setObjectName(QStringLiteral("ExpComYFBM"));
    xtop->addWidget(ExpComYFBM);
    xtop->addStretch(1);
    xl->addLayout(xtop);
    m_western = new TTemplateLinesModel(this);
    m_western->setObjectName(QStringLiteral("QueryXymx"));
    m_western->setColumns(WesternColumns(m_scope));
    for (const QString& f : WesternExtraFields())
        m_western->addField(f);
    m_western->checkField = QStringLiteral("ZB0000");
    m_western->groupLockedFields = {QStringLiteral("PCMC00"), QStringLiteral("YPYFMC"), QStringLiteral("YYSJ00")};
    m_western->readOnlyColour = readOnly;
    m_western->onCheckToggled = [this](int row, bool on) {
        TouchWestern();
        SetGroupMark(*m_western, row, on, m_scope);
    };
    m_western->onFieldTyped = [this](int row, const QString& field) {
        TouchWestern();
        if (field == QStringLiteral("YPMC00") && m_western->text(row, field).trimmed().isEmpty()) {
            m_western->setValue(row, QStringLiteral("YPNM00"), QString());
            BlankFrequency(*m_western, row, m_scope);
        } else if (field == QStringLiteral("YPYFMC") && m_western->text(row, field).trimmed().isEmpty()) {
            BlankUsage(*m_western, row, m_scope);
        } else if (field == QStringLiteral("PCMC00") && m_western->text(row, field).trimmed().isEmpty()) {
            BlankFrequency(*m_western, row, m_scope);
        } else {
            WesternValueTyped(*m_western, row, field, m_scope);
        }
    };
    DBGridXymx = new TDictGrid(TabXcy);
    DBGridXymx->setObjectName(QStringLiteral("DBGridXymx"));
    DBGridXymx->setModel(m_western);
    DBGridXymx->setItemDelegate(new TemplateLineDelegate(m_western, WesternLookupFields(), !Personal(), DBGridXymx));
    DBGridXymx->onKey = [this](QKeyEvent* e) { return GridKey(DBGridXymx, e); };
    DBGridXymx->onEditorEnter = [this] { EnterNextColumn(DBGridXymx); };
    DBGridXymx->onEditorTab = [this](int step) { TabColumn(DBGridXymx, step); };
    connect(DBGridXymx->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TOrderTemplateWindow::WesternCellChanged);
    xl->addWidget(DBGridXymx, 1);
    PageControl1->addTab(TabXcy, QStringLiteral("西成药"));

    // 诊疗
    TabZl = new QWidget(PageControl1);
    TabZl->setObjectName(QStringLiteral("TabZl"));
    auto* zl = new QVBoxLayout(TabZl);
    m_items = new TTemplateLinesModel(this);
    m_items->setObjectName(QStringLiteral("QueryZlmx"));
    m_items->setColumns(ItemColumns());
    for (const QString& f : ItemExtraFields())
        m_items->addField(f);
    m_items->readOnlyColour = readOnly;
    m_items->onFieldTyped = [this](int row, const QString& field) {
        TouchItems();
        if (field == QStringLiteral("ZLXMJC") && m_items->text(row, field).trimmed().isEmpty())
            m_items->setValue(row, QStringLiteral("ZLXMID"), QString());
        else if (field == QStringLiteral("PCMC00") && m_items->text(row, field).trimmed().isEmpty())
            m_items->setValue(row, QStringLiteral("PCID00"), QString());
    };
    DBGridZlmx = new TDictGrid(TabZl);
    DBGridZlmx->setObjectName(QStringLiteral("DBGridZlmx"));
    DBGridZlmx->setModel(m_items);
    DBGridZlmx->setItemDelegate(new TemplateLineDelegate(m_items, ItemLookupFields(), false, DBGridZlmx));
    DBGridZlmx->onKey = [this](QKeyEvent* e) { return GridKey(DBGridZlmx, e); };
    DBGridZlmx->onEditorEnter = [this] { EnterNextColumn(DBGridZlmx); };
    DBGridZlmx->onEditorTab = [this](int step) { TabColumn(DBGridZlmx, step); };
    zl->addWidget(DBGridZlmx, 1);
    PageControl1->addTab(TabZl, QStringLiteral("诊疗"));

    // 中药
    TabCy = new QWidget(PageControl1);
    TabCy->setObjectName(QStringLiteral("TabCy"));
    auto* cl = new QHBoxLayout(TabCy);
    TsGridCymx = new QTableWidget(kHerbalRows, kHerbalSlotsPerRow * kHerbalColumnsPerSlot, TabCy);
    TsGridCymx->setObjectName(QStringLiteral("TsGridCymx"));
    TsGridCymx->setSelectionMode(QAbstractItemView::SingleSelection);
    TsGridCymx->verticalHeader()->setDefaultSectionSize(22);
    TsGridCymx->setTabKeyNavigation(true);
    QStringList titles;
    for (int k = 0; k < kHerbalSlotsPerRow; ++k)
        titles << QStringLiteral("药品名称") << QStringLiteral("YPNM00") << QStringLiteral("数量")
               << QStringLiteral("单位") << QStringLiteral("细目用法");
    TsGridCymx->setHorizontalHeaderLabels(titles);
    for (int c = 0; c < TsGridCymx->columnCount(); ++c)
        if (c % kHerbalColumnsPerSlot == 1)
            TsGridCymx->setColumnHidden(c, true);
    TsGridCymx->installEventFilter(this);
    connect(TsGridCymx, &QTableWidget::itemChanged, this, [this] {
        if (!m_fillingHerbal && EditingTemplate())
            TouchHerbal();
    });
    connect(TsGridCymx, &QTableWidget::currentCellChanged, this, [this](int, int, int oldRow, int) {
        // Moving between herbal cells while editing counts as working on the herbal lines
        // (the hospital-wide window counts keys only).
        if (oldRow >= 0 && !m_fillingHerbal && EditingTemplate() && m_scope != TOrderScope::Hospital)
            TouchHerbal();
    });
    cl->addWidget(TsGridCymx, 1);
    auto* side = new QWidget(TabCy);
    auto* sl = new QVBoxLayout(side);
    ExpComYFBM1 = new TExpandComboBox(side);
    ExpComYFBM1->setObjectName(QStringLiteral("ExpComYFBM1"));
    sl->addWidget(new QLabel(QStringLiteral("药房"), side));
    sl->addWidget(ExpComYFBM1);
    sl->addWidget(new QLabel(QStringLiteral("草药整剂用法:"), side));
    ECmbZjyf = new TExpandComboBox(side);
    ECmbZjyf->setObjectName(QStringLiteral("ECmbZjyf"));
    sl->addWidget(ECmbZjyf);
    sl->addWidget(new QLabel(QStringLiteral("嘱咐:"), side));
    EdtYyzf = new QLineEdit(side);
    EdtYyzf->setObjectName(QStringLiteral("EdtYyzf"));
    EdtYyzf->installEventFilter(this);
    sl->addWidget(EdtYyzf);
    sl->addWidget(new QLabel(QStringLiteral("帖数:"), side));
    EdtTs = new TUserMaskEdit(side);
    EdtTs->setObjectName(QStringLiteral("EdtTs"));
    EdtTs->setUserMaskType({uvInt});
    sl->addWidget(EdtTs);
    sl->addStretch(1);
    connect(EdtTs, &QLineEdit::textEdited, this, [this] { TouchHerbal(); });
    connect(ECmbZjyf, &QComboBox::activated, this, [this] { TouchHerbal(); });
    connect(EdtYyzf, &QLineEdit::textEdited, this, [this] { TouchHerbal(); });
    cl->addWidget(side);
    PageControl1->addTab(TabCy, QStringLiteral("中药"));
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        TBtnInsert->setEnabled(TBtnSave->isEnabled() && FTarget == TemplateSide && PageControl1->currentWidget() == TabXcy);
    });
    EdtYyzf->setAttribute(Qt::WA_InputMethodEnabled, true);
    EdtYyzf->setProperty("imeName", WsParams.HZSRF0);
}

TInputEditBDE* TOrderTemplateWindow::MakeLookup(const char* name, const QString& table, const QStringList& fields,
                                                const QStringList& searchFields, const QString& filter)
{
    auto* e = new TInputEditBDE(this);
    e->setObjectName(QString::fromLatin1(name));
    TQueryOption o;
    o.TableName = table;
    o.FieldList = fields;
    o.FieldNumber = int(fields.size() / 4);
    o.FilterStr = filter;
    o.InputFieldBM = searchFields.value(0);
    o.InputFieldMC = searchFields.value(1);
    o.InputFieldPYM = searchFields.value(2);
    o.InputFieldWBM = searchFields.value(3);
    e->setQueryOption(o);
    e->InputFieldIndex = svPYM;
    e->hide();
    e->installEventFilter(this);
    connect(e, &QLineEdit::returnPressed, this, [this, e] { LookupEnter(e); });
    m_lookups << e;
    return e;
}

void TOrderTemplateWindow::BuildLookups()
{
    const QStringList disease = TemplateFieldList({{"JBMC00", "疾病名称", "200", "是"},
                                                   {"ICD900", "诊断码", "80", "是"},
                                                   {"PYSM00", "拼音首码", "80", "是"},
                                                   {"WBSM00", "五笔首码", "80", "是"},
                                                   {"SFCRB0", "是否传染病", "70", "是"}});
    const QStringList diseaseSearch{QStringLiteral("ICD900"), QStringLiteral("JBMC00"), QStringLiteral("PYSM00"),
                                    QStringLiteral("WBSM00")};
    InpEdtLBMC = MakeLookup("InpEdtLBMC", QStringLiteral("vw_ys_jbzdzd"), disease, diseaseSearch, {});
    InpEdtMBMC = MakeLookup("InpEdtMBMC", QStringLiteral("vw_ys_jbzdzd"), disease, diseaseSearch, {});
    for (TInputEditBDE* e : {InpEdtLBMC, InpEdtMBMC})
        e->QueryOption().ColorFieldName = QStringLiteral("COLOUR");

    // Drugs: the personal look-up searches by pinyin and shows both names with the drug's
    // notes; the others search the dictionary by code.
    const QStringList drugSearch{QStringLiteral("YPBM00"), QStringLiteral("YPMC00"), QStringLiteral("PYSM00"),
                                 QStringLiteral("WBSM00")};
    QStringList drugFields;
    QString drugTable;
    QStringList search = drugSearch;
    if (Personal()) {
        drugTable = QStringLiteral("VW_YS_YSMBYD");
        search[1] = QStringLiteral("YDYPMC");
        drugFields = TemplateFieldList({{"YDYPMC", "药品名称", "160", "是"}, {"YPMC02", "药品名称二", "140", "是"},
                                        {"YPGG00", "规格", "90", "是"}, {"YPNM00", "YPNM00", "0", "否"},
                                        {"YPMCLB", "YPMCLB", "0", "否"}, {"MZFYDW", "门诊单位", "50", "是"},
                                        {"ZYFYDW", "ZYFYDW", "0", "否"}, {"KCDW00", "KCDW00", "0", "否"},
                                        {"M2J000", "M2J000", "0", "否"}, {"Z2J000", "Z2J000", "0", "否"},
                                        {"K2J000", "K2J000", "0", "否"}, {"JLDW00", "剂量单位", "50", "是"},
                                        {"CYL000", "CYL000", "0", "否"}, {"QZFS00", "QZFS00", "0", "否"}});
    } else {
        drugTable = QStringLiteral("vw_zs_yd0000");
        drugFields = TemplateFieldList({{"YPMC00", "药品名称", "180", "是"}, {"YPGG00", "规格", "100", "是"},
                                        {"YPNM00", "YPNM00", "0", "否"}, {"YPBM00", "编码", "70", "是"},
                                        {"MZFYDW", "门诊单位", "50", "是"}, {"ZYFYDW", "ZYFYDW", "0", "否"},
                                        {"KCDW00", "KCDW00", "0", "否"}, {"M2J000", "M2J000", "0", "否"},
                                        {"Z2J000", "Z2J000", "0", "否"}, {"K2J000", "K2J000", "0", "否"},
                                        {"JLDW00", "剂量单位", "50", "是"}, {"CYL000", "CYL000", "0", "否"},
                                        {"QZFS00", "QZFS00", "0", "否"}});
    }
    InpEdtXcy = MakeLookup("InpEdtXcy", drugTable, drugFields, search, {});
    InpEdtCy = MakeLookup("InpEdtCy", drugTable, drugFields, search, {});
    for (TInputEditBDE* e : {InpEdtXcy, InpEdtCy}) {
        e->InputFieldIndex = Personal() ? svPYM : svBM;
        if (Personal()) {
            e->DispWinWidth = 500;
            e->QueryOption().MemoFieldName = QStringLiteral("YPSYSM");
            e->QueryOption().DisplayMemo = true;
        }
    }

    const QStringList usage = TemplateFieldList({{"YPYFMC", "用法", "120", "是"}, {"PYSM00", "拼音码", "60", "是"},
                                                 {"YFID00", "YFID00", "0", "否"}});
    const QStringList usageSearch{QStringLiteral("YFID00"), QStringLiteral("YPYFMC"), QStringLiteral("PYSM00"),
                                  QStringLiteral("WBSM00")};
    InpEdtYf = MakeLookup("InpEdtYf", QStringLiteral("vw_zs_xyypyf"), usage, usageSearch, {});
    InpEdtXmyf = MakeLookup("InpEdtXmyf", QStringLiteral("vw_zs_cyxmyf"), usage, usageSearch, {});

    const QStringList frequency = TemplateFieldList({{"PCMC00", "频次", "100", "是"}, {"SM0000", "说明", "120", "是"},
                                                     {"PCID00", "PCID00", "0", "否"}, {"ZQCS00", "ZQCS00", "0", "否"},
                                                     {"ZQCD00", "ZQCD00", "0", "否"}, {"ZQDW00", "ZQDW00", "0", "否"}});
    const QStringList frequencySearch{QStringLiteral("BH0000"), QStringLiteral("PCMC00"), QStringLiteral("PYSM00"),
                                      QStringLiteral("WBSM00")};
    const QString outpatient = QStringLiteral("(MZZYBZ='0'  or MZZYBZ='1')");
    InpEdtPc = MakeLookup("InpEdtPc", QStringLiteral("vw_bm_pc0000"), frequency, frequencySearch, outpatient);
    InpEdtZlpc = MakeLookup("InpEdtZlpc", QStringLiteral("vw_bm_pc0000"), frequency, frequencySearch, outpatient);

    const QStringList instructions = TemplateFieldList({{"YFSMMC", "用法说明", "160", "是"},
                                                        {"PYSM00", "拼音码", "60", "是"}});
    const QStringList instructionsSearch{QStringLiteral("YFSMMC"), QStringLiteral("YFSMMC"), QStringLiteral("PYSM00"),
                                         QStringLiteral("WBSM00")};
    InpEdtYyzf = MakeLookup("InpEdtYyzf", QStringLiteral("BM_YPYFSM"), instructions, instructionsSearch, {});
    InpEdtCyYyzf = MakeLookup("InpEdtCyYyzf", QStringLiteral("BM_YPYFSM"), instructions, instructionsSearch, {});

    QStringList items = TemplateFieldList({{"ZLXMJC", "项目名称", "180", "是"}, {"ZLXMBH", "编号", "70", "是"},
                                           {"PYSM00", "拼音码", "60", "是"}, {"WBSM00", "五笔码", "60", "是"}});
    if (m_scope != TOrderScope::Hospital)
        items << TemplateFieldList({{"SFJE00", "单价", "60", "是"}});
    items << TemplateFieldList({{"FYMC00", "使用医院", "90", "是"}, {"ZLXMID", "ZLXMID", "0", "否"},
                                {"DW0000", "DW0000", "0", "否"}});
    InpEdtZl = MakeLookup("InpEdtZl", QStringLiteral("vw_zs_zlzd00"), items,
                          {QStringLiteral("ZLXMBH"), QStringLiteral("ZLXMJC"), QStringLiteral("PYSM00"),
                           QStringLiteral("WBSM00")},
                          {});
}

// ---- the pages ----------------------------------------------------------------------------

QWidget* TOrderTemplateWindow::ActivePageGrid() const
{
    QWidget* page = PageControl1 ? PageControl1->currentWidget() : nullptr;
    if (page == TabXcy)
        return DBGridXymx;
    if (page == TabZl)
        return DBGridZlmx;
    if (page == TabCy)
        return TsGridCymx;
    return nullptr;
}

void TOrderTemplateWindow::ShowTemplateLines()
{
    DBGridXymx->PostEditor();
    DBGridZlmx->PostEditor();
    ClearHerbalGrid();
    const QVariant id = FTemplateId.trimmed().isEmpty() ? QVariant(-1) : QVariant(FTemplateId.trimmed());
    try {
        m_western->load(frmDB->DBHis.exec(WesternLinesSql(), {id}));
        if (m_western->rowCount() == 0)
            FGroupHead = TGroupHead();
        m_items->load(frmDB->DBHis.exec(ItemLinesSql(), {id}));
        FillHerbalGrid(ReadHerbalLines(frmDB->DBHis, FTemplateId));
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return;
    }
    if (m_western->rowCount() > 0)
        DBGridXymx->GoTo(0, m_western->columnOf(QStringLiteral("YPMC00")));
    if (m_items->rowCount() > 0)
        DBGridZlmx->GoTo(0, m_items->columnOf(QStringLiteral("ZLXMJC")));
    SelectPageWithLines();
}

void TOrderTemplateWindow::SelectPageWithLines()
{
    const bool western = m_western->rowCount() > 0;
    const bool items = m_items->rowCount() > 0;
    bool herbal = false;
    for (const THerbalSlot& s : ReadHerbalGrid().herbs)
        herbal = herbal || s.filled();
    QWidget* page = PageControl1->currentWidget();
    if (page == TabXcy && !western)
        PageControl1->setCurrentWidget(items ? TabZl : TabCy);
    else if (page == TabZl && !items)
        PageControl1->setCurrentWidget(western ? TabXcy : TabCy);
    else if (page == TabCy && !herbal)
        PageControl1->setCurrentWidget(western ? TabXcy : TabZl);
}

// ---- the herbal grid -------------------------------------------------------------------------

bool TOrderTemplateWindow::HerbalNameColumn(int column) const
{
    return column >= 0 && column % kHerbalColumnsPerSlot == 0;
}

bool TOrderTemplateWindow::HerbalQuantityColumn(int column) const
{
    return column >= 0 && column % kHerbalColumnsPerSlot == 2;
}

bool TOrderTemplateWindow::HerbalUsageColumn(int column) const
{
    return column >= 0 && column % kHerbalColumnsPerSlot == 4;
}

void TOrderTemplateWindow::ClearHerbalGrid()
{
    if (!TsGridCymx)
        return;
    m_fillingHerbal = true;
    for (int r = 0; r < TsGridCymx->rowCount(); ++r)
        for (int c = 0; c < TsGridCymx->columnCount(); ++c) {
            auto* item = new QTableWidgetItem;
            // Only the quantity is typed; names and usages come from their look-ups.
            if (!HerbalQuantityColumn(c))
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            if (c % kHerbalColumnsPerSlot == 3)
                item->setBackground(DelphiColour(WsParams.YS_READONLYCOLOR));
            TsGridCymx->setItem(r, c, item);
        }
    if (ECmbZjyf && ECmbZjyf->count() > 0)
        ECmbZjyf->setCurrentIndex(0);
    EdtTs->setText(QStringLiteral("3"));
    EdtYyzf->clear();
    m_fillingHerbal = false;
}

void TOrderTemplateWindow::FillHerbalGrid(const THerbalLines& lines)
{
    ClearHerbalGrid();
    m_fillingHerbal = true;
    const int capacity = kHerbalRows * kHerbalSlotsPerRow;
    if (lines.herbs.size() > capacity)
        TsGridCymx->setRowCount(int((lines.herbs.size() + kHerbalSlotsPerRow - 1) / kHerbalSlotsPerRow));
    for (int i = 0; i < lines.herbs.size(); ++i) {
        const THerbalSlot& s = lines.herbs.at(i);
        const int row = i / kHerbalSlotsPerRow;
        const int base = (i % kHerbalSlotsPerRow) * kHerbalColumnsPerSlot;
        if (!TsGridCymx->item(row, base)) {
            for (int c = 0; c < TsGridCymx->columnCount(); ++c) {
                auto* item = new QTableWidgetItem;
                if (!HerbalQuantityColumn(c))
                    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                TsGridCymx->setItem(row, c, item);
            }
        }
        TsGridCymx->item(row, base)->setText(s.name);
        TsGridCymx->item(row, base + 1)->setText(s.drugId);
        TsGridCymx->item(row, base + 2)->setText(s.quantity);
        TsGridCymx->item(row, base + 3)->setText(s.unit);
        TsGridCymx->item(row, base + 4)->setText(s.usage);
    }
    if (!lines.herbs.isEmpty()) {
        EdtTs->setText(lines.doseCount);
        EdtYyzf->setText(lines.instructions);
        const int at = int(ECmbZjyf->Values.indexOf(lines.usageCode.trimmed()));
        if (at >= 0)
            ECmbZjyf->setCurrentIndex(at);
    }
    m_fillingHerbal = false;
}

THerbalLines TOrderTemplateWindow::ReadHerbalGrid() const
{
    THerbalLines lines;
    auto cell = [this](int r, int c) {
        const QTableWidgetItem* item = TsGridCymx->item(r, c);
        return item ? item->text() : QString();
    };
    for (int r = 0; r < TsGridCymx->rowCount(); ++r)
        for (int k = 0; k < kHerbalSlotsPerRow; ++k) {
            const int base = k * kHerbalColumnsPerSlot;
            THerbalSlot s;
            s.name = cell(r, base);
            s.drugId = cell(r, base + 1).trimmed();
            s.quantity = cell(r, base + 2).trimmed();
            s.unit = cell(r, base + 3).trimmed();
            s.usage = cell(r, base + 4);
            lines.herbs << s;
        }
    lines.doseCount = EdtTs->text().trimmed();
    lines.usageCode = ECmbZjyf->currentValue();
    lines.instructions = EdtYyzf->text();
    return lines;
}

// ---- touched pages -------------------------------------------------------------------------

void TOrderTemplateWindow::TouchWestern()
{
    FWesternTouched = true;
}

void TOrderTemplateWindow::TouchItems()
{
    FItemsTouched = true;
}

void TOrderTemplateWindow::TouchHerbal()
{
    if (!EditingTemplate())
        return;
    const bool first = !FHerbalTouched;
    FHerbalTouched = true;
    if (first)
        ApplyHerbalEditorState();
}

// ---- lines ---------------------------------------------------------------------------------

void TOrderTemplateWindow::AppendLine(TDictGrid* grid)
{
    auto* m = grid == DBGridXymx ? m_western : m_items;
    const int row = m->appendRow();
    if (grid == DBGridXymx)
        m->setValue(row, QStringLiteral("ZB0000"), QStringLiteral("0"));
    else
        m->setValue(row, QStringLiteral("CLBZ00"), QStringLiteral("1"));
    const QString first = grid == DBGridXymx ? QStringLiteral("YPMC00") : QStringLiteral("ZLXMJC");
    grid->GoTo(row, m->columnOf(first));
}

void TOrderTemplateWindow::TBtnInsertClick()
{
    if (!EditingTemplate() || PageControl1->currentWidget() != TabXcy || m_western->rowCount() == 0)
        return;
    DBGridXymx->PostEditor();
    const int at = std::max(0, DBGridXymx->currentIndex().row());
    const int row = m_western->insertRowBefore(at);
    m_western->setValue(row, QStringLiteral("ZB0000"), QStringLiteral("0"));
    TouchWestern();
    DBGridXymx->setFocus();
    DBGridXymx->GoTo(row, m_western->columnOf(QStringLiteral("YPMC00")));
}

void TOrderTemplateWindow::WesternCellChanged(const QModelIndex& now, const QModelIndex& before)
{
    if (before.isValid() && before.row() != now.row() && before.row() < m_western->rowCount())
        FGroupHead = RememberGroupHead(*m_western, before.row());
}

void TOrderTemplateWindow::DeleteLine()
{
    QWidget* page = PageControl1->currentWidget();
    if (EditingTemplate()) {
        if (page == TabXcy || page == TabZl) {
            TDictGrid* grid = page == TabXcy ? DBGridXymx : DBGridZlmx;
            auto* m = page == TabXcy ? m_western : m_items;
            grid->PostEditor();
            const int row = grid->currentIndex().row();
            if (row < 0 || row >= m->rowCount())
                return;
            m->deleteRow(row);
            page == TabXcy ? TouchWestern() : TouchItems();
            if (m->rowCount() > 0)
                grid->GoTo(std::min(row, m->rowCount() - 1), grid->currentIndex().column());
            return;
        }
        if (focusWidget() != TsGridCymx) {
            ShowWarning(QStringLiteral("请选中要删除的中药后再删除"));
            return;
        }
        const int r = TsGridCymx->currentRow();
        const int base = (TsGridCymx->currentColumn() / kHerbalColumnsPerSlot) * kHerbalColumnsPerSlot;
        if (r < 0 || base < 0 || !TsGridCymx->item(r, base) || TsGridCymx->item(r, base)->text().isEmpty())
            return;
        TsGridCymx->item(r, base)->setText(QString());
        TsGridCymx->item(r, base + 1)->setText(QString());
        TouchHerbal();
        return;
    }
    try {
        if (page == TabXcy || page == TabZl) {
            const bool western = page == TabXcy;
            TDictGrid* grid = western ? DBGridXymx : DBGridZlmx;
            auto* m = western ? m_western : m_items;
            const int row = grid->currentIndex().row();
            if (row < 0 || row >= m->rowCount())
                return;
            if (!ShowYesNo(western ? QStringLiteral("您确定要删除该药品吗？") : QStringLiteral("您确定要删除该诊疗项目吗？"),
                           windowTitle()))
                return;
            const QString lineId = m->text(row, QStringLiteral("MXID00"));
            western ? DeleteWesternLine(frmDB->DBHis, lineId) : DeleteItemLine(frmDB->DBHis, lineId);
            ShowInfo(QStringLiteral("删除成功!"));
            m->load(frmDB->DBHis.exec(western ? WesternLinesSql() : ItemLinesSql(),
                                      {FTemplateId.trimmed().isEmpty() ? QVariant(-1) : QVariant(FTemplateId)}));
            return;
        }
        if (focusWidget() != TsGridCymx) {
            ShowWarning(QStringLiteral("请选中要删除的中药后再删除"));
            return;
        }
        const int r = TsGridCymx->currentRow();
        const int base = (TsGridCymx->currentColumn() / kHerbalColumnsPerSlot) * kHerbalColumnsPerSlot;
        const QTableWidgetItem* idItem = r >= 0 && base >= 0 ? TsGridCymx->item(r, base + 1) : nullptr;
        const QString drugId = idItem ? idItem->text().trimmed() : QString();
        if (drugId.isEmpty()) {
            MessageBoxes().msgBox(QStringLiteral("请选择中药后再删除！"), IMessageBoxes::Information,
                                  QStringLiteral("提示"));
            return;
        }
        if (!ShowYesNo(QStringLiteral("您确定要删除该中药吗？"), windowTitle()))
            return;
        DeleteHerbalDrug(frmDB->DBHis, FTemplateId, drugId);
        ShowInfo(QStringLiteral("删除成功!"));
        ShowTemplate();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e, {}, true);
    }
}

void TOrderTemplateWindow::MoveLine(bool up)
{
    QWidget* page = PageControl1->currentWidget();
    // The herbal page has no stored line under its cursor: nothing to move there.
    if (page != TabXcy && page != TabZl)
        return;
    const bool western = page == TabXcy;
    TDictGrid* grid = western ? DBGridXymx : DBGridZlmx;
    auto* m = western ? m_western : m_items;
    if (m->rowCount() <= 1)
        return;
    const int row = std::max(0, grid->currentIndex().row());
    const QString lineId = m->text(row, QStringLiteral("MXID00")).trimmed();
    if (lineId.isEmpty())
        return;
    try {
        MoveTemplateLine(frmDB->DBHis, lineId, up, !western);
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return;
    }
    ShowInfo(up ? QStringLiteral("药品升序成功!") : QStringLiteral("药品降序成功"));
    ShowTemplate();
    PageControl1->setCurrentWidget(page);
    // The moved line stays the current one.
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->text(r, QStringLiteral("MXID00")).trimmed() == lineId)
            grid->GoTo(r, std::max(0, grid->currentIndex().column()));
}

void TOrderTemplateWindow::TBtnUpClick()
{
    MoveLine(true);
}

void TOrderTemplateWindow::TBtnDownClick()
{
    MoveLine(false);
}

// ---- keys in the grids ---------------------------------------------------------------------

bool TOrderTemplateWindow::GridKey(TDictGrid* grid, QKeyEvent* e)
{
    if (!EditingTemplate())
        return false;
    auto* m = grid == DBGridXymx ? m_western : m_items;
    const bool western = grid == DBGridXymx;
    const int k = e->key();
    const QModelIndex current = grid->currentIndex();
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        EnterNextColumn(grid);
        return true;
    }
    if (k == Qt::Key_Tab || k == Qt::Key_Backtab) {
        TabColumn(grid, k == Qt::Key_Backtab || (e->modifiers() & Qt::ShiftModifier) ? -1 : +1);
        return true;
    }
    if (!current.isValid())
        return false;
    const QString field = m->columns().value(current.column()).field.toUpper();
    const bool readOnly = m->columns().value(current.column()).readOnly || !(m->flags(current) & Qt::ItemIsEditable);
    if (!TemplateEntryKey(e, western && field == QStringLiteral("YPMC00")) || readOnly)
        return false;
    western ? TouchWestern() : TouchItems();
    const bool lookup = western ? WesternLookupFields().contains(field) || field == QStringLiteral("YYZF00")
                                : ItemLookupFields().contains(field);
    if (!lookup || (field == QStringLiteral("YYZF00") && k != Qt::Key_Space))
        return false;  // the cell's own editor takes the key
    OpenGridLookup(grid, field, TemplateKeyText(e));
    return true;
}

void TOrderTemplateWindow::OpenGridLookup(TDictGrid* grid, const QString& field, const QString& text)
{
    auto* m = grid == DBGridXymx ? m_western : m_items;
    TInputEditBDE* edit = nullptr;
    if (grid == DBGridXymx) {
        if (field == QStringLiteral("YPMC00")) {
            edit = InpEdtXcy;
            SetDrugLookupFilter(edit, false);
        } else if (field == QStringLiteral("YPYFMC")) {
            edit = InpEdtYf;
        } else if (field == QStringLiteral("PCMC00")) {
            edit = InpEdtPc;
        } else if (field == QStringLiteral("YYZF00")) {
            edit = InpEdtYyzf;
        }
    } else if (field == QStringLiteral("ZLXMJC")) {
        edit = InpEdtZl;
        SetItemLookupFilter();
    } else if (field == QStringLiteral("PCMC00")) {
        edit = InpEdtZlpc;
    }
    if (!edit)
        return;
    const QModelIndex current = grid->currentIndex();
    m_lookupRow = current.row();
    m_lookupColumn = current.column();
    // A blank cell gets one space, so the line counts as being worked on.
    if (m->text(m_lookupRow, field).trimmed().isEmpty())
        m->setValue(m_lookupRow, field, QStringLiteral(" "));
    OpenLookup(edit, grid->viewport(), grid->visualRect(current), text);
}

void TOrderTemplateWindow::OpenLookup(TInputEditBDE* edit, QWidget* over, const QRect& cell, const QString& text)
{
    edit->SelectedValues.clear();
    const QPoint at = over->mapTo(this, cell.topLeft());
    edit->setGeometry(QRect(at, QSize(std::max(cell.width(), 120), std::max(cell.height(), 22))));
    edit->setText(text);
    edit->setCursorPosition(int(text.size()));
    edit->show();
    edit->raise();
    edit->setFocus(Qt::OtherFocusReason);
    if (!text.isEmpty()) {
        // The typed character opens the hint list, as the key would in the edit itself.
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, text);
        QApplication::sendEvent(edit, &release);
    }
}

bool TOrderTemplateWindow::IsOwnLookup(const TInputEditBDE* edit) const
{
    return m_lookups.contains(const_cast<TInputEditBDE*>(edit));
}

void TOrderTemplateWindow::SetDrugLookupFilter(TInputEditBDE* edit, bool herbal)
{
    TExpandComboBox* box = herbal ? ExpComYFBM1 : ExpComYFBM;
    const QString pharmacy = box ? box->currentValue().trimmed() : QString();
    QString base;
    if (Personal())
        base = herbal ? QStringLiteral("lbbh00 in ('2') AND TZBZ00='0' ")
                      : QStringLiteral("lbbh00 in ('0','1','3') AND TZBZ00='0' ");
    else
        base = herbal ? QStringLiteral("lbbh00 in ('2') ") : QStringLiteral("lbbh00 in ('0','1','3')  ");
    edit->QueryOption().FilterValues.clear();
    if (pharmacy.isEmpty() || pharmacy == QStringLiteral("0")) {
        edit->QueryOption().FilterStr = base;
        return;
    }
    // Only drugs the chosen pharmacy keeps; the pharmacy code is bound, never spliced.
    edit->QueryOption().FilterStr = base + QStringLiteral(" and exists(select 1 from YF_YPKCXX where YPNM00=") +
                                    edit->QueryOption().TableName + QStringLiteral(".YPNM00  and YFBMBH=?)");
    edit->QueryOption().FilterValues = {pharmacy};
}

void TOrderTemplateWindow::SetItemLookupFilter()
{
    TQueryOption& o = InpEdtZl->QueryOption();
    o.FilterValues.clear();
    o.FilterStr.clear();
    if (m_scope == TOrderScope::Department) {
        o.FilterStr = QStringLiteral(" (FYID00=rpad(?,6,' ') or FYID00=rpad('0',6,' ') )");
        o.FilterValues = {Login().DeptHospitalID.trimmed()};
    } else if (m_scope == TOrderScope::Hospital) {
        const QString branch = BranchCode();
        if (branch.isEmpty() || branch == QStringLiteral("0")) {
            o.FilterStr = QStringLiteral(" FYID00=rpad(?,6,' ')");
            o.FilterValues = {branch.isEmpty() ? QStringLiteral("0") : branch};
        } else {
            o.FilterStr = QStringLiteral(" (FYID00=rpad(?,6,' ') or FYID00=rpad('0',6,' ') )");
            o.FilterValues = {branch};
        }
    }
}

void TOrderTemplateWindow::LookupEnter(TInputEditBDE* edit)
{
    if (!edit->isVisible())
        return;
    ReturnFromLookup(edit, true);
}

void TOrderTemplateWindow::LookupLeft(TInputEditBDE* edit)
{
    if (m_returning == edit || !edit->isVisible())
        return;
    if (!edit->SelectedValues.isEmpty() && !edit->text().trimmed().isEmpty())
        WriteLookupRow(edit);
    edit->clear();
    edit->SelectedValues.clear();
    edit->hide();
}

void TOrderTemplateWindow::ReturnFromLookup(TInputEditBDE* edit, bool keepChoice)
{
    m_returning = edit;
    if (keepChoice && !edit->SelectedValues.isEmpty() && !edit->text().trimmed().isEmpty())
        WriteLookupRow(edit);
    edit->clear();
    edit->SelectedValues.clear();
    edit->hide();
    if (edit == InpEdtLBMC) {
        EdtYzlbmc->setFocus();
        EdtYzlbmc->end(false);
    } else if (edit == InpEdtMBMC) {
        EdtMbmc->setFocus();
        EdtMbmc->end(false);
    } else if (edit == InpEdtCyYyzf) {
        EdtYyzf->setFocus();
    } else if (edit == InpEdtCy || edit == InpEdtXmyf) {
        TsGridCymx->setFocus();
        if (keepChoice) {
            // After a drug its quantity; after a usage the next slot.
            const int step = edit == InpEdtCy ? 2 : 1;
            int c = m_lookupColumn + step;
            int r = m_lookupRow;
            if (c >= TsGridCymx->columnCount()) {
                c = 0;
                r = std::min(r + 1, TsGridCymx->rowCount() - 1);
            }
            TsGridCymx->setCurrentCell(r, c);
        }
    } else {
        TDictGrid* grid = (edit == InpEdtZl || edit == InpEdtZlpc) ? DBGridZlmx : DBGridXymx;
        auto* m = grid == DBGridXymx ? m_western : m_items;
        grid->setFocus();
        // A blank left by the look-up's space goes again.
        const QString field = m->columns().value(m_lookupColumn).field;
        if (m_lookupRow >= 0 && m_lookupRow < m->rowCount() && m->text(m_lookupRow, field) == QStringLiteral(" ")) {
            if (grid == DBGridXymx && (field == QStringLiteral("YPMC00") || field == QStringLiteral("YPYFMC") ||
                                       field == QStringLiteral("PCMC00") || field == QStringLiteral("YYZF00")))
                m->setValue(m_lookupRow, field, QString());
            else if (grid == DBGridZlmx)
                m->setValue(m_lookupRow, field, QString());
        }
        grid->GoTo(m_lookupRow, m_lookupColumn);
        if (keepChoice) {
            if (edit == InpEdtYyzf) {
                // After the instructions, the next line.
                if (m_lookupRow + 1 >= m->rowCount())
                    AppendLine(grid);
                else
                    grid->GoTo(m_lookupRow + 1, m->columnOf(QStringLiteral("YPMC00")));
            } else {
                EnterNextColumn(grid);
            }
        }
    }
    m_returning = nullptr;
}

void TOrderTemplateWindow::WriteLookupRow(TInputEditBDE* edit)
{
    const TLookupRow r = LookupRowOf(edit->QueryOption().fieldNames(), edit->SelectedValues);
    if (edit == InpEdtLBMC) {
        EdtYzlbmc->setText(r.value(QStringLiteral("JBMC00")).toString());
        return;
    }
    if (edit == InpEdtMBMC) {
        EdtMbmc->setText(r.value(QStringLiteral("JBMC00")).toString());
        HeaderNameEdited();
        return;
    }
    if (edit == InpEdtCyYyzf) {
        EdtYyzf->setText(r.value(QStringLiteral("YFSMMC")).toString());
        TouchHerbal();
        return;
    }
    if (edit == InpEdtCy || edit == InpEdtXmyf) {
        const int row = m_lookupRow;
        const int base = (m_lookupColumn / kHerbalColumnsPerSlot) * kHerbalColumnsPerSlot;
        if (row < 0 || !TsGridCymx->item(row, base))
            return;
        if (edit == InpEdtCy) {
            const QString nameField = Personal() ? QStringLiteral("YDYPMC") : QStringLiteral("YPMC00");
            TsGridCymx->item(row, base)->setText(Personal() ? PersonalDrugName(r, QChar::fromLatin1(WsParams.YS_XSYPBM))
                                                            : r.value(nameField).toString());
            TsGridCymx->item(row, base + 1)->setText(r.value(QStringLiteral("YPNM00")).toString());
            TsGridCymx->item(row, base + 3)->setText(r.value(QStringLiteral("JLDW00")).toString());
        } else {
            TsGridCymx->item(row, base + 4)->setText(r.value(QStringLiteral("YPYFMC")).toString());
        }
        TouchHerbal();
        return;
    }
    const int row = m_lookupRow;
    if (edit == InpEdtXcy || edit == InpEdtYf || edit == InpEdtPc || edit == InpEdtYyzf) {
        if (row < 0 || row >= m_western->rowCount())
            return;
        TouchWestern();
        if (edit == InpEdtXcy)
            FillDrugFromLookup(*m_western, row, r, m_scope, QChar::fromLatin1(WsParams.YS_XSYPBM));
        else if (edit == InpEdtYf)
            FillUsageFromLookup(*m_western, row, r, m_scope);
        else if (edit == InpEdtPc)
            FillFrequencyFromLookup(*m_western, row, r, m_scope);
        else
            FillInstructionsFromLookup(*m_western, row, r);
        return;
    }
    if (row < 0 || row >= m_items->rowCount())
        return;
    TouchItems();
    if (edit == InpEdtZl)
        FillItemFromLookup(*m_items, row, r);
    else
        FillItemFrequencyFromLookup(*m_items, row, r);
}

void TOrderTemplateWindow::EnterNextColumn(TDictGrid* grid)
{
    auto* m = grid == DBGridXymx ? m_western : m_items;
    const QModelIndex current = grid->currentIndex();
    int row = std::max(0, current.row());
    for (int c = current.column() + 1; c < m->columnCount(); ++c) {
        if (m->flags(m->index(row, c)) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)) {
            grid->GoTo(row, c);
            return;
        }
    }
    if (row + 1 >= m->rowCount()) {
        AppendLine(grid);
        return;
    }
    grid->GoTo(row + 1, 0);
}

void TOrderTemplateWindow::TabColumn(TDictGrid* grid, int step)
{
    auto* m = grid == DBGridXymx ? m_western : m_items;
    const QModelIndex current = grid->currentIndex();
    int row = std::max(0, current.row());
    int column = current.column() + step;
    if (column >= m->columnCount()) {
        if (row + 1 >= m->rowCount())
            return;
        ++row;
        column = 0;
    } else if (column < 0) {
        if (row == 0)
            return;
        --row;
        column = m->columnCount() - 1;
    }
    grid->GoTo(row, column);
}

bool TOrderTemplateWindow::HerbalKey(QKeyEvent* e)
{
    if (!EditingTemplate())
        return false;
    const int c = TsGridCymx->currentColumn();
    const int r = TsGridCymx->currentRow();
    if (m_scope == TOrderScope::Hospital && !e->text().isEmpty())
        TouchHerbal();
    if (!TemplateEntryKey(e, false) || r < 0)
        return false;
    TInputEditBDE* edit = HerbalNameColumn(c) ? InpEdtCy : HerbalUsageColumn(c) ? InpEdtXmyf : nullptr;
    if (!edit)
        return false;
    if (edit == InpEdtCy)
        SetDrugLookupFilter(edit, true);
    m_lookupRow = r;
    m_lookupColumn = c;
    TouchHerbal();
    OpenLookup(edit, TsGridCymx->viewport(), TsGridCymx->visualItemRect(TsGridCymx->item(r, c)), TemplateKeyText(e));
    return true;
}

bool TOrderTemplateWindow::HerbalOrLookupFilter(QObject* watched, QEvent* e)
{
    if (watched == TsGridCymx && e->type() == QEvent::KeyPress)
        return HerbalKey(static_cast<QKeyEvent*>(e));
    if (watched == EdtYyzf && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Space && EdtYyzf->isEnabled() && EditingTemplate()) {
            OpenLookup(InpEdtCyYyzf, EdtYyzf, EdtYyzf->rect(), {});
            return true;
        }
    }
    auto* lookup = qobject_cast<TInputEditBDE*>(watched);
    if (lookup && IsOwnLookup(lookup) && e->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(e)->reason();
        // The hint list takes the focus while the user chooses: the look-up stays open.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
            !(lookup->hintWindow() && lookup->hintWindow()->isVisible()))
            QMetaObject::invokeMethod(this, [this, lookup] { LookupLeft(lookup); }, Qt::QueuedConnection);
    }
    return false;
}
