/*
 * Lists ICD-10 codes in a grid beside a tree of blocks, with a lookup that jumps to a code. A tree
 * node, a lookup choice or a refresh replaces the rows through listCodes. The grid shows the model
 * through a filter proxy, so the same row can have two numbers, and modelRow and gridRow convert
 * between them. In the edit state changes are held in the model until ToolButton3Click stores them
 * in a unit of work or ToolButton4Click drops them. The first showing runs FormShow, which loads
 * the codes before it builds the tree.
 */
#include "dictionaries/TfrmYS_ICDBM.h"

#include "common/DbErrorText.h"
#include "db/DbError.h"
#include "db/UnitOfWork.h"
#include "db/DbResult.h"
#include "dictionaries/DictionaryControls.h"
#include "dictionaries/IcdCodeTable.h"
#include "widgets/CachedRowsModel.h"
#include "widgets/CodeTree.h"
#include "widgets/DictGrid.h"
#include "widgets/GridFilter.h"
#include "widgets/InputEditBDE.h"

#include <QAbstractProxyModel>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

TfrmYS_ICDBM::TfrmYS_ICDBM(DbSession& db, QWidget* parent) : TfrmOperateModel(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmYS_ICDBM"));
    setWindowTitle(QStringLiteral("国际疾病标准分类码ICD-10"));

    auto* bar = new QToolBar(this);
    ui.ToolButton1 = DictToolButton(bar, "ToolButton1", QStringLiteral("刷新(&R)"));
    ui.btn1 = DictToolButton(bar, "btn1", QStringLiteral("查找(&F)"));
    ui.BtnAdd = DictToolButton(bar, "BtnAdd", QStringLiteral("新增(&A)"));
    ui.ToolButton2 = DictToolButton(bar, "ToolButton2", QStringLiteral("修改(&E)"));
    ui.ToolButton3 = DictToolButton(bar, "ToolButton3", QStringLiteral("保存(&S)"));
    ui.ToolButton4 = DictToolButton(bar, "ToolButton4", QStringLiteral("取消(&C)"));
    ui.btnclear = DictToolButton(bar, "btnclear", QStringLiteral("退出(&X)"));

    QWidget* top = buildSearchRow();

    auto* split = new QSplitter(this);
    ui.fcTreeViewICD = new QTreeWidget(split);
    ui.fcTreeViewICD->setObjectName(QStringLiteral("fcTreeViewICD"));
    ui.fcTreeViewICD->setHeaderHidden(true);
    // Creates m_model, which the grid and its delegate take in the next lines.
    setCodeColumns();
    ui.DBGridEh1 = new DictGrid(split);
    ui.DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    ui.DBGridEh1->setModel(m_model);
    ui.DBGridEh1->setItemDelegate(new DictCellDelegate(m_model, ui.DBGridEh1));
    ui.DBGridEh1->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                                  QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // Rows are added with Down past the last row and removed with Ctrl+Del, while writable.
    ui.DBGridEh1->onKey = [this](QKeyEvent* e) {
        if (!m_model->editable())
            return false;
        const int at = ui.DBGridEh1->currentIndex().row();
        // Counted in grid rows, so with a filter on this is the last row shown. In an empty grid
        // both sides are -1 and a first row is added.
        if (e->key() == Qt::Key_Down && e->modifiers() == Qt::NoModifier &&
            at == ui.DBGridEh1->model()->rowCount() - 1) {
            ui.DBGridEh1->GoTo(gridRow(m_model->appendRow()), 0);
            return true;
        }
        if (e->key() == Qt::Key_Delete && e->modifiers() == Qt::ControlModifier && at >= 0) {
            // No question is asked here; the deletion is held until Save, and Cancel brings the
            // row back.
            m_model->deleteRow(modelRow(at));
            if (ui.DBGridEh1->model()->rowCount() > 0)
                ui.DBGridEh1->GoTo(std::min(at, ui.DBGridEh1->model()->rowCount() - 1), 0);
            return true;
        }
        return false;
    };
    split->addWidget(ui.fcTreeViewICD);
    split->addWidget(ui.DBGridEh1);
    split->setStretchFactor(1, 1);
    ui.DbGridEhFilter1 = new TDbGridEhFilter(this);
    ui.DbGridEhFilter1->DbGridEh = ui.DBGridEh1;
    // The filter's rows sit between the grid and the codes from the start, so the grid's
    // cursor is followed whether a filter is on or not.
    GridFilterModel(ui.DBGridEh1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(top);
    layout->addWidget(split, 1);

    connect(ui.ToolButton1, &QToolButton::clicked, this, &TfrmYS_ICDBM::ToolButton1Click);
    connect(ui.btn1, &QToolButton::clicked, this, [this] { ui.DbGridEhFilter1->FilterCurrentColumn(); });
    connect(ui.ToolButton2, &QToolButton::clicked, this, &TfrmYS_ICDBM::ToolButton2Click);
    connect(ui.ToolButton3, &QToolButton::clicked, this, &TfrmYS_ICDBM::ToolButton3Click);
    connect(ui.ToolButton4, &QToolButton::clicked, this, &TfrmYS_ICDBM::ToolButton4Click);
    connect(ui.btnclear, &QToolButton::clicked, this, &QWidget::close);
    // A node chosen (not the focus the tree takes at Show) lists its block.
    connect(ui.fcTreeViewICD, &QTreeWidget::itemSelectionChanged, this, [this] { TreeClick(); });
    // A view gets a new selection model with each setModel, so this connection has to follow
    // GridFilterModel, which puts the proxy in; made earlier it would hang on the replaced one.
    connect(ui.DBGridEh1->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { showCurrentRow(); });
}

// The search above the grid and the current code with its name.
QWidget* TfrmYS_ICDBM::buildSearchRow()
{
    auto* top = new QWidget(this);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->addWidget(new QLabel(QStringLiteral("查找："), top));
    ui.InputEditBDE1 = new TInputEditBDE(top);
    ui.InputEditBDE1->setObjectName(QStringLiteral("InputEditBDE1"));
    ui.InputEditBDE1->DataBaseName = QStringLiteral("His_DB");
    ui.InputEditBDE1->InputFieldIndex = svPYM;
    ui.InputEditBDE1->PPFX = pvXHPP;
    TQueryOption o;
    o.TableName = QStringLiteral("XT_ICD900");
    o.RecordNumber = 30;
    // The order counts: LookupExit and LookupEnter read the name at position 0 and the code at
    // position 1 of the chosen row. Four entries describe a field, and the 16 strings give
    // FieldNumber 4.
    o.FieldList =
        QStringList{QStringLiteral("JBMC00"), QStringLiteral("疾病名称"), QStringLiteral("200"), QStringLiteral("是"),
                    QStringLiteral("ICD900"), QStringLiteral("ICD9码"),   QStringLiteral("80"),  QStringLiteral("是"),
                    QStringLiteral("PYSM00"), QStringLiteral("拼音首码"), QStringLiteral("70"),  QStringLiteral("是"),
                    QStringLiteral("WBSM00"), QStringLiteral("五笔首码"), QStringLiteral("70"),  QStringLiteral("是")};
    o.FieldNumber = 4;
    o.InputFieldBM = QStringLiteral("ICD900");
    o.InputFieldMC = QStringLiteral("JBMC00");
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    ui.InputEditBDE1->setQueryOption(o);
    ui.InputEditBDE1->installEventFilter(this);
    topLayout->addWidget(ui.InputEditBDE1, 1);
    topLayout->addWidget(new QLabel(QStringLiteral("ICD编码:"), top));
    ui.Edit1 = new QLineEdit(top);
    ui.Edit1->setObjectName(QStringLiteral("Edit1"));
    ui.Edit1->setReadOnly(true);
    topLayout->addWidget(ui.Edit1);
    topLayout->addWidget(new QLabel(QStringLiteral("疾病名称:"), top));
    ui.Edit2 = new QLineEdit(top);
    ui.Edit2->setObjectName(QStringLiteral("Edit2"));
    ui.Edit2->setReadOnly(true);
    topLayout->addWidget(ui.Edit2, 1);
    return top;
}

void TfrmYS_ICDBM::setCodeColumns()
{
    m_model = new CachedRowsModel(this);
    // The two lists run in parallel, so code 1 shows as 甲级; an entry added to one needs its
    // partner in the other.
    const QStringList crbCodes{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                               QStringLiteral("4")};
    const QStringList crbNames{QStringLiteral("非"), QStringLiteral("甲级"), QStringLiteral("乙级"),
                               QStringLiteral("丙级"), QStringLiteral("其它")};
    CachedRowsModel::Column system =
        DictColumn("XTBZ00", QStringLiteral("系统标志"), DictColumnLook().edited().width(1));
    system.readOnly = true;
    m_model->setColumns(
        {DictColumn("ICD900", QStringLiteral("ICD10编码"), DictColumnLook().edited().width(10)),
         DictColumn("FZM000", QStringLiteral("辅助码"), DictColumnLook().edited().width(10)),
         DictColumn("JBMC00", QStringLiteral("疾病名称"), DictColumnLook().edited().width(60)),
         DictColumn("M16800", QStringLiteral("M168编码"), DictColumnLook().edited().width(4)),
         DictColumn("PYSM00", QStringLiteral("拼音码"), DictColumnLook().edited().width(10)),
         DictColumn("WBSM00", QStringLiteral("五笔码"), DictColumnLook().edited().width(10)),
         DictColumn("SFCRB0", QStringLiteral("传染病"), DictColumnLook().edited().width(1).picks(crbCodes, crbNames)),
         DictColumn("SFMXB0", QStringLiteral("慢性病"),
                    DictColumnLook().edited().width(1).picks({QStringLiteral("0"), QStringLiteral("1")},
                                                             {QStringLiteral("否"), QStringLiteral("是")})),
         DictColumn("YQBGBZ", QStringLiteral("疫报"), DictColumnLook().edited().width(1)),
         DictColumn("PXH000", QStringLiteral("序号"), DictColumnLook().edited().width(6)),
         DictColumn("SFYX00", QStringLiteral("有效"), DictColumnLook().edited().width(1)),
         DictColumn("SYBZ00", QStringLiteral("使用范围"), DictColumnLook().edited().width(1)), system});
}

// Turns a grid row into a model row. With model rows 0 and 1 filtered out, grid row 0 is model row
// 2. A negative row, meaning no current cell, comes back as it is.
int TfrmYS_ICDBM::modelRow(int row) const
{
    auto* proxy = qobject_cast<QAbstractProxyModel*>(ui.DBGridEh1->model());
    if (row < 0 || !proxy)
        return row;
    return proxy->mapToSource(proxy->index(row, 0)).row();
}

// The way back: under the same filter model row 2 is grid row 0, and a hidden row such as 1 gives
// -1.
int TfrmYS_ICDBM::gridRow(int row) const
{
    auto* proxy = qobject_cast<QAbstractProxyModel*>(ui.DBGridEh1->model());
    if (row < 0 || !proxy)
        return row;
    return proxy->mapFromSource(m_model->index(row, 0)).row();
}

void TfrmYS_ICDBM::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    // Spontaneous events come from the window system, as when a minimised window is restored.
    // m_shown keeps a later show() from loading again and losing the place.
    if (e->spontaneous() || m_shown)
        return;
    m_shown = true;
    FormShow();
}

