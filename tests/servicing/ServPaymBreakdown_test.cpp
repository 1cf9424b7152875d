// The breakdown in the payment window: leaving the amount received breaks the new row down once,
// asks about money left over, balances the loan and shows the total; an imported row is broken
// down again on every exit; a stored row that spent a credit shows the amount it received.
#include "servicing/ServPaym.h"

#include "ServicingFixture.h"

#include "servicing/Breakdown.h"

#include "ui/DbControls.h"
#include "ui/DbNavigator.h"
#include "xbase/Table.h"

#include <QLabel>
#include <QStatusBar>

namespace {

using base::Currency;
using servtest::K;

class ServPaymBreakdownTest : public servtest::ServicingTest {
protected:
    void SetUp() override
    {
        ServicingTest::SetUp();
        folder.setCompany({{"DEF_GRACE", "5"}});
        folder.addRow("BORROWER", {{"ACCOUNT", "100"}, {"F_NAME", "Ann"}, {"L_NAME", "Lee"}});
        folder.addRow("PROPERTY", {{"ACCOUNT", "100"}});
    }

    // 1,000.00 interest a month on 100,000.00 at 12 %; 200.00 of the payment is principal.
    void addLoan(const char* type = "A")
    {
        folder.addRow("LOAN", {{"ACCOUNT", "100"}, {"LOANAMT", "100000"}, {"REM_BAL", "100000"},
                               {"PAYMENT", "1200"}, {"DATE_FUND", "20240110"}, {"DATE_PMT_1", "20240210"},
                               {"PER_PERIOD", "Monthly"}, {"RATE", "12"}, {"TYPE_LOAN", type}, {"TERM", "360"},
                               {"LOAN_STAT", "C"}});
    }

    std::unique_ptr<TfrmServPaym> open()
    {
        data->CurAccount = "100";
        auto w = std::make_unique<TfrmServPaym>();
        w->show();
        settle();
        return w;
    }

    xbase::Table& row() const { return data->tblServFile; }
    Currency money(const char* name) const { return row().asCurrency(name); }

    void receive(const char* amount)
    {
        if (row().state() == xbase::State::Browse)
            row().edit();
        row().setCurrency("AMT_REC", Currency::parse(amount));
    }
};

TEST_F(ServPaymBreakdownTest, LeavingTheAmountReceivedBreaksTheNewRowDownOnce)
{
    addLoan();
    auto w = open();
    w->AddPmtBtnClick();
    ASSERT_EQ(row().state(), xbase::State::Insert);
    row().setCurrency("AMT_DUE", Currency::fromInt(1200));
    receive("1250");
    qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "Add $50.00 to Principal?");
    w->AMT_REC_Exit_INTEREST_Enter(w->EditAMT_REC);
    // The breakdown is saved; the new balance waits in the open row for the servicing fee step.
    EXPECT_EQ(field("SERVFILE", "100", "INTEREST"), "1000");
    EXPECT_EQ(field("SERVFILE", "100", "PRINCIPAL"), "250");
    EXPECT_EQ(row().state(), xbase::State::Edit);
    EXPECT_EQ(money("NEW_BAL"), Currency::fromInt(99750));
    EXPECT_TRUE(w->State.BreakdownComputed);
    EXPECT_TRUE(w->State.AmountReceivedLeft);
    EXPECT_EQ(w->TotalAmount->text(), "$1,250.00");
    EXPECT_EQ(w->PmtStatusBar->currentMessage(), servicing::PanelEnterExcess);
    EXPECT_FALSE(w->edtINT_OWED->isVisibleTo(w.get()));

    // Left again: the breakdown stands until a navigator action.
    receive("1100");
    w->AMT_REC_Exit_INTEREST_Enter(w->EditAMT_REC);
    EXPECT_EQ(money("PRINCIPAL"), Currency::fromInt(250));

    // An imported row is broken down on every exit; the changed amount leaves nothing stale.
    row().setString("LOAN_STAT", "I");
    w->AMT_REC_Exit_INTEREST_Enter(w->EditINTEREST);
    EXPECT_EQ(money("PRINCIPAL"), Currency::fromInt(100));
    EXPECT_EQ(money("PRINC_OWED"), Currency::fromInt(100));
    EXPECT_EQ(row().asString("PAST_CODE"), "PRN");
    EXPECT_EQ(row().asString("LOAN_STAT"), "P");
    EXPECT_EQ(money("NEW_BAL"), Currency::fromInt(99900));
    EXPECT_EQ(w->TotalAmount->text(), "$1,100.00");
    EXPECT_TRUE(w->edtINT_OWED->isVisibleTo(w.get()));
    EXPECT_TRUE(w->edtPRINC_OWED->isVisibleTo(w.get()));
    EXPECT_TRUE(w->lblBalDue->isVisibleTo(w.get()));
}

