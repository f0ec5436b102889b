/*
 * Two dialogs that follow a prescription's save, over the rules in TcmSyndromes. The first fills a
 * combo box with service items and keeps the id behind the chosen entry. The second shows one
 * SyndromeChoice on two tabs, suggestions to tick and recorded rows to edit, and draws the
 * suggestions again from that object after each change. Edits of both kinds stay in memory until
 * saveStep hands them to SyndromeChoice::SaveStep. The opener must set VisitId and PrescriptionNo
 * before showing the second dialog, because its show event loads by them.
 */
#include "record/TcmSyndromeDialogs.h"

#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "db/DbError.h"
#include "db/DbSession.h"
#include "widgets/CachedRowsModel.h"
#include "widgets/DictGrid.h"
#include "widgets/InputControls.h"
#include "widgets/InputEditBDE.h"

#include <QAction>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>

// ---------------------------------------------------------------------------- TFrmYS_ZYBZLZ

TFrmYS_ZYBZLZ::TFrmYS_ZYBZLZ(DbSession& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("FrmYS_ZYBZLZ"));
    setWindowTitle(QStringLiteral("选择中医辨证论治"));
    EComboTSBZ = new TExpandComboBox(this);
    EComboTSBZ->setObjectName(QStringLiteral("EComboTSBZ"));
    EComboTSBZ->setMinimumWidth(240);
    BtnOK = new QPushButton(QStringLiteral("确定(&Q)"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnCancle = new QPushButton(QStringLiteral("取消(&C)"), this);
    BtnCancle->setObjectName(QStringLiteral("BtnCancle"));
    // Without auto-default, Enter does not press a button by itself; eventFilter gives Enter its
    // meaning while the combo box has the focus.
    for (QPushButton* b : {BtnOK, BtnCancle})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancle);
    auto* all = new QVBoxLayout(this);
    all->addWidget(EComboTSBZ);
    all->addLayout(buttons);
    connect(BtnOK, &QPushButton::clicked, this, &TFrmYS_ZYBZLZ::BtnOKClick);
    connect(BtnCancle, &QPushButton::clicked, this, &QDialog::reject);
    EComboTSBZ->installEventFilter(this);
}

