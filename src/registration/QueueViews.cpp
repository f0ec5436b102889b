/*
 * Shows queue lists as grids and lets a row of one be dropped on another. Drag events pass through
 * ParseQueueDrag, which decodes the payload RowTableModel::mimeData writes; a drop then reports
 * source list, source row and target row to onDrop and changes no data itself. A view starts as a
 * drag source only, and acceptQueueDrops turns the receiving side on or off.
 */
#include "registration/QueueViews.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>

QueueListView::QueueListView(QWidget* parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(22);
    horizontalHeader()->setHighlightSections(false);
    setDragDropMode(QAbstractItemView::DragOnly);
}

void QueueListView::acceptQueueDrops(bool on)
{
    setAcceptDrops(on);
    viewport()->setAcceptDrops(on);
    setDragEnabled(true);
    setDragDropMode(on ? QAbstractItemView::DragDrop : QAbstractItemView::DragOnly);
    setDropIndicatorShown(on);
}

// "special:3" gives list "special" and row 3; "special:3:4" fails, because everything after the
// first colon must be one number. Once the format matches, list and row are overwritten even when
// the answer is false.
bool QueueListView::ParseQueueDrag(const QMimeData* mime, QString& list, int& row)
{
    if (!mime || !mime->hasFormat(QString::fromLatin1(QueueRowMime)))
        return false;
    const QString text = QString::fromUtf8(mime->data(QString::fromLatin1(QueueRowMime)));
    list = text.section(u':', 0, 0);
    bool ok = false;
    row = text.section(u':', 1).toInt(&ok);
    return ok && (list == QLatin1String("waiting") || list == QLatin1String("special"));
}

void QueueListView::dragEnterEvent(QDragEnterEvent* e)
{
    // Entering is judged as moving over: only a row of a queue list is taken.
    QueueListView::dragMoveEvent(e);
}

void QueueListView::dragMoveEvent(QDragMoveEvent* e)
{
    QString list;
    int row = -1;
    if (acceptDrops() && ParseQueueDrag(e->mimeData(), list, row))
        e->acceptProposedAction();
    else
        e->ignore();
}

// The base class is not called, so the model's own drop handling does not run.
void QueueListView::dropEvent(QDropEvent* e)
{
    QString list;
    int row = -1;
    if (!acceptDrops() || !ParseQueueDrag(e->mimeData(), list, row)) {
        e->ignore();
        return;
    }
    e->setDropAction(Qt::CopyAction);  // the source list reloads itself; nothing is removed by the drag
    e->accept();
    const int target = indexAt(e->position().toPoint()).row();
    if (onDrop)
        onDrop(list, row, target);
}
