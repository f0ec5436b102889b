/*
 * Drives a dictionary grid by a state word: SetState turns ADD, EDIT, SAVE, CANCEL, REFRESH or
 * QUERY into the enabled buttons, the mode number and whether the model can be edited. Edits are
 * held in the model until SaveRows checks them and writes them in one unit of work, after which
 * the rows are read again. Name columns can carry a lookup edit: a key in the cell opens it,
 * m_lookupRow remembers the row it serves, and its loss of focus writes the chosen name, code and
 * extra fields into that row.
 */
#include "dictionaries/DictStateWindow.h"

#include "common/DbErrorText.h"
#include "db/DataModule.h"
#include "db/DbError.h"
#include "dictionaries/DictionaryControls.h"
#include "login/MessageBoxes.h"
#include "db/UnitOfWork.h"
#include "widgets/DictGrid.h"
#include "widgets/InputEditBDE.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QStatusBar>
#include <QToolButton>

DictStateWindow::DictStateWindow(DbSession& db, QWidget* parent) : DictModeWindow(db, parent)
{
    // The state-word windows have no status panels of the mode-number kind.
    SB->hide();
}

// The word is matched without regard to case, so "Cancel" and "CANCEL" are the same state. An
// unknown word, or QUERY where KnowsQueryState() is false, shows a message and leaves the state
// and buttons as they were. QUERY returns early and does not touch FOperMode.
void DictStateWindow::SetState(const QString& word)
{
    const QString w = word.toUpper();
    bool editing;
    if (w == QStringLiteral("ADD") || w == QStringLiteral("EDIT"))
        editing = true;
    else if (w == QStringLiteral("SAVE") || w == QStringLiteral("CANCEL") || w == QStringLiteral("REFRESH"))
        editing = false;
    else if (w == QStringLiteral("QUERY") && KnowsQueryState()) {
        // The rows shown are a filter's: nothing is added or changed until a refresh.
        FState = w;
        TBtnAdd->setEnabled(false);
        TBtnEdit->setEnabled(false);
        TBtnSave->setEnabled(false);
        TBtnCancel->setEnabled(false);
        TBtnRefresh->setEnabled(true);
        SetGridToolsEnabled(true);
        return;
    } else {
        MessageBoxes().msgBox(QStringLiteral("无此状态！"), IMessageBoxes::Plain, windowTitle());
        return;
    }
    FState = w;
    SetGridToolsEnabled(!editing);
    TBtnSave->setEnabled(editing);
    TBtnCancel->setEnabled(editing);
    TBtnAdd->setEnabled(!editing);
    TBtnEdit->setEnabled(!editing);
    TBtnRefresh->setEnabled(!editing);
    TBtnDelete->setEnabled(true);
    TBtnExit->setEnabled(true);
    DBNav->setEnabled(true);
    // The base class works by number, so the word is mapped back: ADD gives 1, EDIT gives 2, and
    // SAVE, CANCEL and REFRESH give 0.
    FOperMode = !editing ? 0 : w == QStringLiteral("ADD") ? 1 : 2;
    Model()->setEditable(editing);
    ButtonsSet(editing);
    // Discarded changes leave the grid without a cursor; the buttons act on its row.
    if (CurrentRow() < 0 && Model()->rowCount() > 0)
        DBGridEh1->GoTo(0, 0);
    if (editing)
        DBGridEh1->setFocus();
}

// Lets base class code that thinks in mode numbers pass through SetState; any number other than 1
// or 2 becomes Cancel, the browse state.
void DictStateWindow::SetButtonState(int Mode)
{
    SetState(Mode == 1 ? QStringLiteral("Add") : Mode == 2 ? QStringLiteral("Edit") : QStringLiteral("Cancel"));
}

void DictStateWindow::FormShow()
{
    for (const Lookup& l : m_lookups)
        l.edit->hide();
    // A failed lookup read is reported but does not stop the window: the state is still set and
    // the rows are still read.
    try {
        LoadLookups();
    } catch (const DbError& e) {
        ShowDBError(windowTitle(), e);
    }
    SetState(QStringLiteral("Cancel"));
    TBtnRefreshClick();
}