void TfrmYS_ICDBM::setBrowse(bool browse)
{
    // Buttons, FState and the model's editable flag change together, so the grid is writable just
    // when Save and Cancel can be pressed.
    FState = browse ? QStringLiteral("browse") : QStringLiteral("Edit");
    ui.ToolButton1->setEnabled(browse);
    ui.ToolButton2->setEnabled(browse);
    ui.btn1->setEnabled(browse);
    ui.ToolButton3->setEnabled(!browse);
    ui.ToolButton4->setEnabled(!browse);
    m_model->setEditable(!browse);
}

void TfrmYS_ICDBM::FormShow()
{
    setBrowse(true);
    ListCodes();
    try {
        const DbResult tree = IcdBlockRows(m_db);
        // Filling the tree can change its selection; the flag makes TreeClick ignore that, or a
        // block would replace the full list. It is reset on the error path too, as the tree would
        // otherwise stop answering clicks.
        m_listing = true;
        CreateTreeView(tree, QStringLiteral("jblbsm"), false, false, CodeList, ui.fcTreeViewICD, {}, {},
                       QStringLiteral("icd000"));
        m_listing = false;
    } catch (const DbError& e) {
        m_listing = false;
        ShowDBError(windowTitle(), e);
    }
    ui.fcTreeViewICD->setFocus();
    ui.DbGridEhFilter1->ClearFilter();
}

