// Posting and distributing a payment in the payment window, on a loan of 100,000.00 at 12 %
// held 60/40 by two investors with a 1 % servicing fee: payment 2, paid to March 1, 2024, brings
// 1,000.00 of interest, 100.00 of principal and 200.00 of impound (1,300.00 in all).
#include "servicing/ServPaym.h"

#include "ServicingFixture.h"

#include "servicing/DistributionNotes.h"
#include "servicing/PaymentPosting.h"
#include "servicing/PaymentQuestions.h"
#include "servicing/PaymentDialogs.h"
#include "servicing/ReviewCheckEntry.h"
#include "ui/DbControls.h"
#include "xbase/Lock.h"
#include "xbase/Table.h"
#include "xbase/Transaction.h"

#include <QStatusBar>

#include <algorithm>
#include <map>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace {

using servtest::K;

// Fixture for the tests that drive the payment window: SetUp() writes the loan and its shares,
// addPayment() adds the payment rows, and open() builds the window on them. Amounts are compared
// as the text a table column gives back, so 40.00 reads "40" and 406.67 keeps its decimals.
class PaymentPostingTest : public servtest::ServicingTest {
protected:
    // The base SetUp() must run first, since it prepares the folder the rows are added to.
    // IMP_VENDOR names the vendor whose OTHER_V amount counts as impound, and IMP_ACCT the trust
    // account that takes the deposit; without the pair matching a payment's OTHER_V, no TRUST1 row
    // is expected.
    void SetUp() override
    {
        ServicingTest::SetUp();
        folder.setCompany({{"IMP_VENDOR", "IMPV"}, {"IMP_ACCT", "IMPOUNDS"}});
        folder.addRow("BORROWER", {{"ACCOUNT", "100"}, {"F_NAME", "Ann"}, {"L_NAME", "Lee"}});
        folder.addRow("PROPERTY", {{"ACCOUNT", "100"}});
        folder.addRow("VENDOR", {{"VEND_NUM", "IMPV"}, {"VEND_NAME", "County Tax"}});
        folder.addRow("LOAN", {{"ACCOUNT", "100"}, {"LOANAMT", "100000"}, {"REM_BAL", "100000"}, {"RATE", "12"},
                               {"PAYMENT", "1100"}, {"TYPE_LOAN", "A"}, {"PER_PERIOD", "Monthly"},
                               {"DATE_FUND", "20240101"}, {"DATE_PMT_1", "20240201"}, {"INT_PAID_2", "20240201"},
                               {"LOAN_STAT", "C"}});
        // AMT_INVEST and PRCT_SHARE must agree with the loan amount: 60,000 is 0.6 and 40,000 is
        // 0.4 of 100,000. The expected check totals below follow from these fractions and the 1 %
        // fee.
        for (auto [inv, amount, fraction] : {std::tuple{"A1", "60000", "0.6"}, std::tuple{"B2", "40000", "0.4"}})
            folder.addRow("SHARE", {{"ACCOUNT", "100"}, {"INV_NUM", inv}, {"AMT_INVEST", amount},
                                    {"PRCT_SHARE", fraction}, {"SRVC_D_P", "%"}, {"SRVC_FEE", "1"},
                                    {"DATE_IN", "20240101"}});
        // Stands in for running a dialog: nothing waits for a user, the dialog is recorded and
        // answered with OK. The runner captures this fixture, so it fills `shown` and `caption`
        // for the test that is running.
        core::setModalRunner([this](QDialog& d) {
            // A window the user works in never opens while the post's transaction is open.
            EXPECT_FALSE(xbase::Transaction::active()) << d.metaObject()->className();
            // The class name is recorded for each dialog, in order of appearance, so a test can
            // tell both which windows came and that no other did.
            shown.push_back(d.metaObject()->className());
            if (auto* r = qobject_cast<TfrmReviewCheckEntry*>(&d))
                caption = r->StatusBar->currentMessage().toStdString();
            return int(ui::mrOk);
        });
    }

    // Adds one SERVFILE row, the default payment 2 with the fields in `extra` laid over it. It
    // must run before open(), which moves to the table's last row.
    void addPayment(qvtest::FieldValues extra = {})
    {
        qvtest::FieldValues row = {{"ACCOUNT", "100"},        {"PMT_NUM", "2"},        {"DATE_DUE", "20240301"},
                                   {"NEXT_DUE", "20240401"},  {"INT_PAID_2", "20240301"}, {"DATE_REC", "20240305"},
                                   {"DEP_DATE", "20240305"},  {"AMT_REC", "1300"},     {"INTEREST", "1000"},
                                   {"PRINCIPAL", "100"},      {"OTHER_VAMT", "200"},   {"OTHER_V", "IMPV"},
                                   {"OLD_BAL", "100000"},     {"NEW_BAL", "99900"},    {"SRVC_FEE", "83.33"},
                                   {"SRVC_OWED", "83.33"},    {"LOAN_STAT", "C"},      {"LAST_REC", "T"}};
        // A field already in the row is replaced in place and an unknown one is appended, so no
        // field name of the default row is written twice. {"AMT_REC", "0"} thus changes the 1300,
        // while {"PMT_NUM_2", "1"} adds a field.
        for (auto& e : extra) {
            bool replaced = false;
            for (auto& r : row)
                if (r.first == e.first) {
                    r.second = e.second;
                    replaced = true;
                }
            if (!replaced)
                row.push_back(e);
        }
        folder.addRow("SERVFILE", row);
    }

    // The account has to be set before the window is built, because the window takes its loan from
    // it. settle() lets the pending events of showing run before the cursor is moved to the last
    // payment, the newest one added.
    std::unique_ptr<TfrmServPaym> open()
    {
        data->CurAccount = "100";
        auto w = std::make_unique<TfrmServPaym>();
        w->show();
        settle();
        data->tblServFile.last();
        return w;
    }

    // One column of the account's investor check entries, in table order: element 0 belongs to A1
    // and element 1 to B2 in most tests here.
    std::vector<std::string> entries(const char* name) const { return columnOf("CHK_FILE", "100", name); }

    // Class names of the dialogs run so far. A test that posts twice clears it in between to see
    // the second post alone.
    std::vector<std::string> shown;
    // Status bar text of the last review window, read while the dialog still exists.
    std::string caption;
};

