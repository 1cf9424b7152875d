/*
 * Builds the report requests for the incremental funding and credit-line reports from dialog
 * values. The functions for a period check its dates first; each then gathers named formulas and
 * returns an Outcome that holds either a refusal or one request. For the statement,
 * ConvertStatementTemplate has to run beforehand: it turns each template line into a formula, and
 * IncrFundingRuns sends the results as Line1, Line2 and so on.
 */
#include "reports/IncrFunding.h"
#include "core/Installation.h"

#include <cstring>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace reports {

namespace {

// The views point at string literals, which live as long as the program. Only the kind Expression
// fills the expression; the other kinds get their text in ConvertLine.
struct Placeholder {
    std::string_view name;
    enum Kind { Expression, CompanyName, CompanyAddress, CompanyCity, Property } kind;
    std::string_view expression = {};
};

// In the order in which the template's placeholders have always been taken.
const std::vector<Placeholder>& Placeholders()
{
    using P = Placeholder;
    // The first name that matches wins, so a name that begins with another's whole text would have
    // to stand before it. No two of these overlap that way.
    static const std::vector<Placeholder> table = {
        {"%DATE_RANGE", P::Expression, R"(totext({@dStart}) + " To " + totext({@dEnd}))"},
        {"%DUE_DATE", P::Expression, R"(totext({@dEnd}, "MM/dd/yyyy"))"},
        {"%DATE_WORD", P::Expression, R"(totext(CurrentDate, "MMMM dd, yyyy"))"},
        {"%PROPERTY", P::Property},
        {"%MR_MRS", P::Expression, "trim({BORROWER.MR_MRS})"},
        {"%FIRST_NAME", P::Expression, "trim({BORROWER.F_NAME})"},
        {"%LAST_NAME", P::Expression, "trim({Borrower.L_NAME})"},
        {"%STREET_1", P::Expression, "trim({Borrower.PRES_STRET})"},
        {"%STREET_2", P::Expression, "{@b_pres_addr_3}"},
        {"%CITYSTZIP", P::Expression, "{@b_pres_addr_4}"},
        {"%AMOUNT_DUE", P::Expression, R"("$" + {@dispAmtDue})"},
        {"%COMPANY_NAME", P::CompanyName},
        {"%COMPANY_ADDRESS", P::CompanyAddress},
        {"%COMPANY_CITYSTZIP", P::CompanyCity},
        {"%ACCOUNT", P::Expression, "trim({Borrower.ACCOUNT})"},
        {"%PAST_DUE", P::Expression, R"("$" + {@dispPastDue})"},
        {"%LATE_CHGS", P::Expression, R"("$" + {@dispLateChg})"},
        {"%UNAPPLIED", P::Expression, R"("$" + {@dispUnappli})"},
        {"%TTL_DUES", P::Expression, R"("$" + {@dispTtlDue})"},
        {"%REM_BAL", P::Expression, R"("$" + totext(Sum ({IFUND.FUND_AMT}, {IFUND.ACCOUNT})))"},
    };
    return table;
}

std::string PropertyExpression(bool heloc)
{
    return std::string("trim({BORROWER.PROP_STRET}) + ") + (heloc ? "\", \"" : "\" \"") +
           " + trim({BORROWER.PROP_CITY}) + \" \" + trim({BORROWER.PROP_ST}) + \" \" + trim({BORROWER.PROP_ZIP})";
}

// One line: the typed text and the company's texts gathered into literals, each placeholder its
// expression. Text that a placeholder put in is never searched again, so a company name with a
// placeholder's letters in it prints as it is.
std::string ConvertLine(const std::string& line, const CompanyRow& company, bool heloc)
{
    // For example, "Due %AMOUNT_DUE." is split into the literal "Due ", the placeholder's
    // expression and the literal ".", which are joined as "Due " + "$" + {@dispAmtDue} + ".".
    std::vector<std::string> parts;
    std::string literal;
    // An empty literal adds no part, so two placeholders side by side are joined directly.
    auto flush = [&] {
        if (!literal.empty())
            parts.push_back(DoubleTextFormula(literal));
        literal.clear();
    };
    for (std::size_t i = 0; i < line.size();) {
        const Placeholder* found = nullptr;
        // substr stops at the end of the line, so a name cut short there simply fails to match. A
        // percent sign that begins no known name is kept as typed, as in "5% fee".
        if (line[i] == '%')
            for (const Placeholder& p : Placeholders())
                if (std::string_view(line).substr(i, p.name.size()) == p.name) {
                    found = &p;
                    break;
                }
        if (!found) {
            literal += line[i++];
            continue;
        }
        i += found->name.size();
        switch (found->kind) {
        case Placeholder::CompanyName:
            literal += company.name;
            break;
        case Placeholder::CompanyAddress:
            literal += company.street;
            break;
        case Placeholder::CompanyCity:
            literal += company.city + " " + company.state;
            break;
        case Placeholder::Property:
            flush();
            parts.push_back(PropertyExpression(heloc));
            break;
        case Placeholder::Expression:
            flush();
            parts.emplace_back(found->expression);
            break;
        }
    }
    flush();
    // Reached for an empty line and also for one whose only content is a company placeholder with
    // an empty text; the report still gets a valid formula.
    if (parts.empty())
        return "\"\"";
    std::string out;
    for (const std::string& p : parts) {
        if (!out.empty())
            out += " + ";
        out += p;
    }
    return out;
}

// An empty end account becomes the start account: 1001 with no end covers 1001 to 1001. Two empty
// ones stay empty.
std::string Completed(const std::string& from, const std::string& to) { return to.empty() ? from : to; }

void AddRange(Formulas& f, const DialogValues& v)
{
    f.add("CompanyName", TextFormula(v.companyName));
    f.add("dStart", DateFormula(v.startDate, DateForm::Three));
    f.add("dEnd", DateFormula(v.endDate, DateForm::Three));
    f.add("AcctStart", TextFormula(v.startAcct));
    f.add("AcctEnd", TextFormula(Completed(v.startAcct, v.endAcct)));
}

} // namespace

