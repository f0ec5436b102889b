#pragma once
#include "db/DbResult.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QMap>
#include <functional>

// The rows of a statement as the public-health lists show them: chosen fields under
// their titles, a field's stored code shown by its text where a column says so.
// Qt::UserRole of a horizontal header gives the field name, as the grid filter expects.
struct ListColumn {
    QString field;
    QString title;
    std::function<QString(const QString&)> text;  // the text shown for a stored value
    bool hidden = false;
    QColor background;  // none when invalid
};

class ListColumnsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ListColumnsModel(QList<ListColumn> columns, QObject* parent = nullptr);

    void setResult(DbResult result);
    void clear();
    const QList<ListColumn>& listColumns() const { return m_columns; }
    int columnOf(const QString& field) const;
    // A field of a row as stored (any field of the statement, shown or not); empty when
    // the row or the field is missing.
    QString text(int row, const QString& field) const;
    // The first row whose field holds the value (-1 when none).
    int find(const QString& field, const QString& value) const;

    // Changes typed over the list, kept until they are stored (the hospital list's
    // diagnosis correction): text() and the grid show them at once.
    void setText(int row, const QString& field, const QString& value);
    QList<int> changedRows() const { return m_changed.keys(); }
    // The changes are stored: the rows show them as what they hold (until read again).
    void acceptChanges();
    // The changes are dropped: the rows show what was read.
    void dropChanges();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<ListColumn> m_columns;
    DbResult m_result;
    QList<int> m_sourceColumns;
    QMap<int, QMap<QString, QString>> m_changed;  // row -> upper-case field -> value
    QMap<int, QMap<QString, QString>> m_stored;   // changes stored since the rows were read
    // The value a row shows for a field: a change typed, else one stored, else the row's.
    bool overlay(int row, const QString& upperField, QString& value) const;
};

// "是" for "Y", "否" for "N", else the value.
QString YesNoText(const QString& flag);
