#include "records/LoanPayment.h"
#include "base/Error.h"
#include "core/TValueEngineUnit.h"
#include "core/Vem32.h"
#include "ui/Prompt.h"

#include <algorithm>
#include <cmath>

namespace records {
namespace {

using base::Currency;
using base::Date;

std::string trimRight(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

bool isOneOf(const std::string& code, std::initializer_list<const char*> codes) {
    return std::any_of(codes.begin(), codes.end(), [&](const char* c) { return code == c; });
}

// Monthly rate of a rate compounded twice a year.
long double canadianMonthlyRate(double rate) { return std::pow(1 + rate / 200.0L, 1.0L / 6) - 1; }

// Periodic rate of a level-payment loan that does not compound semi-annually.
long double periodicRate(double rate, std::string_view frequency, bool plus365) {
    long double i = rate / 100.0L / vem32::PeriodsPerYear(frequency).real();
    if (plus365) i = i * 365 / 360;
    return i;
}

// Runs a balance month by month from the loan amount: each month it earns `monthlyRate` and
// `paidInMonth(month)` comes off, kept in the currency type. The run ends early in the month the
// balance is paid off, so a balloon set later than that is the last, smaller payment.
template <class Paid>
Currency runMonths(Currency loanAmount, long double monthlyRate, int months, Paid paidInMonth) {
    Currency balance = loanAmount;
    for (int month = 1; month <= months; ++month) {
        long double b = balance.real();
        balance = Currency::fromReal(b - (paidInMonth(month).real() - monthlyRate * b));
        if (balance <= Currency()) break;
    }
    return balance;
}

// Balance after k periods of a level payment at the periodic rate i; ends early, like runMonths,
// at the first whole period in which the balance is paid off.
Currency levelBalance(Currency loanAmount, Currency payment, long double i, Currency k) {
    auto at = [&](long double periods) -> long double {
        long double growth = std::pow(1 + i, periods);
        return loanAmount.real() * growth - payment.real() * (growth - 1) / i;
    };
    if (i == 0) {
        for (std::int64_t p = 1; p <= k.raw() / Currency::Scale; ++p) {
            Currency b = loanAmount - payment * p;
            if (b <= Currency()) return b;
        }
        return loanAmount - payment * k;
    }
    for (std::int64_t p = 1; p <= k.raw() / Currency::Scale; ++p) {
        long double b = at(static_cast<long double>(p));
        if (b <= 0) return Currency::fromReal(b);
    }
    return Currency::fromReal(at(k.real()));
}

// The row as the steps leave it, and what they wrote.
class Run {
public:
    Run(const LoanTerms& terms, const LoanPaymentOptions& options) : t(terms), opt(options) {
        t.TYPE_LOAN = trimRight(t.TYPE_LOAN);
        t.PER_PERIOD = trimRight(t.PER_PERIOD);
        t.PIPESTAT = trimRight(t.PIPESTAT);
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
    payment(InterestOnlyPayment(t.LOANAMT, t.RATE, t.PER_PERIOD, t.TYPE_LOAN == "6").cents());
    if (t.BALLON_AMT.isZero()) {
        balloonMonths(t.TERM);
        balloonAmount(t.LOANAMT + t.PAYMENT);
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
    std::optional<Currency> candidate = LevelPayment(t.LOANAMT, t.RATE, t.TERM, t.PER_PERIOD, plus365, canadian());
    // A loan without a term has nothing to spread the payment over yet; the fields wait for it.
    if (!candidate) return;
    if (!isOneOf(t.TYPE_LOAN, {"T", "Y", "X"}) || t.PAYMENT.isZero()) payment(candidate->cents());
    if (t.BALLON_MOS == 0) balloonMonths(t.TERM);
    if (fundedBalloonKept()) return;

    Currency balance;
    if (canadian()) {
        // Months run at the monthly equivalent of the semi-annual rate. A monthly or twice-monthly
        // payment comes off as its monthly amount every month; a longer period's payment comes
        // off in the last month of each period.
        const long double j = canadianMonthlyRate(t.RATE);
        const Currency months = vem32::MonthsPerPeriod(t.PER_PERIOD);
        const bool monthly = months <= Currency::fromInt(1);
        const std::int64_t every = months.raw() / Currency::Scale;
        const Currency monthlyPaid = vem32::MonthlyAmount(t.PER_PERIOD, t.PAYMENT);
        balance = runMonths(t.LOANAMT, j, t.BALLON_MOS, [&](int month) {
            if (monthly) return monthlyPaid;
            return month % every == 0 ? t.PAYMENT : Currency();
        });
    } else {
        Currency k = Currency::fromInt(t.BALLON_MOS) / vem32::MonthsPerPeriod(t.PER_PERIOD);
        long double i = t.RATE == 0 ? 0 : periodicRate(t.RATE, t.PER_PERIOD, plus365);
        balance = levelBalance(t.LOANAMT, t.PAYMENT, i, k);
    }
    balloonAmount(balance + t.PAYMENT);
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
    if (t.PAYMENT.isZero()) payment(enginePmt.cents());
    if (t.BALLON_MOS == 0) balloonMonths(t.TERM);
    if (!fundedBalloonKept()) balloonAmount(enginePmt);
    return true;
}

void Run::noPayment() {
    balloonAmount(Currency());
    remainingBalance(t.LOANAMT);
    balloonMonths(t.TERM);
    if (t.LATE_PRC > 0) lateCharge(Currency::fromReal(t.PAYMENT.real() * t.LATE_PRC / 100));
}

void Run::typedPayment() {
    if (fundedBalloonKept()) return;
    const Currency monthlyPaid = vem32::MonthlyAmount(t.PER_PERIOD, t.PAYMENT);
    Currency balance = runMonths(t.LOANAMT, t.RATE / 1200.0L, t.BALLON_MOS, [&](int) { return monthlyPaid; });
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
    const std::string freq = trimRight(terms.PER_PERIOD);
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

std::optional<Currency> LevelPayment(Currency loanAmount, double rate, int term, std::string_view frequency,
                                     bool plus365, bool canadian) {
    const Currency months = vem32::MonthsPerPeriod(frequency);
    if (term <= 0 || months <= Currency()) return std::nullopt;
    const long double periods = term / months.real();
    const long double amount = loanAmount.real();
    if (rate == 0) return Currency::fromReal(amount / periods);
    auto annuity = [&](long double i, long double n) { return amount * i / (1 - std::pow(1 + i, -n)); };
    if (canadian) {
        // A twice-monthly payment is half the monthly one; longer periods compound the
        // semi-annual rate over their months.
        if (frequency == "Bi Monthly") return Currency::fromReal(annuity(canadianMonthlyRate(rate), term) / 2);
        long double jp = std::pow(1 + rate / 200.0L, months.real() / 6) - 1;
        return Currency::fromReal(annuity(jp, periods));
    }
    return Currency::fromReal(annuity(periodicRate(rate, frequency, plus365), periods));
}

Currency InterestOnlyPayment(Currency loanAmount, double rate, std::string_view frequency, bool plus365) {
    Currency monthly = Currency::fromReal(loanAmount.real() * rate / 1200);
    if (plus365) monthly = Currency::fromReal(monthly.real() * 365 / 360);
    return monthly * vem32::MonthsPerPeriod(frequency);
}

} // namespace records
