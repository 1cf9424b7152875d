// The payment window's status step, payment number, unapplied funds and its two small dialogs, on
// a fixture data folder: what is written, which dialogs open and what they start on.
#include "servicing/PaymentDialogs.h"
#include "servicing/ServPaym.h"
#include "servicing/Unapplied.h"
#include "servicing/UnappliedEditor.h"

#include "ServicingFixture.h"

#include "ui/DatePicker.h"
#include "ui/DbControls.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"
#include "xbase/Table.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

#include <functional>

namespace {

using base::Currency;
using base::Date;
using servtest::K;

// A stored code picks the item a category dialog starts on. The broker's list knows codes 2 and 3
// and the investors' list codes 1 and 2; the other codes tried here, 7 among them, fall back to
// the first item instead of failing.
TEST(PaymentCategories, EachAmountStartsOnItsCode)
{
    struct Case {
        int code;
        int broker;    // preselected for OTHER_B
        int investor;  // preselected for OTHER_I
    } cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 1, 2}, {3, 2, 0}, {7, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(servicing::BrokerCategories(c.code).preselected, c.broker) << c.code;
        EXPECT_EQ(servicing::InvestorCategories(c.code).preselected, c.investor) << c.code;
    }
    // The item order is part of the contract, because preselected is an index into it: code 3
    // gives index 2, "Other", for the broker, but index 0, "Regular", for the investors.
    EXPECT_EQ(servicing::BrokerCategories(0).items, (std::vector<std::string>{"Commission", "Advance", "Other"}));
    EXPECT_EQ(servicing::InvestorCategories(0).items,
              (std::vector<std::string>{"Regular", "Pre-payment Penalty", "Advance"}));
    // The way back from index to code differs between the lists: index 1 is stored as 2 for the
    // broker ("Advance") and as 1 for the investors ("Pre-payment Penalty"), so the two
    // conversions can't be swapped.
    EXPECT_EQ(servicing::BrokerCategoryCode(1), 2);
    EXPECT_EQ(servicing::InvestorCategoryCode(1), 1);
}

// Spaces around the number are accepted, spaces within it are not. Text that doesn't read gives no
// value rather than 0, since 0 is itself a payment number. The last bad text has only digits but
// is too large for a 32-bit integer.
TEST(PaymentNumberText, OnlyWholeNumbersRead)
{
    EXPECT_EQ(servicing::ReadPaymentNumber("12"), 12);
    EXPECT_EQ(servicing::ReadPaymentNumber(" 0 "), 0);
    EXPECT_EQ(servicing::ReadPaymentNumber("-3"), -3);
    for (const char* bad : {"", " ", "1.5", "2a", "abc", "1 2", "99999999999"})
        EXPECT_FALSE(servicing::ReadPaymentNumber(bad).has_value()) << bad;
}

class PaymentDialogsTest : public servtest::ServicingTest {
protected:
    void SetUp() override
    {
        ServicingTest::SetUp();
        folder.setCompany({{"DEF_GRACE", "5"}});
        folder.addRow("BORROWER", {{"ACCOUNT", "100"}, {"F_NAME", "Ann"}, {"L_NAME", "Lee"}});
        folder.addRow("PROPERTY", {{"ACCOUNT", "100"}});
        // The figures are chosen to be told apart in the results: a regular payment of 1,000.00, a
        // late charge of 50.00 and odd-days interest of 200.00. The first payment falls exactly
        // one month after the funding day, so stepping back one month from it lands on that day.
        // The loan has its own 10 grace days beside the company's 5.
        folder.addRow("LOAN", {{"ACCOUNT", "100"},       {"LOANAMT", "100000"},   {"REM_BAL", "100000"},
                               {"PAYMENT", "1000"},      {"DATE_FUND", "20240110"}, {"DATE_PMT_1", "20240210"},
                               {"PER_PERIOD", "Monthly"}, {"RATE", "12"},         {"TYPE_LOAN", "I"},
                               {"LOAN_STAT", "C"},       {"GRACE_DAYS", "10"},    {"LATE_CHRG", "50"},
                               {"ODD_DAYS", "200"},      {"INT_PAID_2", "20240110"}});
    }

