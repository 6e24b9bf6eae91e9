#include "simulator.h"

#include "framing_mismatch.h"
#include "protocol/hex_text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <ctime>
#include <limits>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <utility>

namespace tirno::sim {
namespace {

constexpr std::uint16_t FactoryDisplayTop = 3000; // DS_H: over-range above 3000.0
constexpr std::uint16_t FallbackBaudCode = 3;     // 9600
// How lingerForPeer() waits: 2 s at most, looking every 5 ms, and 100 ms before a queue that has
// looked empty all along counts as read.
constexpr auto PeerReadLimit = std::chrono::seconds{2};
constexpr auto PeerReadCheck = std::chrono::milliseconds{5};
constexpr auto PeerHandOverTime = std::chrono::milliseconds{100};

// The baud code is the rate's place in BaudRateByCode counted from 1. A rate missing from the
// table, or the 0 that stands for no rate given, keeps the fallback code.
InstrumentSettings factorySettings(const SimOptions& options) {
    InstrumentSettings settings;
    settings.dsHigh = FactoryDisplayTop;
    settings.address = options.address;
    settings.baudCode = FallbackBaudCode;
    // The instrument's own line settings win over the emulated rate when both are given.
    const int baud = options.line ? options.line->baud : options.baud.value_or(0);
    const auto code = std::ranges::find(BaudRateByCode, baud);
    if (code != BaudRateByCode.end()) {
        settings.baudCode = static_cast<std::uint16_t>(code - BaudRateByCode.begin() + 1);
    }
    return settings;
}

// Line time is emulated only with --baud. At 9600 baud a character of 10 bits takes about 1.04 ms,
// one of 11 bits about 1.15 ms.
LineTiming lineTiming(const SimOptions& options) {
    LineTiming timing;
    if (options.baud) {
        constexpr int EightNoneOne = 10;
        const int bits = options.line ? options.line->bitsPerCharacter()
                                      : options.bitsPerCharacter.value_or(EightNoneOne);
        timing.byteTime = LineTiming::characterTime(*options.baud, bits);
    }
    timing.turnaround = options.turnaround;
    return timing;
}

// Without --pieces the limit is the largest size there is, so the schedule cuts nothing.
std::size_t largestChunk(const SimOptions& options) {
    return options.pieces ? options.pieces->bytes : std::numeric_limits<std::size_t>::max();
}

// A gap that was asked for wins. With --baud the pieces already have due times of their own and
// need no extra gap; without it 1 ms keeps them apart.
SimClock::duration handOverGap(const SimOptions& options) {
    constexpr std::chrono::milliseconds UntimedGap{1};
    if (!options.pieces) {
        return SimClock::duration::zero();
    }
    return options.pieces->gap.value_or(options.baud ? std::chrono::milliseconds{0} : UntimedGap);
}

// Splits the wait into whole seconds and the rest: 1.5 s becomes {1, 500000000}. The wait must not
// be negative, as ppoll() refuses such a timeout.
timespec toTimespec(SimClock::duration wait) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait);
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(wait - seconds);
    return {static_cast<std::time_t>(seconds.count()), static_cast<long>(nanoseconds.count())};
}

} // namespace

// Members are built in the order the class declares them, so `instrument_` exists before `slave_`
// takes it. The shaper gets the next seed, which keeps a run repeatable without giving both the
// same one.
Simulator::Simulator(const SimOptions& options, std::uint32_t seed, SimClock::time_point start)
    : instrument_(factorySettings(options), seed, start, options.driftUnits * 10),
      slave_(instrument_, !options.ignoreCommonAddress),
      shaper_(options.fault, lineTiming(options).byteTime, seed + 1),
      schedule_(lineTiming(options), largestChunk(options)), handOver_(handOverGap(options)),
      log_(options.verbose, start), byteTime_(lineTiming(options).byteTime), echo_(options.echo),
      duplex_(options.duplex), faultMode_(options.fault.mode), instrumentFormat_(options.line),
      hangupAfter_(options.hangupAfter) {
    for (const std::uint16_t registerNumber : options.ignoredWrites) {
        instrument_.ignoreWritesTo(registerNumber);
    }
    // Without line time there is no silence to measure: the frames are then found by CRC.
    if (options.frameBySilence && options.baud) {
        silenceFramer_.emplace(byteTime_);
    }
}

