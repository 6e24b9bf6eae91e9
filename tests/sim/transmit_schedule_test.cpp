#include "sim/transmit_schedule.h"

#include <gtest/gtest.h>

namespace tirno::sim {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

const SimClock::time_point ReadAt = SimClock::time_point{} + std::chrono::seconds{100};

// One piece without a pause before it. 0xAB is neither a byte of the echoes nor of the collision
// plans, so an answer built here can be told from them.
TransmitPlan onePiece(std::size_t length) {
    return {TransmitPiece{milliseconds{0}, std::vector<std::uint8_t>(length, 0xAB)}};
}

// 10 bits at 9600 baud: 1041.67 us a byte.
LineTiming at9600() {
    return {LineTiming::characterTime(9600, 10), milliseconds{5}};
}

TEST(LineTiming, CharacterTimes) {
    // 10 bits / 9600 baud = 1041.667 us, and 11 bits / 2400 baud = 4583.333 us. The tolerance
    // leaves room for rounding to whole clock ticks.
    EXPECT_NEAR(
        (std::chrono::duration<double, std::micro>(LineTiming::characterTime(9600, 10)).count()),
        1041.667, 0.01);
    EXPECT_NEAR(
        (std::chrono::duration<double, std::micro>(LineTiming::characterTime(2400, 11)).count()),
        4583.333, 0.01);
}

TEST(TransmitSchedule, WithoutEmulationEverythingIsDueAtOnce) {
    // A default LineTiming takes no time for bytes or turnaround, so the request ends the moment
    // it is read and 105 bytes are due at that same instant.
    TransmitSchedule schedule{LineTiming{}};
    EXPECT_FALSE(schedule.nextDue());
    const auto end = schedule.requestArrived(8, ReadAt);
    EXPECT_EQ(end, ReadAt);
    schedule.add(onePiece(105), end);
    EXPECT_EQ(schedule.nextDue(), ReadAt);
    const auto due = schedule.takeDue(ReadAt);
    ASSERT_EQ(due.size(), 1U);
    EXPECT_EQ(due[0].bytes.size(), 105U);
    EXPECT_TRUE(due[0].endsAnswer);
    EXPECT_FALSE(schedule.nextDue());
}

TEST(TransmitSchedule, ReplyWaitsForRequestTurnaroundAndItsOwnBytes) {
    TransmitSchedule schedule{at9600()};
    const auto end = schedule.requestArrived(8, ReadAt);
    EXPECT_NEAR((std::chrono::duration<double, std::milli>(end - ReadAt).count()), 8.333, 0.01);
    schedule.add(onePiece(105), end);
    const auto due = *schedule.nextDue();
    // 8.333 ms in, 5 ms turnaround, 109.375 ms out.
    EXPECT_NEAR((std::chrono::duration<double, std::milli>(due - ReadAt).count()), 122.708, 0.01);
    // A piece is due when its last byte has arrived: a microsecond earlier nothing is released,
    // and at the due time itself the piece is.
    EXPECT_TRUE(schedule.takeDue(due - microseconds{1}).empty());
    EXPECT_EQ(schedule.takeDue(due).size(), 1U);
}

TEST(TransmitSchedule, RequestsReadTogetherQueueOnTheLine) {
    TransmitSchedule schedule{at9600()};
    const auto first = schedule.requestArrived(8, ReadAt);
    const auto second = schedule.requestArrived(8, ReadAt);
    // Both were read at the same instant but share one line. Eight bytes take 8.333 ms, so the
    // requests end 8.333 and 16.667 ms after ReadAt.
    EXPECT_EQ(second - first, first - ReadAt) << "the second request follows the first";
    schedule.add(onePiece(8), first);
    schedule.add(onePiece(8), second);
    const auto chunks = schedule.takeDue(ReadAt + std::chrono::seconds{1});
    ASSERT_EQ(chunks.size(), 2U);
    // The second request ends 3.3 ms before the first echo has left the line, so the second
    // echo follows the first without its own turnaround: one echo's time later.
    EXPECT_NEAR((std::chrono::duration<double, std::milli>(chunks[1].due - chunks[0].due).count()),
                8.333, 0.01);
}

TEST(TransmitSchedule, PausesSeparatePiecesAndOnlyTheLastEndsTheAnswer) {
    TransmitSchedule schedule{LineTiming{}};
    // Each pause comes before its own piece, so the three pieces are due after 0, 20 and 40 ms.
    const TransmitPlan plan = {
        {milliseconds{0}, {1, 2}}, {milliseconds{20}, {3}}, {milliseconds{20}, {4}}};
    schedule.add(plan, ReadAt);
    const auto chunks = schedule.takeDue(ReadAt + milliseconds{100});
    ASSERT_EQ(chunks.size(), 3U);
    EXPECT_EQ(chunks[0].due, ReadAt);
    EXPECT_EQ(chunks[1].due, ReadAt + milliseconds{20});
    EXPECT_EQ(chunks[2].due, ReadAt + milliseconds{40});
    EXPECT_FALSE(chunks[0].endsAnswer);
    EXPECT_FALSE(chunks[1].endsAnswer);
    EXPECT_TRUE(chunks[2].endsAnswer);

    // An answer queued meanwhile goes out only after the pieces before it.
    schedule.add(plan, ReadAt);
    schedule.add(onePiece(1), ReadAt);
    const auto later = schedule.takeDue(ReadAt + milliseconds{100});
    ASSERT_EQ(later.size(), 4U);
    // Taking chunks does not free the line's past: the earlier answer ended at 40 ms, so the
    // repeated plan falls due at 40, 60 and 80 ms, and the single piece follows at 80 ms although
    // it was ready at 0.
    EXPECT_EQ(later.back().due, ReadAt + milliseconds{80});
}

TEST(TransmitSchedule, AnEchoGoesOutWhenItsRequestHasCrossedAheadOfTheAnswer) {
    TransmitSchedule schedule{at9600()};
    const auto first = schedule.requestArrived(8, ReadAt);
    schedule.addEcho(std::vector<std::uint8_t>(8, 0x01), first);
    schedule.add(onePiece(105), first);
    // A second request heard while the first answer is still on its way out: its echo does
    // not wait for that answer.
    const auto second = schedule.requestArrived(8, ReadAt);
    schedule.addEcho(std::vector<std::uint8_t>(8, 0x02), second);
    const auto chunks = schedule.takeDue(ReadAt + std::chrono::seconds{1});
    // Chunks come out by due time, not in the order they were added: the echoes at 8.333 and
    // 16.667 ms, then the answer at 122.708 ms. The second echo was added last.
    ASSERT_EQ(chunks.size(), 3U);
    EXPECT_TRUE(chunks[0].isEcho);
    EXPECT_EQ(chunks[0].due, first);
    // Only a chunk of an answer can end one; an echo never carries the mark.
    EXPECT_FALSE(chunks[0].endsAnswer);
    EXPECT_TRUE(chunks[1].isEcho);
    EXPECT_EQ(chunks[1].bytes.front(), 0x02);
    EXPECT_EQ(chunks[1].due, second);
    EXPECT_FALSE(chunks[2].isEcho);
    EXPECT_TRUE(chunks[2].endsAnswer);
}

TEST(TransmitSchedule, AnAnswerIsOnTheLineFromItsFirstByteToItsLast) {
    TransmitSchedule schedule{at9600()};
    const auto end = schedule.requestArrived(8, ReadAt);
    schedule.add(onePiece(10), end);
    // The first byte goes out once the 5 ms turnaround is over, and ten bytes later, after 10.417
    // ms, the answer is complete.
    const SimClock::time_point start = end + milliseconds{5};
    const SimClock::time_point last = *schedule.nextDue();
    struct Case {
        const char* name;
        SimClock::time_point from;
        SimClock::time_point to;
        bool onTheLine;
    };
    // The limits are half open. A span that stops exactly at the first byte does not touch the
    // answer, and neither does one that begins at its end.
    for (const Case& c :
         {Case{"during the turnaround", end, start, false},
          Case{"across its first byte", start - microseconds{1}, start + microseconds{1}, true},
          Case{"inside", start + milliseconds{2}, start + milliseconds{3}, true},
          Case{"from its end on", last, last + milliseconds{8}, false}}) {
        EXPECT_EQ(schedule.transmittingDuring(c.from, c.to), c.onTheLine) << c.name;
    }
    EXPECT_FALSE(TransmitSchedule{LineTiming{}}.transmittingDuring(ReadAt, ReadAt))
        << "without line time nothing is ever on the line";
}

TEST(TransmitSchedule, ACollisionInvertsTheRestOfTheAnswerOnTheLineOnly) {
    TransmitSchedule schedule{at9600()};
    const auto end = schedule.requestArrived(8, ReadAt);
    const TransmitPlan plan = {{milliseconds{0}, {0x10, 0x11, 0x12, 0x13, 0x14, 0x15}}};
    schedule.add(plan, end);
    schedule.add(onePiece(4), end);
    const SimClock::time_point start = end + milliseconds{5};
    // Into the third byte of the first answer; the second answer has not begun.
    const SimClock::time_point from = start + LineTiming::characterTime(9600, 10) * 5 / 2;
    EXPECT_TRUE(schedule.garble(from, from + milliseconds{1}));
    const auto chunks = schedule.takeDue(ReadAt + std::chrono::seconds{1});
    ASSERT_EQ(chunks.size(), 2U);
    // The first two bytes had already crossed. From the third on each byte is inverted, 0x12
    // becoming 0xED, up to the end of the answer and not just for the 1 ms of the collision.
    EXPECT_EQ(chunks[0].bytes, (std::vector<std::uint8_t>{0x10, 0x11, 0xED, 0xEC, 0xEB, 0xEA}));
    EXPECT_EQ(chunks[1].bytes, std::vector<std::uint8_t>(4, 0xAB));
    // takeDue() has removed both answers, so even a span that covers their whole time hits
    // nothing.
    EXPECT_FALSE(schedule.garble(ReadAt, ReadAt + std::chrono::seconds{1}))
        << "nothing is left on the line to hit";
}

// Byte after byte of a request meeting the same answer: each byte hit is inverted once, from
// the earliest collision on, however many collisions hit it and in whatever order.
TEST(TransmitSchedule, AByteHitBySeveralCollisionsIsInvertedOnce) {
    TransmitSchedule schedule{at9600()};
    const auto end = schedule.requestArrived(8, ReadAt);
    schedule.add({{milliseconds{0}, {0x10, 0x11, 0x12, 0x13, 0x14, 0x15}}}, end);
    const SimClock::time_point start = end + milliseconds{5};
    const SimClock::duration byte = LineTiming::characterTime(9600, 10);
    const SimClock::time_point intoFourthByte = start + byte * 7 / 2;
    const SimClock::time_point intoSecondByte = start + byte * 3 / 2;
    EXPECT_TRUE(schedule.garble(intoFourthByte, intoFourthByte + byte));
    EXPECT_TRUE(schedule.garble(intoSecondByte, intoSecondByte + byte)) << "an earlier collision";
    EXPECT_FALSE(schedule.garble(intoFourthByte, intoFourthByte + byte))
        << "a later one spoils nothing more";
    const auto chunks = schedule.takeDue(ReadAt + std::chrono::seconds{1});
    ASSERT_EQ(chunks.size(), 1U);
    EXPECT_EQ(chunks[0].bytes, (std::vector<std::uint8_t>{0x10, 0xEE, 0xED, 0xEC, 0xEB, 0xEA}));
}

TEST(TransmitSchedule, CutsEveryPieceAndEchoIntoChunksDueAsTheirLastByteArrives) {
    const LineTiming timing = at9600();
    // The second argument is the largest number of bytes in a chunk.
    TransmitSchedule schedule{timing, 4};
    const auto end = schedule.requestArrived(8, ReadAt);
    schedule.addEcho(std::vector<std::uint8_t>(8, 0x01), end);
    schedule.add({{milliseconds{0}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}}, end);
    const auto chunks = schedule.takeDue(ReadAt + std::chrono::seconds{1});
    ASSERT_EQ(chunks.size(), 5U);
    // The echo's two halves: its last byte arrives as the request ends.
    EXPECT_TRUE(chunks[0].isEcho && chunks[1].isEcho);
    // An echo is laid out backwards from the end of its request: the last four bytes are due at
    // 8.333 ms, the four before them at 4.167 ms.
    EXPECT_EQ(chunks[0].due, end - timing.byteTime * 4);
    EXPECT_EQ(chunks[1].due, end);
    // The answer starts a turnaround after the request: 4, 4 and 2 bytes.
    const SimClock::time_point start = end + timing.turnaround;
    EXPECT_EQ(chunks[2].bytes, (std::vector<std::uint8_t>{1, 2, 3, 4}));
    // The answer starts at 13.333 ms, so its chunks fall due at 17.5, 21.667 and 23.75 ms. The
    // short last chunk takes only two characters.
    EXPECT_EQ(chunks[2].due, start + timing.byteTime * 4);
    EXPECT_EQ(chunks[3].due, start + timing.byteTime * 8);
    EXPECT_EQ(chunks[4].bytes, (std::vector<std::uint8_t>{9, 10}));
    EXPECT_EQ(chunks[4].due, start + timing.byteTime * 10);
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        // Cutting must not multiply the end mark: of the answer's three chunks only the last one,
        // at index 4, has it.
        EXPECT_EQ(chunks[i].endsAnswer, i == 4) << "chunk " << i;
    }
}

