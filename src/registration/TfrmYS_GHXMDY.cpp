/*
 * Runs an editing window over a list of category-to-item lines. The list m_lines and the grid rows
 * share one index: a change made in the grid goes into m_lines, and the database is written only
 * when the user saves or deletes. m_mode decides what is allowed: 0 browses, 1 adds, 2 modifies.
 * Two lookup edits float over the category and item cells; showing one notes its row, and leaving
 * it copies the choice into that row's line. After a successful save, a delete or a cancel the
 * list is read again and the window returns to browsing.
 */
#include "registration/TfrmYS_GHXMDY.h"

#include "common/DbErrorText.h"
#include "db/DbSession.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "widgets/GridRoutines.h"
#include "widgets/InputEditBDE.h"

#include <QApplication>
#include <array>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ghxmdy_window {
// UseTexts and UseValues are read by the same index, so both must keep the same order and length:
// 使用 at 0 is stored as "1", 停用 at 1 as "0", 电子钱包 at 2 as "2".
const QStringList UseTexts{QStringLiteral("使用"), QStringLiteral("停用"), QStringLiteral("电子钱包")};
const QStringList UseValues{QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("2")};

QPushButton* toolButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // In a dialog Qt lets Enter press an auto-default button; here Enter has to stay free for
    // moving between cells.
    b->setAutoDefault(false);
    return b;
}

TQueryOption lookup(const char* table, std::initializer_list<std::array<const char*, 3>> fields, const char* code,
                    const char* name, const char* py, const char* wb)
{
    TQueryOption o;
    o.TableName = QString::fromLatin1(table);
    o.RecordNumber = 30;
    // Each field adds four entries to the flat FieldList: column, title, "80" and the 是/否 flag.
    // The four category fields give 16 entries and the five item fields 20, while FieldNumber
    // counts fields, so 4 and 5.
    for (const auto& f : fields)
        o.FieldList << QString::fromLatin1(f[0]) << QString::fromUtf8(f[1]) << QStringLiteral("80")
                    << QString::fromUtf8(f[2]);
    o.FieldNumber = int(fields.size());
    o.InputFieldBM = QString::fromLatin1(code);
    o.InputFieldMC = QString::fromLatin1(name);
    o.InputFieldPYM = QString::fromLatin1(py);
    o.InputFieldWBM = QString::fromLatin1(wb);
    return o;
}