void DictStateWindow::TBtnEditClick()
{
    if (Model()->rowCount() == 0 || CurrentRow() < 0)
        return;
    DBGridEh1->setFocus();
    SetState(QStringLiteral("Edit"));
    // Entering the edit state does not itself move the cursor, so the row hook is called here for
    // the row about to be edited.
    RowChanged(CurrentRow());
}

// Takes one of three ways: through the held rows with a question first, out of the held set
// without a question while editing, or straight from the table in browse. CanDeleteRow can refuse
// before any of them.
void DictStateWindow::TBtnDeleteClick()
{
    const int row = CurrentRow();
    if (Model()->rowCount() == 0 || row < 0)
        return;
    if (!CanDeleteRow(row))
        return;
    const int column = CurrentColumn();
    auto removeHeld = [&] {
        Model()->deleteRow(row);
        // The cursor stays at the same index, or goes to the new last row: deleting row 4 of five
        // leaves four rows, and min(4, 3) puts it on 3.
        if (Model()->rowCount() > 0)
            DBGridEh1->GoTo(std::min(row, Model()->rowCount() - 1), column);
    };
    if (DeletesThroughHeldRows()) {
        if (!ShowYesNo(QStringLiteral("真的要删除吗?"), QStringLiteral("询问")))
            return;
        removeHeld();
        // In browse the removal is stored at once; in modes 1 and 2 it waits for the user's Save.
        if (FOperMode == 0 && SaveRows())
            TBtnRefreshClick();
        return;
    }
    if (FOperMode != 0) {
        // While editing the row leaves the held set; the next Save deletes it.
        DBGridEh1->setFocus();
        removeHeld();
        return;
    }
    if (!ShowYesNo(QStringLiteral("您确定要删除吗？"), windowTitle()))
        return;
    const DictTable t = Table();
    // The key is taken from the row's original value, so the statement addresses the stored row
    // rather than a changed cell.
    const QVariant key = Model()->originalValue(row, t.keyField.text());
    try {
        UnitOfWork uow(db());
        db().exec({DictStatements(t).remove, {key}});
        uow.commit();
    } catch (const DbError& e) {
        // Rolled back by the unit; the list stays as it was.
        ShowDeleteError(e);
        return;
    }
    ShowInfo(QStringLiteral("删除成功!"));
    TBtnRefreshClick();
}

void DictStateWindow::ShowDeleteError(const DbError& e)
{
    ShowDBError(windowTitle(), e, {}, true);
}

// Runs inside the unit of work opened by SaveRows, so it must not commit on its own; a DbError
// thrown here abandons the whole save.
void DictStateWindow::ApplyChanges()
{
    ApplyCachedUpdates(db(), Table(), *Model());
}

void DictStateWindow::ShowSaveError(const DbError& e)
{
    // The returned kind selects a second message with the database text as detail: 1 uses
    // DuplicateMessage(), 2 uses MissingMessage(), and other kinds add nothing.
    const int kind = ShowDBError(windowTitle(), e, {}, true);
    if (kind == 1)
        ShowDetailMessage(windowTitle(), DuplicateMessage(), e.text(), false);
    else if (kind == 2)
        ShowDetailMessage(windowTitle(), MissingMessage(), e.text(), false);
}

// Returns true only once the changes are committed. It leaves the state word alone, so callers
// decide whether to change state and refresh.
bool DictStateWindow::SaveRows()
{
    DBGridEh1->setFocus();
    // Text still in the open cell editor has to reach the model first, or the checks and the save
    // would miss it.
    DBGridEh1->PostEditor();
    Model()->dropUntouched();
    // A row without a name is never stored: it leaves the set (a read row so emptied is
    // deleted by this save).
    for (int r = 0; r < Model()->rowCount();) {
        // The index stays put after a deletion because the next row moves into its place: with row
        // 1 removed, the old row 2 is tested as row 1.
        if (Model()->text(r, NameField()).trimmed().isEmpty())
            Model()->deleteRow(r);
        else
            ++r;
    }
    const QList<RequiredColumn> required = RequiredColumns();
    for (int r = 0; r < Model()->rowCount(); ++r) {
        for (const RequiredColumn& c : required) {
            if (!Model()->text(r, c.field).trimmed().isEmpty())
                continue;
            ShowWarning(c.message);
            // A required field without a grid column gives a negative index, which max turns into
            // column 0 so that the cursor still lands on the failing row.
            DBGridEh1->GoTo(r, std::max(0, Model()->columnOf(c.field)));
            DBGridEh1->setFocus();
            return false;
        }
    }
    if (!CheckBeforeSave())
        return false;
    try {
        UnitOfWork uow(db());
        ApplyChanges();
        WriteAfterRows();
        uow.commit();
        // The held changes are marked as stored only after the database commit; if that throws,
        // they are still there for another try.
        Model()->commitUpdates();
    } catch (const DbError& e) {
        // The unit rolled back everything of this save; the held changes and the editing
        // state stay for the user to correct.
        ShowSaveError(e);
        return false;
    }
    return true;
}

