#pragma once
// The figures of the amortization schedule, the account status projection and the payment
// coupons: plain rows from plain loan values. The windows read the tables, call these and
// write the rows into the report work tables.
#include "base/Currency.h"
#include "base/Date.h"
#include "records/AmortSchedule.h"
#include "records/LoanPayment.h"

#include <optional>
#include <string>
#include <vector>

namespace core {
struct LoanRow;
}

namespace reports {

// ---- Amortization schedule -----------------------------------------------------------------

inline constexpr const char* MsgNoScheduleFrequency = "A loan with the frequency No has no payment schedule.";

struct WholeLoanPaymentResult {
    base::Currency payment;
    std::vector<records::LoanMessage> messages;  // to show before the schedule
};

// The whole loan's periodic payment as the loan window derives it from the stored terms; the
// stored PAYMENT where the derivation writes none. "U" and "W" without their dates pay 0 with
// the dates message.
WholeLoanPaymentResult WholeLoanPayment(const records::LoanTerms& loan, bool canadianFeatures);

// The investors' parts of a payment, in their order: each AMT_INVEST / LOANAMT of the payment in
// cents; the last takes what is left (0 when the others already take more).
std::vector<base::Currency> InvestorPayments(base::Currency loanAmount, base::Currency payment,
                                             const std::vector<base::Currency>& invested);

struct AmortScheduleInput {
    records::LoanTerms loan;    // the stored terms
    bool canadianFeatures = false;
    base::Currency amount;      // LOANAMT, or the investor's AMT_INVEST
    base::Currency payment;     // the whole loan's payment, or the investor's entry
    base::Date start;           // the first row's date
    int months = 0;             // "Print how many months"
};

// The schedule rows; throws base::ValueError(MsgNoScheduleFrequency) for the frequency "No".
// The loan's last payment (BALLON_MOS, else TERM, counted in periods from the first row) pays
// the balance left.
std::vector<records::ScheduleRow> AmortScheduleRows(const AmortScheduleInput& input);

// ---- Account status projection -------------------------------------------------------------

struct ProjectionLoan {
    std::string ACCOUNT;
    base::Date NEXT_PMT;
    double RATE = 0;
    base::Currency REM_BAL;
    base::Currency PAYMENT;
    base::Date BALLON_DAY;
};

struct ProjectionRow {
    std::string account;     // C_FLD1
    base::Date due;          // D_FLD1
    base::Currency interest; // N_FLD1
    base::Currency principal;// N_FLD2
    base::Currency balance;  // N_FLD3
    int index = 0;           // N_FLD5, from 0
};

// The loan's next payments, up to `months`, from NEXT_PMT (today when empty) and not after the
// balloon day (none without one). The payment that pays the balance off is the last, its
// principal no more than the balance.
std::vector<ProjectionRow> ProjectionRows(const ProjectionLoan& loan, int months, base::Date today);
ProjectionLoan ProjectionLoanOf(const core::LoanRow& loan);

// ---- Payment coupons -----------------------------------------------------------------------

// The due dates of the coupons from the starting month on. The first falls on DATE_PMT_1's day
// (the month's last day where the month is shorter; the first of the month without a first
// payment date), in the first month that is a whole number of periods after DATE_PMT_1's
// month; the later ones step by the loan's period (15 days twice a month), a clamped day staying
// clamped. `count` dates, or as many as fall within `months` months when months > 0. None for
// the frequency "No". A balloon day ends the series at the last date not after it.
struct CouponSeries {
    base::Date firstPayment;    // DATE_PMT_1
    base::Date startMonth;      // any day of the starting month
    std::string frequency;      // PER_PERIOD
    base::Date balloonDay;      // BALLON_DAY; blank: no end
    int count = 0;
    int months = 0;
    // Each date counted from the first (the blank-paper coupons), so a day the month lacks
    // comes back in the months that have it; else each from the one before.
    bool fromFirst = false;
};
// The loan's part of the series (its first payment, frequency and balloon day).
CouponSeries CouponSeriesOf(const core::LoanRow& loan);
struct CouponDate {
    base::Date due;
    bool last = false;          // the next due date would fall after the balloon day
};
std::vector<CouponDate> CouponDueDates(const CouponSeries& series);

// The coupon's status text: the receipt's status of LOAN_STAT, and for "C" "Late" once the
// as-of day is at least one whole day past NEXT_PMT + GRACE_DAYS, else "Current".
std::string CouponStatus(const std::string& loanStat, base::Date nextPmt, int graceDays, base::Date asOfDay);

} // namespace reports
