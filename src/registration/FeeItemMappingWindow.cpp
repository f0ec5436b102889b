/*
 * Maintains the table that links registration categories to treatment items, edited as a grid and
 * written back as a whole. LoadFeeItemRows, ValidateFeeItemRows and SaveFeeItemRows work on plain
 * rows; the window turns them into cells with fill and back with RowsOfGrid. Row ids and codes
 * ride along as hidden item data, and id 0 marks a row not yet stored. Edits and Ctrl+Delete stay
 * in the grid and in m_deleted until Save writes them in one unit of work, whereas the delete
 * button writes at once. Category and item are filled through two lookup editors that eventFilter
 * opens over the cell.
 */
#include "registration/FeeItemMappingWindow.h"
#include "registration/ColumnText.h"

#include "common/DbErrorText.h"
#include "db/DbSession.h"
#include "login/MessageBoxes.h"
#include "db/SqlRoutines.h"
#include "db/UnitOfWork.h"
#include "widgets/InputEditBDE.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <array>

namespace {
using registration::text;

// Grid column positions, in the order of the header labels; FeeItemColumns is their count.
// ValidateFeeItemRows reports faults with these numbers, and ValidateRows uses them to place the
// cursor.
enum FeeItemColumn { CategoryCol = 0, ItemCol = 1, UseCol = 2, RemarkCol = 3, FeeItemColumns = 4 };

// Tells the user that a category maintained here replaces the registration fee kept at the
// outpatient cashier, that the fee there must not be deleted, and that the two amounts must agree.
// Shown as the grid's tooltip and in the status line.
const QString kFeeItemHint =
    QStringLiteral("此处维护了挂号类别，则不会再收取门诊收费处维护的门诊挂号费。门诊处挂号费请勿删除,金额要与此处一致");

// Describes one lookup. FieldList is flat, four strings per field: column, title, "80" and the 是/否
// flag. Five fields thus give 20 strings, while FieldNumber is 5. The last four arguments name the
// columns for code, name, pinyin and wubi input.
TQueryOption feeItemLookup(const char* table, std::initializer_list<std::array<const char*, 3>> fields,
                           const char* code, const char* name, const char* py, const char* wb)
{
    TQueryOption o;
    o.TableName = QString::fromLatin1(table);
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

// The shown text is for the user and the item data is the stored flag. Anything other than "0", an
// empty flag included, is shown as in use.
QComboBox* useBox(const QString& flag)
{
    auto* box = new QComboBox;
    box->addItem(QStringLiteral("使用"), QStringLiteral("1"));
    box->addItem(QStringLiteral("停用"), QStringLiteral("0"));
    box->setCurrentIndex(flag == QLatin1String("0") ? 1 : 0);
    return box;
}
}  // namespace

std::vector<FeeItemRow> LoadFeeItemRows(DbSession& db)
{
    std::vector<FeeItemRow> rows;
    // Columns are read by position and fill FeeItemRow in its member order, so the select list,
    // the indexes and the struct must change together. GHXMID settles the order within a category.
    auto q = db.exec(QStringLiteral("select GHXMID,LBBH00,LBMC00,ZLXMID,ZLXMJC,SYBZ00,BZ0000 from BM_GHFXM0 "
                                    "where 1=1 order by LBBH00,GHXMID"));
    while (q.next())
        rows.push_back({q.value(0).toLongLong(), text(q.value(1)), text(q.value(2)), text(q.value(3)), text(q.value(4)),
                        text(q.value(5)), text(q.value(6))});
    return rows;
}

// Returns the first fault from the top, or nullopt. Blanks count as empty, and within a row the
// category is tested before the item, so a wholly blank row is reported at its category.
std::optional<FeeItemFault> ValidateFeeItemRows(const std::vector<FeeItemRow>& rows)
{
    for (int r = 0; r < int(rows.size()); ++r) {
        if (rows[size_t(r)].LBMC00.trimmed().isEmpty())
            return FeeItemFault{r, CategoryCol, QStringLiteral("LBMC00不能为空!")};
        if (rows[size_t(r)].ZLXMJC.trimmed().isEmpty())
            return FeeItemFault{r, ItemCol, QStringLiteral("ZLXMJC不能为空!")};
    }
    return std::nullopt;
}

// Writes deletions and rows as one unit. Returns -1 when committed, or the index of the row that
// broke a unique key, in which case nothing is stored; other database errors are thrown to the
// caller.
int SaveFeeItemRows(DbSession& db, const std::vector<FeeItemRow>& rows, const std::vector<qint64>& deleted)
{
    UnitOfWork uow(db);
    // Deletions go first, so a row may take over a unique key that a deleted row held.
    for (qint64 id : deleted)
        db.exec({QStringLiteral("delete from BM_GHFXM0 where GHXMID = ?"), {id}});
    for (int r = 0; r < int(rows.size()); ++r) {
        const FeeItemRow& f = rows[size_t(r)];
        // These six values fit the placeholders of both statements in order; the update adds the
        // id as a seventh for its where clause. An empty use flag is stored as "1".
        const QVariantList values{NumberOrNull(f.LBBH00),
                                  f.LBMC00,
                                  NumberOrNull(f.ZLXMID),
                                  f.ZLXMJC,
                                  f.SYBZ00.isEmpty() ? QStringLiteral("1") : f.SYBZ00,
                                  f.BZ0000};
        try {
            // Id 0 marks a row added in the grid, which gets its key from the sequence. Others are
            // updated, changed or not.
            if (f.id == 0)
                db.exec({QStringLiteral("insert into BM_GHFXM0 (GHXMID,LBBH00,LBMC00,ZLXMID,ZLXMJC,SYBZ00,BZ0000) "
                                        "values (nextval('SQ_BM_GHFXM0_GHXMID'),?,?,?,?,?,?)"),
                         values});
            else
                db.exec({QStringLiteral("update BM_GHFXM0 set LBBH00=?,LBMC00=?,ZLXMID=?,ZLXMJC=?,SYBZ00=?,BZ0000=? "
                                        "where GHXMID=?"),
                         QVariantList(values) << f.id});
        } catch (const DbError& e) {
            // 23505 is PostgreSQL's code for a unique violation, the one error the user can
            // resolve by dropping a row.
            if (e.sqlState() == QLatin1String("23505"))
                return r;  // the unit of work rolls everything back
            throw;
        }
    }
    uow.commit();
    return -1;
}

TfrmYS_GHSFXM::TfrmYS_GHSFXM(DbSession& db, QWidget* parent) : TfrmOperateModel(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmYS_GHSFXM"));
    setWindowTitle(QStringLiteral("挂号费诊疗项目形式维护"));
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // In a dialog an auto-default button would react to Enter, the key that completes a choice
        // in the lookups.
        b->setAutoDefault(false);
        return b;
    };
    btnAdd = button("btnAdd", QStringLiteral("增加(&A)"));
    btnEdit = button("btnEdit", QStringLiteral("修改(&E)"));
    btnDelete = button("btnDelete", QStringLiteral("删除(&D)"));
    btnSave = button("btnSave", QStringLiteral("保存(&S)"));
    btnCancel = button("btnCancel", QStringLiteral("取消(&C)"));
    btnRefresh = button("btnRefresh", QStringLiteral("刷新(&R)"));
    btnExit = button("btnExit", QStringLiteral("退出(&X)"));
    DBGridEh1 = new QTableWidget(0, FeeItemColumns, this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setHorizontalHeaderLabels({QStringLiteral("挂号类别"), QStringLiteral("诊疗项目名称"),
                                          QStringLiteral("使用标志"), QStringLiteral("备注")});
    DBGridEh1->setToolTip(kFeeItemHint);
    DBGridEh1->installEventFilter(this);
    EditGHLB = new TInputEditBDE(this);
    EditGHLB->setObjectName(QStringLiteral("EditGHLB"));
    // Field order matters: TakeCategory reads the name from position 0 and the number from
    // position 1 of the chosen values.
    EditGHLB->setQueryOption(feeItemLookup("vw_bm_ghlbb0",
                                           {{{"LBMC00", "挂号类别", "是"}},
                                            {{"LBBH00", "类别编号", "是"}},
                                            {{"PY0000", "拼音编码", "是"}},
                                            {{"WB0000", "五笔编码", "是"}}},
                                           "LBBH00", "LBMC00", "PY0000", "WB0000"));
    EditZLXM = new TInputEditBDE(this);
    EditZLXM->setObjectName(QStringLiteral("EditZLXM"));
    // TakeItem reads the short name from position 0 and the id from position 4, so ZLXMID must
    // stay fifth.
    EditZLXM->setQueryOption(feeItemLookup("vw_bm_zlzd00",
                                           {{{"ZLXMJC", "项目简称", "是"}},
                                            {{"ZLXMBH", "项目编号", "是"}},
                                            {{"PYSM00", "拼音首码", "是"}},
                                            {{"WBSM00", "五笔首码", "是"}},
                                            {{"ZLXMID", "项目ID号", "否"}}},
                                           "ZLXMBH", "ZLXMJC", "PYSM00", "WBSM00"));
    // Both editors are children of the window, hidden until a lookup opens them over a cell. The
    // filter lets the window see their Enter and focus-out events.
    for (TInputEditBDE* e : {EditGHLB, EditZLXM}) {
        e->setSession(&m_db);
        e->setVisible(false);
        e->installEventFilter(this);
    }
    auto* toolbar = new QHBoxLayout;
    for (QPushButton* b : {btnAdd, btnEdit, btnDelete, btnSave, btnCancel, btnRefresh, btnExit})
        toolbar->addWidget(b);
    toolbar->addStretch(1);
    auto* status = new QHBoxLayout;
    for (QLabel*& p : Panels) {
        p = new QLabel(this);
        status->addWidget(p);
    }
    Panels[3]->setText(kFeeItemHint);
    auto* main = new QVBoxLayout(this);
    main->addLayout(toolbar);
    main->addWidget(DBGridEh1, 1);
    main->addLayout(status);

    connect(btnAdd, &QPushButton::clicked, this, &TfrmYS_GHSFXM::Add);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmYS_GHSFXM::Edit);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmYS_GHSFXM::Delete);
    connect(btnSave, &QPushButton::clicked, this, [this] { Save(); });
    connect(btnCancel, &QPushButton::clicked, this, &TfrmYS_GHSFXM::Cancel);
    connect(btnRefresh, &QPushButton::clicked, this, &TfrmYS_GHSFXM::Refresh);
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    // The mode is set before the first load because fill applies m_mode to the rows it creates.
    SetMode(Browse);
    Refresh();
}

