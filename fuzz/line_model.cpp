#include "line_model.h"

#include <algorithm>
#include <cmath>

namespace tirno::fuzzing {
namespace {

constexpr double LatencyTimerMs = 16;
constexpr double FramePauseCharacters = 3.5;
constexpr double SilenceCharacters = 2 * 3.5;
constexpr qint64 TurnaroundMs = 5;
// The longest a framer may wait on a frame short of its length: a full USB packet of 64
// characters filling at the line's speed, past the 20 ms a master allows an adapter (its
// 16 ms latency timer and what its timing varies).
constexpr double UsbPacketCharacters = 64;
constexpr qint64 AdapterAllowanceMs = 20;
// A flood is cut after twice the line time of the longest RTU frame (256 characters), and
// 100 ms more.
constexpr double LongestFrameCharacters = 256;
constexpr qint64 FloodMarginMs = 100;
// The panel's response time-out as it starts: no answer is waited for longer.
constexpr qint64 ResponseTimeoutMs = 1000;
// A late answer is told from its request only among this many recent requests.
constexpr std::uint64_t RequestsRecalled = 8;
// A line that never hears an echo leaves frames sent expected back: only the newest are.
constexpr std::size_t MostEchoesDue = 16;
constexpr std::size_t RequestLength = 8;
constexpr std::size_t ExceptionLength = 5;
constexpr std::uint8_t ExceptionFlag = 0x80;
constexpr std::uint8_t ReadFunction = 0x03;
constexpr std::uint8_t WriteFunction = 0x06;
constexpr std::uint8_t AnyAddress = 255;
// Enough of a frame to tell a request come back.
constexpr std::size_t BytesKept = 16;

// The length a frame announces by itself: a function of the panel's (read or write) with or
// without the exception bit; anything else announces nothing.
std::optional<std::size_t> ownLength(std::span<const std::uint8_t> head) {
    const std::uint8_t function = head[1] & static_cast<std::uint8_t>(~ExceptionFlag);
    if (function != ReadFunction && function != WriteFunction) {
        return std::nullopt;
    }
    if ((head[1] & ExceptionFlag) != 0) {
        return ExceptionLength;
    }
    if (function == WriteFunction) {
        return RequestLength;
    }
    if (head.size() < 3) {
        return std::nullopt;
    }
    return 5 + std::size_t{head[2]};
}

// The length a frame announces, from the request it follows and its first bytes: a read of
// n registers is answered by 5 + 2n bytes, a write by its 8-byte echo, either by a 5-byte
// exception; a read request come back is told by its third byte (a reply holds its byte
// count there). A frame of the other function the panel uses (a late answer to the request
// before), or one answering nothing, tells its length by its own function code; noise after
// a request is framed as its answer.
std::optional<std::size_t> announcedLength(std::span<const std::uint8_t> request,
                                           std::span<const std::uint8_t> head) {
    if (head.size() < 2) {
        return std::nullopt;
    }
    if (request.size() != RequestLength) {
        return ownLength(head);
    }
    if (head[1] == (request[1] | ExceptionFlag)) {
        return ExceptionLength;
    }
    if (head[1] != request[1]) {
        if (head[1] == ReadFunction && head.size() < 3) {
            return std::nullopt;
        }
        if (const auto own = ownLength(head)) {
            return own;
        }
    }
    if (request[1] == WriteFunction) {
        return RequestLength;
    }
    if (request[1] == ReadFunction && head.size() >= 3) {
        if (std::equal(head.begin(), head.begin() + 3, request.begin())) {
            return RequestLength;
        }
        return 5 + 2 * (std::size_t{request[4]} * 256 + request[5]);
    }
    return std::nullopt;
}

// A frame of the other function the panel uses than its request's (a write's answer or an
// exception to a write after a poll, a reply or an exception to a poll after a write) is a
// late answer to the request before: no answer to a request of one function carries the
// other.
bool lateAnswerOfOtherFunction(std::span<const std::uint8_t> request,
                               std::span<const std::uint8_t> head) {
    if (request.size() != RequestLength || head.size() < 2) {
        return false;
    }
    const std::uint8_t function = head[1] & static_cast<std::uint8_t>(~ExceptionFlag);
    return (function == ReadFunction || function == WriteFunction) && function != request[1];
}

} // namespace

LineModel::LineModel(double characterMs, EchoMode echo)
    : characterMs_(characterMs), echo_(echo),
      holdMs_(LatencyTimerMs + FramePauseCharacters * characterMs),
      silenceMs_(static_cast<qint64>(std::ceil(UsbPacketCharacters * characterMs)) +
                 AdapterAllowanceMs + 1),
      boundMs_(static_cast<qint64>(std::ceil(2 * LongestFrameCharacters * characterMs)) +
               FloodMarginMs) {}

// An open line starts afresh: no echo found, nothing expected. What was heard of the
// instrument's turnaround holds: the line settings are the same.
void LineModel::reset() {
    waiting_.clear();
    frameBytesWaiting_ = 0;
    frame_.reset();
    pending_.clear();
    last_.reset();
    lastRead_.reset();
    lastWrite_.reset();
    echoesDue_.clear();
    held_.clear();
    echoSeen_ = false;
    uncertain_ = false;
    endedInPiece_ = false;
}

// A line that echoes (On, or Auto once a poll came back) brings back every frame sent; in
// Auto only a poll can show that it does, since a write's answer is its echo.
void LineModel::expectBack(std::span<const std::uint8_t> request) {
    const bool poll = request.size() > 1 && request[1] == ReadFunction;
    const bool due = echo_ == EchoMode::On || (echo_ == EchoMode::Auto && (echoSeen_ || poll));
    if (!due) {
        return;
    }
    if (echoesDue_.size() == MostEchoesDue) {
        // Bytes held against the oldest still go one way or the other: the next oldest goes.
        echoesDue_.erase(held_.empty() ? echoesDue_.begin() : echoesDue_.begin() + 1);
    }
    echoesDue_.emplace_back(request.begin(), request.end());
}

// What the instrument said, among the bytes on the line: each frame expected back that comes
// whole is dropped; a byte that breaks one off hands on the bytes held with it, and nothing
// sent before is expected back any more.
std::vector<std::uint8_t> LineModel::withoutEchoes(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> said;
    for (const std::uint8_t byte : bytes) {
        if (echoesDue_.empty()) {
            said.push_back(byte);
            continue;
        }
        const std::vector<std::uint8_t>& due = echoesDue_.front();
        if (byte != due[held_.size()]) {
            said.insert(said.end(), held_.begin(), held_.end());
            said.push_back(byte);
            held_.clear();
            echoesDue_.clear();
            continue;
        }
        held_.push_back(byte);
        if (held_.size() == due.size()) {
            held_.clear();
            echoesDue_.pop_front();
            echoSeen_ = true;
        }
    }
    return said;
}

bool LineModel::mayStillArrive(const Frame& frame, qint64 nowMs) const {
    return !pastBound(frame, nowMs) && static_cast<double>(nowMs - frame.lastMs) <= holdMs_;
}

// Only a frame whose length nothing tells is cut by the bound: one that tells its length
// ends by it.
bool LineModel::pastBound(const Frame& frame, qint64 nowMs) const {
    return !frame.expected && nowMs >= frame.startMs + boundMs_;
}

// A frame past its bound or quiet for the longest silence has ended whatever framer is
// used; a byte after a shorter gap, longer than an adapter's, may begin a frame or go on
// with the last one.
void LineModel::settle(qint64 nowMs) {
    if (!frame_) {
        return;
    }
    const qint64 quietMs = nowMs - frame_->lastMs;
    if (pastBound(*frame_, nowMs) || quietMs >= silenceMs_) {
        end();
    } else if (static_cast<double>(quietMs) > holdMs_) {
        // The panel may have ended the frame here and learned from it.
        uncertain_ = true;
        turnaroundMs_.reset();
    }
}

void LineModel::arrived(qint64 nowMs, std::span<const std::uint8_t> bytes) {
    frame(nowMs, withoutEchoes(bytes));
}

void LineModel::frame(qint64 nowMs, std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
        return;
    }
    endedInPiece_ = false;
    settle(nowMs);
    for (const std::uint8_t byte : bytes) {
        if (!frame_) {
            begin(nowMs);
        }
        Frame& frame = *frame_;
        if (waiting_.size() < capacity_) {
            waiting_.push_back(byte);
            ++frameBytesWaiting_;
        }
        ++frame.count;
        if (frame.bytes.size() < BytesKept) {
            frame.bytes.push_back(byte);
        }
        frame.lastMs = nowMs;
        if (!frame.expected && frame.count <= 3) {
            frame.expected = announcedLength(frame.request, frame.bytes);
        }
        if (frame.expected && frame.count >= *frame.expected) {
            end();
            endedInPiece_ = true;
        }
    }
}

