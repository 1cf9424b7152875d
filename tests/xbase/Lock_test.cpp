/*
 * Checks which open, record, header and memo locks can be held together, between two descriptors
 * of one program and between two programs. The fixture makes a one-byte file, and a TableLocks is
 * bound to a descriptor of its own, mostly from openFd(), so that two of them in one test compete
 * like two cursors. Across programs, a forked child takes its locks first and signals, so the
 * parent's request is known to come second. The waits in lockWaits() are shared state: SetUp
 * shortens them and TearDown puts them back.
 */
#include "xbase/Error.h"
#include "xbase/Lock.h"
#include "xbase/OtherProgram.h"
#include "xbase/ShareFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

using namespace xbase;

namespace {

// A second program that takes its locks, says so, and holds them until told to end.
class LockHolder {
public:
    // Returns once the child has signalled, so the locks are held by the time the test goes on. If
    // takeLocks throws, the child exits with 2 and posts nothing; this process still has the
    // pipe's write end open, so no end of file arrives and ready_.wait() gives false after its 20
    // second limit.
    explicit LockHolder(std::function<void()> takeLocks)
        : program_([this, takeLocks] {
              try {
                  takeLocks();
              } catch (...) {
                  return 2;
              }
              ready_.post();
              return done_.wait() ? 0 : 1;
          }) {
        ok_ = ready_.wait();
    }
    bool tookLocks() const { return ok_; }
    // Waits for the child to be reaped, not just told: the kernel has closed its descriptors by
    // then, and the caller may test that the locks are gone.
    void end() {
        done_.post();
        program_.wait();
    }

private:
    // Must stay ahead of program_. Members are built in this order and program_ forks in its
    // constructor, so the pipes have to exist by then for both sides to share them.
    qvtest::Signal ready_, done_;
    qvtest::OtherProgram program_;
    bool ok_ = false;
};

class LockTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = folder_.file("LOAN.DBF");
        int fd = ::open(path_.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "x", 1), 1);
        ::close(fd);
        saved_ = lockWaits();
        lockWaits().open = std::chrono::milliseconds(20);
        lockWaits().record = std::chrono::milliseconds(150);
        lockWaits().brief = std::chrono::milliseconds(150);
    }
    void TearDown() override {
        for (int fd : fds_)
            ::close(fd);
        lockWaits() = saved_;
    }
    // Opens the file anew at each call instead of duplicating a descriptor, and leaves the closing
    // to TearDown or to a test that empties fds_.
    int openFd() {
        int fd = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
        fds_.push_back(fd);
        return fd;
    }

    qvtest::ShareFolder folder_;
    std::string path_;
    std::vector<int> fds_;
    LockWaits saved_;
};

enum class Open { Shared, Exclusive };

void openAs(TableLocks& l, Open o) {
    if (o == Open::Shared)
        l.lockOpenShared();
    else
        l.lockOpenExclusive();
}

struct OpenCase {
    Open first;
    Open second;
    bool secondOpens;
};

// All four pairs: two shared opens go together, and an exclusive one on either side refuses the
// second.
const OpenCase openCases[] = {
    {Open::Shared, Open::Shared, true},
    {Open::Shared, Open::Exclusive, false},
    {Open::Exclusive, Open::Shared, false},
    {Open::Exclusive, Open::Exclusive, false},
};

} // namespace

TEST_F(LockTest, OpenModesExcludeEachOtherWithinOneProgramAndAcrossPrograms) {
    for (const OpenCase& c : openCases) {
        SCOPED_TRACE(::testing::Message() << "first " << int(c.first) << " second " << int(c.second));
        {
            // Two cursors of one program: two descriptors.
            TableLocks a(openFd(), "LOAN.DBF"), b(openFd(), "LOAN.DBF");
            openAs(a, c.first);
            if (c.secondOpens)
                EXPECT_NO_THROW(openAs(b, c.second));
            else
                EXPECT_THROW(openAs(b, c.second), Error);
        }
        // Closed before the fork below, since a child inherits open descriptors and O_CLOEXEC acts
        // only at exec. Clearing the list keeps TearDown from closing numbers that have been given
        // out again.
        for (int fd : fds_)
            ::close(fd);
        fds_.clear();
        {
            // Another program holds the first open.
            std::string path = path_;
            LockHolder other([&] {
                int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
                // Static so that it outlives this call; a local would be destroyed before the
                // child reports ready. The parent never runs the lambda, so each forked child
                // builds its own.
                static TableLocks l;
                l.attach(fd, "LOAN.DBF");
                openAs(l, c.first);
            });
            ASSERT_TRUE(other.tookLocks());
            TableLocks b(openFd(), "LOAN.DBF");
            if (c.secondOpens)
                EXPECT_NO_THROW(openAs(b, c.second));
            else
                EXPECT_THROW(openAs(b, c.second), Error);
            other.end();
            for (int fd : fds_)
                ::close(fd);
            fds_.clear();
            // Once the other program has ended, its locks are gone.
            TableLocks again(openFd(), "LOAN.DBF");
            EXPECT_NO_THROW(again.lockOpenExclusive());
        }
        for (int fd : fds_)
            ::close(fd);
        fds_.clear();
    }
}

