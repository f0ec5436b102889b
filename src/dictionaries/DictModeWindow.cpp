/*
 * Runs a window that browses and edits one dictionary table in a grid, with the table, the columns
 * and the select statement supplied by the member window through Table(), Columns() and
 * SelectSql(). FOperMode governs it: 0 browsing, 1 adding, 2 editing, changed through
 * SetButtonState. Typed changes gather in the cached model and reach the database when a save or a
 * delete applies them in a unit of work. After that TBtnRefreshClick reads the rows again and
 * places the cursor by the mode, the bookmark and m_deleted, so it has to run before the mode goes
 * back to browsing.
 */
#include "dictionaries/DictModeWindow.h"

#include "common/DbErrorText.h"
#include "common/WsParams.h"
#include "db/DataModule.h"
#include "db/DbError.h"
#include "login/MessageBoxes.h"
#include "db/UnitOfWork.h"
#include "widgets/DictGrid.h"
#include "widgets/GridNavigator.h"
#include "widgets/GridRoutines.h"
#include "core_ui/ToolButtons.h"
#include "print/GridReport.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

DictModeWindow::DictModeWindow(DbSession& db, QWidget* parent) : TfrmOperateModel(parent), m_db(db)
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    TBtnAdd = AddIconToolButton(ToolBar1, "TBtnAdd", QStringLiteral("增加(&A)"), QStyle::SP_FileDialogNewFolder);
    TBtnDelete = AddIconToolButton(ToolBar1, "TBtnDelete", QStringLiteral("删除(&D)"), QStyle::SP_TrashIcon);
    TBtnEdit = AddIconToolButton(ToolBar1, "TBtnEdit", QStringLiteral("修改(&E)"), QStyle::SP_FileDialogContentsView);
    TBtnSave = AddIconToolButton(ToolBar1, "TBtnSave", QStringLiteral("保存(&S)"), QStyle::SP_DialogSaveButton);
    TBtnCancel = AddIconToolButton(ToolBar1, "TBtnCancel", QStringLiteral("取消(&C)"), QStyle::SP_DialogCancelButton);
    TBtnRefresh = AddIconToolButton(ToolBar1, "TBtnRefresh", QStringLiteral("刷新(&R)"), QStyle::SP_BrowserReload);
    TBtnFilter = AddIconToolButton(ToolBar1, "TBtnFilter", QStringLiteral("过滤(&F)"), QStyle::SP_FileDialogListView);
    TBtnSelect =
        AddIconToolButton(ToolBar1, "TBtnSelect", QStringLiteral("选项(&O)"), QStyle::SP_FileDialogDetailedView);
    TBtnPrint = AddIconToolButton(ToolBar1, "TBtnPrint", QStringLiteral("打印(&P)"), QStyle::SP_FileIcon);
    TBtnHelp = AddIconToolButton(ToolBar1, "TBtnHelp", QStringLiteral("帮助(&H)"), QStyle::SP_DialogHelpButton);
    TBtnExit = AddIconToolButton(ToolBar1, "TBtnExit", QStringLiteral("退出(&X)"), QStyle::SP_DialogCloseButton);
    // Present, shown only on the members that have them.
    for (QAction* a : ToolBar1->actions()) {
        QWidget* w = ToolBar1->widgetForAction(a);
        if (w == TBtnHelp || w == TBtnFilter || w == TBtnSelect || w == TBtnPrint)
            a->setVisible(false);
    }

    m_model = new CachedRowsModel(this);
    DBGridEh1 = new DictGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(m_model);
    DBGridEh1->setItemDelegate(new DictCellDelegate(m_model, DBGridEh1));
    DBGridEh1->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                               QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    DBGridEh1->setAutoFillBackground(true);
    DBGridEh1->onKey = [this](QKeyEvent* e) { return GridKeyDown(e); };
    // Enter inside a cell editor moves on just as Enter on the grid does in GridKeyDown.
    DBGridEh1->onEditorEnter = [this] {
        if (FOperMode != 0)
            EnterNextColumn();
    };
    // Connected after setModel, which gives the view a new selection model.
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &DictModeWindow::CurrentCellChanged);
    m_model->onFieldTyped = [this](int row, const QString& field) { NameTyped(row, field); };
    DBNav = NewGridNavigator(this, DBGridEh1);
    ToolBar1->addSeparator();
    ToolBar1->addWidget(DBNav);

    SB = new QStatusBar(this);
    SB->setObjectName(QStringLiteral("SB"));
    SB->setSizeGripEnabled(false);
    for (int i = 0; i < 3; ++i) {
        SBPanel[i] = new QLabel(SB);
        SBPanel[i]->setObjectName(QStringLiteral("SB_Panel%1").arg(i + 1));
        SBPanel[i]->setMinimumWidth(i == 2 ? 260 : 120);
        SB->addWidget(SBPanel[i], i == 2 ? 1 : 0);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(SB);

    connect(TBtnAdd, &QToolButton::clicked, this, &DictModeWindow::TBtnAddClick);
    connect(TBtnEdit, &QToolButton::clicked, this, &DictModeWindow::TBtnEditClick);
    connect(TBtnDelete, &QToolButton::clicked, this, &DictModeWindow::TBtnDeleteClick);
    connect(TBtnSave, &QToolButton::clicked, this, &DictModeWindow::TBtnSaveClick);
    connect(TBtnCancel, &QToolButton::clicked, this, &DictModeWindow::TBtnCancelClick);
    connect(TBtnRefresh, &QToolButton::clicked, this, &DictModeWindow::TBtnRefreshClick);
    connect(TBtnExit, &QToolButton::clicked, this, &DictModeWindow::TBtnExitClick);
    connect(TBtnFilter, &QToolButton::clicked, this, &DictModeWindow::TBtnFilterClick);
    connect(TBtnSelect, &QToolButton::clicked, this, &DictModeWindow::TBtnSelectClick);
    connect(TBtnPrint, &QToolButton::clicked, this, &DictModeWindow::TBtnPrintClick);
    connect(DBGridEh1->horizontalHeader(), &QHeaderView::sectionClicked, this, &DictModeWindow::titleClicked);
}

