#pragma once

#include "live_measurement.h"
#include "transmit_plan.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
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
    bool isEcho = false;     // the master's own request heard back, not the simulator's answer
};

// Decides when each piece of each answer goes out. The serial line is emulated in both
// directions: a request is taken to finish arriving one request-length of line time after
// it was read (or after the previous request finished, when several came at once); its
// answer starts a turnaround later, but not before the previous answer has left the line;
// and each piece is written out whole at the moment its last byte would have arrived.
// Without emulation every due time is the moment the request was read. The schedule also
// knows when an answer is on the line, so that a 2-wire bus can be emulated on top of it.
// With `largestChunk` it cuts every piece and echo into chunks of at most that many bytes,
// each due when its own last byte has arrived (for an adapter that hands bytes over in
// pieces; see AdapterHandOver).
class TransmitSchedule {
public:
    explicit TransmitSchedule(LineTiming timing,
                              std::size_t largestChunk = std::numeric_limits<std::size_t>::max())
        : timing_(timing), largestChunk_(largestChunk) {}

    // Records that a request of `requestLength` bytes was read at `readAt` and returns when
    // it finished arriving on the emulated line.
    SimClock::time_point requestArrived(std::size_t requestLength, SimClock::time_point readAt);

    // Queues the answer to a request that finished arriving at `requestEnd`.
    void add(const TransmitPlan& plan, SimClock::time_point requestEnd);

    // Queues `bytes` the master hears back from its own transmitter, due at `at`. An echo
    // takes nothing of the simulator's transmitter and goes out between answers' pieces.
    void addEcho(std::vector<std::uint8_t> bytes, SimClock::time_point at);

    // Whether an answer is on the line at some moment of [from, to): from its first byte's
    // start to its last byte's end, its pauses included. Never with a zero byteTime.
    bool transmittingDuring(SimClock::time_point from, SimClock::time_point to) const;

    // A collision on a 2-wire bus: every answer on the line during [from, to) has each of
    // its bytes still to finish after `from` inverted, which no CRC-16 lets pass. A byte
    // hit by several collisions is inverted once: the bytes are spoilt as they leave the
    // schedule, from the earliest collision on. True when an answer was hit that no earlier
    // collision had spoilt from as early.
    bool garble(SimClock::time_point from, SimClock::time_point to);

    // When the next chunk is due; std::nullopt when nothing is queued.
    std::optional<SimClock::time_point> nextDue() const;

    // Removes and returns every chunk due at `now`, in line order.
    std::vector<DueChunk> takeDue(SimClock::time_point now);

private:
    struct QueuedChunk {
        DueChunk chunk;
        long answer = 0; // which answer the chunk belongs to; 0 for an echo
    };
    struct AnswerWindow {
        SimClock::time_point start;
        SimClock::time_point end;
        long answer = 0;
        std::optional<SimClock::time_point> garbledFrom; // the earliest collision with it
    };

    // Queues `whole` cut into chunks of at most largestChunk_ bytes.
    void enqueueCut(DueChunk whole, long answer);
    void enqueue(QueuedChunk queued);
    // Inverts the bytes of an answer's chunk that finish after a collision with the answer.
    void spoilByCollision(QueuedChunk& queued) const;

    LineTiming timing_;
    std::size_t largestChunk_;
    SimClock::time_point receiveFreeAt_{};
    SimClock::time_point transmitFreeAt_{};
    std::deque<QueuedChunk> queue_;    // by due time
    std::deque<AnswerWindow> windows_; // of the answers not yet wholly written
    long answersAdded_ = 0;
};

} // namespace tirno::sim
