#include "records/LoanPayment.h"
#include "records/AmortSchedule.h"
#include "base/Error.h"
#include "base/Rounding.h"
#include "core/TValueEngineUnit.h"
#include "core/Vem32.h"
#include "ui/Prompt.h"
#include "base/Trim.h"

#include <algorithm>
#include <cmath>

namespace records {
namespace {

using base::Currency;
using base::Date;

bool isOneOf(const std::string& code, std::initializer_list<const char*> codes) {
    return std::any_of(codes.begin(), codes.end(), [&](const char* c) { return code == c; });
}

// Periodic rate of a level-payment loan that does not compound semi-annually.
long double periodicRate(double rate, std::string_view frequency, bool plus365) {
    long double i = rate / 100.0L / vem32::PeriodsPerYear(frequency).real();
    if (plus365) i = i * 365 / 360;
    return i;
}

// A balance run until the balloon, and the period in which it was paid off (0: not paid off).
struct RunBalance {
    Currency balance;
    std::int64_t paidOffIn = 0;
};

// Runs a balance month by month from the loan amount: each month it earns `monthlyRate` and
// `paidInMonth(month)` comes off, kept in the currency type. The run ends early in the month the
// balance is paid off, so a balloon set later than that is the last, smaller payment.
template <class Paid>
RunBalance runMonths(Currency loanAmount, long double monthlyRate, int months, Paid paidInMonth) {
    Currency balance = loanAmount;
    for (int month = 1; month <= months; ++month) {
        long double b = balance.real();
        balance = Currency::fromReal(b - (paidInMonth(month).real() - monthlyRate * b));
        if (balance <= Currency()) return {balance, month};
    }
    return {balance, 0};
}

using Int128 = __int128;

// Rounds num / den (both in the same unit) to hundredths of that unit, halves away from zero.
std::int64_t roundedHundredths(Int128 num, Int128 den) {
    if (den < 0) { num = -num; den = -den; }
    const bool negative = num < 0;
    if (negative) num = -num;
    Int128 q = num * 100 / den;
    const Int128 rem = num * 100 % den;
    if (rem * 2 >= den) ++q;
    return static_cast<std::int64_t>(negative ? -q : q);
}

// The row as the steps leave it, and what they wrote.
class Run {
public:
    Run(const LoanTerms& terms, const LoanPaymentOptions& options) : t(terms), opt(options) {
        t.TYPE_LOAN = base::trimRight(t.TYPE_LOAN);
        t.PER_PERIOD = base::trimRight(t.PER_PERIOD);
        t.PIPESTAT = base::trimRight(t.PIPESTAT);
    }

    LoanPaymentResult compute();

private:
    void payment(Currency v) { t.PAYMENT = v; r.PAYMENT = v; }
    void balloonMonths(int v) { t.BALLON_MOS = v; r.BALLON_MOS = v; }
    void balloonAmount(Currency v) { t.BALLON_AMT = v; r.BALLON_AMT = v; }
    void lateCharge(Currency v) { t.LATE_CHRG = v; r.LATE_CHRG = v; }
    void remainingBalance(Currency v) { t.REM_BAL = v; r.REM_BAL = v; }
    void typeLoan(std::string v) { t.TYPE_LOAN = v; r.TYPE_LOAN = std::move(v); }
    void frequency(std::string v) { t.PER_PERIOD = v; r.PER_PERIOD = std::move(v); }
    void inform(const char* text) { r.messages.push_back({LoanMessage::Kind::Information, text}); }
    void warn(std::string text) { r.messages.push_back({LoanMessage::Kind::Warning, std::move(text)}); }

    bool fundedBalloonKept() const { return !t.BALLON_AMT.isZero() && !t.DATE_FUND.isBlank(); }
    bool canadian() const { return opt.canadianFeatures && t.CA_DRE; }

    void interestOnly();
    void levelPayment();
    // false when the engine could not be reached and nothing further runs
    bool enginePayment();
    void adjustablePayment();
    // The balloon of "U" and "W": the payment that clears the balance under the schedule's rows.
    void scheduleBalloon(Currency fallback, bool endsBalloonMonths = true);
    void noPayment();
    void typedPayment();

