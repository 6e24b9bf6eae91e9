/*
 * Computes the same checksum in two ways. crc16 folds each byte in with one lookup in a table
 * built at compile time, while crc16BitByBit does the eight shifts itself on two separate bytes.
 * Both start from all ones and limit their input through boundedCount, so they cover the same
 * bytes.
 */
#include "crc16.h"

#include <algorithm>
#include <array>

namespace tirno {
namespace {

constexpr std::uint16_t ReflectedPolynomial = 0xA001;

constexpr std::uint16_t shiftEightTimes(std::uint16_t crc) {
    for (int bit = 0; bit < 8; ++bit) {
        const bool lowestBitSet = (crc & 1U) != 0;
        crc = static_cast<std::uint16_t>(crc >> 1);
        if (lowestBitSet) {
            crc ^= ReflectedPolynomial;
        }
    }
    return crc;
}

constexpr std::array<std::uint16_t, 256> makeTable() {
    std::array<std::uint16_t, 256> table{};
    // Entry i is what eight shifts make of i alone: entry 0 is 0 and entry 1 is 0xC0C1.
    for (std::size_t i = 0; i < table.size(); ++i) {
        table[i] = shiftEightTimes(static_cast<std::uint16_t>(i));
    }
    return table;
}

constexpr auto CrcTable = makeTable();

std::size_t boundedCount(std::span<const std::uint8_t> bytes, std::int16_t count) {
    // The sign is tested before the cast, since a negative count would turn into a huge size.
    return count <= 0 ? 0 : std::min(bytes.size(), static_cast<std::size_t>(count));
}

} // namespace

Crc16 crc16(std::span<const std::uint8_t> bytes, std::int16_t count) {
    std::uint16_t crc = 0xFFFF;
    for (const std::uint8_t b : bytes.first(boundedCount(bytes, count))) {
        crc = static_cast<std::uint16_t>((crc >> 8) ^ CrcTable[(crc ^ b) & 0xFFU]);
    }
    return {static_cast<std::uint8_t>(crc & 0xFFU), static_cast<std::uint8_t>(crc >> 8)};
}

Crc16 crc16BitByBit(std::span<const std::uint8_t> bytes, std::int16_t count) {
    std::uint8_t lo = 0xFF;
    std::uint8_t hi = 0xFF;
    for (const std::uint8_t b : bytes.first(boundedCount(bytes, count))) {
        lo ^= b;
        for (int bit = 0; bit < 8; ++bit) {
            const bool lowestBitSet = (lo & 1U) != 0;
            // The low byte takes the high byte's lowest bit as its top bit, so it must be shifted
            // before the high byte loses that bit.
            lo = static_cast<std::uint8_t>((lo >> 1) | ((hi & 1U) << 7));
            hi = static_cast<std::uint8_t>(hi >> 1);
            if (lowestBitSet) {
                // 0xA0 and 0x01 are the two halves of ReflectedPolynomial.
                hi ^= 0xA0;
                lo ^= 0x01;
            }
        }
    }
    return {lo, hi};
}

} // namespace tirno