std::vector<std::string> ConvertStatementTemplate(const std::vector<std::string>& lines, const CompanyRow& company,
                                                  bool heloc)
{
    std::vector<std::string> out;
    out.reserve(lines.size());
    for (const std::string& line : lines)
        out.push_back(ConvertLine(line, company, heloc));
    return out;
}

void WriteTemplateText(const std::string& path, const std::string& text)
{
    // Empty text is saved as it is. Only the last character is looked at, so "abc" gains a CR LF
    // while text that ends in a line feed does not.
    SaveTemplateText(path, !text.empty() && text.back() != '\n' ? text + "\r\n" : text);
}

std::string TemplateTooLong(std::size_t lines)
{
    // Sixty lines pass and 61 are refused.
    if (lines <= kStatementLines)
        return {};
    return "The statement template has " + std::to_string(lines) + " lines; a statement prints at most " +
           std::to_string(kStatementLines) + ". Please shorten the template.";
}

Outcome IncrFundingRuns(const DialogValues& v, const IncrFundingChoice& c, const std::vector<std::string>& lineFormulas)
{
    Outcome o;
    // One-day periods pass, since only an end before the start is refused.
    if (v.endDate < v.startDate) {
        o.refusal = kDateOrderError;
        return o;
    }
    Formulas f;
    if (c.kind == 2) {
        if (const std::string tooLong = TemplateTooLong(lineFormulas.size()); !tooLong.empty()) {
            o.refusal = tooLong;
            return o;
        }
        // Numbering starts at 1, so element 0 becomes Line1. Numbers beyond the template's last
        // line are not sent.
        for (std::size_t i = 0; i < lineFormulas.size(); ++i)
            f.add("Line" + std::to_string(i + 1), lineFormulas[i]);
    }
    AddRange(f, v);
    // The report takes the opposite of the check box, and only the interest-due report gets this
    // formula.
    if (c.kind == 1)
        f.add("lNoDetail", LogicalFormula(!c.includeDetail));
    f.add("lOddDays", LogicalFormula(false));
    // Credit lines get neither formula. Only the letter U in option16 turns on the second one;
    // another value, the default blank included, sends false.
    if (!c.heloc) {
        f.add("lTotalDueVersion", LogicalFormula(c.totalDue));
        f.add("lAddInterestOnUnfunded", LogicalFormula(c.option16 == 'U'));
    }
    const char* file = c.heloc ? (c.kind == 1 ? "BIFHR.RPT" : "BIFHS.RPT") : (c.kind == 1 ? "BIFNR.RPT" : "BIFNS.RPT");
    o.runs.push_back(Request(c.heloc ? "HELOC Funding Report" : "Incremental Funding Report", ReportFile(file), ".", "",
                             "", f));
    return o;
}

Outcome NewFundingRuns(const DialogValues& v, bool heloc)
{
    Outcome o;
    if (v.endDate < v.startDate) {
        o.refusal = kDateOrderError;
        return o;
    }
    Formulas f;
    AddRange(f, v);
    f.add("lHELOC", LogicalFormula(heloc));
    o.runs.push_back(Request("New Incremental Funding Report", ReportFile("BIFN1.RPT"), ".", "", "", f));
    return o;
}

// With a single day there is no range to check, so this one has no refusal.
Outcome IncrListRuns(const DialogValues& v, bool heloc)
{
    Outcome o;
    Formulas f;
    f.add("CompanyName", TextFormula(v.companyName));
    f.add("dAsOf", DateFormula(v.asOfDate, DateForm::Three));
    f.add("lJVD", LogicalFormula(core::IsInstallation(v.companyAccount, "JVD")));
    f.add("lHELOC", LogicalFormula(heloc));
    o.runs.push_back(Request("Incremental Funding List", ReportFile("BIFNL.RPT"), ".", "", "", f));
    return o;
}

Outcome FundingDistributionRuns(const DialogValues& v)
{
    Outcome o;
    if (v.endDate < v.startDate) {
        o.refusal = kDateOrderError;
        return o;
    }
    Formulas f;
    AddRange(f, v);
    o.runs.push_back(Request("Incremental Funding Distribution Report", ReportFile("BIFND.RPT"), ".", "", "", f));
    return o;
}

} // namespace reports
