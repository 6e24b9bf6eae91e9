// tirno-sim: a stand-in for the TIRNO instrument on a pseudo-terminal; see --help.

#include "sim/pseudo_terminal.h"
#include "sim/serial_device.h"
#include "sim/sim_options.h"
#include "sim/simulator.h"
#include "sim/stop_signals.h"
#include "sim/symlink_guard.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

// These statuses are promised to callers by the last lines of usageText, so the two must change
// together.
constexpr int ExitLineFailed = 1;
constexpr int ExitBadCommandLine = 2;

int serve(const tirno::sim::SimOptions& options) {
    using namespace tirno::sim;
    // The seed is settled here, not in the simulator, so that the verbose line can show the number
    // in use; passing it back with --seed repeats a run that began with a random one.
    const std::uint32_t seed = options.seed.value_or(std::random_device{}());
    const StopSignals signals;
    std::unique_ptr<ServedLine> line;
    if (options.devicePath) {
        line = std::make_unique<SerialDevice>(*options.devicePath, options.baud);
    } else {
        line = std::make_unique<PseudoTerminal>();
    }
    // Declared after the line, so it is destroyed first: the guard is gone before the line closes,
    // also when an exception unwinds serve.
    std::optional<SymlinkGuard> link;
    if (options.linkPath) {
        link.emplace(line->peerDevicePath(), *options.linkPath);
    }
    // The first line of output is the device to open; whoever reads it may open it at once.
    std::cout << line->peerDevicePath() << std::endl;
    if (options.verbose) {
        std::cerr << "tirno-sim: serving " << line->peerDevicePath() << ", seed " << seed << "\n";
    }

    Simulator simulator(options, seed, SimClock::now());
    // A stop signal and a requested hangup are both planned endings and give 0; a failed line
    // gives 1. There is no default case, and the return after the switch covers a value outside
    // the enumerators.
    switch (simulator.run(*line, signals)) {
    case ServeOutcome::Stopped:
    case ServeOutcome::HungUp:
        return 0;
    case ServeOutcome::LineFailed:
        std::cerr << "tirno-sim: the line " << line->peerDevicePath() << " hung up or failed\n";
        return ExitLineFailed;
    }
    return ExitLineFailed;
}

} // namespace

int main(int argc, char** argv) {
    // The views point into argv, which lasts as long as the program; argv[0] is left out.
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const auto parsed = tirno::sim::parseCommandLine(arguments);
    if (std::holds_alternative<tirno::sim::HelpRequested>(parsed)) {
        std::cout << tirno::sim::usageText();
        return 0;
    }
    if (const auto* error = std::get_if<tirno::sim::CommandLineError>(&parsed)) {
        std::cerr << "tirno-sim: " << error->message << "\nTry 'tirno-sim --help'.\n";
        return ExitBadCommandLine;
    }
    try {
        // The other two alternatives have already returned, so this get cannot throw.
        return serve(std::get<tirno::sim::SimOptions>(parsed));
    } catch (const std::system_error& failure) {
        std::cerr << "tirno-sim: " << failure.what() << "\n";
        return ExitLineFailed;
    }
}
