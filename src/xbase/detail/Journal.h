#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace xbase {
class TableLocks;
}

// The rollback journal of one table (docs/journal.md): before a post changes a byte of the
// table, its memo file or its index file, the original bytes (and each file's original size) go
// to NAME.DBF.journal beside the table; when the post is complete the journal is marked empty.
// A journal found full by the next holder of the journal lock was left by a program that
// stopped in the middle of a post, and is rolled back: the three files are as before that post.
namespace xbase::detail {

// Whether this thread has a transaction open that collects writes (Transaction.h; not while
// transactions are switched off for a comparison).
bool transactionCollecting();
// The transaction of this thread: entered by every Transaction object, left by its commit or
// rollback; only the outermost leave ends it (commit: may raise Error, everything then undone).
// holdEvery (the outermost's counts): every table holds its writes, also without syncs.
void transactionEnter(bool holdEvery = false);
void transactionLeave(bool commit);
int transactionDepth();
void transactionSwitchOff(bool off);
// A run of transactions (xbase::TransactionRun) on this thread: the members of each committed
// transaction keep their journal (and header) locks for the next one, until the run ends, this
// thread waits for any lock, or another program waits for one of them.
void runEnter();
void runLeave();
bool runActive();
// Lets go of every lock a run of this thread keeps between its transactions.
void releaseRunLocks();
// Whether another program (or cursor) waits for a lock of a table whose locks the run keeps.
bool runLocksWaitedFor();
// Before every write of the engine to a table's files, journals and transaction files: the
// test hook of xbase/WriteFault.h.
void beforeWrite(int fd, const void* data, std::size_t n, std::uint64_t offset);

struct TxnMember;
struct TxnOps;

// Writes held back (docs/journal.md, "With syncs on"): while syncs are on, a post outside a
// transaction, and a transaction while it has one table, keep the bytes they write in memory
// until the commit. Every read, write, cut and size question of the engine on a table, memo or
// index file goes through these first; false: the file is not held (use the file itself).
// heldRead fills got bytes (fewer than n: the held file ends before).
bool heldRead(int fd, void* buf, std::size_t n, std::uint64_t off, std::size_t& got);
bool heldWrite(int fd, const void* buf, std::size_t n, std::uint64_t off);
bool heldTruncate(int fd, std::uint64_t size);
// The size of the file as this thread sees it (held bytes included); false when fstat fails.
bool fileSize(int fd, std::uint64_t& size);
// Whether this thread holds writes of the file (no system call while it holds none at all).
bool isHeld(int fd);
// Every close of a descriptor by the engine goes through here: which held file a descriptor is
// on is asked once and trusted until a descriptor is closed (its number may then name another
// file) or the thread's held files change.
int closeDescriptor(int fd);

enum class JournalFile : std::uint8_t { Table = 0, Memo = 1, Index = 2 };

class Journal {
public:
    Journal() = default;
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // The journal of the table at tablePath; memoPath and indexPath are the files a rollback
    // restores besides the table (found by name: the writer that left the journal is gone).
    void attach(const std::string& tablePath, const std::string& tableName, TableLocks* locks, bool writable);
    void setMemoPath(const std::string& memoPath) { paths_[1] = memoPath; }
    void setIndexPath(const std::string& indexPath) { paths_[2] = indexPath; }
    // Closes the journal; removes its file when no one else has the table open (alone).
    void detach(bool alone);
    static std::string pathFor(const std::string& tablePath) { return tablePath + ".journal"; }

    // Called after a rollback, so that cursors of this program forget what they read.
    int onRollback(std::function<void()> f) {
        rollbackListeners_.emplace_back(++lastListener_, std::move(f));
        return lastListener_;
    }
    void offRollback(int id) {
        for (auto it = rollbackListeners_.begin(); it != rollbackListeners_.end(); ++it)
            if (it->first == id) { rollbackListeners_.erase(it); return; }
    }

