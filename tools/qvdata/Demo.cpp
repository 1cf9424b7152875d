/*
 * Lays out a small working loan company in a folder by driving the same table, posting and
 * check-run code the program uses. LayOutDemoFolder guards the target and builds in a sibling
 * folder; BuildDemo fills that with the company, bank, investor and loan rows, then plays through
 * the paid months. One TData carries the open tables through all steps, so their current rows and
 * index orders are shared state. Each month's payments must be posted before its check run, and
 * the index orders set again after it.
 */
#include "Demo.h"

#include "base/Currency.h"
#include "base/Date.h"
#include "core/DataFolder.h"
#include "core/DataMod.h"
#include "core/WorkTables.h"
#include "servicing/CheckRun.h"
#include "servicing/PaymentImport.h"
#include "xbase/Table.h"
#include "xbase/Transaction.h"

#include <filesystem>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

namespace qvdemo {
namespace {

using base::Date;
using Values = std::vector<std::pair<std::string, std::string>>;

// Converts the text to the field's own type, so that the demo's rows can be plain string pairs.
// The table must already be in an append or edit, and the caller posts. A number that std::stod
// cannot read throws.
void setField(xbase::Table& t, const std::string& field, const std::string& value)
{
    const int i = t.fieldIndex(field);
    // Checked before the cast below, which would turn a negative index into a huge one.
    if (i < 0)
        throw std::runtime_error("no field " + field + " in " + t.fileName());
    switch (t.fields()[static_cast<std::size_t>(i)].type) {
    case xbase::FieldType::Numeric:
    case xbase::FieldType::Float:
    case xbase::FieldType::Integer:
        t.setFloat(field, std::stod(value));
        break;
    case xbase::FieldType::Date:
        t.setDate(field, Date::fromDbf(value));
        break;
    case xbase::FieldType::Logical:
        // Only an exact "T" counts as true; "Y", "t" or an empty text gives false.
        t.setBoolean(field, value == "T");
        break;
    default:
        t.setString(field, value);
        break;
    }
}

void addRow(xbase::Table& t, const Values& values)
{
    t.append();
    // The defaults go in before the listed values, so a value given for the same field wins.
    core::SetNewRecordDefaults(t, "ADMIN");
    for (const auto& [field, value] : values)
        setField(t, field, value);
    t.post();
}

// Figures are kept as text because they pass through setField; the payment is also parsed as
// currency when it is posted. In each loan the shares add up to the whole: for 1003, 20000 + 20000
// + 40000 = 80000 and 0.25 + 0.25 + 0.5 = 1.
struct DemoLoan {
    const char* account;
    const char* first;
    const char* last;
    const char* street;
    const char* city;
    const char* amount;
    const char* rate;
    const char* payment;
    const char* type;
    const char* term;
    // The investors' parts: investor, amount, fraction.
    std::vector<std::tuple<const char*, const char*, const char*>> shares;
};

// Amortized over 30 and 20 years (A), interest only (I) and amortized at rate x 365/360 (5).
const std::vector<DemoLoan>& Loans()
{
    // Built once, on the first call. BuildDemo reads the list both to enter the loans and to pay
    // them, so the accounts always match.
    static const std::vector<DemoLoan> loans = {
        {"1001", "Ann", "Lee", "12 Harbor Lane", "Portland", "120000", "9", "965.55", "A", "360",
         {{"I001", "60000", "0.5"}, {"I002", "60000", "0.5"}}},
        {"1002", "Bob", "Marsh", "480 Cedar Street", "Salem", "60000", "10", "500", "I", "60",
         {{"I003", "60000", "1"}}},
        {"1003", "Cora", "Nash", "7 Mill Road", "Eugene", "80000", "8.5", "787.79", "5", "180",
         {{"I001", "20000", "0.25"}, {"I002", "20000", "0.25"}, {"I003", "40000", "0.5"}}},
        {"1004", "Dan", "Ortiz", "93 River Drive", "Bend", "45000", "11", "464.48", "A", "240",
         {{"I002", "45000", "1"}}},
    };
    return loans;
}

void setIndexes(TData& d);

void openTables(TData& d)
{
    for (xbase::Table* t : {&d.tblCompany, &d.tblBorrowers, &d.tblLoans, &d.tblShare, &d.tblServFile, &d.tblChkFile,
                            &d.tblIFund, &d.tblProperties, &d.tblTrust1, &d.tblVendors, &d.tblUnApplied, &d.tblTaud,
                            &d.tblBankTrust, &d.tblInvestors, &d.tblChkHist})
        d.AcquireTable(*t);
    setIndexes(d);
}

// The orders the posting reads in, which the check run leaves changed.
void setIndexes(TData& d)
{
    d.SetIndexName(d.tblBorrowers, "ACCOUNT");
    d.SetIndexName(d.tblLoans, "ACCOUNT");
    d.SetIndexName(d.tblServFile, "ACCOUNT");
    d.SetIndexName(d.tblShare, "ACCOUNT");
    d.SetIndexName(d.tblChkFile, "INV_NUM");
    d.SetIndexName(d.tblInvestors, "INV_NUM");
}

// The check run of the day: every entry held to it numbered, paid and moved to the history.
void payChecks(TData& d, const std::string& folder, Date day)
{
    xbase::Table& chk = d.tblChkFile;
    chk.first();
    // With no entries there is nothing to number, and no work table is made.
    if (chk.eof())
        return;
    servicing::CheckRunChoice c;
    c.holdDate = c.checkDate = day;
    d.tblCompany.first();
    // Numbering starts from the company row's number; the value NumberChecks returns replaces it
    // and goes on to PayCheckRun.
    long n = static_cast<long>(d.tblCompany.asInteger("CHK_NUM"));
    if (!core::CreateTempChk(folder))
        throw std::runtime_error("cannot make TEMPCHK.DBF in " + folder);
    xbase::Table temp(folder + "/TEMPCHK.DBF");
    temp.open(xbase::OpenMode::Exclusive);
    {
        // Clearing and numbering belong together: a throw before commit leaves neither in place.
        xbase::Transaction tx;
        servicing::ClearNumbering(chk);
        n = servicing::NumberChecks(d, c, n, servicing::ReadServicingBank(d.tblBankTrust), temp);
        tx.commit();
    }
    // Gives up the exclusive hold on the work table before the checks are paid.
    temp.close();
    servicing::PayCheckRun(d, c, n);
}

void BuildDemo(const std::string& folder, const std::string& reportFolder);

} // namespace

void LayOutDemoFolder(const std::string& target, const std::string& reportFolder)
{
    namespace fs = std::filesystem;
    // Made absolute and normal so that the parent and the last name can be split off: /tmp/demo is
    // built as /tmp/.demo.demo-part. Sharing a parent lets the final rename move the folder
    // instead of copying it.
    const fs::path dir = fs::absolute(fs::path(target)).lexically_normal();
    std::error_code ec;
    if (fs::exists(dir) && (!fs::is_directory(dir) || !fs::is_empty(dir)))
        throw std::runtime_error(target + " is not an empty folder; the demo is laid out only in a new one");
    // Built beside the target and moved in when whole, so that a failure leaves no half company.
    const fs::path part = dir.parent_path() / ("." + dir.filename().string() + ".demo-part");
    // Clears what an interrupted earlier run may have left under the same name.
    fs::remove_all(part);
    try {
        BuildDemo(part.string(), reportFolder);
        // An empty target gives way to the finished folder; remove throws if something has
        // appeared in it since the check.
        if (fs::exists(dir))
            fs::remove(dir);
        fs::rename(part, dir);
    } catch (...) {
        // The error code form does not throw over a failed clean-up, so the caller gets the
        // original exception.
        fs::remove_all(part, ec);
        throw;
    }
}

namespace {

void BuildDemo(const std::string& folder, const std::string& reportFolder)
{
    std::error_code ec;
    core::DataFolderOptions options;
    options.reportFolder = reportFolder;
    core::LayOutDataFolder(folder, options);

    // Funded on the first of the month four months back: the payments due on the first of each
    // month after it, up to last month's, have come in on their day.
    const Date today = Date::today();
    // With PaidMonths at 3, a run on 21 January 2025 goes back four months from 1 January to 1
    // September 2024, and the payments fall on 1 October, November and December.
    const Date funded = Date::fromYmd(today.year(), today.month(), 1).addMonths(-(PaidMonths + 1));
    const std::string fundDay = funded.toDbf();
    {
        // This scope ends before the work files are removed and before the caller renames the
        // folder, so the TData is gone by then.
        TData d;
        d.Connect(folder);
        d.UserName = "ADMIN";
        d.UserLevel = 5;
        openTables(d);
        xbase::Table& company = d.tblCompany;
        company.first();
        // The company row is expected from the folder layout and changed in place, while the other
        // tables get new rows.
        company.edit();
        for (const auto& [field, value] :
             Values{{"CO_NAME", "Harbor Demo Mortgage"}, {"CHK_NUM", "1001"}, {"DEF_GRACE", "0"},
                    {"ID", "931234567"}, {"ACH_TYPE", "PPD"}})
            setField(company, field, value);
        company.post();
        addRow(d.tblBankTrust, {{"TRUST_NAME", "SERVACCT"}, {"TR_BKNAME", "First Harbor Bank"},
                                {"TR_BKID", "123456780"}, {"TR_BKIDM", "123456780"}, {"TRCKG_ACCT", "0012345678"}});
        addRow(d.tblInvestors, {{"INV_NUM", "I001"}, {"INV_NAME", "Alan Archer"}, {"INV_SSN", "111223333"},
                                {"DIRECT_DEP", "T"}, {"I_BK_ABA", "222000037"}, {"I_BK_ACCT", "98765432"},
                                {"I_BK_TCODE", "22"}});
        addRow(d.tblInvestors, {{"INV_NUM", "I002"}, {"INV_NAME", "Beth Brook"}, {"INV_SSN", "222334444"}});
        addRow(d.tblInvestors, {{"INV_NUM", "I003"}, {"INV_NAME", "Carl Cole Family Trust"}, {"INV_SSN", "333445555"}});
        for (const DemoLoan& l : Loans()) {
            addRow(d.tblBorrowers, {{"ACCOUNT", l.account}, {"F_NAME", l.first}, {"L_NAME", l.last}});
            addRow(d.tblProperties, {{"ACCOUNT", l.account}});
            // The loan starts unpaid: the balance equals the amount, interest is paid up to the
            // funding day, and the first payment falls a month later.
            addRow(d.tblLoans, {{"ACCOUNT", l.account}, {"LOANAMT", l.amount}, {"REM_BAL", l.amount},
                                {"RATE", l.rate}, {"PAYMENT", l.payment}, {"TYPE_LOAN", l.type},
                                {"PER_PERIOD", "Monthly"}, {"TERM", l.term}, {"DATE_FUND", fundDay},
                                {"DATE_PMT_1", funded.addMonths(1).toDbf()}, {"INT_PAID_2", fundDay},
                                {"LOAN_STAT", "C"}});
            for (const auto& [inv, amount, fraction] : l.shares)
                addRow(d.tblShare, {{"ACCOUNT", l.account}, {"INV_NUM", inv}, {"AMT_INVEST", amount},
                                    {"PRCT_SHARE", fraction}, {"SRVC_D_P", "%"}, {"SRVC_FEE", "1"},
                                    {"DATE_IN", fundDay}});
        }
        // Each month's payments as the payment import posts them, then that day's check run.
        for (int month = 1; month <= PaidMonths; ++month) {
            const Date due = funded.addMonths(month);
            for (const DemoLoan& l : Loans()) {
                servicing::ImportRow row;
                row.ACCOUNT = l.account;
                row.AMT_REC = base::Currency::parse(l.payment);
                row.DATE_REC = due;
                // Every loan's payment in a month carries the same number, 2001 for the first
                // month.
                row.CHK_NUM = std::to_string(2000 + month);
                row.COMMENTS = "Demo payment";
                servicing::PostImportedPayment(d, row, false);
            }
            payChecks(d, folder, due);
            setIndexes(d);
        }
    }
    // The error code keeps a file that cannot be removed from failing a finished demo.
    std::filesystem::remove(std::filesystem::path(folder) / "TEMPCHK.DBF", ec);
    std::filesystem::remove(std::filesystem::path(folder) / "TEMPCHK.CDX", ec);
}

} // namespace

} // namespace qvdemo
