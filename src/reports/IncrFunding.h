#pragma once
// The incremental funding and credit-line (HELOC) reports: the interest-due report and the
// borrower statement whose text comes from an editable template, the new fundings, the open
// fundings and the distribution of fundings to investors. The reports figure the interest
// themselves from LOAN and IFUND; these functions give them their formulas.
#include "reports/BorrowerReports.h"
#include "reports/ReportDialog.h"
#include "reports/TemplateText.h"

#include <cstddef>
#include <string>
#include <vector>

class TData;

namespace reports {

inline constexpr const char* kIncrTemplate = "IFUNDTMP.TXT";
inline constexpr const char* kHelocTemplate = "HELOCSTMT.TXT";
inline constexpr const char* kEditTemplateQuestion = "Edit statement template?";
// The statement report holds Line1 to Line60.
inline constexpr std::size_t kStatementLines = 60;

// The statement line formulas of a template: each line becomes one formula text where the text
// typed stays text (a double-quoted literal, a quote in it doubled) and each placeholder
// ("%FIRST_NAME", "%AMOUNT_DUE", ...) becomes the statement report's expression for it, joined by
// " + ": "Dear %FIRST_NAME," gives `"Dear " + trim({BORROWER.F_NAME}) + ","`, an empty line `""`.
// The company placeholders take the company's texts as text. The credit-line template puts ", "
// after the property's street, the incremental one a blank.
std::vector<std::string> ConvertStatementTemplate(const std::vector<std::string>& lines, const CompanyRow& company,
                                                  bool heloc);

// Saves text (the editor's, CR LF line ends) as the file in one step, a CR LF added after a last
// line without one. Raises when it cannot be saved; the file is then left as it was.
void WriteTemplateText(const std::string& path, const std::string& text);
// The refusal of a template longer than the statement holds; empty when it fits.
std::string TemplateTooLong(std::size_t lines);

// What the interest-due and statement dialogs pass.
struct IncrFundingChoice {
    bool heloc = false;
    int kind = 1;               // 1 interest due, 2 statement
    bool includeDetail = false; // "Include Detail "
    bool totalDue = false;      // "Total Due (vs one month)", the incremental dialog only
    char option16 = ' ';        // OptIncrementalOnLoanAmount
};

// Kind 1: the interest-due report; kind 2: the statement with the template's line formulas
// (already converted) first. A reversed date range or a template longer than the statement is
// refused.
Outcome IncrFundingRuns(const DialogValues& v, const IncrFundingChoice& choice,
                        const std::vector<std::string>& lineFormulas = {});
// The new fundings of the period (heloc: frmMain.HelocListing).
Outcome NewFundingRuns(const DialogValues& v, bool heloc);
// The open fundings as of a day.
Outcome IncrListRuns(const DialogValues& v, bool heloc);
// The fundings of the period and the investors' shares of them.
Outcome FundingDistributionRuns(const DialogValues& v);

} // namespace reports
