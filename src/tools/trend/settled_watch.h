#pragma once

#include <QtGlobal>
#include <deque>
#include <optional>

namespace tirno {

// When a load counts as settled: the standard deviation of the readings over the last
// `spanMs` has stayed below `threshold` for `holdMs`.
struct SettledCriterion {
    qint64 spanMs = 10'000;
    double threshold = 0.5;
    qint64 holdMs = 5'000;
};

// Watches one line of readings, in time order, for the criterion. A deviation is judged
// only once the readings reach back a whole span and the span holds two of them, so a first
// lone reading (deviation 0) is not taken for a steady load.
class SettledWatch {
public:
    explicit SettledWatch(const SettledCriterion& criterion = {}) : criterion_(criterion) {}

    const SettledCriterion& criterion() const { return criterion_; }
    // Forgets every reading, and takes `criterion` from now on.
    void restart(const SettledCriterion& criterion);
    void restart() { restart(criterion_); }

    // A reading taken at `msecs` (since the epoch). One older than the last starts anew.
    void add(qint64 msecs, double value);

    // The deviation over the span up to the newest reading; empty while it cannot be judged.
    std::optional<double> standardDeviation() const;
    // Since when the deviation has stayed below the threshold; empty when it is not below.
    std::optional<qint64> belowSince() const { return belowSince_; }
    bool settled() const;

private:
    struct Reading {
        qint64 msecs;
        double value;
    };
    void anchorSums();

    SettledCriterion criterion_;
    std::deque<Reading> window_;
    std::optional<qint64> firstMsecs_;
    std::optional<qint64> belowSince_;
    // Sums over the window of the readings less `anchor_`, so that a line in the millions
    // with a spread of hundreds keeps its spread; taken afresh once the window has turned
    // over, so that what subtracting leaves behind cannot pile up.
    double anchor_ = 0;
    double sum_ = 0;
    double squares_ = 0;
    std::size_t leftSinceAnchor_ = 0;
};

} // namespace tirno