// Refills the list on each show. Entries and Values are appended in pairs, so an entry's position
// is also the position of its id; adding to one without the other would make currentValue answer
// the wrong item.
void TFrmYS_ZYBZLZ::FormShow()
{
    EComboTSBZ->setFocus(Qt::OtherFocusReason);
    EComboTSBZ->clear();
    EComboTSBZ->Values.clear();
    EComboTSBZ->addItem(QString());
    EComboTSBZ->Values << QString();
    try {
        // The read comes before any item is added, so a database error leaves just the empty
        // entry, which can still be accepted.
        const QList<SyndromeItem> items = ReadSyndromeItems(m_db);
        for (const SyndromeItem& i : items) {
            EComboTSBZ->addItem(i.ZLXMJC);
            EComboTSBZ->Values << i.ZLXMID;
        }
        // The + 1 skips the empty entry added first. Item 2 of the query is entry 3 of the box,
        // and the answer -1 for no default becomes 0, the empty entry.
        EComboTSBZ->setCurrentIndex(DefaultSyndromeItem(items, WsParams.DefaultGhlbBh) + 1);
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
}

// The one place that sets m_chosen: a rejected dialog leaves it as it was, so the opener must look
// at the dialog's result before using it.
void TFrmYS_ZYBZLZ::BtnOKClick()
{
    m_chosen = EComboTSBZ->currentValue();
    accept();
}

void TFrmYS_ZYBZLZ::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

// Enter in the combo box acts as 确定. Returning true stops the key there, so neither the box nor
// the dialog handles it a second time.
bool TFrmYS_ZYBZLZ::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == EComboTSBZ && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            BtnOKClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

// --------------------------------------------------------------------------- TFrm_ZYZXLZDXZ

TFrm_ZYZXLZDXZ::TFrm_ZYZXLZDXZ(DbSession& db, const SyndromeWriter& writer, QWidget* parent)
    : QDialog(parent), m_db(db), m_writer(writer), m_tickTitle(QStringLiteral("全选"))
{
    setObjectName(QStringLiteral("Frm_ZYZXLZDXZ"));
    setWindowTitle(QStringLiteral("中医证型类诊断选择"));
    resize(620, 420);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    DBGridEH_select = new QTableView(this);
    DBGridEH_select->setObjectName(QStringLiteral("DBGridEH_select"));
    m_select = new QStandardItemModel(0, 4, this);
    DBGridEH_select->setModel(m_select);
    // No cell opens an editor, yet the check boxes still react to the mouse, since a checkable
    // item is toggled by the delegate and not by an edit trigger.
    DBGridEH_select->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEH_select->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEH_select->verticalHeader()->hide();
    PageControl->addTab(DBGridEH_select, QStringLiteral("本次证型  请勾选以下证型"));

    auto* haved = new QWidget(this);
    auto* note = new QLabel(QStringLiteral("以下证型可删除或修改"), haved);
    DBGridEH_haved = new DictGrid(haved);
    DBGridEH_haved->setObjectName(QStringLiteral("DBGridEH_haved"));
    DBGridEH_haved->setModel(&m_choice.Recorded());
    DBGridEH_haved->setItemDelegate(new DictCellDelegate(&m_choice.Recorded(), DBGridEH_haved));
    DBGridEH_haved->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* havedLayout = new QVBoxLayout(haved);
    havedLayout->addWidget(note);
    havedLayout->addWidget(DBGridEH_haved, 1);
    PageControl->addTab(haved, QStringLiteral("已有诊断编辑"));

    // The lookup is a child of the grid's viewport, so the cell rectangle from visualRect serves
    // as its geometry without any conversion of coordinates.
    InpEdtZyZhzd = new TInputEditBDE(DBGridEH_haved->viewport());
    InpEdtZyZhzd->setObjectName(QStringLiteral("InpEdtZyZhzd"));
    TQueryOption o;
    o.TableName = QStringLiteral("vw_bm_zyzhzd");
    o.FieldNumber = 2;
    // Each field takes four entries here. The name stands first and the code second, and
    // InpEdtZyZhzdExit reads SelectedValues in that order; swapping the fields means changing it
    // too.
    o.FieldList = {
        QStringLiteral("ZHMC00"), QStringLiteral("症候诊断名称"), QStringLiteral("200"), QStringLiteral("是"),
        QStringLiteral("ZHBH00"), QStringLiteral("症候诊断码"),   QStringLiteral("100"), QStringLiteral("是")};
    o.InputFieldBM = QStringLiteral("ZHBH00");
    o.InputFieldMC = QStringLiteral("ZHMC00");
    o.InputFieldPYM = QStringLiteral("PYSM00");
    o.InputFieldWBM = QStringLiteral("WBSM00");
    InpEdtZyZhzd->setQueryOption(o);
    InpEdtZyZhzd->setSession(&m_db);
    InpEdtZyZhzd->InputFieldIndex = svPYM;
    QPalette info = InpEdtZyZhzd->palette();
    info.setColor(QPalette::Base, palette().color(QPalette::ToolTipBase));
    InpEdtZyZhzd->setPalette(info);
    InpEdtZyZhzd->hide();
    InpEdtZyZhzd->installEventFilter(this);
    // Enter just moves the focus to the grid. The choice is written by the focus-out this causes,
    // through eventFilter and InpEdtZyZhzdExit.
    connect(InpEdtZyZhzd, &QLineEdit::returnPressed, this, [this] { DBGridEH_haved->setFocus(Qt::OtherFocusReason); });

    btn_ok = new QPushButton(QStringLiteral("确定"), this);
    btn_ok->setObjectName(QStringLiteral("btn_ok"));
    btn_close = new QPushButton(QStringLiteral("退出"), this);
    btn_close->setObjectName(QStringLiteral("btn_close"));
    for (QPushButton* b : {btn_ok, btn_close})
        b->setAutoDefault(false);
    ActionDelete = new QAction(QStringLiteral("删除"), this);
    ActionDelete->setObjectName(QStringLiteral("delete"));
    ActionDelete->setShortcut(QKeySequence(Qt::ALT | Qt::Key_D));
    ActionDelete->setToolTip(QStringLiteral("删除：Alt+D"));
    addAction(ActionDelete);
    // The shortcut belongs to the whole dialog, so the focus test keeps Alt+D from deleting a
    // recorded row while the doctor is in the suggestions or in the lookup.
    connect(ActionDelete, &QAction::triggered, this, [this] {
        if (DBGridEH_haved->hasFocus())
            deleteRecorded();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn_ok);
    buttons->addWidget(btn_close);
    auto* all = new QVBoxLayout(this);
    all->addWidget(PageControl, 1);
    all->addLayout(buttons);

    connect(btn_ok, &QPushButton::clicked, this, &TFrm_ZYZXLZDXZ::btn_okClick);
    connect(btn_close, &QPushButton::clicked, this, &TFrm_ZYZXLZDXZ::btn_closeClick);
    connect(DBGridEH_select, &QTableView::clicked, this,
            [this](const QModelIndex& i) { DBGridEH_selectCellClick(i.row(), i.column()); });
    connect(DBGridEH_select->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TFrm_ZYZXLZDXZ::DBGridEH_selectTitleClick);
    DBGridEH_haved->onKey = [this](QKeyEvent* e) {
        bool taken = false;
        recordedKey(e, taken);
        return taken;
    };
}

TFrm_ZYZXLZDXZ::~TFrm_ZYZXLZDXZ() = default;

// A failed load is reported and the list is still drawn, from whatever m_choice then holds, so the
// dialog opens in either case.
void TFrm_ZYZXLZDXZ::FormShow()
{
    try {
        m_choice.Load(m_db, VisitId, PrescriptionNo);
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    showSuggestions();
}

// Rebuilds the model from m_choice. The current row is noted first because removing the rows loses
// it, and is restored only if that row number still exists. The header is set each time because
// its first title changes between 全选 and 全弃.
void TFrm_ZYZXLZDXZ::showSuggestions()
{
    const int current = DBGridEH_select->currentIndex().row();
    m_select->removeRows(0, m_select->rowCount());
    m_select->setHorizontalHeaderLabels(
        {m_tickTitle, QStringLiteral("编号"), QStringLiteral("药品"), QStringLiteral("诊断名称")});
    for (const SyndromeChoice::Suggestion& s : m_choice.Suggestions()) {
        auto* tick = new QStandardItem;
        tick->setCheckable(true);
        tick->setCheckState(s.ticked ? Qt::Checked : Qt::Unchecked);
        QList<QStandardItem*> cells{tick, new QStandardItem(s.ZHBH00), new QStandardItem(s.YPMC00),
                                    new QStandardItem(s.ZHMC00)};
        for (QStandardItem* c : cells)
            if (s.recorded)
                c->setForeground(QColor(Qt::blue));
        m_select->appendRow(cells);
    }
    if (current >= 0 && current < m_select->rowCount())
        DBGridEH_select->setCurrentIndex(m_select->index(current, 0));
}

// Two ways to tick. In column 0 the view has already changed the check box when the click arrives,
// so its state is copied to the suggestion; calling Toggle as well would undo the click. In
// another column the suggestion changes first and the view is redrawn from it.
void TFrm_ZYZXLZDXZ::DBGridEH_selectCellClick(int row, int column)
{
    if (column == 0) {
        // The check box itself: the row's tick follows it.
        auto& s = m_choice.Suggestions();
        if (row >= 0 && row < s.size())
            s[row].ticked = m_select->item(row, 0)->checkState() == Qt::Checked;
        return;
    }
    m_choice.Toggle(row);
    showSuggestions();
}

void TFrm_ZYZXLZDXZ::DBGridEH_selectTitleClick(int column)
{
    if (column != 0)
        return;
    // The title is the state of the switch: the answer is kept as the next title and passed back
    // on the next click.
    m_tickTitle = m_choice.TitleClicked(m_tickTitle);
    showSuggestions();
}

// Brings open input into the model, then saves. The lookup and the cell editor must be closed
// first, since SaveStep reads the model's pending changes and would miss a value still being
// entered. After a database error the doctor stays on the current tab; when SaveStep itself
// answers false, the dialog returns to the first suggestion.
bool TFrm_ZYZXLZDXZ::saveStep()
{
    InpEdtZyZhzdExit();
    DBGridEH_haved->PostEditor();
    try {
        if (m_choice.SaveStep(m_db, m_writer))
            return true;
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
        return false;
    }
    PageControl->setCurrentIndex(0);
    if (m_select->rowCount() > 0)
        DBGridEH_select->setCurrentIndex(m_select->index(0, 0));
    DBGridEH_select->setFocus(Qt::OtherFocusReason);
    return false;
}

void TFrm_ZYZXLZDXZ::btn_okClick()
{
    if (!saveStep())
        return;
    // Set before accept so that a close event arriving while the dialog closes passes closeEvent
    // without a second save.
    m_closing = true;
    accept();
}

void TFrm_ZYZXLZDXZ::btn_closeClick()
{
    reject();
}

// 退出 comes here through btn_closeClick, and Escape through QDialog. Once something is saved the
// step is not run again: if one suggestion was stored and another failed, the dialog stays open,
// and the next 退出 closes it without retrying. 确定 does retry.
void TFrm_ZYZXLZDXZ::reject()
{
    if (!m_choice.Saved && !saveStep())
        return;
    m_closing = true;
    QDialog::reject();
}

void TFrm_ZYZXLZDXZ::closeEvent(QCloseEvent* e)
{
    // The order of the tests matters: saveStep writes to the database and may show messages, so it
    // runs only when neither flag already allows closing.
    if (m_closing || m_choice.Saved || saveStep()) {
        m_closing = true;
        QDialog::closeEvent(e);
        return;
    }
    e->ignore();
}

void TFrm_ZYZXLZDXZ::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Cleared on each show, otherwise a dialog object shown again could be closed without its
    // saving step.
    m_closing = false;
    FormShow();
}

// Puts the lookup over the code cell of the current recorded row, 3 pixels wider and 2 taller than
// the cell. It does nothing without a current row.
void TFrm_ZYZXLZDXZ::showLookup()
{
    const QModelIndex cur = DBGridEH_haved->currentIndex();
    if (!cur.isValid())
        return;
    CachedRowsModel& m = m_choice.Recorded();
    // An empty code becomes a single space. recordedKey trims before testing, so the row still
    // counts as having no code.
    if (m.text(cur.row(), QStringLiteral("ICD900")).isEmpty())
        m.setValue(cur.row(), QStringLiteral("ICD900"), QStringLiteral(" "));
    const QRect cell = DBGridEH_haved->visualRect(m.index(cur.row(), 0));
    InpEdtZyZhzd->setGeometry(cell.adjusted(0, 0, 3, 2));
    // Text and SelectedValues are both emptied, or a choice made earlier for another row could be
    // written to this one.
    InpEdtZyZhzd->clear();
    InpEdtZyZhzd->SelectedValues.clear();
    InpEdtZyZhzd->show();
    InpEdtZyZhzd->raise();
    InpEdtZyZhzd->setFocus(Qt::OtherFocusReason);
}

// Takes the lookup's choice into the current row, then hides it. Name and code are written
// together, and only with a choice and text present; otherwise the row keeps its values. Once the
// lookup is hidden a further call does nothing, so saveStep can call it each time.
void TFrm_ZYZXLZDXZ::InpEdtZyZhzdExit()
{
    if (!InpEdtZyZhzd->isVisible())
        return;
    const QModelIndex cur = DBGridEH_haved->currentIndex();
    const QStringList v = InpEdtZyZhzd->SelectedValues;
    if (cur.isValid() && v.size() >= 2 && !InpEdtZyZhzd->text().trimmed().isEmpty()) {
        m_choice.Recorded().setValue(cur.row(), QStringLiteral("ZDMC00"), v.value(0));
        m_choice.Recorded().setValue(cur.row(), QStringLiteral("ICD900"), v.value(1));
    }
    InpEdtZyZhzd->hide();
}

// Removes the row from the model only; the row in the database goes when SaveStep works through
// the pending changes.
void TFrm_ZYZXLZDXZ::deleteRecorded()
{
    const QModelIndex cur = DBGridEH_haved->currentIndex();
    if (cur.isValid())
        m_choice.Recorded().deleteRow(cur.row());
}

void TFrm_ZYZXLZDXZ::recordedKey(QKeyEvent* e, bool& taken)
{
    CachedRowsModel& m = m_choice.Recorded();
    const QModelIndex cur = DBGridEH_haved->currentIndex();
    const int key = e->key();
    // Space opens the lookup on the code column, or when no cell is current. An empty list first
    // gets a new row, and the cursor is put on row 0, because showLookup needs a current cell.
    if (key == Qt::Key_Space && (!cur.isValid() || cur.column() == 0)) {
        if (m.rowCount() == 0)
            m_choice.AppendRecorded(m_writer);
        if (!cur.isValid())
            DBGridEH_haved->GoTo(0, 0);
        showLookup();
        taken = true;
        return;
    }
    // The code is the one column typed into: Enter or Down leaves a row with a code for
    // the next one, a new one after the last.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down) && cur.isValid()) {
        if (!m.text(cur.row(), QStringLiteral("ICD900")).trimmed().isEmpty()) {
            // With 3 rows, leaving row 1 goes to row 2; leaving row 2 finds no row 3 and appends
            // one, whose index is the target.
            const int next = cur.row() + 1 < m.rowCount() ? cur.row() + 1 : m_choice.AppendRecorded(m_writer);
            DBGridEH_haved->GoTo(next, 0);
        }
        // Taken even when the code is blank: the cursor then stays, so a row cannot be left with
        // these keys before it has a code.
        taken = true;
    }
}

bool TFrm_ZYZXLZDXZ::eventFilter(QObject* watched, QEvent* e)
{
    // While the hint window is open the focus may just have gone to its list; closing the lookup
    // then would end the search before a choice was made. The event is passed on in either case.
    if (watched == InpEdtZyZhzd && e->type() == QEvent::FocusOut) {
        // Leaving the lookup with a choice writes it.
        if (!InpEdtZyZhzd->hintWindow() || !InpEdtZyZhzd->hintWindow()->isVisible())
            InpEdtZyZhzdExit();
    }
    return QDialog::eventFilter(watched, e);
}
