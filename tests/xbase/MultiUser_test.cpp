/*
 * Sets Table cursors against one another on one LOAN.DBF, within a program and across forked ones,
 * and checks who is refused, who waits and what is in the file afterwards. SetUp creates the table
 * empty and shortens the global lock waits; a child inherits those at the fork and can change its
 * own copy. Signals fix the order of events: one side posts when it has reached a known point, and
 * the other goes on from there. A child's results do not reach the parent's memory, so it reports
 * by exit status and, in the long test, by a tally file.
 */
#include "xbase/Error.h"
#include "xbase/Lock.h"
#include "xbase/OtherProgram.h"
#include "xbase/ShareFolder.h"
#include "xbase/Table.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <unistd.h>

using namespace xbase;

namespace {

using qvtest::OtherProgram;
using qvtest::Signal;

class MultiUserTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = dir_.file("LOAN.DBF");
        createTable(path_, "ACCOUNT,Char,10;WRITER,Numeric,2,0;SEQ,Numeric,8,0;COUNTER,Numeric,8,0;NOTE,Char,20;");
        // Saved before the two changes below so that TearDown can restore the values the process
        // started with. The record wait of 50 ms matters to the long test, which holds some rows
        // for 80 ms to outlast it.
        saved_ = lockWaits();
        lockWaits().open = std::chrono::milliseconds(20);
        lockWaits().record = std::chrono::milliseconds(50);
    }
    void TearDown() override { lockWaits() = saved_; }

    qvtest::ShareFolder dir_;
    std::string path_;
    LockWaits saved_;
};

// Tries an open and lets go again, as the Table is destroyed on return. Any Error counts as a
// refusal, so a missing file would give false as well.
bool opens(const std::string& path, OpenMode mode) {
    Table t(path);
    try {
        t.open(mode);
        return true;
    } catch (const Error&) {
        return false;
    }
}

const char* modeName(OpenMode m) {
    return m == OpenMode::Shared ? "shared" : m == OpenMode::Exclusive ? "exclusive" : "read-only";
}

} // namespace

TEST_F(MultiUserTest, OpenModesAcrossProgramsAndWithinOne) {
    const OpenMode modes[] = {OpenMode::Shared, OpenMode::Exclusive, OpenMode::ReadOnly};
    for (OpenMode held : modes) {
        for (OpenMode asked : modes) {
            // Read-only behaves like shared here: of the nine pairs, the four without an exclusive
            // side are granted.
            const bool expected = held != OpenMode::Exclusive && asked != OpenMode::Exclusive;
            SCOPED_TRACE(::testing::Message() << modeName(held) << " held, " << modeName(asked) << " asked");
            {
                // Another cursor of this program holds the file.
                Table holder(path_);
                holder.open(held);
                EXPECT_EQ(opens(path_, asked), expected) << "within one program";
            }
            {
                // Another program holds it.
                Signal opened, release;
                std::string path = path_;
                OtherProgram other([&] {
                    Table holder(path);
                    holder.open(held);
                    // Posted after the open has succeeded. If the open throws, nothing is posted,
                    // the child exits with 4, and the parent's wait gives false at its limit.
                    opened.post();
                    release.wait();
                    return 0;
                });
                ASSERT_TRUE(opened.wait());
                EXPECT_EQ(opens(path_, asked), expected) << "across programs";
                release.post();
                // Besides checking the status, this makes sure the child has ended and its locks
                // with it, which the exclusive open below depends on.
                EXPECT_EQ(other.wait(), 0);
            }
            // Nothing is left held.
            EXPECT_TRUE(opens(path_, OpenMode::Exclusive));
        }
    }
}

TEST_F(MultiUserTest, RefusalsNameTheFileAndTheReason) {
    Table holder(path_);
    holder.open(OpenMode::Exclusive);
    Table other(path_);
    try {
        other.open(OpenMode::Shared);
        FAIL() << "opened a file held exclusively";
    } catch (const Error& e) {
        EXPECT_EQ(e.file(), "LOAN.DBF");
        EXPECT_NE(std::string(e.what()).find("exclusively"), std::string::npos) << e.what();
    }
    holder.close();
    {
        // Puts one row in the table, so that the read-only cursor stands on a record when it tries
        // to edit or delete, and so that there is a value to compare at the end.
        Table t(path_);
        t.open();
        t.append();
        t.setString("ACCOUNT", "1001");
        t.post();
    }
    Table ro(path_);
    ro.open(OpenMode::ReadOnly);
    ro.first();
    // Seven kinds of write, on rows, on the whole table and on its index. Each must be refused
    // with an error that names the file and says read-only.
    const std::vector<std::function<void()>> writes = {
        [&] { ro.append(); },     [&] { ro.edit(); },        [&] { ro.deleteRecord(); },
        [&] { ro.recall(); },     [&] { ro.emptyTable(); },  [&] { ro.pack(); },
        [&] { ro.addTag("ACCOUNT", "ACCOUNT"); },
    };
    for (std::size_t i = 0; i < writes.size(); ++i) {
        SCOPED_TRACE(i);
        try {
            writes[i]();
            FAIL() << "a read-only cursor wrote";
        } catch (const Error& e) {
            EXPECT_EQ(e.file(), "LOAN.DBF");
            EXPECT_NE(std::string(e.what()).find("read-only"), std::string::npos) << e.what();
        }
    }
    // After seven refusals the cursor still stands on its row with the value unchanged.
    EXPECT_EQ(ro.asString("ACCOUNT"), "1001");
}

