#pragma once

#include <QPointF>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace tirno {

struct TrendPoint {
    qint64 msecsSinceEpoch = 0;
    double displayValue = 0; // in units, as the window shows it (tenths / 10)
    double adToto = 0;
};

// The readings the trend plots: at most one per 100 ms (the instrument converts about ten
// times a second, so a faster poll brings nothing new), and none older than the longest span
// before the newest. A clock set back starts the history anew.
class TrendHistory {
public:
    static constexpr qint64 MinimumStepMs = 100;
    static constexpr qint64 LongestSpanMs = 60 * 60 * 1000;

    // False when the point came less than MinimumStepMs after the last one kept.
    bool add(const TrendPoint& point);
    const std::deque<TrendPoint>& points() const { return points_; }

    // The points of the last `spanMs` up to the newest.
    std::vector<TrendPoint> within(qint64 spanMs) const;

private:
    std::deque<TrendPoint> points_;
};

// At most `maxPoints` of `points` for a line: past that, each run of points gives its lowest
// and its highest in time order, so a spike still shows at any span.
std::vector<QPointF> envelopeOf(const std::vector<QPointF>& points, std::size_t maxPoints);

} // namespace tirno
