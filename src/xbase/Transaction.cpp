// The scope object of a transaction; the mechanism is the tables' journals (Journal.cpp,
// docs/journal.md "Transactions").
#include "xbase/Transaction.h"

#include "xbase/Cdx.h"
#include "xbase/detail/Journal.h"

namespace xbase {

namespace {
// The index leases of the thread last until its outermost transaction ends (docs/locking.md).
struct EndLeasesAfterOutermost {
    ~EndLeasesAfterOutermost()
    {
        if (detail::transactionDepth() == 0)
            releaseIndexLeases();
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
    const EndLeasesAfterOutermost leases;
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

void Transaction::switchOff(bool off) { detail::transactionSwitchOff(off); }

} // namespace xbase
