/*
 * Prints events with their time since the start.
 */
#include "traffic_log.h"

#include <cstdio>

namespace tirno::sim {

void TrafficLog::write(SimClock::time_point at, std::string_view text) const {
    if (!enabled_) {
        return;
    }
    const double seconds = std::chrono::duration<double>(at - start_).count();
    // The precision bounds the text, which need not end in a null.
    std::fprintf(stderr, "[%10.3f] %.*s\n", seconds, static_cast<int>(text.size()), text.data());
}

} // namespace tirno::sim