TEST_F(PaymentPostingTest, TheFeeStepMovesTheLoanForwardAndFixesThePeriod)
{
    // 1234.56 differs from the default 1300, so the LAST_PAMT check proves that the loan takes the
    // amount received and not a sum of the breakdown.
    addPayment({{"AMT_REC", "1234.56"}});
    auto w = open();
    // Entering the fee field is the step that fixes the period and writes the loan; the tests call
    // the handler directly in place of moving the focus.
    w->EditSRVC_FEEEnter();
    EXPECT_EQ(w->State.FeePeriodStart, base::Date::fromYmd(2024, 2, 1));
    EXPECT_EQ(w->State.FeePeriodEnd, base::Date::fromYmd(2024, 3, 1));
    // February 1 to March 1, 2024 is 29 calendar days, yet 30 is expected: the period counts a
    // full month as 30 days.
    EXPECT_EQ(w->State.FeePeriodDays, 30);
    EXPECT_EQ(field("LOAN", "100", "INT_PAID_2"), "03/01/2024");
    // The next payment date is the payment's NEXT_DUE, April 1, and not its own due date of March
    // 1.
    EXPECT_EQ(field("LOAN", "100", "NEXT_PMT"), "04/01/2024");
    EXPECT_EQ(field("LOAN", "100", "LAST_PAMT"), "1234.56");
    EXPECT_EQ(field("LOAN", "100", "REM_BAL"), "99900");
    EXPECT_EQ(field("LOAN", "100", "LAST_PNUM"), "2");
    // The only row of the account keeps its newest mark.
    EXPECT_EQ(field("SERVFILE", "100", "LAST_REC"), "True");

    // Leaving the field: a typed fee above the interest.
    data->tblServFile.edit();
    // 2,000.00 against 1,000.00 of interest: one fee brings both warnings, first that it is
    // irregular, then that it exceeds the interest.
    data->tblServFile.setCurrency("SRVC_FEE", base::Currency::fromInt(2000));
    qvtest::prompts()
        .expectMessage(K::Warning, "WARNING - An irregular servicing fee")
        .expectMessage(K::Warning, "Servicing Fees Cannot be Greater than Interest Income");
    w->EditSRVC_FEEExit();
    // Drops the typed fee, so the row holds its stored 83.33 again and is not left in edit when
    // the window closes.
    data->tblServFile.cancel();
    // Closing names the payment that moved the loan without being posted.
    qvtest::prompts().expectMessage(K::Warning, "Payment #2.0");
    EXPECT_TRUE(w->FormClose());
}

TEST_F(PaymentPostingTest, DistributionWritesOneEntryPerInvestorAndTheImpoundDeposit)
{
    addPayment();
    auto w = open();
    w->EditSRVC_FEEEnter();
    qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "Distribute this Payment to Investors Now ?");
    // Runs the distribution alone. PostBtnClick() goes on to write the audit line and the loan
    // status as well, which the tests further down check.
    w->ServPost();
    EXPECT_EQ(shown, (std::vector<std::string>{"TfrmReviewCheckEntry"}));
    EXPECT_EQ(caption, "Review Payments To Investors");
    EXPECT_EQ(entries("INV_NUM"), (std::vector<std::string>{"A1", "B2"}));
    // Each total is interest plus principal less fee: A1 gets 600 + 60 - 50 = 610, B2 gets 400 +
    // 40 - 33.33 = 406.67. The 200.00 impound is not shared out.
    EXPECT_EQ(entries("TOTAL_CHK"), (std::vector<std::string>{"610", "406.67"}));
    // One twelfth of 1 % a year on each investor's amount: 60,000 gives 50.00 and 40,000 gives
    // 33.33, together the 83.33 of the payment row.
    EXPECT_EQ(entries("SRVC_FEE"), (std::vector<std::string>{"50", "33.33"}));
    EXPECT_EQ(entries("INTEREST"), (std::vector<std::string>{"600", "400"}));
    // Each investor's balance falls by his part of the 100.00 principal: 60,000 - 60 and 40,000 -
    // 40, which add up to the loan's new 99,900.
    EXPECT_EQ(entries("REM_BAL"), (std::vector<std::string>{"59940", "39960"}));
    EXPECT_EQ(entries("PMT_NUM"), (std::vector<std::string>{"2", "2"}));
    EXPECT_EQ(entries("BORR_LNAME").front(), "Lee");
    EXPECT_EQ(field("SERVFILE", "100", "POSTED"), "True");
    // The days of the fee period are written back to the share, which makes SHARE one more table
    // that a failed or undone post has to restore.
    EXPECT_EQ(field("SHARE", "100", "DAYS_IN"), "30");
    EXPECT_EQ(columnOf("TRUST1", "100", "CODE"), (std::vector<std::string>{"I"}));
    EXPECT_EQ(field("TRUST1", "100", "DEP_AMOUNT"), "200");
    EXPECT_EQ(w->CloseBtn->text(), QStringLiteral("&Done"));

    // Posted already: straight to the review, nothing written twice.
    shown.clear();
    // No answer is scripted for this call: with POSTED set, the distribution question must not
    // come again.
    w->ServPost();
    EXPECT_EQ(shown, (std::vector<std::string>{"TfrmReviewCheckEntry"}));
    EXPECT_EQ(entries("INV_NUM").size(), 2u);
    EXPECT_EQ(columnOf("TRUST1", "100", "CODE").size(), 1u);
}

// A note-sale loan under "EXCALC=TRUE": after the post the investors' new combined balance is
// asked and stored; the diagnostic boxes of "debug.txt" and "debugx.txt" come once the post is
// done, in the scripted order.
TEST_F(PaymentPostingTest, TheNoteSaleBalanceIsAskedAfterThePostAndTheDiagnosticsShown)
{
    addPayment();
    // The switch is written before the window is opened, so it is in place whenever the program
    // reads its options.
    folder.writeFile("QUORVANE.INI", "[Options]\nEXCALC=TRUE\n");
    auto w = open();
    w->EditSRVC_FEEEnter();
    // Set after the fee step on purpose: that step moves the note-sale balance of a loan forward
    // itself, and the test wants the post to start from 100,000.
    data->tblLoans.edit();
    data->tblLoans.setBoolean("NOTESEL_D", true);
    data->tblLoans.setCurrency("NOTESEL_R", base::Currency::fromInt(100000));
    data->tblLoans.post();
    // The files are empty; their presence in the folder is what brings the diagnostic boxes.
    folder.writeFile("debug.txt", "");
    folder.writeFile("debugx.txt", "");
    qvtest::prompts()
        .answer(K::YesNo, ui::Answer::Yes, "Distribute this Payment to Investors Now ?")
        // The impound is no part of the investors' principal that the note sale recomputes.
        .expectMessage(K::Warning, "WARNING: Loan may not be fully distributed")
        .expectMessage(K::Information, "Posting - inv#      :A1")
        .expectMessage(K::Information, "Posting - inv#      :B2")
        .expectMessage(K::Information, "Posting Totals: AMT_REC :1300.00")
        .expectMessage(K::Information, "AddCheckEntry - inv# :A1")
        .expectMessage(K::Information, "AddCheckEntry - inv# :B2")
        .answerText(K::Input, std::string("98,000.x"), servicing::NoteSaleBalancePrompt);
    // The script above is used up in order: question, warning, the two posting boxes, the totals,
    // the two entry boxes and last the balance prompt. "98,000.x" is no number, so the typed text
    // is not stored.
    w->ServPost();
    // Zero pending entries shows that each scripted prompt really came; a box that was never shown
    // would stay in the queue.
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
    EXPECT_EQ(shown, (std::vector<std::string>{"TfrmReviewCheckEntry"}));
    // Unreadable: the entries' balances stand, summed.
    EXPECT_EQ(field("LOAN", "100", "NOTESEL_R"), "99700");

    // Without the files the direct calls below bring just the balance prompt, and the warning in
    // the case that expects it.
    std::filesystem::remove(folder.file("debug.txt"));
    std::filesystem::remove(folder.file("debugx.txt"));
    struct Case {
        const char* typed;
        const char* stored;
        bool warned;
    } cases[] = {{"98000.50", "98000.5", false}, {"-10", "-10", true}};
    // Asks on the loan row that is still current. 98000.50 is stored and read back without its
    // trailing zero; -10 brings the warning but is stored all the same, so the warning does not
    // refuse the value.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        qvtest::prompts().answerText(K::Input, std::string(c.typed), servicing::NoteSaleBalancePrompt);
        if (c.warned)
            qvtest::prompts().expectMessage(K::Warning, servicing::MsgNoteSaleNegative);
        // The result tells whether the question was asked, which the call with the switch off
        // below shows as false.
        EXPECT_TRUE(servicing::AskNoteSaleBalance(*data, true));
        EXPECT_EQ(qvtest::prompts().pending(), 0u);
        EXPECT_EQ(field("LOAN", "100", "NOTESEL_R"), c.stored);
    }
    // Without the switch nothing is asked.
    EXPECT_FALSE(servicing::AskNoteSaleBalance(*data, false));
}

