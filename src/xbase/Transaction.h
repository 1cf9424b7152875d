#pragma once

namespace xbase {

// One user action that writes several tables: every write made on this thread while a
// Transaction is open belongs to it, and commit() makes all of them stand together. A
// Transaction destroyed without commit() (an exception, an early return) takes all of them
// back. A Transaction begun while another is open on the thread joins the outer one: only the
// outermost commit is the commit point, and a rollback of an inner one rolls back the whole.
class Transaction {
public:
    // Which tables hold their writes back to the commit when syncs are off (with syncs on every
    // table holds). Only the outermost transaction's choice counts.
    enum class Rows {
        // A user's action of a few rows in several tables (a payment's post): only the first
        // table holds; the others write their files as they go. Holding them all would spare a
        // few writes per table but costs more processor time than the writes.
        Few,
        // Thousands of rows in each table (a check run): every table holds, and its files are
        // written once per few MiB (docs/journal.md), not at every post.
        Many,
    };

    explicit Transaction(Rows rows = Rows::Few);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // The commit point. Raises xbase::Error when the writes cannot be made to stand (they are
    // then taken back).
    void commit();
    // Takes back every write of the transaction now.
    void rollback();

    bool committed() const { return done_ && committed_; }

    // Whether a transaction is open on this thread: no question may be asked of a user then.
    static bool active();

    // For the benchmark's comparison only: switched off, a Transaction collects nothing (each
    // table's post is journalled and stands on its own, as without one); active() still holds.
    // Takes effect for transactions begun afterwards.
    static void switchOff(bool off);

private:
    bool done_ = false;
    bool committed_ = false;
};

// A run of transactions of one action, one after another on this thread with nothing between
// them that waits (the payment import: a transaction per payment). While it is open, the tables
// a committed transaction wrote keep their journal locks, and the indexes their read leases, for
// the next transaction, which goes on from there without taking the locks again or looking at
// whether anybody wrote the files meanwhile (nobody could). The run lets go of them all when it
// ends, when this thread is about to wait for any lock, and at the first commit after another
// program (or cursor) began to wait for one of them: a waiter says so (docs/locking.md), and the
// run looks at every commit, every 2 ms at most. Nothing of it may wait for a user.
class TransactionRun {
public:
    TransactionRun();
    ~TransactionRun();
    TransactionRun(const TransactionRun&) = delete;
    TransactionRun& operator=(const TransactionRun&) = delete;
};

} // namespace xbase