void DictStateWindow::TBtnSaveClick()
{
    if (FOperMode == 0)
        return;
    if (!SaveRows())
        return;
    SetState(QStringLiteral("Save"));
    TBtnRefreshClick();
}

// codeValue and the numbers in fills are positions in the edit's SelectedValues, and a negative
// enterColumn means the column after the display column. The edit is a child of the grid's
// viewport, which owns it and gives it the cells' coordinates. The first edit set up also becomes
// LookupEdit.
TInputEditBDE* DictStateWindow::SetUpLookup(const QString& objectName, const QString& displayField,
                                            const QString& codeField, int codeValue,
                                            const QList<QPair<QString, int>>& fills, int enterColumn)
{
    Lookup l;
    l.display = displayField.toUpper();
    l.code = codeField.toUpper();
    l.codeValue = codeValue;
    l.fills = fills;
    l.enterColumn = enterColumn;
    l.edit = new TInputEditBDE(DBGridEh1->viewport());
    l.edit->setObjectName(objectName);
    l.edit->DataBaseName = QStringLiteral("His_DB");
    l.edit->InputFieldIndex = svBM;
    l.edit->PPFX = pvXHPP;
    l.edit->hide();
    l.edit->installEventFilter(this);
    m_lookups.append(l);
    if (!LookupEdit)
        LookupEdit = l.edit;
    return l.edit;
}

// The result points into m_lookups, so it should not be kept across another SetUpLookup, which
// appends to that list.
const DictStateWindow::Lookup* DictStateWindow::lookupOf(const TInputEditBDE* edit) const
{
    for (const Lookup& l : m_lookups)
        if (l.edit == edit)
            return &l;
    return nullptr;
}

TInputEditBDE* DictStateWindow::LookupOfColumn(int column) const
{
    for (const Lookup& l : m_lookups)
        if (Model()->columnOf(l.display) == column)
            return l.edit;
    return nullptr;
}

// Returning true keeps the key from the base class's own handling. Keys are taken only while
// editing and on a column that has a lookup; the rest go on as usual.
bool DictStateWindow::MemberKeyDown(QKeyEvent* e)
{
    if (FOperMode == 0 || CurrentRow() < 0 || !Model()->editable())
        return false;
    TInputEditBDE* edit = LookupOfColumn(CurrentColumn());
    if (!edit)
        return false;
    const Lookup* l = lookupOf(edit);
    if ((e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace) && e->modifiers() == Qt::NoModifier) {
        // Clearing the name clears the code with it.
        Model()->setValue(CurrentRow(), l->display, QString());
        Model()->setValue(CurrentRow(), l->code, QString());
        return true;
    }
    if (!OpensNameLookup(e, false))
        return false;
    // The typed character starts the search in lower case, so "A" opens the edit with "a"; a
    // space, or a member that opens empty, starts with no text.
    OpenLookup(edit, LookupOpensEmpty() || e->text() == QStringLiteral(" ") ? QString() : e->text().toLower());
    return true;
}

