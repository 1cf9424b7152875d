// A loan's figures agree wherever they are computed: the loan payment stores a payment and a
// final payment, the amortization schedule prints rows from them, and posting every scheduled
// payment through the payment breakdown, on its due date, charges each row's interest and
// leaves 0.00 after the final payment. The payoff after a payment counts what is owed once.
#include "records/AmortSchedule.h"
#include "records/LoanPayment.h"
#include "servicing/Breakdown.h"
#include "servicing/PaymentStatus.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using base::Currency;
using base::Date;

Currency M(const char* text) { return Currency::parse(text); }
Date D(int y, int m, int d) { return Date::fromYmd(y, m, d); }

struct LedgerLoan {
    const char* type;
    const char* frequency;
    const char* amount;
    double rate;
    int term;
    Date funded, first;
    const char* typedPayment = nullptr;  // kept as typed (E, V, M, T, Y, X)
    bool canadian = false;
};

records::LoanTerms termsOf(const LedgerLoan& c)
{
    records::LoanTerms t;
    t.TYPE_LOAN = c.type;
    t.PER_PERIOD = c.frequency;
    t.LOANAMT = M(c.amount);
    t.RATE = c.rate;
    t.TERM = c.term;
    t.DATE_FUND = c.funded;
    t.DATE_PMT_1 = c.first;
    if (c.typedPayment) {
        t.PAYMENT = M(c.typedPayment);
        t.BALLON_MOS = c.term;
    }
    records::LoanPaymentOptions opt;
    opt.canadianFeatures = c.canadian;
    t.CA_DRE = c.canadian;
    records::ComputeLoanPayment(t, opt).applyTo(t);
    return t;
}

std::vector<records::ScheduleRow> scheduleOf(const records::LoanTerms& t)
{
    records::ScheduleTerms s;
    s.TYPE_LOAN = t.TYPE_LOAN;
    s.PER_PERIOD = t.PER_PERIOD;
    s.RATE = t.RATE;
    s.amount = t.LOANAMT;
    s.payment = t.PAYMENT;
    s.finalPayment = t.BALLON_AMT;
    s.canadian = t.CA_DRE;
    s.DATE_FUND = t.DATE_FUND;
    s.DATE_PMT_1 = t.DATE_PMT_1;
    s.start = t.DATE_PMT_1;
    s.rows = records::ScheduleRowCount(t.BALLON_MOS, t.PER_PERIOD);
    return records::LevelScheduleRows(s);
}

servicing::BreakdownLoan breakdownLoanOf(const records::LoanTerms& t)
{
    servicing::BreakdownLoan l;
    l.TYPE_LOAN = t.TYPE_LOAN;
    l.PER_PERIOD = t.PER_PERIOD;
    l.LOAN_STAT = "C";
    l.PAYMENT = t.PAYMENT;
    l.LOANAMT = t.LOANAMT;
    l.REM_BAL = t.LOANAMT;
    l.RATE = t.RATE;
    l.TERM = t.TERM;
    l.CA_DRE = t.CA_DRE;
    l.DATE_FUND = t.DATE_FUND;
    l.DATE_PMT_1 = t.DATE_PMT_1;
    return l;
}

// The loan's ledger, one payment at a time, as the payment window leaves its state between them:
// each payment is received on its due date, and the next due date steps from it.
class Ledger {
public:
    Ledger(const records::LoanTerms& t, bool canadian) : loan_(breakdownLoanOf(t))
    {
        opt_.canadianFeatures = canadian;
        s_.AddingPayment = true;
        s_.PriorBalance = t.LOANAMT;
        s_.PreviousDueDate = s_.PreviousReceiptDate = t.DATE_FUND;
        s_.NewDueDate = t.DATE_PMT_1;
        bi_ = t.PER_PERIOD == "Bi Monthly";
        months_ = t.PER_PERIOD == "Quarterly" ? 3 : t.PER_PERIOD == "Semi Annual" ? 6 : t.PER_PERIOD == "Annual" ? 12 : 1;
    }

