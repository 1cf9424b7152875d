#include "records/Distribution.h"
#include "base/Rounding.h"

#include "base/Format.h"
#include "core/Layouts.h"
#include "core/LoanRow.h"
#include "core/Vem32.h"
#include "xbase/Table.h"
#include "base/Trim.h"
#include "records/NewAccount.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

namespace records {

namespace {

// The share fraction of an amount; 0 for a loan without an amount.
long double Fraction(base::Currency amount, base::Currency loanAmount)
{
    if (loanAmount == base::Currency())
        return 0;
    return amount.real() / loanAmount.real();
}

using base::Cents;

// Restores a shared cursor's tag, range and position when a walk over it ends.
class CursorKeeper {
public:
    explicit CursorKeeper(xbase::Table& t) : t_(t), tag_(t.indexTag()), range_(t.range()), here_(t.bookmark()) {}
    ~CursorKeeper()
    {
        try {
            t_.cancelRange();
            t_.setIndexTag(tag_);
            if (range_)
                t_.setRange(range_->first, range_->second);
            if (here_.valid())
                t_.gotoBookmark(here_);
        } catch (...) {
        }
    }

private:
    xbase::Table& t_;
    std::string tag_;
    std::optional<std::pair<std::string, std::string>> range_;
    xbase::Bookmark here_;
};

} // namespace

long double RaiseToMinimumFee(long double fee, base::Currency minimum)
{
    return fee > 0 && fee < minimum.real() ? minimum.real() : fee;
}

long double ShareMonthlyFee(std::string_view dollarOrPercent, double fee, base::Currency amountInvested,
                            base::Currency minimum, double differential)
{
    long double f = dollarOrPercent == "$" ? static_cast<long double>(fee)
                                           : amountInvested.real() * fee / 1200.0L;
    f = RaiseToMinimumFee(f, minimum);
    if (differential > 0)
        f += amountInvested.real() * differential / 1200.0L;
    return f;
}

int ShareDaysInPeriod(const ShareRow& row, base::Date periodStart, base::Date periodEnd)
{
    // A blank date sorts before every date, as the empty yyyymmdd text does: a date long past.
    int days;
    if (!row.dateOut.isBlank() && row.dateOut < periodEnd) {
        if (row.dateOut < periodStart)
            days = 0;
        else if (row.dateIn < periodStart)
            days = row.dateOut - periodStart + 1;
        else
            days = row.dateOut - row.dateIn + 1;
    } else if (row.dateIn > periodEnd) {
        days = 0;
    } else if (row.dateIn.isBlank()) {
        days = 30;
    } else {
        days = periodStart.addDays(30) - row.dateIn;
        if (row.amtInvest < base::Currency())
            --days;
    }
    return std::clamp(days, 0, 30);
}

DistributionTotals CalcDistribution(std::vector<ShareRow>& rows, const DistributionLoan& loan,
                                    const ShareDefaults& defaults, base::Date asOf, bool warnOverHundred)
{
    DistributionTotals t;
    long double fractions = 0;
    base::Date periodStart = vem32::SameDayPrevMonth(asOf);
    base::Date periodEnd = asOf;
    if (loan.pipeStat == "D") {
        periodStart = loan.intPaid2;
        periodEnd = vem32::SameDayNextMonth(loan.intPaid2);
    }
    for (ShareRow& r : rows) {
        if (r.dateOut.isBlank())
            t.assigned += r.amtInvest;
        long double s = Fraction(r.amtInvest, loan.loanAmount);
        if ((!r.dateIn.isBlank() && r.dateIn > asOf) || (!r.dateOut.isBlank() && r.dateOut < asOf))
            s = 0;
        if (r.amtInvest > loan.loanAmount && !loan.incrLoan && loan.pipeStat != "P" && warnOverHundred)
            t.overHundred = true;
        fractions += s;
        r.payment = Cents(s * loan.payment.real());
        r.prctShare = static_cast<double>(s * 100);
        if (base::trimRight(r.srvcDP).empty()) {
            r.srvcDP = defaults.defDP == "$" ? "$" : "%";
            r.srvcFee = defaults.defServ;
            r.srvcMin = defaults.minServ;
            r.invPpp = defaults.getPpp;
            r.invLate = defaults.getLate;
        }
        const long double f = ShareMonthlyFee(r.srvcDP, r.srvcFee, r.amtInvest, r.srvcMin, r.srvcDiff);
        t.servicingFeeTotal += Cents(f * ShareDaysInPeriod(r, periodStart, periodEnd) / 30.0L);
        t.percentTotal += r.prctShare;
        t.paymentTotal += r.payment;
    }
    // Summed before rounding, so that three thirds make a whole loan.
    t.shareFractionTotal = base::Currency::fromReal(fractions);
    if (t.assigned == loan.loanAmount && loan.payment != t.paymentTotal) {
        // A removal marker shows no payment: the cent goes to the last live row.
        auto last = std::find_if(rows.rbegin(), rows.rend(), [](const ShareRow& r) { return !r.remove; });
        if (last != rows.rend()) {
            last->payment += loan.payment - t.paymentTotal;
            t.paymentTotal = loan.payment;
        }
    }
    const char* pattern = "###,###,##0.00";
    t.pctAssignText = base::formatCurrency(pattern, base::Currency::fromDouble(vem32::RoundDecimals(t.percentTotal, 3)));
    t.unassignedText = base::formatCurrency(pattern, loan.loanAmount - t.assigned);
    return t;
}

void ApplyNewShareRow(ShareRow& row, base::Currency loanAmount, base::Currency loanPayment, bool daysWeighted)
{
    const base::Currency zero;
    if (daysWeighted) {
        const int days = row.daysIn > 0 ? row.daysIn : 30;
        row.amtInvest = base::Currency::fromReal(static_cast<long double>(row.prctShare) * loanAmount.real() * 30 /
                                                 (days * 100.0L))
                            .cents();
    }
    if (row.amtInvest != zero) {
        row.prctShare = static_cast<double>(Fraction(row.amtInvest, loanAmount) * 100);
        row.payment = Cents(row.prctShare * loanPayment.real() / 100);
    } else if (loanPayment != zero) {
        row.amtInvest = Cents(row.payment.real() / loanPayment.real() * loanAmount.real());
        row.prctShare = static_cast<double>(Fraction(row.amtInvest, loanAmount) * 100);
    } else {
        row.amtInvest = loanAmount;
        row.prctShare = 100;
    }
}

int CountInvestors(const std::vector<ShareRow>& rows, base::Date today)
{
    int count = 0;
    std::optional<std::string> current;
    base::Currency sum;
    auto close = [&] {
        if (current && sum != base::Currency())
            ++count;
    };
    for (const ShareRow& r : rows) {
        if (!r.dateOut.isBlank() && !(r.dateOut > today))
            continue;
        if (!current || *current != r.invNum) {
            close();
            current = r.invNum;
            sum = base::Currency();
        }
        sum += r.amtInvest;
    }
    close();
    return count;
}

// ---- the work table ---------------------------------------------------------------------------

void CreateTempShareTable(xbase::Table& temp, const std::string& folder)
{
    temp.close();
    const std::string path = (std::filesystem::path(folder) / "TEMPSHAR.DBF").string();
    std::error_code ec;
    std::filesystem::remove((std::filesystem::path(folder) / "TEMPSHAR.CDX"), ec);
    xbase::createTable(path, core::FieldList("TEMPSHAR"));
    temp.setPath(path);
    temp.open(xbase::OpenMode::Exclusive);
    for (const core::IndexTag& tag : core::IndexTags("TEMPSHAR"))
        temp.addTag(tag.name, tag.expression, tag.descending);
    temp.close();
    temp.open(xbase::OpenMode::Shared);
    temp.setIndexTag("INV_NUM");
}

ShareRow ReadShareRow(const xbase::Table& temp)
{
    ShareRow r;
    r.invNum = base::trimRight(temp.asString("INV_NUM"));
    r.amtInvest = temp.asCurrency("AMT_INVEST");
    r.payment = temp.asCurrency("PAYMENT");
    r.prctShare = temp.asFloat("PRCT_SHARE");
    r.srvcFee = temp.asFloat("SRVC_FEE");
    r.srvcDP = base::trimRight(temp.asString("SRVC_D_P"));
    r.srvcMin = temp.asCurrency("SRVC_MIN");
    r.srvcDiff = temp.asFloat("SRVC_DIFF");
    r.invPpp = static_cast<int>(temp.asFloat("INV_PPP"));
    r.invLate = static_cast<int>(temp.asFloat("INV_LATE"));
    r.daysIn = static_cast<int>(temp.asFloat("DAYS_IN"));
    r.dateIn = temp.asDate("DATE_IN");
    r.dateOut = temp.asDate("DATE_OUT");
    r.remove = temp.asBoolean("REMOVE");
    return r;
}

void WriteShareRow(xbase::Table& temp, const ShareRow& r)
{
    temp.setCurrency("AMT_INVEST", r.amtInvest);
    temp.setCurrency("PAYMENT", r.payment);
    temp.setFloat("PRCT_SHARE", r.prctShare);
    temp.setFloat("SRVC_FEE", r.srvcFee);
    temp.setString("SRVC_D_P", r.srvcDP);
    temp.setCurrency("SRVC_MIN", r.srvcMin);
    temp.setFloat("SRVC_DIFF", r.srvcDiff);
    temp.setInteger("INV_PPP", r.invPpp);
    temp.setInteger("INV_LATE", r.invLate);
}

std::vector<ShareRowKey> AccountShareKeys(xbase::Table& share, const std::string& account)
{
    CursorKeeper keep(share);
    std::vector<ShareRowKey> keys;
    share.setIndexTag("ACCOUNT");
    const std::string key = records::AccountKey(account);
    share.setRange(key, key);
    for (share.first(); !share.eof(); share.next())
        keys.push_back({share.recNo(), base::trimRight(share.asString("INV_NUM")), share.asCurrency("AMT_INVEST"),
                        share.asDate("DATE_IN"), share.asDate("DATE_OUT")});
    return keys;
}

std::vector<ShareRowKey> LoadTempShare(xbase::Table& temp, xbase::Table& share, xbase::Table& investors,
                                       const std::string& account, base::Currency loanAmount,
                                       base::Currency loanPayment, bool applyNewRowRule)
{
    CursorKeeper keepShare(share);
    CursorKeeper keepInvestors(investors);
    std::vector<ShareRowKey> keys;
    share.setIndexTag("ACCOUNT");
    const std::string key = records::AccountKey(account);
    share.setRange(key, key);
    investors.setIndexTag("INV_NUM");
    const base::Date longAgo = base::Date::fromYmd(1900, 1, 1);
    for (share.first(); !share.eof(); share.next()) {
        const std::string invNum = share.asString("INV_NUM");
        const bool haveInvestor = investors.findKey(invNum);
        keys.push_back({share.recNo(), base::trimRight(invNum), share.asCurrency("AMT_INVEST"), share.asDate("DATE_IN"),
                        share.asDate("DATE_OUT")});
        temp.append();
        temp.setString("INV_NUM", invNum);
        if (haveInvestor)
            temp.setString("INV_NAME", investors.asString("INV_NAME").substr(0, 30));
        const long double fraction = share.asFloat("PRCT_SHARE");
        for (const char* f : {"AMT_INVEST", "SRVC_MIN"})
            temp.setCurrency(f, share.asCurrency(f));
        for (const char* f : {"PRCT_SHARE", "SRVC_FEE", "SRVC_DIFF", "INV_PPP", "INV_LATE"})
            temp.setFloat(f, share.asFloat(f));
        temp.setString("SRVC_D_P", share.asString("SRVC_D_P"));
        temp.setString("NOTE", share.asString("NOTE"));
        temp.setCurrency("PAYMENT", Cents(loanPayment.real() * fraction));
        const int days = static_cast<int>(share.asFloat("DAYS_IN"));
        temp.setInteger("DAYS_IN", days == 0 ? 30 : std::min(days, 99));
        for (const char* f : {"DATE_IN", "DATE_OUT"})
            if (!share.isBlank(f))
                temp.setDate(f, share.asDate(f));
        temp.setString("REC_POS", std::to_string(share.recNo()));
        temp.setInteger("REC_NUM", share.recNo());
        if (haveInvestor)
            for (const char* f : {"Q_SENT", "Q_RETURNED", "Q_REVIEWED"})
                if (investors.hasField(f) && investors.asDate(f) > longAgo)
                    temp.setDate(f, investors.asDate(f));
        if (applyNewRowRule) {
            // The stored fraction becomes the work table's percent; the days weighting is for
            // shares typed in, never for amounts already stored.
            ShareRow r = ReadShareRow(temp);
            ApplyNewShareRow(r, loanAmount, loanPayment, false);
            WriteShareRow(temp, r);
        }
        temp.post();
    }
    return keys;
}

void WriteBackShares(xbase::Table& temp, xbase::Table& share, const std::string& account,
                     const std::string& borrowerLastName, const std::function<void()>& onDelete)
{
    CursorKeeper keep(share);
    share.cancelRange();
    const std::string key = records::AccountKey(account);
    for (temp.first(); !temp.eof(); temp.next()) {
        const auto recNum = static_cast<std::uint32_t>(temp.asFloat("REC_NUM"));
        const bool remove = temp.asBoolean("REMOVE");
        if (recNum != 0) {
            share.go(recNum);
            if (share.eof() || share.isDeleted() || base::trimRight(share.asString("ACCOUNT")) != base::trimRight(key))
                continue;
        } else {
            if (remove)
                continue;  // added and removed before it ever reached SHARE
            share.append();
            share.setString("INV_NUM", temp.asString("INV_NUM"));
            share.setString("ACCOUNT", account);
            share.post();
        }
        if (remove) {
            share.deleteRecord();
            if (onDelete)
                onDelete();
            continue;
        }
        share.edit();
        share.setCurrency("AMT_INVEST", temp.asCurrency("AMT_INVEST"));
        share.setFloat("PRCT_SHARE", temp.asFloat("PRCT_SHARE") / 100);
        share.setCurrency("SRVC_MIN", temp.asCurrency("SRVC_MIN"));
        for (const char* f : {"SRVC_FEE", "SRVC_DIFF", "INV_PPP", "INV_LATE", "DAYS_IN"})
            share.setFloat(f, temp.asFloat(f));
        share.setString("SRVC_D_P", temp.asString("SRVC_D_P"));
        for (const char* f : {"DATE_IN", "DATE_OUT"}) {
            if (temp.isBlank(f))
                share.clearField(f);
            else
                share.setDate(f, temp.asDate(f));
        }
        share.setString("BORR_LNAME", borrowerLastName);
        share.setString("NOTE", temp.asString("NOTE"));
        share.post();
    }
}

DistributionLoan DistributionLoanOf(const core::LoanRow& loan, base::Currency loanAmount)
{
    DistributionLoan l;
    l.loanAmount = loanAmount;
    l.payment = loan.PAYMENT;
    l.incrLoan = loan.INCR_LOAN;
    l.pipeStat = base::trim(loan.PIPESTAT);  // blanks at both ends do not count
    l.intPaid2 = loan.INT_PAID_2;
    return l;
}

} // namespace records
