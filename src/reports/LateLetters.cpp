/*
 * Decides which loans are offered a late letter, computes the figures and builds the letter,
 * either as merged template lines or as a report request. Two calculations run side by side:
 * CalcDelinquency gives the figures that are shown and printed, while LateTotalDue gives the total
 * that only decides the offer. Both take a LateLoan and share the same days late. MergeLateLetter
 * relies on the caller having placed the borrower and loan tables on the rows of the letter.
 */
#include "reports/LateLetters.h"

#include "base/Format.h"
#include "core/DataMod.h"
#include "core/LoanRow.h"
#include "xbase/Table.h"
#include "base/Trim.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace reports {

namespace {

using base::Currency;
using base::Date;

// A table without the column gives an empty string, so its placeholder disappears from the letter
// instead of raising an error.
std::string Field(const xbase::Table& t, const char* name)
{
    return t.hasField(name) ? base::trim(t.asString(name), base::kBlanksAndTabs) : std::string();
}

// A date before 1900 is an empty date written by another program.
Date NoEarlierThan1900(Date d) { return d.isBlank() || d.year() < 1900 ? Date() : d; }

// Has no dollar sign, unlike the total shown in the preview dialog.
constexpr const char* kMoney = "###,###,##0.00";

} // namespace

LateLoan LateLoanOf(const core::LoanRow& loan)
{
    LateLoan l;
    l.nextDue = NoEarlierThan1900(loan.NEXT_PMT);
    l.payment = loan.PAYMENT;
    l.pastDue = loan.PAST_DUE;
    l.lateCharge = loan.LATE_CHRG;
    l.graceDays = loan.GRACE_DAYS;
    return l;
}

LateLoan LateLoanOf(const xbase::Table& loan) { return LateLoanOf(core::ReadLoanRow(loan)); }

int SuggestedLetter(int daysLate)
{
    if (daysLate < 20)
        return 1;
    return daysLate > 29 ? 3 : 2;
}

LateFigures CalcDelinquency(Date asOf, const LateLoan& loan)
{
    LateFigures f;
    // The date rule is applied again here for a LateLoan that was not filled by LateLoanOf.
    f.d = DelinquencyOf(asOf, NoEarlierThan1900(loan.nextDue), loan.payment, loan.pastDue, loan.lateCharge,
                        loan.graceDays);
    f.letter = SuggestedLetter(f.d.daysLate);
    f.paymentsDue = loan.payment * f.d.months;
    f.lateFees = loan.lateCharge * f.d.charges;
    return f;
}

Currency LateTotalDue(Date asOf, const LateLoan& loan, bool lateOnly)
{
    // The days late of the letter's own figures; only the periods differ.
    const int days = CalcDelinquency(asOf, loan).d.daysLate;
    // A month counts as 30 days. With 45 days late and 10 days of grace, 45 / 30 is 1 and the 15
    // days left exceed the grace, so 2 periods; 35 days leave 5 and give 1. At 2 periods, a
    // payment of 500, a late charge of 25 and 100 past due make 1000 + 100 + 50 = 1150, or 1050
    // with lateOnly.
    const int periods = days / 30 + (days % 30 > loan.graceDays ? 1 : 0);
    const Currency base = lateOnly ? Currency() : loan.pastDue;
    // Within grace only the past due remains. With lateOnly that is zero, and a zero total means
    // no offer.
    if (days <= loan.graceDays)
        return base;
    return loan.payment * periods + base + loan.lateCharge * periods;
}

LateOffer LateOfferOf(const xbase::Table& loan, const xbase::Table* borrower, Date asOf, bool lateOnly)
{
    LateOffer o;
    const core::LoanRow row = core::ReadLoanRow(loan);
    const std::string& pipe = row.PIPESTAT;
    // Blanks and tabs at both ends of the status do not count here.
    const std::string status = base::trim(row.LOAN_STAT, base::kBlanksAndTabs);
    // "IF" anywhere in the pipeline status rules the loan out unless its loan status is "N"; a
    // balance of zero or less, or status "Y", rules it out in either case.
    o.loanQualifies = (pipe.find("IF") == std::string::npos || status == "N") && row.REM_BAL > Currency() &&
                      status != "Y";
    o.borrowerQualifies = borrower && !borrower->asBoolean("FORECLOSE") && !borrower->asBoolean("INACTIVE");
    o.selectionTotal = LateTotalDue(asOf, LateLoanOf(row), lateOnly);
    return o;
}

