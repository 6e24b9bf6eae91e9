#include "reading_statistics.h"

#include <algorithm>
#include <cmath>

namespace tirno {

ReadingStatistics statisticsOf(std::span<const double> values) {
    ReadingStatistics statistics;
    if (values.empty()) {
        return statistics;
    }
    statistics.count = values.size();
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    statistics.minimum = *low;
    statistics.maximum = *high;
    double sum = 0;
    for (const double value : values) {
        sum += value;
    }
    statistics.mean = sum / static_cast<double>(values.size());
    // Two passes: AD_TOTO is in the millions with a spread of a few hundred, where the sum
    // of squares less the square of the sum would lose the spread.
    double squares = 0;
    for (const double value : values) {
        squares += (value - statistics.mean) * (value - statistics.mean);
    }
    statistics.standardDeviation = std::sqrt(squares / static_cast<double>(values.size()));
    return statistics;
}

} // namespace tirno
