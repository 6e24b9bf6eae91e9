#pragma once

#include "live_measurement.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tirno::sim {

// Bytes that crossed the emulated line as one stretch, with the moments its first byte
// began and its last byte ended.
struct TimedBytes {
    std::vector<std::uint8_t> bytes;
    SimClock::time_point start;
    SimClock::time_point end;
};

// Cuts the byte stream from the master into frames the way an RTU slave does: by time, not
// by content. A frame is every byte up to a silence of 3.5 characters, so two requests sent
// back to back without that pause are one frame, whatever their CRCs say. Bytes read from
// the line are placed on the emulated line as the request schedule places requests: they
// start when they were read, or when the bytes before them have crossed, whichever is later.
class SilenceFramer {
public:
    // `byteTime` is the line's time per character; it must not be zero.
    explicit SilenceFramer(SimClock::duration byteTime);

    // The silence that ends a frame: 3.5 characters, but at least 1.75 ms (the fixed gap of
    // the Modbus line rules above 19200 baud).
    static SimClock::duration frameGap(SimClock::duration byteTime);

    // Places bytes read at `readAt` on the line and returns where they sit. When they began
    // after a silence that ends the frame being received, that frame is closed: take it with
    // takeClosed() before feeding more.
    TimedBytes feed(std::span<const std::uint8_t> received, SimClock::time_point readAt);

    // When the frame being received ends unless more bytes come first; std::nullopt when
    // none is being received.
    std::optional<SimClock::time_point> openFrameEndsAt() const;

    // Removes and returns the frame closed by a silence, either by bytes fed after it or by
    // `now` lying a frame gap past its last byte.
    std::optional<TimedBytes> takeClosed(SimClock::time_point now);

private:
    SimClock::duration byteTime_;
    SimClock::duration gap_;
    std::optional<TimedBytes> closed_;
    std::optional<TimedBytes> open_;
};

} // namespace tirno::sim
