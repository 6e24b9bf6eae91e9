#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tirno {

// The bytes as upper-case hex pairs separated by single spaces ("01 03 00 14"), as the
// instrument's documentation prints frames; empty for none.
std::string toHexText(std::span<const std::uint8_t> bytes);

} // namespace tirno
