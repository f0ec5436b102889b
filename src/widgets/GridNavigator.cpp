/*
 * Builds a strip of four buttons that move a table view's current cell to another visible row.
 * NewGridNavigator makes the buttons from a small table, and a click hands its Move to moveGrid,
 * which asks shownRow for the nearest row that is not hidden. No position is stored here: a click
 * reads the view's model and current index afresh, so a new model or filter needs no reconnecting.
 */
#include "widgets/GridNavigator.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QStyle>
#include <QTableView>
#include <QToolButton>

namespace {

enum class Move { First, Prior, Next, Last };

// The next row the grid shows from row, one step in direction (+1 or -1); -1 when none.
int shownRow(const QTableView* grid, int row, int direction)
{
    const int rows = grid->model() ? grid->model()->rowCount() : 0;
    // A start outside the rows fails the test at once, so callers may pass now - 1 or now + 1
    // unchecked: with 5 rows, Next from row 4 asks for row 5 and gets -1.
    for (int r = row; r >= 0 && r < rows; r += direction)
        if (!grid->isRowHidden(r))
            return r;
    return -1;
}

void moveGrid(QTableView* grid, Move move)
{
    if (!grid || !grid->model() || grid->model()->rowCount() == 0)
        return;
    const int rows = grid->model()->rowCount();
    const QModelIndex at = grid->currentIndex();
    // With no current cell, -1 makes Next begin its search at row 0.
    const int now = at.isValid() ? at.row() : -1;
    int column = at.isValid() ? at.column() : 0;
    // A hidden column gives way to the nearest shown one on its left; column 0 is taken even if
    // hidden.
    while (column > 0 && grid->isColumnHidden(column))
        --column;
    int target = -1;
    switch (move) {
    case Move::First:
        target = shownRow(grid, 0, 1);
        break;
    case Move::Prior:
        target = now < 0 ? shownRow(grid, 0, 1) : shownRow(grid, now - 1, -1);
        break;
    case Move::Next:
        target = shownRow(grid, now + 1, 1);
        break;
    case Move::Last:
        target = shownRow(grid, rows - 1, -1);
        break;
    }
    // No shown row that way: the cursor stays where it is.
    if (target < 0)
        return;
    const QModelIndex to = grid->model()->index(target, column);
    grid->setCurrentIndex(to);
    grid->scrollTo(to);
}

}  // namespace

QWidget* NewGridNavigator(QWidget* parent, QTableView* grid, const QString& name)
{
    auto* nav = new QWidget(parent);
    nav->setObjectName(name);
    auto* row = new QHBoxLayout(nav);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const struct {
        const char* suffix;
        const char* hint;
        QStyle::StandardPixmap icon;
        Move move;
    } buttons[] = {{"First", "首记录", QStyle::SP_MediaSkipBackward, Move::First},
                   {"Prior", "上一记录", QStyle::SP_MediaSeekBackward, Move::Prior},
                   {"Next", "下一记录", QStyle::SP_MediaSeekForward, Move::Next},
                   {"Last", "末记录", QStyle::SP_MediaSkipForward, Move::Last}};
    // The buttons may outlive the grid; the pointer then turns null and moveGrid returns early.
    const QPointer<QTableView> target(grid);
    for (const auto& b : buttons) {
        auto* button = new QToolButton(nav);
        button->setObjectName(name + QLatin1String(b.suffix));
        button->setToolTip(QString::fromUtf8(b.hint));
        button->setIcon(nav->style()->standardIcon(b.icon));
        button->setAutoRaise(true);
        row->addWidget(button);
        const Move move = b.move;
        QObject::connect(button, &QToolButton::clicked, nav, [target, move] { moveGrid(target.data(), move); });
    }
    return nav;
}
