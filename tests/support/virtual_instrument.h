#pragma once

// The instrument at the far end of a FakeCommFacility, on the test's clock, on a 2-wire
// RS-485 bus: it answers a request after the request's line time and its own turnaround,
// handing the answer over as a USB adapter does (in pieces of a few bytes some milliseconds
// apart, or a byte at a time slower than the line). A request on the pair while it answers
// spoils the answer, as on a real pair: one that arrives while the answer is going out, or
// one still arriving when the answer starts. It answers a poll with a fixed reply and a
// write with the standard echo, or with an exception for a register it refuses, or as a
// script says.

#include "fake_comm_facility.h"
#include "fake_timer_source.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace tirno::testing {

class VirtualInstrument {
public:
    using Script = std::function<std::vector<std::uint8_t>(const std::vector<std::uint8_t>&)>;

    VirtualInstrument(FakeCommFacility& comm, FakeTimerSource& timers);

    // Every answer in pieces of `bytes`, `gapMs` apart; the first piece after the request's
    // and the piece's own line time.
    void handOverInPieces(std::size_t bytes, int gapMs) {
        pieceBytes_ = bytes;
        gapMs_ = gapMs;
    }
    void setPollReply(std::vector<std::uint8_t> reply) { pollReply_ = std::move(reply); }
    // Writes to `registerNumber` are answered with this exception reply instead of the echo.
    void refuseWritesTo(std::uint16_t registerNumber, std::vector<std::uint8_t> exception) {
        refused_ = {registerNumber, std::move(exception)};
    }
    // The answer to each request (empty: none), in place of the reply, echo and refusal.
    void answerAsScripted(Script script) { script_ = std::move(script); }
    void setSilent(bool silent) { silent_ = silent; }
    // The instrument's own delay before it answers, beyond the request's line time.
    void setTurnaroundMs(int ms) { turnaroundMs_ = ms; }

    int requestsHeard() const { return heard_; }
    int repliesSent() const { return repliesSent_; }
    // Requests that arrived while an answer was being handed over (after its first piece,
    // before its last).
    int collisions() const { return collisions_; }
    // Answers spoilt by a request on the pair.
    int spoilt() const { return spoilt_; }
    // Requests the panel sent while its own line saw a frame still arriving.
    int sentWhileArriving() const { return sentWhileArriving_; }
    const std::vector<std::vector<std::uint8_t>>& requests() const { return requests_; }

private:
    void requestArrived(const std::vector<std::uint8_t>& request);
    std::vector<std::uint8_t> answerTo(const std::vector<std::uint8_t>& request);
    void spoil();
    void handOverNextPiece();
    int lineMs(std::size_t characters) const;

    FakeCommFacility& comm_;
    FakeTimerSource& timers_;
    std::unique_ptr<OneShotTimer> piece_;
    std::vector<std::uint8_t> pollReply_;
    std::optional<std::pair<std::uint16_t, std::vector<std::uint8_t>>> refused_;
    Script script_;
    std::deque<std::uint8_t> answering_;
    std::vector<std::vector<std::uint8_t>> requests_;
    std::size_t pieceBytes_ = 1024;
    int gapMs_ = 0;
    int turnaroundMs_ = 0;
    // When the answer being given begins and ends on the pair.
    qint64 answerStartsMs_ = 0;
    qint64 answerEndsMs_ = 0;
    bool silent_ = false;
    bool handingOver_ = false;
    bool spoiltNow_ = false;
    int sentWhileArriving_ = 0;
    int heard_ = 0;
    int repliesSent_ = 0;
    int collisions_ = 0;
    int spoilt_ = 0;
};

} // namespace tirno::testing
