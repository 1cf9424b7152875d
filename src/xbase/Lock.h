#pragma once
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

// Locks between cursors and between programs sharing one data folder. The convention (which
// byte stands for what, who takes which lock when) is written down in docs/locking.md; this
// header is its only implementation.
//
// Every lock is an open-file-description lock (F_OFD_SETLK / F_OFD_SETLKW) on the descriptor a
// cursor holds on its .DBF file. Such a lock belongs to the descriptor, not to the process, so
// two cursors of one program (two descriptors) exclude each other exactly as two programs do,
// and closing one cursor's descriptor never drops the locks of another. Classic POSIX record
// locks are never used: they belong to the process and vanish when any of its descriptors on
// the file is closed.
namespace xbase {

namespace detail {
class Journal;
struct SharedFileState;
}

namespace lockbyte {
// The lock bytes lie far beyond any data a DBF file can hold; they are a name space, not data
// (the locks are advisory, nothing stops a read or write of real bytes).
inline constexpr std::int64_t Base = std::int64_t(1) << 40;
// Read lock: the file is open shared or read-only. Write lock: the file is open exclusively.
inline constexpr std::int64_t Open = Base;
// Write lock: the header is being changed (an append takes the next record number and writes
// its row under it).
inline constexpr std::int64_t Header = Base + 1;
// Write lock: a post is under way and its rollback journal is in use (docs/journal.md). Whoever
// holds it may roll back a journal that a program which stopped left behind.
inline constexpr std::int64_t Journal = Base + 2;
// Write lock: a memo is being placed at the end of the memo file.
inline constexpr std::int64_t Memo = Base + 3;
// On the .CDX: read lock while its pages are read, write lock while they are written (so that no
// reader sees a change half written). Below 2^31, where every xBase program can lock.
inline constexpr std::int64_t Index = 0x7FFFFFFE;
// Write lock: a program is filling the table's rows as one whole, for the span of a task of its
// own (the merge-variable table while a document is prepared). Taken by the program around its
// task, never by the engine, so it does not stop anybody's reading or writing of the rows.
inline constexpr std::int64_t Content = Base + 4;
// Read lock: a program is waiting for a lock of this file that another holds (any of the bytes
// above, taken on the same descriptor while it waits). A run of transactions that keeps its
// locks from one transaction to the next (xbase::TransactionRun) looks at it and lets go.
inline constexpr std::int64_t Waiting = Base + 5;
// The same on the .CDX, for a wait for its index lock.
inline constexpr std::int64_t IndexWaiting = Index - 1;
// Record n (1-based) is the byte Record + n. Write lock: the row is being edited or deleted.
inline constexpr std::int64_t Record = Base + (std::int64_t(1) << 32);
} // namespace lockbyte

enum class LockType { Read, Write };

// How long a cursor waits for a lock another holds before it gives up. A negative wait waits
// without limit (F_OFD_SETLKW).
struct LockWaits {
    // Opening: a lock test of another program opens and closes tables one by one.
    std::chrono::milliseconds open{250};
    // A row another user or window is editing: editing and deleting wait this long, then fail
    // with the in-use error.
    std::chrono::milliseconds record{1000};
    // Header, memo, journal and index locks are only held while one post is written.
    std::chrono::milliseconds brief{10000};
};
// The waits of this process (tests shorten them).
LockWaits& lockWaits();

// One lock request on a descriptor. True when granted; false when another descriptor (of this
// program or another) holds a conflicting lock after `wait`; raises Error naming fileName for
// any other failure of the system call.
bool lockRange(int fd, std::int64_t start, std::int64_t length, LockType type,
               std::chrono::milliseconds wait, const std::string& fileName);
void unlockRange(int fd, std::int64_t start, std::int64_t length);
// The index lock (lockbyte::Index) of a .CDX descriptor, with the brief wait; raises Error naming
// fileName when another holds it that long (a program that stopped must not hang every other
// workstation without a word).
void lockIndexByte(int fd, LockType type, const std::string& fileName);
// Whether a lock of `type` on the range would conflict with a lock another descriptor holds.
bool rangeLockedElsewhere(int fd, std::int64_t start, std::int64_t length, LockType type);

// The locks one cursor holds on its table, in the terms of the convention. Nested requests of
// the same lock are counted, so an inner release never drops a lock an outer step still needs
// (an OFD lock itself has no count). Errors name the table's file.
class TableLocks {
public:
    TableLocks() = default;
    TableLocks(int fd, std::string fileName) { attach(fd, std::move(fileName)); }
    TableLocks(const TableLocks&) = delete;
    TableLocks& operator=(const TableLocks&) = delete;

    // Points at a freshly opened descriptor; forgets every count (closing the old descriptor
    // released its locks).
    void attach(int fd, std::string fileName);
    void detach() { attach(-1, {}); }
    // The state this program shares on the file, told when the journal lock is taken and let go
    // (set after attach, which forgets it).
    void trackJournal(std::shared_ptr<detail::SharedFileState> state) { tracker_ = std::move(state); }
    const std::shared_ptr<detail::SharedFileState>& tracker() const { return tracker_; }
    int fd() const { return fd_; }
    const std::string& fileName() const { return file_; }
    // The device and inode of the file the descriptor is on, asked of the system once per
    // descriptor (a descriptor never moves to another file; attach forgets it). False when the
    // system cannot say (errno set).
    bool fileId(std::uint64_t& dev, std::uint64_t& ino);

    // Marks the file open. Raises Error: open elsewhere exclusively (shared and read-only opens),
    // or open anywhere else at all (exclusive opens, a second cursor of this program included).
    void lockOpenShared();
    void lockOpenExclusive();

