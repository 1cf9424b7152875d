// A month's posting through the payment import: a lockbox file of one payment per loan posted by
// servicing::ImportPaymentBatch (each payment and the removal of its work row one transaction),
// on folders of 10,000 and 50,000 loans (a borrower, a loan, two investor shares and 12 posted
// payments each), against a SQLite program doing the same row work (WAL, synchronous=NORMAL, one
// commit per payment) in the same run. Both must post every payment and write the same number of
// payment rows and check entries (the run fails otherwise). Prints `figure posting_<n>: <s> s`,
// `figure posting_sqlite_<n>: <s> s`, `ratio posting_<n>: <x>`, the same of the processor time
// (`figure posting_cpu_<n>`, ...) and the growth from the first size
// to the last, `ratio posting_growth: <x>` (5.0 is linear from 10,000 to 50,000).
//
// QV_BENCH_SIZES="10000,50000" chooses the sizes; QV_BENCH_KEEP=<dir> keeps the data folders there
// (<dir>/<loans>, to compare the tables two builds leave). QV_BENCH_SYNC=1 turns synchronous writes on
// for ours (Database/SyncWrites) and synchronous=FULL for the peer.
#include "core/DataFolder.h"
#include "core/DataMod.h"
#include "core/Main.h"
#include "core/UserNames.h"
#include "servicing/PaymentImport.h"
#include "LoanFolder.h"
#include "QuietPrompt.h"
#include "ui/Prompt.h"
#include "xbase/Table.h"

#include <QApplication>

#include <sqlite3.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <stdlib.h>
#include <time.h>

