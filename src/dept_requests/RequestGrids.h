#pragma once
#include "db/DbResult.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

class QTableView;
class QToolBar;
class QToolButton;

// One column of a request grid: the field it shows, its title, and how a stored value
// is shown (dates "YYYYMMDD" as "YYYY.MM.DD", codes as their names).
struct RequestGridColumn {
    QString Field;
    QString Title;
    std::function<QString(const QString&)> Show;  // empty: the value as stored, trimmed
};

// A text-only button of a request window's tool bar, added at its end.
QToolButton* RequestToolButton(QToolBar* bar, const char* name, const QString& text);

// A stored "YYYYMMDD" date as the screens write it; anything else as it is.
QString RequestDateText(const QString& ymd);

// The rows of a list statement, read-only, in the columns given. The horizontal header's
// Qt::UserRole gives a column's field, as the grid routines expect.
class RequestListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RequestListModel(std::vector<RequestGridColumn> columns, QObject* parent = nullptr);

    void setResult(DbResult result);
    void clear();
    const DbResult& result() const { return m_result; }
    // The stored value of a field on a row (trimmed text; empty off the rows).
    QString text(int row, const QString& field) const;
    int columnOf(const QString& field) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<RequestGridColumn> m_columns;
    DbResult m_result;
};

// The footer row under a grid: a text under chosen columns ("合计:", the row count),
// kept under them as the columns are resized or scrolled.
class GridFooter : public QWidget {
    Q_OBJECT
public:
    explicit GridFooter(QTableView* grid, QWidget* parent = nullptr);
    // What stands under a column; a function so that counts follow the rows.
    void setColumnText(int column, std::function<QString()> text);
    QString columnText(int column) const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QPointer<QTableView> m_grid;
    std::vector<std::pair<int, std::function<QString()>>> m_texts;
};