void LineModel::begin(qint64 nowMs) {
    frame_.emplace(Frame{}); // explicitly: clang 14 misjudges a nested class's default
                             // constructor inside the class that encloses it
    frame_->startMs = nowMs;
    frame_->lastMs = nowMs;
    frame_->request = std::exchange(pending_, {});
    frameBytesWaiting_ = 0;
}

// A read request come back whole is not the answer: the answer follows it. A late answer of
// the other function answers nothing. Anything else that ends frees the line.
void LineModel::end() {
    const Frame frame = std::move(*frame_);
    frame_.reset();
    frameBytesWaiting_ = 0;
    const bool ownRequest = !frame.headLost && frame.request.size() == RequestLength &&
                            frame.request[1] != WriteFunction && frame.bytes == frame.request;
    if (!frame.request.empty() && !ownRequest) {
        learn(frame);
    }
    if (ownRequest) {
        pending_ = frame.request;
    } else if (last_ &&
               (frame.headLost || !lateAnswerOfOtherFunction(frame.request, frame.bytes))) {
        last_->answered = true;
    }
}

// The first frame after a request that is not the request come back began as long after its
// request's end as the instrument takes; a late answer of the other function, after the
// request of its own function before. An instrument answers with its own address (and every
// instrument answers 255): a frame from another address, or of another function, tells
// nothing of this one. A frame the model cannot judge, or that tells nothing, leaves it not
// knowing: the panel may have learned from it what the model did not.
void LineModel::learn(const Frame& frame) {
    turnaroundMs_.reset();
    if (uncertain_ || frame.headLost || characterMs_ <= 0 || !last_ || frame.bytes.size() < 2) {
        return;
    }
    const std::uint8_t address = frame.bytes[0];
    const auto heardFrom = [&](const Request& request) {
        return request.bytes[0] == address || request.bytes[0] == AnyAddress;
    };
    const Request* answered = nullptr;
    if (lateAnswerOfOtherFunction(frame.request, frame.bytes)) {
        const auto& own =
            (frame.bytes[1] & ~ExceptionFlag) == ReadFunction ? lastRead_ : lastWrite_;
        if (own && own->sequence + RequestsRecalled > last_->sequence && heardFrom(*own)) {
            answered = &*own;
        }
    } else if ((frame.bytes[1] & ~ExceptionFlag) == last_->bytes[1] && heardFrom(*last_)) {
        answered = &*last_;
    }
    if (answered == nullptr) {
        return;
    }
    turnaroundMs_ =
        std::clamp<qint64>(frame.startMs - requestEndMs(*answered), 0, ResponseTimeoutMs);
    if (!last_->answered) {
        last_->busyMs = std::max(last_->busyMs, awaitedMs(*last_));
    }
}

