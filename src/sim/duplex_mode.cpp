/*
 * Maps duplex modes to their command-line names and back through one table, so both directions
 * agree.
 */
#include "duplex_mode.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tirno::sim {
namespace {

constexpr std::array<std::pair<DuplexMode, std::string_view>, 3> Names{{
    {DuplexMode::Full, "full"},
    {DuplexMode::Half, "half"},
    {DuplexMode::Garble, "garble"},
}};

} // namespace

// The match is exact and case-sensitive: "half" is found, "Half" gives std::nullopt.
std::optional<DuplexMode> duplexModeNamed(std::string_view name) {
    const auto found =
        std::ranges::find(Names, name, &std::pair<DuplexMode, std::string_view>::second);
    if (found == Names.end()) {
        return std::nullopt;
    }
    return found->first;
}

std::string_view nameOf(DuplexMode mode) {
    // Dereferenced without an end check, so each mode needs a row in Names.
    return std::ranges::find(Names, mode, &std::pair<DuplexMode, std::string_view>::first)->second;
}

} // namespace tirno::sim