    servicing::BreakdownRow post(Currency received)
    {
        servicing::BreakdownRow row;
        row.LOAN_STAT = "C";
        row.AMT_REC = received;
        row.AMT_DUE = loan_.PAYMENT;
        row.OLD_BAL = s_.PriorBalance;
        row.PMT_NUM = ++number_;
        row.DATE_DUE = row.DATE_REC = s_.NewDueDate;
        servicing::BreakdownResult r =
            servicing::BreakDownPayment(row, s_, loan_, opt_, [](Currency) { return true; });
        r.row.NEW_BAL = servicing::LoanBalanceAfter(s_.PriorBalance, r.row.PRINCIPAL);
        s_.PriorBalance = r.row.NEW_BAL;
        s_.PriorRow.PMT_NUM = number_;
        s_.PriorRow.PAST_DUE = r.row.PAST_DUE;
        s_.PriorRow.INT_OWED = r.row.INT_OWED;
        s_.PriorRow.PRINC_OWED = r.row.PRINC_OWED;
        s_.PreviousDueDate = s_.PreviousReceiptDate = s_.NewDueDate;
        s_.NewDueDate = bi_ ? s_.NewDueDate.addDays(15) : s_.NewDueDate.addMonths(months_);
        return r.row;
    }

    servicing::PaymentWindowState& state() { return s_; }

private:
    servicing::BreakdownLoan loan_;
    servicing::BreakdownOptions opt_;
    servicing::PaymentWindowState s_;
    bool bi_ = false;
    int months_ = 1;
    int number_ = 0;
};

// Every scheduled payment, then the stored final payment, through the breakdown.
void postWholeLoan(const LedgerLoan& c)
{
    const records::LoanTerms t = termsOf(c);
    ASSERT_FALSE(t.PAYMENT.isZero());
    const auto rows = scheduleOf(t);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back().balance, Currency()) << "the schedule ends at 0.00";
    EXPECT_EQ(rows.back().payment, t.BALLON_AMT) << "the schedule's last payment is the stored one";
    Ledger ledger(t, c.canadian);
    for (const records::ScheduleRow& expected : rows) {
        SCOPED_TRACE("row " + std::to_string(expected.number));
        const servicing::BreakdownRow got = ledger.post(expected.payment);
        ASSERT_EQ(got.INTEREST.toString(2), expected.interest.toString(2));
        ASSERT_EQ(got.NEW_BAL.toString(2), expected.balance.toString(2));
        ASSERT_TRUE(got.INT_OWED.isZero()) << got.INT_OWED.toString(2);
        ASSERT_TRUE(got.PRINC_OWED.isZero());
    }
    EXPECT_EQ(ledger.state().PriorBalance, Currency());
}

} // namespace