    bool active() const { return depth_ > 0 || forwarded_ > 0; }
    // Makes this cursor's journal one of the open transaction's (its writes go to the
    // transaction's journal of the file, its locks to the transaction's holder).
    void joinTransaction();
    // Joins only where the open transaction already holds the file (a table opened again by a
    // later step): its journal lock is the transaction's, nothing is left to roll back.
    void joinIfMember();
    // Whether this cursor's writes go to a transaction now.
    bool inTransaction() const { return joined_ != nullptr; }
    // Whether a write of this cursor made now is held back (by its post, or by the transaction
    // it posts into) rather than written to the files: those go to the files at the commit or
    // a spill, under the index locks that writing them needs.
    bool writesHeld() const {
        if (forwarded_ > 0) return joined_ && joined_->writesHeld();
        return depth_ > 0 && writable_ && holding_;
    }
    // The outermost begin takes the journal lock (and rolls back what a stopped writer left).
    void begin();
    // Before bytes [offset, offset + length) of a file are written through fd: their original
    // contents (and the file's size before the post) are put in the journal first.
    void save(JournalFile file, int fd, std::uint64_t offset, std::uint64_t length);
    // The same where the caller knows the original bytes (known, or null: read them) and the
    // file's size (knownSize, or ~0: ask the file), as a table open exclusively does: it spares
    // the reads of each post.
    struct Range {
        std::uint64_t offset, length;
        const unsigned char* known;
    };
    void save(JournalFile file, int fd, std::initializer_list<Range> ranges, std::uint64_t knownSize);
    void save(JournalFile file, int fd, const std::vector<Range>& ranges, std::uint64_t knownSize);
    // knownSize for ranges that lie wholly inside the file as it was before the post (a counted
    // row): they change no size, so the size is put in the journal only by a later write that
    // may grow the file, and none is asked for now.
    static constexpr std::uint64_t kInsideFile = ~std::uint64_t(0) - 1;
    // An append that is the whole post (no memo text, no index) to a table open exclusively,
    // without syncs: instead of the row's journal, the append rule (docs/journal.md) covers it:
    // the header's count is the post's commit, and what lies beyond the rows it counts is cut
    // off by a rollback. The rule is written to the journal once and stands for every such
    // append until another post, a pack or the close. headerAndRecordLength: bytes 8..11 of the
    // header. False when the post must be journalled as any other (then nothing was done).
    bool coverAppend(int fd, const unsigned char* headerAndRecordLength);
    // The outermost end: the post is complete (synced when asked), the journal emptied.
    void commit();
    // The outermost end of a post that failed: its writes are rolled back.
    void abort();

    // Holding the journal lock: rolls back a journal a stopped writer left. True when it did.
    bool recover();
    // Whether a journal holds a post that was not finished (for read-only opens, which cannot
    // roll it back).
    bool pending();
    // Off: a rollback of a transaction's journal leaves the transaction's other tables alone (a
    // private copy being rolled back).
    void settleOthers(bool on) { settle_ = on; }

    // A pack's two new files, written in full, about to be renamed over the table and its index:
    // the journal records them so that a program stopped between the renames is completed by the
    // next opener (or, before the first, rolled back).
    void recordPack(const std::string& newTable, const std::string& newIndex);
    void endPack();

private:
    void openFile(bool create);
    void writeHeader(std::uint32_t kind);
    void appendEntry(JournalFile file, std::uint8_t kind, std::uint64_t offset, const std::string& data);
    void appendEntry(JournalFile file, std::uint8_t kind, std::uint64_t offset, const unsigned char* data, std::size_t n);
    void flushPending();
    void saveAll(JournalFile file, int fd, const Range* ranges, std::size_t count, std::uint64_t knownSize);
    void saveRange(JournalFile file, int fd, const Range& range, std::uint64_t knownSize);
    void saveOriginals(JournalFile file, int fd, const Range& range, std::uint64_t end);
    void invalidate(bool flush = true);
    void rollbackFromFile(bool own);
    // The append rule applied to the table through fd: cuts what lies beyond the counted rows.
    // layout: the header and record lengths the rule was written for. True when it cut.
    bool cutUncounted(int fd, const std::string& layout, bool apply);
    void notifyRollback();
    [[noreturn]] void fail(const std::string& why) const;
    friend struct TxnOps;
    // Holding writes back: the file fd of the table is held from now to the commit.
    void holdFile(JournalFile file, int fd, std::uint64_t knownSize);
    bool holdsAny() const;
    // The held writes made to stand: in the journal as a log (one write, one flush) and then in
    // the files; or, for a large change, the originals first and the files flushed.
    void commitHeld();
    void commitHeldByLog();
    void commitHeldByOriginals();
    void applyHeld();
    // The originals of every range held (and each held file's size before the change) put in the
    // journal's pending entries; returns the descriptors the bytes go through.
    std::vector<int> saveHeldOriginals();
    // The write lock of every index file whose writes this journal holds, on the descriptor the
    // bytes go through: taken before the commit's first write, so that a lock that cannot be had
    // fails the commit before anything of it stands; let go by the caller.
    std::vector<int> lockHeldIndexes();
    // The held writes forgotten (nothing of them reached a file).
    void dropHeld();
    // A transaction that gets a second table: the held writes go to the files the way every
    // write of a transaction of several tables does (originals in the journal first).
    // keepHolding (without syncs): the later writes are held again, to the next spill or the
    // commit (a long transaction of one table writes its journal once per few MiB).
    void spillHeld(bool keepHolding = false);
    std::size_t heldBytes() const;
    // The log of this program in the journal file is made unnecessary: the files flushed, the
    // journal emptied. Before any other use of the journal file.
    void checkpoint();
    bool ownLog();
    void settleOwnLog() {
        if (ownLog()) checkpoint();
    }
    void replayLog(const std::vector<unsigned char>& all, bool own);
    // The transaction's journal this cursor's posts go to now (null: its own).
    Journal* route();
    void leaveTransaction();
    // The transaction's own descriptor of a file; cursorFd: the descriptor the cursor writes
    // through (a descriptor kept from an earlier transaction serves only while it names the
    // same file).
    int ownFd(int file, int cursorFd);
    // A member's journal kept from an earlier transaction of this thread, made ready for the
    // next one (its descriptors stay open; its journal file is checked for replacement).
    // openKept: the member held the table's open lock since its last transaction, so nobody
    // has replaced the table's files or removed its journal since.
    void reuseAsMember(bool openKept);

