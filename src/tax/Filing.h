#pragma once
// The company values and filing settings of COMPANY.DBF that the electronic files use, and the
// formulas of the transmittal sheet.
#include "reports/ReportDialog.h"
#include "tax/IrsFile.h"

#include <string>

class TData;

namespace tax {

// Reads COMPANY.DBF (acquired around the reading); a folder the structure update has not
// brought to the filing settings yet reads them as blank ("V" for the vendor indicator).
FilingCompany ReadFilingCompany(TData& data);
// Writes the filing settings into the company row and posts it.
void SaveFilingSettings(TData& data, const FilingCompany& c);
// Writes the TCC typed in the filing options dialog into the company row and posts it.
void SaveTcc(TData& data, const std::string& tcc);

// A file name without a folder: no "/", "\" or ":"; not "." or "..".
bool PlainFileName(const std::string& name);

// The transmittal sheet's formulas, in their order.
reports::Formulas TransmittalFormulas(const std::string& fileName, const std::string& coName, const std::string& tcc,
                                      const std::string& formType, int payees, const std::string& taxYear,
                                      const std::string& filePath);

// The tax-year refusal, shown before any dialog, file or formula.
inline constexpr const char* kTaxYearError = "The tax year must be 4 digits, for example 2024";
inline constexpr const char* kNotAuthorized = "Not authorized. Contact an administrator";
inline constexpr const char* kFolderInName = "The file name may not name a folder; the file is written to your user folder";

} // namespace tax
