#pragma once
#include "support/FindWidget.h"

#include <QList>
#include <QTableView>
#include <QTest>
#include <QToolButton>

// Drives a window's record navigator as the user does: clicks 末记录, 上一记录, 首记录 and
// 下一记录 in turn and gives the grid rows the cursor stood on after each click. On a grid
// of n rows (n of at least 2) that is {n-1, n-2, 0, 1}. A missing button fails the test.
inline QList<int> NavigatorLandings(const QObject* window, const QTableView* grid, const char* name = "DBNav")
{
    QList<int> rows;
    for (const char* step : {"Last", "Prior", "First", "Next"}) {
        auto* b = Find<QToolButton>(window, QString::fromLatin1(name) + QLatin1String(step));
        if (!b || !grid)
            return rows;
        QTest::mouseClick(b, Qt::LeftButton);
        rows << grid->currentIndex().row();
    }
    return rows;
}
