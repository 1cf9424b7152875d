#pragma once
// The investor check run over the pending check entries of CHK_FILE.DBF: numbering the checks
// of a run and filling the check work table, clearing a run that did not print, and paying a
// run that did (the collected fees, the broker's check, the printed payments, the history).
// The tables are the data module's, acquired by the caller.
#include "base/Currency.h"
#include "base/Date.h"

#include <functional>
#include <string>

class TData;

namespace xbase {
class Table;
}

namespace servicing {

// What the user chose in the check-run dialog.
struct CheckRunChoice {
    std::string startInv;               // empty: from the first investor
    std::string endInv = "ZZZ";         // "ZZZ" (or empty): no upper bound
    base::Date holdDate;                // entries held after this day stay pending
    base::Date checkDate;
    bool byLoan = false;                // only the entries of loanNum
    std::string loanNum;
    bool netOfServicingFee = false;     // option 11 "F": the stub's interest is net of the fee
};

// Whether an investor number lies past the end of the range ("ZZZ" and empty mean no end).
bool PastEndInvestor(const std::string& investor, const std::string& endInv);

// The servicing bank account (the BANKTRST.DBF row "SERVACCT") as the checks print it.
struct ServicingBank {
    bool found = false;
    std::string name, street, cityLine, branch, accountDef, routing, micrRouting, bankCode, account;
};
ServicingBank ReadServicingBank(xbase::Table& bankTrust);
// The routing number of the MICR line or the account number is blank.
bool ServicingBankIncomplete(const ServicingBank& bank);

// The check an entry of a run goes on.
struct CheckSlot {
    long number = 0;
    bool heldByOneCheck = false;  // past 13 lines, kept on the investor's one check
    bool directDeposit = false;   // paid by ACH (PaidByAch), so printed as an advice
};
// Walks the entries that take part in a run (investor range or loan, held no later than the
// hold date) in the run's order, CHK_FILE standing on each, and says which check each goes on:
// from number first on, a new one for each investor and whenever a stub passes 13 lines (an
// entry whose comment starts with "P:" takes two), unless the investor takes one check
// (INVESTOR.ONECHECK). Returns the number after the last check.
long PlanChecks(TData& data, const CheckRunChoice& choice, long first, const std::function<void(const CheckSlot&)>& each);

// Every amount of an entry (the current row of CHK_FILE) is 0: a line that pays nothing and
// leaves no trace for the year-end forms.
bool AllAmountsZero(const xbase::Table& chkFile);

// Numbers the entries that take part from check number first on: a new number for each
// investor and whenever a stub passes 13 lines (an entry whose comment starts with "P:" takes
// two), unless the investor takes one check (INVESTOR.ONECHECK). Each numbered entry is copied
// into tempChk (open) with the bank's data. Returns the number after the last check of the run.
long NumberChecks(TData& data, const CheckRunChoice& choice, long first, const ServicingBank& bank,
                  xbase::Table& tempChk);

// The numbering of a run as one transaction (entries numbered all or none), first clearing the
// numbers an earlier run that was never confirmed left (clearEarlier). It writes thousands of rows
// in each table, so every table's writes wait for its commit. Returns as NumberChecks.
long NumberCheckRun(TData& data, const CheckRunChoice& choice, long first, const ServicingBank& bank,
                    xbase::Table& tempChk, bool clearEarlier);

// The payment of a confirmed run as one transaction: the fee marks and printed payments, the
// broker's entry (number n, when there are fees), the printed NSF rows, the history rows, the
// deletion of the paid entries and COMPANY.CHK_NUM / CHK_DATE. Returns the broker check's number
// (0: no fees to pay); COMPANY.CHK_NUM becomes the number after the last check.
long PayCheckRun(TData& data, const CheckRunChoice& choice, long n);

// Entries carrying the number of a run (CHK_PAID).
int NumberedEntries(xbase::Table& chkFile);
// Every entry back to pending: no number, no check date, not paid.
void ClearNumbering(xbase::Table& chkFile);

struct FeeTotals {
    base::Currency srvcFee, svcDifFee, otherFees;
    base::Currency total() const { return srvcFee + svcDifFee + otherFees; }
};

// The fees of the numbered entries not yet collected are totalled and marked collected by the
// broker check number brokerCheck of checkDate (no number when there are no fees, as no broker
// check is written then); their payments become PRINTED.
FeeTotals CollectFees(TData& data, base::Date checkDate, long brokerCheck);
// The broker's check entry for the collected fees (INV_NUM "BROKER", ACCOUNT "FEES"); left current.
void InsertBrokerEntry(TData& data, const FeeTotals& fees, long number, base::Date checkDate, base::Date holdDate);
// Copies the current entry of chkFile into tempChk with the bank's data (and the net interest
// when asked); oneCheck as given.
void CopyToTempChk(xbase::Table& chkFile, xbase::Table& tempChk, const ServicingBank& bank, bool netOfServicingFee,
                   bool oneCheck);
// Payments of an NSF adjustment or a repaid NSF held no later than holdDate become PRINTED.
void MarkNsfPrinted(xbase::Table& servFile, base::Date holdDate);
// The paid entries (CHK_PAID and SRVC_FEE_P) go to CHK_HIST.DBF, except those whose every
// amount is 0, and leave CHK_FILE.DBF. Returns how many rows the history got.
int MoveToHistory(TData& data);

// INVESTOR.INVESTED of each investor in the range with pending entries: the investor's share of
// each loan's remaining balance, to one decimal. status gets the text for the main status bar.
void RecomputeInvested(TData& data, const std::string& first, const std::string& last,
                       const std::function<void(const std::string&)>& status = {});

} // namespace servicing
