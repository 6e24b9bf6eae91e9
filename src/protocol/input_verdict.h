#pragma once

// What becomes of one input taken from the line: the reply test, then the decoding. The
// panel counts and shows an input only when both pass, and the frame trace and the traffic
// monitor print the same verdict, so the decision lives here once.

#include "poll_reply.h"
#include "reading_view.h"

#include <optional>
#include <span>
#include <string>

namespace tirno {

enum class InputOutcome {
    Accepted,
    TooShort,         // fewer than two bytes: no function code and no CRC to test
    WrongFunction,    // position 1 does not hold 3 (an exception reply, a write echo, noise)
    BadCrc,           // the last two bytes are not the CRC of the rest
    TooShortToDecode, // passes the reply test but ends before the decoded registers
};

struct InputVerdict {
    InputOutcome outcome = InputOutcome::TooShort;
    std::optional<ReadingView> reading; // set exactly when the outcome is Accepted
};

InputVerdict judgeInput(std::span<const std::uint8_t> input);

// The verdict as the trace prints it: "accepted", "rejected: function code 06",
// "rejected: CRC" or "rejected: too short (N bytes)". `input` is the input judged.
std::string describeVerdict(const InputVerdict& verdict, std::span<const std::uint8_t> input);

} // namespace tirno