// Each pass writes what is due, then serves a frame that silence has closed, and only then sleeps.
// Stop signals are blocked outside ppoll(), so one that arrives during a pass is noticed at the
// next wait.
ServeOutcome Simulator::run(ServedLine& line, const StopSignals& signals) {
    std::array<std::uint8_t, 4096> buffer{};
    while (!signals.stopRequested()) {
        if (writeDue(line, SimClock::now())) {
            lingerForPeer(line, signals);
            return ServeOutcome::HungUp;
        }
        if (silenceFramer_) {
            if (const auto frame = silenceFramer_->takeClosed(SimClock::now())) {
                // The collision mark belongs to the frame just closed; the exchange clears it for
                // the next one.
                takeSilenceFrame(*frame, std::exchange(openFrameHeardWhileAnswering_, false),
                                 SimClock::now());
                // Back to the top, because the answer just scheduled may already be due.
                continue;
            }
        }
        pollfd watched{line.fd(), POLLIN, 0};
        const auto due = nextWake();
        timespec wait{};
        if (due) {
            // A moment already past becomes a zero wait, so ppoll() still looks at the line but
            // does not sleep. With nothing due the timeout is null and only the line or a signal
            // ends the wait.
            wait = toTimespec(std::max(*due - SimClock::now(), SimClock::duration::zero()));
        }
        if (::ppoll(&watched, 1, due ? &wait : nullptr, signals.waitMask()) < 0) {
            if (errno == EINTR) {
                // A signal ended the wait; the loop condition decides whether it was one that
                // stops the run.
                continue;
            }
            return ServeOutcome::LineFailed;
        }
        // Input is tested before hangup, so bytes that arrived ahead of a hangup are still read
        // and served.
        if ((watched.revents & POLLIN) != 0) {
            const ssize_t count = ::read(line.fd(), buffer.data(), buffer.size());
            if (count > 0) {
                // Taken at each read, before the requests are served, since the panel may change
                // its settings between requests.
                panelFormat_ = line.peerFormat();
                takeRequests({buffer.data(), static_cast<std::size_t>(count)}, SimClock::now());
            } else if (count == 0 || (errno != EAGAIN && errno != EINTR)) {
                // Zero bytes means the line has ended. EAGAIN and EINTR are harmless and lead to
                // another pass.
                return ServeOutcome::LineFailed;
            }
        } else if ((watched.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            return ServeOutcome::LineFailed;
        }
    }
    return ServeOutcome::Stopped;
}

void Simulator::takeRequests(std::span<const std::uint8_t> received, SimClock::time_point now) {
    if (silenceFramer_) {
        takeTimedBytes(received, now);
        return;
    }
    // Each byte read takes its own character time on the emulated line, and on a 2-wire bus
    // each one that meets an answer there collides with it, whether it belongs to a request,
    // to the first piece of one or to noise.
    const SimClock::time_point readEnd = schedule_.requestArrived(received.size(), now);
    SimClock::time_point byteStart =
        readEnd - byteTime_ * static_cast<SimClock::rep>(received.size());
    for (const std::uint8_t& byte : received) {
        const SimClock::time_point byteEnd = byteStart + byteTime_;
        ++bytesRead_;
        if (lostInCollision(byteStart, byteEnd, now)) {
            lastLostByte_ = bytesRead_;
        }
        for (const RequestFrame& request : framer_.feed({&byte, 1})) {
            logSkipped(now);
            takeFrame(request, byteEnd, now);
        }
        byteStart = byteEnd;
    }
    logSkipped(now);
}

void Simulator::takeFrame(const RequestFrame& request, SimClock::time_point requestEnd,
                          SimClock::time_point now) {
    log_.write(now, "rx " + toHexText(request));
    if (echo_) {
        schedule_.addEcho({request.begin(), request.end()}, requestEnd);
    }
    // The frame is the last bytes read; it is lost when one of them was.
    if (lastLostByte_ > bytesRead_ - static_cast<long>(request.size())) {
        log_.write(now, "heard while answering: ignored");
        return;
    }
    answer(request, requestEnd, now);
}

void Simulator::logSkipped(SimClock::time_point now) {
    if (const auto skipped = framer_.takeSkipped(); !skipped.empty()) {
        log_.write(now, "skipped " + toHexText(skipped));
    }
}

void Simulator::takeTimedBytes(std::span<const std::uint8_t> received, SimClock::time_point now) {
    const TimedBytes heard = silenceFramer_->feed(received, now);
    if (const auto closed = silenceFramer_->takeClosed(now)) {
        // The frame before these bytes is served first: its answer may be what they meet.
        takeSilenceFrame(*closed, std::exchange(openFrameHeardWhileAnswering_, false), now);
    }
    if (echo_) {
        schedule_.addEcho(heard.bytes, heard.end);
    }
    if (lostInCollision(heard.start, heard.end, now)) {
        // Stays set until the open frame closes: one colliding read loses the whole frame, even if
        // its other bytes came in a quiet moment.
        openFrameHeardWhileAnswering_ = true;
    }
}

void Simulator::takeSilenceFrame(const TimedBytes& frame, bool heardWhileAnswering,
                                 SimClock::time_point now) {
    log_.write(now, "rx " + toHexText(frame.bytes));
    if (heardWhileAnswering) {
        log_.write(now, "heard while answering: ignored");
        return;
    }
    // Every request this instrument knows is one 8-byte frame; anything else between two
    // silences is what a master's back-to-back requests or noise make of the line.
    RequestFramer check;
    const std::vector<RequestFrame> found = check.feed(frame.bytes);
    if (frame.bytes.size() != std::tuple_size_v<RequestFrame> || found.size() != 1) {
        log_.write(now, "bad frame of " + std::to_string(frame.bytes.size()) +
                            " bytes between silences: ignored");
        return;
    }
    // A slave knows the frame has ended only once the silence after it has passed.
    answer(found.front(), frame.end + SilenceFramer::frameGap(byteTime_), now);
}

bool Simulator::lostInCollision(SimClock::time_point start, SimClock::time_point end,
                                SimClock::time_point now) {
    if (duplex_ == DuplexMode::Full || !schedule_.transmittingDuring(start, end)) {
        return false;
    }
    if (duplex_ == DuplexMode::Garble && schedule_.garble(start, end)) {
        log_.write(now, "collision: the rest of the answer on the line garbled");
    }
    return true;
}

void Simulator::answer(const RequestFrame& request, SimClock::time_point requestEnd,
                       SimClock::time_point now) {
    // Formats are compared only when both are known; otherwise they count as the same.
    const FormatMatch match = instrumentFormat_ && panelFormat_
                                  ? compareFormats(*panelFormat_, *instrumentFormat_)
                                  : FormatMatch::Same;
    // This comes before the slave sees the request, so a write sent at the wrong speed changes
    // nothing. With other framing the request is carried out and only its answer suffers.
    if (match == FormatMatch::OtherSpeed) {
        log_.write(now, "sent at " + toText(*panelFormat_) + ", another speed than " +
                            toText(*instrumentFormat_) + ": heard as garbage, no answer");
        return;
    }
    const auto answer = slave_.answer(request, now);
    if (!answer) {
        log_.write(now, "not for this instrument (address " + std::to_string(request[0]) +
                            "): no answer");
        return;
    }
    auto shaped = shaper_.shape(*answer);
    if (shaped.spoiled) {
        log_.write(now, "fault " + std::string(nameOf(faultMode_)) + " applied");
    }
    if (match == FormatMatch::OtherFraming) {
        // The instrument heard the request (a receiver at the right speed copes with the
        // other frame), but the panel's receiver cuts the answer in its own frame.
        shaped.plan = garbledByFraming(shaped.plan, *instrumentFormat_, *panelFormat_);
        log_.write(now, "answer in " + toText(*instrumentFormat_) + " taken by the panel as " +
                            toText(*panelFormat_) + ": garbled");
    }
    // Timed from the request's end on the emulated line, not from the moment it was read, so the
    // turnaround starts where the line fell silent.
    schedule_.add(shaped.plan, requestEnd);
}

// The earliest of three moments: a chunk due in the schedule, one due in the hand-over, the end of
// an open frame. A source left out here would be served late, when something else woke the loop.
std::optional<SimClock::time_point> Simulator::nextWake() const {
    auto wake = schedule_.nextDue();
    if (const auto handOver = handOver_.nextDue()) {
        wake = wake ? std::min(*wake, *handOver) : *handOver;
    }
    if (const auto frameEnd = silenceFramer_ ? silenceFramer_->openFrameEndsAt() : std::nullopt) {
        wake = wake ? std::min(*wake, *frameEnd) : *frameEnd;
    }
    return wake;
}

bool Simulator::writeDue(ServedLine& line, SimClock::time_point now) {
    // Chunks pass through the hand-over even without pieces; its gap is then zero.
    handOver_.take(schedule_.takeDue(now));
    for (const DueChunk& chunk : handOver_.takeDue(now)) {
        const ssize_t written = ::write(line.fd(), chunk.bytes.data(), chunk.bytes.size());
        // A failed write counts as nothing taken, so the whole chunk is logged as dropped.
        const std::size_t taken = written > 0 ? static_cast<std::size_t>(written) : 0;
        log_.write(now, (chunk.isEcho ? "echo " : "tx ") +
                            toHexText(std::span(chunk.bytes).first(taken)));
        if (taken < chunk.bytes.size()) {
            // Like a real line, this one keeps nothing for a receiver that does not read.
            log_.write(now, "line full: " + std::to_string(chunk.bytes.size() - taken) +
                                " bytes dropped");
        }
        // Only an answer's last chunk counts, and echoes are not marked as one. With a limit of 2
        // the second such chunk returns true at once, and chunks after it in this batch stay
        // unwritten.
        if (chunk.endsAnswer && hangupAfter_ && ++answersWritten_ >= *hangupAfter_) {
            return true;
        }
    }
    return false;
}

void Simulator::lingerForPeer(const ServedLine& line, const StopSignals& signals) const {
    // Closing a pseudo-terminal throws away what the panel has not read yet, and the last
    // answer is part of what a hangup test looks at. The kernel hands written bytes on to
    // the reading side a moment later, so an empty queue right after the write proves
    // nothing: it counts only once it has been seen filled, or after a settling time.
    const auto writtenAt = SimClock::now();
    const timespec check = toTimespec(PeerReadCheck);
    bool seenWaiting = false;
    while (SimClock::now() < writtenAt + PeerReadLimit && !signals.stopRequested()) {
        const bool waiting = line.unreadByPeer() > 0;
        seenWaiting |= waiting;
        // A queue seen filled at 5 ms and empty at 10 ms ends the wait at 10 ms; one that looks
        // empty throughout ends it at about 100 ms.
        if (!waiting && (seenWaiting || SimClock::now() >= writtenAt + PeerHandOverTime)) {
            break;
        }
        ::ppoll(nullptr, 0, &check, signals.waitMask());
    }
    log_.write(SimClock::now(), "hanging up");
}

} // namespace tirno::sim
