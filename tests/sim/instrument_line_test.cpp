// The real tirno-sim program as an instrument with line settings of its own (--line), on a
// pseudo-terminal whose settings the test sets as the panel does: at another speed the
// instrument hears garbage and stays silent; at the same speed with another frame it hears
// and answers, and the answer arrives garbled. Pseudo-terminals take any speed and 2 stop
// bits but refuse parity and 7 data bits, so the panel's side differs in speed and stop bits;
// the instrument's side may take any frame.

#include "fixtures/hex.h"
#include "frame_checks.h"
#include "line_peer.h"
#include "modbus_master.h"
#include "protocol/reading_view.h"
#include "protocol/register_map.h"
#include "sim_process.h"

#include <cerrno>
#include <cstdlib>
#include <gtest/gtest.h>

namespace tirno::sim::testing {
namespace {

using std::chrono::milliseconds;

const Bytes PollAt255 = fromHex("FF 03 00 14 00 32 91 C5");
const Bytes ClearAt255 = fromHex("FF 06 00 0A 00 0B FD D1"); // TuningClear: tares the display
constexpr std::size_t ReplyLength = 105;
constexpr std::int64_t TaredBelowTenths = 100; // untared, the display reads about 12345

// How many characters of `receivedBits` a receiver cuts from `count` characters of
// `sentBits` sent back to back.
std::size_t resampledLength(std::size_t count, std::size_t sentBits, std::size_t receivedBits) {
    return (count * sentBits + receivedBits - 1) / receivedBits;
}

enum class Heard { Answer, Nothing, EchoOnly, Garbled };

struct LineCase {
    const char* name;
    std::vector<std::string> arguments;
    PeerSettings panel;
    Bytes request;
    Heard heard;
    std::size_t garbledLength = 0;
};

TEST(InstrumentLine, WhatThePanelHearsAtItsSettings) {
    const LineCase cases[] = {
        {"the same settings", {"--line", "19200,N,8,1"}, {19200, 1}, PollAt255, Heard::Answer},
        {"the same 2 stop bits", {"--line", "19200,N,8,2"}, {19200, 2}, PollAt255, Heard::Answer},
        {"the same at line time",
         {"--line", "9600,N,8,1", "--baud", "9600"},
         {9600, 1},
         PollAt255,
         Heard::Answer},
        {"another speed", {"--line", "19200,N,8,1"}, {9600, 1}, PollAt255, Heard::Nothing},
        {"another speed, a write",
         {"--line", "9600,N,8,1"},
         {38400, 1},
         ClearAt255,
         Heard::Nothing},
        {"another speed with the echo on",
         {"--line", "19200,N,8,1", "--echo"},
         {9600, 1},
         PollAt255,
         Heard::EchoOnly},
        {"2 stop bits against 1",
         {"--line", "19200,N,8,1"},
         {19200, 2},
         PollAt255,
         Heard::Garbled,
         resampledLength(ReplyLength, 10, 11)},
        {"1 stop bit against 2",
         {"--line", "19200,N,8,2"},
         {19200, 1},
         PollAt255,
         Heard::Garbled,
         resampledLength(ReplyLength, 11, 10)},
        {"no parity against even",
         {"--line", "19200,E,8,1"},
         {19200, 1},
         PollAt255,
         Heard::Garbled,
         resampledLength(ReplyLength, 11, 10)},
        {"a write's answer, 2 stop bits against 1",
         {"--line", "19200,N,8,1"},
         {19200, 2},
         ClearAt255,
         Heard::Garbled,
         resampledLength(ClearAt255.size(), 10, 11)},
        {"at line time in 14-byte pieces",
         {"--line", "9600,N,8,1", "--baud", "9600", "--pieces", "14"},
         {9600, 2},
         PollAt255,
         Heard::Garbled,
         resampledLength(ReplyLength, 10, 11)},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        RunningSim sim{c.arguments};
        LinePeer peer{sim.device, c.panel};
        const Bytes received = askAndCollect(peer, c.request);
        switch (c.heard) {
        case Heard::Answer:
            if (c.request == PollAt255) {
                EXPECT_EQ(received.size(), ReplyLength);
                EXPECT_TRUE(crcChecks(received));
            } else {
                EXPECT_EQ(received, c.request);
            }
            break;
        case Heard::Nothing:
            EXPECT_EQ(received, Bytes{});
            break;
        case Heard::EchoOnly:
            EXPECT_EQ(received, c.request);
            break;
        case Heard::Garbled:
            ASSERT_EQ(received.size(), c.garbledLength);
            EXPECT_EQ(received.front(), 0xFF) << "the first character is read whole";
            EXPECT_FALSE(crcChecks(received));
            break;
        }
    }
}

std::int64_t displayTenthsAt19200(const std::string& device) {
    ModbusMaster master{device, 1, 19200};
    const auto block = master.readRegisters(ReadBlockFirstRegister, ReadBlockRegisterCount);
    if (!block) {
        ADD_FAILURE() << "no block at 19200: " << modbus_strerror(master.lastError());
        return 0;
    }
    return applySignRule(static_cast<std::uint32_t>((*block)[block::DisplayValueHigh]) << 16 |
                         (*block)[block::DisplayValueHigh + 1]);
}

TEST(InstrumentLine, ARequestAtAnotherSpeedIsNotHeardOneInAnotherFrameIs) {
    struct Case {
        const char* name;
        PeerSettings panel;
        bool applied;
    };
    for (const Case& c :
         {Case{"another speed", {9600, 1}, false}, Case{"other stop bits", {19200, 2}, true}}) {
        SCOPED_TRACE(c.name);
        RunningSim sim{{"--line", "19200,N,8,1"}};
        {
            LinePeer peer{sim.device, c.panel};
            peer.send(ClearAt255);
            peer.receiveUntilQuiet();
        }
        // The same port opened again at the instrument's settings, as a technician would.
        EXPECT_EQ(std::abs(displayTenthsAt19200(sim.device)) < TaredBelowTenths, c.applied);
    }
}

TEST(InstrumentLine, LibmodbusAtTheInstrumentsSettingsOnlyIsAnswered) {
    RunningSim sim{{"--line", "38400,N,8,2", "--address", "5"}};
    {
        ModbusMaster master{sim.device, 5, 38400, 2};
        const auto block = master.readRegisters(ReadBlockFirstRegister, ReadBlockRegisterCount);
        ASSERT_TRUE(block) << modbus_strerror(master.lastError());
        EXPECT_EQ((*block)[block::Address], 5);
        EXPECT_EQ((*block)[block::BaudCode], 5) << "the code of 38400";
    }
    ModbusMaster slower{sim.device, 5, 19200, 2};
    slower.setResponseTimeout(milliseconds{300});
    EXPECT_FALSE(slower.readRegisters(ReadBlockFirstRegister, ReadBlockRegisterCount));
    EXPECT_EQ(slower.lastError(), ETIMEDOUT);
}

} // namespace
} // namespace tirno::sim::testing
