// The real tirno-sim program handing what it writes to the line over in pieces (--pieces),
// as a USB adapter does at its latency timer, and trickling it out slower than the line.
// Read on the panel's end of a real pseudo-terminal: every read ends on a piece boundary and
// the pieces keep their gaps. Pieces that come close together may share a read when the test
// is scheduled late, so only the boundaries and a lower bound on the time are asserted.

#include "fixtures/hex.h"
#include "frame_checks.h"
#include "line_peer.h"
#include "modbus_master.h"
#include "protocol/register_map.h"
#include "sim_process.h"

#include <gtest/gtest.h>
#include <set>

namespace tirno::sim::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

const Bytes PollAt255 = fromHex("FF 03 00 14 00 32 91 C5");
const Bytes ClearAt255 = fromHex("FF 06 00 0A 00 0B FD D1");
constexpr std::size_t ReplyLength = 105;

// The ends of pieces of at most `size` bytes cut from each of `writes` in turn, counted from
// the first byte of the first.
std::set<std::size_t> pieceEnds(std::size_t size, std::initializer_list<std::size_t> writes) {
    std::set<std::size_t> ends;
    std::size_t offset = 0;
    for (const std::size_t write : writes) {
        for (std::size_t end = size; end < write; end += size) {
            ends.insert(offset + end);
        }
        offset += write;
        ends.insert(offset);
    }
    return ends;
}

enum class Content { PollReply, EchoThenPollReply, WriteEcho, PollReplyTwice };

struct PieceCase {
    const char* name;
    std::vector<std::string> arguments;
    Bytes request;
    Content content;
    std::set<std::size_t> ends; // where each piece ends in what arrives
    milliseconds atLeast;       // from the request to the last byte
};

void expectContent(Content content, const Bytes& got) {
    const std::span all(got);
    switch (content) {
    case Content::PollReply:
        EXPECT_TRUE(isPollReplyFrom(0xFF, all));
        break;
    case Content::EchoThenPollReply:
        ASSERT_EQ(got.size(), PollAt255.size() + ReplyLength);
        EXPECT_EQ(Bytes(got.begin(), got.begin() + 8), PollAt255);
        EXPECT_TRUE(isPollReplyFrom(0xFF, all.subspan(8)));
        break;
    case Content::WriteEcho:
        EXPECT_EQ(got, ClearAt255);
        break;
    case Content::PollReplyTwice:
        ASSERT_EQ(got.size(), 2 * ReplyLength);
        EXPECT_TRUE(isPollReplyFrom(0xFF, all.first(ReplyLength)));
        EXPECT_TRUE(isPollReplyFrom(0xFF, all.last(ReplyLength)));
        break;
    }
}

TEST(Pieces, EveryWriteReachesThePanelInPiecesTheirGapApart) {
    // Line time at 9600 baud, 10 bits: 1.04 ms a character; a poll and its reply take 118 ms.
    const PieceCase cases[] = {
        {"14-byte pieces 15 ms apart",
         {"--pieces", "14:15"},
         PollAt255,
         Content::PollReply,
         pieceEnds(14, {ReplyLength}),
         milliseconds{100}},
        {"8-byte pieces 5 ms apart",
         {"--pieces", "8:5"},
         PollAt255,
         Content::PollReply,
         pieceEnds(8, {ReplyLength}),
         milliseconds{60}},
        {"13-byte pieces as the line at 9600 baud fills them",
         {"--baud", "9600", "--pieces", "13"},
         PollAt255,
         Content::PollReply,
         pieceEnds(13, {ReplyLength}),
         milliseconds{110}},
        {"64-byte pieces, the echo its own piece, at 9600 baud",
         {"--baud", "9600", "--echo", "--pieces", "64"},
         PollAt255,
         Content::EchoThenPollReply,
         pieceEnds(64, {8, ReplyLength}),
         milliseconds{110}},
        {"a trickle of one byte every 2 ms, slower than the line",
         {"--pieces", "1:2"},
         PollAt255,
         Content::PollReply,
         pieceEnds(1, {ReplyLength}),
         milliseconds{200}},
        {"a write's answer in 3-byte pieces after a turnaround",
         {"--pieces", "3:10", "--turnaround", "50"},
         ClearAt255,
         Content::WriteEcho,
         pieceEnds(3, {8}),
         milliseconds{65}},
        {"a split reply's chunks cut into pieces",
         {"--fault", "split", "--gap-ms", "30", "--pieces", "14:1"},
         PollAt255,
         Content::PollReply,
         pieceEnds(14, {27, 27, 27, 24}),
         milliseconds{85}},
        {"a doubled reply, one write, in 64-byte pieces",
         {"--fault", "double", "--pieces", "64:10"},
         PollAt255,
         Content::PollReplyTwice,
         pieceEnds(64, {2 * ReplyLength}),
         milliseconds{28}},
    };
    for (const PieceCase& c : cases) {
        SCOPED_TRACE(c.name);
        RunningSim sim{c.arguments};
        LinePeer peer{sim.device};
        const auto sent = std::chrono::steady_clock::now();
        peer.send(c.request);
        const std::vector<Arrival> reads = peer.arrivals(*c.ends.rbegin());
        Bytes got;
        for (const Arrival& read : reads) {
            got.insert(got.end(), read.bytes.begin(), read.bytes.end());
            EXPECT_TRUE(c.ends.contains(got.size())) << "a read ends at byte " << got.size();
        }
        expectContent(c.content, got);
        EXPECT_GE(reads.size(), 2U) << "all in one read";
        ASSERT_FALSE(reads.empty());
        EXPECT_GE(reads.back().at - sent, c.atLeast);
        EXPECT_TRUE(peer.receiveUntilQuiet(milliseconds{100}).empty()) << "more than expected";
    }
}

TEST(Pieces, LibmodbusReadsAndWritesThroughPiecesAtLineTime) {
    RunningSim sim{{"--baud", "9600", "--pieces", "13"}};
    ModbusMaster master{sim.device, 1};
    constexpr int FirstCorrectionRegister = 11;
    ASSERT_TRUE(master.writeRegister(FirstCorrectionRegister, 4321))
        << modbus_strerror(master.lastError());
    const auto block = master.readRegisters(ReadBlockFirstRegister, ReadBlockRegisterCount);
    ASSERT_TRUE(block) << modbus_strerror(master.lastError());
    EXPECT_EQ((*block)[block::Address], 1);
    const auto held = master.readRegisters(FirstCorrectionRegister, 1);
    ASSERT_TRUE(held) << modbus_strerror(master.lastError());
    EXPECT_EQ(held->front(), 4321);
}

TEST(Pieces, HangupAfterWaitsForTheLastPiece) {
    RunningSim sim{{"--hangup-after", "1", "--pieces", "14:15"}};
    LinePeer peer{sim.device};
    peer.send(PollAt255);
    EXPECT_TRUE(isPollReplyFrom(0xFF, peer.receive(ReplyLength)));
    EXPECT_TRUE(peer.waitForHangup(seconds{5}));
    EXPECT_EQ(sim.process.waitForExit(seconds{5}), 0);
}

} // namespace
} // namespace tirno::sim::testing
