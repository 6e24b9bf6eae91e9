#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

namespace tirno::sim {

// One piece of what goes on the line for one answer: a pause, then bytes.
struct TransmitPiece {
    std::chrono::milliseconds pauseBefore{0};
    std::vector<std::uint8_t> bytes;
};

// Everything one answer puts on the line, in order. A clean answer is one piece; the fault
// modes make more of it (noise, chunks, a second copy) or less (nothing but a flood).
using TransmitPlan = std::vector<TransmitPiece>;

} // namespace tirno::sim
