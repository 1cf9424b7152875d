#include "xbase/Transaction.h"

namespace xbase {

namespace {
thread_local int depth = 0;
}

Transaction::Transaction() { ++depth; }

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
    committed_ = true;
    --depth;
}

void Transaction::rollback()
{
    if (done_)
        return;
    done_ = true;
    --depth;
}

bool Transaction::active() { return depth > 0; }

} // namespace xbase
