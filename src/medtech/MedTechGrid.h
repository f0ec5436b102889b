#pragma once
#include "db/DbResult.h"

#include <QAbstractTableModel>
#include <functional>
#include <vector>

class QTableView;
class QToolBar;
class QToolButton;
class QWidget;

// One column of an executing department's grid: the field, its title and how a stored
// value is shown (empty: trimmed as stored).
struct MedTechColumn {
    QString Field;
    QString Title;
    std::function<QString(const QString&)> Show;
};

// The request state as the grids name it ("0" 已申请 … "7" 已退费).
QString RequestStateName(const QString& code);
// "0" 门诊, "1" 住院, "2" 非门诊住院.
QString RequestCategoryName(const QString& code);
// A stored "YYYYMMDD" as "YYYY.MM.DD"; anything else as it is.
QString MedTechDateText(const QString& ymd);

// The rows of a statement, read-only, in the columns given; the horizontal header's
// Qt::UserRole gives a column's field.
class MedTechGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit MedTechGridModel(std::vector<MedTechColumn> columns, QObject* parent = nullptr);

    void setResult(DbResult result);
    void clear();
    // The stored value of a field on a row, trimmed; empty off the rows.
    QString text(int row, const QString& field) const;
    int columnOf(const QString& field) const;
    // The first row whose field holds the value, or -1.
    int findRow(const QString& field, const QString& value) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<MedTechColumn> m_columns;
    DbResult m_result;
};

// A read-only grid with row selection (several rows when multi is true).
QTableView* MedTechGridView(QWidget* parent, const char* name, bool multi);
// A text button added at the end of a tool bar.
QToolButton* MedTechToolButton(QToolBar* bar, const char* name, const QString& text);
