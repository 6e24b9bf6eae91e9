/*
 * Models an A/D converter watching a slowly swinging load. sample() works out the load from the
 * time since the start and the window's fill from the time since the last restart, then sums
 * freshly drawn noisy counts. No samples are stored, so two calls for the same moment can differ
 * in their noise.
 */
#include "live_measurement.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tirno::sim {
namespace {

constexpr double LoadTenths = 12345.0;
constexpr double DriftPeriodSeconds = 60.0;
constexpr int NoiseCounts = 60; // 0.3 at 20 counts per tenth
constexpr int CountsPerTenth = LiveMeasurement::AdGain / 10000;
constexpr std::chrono::milliseconds ConvertingPart{70};
constexpr int InvalidConversions = 3;
constexpr double FastDriftShare = 0.9;
constexpr int JumpCounts = NoiseCounts * 3 / 4;
constexpr int MainsHundredths = 5000;
constexpr int MainsJitter = 3;

} // namespace

LiveMeasurement::LiveMeasurement(std::uint32_t seed, SimClock::time_point start, int driftTenths)
    : noise_(seed), started_(start), restarted_(start), driftTenths_(driftTenths) {}

void LiveMeasurement::restart(SimClock::time_point now) {
    // started_ stays as it is, so the load's drift runs on through a restart.
    restarted_ = now;
}

ConverterSample LiveMeasurement::sample(SimClock::time_point now) {
    const double seconds = std::chrono::duration<double>(now - started_).count();
    const double phase = 2.0 * std::numbers::pi * seconds / DriftPeriodSeconds;
    const double loadTenths = LoadTenths + driftTenths_ * std::sin(phase);
    // At 12345 tenths this is 35000 + 12345 * 20 = 281900 counts.
    const auto cleanCounts =
        static_cast<std::int64_t>(AdOffset) + std::llround(loadTenths * CountsPerTenth);

    const auto sinceRestart = std::max(now - restarted_, SimClock::duration::zero());
    const auto conversions = sinceRestart / ConversionPeriod;
    // The + 1 counts the sample at the restart itself, so filled is at least 1 and can serve as a
    // divisor below. After 250 ms there are 3 samples.
    const int filled = static_cast<int>(std::min<std::int64_t>(conversions + 1, WindowLength));

    std::uniform_int_distribution<int> noiseCounts(-NoiseCounts, NoiseCounts);
    std::int64_t total = 0;
    int newestNoise = 0;
    for (int i = 0; i < filled; ++i) {
        newestNoise = noiseCounts(noise_);
        total += cleanCounts + newestNoise;
    }

    ConverterSample result;
    result.total = static_cast<std::uint32_t>(total);
    const std::int64_t meanCounts = total / filled;
    result.measuredTenths = (meanCounts - AdOffset) / CountsPerTenth;

    const bool converting = sinceRestart % ConversionPeriod < ConvertingPart;
    result.statusBits = converting ? ConversionFlag : ConversionDone;
    result.statusBits |= filled < WindowLength ? CalibrationFlag : CalibrationDone;
    if (conversions < InvalidConversions) {
        result.statusBits |= AdError;
    }
    // The cosine is the drift's speed as a share of its peak, so the flag is up around the middle
    // of the swing, in both directions.
    if (std::abs(std::cos(phase)) > FastDriftShare) {
        result.statusBits |= Sin3Limiting;
    }
    if (std::abs(newestNoise) > JumpCounts) {
        result.statusBits |= FastFilterLimit;
    }

    std::uniform_int_distribution<int> jitter(-MainsJitter, MainsJitter);
    result.frequ = static_cast<std::uint16_t>(MainsHundredths + jitter(noise_));
    return result;
}

} // namespace tirno::sim
