#pragma once
#include <QCoreApplication>
#include <QString>

// Opens a grid cell's editor as the user does (focus, the cell, edit) and gives back the
// visible editor of that kind and name, or nullptr when none opened.
template <typename Editor, typename Grid>
Editor* openCellEditor(Grid* grid, int row, int column, const QString& editorName)
{
    // Editors closed before are freed first, so the one found is the cell's.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    grid->setFocus();
    grid->GoTo(row, column);
    grid->edit(grid->currentIndex());
    Editor* found = nullptr;
    for (Editor* e : grid->viewport()->template findChildren<Editor*>(editorName))
        if (e->isVisible())
            found = e;
    return found;
}

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>

// Chooses the item of a combo box with that text as the user does: its list dropped down
// and the item clicked (the combo reports it activated). False when the combo has none.
inline bool chooseComboItem(QComboBox* combo, const QString& text)
{
    const int at = combo->findText(text);
    if (at < 0)
        return false;
    combo->setFocus();
    combo->showPopup();
    QCoreApplication::processEvents();
    QAbstractItemView* list = combo->view();
    const QModelIndex item = list->model()->index(at, combo->modelColumn(), list->rootIndex());
    list->scrollTo(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
    QCoreApplication::processEvents();
    return true;
}
