/*
 * Checks crc16 against fixed vectors and against crc16BitByBit, a second form of the same
 * checksum. The vectors tie both forms to known values, and the random rounds then compare the two
 * with each other over many lengths and contents.
 */
#include "fixtures/hex.h"
#include "protocol/crc16.h"

#include <gtest/gtest.h>
#include <random>

namespace tirno {
namespace {

std::vector<std::uint8_t> ascii(const std::string& s) {
    return {s.begin(), s.end()};
}

TEST(Crc16, KnownVectors) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        Crc16 expected;
    };
    // The expected pair stands in line order, low byte first: the CRC of the nine digits is
    // 0x4B37, listed as 0x37, 0x4B.
    const std::vector<Case> cases = {
        {"no bytes", {}, {0xFF, 0xFF}},
        {"ASCII 1 to 9", ascii("123456789"), {0x37, 0x4B}},
        {"poll request for 255", fromHex("FF 03 00 14 00 32"), {0x91, 0xC5}},
        {"poll request for 1", fromHex("01 03 00 14 00 32"), {0x84, 0x1B}},
        {"CLEAR at 255", fromHex("FF 06 00 0A 00 0B"), {0xFD, 0xD1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto count = static_cast<std::int16_t>(c.bytes.size());
        EXPECT_EQ(crc16(c.bytes, count), c.expected);
        EXPECT_EQ(crc16BitByBit(c.bytes, count), c.expected);
    }
}

TEST(Crc16, CountSelectsTheLeadingBytesAndNeverReadsBeyondTheSpan) {
    const auto digits = ascii("123456789abc");
    EXPECT_EQ(crc16(digits, 9), (Crc16{0x37, 0x4B}));
    // Zero and negative counts take no bytes and leave the CRC's starting value, FF FF.
    EXPECT_EQ(crc16(digits, 0), (Crc16{0xFF, 0xFF}));
    EXPECT_EQ(crc16(digits, -5), (Crc16{0xFF, 0xFF}));
    // A count of 400 is cut to the 9 bytes the span holds.
    EXPECT_EQ(crc16(std::span(digits).first(9), 400), (Crc16{0x37, 0x4B}));
}

TEST(Crc16, TableDrivenFormMatchesTheBitByBitFormOnRandomInputs) {
    // The fixed seed repeats the same inputs on the next run, so a failing round can be
    // reproduced.
    std::mt19937 random(20261222);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 300);
    for (int round = 0; round < 5000; ++round) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length(random)));
        for (auto& b : bytes) {
            b = static_cast<std::uint8_t>(byte(random));
        }
        const auto count = static_cast<std::int16_t>(bytes.size());
        ASSERT_EQ(crc16(bytes, count), crc16BitByBit(bytes, count)) << "length " << bytes.size();
    }
}

} // namespace
} // namespace tirno
