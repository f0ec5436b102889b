#pragma once
#include <QFont>
#include <QHash>
#include <QTableView>
#include <QVariant>
#include <vector>

// The kinds of data grid the query and statistics windows show, as the grid printer
// tells them apart: a plain QTableView is the simple data grid; TDBGridEh adds the
// footer row under the data; TDecisionGrid is a pivot table with fixed heading rows and
// columns.

// A data grid with a footer row: per column nothing, a static text ("合计：") or an
// aggregate of the column's values over every row of the grid's model.
class TDBGridEh : public QTableView {
    Q_OBJECT
public:
    enum FooterValueType { fvtNon, fvtStaticText, fvtSum, fvtCount, fvtAvg };
    struct ColumnFooter {
        FooterValueType valueType = fvtNon;
        QString value;  // the static text
        // A sum or average shown with this many decimals (money to the fen, as its
        // column shows it); below 0 as the figure reads.
        int decimals = -1;
    };

    explicit TDBGridEh(QWidget* parent = nullptr);

    // Whether the footer's aggregates are kept.
    bool SumListActive = false;

    void setColumnFooter(int column, const ColumnFooter& footer);
    ColumnFooter columnFooter(int column) const;
    // The aggregate of a column over the model's rows (edit values read as numbers;
    // values that are not numbers count for fvtCount only); invalid for a column without
    // one.
    QVariant SumListValue(int column) const;
    // What the footer row shows under a column: the static text, or the aggregate (a
    // count as a whole number); empty for a column without a footer.
    QString FooterText(int column) const;
    // The footer row is drawn under the rows once a column has a footer.
    bool FooterShown() const { return m_footerBar != nullptr; }

    void setModel(QAbstractItemModel* model) override;

    // Many columns hidden, shown and moved at once: while held, the grid's geometry
    // (header height, scroll ranges, the footer row) is worked out once, when the last
    // hold is let go, not again after every moved column. Holds nest.
    void HoldGeometries();
    void ReleaseGeometries();

protected:
    void updateGeometries() override;
    int sizeHintForColumn(int column) const override;

private:
    class FooterBar;
    class FittingDelegate;
    class Header;
    // The footer row's text stands this far inside its cell on either side.
    static constexpr int FooterInset = 3;
    // What a column needs for its rows alone, and for its footer (0 without one).
    int rowsWidth(int column) const;
    int footerWidth(int column) const;
    void ensureFooterBar();
    void watchModel();
    // The sum or average of each of the columns (each with such a footer), in one pass.
    QList<QVariant> sumsOf(const QList<int>& columns) const;

    std::vector<ColumnFooter> m_footers;
    // The footers' sums and counts, worked out once for the rows as they stand (every
    // paint of the footer would otherwise read every row again).
    mutable QHash<int, QVariant> m_sums;
    FooterBar* m_footerBar = nullptr;
    QMetaObject::Connection m_modelWatch[5];
    bool m_laying = false;
    int m_geometryHolds = 0;
    bool m_geometriesDue = false;
};

// A pivot table: its model holds every cell, the fixed heading rows and columns
// included (row 0 is the first fixed row). "Sum" cells are its totals.
class TDecisionGrid : public QTableView {
    Q_OBJECT
public:
    explicit TDecisionGrid(QWidget* parent = nullptr);

    int FixedRows = 1;
    int FixedCols = 1;
    int DefaultColWidth = 64;  // pixels
    QFont LabelFont;

    int RowCount() const;
    int ColCount() const;
    // The text of a cell, fixed ones included (0-based over the whole table).
    QString Cell(int row, int col) const;
};

// The wheel over a data grid (a TDBGridEh, or a view whose object name begins with
// "DBGridEh" in any case, as the windows name their data grids) moves the current row,
// one row per notch: towards the user is the down arrow, away the up arrow; the wheel
// does not scroll the grid itself. A view that handles its own wheel sets the property
// "ownWheel" to true. Installed once for the whole program.
void InstallGridWheelRows();
// Whether a view takes the wheel as rows (the rule above).
bool IsWheelRowsGrid(const QObject* view);