TEST(TransmitSchedule, ACollisionInvertsTheRestOfACutAnswer) {
    // In chunks of two the collision starts inside the second, at byte 2.5, and is over before the
    // third begins. The third still has to be inverted, since it belongs to the same answer.
    TransmitSchedule schedule{at9600(), 2};
    const auto end = schedule.requestArrived(8, ReadAt);
    schedule.add({{milliseconds{0}, {0x10, 0x11, 0x12, 0x13, 0x14, 0x15}}}, end);
    const SimClock::time_point start = end + milliseconds{5};
    const SimClock::time_point from = start + LineTiming::characterTime(9600, 10) * 5 / 2;
    EXPECT_TRUE(schedule.garble(from, from + milliseconds{1}));
    std::vector<std::uint8_t> received;
    // Joined again, the chunks have to give the same bytes as the uncut answer, so the cut must
    // not change where the damage starts.
    for (const DueChunk& chunk : schedule.takeDue(ReadAt + std::chrono::seconds{1})) {
        received.insert(received.end(), chunk.bytes.begin(), chunk.bytes.end());
    }
    EXPECT_EQ(received, (std::vector<std::uint8_t>{0x10, 0x11, 0xED, 0xEC, 0xEB, 0xEA}));
}

} // namespace
} // namespace tirno::sim
