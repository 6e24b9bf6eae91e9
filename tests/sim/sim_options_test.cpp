/*
 * Runs parseCommandLine() on argument lists and checks which of its three results comes back:
 * SimOptions, CommandLineError or HelpRequested. Tests of accepted input go through parsed(),
 * which unwraps the options, while tests of refusals look at the variant directly. The names of
 * fault and duplex modes are also checked against nameOf() and usageText(), so parser, names and
 * help text have to change together.
 */
#include "sim/sim_options.h"

#include <gtest/gtest.h>

namespace tirno::sim {
namespace {

// Unwraps the options, or records a failure and returns default ones. ADD_FAILURE does not end the
// test, so the caller's checks still run, on the defaults, and may add failures that only follow
// from the first.
SimOptions parsed(const std::vector<std::string_view>& arguments) {
    auto result = parseCommandLine(arguments);
    if (const auto* error = std::get_if<CommandLineError>(&result)) {
        ADD_FAILURE() << error->message;
        return {};
    }
    if (std::holds_alternative<HelpRequested>(result)) {
        ADD_FAILURE() << "help requested";
        return {};
    }
    return std::get<SimOptions>(result);
}

TEST(SimOptions, Defaults) {
    const SimOptions options = parsed({});
    // An empty optional means the option was not given, which is different from any value it could
    // be given.
    EXPECT_FALSE(options.linkPath);
    EXPECT_FALSE(options.devicePath);
    EXPECT_EQ(options.address, 1);
    EXPECT_FALSE(options.baud);
    EXPECT_FALSE(options.bitsPerCharacter);
    EXPECT_FALSE(options.line);
    EXPECT_EQ(options.turnaround, std::chrono::milliseconds{0});
    EXPECT_FALSE(options.echo);
    EXPECT_EQ(options.duplex, DuplexMode::Full);
    EXPECT_FALSE(options.frameBySilence);
    EXPECT_FALSE(options.ignoreCommonAddress);
    EXPECT_FALSE(options.seed);
    EXPECT_FALSE(options.verbose);
    EXPECT_EQ(options.fault.mode, FaultMode::None);
    EXPECT_EQ(options.fault.every, 1);
    EXPECT_FALSE(options.hangupAfter);
    EXPECT_EQ(options.driftUnits, 2);
    EXPECT_TRUE(options.ignoredWrites.empty());
}

TEST(SimOptions, EveryOptionInBothSpellings) {
    const SimOptions spaced = parsed({"--link",         "/tmp/tirno",
                                      "--address",      "17",
                                      "--baud",         "19200",
                                      "--bits",         "11",
                                      "--turnaround",   "4",
                                      "--echo",         "--duplex",
                                      "garble",         "--frame-by-silence",
                                      "--ignore-255",   "--seed",
                                      "4294967295",     "--verbose",
                                      "--fault",        "split",
                                      "--fault-every",  "3",
                                      "--gap-ms",       "50",
                                      "--flood-ms",     "900",
                                      "--hangup-after", "2",
                                      "--drift",        "0",
                                      "--ignore-write", "5",
                                      "--ignore-write", "16"});
    // The same values again with each value joined by '='. Options without a value are written
    // alike in both lists, since a value joined to them is refused.
    const SimOptions joined =
        parsed({"--link=/tmp/tirno", "--address=17", "--baud=19200", "--bits=11", "--turnaround=4",
                "--echo", "--duplex=garble", "--frame-by-silence", "--ignore-255",
                "--seed=4294967295", "--verbose", "--fault=split", "--fault-every=3", "--gap-ms=50",
                "--flood-ms=900", "--hangup-after=2", "--drift=0", "--ignore-write=5",
                "--ignore-write=16"});
    for (const SimOptions& o : {spaced, joined}) {
        EXPECT_EQ(o.linkPath, "/tmp/tirno");
        EXPECT_EQ(o.address, 17);
        EXPECT_EQ(o.baud, 19200);
        EXPECT_EQ(o.bitsPerCharacter, 11);
        EXPECT_EQ(o.turnaround, std::chrono::milliseconds{4});
        EXPECT_TRUE(o.echo);
        EXPECT_EQ(o.duplex, DuplexMode::Garble);
        EXPECT_TRUE(o.frameBySilence);
        EXPECT_TRUE(o.ignoreCommonAddress);
        // The largest value that fits 32 bits, 2^32 - 1; one more is among the refusals.
        EXPECT_EQ(o.seed, 4294967295U);
        EXPECT_TRUE(o.verbose);
        EXPECT_EQ(o.fault.mode, FaultMode::Split);
        EXPECT_EQ(o.fault.every, 3);
        EXPECT_EQ(o.fault.splitGap, std::chrono::milliseconds{50});
        EXPECT_EQ(o.fault.floodLength, std::chrono::milliseconds{900});
        EXPECT_EQ(o.hangupAfter, 2);
        EXPECT_EQ(o.driftUnits, 0);
        // A repeated --ignore-write adds to the list in the order given instead of replacing the
        // earlier value.
        EXPECT_EQ(o.ignoredWrites, (std::vector<std::uint16_t>{5, 16}));
    }
    // Parsed on its own because --link and --device exclude each other.
    EXPECT_EQ(parsed({"--device", "/dev/ttyUSB0"}).devicePath, "/dev/ttyUSB0");
}

TEST(SimOptions, EveryFaultModeByName) {
    // Walks the program's own table, so a new entry is tested without a change here: its name has
    // to parse to its mode, nameOf() has to lead back, and the usage text has to mention it.
    for (const FaultModeName& mode : faultModeNames()) {
        EXPECT_EQ(parsed({"--fault", mode.name}).fault.mode, mode.mode) << mode.name;
        EXPECT_EQ(nameOf(mode.mode), mode.name);
        EXPECT_NE(usageText().find(std::string(mode.name)), std::string::npos) << mode.name;
    }
    // Fails when a mode is added or removed, so the count has to follow the table.
    EXPECT_EQ(faultModeNames().size(), 11U);
}

TEST(SimOptions, EveryDuplexModeByName) {
    const std::vector<std::pair<std::string_view, DuplexMode>> modes = {
        {"full", DuplexMode::Full}, {"half", DuplexMode::Half}, {"garble", DuplexMode::Garble}};
    for (const auto& [name, mode] : modes) {
        EXPECT_EQ(parsed({"--duplex", name}).duplex, mode) << name;
        EXPECT_EQ(nameOf(mode), name);
        // Built piece by piece: GCC 12 at -O3 takes "'" + name for an overlapping copy.
        std::string quoted(1, '\'');
        // With its quotes the name cannot be found by chance inside a longer word of the usage
        // text.
        quoted.append(name).push_back('\'');
        EXPECT_NE(usageText().find(quoted), std::string::npos) << name;
    }
}

TEST(SimOptions, Refusals) {
    // Each row is one command line that has to fail as a whole. The rows cover values outside a
    // range (address 0 and 248), trailing characters (1x), missing or empty values, values given
    // to plain switches, names in the wrong case, unknown options and options that exclude each
    // other. 'none' is refused too: that mode is reached only by leaving --fault out.
    const std::vector<std::vector<std::string_view>> refused = {
        {"--address", "0"},
        {"--address", "248"},
        {"--address", "1x"},
        {"--address", "-1"},
        {"--bits", "8"},
        {"--bits", "12"},
        {"--baud", ""},
        {"--baud"},
        {"--seed", "4294967296"},
        {"--fault", "Double"},
        {"--fault", "none"},
        {"--fault-every", "0"},
        {"--gap-ms", "0"},
        {"--flood-ms", "60001"},
        {"--hangup-after", "0"},
        {"--verbose=yes"},
        {"--echo=yes"},
        {"--frame-by-silence=1"},
        {"--ignore-255=yes"},
        {"--duplex"},
        {"--duplex", "Half"},
        {"--duplex", "simplex"},
        {"--duplex", ""},
        {"--help=me"},
        {"-v"},
        {"address"},
        {"--link", "a", "--device", "b"},
        {"--drift", "-1"},
        {"--drift", "2.5"},
        {"--ignore-write", "4"},
        {"--ignore-write", "9"},
        {"--ignore-write", "17"},
        {"--ignore-write", "20"},
        {"--ignore-write", "x"},
    };
    for (const auto& arguments : refused) {
        // front() needs at least one argument, so an empty row must not be added to the table.
        EXPECT_TRUE(std::holds_alternative<CommandLineError>(parseCommandLine(arguments)))
            << arguments.front() << (arguments.size() > 1 ? arguments[1] : "");
    }
}

TEST(SimOptions, PiecesTakeASizeAndAnOptionalGap) {
    struct Case {
        const char* text;
        std::size_t bytes;
        // No gap and a gap of zero are different results: "14" leaves this empty, while "64:0"
        // sets it to 0 ms.
        std::optional<std::chrono::milliseconds> gap;
    };
    for (const Case& c :
         {Case{"14", 14, std::nullopt}, Case{"14:15", 14, std::chrono::milliseconds{15}},
          Case{"1:2", 1, std::chrono::milliseconds{2}},
          Case{"64:0", 64, std::chrono::milliseconds{0}}}) {
        const auto pieces = parsed({"--pieces", c.text}).pieces;
        ASSERT_TRUE(pieces) << c.text;
        EXPECT_EQ(pieces->bytes, c.bytes) << c.text;
        EXPECT_EQ(pieces->gap, c.gap) << c.text;
    }
    EXPECT_FALSE(parsed({}).pieces);
    // A colon promises a number on both sides, so "14:" and ":15" fail rather than fall back to a
    // size or gap of their own.
    for (const std::string_view bad :
         {"", "0", "4097", "14:", ":15", "14:15:1", "14:-1", "14:60001", "a:1", "14,15"}) {
        EXPECT_TRUE(std::holds_alternative<CommandLineError>(parseCommandLine({"--pieces", bad})))
            << "'" << bad << "'";
    }
}

TEST(SimOptions, LineGivesTheInstrumentsOwnSettings) {
    const SimOptions options = parsed({"--line", "19200,E,8,1", "--baud", "19200"});
    // The fields are speed, parity, data bits and stop bits, in the order of the text. A --baud
    // beside --line is accepted here because it names the same speed.
    EXPECT_EQ(options.line, (LineFormat{19200, Parity::Even, 8, 1}));
    EXPECT_EQ(options.baud, 19200);
    struct Case {
        const char* name;
        std::vector<std::string_view> arguments;
    };
    for (const Case& c : {
             // --bits is refused beside --line even where the two agree: 19200,N,8,1 already makes
             // 10 bits, one start, eight data and one stop bit. A --baud is refused only for a
             // different speed.
             Case{"not four fields", {"--line", "19200,N,8"}},
             Case{"another speed for the line time", {"--line", "19200,N,8,1", "--baud", "9600"}},
             Case{"bits per character twice", {"--line", "19200,N,8,1", "--bits", "10"}},
             Case{"a device, whose peer's settings are out of sight",
                  {"--line", "19200,N,8,1", "--device", "/dev/ttyUSB0"}},
         }) {
        EXPECT_TRUE(std::holds_alternative<CommandLineError>(parseCommandLine(c.arguments)))
            << c.name;
    }
}

TEST(SimOptions, HelpWinsWherever) {
    // --help comes last here, so options parsed before it must not turn the result into
    // SimOptions.
    EXPECT_TRUE(std::holds_alternative<HelpRequested>(parseCommandLine({"--verbose", "--help"})));
}

} // namespace
} // namespace tirno::sim