TEST_F(PaymentPostingTest, NoToTheQuestionWritesNothingAndAnotherVendorNoDeposit)
{
    // "OTHER" is not the company's impound vendor, so the same 200.00 that makes a deposit in the
    // default payment makes none here.
    addPayment({{"OTHER_V", "OTHER"}});
    auto w = open();
    w->EditSRVC_FEEEnter();
    qvtest::prompts().answer(K::YesNo, ui::Answer::No, "Distribute this Payment");
    w->ServPost();
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(entries("INV_NUM").empty());
    EXPECT_EQ(field("SERVFILE", "100", "POSTED"), "False");

    // The refusal left POSTED false, so a second call asks again instead of going to the review.
    qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "Distribute this Payment");
    w->ServPost();
    EXPECT_EQ(entries("INV_NUM").size(), 2u);
    EXPECT_TRUE(columnOf("TRUST1", "100", "CODE").empty());
}

// An investor whose Date In lies after the payment's period (February 1 to March 1) stops Post
// before anything is written, naming the investor and the dates; Post stays enabled, and once the
// Date In is corrected the payment is distributed to all three.
TEST_F(PaymentPostingTest, ADateInAfterThePeriodStopsThePostBeforeAnyWrite)
{
    // March 5 lies after March 1, the period's end. C3 comes on top of A1 and B2, so the three
    // fractions add up to 1.1.
    folder.addRow("SHARE", {{"ACCOUNT", "100"}, {"INV_NUM", "C3"}, {"AMT_INVEST", "10000"}, {"PRCT_SHARE", "0.1"},
                            {"SRVC_D_P", "%"}, {"SRVC_FEE", "1"}, {"DATE_IN", "20240305"}});
    addPayment();
    auto w = open();
    w->EditSRVC_FEEEnter();
    // Enabled by hand, so that the later check speaks of what PostBtnClick() leaves and not of how
    // the window came to enable the button.
    w->PostBtn->setEnabled(true);
    // Collects the columns a post would change or fill: the posted mark, the loan status, and the
    // check, audit, trust and unapplied rows. Called before and after, it shows a partial write in
    // any of them.
    const auto before = [this] {
        return std::vector<std::vector<std::string>>{columnOf("SERVFILE", "100", "POSTED"), columnOf("LOAN", "100", "LOAN_STAT"),
                                                     entries("INV_NUM"), columnOf("TAUD", "100", "ENTRY"),
                                                     columnOf("TRUST1", "100", "CODE"), columnOf("UNAPPLI", "100", "CODE")};
    };
    const auto was = before();
    qvtest::prompts().expectMessage(K::Warning, "Investor C3: Date In 03/05/2024 is after this payment's period "
                                                "02/01/2024 to 03/01/2024.\rThe payment is not posted.");
    w->PostBtnClick();
    EXPECT_EQ(before(), was);
    EXPECT_TRUE(w->PostBtn->isEnabled());
    EXPECT_TRUE(shown.empty());

    xbase::Table& share = data->tblShare;
    // rfind at position 0 tests for the beginning, so a number padded with blanks matches too. The
    // row is changed through the window's own share table, so the next post sees the new date.
    for (share.first(); !share.eof(); share.next())
        if (share.asString("INV_NUM").rfind("C3", 0) == 0) {
            share.edit();
            share.setDate("DATE_IN", base::Date::fromYmd(2024, 1, 1));
            share.post();
        }
    // This part is about who gets an entry, so boxes that the oversized shares may bring are let
    // through.
    qvtest::prompts().tolerateMessages();
    qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "Distribute this Payment to Investors Now ?");
    w->PostBtnClick();
    EXPECT_EQ(entries("INV_NUM"), (std::vector<std::string>{"A1", "B2", "C3"}));
}

// Checks the rule by itself, without tables or a window. An empty text means the payment may be
// posted; anything else is the warning shown to the user.
TEST(PaymentDateIn, OnlyAParticipationStartingAfterThePeriodStopsIt)
{
    const servicing::FeePeriod period{base::Date::fromYmd(2024, 2, 1), base::Date::fromYmd(2024, 3, 1), 30};
    // Leaving `out` away gives an empty date, the mark of a participation that has not ended.
    auto share = [](const char* inv, const char* amount, base::Date in, base::Date out = {}) {
        servicing::DistShare s;
        s.INV_NUM = inv;
        s.fee.AMT_INVEST = base::Currency::parse(amount);
        s.fee.DATE_IN = in;
        s.fee.DATE_OUT = out;
        return s;
    };
    // The boundary is tested from both sides: a Date In on March 1, the period's last day, passes,
    // and March 2 does not.
    const base::Date after = base::Date::fromYmd(2024, 3, 2), last = base::Date::fromYmd(2024, 3, 1);
    // Four shares that must not stop a post: one starting on the last day, one without a Date In,
    // one with a negative amount, and one that starts late but has a Date Out.
    EXPECT_EQ(servicing::DateInAfterPeriodText({share("A", "100", last), share("B", "100", {}),
                                                share("C", "-100", after), share("D", "100", after, after)},
                                               period),
              "");
    // Each offending investor gets a line of his own, however small the amount, with the closing
    // sentence once at the end. The blanks after "B" are trimmed, and the lines are parted by a
    // bare \r.
    EXPECT_EQ(servicing::DateInAfterPeriodText({share("A", "100", after), share("B  ", "5", after)}, period),
              "Investor A: Date In 03/02/2024 is after this payment's period 02/01/2024 to 03/01/2024.\r"
              "Investor B: Date In 03/02/2024 is after this payment's period 02/01/2024 to 03/01/2024.\r"
              "The payment is not posted. Correct the Date In on the loan's Distribution page, then post it.");
    // With empty period dates there is nothing to compare with, so even a late Date In gives no
    // text.
    EXPECT_EQ(servicing::DateInAfterPeriodText({share("A", "100", after)}, {}), "") << "no period fixed yet";
}

