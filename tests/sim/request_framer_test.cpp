/*
 * Feeds byte streams, cut into reads at different points, to a RequestFramer and checks which
 * eight-byte frames come out and how many bytes are passed over. feed() returns the frames that a
 * read completes, so one framer has to live across all the reads of a stream. takeSkipped() hands
 * over the bytes given up so far and empties that record. Each table case builds its own framer,
 * so held-back bytes cannot leak into the next case.
 */
#include "fixtures/hex.h"
#include "sim/request_framer.h"

#include <gtest/gtest.h>

namespace tirno::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

const char* const PollAt255 = "FF 03 00 14 00 32 91 C5";
const char* const ClearAt255 = "FF 06 00 0A 00 0B FD D1";
const char* const StoreAt1 = "01 06 00 0A 00 42 29 F9";

Bytes bytesOf(const RequestFrame& frame) {
    return {frame.begin(), frame.end()};
}

TEST(RequestFramer, FindsFramesHoweverTheStreamIsCut) {
    struct Case {
        const char* name;
        std::vector<const char*> reads;
        std::vector<const char*> frames;
        // Bytes given up as part of no frame, summed over all reads of the case. Bytes still held
        // back as a possible frame start do not count, which is why seven bytes of an unfinished
        // frame expect 0.
        std::size_t skipped;
    };
    const std::vector<Case> cases = {
        {"one frame", {PollAt255}, {PollAt255}, 0},
        {"two frames in one read",
         {"FF 03 00 14 00 32 91 C5 FF 06 00 0A 00 0B FD D1"},
         {PollAt255, ClearAt255},
         0},
        {"byte by byte", {"FF", "03", "00", "14", "00", "32", "91", "C5"}, {PollAt255}, 0},
        {"cut in the middle", {"FF 03 00", "14 00 32 91 C5"}, {PollAt255}, 0},
        {"garbage ahead", {"00 11 22 FF 03 00 14 00 32 91 C5"}, {PollAt255}, 3},
        {"garbage between",
         {"FF 03 00 14 00 32 91 C5 AA", "01 06 00 0A 00 42 29 F9"},
         {PollAt255, StoreAt1},
         1},
        {"a frame with a bad CRC is skipped whole",
         {"FF 03 00 14 00 32 91 C6 FF 06 00 0A 00 0B FD D1"},
         {ClearAt255},
         8},
        {"less than a frame", {"FF 03 00 14 00 32 91"}, {}, 0},
        {"nothing", {}, {}, 0},
    };
    for (const auto& c : cases) {
        RequestFramer framer;
        std::vector<Bytes> found;
        for (const char* read : c.reads) {
            for (const RequestFrame& frame : framer.feed(fromHex(read))) {
                found.push_back(bytesOf(frame));
            }
        }
        std::vector<Bytes> expected;
        for (const char* frame : c.frames) {
            expected.push_back(fromHex(frame));
        }
        EXPECT_EQ(found, expected) << c.name;
        EXPECT_EQ(framer.takeSkipped().size(), c.skipped) << c.name;
    }
}

TEST(RequestFramer, KeepsNoMoreThanTheStartOfOneFrame) {
    RequestFramer framer;
    const Bytes noise(1000, 0x55);
    EXPECT_TRUE(framer.feed(noise).empty());
    // A frame has eight bytes, so the last seven could still begin one: 1000 - 7 = 993 are given
    // up here.
    EXPECT_EQ(framer.takeSkipped().size(), noise.size() - 7);
    EXPECT_TRUE(framer.takeSkipped().empty()) << "taking empties the record";
    // The seven bytes kept are skipped in turn once a frame pushes them out.
    const auto frames = framer.feed(fromHex(PollAt255));
    ASSERT_EQ(frames.size(), 1U);
    EXPECT_EQ(bytesOf(frames[0]), fromHex(PollAt255));
    EXPECT_EQ(framer.takeSkipped(), Bytes(7, 0x55));
}

} // namespace
} // namespace tirno::sim
