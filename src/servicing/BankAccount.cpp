/*
 * Works out the money figures of the servicing bank account by walking the ledger and check tables
 * row by row, and builds the texts that reports and grid filters take. A table is wrapped in a
 * HeldTable for the length of a block, so the ledger is released before the check history is
 * walked. BuildDailyCash fills a work table and returns the balance before the range, which a
 * caller can pass to DailyCashFormulas. MarkingFilter, MarkAllCleared and ClearedTotalsOf belong
 * together: a filter narrows the rows, marking writes CLEARED, and the totals count what is
 * marked.
 */
#include "servicing/BankAccount.h"

#include "core/DataMod.h"
#include "core/MainCommands.h"
#include "core/ServRow.h"
#include "base/Text1252.h"
#include "xbase/Table.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string_view>

namespace servicing {

namespace {

// Callers may leave the callback out; calling an empty std::function would throw, hence the test.
void Step(const std::function<void()>& step)
{
    if (step)
        step();
}

// Used by the daily cash listing and the balance as of a date, but not by the cleared totals, so
// these figures can differ by such rows.
bool Excluded(const xbase::Table& servFile) { return core::PrinOwedOf(servFile) == kExcludedPrinOwed; }

// Dates are compared as "yyyymmdd" texts, so a blank date stands before every other.
std::string Key(base::Date d) { return d.toDbf(); }

// Checks on these accounts are listed under their SRVC_FEE_D instead of their CHK_DATE. The match
// is exact, case included.
bool IsFeeAccount(const std::string& account) { return account == "FEES" || account == "BROKER"; }

// BANK_NUM read as a whole number: 0 when it is not one.
std::int64_t WholeNumber(const std::string& text)
{
    // Only blanks around the number are tolerated: " 1024 " gives 1024, while "12A" gives 0.
    std::size_t b = text.find_first_not_of(' ');
    if (b == std::string::npos)
        return 0;
    std::size_t e = text.find_last_not_of(' ');
    std::string_view t(text.data() + b, e - b + 1);
    std::size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
    // A lone sign has no digits and counts as no number. Eighteen digits at most keep the sum
    // below within 64 bits, so it needs no overflow test.
    if (i == t.size() || t.size() - i > 18)
        return 0;
    std::int64_t v = 0;
    for (; i < t.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(t[i])))
            return 0;
        v = v * 10 + (t[i] - '0');
    }
    return t[0] == '-' ? -v : v;
}

std::filesystem::path InFolder(const TData& data, const char* name)
{
    return std::filesystem::path(data.ConnectionPath()) / name;
}

// Removes a file of the data folder whatever the case of its name.
void RemoveFile(const TData& data, const char* name)
{
    // With the error code, a folder that cannot be opened gives an empty loop and a failed removal
    // is passed over, so the caller does not learn whether the file is gone.
    std::error_code ec;
    std::filesystem::path folder(data.ConnectionPath());
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::string n = entry.path().filename().string();
        std::string a = n, b = name;
        // Both names are upper-cased before comparing, so "tempday.cdx" is also found where the
        // file system tells case apart.
        for (auto& c : a) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (auto& c : b) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (a == b)
            std::filesystem::remove(entry.path(), ec);
    }
}

// Fills up with blanks on the right; a text already as long as the width or longer comes back
// uncut.
std::string Padded(std::string s, std::size_t width)
{
    if (s.size() < width)
        s.append(width - s.size(), ' ');
    return s;
}

} // namespace