TEST_F(MultiUserTest, SecondEditorOfARecordGetsTheInUseError) {
    {
        Table t(path_);
        t.open();
        t.append();
        t.setString("ACCOUNT", "1001");
        t.post();
    }
    Signal editing, release;
    std::string path = path_;
    OtherProgram other([&] {
        Table t(path);
        t.open();
        t.first();
        t.edit();
        t.setString("NOTE", "THEIRS");
        // Posted after edit() has returned, so the record lock is held when the parent tries the
        // same row.
        editing.post();
        if (!release.wait())
            return 1;
        t.post();
        return 0;
    });
    ASSERT_TRUE(editing.wait());
    // The parent opens its cursors after the child has started; the child therefore has no copies
    // of their descriptors.
    Table mine(path_), second(path_);
    mine.open();
    mine.first();
    try {
        mine.edit();
        FAIL() << "two programs edit one record";
    } catch (const Error& e) {
        EXPECT_EQ(e.file(), "LOAN.DBF");
        EXPECT_NE(std::string(e.what()).find("record 1 is in use"), std::string::npos) << e.what();
    }
    // A refused edit must leave the cursor browsing, not half way into an edit, since the same
    // cursor calls edit() again below.
    EXPECT_EQ(mine.state(), State::Browse);
    release.post();
    EXPECT_EQ(other.wait(), 0);
    // Now free; the edit starts from the row the other program posted.
    mine.edit();
    // `mine` was placed on this row before the other program posted and has not been refreshed
    // since. Seeing THEIRS proves that edit() reads the row again; starting from the old copy
    // would overwrite the other program's change.
    EXPECT_EQ(mine.asString("NOTE"), "THEIRS");
    // A second cursor of this program is another editor too.
    second.open();
    second.first();
    EXPECT_THROW(second.edit(), Error);
    // Cancelling gives up the record lock, which is what lets the second cursor in on the next
    // line.
    mine.cancel();
    EXPECT_NO_THROW(second.edit());
    second.cancel();
}

TEST_F(MultiUserTest, AnOpenThatWaitsThroughAPackGetsThePackedFile) {
    {
        Table t(path_);
        t.open();
        for (int i = 1; i <= 10; ++i) {
            t.append();
            t.setString("ACCOUNT", std::to_string(1000 + i));
            t.setInteger("SEQ", i);
            t.post();
            // Flags rows 3, 6 and 9, so ten records are in the file before the pack and seven
            // after it.
            if (i % 3 == 0) t.deleteRecord();
        }
    }
    // The other program opens the table while this one holds it, and waits for its turn: its
    // descriptor is on the file from before the pack. (This program opens the table only after
    // the other one has started, so that the other has no copy of that descriptor.)
    Signal held, opening;
    std::string path = path_;
    OtherProgram other([&] {
        // Changes the child's copy alone. With the fixture's 20 ms the open would be refused long
        // before the pack is done.
        lockWaits().open = std::chrono::milliseconds(20000);
        if (!held.wait()) return 1;
        // Posted before the open, because the open blocks and nothing could be signalled from
        // inside it. The parent therefore sleeps a while after this signal to let the child get
        // into its wait.
        opening.post();
        Table t(path);
        t.open();
        // The count goes into the exit status to make a failure readable: a child that still sees
        // the ten unpacked records exits with 20, which is distinct from 1, 3 and 4.
        if (t.recordCount() != 7) return 10 + static_cast<int>(t.recordCount());
        t.append();
        t.setString("ACCOUNT", "THEIRS");
        t.post();
        return 0;
    });
    Table packer(path_);
    packer.open(OpenMode::Exclusive);
    held.post();
    ASSERT_TRUE(opening.wait());
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    packer.pack();
    // The old file is let go of now; the waiting program must not take it for the table.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    packer.close();
    EXPECT_EQ(other.wait(), 0);
    Table t(path_);
    t.open();
    // Seven packed rows and the one the child appended. Had it written to the file from before the
    // pack, its row would be absent here and the count would be 7.
    ASSERT_EQ(t.recordCount(), 8u);
    t.last();
    EXPECT_EQ(t.asString("ACCOUNT"), "THEIRS");
}

