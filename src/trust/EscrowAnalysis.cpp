/*
 * Works out a loan's yearly escrow: what the impound items cost, what was collected and paid, and
 * the new monthly payment. AnalyseEscrow runs the sums in order, from need and totals through
 * overage and cushion to the payment. The row builders then lay out twelve months with a running
 * balance, and Extremes and OverdrawnWarning read those rows. Nothing here keeps state; every
 * result depends only on the arguments.
 */
#include "trust/EscrowAnalysis.h"

#include "base/Format.h"
#include "trust/BankAccounts.h"
#include "base/Trim.h"

#include <array>

namespace trust {

using base::Currency;
using base::Date;

namespace {

// Whether an item with this month value falls due in calendar month m.
bool DueIn(int itemMonth, int m, bool everyMonthAllowed)
{
    // Tested first so that the every-month value is not taken for an ordinary or unset month. An
    // item with no month set falls due in January: month 0 matches m = 1 only.
    if (everyMonthAllowed && itemMonth == kEveryMonth) return true;
    return itemMonth == m || (itemMonth <= 0 && m == 1);
}

struct Item {
    Currency amount;
    int month;
    bool everyMonth;
    bool changed;
    std::string name;
};

std::array<Item, 5> ItemsOf(const ImpoundItems& i)
{
    // Only the last item may fall due every month. The order here is also the order of the names
    // in a month's description, and a blank description becomes "Other Impound".
    return {{{i.hazard, i.hazardMonth, false, i.hazardChanged, "Hazard Insurance"},
             {i.flood, i.floodMonth, false, i.floodChanged, "Flood Insurance"},
             {i.mortgageInsurance, i.mortgageInsuranceMonth, false, i.mortgageInsuranceChanged, "Mortgage Insurance"},
             {i.taxes, i.taxesMonth, false, i.taxesChanged, "Taxes"},
             {i.other, i.otherMonth, true, i.otherChanged,
              i.otherDescription.find_first_not_of(' ') == std::string::npos ? "Other Impound" : i.otherDescription}}};
}

} // namespace

Currency AnnualNeed(const ImpoundItems& i)
{
    // An every-month item of 25 adds 300 a year, which agrees with ImpoundDueInMonth adding 25 in
    // each of the twelve months.
    const Currency other = i.otherMonth == kEveryMonth ? i.other * 12 : i.other;
    return i.hazard + i.flood + i.mortgageInsurance + i.taxes + other;
}

Currency MonthlyNeed(const ImpoundItems& items) { return AnnualNeed(items) / 12; }

Currency ImpoundDueInMonth(const ImpoundItems& items, int month)
{
    Currency due;
    for (const Item& it : ItemsOf(items))
        if (DueIn(it.month, month, it.everyMonth)) due += it.amount;
    return due;
}

std::string ImpoundItemsInMonth(const ImpoundItems& items, int month)
{
    std::string text;
    for (const Item& it : ItemsOf(items))
        if (DueIn(it.month, month, it.everyMonth) && !it.amount.isZero()) text += base::trim(it.name, base::kBlanksAndTabs) + " ";
    return base::trim(text, base::kBlanksAndTabs);
}

bool ChangedItemDueInMonth(const ImpoundItems& items, int month)
{
    // A mark names the month the item is set for; an unset month (0 or less) marks nothing.
    for (const Item& it : ItemsOf(items))
        if (it.changed && (it.month == month || (it.everyMonth && it.month == kEveryMonth))) return true;
    return false;
}

ImpoundTotals SumImpounds(const std::vector<ImpoundEntry>& entries, Date yearStart, Date yearEnd)
{
    ImpoundTotals t;
    for (const ImpoundEntry& e : entries) {
        // Entries before the year only build the starting balance: deposits of 500 and checks of
        // 200 give 300. Both end dates belong to the year, and later entries are ignored.
        if (e.date < yearStart) {
            t.starting += e.deposit - e.check;
        } else if (!(yearEnd < e.date)) {
            t.collected += e.deposit;
            t.paidOut += e.check;
        }
    }
    return t;
}

OverageSplit SplitOverage(Currency ending, std::optional<Currency> typed)
{
    OverageSplit s;
    // Above the threshold, overage and carried always add up to the ending balance; a typed amount
    // replaces the computed overage. At or below it there is no overage, and a typed amount is
    // added instead: -100 with 40 typed carries -60.
    if (ending > kOverageThreshold) {
        s.showOverage = true;
        s.overage = typed ? *typed : ending - kOverageThreshold;
        s.carried = ending - s.overage;
    } else {
        s.overage = Currency();
        s.carried = typed ? ending + *typed : ending;
    }
    return s;
}

Currency Cushion(int cushionPayments, Currency monthlyNeed) { return monthlyNeed * cushionPayments; }

Currency NewMonthlyImpound(Currency annualNeed, Currency cushion, Currency carried)
{
    // With a need of 2400, a cushion of 400 and 100 carried, the payment is 2700 / 12 = 225. A
    // negative carried balance raises it.
    return ((annualNeed + cushion - carried) / 12).roundedAway(2);
}

EscrowAnalysis AnalyseEscrow(const ImpoundItems& items, const std::vector<ImpoundEntry>& entries, Date yearStart,
                             Date yearEnd, int cushionPayments, std::optional<Currency> typedOverage)
{
    EscrowAnalysis a;
    a.annualNeed = AnnualNeed(items);
    a.monthlyNeed = MonthlyNeed(items);
    a.totals = SumImpounds(entries, yearStart, yearEnd);
    // The split needs the totals, and the new payment needs both the cushion and the carried part,
    // so these steps cannot be reordered.
    a.split = SplitOverage(a.totals.ending(), typedOverage);
    a.cushion = Cushion(cushionPayments, a.monthlyNeed);
    a.newImpound = NewMonthlyImpound(a.annualNeed, a.cushion, a.split.carried);
    return a;
}

std::string MonthNameUpper(int month)
{
    static const char* const names[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                        "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
    return month >= 1 && month <= 12 ? names[month - 1] : std::string();
}

int RowMonth(int startMonth, int row)
{
    const int start = startMonth >= 1 && startMonth <= 12 ? startMonth : 1;
    // Rows count from 1 and wrap after December: start 11, row 3 gives (10 + 2) % 12 + 1 = 1,
    // January. A start outside 1 to 12 counts as January.
    return (start - 1 + row - 1) % 12 + 1;
}

std::vector<StatementRow> HistoryRows(const ImpoundItems& items, const std::vector<ImpoundEntry>& entries,
                                      Date yearStart, Date yearEnd, Currency startingBalance)
{
    struct Monthly {
        Currency deposits, checks;
        std::string description;
    };
    // Thirteen slots let the month number 1 to 12 serve as the index; slot 0 stays unused. The
    // range should not exceed a year, since equal months of two years share a slot.
    std::array<Monthly, 13> months{};
    for (const ImpoundEntry& e : entries) {
        if (e.date < yearStart || yearEnd < e.date || e.date.isBlank()) continue;
        Monthly& m = months[e.date.month()];
        m.deposits += e.deposit;
        m.checks += e.check;
        // The month's last entry names the month when it paid an item; a later deposit blanks it.
        m.description = e.check.isZero() ? std::string() : base::trim(e.description, base::kBlanksAndTabs);
    }
    std::vector<StatementRow> rows;
    Currency balance = startingBalance;
    const int start = yearStart.isBlank() ? 1 : yearStart.month();
    for (int n = 1; n <= 12; ++n) {
        StatementRow r;
        r.kind = 'H';
        r.number = n;
        r.month = RowMonth(start, n);
        r.in = months[r.month].deposits;
        r.out = months[r.month].checks;
        r.description = months[r.month].description;
        r.mark = ChangedItemDueInMonth(items, r.month) ? "*" : "";
        // Each balance builds on the row before: 100 with 50 in and 120 out leaves 30.
        balance = balance + r.in - r.out;
        r.balance = balance;
        rows.push_back(r);
    }
    return rows;
}

std::vector<StatementRow> ProjectionRows(const ImpoundItems& items, int startMonth, Currency newImpound,
                                         Currency startBalance, char kind)
{
    std::vector<StatementRow> rows;
    Currency balance = startBalance;
    for (int n = 1; n <= 12; ++n) {
        StatementRow r;
        r.kind = kind;
        r.number = n;
        r.month = RowMonth(startMonth, n);
        r.in = newImpound;
        // Amount and description use the same due test, so a month's text names the items behind
        // its amount.
        r.out = ImpoundDueInMonth(items, r.month);
        r.description = ImpoundItemsInMonth(items, r.month);
        balance = balance + r.in - r.out;
        r.balance = balance;
        rows.push_back(r);
    }
    return rows;
}

BalanceExtremes Extremes(const std::vector<StatementRow>& rows)
{
    BalanceExtremes x;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const StatementRow& r = rows[k];
        // The first row seeds both extremes. Strict comparisons keep the earliest month on a tie:
        // 50, 20, 20 reports the second row. An empty list returns the defaults.
        if (k == 0 || r.balance < x.low) { x.low = r.balance; x.lowMonth = r.month; }
        if (k == 0 || r.balance > x.high) { x.high = r.balance; x.highMonth = r.month; }
    }
    return x;
}

std::string OverdrawnWarning(const BalanceExtremes& p)
{
    // A low of exactly zero is not overdrawn. The amount is negated for the text, so -1234.5 reads
    // 1,234.50.
    if (!(p.low < Currency())) return {};
    static const char* const names[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
    const std::string month = p.lowMonth >= 1 && p.lowMonth <= 12 ? names[p.lowMonth - 1] : "";
    return "The account would be overdrawn in " + month + " by " + base::formatCurrency("#,##0.00", -p.low);
}

} // namespace trust
