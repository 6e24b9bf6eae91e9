#pragma once

#include <optional>
#include <string_view>

namespace tirno::sim {

// What the simulator does with a request whose bytes reach it while its own answer is still
// on the emulated line. Only --baud gives the line time that makes the two overlap.
enum class DuplexMode {
    Full,   // a 4-wire line: the request is heard and answered once the answer is out
    Half,   // a 2-wire bus whose transceiver does not listen while it drives: the request is lost
    Garble, // a 2-wire bus where both drive at once: the answer in flight and the request are lost
};

// The mode named `name` on the command line (full, half, garble); std::nullopt otherwise.
std::optional<DuplexMode> duplexModeNamed(std::string_view name);

std::string_view nameOf(DuplexMode mode);

} // namespace tirno::sim