// A key that opens a lookup: a space, a digit or a letter.
bool opensPicker(const QKeyEvent* k)
{
    // Keys without text, such as the arrows, fail the size test. Ctrl and Alt combinations are
    // left alone, but Shift passes, so a capital letter opens the lookup too.
    const QString t = k->text();
    if (t.size() != 1 || (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    const QChar c = t.at(0);
    return c == u' ' || c.isDigit() || c.isLetter();
}

// SelectedValues runs parallel to the lookup's field names, so the value is found by the position
// of its field. A field that is not in the list gives position -1 and therefore an empty string.
QString chosenValue(const TInputEditBDE* e, const char* field)
{
    const QStringList fields = e->QueryOption().fieldNames();
    return e->SelectedValues.value(int(fields.indexOf(QString::fromLatin1(field)))).trimmed();
}
}  // namespace ghxmdy_window

using namespace ghxmdy_window;

// Only builds widgets and connections; no data is read here. The first showEvent() does that, so a
// database error can be shown by a window that already exists.
TfrmYS_GHXMDY::TfrmYS_GHXMDY(DbSession& db, QWidget* parent) : TfrmOperateModel(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmYS_GHXMDY"));
    setWindowTitle(QStringLiteral("挂号带出诊疗项目对应"));
    btnAdd = toolButton(this, "btnAdd", QStringLiteral("增加(&A)"));
    btnDelete = toolButton(this, "btnDelete", QStringLiteral("删除(&D)"));
    btnModify = toolButton(this, "btnModify", QStringLiteral("修改(&E)"));
    btnSave = toolButton(this, "btnSave", QStringLiteral("保存(&S)"));
    btnCancel = toolButton(this, "btnCancel", QStringLiteral("取消(&C)"));
    btnRefresh = toolButton(this, "btnRefresh", QStringLiteral("刷新(&R)"));
    btnExit = toolButton(this, "btnExit", QStringLiteral("退出(&X)"));
    btnFirst = toolButton(this, "btnFirst", QStringLiteral("首记录"));
    btnPrior = toolButton(this, "btnPrior", QStringLiteral("上一记录"));
    btnNext = toolButton(this, "btnNext", QStringLiteral("下一记录"));
    btnLast = toolButton(this, "btnLast", QStringLiteral("末记录"));
    // The four columns stand in the order of the Column enum, which the rest of the class uses to
    // address cells.
    grid = new QTableWidget(0, 4, this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setHorizontalHeaderLabels(
        {QStringLiteral("挂号类别"), QStringLiteral("诊疗项目"), QStringLiteral("使用标志"), QStringLiteral("备注")});
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid->verticalHeader()->setVisible(false);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->installEventFilter(this);

    // Both lookup edits are children of the viewport, so they lie over the cells they stand in
    // for.
    edtLB = new TInputEditBDE(grid->viewport());
    edtLB->setObjectName(QStringLiteral("edtLB"));
    edtLB->DataBaseName = QStringLiteral("His_DB");
    edtLB->InputFieldIndex = svPYM;
    edtLB->setQueryOption(lookup("vw_bm_ghlbb0",
                                 {{{"LBMC00", "挂号类别", "是"}},
                                  {{"LBBH00", "类别编号", "是"}},
                                  {{"PY0000", "拼音编码", "是"}},
                                  {{"WB0000", "五笔编码", "是"}}},
                                 "LBBH00", "LBMC00", "PY0000", "WB0000"));
    edtXM = new TInputEditBDE(grid->viewport());
    edtXM->setObjectName(QStringLiteral("edtXM"));
    edtXM->DataBaseName = QStringLiteral("His_DB");
    edtXM->InputFieldIndex = svPYM;
    // ZLXMID has to stay in this list although it is not one of the input fields below:
    // LeaveItemPicker() stores it as the line's item, and without it chosenValue() would return an
    // empty string.
    edtXM->setQueryOption(lookup("vw_bm_zlzd00",
                                 {{{"ZLXMJC", "项目简称", "是"}},
                                  {{"ZLXMBH", "项目编号", "是"}},
                                  {{"PYSM00", "拼音首码", "是"}},
                                  {{"WBSM00", "五笔首码", "是"}},
                                  {{"ZLXMID", "项目ID号", "否"}}},
                                 "ZLXMBH", "ZLXMJC", "PYSM00", "WBSM00"));
    for (TInputEditBDE* e : {edtLB, edtXM}) {
        e->setSession(&m_db);
        e->hide();
        // The filter sees Enter and the loss of focus, the two events that end a lookup from the
        // keyboard or by clicking elsewhere.
        e->installEventFilter(this);
    }

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    SB1 = new QLabel(this);
    SB1->setObjectName(QStringLiteral("SB1"));
    SB2 = new QLabel(this);
    SB2->setObjectName(QStringLiteral("SB2"));
    SB3 = new QLabel(this);
    SB3->setObjectName(QStringLiteral("SB3"));
    for (QLabel* l : {SB1, SB2, SB3})
        status->addWidget(l, 1);

    auto* bar = new QHBoxLayout;
    for (QPushButton* b :
         {btnAdd, btnDelete, btnModify, btnSave, btnCancel, btnRefresh, btnFirst, btnPrior, btnNext, btnLast, btnExit})
        bar->addWidget(b);
    bar->addStretch(1);
    auto* main = new QVBoxLayout(this);
    main->addLayout(bar);
    main->addWidget(grid, 1);
    main->addWidget(status);

    connect(btnAdd, &QPushButton::clicked, this, &TfrmYS_GHXMDY::AddClick);
    connect(btnModify, &QPushButton::clicked, this, &TfrmYS_GHXMDY::ModifyClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmYS_GHXMDY::SaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmYS_GHXMDY::CancelClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmYS_GHXMDY::DeleteClick);
    connect(btnRefresh, &QPushButton::clicked, this, [this] {
        try {
            Refresh();
        } catch (const DbError& e) {
            ShowDBError(windowTitle(), e);
        }
    });
    connect(btnExit, &QPushButton::clicked, this, [this] {
        // Inside an MDI area the surrounding frame is closed. Qt passes that close on to this
        // widget, so closeEvent() can still refuse it.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->close();
        else
            close();
    });
    // The four movers need no range checks because goTo() clamps: "previous" on row 0 asks for row
    // -1 and stays on row 0.
    connect(btnFirst, &QPushButton::clicked, this, [this] { goTo(0, grid->currentColumn()); });
    connect(btnPrior, &QPushButton::clicked, this, [this] { goTo(grid->currentRow() - 1, grid->currentColumn()); });
    connect(btnNext, &QPushButton::clicked, this, [this] { goTo(grid->currentRow() + 1, grid->currentColumn()); });
    connect(btnLast, &QPushButton::clicked, this, [this] { goTo(grid->rowCount() - 1, grid->currentColumn()); });
    // Only remarks are typed straight into a cell. The m_filling test keeps cells written by
    // showLine() from marking their line as changed.
    connect(grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!m_filling && item->column() == ColRemark)
            lineEdited(item->row(), ColRemark);
    });
}

