/*
 * Recomputes a frame's CRC and compares it with the last two bytes, low byte first; the poll-reply
 * check settles length and header before that.
 */
#include "frame_checks.h"

#include "protocol/crc16.h"

namespace tirno::sim::testing {
namespace {

// 3 header bytes, 50 registers of 2 bytes and 2 CRC bytes.
constexpr std::size_t PollReplyBytes = 105;
constexpr std::uint8_t PollReplyByteCount = 100;

} // namespace

bool crcChecks(std::span<const std::uint8_t> frame) {
    if (frame.size() < 3) {
        return false;
    }
    const Crc16 crc = crc16BitByBit(frame, static_cast<std::int16_t>(frame.size() - 2));
    return frame[frame.size() - 2] == crc.low && frame.back() == crc.high;
}

bool isPollReplyFrom(std::uint8_t address, std::span<const std::uint8_t> bytes) {
    // The size is compared first, so the indexing after it stays in range.
    return bytes.size() == PollReplyBytes && bytes[0] == address && bytes[1] == 0x03 &&
           bytes[2] == PollReplyByteCount && crcChecks(bytes);
}

} // namespace tirno::sim::testing
