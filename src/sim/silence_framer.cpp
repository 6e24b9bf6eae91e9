#include "silence_framer.h"

#include <algorithm>
#include <utility>

namespace tirno::sim {
namespace {

// Above 19200 baud 3.5 characters would be shorter than this, and the Modbus line rules fix
// the gap here so that a slave need not time fractions of a millisecond.
constexpr auto ShortestFrameGap = std::chrono::microseconds{1750};

} // namespace

SilenceFramer::SilenceFramer(SimClock::duration byteTime)
    : byteTime_(byteTime), gap_(frameGap(byteTime)) {}

SimClock::duration SilenceFramer::frameGap(SimClock::duration byteTime) {
    return std::max<SimClock::duration>(byteTime * 7 / 2, ShortestFrameGap);
}

TimedBytes SilenceFramer::feed(std::span<const std::uint8_t> received,
                               SimClock::time_point readAt) {
    const SimClock::time_point start = open_ ? std::max(readAt, open_->end) : readAt;
    const SimClock::time_point end =
        start + byteTime_ * static_cast<SimClock::rep>(received.size());
    if (open_ && start - open_->end >= gap_) {
        closed_ = std::exchange(open_, std::nullopt);
    }
    if (!open_) {
        open_ = TimedBytes{{}, start, end};
    }
    open_->bytes.insert(open_->bytes.end(), received.begin(), received.end());
    open_->end = end;
    return {{received.begin(), received.end()}, start, end};
}

std::optional<SimClock::time_point> SilenceFramer::openFrameEndsAt() const {
    if (!open_) {
        return std::nullopt;
    }
    return open_->end + gap_;
}

std::optional<TimedBytes> SilenceFramer::takeClosed(SimClock::time_point now) {
    if (!closed_ && open_ && now >= open_->end + gap_) {
        closed_ = std::exchange(open_, std::nullopt);
    }
    return std::exchange(closed_, std::nullopt);
}

} // namespace tirno::sim
