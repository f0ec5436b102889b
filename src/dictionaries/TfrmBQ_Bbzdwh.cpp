/*
 * Shows the specimen table in one grid and lets the user add, change and delete rows. The state
 * set by SetState decides which buttons are live and whether the model takes input; Add and Edit
 * enter the editing state, Save and Cancel leave it. Changes are held in the CachedRowsModel until
 * StoreCachedUpdates writes them, and commitUpdates follows once that has gone through without a
 * DbError. A text too long for its column takes its own path: the cell delegate empties the cell,
 * the window notes it in m_refused, and ShowRefusedInput then reports it and puts the cursor back.
 */
#include "dictionaries/TfrmBQ_Bbzdwh.h"

#include "common/DbErrorText.h"
#include "common/TextColumns.h"
#include "dictionaries/DictionaryQueries.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "widgets/DictGrid.h"
#include "widgets/CachedRowsModel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QPushButton* specimenButton(QWidget* parent, QHBoxLayout* row, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

// The specimen grid's cells: a typed text longer than its column is refused rather than
// cut, the cell emptied, and the window told (it says so when the cursor would move on).
class SpecimenCellDelegate : public DictCellDelegate {
public:
    SpecimenCellDelegate(CachedRowsModel* model, QObject* parent, std::function<void(const QModelIndex&)> refused)
        : DictCellDelegate(model, parent), m_model(model), m_refused(std::move(refused))
    {
    }
    // Checks the text by TextColumns, not by its count of characters, before the base class stores
    // it. With maxColumns 5, as for BBID00, a text of 6 columns is refused and one of 5 goes
    // through; a maxColumns of 0 sets no limit. An editor that is no QLineEdit skips the check.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        const auto& col = m_model->columns().at(index.column());
        auto* edit = qobject_cast<QLineEdit*>(editor);
        if (edit && col.maxColumns > 0 && TextColumns(edit->text()) > col.maxColumns) {
            model->setData(index, QString(), Qt::EditRole);
            m_refused(index);
            return;
        }
        DictCellDelegate::setModelData(editor, model, index);
    }

private:
    CachedRowsModel* m_model;
    std::function<void(const QModelIndex&)> m_refused;
};

}  // namespace

