#pragma once
// The hand corrections of the paid check history (CHK_HIST.DBF): one investor's entries at a
// time, a check number looked up among all investors, and one check printed again, optionally
// under a new number. The history is limited to an investor by key ranges and by comparing
// INV_NUM as a value, never by a filter text built from the number (a number holding a quote
// would break such a filter or change what it selects).
#include "base/Date.h"
#include "xbase/Table.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace servicing {

struct ServicingBank;

// Only the investor's entries (tag "chk_date", a key range over INV_NUM), the newest current.
void ShowInvestorHistory(xbase::Table& chkHist, const std::string& investor);
// The whole history again, in the order of the tag "INV_NUM".
void ShowWholeHistory(xbase::Table& chkHist);

// The history's tag, range and current row, put back by restore (also when the work between
// failed); a row that left the range leaves the table on its first row.
class HistoryPlace {
public:
    explicit HistoryPlace(xbase::Table& chkHist);
    void restore();
    // The row to come back to.
    void moveTo(std::uint32_t recNo) { recNo_ = recNo; }
    // The range to come back to is the investor's (tag "chk_date").
    void limitTo(const std::string& investor);

private:
    xbase::Table& t_;
    std::string tag_;
    std::optional<std::pair<std::string, std::string>> range_;
    std::uint32_t recNo_ = 0;
};

// A whole number as the user typed it (blanks around it allowed).
std::optional<long> CheckNumberOf(const std::string& text);

struct FoundCheck {
    std::string investor;
    std::uint32_t recNo = 0;
};
// The first entry carrying the check number, among all investors. Leaves the table on the tag
// "chk_num" without a range.
std::optional<FoundCheck> FindAnyCheck(xbase::Table& chkHist, long number);

// Copies every entry of the investor carrying check number oldNumber into tempChk (open) with
// the servicing bank's data (and the interest net of the servicing fee when asked); with a new
// number each copy carries it and the date. Returns the rows copied. Leaves the table on the
// tag "chk_num".
int CopyCheckToTempChk(xbase::Table& chkHist, const std::string& investor, long oldNumber, const ServicingBank& bank,
                       bool netOfServicingFee, xbase::Table& tempChk, std::optional<long> newNumber, base::Date date);

// Every entry of the investor carrying check number oldNumber gets newNumber and date; the
// other investors' entries of that number stay as they are. Returns the entries changed.
int RenumberCheck(xbase::Table& chkHist, const std::string& investor, long oldNumber, long newNumber,
                  base::Date date);

} // namespace servicing
