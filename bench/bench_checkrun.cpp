// The investor check run over 10,000 and 50,000 accounts (each a borrower, a loan, two
// investor shares, 12 posted payments and 24 check rows: 22 in the history, the month's two
// pending), against a SQLite program doing the same row work with WAL and synchronous=NORMAL,
// one commit per user action:
//   numbering  every pending entry walked in investor order, its investor read, the entry
//              numbered and copied into the check work table with the bank's data (one commit);
//   paying     the fees totalled and marked collected, the payments marked printed, the broker's
//              entry, the NSF rows marked, the paid entries copied to the history and deleted,
//              the company's next number (one commit).
// The check PDF (QV_CkLSt.Rpt over the work table, written as PDF) is ours only. The run fails
// when the checks, their amounts, the fees, the rows moved to the history or the payments marked
// printed differ from the peer's. Prints `figure checkrun_{numbering,paying,pdf,table}_<n>: <s> s`,
// `figure checkrun_table_sqlite_<n>: <s> s`, `ratio checkrun_table_<n>: <x>` and
// `ratio checkrun_table_growth: <x>` (50,000 over 10,000, 5.0 is linear), and the processor time of
// the table work beside the peer's (`cpu checkrun_table_<n>`), which a loaded machine blurs less.
// QV_BENCH_SIZES="10000,50000" chooses the sizes; QV_BENCH_KEEP=<dir> keeps the data folders there.
#include "core/DataFolder.h"
#include "core/DataMod.h"
#include "core/Layouts.h"
#include "core/Main.h"
#include "core/ReportRunner.h"
#include "core/WorkTables.h"
#include "report/Render.h"
#include "report/Report.h"
#include "servicing/CheckRun.h"
#include "CpuTime.h"
#include "LoanFolder.h"
#include "QuietPrompt.h"
#include "SqlitePeer.h"
#include "ui/Prompt.h"
#include "xbase/Table.h"

#include <QApplication>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <stdlib.h>