namespace {

// Times the posting of one payment per loan through the import's own code and through an SQLite
// program, then compares both the speed and the rows left behind. For each size the benchmark body
// first has the engine, then the peer, build its own temporary folder, fill it from the same
// account, investor and share helpers, and post with the clocks running around the posting alone.
// Each side returns an Outcome, and the two are compared before the figures are printed. The
// engine's run depends on process-wide state, namely the data path, the Data pointer, the sync
// switch and the installed prompt, so these are set before posting. The Data pointer is cleared,
// the sync switch turned off and the old prompt put back afterwards.
constexpr int kPriorPayments = 12;

// Uses the steady clock, so a change of the system time during a long run cannot distort the
// figure.
double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The processor time of this thread (user and system): steadier than the wall time on a machine
// others share.
double CpuSeconds()
{
    // The clock covers the calling thread alone, so work done on another thread would show in the
    // wall time but not here. Only the difference of two readings on the same thread means
    // anything.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The order given is the order run, and the growth ratio divides the last size's time by the
// first's, so list the sizes from small to large. "10000,50000" yields {10000, 50000}; text that
// is not a number becomes 0 through atoi.
std::vector<int> Sizes()
{
    const char* s = std::getenv("QV_BENCH_SIZES");
    std::vector<int> out;
    std::stringstream in(s ? s : "10000,50000");
    for (std::string n; std::getline(in, n, ',');)
        out.push_back(std::atoi(n.c_str()));
    return out;
}

bool SyncOn()
{
    const char* s = std::getenv("QV_BENCH_SYNC");
    return s && *s == '1';
}

// Adding 100000 keeps the accounts at six digits for up to 900,000 loans, so their text order is
// also their number order: loan 0 is L100000, loan 49999 is L149999.
std::string Account(int i)
{
    return "L" + std::to_string(100000 + i);
}

// Spreads the shares over 800 investors: k = 0 gives INV0 to INV399 and k = 1 gives INV400 to
// INV799, so the two shares of a loan never have the same investor. Loan 401 gets INV1 and INV401.
// At 10,000 loans each investor holds 25 shares.
std::string Investor(int loan, int k)
{
    return "INV" + std::to_string(k * 400 + loan % 400);
}

// Index k picks the same investor in both arrays. Each fraction is the amount over the 100,000
// loan (60000 / 100000 = 0.6) and the two add up to 1, so a change to one array needs the matching
// change to the other.
const char* const kAmounts[] = {"60000", "40000"};
const double kShares[] = {0.6, 0.4};

// What a posting left: every run must agree with the peer's.
struct Outcome {
    int posted = 0;
    long paymentRows = 0;   // payment rows added
    long entries = 0;       // check entries added
    long workLeft = 0;      // work rows not posted
    // The defaulted comparison covers each field, so a field added to Outcome must be filled by
    // both RunEngine and RunPeer or the runs will be reported as different.
    bool operator==(const Outcome&) const = default;
};

void PrintOutcome(const char* who, const Outcome& o)
{
    std::printf("%s: %d payments posted, %ld payment rows, %ld check entries, %ld work rows left\n", who, o.posted,
                o.paymentRows, o.entries, o.workLeft);
}

// Builds the engine's side of the data. FillPeer writes the same numbers of borrowers, loans,
// shares and earlier payments, so a change to the counts or amounts here belongs there too.
void FillFolder(const std::string& folder, int loans)
{
    // The folder has to be laid out first, because the four tables are then opened in it by name.
    core::LayOutDataFolder(folder);
    xbase::Table b(core::FileInFolder(folder, "BORROWER.DBF"));
    xbase::Table l(core::FileInFolder(folder, "LOAN.DBF"));
    xbase::Table s(core::FileInFolder(folder, "SHARE.DBF"));
    xbase::Table sf(core::FileInFolder(folder, "SERVFILE.DBF"));
    for (xbase::Table* t : {&b, &l, &s, &sf})
        t->open(xbase::OpenMode::Exclusive);
    for (int i = 0; i < loans; ++i) {
        const std::string account = Account(i);
        b.append();
        b.setString("ACCOUNT", account);
        b.setString("L_NAME", "Borrower" + std::to_string(i));
        b.post();
        l.append();
        l.setString("ACCOUNT", account);
        // The amounts go in as parsed decimal text, not as doubles, so 1028.61 does not pass
        // through a binary fraction here.
        l.setCurrency("LOANAMT", base::Currency::parse("100000"));
        l.setCurrency("REM_BAL", base::Currency::parse("100000"));
        l.setFloat("RATE", 12);
        l.setCurrency("PAYMENT", base::Currency::parse("1028.61"));
        l.setString("TYPE_LOAN", "A");
        l.setString("PER_PERIOD", "Monthly");
        l.setString("LOAN_STAT", "C");
        l.setDate("DATE_FUND", base::Date::fromYmd(2023, 1, 1));
        l.setDate("DATE_PMT_1", base::Date::fromYmd(2024, 3, 1));
        l.post();
        for (int k = 0; k < 2; ++k) {
            s.append();
            s.setString("ACCOUNT", account);
            s.setString("INV_NUM", Investor(i, k));
            s.setCurrency("AMT_INVEST", base::Currency::parse(kAmounts[k]));
            s.setFloat("PRCT_SHARE", kShares[k]);
            s.setDate("DATE_IN", base::Date::fromYmd(2023, 1, 1));
            s.post();
        }
        // A year of payments posted before: the newest carries the mark and the next due date.
        for (int p = 1; p <= kPriorPayments; ++p) {
            sf.append();
            sf.setString("ACCOUNT", account);
            sf.setCurrency("AMT_REC", base::Currency::parse("1028.61"));
            sf.setDate("DATE_REC", base::Date::fromYmd(2023, 1 + p / 12, 1 + p % 12 == 0 ? 1 : 5));
            // The division carries the year and the remainder gives the month. For p = 11 the due
            // date is 2023-12-01 and the next one 2024-01-01; for p = 12 they are 2024-01-01 and
            // 2024-02-01.
            sf.setDate("DATE_DUE", base::Date::fromYmd(2023 + p / 12, 1 + p % 12, 1));
            sf.setDate("NEXT_DUE", base::Date::fromYmd(2023 + (p + 1) / 12, 1 + (p + 1) % 12, 1));
            sf.setInteger("PMT_NUM", p);
            sf.setCurrency("NEW_BAL", base::Currency::parse("100000"));
            sf.setBoolean("POSTED", true);
            sf.setBoolean("PRINTED", true);
            // Only payment 12 carries the mark, so each account starts with exactly one marked
            // row, and it is the newest.
            sf.setBoolean("LAST_REC", p == kPriorPayments);
            sf.setString("LOAN_STAT", "C");
            sf.post();
        }
    }
    // Binary mode keeps the written \r\n as it is on every platform. The stream is closed when
    // this function returns, so the file is complete before RunEngine reads it.
    std::ofstream csv(folder + "/lockbox.csv", std::ios::binary);
    csv << "LOCKBOX,ACCOUNT,AMT_REC,CHK_NUM,DATE_REC,COMMENTS\r\n";
    for (int i = 0; i < loans; ++i)
        csv << "LB," << Account(i) << ",1028.61," << 5000 + i << ",03/05/2024,\r\n";
}

long Rows(const std::string& folder, const char* table)
{
    xbase::Table t(core::FileInFolder(folder, table));
    t.open(xbase::OpenMode::ReadOnly);
    return static_cast<long>(t.recordCount());
}

// Returns the wall and processor time of the import through the two references and the row counts
// as the result. Filling the folder, reading the lockbox file and counting the rows all stay
// outside the timed part.
Outcome RunEngine(int loans, double& seconds, double& cpu)
{
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/qv_bench_posting_XXXXXX";
    const std::string folder = mkdtemp(tmpl);
    FillFolder(folder, loans);
    // The fill has already written payments (120,000 of them for 10,000 loans), so the rows added
    // are found as the difference between the counts before and after.
    const long paymentsBefore = Rows(folder, "SERVFILE.DBF");
    const long entriesBefore = Rows(folder, "CHK_FILE.DBF");
    TfrmMain::SetDataPath(folder);
    Outcome o;
    // The switch is shared by the whole process. It is set after the fill, so it governs the
    // import, and it is turned off again below so that the next size's fill does not run with it
    // on.
    xbase::durability().sync = SyncOn();
    {
        TData data;
        data.Connect(folder);
        // The global points at a local object, so it must be cleared before this block ends and
        // data is destroyed.
        Data = &data;
        data.UserName = "ADMIN";
        data.UserLevel = 5;
        // The work table's name is derived from the user name, so UserName has to be set before
        // this line.
        const std::string work = folder + "/" + core::TempTableName(data.UserName) + ".DBF";
        const servicing::PaymentFileReading r = servicing::ReadPaymentFile(folder + "/lockbox.csv", work);
        xbase::Table t(work);
        t.open();
        const auto start = std::chrono::steady_clock::now();
        const double cpu0 = CpuSeconds();
        const servicing::ImportRunOutcome run =
            servicing::ImportPaymentBatch(data, t, r.header.headers, r.header.lockboxType, nullptr);
        seconds = Seconds(start);
        cpu = CpuSeconds() - cpu0;
        // A stopped import is only reported here. The run goes on to count what was left, and the
        // caller then sees that fewer payments were posted than there are loans.
        if (!run.complete)
            std::printf("the import stopped: %s\n", run.message.c_str());
        o.posted = run.posted;
        // What remains in the work table is counted by walking it while it is still open; after a
        // full posting no rows should be left.
        long left = 0;
        for (t.first(); !t.eof(); t.next())
            ++left;
        o.workLeft = left;
        t.close();
        Data = nullptr;
    }
    xbase::durability().sync = false;
    o.paymentRows = Rows(folder, "SERVFILE.DBF") - paymentsBefore;
    o.entries = Rows(folder, "CHK_FILE.DBF") - entriesBefore;
    bench::RemoveFolder(folder, loans);
    return o;
}

// ---- the peer ----------------------------------------------------------------------------------

void Exec(sqlite3* db, const char* sql)
{
    // sqlite3_exec allocates the message, so it is released with sqlite3_free. An error ends the
    // whole program with code 2, since figures from a half-done peer would mean nothing.
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s\n", error ? error : "?");
        sqlite3_free(error);
        std::exit(2);
    }
}

// Owns one prepared statement and finalizes it when it goes out of scope. Pass it by reference,
// because a copy would finalize the same handle twice. Parameters count from 1 and columns from 0,
// as in SQLite itself. The binders return the object so that a row can be bound and run in one
// chain.
struct Stmt {
    Stmt(sqlite3* db, const char* sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "sqlite: %s: %s\n", sql, sqlite3_errmsg(db));
            std::exit(2);
        }
    }
    ~Stmt() { sqlite3_finalize(s); }
    Stmt& text(int i, const std::string& v)
    {
        // SQLITE_TRANSIENT makes SQLite take its own copy, which allows temporaries such as a
        // string joined in the call. A length of -1 means the text is read up to its terminating
        // zero.
        sqlite3_bind_text(s, i, v.c_str(), -1, SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& integer(int i, sqlite3_int64 v)
    {
        sqlite3_bind_int64(s, i, v);
        return *this;
    }
    Stmt& real(int i, double v)
    {
        sqlite3_bind_double(s, i, v);
        return *this;
    }
    // True while a row is ready to read. The statement stays active afterwards, so the caller must
    // call reset() before binding it again.
    bool row() { return sqlite3_step(s) == SQLITE_ROW; }
    void run()
    {
        const int rc = sqlite3_step(s);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
            std::fprintf(stderr, "sqlite step: %s\n", sqlite3_errmsg(sqlite3_db_handle(s)));
            std::exit(2);
        }
        // A statement has to be reset before it can be bound again, so this leaves it ready for
        // the next row. The bound values survive a reset, so a parameter that is not bound again
        // keeps its last value.
        sqlite3_reset(s);
    }
    void reset() { sqlite3_reset(s); }
    sqlite3_int64 col(int i) const { return sqlite3_column_int64(s, i); }
    double colReal(int i) const { return sqlite3_column_double(s, i); }
    std::string colText(int i) const
    {
        // SQLite's pointer lasts only until the next step, reset or finalize, so the text is
        // copied out. A NULL column comes back as an empty string.
        const unsigned char* t = sqlite3_column_text(s, i);
        return t ? reinterpret_cast<const char*>(t) : std::string();
    }
    sqlite3_stmt* s = nullptr;
};

