#pragma once

#include <cstdint>

namespace tirno::soak {

// The process's resident set size now, in KiB (from /proc/self/statm); 0 when unreadable.
std::int64_t residentKiB();

} // namespace tirno::soak
