/*
 * Turns a loan's terms into the level payment solved by the amortization engine. Both public
 * payment calls go through Compute, which reports its result in an Outcome and shows nothing
 * itself. The helper showing then displays any warning and reduces the Outcome to an optional
 * amount. No state is kept between calls.
 */
#include "core/TValueEngineUnit.h"
#include "platform/Amortization.h"
#include "ui/Prompt.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <memory>

namespace {

int paymentCount(base::Currency count) {
    std::int64_t whole = count.raw() / base::Currency::Scale;
    whole = std::clamp<std::int64_t>(whole, 1, std::numeric_limits<int>::max());
    return static_cast<int>(whole);
}

// A calculation error still yields a value, zero, so the caller carries on; an empty result tells
// it to stop.
std::optional<base::Currency> showing(TValueEngine::Outcome o) {
    using S = TValueEngine::Outcome::Status;
    switch (o.status) {
    case S::Ok: return o.payment;
    case S::CalcError: ui::prompt().warning(o.message); return base::Currency();
    case S::AccessError: ui::prompt().warning(o.message); return std::nullopt;
    case S::MissingDate: return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

TValueEngine::Outcome TValueEngine::Compute(Schedule schedule, std::string_view frequency, double rate,
                                            base::Currency loanAmount, base::Date dateFund, base::Date datePmt1,
                                            base::Currency count) {
    Outcome out;
    if (dateFund.isBlank() || datePmt1.isBlank()) {
        out.status = Outcome::Status::MissingDate;
        return out;
    }
    // Setting up the schedule document is the one step that can fail before any term is read
    // (only for want of memory, the engine being in-process).
    std::unique_ptr<amort::LoanSeries> doc;
    try {
        doc = std::make_unique<amort::LoanSeries>();
    } catch (const std::exception& e) {
        out.status = Outcome::Status::AccessError;
        out.message = std::string(AccessErrorText) + e.what();
        return out;
    }
    try {
        doc->schedule = schedule == Schedule::ExactDays ? amort::Schedule::ExactDays : amort::Schedule::Semiannual360;
        // The rate arrives in percent and the engine takes a fraction: 9.5 becomes 0.095.
        doc->annualRate = rate / 100;
        doc->frequency = amort::frequencyOfWord(frequency);
        doc->funded = dateFund;
        doc->amount = loanAmount;
        doc->firstPayment = datePmt1;
        doc->count = paymentCount(count);
        out.payment = amort::solvePaymentAmount(*doc);
        // Solved separately from the rounded amount, so that later rounding starts from the full
        // value.
        out.exact = amort::solvePayment(*doc);
    } catch (const std::exception& e) {
        out.status = Outcome::Status::CalcError;
        // The rounded payment may already be set when the exact solve raises, so it is put back to
        // zero; exact is still zero then.
        out.payment = base::Currency();
        out.message = std::string(CalcErrorText) + e.what();
    }
    return out;
}

std::optional<base::Currency> TValueEngine::Semiannual360Payment(std::string_view frequency, double rate,
                                                                 base::Currency loanAmount, base::Date dateFund,
                                                                 base::Date datePmt1, base::Currency count) {
    return showing(Compute(Schedule::Semiannual360, frequency, rate, loanAmount, dateFund, datePmt1, count));
}

std::optional<base::Currency> TValueEngine::ExactDaysPayment(std::string_view frequency, double rate,
                                                             base::Currency loanAmount, base::Date dateFund,
                                                             base::Date datePmt1, base::Currency count) {
    return showing(Compute(Schedule::ExactDays, frequency, rate, loanAmount, dateFund, datePmt1, count));
}
