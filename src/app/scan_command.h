#pragma once

#include "command_line.h"
#include "link/ports/port_directory.h"

#include <QString>
#include <optional>

namespace tirno {

// The device `port` names: "COM1".."COM6" open what the Port list's entry opens (its
// assignment, or --com); anything else is a device path. std::nullopt for a COM entry the
// list does not have ("COM7") or an empty name.
std::optional<QString> scanDevice(const QString& port, const PortDirectory& ports);

// `tirno --scan PORT`: searches the port for instruments from the panel's start-up settings
// on, without a display. Each instrument found is one FOUND line on standard output, the
// progress goes to standard error (with --trace, the frames too). The exit code: 0 when an
// instrument was found, 1 when none was (or the port could not be used), 128 + the signal's
// number when SIGINT, SIGTERM or SIGHUP stopped it (130 for Ctrl+C, 143 for SIGTERM).
int runScan(const CommandLine& options, const PortDirectory& ports, int argc, char* argv[]);

} // namespace tirno
