// libmodbus, an independent Modbus implementation, as the master of the real tirno-sim
// program on its pseudo-terminal: everything it reads passed libmodbus's own checks.

#include "modbus_master.h"
#include "protocol/reading_view.h"
#include "protocol/register_map.h"
#include "sim_process.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <thread>

namespace tirno::sim::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Bits of Mode's low byte. The high byte carries the gathered range, so they are tested by masking
// and never by comparing the whole word.
constexpr std::uint16_t ModeCalibrating = 0x40;
constexpr std::uint16_t ModeCalibrationDone = 0x04;

// Unsigned join, high word first; at() throws on a short block instead of reading past its end.
std::uint32_t pairAt(const std::vector<std::uint16_t>& block, std::size_t high) {
    return static_cast<std::uint32_t>(block.at(high)) << 16 | block.at(high + 1);
}

// Gives each test its own simulator process and a master connected to it, so stored settings,
// tares and changed addresses end with the test.
class LibmodbusMaster : public ::testing::Test {
protected:
    // A failed read is recorded with libmodbus's error text and yields zeros of full length. The
    // test goes on, and its indexing stays in range. ASSERT macros cannot be used here because
    // they need a function returning void.
    std::vector<std::uint16_t> readBlock() {
        auto block = master.readRegisters(ReadBlockFirstRegister, ReadBlockRegisterCount);
        if (!block) {
            ADD_FAILURE() << "reading the block failed: " << modbus_strerror(master.lastError());
            return std::vector<std::uint16_t>(ReadBlockRegisterCount, 0);
        }
        return *block;
    }

    // Takes a fresh reading on each call, so two calls may differ by drift and noise.
    std::int64_t displayTenths() {
        return applySignRule(pairAt(readBlock(), block::DisplayValueHigh));
    }

    // A failed assertion leaves this helper, not the calling test, which carries on with the
    // failure recorded.
    void command(std::uint16_t code) {
        ASSERT_TRUE(master.writeRegister(CommandRegister, code))
            << modbus_strerror(master.lastError());
    }

    // Must stay declared before the master: members are built in this order, and the master needs
    // the device name of the running process. Destruction runs the other way, so the master goes
    // before the simulator.
    RunningSim sim{{"--seed", "7"}};
    ModbusMaster master{sim.device, 1};
};

TEST_F(LibmodbusMaster, ReadsTheBlockWithFactorySettings) {
    const auto block = readBlock();
    // Fatal on purpose: the unchecked indexing below relies on the length.
    ASSERT_EQ(block.size(), ReadBlockRegisterCount);
    EXPECT_EQ(block[block::BaudCode], 3);
    EXPECT_EQ(block[block::Address], 1);
    // The program starts with DS_H at 3000, unlike the default settings of the direct instrument
    // tests, where it is 0.
    EXPECT_EQ(block[block::DsHigh], 3000);
    EXPECT_EQ(block[block::DsLow], 0);
    EXPECT_EQ(pairAt(block, block::AdGainHigh), 200000U);
    EXPECT_EQ(pairAt(block, block::AdOfftHigh), 35000U);
    // The load sits at 1234.5, drifts by 2.0 at most and carries 0.3 of noise; range 1's
    // factory correction adds 0.2.
    const std::int64_t display = applySignRule(pairAt(block, block::DisplayValueHigh));
    // With the numbers put in, the display must lie between 12324 and 12370.
    EXPECT_GE(display, 12345 - 20 - 3 + 2);
    EXPECT_LE(display, 12345 + 20 + 3 + 2);
    EXPECT_NEAR(block[block::Frequ], 5000, 3);
    EXPECT_EQ(block[block::Mode] >> 8, 1) << "range 1 is gathered at start";
}

// Neighbouring readings may carry the same total; two different values among the five are enough.
TEST_F(LibmodbusMaster, MeasurementMovesBetweenReadings) {
    std::set<std::uint32_t> totals;
    for (int reading = 0; reading < 5; ++reading) {
        totals.insert(pairAt(readBlock(), block::AdTotoHigh));
    }
    EXPECT_GT(totals.size(), 1U) << "AD_TOTO never changed";
}

