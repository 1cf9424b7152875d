#pragma once
// A step's wall time and the processor time this program spent in it: on a loaded machine the
// second tells the work apart from the wait for a processor.
#include <chrono>
#include <ctime>

namespace bench {

struct Time {
    double wall = 0, cpu = 0;  // seconds
};

inline double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

class Stopwatch {
public:
    Stopwatch() : wall_(std::chrono::steady_clock::now()), cpu_(CpuSeconds()) {}
    Time elapsed() const
    {
        return {std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_).count(), CpuSeconds() - cpu_};
    }

private:
    std::chrono::steady_clock::time_point wall_;
    double cpu_;
};

} // namespace bench
