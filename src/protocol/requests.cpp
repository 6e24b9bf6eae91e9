/*
 * Builds both kinds of eight-byte request through one helper, so field order and CRC placement are
 * the same for each. A poll of address 1 starts 01 03 00 14 00 32, register 20 and count 50, and
 * its CRC follows.
 */
#include "requests.h"

#include "crc16.h"
#include "register_map.h"

namespace tirno {
namespace {

RequestFrame frameWithCrc(std::uint8_t address, std::uint8_t function, std::uint16_t first,
                          std::uint16_t second) {
    RequestFrame frame{address,
                       function,
                       static_cast<std::uint8_t>(first >> 8),
                       static_cast<std::uint8_t>(first & 0xFFU),
                       static_cast<std::uint8_t>(second >> 8),
                       static_cast<std::uint8_t>(second & 0xFFU),
                       0,
                       0};
    // The CRC covers just the six bytes before it, so they must be final by now.
    const Crc16 crc = crc16(frame, 6);
    frame[6] = crc.low;
    frame[7] = crc.high;
    return frame;
}

} // namespace

RequestFrame buildPollRequest(std::uint8_t address) {
    return frameWithCrc(address, ReadHoldingRegisters, ReadBlockFirstRegister,
                        ReadBlockRegisterCount);
}

RequestFrame buildWriteRequest(std::uint8_t address, std::uint16_t registerNumber,
                               std::uint16_t value) {
    return frameWithCrc(address, WriteSingleRegister, registerNumber, value);
}

} // namespace tirno
