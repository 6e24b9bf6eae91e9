#pragma once

// What a frame the panel received but did not take as an input was: the answer to a write,
// an exception reply, a poll reply, one of the panel's own requests come back, the tail of
// a frame already taken in part, or noise. Every byte the panel discards reaches the traffic
// observers with one of these, so that nothing the instrument said goes unseen.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tirno {

enum class FrameKind {
    PollReply,   // a valid 105-byte function-3 reply
    WriteAnswer, // the function-6 echo of the write it followed
    Exception,   // a valid 5-byte exception reply; exceptionCode holds its code
    OwnRequest,  // one of the panel's own requests, come back (an echoing line)
    Tail,        // the rest of a frame whose head was taken as an input
    Noise,       // anything else
};

struct FrameVerdict {
    FrameKind kind = FrameKind::Noise;
    std::uint8_t exceptionCode = 0;
    // The request the frame followed on the line; empty when none.
    std::vector<std::uint8_t> request;
};

// `request` is the frame the panel sent last before `frame` began (empty for none).
FrameVerdict judgeFrame(std::span<const std::uint8_t> frame, std::span<const std::uint8_t> request);

// "illegal function", "illegal data address", "illegal data value", "slave device failure",
// ...; "exception NN" for a code Modbus does not name.
std::string exceptionCodeText(std::uint8_t code);

// The verdict as the trace and the monitor print it, e.g. "discarded: answer to the write of
// 10 <- 11", "discarded: exception 03 (illegal data value)", "discarded: tail", "discarded:
// noise".
std::string describeFrame(const FrameVerdict& verdict, std::span<const std::uint8_t> frame);

} // namespace tirno