// Switches the window between browsing and changing: buttons, edit triggers, background, use boxes
// and status texts follow the mode. It can be called again in the same mode, which fill does to
// bring new rows into line.
void TfrmYS_GHSFXM::SetMode(int mode)
{
    m_mode = mode;
    const bool browse = mode == Browse;
    for (QPushButton* b : {btnAdd, btnEdit, btnDelete, btnRefresh, btnExit})
        b->setEnabled(browse);
    for (QPushButton* b : {btnSave, btnCancel})
        b->setEnabled(!browse);
    // The remark is typed; the category and the item come from their lookups.
    DBGridEh1->setEditTriggers(browse ? QAbstractItemView::NoEditTriggers : QAbstractItemView::AllEditTriggers);
    DBGridEh1->setStyleSheet(browse ? QStringLiteral("QTableWidget { background-color: rgb(255,243,232); }")
                                    : QString());
    // Edit triggers do not affect cell widgets, so the use boxes have to be switched one by one.
    for (int r = 0; r < DBGridEh1->rowCount(); ++r)
        if (QWidget* w = DBGridEh1->cellWidget(r, UseCol))
            w->setEnabled(!browse);
    // Indexed by the mode value, so the modes must stay 0 browse, 1 add and 2 edit.
    static const char* const names[] = {"浏览", "增加", "修改"};
    Panels[1]->setText(QString::fromUtf8(names[mode]));
    Panels[2]->setText(browse ? QString() : QStringLiteral("CTRL+DEL键，删除当前记录！"));
    // With no current row, currentRow() is -1 and max turns it into row 0, so Edit and Delete have
    // a row to work on.
    if (browse && DBGridEh1->rowCount() > 0)
        DBGridEh1->setCurrentCell(std::max(DBGridEh1->currentRow(), 0), CategoryCol);
    if (mode == Adding)
        DBGridEh1->setFocus();
}