TEST_F(ServPaymBreakdownTest, MoneyKeptAsACreditIsToldToBeChecked)
{
    addLoan();
    auto w = open();
    w->AddPmtBtnClick();
    receive("1250");
    qvtest::prompts().answer(K::YesNo, ui::Answer::No, "Add $50.00 to Principal?");
    qvtest::prompts().expectMessage(K::Warning, "Verify that unapplied is redistributed properly.");
    w->AMT_REC_Exit_INTEREST_Enter(w->EditAMT_REC);
    EXPECT_EQ(row().asString("PAST_CODE"), "PAY");
    EXPECT_EQ(money("OTHER_OWED"), Currency::fromInt(-50));
    EXPECT_EQ(w->PmtStatusBar->currentMessage(), servicing::PanelCheckCredit);
    EXPECT_EQ(w->TotalAmount->text(), "$1,250.00");
}

// Interest from receipt to receipt: 55 days (30/360) from the funding on January 10 to March 5, at
// 33.3333 a day on 100,000.00.
TEST_F(ServPaymBreakdownTest, DaysBetweenReceiptsAreShown)
{
    addLoan("T");
    auto w = open();
    w->AddPmtBtnClick();
    receive("1833.33");
    w->AMT_REC_Exit_INTEREST_Enter(w->EditAMT_REC);
    EXPECT_EQ(money("INTEREST"), Currency::parse("1833.33"));
    EXPECT_TRUE(money("PRINCIPAL").isZero());
    EXPECT_EQ(w->State.InterestDays, 55);
    EXPECT_EQ(w->lbl_oInt_owed->text(), "55 Days");
    EXPECT_TRUE(w->lbl_oInt_owed->isVisibleTo(w.get()));
}

TEST_F(ServPaymBreakdownTest, ZeroReceivedAndDatesFarOffAreTold)
{
    addLoan();
    auto w = open();
    w->AddPmtBtnClick();
    row().setCurrency("AMT_DUE", Currency::fromInt(1200));
    receive("0");
    row().setDate("HOLD_DATE", base::Date::fromYmd(2025, 4, 1));
    qvtest::prompts().expectMessage(K::Information, servicing::MsgZeroReceived);
    qvtest::prompts().expectMessage(K::Information, "Hold To Date is over a year from now. Please verify");
    w->AMT_REC_Exit_INTEREST_Enter(w->EditAMT_REC);
    EXPECT_EQ(row().asString("PAST_CODE"), "DUE");
    EXPECT_TRUE(row().asBoolean("POSTED"));
    EXPECT_EQ(money("PAST_DUE"), Currency::fromInt(1200));
    EXPECT_EQ(w->TotalAmount->text(), "$0.00");
}

TEST_F(ServPaymBreakdownTest, AStoredRowThatSpentACreditShowsWhatItReceived)
{
    // 50.00 of credit, then 100.00 received against 200.00 due: 150.00 applied, 50.00 short.
    folder.addRow("SERVFILE", {{"ACCOUNT", "100"}, {"PMT_NUM", "1"}, {"AMT_REC", "250"}, {"INTEREST", "100"},
                               {"PRINCIPAL", "100"}, {"OTHER_OWED", "-50"}, {"PAST_DUE", "-50"},
                               {"PAST_CODE", "PAY"}, {"LOAN_STAT", "C"}, {"LAST_REC", "F"}});
    folder.addRow("SERVFILE", {{"ACCOUNT", "100"}, {"PMT_NUM", "2"}, {"AMT_REC", "100"}, {"INTEREST", "100"},
                               {"PRINCIPAL", "50"}, {"PRINC_OWED", "50"}, {"OTHER_OWED", "100"},
                               {"PAST_DUE", "50"}, {"PAST_CODE", "PAY"}, {"LOAN_STAT", "P"}, {"LAST_REC", "T"}});
    addLoan();
    auto w = open();
    ASSERT_EQ(row().asInteger("PMT_NUM"), 2);
    EXPECT_EQ(w->TotalAmount->text(), "$100.00");
    EXPECT_TRUE(w->edtPRINC_OWED->isVisibleTo(w.get()));
    EXPECT_EQ(row().asInteger("PMT_NUM"), 2);  // the window stays on the row it shows
    row().first();
    w->TotPay();
    EXPECT_EQ(w->TotalAmount->text(), "$250.00");
    EXPECT_FALSE(w->edtPRINC_OWED->isVisibleTo(w.get()));
}

} // namespace
