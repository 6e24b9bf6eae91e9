// The expected bytes are worked out by hand from the bit streams in the comments: start bit
// 0, data bits low first, parity, stop bits 1.

#include "fixtures/hex.h"
#include "protocol/crc16.h"
#include "sim/framing_mismatch.h"

#include <gtest/gtest.h>

namespace tirno::sim {
namespace {

using std::chrono::milliseconds;
using Bytes = std::vector<std::uint8_t>;

const LineFormat Line8N1{19200, Parity::None, 8, 1};
const LineFormat Line8N2{19200, Parity::None, 8, 2};
const LineFormat Line8E1{19200, Parity::Even, 8, 1};
const LineFormat Line7E1{19200, Parity::Even, 7, 1};
const LineFormat Line7O1{19200, Parity::Odd, 7, 1};
const LineFormat Line7N2{19200, Parity::None, 7, 2};

bool passesCrc(const Bytes& frame) {
    const Crc16 crc = crc16BitByBit(frame, static_cast<std::int16_t>(frame.size() - 2));
    return frame[frame.size() - 2] == crc.low && frame.back() == crc.high;
}

TEST(FramingMismatch, TheReceiverCutsTheStreamInItsOwnCharacterLength) {
    struct Case {
        const char* name;
        LineFormat sender;
        LineFormat receiver;
        Bytes sent;
        Bytes received;
    };
    const Case cases[] = {
        // 0 10000000 1 | 0 11000000 1: 20 bits in characters of 11; the second starts at
        // the first data bit of 03 and runs into the idle line.
        {"8N1 taken as 8N2", Line8N1, Line8N2, {0x01, 0x03}, {0x01, 0x81}},
        // 0 10000000 11 | 0 11000000 11: 22 bits in characters of 10, the second starting
        // at the second stop bit, the third at the last stop bit.
        {"8N2 taken as 8N1", Line8N2, Line8N1, {0x01, 0x03}, {0x01, 0x06, 0xFF}},
        // Even parity: 0 10000000 1 1 | 0 11000000 0 1; the parity bit of 03 is the third
        // character's start bit.
        {"8E1 taken as 8N1", Line8E1, Line8N1, {0x01, 0x03}, {0x01, 0x06, 0xFF}},
        // Characters of one length: the panel's eighth data bit is the parity bit.
        {"7E1 taken as 8N1", Line7E1, Line8N1, {0x41, 0x43}, {0x41, 0xC3}},
        {"7O1 taken as 8N1", Line7O1, Line8N1, {0x41, 0x43}, {0xC1, 0x43}},
        // The top data bit never crosses a 7-bit line.
        {"8N1 taken as 7N2", Line8N1, Line7N2, {0x83, 0x7F}, {0x03, 0x7F}},
        {"nothing sent", Line8N1, Line8N2, {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resampled(c.sent, c.sender, c.receiver), c.received) << c.name;
    }
}

TEST(FramingMismatch, EachPieceIsResampledOnItsOwn) {
    const TransmitPlan plan = {{milliseconds{0}, {0x01, 0x03}}, {milliseconds{20}, {0x01, 0x03}}};
    const TransmitPlan garbled = garbledByFraming(plan, Line8N2, Line8N1);
    ASSERT_EQ(garbled.size(), 2U);
    for (const TransmitPiece& piece : garbled) {
        EXPECT_EQ(piece.bytes, (Bytes{0x01, 0x06, 0xFF}));
    }
    EXPECT_EQ(garbled[1].pauseBefore, milliseconds{20});
}

TEST(FramingMismatch, AnAnswerThatWouldArriveIntactNeverPassesTheCrc) {
    // 8E1 and 8N2 both take 11 bits with the data in the same places: the bytes survive.
    const Bytes clear = fromHex("FF 06 00 0A 00 0B FD D1");
    ASSERT_TRUE(passesCrc(clear));
    EXPECT_EQ(resampled(clear, Line8E1, Line8N2), clear);
    const TransmitPlan garbled =
        garbledByFraming({{milliseconds{0}, {clear.begin(), clear.begin() + 4}},
                          {milliseconds{0}, {clear.begin() + 4, clear.end()}}},
                         Line8E1, Line8N2);
    Bytes whole;
    for (const TransmitPiece& piece : garbled) {
        whole.insert(whole.end(), piece.bytes.begin(), piece.bytes.end());
    }
    EXPECT_EQ(whole, fromHex("FF 06 00 0A 00 0B FD 2E")) << "the last byte inverted";
    EXPECT_FALSE(passesCrc(whole));
}

} // namespace
} // namespace tirno::sim
