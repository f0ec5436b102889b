#pragma once
#include "widgets/SourceValuesProxy.h"
#include "db/SqlIdentifier.h"

#include <QColor>
#include <QList>
#include <QSortFilterProxyModel>
#include <QString>
#include <QVariantList>

class DbResultModel;
class DbSession;
class QAbstractButton;
class QAbstractItemModel;
class QComboBox;
class QLineEdit;
class QListWidget;
class QTableView;
class QTableWidget;
class QWidget;
class TExpandComboBox;
class TInputEditBDE;

// The rows of a grid sorted on the client by several columns, each ascending or
// descending, the first key first; rows equal in every key keep the order the statement
// gave them. Without keys the rows are in the statement's order. Values compare as the
// database compares them: numbers as numbers, texts by code point, NULL after every
// value when ascending and before every value when descending. A reopened source is
// sorted again by the same keys.
class GridSortProxy : public QSortFilterProxyModel, public SourceValuesProxy {
    Q_OBJECT
public:
    struct Key {
        int column;
        Qt::SortOrder order;
    };
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setSortKeys(const QList<Key>& keys);
    const QList<Key>& sortKeys() const { return m_keys; }

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    QList<Key> m_keys;
};

// A query behind a grid: its statement, its bound values, the model of the rows read and
// the sorted view of them that the grid shows. The statement is written by code; values
// always go in bound. The model takes values set on its cells (setData), for the marks
// a window keeps on its rows, and keeps them until the query is read again; they never
// reach the database.
class GridQuery {
public:
    explicit GridQuery(DbSession* session = nullptr);
    ~GridQuery();
    GridQuery(const GridQuery&) = delete;
    GridQuery& operator=(const GridQuery&) = delete;

    QString SQL;
    QVariantList Params;

    // The rows in the statement's order.
    DbResultModel* model() const { return m_model; }
    // What a grid of the query shows: the rows sorted by its title markers.
    GridSortProxy* view() const { return m_view; }
    void Open();  // throws DbError
    // Opens on another session (a window's reads on the report session), which the query
    // keeps for its later openings.
    void Open(DbSession& session);
    void Close();
    bool Active() const { return m_active; }
    bool IsEmpty() const;

private:
    DbSession* m_session;
    DbResultModel* m_model;
    GridSortProxy* m_view;
    bool m_active = false;
};

// The title marker of a grid column: ascending (smDownEh) or descending (smUpEh), the
// values the stored grid layouts keep.
enum TGridTitleMarker { gmNone = 0, smDownEh = 1, smUpEh = 2 };
void SetGridTitleMarker(QTableView* grid, int column, TGridTitleMarker marker);
TGridTitleMarker GridTitleMarker(const QTableView* grid, int column);

// The field a grid column shows: the query's field name (PostgreSQL gives it in lower
// case), or what the model keeps under Qt::UserRole in its horizontal header; through a
// sorting or filtering proxy, the field of its source's column.
QString GridFieldName(const QTableView* grid, int column);
// The same for a column of a model; through sort and filter models to the model of the rows.
QString ModelFieldName(const QAbstractItemModel* model, int column);
// The cell of the model of the rows under a cell of a grid, through every proxy between
// (the grid's sorting and filtering); invalid for an invalid one.
QModelIndex GridSourceIndex(QModelIndex index);

// Empties the box and fills Items with the names and Values with the codes of the
// table's rows; the table and the fields are names the program holds, the condition is
// written by code and its values are bound. Does nothing when the table or a field is
// empty.
void FillExpandComboBox(TExpandComboBox* box, const SqlIdentifier& table, const QString& where,
                        const SqlIdentifier& nameField, const SqlIdentifier& codeField, int itemIndex, bool addBlank,
                        const QVariantList& whereValues = {}, DbSession* session = nullptr);
// The same with an optional first entry showing firstText ("无") with an empty code.
void FillExpandComboBoxEx(TExpandComboBox* box, const SqlIdentifier& table, const QString& where,
                          const SqlIdentifier& nameField, const SqlIdentifier& codeField, int itemIndex, bool addFirst,
                          const QString& firstText, const QVariantList& whereValues = {}, DbSession* session = nullptr);
// Check-list items of the table's names (the code kept under Qt::UserRole).
void FillCheckListEdit(QListWidget* list, const SqlIdentifier& table, const QString& where, bool checked,
                       const SqlIdentifier& nameField, const SqlIdentifier& codeField,
                       const QVariantList& whereValues = {}, DbSession* session = nullptr);
void SetComboFlag(int value, QComboBox* box);
// A colour as the parameters store it: the number $00BBGGRR.
QColor DelphiColour(qint64 bbggrr);
// The card-input set-up of a window; a hidden read-card button leaves its room to the edit.
void SetupCardInput(QAbstractButton* cardButton, QLineEdit* cardEdit, bool hasPatientICCardTypes, int magCardMode);
bool ClearStringGrid(QTableWidget* grid);
// Index of the first column showing the field; 0 when none does.
int GridColumnIndex(const QTableView* grid, const QString& fieldName);
// The field's text on every selected row, in selection order, joined by the separator.
QString GetSelectedFieldValues(QTableView* grid, const QString& fieldName, const QString& separator);
// The zebra colour of a row (record number row + 1); false when the grid has no rows.
bool GetZebraRowColor(const QAbstractItemModel* model, int row, QColor& colour);
void ShowLookupEditInCell(TInputEditBDE* edit, QTableView* grid, const QString& text);
void ShowLookupEditInCellEx(TInputEditBDE* edit, QTableView* grid, const QString& text, const QString& fieldName);
void AutoFitGridColumns(QTableView* grid);
// Enter in a grid moves to the next cell (Shift: the previous one); key becomes 0.
void GridEnterToNextCell(QWidget* form, QTableView* grid, int& key, Qt::KeyboardModifiers shift);
void GridEnterNextEditableColumn(QTableView* grid, const QString& keyField, int firstColumn,
                                 const QString& targetField);
// Sorts the rows of the grid's query by its title markers (see TGridTitleMarker), the
// columns taken in the order the grid shows them; no marker gives the statement's order.
// The rows are sorted where they are, in the query's view: the statement is not run
// again and its text never changes. A grid that shows the query's model is given the
// view. Nothing happens while the query is closed or empty.
void SortQueryByGridTitles(QTableView* grid, GridQuery& query);
