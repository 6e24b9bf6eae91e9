#pragma once

// The facility's receive buffer: the bytes waiting to be taken, and which frame each belongs
// to, so that every byte thrown away unread is accounted for with the verdict of its frame.
// Where frames begin and end is the Line's to decide; the buffer is told.

#include "received_frame.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <vector>

namespace tirno {

class ReceiveBuffer {
public:
    // `discarded` is told of each frame (or the rest of one) thrown away unread.
    explicit ReceiveBuffer(std::function<void(const ReceivedFrame&)> discarded)
        : discarded_(std::move(discarded)) {}

    void setCapacity(std::size_t bytes) { capacity_ = bytes; }

    // A frame begins, following `request` (empty: none).
    void beginFrame(std::span<const std::uint8_t> request);
    // One byte of the frame begun last. False when the buffer is full: the byte is dropped.
    bool push(std::uint8_t byte);
    // The frame begun last has ended with this verdict.
    void endFrame(const FrameVerdict& verdict);
    // Bytes of the frame still arriving have left the buffer: what follows is its rest.
    bool arrivingHeadLost() const { return headLost_; }

    // Takes up to `most` waiting bytes (0: all), oldest first. A frame taken in part leaves
    // its rest as a tail.
    std::vector<std::uint8_t> take(std::size_t most);
    // Throws every waiting byte away, telling `discarded` of each frame.
    void discard();
    // Port opened or closed: nothing waits.
    void reset();

    std::size_t size() const { return bytes_.size(); }
    const std::vector<std::uint8_t>& waitingBytes() const { return bytes_; }

private:
    // The waiting bytes of one frame.
    struct Segment {
        std::size_t length = 0;
        bool open = true;  // the frame is still arriving
        bool tail = false; // its head was taken or thrown away
        FrameVerdict verdict;
        std::vector<std::uint8_t> request;
    };

    void loseHeadOfArrivingFrame();
    FrameVerdict verdictOf(const Segment& segment, std::span<const std::uint8_t> bytes) const;

    std::function<void(const ReceivedFrame&)> discarded_;
    std::size_t capacity_ = 1024;
    std::vector<std::uint8_t> bytes_;
    std::deque<Segment> segments_;
    // The frame arriving: the request it follows, how many of its bytes came, whether its
    // head has left the buffer.
    bool arriving_ = false;
    std::vector<std::uint8_t> arrivingRequest_;
    std::size_t arrivedBytes_ = 0;
    bool headLost_ = false;
};

} // namespace tirno
