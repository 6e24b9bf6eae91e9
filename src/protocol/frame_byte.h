#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tirno {

// A typed number as a frame byte: read and rounded by the panel's number rule, then
// std::nullopt unless it lies in 0..255 ("does not fit": the caller must build no frame).
std::optional<std::uint8_t> toFrameByte(std::string_view typed);

// A typed number as a register value: as toFrameByte, for the range 0..65535.
std::optional<std::uint16_t> toRegisterValue(std::string_view typed);

} // namespace tirno
