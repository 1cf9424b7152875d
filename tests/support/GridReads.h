#pragma once
// Grids read their rows a moment after the rows change, on a timer. A test that looks at a
// grid waits for those reads to happen, not for a time: a busy machine outlasts any fixed wait.
#include "ui/DbGrid.h"

#include <QApplication>
#include <QtTest/QTest>

namespace qvtest {

inline bool GridReadPending()
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* grid = qobject_cast<ui::DbGrid*>(w); grid && grid->datasetModel()->reloadPending())
            return true;
    return false;
}

// Lets waiting events run until no grid has a read pending (at most a few seconds), then once
// more for what the reads themselves queued.
inline void WaitForGridReads()
{
    QApplication::processEvents();
    // A read still pending after that shows in the test's own checks of the grid.
    static_cast<void>(QTest::qWaitFor([] { return !GridReadPending(); }, 5000));
    QApplication::processEvents();
}

} // namespace qvtest