// Loads once. Showing the window again later must not reload, because that would throw away
// unsaved lines.
void TfrmYS_GHXMDY::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    SetEditMode(0);
    try {
        Refresh();
    } catch (const DbError& err) {
        ShowDBError(windowTitle(), err);
    }
}

// Brings buttons, grid colour, edit triggers, combo boxes and status texts in line with the mode.
// It neither reads nor writes data, so callers reload separately.
void TfrmYS_GHXMDY::SetEditMode(int mode)
{
    m_mode = mode;
    const bool browse = mode == 0;
    for (QPushButton* b : {btnAdd, btnDelete, btnModify, btnRefresh, btnExit, btnFirst, btnPrior, btnNext, btnLast})
        b->setEnabled(browse);
    btnSave->setEnabled(!browse);
    btnCancel->setEnabled(!browse);
    // The editing colour comes from the application palette, because the grid's own palette may
    // still hold the browsing tint.
    QPalette p = grid->palette();
    p.setColor(QPalette::Base, browse ? QColor(0xff, 0xfb, 0xf0) : QApplication::palette().color(QPalette::Base));
    grid->setPalette(p);
    // These triggers reach the remark column only, since showLine() removes the editable flag from
    // the other cells.
    grid->setEditTriggers(browse ? QAbstractItemView::NoEditTriggers
                                 : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                       QAbstractItemView::AnyKeyPressed);
    // Combo boxes are cell widgets that ignore the edit triggers, so each one is switched by hand.
    for (int r = 0; r < grid->rowCount(); ++r)
        if (QWidget* w = grid->cellWidget(r, ColUse))
            w->setEnabled(!browse);
    if (browse) {
        // Keeps the row and returns to the first column. With no current cell currentRow() is -1,
        // which becomes row 0.
        if (grid->rowCount() > 0)
            grid->setCurrentCell(std::max(grid->currentRow(), 0), ColCategory);
        SB2->setText(QStringLiteral("浏览"));
        SB3->clear();
    } else {
        SB2->setText(mode == 1 ? QStringLiteral("增加") : QStringLiteral("修改"));
        SB3->setText(QStringLiteral("CTRL+DEL键，删除当前记录！"));
        if (mode == 1)
            grid->setFocus();
    }
}

// Reloads the list and drops the pending deletions, then places the cursor according to m_mode.
// For that reason SaveClick() calls it before going back to mode 0.
void TfrmYS_GHXMDY::Refresh()
{
    // The read comes first: if it throws, m_lines, m_deleted and the grid stay as they were.
    m_lines = ReadCategoryItems(m_db);
    m_deleted.clear();
    fillGrid();
    SB1->setText(QStringLiteral("记录数:") + QString::number(m_lines.size()));
    // -1 means that no cell is chosen, which is the case for a plain reload while browsing.
    int row = -1;
    if (m_mode == 1) {
        row = grid->rowCount() - 1;
    } else if (m_mode == 2 || m_returnToSaved) {
        // The last row is the fallback when m_savedId is no longer in the list. On an empty list
        // this gives -1, and the cursor is not moved.
        row = grid->rowCount() - 1;
        for (int r = 0; r < int(m_lines.size()); ++r)
            if (m_lines[size_t(r)].id == m_savedId)
                row = r;
    }
    m_returnToSaved = false;
    if (row >= 0)
        goTo(row, ColCategory);
}

void TfrmYS_GHXMDY::fillGrid()
{
    m_filling = true;
    // Going through zero rows discards the old items and combo boxes, so showLine() builds every
    // row afresh.
    grid->setRowCount(0);
    grid->setRowCount(int(m_lines.size()));
    for (int r = 0; r < int(m_lines.size()); ++r)
        showLine(r);
    m_filling = false;
}

