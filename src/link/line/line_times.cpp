#include "line_times.h"

#include <algorithm>
#include <cmath>

namespace tirno {
namespace {

constexpr double FrameSilenceCharacters = 3.5;
constexpr int UsbPacketCharacters = 64;
constexpr int LongestFrameCharacters = 256;
constexpr int FloodMarginMs = 100;
constexpr int ShortestSilenceMs = 2;
// The instrument's turnaround beyond the silences, which no line setting shows.
constexpr int ExchangeMarginMs = 5;

} // namespace

int LineTimes::lineMs(double characters) const {
    // A hair below a whole ms is that ms: 120 characters at 9600 take 125 ms, not 126.
    return static_cast<int>(std::ceil(characters * characterMs_ - 1e-9));
}

int LineTimes::interCharacterTimeoutMs() const {
    return lineMs(FrameSilenceCharacters) + AdapterLatencyMs;
}

int LineTimes::interCharacterTimeoutShortOfLengthMs() const {
    return lineMs(UsbPacketCharacters) + AdapterLatencyMs;
}

int LineTimes::floodBoundMs() const {
    return lineMs(2 * LongestFrameCharacters) + FloodMarginMs;
}

int LineTimes::interFrameSilenceMs() const {
    return std::max(ShortestSilenceMs, lineMs(FrameSilenceCharacters));
}

int LineTimes::exchangeMs(std::size_t requestBytes, std::size_t answerBytes) const {
    if (!timed()) {
        return 0;
    }
    const double characters =
        static_cast<double>(requestBytes + answerBytes) + 2 * FrameSilenceCharacters;
    return lineMs(characters) + ExchangeMarginMs;
}

int LineTimes::firstByteDueMs(std::size_t requestBytes, int turnaroundMs) const {
    return lineMs(static_cast<double>(requestBytes)) + std::min(turnaroundMs, responseTimeoutMs_) +
           AdapterLatencyMs;
}

} // namespace tirno
