// An index that does not belong to its table's rows is an error naming the .CDX, never another
// row; a reindex repairs it. A lock on the index held by a program that stopped makes opens and
// posts give up with an error naming the .CDX instead of hanging. The read lock a transaction
// keeps on an index between its steps hides no change and makes nobody wait in a cycle.
#include "xbase/Lock.h"
#include "xbase/Table.h"
#include "xbase/Transaction.h"

#include "OtherProgram.h"

#include "XbaseTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace xbase;
using xbtest::TempDir;

namespace {

void fill(const std::string& path, int rows, int first = 1) {
    Table t(path);
    t.open();
    for (int i = first; i < first + rows; ++i) {
        t.append();
        t.setInteger("N", i);
        t.setString("NAME", "row " + std::to_string(i));
        t.post();
    }
}

// T.DBF in dir with `rows` rows (N = 1, 2, ...) and a tag N on N; its path.
std::string tableTaggedOnN(const TempDir& dir, int rows) {
    const std::string path = dir.file("T.DBF");
    createTable(path, "N,Numeric,6,0;NAME,Char,12;");
    fill(path, rows);
    Table t(path);
    t.open(OpenMode::Exclusive);
    t.addTag("N", "N");
    return path;
}

// Expects f to fail with an error naming file whose reason holds `reason`.
template <class F>
void expectError(F f, const std::string& file, const std::string& reason) {
    try {
        f();
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.file(), file) << e.what();
        EXPECT_NE(e.reason().find(reason), std::string::npos) << e.what();
    }
}

} // namespace

TEST(IndexTrust, AnIndexOfOtherRowsIsAnErrorNamingTheCdxAndReindexRepairsIt) {
    TempDir dir;
    const std::string path = dir.file("T.DBF");
    createTable(path, "N,Numeric,6,0;NAME,Char,12;");
    fill(path, 10);
    {
        Table t(path);
        t.open(OpenMode::Exclusive);
        t.addTag("N", "N");
        t.addTag("NAME", "NAME");
    }
    const std::string tenRows = xbtest::readFile(path), tenIndex = xbtest::readFile(dir.file("T.CDX"));

    // The table cut to five rows with its header put right, the index of ten kept.
    {
        Table t(path);
        t.open(OpenMode::Exclusive);
        t.setShowDeleted(true);
        for (std::uint32_t r = 6; r <= 10; ++r) {
            t.go(r);
            t.deleteRecord();
        }
    }
    {
        // Pack without the index file: then put the old one back.
        std::filesystem::rename(dir.file("T.CDX"), dir.file("keep.cdx"));
        std::string b = xbtest::readFile(path);
        b[28] = 0;  // no structural index
        xbtest::writeFile(path, b);
        Table t(path);
        t.open(OpenMode::Exclusive);
        t.pack();
        t.close();
        b = xbtest::readFile(path);
        b[28] = 1;
        xbtest::writeFile(path, b);
        std::filesystem::rename(dir.file("keep.cdx"), dir.file("T.CDX"));
        xbtest::writeFile(dir.file("T.CDX"), tenIndex);
    }
    {
        Table t(path);
        t.open();
        EXPECT_EQ(t.recordCount(), 5u);
        expectError([&] { t.verifyIndex(); }, "T.CDX", "beyond the 5 records");
        t.setIndexTag("N");
        expectError([&] { t.findKey(8.0); }, "T.CDX", "beyond the 5 records");
        expectError([&] {
            t.last();
        }, "T.CDX", "reindex");
        t.setIndexTag("");
        t.reindex();
        EXPECT_NO_THROW(t.verifyIndex());
        t.setIndexTag("N");
        EXPECT_FALSE(t.findKey(8.0));
        ASSERT_TRUE(t.findKey(3.0));
        EXPECT_EQ(t.asString("NAME"), "row 3");
    }

    // An index of other rows within the count: a search finds a key that is not its row's.
    xbtest::writeFile(path, tenRows);
    xbtest::writeFile(dir.file("T.CDX"), tenIndex);
    {
        std::string b = tenRows;
        unsigned headerLen = static_cast<unsigned char>(b[8]) | (static_cast<unsigned char>(b[9]) << 8);
        unsigned recLen = static_cast<unsigned char>(b[10]) | (static_cast<unsigned char>(b[11]) << 8);
        // Rows 2 and 3 trade places behind the index's back.
        std::string r2 = b.substr(headerLen + recLen, recLen), r3 = b.substr(headerLen + 2 * recLen, recLen);
        b.replace(headerLen + recLen, recLen, r3);
        b.replace(headerLen + 2 * recLen, recLen, r2);
        xbtest::writeFile(path, b);
    }
    Table t(path);
    t.open();
    t.setIndexTag("NAME");
    expectError([&] { t.findKey("row 2"); }, "T.CDX", "does not match record");
    expectError([&] { t.verifyIndex(); }, "T.CDX", "reindex");
    t.reindex();
    ASSERT_TRUE(t.findKey("row 2"));
    EXPECT_EQ(t.asInteger("N"), 2);
    EXPECT_EQ(t.recNo(), 3u);
}