TEST(LoanLedger, EveryTypePaidOffByItsScheduleThroughTheBreakdown)
{
    const LedgerLoan loans[] = {
        {"A", "Monthly", "100000", 12, 360, D(2024, 1, 1), D(2024, 2, 1)},
        {"A", "Monthly", "200000", 7.5, 360, D(2024, 5, 17), D(2024, 7, 1)},
        {"A", "Quarterly", "250000", 9.125, 120, D(2024, 1, 15), D(2024, 4, 15)},
        {"A", "Bi Monthly", "80000", 7.5, 60, D(2024, 3, 2), D(2024, 4, 1)},
        {"A", "Monthly", "200000", 6, 300, D(2024, 1, 5), D(2024, 2, 1), nullptr, true},  // Canadian
        {"D", "Monthly", "100000", 12, 360, D(2024, 1, 31), D(2024, 2, 29)},
        {"D", "Monthly", "75000", 10.25, 120, D(2024, 1, 10), D(2024, 3, 1)},               // long first period
        {"D", "Quarterly", "120000", 8, 60, D(2024, 2, 14), D(2024, 5, 15)},
        {"E", "Monthly", "60000", 11, 180, D(2024, 1, 20), D(2024, 3, 30), "690.00"},
        {"5", "Monthly", "150000", 9.5, 240, D(2024, 1, 28), D(2024, 2, 28)},
        {"I", "Monthly", "300000", 10, 36, D(2024, 1, 15), D(2024, 3, 15)},
        {"6", "Quarterly", "100000", 9, 60, D(2024, 1, 1), D(2024, 4, 1)},
        {"H", "Monthly", "100100", 7.5, 24, D(2024, 6, 30), D(2024, 7, 30)},
        {"U", "Monthly", "100000", 12, 360, D(2024, 1, 15), D(2024, 3, 1)},                 // 17 odd days
        {"U", "Monthly", "50000", 7.25, 180, D(2024, 2, 10), D(2024, 3, 1)},                // short first period
        {"U", "Quarterly", "250000", 9, 120, D(2024, 1, 10), D(2024, 5, 1)},
        {"U", "Monthly", "154860.32", 4.947, 24, D(2024, 10, 22), D(2024, 12, 1)},
        {"V", "Monthly", "90000", 8.5, 120, D(2024, 1, 3), D(2024, 2, 15), "1120.00"},
        {"W", "Monthly", "100000", 12, 360, D(2023, 12, 31), D(2024, 1, 31)},               // due on the 31st
        {"W", "Monthly", "569219.93", 17.375, 120, D(2024, 2, 29), D(2024, 3, 29)},
        {"W", "Monthly", "200000", 8, 120, D(2024, 1, 15), D(2024, 3, 1)},
        {"W", "Quarterly", "90000", 6.75, 60, D(2024, 3, 30), D(2024, 6, 30)},
        {"T", "Monthly", "40000", 9, 120, D(2024, 1, 31), D(2024, 2, 29), "510.00"},
        {"Y", "Monthly", "40000", 9, 120, D(2024, 1, 15), D(2024, 2, 28), "510.00"},
        {"X", "Monthly", "40000", 9, 120, D(2024, 1, 30), D(2024, 3, 1), "510.00"},
        {"M", "Monthly", "30000", 8, 60, D(2024, 1, 29), D(2024, 2, 29), "610.00"},
    };
    for (const LedgerLoan& c : loans) {
        SCOPED_TRACE(std::string(c.type) + " " + c.frequency + " " + c.amount + " first " + c.first.toMdy());
        postWholeLoan(c);
    }
}

TEST(LoanLedger, TheFiguresOfTheLoansThatDidNotAgree)
{
    // The exact-days loan due on the 31st: an independent exact solve gives 1,041.21 and a
    // final payment of 1,047.20.
    {
        const records::LoanTerms w = termsOf({"W", "Monthly", "100000", 12, 360, D(2023, 12, 31), D(2024, 1, 31)});
        EXPECT_EQ(w.PAYMENT, M("1041.21"));
        EXPECT_EQ(w.BALLON_AMT, M("1047.20"));
    }
    // The semi-annual 360 payment is the engine's exact payment rounded once.
    EXPECT_EQ(termsOf({"U", "Monthly", "154860.32", 4.947, 24, D(2024, 10, 22), D(2024, 12, 1)}).PAYMENT, M("6799.55"));
    // The main road's loan: the rows of 1,028.61 leave 8.17 for the last payment.
    {
        const records::LoanTerms a = termsOf({"A", "Monthly", "100000", 12, 360, {}, {}});
        EXPECT_EQ(a.PAYMENT, M("1028.61"));
        EXPECT_EQ(a.BALLON_AMT, M("1036.78"));
    }
    // "D" keeps its level payment; its final payment is what its actual days on a 360-day year
    // leave (the 30/360 closed form's 1,037.69 would leave 48,652.82 owed).
    {
        const LedgerLoan loan{"D", "Monthly", "100000", 12, 360, D(2024, 1, 1), D(2024, 2, 1)};
        const records::LoanTerms d = termsOf(loan);
        EXPECT_EQ(d.PAYMENT, M("1028.61"));
        EXPECT_EQ(d.BALLON_AMT, M("49690.51"));
        postWholeLoan(loan);
    }
    // A zero rate at an exact half cent rounds away.
    {
        records::LoanTerms z;
        z.TYPE_LOAN = "A";
        z.PER_PERIOD = "Monthly";
        z.LOANAMT = M("668058.46");
        z.TERM = 4;
        records::ComputeLoanPayment(z, {}).applyTo(z);
        EXPECT_EQ(z.PAYMENT, M("167014.62"));
    }
}

