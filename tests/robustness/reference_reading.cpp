/*
 * Recomputes a reply's validity and three of its readings from the raw bytes, as a yardstick for
 * the panel's results.
 */
#include "reference_reading.h"

#include "protocol/crc16.h"

namespace tirno::robustness {
namespace {

// Registers follow three leading bytes, high byte first: register 14 is bytes 31 and 32.
std::uint32_t registerAt(const Bytes& reply, std::size_t k) {
    return reply[3 + 2 * k] * 256U + reply[4 + 2 * k];
}

std::uint64_t pairAt(const Bytes& reply, std::size_t high) {
    return registerAt(reply, high) * 65536ULL + registerAt(reply, high + 1);
}

// A pair value above 2^24 stands for that value minus 2^32.
std::int64_t bySignRule(std::uint64_t pair) {
    // The bound itself stays positive: 16777216 is unchanged, while 4294967295 becomes -1.
    constexpr std::uint64_t Bound = 16777216;
    return pair > Bound ? static_cast<std::int64_t>(pair) - 4294967296LL
                        : static_cast<std::int64_t>(pair);
}

// The sign is written separately because dividing -5 by 10 gives 0 and would lose it; -5 becomes
// "-0.5".
std::string tenthsText(std::int64_t tenths) {
    const std::uint64_t magnitude =
        tenths < 0 ? static_cast<std::uint64_t>(-tenths) : static_cast<std::uint64_t>(tenths);
    // Appended piece by piece: GCC 12 at -O3 misreads `"-" + std::string` as an overlapping
    // copy (-Wrestrict).
    std::string text(tenths < 0 ? 1 : 0, '-');
    text += std::to_string(magnitude / 10);
    text += '.';
    text += std::to_string(magnitude % 10);
    return text;
}

} // namespace

bool passesReplyTestByHand(const Bytes& input) {
    // The size check also keeps the CRC length below from going negative.
    if (input.size() < 2 || input[1] != 0x03) {
        return false;
    }
    const auto crc = crc16BitByBit(input, static_cast<std::int16_t>(input.size() - 2));
    return input[input.size() - 2] == crc.low && input.back() == crc.high;
}

// Checks no length: the caller must pass at least 33 bytes, enough to reach register 14.
ExpectedReading expectedReadingOf(const Bytes& reply) {
    return {tenthsText(bySignRule(pairAt(reply, 0))), std::to_string(pairAt(reply, 2)),
            std::to_string(registerAt(reply, 14))};
}

} // namespace tirno::robustness
