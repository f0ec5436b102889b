// The line pages of the order-template windows: the western, item and herbal grids, the
// look-ups that fill their lines, the keys that move through them, deleting and ordering
// lines. The rules of the lines live in OrderTemplateLines.
#include "templates/TfrmYs_Yzmbwh.h"
#include "templates/OrderTemplateWindowParts.h"

#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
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
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The editors of the line grids: the total's unit picked from the line's own units, the
// look-up columns never taking typed text (only a blanked cell, which clears the value).
class TemplateLineDelegate : public DictCellDelegate {
public:
    TemplateLineDelegate(TemplateLinesModel* model, QStringList lookupFields, bool unitPick, QObject* parent)
        : DictCellDelegate(model, parent), m_lines(model), m_lookupFields(std::move(lookupFields)), m_unitPick(unitPick)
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
        return DictCellDelegate::createEditor(parent, option, index);
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor); box && unitColumn(index)) {
            box->setCurrentIndex(box->findText(index.data(Qt::EditRole).toString().trimmed()));
            return;
        }
        DictCellDelegate::setEditorData(editor, index);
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
        DictCellDelegate::setModelData(editor, model, index);
    }

private:
    bool unitColumn(const QModelIndex& index) const
    {
        return m_unitPick && m_lines->columns().value(index.column()).field.toUpper() == QStringLiteral("ZLDW00");
    }
    TemplateLinesModel* m_lines;
    QStringList m_lookupFields;
    bool m_unitPick;
};

}  // namespace

// ---- layout ----------------------------------------------------------------------------------

void OrderTemplateWindow::BuildLinePages(QWidget* host)
{
    auto* l = new QVBoxLayout(host);
    l->setContentsMargins(0, 0, 0, 0);
    m_ui.PageControl1 = new QTabWidget(host);
    m_ui.PageControl1->setObjectName(QStringLiteral("PageControl1"));
    m_ui.PageControl1->setTabPosition(QTabWidget::East);
    l->addWidget(m_ui.PageControl1);
    const QColor readOnly = DelphiColour(WsParams.YS_READONLYCOLOR);
    BuildWesternPage(readOnly);
    BuildItemPage(readOnly);
    BuildHerbalPage();
    connect(m_ui.PageControl1, &QTabWidget::currentChanged, this, [this] {
        m_ui.TBtnInsert->setEnabled(m_ui.TBtnSave->isEnabled() && FTarget == TemplateSide &&
                                    m_ui.PageControl1->currentWidget() == m_ui.TabXcy);
    });
    m_ui.EdtYyzf->setAttribute(Qt::WA_InputMethodEnabled, true);
    m_ui.EdtYyzf->setProperty("imeName", WsParams.HZSRF0);
}

// 西成药
void OrderTemplateWindow::BuildWesternPage(const QColor& readOnly)
{
    m_ui.TabXcy = new QWidget(m_ui.PageControl1);
    m_ui.TabXcy->setObjectName(QStringLiteral("TabXcy"));
    auto* xl = new QVBoxLayout(m_ui.TabXcy);
    auto* xtop = new QHBoxLayout;
    xtop->addWidget(new QLabel(QStringLiteral("药房"), m_ui.TabXcy));
    m_ui.ExpComYFBM = new TExpandComboBox(m_ui.TabXcy);
    m_ui.ExpComYFBM->setObjectName(QStringLiteral("ExpComYFBM"));
    xtop->addWidget(m_ui.ExpComYFBM);
    xtop->addStretch(1);
    xl->addLayout(xtop);
    m_western = new TemplateLinesModel(this);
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
    m_ui.DBGridXymx = new DictGrid(m_ui.TabXcy);
    m_ui.DBGridXymx->setObjectName(QStringLiteral("DBGridXymx"));
    m_ui.DBGridXymx->setModel(m_western);
    m_ui.DBGridXymx->setItemDelegate(
        new TemplateLineDelegate(m_western, WesternLookupFields(), !Personal(), m_ui.DBGridXymx));
    m_ui.DBGridXymx->onKey = [this](QKeyEvent* e) { return GridKey(m_ui.DBGridXymx, e); };
    m_ui.DBGridXymx->onEditorEnter = [this] { EnterNextColumn(m_ui.DBGridXymx); };
    m_ui.DBGridXymx->onEditorTab = [this](int step) { TabColumn(m_ui.DBGridXymx, step); };
    connect(m_ui.DBGridXymx->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &OrderTemplateWindow::WesternCellChanged);
    xl->addWidget(m_ui.DBGridXymx, 1);
    m_ui.PageControl1->addTab(m_ui.TabXcy, QStringLiteral("西成药"));
}

