// The payment window on a fixture data folder: the rows it lists and repairs, the new row
// "Add Payment" makes, cancel, the undo of a payment and closing while a row is open.
#include "servicing/ServPaym.h"

#include "ServicingFixture.h"

#include "ui/DbNavigator.h"
#include "xbase/Table.h"

#include "ui/DbGrid.h"

#include <QLabel>
#include <QPushButton>

#include <map>

namespace {

using servtest::K;
using ui::NavButton;

// Drives the payment window against table files written by each test. A test stores its rows,
// calls open(), then acts through AddPmtBtnClick or PaymentNav, and checks the window's State, the
// open row through rows() and the stored files through field, columnOf and number. The window and
// the test share tblServFile, so moving its cursor picks the row the next click works on. Messages
// and answers have to be queued in qvtest::prompts() before the call that raises them.
class ServPaymTest : public servtest::ServicingTest {
protected:
    void SetUp() override
    {
        ServicingTest::SetUp();
        // IMPV comes back as OTHER_V of the new row in the carry-over test, whose history rows
        // name no vendor.
        folder.setCompany({{"DEF_GRACE", "5"}, {"IMP_VENDOR", "IMPV"}});
        folder.addRow("BORROWER", {{"ACCOUNT", "100"}, {"F_NAME", "Ann"}, {"L_NAME", "Lee"}});
        folder.addRow("PROPERTY", {{"ACCOUNT", "100"}});
    }

    // Values in extra win over the defaults: {"REM_BAL", "98000.5"} replaces the 100000, while
    // {"PIPESTAT", "P"} matches no default and is appended. Call it before open().
    void addLoan(qvtest::FieldValues extra = {})
    {
        qvtest::FieldValues loan = {{"ACCOUNT", "100"},      {"LOANAMT", "100000"},      {"REM_BAL", "100000"},
                                    {"PAYMENT", "1000"},     {"DATE_FUND", "20240110"},  {"DATE_PMT_1", "20240210"},
                                    {"PER_PERIOD", "Monthly"}, {"NOTEUPI", "55"},        {"RATE", "12"},
                                    {"TYPE_LOAN", "I"},      {"LOAN_STAT", "C"},         {"INT_PAID_2", "20240131"}};
        for (auto& e : extra) {
            bool replaced = false;
            for (auto& l : loan)
                if (l.first == e.first) {
                    l.second = e.second;
                    replaced = true;
                }
            // Appending just the unmatched names keeps a field from appearing twice in the row.
            if (!replaced)
                loan.push_back(e);
        }
        folder.addRow("LOAN", loan);
    }

    // Two payments: the second is the newest and was distributed.
    void addHistory()
    {
        folder.addRow("SERVFILE", {{"ACCOUNT", "100"}, {"PMT_NUM", "1"}, {"DATE_DUE", "20240131"},
                                   {"NEXT_DUE", "20240229"}, {"DATE_REC", "20240201"}, {"DEP_DATE", "20240201"},
                                   {"INT_PAID_2", "20240131"}, {"NEW_BAL", "99000"}, {"AMT_REC", "1000"},
                                   {"PAST_DUE", "0"}, {"LOAN_STAT", "C"}, {"POSTED", "T"}, {"LAST_REC", "F"}});
        // Its dates differ on purpose: due February 29, received March 2, deposited March 3. A
        // test can so tell which one a new row or the loan took over. NEW_BAL 98000.5 likewise
        // differs from the loan's default balance.
        folder.addRow("SERVFILE", {{"ACCOUNT", "100"}, {"PMT_NUM", "2"}, {"DATE_DUE", "20240229"},
                                   {"NEXT_DUE", "20240331"}, {"DATE_REC", "20240302"}, {"DEP_DATE", "20240303"},
                                   {"INT_PAID_2", "20240229"}, {"NEW_BAL", "98000.5"}, {"AMT_REC", "1000.25"},
                                   {"PAST_DUE", "12.5"}, {"OTHER_VAMT", "150"}, {"COMMENTS", "R: wire it"},
                                   {"LOAN_STAT", "C"}, {"POSTED", "T"}, {"LAST_REC", "T"}});
    }

