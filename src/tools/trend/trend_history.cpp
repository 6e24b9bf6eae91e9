#include "trend_history.h"

#include <algorithm>

namespace tirno {

bool TrendHistory::add(const TrendPoint& point) {
    if (!points_.empty()) {
        const qint64 last = points_.back().msecsSinceEpoch;
        if (point.msecsSinceEpoch < last) {
            points_.clear();
        } else if (point.msecsSinceEpoch - last < MinimumStepMs) {
            return false;
        }
    }
    points_.push_back(point);
    while (points_.front().msecsSinceEpoch < point.msecsSinceEpoch - LongestSpanMs) {
        points_.pop_front();
    }
    return true;
}

std::vector<TrendPoint> TrendHistory::within(qint64 spanMs) const {
    if (points_.empty()) {
        return {};
    }
    const qint64 start = points_.back().msecsSinceEpoch - spanMs;
    const auto first = std::lower_bound(
        points_.begin(), points_.end(), start,
        [](const TrendPoint& point, qint64 time) { return point.msecsSinceEpoch < time; });
    return {first, points_.end()};
}

std::vector<QPointF> envelopeOf(const std::vector<QPointF>& points, std::size_t maxPoints) {
    if (points.size() <= maxPoints || maxPoints < 2) {
        return points;
    }
    const std::size_t runs = maxPoints / 2;
    const std::size_t runLength = (points.size() + runs - 1) / runs;
    std::vector<QPointF> envelope;
    envelope.reserve(2 * runs);
    for (std::size_t start = 0; start < points.size(); start += runLength) {
        const auto begin = points.begin() + static_cast<std::ptrdiff_t>(start);
        const auto end = points.begin() +
                         static_cast<std::ptrdiff_t>(std::min(start + runLength, points.size()));
        const auto [low, high] = std::minmax_element(
            begin, end, [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
        if (low < high) {
            envelope.push_back(*low);
            envelope.push_back(*high);
        } else if (low > high) {
            envelope.push_back(*high);
            envelope.push_back(*low);
        } else {
            envelope.push_back(*low);
        }
    }
    return envelope;
}

} // namespace tirno
