// The tests' scripted prompt fails a test whose code asks the user anything while a table
// transaction is open: the transaction would hold its tables' locks for as long as the user looks.
#include "support/ScriptedPrompt.h"
#include "ui/Prompt.h"
#include "xbase/Transaction.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

TEST(ScriptedPromptTest, AQuestionOrMessageInsideATransactionFailsTheTest)
{
    qvtest::prompts().tolerateMessages();
    EXPECT_NONFATAL_FAILURE(
        {
            xbase::Transaction tx;
            ui::prompt().information("Saved.");
        },
        "asked while a transaction is open");
    EXPECT_NONFATAL_FAILURE(
        {
            xbase::Transaction outer;
            xbase::Transaction inner;
            inner.commit();
            qvtest::prompts().answer(qvtest::ScriptedPrompt::Kind::YesNo, ui::Answer::Yes);
            ui::prompt().yesNo("Go on?");
        },
        "asked while a transaction is open");
    // Once it has ended, asking is fine.
    ui::prompt().information("Saved.");
    EXPECT_TRUE(qvtest::prompts().saw("Saved."));
}
