#pragma once
// The payment import: a lockbox file of borrower payments read into the user's work table,
// checked as a batch, and posted row by row as imported payments through the payment road's
// breakdown, loan update and distribution, each with the import's own rules.
#include "servicing/Breakdown.h"
#include "servicing/PaymentDistribution.h"

#include "base/Currency.h"
#include "base/Date.h"
#include "core/ReportRunner.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

class TData;

namespace xbase {
class Table;
}

namespace servicing {

// "EXT1" names the extended layout; any other lockbox type the plain one.
bool IsExtendedLockbox(const std::string& lockboxType);
// Work columns of the layout: 10 plain, 18 extended.
int PaymentImportWidth(const std::string& lockboxType);
// The work table's field list: C1 Char 10, the others Char 100.
std::string PaymentImportFieldList(const std::string& lockboxType);
// Creates (replacing) the work table at path; false on any error.
bool CreatePaymentImportTable(const std::string& path, const std::string& lockboxType);

// The file's header: the lockbox type (first column) and the names of the others in file order
// (header k belongs to work column Ck).
struct PaymentFileHeader {
    std::string lockboxType;
    std::vector<std::string> headers;
};

struct PaymentFileReading {
    bool read = false;        // the work table holds the file's rows (possibly none)
    std::string message;      // the refusal, when not read
    PaymentFileHeader header;
    int rows = 0;
};
// Reads the CSV file into the work table at workPath (created afresh): every row, every value
// as text, the account upper-cased, values cut to their column's width.
PaymentFileReading ReadPaymentFile(const std::string& csvPath, const std::string& workPath);

// The columns each layout reads.
std::vector<std::string> PaymentImportColumns(const std::string& lockboxType);

// The missing-column refusal, or empty when the column is there.
std::string MissingColumnText(const std::vector<std::string>& headers, const std::string& name);

// Whether the (trimmed, non-empty) account is among the batch's accounts seen so far; a set so that
// a batch of any size is checked in linear time.
bool AccountAlreadyInBatch(const std::unordered_set<std::string>& seen, const std::string& account);

// One work row, converted.
struct ImportRow {
    std::string ACCOUNT, CHK_NUM, COMMENTS;
    base::Currency AMT_REC;
    base::Date DATE_REC;
    int PMT_NUM = 0, PMT_NUM_2 = 0;
    base::Date INT_PAID_2;
    bool pastBalGiven = false;
    base::Currency PAST_BAL;
    base::Currency INTEREST, PRINCIPAL, LATE_FEES, OTHER_B, OTHER_I, IMPOUND, PAST_DUE;
};

// The work table's columns for the layout, found once.
struct ImportColumns {
    bool extended = false;
    std::vector<std::pair<std::string, std::string>> byName;  // header -> work field ("C3")
    std::string field(const std::string& name) const;
};
// Empty optional with the missing-column refusal in *missing when the file lacks one.
std::optional<ImportColumns> FindImportColumns(const std::vector<std::string>& headers,
                                               const std::string& lockboxType, std::string* missing);

// The current work row converted; a value that does not convert gives its refusal in *error.
std::optional<ImportRow> ReadImportRow(const xbase::Table& work, const ImportColumns& columns, int rowNumber,
                                       std::string* error);

// The batch check: the first failing row's refusal, or nothing when the batch may be imported.
// Reads BORROWER, LOAN and SERVFILE through the data module; writes nothing.
std::optional<std::string> CheckPaymentBatch(TData& data, xbase::Table& work,
                                             const std::vector<std::string>& headers, const std::string& lockboxType);
// The same, a failure while checking (a table that cannot be read) being the refusal too. Shows
// nothing: the window says it.
std::optional<std::string> PaymentBatchRefusal(TData& data, xbase::Table& work, const std::vector<std::string>& headers,
                                               const std::string& lockboxType);

// The import's departures from the window's breakdown: no odd-days or additional-part rules, the
// import's payment due, and in the extended layout the file's buckets. (ImportDistRules() gives
// those of the distribution.)
BreakdownRules ImportBreakdownRules(const ImportRow& row, bool extended, base::Currency paymentDue);
// The payment due: the loan's payment, with the balance on an interest-only loan at or past its
// balloon date (a loan without one never).
base::Currency ImportPaymentDue(const std::string& typeLoan, base::Currency payment, base::Currency balance,
                                base::Date balloonDay, base::Date intPaidTo);
// The servicing-fee period of an imported payment.
FeePeriod ImportFeePeriod(const std::string& pipeStat, const std::string& perPeriod, int pmtNum,
                          base::Date intPaidTo, base::Date dateFund);
// The days a share earned in the fee period.
int ImportInvestorDaysInPeriod(const FeeShare& share, const FeeLoan& loan, int pmtNum, base::Date feePeriodStart,
                               base::Date feePeriodEnd, const FeeOptions& options);

// What a run did.
struct ImportRunOutcome {
    int posted = 0;
    bool complete = false;     // every row posted
    std::string message;       // the stop's message (row and count), when not complete
    // The posted rows' messages for the user, row after row, for the window to show once the
    // batch has run (the run itself asks and shows nothing, so no box waits while it works).
    std::vector<Notice> notices;
};

// Posts every work row with an account, in order, removing each posted row from the work table.
// afterFirstPost runs once the first row has posted (the file is retired then). The batch must
// have passed the check. Stops at the first row that cannot be posted.
ImportRunOutcome ImportPaymentBatch(TData& data, xbase::Table& work, const std::vector<std::string>& headers,
                                    const std::string& lockboxType, const std::function<void()>& afterFirstPost);

// Posts one payment as one transaction (the loan's record is locked first, so a loan held
// elsewhere stops the row before anything of it is written; any later failure takes back all of
// it). The messages for the user, to show once the transaction has ended.
std::vector<Notice> PostImportedPayment(TData& data, const ImportRow& row, bool extended);

// The "Imported Loans Report" over the work table (its base name): the company and the lockbox
// type, and the header names as HDR1 to HDR18, each as a quoted formula text.
core::ReportRequest PaymentImportReportRequest(const std::string& companyName, const std::string& lockboxType,
                                               const std::vector<std::string>& headers,
                                               const std::string& workTableName);

// Copies the file to name + "_DONE" and deletes it: the message to show (empty when the copy
// failed).
std::string RetireImportFile(const std::string& path);

inline constexpr const char* MsgNoFields = "File contains no fields to import.";
inline constexpr const char* MsgIncorrectFile = "Incorrect formatted file. File contains no fields to import.";
inline constexpr const char* MsgCannotCreateTemp = "Cannot create temoporary table.";
inline constexpr const char* MsgNoDataImported = "No data imported!";

} // namespace servicing
