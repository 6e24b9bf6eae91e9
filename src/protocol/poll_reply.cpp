#include "poll_reply.h"

#include "crc16.h"
#include "requests.h"

#include <limits>

namespace tirno {

ReplyVerdict examinePollReply(std::span<const std::uint8_t> input) {
    if (input.size() < 2) {
        return ReplyVerdict::TooShort;
    }
    if (input[1] != ReadHoldingRegisters) {
        return ReplyVerdict::WrongFunction;
    }
    // The link hands over at most a few hundred bytes; anything longer than a 16-bit count
    // can cover cannot be a reply of this instrument.
    const std::size_t covered = input.size() - 2;
    if (covered > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max())) {
        return ReplyVerdict::BadCrc;
    }
    const Crc16 crc = crc16(input, static_cast<std::int16_t>(covered));
    const bool crcMatches = input[covered] == crc.low && input[covered + 1] == crc.high;
    return crcMatches ? ReplyVerdict::Accepted : ReplyVerdict::BadCrc;
}

} // namespace tirno
