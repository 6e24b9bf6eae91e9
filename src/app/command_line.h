#pragma once

#include "link/comm_facility.h"

#include <QString>
#include <QStringList>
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
    QString traceFile;      // the same lines appended to this file, when set
    bool monitor = false;   // open the traffic monitor at start
    bool trend = false;     // open the trend at start
    QString readingsLog;    // one CSV record per accepted reply appended to this file, when set
    EchoMode echo = EchoMode::Auto;
    // --scan PORT: search this port for instruments and exit, when set.
    QString scanPort;

    // --assign, --unassign, --list-ports and --scan do their work and exit; the panel does not
    // start.
    bool panelWanted() const { return !listPorts && assignments.empty() && scanPort.isEmpty(); }
};

// Parses tirno's arguments (program name first). For --help and --version it prints and
// gives exit code 0; for an unknown option or a malformed --com, --assign, --unassign, --echo
// or --scan it prints a diagnostic and gives exit code 2; otherwise the options.
std::variant<CommandLine, int> parseCommandLine(const QStringList& arguments);

} // namespace tirno
