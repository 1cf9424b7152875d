// The posting road survives a program that stops in the middle of it. A payment of 1,300.00 on a
// loan of 100,000.00 at 12 %, held 60/40 by two investors with a servicing fee of 1 % a year,
// brings 1,000.00 of interest, 100.00 of principal and 200.00 of impound: one post writes the
// entries 610.00 and 406.67, one 200.00 deposit into the impound account, POSTED, the loan's
// and the shares' fields and one audit row. The posting program (tests/helpers/PostingChild) is
// killed at its file writes, plain and torn; the folder is then opened and the payment posted
// again, as a user would: every table is then the one an uninterrupted post leaves, row for row.
// The suite runs a short round of chosen kill points; the whole round is
// KilledPosting.DISABLED_EveryWriteOfAPostAnUndoAndACheckRun (--gtest_also_run_disabled_tests).
#include "core/Layouts.h"
#include "records/NewAccount.h"
#include "support/DataFolderFixture.h"
#include "xbase/Lock.h"
#include "xbase/Table.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Rows = std::vector<std::vector<std::string>>;
using Snapshot = std::map<std::string, Rows>;

struct ChildResult {
    bool killed = false;  // ended by SIGKILL
    int exitCode = -1;
    long writes = -1;
    std::string out, err;
};

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the posting program; env holds NAME=VALUE settings for it.
ChildResult runChild(const std::vector<std::string>& args, const std::vector<std::string>& env = {})
{
    QTemporaryDir logs;
    const std::string out = logs.path().toStdString() + "/out", err = logs.path().toStdString() + "/err";
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (const std::string& e : env)
            ::putenv(const_cast<char*>(e.c_str()));
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int r = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(o, 1);
        ::dup2(r, 2);
        std::vector<char*> argv{const_cast<char*>(QV_POSTING_CHILD)};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(QV_POSTING_CHILD, argv.data());
        ::_exit(127);
    }
    ChildResult r;
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readAll(out);
    r.err = readAll(err);
    if (auto at = r.out.rfind("writes "); at != std::string::npos)
        r.writes = std::atol(r.out.c_str() + at + 7);
    return r;
}

// Every table of the folder (the check run's scratch table aside): its live rows in record
// order, each field as text.
Snapshot snapshot(const std::string& folder)
{
    Snapshot s;
    for (const auto& e : fs::directory_iterator(folder)) {
        std::string name = e.path().filename().string();
        std::string upper = name;
        std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
        if (upper.size() < 4 || upper.substr(upper.size() - 4) != ".DBF" || upper == "TEMPCHK.DBF")
            continue;
        xbase::Table t(e.path().string());
        t.open(xbase::OpenMode::ReadOnly);
        t.setIndexTag("");
        Rows rows;
        for (t.first(); !t.eof(); t.next()) {
            std::vector<std::string> row;
            for (std::size_t i = 0; i < t.fields().size(); ++i)
                row.push_back(t.asString(static_cast<int>(i)));
            rows.push_back(std::move(row));
        }
        s[upper] = std::move(rows);
    }
    return s;
}

std::vector<std::string> column(const Snapshot& s, const std::string& table, const std::string& folder,
                                const char* field)
{
    xbase::Table t(folder + "/" + table);
    t.open(xbase::OpenMode::ReadOnly);
    const int i = t.fieldIndex(field);
    std::vector<std::string> out;
    for (const auto& row : s.at(table))
        out.push_back(row.at(static_cast<std::size_t>(i)));
    return out;
}

// The tables in which two snapshots differ, for the failure's message.
std::string differing(const Snapshot& a, const Snapshot& b)
{
    std::string names;
    for (const auto& [table, rows] : a)
        if (!b.count(table) || b.at(table) != rows)
            names += table + " ";
    for (const auto& [table, rows] : b)
        if (!a.count(table))
            names += table + " ";
    return names;
}

std::vector<std::string> journals(const std::string& folder)
{
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".journal")
            out.push_back(e.path().filename().string());
    return out;
}

void copyFolder(const std::string& from, const std::string& to)
{
    fs::create_directories(to);
    for (const auto& e : fs::directory_iterator(from))
        if (e.is_regular_file())
            fs::copy_file(e.path(), fs::path(to) / e.path().filename(), fs::copy_options::overwrite_existing);
}

// Where the kills fall in a round of `writes` writes: all of them, or a few chosen ones (the
// first, the middle, the last and those around the end, where the commit point lies).
std::vector<long> killPoints(long writes, bool whole)
{
    std::set<long> k;
    if (whole) {
        for (long i = 1; i <= writes; ++i)
            k.insert(i);
    } else {
        for (long i : {1L, 2L, writes / 3, writes / 2, (2 * writes) / 3, writes - 2, writes - 1, writes})
            if (i >= 1 && i <= writes)
                k.insert(i);
    }
    return {k.begin(), k.end()};
}

