/*
 * Answers register reads and writes from a simulated measurement, a correction table and two sets
 * of settings. A read builds the whole read block from one converter sample before picking out the
 * registers asked for. A write to a setting changes the held copy, and the store command copies
 * that to the stored one, which the read block and address() use.
 */
#include "instrument.h"

#include <algorithm>

namespace tirno::sim {
namespace {

constexpr std::uint16_t OverRange = 0x01;
constexpr int GatheredRangeShift = 8; // mode bits 8..10 carry the gathered range

// A signed number as the instrument's 32-bit pairs carry it: negatives as 2^32 + v.
std::uint32_t toPairValue(std::int64_t value) {
    return static_cast<std::uint32_t>(value);
}

// High word first: 70000 becomes 1 and 4464, and -5, through toPairValue(), becomes 0xFFFF and
// 0xFFFB.
void putPair(std::vector<std::uint16_t>& block, std::size_t highIndex, std::uint32_t value) {
    block[highIndex] = static_cast<std::uint16_t>(value >> 16);
    block[highIndex + 1] = static_cast<std::uint16_t>(value & 0xFFFFU);
}

// readLowRegister() and write() turn such a register into an index by subtracting the first one,
// so the list must stay consecutive and ascending.
bool isCorrectionRegister(std::uint16_t registerNumber) {
    return std::ranges::find(CorrectionRegisters, registerNumber) != CorrectionRegisters.end();
}

} // namespace

Instrument::Instrument(const InstrumentSettings& settings, std::uint32_t seed,
                       SimClock::time_point start, int driftTenths)
    : measurement_(seed, start, driftTenths), held_(settings), stored_(settings) {}

std::variant<std::vector<std::uint16_t>, ExceptionCode>
Instrument::read(std::uint16_t first, std::uint16_t count, SimClock::time_point now) {
    // The sum is worked out as int, so a large start cannot wrap round: 69 + 1 passes, 65535 + 2
    // does not.
    if (first + count > RegisterCount) {
        return ExceptionCode::IllegalDataAddress;
    }
    // One sample serves all registers of a read, so the two halves of a pair belong together;
    // fetched in two reads they could come from different samples.
    const std::vector<std::uint16_t> block = readBlock(now);
    std::vector<std::uint16_t> values;
    values.reserve(count);
    for (std::uint16_t reg = first; reg < first + count; ++reg) {
        values.push_back(reg >= ReadBlockFirstRegister ? block[reg - ReadBlockFirstRegister]
                                                       : readLowRegister(reg));
    }
    return values;
}

std::vector<std::uint16_t> Instrument::readBlock(SimClock::time_point now) {
    const ConverterSample sample = measurement_.sample(now);
    const std::int64_t displayTenths = correctedTenths(sample) - tareTenths_;

    std::vector<std::uint16_t> block(RegisterCount - ReadBlockFirstRegister, 0);
    putPair(block, block::DisplayValueHigh, toPairValue(displayTenths));
    putPair(block, block::AdTotoHigh, sample.total);
    putPair(block, block::AdGainHigh, LiveMeasurement::AdGain);
    putPair(block, block::AdOfftHigh, LiveMeasurement::AdOffset);
    block[block::BaudCode] = stored_.baudCode;
    block[block::Address] = stored_.address;
    block[block::DsHigh] = stored_.dsHigh;
    block[block::DsLow] = stored_.dsLow;
    block[block::Frequ] = sample.frequ;

    std::uint16_t mode = sample.statusBits;
    // DS_H is the top of the display range in whole units; 0 leaves the range open.
    if (stored_.dsHigh != 0 && displayTenths > std::int64_t{stored_.dsHigh} * 10) {
        // With dsHigh = 500 the flag comes up at 5001 tenths, not yet at 5000.
        mode |= OverRange;
    }
    mode |= static_cast<std::uint16_t>(corrections_.gatheredRange() << GatheredRangeShift);
    block[block::Mode] = mode;

    std::ranges::copy(corrections_.shown(), block.begin() + block::FirstCorrection);
    putPair(block, block::LinearCorrectionHigh, toPairValue(corrections_.linearCorrectionTenths()));
    return block;
}

// Below the read block the written registers read back what was last written to them.
std::uint16_t Instrument::readLowRegister(std::uint16_t registerNumber) const {
    switch (registerNumber) {
    case DsHighRegister:
        return held_.dsHigh;
    case DsLowRegister:
        return held_.dsLow;
    case BaudCodeRegister:
        return held_.baudCode;
    case AddressRegister:
        return held_.address;
    case CommandRegister:
        return lastCommand_;
    default:
        break;
    }
    if (isCorrectionRegister(registerNumber)) {
        return corrections_.held()[registerNumber - CorrectionRegisters.front()];
    }
    return 0;
}

std::optional<ExceptionCode> Instrument::write(std::uint16_t registerNumber, std::uint16_t value,
                                               SimClock::time_point now) {
    // Tested before the value checks, so an ignored register accepts even a value that would
    // otherwise be refused.
    if (std::ranges::find(ignored_, registerNumber) != ignored_.end()) {
        return std::nullopt;
    }
    switch (registerNumber) {
    case DsHighRegister:
        held_.dsHigh = value;
        return std::nullopt;
    case DsLowRegister:
        held_.dsLow = value;
        return std::nullopt;
    case BaudCodeRegister:
        // Codes start at 1, so the table size is itself the highest valid code. A refused value
        // leaves the held one as it was.
        if (value < 1 || value > BaudRateByCode.size()) {
            return ExceptionCode::IllegalDataValue;
        }
        held_.baudCode = value;
        return std::nullopt;
    case AddressRegister:
        if (value < LowestAddress || value > HighestAddress) {
            return ExceptionCode::IllegalDataValue;
        }
        held_.address = value;
        return std::nullopt;
    case CommandRegister:
        return runCommand(value, now);
    default:
        break;
    }
    if (isCorrectionRegister(registerNumber)) {
        corrections_.hold(registerNumber - CorrectionRegisters.front(), value);
        return std::nullopt;
    }
    return ExceptionCode::IllegalDataAddress;
}

std::optional<ExceptionCode> Instrument::runCommand(std::uint16_t code, SimClock::time_point now) {
    const auto gather = std::ranges::find(Gather, code);
    // A new tare replaces the old one instead of adding to it, as correctedTenths() leaves the
    // tare out: at 12350 tenths it becomes 12350, and a later 12352 shows as 2.
    if (code == TuningClear) {
        // Tares: whatever lies on the instrument now reads as zero.
        tareTenths_ = correctedTenths(measurement_.sample(now));
    } else if (code == TuningReset) {
        // Starts the converter over and drops the tare with it.
        measurement_.restart(now);
        tareTenths_ = 0;
    } else if (gather != Gather.end()) {
        // Ranges count from 1, so the third code in Gather selects range 3.
        corrections_.gather(static_cast<int>(gather - Gather.begin()) + 1);
    } else if (code == Store) {
        // Takes over all four settings at once; from here on address() gives the new address.
        stored_ = held_;
        corrections_.store();
    } else {
        return ExceptionCode::IllegalDataValue;
    }
    // An unknown code has returned above, so it does not show up in the command register.
    lastCommand_ = code;
    return std::nullopt;
}

std::int64_t Instrument::correctedTenths(const ConverterSample& sample) const {
    return sample.measuredTenths + corrections_.linearCorrectionTenths();
}

} // namespace tirno::sim
