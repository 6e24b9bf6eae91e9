/*
 * Checks the 8-byte frames made by buildPollRequest and buildWriteRequest against complete byte
 * strings, CRC included. A last test looks at how the value of a write is split over its two
 * bytes.
 */
#include "fixtures/hex.h"
#include "protocol/requests.h"

#include <gtest/gtest.h>

namespace tirno {
namespace {

// Copies the frame into a vector so that it can be compared with what fromHex returns.
std::vector<std::uint8_t> bytesOf(const RequestFrame& frame) {
    return {frame.begin(), frame.end()};
}

TEST(Requests, PollRequestsForBothAddresses) {
    // 00 14 is the first register, 20, and 00 32 the count, 50.
    EXPECT_EQ(bytesOf(buildPollRequest(255)), fromHex("FF 03 00 14 00 32 91 C5"));
    EXPECT_EQ(bytesOf(buildPollRequest(1)), fromHex("01 03 00 14 00 32 84 1B"));
}

TEST(Requests, WriteRequestsFromTheInstrumentDocumentation) {
    struct Case {
        std::uint8_t address;
        std::uint16_t reg;
        std::uint16_t value;
        const char* expected;
    };
    // The layout is address, 06, register, value, CRC, with register and value high byte first. In
    // the row for register 11, 300 = 1 x 256 + 44 appears as 01 2C.
    const std::vector<Case> cases = {
        {255, 10, 11, "FF 06 00 0A 00 0B FD D1"}, // CLEAR
        {255, 10, 12, "FF 06 00 0A 00 0C BC 13"}, // RESET
        {1, 10, 11, "01 06 00 0A 00 0B E8 0F"},   {1, 10, 12, "01 06 00 0A 00 0C A9 CD"},
        {1, 5, 1000, "01 06 00 05 03 E8 99 75"},  {1, 6, 0, "01 06 00 06 00 00 69 CB"},
        {1, 7, 3, "01 06 00 07 00 03 78 0A"},     {1, 8, 1, "01 06 00 08 00 01 C9 C8"},
        {1, 10, 66, "01 06 00 0A 00 42 29 F9"},   {1, 5, 12, "01 06 00 05 00 0C 99 CE"},
        {255, 10, 40, "FF 06 00 0A 00 28 BC 08"}, {255, 10, 44, "FF 06 00 0A 00 2C BD CB"},
        {255, 10, 66, "FF 06 00 0A 00 42 3C 27"}, {255, 11, 300, "FF 06 00 0B 01 2C ED 9B"},
        {255, 11, 0, "FF 06 00 0B 00 00 ED D6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(bytesOf(buildWriteRequest(c.address, c.reg, c.value)), fromHex(c.expected));
    }
}

TEST(Requests, ValueSplitsIntoHighAndLowByte) {
    const std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>> cases = {
        {0, {0x00, 0x00}}, {300, {0x01, 0x2C}}, {256, {0x01, 0x00}}, {65535, {0xFF, 0xFF}}};
    for (const auto& [value, bytes] : cases) {
        // Address and register stay fixed, so only bytes 4 and 5 and the CRC vary with the value.
        const auto frame = buildWriteRequest(1, 5, value);
        EXPECT_EQ(frame[4], bytes[0]) << value;
        EXPECT_EQ(frame[5], bytes[1]) << value;
    }
}

} // namespace
} // namespace tirno
