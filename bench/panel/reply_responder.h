#pragma once

// A stand-in instrument for the latency figure, in a child process on the master side of a
// new pseudo-terminal. For every 8 request bytes it writes one 105-byte poll reply and notes,
// just before the write, when it did so; the panel's process reads those notes through
// shared memory, on the same steady clock. The write is the earliest moment the reply's last
// byte can be readable on the panel's side, so a latency measured from it errs long by the
// write call and the kernel's hand-over, never short.
//
// Each reply carries its sequence number in block register 49, which the panel ignores, and
// also in the low words of the display value and AD_TOTO, so that those fields change with
// every reply as they do with a live instrument.

#include "process_figures.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <sys/types.h>

namespace tirno::bench {

class ReplyResponder {
public:
    ReplyResponder() = default;
    ReplyResponder(const ReplyResponder&) = delete;
    ReplyResponder& operator=(const ReplyResponder&) = delete;
    ~ReplyResponder();

    // Opens the pseudo-terminal and forks the responder. Must run before any thread is
    // started (before the QApplication exists). False, with `error` set, when it fails.
    bool start(std::string& error);

    // The device the panel opens.
    const std::string& device() const { return device_; }

    // The sequence number a reply carries, or std::nullopt for an input that is no reply.
    static std::optional<std::uint16_t> sequenceOf(std::span<const std::uint8_t> reply);

    // When the reply with this sequence number was written (the latest with that number).
    SteadyClock::time_point writtenAt(std::uint16_t sequence) const;

private:
    using Stamps = std::array<std::atomic<std::int64_t>, 65536>;

    [[noreturn]] void serve(int master);

    std::string device_;
    Stamps* stamps_ = nullptr;
    pid_t child_ = -1;
};

} // namespace tirno::bench