// ---- the letter templates

std::string LateTemplateFile(int letter) { return "LATETMP" + std::to_string(letter) + ".TXT"; }

Placeholders LatePlaceholders(const xbase::Table& borrower, const xbase::Table& loan, const CompanyRow& company,
                              const LateLetterFacts& facts)
{
    // On letterhead paper the company's name, address and phone become empty strings, so they are
    // not printed twice. %CO_OPER% is filled in either way.
    const bool plain = !facts.letterHead;
    return {
        {"%DATEWORD%", base::formatDate("mmmm dd, yyyy", facts.today)},
        {"%PROP_STREET%", Field(borrower, "PROP_STRET")},
        {"%PROP_CITY%", Field(borrower, "PROP_CITY")},
        {"%MR_MRS%", Field(borrower, "MR_MRS")},
        {"%FIRST_NAME%", Field(borrower, "F_NAME")},
        {"%LAST_NAME%", Field(borrower, "L_NAME")},
        {"%PRES_STREET%", Field(borrower, "PRES_STRET")},
        {"%PRES_STREET2%", Field(borrower, "PRES_ADD2")},
        {"%PRES_CITY%", Field(borrower, "PRES_CITY")},
        {"%PRES_STATE%", Field(borrower, "PRES_ST")},
        {"%PRES_ZIP%", Field(borrower, "PRES_ZIP")},
        {"%LETTER_NUM%", std::to_string(facts.letter)},
        {"%LOAN_NUM%", Field(borrower, "ACCOUNT")},
        {"%DUE_DATE%", base::formatDate("mmmm dd,yyyy", NoEarlierThan1900(loan.asDate("NEXT_PMT")))},
        {"%DAYS%", std::to_string(facts.daysLate)},
        {"%AMOUNT_DUE%", base::formatCurrency(kMoney, facts.totalDue)},
        {"%LATE_FEE%", base::formatCurrency(kMoney, loan.asCurrency("LATE_CHRG"))},
        {"%CO_NAME%", plain ? company.name : std::string()},
        {"%CO_STREET%", plain ? company.street : std::string()},
        {"%CO_CITYST%", plain ? company.city + ", " + company.state : std::string()},
        {"%CO_PHONE%", plain ? company.phone : std::string()},
        {"%CO_OPER%", company.oper},
    };
}

void ReplacePlaceholders(std::vector<std::string>& lines, const Placeholders& values)
{
    // The search resumes behind the inserted text, so a value that contains its own key cannot
    // loop forever. With "25" for %DAYS% at the start of a line, it goes on from position 2.
    for (const auto& [key, value] : values)
        for (std::string& line : lines)
            for (std::size_t at = line.find(key); at != std::string::npos; at = line.find(key, at + value.size()))
                line.replace(at, key.size(), value);
}

void MergeLateLetter(TData& data, const std::string& templatePath, std::vector<std::string>& lines,
                     const LateLetterFacts& facts)
{
    const CompanyRow company = ReadCompany(data);
    const Placeholders values = LatePlaceholders(data.tblBorrowers, data.tblLoans, company, facts);
    // If reading the template throws, the caller's lines are still unchanged.
    lines = ReadTemplateLines(templatePath);
    ReplacePlaceholders(lines, values);
}

// ---- the report variant

bool LateReportVariant(bool iniSwitch, char crystalOption) { return iniSwitch || crystalOption == 'Y'; }

core::ReportRequest LateReportRequest(int letter, const std::string& account, const LateFigures& figures,
                                      bool letterHead)
{
    const std::string n = std::to_string(letter);
    Formulas f;
    f.add("lLetterHead", LogicalFormula(letterHead));
    f.add("cAccount", TextFormula(account));
    f.add("Days", NumberFormula(static_cast<long long>(figures.d.daysLate)));
    f.add("Amount_Due", NumberFormula(figures.d.totalDue));
    // accruedInt carries the payments due, not an interest amount; the formula names have to match
    // those in the report file.
    f.add("accruedInt", NumberFormula(figures.paymentsDue));
    f.add("late_fee", NumberFormula(figures.lateFees));
    // The program folder is the data folder: "." to the runner.
    return Request("Borrower Delinquent Letter", ReportFile("BLat" + n + ".RPT"), ".", "", "", f);
}

} // namespace reports
