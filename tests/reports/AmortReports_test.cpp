#include "reports/AmortReports.h"
#include "base/Error.h"

#include <gtest/gtest.h>

namespace {

using base::Currency;
using base::Date;
using records::LoanTerms;
using records::ScheduleRow;

Currency cur(const char* s) { return Currency::parse(s); }
Date ymd(int y, int m, int d) { return Date::fromYmd(y, m, d); }

LoanTerms loan(const char* type, const char* amount, double rate, int term) {
    LoanTerms t;
    t.TYPE_LOAN = type;
    t.PER_PERIOD = "Monthly";
    t.LOANAMT = cur(amount);
    t.RATE = rate;
    t.TERM = term;
    return t;
}

// The whole loan's schedule as the window builds it: the derived payment, rows from the first
// payment date over the given months.
std::vector<ScheduleRow> wholeLoan(LoanTerms t, int months, bool canadian = false, Currency* payment = nullptr) {
    if (t.DATE_PMT_1.isBlank()) t.DATE_PMT_1 = ymd(2024, 2, 1);
    reports::AmortScheduleInput in;
    in.loan = t;
    in.canadianFeatures = canadian;
    in.amount = t.LOANAMT;
    in.payment = reports::WholeLoanPayment(t, canadian).payment;
    if (payment) *payment = in.payment;
    in.start = t.DATE_PMT_1;
    in.months = months;
    return reports::AmortScheduleRows(in);
}

void expectRow(const ScheduleRow& r, const char* payment, const char* interest, const char* principal,
               const char* balance) {
    EXPECT_EQ(r.payment, cur(payment)) << "row " << r.number;
    EXPECT_EQ(r.interest, cur(interest)) << "row " << r.number;
    EXPECT_EQ(r.principal, cur(principal)) << "row " << r.number;
    EXPECT_EQ(r.balance, cur(balance)) << "row " << r.number;
}

// Level loans: the payment the loan window derives, interest in cents at the rate it was solved
// with, and a last row that pays what is left and ends at 0.00.
TEST(AmortScheduleRows, LevelLoansEndAtZeroOnTheirLastRow) {
    struct LevelCase { const char* name; const char* type; double rate; int term; bool canadian; const char* payment; const char* last; } cases[] = {
        {"A 6%", "A", 6, 360, false, "599.55", nullptr},
        {"type 5 charges E x 365/360", "5", 6, 360, false, "604.92", "603.73"},
        {"Canadian at j", "A", 6, 300, true, "639.81", "637.66"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoanTerms t = loan(c.type, "100000", c.rate, c.term);
        t.CA_DRE = c.canadian;
        Currency payment;
        const auto rows = wholeLoan(t, c.term, c.canadian, &payment);
        EXPECT_EQ(payment, cur(c.payment));
        ASSERT_EQ(static_cast<int>(rows.size()), c.term);
        if (c.last) {
            EXPECT_EQ(rows.back().payment, cur(c.last));
        }
        EXPECT_EQ(rows.back().balance, Currency());
        for (std::size_t i = 0; i + 1 < rows.size(); ++i) ASSERT_EQ(rows[i].payment, payment) << i;
    }

    // The loan page and the schedule show one final payment for every level type.
    for (const char* type : {"A", "5", "D", "T"}) {
        SCOPED_TRACE(type);
        LoanTerms t = loan(type, "200000", 7.5, 360);
        t.DATE_FUND = ymd(2024, 1, 1);
        t.DATE_PMT_1 = ymd(2024, 2, 1);
        records::ComputeLoanPayment(t, {}).applyTo(t);
        const auto rows = wholeLoan(t, 360);
        ASSERT_EQ(rows.size(), 360u);
        EXPECT_EQ(rows.back().payment, t.BALLON_AMT);
    }

    const auto rows = wholeLoan(loan("A", "100000", 12, 360), 360);
    ASSERT_EQ(rows.size(), 360u);
    expectRow(rows[0], "1028.61", "1000.00", "28.61", "99971.39");
    EXPECT_EQ(rows[358].balance, cur("1026.51"));
    expectRow(rows[359], "1036.78", "10.27", "1026.51", "0");
    EXPECT_EQ(rows[359].date, ymd(2054, 1, 1));
}

TEST(AmortScheduleRows, PeriodsInterestOnlyAndTypedPayments) {
    // Quarterly over 12 months: four rows three months apart at RATE / 400.
    LoanTerms q = loan("A", "100000", 12, 360);
    q.PER_PERIOD = "Quarterly";
    auto rows = wholeLoan(q, 12);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].interest, cur("3000.00"));
    EXPECT_EQ(rows[1].date, ymd(2024, 5, 1));
    EXPECT_EQ(rows[3].date, ymd(2024, 11, 1));

