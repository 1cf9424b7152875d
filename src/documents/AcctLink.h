#pragma once
// The accounting link: the fundings, deposits and investor checks of a date range turned into
// balanced accounting transactions, and the IIF file (or the comma-separated customer variant)
// the accounting package imports. The batch is computed first; writing the file, filling the
// report rows and flagging the exported rows are separate steps over its result.
#include "base/Currency.h"
#include "base/Date.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class TData;
namespace xbase {
class Table;
}

namespace documents {

// The installation that gets the comma-separated file with a customer column.
inline constexpr const char* kCustomerVariantAccount = "DUXA";
inline constexpr const char* kIifFileName = "_QB_QV.IIF";
inline constexpr const char* kCsvFileName = "_QB_QV.CSV";
// The setting that holds the address of the instructions page.
inline constexpr const char* kInstructionsSetting = "Links/AccountingLink";

// One map row of ACCTLINK.DBF.
struct AccountMapRow {
    int gl = 0;
    std::string definition;   // ACCT_DEF, trimmed
    std::string accountName;  // QB_DESC, trimmed
};
using AccountMap = std::map<int, AccountMapRow>;

// One TRNS or SPL line.
struct AcctLine {
    bool trns = false;
    int id = 0;                // the running line number
    std::string type;          // the transaction's type, the same on every line
    base::Date date;
    int gl = 0;
    std::string name;
    base::Currency amount;
    std::string docNum;
    std::string clear;         // "Y", "N" or empty
    std::string custNum;
};

struct AcctTransaction {
    enum class Kind { Funding, Deposit, Check } kind = Kind::Deposit;
    std::vector<AcctLine> lines;  // the TRNS line first
    // The rows the transaction came from (SERVFILE for a deposit, CHK_HIST for a check).
    std::vector<std::uint32_t> recNos;
};

struct AcctBatch {
    std::vector<AcctTransaction> transactions;
    // Deposit or check rows of the range that carry EXPORTED already.
    int exportedBefore = 0;
};

// The rows the batch reads, as plain values.
struct FundingRow {
    std::string account;
    base::Date dateIn;
    base::Currency amtInvest;
    std::string custNum;
};
struct DepositRow {
    std::uint32_t recNo = 0;
    std::string account;
    base::Date depDate;
    std::string bankNum;
    std::string cleared;
    bool exported = false;
    base::Currency amtRec, principal, interest, srvcFee, lateFees, otherB, otherI, otherVAmt;
    std::string custNum;
};
struct CheckRow {
    std::uint32_t recNo = 0;
    std::string account;
    std::string invNum;
    base::Date chkDate;
    std::int64_t chkNum = 0;
    std::string cleared;
    bool exported = false;
    base::Currency totalChk, principal;
    std::string custNum;
};
struct BatchRows {
    std::vector<FundingRow> fundings;   // in the order they are posted
    std::vector<DepositRow> deposits;   // in deposit-date order
    std::vector<CheckRow> checks;       // in check-number order
};

struct BatchRange {
    base::Date from, to;
    bool includeFundings = false;
    bool customerColumn = false;  // fills custNum from PROPERTY.RE_AGT
};

// The transaction types the accounting package imports; anything else it refuses.
bool IsImportableType(const std::string& type);

// Builds the transactions: per funding, deposit and check its balanced lines, zero lines left
// out but the TRNS line kept, a transaction of only zero lines left out whole, the running
// number over every line.
AcctBatch ExportAccountingBatch(const BatchRows& rows);

// Reads the rows of the range from SHARE, SERVFILE, CHK_HIST (and PROPERTY for the customer
// column); the tables are acquired around the reading and their positions kept.
BatchRows ReadBatchRows(TData& data, const BatchRange& range);

// The map rows of ACCTLINK.DBF.
AccountMap ReadAccountMap(TData& data);
// Empty when every map row can be written; else the message that stops the export (the first
// row with a blank account name, or one holding a TAB or a line break).
std::string CheckAccountMap(TData& data);

// The amount as the file writes it: shortest decimal text, no grouping, "-" when negative.
std::string IifAmount(base::Currency amount);
// The account name of a GL number: its map row's name, else the number.
std::string AccountName(const AccountMap& map, int gl);

// Writes the file: the header lines, every transaction (the two header lines again before each
// check), CR LF endings. The text goes to a temporary file beside the target, which replaces
// the target only after its last line, so a failure leaves an earlier file as it was. With
// the customer column the separator is a comma and a value is quoted as RFC 4180 asks.
// failAfterLines (tests) makes the write fail after that many lines. False on failure.
bool WriteAccountingFile(const std::string& path, const AcctBatch& batch, const AccountMap& map,
                         bool customerColumn, std::string& error, int failAfterLines = -1);

// Sets EXPORTED on the rows of every transaction of the batch (SERVFILE and CHK_HIST).
void MarkExported(TData& data, const AcctBatch& batch);

// The fields of the report work table.
inline constexpr const char* kReportFields =
    "TRANSID,Numeric,6,0;TRANSTYPE,Char,20;DATE,Date,8;GL_ACCT,Numeric,3,0;ACCT_DEF,Char,45;"
    "QB_ACCT,Char,45;DESCRIPT,Char,35;NAME,Char,45;CLASS,Char,35;AMOUNT,Numeric,14,2;DOC_NUM,Char,45;"
    "CLEAR,Char,1;CUST_NUM,Char,45";
// Appends one work-table row per line of the batch.
void FillReportRows(xbase::Table& work, const AcctBatch& batch, const AccountMap& map);

// The default range: the previous calendar month, or today to today for the customer variant.
std::pair<base::Date, base::Date> DefaultRange(base::Date today, bool customerVariant);

} // namespace documents
