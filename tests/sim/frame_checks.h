#pragma once

// Checks of the frames the simulator writes, made apart from its own code.

#include <cstdint>
#include <span>

namespace tirno::sim::testing {

// The CRC by the bit-by-bit reference of the instrument's manual, whose vectors the protocol
// tests pin; the simulator builds its frames with the table-driven form.
bool crcChecks(std::span<const std::uint8_t> frame);

// A whole reply to the panel's poll (50 registers) from `address`, its CRC checked.
bool isPollReplyFrom(std::uint8_t address, std::span<const std::uint8_t> bytes);

} // namespace tirno::sim::testing
