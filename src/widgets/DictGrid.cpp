/*
 * Offers an editable grid's keys, Tab moves and closing editors to callbacks set by its window,
 * with the default behaviour when a callback is unset or, for keys and Tab, declines. A delegate
 * makes the cell editors: it reads the column's description from the rows model, loads the stored
 * code or text, and writes the edited value back through setData. The value is committed before
 * the Enter callback runs, so that callback can read it from the model.
 */
#include "widgets/DictGrid.h"

#include "common/TextColumns.h"
#include "widgets/CachedRowsModel.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>

DictGrid::DictGrid(QWidget* parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    verticalHeader()->setDefaultSectionSize(22);
    verticalHeader()->setFixedWidth(18);
}

void DictGrid::keyPressEvent(QKeyEvent* e)
{
    if (onKey && onKey(e))
        return;
    QTableView::keyPressEvent(e);
}

bool DictGrid::focusNextPrevChild(bool next)
{
    if (onTabOut && onTabOut(next ? +1 : -1))
        return true;
    return QTableView::focusNextPrevChild(next);
}

// Tab closes the editor with NoHint first, because the default hint would open the neighbouring
// cell's editor before onEditorTab decides where to go. SubmitModelCache is the hint the styled
// delegate sends for Enter.
void DictGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    const bool tab = hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem;
    if (tab && onEditorTab) {
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        onEditorTab(hint == QAbstractItemDelegate::EditNextItem ? +1 : -1);
        return;
    }
    QTableView::closeEditor(editor, hint);
    if (hint == QAbstractItemDelegate::SubmitModelCache && onEditorEnter)
        onEditorEnter();
}

void DictGrid::PostEditor()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    QWidget* editor = QApplication::focusWidget();
    // Focus may sit in an inner widget of the editor, so the loop climbs to the viewport's direct
    // child, the editor itself. With focus outside the grid it ends at null and nothing is posted.
    while (editor && editor->parentWidget() != viewport())
        editor = editor->parentWidget();
    if (!editor)
        return;
    commitData(editor);
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void DictGrid::GoTo(int row, int column)
{
    if (!model() || row < 0 || row >= model()->rowCount())
        return;
    // Column 9 of 5 becomes 4. The inner max keeps the upper bound at 0 for a model without
    // columns, as clamp needs ordered bounds.
    column = std::clamp(column, 0, std::max(0, model()->columnCount() - 1));
    const QModelIndex ix = model()->index(row, column);
    setCurrentIndex(ix);
    scrollTo(ix);
}

DictCellDelegate::DictCellDelegate(CachedRowsModel* model, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model)
{
}

QWidget* DictCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    const auto& col = m_model->columns().at(index.column());
    if (!col.pickCodes.isEmpty()) {
        auto* box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("PickList"));
        box->addItems(col.pickNames);
        return box;
    }
    auto* edit = qobject_cast<QLineEdit*>(QStyledItemDelegate::createEditor(parent, option, index));
    if (!edit)
        edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("CellEditor"));
    if (!col.inputMask.isEmpty())
        edit->setInputMask(col.inputMask);
    return edit;
}

void DictCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QString value = index.data(Qt::EditRole).toString();
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        const auto& col = m_model->columns().at(index.column());
        // A code missing from pickCodes gives -1, an empty box; setModelData then leaves the
        // stored code as it is.
        box->setCurrentIndex(int(col.pickCodes.indexOf(value)));
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        edit->setText(value);
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void DictCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const auto& col = m_model->columns().at(index.column());
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        if (box->currentIndex() >= 0)
            model->setData(index, col.pickCodes.value(box->currentIndex()), Qt::EditRole);
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        QString text = edit->text();
        if (!col.inputMask.isEmpty()) {
            // The places left empty stay as blanks, so the check sees what is missing.
            const QChar blank = col.inputMask.contains(u';') ? col.inputMask.back() : QChar(u' ');
            // With the mask 0000.00;_ the entry 2024 displays as 2024.__ and is stored with two
            // blanks at the end.
            text = edit->displayText();
            text.replace(blank, u' ');
        }
        if (col.maxColumns > 0)
            text = LeftColumns(text, col.maxColumns);
        model->setData(index, text, Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}
