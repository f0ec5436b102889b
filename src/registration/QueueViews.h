#pragma once
#include <QAbstractTableModel>
#include <QMimeData>
#include <QTableView>
#include <functional>
#include <vector>

class QDropEvent;

// The grids of the waiting-queue windows: a read-only table model over a list the desk
// holds, and a table view that takes drops of queue rows.

// The drag format of a queue row: "<list>:<row>", list "waiting" or "special".
inline constexpr const char* QueueRowMime = "application/x-mzys-queue-row";

// The rows of a vector the owner keeps; reset() after the vector changed. Each column
// answers the roles it knows for a row; the others are empty.
template <class Row> class RowTableModel : public QAbstractTableModel {
public:
    struct Column {
        QString caption;
        std::function<QVariant(const Row& row, int role)> data;
    };

    RowTableModel(const std::vector<Row>* rows, std::vector<Column> columns, QObject* parent = nullptr)
        : QAbstractTableModel(parent), m_rows(rows), m_columns(std::move(columns))
    {
    }

    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    // Rows of this model may be dragged, named list in the drag.
    void setDragList(const QString& list) { m_dragList = list; }
    // Background of a whole row (invalid: the view's).
    void setRowBackground(std::function<QVariant(const Row&)> f) { m_background = std::move(f); }
    void setRowForeground(std::function<QVariant(const Row&)> f) { m_foreground = std::move(f); }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_rows->size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
            return {};
        const Row& row = (*m_rows)[static_cast<size_t>(index.row())];
        if (role == Qt::BackgroundRole && m_background)
            return m_background(row);
        if (role == Qt::ForegroundRole && m_foreground)
            return m_foreground(row);
        return m_columns[static_cast<size_t>(index.column())].data(row, role);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columnCount())
            return m_columns[static_cast<size_t>(section)].caption;
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        if (index.isValid() && !m_dragList.isEmpty())
            f |= Qt::ItemIsDragEnabled;
        return f;
    }
    QStringList mimeTypes() const override { return {QString::fromLatin1(QueueRowMime)}; }
    QMimeData* mimeData(const QModelIndexList& indexes) const override
    {
        if (indexes.isEmpty() || m_dragList.isEmpty())
            return nullptr;
        auto* mime = new QMimeData;
        mime->setData(QString::fromLatin1(QueueRowMime),
                      (m_dragList + u':' + QString::number(indexes.first().row())).toUtf8());
        return mime;
    }
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction | Qt::MoveAction; }

private:
    const std::vector<Row>* m_rows;
    std::vector<Column> m_columns;
    QString m_dragList;
    std::function<QVariant(const Row&)> m_background;
    std::function<QVariant(const Row&)> m_foreground;
};

// A list of the queue window: whole rows, one selected at a time. When it accepts drops,
// a queue row dropped on it is handed to onDrop with the list it came from, its row and
// the row under the mouse (-1 below the last row).
class QueueListView : public QTableView {
    Q_OBJECT
public:
    explicit QueueListView(QWidget* parent = nullptr);

    std::function<void(const QString& list, int row, int target)> onDrop;
    void acceptQueueDrops(bool on);

    // The list and row a queue drag carries; false when it is not one.
    static bool ParseQueueDrag(const QMimeData* mime, QString& list, int& row);

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
};
