#pragma once
#include <QTreeWidget>
#include <functional>

// The category tree of the template windows: a drag from itself dropped on a node asks
// the window to move the dragged category there (the window decides, then rebuilds).
class CategoryTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit CategoryTree(QWidget* parent = nullptr);
    std::function<void(QTreeWidgetItem* dragged, QTreeWidgetItem* target)> onMove;

protected:
    void dropEvent(QDropEvent* e) override;
};