// Runs in four phases, with the step callback after each: the empty work table is created, opened
// and indexed, filled with receipts, then filled with checks. Rows before the range are only
// summed, rows inside it are only listed, and rows after it are ignored.
base::Currency BuildDailyCash(TData& data, const DailyCashOptions& o)
{
    const std::string from = Key(o.from), to = Key(o.to);
    const std::string tempPath = InFolder(data, "TEMPDAY.DBF").string();
    const char* busy = "TEMPDAY.DBF is in use by another user. Please try again when the other Daily Cash Report "
                       "is done.";

    // Another workstation's report holds the work table exclusively: leave it and its index alone.
    if (std::filesystem::exists(tempPath)) {
        // Opening exclusively is the test for another user, and any failure to open counts as
        // busy. The probe is closed again before the structure is copied over the same path.
        xbase::Table probe;
        probe.setPath(tempPath);
        try {
            probe.open(xbase::OpenMode::Exclusive);
        } catch (const std::exception&) {
            throw WorkTableBusy(busy);
        }
        probe.close();
    }
    {
        // The work table takes its fields from tblTrust1, so every field name written below must
        // exist there.
        HeldTable trust(data, data.tblTrust1);
        data.tblTrust1.copyStructure(tempPath);
    }
    Step(o.step);
    RemoveFile(data, "TEMPDAY.NTX");

    base::Currency receiptsBefore, checksBefore;
    xbase::Table work;
    work.setPath(tempPath);
    try {
        work.open(xbase::OpenMode::Exclusive);
    } catch (const std::exception&) {
        throw WorkTableBusy(busy);
    }
    // Declared only after the exclusive open has succeeded, so a busy exit never reaches this
    // removal. It is destroyed before the table object, on return and on an exception alike: the
    // table is closed first, then its index file deleted. Errors of the close are swallowed
    // because a destructor must not throw.
    struct Cleanup {
        xbase::Table& t;
        TData& d;
        ~Cleanup()
        {
            try {
                t.close();
            } catch (const std::exception&) {
            }
            RemoveFile(d, "TEMPDAY.CDX");
        }
    } cleanup{work, data};
    work.addTag("REC_DATE", "REC_DATE");
    work.setIndexTag("REC_DATE");
    Step(o.step);

    {
        HeldTable serv(data, data.tblServFile);
        xbase::Table& s = data.tblServFile;
        for (s.first(); !s.eof(); s.next()) {
            if (Excluded(s))
                continue;
            // The chosen date decides both the selection and the beginning balance. For a range of
            // 20260701 to 20260731, a receipt of 20260630 goes into the balance and one of
            // 20260801 is dropped. A blank date sorts first and so counts as before the range.
            const std::string sel = Key(o.byDepositDate ? s.asDate("DEP_DATE") : s.asDate("DATE_REC"));
            const base::Currency amt = s.asCurrency("AMT_REC");
            if (sel < from) {
                receiptsBefore += amt;
                continue;
            }
            if (sel > to)
                continue;
            work.append();
            work.setDate("REC_DATE", s.asDate("DATE_REC"));
            work.setString("ACCOUNT", s.asString("ACCOUNT"));
            // A negative receipt is listed as money out with its sign turned: -250 becomes a
            // CHK_AMOUNT of 250, dated by DEP_DATE. Zero stays a deposit. Before the range no such
            // split is needed, since adding the negative amount already lowers the sum.
            if (amt >= base::Currency()) {
                work.setCurrency("DEP_AMOUNT", amt);
                work.setDate("DEP_DATE", s.asDate("DEP_DATE"));
            } else {
                work.setCurrency("CHK_AMOUNT", -amt);
                work.setDate("CHK_DATE", s.asDate("DEP_DATE"));
            }
            if (o.includeComments) {
                std::string comments = s.asString("COMMENTS");
                // A row without a comment is described by its due date instead, so the column is
                // not left empty.
                work.setString("DESC", comments.empty() ? s.asDate("DATE_DUE").toMdy() + " Payment" : comments);
            }
            work.setInteger("CHK_NUM", WholeNumber(s.asString("BANK_NUM")));
            work.setString("PAID_TO", s.asString("BORR_LNAME"));
            work.setString("CLEARED", s.asString("CLEARED"));
            work.post();
        }
    }
    Step(o.step);

    {
        HeldTable hist(data, data.tblChkHist);
        HeldTable inv(data, data.tblInvestors);
        xbase::Table& c = data.tblChkHist;
        xbase::Table& investors = data.tblInvestors;
        // The lookup in the loop below searches by investor number, so this tag must be active
        // before it starts.
        investors.setIndexTag("INV_NUM");
        for (c.first(); !c.eof(); c.next()) {
            // Selection goes by CHK_DATE for every check, the fee accounts included; only the
            // dates written to the work table differ for those.
            const std::string d = Key(c.asDate("CHK_DATE"));
            const base::Currency total = c.asCurrency("TOTAL_CHK");
            if (d < from) {
                checksBefore += total;
                continue;
            }
            if (d > to)
                continue;
            const std::string account = c.asString("ACCOUNT");
            const std::string invNum = c.asString("INV_NUM");
            std::string refName;
            // The number is padded to eight characters for the key search. When it is empty or not
            // found, the check is still listed, with PAID_TO blank.
            if (!invNum.empty() && investors.findKey(Padded(invNum, 8)))
                refName = investors.asString("REF_NAME");
            const base::Date listed = IsFeeAccount(account) ? c.asDate("SRVC_FEE_D") : c.asDate("CHK_DATE");
            work.append();
            work.setDate("CHK_DATE", listed);
            work.setDate("REC_DATE", listed);
            work.setString("ACCOUNT", account);
            work.setString("INV_NUM", invNum);
            work.setCurrency("CHK_AMOUNT", total);
            work.setInteger("CHK_NUM", c.asInteger("CHK_NUM"));
            // A check with a zero total is described as VOID, but only when comments are asked
            // for.
            if (o.includeComments)
                work.setString("DESC", total.isZero() ? std::string("VOID") : c.asString("BORR_LNAME"));
            work.setString("PAID_TO", refName);
            work.setString("CLEARED", c.asString("CLEARED"));
            work.post();
        }
    }
    Step(o.step);
    // Receipts of 10,000 and checks of 4,000 before the range give 6,000.
    return receiptsBefore - checksBefore;
}

