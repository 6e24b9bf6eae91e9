#pragma once

#include <chrono>

namespace tirno::robustness {

// The CPU time, user and system, that this process has used so far.
std::chrono::microseconds processCpuTime();

// The share of one CPU the process uses while the event loop runs for `wall`, in percent.
double cpuShareWhileWaiting(std::chrono::milliseconds wall);

} // namespace tirno::robustness
