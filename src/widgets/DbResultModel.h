#pragma once
#include "db/DbResult.h"
#include <QAbstractTableModel>

// The rows of a statement as a read-only table for a grid. Headers show the column
// names; Qt::UserRole of a horizontal header gives the field name as well, so code
// that looks up a grid column by field works on this model and on the line models.
class DbResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DbResultModel(QObject* parent = nullptr);

    void setResult(DbResult result);
    void clear();
    const DbResult& result() const { return m_result; }
    // The field a column shows, as the server names it.
    QString fieldName(int column) const { return m_result.columnName(column); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Whether every cell holds the value of the result as read (no value set on a cell since).
    virtual bool holdsResultValues() const { return true; }

private:
    DbResult m_result;
};
