/*
 * Works out the figures and fixed-width texts of a payoff demand letter and packs them as report
 * formulas. BuildDemandLetter reads the typed amounts, lays out and sums the payoff lines, and
 * then derives the per diem, which may rest on that sum. DemandLetterRequest wraps the resulting
 * formulas for the report runner. StoreUnappliedWithInterest stands apart: it works on a table,
 * writing each row's grown amount back and returning the sum.
 */
#include "reports/DemandLetter.h"
#include "core/LoanRow.h"

#include "base/Format.h"
#include "records/NewAccount.h"
#include "xbase/Table.h"
#include "base/Trim.h"

#include <cstdint>
#include <cstdlib>

namespace reports {

DemandLoanFacts DemandLoanFactsOf(const core::LoanRow& loan) { return {loan.INT_PAID_2, loan.LATE_CHRG}; }

namespace {

using base::Currency;
using base::Date;

constexpr const char* kMoney = "###,###,##0.00";

// Rounded to cents, halves to the even cent.
Currency CentsHalfEven(Currency c)
{
    // The raw value counts ten-thousandths, so 100 of them make a cent. 1.2350 is 12350: 123 cents
    // and a remainder of 50, and as 123 is odd it goes up to 1.24. 1.2450 has the even 124 and
    // stays at 1.24.
    const std::int64_t v = c.raw();
    // Rounding works on the magnitude and the sign is put back at the end, so -1.2350 gives -1.24,
    // the mirror of the positive case.
    const std::int64_t a = v < 0 ? -v : v;
    std::int64_t q = a / 100;
    const std::int64_t r = a % 100;
    if (r > 50 || (r == 50 && q % 2 != 0))
        ++q;
    return Currency::fromRaw((v < 0 ? -q : q) * 100);
}

std::string Cut(const std::string& s, std::size_t width)
{
    std::string out = s.substr(0, width);
    out.resize(width, ' ');
    return out;
}

// The rightmost 15 characters of 15 blanks and the amount: the column the letter lines up.
std::string AmountColumn(Currency amount)
{
    // The 15 blanks in front ensure the text is at least 15 long, so the subtraction below cannot
    // go under zero. "1,234.50" comes out with 7 blanks before it.
    const std::string s = std::string(15, ' ') + base::formatCurrency(kMoney, amount);
    return s.substr(s.size() - 15);
}

std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

} // namespace

long double DemandPerDiemRate(double rate, bool perDiem365)
{
    // One division covers both the percentage and the days: a rate of 7.3 on 365 days gives
    // 0.0002, which is 20.00 a day on 100,000.
    return static_cast<long double>(rate) / (perDiem365 ? 36500.0L : 36000.0L);
}

// ---- unapplied funds

int UnappliedDays(Date asOf, Date rowDate)
{
    // Without both dates there is no period to count, so the row earns nothing.
    if (asOf.isBlank() || rowDate.isBlank())
        return 0;
    const int days = asOf - rowDate;
    return days > 0 ? days : 0;
}

Currency UnappliedAmountWithInterest(const UnappliedRow& row, Date asOf, long double perDiemRate)
{
    if (!row.chargeInt)
        return row.amount;
    // Simple interest, not compounded: 1,000 over 30 days at 0.0002 a day earns 6 and gives 1,006.
    const long double interest = row.amount.real() * UnappliedDays(asOf, row.date) * perDiemRate;
    return Currency::fromReal(interest + row.amount.real());
}

Currency StoreUnappliedWithInterest(xbase::Table& unappli, const std::string& account, Date asOf,
                                    long double perDiemRate)
{
    Currency total;
    // Tag and position are noted before the switch to ACCOUNT order, which the search and the walk
    // below depend on.
    const std::string tag = unappli.indexTag();
    const xbase::Bookmark at = unappli.bookmark();
    unappli.setIndexTag("ACCOUNT");
    const std::string key = base::trim(account);
    if (!key.empty() && unappli.findKey(records::AccountKey(key))) {
        // In ACCOUNT order the rows of one account stand together, so the first row of another
        // account ends the walk.
        for (; !unappli.eof() && base::trim(unappli.asString("ACCOUNT")) == key; unappli.next()) {
            const UnappliedRow row{unappli.asDate("DATE"), unappli.asCurrency("AMOUNT"),
                                   unappli.asBoolean("CHARGE_INT")};
            const Currency withInterest = UnappliedAmountWithInterest(row, asOf, perDiemRate);
            unappli.edit();
            // The result goes to its own field and is worked out from AMOUNT each time, so a
            // second run replaces it and does not add interest on interest. The index key is
            // untouched, so next() keeps its order.
            unappli.setCurrency("AMOUNT_WI", withInterest);
            unappli.post();
            total += withInterest;
        }
    }
    unappli.setIndexTag(tag);
    if (at.valid())
        unappli.gotoBookmark(at);
    return total;
}

// ---- the per diem

Currency DemandPerDiem(Currency remainingBalance, Currency linesTotal, bool onTotalDue, long double perDiemRate)
{
    const Currency base = onTotalDue ? linesTotal : remainingBalance;
    // The two rounding steps can matter: 20.13496 first becomes 20.1350 and then 20.14, where a
    // single step would give 20.13.
    return CentsHalfEven(Currency::fromReal(base.real() * perDiemRate));
}

// ---- the payoff lines

std::optional<Currency> PayoffAmount(const std::string& text)
{
    std::string clean;
    for (char c : text)
        if (c != ',' && c != '$' && c != ' ' && c != '\t')
            clean.push_back(c);
    // An untouched field counts as zero and prints a blank line; nullopt is kept for text that
    // cannot be read.
    if (clean.empty())
        return Currency();
    const std::optional<long double> v = base::parseNumber(clean);
    if (!v)
        return std::nullopt;
    return Currency::fromReal(*v);
}

std::string PayoffLineText(int n, const std::string& title, Currency amount, const DemandLoanFacts& facts, Date asOf)
{
    if (amount.isZero())
        return Blanks(10);
    // 5, 25 and 15 characters put the end of each amount at column 45, where PayoffTotalLine ends
    // its total too.
    std::string line = Blanks(5) + Cut(title, 25) + AmountColumn(amount);
    if (n == 2)
        line += Blanks(5) + "From " + base::formatDate("mm/dd/yyyy", facts.intPaidTo) + " To " +
                base::formatDate("mm/dd/yyyy", asOf);
    else if (n == 3)
        line += Blanks(5) + base::formatCurrency("###,###,##.00", facts.lateCharge) + " Per Month";
    return line;
}

std::string PayoffTotalLine(Currency total) { return Blanks(5) + Cut("TOTAL AMOUNT DUE $", 25) + AmountColumn(total); }

DemandLetter BuildDemandLetter(const DemandLetterInput& in)
{
    DemandLetter out;
    Formulas& f = out.formulas;
    f.add("Co_Name", DoubleTextFormula(in.company.name));
    f.add("Co_Address", DoubleTextFormula(in.company.street));
    f.add("Co_CityStZip", DoubleTextFormula(in.company.city + ", " + in.company.state));
    f.add("Co_Phone", TextFormula(in.company.phone));
    f.add("Co_Oper", DoubleTextFormula(in.company.oper));
    f.add("dValid", DateFormula(in.validUntil, DateForm::Two));
    f.add("dAsOfDate", DateFormula(in.asOf, DateForm::Two));
    for (int i = 0; i < 4; ++i)
        f.add("SendTo" + std::to_string(i + 1), DoubleTextFormula(in.sendTo[i]));
    f.add("cAcct", DoubleTextFormula(in.account));
    for (int i = 0; i < 12; ++i) {
        const int n = i + 1;
        const std::optional<Currency> amount = PayoffAmount(in.amounts[i]);
        // A typed amount the letter cannot read would leave its line blank and the total short.
        if (!amount)
            throw PayoffAmountError("Payoff line " + std::to_string(n) + ": the amount " + base::trim(in.amounts[i]) +
                                    " is not a number.");
        // Summed as the lines are made; the total line and the per diem below need all twelve.
        out.total += *amount;
        f.add("cPayOff" + std::to_string(n), DoubleTextFormula(PayoffLineText(n, in.titles[i], *amount, in.loan, in.asOf)));
    }
    f.add("cPayOffTtl", DoubleTextFormula(PayoffTotalLine(out.total)));
    out.perDiem = DemandPerDiem(in.remainingBalance, out.total, in.perDiemOnTotal,
                                DemandPerDiemRate(in.rate, in.perDiem365));
    f.add("n_perdiem", NumberFormula(out.perDiem));
    std::string footer;
    // Line breaks are removed with nothing put in their place. Without the text block the formula
    // is still added, with an empty text.
    if (in.includeText)
        for (char c : in.footer)
            if (c != '\n' && c != '\r')
                footer.push_back(c);
    f.add("cFooter", DoubleTextFormula(footer));
    f.add("lLetterHead", LogicalFormula(in.letterHead));
    return out;
}

core::ReportRequest DemandLetterRequest(const Formulas& formulas)
{
    // The program folder is the data folder: "." to the runner.
    return Request(kDemandWindowTitle, ReportFile("BDemd.Rpt"), ".", "", "", formulas);
}

core::ReportRequest UnappliedFundsRequest(const std::string& account, Date asOf, Date validUntil)
{
    Formulas f;
    f.add("cAcct", TextFormula(account));
    f.add("dValid", DateFormula(validUntil, DateForm::Two));
    f.add("dAsOfDate", DateFormula(asOf, DateForm::Two));
    return Request(kDemandWindowTitle, ReportFile("BDUNA.Rpt"), ".", "", "", f);
}

} // namespace reports
