// One transaction across several tables: all of its writes stand together or none of them, in
// this program (commit, rollback, an exception, a failed write) and when the writer is killed at
// any of its file writes, plain or torn. The suite runs chosen kill points; every point is
// Transaction.DISABLED_KilledAtEveryWriteFullRound, run with --gtest_also_run_disabled_tests.
#include "xbase/Lock.h"
#include "xbase/Table.h"
#include "xbase/Transaction.h"
#include "xbase/WriteFault.h"

#include "XbaseTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace xbase;
using xbtest::TempDir;
namespace fs = std::filesystem;

namespace {

constexpr const char* kFields = "N,Numeric,10,0;NAME,Char,20;KEY,Char,12;TXT,Memo;";

std::string tablePath(const std::string& dir, char name) { return dir + "/" + std::string(1, name) + ".DBF"; }

// Row rec of t gets value in field, in one post.
void editRow(Table& t, int rec, const char* field, const std::string& value) {
    t.go(rec);
    t.edit();
    t.setString(field, value);
    t.post();
}

// A, B (both indexed, with memos) and C (no index) with a few rows each.
void buildFolder(const std::string& dir) {
    for (char name : {'A', 'B', 'C'}) {
        createTable(tablePath(dir, name), kFields, {CodePage::Win1252, 64});
        Table t(tablePath(dir, name));
        t.open(OpenMode::Exclusive);
        for (int i = 1; i <= 6; ++i) {
            t.append();
            t.setInteger("N", i);
            t.setString("NAME", std::string(1, name) + " row " + std::to_string(i));
            t.setString("KEY", "K" + std::to_string(100 - i));
            t.setString("TXT", "memo " + std::to_string(i) + std::string(static_cast<std::size_t>(i * 40), '.'));
            t.post();
        }
        if (name != 'C') {
            t.addTag("N", "N");
            t.addTag("KEY", "KEY");
        }
    }
}

// What one user action writes: appends, an edit that moves a key, a memo edit, a delete, over
// three tables, each opened and closed inside the transaction (A twice, the second time after
// it was closed with its writes still uncommitted).
// On: the action writes table A only (with syncs on its writes are held to the commit).
bool oneTable = false;
// Rows::Many: every table holds its writes to the commit, also without syncs.
Transaction::Rows actionRows = Transaction::Rows::Few;

void action(const std::string& dir, const std::function<void()>& beforeCommit = {}) {
    Transaction tx(actionRows);
    {
        Table a(tablePath(dir, 'A'));
        a.open(OpenMode::Shared);
        a.append();
        a.setInteger("N", 7);
        a.setString("NAME", "A row 7");
        a.setString("KEY", "K007");
        a.setString("TXT", "memo of the new row " + std::string(150, '+'));
        a.post();
        a.go(3);
        a.edit();
        a.setString("KEY", "K000");
        a.post();
    }
    if (oneTable) {
        Table a(tablePath(dir, 'A'));
        a.open(OpenMode::Shared);
        a.go(2);
        a.deleteRecord();
        a.go(4);
        a.edit();
        a.setString("TXT", "changed " + std::string(300, '#'));
        a.post();
        if (beforeCommit) beforeCommit();
        tx.commit();
        return;
    }
    {
        Table b(tablePath(dir, 'B'));
        b.open(OpenMode::Shared);
        b.go(2);
        b.deleteRecord();
        b.go(4);
        b.edit();
        b.setString("TXT", "changed " + std::string(300, '#'));
        b.post();
    }
    {
        Table c(tablePath(dir, 'C'));
        c.open(OpenMode::Exclusive);
        c.append();
        c.setInteger("N", 7);
        c.setString("NAME", "C row 7");
        c.post();
    }
    {
        Table a(tablePath(dir, 'A'));
        a.open(OpenMode::Shared);
        a.go(5);
        a.edit();
        a.setString("NAME", "A row 5 changed");
        a.post();
    }
    if (beforeCommit) beforeCommit();
    tx.commit();
}

// Every row (deleted ones too) with its fields and memo, each tag's order, and the index
// checked against the rows.
std::string dump(const std::string& dir, OpenMode mode = OpenMode::Shared) {
    std::string out;
    for (char name : {'A', 'B', 'C'}) {
        Table t(tablePath(dir, name));
        t.open(mode);
        t.setShowDeleted(true);
        out += std::string(1, name) + ":";
        for (t.first(); !t.eof(); t.next())
            out += std::to_string(t.recNo()) + (t.isDeleted() ? "*" : " ") + std::to_string(t.asInteger("N")) + "|" +
                   t.asString("NAME") + "|" + t.asString("KEY") + "|" + t.asString("TXT") + ";";
        for (const std::string& tag : t.tagNames()) {
            t.setIndexTag(tag);
            out += tag + "=";
            for (t.first(); !t.eof(); t.next()) out += std::to_string(t.recNo()) + ",";
        }
        t.verifyIndex();
        out += "\n";
    }
    return out;
}

std::vector<std::string> leftovers(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string n = e.path().filename().string();
        if (n.find(".journal") != std::string::npos || n.find(".txn") != std::string::npos) names.push_back(n);
    }
    return names;
}

void copyFolder(const std::string& from, const std::string& to) {
    fs::remove_all(to);
    fs::copy(from, to, fs::copy_options::recursive);
}

// What a power loss leaves: the disk as the engine's flushes made it. A file's bytes reach the
// disk when it is flushed, a name (created or removed) when its folder is; nothing else does.
// Kept by the child in `disk` beside the folder it writes (`work`).
std::string powerWork, powerDisk;

