#pragma once

#include "live_measurement.h"
#include "transmit_plan.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace tirno::sim {

// How long bytes take on the emulated line. A byteTime of zero means no emulation: bytes
// take no time at all.
struct LineTiming {
    SimClock::duration byteTime{0};
    SimClock::duration turnaround{0};

    // The time of one character of `bitsPerCharacter` bits at `baud` baud.
    static SimClock::duration characterTime(int baud, int bitsPerCharacter);
};

// A piece of an answer that is due on the line at a given moment.
struct DueChunk {
    SimClock::time_point due;
    std::vector<std::uint8_t> bytes;
    bool endsAnswer = false; // the last piece of its answer
};

// Decides when each piece of each answer goes out. The serial line is emulated in both
// directions: a request is taken to finish arriving one request-length of line time after
// it was read (or after the previous request finished, when several came at once); its
// answer starts a turnaround later, but not before the previous answer has left the line;
// and each piece is written out whole at the moment its last byte would have arrived.
// Without emulation every due time is the moment the request was read.
class TransmitSchedule {
public:
    explicit TransmitSchedule(LineTiming timing) : timing_(timing) {}

    // Records that a request of `requestLength` bytes was read at `readAt` and returns when
    // it finished arriving on the emulated line.
    SimClock::time_point requestArrived(std::size_t requestLength, SimClock::time_point readAt);

    // Queues the answer to a request that finished arriving at `requestEnd`.
    void add(const TransmitPlan& plan, SimClock::time_point requestEnd);

    // When the next chunk is due; std::nullopt when nothing is queued.
    std::optional<SimClock::time_point> nextDue() const;

    // Removes and returns every chunk due at `now`, in line order.
    std::vector<DueChunk> takeDue(SimClock::time_point now);

private:
    LineTiming timing_;
    SimClock::time_point receiveFreeAt_{};
    SimClock::time_point transmitFreeAt_{};
    std::deque<DueChunk> queue_;
};

} // namespace tirno::sim
