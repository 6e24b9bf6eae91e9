#pragma once

#include "language/language.h"
#include "link/line/comm_facility.h"
#include "link/line/line_times.h"
#include "panel/box_presets.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace tirno {

struct CommandLine {
    // --com N=DEVICE, in order: they override the stored assignments for this run.
    std::vector<std::pair<int, QString>> comMappings;
    // --assign N=DEVICE in order, then --unassign N (an empty device), for the stored file.
    std::vector<std::pair<int, QString>> assignments;
    bool listPorts = false; // print the serial ports and the entries opening them
    bool demo = false;      // start the simulated instrument, map COM1 to it and start polling
    bool trace = false;     // one line per frame and port event on standard error
    // The same lines appended to this file, when given (an empty name is refused at start).
    std::optional<QString> traceFile;
    bool monitor = false; // open the traffic monitor at start
    bool trend = false;   // open the trend at start
    // One CSV record per accepted reply appended to this file, when given.
    std::optional<QString> readingsLog;
    // The calibration report written here when the panel closes, when given (an empty name
    // and "-" are refused at start).
    std::optional<QString> report;
    // --report-replace: the report may replace files at its paths that are not the panel's
    // own reports.
    bool reportReplace = false;
    EchoMode echo = EchoMode::Auto;
    // The language of the window, its messages, the tool windows and the report.
    Language language = Language::Chinese;
    // --timeout MS: the longest the instrument may take to begin its answer.
    int responseTimeoutMs = LineTimes::DefaultResponseTimeoutMs;
    // --scan PORT: search this port for instruments and exit, when set.
    QString scanPort;
    // --scan-speeds and --scan-addresses: what the search tries, when the technician chose.
    std::optional<std::vector<qint32>> scanSpeeds;
    std::optional<std::vector<std::uint8_t>> scanAddresses;
    // --baud, --parity, --data-bits, --stop-bits, --address and --delay: what the link
    // group's boxes hold at start; --scan starts from the line settings among them.
    BoxPresets presets;

    // --assign, --unassign, --list-ports and --scan do their work and exit; the panel does not
    // start.
    bool panelWanted() const { return !listPorts && assignments.empty() && scanPort.isEmpty(); }
};

// Parses tirno's arguments (program name first). For a usage error (an unknown option, an
// option without its value or with one it takes none, an argument that is no option, a
// malformed --com, --assign, --unassign, --echo, --timeout, --language, --scan, --scan-speeds,
// --scan-addresses or box preset, a preset that --scan has no use for, --report-replace
// without --report) it prints one line naming the option as typed and "Try 'tirno --help'."
// on standard error and gives exit code 2, also when --help or --version is among the
// arguments; otherwise for --help and --version it prints and gives exit code 0; otherwise
// the options.
std::variant<CommandLine, int> parseCommandLine(const QStringList& arguments);

} // namespace tirno
