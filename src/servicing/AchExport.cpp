/*
 * Turns check history or loans due into an ACH file, and builds the work tables for the matching
 * list reports. Both exports follow one path: read the originating bank, collect the entries,
 * build the file text, ask before replacing a file, and write. Only after a successful write is
 * the export recorded, as marks on the investor checks or as an audit log entry for the borrower
 * range. Those records are what a later run looks at to ask whether to export again. The list
 * builders use the same collecting functions as the exports, and they signal a failed table with
 * an empty name.
 */
#include "servicing/AchExport.h"

#include "core/AuditLog.h"
#include "core/DataMod.h"
#include "core/MainCommands.h"
#include "core/UserNames.h"
#include "servicing/AchRows.h"
#include "servicing/CheckRun.h"
#include "xbase/Table.h"
#include "base/Trim.h"

#include <filesystem>
#include <set>
#include <utility>

namespace servicing {
namespace {

// The last four characters of an account number, the rest hidden: the list is printed and
// passed around, the account number is not for every reader.
std::string masked(const std::string& account)
{
    // Spaces are dropped first, so "12 345 678" becomes "****5678". The early return for four
    // characters or fewer also keeps the unsigned size() - 4 from wrapping round to a huge count.
    std::string plain;
    for (char c : account)
        if (c != ' ')
            plain += c;
    if (plain.size() <= 4)
        return plain;
    return std::string(plain.size() - 4, '*') + plain.substr(plain.size() - 4);
}

// Gives a date as report formula text without leading zeros: February 1, 2024 becomes "Date(2024,
// 2, 1)".
std::string dateFormula(base::Date d)
{
    return "Date(" + std::to_string(d.year()) + ", " + std::to_string(d.month()) + ", " + std::to_string(d.day()) +
           ")";
}

// Closes a work table however the filling ends.
struct Closer {
    xbase::Table& t;
    ~Closer()
    {
        // The destructor may run while another exception is on its way, and a second one escaping
        // from it would end the program.
        try {
            t.close();
        } catch (const std::exception&) {
        }
    }
};

// Gives two forms of one name: the full path for creating the table, and through fileName the bare
// name, which the list builders return to their caller.
std::string workTablePath(TData& data, std::string& fileName)
{
    fileName = core::TempTableName(data.UserName) + ".DBF";
    return (std::filesystem::path(data.ConnectionPath()) / fileName).string();
}

// Writes the built file after the replace question; fills the outcome.
bool writeFile(const AchExportRequest& request, const AchExportQuestions& ask, const AchFileResult& file,
               AchExportOutcome& out)
{
    // With an error code, exists() gives false instead of throwing. When the file is there, a
    // missing callback counts as No, and the false returned with an empty error tells the caller
    // of a refusal and not of a failure.
    std::error_code ec;
    if (std::filesystem::exists(request.path, ec) && !(ask.replaceFile && ask.replaceFile(request.path)))
        return false;
    out.error = WriteAchFileInPlace(request.path, file.text);
    if (!out.error.empty())
        return false;
    // The outcome is filled only once the file is on disk. The entry count comes from the entries
    // written, so those left out are not in it.
    out.written = true;
    out.messages = file.messages;
    out.leftOut = file.leftOut;
    out.entries = static_cast<int>(file.written.size());
    out.total = file.total;
    return true;
}

std::vector<AchLoan> readLoans(TData& data)
{
    xbase::Table& property = data.tblProperties;
    xbase::Table& loan = data.tblLoans;
    xbase::Table& borrower = data.tblBorrowers;
    // The holders last until the function returns, so the three tables stay held through the whole
    // reading, and the loans returned are a list of their own.
    HeldTable h1(data, property), h2(data, loan), h3(data, borrower);
    for (xbase::Table* t : {&property, &loan, &borrower})
        data.SetIndexName(*t, "ACCOUNT");
    return ReadAchLoans(property, loan, borrower);
}

} // namespace

// Gathers the sender's data from the bank table, the data module and the current company row.
// Without a bank the routing is left empty; without a company row achType keeps its default.
AchOriginRow ReadAchOrigin(TData& data)
{
    AchOriginRow row;
    const ServicingBank bank = ReadServicingBank(data.tblBankTrust);
    row.found = bank.found;
    row.origin.routing = bank.found ? bank.micrRouting : std::string();
    row.origin.bankName = bank.name;
    row.origin.account = bank.account;
    row.origin.companyName = data.CompanyName;
    row.origin.taxId = data.CompanyTaxId;
    if (data.tblCompany.isOpen() && !data.tblCompany.eof())
        row.origin.achType = data.tblCompany.asString("ACH_TYPE");
    row.origin.option = data.Options.advanced(core::AdvancedOption::OptAchFormat);
    return row;
}

std::string ExportAgainQuestion(const std::string& checks)
{
    return checks + "\n\nExport these checks again?";
}

std::string ExportRangeAgainQuestion(const std::string& ranges)
{
    return "Borrower payments due in this range were already exported:\n" + ranges +
           "\n\nExport them again?";
}

namespace {
// Thirty characters, the width of the audit log's ENTRY: "BORR ACH 02/01/2024-02/03/2024".
constexpr std::string_view kBorrowerRecord = "BORR ACH ";
}

// ExportedBorrowerRanges takes this text apart again, so the prefix, the date form and the dash
// must change in both places together.
std::string BorrowerAchRecord(base::Date from, base::Date to)
{
    return std::string(kBorrowerRecord) + from.toMdy() + "-" + to.toMdy();
}

// Walks the whole audit log and lists the earlier borrower exports that overlap the range, one per
// line, or returns an empty string if there are none.
std::string ExportedBorrowerRanges(TData& data, base::Date from, base::Date to)
{
    xbase::Table& taud = data.tblTaud;
    HeldTable held(data, taud);
    std::string ranges;
    std::set<std::string> seen;
    for (taud.first(); !taud.eof(); taud.next()) {
        std::string entry = taud.asString("ENTRY");
        // rfind with position 0 tests for a prefix: the text must begin with it, and a match
        // further on does not count.
        if (taud.asString("ADD_EDIT").rfind("ACH", 0) != 0 || entry.rfind(kBorrowerRecord, 0) != 0)
            continue;
        entry = entry.substr(kBorrowerRecord.size());
        // Past the prefix, "02/01/2024-02/03/2024" has its dash at 10, so the dates are read from
        // 0 and from 11, ten characters each.
        const std::size_t sep = entry.find('-');
        if (sep == std::string::npos)
            continue;
        base::Date a, b;
        try {
            a = base::Date::fromMdy(entry.substr(0, sep));
            b = base::Date::fromMdy(entry.substr(sep + 1, 10));
        } catch (const std::exception&) {
            continue;  // a record typed over by hand
        }
        // Both ends count as part of a range. A record of 02/01 to 02/03 overlaps a request
        // starting 02/03 but not one starting 02/04.
        if (a.isBlank() || b.isBlank() || b < from || to < a)
            continue;
        const std::string range = a.toMdy() + " to " + b.toMdy();
        // A range exported several times has several records but is shown once, in the place where
        // it was first found.
        if (seen.insert(range).second)
            ranges += (ranges.empty() ? "" : "\n") + range;
    }
    return ranges;
}

std::string ReplaceFileQuestion(const std::string& path)
{
    return path + " already exists. Replace it?";
}

std::string AchCreatedMessage(const std::string& path, const AchExportOutcome& outcome)
{
    std::string text = path + " Created";
    if (outcome.leftOut > 0)
        text += "\n" + std::to_string(outcome.leftOut) +
                (outcome.leftOut == 1 ? " entry was left out." : " entries were left out.");
    return text;
}

// Each early return leaves written false, so the caller can tell from error whether there was a
// failure or a refusal.
AchExportOutcome WriteInvestorAchFile(TData& data, const AchExportRequest& request, const AchExportQuestions& ask)
{
    AchExportOutcome out;
    const AchOrigin origin = ReadAchOrigin(data).origin;
    out.error = AchOriginError(origin);
    if (!out.error.empty())
        return out;
    const AchHistory history = ReadAchHistoryRange(data.tblChkHist, request.from, request.to);
    const std::vector<AchInvestor> investors = ReadAchInvestors(data.tblInvestors);
    std::vector<InvestorCredit> credits = InvestorCreditsOf(history.rows, request.from, request.to, investors);
    const std::string already = AlreadyExportedText(credits);
    // The question is put only when some of the checks were exported before. A No does not end the
    // run: the plan is made with again set to false.
    const bool again = !already.empty() && ask.exportAgain && ask.exportAgain(already);
    // The credits are moved into the plan, so from here on plan.credits is the list to use.
    InvestorAchPlan plan = PlanInvestorAch(std::move(credits), origin, again, request.created, request.effective);
    if (!plan.error.empty()) {
        out.error = plan.error;
        out.messages = plan.file.messages;
        return out;
    }
    // Marking waits for the write, so a declined or failed file leaves the checks unmarked for the
    // next run. It needs the same history object, because the credits refer to their rows by
    // position in it.
    if (writeFile(request, ask, plan.file, out))
        MarkAchExported(data.tblChkHist, history, plan.credits, plan.file.written);
    return out;
}

std::vector<BorrowerDebit> CollectBorrowerDebits(TData& data, base::Date from, base::Date to)
{
    return BorrowerDebits(readLoans(data), from, to);
}

AchExportOutcome WriteBorrowerAchFile(TData& data, const AchExportRequest& request, const AchExportQuestions& ask)
{
    AchExportOutcome out;
    const AchOrigin origin = ReadAchOrigin(data).origin;
    out.error = AchOriginError(origin);
    if (!out.error.empty())
        return out;
    const std::string ranges = ExportedBorrowerRanges(data, request.from, request.to);
    // Here a No, or a missing callback, ends the run before any loan is read, with both written
    // and error left empty.
    if (!ranges.empty() && !(ask.exportRangeAgain && ask.exportRangeAgain(ranges)))
        return out;
    std::vector<AchEntry> entries;
    for (BorrowerDebit& d : CollectBorrowerDebits(data, request.from, request.to))
        entries.push_back(std::move(d.entry));
    const AchFileResult file = BuildAchFile(AchDirection::Borrower, origin, entries, request.created, request.effective);
    if (!file.refusal.empty()) {
        out.error = file.refusal;
        out.messages = file.messages;
        return out;
    }
    // A build can succeed with every entry left out. No file is made then, and the messages go
    // back with the error to say why.
    if (file.written.empty()) {
        out.error = "No entries to export.";
        out.messages = file.messages;
        return out;
    }
    // This record is what ExportedBorrowerRanges finds next time, so it is added only for a file
    // that was really written.
    if (writeFile(request, ask, file, out))
        core::WriteAuditLog(data, "", "ACH", BorrowerAchRecord(request.from, request.to));
    return out;
}

std::string BuildBorrowerAchList(TData& data, base::Date from, base::Date to)
{
    std::string fileName;
    const std::string path = workTablePath(data, fileName);
    std::vector<BorrowerDebit> debits;
    // The list shows what the file holds, then every loan collected by ACH that it leaves out,
    // with the reason.
    struct Skipped {
        std::string account, name, reason;
    };
    std::vector<Skipped> skipped;
    std::set<std::string> refused;
    // The loans are read once and serve both the debits and the skip reasons, so the two halves of
    // the list describe the same data.
    const std::vector<AchLoan> loans = readLoans(data);
    for (BorrowerDebit& d : BorrowerDebits(loans, from, to)) {
        // Debits of zero or less appear neither as entries nor, from this loop, as skipped ones.
        if (d.entry.amount <= base::Currency())
            continue;
        if (std::string err = AchEntryError(AchDirection::Borrower, d.entry); !err.empty()) {
            // One line for the loan, however many of its debits the reason refuses.
            if (refused.insert(d.entry.key).second)
                skipped.push_back({d.entry.key, d.entry.name, err.substr(err.find(": ") + 2)});
            continue;
        }
        debits.push_back(std::move(d));
    }
    for (const AchLoan& l : loans)
        if (std::string reason = BorrowerSkipReason(l, from, to); !reason.empty())
            skipped.push_back({l.account, l.lastName + l.firstName, std::move(reason)});
    try {
        xbase::createTable(path, "ACCOUNT,Char,10;BORR_FNAME,Char,30;B_BK_ABA,Char,10;B_BK_ACCT,Char,17;"
                                 "AMOUNT,Numeric,14,2;DETAILS,Char,30;SKIPPED,Logical;REASON,Char,60;");
        xbase::Table t(path);
        t.open(xbase::OpenMode::Exclusive);
        // Declared after the table, so it is destroyed first and closes the table while it still
        // exists. The exclusive opening has thus ended when the caller gets the name for the
        // report.
        Closer closer{t};
        for (const BorrowerDebit& d : debits) {
            t.append();
            t.setString("ACCOUNT", d.entry.key);
            t.setString("BORR_FNAME", d.entry.name);
            t.setString("B_BK_ABA", d.entry.routing);
            t.setString("B_BK_ACCT", d.entry.account);
            t.setCurrency("AMOUNT", d.entry.amount);
            t.setString("DETAILS", "PMT_DUE_" + d.due.toMdy());
            t.post();
        }
        // Skipped loans carry no bank data or amount. They are told apart by SKIPPED and by a
        // DETAILS text with the end date of the range.
        for (const Skipped& k : skipped) {
            t.append();
            t.setString("ACCOUNT", k.account);
            t.setString("BORR_FNAME", k.name);
            t.setString("DETAILS", "LEFTOUT_" + to.toMdy());
            t.setBoolean("SKIPPED", true);
            t.setString("REASON", k.reason);
            t.post();
        }
    } catch (const std::exception&) {
        return {};
    }
    return fileName;
}

// Lists every credit found for the range, including those the file would not take, with flags that
// tell them apart. Nothing is marked as exported here.
std::string BuildInvestorAchList(TData& data, base::Date from, base::Date to)
{
    std::string fileName;
    const std::string path = workTablePath(data, fileName);
    const AchHistory history = ReadAchHistoryRange(data.tblChkHist, from, to);
    const std::vector<AchInvestor> investors = ReadAchInvestors(data.tblInvestors);
    const std::vector<InvestorCredit> credits = InvestorCreditsOf(history.rows, from, to, investors);
    try {
        xbase::createTable(path, "CHK_NUM,Numeric,10,0;CHK_DATE,Date,8;INV_NUM,Char,8;INV_NAME,Char,40;"
                                 "ROUTING,Char,10;ABA_BAD,Logical;ACCOUNT,Char,17;ACCT_TYPE,Char,8;"
                                 "AMOUNT,Numeric,14,2;EXPORTED,Logical;IN_FILE,Logical;");
        xbase::Table t(path);
        t.open(xbase::OpenMode::Exclusive);
        Closer closer{t};
        for (const InvestorCredit& c : credits) {
            const bool usable = AchEntryError(AchDirection::Investor, c.entry).empty();
            t.append();
            t.setInteger("CHK_NUM", c.chkNum);
            // A credit may cover several history rows; the date is taken from the first. A
            // position outside the history makes at() throw, and the caller then gets an empty
            // name.
            t.setDate("CHK_DATE", history.rows.at(c.rows.front()).chkDate);
            t.setString("INV_NUM", c.entry.key);
            t.setString("INV_NAME", c.entry.name);
            t.setString("ROUTING", c.entry.routing);
            t.setBoolean("ABA_BAD", !AbaRoutingUsable(c.entry.routing));
            t.setString("ACCOUNT", masked(c.entry.account));
            // A transaction code other than 32 or 22 leaves the account type blank.
            t.setString("ACCT_TYPE", c.entry.tcode == "32" ? "Savings" : c.entry.tcode == "22" ? "Checking" : "");
            t.setCurrency("AMOUNT", c.entry.amount);
            t.setBoolean("EXPORTED", c.exported);
            // Shows what goes out without a renewed export: a valid entry above zero that has not
            // been exported. An exported check is therefore listed as not in the file, whatever
            // the user may later answer to the export question.
            t.setBoolean("IN_FILE", usable && !c.exported && c.entry.amount > base::Currency());
            t.post();
        }
    } catch (const std::exception&) {
        return {};
    }
    return fileName;
}

AchListFormulas AchListFormulasOf(const std::string& companyName, const std::string& bankName,
                                  const std::string& bankRouting, base::Date from, base::Date to, base::Date effective)
{
    std::string upper = companyName;
    // Only the letters a to z are raised; other bytes, such as those of accented letters, stay as
    // they are in any locale.
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    AchListFormulas f;
    f.names = {"Co_Name", "Chk_DateFrom", "Chk_DateTo", "Eff_Date", "Origin_Bank"};
    // "First Bank" with routing "123" gives "First Bank (123)". Without a name the result is
    // "(123)", and without a routing number just the name.
    std::string bank = base::trim(bankName);
    if (!base::trim(bankRouting).empty())
        bank += (bank.empty() ? "" : " ") + std::string("(") + base::trim(bankRouting) + ")";
    // The values must stay in the order of the names above, since the report matches the two lists
    // by position.
    f.values = {core::QuotedFormulaText(upper), dateFormula(from), dateFormula(to), dateFormula(effective),
                core::QuotedFormulaText(bank)};
    return f;
}

} // namespace servicing
