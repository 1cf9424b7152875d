// The payoff figures at an as-of date: interest from the per diem in either basis, the default
// rate after its days, late charges by 30-day steps after the grace days, where the interest
// starts (newest ledger row, else the loan), the note sale's accrued interest, the interest on
// each funding of a loan funded in parts, and no interest for days before the paid-to date.
#include "servicing/Payoff.h"

#include <gtest/gtest.h>

namespace {

using base::Currency;
using base::Date;
using servicing::PayoffAddress;

Date D(int m, int d, int y = 2024)
{
    return Date::fromYmd(y, m, d);
}

Currency C(const char* text)
{
    return Currency::parse(text);
}

// 100,000.00 at 8 %, paid to 1 March, next due 1 April, no ledger rows.
servicing::PayoffInput Loan()
{
    servicing::PayoffInput in;
    in.loan.REM_BAL = C("100000");
    in.loan.RATE = 8;
    in.loan.INT_PAID_2 = D(3, 1);
    in.loan.NEXT_PMT = D(4, 1);
    in.loan.DATE_PMT_1 = D(2, 1, 2023);
    in.loan.LATE_CHRG = C("50");
    in.loan.GRACE_DAYS = 10;
    in.demandItems = {{{"RECONVEYANCE FEE", C("45")}, {"FORWARDING FEE", C("25")}, {"", {}}}};
    return in;
}

servicing::PayoffChoice AsOf(Date d, bool perDiem365 = false)
{
    servicing::PayoffChoice c;
    c.asOf = d;
    c.perDiem365 = perDiem365;
    return c;
}

TEST(Payoff, InterestFromThePerDiemInEitherBasisAndTheDefaultRateAfterItsDays)
{
    struct Case {
        const char* name;
        bool perDiem365;
        double defRate;
        int defrDays;
        Date asOf;
        int days;
        double rate;
        const char* perDiem;
        const char* shown;
    } cases[] = {
        {"365 per diem", true, 0, 0, D(3, 31), 30, 8, "21.9178", "657.53"},
        {"30/360 per diem", false, 0, 0, D(3, 31), 30, 8, "22.2222", "666.67"},
        {"default rate after 20 days", false, 18, 20, D(3, 31), 30, 18, "50.0000", "1,500.00"},
        {"default rate not yet at 30 days", false, 18, 30, D(3, 31), 30, 8, "22.2222", "666.67"},
        {"as-of on the paid-to date", false, 18, 0, D(3, 1), 0, 8, "0", "0.00"},
        // Days already paid are not charged again, whatever order the day count takes them in.
        {"as-of before the paid-to date", true, 0, 0, D(2, 20), 0, 8, "0", "0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        servicing::PayoffInput in = Loan();
        in.loan.DEFRATE = c.defRate;
        in.loan.DEFRDAYS = c.defrDays;
        const servicing::PayoffFigures f = servicing::FigurePayoff(AsOf(c.asOf, c.perDiem365), in);
        EXPECT_EQ(f.interestDays, c.days);
        EXPECT_DOUBLE_EQ(f.rate, c.rate);
        EXPECT_EQ(f.perDiem, C(c.perDiem));
        EXPECT_EQ(f.lines[1].title, "INTEREST OWED TO DATE");
        EXPECT_EQ(f.lines[1].amount, c.shown);
        EXPECT_EQ(f.lines[0].amount, "100,000.00");
    }

    // 99,853.35 x 12 / 36000 is exactly 33.28445: the half goes to the even 33.2844, and 30 days
    // of it are 998.53.
    servicing::PayoffInput tie = Loan();
    tie.loan.REM_BAL = C("99853.35");
    tie.loan.RATE = 12;
    const servicing::PayoffFigures f = servicing::FigurePayoff(AsOf(D(3, 31)), tie);
    EXPECT_EQ(f.perDiem, C("33.2844"));
    EXPECT_EQ(f.lines[1].amount, "998.53");
}

TEST(Payoff, LateChargesCountFromTheFirstDayPastGraceInStepsOf30Days)
{
    struct Case {
        Date asOf;
        int lateDays, charges;
        const char* shown;
    } cases[] = {
        {D(3, 11), 0, 0, "0.00"},
        {D(3, 12), 1, 1, "50.00"},
        {D(4, 9), 29, 1, "50.00"},
        {D(4, 10), 30, 2, "100.00"},
        {D(2, 15), 0, 0, "0.00"},  // before the due date
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asOf.toMdy());
        servicing::PayoffInput in = Loan();
        in.loan.NEXT_PMT = D(3, 1);
        const servicing::PayoffFigures f = servicing::FigurePayoff(AsOf(c.asOf), in);
        EXPECT_EQ(f.lateDays, c.lateDays);
        EXPECT_EQ(f.lateCharges, c.charges);
        EXPECT_EQ(f.lines[2].title, "UNPAID LATE CHARGES");
        EXPECT_EQ(f.lines[2].amount, c.shown);
    }
}

TEST(Payoff, InterestStartsAtTheNewestLedgerRowElseTheLoanElseTheFirstPayment)
{
    servicing::PayoffInput in = Loan();
    // No ledger rows: the loan's dates.
    servicing::PayoffFigures f = servicing::FigurePayoff(AsOf(D(3, 31)), in);
    EXPECT_EQ(f.paidTo, D(3, 1));
    EXPECT_EQ(f.nextDue, D(4, 1));

    // The newest row is the highest payment number and part, wherever it lies.
    in.ledger = {{4, 0, D(2, 1), D(3, 1)}, {5, 2, D(3, 15), D(4, 15)}, {5, 0, D(3, 1), D(4, 1)}, {3, 0, D(1, 1), D(2, 1)}};
    f = servicing::FigurePayoff(AsOf(D(3, 31)), in);
    EXPECT_EQ(f.paidTo, D(3, 15));
    EXPECT_EQ(f.nextDue, D(4, 15));
    EXPECT_EQ(f.interestDays, 16);

    // Empty dates fall back to the first payment date.
    in.ledger = {{1, 0, Date(), Date()}};
    f = servicing::FigurePayoff(AsOf(D(3, 31)), in);
    EXPECT_EQ(f.paidTo, D(2, 1, 2023));
    EXPECT_EQ(f.nextDue, D(2, 1, 2023));

    // Nothing at all to start from: no interest and no late charges, not a century of them.
    in.loan.DATE_PMT_1 = Date();
    f = servicing::FigurePayoff(AsOf(D(3, 31)), in);
    EXPECT_EQ(f.interestDays, 0);
    EXPECT_EQ(f.lateCharges, 0);
    EXPECT_EQ(f.lines[1].amount, "0.00");
}

TEST(Payoff, TheLinesCarryThePenaltyTheDemandItemsAndTheNoteSalesAccruedInterest)
{
    servicing::PayoffInput in = Loan();
    in.penalty = C("2345.6789");
    servicing::PayoffFigures f = servicing::FigurePayoff(AsOf(D(3, 31)), in);
    const std::pair<const char*, const char*> expected[] = {
        {"PRINCIPAL OWED", "100,000.00"}, {"INTEREST OWED TO DATE", "666.67"}, {"UNPAID LATE CHARGES", "0.00"},
        {"OTHER UNPAID FUNDS", "0.00"},   {"PREPAYMENT PENALTY", "2,345.68"},  {"DEMAND FEE", "0.00"},
        {"RECONVEYANCE FEE", "45.00"},    {"FORWARDING FEE", "25.00"},         {"", "0.00"},
        {"", "0.00"},                     {"", "0.00"},                        {"", "0.00"},
    };
    for (std::size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(f.lines[i].title, expected[i].first) << "line " << i + 1;
        EXPECT_EQ(f.lines[i].amount, expected[i].second) << "line " << i + 1;
    }

    in.loan.NOTEUPI = C("1250");
    f = servicing::FigurePayoff(AsOf(D(3, 31)), in);
    EXPECT_EQ(f.lines[6].title, "ACCRUED UNPAID INTEREST");
    EXPECT_EQ(f.lines[6].amount, "1,250.00");
    EXPECT_EQ(f.lines[7].title, "FORWARDING FEE");
}

TEST(Payoff, AFundedInPartsLoanEarnsOnEachFundingBeforeTheAsOfDate)
{
    servicing::PayoffInput in = Loan();
    in.loan.INCR_LOAN = true;
    in.loan.RATE = 12;
    in.loan.DEFRATE = 18;  // not applied to fundings
    in.loan.TYPE_LOAN = "I";
    in.fundings = {{D(1, 5), C("10000")}, {D(3, 20), C("5000")}, {D(3, 31), C("7000")}};
    struct Case {
        const char* name;
        std::string type;
        bool perDiem365;
        Date asOf;
        const char* interest;
    } cases[] = {
        // 10,000 from the paid-to date 1 March (30 days), 5,000 from 20 March (11), none on 31 March.
        {"30/360", "I", false, D(3, 31), "118.3333"},
        // 10,000 x 12 / 36500 x 30 = 98.6301; 5,000 x 12 / 36500 x 11 = 18.0822.
        {"365", "I", true, D(3, 31), "116.7123"},
        // A credit line: from each funding date in actual days over 365, whatever the box:
        // 86 days give 282.7397, 11 days 18.0822.
        {"credit line", "H", false, D(3, 31), "300.8219"},
        {"credit line, box checked", "H", true, D(3, 31), "300.8219"},
        // Paid to 1 March, paid off as of 15 February: the paid-to start earns nothing; the
        // credit line still owes from its funding date.
        {"as-of before the paid-to date", "I", false, D(2, 15), "0"},
        {"credit line as-of 15 February", "H", false, D(2, 15), "134.7945"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        in.loan.TYPE_LOAN = c.type;
        EXPECT_EQ(servicing::IncrFundInterest(in.loan, in.fundings, c.asOf, c.perDiem365), C(c.interest));
        const servicing::PayoffFigures f = servicing::FigurePayoff(AsOf(c.asOf, c.perDiem365), in);
        EXPECT_EQ(f.interest, C(c.interest));
    }
}

TEST(Payoff, SendToLinesByAddressChoice)
{
    servicing::SendToSource s;
    s.MR_MRS = "Mr.";
    s.F_NAME = "John";
    s.L_NAME = "Doe";
    s.PRES_STRET = "12 Elm St";
    s.PRES_ADD2 = "Apt 4";
    s.PRES_CITY = "Fresno";
    s.PRES_ST = "CA";
    s.PRES_ZIP = "93701";
    s.TITLE_AGT = "Jane Roe";
    s.TITLE_CO = "Valley Title";
    s.TITLE_STR = "9 Main St";
    s.TITLE_CITY = "Clovis, CA";
    using Lines = std::array<std::string, 4>;
    EXPECT_EQ(servicing::SendToLines(servicing::PayoffAddressOf("Blank"), s), Lines{});
    EXPECT_EQ(servicing::SendToLines(servicing::PayoffAddressOf("Title Company"), s),
              (Lines{"Jane Roe", "Valley Title", "9 Main St", "Clovis, CA"}));
    EXPECT_EQ(servicing::SendToLines(servicing::PayoffAddressOf("Borrower Mailing Address"), s),
              (Lines{"Mr. John Doe", "12 Elm St", "Apt 4", "Fresno, CA 93701"}));
    EXPECT_EQ(servicing::PayoffAddressOf("anything"), PayoffAddress::Blank);
}

} // namespace
