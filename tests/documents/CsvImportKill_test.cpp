// A loan CSV batch of 5,000 accounts is one transaction: a child process importing it is killed
// at chosen writes (and, in the long round, at random ones), and the folder the next program
// finds holds either none of the batch, which a second import then writes whole, or all of it,
// which a second import refuses with "already exist." - never some accounts, never an account
// in some of its tables only.
#include "core/DataMod.h"
#include "documents/CsvImport.h"
#include "support/DataFolderFixture.h"
#include "xbase/Table.h"
#include "xbase/WriteFault.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using documents::CsvImportKind;
using documents::ImportRows;

constexpr int Accounts = 5000;

ImportRows Batch()
{
    ImportRows rows;
    rows.columns = {"ACCOUNT",   "F_NAME",     "L_NAME",     "LOANAMT",  "REM_BAL",    "RATE",     "DATE_FUND",
                    "DATE_PMT_1", "DATE_REC",  "INT_PAID_2", "NEXT_PMT", "BALLON_AMT", "BALLON_MOS", "BALLON_DAY",
                    "PAYMENT",   "TERM",       "IMPOUNDAMT", "LATE_PRC", "LATE_CHRG",  "GRACE_DAYS", "APP_VALUE",
                    "BKR_VALUE"};
    for (int r = 0; r < Accounts; ++r) {
        char account[16];
        std::snprintf(account, sizeof account, "K%05d", r);
        std::vector<std::string> v(rows.columns.size());
        v[0] = account;
        v[1] = "Ann";
        v[2] = "Lee";
        v[3] = "150000.00";
        v[5] = "8.125";
        v[6] = "03/01/2024";
        v[15] = "360";
        rows.values.push_back(std::move(v));
        rows.lines.push_back(r + 2);
    }
    return rows;
}

// The import in a child process; its wait status.
int InChild(const std::function<void()>& body)
{
    const pid_t pid = fork();
    if (pid == 0) {
        try {
            body();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "child: %s\n", e.what());
            _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

void Import(const std::string& folder, const ImportRows& rows)
{
    TData d;
    d.Connect(folder);
    d.UserName = "ADMIN";
    const documents::ImportOutcome out = documents::ImportLoanRows(d, rows, CsvImportKind::Loan);
    if (!out.written)
        throw std::runtime_error(out.messages.empty() ? "not written" : out.messages.front());
}

// The rows of a table as the next program finds them.
long Rows(const std::string& folder, const char* table)
{
    xbase::Table t(folder + "/" + table + ".DBF");
    t.open(xbase::OpenMode::Shared);
    long n = 0;
    for (t.first(); !t.eof(); t.next())
        ++n;
    return n;
}

class CsvImportKill : public ::testing::Test {
protected:
    void SetUp() override { rows_ = Batch(); }

    // The writes of the whole import, counted in a child.
    long countWrites()
    {
        const std::string work = copy("count");
        int fds[2];
        if (pipe(fds) != 0)
            return 0;
        const int status = InChild([&] {
            xbase::writefault::countWrites();
            Import(work, rows_);
            const long n = xbase::writefault::writesSoFar();
            if (::write(fds[1], &n, sizeof n) != sizeof n)
                _exit(2);
        });
        long n = 0;
        if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0) || ::read(fds[0], &n, sizeof n) != sizeof n)
            n = 0;
        ::close(fds[0]);
        ::close(fds[1]);
        return n;
    }

    // Kills the import at write k (beyond the last write: lets it end) and imports the file
    // again; how many accounts stood after the kill.
    long killAt(long k, long total)
    {
        SCOPED_TRACE("killed at write " + std::to_string(k));
        const std::string work = copy("work");
        const int status = InChild([&] {
            xbase::writefault::killAtWrite(k, k % 2 == 0);
            Import(work, rows_);
        });
        if (k <= total)
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        else
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        const long loans = Rows(work, "LOAN");
        for (const char* table : {"BORROWER", "PROPERTY", "COMMERC"})
            EXPECT_EQ(Rows(work, table), loans) << table;
        EXPECT_TRUE(loans == 0 || loans == Accounts) << loans << " accounts stand";

        TData d;
        d.Connect(work);
        d.UserName = "ADMIN";
        const documents::ImportOutcome again = documents::ImportLoanRows(d, rows_, CsvImportKind::Loan);
        if (loans == 0) {
            EXPECT_TRUE(again.written);
            EXPECT_EQ(Rows(work, "LOAN"), Accounts);
            EXPECT_EQ(Rows(work, "COMMERC"), Accounts);
        } else {
            EXPECT_FALSE(again.written);
            EXPECT_EQ(again.messages.empty() ? std::string() : again.messages.front(), "Loan #K00000 already exist.");
        }
        return loans;
    }

    std::string copy(const char* name) const
    {
        const std::string to = scratch_.path().toStdString() + "/" + name;
        fs::remove_all(to);
        fs::copy(origin_.path(), to, fs::copy_options::recursive);
        return to;
    }

    qvtest::FixtureFolder origin_;
    QTemporaryDir scratch_;
    ImportRows rows_;
};

TEST_F(CsvImportKill, KilledAtChosenWritesTheBatchStandsWholeOrNotAtAll)
{
    const long total = countWrites();
    ASSERT_GT(total, Accounts);
    bool sawNone = false, sawAll = false;
    // The commit point may be the batch's last write: the run that is not killed stands whole.
    for (long k : {1L, total / 2, total - total / 20, total, total + 1}) {
        const long stood = killAt(k, total);
        sawNone = sawNone || stood == 0;
        sawAll = sawAll || stood == Accounts;
    }
    EXPECT_TRUE(sawNone && sawAll);
}

TEST_F(CsvImportKill, DISABLED_KilledAtRandomWritesFullRound)
{
    const long total = countWrites();
    ASSERT_GT(total, Accounts);
    const unsigned seed = std::random_device{}();
    std::printf("seed %u, %ld writes\n", seed, total);
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> at(1, total);
    for (int round = 0; round < 30; ++round)
        killAt(at(random), total);
}

} // namespace