TEST_F(PaymentPostingTest, PostingRules)
{
    // The third argument is the amount past due. With 'C' and 'C', 25.00 gives 'P'; with 'N' as
    // the second code the same 25.00 leaves 'C'. From 'P', a zero amount returns to 'C' and 5.00
    // stays 'P'.
    EXPECT_EQ(servicing::StatusAfterPayment('C', 'C', base::Currency::fromInt(25)), 'P');
    EXPECT_EQ(servicing::StatusAfterPayment('C', 'N', base::Currency::fromInt(25)), 'C');
    EXPECT_EQ(servicing::StatusAfterPayment('P', 'C', base::Currency()), 'C');
    EXPECT_EQ(servicing::StatusAfterPayment('P', 'C', base::Currency::fromInt(5)), 'P');
    // The flag chooses between ADDED and UPDATED, and the two numbers are joined as payment and
    // part: 7 and 1 give #7.1.
    EXPECT_EQ(servicing::PaymentAuditText(true, 7, 0), "ADDED PAYMENT #7.0");
    EXPECT_EQ(servicing::PaymentAuditText(false, 7, 1), "UPDATED PAYMENT #7.1");
    // Compares what came in with what was distributed: 500 against 480 gives the warning with both
    // amounts, equal sums give an empty text.
    EXPECT_EQ(servicing::DistributionErrorText(base::Currency::fromInt(500), base::Currency::fromInt(480), {}),
              "WARNING - There may be distribution errors in this payment !!\r$500.00In vs $480.00 Distributed");
    EXPECT_EQ(servicing::DistributionErrorText(base::Currency::fromInt(500), base::Currency::fromInt(500), {}), "");
}

TEST_F(PaymentPostingTest, AZeroReceiptCodedUnaPostsWithoutDistributionAndWritesItsAudit)
{
    addPayment({{"AMT_REC", "0"}, {"INTEREST", "0"}, {"PRINCIPAL", "0"}, {"OTHER_VAMT", "0"}, {"SRVC_FEE", "0"},
                {"SRVC_OWED", "0"}, {"LOAN_STAT", "C"}});
    auto w = open();
    data->tblServFile.edit();
    data->tblServFile.setString("PAST_CODE", "UNA");
    data->tblServFile.setCurrency("PAST_DUE", base::Currency::fromInt(25));
    data->tblServFile.post();
    // The window normally gets this flag from its own calculation of the breakdown. The test put
    // the amounts straight into the row, so it sets the flag itself.
    w->State.BreakdownComputed = true;
    // No distribution question is scripted: with nothing received there is nothing to share out,
    // but the audit line and the status are still written.
    w->PostBtnClick();
    EXPECT_TRUE(entries("INV_NUM").empty());
    EXPECT_EQ(columnOf("TAUD", "100", "ENTRY"), (std::vector<std::string>{"UPDATED PAYMENT #2.0"}));
    // A current loan left with an amount past due is past due.
    EXPECT_EQ(field("LOAN", "100", "LOAN_STAT"), "P");
    // The new status goes onto the payment row as well as the loan, so both must read 'P'.
    EXPECT_EQ(field("SERVFILE", "100", "LOAN_STAT"), "P");
}

TEST_F(PaymentPostingTest, TheHoldDateOfABouncedPayment)
{
    addPayment();
    folder.addRow("CHK_FILE", {{"ACCOUNT", "100"}, {"INV_NUM", "A1"}, {"PMT_NUM", "2"}, {"PMT_NUM_2", "0"}});
    auto w = open();
    xbase::Table& sf = data->tblServFile;
    // The row of payment 2 exists without PRINTED, and payment 9 has no row: both count as not
    // printed, so a missing payment is no error.
    EXPECT_FALSE(servicing::IsPaymentPrinted(sf, "100", 2, 0));
    EXPECT_FALSE(servicing::IsPaymentPrinted(sf, "100", 9, 0));
    // The check table has to be acquired before it is handed over and released once after; the
    // hold date is written to the payment row and to its investor entry.
    data->AcquireTable(data->tblChkFile);
    servicing::SetPaymentHoldDate(sf, data->tblChkFile, "100", 2, 0, base::Date::fromYmd(2024, 4, 1));
    data->ReleaseTable(data->tblChkFile);
    EXPECT_EQ(field("SERVFILE", "100", "HOLD_DATE"), "04/01/2024");
    EXPECT_EQ(field("CHK_FILE", "100", "HOLD_DATE"), "04/01/2024");
}

// A new NSF entry (part 1) of payment 2: the hold of the bounced payment is offered unless that
// payment was paid out already.
TEST_F(PaymentPostingTest, ANewNsfEntryOffersTheHoldOfItsBouncedPayment)
{
    // The bounced payment 2.0 gives up the newest mark, which the NSF row added next takes through
    // its default LAST_REC.
    addPayment({{"LAST_REC", "F"}});
    addPayment({{"PMT_NUM_2", "1"}, {"LOAN_STAT", "N"}, {"AMT_REC", "0"}, {"INTEREST", "0"}, {"PRINCIPAL", "0"},
                {"OTHER_VAMT", "0"}});
    auto w = open();
    settle();
    // Guards the setup: the window must stand on part 1, the NSF row, or the post below would work
    // on the bounced payment itself.
    ASSERT_EQ(w->EditPMT_NUM_2->text(), QStringLiteral("1"));
    // Marks the row as newly added, which the audit text ADDED depends on.
    w->State.AddingPayment = true;
    w->State.BreakdownComputed = true;
    w->PostBtnClick();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "TdlgPmtHold"), 1);
    // The first of next month, on the bounced payment.
    EXPECT_EQ(field("SERVFILE", "100", "HOLD_DATE"), "04/01/2024");
    EXPECT_EQ(columnOf("TAUD", "100", "ENTRY").back(), "ADDED PAYMENT #2.1");
    // The flag is cleared by the post, so a further post of the same row would count as an update.
    EXPECT_FALSE(w->State.AddingPayment);
}