TEST_F(MultiUserTest, TwoProgramsAppendingAndEditingAtOnceLoseNothing) {
    const int seeded = 20;
    {
        Table t(path_);
        t.open(OpenMode::Exclusive);
        t.addTag("ACCOUNT", "ACCOUNT");
        t.addTag("COUNTER", "COUNTER");
        // STR pads on the left to a fixed width, so the text order of the joined key is the
        // numeric order of writer and then sequence: 9 sorts before 10.
        t.addTag("WRITER", "STR(WRITER,2)+STR(SEQ,8)");
        t.setIndexTag("");
        for (int i = 1; i <= seeded; ++i) {
            t.append();
            t.setString("ACCOUNT", "SEED" + std::to_string(i));
            t.setInteger("WRITER", 0);
            t.setInteger("SEQ", i);
            t.post();
        }
    }
    // Each program, for a few seconds: appends rows numbered by its own sequence, and adds 1 to
    // the counter of a random row (a few rows are hot, so both programs meet on them), counting
    // each increment it posted. A row the other is editing gives the in-use error, which it
    // counts and steps over.
    const auto runFor = std::chrono::milliseconds(2500);
    // Returns the body for one child. `id` is captured by value because the parameter is gone when
    // the body runs; the other captures refer to locals of the test, of which the child has its
    // own copy after the fork.
    auto worker = [&](int id) {
        return [&, id] {
            // A different seed per program, so the two do not walk through the same choices in
            // step.
            std::mt19937 rng(static_cast<unsigned>(id * 7919));
            std::map<std::uint32_t, int> posted;
            int appended = 0, inUse = 0;
            Table t(path_);
            t.open();
            Table reader(path_);
            reader.open();
            const auto end = std::chrono::steady_clock::now() + runFor;
            while (std::chrono::steady_clock::now() < end) {
                if (rng() % 3 == 0) {
                    t.append();
                    t.setString("ACCOUNT", "W" + std::to_string(id) + "-" + std::to_string(appended + 1));
                    t.setInteger("WRITER", id);
                    t.setInteger("SEQ", appended + 1);
                    t.post();
                    // Counted after post(), so an append that throws is not in the tally. The
                    // number doubles as the next row's SEQ, which keeps the sequence without gaps.
                    ++appended;
                    continue;
                }
                // Brings in rows the other program has appended, so the count below covers them.
                t.refresh();
                const std::uint32_t count = t.recordCount();
                // One time in four a row from the whole table, otherwise one of records 1 to 3.
                // With 25 records, a remainder of 24 gives record 25. The seeded rows keep `count`
                // above zero.
                const std::uint32_t r = rng() % 4 == 0 ? 1 + rng() % count : 1 + rng() % 3;
                t.go(r);
                try {
                    t.edit();
                } catch (const Error& e) {
                    // Anything but the in-use refusal is thrown on; it leaves the body, and the
                    // child exits with 4.
                    if (std::string(e.what()).find("is in use") == std::string::npos)
                        throw;
                    ++inUse;
                    continue;
                }
                // Read after edit() has locked the row and fetched it anew. A value read before
                // the lock could miss the other program's increment, and posting it would undo
                // that one.
                t.setInteger("COUNTER", t.asInteger("COUNTER") + 1);
                if (rng() % 40 == 0)
                    usleep(80000);  // a user who keeps the row open longer than the other waits
                t.post();
                ++posted[r];
                // A reader of the other program's rows sees them committed.
                reader.refresh();
                reader.last();
            }
            // One line with the two totals, then a line per edited record with its number and the
            // increments posted to it. The parent reads the same layout back.
            std::ofstream out(dir_.file("tally" + std::to_string(id) + ".txt"));
            out << appended << " " << inUse << "\n";
            for (const auto& [r, n] : posted)
                out << r << " " << n << "\n";
            return 0;
        };
    };
    OtherProgram a(worker(1));
    OtherProgram b(worker(2));
    ASSERT_EQ(a.wait(), 0);
    ASSERT_EQ(b.wait(), 0);

    std::map<std::uint32_t, int> increments;
    // Indexed by writer number, with the seeded rows as writer 0, so the checks below treat all
    // three alike.
    int appended[3] = {seeded, 0, 0};
    int inUse = 0;
    for (int id : {1, 2}) {
        std::ifstream in(dir_.file("tally" + std::to_string(id) + ".txt"));
        int n = 0;
        in >> appended[id] >> n;
        inUse += n;
        std::uint32_t r;
        int k;
        // Adds up both programs' counts for a record: 40 from one and 38 from the other must show
        // as 78 in its COUNTER.
        while (in >> r >> k)
            increments[r] += k;
    }
    EXPECT_GT(appended[1], 0);
    EXPECT_GT(appended[2], 0);
    // Guards the test itself: without a single collision the run would say nothing about
    // contention.
    EXPECT_GT(inUse, 0) << "the hot rows never met: no in-use error was seen";
    int edits = 0;
    for (const auto& [r, k] : increments)
        edits += k;
    RecordProperty("appended", appended[1] + appended[2]);
    RecordProperty("edits", edits);
    RecordProperty("inUse", inUse);

    Table t(path_);
    t.open();
    ASSERT_EQ(t.recordCount(), static_cast<std::uint32_t>(seeded + appended[1] + appended[2]));
    // Pairs of writer and sequence. A pair met twice is a row written twice; the loop after the
    // walk looks for pairs that were lost.
    std::set<std::pair<int, int>> seen;
    int rows = 0;
    for (t.first(); !t.eof(); t.next()) {
        ++rows;
        auto key = std::make_pair(static_cast<int>(t.asInteger("WRITER")), static_cast<int>(t.asInteger("SEQ")));
        EXPECT_TRUE(seen.insert(key).second) << "row " << key.first << "/" << key.second << " twice";
        // A record nobody edited has no entry yet; operator[] then adds one with zero, the value
        // its COUNTER was created with.
        EXPECT_EQ(t.asInteger("COUNTER"), increments[t.recNo()]) << "record " << t.recNo() << " lost an edit";
        const std::string expectedAccount =
            key.first == 0 ? "SEED" + std::to_string(key.second) : "W" + std::to_string(key.first) + "-" + std::to_string(key.second);
        EXPECT_EQ(t.asString("ACCOUNT"), expectedAccount) << "record " << t.recNo();
    }
    EXPECT_EQ(rows, seeded + appended[1] + appended[2]);
    for (int id : {0, 1, 2})
        for (int s = 1; s <= appended[id]; ++s)
            EXPECT_TRUE(seen.count({id, s})) << "row " << id << "/" << s << " missing";

    // Every tag holds every row once, in the order of its key, and finds each row by its key.
    struct Entry {
        std::uint32_t recNo;
        std::string account;
        std::int64_t counter, writer, seq;
    };
    // Walks the table in the order of one tag and copies what the checks need. The tag stays
    // selected afterwards.
    auto walk = [&](const char* tag) {
        std::vector<Entry> out;
        t.setIndexTag(tag);
        for (t.first(); !t.eof(); t.next())
            out.push_back({t.recNo(), t.asString("ACCOUNT"), t.asInteger("COUNTER"), t.asInteger("WRITER"), t.asInteger("SEQ")});
        return out;
    };
    for (const char* tag : {"ACCOUNT", "COUNTER", "WRITER"}) {
        SCOPED_TRACE(tag);
        std::vector<Entry> entries = walk(tag);
        // As many entries as rows, together with the check below that no record number repeats,
        // means that each row is in the tag exactly once.
        ASSERT_EQ(entries.size(), static_cast<std::size_t>(rows));
        std::set<std::uint32_t> recNos;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_TRUE(recNos.insert(entries[i].recNo).second) << "record " << entries[i].recNo << " twice in the tag";
            if (i == 0)
                continue;
            // Neighbours in tag order are compared by field values, not by the tag's own keys.
            // Accounts compare as text, so W1-10 comes before W1-2; writer and sequence compare as
            // numbers.
            const Entry &a = entries[i - 1], &b = entries[i];
            if (std::string(tag) == "ACCOUNT")
                EXPECT_LE(a.account, b.account);
            else if (std::string(tag) == "COUNTER")
                EXPECT_LE(a.counter, b.counter) << "records " << a.recNo << ", " << b.recNo;
            else
                EXPECT_LE(std::make_pair(a.writer, a.seq), std::make_pair(b.writer, b.seq));
        }
    }
    t.setIndexTag("ACCOUNT");
    for (const Entry& e : walk("ACCOUNT")) {
        // Accounts are unique, so a hit on the wrong row shows in the comparison that follows.
        ASSERT_TRUE(t.findKey(e.account)) << e.account;
        EXPECT_EQ(t.asString("ACCOUNT"), e.account);
    }
    t.setIndexTag("COUNTER");
    // The earlier walk added zero entries for unedited records, so those are looked up too.
    // Several rows may share a count; the search need only land on one of them.
    for (const auto& [r, n] : increments) {
        ASSERT_TRUE(t.findKey(static_cast<double>(n))) << "counter " << n;
        EXPECT_EQ(t.asInteger("COUNTER"), n);
    }
}
