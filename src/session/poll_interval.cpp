/*
 * Rejects rather than clamps what is out of range: "0" and "70000" both give nullopt, and
 * unreadable text is caught before the dereference.
 */
#include "poll_interval.h"

#include "protocol/number_rule.h"

namespace tirno {

std::optional<int> pollIntervalFromDelay(std::string_view delayText) {
    constexpr std::int64_t ShortestMs = 1;
    constexpr std::int64_t LongestMs = 65535;
    const auto ms = readRoundedNumber(delayText);
    if (!ms || *ms < ShortestMs || *ms > LongestMs) {
        return std::nullopt;
    }
    return static_cast<int>(*ms);
}

} // namespace tirno
