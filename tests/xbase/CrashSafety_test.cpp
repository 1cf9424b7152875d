// A table survives a program killed in the middle of writing it, and damaged or truncated files
// give errors, never crashes or writes beyond their end.
#include "xbase/Table.h"
#include "xbase/WriteFault.h"

#include "XbaseTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace xbase;
using xbtest::TempDir;

namespace {

std::string memoFor(int i) { return "memo of row " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 150), '.'); }

std::uint32_t le32(const std::string& b, std::size_t at) {
    return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8) |
           (static_cast<unsigned char>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24);
}
unsigned le16(const std::string& b, std::size_t at) {
    return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8);
}

// Every row holds its own number, so a row in the wrong place shows.
void checkRows(Table& t, int atLeast) {
    ASSERT_GE(t.recordCount(), static_cast<std::uint32_t>(atLeast));
    for (std::uint32_t r = 1; r <= t.recordCount(); ++r) {
        t.go(r);
        ASSERT_EQ(t.asInteger("N"), static_cast<std::int64_t>(r));
        ASSERT_EQ(t.asString("NAME"), "row " + std::to_string(r));
        if (r % 7 == 0) {
            ASSERT_EQ(t.asString("TXT"), memoFor(static_cast<int>(r)));
        }
    }
}

// What a walk in record order, deleted rows shown, finds: each row's number and flag, its name
// and memo checked against the number on the way.
std::vector<std::pair<std::int64_t, bool>> physicalRows(Table& t) {
    std::vector<std::pair<std::int64_t, bool>> rows;
    t.setIndexTag("");
    t.setShowDeleted(true);
    for (t.first(); !t.eof(); t.next()) {
        std::int64_t n = t.asInteger("N");
        rows.emplace_back(n, t.isDeleted());
        EXPECT_EQ(t.asString("NAME"), "row " + std::to_string(n));
        EXPECT_EQ(t.asString("TXT"), n % 7 == 0 ? memoFor(static_cast<int>(n)) : std::string());
    }
    return rows;
}

// Every tag holds each row once, in its key order.
void expectTagsAgree(Table& t) {
    t.setShowDeleted(true);
    struct Tag { const char* name; bool descending; } tags[] = {{"N", false}, {"NAME", true}};
    for (const Tag& tag : tags) {
        SCOPED_TRACE(tag.name);
        t.setIndexTag(tag.name);
        std::set<std::uint32_t> seen;
        std::string prev;
        for (t.first(); !t.eof(); t.next()) {
            ASSERT_TRUE(seen.insert(t.recNo()).second) << "record " << t.recNo() << " twice";
            std::string key = std::string(tag.name) == "N" ? std::to_string(1000000 + t.asInteger("N")) : t.asString("NAME");
            if (!prev.empty()) {
                ASSERT_TRUE(tag.descending ? key <= prev : key >= prev) << key << " after " << prev;
            }
            prev = key;
        }
        EXPECT_EQ(seen.size(), t.recordCount());
    }
    t.setIndexTag("");
}

} // namespace

