#include "templates/CategoryTree.h"

#include <QDropEvent>

CategoryTree::CategoryTree(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
}

void CategoryTree::dropEvent(QDropEvent* e)
{
    // The window moves the category and rebuilds the tree; the tree moves nothing itself.
    QTreeWidgetItem* target = itemAt(e->position().toPoint());
    QTreeWidgetItem* dragged = currentItem();
    e->setDropAction(Qt::IgnoreAction);
    e->accept();
    if (onMove && dragged && target)
        onMove(dragged, target);
}
