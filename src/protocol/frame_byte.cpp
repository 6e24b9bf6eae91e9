/*
 * Converts typed text to an unsigned frame value, with one range check shared by both widths.
 */
#include "frame_byte.h"

#include "number_rule.h"

namespace tirno {
namespace {

template <typename Unsigned> std::optional<Unsigned> fitting(std::string_view typed) {
    const auto number = readRoundedNumber(typed);
    // Casting -1 gives the type's largest value, 255 or 65535. The check precedes the narrowing,
    // which would turn 256 into byte 0.
    if (!number || *number < 0 || *number > static_cast<std::int64_t>(static_cast<Unsigned>(-1))) {
        return std::nullopt;
    }
    return static_cast<Unsigned>(*number);
}

} // namespace

std::optional<std::uint8_t> toFrameByte(std::string_view typed) {
    return fitting<std::uint8_t>(typed);
}

std::optional<std::uint16_t> toRegisterValue(std::string_view typed) {
    return fitting<std::uint16_t>(typed);
}

} // namespace tirno
