#pragma once

#include <optional>
#include <string_view>

namespace tirno {

// The poll interval a Delay text asks for, in ms: its number by the panel's number rule when
// that lies in the timer's range 1..65535. Otherwise std::nullopt, and the interval stays as
// it was: an empty field while the technician retypes it must not turn into a 1 ms hammer,
// and nothing outside the range ever reaches the timer.
std::optional<int> pollIntervalFromDelay(std::string_view delayText);

} // namespace tirno