qint64 LineModel::requestEndMs(const Request& request) const {
    return request.sentMs +
           static_cast<qint64>(std::ceil(static_cast<double>(request.bytes.size()) * characterMs_));
}

// Until the answer's first byte may be due, for an instrument heard before.
qint64 LineModel::awaitedMs(const Request& request) const {
    if (!turnaroundMs_) {
        return 0;
    }
    return static_cast<qint64>(
               std::floor(static_cast<double>(request.bytes.size()) * characterMs_)) +
           *turnaroundMs_;
}

qint64 LineModel::lineBusyMs(std::span<const std::uint8_t> request) const {
    if (characterMs_ <= 0) {
        return 0;
    }
    const std::size_t answer = request.size() > 1 && request[1] == ReadFunction ? 105 : 8;
    const double characters = static_cast<double>(request.size() + answer) + SilenceCharacters;
    return static_cast<qint64>(std::floor(characters * characterMs_)) + TurnaroundMs;
}

std::string LineModel::requestBreach(qint64 nowMs) const {
    if (uncertain_) {
        return {};
    }
    if (frame_ && mayStillArrive(*frame_, nowMs)) {
        return "a request went out " + std::to_string(nowMs - frame_->lastMs) +
               " ms after the last byte of a frame still arriving (" +
               std::to_string(frame_->count) + " bytes of " +
               (frame_->expected ? std::to_string(*frame_->expected) : std::string("?")) + ")";
    }
    // A frame quiet for longer than an adapter's gap may have ended as the answer.
    if (last_ && !last_->answered && !frame_ && nowMs < last_->sentMs + last_->busyMs) {
        return "a request went out " + std::to_string(nowMs - last_->sentMs) +
               " ms after the last one, within the " + std::to_string(last_->busyMs) +
               " ms its answer may still take to come" +
               (turnaroundMs_ ? " (the instrument was heard to answer " +
                                    std::to_string(*turnaroundMs_) + " ms after a request)"
                              : std::string(" (the line time of the exchange)")) +
               ", before any answer ended";
    }
    return {};
}

