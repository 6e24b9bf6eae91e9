#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tirno::sim {

// The bytes as upper-case hex pairs separated by single spaces ("01 03 00 14"); empty for none.
std::string toHexText(std::span<const std::uint8_t> bytes);

} // namespace tirno::sim