// 诊疗
void OrderTemplateWindow::BuildItemPage(const QColor& readOnly)
{
    m_ui.TabZl = new QWidget(m_ui.PageControl1);
    m_ui.TabZl->setObjectName(QStringLiteral("TabZl"));
    auto* zl = new QVBoxLayout(m_ui.TabZl);
    m_items = new TemplateLinesModel(this);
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
    m_ui.DBGridZlmx = new DictGrid(m_ui.TabZl);
    m_ui.DBGridZlmx->setObjectName(QStringLiteral("DBGridZlmx"));
    m_ui.DBGridZlmx->setModel(m_items);
    m_ui.DBGridZlmx->setItemDelegate(new TemplateLineDelegate(m_items, ItemLookupFields(), false, m_ui.DBGridZlmx));
    m_ui.DBGridZlmx->onKey = [this](QKeyEvent* e) { return GridKey(m_ui.DBGridZlmx, e); };
    m_ui.DBGridZlmx->onEditorEnter = [this] { EnterNextColumn(m_ui.DBGridZlmx); };
    m_ui.DBGridZlmx->onEditorTab = [this](int step) { TabColumn(m_ui.DBGridZlmx, step); };
    zl->addWidget(m_ui.DBGridZlmx, 1);
    m_ui.PageControl1->addTab(m_ui.TabZl, QStringLiteral("诊疗"));
}

