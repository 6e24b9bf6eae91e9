#pragma once

#include <cstdint>

namespace tirno {

// Poll requests sent by the timer and replies accepted, since start or "Reset". 64 bits
// each so that neither wraps in any run a bench can make.
struct PollCounters {
    std::int64_t OutCount = 0;
    std::int64_t InCount = 0;
};

} // namespace tirno