TfrmBQ_Bbzdwh::TfrmBQ_Bbzdwh(DbSession& db, QWidget* parent) : TfrmRootModel(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmBQ_Bbzdwh"));
    setWindowTitle(QStringLiteral("标本字典维护"));
    setWindowState(Qt::WindowMaximized);
    setAttribute(Qt::WA_DeleteOnClose);

    auto* bar = new QHBoxLayout;
    ui.BtnAdd = specimenButton(this, bar, "BtnAdd", QStringLiteral("增加(&A)"));
    ui.BtnDelete = specimenButton(this, bar, "BtnDelete", QStringLiteral("删除(&D)"));
    ui.BtnEdit = specimenButton(this, bar, "BtnEdit", QStringLiteral("修改(&E)"));
    ui.BtnSave = specimenButton(this, bar, "BtnSave", QStringLiteral("保存(&S)"));
    ui.BtnCancel = specimenButton(this, bar, "BtnCancel", QStringLiteral("取消(&C)"));
    ui.BtnRefresh = specimenButton(this, bar, "BtnRefresh", QStringLiteral("刷新(&R)"));
    ui.BtnHelp = specimenButton(this, bar, "BtnHelp", QStringLiteral("帮助(&H)"));
    ui.BtnExit = specimenButton(this, bar, "BtnExit", QStringLiteral("退出(&X)"));
    buildNavigator();
    bar->addWidget(ui.DBNavigator1);
    bar->addStretch(1);

    m_model = new CachedRowsModel(this);
    CachedRowsModel::Column id, name, remark;
    // The field names must agree with those in Table(), because StoreCachedUpdates is given both
    // the table description and this model. maxColumns is the limit SpecimenCellDelegate enforces.
    id.field = QStringLiteral("BBID00");
    id.title = QStringLiteral("标本编号");
    id.maxColumns = 5;
    name.field = QStringLiteral("BBMC00");
    name.title = QStringLiteral("标本名称");
    name.maxColumns = 40;
    remark.field = QStringLiteral("BZ0000");
    remark.title = QStringLiteral("备注");
    remark.maxColumns = 40;
    m_model->setColumns({id, name, remark});

    ui.DBGrid1 = new DictGrid(this);
    ui.DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    ui.DBGrid1->setModel(m_model);
    ui.DBGrid1->setItemDelegate(new SpecimenCellDelegate(m_model, ui.DBGrid1, [this](const QModelIndex& index) {
        // A persistent index follows its row when rows are added or removed before the message
        // comes, and turns invalid if the row goes, in which case ShowRefusedInput says nothing.
        m_refused = QPersistentModelIndex(index);
        // Left by a click elsewhere rather than by a key: said once the click is done.
        QMetaObject::invokeMethod(
            this, [this] { ShowRefusedInput(); }, Qt::QueuedConnection);
    }));
    // The editor stays open on the current cell while the grid may be written.
    ui.DBGrid1->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::AnyKeyPressed |
                                QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked);
    // Tab is left to MoveColumn, which stays within the row and wraps at its end; Qt's own Tab
    // navigation could leave the row.
    ui.DBGrid1->setTabKeyNavigation(false);
    ui.DBGrid1->onKey = [this](QKeyEvent* e) { return GridKeyDown(e); };
    ui.DBGrid1->onEditorEnter = [this] { MoveColumn(+1); };
    ui.DBGrid1->onEditorTab = [this](int delta) { MoveColumn(delta); };
    connect(ui.DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now, const QModelIndex& before) {
                // An untouched new row disappears when the cursor leaves it.
                if (!before.isValid() || now.row() == before.row())
                    return;
                // Both tests are needed: a stored row that was not changed must stay, and so must
                // a new row with something typed in it.
                if (m_model->state(before.row()) == CachedRowsModel::Inserted && !m_model->touched(before.row())) {
                    const int kept = m_model->dropUntouched(now.row());
                    if (kept >= 0 && kept != now.row())
                        ui.DBGrid1->GoTo(kept, now.column());
                }
            });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(ui.DBGrid1, 1);

    connect(ui.BtnAdd, &QPushButton::clicked, this, &TfrmBQ_Bbzdwh::BtnAddClick);
    connect(ui.BtnEdit, &QPushButton::clicked, this, &TfrmBQ_Bbzdwh::BtnEditClick);
    connect(ui.BtnDelete, &QPushButton::clicked, this, &TfrmBQ_Bbzdwh::BtnDeleteClick);
    connect(ui.BtnSave, &QPushButton::clicked, this, &TfrmBQ_Bbzdwh::BtnSaveClick);
    connect(ui.BtnCancel, &QPushButton::clicked, this, &TfrmBQ_Bbzdwh::BtnCancelClick);
    connect(ui.BtnRefresh, &QPushButton::clicked, this, &TfrmBQ_Bbzdwh::BtnRefreshClick);
    connect(ui.BtnExit, &QPushButton::clicked, this, &TfrmBQ_Bbzdwh::BtnExitClick);
    // SetState touches the buttons, the navigator and the model, so it can run once they have been
    // created. BtnRefreshClick reports a failed read itself, and the window then opens with an
    // empty grid.
    SetState(QStringLiteral("BROWSE"));
    BtnRefreshClick();
}

// The record navigator: first, prior, next and last row of the grid.
void TfrmBQ_Bbzdwh::buildNavigator()
{
    ui.DBNavigator1 = new QWidget(this);
    ui.DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    auto* nav = new QHBoxLayout(ui.DBNavigator1);
    nav->setContentsMargins(0, 0, 0, 0);
    const struct {
        const char* name;
        const char* hint;
        QStyle::StandardPixmap icon;
    } navs[] = {{"DBNavigator1First", "首记录", QStyle::SP_MediaSkipBackward},
                {"DBNavigator1Prior", "上一记录", QStyle::SP_MediaSeekBackward},
                {"DBNavigator1Next", "下一记录", QStyle::SP_MediaSeekForward},
                {"DBNavigator1Last", "末记录", QStyle::SP_MediaSkipForward}};
    QList<QToolButton*> navButtons;
    for (const auto& n : navs) {
        auto* b = new QToolButton(ui.DBNavigator1);
        b->setObjectName(QString::fromLatin1(n.name));
        b->setToolTip(QString::fromUtf8(n.hint));
        b->setIcon(style()->standardIcon(n.icon));
        b->setAutoRaise(true);
        nav->addWidget(b);
        navButtons << b;
    }
    const auto column = [this] { return ui.DBGrid1->currentIndex().column(); };
    const auto row = [this] { return ui.DBGrid1->currentIndex().row(); };
    // The handlers are bound by position, so the order of navs matters: 0 first, 1 prior, 2 next,
    // 3 last. Prior and next stop at the ends: with 3 rows, next on row 2 gives min(2, 3) = 2, and
    // prior on row 0 gives max(0, -1) = 0.
    connect(navButtons[0], &QToolButton::clicked, this, [this, column] { ui.DBGrid1->GoTo(0, column()); });
    connect(navButtons[1], &QToolButton::clicked, this,
            [this, row, column] { ui.DBGrid1->GoTo(std::max(0, row() - 1), column()); });
    connect(navButtons[2], &QToolButton::clicked, this,
            [this, row, column] { ui.DBGrid1->GoTo(std::min(m_model->rowCount() - 1, row() + 1), column()); });
    connect(navButtons[3], &QToolButton::clicked, this,
            [this, column] { ui.DBGrid1->GoTo(m_model->rowCount() - 1, column()); });
}

