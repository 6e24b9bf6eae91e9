#pragma once

#include <cstdint>
#include <span>

namespace tirno {

// CRC-16/MODBUS as two bytes; in a frame `low` goes first.
struct Crc16 {
    std::uint8_t low;
    std::uint8_t high;
    friend bool operator==(const Crc16&, const Crc16&) = default;
};

// The CRC over bytes[0 .. count-1]. A negative count reads as 0 and a count beyond the
// span as its size, so the function never reads outside `bytes`. Table-driven.
Crc16 crc16(std::span<const std::uint8_t> bytes, std::int16_t count);

// The same CRC computed bit by bit, shifting the hi:lo pair as the instrument's manual
// describes it. Kept as the reference the table-driven form is checked and measured against.
Crc16 crc16BitByBit(std::span<const std::uint8_t> bytes, std::int16_t count);

} // namespace tirno