// Puts one row into the grid together with its hidden values: the id and LBBH00 on the category
// cell, ZLXMID on the item cell. RowsOfGrid reads them from the same roles, so the two must change
// together.
void TfrmYS_GHSFXM::setRow(int r, const FeeItemRow& row)
{
    auto* category = new QTableWidgetItem(row.LBMC00);
    category->setData(Qt::UserRole, row.id);
    category->setData(Qt::UserRole + 1, row.LBBH00);
    // Not editable in place, so that name and code change together through a lookup.
    category->setFlags(category->flags() & ~Qt::ItemIsEditable);
    DBGridEh1->setItem(r, CategoryCol, category);
    auto* item = new QTableWidgetItem(row.ZLXMJC);
    item->setData(Qt::UserRole, row.ZLXMID);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    DBGridEh1->setItem(r, ItemCol, item);
    DBGridEh1->setCellWidget(r, UseCol, useBox(row.SYBZ00));
    DBGridEh1->setItem(r, RemarkCol, new QTableWidgetItem(row.BZ0000));
}

void TfrmYS_GHSFXM::fill(const std::vector<FeeItemRow>& rows)
{
    // Dropping to zero rows first discards the old items and use boxes and resets the current
    // cell.
    DBGridEh1->setRowCount(0);
    DBGridEh1->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        setRow(r, rows[size_t(r)]);
    Panels[0]->setText(QStringLiteral("记录数:") + QString::number(rows.size()));
    // New use boxes start enabled, so the current mode is applied to them here.
    SetMode(m_mode);
}

