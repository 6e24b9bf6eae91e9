/*
 * Checks how SilenceFramer groups timed reads into frames by the silence between them. feed()
 * places bytes on the line and returns when they start and end, openFrameEndsAt() tells when the
 * open frame will be complete, and takeClosed() hands it out from that instant on. Times are
 * computed from a fixed ReadAt, so no test sleeps or reads a real clock.
 */
#include "sim/silence_framer.h"
#include "sim/transmit_schedule.h"

#include <gtest/gtest.h>

namespace tirno::sim {
namespace {

using std::chrono::microseconds;

const SimClock::time_point ReadAt = SimClock::time_point{} + std::chrono::seconds{100};
const SimClock::duration ByteAt9600 = LineTiming::characterTime(9600, 10);
const std::vector<std::uint8_t> Request(8, 0x11);

double microsecondsOf(SimClock::duration duration) {
    return std::chrono::duration<double, std::micro>(duration).count();
}

TEST(SilenceFramer, TheGapIsThreeAndAHalfCharactersButNeverBelowOnePointSevenFiveMs) {
    struct Case {
        const char* name;
        int baud;
        double gapUs;
    };
    // At 9600 baud a 10-bit character takes 1041.667 us, and 3.5 of them 3645.833 us. At 38400
    // baud 3.5 characters would last only about 911 us, so the 1750 us floor applies.
    for (const Case& c : {Case{"9600 baud", 9600, 3645.833}, Case{"19200 baud", 19200, 1822.917},
                          Case{"38400 baud", 38400, 1750.0}, Case{"115200 baud", 115200, 1750.0}}) {
        EXPECT_NEAR(microsecondsOf(SilenceFramer::frameGap(LineTiming::characterTime(c.baud, 10))),
                    c.gapUs, 0.01)
            << c.name;
    }
}

TEST(SilenceFramer, BytesReadTogetherOrBehindOneAnotherAreOneFrame) {
    SilenceFramer framer{ByteAt9600};
    const TimedBytes first = framer.feed(Request, ReadAt);
    EXPECT_EQ(first.start, ReadAt);
    EXPECT_NEAR(microsecondsOf(first.end - ReadAt), 8333.333, 0.01);
    EXPECT_FALSE(framer.takeClosed(ReadAt));

    // Read a moment later, the second request still waits for the first to cross the line.
    const TimedBytes second = framer.feed(Request, ReadAt + microseconds{100});
    EXPECT_EQ(second.start, first.end);
    EXPECT_FALSE(framer.takeClosed(second.end));

    const auto frameEnd = framer.openFrameEndsAt();
    ASSERT_TRUE(frameEnd);
    // The 16 bytes end 16.667 ms after ReadAt, and the frame closes one gap later, at about 20.313
    // ms.
    EXPECT_NEAR(microsecondsOf(*frameEnd - second.end), 3645.833, 0.01);
    EXPECT_FALSE(framer.takeClosed(*frameEnd - microseconds{1}));
    const auto frame = framer.takeClosed(*frameEnd);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->bytes.size(), 16U);
    EXPECT_EQ(frame->start, ReadAt);
    EXPECT_EQ(frame->end, second.end);
    EXPECT_FALSE(framer.openFrameEndsAt());
}

TEST(SilenceFramer, ASilenceJustShortOfTheGapStillJoinsAndTheGapItselfSeparates) {
    const SimClock::duration gap = SilenceFramer::frameGap(ByteAt9600);
    struct Case {
        const char* name;
        SimClock::duration silence;
        std::size_t firstFrameLength;
    };
    for (const Case& c :
         {Case{"just short of the gap", gap - microseconds{1}, 16}, Case{"the gap", gap, 8}}) {
        SilenceFramer framer{ByteAt9600};
        const TimedBytes first = framer.feed(Request, ReadAt);
        framer.feed(Request, first.end + c.silence);
        // Late enough for either case: the second request ends 8 characters after it starts, so
        // this instant lies a full gap and 8 characters beyond it. When the gap separated the
        // requests, the earlier frame comes out first, with 8 bytes.
        const auto frame = framer.takeClosed(first.end + c.silence + 16 * ByteAt9600 + gap);
        ASSERT_TRUE(frame) << c.name;
        EXPECT_EQ(frame->bytes.size(), c.firstFrameLength) << c.name;
    }
}

} // namespace
} // namespace tirno::sim
