#pragma once

// The state of the line to the instrument, in one place: whether a request may go now, and
// where each frame that comes back begins and ends.
//
// A serial-line master keeps one request outstanding. A request sent while an answer can
// still come collides with it on a 2-wire RS-485 bus, and frames sent back to back leave the
// instrument no silence to find where one ends. So the line is free only once the request's
// answer has ended, or its time ran out:
//
//   Closed           the port is closed; nothing is armed.
//   Idle             nothing is expected: a request may go.
//   AwaitingAnswer   a request went out and nothing has come back yet. Deadline: the
//                    answer's first byte is due (the request's time, the instrument's
//                    turnaround and an adapter's latency; see holdMs).
//   Receiving        a frame is arriving. Deadline: it ends when its length is reached, when
//                    it goes quiet longer than an adapter's gaps, or at the flood bound.
//   Settling         a write's answer has ended; the rest of the write's line time keeps the
//                    commands paced (and, searching, an RTU frame's silence after any answer).
//   AnswerMayFollow  what came back answers nothing (the panel's own request come back, a
//                    late answer to another request, noise): the answer may still follow it.
//                    Deadline: as long as the answer may still take.
//
// Frames are found as a Modbus master frames a reply: by the length its request calls for
// (expectedFrameLength), or, where that cannot tell (noise), by silence; a flood ends at a
// bound. Each frame's role (frameRole) is decided once, when it ends.
//
// The instrument's turnaround is learned: each answer tells how long after its request it
// began, and a late answer to an earlier request tells it too, at once. Once an instrument
// was heard, the line waits for the longest recent turnaround with a margin (never longer
// than the response time-out); until then it keeps the pace it always had, so "Delay" still
// paces the polls of a silent line.
//
// Events go out from the event loop, never from inside a call into the line: the facility
// hands arrivals in and then calls announce(), which tells of the frames that ended and, if
// the line became free, of that.

#include "line_times.h"
#include "receive_buffer.h"
#include "timer_source.h"

#include <QObject>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace tirno {

// How a request holds the line.
enum class Pace {
    // The panel's polls and writes: held for the whole exchange's line time (a request, its
    // answer and the silences), or longer for an instrument known to turn round slowly. A
    // read's answer frees the line at once, a write's once the write's line time is up.
    Exchange,
    // The search: held only until an answer's first byte is due; after an answer the line
    // keeps an RTU frame's silence before the next request.
    FirstByte,
};

// The receive event is due once a frame has ended (among `ended`) with `threshold` bytes
// waiting: the threshold alone would cut a reply that arrives behind other waiting bytes short
// of its end, and leave its rest in front of the next reply.
inline bool receiveDue(const std::vector<ReceivedFrame>& ended, std::size_t waiting,
                       int threshold) {
    return !ended.empty() && threshold > 0 && waiting >= static_cast<std::size_t>(threshold);
}

class Line final : public QObject {
    Q_OBJECT
public:
    enum class State { Closed, Idle, AwaitingAnswer, Receiving, Settling, AnswerMayFollow };

    // `endedByTime` runs from the event loop with the frames that ended by silence or by the
    // bound, so that the facility can raise its receive event and then call announce();
    // `discarded` for each frame thrown away unread.
    Line(TimerSource& timers, std::function<void(std::vector<ReceivedFrame>)> endedByTime,
         std::function<void(const ReceivedFrame&)> discarded);
    ~Line() override;

    // The line settings' character time (0: a link without line time).
    void setCharacterTimeMs(double ms);
    void setResponseTimeoutMs(int ms);
    const LineTimes& times() const { return times_; }
    void setPace(Pace pace) { pace_ = pace; }
    // The next request alone may be answered this long after it (capped at the response
    // time-out), whatever the line has learned: asking again where an answer was lost.
    void allowTurnaroundForNextRequest(int ms) { nextTurnaroundMs_ = ms; }
    void setCapacity(std::size_t bytes) { store_.setCapacity(bytes); }