void TfrmYS_ICDBM::ListCodes()
{
    listCodes([this] { return IcdCodeRows(m_db); });
}

// The query comes as a function so that it runs inside this try: one handler serves the three
// kinds of listing, and after a failed read the grid keeps its old rows.
void TfrmYS_ICDBM::listCodes(const std::function<DbResult()>& read)
{
    try {
        m_model->load(read());
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return;
    }
    if (m_model->rowCount() > 0)
        ui.DBGridEh1->GoTo(0, std::max(0, ui.DBGridEh1->currentIndex().column()));
    // Called outright because the signal does not come when the current cell stays the same, and
    // because an empty list must clear the two fields.
    showCurrentRow();
}

void TfrmYS_ICDBM::TreeClick()
{
    QTreeWidgetItem* node = ui.fcTreeViewICD->currentItem();
    if (!node || m_listing)
        return;
    // The node's text begins with its block, and seven characters hold a range such as A00-A09.
    const QString range = node->text(0).left(7);
    listCodes([this, range] { return IcdCodeRowsOfBlock(m_db, range); });
}

// Takes the first code that matches, ignoring case and outer blanks. Without a match the cursor
// stays where it is.
void TfrmYS_ICDBM::goToCode(const QString& code)
{
    for (int r = 0; r < m_model->rowCount(); ++r) {
        if (m_model->text(r, QStringLiteral("ICD900")).trimmed().compare(code.trimmed(), Qt::CaseInsensitive) == 0) {
            ui.DBGridEh1->GoTo(gridRow(r), std::max(0, ui.DBGridEh1->currentIndex().column()));
            return;
        }
    }
}

