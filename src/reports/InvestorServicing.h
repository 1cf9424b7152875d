#pragma once
// The investor and servicing reports that compute nothing into work tables: the direct deposit
// letter, the fees collected, the investor portfolio and share reports, the investor listing, the
// escrow deposit slip and the investor assessment. Each turns what its dialog read into the
// report's selection, formulas and title.
#include "reports/BorrowerReports.h"
#include "reports/ReportDialog.h"

#include "base/Currency.h"
#include "base/Date.h"

#include <optional>
#include <string>
#include <vector>

class TData;

namespace reports {

// ---- direct deposit letter

// Co_Name .. Co_Operator as stored (not upper-cased), then StartDate, EndDate.
Formulas DirectDepositFormulas(const CompanyRow& company, base::Date start, base::Date end);
Outcome DirectDepositRuns(TData& data, const DialogValues& v);

// ---- fees collected

// The selection of the report by borrower (the report by check selects by its own dates).
std::string FeesSelection(base::Date start, base::Date end);
// "Check" QV_TFEES.RPT, "Borrower" QV_TFEEA.RPT, either QV_TFEEG.RPT with the grand totals only.
std::string FeesReportFile(const std::string& sortBy, bool grandTotals);
// choices "RadioSelection"; checks "ckbxGrandTotal".
Outcome FeesCollectedRuns(const DialogValues& v);

// ---- investor portfolio and share reports

// 'N' for "Net Payment", 'G' for "Gross Payment".
std::string NetOrGross(const std::string& choice);
// choices "cbxPrint"; checks "ckbxPaidOff"; the investor is TData.CurInvestor.
Outcome PortfolioRuns(TData& data, const DialogValues& v);
// by choices "cbxSortBy": "Investor Account" QV_IShar.Rpt, "Investor Name" QV_IShrN.Rpt,
// "Counselor" QV_IShrC.Rpt.
std::string ShareReportFile(const std::string& sortBy);
// choices "cbxSortBy", "cbxPrint"; checks "ckbxPaidOff", "ckbxInclZeroShare".
Outcome ShareReportRuns(const DialogValues& v);

// ---- investor listing

struct ListingChoice {
    bool inclInactive = false;
    bool breakByCounselor = false;  // the box checked (and so the range enabled)
    std::string fromCouns, toCouns;
};
std::string InvestorListingSelection(const ListingChoice& c);
// "{Investor.INV_NUM}" for "Account", "{Investor.REF_NAME}" for "Name".
std::string InvestorListingSort(const std::string& sortBy);
// choices "cbxSortBy", "StartCouns", "EndCouns"; checks "ckbxDetail", "ckbxInclInactive",
// "ckbxBreak".
Outcome InvestorListingRuns(const DialogValues& v);

// ---- escrow deposit slip

inline constexpr const char* kNoTrustAccount = "Please select a trust account.";

struct TrustBank {
    std::string name, bankName, branch, street, city, state, zip, checking;
};
// The BANKTRST row of that TRUST_NAME (without regard to case), if there is one.
std::optional<TrustBank> FindTrustBank(TData& data, const std::string& trustName);
// Every TRUST_NAME of BANKTRST in its tag's order.
std::vector<std::string> TrustBankNames(TData& data);
std::string DepositSlipSelection(bool byReceived, base::Date start, base::Date end, const std::string& trustName);
Formulas DepositSlipFormulas(const TrustBank& bank);
// choices "cbxTrust", "SortBy". The trust account found becomes TData.TrustAccount (not stored).
Outcome DepositSlipRuns(TData& data, const DialogValues& v);
// Deletes TRUSTTMP.DBF and TRUSTTMP.CDX in the data folder when they exist.
void RemoveTrustWorkFiles(const std::string& dataFolder);

// ---- investor assessment

inline constexpr const char* kInvalidNumber = "Please enter a valid number!";

// The typed amount with "," and "$" removed, when what is left is a number.
std::optional<base::Currency> ParseAssessedAmount(const std::string& typed);
// Each holding's part of the amount, to cents, the odd cents on the last so the parts add up.
std::vector<base::Currency> AssessmentParts(base::Currency amount, const std::vector<long double>& fractions);
// choices "edtAssessAmount", "memoDesc"; the account is TData.CurAccount.
Outcome AssessmentRuns(const DialogValues& v);

// ---- sub servicing

inline constexpr const char* kIncompleteConfiguration = "Incomplete configuration";
inline constexpr const char* kSubServFileFilter = "CSV (*.CSV);;Text File (*.TXT);;All Files (*.*)";

} // namespace reports