TEST(IndexTrust, AHeldIndexLockMakesOpensAndPostsGiveUpNamingTheCdx) {
    ASSERT_LE(lockWaits().brief.count(), 10000);
    TempDir dir;
    const std::string path = tableTaggedOnN(dir, 3);
    Table before(path);
    before.open();
    before.go(2);

    // Another program takes the index lock and stops.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int fd = ::open(dir.file("T.CDX").c_str(), O_RDWR);
        if (fd < 0 || !lockRange(fd, 0x7FFFFFFE, 1, LockType::Write, std::chrono::milliseconds(0), "T.CDX")) _exit(2);
        char c = 'l';
        if (::write(ready[1], &c, 1) != 1) _exit(2);
        for (;;) ::pause();
    }
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);

    const auto saved = lockWaits().brief;
    lockWaits().brief = std::chrono::milliseconds(300);
    auto start = std::chrono::steady_clock::now();
    expectError([&] {
        Table t(path);
        t.open();
    }, "T.CDX", "locked");
    expectError([&] {
        before.append();
        before.setInteger("N", 4);
        before.post();
    }, "T.CDX", "locked");
    before.cancel();
    expectError([&] {
        before.go(2);
        before.edit();
        before.setInteger("N", 20);
        before.post();
    }, "T.CDX", "locked");
    before.cancel();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    lockWaits().brief = saved;

    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    // Nothing of the failed posts is left: the row count and the rows are as they were.
    EXPECT_EQ(before.recordCount(), 3u);
    before.go(2);
    EXPECT_EQ(before.asInteger("N"), 2);
    EXPECT_NO_THROW(before.verifyIndex());
    before.close();
    Table t(path);
    t.open();
    EXPECT_EQ(t.recordCount(), 3u);
    EXPECT_NO_THROW(t.verifyIndex());
}

