#pragma once

#include "live_measurement.h"

#include <string_view>

namespace tirno::sim {

// The --verbose log on standard error: one line per event, stamped with the seconds since
// the simulator started. Silent unless enabled.
class TrafficLog {
public:
    TrafficLog(bool enabled, SimClock::time_point start) : enabled_(enabled), start_(start) {}

    bool enabled() const { return enabled_; }

    // Writes "[  seconds] text" when enabled.
    void write(SimClock::time_point at, std::string_view text) const;

private:
    bool enabled_;
    SimClock::time_point start_;
};

} // namespace tirno::sim