// Finds the code's block, selects the block's node and then the code in the freshly listed rows. A
// code without a block, or a block missing from the tree, leaves rows and cursor alone.
void TfrmYS_ICDBM::GridClick_new(const QString& code)
{
    QString block;
    try {
        block = IcdBlockOf(m_db, code);
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return;
    }
    if (block.isEmpty())
        return;
    QTreeWidgetItem* found = nullptr;
    for (QTreeWidgetItemIterator it(ui.fcTreeViewICD); *it; ++it) {
        if ((*it)->text(0).startsWith(block)) {
            found = *it;
            break;
        }
    }
    if (!found)
        return;
    ui.fcTreeViewICD->setFocus();
    // Selecting the node that is already current sends no signal, so the listing is started by
    // hand. In the other case setCurrentItem triggers TreeClick through the selection signal
    // before it returns, so goToCode runs on the new rows either way.
    if (ui.fcTreeViewICD->currentItem() == found)
        TreeClick();
    else
        ui.fcTreeViewICD->setCurrentItem(found);
    goToCode(code);
    ui.DBGridEh1->setFocus();
}

void TfrmYS_ICDBM::showCurrentRow()
{
    const int row = modelRow(ui.DBGridEh1->currentIndex().row());
    ui.Edit1->setText(row >= 0 ? m_model->text(row, QStringLiteral("ICD900")).trimmed() : QString());
    ui.Edit2->setText(row >= 0 ? m_model->text(row, QStringLiteral("JBMC00")).trimmed() : QString());
}