// An index cut short (its last page cut in part, or its free list pointing beyond its end) opens
// and reads, but refuses every write naming the reindex, writes nothing, and fails the full
// verification of the start-up check; the reindex makes it whole again.
TEST(IndexTrust, AnIndexCutShortTakesNoWritesUntilItIsReindexed) {
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
    };
    const std::vector<Case> cases = {
        {"cut by half a page", [](std::string& cdx) { cdx.resize(cdx.size() - 256); }},
        {"free list beyond the end", [](std::string& cdx) {
             const std::uint32_t beyond = static_cast<std::uint32_t>(cdx.size() + 512 * 4);
             for (int i = 0; i < 4; ++i) cdx[static_cast<std::size_t>(4 + i)] = static_cast<char>((beyond >> (8 * i)) & 0xFF);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.file("T.DBF"), cdxPath = dir.file("T.CDX");
        createTable(path, "N,Numeric,6,0;NAME,Char,12;");
        {
            Table t(path);
            t.open(OpenMode::Exclusive);
            t.addTag("NAME", "NAME");
        }
        fill(path, 400);  // pages added at the end as leaves split
        std::string cdx = xbtest::readFile(cdxPath);
        c.damage(cdx);
        xbtest::writeFile(cdxPath, cdx);
        const std::string rows = xbtest::readFile(path);

        Table t(path);
        ASSERT_NO_THROW(t.open(OpenMode::Shared));
        t.setIndexTag("NAME");
        t.go(1);
        expectError([&] { t.edit(); t.setString("NAME", "changed"); t.post(); }, "T.CDX", "reindex the table");
        t.cancel();
        expectError([&] { t.append(); t.setInteger("N", 999); t.post(); }, "T.CDX", "reindex the table");
        t.cancel();
        expectError([&] { t.verifyIndex(); }, "T.CDX", "cut short");
        EXPECT_EQ(xbtest::readFile(path), rows);
        EXPECT_EQ(xbtest::readFile(cdxPath), cdx);
        t.reindex();
        EXPECT_NO_THROW(t.verifyIndex());
        t.append();
        t.setInteger("N", 999);
        t.setString("NAME", "new");
        t.post();
        EXPECT_TRUE(t.findKey("new"));
    }
}

// Inside a transaction an index keeps its read lock between steps (a lease). Another cursor of
// the same thread that changes the index gets through at once (the lease ends before anybody
// waits), and every reader sees the change; another program's change waits for the transaction
// and is seen by the next.
TEST(IndexTrust, ALeaseNeverHidesAChangeNorKeepsAWriterWaitingBeyondTheTransaction) {
    TempDir dir;
    const std::string path = tableTaggedOnN(dir, 3);
    Table reader(path), writer(path);
    reader.open();
    writer.open();
    reader.setIndexTag("N");
    const auto saved = lockWaits().brief;
    lockWaits().brief = std::chrono::milliseconds(2000);
    {
        Transaction tx;
        ASSERT_TRUE(reader.findKey(2.0));
        ASSERT_FALSE(reader.findKey(4.0));
        const auto start = std::chrono::steady_clock::now();
        writer.append();
        writer.setInteger("N", 4);
        writer.post();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
        ASSERT_TRUE(reader.findKey(4.0));
        EXPECT_EQ(reader.recNo(), 4u);
        tx.commit();
    }

    // Another program appends 5 while a transaction here has read the index: its post waits
    // for the transaction's end, then the next transaction finds it.
    qvtest::Signal ready, go;
    qvtest::OtherProgram other([&] {
        Table t(path);
        t.open();
        if (!(ready.post(), true)) return 2;
        if (!go.wait()) return 2;
        t.append();
        t.setInteger("N", 5);
        t.post();
        return 0;
    });
    ASSERT_TRUE(ready.wait());
    {
        Transaction tx;
        ASSERT_FALSE(reader.findKey(5.0));
        ASSERT_TRUE((go.post(), true));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_FALSE(reader.findKey(5.0));
        tx.commit();
    }
    EXPECT_EQ(other.wait(std::chrono::seconds(10)), 0);
    {
        Transaction tx;
        ASSERT_TRUE(reader.findKey(5.0));
        EXPECT_EQ(reader.recNo(), 5u);
        tx.commit();
    }
    lockWaits().brief = saved;
    EXPECT_NO_THROW(reader.verifyIndex());
}

// Two programs each run actions that read two tables through their indexes and then write both,
// at the same time: the one that waits for the other's journal lock has let go of its leases, so
// neither ever waits for the other's lease while that one waits for it, and every action goes
// through.
TEST(IndexTrust, TwoProgramsReadingThroughLeasesAndThenWritingAllGoThrough) {
    TempDir dir;
    for (const char* name : {"A.DBF", "B.DBF"}) {
        createTable(dir.file(name), "N,Numeric,6,0;NAME,Char,12;");
        fill(dir.file(name), 20);
        Table t(dir.file(name));
        t.open(OpenMode::Exclusive);
        t.addTag("N", "N");
    }
    const auto saved = lockWaits().brief;
    lockWaits().brief = std::chrono::milliseconds(3000);
    auto program = [&](int who) {
        return std::make_unique<qvtest::OtherProgram>([&dir, who] {
            Table a(dir.file("A.DBF")), b(dir.file("B.DBF"));
            a.open();
            b.open();
            a.setIndexTag("N");
            b.setIndexTag("N");
            for (int i = 0; i < 100; ++i) {
                Transaction tx;
                if (!a.findKey(double(1 + who)) || !b.findKey(double(3 + who))) return 2;
                a.append();
                a.setInteger("N", 1000 * (who + 1) + i);
                a.post();
                b.append();
                b.setInteger("N", 1000 * (who + 1) + i);
                b.post();
                tx.commit();
            }
            return 0;
        });
    };
    const auto start = std::chrono::steady_clock::now();
    auto first = program(0), second = program(1);
    EXPECT_EQ(first->wait(), 0);
    EXPECT_EQ(second->wait(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    lockWaits().brief = saved;
    for (const char* name : {"A.DBF", "B.DBF"}) {
        Table t(dir.file(name));
        t.open(OpenMode::ReadOnly);
        EXPECT_EQ(t.recordCount(), 220u);
        EXPECT_NO_THROW(t.verifyIndex());
    }
}

namespace {

// The same rows, edits and deletions, posted one by one or inside transactions (`each`: the
// number of steps per transaction, 0: none), with a second table in every transaction.
std::string runSteps(const std::string& dir, int each) {
    const std::string path = dir + "/T.DBF", other = dir + "/O.DBF";
    createTable(path, "N,Numeric,6,0;NAME,Char,12;");
    createTable(other, "N,Numeric,6,0;NAME,Char,12;");
    {
        Table t(path);
        t.open(OpenMode::Exclusive);
        t.addTag("N", "N");
        t.addTag("NAME", "UPPER(NAME)", true);
        t.addTag("HIGH", "N", false, "N > 500");
    }
    Table t(path), o(other);
    t.open();
    o.open();
    std::unique_ptr<Transaction> tx;
    for (int step = 0; step < 900; ++step) {
        if (each && step % each == 0) tx = std::make_unique<Transaction>();
        const int n = (step * 7919) % 1000;
        if (step % 50 == 49) {
            // A key moved in the middle of the new rows' kept pages.
            t.go(std::uint32_t(step / 2 + 1));
            t.edit();
            t.setString("NAME", "moved " + std::to_string(n));
            t.post();
        } else if (step % 97 == 96) {
            t.go(std::uint32_t(step / 3 + 1));
            t.deleteRecord();
        } else {
            t.append();
            t.setInteger("N", n);
            t.setString("NAME", "row " + std::to_string(n % 37));
            t.post();
        }
        if (step % 10 == 0) {
            o.append();
            o.setInteger("N", step);
            o.post();
        }
        if (each && step % each == each - 1) {
            tx->commit();
            tx.reset();
        }
    }
    if (tx) tx->commit();
    EXPECT_NO_THROW(t.verifyIndex());
    return xbtest::readFile(dir + "/T.CDX");
}

} // namespace

// Inside a transaction the pages of new rows' keys are written once, at the commit: the index
// file comes out byte for byte as when every post writes its pages (its change counter too).
TEST(IndexTrust, KeysKeptForTheCommitWriteTheFileAsPostByPost) {
    TempDir one, many, few;
    const std::string byPost = runSteps(one.path(), 0);
    EXPECT_EQ(runSteps(many.path(), 300), byPost);
    EXPECT_EQ(runSteps(few.path(), 7), byPost);
}

// While a transaction keeps new keys in memory, every cursor of this program sees them, another
// program reads the index as it was (no error, not the new rows), and a rollback leaves nothing
// of them in the file.
TEST(IndexTrust, KeysKeptForTheCommitAreSeenHereHiddenElsewhereAndGoWithARollback) {
    TempDir dir;
    const std::string path = tableTaggedOnN(dir, 20);
    createTable(dir.file("O.DBF"), "N,Numeric,6,0;NAME,Char,12;");
    Table a(path), b(path), o(dir.file("O.DBF"));
    a.open();
    b.open();
    o.open();
    a.setIndexTag("N");
    b.setIndexTag("N");
    auto otherFinds = [&](double key) {
        qvtest::OtherProgram other([&] {
            Table t(path);
            t.open(OpenMode::ReadOnly);
            t.setIndexTag("N");
            if (!t.findKey(5.0)) return 2;
            return t.findKey(key) ? 1 : 0;
        });
        return other.wait(std::chrono::seconds(20));
    };
    {
        // Two tables: the transaction's rows go to the files as it runs.
        Transaction tx;
        o.append();
        o.post();
        a.append();
        a.setInteger("N", 100);
        a.post();
        ASSERT_TRUE(b.findKey(100.0));
        EXPECT_EQ(b.recNo(), 21u);
        b.append();
        b.setInteger("N", 101);
        b.post();
        ASSERT_TRUE(a.findKey(101.0));
        a.append();
        a.setInteger("N", 102);
        a.post();
        EXPECT_EQ(otherFinds(102.0), 0);
        tx.commit();
    }
    EXPECT_EQ(otherFinds(102.0), 1);
    EXPECT_NO_THROW(a.verifyIndex());
    {
        Transaction tx;
        o.append();
        o.post();
        a.append();
        a.setInteger("N", 200);
        a.post();
        b.append();
        b.setInteger("N", 201);
        b.post();
        tx.rollback();
    }
    EXPECT_FALSE(a.findKey(200.0));
    EXPECT_FALSE(b.findKey(201.0));
    EXPECT_EQ(otherFinds(200.0), 0);
    {
        Transaction tx;
        b.append();
        b.setInteger("N", 300);
        b.post();
        tx.commit();
    }
    ASSERT_TRUE(a.findKey(300.0));
    EXPECT_EQ(a.recNo(), 24u);
    EXPECT_NO_THROW(b.verifyIndex());
}

// Inside a transaction of several tables the rows reach the file as it runs. An edit that moves a
// key takes its index pages along at its post: were they kept for the commit, another program's
// search would meet the row under its old key and report the index as damaged. A transaction of
// many rows (and every transaction with syncs on) holds its rows and pages alike: another program
// finds both as they were.
TEST(IndexTrust, AKeyMovedWhileOtherTablesShareTheTransactionReachesTheIndexWithItsRow) {
    for (const auto rows : {Transaction::Rows::Few, Transaction::Rows::Many}) {
        const bool held = rows == Transaction::Rows::Many || durability().sync;
        SCOPED_TRACE(rows == Transaction::Rows::Many ? "many rows" : "few rows");
        TempDir dir;
        const std::string path = tableTaggedOnN(dir, 20);
        createTable(dir.file("O.DBF"), "N,Numeric,6,0;NAME,Char,12;");
        Table a(path), o(dir.file("O.DBF"));
        a.open();
        o.open();
        // Row 7 under the key another program must find now (107 once the edit is in the file).
        auto found = [&](double key, double gone) {
            qvtest::OtherProgram other([&] {
                try {
                    Table t(path);
                    t.open(OpenMode::ReadOnly);
                    t.setIndexTag("N");
                    if (t.findKey(gone)) return 2;
                    return t.findKey(key) && t.recNo() == 7u && t.asInteger("N") == long(key) ? 0 : 3;
                } catch (const Error&) {
                    return 1;
                }
            });
            return other.wait(std::chrono::seconds(20));
        };
        Transaction tx(rows);
        o.append();
        o.post();
        a.go(7);
        a.edit();
        a.setInteger("N", 107);
        a.post();
        EXPECT_EQ(held ? found(7, 107) : found(107, 7), 0);
        tx.commit();
        EXPECT_NO_THROW(a.verifyIndex());
        EXPECT_EQ(found(107, 7), 0);
    }
}

// Another program's post writes the row before its index pages (a transaction's commit, its rows
// before its pages). A search that comes between the two meets the row under its old key; it looks
// again instead of calling the index damaged.
TEST(IndexTrust, SearchesWhileAnotherProgramMovesKeysNeverCallTheIndexDamaged) {
    for (const int perTransaction : {0, 10}) {
        SCOPED_TRACE(perTransaction ? "edits in transactions of 10" : "an edit per post");
        TempDir dir;
        const std::string path = tableTaggedOnN(dir, 100);
        qvtest::Signal ready;
        qvtest::OtherProgram searcher([&] {
            Table t(path);
            t.open(OpenMode::ReadOnly);
            t.setIndexTag("N");
            ready.post();
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
            while (std::chrono::steady_clock::now() < end)
                for (int k = 1; k <= 100; ++k) {
                    // Each row is under k or k + 1000, or (mid-post) neither; never an error.
                    (void)t.findKey(double(k));
                    (void)t.findKey(double(k + 1000));
                }
            return 0;
        });
        ASSERT_TRUE(ready.wait());
        Table a(path);
        a.open();
        std::unique_ptr<Transaction> tx;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1200);
        while (std::chrono::steady_clock::now() < end)
            for (std::uint32_t r = 1; r <= 100; ++r) {
                if (perTransaction && r % perTransaction == 1) tx = std::make_unique<Transaction>();
                a.go(r);
                const long n = long(a.asFloat("N"));
                a.edit();
                a.setInteger("N", n > 1000 ? n - 1000 : n + 1000);
                a.post();
                if (tx && r % perTransaction == 0) {
                    tx->commit();
                    tx.reset();
                }
            }
        EXPECT_EQ(searcher.wait(std::chrono::seconds(30)), 0);
        EXPECT_NO_THROW(a.verifyIndex());
    }
}
