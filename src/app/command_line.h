#pragma once

#include "link/port_directory.h"

#include <QStringList>
#include <variant>

namespace tirno {

struct CommandLine {
    PortDirectory ports;
    bool demo = false;  // start the simulated instrument, map COM1 to it and start polling
    bool trace = false; // one line per frame and port event on standard error
};

// Parses tirno's arguments (program name first). For --help and --version it prints and
// gives exit code 0; for an unknown option or a malformed --com it prints a diagnostic
// and gives exit code 2; otherwise the options.
std::variant<CommandLine, int> parseCommandLine(const QStringList& arguments);

} // namespace tirno
