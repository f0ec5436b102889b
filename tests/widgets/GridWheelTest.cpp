/*
 * Sends made-up wheel notches to table views and checks whether the current row follows, which in
 * these cases depends on the view's object name and its ownWheel property.
 */
#include "widgets/DataGrids.h"
#include "support/TestEnvironment.h"

#include <QStandardItemModel>
#include <QTableView>
#include <QWheelEvent>
#include <QtTest>
#include <gtest/gtest.h>

namespace {

using GridWheelTest = TestEnvironment;

// One wheel notch over the grid's rows, towards the user (down) or away (up).
void wheel(QTableView& view, bool towardsUser)
{
    const QPoint at(10, 10);
    // One notch is 120 units of angle delta, negative towards the user; the pixel delta stays
    // null.
    QWheelEvent e(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, towardsUser ? -120 : 120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view.viewport(), &e);
    // sendEvent has already delivered the notch; this runs what it queued, before the caller reads
    // the row.
    QCoreApplication::processEvents();
}

// The data grids move their current row with the wheel; other views scroll as usual.
TEST_F(GridWheelTest, TheWheelMovesTheCurrentRowOfADataGrid)
{
    InstallGridWheelRows();
    QStandardItemModel model(40, 2);
    const struct {
        const char* name;
        bool ownWheel;
        bool rows;
    } cases[] = {
        {"DBGridEhGH", false, true},
        {"DbgridEhXyzd", false, true},
        {"gridLines", false, false},
        {"DBGridEhOwn", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTableView view;
        view.setObjectName(QString::fromLatin1(c.name));
        view.setProperty("ownWheel", c.ownWheel);
        view.setModel(&model);
        view.resize(300, 200);
        view.show();
        // Row 3 of 40 keeps clear of both ends: two notches down give 5, one up gives 4, and an
        // unmoved view stays at 3.
        view.setCurrentIndex(model.index(3, 0));
        wheel(view, true);
        wheel(view, true);
        EXPECT_EQ(view.currentIndex().row(), c.rows ? 5 : 3);
        wheel(view, false);
        EXPECT_EQ(view.currentIndex().row(), c.rows ? 4 : 3);
        EXPECT_EQ(IsWheelRowsGrid(&view), c.rows);
    }
}

}  // namespace
