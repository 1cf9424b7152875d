#pragma once
// The table rows the ACH export and the check run read into the plain ACH entries (AchFile.h),
// and the history marks the export leaves.
#include "servicing/AchFile.h"

#include <cstdint>
#include <vector>

namespace xbase {
class Table;
}

namespace servicing {

// The current INVESTOR.DBF row's bank data.
AchInvestor ReadAchInvestor(const xbase::Table& investors);
// Every INVESTOR.DBF row.
std::vector<AchInvestor> ReadAchInvestors(xbase::Table& investors);

// Every CHK_HIST.DBF row in the table's current order, with its record number.
struct AchHistory {
    std::vector<AchHistoryRow> rows;
    std::vector<std::uint32_t> recNos;
};
AchHistory ReadAchHistory(xbase::Table& chkHist);
// The rows dated from..to (both inclusive) in the same order: on tag "chk_num" with a "chk_date1"
// tag to seek by, only the range's rows are read (in check-number order, then record order, as
// the tag orders equal numbers); in any other order every row is read, as ReadAchHistory does.
// The table's tag and position stay as they were.
AchHistory ReadAchHistoryRange(xbase::Table& chkHist, base::Date from, base::Date to);
// DIRECT_ACH "A" on the rows of the credits the file holds (written: indexes into credits).
void MarkAchExported(xbase::Table& chkHist, const AchHistory& history, const std::vector<InvestorCredit>& credits,
                     const std::vector<std::size_t>& written);

// The loans collected by ACH, from PROPERTY.DBF in its current order (tag "account"), each with
// its LOAN.DBF and BORROWER.DBF rows (both on tag "account"); a property without both is left out.
std::vector<AchLoan> ReadAchLoans(xbase::Table& property, xbase::Table& loan, xbase::Table& borrower);

} // namespace servicing