    // Raise Error when another user holds the lock beyond the brief wait.
    void lockHeader();
    void unlockHeader();
    void lockMemo();
    void unlockMemo();
    void lockJournal();
    void unlockJournal();
    bool holdsJournal() const { return held_.count(lockbyte::Journal) != 0; }
    // The journal lock's byte taken as a reader, without waiting: while it is held no post of
    // another cursor or program is half done. False when one holds the lock now; taken tells
    // whether endQuietLook must let it go (not when nobody else can post: the table is open
    // exclusively, or this cursor holds the lock itself).
    bool beginQuietLook(bool& taken);
    void endQuietLook();
    // A quiet look refused says so on the waiting byte, for a run that keeps the journal lock
    // between its transactions; this ends that (the looks are over).
    void stopWaiting();

    // Raises Error "record n is in use by another user or window" after the record wait.
    void lockRecord(std::uint32_t recNo);
    bool tryLockRecord(std::uint32_t recNo);
    // The lock of a row being appended (beyond the count). A transaction's holder takes every row
    // from there on in one lock, which its later appends to the table find held.
    bool tryLockNewRecord(std::uint32_t recNo);
    void unlockRecord(std::uint32_t recNo);
    bool holdsRecord(std::uint32_t recNo) const;
    // Open exclusively: no other descriptor has the file open, so the header, memo and record
    // locks are only counted, not taken.
    bool alone() const { return alone_; }

    // Transactions (Transaction.h): the cursor's journal, asked to join this thread's transaction
    // when the cursor takes its first write lock while one is open (set once the table is open).
    void joinTransactions(detail::Journal* journal) { journal_ = journal; }
    // While the cursor belongs to a transaction every write lock it does not hold itself is taken
    // and released through the transaction's locks of the file, so that all cursors of the table
    // in the transaction share one holder and the locks outlive a cursor closed before the commit.
    void delegateTo(TableLocks* holder) { delegate_ = holder; }
    TableLocks* delegate() const { return delegate_; }
    // The transaction's holder keeps every lock until the transaction ends (releaseAll), whatever
    // the cursors release before.
    void retainUntilReleaseAll() { retain_ = true; }
    // Takes on the journal lock (and the header lock, when `header`) that this descriptor still
    // holds from the last transaction of a run, without asking the system again; the hold goes
    // on (a new one where the file's shared state is another now).
    void adoptJournal(bool header);
    bool holdsHeader() const { return held_.count(lockbyte::Header) != 0; }
    // Forgets every count, as forgetAllBeforeClose, but keeps this program's hold of the journal
    // lock standing: a run keeps the lock to its next transaction.
    void forgetAllKeepingHold();
    void releaseAll();
    // The same where the descriptor is closed next, which lets go of every lock at once.
    void forgetAllBeforeClose();

private:
    struct Held {
        int count = 0;
        LockType type = LockType::Read;
    };
    bool acquire(std::int64_t byte, LockType type, std::chrono::milliseconds wait);
    void release(std::int64_t byte);
    void coalesceRecords();

    int fd_ = -1;
    std::string file_;
    bool idKnown_ = false;
    std::uint64_t dev_ = 0, ino_ = 0;
    std::map<std::int64_t, Held> held_;
    bool alone_ = false;
    bool retain_ = false;
    bool waitingSaid_ = false;  // the waiting byte is held for a refused quiet look
    // A transaction's holder that has taken many record locks takes the whole record area in one
    // lock (docs/locking.md): the kernel checks every new lock against each one held on the file,
    // so thousands of single rows kept to the commit would make each further lock slower.
    // Record locks taken one by one before the first try for the whole area; each failed try
    // (another user holds a row of the table) doubles the count before the next.
    static constexpr int kCoalesceRecords = 64;
    bool allRecords_ = false;
    // A transaction's holder: the rows from this lock byte to the end of the record area, locked
    // at its first append (0: none). Nobody else can hold a row there: it does not exist for them
    // before the commit, and whoever appends holds the table's journal lock, as the transaction does.
    std::int64_t tailFrom_ = 0;
    int recordLocks_ = 0;
    int coalesceAt_ = kCoalesceRecords;
    detail::Journal* journal_ = nullptr;
    TableLocks* delegate_ = nullptr;
    std::shared_ptr<detail::SharedFileState> tracker_;
    void journalReleased();
};

// Scoped locks.
class HeaderLock {
public:
    explicit HeaderLock(TableLocks& l) : l_(l) { l_.lockHeader(); }
    ~HeaderLock() { l_.unlockHeader(); }
    HeaderLock(const HeaderLock&) = delete;
    HeaderLock& operator=(const HeaderLock&) = delete;

private:
    TableLocks& l_;
};

class MemoLock {
public:
    explicit MemoLock(TableLocks& l) : l_(l) { l_.lockMemo(); }
    ~MemoLock() { l_.unlockMemo(); }
    MemoLock(const MemoLock&) = delete;
    MemoLock& operator=(const MemoLock&) = delete;

private:
    TableLocks& l_;
};

// Holds a record's edit lock for a span (a delete or recall), unless the cursor holds it
// already for an edit.
class RecordLock {
public:
    RecordLock(TableLocks& l, std::uint32_t recNo) : l_(l), recNo_(recNo) { l_.lockRecord(recNo_); }
    ~RecordLock() { l_.unlockRecord(recNo_); }
    RecordLock(const RecordLock&) = delete;
    RecordLock& operator=(const RecordLock&) = delete;

private:
    TableLocks& l_;
    std::uint32_t recNo_;
};

} // namespace xbase