    // Account, investor and payment number are the parts that vary, so a test can store near
    // misses that differ from a deleted payment's entries in just one of them.
    void addCheckEntry(const char* account, const char* inv, int pmtNum)
    {
        folder.addRow("CHK_FILE", {{"ACCOUNT", account}, {"INV_NUM", inv}, {"PMT_NUM", std::to_string(pmtNum)},
                                   {"PMT_NUM_2", "0"}, {"INTEREST", "10"}});
    }

    std::unique_ptr<TfrmServPaym> open()
    {
        // The account has to be set before the window is constructed and shown. Messages raised on
        // opening must be queued before this helper is called.
        data->CurAccount = "100";
        auto w = std::make_unique<TfrmServPaym>();
        w->show();
        settle();
        return w;
    }

    // The leading "0" lets an empty field read as 0, where std::stod would throw on an empty
    // string; "1000.25" becomes "01000.25" with the same value. Use it for amounts that are not
    // negative: "0-50" would stop at the minus sign and read as 0.
    double number(const char* table, const char* name) const { return std::stod("0" + field(table, "100", name)); }

    xbase::Table& rows() const { return data->tblServFile; }
};

// With no payment stored, the due date is the loan's DATE_PMT_1, February 10, and the next one
// falls a month later. January 10, the funding date, serves as both the previous paid date and the
// previous due date.
TEST_F(ServPaymTest, TheFirstPaymentStartsFromTheLoan)
{
    addLoan();
    auto w = open();
    EXPECT_TRUE(w->AddPmtBtn->isEnabled());
    EXPECT_EQ(w->windowTitle(), "Loan Servicing Payments");
    EXPECT_EQ(w->lblBorrName->text(), "Ann Lee");
    w->AddPmtBtnClick();
    xbase::Table& t = rows();
    ASSERT_EQ(t.state(), xbase::State::Insert);
    EXPECT_TRUE(w->State.AddingPayment);
    EXPECT_EQ(t.asString("ACCOUNT"), "100");
    EXPECT_EQ(t.asInteger("PMT_NUM"), 1);
    EXPECT_EQ(t.asDate("DATE_DUE"), base::Date::fromYmd(2024, 2, 10));
    EXPECT_EQ(t.asDate("NEXT_DUE"), base::Date::fromYmd(2024, 3, 10));
    EXPECT_EQ(t.asCurrency("OLD_BAL"), base::Currency::fromInt(100000));
    EXPECT_EQ(t.asCurrency("NEW_BAL"), base::Currency::fromInt(100000));
    EXPECT_EQ(t.asDate("PREV_PD"), base::Date::fromYmd(2024, 1, 10));
    EXPECT_EQ(w->State.PreviousDueDate, base::Date::fromYmd(2024, 1, 10));
    // Today on the set clock, and the company's five grace days for the hold.
    EXPECT_EQ(t.asDate("DATE_REC"), base::Date::fromYmd(2024, 3, 5));
    EXPECT_EQ(t.asDate("DEP_DATE"), base::Date::fromYmd(2024, 3, 5));
    EXPECT_EQ(t.asDate("HOLD_DATE"), base::Date::fromYmd(2024, 3, 10));
    EXPECT_EQ(t.asString("USER"), "ADMIN");
    EXPECT_EQ(t.asString("BORR_LNAME"), "Lee");
    EXPECT_TRUE(t.asBoolean("LAST_REC"));
    EXPECT_FALSE(t.asBoolean("POSTED"));
    // The loan starts with 55 here, so the 0 shows that the loan record is already written while
    // the payment row is still unposted.
    EXPECT_EQ(number("LOAN", "NOTEUPI"), 0);
    // The browsing controls wait until the payment is posted or cancelled.
    EXPECT_FALSE(w->CloseBtn->isEnabled());
    EXPECT_FALSE(w->SelectBtn->isEnabled());

    qvtest::prompts().expectMessage(K::Warning, "You Are In The Process of Entering Payment");
    // FormClose refuses by returning false while the row is open; the same call returns true at
    // the end, after the cancel.
    EXPECT_FALSE(w->FormClose());
    qvtest::prompts().expectMessage(K::Warning, "You must post or cancel the payment first!");
    w->PaymentNav->click(NavButton::Insert);

    // Cancel gives the row up and puts the next payment back to the first payment date.
    data->tblLoans.edit();
    // A date far from any the window would compute, so that 02/10/2024 below can come only from
    // the cancel's own write.
    data->tblLoans.setDate("NEXT_PMT", base::Date::fromYmd(2030, 1, 1));
    data->tblLoans.post();
    w->PaymentNav->click(NavButton::Cancel);
    EXPECT_EQ(t.state(), xbase::State::Browse);
    EXPECT_FALSE(w->State.AddingPayment);
    EXPECT_TRUE(columnOf("SERVFILE", "100", "PMT_NUM").empty());
    // Dates go into the fixture as YYYYMMDD but field() gives them back as MM/DD/YYYY.
    EXPECT_EQ(field("LOAN", "100", "NEXT_PMT"), "02/10/2024");
    EXPECT_TRUE(w->FormClose());
    // A close that goes through also clears this flag in the shared data object.
    EXPECT_FALSE(data->PaymentWindowOpen);
}

// The newest row has number 2, so the new one gets 3. Its due date is that row's NEXT_DUE, March
// 31, and its next due date is April 30, the last day of the shorter month.
TEST_F(ServPaymTest, ANewPaymentCarriesOverTheNewestRow)
{
    addLoan({{"DRE_IMP_MO", "150"}, {"NEXT_PMT", "20240331"}});
    addHistory();
    auto w = open();
    w->AddPmtBtnClick();
    xbase::Table& t = rows();
    ASSERT_EQ(t.state(), xbase::State::Insert);
    EXPECT_EQ(t.asInteger("PMT_NUM"), 3);
    EXPECT_EQ(t.asDate("DATE_DUE"), base::Date::fromYmd(2024, 3, 31));
    EXPECT_EQ(t.asDate("NEXT_DUE"), base::Date::fromYmd(2024, 4, 30));
    // Taken from the newest row's NEW_BAL: the loan's own REM_BAL is still 100000 in this test.
    EXPECT_EQ(t.asCurrency("OLD_BAL"), base::Currency::parse("98000.50"));
    // The previous paid date follows DATE_REC, March 2, while PreviousDueDate below matches the
    // row's DATE_DUE, February 29.
    EXPECT_EQ(t.asDate("PREV_PD"), base::Date::fromYmd(2024, 3, 2));
    EXPECT_EQ(w->State.PreviousDueDate, base::Date::fromYmd(2024, 2, 29));
    EXPECT_EQ(w->State.PriorRow.PAST_DUE, base::Currency::parse("12.5"));
    EXPECT_EQ(t.asString("COMMENTS"), "R: wire it");
    EXPECT_EQ(t.asCurrency("OTHER_VAMT"), base::Currency::fromInt(150));
    EXPECT_EQ(t.asString("OTHER_V"), "IMPV");
    EXPECT_EQ(w->State.PaymentStatus, 'C');
    w->PaymentNav->click(NavButton::Cancel);
    // With history present, the cancel puts back March 31, the newest row's NEXT_DUE, and not the
    // first payment date.
    EXPECT_EQ(field("LOAN", "100", "NEXT_PMT"), "03/31/2024");

    // The next due date by the loan's frequency, from the newest row's next due date.
    struct Case {
        const char* period;
        base::Date next;
    } cases[] = {
        {"Bi Monthly", base::Date::fromYmd(2024, 4, 15)},
        {"Quarterly", base::Date::fromYmd(2024, 6, 30)},
        {"Semi Annual", base::Date::fromYmd(2024, 9, 30)},
    };
    // Counted from March 31: "Bi Monthly" is half a month and gives April 15, while three and six
    // months land on the 30th because June and September have no 31st. The cancel at the end of
    // each round discards the new row, so the next round starts from payment 2 again.
    for (const Case& c : cases) {
        data->tblLoans.edit();
        data->tblLoans.setString("PER_PERIOD", c.period);
        data->tblLoans.setString("MISC_4", "P: on the check");
        data->tblLoans.post();
        w->AddPmtBtnClick();
        ASSERT_EQ(t.state(), xbase::State::Insert) << c.period;
        EXPECT_EQ(t.asDate("NEXT_DUE"), c.next) << c.period;
        // The loan's MISC_4 text now takes the place of the comment carried over from the newest
        // row.
        EXPECT_EQ(t.asString("COMMENTS"), "P: on the check");
        w->PaymentNav->click(NavButton::Cancel);
    }
}

// PIPESTAT "P" blocks payments. The message comes while the window opens, so it is expected before
// open().
TEST_F(ServPaymTest, APaidOffLoanTakesNoPayment)
{
    addLoan({{"PIPESTAT", "P"}});
    qvtest::prompts().expectMessage(K::Information, "This Loan is marked Paid Off. Status can be changed in Borrower Input.");
    auto w = open();
    EXPECT_FALSE(w->AddPmtBtn->isEnabled());
    EXPECT_FALSE(w->PaymentNav->isEnabled());
    EXPECT_FALSE(w->EdtUnaBtn->isEnabled());
}

TEST_F(ServPaymTest, ActivationRepairsBlankRowsAndLeavesOneNewestMark)
{
    addLoan();
    folder.addRow("SERVFILE", {{"ACCOUNT", ""}, {"PMT_NUM", "7"}});
    addHistory();
    folder.addRow("SHARE", {{"ACCOUNT", ""}, {"INV_NUM", "X"}});
    folder.addRow("SHARE", {{"ACCOUNT", "100"}, {"INV_NUM", "I1"}});
    // Both rows marked newest, as a crash can leave them.
    {
        // A separate table object on the same file, confined to this block so that it is gone
        // before the window opens. The blank row gets the mark too.
        xbase::Table t(folder.file("SERVFILE.DBF"));
        t.open();
        for (t.first(); !t.eof(); t.next()) {
            t.edit();
            t.setBoolean("LAST_REC", true);
            t.post();
        }
    }
    qvtest::prompts().expectMessage(K::Information, "Blank ServFile record deleted");
    qvtest::prompts().expectMessage(K::Information, "Blank Share record deleted");
    auto w = open();
    // folder.column reads the whole file, so a surviving blank row would show up; columnOf looks
    // at account 100 alone.
    EXPECT_EQ(folder.column("SERVFILE", "ACCOUNT"), (std::vector<std::string>{"100", "100"}));
    // The mark stays on payment 2, the highest number, and is taken off payment 1.
    EXPECT_EQ(columnOf("SERVFILE", "100", "LAST_REC"), (std::vector<std::string>{"False", "True"}));
    EXPECT_EQ(folder.column("SHARE", "ACCOUNT"), (std::vector<std::string>{"100"}));
    EXPECT_FALSE(w->State.NoPaymentRows);
    EXPECT_EQ(w->DueDateGrid->rows(), 2);
}

// The loan starts with payment 2's figures. After the undo each checked field holds payment 1's
// value: NEXT_PMT its NEXT_DUE, REM_BAL its NEW_BAL of 99000, LAST_PAMT its AMT_REC of 1000.
TEST_F(ServPaymTest, UndoingTheNewestPaymentRestoresTheLoanFromThePreviousRow)
{
    addLoan({{"DRE_IMP_MO", "150"}, {"NEXT_PMT", "20240331"}, {"REM_BAL", "98000.5"}, {"PAST_DUE", "12.5"},
             {"LAST_PNUM", "2"}, {"LAST_PAMT", "1000.25"}, {"LAST_DEP", "20240303"}, {"INT_PAID_2", "20240229"}});
    addHistory();
    // Payment 2 has entries for two investors, and both must go. The other two entries share an
    // investor with it but differ in payment number or account, and must stay.
    addCheckEntry("100", "I1", 1);
    addCheckEntry("100", "I1", 2);
    addCheckEntry("100", "I2", 2);
    addCheckEntry("200", "I1", 2);
    auto w = open();
    // Delete works on the current row, so the cursor has to stand on the newest payment first.
    rows().last();
    qvtest::prompts().answer(K::YesCancel, ui::Answer::Yes, "ARE YOU SURE YOU WANT TO DELETE THIS PAYMENT?");
    // Payment 2 carries OTHER_VAMT 150. Payment 1 has none, and its deletion below expects no such
    // warning.
    qvtest::prompts().expectMessage(K::Warning, "Verify Impound Transactions in Other Bank Accounts");
    w->PaymentNav->click(NavButton::Delete);
    EXPECT_EQ(columnOf("SERVFILE", "100", "PMT_NUM"), (std::vector<std::string>{"1"}));
    EXPECT_EQ(columnOf("SERVFILE", "100", "LAST_REC"), (std::vector<std::string>{"True"}));
    EXPECT_EQ(field("LOAN", "100", "NEXT_PMT"), "02/29/2024");
    EXPECT_EQ(field("LOAN", "100", "INT_PAID_2"), "01/31/2024");
    EXPECT_EQ(field("LOAN", "100", "LAST_DEP"), "02/01/2024");
    EXPECT_EQ(number("LOAN", "REM_BAL"), 99000);
    EXPECT_EQ(number("LOAN", "PAST_DUE"), 0);
    EXPECT_EQ(number("LOAN", "LAST_PNUM"), 1);
    EXPECT_EQ(number("LOAN", "LAST_PAMT"), 1000);
    // Exactly the deleted payment's own entries are gone.
    EXPECT_EQ(columnOf("CHK_FILE", "100", "PMT_NUM"), (std::vector<std::string>{"1"}));
    EXPECT_EQ(columnOf("CHK_FILE", "200", "PMT_NUM"), (std::vector<std::string>{"2"}));
    // The table is shared, so the deletion must leave it in this index order for whoever reads it
    // next.
    EXPECT_EQ(data->tblChkFile.indexTag(), "INV_NUM");
    EXPECT_EQ(field("TAUD", "100", "ENTRY"), "DELETED PAYMENT #2.0");
    EXPECT_EQ(field("TAUD", "100", "ADD_EDIT"), "DEL");

    // And the only one left: the loan is unpaid again, its last-payment fields cleared.
    rows().last();
    qvtest::prompts().answer(K::YesCancel, ui::Answer::Yes, "ARE YOU SURE");
    w->PaymentNav->click(NavButton::Delete);
    EXPECT_TRUE(columnOf("SERVFILE", "100", "PMT_NUM").empty());
    EXPECT_TRUE(w->State.NoPaymentRows);
    // With no earlier row to copy from, the values come from the loan itself: interest paid to the
    // funding date, next payment on DATE_PMT_1, balance equal to LOANAMT.
    EXPECT_EQ(field("LOAN", "100", "INT_PAID_2"), "01/10/2024");
    EXPECT_EQ(field("LOAN", "100", "NEXT_PMT"), "02/10/2024");
    EXPECT_EQ(field("LOAN", "100", "LOAN_STAT"), "C");
    EXPECT_EQ(number("LOAN", "REM_BAL"), 100000);
    EXPECT_EQ(number("LOAN", "PAST_DUE"), 0);
    EXPECT_EQ(field("LOAN", "100", "LAST_DEP"), "");
    // number() reads an empty field as 0, so this accepts a cleared field as well as a stored
    // zero.
    EXPECT_EQ(number("LOAN", "LAST_PNUM"), 0);
    EXPECT_EQ(number("LOAN", "LAST_PAMT"), 0);
    EXPECT_TRUE(columnOf("CHK_FILE", "100", "PMT_NUM").empty());
}

// A paid-out payment is not undone behind its checks: while an investor check stands unvoided or
// the broker check still includes a fee, the undo names them and changes nothing; once they are
// voided in the check history, the undo goes on as for any paid-out payment.
TEST_F(ServPaymTest, APaidOutPaymentIsNotUndoneBehindItsChecks)
{
    addLoan();
    addHistory();
    // Each row belongs to payment 2. A total other than 0 means the investor's check stands; a fee
    // check number other than 0 means the broker check includes the fee.
    auto hist = [this](const char* inv, const char* num, const char* total, const char* fee, const char* feeCheck) {
        folder.addRow("CHK_HIST", {{"ACCOUNT", "100"}, {"INV_NUM", inv}, {"PMT_NUM", "2"}, {"PMT_NUM_2", "0"},
                                   {"CHK_NUM", num}, {"TOTAL_CHK", total}, {"SRVC_FEE", fee}, {"SRVC_FEE_C", feeCheck}});
    };
    // A1 fails on both counts and yields two lines of the message; B2, with a total of 0, yields
    // just the fee line. Check 4001 belongs to payment 1 and is not named.
    hist("A1", "5001", "567.17", "50", "5003");
    hist("B2", "5002", "0", "33.33", "5003");  // voided, its fee still in the broker check
    folder.addRow("CHK_HIST", {{"ACCOUNT", "100"}, {"INV_NUM", "A1"}, {"PMT_NUM", "1"}, {"PMT_NUM_2", "0"},
                               {"CHK_NUM", "4001"}, {"TOTAL_CHK", "500"}});  // an earlier payment's
    folder.setCompany({{"DEF_ACCT", ""}});
    auto w = open();
    rows().last();
    rows().edit();
    // PRINTED marks the payment as paid out. It is posted before the click so that the table is
    // back in browse state.
    rows().setBoolean("PRINTED", true);
    rows().post();
    qvtest::prompts().expectMessage(
        K::Warning, "This payment was paid out and cannot be deleted while its checks stand:\r"
                    "Check 5001 to investor A1 for 567.17 is not voided.\r"
                    "Broker check 5003 still includes the fee of 50.00 from investor A1.\r"
                    "Broker check 5003 still includes the fee of 33.33 from investor B2.\r"
                    "Void them in Check Adjustment first.");
    w->PaymentNav->click(NavButton::Delete);
    // Nothing left in the queue proves that the warning was shown. No answer was queued, because
    // the refusal comes before the delete question.
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
    EXPECT_EQ(columnOf("SERVFILE", "100", "PMT_NUM"), (std::vector<std::string>{"1", "2"}));
    // An undo would have written payment 1's 99000 here.
    EXPECT_EQ(number("LOAN", "REM_BAL"), 100000);
    EXPECT_TRUE(columnOf("TAUD", "100", "ENTRY").empty());

    // Voided in the check history: the undo asks as before.
    xbase::Table& h = data->tblChkHist;
    data->AcquireTable(h);
    // The filter leaves check 4001 of payment 1 standing, and that does not hold up the undo of
    // payment 2.
    for (h.first(); !h.eof(); h.next())
        if (h.asInteger("PMT_NUM") == 2) {
            h.edit();
            // Both fields must be cleared: the total lifts the investor check line, the fee check
            // number lifts the broker lines. SRVC_FEE keeps its amount, which alone does not block
            // the undo.
            h.setCurrency("TOTAL_CHK", {});
            h.setInteger("SRVC_FEE_C", 0);
            h.post();
        }
    data->ReleaseTable(h);
    rows().last();
    // Other messages may appear unnamed here; the delete question still needs its queued answer.
    qvtest::prompts().tolerateMessages();
    qvtest::prompts().answer(K::YesCancel, ui::Answer::Yes, "ARE YOU SURE YOU WANT TO DELETE THIS PAYMENT?");
    w->PaymentNav->click(NavButton::Delete);
    EXPECT_EQ(columnOf("SERVFILE", "100", "PMT_NUM"), (std::vector<std::string>{"1"}));
}

TEST_F(ServPaymTest, DeletingAnOlderRowChangesNoLoanFieldAndACancelledQuestionNothing)
{
    addLoan({{"NEXT_PMT", "20240331"}, {"REM_BAL", "98000.5"}});
    addHistory();
    addCheckEntry("100", "I1", 1);
    addCheckEntry("100", "I1", 2);
    auto w = open();
    std::map<std::string, std::vector<std::string>> before;
    // Snapshots taken before either click, compared as stored text at the end, so any write to
    // these loan fields shows.
    for (const char* f : {"NEXT_PMT", "REM_BAL", "PAST_DUE", "INT_PAID_2", "LAST_PNUM", "LAST_PAMT", "LOAN_STAT"})
        before[f] = folder.column("LOAN", f);

    rows().first();
    qvtest::prompts().answer(K::YesCancel, ui::Answer::Cancel, "ARE YOU SURE");
    w->PaymentNav->click(NavButton::Delete);
    EXPECT_EQ(columnOf("SERVFILE", "100", "PMT_NUM").size(), 2u);

    // The cursor is set again, so the second attempt does not depend on where the cancelled one
    // left it.
    rows().first();
    qvtest::prompts().answer(K::YesCancel, ui::Answer::Yes, "ARE YOU SURE");
    w->PaymentNav->click(NavButton::Delete);
    EXPECT_EQ(columnOf("SERVFILE", "100", "PMT_NUM"), (std::vector<std::string>{"2"}));
    for (const auto& [f, values] : before)
        EXPECT_EQ(folder.column("LOAN", f.c_str()), values) << f;
    // The older payment's own check entry goes with it, even though the loan is left alone.
    EXPECT_EQ(columnOf("CHK_FILE", "100", "PMT_NUM"), (std::vector<std::string>{"2"}));
}

// 50,000.00 at 12 % earns 500.00 a month, or 16.6667 a day on a 30-day month. From the funding on
// February 10 to the due date on February 15 are 5 days, hence 83.3333 instead of a full month's
// interest.
TEST_F(ServPaymTest, AFundingEarnsInterestOnlyToTheNewPaymentsDueDate)
{
    addLoan({{"INCR_LOAN", "T"}, {"DATE_PMT_1", "20240215"}, {"INT_PAID_2", ""}, {"LOANAMT", "0"}, {"REM_BAL", "0"}});
    folder.addRow("IFUND", {{"ACCOUNT", "100"}, {"FUND_AMT", "50000"}, {"FUND_DATE", "20240210"}});
    auto w = open();
    w->AddPmtBtnClick();
    ASSERT_EQ(rows().state(), xbase::State::Insert);
    EXPECT_EQ(w->State.IncrPeriodInterest, base::Currency::parse("83.3333"));
    // State keeps four decimals, while the amount due is rounded to cents.
    EXPECT_EQ(rows().asCurrency("AMT_DUE"), base::Currency::parse("83.33"));
    EXPECT_EQ(rows().asCurrency("OLD_BAL"), base::Currency::fromInt(50000));
    // The loan's payment of 1000 is replaced by the part-period interest, and its zero amount and
    // balance below are raised to the funded 50000.
    EXPECT_EQ(number("LOAN", "PAYMENT"), 83.33);
    EXPECT_EQ(number("LOAN", "LOANAMT"), 50000);
    EXPECT_EQ(number("LOAN", "REM_BAL"), 50000);
    w->PaymentNav->click(NavButton::Cancel);
}

} // namespace
