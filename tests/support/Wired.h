#pragma once
// The check the window tests make of every window they open: each handler it wires by a
// control's name found its control.
#include "ui/Wiring.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace qvtest {

inline void ExpectAllWired(const QWidget& window)
{
    const QStringList unwired = ui::unwiredNames(&window);
    EXPECT_TRUE(unwired.isEmpty()) << window.objectName().toStdString()
                                   << " wires handlers to controls it does not have: "
                                   << unwired.join(QStringLiteral(", ")).toStdString();
}

} // namespace qvtest