void FillPeer(sqlite3* db, int loans)
{
    // The secondary indexes are part of the measured work: each new payment row updates two of
    // them, each check entry two and each undo row one.
    Exec(db, "CREATE TABLE borrower(account TEXT PRIMARY KEY, l_name TEXT, f_name TEXT, addr TEXT);"
             "CREATE TABLE loan(account TEXT PRIMARY KEY, loanamt REAL, rem_bal REAL, rate REAL, payment REAL,"
             " type_loan TEXT, per_period TEXT, loan_stat TEXT, ach INTEGER, date_fund TEXT, date_pmt_1 TEXT,"
             " date_due TEXT, int_paid_2 TEXT, notesel_r REAL, days_in INTEGER, pmt_num INTEGER);"
             "CREATE TABLE share(id INTEGER PRIMARY KEY, account TEXT, inv_num TEXT, amt_invest REAL,"
             " prct_share REAL, date_in TEXT, princ_bal REAL);"
             "CREATE INDEX share_account ON share(account);"
             "CREATE TABLE servfile(id INTEGER PRIMARY KEY, account TEXT, borr_lname TEXT, amt_rec REAL,"
             " bank_num TEXT, date_rec TEXT, dep_date TEXT, hold_date TEXT, comments TEXT, old_bal REAL,"
             " amt_due REAL, date_due TEXT, next_due TEXT, pmt_num INTEGER, int_paid_2 TEXT, interest REAL,"
             " principal REAL, new_bal REAL, notesel_pb REAL, posted INTEGER, printed INTEGER, loan_stat TEXT,"
             " last_rec INTEGER);"
             "CREATE INDEX servfile_account ON servfile(account);"
             "CREATE INDEX servfile_date ON servfile(date_rec);"
             "CREATE TABLE chkfile(id INTEGER PRIMARY KEY, inv_num TEXT, account TEXT, pmt_num INTEGER,"
             " chk_amt REAL, interest REAL, principal REAL, srvc_fee REAL, date_rec TEXT, printed INTEGER);"
             "CREATE INDEX chkfile_inv ON chkfile(inv_num);"
             "CREATE INDEX chkfile_account ON chkfile(account);"
             "CREATE TABLE postundo(id INTEGER PRIMARY KEY, account TEXT, pmt_num INTEGER, tbl TEXT,"
             " field TEXT, value TEXT, recno INTEGER);"
             "CREATE INDEX postundo_account ON postundo(account);"
             "CREATE TABLE audit(id INTEGER PRIMARY KEY, user TEXT, kind TEXT, entry TEXT, stamp TEXT);"
             "CREATE TABLE work(id INTEGER PRIMARY KEY, lockbox TEXT, account TEXT, amt_rec TEXT, chk_num TEXT,"
             " date_rec TEXT, comments TEXT);");
    // One transaction holds the whole fill; without it each insert would be a commit of its own.
    // The tables must already exist here, because preparing the statements below checks their
    // names.
    Exec(db, "BEGIN");
    Stmt b(db, "INSERT INTO borrower(account, l_name) VALUES(?, ?)");
    Stmt l(db, "INSERT INTO loan(account, loanamt, rem_bal, rate, payment, type_loan, per_period, loan_stat, ach,"
               " date_fund, date_pmt_1) VALUES(?, 100000, 100000, 12, 1028.61, 'A', 'Monthly', 'C', 1,"
               " '2023-01-01', '2024-03-01')");
    Stmt s(db, "INSERT INTO share(account, inv_num, amt_invest, prct_share, date_in) VALUES(?, ?, ?, ?, '2023-01-01')");
    Stmt sf(db, "INSERT INTO servfile(account, amt_rec, date_rec, date_due, next_due, pmt_num, new_bal, posted,"
                " printed, last_rec, loan_stat) VALUES(?, 1028.61, '2023-01-05', '2023-02-01', '2023-03-01', ?,"
                " 100000, 1, 1, ?, 'C')");
    for (int i = 0; i < loans; ++i) {
        const std::string a = Account(i);
        b.text(1, a).text(2, "Borrower" + std::to_string(i)).run();
        l.text(1, a).run();
        for (int k = 0; k < 2; ++k)
            s.text(1, a).text(2, Investor(i, k)).real(3, std::atof(kAmounts[k])).real(4, kShares[k]).run();
        // Writes the same number of earlier payments as FillFolder, with the mark on the last one.
        // The dates are constants, as the peer's posting does not read them.
        for (int p = 1; p <= kPriorPayments; ++p)
            sf.text(1, a).integer(2, p).integer(3, p == kPriorPayments).run();
    }
    Exec(db, "COMMIT");
}