// Adds the key and the table's fields to the columns shown, because KeyOf and RowOfKey read the
// key by name whether or not it has a column. The constructor does not call this: overrides of a
// derived class cannot be reached from a base constructor.
void DictModeWindow::SetUpGrid()
{
    m_model->setColumns(Columns());
    const DictTable t = Table();
    m_model->addField(t.keyField.text());
    for (const SqlIdentifier& f : t.fields)
        m_model->addField(f.text());
}

// The captions double as switches: an empty one hides its button, and the click handlers test the
// same caption again. The column chooser is made when first wanted and kept on later calls.
void DictModeWindow::UseGridTools(const GridTools& tools)
{
    m_tools = tools;
    for (QAction* a : ToolBar1->actions()) {
        QWidget* w = ToolBar1->widgetForAction(a);
        if (w == TBtnFilter)
            a->setVisible(!tools.filterCaption.isEmpty());
        else if (w == TBtnPrint)
            a->setVisible(!tools.printCaption.isEmpty());
        else if (w == TBtnSelect)
            a->setVisible(tools.options);
        else if (w == TBtnHelp)
            a->setVisible(tools.help);
    }
    if (!tools.filterCaption.isEmpty())
        TBtnFilter->setText(tools.filterCaption);
    if (!tools.printCaption.isEmpty())
        TBtnPrint->setText(tools.printCaption);
    if (tools.options && !m_agent) {
        m_agent = new TDBgridEhAgent(this);
        m_agent->Source = DBGridEh1;
    }
    DBGridEh1->horizontalHeader()->setSectionsClickable(tools.titleSort);
}

void DictModeWindow::SetGridToolsEnabled(bool browse)
{
    TBtnFilter->setEnabled(browse);
    TBtnSelect->setEnabled(browse);
    TBtnPrint->setEnabled(browse);
    // Titles sort only while nothing is being edited.
    DBGridEh1->horizontalHeader()->setSectionsClickable(m_tools.titleSort && browse);
}

