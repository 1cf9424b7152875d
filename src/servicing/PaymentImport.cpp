/*
 * Takes a lockbox CSV of borrower payments into a work table, checks the batch against the loans
 * and posts it row by row to SERVFILE, the loan and the investors' check entries. ReadPaymentFile
 * fills generic columns C1, C2 and on; FindImportColumns later maps the CSV's header names to
 * them, for the check and the posting alike. CheckPaymentBatch changes no record and gives the
 * first reason to refuse. ImportPaymentBatch does not call it, so the caller has to run the check
 * first. Each posted row leaves the work table in the same transaction, so a stopped run can be
 * taken up again with the rows that remain.
 */
#include "servicing/PaymentImport.h"
#include "core/SwitchFiles.h"

#include "base/Format.h"
#include "base/Text1252.h"
#include "core/DataMod.h"
#include "core/MainCommands.h"
#include "core/Vem32.h"
#include "platform/CsvReader.h"
#include "records/NewAccount.h"
#include "servicing/PaymentPosting.h"
#include "servicing/PaymentState.h"
#include "servicing/PostingUndo.h"
#include "ui/DataSource.h"
#include "xbase/Transaction.h"
#include "xbase/Table.h"
#include "base/Trim.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace servicing {

using base::Currency;
using base::Date;

namespace {

std::string PmtText(int n)
{
    return std::to_string(n);
}

// The five columns a plain file must have. An extended file needs these and the eleven of
// kExtendedColumns, sixteen in all, in whatever order the header gives them.
const char* const kPlainColumns[] = {"ACCOUNT", "AMT_REC", "CHK_NUM", "DATE_REC", "COMMENTS"};
const char* const kExtendedColumns[] = {"PMT_NUM",  "PMT_NUM_2", "INT_PAID_2", "PAST_BAL", "INTEREST", "PRINCIPAL",
                                        "LATE_FEES", "OTHER_B",   "OTHER_I",    "IMPOUND",  "PAST_DUE"};
// The parts an extended row splits AMT_REC into. ReadImportRow pairs this list by position with an
// array of pointers to the row's fields, so a name added or moved here must be added or moved
// there too.
const char* const kBuckets[] = {"INTEREST", "PRINCIPAL", "LATE_FEES", "OTHER_B", "OTHER_I", "IMPOUND", "PAST_DUE"};

// The account's payment rows in payment-number order (SERVFILE on the "account" tag).
void LimitToAccount(xbase::Table& t, const std::string& account)
{
    // The same key at both ends leaves only this account's rows in view. The table must be on its
    // account index, and the range stays on until the caller cancels it.
    const std::string key = records::AccountKey(account);
    t.setRange(key, key);
}

} // namespace

// Blanks around the type and its letter case do not count, so " ext1 " is extended. Whatever else
// the cell holds, an empty one included, is treated as a plain file.
bool IsExtendedLockbox(const std::string& lockboxType)
{
    return base::cp1252::upper(base::trim(lockboxType)) == "EXT1";
}

// The number of work-table columns, which is more than the required ones: 10 against 5 for a plain
// file and 18 against 16 for an extended one. The rest leaves room for columns the import does not
// use.
int PaymentImportWidth(const std::string& lockboxType)
{
    return IsExtendedLockbox(lockboxType) ? 18 : 10;
}

// Builds the field list for createTable, which begins "C1, Char, 10;C2, Char, 100;". Everything is
// kept as text, so that a cell with a bad amount or date can still be stored and then named to the
// user by ReadImportRow.
std::string PaymentImportFieldList(const std::string& lockboxType)
{
    std::string list;
    const int width = PaymentImportWidth(lockboxType);
    for (int n = 1; n <= width; ++n)
        list += "C" + std::to_string(n) + ", Char, " + (n == 1 ? "10" : "100") + ";";
    return list;
}

