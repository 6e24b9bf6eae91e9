/*
 * Delays pieces on their way from the line to the panel: take() fixes each hand-over time on
 * arrival, and takeDue() releases from the front.
 */
#include "adapter_hand_over.h"

#include <algorithm>

namespace tirno::sim {

void AdapterHandOver::take(std::vector<DueChunk> pieces) {
    for (DueChunk& piece : pieces) {
        if (lastHandOver_) {
            // With a 16 ms gap, pieces due at 0, 5 and 30 ms leave at 0, 16 and 32 ms.
            piece.due = std::max(piece.due, *lastHandOver_ + gap_);
        }
        lastHandOver_ = piece.due;
        waiting_.push_back(std::move(piece));
    }
}

std::optional<SimClock::time_point> AdapterHandOver::nextDue() const {
    if (waiting_.empty()) {
        return std::nullopt;
    }
    return waiting_.front().due;
}

std::vector<DueChunk> AdapterHandOver::takeDue(SimClock::time_point now) {
    std::vector<DueChunk> due;
    while (!waiting_.empty() && waiting_.front().due <= now) {
        due.push_back(std::move(waiting_.front()));
        waiting_.pop_front();
    }
    return due;
}

} // namespace tirno::sim