    // The newest payment, with what its breakdown left over or short.
    void addPayment(const char* otherOwed, const char* code)
    {
        // otherOwed carries the sign the tests rely on: negative for money left over, positive for
        // a shortfall. The tests add this row before open(), so the window finds it when it loads
        // the account.
        folder.addRow("SERVFILE", {{"ACCOUNT", "100"}, {"PMT_NUM", "1"}, {"DATE_DUE", "20240210"},
                                   {"NEXT_DUE", "20240310"}, {"DATE_REC", "20240212"}, {"NEW_BAL", "100000"},
                                   {"AMT_REC", "1050"}, {"OTHER_OWED", otherOwed}, {"PAST_CODE", code},
                                   {"COMMENTS", "Check 1001"}, {"LOAN_STAT", "C"}, {"POSTED", "T"},
                                   {"LAST_REC", "T"}});
    }

    std::unique_ptr<TfrmServPaym> open()
    {
        // The window takes no argument for the loan, so the current account has to be set before
        // it is built.
        data->CurAccount = "100";
        auto w = std::make_unique<TfrmServPaym>();
        w->show();
        settle();
        return w;
    }

    // Every modal window goes through step, which answers it; shown counts them.
    template <class W>
    void onModal(std::function<int(W&)> step)
    {
        // The step is copied into the runner and runs long after this call returns. Test variables
        // a step captures by reference must therefore outlive the last window opened. A later
        // onModal puts its own step in place of this one, but shown keeps counting.
        core::setModalRunner([this, step](QDialog& d) {
            ++shown;
            // A window of another class gives null here; it is reported and answered with Cancel,
            // so step never gets a dialog it wasn't written for.
            auto* w = qobject_cast<W*>(&d);
            if (!w) {
                ADD_FAILURE() << "unexpected window " << d.metaObject()->className();
                return int(ui::mrCancel);
            }
            return step(*w);
        });
    }

    std::vector<std::string> unapplied(const char* name) const { return columnOf("UNAPPLI", "100", name); }

    // Reads the checked button's caption, as the user would see it, rather than an index. With no
    // button checked the text is empty and the comparison in the test fails.
    static std::string chosenText(TdlgCategory& dlg)
    {
        for (QRadioButton* b : dlg.rbgrpItems->findChildren<QRadioButton*>())
            if (b->isChecked())
                return b->text().toStdString();
        return {};
    }

    xbase::Table& rows() const { return data->tblServFile; }
    // Runs on through the whole test and isn't reset by onModal, so the tests compare it with a
    // running total.
    int shown = 0;
};

// Takes one payment through three outcomes, a credit, a shortfall and nothing left, by changing
// its row between calls of Unappli(true). The rows written add up over the calls.
TEST_F(PaymentDialogsTest, PostingRecordsTheOverOrUnderAmountAndOpensTheEditor)
{
    addPayment("-50", "UNA");
    auto w = open();
    // Starts at -1 so that a runner that was never called can't pass for an empty grid.
    int rowsShown = -1;
    onModal<TfrmUnapplied>([&](TfrmUnapplied& editor) {
        EXPECT_EQ(editor.windowTitle(), "Edit Unapplied Entries");
        EXPECT_EQ(editor.wwDBGrid1->model()->headerData(3, Qt::Horizontal).toString(), "CHARGE INT");
        settle();
        // Counted while the editor is up, because the table behind the grid is closed again by the
        // time Unappli returns.
        rowsShown = editor.wwDBGrid1->rows();
        return int(ui::mrOk);
    });
    // Money left over is a credit of the borrower: negative, with the payment's code.
    w->Unappli(true);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(rowsShown, 1);
    // Stops the test here if no row was written, as the lines below index into the column.
    ASSERT_EQ(unapplied("AMOUNT").size(), 1u);
    EXPECT_EQ(std::stod(unapplied("AMOUNT")[0]), -50);
    EXPECT_EQ(unapplied("CODE")[0], "UNA");
    EXPECT_EQ(unapplied("DESC")[0], "Check 1001");
    EXPECT_EQ(unapplied("USER")[0], "ADMIN");
    // The entry is dated with the day of posting, March 5, not with the payment's DATE_REC of
    // February 12.
    EXPECT_EQ(unapplied("DATE")[0], "03/05/2024");

    // A short payment: the shortfall still owed, with the code of what it left unpaid.
    rows().edit();
    rows().setCurrency("OTHER_OWED", Currency::fromInt(75));
    rows().setString("PAST_CODE", "PRN");
    rows().post();
    w->Unappli(true);
    // The second call adds a row beside the first instead of replacing it, though both come from
    // the same payment.
    ASSERT_EQ(unapplied("AMOUNT").size(), 2u);
    EXPECT_EQ(std::stod(unapplied("AMOUNT")[1]), 75);
    EXPECT_EQ(unapplied("CODE")[1], "PRN");
    EXPECT_EQ(rowsShown, 2);
    // The table is given back once the editor closed.
    EXPECT_FALSE(data->tblUnApplied.isOpen());

    // Fully applied: nothing to record.
    rows().edit();
    rows().setCurrency("OTHER_OWED", {});
    rows().post();
    w->Unappli(true);
    EXPECT_EQ(unapplied("AMOUNT").size(), 2u);
    // Three windows for two rows: the editor opens even when there is no amount to record.
    EXPECT_EQ(shown, 3);
}

