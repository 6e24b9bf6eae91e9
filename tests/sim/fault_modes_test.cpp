// Each fault mode of the real tirno-sim program puts on the line what it claims to.

#include "fixtures/hex.h"
#include "frame_checks.h"
#include "line_peer.h"
#include "protocol/poll_reply.h"
#include "sim_process.h"

#include <functional>
#include <gtest/gtest.h>

namespace tirno::sim::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Address FF, function 03, first register 0x0014, count 0x0032 (50), then the CRC.
const Bytes PollAt255 = fromHex("FF 03 00 14 00 32 91 C5");
// 50 registers of two bytes make 100 data bytes; address, function and byte count go ahead of them
// and two CRC bytes follow: 3 + 100 + 2 = 105.
constexpr std::size_t ReplyLength = 105;
constexpr std::size_t ExceptionLength = 5;
constexpr std::size_t MaxNoise = 8;

bool isServerFailureException(std::span<const std::uint8_t> bytes) {
    // The length is compared first, so short or empty input is turned down before any byte is
    // indexed. 0x83 is the read function 0x03 with its top bit set, which marks an exception.
    return bytes.size() == ExceptionLength && bytes[0] == 0xFF && bytes[1] == 0x83 &&
           bytes[2] == 0x04 && crcChecks(bytes);
}

// Whether taking out one run of 1..8 bytes somewhere after position 2 leaves a good reply.
bool isReplyWithNoiseInside(const Bytes& bytes) {
    for (std::size_t length = 1; length <= MaxNoise; ++length) {
        // Starting at 3 leaves address, function and byte count in place. The bound lets the run
        // reach the very end but not pass it, so input of three bytes or fewer yields no candidate
        // and the answer is false.
        for (std::size_t at = 3; at + length <= bytes.size(); ++at) {
            Bytes candidate(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
            candidate.insert(candidate.end(),
                             bytes.begin() + static_cast<std::ptrdiff_t>(at + length), bytes.end());
            if (isPollReplyFrom(0xFF, candidate)) {
                return true;
            }
        }
    }
    return false;
}

// Whether exactly one bit flipped back makes a good reply.
bool isReplyWithOneBitFlipped(const Bytes& bytes) {
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            // A fresh copy for each try keeps the flips from piling up: every candidate differs
            // from the input in one bit, 840 candidates for a 105-byte reply.
            Bytes candidate = bytes;
            candidate[at] ^= static_cast<std::uint8_t>(1U << bit);
            if (isPollReplyFrom(0xFF, candidate)) {
                return true;
            }
        }
    }
    return false;
}

// Gives a view into the caller's bytes, which must outlive it. The count is clamped because asking
// a span for more than it holds is undefined; a short input therefore comes back whole and fails
// the check made on it.
std::span<const std::uint8_t> firstBytes(const Bytes& bytes, std::size_t count) {
    return std::span(bytes).first(std::min(count, bytes.size()));
}

std::span<const std::uint8_t> lastBytes(const Bytes& bytes, std::size_t count) {
    return std::span(bytes).last(std::min(count, bytes.size()));
}

struct FaultCase {
    const char* mode;
    // Returns void because the ASSERT macros need that. A failed ASSERT leaves just this check, so
    // the loop over the modes goes on.
    std::function<void(const Bytes&)> check;
};

