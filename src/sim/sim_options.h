#pragma once

#include "adapter_hand_over.h"
#include "duplex_mode.h"
#include "fault_shaper.h"
#include "line_format.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tirno::sim {

// How one run of the simulator is set up, from its command line.
struct SimOptions {
    std::optional<std::string> linkPath;   // --link: a symlink to the pseudo-terminal
    std::optional<std::string> devicePath; // --device: serve this device instead
    std::uint16_t address = 1;
    bool ignoreCommonAddress = false;    // --ignore-255: only the instrument's own address answers
    std::optional<int> baud;             // --baud: emulate the line's time at this rate
    std::optional<int> bitsPerCharacter; // --bits: of the emulated line (10 unless --line says)
    std::optional<LineFormat> line;      // --line: the instrument's own speed and character frame
    std::chrono::milliseconds turnaround{0};
    bool echo = false;                    // --echo: the master hears its own requests back
    DuplexMode duplex = DuplexMode::Full; // --duplex: a request that meets the answer on the line
    bool frameBySilence = false; // --frame-by-silence: frames end at 3.5 characters of silence
    std::optional<PieceSettings> pieces; // --pieces: answers reach the panel in pieces
    std::optional<std::uint32_t> seed;
    bool verbose = false;
    FaultSettings fault;
    std::optional<long> hangupAfter; // --hangup-after: answers before the line is closed
    int driftUnits = 2;              // --drift: the load's slow drift either way over a minute
    std::vector<std::uint16_t> ignoredWrites; // --ignore-write: answered, never applied
};

struct HelpRequested {};

struct CommandLineError {
    std::string message;
};

// Reads the arguments after the program name. Options take their value as the next
// argument or after '=' ("--baud 9600", "--baud=9600").
std::variant<SimOptions, HelpRequested, CommandLineError>
parseCommandLine(const std::vector<std::string_view>& arguments);

// The text that --help prints.
std::string usageText();

} // namespace tirno::sim
