/*
 * Checks how decodeReply turns a poll reply into a reading and how formatTenths and formatPlain
 * print its numbers. Replies are either built by replyCarrying, with chosen registers and zeros
 * elsewhere, or taken from libmodbus, and single members are compared after decoding. Together the
 * tests pin the register layout, the sign rule for tenths and the shortest input that is decoded.
 */
#include "fixtures/hex.h"
#include "fixtures/libmodbus_replies.h"
#include "protocol/reading_view.h"
#include "protocol/text_forms.h"

#include <gtest/gtest.h>
#include <map>

namespace tirno {
namespace {

// A 105-byte reply carrying the given block registers (others 0). The decoder does not look
// at the CRC, so it is left 0 here.
std::vector<std::uint8_t> replyCarrying(const std::map<std::size_t, std::uint16_t>& registers) {
    std::vector<std::uint8_t> reply(105, 0);
    reply[0] = 0xFF;
    reply[1] = 0x03;
    reply[2] = 100;
    for (const auto& [k, value] : registers) {
        // Register k takes two bytes, high byte first, behind the 3-byte header, so register 15
        // lands at positions 33 and 34. A k of 50 would overwrite the CRC, and a larger one would
        // write past the vector.
        reply[3 + 2 * k] = static_cast<std::uint8_t>(value >> 8);
        reply[4 + 2 * k] = static_cast<std::uint8_t>(value & 0xFF);
    }
    return reply;
}

TEST(DecodeReply, SignedTenthsPairsForDisplayAndLinearCorrection) {
    struct Case {
        std::uint16_t high;
        std::uint16_t low;
        const char* text;
    };
    // The sign does not follow bit 31. A pair up to 0x01000000 stays positive (16777216 prints as
    // 1677721.6), while from 0x01000001 on 2^32 is taken off: 16777217 - 4294967296 = -4278190079,
    // printed as -427819007.9. For the same reason 0x7FFFFFFF becomes -2147483649, which no longer
    // fits a signed 32-bit integer.
    const std::vector<Case> cases = {
        {0x0000, 0x0000, "0.0"},       {0x0000, 0x3039, "1234.5"},       {0x0000, 0x0007, "0.7"},
        {0x0100, 0x0000, "1677721.6"}, {0x0100, 0x0001, "-427819007.9"}, {0xFFFF, 0xFFFF, "-0.1"},
        {0xFFFF, 0xFFF6, "-1.0"},      {0x7FFF, 0xFFFF, "-214748364.9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto display = decodeReply(replyCarrying({{0, c.high}, {1, c.low}}));
        // ASSERT rather than EXPECT, because the lines below dereference the result and must not
        // run when nothing was decoded.
        ASSERT_TRUE(display);
        EXPECT_EQ(formatTenths(display->DisplayValue), c.text);
        const auto linear = decodeReply(replyCarrying({{22, c.high}, {23, c.low}}));
        ASSERT_TRUE(linear);
        EXPECT_EQ(formatTenths(linear->LinearCorrectionValue), c.text);
    }
}

TEST(DecodeReply, UnsignedPairsIgnoreTheSignRule) {
    // Registers 4 and 5 hold 0x01000001, the first value the signed pairs turn negative; here it
    // must stay 16777217.
    const auto view = decodeReply(replyCarrying(
        {{2, 0xFFFF}, {3, 0xFFFF}, {4, 0x0100}, {5, 0x0001}, {6, 0x0001}, {7, 0x0002}}));
    ASSERT_TRUE(view);
    EXPECT_EQ(formatPlain(view->AD_TOTO), "4294967295");
    EXPECT_EQ(formatPlain(view->AD_GAIN), "16777217");
    EXPECT_EQ(formatPlain(view->AD_OFFT), "65538");
}

TEST(DecodeReply, SixteenBitRegistersLandInTheirMembers) {
    // Each register gets a value of its own, so that a member read from the wrong position shows
    // up. Registers 11, 13, 24 and 49 carry patterns that none of the members checked below may
    // pick up.
    const auto view = decodeReply(replyCarrying({{8, 3},
                                                 {9, 1},
                                                 {10, 1000},
                                                 {11, 0xAAAA},
                                                 {12, 7},
                                                 {13, 0xBBBB},
                                                 {14, 5000},
                                                 {15, 0xFF00},
                                                 {16, 11},
                                                 {17, 12},
                                                 {18, 13},
                                                 {19, 14},
                                                 {20, 15},
                                                 {21, 16},
                                                 {24, 0xCCCC},
                                                 {49, 0xDDDD}}));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->BAUD, 3);
    EXPECT_EQ(view->ADD, 1);
    EXPECT_EQ(view->DS_H, 1000);
    EXPECT_EQ(view->DS_L, 7);
    EXPECT_EQ(view->frequ, 5000);
    EXPECT_EQ(view->mode, 0xFF00);
    EXPECT_EQ(view->corrections, (std::array<std::uint16_t, 6>{11, 12, 13, 14, 15, 16}));
}

TEST(DecodeReply, UnusedRegistersChangeNothing) {
    const auto plain = decodeReply(replyCarrying({{0, 1}, {15, 0x20}}));
    // Same registers as the plain reply, plus values in the four unused ones; comparing the whole
    // readings catches a leak into any member that takes part in the comparison.
    const auto noisy = decodeReply(
        replyCarrying({{0, 1}, {15, 0x20}, {11, 0x1234}, {13, 0x5678}, {24, 1}, {49, 0xFFFF}}));
    ASSERT_TRUE(plain && noisy);
    EXPECT_EQ(*plain, *noisy);
}

TEST(DecodeReply, ModeWordStandsAtPositions33And34) {
    auto reply = replyCarrying({});
    reply[33] = 0x12;
    reply[34] = 0x34;
    reply[49] = 0xAB; // low word of the linear-correction value
    reply[50] = 0xCD;
    const auto view = decodeReply(reply);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->mode, 0x1234);
    // The high word is 0, so the pair is 43981, under the sign threshold, and comes out unchanged.
    EXPECT_EQ(view->LinearCorrectionValue, 0xABCD);
}

TEST(DecodeReply, InputsTooShortForPosition50AreNotDecoded) {
    const auto full = replyCarrying({{23, 0x0102}});
    // The last byte decoded is the low byte of register 23, at 4 + 2 x 23 = 50, so 51 bytes are
    // just enough and 50 are one too few. The rest of a full reply may be absent.
    EXPECT_TRUE(decodeReply(std::span(full).first(51)));
    EXPECT_FALSE(decodeReply(std::span(full).first(50)));
    EXPECT_FALSE(decodeReply(std::span(full).first(3)));
    EXPECT_FALSE(decodeReply({}));
}

TEST(DecodeReply, RepliesWrittenByLibmodbus) {
    const auto a = decodeReply(fromHex(fixtures::ReplyA));
    ASSERT_TRUE(a);
    EXPECT_EQ(formatTenths(a->DisplayValue), "1234.5");
    EXPECT_EQ(formatPlain(a->AD_TOTO), "4294967295");
    EXPECT_EQ(formatPlain(a->AD_GAIN), "65538");
    EXPECT_EQ(formatTenths(a->LinearCorrectionValue), "-1.0");
    EXPECT_EQ(a->mode, 0x00A5);
    EXPECT_EQ(a->frequ, 5000);
    EXPECT_EQ(a->corrections, (std::array<std::uint16_t, 6>{11, 12, 13, 14, 15, 16}));

    const auto b = decodeReply(fromHex(fixtures::ReplyB));
    ASSERT_TRUE(b);
    // This reply has both sides of the sign threshold: 0x01000001 for display and 0x01000000 for
    // linear correction.
    EXPECT_EQ(formatTenths(b->DisplayValue), "-427819007.9");
    EXPECT_EQ(formatTenths(b->LinearCorrectionValue), "1677721.6");
    EXPECT_EQ(b->DS_H, 65535);
    EXPECT_EQ(b->DS_L, 256);
    EXPECT_EQ(b->ADD, 255);
    EXPECT_EQ(b->corrections, (std::array<std::uint16_t, 6>{300, 0, 65535, 1, 2, 3}));
}

TEST(TextForms, TenthsAndPlainIntegers) {
    // With -1 the whole part is 0, so the minus sign has to be written separately from it.
    // INT64_MIN has no positive counterpart in 64 signed bits, so negating it before printing
    // would overflow.
    const std::vector<std::pair<std::int64_t, const char*>> tenths = {
        {12345, "1234.5"},
        {7, "0.7"},
        {0, "0.0"},
        {-1, "-0.1"},
        {-10, "-1.0"},
        {-4278190079, "-427819007.9"},
        {INT64_MIN, "-922337203685477580.8"}};
    for (const auto& [value, text] : tenths) {
        EXPECT_EQ(formatTenths(value), text);
    }
    EXPECT_EQ(formatPlain(0), "0");
    EXPECT_EQ(formatPlain(4294967295U), "4294967295");
}

} // namespace
} // namespace tirno
