#pragma once

// The frames the panel sends and the reply test it applies, written a second time from the
// instrument's documentation and kept apart from the panel's own code, so that the session
// fuzzer judges what went out and what came in by rules the code under test did not supply.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tirno::fuzzing {

// CRC-16/MODBUS bit by bit: reflected polynomial 0xA001, initial value 0xFFFF.
std::uint16_t referenceCrc(std::span<const std::uint8_t> bytes);

// The function-3 request for the 50 registers from 20, and the function-6 request.
std::vector<std::uint8_t> referencePoll(std::uint8_t address);
std::vector<std::uint8_t> referenceWrite(std::uint8_t address, std::uint16_t registerNumber,
                                         std::uint16_t value);
// A Modbus exception reply: the function code with its top bit set, then the code.
std::vector<std::uint8_t> referenceException(std::uint8_t address, std::uint8_t function,
                                             std::uint8_t code);

// The reply test: function code 3 at position 1 and the last two bytes the CRC of the rest;
// and long enough (51 bytes) to hold the registers the panel shows.
bool passesReplyTest(std::span<const std::uint8_t> input);

// Register k of the read block, from its position in a reply (3 + 2k high, 4 + 2k low).
std::uint16_t blockRegister(std::span<const std::uint8_t> reply, std::size_t k);

// What a reply's registers say, decoded from the register map: the display value and the
// linear-correction value are pairs (high word first) signed by the instrument's rule (a
// pair above 16777216 stands for itself minus 2^32) and count tenths; AD_TOTO, AD_GAIN and
// AD_OFFT are plain 32-bit pairs; the rest single registers.
struct ReferenceReading {
    std::int64_t displayTenths = 0;             // registers 0, 1
    std::uint32_t adToto = 0;                   // 2, 3
    std::uint32_t adGain = 0;                   // 4, 5
    std::uint32_t adOfft = 0;                   // 6, 7
    std::uint16_t baud = 0;                     // 8
    std::uint16_t add = 0;                      // 9
    std::uint16_t dsH = 0;                      // 10
    std::uint16_t dsL = 0;                      // 12
    std::uint16_t frequ = 0;                    // 14
    std::uint16_t mode = 0;                     // 15
    std::array<std::uint16_t, 6> corrections{}; // 16 to 21
    std::int64_t linearCorrectionTenths = 0;    // 22, 23
};
ReferenceReading referenceReading(std::span<const std::uint8_t> reply);

// A whole poll reply from `address` holding `registers` (50 of them).
std::vector<std::uint8_t> referenceReply(std::uint8_t address,
                                         std::span<const std::uint16_t> registers);

// False when the functions above do not give the documentation's own examples.
bool referenceMatchesDocumentation();

} // namespace tirno::fuzzing
