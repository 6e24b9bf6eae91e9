#pragma once

// What the running process has used so far, read from the kernel.

#include <chrono>
#include <cstdint>

namespace tirno::bench {

struct CpuTime {
    double userSeconds = 0;
    double systemSeconds = 0;
    long voluntarySwitches = 0; // times the process went to sleep: a count of its wake-ups
};

// All threads of this process (getrusage), so Qt's X connection thread counts too.
CpuTime processCpuTime();

// CPU seconds the main thread of another process (the X server, which draws on it) has used
// so far, from /proc/PID/schedstat; 0 when it cannot be read.
double otherProcessCpuSeconds(long pid);

// VmRSS from /proc/self/status, in KiB; 0 when it cannot be read.
std::int64_t residentKiB();

using SteadyClock = std::chrono::steady_clock;

inline double secondsBetween(SteadyClock::time_point from, SteadyClock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

} // namespace tirno::bench
