#include "sim_options.h"

#include <charconv>
#include <functional>
#include <limits>
#include <map>

namespace tirno::sim {
namespace {

template <typename Number>
std::optional<Number> parseNumber(std::string_view text, Number lowest, Number highest) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < lowest ||
        value > highest) {
        return std::nullopt;
    }
    return value;
}

struct OptionError {
    std::string message;
};

using ValueSetter = std::function<std::optional<OptionError>(SimOptions&, std::string_view)>;

template <typename Number, typename Store>
ValueSetter numberOption(std::string_view name, Number lowest, Number highest, Store store) {
    return [=](SimOptions& options, std::string_view text) -> std::optional<OptionError> {
        const auto value = parseNumber<Number>(text, lowest, highest);
        if (!value) {
            return OptionError{"--" + std::string(name) + " takes a number from " +
                               std::to_string(lowest) + " to " + std::to_string(highest) +
                               ", not '" + std::string(text) + "'"};
        }
        store(options, *value);
        return std::nullopt;
    };
}

std::optional<OptionError> setFaultMode(SimOptions& options, std::string_view text) {
    const auto mode = faultModeNamed(text);
    if (!mode) {
        return OptionError{"unknown fault mode '" + std::string(text) + "' (see --help)"};
    }
    options.fault.mode = *mode;
    return std::nullopt;
}

std::optional<OptionError> setDuplexMode(SimOptions& options, std::string_view text) {
    const auto mode = duplexModeNamed(text);
    if (!mode) {
        return OptionError{"--duplex takes full, half or garble, not '" + std::string(text) + "'"};
    }
    options.duplex = *mode;
    return std::nullopt;
}

// The options that take no value.
const std::map<std::string_view, bool SimOptions::*>& flagOptions() {
    static const std::map<std::string_view, bool SimOptions::*> flags{
        {"verbose", &SimOptions::verbose},
        {"echo", &SimOptions::echo},
        {"frame-by-silence", &SimOptions::frameBySilence},
    };
    return flags;
}

const std::map<std::string_view, ValueSetter>& valueOptions() {
    using std::chrono::milliseconds;
    constexpr long LongestPause = 60'000;
    static const std::map<std::string_view, ValueSetter> options{
        {"link",
         [](SimOptions& o, std::string_view v) -> std::optional<OptionError> {
             o.linkPath = std::string(v);
             return std::nullopt;
         }},
        {"device",
         [](SimOptions& o, std::string_view v) -> std::optional<OptionError> {
             o.devicePath = std::string(v);
             return std::nullopt;
         }},
        {"address", numberOption<int>(
                        "address", 1, 247,
                        [](SimOptions& o, int v) { o.address = static_cast<std::uint16_t>(v); })},
        {"baud",
         numberOption<int>("baud", 50, 4'000'000, [](SimOptions& o, int v) { o.baud = v; })},
        {"bits",
         numberOption<int>("bits", 10, 11, [](SimOptions& o, int v) { o.bitsPerCharacter = v; })},
        {"turnaround",
         numberOption<long>("turnaround", 0, LongestPause,
                            [](SimOptions& o, long v) { o.turnaround = milliseconds{v}; })},
        {"duplex", setDuplexMode},
        {"seed", numberOption<std::uint32_t>("seed", 0, std::numeric_limits<std::uint32_t>::max(),
                                             [](SimOptions& o, std::uint32_t v) { o.seed = v; })},
        {"fault", setFaultMode},
        {"fault-every", numberOption<int>("fault-every", 1, 1'000'000,
                                          [](SimOptions& o, int v) { o.fault.every = v; })},
        {"gap-ms",
         numberOption<long>("gap-ms", 1, LongestPause,
                            [](SimOptions& o, long v) { o.fault.splitGap = milliseconds{v}; })},
        {"flood-ms",
         numberOption<long>("flood-ms", 1, LongestPause,
                            [](SimOptions& o, long v) { o.fault.floodLength = milliseconds{v}; })},
        {"hangup-after", numberOption<long>("hangup-after", 1, 1'000'000'000,
                                            [](SimOptions& o, long v) { o.hangupAfter = v; })},
    };
    return options;
}

} // namespace

