#include "xbase/Lock.h"

#include "xbase/Cdx.h"
#include "xbase/Error.h"
#include "xbase/detail/Journal.h"
#include "xbase/detail/TableFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace xbase {

LockWaits& lockWaits() {
    static LockWaits waits;
    return waits;
}

namespace {

struct flock makeLock(short type, std::int64_t start, std::int64_t length) {
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(start);
    fl.l_len = static_cast<off_t>(length);
    fl.l_pid = 0;  // must be 0 for OFD locks
    return fl;
}

// Says on the waiting byte of a descriptor's file that it waits (a read lock, which never
// excludes another waiter); whether it could.
bool sayWaitingOn(int fd, std::int64_t byte) {
    struct flock w = makeLock(F_RDLCK, byte, 1);
    return fcntl(fd, F_OFD_SETLK, &w) == 0;
}

std::string systemReason(const char* what, int err) {
    return std::string(what) + ": " + std::strerror(err);
}

} // namespace

bool lockRange(int fd, std::int64_t start, std::int64_t length, LockType type,
               std::chrono::milliseconds wait, const std::string& fileName) {
    const short t = type == LockType::Write ? F_WRLCK : F_RDLCK;
    // Before this thread waits for anybody, it lets go of the index leases it holds: the holder
    // of the lock may be waiting for one of them (another program's post, or another cursor of
    // this thread), and a lease is only kept while its holder waits for nothing.
    bool leasesKept = wait.count() != 0;  // a mere try waits for nobody
    auto endLeases = [&] {
        if (!leasesKept) return false;
        leasesKept = false;
        releaseIndexLeases();
        detail::releaseRunLocks();  // the same for the locks a run of transactions keeps
        return true;
    };
    // Whoever waits says so on the file's waiting byte, for a run that keeps its locks between
    // its transactions (it looks there at its commits). A read lock: waiters never exclude each
    // other, and nobody takes the byte for writing. A mere try says nothing.
    const std::int64_t waitingByte =
        start == lockbyte::Index ? lockbyte::IndexWaiting : start >= lockbyte::Base ? lockbyte::Waiting : -1;
    bool waiting = false;
    auto sayWaiting = [&] {
        if (waiting || waitingByte < 0 || wait.count() == 0) return;
        waiting = sayWaitingOn(fd, waitingByte);
    };
    struct StopWaiting {
        int fd;
        std::int64_t byte;
        bool& waiting;
        ~StopWaiting() {
            if (waiting) unlockRange(fd, byte, 1);
        }
    } stopWaiting{fd, waitingByte, waiting};
    if (wait.count() < 0) {
        {
            struct flock fl = makeLock(t, start, length);
            if (fcntl(fd, F_OFD_SETLK, &fl) == 0)
                return true;
            endLeases();
            sayWaiting();
        }
        for (;;) {
            struct flock fl = makeLock(t, start, length);
            if (fcntl(fd, F_OFD_SETLKW, &fl) == 0)
                return true;
            if (errno != EINTR)
                throw Error(fileName, systemReason("cannot lock", errno));
        }
    }
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + wait;
    // Locks are held for short spans (a page write, a user's edit), so polling with a growing
    // pause keeps the wait bounded without a timer signal to interrupt a blocking request.
    auto pause = std::chrono::microseconds(50);
    for (;;) {
        struct flock fl = makeLock(t, start, length);
        if (fcntl(fd, F_OFD_SETLK, &fl) == 0)
            return true;
        const int err = errno;
        if (err == EINTR)
            continue;
        if (err != EAGAIN && err != EACCES)
            throw Error(fileName, systemReason("cannot lock", err));
        if (endLeases())
            continue;
        sayWaiting();
        const auto now = Clock::now();
        if (now >= deadline)
            return false;
        auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - now);
        std::this_thread::sleep_for(std::min(pause, left));
        pause = std::min(pause * 2, std::chrono::microseconds(5000));
    }
}

void unlockRange(int fd, std::int64_t start, std::int64_t length) {
    struct flock fl = makeLock(F_UNLCK, start, length);
    while (fcntl(fd, F_OFD_SETLK, &fl) != 0 && errno == EINTR) {
    }
}

void lockIndexByte(int fd, LockType type, const std::string& fileName) {
    if (!lockRange(fd, lockbyte::Index, 1, type, lockWaits().brief, fileName))
        throw Error(fileName, "the index file stays locked by another user for more than " +
                                  std::to_string(lockWaits().brief.count() / 1000) +
                                  " s (a program that stopped?); try again later");
}

