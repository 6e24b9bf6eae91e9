// Raw frames from the instrument's documentation on the real tirno-sim program, including
// address 255, which libmodbus will not address.

#include "fixtures/hex.h"
#include "frame_checks.h"
#include "line_peer.h"
#include "protocol/crc16.h"
#include "protocol/reading_view.h"
#include "protocol/requests.h"
#include "sim_process.h"

#include <gtest/gtest.h>
#include <thread>

namespace tirno::sim::testing {
namespace {

using std::chrono::milliseconds;

const Bytes PollAt255 = fromHex("FF 03 00 14 00 32 91 C5");
const Bytes PollAt1 = fromHex("01 03 00 14 00 32 84 1B");

void expectPollReply(const Bytes& reply, std::uint8_t address) {
    ASSERT_EQ(reply.size(), PollReplyLength);
    EXPECT_EQ(reply[0], address);
    EXPECT_EQ(reply[1], 0x03);
    EXPECT_EQ(reply[2], 100);
    EXPECT_TRUE(crcChecks(reply));
}

class RawFrames : public ::testing::Test {
protected:
    RunningSim sim{{"--seed", "11"}};
    LinePeer peer{sim.device};
};

TEST_F(RawFrames, PollAt255GetsTheWholeBlock) {
    const Bytes reply = askAndCollect(peer, PollAt255);
    expectPollReply(reply, 0xFF);
    const auto view = decodeReply(reply);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->BAUD, 3);
    EXPECT_EQ(view->ADD, 1);
    EXPECT_EQ(view->DS_H, 3000);
}

TEST_F(RawFrames, PollAtItsOwnAddressIsAnsweredFromThatAddress) {
    expectPollReply(askAndCollect(peer, PollAt1), 0x01);
}

TEST_F(RawFrames, WriteAt255IsEchoed) {
    const Bytes clear = fromHex("FF 06 00 0A 00 0B FD D1");
    EXPECT_EQ(askAndCollect(peer, clear), clear);
}

TEST_F(RawFrames, SettingsSaveBackToBackGetsFiveEchoesAndTakesEffect) {
    // The panel's settings "SAVE" for address 1 with DS_H 1000, DS_L 0, BAUD 3, ADD 1: five
    // frames handed to the port at once.
    const Bytes save = fromHex("01 06 00 05 03 E8 99 75  01 06 00 06 00 00 69 CB "
                               "01 06 00 07 00 03 78 0A  01 06 00 08 00 01 C9 C8 "
                               "01 06 00 0A 00 42 29 F9");
    EXPECT_EQ(askAndCollect(peer, save), save);
    const auto view = decodeReply(askAndCollect(peer, PollAt1));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->DS_H, 1000);
    EXPECT_EQ(view->DS_L, 0);
    EXPECT_EQ(view->BAUD, 3);
    EXPECT_EQ(view->ADD, 1);
}

TEST_F(RawFrames, FindsRequestsAmongGarbageAndAcrossReads) {
    struct Case {
        const char* name;
        std::vector<Bytes> pieces; // written one after the other, with a pause between
    };
    const std::vector<Case> cases = {
        {"garbage ahead", {fromHex("00 FF 12 03 34"), PollAt255}},
        {"garbage ahead in the same write", {fromHex("55 AA 03 00 14 FF 03 00 14 00 32 91 C5")}},
        {"request cut in two", {fromHex("FF 03 00 14"), fromHex("00 32 91 C5")}},
        {"a broken request, then a good one", {fromHex("FF 03 00 14 00 32 91 C6"), PollAt255}},
    };
    for (const auto& c : cases) {
        for (const Bytes& piece : c.pieces) {
            peer.send(piece);
            std::this_thread::sleep_for(milliseconds{50});
        }
        const Bytes reply = peer.receiveUntilQuiet();
        SCOPED_TRACE(c.name);
        expectPollReply(reply, 0xFF);
    }
}

TEST_F(RawFrames, RequestsForOtherAddressesGoUnanswered) {
    for (const std::uint8_t address : {0, 2, 247, 254}) {
        EXPECT_TRUE(askAndCollect(peer, buildPollRequest(address)).empty()) << int{address};
    }
    expectPollReply(askAndCollect(peer, PollAt255), 0xFF);
}

TEST_F(RawFrames, ExceptionRepliesForUnknownFunctionAndAddress) {
    // Two requests for address 255 that libmodbus cannot send there: function 4 (read input
    // registers) and a read of register 70, the first one past the map. They are made from
    // the protocol core's frames (pinned by its own tests) with the CRC redone by the
    // bit-by-bit reference.
    const auto withCrc = [](RequestFrame frame) {
        const Crc16 crc = crc16BitByBit(frame, 6);
        frame[6] = crc.low;
        frame[7] = crc.high;
        return Bytes(frame.begin(), frame.end());
    };
    RequestFrame function4 = buildPollRequest(0xFF);
    function4[1] = 0x04;
    const Bytes readInput = withCrc(function4);
    RequestFrame register70 = buildWriteRequest(0xFF, 70, 1);
    register70[1] = ReadHoldingRegisters;
    const Bytes readPastTheMap = withCrc(register70);

    const Bytes illegalFunction = askAndCollect(peer, readInput);
    ASSERT_EQ(illegalFunction.size(), 5U);
    EXPECT_EQ(illegalFunction[0], 0xFF);
    EXPECT_EQ(illegalFunction[1], 0x84);
    EXPECT_EQ(illegalFunction[2], 0x01);
    EXPECT_TRUE(crcChecks(illegalFunction));

    const Bytes illegalAddress = askAndCollect(peer, readPastTheMap);
    ASSERT_EQ(illegalAddress.size(), 5U);
    EXPECT_EQ(illegalAddress[1], 0x83);
    EXPECT_EQ(illegalAddress[2], 0x02);
    EXPECT_TRUE(crcChecks(illegalAddress));
}

} // namespace
} // namespace tirno::sim::testing
