/*
 * Holds one table of fault modes with their names and descriptions, which serves listing, lookup
 * by name and lookup by mode. A row added there reaches all three functions.
 */
#include "fault_mode.h"

#include <algorithm>
#include <array>

namespace tirno::sim {
namespace {

constexpr std::array Names{
    FaultModeName{FaultMode::NoiseBefore, "noise-before", "1..8 random bytes ahead of the reply"},
    FaultModeName{FaultMode::NoiseInside, "noise-inside",
                  "1..8 random bytes inserted inside the reply (after its third byte)"},
    FaultModeName{FaultMode::NoiseAfter, "noise-after", "1..8 random bytes behind the reply"},
    FaultModeName{FaultMode::BitFlip, "bitflip", "one random bit of the reply inverted"},
    FaultModeName{FaultMode::Split, "split", "the reply in four chunks, --gap-ms apart"},
    FaultModeName{FaultMode::Double, "double", "the reply twice, back to back"},
    FaultModeName{FaultMode::Partial, "partial", "the first half of the reply, then silence"},
    FaultModeName{FaultMode::Flood, "flood",
                  "instead of the reply, random bytes at a high rate for --flood-ms"},
    FaultModeName{FaultMode::Exception, "exception",
                  "instead of the reply, exception 04 to function 3 (ADDR 83 04 CRC)"},
    FaultModeName{FaultMode::OtherAddress, "other-address",
                  "the reply with another address byte (one more; 254 for 255) and a fitting CRC"},
    FaultModeName{FaultMode::EchoAhead, "echo-ahead",
                  "the 5-byte exception reply of 'exception' ahead of the reply"},
};

} // namespace

// The span views the constant table itself, which lives as long as the program, so callers may
// keep it. Entries come in table order.
std::span<const FaultModeName> faultModeNames() {
    return Names;
}

// Only an exact, case-sensitive name matches; an empty or unknown one gives std::nullopt, leaving
// the caller to decide what that means.
std::optional<FaultMode> faultModeNamed(std::string_view name) {
    const auto found = std::ranges::find(Names, name, &FaultModeName::name);
    if (found == Names.end()) {
        return std::nullopt;
    }
    return found->mode;
}

std::string_view nameOf(FaultMode mode) {
    const auto found = std::ranges::find(Names, mode, &FaultModeName::mode);
    // A mode without a row reads as "none". That word is not in the table, so
    // faultModeNamed("none") gives std::nullopt rather than a mode.
    return found == Names.end() ? std::string_view("none") : found->name;
}

} // namespace tirno::sim
