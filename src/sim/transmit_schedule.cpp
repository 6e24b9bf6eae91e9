#include "transmit_schedule.h"

#include <algorithm>

namespace tirno::sim {

SimClock::duration LineTiming::characterTime(int baud, int bitsPerCharacter) {
    return std::chrono::duration_cast<SimClock::duration>(
        std::chrono::duration<double>(static_cast<double>(bitsPerCharacter) / baud));
}

SimClock::time_point TransmitSchedule::requestArrived(std::size_t requestLength,
                                                      SimClock::time_point readAt) {
    receiveFreeAt_ = std::max(readAt, receiveFreeAt_) +
                     timing_.byteTime * static_cast<SimClock::rep>(requestLength);
    return receiveFreeAt_;
}

void TransmitSchedule::add(const TransmitPlan& plan, SimClock::time_point requestEnd) {
    if (plan.empty()) {
        return;
    }
    SimClock::time_point at = std::max(requestEnd + timing_.turnaround, transmitFreeAt_);
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const TransmitPiece& piece = plan[i];
        at += piece.pauseBefore;
        at += timing_.byteTime * static_cast<SimClock::rep>(piece.bytes.size());
        queue_.push_back({at, piece.bytes, i + 1 == plan.size()});
    }
    transmitFreeAt_ = at;
}

std::optional<SimClock::time_point> TransmitSchedule::nextDue() const {
    if (queue_.empty()) {
        return std::nullopt;
    }
    return queue_.front().due;
}

std::vector<DueChunk> TransmitSchedule::takeDue(SimClock::time_point now) {
    std::vector<DueChunk> due;
    while (!queue_.empty() && queue_.front().due <= now) {
        due.push_back(std::move(queue_.front()));
        queue_.pop_front();
    }
    return due;
}

} // namespace tirno::sim
