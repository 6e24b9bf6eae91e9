#include "sim_options.h"

#include "protocol/register_map.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <limits>
#include <map>

namespace tirno::sim {
namespace {

// Accepts a decimal number only if it fills the whole text and lies within both bounds. Empty
// text, "12x", " 5" and "+5" all give std::nullopt, as does a number too large for the type; a
// minus sign is read only for signed types.
template <typename Number>
std::optional<Number> parseNumber(std::string_view text, Number lowest, Number highest) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The error is tested as well as the range because a failed parse leaves `value` at 0, which a
    // range starting at 0, such as that of --turnaround, would accept.
    if (error != std::errc{} || end != text.data() + text.size() || value < lowest ||
        value > highest) {
        return std::nullopt;
    }
    return value;
}

// What a setter returns when it refuses its text; an empty optional means that the value was
// stored.
struct OptionError {
    std::string message;
};

using ValueSetter = std::function<std::optional<OptionError>(SimOptions&, std::string_view)>;

// Makes a setter for a numeric option from its bounds and a function that stores the number. The
// bounds serve both the check and the message, so "--bits 12" is answered with "--bits takes a
// number from 10 to 11, not '12'". `name` must be the name used as the key in the table, since the
// message shows it.
template <typename Number, typename Store>
ValueSetter numberOption(std::string_view name, Number lowest, Number highest, Store store) {
    // Captures by copy, because the setter stays in a static table long after this call has
    // returned. The copied name is still a view, so it has to refer to text that lasts as long,
    // such as a literal.
    return [=](SimOptions& options, std::string_view text) -> std::optional<OptionError> {
        const auto value = parseNumber<Number>(text, lowest, highest);
        if (!value) {
            return OptionError{"--" + std::string(name) + " takes a number from " +
                               std::to_string(lowest) + " to " + std::to_string(highest) +
                               ", not '" + std::string(text) + "'"};
        }
        // Runs only for a number within the bounds, which is why the stores can narrow it: an
        // address of at most 247 fits its 16 bits.
        store(options, *value);
        return std::nullopt;
    };
}

// Sets the mode alone and leaves the other fault settings as they are, so --fault may come before
// or after --fault-every, --gap-ms and --flood-ms.
std::optional<OptionError> setFaultMode(SimOptions& options, std::string_view text) {
    const auto mode = faultModeNamed(text);
    if (!mode) {
        return OptionError{"unknown fault mode '" + std::string(text) + "' (see --help)"};
    }
    options.fault.mode = *mode;
    return std::nullopt;
}

// The registers a write can change: the settings, the command register and the correction
// values.
std::optional<OptionError> addIgnoredWrite(SimOptions& options, std::string_view text) {
    const auto value = parseNumber<int>(text, 0, 69);
    // `value` is tested first because the rest dereferences it. The number range alone is not
    // enough: 9 passes it, yet is missing from the registers the message lists and is refused
    // here.
    const bool writable =
        value &&
        ((*value >= DsHighRegister && *value <= AddressRegister) || *value == CommandRegister ||
         std::ranges::find(CorrectionRegisters, *value) != CorrectionRegisters.end());
    if (!writable) {
        return OptionError{"--ignore-write takes a register the instrument writes (5..8, 10, "
                           "11..16), not '" +
                           std::string(text) + "'"};
    }
    // Appends where other options overwrite, which is what makes --ignore-write repeatable; a
    // register given twice is stored twice.
    options.ignoredWrites.push_back(static_cast<std::uint16_t>(*value));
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

std::optional<OptionError> setLine(SimOptions& options, std::string_view text) {
    const auto format = parseLineFormat(text);
    if (!format) {
        return OptionError{"--line takes BAUD,PARITY,DATA,STOP such as 19200,N,8,1 (parity N, E, "
                           "O, M or S; 5 to 8 data bits; 1 or 2 stop bits), not '" +
                           std::string(text) + "'"};
    }
    // Stored without comparing it with --baud or --bits, which may still follow on the command
    // line; conflictIn does that at the end.
    options.line = format;
    return std::nullopt;
}

// Options that cannot go together; the first that applies, as an error message.
std::optional<std::string> conflictIn(const SimOptions& options) {
    if (options.linkPath && options.devicePath) {
        return "--link names a new pseudo-terminal; it cannot go with --device";
    }
    // The checks below all concern --line, so without it nothing is left that could clash.
    if (!options.line) {
        return std::nullopt;
    }
    // A serial device cannot tell how its far end is set, so there would be nothing to compare the
    // --line settings with.
    if (options.devicePath) {
        return "--line reads the panel's settings on the simulator's own pseudo-terminal; it "
               "cannot go with --device";
    }
    if (options.baud && *options.baud != options.line->baud) {
        return "--baud " + std::to_string(*options.baud) + " differs from the speed of --line " +
               toText(*options.line);
    }
    if (options.bitsPerCharacter) {
        return "--line gives the bits per character (" +
               std::to_string(options.line->bitsPerCharacter()) + "); it cannot go with --bits";
    }
    return std::nullopt;
}

// "N" or "N:MS": pieces of N bytes, at least MS apart.
std::optional<OptionError> setPieces(SimOptions& options, std::string_view text) {
    // Both limits are used in the check and in the message, so the two stay in step.
    constexpr std::size_t LargestPiece = 4096;
    constexpr long LongestGap = 60'000;
    // Without a colon this is npos, and the substr below then takes the whole text as N.
    const std::size_t colon = text.find(':');
    const auto bytes = parseNumber<std::size_t>(text.substr(0, colon), 1, LargestPiece);
    std::optional<long> gap;
    if (colon != std::string_view::npos) {
        gap = parseNumber<long>(text.substr(colon + 1), 0, LongestGap);
    }
    // An empty `gap` can mean that no MS was given or that it was bad, and only the colon tells
    // which: "8" is accepted, "8:" and "8:x" are not.
    if (!bytes || (colon != std::string_view::npos && !gap)) {
        return OptionError{"--pieces takes N or N:MS (N bytes 1 to " +
                           std::to_string(LargestPiece) + ", MS milliseconds 0 to " +
                           std::to_string(LongestGap) + "), not '" + std::string(text) + "'"};
    }
    // The gap stays unset unless MS was given, so that a missing one can be told from an explicit
    // 0. The default depends on --baud, which may not have been parsed yet.
    PieceSettings pieces{*bytes, std::nullopt};
    if (gap) {
        pieces.gap = std::chrono::milliseconds{*gap};
    }
    options.pieces = pieces;
    return std::nullopt;
}

// The options that take no value.
const std::map<std::string_view, bool SimOptions::*>& flagOptions() {
    // Built on the first call and shared from then on. Each entry points to a member of
    // SimOptions, so a new flag needs a bool there and a line here, but no code in the parser.
    static const std::map<std::string_view, bool SimOptions::*> flags{
        {"verbose", &SimOptions::verbose},
        {"echo", &SimOptions::echo},
        {"frame-by-silence", &SimOptions::frameBySilence},
        {"ignore-255", &SimOptions::ignoreCommonAddress},
    };
    return flags;
}

// The options that take a value, each with the setter that checks and stores it. A setter sees
// only its own text and the options so far, so rules that join two options belong in conflictIn.
const std::map<std::string_view, ValueSetter>& valueOptions() {
    using std::chrono::milliseconds;
    // One minute in milliseconds, the shared upper limit of --turnaround, --gap-ms and --flood-ms.
    constexpr long LongestPause = 60'000;
    // The keys carry no leading dashes, as the parser strips them before the lookup. Paths are
    // copied into strings and not checked here; a bad --device path shows up when the device is
    // opened. A repeated option overwrites its earlier value, except --ignore-write.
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
        {"pieces", setPieces},
        {"line", setLine},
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
        {"drift",
         numberOption<int>("drift", 0, 100'000, [](SimOptions& o, int v) { o.driftUnits = v; })},
        {"ignore-write", addIgnoredWrite},
    };
    return options;
}

} // namespace

// Reads options written as "--name=value" or "--name value". Since the first outcome ends the
// walk, --help wins over mistakes that come after it but not over one that comes before it.
std::variant<SimOptions, HelpRequested, CommandLineError>
parseCommandLine(const std::vector<std::string_view>& arguments) {
    SimOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        if (!argument.starts_with("--")) {
            return CommandLineError{"unexpected argument '" + std::string(argument) + "'"};
        }
        argument.remove_prefix(2);
        // Only the first '=' separates, so a value may contain more of them: "--link=a=b" gives
        // the path "a=b". Without one, `equals` is npos and the name is the whole argument.
        const std::size_t equals = argument.find('=');
        const std::string_view name = argument.substr(0, equals);
        // "--help=x" does not count as a request for help and ends as an unknown option.
        if (name == "help" && equals == std::string_view::npos) {
            return HelpRequested{};
        }
        // Flags are looked up first because they must not consume the next argument: in "--echo
        // --baud 9600" the word after --echo is an option of its own.
        if (const auto flag = flagOptions().find(name); flag != flagOptions().end()) {
            if (equals != std::string_view::npos) {
                return CommandLineError{"--" + std::string(name) + " takes no value"};
            }
            // Writes through the pointer to member; giving a flag twice changes nothing more.
            options.*(flag->second) = true;
            continue;
        }
        const auto option = valueOptions().find(name);
        if (option == valueOptions().end()) {
            return CommandLineError{"unknown option '--" + std::string(name) + "' (see --help)"};
        }
        std::string_view value;
        if (equals != std::string_view::npos) {
            // "--link=" gives an empty value, which is not the same as a missing one: the setter
            // decides, and numeric options refuse it.
            value = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            // Moves the loop index as well, so that the value is not read again as an argument. It
            // is taken whatever it begins with: after --link, "--echo" is a path.
            value = arguments[++i];
        } else {
            return CommandLineError{"--" + std::string(name) + " needs a value"};
        }
        // The setter has changed `options` only if it returns nothing; on an error the whole set
        // is dropped and just the message is returned.
        if (const auto error = option->second(options, value)) {
            return CommandLineError{error->message};
        }
    }
    // Done after the loop, so that the result does not depend on the order in which the options
    // were given.
    if (const auto conflict = conflictIn(options)) {
        return CommandLineError{*conflict};
    }
    return options;
}

std::string usageText() {
    std::string text =
        "Usage: tirno-sim [OPTION]...\n"
        "A Modbus RTU slave that stands in for the TIRNO instrument. It opens a new\n"
        "pseudo-terminal, prints the device the panel should open as the first line of its\n"
        "output, and answers function 3 and 6 requests to its address and to 255 (unless\n"
        "--ignore-255) until it gets SIGINT or SIGTERM.\n"
        "\n"
        "Line:\n"
        "  --link PATH        also make PATH a symlink to the pseudo-terminal (removed on exit)\n"
        "  --device PATH      serve this existing serial device instead (a port, one end of a\n"
        "                     socat pair); the first line of output is then PATH\n"
        "  --address N        the instrument's address ADD at start, 1..247 (default 1)\n"
        "  --line B,P,D,S     the instrument's own line settings, e.g. 19200,N,8,1 (parity N,\n"
        "                     E, O, M or S). The simulator reads the settings the panel set\n"
        "                     on the pseudo-terminal and behaves as a real line does when\n"
        "                     they differ: at another speed the instrument hears only\n"
        "                     garbage and answers nothing (an --echo still comes back); at\n"
        "                     the same speed with other parity, data or stop bits it answers,\n"
        "                     and its answer reaches the panel garbled: resampled in the\n"
        "                     panel's character length, so the bytes shift, and never\n"
        "                     passing the CRC. Without --line any settings are understood.\n"
        "                     Its line time needs --baud as well, at the same speed\n"
        "  --ignore-255       answer only the instrument's own address, not 255, as some\n"
        "                     instruments do: a master polling 255 hears nothing\n"
        "  --baud B           emulate the line at B baud: each answer is held back until its\n"
        "                     request and its own bytes would have crossed the line (default:\n"
        "                     answer at once); on --device the device is also set to B\n"
        "  --bits 10|11       bits per character on the emulated line (default 10, as 8N1;\n"
        "                     with --line, those of its frame)\n"
        "  --turnaround MS    pause between the end of a request and its answer (default 0)\n"
        "  --echo             put every request back on the line before its answer, as a\n"
        "                     2-wire adapter does that hears its own transmitter\n"
        "  --duplex MODE      bytes from the master on the line while an answer is, from its\n"
        "                     first byte to its last (needs --baud): a request still arriving\n"
        "                     as the answer starts, one sent while it goes out, noise, a piece\n"
        "                     of a request. 'full' hears them and answers after the answer in\n"
        "                     flight (default); 'half' does not hear them: a request with one\n"
        "                     of them is lost; 'garble' is a 2-wire collision: the request is\n"
        "                     lost and the answer garbled from the collision on\n"
        "  --frame-by-silence\n"
        "                     end a request frame only at 3.5 characters of silence (1.75 ms\n"
        "                     above 19200 baud), as an RTU slave does: requests sent back to\n"
        "                     back make one frame with a bad CRC (needs --baud)\n"
        "  --pieces N[:MS]    hand everything written to the line (answers, echoes, fault\n"
        "                     output) to the panel in pieces of at most N bytes, at least MS\n"
        "                     ms apart, as a USB adapter does at its latency timer. With --baud\n"
        "                     each piece leaves once the line has brought its last byte, and MS\n"
        "                     defaults to 0 (N-byte pieces then come the line time of N\n"
        "                     characters apart); without it MS defaults to 1. A gap longer than\n"
        "                     a piece's line time is a trickle: '1:2' hands one byte every 2 ms\n"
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
        "  --ignore-write REG\n"
        "                     answer every write to register REG (5..8, 10, 11..16) as taken\n"
        "                     but change nothing, as an instrument that ignores it; repeatable\n"
        "\n"
        "Load:\n"
        "  --drift UNITS      how far the load drifts either way over a minute (default 2;\n"
        "                     0 holds it steady but for the noise of 0.3)\n"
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