// Reloads the grid from the table, dropping unsaved edits and pending deletions. The read comes
// first: if it fails, the grid and m_deleted stay untouched.
void TfrmYS_GHSFXM::Refresh()
{
    std::vector<FeeItemRow> rows;
    try {
        rows = LoadFeeItemRows(m_db);
    } catch (const DbError& e) {
        ShowError(DBErrorMessage(e.text()));
        return;
    }
    m_deleted.clear();
    fill(rows);
    if (DBGridEh1->rowCount() == 0)
        return;
    // In browse mode fill has left row 0 current; a bookmark then moves the cursor back to where
    // the user was. If row 4 was the last of five and was deleted, min(4, 3) picks the new last
    // row.
    if (m_mode == Adding)
        DBGridEh1->setCurrentCell(DBGridEh1->rowCount() - 1, CategoryCol);
    else if (m_bookmark >= 0)
        DBGridEh1->setCurrentCell(std::min(m_bookmark, DBGridEh1->rowCount() - 1), CategoryCol);
}

// The reverse of setRow. The use flag comes from the box's item data, not from its shown text.
std::vector<FeeItemRow> TfrmYS_GHSFXM::RowsOfGrid() const
{
    std::vector<FeeItemRow> rows;
    for (int r = 0; r < DBGridEh1->rowCount(); ++r) {
        FeeItemRow f;
        if (const QTableWidgetItem* c = DBGridEh1->item(r, CategoryCol)) {
            f.id = c->data(Qt::UserRole).toLongLong();
            f.LBBH00 = c->data(Qt::UserRole + 1).toString();
            f.LBMC00 = c->text();
        }
        if (const QTableWidgetItem* i = DBGridEh1->item(r, ItemCol)) {
            f.ZLXMID = i->data(Qt::UserRole).toString();
            f.ZLXMJC = i->text();
        }
        if (auto* box = qobject_cast<QComboBox*>(DBGridEh1->cellWidget(r, UseCol)))
            f.SYBZ00 = box->currentData().toString();
        if (const QTableWidgetItem* b = DBGridEh1->item(r, RemarkCol))
            f.BZ0000 = b->text();
        // One entry per grid row, blank ones included, so an index into the result is also a grid
        // row. ValidateRows and Save rely on that.
        rows.push_back(f);
    }
    return rows;
}

void TfrmYS_GHSFXM::appendRow()
{
    const int r = DBGridEh1->rowCount();
    DBGridEh1->insertRow(r);
    // Id 0 makes SaveFeeItemRows insert the row; the use flag starts as "1".
    setRow(r, FeeItemRow{0, QString(), QString(), QString(), QString(), QStringLiteral("1"), QString()});
    DBGridEh1->cellWidget(r, UseCol)->setEnabled(m_mode != Browse);
    DBGridEh1->setCurrentCell(r, CategoryCol);
}

void TfrmYS_GHSFXM::Add()
{
    // The mode comes first, because appendRow enables the new use box according to it.
    SetMode(Adding);
    appendRow();
}

void TfrmYS_GHSFXM::Edit()
{
    // Remembered so that the reload after a save returns to this row.
    m_bookmark = DBGridEh1->currentRow();
    SetMode(Editing);
}

