#include "modbus_reference.h"

#include <algorithm>

namespace tirno::fuzzing {
namespace {

constexpr std::size_t DecodedLength = 51;
constexpr std::int64_t SignBound = 16777216;
constexpr std::int64_t PairRange = 4294967296;

std::vector<std::uint8_t> closedByCrc(std::vector<std::uint8_t> frame) {
    // Taken before anything is appended, so it covers the body alone. The low byte goes first:
    // 0xC591 ends the poll to address 255 as 91 C5.
    const std::uint16_t crc = referenceCrc(frame);
    frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
    return frame;
}

std::uint8_t high(std::uint16_t value) {
    return static_cast<std::uint8_t>(value >> 8);
}
std::uint8_t low(std::uint16_t value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}

} // namespace

std::uint16_t referenceCrc(std::span<const std::uint8_t> bytes) {
    std::uint16_t crc = 0xFFFF;
    for (const std::uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            // The bit about to be shifted out decides whether the polynomial is applied, so it is
            // tested before the shift.
            crc = (crc & 1) != 0 ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001)
                                 : static_cast<std::uint16_t>(crc >> 1);
        }
    }
    return crc;
}

std::vector<std::uint8_t> referencePoll(std::uint8_t address) {
    return closedByCrc({address, 0x03, 0x00, 0x14, 0x00, 0x32});
}

std::vector<std::uint8_t> referenceWrite(std::uint8_t address, std::uint16_t registerNumber,
                                         std::uint16_t value) {
    return closedByCrc(
        {address, 0x06, high(registerNumber), low(registerNumber), high(value), low(value)});
}

std::vector<std::uint8_t> referenceException(std::uint8_t address, std::uint8_t function,
                                             std::uint8_t code) {
    // The cast is needed because the OR yields an int, which a braced list of bytes does not
    // accept. Function 0x06 becomes 0x86.
    return closedByCrc({address, static_cast<std::uint8_t>(function | 0x80), code});
}

bool passesReplyTest(std::span<const std::uint8_t> input) {
    // The length comes first: it keeps input[1] and the size minus 2 below within the span.
    if (input.size() < DecodedLength || input[1] != 0x03) {
        return false;
    }
    const std::uint16_t crc = referenceCrc(input.first(input.size() - 2));
    return input[input.size() - 2] == low(crc) && input[input.size() - 1] == high(crc);
}

std::uint16_t blockRegister(std::span<const std::uint8_t> reply, std::size_t k) {
    // For k = 22 this reads positions 47 and 48, the last before the CRC of a 51-byte reply. Bytes
    // 01 2C give 1 * 256 + 44 = 300.
    return static_cast<std::uint16_t>(reply[3 + 2 * k] * 256 + reply[4 + 2 * k]);
}

namespace {

std::uint32_t pair(std::span<const std::uint8_t> reply, std::size_t k) {
    return std::uint32_t{blockRegister(reply, k)} * 65536 + blockRegister(reply, k + 1);
}

std::int64_t signedPair(std::span<const std::uint8_t> reply, std::size_t k) {
    const std::int64_t value = pair(reply, k);
    return value > SignBound ? value - PairRange : value;
}

} // namespace

ReferenceReading referenceReading(std::span<const std::uint8_t> reply) {
    ReferenceReading reading;
    reading.displayTenths = signedPair(reply, 0);
    reading.adToto = pair(reply, 2);
    reading.adGain = pair(reply, 4);
    reading.adOfft = pair(reply, 6);
    reading.baud = blockRegister(reply, 8);
    reading.add = blockRegister(reply, 9);
    reading.dsH = blockRegister(reply, 10);
    reading.dsL = blockRegister(reply, 12);
    reading.frequ = blockRegister(reply, 14);
    reading.mode = blockRegister(reply, 15);
    for (std::size_t i = 0; i < reading.corrections.size(); ++i) {
        reading.corrections[i] = blockRegister(reply, 16 + i);
    }
    reading.linearCorrectionTenths = signedPair(reply, 22);
    return reading;
}

std::vector<std::uint8_t> referenceReply(std::uint8_t address,
                                         std::span<const std::uint16_t> registers) {
    std::vector<std::uint8_t> frame{address, 0x03, static_cast<std::uint8_t>(2 * registers.size())};
    for (const std::uint16_t value : registers) {
        frame.push_back(high(value));
        frame.push_back(low(value));
    }
    return closedByCrc(std::move(frame));
}

namespace {

// The documentation's examples of the sign rule and of a plain pair.
bool signRuleMatchesDocumentation() {
    std::array<std::uint16_t, 50> registers{};
    registers[0] = 0x0100;
    registers[2] = 0xFFFF;
    registers[3] = 0xFFFF;
    const ReferenceReading bound = referenceReading(referenceReply(1, registers));
    registers[1] = 0x0001;
    const ReferenceReading past = referenceReading(referenceReply(1, registers));
    return bound.displayTenths == 16777216 && past.displayTenths == -4278190079 &&
           bound.adToto == 4294967295U;
}

} // namespace

bool referenceMatchesDocumentation() {
    const std::vector<std::uint8_t> digits{'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    return referenceCrc(digits) == 0x4B37 &&
           referencePoll(255) ==
               std::vector<std::uint8_t>{0xFF, 0x03, 0x00, 0x14, 0x00, 0x32, 0x91, 0xC5} &&
           referencePoll(1) ==
               std::vector<std::uint8_t>{0x01, 0x03, 0x00, 0x14, 0x00, 0x32, 0x84, 0x1B} &&
           referenceWrite(255, 10, 11) ==
               std::vector<std::uint8_t>{0xFF, 0x06, 0x00, 0x0A, 0x00, 0x0B, 0xFD, 0xD1} &&
           referenceWrite(1, 10, 12) ==
               std::vector<std::uint8_t>{0x01, 0x06, 0x00, 0x0A, 0x00, 0x0C, 0xA9, 0xCD} &&
           // As libmodbus writes an "illegal data value" answer to a write at address 255.
           referenceException(255, 0x06, 0x03) ==
               std::vector<std::uint8_t>{0xFF, 0x86, 0x03, 0x63, 0x91} &&
           signRuleMatchesDocumentation();
}

} // namespace tirno::fuzzing
