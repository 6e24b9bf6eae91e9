/*
 * Drives an Instrument by direct calls, with no serial line and no real clock. Reads and writes
 * carry the moment they happen at, so a test covers a restart or a minute of drift without
 * waiting. Written settings and corrections are held until a Store command; the tests write, check
 * that nothing has moved yet or send Store, then look at the read block or the stored values.
 * Helpers turn the block into a signed display value or the Mode word. Values are in tenths, so
 * 12345 stands for 1234.5.
 */
#include "protocol/reading_view.h"
#include "protocol/register_map.h"
#include "sim/instrument.h"

#include <gtest/gtest.h>
#include <limits>

namespace tirno::sim {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

const SimClock::time_point Start{};

// Returns a block of full length even when the read is refused: the failure is recorded and zeros
// come back, so callers can index the result without a check of their own.
std::vector<std::uint16_t> readBlock(Instrument& instrument, SimClock::time_point at) {
    auto result = instrument.read(ReadBlockFirstRegister, ReadBlockRegisterCount, at);
    if (auto* values = std::get_if<std::vector<std::uint16_t>>(&result)) {
        return *values;
    }
    ADD_FAILURE() << "the block was refused";
    return std::vector<std::uint16_t>(ReadBlockRegisterCount, 0);
}

// Joins two registers, high word first, and applies the sign rule: 0xFFFF and 0xFFE2 give 2^32 -
// 30, hence -30. The cast comes before the shift because a 16-bit value would be promoted to int,
// where a set top bit lands in the sign.
std::int64_t signedPair(const std::vector<std::uint16_t>& block, std::size_t high) {
    return applySignRule(static_cast<std::uint32_t>(block[high]) << 16 | block[high + 1]);
}

std::uint16_t mode(Instrument& instrument, SimClock::time_point at) {
    return readBlock(instrument, at)[block::Mode];
}

class InstrumentTest : public ::testing::Test {
protected:
    // Built anew for each test, so a stored address or tare does not carry over. With default
    // settings it answers address 1 and DS_H is 0.
    Instrument instrument{InstrumentSettings{}, 42, Start};
};

// The map is registers 0 to 69, and the whole requested span must fit: 69 with count 1 passes, 69
// with count 2 does not. For 65535 with count 1 the end is 65536, which a 16-bit sum would wrap to
// 0. std::get throws if values came back instead of an exception code, which also fails the test.
TEST_F(InstrumentTest, ReadsAreBoundedByTheMap) {
    EXPECT_TRUE(std::holds_alternative<std::vector<std::uint16_t>>(instrument.read(0, 70, Start)));
    EXPECT_TRUE(std::holds_alternative<std::vector<std::uint16_t>>(instrument.read(69, 1, Start)));
    EXPECT_EQ(std::get<ExceptionCode>(instrument.read(69, 2, Start)),
              ExceptionCode::IllegalDataAddress);
    EXPECT_EQ(std::get<ExceptionCode>(instrument.read(70, 1, Start)),
              ExceptionCode::IllegalDataAddress);
    EXPECT_EQ(std::get<ExceptionCode>(instrument.read(65535, 1, Start)),
              ExceptionCode::IllegalDataAddress);
}

// An empty optional means the write was accepted. A register outside the writable ones gives an
// address exception, a bad value for a writable one gives a value exception. Both edges of the
// BAUD codes (1 to 5) are tried, as are the lowest and highest accepted addresses, 1 and 247.
TEST_F(InstrumentTest, WritableRegistersAndTheValuesTheyTake) {
    struct Case {
        std::uint16_t reg;
        std::uint16_t value;
        std::optional<ExceptionCode> expected;
    };
    const std::vector<Case> cases = {
        {DsHighRegister, 65535, std::nullopt},
        {DsLowRegister, 0, std::nullopt},
        {BaudCodeRegister, 1, std::nullopt},
        {BaudCodeRegister, 5, std::nullopt},
        {BaudCodeRegister, 0, ExceptionCode::IllegalDataValue},
        {BaudCodeRegister, 6, ExceptionCode::IllegalDataValue},
        {AddressRegister, 1, std::nullopt},
        {AddressRegister, 247, std::nullopt},
        {AddressRegister, 0, ExceptionCode::IllegalDataValue},
        {AddressRegister, 255, ExceptionCode::IllegalDataValue},
        {11, 300, std::nullopt},
        {16, 65535, std::nullopt},
        {CommandRegister, TuningClear, std::nullopt},
        {CommandRegister, 13, ExceptionCode::IllegalDataValue},
        {CommandRegister, 39, ExceptionCode::IllegalDataValue},
        {CommandRegister, 45, ExceptionCode::IllegalDataValue},
        {0, 1, ExceptionCode::IllegalDataAddress},
        {9, 1, ExceptionCode::IllegalDataAddress},
        {17, 1, ExceptionCode::IllegalDataAddress},
        {20, 1, ExceptionCode::IllegalDataAddress},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(instrument.write(c.reg, c.value, Start), c.expected)
            << "register " << c.reg << " value " << c.value;
    }
}

TEST_F(InstrumentTest, StoredAddressIsTheOneAnswered) {
    // ASSERT_FALSE on the returned optional passes when it is empty, that is, when no exception
    // code came back.
    ASSERT_FALSE(instrument.write(AddressRegister, 42, Start));
    EXPECT_EQ(instrument.address(), 1);
    ASSERT_FALSE(instrument.write(CommandRegister, Store, Start));
    EXPECT_EQ(instrument.address(), 42);
}

TEST_F(InstrumentTest, OverRangeFlagFollowsTheStoredDisplayTop) {
    // Five seconds is past the 3.1 s the filter window takes to fill, so the display has settled.
    const auto later = Start + seconds{5};
    EXPECT_EQ(mode(instrument, later) & 0x01, 0) << "DS_H 0 leaves the range open";
    ASSERT_FALSE(instrument.write(DsHighRegister, 1000, later));
    // The flag is compared against the stored top, so the write above has no effect on it until
    // this Store.
    ASSERT_FALSE(instrument.write(CommandRegister, Store, later));
    EXPECT_EQ(mode(instrument, later) & 0x01, 0x01) << "1234.5 is above 1000";
}

// Follows two pairs of bits that take turns. 0x80 is set in the first 70 ms of each 100 ms and
// 0x20 in the rest: 3150 ms is 50 ms into a conversion, 3190 ms is 90 ms in. 0x40 gives way to
// 0x04 when the window is full. 0x02 marks the conversions begun at 0, 100 and 200 ms, so it is
// gone at 350 ms.
TEST_F(InstrumentTest, StatusBitsFollowTheConverterThroughARestart) {
    struct Moment {
        milliseconds sinceRestart;
        std::uint16_t set;
        std::uint16_t clear;
    };
    // Conversions every 100 ms, converting for the first 70 of them; the window of 32
    // samples is full after 3.1 s; the first three conversions are invalid.
    const std::vector<Moment> moments = {
        {milliseconds{10}, 0x80 | 0x40 | 0x02, 0x20 | 0x04},
        {milliseconds{80}, 0x20 | 0x40 | 0x02, 0x80 | 0x04},
        {milliseconds{350}, 0x80 | 0x40, 0x02 | 0x04},
        {milliseconds{3150}, 0x80 | 0x04, 0x40 | 0x02},
        {milliseconds{3190}, 0x20 | 0x04, 0x80 | 0x40},
    };
    // Late enough for the start-up window to have filled, so 0x40 comes from the restart and not
    // from the start.
    const auto restartAt = Start + seconds{30};
    ASSERT_FALSE(instrument.write(CommandRegister, TuningReset, restartAt));
    for (const auto& m : moments) {
        const std::uint16_t bits = mode(instrument, restartAt + m.sinceRestart);
        // Every bit of the set mask must be on and every bit of the clear mask off. Bits in
        // neither mask, such as the range number in the high byte, are left unchecked.
        EXPECT_EQ(bits & m.set, m.set) << m.sinceRestart.count() << " ms";
        EXPECT_EQ(bits & m.clear, 0) << m.sinceRestart.count() << " ms";
    }
}

TEST_F(InstrumentTest, TotalRefillsAfterARestartWhileTheDisplayHolds) {
    const auto steady = Start + seconds{10};
    const auto before = readBlock(instrument, steady);
    const std::uint32_t fullTotal =
        static_cast<std::uint32_t>(before[block::AdTotoHigh]) << 16 | before[block::AdTotoLow];
    ASSERT_FALSE(instrument.write(CommandRegister, TuningReset, steady));
    const auto after = readBlock(instrument, steady + milliseconds{1});
    const std::uint32_t oneSample =
        static_cast<std::uint32_t>(after[block::AdTotoHigh]) << 16 | after[block::AdTotoLow];
    // One millisecond after the restart the window holds one sample of 32, so the total is about a
    // thirty-second of the full one, within 1 percent. The display must not shrink with it: it may
    // move by 0.8 at most.
    EXPECT_NEAR(static_cast<double>(oneSample), fullTotal / 32.0, fullTotal / 32.0 * 0.01);
    EXPECT_NEAR(signedPair(after, block::DisplayValueHigh),
                signedPair(before, block::DisplayValueHigh), 8);
}

TEST_F(InstrumentTest, ClearTaresAndResetDropsTheTare) {
    const auto at = Start + seconds{10};
    // 12345 for the load plus 2 for range 1's correction; the tolerance of 25 covers the drift and
    // the noise.
    EXPECT_NEAR(signedPair(readBlock(instrument, at), block::DisplayValueHigh), 12347, 25);
    ASSERT_FALSE(instrument.write(CommandRegister, TuningClear, at));
    EXPECT_NEAR(signedPair(readBlock(instrument, at), block::DisplayValueHigh), 0, 8);
    // The drift carries a tared display below zero: the pair then holds 2^32 + v.
    bool sawNegative = false;
    // Sixty readings a second apart span the minute of the drift; one below zero is enough.
    for (int second = 0; second < 60; ++second) {
        sawNegative |=
            signedPair(readBlock(instrument, at + seconds{second}), block::DisplayValueHigh) < 0;
    }
    EXPECT_TRUE(sawNegative);
    // The reset is dated before the loop's last reading, which was at 59 s. The instrument
    // therefore has to work from the time it is given, not from the latest time it has seen.
    ASSERT_FALSE(instrument.write(CommandRegister, TuningReset, at));
    EXPECT_NEAR(signedPair(readBlock(instrument, at), block::DisplayValueHigh), 12347, 25);
}

TEST_F(InstrumentTest, StoreGoesIntoTheGatheredRangeOnly) {
    // Gather codes are indexed from 0 and ranges counted from 1, so index 1 selects range 2.
    ASSERT_FALSE(instrument.write(CommandRegister, Gather[1], Start));
    EXPECT_EQ(instrument.corrections().gatheredRange(), 2);
    for (std::size_t i = 0; i < CorrectionRegisters.size(); ++i) {
        ASSERT_FALSE(
            instrument.write(CorrectionRegisters[i], static_cast<std::uint16_t>(i), Start));
    }
    ASSERT_FALSE(instrument.write(CommandRegister, Store, Start));
    const CorrectionValues written{0, 1, 2, 3, 4, 5};
    EXPECT_EQ(instrument.corrections().stored(2), written);
    // The neighbouring ranges keep their factory values, so Store did not spill over.
    EXPECT_EQ(instrument.corrections().stored(1)[0], 1000);
    EXPECT_EQ(instrument.corrections().stored(3)[0], 3000);
    // (0 - 1 + 2 - 3 + 4 - 5) / 3 = -1 tenth.
    EXPECT_EQ(signedPair(readBlock(instrument, Start), block::LinearCorrectionHigh), -1);
}

// Gather reloads the held values from the range it selects. The 7 is lost before Store, which then
// writes the factory 1000 back.
TEST_F(InstrumentTest, GatherDiscardsUnstoredCorrectionEdits) {
    ASSERT_FALSE(instrument.write(CorrectionRegisters[0], 7, Start));
    ASSERT_FALSE(instrument.write(CommandRegister, Gather[0], Start));
    ASSERT_FALSE(instrument.write(CommandRegister, Store, Start));
    EXPECT_EQ(instrument.corrections().stored(1)[0], 1000);
}

// An ignored write reports success like any other, so the loss shows up only after Store. DS_L and
// the fifth correction register are written alongside to prove that their neighbours alone are
// ignored.
TEST_F(InstrumentTest, AnIgnoredWriteIsAnsweredAndChangesNothing) {
    instrument.ignoreWritesTo(DsHighRegister);
    instrument.ignoreWritesTo(CorrectionRegisters[5]);
    EXPECT_FALSE(instrument.write(DsHighRegister, 1000, Start));
    EXPECT_FALSE(instrument.write(DsLowRegister, 25, Start));
    EXPECT_FALSE(instrument.write(CorrectionRegisters[5], 99, Start));
    EXPECT_FALSE(instrument.write(CorrectionRegisters[4], 98, Start));
    ASSERT_FALSE(instrument.write(CommandRegister, Store, Start));
    EXPECT_EQ(instrument.storedSettings().dsHigh, 0);
    EXPECT_EQ(instrument.storedSettings().dsLow, 25);
    EXPECT_EQ(instrument.corrections().stored(1)[5], 2997);
    EXPECT_EQ(instrument.corrections().stored(1)[4], 98);
}

// Over the minute of the drift, the display of a load drifting 2.0, held still and
// drifting 50.0 either way: the spread is the drift's, and the window's noise of a tenth.
TEST(InstrumentDrift, TheLoadDriftsAsFarAsAsked) {
    // The spread runs from lowest to highest reading, twice the drift to one side: 20 tenths gives
    // 40, 500 gives 1000, each with 2 tenths of room.
    struct Case {
        int driftTenths;
        std::int64_t lowestSpread;
        std::int64_t highestSpread;
    };
    for (const Case& c : {Case{20, 38, 42}, Case{0, 0, 2}, Case{500, 998, 1002}}) {
        Instrument drifting{InstrumentSettings{}, 42, Start, c.driftTenths};
        // Starting at the opposite extremes lets the first reading set both low and high.
        std::int64_t low = std::numeric_limits<std::int64_t>::max();
        std::int64_t high = std::numeric_limits<std::int64_t>::min();
        // From 3.2 s on, once the filter window is full.
        for (int tenth = 32; tenth < 632; ++tenth) {
            // 600 readings 100 ms apart, from 3.2 s to 63.1 s, cover one whole minute of drift, so
            // both of its extremes are met.
            const std::int64_t display = signedPair(
                readBlock(drifting, Start + milliseconds{100 * tenth}), block::DisplayValueHigh);
            low = std::min(low, display);
            high = std::max(high, display);
        }
        EXPECT_GE(high - low, c.lowestSpread) << c.driftTenths;
        EXPECT_LE(high - low, c.highestSpread) << c.driftTenths;
    }
}

} // namespace
} // namespace tirno::sim