TEST_F(PaymentDialogsTest, EditUnappliedWritesNothingAndARowWithoutAccountIsTheLoans)
{
    addPayment("-50", "UNA");
    auto w = open();
    onModal<TfrmUnapplied>([&](TfrmUnapplied& editor) {
        // Plays the user: inserts a row, fills in amount and description but no ACCOUNT, and posts
        // it through the navigator.
        editor.DBNavigator1->click(ui::NavButton::Insert);
        xbase::Table& t = data->tblUnApplied;
        t.setCurrency("AMOUNT", Currency::fromInt(-20));
        t.setString("DESC", "typed by hand");
        editor.DBNavigator1->click(ui::NavButton::Post);
        return int(ui::mrOk);
    });
    // Clicking a disabled Qt button does nothing, so without this check a disabled button would
    // only show up as a window that never opened.
    ASSERT_TRUE(w->EdtUnaBtn->isEnabled());
    w->EdtUnaBtn->click();
    EXPECT_EQ(shown, 1);
    // The payment's -50.00 was not recorded; the row typed in the editor belongs to the loan.
    ASSERT_EQ(unapplied("AMOUNT").size(), 1u);
    EXPECT_EQ(std::stod(unapplied("AMOUNT")[0]), -20);
    EXPECT_EQ(unapplied("DESC")[0], "typed by hand");
}

// The chosen category is kept in fields whose names don't suggest it: PRIN_OWED holds the code for
// OTHER_B and LATE_OWED the code for OTHER_I.
TEST_F(PaymentDialogsTest, BrokerAndInvestorAmountsAreFiledUnderACategory)
{
    auto w = open();
    w->AddPmtBtnClick();
    ASSERT_TRUE(w->State.AddingPayment);
    onModal<TdlgCategory>([&](TdlgCategory& dlg) {
        EXPECT_EQ(dlg.windowTitle(), "Select Category");
        EXPECT_EQ(chosenText(dlg), "Commission");
        dlg.setItemIndex(1);
        EXPECT_EQ(chosenText(dlg), "Advance");
        return int(ui::mrOk);
    });
    rows().setCurrency("OTHER_B", Currency::fromInt(20));
    w->FlagInvBrk(w->EditOTHER_B);
    EXPECT_EQ(shown, 1);
    // Index 1, "Advance", is stored as the broker's code 2.
    EXPECT_EQ(rows().asInteger("PRIN_OWED"), 2);

    // Cleared: no category, and no dialog.
    rows().setCurrency("OTHER_B", {});
    w->FlagInvBrk(w->EditOTHER_B);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(rows().asInteger("PRIN_OWED"), 0);

    // The investors' amount starts on its code.
    onModal<TdlgCategory>([&](TdlgCategory& dlg) {
        EXPECT_EQ(chosenText(dlg), "Pre-payment Penalty");
        return int(ui::mrOk);
    });
    rows().setCurrency("OTHER_I", Currency::fromInt(300));
    // Code 1 is set beforehand so that the dialog has something other than its first item to start
    // on; OK without a change writes the same code back.
    rows().setInteger("LATE_OWED", 1);
    w->FlagInvBrk(w->EditOTHER_I);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(rows().asInteger("LATE_OWED"), 1);
    // Closed without OK: the code stays.
    onModal<TdlgCategory>([&](TdlgCategory& dlg) {
        // The choice moves to "Advance" before Cancel, so a dialog result that was wrongly taken
        // over would show as a changed code.
        dlg.setItemIndex(2);
        return int(ui::mrCancel);
    });
    w->FlagInvBrk(w->EditOTHER_I);
    EXPECT_EQ(rows().asInteger("LATE_OWED"), 1);

    w->PaymentNav->click(ui::NavButton::Cancel);
}

