#include "receive_buffer.h"

#include "protocol/answer_length.h"

#include <cmath>

namespace tirno {
namespace {

// A frame's bytes are kept for its verdict only up to this many: a flood is noise whatever
// its length.
constexpr std::size_t MostFrameBytesJudged = 4096;
constexpr double SilenceCharacters = 3.5;

} // namespace

ReceiveBuffer::ReceiveBuffer(TimerSource& timers, std::function<void()> endedByTime,
                             std::function<void(const ReceivedFrame&)> discarded)
    : endedByTimeListener_(std::move(endedByTime)), discarded_(std::move(discarded)),
      quiet_(timers.makeTimer([this] { endByTime(); })),
      limit_(timers.makeTimer([this] { endByTime(); })) {}

// A frame still arriving when the next request goes out (a click that does not wait for the
// line) ends there: what follows answers the new request.
void ReceiveBuffer::requestSent(std::span<const std::uint8_t> request) {
    if (arriving_) {
        end();
    }
    pendingRequest_.assign(request.begin(), request.end());
    heardSinceRequest_ = false;
}

ReceiveBuffer::Appended ReceiveBuffer::append(std::span<const std::uint8_t> bytes) {
    Appended appended;
    for (const std::uint8_t byte : bytes) {
        const bool fits = bytes_.size() < capacity_;
        appended.kept += fits ? 1 : 0;
        arrive(byte, fits);
        const auto& frame = *arriving_;
        if (frame.expected && frame.bytes.size() >= *frame.expected) {
            appended.ended.push_back(end());
        }
    }
    if (arriving_) {
        quiet_->start(arriving_->expected ? quietExpectingMoreMs(characterMs_) : quietMs());
    }
    return appended;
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
        arriving_->headLost = true;
    }
}

void ReceiveBuffer::reset() {
    bytes_.clear();
    segments_.clear();
    arriving_.reset();
    pendingRequest_.clear();
    endedByTime_.clear();
    heardSinceRequest_ = false;
    quiet_->stop();
    limit_->stop();
}

// The first frame after a request answers it; any later one follows no request.
void ReceiveBuffer::begin() {
    // Built explicitly: clang 14 does not take a nested class with member initialisers for
    // default-constructible inside the class that encloses it.
    arriving_.emplace(ArrivingFrame{});
    arriving_->request = std::exchange(pendingRequest_, {});
    limit_->start(limitMs());
}

void ReceiveBuffer::arrive(std::uint8_t byte, bool fits) {
    if (!arriving_) {
        begin();
    }
    heardSinceRequest_ = true;
    ArrivingFrame& frame = *arriving_;
    if (frame.bytes.size() < MostFrameBytesJudged) {
        frame.bytes.push_back(byte);
    }
    if (!frame.expected && frame.bytes.size() <= 3) {
        frame.expected = expectedFrameLength(frame.request, frame.bytes);
        // A frame that tells its length ends by it or by going quiet, however slowly it
        // trickles in: cut by the bound, its rest would lead the next reply, and the next.
        if (frame.expected) {
            limit_->stop();
        }
    }
    if (!fits) {
        return;
    }
    bytes_.push_back(byte);
    if (segments_.empty() || !segments_.back().open) {
        // The frame's earlier bytes were taken or thrown away: these are its rest.
        segments_.push_back({0, true, frame.headLost || frame.bytes.size() > 1, {}, frame.request});
    }
    ++segments_.back().length;
}

// A request's own frame coming back (an echoing line) is followed by the answer to it.
ReceivedFrame ReceiveBuffer::end() {
    quiet_->stop();
    limit_->stop();
    ArrivingFrame frame = std::move(*arriving_);
    arriving_.reset();
    FrameVerdict verdict = frame.headLost ? FrameVerdict{FrameKind::Tail, 0, frame.request}
                                          : judgeFrame(frame.bytes, frame.request);
    ReceivedFrame ended{std::move(frame.bytes), std::move(verdict)};
    if (!segments_.empty() && segments_.back().open) {
        segments_.back().open = false;
        segments_.back().verdict = ended.verdict;
    }
    if (ended.verdict.kind == FrameKind::OwnRequest && pendingRequest_.empty()) {
        pendingRequest_ = frame.request;
    }
    return ended;
}

void ReceiveBuffer::endByTime() {
    if (!arriving_) {
        return;
    }
    endedByTime_.push_back(end());
    endedByTimeListener_();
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

int ReceiveBuffer::quietMs() const {
    return static_cast<int>(std::ceil(SilenceCharacters * characterMs_)) + AdapterGapMs;
}

// While a frame of known length is short of it, the rest may still be on its way in the
// adapter: a USB packet of 64 bytes fills slower than its latency timer at low speeds.
int ReceiveBuffer::quietExpectingMoreMs(double characterMs) {
    return static_cast<int>(std::ceil(UsbPacketCharacters * characterMs)) + AdapterGapMs;
}

int ReceiveBuffer::limitMs() const {
    return static_cast<int>(std::ceil(2 * LongestFrameCharacters * characterMs_)) +
           FrameLimitMarginMs;
}

} // namespace tirno
