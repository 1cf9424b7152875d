#pragma once
#include "xbase/detail/ReplacementFile.h"
#include "xbase/Error.h"
#include "xbase/Field.h"
#include "xbase/Layout.h"
#include "xbase/Lock.h"
#include "xbase/detail/Journal.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace xbase {
enum class OpenMode;
}

namespace xbase::detail {

struct DbfHeader {
    unsigned char version = 0x03;    // byte 0: the file type
    unsigned char flags = 0;         // byte 28: 0x01 structural CDX
    unsigned char codePageMark = 0x01;
    std::uint32_t recordCount = 0;
    std::uint16_t headerLength = 0;
    std::uint16_t recordLength = 0;
};

enum class MemoKind { None, Fpt, Dbt };

// What the cursors of this program that have one file open share: a counter every write
// advances, so a cursor knows when to re-read the header or a record it holds.
struct SharedFileState {
    std::atomic<std::uint64_t> generation{1};
    // Advanced by every rollback: the count in the header may have gone down.
    std::atomic<std::uint64_t> rollbacks{0};
    // The table's journal lock as this program holds it (on any descriptor: a cursor's or a
    // transaction's). Every change of the index file is made under that lock, so while a thread
    // of this program holds it no other program changes the index, and the index pages a
    // cursor read under the same hold stay good unless this program changed them
    // (indexWrites). journalEpoch advances with every hold, so a hold trusts only what was read
    // during it.
    std::atomic<std::thread::id> journalHolder{};
    std::atomic<std::uint64_t> journalEpoch{0};
    // The same for the header: the record count on disk as this program last read or wrote it
    // during the hold countEpoch (0: none), while no rollback happened (countRollbacks). Nobody
    // else appends under this program's hold, so its cursors take the count from here in place
    // of reading the header at every append.
    std::atomic<std::uint64_t> countEpoch{0};
    std::atomic<std::uint64_t> countRollbacks{0};
    std::atomic<std::uint32_t> count{0};
    std::atomic<std::uint64_t> indexWrites{0};
    // The index pages (their offsets) of the latest index writes of this program: write n wrote
    // indexLog[n % kIndexLog]. A cursor whose pages are behind by fewer writes drops only those.
    static constexpr std::size_t kIndexLog = 1024;
    // The flushes of the index by this program (each advances the file's change counter by one):
    // a cursor that finds the counter moved on by exactly as many knows nobody else wrote.
    std::atomic<std::uint64_t> indexFlushes{0};
    std::uint32_t indexLog[kIndexLog] = {};
    // Notes a write of index page `page`; returns its number.
    std::uint64_t indexWritten(std::uint32_t page) {
        const std::uint64_t n = indexWrites.fetch_add(1);
        indexLog[n % kIndexLog] = page;
        return n;
    }
    void journalTaken() {
        journalEpoch.fetch_add(1);
        journalHolder.store(std::this_thread::get_id());
    }
    void journalReleased() {
        if (journalHolder.load() == std::this_thread::get_id()) {
            endedGeneration.store(generation.load());
            endedIndexWrites.store(indexWrites.load());
            endedRollbacks.store(rollbacks.load());
            endedEpoch.store(journalEpoch.load());
        }
        journalHolder.store(std::thread::id());
    }
    // The epoch of the hold this thread is in, 0 when it holds no journal lock of the table.
    std::uint64_t heldEpoch() const {
        return journalHolder.load() == std::this_thread::get_id() ? journalEpoch.load() : 0;
    }
    // The hold that ended last in this program, with this program's writes and rollbacks by
    // then. A new hold whose holder knows that nobody else took the journal lock since (its
    // journal still carries the header of the transaction it committed then) and in which this
    // program wrote nothing since goes on as that hold: what was read under it stays good.
    std::atomic<std::uint64_t> endedEpoch{0}, endedGeneration{0}, endedIndexWrites{0}, endedRollbacks{0};
    bool continueHold() {
        const std::uint64_t ended = endedEpoch.load();
        if (ended == 0 || journalHolder.load() != std::this_thread::get_id() || journalEpoch.load() != ended + 1 ||
            generation.load() != endedGeneration.load() || indexWrites.load() != endedIndexWrites.load() ||
            rollbacks.load() != endedRollbacks.load())
            return false;
        journalEpoch.store(ended);
        return true;
    }
    // The epoch a look at the files taken now may be trusted under: the hold this thread is in,
    // else the one that ended last (it counts only in a hold that goes on as that one).
    std::uint64_t lookEpoch() const {
        const std::uint64_t held = heldEpoch();
        return held != 0 ? held : endedEpoch.load();
    }
};

// All file I/O of one open table: the DBF header, its records and the memo file beside it.
// Every read and write of table bytes goes through this class, so that locking between
// programs can be added around header updates and record writes in one place:
//   header updates: appendRecord, truncateRecords, setHeaderFlags, reloadHeader;
//   record writes: writeRecord, writeDeletionFlag, appendRecord;
//   memo allocation: writeMemo;
//   the whole file replaced: packRecords.
// Each Table owns its own TableFile (its own open file description).
class TableFile {
public:
    TableFile();
    ~TableFile();
    TableFile(const TableFile&) = delete;
    TableFile& operator=(const TableFile&) = delete;

