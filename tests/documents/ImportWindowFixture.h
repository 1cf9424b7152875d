#pragma once
// The import windows' tests run over a data folder of their own, with a writing user of the
// highest level, and leave the process's current folder as they found it.
#include "core/DataMod.h"
#include "core/MainCommands.h"
#include "documents/Windows.h"
#include "support/DataFolderFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <gtest/gtest.h>

#include <memory>

namespace qvtest {

class ImportWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        startFolder = QDir::currentPath();
        documents::RegisterWindows();
        qvtest::UseDataFolder(folder);
        data = std::make_unique<TData>();
        data->Connect(folder.path());
        data->UserName = "ADMIN";
        data->UserLevel = 5;
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        data.reset();
        core::setModalRunner(nullptr);
        QDir::setCurrent(startFolder);
    }

    qvtest::FixtureFolder folder;
    std::unique_ptr<TData> data;
    QString startFolder;
};

} // namespace qvtest
