#pragma once
#include <QTreeWidget>
#include <functional>

// The category tree of the template windows: a drag from itself dropped on a node asks
// the window to move the dragged category there (the window decides, then rebuilds).
class TCategoryTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit TCategoryTree(QWidget* parent = nullptr);
    std::function<void(QTreeWidgetItem* dragged, QTreeWidgetItem* target)> onMove;

protected:
    void dropEvent(QDropEvent* e) override;
};