// Writes one line into its grid row. The row must already exist in both m_lines and the grid.
void TfrmYS_GHXMDY::showLine(int row)
{
    // The old value is restored at the end instead of false, so a call from within fillGrid() does
    // not end the filling early.
    const bool filling = m_filling;
    m_filling = true;
    const CategoryItemLine& l = m_lines[size_t(row)];
    auto cell = [this, row](int column, const QString& text, bool editable) {
        auto* item = new QTableWidgetItem(text);
        if (!editable)
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        grid->setItem(row, column, item);
    };
    cell(ColCategory, l.categoryName, false);
    cell(ColItem, l.itemName, false);
    cell(ColUse, QString(), false);
    cell(ColRemark, l.remark, true);
    auto* use = qobject_cast<QComboBox*>(grid->cellWidget(row, ColUse));
    if (!use) {
        use = new QComboBox(grid);
        use->setObjectName(QStringLiteral("cmbUse"));
        use->addItems(UseTexts);
        grid->setCellWidget(row, ColUse, use);
        // The combo looks up its own row at each change. A row number captured here would be wrong
        // as soon as a line above is removed: after row 1 goes, the combo of row 3 sits in row 2.
        connect(use, &QComboBox::currentIndexChanged, this, [this, use] {
            for (int r = 0; r < grid->rowCount(); ++r)
                if (grid->cellWidget(r, ColUse) == use) {
                    if (!m_filling && r < int(m_lines.size())) {
                        m_lines[size_t(r)].use = UseValues.value(use->currentIndex());
                        lineEdited(r, ColUse);
                    }
                    return;
                }
        });
    }
    // A stored value outside UseValues gives -1 and is shown as the first text. The line itself
    // keeps its value, because m_filling is set during this call.
    use->setCurrentIndex(std::max(0, int(UseValues.indexOf(l.use))));
    use->setEnabled(m_mode != 0);
    m_filling = filling;
}

// Marks a line as edited; for the remark it first copies the cell text. The other columns have
// already been written to m_lines by their callers.
void TfrmYS_GHXMDY::lineEdited(int row, int column)
{
    if (row < 0 || row >= int(m_lines.size()))
        return;
    CategoryItemLine& l = m_lines[size_t(row)];
    if (column == ColRemark && grid->item(row, ColRemark))
        l.remark = grid->item(row, ColRemark)->text();
    // Only a Kept line turns into Changed. A line in another state keeps it, so editing does not
    // hide what the save has to know about it.
    if (l.state == CategoryItemLine::Kept)
        l.state = CategoryItemLine::Changed;
}

void TfrmYS_GHXMDY::appendLine()
{
    // The line must exist before showLine() reads it by index, and the grid row before showLine()
    // fills it.
    m_lines.push_back(CategoryItemLine{});
    grid->setRowCount(int(m_lines.size()));
    showLine(int(m_lines.size()) - 1);
    goTo(int(m_lines.size()) - 1, ColCategory);
}

// Takes a line out of memory and grid only; the table is touched by the next save. An id of 0
// marks a line without a table row, so nothing is queued for it.
void TfrmYS_GHXMDY::removeLine(int row)
{
    if (row < 0 || row >= int(m_lines.size()))
        return;
    if (m_lines[size_t(row)].id != 0)
        m_deleted.push_back(m_lines[size_t(row)].id);
    // Both removals belong together: leaving one out would shift each later row against its line.
    m_lines.erase(m_lines.begin() + row);
    grid->removeRow(row);
}

// Moves the cursor to the nearest existing cell and does nothing on an empty grid, where the clamp
// would have no valid range.
void TfrmYS_GHXMDY::goTo(int row, int column)
{
    if (grid->rowCount() == 0)
        return;
    grid->setCurrentCell(std::clamp(row, 0, grid->rowCount() - 1), std::clamp(column, 0, 3));
}

void TfrmYS_GHXMDY::AddClick()
{
    // The mode goes first so that showLine() creates the new row's combo box enabled.
    SetEditMode(1);
    appendLine();
    grid->setFocus();
}

// Remembers the current line by id, not by row, because the reload after the save may put it in a
// different place.
void TfrmYS_GHXMDY::ModifyClick()
{
    const int r = grid->currentRow();
    m_savedId = r >= 0 && r < int(m_lines.size()) ? m_lines[size_t(r)].id : 0;
    SetEditMode(2);
}

