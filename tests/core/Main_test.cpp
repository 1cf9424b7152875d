/*
 * Builds the main window and checks its menus, status bar and title, then checks the scripted
 * prompt service. There a test queues answers and expected messages first, code asks through
 * ui::prompt(), and the recorded calls are read back last.
 */
#include "core/Main.h"
#include "support/ScriptedPrompt.h"
#include "ui/Prompt.h"

#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <gtest/gtest.h>

TEST(MainWindow, HasTheEightTopMenusAndAStatusBar) {
    TfrmMain w;
    const char* names[] = {"File1", "Edit1", "Docs1", "Servicing1", "Escrow1", "Utilities1", "Window1", "Help1"};
    const char* captions[] = {"&File", "&Edit", "&Docs", "&Servicing", "Es&crow", "&Utilities", "&Window", "&Help"};
    auto actions = w.menuBar()->actions();
    // This has to stop the test on failure, since the loop below indexes actions up to 7.
    ASSERT_EQ(actions.size(), 8);
    for (int i = 0; i < 8; ++i) {
        auto* m = w.findChild<QMenu*>(names[i]);
        ASSERT_NE(m, nullptr) << names[i];
        EXPECT_EQ(m->title(), captions[i]);
        EXPECT_EQ(actions[i]->menu(), m);
    }
    EXPECT_NE(w.statusBar(), nullptr);
    EXPECT_EQ(w.windowTitle(), "Quorvane");
}

TEST(ScriptedPromptService, AnswersFromTheQueueAndRecords) {
    using K = qvtest::ScriptedPrompt::Kind;
    qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "Continue").expectMessage("Done");
    EXPECT_EQ(ui::prompt().yesNo("Continue?"), ui::Answer::Yes);
    ui::prompt().information("Done.");
    EXPECT_TRUE(qvtest::prompts().saw("Continue?"));
    // One question and one message make two records.
    EXPECT_EQ(qvtest::prompts().records().size(), 2u);
}