// A pack (or a reindex) killed at random moments: the table is the one before with all its tags
// or the packed one with all its tags, and the next open leaves no copy behind.
static void killWhileRebuilding(bool reindexing, int rounds) {
    // One table, copied for every round: rows 1..n, every third deleted, tags on N and NAME.
    constexpr int kRows = 20000;
    TempDir model;
    std::string modelPath = model.file("LOG.DBF");
    createTable(modelPath, "N,Numeric,10,0;NAME,Char,20;TXT,Memo;", {CodePage::Win1252, 64});
    std::vector<std::pair<std::int64_t, bool>> before, after;
    {
        Table t(modelPath);
        t.open(OpenMode::Exclusive);
        for (int i = 1; i <= kRows; ++i) {
            t.append();
            t.setInteger("N", i);
            t.setString("NAME", "row " + std::to_string(i));
            if (i % 7 == 0) t.setString("TXT", memoFor(i));
            t.post();
            if (i % 3 == 0) t.deleteRecord();
            before.emplace_back(i, i % 3 == 0);
            if (i % 3 != 0) after.emplace_back(i, false);
        }
        t.addTag("N", "N");
        t.addTag("NAME", "NAME", true);
    }
    const std::string modelDbf = xbtest::readFile(modelPath);
    const unsigned headerLen = le16(modelDbf, 8);
    const std::string modelFpt = xbtest::readFile(model.file("LOG.FPT"));
    auto copyModel = [&](const TempDir& to) {
        for (const char* f : {"LOG.DBF", "LOG.CDX", "LOG.FPT"})
            std::filesystem::copy_file(model.file(f), to.file(f));
    };

    // How long a pack takes here; the kills fall anywhere in that span and a little beyond, more
    // of them early, where the table's own file is written.
    long packMicros;
    {
        TempDir dir;
        copyModel(dir);
        Table t(dir.file("LOG.DBF"));
        t.open(OpenMode::Exclusive);
        auto start = std::chrono::steady_clock::now();
        reindexing ? t.reindex() : t.pack();
        packMicros = static_cast<long>(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
        EXPECT_EQ(physicalRows(t), reindexing ? before : after);
    }
    const auto packedRows = after;
    if (reindexing) after = before;

    std::mt19937 rng(20240607);
    int outcomes[2] = {0, 0};
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        TempDir dir;
        copyModel(dir);
        std::string path = dir.file("LOG.DBF");
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            try {
                Table t(path);
                t.open(OpenMode::Exclusive);
                char c = 'o';
                if (::write(fds[1], &c, 1) != 1) _exit(2);
                reindexing ? t.reindex() : t.pack();
                c = 'p';
                if (::write(fds[1], &c, 1) != 1) _exit(2);
                for (;;) ::pause();
            } catch (...) {
            }
            _exit(1);
        }
        ::close(fds[1]);
        char c = 0;
        ASSERT_EQ(::read(fds[0], &c, 1), 1);
        double u = std::uniform_real_distribution<double>(0, 1)(rng);
        ::usleep(static_cast<useconds_t>(u * u * static_cast<double>(packMicros) * 2.5));
        ::kill(pid, SIGKILL);
        bool packed = ::read(fds[0], &c, 1) == 1;
        ::close(fds[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        Table t(path);
        t.open();
        auto rows = physicalRows(t);
        bool isAfter = rows == after;
        ASSERT_TRUE(isAfter || rows == before) << rows.size() << " rows, neither the table before the pack nor after";
        if (packed) {
            EXPECT_TRUE(isAfter) << "a finished pack was undone";
        }
        ++outcomes[isAfter];
        t.close();
        // The header keeps its version, flags, code page mark and field descriptors; the memo
        // file is never touched.
        std::string dbf = xbtest::readFile(path);
        EXPECT_EQ(dbf[0], modelDbf[0]);
        EXPECT_EQ(dbf.substr(8, headerLen - 8), modelDbf.substr(8, headerLen - 8));
        EXPECT_EQ(le32(dbf, 4), rows.size());
        EXPECT_EQ(dbf.size(), headerLen + rows.size() * le16(dbf, 10) + 1);
        EXPECT_EQ(xbtest::readFile(dir.file("LOG.FPT")), modelFpt);

        // The open took away what the killed pack left behind, and the index is the one of
        // the rows the table has: all its tags, every row once under its key.
        auto folder = [&] {
            std::set<std::string> files;
            for (const auto& e : std::filesystem::directory_iterator(dir.path())) files.insert(e.path().filename().string());
            return files;
        };
        EXPECT_EQ(folder(), (std::set<std::string>{"LOG.CDX", "LOG.DBF", "LOG.FPT"}));
        t.open(OpenMode::Exclusive);
        EXPECT_NO_THROW(t.verifyIndex());
        expectTagsAgree(t);
        // The next pack finishes the job and takes away what the killed one left behind.
        t.pack();
        EXPECT_EQ(physicalRows(t), packedRows);
        expectTagsAgree(t);
        t.close();
        EXPECT_EQ(folder(), (std::set<std::string>{"LOG.CDX", "LOG.DBF", "LOG.FPT"}));
    }
    std::printf("%s killed: %d rounds left the table before the pack, %d after (%ld us)\n",
                reindexing ? "reindex" : "pack", outcomes[0], outcomes[1], packMicros);
}

TEST(CrashSafety, KilledWhilePackingLeavesTheTableBeforeOrAfter) { killWhileRebuilding(false, 16); }
TEST(CrashSafety, KilledWhileReindexingLeavesTheIndexWhole) { killWhileRebuilding(true, 8); }
TEST(CrashSafety, DISABLED_KilledWhilePackingOrReindexingFullRound) {
    killWhileRebuilding(false, 24);
    killWhileRebuilding(true, 24);
}

// Appends killed at random moments, by a writer with the table open shared (every post in the
// journal) or exclusively (plain appends under the append rule, those with memo text in the
// journal, in turns).
static void killWhileAppending(int rounds, unsigned seed) {
    std::mt19937 rng(seed);
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        const OpenMode mode = round % 2 ? OpenMode::Exclusive : OpenMode::Shared;
        TempDir dir;
        std::string path = dir.file("LOG.DBF");
        createTable(path, "N,Numeric,10,0;NAME,Char,20;TXT,Memo;");
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            try {
                Table t(path);
                t.open(mode);
                for (int i = 1;; ++i) {
                    t.append();
                    t.setInteger("N", i);
                    t.setString("NAME", "row " + std::to_string(i));
                    if (i % 7 == 0) t.setString("TXT", memoFor(i));
                    t.post();
                    if (::write(fds[1], &i, sizeof i) != sizeof i) _exit(2);  // acknowledged
                }
            } catch (...) {
            }
            _exit(1);
        }
        ::close(fds[1]);
        int killAfter = std::uniform_int_distribution<int>(200, 4000)(rng);
        int acked = 0, v = 0;
        while (acked < killAfter && ::read(fds[0], &v, sizeof v) == sizeof v) acked = v;
        ::usleep(std::uniform_int_distribution<int>(0, 300)(rng));
        ::kill(pid, SIGKILL);
        while (::read(fds[0], &v, sizeof v) == sizeof v) acked = v;
        ::close(fds[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        {
            // A reader cannot roll back; it reads the table, or refuses it while a cut-short
            // append is there to undo.
            Table ro(path);
            try {
                ro.open(OpenMode::ReadOnly);
                EXPECT_GE(ro.recordCount(), static_cast<std::uint32_t>(acked));
            } catch (const Error& e) {
                EXPECT_NE(e.reason().find("left unfinished"), std::string::npos) << e.what();
            }
        }
        Table t(path);
        t.open();
        checkRows(t, acked);
        // The open put the header right: its count matches the whole records in the file.
        t.close();
        std::string bytes = xbtest::readFile(path);
        std::uint32_t count = le32(bytes, 4);
        unsigned headerLen = le16(bytes, 8), recLen = le16(bytes, 10);
        EXPECT_GE(count, static_cast<std::uint32_t>(acked));
        EXPECT_EQ(count, (bytes.size() - headerLen) / recLen);
        // And it takes new rows after the last whole one.
        t.open();
        t.append();
        t.setInteger("N", count + 1);
        t.setString("NAME", "row " + std::to_string(count + 1));
        if ((count + 1) % 7 == 0) t.setString("TXT", memoFor(static_cast<int>(count) + 1));
        t.post();
        EXPECT_EQ(t.recNo(), count + 1);
        checkRows(t, static_cast<int>(count) + 1);
        t.close();
        EXPECT_FALSE(std::filesystem::exists(path + ".journal"));
    }
}

// What a writer killed in the middle of an append under the append rule can leave: part of the
// row, all of it, or only its first byte over the end-of-file mark; the next opener cuts the
// table back to the rows its header counts.
TEST(CrashSafety, AnAppendCutShortOnATableOpenExclusivelyIsUndone) {
    TempDir dir;
    std::string path = dir.file("LOG.DBF");
    createTable(path, "N,Numeric,10,0;NAME,Char,20;");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(ready[0]);
        try {
            Table t(path);
            t.open(OpenMode::Exclusive);
            for (int i = 1; i <= 3; ++i) {
                t.append();
                t.setInteger("N", i);
                t.setString("NAME", "row " + std::to_string(i));
                t.post();
            }
            char c = 'p';
            if (::write(ready[1], &c, 1) != 1) _exit(2);
            for (;;) ::pause();
        } catch (...) {
        }
        _exit(1);
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(std::filesystem::exists(path + ".journal"));

    const std::string whole = xbtest::readFile(path);
    const unsigned headerLen = le16(whole, 8), recLen = le16(whole, 10);
    ASSERT_EQ(le32(whole, 4), 3u);
    ASSERT_EQ(whole.size(), headerLen + 3 * recLen + 1);
    ASSERT_EQ(whole.back(), '\x1A');
    const std::string row = " " + std::string(recLen - 1, '7');
    const std::string kept = whole.substr(0, whole.size() - 1);
    struct Case { const char* what; std::string bytes; bool reader; } cases[] = {
        {"nothing beyond the count", whole, true},
        {"the first byte of a row over the mark", kept + " ", false},
        {"part of a row", kept + row.substr(0, recLen / 2), false},
        {"a whole row and its mark", kept + row + "\x1A", false},
    };
    const std::string journal = xbtest::readFile(path + ".journal");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        xbtest::writeFile(path, k.bytes);
        xbtest::writeFile(path + ".journal", journal);
        {
            // A reader that may not write the file reads it as the counted rows stand, and
            // writes nothing.
            writefault::treatTablesAsUnwritable(true);
            Table ro(path);
            EXPECT_NO_THROW(ro.open(OpenMode::ReadOnly));
            writefault::treatTablesAsUnwritable(false);
            EXPECT_EQ(ro.recordCount(), 3u);
            ro.close();
            EXPECT_EQ(xbtest::readFile(path), k.bytes);
        }
        {
            // One that may rolls the append back first.
            Table ro(path);
            ASSERT_NO_THROW(ro.open(OpenMode::ReadOnly));
            EXPECT_EQ(ro.recordCount(), 3u);
            EXPECT_EQ(xbtest::readFile(path), k.reader ? k.bytes : whole);
        }
        Table t(path);
        ASSERT_NO_THROW(t.open(OpenMode::Shared));
        EXPECT_EQ(t.recordCount(), 3u);
        t.close();
        EXPECT_EQ(xbtest::readFile(path), whole);
        EXPECT_FALSE(std::filesystem::exists(path + ".journal"));
    }
}