// Receipts go by DEP_DATE here, with no choice of the received date, and the day itself is
// included. Blank dates sort first and are therefore counted. The callback runs after every row,
// skipped ones too, so it should be cheap.
base::Currency AccountBalanceAsOf(TData& data, base::Date date, const std::function<void()>& step)
{
    const std::string until = Key(date);
    base::Currency in, out;
    {
        HeldTable serv(data, data.tblServFile);
        xbase::Table& s = data.tblServFile;
        for (s.first(); !s.eof(); s.next()) {
            if (!Excluded(s) && Key(s.asDate("DEP_DATE")) <= until)
                in += s.asCurrency("AMT_REC");
            Step(step);
        }
    }
    {
        HeldTable hist(data, data.tblChkHist);
        xbase::Table& c = data.tblChkHist;
        for (c.first(); !c.eof(); c.next()) {
            if (Key(c.asDate("CHK_DATE")) <= until)
                out += c.asCurrency("TOTAL_CHK");
            Step(step);
        }
    }
    return in - out;
}

std::string ReportDateFormula(base::Date d)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "Date ( %04d, %02d, %02d )", d.year(), d.month(), d.day());
    return buf;
}

// The result also indexes the file list in BankRecReports, so the numbers and that list must
// change together.
int DisbursementReportType(const BankRecChoice& c)
{
    if (c.byLoan)
        return c.zeroChecks ? 5 : 3;
    return c.zeroChecks ? 4 : 2;
}

std::vector<BankRecRun> BankRecReports(const BankRecChoice& c)
{
    const int type = DisbursementReportType(c);
    // Combined, a single report runs and learns the disbursement variant from its type number.
    // Otherwise report 1 runs first and the disbursement report second.
    if (c.combine)
        return {{"QV_BRCNC.RPT", type}};
    // The position is the report type; types start at 2, so the first two places are only fillers.
    // By loan without zero checks is type 3, which runs QV_BRCN1.RPT and then QV_BRCN3.RPT.
    static const char* const files[] = {"", "", "QV_BRCN2.RPT", "QV_BRCN3.RPT", "QV_BRCN20.RPT", "QV_BRCN30.RPT"};
    return {{"QV_BRCN1.RPT", 1}, {files[type], type}};
}