    std::string path_, name_, tableName_;
    std::string paths_[3];
    TableLocks* locks_ = nullptr;
    int fd_ = -1;
    int depth_ = 0;
    bool failed_ = false;
    bool writable_ = true;       // a read-only cursor writes nothing: its writes fail on their own
    bool written_ = false;       // this post put something in the journal
    bool checked_ = false;       // alone: a stopped writer's journal was looked for at the open
    bool runHeld_ = false;       // a member whose journal lock its run kept since its last commit
    bool appendRule_ = false;    // the journal file holds the append rule (and nothing else)
    bool covered_ = false;       // this post's append is covered by the append rule
    std::uint64_t nonce_ = 0;
    // A member's journal left as its committed transaction wrote it (the transaction file it
    // names is gone, so it undoes nothing): the header with this number is as good as empty to
    // this member, which then needs no write to zero it after each commit. 0: none.
    std::uint64_t committed_ = 0;
    std::uint64_t end_ = 0;      // where the next entry goes
    bool holding_ = false;       // this post (or transaction) holds its writes back
    std::uint32_t seq_ = 0;      // the number of the log's commit an entry belongs to (0: none)
    std::vector<unsigned char> pending_;
    int fds_[3] = {-1, -1, -1};
    bool sized_[3] = {false, false, false};
    std::uint64_t size_[3] = {0, 0, 0};
    std::map<std::uint64_t, std::uint64_t> saved_[3];   // start -> end of the ranges saved
    std::vector<std::pair<int, std::function<void()>>> rollbackListeners_;
    int lastListener_ = 0;

    // A transaction's journal of one file (owned by the transaction) ...
    bool member_ = false;
    std::string txnFile_;        // the transaction file its first write names
    int own_[3] = {-1, -1, -1};  // its own descriptors of the three files (a cursor may close)
    std::uint64_t ownId_[3][2] = {};   // their device and inode
    bool ownChecked_[3] = {false, false, false};  // compared with the cursor's in this transaction
    std::uint64_t tableId_[2] = {};    // device and inode of the member's table
    bool settle_ = true;         // a rollback also finishes the other tables of its transaction
    // ... and a cursor's journal joined to one.
    Journal* joined_ = nullptr;
    TxnMember* joinedMember_ = nullptr;
    int forwarded_ = 0;          // posts of this cursor under way in the transaction
};

// A post's span: begin on construction, commit at the end, or abort when left by an exception.
class JournalScope {
public:
    explicit JournalScope(Journal& j);
    ~JournalScope() noexcept(false);
    JournalScope(const JournalScope&) = delete;
    JournalScope& operator=(const JournalScope&) = delete;

private:
    Journal& j_;
    int exceptions_;
};

} // namespace xbase::detail