// A journal in the format of earlier builds (magic QVJRNL01, every checksum FNV-1a over the
// bytes) left by a writer that stopped: a post's originals are rolled back, a log's complete
// commits rolled forward (and one without its end left out), by the next opener.
std::uint64_t oldSum(const std::string& bytes, std::uint64_t h = 1469598103934665603ull) {
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::string le(std::uint64_t v, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}

std::string oldHeader(std::uint32_t kind, std::uint64_t nonce) {
    std::string h = "QVJRNL01" + le(kind, 4) + le(0, 4) + le(nonce, 8) + std::string(16, '\0');
    return h + le(oldSum(h), 8);
}

std::string oldEntry(int file, int kind, std::uint64_t offset, const std::string& data, std::uint32_t seq,
                     std::uint64_t nonce) {
    std::string e = le(0x454A5651, 4) + static_cast<char>(file) + static_cast<char>(kind) + std::string(2, '\0') +
                    le(offset, 8) + le(data.size(), 4) + le(seq, 4) + le(nonce, 8);
    return e + le(oldSum(data, oldSum(e)), 8) + data;
}

TEST(CrashSafety, AJournalOfTheEarlierFormatIsStillRolledBackOrForward) {
    TempDir dir;
    const std::string path = dir.file("OLD.DBF");
    createTable(path, "N,Numeric,10,0;NAME,Char,20;");
    {
        Table t(path);
        t.open(OpenMode::Exclusive);
        for (int i = 1; i <= 3; ++i) {
            t.append();
            t.setInteger("N", i);
            t.setString("NAME", "row " + std::to_string(i));
            t.post();
        }
    }
    const std::string before = xbtest::readFile(path);
    const unsigned headerLen = le16(before, 8), recLen = le16(before, 10);
    const std::size_t row2 = headerLen + recLen;
    // Row 2 with another name (NAME follows the deletion flag and N).
    std::string changed = before.substr(row2, recLen);
    changed.replace(11, 20, std::string("row 2 changed").append(7, ' '));
    std::string afterLog = before;
    afterLog.replace(row2, recLen, changed);
    const std::uint64_t nonce = 0x1234567890ABCDEFull;

    struct Case {
        const char* what;
        std::string table, journal, expected;
    } cases[] = {
        // The stopped post had rewritten row 2 and added half a row.
        {"a post's originals", afterLog + std::string(recLen / 2, 'x'),
         oldHeader(1, nonce) + oldEntry(0, 1, before.size(), {}, 0, nonce) +
             oldEntry(0, 0, 0, before.substr(0, 32), 0, nonce) + oldEntry(0, 0, row2, before.substr(row2, recLen), 0, nonce),
         before},
        // A log's first commit is whole; the second has no end and was never acknowledged.
        {"a log's commits", before,
         oldHeader(4, nonce) + oldEntry(0, 4, row2, changed, 1, nonce) + oldEntry(0, 6, 0, {}, 1, nonce) +
             oldEntry(0, 4, row2 + recLen, std::string(recLen, 'y'), 2, nonce),
         afterLog},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        xbtest::writeFile(path, k.table);
        xbtest::writeFile(path + ".journal", k.journal);
        Table t(path);
        ASSERT_NO_THROW(t.open(OpenMode::Shared));
        EXPECT_EQ(t.recordCount(), 3u);
        t.close();
        EXPECT_EQ(xbtest::readFile(path), k.expected);
        EXPECT_FALSE(std::filesystem::exists(path + ".journal"));
    }
}

TEST(CrashSafety, KilledWhileAppendingKeepsEveryAcknowledgedRow) { killWhileAppending(6, 20240131); }
TEST(CrashSafety, DISABLED_KilledWhileAppendingFullRound) { killWhileAppending(80, 777); }

TEST(CrashSafety, OpenChecksTheHeaderAgainstTheFileBeforeAnyWrite) {
    TempDir dir;
    std::string path = dir.file("R.DBF");
    createTable(path, "N,Numeric,10,0;NAME,Char,20;TXT,Memo;");
    {
        Table t(path);
        t.open();
        for (int i = 1; i <= 3; ++i) {
            t.append();
            t.setInteger("N", i);
            t.setString("NAME", "row " + std::to_string(i));
            t.post();
        }
    }
    std::string good = xbtest::readFile(path);
    unsigned headerLen = le16(good, 8), recLen = le16(good, 10);
    std::string whole = good.substr(0, good.size() - 1);  // without the end-of-file mark
    auto put16 = [](std::string b, std::size_t at, unsigned v) {
        b[at] = static_cast<char>(v & 0xFF);
        b[at + 1] = static_cast<char>(v >> 8);
        return b;
    };

    // rows > 0: opens with that many rows and takes the next one after them; else refused with
    // the reason, the file untouched.
    struct Case { const char* what; std::string bytes; std::uint32_t rows; const char* reason; } cases[] = {
        {"as written", good, 3, ""},
        {"no end-of-file mark", whole, 3, ""},
        // another program's write cut short before it counted
        {"partial record", whole + " 0000000004row 4", 3, ""},
        {"a whole row the header does not count", [&] { std::string b = good; b[4] = 2; return b; }(), 0,
         "longer than its header says"},
        {"count beyond the file", [&] { std::string b = whole; b[4] = 9; return b; }(), 0, "shorter than its header says"},
        {"records cut", good.substr(0, headerLen + 2 * recLen + 5), 0, "shorter than its header says"},
        {"record length too long", put16(good, 10, recLen + 1), 0, "record length"},
        {"record length too short", put16(good, 10, recLen - 4), 0, "lies beyond the record length"},
        {"header length inside the descriptors", put16(good, 8, headerLen - 1), 0, "header length"},
        {"header length past the descriptors", put16(good, 8, headerLen + 32), 0, "header length"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        xbtest::writeFile(path, c.bytes);
        if (!c.rows) {
            for (OpenMode mode : {OpenMode::Shared, OpenMode::Exclusive}) {
                try {
                    Table t(path);
                    t.open(mode);
                    ADD_FAILURE() << "opened";
                } catch (const Error& e) {
                    EXPECT_EQ(e.file(), "R.DBF");
                    EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.what();
                }
                EXPECT_EQ(xbtest::readFile(path), c.bytes) << "written to";
            }
            continue;
        }
        {
            Table ro(path);
            ro.open(OpenMode::ReadOnly);
            EXPECT_EQ(ro.recordCount(), c.rows);
        }
        Table t(path);
        t.open();
        checkRows(t, static_cast<int>(c.rows));
        t.append();
        t.setInteger("N", c.rows + 1);
        t.setString("NAME", "row " + std::to_string(c.rows + 1));
        if ((c.rows + 1) % 7 == 0) t.setString("TXT", memoFor(static_cast<int>(c.rows) + 1));
        t.post();
        t.close();
        std::string after = xbtest::readFile(path);
        EXPECT_EQ(le32(after, 4), c.rows + 1);
        // Written right after the last whole record, never beyond the file's end.
        EXPECT_EQ(after.size(), std::max<std::size_t>(headerLen + (c.rows + 1) * recLen + 1, c.bytes.size()));
        t.open(OpenMode::ReadOnly);
        checkRows(t, static_cast<int>(c.rows) + 1);
    }
}

TEST(CrashSafety, DamagedFilesGiveErrorsNotCrashes) {
    TempDir dir;
    std::string path = dir.file("D.DBF");
    createTable(path, "N,Numeric,10,0;NAME,Char,300;DUE,Date;OK,Logical;TXT,Memo;");
    {
        Table t(path);
        t.open();
        for (int i = 1; i <= 4; ++i) {
            t.append();
            t.setInteger("N", i);
            t.setString("NAME", "row " + std::to_string(i));
            t.setString("TXT", memoFor(i * 30));
            t.post();
        }
    }
    std::string dbf = xbtest::readFile(path), fpt = xbtest::readFile(dir.file("D.FPT"));
    auto readAll = [&](const std::string& dbfBytes, const std::string& fptBytes) {
        xbtest::writeFile(path, dbfBytes);
        xbtest::writeFile(dir.file("D.FPT"), fptBytes);
        try {
            Table t(path);
            t.open(OpenMode::ReadOnly);
            for (t.first(); !t.eof(); t.next())
                for (int i = 0; i < static_cast<int>(t.fields().size()); ++i) {
                    try {
                        (void)t.asString(i);
                    } catch (const Error& e) {
                        EXPECT_FALSE(e.file().empty());
                    }
                }
        } catch (const Error& e) {
            EXPECT_FALSE(e.file().empty());
            EXPECT_FALSE(e.reason().empty());
        }
    };
    for (std::size_t n = 0; n < dbf.size(); n += 7) readAll(dbf.substr(0, n), fpt);
    for (std::size_t n = 0; n < fpt.size(); n += 5) readAll(dbf, fpt.substr(0, n));
    std::mt19937 rng(7);
    for (int k = 0; k < 300; ++k) {
        std::string d = dbf, m = fpt;
        for (int j = 0; j < 4; ++j) {
            std::string& target = (j % 2) ? m : d;
            std::size_t at = std::uniform_int_distribution<std::size_t>(0, std::min<std::size_t>(target.size() - 1, 200))(rng);
            target[at] = static_cast<char>(rng());
        }
        readAll(d, m);
    }

    // Particular damage, each with its reason.
    struct Case { const char* what; std::string dbfBytes, fptBytes; const char* reason; } cases[] = {
        {"empty file", "", fpt, "not a table"},
        {"cut header", dbf.substr(0, 40), fpt, "truncated"},
        {"unknown type", [&] { std::string b = dbf; b[32 + 11] = 'X'; return b; }(), fpt, "does not read"},
        {"memo file cut", dbf, fpt.substr(0, 100), "truncated"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        xbtest::writeFile(path, c.dbfBytes);
        xbtest::writeFile(dir.file("D.FPT"), c.fptBytes);
        try {
            Table t(path);
            t.open();
            FAIL() << "opened";
        } catch (const Error& e) {
            EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.what();
        }
    }
    // A memo that points past its file's end reads as an error naming the memo file, and a
    // new memo of that row goes to the end of the file, not over another.
    xbtest::writeFile(path, dbf);
    xbtest::writeFile(dir.file("D.FPT"), fpt.substr(0, fpt.size() - 64));
    Table t(path);
    t.open();
    t.last();
    try {
        (void)t.asString("TXT");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.file(), "D.FPT");
    }
    t.edit();
    t.setString("TXT", "replaced");
    t.post();
    EXPECT_EQ(t.asString("TXT"), "replaced");
    t.go(3);
    EXPECT_EQ(t.asString("TXT"), memoFor(90));
}

TEST(CrashSafety, DamagedMemoPointersNameTheTableAndTheRecord) {
    TempDir dir;
    std::string path = dir.file("M.DBF");
    createTable(path, "N,Numeric,4,0;TXT,Memo;");
    {
        Table t(path);
        t.open();
        for (int i = 1; i <= 2; ++i) {
            t.append();
            t.setInteger("N", i);
            t.setString("TXT", "memo " + std::to_string(i));
            t.post();
        }
    }
    const std::string good = xbtest::readFile(path);
    const unsigned headerLen = le16(good, 8), recLen = le16(good, 10);
    const std::size_t ptr = headerLen + recLen + 1 + 4;  // record 2's memo field
    struct Case { const char* what; const char* pointer; const char* reason; } cases[] = {
        {"letters", "   12ab   ", "damaged memo pointer"},
        {"two runs of digits", "  1  2    ", "damaged memo pointer"},
        {"beyond the memo file", "    999999", "beyond the end of M.FPT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = good;
        bytes.replace(ptr, 10, c.pointer);
        xbtest::writeFile(path, bytes);
        Table t(path);
        t.open();
        t.go(1);
        EXPECT_EQ(t.asString("TXT"), "memo 1");
        t.go(2);
        try {
            (void)t.asString("TXT");
            ADD_FAILURE() << "read as a memo";
        } catch (const Error& e) {
            EXPECT_EQ(e.file(), "M.DBF");
            EXPECT_NE(e.reason().find("record 2"), std::string::npos) << e.what();
            EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.what();
        }
        // Blanks and NULs around the digits are a pointer as other programs write it.
        std::string fine = good;
        std::string digits = good.substr(ptr, 10);
        std::replace(digits.begin(), digits.end(), ' ', '\0');
        fine.replace(ptr, 10, digits);
        xbtest::writeFile(path, fine);
        t.close();
        t.open();
        t.go(2);
        EXPECT_EQ(t.asString("TXT"), "memo 2");
    }
}

// An edit may begin on a row that a stopped writer left half written (edit() reads the row
// before the post takes the journal lock and undoes that writer's change). Whatever the next
// writer is killed at, its own post is undone to the row as the first rollback left it, never
// to the half-written bytes it read at the start of its edit.
TEST(CrashSafety, AnEditBegunOnAHalfWrittenRowIsUndoneToTheRowBeforeIt) {
    // The rounds are of a rollback: with syncs on a post reaches the table through the journal's
    // log, and a row its killed write tore is rolled forward, so the rounds would find no torn row.
    struct SyncsOff {
        bool was = xbase::durability().sync;
        SyncsOff() { xbase::durability().sync = false; }
        ~SyncsOff() { xbase::durability().sync = was; }
    } syncsOff;
    auto runChild = [](const std::function<void()>& body) {
        pid_t pid = fork();
        if (pid == 0) {
            try {
                body();
            } catch (...) {
                _exit(3);
            }
            _exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFSIGNALED(status) ? -1 : WEXITSTATUS(status);
    };
    // Each longer than half the row, so that a torn write leaves neither whole.
    const std::string before = "AS-IT-STOOD-BEFORE-THE-FIRST-EDIT", first = "WRITTEN-BY-THE-WRITER-THAT-WAS-KILLED",
                      mine = "MINE";
    TempDir dir;
    const std::string path = dir.file("ROW.DBF");
    auto fresh = [&] {
        std::filesystem::remove(path + ".journal");  // what the last round's killed writer left
        createTable(path, "NAME,Char,40;N,Numeric,6,0;");
        Table t(path);
        t.open();
        t.append();
        t.setString("NAME", before);
        t.post();
    };
    auto fileHas = [&](const std::string& text) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {}).find(text) != std::string::npos;
    };
    // The first writer, killed with its row half written (found once: the writes come in order).
    auto killFirst = [&](long at) {
        return runChild([&] {
            Table t(path);
            t.open();
            t.go(1);
            t.edit();
            t.setString("NAME", first);
            xbase::writefault::killAtWrite(at, true);
            t.post();
        });
    };
    long tornAt = 0;
    for (long at = 1; at <= 8 && !tornAt; ++at) {
        fresh();
        ASSERT_EQ(killFirst(at), -1);
        if (!fileHas(before) && !fileHas(first)) tornAt = at;
    }
    ASSERT_GT(tornAt, 0);
    int killed = 0;
    for (long second = 1; second <= 12; ++second) {
        SCOPED_TRACE(second);
        fresh();
        const int rc = runChild([&] {
            // Open before the first writer stops, so no open rolls its change back first.
            Table w(path);
            w.open();
            if (killFirst(tornAt) != -1 || fileHas(before)) _exit(5);
            w.go(1);
            w.edit();
            w.setString("NAME", mine);
            xbase::writefault::killAtWrite(second, false);
            w.post();
        });
        Table t(path);
        t.open();
        t.go(1);
        if (rc == -1) {
            EXPECT_EQ(t.asString("NAME"), before);
            ++killed;
        } else {
            ASSERT_EQ(rc, 0);
            EXPECT_EQ(t.asString("NAME"), mine);
        }
    }
    EXPECT_GT(killed, 2);
}
