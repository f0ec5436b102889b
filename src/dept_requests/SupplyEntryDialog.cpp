/*
 * Drives a window in which the goods lines of a request are typed in. A derived class calls
 * BuildGoodsGrid before LayOut, which places the grid, and both BuildGoodsGrid and SetStateLabels
 * before SetButtonState, which uses the grid and the labels untested. In the editing modes
 * eventFilter steers the keys: a character typed on a name cell opens the lookup, LeaveLookup
 * hands the pick to TakeGoods, and EnterInGrid walks through the cells. m_lookupRow ties an open
 * lookup to its line.
 */
#include "dept_requests/SupplyEntryDialog.h"

#include "common/DbErrorText.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "dept_requests/RequestGrids.h"
#include "widgets/GridRoutines.h"
#include "widgets/InputEditBDE.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A key that opens the goods lookup in a name cell: a plain letter, digit or space.
bool goodsPickKey(const QKeyEvent* e)
{
    const QString t = e->text();
    // Arrows and function keys carry no text, and Ctrl or Alt combinations are shortcuts; both
    // must pass on to the grid.
    if (t.size() != 1 || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    const QChar c = t.at(0);
    // The limit of 128 keeps out letters beyond ASCII, for which isLetterOrNumber is also true,
    // such as Chinese characters.
    return c == u' ' || (c.unicode() < 128 && c.isLetterOrNumber());
}

}  // namespace

SupplyEntryDialog::SupplyEntryDialog(DbSession& db, const QString& objectName, const QString& title,
                                     const QString& heading, QWidget* parent)
    : QDialog(parent), m_db(db)
{
    setObjectName(objectName);
    setWindowTitle(title);
    resize(900, 560);
    m_bar = new QToolBar(this);
    TBtnAdd = RequestToolButton(m_bar, "TBtnAdd", QStringLiteral("增加(&A)"));
    TBtnDelete = RequestToolButton(m_bar, "TBtnDelete", QStringLiteral("删除(&D)"));
    TBtnEdit = RequestToolButton(m_bar, "TBtnEdit", QStringLiteral("修改(&E)"));
    TBtnSave = RequestToolButton(m_bar, "TBtnSave", QStringLiteral("保存(&S)"));
    TBtnCancel = RequestToolButton(m_bar, "TBtnCancel", QStringLiteral("取消(&C)"));
    TBtnRefresh = RequestToolButton(m_bar, "TBtnRefresh", QStringLiteral("刷新(&R)"));
    TBtnExit = RequestToolButton(m_bar, "TBtnExit", QStringLiteral("关闭(&X)"));

    m_heading = new QLabel(heading, this);
    QFont big = m_heading->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    m_heading->setFont(big);
    m_heading->setAlignment(Qt::AlignCenter);

    connect(TBtnAdd, &QToolButton::clicked, this, [this] { Guarded([this] { AddClick(); }); });
    connect(TBtnEdit, &QToolButton::clicked, this, [this] { EditClick(); });
    connect(TBtnDelete, &QToolButton::clicked, this, [this] { Guarded([this] { DeleteClick(); }); });
    connect(TBtnSave, &QToolButton::clicked, this, [this] { Guarded([this] { SaveClick(); }); });
    connect(TBtnCancel, &QToolButton::clicked, this, [this] { Guarded([this] { CancelClick(); }); });
    connect(TBtnRefresh, &QToolButton::clicked, this, [this] { Guarded([this] { RefreshClick(); }); });
    connect(TBtnExit, &QToolButton::clicked, this, &QDialog::accept);
}