void DictStateWindow::OpenLookup(TInputEditBDE* edit, const QString& text)
{
    const Lookup* l = lookupOf(edit);
    if (!l)
        return;
    m_lookupRow = CurrentRow();
    // An empty name holds a single space while the lookup is open; LookupExit turns it back to
    // empty when nothing is taken.
    if (Model()->text(m_lookupRow, l->display).isEmpty())
        Model()->setInitial(m_lookupRow, l->display, QStringLiteral(" "));
    // Choices left from an earlier opening would otherwise count as a choice for this row.
    edit->SelectedValues.clear();
    ShowLookupOverCell(edit, text);
}

// Ends a lookup, whichever way the focus left it. A hidden edit is ignored, so a further focus
// loss caused by the hide does nothing.
void DictStateWindow::LookupExit(TInputEditBDE* edit)
{
    const Lookup* l = lookupOf(edit);
    if (!l || !edit->isVisible())
        return;
    const QStringList chosen = edit->SelectedValues;
    const int row = m_lookupRow;
    m_lookupRow = -1;
    // Typed text alone is not enough: the choice must be long enough to contain the code. With
    // codeValue 2, at least three selected values are needed.
    const bool take = FOperMode != 0 && !edit->text().trimmed().isEmpty() && chosen.size() > l->codeValue && row >= 0 &&
                      row < Model()->rowCount();
    if (take) {
        Model()->setValue(row, l->display, edit->text().trimmed());
        Model()->setValue(row, l->code, chosen.at(l->codeValue).trimmed());
        // value() yields an empty string for a position past the end, so a short choice blanks the
        // extra field instead of failing.
        for (const auto& f : l->fills)
            Model()->setValue(row, f.first, chosen.value(f.second).trimmed());
        LookupChosen(row, edit);
    } else if (row >= 0 && row < Model()->rowCount() && Model()->text(row, l->display) == QStringLiteral(" ")) {
        Model()->setInitial(row, l->display, QString());
    }
    edit->clear();
    edit->SelectedValues.clear();
    edit->hide();
    DBGridEh1->setFocus();
    if (take && LookupMovesToNextRow()) {
        if (row + 1 >= Model()->rowCount())
            AppendRow();
        else
            DBGridEh1->GoTo(row + 1, 0);
    }
}

void DictStateWindow::EnterNextColumn()
{
    const int row = CurrentRow();
    if (row < 0)
        return;
    const auto& cols = Model()->columns();
    for (int c = CurrentColumn() + 1; c < cols.size(); ++c) {
        // A read-only column is still a stop when it has a lookup, since the lookup is how it gets
        // filled; hidden columns are passed over.
        if ((!cols[c].readOnly || LookupOfColumn(c)) && !DBGridEh1->isColumnHidden(c)) {
            DBGridEh1->GoTo(row, c);
            return;
        }
    }
    if (row + 1 < Model()->rowCount())
        DBGridEh1->GoTo(row + 1, 0);
    else
        AppendRow();
}

bool DictStateWindow::eventFilter(QObject* watched, QEvent* e)
{
    auto* edit = qobject_cast<TInputEditBDE*>(watched);
    const Lookup* l = edit ? lookupOf(edit) : nullptr;
    if (l) {
        if (e->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(e);
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !edit->SelectedValues.isEmpty()) {
                // The row is copied before the focus moves, because setFocus on the grid brings
                // the FocusOut that runs LookupExit, which resets m_lookupRow to -1.
                const int row = m_lookupRow;
                const int column = Model()->columnOf(l->display);
                // With the name in column 3, Enter goes to column 4, or to column 7 if enterColumn
                // is 7.
                const int next = l->enterColumn >= 0 ? l->enterColumn : column + 1;
                DBGridEh1->setFocus();
                // Enter goes on to the member's next column when the row stays.
                if (!LookupMovesToNextRow() && row >= 0 && row < Model()->rowCount() && next < Model()->columnCount())
                    DBGridEh1->GoTo(row, next);
                return true;
            }
        } else if (e->type() == QEvent::FocusOut) {
            const auto* f = static_cast<QFocusEvent*>(e);
            // Focus lost to a popup, or while the hint window is showing, does not end the lookup,
            // so the user can still pick from it.
            if (f->reason() != Qt::PopupFocusReason && !edit->hintWindow()->isVisible())
                LookupExit(edit);
        }
    }
    return DictModeWindow::eventFilter(watched, e);
}