// Deletes the current row from the table at once after a confirmation, unlike Ctrl+Delete, which
// waits for Save. Whether or not the deletion succeeds, the grid is read again.
void TfrmYS_GHSFXM::Delete()
{
    const int r = DBGridEh1->currentRow();
    if (DBGridEh1->rowCount() == 0 || r < 0)
        return;
    if (!ShowYesNo(QStringLiteral("真的要删除吗?"), QStringLiteral("询问")))
        return;
    m_bookmark = r;
    // A row without a stored id gives 0; nothing is written for it and the reload drops it.
    const qint64 id =
        DBGridEh1->item(r, CategoryCol) ? DBGridEh1->item(r, CategoryCol)->data(Qt::UserRole).toLongLong() : 0;
    try {
        if (id > 0)
            SaveFeeItemRows(m_db, {}, {id});
    } catch (const DbError&) {
        RollbackQuietly(m_db);
        ShowError(QStringLiteral("删除出错!"));
    }
    Refresh();
    SetMode(Browse);
}

// Checks the whole grid, not just changed rows. A blank row added by the Down key therefore holds
// up the save until it is filled or removed.
bool TfrmYS_GHSFXM::ValidateRows()
{
    if (auto fault = ValidateFeeItemRows(RowsOfGrid())) {
        ShowWarning(fault->text);
        DBGridEh1->setCurrentCell(fault->row, fault->column);
        return false;
    }
    return true;
}

// Returns true once everything is committed and the grid is reloaded. On false the window stays in
// its mode with the remaining edits, so the user can correct them and save again.
bool TfrmYS_GHSFXM::Save()
{
    if (!ValidateRows())
        return false;
    const std::vector<FeeItemRow> rows = RowsOfGrid();
    int refused = -1;
    try {
        refused = SaveFeeItemRows(m_db, rows, m_deleted);
    } catch (const DbError&) {
        // A failing save is rolled back without a message; the window keeps its mode.
        RollbackQuietly(m_db);
        return false;
    }
    if (refused >= 0) {
        ShowWarning(QStringLiteral("含有重复记录,自动删除后保存!"));
        // Nothing has been stored at this point. The refused row leaves the grid, and if it exists
        // in the table its id joins m_deleted, so the next Save deletes it. A new row has id 0 and
        // simply disappears.
        const qint64 id = rows[size_t(refused)].id;
        if (id > 0)
            m_deleted.push_back(id);
        DBGridEh1->removeRow(refused);
        return false;
    }
    // Browse mode comes before the reload, so that Refresh returns to the bookmark instead of
    // jumping to the last row as it does when adding.
    SetMode(Browse);
    Refresh();
    return true;
}

void TfrmYS_GHSFXM::Cancel()
{
    // Forgetting the bookmark leaves the cursor on the first row after the reload, which also
    // discards the edits.
    m_bookmark = -1;
    SetMode(Browse);
    Refresh();
}

// Stores a chosen category in the current row, the name as cell text and the number as hidden
// data, so that the pair saved belongs together. Fewer than two values change nothing.
void TfrmYS_GHSFXM::TakeCategory(const QStringList& values)
{
    const int r = DBGridEh1->currentRow();
    if (r < 0 || values.size() < 2)
        return;
    QTableWidgetItem* c = DBGridEh1->item(r, CategoryCol);
    c->setText(values.value(0));
    c->setData(Qt::UserRole + 1, values.value(1));
    // Choosing a category puts the row in use.
    if (auto* box = qobject_cast<QComboBox*>(DBGridEh1->cellWidget(r, UseCol)))
        box->setCurrentIndex(0);
}

void TfrmYS_GHSFXM::TakeItem(const QStringList& values)
{
    const int r = DBGridEh1->currentRow();
    // The item id is the fifth value, so a shorter list is ignored.
    if (r < 0 || values.size() < 5)
        return;
    QTableWidgetItem* i = DBGridEh1->item(r, ItemCol);
    i->setText(values.value(0));
    i->setData(Qt::UserRole, values.value(4));
}

void TfrmYS_GHSFXM::ShowCategoryLookup(const QString& typed)
{
    // visualRect is relative to the grid's viewport, but the editor is a child of the window, so
    // the corner has to be mapped. With the viewport at (10, 50) in the window, a cell at (0, 60)
    // puts the editor at (10, 110).
    const QRect cell = DBGridEh1->visualRect(DBGridEh1->model()->index(DBGridEh1->currentRow(), CategoryCol));
    EditGHLB->setGeometry(DBGridEh1->viewport()->mapTo(this, cell.topLeft()).x(),
                          DBGridEh1->viewport()->mapTo(this, cell.topLeft()).y(), cell.width() + 3, cell.height());
    EditGHLB->setVisible(true);
    // The filter has consumed the key press, so the typed character is passed on here as the start
    // of the search text.
    EditGHLB->setText(typed);
    EditGHLB->setFocus();
}

