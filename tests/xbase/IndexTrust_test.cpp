// An index that does not belong to its table's rows is an error naming the .CDX, never another
// row; a reindex repairs it. A lock on the index held by a program that stopped makes opens and
// posts give up with an error naming the .CDX instead of hanging.
#include "xbase/Lock.h"
#include "xbase/Table.h"

#include "XbaseTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>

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
    const std::string path = dir.file("T.DBF");
    createTable(path, "N,Numeric,6,0;NAME,Char,12;");
    fill(path, 3);
    {
        Table t(path);
        t.open(OpenMode::Exclusive);
        t.addTag("N", "N");
    }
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
