#pragma once

#include <cstddef>
#include <span>

namespace tirno {

// How a line of readings behaved over a stretch of time: how many there were, their mean,
// their standard deviation (of the readings themselves, divided by their count, so one
// reading has 0) and their lowest and highest.
struct ReadingStatistics {
    std::size_t count = 0;
    double mean = 0;
    double standardDeviation = 0;
    double minimum = 0;
    double maximum = 0;
};

// The statistics of `values`; a count of 0 and zeros for none.
ReadingStatistics statisticsOf(std::span<const double> values);

} // namespace tirno