    LoanTerms t;
    LoanPaymentOptions opt;
    LoanPaymentResult r;
};

LoanPaymentResult Run::compute() {
    if (opt.readOnlyUser) return r;
    if (!isOneOf(t.TYPE_LOAN, {"I", "H"}) && t.INCR_LOAN) {
        inform(MsgIncrementalType);
        return r;
    }
    r.edit = true;
    if (t.PER_PERIOD == "No" && t.TYPE_LOAN != "S") inform(MsgNoPaymentsStraightNote);

    try {
        if (isOneOf(t.TYPE_LOAN, {"I", "H", "6"})) interestOnly();
        else if (opt.adjustableRateUtility && isOneOf(t.TYPE_LOAN, {"T", "Y", "X"})) typedPayment();
        else if (opt.adjustableRateUtility && isOneOf(t.TYPE_LOAN, {"U", "V", "W"})) adjustablePayment();
        else if (isOneOf(t.TYPE_LOAN, {"A", "D", "T", "Y", "X", "5"})) levelPayment();
        else if (isOneOf(t.TYPE_LOAN, {"U", "W"})) {
            if (!enginePayment()) {
                r.refreshFigures = false;
                return r;
            }
        } else if (t.TYPE_LOAN == "O") noPayment();
        else typedPayment();
    } catch (const base::ValueError&) {
        // Only a balloon can outgrow the currency type (a balance compounding for many months
        // with little or nothing paid); what was written before stays.
        warn(MsgBalloonTooLarge);
    }

    if (t.PER_PERIOD != "Monthly") r.lblPaymentCaption = "Payment";
    if (t.PIPESTAT != "P" && t.DATE_FUND.isBlank()) remainingBalance(t.LOANAMT);
    if (t.LATE_PRC > 0) lateCharge(Currency::fromReal(t.PAYMENT.real() * t.LATE_PRC / 100));
    if (t.TYPE_LOAN == "S") {
        Currency interest = Currency::fromReal(t.LOANAMT.real() * t.RATE / 1200 * t.TERM);
        payment(Currency());
        balloonAmount(t.LOANAMT + interest);
        if (t.LATE_PRC > 0) lateCharge(Currency::fromReal(interest.real() * t.LATE_PRC / 100));
        frequency("No");
    }
    return r;
}

void Run::interestOnly() {
    payment(InterestOnlyPayment(t.LOANAMT, t.RATE, t.PER_PERIOD, t.TYPE_LOAN == "6"));
    // As for the level types: the final payment follows the terms, the months are filled only
    // while empty, and a funded loan keeps the balloon it has. A new index rate changes the
    // final interest, so the utility sets both from the terms.
    if (opt.adjustableRateUtility) {
        balloonMonths(t.TERM);
        balloonAmount(t.LOANAMT + t.PAYMENT);
    } else {
        if (t.BALLON_MOS == 0) balloonMonths(t.TERM);
        if (!fundedBalloonKept()) balloonAmount(t.LOANAMT + t.PAYMENT);
    }
    if (t.STEPRT_YN) {
        for (std::size_t s = 0; s < 4; ++s) {
            if (t.STEPTERM[s] > 0) {
                balloonMonths(t.STEPTERM[s]);
                balloonAmount(t.LOANAMT + t.STEPPMT[s]);
            }
        }
    }
}

void Run::levelPayment() {
    if (t.PER_PERIOD == "No") {
        typeLoan("S");
        if (t.BALLON_MOS == 0) balloonMonths(t.TERM);
        return;
    }
    const bool plus365 = t.TYPE_LOAN == "5";
    std::optional<long double> candidate = LevelPayment(t.LOANAMT, t.RATE, t.TERM, t.PER_PERIOD, plus365, canadian());
    // A loan without a term has nothing to spread the payment over yet; the fields wait for it.
    if (!candidate) return;
    if (!isOneOf(t.TYPE_LOAN, {"T", "Y", "X"}) || t.PAYMENT.isZero()) payment(PaymentCents(*candidate));
    if (t.BALLON_MOS == 0) balloonMonths(t.TERM);
    if (fundedBalloonKept() && !opt.adjustableRateUtility) return;

    // The final payment clears the balance under the schedule's rows, which charge what the
    // payment breakdown charges (a "D" loan its actual days, a Canadian "A" its semi-annual
    // rate), with the stored cents payment.
    scheduleBalloon(t.PAYMENT);
}

bool Run::enginePayment() {
    if (t.DATE_FUND.isBlank() || t.DATE_PMT_1.isBlank()) {
        inform(MsgDatesNeeded);
        return true;
    }
    if (t.TERM <= 0) {
        // As for the other level payments: no payment before there is a term to spread it over.
        if (t.PER_PERIOD == "No") typeLoan("S");
        return true;
    }
    Currency count = vem32::PeriodsPerYear(t.PER_PERIOD) * t.TERM / 12;
    auto schedule = t.TYPE_LOAN == "U" ? TValueEngine::Schedule::Semiannual360 : TValueEngine::Schedule::ExactDays;
    TValueEngine::Outcome out =
        TValueEngine::Compute(schedule, t.PER_PERIOD, t.RATE, t.LOANAMT, t.DATE_FUND, t.DATE_PMT_1, count);
    using Status = TValueEngine::Outcome::Status;
    if (out.status == Status::AccessError) {
        warn(out.message);
        return false;
    }
    if (out.status == Status::CalcError) warn(out.message);
    Currency enginePmt = out.status == Status::Ok ? out.payment : Currency();

    if (t.PER_PERIOD == "No") typeLoan("S");
    // The engine's payment is rounded to cents once, from its exact value.
    if (t.PAYMENT.isZero()) payment(out.status == Status::Ok ? PaymentCents(out.exact) : Currency());
    if (t.BALLON_MOS == 0) balloonMonths(t.TERM);
    if (fundedBalloonKept()) return true;
    if (t.PAYMENT.isZero() || t.PER_PERIOD == "No") {
        // Nothing to schedule: the engine's figure (0 after its error) as it came.
        balloonAmount(enginePmt);
        return true;
    }
    scheduleBalloon(enginePmt);
    return true;
}

// The payment of "U", "V" and "W" after a new index rate, without the amortization engine: the
// loan amount grown by the interest of the 30/360 days from funding to the first payment, paid
// in advance over n periods: L' i / ((1 - (1 + i)^-n) (1 + i)); at a zero rate L' / n.
void Run::adjustablePayment() {
    if (t.PER_PERIOD == "No") {
        // A loan without payments is a straight note; the rule below sets its figures.
        typeLoan("S");
        return;
    }
    const Currency n = vem32::PeriodsPerYear(t.PER_PERIOD) * t.TERM / 12;
    // Nothing to spread the payment over yet: the fields wait for a term.
    if (n <= Currency()) return;
    const long double i = t.RATE / 100.0L / vem32::PeriodsPerYear(t.PER_PERIOD).real();
    const int days = t.DATE_FUND.isBlank() || t.DATE_PMT_1.isBlank() ? 0 : vem32::DayCount(true, t.DATE_FUND, t.DATE_PMT_1);
    const Currency grown = Currency::fromReal(t.LOANAMT.real() * (1 + t.RATE * days / 36000.0L));
    const long double value = i == 0 ? grown.real() / n.real()
                                     : grown.real() * i / ((1 - std::pow(1 + i, -n.real())) * (1 + i));
    payment(PaymentCents(value));
    if (t.BALLON_MOS == 0) balloonMonths(t.TERM);
    if (t.TYPE_LOAN == "V") balloonAmount(Currency::fromReal(value));
    else scheduleBalloon(Currency::fromReal(value));
}

void Run::scheduleBalloon(Currency fallback, bool endsBalloonMonths) {
    // The final payment is what clears the balance under the schedule's own rows, those the
    // amortization schedule prints and the payment breakdown charges, with the stored payment.
    ScheduleTerms s;
    s.TYPE_LOAN = t.TYPE_LOAN;
    s.PER_PERIOD = t.PER_PERIOD;
    s.RATE = t.RATE;
    s.amount = t.LOANAMT;
    s.payment = t.PAYMENT;
    s.DATE_FUND = t.DATE_FUND;
    s.DATE_PMT_1 = t.DATE_PMT_1;
    s.start = t.DATE_PMT_1;
    s.canadian = canadian();
    s.rows = ScheduleRowCount(t.BALLON_MOS, t.PER_PERIOD);
    const std::vector<ScheduleRow> rows = LevelScheduleRows(s);
    if (rows.empty()) {
        balloonAmount(fallback);
        return;
    }
    balloonAmount(ClearingPayment(rows.back()));
    if (endsBalloonMonths && static_cast<int>(rows.size()) < s.rows) {
        const Currency months = vem32::MonthsPerPeriod(t.PER_PERIOD) * static_cast<std::int64_t>(rows.size());
        balloonMonths(static_cast<int>((months.raw() + Currency::Scale - 1) / Currency::Scale));
    }
}

void Run::noPayment() {
    balloonAmount(Currency());
    remainingBalance(t.LOANAMT);
    balloonMonths(t.TERM);
    if (t.LATE_PRC > 0) lateCharge(Currency::fromReal(t.PAYMENT.real() * t.LATE_PRC / 100));
}

void Run::typedPayment() {
    if (fundedBalloonKept()) return;
    if (!t.PAYMENT.isZero() && vem32::MonthsPerPeriod(t.PER_PERIOD) > Currency()) {
        // A typed payment's balloon months stay as the user set them.
        scheduleBalloon(t.PAYMENT, false);
        return;
    }
    // No payment to schedule: the balance grows by its monthly interest until the balloon.
    Currency balance = runMonths(t.LOANAMT, t.RATE / 1200.0L, t.BALLON_MOS, [&](int) { return Currency(); }).balance;
    balloonAmount(t.PAYMENT + balance);
}

} // namespace

void LoanPaymentResult::applyTo(LoanTerms& terms) const {
    if (PAYMENT) terms.PAYMENT = *PAYMENT;
    if (BALLON_MOS) terms.BALLON_MOS = *BALLON_MOS;
    if (BALLON_AMT) terms.BALLON_AMT = *BALLON_AMT;
    if (LATE_CHRG) terms.LATE_CHRG = *LATE_CHRG;
    if (REM_BAL) terms.REM_BAL = *REM_BAL;
    if (TYPE_LOAN) terms.TYPE_LOAN = *TYPE_LOAN;
    if (PER_PERIOD) terms.PER_PERIOD = *PER_PERIOD;
}

LoanPaymentResult ComputeLoanPayment(const LoanTerms& terms, const LoanPaymentOptions& options) {
    return Run(terms, options).compute();
}

void ShowLoanPaymentMessages(const LoanPaymentResult& result) {
    for (const LoanMessage& m : result.messages) {
        if (m.kind == LoanMessage::Kind::Warning) ui::prompt().warning(m.text);
        else ui::prompt().information(m.text);
    }
}

std::optional<Date> BalloonDayOnEnter(const LoanTerms& terms, bool readOnlyUser) {
    if (readOnlyUser || !terms.BALLON_DAY.isBlank() || terms.DATE_PMT_1.isBlank()) return std::nullopt;
    const std::string freq = base::trimRight(terms.PER_PERIOD);
    const int months = terms.BALLON_MOS > 0 ? terms.BALLON_MOS : terms.TERM;
    if (months <= 0) return std::nullopt;
    const int periodMonths = static_cast<int>(vem32::MonthsPerPeriod(freq).raw() / Currency::Scale);
    int offset = freq == "Bi Monthly" ? months - 1 : months - periodMonths;
    // Fewer balloon months than one period: the first payment is the last.
    offset = std::max(offset, 0);
    try {
        return terms.DATE_PMT_1.addMonths(offset);
    } catch (const base::ValueError&) {
        return std::nullopt;
    }
}

long double CanadianMonthlyRate(double rate) { return std::pow(1 + rate / 200.0L, 1.0L / 6) - 1; }

Currency PaymentCents(long double value) {
    if (!std::isfinite(value) || std::fabs(value) > 9e13L) throw base::ValueError("The payment is too large to compute.");
    return base::Cents(value);
}

std::optional<long double> LevelPayment(Currency loanAmount, double rate, int term, std::string_view frequency,
                                        bool plus365, bool canadian) {
    const Currency months = vem32::MonthsPerPeriod(frequency);
    if (term <= 0 || months <= Currency()) return std::nullopt;
    const long double periods = term / months.real();
    const long double amount = loanAmount.real();
    if (rate == 0) return amount / periods;
    auto annuity = [&](long double i, long double n) { return amount * i / (1 - std::pow(1 + i, -n)); };
    if (canadian) {
        // A twice-monthly payment is half the monthly one; longer periods compound the
        // semi-annual rate over their months.
        if (frequency == "Bi Monthly") return annuity(CanadianMonthlyRate(rate), term) / 2;
        long double jp = std::pow(1 + rate / 200.0L, months.real() / 6) - 1;
        return annuity(jp, periods);
    }
    return annuity(periodicRate(rate, frequency, plus365), periods);
}

Currency InterestOnlyPayment(Currency loanAmount, double rate, std::string_view frequency, bool plus365) {
    // L * RATE / 1200 * months, with L and the months in 1/10000 and RATE in thousandths.
    Int128 num = static_cast<Int128>(loanAmount.raw()) * std::llround(static_cast<long double>(rate) * 1000) *
                 vem32::MonthsPerPeriod(frequency).raw();
    Int128 den = static_cast<Int128>(1200) * 1000 * Currency::Scale;
    if (plus365) {
        num *= 365;
        den *= 360;
    }
    // The payment is num / (den * 10000); in cents, num * 100 / (den * 10000).
    return Currency::fromRaw(roundedHundredths(num, den * Currency::Scale) * 100);
}

} // namespace records
