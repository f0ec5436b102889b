#pragma once
// What the window tests of the statistics share: the workload fixture's rows, the reports'
// windows registered, an MDI area to open them in, and the texts a grid shows.
#include "WorkloadFixture.h"
#include "core_ui/WindowRegistry.h"
#include "reports/ReportsWindows.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QMdiArea>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace wltest {

// The titles of a grid's shown columns, then one line per row of their texts, cells
// joined by "|".
inline QStringList StatGridTexts(const QTableView* grid)
{
    const QAbstractItemModel* m = grid->model();
    const QHeaderView* h = grid->horizontalHeader();
    QList<int> cols;
    for (int v = 0; v < h->count(); ++v)
        if (!grid->isColumnHidden(h->logicalIndex(v)))
            cols << h->logicalIndex(v);
    QStringList out, titles;
    for (int c : cols)
        titles << m->headerData(c, Qt::Horizontal).toString();
    out << titles.join(u'|');
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c : cols)
            cells << m->index(r, c).data().toString().trimmed();
        out << cells.join(u'|');
    }
    return out;
}

class StatWindowSuite : public WorkloadDb {
protected:
    void SetUp() override
    {
        WorkloadDb::SetUp();
        ClearWindowRegistry();
        RegisterReportsWindows();
        area = new QMdiArea;
        area->resize(1400, 800);
        area->show();
        area->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(area));
    }
    void TearDown() override
    {
        delete area;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ClearWindowRegistry();
        WorkloadDb::TearDown();
    }
    // A window opened by name the way the main window opens it.
    template <class W> W* open(const char* name)
    {
        auto* w = qobject_cast<W*>(OpenMdiWindow(area, QString::fromLatin1(name)));
        QCoreApplication::processEvents();
        return w;
    }
    static QStringList shown(const QTableView* grid) { return StatGridTexts(grid); }

    QMdiArea* area = nullptr;
};

}  // namespace wltest