    // Interest only with its balloon: the principal comes with the last payment.
    LoanTerms io = loan("I", "100000", 6, 360);
    io.BALLON_MOS = 360;
    rows = wholeLoan(io, 360);
    ASSERT_EQ(rows.size(), 360u);
    for (int i = 0; i < 359; ++i) expectRow(rows[i], "500", "500", "0", "100000");
    expectRow(rows[359], "100500", "500", "100000", "0");

    // A typed payment stays; a balloon loan ends with the balance at its balloon month.
    LoanTerms typed = loan("T", "10000", 12, 360);
    typed.PAYMENT = cur("150");
    typed.BALLON_MOS = 12;
    Currency payment;
    rows = wholeLoan(typed, 24, false, &payment);
    EXPECT_EQ(payment, cur("150"));
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows.back().balance, Currency());
    EXPECT_GT(rows.back().payment, cur("8000"));

    // Twice a month: 15 days a row. A loan without payments has no schedule.
    LoanTerms bi = loan("A", "100000", 12, 360);
    bi.PER_PERIOD = "Bi Monthly";
    rows = wholeLoan(bi, 2);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].date, ymd(2024, 2, 16));
    EXPECT_EQ(rows[0].interest, cur("500.00"));
    LoanTerms none = loan("A", "100000", 12, 360);
    none.PER_PERIOD = "No";
    EXPECT_THROW(wholeLoan(none, 12), base::ValueError);
}

// The engine types: the schedule ends at 0.00 with the final payment the loan window stores.
TEST(AmortScheduleRows, EngineTypesAgreeWithTheLoanWindow) {
    struct EngineCase { const char* type; Date funded, first; const char* payment; const char* firstInterest; const char* last; } cases[] = {
        {"U", ymd(2024, 1, 1), ymd(2024, 2, 1), "1028.61", "1000.00", "1036.78"},
        {"U", ymd(2024, 1, 11), ymd(2024, 3, 1), "1035.74", "1700.00", "1041.61"},
        {"W", ymd(2024, 1, 15), ymd(2024, 2, 15), "1042.00", "1033.33", "1033.99"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.payment);
        LoanTerms t = loan(c.type, "100000", 12, 360);
        t.DATE_FUND = c.funded;
        t.DATE_PMT_1 = c.first;
        Currency payment;
        const auto rows = wholeLoan(t, 360, false, &payment);
        EXPECT_EQ(payment, cur(c.payment));
        ASSERT_EQ(rows.size(), 360u);
        EXPECT_EQ(rows[0].interest, cur(c.firstInterest));
        EXPECT_EQ(rows.back().payment, cur(c.last));
        EXPECT_EQ(rows.back().balance, Currency());
        EXPECT_EQ(rows.back().date, c.first.addMonths(359));

        // The loan window's own computation, with the payment stored, gives the same final payment.
        LoanTerms stored = t;
        records::ComputeLoanPayment(stored, {}).applyTo(stored);
        EXPECT_EQ(stored.BALLON_AMT, rows.back().payment);
    }

    LoanTerms undated = loan("W", "100000", 12, 360);
    undated.PAYMENT = cur("900");
    const auto r = reports::WholeLoanPayment(undated, false);
    EXPECT_EQ(r.payment, Currency());
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].text, records::MsgDatesNeeded);
    LoanTerms v = loan("V", "100000", 12, 360);
    v.PAYMENT = cur("777.77");
    EXPECT_EQ(reports::WholeLoanPayment(v, false).payment, cur("777.77"));
}

TEST(InvestorPayments, TheLastTakesTheRemainder) {
    auto p = reports::InvestorPayments(cur("300"), cur("100"), {cur("100"), cur("100"), cur("100")});
    EXPECT_EQ(p, (std::vector<Currency>{cur("33.33"), cur("33.33"), cur("33.34")}));
    p = reports::InvestorPayments(cur("100"), cur("10"), {cur("60"), cur("60"), cur("1")});
    EXPECT_EQ(p.back(), Currency());
    EXPECT_TRUE(reports::InvestorPayments(cur("100"), cur("10"), {}).empty());
}