// Saves in steps that can each stop it: a missing cell, a database error or a repeated line leaves
// the window in its edit mode with the remaining lines.
void TfrmYS_GHXMDY::SaveClick()
{
    // A lookup still open holds a choice that is not yet in m_lines; leaving both first makes the
    // checks below see it.
    LeaveCategoryPicker();
    LeaveItemPicker();
    const MissingCell missing = CheckRequiredCells(m_lines);
    if (!missing.warning.isEmpty()) {
        ShowWarning(missing.warning);
        goTo(missing.row, missing.column);
        return;
    }
    int refused = -1;
    try {
        refused = SaveCategoryItems(m_db, m_lines, m_deleted);
    } catch (const DbError&) {
        // Rolled back; the window keeps its mode and lines.
        return;
    }
    if (refused >= 0) {
        // The line that repeats a category and item already kept goes; the save is
        // rolled back and the doctor saves again.
        ShowWarning(QStringLiteral("含有重复记录,自动删除后保存!"));
        // The refused index counts in m_lines, and so also in the grid. If the line had an id,
        // removeLine() queues it for deletion in the next save.
        removeLine(refused);
        return;
    }
    try {
        Refresh();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    SetEditMode(0);
}

void TfrmYS_GHXMDY::CancelClick()
{
    LeaveCategoryPicker();
    LeaveItemPicker();
    if (m_mode == 2)
        m_savedId = 0;
    // The changes held in memory go; the list shows what the table holds.
    const int mode = m_mode;
    // With mode 0 the reload builds disabled combo boxes and does not place the cursor by the add
    // or modify rules.
    m_mode = 0;
    try {
        Refresh();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    m_mode = mode;
    SetEditMode(0);
}

void TfrmYS_GHXMDY::DeleteClick()
{
    const int r = grid->currentRow();
    if (m_mode != 0 || r < 0 || r >= int(m_lines.size()))
        return;
    if (!ShowYesNo(QStringLiteral("真的要删除吗?"), QStringLiteral("询问")))
        return;
    // Picks the line to stand on afterwards: the next one, else the previous one, else 0. With ids
    // 11, 12, 13, deleting 12 leads to 13, and deleting 13 leads to 12.
    m_savedId = r + 1 < int(m_lines.size()) ? m_lines[size_t(r + 1)].id : (r > 0 ? m_lines[size_t(r - 1)].id : 0);
    try {
        SaveCategoryItems(m_db, {}, {m_lines[size_t(r)].id});
    } catch (const DbError&) {
        ShowError(QStringLiteral("删除出错!"));
    }
    // Browsing mode alone would not place the cursor; this flag makes Refresh() look for m_savedId
    // once.
    m_returnToSaved = true;
    try {
        Refresh();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    SetEditMode(0);
}

void TfrmYS_GHXMDY::ShowCategoryPicker(const QString& typed)
{
    // The row is fixed now, because a click on another row may move the grid's cursor before the
    // lookup is left.
    m_lookupRow = grid->currentRow();
    // Without a fresh choice SelectedValues stays empty, and leaving the lookup then writes
    // nothing.
    edtLB->SelectedValues.clear();
    ShowLookupEditInCell(edtLB, grid, typed);
}

void TfrmYS_GHXMDY::ShowItemPicker(const QString& typed)
{
    m_lookupRow = grid->currentRow();
    edtXM->SelectedValues.clear();
    ShowLookupEditInCell(edtXM, grid, typed);
}

// Can be called at any time: it returns at once when the lookup is hidden. Enter, loss of focus,
// save and cancel all end here, and the choice is stored only when there is one and the row still
// exists.
void TfrmYS_GHXMDY::LeaveCategoryPicker()
{
    if (!edtLB->isVisible())
        return;
    const int row = m_lookupRow;
    if (m_mode != 0 && !edtLB->text().trimmed().isEmpty() && !edtLB->SelectedValues.isEmpty() && row >= 0 &&
        row < int(m_lines.size())) {
        CategoryItemLine& l = m_lines[size_t(row)];
        l.category = chosenValue(edtLB, "LBBH00");
        l.categoryName = chosenValue(edtLB, "LBMC00");
        // Choosing a category also sets the line to 使用, whatever flag it had before.
        l.use = QStringLiteral("1");
        lineEdited(row, ColCategory);
        showLine(row);
    }
    edtLB->clear();
    // Cleared before hiding, so a loss of focus caused by hide() finds no choice to store a second
    // time.
    edtLB->SelectedValues.clear();
    edtLB->hide();
    grid->setFocus();
}

// Works as the category lookup does, but stores the item's id and short name and leaves the use
// flag alone.
void TfrmYS_GHXMDY::LeaveItemPicker()
{
    if (!edtXM->isVisible())
        return;
    const int row = m_lookupRow;
    if (m_mode != 0 && !edtXM->SelectedValues.isEmpty() && row >= 0 && row < int(m_lines.size())) {
        CategoryItemLine& l = m_lines[size_t(row)];
        l.item = chosenValue(edtXM, "ZLXMID");
        l.itemName = chosenValue(edtXM, "ZLXMJC");
        lineEdited(row, ColItem);
        showLine(row);
    }
    edtXM->clear();
    edtXM->SelectedValues.clear();
    edtXM->hide();
    grid->setFocus();
}

void TfrmYS_GHXMDY::closeEvent(QCloseEvent* e)
{
    // The exit button is disabled while editing, so this question meets a close that comes from
    // elsewhere, such as the window frame.
    if (m_mode != 0 && !ShowYesNo(QStringLiteral("还未保存,您真的要退出吗？"), QStringLiteral("询问"))) {
        e->ignore();
        return;
    }
    TfrmOperateModel::closeEvent(e);
}

bool TfrmYS_GHXMDY::eventFilter(QObject* watched, QEvent* e)
{
    if ((watched == edtLB || watched == edtXM) && e->type() == QEvent::FocusOut) {
        auto* lookupEdit = static_cast<TInputEditBDE*>(watched);
        // Focus lost to a popup, or while the hint window is visible, does not end the lookup;
        // otherwise the edit would vanish while the user is still choosing.
        if (static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason && !lookupEdit->hintWindow()->isVisible()) {
            if (watched == edtLB)
                LeaveCategoryPicker();
            else
                LeaveItemPicker();
        }
    }
    if (e->type() != QEvent::KeyPress)
        return TfrmOperateModel::eventFilter(watched, e);
    auto* k = static_cast<QKeyEvent*>(e);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (watched == edtLB && enter) {
        const int row = m_lookupRow;
        LeaveCategoryPicker();
        goTo(row, ColItem);
        return true;
    }
    if (watched == edtXM && enter) {
        const int row = m_lookupRow;
        LeaveItemPicker();
        goTo(row, ColUse);
        return true;
    }
    // From here on only grid keys in an edit mode are handled; while browsing the grid keeps its
    // normal keys.
    if (watched != grid || m_mode == 0)
        return TfrmOperateModel::eventFilter(watched, e);
    const int row = grid->currentRow();
    const int column = grid->currentColumn();
    if (k->key() == Qt::Key_Insert)
        return true;
    if (k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier)) {
        removeLine(row);
        return true;
    }
    if (enter) {
        // Enter walks category, item, use, remark, then the next row; on the last remark it adds a
        // line.
        if (column < ColRemark) {
            goTo(row, column + 1);
        } else if (row == grid->rowCount() - 1) {
            appendLine();
        } else {
            goTo(row + 1, ColCategory);
        }
        return true;
    }
    // On an empty grid both sides are -1, so Down also creates the first line.
    if (k->key() == Qt::Key_Down && row == grid->rowCount() - 1) {
        appendLine();
        return true;
    }
    if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
        const int step = k->key() == Qt::Key_Tab ? 1 : -1;
        // Cells are numbered through, four to a row. Tab from row 1, column 3 gives 4 + 3 + 1 = 8,
        // which is row 2, column 0; Backtab from row 1, column 0 gives 3, which is row 0, column
        // 3.
        int at = row * 4 + column + step;
        at = std::clamp(at, 0, grid->rowCount() * 4 - 1);
        goTo(at / 4, at % 4);
        return true;
    }
    if (row >= 0 && opensPicker(k)) {
        if (column == ColCategory) {
            ShowCategoryPicker(k->text());
            return true;
        }
        if (column == ColItem) {
            ShowItemPicker(k->text());
            return true;
        }
        // The use flag is set in its combo box, so typed characters are swallowed here. In the
        // remark column they go on to the grid and open its editor.
        if (column == ColUse)
            return true;
    }
    return TfrmOperateModel::eventFilter(watched, e);
}