// Replaces a work table left at the path by an earlier import. The cause of a failure is not
// passed on; the caller learns only that there is no new table.
bool CreatePaymentImportTable(const std::string& path, const std::string& lockboxType)
{
    try {
        QFile::remove(QString::fromStdString(path));
        xbase::createTable(path, PaymentImportFieldList(lockboxType));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The first header cell holds the lockbox type and the cells after it the column names, so data
// column n of the CSV belongs to headers[n - 1] and goes to field Cn. The read flag is set only at
// the very end; after a failure while writing, rows tells how many had been stored by then.
PaymentFileReading ReadPaymentFile(const std::string& csvPath, const std::string& workPath)
{
    PaymentFileReading out;
    platform::CsvTable csv;
    try {
        csv = platform::ReadCsvFile(csvPath);
    } catch (const platform::CsvError& e) {
        out.message = std::string("CsvError Error ") + e.what();
        return out;
    }
    // One cell would be a lockbox type with no column names after it, so at least two are needed.
    if (csv.header.size() < 2) {
        out.message = MsgIncorrectFile;
        return out;
    }
    out.header.lockboxType = csv.header.front();
    out.header.headers.assign(csv.header.begin() + 1, csv.header.end());
    if (!CreatePaymentImportTable(workPath, out.header.lockboxType)) {
        out.message = MsgCannotCreateTemp;
        return out;
    }
    const int width = PaymentImportWidth(out.header.lockboxType);
    try {
        xbase::Table work(workPath);
        work.open(xbase::OpenMode::Exclusive);
        for (std::size_t r = 0; r < csv.rows.size(); ++r) {
            work.append();
            // Stops at whichever ends first, the table's width or the header. Columns beyond the
            // width are dropped here, which is why FindImportColumns does not accept a required
            // name found among them.
            for (int n = 1; n <= width && n <= static_cast<int>(out.header.headers.size()); ++n) {
                std::string v = csv.value(r, static_cast<std::size_t>(n));
                if (base::cp1252::upper(base::trim(out.header.headers[n - 1])) == "ACCOUNT")
                    v = base::cp1252::upper(v);
                // Cut to the field widths set in PaymentImportFieldList, 10 for C1 and 100 for the
                // others; the two places must agree.
                v.resize(std::min<std::size_t>(v.size(), n == 1 ? 10 : 100));
                work.setString("C" + std::to_string(n), v);
            }
            work.post();
            ++out.rows;
        }
        work.close();
    } catch (const std::exception& e) {
        out.message = std::string("Error Error ") + e.what();
        return out;
    }
    out.read = true;
    return out;
}

std::vector<std::string> PaymentImportColumns(const std::string& lockboxType)
{
    std::vector<std::string> out(std::begin(kPlainColumns), std::end(kPlainColumns));
    if (IsExtendedLockbox(lockboxType))
        out.insert(out.end(), std::begin(kExtendedColumns), std::end(kExtendedColumns));
    return out;
}

// An empty result means the column is there. Blanks and case are ignored in the header's names,
// and a header without names gets a message of its own.
std::string MissingColumnText(const std::vector<std::string>& headers, const std::string& name)
{
    if (headers.empty())
        return MsgNoFields;
    const std::string wanted = base::cp1252::upper(name);
    for (const std::string& h : headers)
        if (base::cp1252::upper(base::trim(h)) == wanted)
            return {};
    return "Cannot find field name " + name + " in import file!";
}


// The set must hold trimmed account numbers, since only the one asked for is trimmed here. An
// empty account never counts as a duplicate.
bool AccountAlreadyInBatch(const std::unordered_set<std::string>& seen, const std::string& account)
{
    const std::string a = base::trim(account);
    return !a.empty() && seen.count(a) != 0;
}

std::string ImportColumns::field(const std::string& name) const
{
    for (const auto& [h, f] : byName)
        if (h == name)
            return f;
    return {};
}

// Gives the work field for every required column, or nothing and the text for the first one that
// cannot be used. When a name stands twice in the header, the first one counts. The header's
// position i becomes field C(i + 1): ACCOUNT in third place is read from C3.
std::optional<ImportColumns> FindImportColumns(const std::vector<std::string>& headers,
                                               const std::string& lockboxType, std::string* missing)
{
    ImportColumns c;
    c.extended = IsExtendedLockbox(lockboxType);
    const int width = PaymentImportWidth(lockboxType);
    for (const std::string& name : PaymentImportColumns(lockboxType)) {
        std::string text = MissingColumnText(headers, name);
        std::string field;
        if (text.empty()) {
            const std::string wanted = base::cp1252::upper(name);
            for (std::size_t i = 0; i < headers.size(); ++i)
                if (base::cp1252::upper(base::trim(headers[i])) == wanted) {
                    // A column past the work table's width was not kept.
                    if (static_cast<int>(i) < width)
                        field = "C" + std::to_string(i + 1);
                    break;
                }
            // Reached with no field when the name is in the header but past the table's width,
            // such as the twelfth column of a plain file. Its data was not kept, so it is reported
            // like a missing column.
            if (field.empty())
                text = "Cannot find field name " + name + " in import file!";
        }
        if (!text.empty()) {
            if (missing)
                *missing = text;
            return std::nullopt;
        }
        c.byName.emplace_back(name, field);
    }
    return c;
}

// Turns the text of the work table's current row into typed values, stopping at the first cell
// that cannot be read. The error names the row, the column and the text found, so that the user
// can correct the cell. The extended fields are touched only for an extended file and otherwise
// keep their initial values.
std::optional<ImportRow> ReadImportRow(const xbase::Table& work, const ImportColumns& c, int rowNumber,
                                       std::string* error)
{
    ImportRow r;
    auto text = [&](const char* name) { return base::trim(work.asString(c.field(name))); };
    auto fail = [&](const char* name, const std::string& value, const char* what) {
        if (error)
            *error = "Row " + std::to_string(rowNumber) + ", column " + name + ": \"" + value + "\" is not " + what +
                     ". Correct it or delete the row from the import table.";
        return std::nullopt;
    };
    // An empty cell is accepted and leaves the field as it was initialised; only text that does
    // not parse is an error.
    auto money = [&](const char* name, Currency& out) {
        const std::string v = text(name);
        if (v.empty())
            return true;
        try {
            out = Currency::parse(v);
            return true;
        } catch (const std::exception&) {
            return false;
        }
    };
    auto date = [&](const char* name, Date& out) {
        const std::string v = text(name);
        const auto d = base::parseDate(v);
        if (!d)
            return false;
        out = *d;
        return true;
    };
    // An empty cell is accepted here too. A fraction such as 12.5 is refused because it differs
    // from its floor, and the limit of 1e9 keeps the cast within the range of an int.
    auto whole = [&](const char* name, int& out) {
        const std::string v = text(name);
        if (v.empty())
            return true;
        const auto n = base::parseNumber(v);
        if (!n || *n != std::floor(*n) || std::fabs(static_cast<double>(*n)) > 1e9)
            return false;
        out = static_cast<int>(*n);
        return true;
    };
    r.ACCOUNT = text("ACCOUNT");
    r.CHK_NUM = text("CHK_NUM");
    r.COMMENTS = text("COMMENTS");
    if (!money("AMT_REC", r.AMT_REC))
        return fail("AMT_REC", text("AMT_REC"), "an amount");
    if (!date("DATE_REC", r.DATE_REC))
        return fail("DATE_REC", text("DATE_REC"), "a date");
    if (c.extended) {
        if (!whole("PMT_NUM", r.PMT_NUM))
            return fail("PMT_NUM", text("PMT_NUM"), "a payment number");
        if (!whole("PMT_NUM_2", r.PMT_NUM_2))
            return fail("PMT_NUM_2", text("PMT_NUM_2"), "a payment number");
        if (!date("INT_PAID_2", r.INT_PAID_2))
            return fail("INT_PAID_2", text("INT_PAID_2"), "a date");
        // Noted apart from the amount, because an empty cell and a given 0 mean different things:
        // the posting takes a given 0 as the old balance but ignores an empty cell.
        r.pastBalGiven = !text("PAST_BAL").empty();
        if (!money("PAST_BAL", r.PAST_BAL))
            return fail("PAST_BAL", text("PAST_BAL"), "an amount");
        // In the order of kBuckets, which supplies the column name for each pointer.
        Currency* buckets[] = {&r.INTEREST, &r.PRINCIPAL, &r.LATE_FEES, &r.OTHER_B,
                               &r.OTHER_I,  &r.IMPOUND,   &r.PAST_DUE};
        for (std::size_t i = 0; i < std::size(kBuckets); ++i)
            if (!money(kBuckets[i], *buckets[i]))
                return fail(kBuckets[i], text(kBuckets[i]), "an amount");
    }
    return r;
}

namespace {

// What the batch check asks of an account's loan: whether it has a borrower and a loan row, and
// the loan's type and status.
struct LoanFacts {
    bool borrower = false, loan = false;
    std::string type, status;
};

// The accounts' facts for a batch that names a good part of the loans: one walk of BORROWER and
// LOAN in record order in place of two key searches a row. An account's first row in record
// order answers, as the first match of a key search on the account tag does (equal keys stand
// in record order).
class LoanFactsRead {
public:
    LoanFactsRead(xbase::Table& borrower, xbase::Table& loan)
    {
        facts_.reserve(std::size_t(loan.recordCount()) + loan.recordCount() / 4);
        Walk(borrower, [&](const xbase::Table&, const std::string& key) { facts_[key].borrower = true; });
        Walk(loan, [&](const xbase::Table& t, const std::string& key) {
            LoanFacts& f = facts_[key];
            if (f.loan)
                return;
            f.loan = true;
            f.type = t.asString("TYPE_LOAN");
            f.status = t.asString("PIPESTAT");
        });
    }
    // Null when neither table has the account. An entry may come from only one of them, so the
    // caller still has to test both flags.
    const LoanFacts* find(const std::string& key) const
    {
        const auto it = facts_.find(key);
        return it == facts_.end() ? nullptr : &it->second;
    }

private:
    // On a cursor of its own, which shows the rows the table's cursor shows (its filter, its
    // deleted rows), so that the windows that show that cursor neither move nor hear of the walk.
    template <class F>
    static void Walk(const xbase::Table& shown, F each)
    {
        // A second cursor can be opened only if the first one does not hold the table exclusively.
        // The error then leaves the constructor, and CheckPaymentBatch goes back to key searches.
        xbase::Table t(shown.path());
        t.open(shown.mode() == xbase::OpenMode::ReadOnly ? xbase::OpenMode::ReadOnly : xbase::OpenMode::Shared);
        t.setShowDeleted(shown.showDeleted());
        t.setFilter(shown.filter());
        const int account = t.fieldIndex("ACCOUNT");
        for (t.first(); !t.eof(); t.next())
            each(t, records::AccountKey(t.asString(account)));
    }
    std::unordered_map<std::string, LoanFacts> facts_;
};

// A batch of at least this share of the loans reads the loans once (LoanFactsRead); a smaller
// one seeks its accounts.
bool ReadLoansOnce(std::uint32_t batchRows, std::uint32_t loans)
{
    // With 100 rows the loans are read through when there are up to 1,600 of them, and sought one
    // by one at 1,601. Below 64 rows they are always sought. The product is taken in 64 bits so
    // that it cannot wrap.
    return batchRows >= 64 && std::uint64_t(batchRows) * 16 >= loans;
}

} // namespace

// Walks the batch and returns the text of the first row that may not be posted, or nothing when
// all may. For each row the loan is looked at first, then a repeated account, then, in an extended
// file, the sum of the buckets and the payment number. The work table is put back on the row it
// stood on.
std::optional<std::string> CheckPaymentBatch(TData& d, xbase::Table& work, const std::vector<std::string>& headers,
                                             const std::string& lockboxType)
{
    std::string missing;
    const auto columns = FindImportColumns(headers, lockboxType, &missing);
    if (!columns)
        return missing;
    xbase::Table& borrower = d.tblBorrowers;
    xbase::Table& loan = d.tblLoans;
    xbase::Table& sf = d.tblServFile;
    HeldTable hb(d, borrower), hl(d, loan), hs(d, sf);
    d.SetIndexName(borrower, "account");
    d.SetIndexName(loan, "account");
    d.SetIndexName(sf, "account");
    std::optional<LoanFactsRead> once;
    if (ReadLoansOnce(work.recordCount(), loan.recordCount())) {
        try {
            once.emplace(borrower, loan);
        } catch (const xbase::Error&) {
            // A table open exclusively takes no second cursor: the accounts are sought.
            once.reset();
        }
    }
    std::unordered_set<std::string> seen;
    std::string previous;
    int rowNumber = 0;
    const xbase::Bookmark here = work.bookmark();
    std::optional<std::string> refusal;
    for (work.first(); !work.eof() && !refusal; work.next()) {
        ++rowNumber;
        std::string error;
        const auto row = ReadImportRow(work, *columns, rowNumber, &error);
        // When the row could not be read, the account is fetched by itself: a row without an
        // account is passed over here even if its other cells are wrong, while one with an account
        // refuses the batch.
        const std::string account = row ? row->ACCOUNT : base::trim(work.asString(columns->field("ACCOUNT")));
        if (account.empty())
            continue;
        if (!row) {
            refusal = error;
            break;
        }
        const std::string key = records::AccountKey(account);
        // The row right after one for the same account needs no second look at the loan; the
        // duplicate test below refuses it anyway.
        if (account != previous) {
            LoanFacts sought;
            const LoanFacts* facts = once ? once->find(key) : nullptr;
            if (!once) {
                sought.borrower = borrower.findKey(key);
                sought.loan = sought.borrower && loan.findKey(key);
                if (sought.loan) {
                    sought.type = loan.asString("TYPE_LOAN");
                    sought.status = loan.asString("PIPESTAT");
                }
                facts = &sought;
            }
            // The walk may know only one of the two records, and the search does not look for a
            // loan once the borrower is missing. Either way both flags must be set before type and
            // status mean anything.
            if (!facts || !facts->borrower || !facts->loan) {
                refusal = "Loan # " + account + " does not exist. Change the Account Number or Delete from import table.";
                break;
            }
            const std::string& type = facts->type;
            if (type != "I" && type != "A" && type != "M") {
                refusal = "Cannot import payment for loan #" + account +
                          ". Only amortized and interest only loans are allowed.";
                break;
            }
            // A paid-off loan takes no payment: its balance would go below zero.
            if (facts->status == "P") {
                refusal = "Cannot import payment for loan #" + account + ". The loan is paid off.";
                break;
            }
        }
        if (AccountAlreadyInBatch(seen, account)) {
            refusal = "Found multiple payments for account # " + account +
                      ". Only 1 payment per loan per batch is allowed.";
            break;
        }
        if (columns->extended) {
            // The seven buckets must add up to the amount received exactly, to the last decimal.
            // With 1,000.00 received, 600.00 interest, 350.00 principal and 50.00 impound leave 0
            // and pass; an impound of 49.99 leaves 0.01 and refuses the batch.
            const Currency rest = row->AMT_REC - row->INTEREST - row->PRINCIPAL - row->LATE_FEES - row->OTHER_B -
                                  row->OTHER_I - row->IMPOUND - row->PAST_DUE;
            const std::string pmt = base::trim(work.asString(columns->field("PMT_NUM")));
            const std::string part = base::trim(work.asString(columns->field("PMT_NUM_2")));
            if (!rest.isZero()) {
                refusal = "Payment # " + pmt + " part " + part + " under account # " + account +
                          " is not balanced.\r\nReceived amount is not equal to distribution buckets.\r\n"
                          "Check your import file.";
                break;
            }
            LimitToAccount(sf, account);
            bool added = false;
            // The walk goes through all rows even after a match, because the last one read gives
            // the newest number. The -1 stays when the account has no payments, and then no number
            // counts as too early.
            int lastNum = -1, lastPart = 0;
            for (sf.first(); !sf.eof(); sf.next()) {
                const int n = static_cast<int>(sf.asInteger("PMT_NUM"));
                const int p = static_cast<int>(sf.asInteger("PMT_NUM_2"));
                if (n == row->PMT_NUM && p == row->PMT_NUM_2)
                    added = true;
                lastNum = n;
                lastPart = p;
            }
            // Taken off before the tests below, so that neither refusal leaves the table narrowed
            // to one account.
            sf.cancelRange();
            if (added) {
                refusal = "Payment # " + pmt + "." + part + " is already added under account # " + account;
                break;
            }
            // A number before the newest row would move the loan back to that payment.
            if (lastNum >= 0 && (row->PMT_NUM < lastNum || (row->PMT_NUM == lastNum && row->PMT_NUM_2 < lastPart))) {
                refusal = "Payment # " + pmt + "." + part + " under account # " + account +
                          " is not after the account's last payment # " + PmtText(lastNum) + "." + PmtText(lastPart) +
                          ".";
                break;
            }
        }
        seen.insert(account);
        previous = account;
    }
    if (here.valid())
        work.gotoBookmark(here);
    return refusal;
}

// The same check for callers that want one text for whatever goes wrong: an exception, such as a
// table error, becomes a refusal and does not pass through.
std::optional<std::string> PaymentBatchRefusal(TData& d, xbase::Table& work, const std::vector<std::string>& headers,
                                               const std::string& lockboxType)
{
    try {
        return CheckPaymentBatch(d, work, headers, lockboxType);
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
}

// For type "I" the whole balance falls due with the payment once the interest is paid to the
// balloon date or beyond. With a payment of 500.00, a balance of 100,000.00 and both dates on 1
// June, 100,500.00 is due; paid only to 1 May, it is 500.00.
Currency ImportPaymentDue(const std::string& typeLoan, Currency payment, Currency balance, Date balloonDay,
                          Date intPaidTo)
{
    // An empty balloon date is no balloon: it would read as long past.
    if (typeLoan == "I" && !balloonDay.isBlank() && !(balloonDay > intPaidTo))
        return payment + balance;
    return payment;
}

// The payment due is handed over ready-made, balloon included, so the breakdown takes it from
// here. An extended file also fixes interest, principal and impound; its late charge and OTHER_B
// reach the breakdown through the window state that PostImportedPayment fills.
BreakdownRules ImportBreakdownRules(const ImportRow& row, bool extended, Currency paymentDue)
{
    BreakdownRules r;
    r.oddDaysAndParts = false;
    r.paymentDueGiven = true;
    r.paymentDue = paymentDue;
    if (extended) {
        r.bucketsGiven = true;
        r.givenInterest = row.INTEREST;
        r.givenPrincipal = row.PRINCIPAL;
        r.givenImpound = row.IMPOUND;
    }
    return r;
}

// The span for which fees are counted. Outside status "D" it runs back from the paid-to date by
// the loan's payment period: one month and a paid-to date of 1 June give 1 May to 1 June. In
// status "D", payment 0 covers funding to the paid-to date, and other payments run forward from
// the paid-to date to the same day of the next month.
FeePeriod ImportFeePeriod(const std::string& pipeStat, const std::string& perPeriod, int pmtNum, Date intPaidTo,
                          Date dateFund)
{
    FeePeriod p;
    if (pipeStat != "D") {
        const int months = perPeriod == "Bi Monthly"
                               ? 0
                               : static_cast<int>(std::trunc(vem32::MonthsPerPeriod(perPeriod).real()));
        p.end = intPaidTo;
        p.start = intPaidTo.isBlank() ? Date() : intPaidTo.addMonths(-months);
    } else if (pmtNum == 0) {
        p.start = dateFund;
        p.end = intPaidTo;
    } else {
        p.start = intPaidTo;
        p.end = vem32::SameDayNextMonth(intPaidTo);
    }
    // A blank date at either end gives 0 days, so DayCount is never asked about a blank date.
    p.days = p.start.isBlank() || p.end.isBlank() ? 0 : vem32::DayCount(true, p.start, p.end);
    return p;
}

// An import has no status to choose, so the fixed 'I' is passed, the same status
// PostImportedPayment sets for the distribution.
int ImportInvestorDaysInPeriod(const FeeShare& share, const FeeLoan& loan, int pmtNum, Date start, Date end,
                               const FeeOptions& options)
{
    return InvestorDaysInPeriod(share, loan, pmtNum, 'I', start, end, options);
}

// Posts one payment as a single transaction: carry values over from the account's newest row,
// append the new row, break the amount down, move the loan on and distribute to the investors. An
// exception undoes all of it and is thrown on. The borrower, loan, SERVFILE and share tables must
// already be on their account indexes, as ImportPaymentBatch sets them.
std::vector<Notice> PostImportedPayment(TData& d, const ImportRow& in, bool extended)
{
    std::vector<Notice> notices;
    xbase::Table& loan = d.tblLoans;
    xbase::Table& borrower = d.tblBorrowers;
    xbase::Table& sf = d.tblServFile;
    xbase::Table& share = d.tblShare;
    xbase::Table& company = d.tblCompany;
    const std::string key = records::AccountKey(in.ACCOUNT);
    // The searches also place both cursors; the loan and borrower fields read further down come
    // from these rows. A missing record throws before the transaction has begun.
    if (!loan.findKey(key) || !borrower.findKey(key))
        throw std::runtime_error("Loan # " + in.ACCOUNT + " does not exist.");
    // The loan's record first: held elsewhere, the row stops here with nothing written.
    xbase::Transaction tx;
    loan.edit();
    try {
        // Only the newest row of the account keeps the mark; it gives the carried values. One walk
        // from the first row (where the range puts the cursor) to the newest notes each row's mark
        // and ends on the newest row with eof set, as last() leaves it.
        LimitToAccount(sf, in.ACCOUNT);
        // The marks are gathered before any is changed, since the newest row is known only at the
        // end of the walk. The second pass then edits only rows whose mark is wrong, which spares
        // writes on accounts with a long history.
        std::vector<std::pair<std::uint32_t, bool>> marks;
        for (; !sf.eof(); sf.next())
            marks.emplace_back(sf.recNo(), sf.asBoolean("LAST_REC"));
        const std::uint32_t newest = marks.empty() ? 0 : marks.back().first;
        PriorRowValues prior;
        Currency balance = loan.asCurrency("REM_BAL");
        Date dueDate = loan.asDate("DATE_PMT_1");
        // The dates the period's interest counts between, as the payment window gives them to
        // the breakdown: from the funding for the first payment, else from the newest row's
        // receipt and due dates (the types that count days or receipts need them). Read from
        // the newest row while the cursor stands on it (the mark below changes none of them).
        Date previousReceipt = loan.asDate("DATE_FUND"), previousDue = loan.asDate("DATE_FUND");
        // Without earlier payments the loan itself supplies the start: its REM_BAL, its first
        // payment date and its funding date.
        if (newest != 0) {
            previousReceipt = sf.asDate("DATE_REC");
            previousDue = sf.asDate("DATE_DUE");
            prior.PMT_NUM = static_cast<int>(sf.asInteger("PMT_NUM"));
            prior.PMT_NUM_2 = static_cast<int>(sf.asInteger("PMT_NUM_2"));
            prior.PAST_DUE = sf.asCurrency("PAST_DUE");
            prior.INT_OWED = sf.asCurrency("INT_OWED");
            prior.PRINC_OWED = sf.asCurrency("PRINC_OWED");
            prior.COMMENTS = sf.asString("COMMENTS");
            balance = sf.asCurrency("NEW_BAL");
            dueDate = sf.isBlank("NEXT_DUE") ? sf.asDate("INT_PAID_2") : sf.asDate("NEXT_DUE");
        }
        for (const auto& [recNo, marked] : marks) {
            const bool mark = recNo == newest;
            if (marked != mark) {
                sf.go(recNo);
                sf.edit();
                sf.setBoolean("LAST_REC", mark);
                sf.post();
            }
        }
        sf.cancelRange();
        // A balance given in the file overrides the carried one, for the row's OLD_BAL as well as
        // for the breakdown and the new balance.
        if (extended && in.pastBalGiven)
            balance = in.PAST_BAL;

        const std::string perPeriod = loan.asString("PER_PERIOD");
        // Counted from this payment's due date, not from the day the money came in, so a late
        // payment does not shift the schedule. A due date of 1 March moves to 16 March for "Bi
        // Monthly" and to 1 April for a period of one month.
        const Date nextDue = perPeriod == "Bi Monthly"
                                 ? dueDate.addDays(15)
                                 : dueDate.addMonths(static_cast<int>(
                                       std::lround(static_cast<double>(vem32::MonthsPerPeriod(perPeriod).real()))));
        const int grace = static_cast<int>(company.asInteger("DEF_GRACE"));
        // Today stands in for a missing receipt date in the deposit and hold dates only; DATE_REC
        // itself is then not set on the row.
        const Date received = in.DATE_REC.isBlank() ? Date::today() : in.DATE_REC;
        // A plain file has no payment numbers, so the next whole number after the newest row is
        // used with part 0, and interest counts as paid to the due date. An extended file states
        // all three.
        const int pmtNum = extended ? in.PMT_NUM : prior.PMT_NUM + 1;
        const int pmtNum2 = extended ? in.PMT_NUM_2 : 0;
        const Date intPaidTo = extended ? in.INT_PAID_2 : dueDate;
        std::string comments = in.COMMENTS.empty() ? std::string("Imported") : in.COMMENTS;
        // A comment on the newest row that begins with "R:" is carried to the new payment and
        // takes precedence even over the file's own comment.
        if (prior.COMMENTS.rfind("R:", 0) == 0)
            comments = prior.COMMENTS;

        sf.append();
        sf.setString("ACCOUNT", in.ACCOUNT);
        sf.setString("BORR_LNAME", borrower.asString("L_NAME"));
        sf.setCurrency("AMT_REC", in.AMT_REC);
        sf.setString("BANK_NUM", in.CHK_NUM);
        if (!in.DATE_REC.isBlank())
            sf.setDate("DATE_REC", in.DATE_REC);
        sf.setDate("DEP_DATE", received);
        sf.setDate("HOLD_DATE", received.addDays(grace));
        sf.setString("COMMENTS", comments);
        sf.setCurrency("OLD_BAL", balance);
        sf.setCurrency("AMT_DUE", loan.asCurrency("PAYMENT") + prior.PAST_DUE);
        sf.setDate("DATE_DUE", dueDate);
        sf.setDate("NEXT_DUE", nextDue);
        sf.setInteger("PMT_NUM", pmtNum);
        sf.setInteger("PMT_NUM_2", pmtNum2);
        sf.setDate("INT_PAID_2", intPaidTo);
        sf.setBoolean("POSTED", false);
        sf.setBoolean("PRINTED", false);
        sf.setString("LOAN_STAT", "I");
        sf.setBoolean("LAST_REC", true);

        // The breakdown with the import's rules: no question, money left over to principal.
        BreakdownLoan bl = ReadBreakdownLoan(loan);
        // Set whatever the loan's record says: imported payments go through the breakdown without
        // the incremental, CA_DRE and step-rate handling, and with loan status "I".
        bl.INCR_LOAN = false;
        bl.CA_DRE = false;
        bl.STEPRT_YN = false;
        bl.LOAN_STAT = "I";
        PaymentWindowState state;
        state.AddingPayment = true;
        state.PriorRow = prior;
        state.PriorBalance = balance;
        state.PreviousReceiptDate = previousReceipt;
        state.PreviousDueDate = previousDue;
        state.NewDueDate = dueDate;
        if (extended) {
            state.LateCharge = in.LATE_FEES;
            state.BorrowerFee = in.OTHER_B;
        }
        BreakdownOptions options;
        options.feesFirst = d.Options.OptFeesFirst() == 'Y';
        options.borrowerCollectionFee = d.Options.OptBorrowerCollectionFee() == 'B';
        const BreakdownRules rules = ImportBreakdownRules(
            in, extended, ImportPaymentDue(bl.TYPE_LOAN, bl.PAYMENT, balance, loan.asDate("BALLON_DAY"), intPaidTo));
        // ReadBreakdownRow takes its values from the row being appended, so the fields above must
        // be set first. The callback answers yes to whatever the breakdown would ask, as nobody
        // sits at an import.
        const BreakdownResult r =
            BreakDownPayment(ReadBreakdownRow(sf), state, bl, options, [](Currency) { return true; }, rules);
        WriteBreakdownRow(sf, r.row);
        // Figured from the principal the breakdown settled on, not from the file's figure, and
        // stored before the row is posted.
        sf.setCurrency("NEW_BAL", LoanBalanceAfter(balance, r.row.PRINCIPAL));
        // The impound of an import is always the company's.
        if (!r.row.OTHER_VAMT.isZero())
            sf.setString("OTHER_V", company.asString("IMP_VENDOR"));
        sf.post();
        // Of the breakdown's messages only the one for a zero amount is passed on; the others are
        // dropped.
        for (const BreakdownMessage& m : r.messages)
            if (m.text == MsgZeroReceived)
                notices.push_back({Notice::Kind::Information, m.text});
        if (d.DebugMode())
            notices.push_back({Notice::Kind::Information, "Payment for " + in.ACCOUNT + "\r" + r.diagnostic});

        // Worked out before the loan's record is handed to MoveLoanForward, so it rests on the
        // status the loan had when the payment came in.
        const FeePeriod period = ImportFeePeriod(loan.asString("PIPESTAT"), perPeriod, pmtNum, intPaidTo,
                                                 loan.asDate("DATE_FUND"));
        MoveLoanForward(sf, loan);

        DistContext c;
        c.rules = ImportDistRules();
        c.period = period;
        c.options.days365OnInitialPayment = d.Options.Opt365DayInterest() == '5';
        c.paymentStatus = 'I';
        c.companyAccount = d.CompanyAccount;
        // The company row the batch holds, read once for the run (not again for each payment).
        c.impoundVendor = company.asString("IMP_VENDOR");
        // The distribution runs with the share table narrowed to this account. The range is taken
        // off on both ways out, or the next payment would start with this account's shares in
        // view.
        share.setRange(key, key);
        try {
            // The newest earlier row's PAST_DUE goes along because a credit the breakdown spent
            // has to be added back when the remainder is figured. Without it the entries would
            // seem to be out of balance by that credit.
            const DistributionOutcome out = DistributePayment(d, c, false, false, prior.PAST_DUE);
            notices.insert(notices.end(), out.notices.begin(), out.notices.end());
        } catch (...) {
            share.cancelRange();
            throw;
        }
        share.cancelRange();
        tx.commit();
    } catch (const std::exception&) {
        // Half-made edits on the payment row and the loan are dropped before the rollback, so that
        // neither table is left in edit state for the next payment.
        if (sf.editing())
            sf.cancel();
        if (loan.editing())
            loan.cancel();
        sf.cancelRange();
        tx.rollback();
        throw;
    }
    return notices;
}

// Posts the batch in the work table's order and stops at the first row that fails. Payments before
// it stay posted, and the message tells how many. The complete flag is set only when the loop
// reaches the end. A missing column is reported before any table is touched.
ImportRunOutcome ImportPaymentBatch(TData& d, xbase::Table& work, const std::vector<std::string>& headers,
                                    const std::string& lockboxType, const std::function<void()>& afterFirstPost)
{
    ImportRunOutcome out;
    std::string missing;
    const auto columns = FindImportColumns(headers, lockboxType, &missing);
    if (!columns) {
        out.message = missing;
        return out;
    }
    xbase::Table* tables[] = {&d.tblBorrowers, &d.tblLoans,  &d.tblServFile, &d.tblShare,
                              &d.tblCompany,   &d.tblChkFile, &d.tblTrust1,  &d.tblVendors};
    // The windows over the batch's tables follow once, at its end (after the tables are put
    // back where they stood), not at every field of every payment.
    std::vector<std::unique_ptr<ui::ControlsDisabled>> quiet;
    // These must be declared before the held tables: locals are destroyed in reverse order, so the
    // cursors go back to their places while the windows are still quiet.
    for (xbase::Table* t : tables)
        quiet.push_back(std::make_unique<ui::ControlsDisabled>(*t));
    quiet.push_back(std::make_unique<ui::ControlsDisabled>(work));
    std::vector<std::unique_ptr<HeldTable>> held;
    for (xbase::Table* t : tables)
        held.push_back(std::make_unique<HeldTable>(d, *t));
    d.SetIndexName(d.tblBorrowers, "account");
    d.SetIndexName(d.tblLoans, "account");
    d.SetIndexName(d.tblServFile, "account");
    d.SetIndexName(d.tblShare, "account");
    d.SetIndexName(d.tblChkFile, "inv_num");
    // The switch files are looked for once for the batch, and the undo record table is opened
    // once for it, not per payment.
    const core::SwitchFilesOnce switches(d);
    // The company's settings (grace days, impound vendor) come from its row, read once here.
    if (d.tblCompany.isOpen() && d.tblCompany.recNo() == 0)
        d.tblCompany.first();
    const PostingRecordsHeld records(d);

    // The record numbers are listed first because every posted row is deleted, which would disturb
    // a walk made on the same cursor.
    std::vector<std::uint32_t> rows;
    for (work.first(); !work.eof(); work.next())
        rows.push_back(work.recNo());
    // One payment after another, with nothing between them that waits: the tables keep their
    // locks from one payment's transaction to the next (another workstation that waits for one
    // gets it at the next commit).
    const xbase::TransactionRun run;
    int rowNumber = 0;
    for (std::uint32_t recNo : rows) {
        // Counted before a row is passed over, so the number in a message is the row's place in
        // the table as it stood at the start of this run.
        ++rowNumber;
        work.go(recNo);
        std::string error;
        const auto row = ReadImportRow(work, *columns, rowNumber, &error);
        // A row that can be read but has no account is passed over without being deleted, so it is
        // still in the work table after a complete run.
        if (row && row->ACCOUNT.empty())
            continue;
        std::vector<Notice> notices;
        try {
            // An unreadable row is thrown so that it takes the same way out as a failed posting,
            // with the same message and count.
            if (!row)
                throw std::runtime_error(error);
            // The payment and the removal of its row from the batch stand together: a row either
            // posted and gone, or not posted at all and still in the batch.
            xbase::Transaction tx;
            notices = PostImportedPayment(d, *row, columns->extended);
            // The posting never moves the batch's cursor: it stands on the row read above.
            if (work.recNo() != recNo)
                work.go(recNo);
            work.deleteRecord();
            tx.commit();
        } catch (const std::exception& e) {
            out.message = "Import stopped at row " + std::to_string(rowNumber) +
                          (row ? " (account # " + row->ACCOUNT + ")" : std::string()) + ": " + e.what() + "\r" +
                          std::to_string(out.posted) + (out.posted == 1 ? " payment was" : " payments were") +
                          " posted and removed from the import table; the rest are still in it.";
            d.SetIndexName(d.tblChkFile, "INV_NUM");
            return out;
        }
        out.notices.insert(out.notices.end(), notices.begin(), notices.end());
        // Called once, after the first payment is committed, and not at all when the first row to
        // be posted fails.
        if (++out.posted == 1 && afterFirstPost)
            afterFirstPost();
    }
    d.SetIndexName(d.tblChkFile, "INV_NUM");
    out.complete = true;
    return out;
}

// Describes the report over the work table; running it is left to the caller.
core::ReportRequest PaymentImportReportRequest(const std::string& companyName, const std::string& lockboxType,
                                               const std::vector<std::string>& headers,
                                               const std::string& workTableName)
{
    core::ReportRequest r;
    r.windowTitle = "Imported Loans Report";
    r.reportFile = core::ChooseReportFile("QV_PMTIMPORT.rpt", "QX_PMTIMPORT.RPT");
    r.dataPath = ".";
    r.tableNames = {workTableName};
    r.formulaNames = {"Co_Name", "LOCKBOX_TYPE"};
    r.formulaValues = {core::QuotedFormulaText(companyName), core::QuotedFormulaText(lockboxType)};
    // All eighteen header formulas are sent, even for a plain file with fewer columns. Those
    // without a column get an empty text: with ten headers, HDR11 to HDR18 are blank.
    for (std::size_t n = 1; n <= 18; ++n) {
        r.formulaNames.push_back("HDR" + std::to_string(n));
        r.formulaValues.push_back(core::QuotedFormulaText(n <= headers.size() ? headers[n - 1] : std::string()));
    }
    r.copies = 1;
    return r;
}

// Renames by copying and then deleting. An empty result means that the copy failed and the
// original is still in place. If only the delete fails, both files remain and the text says so.
std::string RetireImportFile(const std::string& path)
{
    const QString from = QString::fromStdString(path);
    const QString to = from + QStringLiteral("_DONE");
    // QFile::copy does not overwrite, so a _DONE file from an earlier import under the same name
    // has to go first. That earlier copy is lost.
    QFile::remove(to);
    if (!QFile::copy(from, to))
        return {};
    if (!QFile::remove(from))
        return "Could not delete " + path;
    return "Import complete.  Run Payment Journal to verify entries.\rImport file renamed to " + path + "_DONE";
}

} // namespace servicing
