#pragma once

#include <cstdint>
#include <string>

namespace tirno {

// A count of tenths in the pattern "0.0": at least one digit before the point, exactly one
// after, a minus sign for a negative value, no grouping (12345 -> "1234.5", -1 -> "-0.1").
std::string formatTenths(std::int64_t tenths);

// A plain decimal integer: no sign, no leading zeros, no separators.
std::string formatPlain(std::uint64_t value);

} // namespace tirno