// Each setting is written to one register and shown at another place in the read block. The block
// keeps the factory value until Store, then shows the written one.
TEST_F(LibmodbusMaster, SettingsAreHeldUntilStoreThenShown) {
    struct Setting {
        std::uint16_t writtenRegister;
        std::uint16_t value;
        std::size_t shownAt;
        std::uint16_t factory;
    };
    const std::vector<Setting> settings = {
        {DsHighRegister, 1000, block::DsHigh, 3000},
        {DsLowRegister, 65535, block::DsLow, 0},
        {BaudCodeRegister, 5, block::BaudCode, 3},
    };
    for (const auto& s : settings) {
        EXPECT_TRUE(master.writeRegister(s.writtenRegister, s.value))
            << "register " << s.writtenRegister << ": " << modbus_strerror(master.lastError());
    }
    auto block = readBlock();
    for (const auto& s : settings) {
        EXPECT_EQ(block[s.shownAt], s.factory)
            << "shown before Store, register " << s.writtenRegister;
    }
    // BAUD code 5 is stored here, yet the master goes on at its old speed and the next read must
    // still succeed.
    command(Store);
    block = readBlock();
    for (const auto& s : settings) {
        EXPECT_EQ(block[s.shownAt], s.value) << "register " << s.writtenRegister;
    }
}

TEST_F(LibmodbusMaster, StoredAddressIsAnsweredInsteadOfTheOldOne) {
    ASSERT_TRUE(master.writeRegister(AddressRegister, 17));
    EXPECT_EQ(readBlock()[block::Address], 1) << "a held address changes nothing yet";
    // Store is sent to address 1 and acknowledged there; the requests after it meet the new
    // address.
    command(Store);

    // Silence is the expected outcome, so the wait is cut short before asking. ETIMEDOUT then
    // tells no answer at all from an exception reply.
    master.setResponseTimeout(milliseconds{300});
    EXPECT_FALSE(master.readRegisters(ReadBlockFirstRegister, 1)) << "address 1 still answered";
    EXPECT_EQ(master.lastError(), ETIMEDOUT);

    // Changes the address the master calls; the longer timeout is restored because an answer is
    // expected again.
    master.setSlave(17);
    master.setResponseTimeout(seconds{2});
    EXPECT_EQ(readBlock()[block::Address], 17);
}

TEST_F(LibmodbusMaster, GatherShowsARangeAndStoreKeepsTheHeldValuesInIt) {
    command(Gather[2]);
    auto block = readBlock();
    // Reference and measured value alternate. Each reference minus its measured value gives 3, 6
    // and 9 tenths.
    const std::vector<std::uint16_t> rangeThreeFactory{3000, 2997, 6000, 5994, 9000, 8991};
    EXPECT_EQ(std::vector<std::uint16_t>(block.begin() + block::FirstCorrection,
                                         block.begin() + block::FirstCorrection + 6),
              rangeThreeFactory);
    EXPECT_EQ(applySignRule(pairAt(block, block::LinearCorrectionHigh)), 6)
        << "mean of 3, 6 and 9 tenths";
    EXPECT_EQ(block[block::Mode] >> 8, 3);

    // Every point measured 3.0 above its reference: the correction turns negative.
    const std::vector<std::uint16_t> edited{1000, 1030, 2000, 2030, 3000, 3030};
    for (std::size_t i = 0; i < edited.size(); ++i) {
        ASSERT_TRUE(master.writeRegister(CorrectionRegisters[i], edited[i]));
    }
    block = readBlock();
    EXPECT_EQ(block[block::FirstCorrection], 3000) << "held values are not shown before Store";
    command(Store);
    block = readBlock();
    EXPECT_EQ(std::vector<std::uint16_t>(block.begin() + block::FirstCorrection,
                                         block.begin() + block::FirstCorrection + 6),
              edited);
    // Each pair differs by -30, so the mean is -30 and the two registers hold 2^32 - 30, which is
    // 0xFFFFFFE2.
    EXPECT_EQ(block[block::LinearCorrectionHigh], 0xFFFF);
    EXPECT_EQ(block[block::LinearCorrectionLow], 0xFFE2);
    EXPECT_EQ(applySignRule(pairAt(block, block::LinearCorrectionHigh)), -30);

    // Going to range 5 and back makes the simulator reload range 3, so the 1030 read at the end
    // comes from storage and not from values still held.
    command(Gather[4]);
    EXPECT_EQ(readBlock()[block::FirstCorrection], 5000) << "range 5 untouched";
    command(Gather[2]);
    EXPECT_EQ(readBlock()[block::FirstCorrection + 1], 1030) << "range 3 kept what was stored";
}