void TfrmYS_GHSFXM::ShowItemLookup(const QString& typed)
{
    const QRect cell = DBGridEh1->visualRect(DBGridEh1->model()->index(DBGridEh1->currentRow(), ItemCol));
    EditZLXM->setGeometry(DBGridEh1->viewport()->mapTo(this, cell.topLeft()).x(),
                          DBGridEh1->viewport()->mapTo(this, cell.topLeft()).y(), cell.width() + 3, cell.height());
    EditZLXM->setVisible(true);
    EditZLXM->setText(typed);
    EditZLXM->setFocus();
}

// Handles keys in the grid and the end of a lookup. Returning true consumes a key before the grid
// sees it; what is not consumed goes on to the base class or, for Enter in a lookup, straight to
// the editor.
bool TfrmYS_GHSFXM::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (watched == DBGridEh1) {
            if (k->key() == Qt::Key_Insert)
                return true;
            // Down on the last row adds a row. In an empty grid both sides are -1, so Down also
            // creates the first one.
            if (k->key() == Qt::Key_Down && DBGridEh1->currentRow() == DBGridEh1->rowCount() - 1 && m_mode != Browse) {
                appendRow();
                return true;
            }
            // Removes the row from the grid now and from the table at the next Save; Cancel brings
            // it back through the reload. Rows never stored need no entry in m_deleted.
            if (m_mode != Browse && k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier)) {
                const int r = DBGridEh1->currentRow();
                if (r >= 0) {
                    const qint64 id = DBGridEh1->item(r, CategoryCol)->data(Qt::UserRole).toLongLong();
                    if (id > 0)
                        m_deleted.push_back(id);
                    DBGridEh1->removeRow(r);
                }
                return true;
            }
            const QString t = k->text();
            // One letter, digit or blank starts a lookup in the category and item columns. In the
            // remark column the key passes through to normal editing.
            const bool typed = t.size() == 1 && (t[0].isLetterOrNumber() || t[0] == u' ');
            if (m_mode != Browse && typed && DBGridEh1->currentColumn() == CategoryCol) {
                ShowCategoryLookup(t);
                return true;
            }
            if (m_mode != Browse && typed && DBGridEh1->currentColumn() == ItemCol) {
                ShowItemLookup(t);
                return true;
            }
        }
        if ((watched == EditGHLB || watched == EditZLXM) && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            auto* edit = static_cast<TInputEditBDE*>(watched);
            // Queued, and Enter is let through with false, so the editor handles the key first and
            // its chosen values are ready when this runs.
            QMetaObject::invokeMethod(
                this,
                [this, edit] {
                    // Enter without a chosen row changes nothing and leaves the editor open.
                    if (edit->SelectedValues.isEmpty() || !edit->showsChosenRow())
                        return;
                    const bool category = edit == EditGHLB;
                    if (category)
                        TakeCategory(edit->SelectedValues);
                    else
                        TakeItem(edit->SelectedValues);
                    edit->clear();
                    // Emptied so that the next lookup cannot take over this choice.
                    edit->SelectedValues.clear();
                    edit->setVisible(false);
                    // Moves on in the same row, from category to item and from item to the use
                    // flag.
                    DBGridEh1->setCurrentCell(DBGridEh1->currentRow(), category ? ItemCol : UseCol);
                    DBGridEh1->setFocus();
                },
                Qt::QueuedConnection);
            return false;
        }
    }
    if (e->type() == QEvent::FocusOut && (watched == EditGHLB || watched == EditZLXM)) {
        // Leaving without a chosen row stores nothing.
        auto* edit = static_cast<TInputEditBDE*>(watched);
        if (!edit->isVisible() || edit->SelectedValues.isEmpty())
            QMetaObject::invokeMethod(
                this,
                [edit] {
                    // Checked after the event has been processed, because focus may have returned
                    // to the editor by then; in that case it stays open.
                    if (!edit->hasFocus()) {
                        edit->clear();
                        edit->setVisible(false);
                    }
                },
                Qt::QueuedConnection);
    }
    return TfrmOperateModel::eventFilter(watched, e);
}

void TfrmYS_GHSFXM::closeEvent(QCloseEvent* e)
{
    // In browse mode there is nothing unsaved and no question is asked. Answering no keeps the
    // window open with its edits.
    if (m_mode != Browse && !ShowYesNo(QStringLiteral("还未保存,您真的要退出吗？"), QStringLiteral("询问"))) {
        e->ignore();
        return;
    }
    TfrmOperateModel::closeEvent(e);
}