void LineModel::requestSent(qint64 nowMs, std::span<const std::uint8_t> request) {
    frame_.reset();
    frameBytesWaiting_ = 0;
    pending_.assign(request.begin(), request.end());
    if (last_ && last_->bytes.size() > 1) {
        (last_->bytes[1] == ReadFunction ? lastRead_ : lastWrite_) = last_;
    }
    Request sent;
    sent.sentMs = nowMs;
    sent.bytes = pending_;
    sent.sequence = last_ ? last_->sequence + 1 : 0;
    sent.busyMs = std::max(lineBusyMs(request), awaitedMs(sent));
    last_ = std::move(sent);
    expectBack(request);
    uncertain_ = false;
    endedInPiece_ = false;
}

std::string LineModel::inputBreach(qint64 nowMs, bool inArrival) const {
    if (uncertain_ || (inArrival && endedInPiece_) || !frame_ || !mayStillArrive(*frame_, nowMs)) {
        return {};
    }
    return "an input was taken while its frame was still arriving (" +
           std::to_string(frame_->count) + " bytes of " +
           (frame_->expected ? std::to_string(*frame_->expected) : std::string("?")) +
           ", the last " + std::to_string(nowMs - frame_->lastMs) + " ms ago)";
}

std::string LineModel::taken(std::span<const std::uint8_t> input) {
    if (input.size() > waiting_.size() ||
        !std::equal(input.begin(), input.end(), waiting_.begin())) {
        return "an input of " + std::to_string(input.size()) +
               " bytes is not the oldest bytes the line delivered since the buffer was last "
               "emptied (" +
               std::to_string(waiting_.size()) + " wait)";
    }
    const std::size_t older = waiting_.size() - frameBytesWaiting_;
    waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<long>(input.size()));
    if (frame_ && (frameBytesWaiting_ == 0 || input.size() > older)) {
        frame_->headLost = true;
    }
    frameBytesWaiting_ = std::min(frameBytesWaiting_, waiting_.size());
    return {};
}

void LineModel::emptied() {
    waiting_.clear();
    frameBytesWaiting_ = 0;
    if (frame_) {
        frame_->headLost = true;
    }
}

bool LineModel::quietAt(qint64 nowMs) const {
    return !frame_ || !mayStillArrive(*frame_, nowMs);
}

} // namespace tirno::fuzzing
