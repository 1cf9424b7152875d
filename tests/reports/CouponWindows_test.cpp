// The coupon, account status and schedule windows: what they refuse, ask and print.
#include "ReportsFixture.h"

#include "reports/AmortStatus.h"
#include "reports/Coupons.h"
#include "ui/Text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QWindow>
#include <QPushButton>

namespace {

using rpttest::K;

// Sets up one loan for windows that are driven through their own controls. Expected prompts are
// queued before the click that raises them, settle() then lets the pending events run, and
// ShownPreview() finds the preview that the window opened, or null if it refused. The small
// REM_BAL keeps the status projection short, while LOANAMT, RATE and TERM feed the full schedule.
class CouponWindows : public rpttest::ReportsTest {
protected:
    void SetUp() override
    {
        rpttest::ReportsTest::SetUp();
        folder.addRow("BORROWER", {{"ACCOUNT", "A100"}, {"F_NAME", "Ann"}, {"L_NAME", "Able"}});
        folder.addRow("LOAN", {{"ACCOUNT", "A100"}, {"LOAN_STAT", "C"}, {"PAYMENT", "1028.61"},
                               {"PER_PERIOD", "Monthly"}, {"NEXT_PMT", "20250401"}, {"BALLON_DAY", "20540101"},
                               {"DATE_PMT_1", "20240201"}, {"LOANAMT", "100000"}, {"RATE", "12"},
                               {"TERM", "360"}, {"BALLON_MOS", "360"}, {"REM_BAL", "1000.00"}, {"TYPE_LOAN", "A"}});
    }
};

TEST_F(CouponWindows, TheAccountStatusDialogRefusesAndAsks)
{
    {
        TDlgActStat dlg;
        EXPECT_EQ(dlg.windowTitle(), "Borrower Account Status ");
        dlg.show();
        dlg.cbxAttachment->setCurrentText(QStringLiteral("Vesting"));
        dlg.ckbxNonPerforming->setChecked(true);
        // Vesting together with the non-performing filter has no report. The dialog must warn,
        // stay open (mrNone) and put the focus on the box that has to change.
        qvtest::prompts().expectMessage(K::Warning, reports::MsgUnsupportedSelection);
        dlg.OKBtn->click();
        settle();
        EXPECT_EQ(ShownPreview(), nullptr);
        EXPECT_EQ(dlg.modalResult(), ui::mrNone);
        EXPECT_EQ(dlg.focusWidget(), dlg.ckbxNonPerforming);
    }
    TDlgActStat dlg;
    dlg.show();
    dlg.cbxAttachment->setCurrentText(QStringLiteral("Amortization"));
    // The answers are used in this order: "x" is turned down with a warning, the question comes
    // again, and "3" is accepted. The check on pending() proves that all three prompts really
    // appeared.
    qvtest::prompts()
        .answerText(K::Input, std::string("x"), "Number of Months")
        .expectMessage(K::Warning, "Please enter a valid entry!")
        .answerText(K::Input, std::string("3"), "Number of Months");
    dlg.OKBtn->click();
    settle();
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
    EXPECT_EQ(dlg.modalResult(), ui::mrOk);
    ui::ReportPreview* p = ShownPreview();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->windowTitle(), "Borrower Status Report - QV_BSTAA.RPT");
    const std::string text = qvtest::PdfText(p->model());
    // The projection starts at the loan's NEXT_PMT, 1 April 2025. At 12% a year 1,010.00 is owed
    // then, less than the payment of 1,028.61, so this row already pays off the loan, well within
    // the three months asked for.
    EXPECT_NE(text.find("04/01/2025"), std::string::npos) << text;
}

