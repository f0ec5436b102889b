#pragma once
// What the window tests of the statistics share: the workload fixture's rows under the
// reports' windows and their MDI area, and the texts a grid shows.
#include "ReportWindowSuite.h"
#include "WorkloadFixture.h"

namespace wltest {

using reporttest::GridTexts;

inline QStringList StatGridTexts(const QTableView* grid)
{
    return GridTexts(grid);
}

class StatWindowSuite : public reporttest::ReportWindowsOver<WorkloadDb> {
protected:
    static QStringList shown(const QTableView* grid) { return GridTexts(grid); }
};

}  // namespace wltest