// The row work of one payment as the import does it (counted from the engine's writes): the loan
// and borrower sought by account, the account's payment rows walked for the newest (its mark
// kept), the new payment row written, broken down and posted (three writes), the loan changed
// twice, each share read and written, a check entry added per investor, the undo record's rows,
// the audit row, and the work row removed.
bool PostPeerPayment(sqlite3* db, Stmt& findLoan, Stmt& findBorrower, Stmt& walk, Stmt& mark, Stmt& addPayment,
                     Stmt& updatePayment, Stmt& updateLoan, Stmt& shares, Stmt& updateShare, Stmt& addEntry,
                     Stmt& addUndo, Stmt& addAudit, Stmt& removeWork, sqlite3_int64 workId, const std::string& account,
                     double amount, const std::string& check, const std::string& dateRec)
{
    // Each payment has its own transaction, so the number of commits equals the number of
    // payments. Grouping several would make the peer faster without being the same job.
    Exec(db, "BEGIN");
    findLoan.text(1, account);
    if (!findLoan.row()) {
        // Both early exits reset the statement and roll back, so the connection is ready for
        // another BEGIN. The false result makes RunPeer stop the batch.
        findLoan.reset();
        Exec(db, "ROLLBACK");
        return false;
    }
    const double balance0 = findLoan.colReal(0), payment = findLoan.colReal(1), rate = findLoan.colReal(2);
    findLoan.reset();
    findBorrower.text(1, account);
    const bool borrower = findBorrower.row();
    const std::string name = borrower ? findBorrower.colText(0) : std::string();
    findBorrower.reset();
    if (!borrower) {
        Exec(db, "ROLLBACK");
        return false;
    }
    walk.text(1, account);
    // These starting values serve an account with no earlier payments: the new payment becomes
    // number 1 and the balance is the loan's own. Otherwise the last row walked supplies both,
    // which relies on the query's order by id.
    sqlite3_int64 newest = 0;
    int pmtNum = 0;
    double balance = balance0;
    std::vector<std::pair<sqlite3_int64, bool>> marks;
    while (walk.row()) {
        // The marks are collected first and written after the walk, because SQLite does not define
        // what a running SELECT sees when the rows it reads are updated.
        marks.emplace_back(walk.col(0), walk.col(1) != 0);
        newest = walk.col(0);
        pmtNum = static_cast<int>(walk.col(2));
        balance = walk.colReal(3);
    }
    walk.reset();
    // Writes only the rows whose mark is wrong. With the filled data payment 12 is both the newest
    // and the only one marked, so no update is made here.
    for (const auto& [id, marked] : marks)
        if (marked != (id == newest))
            mark.integer(1, id == newest).integer(2, id).run();
    // Dividing by 1200 turns a yearly percentage into a monthly fraction, and both parts are
    // rounded to cents. For 100,000 at 12 and a payment of 1028.61, interest is 1000.00, principal
    // 28.61 and the new balance 99971.39.
    const double interest = std::round(balance * rate / 1200 * 100) / 100;
    const double principal = std::round((amount - interest) * 100) / 100;
    addPayment.text(1, account).text(2, name).real(3, amount).text(4, check).text(5, dateRec).real(6, balance)
        .real(7, payment).integer(8, pmtNum + 1).real(9, interest).real(10, principal).real(11, balance - principal)
        .run();
    // Must be read before the undo rows go in, since each insert on this connection replaces the
    // last row id.
    const sqlite3_int64 paymentId = sqlite3_last_insert_rowid(db);
    // The breakdown's and the posting's writes of the new row (NOTESEL_PB, posted, status).
    for (int w = 0; w < 3; ++w)
        updatePayment.integer(1, w == 2).integer(2, paymentId).run();
    addUndo.text(1, account).integer(2, pmtNum + 1).text(3, "LOAN").text(4, "NOTESEL_R").text(5, "0").integer(6, 0).run();
    addUndo.text(1, account).integer(2, pmtNum + 1).text(3, "SERVFILE").text(4, "").text(5, "").integer(6, paymentId).run();
    updateLoan.real(1, balance - principal).integer(2, 30).text(3, account).run();
    shares.text(1, account);
    std::vector<std::pair<sqlite3_int64, std::pair<std::string, double>>> found;
    // The shares are read into memory first because the loop below updates the same table.
    while (shares.row())
        found.push_back({shares.col(0), {shares.colText(1), shares.colReal(2)}});
    shares.reset();
    for (const auto& [id, share] : found) {
        // Each share is rounded to cents by itself. Of a principal of 28.61 the two shares get
        // 17.17 and 11.44; of the 1028.61 received, the entries get 617.17 and 411.44. Both pairs
        // add up exactly for these amounts.
        const double part = std::round(share.second * principal * 100) / 100;
        updateShare.real(1, part).integer(2, id).run();
        addEntry.text(1, share.first).text(2, account).integer(3, pmtNum + 1)
            .real(4, std::round(share.second * amount * 100) / 100).real(5, std::round(share.second * interest * 100) / 100)
            .real(6, part).text(7, dateRec).run();
        // The row id is that of the check entry just added, so this has to follow addEntry
        // directly. With two shares a payment leaves four undo rows: loan, payment and two
        // entries.
        addUndo.text(1, account).integer(2, pmtNum + 1).text(3, "CHKFILE").text(4, "").text(5, "")
            .integer(6, sqlite3_last_insert_rowid(db)).run();
    }
    // Repeats the earlier update with the same values on purpose of the count: it is the second of
    // the two loan writes, and dropping it as redundant would lighten the peer's work.
    updateLoan.real(1, balance - principal).integer(2, 30).text(3, account).run();
    addAudit.text(1, "ADMIN").text(2, "POST").text(3, account + " " + check).run();
    // Removed before the commit, so a payment and its work row can never be left half done: either
    // both changes are kept or neither is.
    removeWork.integer(1, workId).run();
    Exec(db, "COMMIT");
    return true;
}