// The question comes up here with company account TSL and a loan whose PIPESTAT is D; both are set
// before the payment is added.
TEST_F(PaymentDialogsTest, TslPaysTheLateFeeOfALoanInAdvanceToTheBroker)
{
    data->CompanyAccount = "TSL";
    auto w = open();
    data->tblLoans.edit();
    data->tblLoans.setString("PIPESTAT", "D");
    data->tblLoans.post();
    w->AddPmtBtnClick();
    // Captured by reference, so the one runner can answer 0, "Pay to Broker", the first time and 1
    // the second.
    int choose = 0;
    onModal<TdlgCategory>([&](TdlgCategory& dlg) {
        EXPECT_EQ(chosenText(dlg), "Pay to Broker");
        dlg.setItemIndex(choose);
        return int(ui::mrOk);
    });
    rows().setCurrency("LATE_FEES", Currency::fromInt(50));
    w->EditLATE_FEESExit();
    EXPECT_TRUE(w->State.LateFeesToBroker);
    choose = 1;  // "Split Normally"
    // Leaving the field again asks again, and the new answer replaces the old: the flag set by the
    // first one is cleared.
    w->EditLATE_FEESExit();
    EXPECT_FALSE(w->State.LateFeesToBroker);
    EXPECT_EQ(shown, 2);
    // No late fee, no question.
    rows().setCurrency("LATE_FEES", {});
    w->EditLATE_FEESExit();
    EXPECT_EQ(shown, 2);
    w->PaymentNav->click(ui::NavButton::Cancel);
}

TEST_F(PaymentDialogsTest, TheHoldDialogWantsWholePaymentNumbers)
{
    TdlgPmtHold dlg;
    EXPECT_EQ(dlg.windowTitle(), "Payment Hold Date");
    dlg.edtPmt1->setText("3");
    dlg.edtPmt2->setText("0");
    dlg.edtHoldDate->setDate(Date::fromYmd(2024, 4, 1));
    dlg.show();
    settle();
    // Zero passes as a payment number in the second field. The check is called directly first,
    // which leaves the dialog open for the refusals below.
    EXPECT_TRUE(dlg.BitBtn1Enter());

    dlg.edtPmt1->setText("three");
    // The expected message is queued before the click, because it is raised while the click is
    // being handled.
    qvtest::prompts().expectMessage(K::Warning, "Please enter a valid payment number!");
    dlg.BitBtn1->click();
    settle();
    EXPECT_TRUE(dlg.isVisible());
    // A refused OK must leave no result behind, as a modal result is what closes the dialog.
    EXPECT_EQ(dlg.modalResult(), ui::mrNone);

    dlg.edtPmt1->setText("3");
    dlg.edtPmt2->setText("1.5");
    qvtest::prompts().expectMessage(K::Warning, "Please enter a valid payment number!");
    EXPECT_FALSE(dlg.BitBtn1Enter());

    dlg.edtPmt2->setText("0");
    dlg.BitBtn1->click();
    settle();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), ui::mrOk);
    // The hold date entered at the start survives both refusals.
    EXPECT_EQ(dlg.edtHoldDate->date(), Date::fromYmd(2024, 4, 1));
}

TEST_F(PaymentDialogsTest, ThePastDueCodeReadsWithItsMeaningAndStoresTheCode)
{
    auto w = open();
    ui::DbComboBox* codes = w->DBComboBox1;
    ASSERT_EQ(codes->count(), 10);
    // The entries are looked up by the code held as item data, so the caption can carry the
    // meaning while the row stores the bare code.
    EXPECT_EQ(codes->itemText(codes->findData(QStringLiteral("UNA"))), "UNA = Money left over");
    EXPECT_EQ(codes->itemText(codes->findData(QStringLiteral("NSF"))), "NSF = NSF reversal");
    w->AddPmtBtnClick();
    ASSERT_TRUE(w->State.AddingPayment);
    codes->setCurrentIndex(codes->findData(QStringLiteral("INT")));
    EXPECT_EQ(rows().asString("PAST_CODE"), "INT");
    EXPECT_EQ(codes->currentText(), "INT = Interest not covered");
}

