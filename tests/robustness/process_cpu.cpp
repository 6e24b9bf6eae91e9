/*
 * Measures how busy the process is by comparing the CPU time it used with the wall time that
 * passed while Qt's event loop ran.
 */
#include "process_cpu.h"

#include <QElapsedTimer>
#include <QTest>
#include <sys/resource.h>

namespace tirno::robustness {
namespace {

std::chrono::microseconds asDuration(const timeval& time) {
    return std::chrono::seconds(time.tv_sec) + std::chrono::microseconds(time.tv_usec);
}

// The CPU time, user and system, that this process has used so far.
std::chrono::microseconds processCpuTime() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return asDuration(usage.ru_utime) + asDuration(usage.ru_stime);
}

} // namespace

double cpuShareWhileWaiting(std::chrono::milliseconds wall) {
    const auto cpuBefore = processCpuTime();
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(static_cast<int>(wall.count()));
    const auto cpuUsed = processCpuTime() - cpuBefore;
    // Divides by the time measured, since the wait can overrun `wall`; 150 ms of CPU over 3000 ms
    // gives 5.0.
    const auto wallPassed = std::chrono::milliseconds(clock.elapsed());
    return 100.0 * std::chrono::duration<double>(cpuUsed).count() /
           std::chrono::duration<double>(wallPassed).count();
}

} // namespace tirno::robustness
