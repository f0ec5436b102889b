#pragma once
// What the window tests of the statistics and queries share, over the rows a test suite
// commits (`Rows`, a fixture of its own): the reports' windows registered, an MDI area to open
// them in the way the main window does, the texts a grid shows, and the rows a statement gives.
#include "core_ui/WindowRegistry.h"
#include "db/DbSession.h"
#include "reports/ReportsWindows.h"
#include "support/TestText.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QMdiArea>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace reporttest {

// The rows of a statement, each row its columns' texts joined by "|"; sorted when asked.
inline QStringList JoinedRows(DbSession& db, const SqlStatement& st, bool sorted = false)
{
    DbResult r = db.exec(st);
    QStringList out;
    while (r.next()) {
        QStringList cols;
        for (int c = 0; c < r.columnCount(); ++c)
            cols << r.text(c);
        out << cols.join(QLatin1Char('|'));
    }
    if (sorted)
        out.sort();
    return out;
}

// The rows of a statement, each the trimmed text of one field, or of two joined by "/".
inline QStringList FieldRows(DbSession& db, const SqlStatement& st, const char* a, const char* b = nullptr)
{
    DbResult r = db.exec(st);
    QStringList out;
    while (r.next())
        out << r.text(QLatin1String(a)).trimmed() + (b ? QLatin1Char('/') + r.text(QLatin1String(b)).trimmed() : QString());
    return out;
}

// The titles of a grid's shown columns, then one line per row of their texts, cells
// joined by "|".
inline QStringList GridTexts(const QTableView* grid)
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

// The model column of the shown column titled `title`, -1 when none is.
inline int GridColumnOf(const QTableView* g, const char* title)
{
    for (int c = 0; c < g->model()->columnCount(); ++c)
        if (!g->isColumnHidden(c) && g->model()->headerData(c, Qt::Horizontal).toString() == u(title))
            return c;
    return -1;
}

// The trimmed texts of the shown column titled `title`, top to bottom.
inline QStringList GridColumn(const QTableView* g, const char* title)
{
    const QAbstractItemModel* m = g->model();
    QStringList out;
    for (int c = 0; c < m->columnCount(); ++c)
        if (!g->isColumnHidden(c) && m->headerData(c, Qt::Horizontal).toString() == u(title))
            for (int r = 0; r < m->rowCount(); ++r)
                out << m->index(r, c).data().toString().trimmed();
    return out;
}

template <class Rows> class ReportWindowsOver : public Rows {
protected:
    void SetUp() override
    {
        Rows::SetUp();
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
        area = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ClearWindowRegistry();
        Rows::TearDown();
    }
    // A window opened by name the way the main window opens it.
    template <class W> W* open(const char* name)
    {
        auto* w = qobject_cast<W*>(OpenMdiWindow(area, QString::fromLatin1(name)));
        QCoreApplication::processEvents();
        return w;
    }
    static QStringList column(const QTableView* g, const char* title) { return GridColumn(g, title); }
    static int columnOf(const QTableView* g, const char* title) { return GridColumnOf(g, title); }

    QMdiArea* area = nullptr;
};

}  // namespace reporttest