// Names and values are paired by position, so an entry added to one list needs its partner at the
// same place in the other. Texts are quoted, while dates and amounts go in bare as formula
// expressions.
ReportFormulas DailyCashFormulas(const std::string& companyName, const DailyCashOptions& o,
                                 base::Currency beginningBalance)
{
    return {{"CompanyName", "FromDate", "ToDate", "BeginningBalance", "FilterByTitle"},
            {core::QuotedFormulaText(companyName), ReportDateFormula(o.from), ReportDateFormula(o.to),
             beginningBalance.toString(4),
             core::QuotedFormulaText(o.byDepositDate ? "BY DEPOSIT DATE" : "BY RECEIPT DATE")}};
}

// Variation is the reverse of includeCleared: "False" when cleared items are included. The company
// name is put in double quotes here, unlike in the other account reports.
ReportFormulas BankRecFormulas(const std::string& companyName, base::Date from, base::Date to,
                               const BankRecChoice& choice, base::Currency balance, int reportType)
{
    return {{"CompanyName", "FromDate", "ToDate", "Variation", "AcctBal", "ReportType"},
            {core::DoubleQuotedFormulaText(companyName), ReportDateFormula(from), ReportDateFormula(to),
             choice.includeCleared ? "False" : "True", balance.toString(4), std::to_string(reportType)}};
}

ReportFormulas BalanceFormulas(const std::string& companyName, base::Currency deposits, base::Currency checks,
                               base::Currency ours, base::Currency bank)
{
    return {{"CompanyName", "TtlDeposit", "TtlCheck", "Balance", "BkStmtBal"},
            {core::QuotedFormulaText(companyName), deposits.toString(4), checks.toString(4), ours.toString(4),
             bank.toString(4)}};
}

// MarkingFilter treats this date like a blank one, so a date control set to it adds no condition.
base::Date FilterBlankDate() { return base::Date::fromYmd(1900, 1, 1); }

