#pragma once

#include "live_measurement.h"
#include "transmit_schedule.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

namespace tirno::sim {

// --pieces: how a USB adapter on the panel's side hands what it received over to the host.
struct PieceSettings {
    std::size_t bytes = 0; // the most bytes one hand-over carries
    // The least time between two hand-overs; std::nullopt for the default: none with line
    // time (each piece leaves as soon as the line has brought its last byte), 1 ms without.
    std::optional<std::chrono::milliseconds> gap;
};

// The adapter between the emulated line and the panel. A USB serial adapter does not pass
// bytes on as they come off the wire: it hands them to the host in pieces, at its latency
// timer, so even a reply sent without a gap reaches the panel as several reads some
// milliseconds apart. This stage takes the pieces the line schedule cut (each at the moment
// its last byte came off the line) and hands each over no sooner than `gap` after the one
// before, in the order the line brought them. A gap longer than the line time of a piece
// makes a trickle slower than the line: everything behind it waits its turn. With a zero gap
// it passes every piece on the moment the line brings it.
class AdapterHandOver {
public:
    explicit AdapterHandOver(SimClock::duration gap) : gap_(gap) {}

    // Takes pieces off the line, in line order, each with `due` the moment it came off.
    void take(std::vector<DueChunk> pieces);

    // When the next piece is to be handed over; std::nullopt when none waits.
    std::optional<SimClock::time_point> nextDue() const;

    // Removes and returns every piece to be handed over at `now`, in order, each with `due`
    // the moment of its hand-over.
    std::vector<DueChunk> takeDue(SimClock::time_point now);

private:
    SimClock::duration gap_;
    std::deque<DueChunk> waiting_; // by hand-over time
    std::optional<SimClock::time_point> lastHandOver_;
};

} // namespace tirno::sim
