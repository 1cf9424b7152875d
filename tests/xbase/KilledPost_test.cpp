// A post is all or nothing: a writer killed at random moments over appends, key-changing edits
// and memo edits on a table with three tags never leaves a table that fails to open, an index
// that disagrees with the rows, a row with another post's memo, or a lost acknowledged post.
// The suite runs a short round; the full round (at least 200 kills) is
// CrashSafety.DISABLED_KilledPostsFullRound, run with --gtest_also_run_disabled_tests. The same
// with syncs on (each post held to its end and committed through the journal's log, which the
// next opener writes to the files): KilledPostsWithSyncs*.
#include "xbase/Connection.h"
#include "xbase/Query.h"
#include "xbase/Table.h"

#include "XbaseTest.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace xbase;
using xbtest::TempDir;

namespace {

constexpr const char* kFields = "N,Numeric,10,0;NAME,Char,20;KEY,Char,12;V,Numeric,8,0;TXT,Memo;";

// The memo of a row names its key and version, so a memo of another post shows; its length
// varies from a few bytes to several blocks.
std::string memoText(std::int64_t n, const std::string& key, std::int64_t v) {
    std::string s = "row " + std::to_string(n) + " key " + key + " v" + std::to_string(v) + " ";
    std::size_t len = static_cast<std::size_t>((n * 131 + v * 977) % 700);
    for (std::size_t i = 0; s.size() < len + 20; ++i) s += static_cast<char>('a' + (i + static_cast<std::size_t>(v)) % 26);
    return s;
}

std::string keyFor(std::mt19937& rng) {
    std::string k(10, ' ');
    for (auto& c : k) c = static_cast<char>('A' + rng() % 26);
    return k;
}

struct RowState {
    std::string key;
    std::int64_t v = 0;
};

void buildModel(const std::string& path, int rows) {
    createTable(path, kFields, {CodePage::Win1252, 64});
    Table t(path);
    t.open(OpenMode::Exclusive);
    std::mt19937 rng(99);
    for (int i = 1; i <= rows; ++i) {
        std::string key = keyFor(rng);
        t.append();
        t.setInteger("N", i);
        t.setString("NAME", "row " + std::to_string(i));
        t.setString("KEY", key);
        t.setInteger("V", 0);
        t.setString("TXT", memoText(i, key, 0));
        t.post();
    }
    t.addTag("N", "N");
    t.addTag("NAME", "NAME", true);
    t.addTag("KEY", "KEY");
}

// The child: posts until it is killed, writing each intent before and each acknowledgement after
// its post to the log (unbuffered, so the log holds exactly what was said before the kill).
// With two cursors, each post goes through one of two cursors of the table taken at random: each
// finds pages the other wrote since its last post, which it must read anew (also the bytes it
// gives the journal as their originals, and the neighbours it writes again along with its own).
[[noreturn]] void writer(const std::string& path, const std::string& log, unsigned seed, int readyFd, bool sync,
                         bool twoCursors) {
    try {
        durability().sync = sync;
        int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        auto say = [&](const std::string& line) {
            if (::write(out, line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(3);
        };
        std::mt19937 rng(seed);
        Table first(path);
        first.open(OpenMode::Shared);
        first.setIndexTag("KEY");
        Table second(path);
        if (twoCursors) {
            second.open(OpenMode::Shared);
            second.setIndexTag("KEY");
        }
        std::uint32_t rows = first.recordCount();
        char c = 'r';
        if (::write(readyFd, &c, 1) != 1) _exit(2);
        for (;;) {
            Table& t = twoCursors && rng() % 2 ? second : first;
            int op = static_cast<int>(rng() % 3);
            if (op == 0) {
                std::uint32_t n = rows + 1;
                std::string key = keyFor(rng);
                say("I A " + std::to_string(n) + "\n");
                t.append();
                t.setInteger("N", n);
                t.setString("NAME", "row " + std::to_string(n));
                t.setString("KEY", key);
                t.setInteger("V", 0);
                t.setString("TXT", memoText(n, key, 0));
                t.post();
                rows = t.recNo();
                say("A " + std::to_string(t.recNo()) + " " + key + " 0\n");
            } else {
                std::uint32_t r = 1 + rng() % rows;
                t.go(r);
                std::string key = t.asString("KEY");
                if (op == 1) key = keyFor(rng);  // moves the row in the KEY tag
                std::int64_t v = t.asInteger("V") + 1;
                say("I E " + std::to_string(r) + "\n");
                t.edit();
                t.setString("KEY", key);
                t.setInteger("V", v);
                t.setString("TXT", memoText(r, key, v));
                t.post();
                say("E " + std::to_string(r) + " " + key + " " + std::to_string(v) + "\n");
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "writer: %s\n", e.what());
    }
    _exit(1);
}

void killRounds(int kills, int rows, unsigned seed, bool sync = false, bool twoCursors = false) {
    TempDir dir;
    const std::string path = dir.file("T.DBF");
    buildModel(path, rows);
    std::map<std::uint32_t, RowState> model;
    {
        Table t(path);
        t.open(OpenMode::ReadOnly);
        for (std::uint32_t r = 1; r <= t.recordCount(); ++r) {
            t.go(r);
            model[r] = {t.asString("KEY"), t.asInteger("V")};
        }
    }
    std::mt19937 rng(seed);
    Connection conn(dir.path());
    int inFlightDone = 0, inFlightUndone = 0;
    for (int round = 0; round < kills; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string log = dir.file("log" + std::to_string(round) + ".txt");
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(ready[0]);
            writer(path, log, seed * 7919 + static_cast<unsigned>(round), ready[1], sync, twoCursors);
        }
        ::close(ready[1]);
        char c;
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
        ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(200, 25000)(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself";

        // What the writer acknowledged, and the one post it may have been in the middle of.
        std::map<std::uint32_t, RowState> acked = model;
        std::uint32_t appended = static_cast<std::uint32_t>(model.size());
        char inFlight = 0;
        std::uint32_t inFlightRow = 0;
        {
            std::ifstream in(log);
            std::string line;
            while (std::getline(in, line)) {
                std::istringstream ls(line);
                std::string what;
                ls >> what;
                if (what == "I") {
                    ls >> inFlight >> inFlightRow;
                    continue;
                }
                std::uint32_t r;
                RowState st;
                ls >> r >> st.key >> st.v;
                acked[r] = st;
                if (what == "A") appended = std::max(appended, r);
                inFlight = 0;
            }
        }
        std::filesystem::remove(log);

        Table t(path);
        ASSERT_NO_THROW(t.open(OpenMode::Shared));
        ASSERT_NO_THROW(t.verifyIndex());
        const std::uint32_t count = t.recordCount();
        if (inFlight == 'A') {
            ASSERT_TRUE(count == appended || count == appended + 1) << count << " rows, " << appended << " acknowledged";
            (count > appended ? inFlightDone : inFlightUndone)++;
        } else {
            ASSERT_EQ(count, appended) << "acknowledged rows lost or rows that no one acknowledged";
        }
        std::map<std::uint32_t, RowState> now;
        for (std::uint32_t r = 1; r <= count; ++r) {
            t.go(r);
            RowState st{t.asString("KEY"), t.asInteger("V")};
            ASSERT_EQ(t.asInteger("N"), static_cast<std::int64_t>(r));
            ASSERT_EQ(t.asString("NAME"), "row " + std::to_string(r));
            ASSERT_EQ(t.asString("TXT"), memoText(r, st.key, st.v)) << "record " << r << ": a memo of another post";
            auto a = acked.find(r);
            if (a != acked.end()) {
                bool same = st.key == a->second.key && st.v == a->second.v;
                if (!same) {
                    ASSERT_TRUE(inFlight == 'E' && inFlightRow == r && st.v == a->second.v + 1)
                        << "record " << r << " is neither its acknowledged post nor the one under way";
                    ++inFlightDone;
                } else if (inFlight == 'E' && inFlightRow == r) {
                    ++inFlightUndone;
                }
            }
            now[r] = st;
        }
        model = std::move(now);

        // A count the KEY tag serves equals the count of a walk in record order.
        const std::string probe = model[1 + rng() % count].key;
        std::int64_t scanned = 0;
        for (auto& [r, st] : model) scanned += st.key == probe;
        Query q(conn);
        q.setSql("SELECT COUNT(*) AS C FROM T WHERE KEY = ?");
        q.setParam(1, probe);
        q.open();
        ASSERT_EQ(q.asInteger("C"), scanned);
        q.close();
        t.close();
    }
    conn.closeAll();
    std::set<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) files.insert(e.path().filename().string());
    EXPECT_EQ(files, (std::set<std::string>{"T.CDX", "T.DBF", "T.FPT"}));
    std::printf("%d kills: the post under way was kept %d times, undone %d times\n", kills, inFlightDone,
                inFlightUndone);
}

} // namespace

TEST(CrashSafety, KilledPostsLeaveWholePosts) { killRounds(12, 20000, 17); }

TEST(CrashSafety, DISABLED_KilledPostsFullRound) { killRounds(220, 20000, 4242); }

TEST(CrashSafety, KilledPostsWithSyncsLeaveWholePosts) { killRounds(12, 20000, 23, true); }

TEST(CrashSafety, DISABLED_KilledPostsWithSyncsFullRound) { killRounds(220, 20000, 4243, true); }

TEST(CrashSafety, KilledPostsOfTwoCursorsLeaveWholePosts) { killRounds(12, 20000, 29, false, true); }

TEST(CrashSafety, DISABLED_KilledPostsOfTwoCursorsFullRound) { killRounds(220, 20000, 4244, false, true); }