namespace {

constexpr int kInvestors = 800;
constexpr int kPaidMonths = 11;  // months already in the history; the 12th is the run's
constexpr long kFirstCheck = 20000;

std::string Account(int i)
{
    return "L" + std::to_string(100000 + i);
}

std::string Inv(int k)
{
    char b[16];
    std::snprintf(b, sizeof b, "I%05d", k);
    return b;
}

int InvestorOf(int i, int share)
{
    return share == 0 ? i % 500 : 500 + i % 300;
}

base::Date MonthDate(int month)  // month 0 .. 11 from 2023-03
{
    const int m = 3 + month;
    return base::Date::fromYmd(m > 12 ? 2024 : 2023, m > 12 ? m - 12 : m, 10);
}

const base::Date kHoldDate = base::Date::fromYmd(2024, 2, 29);
const base::Date kCheckDate = base::Date::fromYmd(2024, 3, 1);

// One check entry of account i, share s, month m, in cents.
struct Entry {
    std::string account, inv, comments;
    long long total, interest, principal, fee, otherFees;
    bool zero = false;
};
Entry EntryOf(int i, int s, int m)
{
    Entry e;
    e.account = Account(i);
    e.inv = Inv(InvestorOf(i, s));
    e.interest = (s == 0 ? 60000 : 40000) + i % 97;
    e.principal = (s == 0 ? 1717 : 1145) + m * 13;
    // Small fees: a month's fees of 50,000 loans must fit the broker entry's SRVC_FEE, N(11,4).
    e.fee = s == 0 ? 500 : 333;
    e.otherFees = i % 50 == 0 ? 500 : 0;
    e.total = e.interest + e.principal - e.fee;
    e.comments = i % 7 == 0 ? "P: principal prepaid" : "";
    // Now and then a share that pays nothing this month: it leaves no history row.
    if (m == kPaidMonths && s == 1 && i % 997 == 0) {
        e.zero = true;
        e.total = e.interest = e.principal = e.fee = e.otherFees = 0;
    }
    return e;
}

base::Currency Cents(long long c)
{
    return base::Currency::fromRaw(c * (base::Currency::Scale / 100));
}

long long CentsOf(base::Currency c)
{
    return c.raw() / (base::Currency::Scale / 100);
}

bool NsfRow(int i, int p)
{
    return i % 1000 == 0 && p == 6;
}

struct Outcome {
    int workRows = 0, checks = 0, historyRows = 0, pendingLeft = 0, printed = 0;
    long long checkCents = 0, feeCents = 0;
    long nextCheck = 0;
    bool operator==(const Outcome&) const = default;
};

void Print(const char* who, const Outcome& o)
{
    std::printf("  %-6s work rows %d, checks %d, check total %lld cents, fees %lld cents, history rows %d, "
                "pending left %d, payments printed %d, next check %ld\n",
                who, o.workRows, o.checks, o.checkCents, o.feeCents, o.historyRows, o.pendingLeft, o.printed,
                o.nextCheck);
}

struct Times {
    double numbering = 0, paying = 0, pdf = 0;
    double cpuNumbering = 0, cpuPaying = 0;  // processor time of the same
    double table() const { return numbering + paying; }
    double cpuTable() const { return cpuNumbering + cpuPaying; }
};

// ---- the engine

void FillFolder(const std::string& folder, int accounts)
{
    core::DataFolderOptions options;
    options.reportFolder = QV_RESOURCE_DIR;
    core::LayOutDataFolder(folder, options);
    bench::AddLoans(folder, accounts, Account,
                    {{"60000", 0.6, [](int i) { return Inv(InvestorOf(i, 0)); }},
                     {"40000", 0.4, [](int i) { return Inv(InvestorOf(i, 1)); }}});
    {
        xbase::Table k(core::FileInFolder(folder, "BANKTRST.DBF"));
        xbase::Table v(core::FileInFolder(folder, "INVESTOR.DBF"));
        xbase::Table co(core::FileInFolder(folder, "COMPANY.DBF"));
        for (xbase::Table* t : {&k, &v, &co})
            t->open(xbase::OpenMode::Exclusive);
        k.append();
        k.setString("TRUST_NAME", "SERVACCT");
        k.setString("TR_BKNAME", "FIRST TEST BANK");
        k.setString("TR_BKIDM", "123456780");
        k.setString("TR_BKID", "123456780");
        k.setString("TRCKG_ACCT", "1234 5678 9012");
        k.post();
        for (int j = 0; j < kInvestors; ++j) {
            v.append();
            v.setString("INV_NUM", Inv(j));
            v.setString("INV_NAME", "INVESTOR " + std::to_string(j));
            v.setString("INV_STREET", std::to_string(j) + " MAIN ST");
            v.setString("INV_CITY", "SPRINGFIELD");
            v.setString("INV_STATE", "IL");
            v.setString("INV_ZIP", "62701");
            v.setBoolean("ONECHECK", j % 10 == 0);
            if (j % 2 == 0) {
                v.setString("I_BK_ABA", "222000037");
                v.setString("I_BK_ACCT", "9876 " + std::to_string(j));
                v.setString("I_BK_TCODE", "22");
                v.setString("INV_SSN", "123456789");
                v.setBoolean("DIRECT_DEP", true);
            }
            v.post();
        }
        co.first();
        co.edit();
        co.setString("CO_NAME", "TEST SERVICING CO");
        co.setInteger("CHK_NUM", kFirstCheck);
        co.post();
    }
    // Month after month, as the payments were posted.
    bench::FillWithoutIndex(folder, "SERVFILE", [&](xbase::Table& f) {
        for (int p = 1; p <= 12; ++p)
            for (int i = 0; i < accounts; ++i) {
                f.append();
                f.setString("ACCOUNT", Account(i));
                f.setInteger("PMT_NUM", p);
                f.setInteger("PMT_NUM_2", 0);
                f.setDate("DATE_DUE", MonthDate(p - 1));
                f.setDate("DATE_REC", MonthDate(p - 1));
                f.setDate("HOLD_DATE", MonthDate(p - 1));
                f.setCurrency("AMT_REC", base::Currency::parse("1028.61"));
                f.setBoolean("PRINTED", p < 12 && !NsfRow(i, p));
                f.setBoolean("POSTED", true);
                if (NsfRow(i, p))
                    f.setString("COMMENTS", "NSF Adjustment");
                f.post();
            }
    });
    auto fillEntry = [](xbase::Table& f, const Entry& e, int m) {
        f.setString("ACCOUNT", e.account);
        f.setString("INV_NUM", e.inv);
        f.setString("BORR_LNAME", "Borrower" + e.account.substr(1));
        f.setInteger("PMT_NUM", m + 1);
        f.setInteger("PMT_NUM_2", 0);
        f.setDate("HOLD_DATE", MonthDate(m));
        f.setDate("I_PAID_TO", MonthDate(m));
        f.setCurrency("TOTAL_CHK", Cents(e.total));
        f.setCurrency("INTEREST", Cents(e.interest));
        f.setCurrency("PRINCIPAL", Cents(e.principal));
        f.setCurrency("SRVC_FEE", Cents(e.fee));
        f.setCurrency("OTHER_FEES", Cents(e.otherFees));
        f.setFloat("INV_PRCT", e.inv < Inv(500) ? 0.6 : 0.4);
        f.setString("COMMENTS", e.comments);
        f.setString("USER", "ADMIN");
    };
    // Month after month, as the check runs wrote them.
    bench::FillWithoutIndex(folder, "CHK_HIST", [&](xbase::Table& f) {
        for (int m = 0; m < kPaidMonths; ++m)
            for (int i = 0; i < accounts; ++i)
                for (int s = 0; s < 2; ++s) {
                    const Entry e = EntryOf(i, s, m);
                    f.append();
                    fillEntry(f, e, m);
                    f.setInteger("CHK_NUM", 10000 + m * kInvestors + InvestorOf(i, s));
                    f.setDate("CHK_DATE", MonthDate(m));
                    f.setBoolean("CHK_PAID", true);
                    f.setBoolean("SRVC_FEE_P", true);
                    f.setDate("SRVC_FEE_D", MonthDate(m));
                    f.post();
                }
    });
    // The month's entries as the payments' posting wrote them: account after account.
    bench::FillWithoutIndex(folder, "CHK_FILE", [&](xbase::Table& f) {
        for (int i = 0; i < accounts; ++i)
            for (int s = 0; s < 2; ++s) {
                f.append();
                fillEntry(f, EntryOf(i, s, kPaidMonths), kPaidMonths);
                f.post();
            }
    });
}

Outcome RunEngine(int accounts, Times& times)
{
    char tmpl[] = "/tmp/qv_bench_checkrun_XXXXXX";
    const std::string folder = mkdtemp(tmpl);
    FillFolder(folder, accounts);
    TfrmMain::SetDataPath(folder);
    Outcome o;
    {
        TData data;
        data.Connect(folder);
        Data = &data;
        data.UserName = "ADMIN";
        // As the check-run window holds them.
        std::vector<xbase::Table*> tables{&data.tblServFile, &data.tblBankTrust, &data.tblInvestors,
                                          &data.tblChkHist,  &data.tblChkFile,   &data.tblShare,
                                          &data.tblLoans,    &data.tblIFund};
        for (xbase::Table* t : tables)
            data.AcquireTable(*t);
        data.tblServFile.setIndexTag("ACCOUNT");
        data.tblInvestors.setIndexTag("INV_NUM");
        data.tblChkFile.setIndexTag("INV_NUM");
        const std::uint32_t historyBefore = data.tblChkHist.recordCount();

        servicing::CheckRunChoice c;
        c.holdDate = kHoldDate;
        c.checkDate = kCheckDate;
        long n = kFirstCheck;
        auto start = std::chrono::steady_clock::now();
        double cpu = bench::CpuNow();
        const servicing::ServicingBank bank = servicing::ReadServicingBank(data.tblBankTrust);
        {
            if (!core::CreateTempChk(folder))
                throw std::runtime_error("cannot create TEMPCHK.DBF");
            xbase::Table temp(folder + "/TEMPCHK.DBF");
            temp.open(xbase::OpenMode::Exclusive);
            if (servicing::NumberedEntries(data.tblChkFile) != 0)
                throw std::runtime_error("entries already numbered");
            n = servicing::NumberCheckRun(data, c, n, bank, temp, false);
        }
        times.numbering = bench::Seconds(start);
        times.cpuNumbering = bench::CpuSince(cpu);

        start = std::chrono::steady_clock::now();
        // QV_BENCH_NO_PDF leaves the check PDF out (for a quicker look at the table work).
        if (!std::getenv("QV_BENCH_NO_PDF")) {
            core::ReportRequest r;
            r.reportFile = "QV_CkLSt.Rpt";
            r.dataPath = folder;
            r.formulaNames = {"lShowInvested", "lNoLateFeeVer"};
            r.formulaValues = {"False", "False"};
            report::Report rep = report::Report::load(core::ReportFilePath(folder, r.reportFile));
            core::ApplyReportSettings(rep, r, folder);
            report::writePdf(rep.run(), folder + "/checks.pdf");
        }
        times.pdf = bench::Seconds(start);

        start = std::chrono::steady_clock::now();
        cpu = bench::CpuNow();
        const long broker = servicing::PayCheckRun(data, c, n);
        times.paying = bench::Seconds(start);
        times.cpuPaying = bench::CpuSince(cpu);

        {
            xbase::Table temp(folder + "/TEMPCHK.DBF");
            temp.open(xbase::OpenMode::ReadOnly);
            std::set<long> numbers;
            for (temp.first(); !temp.eof(); temp.next()) {
                ++o.workRows;
                numbers.insert(static_cast<long>(temp.asInteger("CHK_NUM")));
                o.checkCents += CentsOf(temp.asCurrency("TOTAL_CHK"));
            }
            o.checks = static_cast<int>(numbers.size());
        }
        xbase::Table& h = data.tblChkHist;
        h.setIndexTag("");
        for (h.go(historyBefore + 1); !h.eof(); h.next()) {
            if (h.asString("INV_NUM") == "BROKER" && h.asInteger("CHK_NUM") == broker)
                o.feeCents = CentsOf(h.asCurrency("TOTAL_CHK"));
            else
                ++o.historyRows;
        }
        xbase::Table& chk = data.tblChkFile;
        for (chk.first(); !chk.eof(); chk.next())
            ++o.pendingLeft;
        xbase::Table& s = data.tblServFile;
        s.setIndexTag("");
        for (s.first(); !s.eof(); s.next())
            o.printed += s.asBoolean("PRINTED");
        {
            xbase::Table company(core::FileInFolder(folder, "COMPANY.DBF"));
            company.open(xbase::OpenMode::ReadOnly);
            company.first();
            o.nextCheck = static_cast<long>(company.asInteger("CHK_NUM"));
        }
        for (xbase::Table* t : tables)
            data.ReleaseTable(*t);
        Data = nullptr;
    }
    bench::RemoveFolder(folder, accounts);
    return o;
}

// ---- the peer

using namespace bench::sql;

// The columns of a data folder table, as its layout lists them.
std::vector<std::string> Columns(const std::string& table)
{
    std::vector<std::string> out;
    const std::string list = core::FieldList(table);
    std::size_t at = 0;
    while (at < list.size()) {
        const std::size_t end = list.find(';', at);
        std::string name = list.substr(at, list.find(',', at) - at);
        name.erase(name.find_last_not_of(' ') + 1);
        // A repeated name is the first field's (as the tables read it).
        if (std::find(out.begin(), out.end(), name) == out.end())
            out.push_back(name);
        at = end == std::string::npos ? list.size() : end + 1;
    }
    return out;
}

std::string Join(const std::vector<std::string>& v, const std::string& with, const std::string& each = "")
{
    std::string s;
    for (const std::string& x : v)
        s += (s.empty() ? "" : with) + (each.empty() ? x : each);
    return s;
}

// A column list, each name quoted (the layouts have names SQLite keeps for itself).
std::string Cols(const std::vector<std::string>& v)
{
    std::vector<std::string> quoted;
    for (const std::string& c : v)
        quoted.push_back('"' + c + '"');
    return Join(quoted, ", ");
}

void CreateLike(sqlite3* db, const std::string& table)
{
    Exec(db, "CREATE TABLE " + table + "(" + Cols(Columns(table)) + ")");
    for (const core::IndexTag& tag : core::IndexTags(table + ".DBF")) {
        std::string cols;
        std::string e = tag.expression;
        // The tags' fields, in order: NAME, UPPER(NAME), STR(NAME), DTOS(NAME) joined by "+".
        std::size_t at = 0;
        while (at < e.size()) {
            std::size_t end = e.find('+', at);
            std::string part = e.substr(at, end == std::string::npos ? std::string::npos : end - at);
            if (auto open = part.find('('); open != std::string::npos)
                part = part.substr(open + 1, part.find(')') - open - 1);
            cols += (cols.empty() ? "" : ", ") + part;
            at = end == std::string::npos ? e.size() : end + 1;
        }
        Exec(db, "CREATE INDEX " + table + "_" + tag.name + " ON " + table + "(" + cols + ")");
    }
}

Outcome RunPeer(int accounts, double& seconds, double& cpuSeconds)
{
    char tmpl[] = "/tmp/qv_bench_checkrun_sql_XXXXXX";
    const std::string folder = mkdtemp(tmpl);
    sqlite3* db = nullptr;
    sqlite3_open((folder + "/peer.sqlite").c_str(), &db);
    Exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
    for (const char* t : {"INVESTOR", "SERVFILE", "CHK_FILE", "CHK_HIST", "COMPANY", "TEMPCHK"})
        CreateLike(db, t);
    const std::vector<std::string> chkCols = Columns("CHK_FILE"), histCols = Columns("CHK_HIST"),
                                   tempCols = Columns("TEMPCHK");
    // ---- the same folder
    Exec(db, "BEGIN");
    sqlite3_stmt* st = Prepare(db, "INSERT INTO INVESTOR(INV_NUM, INV_NAME, ONECHECK, DIRECT_DEP, I_BK_ABA, I_BK_ACCT,"
                                   " I_BK_TCODE) VALUES(?,?,?,?,?,?,?)");
    for (int j = 0; j < kInvestors; ++j) {
        const std::string inv = Inv(j), name = "INVESTOR " + std::to_string(j), acct = "9876 " + std::to_string(j);
        sqlite3_bind_text(st, 1, inv.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 3, j % 10 == 0);
        sqlite3_bind_int(st, 4, j % 2 == 0);
        sqlite3_bind_text(st, 5, j % 2 == 0 ? "222000037" : "", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 6, j % 2 == 0 ? acct.c_str() : "", -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 7, j % 2 == 0 ? "22" : "", -1, SQLITE_STATIC);
        Step(db, st);
    }
    sqlite3_finalize(st);
    Exec(db, "INSERT INTO COMPANY(CO_NAME, CHK_NUM) VALUES('TEST SERVICING CO', " + std::to_string(kFirstCheck) + ")");
    st = Prepare(db, "INSERT INTO SERVFILE(ACCOUNT, PMT_NUM, PMT_NUM_2, DATE_DUE, DATE_REC, HOLD_DATE, AMT_REC, PRINTED,"
                     " POSTED, COMMENTS) VALUES(?,?,0,?,?,?,102861,?,1,?)");
    for (int p = 1; p <= 12; ++p)
        for (int i = 0; i < accounts; ++i) {
            const std::string a = Account(i), d = Dtos(MonthDate(p - 1));
            sqlite3_bind_text(st, 1, a.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(st, 2, p);
            for (int k = 3; k <= 5; ++k)
                sqlite3_bind_text(st, k, d.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(st, 6, p < 12 && !NsfRow(i, p));
            sqlite3_bind_text(st, 7, NsfRow(i, p) ? "NSF Adjustment" : "", -1, SQLITE_STATIC);
            Step(db, st);
        }
    sqlite3_finalize(st);
    auto entryInsert = [&](const char* table) {
        return Prepare(db, std::string("INSERT INTO ") + table +
                               "(ACCOUNT, INV_NUM, BORR_LNAME, PMT_NUM, PMT_NUM_2, HOLD_DATE, I_PAID_TO, TOTAL_CHK,"
                               " INTEREST, PRINCIPAL, SRVC_FEE, OTHER_FEES, INV_PRCT, COMMENTS, USER, CHK_NUM, CHK_DATE,"
                               " CHK_PAID, SRVC_FEE_P, SRVC_FEE_D, SVCDIF_FEE, INV_PPP, LATE_FEE, ADVANCE)"
                               " VALUES(?,?,?,?,0,?,?,?,?,?,?,?,?,?,'ADMIN',?,?,?,?,?,0,0,0,0)");
    };
    auto bindEntry = [&](sqlite3_stmt* s, const Entry& e, int m, bool paid, long chkNum) {
        const std::string d = Dtos(MonthDate(m)), name = "Borrower" + e.account.substr(1);
        sqlite3_bind_text(s, 1, e.account.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 2, e.inv.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 3, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(s, 4, m + 1);
        sqlite3_bind_text(s, 5, d.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 6, d.c_str(), -1, SQLITE_TRANSIENT);
        const long long amounts[] = {e.total, e.interest, e.principal, e.fee, e.otherFees};
        for (int k = 0; k < 5; ++k)
            sqlite3_bind_int64(s, 7 + k, amounts[k]);
        sqlite3_bind_double(s, 12, e.inv < Inv(500) ? 0.6 : 0.4);
        sqlite3_bind_text(s, 13, e.comments.c_str(), -1, SQLITE_TRANSIENT);
        if (paid) {
            sqlite3_bind_int64(s, 14, chkNum);
            sqlite3_bind_text(s, 15, d.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(s, 16, 1);
            sqlite3_bind_int(s, 17, 1);
            sqlite3_bind_text(s, 18, d.c_str(), -1, SQLITE_TRANSIENT);
        } else {
            for (int k = 14; k <= 18; ++k)
                sqlite3_bind_null(s, k);
            sqlite3_bind_int(s, 16, 0);
            sqlite3_bind_int(s, 17, 0);
        }
        Step(db, s);
    };
    st = entryInsert("CHK_HIST");
    for (int m = 0; m < kPaidMonths; ++m)
        for (int i = 0; i < accounts; ++i)
            for (int s = 0; s < 2; ++s)
                bindEntry(st, EntryOf(i, s, m), m, true, 10000 + m * kInvestors + InvestorOf(i, s));
    sqlite3_finalize(st);
    st = entryInsert("CHK_FILE");
    for (int i = 0; i < accounts; ++i)
        for (int s = 0; s < 2; ++s)
            bindEntry(st, EntryOf(i, s, kPaidMonths), kPaidMonths, false, 0);
    sqlite3_finalize(st);
    Exec(db, "COMMIT");
    Exec(db, "ANALYZE");
    const long long historyBefore = [&] {
        sqlite3_stmt* q = Prepare(db, "SELECT max(rowid) FROM CHK_HIST");
        sqlite3_step(q);
        const long long r = sqlite3_column_int64(q, 0);
        sqlite3_finalize(q);
        return r;
    }();

    // ---- numbering: one commit
    const std::string hold = Dtos(kHoldDate), checkDate = Dtos(kCheckDate);
    const auto start = std::chrono::steady_clock::now();
    const double cpu = bench::CpuNow();
    Exec(db, "BEGIN");
    sqlite3_stmt* walk = Prepare(db, "SELECT rowid, INV_NUM, COMMENTS, HOLD_DATE FROM CHK_FILE INDEXED BY CHK_FILE_INV_NUM"
                                     " ORDER BY INV_NUM, ACCOUNT");
    sqlite3_stmt* investor = Prepare(db, "SELECT ONECHECK, DIRECT_DEP, I_BK_ABA, I_BK_ACCT, I_BK_TCODE FROM INVESTOR"
                                         " WHERE INV_NUM = ?");
    sqlite3_stmt* number = Prepare(db, "UPDATE CHK_FILE SET CHK_NUM = ?, CHK_DATE = ?, CHK_PAID = 1, DIRECT_DEP = ?"
                                       " WHERE rowid = ?");
    sqlite3_stmt* row = Prepare(db, "SELECT " + Cols(chkCols) + " FROM CHK_FILE WHERE rowid = ?");
    std::vector<std::string> tempShared;  // the entry's columns the work table has
    for (const std::string& c : tempCols)
        for (const std::string& k : chkCols)
            if (c == k)
                tempShared.push_back(c);
    const std::vector<std::string> bankCols{"TR_BKNAME", "TR_BKSTRET", "TR_BKID", "TR_BKIDM", "TR_BKCODE",
                                            "TRCKG_ACCT", "TR_BKCITY", "TR_BKBRNCH", "TR_ACCTDEF", "ONECHECK"};
    std::vector<std::string> tempInsertCols = tempShared;
    tempInsertCols.insert(tempInsertCols.end(), bankCols.begin(), bankCols.end());
    sqlite3_stmt* temp = Prepare(db, "INSERT INTO TEMPCHK(" + Cols(tempInsertCols) + ") VALUES(" +
                                         Join(tempInsertCols, ", ", "?") + ")");
    std::vector<int> sharedAt;
    for (const std::string& c : tempShared)
        for (std::size_t k = 0; k < chkCols.size(); ++k)
            if (chkCols[k] == c)
                sharedAt.push_back(static_cast<int>(k));
    long n = kFirstCheck;
    std::string current;
    int lines = 0;
    bool first = true;
    while (sqlite3_step(walk) == SQLITE_ROW) {
        const std::string inv = Text(walk, 1);
        if (first)  // the first check takes the first number
            current = inv;
        first = false;
        if (Text(walk, 3) > hold)
            continue;
        const sqlite3_int64 rowid = sqlite3_column_int64(walk, 0);
        const int size = Text(walk, 2).rfind("P:", 0) == 0 ? 2 : 1;
        lines += size;
        sqlite3_bind_text(investor, 1, inv.c_str(), -1, SQLITE_TRANSIENT);
        const bool found = sqlite3_step(investor) == SQLITE_ROW;
        const bool oneCheck = found && sqlite3_column_int(investor, 0);
        const bool ach = found && sqlite3_column_int(investor, 1) && !Text(investor, 2).empty();
        sqlite3_reset(investor);
        bool held = false;
        if (inv != current) {
            ++n;
            current = inv;
            lines = size;
        } else if (lines > 13) {
            if (oneCheck) {
                held = true;
            } else {
                ++n;
                lines = size;
            }
        }
        sqlite3_bind_int64(number, 1, n);
        sqlite3_bind_text(number, 2, checkDate.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(number, 3, ach);
        sqlite3_bind_int64(number, 4, rowid);
        Step(db, number);
        sqlite3_bind_int64(row, 1, rowid);
        sqlite3_step(row);
        int k = 1;
        for (int at : sharedAt)
            sqlite3_bind_value(temp, k++, sqlite3_column_value(row, at));
        for (const char* v : {"FIRST TEST BANK", "", "123456780", "123456780", "", "1234 5678 9012", ", ", "", ""})
            sqlite3_bind_text(temp, k++, v, -1, SQLITE_STATIC);
        sqlite3_bind_int(temp, k, held);
        Step(db, temp);
        sqlite3_reset(row);
    }
    for (sqlite3_stmt* s : {walk, investor, number, row, temp})
        sqlite3_finalize(s);
    Exec(db, "COMMIT");
    ++n;

    // ---- paying: one commit
    Exec(db, "BEGIN");
    long long srvc = 0, svcdif = 0, other = 0;
    struct Collect {
        sqlite3_int64 rowid;
        std::string account;
        int pmt;
    };
    std::vector<Collect> collect;
    sqlite3_stmt* fees = Prepare(db, "SELECT rowid, SRVC_FEE, SVCDIF_FEE, OTHER_FEES, ACCOUNT, PMT_NUM FROM CHK_FILE"
                                     " WHERE CHK_PAID AND NOT SRVC_FEE_P");
    while (sqlite3_step(fees) == SQLITE_ROW) {
        srvc += sqlite3_column_int64(fees, 1);
        svcdif += sqlite3_column_int64(fees, 2);
        other += sqlite3_column_int64(fees, 3);
        collect.push_back({sqlite3_column_int64(fees, 0), Text(fees, 4), sqlite3_column_int(fees, 5)});
    }
    sqlite3_finalize(fees);
    const long long feeTotal = srvc + svcdif + other;
    const long broker = feeTotal != 0 ? n : 0;
    sqlite3_stmt* mark = Prepare(db, "UPDATE CHK_FILE SET SRVC_FEE_P = 1, SRVC_FEE_D = ?, SRVC_FEE_C = ? WHERE rowid = ?");
    sqlite3_stmt* printed = Prepare(db, "UPDATE SERVFILE SET PRINTED = 1 WHERE ACCOUNT = ? AND PMT_NUM = ? AND NOT PRINTED");
    for (const Collect& c : collect) {
        sqlite3_bind_text(mark, 1, checkDate.c_str(), -1, SQLITE_TRANSIENT);
        if (broker)
            sqlite3_bind_int64(mark, 2, broker);
        else
            sqlite3_bind_null(mark, 2);
        sqlite3_bind_int64(mark, 3, c.rowid);
        Step(db, mark);
        sqlite3_bind_text(printed, 1, c.account.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(printed, 2, c.pmt);
        Step(db, printed);
    }
    sqlite3_finalize(mark);
    sqlite3_finalize(printed);
    if (broker) {
        st = Prepare(db, "INSERT INTO CHK_FILE(INV_NUM, ACCOUNT, COMMENTS, USER, CHK_NUM, SRVC_FEE, SVCDIF_FEE,"
                         " OTHER_FEES, TOTAL_CHK, CHK_PAID, SRVC_FEE_P, SRVC_FEE_D, CHK_DATE, HOLD_DATE)"
                         " VALUES('BROKER', 'FEES', 'SERVICING FEES', 'ADMIN', ?, ?, ?, ?, ?, 1, 1, ?, ?, ?)");
        sqlite3_bind_int64(st, 1, broker);
        sqlite3_bind_int64(st, 2, srvc);
        sqlite3_bind_int64(st, 3, svcdif);
        sqlite3_bind_int64(st, 4, other);
        sqlite3_bind_int64(st, 5, feeTotal);
        sqlite3_bind_text(st, 6, checkDate.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 7, checkDate.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 8, hold.c_str(), -1, SQLITE_TRANSIENT);
        Step(db, st);
        sqlite3_finalize(st);
        ++n;
    }
    st = Prepare(db, "UPDATE SERVFILE SET PRINTED = 1 WHERE upper(substr(COMMENTS, 1, 9)) IN ('NSF ADJUS', 'REPAY NSF')"
                     " AND HOLD_DATE <= ? AND NOT PRINTED");
    sqlite3_bind_text(st, 1, hold.c_str(), -1, SQLITE_TRANSIENT);
    Step(db, st);
    sqlite3_finalize(st);
    std::vector<std::string> histShared;
    std::vector<int> histAt;
    for (const std::string& c : histCols)
        for (std::size_t k = 0; k < chkCols.size(); ++k)
            if (chkCols[k] == c) {
                histShared.push_back(c);
                histAt.push_back(static_cast<int>(k));
            }
    walk = Prepare(db, "SELECT rowid, " + Cols(chkCols) + " FROM CHK_FILE INDEXED BY CHK_FILE_INV_NUM"
                       " WHERE CHK_PAID AND SRVC_FEE_P ORDER BY INV_NUM, ACCOUNT");
    sqlite3_stmt* add = Prepare(db, "INSERT INTO CHK_HIST(" + Cols(histShared) + ") VALUES(" +
                                        Join(histShared, ", ", "?") + ")");
    sqlite3_stmt* del = Prepare(db, "DELETE FROM CHK_FILE WHERE rowid = ?");
    std::vector<int> amountAt;
    for (const char* f : {"TOTAL_CHK", "OTHER_FEES", "SRVC_FEE", "SVCDIF_FEE", "INTEREST", "PRINCIPAL", "LATE_FEE",
                          "INV_PPP", "ADVANCE"})
        for (std::size_t k = 0; k < chkCols.size(); ++k)
            if (chkCols[k] == f)
                amountAt.push_back(static_cast<int>(k) + 1);
    while (sqlite3_step(walk) == SQLITE_ROW) {
        bool zero = true;
        for (int at : amountAt)
            zero = zero && sqlite3_column_double(walk, at) == 0;
        if (!zero) {
            int k = 1;
            for (int at : histAt)
                sqlite3_bind_value(add, k++, sqlite3_column_value(walk, at + 1));
            Step(db, add);
        }
        sqlite3_bind_int64(del, 1, sqlite3_column_int64(walk, 0));
        Step(db, del);
    }
    for (sqlite3_stmt* s : {walk, add, del})
        sqlite3_finalize(s);
    Exec(db, "UPDATE COMPANY SET CHK_NUM = " + std::to_string(n) + ", CHK_DATE = '" + checkDate + "'");
    Exec(db, "COMMIT");
    seconds = bench::Seconds(start);
    cpuSeconds = bench::CpuSince(cpu);

    Outcome o;
    auto one = [&](const std::string& sql) {
        sqlite3_stmt* q = Prepare(db, sql);
        sqlite3_step(q);
        const long long v = sqlite3_column_int64(q, 0);
        sqlite3_finalize(q);
        return v;
    };
    o.workRows = static_cast<int>(one("SELECT count(*) FROM TEMPCHK"));
    o.checks = static_cast<int>(one("SELECT count(DISTINCT CHK_NUM) FROM TEMPCHK"));
    o.checkCents = one("SELECT total(TOTAL_CHK) FROM TEMPCHK");
    o.feeCents = one("SELECT total(TOTAL_CHK) FROM CHK_HIST WHERE INV_NUM = 'BROKER'");
    o.historyRows = static_cast<int>(one("SELECT count(*) FROM CHK_HIST WHERE INV_NUM <> 'BROKER' AND rowid > " +
                                         std::to_string(historyBefore)));
    o.pendingLeft = static_cast<int>(one("SELECT count(*) FROM CHK_FILE"));
    o.printed = static_cast<int>(one("SELECT count(*) FROM SERVFILE WHERE PRINTED"));
    o.nextCheck = static_cast<long>(one("SELECT CHK_NUM FROM COMPANY"));
    sqlite3_close(db);
    std::filesystem::remove_all(folder);
    return o;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::QuietPrompt quiet;
    ui::installPrompt(&quiet);
    std::vector<double> ours;
    int rc = 0;
    const std::vector<int> sizes = bench::Sizes();
    for (int n : sizes) {
        Times t;
        double peer = 0, peerCpu = 0;
        const Outcome b = RunPeer(n, peer, peerCpu);
        const Outcome a = RunEngine(n, t);
        std::printf("accounts %d:\n", n);
        Print("ours", a);
        Print("peer", b);
        if (!(a == b) || a.checks == 0 || a.historyRows == 0) {
            std::printf("FAILED: the outcomes differ at %d accounts\n", n);
            rc = 1;
        }
        std::printf("figure checkrun_numbering_%d: %.3f s\n", n, t.numbering);
        std::printf("figure checkrun_paying_%d: %.3f s\n", n, t.paying);
        std::printf("figure checkrun_pdf_%d: %.3f s\n", n, t.pdf);
        std::printf("figure checkrun_table_%d: %.3f s\n", n, t.table());
        std::printf("figure checkrun_table_sqlite_%d: %.3f s\n", n, peer);
        std::printf("ratio checkrun_table_%d: %.2f\n", n, t.table() / peer);
        std::printf("cpu checkrun_table_%d: %.3f s (numbering %.3f, paying %.3f), peer %.3f s, ratio %.2f\n", n,
                    t.cpuTable(), t.cpuNumbering, t.cpuPaying, peerCpu, t.cpuTable() / peerCpu);
        ours.push_back(t.table());
        std::fflush(stdout);
    }
    if (ours.size() == 2 && ours[0] > 0)
        std::printf("ratio checkrun_table_growth: %.2f (sizes %.1fx)\n", ours[1] / ours[0],
                    double(sizes[1]) / sizes[0]);
    return rc;
}
