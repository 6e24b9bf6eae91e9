#pragma once

// What a master may know of the serial line at any moment, modelled apart from the panel's
// own framing: which frame is arriving and whether it can still go on, which request the
// next frame answers, until when the last request's answer may still be on the line, and
// which bytes wait in the receive buffer. The session fuzzer asks it, whenever the panel
// sends or takes an input, whether it did so over an answer still arriving.
//
// The rules are those the panel promises a technician: a frame is held together across the
// gaps a USB adapter leaves (up to its 16 ms latency timer, plus the 3.5 characters an RTU
// frame may pause) and ends when its length is reached (105 bytes for a poll reply, 8 for a
// write's echo, 5 for an exception, 8 for a request come back) or when the line goes quiet,
// or, when nothing tells its length, after a bound a flood cannot stretch; and a request's
// line time is its own characters, its answer's and the two silences around them, plus 5 ms.
// Where the line leaves the panel a choice (a gap longer than an adapter's but shorter than
// the longest silence a framer may wait for), the model stops judging until the next request
// puts both back in step.

#include <QtGlobal>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tirno::fuzzing {

class LineModel {
public:
    explicit LineModel(double characterMs);

    void setCapacity(std::size_t bytes) { capacity_ = bytes; }
    // The port opened, closed or failed: nothing waits, nothing arrives, nothing is asked.
    void reset();

    // Bytes reached the receive buffer, in one piece.
    void arrived(qint64 nowMs, std::span<const std::uint8_t> bytes);
    // Why a request going out now goes over an answer; empty when it may go.
    std::string requestBreach(qint64 nowMs) const;
    void requestSent(qint64 nowMs, std::span<const std::uint8_t> request);
    // Why an input taken now cuts a frame that is still arriving; empty when it may be taken.
    // `inArrival`: the input is taken while the piece that arrived now is handed over.
    std::string inputBreach(qint64 nowMs, bool inArrival) const;
    // An input was taken: empty when it is the oldest waiting bytes, else what is wrong.
    std::string taken(std::span<const std::uint8_t> input);
    // The receive buffer was emptied.
    void emptied();

    // No frame is arriving and none can still be (for the end of a script).
    bool quietAt(qint64 nowMs) const;

private:
    struct Frame {
        qint64 startMs = 0;
        qint64 lastMs = 0;
        std::vector<std::uint8_t> bytes; // the first few
        std::size_t count = 0;
        std::optional<std::size_t> expected;
        std::vector<std::uint8_t> request; // the request it answers; empty for none
        bool headLost = false;             // some of it left the buffer while it arrived
    };
    struct Request {
        qint64 sentMs = 0;
        qint64 busyMs = 0;
        bool answered = false;
    };

    void settle(qint64 nowMs);
    void begin(qint64 nowMs);
    void end();
    bool mayStillArrive(const Frame& frame, qint64 nowMs) const;
    bool pastBound(const Frame& frame, qint64 nowMs) const;
    qint64 lineBusyMs(std::span<const std::uint8_t> request) const;

    double characterMs_;
    double holdMs_;
    qint64 silenceMs_;
    qint64 boundMs_;
    std::size_t capacity_ = 1024;
    std::vector<std::uint8_t> waiting_;
    std::size_t frameBytesWaiting_ = 0;
    std::optional<Frame> frame_;
    std::vector<std::uint8_t> pending_;
    std::optional<Request> last_;
    bool uncertain_ = false;
    bool endedInPiece_ = false;
};

} // namespace tirno::fuzzing