bool rangeLockedElsewhere(int fd, std::int64_t start, std::int64_t length, LockType type) {
    struct flock fl = makeLock(type == LockType::Write ? F_WRLCK : F_RDLCK, start, length);
    if (fcntl(fd, F_OFD_GETLK, &fl) != 0)
        return false;
    return fl.l_type != F_UNLCK;
}

// ---- TableLocks

namespace {
// The record area: records 1 to 2^32 - 1.
constexpr std::int64_t kRecordsStart = lockbyte::Record + 1;
constexpr std::int64_t kRecordsLength = (std::int64_t(1) << 32) - 1;
} // namespace

void TableLocks::journalReleased() {
    if (tracker_ && held_.count(lockbyte::Journal)) tracker_->journalReleased();
}

void TableLocks::attach(int fd, std::string fileName) {
    // The old descriptor is closed (or about to be): whatever it held is let go.
    journalReleased();
    tracker_.reset();
    fd_ = fd;
    file_ = std::move(fileName);
    idKnown_ = false;
    held_.clear();
    allRecords_ = false;
    tailFrom_ = 0;
    recordLocks_ = 0;
    coalesceAt_ = kCoalesceRecords;
    alone_ = false;
    journal_ = nullptr;
    delegate_ = nullptr;
    waitingSaid_ = false;
}

bool TableLocks::fileId(std::uint64_t& dev, std::uint64_t& ino) {
    if (!idKnown_) {
        struct stat st;
        if (fd_ < 0 || ::fstat(fd_, &st) != 0) return false;
        dev_ = static_cast<std::uint64_t>(st.st_dev);
        ino_ = static_cast<std::uint64_t>(st.st_ino);
        idKnown_ = true;
    }
    dev = dev_;
    ino = ino_;
    return true;
}

void TableLocks::releaseAll() {
    journalReleased();
    for (auto& [byte, held] : held_)
        if (!alone_ || byte == lockbyte::Open)
            if (!allRecords_ || byte < lockbyte::Record) unlockRange(fd_, byte, 1);
    if (allRecords_) unlockRange(fd_, kRecordsStart, kRecordsLength);
    else if (tailFrom_ != 0) unlockRange(fd_, tailFrom_, kRecordsStart + kRecordsLength - tailFrom_);
    held_.clear();
    allRecords_ = false;
    tailFrom_ = 0;
    recordLocks_ = 0;
    coalesceAt_ = kCoalesceRecords;
}

void TableLocks::adoptJournal(bool header) {
    held_[lockbyte::Journal] = Held{0, LockType::Write};
    if (header) held_[lockbyte::Header] = Held{0, LockType::Write};
    if (tracker_ && tracker_->heldEpoch() == 0) tracker_->journalTaken();
}

void TableLocks::forgetAllKeepingHold() {
    held_.clear();
    allRecords_ = false;
    tailFrom_ = 0;
    recordLocks_ = 0;
    coalesceAt_ = kCoalesceRecords;
}

void TableLocks::forgetAllBeforeClose() {
    journalReleased();
    forgetAllKeepingHold();
}

void TableLocks::coalesceRecords() {
    // Granted only while no other descriptor holds a row of the table; the rows held already
    // are ours, and the kernel merges them into the one range.
    if (lockRange(fd_, kRecordsStart, kRecordsLength, LockType::Write, std::chrono::milliseconds(0), file_))
        allRecords_ = true;
    else
        coalesceAt_ *= 2;
}

bool TableLocks::beginQuietLook(bool& taken) {
    taken = false;
    if (alone_ || holdsJournal()) return true;
    if (fd_ < 0) return false;
    taken = lockRange(fd_, lockbyte::Journal, 1, LockType::Read, std::chrono::milliseconds(0), file_);
    // The caller looks again in a moment: a run holding the lock lets go at its next commit.
    if (!taken && !waitingSaid_) waitingSaid_ = sayWaitingOn(fd_, lockbyte::Waiting);
    return taken;
}

void TableLocks::endQuietLook() {
    if (fd_ >= 0) unlockRange(fd_, lockbyte::Journal, 1);
}

void TableLocks::stopWaiting() {
    if (waitingSaid_ && fd_ >= 0) unlockRange(fd_, lockbyte::Waiting, 1);
    waitingSaid_ = false;
}

