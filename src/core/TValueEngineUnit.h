#pragma once
#include "base/Currency.h"
#include "base/Date.h"

#include <optional>
#include <string>
#include <string_view>

// The bridge to the amortization engine for the two schedules the loan payment and the
// amortization schedule take from it.
class TValueEngine {
public:
    // The level payment of `count` payments (its whole part, at least one) from the first
    // payment date at the frequency word's period, repaying loanAmount advanced on the funding
    // date at the annual rate in percent on a 360-day year.
    // Shows its own warning and returns 0 when the engine cannot compute the payment.
    // nullopt: the caller's action ends here without a further word (the engine could not be
    // reached, after its warning, or a date is blank, which callers test first).
    static std::optional<base::Currency> Semiannual360Payment(std::string_view frequency, double rate,
                                                              base::Currency loanAmount, base::Date dateFund,
                                                              base::Date datePmt1, base::Currency count);
    static std::optional<base::Currency> ExactDaysPayment(std::string_view frequency, double rate,
                                                          base::Currency loanAmount, base::Date dateFund,
                                                          base::Date datePmt1, base::Currency count);

    // The same computation for callers that show the warnings themselves.
    enum class Schedule { Semiannual360, ExactDays };
    struct Outcome {
        enum class Status { Ok, AccessError, CalcError, MissingDate };
        Status status = Status::Ok;
        base::Currency payment;   // 0 unless Ok
        long double exact = 0;    // the payment unrounded, which a loan's payment is rounded from once
        std::string message;      // the whole warning text for AccessError and CalcError
    };
    static Outcome Compute(Schedule schedule, std::string_view frequency, double rate, base::Currency loanAmount,
                           base::Date dateFund, base::Date datePmt1, base::Currency count);

    static constexpr const char* AccessErrorText = "Error accesing TValue engine.\r\nThe error was: \r\n";
    static constexpr const char* CalcErrorText = "TValue: Error calculating payment.\r\nError was: \r\n";
};
