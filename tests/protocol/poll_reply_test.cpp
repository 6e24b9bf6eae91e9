/*
 * Checks examinePollReply, which sorts a received block into accepted, wrong function, bad CRC or
 * too short, and isValidPollReply, which must agree with it in each case. The inputs are libmodbus
 * replies, whole, altered or joined, and a few short frames.
 */
#include "fixtures/hex.h"
#include "fixtures/libmodbus_replies.h"
#include "protocol/poll_reply.h"

#include <gtest/gtest.h>

namespace tirno {
namespace {

std::vector<std::uint8_t> replyA() {
    return fromHex(fixtures::ReplyA);
}

TEST(PollReply, Verdicts) {
    auto alteredRegister = replyA();
    // Position 40 is the low byte of register 18 (4 + 2 x 18); one flipped bit there must be
    // enough to fail the CRC.
    alteredRegister[40] ^= 0x01;
    auto alteredCrc = replyA();
    alteredCrc.back() ^= 0x80;
    auto exception = replyA();
    // The CRC is left as it was and no longer matches, yet the verdict is WrongFunction: the
    // function byte is examined before the CRC.
    exception[1] = 0x83;
    auto otherAddressByte = replyA();
    otherAddressByte[0] = 0xFF; // the CRC covers the address, so only a fresh reply can pass
    auto twoReplies = replyA();
    const auto second = fromHex(fixtures::ReplyB);
    twoReplies.insert(twoReplies.end(), second.begin(), second.end());
    auto echoThenReply = fromHex("FF 06 00 0A 00 0B FD D1");
    echoThenReply.insert(echoThenReply.end(), second.begin(), second.end());

    struct Case {
        const char* name;
        std::vector<std::uint8_t> input;
        ReplyVerdict expected;
    };
    // Length is not compared with 105, so an 8-byte frame with function 03 and a right CRC is
    // accepted; a caller who decodes must check the length separately. One byte is too short
    // because the function stands in the second.
    const std::vector<Case> cases = {
        {"reply from slave 1 (the poll asked 255)", replyA(), ReplyVerdict::Accepted},
        {"another reply", second, ReplyVerdict::Accepted},
        {"function 0x83", exception, ReplyVerdict::WrongFunction},
        {"address byte altered", otherAddressByte, ReplyVerdict::BadCrc},
        {"one register byte altered", alteredRegister, ReplyVerdict::BadCrc},
        {"CRC byte altered", alteredCrc, ReplyVerdict::BadCrc},
        {"two replies together", twoReplies, ReplyVerdict::BadCrc},
        {"write echo ahead of a reply", echoThenReply, ReplyVerdict::WrongFunction},
        {"exception reply", fromHex("01 83 02 C0 F1"), ReplyVerdict::WrongFunction},
        {"short input of another length with a right CRC", fromHex("01 03 00 14 00 32 84 1B"),
         ReplyVerdict::Accepted},
        {"two bytes", fromHex("FF 03"), ReplyVerdict::BadCrc},
        {"two bytes FF FF", fromHex("03 FF"), ReplyVerdict::WrongFunction},
        {"one byte", fromHex("03"), ReplyVerdict::TooShort},
        {"nothing", {}, ReplyVerdict::TooShort},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(examinePollReply(c.input), c.expected) << c.name;
        EXPECT_EQ(isValidPollReply(c.input), c.expected == ReplyVerdict::Accepted) << c.name;
    }
}

} // namespace
} // namespace tirno
