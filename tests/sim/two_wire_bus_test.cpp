// The real tirno-sim program emulating a 2-wire RS-485 bus: the master's own requests heard
// back (--echo), requests that meet the answer on the line (--duplex) and frames cut by
// silence (--frame-by-silence). Frames are the instrument's documented examples; the
// settings sequence runs with libmodbus as the master.

#include "fixtures/hex.h"
#include "frame_checks.h"
#include "line_peer.h"
#include "modbus_master.h"
#include "protocol/reading_view.h"
#include "sim_process.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace tirno::sim::testing {
namespace {

// Asks address 1 (01) by function 03 for 0x32 = 50 registers from register 0x14 = 20; the last two
// bytes are the CRC, low byte first.
const Bytes PollAt1 = fromHex("01 03 00 14 00 32 84 1B");
const Bytes ClearAt255 = fromHex("FF 06 00 0A 00 0B FD D1"); // TuningClear: tares the display
// The panel's settings "SAVE" for address 1 with DS_H 1000, DS_L 0, BAUD 3, ADD 1.
const Bytes SaveFrames[] = {
    fromHex("01 06 00 05 03 E8 99 75"), fromHex("01 06 00 06 00 00 69 CB"),
    fromHex("01 06 00 07 00 03 78 0A"), fromHex("01 06 00 08 00 01 C9 C8"),
    fromHex("01 06 00 0A 00 42 29 F9"),
};
// Address, function and byte count make 3 bytes, 50 registers of 2 bytes make 100 and the CRC 2:
// 105.
constexpr std::size_t PollReplyLength = 105;
constexpr std::int64_t TaredBelowTenths = 100; // untared, the display reads about 12345

// A line speed gives bytes a duration. The duplex tests need it: without one, a second request
// does not meet the answer to the first.
const std::vector<std::string> TwoWireAt9600 = {"--seed", "5", "--baud", "9600"};

// Takes the base list by value, so a shared one such as TwoWireAt9600 stays unchanged from case to
// case.
std::vector<std::string> with(std::vector<std::string> arguments,
                              const std::vector<std::string>& more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// Puts frames end to end in one buffer, leaving no wait for an answer between them.
Bytes joined(std::initializer_list<Bytes> frames) {
    Bytes all;
    for (const Bytes& frame : frames) {
        all.insert(all.end(), frame.begin(), frame.end());
    }
    return all;
}

// Each call sends a poll of its own, so call it only when the line is quiet. Without a good reply
// it records a failure and returns 0; that 0 would pass for a tared display, but the test has
// failed by then.
std::int64_t displayTenths(LinePeer& peer) {
    const auto view = decodeReply(askAndCollect(peer, PollAt1));
    if (!view) {
        ADD_FAILURE() << "no good poll reply";
        return 0;
    }
    return view->DisplayValue;
}

// The sign does not matter: -35 and 35 tenths both count as tared, while 100 does not.
bool isTared(LinePeer& peer) {
    return std::abs(displayTenths(peer)) < TaredBelowTenths;
}

// The echo comes from the line and not from the instrument, so it is expected even when the
// request is for another address.
TEST(Echo, TheRequestComesBackAheadOfTheAnswer) {
    enum class Answer { None, PollReply, WriteEcho };
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        Bytes request;
        Answer answer;
    };
    const Case cases[] = {
        {"a read, the line untimed", {"--echo"}, PollAt1, Answer::PollReply},
        {"a read at 9600 baud", with(TwoWireAt9600, {"--echo"}), PollAt1, Answer::PollReply},
        {"a write to 255", {"--echo"}, ClearAt255, Answer::WriteEcho},
        {"a read for another instrument", {"--echo", "--address", "2"}, PollAt1, Answer::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunningSim sim{c.arguments};
        LinePeer peer{sim.device};
        const Bytes received = askAndCollect(peer, c.request);
        // Must stop the test here: the split below takes 8 bytes, the length of both requests, and
        // would run past the end of a shorter answer.
        ASSERT_GE(received.size(), c.request.size());
        const Bytes echo(received.begin(), received.begin() + 8);
        const Bytes rest(received.begin() + 8, received.end());
        EXPECT_EQ(echo, c.request);
        switch (c.answer) {
        case Answer::None:
            EXPECT_TRUE(rest.empty());
            break;
        case Answer::PollReply:
            EXPECT_TRUE(isPollReplyFrom(1, rest));
            break;
        case Answer::WriteEcho:
            // The answer to a function 06 write repeats the request, so 16 bytes arrive: 8 of
            // echo, then 8 of answer.
            EXPECT_EQ(rest, c.request);
            break;
        }
    }
}

TEST(Echo, TheTrafficLogShowsTheEcho) {
    // The process number keeps test programs running at the same time from sharing a log.
    const std::filesystem::path logPath = std::filesystem::temp_directory_path() /
                                          ("tirno-sim-echo-" + std::to_string(::getpid()) + ".log");
    {
        // The inner scope destroys the sim before its log is read below.
        RunningSim sim{{"--echo", "--verbose"}, logPath.string()};
        LinePeer peer{sim.device};
        EXPECT_EQ(askAndCollect(peer, ClearAt255), joined({ClearAt255, ClearAt255}));
    }
    std::stringstream log;
    log << std::ifstream(logPath).rdbuf();
    std::filesystem::remove(logPath);
    // Echo and answer are the same bytes here, so only the words "echo" and "tx" in the log tell
    // them apart.
    EXPECT_NE(log.str().find("echo FF 06 00 0A 00 0B FD D1"), std::string::npos) << log.str();
    EXPECT_NE(log.str().find("tx FF 06 00 0A 00 0B FD D1"), std::string::npos) << log.str();
}

// A read and a tare sent back to back: the tare's bytes cross the line while the read's
// answer is going out.
TEST(Duplex, ARequestMeetingTheAnswerOnTheLine) {
    // What becomes of the tare: answered after the poll reply, lost with the reply whole, or lost
    // with the reply damaged as well.
    enum class Heard { AnsweredAfter, Lost, LostAndAnswerGarbled };
    struct Case {
        const char* mode;
        Heard heard;
    };
    for (const Case& c : {Case{"full", Heard::AnsweredAfter}, Case{"half", Heard::Lost},
                          Case{"garble", Heard::LostAndAnswerGarbled}}) {
        SCOPED_TRACE(c.mode);
        RunningSim sim{with(TwoWireAt9600, {"--duplex", c.mode})};
        LinePeer peer{sim.device};
        const Bytes received = askAndCollect(peer, joined({PollAt1, ClearAt255}));
        switch (c.heard) {
        case Heard::AnsweredAfter:
            // Stops on a wrong length, since first() below needs at least 105 bytes. Both answers
            // together make 105 + 8 = 113.
            ASSERT_EQ(received.size(), PollReplyLength + ClearAt255.size());
            EXPECT_TRUE(isPollReplyFrom(1, std::span(received).first(PollReplyLength)));
            EXPECT_EQ(Bytes(received.begin() + PollReplyLength, received.end()), ClearAt255);
            EXPECT_TRUE(isTared(peer));
            break;
        case Heard::Lost:
            EXPECT_TRUE(isPollReplyFrom(1, received));
            // The missing answer alone would not prove the tare was unheard, so the display is
            // polled to see that it still has its untared value.
            EXPECT_FALSE(isTared(peer));
            break;
        case Heard::LostAndAnswerGarbled:
            // Garbling changes bytes but neither drops nor adds them: the length stays 105 and
            // only the CRC tells.
            EXPECT_EQ(received.size(), PollReplyLength);
            EXPECT_FALSE(crcChecks(received));
            EXPECT_FALSE(isTared(peer));
            break;
        }
        // The repeat shows that the timing lost the tare and that the sim still takes the same
        // frame on a quiet line.
        if (c.heard != Heard::AnsweredAfter) {
            // Sent once the answer is in, the same tare is heard and answered.
            EXPECT_EQ(askAndCollect(peer, ClearAt255), ClearAt255);
            EXPECT_TRUE(isTared(peer));
        }
    }
}

// With no --baud the poll's answer takes no line time, so even these modes answer both requests,
// 113 bytes in all.
TEST(Duplex, WithoutLineTimeNothingMeetsTheAnswer) {
    for (const char* mode : {"half", "garble"}) {
        SCOPED_TRACE(mode);
        RunningSim sim{{"--duplex", mode}};
        LinePeer peer{sim.device};
        const Bytes received = askAndCollect(peer, joined({PollAt1, ClearAt255}));
        ASSERT_EQ(received.size(), PollReplyLength + ClearAt255.size());
        EXPECT_TRUE(isPollReplyFrom(1, std::span(received).first(PollReplyLength)));
    }
}

// The sim is a member, so each test in each mode starts a process of its own and meets the
// starting settings.
class FrameBySilence : public ::testing::TestWithParam<const char*> {
protected:
    RunningSim sim{with(TwoWireAt9600, {"--duplex", GetParam(), "--frame-by-silence"})};
};

TEST_P(FrameBySilence, TheSettingsSentBackToBackAreOneBadFrameAndLost) {
    LinePeer peer{sim.device};
    // Five frames of 8 bytes with no silence between them reach the sim as one 40-byte frame,
    // whose CRC does not fit; none of the five is answered.
    const Bytes save =
        joined({SaveFrames[0], SaveFrames[1], SaveFrames[2], SaveFrames[3], SaveFrames[4]});
    EXPECT_TRUE(askAndCollect(peer, save).empty());
    // A poll standing alone is answered again, and its DS_H still holds the starting 3000 instead
    // of the 1000 (03 E8) in the first frame.
    const auto view = decodeReply(askAndCollect(peer, PollAt1));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->DS_H, 3000) << "the Store was not heard";
}

TEST_P(FrameBySilence, TheSettingsEachSentAfterTheAnswerAreAllApplied) {
    LinePeer peer{sim.device};
    for (const Bytes& frame : SaveFrames) {
        // Waiting for each answer puts a silence between the writes, so each is framed alone.
        EXPECT_EQ(askAndCollect(peer, frame), frame);
    }
    const auto view = decodeReply(askAndCollect(peer, PollAt1));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->DS_H, 1000);
}

TEST_P(FrameBySilence, FiveWritesByLibmodbusEachAwaitingItsAnswerReadBackWhole) {
    ModbusMaster master{sim.device, 1};
    // The values all differ, so a write that landed in a neighbouring register would show when
    // registers 11 to 15 are read back.
    const std::vector<std::uint16_t> values = {101, 202, 303, 404, 505};
    constexpr int FirstCorrectionRegister = 11;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Stops at the first failed write, so the error text belongs to that write and the later
        // ones are not tried.
        ASSERT_TRUE(master.writeRegister(FirstCorrectionRegister + static_cast<int>(i), values[i]))
            << modbus_strerror(master.lastError());
    }
    const auto readBack =
        master.readRegisters(FirstCorrectionRegister, static_cast<int>(values.size()));
    ASSERT_TRUE(readBack) << modbus_strerror(master.lastError());
    EXPECT_EQ(*readBack, values);
}

// Runs each of the three tests in both modes, six runs in all.
INSTANTIATE_TEST_SUITE_P(OnA2WireBus, FrameBySilence, ::testing::Values("half", "garble"));

} // namespace
} // namespace tirno::sim::testing
