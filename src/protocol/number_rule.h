#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tirno {

// The panel's one rule for a number typed into a text field: leading blanks are skipped,
// the leading number is read (sign, digits, decimal point, exponent) and reading stops at
// the first character that cannot continue it; a text without a number reads as 0. The
// number is rounded exactly (in decimal, not through a double) to the nearest integer,
// a half going to the even neighbour.
//
// Returns std::nullopt when the rounded number lies outside the 64-bit range ("1e400",
// forty digits), so no caller ever sees a saturated or wrapped value. "nan", "inf" and
// "0x10" are not numbers in this rule: they read as 0 (and "0x10" as its leading 0).
std::optional<std::int64_t> readRoundedNumber(std::string_view text);

// Whether the text has a leading number at all under the same rule: "", "abc" and "-" have
// none (and read as 0), "0", " 7", "12abc" and ".5" have one.
bool holdsNumber(std::string_view text);

} // namespace tirno