class KilledPosting : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.setCompany({{"IMP_VENDOR", "IMPV"}, {"IMP_ACCT", "IMPOUNDS"}, {"CHK_NUM", "1001"}});
        folder.addRow("BANKTRST", {{"TRUST_NAME", "SERVACCT"}, {"TR_BKNAME", "First Bank"}, {"TR_BKID", "123456780"},
                                   {"TR_BKIDM", "123456780"}, {"TRCKG_ACCT", "0012345"}});
        folder.addRow("BANKTRST", {{"TRUST_NAME", "IMPOUNDS"}, {"POOL_NUM", "IMP"}});
        folder.addRow("BORROWER", {{"ACCOUNT", "100"}, {"F_NAME", "Ann"}, {"L_NAME", "Lee"}});
        folder.addRow("PROPERTY", {{"ACCOUNT", "100"}});
        folder.addRow("VENDOR", {{"VEND_NUM", "IMPV"}, {"VEND_NAME", "County Tax"}});
        folder.addRow("LOAN", {{"ACCOUNT", "100"}, {"LOANAMT", "100000"}, {"REM_BAL", "99900"}, {"RATE", "12"},
                               {"PAYMENT", "1100"}, {"TYPE_LOAN", "A"}, {"PER_PERIOD", "Monthly"},
                               {"DATE_FUND", "20240101"}, {"DATE_PMT_1", "20240201"}, {"INT_PAID_2", "20240301"},
                               {"NEXT_PMT", "20240401"}, {"LOAN_STAT", "C"}});
        for (auto [inv, name, amount, fraction] : {std::tuple{"A1", "Alan Archer", "60000", "0.6"},
                                                   std::tuple{"B2", "Beth Brook", "40000", "0.4"}}) {
            folder.addRow("INVESTOR", {{"INV_NUM", inv}, {"INV_NAME", name}});
            folder.addRow("SHARE", {{"ACCOUNT", "100"}, {"INV_NUM", inv}, {"AMT_INVEST", amount},
                                    {"PRCT_SHARE", fraction}, {"SRVC_D_P", "%"}, {"SRVC_FEE", "1"},
                                    {"DATE_IN", "20240101"}});
        }
        folder.addRow("SERVFILE", {{"ACCOUNT", "100"},       {"PMT_NUM", "2"},          {"DATE_DUE", "20240301"},
                                   {"NEXT_DUE", "20240401"}, {"INT_PAID_2", "20240301"}, {"DATE_REC", "20240305"},
                                   {"DEP_DATE", "20240305"}, {"HOLD_DATE", "20240305"}, {"AMT_REC", "1300"},
                                   {"INTEREST", "1000"},     {"PRINCIPAL", "100"},      {"OTHER_VAMT", "200"},
                                   {"OTHER_V", "IMPV"},      {"OLD_BAL", "100000"},     {"NEW_BAL", "99900"},
                                   {"SRVC_FEE", "83.33"},    {"SRVC_OWED", "83.33"},    {"LOAN_STAT", "C"},
                                   {"LAST_REC", "T"}});
        before = snapshot(folder.path());
    }

    std::string place(const char* name) const { return scratch.path().toStdString() + "/" + name; }

    // A copy of `from` in which the program ran `args` once, undisturbed.
    std::string reference(const std::string& from, const char* name, const std::vector<std::string>& args,
                          long* writes)
    {
        const std::string f = place(name);
        copyFolder(from, f);
        std::vector<std::string> a = args;
        a.insert(a.begin() + 1, f);
        const ChildResult r = runChild(a);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        *writes = r.writes;
        return f;
    }

    // Kills the program at each chosen write of `args` over copies of `from`, then runs it
    // again there: every table as `expected` holds it, and no journal left.
    void killRound(const std::string& from, const std::string& expected, const std::vector<std::string>& args,
                   long writes, bool whole)
    {
        ASSERT_GT(writes, 0);
        const Snapshot want = snapshot(expected);
        std::printf("%s: %ld writes, %zu kill points, plain and torn\n", args.front().c_str(), writes,
                    killPoints(writes, whole).size());
        int round = 0;
        for (bool torn : {false, true})
            for (long k : killPoints(writes, whole)) {
                SCOPED_TRACE((torn ? "torn write " : "write ") + std::to_string(k) + " of " + std::to_string(writes));
                const std::string f = place(("k" + std::to_string(++round)).c_str());
                copyFolder(from, f);
                std::vector<std::string> a = args;
                a.insert(a.begin() + 1, f);
                const ChildResult killed =
                    runChild(a, {"QV_KILL_AT=" + std::to_string(k), std::string("QV_TORN=") + (torn ? "1" : "0")});
                EXPECT_TRUE(killed.killed) << killed.out << killed.err;
                const ChildResult again = runChild(a);
                ASSERT_EQ(again.exitCode, 0) << again.err;
                const Snapshot got = snapshot(f);
                EXPECT_TRUE(got == want) << differing(got, want);
                EXPECT_TRUE(journals(f).empty());
                fs::remove_all(f);
            }
    }

    void fullRound(bool whole)
    {
        long postWrites = 0, undoWrites = 0, runWrites = 0;
        const std::vector<std::string> post{"post", "100", "2"};
        const std::string posted = reference(folder.path(), "posted", post, &postWrites);
        const Snapshot s = snapshot(posted);
        // One post: the two entries, one deposit, POSTED, the shares' days, one audit row.
        EXPECT_EQ(column(s, "CHK_FILE.DBF", posted, "TOTAL_CHK"), (std::vector<std::string>{"610", "406.67"}));
        EXPECT_EQ(column(s, "TRUST1.DBF", posted, "DEP_AMOUNT"), (std::vector<std::string>{"200"}));
        EXPECT_EQ(column(s, "SERVFILE.DBF", posted, "POSTED"), (std::vector<std::string>{"True"}));
        EXPECT_EQ(column(s, "SHARE.DBF", posted, "DAYS_IN"), (std::vector<std::string>{"30", "30"}));
        EXPECT_EQ(column(s, "TAUD.DBF", posted, "ENTRY"), (std::vector<std::string>{"UPDATED PAYMENT #2.0"}));
        killRound(folder.path(), posted, post, postWrites, whole);

        const std::vector<std::string> undo{"undo", "100", "2"};
        const std::string undone = reference(posted, "undone", undo, &undoWrites);
        EXPECT_TRUE(column(snapshot(undone), "CHK_FILE.DBF", undone, "INV_NUM").empty());
        killRound(posted, undone, undo, undoWrites, whole);

        const std::vector<std::string> run{"checkrun"};
        const std::string paid = reference(posted, "paid", run, &runWrites);
        const Snapshot p = snapshot(paid);
        EXPECT_EQ(column(p, "CHK_HIST.DBF", paid, "CHK_NUM"), (std::vector<std::string>{"1001", "1002", "1003"}));
        EXPECT_EQ(column(p, "COMPANY.DBF", paid, "CHK_NUM"), (std::vector<std::string>{"1004"}));
        killRound(posted, paid, run, runWrites, whole);
    }

    qvtest::FixtureFolder folder;
    QTemporaryDir scratch;
    Snapshot before;
};