DictTable TfrmBQ_Bbzdwh::Table()
{
    return {"BM_BBZD00", "BBID00", {}, {"BBMC00", "BZ0000"}};
}

bool TfrmBQ_Bbzdwh::editing() const
{
    return m_state.toUpper() != QStringLiteral("BROWSE");
}

void TfrmBQ_Bbzdwh::SetState(const QString& state)
{
    // The state is stored first because editing() reads it on the next line. BtnDelete is not
    // switched here: it stays usable in both states, and BtnDeleteClick tells them apart by
    // whether BtnSave is enabled.
    m_state = state;
    const bool browse = !editing();
    ui.BtnAdd->setEnabled(browse);
    ui.BtnEdit->setEnabled(browse);
    ui.BtnRefresh->setEnabled(browse);
    ui.DBNavigator1->setEnabled(browse);
    ui.BtnSave->setEnabled(!browse);
    ui.BtnCancel->setEnabled(!browse);
    m_model->setEditable(!browse);
}

void TfrmBQ_Bbzdwh::BtnRefreshClick()
{
    try {
        // When SpecimenRows throws, load is not reached and the grid keeps the rows it had.
        m_model->load(SpecimenRows(m_db));
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return;
    }
    if (m_model->rowCount() > 0)
        ui.DBGrid1->GoTo(0, 0);
}

void TfrmBQ_Bbzdwh::BtnAddClick()
{
    // Editing is switched on before the cursor reaches the new row, because the grid opens its
    // editor as soon as the current cell changes, and that needs a writable model.
    SetState(QStringLiteral("Add"));
    const int row = m_model->appendRow();
    if (row < 0) {
        ShowError(QStringLiteral("    添加失败！   "));
        BtnCancelClick();
        return;
    }
    ui.DBGrid1->setFocus();
    ui.DBGrid1->GoTo(row, 0);
}

void TfrmBQ_Bbzdwh::BtnEditClick()
{
    SetState(QStringLiteral("Edit"));
    // Editing an empty table starts a new row.
    if (m_model->rowCount() == 0) {
        const int row = m_model->appendRow();
        if (row < 0) {
            ShowError(QStringLiteral("    修改失败！   "));
            BtnCancelClick();
            return;
        }
    }
    ui.DBGrid1->setFocus();
    // Without a current cell, row and column are both -1 and become 0, so the cursor starts in the
    // first cell.
    ui.DBGrid1->GoTo(std::max(0, ui.DBGrid1->currentIndex().row()), std::max(0, ui.DBGrid1->currentIndex().column()));
}

void TfrmBQ_Bbzdwh::BtnDeleteClick()
{
    if (m_model->rowCount() == 0) {
        ShowError(QStringLiteral("无记录可删除！"));
        return;
    }
    if (!ShowYesNo(QStringLiteral("真得要删除记录吗?"), QStringLiteral("确认")))
        return;
    ui.DBGrid1->PostEditor();
    const int row = std::max(0, ui.DBGrid1->currentIndex().row());
    const int column = std::max(0, ui.DBGrid1->currentIndex().column());
    m_model->deleteRow(row);
    // BtnSave is disabled in browse, so there the deletion is stored at once. While editing it
    // stays among the held changes and waits for Save or Cancel.
    if (!ui.BtnSave->isEnabled()) {
        try {
            StoreCachedUpdates(m_db, Table(), *m_model);
            m_model->commitUpdates();
            SetState(QStringLiteral("BROWSE"));
        } catch (const DbError&) {
            // The row is still stored: it comes back into the grid.
            m_model->cancelUpdates();
            ShowError(QStringLiteral("    保存失败！    "));
        }
    }
    // Stays at the same position, or steps up when the last row went: deleting row 4 of 5 leaves 4
    // rows, and min(4, 3) = 3.
    ui.DBGrid1->GoTo(std::min(row, m_model->rowCount() - 1), column);
    ui.DBGrid1->viewport()->update();
}

