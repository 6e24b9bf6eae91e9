/*
 * Checks judgeInput, which gives one outcome for a block of received bytes and a decoded reading
 * when it is accepted, and describeVerdict, which words that outcome. Every case must yield the
 * expected outcome and text, and a reading exactly when accepted. A short test of toHexText
 * follows.
 */
#include "fixtures/hex.h"
#include "fixtures/libmodbus_replies.h"
#include "protocol/hex_text.h"
#include "protocol/input_verdict.h"

#include <gtest/gtest.h>

namespace tirno {
namespace {

TEST(InputVerdict, OneVerdictForEveryKindOfInput) {
    const auto reply = fromHex(fixtures::ReplyA);
    // The whole block is judged as one frame, so the echo's second byte, 06, decides and the good
    // reply behind it is not looked for.
    auto echoThenReply = fromHex("FF 06 00 0A 00 0B FD D1");
    echoThenReply.insert(echoThenReply.end(), reply.begin(), reply.end());
    auto badCrc = reply;
    badCrc.back() ^= 0x01;

    struct Case {
        const char* name;
        std::vector<std::uint8_t> input;
        InputOutcome outcome;
        std::string text;
    };
    // The 8-byte poll request has function 03 and a matching CRC, so it gets past the reply test
    // and fails only at decoding, which needs 51 bytes. That is why it has an outcome apart from
    // TooShort.
    const std::vector<Case> cases = {
        {"a libmodbus reply", reply, InputOutcome::Accepted, "accepted"},
        {"a write echo ahead of a reply", echoThenReply, InputOutcome::WrongFunction,
         "rejected: function code 06"},
        {"an exception reply", fromHex("01 83 02 C0 F1"), InputOutcome::WrongFunction,
         "rejected: function code 83"},
        {"a reply with its CRC altered", badCrc, InputOutcome::BadCrc, "rejected: CRC"},
        {"a poll request: passes the reply test, too short to decode",
         fromHex("01 03 00 14 00 32 84 1B"), InputOutcome::TooShortToDecode,
         "rejected: too short (8 bytes)"},
        {"one byte", fromHex("03"), InputOutcome::TooShort, "rejected: too short (1 bytes)"},
        {"nothing", {}, InputOutcome::TooShort, "rejected: too short (0 bytes)"},
    };
    for (const auto& c : cases) {
        const InputVerdict verdict = judgeInput(c.input);
        EXPECT_EQ(verdict.outcome, c.outcome) << c.name;
        EXPECT_EQ(describeVerdict(verdict, c.input), c.text) << c.name;
        EXPECT_EQ(verdict.reading.has_value(), c.outcome == InputOutcome::Accepted) << c.name;
    }
}

TEST(InputVerdict, AnAcceptedInputCarriesItsDecodedReading) {
    const auto reply = fromHex(fixtures::ReplyA);
    EXPECT_EQ(judgeInput(reply).reading, decodeReply(reply));
}

TEST(HexText, FramesAsTheDocumentationPrintsThem) {
    // Lower-case input shows that the output's capitals come from toHexText and not from the
    // source text.
    EXPECT_EQ(toHexText(fromHex("ff 03 00 14 00 32 91 c5")), "FF 03 00 14 00 32 91 C5");
    EXPECT_EQ(toHexText({}), "");
}

} // namespace
} // namespace tirno
