#pragma once

// The facility's receive buffer, and where the frames in it begin and end.
//
// A USB adapter hands a reply over in pieces, with gaps up to its latency timer (16 ms on
// common adapters), and a slow instrument trickles its reply in slower than the line. So a
// frame is found the way a Modbus master frames a reply: by the length its request calls for
// (expectedFrameLength), or, where that cannot tell (no request, noise), by the line having
// stayed quiet longer than an adapter's gaps; and a frame whose length nothing tells that
// never goes quiet (a flood) ends after a bound. 3.5 characters of silence, the
// instrument's own framing rule, would cut every reply from a USB adapter apart at the
// application's level.
//
// Every byte is accounted for: each frame is judged (judgeFrame) when it ends, and every
// byte thrown away unread is handed to `discarded` with the verdict of its frame.

#include "protocol/frame_verdict.h"
#include "timer_source.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace tirno {

struct ReceivedFrame {
    std::vector<std::uint8_t> bytes;
    FrameVerdict verdict;
};

class ReceiveBuffer {
public:
    // How long the line must stay quiet to end a frame beyond 3.5 characters: a USB
    // adapter's latency timer, with a margin.
    static constexpr int AdapterGapMs = 20;
    // A frame whose length is known but not yet reached waits longer: up to the line time of
    // one full USB packet of this many bytes beyond the gap.
    static constexpr int UsbPacketCharacters = 64;
    // A frame whose length nothing tells that never goes quiet ends after twice the line
    // time of this many characters, plus a margin: longer than any answer the panel asks
    // for.
    static constexpr int LongestFrameCharacters = 256;
    static constexpr int FrameLimitMarginMs = 100;

    // `endedByTime` runs from the event loop when a frame ended by silence or by the bound;
    // `discarded` for each frame (or the rest of one) thrown away unread.
    ReceiveBuffer(TimerSource& timers, std::function<void()> endedByTime,
                  std::function<void(const ReceivedFrame&)> discarded);

    void setCharacterTimeMs(double ms) { characterMs_ = ms; }
    void setCapacity(std::size_t bytes) { capacity_ = bytes; }

    // A request went out: the frame that begins next answers it.
    void requestSent(std::span<const std::uint8_t> request);

    struct Appended {
        std::size_t kept = 0;             // bytes that fitted the buffer
        std::vector<ReceivedFrame> ended; // frames that ended among the bytes, in order
    };
    // Bytes from the line, in order. What does not fit is dropped (but still framed).
    Appended append(std::span<const std::uint8_t> bytes);
    // The frames that ended by time since last asked, in order.
    std::vector<ReceivedFrame> takeEndedByTime() { return std::exchange(endedByTime_, {}); }

    // Takes up to `most` waiting bytes (0: all), oldest first. A frame taken in part leaves
    // its rest as a tail.
    std::vector<std::uint8_t> take(std::size_t most);
    // Throws every waiting byte away, telling `discarded` of each frame.
    void discard();
    // Port opened or closed: nothing waits, no frame is arriving, no request is out.
    void reset();

    // How long a frame of known length that is short of it may stay quiet before it counts
    // as ended, at `characterMs` a character.
    static int quietExpectingMoreMs(double characterMs);

    std::size_t size() const { return bytes_.size(); }
    // The receive event is due once a frame has ended (among `ended`) with `threshold` bytes
    // waiting: the threshold alone would cut a reply that arrives behind other waiting bytes
    // short of its end, and leave its rest in front of the next reply.
    bool receiveDue(const std::vector<ReceivedFrame>& ended, int threshold) const {
        return !ended.empty() && threshold > 0 && size() >= static_cast<std::size_t>(threshold);
    }
    const std::vector<std::uint8_t>& waitingBytes() const { return bytes_; }
    // A frame has begun and not yet ended.
    bool frameArriving() const { return arriving_.has_value(); }
    // Some byte has arrived since the last request went out.
    bool heardSinceRequest() const { return heardSinceRequest_; }

private:
    // The waiting bytes of one frame.
    struct Segment {
        std::size_t length = 0;
        bool open = true;  // the frame is still arriving
        bool tail = false; // its head was taken or thrown away
        FrameVerdict verdict;
        std::vector<std::uint8_t> request;
    };
    struct ArrivingFrame {
        std::vector<std::uint8_t> request;
        std::vector<std::uint8_t> bytes;
        std::optional<std::size_t> expected;
        bool headLost = false;
    };

    void begin();
    void arrive(std::uint8_t byte, bool fits);
    ReceivedFrame end();
    void endByTime();
    void loseHeadOfArrivingFrame();
    FrameVerdict verdictOf(const Segment& segment, std::span<const std::uint8_t> bytes) const;
    int quietMs() const;
    int limitMs() const;

    std::function<void()> endedByTimeListener_;
    std::function<void(const ReceivedFrame&)> discarded_;
    std::unique_ptr<OneShotTimer> quiet_;
    std::unique_ptr<OneShotTimer> limit_;
    double characterMs_ = 0;
    std::size_t capacity_ = 1024;
    std::vector<std::uint8_t> bytes_;
    std::deque<Segment> segments_;
    std::optional<ArrivingFrame> arriving_;
    std::vector<std::uint8_t> pendingRequest_;
    std::vector<ReceivedFrame> endedByTime_;
    bool heardSinceRequest_ = false;
};

} // namespace tirno
