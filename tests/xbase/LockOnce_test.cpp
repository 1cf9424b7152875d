// The locks a post or transaction takes once: the whole record area a transaction of many rows
// takes in one lock, and the index pages a cursor trusts while its thread holds the table's
// journal lock (reading anew only what other cursors of this program wrote, and everything when
// another program wrote), and the rows it read or wrote under that hold.
#include "xbase/Lock.h"
#include "xbase/Table.h"
#include "xbase/Transaction.h"

#include "XbaseTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <map>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace xbase;
using xbtest::TempDir;

namespace {

constexpr int kRows = 200;

std::string keyInOrder(int i) { return "K" + std::to_string(1000 + i); }

// kRows rows (N = the record number), tagged on KEY, by default in record order.
std::string makeTable(const TempDir& dir, std::string (*keyOf)(int) = keyInOrder) {
    const std::string path = dir.file("T.DBF");
    createTable(path, "N,Numeric,10,0;KEY,Char,12;");
    Table t(path);
    t.open(OpenMode::Exclusive);
    for (int i = 1; i <= kRows; ++i) {
        t.append();
        t.setInteger("N", i);
        t.setString("KEY", keyOf(i));
        t.post();
    }
    t.addTag("KEY", "KEY");
    return path;
}

bool rowLockedElsewhere(int fd, std::uint32_t recNo) {
    return rangeLockedElsewhere(fd, lockbyte::Record + recNo, 1, LockType::Write);
}

// Runs f in a child process (its own locks and descriptors), waiting for it to end.
template <typename F>
void inOtherProgram(F f) {
    pid_t pid = fork();
    if (pid == 0) {
        int rc = 0;
        try {
            f();
        } catch (...) {
            rc = 1;
        }
        _exit(rc);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace

// Every other row edited in one transaction: once it holds many, the transaction holds every
// row of the table until it ends; with a row held elsewhere it goes on row by row, and that row
// stays the other's.
TEST(TransactionRowLocks, ManyRowsTakeTheWholeRecordAreaUnlessAnotherHoldsARow) {
    for (const bool heldElsewhere : {false, true}) {
        SCOPED_TRACE(heldElsewhere ? "row 3 held elsewhere" : "no row held elsewhere");
        TempDir dir;
        const std::string path = makeTable(dir);
        const int other = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(other, 0);
        if (heldElsewhere) {
            ASSERT_TRUE(lockRange(other, lockbyte::Record + 3, 1, LockType::Write, std::chrono::milliseconds(0), "T"));
        }
        Table t(path);
        t.open();
        {
            Transaction tx;
            for (std::uint32_t r = 2; r <= kRows; r += 2) {
                t.go(r);
                t.edit();
                t.setInteger("N", -static_cast<std::int64_t>(r));
                t.post();
            }
            // An odd row the transaction never touched.
            EXPECT_EQ(rowLockedElsewhere(other, 5), !heldElsewhere);
            EXPECT_TRUE(rowLockedElsewhere(other, kRows));
            tx.commit();
        }
        EXPECT_FALSE(rowLockedElsewhere(other, 5));
        EXPECT_FALSE(rowLockedElsewhere(other, kRows));
        if (heldElsewhere) {
            // Still ours alone: the transaction could not edit it.
            t.go(3);
            EXPECT_THROW(t.edit(), RecordInUse);
        }
        ::close(other);
        for (std::uint32_t r = 1; r <= kRows; ++r) {
            t.go(r);
            ASSERT_EQ(t.asInteger("N"), r % 2 == 0 ? -static_cast<std::int64_t>(r) : r);
        }
    }
}

// Two cursors of this program, and other programs between and inside the transactions: every
// key each wrote is found by the other, a key another program moved is found where it went, and
// the index stays whole.
TEST(IndexTrust, CursorsSeeTheKeysOfOtherCursorsAndOtherProgramsAtOnce) {
    TempDir dir;
    const std::string path = makeTable(dir);
    Table a(path), b(path);
    a.open();
    b.open();
    a.setIndexTag("KEY");
    b.setIndexTag("KEY");
    auto appendKey = [](Table& t, const std::string& key) {
        t.append();
        t.setString("KEY", key);
        t.post();
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const std::string n = std::to_string(i);
        Transaction tx;
        ASSERT_TRUE(a.findKey("K1001"));  // a reads before it writes in the transaction
        appendKey(a, "A" + n);
        EXPECT_TRUE(b.findKey("A" + n));
        appendKey(b, "B" + n);
        EXPECT_TRUE(a.findKey("B" + n));
        // Moved by a within the transaction: b finds it under its new key only.
        ASSERT_TRUE(a.findKey("K" + std::to_string(1010 + i)));
        a.edit();
        a.setString("KEY", "M" + n);
        a.post();
        EXPECT_FALSE(b.findKey("K" + std::to_string(1010 + i)));
        EXPECT_TRUE(b.findKey("M" + n));
        tx.commit();
    }
    // Another program appends and moves a key between our transactions; then ours writes before
    // looking (the file's counter has moved on by ours and by the other program's).
    inOtherProgram([&] {
        Table t(path);
        t.open();
        t.setIndexTag("KEY");
        appendKey(t, "C1");
        if (!t.findKey("K1100")) throw 1;
        t.edit();
        t.setString("KEY", "Z1");
        t.post();
    });
    {
        Transaction tx;
        appendKey(a, "A9");
        EXPECT_TRUE(b.findKey("C1"));
        EXPECT_TRUE(b.findKey("Z1"));
        EXPECT_FALSE(b.findKey("K1100"));
        EXPECT_TRUE(a.findKey("C1"));
        tx.commit();
    }
    inOtherProgram([&] {
        Table t(path);
        t.open();
        t.setIndexTag("KEY");
        appendKey(t, "C2");
    });
    EXPECT_TRUE(a.findKey("C2"));
    EXPECT_TRUE(b.findKey("C2"));
    EXPECT_TRUE(b.findKey("A9"));
    a.close();
    b.close();
    Table t(path);
    t.open(OpenMode::Exclusive);
    EXPECT_NO_THROW(t.verifyIndex());
}

// The record count an append takes while its thread holds the table's journal lock is the one
// this program read or wrote during that hold: what the other cursor appended in the same
// transaction, what another program appended before the hold and what a rolled-back transaction
// took away all count, so no append writes over another's row and the header counts every row.
TEST(HeaderTrust, EveryAppendTakesTheNextRecordWhoeverAppendedBefore) {
    TempDir dir;
    const std::string path = dir.file("C.DBF");
    createTable(path, "N,Numeric,10,0;");
    Table a(path), b(path);
    a.open();
    b.open();
    std::vector<std::int64_t> rows;
    int next = 1;
    auto add = [&](Table& t) {
        t.append();
        t.setInteger("N", next);
        t.post();
        EXPECT_EQ(t.recNo(), rows.size() + 1);
        rows.push_back(next++);
    };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        {
            Transaction tx;
            add(a);
            add(b);
            add(a);
            EXPECT_EQ(b.recordCount(), rows.size());
            add(b);
            tx.commit();
        }
        inOtherProgram([&] {
            Table t(path);
            t.open();
            for (int k = 0; k < 2; ++k) {
                t.append();
                t.setInteger("N", 1000 + 10 * round + k);
                t.post();
            }
        });
        rows.push_back(1000 + 10 * round);
        rows.push_back(1000 + 10 * round + 1);
        {
            Transaction tx;
            add(b);  // b's first look at the header in this hold finds the other program's rows
            add(a);
            tx.rollback();
            rows.resize(rows.size() - 2);
        }
        add(a);
        add(b);
        {
            Transaction tx;
            add(b);
            add(a);
            tx.commit();
        }
    }
    a.close();
    b.close();
    Table t(path);
    t.open(OpenMode::Exclusive);
    ASSERT_EQ(t.recordCount(), rows.size());
    std::vector<std::int64_t> found;
    for (t.first(); !t.eof(); t.next()) found.push_back(t.asInteger("N"));
    EXPECT_EQ(found, rows);
}

// A row a cursor read or wrote while its transaction holds the table is not read again; the edit
// and the move onto the row still start from the row as it is: what another cursor of this
// program wrote meanwhile, what another program posted between two transactions, and the row as
// it was after a rollback.
TEST(RowTrust, AnEditStartsFromTheRowAsItIsWhoeverWroteItSince) {
    TempDir dir;
    const std::string path = makeTable(dir);
    Table a(path), b(path);
    a.open();
    b.open();
    a.setIndexTag("KEY");
    auto setN = [](Table& t, std::int64_t n) {
        t.edit();
        t.setInteger("N", n);
        t.post();
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const std::int64_t base = 1000 * (round + 1);
        {
            Transaction tx;
            a.go(1);
            setN(a, base + 1);
            b.go(1);
            b.edit();
            EXPECT_EQ(b.asInteger("N"), base + 1);
            b.setInteger("N", base + 2);
            b.post();
            a.edit();
            EXPECT_EQ(a.asInteger("N"), base + 2);  // b wrote the row after a's post
            a.setInteger("N", base + 3);
            a.post();

            a.append();
            a.setInteger("N", base + 4);
            a.setString("KEY", "NEW" + std::to_string(round));
            a.post();
            const std::uint32_t added = a.recNo();
            b.go(added);
            setN(b, base + 5);
            a.go(added);
            EXPECT_EQ(a.asInteger("N"), base + 5);
            ASSERT_TRUE(a.findKey("K1002"));
            a.go(added);
            a.edit();
            EXPECT_EQ(a.asInteger("N"), base + 5);
            a.cancel();
            a.go(1);
            tx.commit();
        }
        inOtherProgram([&] {
            Table t(path);
            t.open();
            t.go(1);
            setN(t, base + 6);
        });
        {
            Transaction tx;
            a.edit();  // another hold: what a knew of the row is from before the other program's post
            EXPECT_EQ(a.asInteger("N"), base + 6);
            a.setInteger("N", base + 7);
            a.post();
            a.go(1);
            EXPECT_EQ(a.asInteger("N"), base + 7);
            tx.rollback();
        }
        a.go(1);
        EXPECT_EQ(a.asInteger("N"), base + 6);
        {
            Transaction tx;
            a.edit();
            EXPECT_EQ(a.asInteger("N"), base + 6);  // the rolled back value is not the file's
            a.cancel();
            tx.commit();
        }
    }
}

// A walk through a tag that steps over every second record reads ahead; an edit takes its row
// from such a run only when the run was read under the hold the edit is in. A run read before
// the transaction took the table, or before another program's post between two transactions,
// and one another cursor of this program wrote into, give the row as the file has it.
TEST(RowTrust, AnEditTakesItsRowFromAWalksRunOnlyWhenItWasReadUnderTheSameHold) {
    TempDir dir;
    // The odd records first in the tag.
    const std::string path =
        makeTable(dir, [](int i) { return (i % 2 ? "A" : "B") + std::to_string(1000 + i); });
    auto postN = [](Table& t, std::uint32_t row, std::int64_t n) {
        t.go(row);
        t.edit();
        t.setInteger("N", n);
        t.post();
    };
    auto inOther = [&](std::uint32_t row, std::int64_t n) {
        inOtherProgram([&] {
            Table t(path);
            t.open();
            postN(t, row, n);
        });
    };
    std::map<std::uint32_t, std::int64_t> expected;  // what each edit must start from
    for (std::uint32_t r = 1; r <= kRows; ++r) expected[r] = r;
    Table a(path), b(path);
    a.open();
    b.open();
    a.setIndexTag("KEY");  // the odd records first
    a.first();
    a.next();
    ASSERT_EQ(a.recNo(), 3u);
    inOther(5, 5005);  // after a read past row 5, before its transaction holds the table
    expected[5] = 5005;
    // Each edit adds 10000 to the row as it found it.
    auto walkEditing = [&](std::uint32_t until, std::uint32_t otherAt, std::uint32_t otherRow) {
        for (; !a.eof() && a.recNo() < until; a.next()) {
            const std::uint32_t r = a.recNo();
            if (r == otherAt) {
                postN(b, otherRow, 6000 + otherRow);  // another cursor of this program, same hold
                expected[otherRow] = 6000 + otherRow;
            }
            a.edit();
            EXPECT_EQ(a.asInteger("N"), expected[r]) << "row " << r;
            a.setInteger("N", a.asInteger("N") + 10000);
            a.post();
            expected[r] += 10000;
        }
    };
    {
        Transaction tx;
        walkEditing(61, 41, 45);
        tx.commit();
    }
    ASSERT_EQ(a.recNo(), 61u);
    {
        // Nobody took the table since: the hold goes on, and so does the run.
        Transaction tx;
        walkEditing(101, 81, 83);
        tx.commit();
    }
    ASSERT_EQ(a.recNo(), 101u);
    inOther(103, 7103);  // between two transactions, into the run a read ahead
    expected[103] = 7103;
    {
        Transaction tx;
        walkEditing(141, 0, 0);
        tx.commit();
    }
    a.close();
    b.close();
    Table t(path);
    t.open(OpenMode::Exclusive);
    for (std::uint32_t r = 1; r <= kRows; ++r) {
        t.go(r);
        EXPECT_EQ(t.asInteger("N"), expected[r]) << "row " << r;
    }
}

// A run of transactions keeps the journal locks of the tables it wrote from one transaction to
// the next. Another program that waits for one gets it at the run's next commit, and the run's
// next transaction reads what it wrote; a cursor of this program that posts outside the run's
// transactions gets it at once; the run's end lets go of everything, and so does a kill.
TEST(TransactionRun, KeepsItsLocksBetweenItsTransactionsUntilSomebodyWaits) {
    TempDir dir;
    const std::string path = makeTable(dir);
    Table a(path);
    a.open();
    a.setIndexTag("KEY");
    auto add = [&](std::uint32_t row, std::int64_t n) {
        Transaction tx;
        a.go(row);
        a.edit();
        a.setInteger("N", a.asInteger("N") + n);
        a.post();
        tx.commit();
    };
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);  // asks who holds what
    ASSERT_GE(fd, 0);
    auto journalHeld = [&] { return rangeLockedElsewhere(fd, lockbyte::Journal, 1, LockType::Write); };
    using Clock = std::chrono::steady_clock;
    {
        TransactionRun run;
        add(1, 1);
        EXPECT_TRUE(journalHeld());
        // While the run commits nothing, another program's post waits for it and gives up.
        {
            pid_t waiter = fork();
            if (waiter == 0) {
                int rc = 0;
                try {
                    lockWaits().brief = std::chrono::milliseconds(200);
                    Table t(path);
                    t.open();
                    t.go(3);
                    t.edit();
                    t.setInteger("N", 9003);
                    t.post();
                } catch (const Error&) {
                    rc = 3;
                }
                _exit(rc);
            }
            int status = 0;
            waitpid(waiter, &status, 0);
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 3);
            EXPECT_TRUE(journalHeld());
        }
        pid_t pid = fork();
        if (pid == 0) {
            int rc = 0;
            try {
                lockWaits().brief = std::chrono::milliseconds(3000);
                Table t(path);
                t.open();
                t.go(2);
                t.edit();
                t.setInteger("N", 9002);
                t.post();
                t.append();
                t.setInteger("N", 999);
                t.setString("KEY", "NEW");
                t.post();
            } catch (...) {
                rc = 1;
            }
            _exit(rc);
        }
        const auto start = Clock::now();
        int status = 0;
        pid_t done = 0;
        while ((done = waitpid(pid, &status, WNOHANG)) == 0 && Clock::now() - start < std::chrono::seconds(8)) {
            add(1, 1);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        ASSERT_EQ(done, pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
        {
            Transaction tx;
            a.go(2);
            a.edit();
            EXPECT_EQ(a.asInteger("N"), 9002);
            a.cancel();
            EXPECT_TRUE(a.findKey("NEW"));
            tx.commit();
        }
        add(4, 1);
        Table b(path);
        b.open();
        const auto own = Clock::now();
        b.go(4);
        b.edit();
        EXPECT_EQ(b.asInteger("N"), 5);
        b.setInteger("N", 7004);
        b.post();
        EXPECT_LT(Clock::now() - own, std::chrono::milliseconds(500));
        add(4, 1);
        a.go(4);
        EXPECT_EQ(a.asInteger("N"), 7005);
    }
    EXPECT_FALSE(journalHeld());

    // Killed while its run keeps the locks: another program posts at once.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    if (pid == 0) {
        Table t(path);
        t.open();
        TransactionRun run;
        Transaction tx;
        t.go(5);
        t.edit();
        t.setInteger("N", 8005);
        t.post();
        tx.commit();
        (void)!write(ready[1], "x", 1);
        pause();
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_TRUE(journalHeld());
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    EXPECT_FALSE(journalHeld());
    const auto start = Clock::now();
    add(5, 1);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
    a.go(5);
    EXPECT_EQ(a.asInteger("N"), 8006);
    ::close(ready[0]);
    ::close(ready[1]);
    ::close(fd);
}