bool TableLocks::acquire(std::int64_t byte, LockType type, std::chrono::milliseconds wait) {
    auto it = held_.find(byte);
    if (it == held_.end() && byte != lockbyte::Open) {
        // The first write lock of a cursor while a transaction is open makes it one of the
        // transaction's (which may raise: the transaction failed, its journal lock is held).
        if (!delegate_ && journal_ && detail::transactionCollecting()) journal_->joinTransaction();
        if (delegate_) return delegate_->acquire(byte, type, wait);
    }
    if (it != held_.end()) {
        if (type == LockType::Write && it->second.type == LockType::Read) {
            // Upgrading: the request replaces our read lock once no other reader holds one.
            if (!lockRange(fd_, byte, 1, LockType::Write, wait, file_))
                return false;
            it->second.type = LockType::Write;
        }
        ++it->second.count;
        return true;
    }
    // A transaction's holder with the whole record area keeps every row to the end anyway: a
    // row needs no entry of its own (a batch of appends locks tens of thousands).
    if (retain_ && byte >= lockbyte::Record && (allRecords_ || (tailFrom_ != 0 && byte >= tailFrom_))) return true;
    if ((alone_ && byte != lockbyte::Open) || (allRecords_ && byte >= lockbyte::Record)) {
        held_[byte] = Held{1, type};
        return true;
    }
    if (!lockRange(fd_, byte, 1, type, wait, file_))
        return false;
    held_[byte] = Held{1, type};
    if (byte == lockbyte::Journal && tracker_) tracker_->journalTaken();
    if (retain_ && byte >= lockbyte::Record && ++recordLocks_ >= coalesceAt_) coalesceRecords();
    return true;
}

void TableLocks::release(std::int64_t byte) {
    auto it = held_.find(byte);
    if (it == held_.end()) {
        if (delegate_) delegate_->release(byte);
        return;
    }
    if (--it->second.count > 0)
        return;
    if (retain_) {
        it->second.count = 0;
        return;
    }
    if (byte == lockbyte::Journal) journalReleased();
    held_.erase(it);
    if (!alone_ || byte == lockbyte::Open)
        unlockRange(fd_, byte, 1);
}

void TableLocks::lockOpenShared() {
    if (!acquire(lockbyte::Open, LockType::Read, lockWaits().open))
        throw Error(file_, "cannot open the table: another user or window has it open exclusively");
}

void TableLocks::lockOpenExclusive() {
    if (!acquire(lockbyte::Open, LockType::Write, lockWaits().open))
        throw Error(file_, "cannot open the table exclusively: another user or window has it open");
    alone_ = true;
}

void TableLocks::lockHeader() {
    if (!acquire(lockbyte::Header, LockType::Write, lockWaits().brief))
        throw Error(file_, "the table header stays locked by another user; try again later");
}

void TableLocks::unlockHeader() { release(lockbyte::Header); }

void TableLocks::lockMemo() {
    if (!acquire(lockbyte::Memo, LockType::Write, lockWaits().brief))
        throw Error(file_, "the memo file stays locked by another user; try again later");
}

void TableLocks::unlockMemo() { release(lockbyte::Memo); }

void TableLocks::lockJournal() {
    if (!acquire(lockbyte::Journal, LockType::Write, lockWaits().brief))
        throw Error(file_, "another user's change of the table has not finished for " +
                               std::to_string(lockWaits().brief.count() / 1000) +
                               " s (a program that stopped?); try again later");
}

void TableLocks::unlockJournal() { release(lockbyte::Journal); }

void TableLocks::lockRecord(std::uint32_t recNo) {
    if (!acquire(lockbyte::Record + recNo, LockType::Write, lockWaits().record))
        throw RecordInUse(file_, recNo,
                          "record " + std::to_string(recNo) + " is in use by another user or window; try again later");
}

bool TableLocks::tryLockRecord(std::uint32_t recNo) {
    return acquire(lockbyte::Record + recNo, LockType::Write, std::chrono::milliseconds(0));
}

bool TableLocks::tryLockNewRecord(std::uint32_t recNo) {
    if (!delegate_ && journal_ && detail::transactionCollecting()) journal_->joinTransaction();
    if (delegate_) return delegate_->tryLockNewRecord(recNo);
    const std::int64_t byte = lockbyte::Record + recNo;
    if (retain_ && !alone_ && recNo != 0) {
        if (allRecords_ || (tailFrom_ != 0 && byte >= tailFrom_)) return true;
        if (tailFrom_ == 0 && held_.lower_bound(byte) == held_.end() &&
            lockRange(fd_, byte, kRecordsStart + kRecordsLength - byte, LockType::Write, std::chrono::milliseconds(0), file_)) {
            tailFrom_ = byte;
            return true;
        }
    }
    return tryLockRecord(recNo);
}

void TableLocks::unlockRecord(std::uint32_t recNo) { release(lockbyte::Record + recNo); }

bool TableLocks::holdsRecord(std::uint32_t recNo) const {
    if (retain_ && allRecords_) return true;
    if (retain_ && tailFrom_ != 0 && lockbyte::Record + recNo >= tailFrom_) return true;
    return held_.count(lockbyte::Record + recNo) != 0;
}

} // namespace xbase