// Makes the grid and one lookup edit that serves all rows. The edit is a child of the viewport, so
// it lies over the cells in their own coordinates, and it stays hidden until ShowGoodsLookup. The
// model is kept as a bare pointer and must outlive the use of the grid.
void SupplyEntryDialog::BuildGoodsGrid(QAbstractItemModel* lines, const GoodsSource& goods, const GoodsColumns& columns)
{
    m_goods = lines;
    m_columns = columns;
    DBGridEh1 = new QTableView(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(lines);
    DBGridEh1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The dialog filters the grid's events and, below, those of the lookup, so eventFilter sees
    // their keys before they do.
    DBGridEh1->installEventFilter(this);
    edtWP = new TInputEditBDE(DBGridEh1->viewport());
    edtWP->setObjectName(QStringLiteral("edtWP"));
    edtWP->DataBaseName = QStringLiteral("His_DB");
    edtWP->InputFieldIndex = svPYM;
    TQueryOption o;
    o.TableName = goods.Table;
    o.RecordNumber = 30;
    o.FieldList = goods.Fields;
    o.FieldNumber = goods.FieldNumber;
    o.InputFieldBM = QStringLiteral("WPBH00");
    o.InputFieldMC = QStringLiteral("WPMC00");
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    edtWP->setQueryOption(o);
    edtWP->hide();
    edtWP->installEventFilter(this);
}

void SupplyEntryDialog::LayOut(QWidget* head, QWidget* status)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_bar);
    layout->addWidget(m_heading);
    layout->addWidget(head);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(status);
}

void SupplyEntryDialog::SetStateLabels(QLabel* state, QLabel* hint)
{
    m_state = state;
    m_hint = hint;
}

// Runs an action and turns a DbError into a message, so that it does not travel out of a slot into
// Qt's event loop. Whatever the action did before the error stays done, and other exceptions pass
// through.
void SupplyEntryDialog::Guarded(const std::function<void()>& action)
{
    try {
        action();
    } catch (const DbError& e) {
        ShowDetailMessage(QStringLiteral("保存出错"), DBErrorMessage(e.text()));
    }
}

// Puts the whole window into one mode. Browsing and editing enable opposite sets of buttons: Save
// and Cancel work just while a request is being changed, and the rest just while browsing. Modes 1
// and 2 differ here in the state label alone.
void SupplyEntryDialog::SetButtonState(int mode)
{
    m_mode = mode;
    const bool browse = mode == 0;
    for (QToolButton* b : {TBtnAdd, TBtnDelete, TBtnEdit, TBtnRefresh, TBtnExit})
        b->setEnabled(browse);
    TBtnSave->setEnabled(!browse);
    TBtnCancel->setEnabled(!browse);
    HeaderFollowsMode(browse);
    DBGridEh1->setEditTriggers(browse ? QAbstractItemView::NoEditTriggers
                                      : QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                                            QAbstractItemView::EditKeyPressed);
    m_state->setText(browse ? QStringLiteral("浏览") : mode == 1 ? QStringLiteral("增加") : QStringLiteral("修改"));
    m_hint->setText(browse ? QString() : QStringLiteral("CTRL+DEL键，删除当前记录！"));
    if (!browse)
        DBGridEh1->setFocus();
}

// Escape and the window's close box come through here. An open lookup is settled first, so a
// finished pick still reaches its line and the edit is hidden before the dialog closes.
void SupplyEntryDialog::reject()
{
    LeaveLookup();
    QDialog::reject();
}

void SupplyEntryDialog::CommitEditor()
{
    // Text in an open cell editor is not in the model yet. The focused widget counts as that
    // editor when it lies inside the grid and is not the lookup, which writes through TakeGoods
    // instead.
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus != DBGridEh1 && focus != edtWP && DBGridEh1->isAncestorOf(focus))
        emit DBGridEh1->itemDelegate()->commitData(focus);
}

void SupplyEntryDialog::ShowGoodsLookup(int row, const QString& typed)
{
    m_lookupRow = row;
    // Values left from an earlier pick would otherwise be written to this row if the user leaves
    // without choosing.
    edtWP->SelectedValues.clear();
    ShowLookupEditInCell(edtWP, DBGridEh1, typed);
}

