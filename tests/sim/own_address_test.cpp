// The real tirno-sim program as an instrument that answers only its own address
// (--ignore-255): the frames for 255 are the instrument's documented examples, the reads at
// its own address are libmodbus's.

#include "fixtures/hex.h"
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
constexpr int OwnAddress = 7;
// In tenths, so a magnitude below 10.0 counts as tared. The wide gap to the untared value keeps
// the two outcomes apart without an exact reading.
constexpr std::int64_t TaredBelowTenths = 100; // untared, the display reads about 12345

// Puts `more` after the fixed options: {"--baud", "9600"} gives --ignore-255 --address 7 --baud
// 9600.
std::vector<std::string> ignoring255(std::vector<std::string> more = {}) {
    std::vector<std::string> arguments = {"--ignore-255", "--address", std::to_string(OwnAddress)};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// Opens the device for this one read and closes it on return. On failure it returns 0, which would
// pass for a tared display, so the failure recorded here is what makes the test fail.
std::int64_t displayTenthsAt(const std::string& device, int address) {
    ModbusMaster master{device, address};
    const auto block = master.readRegisters(ReadBlockFirstRegister, ReadBlockRegisterCount);
    if (!block) {
        ADD_FAILURE() << "no block from " << address << ": " << modbus_strerror(master.lastError());
        return 0;
    }
    // The high word comes first: words 0 and 12345 join to 12345, words 1 and 0 to 65536. The cast
    // comes before the shift so that the shift is done unsigned.
    return applySignRule(static_cast<std::uint32_t>((*block)[block::DisplayValueHigh]) << 16 |
                         (*block)[block::DisplayValueHigh + 1]);
}

TEST(Ignore255, RequestsTo255GetNoAnswer) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        Bytes request;
        Bytes heard; // what comes back
    };
    const Case cases[] = {
        {"a poll", ignoring255(), PollAt255, {}},
        {"a write", ignoring255(), ClearAt255, {}},
        {"a poll at 9600 baud", ignoring255({"--baud", "9600"}), PollAt255, {}},
        {"a poll with the echo on: the echo only", ignoring255({"--echo"}), PollAt255, PollAt255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunningSim sim{c.arguments};
        LinePeer peer{sim.device};
        // Shows that the line is silent beforehand, so whatever is heard next was caused by the
        // request.
        EXPECT_EQ(peer.receiveUntilQuiet(), Bytes{}) << "nothing before the request";
        EXPECT_EQ(askAndCollect(peer, c.request), c.heard);
    }
}

TEST(Ignore255, AWriteTo255IsNotAppliedWhileOneToItsOwnAddressIs) {
    RunningSim sim{ignoring255()};
    {
        // The scope closes this end before libmodbus opens the same device; two open readers could
        // take each other's bytes.
        LinePeer peer{sim.device};
        EXPECT_TRUE(askAndCollect(peer, ClearAt255).empty());
    }
    // This check has to come before the write below. That write sends the same command to the
    // instrument's own address and does tare the display, which shows that the unchanged value
    // here means the frame was ignored, not that the command has no effect.
    EXPECT_GE(std::abs(displayTenthsAt(sim.device, OwnAddress)), TaredBelowTenths)
        << "the tare sent to 255 was applied";
    {
        ModbusMaster master{sim.device, OwnAddress};
        ASSERT_TRUE(master.writeRegister(CommandRegister, TuningClear))
            << modbus_strerror(master.lastError());
    }
    EXPECT_LT(std::abs(displayTenthsAt(sim.device, OwnAddress)), TaredBelowTenths);
}

TEST(Ignore255, AStoredAddressIsTheOnlyOneAnswered) {
    RunningSim sim{ignoring255()};
    constexpr int NewAddress = 30;
    {
        ModbusMaster master{sim.device, OwnAddress};
        ASSERT_TRUE(master.writeRegister(AddressRegister, NewAddress));
        // Still sent to address 7, and acknowledged from there: writing the address register alone
        // doesn't move the instrument, the store does.
        ASSERT_TRUE(master.writeRegister(CommandRegister, Store));
        // Silence is expected next, so the wait is cut from 2 s to 300 ms. The shorter limit stays
        // in force for the read at the new address.
        master.setResponseTimeout(milliseconds{300});
        EXPECT_FALSE(master.readRegisters(ReadBlockFirstRegister, 1)) << "the old address answered";
        // ETIMEDOUT tells real silence from an exception reply, which would also make the read
        // fail.
        EXPECT_EQ(master.lastError(), ETIMEDOUT);
        master.setSlave(NewAddress);
        const auto block = master.readRegisters(ReadBlockFirstRegister, ReadBlockRegisterCount);
        ASSERT_TRUE(block) << modbus_strerror(master.lastError());
        EXPECT_EQ((*block)[block::Address], NewAddress);
    }
    LinePeer peer{sim.device};
    EXPECT_TRUE(askAndCollect(peer, PollAt255).empty()) << "255 answered after the store";
}

} // namespace
} // namespace tirno::sim::testing