TEST_F(PaymentPostingTest, NoHoldForABouncedPaymentAlreadyPaidOut)
{
    // PRINTED on the bounced row is the one difference from the test above, and it alone keeps the
    // hold dialog away.
    addPayment({{"LAST_REC", "F"}, {"PRINTED", "T"}});
    addPayment({{"PMT_NUM_2", "1"}, {"LOAN_STAT", "N"}, {"AMT_REC", "0"}, {"INTEREST", "0"}, {"PRINCIPAL", "0"},
                {"OTHER_VAMT", "0"}});
    auto w = open();
    settle();
    w->State.AddingPayment = true;
    w->State.BreakdownComputed = true;
    w->PostBtnClick();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "TdlgPmtHold"), 0);
    EXPECT_EQ(field("SERVFILE", "100", "HOLD_DATE"), "");
}

TEST_F(PaymentPostingTest, APaidOffLoanIsMarkedWhenTheUserSaysSo)
{
    // NEW_BAL of 0 is what brings the question: the zero receipt of the UNA test, which leaves
    // 99,900, is posted without it.
    addPayment({{"NEW_BAL", "0"}, {"AMT_REC", "0"}, {"INTEREST", "0"}, {"PRINCIPAL", "0"}, {"OTHER_VAMT", "0"}});
    auto w = open();
    w->State.BreakdownComputed = true;
    qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, servicing::QuestionPaidOff);
    w->PostBtnClick();
    EXPECT_EQ(field("LOAN", "100", "PIPESTAT"), "P");
    // A paid-off loan has no next payment, so the date is emptied.
    EXPECT_EQ(field("LOAN", "100", "NEXT_PMT"), "");
    // Already paid off: no question.
    w->PostBtnClick();
}

// What an older version's post left of a payment it never marked posted (its entries, its
// impound deposit) is replaced by the distribution, never added onto; the deposit of another
// posted payment of the same day stays.
TEST_F(PaymentPostingTest, ADistributionReplacesWhatAnUnfinishedPostOfItsPaymentLeft)
{
    // Payment 1 shares the deposit date, vendor and amount of payment 2, so its trust row looks
    // just like the one payment 2 left behind.
    addPayment({{"PMT_NUM", "1"}, {"POSTED", "T"}, {"LAST_REC", "F"}});
    addPayment();
    for (auto [inv, total] : {std::pair{"A1", "610"}, std::pair{"B2", "406.67"}})
        folder.addRow("CHK_FILE", {{"ACCOUNT", "100"}, {"INV_NUM", inv}, {"PMT_NUM", "2"}, {"TOTAL_CHK", total}});
    // Two identical deposits: one belongs to the posted payment 1, the other is left over from
    // payment 2.
    for (int i = 0; i < 2; ++i)
        folder.addRow("TRUST1", {{"TRUST_NAME", "IMPOUNDS"}, {"ACCOUNT", "100"}, {"REC_DATE", "20240305"},
                                 {"VENDOR_NUM", "IMPV"}, {"DEP_AMOUNT", "200"}, {"CODE", "I"}});
    auto w = open();
    w->EditSRVC_FEEEnter();
    qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "Distribute this Payment to Investors Now ?");
    w->ServPost();
    // Two entries and not four: the leftovers were replaced.
    EXPECT_EQ(entries("TOTAL_CHK"), (std::vector<std::string>{"610", "406.67"}));
    // Two deposits is the one right count here. Three would mean the leftover was kept beside the
    // new one, and one that the deposit of payment 1 was removed with it.
    EXPECT_EQ(columnOf("TRUST1", "100", "DEP_AMOUNT"), (std::vector<std::string>{"200", "200"}));
}

// Another workstation holds the trust register's header through the post: the error shows once
// nothing of the post stands, and pressing Post again posts the payment once.
TEST_F(PaymentPostingTest, APostThatFailsLeavesNothingAndPostingAgainPostsOnce)
{
    addPayment();
    auto w = open();
    w->EditSRVC_FEEEnter();
    w->State.BreakdownComputed = true;
    // lockWaits() gives access to a setting shared by the process, so it is copied here and put
    // back after the failing post. The 100 ms keep the blocked post from waiting out the normal
    // time.
    const xbase::LockWaits saved = xbase::lockWaits();
    xbase::lockWaits().brief = std::chrono::milliseconds(100);
    // The lock is held through a descriptor of the test's own, apart from the program's, and
    // closing that descriptor releases it.
    const int fd = ::open(folder.file("TRUST1.DBF").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // No waiting: nobody else should hold the header yet, so the lock must be had at once or the
    // test has no conflict to show.
    ASSERT_TRUE(xbase::lockRange(fd, xbase::lockbyte::Header, 1, xbase::LockType::Write,
                                 std::chrono::milliseconds(0), "TRUST1.DBF"));
    qvtest::prompts()
        .answer(K::YesNo, ui::Answer::Yes, "Distribute this Payment to Investors Now ?")
        .expectMessage(K::Error, "TRUST1");
    // The user says Yes and the post starts writing, then fails on the trust register. The checks
    // below cover the tables written before and after that point.
    w->PostBtnClick();
    ::close(fd);
    xbase::lockWaits() = saved;
    // No review window either: it belongs to a post that succeeded.
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(entries("INV_NUM").empty());
    EXPECT_TRUE(columnOf("TRUST1", "100", "CODE").empty());
    EXPECT_TRUE(columnOf("TAUD", "100", "ENTRY").empty());
    EXPECT_EQ(field("SERVFILE", "100", "POSTED"), "False");
    // The share's days are written by the distribution, so 0 shows that changes to existing rows
    // are rolled back and not just added rows.
    EXPECT_EQ(field("SHARE", "100", "DAYS_IN"), "0");

    // The question comes again because the payment is still unposted; the same window is used, so
    // its state must have survived the failure.
    qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "Distribute this Payment to Investors Now ?");
    w->PostBtnClick();
    EXPECT_EQ(entries("TOTAL_CHK"), (std::vector<std::string>{"610", "406.67"}));
    EXPECT_EQ(columnOf("TRUST1", "100", "DEP_AMOUNT"), (std::vector<std::string>{"200"}));
    // A single audit line: the failed attempt left none of its own.
    EXPECT_EQ(columnOf("TAUD", "100", "ENTRY"), (std::vector<std::string>{"UPDATED PAYMENT #2.0"}));
    EXPECT_EQ(field("SERVFILE", "100", "POSTED"), "True");
}

// The undo of the newest posted payment takes back all that its posting wrote: every table's
// live rows are, field for field, what they were before the payment was entered (rows marked
// deleted aside), but the audit log, which records the undo.
class PostingUndoTest : public PaymentPostingTest {
protected:
    using Rows = std::vector<std::vector<std::string>>;
    using Snapshot = std::map<std::string, Rows>;