TEST_F(CouponWindows, TheBlankPaperWindowRefusesAHeldTable)
{
    reports::EnsureCouponHeading(*data);
    // There must be a real table on disk for the second handle to hold open, as another program
    // would.
    xbase::createTable(folder.file("T.DBF"), reports::kCouponTableFields);
    xbase::Table other(folder.file("T.DBF"));
    other.open();
    TfrmMainCoupon w;
    EXPECT_EQ(w.windowTitle(), "Blank Paper Monthly Coupon");
    qvtest::prompts().expectMessage(K::Error, reports::MsgCouponTableHeld);
    w.OkBtn->click();
    settle();
    EXPECT_EQ(ShownPreview(), nullptr);
    // The same window is used again once the table is free, so a refusal must leave it ready for
    // another try.
    other.close();
    w.OkBtn->click();
    settle();
    ui::ReportPreview* p = ShownPreview();
    ASSERT_NE(p, nullptr);
    EXPECT_NE(qvtest::PdfText(p->model()).find("Ann Able"), std::string::npos);
}

TEST_F(CouponWindows, TheScheduleWindowPrintsTheWholeLoan)
{
    data->CurAccount = "A100";
    TfrmBorrInvAmort w;
    EXPECT_EQ(w.Edit1->text(), "360");
    // setChecked does not emit clicked in Qt, so the handler is called by hand to do what a user's
    // click would.
    w.ckbWholeLoan->setChecked(true);
    w.ckbWholeLoanClick();
    EXPECT_EQ(ui::fromQ(w.lblAccountName->text()), "Ann Able");
    EXPECT_FALSE(w.NextBtn->isEnabled());
    // A term that is not a number must stop the preview with an error. The valid term is then put
    // back and the same window prints.
    w.Edit1->setText(QStringLiteral("x"));
    qvtest::prompts().expectMessage(K::Error, "Please enter a valid Term (months)");
    w.PreviewBtnClick();
    w.Edit1->setText(QStringLiteral("360"));
    w.PreviewBtnClick();
    settle();
    ui::ReportPreview* p = ShownPreview();
    ASSERT_NE(p, nullptr);
    const std::string text = qvtest::PdfText(p->model());
    for (const char* s : {"Whole Loan", "1,028.61", "1,036.78", "A100"})
        EXPECT_NE(text.find(s), std::string::npos) << s;
}

TEST_F(CouponWindows, TheSchedulePreviewOpensInFrontOfItsModalWindowAndOutlivesIt)
{
    data->CurAccount = "A100";
    // Allocated on the heap because WA_DeleteOnClose deletes the window when it closes; one on the
    // stack would be destroyed twice. After the Cancel click below, w must not be used again.
    auto* w = new TfrmBorrInvAmort;
    w->setAttribute(Qt::WA_DeleteOnClose);
    // An application-modal window blocks input to unrelated windows, so a preview opened from it
    // has to be tied to it to be usable and stay in front.
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
    w->activateWindow();
    settle();
    w->ckbWholeLoan->setChecked(true);
    w->ckbWholeLoanClick();
    w->PreviewBtn->click();
    settle();
    // QPointer turns null if the preview is destroyed, so the later check can tell whether it went
    // down with the schedule window without touching freed memory.
    QPointer<ui::ReportPreview> p = ShownPreview();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(QApplication::activeWindow(), p.data()) << "the preview has the focus, in front of the schedule window";
    ASSERT_NE(p->windowHandle(), nullptr);
    EXPECT_EQ(p->windowHandle()->transientParent(), w->windowHandle()) << "the schedule window cannot keep it behind";

    w->CancelBtn->click();
    // Lets the close and the deletion of the schedule window take effect before the preview is
    // examined.
    settle();
    ASSERT_FALSE(p.isNull()) << "the preview stays when its window closes";
    EXPECT_TRUE(p->isVisible());
    // The tie to the closed window has to be released, or the preview would still hang on a window
    // that no longer exists.
    EXPECT_EQ(p->windowHandle()->transientParent(), nullptr) << "then it is an ordinary window";
    EXPECT_EQ(QApplication::activeWindow(), p.data());
    p->close();
}

} // namespace