    // The facility's side.
    void opened();
    void closed();
    // A request went out now. A frame still arriving ends here: what follows answers this.
    void sent(std::span<const std::uint8_t> request);
    struct Appended {
        std::size_t kept = 0;             // bytes that fitted the buffer
        std::vector<ReceivedFrame> ended; // frames that ended among the bytes, in order
    };
    // Bytes from the line (the panel's own echoes already taken out), in order.
    Appended arrived(std::span<const std::uint8_t> bytes);
    // Tells frameEnded of each frame, then free() if the line became free meanwhile.
    void announce(const std::vector<ReceivedFrame>& ended);
    std::vector<std::uint8_t> take(std::size_t most) { return store_.take(most); }
    void discard() { store_.discard(); }
    std::size_t waiting() const { return store_.size(); }
    const std::vector<std::uint8_t>& waitingBytes() const { return store_.waitingBytes(); }

    // The question the panel and the search ask.
    bool mayTalk() const { return state_ == State::Idle; }
    State state() const { return state_; }
    // The line's clock, in ms.
    qint64 nowMs() const { return timers_.nowMs(); }
    // Until the state's deadline, in ms; 0 when none is armed.
    int msLeft() const;
    // Some byte has arrived since the last request went out.
    bool heardSinceRequest() const { return !sent_.empty() && sent_.back().heard; }
    // The instrument's turnaround as learned: the longest of the recent answers, in ms;
    // nullopt until one was heard since the port opened.
    std::optional<int> turnaroundMs() const;

signals:
    void frameEnded(const tirno::ReceivedFrame& frame);
    // The line has become free: a request may go.
    void free();
    // The instrument's turnaround as learned has changed (a new longest recent one).
    void turnaroundLearned(int ms);

private:
    struct SentRequest {
        std::vector<std::uint8_t> bytes;
        qint64 sentMs = 0;
        int turnaroundMs = 0; // allowed for it; 0: as learned
        bool heard = false;   // some byte arrived while it was the last request
    };
    struct ArrivingFrame {
        std::vector<std::uint8_t> request;
        std::vector<std::uint8_t> bytes;
        std::optional<std::size_t> expected;
        qint64 beganMs = 0;
        // It began too soon to answer the last request: the index of the request it answers.
        std::optional<std::size_t> lateAnswerOf;
    };

    void forget();
    void enter(State next, int deadlineMs);
    void becomeIdle();
    void deadlinePassed();
    void begin();
    ReceivedFrame end();
    void endByTime();
    void afterFrame(const ReceivedFrame& frame);
    void armReceiving();
    std::optional<int> turnaroundAllowanceMs() const;
    int turnHoldMs(const SentRequest& request) const;
    int firstByteHoldMs(const SentRequest& request) const;
    int settlingMs() const;
    int answerMayFollowMs() const;
    std::optional<std::size_t> lateAnswerOf(qint64 beganMs) const;
    void learn(const ReceivedFrame& frame);
    void noteTurnaround(qint64 ms);

    TimerSource& timers_;
    std::function<void(std::vector<ReceivedFrame>)> endedByTime_;
    ReceiveBuffer store_;
    std::unique_ptr<OneShotTimer> deadline_;
    LineTimes times_;
    Pace pace_ = Pace::Exchange;
    int nextTurnaroundMs_ = 0;
    State state_ = State::Closed;
    qint64 deadlineAtMs_ = 0;
    // The request the next frame follows; cleared as a frame begins.
    std::vector<std::uint8_t> pendingRequest_;
    // The requests of late, newest last: a late answer is timed from its own.
    std::deque<SentRequest> sent_;
    bool answered_ = true;
    bool freeToTell_ = false;
    bool turnaroundToTell_ = false;
    // The frame that ended last began too soon to answer the last request: whose it is.
    std::optional<std::size_t> endedLateAnswerOf_;
    qint64 lastFrameEndedMs_ = 0;
    std::optional<ArrivingFrame> arriving_;
    std::deque<qint64> turnarounds_;
};

} // namespace tirno