TEST_F(KilledPosting, APostAnUndoAndACheckRunKilledAtChosenWritesEndAsOneUninterruptedRun) { fullRound(false); }

TEST_F(KilledPosting, DISABLED_EveryWriteOfAPostAnUndoAndACheckRun) { fullRound(true); }

// Another workstation holds the trust register's header for longer than the post waits: the
// post fails and nothing of it stands; once the holder lets go, posting again gives one post.
TEST_F(KilledPosting, ATrustHeaderHeldElsewhereFailsThePostWithNothingLeftAndTheRetryPostsOnce)
{
    long writes = 0;
    const std::string posted = reference(folder.path(), "posted", {"post", "100", "2"}, &writes);
    {
        // The post opens its tables, then the other workstation takes the header and keeps it.
        const std::string signal = place("signal");
        std::optional<ChildResult> failed;
        std::thread poster([&] {
            failed = runChild({"post", folder.path(), "100", "2"}, {"QV_BRIEF_MS=300", "QV_WAIT_FILE=" + signal});
        });
        for (int i = 0; i < 3000 && !fs::exists(signal + ".ready"); ++i)
            ::usleep(10000);
        const std::string trust1 = folder.file("TRUST1.DBF");
        const int fd = ::open(trust1.c_str(), O_RDWR | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        EXPECT_TRUE(xbase::lockRange(fd, xbase::lockbyte::Header, 1, xbase::LockType::Write,
                                     std::chrono::milliseconds(0), "TRUST1.DBF"));
        std::ofstream(signal + ".go").put('x');
        poster.join();
        ::close(fd);
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->exitCode, 3) << failed->out;
        EXPECT_NE(failed->err.find("TRUST1"), std::string::npos) << failed->err;
    }
    const Snapshot after = snapshot(folder.path());
    EXPECT_TRUE(after == before) << differing(after, before);
    const ChildResult retry = runChild({"post", folder.path(), "100", "2"});
    ASSERT_EQ(retry.exitCode, 0) << retry.err;
    const Snapshot once = snapshot(folder.path()), want = snapshot(posted);
    EXPECT_TRUE(once == want) << differing(once, want);
    EXPECT_TRUE(journals(folder.path()).empty());
}