TEST(FaultModes, EachModeSpoilsThePollReplyAsItClaims) {
    const std::vector<FaultCase> cases = {
        {"noise-before",
         [](const Bytes& got) {
             // One to eight stray bytes make 106 to 113 in all. Cutting from the back finds the
             // reply whatever the length of the noise.
             ASSERT_GE(got.size(), ReplyLength + 1);
             ASSERT_LE(got.size(), ReplyLength + MaxNoise);
             EXPECT_TRUE(isPollReplyFrom(0xFF, lastBytes(got, ReplyLength)));
             EXPECT_FALSE(isValidPollReply(got));
         }},
        {"noise-after",
         [](const Bytes& got) {
             ASSERT_GE(got.size(), ReplyLength + 1);
             ASSERT_LE(got.size(), ReplyLength + MaxNoise);
             EXPECT_TRUE(isPollReplyFrom(0xFF, firstBytes(got, ReplyLength)));
         }},
        {"noise-inside",
         [](const Bytes& got) {
             ASSERT_GE(got.size(), ReplyLength + 1);
             ASSERT_LE(got.size(), ReplyLength + MaxNoise);
             EXPECT_FALSE(isValidPollReply(got));
             EXPECT_TRUE(isReplyWithNoiseInside(got));
         }},
        {"bitflip",
         [](const Bytes& got) {
             ASSERT_EQ(got.size(), ReplyLength);
             EXPECT_FALSE(crcChecks(got));
             EXPECT_TRUE(isReplyWithOneBitFlipped(got));
         }},
        {"double",
         [](const Bytes& got) {
             // Must stay an ASSERT: the comparison of the two halves below reads 210 bytes.
             ASSERT_EQ(got.size(), 2 * ReplyLength);
             EXPECT_TRUE(isPollReplyFrom(0xFF, firstBytes(got, ReplyLength)));
             EXPECT_TRUE(isPollReplyFrom(0xFF, lastBytes(got, ReplyLength)));
             EXPECT_TRUE(
                 std::equal(got.begin(), got.begin() + ReplyLength, got.begin() + ReplyLength));
             // Taken as one frame, the two good replies do not pass the CRC.
             EXPECT_EQ(examinePollReply(got), ReplyVerdict::BadCrc);
         }},
        {"partial",
         [](const Bytes& got) {
             // Integer division: 105 / 2 gives 52 bytes. The byte count still announces 100, so
             // the header alone does not show the cut.
             ASSERT_EQ(got.size(), ReplyLength / 2);
             EXPECT_EQ(got[0], 0xFF);
             EXPECT_EQ(got[1], 0x03);
             EXPECT_EQ(got[2], 100);
         }},
        {"exception",
         [](const Bytes& got) {
             EXPECT_TRUE(isServerFailureException(got));
             EXPECT_EQ(examinePollReply(got), ReplyVerdict::WrongFunction);
         }},
        {"other-address",
         [](const Bytes& got) {
             ASSERT_EQ(got.size(), ReplyLength);
             EXPECT_EQ(got[0], 0xFE);
             // The CRC matches the changed address, so this is a well-formed frame from another
             // device, not a damaged one.
             EXPECT_TRUE(crcChecks(got));
             EXPECT_TRUE(isValidPollReply(got)) << "the panel takes replies from any address";
         }},
        {"echo-ahead",
         [](const Bytes& got) {
             ASSERT_EQ(got.size(), ExceptionLength + ReplyLength);
             EXPECT_TRUE(isServerFailureException(firstBytes(got, ExceptionLength)));
             EXPECT_TRUE(isPollReplyFrom(0xFF, lastBytes(got, ReplyLength)));
             // The verdict comes from the exception in front, whose function byte is 0x83,
             // although a whole reply follows it.
             EXPECT_EQ(examinePollReply(got), ReplyVerdict::WrongFunction);
         }},
        {"split",
         [](const Bytes& got) { EXPECT_TRUE(isPollReplyFrom(0xFF, got)) << "split, yet whole"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // A new process and line for each mode, so leftovers of one answer cannot reach the next
        // case. The peer is declared after the simulator and so goes away before it.
        RunningSim sim{{"--fault", c.mode, "--seed", "3"}};
        LinePeer peer{sim.device};
        c.check(askAndCollect(peer, PollAt255));
    }
}

TEST(FaultModes, WritesAreEchoedCleanWhateverTheMode) {
    RunningSim sim{{"--fault", "double"}};
    LinePeer peer{sim.device};
    // Writes 0x0028 to register 0x000A. A write is answered with the same eight bytes, so a
    // doubled echo would show up as sixteen.
    const Bytes gather = fromHex("FF 06 00 0A 00 28 BC 08");
    EXPECT_EQ(askAndCollect(peer, gather), gather);
}

TEST(FaultModes, SplitReplyArrivesInPiecesAGapApart) {
    RunningSim sim{{"--fault", "split", "--gap-ms", "150"}};
    LinePeer peer{sim.device};
    peer.send(PollAt255);
    // Collected as separate arrivals, since joined bytes would hide the split. The total shows
    // that nothing was lost between the four pieces.
    const std::vector<Arrival> pieces = peer.arrivals(ReplyLength);
    std::size_t total = 0;
    for (const Arrival& piece : pieces) {
        total += piece.bytes.size();
    }
    EXPECT_EQ(total, ReplyLength);
    EXPECT_EQ(pieces.size(), 4U);
}

TEST(FaultModes, FaultEveryNSpoilsOnlyEveryNthRead) {
    RunningSim sim{{"--fault", "exception", "--fault-every", "3"}};
    LinePeer peer{sim.device};
    std::vector<bool> spoiled;
    for (int poll = 0; poll < 6; ++poll) {
        const Bytes got = askAndCollect(peer, PollAt255);
        // Every answer has to be one of the two known kinds; otherwise a missing or garbled one
        // would be recorded below as unspoiled.
        EXPECT_TRUE(isPollReplyFrom(0xFF, got) || isServerFailureException(got));
        spoiled.push_back(isServerFailureException(got));
    }
    // Counting starts at the first read, so the third and sixth are spoiled.
    EXPECT_EQ(spoiled, (std::vector<bool>{false, false, true, false, false, true}));
}

TEST(FaultModes, FloodPoursBytesForItsTimeThenRepliesComeBack) {
    // With every second read spoiled, the first poll is clean, the second sets off the flood and
    // the third is clean again.
    RunningSim sim{{"--fault", "flood", "--fault-every", "2", "--flood-ms", "400"}};
    LinePeer peer{sim.device};
    EXPECT_TRUE(isPollReplyFrom(0xFF, askAndCollect(peer, PollAt255)));

    peer.send(PollAt255);
    // At 64 bytes a millisecond, 400 ms make far more than a few replies' worth, however
    // late the test takes them up (the line drops what does not fit).
    const Bytes flood = peer.receiveUntilQuiet(milliseconds{300}, seconds{10});
    // 400 ms at 64 bytes each is 25,600 bytes sent, against a threshold of 420, which leaves ample
    // room for dropped bytes. Reading until quiet also clears the line for the next poll.
    EXPECT_GT(flood.size(), 4 * ReplyLength);
    EXPECT_FALSE(isValidPollReply(flood));

    EXPECT_TRUE(isPollReplyFrom(0xFF, askAndCollect(peer, PollAt255))) << "the third read is clean";
}

TEST(FaultModes, HangupAfterClosesTheLineOnceTheReplyIsRead) {
    RunningSim sim{{"--hangup-after", "1"}};
    LinePeer peer{sim.device};
    peer.send(PollAt255);
    // The full 105 bytes are taken before waiting for the hangup, so a line closed too early fails
    // here.
    EXPECT_TRUE(isPollReplyFrom(0xFF, peer.receive(ReplyLength)));
    EXPECT_TRUE(peer.waitForHangup(seconds{5}));
    EXPECT_EQ(sim.process.waitForExit(seconds{5}), 0);
}

TEST(FaultModes, HangupAfterCountsWriteEchoesToo) {
    RunningSim sim{{"--hangup-after", "2"}};
    LinePeer peer{sim.device};
    const Bytes reset = fromHex("FF 06 00 0A 00 0C BC 13");
    EXPECT_EQ(askAndCollect(peer, reset), reset);
    // One answer has gone out and the limit is two, so the line has to stay open. If echoes were
    // not counted, the read below would be the first answer and no hangup would follow it.
    EXPECT_FALSE(peer.waitForHangup(milliseconds{300}));
    peer.send(PollAt255);
    EXPECT_TRUE(isPollReplyFrom(0xFF, peer.receive(ReplyLength)));
    EXPECT_TRUE(peer.waitForHangup(seconds{5}));
    EXPECT_EQ(sim.process.waitForExit(seconds{5}), 0);
}

} // namespace
} // namespace tirno::sim::testing