// Filtering hides rows in the view and leaves them in the model, so grid rows and model rows have
// the same numbers in this window.
bool DictModeWindow::RowShown(int row) const
{
    return row >= 0 && row < m_model->rowCount() && !DBGridEh1->isRowHidden(row);
}

void DictModeWindow::applyFilter()
{
    int firstShown = -1;
    for (int r = 0; r < m_model->rowCount(); ++r) {
        bool shown = true;
        // A row has to meet all conditions; one whose field has no column is passed over.
        for (const TFieldList& c : m_conditions) {
            const int column = m_model->columnOf(c.FieldName);
            if (column >= 0 && !ConditionHolds(c, m_model->data(m_model->index(r, column), Qt::EditRole)))
                shown = false;
        }
        DBGridEh1->setRowHidden(r, !shown);
        if (shown && firstShown < 0)
            firstShown = r;
    }
    // The cursor moves only if its own row is now hidden. If rows 2 and 4 pass, a cursor on 4
    // stays and one on 3 goes to 2. If no row passes, it is left where it is.
    if (!RowShown(CurrentRow()) && firstShown >= 0)
        DBGridEh1->GoTo(firstShown, CurrentColumn());
    SBPanel[0]->setText(QStringLiteral("记录数:") + QString::number(m_model->rowCount()));
}

void DictModeWindow::TBtnFilterClick()
{
    const int row = CurrentRow();
    if (m_tools.filterCaption.isEmpty() || row < 0 || m_model->rowCount() == 0)
        return;
    const int column = CurrentColumn();
    TFieldList condition;
    if (!AskGridCondition(window(), m_model, m_model->index(row, column),
                          m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(), condition))
        return;
    // Conditions add up, each narrowing the rows further, until a refresh clears them all.
    m_conditions.push_back(condition);
    applyFilter();
    Filtered();
}

void DictModeWindow::TBtnSelectClick()
{
    if (!m_agent)
        return;
    m_agent->AgentCreate();
    m_agent->Execute();
}

void DictModeWindow::TBtnPrintClick()
{
    if (m_tools.printCaption.isEmpty() || m_model->rowCount() == 0)
        return;
    ShowGridReport(DBGridEh1, PrintTitle(), QString(), QString());
}