Outcome RunPeer(int loans, double& seconds, double& cpu)
{
    char tmpl[] = "/tmp/qv_bench_posting_sql_XXXXXX";
    const std::string folder = mkdtemp(tmpl);
    sqlite3* db = nullptr;
    sqlite3_open((folder + "/peer.sqlite").c_str(), &db);
    // The journal mode cannot be changed inside a transaction, so this comes before the fill. In
    // WAL mode FULL syncs the log at each commit, while NORMAL leaves the syncing to checkpoints.
    Exec(db, SyncOn() ? "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                      : "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
    FillPeer(db, loans);
    Outcome o;
    {
        // The lockbox file read into the work table, as the import's reading does.
        Exec(db, "BEGIN");
        Stmt w(db, "INSERT INTO work(lockbox, account, amt_rec, chk_num, date_rec, comments) VALUES(?, ?, ?, ?, ?, ?)");
        for (int i = 0; i < loans; ++i)
            w.text(1, "LB").text(2, Account(i)).text(3, "1028.61").text(4, std::to_string(5000 + i)).text(5, "2024-03-05")
                .text(6, "").run();
        Exec(db, "COMMIT");
        // The count runs in a lambda so that its statement is finalized before the clocks start.
        // The check entries need no such count, because the fill leaves chkfile empty.
        const sqlite3_int64 paymentsBefore = [&] {
            Stmt c(db, "SELECT count(*) FROM servfile");
            c.row();
            return c.col(0);
        }();
        const auto start = std::chrono::steady_clock::now();
        const double cpu0 = CpuSeconds();
        // Preparing these statements and reading the work rows fall inside the timed part. Each
        // statement is prepared once and reused for the whole batch.
        Stmt rows(db, "SELECT id, account, amt_rec, chk_num, date_rec FROM work ORDER BY id");
        Stmt findLoan(db, "SELECT rem_bal, payment, rate FROM loan WHERE account = ?");
        Stmt findBorrower(db, "SELECT l_name FROM borrower WHERE account = ?");
        Stmt walk(db, "SELECT id, last_rec, pmt_num, new_bal FROM servfile WHERE account = ? ORDER BY id");
        Stmt mark(db, "UPDATE servfile SET last_rec = ? WHERE id = ?");
        // The plain question marks number on from the highest parameter so far. The first five are
        // 1 to 5, ?5 puts the received date into the two other date columns as well, and the next
        // plain one is 6 (old_bal), up to 11 (new_bal).
        Stmt addPayment(db, "INSERT INTO servfile(account, borr_lname, amt_rec, bank_num, date_rec, dep_date, hold_date,"
                            " comments, old_bal, amt_due, pmt_num, interest, principal, new_bal, posted, printed,"
                            " loan_stat, last_rec) VALUES(?, ?, ?, ?, ?, ?5, ?5, 'Imported', ?, ?, ?, ?, ?, ?, 0, 0,"
                            " 'I', 1)");
        Stmt updatePayment(db, "UPDATE servfile SET posted = ?, notesel_pb = 0 WHERE id = ?");
        Stmt updateLoan(db, "UPDATE loan SET rem_bal = ?, days_in = ?, notesel_r = 0 WHERE account = ?");
        Stmt shares(db, "SELECT id, inv_num, prct_share FROM share WHERE account = ? ORDER BY id");
        Stmt updateShare(db, "UPDATE share SET princ_bal = coalesce(princ_bal, 0) + ? WHERE id = ?");
        Stmt addEntry(db, "INSERT INTO chkfile(inv_num, account, pmt_num, chk_amt, interest, principal, date_rec,"
                          " printed) VALUES(?, ?, ?, ?, ?, ?, ?, 0)");
        Stmt addUndo(db, "INSERT INTO postundo(account, pmt_num, tbl, field, value, recno) VALUES(?, ?, ?, ?, ?, ?)");
        Stmt addAudit(db, "INSERT INTO audit(user, kind, entry, stamp) VALUES(?, ?, ?, datetime('now'))");
        Stmt removeWork(db, "DELETE FROM work WHERE id = ?");
        // The work rows are copied out before posting, since each posting deletes from the table
        // this query reads. colReal turns the stored text amount into a number.
        std::vector<std::tuple<sqlite3_int64, std::string, double, std::string, std::string>> batch;
        while (rows.row())
            batch.emplace_back(rows.col(0), rows.colText(1), rows.colReal(2), rows.colText(3), rows.colText(4));
        rows.reset();
        for (const auto& [id, account, amount, check, date] : batch) {
            if (!PostPeerPayment(db, findLoan, findBorrower, walk, mark, addPayment, updatePayment, updateLoan,
                                 shares, updateShare, addEntry, addUndo, addAudit, removeWork, id, account, amount,
                                 check, date))
                break;
            // Reached only after a commit, so the count is of payments really kept; the first
            // failure ends the batch.
            ++o.posted;
        }
        seconds = Seconds(start);
        cpu = CpuSeconds() - cpu0;
        auto count = [&](const char* sql) {
            Stmt c(db, sql);
            c.row();
            return static_cast<long>(c.col(0));
        };
        o.paymentRows = count("SELECT count(*) FROM servfile") - paymentsBefore;
        o.entries = count("SELECT count(*) FROM chkfile");
        o.workLeft = count("SELECT count(*) FROM work");
    }
    // sqlite3_close refuses while statements are still open, which is why the statements live in
    // the block above. The folder goes only after the database is closed.
    sqlite3_close(db);
    std::filesystem::remove_all(folder);
    return o;
}

void BM_MonthPosting(benchmark::State& state)
{
    bench::QuietPrompt quiet;
    // The prompt is a local object, so the old one must be put back before this function returns.
    ui::Prompt* old = ui::installPrompt(&quiet);
    const std::vector<int> sizes = Sizes();
    std::vector<double> ours;
    bool same = true;
    for (auto _ : state) {
        for (int n : sizes) {
            double a = 0, b = 0, ca = 0, cb = 0;
            const Outcome mine = RunEngine(n, a, ca);
            const Outcome peer = RunPeer(n, b, cb);
            PrintOutcome("ours", mine);
            PrintOutcome("peer", peer);
            // Equal outcomes are not enough, since both sides could stop at the same payment, so
            // the posted count is also held against the number of loans. For 10,000 loans the
            // peer's full result is 10,000 payment rows, 20,000 check entries and no work rows
            // left.
            if (!(mine == peer) || mine.posted != n) {
                std::printf("the outcomes differ at %d loans\n", n);
                same = false;
            }
            // The tag keeps figures taken with synchronous writes under names of their own, such
            // as posting_sync_10000.
            const char* tag = SyncOn() ? "_sync" : "";
            std::printf("figure posting%s_%d: %.3f s\n", tag, n, a);
            std::printf("figure posting%s_sqlite_%d: %.3f s\n", tag, n, b);
            std::printf("ratio posting%s_%d: %.3f\n", tag, n, b > 0 ? a / b : 0.0);
            std::printf("figure posting%s_cpu_%d: %.3f s\n", tag, n, ca);
            std::printf("figure posting%s_sqlite_cpu_%d: %.3f s\n", tag, n, cb);
            std::printf("ratio posting%s_cpu_%d: %.3f\n", tag, n, cb > 0 ? ca / cb : 0.0);
            // Flushed after each size, so that its figures are out before the next, longer one
            // starts.
            std::fflush(stdout);
            ours.push_back(a);
        }
    }
    ui::installPrompt(old);
    // Needs at least two sizes and a first time above zero. Wall times of 2 s and 10 s would print
    // 5.000.
    if (ours.size() > 1 && ours.front() > 0)
        std::printf("ratio posting_growth: %.3f\n", ours.back() / ours.front());
    if (!same)
        state.SkipWithError("the posting's outcome differs from the peer's");
}

} // namespace

// One iteration runs all the sizes. The library's own time also covers building and removing the
// folders, so the printed figures are the ones to compare.
BENCHMARK(BM_MonthPosting)->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char** argv)
{
    // Must be set before the QApplication is made, as the platform is chosen then. The offscreen
    // platform lets the benchmark run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
