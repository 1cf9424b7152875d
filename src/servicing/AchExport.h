#pragma once
// The ACH export over the data folder: the servicing account and company as the originator, the
// investor file of the paid check history, the borrower file of the due payments, and the
// borrower list work table. The files themselves come from servicing/AchFile.
#include "servicing/AchFile.h"

#include <functional>
#include <string>
#include <vector>

class TData;

namespace servicing {

// The originator: the servicing bank account (BANKTRST.DBF row "SERVACCT", which must be open)
// and the company, with OptAchFormat. found is false when there is no such row.
struct AchOriginRow {
    bool found = false;
    AchOrigin origin;
};
AchOriginRow ReadAchOrigin(TData& data);

struct AchExportRequest {
    base::Date from, to, effective;
    std::string path;        // where the file goes (already resolved)
    base::DateTime created;  // the file's creation stamp
};
// The questions the export asks before it writes; each gives true for Yes.
struct AchExportQuestions {
    // The checks of the range already in an export, one a line: export them again?
    std::function<bool(const std::string& checks)> exportAgain;
    // The file exists: replace it?
    std::function<bool(const std::string& path)> replaceFile;
    // The borrower range overlaps one already written to a file (the ranges, one a line): export
    // it again?
    std::function<bool(const std::string& ranges)> exportRangeAgain;
};
struct AchExportOutcome {
    bool written = false;
    std::string error;                   // why nothing was written (empty when a question was answered No)
    std::vector<std::string> messages;   // entries left out and blank names, in file order
    int leftOut = 0;
    int entries = 0;
    base::Currency total;
};
// The text the question about already exported checks asks.
std::string ExportAgainQuestion(const std::string& checks);
// The question of a borrower range already exported.
std::string ExportRangeAgainQuestion(const std::string& ranges);
// The audit log's record of a borrower file written for a range (kind "ACH",
// "BORR ACH 02/01/2024-02/03/2024"), and the ranges of
// those records that overlap from..to, one a line ("02/01/2024 to 02/03/2024").
std::string BorrowerAchRecord(base::Date from, base::Date to);
std::string ExportedBorrowerRanges(TData& data, base::Date from, base::Date to);
// The text the question about an existing file asks.
std::string ReplaceFileQuestion(const std::string& path);
// The closing message of a written file.
std::string AchCreatedMessage(const std::string& path, const AchExportOutcome& outcome);

// The investor file of the request from CHK_HIST.DBF and INVESTOR.DBF (both open; CHK_HIST on tag
// "chk_num"); the rows of the credits written are marked DIRECT_ACH "A", and only then.
AchExportOutcome WriteInvestorAchFile(TData& data, const AchExportRequest& request, const AchExportQuestions& ask);
// The borrower file of the request from PROPERTY.DBF, LOAN.DBF and BORROWER.DBF; no table changes.
AchExportOutcome WriteBorrowerAchFile(TData& data, const AchExportRequest& request, const AchExportQuestions& ask);

// The debits of the range from PROPERTY.DBF, LOAN.DBF and BORROWER.DBF: one per due day of each
// loan collected by ACH, ordered by day and account, each loan read once.
std::vector<BorrowerDebit> CollectBorrowerDebits(TData& data, base::Date from, base::Date to);
// Creates the user's work table TEMP<user>.DBF in the data folder and fills it with one row per
// debit of the range that the borrower file holds; its file name, or empty when it cannot be made.
std::string BuildBorrowerAchList(TData& data, base::Date from, base::Date to);

// The credits the investor file of the range would hold, and those it would leave out, as the
// investor list shows them; written to the user's work table like the borrower list. Its file
// name, or empty when it cannot be made.
std::string BuildInvestorAchList(TData& data, base::Date from, base::Date to);

// The formulas of the list reports: "Co_Name", "Chk_DateFrom", "Chk_DateTo", "Eff_Date",
// "Origin_Bank".
struct AchListFormulas {
    std::vector<std::string> names, values;
};
AchListFormulas AchListFormulasOf(const std::string& companyName, const std::string& bankName,
                                  const std::string& bankRouting, base::Date from, base::Date to, base::Date effective);

} // namespace servicing