TEST_F(LockTest, RefusalNamesTheFileAndTheReason) {
    TableLocks a(openFd(), "LOAN.DBF"), b(openFd(), "LOAN.DBF");
    a.lockOpenShared();
    try {
        b.lockOpenExclusive();
        FAIL() << "exclusive open granted";
    } catch (const Error& e) {
        EXPECT_EQ(e.file(), "LOAN.DBF");
        EXPECT_NE(std::string(e.what()).find("exclusively"), std::string::npos) << e.what();
    }
}

TEST_F(LockTest, SecondEditorOfARecordWaitsThenGetsTheInUseError) {
    TableLocks a(openFd(), "LOAN.DBF"), b(openFd(), "LOAN.DBF");
    a.lockRecord(12);
    EXPECT_TRUE(b.tryLockRecord(13)) << "another record is free";
    auto start = std::chrono::steady_clock::now();
    try {
        b.lockRecord(12);
        FAIL() << "record lock granted twice";
    } catch (const Error& e) {
        EXPECT_EQ(e.file(), "LOAN.DBF");
        EXPECT_NE(std::string(e.what()).find("record 12 is in use"), std::string::npos) << e.what();
    }
    // The refusal may come only after the full wait of 150 ms; an immediate one would fail here.
    EXPECT_GE(std::chrono::steady_clock::now() - start, lockWaits().record);
    a.unlockRecord(12);
    EXPECT_NO_THROW(b.lockRecord(12));
}

TEST_F(LockTest, ARecordFreedDuringTheWaitIsGranted) {
    // Far longer than the 200 ms hold, so the wait ends by a grant and not by running out.
    lockWaits().record = std::chrono::milliseconds(3000);
    std::string path = path_;
    // The other program edits record 7 for about 200 ms.
    qvtest::Signal locked;
    qvtest::OtherProgram other([&] {
        int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        TableLocks l(fd, "LOAN.DBF");
        l.lockRecord(7);
        locked.post();
        usleep(200000);
        return 0;
    });
    ASSERT_TRUE(locked.wait());
    TableLocks b(openFd(), "LOAN.DBF");
    auto start = std::chrono::steady_clock::now();
    EXPECT_NO_THROW(b.lockRecord(7));
    // The hold began a little before `start` was read, so 100 ms is asked for instead of the full
    // 200.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_EQ(other.wait(), 0);
}

// Classic POSIX fcntl() locks belong to the process and are all dropped when it closes any
// descriptor of the file. Locks of that kind would fail this test.
TEST_F(LockTest, ClosingOneDescriptorKeepsTheLocksOfAnother) {
    TableLocks a(openFd(), "LOAN.DBF");
    a.lockOpenShared();
    a.lockRecord(5);
    a.lockHeader();
    {
        // A third cursor of this program opens and closes the file (the lock test does that).
        int fd = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
        TableLocks c(fd, "LOAN.DBF");
        c.lockOpenShared();
        ::close(fd);
    }
    TableLocks b(openFd(), "LOAN.DBF");
    EXPECT_FALSE(b.tryLockRecord(5));
    EXPECT_THROW(b.lockHeader(), Error);
    EXPECT_THROW(b.lockOpenExclusive(), Error);
}

TEST_F(LockTest, NestedRequestsAreCounted) {
    TableLocks a(openFd(), "LOAN.DBF"), b(openFd(), "LOAN.DBF");
    a.lockRecord(3);
    a.lockRecord(3);  // a delete inside an edit of the same row
    a.unlockRecord(3);
    // Two requests and one release leave a count of one, so the record is still held against b.
    EXPECT_TRUE(a.holdsRecord(3));
    EXPECT_FALSE(b.tryLockRecord(3));
    a.unlockRecord(3);
    EXPECT_TRUE(b.tryLockRecord(3));

    // The header lock: nested requests too; another cursor waits, then gives up.
    a.lockHeader();
    a.lockHeader();
    a.unlockHeader();
    EXPECT_THROW(b.lockHeader(), Error);
    a.unlockHeader();
    EXPECT_NO_THROW(b.lockHeader());
    b.unlockHeader();
    // The memo lock is a lock of its own.
    MemoLock m(a);
    EXPECT_NO_THROW(b.lockHeader());
    EXPECT_THROW(b.lockMemo(), Error);
}
