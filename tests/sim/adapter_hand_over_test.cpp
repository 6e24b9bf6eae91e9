/*
 * Drives AdapterHandOver with made-up times and checks when it lets each piece go. take() queues
 * pieces stamped with their arrival, takeDue() removes those whose hand-over time has come, and
 * nextDue() gives the next such time, or nothing once the queue is empty. The queue and its
 * spacing carry over between calls, so the order of calls inside a test matters. Times are offsets
 * from one fixed start, so nothing sleeps.
 */
#include "sim/adapter_hand_over.h"

#include <gtest/gtest.h>

namespace tirno::sim {
namespace {

using std::chrono::milliseconds;
using namespace std::chrono_literals;

const SimClock::time_point Start = SimClock::time_point{} + std::chrono::seconds{100};

DueChunk chunkAt(SimClock::time_point due, std::uint8_t value, bool endsAnswer = false) {
    return {due, {value}, endsAnswer, false};
}

std::vector<SimClock::time_point> handOverTimes(AdapterHandOver& handOver) {
    std::vector<SimClock::time_point> times;
    // An hour lies far past the latest hand-over in the table, 40 ms, so one call empties the
    // queue.
    for (const DueChunk& chunk : handOver.takeDue(Start + std::chrono::hours{1})) {
        times.push_back(chunk.due);
    }
    return times;
}

TEST(AdapterHandOver, WithoutAGapEveryPieceLeavesAsTheLineBringsIt) {
    AdapterHandOver handOver{SimClock::duration::zero()};
    handOver.take({chunkAt(Start, 1), chunkAt(Start, 2), chunkAt(Start + milliseconds{3}, 3)});
    EXPECT_EQ(handOver.nextDue(), Start);
    const auto now = handOver.takeDue(Start);
    ASSERT_EQ(now.size(), 2U);
    EXPECT_EQ(now[0].bytes.front(), 1);
    EXPECT_EQ(now[1].bytes.front(), 2);
    EXPECT_EQ(handOver.nextDue(), Start + milliseconds{3});
    EXPECT_EQ(handOver.takeDue(Start + milliseconds{3}).size(), 1U);
    EXPECT_FALSE(handOver.nextDue());
}

TEST(AdapterHandOver, PiecesLeaveAGapApartAtTheEarliest) {
    struct Case {
        const char* name;
        std::vector<milliseconds> offLine; // when each piece came off the line
        std::vector<milliseconds> handedOver;
    };
    // Each expected time is the later of the piece's own arrival and the previous hand-over plus 5
    // ms. In the burst, the piece from 31 ms follows one that left at 35 ms, so it leaves at 40
    // ms.
    const Case cases[] = {
        {"all at once: a gap apart", {0ms, 0ms, 0ms}, {0ms, 5ms, 10ms}},
        {"slower than the gap: as they come", {0ms, 7ms, 20ms}, {0ms, 7ms, 20ms}},
        {"a burst after a pause", {0ms, 30ms, 30ms, 31ms}, {0ms, 30ms, 35ms, 40ms}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdapterHandOver handOver{milliseconds{5}};
        std::vector<DueChunk> pieces;
        for (const milliseconds at : c.offLine) {
            pieces.push_back(chunkAt(Start + at, static_cast<std::uint8_t>(pieces.size())));
        }
        handOver.take(std::move(pieces));
        std::vector<SimClock::time_point> expected;
        for (const milliseconds at : c.handedOver) {
            expected.push_back(Start + at);
        }
        EXPECT_EQ(handOverTimes(handOver), expected);
    }
}

TEST(AdapterHandOver, ATrickleHoldsBackWhatTheLineBringsLater) {
    AdapterHandOver handOver{milliseconds{2}};
    handOver.take({chunkAt(Start, 1), chunkAt(Start, 2), chunkAt(Start, 3, true)});
    // An echo off the line 1 ms later waits behind the answer still being handed over.
    handOver.take({chunkAt(Start + milliseconds{1}, 9)});
    // The answer's slots are 0, 2 and 4 ms, so two pieces are due by 3 ms, and the echo gets 6 ms.
    EXPECT_EQ(handOver.takeDue(Start + milliseconds{3}).size(), 2U);
    const auto rest = handOver.takeDue(Start + milliseconds{6});
    ASSERT_EQ(rest.size(), 2U);
    EXPECT_TRUE(rest[0].endsAnswer);
    EXPECT_EQ(rest[0].due, Start + milliseconds{4});
    EXPECT_EQ(rest[1].bytes.front(), 9);
    EXPECT_EQ(rest[1].due, Start + milliseconds{6});
}

} // namespace
} // namespace tirno::sim