void TfrmBQ_Bbzdwh::BtnSaveClick()
{
    ui.DBGrid1->PostEditor();
    // New rows nobody typed in are dropped first. Rows with a blank code or name are then deleted
    // without a message, so a stored specimen whose name was emptied is removed by this save.
    m_model->dropUntouched();
    // r stays put after a deletion because the next row moves into its place: when row 1 goes, the
    // old row 2 is row 1 on the next pass.
    for (int r = 0; r < m_model->rowCount();) {
        if (m_model->text(r, QStringLiteral("BBID00")).trimmed().isEmpty() ||
            m_model->text(r, QStringLiteral("BBMC00")).trimmed().isEmpty())
            m_model->deleteRow(r);
        else
            ++r;
    }
    try {
        StoreCachedUpdates(m_db, Table(), *m_model);
    } catch (const DbError& e) {
        ShowDetailMessage(QStringLiteral("出错"), QStringLiteral("存盘时出错!"), e.text());
        return;
    }
    m_model->commitUpdates();
    SetState(QStringLiteral("BROWSE"));
}

void TfrmBQ_Bbzdwh::BtnCancelClick()
{
    // Posting first puts a half-typed text among the changes that cancelUpdates discards.
    ui.DBGrid1->PostEditor();
    m_model->cancelUpdates();
    SetState(QStringLiteral("BROWSE"));
}

void TfrmBQ_Bbzdwh::BtnExitClick()
{
    close();
}

bool TfrmBQ_Bbzdwh::ShowRefusedInput()
{
    if (!m_refused.isValid())
        return false;
    const QModelIndex cell = m_refused;
    // Cleared before the message: a key move and the queued call from the delegate's callback can
    // both come here for one refused text, and the second must find nothing to report.
    m_refused = QPersistentModelIndex();
    ShowError(m_model->columns().at(cell.column()).title + QStringLiteral("输入有误!"));
    ui.DBGrid1->GoTo(cell.row(), cell.column());
    return true;
}

void TfrmBQ_Bbzdwh::MoveColumn(int delta)
{
    // The typed value goes in first; one the cell refused keeps the cursor there, emptied.
    ui.DBGrid1->PostEditor();
    if (ShowRefusedInput())
        return;
    const QModelIndex cur = ui.DBGrid1->currentIndex();
    if (!cur.isValid())
        return;
    int c = cur.column() + delta;
    if (c < 0)
        return;  // not before the first column
    if (c >= m_model->columnCount())
        c = 0;  // from the last column back to the first of the same row
    ui.DBGrid1->GoTo(cur.row(), c);
}

bool TfrmBQ_Bbzdwh::GridKeyDown(QKeyEvent* e)
{
    const int key = e->key();
    // Keys on the numeric keypad carry KeypadModifier, which would make the comparisons with
    // NoModifier and ControlModifier fail.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if (key == Qt::Key_Backtab || (key == Qt::Key_Tab && mods == Qt::ShiftModifier)) {
        MoveColumn(-1);
        return true;
    }
    if (key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter) {
        MoveColumn(+1);
        return true;
    }
    // Down on the last row starts a new one. In an empty grid the test holds as well, since the
    // current row is -1 and rowCount() - 1 is -1 too.
    if (key == Qt::Key_Down && mods == Qt::NoModifier && editing() &&
        ui.DBGrid1->currentIndex().row() == m_model->rowCount() - 1) {
        const int row = m_model->appendRow();
        ui.DBGrid1->GoTo(row, ui.DBGrid1->currentIndex().column());
        return true;
    }
    // This deletion is held until Save. The key counts as handled even when the user says no, so
    // the grid does not act on it.
    if (key == Qt::Key_Delete && mods == Qt::ControlModifier && editing()) {
        if (m_model->rowCount() > 0 && ShowYesNo(QStringLiteral("删除记录吗?"), QStringLiteral("确认"))) {
            const int row = ui.DBGrid1->currentIndex().row();
            m_model->deleteRow(row);
            ui.DBGrid1->GoTo(std::min(row, m_model->rowCount() - 1), 0);
        }
        return true;
    }
    return false;
}
