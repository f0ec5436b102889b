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
