#include "session_trend.h"

#include <algorithm>

namespace tirno {

void SessionTrend::add(qint64 msecsSinceEpoch, double displayValue, double adToto) {
    constexpr qint64 SecondMs = 1000;
    const qint64 second = msecsSinceEpoch - msecsSinceEpoch % SecondMs;
    if (seconds_.empty() || second > seconds_.back().msecsSinceEpoch) {
        seconds_.push_back({second, displayValue, displayValue, adToto, adToto});
        return;
    }
    TrendSecond& last = seconds_.back();
    last.displayLow = std::min(last.displayLow, displayValue);
    last.displayHigh = std::max(last.displayHigh, displayValue);
    last.adTotoLow = std::min(last.adTotoLow, adToto);
    last.adTotoHigh = std::max(last.adTotoHigh, adToto);
}

} // namespace tirno