    // Builds on the parent's loan and makes it look as if payment 1 had been posted, so that an
    // undo has earlier values to return to instead of blanks.
    void SetUp() override
    {
        PaymentPostingTest::SetUp();
        // The payment before, which the loan's fields stand on.
        addPayment({{"PMT_NUM", "1"}, {"DATE_DUE", "20240201"}, {"NEXT_DUE", "20240301"}, {"INT_PAID_2", "20240201"},
                    {"DATE_REC", "20240205"}, {"DEP_DATE", "20240205"}, {"AMT_REC", "1000"}, {"PRINCIPAL", "0"},
                    {"OTHER_VAMT", "0"}, {"NEW_BAL", "100000"}, {"POSTED", "T"}});
        // A table object of the test's own, closed at the end of SetUp(), writes the loan directly
        // to its file.
        xbase::Table loan(folder.file("LOAN.DBF"));
        loan.open();
        loan.first();
        loan.edit();
        loan.setDate("NEXT_PMT", base::Date::fromYmd(2024, 3, 1));
        loan.setDate("LAST_DEP", base::Date::fromYmd(2024, 2, 5));
        loan.setInteger("LAST_PNUM", 1);
        loan.setCurrency("LAST_PAMT", base::Currency::fromInt(1000));
        // 75,000 matches no balance of these payments, so a changed note-sale balance is easy to
        // see and the return to it cannot happen by chance.
        loan.setCurrency("NOTESEL_R", base::Currency::fromInt(75000));
        loan.post();
        // An unapplied entry of the borrower from before, which the undo leaves alone.
        folder.addRow("UNAPPLI", {{"ACCOUNT", "100"}, {"AMOUNT", "-10"}, {"CODE", "INT"}, {"DATE", "20240205"}});
    }

    // Reads each table file of the folder from disk, so it also covers tables a test does not
    // name. Rows are kept in table order, which makes a changed order count as a difference.
    Snapshot snapshot() const
    {
        Snapshot out;
        for (const auto& f : std::filesystem::directory_iterator(folder.path())) {
            std::string name = f.path().filename().string();
            // Names are brought to upper case, so a table is found again whatever the case of its
            // file name.
            std::transform(name.begin(), name.end(), name.begin(), ::toupper);
            if (f.path().extension() != ".DBF" && f.path().extension() != ".dbf")
                continue;
            // The audit log grows with the posting and again with the undo, so it can never be
            // equal; the tests check it separately.
            if (name == "TAUD.DBF")
                continue;
            xbase::Table t(f.path().string());
            // Read-only, since taking the picture must not change what it compares.
            t.open(xbase::OpenMode::ReadOnly);
            // Makes the entry even for a table without rows; otherwise expectSame() would take an
            // empty table for a missing one.
            Rows& rows = out[name];
            for (t.first(); !t.eof(); t.next()) {
                std::vector<std::string> row;
                // The field name goes in front of the value, so a failed comparison tells which
                // field differs.
                for (int i = 0; i < static_cast<int>(t.fields().size()); ++i)
                    row.push_back(t.fields()[static_cast<std::size_t>(i)].name + "=" + t.asString(i));
                rows.push_back(row);
            }
        }
        return out;
    }

    // A table made on the way counts as empty before.
    static void expectSame(const Snapshot& before, const Snapshot& after, const std::string& kind)
    {
        // Both directions are needed: this loop finds changed and added rows, the one below finds
        // a table that disappeared.
        for (const auto& [name, rows] : after) {
            const auto b = before.find(name);
            EXPECT_EQ(rows, b == before.end() ? Rows{} : b->second) << kind << ": " << name;
        }
        for (const auto& [name, rows] : before)
            EXPECT_TRUE(after.count(name)) << kind << ": " << name;
    }

    // Enters one payment and posts it the way a user would: fee step first, then Post. The window
    // is returned because undo() works in it, and it must be let go before the next one is opened.
    // Messages stay tolerated afterwards.
    std::unique_ptr<TfrmServPaym> post(qvtest::FieldValues extra, bool adding)
    {
        addPayment(std::move(extra));
        auto w = open();
        w->State.AddingPayment = adding;
        w->EditSRVC_FEEEnter();
        w->State.BreakdownComputed = true;
        qvtest::prompts().tolerateMessages();
        qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "Distribute this Payment to Investors Now ?");
        w->PostBtnClick();
        // back() is the row just added, as payment 1 before it is already posted.
        EXPECT_EQ(columnOf("SERVFILE", "100", "POSTED").back(), "True");
        return w;
    }

    void undo(TfrmServPaym& w)
    {
        // Moves to the newest payment, since deleting an older row does not take its posting back.
        data->tblServFile.last();
        qvtest::prompts().answer(K::YesCancel, ui::Answer::Yes, "ARE YOU SURE YOU WANT TO DELETE THIS PAYMENT?");
        // Goes through the navigator's Delete button, so the confirmation and the undo run
        // together as they do for a user.
        w.PaymentNav->click(ui::NavButton::Delete);
    }

    // On the account's newest row of the table.
    void setField(const char* table, const char* name, const char* value)
    {
        xbase::Table t(folder.file(std::string(table) + ".DBF"));
        t.open();
        std::uint32_t newest = 0;
        // Keeps the last matching record number. In UNAPPLI this passes over the old -10 entry and
        // lands on the one the posting wrote.
        for (t.first(); !t.eof(); t.next())
            if (t.asString("ACCOUNT") == "100")
                newest = t.recNo();
        // Record numbers start at 1, so 0 means no row was found. The assertion leaves this
        // helper, but not the test that called it.
        ASSERT_NE(newest, 0u) << table;
        t.go(newest);
        t.edit();
        // PAID is a logical field and takes a boolean; the other field set here, CLEARED, is text.
        if (std::string(name) == "PAID")
            t.setBoolean(name, std::string(value) == "T");
        else
            t.setString(name, value);
        t.post();
    }
};