    // Writes a new, empty table (with an empty memo file when a field is a memo) at path,
    // replacing the file there. The header carries codePageMark as it is.
    static void create(const std::string& path, const std::vector<FieldDef>& fields,
                       unsigned char codePageMark, int memoBlockSize);
    // The existing file that path names when names are compared without regard to case
    // (the path itself when nothing matches).
    static std::string resolvePath(const std::string& path);
    static std::string baseFileName(const std::string& path);

    void open(const std::string& path, OpenMode mode);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }
    const std::string& fileName() const { return fileName_; }
    OpenMode mode() const { return mode_; }
    bool writable() const;
    const RecordLayout& layout() const { return layout_; }
    const DbfHeader& header() const { return header_; }
    MemoKind memoKind() const { return memoKind_; }
    int memoBlockSize() const { return static_cast<int>(memoBlockSize_); }
    const std::string& memoPath() const { return memoPath_; }

    // Takes in what other cursors of this program wrote since the last call: re-reads the
    // header when anything was written. True when something was.
    bool sync();
    // Re-reads the header from the file whatever this program wrote (rows other programs
    // added). forAppend: the append's journal needs the header's bytes and the file's size too.
    void reloadHeader(bool forAppend = false);
    std::uint32_t recordCount() { sync(); return header_.recordCount; }
    // Advances with every write to the file by any cursor of this program.
    std::uint64_t generation() const;
    // The state the cursors of this program on the file share (null when closed).
    const std::shared_ptr<SharedFileState>& shared() const { return shared_; }

    // The image of record recNo (1-based), served from a read-ahead buffer; the pointer stays
    // valid until the next call on this object. backward: the caller walks towards record 1.
    const unsigned char* record(std::uint32_t recNo, bool backward = false);
    void readRecord(std::uint32_t recNo, unsigned char* out);
    // The record as it is in the file now (what another program wrote since included), read on
    // its own; the read-ahead buffer keeps the rest of its run and takes in this record's bytes.
    void readRecordFresh(std::uint32_t recNo, unsigned char* out);

    // original: the row's bytes in the file now, when the caller knows them (read under the
    // row's lock with nothing written to the file by this program since): the journal takes
    // them from there in place of reading the row again. Null: the journal reads them.
    void writeRecord(std::uint32_t recNo, const unsigned char* image, const unsigned char* original = nullptr);
    void writeDeletionFlag(std::uint32_t recNo, bool deleted);
    // Writes the record after the last one (then the header's count); returns its number, with
    // that record's lock held: the caller releases it once the index holds the row's keys, so
    // no one edits the new row (and moves its keys) before they are there. wholePost: nothing
    // else of the post is written after the row (no index), so that on a table open exclusively
    // the header's count may serve as the post's commit (docs/journal.md, "The append rule").
    std::uint32_t appendRecord(const unsigned char* image, bool wholePost = false);
    // Keeps the first count records and drops the rest (zap: 0).
    void truncateRecords(std::uint32_t count);
    // Drops the rows marked deleted: the live rows, in their order and byte for byte (memo
    // block numbers included), go to a new file under the header of this one (its version,
    // flags, code page mark and field descriptors as they are), which then replaces the table by
    // a rename. A program killed at any moment leaves the table as it was or packed. Needs the
    // file open exclusively; the exclusive lock moves to the new file with no moment in which
    // the name stands on an unlocked file (docs/locking.md). Returns the rows kept.
    std::uint32_t packRecords();
    // The two halves of packRecords, so that the index can be rebuilt beside the table in
    // between: the packed file, written in full and locked but not yet in place (null when no
    // row is deleted: then nothing was written); and putting it (and the index's new file, if
    // any) in place, recorded in the journal so that a program stopped between the two renames
    // leaves the table as it was or packed with its index. Returns the index file's descriptor
    // (-1 without one).
    std::unique_ptr<ReplacementFile> writePacked(std::uint32_t& live);
    int commitPack(std::unique_ptr<ReplacementFile> table, std::uint32_t live, ReplacementFile* index);
    // Whether a row carries the deletion flag.
    bool anyDeleted();
    void setHeaderFlags(unsigned char flags);