std::variant<SimOptions, HelpRequested, CommandLineError>
parseCommandLine(const std::vector<std::string_view>& arguments) {
    SimOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        if (!argument.starts_with("--")) {
            return CommandLineError{"unexpected argument '" + std::string(argument) + "'"};
        }
        argument.remove_prefix(2);
        const std::size_t equals = argument.find('=');
        const std::string_view name = argument.substr(0, equals);
        if (name == "help" && equals == std::string_view::npos) {
            return HelpRequested{};
        }
        if (const auto flag = flagOptions().find(name); flag != flagOptions().end()) {
            if (equals != std::string_view::npos) {
                return CommandLineError{"--" + std::string(name) + " takes no value"};
            }
            options.*(flag->second) = true;
            continue;
        }
        const auto option = valueOptions().find(name);
        if (option == valueOptions().end()) {
            return CommandLineError{"unknown option '--" + std::string(name) + "' (see --help)"};
        }
        std::string_view value;
        if (equals != std::string_view::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            value = arguments[++i];
        } else {
            return CommandLineError{"--" + std::string(name) + " needs a value"};
        }
        if (const auto error = option->second(options, value)) {
            return CommandLineError{error->message};
        }
    }
    if (options.linkPath && options.devicePath) {
        return CommandLineError{"--link names a new pseudo-terminal; it cannot go with --device"};
    }
    return options;
}

std::string usageText() {
    std::string text =
        "Usage: tirno-sim [OPTION]...\n"
        "A Modbus RTU slave that stands in for the TIRNO instrument. It opens a new\n"
        "pseudo-terminal, prints the device the panel should open as the first line of its\n"
        "output, and answers function 3 and 6 requests to its address and to 255 until it\n"
        "gets SIGINT or SIGTERM.\n"
        "\n"
        "Line:\n"
        "  --link PATH        also make PATH a symlink to the pseudo-terminal (removed on exit)\n"
        "  --device PATH      serve this existing serial device instead (a port, one end of a\n"
        "                     socat pair); the first line of output is then PATH\n"
        "  --address N        the instrument's address ADD at start, 1..247 (default 1)\n"
        "  --baud B           emulate the line at B baud: each answer is held back until its\n"
        "                     request and its own bytes would have crossed the line (default:\n"
        "                     answer at once); on --device the device is also set to B\n"
        "  --bits 10|11       bits per character on the emulated line (default 10, as 8N1)\n"
        "  --turnaround MS    pause between the end of a request and its answer (default 0)\n"
        "  --echo             put every request back on the line before its answer, as a\n"
        "                     2-wire adapter does that hears its own transmitter\n"
        "  --duplex MODE      a request whose bytes arrive while an answer is on the line\n"
        "                     (needs --baud): 'full' hears it and answers it after the answer\n"
        "                     in flight (default); 'half' does not hear it; 'garble' spoils\n"
        "                     the rest of the answer in flight and does not hear the request\n"
        "  --frame-by-silence\n"
        "                     end a request frame only at 3.5 characters of silence (1.75 ms\n"
        "                     above 19200 baud), as an RTU slave does: requests sent back to\n"
        "                     back make one frame with a bad CRC (needs --baud)\n"
        "  --seed N           fixes the measurement noise and the fault modes' random bytes\n"
        "  --verbose          log every request, echo and answer in hex on standard error\n"
        "\n"
        "Faults, for robustness tests:\n"
        "  --fault MODE       spoil the answers to function 3 requests as MODE (below);\n"
        "                     answers to writes always go out clean\n"
        "  --fault-every N    spoil only every Nth answer to a read: N, 2N, ... (default 1)\n"
        "  --gap-ms MS        the gap between the chunks of 'split' (default 20)\n"
        "  --flood-ms MS      how long 'flood' lasts (default 500)\n"
        "  --hangup-after N   after the Nth answer of any kind has been written (and, on a\n"
        "                     pseudo-terminal, read by the panel, or 2 s have passed), close\n"
        "                     the line and exit: the peer disappears\n"
        "\n"
        "Fault modes:\n";
    for (const FaultModeName& mode : faultModeNames()) {
        std::string name(mode.name);
        name.resize(15, ' ');
        text += "  " + name + std::string(mode.description) + "\n";
    }
    text += "\n"
            "Exit status: 0 after a stop signal or --hangup-after, 1 when the line fails,\n"
            "2 for a bad command line.\n";
    return text;
}

} // namespace tirno::sim