TEST_F(PostingUndoTest, AnUndoTakesBackEveryTableThePostingChanged)
{
    // One kind of payment: the fields laid over the default row, whether it counts as added, and
    // whether the loan is first made a note sale.
    struct Case {
        const char* kind;
        qvtest::FieldValues row;
        bool adding;
        bool noteSale = false;
    } cases[] = {
        {"impound", {}, false},
        {"unapplied", {{"OTHER_OWED", "-128.61"}, {"PAST_CODE", "INT"}, {"COMMENTS", "short interest"}}, true},
        {"on time", {{"OTHER_VAMT", "0"}, {"AMT_REC", "1100"}}, false},
        {"late", {{"OTHER_VAMT", "0"}, {"LATE_FEES", "50"}, {"AMT_REC", "1150"}, {"PAST_DUE", "12.5"}}, false},
        {"short",
         {{"OTHER_VAMT", "0"}, {"AMT_REC", "900"}, {"INTEREST", "900"}, {"PRINCIPAL", "0"}, {"INT_OWED", "100"},
          {"PRINC_OWED", "100"}, {"OTHER_OWED", "200"}, {"PAST_DUE", "200"}, {"PAST_CODE", "INT"},
          {"NEW_BAL", "100000"}, {"LOAN_STAT", "P"}},
         true},
        // An existing note sold on: the fee step moves its note-sale balance and unpaid-interest
        // date forward before the posting begins; the undo puts back what they were before.
        {"note sale", {{"OTHER_VAMT", "0"}, {"AMT_REC", "1100"}}, false, true},
    };
    // The cases run one after another on the same folder, each starting from what the undo before
    // it restored. The note sale comes last because it changes the loan for good.
    for (const Case& c : cases) {
        if (c.noteSale) {
            // The inner block closes this table before the snapshot is taken and the window
            // opened.
            xbase::Table loan(folder.file("LOAN.DBF"));
            loan.open();
            loan.first();
            loan.edit();
            loan.setBoolean("EXNOTE", true);
            loan.setBoolean("NOTESEL_D", true);
            loan.setDate("NOTEUPI_T", base::Date::fromYmd(2024, 1, 15));
            loan.post();
        }
        const Snapshot before = snapshot();
        auto w = post(c.row, c.adding);
        // The posting wrote where the undo must reach.
        EXPECT_EQ(field("SHARE", "100", "DAYS_IN"), "30") << c.kind;
        // Shows that the posting did move the balance; without this, an undo that did nothing
        // could pass.
        EXPECT_NE(field("LOAN", "100", "NOTESEL_R"), "75000") << c.kind;
        if (std::string(c.kind) == "impound") {
            EXPECT_EQ(columnOf("TRUST1", "100", "DEP_AMOUNT"), (std::vector<std::string>{"200"}));
        }
        if (std::string(c.kind) == "unapplied") {
            // A negative OTHER_OWED goes to the unapplied entries with its sign, behind the -10
            // from before.
            EXPECT_EQ(columnOf("UNAPPLI", "100", "AMOUNT"), (std::vector<std::string>{"-10", "-128.61"}));
        }
        if (std::string(c.kind) == "short") {
            EXPECT_EQ(columnOf("UNAPPLI", "100", "AMOUNT"), (std::vector<std::string>{"-10", "200"}));
            EXPECT_EQ(field("LOAN", "100", "LOAN_STAT"), "P");
        }
        if (c.noteSale) {
            EXPECT_EQ(field("LOAN", "100", "NOTEUPI_T"), "03/01/2024");
            // 99,900 is the payment's NEW_BAL and also the sum of the investors' balances, 59,940
            // + 39,960.
            EXPECT_EQ(field("LOAN", "100", "NOTESEL_R"), "99900");
        }
        // Each field is recorded once, with its value from before the first change, however
        // many steps of the posting (the fee step, the distribution) changed it.
        {
            // The four columns are read in the same row order, so one index gives the table,
            // record, field and old value of a single record.
            const auto tables = columnOf("POSTUNDO", "100", "TBL"), recs = columnOf("POSTUNDO", "100", "REC");
            const auto fields = columnOf("POSTUNDO", "100", "FIELD"), values = columnOf("POSTUNDO", "100", "VALUE");
            // The key joins table, record number and field, for example "LOAN.DBF 1 NOTESEL_R".
            // emplace() reports false for a key already there, which is how a second record of the
            // same field is found.
            std::map<std::string, std::string> recorded;
            for (std::size_t i = 0; i < fields.size(); ++i) {
                // Records without a field name hold no old value and are passed over.
                if (!fields[i].empty()) {
                    EXPECT_TRUE(recorded.emplace(tables[i] + " " + recs[i] + " " + fields[i], values[i]).second)
                        << c.kind << ": " << tables[i] << " " << fields[i] << " recorded twice";
                }
            }
            EXPECT_EQ(recorded.count("LOAN.DBF 1 NOTESEL_R"), 1u) << c.kind;
            if (c.noteSale) {
                // 75,000.00 is the value from before the fee step. Had a later step replaced the
                // record, it would hold a balance already moved, and the undo would return to
                // that.
                EXPECT_EQ(recorded["LOAN.DBF 1 NOTESEL_R"], "75000.00") << c.kind;
            }
        }
        undo(*w);
        // The window is closed and its events are run before the files are read, so nothing of it
        // is still to be written.
        w.reset();
        settle();
        // This covers the undo records too: POSTUNDO must have no live rows left, whether it
        // existed before or was made by the posting.
        expectSame(before, snapshot(), c.kind);
        EXPECT_EQ(columnOf("TAUD", "100", "ADD_EDIT").back(), "DEL") << c.kind;
    }
}

TEST_F(PostingUndoTest, WhatCanNoLongerBeTakenBackStopsTheUndoBeforeAnyChange)
{
    // This payment leaves both rows the cases need: the default 200.00 impound deposit and an
    // unapplied entry of -128.61.
    auto w = post({{"OTHER_OWED", "-128.61"}, {"PAST_CODE", "INT"}}, true);
    struct Case {
        const char* table;
        const char* name;
        const char* value;
        const char* message;
    } cases[] = {
        {"TRUST1", "CLEARED", "X",
         "The impound deposit of 200.00 \"Monthly Impounds\" in IMPOUNDS was cleared in a reconciliation."},
        {"UNAPPLI", "PAID", "T", "The unapplied entry of -128.61 \"INT\" was used by a later payment."},
    };
    for (const Case& c : cases) {
        // The obstacle is set before the snapshot, so the comparison shows what the refused undo
        // did and not what the test changed.
        setField(c.table, c.name, c.value);
        const Snapshot before = snapshot();
        const auto audit = columnOf("TAUD", "100", "ENTRY");
        // post() left messages tolerated. That is switched off here, so a warning other than the
        // expected one does not slip through.
        qvtest::prompts().tolerateMessages(false);
        // The confirmation is not scripted: the refusal must come before the user is asked whether
        // to delete.
        qvtest::prompts().expectMessage(K::Warning, c.message);
        data->tblServFile.last();
        w->PaymentNav->click(ui::NavButton::Delete);
        EXPECT_EQ(qvtest::prompts().pending(), 0u) << c.table;
        expectSame(before, snapshot(), c.table);
        // The snapshot leaves out the audit log, so it is compared here: a refused undo records
        // nothing.
        EXPECT_EQ(columnOf("TAUD", "100", "ENTRY"), audit) << c.table;
        // Takes the obstacle away again, so the next case is stopped by its own one alone and the
        // final undo can go through.
        setField(c.table, c.name, c.name == std::string("PAID") ? "F" : "");
    }
    // Both standing again: the undo goes through.
    qvtest::prompts().tolerateMessages();
    undo(*w);
    EXPECT_EQ(columnOf("SERVFILE", "100", "PMT_NUM"), (std::vector<std::string>{"1"}));
    EXPECT_TRUE(columnOf("TRUST1", "100", "CODE").empty());
    // The -10 from before the payment stays; just the entry the posting added is gone.
    EXPECT_EQ(columnOf("UNAPPLI", "100", "AMOUNT"), (std::vector<std::string>{"-10"}));
}

