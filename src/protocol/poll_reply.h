#pragma once

#include <cstdint>
#include <span>

namespace tirno {

// Why an input passed or failed the reply test; the frame trace prints it.
enum class ReplyVerdict {
    Accepted,
    TooShort,      // fewer than two bytes: no function code and no CRC to test
    WrongFunction, // position 1 does not hold 3 (an exception reply, a write echo, noise)
    BadCrc,        // the last two bytes are not the CRC of the rest
};

// The reply test. Neither the address, the byte count nor the length is examined: any
// input whose position 1 holds 3 and whose last two bytes are the CRC of the rest passes.
ReplyVerdict examinePollReply(std::span<const std::uint8_t> input);

inline bool isValidPollReply(std::span<const std::uint8_t> input) {
    return examinePollReply(input) == ReplyVerdict::Accepted;
}

} // namespace tirno