// 中药
void OrderTemplateWindow::BuildHerbalPage()
{
    m_ui.TabCy = new QWidget(m_ui.PageControl1);
    m_ui.TabCy->setObjectName(QStringLiteral("TabCy"));
    auto* cl = new QHBoxLayout(m_ui.TabCy);
    m_ui.TsGridCymx = new QTableWidget(kHerbalRows, kHerbalSlotsPerRow * kHerbalColumnsPerSlot, m_ui.TabCy);
    m_ui.TsGridCymx->setObjectName(QStringLiteral("TsGridCymx"));
    m_ui.TsGridCymx->setSelectionMode(QAbstractItemView::SingleSelection);
    m_ui.TsGridCymx->verticalHeader()->setDefaultSectionSize(22);
    m_ui.TsGridCymx->setTabKeyNavigation(true);
    QStringList titles;
    for (int k = 0; k < kHerbalSlotsPerRow; ++k)
        titles << QStringLiteral("药品名称") << QStringLiteral("YPNM00") << QStringLiteral("数量")
               << QStringLiteral("单位") << QStringLiteral("细目用法");
    m_ui.TsGridCymx->setHorizontalHeaderLabels(titles);
    for (int c = 0; c < m_ui.TsGridCymx->columnCount(); ++c)
        if (c % kHerbalColumnsPerSlot == 1)
            m_ui.TsGridCymx->setColumnHidden(c, true);
    m_ui.TsGridCymx->installEventFilter(this);
    connect(m_ui.TsGridCymx, &QTableWidget::itemChanged, this, [this] {
        if (!m_fillingHerbal && EditingTemplate())
            TouchHerbal();
    });
    connect(m_ui.TsGridCymx, &QTableWidget::currentCellChanged, this, [this](int, int, int oldRow, int) {
        // Moving between herbal cells while editing counts as working on the herbal lines
        // (the hospital-wide window counts keys only).
        if (oldRow >= 0 && !m_fillingHerbal && EditingTemplate() && m_scope != OrderScope::Hospital)
            TouchHerbal();
    });
    cl->addWidget(m_ui.TsGridCymx, 1);
    auto* side = new QWidget(m_ui.TabCy);
    auto* sl = new QVBoxLayout(side);
    m_ui.ExpComYFBM1 = new TExpandComboBox(side);
    m_ui.ExpComYFBM1->setObjectName(QStringLiteral("ExpComYFBM1"));
    sl->addWidget(new QLabel(QStringLiteral("药房"), side));
    sl->addWidget(m_ui.ExpComYFBM1);
    sl->addWidget(new QLabel(QStringLiteral("草药整剂用法:"), side));
    m_ui.ECmbZjyf = new TExpandComboBox(side);
    m_ui.ECmbZjyf->setObjectName(QStringLiteral("ECmbZjyf"));
    sl->addWidget(m_ui.ECmbZjyf);
    sl->addWidget(new QLabel(QStringLiteral("嘱咐:"), side));
    m_ui.EdtYyzf = new QLineEdit(side);
    m_ui.EdtYyzf->setObjectName(QStringLiteral("EdtYyzf"));
    m_ui.EdtYyzf->installEventFilter(this);
    sl->addWidget(m_ui.EdtYyzf);
    sl->addWidget(new QLabel(QStringLiteral("帖数:"), side));
    m_ui.EdtTs = new TUserMaskEdit(side);
    m_ui.EdtTs->setObjectName(QStringLiteral("EdtTs"));
    m_ui.EdtTs->setUserMaskType({uvInt});
    sl->addWidget(m_ui.EdtTs);
    sl->addStretch(1);
    connect(m_ui.EdtTs, &QLineEdit::textEdited, this, [this] { TouchHerbal(); });
    connect(m_ui.ECmbZjyf, &QComboBox::activated, this, [this] { TouchHerbal(); });
    connect(m_ui.EdtYyzf, &QLineEdit::textEdited, this, [this] { TouchHerbal(); });
    cl->addWidget(side);
    m_ui.PageControl1->addTab(m_ui.TabCy, QStringLiteral("中药"));
}

// ---- the pages ----------------------------------------------------------------------------

QWidget* OrderTemplateWindow::ActivePageGrid() const
{
    QWidget* page = m_ui.PageControl1 ? m_ui.PageControl1->currentWidget() : nullptr;
    if (page == m_ui.TabXcy)
        return m_ui.DBGridXymx;
    if (page == m_ui.TabZl)
        return m_ui.DBGridZlmx;
    if (page == m_ui.TabCy)
        return m_ui.TsGridCymx;
    return nullptr;
}

void OrderTemplateWindow::ShowTemplateLines()
{
    m_ui.DBGridXymx->PostEditor();
    m_ui.DBGridZlmx->PostEditor();
    ClearHerbalGrid();
    try {
        m_western->load(ReadWesternLines(m_db, FTemplateId.trimmed()));
        if (m_western->rowCount() == 0)
            FGroupHead = GroupHead();
        m_items->load(ReadItemLines(m_db, FTemplateId.trimmed()));
        FillHerbalGrid(ReadHerbalLines(m_db, FTemplateId));
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return;
    }
    if (m_western->rowCount() > 0)
        m_ui.DBGridXymx->GoTo(0, m_western->columnOf(QStringLiteral("YPMC00")));
    if (m_items->rowCount() > 0)
        m_ui.DBGridZlmx->GoTo(0, m_items->columnOf(QStringLiteral("ZLXMJC")));
    SelectPageWithLines();
}