// A payment added in the window has no record number while the fee step moves the loan: what the
// step overwrote is kept all the same, and taken back with the rest of the posting.
TEST_F(PostingUndoTest, AnExistingNoteAddedAsANewPaymentIsTakenBackWhole)
{
    {
        // Closed with the block, before the snapshot and the window.
        xbase::Table loan(folder.file("LOAN.DBF"));
        loan.open();
        loan.first();
        loan.edit();
        loan.setBoolean("EXNOTE", true);
        loan.setBoolean("NOTESEL_D", true);
        loan.setDate("NOTEUPI_T", base::Date::fromYmd(2024, 1, 15));
        loan.setInteger("GRACE_DAYS", 10);  // paid within its grace: no late charge asked
        loan.post();
    }
    const Snapshot before = snapshot();
    auto w = open();
    qvtest::prompts().tolerateMessages();
    // Adds the row as a user would. It is still unsaved, in Insert state, when the fee step runs,
    // unlike the rows addPayment() writes to the file.
    w->AddPmtBtnClick();
    xbase::Table& row = data->tblServFile;
    ASSERT_EQ(row.state(), xbase::State::Insert);
    // The new number follows payment 1 of SetUp().
    ASSERT_EQ(row.asInteger("PMT_NUM"), 2);
    row.setDate("INT_PAID_2", base::Date::fromYmd(2024, 3, 1));
    row.setCurrency("AMT_REC", base::Currency::fromInt(1100));
    // Leaving the amount field works out the breakdown, so BreakdownComputed need not be set by
    // hand as in post().
    w->AMT_REC_Exit_INTEREST_Enter(w->EditAMT_REC);
    w->EditSRVC_FEEEnter();
    // The loan has moved already, although the payment row is not posted: 75,000 became 99,900.
    // These are the values the undo must find kept.
    EXPECT_EQ(field("LOAN", "100", "NOTESEL_R"), "99900");
    EXPECT_EQ(field("LOAN", "100", "NOTEUPI_T"), "03/01/2024");
    qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "Distribute this Payment to Investors Now ?");
    // Presses the button itself and does not call its handler, so the button has to be wired and
    // enabled by the steps before.
    w->PostBtn->click();
    ASSERT_EQ(columnOf("SERVFILE", "100", "POSTED").back(), "True");
    undo(*w);
    w.reset();
    settle();
    expectSame(before, snapshot(), "added");
}

// The records of a payment go once it can no longer be taken back: when a newer payment of the
// account is posted after its checks were paid, or when its row goes without its posting being
// taken back (an older row deleted). A payment whose checks are not paid keeps them.
TEST_F(PostingUndoTest, ThePostingRecordsOfAPaymentPaidOutAndFollowedGo)
{
    // Counts the POSTUNDO rows of one payment by its number as text. The whole column is read from
    // the folder, which here holds one account.
    auto records = [&](const char* pmtNum) {
        const std::vector<std::string> numbers = folder.column("POSTUNDO", "PMT_NUM");
        return std::count(numbers.begin(), numbers.end(), std::string(pmtNum));
    };
    // Sets PRINTED, the mark that a payment's checks were paid, directly in the file; the window
    // is closed before this is used.
    auto markPaid = [&](int pmtNum) {
        xbase::Table sf(folder.file("SERVFILE.DBF"));
        sf.open();
        for (sf.first(); !sf.eof(); sf.next())
            if (sf.asInteger("PMT_NUM") == pmtNum) {
                sf.edit();
                sf.setBoolean("PRINTED", true);
                sf.post();
            }
    };
    auto w = post({{"OTHER_OWED", "-128.61"}, {"PAST_CODE", "INT"}}, true);
    // Kept to compare with the count after payment 3, which must be the same to the row.
    const long second = records("2");
    EXPECT_GT(second, 3);  // the loan's fields, the shares' days, the deposit, the unapplied entry
    w.reset();
    // Payment 3 while payment 2's checks are not paid: both keep their records.
    w = post({{"PMT_NUM", "3"}, {"DATE_DUE", "20240401"}, {"NEXT_DUE", "20240501"}, {"INT_PAID_2", "20240401"},
              {"DATE_REC", "20240405"}, {"DEP_DATE", "20240405"}, {"OLD_BAL", "99900"}, {"NEW_BAL", "99800"}},
             false);
    // Payment 2 is followed by a newer one but not paid out, and both conditions are needed before
    // its records go.
    EXPECT_EQ(records("2"), second);
    EXPECT_GT(records("3"), 0);
    // Payment 2 deleted while it is not the newest: its records go with its row.
    for (data->tblServFile.first(); data->tblServFile.asInteger("PMT_NUM") != 2; data->tblServFile.next()) {
    }
    // The same question as for an undo, yet here the row goes and its posting stays: the deposit
    // of payment 2 is still counted at the end.
    qvtest::prompts().answer(K::YesCancel, ui::Answer::Yes, "ARE YOU SURE YOU WANT TO DELETE THIS PAYMENT?");
    w->PaymentNav->click(ui::NavButton::Delete);
    EXPECT_EQ(columnOf("SERVFILE", "100", "PMT_NUM"), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(records("2"), 0);
    w.reset();
    // Payment 3 is now paid out but still has its records; they go when payment 4 is posted.
    markPaid(3);
    // Payment 4 after both were paid out: only its own records stay.
    w = post({{"PMT_NUM", "4"}, {"DATE_DUE", "20240501"}, {"NEXT_DUE", "20240601"}, {"INT_PAID_2", "20240501"},
              {"DATE_REC", "20240505"}, {"DEP_DATE", "20240505"}, {"OLD_BAL", "99800"}, {"NEW_BAL", "99700"}},
             false);
    EXPECT_EQ(records("2"), 0);
    EXPECT_EQ(records("3"), 0);
    EXPECT_GT(records("4"), 0);
    // The undo of payment 4 still takes back all it wrote.
    EXPECT_EQ(columnOf("TRUST1", "100", "DEP_AMOUNT").size(), 3u);
    // Three deposits of 200.00 stand from payments 2, 3 and 4, and the undo removes just the last,
    // together with the records of payment 4.
    undo(*w);
    EXPECT_EQ(columnOf("TRUST1", "100", "DEP_AMOUNT").size(), 2u);
    EXPECT_EQ(records("4"), 0);
}

} // namespace
