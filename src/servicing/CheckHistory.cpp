/*
 * Limits the paid check history to one investor, finds and renumbers checks in it, and copies a
 * check's entries to a work table for printing. Several investors can share a check number, so
 * copying and renumbering both seek the number through the tag "chk_num" and then compare INV_NUM
 * row by row. These operations switch the table's tag and move its cursor, so a HistoryPlace has
 * to be constructed before them for its restore to bring back the earlier view.
 */
#include "servicing/CheckHistory.h"

#include "records/Investors.h"
#include "servicing/CheckRun.h"
#include "base/Trim.h"

#include <charconv>

namespace servicing {

namespace {

bool IsInvestors(const xbase::Table& chkHist, const std::string& investor)
{
    return chkHist.asString("INV_NUM") == base::trimRight(records::InvestorKey(investor));
}

// On the investor's first entry of the number (tag "chk_num"); false when it has none.
bool SeekInvestorsCheck(xbase::Table& chkHist, const std::string& investor, long number)
{
    chkHist.setIndexTag("chk_num");
    if (!chkHist.findKey(static_cast<double>(number)))
        return false;
    // Entries of one number lie together in this tag, so the walk ends at the first different
    // number.
    for (; !chkHist.eof() && chkHist.asInteger("CHK_NUM") == number; chkHist.next())
        if (IsInvestors(chkHist, investor))
            return true;
    return false;
}

} // namespace

void ShowInvestorHistory(xbase::Table& chkHist, const std::string& investor)
{
    const std::string key = records::InvestorKey(investor);
    chkHist.setIndexTag("chk_date");
    chkHist.setRange(key, key);
    chkHist.last();
}

void ShowWholeHistory(xbase::Table& chkHist)
{
    if (!chkHist.isOpen())
        return;
    chkHist.cancelRange();
    chkHist.setFilter("");
    chkHist.setIndexTag("INV_NUM");
}

HistoryPlace::HistoryPlace(xbase::Table& chkHist)
    : t_(chkHist), tag_(chkHist.indexTag()), range_(chkHist.range()), recNo_(chkHist.recNo())
{
}

// Changes only the saved values; the table itself moves when restore runs. The saved row is kept,
// so restore looks for it within the new range unless moveTo names another.
void HistoryPlace::limitTo(const std::string& investor)
{
    const std::string key = records::InvestorKey(investor);
    tag_ = "chk_date";
    range_.emplace(key, key);
}

void HistoryPlace::restore()
{
    if (!t_.isOpen())
        return;
    // An edit left open by failed work is discarded before the cursor moves.
    if (t_.state() != xbase::State::Browse)
        t_.cancel();
    t_.setIndexTag(tag_);
    if (range_)
        t_.setRange(range_->first, range_->second);
    else
        t_.first();
    if (recNo_ == 0)
        return;
    // go() reaches any row; one outside the range must not become current.
    const std::uint32_t wanted = recNo_;
    for (t_.first(); !t_.eof(); t_.next())
        if (t_.recNo() == wanted)
            return;
    t_.first();
}

std::optional<long> CheckNumberOf(const std::string& text)
{
    std::size_t b = text.find_first_not_of(' ');
    std::size_t e = text.find_last_not_of(' ');
    if (b == std::string::npos)
        return std::nullopt;
    const std::string t = text.substr(b, e - b + 1);
    long n = 0;
    // Parsing must use up the whole text: " 1024 " is cut to "1024" and gives 1024, while "12a"
    // stops at the "a" and gives nothing, as does a number too large for a long.
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    if (ec != std::errc() || end != t.data() + t.size())
        return std::nullopt;
    return n;
}

std::optional<FoundCheck> FindAnyCheck(xbase::Table& chkHist, long number)
{
    chkHist.cancelRange();
    chkHist.setIndexTag("chk_num");
    if (!chkHist.findKey(static_cast<double>(number)))
        return std::nullopt;
    return FoundCheck{chkHist.asString("INV_NUM"), chkHist.recNo()};
}

int CopyCheckToTempChk(xbase::Table& chkHist, const std::string& investor, long oldNumber, const ServicingBank& bank,
                       bool netOfServicingFee, xbase::Table& tempChk, std::optional<long> newNumber, base::Date date)
{
    int copied = 0;
    if (!SeekInvestorsCheck(chkHist, investor, oldNumber))
        return 0;
    for (; !chkHist.eof() && chkHist.asInteger("CHK_NUM") == oldNumber; chkHist.next()) {
        // Other investors' entries of the same number can lie between this investor's.
        if (!IsInvestors(chkHist, investor))
            continue;
        CopyToTempChk(chkHist, tempChk, bank, netOfServicingFee, false);
        if (newNumber) {
            // CopyToTempChk has already posted the row, so it is opened again to replace the
            // number and date copied from the history.
            tempChk.edit();
            tempChk.setInteger("CHK_NUM", *newNumber);
            tempChk.setDate("CHK_DATE", date);
            tempChk.post();
        }
        ++copied;
    }
    return copied;
}

int RenumberCheck(xbase::Table& chkHist, const std::string& investor, long oldNumber, long newNumber, base::Date date)
{
    int changed = 0;
    // With equal numbers the loop below would find the same entry again after each post and not
    // end.
    if (oldNumber == newNumber)
        return 0;
    // Each change moves the entry away in the tag's order: look for the next one afresh.
    while (SeekInvestorsCheck(chkHist, investor, oldNumber)) {
        chkHist.edit();
        chkHist.setInteger("CHK_NUM", newNumber);
        chkHist.setDate("CHK_DATE", date);
        chkHist.post();
        ++changed;
    }
    return changed;
}

} // namespace servicing