TEST(ProjectionRows, ThePayoffPaymentIsWrittenCapped) {
    reports::ProjectionLoan l;
    l.ACCOUNT = "A1";
    l.REM_BAL = cur("1000");
    l.RATE = 12;
    l.PAYMENT = cur("600");
    l.NEXT_PMT = ymd(2025, 1, 31);
    l.BALLON_DAY = ymd(2040, 1, 1);
    auto rows = reports::ProjectionRows(l, 12, ymd(2024, 6, 1));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].interest, cur("10"));
    EXPECT_EQ(rows[0].principal, cur("590"));
    EXPECT_EQ(rows[0].balance, cur("410"));
    EXPECT_EQ(rows[0].index, 0);
    EXPECT_EQ(rows[1].interest, cur("4.10"));
    EXPECT_EQ(rows[1].principal, cur("410"));
    EXPECT_EQ(rows[1].balance, Currency());
    EXPECT_EQ(rows[1].due, ymd(2025, 2, 28));
    EXPECT_EQ(rows[1].index, 1);

    // From today without a next payment; not after the balloon day; nothing without one.
    l.REM_BAL = cur("100000");
    l.NEXT_PMT = Date();
    l.BALLON_DAY = ymd(2024, 8, 15);
    rows = reports::ProjectionRows(l, 12, ymd(2024, 6, 1));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].due, ymd(2024, 6, 1));
    EXPECT_EQ(rows[0].interest, cur("1000"));
    l.BALLON_DAY = Date();
    EXPECT_TRUE(reports::ProjectionRows(l, 12, ymd(2024, 6, 1)).empty());
}

TEST(CouponDueDates, DayPeriodAndBalloon) {
    auto dates = [](reports::CouponSeries s) {
        std::vector<Date> out;
        for (const auto& c : reports::CouponDueDates(s)) out.push_back(c.due);
        return out;
    };
    reports::CouponSeries s;
    s.firstPayment = ymd(2024, 1, 31);
    s.frequency = "Monthly";
    s.count = 3;
    s.startMonth = ymd(2025, 1, 1);
    EXPECT_EQ(dates(s), (std::vector<Date>{ymd(2025, 1, 31), ymd(2025, 2, 28), ymd(2025, 3, 28)}));
    s.startMonth = ymd(2025, 4, 1);
    EXPECT_EQ(dates(s), (std::vector<Date>{ymd(2025, 4, 30), ymd(2025, 5, 30), ymd(2025, 6, 30)}));

    s.firstPayment = ymd(2024, 1, 15);
    s.frequency = "Quarterly";
    s.startMonth = ymd(2025, 1, 1);
    EXPECT_EQ(dates(s), (std::vector<Date>{ymd(2025, 1, 15), ymd(2025, 4, 15), ymd(2025, 7, 15)}));
    s.startMonth = ymd(2025, 2, 1);  // the first month on the quarter after it
    EXPECT_EQ(dates(s).front(), ymd(2025, 4, 15));
    s.frequency = "No";
    EXPECT_TRUE(dates(s).empty());
    s.frequency = "Bi Monthly";
    s.startMonth = ymd(2025, 1, 1);
    EXPECT_EQ(dates(s), (std::vector<Date>{ymd(2025, 1, 15), ymd(2025, 1, 30), ymd(2025, 2, 14)}));
    s.firstPayment = Date();
    s.frequency = "Monthly";
    EXPECT_EQ(dates(s).front(), ymd(2025, 1, 1));

    // Months of blank paper hold the due dates in them; the balloon ends the series.
    s.firstPayment = ymd(2024, 1, 10);
    s.count = 0;
    s.months = 12;
    s.balloonDay = ymd(2025, 5, 20);
    const auto coupons = reports::CouponDueDates(s);
    ASSERT_EQ(coupons.size(), 5u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_FALSE(coupons[i].last);
    EXPECT_TRUE(coupons[4].last);
    s.balloonDay = Date();
    s.frequency = "Quarterly";
    EXPECT_EQ(dates(s).size(), 4u);
    // Counted from the first date, a day the month lacks comes back.
    s.frequency = "Monthly";
    s.firstPayment = ymd(2024, 1, 31);
    s.months = 3;
    s.fromFirst = true;
    EXPECT_EQ(dates(s), (std::vector<Date>{ymd(2025, 1, 31), ymd(2025, 2, 28), ymd(2025, 3, 31)}));
}

TEST(CouponStatus, LateCountsWholeDays) {
    const Date next = ymd(2025, 1, 1);
    EXPECT_EQ(reports::CouponStatus("C", next, 10, ymd(2025, 1, 11)), "Current");
    EXPECT_EQ(reports::CouponStatus("C", next, 10, ymd(2025, 1, 12)), "Late");
    EXPECT_EQ(reports::CouponStatus("P", next, 10, ymd(2025, 1, 1)), "Past Due");
    EXPECT_EQ(reports::CouponStatus("D", next, 10, ymd(2025, 1, 1)), "Default");
}

} // namespace