void OrderTemplateWindow::SelectPageWithLines()
{
    const bool western = m_western->rowCount() > 0;
    const bool items = m_items->rowCount() > 0;
    bool herbal = false;
    for (const HerbalSlot& s : ReadHerbalGrid().herbs)
        herbal = herbal || s.filled();
    QWidget* page = m_ui.PageControl1->currentWidget();
    if (page == m_ui.TabXcy && !western)
        m_ui.PageControl1->setCurrentWidget(items ? m_ui.TabZl : m_ui.TabCy);
    else if (page == m_ui.TabZl && !items)
        m_ui.PageControl1->setCurrentWidget(western ? m_ui.TabXcy : m_ui.TabCy);
    else if (page == m_ui.TabCy && !herbal)
        m_ui.PageControl1->setCurrentWidget(western ? m_ui.TabXcy : m_ui.TabZl);
}

// ---- the herbal grid -------------------------------------------------------------------------

bool OrderTemplateWindow::HerbalNameColumn(int column) const
{
    return column >= 0 && column % kHerbalColumnsPerSlot == 0;
}

bool OrderTemplateWindow::HerbalQuantityColumn(int column) const
{
    return column >= 0 && column % kHerbalColumnsPerSlot == 2;
}

bool OrderTemplateWindow::HerbalUsageColumn(int column) const
{
    return column >= 0 && column % kHerbalColumnsPerSlot == 4;
}

void OrderTemplateWindow::ClearHerbalGrid()
{
    if (!m_ui.TsGridCymx)
        return;
    m_fillingHerbal = true;
    for (int r = 0; r < m_ui.TsGridCymx->rowCount(); ++r)
        for (int c = 0; c < m_ui.TsGridCymx->columnCount(); ++c) {
            auto* item = new QTableWidgetItem;
            // Only the quantity is typed; names and usages come from their look-ups.
            if (!HerbalQuantityColumn(c))
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            if (c % kHerbalColumnsPerSlot == 3)
                item->setBackground(DelphiColour(WsParams.YS_READONLYCOLOR));
            m_ui.TsGridCymx->setItem(r, c, item);
        }
    if (m_ui.ECmbZjyf && m_ui.ECmbZjyf->count() > 0)
        m_ui.ECmbZjyf->setCurrentIndex(0);
    m_ui.EdtTs->setText(QStringLiteral("3"));
    m_ui.EdtYyzf->clear();
    m_fillingHerbal = false;
}

void OrderTemplateWindow::FillHerbalGrid(const HerbalTemplateLines& lines)
{
    ClearHerbalGrid();
    m_fillingHerbal = true;
    const int capacity = kHerbalRows * kHerbalSlotsPerRow;
    if (lines.herbs.size() > capacity)
        m_ui.TsGridCymx->setRowCount(int((lines.herbs.size() + kHerbalSlotsPerRow - 1) / kHerbalSlotsPerRow));
    for (int i = 0; i < lines.herbs.size(); ++i) {
        const HerbalSlot& s = lines.herbs.at(i);
        const int row = i / kHerbalSlotsPerRow;
        const int base = (i % kHerbalSlotsPerRow) * kHerbalColumnsPerSlot;
        if (!m_ui.TsGridCymx->item(row, base)) {
            for (int c = 0; c < m_ui.TsGridCymx->columnCount(); ++c) {
                auto* item = new QTableWidgetItem;
                if (!HerbalQuantityColumn(c))
                    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                m_ui.TsGridCymx->setItem(row, c, item);
            }
        }
        m_ui.TsGridCymx->item(row, base)->setText(s.name);
        m_ui.TsGridCymx->item(row, base + 1)->setText(s.drugId);
        m_ui.TsGridCymx->item(row, base + 2)->setText(s.quantity);
        m_ui.TsGridCymx->item(row, base + 3)->setText(s.unit);
        m_ui.TsGridCymx->item(row, base + 4)->setText(s.usage);
    }
    if (!lines.herbs.isEmpty()) {
        m_ui.EdtTs->setText(lines.doseCount);
        m_ui.EdtYyzf->setText(lines.instructions);
        const int at = int(m_ui.ECmbZjyf->Values.indexOf(lines.usageCode.trimmed()));
        if (at >= 0)
            m_ui.ECmbZjyf->setCurrentIndex(at);
    }
    m_fillingHerbal = false;
}

