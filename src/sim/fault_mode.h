#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace tirno::sim {

// The ways the simulator can spoil its answers to reads, for robustness tests of the panel.
enum class FaultMode {
    None,
    NoiseBefore,  // 1..8 random bytes just ahead of the reply
    NoiseInside,  // 1..8 random bytes inserted between two bytes of the reply (after byte 2)
    NoiseAfter,   // 1..8 random bytes right behind the reply
    BitFlip,      // one random bit of the reply inverted
    Split,        // the reply in four chunks, a gap apart
    Double,       // the reply twice, back to back
    Partial,      // the first half of the reply, then nothing
    Flood,        // instead of the reply, random bytes at a high rate for a while
    Exception,    // instead of the reply, exception 04 (server device failure) to function 3
    OtherAddress, // the reply with the address byte one more (254 for 255), CRC to fit
    EchoAhead,    // that five-byte exception reply ahead of the reply
};

struct FaultModeName {
    FaultMode mode;
    std::string_view name;
    std::string_view description;
};

// Every mode but None with its command-line name and a line of description, in --help order.
std::span<const FaultModeName> faultModeNames();

// The mode named `name` on the command line; std::nullopt for an unknown name.
std::optional<FaultMode> faultModeNamed(std::string_view name);

std::string_view nameOf(FaultMode mode);

} // namespace tirno::sim
