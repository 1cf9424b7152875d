/*
 * Derives the terms, interest, sale and lien figures, and prepares the texts, that a loan document
 * prints. The functions share no state and do not call one another, so each result depends on its
 * arguments alone. Missing input shows as an empty optional, a zero or false, depending on the
 * function. Results needing fixed decimals go through vem32::RoundDecimals as double; the other
 * quotients stay unrounded in long double.
 */
#include "core/MergeLoanValues.h"

#include "core/Vem32.h"

#include <cctype>
#include <cstdio>
#include <string>

namespace core {

long double MonthsAsYears(int months)
{
    return vem32::RoundDecimals(static_cast<double>(months) / 12.0, 1);
}

std::optional<long double> MonthsToBalloon(base::Date closing, base::Date balloon)
{
    if (closing.isBlank() || balloon.isBlank())
        return std::nullopt;
    // 1825 days over 30.416 give 60.001, so 60 months; a balloon date before closing gives a
    // negative count.
    return vem32::RoundDecimals(static_cast<double>(balloon - closing) / 30.416, 0);
}

std::optional<long double> PenaltyYears(base::Date funded, base::Date expires)
{
    if (funded.isBlank() || expires.isBlank())
        return std::nullopt;
    return vem32::RoundDecimals(static_cast<double>(expires - funded) / 365.0, 1);
}

long double PenaltyAmount(int months, long double ratePercent, long double percentOfLoan, base::Currency loanAmount)
{
    // 6 months at 12 percent on 80 percent of 100000: 0.06 x 80000 = 4800. The long double rate
    // keeps the division by 1200 from being an integer one.
    return months * ratePercent / 1200 * (percentOfLoan * loanAmount.real() / 100);
}

long double PerDiemInterest(long double ratePercent, base::Currency baseAmount, bool basis365)
{
    return ratePercent * baseAmount.real() / (basis365 ? 36500 : 36000);
}

LoanProceeds ComputeLoanProceeds(base::Currency baseAmount, base::Currency totalFees, base::Currency payoffs,
                                 base::Currency creditLife, base::Currency otherObligations, base::Currency aprFees)
{
    LoanProceeds p;
    p.netProceeds = baseAmount - totalFees - payoffs - creditLife - otherObligations;
    p.totalDeductions = totalFees + payoffs + creditLife + otherObligations;
    p.amountFinanced = baseAmount - aprFees;
    return p;
}

NoteSaleFigures ComputeNoteSale(base::Currency salePrice, base::Currency baseAmount, long double ratePercent)
{
    NoteSaleFigures f;
    // A zero base leaves ratio at 0, which also skips the yield division below. A sale at 90000 on
    // 100000 at 9 percent gives ratio 0.9, premium -10 and yield 10.
    if (!baseAmount.isZero()) {
        f.ratio = salePrice.real() / baseAmount.real();
        f.premiumPercent = (f.ratio - 1) * 100;
    }
    if (f.ratio != 0)
        f.yield = ratePercent / f.ratio;
    return f;
}

long double BalloonLessPrincipalMonths(int balloonMonths, long double principalMonths)
{
    return balloonMonths - vem32::RoundDecimals(static_cast<double>(principalMonths), 0);
}

bool YearAfter1900(base::Date date)
{
    if (date.isBlank())
        return false;
    char year[16];
    std::snprintf(year, sizeof year, "%04d", date.year());
    // Text order matches number order here because %04d pads short years with zeros; 1900 itself
    // fails.
    return std::string(year) > "1900";
}

long double ValueForLending(long double brokerValue, long double appraisedValue)
{
    return brokerValue != 0 ? brokerValue : appraisedValue;
}

long double PropertyEquity(long double value, long double seniorLiens, long double loanAmount)
{
    return value - seniorLiens - loanAmount;
}

std::optional<long double> CombinedLoanToValue(long double seniorLiens, long double loanAmount, long double value)
{
    if (value == 0)
        return std::nullopt;
    return (seniorLiens + loanAmount) / value * 100;
}

bool IsTaxNotice(std::string_view taxSource)
{
    std::size_t b = 0, e = taxSource.size();
    while (b < e && taxSource[b] == ' ')
        ++b;
    while (e > b && taxSource[e - 1] == ' ')
        --e;
    std::string words(taxSource.substr(b, e - b));
    for (char& ch : words)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return words == "TAX NOTICE";
}

std::string CleanNoteText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Where char is signed, 141 would read as negative and never match without this cast.
        const auto u = static_cast<unsigned char>(ch);
        if (u != 10 && u != 13 && u != 141)
            out.push_back(ch);
    }
    return out;
}

std::vector<std::string> CutIntoPieces(std::string_view text, std::size_t width, std::size_t count)
{
    std::vector<std::string> pieces(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t from = i * width;
        // substr throws when its start lies past the end, so later pieces stay empty: 25
        // characters at width 10, count 4, give 10, 10, 5 and 0.
        if (from < text.size())
            pieces[i] = std::string(text.substr(from, width));
    }
    return pieces;
}

} // namespace core