HerbalTemplateLines OrderTemplateWindow::ReadHerbalGrid() const
{
    HerbalTemplateLines lines;
    auto cell = [this](int r, int c) {
        const QTableWidgetItem* item = m_ui.TsGridCymx->item(r, c);
        return item ? item->text() : QString();
    };
    for (int r = 0; r < m_ui.TsGridCymx->rowCount(); ++r)
        for (int k = 0; k < kHerbalSlotsPerRow; ++k) {
            const int base = k * kHerbalColumnsPerSlot;
            HerbalSlot s;
            s.name = cell(r, base);
            s.drugId = cell(r, base + 1).trimmed();
            s.quantity = cell(r, base + 2).trimmed();
            s.unit = cell(r, base + 3).trimmed();
            s.usage = cell(r, base + 4);
            lines.herbs << s;
        }
    lines.doseCount = m_ui.EdtTs->text().trimmed();
    lines.usageCode = m_ui.ECmbZjyf->currentValue();
    lines.instructions = m_ui.EdtYyzf->text();
    return lines;
}

// ---- touched pages -------------------------------------------------------------------------

void OrderTemplateWindow::TouchWestern()
{
    FWesternTouched = true;
}

void OrderTemplateWindow::TouchItems()
{
    FItemsTouched = true;
}

void OrderTemplateWindow::TouchHerbal()
{
    if (!EditingTemplate())
        return;
    const bool first = !FHerbalTouched;
    FHerbalTouched = true;
    if (first)
        ApplyHerbalEditorState();
}

// ---- lines ---------------------------------------------------------------------------------

void OrderTemplateWindow::AppendLine(DictGrid* grid)
{
    auto* m = grid == m_ui.DBGridXymx ? m_western : m_items;
    const int row = m->appendRow();
    if (grid == m_ui.DBGridXymx)
        m->setValue(row, QStringLiteral("ZB0000"), QStringLiteral("0"));
    else
        m->setValue(row, QStringLiteral("CLBZ00"), QStringLiteral("1"));
    const QString first = grid == m_ui.DBGridXymx ? QStringLiteral("YPMC00") : QStringLiteral("ZLXMJC");
    grid->GoTo(row, m->columnOf(first));
}

void OrderTemplateWindow::TBtnInsertClick()
{
    if (!EditingTemplate() || m_ui.PageControl1->currentWidget() != m_ui.TabXcy || m_western->rowCount() == 0)
        return;
    m_ui.DBGridXymx->PostEditor();
    const int at = std::max(0, m_ui.DBGridXymx->currentIndex().row());
    const int row = m_western->insertRowBefore(at);
    m_western->setValue(row, QStringLiteral("ZB0000"), QStringLiteral("0"));
    TouchWestern();
    m_ui.DBGridXymx->setFocus();
    m_ui.DBGridXymx->GoTo(row, m_western->columnOf(QStringLiteral("YPMC00")));
}

void OrderTemplateWindow::WesternCellChanged(const QModelIndex& now, const QModelIndex& before)
{
    if (before.isValid() && before.row() != now.row() && before.row() < m_western->rowCount())
        FGroupHead = RememberGroupHead(*m_western, before.row());
}