    // Memo text as stored (in the table's code page); block 0 is the empty memo.
    std::string readMemo(std::uint32_t block);
    // Stores bytes in new blocks at the end (never over oldBlock's memo, which the row still
    // names until it is written); returns the block (0 for an empty text).
    std::uint32_t writeMemo(std::uint32_t oldBlock, std::string_view bytes);
    // Empties the memo file (zap).
    void resetMemo();

    // The block number a memo field of a record image holds (0 = none). A pointer that is not
    // blanks or NULs around one run of digits, or that points beyond the memo file, raises Error
    // naming the table and recNo (when known, else the record is not named).
    std::uint32_t memoBlock(const unsigned char* image, int field, std::uint32_t recNo = 0) const;
    void setMemoBlock(unsigned char* image, int field, std::uint32_t block) const;

    [[noreturn]] void fail(const std::string& reason) const { throw Error(fileName_, reason); }

    // The cursors of this program on the file (device, inode) read its header anew, also a
    // count that went down: a rollback took rows away.
    static void noteRollback(std::uint64_t dev, std::uint64_t ino);
    // Rolls back what a program that stopped left in the journal of the table at path, on a
    // descriptor of its own (for a read-only cursor, and for the other tables of a stopped
    // transaction). CannotWrite: the file may not be written here; Busy: a living writer holds
    // the journal after `wait`.
    enum class Leftover { Done, CannotWrite, Busy };
    static Leftover recoverLeftover(const std::string& path, std::chrono::milliseconds wait);

    // The locks this cursor holds on the file (docs/locking.md): the open mode from open() to
    // close(), the header around an append, the memo file around placing a memo; record locks
    // are the cursor's to take around an edit.
    TableLocks& locks() { return locks_; }
    // The table's rollback journal: every post runs inside a JournalScope on it.
    Journal& journal() { return journal_; }
    // The memo file's name for messages.
    const std::string& memoName() const { return memoName_; }
    // Forgets the read-ahead buffer, so the next read of a record comes from the file (what
    // another program wrote since).
    void dropCache() { cacheCount_ = 0; }

private:
    void openDescriptor();
    void openSnapshot();
    void readHeader();
    void openMemo();
    // Returns the generation before this write.
    std::uint64_t afterWrite();
    // After a write of n bytes at byte `at` of record recNo: the read-ahead buffer takes them in
    // and stays, so a walk that writes some of its rows keeps reading ahead.
    void afterRecordWrite(std::uint32_t recNo, std::size_t at, const unsigned char* bytes, std::size_t n);
    void afterRollback();
    // The count on disk while this thread holds the table's journal lock and this program read
    // or wrote it during that hold; false when it is not known so.
    bool countKnown(std::uint32_t& count) const;
    // Notes header_.recordCount as the count on disk, for the hold this thread is in.
    void noteCount();
    void checkOpenedHeader();
    void writeHeaderCount();
    void stampDate();
    void preadAll(int fd, void* buf, std::size_t n, std::uint64_t off, const std::string& file) const;
    void pwriteAll(int fd, const void* buf, std::size_t n, std::uint64_t off, const std::string& file) const;
    std::uint64_t recordOffset(std::uint32_t recNo) const {
        return header_.headerLength + static_cast<std::uint64_t>(recNo - 1) * header_.recordLength;
    }
    std::uint64_t memoFileSize() const;

