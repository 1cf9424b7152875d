// The scope object of a transaction; the mechanism is the tables' journals (Journal.cpp,
// docs/journal.md "Transactions").
#include "xbase/Transaction.h"

#include "xbase/Cdx.h"
#include "xbase/detail/Journal.h"

#include <chrono>

namespace xbase {

namespace {
// The index leases of the thread last until its outermost transaction ends (docs/locking.md), or
// in a run until another program waits for one of the run's locks.
struct EndLeasesAfterOutermost {
    bool committedInRun = false;
    ~EndLeasesAfterOutermost()
    {
        if (detail::transactionDepth() != 0)
            return;
        if (!committedInRun) {
            releaseIndexLeases();
            return;
        }
        using Clock = std::chrono::steady_clock;
        thread_local Clock::time_point lastLook{};
        const auto now = Clock::now();
        if (now - lastLook < std::chrono::milliseconds(2))
            return;
        lastLook = now;
        if (indexLeasesWaitedFor() || detail::runLocksWaitedFor()) {
            releaseIndexLeases();
            detail::releaseRunLocks();
        }
    }
};
} // namespace

Transaction::Transaction(Rows rows) { detail::transactionEnter(rows == Rows::Many); }

Transaction::~Transaction()
{
    if (!done_)
        rollback();
}

void Transaction::commit()
{
    if (done_)
        return;
    done_ = true;
    EndLeasesAfterOutermost leases;
    if (detail::transactionDepth() == 1) {
        // Index pages kept for the commit go to the files (and the journals) before its point.
        try {
            writeKeptIndexPages();
        } catch (...) {
            detail::transactionLeave(false);
            throw;
        }
    }
    detail::transactionLeave(true);  // raises when the writes could not be made to stand
    committed_ = true;
    leases.committedInRun = detail::runActive();
}

void Transaction::rollback()
{
    if (done_)
        return;
    done_ = true;
    const EndLeasesAfterOutermost leases;
    detail::transactionLeave(false);
}

bool Transaction::active() { return detail::transactionDepth() > 0; }

TransactionRun::TransactionRun() { detail::runEnter(); }

TransactionRun::~TransactionRun()
{
    detail::runLeave();
    if (!detail::runActive() && detail::transactionDepth() == 0)
        releaseIndexLeases();
}

void Transaction::switchOff(bool off) { detail::transactionSwitchOff(off); }

} // namespace xbase
