// The payment computations read LOAN and SERVFILE through one typed row each: every reader of a
// step sees a field with the same meaning (amounts, whole-number codes, dates, flags, texts).
#include "core/LoanRow.h"
#include "core/ServRow.h"
#include "servicing/Breakdown.h"
#include "servicing/PaymentPosting.h"
#include "servicing/PaymentRows.h"
#include "servicing/PaymentStatus.h"
#include "servicing/Payoff.h"
#include "support/DataFolderFixture.h"
#include "xbase/Table.h"

#include <gtest/gtest.h>

namespace {

using base::Currency;
using base::Date;

TEST(TypedRows, EachStepReadsALoanAndALedgerRowWithOneMeaning)
{
    qvtest::FixtureFolder folder;
    folder.addRow("LOAN", {{"ACCOUNT", "100"},        {"TYPE_LOAN", "A"},     {"PER_PERIOD", "Monthly"},
                           {"LOAN_STAT", "C"},        {"REM_BAL", "99971.39"}, {"LOANAMT", "100000"},
                           {"RATE", "12"},            {"DEFRATE", "18"},      {"GRACE_DAYS", "5"},
                           {"LATE_CHRG", "50"},       {"STEPRT_YN", "T"},     {"STEP2DATE", "20240310"},
                           {"STEP2PMT", "1100"},      {"STEP2RATE", "11.5"},  {"PPP_USED", "T"},
                           {"PPP_MO", "6"},           {"NOTESEL_D", "T"},     {"NOTESEL_R", "98000.5"},
                           {"DATE_FUND", "20240110"}, {"INCR_LOAN", "F"}});
    folder.addRow("SERVFILE", {{"ACCOUNT", "100"},      {"LOAN_STAT", "Y"},      {"PMT_NUM", "2"},
                               {"PMT_NUM_2", "1"},      {"LATE_OWED", "1"},      {"PRIN_OWED", "3"},
                               {"OTHER_I", "12.5"},     {"PAST_DUE", "-10"},     {"COMMENTS", "Payoff Of Loan"},
                               {"DATE_REC", "20240312"}, {"INT_PAID_2", "20240310"}, {"POSTED", "T"}});
    xbase::Table loan(folder.file("LOAN.DBF"));
    loan.open(xbase::OpenMode::ReadOnly);
    loan.first();
    xbase::Table sf(folder.file("SERVFILE.DBF"));
    sf.open(xbase::OpenMode::ReadOnly);
    sf.first();

    const core::LoanRow l = core::ReadLoanRow(loan);
    EXPECT_EQ(l.ACCOUNT, "100");
    EXPECT_EQ(l.PER_PERIOD, "Monthly");
    EXPECT_EQ(l.REM_BAL, Currency::parse("99971.39"));
    EXPECT_EQ(l.GRACE_DAYS, 5);
    EXPECT_EQ(l.STEPDATE[1], Date::fromYmd(2024, 3, 10));
    EXPECT_EQ(l.STEPPMT[1], Currency::parse("1100"));
    EXPECT_DOUBLE_EQ(l.STEPRATE[1], 11.5);
    EXPECT_TRUE(l.PPP_USED);
    EXPECT_EQ(l.PPP_MO, 6);

    const servicing::StatusLoan status = servicing::StatusLoanFromRow(loan);
    const servicing::BreakdownLoan breakdown = servicing::ReadBreakdownLoan(loan);
    const servicing::PayoffLoan payoff = servicing::PayoffLoanFromRow(loan);
    const servicing::DistLoan dist = servicing::ReadDistLoan(loan);
    EXPECT_EQ(status.STEPPMT, l.STEPPMT);
    EXPECT_EQ(breakdown.STEPPMT, l.STEPPMT);
    EXPECT_EQ(status.STEPDATE, breakdown.STEPDATE);
    EXPECT_EQ(status.penalty.PPP_MO, 6);
    EXPECT_TRUE(status.penalty.PPP_USED);
    EXPECT_EQ(status.PER_PERIOD, breakdown.PER_PERIOD);
    EXPECT_EQ(dist.fee.PER_PERIOD, breakdown.PER_PERIOD);
    EXPECT_EQ(payoff.GRACE_DAYS, status.GRACE_DAYS);
    EXPECT_EQ(payoff.LATE_CHRG, status.LATE_CHRG);
    EXPECT_EQ(dist.REM_BAL, breakdown.REM_BAL);
    EXPECT_EQ(dist.NOTESEL_R, Currency::parse("98000.5"));
    EXPECT_TRUE(dist.NOTESEL_D);

    const core::ServRow s = core::ReadServRow(sf);
    EXPECT_EQ(s.LATE_OWED, 1);
    EXPECT_EQ(s.PRIN_OWED, 3);
    EXPECT_EQ(s.COMMENTS, "Payoff Of Loan");
    // The category code of OTHER_I is the same whole number to the breakdown, the status and the
    // distribution.
    EXPECT_EQ(servicing::ReadBreakdownRow(sf).LATE_OWED, 1);
    EXPECT_EQ(servicing::ReadPaymentRow(sf).LATE_OWED, 1);
    EXPECT_EQ(servicing::ReadPaymentRow(sf).PRIN_OWED, 3);
    EXPECT_EQ(servicing::ReadDistPayment(sf).LATE_OWED, 1);
    EXPECT_EQ(servicing::ReadBreakdownRow(sf).OTHER_I, servicing::ReadDistPayment(sf).OTHER_I);
    EXPECT_EQ(servicing::ReadPriorRow(sf).PAST_DUE, Currency::parse("-10"));
    EXPECT_EQ(servicing::ReadPriorRow(sf).COMMENTS, servicing::ReadDistPayment(sf).COMMENTS);
    EXPECT_TRUE(servicing::ReadDistPayment(sf).POSTED);
}

} // namespace
