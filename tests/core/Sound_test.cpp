// The completion sound: a missing file makes no player; a present one plays (or, on a machine
// without an audio device, fails) without a message and without an error, and its player goes.
#include "core/Sound.h"
#include "support/DataFolderFixture.h"
#include "support/ScriptedPrompt.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

int Players() { return core::PlayersAlive(); }

TEST(CompletionSound, AMissingFileOrAMachineWithoutSoundIsSilent)
{
    qvtest::FixtureFolder folder;
    // A new data folder lays the sound beside the tables.
    const std::string wav = folder.file("Complete.wav");
    ASSERT_TRUE(std::filesystem::exists(wav));

    std::filesystem::rename(wav, wav + ".away");
    EXPECT_FALSE(core::PlayWaveFileAt(wav));
    EXPECT_EQ(Players(), 0);

    std::filesystem::rename(wav + ".away", wav);
    // Plays where there is an audio output; on this machine there may be none.
    EXPECT_NO_THROW(core::PlayWaveFileAt(wav));
    QElapsedTimer t;
    t.start();
    while (Players() > 0 && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(Players(), 0);
    EXPECT_TRUE(qvtest::prompts().records().empty());
}

} // namespace
