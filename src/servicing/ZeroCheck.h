#pragma once
// Zero-payment check entries: before a check run, every pending entry that pays nothing is
// removed, and each loan share of an investor who has pending entries but none from that loan
// due by the hold date gets a $0.00 entry, so that the investor's stub says that no payment came
// in on the loan. The tables are the data module's (CHK_FILE, SHARE, LOAN), held meanwhile.
#include "base/Date.h"

#include <functional>
#include <string>

class TData;

namespace servicing {

struct ZeroCheckProgress {
    std::function<void(int total)> start;            // the rows to be visited
    std::function<void()> step;                      // one row visited
    std::function<void(const std::string&)> status;  // "Loan # A Investor # I", "" at the end
};

struct ZeroCheckResult {
    int removed = 0;
    int added = 0;
};

// Removes the entries whose every amount is 0 (the notices of an earlier run among them; an
// entry of fees alone stays to be collected) and adds a notice for each share in a loan with a
// balance of an investor with pending entries, when the investor has no entry of that loan or
// its first one is held past holdDate. A share that left the loan (DATE_OUT on or before the
// hold date) gets none. Consecutive share rows of one investor and loan make one notice, whose
// REM_BAL is the investor's part of the balance.
ZeroCheckResult PrepareZeroEntries(TData& data, base::Date holdDate, const ZeroCheckProgress& progress = {});

} // namespace servicing