// Each input that is filled in adds one condition, and all are joined with AND. For checks, the
// number " 1024 " with no date and no amount gives "CHK_NUM <> 0 AND TOTAL_CHK <> 0 AND CHK_NUM =
// 1024".
std::optional<std::string> MarkingFilter(bool checks, const std::string& checkNumber, base::Date date,
                                         const std::string& amount)
{
    auto trimmed = [](const std::string& s) {
        std::size_t b = s.find_first_not_of(' ');
        if (b == std::string::npos)
            return std::string();
        return s.substr(b, s.find_last_not_of(' ') - b + 1);
    };
    std::vector<std::string> parts;
    const std::string number = trimmed(checkNumber);
    if (checks && !number.empty()) {
        // A sign, a point or an inner blank is refused. The limit of 18 digits keeps std::stoll
        // from overflowing, and the conversion there and back drops leading zeros: "00123" becomes
        // 123.
        if (number.size() > 18 || number.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        parts.push_back("CHK_NUM = " + std::to_string(std::stoll(number)));
    }
    if (!date.isBlank() && date != FilterBlankDate())
        parts.push_back(std::string(checks ? "CHK_DATE" : "DEP_DATE") + " = '" + date.toMdy() + "'");
    const std::string amt = trimmed(amount);
    if (!amt.empty()) {
        base::Currency value;
        try {
            value = base::Currency::parse(amt);
        } catch (const std::exception&) {
            return std::nullopt;
        }
        parts.push_back(std::string(checks ? "TOTAL_CHK" : "AMT_REC") + " = " + value.toString(2));
    }
    // For deposits without any condition the result is an empty text, which is a valid filter;
    // only nullopt means refused input.
    std::string filter = checks ? kCheckBaseFilter : "";
    for (const std::string& p : parts) {
        if (!filter.empty())
            filter += " AND ";
        filter += p;
    }
    return filter;
}

// Any text in CLEARED counts, not just the "X" that MarkAllCleared writes. The message callback is
// optional and is called with an empty text at the end to wipe the last notice.
ClearedTotals ClearedTotalsOf(TData& data, const std::function<void(const char*)>& message)
{
    ClearedTotals t;
    {
        HeldTable serv(data, data.tblServFile);
        if (message)
            message("Totalling Deposits... Please Wait.");
        xbase::Table& s = data.tblServFile;
        for (s.first(); !s.eof(); s.next())
            if (!s.asString("CLEARED").empty())
                t.deposits += s.asCurrency("AMT_REC");
    }
    {
        HeldTable hist(data, data.tblChkHist);
        if (message)
            message("Totalling Check... Please Wait.");
        xbase::Table& c = data.tblChkHist;
        for (c.first(); !c.eof(); c.next())
            if (!c.asString("CLEARED").empty())
                t.checks += c.asCurrency("TOTAL_CHK");
    }
    if (message)
        message("");
    return t;
}

std::string CheckMarkingTag(bool byCheckDate) { return byCheckDate ? "CHK_DATE1" : "chk_num"; }

// Rows are posted one at a time and nothing here takes them back, so an exception halfway leaves
// the earlier ones marked.
int MarkAllCleared(xbase::Table& table, const std::function<void()>& step)
{
    // Collect first: a row written may leave the filter or move in the active order.
    std::vector<std::uint32_t> rows;
    for (table.first(); !table.eof(); table.next())
        rows.push_back(table.recNo());
    for (std::uint32_t r : rows) {
        // Going by record number reaches the row directly, whatever the marks already written did
        // to the filter or order.
        table.go(r);
        table.edit();
        table.setString("CLEARED", "X");
        table.post();
        Step(step);
    }
    return static_cast<int>(rows.size());
}

std::string DepositSlipTitle(const DepositSlipChoice& c)
{
    return std::string(c.byDepositDate ? "Deposited " : "Received ") + "From " + c.from.toMdy() + " To " +
           c.to.toMdy();
}

// The date range includes both ends. NSF rows with a zero or negative amount are left out, while
// an NSF row with a positive amount stays in.
std::string DepositSlipSelection(const DepositSlipChoice& c)
{
    auto ymd = [](base::Date d) {
        char buf[20];
        std::snprintf(buf, sizeof buf, "%04d, %02d, %02d", d.year(), d.month(), d.day());
        return std::string(buf);
    };
    std::string s = std::string(c.byDepositDate ? "{Servfile.DEP_DATE}" : "{Servfile.DATE_REC}") + " in Date (" +
                    ymd(c.from) + ") to Date (" + ymd(c.to) + ")" +
                    " and (not ({Servfile.PAST_CODE} = \"NSF\" and {Servfile.AMT_REC} <= 0))";
    // The text needs no blank before "and" because it follows a closing parenthesis. Only an empty
    // user means everyone: kAllUsers is not recognised here and would be compared as a user's
    // name.
    if (!c.user.empty())
        s += "and {Servfile.USER} = " + core::DoubleQuotedFormulaText(c.user);
    return s;
}

ReportFormulas DepositSlipFormulas(TData& data)
{
    HeldTable company(data, data.tblCompany);
    xbase::Table& c = data.tblCompany;
    c.first();
    // Upper-casing comes before quoting and covers the fixed label too, so the last value starts
    // with "BANK ACCOUNT# ".
    auto q = [](const std::string& text) { return core::QuotedFormulaText(base::cp1252::upper(text)); };
    return {{"Co_Name", "Co_Street", "Co_City_State", "Co_Bank_Acct"},
            {q(c.asString("CO_NAME")), q(c.asString("CO_STREET")),
             q(c.asString("CO_CITY") + ", " + c.asString("CO_STATE")),
             q("Bank Account# " + c.asString("CO_BANK_N"))}};
}

std::vector<std::string> DepositSlipUsers(TData& data)
{
    // The entry for all users comes first, so the list is never empty and table names start at
    // index 1.
    std::vector<std::string> names{kAllUsers};
    HeldTable users(data, data.tblUsers);
    xbase::Table& u = data.tblUsers;
    for (u.first(); !u.eof(); u.next())
        names.push_back(u.asString("NAME"));
    return names;
}

} // namespace servicing
