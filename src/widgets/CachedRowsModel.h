#pragma once
#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <vector>

class DbResult;

// The rows of one table read into a grid and edited there, with every change held in
// the model until a save applies it (or Cancel drops it): each row keeps the values it
// was read with (the keys of its update and delete) and whether it is new or changed;
// deleted rows leave the grid and wait as pending deletions.
//
// A new row that nobody has typed into yet is not a change: it disappears when the
// cursor leaves it (dropUntouched), as a blank line the user only passed through.
class CachedRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // One grid column: the field it shows and edits, its title, and, for a column that
    // offers a fixed choice, the codes stored with the names shown for them.
    struct Column {
        QString field;
        QString title;
        bool readOnly = false;
        QStringList pickCodes;
        QStringList pickNames;
        // The widest text the field takes, in display columns (0: no limit).
        int maxColumns = 0;
        // An input mask for the editor ("99:99;_"); blanks of the mask are kept as
        // spaces in the value, so a check can see which places were left empty.
        QString inputMask;
        // A number: full-width digits typed into it are read as the ordinary ones.
        bool number = false;
        // A number shown with this many decimals whatever form it was read or typed in
        // (money to the fen: "20.00" as stored and before the save alike); below 0 as it is.
        int decimals = -1;
    };
    enum RowState { Unchanged, Inserted, Modified };

    struct Change {
        enum Kind { Delete, Modify, Insert };
        Kind kind = Modify;
        QVariantMap values;    // current values by upper-case field name
        QVariantMap original;  // as read (empty for an insert)
        int uid = 0;
    };

    explicit CachedRowsModel(QObject* parent = nullptr);

    void setColumns(const QList<Column>& columns);
    const QList<Column>& columns() const { return m_columns; }
    int columnOf(const QString& field) const;  // grid column of a field, -1 when none

    // Replaces every row (and every pending change) by the rows of a statement. Field
    // names are kept upper-cased.
    void load(DbResult result);
    // Adds a field that the statement does not return (a value the window fills itself).
    void addField(const QString& field);
    const QStringList& fields() const { return m_fields; }
    int fieldIndex(const QString& field) const;

    // The grid may be typed into only while editable.
    void setEditable(bool on);
    bool editable() const { return m_editable; }

    QVariant value(int row, const QString& field) const;
    // The value as text; a NULL gives an empty text.
    QString text(int row, const QString& field) const;
    QVariant originalValue(int row, const QString& field) const;
    RowState state(int row) const;
    // Sets a field as the program does (defaults, codes); marks the row changed.
    void setValue(int row, const QString& field, const QVariant& value);
    // Sets a field of a new row that it carries from its start (its owner): the row
    // stays untouched, so a new row nobody typed into is still dropped.
    void setInitial(int row, const QString& field, const QVariant& value);
    // Makes one column writable or read-only while the rows stay as they are.
    void setColumnReadOnly(int column, bool readOnly);

    // A new empty row at the end or before row; returns its index. Untouched new rows
    // elsewhere are dropped first.
    int appendRow();
    int insertRowBefore(int row);
    // Takes a row out of the grid: a new one is forgotten, a read one becomes a pending
    // deletion.
    void deleteRow(int row);
    // Drops every new row nobody typed into, except keepRow; returns the index keepRow
    // has afterwards (-1 when it was dropped or none was given).
    int dropUntouched(int keepRow = -1);
    bool touched(int row) const;

    bool hasPendingChanges() const;
    // The pending changes in the order a save applies them: deletions, changes, then new
    // rows, so that a name freed by one row can be taken by another in the same save.
    QList<Change> pendingChanges() const;
    // Forgets one pending change after it failed: a new row leaves the grid, a changed
    // row gets its read values back, a deleted row comes back. Returns the grid row the
    // change concerned afterwards (-1 when it left the grid).
    int abandonChange(int uid);
    // Every pending change dropped: the rows as last read.
    void cancelUpdates();
    // The changes are stored: what the rows hold now is what was read.
    void commitUpdates();

    // Called after the user (not the program) set a field through the grid.
    std::function<void(int row, const QString& field)> onFieldTyped;
    // The text colour of a row, when the window colours rows (an invalid colour: the grid's).
    std::function<QColor(int row)> rowColour;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The text a column shows for a stored value (the name of a picked code).
    QString displayText(int column, const QVariant& value) const;

private:
    struct Row {
        QVariantList values;
        QVariantList original;
        RowState state = Unchanged;
        bool touched = false;
        int uid = 0;
    };
    Change changeOf(const Row& r, Change::Kind kind) const;
    void setField(int row, int field, const QVariant& value);

    QList<Column> m_columns;
    QStringList m_fields;
    std::vector<Row> m_rows;
    std::vector<Row> m_deleted;
    // The rows as last read or stored, in their order: what Cancel returns to.
    std::vector<Row> m_snapshot;
    bool m_editable = false;
    bool m_dropping = false;
    int m_nextUid = 1;
};
