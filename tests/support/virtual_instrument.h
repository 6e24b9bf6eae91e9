#pragma once

// The instrument at the far end of a FakeCommFacility, on the test's clock, handing its
// answers over as a USB adapter does: in pieces of a few bytes some milliseconds apart, or a
// byte at a time slower than the line. It answers a poll with a fixed reply and a write with
// the standard echo, or with an exception for a register it refuses, and it counts the
// requests that reached it while it was still answering (on a 2-wire bus those are lost).

#include "fake_comm_facility.h"
#include "fake_timer_source.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace tirno::testing {

class VirtualInstrument {
public:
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
    void setSilent(bool silent) { silent_ = silent; }

    int requestsHeard() const { return heard_; }
    int repliesSent() const { return repliesSent_; }
    // Requests that arrived while an answer was still being handed over.
    int collisions() const { return collisions_; }

private:
    void requestArrived(const std::vector<std::uint8_t>& request);
    void handOverNextPiece();
    int lineMs(std::size_t characters) const;

    FakeCommFacility& comm_;
    std::unique_ptr<OneShotTimer> piece_;
    std::vector<std::uint8_t> pollReply_;
    std::optional<std::pair<std::uint16_t, std::vector<std::uint8_t>>> refused_;
    std::deque<std::uint8_t> answering_;
    std::size_t pieceBytes_ = 1024;
    int gapMs_ = 0;
    bool silent_ = false;
    int heard_ = 0;
    int repliesSent_ = 0;
    int collisions_ = 0;
};

} // namespace tirno::testing