// Follows one new row through the steps in the order a clerk takes them: the status fills in
// amounts and dates, then the payment number reworks them. Each step builds on the values the one
// before left in the row.
TEST_F(PaymentDialogsTest, TheStatusAndThePaymentNumberFillTheNewRow)
{
    auto w = open();
    w->AddPmtBtnClick();
    ASSERT_TRUE(w->State.AddingPayment);
    xbase::Table& t = rows();
    // Due 02/10, today 03/05: 24 days, more than the loan's 10 grace days.
    w->PymtStatusEnter();
    EXPECT_EQ(t.asString("LOAN_STAT"), "C");
    qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "Late Fees are due.  Charge Fee?");
    w->PymtStatusCloseUp();
    // The payment of 1,000.00 plus the late charge of 50.00, charged because the question was
    // answered Yes.
    EXPECT_EQ(t.asCurrency("AMT_DUE"), Currency::fromInt(1050));
    EXPECT_EQ(t.asCurrency("AMT_REC"), Currency::fromInt(1050));
    EXPECT_EQ(t.asInteger("PMT_NUM"), 1);
    EXPECT_EQ(t.asDate("INT_PAID_2"), Date::fromYmd(2024, 2, 10));
    EXPECT_EQ(w->State.LateCharge, Currency::fromInt(50));

    // Payment 0 is the odd-days interest, a month earlier; the row is saved and stays open.
    w->EditPMT_NUMEnter();
    t.setInteger("PMT_NUM", 0);
    qvtest::prompts().answer(K::YesNo, ui::Answer::No, "Charge servicing fee on this initial payment? ");
    w->EditPMT_NUMExit();
    EXPECT_EQ(t.asDate("DATE_DUE"), Date::fromYmd(2024, 1, 10));
    EXPECT_EQ(t.asDate("NEXT_DUE"), Date::fromYmd(2024, 2, 10));
    // The due amount is now the loan's ODD_DAYS figure alone; the 1,050.00 of the late payment is
    // replaced.
    EXPECT_EQ(t.asCurrency("AMT_DUE"), Currency::fromInt(200));
    EXPECT_EQ(t.asString("COMMENTS"), "P:Odd Days Interest");
    EXPECT_FALSE(w->State.FeeOnInitialPayment);
    // Read from the table file rather than from the open row, which shows that the payment was
    // really saved.
    EXPECT_EQ(columnOf("SERVFILE", "100", "PMT_NUM"), (std::vector<std::string>{"0"}));
    EXPECT_EQ(t.state(), xbase::State::Edit);
    // Passing through the field again moves nothing once more and asks nothing.
    w->EditPMT_NUMEnter();
    w->EditPMT_NUMExit();
    EXPECT_EQ(t.asDate("DATE_DUE"), Date::fromYmd(2024, 1, 10));
    EXPECT_EQ(qvtest::prompts().pending(), 0u);

    // The paid-to date on the funding day is questioned.
    t.setDate("INT_PAID_2", Date::fromYmd(2024, 1, 10));
    t.setInteger("PMT_NUM", 1);
    qvtest::prompts().expectMessage(K::Warning, "1st payment date cannot be the same with the loan funding date!");
    w->RecalcAmtDue();

    w->PaymentNav->click(ui::NavButton::Cancel);
}

TEST_F(PaymentDialogsTest, ZeroIsRefusedForALoanTypeWithoutOddDays)
{
    auto w = open();
    data->tblLoans.edit();
    data->tblLoans.setString("TYPE_LOAN", "T");
    data->tblLoans.post();
    w->AddPmtBtnClick();
    xbase::Table& t = rows();
    // Kept from before the number is typed, to show that a refused zero doesn't move the due date.
    const Date due = t.asDate("DATE_DUE");
    // Leaving the status for the payment number: the payment is late.
    qvtest::prompts().answer(K::YesNo, ui::Answer::No, "Late Fees are due.");
    w->EditPMT_NUM->setFocus();
    settle();
    t.setInteger("PMT_NUM", 0);
    qvtest::prompts().expectMessage(K::Warning, "Zero payments not used for this loan type.");
    w->EditPMT_NUMExit();
    EXPECT_EQ(t.asDate("DATE_DUE"), due);
    // An accepted zero saves the row and leaves it in Edit; here it is still an unsaved insert,
    // and the file below has no payment.
    EXPECT_EQ(t.state(), xbase::State::Insert);  // not saved
    EXPECT_TRUE(columnOf("SERVFILE", "100", "PMT_NUM").empty());
    w->PaymentNav->click(ui::NavButton::Cancel);
}

} // namespace
