#include "line_gate.h"

#include <cmath>
#include <utility>

namespace tirno {
namespace {

// The silence before the answer and after it, in characters, as RTU frames them.
constexpr double SilenceCharacters = 2 * 3.5;
// The instrument's turnaround and the USB adapter's latency, which no line setting shows.
constexpr int MarginMs = 5;

} // namespace

int LineGate::cycleMs(std::size_t requestBytes, std::size_t answerBytes, double characterMs) {
    if (characterMs <= 0) {
        return 0;
    }
    const double characters = static_cast<double>(requestBytes + answerBytes) + SilenceCharacters;
    return static_cast<int>(std::ceil(characters * characterMs)) + MarginMs;
}

void LineGate::occupy(std::size_t requestBytes, std::size_t answerBytes, double characterMs) {
    const int cycle = cycleMs(requestBytes, answerBytes, characterMs);
    busyUntilMs_ = cycle > 0 ? clock_.nowMs() + cycle : 0;
    extended_ = cycle == 0;
}

bool LineGate::extendForLatency(int latencyMs) {
    if (std::exchange(extended_, true)) {
        return false;
    }
    busyUntilMs_ = clock_.nowMs() + latencyMs;
    return true;
}

int LineGate::waitMs() const {
    const qint64 left = busyUntilMs_ - clock_.nowMs();
    return left > 0 ? static_cast<int>(left) : 0;
}

} // namespace tirno
