#pragma once

// What a master may know of the serial line at any moment, modelled apart from the panel's
// own framing: which frame is arriving and whether it can still go on, which request the
// next frame answers, until when the last request's answer may still be on the line, and
// which bytes wait in the receive buffer. The session fuzzer asks it, whenever the panel
// sends or takes an input, whether it did so over an answer still arriving.
//
// It is handed what arrives on the line itself, before the panel takes its own echoes out,
// and takes them out by its own rule: on a line that hears its own transmitter each frame
// sent comes back whole, in the order sent, ahead of anything else; a byte that does not go
// on with the frame expected back shows that the line did not echo it, and the bytes held
// against it were the instrument's. So the bytes it expects in the receive buffer are what
// the instrument said, and an echo let through shows as an input the line did not deliver.
//
// The rules are those the panel promises a technician: a frame is held together across the
// gaps a USB adapter leaves (up to its 16 ms latency timer, plus the 3.5 characters an RTU
// frame may pause) and ends when its length is reached (105 bytes for a poll reply, 8 for a
// write's echo, 5 for an exception, 8 for a request come back) or when the line goes quiet,
// or, when nothing tells its length, after a bound a flood cannot stretch; and a request's
// line time is its own characters, its answer's and the two silences around them, plus 5 ms.
// Once an instrument has answered, a request's answer may still come as late after the
// request's end as that instrument's last answer began after its own (up to the response
// time-out), over a close and an open too; a late answer to an earlier request tells how
// late the instrument is at once.
// Where the line leaves the panel a choice (a gap longer than an adapter's but shorter than
// the longest silence a framer may wait for), the model stops judging until the next request
// puts both back in step, and forgets how late the instrument answers.

#include "link/line/echo_mode.h"

#include <QtGlobal>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tirno::fuzzing {

class LineModel {
public:
    LineModel(double characterMs, EchoMode echo);

    void setCapacity(std::size_t bytes) { capacity_ = bytes; }
    // The port opened, closed or failed: nothing waits, nothing arrives, nothing is asked.
    void reset();

    // Bytes arrived from the line, in one piece, the panel's own echoes among them.
    void arrived(qint64 nowMs, std::span<const std::uint8_t> bytes);
    // Time has passed up to now: a frame quiet long enough has ended (and told how late the
    // instrument answers). Before each judgement.
    void timePassed(qint64 nowMs) { settle(nowMs); }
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
    // How long after its request's end the instrument's last answer began; none until one
    // was heard, or while the model cannot tell.
    std::optional<qint64> turnaroundMs() const { return turnaroundMs_; }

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
        std::vector<std::uint8_t> bytes;
        std::uint64_t sequence = 0;
    };

    std::vector<std::uint8_t> withoutEchoes(std::span<const std::uint8_t> bytes);
    void expectBack(std::span<const std::uint8_t> request);
    void frame(qint64 nowMs, std::span<const std::uint8_t> bytes);
    void settle(qint64 nowMs);
    void begin(qint64 nowMs);
    void end();
    void learn(const Frame& frame);
    bool mayStillArrive(const Frame& frame, qint64 nowMs) const;
    bool pastBound(const Frame& frame, qint64 nowMs) const;
    qint64 lineBusyMs(std::span<const std::uint8_t> request) const;
    qint64 requestEndMs(const Request& request) const;
    qint64 awaitedMs(const Request& request) const;

    double characterMs_;
    EchoMode echo_;
    double holdMs_;
    qint64 silenceMs_;
    qint64 boundMs_;
    std::size_t capacity_ = 1024;
    std::vector<std::uint8_t> waiting_;
    std::size_t frameBytesWaiting_ = 0;
    std::optional<Frame> frame_;
    std::vector<std::uint8_t> pending_;
    std::optional<Request> last_;
    // The request before the last of each function, for a late answer of that function.
    std::optional<Request> lastRead_;
    std::optional<Request> lastWrite_;
    std::optional<qint64> turnaroundMs_;
    // The frames sent still expected back, and the bytes held against the first.
    std::deque<std::vector<std::uint8_t>> echoesDue_;
    std::vector<std::uint8_t> held_;
    bool echoSeen_ = false;
    bool uncertain_ = false;
    bool endedInPiece_ = false;
};

} // namespace tirno::fuzzing
