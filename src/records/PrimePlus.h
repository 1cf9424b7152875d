#pragma once
// The adjustable-rate run: every adjustable loan (ADJUSTABLE "A") gets the new index rate plus
// its own margin, and its payment fields recomputed by the loan payment rules the utility uses.
#include "base/Date.h"
#include "records/LoanPayment.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace xbase {
class Table;
}

namespace records {

// The filter of the loans the utility works on.
inline constexpr const char* kAdjustableFilter = "ADJUSTABLE = 'A'";

// The typed index rate: nullopt when the text is not a number.
std::optional<double> ParseIndexRate(const std::string& text);

// The rows the table presents (within its filter and range).
int CountPresentedRows(xbase::Table& table);

// Recomputes the payment fields of the table's current row (already in edit mode, its new rate
// set) by the adjustable-rate utility's rules. Raises when a figure does not fit its field.
LoanPaymentResult RecalcAdjustablePayment(xbase::Table& loans, bool readOnlyUser);

struct AdjustableRateRun {
    double index = 0;
    bool updateAdjDate = false;
    base::Date today;
    bool readOnlyUser = false;
    // The messages of one loan's recomputation (shown once per loan).
    std::function<void(const LoanPaymentResult&)> messages;
    std::function<void()> step;   // after each loan (progress bar, message queue)
};
struct AdjustableRateOutcome {
    int converted = 0;
    std::vector<std::string> notConverted;   // the accounts whose row could not be changed
};

// Sets RATE := index + ADJ_MARGIN (an empty margin counts 0), ADJ_DATE := today when asked, and
// recomputes the payment of every row the table presents, each posted on its own. A row that
// cannot be changed (held by another user, a figure too large) keeps everything it had, its edit
// cancelled, and is named in the outcome; the run goes on with the next.
AdjustableRateOutcome SetAdjustableRates(xbase::Table& loans, const AdjustableRateRun& run);

// The closing message of a run: all converted, or the accounts not converted.
std::string AdjustableRateMessage(const AdjustableRateOutcome& outcome);

} // namespace records