TEST_F(LibmodbusMaster, ClearTaresTheDisplayAndResetRestartsTheConverter) {
    // Well under the lowest untared display of 12324, and far above anything a tared one can show.
    EXPECT_GT(displayTenths(), 12000);
    command(TuningClear);
    // Drift (2.0 either way) and noise are all that is left.
    EXPECT_LE(std::abs(displayTenths()), 50);

    // Wait for a full filter window so that a restart has something to empty.
    std::vector<std::uint16_t> block = readBlock();
    // The window fills in about 3.1 s; the limit keeps a simulator that never sets the bit from
    // hanging the test.
    const auto giveUpAt = std::chrono::steady_clock::now() + seconds{15};
    while ((block[block::Mode] & ModeCalibrationDone) == 0 &&
           std::chrono::steady_clock::now() < giveUpAt) {
        std::this_thread::sleep_for(milliseconds{200});
        block = readBlock();
    }
    // The loop ends on the bit or on the time limit, and this tells which. The full total taken
    // next is meaningful only in the first case.
    ASSERT_NE(block[block::Mode] & ModeCalibrationDone, 0) << "the window never filled";
    const std::uint32_t fullTotal = pairAt(block, block::AdTotoHigh);

    command(TuningReset);
    // Has to be read before the window refills, about 3 s after the reset; later the done bit
    // would be set again.
    block = readBlock();
    EXPECT_NE(block[block::Mode] & ModeCalibrating, 0);
    EXPECT_EQ(block[block::Mode] & ModeCalibrationDone, 0);
    EXPECT_LT(pairAt(block, block::AdTotoHigh), fullTotal);
    EXPECT_GT(applySignRule(pairAt(block, block::DisplayValueHigh)), 12000)
        << "the restart drops the tare";
}

// Calls libmodbus through its context, since function codes 4 and 5 are wanted too. A refusal
// comes back as -1 with the exception code in errno: EMBXILFUN for the function, EMBXILADD for the
// register, EMBXILVAL for the value. Reading 11 registers from 60 would end at 70, one past the
// map.
TEST_F(LibmodbusMaster, RefusedRequestsGetExceptionReplies) {
    // Room for the longest read below, 11 registers, should one be answered after all.
    std::vector<std::uint16_t> values(20);
    struct Case {
        const char* name;
        std::function<int()> request;
        int expectedError;
    };
    const std::vector<Case> cases = {
        {"function 4",
         [&] { return modbus_read_input_registers(master.context(), 0, 1, values.data()); },
         EMBXILFUN},
        {"function 5", [&] { return modbus_write_bit(master.context(), 0, 1); }, EMBXILFUN},
        {"read past register 69",
         [&] { return modbus_read_registers(master.context(), 60, 11, values.data()); }, EMBXILADD},
        {"read of register 70",
         [&] { return modbus_read_registers(master.context(), 70, 1, values.data()); }, EMBXILADD},
        {"write to the read block", [&] { return modbus_write_register(master.context(), 20, 1); },
         EMBXILADD},
        {"write to register 1000", [&] { return modbus_write_register(master.context(), 1000, 1); },
         EMBXILADD},
        {"unknown command code", [&] { return modbus_write_register(master.context(), 10, 99); },
         EMBXILVAL},
        {"BAUD code 6", [&] { return modbus_write_register(master.context(), 7, 6); }, EMBXILVAL},
        {"address 0", [&] { return modbus_write_register(master.context(), 8, 0); }, EMBXILVAL},
        {"address 248", [&] { return modbus_write_register(master.context(), 8, 248); }, EMBXILVAL},
    };
    for (const auto& c : cases) {
        // Cleared so that a code left by the previous case cannot pass for this one's.
        errno = 0;
        EXPECT_EQ(c.request(), -1) << c.name;
        EXPECT_EQ(errno, c.expectedError) << c.name << ": " << modbus_strerror(errno);
    }
    EXPECT_EQ(readBlock()[block::BaudCode], 3) << "refused writes change nothing";
}

// Registers 0 to 19 show held values at once, without Store, while the read block from register 20
// waits for it. BAUD was not written and still shows its factory code.
TEST_F(LibmodbusMaster, WrittenRegistersReadBackWhatWasWritten) {
    ASSERT_TRUE(master.writeRegister(DsHighRegister, 4321));
    ASSERT_TRUE(master.writeRegister(CorrectionRegisters[5], 77));
    const auto low = master.readRegisters(0, 20);
    ASSERT_TRUE(low);
    EXPECT_EQ((*low)[DsHighRegister], 4321);
    EXPECT_EQ((*low)[CorrectionRegisters[5]], 77);
    EXPECT_EQ((*low)[BaudCodeRegister], 3);
}

} // namespace
} // namespace tirno::sim::testing
