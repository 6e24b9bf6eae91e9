#include "simulator.h"

#include "hex_text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <ctime>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace tirno::sim {
namespace {

constexpr std::uint16_t FactoryDisplayTop = 3000; // DS_H: over-range above 3000.0
constexpr std::uint16_t FallbackBaudCode = 3;     // 9600
constexpr auto PeerReadLimit = std::chrono::seconds{2};
constexpr auto PeerReadCheck = std::chrono::milliseconds{5};
constexpr auto PeerHandOverTime = std::chrono::milliseconds{100};

InstrumentSettings factorySettings(const SimOptions& options) {
    InstrumentSettings settings;
    settings.dsHigh = FactoryDisplayTop;
    settings.address = options.address;
    settings.baudCode = FallbackBaudCode;
    const auto code = std::ranges::find(BaudRateByCode, options.baud.value_or(0));
    if (code != BaudRateByCode.end()) {
        settings.baudCode = static_cast<std::uint16_t>(code - BaudRateByCode.begin() + 1);
    }
    return settings;
}

LineTiming lineTiming(const SimOptions& options) {
    LineTiming timing;
    if (options.baud) {
        timing.byteTime = LineTiming::characterTime(*options.baud, options.bitsPerCharacter);
    }
    timing.turnaround = options.turnaround;
    return timing;
}

timespec toTimespec(SimClock::duration wait) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait);
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(wait - seconds);
    return {static_cast<std::time_t>(seconds.count()), static_cast<long>(nanoseconds.count())};
}

} // namespace

Simulator::Simulator(const SimOptions& options, std::uint32_t seed, SimClock::time_point start)
    : instrument_(factorySettings(options), seed, start), slave_(instrument_),
      shaper_(options.fault, lineTiming(options).byteTime, seed + 1),
      schedule_(lineTiming(options)), log_(options.verbose, start), faultMode_(options.fault.mode),
      hangupAfter_(options.hangupAfter) {}

ServeOutcome Simulator::run(ServedLine& line, const StopSignals& signals) {
    std::array<std::uint8_t, 4096> buffer{};
    while (!signals.stopRequested()) {
        if (writeDue(line, SimClock::now())) {
            lingerForPeer(line, signals);
            return ServeOutcome::HungUp;
        }
        pollfd watched{line.fd(), POLLIN, 0};
        const auto due = schedule_.nextDue();
        timespec wait{};
        if (due) {
            wait = toTimespec(std::max(*due - SimClock::now(), SimClock::duration::zero()));
        }
        if (::ppoll(&watched, 1, due ? &wait : nullptr, signals.waitMask()) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return ServeOutcome::LineFailed;
        }
        if ((watched.revents & POLLIN) != 0) {
            const ssize_t count = ::read(line.fd(), buffer.data(), buffer.size());
            if (count > 0) {
                takeRequests({buffer.data(), static_cast<std::size_t>(count)}, SimClock::now());
            } else if (count == 0 || (errno != EAGAIN && errno != EINTR)) {
                return ServeOutcome::LineFailed;
            }
        } else if ((watched.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            return ServeOutcome::LineFailed;
        }
    }
    return ServeOutcome::Stopped;
}

void Simulator::takeRequests(std::span<const std::uint8_t> received, SimClock::time_point now) {
    const std::vector<RequestFrame> frames = framer_.feed(received);
    if (const auto skipped = framer_.takeSkipped(); !skipped.empty()) {
        log_.write(now, "skipped " + toHexText(skipped));
    }
    for (const RequestFrame& request : frames) {
        const SimClock::time_point requestEnd = schedule_.requestArrived(request.size(), now);
        log_.write(now, "rx " + toHexText(request));
        const auto answer = slave_.answer(request, now);
        if (!answer) {
            log_.write(now, "not for this instrument (address " + std::to_string(request[0]) +
                                "): no answer");
            continue;
        }
        const auto shaped = shaper_.shape(*answer);
        if (shaped.spoiled) {
            log_.write(now, "fault " + std::string(nameOf(faultMode_)) + " applied");
        }
        schedule_.add(shaped.plan, requestEnd);
    }
}

bool Simulator::writeDue(ServedLine& line, SimClock::time_point now) {
    for (const DueChunk& chunk : schedule_.takeDue(now)) {
        const ssize_t written = ::write(line.fd(), chunk.bytes.data(), chunk.bytes.size());
        const std::size_t taken = written > 0 ? static_cast<std::size_t>(written) : 0;
        log_.write(now, "tx " + toHexText(std::span(chunk.bytes).first(taken)));
        if (taken < chunk.bytes.size()) {
            // Like a real line, this one keeps nothing for a receiver that does not read.
            log_.write(now, "line full: " + std::to_string(chunk.bytes.size() - taken) +
                                " bytes dropped");
        }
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
        if (!waiting && (seenWaiting || SimClock::now() >= writtenAt + PeerHandOverTime)) {
            break;
        }
        ::ppoll(nullptr, 0, &check, signals.waitMask());
    }
    log_.write(SimClock::now(), "hanging up");
}

} // namespace tirno::sim
