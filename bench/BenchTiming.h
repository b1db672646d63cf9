// The timing of the benchmarks that measure a piece of work over rounds:
// wall-clock median, minimum and maximum, and the median of the process's
// CPU time (less disturbed by a loaded machine), printed one line a piece.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace bench {

struct Stats {
    double medianMs = 0, minMs = 0, maxMs = 0;
    double cpuMedianMs = 0;
};

inline double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Runs before (untimed, may be empty) and then work, rounds times.
inline Stats Measure(int rounds, const std::function<void()> &before, const std::function<void()> &work)
{
    using Clock = std::chrono::steady_clock;
    std::vector<double> ms, cpu;
    for (int i = 0; i < rounds; ++i) {
        if (before) before();
        const Clock::time_point start = Clock::now();
        const double cpuStart = CpuMs();
        work();
        cpu.push_back(CpuMs() - cpuStart);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    std::sort(cpu.begin(), cpu.end());
    return {ms[ms.size() / 2], ms.front(), ms.back(), cpu[cpu.size() / 2]};
}

inline void Print(const char *what, const Stats &s, int width = 58)
{
    std::printf("%-*s median %7.2f ms  min %7.2f  max %7.2f  (CPU median %7.2f ms)\n", width, what, s.medianMs,
                s.minMs, s.maxMs, s.cpuMedianMs);
}

} // namespace bench