void keepFlushed(int fd) {
    std::error_code ec;
    const fs::path p = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
    if (ec) return;
    const fs::path disk(powerDisk), pending = disk / ".unnamed";
    if (p == fs::path(powerWork)) {
        for (const auto& e : fs::directory_iterator(disk))
            if (e.is_regular_file() && !fs::exists(p / e.path().filename())) fs::remove(e.path());
        for (const auto& e : fs::directory_iterator(p)) {
            const fs::path name = e.path().filename(), there = disk / name;
            if (fs::exists(there)) continue;
            if (fs::exists(pending / name)) fs::rename(pending / name, there);
            else std::ofstream(there.string()).close();
        }
        return;
    }
    if (p.parent_path() != fs::path(powerWork)) return;
    const fs::path to = fs::exists(disk / p.filename()) ? disk / p.filename() : pending / p.filename();
    fs::create_directories(pending);
    fs::copy_file(p, to, fs::copy_options::overwrite_existing);
}

// The action in a child process; returns its wait status.
int runChild(const std::function<void()>& body) {
    pid_t pid = fork();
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

// The action (and the large change) as a transaction of many rows while it lives.
struct ManyRows {
    explicit ManyRows(bool on) { actionRows = on ? Transaction::Rows::Many : Transaction::Rows::Few; }
    ~ManyRows() { actionRows = Transaction::Rows::Few; }
};

// beforeCommit: the writes before the commit point; beforeCall: those before commit() was called
// (with syncs on, and for one table, every write is held to the commit: none).
struct Counts {
    long beforeCommit = 0, total = 0, beforeCall = 0;
};

// The writes of one uninterrupted action: those before the commit call and all of them.
Counts countAction(const std::string& dir, bool sync = false) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    int status = runChild([&] {
        durability().sync = sync;
        writefault::countWrites();
        long before = 0;
        action(dir, [&] { before = writefault::writesSoFar(); });
        long all[3] = {before, writefault::writesSoFar(), writefault::commitPointWrite()};
        if (::write(fds[1], all, sizeof all) != sizeof all) _exit(2);
    });
    Counts c;
    long all[3] = {0, 0, 0};
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && ::read(fds[0], all, sizeof all) == sizeof all)
        c = {all[2] > 0 ? all[2] - 1 : all[0], all[1], all[0]};
    ::close(fds[0]);
    ::close(fds[1]);
    return c;
}

class TransactionTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = lockWaits();
        lockWaits().brief = std::chrono::milliseconds(400);
        lockWaits().record = std::chrono::milliseconds(200);
        origin_ = dir_.file("origin");
        fs::create_directory(origin_);
        buildFolder(origin_);
        before_ = dump(origin_);
        const std::string done = dir_.file("done");
        copyFolder(origin_, done);
        action(done);
        after_ = dump(done);
        ASSERT_NE(before_, after_);
    }
    void TearDown() override { lockWaits() = saved_; }

    // Kills the action at write k (plain or torn) and checks the folder as the next program
    // finds it: the first open (of A only, or read-only) already gives all-before or all-after.
    void killAt(long k, bool torn, const Counts& counts, bool readOnlyFirst, bool sync = false) {
        SCOPED_TRACE("kill at write " + std::to_string(k) + (torn ? " torn" : "") +
                     (readOnlyFirst ? ", read-only first" : "") + (sync ? ", synchronous writes" : ""));
        const std::string work = dir_.file("work");
        copyFolder(origin_, work);
        int status = runChild([&] {
            durability().sync = sync;
            writefault::killAtWrite(k, torn);
            action(work);
        });
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        // Up to the commit point everything is undone.
        const std::string& expected = k <= counts.beforeCommit + 1 ? before_ : after_;
        // A report run by a user who may not write the files reads them as they stood.
        const std::string copy = dir_.file("copy");
        copyFolder(work, copy);
        const std::string unwritable = unwritableDump(copy);
        EXPECT_EQ(unwritable, expected);
        if (readOnlyFirst) {
            EXPECT_EQ(dump(work, OpenMode::ReadOnly), expected);
        } else {
            // Opening one table finishes the rollback of the others: read them from copies that
            // are never written.
            {
                Table a(tablePath(work, 'A'));
                a.open(OpenMode::Shared);
            }
            copyFolder(work, copy);
            // Before the commit point every table is rolled back and its journal gone; after it
            // a journal left by the stopped writer is only zeroed by its table's next opener.
            if (k <= counts.beforeCommit + 1) {
                EXPECT_TRUE(leftovers(copy).empty()) << leftovers(copy).front();
            }
            EXPECT_EQ(unwritableDump(copy), expected);
        }
        fs::remove_all(copy);
        EXPECT_EQ(dump(work), expected);
        EXPECT_TRUE(leftovers(work).empty()) << leftovers(work).front();
    }

    static std::string unwritableDump(const std::string& dir) {
        writefault::treatTablesAsUnwritable(true);
        try {
            std::string seen = dump(dir, OpenMode::ReadOnly);
            writefault::treatTablesAsUnwritable(false);
            return seen;
        } catch (...) {
            writefault::treatTablesAsUnwritable(false);
            throw;
        }
    }

    TempDir dir_;
    std::string origin_, before_, after_;
    LockWaits saved_;
};

