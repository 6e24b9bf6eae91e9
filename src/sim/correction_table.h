#pragma once

#include "protocol/register_map.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace tirno::sim {

using CorrectionValues = std::array<std::uint16_t, CorrectionValueCount>;

// The instrument's five-range linear correction. Each range keeps six stored values: three
// points ("ONE", "TWO", "THREE"), each an upper value (the reference, in tenths) and a lower
// value (what the converter measured there, in tenths). One range at a time is gathered:
// its values are shown in the read block and copied into the held values, the working copy
// that writes to registers 11..16 edit and that a store puts back into the gathered range.
class CorrectionTable {
public:
    static constexpr int RangeCount = 5;

    // Factory values: range r has the points (1000r, 1000r - r), (2000r, 2000r - 2r),
    // (3000r, 3000r - 3r), so each range corrects by a different small amount. Range 1 is
    // gathered.
    CorrectionTable();

    // Gathers `range` (1..5): shows its stored values and makes them the held values.
    void gather(int range);

    // Replaces one held value (index 0..5, in register order 11..16); nothing is shown yet.
    void hold(std::size_t index, std::uint16_t value);

    // Stores the held values into the gathered range and shows them.
    void store();

    int gatheredRange() const { return gatheredRange_; }
    const CorrectionValues& shown() const { return shown_; }
    const CorrectionValues& held() const { return held_; }
    const CorrectionValues& stored(int range) const { return stored_.at(range - 1); }

    // The correction the shown values make, in tenths: the mean over the three points of
    // upper minus lower, rounded toward zero. Negative when the converter reads high.
    std::int64_t linearCorrectionTenths() const;

private:
    std::array<CorrectionValues, RangeCount> stored_{};
    CorrectionValues shown_{};
    CorrectionValues held_{};
    int gatheredRange_ = 1;
};

} // namespace tirno::sim