void DictModeWindow::titleClicked(int column)
{
    // Sorting goes through a reload, so it is refused while changes are waiting to be saved.
    if (!m_tools.titleSort || FOperMode != 0 || column < 0 || column >= m_model->columns().size())
        return;
    // Worked out before m_sortColumn changes: repeated clicks on one title alternate between
    // ascending and descending, and another title starts ascending.
    m_sortDescending = m_sortColumn == column && !m_sortDescending;
    m_sortColumn = column;
    DBGridEh1->horizontalHeader()->setSortIndicatorShown(true);
    DBGridEh1->horizontalHeader()->setSortIndicator(column,
                                                    m_sortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
    TBtnRefreshClick();
}

// Position 1 is directly below the tool bar. Of two widgets added this way, the later one ends up
// above the earlier.
void DictModeWindow::AddAboveGrid(QWidget* w)
{
    if (auto* l = qobject_cast<QVBoxLayout*>(layout()))
        l->insertWidget(1, w);
}

int DictModeWindow::CurrentRow() const
{
    return DBGridEh1->currentIndex().row();
}

// Falls back to the first column when there is no current cell, so callers can pass the result
// straight to GoTo. CurrentRow has no such fallback and gives -1.
int DictModeWindow::CurrentColumn() const
{
    const int c = DBGridEh1->currentIndex().column();
    return c < 0 ? 0 : c;
}

void DictModeWindow::showEvent(QShowEvent* e)
{
    TfrmOperateModel::showEvent(e);
    if (e->spontaneous() || m_shown)
        return;
    m_shown = true;
    FormShow();
}

// Rows are loaded even if the lookups fail, after the message. The browse mode is set first
// because the refresh places the cursor by it.
void DictModeWindow::FormShow()
{
    try {
        LoadLookups();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    SetButtonState(0);
    TBtnRefreshClick();
}

// Shows by colour whether the grid takes typing: the application's usual base colour while
// editable, YS_READONLYCOLOR otherwise. It asks the model, so it must run after setEditable.
void DictModeWindow::ApplyGridColour()
{
    QPalette p = DBGridEh1->palette();
    const QColor base =
        m_model->editable() ? palette().color(QPalette::Window).lighter(104) : DelphiColour(WsParams.YS_READONLYCOLOR);
    p.setColor(QPalette::Base, m_model->editable() ? QApplication::palette().color(QPalette::Base) : base);
    DBGridEh1->setPalette(p);
}

// Switches the buttons, the model and the status texts to a mode: 0 browse, 1 add, 2 edit.
// Appending a row or noting the bookmark is left to the callers.
void DictModeWindow::SetButtonState(int Mode)
{
    const bool browse = Mode == 0;
    for (QWidget* w :
         {static_cast<QWidget*>(TBtnAdd), static_cast<QWidget*>(TBtnEdit), static_cast<QWidget*>(TBtnDelete),
          static_cast<QWidget*>(TBtnRefresh), static_cast<QWidget*>(TBtnExit), DBNav})
        w->setEnabled(browse);
    TBtnSave->setEnabled(!browse);
    TBtnCancel->setEnabled(!browse);
    SetGridToolsEnabled(browse);
    FOperMode = Mode;
    m_model->setEditable(!browse);
    ApplyGridColour();
    if (Mode == 1) {
        // An empty grid has current row -1; row 0 is asked for instead.
        DBGridEh1->GoTo(CurrentRow() < 0 ? 0 : CurrentRow(), 0);
        DBGridEh1->setFocus();
        SBPanel[1]->setText(QStringLiteral("增加"));
    } else if (Mode == 2) {
        SBPanel[1]->setText(QStringLiteral("修改"));
    }
    if (!browse) {
        SBPanel[2]->setText(QStringLiteral("CTRL+DEL键，删除当前记录！"));
    } else {
        if (CurrentRow() >= 0)
            DBGridEh1->GoTo(CurrentRow(), 0);
        SBPanel[1]->setText(QStringLiteral("浏览"));
        SBPanel[2]->clear();
    }
}

QVariant DictModeWindow::KeyOf(int row) const
{
    return m_model->value(row, Table().keyField.text());
}

// Compares keys as trimmed text and returns the first match. A blank key gives -1, so that it
// cannot match a row whose key is still blank.
int DictModeWindow::RowOfKey(const QVariant& key) const
{
    const QString k = key.toString().trimmed();
    if (k.isEmpty())
        return -1;
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (m_model->text(r, Table().keyField.text()).trimmed() == k)
            return r;
    return -1;
}

// Reads the rows again and chooses the cursor's place: the last row while adding, the bookmarked
// row after an edit or a delete, otherwise the first. Any filter is dropped.
void DictModeWindow::TBtnRefreshClick()
{
    // Noted before the load, which can lose the current cell.
    const int column = CurrentColumn();
    // The statement read as the member writes it, or ordered by the title clicked; the
    // column is one of the member's own fields, never typed text.
    QString sql = SelectSql();
    // The member's statement becomes a subquery, so the order can be put on without taking the
    // statement apart.
    if (m_sortColumn >= 0 && m_sortColumn < m_model->columns().size())
        sql = QStringLiteral("select * from (") + sql + QStringLiteral(") sorted order by ") +
              m_model->columns().at(m_sortColumn).field + (m_sortDescending ? QStringLiteral(" desc") : QString());
    try {
        m_model->load(db().exec({sql, SelectValues()}));
    } catch (const DbError& e) {
        // Leaving here keeps the filter conditions and m_deleted as they were, so the next
        // successful refresh still goes by them.
        ShowDBError(windowTitle(), e);
        return;
    }
    // A refresh shows every row again.
    const bool filtered = !m_conditions.empty();
    m_conditions.clear();
    // Hiding belongs to the view's row numbers, not to the records, so it is undone by hand for
    // the rows now standing there.
    for (int r = 0; r < m_model->rowCount(); ++r)
        DBGridEh1->setRowHidden(r, false);
    if (filtered)
        FilterCleared();
    AfterLoad();
    SBPanel[0]->setText(QStringLiteral("记录数:") + QString::number(m_model->rowCount()));
    const int last = m_model->rowCount() - 1;
    if (FOperMode == 1) {
        DBGridEh1->GoTo(last, column);
    } else if (FOperMode == 2 || m_deleted) {
        // After a delete the bookmarked key is normally gone and the cursor goes to the last row.
        // If the delete failed, the record is read again, its key is found and the cursor returns
        // to it.
        DBGridEh1->setFocus();
        const int r = m_bookmarkSet ? RowOfKey(m_bookmark) : -1;
        DBGridEh1->GoTo(r >= 0 ? r : last, column);
    } else if (last >= 0) {
        DBGridEh1->GoTo(0, column);
    }
    m_deleted = false;
}

void DictModeWindow::TBtnAddClick()
{
    // The mode comes first, since it is what makes the model editable.
    SetButtonState(1);
    AppendRow();
}

// Lays an edit field over the current cell and puts the cursor behind the text. Without a current
// cell nothing happens.
void DictModeWindow::ShowLookupOverCell(QLineEdit* edit, const QString& text)
{
    const QModelIndex cur = DBGridEh1->currentIndex();
    if (!cur.isValid())
        return;
    const QRect cell = DBGridEh1->visualRect(cur);
    QWidget* host = edit->parentWidget() ? edit->parentWidget() : DBGridEh1;
    // The cell's place is known in the viewport, but a widget is placed in its parent's
    // coordinates, so the point goes by way of this window. The edit's parent therefore has to lie
    // within this window.
    const QPoint topLeft = DBGridEh1->viewport()->mapTo(this, cell.topLeft());
    const QPoint inHost = host->mapFrom(this, topLeft);
    edit->setGeometry(inHost.x(), inHost.y(), cell.width() + 3, cell.height());
    edit->setVisible(true);
    edit->raise();
    edit->setText(text);
    edit->setCursorPosition(int(text.size()));
    // Nothing may stay selected, or the next key would replace the text instead of adding to it. A
    // Tab focus reason would make QLineEdit select it all, hence the other reason below.
    edit->deselect();
    edit->setFocus(Qt::OtherFocusReason);
}

// Adds a row, lets the member fill it through NewRecord and only then moves the cursor there.
// m_dropping is held during the insertion, so that a cell change it sets off does not make
// CurrentCellChanged drop untouched rows.
void DictModeWindow::AppendRow()
{
    m_dropping = true;
    const int row = m_model->appendRow();
    m_dropping = false;
    NewRecord(row);
    DBGridEh1->GoTo(row, 0);
    DBGridEh1->setFocus();
}

void DictModeWindow::TBtnEditClick()
{
    // The key is kept for the refresh after saving, which looks the record up again because its
    // row number may have changed. With no current row the bookmark is marked unset and not used.
    m_bookmark = KeyOf(CurrentRow());
    m_bookmarkSet = CurrentRow() >= 0;
    SetButtonState(2);
}

// Deletes the current record and stores that at once, unlike Ctrl+Delete during editing, which
// waits for the save.
void DictModeWindow::TBtnDeleteClick()
{
    if (FOperMode != 0 || m_model->rowCount() == 0 || CurrentRow() < 0)
        return;
    const int row = CurrentRow();
    if (!ConfirmDelete(row))
        return;
    m_bookmark = KeyOf(row);
    m_bookmarkSet = true;
    m_model->deleteRow(row);
    try {
        UnitOfWork uow(db());
        ApplyCachedUpdates(db(), Table(), *m_model);
        uow.commit();
        // Called only after the database has committed; had the commit thrown, the model would
        // still hold the delete as a pending change.
        m_model->commitUpdates();
    } catch (const DbError& e) {
        ShowError(IsDictRowGone(e) ? e.text() : QStringLiteral("删除出错!"));
    }
    // Set after a failure too, so that the refresh goes by the bookmark in both cases. That
    // refresh also brings back a row the database did not delete.
    m_deleted = true;
    TBtnRefreshClick();
    SetButtonState(0);
}

bool DictModeWindow::ConfirmDelete(int)
{
    return ShowYesNo(QStringLiteral("真的要删除吗?"), QStringLiteral("询问"));
}

// Stops at the first fault: blank required cells are looked for in all rows before the formats are
// checked row by row. A blank cell gets the cursor, so the user can fill it at once.
bool DictModeWindow::CheckRows()
{
    const BlankCell blank = FindBlankRequired(*m_model, OptionalFields());
    if (blank.row >= 0) {
        const QString title = m_model->columns().at(blank.column).title;
        ShowWarning(title + QStringLiteral("不能为空!"));
        DBGridEh1->GoTo(blank.row, blank.column);
        DBGridEh1->setFocus();
        return false;
    }
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (!CheckRowFormats(r))
            return false;
    return true;
}

void DictModeWindow::SaveFailed(const DbError& e)
{
    // A window without an error handler of its own still says that a row it changed is
    // gone: the save was not stored.
    if (!HasUpdateErrorHandler() && IsDictRowGone(e))
        ShowDBError(windowTitle(), e);
}

void DictModeWindow::TBtnSaveClick()
{
    if (FOperMode == 0)
        return;
    // The order counts. Text in an open editor is posted first, or it would be left out of the
    // save; then untouched new rows are dropped, or their blank cells would stop CheckRows;
    // PrepareSave comes before the check so that what it sets is checked too.
    DBGridEh1->PostEditor();
    m_model->dropUntouched();
    PrepareSave();
    if (!CheckRows())
        return;
    bool rowRefused = false;
    try {
        UnitOfWork uow(db());
        std::function<void(const CachedRowsModel::Change&)> onRow;
        // Only a window with its own error handler gets onRow. It gives the refused change up in
        // the model by its uid, and rowRefused lets the catch below tell a refused row from a
        // failure of the whole save.
        if (HasUpdateErrorHandler())
            onRow = [this, &rowRefused](const CachedRowsModel::Change& c) {
                rowRefused = true;
                m_model->abandonChange(c.uid);
            };
        ApplyCachedUpdates(db(), Table(), *m_model, onRow);
        uow.commit();
        m_model->commitUpdates();
    } catch (const DbError& e) {
        // The unit of work has rolled back everything of this save before anything is
        // said: the rows earlier statements touched are no longer held while the box
        // waits. A failure of no row (the commit, the connection) must not pass unseen
        // either.
        if (rowRefused)
            ShowWarning(QStringLiteral("含有重复记录,自动删除后保存!"));
        else if (HasUpdateErrorHandler())
            ShowDBError(windowTitle(), e);
        // Runs after either message. Returning without a refresh keeps the mode and the remaining
        // changes, so the user can correct them and save again.
        SaveFailed(e);
        return;
    }
    // Refresh first: it reads FOperMode to find the row just added or edited, and
    // SetButtonState(0) would already have reset it.
    TBtnRefreshClick();
    SetButtonState(0);
}

void DictModeWindow::TBtnCancelClick()
{
    // The bookmark serves the refresh after a save; a cancelled edit must not leave one behind.
    if (FOperMode == 2)
        m_bookmarkSet = false;
    // The editor's text goes into the model first, so that cancelUpdates takes it back too; posted
    // later, it would land in the restored rows.
    DBGridEh1->PostEditor();
    m_model->cancelUpdates();
    SBPanel[0]->setText(QStringLiteral("记录数:") + QString::number(m_model->rowCount()));
    SetButtonState(0);
}

void DictModeWindow::TBtnExitClick()
{
    close();
}

bool DictModeWindow::FormCloseQuery()
{
    if (FOperMode == 0)
        return true;
    return ShowYesNo(QStringLiteral("还未保存,您真的要退出吗？"), QStringLiteral("询问"));
}

// Every way of closing passes here. The exit button is disabled during editing, so the question
// comes up when the window is closed by other means.
void DictModeWindow::closeEvent(QCloseEvent* e)
{
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    TfrmOperateModel::closeEvent(e);
}

// Follows each typed field. The member's FieldTyped always runs, while only the name field goes on
// to fill the search codes through SP_GetPYWB. If that fails, the error is shown and the name
// defaults are still set.
void DictModeWindow::NameTyped(int row, const QString& field)
{
    FieldTyped(row, field);
    if (field.compare(NameField(), Qt::CaseInsensitive) != 0)
        return;
    try {
        FillSearchCodes(db(), frmDB->SP_GetPYWB, *m_model, row, m_model->text(row, field));
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    SetNameDefaults(row);
}

void DictModeWindow::CurrentCellChanged(const QModelIndex& now, const QModelIndex& before)
{
    // Runs on a change of column, also when the row changes with it; a move straight up or down
    // does not count as leaving the column.
    if (before.isValid() && before.column() != now.column())
        ColExit(before.row(), before.column());
    if (m_dropping || !now.isValid() || now.row() == before.row())
        return;
    // A new row that was only passed through is no change.
    if (m_model->state(before.row()) == CachedRowsModel::Inserted && !m_model->touched(before.row())) {
        // Removing rows changes the current cell itself, and m_dropping keeps that from starting
        // another drop. The value returned is where the target row now stands: if untouched row 4
        // is left for row 5, row 5 becomes 4 and the cursor follows it.
        m_dropping = true;
        const int kept = m_model->dropUntouched(now.row());
        m_dropping = false;
        if (kept >= 0 && kept != now.row())
            DBGridEh1->GoTo(kept, now.column());
    }
    // Asks for the current row again, since the drop above may have moved it away from now.row().
    RowChanged(CurrentRow());
}

// Goes to the next column that can be typed in: with column 1 read-only, Enter in column 0 leads
// to column 2.
void DictModeWindow::EnterNextColumn()
{
    const int row = CurrentRow();
    if (row < 0)
        return;
    const auto& cols = m_model->columns();
    for (int c = CurrentColumn() + 1; c < cols.size(); ++c) {
        if (!cols[c].readOnly && !DBGridEh1->isColumnHidden(c)) {
            DBGridEh1->GoTo(row, c);
            return;
        }
    }
    // Past the last column a new row follows.
    AppendRow();
}

// Lets the member window have the key first. True means the key is used up; false leaves it to the
// grid's usual handling.
bool DictModeWindow::GridKeyDown(QKeyEvent* e)
{
    if (MemberKeyDown(e))
        return true;
    const int key = e->key();
    // The keypad flag is removed so that Insert, Down and Delete on the number pad count like the
    // others.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if (key == Qt::Key_Insert && mods == Qt::NoModifier)
        return true;  // rows are added by Add, Enter and Down only
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && FOperMode != 0) {
        EnterNextColumn();
        return true;
    }
    if (key == Qt::Key_Down && mods == Qt::NoModifier && CurrentRow() == m_model->rowCount() - 1) {
        AppendRow();
        // The last row is looked up again because AppendRow may have dropped an untouched row on
        // the way: Down on an untouched row 7 adds row 8, row 7 goes, and the new row is 7.
        DBGridEh1->GoTo(m_model->rowCount() - 1, 0);
        return true;
    }
    if (key == Qt::Key_Delete && mods == Qt::ControlModifier && m_model->editable()) {
        const int row = CurrentRow();
        if (row >= 0) {
            const int column = CurrentColumn();
            // Deleted in the model only and without a question, because cancelling brings the row
            // back until it is saved.
            m_model->deleteRow(row);
            // The following row moves up into the deleted one's number. After the last of five
            // rows, min(4, 3) puts the cursor on the new last row.
            DBGridEh1->GoTo(std::min(row, m_model->rowCount() - 1), column);
        }
        return true;
    }
    return false;
}
