/*
 * Checks and repairs for a loan, worked out on plain structs without touching a table or the
 * screen. PenaltyTermsOf and LoanEntryFactsOf copy the needed fields out of a LoanRow;
 * RepairPrepaymentPenalty and CheckLoanEntries then return optionals and messages, which the
 * caller has to write or show. The fee functions translate between check box positions and a
 * string of letters. Nothing is remembered between calls.
 */
#include "records/LoanWindowRules.h"

#include "base/Text1252.h"
#include "core/Installation.h"
#include "core/LoanRow.h"
#include "base/Trim.h"

namespace records {

namespace {

const base::Date kPenaltyDatesFrom = base::Date::fromYmd(1980, 1, 1);
const base::Date kDatesFrom = base::Date::fromYmd(1900, 1, 1);

// A blank date counts as before the limit, so a negated call means the date is present and not too
// early.
bool Before(base::Date d, base::Date limit)
{
    return d.isBlank() || d < limit;
}

} // namespace

PenaltyRepair RepairPrepaymentPenalty(const PenaltyTerms& terms)
{
    PenaltyRepair r;
    // A usable expiry ends the repair here, even if months and percent are both zero.
    if (!terms.PPP_USED || !Before(terms.PPP_EXP, kPenaltyDatesFrom))
        return r;
    if (terms.PPP_EXP != terms.BALLON_DAY)
        r.PPP_EXP = terms.BALLON_DAY;
    // Both must be zero: 3 months with 0 percent is kept as entered.
    if (terms.PPP_MO == 0 && terms.PPP_BAL == 0) {
        r.PPP_MO = 6;
        r.PPP_BAL = 80;
        r.PPP_UNPBAL = true;
    }
    return r;
}

LoanEntryChecks CheckLoanEntries(const LoanEntryFacts& f)
{
    LoanEntryChecks c;
    // A blank or unknown status counts as servicing too.
    const bool servicing = f.PIPESTAT != "I" && f.PIPESTAT != "P";
    if (servicing && !f.INACTIVE) {
        if (Before(f.DATE_PMT_1, kDatesFrom)) {
            c.messages.emplace_back(MsgFirstPaymentDate);
        } else if (f.NEXT_PMT.isBlank() && f.mayEdit) {
            // Filled in only once the first payment date has passed the check above, so a bad date
            // is not copied on.
            c.NEXT_PMT = f.DATE_PMT_1;
        }
        if (f.DATE_FUND.isBlank()) {
            c.messages.emplace_back(MsgDateFunded);
        } else {
            if (f.INT_PAID_2.isBlank() && f.mayEdit)
                c.INT_PAID_2 = f.DATE_FUND;
            if (f.DATE_FUND.day() == 31)
                c.messages.emplace_back(MsgFundedOn31st);
        }
        if (f.INCR_LOAN && f.DRE_IMP_MO != base::Currency())
            c.messages.emplace_back(MsgIncrementalImpounds);
        if (f.REM_BAL == base::Currency())
            c.messages.emplace_back(MsgZeroBalance);
    }
    if (f.PIPESTAT == "P" && f.REM_BAL != base::Currency())
        c.messages.emplace_back(MsgFinalPayment);
    // Applies to every status, inactive loans included; exactly 1 and exactly 99 pass.
    if ((f.RATE < 1 || f.RATE > 99) && !core::IsInstallation(f.companyAccount, "PIRN") && !f.zeroRateLoans)
        c.messages.emplace_back(MsgVerifyRate);
    if (f.PIPESTAT == "I" && !Before(f.DATE_PMT_1, kDatesFrom) && f.DATE_PMT_1 != kDatesFrom &&
        !Before(f.DATE_FUND, kDatesFrom) && f.DATE_FUND != kDatesFrom)
        c.messages.emplace_back(MsgIncomplete);
    return c;
}

bool FeeFlag(std::string_view flags, int n)
{
    // Position 8 reads index 7; a position beyond a short string is simply not ticked.
    return n >= 1 && n <= 50 && static_cast<std::size_t>(n) <= flags.size() &&
           flags[static_cast<std::size_t>(n - 1)] == 'Y';
}

std::string FeeFlagText(const std::vector<std::pair<int, bool>>& boxes)
{
    std::string text(50, ' ');
    // Positions outside 1 to 50 are dropped, and a repeated position keeps its last value.
    for (const auto& [n, ticked] : boxes)
        if (n >= 1 && n <= 50)
            text[static_cast<std::size_t>(n - 1)] = ticked ? 'Y' : 'N';
    return text;
}

int FeeBoxPosition(std::string_view boxName, std::string_view prefix)
{
    const std::string name = base::cp1252::upper(boxName);
    const std::string pre = base::cp1252::upper(prefix);
    if (name.size() <= pre.size() || name.compare(0, pre.size(), pre) != 0)
        return 0;
    int n = 0;
    for (std::size_t i = pre.size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return 0;
        n = n * 10 + (name[i] - '0');
        // Stopping above 1000 keeps a long run of digits from overflowing the int.
        if (n > 1000)
            return 0;
    }
    return n;
}

PenaltyTerms PenaltyTermsOf(const core::LoanRow& loan)
{
    PenaltyTerms t;
    t.PPP_USED = loan.PPP_USED;
    t.PPP_EXP = loan.PPP_EXP;
    t.PPP_MO = loan.PPP_MO;
    t.PPP_BAL = loan.PPP_BAL;
    t.BALLON_DAY = loan.BALLON_DAY;
    return t;
}

LoanEntryFacts LoanEntryFactsOf(const core::LoanRow& loan)
{
    // The fields not set here keep their defaults; with mayEdit false, CheckLoanEntries proposes
    // no dates.
    LoanEntryFacts f;
    f.PIPESTAT = base::trim(loan.PIPESTAT);  // blanks at both ends do not count
    f.DATE_PMT_1 = loan.DATE_PMT_1;
    f.NEXT_PMT = loan.NEXT_PMT;
    f.DATE_FUND = loan.DATE_FUND;
    f.INT_PAID_2 = loan.INT_PAID_2;
    f.INCR_LOAN = loan.INCR_LOAN;
    f.DRE_IMP_MO = loan.DRE_IMP_MO;
    f.REM_BAL = loan.REM_BAL;
    f.RATE = loan.RATE;
    return f;
}

} // namespace records
