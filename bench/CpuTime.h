#pragma once
// The processor time of this process (user and system, every thread), for figures that a
// loaded machine's waiting would blur.
#include <ctime>

namespace bench {

inline double CpuNow()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Processor seconds since a CpuNow() reading.
inline double CpuSince(double start)
{
    return CpuNow() - start;
}

} // namespace bench
