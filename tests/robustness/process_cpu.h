#pragma once

#include <chrono>

namespace tirno::robustness {

// The share of one CPU the process uses while the event loop runs for `wall`, in percent.
double cpuShareWhileWaiting(std::chrono::milliseconds wall);

} // namespace tirno::robustness
