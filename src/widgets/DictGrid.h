#pragma once
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>

class CachedRowsModel;

// The editable grid of the maintenance windows (dictionaries, template lines): its keys
// go to the window first (Enter, Down, Insert, Ctrl+Del …); Enter that closes a cell's
// editor reaches the window too.
class DictGrid : public QTableView {
    Q_OBJECT
public:
    explicit DictGrid(QWidget* parent = nullptr);

    // The window's key handler: true when it took the key.
    std::function<bool(QKeyEvent*)> onKey;
    // Enter pressed in a cell's editor, after the value went into the row.
    std::function<void()> onEditorEnter;
    // Tab (+1) or Shift+Tab (-1) in a cell's editor, when the window moves itself.
    std::function<void(int)> onEditorTab;
    // Tab (+1) or Shift+Tab (-1) on the grid itself: true when the window moved the focus.
    std::function<bool(int)> onTabOut;

    // Puts what an open editor holds into the row and closes it.
    void PostEditor();
    // Moves to a cell and shows it.
    void GoTo(int row, int column);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool focusNextPrevChild(bool next) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
};

// The editors of the grid's columns: a drop-down list for a picked column, a line edit
// limited to the field's width (and its input mask) for the others.
class DictCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    DictCellDelegate(CachedRowsModel* model, QObject* parent);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    CachedRowsModel* m_model;
};
