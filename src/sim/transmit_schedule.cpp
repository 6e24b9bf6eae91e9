#include "transmit_schedule.h"

#include <algorithm>

namespace tirno::sim {

// `baud` must be above zero, as it divides.
SimClock::duration LineTiming::characterTime(int baud, int bitsPerCharacter) {
    return std::chrono::duration_cast<SimClock::duration>(
        std::chrono::duration<double>(static_cast<double>(bitsPerCharacter) / baud));
}

SimClock::time_point TransmitSchedule::requestArrived(std::size_t requestLength,
                                                      SimClock::time_point readAt) {
    // Requests read together still take their turns: two of 8 bytes read at 0 ms, at 1 ms a byte,
    // end at 8 and 16 ms.
    receiveFreeAt_ = std::max(readAt, receiveFreeAt_) +
                     timing_.byteTime * static_cast<SimClock::rep>(requestLength);
    return receiveFreeAt_;
}

void TransmitSchedule::add(const TransmitPlan& plan, SimClock::time_point requestEnd) {
    if (plan.empty()) {
        return;
    }
    const long answer = ++answersAdded_;
    const SimClock::time_point start = std::max(requestEnd + timing_.turnaround, transmitFreeAt_);
    SimClock::time_point at = start;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const TransmitPiece& piece = plan[i];
        at += piece.pauseBefore;
        at += timing_.byteTime * static_cast<SimClock::rep>(piece.bytes.size());
        enqueueCut({at, piece.bytes, i + 1 == plan.size(), false}, answer);
    }
    windows_.push_back({start, at, answer, std::nullopt});
    transmitFreeAt_ = at;
}

void TransmitSchedule::addEcho(std::vector<std::uint8_t> bytes, SimClock::time_point at) {
    // Answer number 0 marks an echo, which keeps garble() away from it.
    enqueueCut({at, std::move(bytes), false, true}, 0);
}

bool TransmitSchedule::transmittingDuring(SimClock::time_point from,
                                          SimClock::time_point to) const {
    return std::ranges::any_of(windows_, [&](const AnswerWindow& window) {
        // Bytes that end just as an answer starts do not overlap it.
        return window.start < to && from < window.end;
    });
}

bool TransmitSchedule::garble(SimClock::time_point from, SimClock::time_point to) {
    bool spoilt = false;
    for (AnswerWindow& window : windows_) {
        const bool hit = window.start < to && from < window.end;
        if (hit && (!window.garbledFrom || from < *window.garbledFrom)) {
            window.garbledFrom = from;
            spoilt = true;
        }
    }
    return spoilt;
}

std::optional<SimClock::time_point> TransmitSchedule::nextDue() const {
    if (queue_.empty()) {
        return std::nullopt;
    }
    return queue_.front().chunk.due;
}

std::vector<DueChunk> TransmitSchedule::takeDue(SimClock::time_point now) {
    std::vector<DueChunk> due;
    while (!queue_.empty() && queue_.front().chunk.due <= now) {
        spoilByCollision(queue_.front());
        due.push_back(std::move(queue_.front().chunk));
        queue_.pop_front();
    }
    while (!windows_.empty() && windows_.front().end <= now) {
        windows_.pop_front();
    }
    return due;
}

// Each part is due when its own last byte is out: 10 bytes due at 10 ms, cut by 4 at 1 ms a byte,
// go at 4, 8 and 10 ms. Only the last part can end the answer.
void TransmitSchedule::enqueueCut(DueChunk whole, long answer) {
    if (whole.bytes.size() <= largestChunk_) {
        enqueue({std::move(whole), answer});
        return;
    }
    const std::size_t size = whole.bytes.size();
    for (std::size_t from = 0; from < size; from += largestChunk_) {
        const std::size_t to = std::min(size, from + largestChunk_);
        const auto bytesAfter = static_cast<SimClock::rep>(size - to);
        enqueue({{whole.due - timing_.byteTime * bytesAfter,
                  {whole.bytes.begin() + static_cast<std::ptrdiff_t>(from),
                   whole.bytes.begin() + static_cast<std::ptrdiff_t>(to)},
                  whole.endsAnswer && to == size,
                  whole.isEcho},
                 answer});
    }
}

void TransmitSchedule::spoilByCollision(QueuedChunk& queued) const {
    // An answer's window stays until its last chunk has been taken; an echo has none.
    const auto window = std::ranges::find(windows_, queued.answer, &AnswerWindow::answer);
    if (window == windows_.end() || !window->garbledFrom) {
        return;
    }
    std::vector<std::uint8_t>& bytes = queued.chunk.bytes;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto bytesAfter = static_cast<SimClock::rep>(bytes.size() - 1 - i);
        if (queued.chunk.due - timing_.byteTime * bytesAfter > *window->garbledFrom) {
            bytes[i] = static_cast<std::uint8_t>(~bytes[i]);
        }
    }
}

void TransmitSchedule::enqueue(QueuedChunk queued) {
    // After every chunk due at the same moment, so that pieces keep their order.
    const auto after = std::ranges::upper_bound(queue_, queued.chunk.due, {},
                                                [](const QueuedChunk& q) { return q.chunk.due; });
    queue_.insert(after, std::move(queued));
}

} // namespace tirno::sim
