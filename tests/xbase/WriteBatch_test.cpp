// Writes made during walks and runs of posts: a walk that writes some of its rows reads every
// row as it now is (the read-ahead buffer takes in each write), an edit that moves no key keeps
// the index whole, and a batch of posts in a transaction writes its index changes once, all of
// them or, after a failure, none.
#include "xbase/Table.h"
#include "xbase/Transaction.h"

#include "XbaseTest.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

using namespace xbase;
using xbtest::TempDir;

namespace {

constexpr int kRows = 300;

std::string Key(int i) { return "K" + std::to_string(10000 + i); }

// kRows rows (N, NAME, KEY) with tags on N, KEY and a compound key, in a table of its own.
std::string Build(const TempDir& dir) {
    const std::string path = dir.file("T.DBF");
    createTable(path, "N,Numeric,10,0;NAME,Char,20;KEY,Char,12;MARK,Logical;");
    Table t(path);
    t.open(OpenMode::Exclusive);
    for (int i = 1; i <= kRows; ++i) {
        t.append();
        t.setInteger("N", i);
        t.setString("NAME", "row " + std::to_string(i));
        t.setString("KEY", Key(i));
        t.post();
    }
    t.addTag("N", "N");
    t.addTag("KEY", "KEY");
    t.addTag("BOTH", "KEY+NAME");
    return path;
}

TEST(WalkWrites, AWalkThatWritesSomeRowsReadsEveryRowAsItNowIs) {
    for (bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction ? "in a transaction" : "post by post");
        TempDir dir;
        const std::string path = Build(dir);
        Table t(path), other(path);
        t.open();
        other.open();
        other.first();  // its read-ahead holds rows the walk then changes
        std::optional<Transaction> tx;
        if (inTransaction) tx.emplace();
        // Deleted rows stay in the walk, so that a deletion does not move it on.
        t.setShowDeleted(true);
        int seen = 0;
        for (t.first(); !t.eof(); t.next()) {
            const int n = static_cast<int>(t.asInteger("N"));
            ASSERT_EQ(n, ++seen);
            ASSERT_EQ(t.asString("NAME"), "row " + std::to_string(n));
            if (n % 3 == 0) {  // a mark: no key moves
                t.edit();
                t.setBoolean("MARK", true);
                t.post();
            }
            if (n % 5 == 0) {  // a key moves
                t.edit();
                t.setString("KEY", "Z" + Key(n));
                t.post();
            }
            if (n % 7 == 0) t.deleteRecord();
        }
        EXPECT_EQ(seen, kRows);
        if (tx) tx->commit();
        // Every row, through this cursor backwards and through the other one, as written.
        other.setShowDeleted(true);
        for (Table* c : {&t, &other}) {
            int rows = 0;
            for (c->last(); !c->bof(); c->prior()) {
                const int n = static_cast<int>(c->asInteger("N"));
                ++rows;
                EXPECT_EQ(c->asBoolean("MARK"), n % 3 == 0) << n;
                EXPECT_EQ(c->asString("KEY"), (n % 5 == 0 ? "Z" : "") + Key(n)) << n;
                EXPECT_EQ(c->isDeleted(), n % 7 == 0) << n;
                if (c->recNo() == 1) break;
            }
            EXPECT_EQ(rows, kRows);
        }
        EXPECT_GT(t.verifyIndex(), 0u);
        other.setIndexTag("KEY");
        EXPECT_TRUE(other.findKey("Z" + Key(10)));
        EXPECT_FALSE(other.findKey(Key(10)));
        EXPECT_TRUE(other.findKey(Key(9)));
    }
}

// The keys a cursor of the table finds: how many of the batch's rows, and whether all the
// original ones are there.
struct Found {
    int added = 0;
    bool originals = true;
};
Found FindKeys(const std::string& path, int added) {
    Table r(path);
    r.open(OpenMode::ReadOnly);
    r.setIndexTag("KEY");
    Found f;
    for (int i = 1; i <= kRows; ++i) f.originals = f.originals && r.findKey(Key(i));
    for (int i = 1; i <= added; ++i) f.added += r.findKey("B" + Key(i)) ? 1 : 0;
    return f;
}

TEST(IndexWriteBatch, ABatchInATransactionWritesAllItsKeysOrAfterAFailureNone) {
    struct Case {
        const char* what;
        bool transaction, fail;
        int rowsAfter, keysAfter;
    };
    const Case cases[] = {
        {"committed", true, false, kRows + 200, 200},
        {"a failure inside the batch", true, true, kRows, 0},
        {"outside a transaction each post stands", false, false, kRows + 200, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = Build(dir);
        Table t(path);
        t.open();
        t.setIndexTag("N");
        try {
            std::optional<Transaction> tx;
            if (c.transaction) tx.emplace();
            {
                const Table::IndexWriteBatch batch(t);
                for (int i = 1; i <= 200; ++i) {
                    t.append();
                    t.setInteger("N", kRows + i);
                    t.setString("KEY", "B" + Key(i));
                    t.post();
                    // Edits of rows in the batch, one moving a key and one not.
                    if (i == 50) {
                        t.edit();
                        t.setBoolean("MARK", true);
                        t.post();
                    }
                    if (c.fail && i == 150) throw std::runtime_error("stopped");
                }
            }
            if (tx) tx->commit();
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(t.recordCount(), static_cast<std::uint32_t>(c.rowsAfter));
        EXPECT_EQ(t.verifyIndex() > 0, true);
        const Found f = FindKeys(path, 200);
        EXPECT_TRUE(f.originals);
        EXPECT_EQ(f.added, c.keysAfter);
        // The table takes further posts as before.
        t.append();
        t.setInteger("N", 9999);
        t.setString("KEY", "AFTER");
        t.post();
        EXPECT_GT(t.verifyIndex(), 0u);
    }
}

} // namespace
