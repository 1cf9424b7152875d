#pragma once
// NACHA files of the ACH export: the routing check digit, the borrower due days, the investor
// credits of the paid check history and the file itself, built from plain entries so that the
// dialog only gathers rows and writes the text the builder returns.
#include "base/Currency.h"
#include "base/Date.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace servicing {

// The ABA check digit over the first eight characters ("0".."9"), or "error" when there are
// fewer than eight or one of them is not a digit.
std::string AbaCheckDigit(std::string_view routing);
// Whether a routing number can go into a file: its check digit computes and a ninth digit, when
// stored, is that digit; no bank has the number zero.
bool AbaRoutingUsable(std::string_view routing);

// Whether a loan with periodsPerYear payments (24: twice a month, 0: none) falls due on day.
bool IsPaymentDueOn(int periodsPerYear, base::Date balloon, base::Date nextPayment, base::Date firstPayment,
                    base::Date day);

// Printable ASCII only: an accented letter becomes its plain letter, any other character a blank.
std::string AchPrintable(std::string_view text);

enum class AchDirection { Borrower, Investor };

// The originating side: the servicing bank account and the company.
struct AchOrigin {
    std::string routing;      // BANKTRST.TR_BKIDM
    std::string bankName;     // BANKTRST.TR_BKNAME
    std::string account;      // BANKTRST.TRCKG_ACCT
    std::string companyName;  // COMPANY.CO_NAME
    std::string taxId;        // COMPANY.ID
    std::string achType;      // COMPANY.ACH_TYPE
    char option = ' ';        // OptAchFormat
};
// "Company ABA routing # error." when the servicing account cannot originate a file, else empty.
std::string AchOriginError(const AchOrigin& origin);

struct AchEntry {
    std::string key;          // borrower account or investor number, for the messages
    std::string tcode, routing, account;
    base::Currency amount;
    std::string id, name;     // individual identification and name
    std::string addenda;      // payment related information
};
// Why an entry cannot be written (empty when it can): the routing number or the transaction code.
std::string AchEntryError(AchDirection direction, const AchEntry& entry);
// The largest amount an entry's ten digits carry: 99,999,999.99.
inline constexpr long long AchMaxEntryCents = 9'999'999'999LL;
// A message for an entry with a blank name (which refuses the file), else empty.
std::string AchNameWarning(AchDirection direction, const AchEntry& entry);

struct AchFileResult {
    // Set, with text empty and nothing written, when the file cannot be whole: an entry whose
    // amount needs more than ten digits or whose name is blank, or a batch whose offsetting entry
    // would; every such reason, one a line.
    std::string refusal;
    std::string text;                 // the whole file, CR LF after every record
    std::vector<std::string> messages;  // entries left out and blank names, in file order
    std::vector<std::size_t> written;   // indexes of the entries the file holds
    int leftOut = 0;
    int records = 0;                  // before filler
    base::Currency total;
};
// The file of one batch; entries that AchEntryError refuses or whose amount is not above zero
// are left out. The origin must pass AchOriginError.
AchFileResult BuildAchFile(AchDirection direction, const AchOrigin& origin, const std::vector<AchEntry>& entries,
                           const base::DateTime& created, base::Date effective);

// The bank data of an investor as INVESTOR.DBF holds it.
struct AchInvestor {
    std::string invNum, routing, account, tcode, ssn, name;
    bool directDep = false, directPc = false;
};
// Whether the investor is paid by ACH (and so gets a direct-deposit advice in place of a check):
// direct deposit, no check override, and bank data the export accepts.
bool PaidByAch(const AchInvestor& investor);

// A CHK_HIST.DBF row, in check-number order.
struct AchHistoryRow {
    std::string invNum;
    long chkNum = 0;
    base::Date chkDate;
    base::Currency total;
    bool directDep = false;   // the check run paid it by ACH
    bool exported = false;    // DIRECT_ACH "A"
};
struct InvestorCredit {
    AchEntry entry;
    long chkNum = 0;
    bool exported = false;            // a row of it was already in an export
    std::vector<std::size_t> rows;    // indexes into the history rows
};
// One credit per investor and check number for the rows of the range paid by ACH whose investor
// is still paid by ACH; find gives the investor of a number (nullptr when there is none).
std::vector<InvestorCredit> InvestorCreditsOf(const std::vector<AchHistoryRow>& rows, base::Date from, base::Date to,
                                              const std::vector<AchInvestor>& investors);
// "Check #5001 was already added to an ACH export" for each credit already exported, one a line.
std::string AlreadyExportedText(const std::vector<InvestorCredit>& credits);

// A loan with its borrower's bank data (PROPERTY, LOAN and BORROWER rows of one account).
struct AchLoan {
    std::string account;
    int periodsPerYear = 0;
    base::Date balloon, nextPayment, firstPayment;
    base::Currency payment, impound, borrowerFee, remainingBalance;
    bool collectByAch = false, suspended = false;
    bool missingRows = false;  // collected by ACH, but its LOAN or BORROWER row is missing
    std::string routing, bankAccount, tcode, ssn, lastName, firstName;
};
struct BorrowerDebit {
    base::Date due;
    AchEntry entry;
};
// The debits of the range: one per due day of each loan collected by ACH, ordered by day and
// then by account (loans as given, in account order).
std::vector<BorrowerDebit> BorrowerDebits(const std::vector<AchLoan>& loans, base::Date from, base::Date to);

// Why a loan collected by ACH has no debit in the range (its payment never falls due, it is
// paid off, marked to skip ...), for the borrower list; empty when it has one.
std::string BorrowerSkipReason(const AchLoan& loan, base::Date from, base::Date to);

// The dialog's own checks before anything is read: the range, the effective date, the file name.
// Empty when the request can go on.
std::string AchRequestError(base::Date from, base::Date to, base::Date effective, const std::string& fileName);

// The investor file of a range: the credits of the history (those already exported only when
// includeExported), built into the file. error is set, and the file empty, when the servicing
// account is unusable or no entry can be written.
struct InvestorAchPlan {
    std::string error;
    std::vector<InvestorCredit> credits;
    AchFileResult file;   // file.written indexes into credits
};
InvestorAchPlan PlanInvestorAch(const std::vector<AchHistoryRow>& rows, const std::vector<AchInvestor>& investors,
                                const AchOrigin& origin, base::Date from, base::Date to, bool includeExported,
                                const base::DateTime& created, base::Date effective);
// The same from the range's credits (InvestorCreditsOf) read already.
InvestorAchPlan PlanInvestorAch(std::vector<InvestorCredit> credits, const AchOrigin& origin, bool includeExported,
                                const base::DateTime& created, base::Date effective);

// Where a file name typed in the dialog goes: an absolute name as it is, a relative one against the
// folder last chosen with "..." or, before any, against the data folder (never the process's
// current folder).
std::string ResolveAchPath(const std::string& name, const std::string& chosenFolder, const std::string& dataFolder);
// Writes text whole to a temporary file beside path and renames it into place, so a failure
// leaves no part-written file and an existing file as it was. Empty on success, else why not.
std::string WriteAchFileInPlace(const std::string& path, const std::string& text);

} // namespace servicing
