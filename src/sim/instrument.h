#pragma once

#include "correction_table.h"
#include "live_measurement.h"

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace tirno::sim {

// The Modbus exception codes this instrument answers with.
enum class ExceptionCode : std::uint8_t {
    IllegalFunction = 1,
    IllegalDataAddress = 2,
    IllegalDataValue = 3,
    ServerDeviceFailure = 4,
};

// The settings that registers 5..8 write and the read block shows at 28..32.
struct InstrumentSettings {
    std::uint16_t dsHigh = 0;
    std::uint16_t dsLow = 0;
    std::uint16_t baudCode = 3;
    std::uint16_t address = 1;
};

// The simulated instrument behind its holding registers 0..69. Settings and correction values
// written by the master are only held until a store; the read block shows what is stored.
class Instrument {
public:
    static constexpr std::uint16_t RegisterCount = 70;
    static constexpr std::uint16_t LowestAddress = 1;
    static constexpr std::uint16_t HighestAddress = 247;

    // `settings` are the stored (and held) settings at start; `seed` fixes the noise; the load
    // drifts `driftTenths` either way over a minute.
    Instrument(const InstrumentSettings& settings, std::uint32_t seed, SimClock::time_point start,
               int driftTenths = LiveMeasurement::DefaultDriftTenths);

    // From now on a write to `registerNumber` is answered as taken and changes nothing: an
    // instrument that silently ignores it.
    void ignoreWritesTo(std::uint16_t registerNumber) { ignored_.push_back(registerNumber); }

    // Registers first..first+count-1 as they read at `now`, or IllegalDataAddress when any of
    // them lies outside 0..69. The count itself is the Modbus layer's to check.
    std::variant<std::vector<std::uint16_t>, ExceptionCode>
    read(std::uint16_t first, std::uint16_t count, SimClock::time_point now);

    // Writes one register at `now`. IllegalDataAddress for a register that cannot be written,
    // IllegalDataValue for an unknown command code, a BAUD code outside 1..5 or an address
    // outside 1..247; nothing changes then.
    std::optional<ExceptionCode> write(std::uint16_t registerNumber, std::uint16_t value,
                                       SimClock::time_point now);

    // The stored address ADD, the one the instrument answers (besides 255).
    std::uint8_t address() const { return static_cast<std::uint8_t>(stored_.address); }

    const InstrumentSettings& storedSettings() const { return stored_; }
    const CorrectionTable& corrections() const { return corrections_; }

private:
    std::vector<std::uint16_t> readBlock(SimClock::time_point now);
    std::uint16_t readLowRegister(std::uint16_t registerNumber) const;
    std::optional<ExceptionCode> runCommand(std::uint16_t code, SimClock::time_point now);
    std::int64_t correctedTenths(const ConverterSample& sample) const;

    LiveMeasurement measurement_;
    CorrectionTable corrections_;
    InstrumentSettings held_;
    InstrumentSettings stored_;
    std::int64_t tareTenths_ = 0;
    std::uint16_t lastCommand_ = 0;
    std::vector<std::uint16_t> ignored_;
};

} // namespace tirno::sim
