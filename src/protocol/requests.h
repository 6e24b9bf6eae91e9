#pragma once

#include <array>
#include <cstdint>

namespace tirno {

// A request frame as it goes on the line: address, function, two 16-bit fields high byte
// first, CRC low byte first.
using RequestFrame = std::array<std::uint8_t, 8>;

inline constexpr std::uint8_t ReadHoldingRegisters = 0x03;
inline constexpr std::uint8_t WriteSingleRegister = 0x06;
// An answer carries its request's function code with this bit set when it is an exception.
inline constexpr std::uint8_t ExceptionFlag = 0x80;

// Function 3 for the 50 registers of the polled block.
RequestFrame buildPollRequest(std::uint8_t address);

// Function 6: one register, one value.
RequestFrame buildWriteRequest(std::uint8_t address, std::uint16_t registerNumber,
                               std::uint16_t value);

} // namespace tirno
