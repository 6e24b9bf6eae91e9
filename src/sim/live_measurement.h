#pragma once

#include <chrono>
#include <cstdint>
#include <random>

namespace tirno::sim {

using SimClock = std::chrono::steady_clock;

// What the simulated A/D converter offers at one moment.
struct ConverterSample {
    std::uint32_t total = 0;         // AD_TOTO: the sum of the samples in the filter window
    std::int64_t measuredTenths = 0; // the window's mean in tenths, before correction and tare
    std::uint16_t statusBits = 0;    // mode bits 1..7 (bit 0, over-range, is the instrument's)
    std::uint16_t frequ = 0;         // the mains frequency in hundredths of a hertz
};

// A stand-in for the instrument's converter and the load on it. The load sits near 1234.5
// and drifts slowly (by default 2.0 either way over a minute); every conversion adds up to
// 0.3 of noise. The converter converts ten times a second into a filter window of 32 samples;
// after a restart the window refills, so AD_TOTO climbs from one sample's worth back to its
// full level over 3.2 s while the calibration flag is up.
class LiveMeasurement {
public:
    static constexpr std::uint32_t AdGain = 200000;  // counts per 1000.0 units of load
    static constexpr std::uint32_t AdOffset = 35000; // counts at no load
    static constexpr int WindowLength = 32;
    static constexpr std::chrono::milliseconds ConversionPeriod{100};
    static constexpr int DefaultDriftTenths = 20;

    // Mode bits as the converter raises them.
    static constexpr std::uint16_t ConversionFlag = 0x80;  // converting right now
    static constexpr std::uint16_t CalibrationFlag = 0x40; // the window is refilling
    static constexpr std::uint16_t ConversionDone = 0x20;  // between two conversions
    static constexpr std::uint16_t Sin3Limiting = 0x10;    // the load moves fast
    static constexpr std::uint16_t FastFilterLimit = 0x08; // the newest sample jumped
    static constexpr std::uint16_t CalibrationDone = 0x04; // the window is full
    static constexpr std::uint16_t AdError = 0x02;         // too few samples to be valid

    // The converter starts (as after a restart) at `start`; `seed` fixes the noise. The load
    // drifts `driftTenths` either way over a minute (0: it holds still, but for the noise).
    LiveMeasurement(std::uint32_t seed, SimClock::time_point start,
                    int driftTenths = DefaultDriftTenths);

    // The converter's state at `now` (not before the start), with fresh noise.
    ConverterSample sample(SimClock::time_point now);

    // Empties the filter window: the converter starts over at `now`.
    void restart(SimClock::time_point now);

private:
    std::mt19937 noise_;
    SimClock::time_point started_;
    SimClock::time_point restarted_;
    double driftTenths_;
};

} // namespace tirno::sim
