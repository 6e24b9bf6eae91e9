#include "line.h"

#include "protocol/answer_length.h"
#include "protocol/requests.h"

#include <algorithm>
#include <utility>

namespace tirno {
namespace {

// A frame's bytes are kept for its verdict only up to this many: a flood is noise whatever
// its length.
constexpr std::size_t MostFrameBytesJudged = 4096;
// Late answers are timed from their own request among this many recent ones.
constexpr std::size_t RequestsRemembered = 8;
// The wait follows the longest of this many recent turnarounds.
constexpr std::size_t TurnaroundsRemembered = 8;
// Beyond the longest recent turnaround: a quarter more, and what an adapter's timing varies.
constexpr int TurnaroundMarginMs = 10;
// Every instrument answers this address besides its own.
constexpr std::uint8_t AnyAddress = 255;

std::uint8_t functionOf(std::span<const std::uint8_t> frame) {
    return frame.size() > 1 ? frame[1] & static_cast<std::uint8_t>(~ExceptionFlag) : 0;
}

} // namespace

Line::Line(TimerSource& timers, std::function<void(std::vector<ReceivedFrame>)> endedByTime,
           std::function<void(const ReceivedFrame&)> discarded)
    : timers_(timers), endedByTime_(std::move(endedByTime)), store_(std::move(discarded)),
      deadline_(timers.makeTimer([this] { deadlinePassed(); })) {}

Line::~Line() = default;

// What was learned belongs to the instrument at these settings: it holds over a close and an
// open, but not over a change of the line.
void Line::setCharacterTimeMs(double ms) {
    if (ms != times_.characterMs()) {
        turnarounds_.clear();
    }
    times_ = LineTimes(ms, times_.responseTimeoutMs());
}

void Line::setResponseTimeoutMs(int ms) {
    times_ = LineTimes(times_.characterMs(), ms);
}

void Line::opened() {
    forget();
    enter(State::Idle, 0);
}

void Line::closed() {
    forget();
    enter(State::Closed, 0);
}

// Nothing waits and nothing is expected; what was learned of the instrument stays.
void Line::forget() {
    store_.reset();
    arriving_.reset();
    pendingRequest_.clear();
    sent_.clear();
    answered_ = true;
    freeToTell_ = false;
    endedLateAnswerOf_.reset();
}

void Line::sent(std::span<const std::uint8_t> request) {
    if (arriving_) {
        end();
        endedLateAnswerOf_.reset();
    }
    pendingRequest_.assign(request.begin(), request.end());
    sent_.push_back({pendingRequest_, timers_.nowMs(), std::exchange(nextTurnaroundMs_, 0)});
    if (sent_.size() > RequestsRemembered) {
        sent_.pop_front();
    }
    answered_ = false;
    freeToTell_ = false;
    // A link without line time is never held by time: only a frame arriving holds it.
    const int holdMs = firstByteHoldMs(sent_.back());
    if (holdMs > 0) {
        enter(State::AwaitingAnswer, holdMs);
    } else {
        enter(State::Idle, 0);
    }
}

Line::Appended Line::arrived(std::span<const std::uint8_t> bytes) {
    Appended appended;
    for (const std::uint8_t byte : bytes) {
        if (!arriving_) {
            begin();
        }
        if (!sent_.empty()) {
            sent_.back().heard = true;
        }
        appended.kept += store_.push(byte) ? 1 : 0;
        ArrivingFrame& frame = *arriving_;
        if (frame.bytes.size() < MostFrameBytesJudged) {
            frame.bytes.push_back(byte);
        }
        if (!frame.expected && frame.bytes.size() <= 3) {
            frame.expected = expectedFrameLength(frame.request, frame.bytes);
        }
        if (frame.expected && frame.bytes.size() >= *frame.expected) {
            ReceivedFrame ended = end();
            afterFrame(ended);
            appended.ended.push_back(std::move(ended));
        }
    }
    if (arriving_) {
        armReceiving();
    }
    return appended;
}

void Line::announce(const std::vector<ReceivedFrame>& ended) {
    for (const ReceivedFrame& frame : ended) {
        emit frameEnded(frame);
    }
    if (std::exchange(turnaroundToTell_, false)) {
        emit turnaroundLearned(*turnaroundMs());
    }
    if (std::exchange(freeToTell_, false) && state_ == State::Idle) {
        emit free();
    }
}

int Line::msLeft() const {
    if (!deadline_->isActive()) {
        return 0;
    }
    return static_cast<int>(std::max<qint64>(0, deadlineAtMs_ - timers_.nowMs()));
}

std::optional<int> Line::turnaroundMs() const {
    if (turnarounds_.empty()) {
        return std::nullopt;
    }
    return static_cast<int>(*std::ranges::max_element(turnarounds_));
}

std::optional<int> Line::turnaroundAllowanceMs() const {
    const auto longest = turnaroundMs();
    if (!longest) {
        return std::nullopt;
    }
    return std::max(LineTimes::FastTurnaroundMs, *longest + *longest / 4 + TurnaroundMarginMs);
}

void Line::enter(State next, int deadlineMs) {
    state_ = next;
    if (deadlineMs > 0) {
        deadlineAtMs_ = timers_.nowMs() + deadlineMs;
        deadline_->start(deadlineMs);
    } else {
        deadline_->stop();
    }
}

void Line::becomeIdle() {
    enter(State::Idle, 0);
    freeToTell_ = true;
}

void Line::deadlinePassed() {
    if (state_ == State::Receiving) {
        endByTime();
        return;
    }
    becomeIdle();
    announce({});
}

// The first frame after a request answers it; any later one follows no request.
void Line::begin() {
    // Built explicitly: clang 14 does not take a nested class with member initialisers for
    // default-constructible inside the class that encloses it.
    arriving_.emplace(ArrivingFrame{});
    arriving_->request = std::exchange(pendingRequest_, {});
    arriving_->beganMs = timers_.nowMs();
    arriving_->lateAnswerOf = lateAnswerOf(arriving_->beganMs);
    store_.beginFrame(arriving_->request);
    freeToTell_ = false;
    enter(State::Receiving, 0);
}

// A request's own frame coming back (an echoing line) is followed by the answer to it.
ReceivedFrame Line::end() {
    ArrivingFrame frame = std::move(*arriving_);
    arriving_.reset();
    const bool headLost = store_.arrivingHeadLost();
    FrameVerdict verdict = headLost ? FrameVerdict{FrameKind::Tail, 0, frame.request}
                                    : judgeFrame(frame.bytes, frame.request);
    const FrameRole role =
        headLost ? FrameRole::Stray
                 : frameRole(frame.request, frame.bytes, frame.lateAnswerOf.has_value());
    store_.endFrame(verdict);
    endedLateAnswerOf_ = role == FrameRole::LateAnswer ? frame.lateAnswerOf : std::nullopt;
    if (role == FrameRole::OwnEcho && pendingRequest_.empty()) {
        pendingRequest_ = frame.request;
    }
    lastFrameEndedMs_ = timers_.nowMs();
    return {std::move(frame.bytes), std::move(verdict), role, frame.beganMs};
}

void Line::endByTime() {
    if (!arriving_) {
        return;
    }
    ReceivedFrame ended = end();
    afterFrame(ended);
    endedByTime_({std::move(ended)});
}

// Once the request is answered, only its pacing is left; until then, whatever came answers
// nothing and the answer may still follow it.
void Line::afterFrame(const ReceivedFrame& frame) {
    learn(frame);
    answered_ = answered_ || endsTheTurn(frame.role);
    const int ms = answered_ ? settlingMs() : answerMayFollowMs();
    if (ms > 0) {
        enter(answered_ ? State::Settling : State::AnswerMayFollow, ms);
    } else {
        becomeIdle();
    }
}

// The frame is ended by its length, by going quiet longer than an adapter's gaps, or by the
// flood bound; a frame that tells its length is never cut by the bound, however slowly it
// trickles in: cut, its rest would lead the next reply, and the next.
void Line::armReceiving() {
    const ArrivingFrame& frame = *arriving_;
    if (frame.expected) {
        enter(State::Receiving, times_.interCharacterTimeoutShortOfLengthMs());
        return;
    }
    const qint64 floodLeft = frame.beganMs + times_.floodBoundMs() - timers_.nowMs();
    enter(State::Receiving,
          static_cast<int>(std::clamp<qint64>(floodLeft, 1, times_.interCharacterTimeoutMs())));
}

// Until the answer's first byte is due. Before the instrument was heard the panel holds the
// line for the exchange's line time, as it always has; searching, for a fast instrument's
// turnaround.
int Line::turnHoldMs(const SentRequest& request) const {
    const std::size_t requestBytes = request.bytes.size();
    const auto allowance = request.turnaroundMs > 0 ? std::optional<int>(request.turnaroundMs)
                                                    : turnaroundAllowanceMs();
    const int turnaroundMs = allowance.value_or(LineTimes::FastTurnaroundMs + networkDelayMs_);
    const int firstByteMs =
        times_.firstByteDueMs(requestBytes, turnaroundMs) - LineTimes::AdapterLatencyMs;
    if (pace_ == Pace::FirstByte) {
        return firstByteMs;
    }
    const int exchangeMs = times_.exchangeMs(requestBytes, answerLength(request.bytes));
    return allowance || networkDelayMs_ > 0 ? std::max(exchangeMs, firstByteMs) : exchangeMs;
}

int Line::firstByteHoldMs(const SentRequest& request) const {
    if (!times_.timed()) {
        return 0;
    }
    return turnHoldMs(request) + LineTimes::AdapterLatencyMs;
}

// A write's answer keeps the rest of the write's line time, so that writes keep their
// pacing and a write's own echo on a line not yet known to echo cannot free it early.
int Line::settlingMs() const {
    if (sent_.empty()) {
        return 0;
    }
    const SentRequest& request = sent_.back();
    qint64 until = 0;
    if (pace_ == Pace::FirstByte) {
        until = lastFrameEndedMs_ + times_.interFrameSilenceMs();
    } else if (functionOf(request.bytes) == WriteSingleRegister) {
        until =
            request.sentMs + times_.exchangeMs(request.bytes.size(), answerLength(request.bytes));
    }
    return static_cast<int>(std::max<qint64>(0, until - timers_.nowMs()));
}

// The answer may still be on its way behind what came: until its first byte is due, and
// as long as a reply short of its end may stay quiet.
int Line::answerMayFollowMs() const {
    if (sent_.empty()) {
        return 0;
    }
    const SentRequest& request = sent_.back();
    const qint64 until =
        std::max(request.sentMs + (times_.timed() ? turnHoldMs(request) : 0),
                 lastFrameEndedMs_ + times_.interCharacterTimeoutShortOfLengthMs());
    return static_cast<int>(std::max<qint64>(0, until - timers_.nowMs()));
}

// A request asked again because it got nothing back in its time (a poll each tick) is
// answered no sooner than the instrument turns round: a frame that begins within half the
// turnaround it was found to take is a late answer, to the oldest of the same requests before
// that heard nothing (on a 2-wire bus, spoilt by the next). Before the instrument was heard
// nothing tells a late answer from a prompt one.
std::optional<std::size_t> Line::lateAnswerOf(qint64 beganMs) const {
    const auto turnaround = turnaroundMs();
    if (!turnaround || sent_.size() < 2 || !arriving_ || arriving_->request.empty()) {
        return std::nullopt;
    }
    const SentRequest& last = sent_.back();
    if (beganMs >=
        last.sentMs + times_.lineMs(static_cast<double>(last.bytes.size())) + *turnaround / 2) {
        return std::nullopt;
    }
    // Only the same request asked again is told apart by time alone; an answer to another
    // address or function shows whose it is by what it carries.
    const auto sameRequest = [&](const SentRequest& request) {
        return std::ranges::equal(request.bytes, last.bytes);
    };
    std::optional<std::size_t> oldest;
    for (std::size_t i = sent_.size() - 1; i-- > 0;) {
        if (sent_[i].heard || !sameRequest(sent_[i]) ||
            beganMs - sent_[i].sentMs > times_.responseTimeoutMs()) {
            break;
        }
        oldest = i;
    }
    return oldest;
}

// An answer tells the instrument's turnaround from the end of its request; a late answer to
// an earlier request tells it from that request's end, which is what makes the wait longer
// at once. An instrument answers with its own address, so a reply carrying another address
// than the one asked (all instruments answer 255) answers the last request to its address.
void Line::learn(const ReceivedFrame& frame) {
    if (!times_.timed() || sent_.empty() || frame.bytes.size() < 2) {
        return;
    }
    const std::uint8_t function = functionOf(frame.bytes);
    const std::uint8_t address = frame.bytes[0];
    auto answers = [&](const SentRequest& request) {
        return functionOf(request.bytes) == function &&
               (request.bytes[0] == address || request.bytes[0] == AnyAddress);
    };
    // A frame that began too soon is taken for the answer to the oldest request that heard
    // nothing only if it can answer it: a read's reply never answers a write.
    const SentRequest* answered = nullptr;
    if (const auto late = std::exchange(endedLateAnswerOf_, std::nullopt);
        late && answers(sent_[*late])) {
        answered = &sent_[*late];
    } else if (endsTheTurn(frame.role) || frame.role == FrameRole::LateAnswer) {
        for (auto it = sent_.rbegin(); it != sent_.rend(); ++it) {
            const bool current = it == sent_.rbegin();
            if (current && frame.role == FrameRole::LateAnswer) {
                continue;
            }
            if (answers(*it)) {
                answered = &*it;
                break;
            }
        }
    }
    if (answered == nullptr) {
        return;
    }
    const qint64 requestEndMs =
        answered->sentMs + times_.lineMs(static_cast<double>(answered->bytes.size()));
    noteTurnaround(std::max<qint64>(0, frame.beganMs - requestEndMs));
}

void Line::noteTurnaround(qint64 ms) {
    const auto before = turnaroundMs();
    turnarounds_.push_back(ms);
    if (turnarounds_.size() > TurnaroundsRemembered) {
        turnarounds_.pop_front();
    }
    turnaroundToTell_ = turnaroundToTell_ || turnaroundMs() != before;
}

} // namespace tirno