void TfrmYS_ICDBM::ToolButton1Click()
{
    ListCodes();
}

void TfrmYS_ICDBM::ToolButton2Click()
{
    setBrowse(false);
    ui.DBGridEh1->setFocus();
}

void TfrmYS_ICDBM::ToolButton3Click()
{
    ui.DBGridEh1->PostEditor();
    // Untouched new rows go before the row number is read, since their removal can renumber the
    // grid.
    m_model->dropUntouched();
    const int row = modelRow(ui.DBGridEh1->currentIndex().row());
    const QString code = row >= 0 ? m_model->text(row, QStringLiteral("ICD900")) : QString();
    try {
        UnitOfWork uow(m_db);
        ApplyIcdCodeChanges(m_db, *m_model);
        uow.commit();
        // The model gives up its record of changes after the database has committed; if commit()
        // throws, they are still there to be saved again.
        m_model->commitUpdates();
    } catch (const DbError& e) {
        // Nothing of the save is kept; the held changes and the edit state stay, so the
        // user can mend the row and save again.
        ShowDBError(windowTitle(), e);
        return;
    }
    goToCode(code);
    setBrowse(true);
}

void TfrmYS_ICDBM::ToolButton4Click()
{
    ui.DBGridEh1->PostEditor();
    const int row = modelRow(ui.DBGridEh1->currentIndex().row());
    // The code is remembered because undoing can renumber the rows. A code that was typed in a
    // cancelled row is no longer found, and goToCode then does not move the cursor.
    const QString code = row >= 0 ? m_model->text(row, QStringLiteral("ICD900")) : QString();
    m_model->cancelUpdates();
    goToCode(code);
    setBrowse(true);
}

void TfrmYS_ICDBM::LookupExit()
{
    const QStringList chosen = ui.InputEditBDE1->SelectedValues;
    if (chosen.size() < 2)
        return;
    ui.Edit1->setText(chosen.at(1).trimmed());
    ui.Edit2->setText(chosen.at(0).trimmed());
    if (!chosen.at(1).trimmed().isEmpty())
        GridClick_new(chosen.at(1).trimmed());
}

void TfrmYS_ICDBM::LookupEnter()
{
    const QStringList chosen = ui.InputEditBDE1->SelectedValues;
    if (chosen.size() < 2)
        return;
    const QString code = chosen.at(1).trimmed();
    // Cleared before the focus moves: GridClick_new takes the focus to the tree, the filter then
    // calls LookupExit, and a choice still there would start the same jump a second time.
    ui.InputEditBDE1->SelectedValues.clear();
    ui.InputEditBDE1->clear();
    // Lists the code by itself first, so it is on show even if GridClick_new finds no block and
    // returns.
    listCodes([this, code] { return IcdCodeRowsOfCode(m_db, code); });
    GridClick_new(code);
}

bool TfrmYS_ICDBM::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ui.InputEditBDE1) {
        if (e->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(e);
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
                !ui.InputEditBDE1->SelectedValues.isEmpty()) {
                LookupEnter();
                return true;
            }
        } else if (e->type() == QEvent::FocusOut) {
            // Focus passing to the lookup's own list does not count as leaving, so no jump starts
            // while that list is open.
            if (!ui.InputEditBDE1->hintWindow()->isVisible())
                LookupExit();
        }
    }
    return TfrmOperateModel::eventFilter(watched, e);
}
