// The review window of the pending check entries: its grid over CHK_FILE.DBF, the caller's text
// in its status bar, or no status bar when the check run asks for none.
#include "ServicingFixture.h"

#include "core/Placeholders.h"
#include "servicing/ReviewCheckEntry.h"
#include "ui/DbGrid.h"

#include <QStatusBar>

#include <memory>

namespace {

using servtest::ServicingTest;

// Builds the window twice through core::CreateWindowOf, each time with one different property, and
// reads back what it made of it. The first pass checks captions, grid columns, status text and the
// open table; the second checks that the status bar stays hidden.
TEST_F(ServicingTest, ReviewCheckEntriesShowsTheEntriesAndTheCallersText)
{
    // Written before the window exists, so the table has a record to stand on; its A1 is read back
    // below.
    folder.addRow("CHK_FILE", {{"ACCOUNT", "L100"}, {"INV_NUM", "A1"}, {"TOTAL_CHK", "610"}});
    EXPECT_FALSE(core::IsPlaceholderClass("TfrmReviewCheckEntry"));
    std::unique_ptr<QWidget> w(core::CreateWindowOf("TfrmReviewCheckEntry", nullptr, true,
                                                    {{"StatusText", "Review Payments To Investors"}}));
    auto* review = qobject_cast<TfrmReviewCheckEntry*>(w.get());
    ASSERT_NE(review, nullptr);
    EXPECT_EQ(review->windowTitle(), QStringLiteral("Review Check Entries"));
    EXPECT_EQ(review->CloseBtn->text(), QStringLiteral("&OK"));
    // ASSERT rather than EXPECT, because front() and back() on an empty list would be undefined.
    ASSERT_EQ(review->LoanDistGrid->datasetModel()->columns().size(), 29u);
    EXPECT_EQ(review->LoanDistGrid->datasetModel()->columns().front().title, "Investor #");
    EXPECT_EQ(review->LoanDistGrid->datasetModel()->columns().back().title, "Accrued Int.");
    review->show();
    settle();
    EXPECT_EQ(review->StatusBar->currentMessage(), QStringLiteral("Review Payments To Investors"));
    EXPECT_TRUE(review->StatusBar->isVisible());
    EXPECT_TRUE(data->tblChkFile.isOpen());
    EXPECT_EQ(data->tblChkFile.asString("INV_NUM"), "A1");
    review->close();
    w.reset();

    std::unique_ptr<QWidget> hidden(
        core::CreateWindowOf("TfrmReviewCheckEntry", nullptr, true, {{"StatusBarVisible", "False"}}));
    // A child of a hidden window also reports itself invisible, so the check below means something
    // only after show().
    hidden->show();
    settle();
    EXPECT_FALSE(qobject_cast<TfrmReviewCheckEntry*>(hidden.get())->StatusBar->isVisible());
}

} // namespace
