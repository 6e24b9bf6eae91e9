#pragma once

#include "fault_mode.h"
#include "live_measurement.h"
#include "modbus_slave.h"
#include "transmit_plan.h"

#include <chrono>
#include <cstdint>
#include <random>

namespace tirno::sim {

struct FaultSettings {
    FaultMode mode = FaultMode::None;
    int every = 1; // spoil the every-th answer to a read: answers every, 2*every, ...
    std::chrono::milliseconds splitGap{20};
    std::chrono::milliseconds floodLength{500};
};

// Turns answers into what goes on the line, spoiling answers to reads as the fault mode
// says. Answers to writes always go out clean, so that commands sent during a robustness
// test still take effect.
class FaultShaper {
public:
    // `byteTime` is the emulated line's time per byte (zero without emulation): a flood is
    // sent at the line's own rate when there is one. `seed` fixes the random bytes.
    FaultShaper(const FaultSettings& settings, SimClock::duration byteTime, std::uint32_t seed);

    // The plan for `answer`; `spoiled` tells whether the fault mode was applied to it.
    struct Shaped {
        TransmitPlan plan;
        bool spoiled = false;
    };
    Shaped shape(const SlaveAnswer& answer);

private:
    TransmitPlan spoil(const std::vector<std::uint8_t>& reply);
    std::vector<std::uint8_t> noise();
    TransmitPlan flood();
    std::uint8_t randomByte();
    std::size_t randomBelow(std::size_t bound);

    FaultSettings settings_;
    SimClock::duration byteTime_;
    std::mt19937 random_;
    long readAnswers_ = 0;
};

} // namespace tirno::sim
