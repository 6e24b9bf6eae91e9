#pragma once

#include "echo_mode.h"

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

namespace tirno {

// Many 2-wire RS-485 adapters hear their own transmitter: every frame sent comes back on
// the receive line ahead of the instrument's answer. The canceller expects each frame sent
// and takes it out of the arriving bytes, so that only the instrument's bytes reach the
// receive buffer and its threshold.
//
// Bytes are held aside while they match the head of the next expected frame; a frame that
// has fully come back is dropped as an echo. A byte that does not match means this line did
// not echo that frame: the held bytes are handed on as received data, and every frame still
// expected is forgotten rather than matched against the instrument's answers.
class EchoCanceller {
public:
    static constexpr std::size_t MostExpected = 16;

    // The policy: which frames sent are expected back. Setting the mode forgets what Auto
    // found and every frame expected.
    void setMode(EchoMode mode);
    EchoMode mode() const { return mode_; }
    // A frame went out. It is expected back when the line is known to echo (mode On, or
    // Auto once an echo was found), and in Auto a poll is expected back until then: the
    // instrument's answer to a write echoes the request by the Modbus standard, so only a
    // poll can prove that the line echoes.
    void sent(std::span<const std::uint8_t> frame);
    // The port closed: what Auto found no longer holds.
    void portClosed();

    struct Filtered {
        std::vector<std::uint8_t> received;
        std::vector<std::vector<std::uint8_t>> echoes;
        bool echoFound = false; // Auto found the line echoing with these bytes
    };
    Filtered filterArrived(std::span<const std::uint8_t> arrived);

    // A frame that may come back. An instrument that does not answer leaves its expected
    // echoes unmatched, so only the newest few are kept.
    void expect(std::span<const std::uint8_t> frameSent);
    void forget();

    // The arriving bytes that are not an echo, in order. Each frame found to have come
    // back whole is appended to `echoes`.
    std::vector<std::uint8_t> filter(std::span<const std::uint8_t> arrived,
                                     std::vector<std::vector<std::uint8_t>>& echoes);

private:
    EchoMode mode_ = EchoMode::Off;
    bool found_ = false;
    std::deque<std::vector<std::uint8_t>> expected_;
    std::vector<std::uint8_t> held_;
};

} // namespace tirno