    int fd_ = -1;
    int memoFd_ = -1;
    OpenMode mode_{};
    std::string path_, fileName_, memoPath_, memoName_;
    DbfHeader header_;
    RecordLayout layout_;
    MemoKind memoKind_ = MemoKind::None;
    std::uint32_t memoBlockSize_ = 0;
    std::shared_ptr<SharedFileState> shared_;
    std::uint64_t seen_ = 0;
    std::uint64_t seenRollbacks_ = 0;
    // Read-only, where a stopped writer's change cannot be rolled back in the file itself: the
    // cursor reads a private copy as it stood before that change (snapshotDir_), and keeps its
    // open lock on the table's own descriptor (lockFd_).
    int lockFd_ = -1;
    std::string snapshotDir_;
    bool dateStamped_ = false;
    TableLocks locks_;
    Journal journal_;
    // Open exclusively nobody else writes the file: the header's bytes, the file's size and
    // where the end-of-file mark lies are known here, and a post's journal needs no reads. The
    // same under the journal hold once the header was read in it (knownHead, knownSizeNow).
    unsigned char head_[32] = {};
    bool headKnown_ = false;
    std::uint64_t knownSize_ = ~std::uint64_t(0);
    std::uint64_t eofAt_ = ~std::uint64_t(0);
    void forgetKnown() { headKnown_ = false; knownSize_ = eofAt_ = ~std::uint64_t(0); }
    // The header, size and end-of-file mark as this cursor's last append left them, kept beyond
    // the hold: every writer appends, and a rollback restores, so that the file's size and its
    // mark follow from the header. A header read in a later hold that is the same to the byte
    // therefore stands for the same size and mark, which the next append needs with no look.
    unsigned char lastHead_[32] = {};
    std::uint64_t lastSize_ = ~std::uint64_t(0);
    std::uint64_t lastEof_ = ~std::uint64_t(0);
    void forgetLast() { lastSize_ = lastEof_ = ~std::uint64_t(0); }

    // Read-ahead buffer: records [cacheFirst_, cacheFirst_ + cacheCount_). Its size only grows
    // (what lies beyond the records held means nothing), so a jump after a walk fills no bytes.
    std::vector<unsigned char> cache_;
    std::uint32_t cacheFirst_ = 0, cacheCount_ = 0;
    // A walk's read-ahead starts small and doubles with each further run it reads, up to 64 KiB:
    // a walk over a few rows (an account's payments) reads no more than it needs.
    std::uint32_t aheadRecords_ = 0;
    // How far past the buffered run a walk may step and still read ahead.
    static constexpr std::uint32_t kNearRows = 16;
    // The journal hold the run was read under (0: none, or another cursor wrote the file while it
    // was read). Another cursor's write drops the run; this cursor's own writes go into it.
    std::uint64_t cacheEpoch_ = 0;

    // Rows as they are in the file without a read: a row this cursor read or wrote while this
    // thread holds the table's journal lock stays so until the hold ends (no other program writes
    // a row without that lock) or another cursor of this program writes the file (the shared
    // generation moves on by more than this cursor's own writes). Kept for the hold `keptEpoch_`
    // while the generation is `keptGeneration_` (docs/locking.md, "Rows under the journal lock").
    struct KeptRow {
        std::uint32_t recNo = 0;
        std::vector<unsigned char> bytes;
    };
    static constexpr std::size_t kKeptRows = 8;
    std::vector<KeptRow> kept_;
    std::size_t keptNext_ = 0;
    std::uint64_t keptEpoch_ = 0, keptGeneration_ = 0;
    // The kept row recNo while it still stands for the file (null otherwise).
    const unsigned char* keptRow(std::uint32_t recNo);
    // Notes what this cursor now knows of record recNo: the generation was `before` when it read
    // or wrote the bytes and is `after` now (after = before + 1 for its own write). n bytes from
    // byte `at`; a whole row (at 0, the record length) is kept, a part only changes a kept row.
    void keepRow(std::uint32_t recNo, std::size_t at, const unsigned char* bytes, std::size_t n,
                 std::uint64_t before, std::uint64_t after);
    void forgetKeptRows();
    // Whether what is kept stands for the file now.
    bool keptCurrent() const;
    // Makes what is kept the knowledge of this hold at generation `after` (the caller read or
    // wrote at `before`), dropping what another hold or another cursor's write left; false, with
    // everything dropped, outside a hold.
    bool keepCurrent(std::uint64_t before, std::uint64_t after);
    // The header's bytes and the file's size when known without a read: open exclusively, or
    // read under the journal hold that still stands (see the kept rows); null and ~0 otherwise.
    const unsigned char* knownHead() const { return headKnown_ && (locks_.alone() || keptCurrent()) ? head_ : nullptr; }
    std::uint64_t knownSizeNow() const { return locks_.alone() || keptCurrent() ? knownSize_ : ~std::uint64_t(0); }
};

} // namespace xbase::detail
