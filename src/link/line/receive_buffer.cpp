#include "receive_buffer.h"

namespace tirno {

void ReceiveBuffer::beginFrame(std::span<const std::uint8_t> request) {
    arriving_ = true;
    arrivingRequest_.assign(request.begin(), request.end());
    arrivedBytes_ = 0;
    headLost_ = false;
}

bool ReceiveBuffer::push(std::uint8_t byte) {
    ++arrivedBytes_;
    if (bytes_.size() >= capacity_) {
        return false;
    }
    bytes_.push_back(byte);
    if (segments_.empty() || !segments_.back().open) {
        // The frame's earlier bytes were taken or thrown away: these are its rest.
        segments_.push_back({0, true, headLost_ || arrivedBytes_ > 1, {}, arrivingRequest_});
    }
    ++segments_.back().length;
    return true;
}

void ReceiveBuffer::endFrame(const FrameVerdict& verdict) {
    if (!segments_.empty() && segments_.back().open) {
        segments_.back().open = false;
        segments_.back().verdict = verdict;
    }
    arriving_ = false;
}

std::vector<std::uint8_t> ReceiveBuffer::take(std::size_t most) {
    const std::size_t count = most == 0 ? bytes_.size() : std::min(most, bytes_.size());
    std::vector<std::uint8_t> taken(bytes_.begin(), bytes_.begin() + static_cast<long>(count));
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<long>(count));
    std::size_t left = count;
    while (left > 0 && !segments_.empty()) {
        Segment& head = segments_.front();
        if (head.length <= left) {
            left -= head.length;
            segments_.pop_front();
        } else {
            head.length -= left;
            head.tail = true;
            left = 0;
        }
    }
    loseHeadOfArrivingFrame();
    return taken;
}

void ReceiveBuffer::discard() {
    std::size_t offset = 0;
    for (const Segment& segment : segments_) {
        const auto first = bytes_.begin() + static_cast<long>(offset);
        std::vector<std::uint8_t> frame(first, first + static_cast<long>(segment.length));
        offset += segment.length;
        FrameVerdict verdict = verdictOf(segment, frame);
        discarded_({std::move(frame), std::move(verdict)});
    }
    bytes_.clear();
    segments_.clear();
    loseHeadOfArrivingFrame();
}

// Once bytes of the frame still arriving have left the buffer, the rest of it is a tail.
void ReceiveBuffer::loseHeadOfArrivingFrame() {
    if (arriving_ && (segments_.empty() || !segments_.back().open || segments_.back().tail)) {
        headLost_ = true;
    }
}

void ReceiveBuffer::reset() {
    bytes_.clear();
    segments_.clear();
    arriving_ = false;
    arrivingRequest_.clear();
    headLost_ = false;
}

FrameVerdict ReceiveBuffer::verdictOf(const Segment& segment,
                                      std::span<const std::uint8_t> bytes) const {
    if (segment.tail) {
        return {FrameKind::Tail, 0, segment.request};
    }
    if (!segment.open) {
        return segment.verdict;
    }
    return judgeFrame(bytes, segment.request);
}

} // namespace tirno