void OrderTemplateWindow::DeleteLine()
{
    QWidget* page = m_ui.PageControl1->currentWidget();
    // On the herbal page, the slot of the cell in focus.
    if (page != m_ui.TabXcy && page != m_ui.TabZl && focusWidget() != m_ui.TsGridCymx) {
        ShowWarning(QStringLiteral("请选中要删除的中药后再删除"));
        return;
    }
    const int r = m_ui.TsGridCymx->currentRow();
    const int base = (m_ui.TsGridCymx->currentColumn() / kHerbalColumnsPerSlot) * kHerbalColumnsPerSlot;
    if (EditingTemplate()) {
        if (page == m_ui.TabXcy || page == m_ui.TabZl) {
            DictGrid* grid = page == m_ui.TabXcy ? m_ui.DBGridXymx : m_ui.DBGridZlmx;
            auto* m = page == m_ui.TabXcy ? m_western : m_items;
            grid->PostEditor();
            const int row = grid->currentIndex().row();
            if (row < 0 || row >= m->rowCount())
                return;
            m->deleteRow(row);
            page == m_ui.TabXcy ? TouchWestern() : TouchItems();
            if (m->rowCount() > 0)
                grid->GoTo(std::min(row, m->rowCount() - 1), grid->currentIndex().column());
            return;
        }
        if (r < 0 || base < 0 || !m_ui.TsGridCymx->item(r, base) || m_ui.TsGridCymx->item(r, base)->text().isEmpty())
            return;
        m_ui.TsGridCymx->item(r, base)->setText(QString());
        m_ui.TsGridCymx->item(r, base + 1)->setText(QString());
        TouchHerbal();
        return;
    }
    try {
        if (page == m_ui.TabXcy || page == m_ui.TabZl) {
            const bool western = page == m_ui.TabXcy;
            DictGrid* grid = western ? m_ui.DBGridXymx : m_ui.DBGridZlmx;
            auto* m = western ? m_western : m_items;
            const int row = grid->currentIndex().row();
            if (row < 0 || row >= m->rowCount())
                return;
            if (!ShowYesNo(western ? QStringLiteral("您确定要删除该药品吗？")
                                   : QStringLiteral("您确定要删除该诊疗项目吗？"),
                           windowTitle()))
                return;
            const QString lineId = m->text(row, QStringLiteral("MXID00"));
            western ? DeleteWesternLine(m_db, lineId) : DeleteItemLine(m_db, lineId);
            ShowInfo(QStringLiteral("删除成功!"));
            m->load(western ? ReadWesternLines(m_db, FTemplateId) : ReadItemLines(m_db, FTemplateId));
            return;
        }
        const QTableWidgetItem* idItem = r >= 0 && base >= 0 ? m_ui.TsGridCymx->item(r, base + 1) : nullptr;
        const QString drugId = idItem ? idItem->text().trimmed() : QString();
        if (drugId.isEmpty()) {
            MessageBoxes().msgBox(QStringLiteral("请选择中药后再删除！"), IMessageBoxes::Information,
                                  QStringLiteral("提示"));
            return;
        }
        if (!ShowYesNo(QStringLiteral("您确定要删除该中药吗？"), windowTitle()))
            return;
        DeleteHerbalDrug(m_db, FTemplateId, drugId);
        ShowInfo(QStringLiteral("删除成功!"));
        ShowTemplate();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e, {}, true);
    }
}

void OrderTemplateWindow::MoveLine(bool up)
{
    QWidget* page = m_ui.PageControl1->currentWidget();
    // The herbal page has no stored line under its cursor: nothing to move there.
    if (page != m_ui.TabXcy && page != m_ui.TabZl)
        return;
    const bool western = page == m_ui.TabXcy;
    DictGrid* grid = western ? m_ui.DBGridXymx : m_ui.DBGridZlmx;
    auto* m = western ? m_western : m_items;
    if (m->rowCount() <= 1)
        return;
    const int row = std::max(0, grid->currentIndex().row());
    const QString lineId = m->text(row, QStringLiteral("MXID00")).trimmed();
    if (lineId.isEmpty())
        return;
    try {
        MoveTemplateLine(m_db, lineId, up, !western);
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return;
    }
    ShowInfo(up ? QStringLiteral("药品升序成功!") : QStringLiteral("药品降序成功"));
    ShowTemplate();
    m_ui.PageControl1->setCurrentWidget(page);
    // The moved line stays the current one.
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->text(r, QStringLiteral("MXID00")).trimmed() == lineId)
            grid->GoTo(r, std::max(0, grid->currentIndex().column()));
}

void OrderTemplateWindow::TBtnUpClick()
{
    MoveLine(true);
}

void OrderTemplateWindow::TBtnDownClick()
{
    MoveLine(false);
}

// ---- keys in the grids ---------------------------------------------------------------------