TEST_F(TransactionTest, CommitMakesAllStandAndEveryOtherEndTakesAllBack) {
    const std::string work = dir_.file("work");
    struct Case {
        const char* what;
        std::function<void(const std::string&)> run;
        bool stands;
    };
    const std::vector<Case> cases = {
        {"commit", [](const std::string& d) { action(d); }, true},
        {"no commit (an early return)", [](const std::string& d) {
             Transaction outer;
             action(d);  // joins the outer one: its commit is not the commit point
         }, false},
        {"an exception after the writes",
         [](const std::string& d) {
             try {
                 action(d, [] { throw std::runtime_error("stop"); });
             } catch (const std::runtime_error&) {
             }
         }, false},
        {"an inner part rolled back", [](const std::string& d) {
             Transaction outer;
             action(d);
             {
                 Transaction inner;
                 Table c(tablePath(d, 'C'));
                 c.open();
                 c.go(1);
                 c.deleteRecord();
                 inner.rollback();
             }
             EXPECT_THROW(outer.commit(), Error);
             EXPECT_FALSE(outer.committed());
         }, false},
        {"a write that fails (a row locked elsewhere) in the middle", [](const std::string& d) {
             Table other(tablePath(d, 'B'));
             other.open();
             other.go(4);
             other.edit();  // another window holds row 4
             EXPECT_THROW(action(d), Error);
             other.cancel();
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        copyFolder(origin_, work);
        c.run(work);
        EXPECT_FALSE(Transaction::active());
        EXPECT_EQ(dump(work), c.stands ? after_ : before_);
        EXPECT_TRUE(leftovers(work).empty());
    }
}

TEST_F(TransactionTest, AfterAFailedWriteNothingMoreOfTheTransactionIsWritten) {
    const std::string work = dir_.file("work");
    copyFolder(origin_, work);
    Transaction tx;
    Table a(tablePath(work, 'A'));
    a.open();
    a.go(1);
    a.edit();
    a.setString("NAME", "changed");
    a.post();
    {
        // Another window holds B's header: the append waits the brief wait and fails.
        Table b(tablePath(work, 'B'));
        b.open();
        int fd = ::open(tablePath(work, 'B').c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_TRUE(lockRange(fd, lockbyte::Header, 1, LockType::Write, std::chrono::milliseconds(0), "B"));
        b.append();
        b.setInteger("N", 9);
        EXPECT_THROW(b.post(), Error);
        b.cancel();
        ::close(fd);
    }
    // A's change was taken back at once; a later write of the same action is refused.
    a.go(1);
    EXPECT_EQ(a.asString("NAME"), "A row 1");
    a.go(2);
    EXPECT_THROW(a.edit(), Error);
    EXPECT_THROW(tx.commit(), Error);
    a.close();
    EXPECT_EQ(dump(work), before_);
}

TEST_F(TransactionTest, SwitchedOffEachPostStandsOnItsOwn) {
    const std::string work = dir_.file("work");
    copyFolder(origin_, work);
    Transaction::switchOff(true);
    try {
        action(work, [] { throw std::runtime_error("stop"); });
    } catch (const std::runtime_error&) {
    }
    Transaction::switchOff(false);
    EXPECT_EQ(dump(work), after_);
}

// A second program holds B's header: B's append waits the brief wait and fails, and nothing of
// the action stands; once the holder lets go the same action goes through.
TEST_F(TransactionTest, ATableHeldElsewhereFailsTheWholeActionAndARetryGoesThrough) {
    const std::string work = dir_.file("work");
    copyFolder(origin_, work);
    int go[2], held[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(held), 0);
    pid_t pid = fork();
    if (pid == 0) {
        char c = 0;
        (void)!::read(go[0], &c, 1);
        int fd = ::open(tablePath(work, 'B').c_str(), O_RDWR | O_CLOEXEC);
        bool ok = fd >= 0 && lockRange(fd, lockbyte::Header, 1, LockType::Write, std::chrono::milliseconds(0), "B");
        c = ok ? 'y' : 'n';
        (void)!::write(held[1], &c, 1);
        (void)!::read(go[0], &c, 1);
        _exit(0);
    }
    char c = 'g';
    // The action writes A, then appends to B (opened before the holder took the header).
    Table b(tablePath(work, 'B'));
    b.open();
    auto appendToB = [&] {
        Transaction tx;
        {
            Table a(tablePath(work, 'A'));
            a.open();
            a.go(1);
            a.edit();
            a.setString("NAME", "paid");
            a.post();
        }
        b.append();
        b.setInteger("N", 9);
        b.post();
        tx.commit();
    };
    (void)!::write(go[1], &c, 1);  // now take the header
    ASSERT_EQ(::read(held[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    try {
        appendToB();
        ADD_FAILURE() << "the post went through while the header was held";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("try again later"), std::string::npos) << e.what();
    }
    b.cancel();
    {
        Table a(tablePath(work, 'A'));
        a.open(OpenMode::ReadOnly);
        a.go(1);
        EXPECT_EQ(a.asString("NAME"), "A row 1");
    }
    (void)!::write(go[1], &c, 1);  // let go
    waitpid(pid, nullptr, 0);
    EXPECT_EQ(dump(work), before_);
    appendToB();
    b.close();
    Table a(tablePath(work, 'A'));
    a.open(OpenMode::ReadOnly);
    a.go(1);
    EXPECT_EQ(a.asString("NAME"), "paid");
    b.open(OpenMode::ReadOnly);
    EXPECT_EQ(b.recordCount(), 7u);
}

// Two programs each run 200 actions over the same three tables at the same time (each its own
// rows): the second waits for the first's transaction, never the other way round as well, so
// every action goes through.
TEST_F(TransactionTest, TwoProgramsRunningTheSameActionOnTheirOwnRowsAllGoThrough) {
    lockWaits() = saved_;  // the waits the program has
    const std::string work = dir_.file("work");
    copyFolder(origin_, work);
    auto program = [&](int who) {
        pid_t pid = fork();
        if (pid != 0) return pid;
        try {
            Table a(tablePath(work, 'A')), b(tablePath(work, 'B')), c(tablePath(work, 'C'));
            a.open();
            b.open();
            c.open();
            for (int i = 0; i < 200; ++i) {
                Transaction tx;
                a.append();
                a.setInteger("N", 1000 * (who + 1) + i);
                a.setString("KEY", "W" + std::to_string(who) + "-" + std::to_string(i));
                a.post();
                b.go(static_cast<std::uint32_t>(1 + who));
                b.edit();
                b.setString("NAME", "run " + std::to_string(i));
                b.post();
                c.append();
                c.setInteger("N", 1000 * (who + 1) + i);
                c.post();
                tx.commit();
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "program %d: %s\n", who, e.what());
            _exit(1);
        }
        _exit(0);
    };
    const pid_t first = program(0), second = program(1);
    for (pid_t pid : {first, second}) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    Table a(tablePath(work, 'A')), c(tablePath(work, 'C'));
    a.open(OpenMode::ReadOnly);
    c.open(OpenMode::ReadOnly);
    EXPECT_EQ(a.recordCount(), 406u);
    EXPECT_EQ(c.recordCount(), 406u);
    EXPECT_NO_THROW(a.verifyIndex());
    a.setIndexTag("KEY");
    EXPECT_TRUE(a.findKey("W0-199"));
    EXPECT_TRUE(a.findKey("W1-199"));
    EXPECT_TRUE(leftovers(work).empty());
}

// A program that keeps its cursors open keeps its transactions' descriptors of the tables and
// journals from one transaction to the next. Between two, another program closes table A last
// and so removes A's journal file; the second transaction, killed at each of its writes, must
// still leave A and B both before it or both after it (its originals of A in the journal file
// the next opener finds, not in the removed one).
TEST_F(TransactionTest, AJournalRemovedBetweenTwoTransactionsOfAProgramStillProtectsTheNext) {
    const std::string work = dir_.file("work");
    auto names = [&] {
        std::string out;
        for (char n : {'A', 'B'}) {
            Table t(tablePath(work, n));
            t.open(OpenMode::Shared);
            t.go(2);
            out += t.asString("NAME") + "|";
        }
        return out;
    };
    auto edit = [](Table& t, const char* name) {
        t.go(2);
        t.edit();
        t.setString("NAME", name);
        t.post();
    };
    bool finished = false;
    for (long k = 1; !finished && k < 80; ++k) {
        SCOPED_TRACE("kill at write " + std::to_string(k) + " of the second transaction");
        copyFolder(origin_, work);
        int toParent[2], toChild[2];
        ASSERT_EQ(pipe(toParent), 0);
        ASSERT_EQ(pipe(toChild), 0);
        // Opened after the fork: a descriptor the child shared would keep its locks.
        pid_t pid = fork();
        if (pid == 0) {
            try {
                char c = 0;
                if (::read(toChild[0], &c, 1) != 1) _exit(2);
                Table a(tablePath(work, 'A')), b(tablePath(work, 'B'));
                a.open(OpenMode::Shared);
                b.open(OpenMode::Shared);
                {
                    Transaction tx;
                    edit(a, "first");
                    edit(b, "first");
                    tx.commit();
                }
                a.close();
                if (::write(toParent[1], &c, 1) != 1 || ::read(toChild[0], &c, 1) != 1) _exit(2);
                a.open(OpenMode::Shared);
                writefault::killAtWrite(k, false);
                Transaction tx;
                edit(a, "second");
                edit(b, "second");
                tx.commit();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "child: %s\n", e.what());
                _exit(1);
            }
            _exit(0);
        }
        auto hold = std::make_unique<Table>(tablePath(work, 'A'));
        hold->open(OpenMode::Shared);
        char c = 'h';
        ASSERT_EQ(::write(toChild[1], &c, 1), 1);
        ASSERT_EQ(::read(toParent[0], &c, 1), 1);
        hold.reset();  // the last to close A: its journal file goes
        EXPECT_FALSE(fs::exists(work + "/A.DBF.journal"));
        ASSERT_EQ(::write(toChild[1], &c, 1), 1);
        int status = 0;
        waitpid(pid, &status, 0);
        for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) ::close(fd);
        if (!WIFSIGNALED(status)) {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
            finished = true;
        }
        const std::string seen = names();
        if (finished) {
            EXPECT_EQ(seen, "second|second|");
        } else {
            EXPECT_TRUE(seen == "first|first|" || seen == "second|second|") << seen;
        }
        EXPECT_TRUE(leftovers(work).empty()) << leftovers(work).front();
    }
    EXPECT_TRUE(finished);
}

// A program whose cursors stay open runs one transaction after another (a batch): the second
// takes the members the first left (their descriptors, and the tables' open locks held between
// the two), and its transaction file names at once the tables the first one wrote, C among them,
// which the second leaves alone. Killed at every write of the second, plain or torn, the folder is
// as after the first or as after the second, C as the first left it, and nothing is left over.
// The same in a run of transactions, whose second takes over the journal locks the first kept.
TEST_F(TransactionTest, KilledInALaterTransactionOfCursorsKeptOpenLeavesAllBeforeOrAllAfterIt) {
    for (bool inRun : {false, true}) {
        SCOPED_TRACE(inRun ? "in a run of transactions" : "one transaction after another");
        const std::string work = dir_.file("work");
        // Returns the child's wait status; second: the later transaction runs too (killed at write
        // kill of it, 0: not killed).
        auto run = [&](bool second, long kill, bool torn) {
            copyFolder(origin_, work);
            return runChild([&] {
                Table a(tablePath(work, 'A')), b(tablePath(work, 'B')), c(tablePath(work, 'C'));
                for (Table* t : {&a, &b, &c}) t->open(OpenMode::Shared);
                std::optional<TransactionRun> batch;
                if (inRun) batch.emplace();
                {
                    Transaction tx;
                    editRow(a, 2, "NAME", "first");
                    editRow(b, 2, "NAME", "first");
                    editRow(c, 2, "NAME", "first");
                    tx.commit();
                }
                if (!second) return;
                if (kill > 0) writefault::killAtWrite(kill, torn);
                Transaction tx;
                a.append();
                a.setInteger("N", 8);
                a.setString("KEY", "K008");
                a.setString("TXT", "second " + std::string(120, '*'));
                a.post();
                editRow(a, 3, "KEY", "K001");
                editRow(b, 4, "TXT", "second " + std::string(300, '#'));
                tx.commit();
            });
        };
        ASSERT_EQ(run(false, 0, false), 0);
        const std::string middle = dump(work);
        ASSERT_EQ(run(true, 0, false), 0);
        const std::string after = dump(work);
        ASSERT_NE(middle, after);
        bool finished = false;
        for (long k = 1; !finished && k < 200; ++k)
            for (bool torn : {false, true}) {
                SCOPED_TRACE("kill at write " + std::to_string(k) + (torn ? " torn" : "") + " of the second transaction");
                const int status = run(true, k, torn);
                if (!WIFSIGNALED(status)) {
                    ASSERT_EQ(status, 0);
                    finished = true;
                }
                const std::string seen = dump(work);
                EXPECT_TRUE(seen == middle || seen == after) << seen;
                if (finished) {
                    EXPECT_EQ(seen, after);
                }
                EXPECT_TRUE(leftovers(work).empty()) << leftovers(work).front();
            }
        EXPECT_TRUE(finished);
    }
}

// After a transaction the table's kept member marks it open only while a cursor of this program
// has it open: once the last one closes, on the transaction's thread or another, the table opens
// exclusively at once and its journal file is gone.
TEST_F(TransactionTest, TheLastCursorClosedAfterATransactionLeavesTheTableFreeOnAnyThread) {
    const std::string work = dir_.file("work");
    for (bool otherThread : {false, true}) {
        SCOPED_TRACE(otherThread ? "closed on another thread" : "closed on the transaction's thread");
        copyFolder(origin_, work);
        auto a = std::make_unique<Table>(tablePath(work, 'A'));
        a->open(OpenMode::Shared);
        auto second = std::make_unique<Table>(tablePath(work, 'A'));
        second->open(OpenMode::Shared);
        for (int round = 0; round < 2; ++round) {
            Transaction tx;
            a->go(2);
            a->edit();
            a->setString("NAME", "round " + std::to_string(round));
            a->post();
            tx.commit();
        }
        // Another cursor of the table closing leaves the first one's table open.
        second.reset();
        {
            Table x(tablePath(work, 'A'));
            EXPECT_THROW(x.open(OpenMode::Exclusive), Error);
        }
        EXPECT_TRUE(fs::exists(work + "/A.DBF.journal"));
        if (otherThread) {
            std::thread([&] { a.reset(); }).join();
        } else {
            a.reset();
        }
        EXPECT_FALSE(fs::exists(work + "/A.DBF.journal"));
        Table x(tablePath(work, 'A'));
        EXPECT_NO_THROW(x.open(OpenMode::Exclusive));
        x.go(2);
        EXPECT_EQ(x.asString("NAME"), "round 1");
    }
}

// Chosen points: the first writes, inside the writes of the tables, the write before the commit
// point, the commit point, the first write after it and the last.
TEST_F(TransactionTest, KilledAtChosenWritesLeavesAllBeforeOrAllAfter) {
    const std::string countDir = dir_.file("count");
    copyFolder(origin_, countDir);
    const Counts n = countAction(countDir);
    ASSERT_GT(n.beforeCommit, 10);
    ASSERT_GT(n.total, n.beforeCommit + 1);
    for (long k : {1L, 2L, 3L, n.beforeCommit / 3, n.beforeCommit / 2, n.beforeCommit, n.beforeCommit + 1,
                   n.beforeCommit + 2, n.total}) {
        killAt(k, false, n, false);
        killAt(k, true, n, k % 2 == 0);
    }
    // With syncs on, or in a transaction of many rows, every table's writes are held to the
    // commit: another order.
    for (bool sync : {true, false}) {
        const ManyRows many(!sync);
        copyFolder(origin_, countDir);
        const Counts s = countAction(countDir, sync);
        EXPECT_EQ(s.beforeCall, 0) << "a write reached a file before the commit";
        ASSERT_GT(s.total, s.beforeCommit + 1);
        for (long k : {1L, 2L, s.beforeCommit / 2, s.beforeCommit, s.beforeCommit + 1, s.beforeCommit + 2, s.total}) {
            killAt(k, false, s, k % 2 != 0, sync);
            killAt(k, true, s, k % 2 == 0, sync);
        }
    }
}

// A change of several tables larger than a few MiB, with syncs on and off: its writes go to the
// files before the commit (with syncs on, those held, every few MiB: the memory held stays
// bounded), and a kill before the commit point still leaves every table as before, after it as
// after.
TEST_F(TransactionTest, ALargeChangeOfSeveralTablesGoesToTheFilesBeforeItsCommitAndStandsWholeOrNotAtAll) {
    auto big = [](const std::string& dir, const std::function<void()>& beforeCommit) {
        Transaction tx(actionRows);
        Table a(tablePath(dir, 'A')), b(tablePath(dir, 'B'));
        a.open(OpenMode::Shared);
        b.open(OpenMode::Shared);
        editRow(b, 2, "NAME", "B row 2 changed");
        for (int i = 0; i < 1300; ++i) {
            a.append();
            a.setInteger("N", 1000 + i);
            a.setString("NAME", "big " + std::to_string(i));
            a.setString("KEY", "X" + std::to_string(10000 + i));
            a.setString("TXT", std::string(4000, static_cast<char>('a' + i % 26)));
            a.post();
        }
        editRow(b, 3, "NAME", "B row 3 changed");
        if (beforeCommit) beforeCommit();
        tx.commit();
    };
    const std::string done = dir_.file("bigdone");
    copyFolder(origin_, done);
    big(done, {});
    const std::string after = dump(done);
    for (const auto& [sync, many] : {std::pair{false, false}, {false, true}, {true, false}}) {
        SCOPED_TRACE(std::string(sync ? "syncs on" : "syncs off") + (many ? ", many rows" : ""));
        const ManyRows manyRows(many);
        const std::string work = dir_.file("big");
        copyFolder(origin_, work);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const int status = runChild([&] {
            durability().sync = sync;
            writefault::countWrites();
            long before = 0;
            // The writes counted before the commit is called: the spilled ones.
            big(work, [&] { before = writefault::writesSoFar(); });
            long all[3] = {before, writefault::writesSoFar(), writefault::commitPointWrite()};
            if (::write(fds[1], all, sizeof all) != sizeof all) _exit(2);
        });
        long all[3] = {0, 0, 0};
        ASSERT_EQ(status, 0);
        ASSERT_EQ(::read(fds[0], all, sizeof all), static_cast<ssize_t>(sizeof all));
        ::close(fds[0]);
        ::close(fds[1]);
        EXPECT_GT(all[0], 0) << "nothing went to the files before the commit";
        EXPECT_EQ(dump(work), after);
        ASSERT_GT(all[2], all[0]);
        std::vector<long> points{std::max(1L, all[0] / 2), all[0] + 1, all[2] - 1, all[2]};
        if (all[2] < all[1]) points.push_back(all[2] + 1);
        for (long k : points) {
            SCOPED_TRACE("kill at write " + std::to_string(k));
            copyFolder(origin_, work);
            const int killed = runChild([&] {
                durability().sync = sync;
                writefault::killAtWrite(k, k % 2 == 0);
                big(work, {});
            });
            ASSERT_TRUE(WIFSIGNALED(killed)) << "status " << killed;
            EXPECT_EQ(dump(work), k <= all[2] ? before_ : after);
        }
    }
}

// Another program that takes an index's read lock after a transaction wrote it (its writes held:
// with syncs on, or in a transaction of many rows, whose steps took no index write lock) and
// before the commit never sees the commit's pages half written: they wait for it to let go.
TEST_F(TransactionTest, ACommitWritesAnIndexOnlyUnderItsWriteLock) {
    auto bytesOf = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    for (bool sync : {true, false}) {
        SCOPED_TRACE(sync ? "syncs on" : "many rows");
        struct Sync {
            bool was = durability().sync;
            explicit Sync(bool on) { durability().sync = on; }
            ~Sync() { durability().sync = was; }
        } syncs(sync);
        const std::string work = dir_.file("work");
        copyFolder(origin_, work);
        const std::string cdx = work + "/A.CDX";
        int go[2], ready[2], verdict[2];
        ASSERT_EQ(pipe(go), 0);
        ASSERT_EQ(pipe(ready), 0);
        ASSERT_EQ(pipe(verdict), 0);
        const pid_t reader = fork();
        if (reader == 0) {
            char c = 0;
            if (::read(go[0], &c, 1) != 1) _exit(2);
            const int fd = ::open(cdx.c_str(), O_RDONLY);
            struct flock l {};
            l.l_type = F_RDLCK;
            l.l_whence = SEEK_SET;
            l.l_start = lockbyte::Index;
            l.l_len = 1;
            if (fd < 0 || ::fcntl(fd, F_OFD_SETLK, &l) != 0) _exit(3);
            const std::string atLock = bytesOf(cdx);
            (void)!::write(ready[1], &c, 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            c = bytesOf(cdx) == atLock ? 1 : 0;
            (void)!::write(verdict[1], &c, 1);
            _exit(0);
        }
        const std::string before = bytesOf(cdx);
        {
            Transaction tx(sync ? Transaction::Rows::Few : Transaction::Rows::Many);
            Table a(tablePath(work, 'A')), b(tablePath(work, 'B'));
            a.open(OpenMode::Shared);
            b.open(OpenMode::Shared);
            editRow(a, 3, "KEY", "K000");
            editRow(b, 2, "NAME", "changed");
            EXPECT_EQ(bytesOf(cdx), before) << "the index was written before the commit";
            char c = 1;
            ASSERT_EQ(::write(go[1], &c, 1), 1);
            ASSERT_EQ(::read(ready[0], &c, 1), 1);
            tx.commit();
        }
        char c = 0;
        ASSERT_EQ(::read(verdict[0], &c, 1), 1);
        EXPECT_EQ(c, 1) << "the index changed while another program read it";
        int status = 0;
        waitpid(reader, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_NE(bytesOf(cdx), before);
        for (int fd : {go[0], go[1], ready[0], ready[1], verdict[0], verdict[1]}) ::close(fd);
    }
}

TEST_F(TransactionTest, DISABLED_KilledAtEveryWriteFullRound) {
    const std::string countDir = dir_.file("count");
    copyFolder(origin_, countDir);
    const Counts n = countAction(countDir);
    ASSERT_GT(n.total, 0);
    std::printf("%ld writes, %ld before the commit\n", n.total, n.beforeCommit);
    for (long k = 1; k <= n.total; ++k)
        for (bool torn : {false, true})
            for (bool readOnlyFirst : {false, true}) killAt(k, torn, n, readOnlyFirst);
    for (bool sync : {true, false}) {
        const ManyRows many(!sync);
        copyFolder(origin_, countDir);
        const Counts s = countAction(countDir, sync);
        std::printf("%s: %ld writes, %ld before the commit\n", sync ? "with syncs on" : "many rows", s.total,
                    s.beforeCommit);
        for (long k = 1; k <= s.total; ++k)
            for (bool torn : {false, true})
                for (bool readOnlyFirst : {false, true}) killAt(k, torn, s, readOnlyFirst, sync);
    }
}

// A transaction of one table with syncs on: its writes are held to the commit, which is one
// write of the journal (the commit point) followed by the files' writes.
class OneTableTransactionTest : public TransactionTest {
protected:
    void SetUp() override {
        oneTable = true;
        TransactionTest::SetUp();
    }
    void TearDown() override {
        oneTable = false;
        TransactionTest::TearDown();
    }
};

TEST_F(OneTableTransactionTest, KilledAtEveryWriteWithSyncsLeavesAllBeforeOrAllAfter) {
    const std::string countDir = dir_.file("count");
    copyFolder(origin_, countDir);
    const Counts s = countAction(countDir, true);
    EXPECT_EQ(s.beforeCall, 0) << "a write reached a file before the commit";
    EXPECT_EQ(s.beforeCommit, 0) << "the commit point is not the commit's first write";
    ASSERT_GT(s.total, 2);
    for (long k = 1; k <= s.total; ++k) {
        killAt(k, false, s, k % 2 == 0, true);
        killAt(k, true, s, k % 2 != 0, true);
    }
}

// A power loss at every flush of the action with syncs on (and one after it returned): the disk
// as the flushes left it holds the action wholly or not at all, and once it returned, wholly.
void powerLossRound(const std::string& origin, const std::string& dir, const std::string& before,
                    const std::string& after) {
    const std::string work = dir + "/work", disk = dir + "/disk";
    copyFolder(origin, dir + "/count");
    long flushes = 0;
    {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        runChild([&] {
            durability().sync = true;
            writefault::killAtFlush(0, [](int) {});
            action(dir + "/count");
            long n = writefault::flushesSoFar();
            if (::write(fds[1], &n, sizeof n) != sizeof n) _exit(2);
        });
        ASSERT_EQ(::read(fds[0], &flushes, sizeof flushes), static_cast<ssize_t>(sizeof flushes));
        ::close(fds[0]);
        ::close(fds[1]);
    }
    ASSERT_GT(flushes, 0);
    bool applied = false;
    for (long k = 1; k <= flushes + 1; ++k) {
        SCOPED_TRACE("power lost at flush " + std::to_string(k) + " of " + std::to_string(flushes));
        copyFolder(origin, work);
        copyFolder(origin, disk);
        powerWork = fs::absolute(work).lexically_normal().string();
        powerDisk = fs::absolute(disk).lexically_normal().string();
        int status = runChild([&] {
            durability().sync = true;
            writefault::killAtFlush(k <= flushes ? k : 0, keepFlushed);
            action(work);
        });
        if (k <= flushes) ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        else ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        fs::remove_all(disk + "/.unnamed");
        // The journals name their transaction files by absolute path: the disk takes the folder's place.
        fs::remove_all(work);
        fs::rename(disk, work);
        const std::string seen = dump(work);
        if (k > flushes) {
            EXPECT_EQ(seen, after) << "the action returned but a power loss took it away";
        } else if (seen == after) {
            applied = true;
        } else {
            EXPECT_EQ(seen, before) << "neither before nor after the action";
            EXPECT_FALSE(applied) << "a later power loss took back what an earlier one kept";
        }
        EXPECT_TRUE(leftovers(work).empty()) << leftovers(work).front();
    }
}

TEST_F(TransactionTest, PowerLossAtEveryFlushLeavesAllBeforeOrAllAfter) {
    powerLossRound(origin_, dir_.path(), before_, after_);
}

TEST_F(OneTableTransactionTest, PowerLossAtEveryFlushLeavesAllBeforeOrAllAfter) {
    powerLossRound(origin_, dir_.path(), before_, after_);
}

// With syncs on, a commit's rows are in the files as soon as it returns: another program reads
// them while the writer goes on (its log not yet made unnecessary).
// With syncs on, a table's writes wait in memory for the commit, found by the descriptor a read
// or write comes through. A cursor closed inside the transaction frees its descriptors; the next
// table opened takes their numbers and must read its own file, not the bytes held for the other.
TEST_F(TransactionTest, ADescriptorFreedInsideTheTransactionNamesTheNextFileItIsGiven) {
    const std::string work = dir_.file("work");
    copyFolder(origin_, work);
    struct SyncsOn {
        bool saved = durability().sync;
        SyncsOn() { durability().sync = true; }
        ~SyncsOn() { durability().sync = saved; }
    };
    {
        SyncsOn on;
        Transaction tx;
        {
            Table a(tablePath(work, 'A'));
            a.open(OpenMode::Shared);
            a.go(1);
            a.edit();
            a.setString("NAME", "held for A");
            a.setString("TXT", "held memo");
            a.post();
        }
        for (int round = 0; round < 2; ++round) {
            Table c(tablePath(work, 'C'));
            c.open(OpenMode::Shared);
            ASSERT_EQ(c.recordCount(), 6u);
            c.go(1);
            EXPECT_EQ(c.asString("NAME"), "C row 1");
            EXPECT_EQ(c.asString("TXT"), "memo 1" + std::string(40, '.'));
        }
        Table a(tablePath(work, 'A'));
        a.open(OpenMode::Shared);
        a.go(1);
        EXPECT_EQ(a.asString("NAME"), "held for A");
        tx.commit();
    }
    Table a(tablePath(work, 'A')), c(tablePath(work, 'C'));
    a.open(OpenMode::Shared);
    c.open(OpenMode::Shared);
    a.go(1);
    c.go(1);
    EXPECT_EQ(a.asString("NAME"), "held for A");
    EXPECT_EQ(a.asString("TXT"), "held memo");
    EXPECT_EQ(c.asString("NAME"), "C row 1");
}

// Programs that start alike (children of one program made by fork()) name their posts and
// transactions apart: a journal the first one left as it committed names a transaction file that
// the second must never make, or the second would take back what the first committed.
TEST_F(TransactionTest, ProgramsForkedFromOneKeepEachOthersCommits) {
    const std::string work = dir_.file("work");
    copyFolder(origin_, work);
    // Open here, the tables keep their journals from one program to the next.
    Table keepA(tablePath(work, 'A')), keepB(tablePath(work, 'B'));
    keepA.open(OpenMode::Shared);
    keepB.open(OpenMode::Shared);
    auto post = [&](Table& a, Table& b, int who) {
        Transaction tx;
        for (Table* t : {&a, &b}) {
            t->append();
            t->setInteger("N", 100 + who);
            t->setString("NAME", "program " + std::to_string(who));
            t->post();
        }
        tx.commit();
    };
    // The second program has the tables open (and the first one's journals not yet looked at)
    // when the first one commits.
    int ready[2], go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    const pid_t second = fork();
    if (second == 0) {
        try {
            Table a(tablePath(work, 'A')), b(tablePath(work, 'B'));
            a.open(OpenMode::Shared);
            b.open(OpenMode::Shared);
            char c = 'r';
            if (::write(ready[1], &c, 1) != 1 || ::read(go[0], &c, 1) != 1) _exit(2);
            post(a, b, 2);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "second program: %s\n", e.what());
            _exit(1);
        }
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_EQ(runChild([&] {
                  Table a(tablePath(work, 'A')), b(tablePath(work, 'B'));
                  a.open(OpenMode::Shared);
                  b.open(OpenMode::Shared);
                  post(a, b, 1);
              }),
              0);
    ASSERT_EQ(::write(go[1], &c, 1), 1);
    int status = -1;
    waitpid(second, &status, 0);
    EXPECT_EQ(status, 0);
    for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
    for (char name : {'A', 'B'}) {
        Table t(tablePath(work, name));
        t.open(OpenMode::ReadOnly);
        std::string seen;
        for (t.first(); !t.eof(); t.next())
            if (t.asInteger("N") >= 100) seen += t.asString("NAME") + ";";
        EXPECT_EQ(seen, "program 1;program 2;") << name;
        t.verifyIndex();
    }
}

// A table kept open between transactions goes on trusting what it read in the last one (the
// row count, the index pages) only while nobody else took the table's journal lock since: a row
// another program, or another cursor of this one, added or changed in between is neither written
// over nor lost from the index by the next transaction.
TEST_F(TransactionTest, WritesBetweenTwoTransactionsOfAKeptTableStand) {
    const std::string work = dir_.file("work");
    copyFolder(origin_, work);
    Table a(tablePath(work, 'A')), b(tablePath(work, 'B'));
    a.open(OpenMode::Shared);
    b.open(OpenMode::Shared);
    auto transaction = [&](int n) {
        Transaction tx;
        a.append();
        a.setInteger("N", n);
        a.setString("KEY", "T" + std::to_string(n));
        a.post();
        b.go(1);
        b.edit();
        b.setString("NAME", "by " + std::to_string(n));
        b.setString("KEY", "T" + std::to_string(n));
        b.post();
        tx.commit();
    };
    auto between = [&](int n) {
        Table a2(tablePath(work, 'A')), b2(tablePath(work, 'B'));
        a2.open(OpenMode::Shared);
        b2.open(OpenMode::Shared);
        a2.append();
        a2.setInteger("N", n);
        a2.setString("KEY", "O" + std::to_string(n));
        a2.post();
        b2.go(2);
        b2.edit();
        b2.setString("KEY", "O" + std::to_string(n));
        b2.post();
    };
    transaction(10);
    // Another program.
    EXPECT_EQ(runChild([&] { between(20); }), 0);
    transaction(11);
    // Another cursor of this program, outside any transaction.
    between(21);
    transaction(12);
    // Nobody in between: the hold goes on from the last.
    transaction(13);
    Table ra(tablePath(work, 'A')), rb(tablePath(work, 'B'));
    ra.open(OpenMode::ReadOnly);
    rb.open(OpenMode::ReadOnly);
    std::string added;
    for (ra.first(); !ra.eof(); ra.next())
        if (ra.asInteger("N") >= 10) added += std::to_string(ra.asInteger("N")) + ";";
    EXPECT_EQ(added, "10;20;11;21;12;13;");
    ra.setIndexTag("KEY");
    for (const char* key : {"T10", "O20", "T11", "O21", "T12", "T13"}) EXPECT_TRUE(ra.findKey(key)) << key;
    rb.go(1);
    EXPECT_EQ(rb.asString("NAME"), "by 13");
    rb.setIndexTag("KEY");
    EXPECT_TRUE(rb.findKey("T13"));
    EXPECT_TRUE(rb.findKey("O21"));
    EXPECT_FALSE(rb.findKey("O20"));
    ra.verifyIndex();
    rb.verifyIndex();
}

TEST_F(OneTableTransactionTest, AnotherProgramSeesACommitWithSyncsAtOnce) {
    const std::string work = dir_.file("work");
    copyFolder(origin_, work);
    int done[2], go[2];
    ASSERT_EQ(pipe(done), 0);
    ASSERT_EQ(pipe(go), 0);
    pid_t pid = fork();
    if (pid == 0) {
        durability().sync = true;
        Table keep(tablePath(work, 'A'));
        keep.open(OpenMode::Shared);
        action(work);
        char c = 'd';
        if (::write(done[1], &c, 1) != 1) _exit(2);
        if (::read(go[0], &c, 1) != 1) _exit(3);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(done[0], &c, 1), 1);
    EXPECT_TRUE(fs::exists(work + "/A.DBF.journal")) << "the writer's log was expected to stay while it runs";
    // The files themselves, before any opener could write the log to them.
    auto bytes = [](const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    for (const char* f : {"/A.DBF", "/A.FPT", "/A.CDX"})
        EXPECT_EQ(bytes(work + f), bytes(dir_.file("done") + f)) << f;
    const std::string seen = dump(work);
    ASSERT_EQ(::write(go[1], &c, 1), 1);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(seen, after_);
    for (int fd : {done[0], done[1], go[0], go[1]}) ::close(fd);
}

} // namespace
