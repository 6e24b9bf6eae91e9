/*
 * Keeps stored, shown and held copies of the correction values; gather() and store() bring the
 * copies for the gathered range into step, while hold() changes only the working copy.
 */
#include "correction_table.h"

namespace tirno::sim {
namespace {

constexpr std::size_t PointCount = CorrectionValueCount / 2;

CorrectionValues factoryValues(int range) {
    CorrectionValues values{};
    for (std::size_t point = 0; point < PointCount; ++point) {
        const int step = static_cast<int>(point) + 1;
        values[2 * point] = static_cast<std::uint16_t>(1000 * step * range);
        // Range 2, second point: upper 4000, lower (2000 - 2) * 2 = 3996.
        values[2 * point + 1] = static_cast<std::uint16_t>((1000 * step - step) * range);
    }
    return values;
}

} // namespace

CorrectionTable::CorrectionTable() {
    for (int range = 1; range <= RangeCount; ++range) {
        stored_[range - 1] = factoryValues(range);
    }
    gather(1);
}

void CorrectionTable::gather(int range) {
    gatheredRange_ = range;
    shown_ = stored_.at(range - 1);
    held_ = shown_;
}

void CorrectionTable::hold(std::size_t index, std::uint16_t value) {
    held_.at(index) = value;
}

void CorrectionTable::store() {
    stored_.at(gatheredRange_ - 1) = held_;
    shown_ = held_;
}

std::int64_t CorrectionTable::linearCorrectionTenths() const {
    std::int64_t sum = 0;
    for (std::size_t point = 0; point < PointCount; ++point) {
        sum += static_cast<std::int64_t>(shown_[2 * point]) - shown_[2 * point + 1];
    }
    // The cast keeps the division signed; an unsigned divisor would turn a negative sum into a
    // huge value. Factory range 2 gives (2 + 4 + 6) / 3 = 4.
    return sum / static_cast<std::int64_t>(PointCount);
}

} // namespace tirno::sim