// Ends the lookup and writes a pick to its line. It is reached from Enter, from loss of focus and
// from closing, sometimes one inside another, so a hidden edit means there is nothing left to do.
void SupplyEntryDialog::LeaveLookup()
{
    if (!edtWP->isVisible())
        return;
    // The row is reset before TakeGoods runs: if that call moves the focus, the nested LeaveLookup
    // finds row -1 and does not write the pick a second time.
    const QStringList chosen = edtWP->SelectedValues;
    const int row = m_lookupRow;
    m_lookupRow = -1;
    // Nothing is written when no goods were picked, when the text was emptied again, or when the
    // row is no longer in the model.
    if (!chosen.isEmpty() && !edtWP->text().trimmed().isEmpty() && row >= 0 && row < m_goods->rowCount()) {
        const QStringList fields = edtWP->QueryOption().fieldNames();
        // A field's position in the option's field list is also its position in the chosen values.
        // A name that is not in the list gives index -1, for which value() returns an empty
        // string.
        TakeGoods(row,
                  [&](const char* f) { return chosen.value(int(fields.indexOf(QString::fromLatin1(f)))).trimmed(); });
    }
    edtWP->clear();
    edtWP->SelectedValues.clear();
    edtWP->hide();
}

// Moves on from the current cell to the first stop to its right, so EnterStops must be in
// ascending order. With stops 4 and 5, Enter goes from column 0 to 4, from 4 to 5, and from 5 to
// the name cell of the next row.
void SupplyEntryDialog::EnterInGrid()
{
    CommitEditor();
    const QModelIndex at = DBGridEh1->currentIndex();
    if (!at.isValid())
        return;
    DBGridEh1->setFocus();
    for (int stop : m_columns.EnterStops) {
        if (at.column() < stop) {
            DBGridEh1->setCurrentIndex(m_goods->index(at.row(), stop));
            return;
        }
    }
    int next = at.row() + 1;
    // Enter on the last row adds a line; AppendEmptyLine must return the index of the new row.
    if (next >= m_goods->rowCount())
        next = AppendEmptyLine();
    DBGridEh1->setCurrentIndex(m_goods->index(next, m_columns.Name));
}

bool SupplyEntryDialog::HeaderKey(QObject*, QKeyEvent*)
{
    return false;
}

bool SupplyEntryDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtWP && event->type() == QEvent::FocusOut) {
        auto* f = static_cast<QFocusEvent*>(event);
        // A popup that takes the focus, or a visible hint window, means the user is still
        // choosing, so the lookup stays open.
        if (f->reason() != Qt::PopupFocusReason && !edtWP->hintWindow()->isVisible())
            LeaveLookup();
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    // Asked before the mode is tested, so a derived class gets these keys while browsing as well.
    if (HeaderKey(watched, k))
        return true;
    if (m_mode == 0)
        return QDialog::eventFilter(watched, event);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (watched == edtWP && enter) {
        // LeaveLookup sets m_lookupRow to -1, so the row is kept here for the move that follows.
        // The move goes to the first stop, which is why EnterStops must not be empty.
        const int row = m_lookupRow;
        LeaveLookup();
        DBGridEh1->setFocus();
        DBGridEh1->setCurrentIndex(m_goods->index(row, m_columns.EnterStops.front()));
        return true;
    }
    if (watched == DBGridEh1) {
        const QModelIndex at = DBGridEh1->currentIndex();
        if (enter) {
            EnterInGrid();
            return true;
        }
        if (k->key() == Qt::Key_Delete && (k->modifiers() & Qt::ControlModifier) && at.isValid()) {
            RemoveLine(at.row());
            return true;
        }
        // The typed character becomes the start of the lookup text. Returning true keeps the grid
        // from opening its own editor with the same key.
        if (at.isValid() && at.column() == m_columns.Name && goodsPickKey(k)) {
            ShowGoodsLookup(at.row(), k->text());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