// The first payment of a semi-annual 360 loan with 17 odd days charges more than the payment:
// the excess is added to the balance once, and the payoff counts it once.
TEST(LoanLedger, InterestBeyondThePaymentIsCapitalisedOnce)
{
    const records::LoanTerms t = termsOf({"U", "Monthly", "100000", 12, 360, D(2024, 1, 15), D(2024, 3, 1)});
    ASSERT_EQ(t.PAYMENT, M("1034.38"));
    servicing::StatusLoan status;
    status.TYPE_LOAN = "U";
    status.PER_PERIOD = "Monthly";
    status.RATE = 12;
    status.PAYMENT = t.PAYMENT;
    status.LOANAMT = t.LOANAMT;

    struct Case {
        const char* received;
        const char* interest, *principal, *owed, *code, *stat, *payoff;
    } cases[] = {
        {"1034.38", "1566.67", "-532.29", "0", "", "C", "101537.61"},
        // a receipt short of the payment owes the shortfall, counted once in the payoff
        {"900.00", "1432.29", "-532.29", "134.38", "INT", "P", "101671.99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.received);
        Ledger ledger(t, false);
        const servicing::BreakdownRow row = ledger.post(M(c.received));
        EXPECT_EQ(row.INTEREST, M(c.interest));
        EXPECT_EQ(row.PRINCIPAL, M(c.principal));
        EXPECT_EQ(row.INT_OWED, M(c.owed));
        EXPECT_EQ(row.NEW_BAL, M("100532.29"));
        EXPECT_EQ(row.PAST_CODE, c.code);
        EXPECT_EQ(row.LOAN_STAT, c.stat);
        EXPECT_EQ(row.INTEREST + row.PRINCIPAL, M(c.received));

        servicing::PaymentWindowState& s = ledger.state();
        s.PaymentStatus = 'Y';
        servicing::PaymentRow payoffRow;
        EXPECT_EQ(servicing::PayoffAmountDue(s, payoffRow, status, {}), M(c.payoff));
    }
}

// The rule of each type at its edges: a frequency without periods charges nothing, whatever
// the type, and a between-receipts payment with no days since the last earns nothing.
TEST(LoanLedger, PeriodRuleEdges)
{
    const Currency balance = M("10000");
    for (const char* type : {"A", "D", "E", "U", "W", "5"}) {
        SCOPED_TRACE(type);
        const amort::PeriodRule rule = records::PeriodRuleOf(type, "No", 12, false);
        if (rule.rule == amort::InterestRule::ExactDays)
            continue;  // exact days count the days whatever the frequency
        EXPECT_EQ(amort::PeriodInterest(rule, balance, D(2024, 1, 1), D(2024, 2, 1)), Currency());
    }
    for (const char* type : {"T", "Y", "X"}) {
        SCOPED_TRACE(type);
        const amort::PeriodRule rule = records::PeriodRuleOf(type, "Monthly", 12, false);
        EXPECT_EQ(amort::PeriodInterest(rule, balance, D(2024, 2, 1), D(2024, 2, 1)), Currency());
        EXPECT_EQ(amort::PeriodInterest(rule, balance, D(2024, 2, 1), D(2024, 1, 20)), Currency());
    }
    // 45 days at 12 % on 10,000.00: 30/360 "T" 150.00; actual "Y" on 365 days 147.95.
    EXPECT_EQ(amort::PeriodInterest(records::PeriodRuleOf("T", "Monthly", 12, false), balance, D(2024, 1, 1),
                                    D(2024, 2, 16)),
              M("150.00"));
    EXPECT_EQ(amort::PeriodInterest(records::PeriodRuleOf("Y", "Monthly", 12, false), balance, D(2024, 1, 1),
                                    D(2024, 2, 15)),
              M("147.95"));
}