// Two workstations each post 200 payments of their own loans at the same time, on the same
// tables: every payment is posted, none refused.
TEST(TwoPostingPrograms, EachPostsItsOwnTwoHundredPaymentsAndNoneIsRefused)
{
    qvtest::FixtureFolder folder;
    folder.setCompany({{"IMP_VENDOR", "IMPV"}, {"IMP_ACCT", "IMPOUNDS"}});
    folder.addRow("VENDOR", {{"VEND_NUM", "IMPV"}, {"VEND_NAME", "County Tax"}});
    constexpr int kEach = 200;
    {
        auto table = [&](const char* name) {
            auto t = std::make_unique<xbase::Table>(folder.file(name));
            t->open(xbase::OpenMode::Exclusive);
            return t;
        };
        auto borrower = table("BORROWER.DBF"), loan = table("LOAN.DBF"), share = table("SHARE.DBF"),
             servfile = table("SERVFILE.DBF");
        auto add = [](xbase::Table& t, const qvtest::FieldValues& values) {
            t.append();
            for (const auto& [f, v] : values)
                qvtest::FixtureFolder::setField(t, f, v);
            t.post();
        };
        for (const char* prefix : {"P", "Q"})
            for (int i = 1; i <= kEach; ++i) {
                char account[16];
                std::snprintf(account, sizeof account, "%s%04d", prefix, i);
                add(*borrower, {{"ACCOUNT", account}, {"L_NAME", "Lee"}});
                add(*loan, {{"ACCOUNT", account}, {"LOANAMT", "100000"}, {"REM_BAL", "99900"}, {"RATE", "12"},
                            {"PAYMENT", "1100"}, {"TYPE_LOAN", "A"}, {"PER_PERIOD", "Monthly"},
                            {"DATE_FUND", "20240101"}, {"DATE_PMT_1", "20240201"}, {"INT_PAID_2", "20240201"},
                            {"LOAN_STAT", "C"}});
                for (auto [inv, amount, fraction] :
                     {std::tuple{"A1", "60000", "0.6"}, std::tuple{"B2", "40000", "0.4"}})
                    add(*share, {{"ACCOUNT", account}, {"INV_NUM", inv}, {"AMT_INVEST", amount},
                                 {"PRCT_SHARE", fraction}, {"SRVC_D_P", "%"}, {"SRVC_FEE", "1"},
                                 {"DATE_IN", "20240101"}});
                add(*servfile, {{"ACCOUNT", account},     {"PMT_NUM", "1"},        {"DATE_DUE", "20240201"},
                                {"NEXT_DUE", "20240301"}, {"INT_PAID_2", "20240201"}, {"DATE_REC", "20240305"},
                                {"DEP_DATE", "20240305"}, {"AMT_REC", "1300"},     {"INTEREST", "1000"},
                                {"PRINCIPAL", "100"},     {"OTHER_VAMT", "200"},   {"OTHER_V", "IMPV"},
                                {"OLD_BAL", "100000"},    {"NEW_BAL", "99900"},    {"SRVC_FEE", "83.33"},
                                {"SRVC_OWED", "83.33"},   {"LOAN_STAT", "C"},      {"LAST_REC", "T"}});
            }
    }
    std::vector<pid_t> pids;
    QTemporaryDir logs;
    for (const char* prefix : {"P", "Q"}) {
        const std::string out = logs.path().toStdString() + "/" + prefix;
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(o, 1);
            ::dup2(o, 2);
            const std::string count = std::to_string(kEach);
            ::execl(QV_POSTING_CHILD, QV_POSTING_CHILD, "many", folder.path().c_str(), prefix, count.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        pids.push_back(pid);
    }
    for (std::size_t i = 0; i < pids.size(); ++i) {
        int status = 0;
        ::waitpid(pids[i], &status, 0);
        const std::string log = readAll(logs.path().toStdString() + "/" + (i == 0 ? "P" : "Q"));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log;
        EXPECT_NE(log.find("refused 0"), std::string::npos) << log;
    }
    const auto posted = folder.column("SERVFILE", "POSTED");
    EXPECT_EQ(std::count(posted.begin(), posted.end(), "True"), 2 * kEach);
    EXPECT_EQ(folder.column("CHK_FILE", "INV_NUM").size(), 4u * kEach);
    EXPECT_EQ(folder.column("TRUST1", "DEP_AMOUNT").size(), 2u * kEach);
    EXPECT_EQ(folder.column("TAUD", "ENTRY").size(), 2u * kEach);
}

} // namespace
