/*
 * Table-driven checks of expectedFrameLength, which works out from the request sent and the first
 * bytes received how long the whole answer will be. Each case pairs a request, possibly empty,
 * with a short head of the answer and the length it must give, or no value while the head tells
 * too little.
 */
#include "fixtures/hex.h"
#include "fixtures/libmodbus_replies.h"
#include "protocol/answer_length.h"

#include <gtest/gtest.h>
#include <optional>

namespace tirno {
namespace {

// Requests from the instrument documentation; answers from libmodbus.
TEST(ExpectedFrameLength, TheRequestAndTheFirstBytesTellWhereTheAnswerEnds) {
    const auto poll = fromHex("FF 03 00 14 00 32 91 C5");
    const auto clear = fromHex("FF 06 00 0A 00 0B FD D1");
    const auto reply = fromHex(fixtures::ReplyA);
    const auto refused = fromHex(fixtures::WriteRefusedAt255);
    const auto failed = fromHex(fixtures::ReadFailedAt255);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> request;
        std::vector<std::uint8_t> head;
        std::optional<std::size_t> length;
    };
    // An outstanding request outweighs what the head looks like: 00 55 12 after a poll still gives
    // 105, while without a request it gives nothing. The poll's own echo starts FF 03 00, where a
    // reply to 50 registers has the byte count 100.
    const std::vector<Case> cases = {
        {"a poll reply: 5 + 2 x 50 bytes", poll, {reply.begin(), reply.begin() + 3}, 105},
        {"one byte tells nothing yet", poll, {reply.begin(), reply.begin() + 1}, std::nullopt},
        {"a read exception", poll, {failed.begin(), failed.begin() + 2}, 5},
        {"the poll itself come back (an echoing line)", poll, {poll.begin(), poll.begin() + 3}, 8},
        {"a write's echo", clear, {clear.begin(), clear.begin() + 2}, 8},
        {"a write exception", clear, {refused.begin(), refused.begin() + 2}, 5},
        {"no request: a reply tells its length by its byte count",
         {},
         {reply.begin(), reply.begin() + 3},
         105},
        {"no request: a write echo", {}, {clear.begin(), clear.begin() + 2}, 8},
        {"no request: noise tells nothing", {}, fromHex("00 55 12"), std::nullopt},
        {"noise after a poll is framed as its answer", poll, fromHex("00 55 12"), 105},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(expectedFrameLength(c.request, c.head), c.length) << c.name;
    }
}

} // namespace
} // namespace tirno
