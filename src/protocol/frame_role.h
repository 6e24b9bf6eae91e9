#pragma once

// Which request a frame on the line answers, decided once for the line, the session, the
// write transaction and the search. A serial-line master keeps one request outstanding, so
// the first frame after a request is its answer, unless it is the request itself come back
// (a line that hears its own transmitter) or carries the panel's other function, plain or
// as an exception: a read is never answered with function 06 nor a write with 03, so such a
// frame is a late answer to the request before; so is one that began before the request
// could have been answered, while the request before it went unanswered. An answer spoilt on
// the line (a bad CRC) still ends the instrument's turn. Every later frame, and a tail whose
// head was taken, answers nothing.

#include <cstdint>
#include <span>

namespace tirno {

enum class FrameRole {
    Answer,     // the request's answer: its reply, its write's echo, or the answer spoilt
    Refusal,    // an exception from the request's address to the request's function
    OwnEcho,    // the read request itself, come back: its answer follows
    LateAnswer, // an answer to an earlier request of the other function
    Stray,      // answers no request: it followed none, or is the rest of a frame
};

// `request` is the request the frame followed on the line (empty for none); `frame` the whole
// frame as it ended; `tooEarly` whether it began sooner after the request than the instrument
// answers, the request before having had no answer.
FrameRole frameRole(std::span<const std::uint8_t> request, std::span<const std::uint8_t> frame,
                    bool tooEarly = false);

// The role answers the request it followed: the instrument's turn is over.
constexpr bool endsTheTurn(FrameRole role) {
    return role == FrameRole::Answer || role == FrameRole::Refusal;
}

} // namespace tirno
